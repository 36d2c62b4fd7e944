// labels: unit
// The ship list over the game's own package (blueprints, achievements and
// the page image, 1084 pixels wide as data/art/ship_list.art draws it; ship
// buttons 196 x 107), with the unlock state of each case set directly on the
// score keeper: the buttons and arrows an opening builds, hover and the
// selection, the unlock texts of locked ships and layouts, the arrow
// tooltips, the tabs and the introduction.  Fonts are the toolkit's
// hand-made faces of fixed advance, so the header row's geometry follows
// from the label lengths; the texts whose composition is checked are
// replaced by short marked ones.

#include "UserInterface/ShipSelect.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "graphics_recorder.h"
#include "progress_world.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ShipSelect_test {

namespace {

using Unlocks = std::vector<std::pair<int, int>>;  // (ship, layout)

// The slot corners with the page at (112, 110), before a locked button is lowered.
const Point SLOT_CORNER[10] = {{136, 161}, {341, 161}, {546, 161}, {751, 161}, {751, 338},
                               {546, 338}, {341, 338}, {136, 338}, {976, 161}, {976, 338}};
constexpr int BUTTON_H = 107;

const std::map<std::string, std::string> MARKED_TEXTS = {
    {"shipselect_type_suffix", " [\\1]"},
    {"type_a", "A"},
    {"type_b", "B"},
    {"type_c", "C"},
    {"alt_unlock", "OR \\1"},
    {"alt_unlock_crystal", "CRYSTAL"},
    {"alt_unlock_victory", "WIN \\1"},
    {"alt_unlock_victory_locked", "LOCKED \\1"},
    {"unidentified", "UNKNOWN"},
    {"ship_unlock_sector5", "\\1 TO 5 \\1"},
    {"ship_unlock_victory", "\\2 AFTER \\1"},
    {"typebutton_type_a", "TYPE A"},
    {"typebutton_type_b", "TYPE B"},
    {"typebutton_type_c", "TYPE C"},
    {"shiplist_title", "SHIPS"},
};

std::string LayoutName(int ship, int layout)
{
    std::string name = ScoreKeeper::Keeper.GetShipBlueprint(ship);
    if (layout > 0) name += "_" + std::to_string(layout + 1);
    return name;
}

const ShipBlueprint *Blueprint(int ship, int layout)
{
    return BlueprintManager::Blueprints.GetShipBlueprint(LayoutName(ship, layout), -1);
}

std::string ClassOf(int ship) { return Blueprint(ship, 0)->shipClass.GetText(); }

class ShipSelectTest : public ::testing::Test {
protected:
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
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        graphics_recorder::install();
        // Descriptions 4, choices 5, titles 8, tab labels 6, page title 8.
        toolkit_faces::Install({{10, 4}, {12, 5}, {16, 8}, {62, 6}, {63, 8}});
        for (const auto &[id, text] : MARKED_TEXTS) {
            auto it = Globals::Library.dictionary.find(id);
            saved.emplace_back(id, it == Globals::Library.dictionary.end() ? std::string() : it->second);
            Globals::Library.dictionary[id] = text;
        }
        // Past the introduction unless a case asks for it.
        Settings::settings.openedList = 2;
        MouseControl::Mouse.tooltip.clear();
        MouseControl::Mouse.tooltipTitle.clear();
        page = std::make_unique<ShipSelect>();
    }

    void TearDown() override
    {
        page.reset();
        for (const auto &[id, text] : saved) Globals::Library.dictionary[id] = text;
        toolkit_faces::Clear();
        graphics_recorder::uninstall();
    }

    static void SetUnlocks(const Unlocks &unlocks)
    {
        for (auto &layouts : ScoreKeeper::Keeper.unlocked) layouts.assign(3, false);
        for (const auto &[ship, layout] : unlocks) ScoreKeeper::Keeper.unlocked[ship][layout] = true;
    }

    ShipButton *Button(int layout, int slot) { return page->shipButtons.at(size_t(layout * 10 + slot)); }

    // A point well inside the button (clear of the arrows between buttons).
    Point Inside(int layout, int slot)
    {
        const Point p = Button(layout, slot)->position;
        return Point(p.x + 100, p.y + 40);
    }

    std::vector<std::pair<std::string, std::string>> saved;
    std::unique_ptr<ShipSelect> page;
};

TEST_F(ShipSelectTest, OpeningIgnoresItsArgumentsAndBuildsThreeIdenticalSets)
{
    SetUnlocks({{0, 0}, {3, 0}});
    Settings::settings.openedList = 1;
    page->Open(5, 2);
    EXPECT_TRUE(page->bOpen);
    EXPECT_EQ(page->currentType, 0);
    EXPECT_EQ(page->GetSelection(), -1);
    EXPECT_TRUE(page->infoBox.IsEmpty());
    EXPECT_EQ(Settings::settings.openedList, 2);
    ASSERT_EQ(page->shipButtons.size(), 30u);
    ASSERT_EQ(page->arrows.size(), 21u);
    for (size_t i = 0; i < 7; ++i) {
        for (size_t set : {1u, 2u}) {
            const UnlockArrow &a = page->arrows[i];
            const UnlockArrow &b = page->arrows[i + 7 * set];
            EXPECT_EQ(b.status, a.status) << i;
            EXPECT_EQ(b.direction, a.direction) << i;
            EXPECT_EQ(Point(b.shape.x, b.shape.y), Point(a.shape.x, a.shape.y)) << i;
        }
    }

    // The layout shown survives closing; a new opening rebuilds everything
    // and keeps it, whatever the holder passes.
    page->currentType = 1;
    page->SelectShip(0);
    page->Close();
    EXPECT_FALSE(page->bOpen);
    SetUnlocks({{0, 0}, {3, 0}, {4, 0}});
    page->Open(0, 0);
    EXPECT_EQ(page->currentType, 1);
    EXPECT_EQ(page->GetSelection(), -1);
    EXPECT_TRUE(page->infoBox.IsEmpty());
    EXPECT_FALSE(Button(0, 2)->bShipLocked);
    EXPECT_EQ(page->arrows[1].status, UnlockArrow::STATUS_HIDDEN);
}

TEST_F(ShipSelectTest, ButtonsSitByTheirLockAndReachOverTheStripWhenUnlocked)
{
    // Ship 0 in A and B, ship 3 in A, ship 8 in A.
    SetUnlocks({{0, 0}, {0, 1}, {3, 0}, {8, 0}});
    page->Open(0, 0);
    struct Row {
        int layout, slot;
        bool lowered, tall, layoutLocked, active;
    };
    const Row rows[] = {
        {0, 0, false, true, false, true},   // ship 0 A
        {0, 1, false, true, false, true},   // ship 3 A
        {0, 2, true, false, true, true},    // ship 4 locked
        {0, 9, false, true, false, true},   // ship 8 A
        {1, 0, false, true, false, true},   // ship 0 B
        {1, 1, false, true, true, true},    // ship 3 B locked, the ship unlocked
        {1, 3, true, false, true, true},    // ship 7 locked
        {2, 0, false, true, true, true},    // ship 0 C locked
        {2, 8, true, false, true, false},   // ship 9 has no C, ship locked
        {2, 9, true, true, true, false},    // ship 8 has no C, ship unlocked
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "layout " << row.layout << " slot " << row.slot);
        const ShipButton *b = Button(row.layout, row.slot);
        const Point corner(SLOT_CORNER[row.slot].x, SLOT_CORNER[row.slot].y + (row.lowered ? 20 : 0));
        EXPECT_EQ(b->position, corner);
        EXPECT_EQ(Point(b->hitbox.x, b->hitbox.y), corner);
        EXPECT_EQ(b->hitbox.h, BUTTON_H + (row.tall ? 40 : 0));
        EXPECT_EQ(b->bLayoutLocked, row.layoutLocked);
        EXPECT_EQ(b->GetActive(), row.active);
        EXPECT_EQ(b->bNoExist, row.layout == 2 && (row.slot == 8 || row.slot == 9));
    }
}

TEST_F(ShipSelectTest, ArrowsShowTheNextUnlockFromLayoutAOnly)
{
    struct Row {
        const char *profile;
        Unlocks unlocks;
        int status[7];
        int downY;
    };
    const Row rows[] = {
        {"fresh", {{0, 0}}, {2, 0, 0, 0, 0, 0, 0}, 301},
        {"second ship", {{0, 0}, {3, 0}}, {3, 1, 0, 0, 0, 0, 0}, 301},
        {"other layouts only", {{0, 0}, {3, 1}, {3, 2}, {4, 1}}, {2, 0, 0, 0, 0, 0, 0}, 301},
        {"up to ship 7", {{0, 0}, {3, 0}, {4, 0}, {7, 0}}, {3, 3, 3, 1, 0, 0, 0}, 321},
        {"ship 7 alone", {{7, 0}}, {0, 0, 3, 1, 0, 0, 0}, 321},
        {"all", {{0, 0}, {3, 0}, {4, 0}, {7, 0}, {2, 0}, {5, 0}, {6, 0}, {1, 0}}, {3, 3, 3, 3, 3, 3, 3}, 321},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.profile);
        SetUnlocks(row.unlocks);
        page->Open(0, 0);
        ASSERT_EQ(page->arrows.size(), 21u);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(page->arrows[size_t(i)].status, row.status[i]) << "arrow " << i;
        EXPECT_EQ(page->arrows[3].shape.y, row.downY);
    }

    // Where each arrow stands and which way it points.
    const Globals::Rect shapes[7] = {{327, 227, 43, 28}, {532, 227, 43, 28}, {737, 227, 43, 28}, {838, 321, 30, 85},
                                     {708, 404, 43, 28}, {503, 404, 43, 28}, {298, 404, 43, 28}};
    const int directions[7] = {1, 1, 1, 0, 3, 3, 3};
    for (int i = 0; i < 7; ++i) {
        const UnlockArrow &a = page->arrows[size_t(i)];
        EXPECT_EQ(a.direction, directions[i]) << i;
        EXPECT_EQ(a.shape.x, shapes[i].x) << i;
        EXPECT_EQ(a.shape.y, shapes[i].y) << i;
        EXPECT_EQ(a.shape.w, shapes[i].w) << i;
        EXPECT_EQ(a.shape.h, shapes[i].h) << i;
    }
}

TEST_F(ShipSelectTest, OnlyAShipUnlockedInTheLayoutShownBecomesTheSelection)
{
    SetUnlocks({{0, 0}, {0, 1}, {3, 0}, {8, 0}});
    page->Open(0, 0);
    struct Row {
        const char *what;
        int layout;
        Point at;
        int selection;
        bool described;
    };
    const Point strip0(SLOT_CORNER[0].x + 20, SLOT_CORNER[0].y + BUTTON_H + 30);
    // Under ship 4's lowered button, where an unlocked button's strip would be.
    const Point underLocked(SLOT_CORNER[2].x + 100, SLOT_CORNER[2].y + 20 + BUTTON_H + 10);
    const Row rows[] = {
        {"ship 0 A", 0, Inside(0, 0), 0, true},
        {"ship 0's achievement strip", 0, strip0, 0, true},
        {"ship 4 locked", 0, Inside(0, 2), -1, true},
        {"below a locked button", 0, underLocked, -1, false},
        {"ship 8 A", 0, Inside(0, 9), 8, true},
        {"ship 0 B", 1, Inside(1, 0), 0, true},
        {"ship 3 B locked", 1, Inside(1, 1), -1, true},
        {"ship 0 C locked", 2, Inside(2, 0), -1, true},
        {"ship 8 has no C", 2, Inside(2, 9), -1, false},
        {"ship 9 has no C", 2, Inside(2, 8), -1, false},
        {"off every button", 0, Point(120, 120), -1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        page->currentType = row.layout;
        page->MouseMove(row.at.x, row.at.y);
        EXPECT_EQ(page->GetSelection(), row.selection);
        EXPECT_EQ(!page->infoBox.IsEmpty(), row.described);
        // Moving off leaves nothing selected and the box empty.
        page->MouseMove(0, 0);
        EXPECT_EQ(page->GetSelection(), -1);
        EXPECT_TRUE(page->infoBox.IsEmpty());
    }

    page->currentType = 2;
    for (int ship : {8, 9, -1}) {
        page->SelectShip(ship);
        EXPECT_EQ(page->GetSelection(), -1) << ship;
        EXPECT_TRUE(page->infoBox.IsEmpty()) << ship;
    }
    page->currentType = 0;
    page->SelectShip(10);
    EXPECT_EQ(page->GetSelection(), -1);
    EXPECT_TRUE(page->infoBox.IsEmpty());
    page->SelectShip(0);
    EXPECT_EQ(page->GetSelection(), 0);
    EXPECT_EQ(page->infoBox.desc.title.GetText(), Blueprint(0, 0)->desc.title.GetText() + " [A]");
    EXPECT_EQ(page->infoBox.desc.description.GetText(), Blueprint(0, 0)->desc.description.GetText());
    EXPECT_EQ(page->infoBox.descBoxSize.y, 135);
}

TEST_F(ShipSelectTest, LockedShipsAndLayoutsDescribeHowTheyUnlock)
{
    // Ships 0 and 3 in A, ship 3 in B: ship 4's preceding ship is unlocked,
    // ship 7's is not.
    SetUnlocks({{0, 0}, {3, 0}, {3, 1}});
    page->Open(0, 0);
    struct Row {
        int layout, ship;
        std::string title, description;
        int height;
    };
    auto titled = [](int ship, int layout, const char *label) {
        return Blueprint(ship, layout)->desc.title.GetText() + " [" + label + "]";
    };
    auto unlock = [](int ship, int layout) { return Blueprint(ship, layout)->unlock.GetText(); };
    const Row rows[] = {
        {0, 4, titled(4, 0, "A"), unlock(4, 0) + " \n\nOR WIN " + ClassOf(3), 176},
        {0, 7, titled(7, 0, "A"), unlock(7, 0) + " \n\nOR LOCKED " + ClassOf(4), 176},
        {0, 1, titled(1, 0, "A"), unlock(1, 0) + " \n\nOR LOCKED " + ClassOf(6), 176},
        {0, 8, "UNKNOWN", unlock(8, 0) + " \n\nOR CRYSTAL", 176},
        {0, 9, titled(9, 0, "A"), unlock(9, 0), 176},
        {1, 8, "UNKNOWN", unlock(8, 1), 135},
        {1, 4, titled(4, 1, "B"), unlock(4, 1), 135},
        {2, 3, titled(3, 2, "C"), unlock(3, 2), 135},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "layout " << row.layout << " ship " << row.ship);
        page->currentType = row.layout;
        page->SelectShip(row.ship);
        EXPECT_EQ(page->GetSelection(), -1);
        EXPECT_EQ(page->infoBox.desc.title.GetText(), row.title);
        EXPECT_EQ(page->infoBox.desc.description.GetText(), row.description);
        EXPECT_EQ(page->infoBox.descBoxSize.y, row.height);
    }
}

TEST_F(ShipSelectTest, ArrowsTellTheirConditionAndHideWhatIsUnderThem)
{
    SetUnlocks({{0, 0}});
    page->Open(0, 0);
    // Inside the first arrow and over ship 0's button's right edge.
    page->MouseMove(330, 240);
    EXPECT_EQ(MouseControl::Mouse.tooltip, ClassOf(0) + " TO 5 " + ClassOf(0));
    EXPECT_EQ(page->GetSelection(), -1);
    EXPECT_TRUE(page->infoBox.IsEmpty());
    EXPECT_FALSE(Button(0, 0)->ContainsMouse());

    SetUnlocks({{0, 0}, {3, 0}});
    page->Open(0, 0);
    MouseControl::Mouse.tooltip.clear();
    // The first arrow is hidden now: its place belongs to ship 0's button.
    page->MouseMove(330, 240);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");
    EXPECT_EQ(page->GetSelection(), 0);
    // The arrow from ship 3 to ship 4, over ship 3's button.
    page->MouseMove(535, 240);
    EXPECT_EQ(MouseControl::Mouse.tooltip, ClassOf(4) + " AFTER " + ClassOf(3));
    EXPECT_EQ(page->GetSelection(), -1);
    // The edge of an arrow is outside it.
    MouseControl::Mouse.tooltip.clear();
    page->MouseMove(532, 240);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");
    EXPECT_EQ(page->GetSelection(), 3);
}

TEST_F(ShipSelectTest, AchievementIconUnderTheCursorIsPickedWithItsShip)
{
    SetUnlocks({{0, 0}});
    page->Open(0, 0);
    const ShipButton *b = Button(0, 0);
    ASSERT_GE(b->achievements.size(), 2u);
    const int x = b->position.x + 6 + 37 + 16;
    const int y = b->position.y + 140;
    page->MouseMove(x, y);
    EXPECT_EQ(page->GetSelection(), 0);
    EXPECT_EQ(b->iSelectedAch, 1);
    EXPECT_EQ(MouseControl::Mouse.tooltipTitle, b->achievements[1]->name.GetText());
    // Between two icons: the ship, no icon.
    page->MouseMove(b->position.x + 6 + 32 + 2, y);
    EXPECT_EQ(page->GetSelection(), 0);
    EXPECT_EQ(b->iSelectedAch, -1);
}

TEST_F(ShipSelectTest, TabsFollowTheTitleInOneCentredRowAndSwitchTheLayout)
{
    SetUnlocks({{0, 0}, {0, 1}});
    page->Open(0, 0);
    // "TYPE A" is 6 x 6 = 36 wide (W), so tabs are 40 wide, 44 apart (S);
    // "SHIPS" is 5 x 8 = 40 wide (T).  The row centres on 112 + 1084 / 2 = 654:
    // the title at 654 - 70 / 2 - 132 / 2 = 553, the first tab at 654 + 35 - 66.
    EXPECT_EQ(page->titlePos, Point(553, 118));
    const TextButton *tabs[3] = {&page->typeA, &page->typeB, &page->typeC};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(tabs[j]->position, Point(623 + 44 * j, 122)) << j;
        EXPECT_EQ(tabs[j]->hitbox.w, 40) << j;
        EXPECT_EQ(tabs[j]->hitbox.h, 22) << j;
        EXPECT_EQ(tabs[j]->GetActive(), j != 0) << j;
    }

    // A click on the tab shown does nothing; on another it switches.
    page->MouseMove(643, 133);
    page->MouseClick();
    EXPECT_EQ(page->currentType, 0);
    page->MouseMove(0, 0);
    page->MouseMove(687, 133);
    page->MouseClick();
    EXPECT_EQ(page->currentType, 1);
    EXPECT_TRUE(page->typeA.GetActive());
    EXPECT_FALSE(page->typeB.GetActive());
    EXPECT_TRUE(page->typeC.GetActive());
    // The new layout's buttons take part from the next move.
    page->MouseMove(Inside(1, 0).x, Inside(1, 0).y);
    EXPECT_EQ(page->GetSelection(), 0);
    EXPECT_TRUE(Button(1, 0)->ContainsMouse());
    EXPECT_FALSE(Button(0, 0)->ContainsMouse());
}

TEST_F(ShipSelectTest, IntroductionShowsTwoPagesOncePerProfile)
{
    SetUnlocks({{0, 0}});
    Settings::settings.openedList = 0;
    Settings::settings.dialogKeys = 1;
    page->Open(0, 0);
    ASSERT_TRUE(page->tutorial.GetOpen());
    EXPECT_EQ(page->tutorial.mainText, Globals::Library.GetText("list_tutorial"));
    EXPECT_EQ(Settings::settings.openedList, 2);

    // While it is open the page takes no hover.
    page->MouseMove(Inside(0, 0).x, Inside(0, 0).y);
    EXPECT_EQ(page->GetSelection(), -1);

    page->OnLoop();
    EXPECT_EQ(page->tutorialPage, 0);
    page->KeyDown('1');
    page->OnLoop();
    EXPECT_EQ(page->tutorialPage, 1);
    ASSERT_TRUE(page->tutorial.GetOpen());
    EXPECT_EQ(page->tutorial.mainText, Globals::Library.GetText("list_tutorial_2"));
    page->KeyDown('1');
    page->OnLoop();
    EXPECT_FALSE(page->tutorial.GetOpen());

    page->MouseMove(Inside(0, 0).x, Inside(0, 0).y);
    EXPECT_EQ(page->GetSelection(), 0);

    page->Close();
    page->Open(0, 0);
    EXPECT_FALSE(page->tutorial.GetOpen());

    // Closing the page closes an introduction left open.
    Settings::settings.openedList = 1;
    page->Open(0, 0);
    EXPECT_TRUE(page->tutorial.GetOpen());
    page->Close();
    EXPECT_FALSE(page->tutorial.GetOpen());
}

}  // namespace

}  // namespace ShipSelect_test
