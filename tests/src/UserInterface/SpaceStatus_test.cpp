// labels: unit
// The hazard display over a hand-set space: which icons a beacon's hazards
// give and what the countdown does (including the 5-second edge), the
// tooltips of the icons, moving the anchor, the power-surge warning and the
// label under the icons.  Drawing is recorded, fonts are hand-made faces
// (font 52 advances 8 pixels a character) and texts are set in the test.

#include "Gameplay/SpaceManager.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SpaceStatus.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw_trace.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

namespace SpaceStatus_test {

namespace {

// The expected coordinates below follow from this anchor. The first icon's box starts at 690 - 35
// = 655 and 72 - 3 = 69, the second one 72 further right at 727, and the label is centred on 690.
const Point ANCHOR(690, 72);

// Each test writes hazard flags straight into the space, runs OnLoop so the display picks its
// icons and countdown, then reads the display's fields or feeds it mouse, touch or draw calls.
// Library, fonts, mouse and random numbers are globals, so SetUp fills them and TearDown puts them
// back for the next test.
class SpaceStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::SeedRandom(false, 3);
        ship_fixtures::SetSpeedFactor(0.25f);
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
        // Each id gets a text of its own ("tooltip_sun" gives "tip sun"), so a tooltip comparison
        // tells which entry was looked up.
        for (const char *id : {"asteroids", "sun", "nebula", "storm", "pulsar", "PDS_FLEET", "PDS_PLAYER",
                               "PDS_ENEMY", "PDS_ALL"}) {
            Globals::Library.dictionary[std::string("tooltip_") + id] = std::string("tip ") + id;
        }
        Globals::Library.dictionary["warning_environment_danger"] = "DANGER";
        Globals::Library.dictionary["warning_pds_allies"] = "ALLIED GUNS";
        Globals::Library.dictionary["warning_power_surge"] = "SURGE";
        // A fixed advance makes label widths plain arithmetic: "DANGER" is 6 * 8 = 48 wide.
        toolkit_faces::Install({{52, 8}});
        space = std::make_unique<SpaceManager>();
        // The display is handed a raw pointer, so the space has to exist first and stay alive
        // while the display is used.
        status.OnInit(space.get(), ANCHOR);
        MouseControl::Mouse.tooltip.clear();
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        Globals::Library.Clear();
        MouseControl::Mouse = MouseControl();
        CFPS::FPSControl = CFPS{};
        Globals::RNG.ResetForTest();
    }

    // Seconds until the next flare, pulse or volley.
    void TimeLeft(float seconds)
    {
        // Time left is goal minus current time: 4.9 seconds left puts the timer at 15.1 of 20. For
        // 5.0 it is 15.0, which a float holds exactly, so the edge case really is on the edge.
        space->flashTimer.currGoal = 20.0f;
        space->flashTimer.currTime = 20.0f - seconds;
    }

    bool CountdownRunning() const { return status.warningMessage->tracker.Running(); }

    // Members are destroyed in reverse order: the display goes before the space it points to, and
    // the recorder outlives both.
    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<SpaceManager> space;
    SpaceStatus status;
};

// Asteroids, a nebula or no hazard at all leave the countdown as it was, while sun, pulsar and
// defence start or stop it by the time left. Where sun or pulsar meets defence, the icon is the
// defence one; with the sun due, the text is still the flare's.
TEST_F(SpaceStatusTest, HazardsPickIconsAndDriveTheCountdown)
{
    struct Row {
        const char *what;
        bool asteroids, sun, pulsar, pds, nebula, storm;
        // 0 aims the defence at the player, 1 at the enemy and 2 at both; here only 1 changes the
        // icon, from 6 to 9.
        int envTarget;
        float timeLeft;
        // Icon numbers, 0 for none: 1 asteroids, 2 sun, 3 nebula, 5 pulsar, 6 defence, 9 defence
        // aimed at the enemy. The second icon is only ever the storm's 4, beside a nebula.
        int effect, effect2;
        bool countdown;       // running after the frame (it was running before)
        const char *text;     // its text then
    };
    const Row rows[] = {
        {"nothing: left alone", false, false, false, false, false, false, 2, 1.0f, 0, 0, true, "warning_solar_flare"},
        {"asteroids hide the rest, countdown left alone", true, true, false, true, true, true, 2, 9.0f, 1, 0, true,
         "warning_solar_flare"},
        {"sun due", false, true, false, false, false, false, 2, 4.99f, 2, 0, true, "warning_solar_flare"},
        {"sun exactly 5 s away is not due", false, true, false, false, false, false, 2, 5.0f, 2, 0, false,
         "warning_solar_flare"},
        {"sun with defence aimed at the enemy", false, true, false, true, false, false, 1, 4.0f, 9, 0, true,
         "warning_solar_flare"},
        {"sun with defence aimed at the player", false, true, false, true, false, false, 0, 4.0f, 6, 0, true,
         "warning_solar_flare"},
        {"pulsar due: new text", false, false, true, false, false, false, 2, 0.5f, 5, 0, true, "warning_ion_pulse"},
        {"pulsar not due", false, false, true, false, false, false, 2, 12.0f, 5, 0, false, "warning_solar_flare"},
        {"pulsar with defence", false, false, true, true, false, false, 2, 12.0f, 6, 0, false, "warning_solar_flare"},
        {"defence alone due", false, false, false, true, false, false, 2, 3.0f, 6, 0, true, "warning_pds_locked"},
        {"defence alone aimed at the enemy", false, false, false, true, false, false, 1, 3.0f, 9, 0, true,
         "warning_pds_locked"},
        {"nebula", false, false, false, false, true, false, 2, 1.0f, 3, 0, true, "warning_solar_flare"},
        {"nebula with storm", false, false, false, false, true, true, 2, 1.0f, 3, 4, true, "warning_solar_flare"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The space is shared by the rows, so every flag is written each time, false ones
        // included.
        space->asteroidGenerator.bRunning = row.asteroids;
        space->sunLevel = row.sun;
        space->pulsarLevel = row.pulsar;
        space->bPDS = row.pds;
        space->bNebula = row.nebula;
        space->bStorm = row.storm;
        space->envTarget = row.envTarget;
        TimeLeft(row.timeLeft);
        // Starting over gives each row the initial text: "pulsar not due" expects
        // "warning_solar_flare" although the row before it ended on "warning_ion_pulse".
        status.OnInit(space.get(), ANCHOR);
        // Started by hand so that a stopped countdown proves OnLoop stopped it, and a running one
        // in the nebula rows proves it was left alone.
        status.warningMessage->Start();
        status.OnLoop();
        EXPECT_EQ(status.currentEffect, row.effect);
        EXPECT_EQ(status.currentEffect2, row.effect2);
        EXPECT_EQ(CountdownRunning(), row.countdown);
        EXPECT_EQ(status.warningMessage->text.data, row.text);
    }
}

TEST_F(SpaceStatusTest, CountdownRunsFromFiveSecondsOutUntilTheTimerIsReset)
{
    space->pulsarLevel = true;
    std::string seen;
    // Nothing is set up again between these steps, so the running state carries over. The jump
    // from 0.1 to 11 stands for the timer starting a new round.
    for (float left : {6.0f, 5.0f, 4.9f, 2.0f, 0.1f, 11.0f, 4.0f}) {
        TimeLeft(left);
        status.OnLoop();
        seen += CountdownRunning() ? "1" : "0";
    }
    // One digit a step: 6 and 5 are off, 4.9, 2 and 0.1 on, 11 off again, 4 on.
    EXPECT_EQ(seen, "0011101");
    EXPECT_EQ(status.warningMessage->text.data, "warning_ion_pulse");
}

// The box edges themselves do not count. The first box spans x 655 to 725 and y 69 to 142, so
// (724, 141) hits while x 655 or y 142 misses.
TEST_F(SpaceStatusTest, IconsOfferTheirTooltipsInsideTheirBoxes)
{
    struct Row {
        const char *what;
        // With the danger zone set, defence aimed at the enemy is named as the fleet's; without it
        // the same target gives the enemy text.
        bool sun, pds, nebula, storm, dangerZone;
        int envTarget;
        Point mouse;
        const char *tooltip;  // empty: none loaded
    };
    // First box (655, 69, 70, 73), second (727, 69, 70, 73), both open.
    const Row rows[] = {
        {"sun", true, false, false, false, false, 2, Point(690, 100), "tip sun"},
        {"left edge is outside", true, false, false, false, false, 2, Point(655, 100), ""},
        {"just inside the right edge", true, false, false, false, false, 2, Point(724, 141), "tip sun"},
        {"bottom edge is outside", true, false, false, false, false, 2, Point(690, 142), ""},
        {"defence of the fleet", false, true, false, false, true, 1, Point(690, 100), "tip PDS_FLEET"},
        {"defence at the player", false, true, false, false, false, 0, Point(690, 100), "tip PDS_PLAYER"},
        {"defence at the enemy, green", false, true, false, false, false, 1, Point(690, 100), "tip PDS_ENEMY"},
        {"defence at both", false, true, false, false, false, 2, Point(690, 100), "tip PDS_ALL"},
        {"nebula", false, false, true, true, false, 2, Point(690, 100), "tip nebula"},
        {"storm on the second icon", false, false, true, true, false, 2, Point(760, 100), "tip storm"},
        {"second box without a storm", false, false, true, false, false, 2, Point(760, 100), ""},
        {"the sun offers nothing on the second box", true, false, false, false, false, 2, Point(760, 100), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        space->sunLevel = row.sun;
        space->bPDS = row.pds;
        space->bNebula = row.nebula;
        space->bStorm = row.storm;
        space->dangerZone = row.dangerZone;
        space->envTarget = row.envTarget;
        // The icons must be chosen before the mouse moves, because the tooltip depends on which
        // ones are showing.
        status.OnLoop();
        // Emptied so that a row expecting no tooltip cannot see the one left by the row before.
        MouseControl::Mouse.tooltip.clear();
        status.MouseMove(row.mouse.x, row.mouse.y);
        EXPECT_EQ(MouseControl::Mouse.tooltip, row.tooltip);
    }
}

// OnTouch only notes which icon is held; the next OnRender loads the tooltip and its place. The
// noted icon carries over between rows, so the third row, coming after a held 2, also shows that a
// touch on no icon clears it.
TEST_F(SpaceStatusTest, TouchHoldsAnIconsTooltipUnderIt)
{
    struct Row {
        const char *what;
        bool storm;
        TouchAction action;
        Point at;
        int touched;
        const char *tooltip;  // loaded by the next draw; empty for none
        // Each place is 80 left of its box's centre and 20 below the bottom edge at 142: 690 - 80
        // = 610 for the first, 762 - 80 = 682 for the second.
        Point staticAt;       // where the tooltip is queued
    };
    const Row rows[] = {
        {"down on the first icon", false, TOUCH_DOWN, Point(690, 100), 1, "tip nebula", Point(610, 162)},
        {"moved onto the storm", true, TOUCH_MOVE, Point(760, 100), 2, "tip storm", Point(682, 162)},
        {"second box without a second icon", false, TOUCH_DOWN, Point(760, 100), 0, "", Point()},
        {"on the first box's edge", false, TOUCH_DOWN, Point(655, 100), 0, "", Point()},
        {"lifted", true, TOUCH_UP, Point(690, 100), 0, "", Point()},
    };
    space->bNebula = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        space->bStorm = row.storm;
        // Brings the second icon in line with this row's storm flag before the touch is tested
        // against the boxes.
        status.OnLoop();
        status.OnTouch(row.action, 0, row.at.x, row.at.y, row.at.x, row.at.y);
        EXPECT_EQ(status.touchedTooltip, row.touched);
        MouseControl::Mouse.tooltip.clear();
        MouseControl::Mouse.staticTooltip = Point();
        status.OnRender();
        EXPECT_EQ(MouseControl::Mouse.tooltip, row.tooltip);
        EXPECT_EQ(MouseControl::Mouse.staticTooltip, row.staticAt);
    }
}

TEST_F(SpaceStatusTest, MovingTheAnchorRebuildsAndTheSameAnchorKeepsEverything)
{
    space->sunLevel = true;
    TimeLeft(2.0f);
    status.OnLoop();
    ASSERT_TRUE(CountdownRunning());
    // Kept to compare identity: the same pointer after SetPosition means nothing was rebuilt. It
    // is not used after the real move, which may replace the object.
    WarningMessage *countdown = status.warningMessage;

    status.SetPosition(ANCHOR);
    EXPECT_EQ(status.warningMessage, countdown);
    EXPECT_TRUE(CountdownRunning());

    status.SetPosition(Point(600, 100));
    // The rebuild drops the running state, so a countdown under way stops until the next OnLoop
    // finds the flare still due.
    EXPECT_FALSE(CountdownRunning());
    // Offsets from the new anchor (600, 100): countdown +135 and -42, surge warning +2 and +12,
    // first box -35 and -3, second box 72 right of the first.
    EXPECT_EQ(status.warningMessage->position, Point(735, 58));
    EXPECT_EQ(status.incomingFire->position, Point(602, 112));
    EXPECT_EQ(status.hitbox.x, 565);
    EXPECT_EQ(status.hitbox.y, 97);
    EXPECT_EQ(status.hitbox2.x, 637);
    // The space is kept: the next frame counts down again.
    status.OnLoop();
    EXPECT_TRUE(CountdownRunning());
}

TEST_F(SpaceStatusTest, PowerSurgeWarningShowsWithoutHazards)
{
    status.OnLoop();
    ASSERT_EQ(status.currentEffect, 0);
    // Drops whatever was recorded earlier, so the check sees this one draw alone.
    graphics_recorder::clear();
    status.OnRender();
    EXPECT_TRUE(traced_draws().empty());

    status.SetIncomingFire(true);
    status.OnLoop();
    graphics_recorder::clear();
    status.OnRender();
    EXPECT_FALSE(traced_draws().empty());

    // Switching off takes effect at once, with no OnLoop in between.
    status.SetIncomingFire(false);
    EXPECT_FALSE(status.incomingFire->tracker.Running());
}

// The label's backdrop: the one-shot textured quad, its corners at vertices
// 0 and 2.
struct Quad {
    // Compared with exact equality, which works because the expected corners and sizes are whole
    // numbers.
    float x, y, w, h;
    bool operator==(const Quad &) const = default;
};

// Lets a failed comparison print the numbers instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Quad &q)
{
    return out << "(" << q.x << ", " << q.y << ", " << q.w << ", " << q.h << ")";
}

// The left edge is the centre minus half the text width: 690 - 24 = 666 for one icon, 726 - 24 =
// 702 for two, and 690 - 44 = 646 for the wider allied text.
TEST_F(SpaceStatusTest, LabelSitsUnderTheIcons)
{
    struct Row {
        const char *what;
        bool nebula, storm, pds;
        int envTarget;
        Quad backdrop;
    };
    // "DANGER" is 48 wide, "ALLIED GUNS" 88; a line is 8 high; the top at
    // 72 + 51 - 1.
    const Row rows[] = {
        {"one icon: centred on 690", true, false, false, 2, {666, 122, 48, 8}},
        {"two icons: 36 to the right", true, true, false, 2, {702, 122, 48, 8}},
        {"allied defence has its own text", false, false, true, 1, {646, 122, 88, 8}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        space->bNebula = row.nebula;
        space->bStorm = row.storm;
        space->bPDS = row.pds;
        space->envTarget = row.envTarget;
        // More than 5 seconds, so the defence row does not start the countdown.
        TimeLeft(10.0f);
        status.OnLoop();
        graphics_recorder::clear();
        status.OnRender();
        bool found = false;
        for (const TracedDraw &d : traced_draws()) {
            if (!d.immediate || d.count < 4) continue;
            // The vertex size is in bytes and a float takes 4, so this is floats per vertex; with
            // 20-byte vertices the stride is 5 and vertex 2 starts at float 10.
            const int stride = d.vertex_size / 4;
            const Quad q{d.floats[0], d.floats[1], d.floats[2 * stride] - d.floats[0],
                         d.floats[2 * stride + 1] - d.floats[1]};
            EXPECT_EQ(q, row.backdrop);
            found = true;
            break;
        }
        // Without this, a frame that drew no matching quad would pass with nothing compared.
        EXPECT_TRUE(found);
    }
}

}  // namespace

}  // namespace SpaceStatus_test
