// labels: render
// The beacon map drawn on Mesa and read back: a beacon's icon, the fading
// route line between two beacons and the darkening of the map while out of
// fuel.  The map's images are flat colours made here; the window is placed so
// that beacon coordinates are screen pixels, and the frame's mask is stood in
// for by setting the map's stencil bit over the area the test chooses.

#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "font_test_util.h"
#include "render_frame.h"

namespace StarMapRender_test {

namespace {

const int W = 96, H = 96;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba CLEAR{0, 0, 0, 0};
const Rgba ICON{200, 180, 40};

bool Inside(int x, int y, int x0, int y0, int w, int h) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; }

class StarMapRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
        Globals::Library.SetLanguage("");
        // The unvisited beacon's diamond: only an 8 x 4 bar at its top is
        // opaque, 16 pixels above the beacon and clear of any route line.
        MakeImage("map/map_icon_diamond_yellow.png", 32, 32,
                  [](int x, int y) { return x >= 12 && x < 20 && y < 4 ? ICON : CLEAR; });
        MakeImage("map/dotted_line.png", 16, 4, [](int, int) { return Rgba{255, 255, 255}; });
        // The background of world levels 0, 3, 6...
        MakeImage("map/zone_1.png", 200, 200, [](int, int) { return Rgba{255, 255, 255}; });
        // The window frame draws nothing and marks no stencil: MapArea stands
        // in for its mask.
        // The colour-blind mark of hostile sectors: a white 8 x 8 square.
        MakeImage("map/sector_cross.png", 8, 8, [](int, int) { return Rgba{255, 255, 255}; });
        for (const char *frame : {"window_mask.png", "window_base.png", "window_outline.png"}) {
            MakeImage(frame, 48, 48, [](int, int) { return CLEAR; });
        }
    }

    static void TearDownTestSuite()
    {
        for (const std::string &name : names) ResourceControl::GlobalResources.images.erase(name);
        texture_apply(0, 0);
        for (const auto &image : made) texture_destroy(image->id_);
        made.clear();
        render_frame::close_display();
    }

    void SetUp() override
    {
        Settings::settings.showPaths = false;
        ShipObject::shipInfoList.assign(2, ShipInfo());
        ship = std::make_unique<ShipManager>(0);
        ship->fuel_count = 2;
        map = std::make_unique<StarMap>();
        map->shipManager = ship.get();
        map->SetPosition(Point(-45, -40));
        map->bOpen = true;
        // No background unless a test asks for it.
        map->worldLevel = 1;
        // The fleet has stopped (its centre is at 60), so no strip shows
        // where it goes next; its reach still covers the whole view.
        map->dangerZone = Point(60, 0);
        render_frame::begin_frame(W, H);
    }
    void TearDown() override
    {
        render_frame::end_frame();
        map->DeleteMap();
        map.reset();
        // Both ships' records stay: the game indexes them by ship.
        for (ShipInfo &info : ShipObject::shipInfoList) info.Clear();
    }

    Location *AddBeacon(float x, float y)
    {
        Location *loc = new Location();
        loc->loc = Pointf(x, y);
        map->locations.push_back(loc);
        map->locations_grid[map->PointToGrid(x, y)].push_back(loc);
        return loc;
    }

    // What the frame's mask does: the map's stencil bit over a rectangle.
    static void MapArea(int x, int y, int w, int h)
    {
        CSurface::GL_SetStencilMode(STENCIL_SET, 8, 8);
        CSurface::GL_DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h), GL_Color(1, 1, 1, 1));
        CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
    }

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

    std::unique_ptr<ShipManager> ship;
    std::unique_ptr<StarMap> map;
    static inline std::vector<std::unique_ptr<GL_Texture>> made;
    static inline std::vector<std::string> names;
};

// The icon is drawn 16 pixels up and left of its beacon; drawing also marks
// the beacons the fleet reaches next, except those it already holds.
TEST_F(StarMapRender, AnUnvisitedBeaconShowsItsDiamondAndDrawingMarksTheFleetsReach)
{
    MapArea(0, 0, W, H);
    Location *free = AddBeacon(30, 30);
    Location *held = AddBeacon(70, 70);
    held->dangerZone = true;
    map->OnRender();
    ExpectFrame([](int x, int y) { return Inside(x, y, 26, 14, 8, 4) ? ICON : BLACK; });
    // Both lie within 767 pixels of the fleet's centre.
    EXPECT_TRUE(free->fleetChanging);
    EXPECT_FALSE(held->fleetChanging);
}

// A route fades from alpha 1 at the current beacon to 0.3 at the other end,
// whether it takes several dotted segments or less than one.
TEST_F(StarMapRender, RouteLinesFadeAlongTheirLength)
{
    for (int length : {42, 10}) {
        SCOPED_TRACE(length);
        graphics_clear(0, 0, 0, 1, 1, 0);
        for (Location *l : map->locations) delete l;
        map->locations.clear();
        map->locations_grid.clear();
        MapArea(0, 0, W, H);
        Location *from = AddBeacon(10, 20);
        Location *to = AddBeacon(10.0f + length, 20);
        from->connectedLocations.push_back(to);
        to->connectedLocations.push_back(from);
        map->currentLoc = from;
        map->OnRender();
        const float d = static_cast<float>(length);
        ExpectFrame([d, length](int x, int y) {
            if (Inside(x, y, 6, 4, 8, 4) || Inside(x, y, 6 + length, 4, 8, 4)) return ICON;
            // 4 pixels high round y 20; alpha at the pixel's centre.
            if (!Inside(x, y, 10, 18, length, 4)) return BLACK;
            const float alpha = 1.0f - 0.7f * (x - 10 + 0.5f) / d;
            return Rgba{int(120 * alpha + 0.5f), int(255 * alpha + 0.5f), int(120 * alpha + 0.5f)};
        });
        // The ends, spelled out: the first pixel is nearly opaque, the last
        // near 0.3 (0.308 after 42 pixels, 0.335 after 10).
        std::vector<unsigned char> px(4);
        graphics_read_pixels(10 + length - 1, H - 1 - 19, 1, 1, px.data());
        EXPECT_NEAR(px[1], 255 * (1.0f - 0.7f * (d - 0.5f) / d), 2.0);
        graphics_read_pixels(10, H - 1 - 19, 1, 1, px.data());
        EXPECT_NEAR(px[1], 255 * (1.0f - 0.7f * 0.5f / d), 2.0);
    }
}

// Out of fuel the map is darkened by black at 0.4 where the map's stencil bit
// is set; outside it nothing of the map is drawn at all.
TEST_F(StarMapRender, OutOfFuelTheMapAreaIsDarkened)
{
    map->worldLevel = 3;  // the first background, tinted 0.75
    MapArea(0, 0, 48, H);
    AddBeacon(30, 30);
    map->outOfFuel = true;
    map->OnRender();
    const int grey = int(255 * 0.75f * 0.6f + 0.5f);  // 115
    ExpectFrame([=](int x, int y) {
        if (x >= 48) return BLACK;
        if (Inside(x, y, 26, 14, 8, 4)) return Rgba{120, 108, 24};
        return Rgba{grey, grey, grey};
    });
}

}  // namespace

namespace {

// The sector tree's colour-blind marks. A reachable hostile sector at
// (24, 48) and an unreachable nebula at (72, 48), neither a neighbour of a
// current sector (so no names, brackets or ship icon): each gets its outer
// ring (radius 7), its kind's disc (radius 6), and with the setting on, the
// hostile sector the 8 x 8 cross image at (20, 44) tinted white (it is
// reachable), the nebula a dot of radius 2 in grey (125, 125, 125) (it is
// not). Kind colours: hostile (214, 50, 50); nebula (128, 51, 210) times 0.25
// for an unreachable sector, (32, 13, 53).
TEST_F(StarMapRender, ColourBlindMarksOnTheSectorTree)
{
    struct Probe {
        int x, y;
        Rgba off, on;  // colour-blind setting off and on
        const char *what;
    };
    const Rgba red{214, 50, 50}, dim{32, 13, 53}, white{255, 255, 255}, grey{125, 125, 125};
    const Probe probes[] = {
        {24, 48, red, white, "hostile centre: the cross"},
        {20, 44, red, white, "hostile: the cross's top-left pixel"},
        {27, 51, red, white, "hostile: the cross's bottom-right pixel"},
        {28, 48, red, red, "hostile: right of the cross, inside the disc"},
        {72, 48, dim, grey, "nebula centre: the dot"},
        {75, 48, dim, dim, "nebula: beyond the dot, inside the disc"},
        {48, 20, BLACK, BLACK, "between the sectors, above the line"},
    };
    for (bool colorblind : {false, true}) {
        SCOPED_TRACE(colorblind ? "colour-blind" : "plain");
        render_frame::begin_frame(W, H);
        Settings::settings.colorblind = colorblind;
        map->cross = ResourceControl::GlobalResources.GetImageId("map/sector_cross.png");
        for (const auto &[type, x, reachable] : {std::tuple{Sector::SECTOR_HOSTILE, 24, true},
                                                 std::tuple{Sector::SECTOR_NEBULA, 72, false}}) {
            auto *sector = new Sector();
            sector->type = type;
            sector->location = Point(x, 48);
            sector->reachable = reachable;
            map->sectors.push_back(sector);
        }
        map->RenderSectorMap();
        for (const Probe &p : probes) {
            EXPECT_EQ(render_frame::pixel_mismatch(p.x, p.y, H, colorblind ? p.on : p.off), "")
                << p.what << " at (" << p.x << ", " << p.y << ")";
        }
        for (Sector *sector : map->sectors) delete sector;
        map->sectors.clear();
    }
    Settings::settings.colorblind = false;
}

// The sector view's legend, without fonts (every legend text 0 wide, so c =
// h = 0): its boxes in (31, 19, 19) at (411, 517, 33, 23) and (447, 517, 30,
// 23); with the colour-blind setting on, the 8 x 8 cross image at (421, 525)
// and a dot of radius 2 at (461, 529), both white. The drawing is moved 400
// left and 480 up.
TEST_F(StarMapRender, ColourBlindMarksOnTheSectorLegend)
{
    const Rgba box{31, 19, 19}, white{255, 255, 255};
    struct Probe {
        int x, y;
        Rgba off, on;
        const char *what;
    };
    const Probe probes[] = {
        {24, 48, box, white, "the cross's middle"},       {21, 45, box, white, "the cross's top-left pixel"},
        {28, 52, box, white, "the cross's bottom-right pixel"}, {30, 48, box, box, "right of the cross"},
        {61, 49, box, white, "the dot's centre"},         {66, 49, box, box, "right of the dot"},
    };
    map->bChoosingNewSector = true;
    map->cross = ResourceControl::GlobalResources.GetImageId("map/sector_cross.png");
    for (bool colorblind : {false, true}) {
        SCOPED_TRACE(colorblind ? "colour-blind" : "plain");
        render_frame::begin_frame(W, H);
        Settings::settings.colorblind = colorblind;
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(-400.0f, -480.0f);
        map->OnRender();
        CSurface::GL_PopMatrix();
        for (const Probe &p : probes) {
            EXPECT_EQ(render_frame::pixel_mismatch(p.x, p.y, H, colorblind ? p.on : p.off), "")
                << p.what << " at (" << p.x << ", " << p.y << ")";
        }
    }
    Settings::settings.colorblind = false;
}

}  // namespace

namespace {

// A font for the sector name (font 14) and the jump counter (font 24), both
// from the same file: '1', '2' and '?' are the same solid 2 x 2 box with an
// advance after each, so where the ink lands tells where the text started;
// '3' is not in it and prints nothing; 'm' is a 1 x 1 dot with a very wide
// advance, to make long names.
class StarMapText : public StarMapRender {
protected:
    static void SetUpTestSuite()
    {
        StarMapRender::SetUpTestSuite();
        const std::vector<fonttest::Glyph> glyphs = {{'1', 0, 0, 2, 2, 2, 0, 4 * 256},
                                                     {'2', 4, 0, 2, 2, 2, 0, 4 * 256},
                                                     {'?', 8, 0, 2, 2, 2, 0, 4 * 256},
                                                     {'m', 12, 0, 1, 1, 1, 0, 1 * 256}};
        const fonttest::Bytes font = fonttest::font_file(10, 8, glyphs, fonttest::atlas_png(16, 16, glyphs));
        ResourceControl::GlobalResources.PreloadFont(reinterpret_cast<const char *>(font.data()),
                                                     static_cast<int>(font.size()), "fonts/c&cnew.font");
        // The sector tab: columns 0 to 99 blue, column 100 red, 101 to 119 green.
        MakeImage("map/side_sector.png", 120, 20, [](int x, int) {
            return x < 100 ? Rgba{40, 40, 200} : x == 100 ? Rgba{200, 40, 40} : Rgba{40, 200, 40};
        });
    }
    static void TearDownTestSuite()
    {
        ResourceControl &rc = ResourceControl::GlobalResources;
        for (int id : {14, 16, 24}) {
            if (rc.fonts.count(id)) rc.fonts[id].clean();
            rc.fonts.erase(id);
        }
        freetype::clearCache();
        StarMapRender::TearDownTestSuite();
    }

    // The leftmost column holding ink (not black) in rows y0 to y1 of the
    // frame, -1 when none.
    static int FirstInk(int y0, int y1)
    {
        for (int x = 0; x < W; ++x) {
            for (int y = y0; y <= y1; ++y) {
                const Rgba c = render_frame::pixel_at(x, y, H);
                if (c.r + c.g + c.b > 60) return x;
            }
        }
        return -1;
    }
};

// The jump counter's number, 4 - arrivedAtBase in font 24 at y -68 of the
// window: at x 696, but the single digit 1 at x 700, four pixels further
// right. The window is placed so that x 696 is screen column 40.
TEST_F(StarMapText, TheJumpCountersOneStandsFourPixelsRight)
{
    map->SetPosition(Point(-656, 108));
    int ink[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        render_frame::begin_frame(W, H);
        map->arrivedAtBase = i == 0 ? 2 : 3;  // shows 2, then 1
        map->OnRender();
        ink[i] = FirstInk(0, H - 1);
        ASSERT_GE(ink[i], 30) << i;
    }
    EXPECT_EQ(ink[1] - ink[0], 4);
}

// The tab's name box, 459 - X2 wide with X2 = L1 + 49 and L1 = 18 (no font
// for "map_sector"), is 392 wide: a name whose width + 8 passes that
// stretches the tab by the difference, drawing column 100 of the tab image
// over that width from x 93; a short name leaves the tab at its natural
// width. The last piece starts with column 100 itself. The drawing is moved
// 60 left and 480 up, so the tab's row 514 is screen row 34 and x 93 is
// screen column 33.
TEST_F(StarMapText, ALongSectorNameStretchesTheTab)
{
    struct Case {
        std::string name;
        int extra;
    };
    // The shortest run of 'm's wider than the box: the name's width (the
    // font's measure, an input here) + 8 less 392 is the stretch.
    std::string longName = "m";
    int longWidth = 0;
    while ((longWidth = static_cast<int>(std::round(freetype::easy_measurePrintLines(14, 0, 0, 999, longName).x)) + 8) <= 392) {
        longName += "m";
        ASSERT_LT(longName.size(), 200u) << "the test font measures nothing";
    }
    const int stretch = longWidth - 392;
    ASSERT_LT(stretch, 40) << "the stretch does not fit the frame";
    // The tab is drawn relative to the window's origin, here the screen's.
    map->SetPosition(Point(0, 0));
    const Case cases[] = {{"", 0}, {"m", 0}, {longName, stretch}};
    const Rgba blue{40, 40, 200}, red{200, 40, 40}, green{40, 200, 40};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.extra));
        render_frame::begin_frame(W, H);
        auto *sector = new Sector();
        sector->description.name = TextString(c.name, true);
        map->sectors.push_back(sector);
        map->currentSector = sector;
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(-60.0f, -480.0f);
        map->OnRender();
        CSurface::GL_PopMatrix();
        // Row 36 (tab row 516) above the centred text's ink.
        const int row = 36;
        const struct {
            int x;
            Rgba want;
        } probes[] = {{32, blue},                                  // column 99, the first piece's last
                      {33 + c.extra - 1, c.extra > 0 ? red : blue}, // the stretch's last, else column 99
                      {33 + c.extra, red},                          // the last piece starts at column 100
                      {33 + c.extra + 1, green},
                      {33 + c.extra + 18, green}};                  // its last column, 119
        for (const auto &probe : probes) {
            EXPECT_EQ(render_frame::pixel_mismatch(probe.x, row, H, probe.want), "") << "x " << probe.x;
        }
        map->currentSector = nullptr;
    }
}

// The tab's sector number, centred at x L1 + 19 = 37 and y 529 (screen row
// 49 with the drawing moved 480 up): the world level + 1, here 3, which the
// test font cannot print, or "?" in the secret sector, which it prints as a
// box in the number's colour (235, 245, 229), lighter than any tab colour.
TEST_F(StarMapText, TheSecretSectorsTabShowsAQuestionMark)
{
    // The tab is drawn relative to the window's origin, here the screen's.
    map->SetPosition(Point(0, 0));
    for (bool secret : {false, true}) {
        SCOPED_TRACE(secret ? "secret" : "level 3");
        render_frame::begin_frame(W, H);
        map->worldLevel = 2;
        map->bSecretSector = secret;
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(0.0f, -480.0f);
        map->OnRender();
        CSurface::GL_PopMatrix();
        int lightest = 0, left = W, right = -1;

        for (int y = 30; y < H; ++y) {
            for (int x = 0; x < 75; ++x) {
                const Rgba c = render_frame::pixel_at(x, y, H);
                const int low = std::min({c.r, c.g, c.b});
                lightest = std::max(lightest, low);
                if (low > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        if (secret) {
            ASSERT_GT(lightest, 200) << "no question mark";
            // Centred on 37 within a pixel or two of rounding.
            EXPECT_NEAR((left + right + 1) / 2.0, 37.0, 2.0) << left << ".." << right;
        } else {
            EXPECT_LE(lightest, 200) << "a number the font cannot print left ink";
        }
    }
}

}  // namespace

}  // namespace StarMapRender_test
