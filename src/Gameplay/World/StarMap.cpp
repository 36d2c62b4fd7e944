// The star map model: beacons, sectors, the sector tree and the generation
// of a sector's beacon map.
#include "Gameplay/World/StarMap.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <climits>
#include <cmath>

Location::Location() : flashTracker(2.0f, true)
{
    // The draw gives 0.000 to 2.000 in steps of a thousandth: 3500 % 2001 = 1499 starts the
    // tracker at 1.499. PopulateGrid constructs a beacon before drawing its coordinates, so adding
    // or dropping a draw here would move every later beacon of a seeded map.
    flashTracker.Start(static_cast<float>(Globals::RNG.Get() % 2001) / 1000.0f);
}

int Location::GetEnvironment() const { return event ? event->environment : ENV_NONE; }

// A beacon qualifies while it is unvisited, outside nebula and fleet, not the exit and without a
// quest; a store or distress event also blocks it. A beacon with no event at all passes. AddQuest
// applies the same tests inline and additionally refuses the current beacon, so a change here
// usually belongs there too.
bool Location::CanOverride() const
{
    if (visited != 0 || nebula || beacon || dangerZone || questLoc) return false;
    return !event || (!event->pStore && !event->distressBeacon);
}

std::string Sector::TypeToString(int type)
{
    switch (type) {
    case SECTOR_CIVILIAN: return "CIVILIAN";
    case SECTOR_NEBULA: return "NEBULA";
    case SECTOR_UNKNOWN: return "UNKNOWN";
    // Covers SECTOR_HOSTILE and also any value outside the listed kinds, so the lookup key is
    // never empty.
    default: return "HOSTILE";
    }
}

StarMap::StarMap()
{
    dummyNewSector.newSector = true;
    ResourceControl &resources = ResourceControl::GlobalResources;
    // The sizes are written out here and travel with each image. GenerateNebulas uses them both to
    // decide which beacons a cloud covers and as the range of its position draws, so changing one
    // changes the maps that seeds produce.
    const struct {
        const char *name;
        int w, h;
    } small[] = {{"map/nebula_0.png", 119, 63}, {"map/nebula_1.png", 67, 110}, {"map/nebula_2.png", 89, 67},
                 {"map/nebula_3.png", 117, 108}},
      large[] = {{"map/nebula_large_0.png", 250, 234}, {"map/nebula_large_1.png", 200, 250},
                 {"map/nebula_large_2.png", 250, 200}};
    for (const auto &image : small) smallNebula.emplace_back(resources.GetImageId(image.name), image.w, image.h);
    for (const auto &image : large) largeNebula.emplace_back(resources.GetImageId(image.name), image.w, image.h);
    InitWindow();
}

StarMap::~StarMap()
{
    for (Sector *s : sectors) delete s;
    sectors.clear();
    // The hidden sector is not listed in `sectors`, so the loop above does not free it.
    delete secretSector;
    secretSector = nullptr;
    DestroyNebulas();
    DestroyWindow();
}

void StarMap::DestroyNebulas()
{
    // NebulaInfo has no destructor, so clearing the vector alone would leak the primitives.
    for (NebulaInfo &n : currentNebulas) CSurface::GL_DestroyPrimitive(n.primitive);
    currentNebulas.clear();
}

bool StarMap::LocationsConnected(Location *loc, Location *loc2)
{
    // Looking from one side is enough, because ConnectLocations records each link on both beacons.
    for (Location *l : loc->connectedLocations) {
        if (l == loc2) return true;
    }
    return false;
}

Point StarMap::PointToGrid(float x, float y)
{
    // Rounds down rather than toward zero, so a point just left of the map lands in column -1 and
    // not in column 0: -1 / 110 gives -1.
    return Point(static_cast<int>(std::floor(x / STAR_GRID_SIZE)), static_cast<int>(std::floor(y / STAR_GRID_SIZE)));
}

bool StarMap::LocationHasBoss(Location *loc)
{
    // The bossLevel test matters because GenerateMap also leaves its start-to-exit route in
    // boss_path for ordinary sectors, where bossLoc 0 would otherwise match the start beacon.
    return bossLevel && bossLoc >= 0 && bossLoc < static_cast<int>(boss_path.size()) && boss_path[bossLoc] == loc;
}

bool StarMap::LocationHasStore(Location *loc)
{
    if (!loc->event || !loc->event->pStore) return false;
    // A store does not count while the boss is at its beacon.
    return !LocationHasBoss(loc);
}

bool StarMap::LocationHasShip(Location *loc) { return loc->event && loc->event->ship.present; }

int StarMap::GetSelectedSector(int mX, int mY, int maxDist)
{
    // Brings the screen point into the coordinates of Sector::location. In the search below the
    // strict comparison lets the earlier sector win a tie and turns down one at exactly maxDist.
    Point p(mX - sectorMapOffset.x, mY - sectorMapOffset.y);
    int best = -1;
    int bestDist = maxDist;
    for (int i = 0; i < static_cast<int>(sectors.size()); i++) {
        int d = sectors[i]->location.Distance(p);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

bool StarMap::NeighboringSector(int potentialSector)
{
    // Accepts any index, including the -1 that GetSelectedSector gives for no hit.
    if (potentialSector < 0 || potentialSector >= static_cast<int>(sectors.size()) || !currentSector) return false;
    for (Sector *n : currentSector->neighbors) {
        if (n == sectors[potentialSector]) return true;
    }
    return false;
}

int StarMap::GetRandomSectorChoice()
{
    // One draw decides: 0-1 nebula (20%), 2-5 civilian (40%), 6-9 hostile (40%).
    int r = Globals::RNG.Get() % 10;
    if (r < 2) return Sector::SECTOR_NEBULA;
    if (r < 6) return Sector::SECTOR_CIVILIAN;
    return Sector::SECTOR_HOSTILE;
}

bool StarMap::AtBeacon() { return currentLoc && currentLoc->beacon; }

void StarMap::SetBossStage(int val) { bossStage = val; }

void StarMap::ModifyPursuit(int amount) { pursuitDelay += amount; }

// Quest indices, the current and chosen beacons and temp_path all refer to the beacons being
// freed, so they are reset along with them. The tile counters must return to zero as well, because
// PopulateGrid decides from them whether a tile may stay empty.
void StarMap::DeleteMap()
{
    addedQuests.clear();
    for (Location *l : locations) delete l;
    ClearStoreTrash();
    locations.clear();
    locations_grid.clear();
    potentialLoc = nullptr;
    currentLoc = nullptr;
    iEmptyTiles = 0;
    iPopulatedTiles = 0;
    iLocationCount = 0;
    bInitializedDisplay = false;
    temp_path.clear();
}

LocationEvent *StarMap::MakeEvent(const std::string &name, int level)
{
    // The generator keeps ownership, so beacons hold the result without deleting it. Callers that
    // go on to use the event test it for null.
    return EventGenerator::Generator.GetBaseEvent(name, level, false, -1);
}

// ---------------------------------------------------------------- Sector tree

Sector *StarMap::NewSector(int type, Point location, int level)
{
    Sector *sector = new Sector();
    sector->type = type;
    sector->location = location;
    sector->level = level;
    return sector;
}

Sector *StarMap::NewColumnSector(Point location, int level)
{
    return NewSector(GetRandomSectorChoice(), location, level);
}

// Builds the tree left to right, one column per level, 66 apart. In a normal run the start has
// level 0, the six drawn columns levels 1 to 6 and the final sector level 7, the value GenerateMap
// and GenerateEvents test for the boss. Infinite mode starts with ten columns and no final sector.
void StarMap::GenerateSectorMap()
{
    for (Sector *s : sectors) delete s;
    sectors.clear();
    lastSectors.clear();
    currentSector = nullptr;

    EventGenerator::Generator.ClearSectorData();
    const std::string fileName = "data/sector_data.xml";
    if (char *data = ResourceControl::GlobalResources.LoadFile(fileName)) {
        EventsParser::Parser.AddEvents(EventGenerator::Generator, data, fileName);
        // The loaded buffer belongs to the caller. If loading fails, the failure is logged and the
        // tree is still built.
        delete[] data;
    } else {
        zarvel_log("Failed to load %s\n", fileName.c_str());
    }

    delete secretSector;
    // Kept out of `sectors`, without neighbours and at level 0, so it is never picked from the
    // tree and never passes the level 7 boss test.
    secretSector = NewSector(Sector::SECTOR_CIVILIAN, Point(0, 0), 0);
    secretSector->description = EventGenerator::Generator.GetSpecificSector("CRYSTAL_HOME");

    // The drawn kind is overwritten at the end of this method, but the draw itself still counts in
    // the seeded order.
    Sector *first = NewSector(GetRandomSectorChoice(), Point(0, 75), 0);
    sectors.push_back(first);
    currentSector = first;
    lastSectors = {first};
    first->visited = true;

    for (int i = 0; i < (bInfiniteMode ? 10 : 6); i++) AddSectorColumn();

    if (!bInfiniteMode) {
        // The drawn kind is replaced, but the draw keeps later trees in step.
        Sector *last = NewSector(GetRandomSectorChoice(), Point(lastSectors.front()->location.x + 66, 75), 7);
        sectors.push_back(last);
        // Every sector of the last drawn column leads to the final one, so no branch of the tree
        // ends early.
        for (Sector *s : lastSectors) s->neighbors.push_back(last);
        lastSectors = {last};
        last->description = EventGenerator::Generator.GetSpecificSector("FINAL");
        last->type = Sector::SECTOR_HOSTILE;
    }

    // The start takes its content from STANDARD_SPACE and is then relabelled, so it shows as a
    // civilian sector whatever kind was drawn for it.
    first->description = EventGenerator::Generator.GetSpecificSector("STANDARD_SPACE");
    first->type = Sector::SECTOR_CIVILIAN;
    first->description.type = "CIVILIAN_SECTOR";
    first->description.name = TextString("sectorname_CIVILIAN_SECTOR");
    first->description.shortName = TextString("sectorname_short_CIVILIAN_SECTOR");

    UpdateSectorMap(nullptr);
}

// Appends one column to the right of lastSectors and links the two so that every old sector has a
// way forward and every new one a way in. Links join neighbouring rows only, so paths do not
// cross. With no last column it does nothing.
void StarMap::AddSectorColumn()
{
    if (lastSectors.empty()) return;
    const std::vector<Sector *> last = lastSectors;
    const int n = static_cast<int>(last.size());
    const int x = last.front()->location.x + 66;
    const int level = last.front()->level;

    int count;
    // Redraws until the column differs in size from the one before, giving 2 to 4 sectors. After a
    // single sector the first draw always passes and is then replaced by 2, yet it is still
    // consumed.
    do {
        count = Globals::RNG.Get() % 3 + 2;
    } while (count == n);
    if (n == 1) count = 2;

    // Centres the column on y = 75 with rows 50 apart: two sectors stand at 50 and 100, three at
    // 25, 75 and 125, four at 0, 50, 100 and 150.
    int y = n == 1 ? 50 : (4 - count) * 50 / 2;
    std::vector<Sector *> column;
    auto create = [&](Sector *from) {
        Sector *sector = NewColumnSector(Point(x, y), level + 1);
        y += 50;
        if (from) from->neighbors.push_back(sector);
        sectors.push_back(sector);
        column.push_back(sector);
        return sector;
    };

    // Four into two: the upper pair of old sectors shares the first new one, the lower pair the
    // second.
    if (n == 4 && count == 2) {
        Sector *a = create(last[0]);
        last[1]->neighbors.push_back(a);
        Sector *b = create(last[2]);
        last[3]->neighbors.push_back(b);
    } else if (n == 2 && count == 4) {
        // Two into four: each old sector gets two successors of its own.
        create(last[0]);
        create(last[0]);
        create(last[1]);
        create(last[1]);
    } else {
        // Sizes here differ by one. Each old sector after the first also links to the newest
        // sector of the one above. From 2 to 3, the first leads to new sectors 0 and 1, the second
        // to 1 and 2. From 3 to 2, they lead to 0, then 0 and 1, then 1.
        Sector *prev = nullptr;
        for (int i = 0; i < n; i++) {
            if (prev) last[i]->neighbors.push_back(prev);
            // When the column shrinks, the last old sector shares the previous new one and creates
            // none; without this stop the column would come out one too large.
            if (i == n - 1 && count <= n) break;
            prev = create(last[i]);
            // When the column grows, the extra sector comes from the first old one.
            if (i == 0 && n < count) prev = create(last[0]);
        }
    }

    lastSectors = column;
    // Descriptions are asked at the level of the column before.
    for (Sector *s : column) {
        s->description = EventGenerator::Generator.GetSectorDescription(Sector::TypeToString(s->type), level);
    }
}

// Scrolls the infinite tree by one column: drops what lies more than four levels behind, moves the
// rest 66 left and appends a new column. At level 6, levels 0 and 1 go. Links lead forward only,
// so no kept sector points to a deleted one. Indices into `sectors` taken before the call may no
// longer fit.
void StarMap::PushSectorColumn()
{
    if (!currentSector) return;
    const int oldest = currentSector->level - 4;
    std::vector<Sector *> kept;
    for (Sector *s : sectors) {
        if (s->level < oldest) {
            delete s;
        } else {
            s->location.x -= 66;
            kept.push_back(s);
        }
    }
    sectors = kept;
    AddSectorColumn();
}

void StarMap::UpdateSectorMap(Sector *fakeCurrent)
{
    // The flags must be cleared first, because ReachSector does not go past a sector already
    // marked.
    for (Sector *s : sectors) s->reachable = false;
    Sector *from = fakeCurrent ? fakeCurrent : currentSector;
    if (from) ReachSector(from);
}

void StarMap::ReachSector(Sector *sector)
{
    // Marked before the recursion, so a sector reached along several paths is expanded once.
    sector->reachable = true;
    for (Sector *n : sector->neighbors) {
        if (!n->reachable) ReachSector(n);
    }
}

// An index out of range leaves the current sector as it is and just refreshes reachability. The
// world level is not touched here; AdvanceWorldLevel raises it.
void StarMap::SelectNewSector(int choice)
{
    if (choice >= 0 && choice < static_cast<int>(sectors.size())) {
        currentSector = sectors[choice];
        currentSector->visited = true;
        // The current sector survives the push, which deletes only sectors more than four levels
        // older.
        if (currentSector->level > 2 && bInfiniteMode) PushSectorColumn();
    }
    UpdateSectorMap(nullptr);
}

void StarMap::StartSecretSector()
{
    // The hidden sector has no neighbours, so NeighboringSector answers false for every index
    // while it is current.
    currentSector = secretSector;
    bSecretSector = true;
    AchievementTracker::Tracker.SetAchievement("ACH_ROCK_CRYSTAL", false, true);
}

TextString StarMap::GetPotentialSectorChoiceName()
{
    const TextString none("", true);
    if (potentialSectorChoice < 0 || potentialSectorChoice >= static_cast<int>(sectors.size())) return none;
    Sector *sector = sectors[potentialSectorChoice];
    // Just the kind is revealed, and just for unvisited sectors that are not directly ahead;
    // neighbours and visited sectors give the blank text.
    if (NeighboringSector(potentialSectorChoice) || sector->visited) return none;
    switch (sector->type) {
    case Sector::SECTOR_CIVILIAN: return TextString("sector_civilian");
    case Sector::SECTOR_HOSTILE: return TextString("sector_hostile");
    case Sector::SECTOR_NEBULA: return TextString("sector_nebula");
    case Sector::SECTOR_UNKNOWN: return TextString("sector_unknown");
    default: return none;
    }
}

// worldLevel counts from 0, so the first three advances grant nothing and the fourth, to level 4,
// is the arrival in the fifth sector. The conditions are tested again on each later advance.
void StarMap::AdvanceWorldLevel()
{
    worldLevel++;
    if (worldLevel <= 3) return;
    AchievementTracker &tracker = AchievementTracker::Tracker;
    auto grant = [&](const char *name) { tracker.SetAchievement(name, false, true); };
    grant("ACH_SECTOR_5");
    // Needs ten or more.
    if (tracker.GetFlagValue("suffocated_crew") > 9) grant("ACH_LANIUS_SUFFOCATION");
    if (!tracker.GetFlag("store_repair")) grant("ACH_NO_REPAIR");
    if (!tracker.GetFlag("system_upgrade")) grant("ACH_NO_UPGRADES");
    if (!tracker.GetFlag("teleported") && !tracker.GetFlag("offensive_drone") && !tracker.GetFlag("fired_shot")) {
        grant("ACH_PACIFIST");
    }
    if (!tracker.GetFlag("reactor_upgrade")) grant("ACH_ENERGY_MANPOWER");
    if (!tracker.GetFlag("weapon_upgrade")) grant("ACH_FED_UPGRADE");
    if (worldLevel >= 7) tracker.SetSectorEight();
}

// ------------------------------------------------------ Beacon map generation

bool StarMap::runStartedSinceLaunch = false;

Location *StarMap::NewGame(bool tutorial)
{
    worldLevel = 0;
    waitedLast = false;
    bInfiniteMode = false;
    delayedQuests.clear();
    // What the run before may have left: a stay in the hidden sector, the
    // fleet held back or hurried, a wait's stranded-ship event, the flagship's
    // path turned round, its place and jump (saved on any map), the distress
    // signal on.
    bSecretSector = false;
    pursuitDelay = 0;
    fuelEventSeed = -1;
    lastEscapeEvent.clear();
    outOfFuel = false;
    bChoosingNewSector = false;
    reversedPath = false;
    bossStage = 0;
    bossLoc = 0;
    bossJumping = false;
    // Toggle flips the state, so it is called only when the signal is on; an unconditional call
    // would switch it on.
    if (distressButton.state) {
        distressButton.Toggle();
        distressAnim.Stop(false);
    }

    // The seed is drawn, stored and set before anything else is drawn, so the stored number can
    // rebuild the same tree. GenerateMap then takes its own seed from the stream that follows.
    sectorMapSeed = Globals::RNG.Get();
    Globals::RNG.SetSeed(static_cast<unsigned int>(sectorMapSeed));
    GenerateSectorMap();

    Location *first = GenerateMap(tutorial, false);
    if (tutorial) {
        first->event = MakeEvent("TUTORIAL_START", 0);
        return first;
    }

    // This event is made for its text alone: the start beacon keeps the event GenerateMap gave it
    // and has its text replaced, with a tip added below.
    LocationEvent *start = MakeEvent("START_GAME", 0);
    if (first->event) {
        if (start) first->event->text = start->text;
        std::string tip;
        if (ScoreKeeper::Keeper.firstRun && !runStartedSinceLaunch) {
            tip = Globals::Library.GetText("first_run_tip_pc");
        } else {
            tip = EventGenerator::Generator.GetTextFromList("TIPS_LIST_PC").GetText();
        }
        first->event->text += " \n \n" + tip;
    }
    runStartedSinceLaunch = true;
    return first;
}

Location *StarMap::GenerateMap(bool bTutorial, bool useOldSeed)
{
    // A new map stores its seed; with useOldSeed the stored one is used again. Seeding happens
    // once, ahead of the retry loop: a rejected map continues the same random stream, while
    // reseeding on each attempt would repeat the same rejected map forever.
    if (!useOldSeed) currentSectorSeed = Globals::RNG.Get();
    Globals::RNG.SetSeed(static_cast<unsigned int>(currentSectorSeed));
    // A load draws the sector again with the crew as saved, not as it was
    // when the sector began.
    const CrewNamesSetAside names;

    bTutorialGenerated = bTutorial;
    hoverLoc = nullptr;
    potentialLoc = nullptr;
    currentLoc = nullptr;

    dangerZone.x = DANGER_ZONE_START;
    dangerZone.y = Globals::RNG.Get() % 250 + 50;
    bMapRevealed = false;

    const bool hard = Settings::GetDifficulty() == 2;
    Location *start = nullptr;
    // Each `continue` of this outer loop throws the whole map away and builds another. The loop
    // ends once the map is connected, has an exit at a fitting distance and, in the boss sector, a
    // place for the boss to start.
    for (;;) {
        DeleteMap();
        EventGenerator::Generator.Clear();
        // Tiles are filled column by column. The order fixes both the draws and which neighbours
        // already exist when a beacon is linked.
        for (int x = 0; x < START_SIZE_X; x++) {
            for (int y = 0; y < START_SIZE_Y; y++) PopulateGrid(Point(x, y));
        }
        if (!MapConnected()) continue;

        auto beaconAt = [&](int x, int y) -> Location * {
            auto tile = locations_grid.find(Point(x, y));
            return tile == locations_grid.end() || tile->second.empty() ? nullptr : tile->second.front();
        };

        start = beaconAt(0, Globals::RNG.Get() % 4);
        // PopulateGrid cannot leave the first tile empty, so this list is never empty here and its
        // front is the beacon of tile (0, 0), still in the leftmost column.
        if (!start) start = locations.front();

        bossLevel = false;
        // Read again on each attempt, which is why the forced choice is cleared only after the
        // loop.
        if (!forceSectorChoice.empty() && currentSector) {
            currentSector->description = EventGenerator::Generator.GetSpecificSector(forceSectorChoice);
            bossLevel = forceSectorChoice == "FINAL";
        }
        if (currentSector && currentSector->level == 7 && !bInfiniteMode) bossLevel = true;
        const SectorDescription description = currentSector ? currentSector->description : SectorDescription();

        // Starts from the default rarities each time, so settings of the previous sector or of a
        // rejected attempt do not linger.
        BlueprintManager::Blueprints.ResetRarities();
        for (const auto &[name, rarity] : description.rarities) BlueprintManager::Blueprints.SetRarity(name, rarity);

        start->event = MakeEvent(description.firstEvent, worldLevel);

        // The exit and, in the boss sector, the boss's start share the attempts.
        int attempts = 0;
        Location *exit = nullptr;
        while (!exit && attempts < 16) {
            const int row = Globals::RNG.Get() % 4;
            int column = Globals::RNG.Get() % 2 + 4;
            if (bossLevel) column = hard ? Globals::RNG.Get() % 2 + 3 : Globals::RNG.Get() % 2 + 2;
            Location *candidate = beaconAt(column, row);
            // An empty tile costs no attempt, just the two draws.
            if (!candidate) continue;
            boss_path = Dijkstra(start, candidate, true);
            attempts++;
            const int length = static_cast<int>(boss_path.size());
            // The route counts both ends, so 5 beacons are 4 jumps. An ordinary exit lies at least
            // 4 jumps away, a boss sector's exactly 3, or 4 to 5 on hard.
            const bool fits = !bossLevel ? (length > 4 && length < 100)
                                         : hard ? (length > 4 && length < 7) : (length > 3 && length < 5);
            if (fits) exit = candidate;
        }
        if (!exit) continue;

        // Start and exit have their events before GenerateEvents runs, so its random placement
        // passes over them. The flag also tells GenerateNebulas to use the exit's nebula event.
        exit->beacon = true;
        exit->event = MakeEvent("FINISH_BEACON", worldLevel);
        if (exit->event) exit->event->beacon = true;

        GenerateEvents(bTutorial);

        if (bTutorial) {
            SoundControl::Sounds.StartPlaylist({"civilian", "cosmos"});
        } else {
            SoundControl::Sounds.StartPlaylist(description.musicTracks);
        }

        if (description.type == "ROCK_HOME" && crystalAlienFound) {
            for (Location *l : locations) {
                if (l->event && l->event->eventName == "ROCK_CRYSTAL_BEACON") {
                    l->questLoc = true;
                    break;
                }
            }
        }

        arrivedAtBase = 0;

        if (bossLevel) {
            // With its centre at x = 60 the fleet's normal step is 0.
            dangerZone = Point(60, 200);
            // The draw is made even if it hits the exit, which is then left unmarked.
            Location *threatened = locations[Globals::RNG.Get() % locations.size()];
            if (!threatened->beacon) threatened->fleetChanging = true;

            Location *bossStart = nullptr;
            while (!bossStart) {
                const int row = Globals::RNG.Get() % 4;
                const int column = Globals::RNG.Get() % 2 + 4;
                Location *candidate = beaconAt(column, row);
                if (!candidate) continue;
                // The last route found stays in boss_path and becomes the boss's way to the exit,
                // 3 to 5 jumps long. Attempts run on from the exit search: if that used 10, the
                // sixth failure here gives the map up.
                boss_path = Dijkstra(candidate, exit, true);
                attempts++;
                const int length = static_cast<int>(boss_path.size());
                if (length >= 4 && length <= 6) {
                    bossStart = candidate;
                } else if (attempts > 15) {
                    break;
                }
            }
            if (!bossStart) continue;

            // Index 0 of boss_path is the boss's own start beacon.
            bossLoc = 0;
            bossStart->boss = true;
            TurnIntoFleetLocation(bossStart);
            // Replaces the exit and start events set earlier, once the other beacons have theirs.
            exit->event = MakeEvent("FEDERATION_BASE", worldLevel);
            start->event = MakeEvent("LAST_STAND_START", worldLevel);
            bossJumping = false;
            bossPosition = bossStart->loc;
        }
        break;
    }

    // Has to come before the quests: AddQuest measures routes from currentLoc, which was cleared
    // above.
    TravelToLocation(start);

    std::vector<std::string> quests;
    // AddQuest may put a quest back into delayedQuests, so the loop runs over a separate list;
    // iterating the member itself would break when it grows.
    quests.swap(delayedQuests);
    for (const std::string &quest : quests) AddQuest(quest, true);

    forceSectorChoice.clear();
    waitedLast = false;
    return start;
}

void StarMap::PopulateGrid(Point grid)
{
    // A tile settled earlier, even as empty, is left alone and takes no draw.
    if (locations_grid.count(grid)) return;

    // One draw in five asks for an empty tile, granted only while settled tiles are at least five
    // times the requests. A first request after 5 tiles gives 5 / 1 = 5 and is granted; a second
    // after 9 gives 9 / 2 = 4 and gets a beacon. Refused requests still count.
    if (Globals::RNG.Get() % 5 == 0) {
        iEmptyTiles++;
        if (iPopulatedTiles / iEmptyTiles > 4) {
            // Creates an empty list, which marks the tile as settled without a beacon.
            locations_grid[grid];
            iPopulatedTiles++;
            return;
        }
    }

    std::vector<Location *> &tile = locations_grid[grid];
    Location *loc = new Location();
    // The offset of 10 to 99 within a 110 tile keeps beacons off the tile borders. In the bottom
    // row y could reach 429, hence the limit below.
    const int x = grid.x * STAR_GRID_SIZE + 10 + Globals::RNG.Get() % 90;
    int y = grid.y * STAR_GRID_SIZE + 10 + Globals::RNG.Get() % 90;
    if (y > 415) y = 415;
    // Keeps the top right beacons clear of the next-sector button.
    if (grid.x > 3 && grid.y == 0 && y < 30) y = 30;
    loc->loc = Pointf(static_cast<float>(x), static_cast<float>(y));
    locations.push_back(loc);
    tile.push_back(loc);
    iLocationCount++;

    // Only tiles already filled can link, so each pair is joined once, when its later beacon is
    // placed. The beacon's own tile is included but yields nothing, as a beacon is not linked to
    // itself.
    for (int dx = -1; dx <= 1; dx++) {
        for (int dy = -1; dy <= 1; dy++) ConnectLocations(grid, Point(grid.x + dx, grid.y + dy));
    }
    iPopulatedTiles++;
}

void StarMap::ConnectLocations(Point grid1, Point grid2)
{
    auto a = locations_grid.find(grid1);
    auto b = locations_grid.find(grid2);
    if (a == locations_grid.end() || b == locations_grid.end()) return;
    for (Location *p : a->second) {
        for (Location *q : b->second) {
            if (p == q || p->loc.Distance(q->loc) > MAX_LINK_DISTANCE) continue;
            p->connectedLocations.push_back(q);
            q->connectedLocations.push_back(p);
        }
    }
}

void StarMap::AddConnections(Location *loc)
{
    // Entered before the recursion, so the links, which run both ways, cannot send the walk back
    // and forth.
    foundMap[loc] = true;
    for (Location *n : loc->connectedLocations) {
        if (!foundMap.count(n)) AddConnections(n);
    }
}

// Walks from one beacon and compares the number reached with the total; a smaller number means
// some beacon is cut off.
bool StarMap::MapConnected()
{
    foundMap.clear();
    if (locations.empty()) return true;
    AddConnections(locations.front());
    return foundMap.size() == locations.size();
}

// Each link costs one jump. The route includes both ends, so A to C through B has size 3, and
// start equal to finish gives size 1. It is empty when finish cannot be reached or, without
// include_unknown, when either end is not known.
std::vector<Location *> StarMap::Dijkstra(Location *start, Location *finish, bool include_unknown)
{
    std::map<Location *, int> distance;
    std::map<Location *, Location *> previous;
    std::vector<Location *> queue;
    for (Location *l : locations) {
        if (!include_unknown && !l->known) continue;
        distance[l] = INT_MAX;
        previous[l] = start;
        queue.push_back(l);
    }
    distance[start] = 0;

    while (!queue.empty()) {
        Location *u = PopClosestLoc(queue, distance);
        const int du = distance[u];
        // The nearest remaining beacon being unreached means all the others are too. Leaving here
        // also keeps du + 1 below from overflowing.
        if (du == INT_MAX) return {};
        if (u == finish) break;
        for (Location *v : u->connectedLocations) {
            // Beacons left out as unknown have no distance entry and are not travelled through.
            auto dv = distance.find(v);
            if (dv != distance.end() && du + 1 < dv->second) {
                dv->second = du + 1;
                previous[v] = u;
            }
        }
    }

    if (!previous.count(finish)) return {};
    std::vector<Location *> route{finish};
    // The size limit ends the walk even if the predecessors should form a circle.
    for (Location *at = finish; at != start && route.size() <= locations.size();) {
        at = previous[at];
        route.push_back(at);
    }
    std::reverse(route.begin(), route.end());
    return route;
}

Location *StarMap::PopClosestLoc(std::vector<Location *> &locs, const std::map<Location *, int> &distances)
{
    if (locs.empty()) return nullptr;
    size_t best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < locs.size(); i++) {
        auto found = distances.find(locs[i]);
        const int d = found == distances.end() ? 0 : found->second;
        // The tie rule decides which of several equally short routes Dijkstra returns, and so the
        // boss's path; changing it would alter maps rebuilt from a seed.
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    Location *chosen = locs[best];
    locs.erase(locs.begin() + static_cast<long>(best));
    return chosen;
}

// Fills the beacons in a fixed order: nebula events with their clouds, then the sector's other
// counted events, then NEUTRAL for the rest. Beacons that already have an event keep it, except
// that a nebula may replace the exit's.
void StarMap::GenerateEvents(bool bTutorial)
{
    DestroyNebulas();
    const SectorDescription description = currentSector ? currentSector->description : SectorDescription();
    bNebulaMap = currentSector && currentSector->type == Sector::SECTOR_NEBULA;
    if (currentSector && currentSector->level == 7 && !bInfiniteMode) bossLevel = true;

    std::vector<std::pair<std::string, RandomAmount>> counts = description.eventCounts;
    std::vector<Location *> pool = locations;

    if (bTutorial) {
        for (Location *l : locations) {
            if (!l->event) l->event = MakeEvent("TUTORIAL_ENEMY", 0);
        }
        return;
    }

    std::vector<std::string> nebulaNames;
    for (auto it = counts.begin(); it != counts.end();) {
        // Entries with NEBULA in their name are taken out of the copied list, since they are
        // placed by cloud position and not by the pool.
        if (it->first.find("NEBULA") == std::string::npos) {
            ++it;
            continue;
        }
        const int n = it->second.SelectAmount();
        for (int i = 0; i < n; i++) nebulaNames.push_back(it->first);
        it = counts.erase(it);
    }
    if (!nebulaNames.empty()) GenerateNebulas(nebulaNames);

    for (const auto &[name, amount] : counts) {
        const int n = amount.SelectAmount();
        // A drawn beacon leaves the pool whether or not it was free, but only a free one counts as
        // placed. Drawing the start beacon therefore costs a draw and no event, and the loop ends
        // at the latest when the pool runs out.
        for (int placed = 0; placed < n;) {
            if (pool.empty()) return;
            const size_t index = static_cast<size_t>(Globals::RNG.Get()) % pool.size();
            Location *l = pool[index];
            pool.erase(pool.begin() + static_cast<long>(index));
            if (!l->event) {
                l->event = MakeEvent(name, worldLevel);
                placed++;
            }
        }
        if (pool.empty()) return;
    }

    for (Location *l : pool) {
        if (!l->event) l->event = MakeEvent("NEUTRAL", worldLevel);
    }
}

// Lays clouds one at a time until the names are used up, giving a random name to each uncovered
// beacon they catch. The list is taken by value because it is consumed.
void StarMap::GenerateNebulas(std::vector<std::string> names)
{
    if (names.empty()) return;
    // Six or more nebula events call for the large images.
    const std::vector<ImageDesc> &images = names.size() > 5 ? largeNebula : smallNebula;
    if (images.empty()) return;
    auto draw = [](size_t n) { return static_cast<size_t>(Globals::RNG.Get()) % n; };

    ImageDesc image = images[draw(images.size())];
    std::vector<Location *> candidates;
    for (Location *l : locations) {
        if (!l->nebula) candidates.push_back(l);
    }
    // Drops random names until at least four more beacons are free than there are names. With 7
    // beacons and 5 names, 7 < 9 and 7 < 8 each drop one, leaving 3.
    while (!names.empty() && candidates.size() < names.size() + 4) {
        names.erase(names.begin() + static_cast<long>(draw(names.size())));
    }
    if (candidates.empty()) return;

    auto centreOn = [&](Location *l, int &x, int &y) {
        x = static_cast<int>(l->loc.x - static_cast<float>(image.w / 2));
        y = static_cast<int>(l->loc.y - static_cast<float>(image.h / 2));
    };
    int x, y;
    centreOn(candidates[draw(candidates.size())], x, y);
    int misses = 0;

    do {
        bool covered = false;
        for (auto it = candidates.begin(); it != candidates.end();) {
            Location *l = *it;
            const int cx = static_cast<int>(l->loc.x);
            const int cy = static_cast<int>(l->loc.y);
            // A beacon must lie more than 5 pixels inside the image. A cloud 119 wide at x = 100
            // covers beacons from 106 to 213.
            if (!(x + 5 < cx && cx < x + image.w - 5 && y + 5 < cy && cy < y + image.h - 5)) {
                ++it;
                continue;
            }
            covered = true;
            l->nebula = true;
            if (!l->event) {
                if (names.empty()) {
                    // The cloud may cover more beacons than there are names left; the extra ones
                    // get the general event.
                    l->event = MakeEvent("NEBULA", worldLevel);
                } else {
                    const size_t pick = draw(names.size());
                    const std::string name = names[pick];
                    names.erase(names.begin() + static_cast<long>(pick));
                    l->event = MakeEvent(name, worldLevel);
                }
            } else {
                // A beacon with an event keeps it and gains the nebula environment and effect;
                // only the exit changes to its nebula version, and keeps the old event if that
                // cannot be made.
                if (l->beacon) {
                    if (LocationEvent *exitEvent = MakeEvent("FINISH_BEACON_NEBULA", worldLevel)) l->event = exitEvent;
                }
                l->event->environment = ENV_NEBULA;
                l->event->statusEffects.push_back(StatusEffect::GetNebulaEffect());
            }
            it = candidates.erase(it);
        }

        // Clouds that caught no new beacon are neither drawn nor kept as anchors for later ones.
        if (covered) {
            GL_Primitive *primitive = CSurface::GL_CreatePixelImagePrimitive(
                image.tex, static_cast<float>(x), static_cast<float>(y), static_cast<float>(image.w),
                static_cast<float>(image.h), 0.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
            currentNebulas.push_back(NebulaInfo{primitive, x, y, image.w, image.h});
        } else {
            misses++;
        }

        // The next cloud touches or overlaps a random earlier one. For a cloud at x = 200, 119
        // wide, and an image 67 wide, the draw of 0 to 185 gives x from 133 to 318. After 21
        // misses the image is centred on a free beacon instead, which is certain to cover it.
        if (misses <= 20 && !currentNebulas.empty()) {
            const NebulaInfo cloud = currentNebulas[draw(currentNebulas.size())];
            image = images[draw(images.size())];
            x = cloud.x + static_cast<int>(draw(static_cast<size_t>(cloud.w + image.w))) - image.w;
            y = cloud.y + static_cast<int>(draw(static_cast<size_t>(cloud.h + image.h))) - image.h;
        } else {
            misses = 0;
            // Every beacon taken while names remain: nothing left to cover.
            if (candidates.empty()) break;
            centreOn(candidates[draw(candidates.size())], x, y);
        }
    } while (!names.empty());
}

// Puts the quest on a random suitable beacon, replacing its event. Returns false if the event
// cannot be made or no beacon suits; in the latter case, up to world level 5, the name is kept and
// GenerateMap tries again in the next sector. Beyond that level the quest is dropped.
bool StarMap::AddQuest(const std::string &name, bool force)
{
    LocationEvent *quest = MakeEvent(name, worldLevel);
    if (!quest) return false;

    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(locations.size()); i++) {
        Location *l = locations[i];
        if (l->visited != 0 || l->nebula || l->beacon || l->dangerZone || l->questLoc || l == currentLoc) continue;
        if (l->event && (l->event->pStore || l->event->distressBeacon)) continue;
        const float distance = l->loc.Distance(Pointf(dangerZone));
        // How many jumps the fleet is away, less one.
        const int margin = static_cast<int>((distance - static_cast<float>(DANGER_ZONE_RADIUS)) / 64.0f - 1.0f);
        const int length = static_cast<int>(Dijkstra(currentLoc, l, true).size());
        // The length includes the current beacon. If the fleet's edge is 320 away, the margin is
        // 320 / 64 - 1 = 4, so a route of 3 beacons, two jumps, qualifies and one of 4 does not.
        // With force any reachable beacon will do, however close the fleet.
        if ((length >= 2 && length < margin) || (force && length >= 1)) candidates.push_back(i);
    }

    if (candidates.empty()) {
        if (worldLevel <= 5) delayedQuests.push_back(name);
        return false;
    }
    const int index = candidates[static_cast<size_t>(Globals::RNG.Get()) % candidates.size()];
    // Recorded by position, so `locations` must keep its order for as long as this entry is used.
    addedQuests.emplace_back(name, index);
    locations[index]->questLoc = true;
    locations[index]->event = quest;
    return true;
}
