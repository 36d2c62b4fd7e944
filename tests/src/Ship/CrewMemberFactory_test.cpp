// labels: unit
// The crew registry: species by blueprint name, the recount by side with the
// clone-ready dead, the achievement for six species, lists, the clone-ready
// order and the removal of crew when a beacon is left.  Members whose
// answers matter are stand-ins that fix them, so each case states exactly
// who counts.

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace CrewMemberFactory_test {

namespace {

// Fills a crew registry with members whose answers are fixed and reads back its counts, lists and
// names. Most cases put Member objects straight into registry.crewMembers through the fixture's
// Add; the first goes through CreateCrewmember to see which species a blueprint name gives. Counts
// by side are refreshed by OnLoop, so a case that adds members calls it before reading them, while
// the lists need no such call. Ship tables and the achievement log are reset before each case, and
// the registry is restarted after it.
CrewBlueprint Blueprint(const std::string &name, const std::string &crewName = "")
{
    CrewBlueprint bp;
    bp.name = name;
    bp.crewName = TextString(crewName.empty() ? name : crewName, true);
    bp.crewNameLong = bp.crewName;
    return bp;
}

// A member whose victory count, presence and species are set by the test.
class Member : public CrewMember {
public:
    // The base gets a "human" blueprint whatever the species, since GetSpecies answers from kind.
    // The crew name is the species followed by the side, so Add(0, "rock") is named "rock0", the
    // text the name checks expect.
    Member(int side, const std::string &speciesName, bool counts = true)
        : CrewMember(Blueprint("human", speciesName + std::to_string(side)), side, false, nullptr),
          counts(counts), kind(speciesName)
    {
    }
    // As crew do: the dead count only while they wait for the clone bay.
    bool CountForVictory() override { return counts && (!out || clone_ready); }
    bool OutOfGame() override { return out; }
    std::string GetSpecies() override { return kind; }

    bool counts;
    bool out = false;
    std::string kind;
};

class CrewMemberFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 3);
        ResetAchievementLog();
    }
    void TearDown() override { registry.Restart(); }

    // Appends to the registry's own list without CreateCrewmember, so registry order is the order
    // of the Add calls. The returned pointer lets a case set the member's state afterwards and
    // compare identities.
    Member *Add(int side, const std::string &species, bool counts = true)
    {
        Member *m = new Member(side, species, counts);
        registry.crewMembers.push_back(m);
        return m;
    }

    ship_fixtures::RecordedGraphics graphics;
    CrewMemberFactory registry;
};

TEST_F(CrewMemberFactoryTest, SpeciesByExactNameAndUnknownOnesAsHumans)
{
    CrewBlueprint human = Blueprint("human", "Hana");
    // Distinctive levels: finding them on a member of unknown species shows that its blueprint
    // came from the table and not from the one passed in.
    human.skillLevel = {{1, 26}, {2, 26}, {3, 100}, {4, 116}, {5, 32}, {6, 14}};
    BlueprintManager::Blueprints.crewBlueprints["human"] = human;
    for (const char *name : {"human", "engi", "ghost", "energy", "rock", "mantis", "slug", "anaerobic", "crystal"}) {
        const CrewBlueprint bp = Blueprint(name, "X");
        CrewMember *m = registry.CreateCrewmember(&bp, 0, false);
        EXPECT_EQ(m->GetSpecies(), name);
        EXPECT_EQ(registry.crewMembers.back(), m);
    }
    // Case and spaces matter: "Engi" and "crystal " with its trailing space both fall back to
    // human, as does an empty name.
    for (const char *name : {"Engi", "dwarf", "", "crystal "}) {
        CrewBlueprint odd = Blueprint(name, "Odd");
        CrewMember *m = registry.CreateCrewmember(&odd, 1, true);
        EXPECT_EQ(m->GetSpecies(), "human") << name;
        // The human blueprint's look-up names it anew; the given name is dropped.
        EXPECT_NE(m->GetBlueprint().crewName.GetText(), "Odd") << name;
        EXPECT_EQ(m->GetBlueprint().skillLevel, human.skillLevel) << name;
    }
    EXPECT_EQ(registry.crewMembers.size(), 13u);
    BlueprintManager::Blueprints.crewBlueprints.erase("human");
}

TEST_F(CrewMemberFactoryTest, IsRaceKnowsTheEightPlayableSpeciesOnly)
{
    for (const char *yes : {"human", "engi", "ghost", "energy", "rock", "slug", "mantis", "anaerobic"}) {
        EXPECT_TRUE(CrewMemberFactory::IsRace(yes)) << yes;
    }
    // CreateCrewmember does build a crystal, yet IsRace refuses it, so the two do not accept the
    // same names.
    for (const char *no : {"crystal", "battle", "repair", "Human", "", "female"}) {
        EXPECT_FALSE(CrewMemberFactory::IsRace(no)) << no;
    }
}

TEST_F(CrewMemberFactoryTest, RecountCountsSidesAndTheCloneReadyDead)
{
    Add(0, "human");
    Add(0, "engi", false);  // a drone-like member that does not count
    Member *playerClone = Add(0, "rock");
    playerClone->out = true;
    playerClone->clone_ready = true;
    Member *playerGone = Add(0, "slug");
    playerGone->out = true;
    Add(1, "mantis");
    Add(2, "mantis");
    Member *enemyClone = Add(1, "engi");
    enemyClone->out = true;
    enemyClone->clone_ready = true;
    Member *enemyGone = Add(1, "engi");
    enemyGone->out = true;

    registry.OnLoop();
    // Player: human0 and the waiting rock0 make 2; the drone-like engi and the slug gone for good
    // drop out. Enemy: the mantises of sides 1 and 2 and the waiting engi make 3, so side 2 is
    // counted with the enemy.
    EXPECT_EQ(registry.GetPlayerCrewCount(), 2);
    EXPECT_EQ(registry.GetEnemyCrewCount(), 3);
    EXPECT_EQ(registry.GetEnemyCloneCount(), 1);
    // Here true asks for the enemy, while in GetCloneReadyList true asks for the player.
    EXPECT_EQ(registry.GetCrewCount(false), 2);
    EXPECT_EQ(registry.GetCrewCount(true), 3);
    EXPECT_EQ(registry.CountCloneReadyCrew(true), 1);
    EXPECT_EQ(registry.CountCloneReadyCrew(false), 1);
    EXPECT_EQ(registry.GetCrewNames(), (std::vector<std::string>{"human0", "rock0"}));
    EXPECT_TRUE(awardedAchievements.empty());

    // A restart leaves no count behind: before its first frame the next run's
    // ships would find their crew full and a generated enemy would get none.
    registry.Restart();
    EXPECT_EQ(registry.GetCrewCount(false), 0);
    EXPECT_EQ(registry.GetCrewCount(true), 0);
    EXPECT_EQ(registry.GetEnemyCloneCount(), 0);
}

TEST_F(CrewMemberFactoryTest, SixSpeciesGrantTheAchievementFiveDoNot)
{
    for (const char *species : {"human", "engi", "rock", "mantis", "slug"}) Add(0, species);
    // Neither may pass for the sixth species: this energy is on the enemy side and the ghost does
    // not count.
    Add(1, "energy");
    Add(0, "ghost", false);
    registry.OnLoop();
    EXPECT_TRUE(awardedAchievements.empty());
    Add(0, "energy");
    registry.OnLoop();
    EXPECT_EQ(awardedAchievements, (std::vector<std::string>{"ACH_UNITED_FEDERATION"}));
}

TEST_F(CrewMemberFactoryTest, ListsBySide)
{
    Member *a = Add(0, "human");
    Member *b = Add(1, "engi");
    Member *drone = Add(0, "battle", false);
    Member *c = Add(1, "rock");
    struct Case {
        int player;
        bool drones;
        std::vector<CrewMember *> crew, portraits;
    };
    // Player 0 and 1 pick one side, 2 takes both, and 3 and -1 give nothing. The drones flag adds
    // members that do not count, in registry order: with player 2 the battle drone comes between b
    // and c. The portrait list has no such flag and leaves the drone out.
    const Case cases[] = {
        {0, false, {a}, {a}},          {0, true, {a, drone}, {a}},        {1, false, {b, c}, {b, c}},
        {2, false, {a, b, c}, {a, b, c}}, {2, true, {a, b, drone, c}, {a, b, c}}, {3, true, {}, {}},
        {-1, false, {}, {}},
    };
    for (const Case &k : cases) {
        std::vector<CrewMember *> crew{b}, portraits;
        registry.GetCrewList(crew, k.player, k.drones);
        registry.GetCrewPortraitList(portraits, k.player);
        // Appended to what the list held.
        std::vector<CrewMember *> expected{b};
        expected.insert(expected.end(), k.crew.begin(), k.crew.end());
        EXPECT_EQ(crew, expected) << k.player << " " << k.drones;
        EXPECT_EQ(portraits, k.portraits) << k.player;
    }
}

TEST_F(CrewMemberFactoryTest, CloneReadyListIsOrderedByDeathNumberTiesInRegistryOrder)
{
    std::vector<Member *> dead;
    // Sorted, the numbers read 3, 3, 5, 7, 9, which are dead[1], dead[3], dead[2], dead[0] and
    // dead[4]. The two threes show that equal numbers must not change places.
    for (int number : {7, 3, 5, 3, 9}) {
        Member *m = Add(0, "human");
        m->out = true;
        m->clone_ready = true;
        m->iDeathNumber = number;
        dead.push_back(m);
    }
    Member *enemy = Add(1, "human");
    enemy->out = true;
    enemy->clone_ready = true;
    // The lowest number of the lot, so it would head the player's list if the side were ignored.
    enemy->iDeathNumber = 1;
    Member *notReady = Add(0, "human");
    notReady->out = true;
    notReady->iDeathNumber = 2;

    std::vector<CrewMember *> list;
    registry.GetCloneReadyList(list, true);
    EXPECT_EQ(list, (std::vector<CrewMember *>{dead[1], dead[3], dead[2], dead[0], dead[4]}));
    std::vector<CrewMember *> enemies;
    registry.GetCloneReadyList(enemies, false);
    EXPECT_EQ(enemies, (std::vector<CrewMember *>{enemy}));
}

TEST_F(CrewMemberFactoryTest, RandomFriendlyNameComesFromCountingPlayerCrewOfTheRace)
{
    EXPECT_EQ(registry.GetRandomFriendlyName(""), (std::pair<std::string, bool>{"Name Find Failed", true}));
    Add(1, "engi");
    Add(0, "engi", false);
    Member *rock = Add(0, "rock");
    // The second half of the answer follows male, so false tells a real pick from the failed
    // look-up, which answers true.
    rock->blueprint.male = false;
    EXPECT_EQ(registry.GetRandomFriendlyName("engi"), (std::pair<std::string, bool>{"Name Find Failed", true}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(registry.GetRandomFriendlyName(""), (std::pair<std::string, bool>{"rock0", false}));
        EXPECT_EQ(registry.GetRandomFriendlyName("rock"), (std::pair<std::string, bool>{"rock0", false}));
    }
}

TEST_F(CrewMemberFactoryTest, LeavingABeaconKeepsPlayerCrewIntrudersAndCloneReadyDead)
{
    Member *player = Add(0, "human");
    Member *boarder = Add(0, "engi");
    boarder->currentShipId = 1;  // player crew still aboard the enemy ship
    Member *enemyAboard = Add(1, "mantis");
    Member *intruder = Add(1, "mantis");
    // An enemy is kept for standing on ship 0; enemyAboard, left on the ship it was made with,
    // goes.
    intruder->currentShipId = 0;
    Member *playerGone = Add(0, "slug");
    playerGone->out = true;
    Member *playerClone = Add(0, "rock");
    playerClone->out = true;
    playerClone->clone_ready = true;
    Member *enemyClone = Add(1, "rock");
    enemyClone->out = true;
    enemyClone->clone_ready = true;
    (void)enemyAboard;
    (void)playerGone;

    registry.RemoveExcessCrew();
    EXPECT_EQ(registry.crewMembers, (std::vector<CrewMember *>{player, boarder, intruder, playerClone}));
    // Read without a call to OnLoop, so RemoveExcessCrew must leave the counts fresh itself:
    // player, boarder and playerClone make 3, the intruder 1.
    EXPECT_EQ(registry.GetPlayerCrewCount(), 3);
    EXPECT_EQ(registry.GetEnemyCrewCount(), 1);
}

}  // namespace

}  // namespace CrewMemberFactory_test
