// labels: unit
// The space's images headless, on the recording renderer: the scene tint,
// the background and planet switches (their bound on draws for lists that
// cannot change the image, planets too large for the screen), and what each
// drawing operation draws in which order.  Images are told apart by the
// sizes of their quads; shots and drones by stand-ins that note their draw.

#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/EventGenerator.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "sysdep/sys-files.h"

#include <quarn/resource.h>
#include <quarn/texture.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw_trace.h"
#include "pkgwriter.h"
#include "render_frame.h"
#include "ship_fixtures.h"

namespace SpaceRender_test {

namespace {

// Filled through collect while the sink is installed. It is a global because the sink is a free
// function that cannot reach the fixture. SetUp empties it, and the planet test empties it again
// before each case.
std::vector<std::string> logged;
void collect(const char *message) { logged.push_back(message); }

std::vector<std::string> drawn;

// A shot that notes its draws; its owner's space is its current one.
class MarkShot : public Projectile {
public:
    // Start and target are both the origin, since these tests look at which shots are drawn and
    // not at where. In the initialiser the inner tag is the parameter, which is moved into the
    // member of the same name.
    MarkShot(std::string tag, int owner, int destination, int forced)
        : Projectile(Pointf(0.0f, 0.0f), owner, destination, Pointf(0.0f, 0.0f)), tag(std::move(tag)), forced(forced)
    {
    }
    // A layer number ties the shot to that layer. With -1 the shot is not forced, and its owner
    // and destination decide the layers it appears in.
    int ForceRenderLayer() override { return forced; }
    void OnRenderSpecific(int) override { drawn.push_back(tag); }

    std::string tag;
    int forced;
};

// A drone that notes its draws, with its owner, its current space and its wish to hide chosen
// separately. The layer test needs a hiding drone both at home and away from its owner's space.
class MarkDrone : public SpaceDrone {
public:
    MarkDrone(std::string tag, int owner, int space, bool hide, const DroneBlueprint *bp)
        : SpaceDrone(owner, 0, bp), tag(std::move(tag)), hide(hide)
    {
        // currentSpace belongs to the base class, so it cannot stand in the initialiser list. It
        // is set here, after the base constructor has run, and replaces whatever that constructor
        // left.
        currentSpace = space;
    }
    bool HideUnderOwner() override { return hide; }
    void OnRender(int) override { drawn.push_back(tag); }

    std::string tag;
    bool hide;
};

// Builds a plain white image file. The pixels do not matter to these tests, which go by textures,
// file names and dimensions.
std::string Png(int w, int h)
{
    return render_frame::png_file(w, h, [](int, int) { return render_frame::Rgba{255, 255, 255}; });
}

struct Size {
    int w, h;
    bool operator==(const Size &) const = default;
};

// Lets a failed comparison print sizes as "64x36" rather than raw bytes. It sits in the same
// namespace as Size so that the test framework finds it by argument-dependent lookup.
std::ostream &operator<<(std::ostream &out, const Size &s) { return out << s.w << "x" << s.h; }

// The size of every quad drawn or built since the last clear, in order.
std::vector<Size> Quads()
{
    std::vector<Size> sizes;
    for (const TracedDraw &d : traced_draws()) {
        // Four corners with at least four floats each make 16 values. Anything shorter is not a
        // textured quad and is left out, so the result can hold fewer entries than there were
        // draws.
        if (d.floats.size() < 16) continue;
        // Each trace entry is taken to hold exactly four vertices. With 16 floats the stride is 4:
        // width is floats[4] - floats[0], between the first and second corner, and height is
        // floats[9] - floats[1], between the first and third. A quad from (10, 5) to (74, 41)
        // gives 64x36. Rounding absorbs float error in the corner positions.
        const int stride = static_cast<int>(d.floats.size()) / 4;
        sizes.push_back({static_cast<int>(std::lround(d.floats[stride] - d.floats[0])),
                         static_cast<int>(std::lround(d.floats[2 * stride + 1] - d.floats[1]))});
    }
    return sizes;
}

// The alpha of the fixed colour of every draw, in order.
std::vector<float> Alphas()
{
    std::vector<float> alphas;
    // A draw without a four-part fixed colour yields -1, which no expected alpha equals. It keeps
    // its place in the list, so the index still matches the draw.
    for (const TracedDraw &d : traced_draws()) alphas.push_back(d.fixed.size() == 4 ? d.fixed[3] : -1.0f);
    return alphas;
}

// Gives each test a real package on disk, loaded through the global ResourceControl, and a new
// SpaceManager whose drawing goes to the recorder. The resource manager, the settings, the random
// generator and the image lists are globals that outlive a test, so SetUp and TearDown have to
// bring them to a known state.
class SpaceRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    // The order matters: threads, files and resources come up before the package is written and
    // opened, and the space is built last, when images can already be looked up. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
        // The planet sizes are picked against a 1280 x 720 screen: one fills the width, one the
        // height, and one leaves room both ways. The two star images have equal sizes, so the
        // background test tells them apart by texture pointer. nullResource.png is the fallback
        // for names that are not in the package.
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat", testpkg::build({
                           testpkg::plain("img/nullResource.png", Png(1, 1)),
                           testpkg::plain("img/stars/a.png", Png(8, 8)),
                           testpkg::plain("img/stars/b.png", Png(8, 8)),
                           testpkg::plain("img/planets/wide.png", Png(1280, 40)),
                           testpkg::plain("img/planets/tall.png", Png(100, 720)),
                           testpkg::plain("img/planets/small.png", Png(300, 200)),
                       })));
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        ship_fixtures::SeedRandom(false, 3);
        ship_fixtures::SetSpeedFactor(1.0f);
        Settings::settings.lowend = false;
        logged.clear();
        drawn.clear();
        // Installed only after the package has been opened, so messages from loading it do not end
        // up in the collected lines.
        SetLogSink(collect);
        space = std::make_unique<SpaceManager>();
    }

    // Undoes SetUp from the top down. The space goes first, while the textures it points to still
    // exist, then the test's own textures, and last the package and the layers beneath it in
    // reverse order of their start.
    void TearDown() override
    {
        space.reset();
        SetLogSink(nullptr);
        // These textures were made directly and not looked up through ResourceControl, so the
        // fixture owns them. The texture behind the id and the wrapper object are released
        // separately.
        for (GL_Texture *t : made) {
            texture_destroy(t->id_);
            delete t;
        }
        // The generator is a global. A list left here would still be found under its name by a
        // later test.
        EventGenerator::Generator.imageLists.clear();
        Settings::settings.lowend = false;
        Globals::RNG.ResetForTest();
        rc.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // A texture of its own size, freed after the test.
    GL_Texture *Tex(int w, int h)
    {
        made.push_back(new GL_Texture(texture_create(w, h, 0, 0), w, h));
        return made.back();
    }

    ship_fixtures::RecordedGraphics graphics;
    ResourceControl &rc = ResourceControl::GlobalResources;
    std::unique_ptr<SpaceManager> space;
    std::vector<GL_Texture *> made;
};

// Unpaused, red stays at 1 while green and blue fall with the hull, but not in a straight line:
// half health gives 0.875, where halfway between 1 and 0.5 would be 0.75. Paused, green and blue
// stay at 0.4 and red climbs from 0.4 through 0.6 to 0.8 as health drops.
TEST_F(SpaceRender, TintFollowsHullAndPause)
{
    struct Case {
        float health;
        bool paused;
        GL_Color want;
    } cases[] = {
        {1.0f, false, {1.0f, 1.0f, 1.0f, 1.0f}},     {0.5f, false, {1.0f, 0.875f, 0.875f, 1.0f}},
        {0.0f, false, {1.0f, 0.5f, 0.5f, 1.0f}},     {0.0f, true, {0.8f, 0.4f, 0.4f, 1.0f}},
        {1.0f, true, {0.4f, 0.4f, 0.4f, 1.0f}},      {0.5f, true, {0.6f, 0.4f, 0.4f, 1.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "health " << c.health << (c.paused ? ", paused" : ""));
        space->shipHealth = c.health;
        space->gamePaused = c.paused;
        const GL_Color tint = space->GetColorTint();
        EXPECT_FLOAT_EQ(tint.r, c.want.r);
        EXPECT_FLOAT_EQ(tint.g, c.want.g);
        EXPECT_FLOAT_EQ(tint.b, c.want.b);
        EXPECT_FLOAT_EQ(tint.a, c.want.a);
    }
}

// The list name is passed in and replaced by the file name that was picked. The pick is the drawn
// number modulo the list's length, repeated while the texture equals the current one, up to 32
// draws. With two images the numbers 0 and 2 both give a and 5 gives b, so the third draw ends the
// search.
TEST_F(SpaceRender, BackgroundDrawsUntilTheImageChangesWithinThirtyTwoDraws)
{
    GL_Texture *a = rc.GetImageId("stars/a.png");
    GL_Texture *b = rc.GetImageId("stars/b.png");
    GL_Texture *fallback = rc.GetImageId("nullResource.png");
    // An image that failed to load would come back as the fallback, and the comparisons below
    // would then prove nothing.
    ASSERT_NE(a, fallback);
    EventGenerator::Generator.imageLists["TWO"] = {"stars/a.png", "stars/b.png"};
    EventGenerator::Generator.imageLists["MISSING"] = {"stars/gone1.png", "stars/gone2.png"};

    space->currentBack = a;
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({0, 2, 5});  // a, a, b
    std::string list = "TWO";
    ImageDesc result = space->SwitchBackground(list);
    EXPECT_EQ(Globals::RNG.DrawCount(), 3);
    EXPECT_EQ(space->currentBack, b);
    EXPECT_EQ(list, "stars/b.png");
    EXPECT_EQ(result.tex, b);
    EXPECT_EQ(result.w + result.h + result.x + result.y + result.rot + result.resId, 0);

    // Missing images all give the fallback: the thirty-second draw is kept.
    space->currentBack = fallback;
    Globals::RNG.ResetForTest();
    for (int i = 0; i < 31; ++i) Globals::RNG.QueueForTest({0});
    // The 1 is the thirty-second draw and selects gone2.png. The 0 after it waits for a draw that
    // must not happen: a thirty-third would turn the name to gone1.png and the count to 33.
    Globals::RNG.QueueForTest({1, 0});
    list = "MISSING";
    result = space->SwitchBackground(list);
    EXPECT_EQ(Globals::RNG.DrawCount(), 32);
    EXPECT_EQ(list, "stars/gone2.png");
    EXPECT_EQ(space->currentBack, fallback);
    EXPECT_EQ(result.tex, fallback);
}

// A switch uses one number for the image, then one each for x, y and rotation. Position is the
// number modulo the room left on the screen, and an odd last number turns the planet by 180
// degrees. Where the image fills the screen in one direction there is no room to take a modulo of,
// so the coordinate is 0 and a line naming the image is logged. The number for that coordinate is
// still used up, which is why such cases count four draws as well.
TEST_F(SpaceRender, PlanetSwitchPlacesWithinTheScreenOrAtZero)
{
    EventGenerator::Generator.imageLists["PLANETS"] = {"planets/wide.png", "planets/tall.png", "planets/small.png"};
    EventGenerator::Generator.imageLists["MISSING"] = {"planets/gone.png"};
    GL_Texture *fallback = rc.GetImageId("nullResource.png");
    struct Case {
        const char *what;
        const char *list;
        std::vector<int> draws;
        const char *name;
        int w, h, x, y, rot;
        bool logs;
    } cases[] = {
        // x = 1000 mod (1280 - 300), y = 1000 mod (720 - 200)
        {"fits", "PLANETS", {2, 1000, 1000, 1}, "planets/small.png", 300, 200, 20, 480, 180, false},
        {"full width", "PLANETS", {0, 500, 1000, 3}, "planets/wide.png", 1280, 40, 0, 320, 180, true},
        {"full height", "PLANETS", {1, 1000, 5, 2}, "planets/tall.png", 100, 720, 1000, 0, 0, true},
        // The fallback (1 x 1) is the only image: after 32 draws it stays.
        {"missing", "MISSING", std::vector<int>(32, 0), "planets/gone.png", 1, 1, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        space->currentPlanet = ImageDesc();
        // A marker in a field that the switch is expected to leave alone. It is checked as "kept"
        // below, in contrast to "NONE", which resets it to 0.
        space->currentPlanet.resId = 77;
        // With the fallback already current, each pick from the missing list gives the same
        // texture, so the search runs to its bound of 32.
        if (std::string(c.list) == "MISSING") space->currentPlanet.tex = fallback;
        Globals::RNG.ResetForTest();
        for (int d : c.draws) Globals::RNG.QueueForTest({d});
        // Placement after the 32 picks: a 1 x 1 image leaves 1279 by 719, so x is 2000 mod 1279 =
        // 721, y is 1442 mod 719 = 4, and the odd 7 gives 180. That makes 35 draws in all. The x,
        // y and rot in this case's row are not compared.
        if (std::string(c.list) == "MISSING") Globals::RNG.QueueForTest({2000, 1442, 7});
        logged.clear();
        std::string list = c.list;
        const ImageDesc result = space->SwitchPlanet(list);
        EXPECT_EQ(list, c.name);
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.draws.size()) + (c.draws.size() == 32 ? 3 : 0));
        const ImageDesc &p = space->currentPlanet;
        if (c.draws.size() == 32) {
            EXPECT_EQ(p.tex, fallback);
            EXPECT_EQ(p.x, 2000 % 1279);
            EXPECT_EQ(p.y, 1442 % 719);
            EXPECT_EQ(p.rot, 180);
        } else {
            EXPECT_EQ(p.tex, rc.GetImageId(c.name));
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
            EXPECT_EQ(p.rot, c.rot);
        }
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.h, c.h);
        EXPECT_EQ(p.resId, 77) << "kept";
        EXPECT_EQ(result.tex, p.tex);
        EXPECT_EQ(result.x, p.x);
        EXPECT_EQ(result.y, p.y);
        EXPECT_EQ(space->planetImage.texture, p.tex);
        EXPECT_EQ(space->planetImage.x, p.x);
        EXPECT_EQ(space->planetImage.y, p.y);
        EXPECT_EQ(space->planetImage.rotation, static_cast<float>(p.rot));
        bool logs = false;
        // Looks for the image's name, so unrelated messages neither satisfy nor break the check.
        for (const std::string &line : logged) logs = logs || line.find(c.name) != std::string::npos;
        EXPECT_EQ(logs, c.logs);
    }

    // "NONE" clears everything without a draw.
    Globals::RNG.ResetForTest();
    std::string none = "NONE";
    const ImageDesc result = space->SwitchPlanet(none);
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);
    EXPECT_EQ(none, "NONE");
    EXPECT_EQ(result.tex, nullptr);
    EXPECT_EQ(result.w + result.h + result.x + result.y + result.rot + result.resId, 0);
    EXPECT_EQ(space->currentPlanet.tex, nullptr);
    EXPECT_EQ(space->currentPlanet.resId, 0);
    EXPECT_TRUE(space->planetImage.IsEmpty());

    // A remembered beacon comes back as it was.
    ImageDesc planet(rc.GetImageId("planets/small.png"), 300, 200);
    planet.x = 5;
    planet.y = 6;
    planet.rot = 180;
    ImageDesc back(rc.GetImageId("stars/a.png"), 8, 8);
    // The descriptions handed over are already complete, so nothing is picked or placed anew: the
    // planet keeps x = 5 and its half turn, and its drawable image is brought into line with it.
    space->SwitchImages(planet, back, ImageDesc());
    EXPECT_EQ(space->currentBack, back.tex);
    EXPECT_EQ(space->planetImage.texture, planet.tex);
    EXPECT_EQ(space->planetImage.x, 5);
    EXPECT_EQ(space->planetImage.rotation, 180.0f);
}

// Shots come before drones, each group in list order. An unforced shot leaving for another space
// shows in layers 2 and 0, an incoming one in 1 and 0, and one whose destination is its owner's
// space in all three. A forced shot shows in its own layer alone. Drones appear in each layer,
// wherever they are, except that one hiding under its owner in the owner's space is drawn just in
// layer 2.
TEST_F(SpaceRender, ShotsAndDronesByLayer)
{
    DroneBlueprint bp;
    // Ship 0's own shots: outgoing (to space 1), turned back (to space 0),
    // and forced into layers 1 and 2.  Ship 1's shot comes in.
    space->projectiles = {new MarkShot("out", 0, 1, -1), new MarkShot("home", 0, 0, -1),
                          new MarkShot("forced1", 0, 1, 1), new MarkShot("forced2", 1, 0, 2),
                          new MarkShot("in", 1, 0, -1)};
    MarkDrone under("under", 0, 0, true, &bp);      // hides beneath its ship in its own space
    MarkDrone away("away", 0, 1, true, &bp);        // out of its owner's space
    MarkDrone plain("plain", 1, 0, false, &bp);
    space->drones = {&under, &away, &plain};

    struct Case {
        int layer;
        std::vector<std::string> want;
    } cases[] = {
        {2, {"out", "home", "forced2", "under", "away", "plain"}},
        {1, {"home", "forced1", "in", "away", "plain"}},
        {0, {"out", "home", "in", "away", "plain"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layer);
        drawn.clear();
        space->OnRenderProjectiles(0, c.layer);
        EXPECT_EQ(drawn, c.want);
    }
    // The drones are locals of this test, while the space lives on until TearDown. Clearing the
    // list keeps it from holding pointers to objects that are gone by then.
    space->drones.clear();
}

// In low-end mode one still picture replaces the background and the planet is dropped. The cases
// set several hazards at once to fix the precedence: storm, nebula, asteroids, sun, pulsar.
// Without a hazard, or when the hazard's picture is missing, the ordinary background is drawn and
// the planet stays. The pictures differ by one pixel in width so that the recorded size names the
// one used.
TEST_F(SpaceRender, BackgroundLayers)
{
    space->currentBack = Tex(64, 36);
    space->lowendStorm = Tex(65, 36);
    space->lowendNebula = Tex(66, 36);
    space->lowendAsteroids = Tex(67, 36);
    space->lowendSun = Tex(68, 36);
    space->lowendPulsar = Tex(69, 36);
    const Size back{64, 36}, cloud{199, 155}, bolt{85, 155};

    struct Case {
        const char *what;
        bool lowend;
        std::function<void(SpaceManager &)> set;
        std::vector<Size> want;
        bool planetKept;
    } cases[] = {
        {"plain beacon", false, [](SpaceManager &) {}, {back}, true},
        {"nebula: clouds only, a flashing one with its bolt first", false,
         [](SpaceManager &s) {
             s.bNebula = true;
             // Queued before the clouds are built, so random numbers taken from then on start from
             // known values.
             Globals::RNG.QueueForTest({0, 0, 0, 0, 0, 0});
             s.nebulaClouds = {NebulaCloud(Point(100, 100), false), NebulaCloud(Point(400, 300), true)};
             s.nebulaClouds[1].lightningFlash.Start(0.0f);
         },
         {cloud, bolt, cloud}, true},
        {"low-end storm wins", true, [](SpaceManager &s) { s.bStorm = s.bNebula = s.sunLevel = true; }, {{65, 36}},
         false},
        {"low-end nebula", true, [](SpaceManager &s) { s.bNebula = s.pulsarLevel = true; }, {{66, 36}}, false},
        {"low-end asteroids", true, [](SpaceManager &s) { s.asteroidGenerator.bRunning = s.sunLevel = true; },
         {{67, 36}}, false},
        {"low-end sun", true, [](SpaceManager &s) { s.sunLevel = s.pulsarLevel = true; }, {{68, 36}}, false},
        {"low-end pulsar", true, [](SpaceManager &s) { s.pulsarLevel = true; }, {{69, 36}}, false},
        {"low-end without a hazard", true, [](SpaceManager &) {}, {back}, true},
        {"low-end pulsar image missing", true,
         [](SpaceManager &s) {
             s.pulsarLevel = true;
             s.lowendPulsar = nullptr;
         },
         {back}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, so flags set by one case cannot reach the next. The
        // fixture's own space serves here as the holder of the shared textures.
        SpaceManager s;
        s.currentBack = space->currentBack;
        s.lowendStorm = space->lowendStorm;
        s.lowendNebula = space->lowendNebula;
        s.lowendAsteroids = space->lowendAsteroids;
        s.lowendSun = space->lowendSun;
        s.lowendPulsar = space->lowendPulsar;
        // Any texture will do as the planet: the test asks only whether drawing the background has
        // cleared the pointer.
        s.currentPlanet.tex = space->currentBack;
        Settings::settings.lowend = c.lowend;
        // Runs after the common values are in place, so that a case can override them, as the last
        // one does when it removes the pulsar picture.
        c.set(s);
        graphics_recorder::clear();
        s.OnRenderBackground();
        EXPECT_EQ(Quads(), c.want);
        EXPECT_EQ(s.currentPlanet.tex != nullptr, c.planetKept);
    }
}

// A sun or pulsar takes the planet's place: the planet is set in each case, yet its 30x20 quad is
// missing from those lists. The same glow texture is drawn at 250x250 for the sun and at its own
// 44x34 for the pulsar. A nebula suppresses everything, the fleet included, while low-end mode
// leaves out the sun or pulsar but still draws the fleet.
TEST_F(SpaceRender, ForegroundLayers)
{
    GL_Texture *planet = Tex(30, 20);
    const Size glow{250, 250}, sun{40, 30}, pulsarGlow{44, 34}, back{20, 20}, front{22, 22}, slot{16, 12},
        big{60, 30};
    GL_Texture *slotImage = Tex(16, 12);
    GL_Texture *bigImage = Tex(60, 30);

    struct Case {
        const char *what;
        bool lowend;
        std::function<void(SpaceManager &)> set;
        std::vector<Size> want;
        std::vector<float> alphas;
    } cases[] = {
        {"planet", false, [](SpaceManager &) {}, {{30, 20}}, {}},
        {"sun: glow, body, glow", false, [](SpaceManager &s) { s.sunLevel = true; }, {glow, sun, glow},
         {0.1f, 0.7f, 0.05f}},
        {"pulsar halfway through its flash: back ring, body, glow, front ring", false,
         [](SpaceManager &s) {
             s.pulsarLevel = true;
             s.flashTracker.Start(0.5f);
         },
         {back, sun, pulsarGlow, front}, {0.5f, 1.0f, 0.0f, 0.5f}},
        {"sun wins over pulsar", false, [](SpaceManager &s) { s.sunLevel = s.pulsarLevel = true; }, {glow, sun, glow},
         {}},
        {"nebula: nothing, not even the fleet", false,
         [](SpaceManager &s) {
             s.bNebula = true;
             s.dangerZone = true;
         },
         {}, {}},
        {"low-end sun: nothing", true, [](SpaceManager &s) { s.sunLevel = true; }, {}, {}},
        {"low-end pulsar: fleet only", true,
         [](SpaceManager &s) {
             s.pulsarLevel = true;
             s.dangerZone = true;
         },
         std::vector<Size>(9, slot), {}},
        {"fleet over the planet, the big ship last under defence", false,
         [](SpaceManager &s) {
             s.dangerZone = true;
             s.bPDS = true;
         },
         [&] {
             // Expected order: the planet, nine equal quads for the fleet, then the single big
             // ship, which appears only in the case that sets bPDS as well as dangerZone.
             std::vector<Size> v{{30, 20}};
             v.insert(v.end(), 9, slot);
             v.push_back(big);
             return v;
         }(),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SpaceManager s;
        s.currentPlanet = ImageDesc(planet, 30, 20);
        // The planet was assigned directly, not through SwitchPlanet, so the image that is
        // actually drawn has to be refreshed from it by hand.
        s.UpdatePlanetImage();
        s.sunImage = Tex(40, 30);
        s.sunGlow = Tex(44, 34);  // the sun's glow is stretched to 250 x 250
        s.pulsarBack = Tex(20, 20);
        s.pulsarFront = Tex(22, 22);
        for (SpaceManager::FleetShip &f : s.fleetShips) {
            f.image = slotImage;
            f.location = Point(200, 200);
        }
        s.fleetShip = ImageDesc(bigImage, 60, 30);
        Settings::settings.lowend = c.lowend;
        c.set(s);
        graphics_recorder::clear();
        s.OnRenderForeground();
        EXPECT_EQ(Quads(), c.want);
        // An empty list means that the case does not check alphas. The sizes are asserted first
        // because the loop indexes both vectors.
        if (!c.alphas.empty()) {
            const std::vector<float> alphas = Alphas();
            ASSERT_EQ(alphas.size(), c.alphas.size());
            for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], c.alphas[i], 1e-5) << i;
        }
    }
}

// The count asked for drops layers from the far end: 3 draws all of them, 2 leaves out the 546x309
// one, and 1 keeps just the nearest, 476x439. A generator that is not running, or low-end mode,
// draws none.
TEST_F(SpaceRender, AsteroidLayersFromTheFarthestAskedFor)
{
    space->OnInit();
    struct Case {
        int layers;
        bool running, lowend;
        std::vector<Size> kinds;
    } cases[] = {
        {3, true, false, {{546, 309}, {388, 446}, {476, 439}}},
        {1, true, false, {{476, 439}}},
        {2, true, false, {{388, 446}, {476, 439}}},
        {0, true, false, {}},
        {3, false, false, {}},
        {3, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers");
        space->asteroidGenerator.bRunning = c.running;
        Settings::settings.lowend = c.lowend;
        graphics_recorder::clear();
        space->OnRenderAsteroids(c.layers, 0.0f);
        // Folds neighbouring quads of equal size into one entry, so the number of asteroids in a
        // layer does not matter. If layers were mixed, a size would turn up again later and the
        // comparison would fail.
        std::vector<Size> kinds;
        for (const Size &q : Quads())
            if (kinds.empty() || !(kinds.back() == q)) kinds.push_back(q);
        EXPECT_EQ(kinds, c.kinds);
    }
    space->asteroidGenerator.bRunning = false;
}

}  // namespace

}  // namespace SpaceRender_test
