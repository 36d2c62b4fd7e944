// The star map model: beacons, sectors, the sector tree and the generation
// of a sector's beacon map.
#include "Gameplay/World/StarMap.h"

#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"

#include <climits>
#include <cmath>

Location::Location() : flashTracker(2.0f, true)
{
    flashTracker.Start(static_cast<float>(Globals::RNG.Get() % 2001) / 1000.0f);
}

int Location::GetEnvironment() const { return event ? event->environment : ENV_NONE; }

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
    default: return "HOSTILE";
    }
}

StarMap::StarMap()
{
    dummyNewSector.newSector = true;
    InitWindow();
}

StarMap::~StarMap()
{
    for (Sector *s : sectors) delete s;
    sectors.clear();
    delete secretSector;
    secretSector = nullptr;
    DestroyNebulas();
    DestroyWindow();
}

void StarMap::DestroyNebulas()
{
    for (NebulaInfo &n : currentNebulas) CSurface::GL_DestroyPrimitive(n.primitive);
    currentNebulas.clear();
}

bool StarMap::LocationsConnected(Location *loc, Location *loc2)
{
    for (Location *l : loc->connectedLocations) {
        if (l == loc2) return true;
    }
    return false;
}

Point StarMap::PointToGrid(float x, float y)
{
    return Point(static_cast<int>(std::floor(x / STAR_GRID_SIZE)), static_cast<int>(std::floor(y / STAR_GRID_SIZE)));
}

bool StarMap::LocationHasBoss(Location *loc)
{
    return bossLevel && bossLoc >= 0 && bossLoc < static_cast<int>(boss_path.size()) && boss_path[bossLoc] == loc;
}

bool StarMap::LocationHasStore(Location *loc)
{
    if (!loc->event || !loc->event->pStore) return false;
    return !LocationHasBoss(loc);
}

bool StarMap::LocationHasShip(Location *loc) { return loc->event && loc->event->ship.present; }

int StarMap::GetSelectedSector(int mX, int mY, int maxDist)
{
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
    if (potentialSector < 0 || potentialSector >= static_cast<int>(sectors.size()) || !currentSector) return false;
    for (Sector *n : currentSector->neighbors) {
        if (n == sectors[potentialSector]) return true;
    }
    return false;
}

int StarMap::GetRandomSectorChoice()
{
    int r = Globals::RNG.Get() % 10;
    if (r < 2) return Sector::SECTOR_NEBULA;
    if (r < 6) return Sector::SECTOR_CIVILIAN;
    return Sector::SECTOR_HOSTILE;
}

bool StarMap::AtBeacon() { return currentLoc && currentLoc->beacon; }

void StarMap::SetBossStage(int val) { bossStage = val; }

void StarMap::ModifyPursuit(int amount) { pursuitDelay += amount; }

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

void StarMap::GenerateSectorMap() {}
void StarMap::AddSectorColumn() {}
void StarMap::PushSectorColumn() {}
void StarMap::UpdateSectorMap(Sector *fakeCurrent) {}
void StarMap::ReachSector(Sector *sector) {}
void StarMap::SelectNewSector(int choice) {}
void StarMap::StartSecretSector() {}
TextString StarMap::GetPotentialSectorChoiceName() { return TextString("", true); }
void StarMap::AdvanceWorldLevel() { worldLevel++; }
Location *StarMap::NewGame(bool tutorial) { return nullptr; }
Location *StarMap::GenerateMap(bool bTutorial, bool useOldSeed) { return nullptr; }
void StarMap::PopulateGrid(Point grid) {}
void StarMap::ConnectLocations(Point grid1, Point grid2) {}
void StarMap::AddConnections(Location *loc) {}
bool StarMap::MapConnected() { return false; }
std::vector<Location *> StarMap::Dijkstra(Location *start, Location *finish, bool include_unknown) { return {}; }
Location *StarMap::PopClosestLoc(std::vector<Location *> &locs, std::map<Location *, int> distances) { return nullptr; }
void StarMap::GenerateEvents(bool bTutorial) {}
void StarMap::GenerateNebulas(std::vector<std::string> names) {}
bool StarMap::AddQuest(const std::string &name, bool force) { return false; }
Sector *StarMap::NewSector(int type, Point location, int level) { return nullptr; }
