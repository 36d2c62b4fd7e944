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

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"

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
        ShipObject::shipInfoList.clear();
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
    ExpectFrame([grey](int x, int y) {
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

}  // namespace
