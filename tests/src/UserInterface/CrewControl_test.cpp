// labels: unit
// The crew column over the game's own ships: the player's ship with its crew
// and a hostile enemy with its crew and the player's boarders, the combat view
// targeting it.  Each scripted frame hands the cursor to the column (and the
// combat view) as the command interface does, then the press, release, right
// click or key, then the column's frame.

#include "UserInterface/CrewControl.h"

#include "CompleteShip.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/CrewBox.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SystemControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace CrewControl_test {

namespace {

const Point COMBAT_ORIGIN(747, 0);
// Where the command interface draws the player's ship.
const Point SHIP_AT(350, 170);
// A frame of 1/60 s on the frame clock.
constexpr float FRAME_SPEED = 16.0f / 60.0f;

Point ToPoint(Pointf p) { return Point(static_cast<int>(p.x), static_cast<int>(p.y)); }

class CrewControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 41);
        ship_fixtures::SetSpeedFactor(FRAME_SPEED);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        MouseControl::Mouse = MouseControl();
        Settings::ResetHotkeys();

        player = MakeShip("PLAYER_SHIP_MANTIS_2", 0);
        enemy = MakeShip("ZV_REBEL_DESTROYER", 1);
        Enemy().SetHostile(true);
        combat = std::make_unique<CombatControl>();
        combat->LinkShip(&Player());
        combat->OnInit(COMBAT_ORIGIN);
        combat->AddEnemyShip(enemy.get());
        // The bars are placed as the combat view's frame places them, beside
        // the power column's weapon and drone boxes.
        SystemControl::weapon_position = Point(200, 640);
        SystemControl::drone_position = Point(500, 640);
        combat->UpdateWeaponDronePositions();
        boarder = Enemy().AddCrewMember("Boarder", "human", true, 0, true, true);
        ASSERT_NE(boarder, nullptr);
        crew = std::make_unique<CrewControl>();
        crew->LinkShip(&Player());
        crew->LinkCombat(combat.get());
        ASSERT_TRUE(Player().DoorsFunction());
    }

    void TearDown() override
    {
        crew.reset();
        combat.reset();
        player.reset();
        enemy.reset();
        CrewMemberFactory::Factory.Restart();
        // The portraits drawn under the station buttons' test.
        ship_fixtures::FreeAnimationQuads();
        real_package::forget_game_tables();
        MouseControl::Mouse = MouseControl();
        real_package::close();
    }

    std::unique_ptr<CompleteShip> MakeShip(const std::string &blueprint, int shipId)
    {
        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(blueprint);
        EXPECT_NE(bp, nullptr) << blueprint;
        auto ship = std::make_unique<CompleteShip>(nullptr, shipId == 0, shipId);
        ship->OnInit(bp, 0);
        return ship;
    }

    ShipManager &Player() { return *player->shipManager; }
    ShipManager &Enemy() { return *enemy->shipManager; }

    // The player's crew aboard the player's ship, in list order.
    std::vector<CrewMember *> Own()
    {
        std::vector<CrewMember *> out;
        for (CrewMember *member : Player().GetCrewList()) {
            if (member->iShipId == 0 && !member->IsDrone()) out.push_back(member);
        }
        return out;
    }

    // Screen points over a point of the player's ship and of the enemy.
    static Point OnPlayer(Point world) { return world + SHIP_AT; }
    Point OnEnemy(Point target)
    {
        const int w = ShipGraph::GetShipInfo(1)->shipBox.w;
        return target + Point(COMBAT_ORIGIN.x + 328 - w / 2, COMBAT_ORIGIN.y + 130 + Enemy().ship.vertical_shift);
    }
    static Point OnBox(int i) { return Point(50, 165 + 30 * i); }
    // A point of the player's ship that is no member's, no door's and no
    // box's: far left of the hull, above the boxes.
    static Point Nowhere() { return Point(5, 5); }

    // The cursor of a frame: the column first, the combat view after it.
    void Move(Point screen)
    {
        const Point world = screen - SHIP_AT;
        crew->MouseMove(screen.x, screen.y, world.x, world.y);
        combat->MouseMove(screen.x, screen.y);
    }
    // One frame: the cursor, then the input, then the column's frame.
    void Frame(Point screen, const std::function<void()> &input = [] {})
    {
        Move(screen);
        input();
        crew->OnLoop();
    }
    void Press(Point p, bool shift = false)
    {
        const Point world = p - SHIP_AT;
        crew->LButton(p.x, p.y, world.x, world.y, shift);
    }
    void Release(Point p, bool shift = false) { crew->LButtonUp(p.x, p.y, shift); }
    // Hovered for a frame, then pressed and released without moving.
    void Click(Point p, bool shift = false)
    {
        Frame(p);
        Frame(p, [&] {
            Press(p, shift);
            Release(p, shift);
        });
    }
    // Pressed at `from`, held over `to` for a frame, released there.
    void Drag(Point from, Point to, bool shift = false)
    {
        Frame(from, [&] { Press(from, shift); });
        Frame(to);
        Frame(to, [&] { Release(to, shift); });
    }

    std::vector<CrewMember *> Selected() { return crew->GetSelectedCrew(); }
    Door &FirstDoor() { return *Player().ship.vDoorList.front(); }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<CompleteShip> enemy;
    std::unique_ptr<CombatControl> combat;
    std::unique_ptr<CrewControl> crew;
    CrewMember *boarder = nullptr;
};

using V = std::vector<CrewMember *>;

TEST_F(CrewControlTest, OneBoxPerCrewMemberOfThePlayerRebuiltOnlyWhenTheCrewChanges)
{
    std::vector<CrewMember *> portraits;
    CrewMemberFactory::Factory.GetCrewPortraitList(portraits, 0);
    // The ship's three and the boarder aboard the enemy; none of the enemy's own.
    ASSERT_EQ(portraits.size(), 4u);
    EXPECT_EQ(portraits.back(), boarder);
    crew->OnLoop();
    ASSERT_EQ(crew->crewBoxes.size(), 4u);
    for (size_t i = 0; i < portraits.size(); i++) {
        EXPECT_EQ(crew->crewBoxes[i]->GetCrew(), portraits[i]);
        EXPECT_EQ(crew->crewBoxes[i]->GetTopLeft(), Point(10, 155 + 30 * static_cast<int>(i)));
    }
    const std::vector<CrewBox *> built = crew->crewBoxes;
    Frame(Nowhere());
    EXPECT_EQ(crew->crewBoxes, built);

    // A member who joins gets a box at the bottom on the next frame.
    CrewMember *recruit = Player().AddCrewMember("Recruit", "human", false, 0, true, true);
    Frame(Nowhere());
    ASSERT_EQ(crew->crewBoxes.size(), 5u);
    EXPECT_EQ(crew->crewBoxes[4]->GetCrew(), recruit);
    EXPECT_EQ(crew->crewBoxes[4]->GetTopLeft(), Point(10, 275));

    // One who dies leaves both the column and the selection in that frame.
    Click(OnBox(4));
    EXPECT_EQ(Selected(), V{recruit});
    recruit->Kill(true);
    Frame(Nowhere());
    EXPECT_EQ(crew->crewBoxes.size(), 4u);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(recruit->GetSelectionState(), CrewMember::NOT_SELECTED);
}

TEST_F(CrewControlTest, TheEighthBoxHasTheLastBoundCrewKey)
{
    for (int i = 0; i < 5; i++) Player().AddCrewMember("Extra" + std::to_string(i), "human", false, -1, true, true);
    crew->OnLoop();
    ASSERT_EQ(crew->crewBoxes.size(), 9u);
    crew->KeyDown(SDLK_F8);
    EXPECT_EQ(Selected(), V{crew->crewBoxes[7]->GetCrew()});
    // The ninth box's name is not bound by default.
    EXPECT_EQ(Settings::GetHotkey("crew9"), 0);
}

TEST_F(CrewControlTest, TheHoveredMemberBecomesPotentialThroughTheFilters)
{
    const std::vector<CrewMember *> own = Own();
    ASSERT_GE(own.size(), 2u);
    crew->OnLoop();
    struct Row {
        const char *what;
        std::function<void(CrewMember *)> make;
        bool potential;
    } rows[] = {
        {"healthy", [](CrewMember *) {}, true},
        {"mind-controlled", [](CrewMember *m) { m->ForceMindControl(true); }, false},
        {"dying", [](CrewMember *m) { m->crewAnim->status = CrewAnimation::ANIM_DYING; }, false},
        {"teleporting away", [](CrewMember *m) { m->crewAnim->StartTeleport(); }, true},
    };
    struct Where {
        const char *what;
        std::function<CrewMember *()> member;
        std::function<Point(CrewMember *)> at;
    } places[] = {
        {"its box", [&] { return crew->crewBoxes[0]->GetCrew(); }, [](CrewMember *) { return OnBox(0); }},
        {"the own ship", [&] { return own[1]; }, [](CrewMember *m) { return OnPlayer(m->GetPosition()); }},
        {"the enemy ship", [&] { return boarder; }, [&](CrewMember *m) { return OnEnemy(m->GetPosition()); }},
    };
    for (const Where &place : places) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.what) + " over " + place.what);
            CrewMember *member = place.member();
            const int status = member->crewAnim->status;
            row.make(member);
            Frame(place.at(member));
            EXPECT_EQ(crew->potentialSelectedCrew == V{member}, row.potential);
            EXPECT_EQ(member->GetSelectionState(), row.potential ? CrewMember::POTENTIAL : CrewMember::NOT_SELECTED);
            member->ForceMindControl(false);
            member->crewAnim->status = status;
            Frame(Nowhere());
            EXPECT_TRUE(crew->potentialSelectedCrew.empty());
            EXPECT_EQ(member->GetSelectionState(), CrewMember::NOT_SELECTED);
        }
    }
    // The hovered box is remembered for its own frame.
    Frame(OnBox(1));
    EXPECT_EQ(crew->selectedCrewBox, 1u);
    EXPECT_TRUE(crew->crewBoxes[1]->GetHovering());
}

TEST_F(CrewControlTest, ClicksSelectShiftAddsAndEmptyFloorClearsUnlessShifted)
{
    const std::vector<CrewMember *> own = Own();
    Click(OnBox(0));
    EXPECT_EQ(Selected(), V{crew->crewBoxes[0]->GetCrew()});
    Click(OnPlayer(own[1]->GetPosition()), true);
    EXPECT_EQ(Selected(), (V{crew->crewBoxes[0]->GetCrew(), own[1]}));
    Click(OnEnemy(boarder->GetPosition()), true);
    EXPECT_EQ(Selected(), (V{crew->crewBoxes[0]->GetCrew(), own[1], boarder}));
    EXPECT_EQ(crew->CountSelectedCrew(), 3);
    for (CrewMember *member : Selected()) EXPECT_EQ(member->GetSelectionState(), CrewMember::SELECTED);

    Click(Nowhere(), true);
    EXPECT_EQ(crew->CountSelectedCrew(), 3);
    Click(Nowhere());
    EXPECT_EQ(crew->CountSelectedCrew(), 0);
    EXPECT_EQ(boarder->GetSelectionState(), CrewMember::NOT_SELECTED);

    // A plain click on one member replaces the selection.
    Click(OnBox(0));
    Click(OnBox(1));
    EXPECT_EQ(Selected(), V{crew->crewBoxes[1]->GetCrew()});
    // One who falls under mind control leaves the selection on the next frame.
    crew->crewBoxes[1]->GetCrew()->ForceMindControl(true);
    Frame(Nowhere());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(CrewControlTest, ARectangleNeedsASquaredDistanceAbove81)
{
    crew->OnLoop();
    CrewMember *first = crew->crewBoxes[0]->GetCrew();
    // From inside box 0 to just left of it (the skill panel lies right):
    // the end point hovers nothing, the rectangle overlaps the box.
    const struct {
        Point to;
        V selected;
    } rows[] = {
        {Point(3, 160), V{}},       // 81: a click on nothing
        {Point(3, 161), V{first}},  // 82: the rectangle
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.to.y);
        Drag(Point(12, 160), row.to);
        EXPECT_EQ(Selected(), row.selected);
    }
}

TEST_F(CrewControlTest, ARectangleTakesTheOwnShipThenTheBoxesThenTheBoarders)
{
    const std::vector<CrewMember *> own = Own();
    crew->OnLoop();
    // Around every member of the own ship.
    Point low = ToPoint(own[0]->GetPosition()), high = low;
    for (CrewMember *member : own) {
        const Point p = ToPoint(member->GetPosition());
        low = Point(std::min(low.x, p.x), std::min(low.y, p.y));
        high = Point(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    Drag(OnPlayer(high + Point(5, 5)), OnPlayer(low - Point(5, 5)));
    EXPECT_EQ(Selected().size(), own.size());
    for (CrewMember *member : own) EXPECT_EQ(member->GetSelectionState(), CrewMember::SELECTED);

    // Across boxes 1 and 2, then around the boarder: each lands in its order.
    Drag(Point(20, 190), Point(60, 220));
    EXPECT_EQ(Selected(), (V{crew->crewBoxes[1]->GetCrew(), crew->crewBoxes[2]->GetCrew()}));
    const Point b = OnEnemy(ToPoint(boarder->GetPosition()));
    Drag(b - Point(8, 8), b + Point(8, 8), true);
    EXPECT_EQ(Selected(), (V{crew->crewBoxes[1]->GetCrew(), crew->crewBoxes[2]->GetCrew(), boarder}));
}

TEST_F(CrewControlTest, ADoorIsTakenWithNobodySelectedAndToggledByACloseRelease)
{
    Door &door = FirstDoor();
    const Point at = OnPlayer(door.GetCenterPoint());
    struct Row {
        const char *what;
        std::function<void()> make;
        Point releaseOffset;
        bool held;
        bool toggled;
    } rows[] = {
        {"plain", [] {}, Point(0, 0), true, true},
        {"released at 45", [] {}, Point(6, 3), true, true},
        {"released at 49", [] {}, Point(7, 0), true, false},
        {"hacked", [&] { door.iHacked = 1; }, Point(0, 0), false, false},
        {"locked down", [&] { door.SetLockdown(true); }, Point(0, 0), false, false},
        {"doors system locked", [&] { Player().GetSystem(SYSTEM_DOORS)->LockSystem(1); }, Point(0, 0), false,
         false},
        {"crew selected", [&] { crew->selectedCrew.push_back(Own()[0]); }, Point(0, 0), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        const bool wasOpen = door.bOpen;
        Frame(at);
        EXPECT_EQ(crew->selectedDoor == &door, row.held);
        EXPECT_EQ(door.GetSelected(), row.held ? 1 : 0);
        Frame(at, [&] { Press(at); });
        Frame(at + row.releaseOffset, [&] { Release(at + row.releaseOffset); });
        EXPECT_EQ(door.bOpen != wasOpen, row.toggled);
        // Moving off lets it go.
        Frame(Nowhere());
        EXPECT_EQ(door.GetSelected(), 0);
        door.iHacked = 0;
        door.SetLockdown(false);
        Player().GetSystem(SYSTEM_DOORS)->UnlockSystem();
        crew->ClearSelectedCrew();
    }
    // A right click toggles the held door too.
    const bool wasOpen = door.bOpen;
    Frame(at, [&] { crew->RButton(at.x, at.y, false); });
    EXPECT_NE(door.bOpen, wasOpen);
}

TEST_F(CrewControlTest, ARightClickMovesOnlyTheSelectedCrewAboardThatShip)
{
    const std::vector<CrewMember *> own = Own();
    // An empty room of each ship.
    auto emptyRoom = [](ShipManager &ship) {
        for (Room *room : ship.ship.vRoomList) {
            if (room->Empty(false) && room->Empty(true) && room->GetNumSlots() >= 2) return room;
        }
        return static_cast<Room *>(nullptr);
    };
    Room *ownRoom = emptyRoom(Player());
    Room *enemyRoom = emptyRoom(Enemy());
    ASSERT_NE(ownRoom, nullptr);
    ASSERT_NE(enemyRoom, nullptr);
    crew->selectedCrew = {own[0], boarder};
    const int boarderRoom = boarder->currentSlot.roomId;

    const Point ownAt = OnPlayer(ToPoint(Player().GetRoomCenter(ownRoom->iRoomId)));
    Frame(ownAt, [&] { crew->RButton(ownAt.x, ownAt.y, false); });
    EXPECT_EQ(own[0]->currentSlot.roomId, ownRoom->iRoomId);
    EXPECT_EQ(boarder->currentSlot.roomId, boarderRoom);
    EXPECT_EQ(crew->selectedRoom, -1);
    EXPECT_EQ(crew->CountSelectedCrew(), 2);

    // The combat view learns the enemy room under the cursor in the frame's
    // move, after the column; the column reads it on the next one.
    const Point enemyAt = OnEnemy(ToPoint(Enemy().GetRoomCenter(enemyRoom->iRoomId)));
    Frame(enemyAt);
    Frame(enemyAt, [&] { crew->RButton(enemyAt.x, enemyAt.y, false); });
    EXPECT_EQ(boarder->currentSlot.roomId, enemyRoom->iRoomId);
    EXPECT_EQ(own[0]->currentSlot.roomId, ownRoom->iRoomId);

    // A full room leaves those ordered after its last slot where they are.
    std::vector<CrewMember *> team = own;
    while (team.size() <= static_cast<size_t>(ownRoom->GetNumSlots())) {
        team.push_back(Player().AddCrewMember("", "human", false, -1, true, true));
    }
    Room *second = nullptr;
    for (Room *room : Player().ship.vRoomList) {
        if (room != ownRoom && room->Empty(false) && room->GetNumSlots() < static_cast<int>(team.size())) second = room;
    }
    ASSERT_NE(second, nullptr);
    std::vector<int> before;
    for (CrewMember *member : team) before.push_back(member->currentSlot.roomId);
    crew->selectedCrew = team;
    const Point secondAt = OnPlayer(ToPoint(Player().GetRoomCenter(second->iRoomId)));
    Frame(secondAt, [&] { crew->RButton(secondAt.x, secondAt.y, false); });
    for (size_t i = 0; i < team.size(); i++) {
        SCOPED_TRACE(i);
        const bool fits = static_cast<int>(i) < second->GetNumSlots();
        EXPECT_EQ(team[i]->currentSlot.roomId, fits ? second->iRoomId : before[i]);
    }
}

// A target destroyed or gone after the last cursor move takes no order.
TEST_F(CrewControlTest, ARightClickOnAGoneTargetOrdersNothing)
{
    Room *room = Enemy().ship.vRoomList.front();
    const Point at = OnEnemy(ToPoint(Enemy().GetRoomCenter(room->iRoomId)));
    crew->selectedCrew = {boarder};
    Frame(at);
    Frame(at);
    ASSERT_FALSE(crew->selectedPlayerShip);
    ASSERT_NE(crew->selectedRoom, -1);
    const int before = boarder->currentSlot.roomId;
    combat->Clear();
    crew->RButton(at.x, at.y, false);
    EXPECT_EQ(boarder->currentSlot.roomId, before);
    EXPECT_EQ(crew->selectedRoom, -1);
}

TEST_F(CrewControlTest, CrewHotkeysReplaceTheSelectionAndSkipTheMindControlled)
{
    crew->OnLoop();
    CrewMember *one = crew->crewBoxes[0]->GetCrew();
    CrewMember *two = crew->crewBoxes[1]->GetCrew();
    const int key1 = Settings::GetHotkey("crew1");
    const int key2 = Settings::GetHotkey("crew2");
    ASSERT_NE(key1, 0);
    ASSERT_NE(key2, 0);
    crew->KeyDown(key1);
    crew->KeyDown(key2);
    EXPECT_EQ(Selected(), V{two});
    crew->KeyDown(Settings::GetHotkey("crew_all"));
    V all;
    for (CrewBox *box : crew->crewBoxes) all.push_back(box->GetCrew());
    EXPECT_EQ(Selected(), all);
    one->ForceMindControl(true);
    crew->KeyDown(key1);
    EXPECT_EQ(Selected(), all);
}

TEST_F(CrewControlTest, StationButtonsSaveAndReturnWithAMessageForOneSecond)
{
    crew->OnLoop();
    crew->OnRender();
    // Under the last of four boxes: y 155 + 90 + 27 + 10.
    const Point save = crew->saveStations.GetLocation();
    const Point ret = crew->returnStations.GetLocation();
    EXPECT_EQ(save, Point(24, 282));
    EXPECT_EQ(ret, Point(63, 282));
    const Point inSave = save + Point(3, 3);
    const Point inReturn = ret + Point(3, 3);

    const std::vector<CrewMember *> own = Own();
    for (CrewMember *member : own) member->ClearPosition();
    Click(inReturn);
    EXPECT_EQ(crew->message, Globals::Library.GetText("no_stations"));
    Click(OnBox(0));
    Click(inSave, true);
    EXPECT_EQ(crew->message, Globals::Library.GetText("stations_saved"));
    EXPECT_FALSE(crew->message.empty());
    // The press on the button is also an ordinary click on nothing: with
    // shift the selection stays.
    EXPECT_EQ(crew->CountSelectedCrew(), 1);
    const int home = own[0]->currentSlot.roomId;
    Room *away = nullptr;
    for (Room *room : Player().ship.vRoomList) {
        if (room->Empty(false)) away = room;
    }
    ASSERT_NE(away, nullptr);
    Player().CommandCrewMoveRoom(own[0], away->iRoomId);
    ASSERT_EQ(own[0]->currentSlot.roomId, away->iRoomId);
    Click(inReturn);
    EXPECT_EQ(crew->message, Globals::Library.GetText("return_stations"));
    EXPECT_EQ(own[0]->currentSlot.roomId, home);
    EXPECT_EQ(crew->CountSelectedCrew(), 0);

    // The click's own frame advanced the message once; one second is 60.
    for (int i = 1; i < 59; i++) crew->OnLoop();
    EXPECT_TRUE(crew->crewMessage.Running());
    crew->OnLoop();
    crew->OnLoop();
    EXPECT_FALSE(crew->crewMessage.Running());

    crew->StartCrewMessage("stations_saved");
    EXPECT_TRUE(crew->crewMessage.Running());
    EXPECT_EQ(crew->message, Globals::Library.GetText("stations_saved"));
}

TEST_F(CrewControlTest, AFrameWithoutACursorDropsThePress)
{
    const Point at = Nowhere();
    Frame(at, [&] { Press(at); });
    EXPECT_TRUE(crew->mouseDown);
    // A window of the interface holds the cursor: the move changes nothing.
    crew->MouseMove(-1, -1, -1 - SHIP_AT.x, -1 - SHIP_AT.y);
    EXPECT_FALSE(crew->bUpdated);
    EXPECT_EQ(crew->currentMouse, at);
    crew->OnLoop();
    EXPECT_FALSE(crew->mouseDown);
}

TEST_F(CrewControlTest, AimingOrABarDragLeavesTheSelectionAndPressAlone)
{
    const std::vector<CrewMember *> own = Own();
    const Point member = OnPlayer(ToPoint(own[0]->GetPosition()));
    Frame(member);
    ASSERT_EQ(crew->potentialSelectedCrew, V{own[0]});

    // Armed for targeting: no press, no new potential crew, no door.
    if (Player().GetWeaponList().empty()) {
        Player().AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1"), 0);
    }
    // The bar's boxes take up the ship's weapons on its frame.
    combat->weapControl.OnLoop();
    combat->weapControl.ArmWeapon(0);
    ASSERT_TRUE(combat->WeaponsArmed());
    const Point door = OnPlayer(FirstDoor().GetCenterPoint());
    Frame(door, [&] { Press(door); });
    EXPECT_FALSE(crew->mouseDown);
    EXPECT_EQ(crew->selectedDoor, nullptr);
    EXPECT_EQ(crew->potentialSelectedCrew, V{own[0]});
    combat->weapControl.ArmWeapon(-1);
    ASSERT_FALSE(combat->WeaponsArmed());

    // While the weapon bar drags a box the cursor does not move the
    // column's point, so a held press draws no rectangle.
    Frame(member, [&] { Press(member); });
    combat->weapControl.bDragging = true;
    Frame(member + Point(40, 40));
    EXPECT_EQ(crew->currentMouse, member);
    EXPECT_EQ(crew->potentialSelectedCrew, V{own[0]});
    combat->weapControl.bDragging = false;
}

TEST_F(CrewControlTest, RestartLetsGoOfADoorTheShipNoLongerHas)
{
    Door *door = &FirstDoor();
    Frame(OnPlayer(door->GetCenterPoint()));
    ASSERT_EQ(crew->selectedDoor, door);
    // Restarting the ship rebuilds its doors; the held one is freed.  The
    // world clears the enemy first.
    combat->Clear();
    enemy.reset();
    Player().Restart();
    crew->Restart();
    EXPECT_EQ(crew->selectedDoor, nullptr);
    EXPECT_TRUE(crew->crewBoxes.empty());

    // A held door of a ship still in play is reset.
    crew->OnLoop();
    door = &FirstDoor();
    Frame(OnPlayer(door->GetCenterPoint()));
    ASSERT_EQ(door->GetSelected(), 1);
    crew->Restart();
    EXPECT_EQ(door->GetSelected(), 0);

    // The player's ship freed and a new one linked, as a new run does, then
    // the interface restarted: the freed door is not written.
    Frame(OnPlayer(FirstDoor().GetCenterPoint()));
    ASSERT_NE(crew->selectedDoor, nullptr);
    player.reset();
    player = MakeShip("PLAYER_SHIP_MANTIS_2", 0);
    crew->LinkShip(&Player());
    combat->LinkShip(&Player());
    crew->Restart();
    EXPECT_EQ(crew->selectedDoor, nullptr);
    crew->OnLoop();
    EXPECT_EQ(crew->crewBoxes.size(), Own().size());
}

TEST_F(CrewControlTest, TouchSelectsOrdersAndOpensDoors)
{
    crew->OnLoop();
    const std::vector<CrewMember *> own = Own();
    const Point member = OnPlayer(ToPoint(own[0]->GetPosition()));
    Room *room = nullptr;
    for (Room *r : Player().ship.vRoomList) {
        if (r->Empty(false) && r->GetNumSlots() >= 1) room = r;
    }
    ASSERT_NE(room, nullptr);
    const Point roomAt = OnPlayer(ToPoint(Player().GetRoomCenter(room->iRoomId)));
    Door &door = FirstDoor();
    const Point doorAt = OnPlayer(door.GetCenterPoint());
    auto touch = [&](TouchAction action, int id, Point p, bool allow = true) {
        const Point world = p - SHIP_AT;
        crew->OnTouch(action, id, p.x, p.y, world.x, world.y, p.x, p.y, allow);
    };
    const struct {
        const char *what;
        std::function<void()> steps;
        std::function<bool()> result;
    } rows[] = {
        {"down and up on a member selects it", [&] { touch(TOUCH_DOWN, 1, member), touch(TOUCH_UP, 1, member); },
         [&] { return Selected() == V{own[0]} && !crew->IsSelectingCrew(); }},
        {"a box selects its member", [&] { touch(TOUCH_DOWN, 1, OnBox(1)), touch(TOUCH_UP, 1, OnBox(1)); },
         [&] { return Selected() == V{crew->crewBoxes[1]->GetCrew()}; }},
        {"selection not allowed", [&] { touch(TOUCH_DOWN, 1, member, false), touch(TOUCH_UP, 1, member, false); },
         [&] { return Selected().empty(); }},
        {"a member fading out is not taken",
         [&] {
             own[0]->crewAnim->StartTeleport();
             touch(TOUCH_DOWN, 1, member), touch(TOUCH_UP, 1, member);
             own[0]->crewAnim->status = CrewAnimation::ANIM_WALKING;
         },
         [&] { return Selected().empty(); }},
        {"a member fading in is",
         [&] {
             own[0]->crewAnim->StartTeleportArrive();
             touch(TOUCH_DOWN, 1, member), touch(TOUCH_UP, 1, member);
             own[0]->crewAnim->status = CrewAnimation::ANIM_WALKING;
         },
         [&] { return Selected() == V{own[0]}; }},
        {"a second touch is ignored while the first is down",
         [&] { touch(TOUCH_DOWN, 1, Nowhere()), touch(TOUCH_MOVE, 2, member), touch(TOUCH_UP, 1, Nowhere()); },
         [&] { return Selected().empty(); }},
        {"with crew selected a touch on a room orders them there",
         [&] {
             touch(TOUCH_DOWN, 1, member), touch(TOUCH_UP, 1, member);
             touch(TOUCH_DOWN, 1, roomAt), touch(TOUCH_UP, 1, roomAt);
         },
         [&] { return own[0]->currentSlot.roomId == room->iRoomId && Selected().empty(); }},
        {"door mode opens the door and a second touch closes it",
         [&] {
             crew->SetDoorControlMode(true);
             touch(TOUCH_DOWN, 1, doorAt), touch(TOUCH_UP, 1, doorAt);
         },
         [&] { return door.bOpen; }},
        {"door mode again", [&] { touch(TOUCH_DOWN, 1, doorAt), touch(TOUCH_UP, 1, doorAt); },
         [&] {
             crew->SetDoorControlMode(false);
             return !door.bOpen;
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        row.steps();
        EXPECT_TRUE(row.result());
        crew->ClearSelectedCrew();
        crew->activeTouch = 0;
    }
}

}  // namespace

}  // namespace CrewControl_test
