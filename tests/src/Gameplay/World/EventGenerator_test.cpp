// labels: unit
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace EventGenerator_test {

namespace {

// Filled by collect while it is the log sink. Tests compare the whole vector, so the number and
// order of lines count as much as their words; clear it before the step whose lines are to be
// checked.
std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

// Carries the message of a fatal data error up to the test that provoked it, so that the test can
// catch it and read it.
struct DataError {
    std::string message;
};

// Used as the XML fatal hook. It leaves by throwing, so control goes from the place of the error
// straight to the catch block of the test and never returns to the caller of the hook.
[[noreturn]] void throwing_hook(const char *message)
{
    throw DataError{message};
}

// The match is on the whole line, with its closing newline, at whatever position it was logged.
// Tests that care about extra lines compare the vector instead.
bool Logged(const std::string &line)
{
    return std::find(logged.begin(), logged.end(), line) != logged.end();
}

// The counts matter to the tests. With one drone, a RANDOM drone must be DRONE_A. With two crew
// races and three names, the tests can list every possible outcome of a random crew member, and
// name index 1 is Brisk.
const char *const BLUEPRINTS = R"(<Zarvel>
  <weaponBlueprint name="LASER_A"><type>LASER</type><rarity>1</rarity></weaponBlueprint>
  <weaponBlueprint name="LASER_B"><type>LASER</type><rarity>2</rarity></weaponBlueprint>
  <droneBlueprint name="DRONE_A"><type>COMBAT</type><rarity>1</rarity></droneBlueprint>
  <augBlueprint name="AUG_A"><rarity>1</rarity></augBlueprint>
  <crewBlueprint name="human"><rarity>1</rarity></crewBlueprint>
  <crewBlueprint name="engi"><rarity>1</rarity></crewBlueprint>
  <nameList sex="male"><name>Alder</name><name>Brisk</name><name>Corvin</name></nameList>
</Zarvel>)";

// Runs a private parser and generator against the game's global state: the random source, the
// settings, the blueprint tables, the text library and the log sink. SetUp puts these into a known
// state and TearDown restores what would disturb the next test. A test loads templates with Add,
// scripts the coming draws, and then makes events. Draws beyond the scripted ones come from the
// seeded stream.
class EventGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        SetLogSink(collect);
        Globals::Library.Clear();
        // This also starts DrawCount from zero again, which the tests that count draws rely on. A
        // test that has already made events calls it once more before counting.
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(true);
        Globals::RNG.SetSeed(1);
        Settings::SetDifficulty(1);
        Settings::SetDlcEnabled(false);
        // A new manager drops the blueprints and used names of an earlier test. The document must
        // be read before an event is made, since crew and equipment are looked up in it.
        BlueprintManager::Blueprints = BlueprintManager();
        BlueprintManager::Blueprints.ReadBlueprintDocument(BLUEPRINTS, "data/blueprints.xml");
    }
    void TearDown() override
    {
        // The generator goes first because its tables refer to templates that the parser owns and
        // frees in OnCleanup.
        generator.Cleanup();
        parser.OnCleanup();
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(false);
        Settings::SetDlcEnabled(false);
        // Done here and not in the test that sets the hook, so that it happens even when a failed
        // assertion leaves the test early.
        SetXmlFatalHook(nullptr);
        SetLogSink(nullptr);
    }

    // Wraps the content in the root element and hands it to the parser as a writable,
    // null-terminated buffer that lives only for this call. It may be called with any mix of
    // lists, events, ships and sectors. Lines logged while parsing are dropped at the end, so a
    // test sees only what generation logs.
    void Add(const std::string &content)
    {
        std::string text = "<Zarvel>" + content + "</Zarvel>";
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        parser.AddEvents(generator, buffer.data(), "data/test.xml");
        logged.clear();
    }

    // Goes through GetBaseEvent, which repeats failed attempts up to a limit. The seed of -1
    // leaves the random source as it stands, so scripted draws reach the event. The generator owns
    // the result: it stays valid while further events are made, until Clear or Cleanup, and must
    // not be deleted.
    LocationEvent *Make(const std::string &name, int worldLevel = 0, bool ignoreUnique = false)
    {
        return generator.GetBaseEvent(name, worldLevel, ignoreUnique, -1);
    }

    // Returns a marker for a null event, so that a failed creation cannot be mistaken for an event
    // with an empty text.
    std::string TextOf(const std::string &name, bool ignoreUnique = false)
    {
        LocationEvent *event = Make(name, 0, ignoreUnique);
        return event ? event->text.data : "<null>";
    }

    EventsParser parser;
    EventGenerator generator;
};

// A draw is taken modulo the size of the list, once per list on the way down. For {2, 5}: 2 mod 2
// = 0 takes the link to INNER, and 5 mod 3 = 2 takes W. For {1} the pick is the plain event X, so
// INNER costs no draw.
TEST_F(EventGeneratorTest, ListsResolveThroughListsWithOneDrawEach)
{
    Add(R"(<eventList name="OUTER"><event load="INNER"/><event name="X"/></eventList>
           <eventList name="INNER"><event name="Y"/><event name="Z"/><event name="W"/></eventList>)");
    const struct {
        std::vector<int> draws;
        const char *name;
    } cases[] = {{{0, 1}, "Z"}, {{2, 5}, "W"}, {{1}, "X"}, {{4, 3}, "Y"}};
    for (const auto &c : cases) {
        // Drops scripted values and the count left by the case before, so that the count below
        // covers one event.
        Globals::RNG.ResetForTest();
        for (int v : c.draws) Globals::RNG.QueueForTest({v});
        LocationEvent *event = Make("OUTER");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->eventName, c.name);
        // The list picks, then the plain event's own four budget draws and
        // its boarders' draw.
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.draws.size()) + 5);
    }
}

TEST_F(EventGeneratorTest, ForcedIndexTakesTheNthOfEveryListPick)
{
    Add(R"(<eventList name="OUTER"><event load="INNER"/><event name="X"/><event name="V"/></eventList>
           <eventList name="INNER"><event name="Y"/><event name="Z"/><event name="W"/></eventList>
           <textList name="T"><text>a</text><text>b</text><text>c</text></textList>
           <textList name="ONE"><text>only</text></textList>
           <event name="TEXT"><text load="T"/></event>)");
    // The forced index counts from one: 2 means entry (2 - 1) mod size. In OUTER and INNER that is
    // entry 1, X and Z; in a list of one it is 1 mod 1 = 0, the only entry.
    generator.forceRandomIndex = 2;
    Globals::RNG.ResetForTest();
    EXPECT_EQ(Make("OUTER")->eventName, "X");
    EXPECT_EQ(Make("INNER")->eventName, "Z");
    // No draws for the picks: only the events' own five each.
    EXPECT_EQ(Globals::RNG.DrawCount(), 10);
    EXPECT_EQ(TextOf("TEXT"), "b");
    EXPECT_EQ(generator.GetTextFromList("T").data, "c");  // "b" is used up
    EXPECT_EQ(generator.GetTextFromList("ONE").data, "only");
    generator.forceRandomIndex = 5;
    EXPECT_EQ(Make("INNER")->eventName, "Z");  // 4 mod 3
    // Until reset.
    EXPECT_EQ(Make("INNER")->eventName, "Z");
    // Zero switches forcing off, and picks are drawn again: the scripted 0 gives the first entry.
    generator.forceRandomIndex = 0;
    Globals::RNG.QueueForTest({0});
    EXPECT_EQ(Make("INNER")->eventName, "Y");
}

// The choice between a list and its override is made when the event is generated, not when the
// data is read: the setting changes here between two picks from the same loaded tables. The same
// draw of 2 gives 2 mod 2 = 0 in the plain list and 2 mod 3 = 2 in the override.
TEST_F(EventGeneratorTest, OverrideListsOnlyWithAdvancedContent)
{
    Add(R"(<eventList name="L"><event name="PLAIN_A"/><event name="PLAIN_B"/></eventList>
           <eventList name="OVERRIDE_L"><event name="NEW_A"/><event name="NEW_B"/><event name="NEW_C"/></eventList>)");
    Globals::RNG.QueueForTest({2});
    EXPECT_EQ(Make("L")->eventName, "PLAIN_A");
    Settings::SetDlcEnabled(true);
    Globals::RNG.QueueForTest({2});
    EXPECT_EQ(Make("L")->eventName, "NEW_C");  // the index is taken modulo the override's size
    // The override list itself is an ordinary list.
    Settings::SetDlcEnabled(false);
    Globals::RNG.QueueForTest({1});
    EXPECT_EQ(Make("OVERRIDE_L")->eventName, "NEW_B");
}

TEST_F(EventGeneratorTest, TextPoolsAreUsedUpAndReturnedInTheirOrder)
{
    Add(R"(<textList name="T"><text planet="P0" back="B0">one</text><text>two</text><text>three</text></textList>
           <event name="E"><text load="T"/><img planet="PE" back="BE"/></event>)");
    // The first event takes 2 mod 3 = 2, "three", then its four budget draws and the boarders'
    // draw. The seventh value gives the next event 0 mod 2 = 0, "one". After that "two" is alone
    // in the pool, so the unscripted draws cannot change the outcome.
    Globals::RNG.QueueForTest({2, 0, 0, 0, 0, 0, 0});
    std::vector<std::string> texts;
    LocationEvent *first = Make("E");
    // The text drawn, "three", has no images of its own, so the event's stay.
    EXPECT_EQ(first->planetImage, "PE");
    for (int i = 0; i < 3; ++i) texts.push_back(TextOf("E"));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "two"}));
    // Must be read before Clear below, which drops the events made so far.
    EXPECT_EQ(first->text.data, "three");
    // The last text stays in the list.
    ASSERT_EQ(generator.textLists["T"].size(), 1u);

    // Each map draws from the pools as they were read, whatever the maps
    // before it used.
    generator.Clear();
    std::vector<std::string> order;
    for (const EventText &t : generator.textLists["T"]) order.push_back(t.text.data);
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(generator.usedTextLists.empty());
    EXPECT_TRUE(generator.trashList.empty());

    // A text's own images win over the event's.
    Globals::RNG.QueueForTest({0});
    LocationEvent *event = Make("E");
    EXPECT_EQ(event->text.data, "one");
    EXPECT_EQ(event->planetImage, "P0");
    EXPECT_EQ(event->spaceImage, "B0");
    // Taken without using up.
    Globals::RNG.QueueForTest({1});
    EXPECT_EQ(TextOf("E", true), "three");
    // "one" was used up just above, which left "two" and "three". Asking with ignoreUnique set
    // took index 1 and left both in place.
    EXPECT_EQ(generator.textLists["T"].size(), 2u);
}

// An event whose text list is unknown or empty is still made, and its text stays the name of the
// list. This is milder than for the texts of choices, where an unknown list is fatal.
TEST_F(EventGeneratorTest, MissingAndEmptyTextListsKeepTheTemplateText)
{
    Add(R"(<textList name="EMPTY"/>
           <event name="UNKNOWN"><text load="NO_SUCH"/></event>
           <event name="EMPTIED"><text load="EMPTY"/></event>)");
    EXPECT_EQ(TextOf("UNKNOWN"), "NO_SUCH");
    EXPECT_EQ(logged, (std::vector<std::string>{"ERROR: Supplied unknown text name: NO_SUCH\n",
                                                "Ran out of texts for textlist NO_SUCH\n"}));
    // The failed lookup leaves an entry under the unknown name, so the presence of a name in
    // textLists does not show that the data defined it.
    EXPECT_TRUE(generator.textLists.count("NO_SUCH"));
    logged.clear();
    EXPECT_EQ(TextOf("EMPTIED"), "EMPTY");
    EXPECT_EQ(logged, std::vector<std::string>{"Ran out of texts for textlist EMPTY\n"});
}

// Making a unique event moves its template from events to usedEvents, so a second request by name
// finds nothing. Clear moves it back for the next map. A request with ignoreUnique neither checks
// nor changes this, and can be repeated.
TEST_F(EventGeneratorTest, UniqueEventsAreMadeOncePerMap)
{
    Add(R"(<event name="U" unique="true"><text>u</text></event>
           <eventList name="L"><event load="U"/><event name="P"><text>p</text></event></eventList>)");
    ASSERT_NE(Make("U"), nullptr);
    EXPECT_TRUE(generator.usedEvents.count("U"));
    EXPECT_FALSE(generator.events.count("U"));
    EXPECT_EQ(Make("U"), nullptr);
    EXPECT_TRUE(Logged("ERROR: Supplied unknown event name: U\n"));

    // Through a list the pick is simply drawn again.
    Globals::RNG.ResetForTest();
    // The first two picks land on the used event U and fail, the third takes P. A failed pick
    // costs its one list draw and nothing more, hence 3 picks and the 5 draws of P.
    Globals::RNG.QueueForTest({0, 0, 1});
    LocationEvent *event = Make("L");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->eventName, "P");
    EXPECT_EQ(Globals::RNG.DrawCount(), 3 + 5);

    generator.Clear();
    EXPECT_TRUE(generator.events.count("U"));
    EXPECT_TRUE(generator.usedEvents.empty());
    for (int i = 0; i < 3; ++i) ASSERT_NE(Make("U", 0, true), nullptr);
    EXPECT_TRUE(generator.usedEvents.empty());
}

// Covers the ways a name can fail: empty, unknown, used up, a choice that loops, and a list that
// contains itself. Each must end in null, with the work bounded, and not in endless recursion or
// retries.
TEST_F(EventGeneratorTest, NamesThatCannotBeMadeGiveNullAfterBoundedAttempts)
{
    Add(R"(<event name="U" unique="true"/>
           <eventList name="ONLY_UNIQUE"><event load="U"/></eventList>
           <event name="LOOP"><choice><text>again</text><event load="LOOP"/></choice></event>
           <eventList name="SELF"><event load="SELF"/></eventList>)");
    // An empty name gives null without a log line, unlike an unknown one.
    EXPECT_EQ(Make(""), nullptr);
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(Make("NOTHING"), nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{"ERROR: Supplied unknown event name: NOTHING\n"});

    // Uses up U, the sole member of the list. From then on each attempt draws once, finds U gone
    // and tries again, so the draw count equals the number of attempts.
    ASSERT_NE(Make("ONLY_UNIQUE"), nullptr);
    logged.clear();
    Globals::RNG.ResetForTest();
    EXPECT_EQ(Make("ONLY_UNIQUE"), nullptr);
    EXPECT_EQ(Globals::RNG.DrawCount(), EventGenerator::MAX_ATTEMPTS);
    EXPECT_EQ(logged, std::vector<std::string>{"ERROR: No event could be made of ONLY_UNIQUE in 1000 attempts\n"});

    // A choice that leads back to its own event fails the attempt, not the stack.
    logged.clear();
    // CreateEvent makes a single attempt. Through GetBaseEvent the whole nest would be built and
    // logged again on each retry, and the counts below would not hold.
    EXPECT_EQ(generator.CreateEvent("LOOP", 0, false), nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), "ERROR: Choices lead more than 32 events deep at LOOP\n");
    // Each nested LOOP that gets null back from its choice logs this line on the way out: the
    // event at depth 0 and the 32 below it.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Null event creation = LOOP\n"), 33);

    logged.clear();
    EXPECT_EQ(generator.CreateEvent("SELF", 0, false), nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{"ERROR: Event list SELF is empty or leads back to itself\n"});
}

// Follow-ups are made in the order of the choices while their parent is still being built. When
// the third cannot be made, E is dropped, but MADE and U were already finished and stay with the
// generator.
TEST_F(EventGeneratorTest, FailedFollowUpDropsOnlyTheEventUnderConstruction)
{
    Add(R"(<event name="U" unique="true"><text>u</text></event>
           <event name="E"><text>e</text>
             <choice><text>first</text><event name="MADE"><text>made</text></event></choice>
             <choice><text>unique</text><event load="U"/></choice>
             <choice><text>broken</text><event load="GONE"/></choice>
           </event>)");
    EXPECT_EQ(generator.CreateEvent("E", 0, false), nullptr);
    // One line alone: the message about an unknown event name belongs to GetBaseEvent, which is
    // not involved here.
    EXPECT_EQ(logged, std::vector<std::string>{"Null event creation = GONE\n"});
    std::vector<std::string> made;
    for (const auto &event : generator.trashList) made.push_back(event->eventName);
    EXPECT_EQ(made, (std::vector<std::string>{"MADE", "U"}));
    // The unique event stays used up although the event that led to it was never delivered.
    EXPECT_TRUE(generator.usedEvents.count("U"));
}

// The event behind a choice is built before the text of that choice is drawn, and the boarders of
// the outer event come last. The script depends on this order: four draws for E, five for NEXT,
// and the tenth value for the choice text.
TEST_F(EventGeneratorTest, ChoicesInOrderWithRequirementsAndTexts)
{
    Add(R"(<textList name="CT"><text>c0</text><text>c1</text><text>c2</text></textList>
           <event name="PLAIN"><text>plain</text></event>
           <event name="E"><text>e</text>
             <choice req="LASER_A" lvl="2" max_lvl="3" max_group="1" blue="false" hidden="true">
               <text load="CT"/><event name="NEXT"><text>next</text></event></choice>
             <choice><text id="leave"/><event load="PLAIN"/></choice>
           </event>)");
    // E's budget, NEXT's five, the choice text, PLAIN's five, E's boarders.
    Globals::RNG.QueueForTest({0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    generator.forceRandomIndex = 1;  // not for choice texts
    LocationEvent *event = Make("E");
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->choices.size(), 2u);
    const LocationEvent::Choice &first = event->choices[0];
    // The tenth value, 2 mod 3 = 2. The forced index of 1 would have given c0.
    EXPECT_EQ(first.text.data, "c2");
    EXPECT_EQ(first.event->eventName, "NEXT");
    EXPECT_TRUE(first.hiddenReward);
    EXPECT_EQ(first.requirement.object, "LASER_A");
    EXPECT_EQ(first.requirement.min_level, 2);
    EXPECT_EQ(first.requirement.max_level, 3);
    EXPECT_EQ(first.requirement.max_group, 1);
    EXPECT_FALSE(first.requirement.blue);
    // A text given by id is kept as a key, marked as not literal; a text written out in the data
    // is literal.
    EXPECT_EQ(event->choices[1].text.data, "leave");
    EXPECT_FALSE(event->choices[1].text.isLiteral);
    EXPECT_EQ(event->choices[1].event->text.data, "plain");
    // Choice texts are never used up.
    EXPECT_EQ(generator.textLists["CT"].size(), 3u);

    // Without choices: one "continue" that only closes the dialog.
    const LocationEvent::Choice &only = event->choices[1].event->choices.at(0);
    EXPECT_EQ(event->choices[1].event->choices.size(), 1u);
    EXPECT_EQ(only.text.data, "continue");
    EXPECT_FALSE(only.text.isLiteral);
    EXPECT_EQ(only.event, nullptr);
    EXPECT_EQ(only.requirement.object, "");
    EXPECT_EQ(only.requirement.min_level, 1);
    // The largest int, so in effect no upper limit. With an empty object and a minimum of 1, this
    // is a choice without a requirement.
    EXPECT_EQ(only.requirement.max_level, 2147483647);
    EXPECT_EQ(only.requirement.max_group, -1);
    EXPECT_TRUE(only.requirement.blue);
    EXPECT_FALSE(only.hiddenReward);
}

// A missing list for a choice text stops generation through the fatal hook. The error line is
// logged before the hook is called, so it can still be found after the exception.
TEST_F(EventGeneratorTest, UnknownChoiceTextListIsAFatalDataError)
{
    Add(R"(<event name="E"><choice><text load="NO_LIST"/><event name="N"/></choice></event>)");
    SetXmlFatalHook(throwing_hook);
    try {
        Make("E");
        FAIL() << "no fatal error";
    } catch (const DataError &error) {
        EXPECT_NE(error.message.find("NO_LIST"), std::string::npos);
    }
    EXPECT_TRUE(Logged("ERROR: Supplied unknown text name: NO_LIST\n"));
}

// Goods are tried in the order fuel, drones, missiles, scrap. Each kind rolls modulo the number of
// kinds still to come, itself included, and is given when the roll is below the remaining budget;
// giving it costs one. A second draw then sets the amount within its range, and a kind that misses
// has no such draw.
TEST_F(EventGeneratorTest, BudgetLimitsTheGoods)
{
    const char *const goods = R"(<item type="fuel" min="1" max="3"/><item type="drones" min="1" max="2"/>
                                 <item type="missiles" min="1" max="4"/><item type="scrap" min="5" max="9"/>)";
    Add(std::string(R"(<event name="ALL"><item_modify>)") + goods + R"(</item_modify></event>
           <event name="ONE"><item_modify min="1" max="1">)" + goods + R"(</item_modify></event>
           <event name="NONE"><item_modify min="0" max="1">)" + goods + R"(</item_modify></event>)");
    auto gains = [](const LocationEvent *e) {
        return std::vector<int>{e->stuff.fuel, e->stuff.drones, e->stuff.missiles, e->stuff.scrap};
    };
    // Scripted: mod 4, fuel, mod 3, drones, mod 2, missiles, mod 1, scrap, boarders.
    Globals::RNG.QueueForTest({3, 2, 2, 1, 1, 3, 0, 4, 0});
    // The amounts come from the second draw of each pair: fuel 1 + 2 mod 3 = 3, drones 1 + 1 mod 2
    // = 2, missiles 1 + 3 mod 4 = 4, scrap 5 + 4 mod 5 = 9.
    EXPECT_EQ(gains(Make("ALL")), (std::vector<int>{3, 2, 4, 9}));
    // A budget of one: the fuel roll (1 mod 4) misses, drones take it, then nothing.
    Globals::RNG.QueueForTest({0, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(gains(Make("ONE")), (std::vector<int>{0, 1, 0, 0}));
    // Nine draws for ALL, which has no budget bounds and so no budget draw, and seven for ONE: the
    // budget, four rolls, one amount and the boarders.
    EXPECT_EQ(Globals::RNG.DrawCount(), 9 + 7);

    Globals::RNG.ResetForTest();
    // The scripted cases show single paths; real seeds check the limits themselves. A budget of
    // one never gives two kinds, and no bounds means all four kinds, whatever the rolls.
    for (int seed = 1; seed <= 300; ++seed) {
        Globals::RNG.SetSeed(seed);
        const std::vector<int> one = gains(Make("ONE"));
        EXPECT_LE(std::count_if(one.begin(), one.end(), [](int v) { return v > 0; }), 1) << seed;
        const std::vector<int> all = gains(Make("ALL"));
        EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](int v) { return v > 0; })) << seed;
    }
    Globals::RNG.QueueForTest({0});  // a budget of 0 + 0 mod 2
    EXPECT_EQ(gains(Make("NONE")), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(EventGeneratorTest, CrewGainedAndLost)
{
    Add(R"(<event name="NAMED"><crewMember amount="1" class="engi" pilot="2" combat="9" weapons="1">Vera Quill</crewMember></event>
           <event name="ALL_SKILLS"><crewMember amount="1" class="human" all_skills="1">Tam</crewMember></event>
           <event name="RANDOM"><crewMember amount="2"/></event>
           <event name="LOST"><removeCrew class="engi"><clone>true</clone><text>saved</text></removeCrew></event>
           <event name="TRAITOR"><removeCrew class="traitor"><clone>false</clone><text>gone</text></removeCrew></event>)");
    LocationEvent *named = Make("NAMED");
    const CrewBlueprint &vera = named->stuff.crewBlue;
    EXPECT_EQ(named->stuff.crew, 1);
    EXPECT_EQ(vera.name, "engi");
    EXPECT_EQ(vera.crewNameLong.data, "Vera Quill");
    EXPECT_EQ(vera.crewName.data, CrewBlueprint::ShortenName("Vera Quill"));
    EXPECT_TRUE(vera.crewName.isLiteral);
    // Half the maximum per level, whole numbers.
    EXPECT_EQ(vera.skillLevel[SKILL_PILOTING].first, 15 * 2);
    EXPECT_EQ(vera.skillLevel[SKILL_WEAPONS].first, 65);
    // The level is not limited when the event is made: 9 gives 72, well above the two levels that
    // make up the maximum.
    EXPECT_EQ(vera.skillLevel[SKILL_FIGHTING].first, 8 * 9);
    EXPECT_EQ(vera.skillLevel[SKILL_ENGINES].first, 0);

    const CrewBlueprint &tam = Make("ALL_SKILLS")->stuff.crewBlue;
    // One level in every skill, each half of its own cap, rounded down by integer division.
    for (int skill = 0; skill < SKILL_TOTAL; ++skill) EXPECT_EQ(tam.skillLevel[skill].first, SKILL_CAPS[skill] / 2);

    // Forgets the names recorded for the crew made above, so the random member starts from a clean
    // set of names.
    BlueprintManager::Blueprints.currentNames.clear();
    LocationEvent *random = Make("RANDOM");
    const CrewBlueprint &member = random->stuff.crewBlue;
    EXPECT_EQ(random->stuff.crew, 2);
    EXPECT_TRUE(member.name == "human" || member.name == "engi") << member.name;
    const std::set<std::string> names{"Alder", "Brisk", "Corvin"};
    EXPECT_TRUE(names.count(member.crewNameLong.data)) << member.crewNameLong.data;
    EXPECT_TRUE(member.crewNameLong.isLiteral);
    EXPECT_EQ(member.crewName.data, CrewBlueprint::ShortenName(member.crewNameLong.data));

    LocationEvent *lost = Make("LOST");
    // A loss is stored as a negative crew count, with the race in crewType. The race of a crew
    // member gained is in crewBlue.name instead, which is why the last check finds crewType empty
    // for NAMED.
    EXPECT_EQ(lost->stuff.crew, -1);
    EXPECT_EQ(lost->stuff.crewType, "engi");
    EXPECT_TRUE(lost->stuff.cloneable);
    EXPECT_EQ(lost->stuff.cloneText.data, "saved");
    EXPECT_FALSE(lost->stuff.traitor);
    // The class "traitor" is no race: it sets a flag of its own.
    EXPECT_TRUE(Make("TRAITOR")->stuff.traitor);
    EXPECT_EQ(named->stuff.crewType, "");
}

// One template with nearly every kind of element, to show that each reaches its own field of the
// event and that they do not disturb each other. Names become blueprints or numeric ids at this
// point.
TEST_F(EventGeneratorTest, EquipmentSystemsAndCopiedFields)
{
    Add(R"(<event name="E"><weapon name="LASER_B"/><drone name="RANDOM"/><augment name="AUG_A"/><system name="medbay"/>
             <upgrade amount="2" system="reactor"/><remove name="LASER_A"/><item_modify steal="true"/>
             <quest event="QUESTED"/><unlockShip id="3">Yes</unlockShip><secretSector/><store/><reveal_map/>
             <modifyPursuit amount="-2"/><distressBeacon/><repair/><fleet>battle</fleet>
             <environment type="PDS" target="player"/><damage amount="3" system="random" effect="fire"/>
             <status type="loss" target="enemy" system="shields" amount="2"/></event>)");
    LocationEvent *event = Make("E");
    const ResourceEvent &stuff = event->stuff;
    // Compared by address: the event refers to the manager's own blueprint, so replacing the
    // manager's tables would leave it dangling.
    EXPECT_EQ(stuff.weapon, BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_B"));
    ASSERT_NE(stuff.drone, nullptr);
    EXPECT_EQ(stuff.drone->name, "DRONE_A");
    EXPECT_EQ(stuff.augment->name, "AUG_A");
    EXPECT_EQ(stuff.systemId, ShipSystem::NameToSystemId("medbay"));
    EXPECT_EQ(stuff.upgradeAmount, 2);
    EXPECT_EQ(stuff.upgradeId, 17);
    EXPECT_EQ(stuff.removeItem, "LASER_A");
    EXPECT_TRUE(stuff.steal);
    EXPECT_EQ(event->quest, "QUESTED");
    EXPECT_EQ(event->unlockShip, 3);
    EXPECT_EQ(event->unlockShipText.data, "Yes");
    EXPECT_TRUE(event->secretSector && event->store && event->reveal_map && event->distressBeacon && event->repair);
    EXPECT_EQ(event->modifyPursuit, -2);
    EXPECT_EQ(event->fleetPosition, FLEET_BATTLE);
    EXPECT_EQ(event->environment, ENV_PDS);
    EXPECT_EQ(event->environmentTarget, 0);
    ASSERT_EQ(event->damage.size(), 1u);
    EXPECT_EQ(event->damage[0].amount, 3);
    EXPECT_EQ(event->damage[0].effect, EventDamage::TYPE_FIRE);
    ASSERT_EQ(event->statusEffects.size(), 1u);
    EXPECT_EQ(event->statusEffects[0].type, StatusEffect::TYPE_LOSS);
    // Neither the event nor its text names an image, so these default names stand.
    EXPECT_EQ(event->planetImage, "PLANET");
    EXPECT_EQ(event->spaceImage, "BACKGROUND");
    EXPECT_FALSE(event->ship.present);
}

// The effects a hazard brings are added behind those written in the template, so STORM has its own
// clear effect first and then the two of the storm. A nebula adds one, a sun none.
TEST_F(EventGeneratorTest, HazardEffectsFollowTheTemplatesOwn)
{
    Add(R"(<event name="STORM"><environment type="storm"/><status type="clear" target="all" system="all"/></event>
           <event name="NEBULA"><environment type="nebula"/></event>
           <event name="SUN"><environment type="sun"/></event>)");
    std::vector<int> types;
    for (const StatusEffect &e : Make("STORM")->statusEffects) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{StatusEffect::TYPE_CLEAR, StatusEffect::TYPE_DIVIDE, StatusEffect::TYPE_LIMIT}));
    ASSERT_EQ(Make("NEBULA")->statusEffects.size(), 1u);
    EXPECT_EQ(Make("NEBULA")->statusEffects[0].system, 7);
    EXPECT_TRUE(Make("SUN")->statusEffects.empty());
}

// A size drawn is min + draw mod (max - min + 1), which includes both ends: 2 + 7 mod 4 = 5. With
// an amount given there is no draw, and the count falls from five to four.
TEST_F(EventGeneratorTest, BoardersDrawTheirSizeOnlyWhenNotGiven)
{
    Add(R"(<event name="RANGE"><boarders min="2" max="5" class="engi" breach="true"/></event>
           <event name="GIVEN"><boarders min="2" max="5" amount="4"/></event>
           <event name="REVERSED"><boarders min="4" max="1"/></event>
           <event name="MINUS"><boarders min="3" max="2"/></event>)");
    Globals::RNG.QueueForTest({0, 0, 0, 0, 7});
    const BoardingEvent &range = Make("RANGE")->boarders;
    EXPECT_EQ(range.amount, 2 + 7 % 4);
    EXPECT_EQ(range.type, "engi");
    EXPECT_TRUE(range.breach);
    Globals::RNG.ResetForTest();
    EXPECT_EQ(Make("GIVEN")->boarders.amount, 4);
    EXPECT_EQ(Globals::RNG.DrawCount(), 4);
    // For these ranges max - min + 1 is -2 and 0, neither usable as a divisor. The size falls back
    // to min, but the draw is still made, so the draws that follow keep their places.
    for (const char *name : {"REVERSED", "MINUS"}) {
        Globals::RNG.ResetForTest();
        const BoardingEvent &b = Make(name)->boarders;
        EXPECT_EQ(b.amount, b.min) << name;
        EXPECT_EQ(Globals::RNG.DrawCount(), 5) << name;
    }
}

// A rich event, every draw scripted in the order the save relies on.
TEST_F(EventGeneratorTest, ScriptedDrawsOfARichEvent)
{
    Add(R"(<textList name="TL"><text planet="P1" back="B1">t0</text><text>t1</text></textList>
           <textList name="CT"><text>c0</text><text>c1</text></textList>
           <eventList name="EL"><event load="RICH"/><event name="OTHER"/></eventList>
           <shipList name="SL"><ship load="S1"/><ship load="S2"/></shipList>
           <ship name="S1"/>
           <ship name="S2"><destroyed name="S2_DESTROYED"/></ship>
           <event name="RICH">
             <text load="TL"/>
             <item_modify min="2" max="2"><item type="fuel" min="1" max="3"/><item type="drones" min="1" max="2"/>
               <item type="missiles" min="1" max="2"/><item type="scrap" min="10" max="20"/></item_modify>
             <crewMember amount="1" class="human" pilot="1">Vera</crewMember>
             <weapon name="RANDOM"/>
             <autoReward level="LOW">fuel</autoReward>
             <ship load="SL" hostile="true"/>
             <choice><text load="CT"/><event name="FOLLOW"/></choice>
             <choice><text>leave</text><event load="OTHER"/></choice>
             <boarders min="1" max="3"/>
             <environment type="storm"/>
           </event>)");
    // Leaves currentNames empty, so that it can be compared below with the one name this event
    // draws.
    BlueprintManager::Blueprints.currentNames.clear();
    const int draws[] = {
        2,     // list pick: RICH
        4,     // text pick: t0
        7,     // budget 2 + 7 mod 1
        5,     // fuel roll: 1 < 2
        5,     // fuel 1 + 5 mod 3 = 3, budget 1
        4,     // drones roll: 1, not below 1
        6,     // missiles roll: 0 < 1
        9,     // missiles 1 + 9 mod 2 = 2, budget 0
        0,     // scrap roll, always made
        1,     // the crew name (Brisk)
        0,     // the RANDOM weapon
        100,   // reward scrap 500 + 100 → 0.6 × 15 = 9
        1,     // reward fuel 1 + 1 = 2
        1,     // ship list: S2
        4242,  // ship seed
        0, 0, 0, 0, 0,  // FOLLOW: budget, boarders
        1,     // choice text c1
        0, 0, 0, 0, 0,  // OTHER
        4,     // boarders 1 + 4 mod 3 = 2
    };
    // The queue answers strictly in order. A draw added, removed or moved in the generator shifts
    // each later value onto the wrong question, which shows in the fields checked below.
    for (int v : draws) Globals::RNG.QueueForTest({v});
    LocationEvent *event = Make("EL");
    ASSERT_NE(event, nullptr);
    // Catches what the fields cannot: an extra draw at the very end, answered by the ordinary
    // stream, or a scripted value that was never asked for.
    EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(std::size(draws)));
    EXPECT_EQ(event->eventName, "RICH");
    EXPECT_EQ(event->text.data, "t0");
    EXPECT_EQ(event->planetImage, "P1");
    EXPECT_EQ(event->spaceImage, "B1");
    // The automatic reward replaces the 3 fuel from the item list with its own 2, and sets the
    // scrap. The missiles, which it does not touch, keep their 2.
    EXPECT_EQ(event->stuff.fuel, 2);
    EXPECT_EQ(event->stuff.drones, 0);
    EXPECT_EQ(event->stuff.missiles, 2);
    EXPECT_EQ(event->stuff.scrap, 9);
    EXPECT_EQ(event->stuff.crewBlue.crewNameLong.data, "Vera");
    // A name is drawn and recorded even though the template calls the member Vera: 1 mod 3 = 1 is
    // Brisk. Skipping the draw for named crew would shift all draws after it.
    EXPECT_EQ(BlueprintManager::Blueprints.currentNames, std::vector<std::string>{"Brisk"});
    ASSERT_NE(event->stuff.weapon, nullptr);
    EXPECT_TRUE(event->ship.present);
    EXPECT_EQ(event->ship.name, "S2");
    EXPECT_EQ(event->ship.destroyed, "S2_DESTROYED");
    // The draw is stored as it is, without a modulo.
    EXPECT_EQ(event->ship.shipSeed, 4242);
    EXPECT_TRUE(event->ship.hostile);
    ASSERT_EQ(event->choices.size(), 2u);
    EXPECT_EQ(event->choices[0].text.data, "c1");
    EXPECT_EQ(event->choices[0].event->eventName, "FOLLOW");
    EXPECT_EQ(event->choices[1].event->eventName, "OTHER");
    EXPECT_EQ(event->boarders.amount, 2);
    EXPECT_EQ(event->statusEffects.size(), 2u);
}

// Every field a run could depend on, through the choices.
void Dump(const LocationEvent *event, std::ostringstream &out, int depth = 0)
{
    // A choice that only closes the dialog has no event, so it prints its text and nothing below
    // it. The depth limit keeps the output bounded for long chains.
    if (!event || depth > 8) return;
    const ResourceEvent &s = event->stuff;
    // Unset equipment is a null pointer and prints as a dash. The ship seed is part of the line,
    // since two encounters with the same ship but another seed would not be the same fight.
    out << event->eventName << '|' << event->text.data << '|' << event->planetImage << '|' << event->spaceImage << '|'
        << s.fuel << ',' << s.drones << ',' << s.missiles << ',' << s.scrap << ',' << s.crew << ','
        << s.crewBlue.crewNameLong.data << ',' << (s.weapon ? s.weapon->name : "-") << ','
        << (s.drone ? s.drone->name : "-") << ',' << (s.augment ? s.augment->name : "-") << '|' << event->ship.name
        << ',' << event->ship.shipSeed << '|' << event->boarders.amount << '\n';
    for (const LocationEvent::Choice &c : event->choices) {
        out << "> " << c.text.data << '\n';
        Dump(c.event, out, depth + 1);
    }
}

// Makes six events in a row from seeds counting upwards. The events share one text pool, so a
// later one depends on its seed and also on what the earlier ones used up; both must match for the
// output to repeat.
TEST_F(EventGeneratorTest, SameSeedAndStateRebuildTheSameEvent)
{
    const std::string data = R"(<textList name="TL"><text>t0</text><text>t1</text><text>t2</text></textList>
           <eventList name="EL"><event name="A"><text load="TL"/><autoReward level="RANDOM">stuff</autoReward>
               <ship load="SL" hostile="true"/><choice><text>x</text><event name="A2"><crewMember amount="1"/></event></choice></event>
             <event name="B"><text load="TL"/><weapon name="RANDOM"/><augment name="RANDOM"/><boarders min="1" max="4"/></event></eventList>
           <shipList name="SL"><ship name="S1"/><ship name="S2"/></shipList>)";
    // Clear puts used texts back in another order: the same state means a
    // freshly read generator.
    auto build = [&](int seed) {
        // The generator is replaced before the parser frees the templates that the old one refers
        // to.
        generator = EventGenerator();
        parser.OnCleanup();
        Add(data);
        std::ostringstream out;
        for (int i = 0; i < 6; ++i) Dump(generator.GetBaseEvent("EL", 2, false, seed + i), out);
        // The blueprint manager outlives the generator, so the names recorded in one build would
        // otherwise carry over into the next.
        BlueprintManager::Blueprints.currentNames.clear();
        return out.str();
    };
    const std::string first = build(77);
    EXPECT_EQ(build(77), first);
    // The two builds share five of their six seeds, shifted by one place, so this also shows that
    // the position in the sequence matters.
    EXPECT_NE(build(78), first);
    // Without a ship in the output, the comparison above would say nothing about ship seeds.
    EXPECT_NE(first.find("|S"), std::string::npos);  // ships met, with their seeds
}

// The ship template supplies name, blueprint and outcomes, while the event's own tag decides
// hostility, false when not given. An unknown ship leaves present false even if the tag says
// hostile, so present must be checked first.
TEST_F(EventGeneratorTest, ShipEncounters)
{
    Add(R"(<ship name="S" blueprint="B"><surrender name="S_SURRENDER" min="1" max="2"/></ship>
           <event name="FRIENDLY"><ship load="S"/></event>
           <event name="MISSING"><ship load="NO_SHIP" hostile="true"/></event>)");
    LocationEvent *friendly = Make("FRIENDLY");
    EXPECT_TRUE(friendly->ship.present);
    EXPECT_FALSE(friendly->ship.hostile);
    EXPECT_EQ(friendly->ship.surrender, "S_SURRENDER");
    EXPECT_FALSE(Make("MISSING")->ship.present);
    EXPECT_EQ(generator.GetShipEvent("S").blueprint, "B");
    // The stored template has no seed; one is drawn when an event with the ship is made.
    EXPECT_EQ(generator.GetShipEvent("S").shipSeed, 0);
    EXPECT_FALSE(generator.GetShipEvent("NO_SHIP").present);
}

TEST_F(EventGeneratorTest, TextAndImageQueries)
{
    Add(R"(<textList name="T"><text>a</text><text>b</text></textList><textList name="EMPTY"/>
           <imageList name="I"><img>one.png</img><img>two.png</img></imageList>)");
    EXPECT_EQ(generator.GetTextFromList("NONE").data, "");
    EXPECT_TRUE(generator.GetTextFromList("NONE").isLiteral);
    EXPECT_EQ(generator.GetTextFromList("EMPTY").data, "");
    // One value per query, modulo the list size: 3 mod 2 = 1 is "b", 2 mod 2 = 0 is the first
    // image, and 5 mod 2 = 1 the second.
    Globals::RNG.QueueForTest({3, 2, 5});
    EXPECT_EQ(generator.GetTextFromList("T").data, "b");
    EXPECT_EQ(generator.GetImageFromList("I"), "one.png");
    EXPECT_EQ(generator.GetImageFromList("I"), "two.png");
    EXPECT_EQ(generator.GetImageFromList("NONE"), "");
    // A direct query leaves the pool whole, unlike a text drawn for an event.
    EXPECT_EQ(generator.textLists["T"].size(), 2u);
}

TEST_F(EventGeneratorTest, CleanupForgetsEverything)
{
    Add(R"(<baseEvent name="B"/><eventList name="L"><event load="B"/></eventList><textList name="T"><text>t</text></textList>
           <ship name="S"/><shipList name="SL"><ship load="S"/></shipList>)");
    // An event must have been made first, or the empty trashList below would prove nothing.
    ASSERT_NE(Make("L"), nullptr);
    generator.InitStatistics();
    EXPECT_EQ(generator.resourcesCollected.size(), 5u);
    EXPECT_EQ(generator.eventTypesCreated.size(), 4u);
    generator.Cleanup();
    EXPECT_TRUE(generator.trashList.empty() && generator.events.empty() && generator.textLists.empty() &&
                generator.baseEvents.empty() && generator.eventLists.empty() && generator.shipTemplates.empty() &&
                generator.shipTemplateLists.empty());
    EXPECT_EQ(generator.GenerateEvent(), nullptr);
}

// A unique template used up before the tables are dropped must not come
// back with the next run's restore: the parser has freed it.
TEST_F(EventGeneratorTest, CleanupDropsUsedUpTemplates)
{
    Add(R"(<event name="ONCE" unique="true"><text>once</text></event>)");
    ASSERT_NE(Make("ONCE"), nullptr);
    ASSERT_EQ(generator.events.count("ONCE"), 0u);
    generator.Cleanup();
    parser.OnCleanup();
    // Clear is the step that puts used templates back into events, so a leftover from before
    // Cleanup would turn up here.
    generator.Clear();
    EXPECT_TRUE(generator.events.empty());
}

// Adds sectors to the fixture. EARLY and RARE are open from sector 0, LATE from sector 3, and
// NAMELESS has no name to give. The base SetUp must run first, since Add needs the cleared state
// and the log sink it prepares.
class SectorTest : public EventGeneratorTest {
protected:
    void SetUp() override
    {
        EventGeneratorTest::SetUp();
        Add(R"(<sectorDescription name="EARLY" minSector="0"><nameList><name>Early One</name><name short="E2">Early Two</name></nameList></sectorDescription>
               <sectorDescription name="LATE" minSector="3"><nameList><name>Late</name></nameList></sectorDescription>
               <sectorDescription name="RARE" unique="true"><nameList><name>Rare</name></nameList></sectorDescription>
               <sectorDescription name="NAMELESS"><event name="X" min="1" max="1"/></sectorDescription>
               <sectorType name="CIVILIAN"><sector>EARLY</sector><sector>LATE</sector><sector>RARE</sector></sectorType>
               <sectorType name="OVERRIDE_CIVILIAN"><sector>LATE</sector></sectorType>
               <sectorType name="ONLY_RARE"><sector>RARE</sector></sectorType>
               <sectorType name="BLANK"><sector>NAMELESS</sector></sectorType>)");
    }
};

// Each request takes two draws: one among the candidates, then one among the names of the sector
// picked. Candidates are the members of the type whose minimum sector has been reached, without
// unique ones already used. The steps build on each other, so their order cannot be changed.
TEST_F(SectorTest, CandidatesByMinimumSectorAndUse)
{
    // Sector 0: EARLY and RARE are candidates; pick the second.
    Globals::RNG.QueueForTest({1, 0});
    SectorDescription rare = generator.GetSectorDescription("CIVILIAN", 0);
    EXPECT_EQ(rare.type, "RARE");
    EXPECT_EQ(rare.name.data, "Rare");
    EXPECT_TRUE(generator.sectors["RARE"].used);
    // Used: only EARLY is left at sector 0.
    Globals::RNG.QueueForTest({1, 1});
    SectorDescription early = generator.GetSectorDescription("CIVILIAN", 0);
    EXPECT_EQ(early.type, "EARLY");
    EXPECT_EQ(early.name.data, "Early Two");
    EXPECT_EQ(early.shortName.data, "E2");
    EXPECT_FALSE(early.shortName.isLiteral);
    // The name taken is gone from the stored description.
    ASSERT_EQ(generator.sectors["EARLY"].names.size(), 1u);
    // Names and short names are parallel lists, so taking a name must remove the same entry from
    // both.
    EXPECT_EQ(generator.sectors["EARLY"].shortNames.size(), 1u);
    // The last name stays.
    for (int i = 0; i < 2; ++i) {
        Globals::RNG.QueueForTest({0, 0});
        EXPECT_EQ(generator.GetSectorDescription("CIVILIAN", 0).name.data, "Early One");
    }
    // At sector 3 the candidates are EARLY and LATE, with RARE used up, so index 1 is LATE.
    Globals::RNG.QueueForTest({1, 0});
    EXPECT_EQ(generator.GetSectorDescription("CIVILIAN", 3).type, "LATE");

    Settings::SetDlcEnabled(true);
    // Index 0 of the plain type would be EARLY. LATE shows that the override list was used, and
    // that a minimum of 3 still admits sector 5.
    Globals::RNG.QueueForTest({0, 0});
    EXPECT_EQ(generator.GetSectorDescription("CIVILIAN", 5).type, "LATE");
}

// A request that cannot be met gives a default description, recognised by its empty type, and one
// log line. Callers get a usable first event even then.
TEST_F(SectorTest, FailuresGiveTheDefault)
{
    const SectorDescription none = generator.GetSectorDescription("NO_TYPE", 0);
    EXPECT_EQ(none.type, "");
    EXPECT_EQ(none.firstEvent, "START_BEACON");
    EXPECT_EQ(logged, std::vector<std::string>{"INVALID SECTOR TYPE! NO_TYPE\n"});

    Globals::RNG.ResetForTest();
    EXPECT_EQ(generator.GetSectorDescription("ONLY_RARE", 0).type, "RARE");
    logged.clear();
    EXPECT_EQ(generator.GetSectorDescription("ONLY_RARE", 0).type, "");
    EXPECT_EQ(logged.size(), 1u);
    // The second request found no candidate and returned before drawing.
    EXPECT_EQ(Globals::RNG.DrawCount(), 2);  // the candidate and the name of the first ask

    logged.clear();
    EXPECT_EQ(generator.GetSectorDescription("BLANK", 0).type, "");
    EXPECT_EQ(logged, std::vector<std::string>{"ERROR: Sector NAMELESS has no names, returning the default\n"});
    logged.clear();
    EXPECT_EQ(generator.GetSpecificSector("NAMELESS").type, "");
    EXPECT_EQ(logged.size(), 1u);
}

// Asking for a sector by name is a plain lookup: it takes the first name, draws nothing, uses up
// no name and does not mark a unique sector as used.
TEST_F(SectorTest, SpecificSectors)
{
    Globals::RNG.ResetForTest();
    const SectorDescription early = generator.GetSpecificSector("EARLY");
    EXPECT_EQ(early.name.data, "Early One");
    // The first name has no short form in the data, so the full name serves as both.
    EXPECT_EQ(early.shortName.data, "Early One");
    EXPECT_EQ(generator.GetSpecificSector("RARE").name.data, "Rare");
    EXPECT_FALSE(generator.sectors["RARE"].used);
    EXPECT_EQ(generator.sectors["EARLY"].names.size(), 2u);
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);

    EXPECT_EQ(generator.GetSpecificSector("NOWHERE").type, "");
    EXPECT_EQ(logged, std::vector<std::string>{"No such sector name NOWHERE, returning default STANDARD_SPACE\n"});
    EXPECT_TRUE(generator.sectors.count("STANDARD_SPACE"));
    // The four sectors of the fixture and STANDARD_SPACE, which the failed request above added to
    // the table.
    EXPECT_EQ(generator.GetSectorDescriptions().size(), 5u);

    generator.ClearSectorData();
    EXPECT_TRUE(generator.sectors.empty() && generator.baseSectors.empty());
}

}  // namespace

}  // namespace EventGenerator_test
