#pragma once

// Whole runs played headless.  The autopilot plays the run as a player
// would, through the real command interface: digit keys answer the event
// dialog (the choice worth most to the ship as it stands; handing over a
// gun counts against one), the "jump" hotkey
// opens the star map and a pointer move then a click choose the next beacon
// of a route through the sector that sees as many new beacons (and a store
// when there is scrap to spend) as the fleet's advance allows, leaving fuel
// for the next sector, else of the shortest way to the exit, by a store a
// few jumps off it when the fuel or the hull runs low (or the
// next-sector button and the key of the neighbouring sector whose kind the
// map shows safest: civilian space, then a nebula, then hostile space; or
// the wait button when the fuel is gone or the flagship is to be waited for);
// the interface starts the jump, the world
// takes the arrival.  It fires the player's weapons in volleys (missiles
// as soon as they are ready): while the enemy's shields could stop the
// whole volley everything goes for the shields, and the volley waits for a
// missile about to fire or on its way there; once the guns get through
// they go for the enemy's guns, its drones, its shields, then its helm.
// It fights on while it is winning (and jumps away once the drive is charged when it
// is not, or when its guns cannot get through the enemy's shields and it
// has no missiles; such a fight has its engines and helm mended, manned
// and powered before the guns).  In a fight the reactor powers the shields,
// then the guns (of those carried, the set the weapons system's bars hold
// whose shots best bring the enemy's shields down and hit: shots, a
// missile while there are missiles, a beam once the shields fall), then
// the engines and the air (the air first again when it
// runs low or the ship is vented); once the shields are up the ship's own
// drones go out through their keys (a defence drone first, taking the last
// gun's bars against an enemy with missiles), and a cloak the ship carries
// goes up through its key as an enemy gun is about to fire; the medical bay keeps a bar, taken from
// the last gun, while a hand is badly hurt or boarders have hurt the crew;
// with the air nearly gone and its supply unpowered, the medical bay, else
// a shield layer, gives the supply its bar.
// Out of a fight the guns give their power back to the air, the
// shields and the engines, the engines taking a bar from the shields when
// a storm leaves too little to leave.  The crew's work is ranked: boarders
// (fought one room at a time, by one more hand than there are of them; a
// hand worn below about a third leaves the fight for the medical bay and
// comes back healed to three quarters), then each room's trouble by its
// system's worth in a fight (shields, guns, helm, engines, air, medical
// bay, the rest, rooms without a system last; out of a fight the air
// first; a fire in the air supply, medical bay, shields, helm or engines
// before other repairs and the stations, the fittest of the hands as free
// going; the medical bay's repair first after boarders while a hand is
// badly hurt).  A hand works only where it would live to finish: 25
// health (a human's quarter) for each burning square of a room, and a
// third of its full health more in a room without air (which, when no hand
// is that fit, takes the fittest); a
// hand its room would kill leaves it for the medical bay when that heals,
// else for the nearest room that neither burns nor lacks air.
// In a fight the helm, guns, engines and
// shields are manned when hands allow, and a hand leaves its station only
// for work worth more; a crew order the game refused is given again.  Out
// of a fight it lets a ship on fire burn out (two rooms burning, a fire
// not put out in fifteen seconds, or one no hand could put out and live),
// and at any time (a storm included) boarders the crew cannot beat (more of
// them, stronger by health times the blows they deal, or a crew below half
// its health) choke, by opening its doors to space with the crew shut in
// the medical bay, or where that burns, is boarded or breached, in the room
// the fire is furthest from, moving on when the fire reaches it (never
// with the air supply wrecked).  It keeps the helm
// manned (by a hurt hand when the medical bay heals nobody), clicks
// system and reactor levels in the upgrades window between
// fights (power for a gun carried without it first, then the shields'
// second layer), keeping scrap back for fuel when short of it and for
// repairs when the hull is low, and at a store buys fuel when nearly out,
// hull repairs, then fuel and missiles when short, then a gun for an empty
// mount, with two shield layers a drone bay that comes with a fighting
// drone, drones for its empty slots and parts, then a cloak, and a hand
// for a short crew.  In the last sector no scrap is kept back but for a
// few jumps' fuel: the flagship is the last use for it.  It jumps away when its hull would run out
// before the enemy's.  Before jumping on it mends the ship where the beacon
// does no harm (air, fires, breaches, boarders, systems, the badly hurt);
// where it does, the pilot keeps the helm so that the drive charges (broken
// engines and helm are mended before the helm is kept); the
// badly hurt are waited for only while the medical bay heals them.  After
// venting, the crew wait in the medical bay for the air; a broken air supply
// takes the fittest hands first.  Stranded without fuel, it calls for help
// before it waits, and it closes a ship window the game opened by itself;
// when the game opened the crew window for more hands than berths, it first
// dismisses hands one by one through the window (a window over it, such as
// the map, closed first; pointer moves and clicks on the dismiss button of
// the hand worth least, then on the dialog's yes):
// never the hand at the helm nor one alone of its kind while another will
// do, else the one with fewest skill levels, the most hurt among equals.
// In the last sector it waits for the flagship at the base, where the fleet
// never comes and the flagship returns after each stage, when the fuel
// takes it there with a jump to spare (by the fewest fleet beacons), else
// on the flagship's way there, else goes after it; once a stage of the
// flagship is beaten it waits until the wreck has blown up before it waits
// for it.  What happens is written to a trace, line by line, so two runs
// can be compared; its lines of a fight show the enemy's shield layers,
// its super shield and the shots fired so far.
//
// A Session is the program around one run: the built package with its
// texts, blueprints, animations and events, drawing recorded, a frame clock
// of its own at 60 frames a second, and the process-wide counters that play
// advances restarted with the profile of a first start, so that one seed
// gives one run in any process.  The autopilot keeps no addresses of the
// world's objects from one beacon to the next: a fight is known by its
// arrival and the enemy's place among the beacon's ships.

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ship_fixtures.h"
#include "Utilities/Point.h"

class CrewMember;
class GenericButton;
class CompleteShip;
class ProjectileFactory;
class ShipManager;
class Store;
class Upgrades;
class Location;
class WorldManager;

namespace autopilot {

enum class Ending { None, Victory, Defeat, Cap };

// What one sector brought and cost, as the player's screen shows it: the
// economy of a run, sector by sector.
struct SectorLedger {
    // Scrap taken in (never what was spent), and spent at stores and on levels.
    int scrap = 0;
    int spent = 0;
    // Fuel and missiles taken in other than bought, and bought.
    int fuelFound = 0;
    int missilesFound = 0;
    int fuelBought = 0;
    int missilesBought = 0;
    // Stores opened, and the offers met there: "kind:price" each, a store
    // to a line.
    int stores = 0;
    std::vector<std::string> offers;
    // What was bought at stores and in the upgrades window, in order.
    std::vector<std::string> bought;
    // Fuel and hull when the sector was left or the run ended.
    int fuelLeft = 0;
    int hullLeft = 0;
};

// A jump's fuel at a store, in scrap.
constexpr int FUEL_PRICE = 3;
// The key that closes the window on top.
constexpr int KEY_ESCAPE = 27;

const char *EndingName(Ending ending);

// A weapon that fires missiles, which no shield stops.
bool FiresMissiles(const ProjectileFactory *weapon);
// Whether the ship carries a weapon that fires missiles.
bool UsesMissiles(ShipManager &ship);
// Shots of one volley of every gun carried that fires no missiles, powered
// or not: what the enemy's shield layers are weighed against.
int GunShots(ShipManager &ship);

// Position of `item` in `list`, -1 when absent: beacons and sectors by index.
template <typename T>
int IndexOf(const std::vector<T *> &list, const T *item)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item) return int(i);
    }
    return -1;
}

class Session {
public:
    // Opens the package (ZARVEL_DAT) and reads the tables; `error` says why
    // when Ok() is false.
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool Ok() const { return ok; }
    const std::string &Error() const { return error; }

    // A world after OnInit, with no run started.
    std::unique_ptr<WorldManager> NewWorld();
    // A world with a new run of `blueprint` started from `seed`.
    std::unique_ptr<WorldManager> StartRun(unsigned int seed, const std::string &blueprint = "PLAYER_SHIP_HARD");
    // A new run of `blueprint` from `seed` in a world that may have played
    // runs before, as the program starts one from the hangar: nothing is
    // restarted but what the world's own set-up restarts.
    static bool NewRun(WorldManager &world, unsigned int seed, const std::string &blueprint = "PLAYER_SHIP_HARD");
    // Frees what a world's run holds and then the world.
    static void EndWorld(std::unique_ptr<WorldManager> &world);

    // One frame of the clock: 1/60 s.
    static void Tick();

private:
    ship_fixtures::RecordedGraphics graphics;
    bool ok = false;
    std::string error;
};

class Autopilot {
public:
    // `seed` drives the autopilot's own picks (the rooms it aims at), kept
    // apart from the game's random source.
    Autopilot(WorldManager &world, unsigned int seed);

    // One frame as the application runs it: the clock, then the paused
    // frame while a dialog is unanswered or the world's frame otherwise,
    // with the autopilot's moves around it.
    void Frame();
    // Frames until the run ends or `cap` frames have run in all.
    Ending Run(int cap);
    // Victory once the interface was told of it; defeat when the ship is
    // lost, its crew dead or the flagship at its base; else None.
    Ending Over() const;
    // What ended the run, once Over() has said it ended.
    std::string EndReason() const;

    // Called after each arrival at a beacon has been set up.
    std::function<void()> onArrival;
    // Called after each frame.
    std::function<void()> onFrame;

    std::string trace;
    int frames = 0;
    int arrivals = 0;
    int dialogsAnswered = 0;
    int shotsFired = 0;
    // System levels bought with scrap.
    int upgradesBought = 0;
    // Hull points repaired at stores.
    int repairsBought = 0;
    // Scrap taken in (never what was spent) in each sector, by sector level.
    std::vector<int> scrapBySector;
    // Each sector's economy, by sector level.
    std::vector<SectorLedger> ledger;
    // The blueprints of the hostile ships fought, once a fight, by sector
    // level; fights in hostile space and with the pursuing fleet are left
    // out: those call for the same ships again and again.
    std::vector<std::vector<std::string>> foesBySector;
    // Why the run ended: "victory", "hull", "crew", "fleet", "cap".
    std::string endReason;
    // Highest sector level reached (0 for the first sector).
    int sectorReached = 0;
    // The last sector was entered; the flagship was met at a beacon.
    bool lastSector = false;
    bool metBoss = false;
    Ending ending = Ending::None;

    // The map's beacon the ship is bound for, or null.
    Location *ChooseDestination();
    // A dialog was handed over and not yet answered.
    bool DialogPending() const;
    // A jump or wait is being chosen or under way.
    bool Busy() const { return move != Move::None; }
    // The enemy the player fights, or null.
    CompleteShip *Enemy() const;

private:
    void Line(const std::string &text);
    void AnswerDialog();
    // The player's input of this frame toward the next beacon.
    void Navigate();
    // The neighbouring sector to enter, by its place in the list.
    int NextSector() const;
    // Points at a spot of the open map, or clicks it once hovered.
    void PointAndClick(Point at, bool hovered);
    // A known store worth the detour on the way to `exit`, or null.
    Location *StoreOnTheWay(Location *exit);
    // Where to meet the flagship in the last sector: the base, when the
    // fuel allows.
    Location *MeetingPlace();
    // The way to `to`, from the ship's beacon, around the fleet's beacons
    // where there is one.
    std::vector<Location *> ClearRoute(Location *to);
    // Whether the ship stays at the beacon a while before jumping on: out
    // of a fight, its air, systems and crew are restored first.
    bool Resting();
    // The beacon itself does harm: a sun, asteroids, a storm, a pulsar or
    // defence guns (a nebula only hides).
    bool AtHazard() const;
    void CountScrap();
    // The ledger of the sector the ship is in.
    SectorLedger &Ledger();
    // A purchase written to the ledger: what, and its scrap.
    void NoteBought(const std::string &what, int scrap);
    // Whether to jump away from a hostile `foe` once the drive is charged.
    bool Flee(ShipManager &foe);
    // Why the fight with `foe` is to be left, or empty.
    std::string FleeReason(ShipManager &foe);
    void WatchFoe();
    // At the rates both hulls have fallen since the fight began, the ship
    // would be lost first.
    bool LosingTheRace(int hull, int foeHull) const;
    // The map's button, in screen coordinates.
    Point OnMap(const GenericButton &button) const;
    void FollowMove();
    void FireWeapons();
    // Drones launched and the cloak raised in a fight (autopilot_gear.cpp).
    void UseGear();
    void TendShip();
    // Lets a fire the crew cannot keep up with burn out for want of air,
    // the crew sealed in the shelter meanwhile and until the air is back; true while it does.  `beyondCrew`: a fire burns that no hand
    // could put out and live.
    bool Vent(const std::vector<CrewMember *> &own, int medbay, bool beyondCrew);
    // The room the crew wait in while the ship is vented: the medical bay
    // unless it burns, is boarded or breached, else the room the fire is
    // furthest from; -1 when none is safe.
    int Shelter(int medbay);
    // Every hand to the shelter.
    void ShelterCrew(const std::vector<CrewMember *> &own);
    // The `hands` fittest of the crew to the air supply, the rest (but the
    // pilot when `keepPilot`) to a working medical bay.
    void SendToMendAir(const std::vector<CrewMember *> &own, int medbay, int hands, bool keepPilot);
    // Scrap and choices (autopilot_spend.cpp): levels bought between fights,
    // shields and engines powered, the best choice of a dialog.
    void SpendScrap();
    void BuyPlan();
    // The upgrades window, opened by its hotkey; null when it cannot open.
    Upgrades *OpenUpgrades();
    void CloseUpgrades();
    // The middle of a button of the ship window, in screen coordinates.
    Point InShipWindow(const GenericButton &button) const;
    // Points at a button of the ship window and clicks it.
    void ClickInShipWindow(const GenericButton &button);
    // Levels and reactor bars with those bought but not yet applied.
    int LevelOf(int id);
    int ReactorSize();
    int ReactorPrice();
    int PowerWanted();
    bool BuyLevel(int id);
    bool BuyReactorBar();
    void PowerSystems();
    // The guns to power together (autopilot_spend.cpp).
    std::vector<ProjectileFactory *> GunsToPower();
    // The last powered gun gives up its bars; false when none is powered.
    bool DePowerLastGun();
    int PickChoice() const;
    // The store of the beacon (autopilot_store.cpp): opened once an arrival,
    // used, closed.
    void Shop();
    void ShopAt(Store &store);
    void BuyGear(Store &store);
    void RecordOffers(Store &store);
    void BuyDrones(Store &store);
    // The enemy room a shot aims at, with the guns firing `volleyShots`
    // shots a volley.
    int AimRoom(ShipManager &target, int rooms, int volleyShots);
    void Animate();
    void NoteArrival();

    // --- Roaming and spending (map, stores, levels) ---
    // Forgets crew orders the game did not take, so they are given again.
    void LapseRefusedOrders();
    // The next beacon of the route through the sector that sees most, or
    // null when the fuel allows no more than the shortest way to `exit`.
    Location *Roam(Location *exit);
    // Reactor bars the guns carried draw when all are powered.
    int CarriedPower();
    // The frame the crew was first found badly hurt at this beacon, or -1.
    int woundedFrom = -1;

    WorldManager &world;
    std::mt19937 picks;
    // Where the player is taking the ship: nowhere; the map asked for and
    // being used; the interface holding the destination or the ship under
    // way, until the world takes the arrival.
    enum class Move { None, Choosing, Travelling };
    Move move = Move::None;
    // The beacon chosen on the map; null for a new sector or a wait.
    Location *target = nullptr;
    bool waitChosen = false;
    // Frames the map has been open for this choice.
    int mapFrames = 0;
    int lastBossStage = -1;
    // A fight: the arrival it is fought at and the enemy's place among the
    // beacon's ships.
    using Fight = std::pair<int, int>;
    static constexpr Fight NO_FIGHT{-1, -1};
    Fight FightWith(const ShipManager &foe) const;
    // The fight whose enemy hull is watched, that hull when it last
    // changed, and that frame; the fight whose leaving was written down.
    Fight watchedFight = NO_FIGHT;
    int watchedFoeHull = -1;
    int foeHitAt = 0;
    Fight fleeNoted = NO_FIGHT;
    // The last fight whose enemy went into `foesBySector`.
    Fight foeCounted = NO_FIGHT;
    // The fight's first frame, and both hulls then.
    int fightFrom = 0;
    int fightHull = 0;
    int fightFoeHull = 0;
    // The arrival whose store was last used.
    int shoppedAt = -1;
    // Crew sent to a room that needs them, and the room.
    std::map<CrewMember *, int> sentTo;
    // Rooms burning and holed that the crew have left to burn out.
    std::set<int> forsakenRooms;
    // The health of the crew in the medical bay at the last look, and when
    // it last rose.
    float bayHealth = 0.0f;
    int bayHealedAt = 0;
    bool stationsSaved = false;
    bool backAtStations = true;
    int lastScrap = -1;
    // Fuel and missiles aboard at the last count, and those bought since.
    int lastFuel = -1;
    int lastMissiles = -1;
    int fuelJustBought = 0;
    int missilesJustBought = 0;
    // The doors stand open to let the air out of a ship on fire; the crew
    // wait in the shelter, its doors shut.
    bool venting = false;
    int shelter = -1;
    // The doors are shut again and the air refilling, the crew still in
    // the medical bay.
    bool airing = false;
    // The frame fires were first seen burning out of a fight, or -1.
    int fireFrom = -1;
    // The arrival whose rest began at frame `restFrom`, and the last one a
    // rest was written to the trace for.
    int restArrival = -1;
    int restFrom = 0;
    int restNoted = -1;
    // The arrival at which the map was found shut.
    int shutNotedAt = -1;

    // Fights: the frame the last missile was fired at the enemy's shields.
    int missileAt = -1000000;
    // The reactor's bars in a fight (autopilot_spend.cpp); the medical bay
    // keeps its bar while someone is badly hurt.
    void PowerForFight(bool badlyHurt);
    // The air supply takes power back from the guns until the air is up.
    bool airFirst = false;

    // --- More hands than berths (autopilot_crew.cpp) ---
    // The game opened the crew window and keeps it locked.
    bool CrewWindowLocked() const;
    // The window's slot of the hand worth least, or -1.
    int HandToDismiss() const;
    // This frame's pointer move or click toward dismissing that hand.
    void MakeRoom();
    // The hand being dismissed, or null.
    CrewMember *dismissing = nullptr;
};

// A whole run of the default ship from `seed`, played until it ends or
// `cap` frames have run, in a session of its own; a failure is added to the
// running test when the package or the ship cannot be had.
struct Played {
    Ending ending = Ending::None;
    std::string trace;
    int frames = 0;
    int arrivals = 0;
    int dialogs = 0;
    int shots = 0;
    int sector = 0;
    bool lastSector = false;
    bool metBoss = false;
    // The most frames spent at one beacon.
    int longestStay = 0;
    // Scrap taken in, sector by sector, and each sector's whole ledger.
    std::vector<int> scrapBySector;
    std::vector<SectorLedger> ledger;
    std::vector<std::vector<std::string>> foesBySector;
    std::string endReason;
};

// The enemy blueprint met most often in the first `sectors` sectors of
// `run` (as `foesBySector` counts them), and how often; 0 and empty for none.
std::pair<int, std::string> MostMetFoe(const Played &run, int sectors = 3);

// The ledgers of `runs`, summed sector by sector into a table for the log:
// scrap, fuel and missiles found, stores, the prices met and what was bought.
std::string LedgerTable(const std::vector<Played> &runs);

// What a test does around a run: `atStart` once the package is open and
// before the run starts, `everyFrame` after each frame, and `atEnd` once
// the run has ended, before the world and the profile are let go.
struct RunHooks {
    std::function<void()> atStart;
    std::function<void(WorldManager &)> everyFrame;
    std::function<void(WorldManager &)> atEnd;
};

// `difficulty` as the hangar sets it: 0 easy, 1 normal, 2 hard.
Played PlayRun(unsigned int seed, int cap, int difficulty = 1, const RunHooks &hooks = {});

}  // namespace autopilot
