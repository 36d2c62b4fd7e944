// labels: unit
// The credits roll without a display: reading the credits text, thanking the
// crew, and the roll's timeline frame by frame at two frame rates (the speed
// factor is 16 x the frame time in seconds).

#include "UserInterface/CreditScreen.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_recorder.h"

namespace CreditScreen_test {

namespace {

class Credits : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        Globals::Library.dictionary["crewlist_comma"] = ", ";
        Globals::Library.dictionary["crewlist_and"] = " & ";
    }
    void TearDown() override
    {
        Globals::Library.dictionary.clear();
        CFPS::FPSControl.SpeedFactor = 1.0f;
        graphics_recorder::uninstall();
    }

    // One frame of `seconds`; the opacity the texts were drawn with.
    static float Frame(CreditScreen &credits, double seconds)
    {
        CFPS::FPSControl.SpeedFactor = float(seconds * 16.0);
        credits.OnRender();
        return CSurface::GL_GetColor().a;
    }
};

TEST_F(Credits, TheFileSplitsIntoLinesAtLineFeeds)
{
    using Lines = std::vector<std::string>;
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\n\nthree\n", {"one", "", "three"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        // Only the one CR that ends a line goes; a CR inside stays.
        {"a\rb\r\r\n", {"a\rb\r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(CreditScreen::SplitLines(c.text), c.lines);
    }
}

TEST_F(Credits, TheCrewIsJoinedWithTheCommaAndTheAndTexts)
{
    const struct {
        std::vector<std::string> names;
        std::string joined;
    } cases[] = {
        {{}, ""},
        {{"Ada"}, "Ada"},
        {{"Ada", "Bo"}, "Ada & Bo"},
        {{"Ada", "Bo", "Cy"}, "Ada, Bo & Cy"},
        {{"Ada", "Bo", "Cy", "Di"}, "Ada, Bo, Cy & Di"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(CreditScreen::JoinCrew(c.names), c.joined);
        CreditScreen credits;
        credits.Start("Kestrel", c.names);
        EXPECT_EQ(credits.crewString, c.joined);
    }
}

// Without a package the file cannot be read: no lines.  The title screen's
// roll starts higher and moves at once; a victory's starts at 0 and waits.
TEST_F(Credits, StartRewindsTheRollForEitherHost)
{
    CreditScreen credits;
    EXPECT_TRUE(credits.creditNames.empty());
    EXPECT_EQ(credits.pausing, 0.0f);
    credits.creditNames = {"left over"};
    credits.lastValidCredit = 5;
    credits.scrollSpeed = 2.0f;

    credits.Start("", {"Ada"});
    EXPECT_TRUE(credits.creditNames.empty());
    EXPECT_EQ(credits.scroll, -70.0f);
    EXPECT_EQ(credits.pausing, 0.0f);
    EXPECT_EQ(credits.scrollSpeed, 1.0f);
    EXPECT_EQ(credits.lastValidCredit, 0);
    EXPECT_EQ(credits.crewString, "") << "no thanks without a ship";
    EXPECT_EQ(Frame(credits, 1.0 / 16), 1.0f) << "full opacity from the first frame";
    EXPECT_FLOAT_EQ(credits.scroll, -73.5f);

    credits.Start("Kestrel", {"Ada"});
    EXPECT_EQ(credits.shipName, "Kestrel");
    EXPECT_EQ(credits.scroll, 0.0f);
    EXPECT_EQ(credits.pausing, 5.0f);
    Frame(credits, 1.0 / 16);
    EXPECT_EQ(credits.scroll, 0.0f);
}

// A victory fades in for one second, stands for four more, then rolls; it
// stops at exactly -720 for three seconds, once, and is done past the
// closing rows.
TEST_F(Credits, TheTimelineIsTheSameAtAnyFrameRate)
{
    for (const int fps : {60, 20}) {
        SCOPED_TRACE(::testing::Message() << fps << " frames a second");
        const double dt = 1.0 / fps;
        CreditScreen credits;
        credits.Start("Kestrel", {"Ada", "Bo"});
        credits.creditNames.assign(7, "line");

        // The fade: the opacity is taken before the frame's time passes.
        EXPECT_EQ(Frame(credits, dt), 0.0f);
        float alpha = 0.0f;
        int frames = 1;
        while (credits.scroll == 0.0f && frames < 10 * fps) {
            const float previous = alpha;
            alpha = Frame(credits, dt);
            ++frames;
            EXPECT_GE(alpha, previous);
        }
        EXPECT_EQ(alpha, 1.0f);
        EXPECT_NEAR(frames * dt, 5.0, dt + 1e-4) << "the roll first moves after five seconds";
        EXPECT_NEAR(credits.scroll, -3.5f * 16.0f * dt, 1e-4);

        // Rolling at 56 pixels a second down to the stop.
        int stopFrame = -1;
        float before = credits.scroll;
        for (int i = frames; i < 60 * fps && stopFrame < 0; ++i) {
            Frame(credits, dt);
            if (credits.scroll <= -720.0f) {
                stopFrame = i;
                EXPECT_GT(before, -720.0f);
            }
            before = credits.scroll;
        }
        ASSERT_GE(stopFrame, 0);
        EXPECT_EQ(credits.scroll, -720.0f) << "never past the stop";
        EXPECT_EQ(credits.pausing, 3.0f);

        int still = 0;
        while (credits.scroll == -720.0f && still < 10 * fps) {
            Frame(credits, dt);
            ++still;
        }
        EXPECT_NEAR(still * dt, 3.0, dt + 1e-4) << "three seconds standing";

        // Once: from here the roll moves every frame until it is done, 4346
        // pixels up for three rows of lines (3 + 3 + 1).
        before = credits.scroll;
        int rolled = 0;
        while (!credits.Done() && rolled < 200 * fps) {
            Frame(credits, dt);
            EXPECT_LT(credits.scroll, before);
            before = credits.scroll;
            ++rolled;
        }
        EXPECT_TRUE(credits.Done());
        EXPECT_LT(credits.scroll, -4346.0f);
        EXPECT_GE(credits.scroll, -4346.0f - 3.5f * 16.0f * float(dt) - 1e-3f);
    }
}

TEST_F(Credits, DoneWaitsForTheClosingRowsOfEachLength)
{
    const struct {
        int lines;
        float limit;
    } cases[] = {
        {0, -4266.0f}, {2, -4266.0f}, {3, -4306.0f}, {7, -4346.0f}, {9, -4386.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines");
        CreditScreen credits;
        credits.creditNames.assign(c.lines, "x");
        credits.scroll = c.limit;
        EXPECT_FALSE(credits.Done());
        credits.scroll = c.limit - 0.5f;
        EXPECT_TRUE(credits.Done());
    }
}

// Line i sits at y 3736 + 40 (i / 3) and is on screen while
// -50 < y + scroll < 720.  The first line on screen is remembered, and the
// next frames look from there only.
TEST_F(Credits, TheFirstLineOnScreenIsRemembered)
{
    CreditScreen credits;
    credits.Start("", {});
    credits.creditNames.assign(30, "line");
    credits.pausing = 100.0f;  // standing still

    const struct {
        float scroll;
        int first;
    } steps[] = {
        {-3000.0f, 0},   // row 0 at 736: below the screen, nothing found
        {-3017.0f, 0},   // row 0 at 719
        {-3785.0f, 0},   // row 0 at -49
        {-3786.0f, 3},   // row 0 at -50: gone, row 1 at -10
        {-3856.0f, 6},   // row 2 at -40
        {-3896.0f, 9},   // row 2 at -80, row 3 at -40
        {-3905.0f, 9},   // row 3 at -49
        {-3906.0f, 12},  // row 4 at -10
        {-5000.0f, 12},  // nothing on screen: kept
        {-3017.0f, 12},  // the scan never looks back
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(::testing::Message() << "scroll " << s.scroll);
        credits.scroll = s.scroll;
        Frame(credits, 1.0 / 60);
        EXPECT_EQ(credits.lastValidCredit, s.first);
    }
}

TEST_F(Credits, ClicksDoNothing)
{
    CreditScreen credits;
    credits.Start("", {});
    credits.MouseClick(640, 360);
    credits.MouseUp(640, 360);
    EXPECT_EQ(credits.scroll, -70.0f);
    EXPECT_FALSE(credits.Done());
}

}  // namespace

}  // namespace CreditScreen_test
