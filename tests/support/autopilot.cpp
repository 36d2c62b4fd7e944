#include "autopilot.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/LocationEvent.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <sstream>

#include "graphics_recorder.h"
#include "real_package.h"
#include "ship_battle.h"

namespace autopilot {

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;
// Frames a fight may go on without a hit on the enemy's hull.
constexpr int FIGHT_WITHOUT_HITS = 45 * 60;
// Frames of a fight before the hulls' rates are read.
constexpr int RACE_FRAMES = 20 * 60;
// Frames the medical bay may go without making anyone in it better.
constexpr int BAY_IDLE_FRAMES = 10 * 60;
// A missile this far charged fires soon enough for a volley to wait for it.
constexpr float MISSILE_SOON = 0.7f;
// Frames a missile may take to reach the enemy's shields.
constexpr int MISSILE_FLIGHT = 4 * 60;
// Frames the badly hurt are given to be sent to the medical bay.
constexpr int WOUNDED_WAIT = 3 * 60;
// The longest stay at a beacon to mend the ship.
constexpr int REST_FRAMES = 90 * 60;
// Air (in percent) below which a broken air supply takes the fittest hands.
constexpr int CHOKING_AIR = 40;
// Air (in percent) the ship is refilled to after venting before the crew
// leave the medical bay.
constexpr int AIR_BACK = 40;
// Fuel below which a store is worth a detour of this many jumps.
constexpr int LOW_FUEL = 8;
constexpr int STORE_DETOUR = 4;
// Fuel the route through a sector leaves for the jump out and the next
// sector's crossing: a jump costs a few scrap at a store, and a beacon seen
// pays several times that, so fuel is spent on seeing beacons.
constexpr int FUEL_AT_EXIT = 6;
// Advances of the fleet a beacon on the route, and the exit, must stay
// clear of beyond the ship's arrival: an event may hurry the fleet.
constexpr int FLEET_MARGIN = 1;
constexpr int EXIT_MARGIN = 1;
// Worth of a beacon not yet seen, less a little for each jump before it;
// a store to spend at is worth a few of them, a jump costs a little.
constexpr int NEW_BEACON = 40;
constexpr int STORE_WORTH = 100;
constexpr int JUMP_COST = 2;
// Scrap worth a visit to a store for.
constexpr int STORE_SCRAP = 40;
// What a store visit leaves aboard: fuel up to this much, bought once this
// much scrap is kept for the hull.
constexpr int FUEL_BOUGHT = 15;
constexpr int SCRAP_FOR_REPAIRS = 20;
// Routes looked at before the best so far is taken.
constexpr int ROUTE_SEARCH = 400000;
// The fleet's centre stops at this x, as far as jumps move it.
constexpr int FLEET_STOP = 60;
// Health (a share of the most) below which a hand leaves a fight with
// boarders to heal.
constexpr float RETREAT = 0.35f;
// Rooms on fire at once that are more than the crew can put out.
constexpr int VENT_AT = 2;
// Frames a fire may burn out of a fight before the ship is vented.
constexpr int FIRE_FRAMES = 15 * 60;
// Health a hand needs for each burning square of a room to put the fire
// out there and live: a square burns a hand for about twenty points before
// it is out.
constexpr float FIRE_HEALTH = 25.0f;
// Air (in percent) of a room that chokes the hands in it, and the share of
// its health a hand needs to work there.
constexpr float AIRLESS = 5.0f;
constexpr float AIRLESS_HEALTH = 0.3f;
// Air (in percent) of a room both burning and holed below which the crew
// leave it: the fire dies with the air, and hands fighting both in it die
// first.  They come back for the breach once the fire is out.
constexpr float FORSAKE_AIR = 50.0f;
double clockMs = 1000.0;
double Clock() { return clockMs; }

// The crew's work, lower ranks first: boarders, then the systems by what a
// fight needs of them (the shields, which stop what the enemy fires, then
// the guns, the helm and the engines, the air, the medical bay, the rest),
// a trouble in a room taken with its system; the helm's station between
// the shields and the guns, the other stations after the air and the
// medical bay; rooms without a system last.  Air running out, or no fight
// going on, puts its supply first.
struct CrewTask {
    int rank = 0;
    int room = -1;
    int wanted = 1;
    bool boarders = false;
    bool station = false;
};
constexpr int IDLE_RANK = 1000;
constexpr int STATIONS[] = {SYSTEM_PILOT, SYSTEM_WEAPONS, SYSTEM_ENGINES, SYSTEM_SHIELDS};

// Rank of a burning room whose system keeps the crew alive or the ship
// able to fight and leave: before other repairs and the stations.
constexpr int VITAL_FIRE_RANK = 7;
// Rank of the medical bay's repair while a hand is badly hurt.
constexpr int HEALING_RANK = 4;

bool Vital(int system)
{
    switch (system) {
    case SYSTEM_OXYGEN:
    case SYSTEM_MEDBAY:
    case SYSTEM_SHIELDS:
    case SYSTEM_PILOT:
    case SYSTEM_ENGINES: return true;
    default: return false;
    }
}

int RepairRank(int system, bool choking, bool leaving)
{
    // A fight to be left wants the engines and the helm, which charge the
    // drive, before the guns.
    if (leaving && system == SYSTEM_ENGINES) return 12;
    if (leaving && system == SYSTEM_PILOT) return 13;
    switch (system) {
    case SYSTEM_SHIELDS: return 10;
    case SYSTEM_WEAPONS: return 20;
    case SYSTEM_PILOT: return 22;
    case SYSTEM_ENGINES: return 24;
    case SYSTEM_OXYGEN: return choking ? 5 : 26;
    case SYSTEM_MEDBAY: return 30;
    case -1: return 50;
    default: return 40;
    }
}

int StationRank(int system, bool leaving)
{
    if (leaving && system == SYSTEM_ENGINES) return 16;
    switch (system) {
    case SYSTEM_PILOT: return 15;
    case SYSTEM_WEAPONS: return 32;
    case SYSTEM_ENGINES: return 34;
    default: return 36;
    }
}

}  // namespace

bool FiresMissiles(const ProjectileFactory *weapon)
{
    return weapon && weapon->blueprint && weapon->blueprint->missiles > 0;
}

bool UsesMissiles(ShipManager &ship)
{
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (FiresMissiles(weapon)) return true;
    }
    return false;
}

int GunShots(ShipManager &ship)
{
    int shots = 0;
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (weapon && weapon->blueprint && !FiresMissiles(weapon)) shots += std::max(weapon->blueprint->shots, 1);
    }
    return shots;
}

const char *EndingName(Ending ending)
{
    switch (ending) {
    case Ending::Victory: return "victory";
    case Ending::Defeat: return "defeat";
    case Ending::Cap: return "cap";
    default: return "none";
    }
}

namespace {

// The profile of a program started for the first time: a run that unlocks
// a ship says so in its event's text only while it is new.
void ForgetProfile()
{
    AchievementTracker::Tracker.WipeProfile();
    ScoreKeeper::Keeper = ScoreKeeper();
}

}  // namespace

Session::Session()
{
    time_init();
    // The user folder the run save goes to.
    FileHelper::initFileHelper();
    ship_battle::RestartPlayState();
    ForgetProfile();
    if (!real_package::open(&error)) return;
    ResourceControl::GlobalResources.LoadText();
    Globals::Library.SetLanguage("");
    real_package::load_blueprints();
    real_package::load_animations();
    EventsParser::Parser.AddAllEvents();
    Settings::SetDifficulty(1);
    Settings::SetDlcEnabled(false);
    // The keys a player presses.
    Settings::ResetHotkeys();
    Settings::settings.loadingSaveVersion = 11;
    clockMs = 1000.0;
    CFPS::FPSControl = CFPS{};
    CFPS::SetClockSource(Clock);
    CFPS::FPSControl.LastTime = clockMs;
    CFPS::FPSControl.OldTime = clockMs;
    ok = true;
}

Session::~Session()
{
    CFPS::SetClockSource(nullptr);
    CFPS::FPSControl = CFPS{};
    ship_battle::RestartPlayState();
    ForgetProfile();
    real_package::forget_run_tables();
    Globals::RNG.ResetForTest();
    // The crew window drawn for a dismissal cached its portraits' quads.
    ship_fixtures::FreeAnimationQuads();
    if (ok) real_package::close();
}

std::unique_ptr<WorldManager> Session::NewWorld()
{
    auto world = std::make_unique<WorldManager>();
    world->OnInit();
    return world;
}

std::unique_ptr<WorldManager> Session::StartRun(unsigned int seed, const std::string &blueprint)
{
    auto world = NewWorld();
    if (!NewRun(*world, seed, blueprint)) return nullptr;
    return world;
}

bool Session::NewRun(WorldManager &world, unsigned int seed, const std::string &blueprint)
{
    ship_fixtures::SeedRandom(false, seed);
    auto *ship = new ShipManager(0);
    if (!ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(blueprint), 0)) {
        delete ship;
        return false;
    }
    world.StartGame(ship);
    return true;
}

void Session::EndWorld(std::unique_ptr<WorldManager> &world)
{
    if (!world) return;
    world->OnCleanup();
    world.reset();
    ship_battle::RestartPlayState();
}

void Session::Tick()
{
    clockMs += FRAME_MS;
    CFPS::FPSControl.OnLoop();
}

Autopilot::Autopilot(WorldManager &world, unsigned int seed) : world(world), picks(seed) {}

void Autopilot::Line(const std::string &text)
{
    trace += std::to_string(frames) + " " + text + "\n";
}

bool Autopilot::DialogPending() const
{
    const CommandGui &gui = *world.commandGui;
    // A picked choice waits for the world to take it.
    return gui.choiceBox.bOpen && gui.choiceBox.selectedChoice == -1;
}

CompleteShip *Autopilot::Enemy() const
{
    for (CompleteShip *ship : world.ships) {
        if (ship && ship->shipManager && !ship->shipManager->bDestroyed) return ship;
    }
    return nullptr;
}

Ending Autopilot::Over() const
{
    if (world.commandGui->gameOverScreen.bOpen && world.commandGui->gameOverScreen.bVictory) return Ending::Victory;
    CompleteShip *player = world.playerShip;
    if (!player || !player->shipManager) return Ending::None;
    ShipManager &ship = *player->shipManager;
    if (player->DeadCrew()) return Ending::Defeat;
    if (ship.bDestroyed && ship.ship.DestroyedDone()) return Ending::Defeat;
    if (world.starMap.CheckGameOver()) return Ending::Defeat;
    return Ending::None;
}

std::string Autopilot::EndReason() const
{
    if (ending == Ending::Victory) return "victory";
    if (ending == Ending::Cap) return "cap";
    if (ending == Ending::None) return "";
    CompleteShip *player = world.playerShip;
    if (world.starMap.CheckGameOver()) return "base";
    ShipManager &ship = *player->shipManager;
    CompleteShip *enemy = Enemy();
    const Location *here = world.starMap.currentLoc;
    std::string reason = player->DeadCrew() ? "crew" : "hull";
    if (enemy && enemy->IsBoss()) {
        reason += " to the flagship";
    } else if (here && here->dangerZone) {
        reason += " to the fleet";
    } else if (enemy && enemy->shipManager->GetHostile()) {
        reason += " in a fight";
    } else {
        reason += " out of a fight";
    }
    if (ship.fuel_count <= 0) reason += ", no fuel";
    return reason;
}

// A dialog without choices offers its one default choice.
void Autopilot::AnswerDialog()
{
    CommandGui &gui = *world.commandGui;
    const int pick = PickChoice();
    std::ostringstream line;
    line << "dialog " << std::hash<std::string>{}(gui.choiceBox.mainText) % 100000 << " choices "
         << gui.choiceBox.choices.size() << " pick " << pick;
    Line(line.str());
    // Keys 1 to 9 pick the choices in order; the dialog closes when the
    // world takes the pick.
    gui.KeyDown('1' + pick, false);
    ++dialogsAnswered;
}

Location *Autopilot::ChooseDestination()
{
    StarMap &map = world.starMap;
    if (!map.currentLoc) return nullptr;
    Location *target = nullptr;
    if (map.bossLevel) {
        if (map.boss_path.empty()) return nullptr;
        target = MeetingPlace();
    } else {
        for (Location *loc : map.locations) {
            if (loc->beacon) target = loc;
        }
        if (Location *step = Roam(target)) return step;
        if (Location *store = StoreOnTheWay(target)) target = store;
    }
    if (!target || target == map.currentLoc) return nullptr;
    std::vector<Location *> route = map.bossLevel ? ClearRoute(target) : map.Dijkstra(map.currentLoc, target, true);
    return route.size() < 2 ? nullptr : route[1];
}

// The fewest jumps to `to` through beacons the fleet does not hold, else
// the shortest way: each fleet beacon on the way is a fight.
std::vector<Location *> Autopilot::ClearRoute(Location *to)
{
    StarMap &map = world.starMap;
    std::map<Location *, Location *> from{{map.currentLoc, nullptr}};
    std::vector<Location *> queue{map.currentLoc};
    for (size_t at = 0; at < queue.size() && !from.count(to); ++at) {
        for (Location *next : queue[at]->connectedLocations) {
            if (from.count(next) || (next->dangerZone && next != to)) continue;
            from[next] = queue[at];
            queue.push_back(next);
        }
    }
    if (!from.count(to)) return map.Dijkstra(map.currentLoc, to, true);
    std::vector<Location *> route;
    for (Location *loc = to; loc; loc = from[loc]) route.insert(route.begin(), loc);
    return route;
}

// The flagship heads for the base and comes back to it after each stage it
// loses; the fleet never takes the base, and a wait costs no fuel while
// some is left (a wait on an empty tank calls the stranded's troubles).  So
// the ship waits for it at the base when the fuel takes it there with a
// jump to spare, else at the nearest beacon still ahead of the flagship on
// its way there, else goes after the flagship.
Location *Autopilot::MeetingPlace()
{
    StarMap &map = world.starMap;
    ShipManager &ship = *world.playerShip->shipManager;
    const int last = int(map.boss_path.size()) - 1;
    const int at = std::clamp(map.bossLoc, 0, last);
    Location *boss = map.boss_path[size_t(at)];
    // Jumps to `place`, or -1 when the fuel would not leave one to spare.
    const auto reach = [&](Location *place) {
        if (place == map.currentLoc) return 0;
        const std::vector<Location *> route = ClearRoute(place);
        const int jumps = int(route.size()) - 1;
        return jumps >= 1 && jumps < ship.fuel_count ? jumps : -1;
    };
    Location *base = nullptr;
    for (Location *loc : map.locations) {
        if (loc->beacon) base = loc;
    }
    if (base && reach(base) >= 0) return base;
    // The way still ahead of the flagship, in the path's own order unless
    // it is turned round for a step back.
    Location *best = nullptr;
    int bestJumps = 0;
    for (int i = 0; i <= last; ++i) {
        const bool ahead = map.reversedPath ? i <= at : i >= at;
        if (!ahead) continue;
        const int jumps = reach(map.boss_path[size_t(i)]);
        if (jumps >= 0 && (!best || jumps < bestJumps)) {
            best = map.boss_path[size_t(i)];
            bestJumps = jumps;
        }
    }
    return best ? best : boss;
}

// A store the map shows is on the way when it lies on a shortest way to the
// exit and there is scrap to spend; with the hull or the fuel low it is
// worth a detour of a few jumps, when the fuel left takes the ship there and
// on to the exit (or, short of fuel, there: the store sells the rest).
Location *Autopilot::StoreOnTheWay(Location *exit)
{
    StarMap &map = world.starMap;
    ShipManager &ship = *world.playerShip->shipManager;
    const std::pair<int, int> hull = ship.ship.hullIntegrity;
    const bool needsRepair = hull.first * 2 <= hull.second && ship.currentScrap >= 20;
    const bool needsFuel = ship.fuel_count <= LOW_FUEL && ship.currentScrap >= 15;
    if (!exit || ship.currentScrap < 15) return nullptr;
    const int direct = int(map.Dijkstra(map.currentLoc, exit, true).size());
    const int detour = needsRepair || needsFuel ? STORE_DETOUR : 0;
    Location *best = nullptr;
    size_t bestLength = 0;
    for (Location *loc : map.locations) {
        if (loc == map.currentLoc || !loc->known || loc->dangerZone || !loc->event || !loc->event->store) continue;
        // A store already used has little left to sell.
        if (loc->visited) continue;
        const std::vector<Location *> there = map.Dijkstra(map.currentLoc, loc, true);
        const std::vector<Location *> on = map.Dijkstra(loc, exit, true);
        if (there.size() < 2 || (loc != exit && on.size() < 2)) continue;
        const size_t length = there.size() + on.size();
        const int fuelNeeded = needsFuel ? int(there.size()) - 1 : int(length) - 2;
        if (fuelNeeded > ship.fuel_count || int(length) - 1 > direct + detour) continue;
        if (!best || length < bestLength) {
            best = loc;
            bestLength = length;
        }
    }
    return best;
}

// A player reads the map: beacons not yet seen, the stores it shows, the
// fleet's edge and how far each jump brings it, and the fuel aboard.  Of
// the routes to the exit that keep clear of the fleet (with a jump or two
// to spare) and leave fuel for the next sector, the one that sees the most
// new beacons, soonest, is taken; a store counts for a few when there is
// scrap to spend or fuel to buy.  Null when no route keeps the fuel: then
// the shortest way, by a store if one is near, will do.
Location *Autopilot::Roam(Location *exit)
{
    StarMap &map = world.starMap;
    ShipManager &ship = *world.playerShip->shipManager;
    if (!exit || map.bSecretSector || exit == map.currentLoc) return nullptr;
    const std::vector<Location *> &all = map.locations;
    const int count = int(all.size());
    const int here = IndexOf(all, map.currentLoc);
    const int goal = IndexOf(all, const_cast<const Location *>(exit));
    if (here < 0 || goal < 0) return nullptr;
    std::vector<std::vector<int>> links(all.size());
    for (int i = 0; i < count; ++i) {
        for (Location *next : all[size_t(i)]->connectedLocations) {
            const int j = IndexOf(all, const_cast<const Location *>(next));
            if (j >= 0) links[size_t(i)].push_back(j);
        }
    }
    // Jumps from each beacon to the exit, around the fleet's beacons.
    std::vector<int> toExit(size_t(count), -1);
    std::vector<int> queue{goal};
    toExit[size_t(goal)] = 0;
    for (size_t at = 0; at < queue.size(); ++at) {
        for (int j : links[size_t(queue[at])]) {
            if (toExit[size_t(j)] >= 0 || all[size_t(j)]->dangerZone) continue;
            toExit[size_t(j)] = toExit[size_t(queue[at])] + 1;
            queue.push_back(j);
        }
    }
    if (toExit[size_t(here)] < 0) return nullptr;
    // The fleet's centre after k more jumps: held back or hurried by events
    // for a few, stopped at its line.
    std::vector<int> fleetX{map.dangerZone.x};
    const auto fleetAfter = [&](int k) {
        while (int(fleetX.size()) <= k) {
            const int jump = int(fleetX.size()) - 1;
            const int delay = map.pursuitDelay;
            int step = StarMap::DANGER_ZONE_MOVE;
            if (delay < 0 && jump < -delay) step = 0;
            if (delay > 0 && jump < delay) step *= 2;
            const int x = fleetX.back();
            fleetX.push_back(x >= FLEET_STOP ? x : std::min(x + step, FLEET_STOP));
        }
        return fleetX[size_t(k)];
    };
    const auto clearAt = [&](int i, int k) {
        const Location *loc = all[size_t(i)];
        if (loc->dangerZone) return false;
        const float dx = loc->loc.x - float(fleetAfter(k));
        const float dy = loc->loc.y - float(map.dangerZone.y);
        return dx * dx + dy * dy >= float(StarMap::DANGER_ZONE_RADIUS_SQ);
    };
    const int scrap = ship.currentScrap;
    const std::pair<int, int> hull = ship.ship.hullIntegrity;
    const bool needsStore = ship.fuel_count <= LOW_FUEL || hull.first * 2 <= hull.second;
    const auto storeWorth = [&](const Location *loc) {
        const bool shown =
            map.LocationHasStore(const_cast<Location *>(loc)) || (loc->known && loc->event && loc->event->store);
        if (!shown || scrap < 15) return 0;
        if (!loc->visited && scrap >= STORE_SCRAP) return STORE_WORTH;
        return needsStore ? STORE_WORTH / 2 : 0;
    };
    // Fuel a store on the way sells for the scrap aboard, some of it kept
    // for repairs.
    const auto refuelled = [&](int fuel) {
        return std::max(fuel, std::min(FUEL_BOUGHT, fuel + (scrap - SCRAP_FOR_REPAIRS) / FUEL_PRICE));
    };

    std::vector<char> onRoute(size_t(count), 0);
    std::vector<int> route{here}, best;
    int bestWorth = 0;
    int searched = 0;
    onRoute[size_t(here)] = 1;
    // Depth-first over routes without a beacon twice; `fuel` is what is
    // aboard at the route's end.
    std::function<void(int, int, int, bool)> search = [&](int at, int worth, int fuel, bool storeSeen) {
        if (++searched > ROUTE_SEARCH) return;
        const int jumps = int(route.size()) - 1;
        if (at == goal) {
            if (fuel < FUEL_AT_EXIT && jumps > toExit[size_t(here)]) return;
            if (best.empty() || worth > bestWorth) {
                best = route;
                bestWorth = worth;
            }
            return;
        }
        for (int next : links[size_t(at)]) {
            if (onRoute[size_t(next)] || toExit[size_t(next)] < 0) continue;
            const int k = jumps + 1;
            const bool last = next == goal;
            if (!clearAt(next, k + (last ? EXIT_MARGIN : FLEET_MARGIN))) continue;
            if (!last && !clearAt(goal, k + toExit[size_t(next)] + EXIT_MARGIN)) continue;
            // Fuel for the way on to the exit, a store on it aside.
            const int left = fuel - 1;
            if (left < toExit[size_t(next)]) continue;
            const Location *loc = all[size_t(next)];
            int gain = -JUMP_COST;
            if (!loc->visited) gain += NEW_BEACON - k;
            const int store = storeSeen ? 0 : storeWorth(loc);
            onRoute[size_t(next)] = 1;
            route.push_back(next);
            search(next, worth + gain + store, store > 0 ? refuelled(left) : left, storeSeen || store > 0);
            route.pop_back();
            onRoute[size_t(next)] = 0;
        }
    };
    search(here, 0, ship.fuel_count, false);
    if (best.size() < 2) return nullptr;
    return all[size_t(best[1])];
}

// The sector map shows each neighbouring sector's kind by its colour:
// civilian space has fewer fights and more trade than the clouds of a
// nebula, and those fewer than hostile space.  The first of the best kind.
int Autopilot::NextSector() const
{
    const Sector *current = world.starMap.currentSector;
    if (!current) return 0;
    const auto rank = [](const Sector *sector) {
        if (sector->type == Sector::SECTOR_CIVILIAN) return 0;
        return sector->type == Sector::SECTOR_NEBULA ? 1 : 2;
    };
    int pick = 0;
    for (size_t i = 1; i < current->neighbors.size() && i < 2; ++i) {
        if (rank(current->neighbors[i]) < rank(current->neighbors[size_t(pick)])) pick = int(i);
    }
    return pick;
}

Point Autopilot::OnMap(const GenericButton &button) const
{
    const Globals::Rect box = button.GetHitBox();
    const Point origin = world.starMap.position;
    return Point(origin.x + box.x + box.w / 2, origin.y + box.y + box.h / 2);
}

// A pointer move reaches the map in the interface's next frame; the click
// follows once the map shows the spot hovered.
void Autopilot::PointAndClick(Point at, bool hovered)
{
    CommandGui &gui = *world.commandGui;
    if (hovered && MouseControl::Mouse.position == at) {
        gui.LButtonDown(at.x, at.y, false);
        gui.LButtonUp(at.x, at.y, false);
        return;
    }
    MouseControl::Mouse.SetPosition(at.x, at.y);
}

void Autopilot::Navigate()
{
    ShipManager &ship = *world.playerShip->shipManager;
    StarMap &map = world.starMap;
    CommandGui &gui = *world.commandGui;

    if (move == Move::Choosing) {
        if (!map.bOpen) {
            // The map closed on its own: the choice is made (or was a wait
            // that has played out), or nothing came of it.
            move = gui.newLocation || map.readyToTravel || map.boss_wait || waitChosen ? Move::Travelling : Move::None;
            return;
        }
        if (++mapFrames > 600) {
            Line("map choice failed");
            gui.KeyDown(KEY_ESCAPE, false);
            move = Move::None;
            return;
        }
        if (map.waiting.Running()) return;
        if (map.bChoosingNewSector) {
            gui.KeyDown('1' + NextSector(), false);
        } else if (waitChosen && ship.fuel_count <= 0 && !map.distressButton.state &&
                   map.distressButton.GetActive()) {
            // Stranded, the ship calls for help before it waits: most who
            // answer bring fuel.
            PointAndClick(OnMap(map.distressButton), map.distressButton.Hovering());
        } else if (waitChosen) {
            PointAndClick(OnMap(map.waitButton), map.waitButton.Hovering());
        } else if (target) {
            const Point at(int(map.position.x + map.translation.x + target->loc.x),
                           int(map.position.y + map.translation.y + target->loc.y));
            PointAndClick(at, map.potentialLoc == target);
        } else {
            PointAndClick(OnMap(map.endButton), map.endButton.Hovering());
        }
        return;
    }
    if (move != Move::None || ship.GetIsJumping() || DialogPending() || gui.secretSector) return;
    // The jump button lights only with the drive charged.
    if (ship.jump_timer.first < ship.jump_timer.second) return;
    CompleteShip *enemy = Enemy();
    // The flagship's fight ends once its wreck has blown up (or it has
    // jumped): until then it is the interface's enemy, and no wait is taken.
    CompleteShip *shown = gui.enemyShip;
    if (shown && shown->IsBoss() && shown->shipManager->GetHostile()) return;
    // A fight being won is fought out: its scrap pays for repairs and levels.
    if (enemy && enemy->shipManager->GetHostile() && ship.fuel_count > 0 && !Flee(*enemy->shipManager)) return;
    if (!(enemy && enemy->shipManager->GetHostile()) && Resting()) return;

    target = nullptr;
    waitChosen = false;
    std::string plan;
    if (ship.fuel_count <= 0) {
        // Without fuel the drive counts as charged: a hostile ship is
        // fought out rather than waited away.
        if (enemy && enemy->shipManager->GetHostile()) return;
        waitChosen = true;
        plan = "wait fuel " + std::to_string(ship.fuel_count);
    } else if (map.AtBeacon() && !map.bossLevel) {
        plan = map.bSecretSector ? "leave the hidden sector" : "next sector";
    } else {
        target = ChooseDestination();
        // At the flagship's beacon with nothing to fight: wait for it.
        if (!target && !map.bossLevel) return;
        waitChosen = !target;
        plan = target ? "jump to " + std::to_string(IndexOf(map.locations, target)) : "wait for the flagship";
        plan += " fuel " + std::to_string(ship.fuel_count);
    }
    gui.KeyDown(Settings::GetHotkey("jump"), false);
    // With the engines or the helm out the map stays shut: later, then.
    if (!map.bOpen) {
        if (shutNotedAt != arrivals) {
            shutNotedAt = arrivals;
            Line("the map stays shut: engines " + std::to_string(ship.SystemFunctions(SYSTEM_ENGINES)) + " helm " +
                 std::to_string(ship.SystemFunctions(SYSTEM_PILOT)) + " button " +
                 std::to_string(gui.zarvelButton.GetActive()));
        }
        return;
    }
    Line(plan);
    move = Move::Choosing;
    mapFrames = 0;
}

bool Autopilot::AtHazard() const
{
    const Location *here = world.starMap.currentLoc;
    const int hazard = here ? here->GetEnvironment() : ENV_NONE;
    return hazard != ENV_NONE && hazard != ENV_NEBULA;
}

// The fleet does not move while the ship stays, so a player mends the ship
// before the next jump: the air refilled, fires out, breaches sealed,
// boarders gone, systems repaired and the wounded healed while the medical
// bay works.  Not where the beacon itself does harm (a sun, asteroids, a
// storm), nor for longer than a rest takes.
bool Autopilot::Resting()
{
    const StarMap &map = world.starMap;
    ShipManager &ship = *world.playerShip->shipManager;
    if (restArrival != arrivals) {
        restArrival = arrivals;
        restFrom = frames;
        woundedFrom = -1;
    }
    const Location *here = map.currentLoc;
    if (frames - restFrom > REST_FRAMES || !here || here->dangerZone || AtHazard()) return false;
    std::string why;
    if (ship.GetOxygenPercentage() < 90) why = "air";
    for (int count : ship.fireSpreader.roomCount) why = count > 0 ? "fire" : why;
    for (int room = 0; room < int(ship.ship.vRoomList.size()); ++room) {
        if (ship.ship.ContainsHullBreach(room).second > 0) why = "breach";
        if (ship.CountCrewShipId(room, 1) > 0) why = "boarders";
    }
    for (ShipSystem *system : ship.vSystemList) {
        if (system && system->healthState.first < system->healthState.second) why = "repairs";
    }
    const ShipSystem *medbay = ship.GetSystem(SYSTEM_MEDBAY);
    bool wounded = false, beingHealed = false;
    if (medbay && medbay->healthState.first > 0 && medbay->powerState.first > 0) {
        for (CrewMember *crew : ship.vCrewList) {
            if (!crew || crew->IsDead() || crew->intruder || crew->GetCurrentShip() != 0) continue;
            // As the crew orders have it: the badly hurt go to the bay and
            // stay until three quarters healed.
            const auto order = sentTo.find(crew);
            const bool healing = order != sentTo.end() && order->second == ship.GetSystemRoom(SYSTEM_MEDBAY);
            if (healing || crew->GetHealth().first < crew->GetHealth().second * 0.5f) wounded = true;
            if (healing) beingHealed = true;
        }
    }
    // The badly hurt wait for their orders a moment; once none is being
    // healed (the bay does not help) there is nothing to wait for.
    if (!wounded) woundedFrom = -1;
    else if (woundedFrom < 0) woundedFrom = frames;
    if (wounded && (beingHealed || frames - woundedFrom < WOUNDED_WAIT)) why = "the wounded";
    if (why.empty()) return false;
    if (restNoted != arrivals) {
        restNoted = arrivals;
        Line("rest: " + why);
    }
    return true;
}

// A crew order the game refused (the room full, no way there, the hand
// stunned) leaves the hand where it was: the order is forgotten so that it
// is given again, as a player clicks again.  An order whose hand is no
// longer aboard (the dead are cleared away at a new beacon) is forgotten
// before its hand is looked at.
void Autopilot::LapseRefusedOrders()
{
    const std::vector<CrewMember *> &aboard = world.playerShip->shipManager->vCrewList;
    for (auto it = sentTo.begin(); it != sentTo.end();) {
        CrewMember *crew = it->first;
        if (std::find(aboard.begin(), aboard.end(), crew) == aboard.end()) {
            it = sentTo.erase(it);
            continue;
        }
        const bool refused = crew && !crew->IsDead() && crew->GetCurrentSlot().roomId != it->second;
        it = refused ? sentTo.erase(it) : std::next(it);
    }
}

// Away from a fight the ship is losing: the hull at half with the enemy's
// above a third, or at a quarter; a fight whose enemy hull has not moved for
// three quarters of a minute; the pursuing fleet's beacons.
bool Autopilot::Flee(ShipManager &foe)
{
    WatchFoe();
    const std::string why = FleeReason(foe);
    if (!why.empty() && fleeNoted != FightWith(foe)) {
        fleeNoted = FightWith(foe);
        Line("flee: " + why);
    }
    return !why.empty();
}

std::string Autopilot::FleeReason(ShipManager &foe)
{
    ShipManager &ship = *world.playerShip->shipManager;
    const std::pair<int, int> hull = ship.ship.hullIntegrity;
    const std::pair<int, int> foeHull = foe.ship.hullIntegrity;
    std::string why;
    // Without fuel there is no leaving: the fight is fought out.
    if (ship.fuel_count <= 0) return why;
    if (world.starMap.currentLoc && world.starMap.currentLoc->dangerZone) {
        why = "the fleet";
    } else if (hull.first * 4 <= hull.second || (hull.first * 2 <= hull.second && foeHull.first * 3 > foeHull.second)) {
        why = "hull " + std::to_string(hull.first) + " enemy " + std::to_string(foeHull.first);
    } else if (frames - foeHitAt > FIGHT_WITHOUT_HITS) {
        why = "no hits";
    } else if (LosingTheRace(hull.first, foeHull.first)) {
        why = "losing the race, hull " + std::to_string(hull.first) + " enemy " + std::to_string(foeHull.first);
    } else if (!(UsesMissiles(ship) && ship.GetMissileCount() > 0) && GunShots(ship) <= foe.GetShieldPower().second) {
        // Guns that all the enemy's layers stop, with no missile to bring
        // them down, never win.
        why = "outgunned";
    }
    return why;
}

// At the rates the two hulls have fallen since the fight began, the ship
// would be lost before the enemy is.
bool Autopilot::LosingTheRace(int hull, int foeHull) const
{
    const int elapsed = frames - fightFrom;
    const int lost = fightHull - hull;
    const int dealt = fightFoeHull - foeHull;
    if (elapsed < RACE_FRAMES || lost <= 0) return false;
    // Frames each side has left: hull over the hull lost per frame.
    const double ours = double(hull) * elapsed / lost;
    const double theirs = dealt > 0 ? double(foeHull) * elapsed / dealt : 1e12;
    return theirs > ours;
}

// A beacon's ships stay until it is left, so an arrival and a place among
// them tell one fight from another where an address would not: the next
// beacon's enemy may be built where the last one was.
Autopilot::Fight Autopilot::FightWith(const ShipManager &foe) const
{
    for (size_t i = 0; i < world.ships.size(); ++i) {
        if (world.ships[i] && world.ships[i]->shipManager == &foe) return {arrivals, int(i)};
    }
    return {arrivals, -1};
}

// The enemy's hull is watched from the fight's first frame on: the drive
// may charge long after the last hit.
void Autopilot::WatchFoe()
{
    CompleteShip *enemy = Enemy();
    if (!enemy || !enemy->shipManager->GetHostile()) return;
    const ShipManager &foe = *enemy->shipManager;
    const Fight fight = FightWith(foe);
    // While a jump is under way the world may already have put the next
    // beacon's enemy in place: it is counted once the arrival is noted.
    if (fight != foeCounted && move != Move::Travelling) {
        foeCounted = fight;
        const StarMap &map = world.starMap;
        const bool hostileSpace = map.currentSector && map.currentSector->type == Sector::SECTOR_HOSTILE;
        const LocationEvent *event = map.currentLoc ? map.currentLoc->event : nullptr;
        const bool fleet = (map.currentLoc && map.currentLoc->dangerZone) ||
                           (event && event->eventName.rfind("FLEET_", 0) == 0);
        if (!hostileSpace && !fleet && map.worldLevel >= 0) {
            if (foesBySector.size() <= size_t(map.worldLevel)) foesBySector.resize(size_t(map.worldLevel) + 1);
            foesBySector[size_t(map.worldLevel)].push_back(foe.myBlueprint.blueprintName);
        }
    }
    if (fight != watchedFight) {
        fightFrom = frames;
        fightHull = world.playerShip->shipManager->ship.hullIntegrity.first;
        fightFoeHull = foe.ship.hullIntegrity.first;
    }
    if (fight != watchedFight || foe.ship.hullIntegrity.first != watchedFoeHull) {
        watchedFight = fight;
        watchedFoeHull = foe.ship.hullIntegrity.first;
        foeHitAt = frames;
    }
}

// The arrival is the world's taking of what the interface handed over.
void Autopilot::FollowMove()
{
    const CommandGui &gui = *world.commandGui;
    const StarMap &map = world.starMap;
    // The interface may start a jump by itself: into the hidden sector.
    if (move == Move::None && (gui.newLocation || world.newLocation)) move = Move::Travelling;
    if (move != Move::Travelling) return;
    if (gui.newLocation || world.newLocation || gui.waitLocation || !gui.jumpComplete) return;
    if (map.readyToTravel || map.boss_wait || map.waiting.Running()) return;
    move = Move::None;
    NoteArrival();
}

void Autopilot::FireWeapons()
{
    CompleteShip *enemy = Enemy();
    if (!enemy || !enemy->shipManager->GetHostile()) return;
    ShipManager &ship = *world.playerShip->shipManager;
    if (ship.GetIsJumping() || ship.bDestroyed) return;
    ShipManager &target = *enemy->shipManager;
    const ShipGraph *graph = ShipGraph::GetShipInfo(target.iShipId);
    const int rooms = graph ? graph->RoomCount() : 0;
    if (rooms <= 0) return;
    // The guns fire together, so that one volley brings the shields down
    // and the rest gets through; missiles, which pass shields, fire when
    // ready, and a volley too weak for the shields as they stand waits for
    // a missile about to fire or on its way to the shields, to land after
    // it has struck (a missile flies slower than a laser).
    bool volleyReady = true;
    int volleyShots = 0;
    bool missileSoon = false;
    const std::vector<ProjectileFactory *> chosen = GunsToPower();
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (!weapon) continue;
        if (!weapon->powered && std::find(chosen.begin(), chosen.end(), weapon) != chosen.end())
            ship.PowerWeapon(weapon, true, false);
        const bool missile = FiresMissiles(weapon);
        if (!weapon->powered) continue;
        if (missile) {
            const bool armed = ship.GetMissileCount() > 0 && weapon->targets.empty();
            missileSoon = missileSoon || (armed && weapon->cooldown.first >= weapon->cooldown.second * MISSILE_SOON);
        } else {
            if (!weapon->ReadyToFire() && weapon->targets.empty()) volleyReady = false;
            volleyShots += weapon->blueprint ? std::max(weapon->blueprint->shots, 1) : 1;
        }
    }
    const bool missileFlying = frames - missileAt < MISSILE_FLIGHT;
    if ((missileSoon || missileFlying) && volleyShots <= target.GetShieldPower().first) volleyReady = false;
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (!weapon) continue;
        const bool missile = FiresMissiles(weapon);
        if (!missile && !volleyReady) continue;
        if (!weapon->powered || !weapon->ReadyToFire() || !weapon->targets.empty()) continue;
        // A beam sweeps from its first point to its second.
        const bool beam = weapon->blueprint && weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS;
        const int points = std::max(weapon->NumTargetsRequired(), beam ? 2 : 1);
        std::vector<Pointf> at;
        const int aim = AimRoom(target, rooms, volleyShots);
        if (missile && aim == target.GetSystemRoom(SYSTEM_SHIELDS)) missileAt = frames;
        at.push_back(target.GetRoomCenter(aim));
        for (int i = 1; i < points; ++i) at.push_back(target.GetRoomCenter(int(picks() % unsigned(rooms))));
        weapon->Fire(at, target.iShipId);
        ++shotsFired;
    }
}

// What drawing would advance: the ships' jump animations.
void Autopilot::Animate()
{
    if (world.playerShip && world.playerShip->shipManager) world.playerShip->shipManager->UpdateJumpAnimation();
    for (CompleteShip *ship : world.ships) {
        if (ship && ship->shipManager) ship->shipManager->UpdateJumpAnimation();
    }
}

void Autopilot::NoteArrival()
{
    StarMap &map = world.starMap;
    ShipManager &ship = *world.playerShip->shipManager;
    ++arrivals;
    // The world took the arrival earlier in this frame, so the new enemy
    // may have been watched as the last beacon's fight.  Its watch starts
    // here, and again at the first frame played: an arrival's dialog holds
    // the clock meanwhile.
    watchedFight = NO_FIGHT;
    fleeNoted = NO_FIGHT;
    WatchFoe();
    watchedFight = NO_FIGHT;
    sectorReached = std::max(sectorReached, map.worldLevel);
    lastSector = lastSector || map.bossLevel;
    std::ostringstream line;
    line << "arrive sector " << map.worldLevel << " beacon " << IndexOf(map.locations, map.currentLoc) << " event "
         << (map.currentLoc && map.currentLoc->event ? map.currentLoc->event->eventName : "-") << " hull "
         << ship.ship.hullIntegrity.first << " fuel " << ship.fuel_count << " scrap " << ship.currentScrap
         << " crew " << ship.vCrewList.size() << " fleet " << map.dangerZone.x;
    if (CompleteShip *enemy = Enemy()) {
        line << " enemy " << (enemy->shipManager->myBlueprint.blueprintName) << " hull "
             << enemy->shipManager->ship.hullIntegrity.first;
    }
    Line(line.str());
    if (onArrival) onArrival();
}

// As a player would: idle crew go where intruders, fire, breaches or a
// damaged system need them (in that order), the pilot stays at the helm in a fight, and
// everyone goes back to their stations once the ship is sound.
void Autopilot::TendShip()
{
    ShipManager &ship = *world.playerShip->shipManager;
    if (!stationsSaved) {
        ship.SaveCrewPositions();
        stationsSaved = true;
    }
    const int rooms = static_cast<int>(ship.ship.vRoomList.size());
    const std::vector<int> &fires = ship.fireSpreader.roomCount;
    const auto forsaken = [&](int room) {
        const OxygenSystem *air = ship.oxygenSystem;
        return room >= 0 && room < int(fires.size()) && fires[size_t(room)] > 0 &&
               ship.ship.ContainsHullBreach(room).second > 0 && air && room < int(air->oxygenLevels.size()) &&
               air->GetOxygenLevel(room) < FORSAKE_AIR;
    };
    std::vector<int> needy;
    for (int pass = 0; pass < 4; ++pass) {
        for (int room = 0; room < rooms; ++room) {
            bool needs = false;
            if (pass == 0) needs = ship.CountCrewShipId(room, 1) > 0;
            if (pass == 1) needs = room < static_cast<int>(fires.size()) && fires[room] > 0;
            if (pass == 2) needs = ship.ship.ContainsHullBreach(room).second > 0;
            if (pass == 3) {
                ShipSystem *system = ship.GetSystemInRoom(room);
                needs = system && system->healthState.first < system->healthState.second;
            }
            if (needs && !forsaken(room) && std::find(needy.begin(), needy.end(), room) == needy.end())
                needy.push_back(room);
        }
    }
    // A room left to burn out is shut off, so that the rest of the ship
    // keeps its air (unless the whole ship is being vented).
    for (int room = 0; room < rooms; ++room) {
        const bool left = forsaken(room);
        if (left && !venting && !forsakenRooms.count(room)) {
            ship.ship.ManipulateDoors(room, false);
            Line("leave room " + std::to_string(room) + " to burn out: fire and breach");
        }
        if (left) forsakenRooms.insert(room);
        else forsakenRooms.erase(room);
    }
    std::vector<CrewMember *> own;
    for (CrewMember *crew : ship.vCrewList) {
        if (crew && !crew->IsDead() && !crew->intruder && !crew->IsMindControlled() && crew->GetCurrentShip() == 0)
            own.push_back(crew);
    }
    const int medbay = ship.GetSystemRoom(SYSTEM_MEDBAY);
    const auto burning = [&](int room) { return room >= 0 && room < int(fires.size()) && fires[room] > 0; };
    const auto boarded = [&](int room) { return room >= 0 && ship.CountCrewShipId(room, 1) > 0; };
    // A hand works in a room only where it would live to finish: a fire
    // burns it for each square, a room without air chokes it.
    const auto fireNeed = [&](CrewMember *crew, int room) {
        return burning(room) && crew->CanBurn() ? FIRE_HEALTH * float(fires[size_t(room)]) : 0.0f;
    };
    const auto airless = [&](int room) {
        const OxygenSystem *air = ship.oxygenSystem;
        return air && room >= 0 && room < int(air->oxygenLevels.size()) && air->GetOxygenLevel(room) <= AIRLESS;
    };
    const auto fitFor = [&](CrewMember *crew, int room) {
        if (forsaken(room)) return false;
        const std::pair<float, float> health = crew->GetHealth();
        const float airNeed = airless(room) && crew->CanSuffocate() ? health.second * AIRLESS_HEALTH : 0.0f;
        return health.first >= fireNeed(crew, room) + airNeed;
    };
    // A room without air that no hand is fit for still takes the fittest:
    // left alone it never gets its air back.
    std::vector<bool> anyFit(size_t(std::max(rooms, 0)), false);
    for (int room = 0; room < rooms; ++room) {
        for (CrewMember *crew : own) anyFit[size_t(room)] = anyFit[size_t(room)] || fitFor(crew, room);
    }
    const auto sendable = [&](CrewMember *crew, int room) {
        return fitFor(crew, room) || (room >= 0 && room < rooms && !anyFit[size_t(room)] && !burning(room));
    };
    // A fire no hand aboard could put out and live is starved of air.
    bool beyondCrew = false;
    for (int room = 0; room < rooms; ++room) {
        if (!burning(room)) continue;
        bool fit = false;
        for (CrewMember *crew : own) fit = fit || crew->GetHealth().first >= fireNeed(crew, room);
        beyondCrew = beyondCrew || !fit;
    }
    if (Vent(own, medbay, beyondCrew)) return;
    // With the air running out and its supply broken, mending the supply
    // comes before all else, by the fittest hands; the others wait in the
    // medical bay, which cannot outheal a want of air where they stand.
    // In a fight the stations are kept and the supply is mended first
    // among the tasks instead.
    const ShipSystem *oxygen = ship.GetSystem(SYSTEM_OXYGEN);
    CompleteShip *foe = Enemy();
    const bool hostile = foe && foe->shipManager->GetHostile();
    if (!hostile && oxygen && oxygen->healthState.first < oxygen->healthState.second &&
        ship.GetOxygenPercentage() < CHOKING_AIR) {
        SendToMendAir(own, medbay, 2, false);
        return;
    }
    // The medical bay heals if those in it got better lately: without air
    // it may only hold them where they are.
    float healthInBay = 0.0f;
    bool anyInBay = false;
    for (CrewMember *crew : own) {
        if (crew->GetCurrentRoomId() != medbay) continue;
        anyInBay = true;
        healthInBay += crew->GetHealth().first;
    }
    if (!anyInBay || healthInBay > bayHealth + 1.0f) bayHealedAt = frames;
    bayHealth = anyInBay ? healthInBay : 0.0f;
    const bool bayHeals = frames - bayHealedAt < BAY_IDLE_FRAMES;
    // A room in need with nobody in it or on the way: the wounded who can
    // still stand leave the medical bay for it.
    bool shortHanded = false;
    for (int room : needy) {
        bool covered = false;
        for (CrewMember *crew : own) {
            const auto order = sentTo.find(crew);
            covered = covered || crew->GetCurrentRoomId() == room || (order != sentTo.end() && order->second == room);
        }
        shortHanded = shortHanded || (!covered && room != medbay);
    }
    const auto mustRest = [&](CrewMember *crew, float upTo) {
        const std::pair<float, float> health = crew->GetHealth();
        return health.first < health.second * (shortHanded ? 0.25f : upTo);
    };
    int boarders = 0;
    for (int room = 0; room < rooms; ++room) boarders += ship.CountCrewShipId(room, 1);
    // A hand worn down by boarders leaves the fight for the medical bay and
    // comes back healed, rather than dying at the next blow.
    const auto outfought = [&](CrewMember *crew) {
        const int room = crew->GetCurrentRoomId();
        return room != medbay && ship.CountCrewShipId(room, 1) > 0 &&
               crew->GetHealth().first < crew->GetHealth().second * RETREAT;
    };
    // Orders whose crew is gone or whose room is sound again lapse.
    for (auto it = sentTo.begin(); it != sentTo.end();) {
        const bool present = std::find(own.begin(), own.end(), it->first) != own.end();
        // Healed to three quarters is enough to go back to work: with the
        // air going, full health may never come.  With boarders aboard it is
        // needed, however short of hands the ship is.
        const std::pair<float, float> health = present ? it->first->GetHealth() : std::pair<float, float>();
        const bool healing = present && it->second == medbay && bayHeals &&
                             (mustRest(it->first, 0.75f) || (boarders > 0 && health.first < health.second * 0.75f));
        const bool stillNeeded = healing || std::find(needy.begin(), needy.end(), it->second) != needy.end();
        it = present && stillNeeded ? std::next(it) : sentTo.erase(it);
    }
    // The wounded heal in the medical bay while it works, then go back.
    ShipSystem *medical = medbay >= 0 ? ship.GetSystemInRoom(medbay) : nullptr;
    if (medical && medical->healthState.first > 0 && medical->powerState.first > 0 && bayHeals) {
        for (CrewMember *crew : own) {
            // A repair under way is finished first unless it would kill.
            const auto order = sentTo.find(crew);
            const bool dying = crew->GetHealth().first < crew->GetHealth().second * 0.2f;
            const bool bound = order != sentTo.end() && order->second == medbay;
            if (crew->GetCurrentRoomId() != medbay && !bound &&
                (outfought(crew) || (mustRest(crew, 0.5f) && (order == sentTo.end() || dying)))) {
                ship.CommandCrewMoveRoom(crew, medbay);
                sentTo[crew] = medbay;
                backAtStations = false;
            }
        }
    }
    // A hand its room would kill leaves it: for the medical bay when it
    // heals and is safe, else for the nearest safe room.
    const bool bayWorks = medical && medical->healthState.first > 0 && medical->powerState.first > 0 && bayHeals;
    const auto safe = [&](int to) { return to >= 0 && !burning(to) && !airless(to) && !boarded(to); };
    for (CrewMember *crew : own) {
        const int room = crew->GetCurrentRoomId();
        const auto order = sentTo.find(crew);
        const bool bound = order != sentTo.end() && safe(order->second) && order->second != room;
        if (sendable(crew, room) || bound) continue;
        int refuge = bayWorks && safe(medbay) ? medbay : -1;
        const ShipGraph *graph = ShipGraph::GetShipInfo(ship.iShipId);
        for (int to : graph ? graph->GetConnectedRooms(room, false) : std::vector<int>()) {
            if (refuge < 0 && safe(to)) refuge = to;
        }
        for (int to = 0; to < rooms && refuge < 0; ++to) {
            if (safe(to)) refuge = to;
        }
        if (refuge < 0) continue;
        ship.CommandCrewMoveRoom(crew, refuge);
        sentTo[crew] = refuge;
        backAtStations = false;
    }
    bool badlyHurt = false;
    for (CrewMember *crew : own) badlyHurt = badlyHurt || crew->GetHealth().first < crew->GetHealth().second * 0.5f;
    const bool fighting = hostile || AtHazard();
    if (needy.empty() && !fighting) {
        if (!backAtStations && sentTo.empty()) {
            ship.RestoreCrewPositions();
            backAtStations = true;
        }
        // A helm left empty (its pilot lost, say) takes a hand who is not
        // healing, and that is where the hand stays: no jump without it.
        // When the bay heals nobody (unpowered, or no better than the want
        // of air), the fittest of the hurt goes rather than nobody.
        const int helm = ship.GetSystemRoom(SYSTEM_PILOT);
        bool manned = helm < 0;
        for (CrewMember *crew : own) manned = manned || crew->GetCurrentSlot().roomId == helm;
        CrewMember *pilot = nullptr;
        for (CrewMember *crew : own) {
            if (manned) break;
            const bool free = !sentTo.count(crew) && !mustRest(crew, 0.5f);
            if (!free && bayWorks) continue;
            if (free) {
                pilot = crew;
                break;
            }
            if (!pilot || crew->GetHealth().first > pilot->GetHealth().first) pilot = crew;
        }
        if (pilot) {
            ship.CommandCrewMoveRoom(pilot, helm);
            sentTo.erase(pilot);
            ship.SaveCrewPositions();
            Line("a hand to the helm");
        }
        return;
    }
    // Every trouble and, in a fight (or where the beacon itself does harm),
    // every station becomes a task ranked by what it is worth; the tasks are
    // met in that order, each by the hands already there, then by those
    // whose own place is worth least.  A fire, a breach or the air supply
    // wants two hands: one alone burns or chokes before the work is done.
    // Boarders are met by one more than they are: crew who lose one by one
    // lose the ship.
    // Out of a fight nothing outranks the air.
    const bool choking = ship.GetOxygenPercentage() < CHOKING_AIR || !fighting;
    const bool leaving = hostile && !FleeReason(*foe->shipManager).empty();
    // Where the beacon itself does harm the way out comes first too: a
    // lone hand mends the engines before it takes the helm.
    const bool wayOut = leaving || (!hostile && fighting);
    // Boarders are fought one room at a time, where most of them are:
    // hands split between rooms lose both fights.
    int boardedRoom = -1;
    for (int room : needy) {
        if (boarded(room) && (boardedRoom < 0 || ship.CountCrewShipId(room, 1) > ship.CountCrewShipId(boardedRoom, 1)))
            boardedRoom = room;
    }
    std::vector<CrewTask> tasks;
    for (int room : needy) {
        const ShipSystem *system = ship.GetSystemInRoom(room);
        if (boarded(room) && room != boardedRoom) continue;
        const int intruders = boarded(room) ? ship.CountCrewShipId(room, 1) : 0;
        const bool urgent = burning(room) || ship.ship.ContainsHullBreach(room).second > 0 ||
                            room == ship.GetSystemRoom(SYSTEM_OXYGEN);
        CrewTask task;
        task.room = room;
        task.boarders = intruders > 0;
        const int type = system ? system->iSystemType : -1;
        task.rank = task.boarders ? 0 : RepairRank(type, choking, wayOut);
        // A fire where the crew's air, healing, shields or way out are
        // kept spreads into what matters most: the fit put it out first.
        if (!task.boarders && burning(room) && Vital(type)) task.rank = std::min(task.rank, VITAL_FIRE_RANK);
        // Guns broken to nothing win no fight that cannot be left: their
        // repair comes before the helm, which only makes the enemy miss.
        if (!task.boarders && type == SYSTEM_WEAPONS && system->healthState.first == 0 && !leaving)
            task.rank = std::min(task.rank, StationRank(SYSTEM_PILOT, false) - 1);
        // Hands that need healing need a bay that heals.
        if (!task.boarders && type == SYSTEM_MEDBAY && badlyHurt) task.rank = HEALING_RANK;
        task.wanted = task.boarders ? intruders + 1 : urgent ? 2 : 1;
        tasks.push_back(task);
    }
    if (fighting) {
        for (int id : STATIONS) {
            const int room = ship.GetSystemRoom(id);
            if (room >= 0) tasks.push_back(CrewTask{StationRank(id, leaving), room, 1, false, true});
        }
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const CrewTask &a, const CrewTask &b) { return a.rank < b.rank; });
    // Where a hand stands or is bound, and what its place there is worth.
    const auto goal = [](CrewMember *crew) { return crew->GetCurrentSlot().roomId; };
    // What a hand's place is worth beyond the tasks met before `rank`'s:
    // a hand more than those met there is free.
    const auto worthAt = [&](int room, int rank) {
        int worth = IDLE_RANK;
        for (const CrewTask &task : tasks) {
            if (task.room == room && task.rank > rank) worth = std::min(worth, task.rank);
        }
        return worth;
    };
    // The rank of the task each hand serves; those healing serve no other.
    std::map<CrewMember *, int> held;
    for (CrewMember *crew : own) {
        const auto order = sentTo.find(crew);
        const bool healing = order != sentTo.end() && order->second == medbay &&
                             std::find(needy.begin(), needy.end(), medbay) == needy.end();
        held[crew] = healing ? -1 : IDLE_RANK;
    }
    for (const CrewTask &task : tasks) {
        int hands = 0;
        for (CrewMember *crew : own) {
            if (hands >= task.wanted) break;
            if (held[crew] == IDLE_RANK && goal(crew) == task.room && sendable(crew, task.room)) {
                held[crew] = task.rank;
                ++hands;
            }
        }
        while (hands < task.wanted) {
            CrewMember *pick = nullptr;
            int pickWorth = -1;
            for (CrewMember *crew : own) {
                if (held[crew] != IDLE_RANK) continue;
                // Against boarders only the fit.
                if (task.boarders && mustRest(crew, 0.5f)) continue;
                if (!sendable(crew, task.room)) continue;
                const int worth = worthAt(goal(crew), task.rank);
                if (worth <= task.rank) continue;
                // Of hands as free, the fittest goes to a fire.
                if (worth > pickWorth || (worth == pickWorth && burning(task.room) &&
                                          crew->GetHealth().first > pick->GetHealth().first)) {
                    pick = crew;
                    pickWorth = worth;
                }
            }
            if (!pick) break;
            held[pick] = task.rank;
            ++hands;
            ship.CommandCrewMoveRoom(pick, task.room);
            if (!task.station) sentTo[pick] = task.room;
            backAtStations = false;
        }
    }
}

SectorLedger &Autopilot::Ledger()
{
    const size_t sector = size_t(std::max(world.starMap.worldLevel, 0));
    if (ledger.size() <= sector) ledger.resize(sector + 1);
    return ledger[sector];
}

void Autopilot::NoteBought(const std::string &what, int scrap)
{
    Ledger().bought.push_back(what + ":" + std::to_string(scrap));
}

void Autopilot::CountScrap()
{
    ShipManager &ship = *world.playerShip->shipManager;
    const int scrap = ship.currentScrap;
    const size_t sector = size_t(std::max(world.starMap.worldLevel, 0));
    if (scrapBySector.size() <= sector) scrapBySector.resize(sector + 1, 0);
    SectorLedger &book = Ledger();
    if (lastScrap >= 0 && scrap > lastScrap) scrapBySector[sector] += scrap - lastScrap;
    if (lastScrap >= 0 && scrap > lastScrap) book.scrap += scrap - lastScrap;
    if (lastScrap >= 0 && scrap < lastScrap) book.spent += lastScrap - scrap;
    lastScrap = scrap;
    // What a store sold is not found: the rise beyond it is.
    const int fuel = ship.fuel_count;
    const int missiles = ship.GetMissileCount();
    if (lastFuel >= 0) book.fuelFound += std::max(fuel - lastFuel - fuelJustBought, 0);
    if (lastMissiles >= 0) book.missilesFound += std::max(missiles - lastMissiles - missilesJustBought, 0);
    book.fuelBought += fuelJustBought;
    book.missilesBought += missilesJustBought;
    fuelJustBought = missilesJustBought = 0;
    lastFuel = fuel;
    lastMissiles = missiles;
    book.fuelLeft = fuel;
    book.hullLeft = ship.ship.hullIntegrity.first;
}

bool Autopilot::Vent(const std::vector<CrewMember *> &own, int medbay, bool beyondCrew)
{
    ShipManager &ship = *world.playerShip->shipManager;
    int burning = 0;
    for (int count : ship.fireSpreader.roomCount) burning += count > 0;
    // Boarders the crew cannot beat hand to hand choke instead: more of
    // them than the crew, stronger (health times the blows they deal), or
    // a crew worn below half its health.
    int boarders = 0;
    float theirStrength = 0.0f;
    for (CrewMember *crew : ship.vCrewList) {
        if (!crew || crew->IsDead() || crew->iShipId == ship.iShipId || crew->GetCurrentShip() != ship.iShipId) continue;
        ++boarders;
        theirStrength += crew->GetHealth().first * crew->GetDamageMultiplier();
    }
    float health = 0.0f, healthMax = 0.0f, strength = 0.0f;
    for (CrewMember *crew : own) {
        health += crew->GetHealth().first;
        healthMax += crew->GetHealth().second;
        strength += crew->GetHealth().first * crew->GetDamageMultiplier();
    }
    const bool overrun =
        boarders > 0 && (boarders > int(own.size()) || health * 2.0f < healthMax || theirStrength > strength);
    // Where the beacon itself sets fires (a sun) or breaks the hull, the
    // pilot stays at the helm so that the drive charges: the way out.  A
    // storm only weakens the reactor.
    const Location *here = world.starMap.currentLoc;
    const bool stormy = here && here->GetEnvironment() == ENV_STORM;
    if (AtHazard() && !stormy && !venting) {
        airing = false;
        return false;
    }
    // Once the doors are shut again the crew wait in the medical bay, which
    // kept its air, until the supply has refilled the rest of the ship.
    if (airing) {
        if (burning == 0 && boarders == 0 && ship.GetOxygenPercentage() < AIR_BACK) {
            // A broken supply takes the fittest hand.
            const ShipSystem *oxygen = ship.GetSystem(SYSTEM_OXYGEN);
            const bool broken = oxygen && oxygen->healthState.first < oxygen->healthState.second;
            SendToMendAir(own, medbay, broken ? 1 : 0, false);
            return true;
        }
        airing = false;
        sentTo.clear();
        Line("air back " + std::to_string(ship.GetOxygenPercentage()));
    }
    if (!venting) {
        // In a fight the stations are not left for fires, and a ship whose
        // air supply is out would not get its air back.
        CompleteShip *enemy = Enemy();
        const bool fighting = enemy && enemy->shipManager->GetHostile();
        // The supply takes its bar back from the guns (see airFirst).
        const ShipSystem *oxygen = ship.GetSystem(SYSTEM_OXYGEN);
        const bool refills = oxygen && oxygen->healthState.first > 0;
        // A fire the crew have not put out in a while is more than they
        // can keep up with, however few rooms burn.
        if (burning == 0 || fighting) fireFrom = -1;
        else if (fireFrom < 0) fireFrom = frames;
        const bool lasting = fireFrom >= 0 && frames - fireFrom > FIRE_FRAMES;
        if (!refills || (fighting && !overrun)) return false;
        if (burning < VENT_AT && !lasting && !overrun && !(burning > 0 && beyondCrew)) return false;
        shelter = Shelter(medbay);
        if (shelter < 0 || !ship.DoorsFunction()) return false;
        // Inner doors first; a second call opens the airlocks.
        ship.ship.ManipulateAllDoors(true);
        ship.ship.ManipulateAllDoors(true);
        ShelterCrew(own);
        venting = true;
        Line("vent the ship: " + std::to_string(burning) + " rooms burning, " + std::to_string(boarders) +
             " boarders, the crew in room " + std::to_string(shelter));
    } else if (shelter >= 0 && ship.fireSpreader.roomCount[size_t(shelter)] > 0) {
        // The fire reached the shelter, whose shut doors keep it burning:
        // its air goes too, and the crew move to a room that does not burn.
        const int next = Shelter(medbay);
        if (next >= 0 && next != shelter) {
            ship.ship.ManipulateDoors(shelter, true);
            shelter = next;
            ShelterCrew(own);
            Line("the crew move to room " + std::to_string(shelter));
        }
    }
    if (shelter >= 0) ship.ship.ManipulateDoors(shelter, false);
    if ((burning > 0 || boarders > 0) && ship.DoorsFunction()) return true;
    ship.ship.ManipulateAllDoors(false);
    venting = false;
    airing = true;
    fireFrom = -1;
    Line("doors shut");
    return true;
}

int Autopilot::Shelter(int medbay)
{
    ShipManager &ship = *world.playerShip->shipManager;
    const std::vector<int> &fires = ship.fireSpreader.roomCount;
    const auto safe = [&](int room) {
        return room >= 0 && room < int(fires.size()) && fires[size_t(room)] == 0 &&
               ship.CountCrewShipId(room, 1) == 0 && ship.ship.ContainsHullBreach(room).second == 0;
    };
    if (safe(medbay)) return medbay;
    // Else the room with the fewest burning rooms next to it, where the
    // fire takes longest to come.
    const ShipGraph *graph = ShipGraph::GetShipInfo(ship.iShipId);
    int best = -1, bestNear = 0;
    for (int room = 0; room < int(fires.size()); ++room) {
        if (!safe(room)) continue;
        int near = 0;
        for (int next : graph ? graph->GetConnectedRooms(room, false) : std::vector<int>()) {
            near += next >= 0 && next < int(fires.size()) && fires[size_t(next)] > 0;
        }
        if (best < 0 || near < bestNear) {
            best = room;
            bestNear = near;
        }
    }
    return best;
}

void Autopilot::ShelterCrew(const std::vector<CrewMember *> &own)
{
    ShipManager &ship = *world.playerShip->shipManager;
    for (CrewMember *crew : own) {
        if (crew->GetCurrentRoomId() != shelter) ship.CommandCrewMoveRoom(crew, shelter);
        sentTo[crew] = shelter;
    }
    backAtStations = false;
}

void Autopilot::SendToMendAir(const std::vector<CrewMember *> &own, int medbay, int hands, bool keepPilot)
{
    ShipManager &ship = *world.playerShip->shipManager;
    const int oxygenRoom = ship.GetSystemRoom(SYSTEM_OXYGEN);
    const int helm = ship.GetSystemRoom(SYSTEM_PILOT);
    std::vector<CrewMember *> fittest = own;
    std::stable_sort(fittest.begin(), fittest.end(), [](CrewMember *a, CrewMember *b) {
        return a->GetHealth().first > b->GetHealth().first;
    });
    // Hands already sent to the supply keep at it: swapping them as their
    // health changes would start the repair over and over.
    std::stable_partition(fittest.begin(), fittest.end(), [&](CrewMember *crew) {
        const auto order = sentTo.find(crew);
        return order != sentTo.end() && order->second == oxygenRoom;
    });
    bool pilotKept = !keepPilot;
    const ShipSystem *medical = medbay >= 0 ? ship.GetSystemInRoom(medbay) : nullptr;
    const bool bayWorks = medical && medical->healthState.first > 0 && medical->powerState.first > 0;
    for (CrewMember *crew : fittest) {
        const int room = crew->GetCurrentRoomId();
        if (ship.CountCrewShipId(room, 1) > 0) continue;
        if (!pilotKept && room == helm) {
            pilotKept = true;
            continue;
        }
        int to = -1;
        if (hands > 0 && oxygenRoom >= 0) {
            to = oxygenRoom;
            --hands;
        } else if (bayWorks) {
            to = medbay;
        }
        if (to < 0) continue;
        const auto order = sentTo.find(crew);
        if (room != to && (order == sentTo.end() || order->second != to)) ship.CommandCrewMoveRoom(crew, to);
        sentTo[crew] = to;
        backAtStations = false;
    }
}

void Autopilot::Frame()
{
    Session::Tick();
    CommandGui &gui = *world.commandGui;
    ShipManager &ship = *world.playerShip->shipManager;
    // Every two seconds, what a difference would show in first.
    if (frames > 0 && frames % 120 == 0) {
        std::ostringstream line;
        line << "hull " << ship.ship.hullIntegrity.first;
        if (CompleteShip *enemy = Enemy()) line << " enemy " << enemy->shipManager->ship.hullIntegrity.first;
        // The drive's charge, and each of the fighting systems as power
        // over level and health: why a fight is not left or not won.
        line << " draws " << Globals::RNG.DrawCount() << " drive " << int(ship.jump_timer.first) << " missiles "
             << ship.GetMissileCount();
        // The ship's own troubles: hands and their health, fires, breaches
        // and air.
        int hands = 0, health = 0, fires = 0, breaches = 0;
        for (CrewMember *crew : ship.vCrewList) {
            if (!crew || crew->IsDead() || crew->intruder) continue;
            ++hands;
            health += int(crew->GetHealth().first);
        }
        for (int count : ship.fireSpreader.roomCount) fires += count;
        for (int room = 0; room < int(ship.ship.vRoomList.size()); ++room) {
            breaches += ship.ship.ContainsHullBreach(room).second > 0;
        }
        line << " crew " << hands << "/" << health << " fires " << fires << " breaches " << breaches << " air "
             << ship.GetOxygenPercentage();
        const PowerManager &reactor = *PowerManager::GetPowerManager(ship.iShipId);
        line << " reactor " << reactor.currentPower.first << "/" << reactor.GetMaxPower();
        for (int id : {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_PILOT, SYSTEM_WEAPONS, SYSTEM_OXYGEN, SYSTEM_MEDBAY}) {
            if (const ShipSystem *system = ship.GetSystem(id)) {
                line << " " << system->powerState.first << "/" << system->powerState.second << "h"
                     << system->healthState.first;
            }
        }
        // Each gun, powered (+) or not (-), and the enemy's shield layers.
        line << " guns ";
        for (ProjectileFactory *weapon : ship.GetWeaponList()) {
            if (weapon && weapon->blueprint) line << weapon->blueprint->name << (weapon->powered ? "+" : "-");
        }
        if (CompleteShip *enemy = Enemy()) {
            const ShieldPower shields = enemy->shipManager->GetShieldPower();
            line << " enemy shields " << shields.first;
            if (shields.super.first > 0) line << " super " << shields.super.first;
            line << " shots " << shotsFired;
        }
        // Where each hand stands (room, then health).
        line << " at";
        for (CrewMember *crew : ship.vCrewList) {
            if (!crew || crew->IsDead() || crew->intruder) continue;
            line << " " << crew->GetCurrentRoomId() << ":" << int(crew->GetHealth().first);
        }
        Line(line.str());
    }

    // The player's input, then the frame as the application runs it.
    // The dialog takes no answer while the ship is still jumping.
    if (DialogPending() && !ship.GetIsJumping()) AnswerDialog();
    // The ship window the game opened by itself (the equipment, after an
    // item that would not fit) is looked at and closed, as a player goes
    // on; the autopilot's own upgrades window never stays open.
    // The crew window the game locked for want of berths is answered first:
    // nothing else takes input meanwhile.
    const bool makingRoom = CrewWindowLocked() && !DialogPending();
    if (makingRoom) {
        MakeRoom();
    } else if (gui.shipScreens.bOpen && !DialogPending()) {
        Line("close the ship window");
        gui.KeyDown(KEY_ESCAPE, false);
    }
    if (!makingRoom) {
        Shop();
        Navigate();
    }
    if (gui.IsPaused()) {
        world.PauseLoop();
    } else {
        // Between a dialog and the next jump the upgrades window is open.
        SpendScrap();
        world.OnLoop();
        CFPS::FPSControl.OnLoopUnpaused();
        FireWeapons();
        UseGear();
        WatchFoe();
        LapseRefusedOrders();
        if (frames % 30 == 0) TendShip();
    }
    gui.OnLoop();
    // The crew window asks to confirm a dismissal when it is drawn, as the
    // application draws it every frame; the drawing is only recorded and
    // nothing reads it, so the log is dropped for a long run not to keep it.
    if (gui.shipScreens.bOpen && gui.crewScreen.bOpen) {
        gui.shipScreens.OnRender();
        graphics_recorder::clear();
    }
    Animate();
    FollowMove();

    CompleteShip *enemy = Enemy();
    if (enemy && enemy->IsBoss() && world.bossShip->currentStage != lastBossStage) {
        lastBossStage = world.bossShip->currentStage;
        metBoss = true;
        Line("boss stage " + std::to_string(lastBossStage));
    }
    CountScrap();
    ++frames;
    if (onFrame) onFrame();
}

Played PlayRun(unsigned int seed, int cap, int difficulty, const RunHooks &hooks)
{
    Played played;
    Session session;
    if (!session.Ok()) {
        ADD_FAILURE() << session.Error();
        return played;
    }
    Settings::SetDifficulty(difficulty);
    if (hooks.atStart) hooks.atStart();
    std::unique_ptr<WorldManager> world = session.StartRun(seed);
    if (!world) {
        ADD_FAILURE() << "the player ship cannot be built";
        return played;
    }
    Autopilot pilot(*world, seed);
    // A wait hands the same beacon over again: the stay goes on.
    int arrivedAt = 0;
    std::pair<int, const Location *> at(0, world->starMap.currentLoc);
    pilot.onArrival = [&] {
        const std::pair<int, const Location *> now(world->starMap.worldLevel, world->starMap.currentLoc);
        if (now == at) return;
        played.longestStay = std::max(played.longestStay, pilot.frames - arrivedAt);
        arrivedAt = pilot.frames;
        at = now;
    };
    if (hooks.everyFrame) pilot.onFrame = [&] { hooks.everyFrame(*world); };
    played.ending = pilot.Run(cap);
    if (played.ending == Ending::Cap) played.longestStay = std::max(played.longestStay, pilot.frames - arrivedAt);
    played.trace = pilot.trace;
    played.frames = pilot.frames;
    played.arrivals = pilot.arrivals;
    played.dialogs = pilot.dialogsAnswered;
    played.shots = pilot.shotsFired;
    played.sector = pilot.sectorReached;
    played.lastSector = pilot.lastSector;
    played.metBoss = pilot.metBoss;
    played.scrapBySector = pilot.scrapBySector;
    played.ledger = pilot.ledger;
    played.foesBySector = pilot.foesBySector;
    played.endReason = pilot.endReason;
    if (hooks.atEnd) hooks.atEnd(*world);
    Session::EndWorld(world);
    return played;
}

std::pair<int, std::string> MostMetFoe(const Played &run, int sectors)
{
    std::map<std::string, int> met;
    for (size_t sector = 0; sector < run.foesBySector.size() && int(sector) < sectors; ++sector) {
        for (const std::string &name : run.foesBySector[sector]) ++met[name];
    }
    std::pair<int, std::string> most(0, "");
    for (const auto &[name, count] : met) {
        if (count > most.first) most = {count, name};
    }
    return most;
}

std::string LedgerTable(const std::vector<Played> &runs)
{
    struct Sum {
        int runs = 0, scrap = 0, spent = 0, fuelFound = 0, missilesFound = 0, fuelBought = 0, missilesBought = 0,
            stores = 0, fuelLeft = 0;
        std::map<std::string, std::pair<int, int>> prices;
        std::map<std::string, int> bought;
        std::map<std::string, int> ends;
    };
    std::vector<Sum> sums;
    for (const Played &run : runs) {
        for (size_t sector = 0; sector < run.ledger.size(); ++sector) {
            if (sums.size() <= sector) sums.resize(sector + 1);
            Sum &sum = sums[sector];
            const SectorLedger &book = run.ledger[sector];
            ++sum.runs;
            sum.scrap += book.scrap;
            sum.spent += book.spent;
            sum.fuelFound += book.fuelFound;
            sum.missilesFound += book.missilesFound;
            sum.fuelBought += book.fuelBought;
            sum.missilesBought += book.missilesBought;
            sum.stores += book.stores;
            sum.fuelLeft += book.fuelLeft;
            for (const std::string &offers : book.offers) {
                std::istringstream words(offers);
                for (std::string word; words >> word;) {
                    const size_t colon = word.rfind(':');
                    const std::string kind = word.substr(0, colon);
                    const int price = std::atoi(word.c_str() + colon + 1);
                    auto [at, fresh] = sum.prices.try_emplace(kind, price, price);
                    if (!fresh) at->second = {std::min(at->second.first, price), std::max(at->second.second, price)};
                }
            }
            for (const std::string &item : book.bought) {
                // Amounts apart: "fuel*4" and "fuel*2" are both fuel.
                const std::string kind = item.substr(0, std::min(item.rfind(':'), item.find('*')));
                ++sum.bought[kind];
            }
        }
        if (!run.ledger.empty()) ++sums[run.ledger.size() - 1].ends[run.endReason];
    }
    std::ostringstream table;
    table << "| sector | runs | scrap | spent | fuel found | missiles found | fuel/missiles bought | stores | fuel left "
             "| prices met | bought | ends |\n";
    table << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    char cell[256];
    for (size_t sector = 0; sector < sums.size(); ++sector) {
        const Sum &sum = sums[sector];
        const double n = std::max(sum.runs, 1);
        std::snprintf(cell, sizeof cell, "| %zu | %d | %.0f | %.0f | %.1f | %.1f | %.1f/%.1f | %.1f | %.1f |", sector + 1,
                      sum.runs, sum.scrap / n, sum.spent / n, sum.fuelFound / n, sum.missilesFound / n,
                      sum.fuelBought / n, sum.missilesBought / n, sum.stores / n, sum.fuelLeft / n);
        table << cell;
        for (const auto &[kind, range] : sum.prices) {
            table << " " << kind << " " << range.first;
            if (range.second != range.first) table << "-" << range.second;
        }
        table << " |";
        for (const auto &[kind, count] : sum.bought) table << " " << kind << " " << count;
        table << " |";
        for (const auto &[reason, count] : sum.ends) table << " " << reason << " " << count;
        table << " |\n";
    }
    return table.str();
}

Ending Autopilot::Run(int cap)
{
    while (frames < cap) {
        ending = Over();
        if (ending != Ending::None) break;
        Frame();
    }
    if (ending == Ending::None) ending = Over();
    if (ending == Ending::None) ending = Ending::Cap;
    endReason = EndReason();
    Line(std::string("end ") + EndingName(ending) + " sector " + std::to_string(world.starMap.worldLevel));
    return ending;
}

}  // namespace autopilot
