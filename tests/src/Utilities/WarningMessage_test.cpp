// labels: unit
#include "Utilities/CFPS.h"
#include "Utilities/SoundControl.h"
#include "Utilities/WarningMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics_recorder.h"

namespace WarningMessage_test {

namespace {

// The path is relative, so the log is looked for in the directory the tests run in. A log that
// can't be opened reads as an empty string, which Plays counts as zero.
std::string read_log()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the opacities it is asked to draw at instead of drawing.
class AlphaProbe : public WarningMessage {
public:
    void RenderWithAlpha(float alpha) override { alphas.push_back(alpha); }
    std::vector<float> alphas;
};

// Global sound, graphics and frame timing are set up before each case and undone after it. Cases
// set the frame length with Step, drive OnLoop by hand, and then judge a warning by its tracker,
// the log or the recorded opacities.
class WarningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundControl::audioDevice = 0;
        ASSERT_TRUE(SoundControl::Sounds.OnInit());
        graphics_recorder::install();
        Step(0.5f);
    }
    void TearDown() override
    {
        graphics_recorder::uninstall();
        SoundControl::Sounds.OnCleanup();
        // Frame timing is global, so a step left behind would change the speed of whatever runs
        // next in this process.
        CFPS::FPSControl = CFPS{};
    }
    static void Step(float seconds)
    {
        CFPS::FPSControl = CFPS{};
        // A factor of 1 stands for 0.0625 s: 0.5 s gives 8 and 0.1 s gives 1.6.
        CFPS::FPSControl.SpeedFactor = seconds / 0.0625f;
    }
    static bool Showing(const WarningMessage &w) { return w.tracker.Running() && !w.tracker.Done(); }
    // Plays are counted through the complaint logged for a sound name that isn't loaded, so the
    // name must stay unknown to SoundControl. The count covers the whole log, not just the current
    // case, so a name checked for an exact number must not be sounded by another case in the same
    // process.
    static int Plays(const std::string &name)
    {
        const std::string log = read_log();
        const std::string line = "Sound name not found: " + name + "\n";
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) n++;
        return n;
    }
};

TEST_F(WarningTest, ShowsForItsLengthAndStartsOnce)
{
    WarningMessage w;
    w.InitText(TextString("low", true), Point(100, 100), 2.0f, COLOR_RED_WARNING, false, false);
    w.SetSound("warning_beep");
    w.Start();
    std::vector<bool> showing;
    for (int i = 0; i < 6; i++) {
        w.OnLoop();
        if (i == 1) w.Start();  // already showing: neither restarted nor sounded
        showing.push_back(Showing(w));
    }
    // Four loops of 0.5 s add up to the 2 s length and still show; the fifth ends the message. A
    // restart by the second Start, at i == 1, would have kept it showing longer.
    EXPECT_EQ(showing, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(Plays("warning_beep"), 1);
    EXPECT_FALSE(w.tracker.Running());
    w.Start();  // idle again: starts and sounds
    EXPECT_TRUE(Showing(w));
    EXPECT_EQ(Plays("warning_beep"), 2);
}

TEST_F(WarningTest, FlashAlternatesAndPlainIsFull)
{
    AlphaProbe flashing;
    flashing.InitText(TextString("x", true), Point(0, 0), 5.0f, COLOR_RED_WARNING, false, true);
    AlphaProbe plain;
    plain.InitText(TextString("x", true), Point(0, 0), 5.0f, COLOR_RED_WARNING, false, false);
    flashing.Start();
    plain.Start();
    // Eight steps make 0.8 s, well inside the 5 s length, so both warnings show throughout and
    // each render adds one opacity. OnLoop comes before OnRender, so the first opacity belongs to
    // blink time 0.1, not 0.
    Step(0.1f);
    for (int i = 0; i < 8; i++) {
        flashing.OnLoop();
        plain.OnLoop();
        flashing.OnRender();
        plain.OnRender();
    }
    // Blink time 0.1 ... 0.6, 0.66 (held at the end), then wrapped to 0.1.
    EXPECT_EQ(flashing.alphas, (std::vector<float>{0.9f, 0.9f, 0.9f, 0.4f, 0.4f, 0.4f, 0.4f, 0.9f}));
    EXPECT_EQ(plain.alphas, std::vector<float>(8, 1.0f));

    AlphaProbe idle;
    idle.OnRender();
    EXPECT_TRUE(idle.alphas.empty());
}

TEST_F(WarningTest, SetTextComparesCharactersAndKind)
{
    WarningMessage w;
    w.InitText(TextString("hull_low"), Point(0, 0), 3.0f, COLOR_WHITE, false, false);
    w.Start();
    // Text and kind both match, so the call changes nothing: the message keeps showing and the new
    // colour is dropped.
    w.SetText(TextString("hull_low"), COLOR_RED_WARNING);
    EXPECT_TRUE(Showing(w));
    EXPECT_EQ(w.textColor.g, 1.0f) << "an equal text keeps its colour";
    w.SetText(TextString("hull_low", true));  // same characters, now literal
    EXPECT_FALSE(w.tracker.Running());
    EXPECT_TRUE(w.text.IsLiteral());
    w.Start();
    // A different text stops the running message and brings its colour along: green goes from
    // white's 1.0 to 84/255.
    w.SetText(TextString("other", true), COLOR_RED_WARNING);
    EXPECT_FALSE(w.tracker.Running());
    EXPECT_EQ(w.text.GetData(), "other");
    EXPECT_FLOAT_EQ(w.textColor.g, 84.0f / 255.0f);

    // Image warnings ignore texts.
    WarningMessage image;
    image.InitImage("warnings/danger_star.png", Point(5, 6), 1.0f, false);
    image.Start();
    image.SetText(TextString("x", true));
    EXPECT_TRUE(Showing(image));
    image.SetImage("warnings/danger_star.png");
    EXPECT_TRUE(Showing(image));
    image.SetImage("warnings/danger_pulsar.png");
    EXPECT_FALSE(image.tracker.Running());
    EXPECT_EQ(image.imageName, "warnings/danger_pulsar.png");
}

TEST_F(WarningTest, RedGlowOnlyForTheWarningRed)
{
    const std::string red = "warnings/backglow_warning_red.png";
    const std::string white = "warnings/backglow_warning_white.png";
    WarningMessage w;
    EXPECT_EQ(WarningMessage::GlowImage(w.textColor), red);
    w.InitText(TextString("x", true), Point(0, 0), 1.0f, COLOR_RED_WARNING, false, false);
    EXPECT_EQ(WarningMessage::GlowImage(w.textColor), red);
    GL_Color faded = w.textColor;
    faded.a = 0.25f;
    EXPECT_EQ(WarningMessage::GlowImage(faded), red);
    // Components on a 0 to 255 scale don't match, since the warning red holds its green as 84/255
    // rather than 84.
    w.InitText(TextString("x", true), Point(0, 0), 1.0f, GL_Color(253, 84, 71, 1), false, false);
    EXPECT_EQ(WarningMessage::GlowImage(w.textColor), white);
    EXPECT_EQ(WarningMessage::GlowImage(GL_Color(1, 1, 1, 1)), white);
}

TEST_F(WarningTest, LineCornersSetTextLimits)
{
    // The corner is the next-to-last point. Coming down into it sets the top limit, coming up the
    // bottom one, and a last segment running left makes the limit negative. In the third case the
    // line first drops from y 0 to 60, but only the rise from 60 to 40 into the corner counts.
    const struct {
        const char *what;
        std::vector<Point> points;
        int top, bottom;
    } cases[] = {
        {"down to the corner, then right", {{10, 0}, {30, 40}, {80, 40}}, 30, 0},
        {"down to the corner, then left", {{10, 0}, {30, 40}, {0, 40}}, -30, 0},
        {"up to the corner, then left", {{0, 0}, {10, 60}, {30, 40}, {0, 40}}, 0, -30},
        {"level at the corner", {{0, 40}, {30, 40}, {80, 40}}, 0, 0},
        {"two points", {{0, 0}, {30, 40}}, 0, 0},
    };
    for (const auto &c : cases) {
        WarningWithLines w(Point(100, 200), c.points, Point(0, -30), TextString("a", true), TextString("b", true),
                           true, 1.0f, false);
        EXPECT_EQ(w.topTextLimit, c.top) << c.what;
        EXPECT_EQ(w.bottomTextLimit, c.bottom) << c.what;
        EXPECT_NE(w.linePrimitive, nullptr) << c.what;
    }
    // One point makes no segment, so there is nothing to build a primitive from; two points are
    // enough.
    WarningWithLines single(Point(0, 0), {{5, 5}}, Point(0, 0), TextString(), TextString(), false, 1.0f, false);
    EXPECT_EQ(single.linePrimitive, nullptr);
}

TEST_F(WarningTest, EachSegmentIsABandTwoPixelsWide)
{
    // Four points make three segments of six vertices each, 18 in all. The normal is (dy, -dx)
    // over the length, and the band reaches one pixel to either side of the line. The repeated
    // point has length zero, yet must still yield six vertices, all on that point.
    const std::vector<Pointf> bands = WarningWithLines::LineBands({{0, 0}, {10, 0}, {10, 0}, {10, 20}});
    const std::vector<Pointf> expected = {
        {0, -1}, {0, 1}, {10, 1}, {10, 1}, {10, -1}, {0, -1},            // along x: normal (0, -1)
        {10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0},            // no length: no width
        {11, 0}, {9, 0}, {9, 20}, {9, 20}, {11, 20}, {11, 0},            // down y: normal (1, 0)
    };
    // Fatal on purpose: the loop below indexes `expected` by the size of `bands`.
    ASSERT_EQ(bands.size(), expected.size());
    for (size_t i = 0; i < bands.size(); i++) {
        EXPECT_EQ(bands[i], expected[i]) << i;
    }
}

}  // namespace

}  // namespace WarningMessage_test
