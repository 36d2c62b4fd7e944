// labels: unit
// The upgrades window on a ship built in code, drawing recorded: where the
// columns stand for a ship's systems, what a click pays and a right click
// or undo gives back (column and reactor price tables), what closing applies
// (levels, reactor, run flags, the save event), the description panel over
// the reactor, and rebuilding the columns while the window is open.

#include "Gameplay/AchievementTracker.h"
#include "UserInterface/Upgrades.h"
#include "Utilities/EventSystem.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include "../Ship/ship_manager_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Upgrades_test {

namespace {

using ship_manager_fixture::ShipManagerTest;

// The window's corner; every place below is given from it.
const Point CORNER(100, 50);

// The id alone can't tell the shields from a placeholder, as both report 0, so the dummy flag is
// compared as well. For example {0, false, false, ...} is the shields' column and {0, true, false,
// ...} an empty place in the upper row.
struct Column {
    int id;  // 0 also for a placeholder
    bool dummy;
    bool subsystem;
    Point at;  // from CORNER

    bool operator==(const Column &o) const
    {
        return id == o.id && dummy == o.dummy && subsystem == o.subsystem && at == o.at;
    }
};

// GoogleTest finds this by the argument's type and uses it to print a failed comparison of column
// lists, so it has to stay in the same namespace as Column.
std::ostream &operator<<(std::ostream &out, const Column &c)
{
    return out << "{" << c.id << (c.dummy ? " dummy" : "") << (c.subsystem ? " sub" : "") << " at " << c.at.x << ","
               << c.at.y << "}";
}

// Sounds, events, run flags and texts live in globals, so both SetUp and TearDown reset them.
// Without that, a flag count or a pending event from one test would show up in the next one's
// expectations.
class UpgradesTest : public ShipManagerTest {
protected:
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        // The recorder is a member of this fixture, so the global pointer must be set back to null
        // in TearDown before the vector goes away.
        SoundControl::playedSounds = &played;
        EventSystem::EventManager = EventSystem();
        AchievementTracker::Tracker.ResetFlags();
        Globals::Library.Clear();
    }

    void TearDown() override
    {
        // The window was given a pointer to a ship that the base fixture holds, so it goes first,
        // while that ship still exists.
        window.reset();
        freetype::clearCache();
        SoundControl::playedSounds = nullptr;
        AchievementTracker::Tracker.ResetFlags();
        EventSystem::EventManager = EventSystem();
        Globals::Library.Clear();
        ShipManagerTest::TearDown();
    }

    // A player ship with these systems at these levels, one room each, and
    // the window opened on it at CORNER.
    ShipManager &Open(const std::vector<std::pair<int, int>> &systems, int reactor = 8, int scrap = 100)
    {
        ShipBlueprint bp = Blueprint();
        int room = 0;
        // Rooms are numbered in the order of the list. That order has no say in where the columns
        // stand, which the layout cases show by listing the systems out of order.
        for (const auto &[id, level] : systems) Add(bp, id, room++, level);
        ShipManager &ship = Make(0, bp);
        // The second of the pair is the reactor's total. The tests write it here and read it back
        // through GetAvailablePower().second.
        PowerManager::GetPowerManager(0)->currentPower.second = reactor;
        ship.currentScrap = scrap;
        window = std::make_unique<Upgrades>();
        window->OnInit(&ship);
        // The corner is set before the window opens, so the first columns already stand at the
        // places the tests expect.
        window->SetPosition(CORNER);
        window->Open();
        return ship;
    }

    // Takes the columns in the window's own order and makes their places relative to CORNER, so
    // comparing two lists checks order, kind and place together.
    std::vector<Column> Columns() const
    {
        std::vector<Column> out;
        for (UpgradeBox *box : window->vUpgradeBoxes) {
            out.push_back({box->GetSystemId(), box->isDummy, box->subsystem,
                           Point(box->location.x - CORNER.x, box->location.y - CORNER.y)});
        }
        return out;
    }

    // Skipping placeholders matters for the shields, whose id 0 is also what a placeholder
    // reports. Look the column up again after the window has been moved or opened anew, as the
    // columns are rebuilt and an old pointer may no longer be good.
    UpgradeBox *ColumnOf(int id)
    {
        for (UpgradeBox *box : window->vUpgradeBoxes) {
            if (!box->isDummy && box->GetSystemId() == id) return box;
        }
        return nullptr;
    }

    // A frame, then the pointer moved inside the column (or the reactor, or
    // the undo button) and clicked.
    void Over(Point p)
    {
        // The frame runs before the pointer moves so that the buttons' active states already
        // follow from the levels bought so far when the pointer reaches them.
        window->OnLoop();
        window->MouseMove(p.x, p.y);
    }
    // The system must have a column, since the null that ColumnOf gives for a missing one is not
    // checked here. For a column in the first upper place this is (100 + 39 + 10, 50 + 115 + 10) =
    // (149, 175).
    Point Inside(int id) { return ColumnOf(id)->location + Point(10, 10); }
    // The reactor panel's corner is (305, 327) from CORNER, and the rest leads inside it: (505,
    // 427) on the screen.
    Point Reactor() const { return CORNER + Point(305 + 100, 327 + 50); }
    // Holds only while the window stands at CORNER. The test that moves the window asks the button
    // for its location instead.
    Point Undo() const { return CORNER + Point(33 + 20, 471 + 16); }
    void Click(Point p)
    {
        Over(p);
        window->MouseClick(p.x, p.y);
    }
    void RightClick(Point p)
    {
        Over(p);
        window->MouseRightClick(p.x, p.y);
    }
    // A raised event can be polled only after the manager's own loop has run. Each call moves the
    // manager on by one frame, so a second call counts just what was raised since the first.
    int EventsNextFrame(int id)
    {
        EventSystem::EventManager.OnLoop();
        return EventSystem::EventManager.PollEvent(id);
    }

    // Entry 0 is the price of level 2, entry 1 that of level 3, and so on: the level after n is
    // sold at entry n - 1.
    static void Costs(int id, std::vector<int> costs)
    {
        BlueprintManager::Blueprints.systemBlueprints[ShipSystem::SystemIdToName(id)].upgradeCosts = std::move(costs);
    }

    // The texts one drawing printed, with where and how: the text cache
    // keeps the first place each text was printed at.
    struct Printed {
        std::string text;
        FontAlignment align;
        Pointf at;
    };
    // Works by emptying the text cache, drawing, and reading what the cache then holds. A text
    // drawn twice in one pass therefore appears once.
    template <typename Draw>
    static std::vector<Printed> PrintedBy(Draw draw)
    {
        // Without this, texts from an earlier drawing would still be in the cache, and checks on
        // the number of texts or their places would see old entries.
        freetype::clearCache();
        draw();
        std::vector<Printed> out;
        for (const auto &[key, item] : freetype::textCache) out.push_back({key.text, key.align, Pointf(item.origin.x, item.origin.y)});
        return out;
    }
    // The result points into the given vector and is valid only as long as that vector lives, so
    // keep the list in a variable and don't pass a temporary.
    static const Printed *Find(const std::vector<Printed> &printed, const std::string &text)
    {
        for (const Printed &p : printed) {
            if (p.text == text) return &p;
        }
        return nullptr;
    }

    std::unique_ptr<Upgrades> window;
    std::vector<std::string> played;
};

/*---------------------------------- Layout ---------------------------------*/

TEST_F(UpgradesTest, ColumnsFollowTheFixedOrderInTwoRowsFilledToTwelve)
{
    const struct {
        const char *what;
        std::vector<int> systems;
        // The upper row has eight places from x 39 and the lower four from x 16, both 66 apart:
        // 39, 105, 171 and on to 501, and 16, 82, 148, 214. Together they make the twelve entries.
        std::vector<Column> columns;
        // Placeholders are not counted: the first case has 5 + 3 = 8 real columns among its
        // twelve.
        int real;
    } cases[] = {
        {"five power users and three sub-systems: the battery's place stays empty among the sub-systems",
         {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_MEDBAY, SYSTEM_OXYGEN, SYSTEM_WEAPONS, SYSTEM_PILOT, SYSTEM_SENSORS,
          SYSTEM_DOORS},
         {{0, false, false, {39, 115}},
          {1, false, false, {105, 115}},
          {5, false, false, {171, 115}},
          {2, false, false, {237, 115}},
          {3, false, false, {303, 115}},
          {6, false, true, {16, 330}},
          {7, false, true, {82, 330}},
          {8, false, true, {148, 330}},
          {0, true, true, {214, 330}},
          {0, true, false, {369, 115}},
          {0, true, false, {435, 115}},
          {0, true, false, {501, 115}}},
         8},
        {"the clone bay in the medical bay's place, before oxygen; four missing sub-systems come before the upper "
         "placeholders",
         {SYSTEM_OXYGEN, SYSTEM_CLONEBAY, SYSTEM_ENGINES, SYSTEM_SHIELDS, SYSTEM_TELEPORTER, SYSTEM_HACKING},
         {{0, false, false, {39, 115}},
          {1, false, false, {105, 115}},
          {13, false, false, {171, 115}},
          {2, false, false, {237, 115}},
          {9, false, false, {303, 115}},
          {15, false, false, {369, 115}},
          {0, true, true, {16, 330}},
          {0, true, true, {82, 330}},
          {0, true, true, {148, 330}},
          {0, true, true, {214, 330}},
          {0, true, false, {435, 115}},
          {0, true, false, {501, 115}}},
         6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, int>> systems;
        for (int id : c.systems) systems.push_back({id, 1});
        Open(systems);
        EXPECT_EQ(Columns(), c.columns);
        EXPECT_EQ(window->systemCount, c.real);
        EXPECT_TRUE(window->bFullFocus);
        // The window goes before the ship it points to, and the blueprint tables are reset last so
        // that the next case builds its ship from a fresh state.
        window.reset();
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(UpgradesTest, APlaceholderIgnoresInputAndReportsSystemZero)
{
    Open({{SYSTEM_OXYGEN, 1}});
    // With oxygen as the one real column, four lower placeholders and seven upper ones follow, so
    // the last entry is a placeholder in the upper row.
    UpgradeBox *dummy = window->vUpgradeBoxes.back();
    ASSERT_TRUE(dummy->isDummy);
    EXPECT_EQ(dummy->GetSystemId(), 0);
    EXPECT_EQ(dummy->currentButton, nullptr);
    const Point p = dummy->location + Point(10, 10);
    Click(p);
    RightClick(p);
    // Touches, undo and accept are sent straight to the placeholder, since each must cope with
    // having no system behind it.
    dummy->OnTouch(TOUCH_DOWN, 1, p.x, p.y, p.x, p.y);
    dummy->OnTouch(TOUCH_UP, 1, p.x, p.y, p.x, p.y);
    dummy->Undo();
    dummy->Accept();
    EXPECT_EQ(dummy->tempUpgrade, 0);
    EXPECT_EQ(ships[0]->currentScrap, 100);
    EXPECT_TRUE(played.empty());
    // The shields have no column: asking for them answers 0.
    EXPECT_EQ(window->GetTempUpgrade(SYSTEM_SHIELDS), 0);
}

/*----------------------------- System columns ------------------------------*/

// Level 1 of 4 with prices 10, 25, 40 for levels 2, 3, 4: each click pays
// the next entry, a right click gives back the last one, undo the rest.
TEST_F(UpgradesTest, AColumnPaysEachLevelAtItsPriceAndGivesBackExactlyThat)
{
    // Three prices cover the way from level 1 to level 4, so here the maximum level and not the
    // end of the list stops the buying.
    Costs(SYSTEM_SHIELDS, {10, 25, 40});
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}, {SYSTEM_ENGINES, 2}});
    ship.GetSystem(SYSTEM_SHIELDS)->SetMaxLevel(4);
    UpgradeBox *shields = ColumnOf(SYSTEM_SHIELDS);

    // The scrap starts at 100: 100 - 10 = 90, 90 - 25 = 65, 65 - 40 = 25. A right click returns
    // the price of the last pending level, so from three pending it gives 40 back (65) and from
    // two it gives 25 (90).
    const struct {
        bool right;
        int scrap, pending;
    } steps[] = {
        {false, 90, 1}, {false, 65, 2}, {false, 25, 3},
        // At the maximum: ignored.
        {false, 25, 3},
        {true, 65, 2},  {false, 25, 3}, {true, 65, 2}, {true, 90, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].right) {
            RightClick(Inside(SYSTEM_SHIELDS));
        } else {
            Click(Inside(SYSTEM_SHIELDS));
        }
        EXPECT_EQ(ship.currentScrap, steps[i].scrap);
        EXPECT_EQ(shields->tempUpgrade, steps[i].pending);
        EXPECT_EQ(window->GetTempUpgrade(SYSTEM_SHIELDS), steps[i].pending);
    }
    // Eight steps but seven sounds: the click at the maximum is ignored silently, without even the
    // failure sound.
    EXPECT_EQ(played, (std::vector<std::string>{"upgradeSystem", "upgradeSystem", "upgradeSystem", "downgradeSystem",
                                                "upgradeSystem", "downgradeSystem", "downgradeSystem"}));
    // Nothing was applied yet.
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS)->powerState.second, 1);

    // One level is still pending at 90 scrap, so these two clicks pay 25 and 40 and leave 25 with
    // three levels pending.
    Click(Inside(SYSTEM_SHIELDS));
    Click(Inside(SYSTEM_SHIELDS));
    ASSERT_EQ(ship.currentScrap, 25);
    // Whether undo can be pressed is worked out in the frame, so a loop has to run between the
    // purchase and the check. The same goes for the check after undoing.
    window->OnLoop();
    EXPECT_TRUE(window->undoButton.GetActive());
    played.clear();
    // Undo returns all pending prices at once: 10 + 25 + 40 = 75, back to the starting 100.
    Click(Undo());
    EXPECT_EQ(ship.currentScrap, 100);
    EXPECT_EQ(shields->tempUpgrade, 0);
    EXPECT_EQ(played, std::vector<std::string>{"undoUpgrades"});
    window->OnLoop();
    EXPECT_FALSE(window->undoButton.GetActive());
}

TEST_F(UpgradesTest, TheMaxLookHoldsTheRightClickAndAFullColumnRefusesClicks)
{
    Costs(SYSTEM_SHIELDS, {10, 25, 40});
    Costs(SYSTEM_ENGINES, {10, 25, 40});
    // The shields have one level left to buy, at entry 2 of the list (40), while the engines
    // already stand at the maximum that is set below.
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 3}, {SYSTEM_ENGINES, 4}});
    ship.GetSystem(SYSTEM_SHIELDS)->SetMaxLevel(4);
    ship.GetSystem(SYSTEM_ENGINES)->SetMaxLevel(4);
    UpgradeBox *shields = ColumnOf(SYSTEM_SHIELDS);
    UpgradeBox *engines = ColumnOf(SYSTEM_ENGINES);

    window->OnLoop();
    // currentButton points at whichever of the column's two buttons is in use, so comparing
    // addresses tells which look is shown.
    EXPECT_EQ(shields->currentButton, &shields->boxButton);
    EXPECT_TRUE(shields->boxButton.GetActive());
    // Already at the top: the normal look, inactive, clicks ignored.
    EXPECT_EQ(engines->currentButton, &engines->boxButton);
    EXPECT_FALSE(engines->boxButton.GetActive());
    Click(Inside(SYSTEM_ENGINES));
    EXPECT_EQ(ship.currentScrap, 100);

    Click(Inside(SYSTEM_SHIELDS));
    EXPECT_EQ(ship.currentScrap, 60);
    window->OnLoop();
    EXPECT_EQ(shields->currentButton, &shields->maxButton);
    // The button with the maximum look has to stay active although nothing more can be bought,
    // because the right click that gives the level back goes through it.
    EXPECT_TRUE(shields->maxButton.GetActive());
    RightClick(Inside(SYSTEM_SHIELDS));
    EXPECT_EQ(ship.currentScrap, 100);
    window->OnLoop();
    EXPECT_EQ(shields->currentButton, &shields->boxButton);
    // Exactly two sounds, one for the purchase and one for the refund, so the click on the full
    // engines column made none.
    EXPECT_TRUE(played.size() == 2 && played[1] == "downgradeSystem");
}

TEST_F(UpgradesTest, NotEnoughScrapRaisesTheEventAndChangesNothing)
{
    Costs(SYSTEM_SHIELDS, {10, 25, 40});
    // The scrap of 9 is one short of the first price, 10.
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}}, 8, 9);
    Click(Inside(SYSTEM_SHIELDS));
    EXPECT_EQ(ship.currentScrap, 9);
    EXPECT_EQ(ColumnOf(SYSTEM_SHIELDS)->tempUpgrade, 0);
    EXPECT_EQ(EventsNextFrame(6), 1);
    EXPECT_EQ(played, std::vector<std::string>{"powerUpFail"});
}

// A price list shorter than the levels: past its end nothing is sold (the
// column shows "upgrade_max", which the drawing test checks).
TEST_F(UpgradesTest, NoSaleBeyondThePriceList)
{
    Costs(SYSTEM_SHIELDS, {10});
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}});
    UpgradeBox *shields = ColumnOf(SYSTEM_SHIELDS);
    EXPECT_EQ(shields->NextPrice(), 10);
    Click(Inside(SYSTEM_SHIELDS));
    // -1 means that nothing is for sale. One level applied and one pending would read entry 1 + 1
    // - 1 = 1, past the end of a list with one price.
    EXPECT_EQ(shields->NextPrice(), -1);
    Click(Inside(SYSTEM_SHIELDS));
    EXPECT_EQ(ship.currentScrap, 90);
    EXPECT_EQ(shields->tempUpgrade, 1);
    // With 90 scrap left, this refusal is not a lack of scrap, so it raises no event and plays no
    // failure sound, unlike a click that can't be paid.
    EXPECT_EQ(EventsNextFrame(6), 0);
    EXPECT_EQ(played, std::vector<std::string>{"upgradeSystem"});
    // Nor below its start: a level 0 system would read entry -1.
    window->Close();
    ship.GetSystem(SYSTEM_SHIELDS)->powerState.second = 0;
    window->Open();
    EXPECT_EQ(ColumnOf(SYSTEM_SHIELDS)->NextPrice(), -1);
}

TEST_F(UpgradesTest, ATouchReleasedInsideBuysOneLevel)
{
    Costs(SYSTEM_SHIELDS, {10, 25, 40});
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}});
    const Point p = Inside(SYSTEM_SHIELDS);
    // The first tap selects the column, the second buys.
    for (int scrap : {100, 90}) {
        window->OnTouch(TOUCH_DOWN, 1, p.x, p.y, p.x, p.y);
        EXPECT_EQ(ship.currentScrap, 100);
        window->OnTouch(TOUCH_UP, 1, p.x, p.y, p.x, p.y);
        EXPECT_EQ(ship.currentScrap, scrap);
    }
    EXPECT_EQ(ColumnOf(SYSTEM_SHIELDS)->tempUpgrade, 1);
}

/*---------------------------------- Reactor --------------------------------*/

TEST_F(UpgradesTest, ReactorPriceSteps)
{
    Open({{SYSTEM_SHIELDS, 1}});
    ReactorButton &reactor = window->reactorButton;
    // Both ends of each price band are listed, as a shifted boundary would show there first: 30 up
    // to a total of 4, then 20 up to 9, 25 up to 14, 30 up to 19 and 35 up to 24.
    const std::map<int, int> prices = {{0, 30},  {4, 30},  {5, 20},  {9, 20},  {10, 25},
                                       {14, 25}, {15, 30}, {19, 30}, {20, 35}, {24, 35}};
    for (const auto &[total, price] : prices) {
        PowerManager::GetPowerManager(0)->currentPower.second = total;
        EXPECT_EQ(reactor.GetReactorCost(), price) << "total " << total;
        // One level bought there gives back what it cost.
        reactor.tempUpgrade = 1;
        // The refund must look at the level below the pending one. With a total of 4 and one
        // pending, the level cost 30, though the next one, from 5, costs 20.
        EXPECT_EQ(reactor.GetReactorRefund(), price) << "total " << total << " + 1";
        // The cost counts pending levels too, so one left here would shift the next total's price.
        reactor.tempUpgrade = 0;
    }
}

TEST_F(UpgradesTest, ReactorFromFourPays30ThenCosts20AndRefunds30)
{
    // Starting at 4 puts the two purchases on either side of a price step: 100 - 30 = 70, then 70
    // - 20 = 50. The refunds run backwards, 20 and then 30.
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}}, 4);
    ReactorButton &reactor = window->reactorButton;
    Click(Reactor());
    EXPECT_EQ(ship.currentScrap, 70);
    EXPECT_EQ(reactor.tempUpgrade, 1);
    EXPECT_EQ(reactor.GetReactorCost(), 20);
    Click(Reactor());
    EXPECT_EQ(ship.currentScrap, 50);
    RightClick(Reactor());
    RightClick(Reactor());
    EXPECT_EQ(ship.currentScrap, 100);
    EXPECT_EQ(reactor.tempUpgrade, 0);
    // Not applied.
    EXPECT_EQ(ship.GetAvailablePower().second, 4);
}

TEST_F(UpgradesTest, ReactorAtItsCeilingRefundsEvenWhenInactive)
{
    // Totals 23 and 24 both sell at 35, so two clicks bring the scrap from 100 to 30 and the
    // reactor to 25.
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}}, 23);
    ReactorButton &reactor = window->reactorButton;
    Click(Reactor());
    Click(Reactor());
    EXPECT_EQ(ship.currentScrap, 30);
    // Pending() is the total with the pending levels included, 23 + 2, and not the number of
    // levels pending, which is tempUpgrade.
    EXPECT_EQ(reactor.Pending(), 25);
    // The 26th level is never sold.
    ship.currentScrap = 100;
    // The scrap was raised to 100 first, so the refusal comes from the ceiling and not from a lack
    // of scrap.
    Click(Reactor());
    EXPECT_EQ(ship.currentScrap, 100);

    // A right click elsewhere leaves the full reactor inactive ...
    RightClick(CORNER);
    EXPECT_FALSE(reactor.GetActive());
    // ... yet a right click on it gives the last level back.
    RightClick(Reactor());
    EXPECT_EQ(ship.currentScrap, 135);
    EXPECT_EQ(reactor.tempUpgrade, 1);
    EXPECT_TRUE(reactor.GetActive());

    Click(Undo());
    // The refunds are 35 + 35 on top of the 100 set above, hence 170 and not the scrap the test
    // began with.
    EXPECT_EQ(ship.currentScrap, 170);
    EXPECT_EQ(reactor.tempUpgrade, 0);
    EXPECT_TRUE(reactor.GetActive());
}

TEST_F(UpgradesTest, AFullReactorIsInactiveAfterUndo)
{
    Open({{SYSTEM_SHIELDS, 1}}, 25);
    ReactorButton &reactor = window->reactorButton;
    // Forced on, so that the check below proves that Undo turns a full reactor off, even with
    // nothing pending.
    reactor.SetActive(true);
    reactor.Undo();
    EXPECT_FALSE(reactor.GetActive());
    PowerManager::GetPowerManager(0)->currentPower.second = 24;
    reactor.Undo();
    EXPECT_TRUE(reactor.GetActive());
}

/*---------------------------- Applying and closing ---------------------------*/

TEST_F(UpgradesTest, CloseAppliesSetsTheFlagsAndAsksForOneSave)
{
    Costs(SYSTEM_WEAPONS, {10, 20, 30});
    Costs(SYSTEM_SHIELDS, {10, 20, 30});
    ShipManager &ship = Open({{SYSTEM_WEAPONS, 1}, {SYSTEM_SHIELDS, 2}, {SYSTEM_ENGINES, 1}}, 6, 200);
    Click(Inside(SYSTEM_WEAPONS));
    Click(Inside(SYSTEM_WEAPONS));
    Click(Inside(SYSTEM_SHIELDS));
    Click(Reactor());
    // The weapons go from level 1 to 3 for 10 + 20, the shields from 2 to 3 for entry 1 (20), and
    // the reactor from 6 to 7 for 20, leaving 130.
    ASSERT_EQ(ship.currentScrap, 200 - 10 - 20 - 20 - 20);

    window->Close();
    EXPECT_FALSE(window->bOpen);
    EXPECT_EQ(ship.GetSystem(SYSTEM_WEAPONS)->powerState.second, 3);
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS)->powerState.second, 3);
    EXPECT_EQ(ship.GetSystem(SYSTEM_ENGINES)->powerState.second, 1);
    EXPECT_EQ(ship.GetAvailablePower().second, 7);
    // Scrap was paid at the clicks, not again.
    EXPECT_EQ(ship.currentScrap, 130);
    AchievementTracker &tracker = AchievementTracker::Tracker;
    // The flag counts upgraded systems and not levels: three levels were bought, but in two
    // columns. For the same reason the weapons' two levels count once below.
    EXPECT_EQ(tracker.GetFlagValue("system_upgrade"), 2);
    EXPECT_EQ(tracker.GetFlagValue("weapon_upgrade"), 1);
    EXPECT_EQ(tracker.GetFlagValue("reactor_upgrade"), 1);
    for (UpgradeBox *box : window->vUpgradeBoxes) EXPECT_EQ(box->tempUpgrade, 0);
    EXPECT_EQ(window->reactorButton.tempUpgrade, 0);
    EXPECT_EQ(EventsNextFrame(13), 1);

    // Closed already: nothing more.
    window->Close();
    // The event from the first close was taken by the earlier poll, so a count here could only
    // come from the second close.
    EXPECT_EQ(EventsNextFrame(13), 0);
    EXPECT_EQ(tracker.GetFlagValue("system_upgrade"), 2);
}

TEST_F(UpgradesTest, ConfirmAppliesAndStaysOpenNothingPendingNoFlags)
{
    Costs(SYSTEM_SHIELDS, {10, 20, 30});
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}}, 6);
    Click(Inside(SYSTEM_SHIELDS));
    window->ConfirmUpgrades();
    EXPECT_TRUE(window->bOpen);
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS)->powerState.second, 2);
    EXPECT_EQ(window->GetTempUpgrade(SYSTEM_SHIELDS), 0);
    // Confirming applies the levels but does not raise the event that closing raises.
    EXPECT_EQ(EventsNextFrame(13), 0);
    // Applying again raises nothing and sets no further flag.
    window->ConfirmUpgrades();
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS)->powerState.second, 2);
    EXPECT_EQ(ship.GetAvailablePower().second, 6);
    // The second confirm finds nothing pending, so the count stays at the 1 set by the first.
    EXPECT_EQ(AchievementTracker::Tracker.GetFlagValue("system_upgrade"), 1);
    EXPECT_FALSE(AchievementTracker::Tracker.GetFlag("reactor_upgrade"));
}

/*------------------------------- Rebuilding ---------------------------------*/

TEST_F(UpgradesTest, MovingTheOpenWindowKeepsWhatWasPaidForAnotherShipDropsIt)
{
    Costs(SYSTEM_SHIELDS, {10, 20, 30});
    Costs(SYSTEM_DOORS, {5, 15});
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}, {SYSTEM_DOORS, 1}});
    Click(Inside(SYSTEM_SHIELDS));
    Click(Inside(SYSTEM_SHIELDS));
    Click(Inside(SYSTEM_DOORS));
    // Two shield levels and one for the doors: 100 - 10 - 20 - 5 = 65.
    ASSERT_EQ(ship.currentScrap, 65);

    // Moving the open window builds its columns anew, so the pending levels must be carried over
    // or the 35 scrap already paid could not be given back.
    window->SetPosition(CORNER + Point(40, 20));
    EXPECT_EQ(ColumnOf(SYSTEM_SHIELDS)->location, CORNER + Point(40 + 39, 20 + 115));
    EXPECT_EQ(window->GetTempUpgrade(SYSTEM_SHIELDS), 2);
    EXPECT_EQ(window->GetTempUpgrade(SYSTEM_DOORS), 1);
    // Undo still returns exactly what was paid.
    window->OnLoop();
    Point undo = window->undoButton.GetLocation() + Point(20, 16);
    Click(undo);
    EXPECT_EQ(ship.currentScrap, 100);

    Click(ColumnOf(SYSTEM_SHIELDS)->location + Point(10, 10));
    ASSERT_EQ(window->GetTempUpgrade(SYSTEM_SHIELDS), 1);
    ShipBlueprint bp = Blueprint();
    Add(bp, SYSTEM_SHIELDS, 0, 1);
    ShipManager &other = Make(1, bp);
    // The pending level belongs to the first ship. Carried over, it would be offered to a ship
    // that never paid for it.
    window->OnInit(&other);
    EXPECT_EQ(window->GetTempUpgrade(SYSTEM_SHIELDS), 0);
}

/*---------------------------------- Texts ----------------------------------*/

// The price under a column, or "upgrade_max" once nothing more is sold there
// (the top reached, or the price list ended before the top).
TEST_F(UpgradesTest, AColumnShowsItsNextPriceOrMax)
{
    Globals::Library.dictionary["upgrade_max"] = "MAX";
    Costs(SYSTEM_SHIELDS, {10, 25, 40});
    Costs(SYSTEM_DOORS, {15});
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}, {SYSTEM_DOORS, 1}}, 8, 1000);
    ship.GetSystem(SYSTEM_SHIELDS)->SetMaxLevel(4);
    // The doors could reach level 3 but have a single price, so their sale ends at level 2, below
    // the maximum.
    ship.GetSystem(SYSTEM_DOORS)->SetMaxLevel(3);
    UpgradeBox *shields = ColumnOf(SYSTEM_SHIELDS);
    UpgradeBox *doors = ColumnOf(SYSTEM_DOORS);
    const Point s = shields->location;
    const Point d = doors->location;

    // The rows build on each other, as clicks add to the levels already pending: the shields are
    // drawn with 0, 2 and then 3 pending, the doors with 0 and then 1.
    const struct {
        const char *what;
        UpgradeBox *column;
        int clicks;  // more bought before drawing
        std::string text;
        FontAlignment align;
        Point at;
    } cases[] = {
        {"level 1: the price of level 2", shields, 0, "10", FONT_ALIGN_LEFT, s + Point(30, 130)},
        {"two bought: the price of level 4", shields, 2, "40", FONT_ALIGN_LEFT, s + Point(30, 130)},
        {"the top reached by pending levels", shields, 1, "MAX", FONT_ALIGN_CENTER, s + Point(33, 125)},
        {"a sub-system prints higher", doors, 0, "15", FONT_ALIGN_LEFT, d + Point(30, 93)},
        {"the list ends below the top", doors, 1, "MAX", FONT_ALIGN_CENTER, d + Point(33, 88)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.clicks; ++i) Click(c.column->location + Point(10, 10));
        // The frame after the clicks picks the button that the drawing goes by, so it has to run
        // before the text is recorded.
        window->OnLoop();
        const auto printed = PrintedBy([&] { c.column->OnRender(); });
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].text, c.text);
        EXPECT_EQ(printed[0].align, c.align);
        EXPECT_FLOAT_EQ(printed[0].at.x, float(c.at.x));
        EXPECT_FLOAT_EQ(printed[0].at.y, float(c.at.y));
    }
    // Already at the top with nothing pending: inactive, "upgrade_max".
    window->ConfirmUpgrades();
    window->OnLoop();
    // The pending levels are now applied, so there is nothing to refund either and the button can
    // go inactive, unlike at a maximum reached by pending levels.
    EXPECT_FALSE(shields->boxButton.GetActive());
    const auto printed = PrintedBy([&] { shields->OnRender(); });
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, "MAX");
}

TEST_F(UpgradesTest, TheReactorPriceThenDashesThenMax)
{
    TextLibrary &texts = Globals::Library;
    texts.dictionary["upgrade_max"] = "MAX";
    texts.dictionary["upgrade_reactor_power"] = "Power: \\1";
    // At 24 a single level is left, so one click is enough to reach the ceiling with a level still
    // pending.
    ShipManager &ship = Open({{SYSTEM_SHIELDS, 1}}, 24, 1000);
    ReactorButton &reactor = window->reactorButton;
    const Point r = CORNER + Point(305, 327);

    auto price = PrintedBy([&] { reactor.OnRender(); });
    const Printed *p = Find(price, "35");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->align, FONT_ALIGN_LEFT);
    EXPECT_FLOAT_EQ(p->at.x, float(r.x + 235));
    EXPECT_FLOAT_EQ(p->at.y, float(r.y + 93));
    // The power, right-aligned at y + 93.
    p = Find(price, "24");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->align, FONT_ALIGN_RIGHT);
    EXPECT_FLOAT_EQ(p->at.y, float(r.y + 93));
    // The label and the number are separate texts, so "Power: " and "24" are looked up on their
    // own.
    EXPECT_NE(Find(price, "Power: "), nullptr);

    Click(Reactor());
    ASSERT_EQ(ship.currentScrap, 965);
    auto dashes = PrintedBy([&] { reactor.OnRender(); });
    // Dashes stand for "full, but the last level can still be given back", which is why the panel
    // stays active here. The maximum text comes only once the level is applied.
    p = Find(dashes, "--");
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->at.x, float(r.x + 233));
    EXPECT_FLOAT_EQ(p->at.y, float(r.y + 88));
    EXPECT_NE(Find(dashes, "25"), nullptr);
    EXPECT_TRUE(reactor.GetActive());

    // Applied: 25 with nothing pending turns the panel off.
    window->ConfirmUpgrades();
    // The drawing itself turns the panel off, so this first pass changes the state and the second
    // one below records the result.
    reactor.OnRender();
    EXPECT_FALSE(reactor.GetActive());
    auto max = PrintedBy([&] { reactor.OnRender(); });
    p = Find(max, "MAX");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->align, FONT_ALIGN_CENTER);
    EXPECT_FLOAT_EQ(p->at.x, float(r.x + 238));
    EXPECT_FLOAT_EQ(p->at.y, float(r.y + 88));
}

/*---------------------------- Description panel ------------------------------*/

TEST_F(UpgradesTest, AWeakReactorShowsTheShortTextWithAWarning)
{
    TextLibrary &texts = Globals::Library;
    texts.dictionary["upgrade_reactor"] = "Reactor";
    texts.dictionary["reactor_desc"] = "Powers the systems.";
    texts.dictionary["reactor_desc_short"] = "Powers them.";
    texts.dictionary["weak_warning"] = "Weak!";
    // The warning goes by total plus pending and ends between 4 and 5: 4 + 0 and 3 + 1 are weak,
    // while 4 + 1 is not.
    const struct {
        int total, pending;
        const char *text, *warning;
    } cases[] = {
        {4, 0, "Powers them.", "Weak!"},
        {3, 1, "Powers them.", "Weak!"},
        {4, 1, "Powers the systems.", ""},
        {12, 0, "Powers the systems.", ""},
    };
    Open({{SYSTEM_SHIELDS, 1}}, 0, 1000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        PowerManager::GetPowerManager(0)->currentPower.second = c.total;
        // Set directly, without a click, so that no scrap is paid and each row can choose its own
        // total and pending level.
        window->reactorButton.tempUpgrade = c.pending;
        Over(Reactor());
        // Over runs its frame before it moves the pointer, so a further frame is needed for the
        // panel to take up what the pointer is now on.
        window->OnLoop();
        EXPECT_EQ(window->infoBox.desc.title.GetText(), "Reactor");
        EXPECT_EQ(window->infoBox.desc.description.GetText(), c.text);
        EXPECT_EQ(window->infoBox.warning, c.warning);
    }
    // Away from the reactor the panel shows nothing.
    Over(CORNER);
    window->OnLoop();
    EXPECT_TRUE(window->infoBox.IsEmpty());
    EXPECT_EQ(window->infoBox.warning, "");
    // Over a column it describes that system with its pending levels.
    Over(Inside(SYSTEM_SHIELDS));
    window->OnLoop();
    EXPECT_EQ(window->infoBox.systemId, SYSTEM_SHIELDS);
}

}  // namespace

}  // namespace Upgrades_test
