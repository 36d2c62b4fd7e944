// labels: unit
// The hangar over the game's own package (player ships, texts, achievements,
// animations) with drawing recorded, the unlocks of each case set directly on
// the score keeper.  Input goes through the hangar's own handlers: a click is
// a mouse move to a button's centre and a click there.  Fonts are the
// toolkit's hand-made faces of fixed advance, so every measured label width is
// its length times the advance and the layout cases choose widths by choosing
// label lengths.

#include "UserInterface/ShipBuilder.h"

#include "CEvent.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/EquipmentBox.h"
#include "UserInterface/NewSystemBoxes.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SDLKey.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics_recorder.h"
#include "progress_world.h"
#include "real_package.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

namespace ShipBuilder_test {

namespace {

using Unlocks = std::vector<std::pair<int, int>>;  // (ship, layout)

// Advances of the hand-made faces, by font id.
constexpr int ADVANCE_12 = 5;
// Font 13 measures the achievements and advanced titles in the case that opens the hangar under
// short and long labels, so a 40 letter title is 280 wide there.
constexpr int ADVANCE_13 = 7;
// Font 62 measures the button labels in that same case. Its expected widths are computed from this
// constant, so a changed advance carries through to them.
constexpr int ADVANCE_62 = 6;

// Gives a label whose measured width is set by its length alone: 17 letters in font 62 measure 17
// * 6 = 102. The count must not be negative, since the cast to size_t would turn it into a huge
// length.
std::string Letters(int count) { return std::string(size_t(count), 'W'); }

// Gives a case a hangar that is built but not yet opened, over a freshly reset world with just the
// first ship's layout A unlocked. Cases widen the unlocks and change settings or texts before they
// call Open. The tables reached through static members are shared between cases, so what a case
// changes there must be put back or reset.
class ShipBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }
    static void TearDownTestSuite()
    {
        // The package's images were made under the recorder: they go under it too.
        graphics_recorder::install();
        progress_world::Close();
        graphics_recorder::uninstall();
    }

    void SetUp() override
    {
        std::string error;
        // A failed assertion here ends the set-up before the hangar exists. The test framework
        // then skips the case but still runs TearDown, which is why TearDown checks the hangar
        // pointer before using it.
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        real_package::load_animations();
        graphics_recorder::install();
        toolkit_faces::Install({{12, ADVANCE_12}, {13, ADVANCE_13}, {24, 10}, {62, ADVANCE_62}, {63, 8}, {64, 10}});
        // A fixed seed makes the random draws behind crew names and the like repeat from run to
        // run. The first argument chooses between the two generators; the random button's case
        // goes through both.
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
        // The case on the ship list hint puts this back to 0, the value from which the hint is
        // offered and then recorded as 1. Starting at 2 keeps the hint out of the other cases.
        Settings::settings.openedList = 2;
        SetUnlocks({{0, 0}});
        hangar = std::make_unique<ShipBuilder>();
    }

    // Deletes the ship still shown, so a case that deletes it must either set currentShip to null
    // or open the hangar again. Otherwise the same ship would be deleted twice.
    void TearDown() override
    {
        // The hangar never deletes a ship it handed over or still shows.
        if (hangar) delete hangar->currentShip;
        hangar.reset();
        // A text that had no entry before the case comes back as an empty string and stays in the
        // dictionary; the others get their former wording.
        for (auto &[id, text] : savedTexts) Globals::Library.dictionary[id] = text;
        CrewMemberFactory::Factory.Restart();
        // This has to come before the recorder is uninstalled further down, because the icons'
        // primitives belong to it.
        DropAchievementIcons();
        ship_fixtures::FreeAnimationQuads();
        toolkit_faces::Clear();
        graphics_recorder::uninstall();
        TutorialManager::Tutorial.bRunning = false;
    }

    // Icons drawn under the recorder hold its primitives; they go while it is
    // still installed.
    static void DropAchievementIcons()
    {
        for (CAchievement *entry : AchievementTracker::Tracker.achievements) {
            for (CachedImage *image : {&entry->icon, &entry->miniIcon, &entry->miniIconLocked, &entry->lockImage,
                                       &entry->dotOn, &entry->dotOff}) {
                CSurface::GL_DestroyPrimitive(image->primitive);
                // The tracker outlives the case, so the pointer is cleared to keep a later draw or
                // a later clean-up from using the destroyed primitive.
                image->primitive = nullptr;
            }
        }
    }

    // Replaces the whole unlock state instead of adding to it: {{0, 0}, {0, 2}} leaves the first
    // ship with A and C and locks B and the other ships.
    static void SetUnlocks(const Unlocks &unlocks)
    {
        // Sizes the list of a ship to exactly three layouts, so the unchecked index below is valid
        // for layouts 0 to 2. The ship number must lie within the keeper's own table.
        for (auto &layouts : ScoreKeeper::Keeper.unlocked) layouts.assign(3, false);
        for (const auto &[ship, layout] : unlocks) ScoreKeeper::Keeper.unlocked[ship][layout] = true;
    }

    // Changes a text for the length of one case. The former wording is stored on the first change
    // of an id only, so a case that sets the same id again in a second round does not save its own
    // text as the original.
    void SetText(const std::string &id, const std::string &text)
    {
        auto it = Globals::Library.dictionary.find(id);
        if (!savedTexts.count(id)) {
            savedTexts[id] = it == Globals::Library.dictionary.end() ? std::string() : it->second;
        }
        Globals::Library.dictionary[id] = text;
    }

    // The hit box is copied before the move, so the move and the click land on the same point even
    // if hovering changes the button. Halves are cut to whole pixels: a box 115 wide is hit 57
    // from its left edge.
    void Click(GenericButton &button)
    {
        const Globals::Rect box = button.GetHitBox();
        hangar->MouseMove(box.x + box.w / 2, box.y + box.h / 2);
        hangar->MouseClick(box.x + box.w / 2, box.y + box.h / 2);
    }

    // Sends one input event per char, so the text should be plain ASCII. The hangar takes it as a
    // name only after the rename button was clicked.
    void Type(const std::string &text)
    {
        for (char c : text) hangar->OnTextInput(c);
    }

    // Needs a shown ship, so it may be called only between Open and the point where the ship is
    // deleted.
    std::string ShownBlueprint() const { return hangar->currentShip->myBlueprint.blueprintName; }

    std::unique_ptr<ShipBuilder> hangar;
    std::map<std::string, std::string> savedTexts;
};

TEST_F(ShipBuilderTest, OpenShowsTheFirstShipInLayoutAWithItsNameAndBoxes)
{
    hangar->Open();
    hangar->OnLoop();

    ASSERT_NE(hangar->currentShip, nullptr);
    EXPECT_TRUE(hangar->bOpen);
    EXPECT_EQ(hangar->currentShipId, 0);
    EXPECT_EQ(hangar->currentType, 0);
    EXPECT_EQ(ShownBlueprint(), "PLAYER_SHIP_HARD");
    const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD", -1);
    EXPECT_EQ(hangar->currentName, bp->name.GetText());
    EXPECT_EQ(hangar->nameInput.GetText(), bp->name.GetText());
    // Opening shows a ship but hands nothing over; the answer stays null until the start button is
    // clicked.
    EXPECT_EQ(hangar->GetShip(), nullptr);

    // Four weapon slots centred on x 667, two drone slots, four crew slots,
    // three augment slots.
    const int weapons = bp->weaponSlots;
    const int drones = bp->droneSlots;
    ASSERT_EQ(hangar->vEquipmentBoxes.size(), size_t(weapons + drones + 4 + 3));
    for (int i = 0; i < weapons; ++i) {
        // Slots are 117 apart and the row begins 58, half a step cut to whole pixels, left of the
        // centre for each slot. With four slots that gives x 435, 552, 669 and 786.
        EXPECT_EQ(hangar->vEquipmentBoxes[size_t(i)]->GetPosition(), Point(667 - 58 * weapons + 117 * i, 514));
    }
    for (int i = 0; i < drones; ++i) {
        // Drone boxes follow the weapon boxes in the same list, hence the index shift. Two of them
        // stand at x 551 and 668.
        EXPECT_EQ(hangar->vEquipmentBoxes[size_t(weapons + i)]->GetPosition(), Point(667 - 58 * drones + 117 * i, 624));
    }
    // The crew slots fill a grid row by row, 160 apart across and 93 apart down, so index 1 is the
    // right neighbour of index 0 and not the one below it.
    const Point crew[4] = {{70, 519}, {230, 519}, {70, 612}, {230, 612}};
    ASSERT_EQ(hangar->vCrewBoxes.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hangar->vCrewBoxes[size_t(i)]->GetPosition(), crew[i]);
    for (EquipmentBox *box : hangar->vEquipmentBoxes) EXPECT_TRUE(box->blockDetailed);

    // One system box per system, left to right in id order from x 360.
    int systems = 0;
    // The number of boxes is counted from the ship itself, so the check holds whatever systems its
    // blueprint gives it.
    for (int id = 0; id < 16; ++id) systems += hangar->currentShip->HasSystem(id) ? 1 : 0;
    ASSERT_EQ(hangar->sysBoxes.size(), size_t(systems));
    // Starting below the lowest id lets a system with id 0 pass the first comparison. As the
    // comparison is strict, it also rules out two boxes for one system.
    int lastId = -1;
    for (size_t i = 0; i < hangar->sysBoxes.size(); ++i) {
        EXPECT_EQ(hangar->sysBoxes[i]->location, Point(360 + 38 * int(i), 425));
        EXPECT_GT(hangar->sysBoxes[i]->pSystem->GetId(), lastId);
        lastId = hangar->sysBoxes[i]->pSystem->GetId();
    }

    // Each frame the ship is in customise mode with rooms shown.
    EXPECT_EQ(hangar->currentShip->iCustomizeMode, 2);
    EXPECT_TRUE(hangar->currentShip->bShowRoom);
}

TEST_F(ShipBuilderTest, StartHandsOverTheSameRefreshedShipUntilTheNextOpening)
{
    hangar->Open();
    hangar->OnLoop();
    // A frame is looped and drawn before the start button is read; the case on advanced content
    // likewise draws after a change before it checks this button.
    hangar->OnRender();
    ASSERT_TRUE(hangar->startButton.GetActive());
    Click(hangar->startButton);
    EXPECT_TRUE(hangar->bDone);

    ShipManager *ship = hangar->GetShip();
    ASSERT_NE(ship, nullptr);
    // Asking again must return the same object. A caller that asks twice would otherwise end up
    // with two ships and own both.
    EXPECT_EQ(hangar->GetShip(), ship);
    EXPECT_EQ(hangar->GetShip(), ship);
    // The blueprint carries the present state: a crew member renamed after
    // the first call shows in the next one.
    ASSERT_FALSE(ship->vCrewList.empty());
    ship->vCrewList[0]->SetName(TextString("Renamed", true), true);
    EXPECT_EQ(hangar->GetShip()->myBlueprint.customCrew.at(0).crewName.GetText(), "Renamed");

    hangar->Close();
    EXPECT_FALSE(hangar->bOpen);
    EXPECT_EQ(hangar->GetShip(), ship) << "closing keeps the answer";

    // The caller owns the ship now; the next opening builds a new one.
    std::unique_ptr<ShipManager> owned(ship);
    // The handed-over ship is kept alive in owned while the hangar opens again, so the new ship is
    // certain to be a different object. From here TearDown deletes just the new one.
    hangar->Open();
    EXPECT_EQ(hangar->GetShip(), nullptr);
    EXPECT_FALSE(hangar->bDone);
    EXPECT_NE(hangar->currentShip, nullptr);
    // Destroying the old ship while the hangar shows another exercises the split of ownership: the
    // hangar must not rely on a ship it gave away.
    owned.reset();
}

TEST_F(ShipBuilderTest, QuickShipsLeaveTheHangarAlone)
{
    hangar->Open();
    ShipManager *shown = hangar->currentShip;
    const std::pair<bool, const char *> cases[] = {{true, "PLAYER_SHIP_TUTORIAL"}, {false, "PLAYER_SHIP_HARD"}};
    for (const auto &[tutorial, name] : cases) {
        // A quick ship belongs to the caller from the start and is freed at the end of the round.
        // It neither replaces the shown ship nor counts as the answer of GetShip.
        std::unique_ptr<ShipManager> quick(hangar->QuickPlayShip(tutorial));
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick->myBlueprint.blueprintName, name);
        EXPECT_NE(quick.get(), shown);
        EXPECT_EQ(hangar->currentShip, shown);
        EXPECT_EQ(hangar->GetShip(), nullptr);
    }
}

// One walk through the ships from ship 0. The arrows follow the hangar's own order and not the
// ship numbers: with layout A unlocked throughout, right gives 3, 4, 7 and left gives 8, 9, 1.
// Ships without the current layout are passed over, and the walk wraps round, so with ships 0, 7
// and 9 the third press is back at 0.
struct ArrowCase {
    const char *what;
    Unlocks unlocks;
    int layout;
    // Ships visited by three presses of each arrow from ship 0.
    std::vector<int> right;
    std::vector<int> left;
};

TEST_F(ShipBuilderTest, ArrowsStepThroughTheShipsWithTheCurrentLayoutUnlocked)
{
    const ArrowCase cases[] = {
        {"fresh profile", {{0, 0}}, 0, {0, 0, 0}, {0, 0, 0}},
        {"every layout A", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}},
         0, {3, 4, 7}, {8, 9, 1}},
        {"a few layout A", {{0, 0}, {7, 0}, {9, 0}}, 0, {7, 9, 0}, {9, 7, 0}},
        {"layout B skips ships without it", {{0, 0}, {0, 1}, {3, 0}, {4, 0}, {4, 1}, {8, 1}, {2, 0}}, 1,
         {4, 8, 0}, {8, 4, 0}},
    };
    for (const ArrowCase &c : cases) {
        SCOPED_TRACE(c.what);
        SetUnlocks(c.unlocks);
        hangar->Open();
        // Ship 0 has A and B but not C unlocked in this case, so one press moves from A to B.
        if (c.layout == 1) hangar->OnKeyDown(SDLK_UP);
        ASSERT_EQ(hangar->currentType, c.layout);
        hangar->OnLoop();
        // If the first step right stays on ship 0, no other ship has this layout, and then both
        // arrow buttons have to be inactive. The expected state is thus derived from the expected
        // walk.
        const bool others = c.right[0] != 0;
        EXPECT_EQ(hangar->leftButton.GetActive(), others);
        EXPECT_EQ(hangar->rightButton.GetActive(), others);

        std::vector<int> right;
        for (int i = 0; i < 3; ++i) {
            // The key is pressed even when the arrow buttons are inactive; on a fresh profile it
            // must then leave ship 0 in place.
            hangar->OnKeyDown(SDLK_RIGHT);
            right.push_back(hangar->currentShipId);
            EXPECT_EQ(hangar->currentType, c.layout);
        }
        EXPECT_EQ(right, c.right);
        // Back to ship 0 the same way, then the other direction, by clicks.
        while (hangar->currentShipId != 0) hangar->OnKeyDown(SDLK_LEFT);
        std::vector<int> left;
        for (int i = 0; i < 3; ++i) {
            hangar->OnLoop();
            // An inactive button is not clicked and the unchanged ship is noted instead, which
            // yields the expected 0, 0, 0 of the fresh profile.
            if (hangar->leftButton.GetActive()) Click(hangar->leftButton);
            left.push_back(hangar->currentShipId);
        }
        EXPECT_EQ(left, c.left);
        delete hangar->currentShip;
        // Clearing the pointer keeps TearDown, after the last round, from deleting this ship
        // again.
        hangar->currentShip = nullptr;
        hangar->Close();
    }
}

TEST_F(ShipBuilderTest, AFreshProfileOffersNoOtherShipLayoutOrHint)
{
    // Only from 0 can the hint appear, so its absence in the next checks is due to the unlocks and
    // not to the setting.
    Settings::settings.openedList = 0;
    hangar->Open();
    hangar->OnLoop();
    EXPECT_FALSE(hangar->leftButton.GetActive());
    EXPECT_FALSE(hangar->rightButton.GetActive());
    EXPECT_FALSE(hangar->randomButton.GetActive());
    EXPECT_FALSE(hangar->typeA.GetActive());
    // The button of the shown layout is drawn as selected but takes no click, since choosing it
    // again would change nothing.
    EXPECT_TRUE(hangar->typeA.bRenderSelected);
    EXPECT_FALSE(hangar->typeB.GetActive());
    EXPECT_FALSE(hangar->typeC.GetActive());
    EXPECT_FALSE(hangar->encourageShipList);

    // Up and down find no other layout; the ship stays the same object.
    ShipManager *shown = hangar->currentShip;
    hangar->OnKeyDown(SDLK_UP);
    hangar->OnKeyDown(SDLK_DOWN);
    EXPECT_EQ(hangar->currentShip, shown);

    // A second layout of the first ship brings the hint and its button.
    SetUnlocks({{0, 0}, {0, 2}});
    hangar->OnLoop();
    EXPECT_TRUE(hangar->encourageShipList);
    // The layout buttons do not follow an unlock made under an open hangar by themselves in this
    // case, so their refresh is called directly.
    hangar->CheckTypes();
    EXPECT_TRUE(hangar->typeC.GetActive());
    EXPECT_FALSE(hangar->typeB.GetActive());
    // Drawing is what records the hint as offered: openedList goes from 0 to 1 here.
    hangar->OnRender();
    EXPECT_EQ(Settings::settings.openedList, 1) << "the hint is offered once";
}

TEST_F(ShipBuilderTest, LayoutKeysAndButtonsCycleThroughTheUnlockedLayouts)
{
    // Ship 0 has a gap at layout B, so the keys must skip it, and ship 8 has A and B, the two
    // layouts it can have.
    SetUnlocks({{0, 0}, {0, 2}, {8, 0}, {8, 1}});
    hangar->Open();
    struct Step {
        int key;
        int type;
    };
    // Both directions wrap over the gap: up goes from A past B to C and then back to A, and down
    // from A lands on C at once.
    const Step steps[] = {{SDLK_UP, 2}, {SDLK_UP, 0}, {SDLK_DOWN, 2}, {SDLK_DOWN, 0}};
    for (const Step &step : steps) {
        hangar->OnKeyDown(step.key);
        EXPECT_EQ(hangar->currentType, step.type);
        // The blueprint of a layout is the ship's base name followed by the layout number plus
        // one, so C, which is 2, ends in _3, while A has no suffix.
        EXPECT_EQ(ShownBlueprint(), step.type == 2 ? "PLAYER_SHIP_HARD_3" : "PLAYER_SHIP_HARD");
        EXPECT_EQ(hangar->typeA.bRenderSelected, step.type == 0);
        EXPECT_EQ(hangar->typeC.bRenderSelected, step.type == 2);
        EXPECT_EQ(hangar->typeC.GetActive(), step.type != 2);
    }
    hangar->OnLoop();
    Click(hangar->typeC);
    EXPECT_EQ(hangar->currentType, 2);
    Click(hangar->typeA);
    EXPECT_EQ(hangar->currentType, 0);

    // Ships 8 and 9 have no layout C: A and B move 22 right, C off screen.
    hangar->OnKeyDown(SDLK_LEFT);
    ASSERT_EQ(hangar->currentShipId, 8);
    // The three buttons stand 45 apart, at 32, 77 and 122. Moving the first two right by 22, half
    // a step, centres the pair in the space meant for three.
    EXPECT_EQ(hangar->typeA.GetLocation(), Point(32 + hangar->typeAOffset + 22, 248));
    EXPECT_EQ(hangar->typeB.GetLocation(), Point(77 + hangar->typeBOffset + 22, 248));
    EXPECT_EQ(hangar->typeC.GetLocation(), Point(122 + 2000, 248));
    EXPECT_TRUE(hangar->typeB.GetActive());
    hangar->OnKeyDown(SDLK_RIGHT);
    // Going back to a ship with three layouts must undo the shift; otherwise C would stay off
    // screen.
    EXPECT_EQ(hangar->typeC.GetLocation(), Point(122 + hangar->typeCOffset, 248));
}

// The number drawn is reduced by the count of unlocked entries, four here, and the rest is the
// index into them: 6 % 4 = 2 gives entry 12, which is ship 2 with layout B, and 400 % 4 = 0 gives
// ship 0 again.
struct RandomCase {
    int drawn;
    int ship;
    int layout;
};

TEST_F(ShipBuilderTest, RandomTakesOneDrawOverTheUnlockedShipsAndLayouts)
{
    // Unlocked in j order: 0 (ship 0 A), 3 (ship 3 A), 12 (ship 2 B), 25 (ship 5 C).
    const RandomCase cases[] = {{0, 0, 0}, {5, 3, 0}, {6, 2, 1}, {7, 5, 2}, {11, 5, 2}, {400, 0, 0}};
    SetUnlocks({{0, 0}, {3, 0}, {2, 1}, {5, 2}});
    hangar->Open();
    hangar->OnLoop();
    ASSERT_TRUE(hangar->randomButton.GetActive());
    for (const RandomCase &c : cases) {
        SCOPED_TRACE(c.drawn);
        // A typed name is dropped even when the same ship comes up again.
        hangar->currentName = "Typed";
        // The first draw decides; building the ship draws crew names after.
        Globals::RNG.ResetForTest();
        // Queued after the reset, so this number is the first one the click takes, with nothing
        // left over from the ship built in the round before.
        Globals::RNG.QueueForTest({c.drawn});
        Click(hangar->randomButton);
        EXPECT_EQ(hangar->currentShipId, c.ship);
        EXPECT_EQ(hangar->currentType, c.layout);
        const std::string base = ScoreKeeper::Keeper.GetShipBlueprint(c.ship);
        EXPECT_EQ(ShownBlueprint(), c.layout == 0 ? base : base + "_" + std::to_string(c.layout + 1));
        EXPECT_NE(hangar->currentName, "Typed");
    }

    // Under a seeded source: the entry of the first number drawn, for both
    // generators.
    const int unlocked[4] = {0, 3, 12, 25};
    for (bool sysRand : {false, true}) {
        for (unsigned int seed : {12345u, 777u, 4u}) {
            ship_fixtures::SeedRandom(sysRand, seed);
            // The first number is looked at and then the same seed is set again, so the click
            // below draws this very number.
            const int r = Globals::RNG.Get();
            ship_fixtures::SeedRandom(sysRand, seed);
            Click(hangar->randomButton);
            // Ship and layout are packed as layout * 10 + ship, the same numbering as the table
            // above: layout C of ship 5 is 25.
            EXPECT_EQ(hangar->currentType * 10 + hangar->currentShipId, unlocked[r % 4]) << seed;
        }
    }
}

// One renaming from the click on the button to its end. Of the 19 letters A to S in the long case
// the first 16, A to P, are kept, and the rest are refused one by one without ending the typing.
struct RenameCase {
    const char *what;
    std::string typed;
    CEvent::TextEvent end;
    std::string expected;  // "" for the nameless text
};

TEST_F(ShipBuilderTest, RenamingKeepsWhatWasTypedWithinSixteenCharacters)
{
    const RenameCase cases[] = {
        {"confirmed", "Valiant", CEvent::TEXT_CONFIRM, "Valiant"},
        {"cancelled keeps the text", "Abc", CEvent::TEXT_CANCEL, "Abc"},
        {"a 17th character is refused", "ABCDEFGHIJKLMNOPQRS", CEvent::TEXT_CONFIRM, "ABCDEFGHIJKLMNOP"},
        {"empty", "", CEvent::TEXT_CONFIRM, ""},
    };
    // The hangar stays open over the rounds, so a round begins with the name left by the one
    // before: while Abc is typed the ship shows Valiant with the mark. That is also why the input
    // is cleared first.
    hangar->Open();
    hangar->OnLoop();
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.what);
        Click(hangar->renameButton);
        ASSERT_TRUE(hangar->bRenaming);
        // Clear what is there, then type.
        hangar->OnTextEvent(CEvent::TEXT_CLEAR);
        Type(c.typed);
        hangar->OnLoop();
        // The ship shows the name it had with the typing mark.
        EXPECT_EQ(hangar->currentShip->myBlueprint.name.GetText(), hangar->currentName + "|");
        hangar->OnTextEvent(c.end);
        // The frame after the ending event brings the name to the ship, so the checks come after
        // it. Cancel and confirm both keep the typed text.
        hangar->OnLoop();
        EXPECT_FALSE(hangar->bRenaming);
        const std::string expected = c.expected.empty() ? Globals::Library.GetText("nameless_one") : c.expected;
        EXPECT_EQ(hangar->currentName, expected);
        EXPECT_EQ(hangar->nameInput.GetText(), expected);
        EXPECT_EQ(hangar->currentShip->myBlueprint.name.GetText(), expected);
    }
}

TEST_F(ShipBuilderTest, WhileTypingANameClicksAndKeysDoNothingAndAShipChangeDropsTheName)
{
    // Ship 3 is unlocked so that the right arrow would have somewhere to go. With one ship the
    // keys would change nothing even outside typing, and the check would prove little.
    SetUnlocks({{0, 0}, {3, 0}});
    hangar->Open();
    hangar->OnLoop();
    Click(hangar->renameButton);
    hangar->OnTextEvent(CEvent::TEXT_CLEAR);
    Type("Kestrel");
    ShipManager *shown = hangar->currentShip;
    // Escape is among the ignored keys: it must neither close the hangar nor end the typing, which
    // goes on until the confirm event below.
    for (int key : {SDLK_RIGHT, SDLK_LEFT, SDLK_UP, SDLK_ESCAPE}) hangar->OnKeyDown(key);
    Click(hangar->rightButton);
    Click(hangar->startButton);
    EXPECT_EQ(hangar->currentShip, shown);
    EXPECT_TRUE(hangar->bOpen);
    EXPECT_FALSE(hangar->bDone);
    EXPECT_TRUE(hangar->bRenaming);

    hangar->OnTextEvent(CEvent::TEXT_CONFIRM);
    hangar->OnLoop();
    EXPECT_EQ(hangar->currentName, "Kestrel");
    // The same key that was ignored during typing now works, and the new ship comes with its
    // blueprint's name in place of the typed one.
    hangar->OnKeyDown(SDLK_RIGHT);
    EXPECT_EQ(hangar->currentShipId, 3);
    const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(ScoreKeeper::Keeper.GetShipBlueprint(3));
    EXPECT_EQ(hangar->currentName, bp->name.GetText());
}

TEST_F(ShipBuilderTest, EscapeClosesTheListFirstThenTheHangarDeletingItsShip)
{
    SetUnlocks({{0, 0}, {3, 0}});
    hangar->Open();
    // Moves away from the first ship, so that finding ship 0 after the later opening shows a reset
    // and not a state that never changed.
    hangar->OnKeyDown(SDLK_RIGHT);
    hangar->OnLoop();
    Click(hangar->listButton);
    ASSERT_TRUE(hangar->shipSelect.bOpen);
    hangar->OnKeyDown(SDLK_ESCAPE);
    EXPECT_FALSE(hangar->shipSelect.bOpen);
    EXPECT_TRUE(hangar->bOpen);
    EXPECT_NE(hangar->currentShip, nullptr);

    // With the list closed, the same key now leaves the hangar. Here the hangar deletes its ship
    // itself and clears the pointer, unlike Close after a start, which leaves the ship to the
    // caller.
    hangar->OnKeyDown(SDLK_ESCAPE);
    EXPECT_FALSE(hangar->bOpen);
    EXPECT_EQ(hangar->currentShip, nullptr);
    // The boxes go together with the ship, as a system box holds a pointer to one of the ship's
    // systems.
    EXPECT_TRUE(hangar->vEquipmentBoxes.empty());
    EXPECT_TRUE(hangar->sysBoxes.empty());
    EXPECT_EQ(hangar->GetShip(), nullptr);

    hangar->Open();
    EXPECT_EQ(hangar->currentShipId, 0);
    EXPECT_EQ(hangar->currentType, 0);
    EXPECT_EQ(ShownBlueprint(), "PLAYER_SHIP_HARD");
}

// Without advanced content, ship 9 in any layout and layout C of any ship cannot start; with it
// they can. A running tutorial makes the content count as off even when the setting is on, as the
// last row shows.
struct GateCase {
    int ship;
    int layout;
    bool dlc;
    bool tutorial;
    bool start;
};

TEST_F(ShipBuilderTest, StartNeedsTheAdvancedContentForShipNineAndLayoutC)
{
    const GateCase cases[] = {
        {0, 0, false, false, true}, {0, 1, false, false, true}, {0, 2, false, false, false},
        {9, 0, false, false, false}, {9, 1, false, false, false}, {8, 1, false, false, true},
        {9, 0, true, false, true},  {0, 2, true, false, true},  {0, 2, true, true, false},
    };
    // With the unlocks out of the way, the start button depends on the content rule alone.
    Unlocks all;
    for (int ship = 0; ship < 10; ++ship) {
        for (int layout = 0; layout < 3; ++layout) all.emplace_back(ship, layout);
    }
    SetUnlocks(all);
    hangar->Open();
    for (const GateCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.ship) + " " + std::to_string(c.layout) + (c.dlc ? " on" : " off") +
                     (c.tutorial ? " tutorial" : ""));
        Settings::settings.bDlcEnabled = c.dlc;
        TutorialManager::Tutorial.bRunning = c.tutorial;
        // The ship number is set directly and SwapType then builds that ship in the given layout,
        // which reaches a case in one step instead of walking there with the arrows.
        hangar->currentShipId = c.ship;
        hangar->SwapType(c.layout);
        hangar->OnRender();
        EXPECT_EQ(hangar->startButton.GetActive(), c.start);
        // The rule is also asked as a plain function with the effective setting, so the button and
        // the function cannot drift apart.
        EXPECT_EQ(ShipBuilder::StartAllowed(c.ship, c.layout, Settings::GetDlcEnabled()), c.start);
    }
    TutorialManager::Tutorial.bRunning = false;

    // The switch itself: on takes effect on the next frame.
    Settings::settings.bDlcEnabled = false;
    hangar->currentShipId = 9;
    hangar->SwapType(0);
    hangar->OnRender();
    hangar->OnLoop();
    ASSERT_FALSE(hangar->startButton.GetActive());
    ASSERT_TRUE(hangar->advancedOnButton.GetActive());
    Click(hangar->advancedOnButton);
    EXPECT_TRUE(Settings::settings.bDlcEnabled);
    EXPECT_FALSE(hangar->advancedOnButton.GetActive());
    EXPECT_TRUE(hangar->advancedOffButton.GetActive());
    // The switch buttons change places at the click itself, but the start button is checked only
    // after another drawn frame.
    hangar->OnRender();
    EXPECT_TRUE(hangar->startButton.GetActive());
    Click(hangar->advancedOffButton);
    EXPECT_FALSE(Settings::settings.bDlcEnabled);
}

TEST_F(ShipBuilderTest, DifficultyButtonsMarkTheChosenLevel)
{
    // Set before Open, because opening marks the button of the stored level. The chosen level is
    // the one whose button is inactive.
    Settings::settings.difficulty = 2;
    hangar->Open();
    EXPECT_TRUE(hangar->easyButton.GetActive());
    EXPECT_TRUE(hangar->normalButton.GetActive());
    EXPECT_FALSE(hangar->hardButton.GetActive());
    ShipManager *shown = hangar->currentShip;
    // Starting from hard, the order easy, normal, hard means the button clicked is active each
    // time. Beginning with hard would click a button that takes no click.
    const std::pair<TextButton *, int> clicks[] = {
        {&hangar->easyButton, 0}, {&hangar->normalButton, 1}, {&hangar->hardButton, 2}};
    for (const auto &[button, level] : clicks) {
        hangar->OnLoop();
        Click(*button);
        EXPECT_EQ(Settings::settings.difficulty, level);
        EXPECT_EQ(hangar->easyButton.GetActive(), level != 0);
        EXPECT_EQ(hangar->normalButton.GetActive(), level != 1);
        EXPECT_EQ(hangar->hardButton.GetActive(), level != 2);
    }
    EXPECT_EQ(hangar->currentShip, shown) << "the ship is not rebuilt";

    // Their descriptions show whether active or not.
    for (TextButton *button : {&hangar->hardButton, &hangar->easyButton}) {
        // After the clicks hard is the chosen level, so this loop covers one inactive and one
        // active button.
        const Globals::Rect box = button->GetHitBox();
        hangar->MouseMove(box.x + box.w / 2, box.y + box.h / 2);
        EXPECT_FALSE(hangar->infoBox.IsEmpty());
    }
    hangar->MouseMove(600, 300);
    EXPECT_TRUE(hangar->infoBox.IsEmpty());
}

TEST_F(ShipBuilderTest, ShowButtonTogglesTheRoomsAndItsLabel)
{
    hangar->Open();
    hangar->OnLoop();
    // The label names what a click will do, not the present state: it offers to hide the rooms
    // while they are shown.
    EXPECT_EQ(hangar->showButton.GetText().GetText(), Globals::Library.GetText("ship_hiderooms_button"));
    Click(hangar->showButton);
    // The click changes the hangar's flag; the frame after it passes the flag on to the ship
    // before both are checked.
    hangar->OnLoop();
    EXPECT_FALSE(hangar->bShowRooms);
    EXPECT_FALSE(hangar->currentShip->bShowRoom);
    EXPECT_EQ(hangar->showButton.GetText().GetText(), Globals::Library.GetText("ship_showrooms_button"));
    // Kept over a new opening.
    delete hangar->currentShip;
    // The deleted pointer needs no clearing here because Open puts a new ship in its place at
    // once.
    hangar->Open();
    EXPECT_FALSE(hangar->bShowRooms);
}

// Inputs are the measured widths of the list, random and show labels, the widest difficulty label
// and the width of the frame image. The frame becomes the largest of l + 122, r + 40, s + 48 and
// the image, so a list label of 120 gives 242 and a stretch of 52 over an image of 190.
struct LayoutCase {
    const char *what;
    int l, r, s, m, image;
    ShipBuilder::Layout expected;
};

TEST_F(ShipBuilderTest, LayoutFormulasFollowTheMeasuredLabels)
{
    // Fields: D, W, B, S, list x, random x, offsets of A, B and C.
    const LayoutCase cases[] = {
        {"short labels keep the image", 30, 36, 60, 36, 190, {0, 95, 190, 0, 76, 73, 0, 0, 0}},
        {"widest difficulty 89", 30, 36, 60, 89, 190, {0, 95, 190, 0, 76, 73, 0, 0, 0}},
        {"widest difficulty 90", 30, 36, 60, 90, 190, {10, 105, 190, 0, 76, 73, 0, 0, 0}},
        {"widest difficulty 100", 30, 36, 60, 100, 190, {20, 115, 190, 0, 76, 73, 0, 0, 0}},
        {"long list label", 120, 36, 60, 36, 190, {0, 95, 242, 52, 57, 99, 13, 26, 39}},
        {"long random label", 30, 200, 60, 36, 190, {0, 95, 240, 50, 101, 16, 12, 25, 38}},
        {"long show label", 30, 36, 200, 36, 190, {0, 95, 248, 58, 105, 102, 14, 29, 44}},
        {"missing frame image", 30, 36, 60, 36, 1, {0, 95, 152, 151, 57, 54, 38, 76, 114}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The stretch is shared out in rounded quarters between the layout buttons. For 52 the
        // quarter is 13, so A, B and C move by 13, 26 and 39; for 50 it is also 13, but A gets
        // what is left over, 12, then 25 and 38.
        const ShipBuilder::Layout got = ShipBuilder::ComputeLayout(c.l, c.r, c.s, c.m, c.image);
        const ShipBuilder::Layout &want = c.expected;
        EXPECT_EQ(got.difficultyOffset, want.difficultyOffset);
        EXPECT_EQ(got.difficultyWidth, want.difficultyWidth);
        EXPECT_EQ(got.selectWidth, want.selectWidth);
        EXPECT_EQ(got.selectStretch, want.selectStretch);
        EXPECT_EQ(got.listX, want.listX);
        EXPECT_EQ(got.randomX, want.randomX);
        EXPECT_EQ(got.typeAOffset, want.typeAOffset);
        EXPECT_EQ(got.typeBOffset, want.typeBOffset);
        EXPECT_EQ(got.typeCOffset, want.typeCOffset);
    }

    // Padding begins once a title is ten wider than 208 and grows in whole tens: 217 gives 0, 218
    // gives 10, and 280, which is 72 over, gives 70.
    const std::pair<int, int> padding[] = {{119, 0}, {208, 0}, {217, 0}, {218, 10}, {280, 70}};
    for (const auto &[title, pad] : padding) EXPECT_EQ(ShipBuilder::ShipAchPadding(title), pad) << title;

    // The frame is o + n + 55 wide, or title + 34 if that is more, and the excess goes to the two
    // buttons. For 24, 18 and 91 the base is 97 and the title needs 125, so 28 is split into 14
    // and 14.
    struct Advanced {
        int o, n, title;
        int b, offMin, onMin;
    };
    const Advanced advanced[] = {
        {24, 18, 91, 125, 38, 32},  // e = 28, halved
        {24, 18, 92, 126, 38, 33},  // e = 29: the odd pixel to the on button
        {50, 50, 91, 155, 50, 50},  // the buttons are wide enough
    };
    for (const Advanced &a : advanced) {
        const ShipBuilder::AdvancedLayout got = ShipBuilder::ComputeAdvancedLayout(a.o, a.n, a.title);
        EXPECT_EQ(got.baseWidth, a.b) << a.title;
        EXPECT_EQ(got.offMin, a.offMin) << a.title;
        EXPECT_EQ(got.onMin, a.onMin) << a.title;
    }
}

// Label lengths for one language, one short enough to leave the minimum sizes and one long enough
// to stretch the frames. The texts not listed here are the same in both rounds.
struct OpenLayoutCase {
    const char *what;
    int difficultyLetters;    // "normal_button"
    int listLetters;          // "ship_list_button"
    int achievementsLetters;  // "hangar_achievements_title"
    int advancedLetters;      // "hangar_advanced_title"
};

TEST_F(ShipBuilderTest, OpenPlacesTheWidgetsAfterTheLabelsOfTheLanguage)
{
    const OpenLayoutCase cases[] = {
        {"short", 3, 4, 10, 5},
        {"long", 17, 20, 40, 30},
    };
    // The width comes from the package's own image, so the expected stretch follows the image and
    // not a copied number.
    const int selectImage = ResourceControl::GlobalResources.GetImageId("customizeUI/box_shipselect.png")->width_;
    for (const OpenLayoutCase &c : cases) {
        SCOPED_TRACE(c.what);
        SetText("easy_button", "E");
        SetText("hard_button", "H");
        SetText("normal_button", Letters(c.difficultyLetters));
        SetText("ship_list_button", Letters(c.listLetters));
        SetText("ship_random_button", "RND");
        SetText("ship_hiderooms_button", "HIDE");
        SetText("ship_showrooms_button", "SHOW");
        SetText("advanced_off_button", "OFF");
        SetText("advanced_on_button", "ON");
        SetText("hangar_achievements_title", Letters(c.achievementsLetters));
        SetText("hangar_advanced_title", Letters(c.advancedLetters));
        // A fresh hangar: automatic widths keep minimums between openings.
        hangar = std::make_unique<ShipBuilder>();
        hangar->Open();

        // A short label is lifted to 89, for which the whole tens above 80 give 0. The long one is
        // 17 * 6 = 102, which gives 20 and thus buttons 115 wide.
        const int m = std::max(89, c.difficultyLetters * ADVANCE_62);
        const int D = (m - 80) / 10 * 10;
        for (TextButton *b : {&hangar->easyButton, &hangar->normalButton, &hangar->hardButton}) {
            EXPECT_EQ(b->GetHitBox().w, D + 95);
            // The right edge is fixed at 1072, so a wider button grows to the left.
            EXPECT_EQ(b->GetLocation().x + b->GetHitBox().w, 1072);
        }

        const int l = c.listLetters * ADVANCE_62;
        // The terms are the needs of the list, random and show labels and the image. HIDE and SHOW
        // are equally long, so it does not matter which of them is on the show button.
        const int B = std::max({l + 122, 3 * ADVANCE_62 + 40, 4 * ADVANCE_62 + 48, selectImage});
        EXPECT_EQ(hangar->listButton.GetLocation(), Point(B / 2 - (l + 8) / 2, 145));
        EXPECT_EQ(hangar->listButton.GetHitBox().w, l + 8);
        EXPECT_EQ(hangar->leftButton.GetLocation(), Point(B / 2 - (l + 8) / 2 - 37, 145));
        EXPECT_EQ(hangar->rightButton.GetLocation(), Point(B / 2 - (l + 8) / 2 + l + 13, 145));
        EXPECT_TRUE(hangar->rightButton.bMirror);
        EXPECT_EQ(hangar->showButton.GetHitBox().w, B - 40);
        const int S = B - selectImage;
        // Adding 2 before dividing rounds the quarter to the nearest pixel; what the rounding
        // leaves over is halved into the offset of the first button.
        const int q = (S + 2) / 4;
        EXPECT_EQ(hangar->typeA.GetLocation(), Point(32 + (S - 2 * q + 1) / 2, 248));
        EXPECT_EQ(hangar->typeC.GetLocation(), Point(122 + (S - 2 * q + 1) / 2 + 2 * q, 248));

        // For the short title the difference is negative and the padding is held at 0. The long
        // one, 40 * 7 = 280, gives 70, which puts the icons at x 35, 126 and 217.
        const int P = 10 * std::max(0, (c.achievementsLetters * ADVANCE_13 - 208) / 10);
        EXPECT_EQ(hangar->shipAchPadding, P);
        ASSERT_GE(hangar->shipAchievements.size(), 3u);
        EXPECT_EQ(hangar->shipAchievements[0].position, Point(21 + P / 5, 404));
        EXPECT_EQ(hangar->shipAchievements[1].position, Point(21 + P / 5 + 3 * P / 10 + 70, 404));
        EXPECT_EQ(hangar->shipAchievements[2].position, Point(21 + P / 5 + 2 * (3 * P / 10 + 70), 404));
        EXPECT_EQ(hangar->shipAchievements[0].dimension, 64);

        // Advanced frame: OFF and ON with a margin of 3 on each side.
        const int o = 3 * ADVANCE_62 + 6, n = 2 * ADVANCE_62 + 6;
        const int t = c.advancedLetters * ADVANCE_13 + 34;
        // The long title needs 30 * 7 + 34 = 244 against 24 + 18 + 55 = 97, so 147 is shared: 73
        // to the off button and 74 to the on button. The short one needs 69 and shares nothing.
        const int e = std::max(0, t - (o + n + 55));
        const int b = o + n + 55 + e;
        // The frame ends at 1242 in both rounds and grows leftwards: it begins at 1145 for the
        // short title and at 998 for the long one.
        const int x0 = 1242 - b;
        EXPECT_EQ(hangar->advancedTitleOffset, (267 - b) / 2);
        EXPECT_EQ(hangar->advancedOffButton.GetLocation(), Point(x0 + 15, 425));
        EXPECT_EQ(hangar->advancedOffButton.GetSize().x, o + e / 2);
        EXPECT_EQ(hangar->advancedOnButton.GetLocation(), Point(x0 + 24 + (o + e / 2 - 18) + 43 - 9, 425));
        EXPECT_EQ(hangar->advancedOnButton.GetSize().x, n + e - e / 2);

        delete hangar->currentShip;
        hangar->currentShip = nullptr;
    }
}

TEST_F(ShipBuilderTest, LaterAchievementsStandInAColumnRightOfTheFirstThree)
{
    hangar->Open();
    // Two more entries for the ship (its own first two again), taken out of
    // the tracker's list before it is rebuilt.
    std::vector<CAchievement *> &all = AchievementTracker::Tracker.achievements;
    ASSERT_GE(hangar->shipAchievements.size(), 2u);
    const size_t before = all.size();
    all.push_back(hangar->shipAchievements[0].achievement);
    all.push_back(hangar->shipAchievements[1].achievement);
    // Set after Open, which computes the padding from the title, and before the rebuild, which
    // reads it. The positions below are worked out for 50.
    hangar->shipAchPadding = 50;
    hangar->SetupShipAchievements();
    // Takes the two borrowed pointers off the end of the shared list without deleting anything;
    // the entries still belong to their first places in it.
    all.resize(before);

    const size_t count = hangar->shipAchievements.size();
    ASSERT_GE(count, 5u);
    // P = 50: the row steps 85 right; then 93 right and 34 down; then up.
    const Point expected[] = {{31, 404}, {116, 404}, {201, 404}, {294, 438}, {294, 404}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(hangar->shipAchievements[i].position, expected[i]) << i;
        EXPECT_EQ(hangar->shipAchievements[i].dimension, i < 3 ? 64 : 32) << i;
    }

    // Hovering an icon selects it, with strict bounds.
    const ShipAchievementInfo &second = hangar->shipAchievements[1];
    hangar->MouseMove(second.position.x + 10, second.position.y + 10);
    EXPECT_EQ(hangar->selectedAch, 1);
    // The left edge itself does not count as inside, so hovering exactly on it clears the
    // selection.
    hangar->MouseMove(second.position.x, second.position.y + 10);
    EXPECT_EQ(hangar->selectedAch, -1);
    const ShipAchievementInfo &small = hangar->shipAchievements[3];
    // A small icon is 32 wide, so an offset of 31 is the last that hits and 32, tried next, is
    // outside.
    hangar->MouseMove(small.position.x + 31, small.position.y + 31);
    EXPECT_EQ(hangar->selectedAch, 3);
    hangar->MouseMove(small.position.x + 32, small.position.y + 20);
    EXPECT_EQ(hangar->selectedAch, -1);
}

TEST_F(ShipBuilderTest, DrawingLeavesTheCallersTintInPlace)
{
    // The list's dimming and the grey of a locked ship are both taken off
    // again; a tint the caller pushed before stays on top.
    Unlocks all;
    // Layout C with advanced content off gives a ship that cannot start, which is the greyed state
    // the second and fourth rows need.
    for (int ship = 0; ship < 10; ++ship) all.emplace_back(ship, 2);
    all.emplace_back(0, 0);
    SetUnlocks(all);
    Settings::settings.bDlcEnabled = false;
    hangar->Open();
    const GL_Color callers(0.9f, 0.8f, 0.7f, 1.0f);
    struct Case {
        const char *what;
        int layout;
        bool list;
    };
    const Case cases[] = {{"plain", 0, false}, {"greyed", 2, false}, {"list open", 0, true}, {"both", 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        hangar->SwapType(c.layout);
        if (c.list) {
            hangar->shipSelect.Open(0, 0);
        } else {
            hangar->shipSelect.Close();
        }
        CSurface::GL_SetColorTint(callers);
        hangar->OnRender();
        // The caller's tint must be on top again after drawing. One tint left on by the hangar, or
        // one taken off too many, would show here as another colour.
        const GL_Color after = CSurface::GetColorTint();
        EXPECT_FLOAT_EQ(after.r, callers.r);
        EXPECT_FLOAT_EQ(after.g, callers.g);
        EXPECT_FLOAT_EQ(after.b, callers.b);
        CSurface::GL_RemoveColorTint();
        // Once the caller's own tint is removed, nothing may remain beneath it: 1 is the untinted
        // value.
        EXPECT_FLOAT_EQ(CSurface::GetColorTint().r, 1.0f);
    }
}

TEST_F(ShipBuilderTest, OneCrewPanelAtATimeAndSystemsDescribeThemselves)
{
    hangar->Open();
    hangar->OnLoop();
    ASSERT_EQ(hangar->vCrewBoxes.size(), 4u);
    CrewCustomizeBox *first = hangar->vCrewBoxes[0];
    CrewCustomizeBox *second = hangar->vCrewBoxes[1];
    ASSERT_FALSE(first->IsEmpty());
    ASSERT_FALSE(second->IsEmpty());
    Click(first->customizeButton);
    EXPECT_TRUE(first->bCustomizing);
    // The first slot stands at 70, 519, so its panel opens 30 right and 23 down from it.
    EXPECT_EQ(first->customizeLocation, Point(100, 542));
    // The hangar learns of the open panel in its frame, so a frame runs before its own flag is
    // checked and before the second slot is tried.
    hangar->OnLoop();
    EXPECT_TRUE(hangar->bCustomizingCrew);
    // The other slots are hidden behind the panel and open none of their own.
    const Globals::Rect box = second->customizeButton.GetHitBox();
    hangar->MouseClick(box.x + box.w / 2, box.y + box.h / 2);
    EXPECT_FALSE(second->bCustomizing);

    // A hovered system fills the info box, which moves to fit it at the
    // right edge.
    ASSERT_FALSE(hangar->sysBoxes.empty());
    SystemCustomBox *system = hangar->sysBoxes[0];
    const Globals::Rect hit = system->button.GetHitBox();
    hangar->MouseMove(hit.x + hit.w / 2, hit.y + hit.h / 2);
    ASSERT_TRUE(system->GetMouseHover());
    EXPECT_FALSE(hangar->infoBox.IsEmpty());
    // The right edge is held at 1282 and the box moves left by the width the system's description
    // needs.
    EXPECT_EQ(hangar->infoBox.location,
              Point(1282 - InfoBox::CalcWidthForSystem(system->pSystem->GetId(), system->pSystem->maxLevel), 30));
    hangar->MouseMove(5, 700);
    // With nothing hovered the box returns to its resting place, which is checked so that the
    // shift for one system does not stick.
    EXPECT_EQ(hangar->infoBox.location, Point(945, 30));
}

// The figure starts at 1245, 136 and moves speed pixels a frame. After 300 frames at speed 1 it is
// at y 436 and has gone right for the 36 frames since y passed 400, to x 1281. At speed 2, y first
// exceeds 460 at frame 163 with 462, and the figure restarts at y 100 and x 1275 - 2 = 1273.
struct WalkCase {
    float speed;
    int frames;
    Pointf expected;
};

TEST_F(ShipBuilderTest, TheWalkingFigureGoesDownThenRightAndRestartsAtTheTop)
{
    const WalkCase cases[] = {
        {1.0f, 100, {1245, 236}},    // straight down
        {1.0f, 300, {1281, 436}},    // right since y passed 400
        {1.0f, 325, {1274, 100}},    // past 460: back to the top at 1275 - s
        {1.0f, 330, {1269, 105}},    // then left again
        {2.0f, 163, {1273, 100}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " x " + std::to_string(c.frames));
        // Opening puts the figure back at its start, so the rounds do not build on one another.
        hangar->Open();
        ship_fixtures::SetSpeedFactor(c.speed);
        for (int i = 0; i < c.frames; ++i) hangar->OnLoop();
        EXPECT_FLOAT_EQ(hangar->walkingManPos.x, c.expected.x);
        EXPECT_FLOAT_EQ(hangar->walkingManPos.y, c.expected.y);
        // The drawn position is cut to whole pixels, while the position kept by the hangar stays a
        // float.
        EXPECT_EQ(hangar->walkingMan.GetPosition().x, float(int(c.expected.x)));
        EXPECT_EQ(hangar->walkingMan.GetPosition().y, float(int(c.expected.y)));
        delete hangar->currentShip;
        hangar->currentShip = nullptr;
        hangar->Close();
    }
}

TEST_F(ShipBuilderTest, OnLoopStopsATutorialLeftRunning)
{
    hangar->Open();
    // A tutorial left running would make the advanced content count as off in the hangar, as the
    // case on the start button shows.
    TutorialManager::Tutorial.bRunning = true;
    hangar->OnLoop();
    EXPECT_FALSE(TutorialManager::Tutorial.Running());
}

TEST_F(ShipBuilderTest, APickInTheShipListReplacesTheShipAndClosesTheList)
{
    SetUnlocks({{0, 0}, {3, 0}, {3, 1}});
    hangar->Open();
    hangar->OnLoop();
    Click(hangar->listButton);
    ASSERT_TRUE(hangar->shipSelect.bOpen);
    // Layout B of ship 3, picked on the list's second tab.
    hangar->shipSelect.currentType = 1;
    hangar->shipSelect.SelectShip(3);
    hangar->shipSelect.selectedShip = 3;
    // The pick is already made, so the point does not matter; the click is what makes the hangar
    // take the selection over, build that ship and close the list.
    hangar->MouseClick(0, 0);
    EXPECT_FALSE(hangar->shipSelect.bOpen);
    EXPECT_EQ(hangar->currentShipId, 3);
    EXPECT_EQ(hangar->currentType, 1);
    EXPECT_EQ(ShownBlueprint(), ScoreKeeper::Keeper.GetShipBlueprint(3) + "_2");
}

}  // namespace

}  // namespace ShipBuilder_test
