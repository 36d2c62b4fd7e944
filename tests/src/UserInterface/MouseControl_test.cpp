// labels: unit
// The cursor over scripted frames: the hover delay and what keeps a tooltip
// shown, where the box goes and how wide it wraps, which images a mode
// draws, the door cursor and hiding.  Frames of 15.625 ms (speed factor
// 0.25) advance the hover timer by exactly 1/64 s, so the tenth still frame
// is the first past 0.15 s.  Text is measured with hand-made faces: fonts 12
// and 13 advance 8 pixels a character, and a line is 8 high.

#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "draw_trace.h"
#include "graphics_recorder.h"
#include "toolkit_faces.h"
#include "ship_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace MouseControl_test {

namespace {

struct Box {
    float x, y, w, h;
    bool operator==(const Box &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Box &b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

class Cursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{12, 8}, {13, 8}});
        CFPS::FPSControl.SpeedFactor = 0.25f;
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        // The door animation's cached quads belong to this test's textures.
        ship_fixtures::FreeAnimationQuads();
        for (const std::string &name : named) ResourceControl::GlobalResources.images.erase("img/" + name);
        CFPS::FPSControl.SpeedFactor = 1.0f;
        graphics_recorder::uninstall();
    }

    // One frame as the shell runs it; `hover` is what the element under the
    // mouse does in between.
    void Frame(const std::function<void(MouseControl &)> &hover = nullptr)
    {
        mouse.Reset();
        mouse.OnLoop();
        if (hover) hover(mouse);
        graphics_recorder::clear();
        mouse.OnRender();
    }

    // The tooltip's black box of the last frame, if one was drawn: the first
    // one-shot untextured draw, corners at vertices 0 and 2.
    bool DrawnBox(Box *box)
    {
        for (const TracedDraw &d : traced_draws()) {
            if (!d.immediate || d.textured || d.count < 4) continue;
            const int stride = d.vertex_size / 4;
            *box = {d.floats[0], d.floats[1], d.floats[2 * stride] - d.floats[0],
                    d.floats[2 * stride + 1] - d.floats[1]};
            return true;
        }
        return false;
    }

    // A distinct texture record under each cursor image name.
    GL_Texture *Named(const std::string &name)
    {
        auto found = textures.find(name);
        if (found != textures.end()) return &found->second;
        GL_Texture &tex = textures[name];
        tex = GL_Texture(1000 + int(textures.size()), 32, 32);
        ResourceControl::GlobalResources.images["img/" + name] = &tex;
        named.push_back(name);
        return &tex;
    }

    MouseControl mouse;
    std::map<std::string, GL_Texture> textures;
    std::vector<std::string> named;
};

TEST_F(Cursor, TooltipWaitsForStillnessThenFollowsTheMouseAlongItsElement)
{
    const std::function<void(MouseControl &)> tip = [](MouseControl &m) { m.SetTooltip("Hello"); };
    mouse.SetPosition(100, 100);
    struct Step {
        Point move;  // unset: the mouse stays
        bool hovering;
        bool shown;
        const char *why;
    };
    const Step steps[] = {
        {Point(), true, false, "moved this frame: the timer starts at 0"},
        {Point(), true, false, "1/64 s"},
        {Point(), true, false, "2/64"}, {Point(), true, false, "3/64"}, {Point(), true, false, "4/64"},
        {Point(), true, false, "5/64"}, {Point(), true, false, "6/64"}, {Point(), true, false, "7/64"},
        {Point(), true, false, "8/64"},
        {Point(), true, false, "9/64 = 0.140625"},
        {Point(), true, true, "10/64 = 0.15625 > 0.15"},
        {Point(110, 100), true, true, "a move restarts the timer, the same text is shown at once"},
        {Point(120, 100), true, true, "and again"},
        {Point(130, 100), false, false, "a frame without a tooltip forgets it"},
        {Point(140, 100), true, false, "back over the element: the delay again"},
    };
    for (const Step &s : steps) {
        if (s.move != Point()) mouse.SetPosition(s.move.x, s.move.y);
        Frame(s.hovering ? tip : std::function<void(MouseControl &)>());
        Box box{};
        EXPECT_EQ(DrawnBox(&box), s.shown) << s.why;
        EXPECT_EQ(mouse.lastTooltipText, s.shown ? "Hello" : "") << s.why;
        // 22 below the cursor.
        if (s.shown) {
            EXPECT_EQ(box, (Box{float(mouse.position.x), 122, 67, 26})) << s.why;
        }
    }

    // InstantTooltip shows a new text at once.
    Frame([](MouseControl &m) {
        m.SetTooltip("Other");
        m.InstantTooltip();
    });
    EXPECT_EQ(mouse.lastTooltipText, "Other");
    // An empty text keeps the frame's tooltip.
    Frame([](MouseControl &m) {
        m.SetTooltip("Other");
        m.SetTooltip("");
    });
    EXPECT_EQ(mouse.tooltip, "Other");
}

TEST_F(Cursor, TooltipBoxSizeWrapAndPlacement)
{
    // "ab" is 16 wide and each word with its space 24: 11 words fit in 275
    // (256), 14 in 350 (328), 12 in 300 (280).
    std::string words;
    for (int i = 0; i < 30; ++i) words += i ? " ab" : "ab";
    struct Case {
        const char *name;
        Point mouse;
        std::string text, title;
        int overrideWidth;
        bool hacking;
        Box box;
    };
    const Case cases[] = {
        {"plain: text + 27 by lines + 18, 22 below", {100, 100}, "abcde", "", -1, false, {100, 122, 67, 26}},
        {"wrapped at 275 without a title", {100, 100}, words, "", -1, false, {100, 122, 256 + 27, 3 * 8 + 18}},
        {"wrapped at 350 with one, 5 taller", {100, 100}, words, "T", -1, false,
         {100, 122, 328 + 27, 8 + 3 * 8 + 18 + 5}},
        {"an override applies without a title", {100, 100}, words, "", 300, false, {100, 122, 280 + 27, 3 * 8 + 18}},
        {"and with one", {100, 100}, words, "T", 300, false, {100, 122, 280 + 27, 8 + 3 * 8 + 18 + 5}},
        {"title wider than the text", {100, 100}, "ab", "abcdef", -1, false, {100, 122, 48 + 27, 16 + 18 + 5}},
        {"10 lower while hacking", {100, 100}, "abcde", "", -1, true, {100, 132, 67, 26}},
        // 660 + 26 > 670: up 16 and 16 right to 666; still below the cursor,
        // so it ends 10 above it: 660 - 10 - 26.
        {"too low: above the cursor and 16 right", {100, 660}, "abcde", "", -1, false, {116, 624, 67, 26}},
        {"just fits", {100, 644}, "abcde", "", -1, false, {100, 666, 67, 26}},
        // 1220 + 67 > 1260: ends at 1240.
        {"too far right: ends at 1240", {1220, 100}, "abcde", "", -1, false, {1173, 122, 67, 26}},
        {"just fits on the right", {1193, 100}, "abcde", "", -1, false, {1193, 122, 67, 26}},
    };
    for (const Case &c : cases) {
        mouse.SetPosition(c.mouse.x, c.mouse.y);
        Frame([&](MouseControl &m) {
            m.SetTooltip(c.text);
            m.SetTooltipTitle(c.title);
            m.InstantTooltip();
            if (c.overrideWidth > 0) m.overrideTooltipWidth = c.overrideWidth;
            if (c.hacking) m.iHacking = 1;
        });
        Box box{};
        ASSERT_TRUE(DrawnBox(&box)) << c.name;
        EXPECT_EQ(box, c.box) << c.name;
    }

    // A static point is kept, but clamped against the mouse.
    mouse.SetPosition(100, 100);
    Frame([](MouseControl &m) {
        m.SetTooltip("abcde");
        m.InstantTooltip();
        m.QueueStaticTooltip(Point(400, 300));
    });
    Box box{};
    ASSERT_TRUE(DrawnBox(&box));
    EXPECT_EQ(box, (Box{400, 300, 67, 26}));
}

TEST_F(Cursor, FirstTitleOfAFrameWinsAndTheFrameForgetsIt)
{
    Frame([](MouseControl &m) {
        m.SetTooltipTitle("First");
        m.SetTooltipTitle("Second");
    });
    EXPECT_EQ(mouse.tooltipTitle, "First");
    Frame([](MouseControl &m) { m.SetTooltipTitle("Second"); });
    EXPECT_EQ(mouse.tooltipTitle, "Second");

    Globals::Library.LoadText(R"(<Zarvel><text name="tooltip_door">Doors.</text></Zarvel>)", "tips.xml");
    Frame([](MouseControl &m) { m.LoadTooltip("door"); });
    EXPECT_EQ(mouse.tooltip, "Doors.");
    Globals::Library.Clear();
}

TEST_F(Cursor, ImageFollowsTheModeInItsOrder)
{
    for (const char *name : {"mouse/pointerValid.png", "mouse/pointerInvalid.png", "mouse/mouse_scrap.png"}) {
        Named(name);
    }
    mouse.OnInit();
    struct Case {
        std::function<void(MouseControl &)> mode;
        bool valid;
        const char *icon;
        const char *addition;  // null: none
    };
    const auto none = [](MouseControl &) {};
    const Case cases[] = {
        {none, true, "mouse/pointerValid.png", nullptr},
        {none, false, "mouse/pointerInvalid.png", nullptr},
        {[](MouseControl &m) { m.bSellingStuff = true; }, true, "mouse/mouse_scrap.png", nullptr},
        {[](MouseControl &m) { m.iMindControlling = 1; }, true, "mouse/mouse_mind.png", nullptr},
        {[](MouseControl &m) { m.iMindControlling = 1; }, false, "mouse/mouse_mind_valid.png", nullptr},
        {[](MouseControl &m) { m.iTeleporting = 2; }, true, "mouse/mouse_teleport_in1.png", nullptr},
        {[](MouseControl &m) { m.iTeleporting = 2; }, false, "mouse/mouse_teleport_in2.png", nullptr},
        {[](MouseControl &m) { m.iTeleporting = 1; }, true, "mouse/mouse_teleport_out1.png", nullptr},
        {[](MouseControl &m) { m.iTeleporting = 1; }, false, "mouse/mouse_teleport_out2.png", nullptr},
        {[](MouseControl &m) { m.iHacking = 1; }, false, "mouse/mouse_hacking.png", nullptr},
        {[](MouseControl &m) { m.aiming_required = 1; }, true, "mouse/mouse_crosshairs2_1.png",
         "mouse/mouse_crosshairs.png"},
        {[](MouseControl &m) { m.aiming_required = 4; }, false, "mouse/mouse_crosshairs2_4.png",
         "mouse/mouse_crosshairs_valid.png"},
        {[](MouseControl &m) { m.aiming_required = 5; }, true, "mouse/mouse_crosshairs3_1.png",
         "mouse/mouse_crosshairs.png"},
        {[](MouseControl &m) { m.aiming_required = 6; }, false, "mouse/mouse_crosshairs3_2.png",
         "mouse/mouse_crosshairs_valid2.png"},
        // First match wins: mind control over teleporting over hacking over
        // selling over aiming.
        {[](MouseControl &m) {
             m.iMindControlling = 1;
             m.iTeleporting = 2;
         },
         true, "mouse/mouse_mind.png", nullptr},
        {[](MouseControl &m) {
             m.iTeleporting = 2;
             m.iHacking = 1;
         },
         true, "mouse/mouse_teleport_in1.png", nullptr},
        {[](MouseControl &m) {
             m.iHacking = 1;
             m.bSellingStuff = true;
         },
         true, "mouse/mouse_hacking.png", nullptr},
        {[](MouseControl &m) {
             m.bSellingStuff = true;
             m.aiming_required = 2;
         },
         true, "mouse/mouse_scrap.png", nullptr},
    };
    for (const Case &c : cases) {
        Named(c.icon);
        if (c.addition) Named(c.addition);
        mouse.SetPosition(50, 60);
        Frame([&](MouseControl &m) {
            c.mode(m);
            m.SetValid(c.valid, false);
        });
        EXPECT_EQ(mouse.lastIcon, Named(c.icon)) << c.icon;
        EXPECT_EQ(mouse.lastAddition, c.addition ? Named(c.addition) : nullptr) << c.icon;
        EXPECT_EQ(mouse.lastPosition, Point(50, 60));
        // Both drawn 32 x 32 at the mouse, the addition over the icon.
        const std::vector<TracedDraw> draws = traced_draws();
        ASSERT_EQ(draws.size(), c.addition ? 2u : 1u) << c.icon;
        for (const TracedDraw &d : draws) {
            const int stride = d.vertex_size / 4;
            EXPECT_EQ(d.floats[0], 50) << c.icon;
            EXPECT_EQ(d.floats[1], 60) << c.icon;
            EXPECT_EQ(d.floats[2 * stride], 82) << c.icon;
            EXPECT_EQ(d.floats[2 * stride + 1], 92) << c.icon;
        }
    }
}

TEST_F(Cursor, DoorAndHiddenFramesDrawNoTooltip)
{
    Named("mouse/pointerValid.png");
    Named("mouse/pointerInvalid.png");
    Named("mouse/mouse_door_strip.png");
    mouse.OnInit();
    EXPECT_TRUE(mouse.openDoor.Running());
    mouse.SetPosition(200, 200);
    const auto tip = [](MouseControl &m) {
        m.SetTooltip("Tip");
        m.InstantTooltip();
    };
    Frame(tip);
    ASSERT_EQ(mouse.lastTooltipText, "Tip");
    GL_Texture *const pointer = mouse.lastIcon;

    // The door: only the animation, even with a forced tooltip; the last
    // text and icon stay.
    Frame([&](MouseControl &m) {
        tip(m);
        m.SetDoor(1);
    });
    EXPECT_EQ(mouse.animateDoor, 1);
    EXPECT_EQ(mouse.lastTooltipText, "Tip");
    EXPECT_EQ(mouse.lastIcon, pointer);
    // Only the animation's built quads: no box, no pointer blit.
    EXPECT_FALSE(traced_draws().empty());
    for (const TracedDraw &d : traced_draws()) EXPECT_FALSE(d.immediate);
    Box box{};

    // Backward while it runs forward restarts it in reverse; forward again
    // restarts it forward.
    Frame([](MouseControl &m) { m.SetDoor(2); });
    EXPECT_TRUE(mouse.openDoor.GetReverse());
    Frame([](MouseControl &m) { m.SetDoor(1); });
    EXPECT_FALSE(mouse.openDoor.GetReverse());

    // Hidden: nothing at all, for that frame only.
    Frame([&](MouseControl &m) {
        tip(m);
        m.SetHideMouse(true);
    });
    EXPECT_TRUE(traced_draws().empty());
    Frame(tip);
    EXPECT_TRUE(DrawnBox(&box));
}

TEST_F(Cursor, ResetClearsTheFrameAndSparesWhatOutlivesIt)
{
    mouse.SetPosition(5, 6);
    mouse.tooltipTimer = 1.0f;
    mouse.lastValid = true;
    mouse.lastTooltipText = "kept";
    mouse.SetValid(true, true);
    mouse.SetTooltip("t");
    mouse.SetTooltipTitle("T");
    mouse.SetHideMouse(true);
    mouse.QueueStaticTooltip(Point(1, 2));
    mouse.overrideTooltipWidth = 300;
    mouse.aiming_required = mouse.iTeleporting = mouse.iMindControlling = mouse.iHacking = 1;
    mouse.bSellingStuff = true;
    mouse.SetDoor(1);
    mouse.Reset();
    EXPECT_FALSE(mouse.valid || mouse.newHover || mouse.bSellingStuff || mouse.bHideMouse || mouse.bForceTooltip);
    EXPECT_EQ(mouse.aiming_required + mouse.iTeleporting + mouse.iMindControlling + mouse.iHacking +
                  mouse.animateDoor,
              0);
    EXPECT_EQ(mouse.tooltip + mouse.tooltipTitle, "");
    EXPECT_EQ(mouse.overrideTooltipWidth, -1);
    EXPECT_EQ(mouse.staticTooltip, Point(-1, -1));
    EXPECT_EQ(mouse.position, Point(5, 6));
    EXPECT_TRUE(mouse.lastValid);
    EXPECT_EQ(mouse.lastTooltipText, "kept");
    EXPECT_EQ(mouse.tooltipTimer, 1.0f);
    EXPECT_TRUE(mouse.bMoving);

    // A rest of 0.2 s or more survives a move while a tooltip is set.
    mouse.tooltip = "t";
    mouse.OnLoop();
    EXPECT_EQ(mouse.tooltipTimer, 1.0f);
    mouse.SetPosition(7, 6);
    mouse.tooltip.clear();
    mouse.OnLoop();
    EXPECT_EQ(mouse.tooltipTimer, 0.0f);

    // The silent form marks the last state valid so no beep follows.
    mouse.lastValid = false;
    mouse.SetSilentValid();
    EXPECT_TRUE(mouse.valid && mouse.lastValid);
    EXPECT_EQ(mouse.GetTooltipFont(), 12);
    Globals::Library.SetLanguage("ja");
    EXPECT_EQ(mouse.GetTooltipFont(), 10);
    Globals::Library.SetLanguage("");
}

}  // namespace

}  // namespace MouseControl_test
