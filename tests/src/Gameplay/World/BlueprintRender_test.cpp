// labels: render
// Skill bars and blueprint icons drawn on Mesa and read back.  Every image is
// made of flat colours, drawn pixel for pixel or sampled without filtering, so
// each drawn pixel follows from which image, which part of it and which tint
// should land there.

#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"

namespace BlueprintRender_test {

namespace {

const int W = 128, H = 128;

using Rgba = render_frame::Rgba;

const Rgba BLACK{0, 0, 0};
const Rgba WHITE{255, 255, 255};
const Rgba CLEAR{0, 0, 0, 0};
const Rgba RED{255, 0, 0};

// A walking sheet: four frames of 7 x 9, the first one the icon's.
const int FRAME_W = 7, FRAME_H = 9, FRAMES = 4;

class BlueprintRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        Globals::Library.SetLanguage("");

        for (const char *skill : {"pilot", "combat"}) {
            MakeImage(std::string("people/skill_") + skill + "_white.png", 2, 2, [](int, int) { return WHITE; });
        }
        // Bases: frame 0 in the race's colour, the later frames red.
        for (const auto &[race, colour] : std::vector<std::pair<std::string, Rgba>>{{"human", {128, 128, 128}},
                                                                                   {"female", {60, 90, 120}},
                                                                                   {"repair", {40, 40, 160}},
                                                                                   {"battle", {160, 40, 40}},
                                                                                   {"boarder_ion", {40, 160, 40}}}) {
            const Rgba c = colour;
            MakeImage("people/" + race + "_base.png", FRAME_W * FRAMES, FRAME_H,
                      [c](int x, int) { return x < FRAME_W ? c : RED; });
            // Layer 1 covers the first three columns of the frame, layer 2
            // its lower four rows; later frames are covered whole.
            MakeImage("people/" + race + "_layer1.png", FRAME_W * FRAMES, FRAME_H,
                      [](int x, int) { return x >= FRAME_W || x < 3 ? WHITE : CLEAR; });
            MakeImage("people/" + race + "_layer2.png", FRAME_W * FRAMES, FRAME_H,
                      [](int x, int y) { return x >= FRAME_W || y >= 5 ? WHITE : CLEAR; });

            AnimationDescriptor d{};
            d.numFrames = FRAMES;
            d.imageWidth = FRAME_W * FRAMES;
            d.imageHeight = FRAME_H;
            d.frameWidth = FRAME_W;
            d.frameHeight = FRAME_H;
            Animation walk(nullptr, 1.0f, d, Pointf(5.0f, 5.0f));
            // A stored animation left on another frame: the icon still shows the first.
            walk.SetCurrentFrame(2);
            AnimationControl::Animations.animations.insert_or_assign(race + "_walk_down", walk);
        }
        MakeImage("ship/drones/d_charged.png", 10, 6, [](int, int) { return Rgba{0, 200, 0}; });
        // The gun, its first 16 columns clear.
        MakeImage("ship/drones/d_gun_on.png", 64, 64, [](int x, int) { return x < 16 ? CLEAR : Rgba{0, 0, 255}; });
    }

    static void TearDownTestSuite()
    {
        AnimationControl::Animations.animations.clear();
        for (auto &row : BlueprintManager::skillIcons) row[0] = row[1] = nullptr;
        for (const std::string &name : names) ResourceControl::GlobalResources.images.erase(name);
        texture_apply(0, 0);
        for (const auto &image : made) texture_destroy(image->id_);
        made.clear();
        render_frame::close_display();
    }

    void SetUp() override
    {
        Settings::settings.colorblind = false;
        render_frame::begin_frame(W, H);
    }
    void TearDown() override
    {
        render_frame::end_frame();
        Settings::settings.colorblind = false;
    }

    // An unfiltered image entered under its package name.
    static void MakeImage(const std::string &name, int w, int h, const std::function<Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        ASSERT_NE(id, 0);
        made.push_back(std::make_unique<GL_Texture>(id, w, h));
        names.push_back("img/" + name);
        ResourceControl::GlobalResources.images[names.back()] = made.back().get();
    }

    static void ExpectFrame(const std::function<Rgba(int, int)> &expected)
    {
        render_frame::expect_frame(W, H, expected);
    }

    static inline std::vector<std::unique_ptr<GL_Texture>> made;
    static inline std::vector<std::string> names;
};

bool Inside(int x, int y, int x0, int y0, int w, int h)
{
    return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
}

// A 0..1 colour times a white texel, on the 0..255 scale.
Rgba Tint(const GL_Color &c)
{
    return {int(c.r * 255.0f + 0.5f), int(c.g * 255.0f + 0.5f), int(c.b * 255.0f + 0.5f)};
}

TEST_F(BlueprintRender, SkillBars)
{
    const Rgba green{100, 255, 100}, cbWhite{243, 255, 238}, yellow{255, 255, 50}, blue{0, 147, 224};
    const struct {
        int skill;
        int progress;
        bool colorblind;
        Rgba icon;   // also the colour of the mastered part
        int full;    // width of the full-colour part
        int line;    // the white line's column in the bar, -1 for none
        int greens;  // width of the green part
    } cases[] = {
        // Half-way: the whole bar green, a full-colour part of width 0 and
        // the white line at its start, on the outline's left edge.
        {SKILL_PILOTING, 15, false, green, 0, 0, 60},
        // Three quarters: green over green up to 30, the line at 30.
        {SKILL_FIGHTING, 12, false, green, 30, 30, 60},
        {SKILL_PILOTING, 30, false, yellow, 60, -1, 0},
        {SKILL_PILOTING, 30, true, blue, 60, -1, 0},
        // A quarter: green up to 2 x 0.25 x 60, the rest left undrawn.
        {SKILL_FIGHTING, 4, true, cbWhite, 0, -1, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress);
        graphics_clear(0, 0, 0, 1, 1, 0);
        Settings::settings.colorblind = c.colorblind;
        CrewBlueprint crew;
        crew.skillLevel[c.skill].first = c.progress;
        // The icon at (10, 10), 26 square; the bar at (40, 10 + (26 - 10) / 2).
        crew.RenderSkill(10, 10, 60, 10, c.skill);
        ExpectFrame([&c, green](int x, int y) {
            if (Inside(x, y, 10, 10, 26, 26)) return c.icon;
            if (!Inside(x, y, 40, 18, 60, 10)) return BLACK;
            if (x == 40 || x == 99 || y == 18 || y == 27) return WHITE;
            const int along = x - 40;
            if (along < c.full) return c.icon;
            if (along == c.line) return WHITE;
            return along < c.greens ? green : BLACK;
        });
    }
}

TEST_F(BlueprintRender, CrewIconLayersTintedByTheirChoices)
{
    const GL_Color first(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f);
    const GL_Color second(20 / 255.0f, 220 / 255.0f, 180 / 255.0f, 1.0f);
    const GL_Color other(250 / 255.0f, 250 / 255.0f, 0.0f, 1.0f);
    const struct {
        bool male;
        float scale;
        std::vector<std::vector<GL_Color>> layers;
        int choice1, choice2;
        Rgba base;
        Rgba layer1, layer2;
        int left, top;  // the frame's corner around the origin (32, 32)
    } cases[] = {
        // Scaled twice: 14 x 18 from (32 - 7, 32 - 9).
        {true, 2.0f, {{first, second}, {other}}, 1, 0, {128, 128, 128}, Tint(second), Tint(other), 25, 23},
        // A woman's images; unchosen layers take their first colour.  At
        // scale 1 the corner truncates: -3.5 to -3, -4.5 to -4.
        {false, 1.0f, {{first, second}, {other}}, -1, -1, {60, 90, 120}, Tint(first), Tint(other), 29, 28},
        // A choice past the colours takes the first; a layer without
        // colours is drawn untinted.
        {true, 2.0f, {{first, second}}, 5, 0, {128, 128, 128}, Tint(first), WHITE, 25, 23},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice1);
        graphics_clear(0, 0, 0, 1, 1, 0);
        CrewBlueprint crew;
        crew.name = "human";
        crew.male = c.male;
        crew.colorLayers = c.layers;
        crew.colorChoices = {c.choice1, c.choice2};
        CSurface::GL_LoadIdentity();
        CSurface::GL_Translate(32.0f, 32.0f);
        crew.RenderIcon(c.scale);
        // The transform is given back as it was: this lands at (32, 32).
        CSurface::GL_DrawRect(0.0f, 0.0f, 1.0f, 1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
        CSurface::GL_LoadIdentity();
        const int w = int(FRAME_W * c.scale), h = int(FRAME_H * c.scale);
        ExpectFrame([&c, w, h](int x, int y) {
            if (x == 32 && y == 32) return WHITE;
            if (!Inside(x, y, c.left, c.top, w, h)) return BLACK;
            const int u = int((x - c.left) / c.scale), v = int((y - c.top) / c.scale);
            if (v >= 5) return c.layer2;  // drawn last, over layer 1
            return u < 3 ? c.layer1 : c.base;
        });
    }
}

// A drone's icon on a clear display, the origin at (at, at).
void DrawDrone(int type, const char *name, float at, float scale)
{
    graphics_clear(0, 0, 0, 1, 1, 0);
    DroneBlueprint drone;
    drone.type = type;
    drone.name = name;
    drone.droneImage = "d";
    CSurface::GL_LoadIdentity();
    CSurface::GL_Translate(at, at);
    drone.RenderIcon(scale);
    CSurface::GL_LoadIdentity();
}

TEST_F(BlueprintRender, DroneIcons)
{
    const Rgba green{100, 255, 100}, charged{0, 200, 0}, gun{0, 0, 255};
    // Drones that walk: the race's first frame, its layer in green, centred
    // with the halves truncated: (-3, -4).
    const struct {
        int type;
        const char *name;
        Rgba base;
    } walkers[] = {
        {2, "REPAIR", {40, 40, 160}},
        {3, "BATTLE", {160, 40, 40}},
        {4, "BOARDER_ION", {40, 160, 40}},
        {4, "BOARDER", {160, 40, 40}},
    };
    for (const auto &c : walkers) {
        SCOPED_TRACE(c.name);
        DrawDrone(c.type, c.name, 32.0f, 3.0f);
        ExpectFrame([&c, green](int x, int y) {
            if (!Inside(x, y, 29, 28, FRAME_W, FRAME_H)) return BLACK;
            return x - 29 < 3 ? green : c.base;
        });
    }

    // Drones that fly: the charged image centred (10 x 6 from -5, -3), some
    // lowered by 4; a defence drone's gun over it.
    const struct {
        int type;
        const char *name;
        int top;
        bool gun;
    } flyers[] = {
        {0, "DEFENSE_1", 41, true},
        {1, "COMBAT_BEAM_2", 41, false},
        {1, "COMBAT_1", 37, false},
        {7, "SHIELD", 37, false},
    };
    for (const auto &c : flyers) {
        SCOPED_TRACE(c.name);
        DrawDrone(c.type, c.name, 40.0f, 1.0f);
        ExpectFrame([&c, charged, gun](int x, int y) {
            if (c.gun && Inside(x, y, 35 + 16, c.top, 48, 64)) return gun;
            return Inside(x, y, 35, c.top, 10, 6) ? charged : BLACK;
        });
    }
}

}  // namespace

}  // namespace BlueprintRender_test
