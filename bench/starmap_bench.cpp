// The star map with the real package, offscreen on Mesa: the mean time to
// generate a sector's beacon map over 1,000 seeds, and the main thread's CPU
// time for one frame of the open map window drawing every label, route and
// fleet tile of a full map (500 frames; the GPU's own work is left outside the
// timed part by finishing each frame after it).  ratio: 4.0 ms, a quarter of a
// 60 Hz frame, over the window frame's CPU time.

#include "bench_brief.h"
#include "bench_game.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const int SEEDS = bench_brief::count(1000, 3);
const int WARMUP_FRAMES = bench_brief::count(20, 2), FRAMES = bench_brief::count(500, 3);

// A full map: every tile holds a beacon linked to its neighbours, each with a
// label (quest, repair, store or distress), hazards revealed, a nebula row, the
// fleet far enough left that no label is withheld but its tiles still show.
void BuildFullMap(StarMap &map, std::vector<LocationEvent> &events)
{
    map.DeleteMap();
    events.assign(StarMap::START_SIZE_X * StarMap::START_SIZE_Y, LocationEvent());
    for (int col = 0; col < StarMap::START_SIZE_X; ++col) {
        for (int row = 0; row < StarMap::START_SIZE_Y; ++row) {
            Location *loc = new Location();
            loc->loc = Pointf(col * 110.0f + 55.0f + (row % 2) * 12.0f, row * 110.0f + 50.0f);
            LocationEvent &e = events[map.locations.size()];
            switch ((col + row) % 4) {
            case 0: loc->questLoc = true; break;
            case 1: e.repair = true; break;
            case 2: e.store = true; break;
            default: e.distressBeacon = true; break;
            }
            e.environment = (col * 3 + row) % 7;
            loc->event = &e;
            loc->known = true;
            loc->nebula = row == 3;
            map.locations.push_back(loc);
            map.locations_grid[Point(col, row)].push_back(loc);
        }
    }
    for (Location *a : map.locations) {
        for (Location *b : map.locations) {
            const float dx = a->loc.x - b->loc.x, dy = a->loc.y - b->loc.y;
            if (a != b && dx * dx + dy * dy < 165.0f * 165.0f) a->connectedLocations.push_back(b);
        }
    }
    map.locations.back()->beacon = true;
    map.currentLoc = map.locations[5];
    map.hoverLoc = map.locations[10];
    map.potentialLoc = map.hoverLoc;
    map.bMapRevealed = true;
    map.dangerZone = Point(-600, 200);
}

}  // namespace

int main()
{
    if (!bench_open_game()) return 1;
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.SetRenderParams(1280, 720, 0, 0);
    rc.LoadText();
    if (!rc.PreloadResources(true)) {
        std::fprintf(stderr, "the package's resources did not load\n");
        return 1;
    }
    for (const char *name : {"data/blueprints.xml", "data/names.xml", "data/autoBlueprints.xml",
                             "data/dlcPirateBlueprints.xml", "data/dlcBlueprints.xml",
                             "data/dlcBlueprintsOverwrite.xml", "data/bosses.xml"}) {
        BlueprintManager::Blueprints.LoadBlueprints(name);
    }
    EventsParser::Parser.AddAllEvents();

    ShipObject::shipInfoList.assign(2, ShipInfo());
    ShipManager ship(0);
    ship.fuel_count = 5;
    ship.AddAugmentation("ADV_SCANNERS");

    // Generation: one run started, then the map rebuilt from each seed.
    double generation = 0.0;
    int beacons = 0;
    {
        StarMap map;
        map.shipManager = &ship;
        Globals::RNG.SetSeed(1);
        map.NewGame(false);
        const double t0 = bench_clock_seconds(CLOCK_MONOTONIC);
        for (int seed = 1; seed <= SEEDS; ++seed) {
            map.currentSectorSeed = seed;
            map.GenerateMap(false, true);
            beacons += static_cast<int>(map.locations.size());
        }
        generation = (bench_clock_seconds(CLOCK_MONOTONIC) - t0) / SEEDS;
        map.DeleteMap();
    }

    // The window frame.
    std::vector<double> cpu;
    {
        StarMap map;
        map.shipManager = &ship;
        std::vector<LocationEvent> events;
        BuildFullMap(map, events);
        Settings::settings.showPaths = true;
        map.SetPosition(Point(340, 83));
        map.bOpen = true;
        CFPS::FPSControl.SpeedFactor = 16.0f / 60.0f;
        for (int frame = 0; frame < WARMUP_FRAMES + FRAMES; ++frame) {
            // Marks made by the last frame would withhold labels from this one.
            for (Location *l : map.locations) l->fleetChanging = false;
            bench_start_frame();
            const double c0 = bench_thread_seconds();
            map.OnRender();
            const double c1 = bench_thread_seconds();
            CSurface::FinishFrame();
            graphics_sync();
            if (frame >= WARMUP_FRAMES) cpu.push_back(c1 - c0);
        }
        map.DeleteMap();
    }
    std::sort(cpu.begin(), cpu.end());
    double mean = 0.0;
    for (double c : cpu) mean += c;
    mean /= cpu.size();

    std::printf("sector map generation   mean %.3f ms over %d seeds (%.1f beacons a map)\n", generation * 1e3, SEEDS,
                beacons / double(SEEDS));
    std::printf("map window frame        CPU mean %.3f ms, median %.3f ms over %d frames\n", mean * 1e3,
                cpu[cpu.size() / 2] * 1e3, FRAMES);
    std::printf("ratio: %.2f\n", 0.004 / mean);
    ShipObject::shipInfoList.clear();
    return 0;
}
