// labels: unit
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace BlueprintLookups_test {

namespace {

// Captured log lines sit at namespace scope because collect is a plain function with no fixture to
// write into. SetUp empties the vector, and tests clear it again where they count from a later
// point.
std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

// The random generator, the text library's language and the settings are globals, so they are put
// back both before and after each test; otherwise a test that fails with the DLC flag on would
// change the next one. The store needs no reset because googletest builds a new fixture object for
// each test.
class BlueprintLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        SetLogSink(collect);
        Globals::RNG.ResetForTest();
        Globals::Library.SetLanguage("");
        Settings::settings.bDlcEnabled = false;
    }
    void TearDown() override
    {
        SetLogSink(nullptr);
        Globals::RNG.ResetForTest();
        Globals::Library.SetLanguage("");
        Settings::settings.bDlcEnabled = false;
    }

    // Supplies the root element, so tests pass just its children. Calls add up: a second Read
    // extends what the store already holds.
    void Read(const std::string &content) { store.ReadBlueprintDocument("<Zarvel>" + content + "</Zarvel>", "t.xml"); }
    // Counts draws since the last ResetForTest. Tests compare it with the number queued, to show
    // that a lookup used exactly the expected randomness, or none.
    static long long Draws() { return Globals::RNG.DrawCount(); }

    BlueprintManager store;
};

TEST_F(BlueprintLookups, WeaponDroneAugmentByNameAndList)
{
    // "L" is deliberately both a weapon and a list, so the cases below can tell a drawn member
    // from the fallback to the weapon of the same name.
    Read(R"(<weaponBlueprint name="W1"/><weaponBlueprint name="W2"/><weaponBlueprint name="L"/>
            <droneBlueprint name="D1"/><augBlueprint name="A1"><value>1.5</value></augBlueprint>
            <blueprintList name="L"><n>X</n><n>W2</n><n>INNER</n></blueprintList>
            <blueprintList name="INNER"><n>W1</n></blueprintList>
            <blueprintList name="EMPTY"/>
            <blueprintList name="OVERRIDE_L"><n>W1</n></blueprintList>)");
    // An unknown name yields a placeholder rather than null, and the same object each time, which
    // is why its address can be compared later.
    const WeaponBlueprint *dummy = store.GetWeaponBlueprint("nothing");
    EXPECT_EQ(dummy->name, "");
    EXPECT_EQ(dummy->type, -1);
    EXPECT_EQ(store.GetWeaponBlueprint("other unknown"), dummy);
    EXPECT_EQ(Draws(), 0);

    // A drawn member that is no weapon falls back to the list's own name; a
    // list member is not followed further; the override never applies here.
    Settings::settings.bDlcEnabled = true;
    // Draws are taken modulo the three members X, W2, INNER: 1 and 4 both give W2, 0 gives X,
    // which is no weapon, and 2 gives INNER, which is only a list. Had the override been used, W1
    // would appear.
    const struct {
        int draw;
        const char *expected;
    } cases[] = {{1, "W2"}, {0, "L"}, {2, "L"}, {4, "W2"}};
    for (const auto &c : cases) {
        Globals::RNG.QueueForTest({c.draw});
        EXPECT_EQ(store.GetWeaponBlueprint("L")->name, c.expected) << c.draw;
    }
    EXPECT_EQ(Draws(), 4);
    // GetBlueprintList, unlike the weapon lookup above, does swap in the OVERRIDE_ list while the
    // DLC flag is on.
    EXPECT_EQ(store.GetBlueprintList("L"), std::vector<std::string>{"W1"});
    Settings::settings.bDlcEnabled = false;
    EXPECT_EQ(store.GetBlueprintList("L"), (std::vector<std::string>{"X", "W2", "INNER"}));
    EXPECT_TRUE(store.GetBlueprintList("none").empty());

    // An empty list has nothing to draw from, so the result is the placeholder and the draw count
    // stays at 4 to the end of the test.
    EXPECT_EQ(store.GetWeaponBlueprint("EMPTY"), dummy);
    EXPECT_EQ(store.GetDroneBlueprint("D1")->name, "D1");
    // Each kind has its own names: W1 exists as a weapon but is unknown as a drone, and as an
    // augment its value reads 0.
    EXPECT_EQ(store.GetDroneBlueprint("W1")->name, "");
    EXPECT_EQ(store.GetAugmentBlueprint("A1")->name, "A1");
    EXPECT_EQ(store.GetAugmentValue("A1"), 1.5f);
    EXPECT_EQ(store.GetAugmentValue("W1"), 0.0f);
    EXPECT_EQ(Draws(), 4);
}

TEST_F(BlueprintLookups, ItemsAndSystems)
{
    // The list named "fuel" must not disturb the item of that name: item lookups ignore lists and
    // draw nothing.
    Read(R"(<itemBlueprint name="fuel"><type>ITEM_FUEL</type></itemBlueprint>
            <systemBlueprint name="engines"/><systemBlueprint name="oxygen"/><systemBlueprint name="shields"/>
            <blueprintList name="fuel"><n>x</n></blueprintList>)");
    EXPECT_EQ(store.GetItemBlueprint("fuel")->type, 1);
    EXPECT_EQ(store.GetItemBlueprint("none")->type, -1);
    EXPECT_EQ(store.GetSystemBlueprint("oxygen")->name, "oxygen");
    EXPECT_EQ(store.GetSystemBlueprint("pilot")->name, "");
    EXPECT_EQ(Draws(), 0);
    // With three systems, 4 mod 3 = 1 picks the second, oxygen. With one item, 1 mod 1 = 0 picks
    // fuel, and the draw is still spent.
    Globals::RNG.QueueForTest({4, 1});
    EXPECT_EQ(store.GetRandomSystem()->name, "oxygen");
    EXPECT_EQ(store.GetRandomItem()->type, 1);
    EXPECT_EQ(Draws(), 2);

    BlueprintManager empty;
    // The placeholders are shared between managers, not owned by one: the empty manager returns
    // the same address as the filled one. Having nothing to choose from also costs no draw.
    EXPECT_EQ(empty.GetRandomSystem(), store.GetSystemBlueprint("pilot"));
    EXPECT_EQ(empty.GetRandomItem(), store.GetItemBlueprint("none"));
    EXPECT_EQ(Draws(), 2);
}

TEST_F(BlueprintLookups, ShipsBySectorAndList)
{
    Read(R"(<shipBlueprint name="DEFAULT" layout="d" img="d"/>
            <shipBlueprint name="S1" layout="a" img="a"><maxSector>2</maxSector></shipBlueprint>
            <shipBlueprint name="S2" layout="b" img="b"><minSector>4</minSector><maxSector>6</maxSector></shipBlueprint>
            <blueprintList name="SL"><n>S1</n><n>S2</n></blueprintList>
            <blueprintList name="NL"><n>SL</n><n>S1</n></blueprintList>
            <blueprintList name="LOOP"><n>LOOP</n></blueprintList>
            <blueprintList name="NONE"/>
            <blueprintList name="OVERRIDE_SL"><n>S2</n></blueprintList>)");
    EXPECT_EQ(store.GetShipBlueprint("S1")->blueprintName, "S1");
    // The sector filters list members only. A ship asked for by its own name comes back even in
    // sector 5, past its maxSector of 2.
    EXPECT_EQ(store.GetShipBlueprint("S1", 5)->blueprintName, "S1");
    EXPECT_EQ(store.GetShipBlueprint("unknown")->blueprintName, "DEFAULT");
    EXPECT_EQ(Draws(), 0);

    // Sector -1 means no filter. The draw is taken modulo the members that fit, so in sector 5 the
    // 7 becomes 7 mod 1 = 0, S2. For NL with {1, 0}, the nested SL first resolves to S2, then 0
    // picks that first entry; with {0, 1} the second entry, S1, is picked directly.
    const struct {
        const char *name;
        int sector;
        std::initializer_list<int> draws;
        const char *expected;
    } cases[] = {
        {"SL", -1, {1}, "S2"},
        {"SL", 5, {7}, "S2"},         // only S2 fits sector 5
        {"SL", 2, {0}, "S1"},
        {"SL", 3, {1}, "S2"},         // nothing fits: any member, resolved for any sector
        {"NL", -1, {1, 0}, "S2"},     // the inner list draws first
        {"NL", -1, {0, 1}, "S1"},
        {"NL", 5, {9, 0}, "S2"},
    };
    for (const auto &c : cases) {
        // Resetting per case drops leftover queued values and restarts the count, so the check on
        // Draws covers this case alone.
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest(c.draws);
        EXPECT_EQ(store.GetShipBlueprint(c.name, c.sector)->blueprintName, c.expected) << c.name << " " << c.sector;
        EXPECT_EQ(Draws(), static_cast<long long>(c.draws.size())) << c.name << " " << c.sector;
    }

    Settings::settings.bDlcEnabled = true;
    // The override list holds only S2, which does not fit sector 1, so the rule for "nothing fits"
    // applies to the override's members, not to the original list.
    Globals::RNG.QueueForTest({0});
    EXPECT_EQ(store.GetShipBlueprint("SL", 1)->blueprintName, "S2");
    Settings::settings.bDlcEnabled = false;

    // Faulty data: an empty list, a list containing itself.
    EXPECT_EQ(store.GetShipBlueprint("NONE")->blueprintName, "DEFAULT");
    // The self-reference has to end in the default ship instead of endless recursion. The count of
    // two log lines covers the whole test so far.
    EXPECT_EQ(store.GetShipBlueprint("LOOP")->blueprintName, "DEFAULT");
    EXPECT_EQ(logged.size(), 2u);

    // The map points at the store's own blueprints rather than copies, as the address comparison
    // shows. Lists are not in it, so three ships remain, DEFAULT among them.
    std::map<std::string, const ShipBlueprint *> all = store.GetShipBlueprints();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all["S2"], store.GetShipBlueprint("S2"));

    // Without a DEFAULT ship: one empty ship, logged.
    store.shipBlueprints.erase("DEFAULT");
    logged.clear();
    // The fallback is itself looked up by name, so once DEFAULT is gone both an unknown name and
    // "DEFAULT" reach one shared empty ship, whose crew limit is 8.
    const ShipBlueprint *empty = store.GetShipBlueprint("unknown");
    EXPECT_EQ(empty->blueprintName, "");
    EXPECT_EQ(empty->maxCrew, 8);
    EXPECT_EQ(store.GetShipBlueprint("DEFAULT"), empty);
    EXPECT_EQ(logged.size(), 2u);
}

class RandomItemsTest : public BlueprintLookups {
protected:
    void SetUp() override
    {
        // The base SetUp must run first to reset the globals; the weapons are then read into the
        // still empty store.
        BlueprintLookups::SetUp();
        Read(R"(<weaponBlueprint name="A"><rarity>1</rarity></weaponBlueprint>
                <weaponBlueprint name="B"><rarity>1</rarity></weaponBlueprint>
                <weaponBlueprint name="C"><rarity>1</rarity></weaponBlueprint>
                <weaponBlueprint name="D"><rarity>5</rarity></weaponBlueprint>
                <weaponBlueprint name="E"><rarity>0</rarity></weaponBlueprint>)");
    }

    // Returns the names in the order drawn. The reset comes first, so a following Draws() counts
    // this pick only.
    std::vector<std::string> Pick(std::initializer_list<int> draws, int count)
    {
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest(draws);
        std::vector<std::string> names;
        for (const WeaponBlueprint *w : store.GetRandomWeapon(count)) names.push_back(w->name);
        return names;
    }
};

// A weapon weighs 6 minus its rarity, and r is the draw modulo the weight sum, plus 1. The sum is
// 16, so draw 26 gives r = 11, D. A chosen weapon's weight leaves the sums: after A, draw 0 gives
// r = 1, which now falls on B.
TEST_F(RandomItemsTest, TreeWalk)
{
    // Weights 5, 5, 5, 1 in a tree A(B(D), C): r 1-5 A, 6-10 B, 11 D, 12-16 C.
    const struct {
        std::initializer_list<int> draws;
        std::vector<std::string> expected;
    } cases[] = {
        {{0}, {"A"}},  {{4}, {"A"}},  {{5}, {"B"}},  {{9}, {"B"}},  {{10}, {"D"}},
        {{11}, {"C"}}, {{15}, {"C"}}, {{16}, {"A"}}, {{26}, {"D"}},
        // After D the root holds 15: 11 now reaches C.
        {{10, 10}, {"D", "C"}},
        {{0, 0}, {"A", "B"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Pick(c.draws, static_cast<int>(c.expected.size())), c.expected) << *c.draws.begin();
        EXPECT_EQ(Draws(), static_cast<long long>(c.expected.size()));
    }
}

TEST_F(RandomItemsTest, NeverRepeatsNorDrawsRarityZero)
{
    int rareFirst = 0;
    // Sixteen is the full weight sum, so the first draw visits every possible r once, and the
    // second covers all that remains after the first weapon is taken.
    for (int first = 0; first < 16; ++first) {
        for (int second = 0; second < 16; ++second) {
            const std::vector<std::string> names = Pick({first, second}, 2);
            ASSERT_EQ(names.size(), 2u);
            EXPECT_NE(names[0], names[1]) << first << " " << second;
            EXPECT_NE(names[0], "E");
            EXPECT_NE(names[1], "E");
        }
        rareFirst += Pick({first}, 1) == std::vector<std::string>{"D"};
    }
    // D has weight 1 of 16, so exactly one first draw may select it.
    EXPECT_EQ(rareFirst, 1);

    // Beyond the eligible four: fewer answers, no further draw.
    EXPECT_EQ(Pick({0, 0, 0, 0, 0, 0}, 6).size(), 4u);
    // Six values were queued but only four used: picking stops as soon as no weight is left.
    EXPECT_EQ(Draws(), 4);
    EXPECT_TRUE(Pick({}, 0).empty());
    EXPECT_TRUE(Pick({}, -2).empty());
    EXPECT_EQ(Draws(), 0);
    // The fixture reads weapons only, so the other kinds have no candidates and must return empty
    // without drawing.
    EXPECT_TRUE(store.GetRandomDrone(3).empty());
    EXPECT_TRUE(store.GetRandomAugment(1).empty());
    EXPECT_TRUE(store.GetRandomCrew(1).empty());
    EXPECT_EQ(Draws(), 0);
}

TEST_F(RandomItemsTest, Rarities)
{
    // This adds to the fixture's weapons. Crew and weapon share the name "A" on purpose, to show
    // which one a lookup by name reaches.
    Read(R"(<crewBlueprint name="A"><rarity>3</rarity></crewBlueprint>
            <droneBlueprint name="DR"><rarity>2</rarity></droneBlueprint>
            <augBlueprint name="AU"><rarity>4</rarity></augBlueprint>
            <shipBlueprint name="SH" layout="x" img="x"><rarity>2</rarity></shipBlueprint>
            <blueprintList name="DLC_ITEMS"><n>B</n><n>DR</n><n>unknown</n></blueprintList>)");
    // SetRarity changes the first match only, and crew come before weapons, so the weapon "A"
    // keeps 1. Ships are not covered at all: SH stays at 2.
    store.SetRarity("A", 5);
    EXPECT_EQ(store.crewBlueprints["A"].desc.rarity, 5);
    EXPECT_EQ(store.weaponBlueprints["A"].desc.rarity, 1);
    store.SetRarity("SH", 1);
    EXPECT_EQ(store.shipBlueprints["SH"].desc.rarity, 2);
    store.SetRarity("AU", 0);
    store.SetRarity("C", 0);
    // SetRarity leaves baseRarity alone; ResetRarities depends on that to restore the value from
    // the file.
    EXPECT_EQ(store.augmentBlueprints["AU"].desc.baseRarity, 4);

    // Names are set across kinds: the weapon "A" resets the crew "A" after it.
    store.ResetRarities();
    // The crew's own base is 3, but the weapon's base of 1 is then set under the same name and
    // lands on the crew again.
    EXPECT_EQ(store.crewBlueprints["A"].desc.rarity, 1);
    EXPECT_EQ(store.weaponBlueprints["A"].desc.rarity, 1);
    // Members of DLC_ITEMS go to 0 while the flag is off, which keeps them out of random picks.
    // The unknown name in that list is ignored.
    EXPECT_EQ(store.weaponBlueprints["B"].desc.rarity, 0);
    EXPECT_EQ(store.weaponBlueprints["C"].desc.rarity, 1);
    EXPECT_EQ(store.droneBlueprints["DR"].desc.rarity, 0);
    EXPECT_EQ(store.augmentBlueprints["AU"].desc.rarity, 4);

    Settings::settings.bDlcEnabled = true;
    store.ResetRarities();
    EXPECT_EQ(store.weaponBlueprints["B"].desc.rarity, 1);
    EXPECT_EQ(store.droneBlueprints["DR"].desc.rarity, 2);

    // Rarity n has weight 6 - n, for a sum of 15, and the scale is walked from 5 down: draw 0
    // gives 5, 1-2 give 4, 3-5 give 3, 6-9 give 2, 10-14 give 1. Beyond that it wraps: 31 mod 15 =
    // 1, rarity 4.
    const struct {
        int draw;
        int rarity;
    } values[] = {{0, 5}, {1, 4}, {2, 4}, {3, 3}, {5, 3}, {6, 2}, {9, 2}, {10, 1}, {14, 1}, {15, 5}, {31, 4}};
    for (const auto &v : values) {
        Globals::RNG.QueueForTest({v.draw});
        EXPECT_EQ(store.ChooseRarityValue(), v.rarity) << v.draw;
    }
}

// A file's rarity may be any int: below the scale it weighs as rarity 1, above
// it never comes, and the subtree sums stay small.
TEST_F(RandomItemsTest, RaritiesOffTheScale)
{
    store.weaponBlueprints.clear();
    // These values would break plain int arithmetic: 6 minus -2147483648 overflows by itself, and
    // two weights near 1500000000 overflow when summed.
    Read(R"(<weaponBlueprint name="X"><rarity>-1500000000</rarity></weaponBlueprint>
            <weaponBlueprint name="Y"><rarity>-2147483648</rarity></weaponBlueprint>
            <weaponBlueprint name="Z"><rarity>1</rarity></weaponBlueprint>
            <weaponBlueprint name="W"><rarity>2147483647</rarity></weaponBlueprint>)");
    // Weights 0, 5, 5, 5 in the tree W(X(Z), Y): r 1-5 X, 6-10 Z, 11-15 Y.
    EXPECT_EQ(Pick({0}, 1), std::vector<std::string>{"X"});
    EXPECT_EQ(Pick({5}, 1), std::vector<std::string>{"Z"});
    EXPECT_EQ(Pick({10}, 1), std::vector<std::string>{"Y"});
    // W sits at the root with weight 0, so the walk passes through it to its children but cannot
    // return it; a fourth pick finds nothing.
    EXPECT_EQ(Pick({0, 0, 0, 0}, 4).size(), 3u);
}

TEST_F(BlueprintLookups, CrewNames)
{
    Read(R"(<nameList sex="female"><n>Ada</n><n>Cleo</n></nameList><nameList sex="male"><n>Bram</n></nameList>
            <nameList sex="male" language="de"><n>Dieter</n></nameList>)");
    bool male = false;
    // Both sexes share one pool ordered by name, not by file position: Ada, Bram, Cleo. Draw 1 is
    // Bram and 5 mod 3 = 2 is Cleo; the flag reports which sex the name belongs to.
    Globals::RNG.QueueForTest({1, 5});
    EXPECT_EQ(store.GetCrewName(&male), "Bram");
    EXPECT_TRUE(male);
    EXPECT_EQ(store.GetCrewName(&male), "Cleo");
    EXPECT_FALSE(male);

    // A language with its own list uses that list alone. Others fall back to the list without a
    // language, and only "fr" logs this; "en" and the empty language use it silently.
    const struct {
        const char *language;
        const char *name;
        std::vector<std::string> log;
    } languages[] = {{"de", "Dieter", {}},
                     {"fr", "Ada", {"No name list found for language fr\n"}},
                     {"en", "Ada", {}},
                     {"", "Ada", {}}};
    for (const auto &l : languages) {
        logged.clear();
        Globals::Library.SetLanguage(l.language);
        Globals::RNG.QueueForTest({0});
        EXPECT_EQ(store.GetCrewName(&male), l.name) << l.language;
        EXPECT_EQ(logged, l.log) << l.language;
    }
    Globals::Library.SetLanguage("");

    // Names in use are drawn again, 21 times at most.
    store.SetUsedCrewNames({"Ada", "Bram"});
    Globals::RNG.ResetForTest();
    // Ada and Bram are taken, so the third draw is the first to give a free name, which is then
    // added to the names in use.
    Globals::RNG.QueueForTest({0, 1, 2});
    EXPECT_EQ(store.GetUnusedCrewName(&male), "Cleo");
    EXPECT_EQ(Draws(), 3);
    EXPECT_EQ(store.currentNames, (std::vector<std::string>{"Ada", "Bram", "Cleo"}));
    Globals::RNG.ResetForTest();
    // Twenty draws of Ada are refused, and the 21st, Bram, is accepted although in use. The name
    // is recorded a second time, and the queued 2 is left over.
    for (int i = 0; i < 20; ++i) Globals::RNG.QueueForTest({0});
    Globals::RNG.QueueForTest({1, 2});
    EXPECT_EQ(store.GetUnusedCrewName(&male), "Bram");
    EXPECT_EQ(Draws(), 21);
    EXPECT_EQ(store.currentNames.size(), 4u);
    EXPECT_EQ(store.currentNames.back(), "Bram");

    // No names at all: an empty name, no draw.
    BlueprintManager empty;
    Globals::RNG.ResetForTest();
    logged.clear();
    EXPECT_EQ(empty.GetUnusedCrewName(&male), "");
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(BlueprintLookups, CrewBlueprintCopies)
{
    Read(R"(<nameList sex="female"><n>Ada</n></nameList><crewBlueprint name="human"><title>Human</title></crewBlueprint>
            <crewBlueprint name="slug"><title>Slug</title></crewBlueprint>)");
    // The result is a copy that also receives a crew name, stored as literal text rather than a
    // text key. With Ada as the only name no draw needs queueing.
    const CrewBlueprint slug = store.GetCrewBlueprint("slug");
    EXPECT_EQ(slug.name, "slug");
    EXPECT_EQ(slug.crewNameLong.data, "Ada");
    EXPECT_TRUE(slug.crewNameLong.isLiteral);
    EXPECT_FALSE(slug.male);
    EXPECT_EQ(store.GetCrewBlueprint("unknown").name, "human");
    // Each GetCrewBlueprint call records a name, including the one that fell back to human, so Ada
    // appears twice.
    EXPECT_EQ(store.currentNames, (std::vector<std::string>{"Ada", "Ada"}));

    BlueprintManager bare;
    EXPECT_EQ(bare.GetCrewBlueprint("slug").name, "");
    // The fallback lookup inserts: after asking a bare store for a slug, its map holds an empty
    // "human" entry.
    EXPECT_EQ(bare.crewBlueprints.count("human"), 1u);
}

TEST_F(BlueprintLookups, RandomSkills)
{
    // The first draw settles the number of boosts, the next ones choose two different skills
    // modulo six, and each boost then draws which of the two it raises. In the fourth case, 7 and
    // 9 give skills 1 and 3; boost draw 1 raises the second to 65 and 0 raises the first to 15.
    const struct {
        int level;
        std::initializer_list<int> draws;
        std::vector<int> progress;
    } cases[] = {
        {0, {5, 2, 2, 3}, {0, 0, 0, 0, 0, 0}},                    // a repeated skill draws again; no boost
        {-3, {5, 0, 1}, {0, 0, 0, 0, 0, 0}},
        {7, {1, 0, 4, 0, 1, 0}, {30, 0, 0, 0, 18, 0}},            // 2 + 1 mod 2 boosts, pilot capped
        {7, {0, 7, 9, 1, 0}, {0, 15, 0, 65, 0, 0}},               // 2 boosts: weapons, engines
        {8, {7, 1, 2}, {0, 0, 0, 0, 0, 0}},
        {3, {5, 5, 2, 0, 1}, {0, 0, 55, 0, 0, 8}},                // 0 + 5 mod 3 = 2 boosts
    };
    for (const auto &c : cases) {
        // A new crew member per case, since progress would otherwise carry over from the previous
        // one.
        CrewBlueprint crew;
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest(c.draws);
        crew.RandomSkills(c.level);
        EXPECT_EQ(Draws(), static_cast<long long>(c.draws.size())) << c.level;
        for (int skill = 0; skill < SKILL_TOTAL; ++skill) {
            EXPECT_EQ(crew.skillLevel[skill].first, c.progress[skill]) << c.level << " skill " << skill;
        }
    }
}

TEST_F(BlueprintLookups, ChooseColors)
{
    CrewBlueprint crew;
    crew.colorLayers = {{GL_Color(), GL_Color(), GL_Color()}, {GL_Color(), GL_Color()}, {GL_Color()}};
    crew.colorChoices = {-1, 1, -1};
    // Only layers marked -1 are chosen: 5 mod 3 = 2 for the first and 3 mod 1 = 0 for the last,
    // which draws despite having a single color. The middle choice is kept without a draw.
    Globals::RNG.QueueForTest({5, 3});
    crew.ChooseColors();
    EXPECT_EQ(crew.colorChoices, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Draws(), 2);
    // No -1 is left, so a second call changes nothing and uses no randomness.
    crew.ChooseColors();
    EXPECT_EQ(Draws(), 2);
}

}  // namespace

}  // namespace BlueprintLookups_test
