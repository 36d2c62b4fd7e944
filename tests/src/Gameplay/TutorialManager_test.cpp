// labels: unit
// The tutorial's script as read from data/tutorial.xml: which order and
// which of a step's texts count, the continue flag, the arrows kept, and what
// malformed or missing data leaves (states skipped with a log line, an empty
// tutorial that ends at once, an order that runs out before DONE_1); how
// names stand against the current state and what the tutorial lets the
// player do.  No ship is linked: only the script is under test.
#include "Gameplay/TutorialManager.h"

#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/XmlDocument.h"
#include "sysdep/sys-files.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pkgwriter.h"

namespace TutorialManager_test {

namespace {

// Messages received since the last clear, one entry per call of the sink. SetUp empties it, and a
// test that loads twice clears it in between so that the first load's lines cannot answer for the
// second.
std::vector<std::string> logged;
void Collect(const char *message)
{
    logged.emplace_back(message);
}

// True if any collected message contains the given part, so a test can name just the element
// concerned or spell out a whole line.
bool Logged(const std::string &part)
{
    for (const std::string &line : logged) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// The platform layers start once for the whole suite, while each test writes and opens its own
// package. The tutorial under test is a global object, so its script and running state carry over
// unless a load or Stop replaces them.
class TutorialScript : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
    }

    // Closes the last package first, since it rests on the layers below, then takes those down in
    // reverse order of their start.
    static void TearDownTestSuite()
    {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    void SetUp() override
    {
        logged.clear();
        SetLogSink(Collect);
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion can leave the global tutorial running. Stopping
        // it here keeps that from reaching the next test.
        tutorial.Stop();
        SetLogSink(nullptr);
    }

    // A package holding `document` as data/tutorial.xml (none when null).
    void Package(const char *document)
    {
        ResourceControl &rc = ResourceControl::GlobalResources;
        // The same file name is used each time, so a package still open from an earlier call is
        // closed before the file is rewritten.
        if (rc.package) rc.OnCleanup();
        // This unrelated entry keeps the package valid and non-empty when no tutorial is wanted,
        // so that the missing-file case concerns the script alone.
        std::vector<testpkg::Entry> entries{testpkg::plain("data/other.xml", "<Zarvel/>")};
        if (document) entries.push_back(testpkg::plain("data/tutorial.xml", document));
        ASSERT_TRUE(testpkg::write_file("pkg.dat", testpkg::build(entries)));
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
    }

    // Reads the script without starting the tutorial, for tests that inspect the parsed data.
    // Tests that play it call Package and then Start, which has to read the script itself.
    void Load(const char *document)
    {
        Package(document);
        tutorial.LoadTutorial();
    }

    TutorialManager &tutorial = TutorialManager::Tutorial;
};

// Orders of type "PC", matched by case, are joined in document order, and the element names inside
// them do not matter: s, state and x all count. The result is A, B, A, C with indices 0 to 3. A
// name that occurs twice keeps its later index, so A maps to 2 and not 0.
TEST_F(TutorialScript, OnlyPcOrdersAreAppendedAndALaterIndexWins)
{
    Load(R"(<Zarvel>
  <order type="IPAD"><s>TOUCH_ONLY</s></order>
  <order type="PC"><s>A</s><state>B</state><s>A</s></order>
  <order type="pc"><s>LOWER_CASE</s></order>
  <order type="PC"><x>C</x></order>
</Zarvel>)");
    EXPECT_EQ(tutorial.stateOrder, (std::vector<std::string>{"A", "B", "A", "C"}));
    EXPECT_EQ(tutorial.stateValues.at("A"), 2);
    EXPECT_EQ(tutorial.stateValues.at("B"), 1);
    EXPECT_EQ(tutorial.stateValues.at("C"), 3);
    EXPECT_EQ(tutorial.stateValues.count("TOUCH_ONLY"), 0u);
    EXPECT_EQ(tutorial.stateValues.count("LOWER_CASE"), 0u);
}

// Text given by an id is stored as a key and is not literal, while element content is literal. A
// step without any text is an empty literal. The continue flag needs exactly "true": "True", "1"
// and " true" leave it off. Of two steps with one name the second counts, and steps are stored
// even though the order lists only ALL.
TEST_F(TutorialScript, StepTextsContinueFlagsAndArrows)
{
    Load(R"(<Zarvel>
  <order type="PC"><s>ALL</s></order>
  <step name="ALL"><IPAD id="ipad_text"/><default>plain</default><PC id="pc_text"/>
    <continue>true</continue></step>
  <step name="DEFAULT"><IPAD id="ipad_text"/><default>Plain words</default></step>
  <step name="IPAD"><IPAD id="ipad_text"/></step>
  <step name="NONE"><continue>True</continue></step>
  <step name="ONE"><PC>x</PC><continue>1</continue></step>
  <step name="SPACED"><PC>x</PC><continue> true</continue></step>
  <step name="TWICE"><PC>first</PC></step>
  <step name="TWICE"><PC>second</PC></step>
  <step name="ARROWS"><PC>x</PC>
    <arrow><x>10</x><y>20</y><angle>90</angle></arrow>
    <arrow type="IPAD"><x>1</x><y>1</y><angle>1</angle></arrow>
    <arrow type="PC" relative="upgrades"><x>-5</x><y>7px</y><angle>45.9</angle></arrow>
    <arrow relative="screen"><x>abc</x><y> 12</y><angle>-30</angle></arrow>
  </step>
</Zarvel>)");
    struct Row {
        const char *step;
        std::string text;
        bool literal;
        bool continueNeeded;
    };
    const std::vector<Row> rows{
        {"ALL", "pc_text", false, true},   {"DEFAULT", "Plain words", true, false},
        {"IPAD", "ipad_text", false, false}, {"NONE", "", true, false},
        {"ONE", "x", true, false},         {"SPACED", "x", true, false},
        {"TWICE", "second", true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.step);
        // Checked before at(), which would throw on a missing name and lose the remaining rows.
        ASSERT_EQ(tutorial.states.count(row.step), 1u);
        const TutorialManager::StateInfo &info = tutorial.states.at(row.step);
        EXPECT_EQ(info.stateText.data, row.text);
        EXPECT_EQ(info.stateText.isLiteral, row.literal);
        EXPECT_EQ(info.stateContinueNeeded, row.continueNeeded);
    }

    const std::vector<TutorialManager::ArrowDescription> &arrows = tutorial.states.at("ARROWS").arrows;
    ASSERT_EQ(arrows.size(), 3u);
    struct ArrowRow {
        int x, y;
        float rotation;
        bool relative;
    };
    // The IPAD arrow is dropped, so three of four remain; an arrow without a type is kept. Numbers
    // are read as whole numbers from the front of the text: "7px" gives 7, "45.9" gives 45, " 12"
    // gives 12 and "abc" gives 0. Only relative="upgrades" sets the flag; "screen" does not.
    const ArrowRow expected[] = {{10, 20, 90.0f, false}, {-5, 7, 45.0f, true}, {0, 12, -30.0f, false}};
    for (size_t i = 0; i < arrows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrows[i].location.x, expected[i].x);
        EXPECT_EQ(arrows[i].location.y, expected[i].y);
        EXPECT_FLOAT_EQ(arrows[i].rotation, expected[i].rotation);
        EXPECT_EQ(arrows[i].upgradesRelative, expected[i].relative);
    }
}

// Each of the first three arrows lacks one of x, y and angle. They are dropped singly, with one
// log line each, while the step and its complete fourth arrow survive.
TEST_F(TutorialScript, IncompleteElementsAreSkippedWithALogLine)
{
    Load(R"(<Zarvel>
  <order><s>UNTYPED</s></order>
  <order type="PC"><s>KEPT</s></order>
  <step><PC>no name</PC></step>
  <step name="KEPT"><PC>x</PC>
    <arrow><y>1</y><angle>0</angle></arrow>
    <arrow><x>1</x><angle>0</angle></arrow>
    <arrow><x>1</x><y>1</y></arrow>
    <arrow><x>4</x><y>5</y><angle>6</angle></arrow>
  </step>
</Zarvel>)");
    EXPECT_EQ(tutorial.stateOrder, std::vector<std::string>{"KEPT"});
    EXPECT_TRUE(Logged("<order>")) << "an order without a type";
    EXPECT_EQ(tutorial.states.size(), 1u);
    EXPECT_TRUE(Logged("<step>")) << "a step without a name";
    ASSERT_EQ(tutorial.states.at("KEPT").arrows.size(), 1u);
    EXPECT_EQ(tutorial.states.at("KEPT").arrows[0].location.x, 4);
    int arrowLines = 0;
    // Adds 1 for each message that mentions an arrow, as the comparison's bool converts to 0 or 1.
    for (const std::string &line : logged) arrowLines += line.find("<arrow>") != std::string::npos;
    EXPECT_EQ(arrowLines, 3);
}

// A document with no <Zarvel> at all is wrapped in one and read as usual. In the second document
// the tag exists but is not the root, so it is rejected. The rejected load must also remove
// WRAPPED from the first one, leaving order, indices and steps empty.
TEST_F(TutorialScript, RootRulesAndALaterLoadReplacesTheScript)
{
    Load(R"(<order type="PC"><s>WRAPPED</s></order>)");
    EXPECT_TRUE(Logged("Warning: <Zarvel> not found in data/tutorial.xml, adding wrapper tag\n"));
    EXPECT_EQ(tutorial.stateOrder, std::vector<std::string>{"WRAPPED"});

    logged.clear();
    Load(R"(<Other><Zarvel></Zarvel><order type="PC"><s>X</s></order></Other>)");
    EXPECT_TRUE(Logged("Error: Root node of data/tutorial.xml is not <Zarvel>\n"));
    EXPECT_TRUE(tutorial.stateOrder.empty());
    EXPECT_TRUE(tutorial.stateValues.empty());
    EXPECT_TRUE(tutorial.states.empty());
}

// Without states to play the tutorial ends at once, as DONE_1's continue
// ends it, and the application leaves it the same way.
TEST_F(TutorialScript, AnEmptyOrMissingScriptEndsAtStart)
{
    // Three ways to have no states: no file, a root without content, and an order that lists
    // nothing.
    const char *documents[] = {nullptr, "<Zarvel/>", R"(<Zarvel><order type="PC"/></Zarvel>)"};
    for (const char *document : documents) {
        SCOPED_TRACE(document ? document : "no file");
        Package(document);
        tutorial.Start();
        // Ending is a request, not a stop: the tutorial still counts as running while QuitTutorial
        // is true, and it takes Stop to clear both.
        EXPECT_TRUE(tutorial.Running());
        EXPECT_TRUE(tutorial.QuitTutorial());
        EXPECT_TRUE(tutorial.stateValues.empty());
        tutorial.Stop();
        EXPECT_FALSE(tutorial.Running());
        EXPECT_FALSE(tutorial.QuitTutorial());
    }
}

// One press moves from A to the second state, and the next asks to quit. In the first script the
// order has run out; in the second DONE_1 ends it although AFTER follows. In both, the index stays
// where it was instead of moving past the end.
TEST_F(TutorialScript, TheLastStateOrDone1EndsTheTutorial)
{
    struct Row {
        const char *document;
        int continues;  // presses that advance before the quit
    };
    const Row rows[] = {
        {R"(<Zarvel><order type="PC"><s>A</s><s>B</s></order></Zarvel>)", 1},
        {R"(<Zarvel><order type="PC"><s>A</s><s>DONE_1</s><s>AFTER</s></order></Zarvel>)", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.document);
        Package(row.document);
        tutorial.Start();
        EXPECT_EQ(tutorial.stateName, "A");
        for (int i = 0; i < row.continues; ++i) tutorial.AdvanceState();
        EXPECT_FALSE(tutorial.QuitTutorial());
        const int at = tutorial.currentState;
        tutorial.AdvanceState();
        EXPECT_TRUE(tutorial.QuitTutorial());
        EXPECT_EQ(tutorial.currentState, at);
        tutorial.Stop();
    }
}

// Walks the script one state per row. COMBAT_5 has index 2, so rows 0 and 1 lie before it, rows 3
// and 4 after it, and at row 2 itself both questions answer no. Jumping is allowed in
// DAMAGE_SYSTEM_7, upgrades in COMBAT_5 and INVENTORY_1. While the tutorial is not running, before
// Start and after Stop, both are allowed.
TEST_F(TutorialScript, NamesAgainstTheCurrentStateAndWhatIsAllowed)
{
    Package(R"(<Zarvel><order type="PC">
  <s>FIRST</s><s>DAMAGE_SYSTEM_7</s><s>COMBAT_5</s><s>INVENTORY_1</s><s>DONE_1</s>
</order></Zarvel>)");
    EXPECT_TRUE(tutorial.AllowJumping());
    EXPECT_TRUE(tutorial.AllowUpgrades());
    tutorial.Start();

    struct Row {
        const char *state;
        bool jumping;
        bool upgrades;
    };
    const Row rows[] = {
        {"FIRST", false, false},      {"DAMAGE_SYSTEM_7", true, false}, {"COMBAT_5", false, true},
        {"INVENTORY_1", false, true}, {"DONE_1", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        // Stops the test if the rows and the script fall out of step, since the checks below would
        // then concern the wrong state.
        ASSERT_EQ(tutorial.stateName, row.state);
        EXPECT_TRUE(tutorial.IsState(row.state));
        EXPECT_EQ(tutorial.AllowJumping(), row.jumping);
        EXPECT_EQ(tutorial.AllowUpgrades(), row.upgrades);
        EXPECT_EQ(tutorial.IsStateBefore("COMBAT_5"), tutorial.currentState < 2);
        EXPECT_EQ(tutorial.IsStateAfter("COMBAT_5"), tutorial.currentState > 2);
        // A name missing from the order is never current, before or after,
        // and asking does not add it.
        EXPECT_FALSE(tutorial.IsState("UNKNOWN"));
        EXPECT_FALSE(tutorial.IsStateBefore("UNKNOWN"));
        EXPECT_FALSE(tutorial.IsStateAfter("UNKNOWN"));
        // A lookup that inserted the name would give it index 0, the same as FIRST.
        EXPECT_EQ(tutorial.stateValues.count("UNKNOWN"), 0u);
        // These states have no goal: only the continue button moves on.
        EXPECT_FALSE(tutorial.CheckState());
        // In the last row this is pressed on DONE_1, which is what raises the quit request checked
        // after the loop.
        tutorial.AdvanceState();
    }
    EXPECT_TRUE(tutorial.QuitTutorial());
    tutorial.Stop();
    EXPECT_TRUE(tutorial.AllowJumping());
    EXPECT_TRUE(tutorial.AllowUpgrades());
}

}  // namespace

}  // namespace TutorialManager_test
