// labels: unit
// The augmentation and equipment registry of the two sides.

#include "Ship/ShipObject.h"

#include <gtest/gtest.h>

#include "Gameplay/World/BlueprintManager.h"
#include "ship_fixtures.h"

namespace ShipObject_test {

namespace {

using Names = std::vector<std::string>;

// The registry lives in static tables that all ShipObjects share, so each test begins and ends
// with a reset. Without it, augmentations added by one test would count against the limit of three
// in the next.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        BlueprintManager::Blueprints.augmentBlueprints["SCRAP_COLLECTOR"].value = 0.25f;
        BlueprintManager::Blueprints.augmentBlueprints["AUTO_COOLDOWN"].value = 0.1f;
        // A blueprint list groups several names under one. HasEquipment treats such a name
        // differently from a plain one, as the list test below shows.
        BlueprintManager::Blueprints.blueprintLists["LIST_BEAMS"] = {"BEAM_1", "BEAM_2", "BEAM_3"};
    }
    void TearDown() override
    {
        BlueprintManager::Blueprints.augmentBlueprints.clear();
        BlueprintManager::Blueprints.blueprintLists.clear();
        ship_fixtures::ResetShipTables();
    }
};

// A ShipObject holds no equipment of its own but reads and writes an entry of shipInfoList. Side 0
// maps to entry 1, and the other ids used here map to entry 0, the reverse of what the index
// suggests.
TEST_F(Registry, SideZeroUsesEntryOneAndEveryOtherSideSharesEntryZero)
{
    ShipObject player(0), enemy(1), other(2);
    EXPECT_TRUE(other.AddAugmentation("A"));
    EXPECT_EQ(enemy.HasAugmentation("A"), 1);
    EXPECT_EQ(player.HasAugmentation("A"), 0);
    EXPECT_EQ(ShipObject::shipInfoList[0].HasAugmentation("A"), 1);

    player.AddEquipment("LASER");
    EXPECT_EQ(ShipObject::shipInfoList[1].HasEquipment("LASER"), 1);
    EXPECT_EQ(enemy.HasEquipment("LASER"), 0);

    // Clearing goes through the shared entry, so what was added through other disappears too,
    // while the player's entry is untouched.
    enemy.ClearShipInfo();
    EXPECT_EQ(other.GetAugmentationCount(), 0);
    EXPECT_EQ(player.HasEquipment("LASER"), 1);
}

TEST_F(Registry, AtMostThreeAugmentationsAndTheFourthChangesNothing)
{
    ShipObject ship(0);
    EXPECT_EQ(ship.GetAugmentationCount(), 0);
    EXPECT_TRUE(ship.GetAugmentationList().empty());
    // Copies of one name each take a place, so three of the same kind already fill the ship.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ship.AddAugmentation("A"));
    EXPECT_FALSE(ship.AddAugmentation("B"));
    EXPECT_EQ(ship.GetAugmentationCount(), 3);
    EXPECT_EQ(ship.HasAugmentation("A"), 3);
    EXPECT_EQ(ship.HasEquipment("A"), 3);
    EXPECT_EQ(ShipObject::shipInfoList[1].augList.count("B"), 0u);
    // An accepted augmentation is entered in both tables. A refused one must reach neither, or the
    // equipment would claim something the ship does not have.
    EXPECT_EQ(ShipObject::shipInfoList[1].equipList.count("B"), 0u);
}

TEST_F(Registry, ValueIsTheBlueprintValueTimesTheCopies)
{
    ShipObject ship(1);
    EXPECT_EQ(ship.GetAugmentationValue("SCRAP_COLLECTOR"), 0.0f);
    ship.AddAugmentation("SCRAP_COLLECTOR");
    ship.AddAugmentation("SCRAP_COLLECTOR");
    ship.AddAugmentation("NO_SUCH_AUGMENT");
    // Two copies at 0.25 give 0.5. A nonzero value needs both a copy and a blueprint: the next two
    // names each lack one of them and answer 0.
    EXPECT_FLOAT_EQ(ship.GetAugmentationValue("SCRAP_COLLECTOR"), 0.5f);
    EXPECT_EQ(ship.GetAugmentationValue("NO_SUCH_AUGMENT"), 0.0f);
    EXPECT_EQ(ship.GetAugmentationValue("AUTO_COOLDOWN"), 0.0f);
    // Queries leave no entry behind.
    EXPECT_EQ(ShipObject::shipInfoList[0].augList.count("AUTO_COOLDOWN"), 0u);
}

TEST_F(Registry, ListIsInByteOrderWithRepeats)
{
    ShipObject ship(0);
    ship.AddAugmentation("b");
    ship.AddAugmentation("B");
    ship.AddAugmentation("B");
    // The order comes from the names, not from the time of adding: capital B sorts before small b,
    // and two copies appear as two entries.
    EXPECT_EQ(ship.GetAugmentationList(), (Names{"B", "B", "b"}));
}

TEST_F(Registry, ListNamesAnswerAFlagAndPlainNamesTheirCount)
{
    ShipObject ship(0);
    EXPECT_EQ(ship.HasEquipment("LIST_BEAMS"), 0);
    ship.AddEquipment("BEAM_1");
    ship.AddEquipment("BEAM_3");
    ship.AddEquipment("BEAM_3");
    // Three beams are aboard, yet the list name answers 1, because it only tells whether at least
    // one member is present. A plain name gives its true count.
    EXPECT_EQ(ship.HasEquipment("LIST_BEAMS"), 1);
    EXPECT_EQ(ship.HasEquipment("BEAM_3"), 2);
    // The entry's own form has no list test.
    EXPECT_EQ(ShipObject::shipInfoList[1].HasEquipment("LIST_BEAMS"), 0);
    ship.SetEquipmentLevel("BEAM_1", 0);
    ship.RemoveEquipment("BEAM_3", true);
    EXPECT_EQ(ship.HasEquipment("LIST_BEAMS"), 0);
    // Both beams are down to 0 but their entries remain. The list test must therefore look at the
    // counts, not at whether a name is in the table.
    EXPECT_EQ(ShipObject::shipInfoList[1].equipList.size(), 2u);
}

TEST_F(Registry, RemovalsStopAtZeroAndKeepTheEntry)
{
    ShipObject ship(0);
    ShipInfo &info = ShipObject::shipInfoList[1];
    ship.RemoveAugmentation("A");
    EXPECT_EQ(ship.GetAugmentationCount(), 0);
    // Removing a name that was never added must not create an entry for it, as a plain map access
    // would.
    EXPECT_TRUE(info.augList.empty());

    ship.AddAugmentation("A");
    ship.RemoveAugmentation("A");
    ship.RemoveAugmentation("A");
    EXPECT_EQ(ship.GetAugmentationCount(), 0);
    // The second removal finds a count of 0 and leaves it there; a count of -1 would spoil later
    // sums. The emptied entry stays in both tables.
    EXPECT_EQ(info.augList.at("A"), 0);
    EXPECT_EQ(info.equipList.at("A"), 0);
    EXPECT_TRUE(ship.GetAugmentationList().empty());

    struct Case {
        int start;
        bool completely;
        int left;
    } cases[] = {{3, true, 0}, {3, false, 2}, {0, false, 0}, {0, true, 0}};
    // A complete removal takes 3 to 0, a single one takes 3 to 2, and either leaves 0 as it is.
    // The level is set anew each time, so the cases do not depend on one another.
    for (const Case &c : cases) {
        ship.SetEquipmentLevel("W", c.start);
        ship.RemoveEquipment("W", c.completely);
        EXPECT_EQ(ship.HasEquipment("W"), c.left) << c.start << " " << c.completely;
    }
    ship.RemoveEquipment("ABSENT", false);
    EXPECT_EQ(info.equipList.count("ABSENT"), 0u);
}

TEST_F(Registry, SlotFormReplacesInsideTheListAndOnlyAddsOutsideIt)
{
    ShipObject ship(0);
    ship.AddAugmentation("A");
    ship.AddAugmentation("B");
    // The slot is a position in the sorted list, so 1 names B, which is replaced. Position 5 lies
    // outside the list, so D is simply added while there is room.
    ship.AddAugmentation("C", 1);
    EXPECT_EQ(ship.GetAugmentationList(), (Names{"A", "C"}));
    ship.AddAugmentation("D", 5);
    EXPECT_EQ(ship.GetAugmentationList(), (Names{"A", "C", "D"}));
    // Full and out of range: nothing changes.
    ship.AddAugmentation("E", -1);
    EXPECT_EQ(ship.GetAugmentationList(), (Names{"A", "C", "D"}));
    // Full and in range: the old one goes, the new one fits.
    ship.AddAugmentation("E", 0);
    EXPECT_EQ(ship.GetAugmentationList(), (Names{"C", "D", "E"}));
}

}  // namespace

}  // namespace ShipObject_test
