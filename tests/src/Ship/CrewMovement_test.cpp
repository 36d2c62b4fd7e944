// labels: unit
// Crew movement: slots, move orders and their refusals, walking through open
// and sealed doors, mind-controlled crew at sealed doors, and walking speeds.

#include "Ship/CrewMember.h"

#include <gtest/gtest.h>

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrystalAlien.h"
#include "Ship/MantisAlien.h"
#include "Ship/RockAlien.h"
#include "crew_world.h"

#include <cmath>
#include <set>
#include <utility>

namespace CrewMovement_test {

namespace {

using crew_world::Blueprint;
using crew_world::CrewWorld;
using crew_world::TestDrone;

using CrewMovement = CrewWorld;

// Room 0 spans x 35..105, room 1 105..175, room 2 175..245, all y 35..105;
// door 0 stands at (105, 52), door 1 at (175, 87).

TEST_F(CrewMovement, SetRoomPlacesOnAFreeSlotCentre)
{
    // Room 1 starts at x 105 and y 35. Half a cell of 35 is 17, so slot 0 is centred on (122, 52),
    // and slot 1 lies one cell further right at 157.
    auto first = Place("human", 0, 1);
    auto second = Place("human", 0, 1);
    EXPECT_EQ(first->GetCurrentSlot().roomId, 1);
    EXPECT_EQ(first->GetCurrentSlot().worldLocation, Point(122, 52));
    EXPECT_EQ(second->GetCurrentSlot().worldLocation, Point(157, 52));
    EXPECT_EQ(first->GetLocation(), Point(122, 52));
    EXPECT_EQ(first->GetCurrentRoomId(), 1);
    EXPECT_TRUE(first->AtFinalGoal());
    EXPECT_EQ(first->GetTask().taskId, TASK_NOTHING);
    EXPECT_EQ(first->GetTask().room, 1);
    EXPECT_TRUE(ship.IsSlotFilled(0, 1, false));
    EXPECT_TRUE(ship.IsSlotFilled(1, 1, false));

    // Boarders take the intruder slots.
    auto boarder = Place("human", 1, 1);
    // Slot 0 is already taken by a player member, yet the boarder gets it too, because intruders
    // are counted in a map of their own.
    EXPECT_EQ(boarder->GetCurrentSlot().slotId, 0);
    EXPECT_TRUE(ship.IsSlotFilled(0, 1, true));
}

TEST_F(CrewMovement, FindSlot)
{
    auto crew = Place("human", 0, 0);
    // The slot is filled directly in the ship, with no member standing there, so FindSlot has only
    // the slot map to go by.
    ship.FillRoomSlot(0, 1, false);
    // A taken slot gives way to the room's next free one.
    Slot s = crew->FindSlot(1, 0, false);
    EXPECT_EQ(s.roomId, 1);
    EXPECT_EQ(s.slotId, 1);
    EXPECT_EQ(s.worldLocation, Point(157, 52));
    // A free slot that is asked for by number is given as it is. Slot 3 is the second column and
    // second row of the room: 122 + 35 = 157 and 52 + 35 = 87.
    s = crew->FindSlot(1, 3, false);
    EXPECT_EQ(s.slotId, 3);
    EXPECT_EQ(s.worldLocation, Point(157, 87));

    for (int i = 1; i < 4; ++i) ship.FillRoomSlot(i, 1, false);
    // The last argument allows other rooms. Without it a full room answers with slot -1; with it
    // the search goes on elsewhere in the ship.
    EXPECT_EQ(crew->FindSlot(1, -1, false).slotId, -1);
    s = crew->FindSlot(1, -1, true);
    EXPECT_NE(s.roomId, 1);
    EXPECT_GE(s.slotId, 0);

    // A full ship leaves no slot, and a member placed there stays unplaced.
    for (int room : {0, 2}) {
        for (int i = 0; i < 4; ++i) ship.FillRoomSlot(i, room, false);
    }
    s = crew->FindSlot(1, -1, true);
    EXPECT_EQ(s.slotId, -1);
    // With no slot to be had, SetRoom leaves both slot and room at -1 instead of pointing at a
    // place that someone else holds.
    CrewMember late(Blueprint("human"), 0, false, nullptr);
    late.SetShip(&ship);
    late.SetCurrentShip(0);
    late.SetRoom(1);
    EXPECT_EQ(late.GetCurrentSlot().slotId, -1);
    EXPECT_EQ(late.GetCurrentSlot().roomId, -1);

    // A member who has not been given a ship must get -1 as well, not a crash, even when other
    // rooms are allowed.
    CrewMember shipless(Blueprint("human"), 0, false, nullptr);
    EXPECT_EQ(shipless.FindSlot(0, -1, true).slotId, -1);
}

TEST_F(CrewMovement, MoveOrderRefusals)
{
    // The force flag overrides two refusals, being in that room already and being stunned in
    // place. It does not help a dead member, a room of -1 or a room without a route.
    struct Case {
        const char *what;
        int room;
        bool force;
        bool stunned;
        bool dead;
        bool accepted;
    };
    const Case cases[] = {
        {"to another room", 2, false, false, false, true},
        {"to its own room", 0, false, false, false, false},
        {"to its own room, forced", 0, true, false, false, true},
        {"to no room", -1, true, false, false, false},
        {"stunned in its slot", 2, false, true, false, false},
        {"stunned in its slot, forced", 2, true, true, false, true},
        {"dead", 2, true, false, true, false},
        {"to a room it cannot reach", 3, true, false, false, false},
    };
    // Room 3 has no door.
    layout.AddRoom(8, 1, 1, 1);
    layout.Build();
    // The new room has to be added to the ship's list as well as to the layout. Otherwise the
    // order would fail because the room is unknown, not because no door leads there.
    ship.vRoomList.push_back(layout.rooms.back().get());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto crew = Place("human", 0, 0);
        // A copy, since the member's own slot changes as soon as an order is accepted.
        const Slot before = crew->GetCurrentSlot();
        crew->fStunTime = c.stunned ? 1.0f : 0.0f;
        crew->bDead = c.dead;
        EXPECT_EQ(crew->MoveToRoom(c.room, -1, c.force), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(crew->GetCurrentSlot().roomId, c.room);
            // A forced order to the room the member is in must still move it: same room, but a
            // different slot.
            EXPECT_FALSE(crew->GetCurrentSlot().roomId == before.roomId && crew->GetCurrentSlot().slotId == before.slotId);
            EXPECT_FALSE(ship.IsSlotFilled(before.slotId, before.roomId, false));
            // Places change hands when the order is given, not on arrival. The old slot is free
            // and the new one reserved before the first step, so two members cannot be sent to one
            // slot.
            EXPECT_TRUE(ship.IsSlotFilled(crew->GetCurrentSlot().slotId, c.room, false));
            EXPECT_TRUE(crew->new_path);
        } else {
            EXPECT_EQ(crew->GetCurrentSlot().slotId, before.slotId);
        }
        // The flag was set by hand without a real death, so the slot is still held. Both are
        // undone before the next case places its member in room 0.
        crew->bDead = false;
        crew->EmptySlot();
    }

    // A stunned member still walking takes new orders.
    auto walker = Place("human", 0, 0);
    ASSERT_TRUE(walker->MoveToRoom(2, -1, false));
    // Two frames take the member off its slot. Stun blocks only members standing in their slot, so
    // the new order goes through without force.
    walker->OnLoop();
    walker->OnLoop();
    walker->fStunTime = 1.0f;
    EXPECT_TRUE(walker->MoveToRoom(1, -1, false));
}

TEST_F(CrewMovement, WalksThroughDoorsOpeningAndClosingThem)
{
    auto crew = Place("human", 0, 0);
    Door &door0 = layout.door(0);
    Door &door1 = layout.door(1);
    ASSERT_TRUE(crew->MoveToRoom(2, 2, false));
    // The goals met on the way are collected, because the walk is a chain of short goals and the
    // final position alone would not show how the doors were crossed.
    std::set<std::pair<float, float>> goals;
    bool door0Held = false;
    int frames = 0;
    // Standing at the goal is not enough, since each step through a door has a goal too. A path
    // distance of -1 marks that no route is left.
    while (!(crew->AtFinalGoal() && crew->path.distance == -1.0f) && frames < 400) {
        crew->OnLoop();
        goals.insert({crew->goal_x, crew->goal_y});
        // The range is 17 px either side of the door at 105. Only there must the door be seen held
        // open; by the end of the walk both doors are closed again.
        if (door0.bFakeOpen && crew->x > 88.0f && crew->x < 122.0f) door0Held = true;
        ++frames;
    }
    ASSERT_LT(frames, 400);
    EXPECT_EQ(crew->GetLocation(), Point(192, 87));
    EXPECT_EQ(crew->GetCurrentRoomId(), 2);
    EXPECT_TRUE(door0Held);
    EXPECT_FALSE(door0.bFakeOpen);
    EXPECT_FALSE(door1.bFakeOpen);
    EXPECT_EQ(crew->last_door, nullptr);
    // Through door 0 (entry (88, 52)) it steps 34 to the right; door 1 is
    // met at its entry (158, 87) after aligning on its row.
    EXPECT_TRUE(goals.count({122.0f, 52.0f}));
    EXPECT_TRUE(goals.count({192.0f, 87.0f}));
    // To the right the step from an entry is 34, so 88 leads to 122 and 158 to 192. A goal at 123
    // would mean the step of 35 that belongs to the other direction.
    EXPECT_FALSE(goals.count({123.0f, 52.0f}));
    // About 150 px at five pixels a frame.
    EXPECT_GE(frames, 30);
}

TEST_F(CrewMovement, WalkingLeftStepsThirtyFive)
{
    auto crew = Place("human", 0, 1);
    // Slot 1 of room 0 is centred on 35 + 17 + 35 = 87, so the step through the door already ends
    // on the final slot.
    ASSERT_TRUE(crew->MoveToRoom(0, 1, false));
    std::set<std::pair<float, float>> goals;
    for (int i = 0; i < 200 && !(crew->AtFinalGoal() && crew->path.distance == -1.0f); ++i) {
        crew->OnLoop();
        goals.insert({crew->goal_x, crew->goal_y});
    }
    EXPECT_EQ(crew->GetLocation(), Point(87, 52));
    // Entry of door 0 from room 1 is (122, 52); 35 to its left.
    EXPECT_TRUE(goals.count({87.0f, 52.0f}));
}

TEST_F(CrewMovement, SealedDoorStopsBoardersWhoFightIt)
{
    Door &door = layout.door(0);
    // This upgrade seals the door against side 1, as the assertion confirms. The boarder still
    // accepts the order, because a sealed door counts as part of the route and is dealt with on
    // arrival.
    door.SetBlastDoor(2);
    ASSERT_TRUE(door.IsSealed(1));
    auto boarder = Place("human", 1, 0);
    ASSERT_TRUE(boarder->MoveToRoom(1, -1, false));
    for (int i = 0; i < 60; ++i) boarder->OnLoop();

    // Door 0 lies to the right of its entry (88, 52): 11 px before it, up to
    // 8 px off its middle along it.
    EXPECT_EQ(boarder->blockingDoor, &door);
    EXPECT_EQ(boarder->crewTarget, &door);
    // The door stands at x 105, so stopping 11 px short of it gives 94. The position along the
    // door may vary, hence a range for y and an exact value for x.
    EXPECT_EQ(boarder->GetLocation().x, 94);
    EXPECT_LE(std::abs(boarder->GetLocation().y - 52), 8);
    EXPECT_FALSE(door.bFakeOpen);
    EXPECT_EQ(boarder->GetCurrentRoomId(), 0);

    // Blows land until the door breaks open, then it walks on.
    int frames = 0;
    while (!door.IsBrokenOpen() && frames++ < 100) {
        // A blow is put in before each frame because OnLoop uses it up. The door then wears down
        // without the attack animation having to play.
        boarder->crewAnim->fDamageDone = 1.0f;
        boarder->OnLoop();
    }
    ASSERT_TRUE(door.IsBrokenOpen());
    // The order from the start is still in force. Once the door is broken the boarder finishes its
    // walk without being told again, and the blocking door is forgotten.
    EXPECT_TRUE(WalkHome(*boarder));
    EXPECT_EQ(boarder->GetCurrentRoomId(), 1);
    EXPECT_EQ(boarder->blockingDoor, nullptr);
}

TEST_F(CrewMovement, MindControlledCrewPassSealedDoorsUnlessLockedDown)
{
    for (bool lockdown : {false, true}) {
        SCOPED_TRACE(lockdown);
        // The door is shared by both passes and the lockdown is lifted at the end of each, so only
        // the flag set here tells them apart.
        Door &door = layout.door(0);
        door.SetBlastDoor(2);
        if (lockdown) door.SetLockdown(true);
        // An enemy member under the player's control on the player ship.
        auto crew = Place("human", 1, 0);
        // Control is taken through SetMindControl, which also moves the member to the other side's
        // slots. The upgraded door then lets it through as one of the player's own; a lockdown
        // stops it all the same.
        crew->SetMindControl(true);
        ASSERT_TRUE(crew->MoveToRoom(1, -1, false));
        for (int i = 0; i < 80; ++i) crew->OnLoop();
        EXPECT_EQ(crew->GetCurrentRoomId(), lockdown ? 0 : 1);
        EXPECT_EQ(crew->blockingDoor, lockdown ? &door : nullptr);
        crew->EmptySlot();
        door.SetLockdown(false);
    }
}

TEST_F(CrewMovement, Speeds)
{
    BlueprintManager::Blueprints.augmentBlueprints["CREW_STIMS"].value = 0.2f;
    BlueprintManager::Blueprints.augmentBlueprints["DRONE_SPEED"].value = 0.5f;
    struct Case {
        const char *what;
        std::unique_ptr<CrewMember> crew;
        bool stims;
        bool droneSpeed;
        float speed;
    };
    // Speed is 5 × species factor × augment bonus: a mantis with stims gets 5 × 1.2 × 1.2 = 7.2.
    // For a drone with both augments the bonuses do not stack: 5 × 1.5 = 7.5, where multiplying
    // both would give 9.
    Case cases[] = {
        {"human", std::make_unique<CrewMember>(Blueprint("human"), 0, false, nullptr), false, false, 5.0f},
        {"human, stims", std::make_unique<CrewMember>(Blueprint("human"), 0, false, nullptr), true, false, 6.0f},
        {"mantis, stims", std::make_unique<MantisAlien>(Blueprint("mantis"), 0, false), true, false, 7.2f},
        {"rock", std::make_unique<RockAlien>(Blueprint("rock"), 0, false), false, false, 2.5f},
        {"rock, stims", std::make_unique<RockAlien>(Blueprint("rock"), 0, false), true, false, 3.0f},
        {"crystal, stims", std::make_unique<CrystalAlien>(Blueprint("crystal"), 0, false), true, false, 4.8f},
        {"drone, stims", std::make_unique<TestDrone>(0), true, false, 6.0f},
        {"drone, both", std::make_unique<TestDrone>(0), true, true, 7.5f},
        {"human, drone speed", std::make_unique<CrewMember>(Blueprint("human"), 0, false, nullptr), false, true,
         5.0f},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Augments are cleared for each case, as otherwise the stims of one case would still speed
        // up the next. The crew were built earlier, so the bonus is looked up when the speed is
        // asked for.
        ShipObject::shipInfoList[1].Clear();
        if (c.stims) ShipObject(0).AddAugmentation("CREW_STIMS");
        if (c.droneSpeed) ShipObject(0).AddAugmentation("DRONE_SPEED");
        ship_fixtures::SetSpeedFactor(1.0f);
        EXPECT_NEAR(c.crew->GetMoveSpeed(), c.speed, 1e-5f);
        // Doubling the speed factor doubles the result for the same object, so the speed must not
        // be stored across a change of factor.
        ship_fixtures::SetSpeedFactor(2.0f);
        EXPECT_NEAR(c.crew->GetMoveSpeed(), 2.0f * c.speed, 1e-5f);
    }
}

TEST_F(CrewMovement, GeometryQueries)
{
    auto crew = Place("human", 0, 0);  // at (52, 52)
    EXPECT_TRUE(crew->WithinRect(40, 40, 20, 20));
    // A rectangle with negative size is turned round: from 60 back by 20 covers 40 to 60, as in
    // the line above. A member exactly on the left edge, x 52, is outside.
    EXPECT_TRUE(crew->WithinRect(60, 60, -20, -20));
    EXPECT_FALSE(crew->WithinRect(52, 40, 20, 20));
    // Half of 35 rounded, halved: 17.
    EXPECT_TRUE(crew->ContainsPoint(52 + 16, 52 - 16));
    EXPECT_FALSE(crew->ContainsPoint(52 + 17, 52));
    crew->SetScale(2.0f);
    // The scale is applied before halving: 35 × 2 / 2 = 35, so 34 is inside. Doubling the halved
    // 17 would give 34 and leave this point out.
    EXPECT_TRUE(crew->ContainsPoint(52 + 34, 52));

    EXPECT_EQ(crew->PositionShift(), 3.0f);
    crew->SetShared(true);
    // Sharing a place draws the two sides apart: the ship's own member moves to -4 and the boarder
    // to 10, against 3 for a member alone.
    EXPECT_EQ(crew->PositionShift(), -4.0f);
    auto boarder = Place("human", 1, 0);
    boarder->SetShared(true);
    EXPECT_EQ(boarder->PositionShift(), 10.0f);

    crew->SavePosition();
    ASSERT_TRUE(crew->MoveToRoom(2, -1, false));
    // Held while away from its slot, it needs a place until given one.
    crew->SetFrozen(true);
    EXPECT_TRUE(crew->NeedFrozenLocation());
    crew->SetFrozenLocation(true);
    EXPECT_FALSE(crew->NeedFrozenLocation());
    crew->SetFrozen(false);
    // Releasing the member does not clear the location mark, so code that needs a new place after
    // another freeze has to reset it itself.
    EXPECT_TRUE(crew->bFrozenLocation);

    // The saved place is room 0, from before the move order, so restoring also replaces the slot
    // reserved in room 2.
    EXPECT_TRUE(crew->RestorePosition());
    EXPECT_EQ(crew->GetCurrentSlot().roomId, 0);
}

}  // namespace

}  // namespace CrewMovement_test
