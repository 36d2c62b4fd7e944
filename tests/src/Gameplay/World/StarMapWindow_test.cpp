// labels: unit
// The map window's input on a small hand-made map: which beacon a pointer or
// touch hovers and takes, the sector view's name boxes and keys, the wait
// lockout, the next-sector button and the exit of the secret sector; and the
// texts the window chooses for labels and tooltips.  The tests set the
// buttons' hover flags themselves, and put a button's hit box under a touch
// that is to act on it.

#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/StarMapWindowParts.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace StarMapWindow_test {

namespace {

// Beacon coordinates to the screen point the window reads them at: the
// window's origin (200, 50) plus the beacon translation (45, 40).
int ScreenX(float x) { return static_cast<int>(x) + 245; }
// 50 + 40 = 90, so a beacon at y = 55 is pointed at with screen y = 145.
int ScreenY(float y) { return static_cast<int>(y) + 90; }

// Starts each test with the window open on the beacon view, three units of fuel and the ship at A.
// Input goes straight to the map's mouse, key and touch methods; the per-frame update is not run,
// so flags it would refresh, such as outOfFuel and the buttons' states, hold what a test wrote
// until the input itself changes them.
class StarMapWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::RNG.ResetForTest();
        // The records are indexed by ship and must exist before a ship is built.
        ShipObject::shipInfoList.assign(2, ShipInfo());
        ship = std::make_unique<ShipManager>(0);
        ship->fuel_count = 3;
        map = std::make_unique<StarMap>();
        map->shipManager = ship.get();
        // A at the grid's first tile, B just inside the next tile, C far
        // right and unlinked; A and B are linked.
        a = AddBeacon(55, 55);
        b = AddBeacon(115, 55);
        c = AddBeacon(300, 55);
        a->connectedLocations.push_back(b);
        b->connectedLocations.push_back(a);
        map->currentLoc = a;
        a->visited = 1;
        // Opening comes last because it reads the current beacon and the ship's fuel to decide
        // what is hovered.
        map->Open();
    }
    void TearDown() override
    {
        map->DeleteMap();
        map.reset();
        // Both ships' records stay: the game indexes them by ship.
        for (ShipInfo &info : ShipObject::shipInfoList) info.Clear();
        Globals::RNG.ResetForTest();
    }

    Location *AddBeacon(float x, float y)
    {
        Location *loc = new Location();
        loc->loc = Pointf(x, y);
        map->locations.push_back(loc);
        // Pointer and touch look beacons up by grid tile, so one that was only in the list could
        // never be hovered.
        map->locations_grid[map->PointToGrid(x, y)].push_back(loc);
        return loc;
    }

    // A current sector at level `level` with neighbours at the given levels,
    // every sector in the map's list.
    Sector *AddSector(int level, Point where)
    {
        Sector *s = new Sector();
        s->level = level;
        s->location = where;
        map->sectors.push_back(s);
        return s;
    }

    // A hit box around the point, in the button's own frame: the window's
    // for its buttons, the screen's for the sector view's.
    static void HitBoxAround(GenericButton &button, Point p) { button.SetHitBox(Globals::Rect(p.x - 5, p.y - 5, 10, 10)); }
    // Where a touch at screen (0, 0) falls in the window's own frame: with the window at (200, 50)
    // that is (-200, -50). A hit box there lets such a touch press a window button while staying
    // far from the beacons.
    Point WindowOrigin() const { return Point(-map->position.x, -map->position.y); }

    std::unique_ptr<ShipManager> ship;
    std::unique_ptr<StarMap> map;
    Location *a = nullptr, *b = nullptr, *c = nullptr;
};

// Each opening draws two angles and wraps them at 360: 370 becomes 10 and 700 becomes 340, while
// 45 and 1 stay. Four queued numbers therefore serve two openings.
TEST_F(StarMapWindow, OpeningHoversTheCurrentBeaconOnlyWithFuelAndDrawsTheIconAngles)
{
    // SetUp has already opened the window, and opening it again without closing would be ignored,
    // leaving the queued draws unused.
    map->Close();
    Globals::RNG.QueueForTest({370, 45, 700, 1});
    map->Open();
    EXPECT_EQ(map->hoverLoc, a);
    EXPECT_FLOAT_EQ(map->shipRotation[0], 10.0f);
    EXPECT_FLOAT_EQ(map->shipRotation[1], 45.0f);
    EXPECT_TRUE(map->targetBoxTimer.Running());

    map->Close();
    ship->fuel_count = 0;
    // A target left from before must not survive an opening without fuel.
    map->potentialLoc = b;
    map->Open();
    EXPECT_EQ(map->hoverLoc, nullptr);
    EXPECT_EQ(map->potentialLoc, nullptr);
    EXPECT_FLOAT_EQ(map->shipRotation[0], 340.0f);
    EXPECT_FLOAT_EQ(map->shipRotation[1], 1.0f);
    // Opening an open window changes nothing.
    map->hoverLoc = c;
    map->Open();
    EXPECT_EQ(map->hoverLoc, c);
}

// Only the beacons of the pointer's own 110-pixel tile count, and only closer
// than 10 pixels.
TEST_F(StarMapWindow, PointerHoversTheBeaconOfItsOwnTileWithinTenPixels)
{
    // Positions are in beacon coordinates. Target says whether the hovered beacon also becomes the
    // jump target, which takes a link from the current beacon; A is hovered but is where the ship
    // already stands.
    struct Case {
        int gx, gy;
        char hover;  // 'a', 'b', 'c' or 0 for none
        bool target;
    };
    const char none = 0;
    const Case cases[] = {
        {64, 55, 'a', false},   // 9 px from A
        {65, 55, none, false},                // 10 px: not closer than 10
        {109, 55, none, false},               // 6 px from B, but B lies in the next tile
        {110, 55, 'b', true},   // B's own tile, and B is linked to A
        {122, 62, 'b', true},   // 7 and 7: 98 squared
        {123, 62, none, false},               // 8 and 7: 113 squared
        {300, 50, 'c', false},  // hovered but not linked
        {-5, 55, none, false},                // a tile the grid does not hold
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(::testing::Message() << "at (" << cs.gx << ", " << cs.gy << ")");
        map->MouseMove(ScreenX(static_cast<float>(cs.gx)), ScreenY(static_cast<float>(cs.gy)));
        // Turns the letter into the beacon; 0 gives null, meaning that a hover from the row before
        // must have been dropped.
        Location *want = cs.hover == 'a' ? a : cs.hover == 'b' ? b : cs.hover == 'c' ? c : nullptr;
        EXPECT_EQ(map->hoverLoc, want);
        EXPECT_EQ(map->potentialLoc, cs.target ? want : nullptr);
    }
}

// Three conditions are taken apart here: without the augmentation a visited but unlinked beacon is
// hovered only, with it the beacon becomes a target, and an unvisited one is still refused.
TEST_F(StarMapWindow, ReturnDriveTakesAnyVisitedBeaconButTheCurrentOne)
{
    c->visited = 2;
    map->MouseMove(ScreenX(300), ScreenY(55));
    EXPECT_EQ(map->hoverLoc, c);
    EXPECT_EQ(map->potentialLoc, nullptr);

    ship->AddAugmentation("ZARVEL_JUMPER");
    // Stopped by hand so that the next move shows whether it restarts the timer. It must not, as
    // the hovered beacon has not changed.
    map->targetBoxTimer.Stop(false);
    map->MouseMove(ScreenX(300), ScreenY(55));
    EXPECT_EQ(map->potentialLoc, c) << "a visited beacon is a target without a link";
    EXPECT_FALSE(map->targetBoxTimer.Running()) << "the same beacon stays hovered: the brackets keep their pulse";
    // Moves within C and then away to A, so that coming back to C counts as a new hover.
    map->MouseMove(ScreenX(301), ScreenY(55));
    map->MouseMove(ScreenX(55), ScreenY(55));
    EXPECT_EQ(map->hoverLoc, a);
    EXPECT_EQ(map->potentialLoc, nullptr) << "the current beacon is never a target";
    map->MouseMove(ScreenX(300), ScreenY(55));
    EXPECT_TRUE(map->targetBoxTimer.Running()) << "a newly hovered target restarts the brackets";
    // An unvisited, unlinked beacon stays out of reach even with the drive.
    c->visited = 0;
    map->MouseMove(ScreenX(300), ScreenY(55));
    EXPECT_EQ(map->potentialLoc, nullptr);
}

TEST_F(StarMapWindow, AClickHandsTheTargetOverAndClosing)
{
    map->MouseMove(ScreenX(115), ScreenY(55));
    ASSERT_EQ(map->potentialLoc, b);
    // The click position does not matter: the click acts on the target and the hover flags left by
    // the last move.
    map->MouseClick(0, 0);
    EXPECT_TRUE(map->readyToTravel);
    EXPECT_FALSE(map->bOpen);
    EXPECT_EQ(map->potentialLoc, b) << "closing keeps the chosen jump for the game to take";
    // Closed, a pointer move only forgets the target.
    map->MouseMove(ScreenX(115), ScreenY(55));
    EXPECT_EQ(map->potentialLoc, nullptr);
}

// The same click is tried three times, with one obstacle removed each time: first the tutorial
// map, then the inactive button. Closing this way must not request a jump.
TEST_F(StarMapWindow, TheCancelButtonClosesOutsideTheTutorialMap)
{
    map->closeButton.bHover = true;
    map->bTutorialGenerated = true;
    map->MouseClick(0, 0);
    EXPECT_TRUE(map->bOpen);
    map->bTutorialGenerated = false;
    map->closeButton.bActive = false;
    map->MouseClick(0, 0);
    EXPECT_TRUE(map->bOpen) << "an inactive button is not clicked";
    map->closeButton.bActive = true;
    map->MouseClick(0, 0);
    EXPECT_FALSE(map->bOpen);
    EXPECT_FALSE(map->readyToTravel);
}

TEST_F(StarMapWindow, NothingMovesOrClosesWhileTheFleetAdvancesInAWait)
{
    map->outOfFuel = true;
    map->waitButton.bHover = true;
    map->dangerZone = Point(-700, 200);
    map->MouseClick(0, 0);
    ASSERT_TRUE(map->waiting.Running());
    // The fleet's position at the click is stored as the start of its advance.
    EXPECT_EQ(map->dangerWaitStart, -700);
    // Both buttons go off with the click itself, not at the next update, so a second click cannot
    // start the wait over.
    EXPECT_FALSE(map->waitButton.bActive);
    EXPECT_FALSE(map->distressButton.bActive);

    // Clears the lack of fuel, which would also refuse a target, so that the running wait is the
    // only thing left that can block the move.
    map->outOfFuel = false;
    const Location *hovered = map->hoverLoc;
    map->MouseMove(ScreenX(115), ScreenY(55));
    EXPECT_EQ(map->hoverLoc, hovered);
    EXPECT_EQ(map->potentialLoc, nullptr);
    map->closeButton.bHover = true;
    map->MouseClick(0, 0);
    map->Close();  // what Escape does
    EXPECT_TRUE(map->bOpen);
    map->waiting.Stop(false);
    map->Close();
    EXPECT_FALSE(map->bOpen);
}

TEST_F(StarMapWindow, OutOfFuelOnlyTheWaitAndDistressButtonsAnswer)
{
    // The flag is set directly while the ship still has fuel. This works because only the
    // per-frame update derives one from the other, and it does not run here.
    map->outOfFuel = true;
    map->MouseMove(ScreenX(115), ScreenY(55));
    EXPECT_EQ(map->potentialLoc, nullptr);
    map->distressButton.bHover = true;
    map->MouseClick(0, 0);
    EXPECT_TRUE(map->distressButton.state);
    EXPECT_TRUE(map->distressAnim.Running());
    // The button is a toggle: the second click takes the signal back and stops its animation, and
    // neither click closes the window.
    map->MouseClick(0, 0);
    EXPECT_FALSE(map->distressButton.state);
    EXPECT_FALSE(map->distressAnim.Running());
    EXPECT_TRUE(map->bOpen);
}

// Adds a current sector with two neighbours one level up and switches to the sector view. A point
// on the tree lies on the screen at its own position plus the offset (415, 300), so the first
// neighbour is at (481, 350).
class StarMapSectorView : public StarMapWindow {
protected:
    void SetUp() override
    {
        StarMapWindow::SetUp();
        current = AddSector(2, Point(0, 75));
        first = AddSector(3, Point(66, 50));
        second = AddSector(3, Point(66, 100));
        current->neighbors = {first, second};
        map->currentSector = current;
        map->sectorMapOffset = Point(415, 300);
        map->bChoosingNewSector = true;
        // Name boxes as drawing records them, relative to the tree's offset;
        // the second overlaps the first.
        map->sectorHitBoxes = {Globals::Rect(100, 10, 60, 20), Globals::Rect(150, 20, 60, 20)};
    }
    // Choices are numbered from this list: 0 is the current sector, 1 the first neighbour, 2 the
    // second. The name box at index 0 therefore belongs to choice 1.
    Sector *current = nullptr, *first = nullptr, *second = nullptr;
};

// The first box covers x 100 to 160 and y 10 to 30, the second x 150 to 210 and y 20 to 40, with
// the edges themselves outside. Thus (101, 11) hits the first, (100, 15) hits nothing, and (159,
// 29), inside both, goes to the second.
TEST_F(StarMapSectorView, NameBoxesHitStrictlyInsideAndTheLaterBoxWins)
{
    struct Case {
        int px, py;
        int choice;
    };
    const Case cases[] = {
        {101, 11, 1}, {100, 15, -1}, {160, 15, -1}, {120, 10, -1}, {120, 30, -1}, {159, 29, 2},
        {155, 25, 2}, {209, 39, 2}, {210, 30, -1},
        {66, 50, 1},   // on the first sector itself
        {66, 59, 1},   // 9 px away
        {66, 60, -1},  // 10 px: not below 10
        {0, 76, 0},    // the current sector is hovered too, though not a choice
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(::testing::Message() << "at (" << cs.px << ", " << cs.py << ")");
        map->MouseMove(415 + cs.px, 300 + cs.py);
        EXPECT_EQ(map->potentialSectorChoice, cs.choice);
        // The hovered neighbour is previewed as visited, the other is not.
        EXPECT_EQ(first->visited, cs.choice == 1);
        EXPECT_EQ(second->visited, cs.choice == 2);
    }
    // A click takes the hovered sector; the per-frame update commits it.
    map->MouseMove(415 + 155, 300 + 25);
    map->MouseClick(0, 0);
    // The click only records the choice. The view stays open because the per-frame update, which
    // would act on it, is not called here.
    EXPECT_EQ(map->finalSectorChoice, 2);
    EXPECT_TRUE(map->bChoosingNewSector);
    // The close button leaves the sector view; closing clears the preview.
    map->closeSectorButton.bHover = true;
    map->MouseClick(0, 0);
    EXPECT_FALSE(map->bChoosingNewSector);
    map->Close();
    // Closing must undo both the previewed flag and the recorded choice, or a cancelled look would
    // mark a sector as visited or commit it at the next update.
    EXPECT_FALSE(second->visited);
    EXPECT_EQ(map->finalSectorChoice, -1);
}

TEST_F(StarMapSectorView, NumberKeysChooseANeighbourThatExists)
{
    struct Case {
        int neighbours, key, choice;
    };
    // Key 49 is the digit 1, so the choice is the key code less 48, accepted from 1 up to the
    // number of neighbours. Digit 0 would name the current sector and is refused, as is digit 2
    // with a single neighbour.
    const Case cases[] = {{2, 49, 1}, {2, 50, 2}, {2, 51, -1}, {2, 48, -1}, {1, 49, 1}, {1, 50, -1}, {0, 49, -1}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(::testing::Message() << cs.neighbours << " neighbours, key " << cs.key);
        current->neighbors.assign({first, second});
        // The list starts with both sectors and is only ever shortened, so no null neighbour can
        // appear.
        current->neighbors.resize(cs.neighbours);
        map->finalSectorChoice = -1;
        // The key counts as handled even where it chooses nothing.
        EXPECT_TRUE(map->KeyDown(static_cast<SDLKey>(cs.key)));
        EXPECT_EQ(map->finalSectorChoice, cs.choice);
    }
    map->bChoosingNewSector = false;
    EXPECT_TRUE(map->KeyDown(SDLK_1));
    EXPECT_EQ(map->finalSectorChoice, -1) << "keys choose nothing in the beacon view";
}

// A touch has no hover, so choosing takes two steps: a touch near a sector previews it, and the
// jump button confirms it. In the second touch the button lies over the other sector, so one touch
// does both and yields choice 2.
TEST_F(StarMapSectorView, TouchTakesANearbySectorAndTheJumpButtonChoosesIt)
{
    map->OnTouch(TOUCH_UP, 1, 415 + 66 + 29, 300 + 50, 0, 0);
    EXPECT_EQ(map->potentialSectorChoice, 1) << "touches reach 30 pixels";
    EXPECT_TRUE(first->visited);
    EXPECT_EQ(map->finalSectorChoice, -1);
    HitBoxAround(map->jumpButton, Point(415 + 66, 300 + 100));
    map->OnTouch(TOUCH_UP, 1, 415 + 66, 300 + 100, 0, 0);
    EXPECT_EQ(map->finalSectorChoice, 2);
    // Takes the jump button out of the way, so that the next touch can reach only the close
    // button.
    map->jumpButton.SetHitBox(Globals::Rect());
    HitBoxAround(map->closeSectorButton, Point(0, 0));
    // Switched off as it would be on entering the sector view, to show that leaving the view
    // switches it on again.
    map->endButton.bActive = false;
    map->OnTouch(TOUCH_UP, 1, 0, 0, 0, 0);
    EXPECT_FALSE(map->bChoosingNewSector);
    EXPECT_TRUE(map->endButton.bActive);
}

TEST_F(StarMapWindow, TheNextSectorButtonOpensTheSectorView)
{
    // A leftover from an earlier look. The mouse click must forget it, since nothing is hovered
    // yet in the view just opened.
    map->potentialSectorChoice = 4;
    map->endButton.bHover = true;
    map->MouseClick(0, 0);
    EXPECT_TRUE(map->bChoosingNewSector);
    EXPECT_EQ(map->potentialSectorChoice, -1);
    EXPECT_FALSE(map->endButton.bActive);
    EXPECT_TRUE(map->bOpen);
    // By touch the hovered choice is kept.
    map->bChoosingNewSector = false;
    map->endButton.bActive = true;
    HitBoxAround(map->endButton, WindowOrigin());
    map->potentialSectorChoice = 4;
    map->OnTouch(TOUCH_UP, 1, 0, 0, 0, 0);
    EXPECT_TRUE(map->bChoosingNewSector);
    EXPECT_EQ(map->potentialSectorChoice, 4);
}

// The secret sector has no place in the tree: its exit lands in a sector of
// the next level, drawn at random.
TEST_F(StarMapWindow, TheSecretSectorsExitPicksASectorOfTheNextLevel)
{
    // Levels are those of the sectors in list order, and the draw picks among the sectors of the
    // wanted level by remainder. With levels 3, 4, 4, 5 and target 4 the candidates are indices 1
    // and 2: a draw of 1 gives index 2, a draw of 2 wraps to index 1. In the last row the world
    // level still becomes 7, although the sector taken is of level 6.
    struct Case {
        int worldLevel;
        std::vector<int> levels;  // of the tree's sectors, in list order
        int draw;
        int wantLevel, wantIndex;
    };
    const Case cases[] = {
        {3, {3, 4, 4, 5}, 1, 4, 2},  // advances to 4; second of the two
        {3, {3, 4, 4, 5}, 2, 4, 1},  // the draw wraps round
        {7, {6, 7, 7}, 0, 7, 1},     // level 7 does not advance
        {6, {5, 6, 6}, 1, 7, 2},     // no sector at 7: the nearest lower level
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(::testing::Message() << "world level " << cs.worldLevel << ", draw " << cs.draw);
        // Each row has its own tree, so the sectors of the last one are freed here and their
        // pointers dropped before new ones are added.
        for (Sector *s : map->sectors) delete s;
        map->sectors.clear();
        for (size_t i = 0; i < cs.levels.size(); ++i) AddSector(cs.levels[i], Point(66 * int(i), 75));
        map->worldLevel = cs.worldLevel;
        // The exit of the previous row closed the window, switched the button off and cleared the
        // secret-sector flag, so all of it is set again.
        map->bSecretSector = true;
        map->readyToTravel = false;
        map->bOpen = true;
        map->endButton.bActive = true;
        map->endButton.bHover = true;
        Globals::RNG.QueueForTest({cs.draw});
        map->MouseClick(0, 0);
        EXPECT_EQ(map->worldLevel, cs.wantLevel);
        EXPECT_EQ(map->currentSector, map->sectors[cs.wantIndex]);
        EXPECT_TRUE(map->currentSector->visited);
        EXPECT_TRUE(map->readyToTravel);
        // The exit ends like an ordinary sector choice, with the placeholder beacon as target and
        // a requested jump, but without showing the sector view.
        EXPECT_EQ(map->potentialLoc, &map->dummyNewSector);
        EXPECT_FALSE(map->bOpen);
        EXPECT_FALSE(map->bSecretSector);
        EXPECT_FALSE(map->bChoosingNewSector);
        EXPECT_FALSE(map->endButton.bActive);
    }
}

TEST_F(StarMapWindow, TouchTakesTheNearestBeaconOfItsTileAndItsButtonsAct)
{
    // 31 px from B: a touch reaches sqrt(1000), a pointer would not.
    map->OnTouch(TOUCH_UP, 1, ScreenX(115 + 31), ScreenY(55), 0, 0);
    // 31 squared is 961, below 1000, while 32 squared is 1024. Both points are in B's tile, which
    // ends at 220, so only the distance decides.
    EXPECT_EQ(map->hoverLoc, b);
    EXPECT_EQ(map->potentialLoc, b);
    map->OnTouch(TOUCH_UP, 1, ScreenX(115 + 32), ScreenY(55), 0, 0);
    EXPECT_EQ(map->hoverLoc, b) << "32 px: nothing new is taken";
    // The touch on the button is far from any beacon, so it leaves the target chosen before in
    // place and confirms it.
    HitBoxAround(map->jumpButton, WindowOrigin());
    map->OnTouch(TOUCH_UP, 1, 0, 0, 0, 0);
    EXPECT_TRUE(map->readyToTravel);
    EXPECT_FALSE(map->bOpen);
    // Without fuel no beacon is taken; closed, a touch forgets the target.
    map->jumpButton.SetHitBox(Globals::Rect());
    map->readyToTravel = false;
    map->bOpen = true;
    map->potentialLoc = nullptr;
    // Here the ship's own fuel is emptied, and the touch refuses the beacon without an update
    // having run in between.
    ship->fuel_count = 0;
    map->OnTouch(TOUCH_UP, 1, ScreenX(115), ScreenY(55), 0, 0);
    EXPECT_EQ(map->potentialLoc, nullptr);
    HitBoxAround(map->closeButton, WindowOrigin());
    map->OnTouch(TOUCH_UP, 1, 0, 0, 0, 0);
    EXPECT_FALSE(map->bOpen);
    EXPECT_FALSE(map->readyToTravel);
    map->potentialLoc = b;
    map->OnTouch(TOUCH_UP, 1, 0, 0, 0, 0);
    EXPECT_EQ(map->potentialLoc, nullptr);
}

// --- texts ----------------------------------------------------------------

class StarMapTexts : public StarMapWindow {
protected:
    // Each text is loaded with its own id as content, so a result shows directly which texts were
    // picked and in what order. C is the beacon under test: hovered, not current and not linked.
    void SetUp() override
    {
        StarMapWindow::SetUp();
        std::string doc = "<Zarvel>";
        for (const char *id : {"map_current_loc", "map_boss_loc", "map_base_loc", "map_exit_loc", "map_rebels_loc",
                               "map_store_loc", "map_repair_loc", "map_fleet_loc", "map_hostile_loc", "map_nothing_loc",
                               "map_distress_loc", "map_ship_loc", "map_quest_loc", "map_merchant_loc",
                               "map_unvisited_loc", "map_nebula_fleet_loc", "map_nebula_loc", "map_asteroid_loc",
                               "map_sun_loc", "map_ion_loc", "map_pulsar_loc", "map_pds_fleet", "map_pds_loc"}) {
            doc += std::string("<text name=\"") + id + "\">" + id + "</text>";
        }
        doc += "</Zarvel>";
        Globals::Library.LoadText(doc, "map_texts.xml");
        c->event = &event;
        map->hoverLoc = c;
    }
    void TearDown() override
    {
        // The library is shared by all tests and has to be emptied of these stand-alone texts.
        Globals::Library.Clear();
        StarMapWindow::TearDown();
    }
    // A member of the fixture, so the pointer kept in C stays valid until TearDown is through.
    LocationEvent event;
};

// The first line comes from an ordered list of conditions, of which only the first match counts. A
// nebula line and then a hazard line may follow, each joined with a space and a line break.
// Several rows set a second, lower condition as well, to pin the order down.
TEST_F(StarMapTexts, TheTooltipNamesTheFirstMatchThenNebulaAndHazard)
{
    struct Case {
        const char *what;
        // Applied to a fresh beacon and event, so a row states only what differs from an
        // unvisited, unknown beacon without hazard.
        std::function<void(StarMap &, Location &, LocationEvent &, ShipManager &)> setup;
        const char *text;
    };
    Store *someStore = reinterpret_cast<Store *>(&event);  // only compared with null
    const std::vector<Case> cases = {
        {"unvisited", [](auto &, auto &, auto &, auto &) {}, "map_unvisited_loc"},
        {"current", [](StarMap &m, Location &l, auto &, auto &) { m.currentLoc = &l; }, "map_current_loc"},
        {"exit", [](auto &, Location &l, auto &, auto &) { l.beacon = true; }, "map_exit_loc"},
        {"base", [](StarMap &m, Location &l, auto &, auto &) { l.beacon = true; m.bossLevel = true; }, "map_base_loc"},
        {"flagship", [](StarMap &m, Location &l, auto &, auto &) {
             l.beacon = true;
             m.bossLevel = true;
             // A path of one beacon puts the flagship on it. It goes before the base text that the
             // other two settings would give.
             m.boss_path = {&l};
         }, "map_boss_loc"},
        {"fleet about to take it", [](auto &, Location &l, auto &e, auto &) {
             l.fleetChanging = true;
             // On its own this would give the repair text even on an unknown beacon, so the row
             // shows that the fleet's mark goes first.
             e.repair = true;
         }, "map_rebels_loc"},
        {"store made", [someStore](auto &, Location &l, LocationEvent &e, auto &) {
             e.pStore = someStore;
             // A store that has been made is still named after the fleet takes the beacon, and the
             // same holds for the known repair below.
             l.dangerZone = true;
         }, "map_store_loc"},
        {"repair, known", [](auto &, Location &l, LocationEvent &e, auto &) {
             e.repair = true;
             l.known = true;
             l.dangerZone = true;
         }, "map_repair_loc"},
        {"fleet holds it", [](auto &, Location &l, auto &, auto &) { l.dangerZone = true; }, "map_fleet_loc"},
        {"visited with a ship", [](auto &, Location &l, LocationEvent &e, auto &) {
             l.visited = 1;
             // A ship at a visited beacon is reported without scanners; ahead of the visit the
             // scanners are needed, as the rows further down show.
             e.ship.present = true;
         }, "map_hostile_loc"},
        {"visited", [](auto &, Location &l, auto &, auto &) { l.visited = 1; }, "map_nothing_loc"},
        {"distress, revealed", [](StarMap &m, auto &, LocationEvent &e, auto &) {
             m.bMapRevealed = true;
             e.distressBeacon = true;
             // The distress call goes before the ship that is also there.
             e.ship.present = true;
         }, "map_distress_loc"},
        {"distress, unknown", [](auto &, auto &, LocationEvent &e, auto &) { e.distressBeacon = true; }, "map_unvisited_loc"},
        {"repair, unknown", [](auto &, auto &, LocationEvent &e, auto &) { e.repair = true; }, "map_repair_loc"},
        {"ship, known without scanners", [](auto &, Location &l, LocationEvent &e, auto &) {
             l.known = true;
             // Being known is not enough to give a ship away, so the text stays that of an
             // unvisited beacon.
             e.ship.present = true;
         }, "map_unvisited_loc"},
        {"ship, known with scanners", [](auto &, Location &l, LocationEvent &e, ShipManager &s) {
             l.known = true;
             e.ship.present = true;
             s.AddAugmentation("ADV_SCANNERS");
         }, "map_ship_loc"},
        {"quest", [](auto &, Location &l, auto &, auto &) { l.questLoc = true; }, "map_quest_loc"},
        {"merchant, known", [](auto &, Location &l, LocationEvent &e, auto &) {
             l.known = true;
             e.store = true;
         }, "map_merchant_loc"},
        {"nebula", [](auto &, Location &l, auto &, auto &) { l.nebula = true; }, "map_unvisited_loc \nmap_nebula_loc"},
        {"nebula in a nebula sector", [](StarMap &m, Location &l, auto &, auto &) {
             l.nebula = true;
             // The sector's own flag only changes which nebula text is used; the beacon still has
             // to be a nebula itself.
             m.bNebulaMap = true;
         }, "map_unvisited_loc \nmap_nebula_fleet_loc"},
        {"sun, revealed", [](StarMap &m, auto &, LocationEvent &e, auto &) {
             m.bMapRevealed = true;
             // A hazard is named once the map is revealed. The next row has the same sun without
             // that and stays silent about it.
             e.environment = ENV_SUN;
         }, "map_unvisited_loc \nmap_sun_loc"},
        {"sun, unknown", [](auto &, auto &, LocationEvent &e, auto &) { e.environment = ENV_SUN; }, "map_unvisited_loc"},
        {"storm in a nebula, revealed", [](StarMap &m, Location &l, LocationEvent &e, auto &) {
             m.bMapRevealed = true;
             l.nebula = true;
             // Gives all three parts at once, which fixes their order: beacon, nebula, storm.
             e.environment = ENV_STORM;
         }, "map_unvisited_loc \nmap_nebula_loc \nmap_ion_loc"},
        {"planetary defence held by the fleet", [](StarMap &m, Location &l, LocationEvent &e, auto &) {
             m.bMapRevealed = true;
             l.dangerZone = true;
             // The defence has a text of its own where the fleet holds the beacon.
             e.environment = ENV_PDS;
         }, "map_fleet_loc \nmap_pds_fleet"},
        {"planetary defence at the flagship", [](StarMap &m, Location &l, LocationEvent &e, auto &) {
             m.bMapRevealed = true;
             m.bossLevel = true;
             m.boss_path = {&l};
             // At the flagship the hazard line is left out, although the map is revealed.
             e.environment = ENV_PDS;
         }, "map_boss_loc"},
        {"pulsar, known with scanners", [](auto &, Location &l, LocationEvent &e, ShipManager &s) {
             l.known = true;
             e.environment = ENV_PULSAR;
             // Scanners at a known beacon show the hazard just as a revealed map does.
             s.AddAugmentation("ADV_SCANNERS");
         }, "map_unvisited_loc \nmap_pulsar_loc"},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        Location &l = *c;
        const Pointf at = l.loc;
        // Assigning a new Location resets every field at once, so the position is saved first and
        // the event attached again. The object stays the same, so the map's hover pointer remains
        // right.
        l = Location();
        l.loc = at;
        event = LocationEvent();
        l.event = &event;
        map->bossLevel = false;
        map->boss_path.clear();
        map->bMapRevealed = false;
        map->bNebulaMap = false;
        map->currentLoc = a;
        // The ship is kept from row to row; fresh records keep scanners fitted in one row from
        // affecting the next.
        ShipObject::shipInfoList.assign(2, ShipInfo());
        cs.setup(*map, l, event, *ship);
        // The text is the hovered beacon's, whatever beacon is passed.
        EXPECT_EQ(map->GetLocationText(a).GetText(), cs.text);
        map->boss_path.clear();
    }
}

// The rows run in order of priority: exit or base, then quest, repair, store and distress. The
// fleet's reach hides a quest but not the exit, and a base the fleet already holds gets no label.
TEST_F(StarMapTexts, LabelsFollowTheFirstRowThatFits)
{
    struct Case {
        const char *what;
        std::function<void(StarMap &, Location &, LocationEvent &)> setup;
        // Passed to the chooser by the caller rather than read from the beacon, so it is a column
        // of its own and not part of the setup.
        bool inReach;
        const char *text;
        int box;
    };
    Store *someStore = reinterpret_cast<Store *>(&event);
    const std::vector<Case> cases = {
        {"plain", [](auto &, auto &, auto &) {}, false, "", BeaconLabel::BOX_WHITE},
        {"exit", [](auto &, Location &l, auto &) { l.beacon = true; }, false, "map_icon_exit", BeaconLabel::BOX_GREEN},
        {"exit in reach of the fleet", [](auto &, Location &l, auto &) { l.beacon = true; }, true, "map_icon_exit",
         BeaconLabel::BOX_GREEN},
        {"base", [](StarMap &m, Location &l, auto &) {
             l.beacon = true;
             m.bossLevel = true;
         }, false, "map_icon_base", BeaconLabel::BOX_PURPLE},
        {"base held by the fleet", [](StarMap &m, Location &l, LocationEvent &e) {
             l.beacon = true;
             l.dangerZone = true;
             m.bossLevel = true;
             // Would earn a label by itself; held by the fleet, the beacon still gets none.
             e.repair = true;
         }, false, "", BeaconLabel::BOX_WHITE},
        {"quest at the flagship", [](StarMap &m, Location &l, auto &) {
             m.bossLevel = true;
             m.boss_path = {&l};
             // The quest label is dropped where the flagship stands.
             l.questLoc = true;
         }, false, "", BeaconLabel::BOX_WHITE},
        {"quest, marked", [](auto &, Location &l, auto &) {
             l.questLoc = true;
             l.fleetChanging = true;
         }, false, "", BeaconLabel::BOX_WHITE},
        {"quest in reach", [](auto &, Location &l, auto &) { l.questLoc = true; }, true, "", BeaconLabel::BOX_WHITE},
        {"quest", [](auto &, Location &l, LocationEvent &e) {
             l.questLoc = true;
             // Both the quest and the repair would fit; the quest comes first and brings its
             // purple box.
             e.repair = true;
         }, false, "map_icon_quest", BeaconLabel::BOX_PURPLE},
        {"repair, unknown", [](auto &, auto &, LocationEvent &e) { e.repair = true; }, false, "map_icon_repair",
         BeaconLabel::BOX_WHITE},
        {"store made, unknown", [someStore](auto &, auto &, LocationEvent &e) { e.pStore = someStore; }, false,
         "map_icon_store", BeaconLabel::BOX_WHITE},
        {"store, unknown", [](auto &, auto &, LocationEvent &e) { e.store = true; }, false, "", BeaconLabel::BOX_WHITE},
        {"store, known", [](auto &, Location &l, LocationEvent &e) {
             l.known = true;
             e.store = true;
             // The store goes before the distress call. Its plain flag counts only at a known
             // beacon, while a store already made is labelled without that.
             e.distressBeacon = true;
         }, false, "map_icon_store", BeaconLabel::BOX_WHITE},
        {"distress, revealed", [](StarMap &m, auto &, LocationEvent &e) {
             m.bMapRevealed = true;
             e.distressBeacon = true;
         }, false, "map_icon_distress", BeaconLabel::BOX_WHITE},
        {"distress, unknown", [](auto &, auto &, LocationEvent &e) { e.distressBeacon = true; }, false, "",
         BeaconLabel::BOX_WHITE},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        Location &l = *c;
        // Clears just the beacon flags that the rows above set; a new row using another field has
        // to reset it here as well.
        l.beacon = l.dangerZone = l.questLoc = l.fleetChanging = l.known = false;
        event = LocationEvent();
        map->bossLevel = false;
        map->boss_path.clear();
        map->bMapRevealed = false;
        cs.setup(*map, l, event);
        const BeaconLabel label = ChooseBeaconLabel(*map, &l, cs.inReach);
        EXPECT_EQ(label.text, cs.text);
        // Without a text no box is expected to matter, so its value is left unchecked there.
        if (!label.text.empty()) EXPECT_EQ(label.box, cs.box);
        map->boss_path.clear();
    }
    // The exit's text is green; the others are in the button text colour.
    c->beacon = true;
    const BeaconLabel exit = ChooseBeaconLabel(*map, c, false);
    // Colours are fractions of 1, hence the division of the 0 to 255 values, and they are compared
    // with a small tolerance.
    EXPECT_NEAR(exit.color.r, 46 / 255.0f, 1e-6);
    EXPECT_NEAR(exit.color.g, 252 / 255.0f, 1e-6);
    EXPECT_NEAR(exit.color.b, 51 / 255.0f, 1e-6);
}

}  // namespace

}  // namespace StarMapWindow_test
