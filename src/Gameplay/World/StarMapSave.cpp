// The star map's block of the run save.  It holds seeds, not maps: loading
// generates the sector tree and the current beacon map again and lays the
// saved state over them, so generation's order of draws is part of the file.
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "UserInterface/Store.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <climits>

namespace {

// Fields of the fixed part of a beacon record: visited, known, ship flag,
// fleet, fleet changing and store flag.
constexpr int MIN_BEACON_RECORD = 6 * 4;
// A quest: an empty name's length and the beacon index.
constexpr int MIN_QUEST_RECORD = 2 * 4;
// No run gets near this many sectors; a larger saved level comes from a
// damaged file.
constexpr int MAX_WORLD_LEVEL = 1000;
// Older files put the fleet this much further right.
constexpr int OLD_FLEET_SHIFT = 209;

int BytesLeft(int fd)
{
    return std::max(0, FileHelper::fileLength(fd) - FileHelper::getPosition(fd));
}

// A count read from the file, no larger than the records the rest can hold.
int BoundedCount(int fd, int minRecord)
{
    const int count = FileHelper::readInteger(fd);
    return std::clamp(count, 0, BytesLeft(fd) / minRecord);
}

// The stranded-ship seed of a file whose ship sent the distress signal but
// has not waited since its last jump; a drawn seed is never negative, and -1
// stands for none.
constexpr int SIGNAL_WITHOUT_WAIT = -2;

bool ReadFlag(int fd)
{
    return FileHelper::readInteger(fd) != 0;
}

ImageDesc ImageNamed(const std::string &name)
{
    ImageDesc image;
    if (name == "NONE") return image;
    image.tex = ResourceControl::GlobalResources.GetImageId(name);
    if (image.tex) {
        image.w = image.tex->width_;
        image.h = image.tex->height_;
    }
    return image;
}

}  // namespace

void StarMap::SaveGame(int fd)
{
    // The window marks the hovered sector choice as visited.
    if (currentSector) {
        for (Sector *next : currentSector->neighbors) next->visited = false;
    }

    const int fleetX = waiting.Running() ? dangerWaitStart : dangerZone.x;
    const int fleetY = dangerZone.y;
    int current = 0;
    if (auto it = std::find(locations.begin(), locations.end(), currentLoc); it != locations.end()) {
        current = int(it - locations.begin());
    }

    FileHelper::writeInt(fd, sectorMapSeed);
    FileHelper::writeInt(fd, currentSectorSeed);
    FileHelper::writeInt(fd, fleetX);
    FileHelper::writeInt(fd, fleetY);
    FileHelper::writeInt(fd, pursuitDelay);
    FileHelper::writeInt(fd, current);
    // The distress signal has no field of its own.  After a wait the wait's
    // flag carries it as 3 (still "set" to any reader of the flag): an
    // escape's dialog reads alike with the signal on or off, and only the
    // answer after it tells them apart.  Without a wait the flag stays 0 and
    // the seed, which nothing uses until the next wait draws a new one,
    // carries it as a value no draw gives.
    FileHelper::writeInt(fd, waitedLast ? (distressButton.state ? 3 : 1) : 0);
    FileHelper::writeInt(fd, !waitedLast && distressButton.state ? SIGNAL_WITHOUT_WAIT : fuelEventSeed);
    FileHelper::writeString(fd, lastEscapeEvent);
    FileHelper::writeInt(fd, bMapRevealed);
    FileHelper::writeInt(fd, bossLevel);
    FileHelper::writeInt(fd, bossLoc);
    FileHelper::writeInt(fd, bossJumping);
    FileHelper::writeInt(fd, reversedPath);
    FileHelper::writeInt(fd, arrivedAtBase);
    FileHelper::writeInt(fd, int(sectors.size()));
    for (const Sector *sector : sectors) FileHelper::writeInt(fd, sector->visited);
    FileHelper::writeInt(fd, worldLevel);
    FileHelper::writeInt(fd, bSecretSector);

    FileHelper::writeInt(fd, int(locations.size()));
    for (const Location *loc : locations) {
        const LocationEvent *event = loc->event;
        FileHelper::writeInt(fd, loc->visited);
        if (loc->visited != 0) {
            FileHelper::writeString(fd, loc->spaceImage);
            FileHelper::writeString(fd, loc->planetImage);
            FileHelper::writeInt(fd, loc->planet.x);
            FileHelper::writeInt(fd, loc->planet.y);
            FileHelper::writeInt(fd, loc->planet.rot);
        }
        FileHelper::writeInt(fd, loc->known);
        const bool ship = loc->visited != 0 && event && event->ship.present && event->ship.hostile;
        FileHelper::writeInt(fd, ship);
        if (ship) {
            FileHelper::writeString(fd, event->ship.name);
            FileHelper::writeString(fd, event->ship.auto_blueprint);
            FileHelper::writeInt(fd, event->ship.shipSeed);
        }
        int fleet = 0;
        if (bossLevel) {
            fleet = event ? event->fleetPosition : FLEET_NONE;
        } else {
            const float dx = loc->loc.x - float(fleetX);
            const float dy = loc->loc.y - float(fleetY);
            fleet = dx * dx + dy * dy < float(DANGER_ZONE_RADIUS_SQ) ? 1 : 0;
        }
        FileHelper::writeInt(fd, fleet);
        FileHelper::writeInt(fd, loc->fleetChanging);
        const bool store = event && event->pStore;
        FileHelper::writeInt(fd, store);
        if (store) event->pStore->SaveStore(fd);
    }

    FileHelper::writeInt(fd, int(addedQuests.size()));
    for (const auto &[name, index] : addedQuests) {
        FileHelper::writeString(fd, name);
        FileHelper::writeInt(fd, index);
    }
    FileHelper::writeInt(fd, int(delayedQuests.size()));
    for (const std::string &name : delayedQuests) FileHelper::writeString(fd, name);
}

Location *StarMap::LoadGame(int fd)
{
    const int version = Settings::settings.loadingSaveVersion;

    sectorMapSeed = FileHelper::readInteger(fd);
    currentSectorSeed = FileHelper::readInteger(fd);
    const int fleetX = FileHelper::readInteger(fd);
    const int fleetY = FileHelper::readInteger(fd);
    const int delay = FileHelper::readInteger(fd);
    fuelEventSeed = -1;
    std::string escape;
    int current = 0;
    bool waited = false;
    bool distress = false;
    if (version > 2) {
        current = FileHelper::readInteger(fd);
        // Files of an earlier writer hold 2 for a signal without a wait.
        const int waitField = FileHelper::readInteger(fd);
        waited = (waitField & ~2) != 0;
        distress = (waitField & 2) != 0;
        fuelEventSeed = FileHelper::readInteger(fd);
        if (!waited && fuelEventSeed == SIGNAL_WITHOUT_WAIT) {
            distress = true;
            fuelEventSeed = -1;
        }
        escape = FileHelper::readString(fd);
    }
    // Kept even without a wait, so a stale name from an earlier wait survives
    // the round trip as it was saved.
    lastEscapeEvent = escape;
    const bool revealed = ReadFlag(fd);
    const bool savedBossLevel = ReadFlag(fd);
    const int savedBossLoc = FileHelper::readInteger(fd);
    const bool savedBossJumping = ReadFlag(fd);
    const bool savedReversed = version > 2 ? ReadFlag(fd) : false;
    const int savedArrived = version > 3 ? FileHelper::readInteger(fd) : 0;
    const int sectorCount = BoundedCount(fd, 4);
    if (FileHelper::fileDamaged()) return nullptr;

    worldLevel = 0;
    bInfiniteMode = false;
    delayedQuests.clear();
    Globals::RNG.SetSeed(unsigned(sectorMapSeed));
    GenerateSectorMap();
    if (int(sectors.size()) != sectorCount) zarvel_log("Something went horribly wrong.. sector count doesn't match\n");
    for (int i = 0; i < sectorCount && !FileHelper::fileDamaged(); ++i) {
        const bool visited = ReadFlag(fd);
        if (i >= int(sectors.size())) continue;
        Sector *sector = sectors[i];
        sector->visited = visited;
        if (visited && sector->level > worldLevel) {
            worldLevel = sector->level;
            ScoreKeeper::Keeper.SetSector(sector->level + 1);
            currentSector = sector;
            if (worldLevel > 7) bInfiniteMode = true;
        }
    }
    if (version > 1) {
        worldLevel = FileHelper::readInteger(fd);
        if (worldLevel < 0 || worldLevel > MAX_WORLD_LEVEL) {
            FileHelper::noteDamage("Star map: world level " + std::to_string(worldLevel) + " out of range\n");
            worldLevel = 0;
        }
        bSecretSector = ReadFlag(fd);
        if (bSecretSector && secretSector) {
            secretSector->level = worldLevel;
            currentSector = secretSector;
        }
    }
    if (FileHelper::fileDamaged()) return nullptr;

    GenerateMap(false, true);

    const int beaconCount = BoundedCount(fd, MIN_BEACON_RECORD);
    if (beaconCount != int(locations.size())) {
        zarvel_log("Something went horribly wrong.. location count doesn't match\n");
    }
    if (savedBossLevel && !boss_path.empty()) {
        bossLevel = true;
        if (savedReversed) ReverseBossPath();
        const int n = int(boss_path.size());
        if (bossLoc >= 0 && bossLoc < n) boss_path[bossLoc]->boss = false;
        arrivedAtBase = savedArrived;
        bossLoc = savedBossLoc >= 0 && savedBossLoc < n ? savedBossLoc : std::max(n - 3, 0);
        bossPosition = boss_path[bossLoc]->loc;
        boss_path[bossLoc]->boss = true;
    } else if (!bossLevel) {
        // Off the flagship's sector the place means nothing, but it is the
        // file's that is saved again, not the one an earlier run left.  A
        // place off a path the map already has is a new run's.
        const bool onPath = boss_path.empty() || (savedBossLoc >= 0 && savedBossLoc < int(boss_path.size()));
        bossLoc = onPath ? savedBossLoc : 0;
    }

    // The visited beacons whose record holds no hostile ship.
    std::vector<bool> noHostileShip(locations.size(), false);
    for (int i = 0; i < beaconCount && !FileHelper::fileDamaged(); ++i) {
        Location *loc = i < int(locations.size()) ? locations[i] : nullptr;
        const int visited = FileHelper::readInteger(fd);
        std::string spaceName, planetName;
        int planetX = 0, planetY = 0, planetRot = 0;
        if (visited != 0) {
            spaceName = FileHelper::readString(fd);
            planetName = FileHelper::readString(fd);
            planetX = FileHelper::readInteger(fd);
            planetY = FileHelper::readInteger(fd);
            planetRot = FileHelper::readInteger(fd);
        }
        const bool known = ReadFlag(fd);
        const int shipFlag = FileHelper::readInteger(fd);
        std::string shipName, shipBlueprint;
        int shipSeed = 0;
        if (shipFlag == 1) {
            shipName = FileHelper::readString(fd);
            shipBlueprint = FileHelper::readString(fd);
            shipSeed = FileHelper::readInteger(fd);
        }
        const int fleet = FileHelper::readInteger(fd);
        const bool changing = ReadFlag(fd);
        const int storeFlag = FileHelper::readInteger(fd);
        if (FileHelper::fileDamaged()) break;

        if (loc) {
            loc->visited = visited;
            if (visited != 0) {
                loc->spaceImage = spaceName;
                loc->planetImage = planetName;
                loc->space = ImageNamed(spaceName);
                loc->planet = ImageNamed(planetName);
                loc->planet.x = planetX;
                loc->planet.y = planetY;
                loc->planet.rot = planetRot;
            }
            loc->known = known;
            if (LocationEvent *event = loc->event) {
                if (shipFlag == 1) {
                    ShipEvent ship = EventGenerator::Generator.GetShipEvent(shipName);
                    if (ship.present && !ship.name.empty()) {
                        event->ship = ship;
                        event->ship.auto_blueprint = shipBlueprint;
                        event->ship.shipSeed = shipSeed;
                        event->ship.hostile = true;
                    }
                } else if (visited != 0) {
                    event->ship.present = false;
                    event->ship.hostile = false;
                    noHostileShip[size_t(i)] = true;
                }
            }
            if (fleet == 1) TurnIntoFleetLocation(loc);
            if (loc->event) loc->event->fleetPosition = fleet;
            if (changing) loc->fleetChanging = true;
            // A played event is not offered again; the current beacon, reached
            // once, keeps its event for the world to resume.
            if (loc->event && visited != 0 && (visited > 1 || i != current)) loc->event->ClearEvent(false);
        }
        if (storeFlag == 1) {
            Store *store = new Store();
            storeTrash.push_back(store);
            if (loc && loc->event) loc->event->pStore = store;
            // A store block no store writes leaves the rest of the file
            // unreadable: the run is not loaded.
            if (!store->LoadStore(fd, worldLevel)) FileHelper::noteDamage("Store block of a beacon is damaged\n");
        }
    }

    const int questCount = BoundedCount(fd, MIN_QUEST_RECORD);
    for (int i = 0; i < questCount && !FileHelper::fileDamaged(); ++i) {
        const std::string name = FileHelper::readString(fd);
        const int index = FileHelper::readInteger(fd);
        if (FileHelper::fileDamaged()) break;
        if (index < 0 || index >= int(locations.size())) {
            zarvel_log("Quest %s names beacon %d of a map of %d; skipped\n", name.c_str(), index,
                       int(locations.size()));
            continue;
        }
        Location *loc = locations[index];
        if (loc->visited == 0 || index == current) {
            loc->questLoc = true;
            if (LocationEvent *event = EventGenerator::Generator.GetBaseEvent(name, worldLevel, false, -1)) {
                loc->event = event;
            }
        }
        addedQuests.emplace_back(name, index);
    }
    const int delayedCount = BoundedCount(fd, 4);
    for (int i = 0; i < delayedCount && !FileHelper::fileDamaged(); ++i) {
        std::string name = FileHelper::readString(fd);
        if (!FileHelper::fileDamaged()) delayedQuests.push_back(std::move(name));
    }

    // An old file's fleet sits further right; one the file puts at the left end
    // of the range stays there.
    const int oldFleetX = fleetX < INT_MIN + OLD_FLEET_SHIFT ? INT_MIN : fleetX - OLD_FLEET_SHIFT;
    dangerZone = Point(version <= 2 ? oldFleetX : fleetX, fleetY);
    bMapRevealed = revealed;
    pursuitDelay = delay;
    bossJumping = savedBossJumping;
    if (version <= 2) current = FileHelper::readInteger(fd);

    if (locations.empty()) {
        currentLoc = nullptr;
    } else {
        currentLoc = current >= 0 && current < int(locations.size()) ? locations[current] : locations.back();
    }
    // The stored seed rebuilds the stranded-ship event; no wait is handed
    // over again.  Any argument but -1 selects the stored seed.
    if (distressButton.state != distress && !FileHelper::fileDamaged()) {
        distressButton.Toggle();
        if (distress) {
            distressAnim.Start(0.0f);
        } else {
            distressAnim.Stop(false);
        }
    }
    if (waited && !FileHelper::fileDamaged()) {
        SetupNoFuel(fuelEventSeed == -1 ? 0 : fuelEventSeed, escape.empty() ? "NONE" : escape);
        // The stranded-ship event comes back with the ship it drew; one the
        // record holds no longer here (it jumped away, or was beaten) stays
        // gone, as the beacon's record says.
        const auto it = std::find(locations.begin(), locations.end(), currentLoc);
        if (it != locations.end() && noHostileShip[size_t(it - locations.begin())] && currentLoc->event) {
            currentLoc->event->ship.present = false;
            currentLoc->event->ship.hostile = false;
        }
    }
    return currentLoc;
}

void StarMap::ClearStoreTrash()
{
    for (Store *store : storeTrash) delete store;
    storeTrash.clear();
}
