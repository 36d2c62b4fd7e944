// labels: unit
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/RewardGenerator.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RewardGenerator_test {

namespace {

// These tests work on global state: the random source, the difficulty setting and the blueprint
// table. SetUp brings all three to a known start and TearDown resets them, so a test may change
// any of them without touching the next one.
class RewardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(true);
        Globals::RNG.SetSeed(1);
        Settings::SetDifficulty(1);
        // Assigning a new manager drops whatever was loaded before. With one weapon, one drone and
        // one augment in the table, an item pick has a single candidate, so the expected item
        // holds for any value drawn.
        BlueprintManager::Blueprints = BlueprintManager();
        BlueprintManager::Blueprints.ReadBlueprintDocument(R"(<Zarvel>
            <weaponBlueprint name="W"><type>LASER</type><rarity>1</rarity></weaponBlueprint>
            <droneBlueprint name="D"><type>COMBAT</type><rarity>1</rarity></droneBlueprint>
            <augBlueprint name="A"><rarity>1</rarity></augBlueprint></Zarvel>)",
                                                            "data/blueprints.xml");
    }
    void TearDown() override
    {
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(false);
        Settings::SetDifficulty(1);
    }

    // The reward with the given draws queued; every queued draw must be taken.
    static ResourceEvent Reward(const std::string &kind, int level, std::initializer_list<int> draws, int worldLevel = 0)
    {
        // The reset takes the draw count back to zero, so the check below counts the draws of this
        // reward alone.
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest(draws);
        ResourceEvent r;
        RewardGenerator::GenerateReward(r, RewardDesc{kind, level}, worldLevel);
        // A failing ASSERT returns without a value, which a function returning an event cannot do,
        // so the count is checked with EXPECT.
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(draws.size())) << kind << " " << level;
        return r;
    }

    static bool HasItem(const ResourceEvent &r) { return r.weapon || r.drone || r.augment; }
};

TEST_F(RewardTest, SingleResourceKindsAtTheirBounds)
{
    // The scrap draw, modulo 501, adds thousandths to the start of the level's range: draw 250 at
    // level 2 gives 1.3 + 0.25 = 1.55. At level 3 the first draw modulo 3 is the level used, so 2
    // gives level 2 and 3 gives level 0.
    const struct {
        const char *kind;
        int level;
        std::initializer_list<int> draws;
        int scrap, fuel, missiles, drones;
    } cases[] = {
        // 0.8 × 15 = 12 up to 1.3 × 15 = 19.5, truncated.
        {"scrap_only", 1, {0}, 12, 0, 0, 0},
        {"scrap_only", 1, {500}, 19, 0, 0, 0},
        // A modulus of 501: the top of the range is 1300, not 1299.
        {"scrap_only", 1, {501}, 12, 0, 0, 0},
        {"scrap_only", 0, {200}, 10, 0, 0, 0},  // 0.7 × 15 = 10.5
        {"missiles", 2, {0, 0}, 19, 0, 4, 0},
        {"missiles", 2, {250, 4}, 23, 0, 8, 0},  // 1.55 × 15 = 23.25
        {"fuel_only", 0, {0}, 0, 1, 0, 0},
        {"fuel_only", 0, {2}, 0, 3, 0, 0},
        {"fuel", 1, {0, 2}, 12, 4, 0, 0},
        {"droneparts_only", 0, {12345}, 0, 0, 0, 1},
        {"droneparts_only", 1, {12345}, 0, 0, 0, 1},
        {"droneparts", 2, {0, 1}, 19, 0, 0, 2},
        {"missiles_only", 1, {1}, 0, 0, 3, 0},
        // Random: the level is drawn first.
        {"scrap_only", 3, {2, 0}, 19, 0, 0, 0},
        {"scrap_only", 3, {3, 0}, 7, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const ResourceEvent r = Reward(c.kind, c.level, c.draws);
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.level));
        EXPECT_EQ(r.scrap, c.scrap);
        EXPECT_EQ(r.fuel, c.fuel);
        EXPECT_EQ(r.missiles, c.missiles);
        EXPECT_EQ(r.drones, c.drones);
        EXPECT_FALSE(HasItem(r));
    }
}

TEST_F(RewardTest, DifficultyMovesTheWorldLevel)
{
    // The scrap base is 15 plus 6 for each world level, after easy adds a level and hard takes one
    // away. Easy at world level 1 counts as 2: 15 + 12 = 27, halved to 13.5 and cut to 13.
    const struct {
        int difficulty, worldLevel, scrap;
    } cases[] = {
        {0, 0, 10},  // 0.5 × 21
        {1, 0, 7},   // 0.5 × 15
        {2, 0, 7},   // not below level 0
        {2, 1, 7},
        {1, 1, 10},  // 0.5 × 21
        {0, 1, 13},  // 0.5 × 27
        {1, 9, 34},  // 0.5 × 69
    };
    for (const auto &c : cases) {
        Settings::SetDifficulty(c.difficulty);
        EXPECT_EQ(Reward("scrap_only", 0, {0}, c.worldLevel).scrap, c.scrap) << c.difficulty << " " << c.worldLevel;
    }
}

TEST_F(RewardTest, NoRewardAndUnknownKindsChangeNothing)
{
    // Values other than zero make a stray write visible; a reward that wrote 0 over a fresh event
    // would pass unnoticed.
    ResourceEvent before;
    before.scrap = 100;
    before.fuel = -2;
    for (const auto &[kind, level] : std::vector<std::pair<std::string, int>>{{"standard", -1}, {"", 0}, {"bogus", 2}, {"scrap", 1}}) {
        Globals::RNG.ResetForTest();
        ResourceEvent r = before;
        RewardGenerator::GenerateReward(r, RewardDesc{kind, level}, 3);
        EXPECT_EQ(r.scrap, 100) << kind;
        EXPECT_EQ(r.fuel, -2) << kind;
        EXPECT_FALSE(HasItem(r)) << kind;
        EXPECT_EQ(Globals::RNG.DrawCount(), 0) << kind;
    }
    // Writes replace what is there.
    ResourceEvent r = before;
    // Draw 0 gives 1 fuel. The -2 is overwritten, not added to, and the scrap stays because this
    // kind does not write it.
    Globals::RNG.QueueForTest({0});
    RewardGenerator::GenerateReward(r, RewardDesc{"fuel_only", 0}, 0);
    EXPECT_EQ(r.fuel, 1);
    EXPECT_EQ(r.scrap, 100);
}

TEST_F(RewardTest, StandardAndStuffSecondaries)
{
    // standard: scrap at the level; fuel, then fuel again (drawn anew), then
    // missiles, both at level 0; no item.
    ResourceEvent r = Reward("standard", 2, {0, 0, 0, 1, 2, 1, 50});
    // Both kinds are picked before either amount is drawn. After the scrap draw, 0, 0 and 1 pick
    // fuel, fuel again and missiles; then 2 gives 1 + 2 fuel, 1 gives 1 + 1 missiles, and 50 is
    // the item roll, which misses.
    EXPECT_EQ(r.scrap, 19);
    EXPECT_EQ(r.fuel, 3);
    EXPECT_EQ(r.missiles, 2);
    EXPECT_EQ(r.drones, 0);
    EXPECT_FALSE(HasItem(r));
    // stuff: scrap at level 0, the secondaries at the level.
    r = Reward("stuff", 2, {0, 2, 1, 1, 3, 6});
    // Here 2 and 1 pick drone parts and missiles, 1 and 3 set their amounts, and the closing 6 is
    // the first roll outside a six per cent chance.
    EXPECT_EQ(r.scrap, 7);
    EXPECT_EQ(r.drones, 2);
    EXPECT_EQ(r.missiles, 7);
    EXPECT_EQ(r.fuel, 0);

    for (int seed = 1; seed <= 2000; ++seed) {
        Globals::RNG.SetSeed(seed);
        ResourceEvent s;
        RewardGenerator::GenerateReward(s, RewardDesc{"standard", 1}, 0);
        const int secondaries = (s.fuel > 0) + (s.missiles > 0) + (s.drones > 0);
        // The second kind must differ from the first, so exactly two amounts are above zero.
        // ASSERT stops at the first bad seed instead of reporting up to 2000.
        ASSERT_EQ(secondaries, 2) << seed;
        // Level 0 whatever the reward level.
        ASSERT_LE(s.fuel, 3);
        ASSERT_LE(s.missiles, 2);
    }
    for (int i = 0; i < 50; ++i) {
        const std::string block = RewardGenerator::resourceStrings[i % 3];
        EXPECT_NE(RewardGenerator::GetResource(block), block);
    }
    Globals::RNG.ResetForTest();
    RewardGenerator::GetResource("");
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);
}

TEST_F(RewardTest, ItemRewards)
{
    // "stuff" rolled an item: an augment, and its scrap drawn again at level 2.
    ResourceEvent r = Reward("stuff", 2, {0, 0, 1, 0, 0, 5, 2, 0, 0});
    // Roll 5 is inside the six per cent and 2 picks an augment. The last two zeros pick the
    // blueprint and draw the scrap, which replaces the 7 of level 0.
    EXPECT_EQ(r.fuel, 3);
    EXPECT_EQ(r.missiles, 4);
    ASSERT_NE(r.augment, nullptr);
    EXPECT_EQ(r.augment->name, "A");
    EXPECT_EQ(r.scrap, 19);

    for (const auto &[kind, type] : std::vector<std::pair<std::string, int>>{{"weapon", 0}, {"drone", 1}, {"augment", 3}}) {
        r = Reward(kind, 1, {0, 500});
        EXPECT_EQ(r.scrap, 19) << kind;
        // The three pointer types have no common type of their own, so each is cast to the base
        // before the conditional can choose between them.
        const Blueprint *item = type == 0 ? static_cast<const Blueprint *>(r.weapon)
                                : type == 1 ? static_cast<const Blueprint *>(r.drone)
                                            : static_cast<const Blueprint *>(r.augment);
        ASSERT_NE(item, nullptr) << kind;
        EXPECT_EQ(item->GetType(), type);
    }

    // Already holding a weapon: the roll of an item gives nothing more.
    Globals::RNG.ResetForTest();
    // The sixth draw, 0, does roll an item. With the weapon held, no draw for an item kind or new
    // scrap follows, which the count of 6 proves.
    Globals::RNG.QueueForTest({0, 0, 1, 0, 0, 0});
    ResourceEvent held;
    held.weapon = BlueprintManager::Blueprints.GetWeaponBlueprint("W");
    RewardGenerator::GenerateReward(held, RewardDesc{"standard", 1}, 0);
    EXPECT_EQ(Globals::RNG.DrawCount(), 6);
    EXPECT_EQ(held.scrap, 12);
    EXPECT_EQ(held.drone, nullptr);
    EXPECT_EQ(held.augment, nullptr);
    // A weapon of no type holds nothing.
    Globals::RNG.ResetForTest();
    ResourceEvent typeless;
    typeless.weapon = BlueprintManager::Blueprints.GetWeaponBlueprint("NO_SUCH");
    RewardGenerator::GenerateReward(typeless, RewardDesc{"drone", 0}, 0);
    EXPECT_NE(typeless.drone, nullptr);
}

TEST_F(RewardTest, ItemChanceOverManyDraws)
{
    // The deviation is the square root of n × p × (1 - p). For 3 per cent that is 20,000 × 0.03 ×
    // 0.97 = 582, a root of about 24.1, and four times that rounds up to 97.
    const struct {
        const char *kind;
        int low, high;  // 3 and 6 per cent of 20,000, ± 4 standard deviations
    } cases[] = {{"standard", 600 - 97, 600 + 97}, {"stuff", 1200 - 135, 1200 + 135}};
    for (const auto &c : cases) {
        // A fixed seed makes the count the same on every run, so the bounds cannot fail by chance.
        Globals::RNG.SetSeed(12345);
        int items = 0;
        for (int i = 0; i < 20000; ++i) {
            // Each pass needs a new event, because an item already held would block the next one.
            ResourceEvent r;
            RewardGenerator::GenerateReward(r, RewardDesc{c.kind, 0}, 0);
            items += HasItem(r);
        }
        EXPECT_GE(items, c.low) << c.kind;
        EXPECT_LE(items, c.high) << c.kind;
    }
}

}  // namespace

}  // namespace RewardGenerator_test
