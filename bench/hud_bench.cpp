// The power column of a busy ship, offscreen on Mesa with the built package:
// eight powered systems (cloaking, hacking and artillery among them), all
// four sub-systems, a 25-bar reactor with the battery on, two systems locked
// with their timers running and the pointer sweeping across the boxes.  Each
// frame times the panel's OnLoop, MouseMove and both drawing passes.  60
// warm-up and 600 timed frames at the game's 1/60 s step; the main thread's
// CPU time (the GPU's work is left outside by finishing each frame after the
// timed part).  A second, untimed pass counts the primitives the panel builds
// per frame through a counting renderer table.  ratio: 1.0 ms over the mean.
//
// The crew column joins the frame with eight crew boxes: for 30 frames the
// pointer rests on the third box (its skill panel and tooltip drawn), for
// the next 30 a press held from across the ship drags a rectangle over the
// ship and the column; its OnLoop, MouseMove and drawing are also timed on
// their own.
//
// The weapon and drone bars join it: four weapons charging in four slots,
// the first armed, a 600-px beam aim dragged round its start (600 blits a
// frame) and three deployed drones, one hacked with its sparks running,
// while a second pointer sweeps the bars.  The bars and the beam are also
// timed on their own.  The drone system they need (added when the layout has
// none) also stands in the power column.
// Then the ship window's three tabs and the store, each open on its own for
// 300 timed frames (30 before them untimed) with the pointer sweeping over
// it: the upgrades tab, the equipment tab with the first weapon held in a
// drag the whole time, the crew tab, and a beacon's store stocked for sector
// 3 on its first page.  Each frame times the window's OnLoop, MouseMove and
// drawing.  ratio: 1.0 ms over the slowest mean of the whole frame, the
// three tabs and the store.

#include "bench_brief.h"
#include "bench_counting.h"
#include "bench_game.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/CrewControl.h"
#include "UserInterface/DroneControl.h"
#include "UserInterface/CrewManifest.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/Store.h"
#include "UserInterface/Upgrades.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/ResourceControl.h"
#include "sysdep/sys-graphics.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_bench_util.h"
#include "ship_fixtures.h"

namespace {

const int WARMUP_FRAMES = bench_brief::count(60, 2), FRAMES = bench_brief::count(600, 3),
          COUNTED_FRAMES = bench_brief::count(120, 3);

// Eight systems that draw reactor power, then the four that do not.
const int kSystems[] = {SYSTEM_SHIELDS,  SYSTEM_ENGINES,   SYSTEM_OXYGEN,  SYSTEM_MEDBAY,
                        SYSTEM_WEAPONS,  SYSTEM_CLOAKING,  SYSTEM_ARTILLERY, SYSTEM_HACKING,
                        SYSTEM_PILOT,    SYSTEM_SENSORS,   SYSTEM_DOORS,   SYSTEM_BATTERY};

// The package's largest player layout with every system above; rooms are
// shared once the layout runs out of them.
ShipBlueprint BusyShip()
{
    std::string name;
    int most = -1;
    for (const auto &entry : BlueprintManager::Blueprints.GetShipBlueprints()) {
        if (entry.first.rfind("PLAYER_SHIP", 0) != 0 || !entry.second) continue;
        const int rooms = ship_bench::RoomCount(entry.second->layoutFile);
        if (rooms > most) {
            most = rooms;
            name = entry.first;
        }
    }
    ShipBlueprint bp = *BlueprintManager::Blueprints.GetShipBlueprint(name);
    std::set<int> used;
    for (const auto &entry : bp.systemInfo) {
        if (!entry.second.location.empty()) used.insert(entry.second.location[0]);
    }
    int room = 0;
    for (int id : kSystems) {
        if (bp.systemInfo.count(id)) continue;
        while (room < most && used.count(room)) ++room;
        ShipBlueprint::SystemTemplate t;
        t.systemId = id;
        t.powerLevel = 2;
        t.maxPower = 4;
        t.location = {room < most ? room : int(used.size()) % std::max(most, 1)};
        if (id == SYSTEM_ARTILLERY) t.weapon = {"LASER_HEAVY_1"};
        used.insert(t.location[0]);
        bp.systemInfo[id] = t;
        bp.systems.push_back(id);
    }
    bp.maxPower = 25;
    return bp;
}

// A renderer table that counts built primitives and hands every operation
// to the display's own renderer.
long builtPrimitives = 0, drawnPrimitives = 0, stateChanges = 0;
SysGraphicsBackend CountingTable()
{
    SysGraphicsBackend b = bench_counting::ForwardingTable();
    b.graphics_create_primitive = [](GraphicsPrimitiveType type, const void *data, const uint32_t *format, int size,
                                     int count, const void *index_data, int index_size, int index_count,
                                     int immediate) -> SysPrimitive * {
        ++builtPrimitives;
        return bench_counting::forward_graphics_create_primitive(type, data, format, size, count, index_data,
                                                                 index_size, index_count, immediate);
    };
    b.graphics_draw_primitive = [](SysPrimitive *primitive, int start, int count) {
        ++drawnPrimitives;
        bench_counting::forward_graphics_draw_primitive(primitive, start, count);
    };
    // Every state a draw depends on: colour, matrices, clipping, blending,
    // the switches (stencil, colour write, alpha test).
    b.graphics_set_vec4_param = [](SysGraphicsParam id, const Vector4f *value) {
        ++stateChanges;
        bench_counting::forward_graphics_set_vec4_param(id, value);
    };
    b.graphics_set_matrix_param = [](SysGraphicsParam id, const Matrix4f *value) {
        ++stateChanges;
        bench_counting::forward_graphics_set_matrix_param(id, value);
    };
    b.graphics_set_clip_region = [](int left, int bottom, int width, int height) {
        ++stateChanges;
        bench_counting::forward_graphics_set_clip_region(left, bottom, width, height);
    };
    b.graphics_set_blend = [](int operation, int src, int dest) -> int {
        ++stateChanges;
        return bench_counting::forward_graphics_set_blend(operation, src, dest);
    };
    b.graphics_set_int_param = [](SysGraphicsParam id, int value) {
        ++stateChanges;
        bench_counting::forward_graphics_set_int_param(id, value);
    };
    return b;
}

/*------------------------- the weapon and drone bars -------------------------*/

const char *const kBarWeapons[] = {"LASER_BURST_1", "MISSILES_1", "ION_1", "LASER_HEAVY_1"};
const char *const kBarDrones[] = {"COMBAT_1", "DEFENSE_1", "ANTI_DRONE"};
constexpr float BEAM_LENGTH = 600.25f;  // a hair over 600 so that trunc() gives 600 at any angle

// Four weapons in four slots and a drone system holding three drones in
// three slots, both able to take all the power they ask for.
void AddBarArmaments(ShipBlueprint &bp)
{
    bp.weapons.assign(std::begin(kBarWeapons), std::end(kBarWeapons));
    bp.weaponCount = bp.weaponSlots = int(bp.weapons.size());
    bp.missiles = 20;
    bp.drones.assign(std::begin(kBarDrones), std::end(kBarDrones));
    bp.droneCount = bp.droneSlots = int(bp.drones.size());
    bp.drone_count = 10;
    std::set<int> used;
    for (const auto &entry : bp.systemInfo) {
        if (!entry.second.location.empty()) used.insert(entry.second.location[0]);
    }
    const int rooms = ship_bench::RoomCount(bp.layoutFile);
    for (int id : {SYSTEM_WEAPONS, SYSTEM_DRONES}) {
        ShipBlueprint::SystemTemplate &t = bp.systemInfo[id];
        if (t.location.empty()) {
            // A free room when the layout has one left, else the first.
            int room = 0;
            while (room < rooms && used.count(room)) ++room;
            t.systemId = id;
            t.location = {room < rooms ? room : 0};
            used.insert(t.location[0]);
            bp.systems.push_back(id);
        }
        t.maxPower = 8;
        t.powerLevel = 8;
    }
}

// Both bars over the busy ship, placed as the combat view places them.
struct BarsPhase {
    WeaponControl weapons;
    DroneControl drones;
    std::vector<double> weaponTimes, droneTimes, beamTimes;

    void Setup(ShipManager &ship)
    {
        weapons.LinkShip(&ship);
        weapons.SetPosition(Point(280, 607));
        drones.LinkShip(&ship);
        drones.SetPosition(Point(720, 607));
        for (ProjectileFactory *weapon : ship.weaponSystem->weapons) {
            if (!weapon->powered) ship.PowerWeapon(weapon, true, true);
        }
        weapons.OnLoop();
        weapons.SelectArmament(0);
        const std::vector<Drone *> list = ship.GetDroneList();
        for (Drone *drone : list) {
            drone->SetPowered(true);
            drone->SetDeployed(true);
        }
        if (list.size() > 1) list[1]->SetHacked(2);
        int powered = 0;
        for (ProjectileFactory *weapon : ship.weaponSystem->weapons) powered += weapon->powered ? 1 : 0;
        std::printf("%d weapons (%d powered, slot %d armed), %d drones\n", int(ship.weaponSystem->weapons.size()),
                    powered, weapons.armedSlot + 1, int(list.size()));
    }

    void Frame(int n, ShipManager &ship)
    {
        // Each weapon somewhere along its charge, a different one each frame.
        const std::vector<ProjectileFactory *> &list = ship.weaponSystem->weapons;
        for (size_t i = 0; i < list.size(); ++i) {
            list[i]->cooldown.first = list[i]->cooldown.second * float((n * 3 + int(i) * 25) % 100) / 100.0f;
        }
        const Point at(290 + (n * 5) % 820, 642);
        MouseControl::Mouse.position = at;

        double t0 = bench_thread_seconds();
        weapons.OnLoop();
        weapons.MouseMove(at.x, at.y);
        weapons.OnRender(false);
        weapons.OnRender(true);
        weapons.RenderLabels();
        weapons.RenderWarnings();
        weapons.RenderAiming();
        double t1 = bench_thread_seconds();
        weaponTimes.push_back(t1 - t0);

        drones.OnLoop();
        drones.MouseMove(at.x, at.y);
        drones.OnRender(false);
        drones.OnRender(true);
        drones.RenderLabels();
        drones.RenderWarnings();
        t0 = bench_thread_seconds();
        droneTimes.push_back(t0 - t1);

        // The beam's end follows the pointer round its start.
        const float angle = float(n) * 0.05f;
        const Pointf one(640.0f, 330.0f);
        WeaponControl::RenderBeamAiming(one, Pointf(one.x + BEAM_LENGTH * std::cos(angle),
                                                    one.y + BEAM_LENGTH * std::sin(angle)), false);
        beamTimes.push_back(bench_thread_seconds() - t0);
    }

    void Print() const
    {
        auto line = [](const char *what, const std::vector<double> &times) {
            const BenchFigures f = bench_figures(
                std::vector<double>(times.begin() + WARMUP_FRAMES, times.begin() + WARMUP_FRAMES + FRAMES));
            std::printf("%-23s CPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n", what, f.mean * 1e3,
                        f.p99 * 1e3, FRAMES);
        };
        line("weapon bar", weaponTimes);
        line("drone bar", droneTimes);
        line("600-px beam aim", beamTimes);
    }
};
// Where the ship window stands while its tabs are timed.
const Point kWindowAt(330, 110);
const int TAB_WARMUP_FRAMES = bench_brief::count(30, 2), TAB_FRAMES = bench_brief::count(300, 3);

// One tab of the ship window open on its own: per frame its OnLoop,
// MouseMove and drawing, timed, with the pointer sweeping over the window.
// `start` runs once the window is open (a drag begun), `end` before it
// closes.
BenchFigures TimeWindow(FocusWindow &window, const std::function<void()> &start = {},
                        const std::function<void()> &end = {})
{
    window.SetPosition(kWindowAt);
    window.Open();
    if (start) start();
    std::vector<double> times;
    for (int n = 0; n < TAB_WARMUP_FRAMES + TAB_FRAMES; ++n) {
        bench_start_frame();
        CFPS::FPSControl.OnLoopUnpaused();
        EventSystem::EventManager.OnLoop();
        const Point at(kWindowAt.x + (n * 7) % 600, kWindowAt.y + 60 + (n * 5) % 420);
        MouseControl::Mouse.position = at;
        const double c0 = bench_thread_seconds();
        window.OnLoop();
        window.MouseMove(at.x, at.y);
        window.OnRender();
        const double c1 = bench_thread_seconds();
        CSurface::FinishFrame();
        graphics_sync();
        if (n >= TAB_WARMUP_FRAMES) times.push_back(c1 - c0);
    }
    if (end) end();
    window.Close();
    return bench_figures(times);
}

BenchFigures TimeUpgrades(ShipManager &ship)
{
    Upgrades window;
    window.OnInit(&ship);
    return TimeWindow(window);
}

// The first weapon slot is pressed and held: its weapon follows the pointer.
BenchFigures TimeEquipment(ShipManager &ship)
{
    Equipment window;
    window.OnInit(&ship);
    // The weapon row is centred for four slots.
    const int slots = ship.myBlueprint.weaponSlots;
    const Point slot(kWindowAt.x + 63 + 58 * (4 - slots) + 20, kWindowAt.y + 70 + 20);
    return TimeWindow(
        window,
        [&] {
            window.MouseMove(slot.x, slot.y);
            window.MouseClick(slot.x, slot.y);
        },
        [&] { window.MouseUp(slot.x, slot.y); });
}

BenchFigures TimeCrew(ShipManager &ship)
{
    CrewManifest window;
    window.OnInit(&ship);
    return TimeWindow(window);
}

// A store of the seeded stock for sector 3; purchases would go to the ship
// and its equipment window.
BenchFigures TimeStore(ShipManager &ship)
{
    Equipment equipment;
    equipment.OnInit(&ship);
    Store window;
    window.OnInit(&ship, &equipment, 3);
    return TimeWindow(window);
}

void PrintTab(const char *name, const BenchFigures &figures)
{
    std::printf("%-24sCPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n", name, figures.mean * 1e3,
                figures.p99 * 1e3, TAB_FRAMES);
}

}  // namespace

int main()
{
    if (!bench_open_game()) return 1;
    real_package::load_blueprints();
    real_package::load_animations();
    ResourceControl::GlobalResources.LoadText();
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 40);

    ShipBlueprint bp = BusyShip();
    AddBarArmaments(bp);
    ShipManager ship(0);
    if (!ship.OnInit(&bp, 0)) {
        std::fprintf(stderr, "the ship did not set up\n");
        return 1;
    }
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    reactor->currentPower.second = 25;
    CombatControl combat;
    SystemControl panel;
    panel.OnInit(Point(0, 710 - panel.GetHeight()));
    panel.LinkShip(&ship);
    panel.LinkCombat(&combat);
    // Every powered system as high as it goes, the battery switched on and
    // two systems locked for 20 s.
    for (ShipSystem *sys : ship.vSystemList) {
        for (int i = 0; i < 8 && sys->GetNeedsPower(); ++i) ship.IncreaseSystemPower(sys->GetId());
    }
    reactor->SetBatteryPower(2);
    EventSystem::EventManager.AddEvent(11);
    for (int id : {SYSTEM_SHIELDS, SYSTEM_ENGINES}) {
        if (ShipSystem *sys = ship.GetSystem(id)) sys->LockSystem(4);
    }
    std::printf("%d boxes, reactor %d bars\n", int(panel.sysBoxes.size()), reactor->currentPower.second);

    // Eight crew aboard, in the column's boxes.
    while (ship.CountCrew(false) < 8) {
        if (!ship.AddCrewMember("", "human", false, -1, true, true)) break;
    }
    CrewControl crew;
    crew.LinkShip(&ship);
    crew.LinkCombat(&combat);
    crew.UpdateCrewBoxes();
    std::printf("%d crew boxes\n", int(crew.crewBoxes.size()));
    BarsPhase bars;
    bars.Setup(ship);
    const Point shipAt(350, 170);
    std::vector<double> crewTimes;

    // The pointer sweeps the main row and the sub-system panel, one box a
    // few frames.
    auto pointer = [](int frame) {
        const int x = 40 + (frame * 7) % 1220;
        return Point(x, x < 1000 ? 683 : 660);
    };
    auto frame = [&](int n) {
        CFPS::FPSControl.OnLoopUnpaused();
        EventSystem::EventManager.OnLoop();
        const Point at = pointer(n);
        MouseControl::Mouse.position = at;
        panel.OnLoop();
        panel.MouseMove(at.x, at.y);
        panel.OnRender(false);
        panel.OnRender(true);

        const double k0 = bench_thread_seconds();
        const bool dragging = (n / 30) % 2 == 1;
        crew.mouseDown = dragging;
        if (dragging) {
            crew.firstMouse = Point(1000, 560);
            crew.worldFirstMouse = crew.firstMouse - shipAt;
        }
        crew.OnLoop();
        const Point c = dragging ? Point(60, 150) : Point(50, 225);
        crew.MouseMove(c.x, c.y, c.x - shipAt.x, c.y - shipAt.y);
        crew.OnRender();
        crewTimes.push_back(bench_thread_seconds() - k0);
        bars.Frame(n, ship);
    };

    std::vector<double> total;
    for (int n = 0; n < WARMUP_FRAMES + FRAMES; ++n) {
        bench_start_frame();
        const double c0 = bench_thread_seconds();
        frame(n);
        const double c1 = bench_thread_seconds();
        CSurface::FinishFrame();
        graphics_sync();
        if (n >= WARMUP_FRAMES) total.push_back(c1 - c0);
    }

    const SysGraphicsBackend table = CountingTable();
    bench_start_frame();
    bench_counting::Install(&table);
    builtPrimitives = drawnPrimitives = stateChanges = 0;
    for (int n = 0; n < COUNTED_FRAMES; ++n) frame(WARMUP_FRAMES + FRAMES + n);
    bench_counting::Install(nullptr);
    CSurface::FinishFrame();
    graphics_sync();

    const BenchFigures all = bench_figures(total);
    const BenchFigures column = bench_figures(
        std::vector<double>(crewTimes.begin() + WARMUP_FRAMES, crewTimes.begin() + WARMUP_FRAMES + FRAMES));
    std::printf("whole frame (total)     CPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n", all.mean * 1e3,
                all.p99 * 1e3, FRAMES);
    std::printf("crew column             CPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n",
                column.mean * 1e3, column.p99 * 1e3, FRAMES);
    bars.Print();
    std::printf("primitives built        %.2f a frame over %d frames\n", double(builtPrimitives) / COUNTED_FRAMES,
                COUNTED_FRAMES);
    std::printf("primitives drawn        %.2f a frame, state calls %.2f a frame\n",
                double(drawnPrimitives) / COUNTED_FRAMES, double(stateChanges) / COUNTED_FRAMES);

    // Scrap enough for the upgrade tab's prices to show as affordable.
    ship.currentScrap = 500;
    const BenchFigures upgrades = TimeUpgrades(ship);
    const BenchFigures equipment = TimeEquipment(ship);
    const BenchFigures crewTab = TimeCrew(ship);
    const BenchFigures store = TimeStore(ship);
    PrintTab("upgrades tab", upgrades);
    PrintTab("equipment tab, dragging", equipment);
    PrintTab("crew tab", crewTab);
    PrintTab("store", store);
    const double slowest = std::max({all.mean, upgrades.mean, equipment.mean, crewTab.mean, store.mean});
    std::printf("ratio: %.2f\n", 0.001 / slowest);
    panel.OnCleanup();
    return 0;
}
