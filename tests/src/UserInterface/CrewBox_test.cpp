// labels: unit
// A crew member's box in the crew column, without a display: the frame's
// state colour, the health and cooldown bars (size, colour, rebuilt only on
// a change of whole pixels), the hover query with its sticky skill panel and
// the tooltips it prepares for the next drawing, the rectangle query, the
// power button by mouse and by touch, and the face the name is printed in.
// Frames run at 1/60 s; the primitives are recorded, not drawn.

#include "UserInterface/CrewBox.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"
#include "draw_trace.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CrewBox_test {

namespace {

constexpr float FRAME = 16.0f / 60.0f;  // speed factor of a 1/60 s frame

CrewBlueprint Human()
{
    CrewBlueprint bp;
    bp.name = "human";
    return bp;
}

// A member with a special power whose charge the test sets.
class PoweredCrew : public CrewMember {
public:
    PoweredCrew() : CrewMember(Human(), 0, false, nullptr) {}
    bool HasSpecialPower() override { return true; }
    std::pair<float, float> GetPowerCooldown() override { return cooldown; }
    bool PowerReady() override { return cooldown.first >= cooldown.second; }
    void ActivatePower() override { ++used; }

    std::pair<float, float> cooldown{0.0f, 50.0f};
    int used = 0;
};

struct Rgb {
    int r, g, b;
};

void ExpectColor(GL_Color c, Rgb want, const std::string &label)
{
    EXPECT_NEAR(c.r, want.r, 0.5f) << label;
    EXPECT_NEAR(c.g, want.g, 0.5f) << label;
    EXPECT_NEAR(c.b, want.b, 0.5f) << label;
}

// The primitives built to be kept (not the one-shot draws that drawing
// makes of them).
std::vector<TracedDraw> Built()
{
    std::vector<TracedDraw> built;
    for (const TracedDraw &d : traced_draws()) {
        if (!d.immediate) built.push_back(d);
    }
    return built;
}

// The floats of the last primitive built: a rectangle's four corners.
std::vector<float> LastRect()
{
    const std::vector<TracedDraw> draws = Built();
    return draws.empty() ? std::vector<float>{} : draws.back().floats;
}

std::vector<float> Corners(float x, float y, float w, float h) { return {x, y, x + w, y, x + w, y + h, x, y + h}; }

class CrewBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::SetSpeedFactor(FRAME);
        Settings::ResetHotkeys();
        Globals::Library.SetLanguage("");
        for (const auto &[id, text] : std::map<std::string, std::string>{
                 {"health", "Health \\1/\\2"},
                 {"hotkey", "Key \\1"},
                 {"power_ready", "Ready, press \\1"},
                 {"power_not_ready", "Charging"},
                 {"keycap_f1", "F1"},
                 {"keycap_none", "unbound"},
                 {"next_level", "\\1 of \\2"},
                 {"pilot_skill_tooltip", "pilot"},
                 {"engines_skill_tooltip", "engines"},
                 {"shields_skill_tooltip", "shields"},
                 {"weapons_skill_tooltip", "weapons"},
                 {"repair_skill_tooltip", "repair"},
                 {"combat_skill_tooltip", "combat"},
             }) {
            Globals::Library.dictionary[id] = text;
        }
        MouseControl::Mouse.Reset();
        ResourceControl::GlobalResources.images[WARNING] = &warningImage;
    }
    void TearDown() override
    {
        ResourceControl::GlobalResources.images.erase(WARNING);
        toolkit_faces::Clear();
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.lastTooltipText.clear();
        Globals::Library.Clear();
    }

    static constexpr const char *WARNING = "img/warnings/health_low.png";
    GL_Texture warningImage{0, 20, 36};

    // One frame as the column runs it: the update, then the drawing.
    static void Frame(CrewBox &box, bool hovered)
    {
        MouseControl::Mouse.Reset();
        box.OnLoop(hovered);
        box.OnRender();
    }

    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(CrewBoxTest, StripAndPanelFollowThePower)
{
    CrewMember plain(Human(), 0, false, nullptr);
    PoweredCrew powered;
    CrewBox a(Point(10, 155), &plain, 0);
    CrewBox b(Point(10, 185), &powered, 1);
    EXPECT_EQ(a.box.x, 10);
    EXPECT_EQ(a.box.y, 155);
    EXPECT_EQ(a.box.w, 86);
    EXPECT_EQ(a.box.h, 27);
    EXPECT_EQ(a.skillBox.x, 94);
    EXPECT_EQ(a.skillBox.y, 155);
    EXPECT_EQ(a.skillBox.w, 85);
    EXPECT_EQ(a.skillBox.h, 146);
    EXPECT_EQ(b.skillBox.h, 170);
    EXPECT_EQ(b.powerButton.GetHitBox().x, 107);
    EXPECT_EQ(b.powerButton.GetHitBox().y, 192);
}

TEST_F(CrewBoxTest, StateColourTakesTheFirstMatchingRow)
{
    struct Row {
        const char *label;
        bool mind, selectedState, potential, stun, cloning, lowHealth;
        Rgb want;
    };
    // Each row holds every lower condition too, so the order shows.
    const Row rows[] = {
        {"being cloned", true, true, false, true, true, true, {133, 231, 237}},
        {"mind-controlled", true, true, false, true, false, true, {255, 0, 255}},
        {"stunned and selected", false, true, false, true, false, true, {120, 255, 120}},
        {"stunned", false, false, true, true, false, true, {255, 255, 100}},
        {"potential", false, false, true, false, false, true, {235, 235, 235}},
        {"selected", false, true, false, false, false, true, {120, 255, 120}},
        {"low-health flash", false, false, false, false, false, true, {255, 100, 100}},
        {"otherwise", false, false, false, false, false, false, {100, 100, 100}},
    };
    for (const Row &row : rows) {
        CrewMember crew(Human(), 0, false, nullptr);
        crew.bMindControlled = row.mind;
        crew.selectionState = row.selectedState ? CrewMember::SELECTED
                              : row.potential   ? CrewMember::POTENTIAL
                                                : CrewMember::NOT_SELECTED;
        crew.fStunTime = row.stun ? 3.0f : 0.0f;
        crew.health.first = row.lowHealth ? 20.0f : 100.0f;
        if (row.cloning) {
            crew.bDead = true;
            crew.clone_ready = true;
        }
        CrewBox box(Point(10, 155), &crew, 0);
        Frame(box, false);
        ExpectColor(box.StateColor(), row.want, row.label);
    }
}

TEST_F(CrewBoxTest, LowHealthFlashesByHitPointsInTheFirstHalfOfEachSecond)
{
    const Rgb red{255, 100, 100}, grey{100, 100, 100};
    struct Case {
        float hp, max;
        int frames;
        Rgb want;
        bool marker;
    };
    const Case cases[] = {
        {25, 100, 1, red, true},
        {25, 100, 29, red, true},
        {25, 100, 31, grey, false},  // second half of the cycle
        {25, 100, 65, red, true},    // the next cycle
        {1, 100, 1, red, true},
        {26, 100, 1, grey, false},
        {25, 40, 1, red, true},      // a large share of a small maximum still flashes
        {40, 200, 1, grey, false},   // a fifth of a large maximum does not
        {0, 100, 1, grey, false},
    };
    for (const Case &c : cases) {
        const std::string label = std::to_string(c.hp) + "/" + std::to_string(c.max) + " after " + std::to_string(c.frames);
        CrewMember crew(Human(), 0, false, nullptr);
        crew.health = {c.hp, c.max};
        CrewBox box(Point(10, 155), &crew, 0);
        for (int i = 0; i < c.frames; ++i) Frame(box, false);
        ExpectColor(box.StateColor(), c.want, label);

        // The marker right of the strip shows the warning image while red.
        graphics_recorder::clear();
        box.OnRenderSkillLevel();
        EXPECT_EQ(box.healthWarning.primitive != nullptr, c.marker) << label;
    }

    // Healed above 25: the flash stops at once.
    CrewMember crew(Human(), 0, false, nullptr);
    crew.health = {10.0f, 100.0f};
    CrewBox box(Point(10, 155), &crew, 0);
    Frame(box, false);
    crew.health.first = 60.0f;
    Frame(box, false);
    EXPECT_FALSE(box.flashHealthTracker.Running());
}

TEST_F(CrewBoxTest, HealthBarWidthAndColour)
{
    struct Case {
        float hp, max;
        int width;  // 0: no bar
        Rgb color;
    };
    const Case cases[] = {
        {100, 100, 49, {0, 255, 0}},
        {99, 100, 48, {255, 255, 0}},
        {60, 100, 29, {255, 255, 0}},     // 29 / 24.5 caps at 255
        {40, 100, 19, {255, 198, 0}},     // 19 / 24.5 × 255 = 197.8
        {1, 100, 1, {255, 10, 0}},        // 0.49 pixels still shows one
        {0.1f, 100, 1, {255, 10, 0}},
        {150, 150, 49, {0, 255, 0}},
        {125, 150, 40, {255, 255, 0}},
        {0, 100, 0, {}},
        {-3, 100, 0, {}},
        {50, 0, 0, {}},                   // no maximum, no bar
    };
    for (const Case &c : cases) {
        const std::string label = std::to_string(c.hp) + "/" + std::to_string(c.max);
        CrewMember crew(Human(), 0, false, nullptr);
        crew.health = {c.hp, c.max};
        CrewBox box(Point(10, 155), &crew, 0);
        graphics_recorder::clear();
        Frame(box, false);
        EXPECT_EQ(box.lastHealthWidth, c.width) << label;
        if (c.width == 0) {
            EXPECT_EQ(box.healthBar, nullptr) << label;
            continue;
        }
        ASSERT_NE(box.healthBar, nullptr) << label;
        EXPECT_EQ(LastRect(), Corners(43, 174, static_cast<float>(c.width), 4)) << label;
        const GL_Color drawn = box.healthBar->color;
        ExpectColor(GL_Color(drawn.r * 255, drawn.g * 255, drawn.b * 255, 1), c.color, label);
    }
}

TEST_F(CrewBoxTest, BarsAreRebuiltOnlyWhenTheirPixelSizeChanges)
{
    PoweredCrew crew;
    crew.health = {99.0f, 100.0f};
    crew.cooldown = {25.0f, 50.0f};
    CrewBox box(Point(10, 155), &crew, 0);
    Frame(box, false);
    const GL_Primitive *health = box.healthBar;
    const GL_Primitive *cooldown = box.cooldownBar;
    ASSERT_NE(health, nullptr);
    ASSERT_NE(cooldown, nullptr);

    // 98.5 hit points and 25.5 of 50 charge keep 48 and 10 pixels.
    crew.health.first = 98.5f;
    crew.cooldown.first = 25.5f;
    graphics_recorder::clear();
    Frame(box, false);
    EXPECT_EQ(box.healthBar, health);
    EXPECT_EQ(box.cooldownBar, cooldown);
    EXPECT_TRUE(Built().empty());

    crew.health.first = 40.0f;
    Frame(box, false);
    EXPECT_EQ(box.lastHealthWidth, 19);
    EXPECT_NEAR(box.healthBar->color.g, 197.8f / 255.0f, 0.01f);
}

TEST_F(CrewBoxTest, CooldownBarGrowsWithTheCharge)
{
    struct Case {
        float charged, needed;
        int height;  // 0: no bar
    };
    const Case cases[] = {
        {0, 50, 0},
        {25, 50, 10},   // 10.5 truncated
        {49, 50, 20},
        {50, 50, 21},
        {10, 0, 0},     // a power that needs no charge has no bar
    };
    for (const Case &c : cases) {
        const std::string label = std::to_string(c.charged) + "/" + std::to_string(c.needed);
        PoweredCrew crew;
        crew.cooldown = {c.charged, c.needed};
        CrewBox box(Point(10, 155), &crew, 0);
        graphics_recorder::clear();
        box.OnRender();
        EXPECT_EQ(box.lastCooldownHeight, c.height) << label;
        if (c.height == 0) {
            EXPECT_EQ(box.cooldownBar, nullptr) << label;
            continue;
        }
        ASSERT_NE(box.cooldownBar, nullptr) << label;
        // Built before the health bar in the same drawing.
        const std::vector<TracedDraw> draws = Built();
        ASSERT_GE(draws.size(), 2u) << label;
        const float h = static_cast<float>(c.height);
        EXPECT_EQ(draws[draws.size() - 2].floats, Corners(9, 155 + 27 - h - 3, 4, h)) << label;
        ExpectColor(GL_Color(box.cooldownBar->color.r * 255, box.cooldownBar->color.g * 255,
                             box.cooldownBar->color.b * 255, 1),
                    {133, 231, 237}, label);
    }

    // Without a power there is never a cooldown bar.
    CrewMember plain(Human(), 0, false, nullptr);
    CrewBox box(Point(10, 155), &plain, 0);
    box.OnRender();
    EXPECT_EQ(box.cooldownBar, nullptr);
    EXPECT_EQ(box.lastCooldownHeight, -1);
}

TEST_F(CrewBoxTest, HealthTooltipShowsFromTheFrameAfterTheCursorArrives)
{
    CrewMember crew(Human(), 0, false, nullptr);
    crew.health = {40.6f, 100.0f};
    CrewBox box(Point(10, 155), &crew, 0);

    // Frame 1: the box is not hovered yet; the query finds the member only.
    MouseControl::Mouse.Reset();
    box.OnLoop(false);
    EXPECT_EQ(box.GetSelected(50, 165), &crew);
    box.OnRender();
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");

    // Frame 2: hovered; the query prepares the text, the drawing shows it
    // beside the panel, at once, and forgets it.
    MouseControl::Mouse.Reset();
    box.OnLoop(true);
    EXPECT_EQ(box.GetSelected(50, 165), &crew);
    EXPECT_EQ(box.sTooltip, "Health 40/100\nKey F1");
    box.OnRender();
    EXPECT_EQ(MouseControl::Mouse.tooltip, "Health 40/100\nKey F1");
    EXPECT_EQ(MouseControl::Mouse.staticTooltip, Point(10 + 86 + 95, 155));
    EXPECT_TRUE(MouseControl::Mouse.bForceTooltip);
    EXPECT_EQ(box.sTooltip, "");

    // The ninth box's key is unbound by default.
    CrewBox ninth(Point(10, 395), &crew, 8);
    ninth.OnLoop(true);
    ninth.GetSelected(50, 400);
    EXPECT_EQ(ninth.sTooltip, "Health 40/100\nKey unbound");
}

TEST_F(CrewBoxTest, HoverIsStickyOverThePanel)
{
    CrewMember crew(Human(), 0, false, nullptr);
    CrewBox box(Point(10, 155), &crew, 0);
    // A point right of the strip, inside the panel.
    const int panelX = 150, panelY = 250;

    box.OnLoop(false);
    EXPECT_EQ(box.GetSelected(panelX, panelY), nullptr);
    EXPECT_EQ(box.GetSelected(96, 165), nullptr);  // the strip's right edge is outside
    box.OnLoop(true);
    EXPECT_EQ(box.GetSelected(panelX, panelY), &crew);
    EXPECT_EQ(box.GetSelected(178, 300), &crew);
    EXPECT_EQ(box.GetSelected(179, 250), nullptr);  // right of the panel
    EXPECT_EQ(box.GetSelected(150, 301), nullptr);  // below it

    // A member waiting for the clone bay is never hovered: no panel, no text.
    crew.bDead = true;
    crew.clone_ready = true;
    box.OnLoop(true);
    EXPECT_FALSE(box.GetHovering());
    EXPECT_EQ(box.GetSelected(50, 165), &crew);
    EXPECT_EQ(box.GetSelected(panelX, panelY), nullptr);
    EXPECT_EQ(box.sTooltip, "");
}

TEST_F(CrewBoxTest, SkillRowsUnderTheCursor)
{
    const char *skills[6] = {"pilot", "engines", "shields", "weapons", "repair", "combat"};
    struct Case {
        bool power;
        int dy;   // below the box's top
        int row;  // -1: none
    };
    const Case cases[] = {
        {false, 3, -1}, {false, 4, 0}, {false, 20, 0}, {false, 21, -1},
        {false, 28, 1}, {false, 44, 1}, {false, 45, -1}, {false, 124, 5},
        {false, 140, 5}, {false, 141, -1},
        {true, 27, -1}, {true, 28, 0}, {true, 44, 0}, {true, 52, 1}, {true, 164, 5}, {true, 165, -1},
    };
    for (const Case &c : cases) {
        const std::string label = std::string(c.power ? "power" : "plain") + " dy " + std::to_string(c.dy);
        PoweredCrew powered;
        CrewMember plain(Human(), 0, false, nullptr);
        CrewMember &crew = c.power ? powered : plain;
        for (int i = 0; i < 6; ++i) crew.blueprint.skillLevel[i] = {i, 20};
        CrewBox box(Point(10, 155), &crew, 0);
        box.OnLoop(true);
        // x 170: inside the panel, right of the power button.
        EXPECT_EQ(box.GetSelected(170, 155 + c.dy), &crew) << label;
        const std::string want =
            c.row < 0 ? "" : std::string(skills[c.row]) + "\n" + std::to_string(c.row) + " of 10";
        EXPECT_EQ(box.sTooltip, want) << label;
    }
}

TEST_F(CrewBoxTest, PowerButtonTooltipAndClick)
{
    PoweredCrew crew;
    crew.cooldown = {10.0f, 50.0f};
    CrewBox box(Point(10, 155), &crew, 0);
    const int bx = 120, by = 168;  // inside the button (107, 162, 64, 14)

    box.OnLoop(true);
    EXPECT_EQ(box.GetSelected(bx, by), &crew);
    EXPECT_EQ(box.sTooltip, "Charging");
    EXPECT_FALSE(box.MouseClick());
    EXPECT_EQ(crew.used, 0);

    crew.cooldown.first = 50.0f;
    box.OnLoop(true);
    box.GetSelected(bx, by);
    EXPECT_EQ(box.sTooltip, "Ready, press " + Settings::GetHotkeyName("lockdown"));
    EXPECT_TRUE(box.MouseClick());
    EXPECT_EQ(crew.used, 1);

    // Off the button, inside the panel: no power.
    box.GetSelected(150, 250);
    EXPECT_FALSE(box.MouseClick());

    // Straight from the button to outside the panel: the button is let go
    // at once, not at the next update.
    box.GetSelected(bx, by);
    EXPECT_EQ(box.GetSelected(400, 400), nullptr);
    EXPECT_FALSE(box.MouseClick());

    // A box that lost the hover lets go of the button.
    box.GetSelected(bx, by);
    box.OnLoop(false);
    box.GetSelected(bx, by);
    EXPECT_FALSE(box.MouseClick());
    EXPECT_EQ(crew.used, 1);

    // A dead member's power button is never active.
    crew.bDead = true;
    box.OnLoop(true);
    box.GetSelected(bx, by);
    EXPECT_FALSE(box.MouseClick());
}

TEST_F(CrewBoxTest, TouchOnThePowerButton)
{
    struct Case {
        const char *label;
        bool ready;
        Point up;
        int used;
    };
    const Case cases[] = {
        {"tap on a ready power", true, Point(120, 168), 1},
        {"released off the button", true, Point(60, 168), 0},
        {"power still charging", false, Point(120, 168), 0},
    };
    for (const Case &c : cases) {
        PoweredCrew crew;
        crew.cooldown = {c.ready ? 50.0f : 5.0f, 50.0f};
        CrewBox box(Point(10, 155), &crew, 0);
        box.OnLoop(true);
        box.OnTouch(TOUCH_DOWN, 7, 120, 168, 120, 168);
        box.OnTouch(TOUCH_UP, 7, c.up.x, c.up.y, 120, 168);
        EXPECT_EQ(crew.used, c.used) << c.label;
    }
}

TEST_F(CrewBoxTest, RectangleQueryOverlapsStrictly)
{
    CrewMember crew(Human(), 0, false, nullptr);
    CrewBox box(Point(10, 155), &crew, 0);  // strip x 10..96, y 155..182
    struct Case {
        int x, y, w, h;
        bool hit;
    };
    const Case cases[] = {
        {0, 0, 10, 155, false},    // touches the top-left corner only
        {0, 0, 11, 156, true},
        {96, 160, 20, 5, false},   // starts on the right edge
        {95, 160, 20, 5, true},
        {100, 190, -4, -8, false}, // drawn up-left, ends on the bottom-right corner
        {100, 190, -5, -9, true},
        {50, 100, 0, 200, true},   // a straight vertical drag still crosses it
        {20, 170, 30, 40, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(box.GetSelected(c.x, c.y, c.w, c.h), c.hit ? &crew : nullptr)
            << c.x << ", " << c.y << ", " << c.w << ", " << c.h;
    }
}

TEST_F(CrewBoxTest, NamesOfLatinGreekAndCyrillicLettersKeepTheStandardFace)
{
    // Standard size-6 face: advance 6; the Japanese one: advance 4.
    toolkit_faces::Install({{9, 6}, {FONT_JA_MPLUS_10, 4}});
    Globals::Library.SetLanguage("ja");
    const int standard = ResourceControl::GlobalResources.fonts[9].font;
    const int japanese = ResourceControl::GlobalResources.fonts[FONT_JA_MPLUS_10].font;
    struct Case {
        const char *name;
        bool standardFace;
    };
    const Case cases[] = {
        {"Ana", true},
        {"\xD0\x92\xD0\xB5\xD1\x80\xD0\xB0", true},  // Cyrillic, lead bytes D0 and D1
        {"\xD2\x90" "a", false},                     // U+0490: lead byte D2
        {"\xE3\x83\xA6\xE3\x82\xAD", false},          // katakana
    };
    for (const Case &c : cases) {
        freetype::clearCache();
        CrewMember crew(Human(), 0, false, nullptr);
        crew.SetName(TextString(c.name, true), true);
        CrewBox box(Point(10, 155), &crew, 0);
        box.RenderLabels();
        int usedFont = -1;
        for (const auto &[key, item] : freetype::textCache) {
            if (key.text == c.name) usedFont = key.font;
        }
        EXPECT_EQ(usedFont, c.standardFace ? standard : japanese) << c.name;
    }
}

}  // namespace

}  // namespace CrewBox_test
