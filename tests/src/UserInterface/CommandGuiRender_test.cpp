// labels: render
// A run's frame drawn by the command interface on Mesa over the built
// package, read back as pixels where nothing but the fixture under test
// draws: a white backdrop for the space, a flat banner, a white flare.
// Expected values are worked out by hand: the dimming tint 0.15 turns white
// into 0.15 x 255 = 38; a banner of alpha 0.6 over black reads 0.6 x its
// colour; a white flare at full flash takes the flare colour itself.
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/WorldManager.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"
#include "scripted_fight.h"

namespace CommandGuiRender_test {

namespace {

constexpr int W = 1280, H = 720;
using render_frame::Rgba;

class CommandGuiRender : public ::testing::Test {
protected:
    // The display and the preloaded package are opened once for the program
    // (the preload costs far more than a case); each case starts a run of
    // its own in it, a new world and interface.
    static void SetUpTestSuite() { game = std::make_unique<scripted_fight::Game>(); }
    static void TearDownTestSuite() { game.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(game->Ok()) << game->Error();
        ASSERT_TRUE(game->Start(11, "PLAYER_SHIP_HARD")) << game->Error();
        // A case may take the keyboard away; a run starts with one.
        game->SetKeyboard(true);
        // The space's own images give way to flat fixtures.
        SpaceManager &space = game->World().space;
        space.currentPlanet.tex = nullptr;
        space.UpdatePlanetImage();
        whiteId = render_frame::make_texture(W, H, [](int, int) { return Rgba{255, 255, 255}; }, false);
        blackId = render_frame::make_texture(W, H, [](int, int) { return Rgba{0, 0, 0}; }, false);
        ASSERT_NE(whiteId, 0);
        ASSERT_NE(blackId, 0);
        white = GL_Texture(whiteId, W, H);
        black = GL_Texture(blackId, W, H);
    }
    void TearDown() override
    {
        // The display outlives the case: its full-screen backdrops go with it.
        for (const int id : {whiteId, blackId}) {
            if (id != 0) texture_destroy(id);
        }
    }

    // One frame of the interface's drawing alone.
    void Draw()
    {
        render_frame::begin_frame(W, H);
        game->Gui().RenderStatic();
    }
    void EndDraw() { CSurface::FinishFrame(); }

    static void ExpectPixel(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    static inline std::unique_ptr<scripted_fight::Game> game;
    int whiteId = 0, blackId = 0;
    GL_Texture white, black;
};

// The bottom-right corner of the screen holds no control: only the space's
// backdrop shows there.
constexpr int kFreeX = 1270, kFreeY = 700;

TEST_F(CommandGuiRender, FullFocusWindowDimsTheSceneFromTheNextFrameToTheFrameAfterItCloses)
{
    CommandGui &gui = game->Gui();
    game->World().space.currentBack = &white;
    ASSERT_TRUE(gui.choiceBox.bOpen) << "the run starts with its first event";
    const struct {
        const char *step;
        bool menuOpen;
        int level;
    } frames[] = {
        {"the event dialog alone dims nothing", false, 255},
        {"the frame the menu opens", true, 255},
        {"the frame after it opens", true, 38},
        {"still open", true, 38},
        {"the frame it closes", false, 38},
        {"the frame after it closes", false, 255},
    };
    for (const auto &f : frames) {
        if (f.menuOpen && !gui.menuBox.bOpen) gui.menuBox.Open();
        if (!f.menuOpen && gui.menuBox.bOpen) gui.menuBox.Close();
        Draw();
        ExpectPixel(kFreeX, kFreeY, Rgba{f.level, f.level, f.level}, f.step);
        EndDraw();
    }
}

// The first pause banner, a flat green 200 x 60 image, is centred on
// (640, 558): its corner at (540, 528).  With a second, pulsing banner (here
// a clear one) the first is drawn opaque.  Without a keyboard no text line is
// printed below it.
TEST_F(CommandGuiRender, PauseBannerIsCentredOnItsPoint)
{
    CommandGui &gui = game->Gui();
    game->World().space.currentBack = &black;
    const int bannerId = render_frame::make_texture(200, 60, [](int, int) { return Rgba{0, 255, 0}; }, false);
    const int clearId = render_frame::make_texture(200, 60, [](int, int) { return Rgba{0, 0, 0, 0}; }, false);
    ASSERT_NE(bannerId, 0);
    ASSERT_NE(clearId, 0);
    GL_Texture banner(bannerId, 200, 60), clear(clearId, 200, 60);
    auto &images = ResourceControl::GlobalResources.images;
    images["img/Text_pause1.png"] = &banner;
    images["img/Text_pause2.png"] = &clear;
    game->SetKeyboard(false);
    gui.OnLanguageChange();
    gui.choiceBox.Close();
    gui.bPaused = true;
    gui.pause_animation = 0.0f;

    Draw();
    const Rgba in{0, 255, 0}, out{0, 0, 0};
    const struct {
        int x, y;
        Rgba want;
        const char *what;
    } points[] = {
        {540, 528, in, "top-left corner"},   {739, 587, in, "bottom-right corner"},
        {640, 558, in, "centre"},            {539, 558, out, "left of it"},
        {740, 558, out, "right of it"},      {640, 527, out, "above it"},
        {640, 588, out, "below it"},         {640, 600, out, "no text line without a keyboard"},
    };
    for (const auto &p : points) ExpectPixel(p.x, p.y, p.want, p.what);
    EndDraw();
    images.erase("img/Text_pause1.png");
    images.erase("img/Text_pause2.png");
    gui.OnLanguageChange();
}

// At the peak of a flash the flare covers the screen at full opacity: a
// white flare image takes the pulsar's ion blue (133, 231, 237), or the
// sun's orange (248, 129, 33), whatever lies beneath.
TEST_F(CommandGuiRender, FlareTakesThePulsarOrSunColour)
{
    CommandGui &gui = game->Gui();
    SpaceManager &space = game->World().space;
    space.currentBack = &white;
    gui.choiceBox.Close();
    const int flareId = render_frame::make_texture(500, 500, [](int, int) { return Rgba{255, 255, 255}; }, false);
    ASSERT_NE(flareId, 0);
    GL_Texture flare(flareId, 500, 500);
    CSurface::GL_DestroyPrimitive(gui.flareImage);
    gui.flareImage = CSurface::GL_CreateImagePrimitive(&flare, 0, 0, 500, 500, 0, GL_Color(1, 1, 1, 1));

    const struct {
        bool pulsar;
        Rgba want;
    } cases[] = {{true, Rgba{133, 231, 237}}, {false, Rgba{248, 129, 33}}};
    for (const auto &c : cases) {
        space.pulsarLevel = c.pulsar;
        space.sunLevel = !c.pulsar;
        space.flashTracker.Start(0.0f);
        space.flashTracker.SetProgress(0.5f);
        ASSERT_FLOAT_EQ(space.GetFlashOpacity(), 1.0f);
        Draw();
        ExpectPixel(kFreeX, kFreeY, c.want, c.pulsar ? "pulsar" : "sun");
        ExpectPixel(640, 360, c.want, c.pulsar ? "pulsar, mid-screen" : "sun, mid-screen");
        EndDraw();
    }
}

// At an asteroid field the three rock layers scroll between the space and
// the interface.  Each layer is made an opaque magenta sheet here: the free
// corner turns magenta, and every pixel the crew list, the power bar and the
// subsystems ink (at least 16 in a channel) over the black space must still
// show them with the layers on (drawn after, an opaque control keeps its
// colour and a translucent one mixes; drawn before, the sheet would cover it
// in pure magenta).
TEST_F(CommandGuiRender, AsteroidLayersPassUnderTheInterface)
{
    CommandGui &gui = game->Gui();
    SpaceManager &space = game->World().space;
    space.currentBack = &black;
    gui.choiceBox.Close();
    gui.crewControl.UpdateCrewBoxes();
    ASSERT_FALSE(Settings::settings.lowend);
    const int sheetId = render_frame::make_texture(64, 64, [](int, int) { return Rgba{255, 0, 255}; }, false);
    ASSERT_NE(sheetId, 0);
    GL_Texture sheet(sheetId, 64, 64);
    for (Scroller &layer : space.asteroidScroller) {
        ASSERT_TRUE(layer.bInitialized);
        layer.imageId = &sheet;
        layer.image_x = layer.image_y = 64;
        layer.current_x = 0.0f;
    }

    auto frame = [&](bool rocks) {
        space.asteroidGenerator.bRunning = rocks;
        Draw();
        std::vector<uint8_t> bottomUp(size_t(W) * H * 4);
        EXPECT_EQ(graphics_read_pixels(0, 0, W, H, bottomUp.data()), 1);
        EndDraw();
        return bottomUp;
    };
    // A shake left by an earlier fight moves the interface for some frames
    // (its state outlives a game): let it come to rest first, a frame's step
    // at a time (the steps need no drawing).
    gui.fShakeTimer = 0.0f;
    for (int i = 0; i < 16; ++i) gui.UpdateShake();
    const std::vector<uint8_t> without = frame(false), with = frame(true);
    auto at = [](const std::vector<uint8_t> &px, int x, int y) { return &px[(size_t(H - 1 - y) * W + x) * 4]; };
    auto magenta = [](const uint8_t *p) { return p[0] >= 253 && p[1] <= 2 && p[2] >= 253; };
    EXPECT_TRUE(magenta(at(with, kFreeX, kFreeY))) << "the layers are drawn";

    const struct {
        const char *what;
        int x0, y0, x1, y1;
    } areas[] = {
        {"crew list", 0, 150, 110, 290},
        {"power bar", 0, 600, 660, 720},
        {"subsystems", 1000, 600, 1200, 720},
    };
    for (const auto &area : areas) {
        int inked = 0, covered = 0;
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x) {
                const uint8_t *p = at(without, x, y);
                // Faint glows (a few levels over black) could not be told
                // from the sheet showing through them.
                if (p[0] < 16 && p[1] < 16 && p[2] < 16) continue;
                ++inked;
                if (magenta(at(with, x, y))) ++covered;
            }
        }
        EXPECT_GT(inked, 500) << area.what << " is drawn";
        EXPECT_EQ(covered, 0) << area.what << ": pixels the rocks cover";
    }
    space.asteroidGenerator.bRunning = false;
}

}  // namespace

}  // namespace CommandGuiRender_test
