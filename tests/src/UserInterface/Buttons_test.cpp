// labels: unit
// The button family: the appearance each combination of flags gives, the
// strict hit test and what a hover tells the cursor, moving, the cut-corner
// box and the stretched base image, the width that follows the label, the
// label's lines and fonts, and the touch path.  Labels are measured with
// hand-made faces of fixed advance (see toolkit_faces.h); drawing goes to the
// recording renderer.

#include "UserInterface/Button.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/TextButton.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "draw_trace.h"
#include "graphics_recorder.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Buttons_test {

namespace {

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        // Font 63 advances 10, 62 advances 6, the rest 8.
        toolkit_faces::Install({{12, 8}, {51, 8}, {52, 8}, {53, 8}, {62, 6}, {63, 10}, {64, 12}});
        CFPS::FPSControl.SpeedFactor = 0.25f;
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.lastValid = false;
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        CFPS::FPSControl.SpeedFactor = 1.0f;
        MouseControl::Mouse.Reset();
        graphics_recorder::uninstall();
    }

    // Each draw's vertex positions as (x, y) pairs.
    static std::vector<std::pair<float, float>> Corners(const TracedDraw &d)
    {
        std::vector<std::pair<float, float>> out;
        const int stride = d.vertex_size / 4;
        for (size_t i = 0; i + 1 < d.floats.size(); i += size_t(stride)) out.emplace_back(d.floats[i], d.floats[i + 1]);
        return out;
    }
};

// A label of a chosen width, to drive the automatic width.
class FixedWidthButton : public TextButton {
public:
    int GetIdealButtonWidth() override { return width; }
    int width = 0;
};

TEST_F(Buttons, AppearanceFollowsTheFlagsInOrder)
{
    struct Case {
        bool off, forcedSelected, active, selected, hover, flashing;
        int index;
        bool flash;
    };
    const Case cases[] = {
        {false, false, true, false, false, false, 1, false},  // on
        {false, false, true, false, true, false, 2, false},   // hovered
        {false, false, true, true, false, false, 2, false},   // selected
        {false, false, false, false, true, false, 0, false},  // inactive and hovered: off
        {true, false, true, true, false, false, 0, false},    // forced off beats selection
        {true, true, true, false, false, false, 0, false},    // and forced selection
        {false, true, false, false, false, false, 2, false},  // forced selection beats inactivity
        {false, false, true, false, false, true, 1, true},    // flashing
        {false, false, true, false, true, true, 2, false},    // no flash while hovered
        {false, false, false, false, false, true, 0, false},  // nor while inactive
        {false, false, true, true, false, true, 2, true},     // a selected button flashes
    };
    for (int level = 0; level < 16; ++level) MouseControl::Mouse.OnLoop();
    for (const Case &c : cases) {
        GenericButton b;
        for (int i = 0; i < 16; ++i) b.OnLoop();  // a quarter second: level 0.5
        b.bRenderOff = c.off;
        b.bRenderSelected = c.forcedSelected;
        b.bActive = c.active;
        b.bSelected = c.selected;
        b.bHover = c.hover;
        b.SetFlashing(c.flashing);
        const int row = int(&c - cases);
        EXPECT_EQ(b.StateIndex(), c.index) << "row " << row;
        EXPECT_FLOAT_EQ(b.FlashAlpha(), c.flash ? 0.375f : 0.0f) << "row " << row;
    }

    // The flash runs a one-second triangle: 0 at the start and the end.
    GenericButton b;
    b.SetFlashing(true);
    EXPECT_FLOAT_EQ(b.FlashAlpha(), 0.0f);
    for (int i = 0; i < 32; ++i) b.OnLoop();
    EXPECT_FLOAT_EQ(b.FlashAlpha(), 0.75f);
    for (int i = 0; i < 32; ++i) b.OnLoop();
    EXPECT_FLOAT_EQ(b.FlashAlpha(), 0.0f);
    // Forcing selection lifts a forced off.
    b.ForceRenderOff(true);
    b.ForceRenderSelected(true);
    EXPECT_EQ(b.StateIndex(), 2);
}

TEST_F(Buttons, HitTestIsStrictAndHoverTellsTheCursor)
{
    GenericButton never;
    never.MouseMove(-1, -1, false);
    never.MouseMove(0, 0, false);
    EXPECT_FALSE(never.bHover);

    GenericButton b;
    b.SetHitBox(Globals::Rect(10, 20, 30, 40));
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {10, 30, false}, {11, 30, true}, {39, 30, true}, {40, 30, false},
        {20, 20, false}, {20, 21, true}, {20, 59, true}, {20, 60, false},
    };
    for (const auto &p : points) {
        EXPECT_EQ(b.ContainsMouse(p.x, p.y), p.inside) << p.x << ", " << p.y;
        b.MouseMove(p.x, p.y, false);
        EXPECT_EQ(b.bHover, p.inside) << p.x << ", " << p.y;
    }

    // The hover's first frame is new; the next move inside is not.
    MouseControl &m = MouseControl::Mouse;
    b.MouseMove(0, 0, false);
    m.Reset();
    b.MouseMove(15, 25, false);
    EXPECT_TRUE(m.valid && m.newHover);
    EXPECT_TRUE(b.Hovering());
    m.Reset();
    b.MouseMove(16, 25, false);
    EXPECT_TRUE(m.valid);
    EXPECT_FALSE(m.newHover);
    // Silent: valid without a beep to come.
    m.Reset();
    m.lastValid = false;
    b.MouseMove(17, 25, true);
    EXPECT_TRUE(m.valid && m.lastValid);
    // Inactive: the hover is kept, the cursor left alone, no click.
    m.Reset();
    b.SetActive(false);
    b.MouseMove(0, 0, false);
    b.MouseMove(18, 25, false);
    EXPECT_TRUE(b.bHover);
    EXPECT_FALSE(b.Hovering());
    EXPECT_FALSE(m.valid || m.newHover);

    // Deactivating clears activation and selection, not hover; Reset clears
    // them all.
    b.SetActive(true);
    b.bSelected = b.bActivated = true;
    b.SetActive(false);
    EXPECT_FALSE(b.bSelected || b.bActivated);
    EXPECT_TRUE(b.bHover);
    b.bSelected = b.bActivated = true;
    b.activeTouch = 3;
    b.Reset();
    EXPECT_FALSE(b.bSelected || b.bActivated || b.bHover);
    EXPECT_EQ(b.activeTouch, 0);
}

TEST_F(Buttons, MovingKeepsOrRebuildsAndCarriesTheHitBox)
{
    TextButton b;
    b.OnInit(Point(100, 50), Point(40, 24), 4, TextString("ab", true), 12);
    // A hit box set apart from the box moves by the same offset.
    b.SetHitBox(Globals::Rect(90, 45, 60, 34));
    b.InitPrimitives();
    GL_Primitive *const built = b.primitives[1];
    b.SetLocation(Point(100, 50));
    EXPECT_EQ(b.primitives[1], built);
    b.SetLocation(Point(110, 40));
    EXPECT_EQ(b.primitives[1], nullptr);
    EXPECT_EQ(b.hitbox.x, 100);
    EXPECT_EQ(b.hitbox.y, 35);
    EXPECT_EQ(b.hitbox.w, 60);
    EXPECT_EQ(b.hitbox.h, 34);
    b.SetLocationX(120);
    b.SetLocationY(45);
    EXPECT_EQ(b.GetLocation(), Point(120, 45));
    EXPECT_EQ(b.hitbox.x, 110);
    EXPECT_EQ(b.hitbox.y, 40);

    // Sizes and colours discard the primitives; the text colour and the
    // label do not.
    b.InitPrimitives();
    b.SetTextColor(GL_Color(0, 0, 0, 1));
    b.SetText(TextString("cd", true));
    EXPECT_NE(b.primitives[0], nullptr);
    b.SetSize(Point(40, 24));
    EXPECT_NE(b.primitives[0], nullptr);
    b.SetSize(Point(44, 24));
    EXPECT_EQ(b.primitives[0], nullptr);
    EXPECT_EQ(b.hitbox.w, 44);

    // A button placed before any set-up moves from the unset point: its hit
    // box moves by an offset beyond the int range and wraps, not overflows.
    GenericButton fresh;
    fresh.SetLocation(Point(10, 20));
    EXPECT_EQ(fresh.GetLocation(), Point(10, 20));
    fresh.SetHitBox(Globals::Rect(10, 20, 5, 5));
    fresh.SetLocation(Point(12, 20));
    EXPECT_EQ(fresh.hitbox.x, 12);
}

TEST_F(Buttons, BoxCornersAreCutRowByRow)
{
    struct Case {
        int inset;
        std::vector<Globals::Rect> rects;
    };
    const Case cases[] = {
        {0, {{10, 20, 40, 24}}},
        {-2, {{10, 18, 40, 28}}},
        {2, {{12, 20, 36, 1}, {12, 43, 36, 1}, {11, 21, 38, 1}, {11, 42, 38, 1}, {10, 22, 40, 20}}},
    };
    for (const Case &c : cases) {
        TextButton b;
        b.OnInit(Point(10, 20), Point(40, 24), c.inset, TextString("", true), 12);
        graphics_recorder::clear();
        b.InitPrimitives();
        const std::vector<TracedDraw> draws = traced_draws();
        ASSERT_EQ(draws.size(), 3u) << c.inset;
        std::vector<std::pair<float, float>> want;
        for (const Globals::Rect &r : c.rects) {
            const float x = float(r.x), y = float(r.y), x2 = float(r.x + r.w), y2 = float(r.y + r.h);
            want.insert(want.end(), {{x, y}, {x2, y}, {x2, y2}, {x, y2}});
        }
        for (const TracedDraw &d : draws) EXPECT_EQ(Corners(d), want) << c.inset;
        // Off, on and selected in the default colours.
        const GL_Color defaults[3] = {COLOR_BUTTON_OFF, COLOR_BUTTON_ON, COLOR_BUTTON_SELECT};
        for (int j = 0; j < 3; ++j) {
            const GL_Color got = b.primitives[j]->color;
            EXPECT_NEAR(got.r * 255.0f, defaults[j].r, 0.01) << j;
            EXPECT_NEAR(got.g * 255.0f, defaults[j].g, 0.01) << j;
            EXPECT_NEAR(got.b * 255.0f, defaults[j].b, 0.01) << j;
        }
    }
}

TEST_F(Buttons, FirstColourSetGivesTheOthersTheirDefaults)
{
    TextButton b;
    const GL_Color red(1, 0, 0, 1);
    b.SetActiveColor(red);
    EXPECT_EQ(b.GetActiveColor().g, 0.0f);
    EXPECT_FLOAT_EQ(b.GetInactiveColor().r, 164 / 255.0f);
    EXPECT_FLOAT_EQ(b.GetSelectedColor().b, 94 / 255.0f);
    EXPECT_FLOAT_EQ(b.GetTextColor().g, 49 / 255.0f);

    TextButton fresh;
    EXPECT_FLOAT_EQ(fresh.GetActiveColor().g, 245 / 255.0f);
    EXPECT_TRUE(fresh.colorsSet);
}

TEST_F(Buttons, WidthFollowsTheLabel)
{
    struct Case {
        int labelWidth;
        bool rightAlign;
        int width, x;
    };
    // Margin 10, minimum 90, from x 500 and width 120.
    const Case cases[] = {
        {100, false, 120, 500}, {50, false, 90, 500}, {100, true, 120, 500}, {50, true, 90, 530},
        {200, true, 220, 400},
    };
    for (const Case &c : cases) {
        FixedWidthButton b;
        b.OnInit(Point(500, 10), Point(120, 30), 0, TextString("", true), 12);
        b.SetAutoWidth(true, c.rightAlign, 10, 90);
        b.width = c.labelWidth;
        EXPECT_EQ(b.GetSize(), Point(c.width, 30)) << c.labelWidth << " " << c.rightAlign;
        EXPECT_EQ(b.position.x, c.x);
        EXPECT_EQ(b.hitbox.x, c.x);
        EXPECT_EQ(b.hitbox.w, c.width);
    }

    // A minimum of 0 or less keeps the one set before; without automatic
    // width the size stays.
    FixedWidthButton b;
    b.OnInit(Point(0, 0), Point(120, 30), 0, TextString("", true), 12);
    b.SetAutoWidth(true, false, 10, 90);
    b.SetAutoWidth(true, false, 10, 0);
    b.SetAutoWidth(true, false, 10, -5);
    b.width = 10;
    EXPECT_EQ(b.GetSize().x, 90);
    b.SetAutoWidth(false, false, 10, 0);
    b.width = 300;
    EXPECT_EQ(b.GetSize().x, 90);

    // The real measure: "abcde" in font 12 is 40.
    TextButton t;
    t.OnInit(Point(0, 0), Point(10, 30), 0, TextString("abcde", true), 12);
    t.SetAutoWidth(true, false, 4, 0);
    EXPECT_EQ(t.GetIdealButtonWidth(), 40);
    EXPECT_EQ(t.GetSize().x, 48);
}

TEST_F(Buttons, BaseImageStretchesItsMiddleOnlyWhenWiderThanTheMinimum)
{
    GL_Texture base(1, 41, 46);
    ResourceControl::GlobalResources.images["img/test/base.png"] = &base;
    FixedWidthButton b;
    b.OnInit(Point(100, 200), Point(30, 32), 0, TextString("", true), 12);
    b.SetBaseImage("test/base.png", Point(-23, -7), 30);
    b.SetAutoWidth(true, false, 0, 0);
    EXPECT_EQ(b.autoWidthMin, 30);

    // At the minimum: the image as it is.
    b.width = 30;
    b.GetSize();
    graphics_recorder::clear();
    b.InitPrimitives();
    std::vector<TracedDraw> draws = traced_draws();
    ASSERT_EQ(draws.size(), 4u);
    using P = std::pair<float, float>;
    EXPECT_EQ(Corners(draws[3]), (std::vector<P>{{77, 193}, {118, 193}, {118, 239}, {77, 239}}));

    // Wider by 50: half = 20 columns, the middle column stretched over 50,
    // then the other 21.
    b.width = 80;
    b.GetSize();
    graphics_recorder::clear();
    b.InitPrimitives();
    draws = traced_draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(Corners(draws[3]), (std::vector<P>{{77, 193}, {97, 193}, {97, 239}, {77, 239},
                                                 {97, 193}, {147, 193}, {147, 239}, {97, 239},
                                                 {147, 193}, {168, 193}, {168, 239}, {147, 239}}));
    // Texture u: 0 to 20/41, 20/41 twice, 20/41 to 1.
    const int stride = draws[3].vertex_size / 4;
    const float half = 20.0f / 41.0f;
    const float us[] = {0, half, half, 0, half, half, half, half, half, 1, 1, half};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(draws[3].floats[size_t(i * stride + 2)], us[i]) << i;

    // No name: no image and the minimum back to 1.
    b.SetBaseImage("", Point(0, 0), 50);
    EXPECT_EQ(b.baseImage, nullptr);
    EXPECT_EQ(b.autoWidthMin, 1);
    ResourceControl::GlobalResources.images.erase("img/test/base.png");
}

TEST_F(Buttons, FontGivesTheLabelNudgeAndLineHeight)
{
    struct Case {
        int font;
        const char *language;
        int offset;
    };
    const Case cases[] = {
        {12, "", 3}, {51, "", 0}, {51, "ja", 2}, {52, "", 2}, {62, "", 2}, {63, "", 4}, {64, "", 6}, {61, "", 0},
        {13, "", 0},
    };
    TextButton b;
    for (const Case &c : cases) {
        Globals::Library.SetLanguage(c.language);
        b.SetFont(c.font);
        EXPECT_EQ(b.textYOffset, c.offset) << c.font << " " << c.language;
    }
    Globals::Library.SetLanguage("");
    b.OnInit(Point(0, 0), Point(40, 24), 0, TextString("", true), 63);
    EXPECT_EQ(b.lineHeight, toolkit_faces::kLineHeight);
    EXPECT_EQ(b.textYOffset, 4);
}

// The label's glyph boxes of the last render: each text line's draw (the
// ones with texture coordinates: x, y, z, u, v) by its left, top and right.
struct Ink {
    float left, top, right;
};

std::vector<Ink> LabelInk()
{
    std::vector<Ink> out;
    for (const TracedDraw &d : traced_draws()) {
        if (d.vertex_size != 20) continue;
        const int stride = d.vertex_size / 4;
        Ink ink{1e9f, 1e9f, -1e9f};
        for (size_t i = 0; i + 1 < d.floats.size(); i += size_t(stride)) {
            ink.left = std::min(ink.left, d.floats[i]);
            ink.top = std::min(ink.top, d.floats[i + 1]);
            ink.right = std::max(ink.right, d.floats[i]);
        }
        out.push_back(ink);
    }
    return out;
}

TEST_F(Buttons, LabelLinesAreCentredAroundTheMiddle)
{
    // Font 12 (nudge 3, lines 8): three lines from y = 100 + 30 / 2 - 3 * 8 / 2
    // + 3 = 106, each glyph's top 4 below its line's; centred on x 140.
    TextButton b;
    b.OnInit(Point(120, 100), Point(40, 30), 0, TextString("ab\ncdef\ng", true), 12);
    graphics_recorder::clear();
    b.OnRender();
    const std::vector<Ink> ink = LabelInk();
    ASSERT_EQ(ink.size(), 3u);
    const struct {
        float top, left, right;
    } want[] = {{110, 132, 148}, {118, 124, 156}, {126, 136, 144}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(ink[i].top, want[i].top) << i;
        EXPECT_FLOAT_EQ(ink[i].left, want[i].left) << i;
        EXPECT_FLOAT_EQ(ink[i].right, want[i].right) << i;
    }
}

TEST_F(Buttons, AutoShrinkStepsDownThroughTheFontsThatHaveASmallerSize)
{
    // "abcd" in a 30-wide box: font 64 (48) and 63 (40) are too wide, 62 (24)
    // is where it stops, 18 higher up the box (two steps of 9); 63 steps
    // once to 62 even when that is still too wide.
    struct Case {
        int font;
        const char *text;
        float width;  // of the drawn ink
        float top;
    };
    // y = 100 + 12 - (8 - shrink) / 2 + the nudge of the button's font,
    // glyph tops 4 lower.
    const Case cases[] = {
        {64, "abcd", 24, 100 + 12 - (8 - 18) / 2 + 6 + 4},
        {63, "abcdefgh", 48, 100 + 12 - (8 - 9) / 2 + 4 + 4},
        {63, "ab", 20, 100 + 12 - 8 / 2 + 4 + 4},
        {12, "abcdefgh", 64, 100 + 12 - 8 / 2 + 3 + 4},
    };
    for (const Case &c : cases) {
        TextButton b;
        b.OnInit(Point(100, 100), Point(30, 24), 0, TextString(c.text, true), c.font);
        b.SetAutoShrink(true);
        graphics_recorder::clear();
        b.OnRender();
        const std::vector<Ink> ink = LabelInk();
        ASSERT_EQ(ink.size(), 1u) << c.font << " " << c.text;
        EXPECT_FLOAT_EQ(ink[0].right - ink[0].left, c.width) << c.font << " " << c.text;
        EXPECT_FLOAT_EQ(ink[0].top, c.top) << c.font << " " << c.text;
    }
}

TEST_F(Buttons, TouchActsOnReleaseInsideAndSelectsFirstWhenAsked)
{
    struct Step {
        TouchAction action;
        int id, x, y;
        bool result, hover, activated, selected;
    };
    struct Case {
        const char *name;
        bool selectable;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"tap", false, {{TOUCH_DOWN, 1, 20, 20, true, true, false, false}, {TOUCH_UP, 1, 20, 20, true, false, true, false}}},
        {"dragged off", false,
         {{TOUCH_DOWN, 1, 20, 20, true, true, false, false},
          {TOUCH_MOVE, 1, 80, 20, true, false, false, false},
          {TOUCH_UP, 1, 80, 20, false, false, false, false}}},
        {"cancelled", false,
         {{TOUCH_DOWN, 1, 20, 20, true, true, false, false}, {TOUCH_CANCEL, 1, 20, 20, false, false, false, false}}},
        {"selectable: the first tap selects, the second acts", true,
         {{TOUCH_DOWN, 1, 20, 20, true, true, false, false},
          {TOUCH_UP, 1, 20, 20, false, false, false, true},
          {TOUCH_DOWN, 2, 20, 20, true, true, false, true},
          {TOUCH_UP, 2, 20, 20, true, false, true, true}}},
        {"selectable: a touch elsewhere drops the selection", true,
         {{TOUCH_DOWN, 1, 20, 20, true, true, false, false},
          {TOUCH_UP, 1, 20, 20, false, false, false, true},
          {TOUCH_DOWN, 2, 80, 20, false, false, false, false}}},
    };
    for (const Case &c : cases) {
        GenericButton b;
        b.SetHitBox(Globals::Rect(10, 10, 30, 30));
        b.SetTouchSelectable(c.selectable);
        for (const Step &s : c.steps) {
            const int at = int(&s - c.steps.data());
            EXPECT_EQ(b.OnTouch(s.action, s.id, s.x, s.y, s.x, s.y), s.result) << c.name << " step " << at;
            EXPECT_EQ(b.bHover, s.hover) << c.name << " step " << at;
            EXPECT_EQ(b.bActivated, s.activated) << c.name << " step " << at;
            EXPECT_EQ(b.bSelected, s.selected) << c.name << " step " << at;
        }
    }

    // Followed touches only: another finger's moves and release are refused.
    GenericButton b;
    b.SetHitBox(Globals::Rect(10, 10, 30, 30));
    b.SetAllowAnyTouch(false);
    EXPECT_TRUE(b.OnTouch(TOUCH_DOWN, 5, 20, 20, 20, 20));
    EXPECT_FALSE(b.OnTouch(TOUCH_UP, 6, 20, 20, 20, 20));
    EXPECT_TRUE(b.bHover);
    EXPECT_TRUE(b.OnTouch(TOUCH_UP, 5, 20, 20, 20, 20));
    EXPECT_TRUE(b.GetActivated());
}

TEST_F(Buttons, ImageButtonsLoadTheirThreeImagesAndToggle)
{
    GL_Texture images[6] = {{1, 40, 20}, {2, 40, 20}, {3, 40, 20}, {4, 50, 30}, {5, 50, 30}, {6, 50, 30}};
    const char *names[6] = {"img/t/a_off.png", "img/t/a_on.png", "img/t/a_select2.png",
                            "img/t/b_off.png", "img/t/b_on.png", "img/t/b_select2.png"};
    for (int i = 0; i < 6; ++i) ResourceControl::GlobalResources.images[names[i]] = &images[i];

    Button b;
    b.OnInit("t/a", Point(5, 6));
    EXPECT_EQ(b.images[0], &images[0]);
    EXPECT_EQ(b.images[2], &images[2]);
    EXPECT_EQ(b.GetSize(), Point(40, 20));
    EXPECT_EQ(b.hitbox.w, 40);
    // Always active: the on image stands for off too.
    b.OnInit("t/b", Globals::Rect(1, 2, 3, 4), Globals::Rect(5, 6, 7, 8), true);
    EXPECT_EQ(b.images[0], &images[4]);
    EXPECT_EQ(b.GetSize(), Point(3, 4));
    EXPECT_EQ(b.hitbox.x, 5);
    // Drawn as the state says.
    graphics_recorder::clear();
    b.OnRender();
    EXPECT_NE(b.primitives[2], nullptr);
    b.SetMirror(true);
    EXPECT_EQ(b.primitives[0], nullptr);

    ToggleButton t;
    t.OnInit("t/b", "t/a", Point(0, 0));
    EXPECT_EQ(t.images[1], &images[1]);
    EXPECT_FALSE(t.GetToggled());
    t.Toggle();
    EXPECT_TRUE(t.GetToggled());
    EXPECT_EQ(t.images[1], &images[4]);
    // It draws nothing until its primitives are built.
    graphics_recorder::clear();
    t.OnRender();
    EXPECT_TRUE(traced_draws().empty());
    for (const char *name : names) ResourceControl::GlobalResources.images.erase(name);
}

}  // namespace

}  // namespace Buttons_test
