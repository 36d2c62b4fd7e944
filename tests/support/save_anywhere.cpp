#include "save_anywhere.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/ShipEvent.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Door.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/FileHelperFields.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <utility>

#include "autopilot.h"
#include "ship_fixtures.h"

namespace save_anywhere {

namespace {

using autopilot::Autopilot;
using autopilot::Ending;
using autopilot::Session;

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<Field> *watched = nullptr;

void Watch(FileHelper::FieldKind kind, int value, const std::string *text)
{
    if (watched) watched->push_back({int(kind), value, text ? *text : std::string()});
}

// What one writer puts in a file of its own, with its fields.
std::string Written(const std::function<void(int)> &writer, std::vector<Field> *fields = nullptr)
{
    const std::string path = "block.part";
    std::vector<Field> scratch;
    watched = fields ? fields : &scratch;
    FileHelper::setFieldWatcher(Watch);
    const int fd = FileHelper::createBinaryFile(path);
    writer(fd);
    EXPECT_TRUE(FileHelper::closeBinaryFile(fd));
    FileHelper::setFieldWatcher(nullptr);
    watched = nullptr;
    std::string bytes = ReadAll(path);
    std::filesystem::remove(path);
    return bytes;
}

const char *KindName(int kind)
{
    return kind == int(FileHelper::FieldKind::Int) ? "int" : kind == int(FileHelper::FieldKind::Real) ? "real" : "string";
}

bool IsInt(const Field &field, int value)
{
    return field.kind == int(FileHelper::FieldKind::Int) && field.value == value;
}

bool IsString(const Field &field)
{
    return field.kind == int(FileHelper::FieldKind::String);
}

bool IsKind(const std::vector<Field> &fields, size_t i, FileHelper::FieldKind kind)
{
    return i < fields.size() && fields[i].kind == int(kind);
}

// The enemy the save holds, as the world's save picks it.
CompleteShip *SavedEnemy(WorldManager &world)
{
    if (world.ships.empty()) return nullptr;
    CompleteShip *enemy = world.ships.front();
    const ShipManager *ship = enemy->shipManager;
    if (ship == nullptr || (ship->bDestroyed && ship->ship.DestroyedDone())) return nullptr;
    return enemy;
}

std::string IndexName(const std::string &block)
{
    return block.substr(0, block.find(' ')) + " index";
}

bool IsIndex(const std::string &block)
{
    return block.size() > 6 && block.compare(block.size() - 6, 6, " index") == 0;
}

// The index of ship block `fields` as `ship` wrote it; empty entries when
// the system records cannot be found (then no rule ties a field to them).
Block IndexBlock(const std::string &name, ShipManager &ship, const std::vector<Field> &fields)
{
    Block index;
    index.name = name;
    auto put = [&index](int kind, int key, size_t value) {
        for (const int v : {kind, key, int(value)}) index.fields.push_back({int(FileHelper::FieldKind::Int), v, {}});
    };
    const std::vector<ProjectileFactory *> weapons = ship.GetWeaponList();
    if (!weapons.empty()) put(WEAPON_FACTOR, 0, size_t(std::lround(weapons.front()->cooldownModifier * 1000.0f)));
    // The level the door system gives the doors (none: the lowest).
    ShipSystem *doorSystem = ship.GetSystem(SYSTEM_DOORS);
    const int level = doorSystem ? doorSystem->GetEffectivePower() : 0;
    if (level <= 1) put(DOOR_LEVEL, 0, Door::PLAIN_HEALTH);
    if (level >= 2 && level <= 4) put(DOOR_LEVEL, level - 1, size_t(Door::GetBaseHealth(level - 2)));
    std::vector<Door *> doors = ship.ship.vDoorList;
    doors.insert(doors.end(), ship.ship.vOuterAirlocks.begin(), ship.ship.vOuterAirlocks.end());
    for (size_t k = 0; k < doors.size(); ++k) {
        bool held = false;
        for (CrewMember *crew : CrewMemberFactory::Factory.crewMembers) {
            held = held || (crew && crew->last_door == doors[k] && !crew->AtFinalGoal());
        }
        put(DOOR_HELD, int(k), held ? 1 : 0);
        bool next = false;
        for (CrewMember *crew : CrewMemberFactory::Factory.crewMembers) {
            next = next || (crew && !crew->AtFinalGoal() && !crew->path.doors.empty() && crew->path.doors.front() == doors[k]);
        }
        put(DOOR_NEXT, int(k), next ? 1 : 0);
    }
    // The system entries: the reactor, then one per id (a 0 for a system
    // the ship lacks), each record starting with capacity, power, damage
    // and lock count.
    std::vector<std::pair<int, ShipSystem *>> entries;
    for (int id = 0; id < 16; ++id) {
        if (id == SYSTEM_ARTILLERY && !ship.artillerySystems.empty()) {
            for (ShipSystem *artillery : ship.artillerySystems) entries.emplace_back(id, artillery);
            continue;
        }
        entries.emplace_back(id, id == SYSTEM_ARTILLERY ? nullptr : ship.GetSystem(id));
    }
    constexpr size_t RECORD = 13;
    const int reactor = PowerManager::GetPowerManager(ship.iShipId)->currentPower.second;
    auto walk = [&](size_t at, std::vector<size_t> *starts) {
        if (!IsInt(fields[at], reactor)) return size_t(0);
        ++at;
        for (const auto &[id, system] : entries) {
            if (at >= fields.size()) return size_t(0);
            if (system == nullptr) {
                if (!IsInt(fields[at], 0)) return size_t(0);
                ++at;
                continue;
            }
            if (at + RECORD > fields.size()) return size_t(0);
            for (size_t j = at; j < at + RECORD; ++j) {
                if (!IsKind(fields, j, FileHelper::FieldKind::Int)) return size_t(0);
            }
            const int damage = system->healthState.second - system->healthState.first;
            if (fields[at].value != system->powerState.second || fields[at + 1].value != system->powerState.first ||
                fields[at + 2].value != damage || fields[at + 3].value != system->GetLockCount()) {
                return size_t(0);
            }
            if (starts) starts->push_back(at);
            at += RECORD;
        }
        return at;
    };
    size_t found = 0, end = 0;
    int matches = 0;
    for (size_t at = 0; at < fields.size(); ++at) {
        if (const size_t e = walk(at, nullptr)) {
            ++matches;
            found = at;
            end = e;
        }
    }
    EXPECT_EQ(matches, 1) << name << ": the system records of the ship block are not found once";
    if (matches != 1) return index;
    std::vector<size_t> starts;
    walk(found, &starts);
    size_t next = 0;
    for (const auto &[id, system] : entries) {
        if (system) put(SYSTEM_RECORD, id, starts[next++]);
    }
    size_t at = end;
    if (ship.cloneSystem) at += 3;
    if (ship.batterySystem) at += 3;
    if (ship.shieldSystem && ship.HasSystem(SYSTEM_SHIELDS)) {
        put(SHIELD_RECORD, 0, at);
        at += 12;
    }
    if (ship.cloakSystem) at += 4;
    for (int room = 0; room < int(ship.ship.vRoomList.size()); ++room) {
        put(ROOM_OXYGEN, room, at++);
        for (Spreadable *cell : ship.fireSpreader.GetSpreadables(room)) {
            const Point place = cell->GetLocation();
            put(FIRE_CELL, place.x * 4096 + place.y, at);
            put(CELL_ROOM, int(at), size_t(room));
            at += 3;
        }
        put(STATION_SLOT, room, at);
        at += 2;
    }
    const size_t breaches = ship.ship.GetHullBreaches(true).size();
    EXPECT_TRUE(at < fields.size() && IsInt(fields[at], int(breaches))) << name << ": the breach list is not found";
    at += 1 + 3 * breaches;
    for (size_t k = 0; k < doors.size(); ++k, at += 7) put(DOOR_RECORD, int(k), at);
    EXPECT_LE(at, fields.size()) << name << ": the door records run past the block";
    return index;
}

// The star map's index: the beacon record of the beacon the player is at,
// when it holds a hostile ship, found by its ship's name, blueprint and
// seed (once in the block, else left out).
Block StarIndex(WorldManager &world, const std::vector<Block> &blocks)
{
    Block index;
    index.name = "star index";
    const Location *here = world.starMap.currentLoc;
    if (here == nullptr || here->event == nullptr || !here->event->ship.present || !here->event->ship.hostile ||
        here->visited == 0) {
        return index;
    }
    const ShipEvent &ship = here->event->ship;
    for (const Block &block : blocks) {
        if (block.name != "star map") continue;
        const std::vector<Field> &f = block.fields;
        size_t found = SIZE_MAX;
        int matches = 0;
        for (size_t at = 0; at + 3 < f.size(); ++at) {
            if (IsInt(f[at], 1) && IsString(f[at + 1]) && f[at + 1].text == ship.name && IsString(f[at + 2]) &&
                f[at + 2].text == ship.auto_blueprint && IsInt(f[at + 3], ship.shipSeed)) {
                found = at;
                ++matches;
            }
        }
        if (matches != 1) continue;
        // A quest of the map names the beacon the player is at.
        const StarMap &map = world.starMap;
        const auto at = std::find(map.locations.begin(), map.locations.end(), here);
        bool quest = false;
        for (const auto &[name, beacon] : map.addedQuests) quest = quest || beacon == int(at - map.locations.begin());
        for (const int v : {int(CURRENT_SHIP_RECORD), quest ? 1 : 0, int(found)}) {
            index.fields.push_back({int(FileHelper::FieldKind::Int), v, {}});
        }
    }
    return index;
}

// The whole states being compared, for a rule that ties a record of one
// block to an entry of another.
const std::vector<Block> *comparedSaved = nullptr;
const std::vector<Block> *comparedLoaded = nullptr;
// The fields taken out after the third of a block being compared (the
// enemy's custom crew list, CrewNamesRebuilt), in the save and in the save
// of the load: the indexes count places in the block as written, the rules
// in the block as compared.
std::map<std::string, std::pair<size_t, size_t>> comparedCut;

// The entries (key, value) of kind `kind` in the index of the side of block
// `block` ("player battle": the player's), in the saved state or the load's.
std::vector<std::pair<int, int>> Placed(const std::string &block, int kind, bool loaded = false)
{
    std::vector<std::pair<int, int>> entries;
    const std::vector<Block> *blocks = loaded ? comparedLoaded : comparedSaved;
    if (blocks == nullptr) return entries;
    const std::string name = IndexName(block);
    // A place in the block as compared, when fields before it were taken out.
    const auto cut = comparedCut.find(block);
    const int less = cut == comparedCut.end() ? 0 : int(loaded ? cut->second.second : cut->second.first);
    const auto place = [less](int at) { return at >= 3 + less ? at - less : at; };
    for (const Block &index : *blocks) {
        if (index.name != name) continue;
        for (size_t e = 0; e + 2 < index.fields.size(); e += 3) {
            if (index.fields[e].value != kind) continue;
            int key = index.fields[e + 1].value, value = index.fields[e + 2].value;
            switch (kind) {
            case SYSTEM_RECORD:
            case SHIELD_RECORD:
            case ROOM_OXYGEN:
            case FIRE_CELL:
            case STATION_SLOT:
            case DOOR_RECORD:
                value = place(value);
                break;
            case CELL_ROOM:
                key = place(key);
                break;
            default:
                break;
            }
            entries.emplace_back(key, value);
        }
    }
    return entries;
}

// The key of the entry of kind `kind` whose value is `i` (a record that
// starts at field `i`), or -1.
int KeyAt(const std::string &block, int kind, size_t i)
{
    for (const auto &[key, value] : Placed(block, kind)) {
        if (size_t(value) == i) return key;
    }
    return -1;
}

// The fire cells beside the cell at field `s` (on the ship's grid, a square
// away), by their fields' index.
std::vector<size_t> CellsBeside(const std::string &block, size_t s)
{
    std::vector<size_t> beside;
    const std::vector<std::pair<int, int>> cells = Placed(block, FIRE_CELL);
    int place = -1;
    for (const auto &[key, value] : cells) {
        if (size_t(value) == s) place = key;
    }
    if (place < 0) return beside;
    const int x = place / 4096, y = place % 4096;
    for (const auto &[key, value] : cells) {
        const int dx = std::abs(key / 4096 - x), dy = std::abs(key % 4096 - y);
        if (dx + dy > 0 && dx <= 35 && dy <= 35 && (dx == 0 || dy == 0)) beside.push_back(size_t(value));
    }
    return beside;
}

// Whether field `i` of `block` lies in the record starting at an entry of
// kind `kind` that is `length` fields long; the record's start, or SIZE_MAX.
size_t RecordAround(const std::string &block, int kind, size_t i, size_t length)
{
    for (const auto &[key, value] : Placed(block, kind)) {
        if (size_t(value) <= i && i < size_t(value) + length) return size_t(value);
    }
    return SIZE_MAX;
}

}  // namespace

std::vector<Block> SaveBlocks(WorldManager &world)
{
    world.SaveGame();
    const std::string file = ReadAll(FileHelper::getSaveFile());
    const std::vector<Block> blocks = WrittenBlocks(world);
    std::string joined;
    for (const Block &block : blocks) joined += block.bytes;
    EXPECT_EQ(joined.size(), file.size()) << "the blocks do not make the file the world saves";
    EXPECT_TRUE(joined == file) << "the blocks do not make the file the world saves";
    return blocks;
}

std::vector<Block> WrittenBlocks(WorldManager &world)
{
    std::vector<Block> blocks;
    auto add = [&blocks](const std::string &name, const std::function<void(int)> &writer) {
        Block block;
        block.name = name;
        block.bytes = Written(writer, &block.fields);
        blocks.push_back(std::move(block));
    };
    ShipManager *player = world.playerShip->shipManager;
    add("header", [](int fd) {
        FileHelper::writeInt(fd, 11);
        FileHelper::writeInt(fd, Globals::RNG.GetUseSysRand() ? 1 : 0);
        FileHelper::writeInt(fd, Settings::GetDlcEnabled() ? 1 : 0);
    });
    add("score", [](int fd) { ScoreKeeper::Keeper.SaveGame(fd); });
    // The run flags end the score block.
    Block flags;
    flags.name = "run flags";
    flags.bytes = Written([](int fd) { AchievementTracker::Tracker.SaveGame(fd); }, &flags.fields);
    Block &score = blocks.back();
    EXPECT_TRUE(score.bytes.size() >= flags.bytes.size() &&
                score.bytes.compare(score.bytes.size() - flags.bytes.size(), flags.bytes.size(), flags.bytes) == 0);
    score.bytes.resize(score.bytes.size() - flags.bytes.size());
    score.fields.resize(score.fields.size() - std::min(score.fields.size(), flags.fields.size()));
    blocks.push_back(std::move(flags));
    add("player ship", [player](int fd) { player->ExportShip(fd); });
    add("cargo", [&world](int fd) { world.commandGui->ExportData(fd); });
    add("star map", [&world](int fd) { world.starMap.SaveGame(fd); });
    add("encounter", [&world](int fd) { world.currentShipEvent.Save(fd); });
    add("event chain", [&world](int fd) {
        FileHelper::writeString(fd, world.generatedEvent);
        FileHelper::writeInt(fd, world.lastMainText.IsLiteral() ? 1 : 0);
        FileHelper::writeString(fd, world.lastMainText.GetData());
        FileHelper::writeInt(fd, world.lastSelectedCrewSeed);
        FileHelper::writeInt(fd, int(world.choiceHistory.size()));
        for (int entry : world.choiceHistory) FileHelper::writeInt(fd, entry);
    });
    CompleteShip *enemy = SavedEnemy(world);
    add("enemy flag", [enemy](int fd) {
        FileHelper::writeInt(fd, enemy ? 1 : 0);
        if (enemy) FileHelper::writeInt(fd, enemy->IsBoss() ? 1 : 0);
    });
    if (enemy) {
        add("enemy ship", [enemy](int fd) { enemy->shipManager->ExportShip(fd); });
        add("enemy AI", [enemy](int fd) { enemy->shipAI.Save(fd); });
    }
    add("space", [&world](int fd) { world.space.SaveSpace(fd); });
    add("player battle", [player](int fd) { player->ExportBattleState(fd); });
    if (enemy) add("enemy battle", [enemy](int fd) { enemy->shipManager->ExportBattleState(fd); });
    add("player boarders", [&world](int fd) { world.playerShip->SaveState(fd); });
    if (enemy) add("enemy boarders", [enemy](int fd) { enemy->SaveState(fd); });
    add("auto-fire", [&world](int fd) { world.commandGui->combatControl.SaveState(fd); });
    add("boss", [&world](int fd) { world.bossShip->SaveBoss(fd); });
    blocks.push_back(StarIndex(world, blocks));
    const std::vector<std::pair<std::string, CompleteShip *>> sides = {{"player ship", world.playerShip},
                                                                       {"enemy ship", enemy}};
    for (const auto &[side, ship] : sides) {
        if (ship == nullptr) continue;
        for (const Block &block : std::vector<Block>(blocks)) {
            if (block.name == side) blocks.push_back(IndexBlock(IndexName(side), *ship->shipManager, block.fields));
        }
    }
    return blocks;
}

namespace {

// Field `i` of a battle block read as part of a weapon record: charge,
// cooldown, sub-charge and its cooldown (reals), boost, charge level, the two
// aiming lists (a count, then points), auto-fire, fire when ready, target; the
// sprite's running, loop, frame, progress (a real).  The index of the sprite's
// frame when the fields around `i` have that shape, else 0.
size_t WeaponSpriteFrame(const std::string &block, const std::vector<Field> &fields, size_t i)
{
    if (block.find("battle") == std::string::npos) return 0;
    const size_t frame = IsKind(fields, i, FileHelper::FieldKind::Real) ? i - 1 : i;
    if (frame < 13 || frame + 6 >= fields.size()) return 0;
    using K = FileHelper::FieldKind;
    const bool shape = IsKind(fields, frame - 13, K::Real) && IsKind(fields, frame - 12, K::Real) &&
                       IsKind(fields, frame - 11, K::Real) && IsKind(fields, frame - 10, K::Real) &&
                       IsKind(fields, frame, K::Int) && IsKind(fields, frame + 1, K::Real) &&
                       IsKind(fields, frame + 5, K::Real) && IsKind(fields, frame + 6, K::Int);
    return shape ? frame : 0;
}

// Field `i` is a weapon record's sprite frame one back after the load, its
// progress within a thousandth, at the start of a frame of some count: the
// progress, cut to whole thousandths, read back just below that start.
bool SpriteFrameCutBack(const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after,
                        size_t i)
{
    if (i == 0 || WeaponSpriteFrame(block, fields, i) != i || after.size() != fields.size()) return false;
    const int was = fields[i].value, progress = after[i + 1].value;
    if (after[i].value != was - 1 || std::abs(progress - fields[i + 1].value) > 1) return false;
    for (int frames = was; frames <= 64; ++frames) {
        const double start = 1000.0 * was / frames;
        if (start > progress && start <= progress + 1) return true;
    }
    return false;
}

// Whether field `i` of a battle block is a weapon record's charge time:
// the record around it has the shape WeaponSpriteFrame reads.
bool IsChargeTime(const std::string &block, const std::vector<Field> &fields, size_t i)
{
    return IsKind(fields, i, FileHelper::FieldKind::Real) && WeaponSpriteFrame(block, fields, i + 12) == i + 12;
}

// Field `i` of a ship block as a system record's power: the capacity before
// it, then damage, lock count, lock time, repair, damage progress, battery,
// hack level, hacked, and the power cap, loss and divide.  True when it is a
// shield's odd bar that only a limit left it (the power equals the most the
// limit allows, and that is odd) and the save of the load has dropped it.
bool OddShieldBarDropped(const std::vector<Field> &fields, const std::vector<Field> &after, size_t i)
{
    if (i < 1 || i + 11 >= fields.size() || after.size() != fields.size()) return false;
    for (size_t j = i - 1; j <= i + 11; ++j) {
        if (!IsKind(fields, j, FileHelper::FieldKind::Int)) return false;
    }
    const int capacity = fields[i - 1].value, power = fields[i].value, damage = fields[i + 1].value;
    const int lock = fields[i + 2].value, battery = fields[i + 6].value, hack = fields[i + 7].value;
    const int cap = fields[i + 9].value, loss = fields[i + 10].value, divide = fields[i + 11].value;
    const bool limited = cap <= 7 || loss > 0 || divide > 1;
    const int most = std::min(cap <= 7 ? std::max(cap, 0) : capacity, capacity - damage - loss);
    return limited && lock == 0 && hack < 2 && battery == 0 && power % 2 != 0 && power == most &&
           after[i].value == power - 1 && after[i - 1].value == capacity;
}

// Field `i` of a ship block as a system record's power (the record laid out
// as OddShieldBarDropped reads it), of a system no bigger than a subsystem
// grows (three levels): true when the save of the load has it at the most
// its health and limits allow, and the first save did not, all else of the
// record alike and no lock, battery or hack holding it.
bool SubsystemPowerCaughtUp(const std::vector<Field> &fields, const std::vector<Field> &after, size_t i)
{
    if (i < 1 || i + 11 >= fields.size() || after.size() != fields.size()) return false;
    for (size_t j = i - 1; j <= i + 11; ++j) {
        if (!IsKind(fields, j, FileHelper::FieldKind::Int) || !IsKind(after, j, FileHelper::FieldKind::Int)) return false;
        if (j != i && fields[j].value != after[j].value) return false;
    }
    const int capacity = fields[i - 1].value, damage = fields[i + 1].value, lock = fields[i + 2].value;
    const int battery = fields[i + 6].value, hack = fields[i + 7].value;
    const int cap = fields[i + 9].value, loss = fields[i + 10].value, divide = fields[i + 11].value;
    if (capacity < 1 || capacity > 3 || damage < 0 || damage > capacity || divide < 1 || loss < 0) return false;
    const int most = std::max(0, std::min(cap <= 7 ? std::max(cap, 0) : capacity, capacity - damage - loss));
    return lock == 0 && battery == 0 && hack < 2 && fields[i].value != most && after[i].value == most;
}

// A fire cell (damage, start timer, death timer) from field `s` that burned
// with its death timer under a second (written 0) and is out after the load:
// no damage, no death timer, and a start timer that is 0 or a fresh draw.
bool FireRunOut(const std::vector<Field> &fields, const std::vector<Field> &after, size_t s)
{
    if (s + 2 >= fields.size() || after.size() != fields.size()) return false;
    for (size_t j = s; j <= s + 2; ++j) {
        if (!IsKind(fields, j, FileHelper::FieldKind::Int) || !IsKind(after, j, FileHelper::FieldKind::Int)) return false;
    }
    const int start = after[s + 1].value;
    return fields[s].value > 0 && fields[s].value <= 100 && fields[s + 1].value == 0 && fields[s + 2].value == 0 &&
           after[s].value == 0 && after[s + 2].value == -1 && (start == 0 || (start >= 10 && start <= 49));
}

// The weapons' charge time factor of the side of `block`, saved or loaded
// (1000: no gunner's bonus).
int WeaponFactor(const std::string &block, bool loaded)
{
    for (const auto &[key, value] : Placed(block, WEAPON_FACTOR, loaded)) return value;
    return 1000;
}

// A weapon record's charge time (field `i`, `a` then `b`) without its
// gunner's bonus after the load: the weapons took it in the saved world,
// and the load's update, where the weapons take their charge time before
// the crew's pass counts the manning, left it off.
bool GunnerBonusLate(const std::string &block, const std::vector<Field> &fields, size_t i, const Field &a,
                     const Field &b)
{
    const int saved = WeaponFactor(block, false);
    return IsChargeTime(block, fields, i) && saved < 1000 && WeaponFactor(block, true) == 1000 &&
           std::abs(float(b.value) * float(saved) / 1000.0f - float(a.value)) <= 2.0f;
}

// A weapon record's charge time with its gunner's bonus at once after the
// load: none in the saved world (the gunner repairing at the station), the
// load's weapons took it (the repair is not saved).
bool GunnerBonusAtOnce(const std::string &block, const std::vector<Field> &fields, size_t i, const Field &a,
                       const Field &b)
{
    const int loaded = WeaponFactor(block, true);
    return IsChargeTime(block, fields, i) && WeaponFactor(block, false) == 1000 && loaded < 1000 &&
           std::abs(float(a.value) * float(loaded) / 1000.0f - float(b.value)) <= 2.0f;
}

// Field `i` of a battle block as a weapon's charge, its charge time after
// it: true when the save of the load has the charge time moved by a
// gunner's bonus (lost or given) and the charge moved with it in the same
// ratio, as a new charge time moves the charge it holds.
bool ChargeScaledWithItsTime(const std::string &block, const std::vector<Field> &fields,
                             const std::vector<Field> &after, size_t i)
{
    using K = FileHelper::FieldKind;
    if (block.find("battle") == std::string::npos || after.size() != fields.size()) return false;
    if (!IsChargeTime(block, fields, i + 1) || !IsKind(after, i, K::Real) || !IsKind(after, i + 1, K::Real)) {
        return false;
    }
    // The charge time itself moved by one of the two rules of the gunner's
    // bonus.
    if (!GunnerBonusLate(block, fields, i + 1, fields[i + 1], after[i + 1]) &&
        !GunnerBonusAtOnce(block, fields, i + 1, fields[i + 1], after[i + 1])) {
        return false;
    }
    const float charge = float(fields[i].value), time = float(fields[i + 1].value);
    const float chargeAfter = float(after[i].value), timeAfter = float(after[i + 1].value);
    if (charge <= 0.0f || time <= 0.0f || charge > time) return false;
    bool bonus = false;
    for (const float factor : {0.9f, 0.85f, 0.8f}) {
        bonus = bonus || std::abs(timeAfter * factor - time) <= 2.0f || std::abs(time * factor - timeAfter) <= 2.0f;
    }
    return bonus && std::abs(charge * timeAfter / time - chargeAfter) <= 2.0f;
}

// The index of the shields' power in the ship block of `block`'s side, or
// SIZE_MAX when the ship has no shields.
size_t ShieldPower(const std::string &block)
{
    for (const auto &[id, at] : Placed(block, SYSTEM_RECORD)) {
        if (id == SYSTEM_SHIELDS) return size_t(at) + 1;
    }
    return SIZE_MAX;
}

// The air of the room of the fire cell at field `cell`, in the first save.
int AirOf(const std::string &block, const std::vector<Field> &fields, size_t cell)
{
    const int room = [&] {
        for (const auto &[at, r] : Placed(block, CELL_ROOM)) {
            if (size_t(at) == cell) return r;
        }
        return -1;
    }();
    for (const auto &[r, at] : Placed(block, ROOM_OXYGEN)) {
        if (r == room && size_t(at) < fields.size()) return fields[size_t(at)].value;
    }
    return 100;
}

// Whether field `i` of the star map block is the ship seed of the record
// of the beacon the player is at, a quest's.
bool QuestShipSeed(const std::string &block, const std::vector<Field> &fields, size_t i, const Field &a)
{
    if (block != "star map" || a.kind != int(FileHelper::FieldKind::Int)) return false;
    for (const auto &[quest, at] : Placed(block, CURRENT_SHIP_RECORD)) {
        if (quest == 1 && size_t(at) + 3 == i && i < fields.size()) return true;
    }
    return false;
}

// A rule of the table: whether field `i` of block `block`, `a` in the first
// save and `b` in the save of its load, is that change.
struct Rule {
    Allowance allowance;
    std::function<bool(const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after,
                       size_t i, const Field &a, const Field &b)>
        applies;
};

const std::vector<Rule> &Rules()
{
    static const std::vector<Rule> rules = {
        {{"a real cut by the encoding",
          "a real is stored as the whole thousandths of its value; read back, the nearest float below can lose "
          "one more thousandth when it is stored again",
          40},
         [](const std::string &, const std::vector<Field> &, const std::vector<Field> &, size_t, const Field &a, const Field &b) {
             return a.kind == int(FileHelper::FieldKind::Real) && b.kind == a.kind && a.value - b.value == 1;
         }},
        {{"a negative real cut toward zero by the encoding",
          "the whole thousandths of a real are cut toward zero: read back, a negative value's float can lie a "
          "hair above it, and stored again it loses one thousandth toward zero",
          10},
         [](const std::string &, const std::vector<Field> &, const std::vector<Field> &, size_t, const Field &a, const Field &b) {
             return a.kind == int(FileHelper::FieldKind::Real) && b.kind == a.kind && a.value < 0 && b.value - a.value == 1;
         }},
        {{"a fleet beacon's ship seed",
          "the map keeps only the names of a fleet beacon's ship; loading turns the beacon into a fleet beacon "
          "again, which draws its ship a new seed",
          120},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, const Field &a, const Field &) {
             // The beacon record: ship flag 1, the ship's name and auto
             // blueprint, its seed, then the fleet value 1.
             return block == "star map" && a.kind == int(FileHelper::FieldKind::Int) && i >= 3 &&
                    i + 1 < fields.size() && IsString(fields[i - 1]) && IsString(fields[i - 2]) &&
                    IsInt(fields[i - 3], 1) && IsInt(fields[i + 1], 1);
         }},
        {{"the quest beacon's ship, drawn anew",
          "a quest's beacon that is the one the player is at is given its quest's event anew as the map loads, and "
          "with it a ship of a new seed in place of the one the beacon's record holds; the ship met there comes back "
          "from the enemy's own blocks, and leaving the beacon puts that ship's record back in it",
          10},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i,
            const Field &a, const Field &) { return QuestShipSeed(block, fields, i, a); }},
        // Applied to the star map block before its fields are compared
        // (NamelessShipDropped); listed for its bound.
        {{"a nameless hostile ship record dropped",
          "a ship an event's choice brings at a beacon marks the beacon's own ship present, and a hostile fight "
          "hostile, with no name; its record cannot name a ship, so the load leaves the beacon's event as generated, "
          "without it, and the save of the load has no record; the ship itself comes back from the enemy's own "
          "blocks, and leaving the beacon puts its record back in it",
          10},
         [](const std::string &, const std::vector<Field> &, const std::vector<Field> &, size_t, const Field &,
            const Field &) { return false; }},
        {{"a cloak locked until released, back as a timed lock",
          "a load gives a cloaking system saved with a lock count of -1 (locked until released) a timed lock of 4 "
          "periods in its place",
          10},
         [](const std::string &block, const std::vector<Field> &, const std::vector<Field> &, size_t i, const Field &a,
            const Field &b) {
             // The lock count of the cloaking system's record.
             return block.find("ship") != std::string::npos && i >= 3 &&
                    KeyAt(block, SYSTEM_RECORD, i - 3) == SYSTEM_CLOAKING && IsInt(a, -1) && IsInt(b, 4);
         }},
        {{"a weapon sprite's frame, from its progress cut by the encoding",
          "a running sprite's frame follows its progress, which is stored in whole thousandths cut toward zero: a "
          "progress within a thousandth above the start of a frame reads back below it, and the load's own update "
          "shows the frame before",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &, const Field &) {
             return SpriteFrameCutBack(block, fields, after, i);
         }},
        {{"the player's arrival jump",
          "the ship block's jumping flag makes only an enemy leave when loaded; the player's ship is rebuilt at "
          "the beacon, its arrival over",
          30},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, const Field &a, const Field &b) {
             // After the names, the custom crew (a count and two strings
             // each), the hostile flag and the jump charge.
             return block == "player ship" && fields.size() > 3 && i == 6 + 2 * size_t(std::max(0, fields[3].value)) &&
                    IsInt(a, 1) && IsInt(b, 0);
         }},
        {{"a manned weapon's charge time, a frame late",
          "the load ends with one update of each ship; manning is counted from the crew at their stations as it "
          "runs, so a weapon's charge time takes its gunner's bonus again on the next frame",
          60},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, const Field &a, const Field &b) {
             return GunnerBonusLate(block, fields, i, a, b);
         }},
        {{"a gunner's charge time, its repair not saved",
          "a crew member repairing at a station does not man it, and the crew record holds no repair: the load "
          "finds the gunner idle, and the load's update gives the weapon's charge time its bonus at once",
          30},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, const Field &a, const Field &b) {
             return GunnerBonusAtOnce(block, fields, i, a, b);
         }},
        {{"a manned weapon's charge, moved with its charge time",
          "a weapon keeps the share of its charge when its charge time changes; the charge time that takes or "
          "loses its gunner's bonus a frame late (the rules above) moves the charge with it, and the frame that "
          "puts the charge time back puts the charge back at the same share, before it charges further",
          60},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &, const Field &) { return ChargeScaledWithItsTime(block, fields, after, i); }},
        {{"a repairing crew member sent to its room's station",
          "the crew record holds no repair or fire fight: a crew member at it away from the room's station is "
          "idle after the load, and the load's update sends it to the empty station, in the same room, before "
          "it has moved",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &a, const Field &b) {
             // A crew record: long name, species, drone flag, health, x, y,
             // room, slot, owner.
             using K = FileHelper::FieldKind;
             if (block.find("ship") == std::string::npos || i < 7 || i + 1 >= fields.size()) return false;
             if (!IsKind(fields, i - 7, K::String) || !IsKind(fields, i - 6, K::String)) return false;
             for (size_t j = i - 5; j <= i + 1; ++j) {
                 if (!IsKind(fields, j, K::Int) || !IsKind(after, j, K::Int)) return false;
             }
             const bool samePlace = fields[i - 3].value == after[i - 3].value &&
                                    fields[i - 2].value == after[i - 2].value && fields[i - 1].value == after[i - 1].value;
             if (!IsInt(fields[i - 5], 0) || fields[i - 4].value <= 0 || !samePlace || a.value < 0) return false;
             // The slot it is sent to is its room's station.
             for (const auto &[room, at] : Placed(block, STATION_SLOT)) {
                 if (room == fields[i - 1].value) return b.value >= 0 && IsInt(fields[size_t(at)], b.value);
             }
             return false;
         }},
        {{"a fire's start timer under a second, drawn anew",
          "a fire cell's timers are stored as their whole parts: a start timer under a second is written as 0, "
          "which the fire's next update, the load's own, takes as not started and draws afresh (10 to 49 s)",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &a, const Field &b) {
             // A fire cell: damage, start timer, death timer.
             using K = FileHelper::FieldKind;
             if (block.find("ship") == std::string::npos || i < 1 || i + 1 >= fields.size()) return false;
             if (!IsKind(fields, i - 1, K::Int) || !IsKind(fields, i + 1, K::Int) || a.kind != int(K::Int)) return false;
             if (!(fields[i - 1].value == 0 && after[i - 1].value == 0 && fields[i + 1].value == -1 &&
                   after[i + 1].value == -1 && a.value == 0 && b.value >= 10 && b.value <= 49)) {
                 return false;
             }
             // Only a cell with a burning neighbour draws a start timer.
             for (const size_t beside : CellsBeside(block, i - 1)) {
                 if (fields[beside].value > 0 || after[beside].value > 0) return true;
             }
             return false;
         }},
        {{"a door's level, caught up with its door system by the load's update",
          "the doors take their level (blast level and base health) from the door system's power, with its "
          "manning, in their ship's update: a manning counted a frame late, or a ship whose update stood, leaves "
          "a saved door at an earlier level, and the load ends with one update of each ship, which sets each door "
          "to the level its door system gives",
          800},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &, const Field &) {
             // A door record: base health, health, last base, open, fake
             // open, blast level, hacked; the base and the last base move
             // together, with the blast level, on a ship whose door system
             // is manned, and the health with them as a level change
             // rescales it (whole stays whole, a damaged door keeps its share).
             const size_t s = RecordAround(block, DOOR_RECORD, i, 7);
             if (s == SIZE_MAX || (i != s && i != s + 1 && i != s + 2 && i != s + 5) || s + 6 >= fields.size()) {
                 return false;
             }
             if (!IsInt(fields[s + 6], 0) || !IsInt(after[s + 6], 0)) return false;
             const int oldBase = fields[s].value, oldHealth = fields[s + 1].value;
             const int newBase = after[s].value, newHealth = after[s + 1].value;
             const bool health =
                 oldBase > 0 && (oldHealth >= oldBase
                                     ? newHealth == newBase
                                     : newHealth == int(float(newBase) * (float(oldHealth) / float(oldBase))));
             if (!health) return false;
             // The load's door at the level its door system gives (blast
             // level, base health), the saved one at another.
             for (const auto &[blast, base] : Placed(block, DOOR_LEVEL, true)) {
                 const bool given = after[s].value == base && after[s + 2].value == base && after[s + 5].value == blast;
                 const bool other = fields[s].value == fields[s + 2].value &&
                                    (fields[s].value != base || fields[s + 5].value != blast);
                 if (given && other) return true;
             }
             return false;
         }},
        {{"a door held open for a passing crew member",
          "a door's fake-open flag is saved but not its timer, which a built door starts at 1000 s: the load's "
          "update closes it at once, and a hand standing in the doorway opens it again",
          30},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i,
            const Field &a, const Field &b) {
             // A door record's held-open flag (base health, health, last
             // base, open, held open, blast level, hacked): closed by the
             // load with no hand in the doorway, or opened by a hand in it.
             const size_t s = RecordAround(block, DOOR_RECORD, i, 7);
             if (s == SIZE_MAX || i != s + 4) return false;
             const int door = KeyAt(block, DOOR_RECORD, s);
             bool held = false;
             for (const auto &[key, value] : Placed(block, DOOR_HELD, true)) held = held || (key == door && value == 1);
             return (IsInt(a, 1) && IsInt(b, 0) && !held) || (IsInt(a, 0) && IsInt(b, 1) && held);
         }},
        {{"a shield's odd bar, dropped by the load's update",
          "the systems of a jumping ship stand still; a limit of an odd number of bars that comes with the "
          "arrival leaves the shields their odd bar until their next frame drops it (a layer takes two); a save "
          "at the arrival holds it, and the load ends with one update of each ship, which is that frame",
          10},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &a, const Field &b) {
             if (block.find("ship") == std::string::npos || a.kind != int(FileHelper::FieldKind::Int)) return false;
             // The shields' own record: its power, or the layers up in the
             // shield record, which follow the bars.
             const size_t power = ShieldPower(block);
             if (power == SIZE_MAX || !OddShieldBarDropped(fields, after, power)) return false;
             return i == power ||
                    (KeyAt(block, SHIELD_RECORD, i) == 0 && b.value < a.value && b.value == after[power].value / 2);
         }},
        {{"a weapon's sprite left at its charge by a jump",
          "the systems of a jumping ship stand still while the jump empties each weapon's charge; a save at the "
          "arrival holds the sprite at the frame of the old charge until the weapon's next frame, and the load "
          "ends with one update of each ship, which is that frame and shows the empty charge",
          50},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &, const Field &) {
             const size_t frame = WeaponSpriteFrame(block, fields, i);
             if (frame == 0) return false;
             const bool emptyCharge = fields[frame - 13].value == 0 && fields[frame - 8].value == 0 &&
                                      fields[frame - 7].value == 0 && fields[frame - 6].value == 0;
             const bool notFiring = fields[frame + 6].value == 0 && after[frame + 6].value == 0;
             return emptyCharge && notFiring && fields[frame].value > 0 && after[frame].value == 0 &&
                    after[frame + 1].value == 0;
         }},
        {{"a weapon's sprite put back at its charge after a switch-off",
          "a weapon switched off sets its sprite to the first frame in that frame's update, and the next update "
          "draws it again at the frame its charge gives; a save in between holds the first frame, and the load "
          "ends with one update of each ship, which is the next",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &, const Field &) {
             if (after.size() != fields.size()) return false;
             const size_t frame = WeaponSpriteFrame(block, fields, i);
             if (frame == 0) return false;
             const int charge = fields[frame - 13].value, cooldown = fields[frame - 12].value;
             const bool charging = charge > 0 && charge < cooldown && after[frame - 13].value == charge &&
                                   fields[frame - 8].value == 0 && fields[frame - 7].value == 0;
             const bool notFiring = fields[frame + 6].value == 0 && after[frame + 6].value == 0;
             return charging && notFiring && fields[frame].value == 0 && fields[frame + 1].value == 0 &&
                    after[frame].value > 0;
         }},
        {{"a subsystem's power, a frame late",
          "the helm, sensors and doors take their bars from their health and limits in their own frame: a hit "
          "after it, or a jump's end after the ship's shrunk reactor took their bars while the systems of the "
          "jumping ship stood still, shows on the next frame, and the load ends with one update of each ship, "
          "which is that frame",
          15},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &, const Field &) {
             if (block.find("ship") == std::string::npos || i == 0) return false;
             const int id = KeyAt(block, SYSTEM_RECORD, i - 1);
             const bool subsystem = id == SYSTEM_PILOT || id == SYSTEM_SENSORS || id == SYSTEM_DOORS ||
                                    id == SYSTEM_BATTERY;
             return subsystem && SubsystemPowerCaughtUp(fields, after, i);
         }},
        {{"a shield's layers above its bars, a frame late",
          "the systems of a jumping ship stand still: the bars the ship's shrunk reactor takes from the shields "
          "during the jump leave the layers up as they were until the shields' next frame, as they leave the "
          "helm's and doors' bars; a save at the arrival holds them, and the load's update of each ship is that "
          "frame, which sets the layers to what the bars hold",
          10},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &a, const Field &b) {
             if (block.find("ship") == std::string::npos || a.kind != int(FileHelper::FieldKind::Int)) return false;
             using K = FileHelper::FieldKind;
             const K pattern[] = {K::Int, K::Int, K::Int, K::Real, K::Int, K::Real, K::Int,
                                  K::Real, K::Int, K::Real, K::Real, K::Real};
             for (size_t k = 0; k < std::size(pattern); ++k) {
                 if (!IsKind(fields, i + k, pattern[k])) return false;
             }
             if (b.value >= a.value || b.value < 0 || after.size() != fields.size()) return false;
             const size_t power = ShieldPower(block);
             return KeyAt(block, SHIELD_RECORD, i) == 0 && power != SIZE_MAX &&
                    after[power].value == fields[power].value && b.value == fields[power].value / 2;
         }},
        {{"a fire's death timer under a second, run out",
          "a fire cell's timers are stored as their whole parts: a death timer under a second is written as 0, "
          "which the fire's next update, the load's own, takes as run out in a room short of air; the fire goes "
          "out, a cell beside other fire draws its start timer afresh, and a cell it alone fed drops its start "
          "timer to 0",
          30},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &a, const Field &b) {
             if (block.find("ship") == std::string::npos) return false;
             const size_t cell = RecordAround(block, FIRE_CELL, i, 3);
             if (cell == SIZE_MAX) return false;
             if (FireRunOut(fields, after, cell) && AirOf(block, fields, cell) <= 10) return true;
             // A cell not burning (0, n, -1) that only a fire gone beside it
             // fed: its start timer drops to 0.
             if (i != cell + 1 || a.kind != int(FileHelper::FieldKind::Int)) return false;
             const bool fed = fields[i - 1].value == 0 && after[i - 1].value == 0 && fields[i + 1].value == -1 &&
                              after[i + 1].value == -1 && a.value > 0 && a.value <= 49 && b.value == 0;
             if (!fed) return false;
             bool ranOut = false, burning = false;
             for (const size_t beside : CellsBeside(block, cell)) {
                 ranOut = ranOut || (FireRunOut(fields, after, beside) && AirOf(block, fields, beside) <= 10);
                 burning = burning || after[beside].value > 0;
             }
             return ranOut && !burning;
         }},
        {{"a fire cell's start timer dropped, a spread pass late",
          "the spread pass visits the cells in turn, and a cell's start timer runs while a neighbour burns as the "
          "pass reaches it: a neighbour put out later in that frame leaves the timer running until the next "
          "pass drops it to 0, and the load ends with one update of each ship, which is that pass (seen beside "
          "a fire still burning in the cells around it)",
          10},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i,
            const Field &a, const Field &b) {
             if (block.find("ship") == std::string::npos || i < 1 || i + 1 >= fields.size() ||
                 after.size() != fields.size() || a.kind != int(FileHelper::FieldKind::Int)) {
                 return false;
             }
             const bool stale = fields[i - 1].value == 0 && after[i - 1].value == 0 && fields[i + 1].value == -1 &&
                                after[i + 1].value == -1 && a.value > 0 && a.value <= 49 && b.value == 0;
             if (!stale || RecordAround(block, FIRE_CELL, i, 3) != i - 1) return false;
             for (const size_t beside : CellsBeside(block, i - 1)) {
                 if (fields[beside].value > 0 && after[beside].value > 0) return true;
             }
             return false;
         }},
        {{"a hazard's run flag counted again",
          "run flags count each time they are set; loading a beacon with a hazard sets its hazard's flag again",
          300},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, const Field &a, const Field &b) {
             // Once for the beacon's hazard (or nebula) set up again, and
             // once for each of the space block's sun and pulsar read.
             if (block != "run flags" || i < 1 || !IsString(fields[i - 1])) return false;
             const int more = b.value - a.value;
             if (fields[i - 1].text == "nebula") return more == 1;
             if (fields[i - 1].text != "env_danger") return false;
             int read = 0;
             if (comparedSaved) {
                 for (const Block &space : *comparedSaved) {
                     if (space.name != "space" || space.fields.size() < 2) continue;
                     read = (IsInt(space.fields[0], 1) ? 1 : 0) + (IsInt(space.fields[1], 1) ? 1 : 0);
                 }
             }
             return more >= 1 && (more == read || more == read + 1);
         }},
        // Applied to the whole crew list of an enemy ship block before its
        // fields are compared (CrewNamesRebuilt); listed for its bound.
        {{"the enemy's crew names rebuilt by AddShip",
          "the load's AddShip rebuilds an enemy's custom crew from its blueprint's crew aboard, whereas the ship "
          "made in play kept the names it had when it was made, the dead among them",
          15},
         [](const std::string &, const std::vector<Field> &, const std::vector<Field> &, size_t, const Field &,
            const Field &) { return false; }},
    };
    return rules;
}

const Allowance FIRED_IN_LOAD = {
    "a weapon charged at the save, fired in the load's update",
    "a weapon checks for its shot before it charges, so one that finished charging in the saved frame fires in "
    "the next update; the load ends with an update of each ship, which is that update: its charge is back to 0, "
    "its shots are queued, and a missile weapon has spent its missile (and the run counts a missile used)",
    10};
const Allowance MISSILE_FIRED_IN_LOAD = {
    "a missile spent by a shot fired in the load's update",
    "the missile (and the run's count of missiles used) of a missile weapon that fired in the load's update",
    10};

std::string Show(const Field &field)
{
    return field.kind == int(FileHelper::FieldKind::String) ? "\"" + field.text + "\"" : std::to_string(field.value);
}

// The first field at which two blocks part, or the shorter one's length.
size_t FirstDifference(const std::vector<Field> &a, const std::vector<Field> &b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at].kind == b[at].kind && a[at].value == b[at].value &&
           a[at].text == b[at].text) {
        ++at;
    }
    return at;
}

// One unexplained field: its values both ways, its neighbours and the nearest
// name before it, which is what tells a reader which record it is.
std::string DescribeDifference(const std::string &block, const std::vector<Field> &a, const std::vector<Field> &b,
                               size_t i)
{
    std::string around;
    for (size_t j = i >= 4 ? i - 4 : 0; j < a.size() && j <= i + 4; ++j) around += " " + Show(a[j]);
    for (size_t j = i; j-- > 0;) {
        if (!IsString(a[j])) continue;
        around += " after \"" + a[j].text + "\" at field " + std::to_string(j);
        break;
    }
    return block + ": field " + std::to_string(i) + " of " + std::to_string(a.size()) + " (" + KindName(a[i].kind) +
           ") " + Show(a[i]) + " -> " + Show(b[i]) + " among" + around;
}

}  // namespace

const std::vector<Allowance> &Allowances()
{
    static const std::vector<Allowance> table = [] {
        std::vector<Allowance> list;
        for (const Rule &rule : Rules()) list.push_back(rule.allowance);
        list.push_back(FIRED_IN_LOAD);
        list.push_back(MISSILE_FIRED_IN_LOAD);
        return list;
    }();
    return table;
}

namespace {

// The custom crew of a ship block (after its three names: a count, then a
// species and a name each), taken out of both saves when the load's `AddShip`
// has rebuilt it: its blueprint's crew is then the crew aboard, whereas the
// ship made in play kept the crew it had when it was made or last left, the
// dead among them.  True when the second list is the first with names left
// out, and with names added only of the ship's own hands, as the block's
// crew records hold them (aboard, or dead and waiting for the clone bay);
// the names of the first list keep their order.
bool CrewNamesRebuilt(std::vector<Field> &a, std::vector<Field> &b)
{
    auto list = [](const std::vector<Field> &fields, size_t *end) {
        std::vector<std::string> names;
        if (fields.size() < 4 || fields[3].kind != int(FileHelper::FieldKind::Int) || fields[3].value < 0) return names;
        const size_t n = size_t(fields[3].value);
        if (4 + 2 * n > fields.size()) return names;
        for (size_t k = 0; k < n; ++k) names.push_back(fields[4 + 2 * k].text + "/" + fields[5 + 2 * k].text);
        *end = 4 + 2 * n;
        return names;
    };
    size_t endA = 0, endB = 0;
    const std::vector<std::string> namesA = list(a, &endA), namesB = list(b, &endB);
    if (endA == 0 || endB == 0 || namesA == namesB) return false;
    // The ship's own hands in the first block's crew records: long name,
    // species, drone flag 0, health, x, y, room, slot, owner 0 (the enemy's).
    std::vector<std::string> aboard;
    using K = FileHelper::FieldKind;
    for (size_t i = endA; i + 8 < a.size(); ++i) {
        if (!IsKind(a, i, K::String) || !IsKind(a, i + 1, K::String)) continue;
        bool record = true;
        for (size_t j = i + 2; j <= i + 8; ++j) record = record && IsKind(a, j, K::Int);
        if (record && a[i + 2].value == 0 && a[i + 3].value >= 0 && a[i + 8].value == 0) {
            aboard.push_back(a[i + 1].text + "/" + a[i].text);
        }
    }
    size_t at = 0;
    for (const std::string &name : namesB) {
        const auto next = std::find(namesA.begin() + std::ptrdiff_t(at), namesA.end(), name);
        if (next != namesA.end()) {
            at = size_t(next - namesA.begin()) + 1;
            continue;
        }
        const bool listedBefore = std::find(namesA.begin(), namesA.end(), name) != namesA.end();
        if (listedBefore || std::find(aboard.begin(), aboard.end(), name) == aboard.end()) return false;
    }
    a.erase(a.begin() + 3, a.begin() + std::ptrdiff_t(endA));
    b.erase(b.begin() + 3, b.begin() + std::ptrdiff_t(endB));
    comparedCut["enemy ship"] = {endA - 3, endB - 3};
    return true;
}

// The star map block's record of the ship at the beacon the player is at,
// a hostile ship with no name or blueprint (1, "", "", seed), dropped by the
// load (0): the record is taken out of the first block, and true.
bool NamelessShipDropped(std::vector<Field> &a, const std::vector<Field> &b)
{
    if (a.size() != b.size() + 3) return false;
    for (const auto &[quest, value] : Placed("star map", CURRENT_SHIP_RECORD)) {
        const size_t at = size_t(value);
        if (at + 3 >= a.size() || !IsInt(a[at], 1) || !IsString(a[at + 1]) || !a[at + 1].text.empty() ||
            !IsString(a[at + 2]) || !a[at + 2].text.empty() || !IsInt(b[at], 0)) {
            continue;
        }
        // What else differs is each field's own to explain.
        a.erase(a.begin() + std::ptrdiff_t(at) + 1, a.begin() + std::ptrdiff_t(at) + 4);
        a[at].value = 0;
        return true;
    }
    return false;
}

// A weapon record of a battle block from its charge at field `c`, as the
// weapon writes it: charge, charge time, sub-charge and its time, boost,
// charge level, the two aiming lists (a count, then x and y each), auto-fire,
// fire when ready, target, the sprite (its animation, slide, firing, shot
// flag, boost and boost animation), the last shot's id and the count of
// queued shots.  The index of that count, or 0 when the fields from `c` do
// not have that shape.
size_t QueuedShotsCount(const std::vector<Field> &f, size_t c)
{
    using K = FileHelper::FieldKind;
    const auto is = [&f](size_t i, K kind) { return IsKind(f, i, kind); };
    for (size_t j = c; j < c + 4; ++j) {
        if (!is(j, K::Real)) return 0;
    }
    if (!is(c + 4, K::Int) || !is(c + 5, K::Int)) return 0;
    size_t at = c + 6;
    for (int list = 0; list < 2; ++list) {
        if (!is(at, K::Int) || f[at].value < 0 || f[at].value > 8) return 0;
        const size_t n = size_t(f[at].value);
        for (size_t j = at + 1; j <= at + 2 * n; ++j) {
            if (!is(j, K::Int)) return 0;
        }
        at += 1 + 2 * n;
    }
    const auto flag = [&](size_t i) { return is(i, K::Int) && (f[i].value == 0 || f[i].value == 1); };
    if (!flag(at) || !flag(at + 1) || !is(at + 2, K::Int)) return 0;
    at += 3;
    // An animation: running, loop, frame, then progress, scale, x, y.
    const auto animation = [&](size_t s) {
        return flag(s) && flag(s + 1) && is(s + 2, K::Int) && is(s + 3, K::Real) && is(s + 4, K::Real) &&
               is(s + 5, K::Real) && is(s + 6, K::Real);
    };
    if (!animation(at) || !is(at + 7, K::Real) || !flag(at + 8) || !flag(at + 9) || !is(at + 10, K::Int) ||
        !animation(at + 11)) {
        return 0;
    }
    at += 18;
    if (!is(at, K::Int) || !is(at + 1, K::Int)) return 0;
    return at + 1;
}

// The load ends with an update of each ship, and a weapon checks for its
// shot before it charges: one that finished charging in the saved frame
// fires in that update (the saved world fires it in its next frame).  In a
// battle block of the save of the load grown against the first save, takes
// out the volley of each such weapon from field `from` on: a weapon record
// charged full in the first save (charge equal to its charge time) whose
// charge is back to 0 in the load's with more shots queued (up to four, one
// kind of record laid out alike, among the shots queued before), its list
// aimed at cut by the shot's point or aimed again at the last points, the
// last points kept, and the block beyond the volley the first save's again.
// The weapon's record but its charge time (which the gunner rules own) is
// put back to the first save's.  True when the whole growth is so
// explained; `weapons` and `missiles` count the weapons fired and those of
// them whose shots are missiles or bombs.
bool ShotsFiredInLoad(const std::vector<Field> &a, std::vector<Field> &b, size_t from, int &weapons, int &missiles)
{
    if (b.size() == a.size()) return true;
    if (b.size() < a.size()) return false;
    using K = FileHelper::FieldKind;
    const size_t grown = b.size() - a.size();
    for (size_t c = from; c + 1 < a.size() && c < b.size(); ++c) {
        if (!IsKind(a, c, K::Real) || !IsKind(a, c + 1, K::Real) || a[c].value <= 0 || a[c].value != a[c + 1].value ||
            !IsKind(b, c, K::Real) || b[c].value != 0) {
            continue;
        }
        const size_t count = QueuedShotsCount(a, c), countAfter = QueuedShotsCount(b, c);
        if (count == 0 || countAfter == 0 || countAfter > count || a[count].value < 0 ||
            b[countAfter].value <= a[count].value || b[countAfter].value - a[count].value > 4) {
            continue;
        }
        // The points aimed at (a count, then x and y each): the shot takes
        // its own off the end of the list, and auto-fire aims at the last
        // points again (a charge weapon at the first of them).
        const size_t aimed = size_t(a[c + 6].value), aimedAfter = size_t(b[c + 6].value);
        const size_t last = c + 7 + 2 * aimed, lastAfter = c + 7 + 2 * aimedAfter;
        bool aim = aimedAfter < aimed;
        for (size_t j = 0; aim && j < 2 * aimedAfter; ++j) aim = b[c + 7 + j].value == a[c + 7 + j].value;
        bool again = aimedAfter >= 1 && int(aimedAfter) <= a[last].value;
        for (size_t j = 0; again && j < 2 * aimedAfter; ++j) again = b[c + 7 + j].value == a[last + 1 + j].value;
        bool lastKept = b[lastAfter].value == a[last].value;
        for (size_t j = 0; lastKept && j < 2 * size_t(a[last].value); ++j) {
            lastKept = b[lastAfter + 1 + j].value == a[last + 1 + j].value;
        }
        if (!(aim || again) || !lastKept) continue;
        // The volley's records: among the shots queued before, in front of
        // them or behind (the shots ahead of it as the first save has them),
        // as many fields as leave the rest of the block aligned with the
        // first save's (all that it grew by, unless another weapon after this
        // one fired too).
        const size_t queued = size_t(b[countAfter].value - a[count].value);
        size_t ahead = 0;
        while (countAfter + 1 + ahead < b.size() && count + 1 + ahead < a.size() &&
               b[countAfter + 1 + ahead].kind == a[count + 1 + ahead].kind &&
               b[countAfter + 1 + ahead].value == a[count + 1 + ahead].value &&
               b[countAfter + 1 + ahead].text == a[count + 1 + ahead].text) {
            ++ahead;
        }
        // The latest place first: a volley joins the queue behind the shots
        // already in it, and a record like theirs would match them too.
        for (size_t at = std::min(countAfter + 1 + ahead, b.size() - 1); at > countAfter; --at) {
            const int kind = b[at].value;
            if (!IsKind(b, at, K::Int) || kind < Projectile::KIND_LASER || kind > Projectile::KIND_PDS) continue;
            for (size_t shots = queued; shots <= grown + (count - countAfter); shots += queued) {
                // The shots of one volley: records of one kind, laid out alike.
                const size_t each = shots / queued;
                bool alike = at + shots <= b.size();
                for (size_t k = 1; k < queued && alike; ++k) {
                    for (size_t j = 0; j < each && alike; ++j) {
                        const Field &first = b[at + j], &other = b[at + k * each + j];
                        alike = other.kind == first.kind && (j != 0 || other.value == first.value);
                    }
                }
                if (!alike) continue;
                // The weapon's record as the first save has it, but its
                // charge time; the shots queued before, and the block beyond
                // the volley, as the load's.
                std::vector<Field> put(b.begin(), b.begin() + std::ptrdiff_t(c));
                put.insert(put.end(), a.begin() + std::ptrdiff_t(c), a.begin() + std::ptrdiff_t(count + 1));
                put[c + 1] = b[c + 1];
                put.insert(put.end(), b.begin() + std::ptrdiff_t(countAfter + 1), b.begin() + std::ptrdiff_t(at));
                put.insert(put.end(), b.begin() + std::ptrdiff_t(at + shots), b.end());
                if (put.size() < a.size()) break;
                int moreWeapons = 0, moreMissiles = 0;
                if (!ShotsFiredInLoad(a, put, count + 1, moreWeapons, moreMissiles)) continue;
                b = std::move(put);
                weapons += 1 + moreWeapons;
                missiles += moreMissiles + (kind == Projectile::KIND_MISSILE || kind == Projectile::KIND_BOMB ? 1 : 0);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Comparison Compare(const std::vector<Block> &first, const std::vector<Block> &second)
{
    Comparison result;
    comparedSaved = &first;
    comparedLoaded = &second;
    comparedCut.clear();
    std::map<std::string, const Block *> loaded;
    for (const Block &block : second) {
        if (!IsIndex(block.name)) loaded[block.name] = &block;
    }
    // The battle blocks grown by shots fired in the load's update, with the
    // shots taken out; the missiles those shots spent, by side.
    std::map<std::string, std::vector<Field>> fired;
    std::map<std::string, int> missiles;
    for (const Block &block : first) {
        const auto found = loaded.find(block.name);
        if (found == loaded.end() || block.name.find("battle") == std::string::npos ||
            found->second->fields.size() <= block.fields.size()) {
            continue;
        }
        std::vector<Field> b = found->second->fields;
        int weapons = 0, spent = 0;
        if (!ShotsFiredInLoad(block.fields, b, 0, weapons, spent)) continue;
        fired[block.name] = std::move(b);
        result.explained[FIRED_IN_LOAD.name] += weapons;
        missiles[block.name.substr(0, block.name.find(' '))] += spent;
    }
    for (const Block &block : first) {
        if (IsIndex(block.name)) continue;
        const auto found = loaded.find(block.name);
        if (found == loaded.end()) {
            result.unexplained.push_back(block.name + ": missing from the save of the load");
            continue;
        }
        const Block &again = *found->second;
        loaded.erase(found);
        if (block.bytes == again.bytes) continue;
        std::vector<Field> a = block.fields;
        std::vector<Field> b = fired.count(block.name) ? fired[block.name] : again.fields;
        // The ship block's missiles follow its names, custom crew (a count,
        // two strings each), hostile flag, jump (timer, flag, animation),
        // hull, fuel and drones.
        size_t missileField = a.size() > 3 && IsKind(a, 3, FileHelper::FieldKind::Int) && a[3].value >= 0
                                  ? 11 + 2 * size_t(a[3].value)
                                  : a.size();
        if (block.name == "enemy ship" && CrewNamesRebuilt(a, b)) {
            ++result.explained["the enemy's crew names rebuilt by AddShip"];
            missileField = 10;
        }
        if (block.name == "star map" && NamelessShipDropped(a, b)) ++result.explained["a nameless hostile ship record dropped"];
        const std::string side = block.name.substr(0, block.name.find(' '));
        const int spent = missiles.count(side) ? missiles[side] : 0;
        if (a.size() != b.size()) {
            const size_t at = FirstDifference(a, b);
            std::ostringstream line;
            line << block.name << ": " << a.size() << " fields, then " << b.size() << "; first difference at field "
                 << at;
            if (at < a.size() && at < b.size()) line << " (" << Show(a[at]) << " -> " << Show(b[at]) << ")";
            result.unexplained.push_back(line.str());
            continue;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].kind == b[i].kind && a[i].value == b[i].value && a[i].text == b[i].text) continue;
            const Rule *rule = nullptr;
            for (const Rule &candidate : Rules()) {
                if (candidate.applies(block.name, a, b, i, a[i], b[i])) {
                    rule = &candidate;
                    break;
                }
            }
            if (rule) {
                ++result.explained[rule->allowance.name];
                continue;
            }
            // A missile weapon that fired in the load's update spent its
            // missile, and the player's counts a missile used.
            const bool ints = IsKind(a, i, FileHelper::FieldKind::Int) && IsKind(b, i, FileHelper::FieldKind::Int);
            const int less = a[i].value - b[i].value;
            const bool missile = ints && block.name.find(" ship") != std::string::npos && i == missileField &&
                                 less >= 1 && less <= spent;
            const bool used = ints && block.name == "run flags" && i >= 1 && IsString(a[i - 1]) &&
                              a[i - 1].text == "used_missile" && -less >= 1 && -less <= missiles["player"];
            if (missile || used) {
                ++result.explained[MISSILE_FIRED_IN_LOAD.name];
                continue;
            }
            result.unexplained.push_back(DescribeDifference(block.name, a, b, i));
        }
    }
    for (const auto &[name, block] : loaded) result.unexplained.push_back(name + ": only in the save of the load");
    comparedSaved = nullptr;
    comparedLoaded = nullptr;
    comparedCut.clear();
    return result;
}

std::vector<Block> UnsavedBlocks(WorldManager &world)
{
    std::vector<Block> blocks;
    auto add = [&blocks, &world](const std::string &name, CompleteShip *ship) {
        Block block;
        block.name = name;
        if (ship == nullptr || ship->shipManager == nullptr) {
            blocks.push_back(std::move(block));
            return;
        }
        ShipManager &manager = *ship->shipManager;
        auto put = [&block](FileHelper::FieldKind kind, int value, const std::string &text = std::string()) {
            block.fields.push_back({int(kind), value, text});
            block.bytes += std::to_string(int(kind)) + ":" + std::to_string(value) + ":" + text + ";";
        };
        auto integer = [&put](int value) { put(FileHelper::FieldKind::Int, value); };
        auto real = [&put](float value) {
            put(FileHelper::FieldKind::Real, int(std::clamp(value, -2.0e6f, 2.0e6f) * 1000.0f));
        };
        auto text = [&put](const std::string &value) { put(FileHelper::FieldKind::String, int(value.size()), value); };
        // A system: its id, the power the player last chose, its power and
        // crew bonus power, manned, the manning level it gives, and its lock
        // count (which ties a system record of the ship block to its id).
        for (ShipSystem *system : manager.vSystemList) {
            if (system == nullptr) continue;
            integer(system->iSystemType);
            integer(system->GetLastUserPower());
            integer(system->powerState.first);
            integer(system->GetBonusPower());
            integer(system->bManned ? 1 : 0);
            integer(system->iActiveManned);
            integer(system->GetLockCount());
        }
        // A door, inner ones then airlocks: held open, and for how long.
        for (const std::vector<Door *> *doors : {&manager.ship.vDoorList, &manager.ship.vOuterAirlocks}) {
            for (const Door *door : *doors) {
                if (door == nullptr) continue;
                integer(door->bFakeOpen ? 1 : 0);
                real(door->fakeOpenTimer);
            }
        }
        // A crew member aboard, of either side, by name: name, task (kind,
        // room, system), slot, repairing, fighting, at its room's station.  (Which ship's list
        // holds a boarder is the load's to rebuild.)
        std::vector<CrewMember *> aboard;
        for (CompleteShip *side : {world.playerShip, SavedEnemy(world)}) {
            if (side == nullptr || side->shipManager == nullptr) continue;
            for (CrewMember *crew : side->shipManager->vCrewList) {
                // The dead are not saved (a clone waits as a crew record).
                if (crew && !crew->IsDead() && crew->GetCurrentShip() == manager.iShipId) aboard.push_back(crew);
            }
        }
        std::stable_sort(aboard.begin(), aboard.end(),
                         [](CrewMember *x, CrewMember *y) { return x->GetLongName() < y->GetLongName(); });
        for (CrewMember *crew : aboard) {
            text(crew->GetLongName());
            const CrewTask task = crew->GetTask();
            integer(task.taskId);
            integer(task.room);
            integer(task.system);
            const Slot slot = crew->GetCurrentSlot();
            integer(slot.roomId);
            integer(slot.slotId);
            integer(crew->Repairing() ? 1 : 0);
            integer(crew->IsFighting() ? 1 : 0);
            // At its room's station slot, which an idle hand walks to.
            integer(slot.roomId >= 0 && manager.ship.GetPrimarySlot(slot.roomId) == slot.slotId ? 1 : 0);
        }
        blocks.push_back(std::move(block));
    };
    add("player unsaved", world.playerShip);
    add("enemy unsaved", SavedEnemy(world));
    return blocks;
}

namespace {

// The entries of an unsaved block, as UnsavedBlocks writes them.
constexpr size_t CREW_ENTRY = 9;

// The place of field `i` in the crew entry it belongs to (its name is 0),
// or 0 when it lies in no crew entry of an unsaved block.
size_t UnsavedCrewField(const std::string &block, const std::vector<Field> &fields, size_t i)
{
    if (block.find("unsaved") == std::string::npos) return 0;
    for (size_t back = 1; back < CREW_ENTRY && back <= i; ++back) {
        if (IsString(fields[i - back])) return back;
    }
    return 0;
}

// Whether the crew entry whose name is field `name` of an unsaved block
// shows a hand busy away from its room's station in the world that was
// saved (a task, not at the station) and, in the load, idle at that
// room's station: the hand the load's own update walked to the free
// station of its room, as an idle hand does, its task not being saved.
bool SentToStation(const std::vector<Field> &saved, const std::vector<Field> &loaded, size_t name)
{
    if (name + CREW_ENTRY > saved.size() || saved.size() != loaded.size() || !IsString(saved[name]) ||
        saved[name].text != loaded[name].text) {
        return false;
    }
    for (size_t j = name + 1; j < name + CREW_ENTRY; ++j) {
        if (!IsKind(saved, j, FileHelper::FieldKind::Int) || !IsKind(loaded, j, FileHelper::FieldKind::Int)) return false;
    }
    const bool busy = saved[name + 1].value != TASK_NOTHING && saved[name + 1].value != TASK_MANNING &&
                      IsInt(saved[name + 8], 0);
    const bool idle = IsInt(loaded[name + 1], TASK_NOTHING) && IsInt(loaded[name + 3], -1) &&
                      IsInt(loaded[name + 6], 0) && IsInt(loaded[name + 8], 1);
    return busy && idle && saved[name + 4].value == loaded[name + 4].value &&
           saved[name + 5].value != loaded[name + 5].value;
}

constexpr size_t SYSTEM_ENTRY = 7;

// The place of field `i` in the system entry it belongs to (its id is 0),
// or SIZE_MAX when it lies in none: the systems come first.
size_t UnsavedSystemField(const std::string &block, const std::vector<Field> &fields, size_t i)
{
    if (block.find("unsaved") == std::string::npos) return SIZE_MAX;
    // The entries end where the doors' first real follows.
    size_t end = 0;
    while (end + SYSTEM_ENTRY <= fields.size() && !IsKind(fields, end + 1, FileHelper::FieldKind::Real) &&
           !IsString(fields[end])) {
        end += SYSTEM_ENTRY;
        if (end > SYSTEM_ENTRY * 16) break;
    }
    return i < end ? i % SYSTEM_ENTRY : SIZE_MAX;
}

const Block *Named(const std::vector<Block> *blocks, const std::string &name)
{
    if (blocks == nullptr) return nullptr;
    for (const Block &block : *blocks) {
        if (block.name == name) return &block;
    }
    return nullptr;
}

size_t UnsavedDoorTimer(const std::string &block, const std::vector<Field> &fields, size_t i);

// The field of the player's ship block that holds its jumping flag: after
// the three names, the custom crew (a count and two strings each) and the
// hostile flag.
size_t PlayerJumpFlag(const std::vector<Field> &fields)
{
    if (fields.size() < 4 || !IsKind(fields, 3, FileHelper::FieldKind::Int)) return SIZE_MAX;
    return 6 + 2 * size_t(std::max(0, fields[3].value));
}

// Whether the load ended the player's arrival jump in the states compared.
bool PlayerArrivalDropped()
{
    const Block *a = Named(comparedSaved, "player ship"), *b = Named(comparedLoaded, "player ship");
    if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return false;
    const size_t at = PlayerJumpFlag(a->fields);
    return at < a->fields.size() && IsInt(a->fields[at], 1) && IsInt(b->fields[at], 0);
}

// Whether system `id` of the ship of block `ship` is manned in the saved
// world and not in the load.
bool ManningLost(const std::string &ship, int id)
{
    const std::string name = ship.substr(0, ship.find(' ')) + " unsaved";
    const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
    if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return false;
    for (size_t at = 0; at + SYSTEM_ENTRY <= a->fields.size(); at += SYSTEM_ENTRY) {
        if (UnsavedSystemField(name, a->fields, at) != 0) break;
        if (a->fields[at].value == id) return IsInt(a->fields[at + 4], 1) && IsInt(b->fields[at + 4], 0);
    }
    return false;
}

// How many doors of the ship of block `ship` the unsaved entries show held
// open under a second on the saved side and closed in the load.
int DoorsClosedByLoad(const std::string &ship)
{
    const std::string name = ship.substr(0, ship.find(' ')) + " unsaved";
    const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
    if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return 0;
    int closed = 0;
    for (size_t i = 1; i < a->fields.size(); ++i) {
        if (UnsavedDoorTimer(name, a->fields, i) != 0 && IsInt(a->fields[i - 1], 1) && IsInt(b->fields[i - 1], 0) &&
            a->fields[i].value < 1000 && b->fields[i].value >= 1000000) {
            ++closed;
        }
    }
    return closed;
}

// The hazards the space block of the saved world holds that its reader sets
// up again, each counting its run flag: the sun and the pulsar.
int SpaceHazardsRead()
{
    const Block *space = Named(comparedSaved, "space");
    if (space == nullptr || space->fields.size() < 2) return 0;
    return (IsInt(space->fields[0], 1) ? 1 : 0) + (IsInt(space->fields[1], 1) ? 1 : 0);
}

bool IsSubsystem(int id)
{
    return id == SYSTEM_PILOT || id == SYSTEM_SENSORS || id == SYSTEM_DOORS || id == SYSTEM_BATTERY;
}

// Field `offset` of system `id`'s entry in the unsaved block of the ship of
// block `ship`, saved and loaded; false when the ship lacks it.
bool UnsavedSystemValue(const std::string &ship, int id, size_t offset, int &saved, int &loaded)
{
    const std::string name = ship.substr(0, ship.find(' ')) + " unsaved";
    const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
    if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return false;
    for (size_t at = 0; at + SYSTEM_ENTRY <= a->fields.size(); at += SYSTEM_ENTRY) {
        if (UnsavedSystemField(name, a->fields, at) != 0) break;
        if (a->fields[at].value != id) continue;
        saved = a->fields[at + offset].value;
        loaded = b->fields[at + offset].value;
        return true;
    }
    return false;
}

// The power of system `id`, saved and loaded.
bool SystemPower(const std::string &ship, int id, int &saved, int &loaded)
{
    return UnsavedSystemValue(ship, id, 2, saved, loaded);
}

// The lock count of system `id` in the unsaved block of the ship of block
// `ship` ("player ship", "enemy ship"), in the saved world and in the load;
// false when the ship lacks it.
bool LockCounts(const std::string &ship, int id, int &saved, int &loaded)
{
    const std::string name = ship.substr(0, ship.find(' ')) + " unsaved";
    const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
    if (a == nullptr || b == nullptr) return false;
    bool found = false;
    for (const auto &[block, count] : {std::pair{a, &saved}, std::pair{b, &loaded}}) {
        bool here = false;
        for (size_t at = 0; at + SYSTEM_ENTRY <= block->fields.size(); at += SYSTEM_ENTRY) {
            if (UnsavedSystemField(name, block->fields, at) != 0) break;
            if (block->fields[at].value != id) continue;
            *count = block->fields[at + 6].value;
            here = true;
        }
        found = here;
        if (!here) return false;
    }
    return found;
}

// The manning level (the crew pass's active manning) of system `id`, saved
// and loaded.
bool ActiveManning(const std::string &ship, int id, int &saved, int &loaded)
{
    return UnsavedSystemValue(ship, id, 5, saved, loaded);
}

// Whether a crew entry of unsaved block `block` shows a hand on a manning
// task at system `id` in the world that was saved, fighting in the load.
bool GunnerFightingInLoad(const std::string &block, const std::vector<Field> &before, const std::vector<Field> &after,
                          int id)
{
    if (before.size() != after.size()) return false;
    for (size_t at = 0; at + CREW_ENTRY <= before.size(); ++at) {
        if (!IsString(before[at]) || UnsavedCrewField(block, before, at + 1) != 1) continue;
        if (IsInt(before[at + 1], TASK_MANNING) && IsInt(before[at + 3], id) && IsInt(after[at + 7], 1)) return true;
    }
    return false;
}

// Field `i` as a door's timer in an unsaved block: the doors follow the
// systems and precede the crew.  Its index, else 0.
size_t UnsavedDoorTimer(const std::string &block, const std::vector<Field> &fields, size_t i)
{
    if (block.find("unsaved") == std::string::npos || !IsKind(fields, i, FileHelper::FieldKind::Real)) return 0;
    return i;
}

// Whether the ship of block `ship` stood still in the world that was saved
// and not only there: its systems take no frame of their own while it
// jumps (the player's arrival, which the load ends) or once it is
// destroyed (its hull at 0 on both sides).
bool StoodStill(const std::string &ship)
{
    const std::string name = ship.substr(0, ship.find(' ')) + " ship";
    const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
    if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return false;
    // The hull follows the jumping flag and the jump animation's time.
    const size_t hull = PlayerJumpFlag(a->fields) + 2;
    if (hull < a->fields.size() && IsKind(a->fields, hull, FileHelper::FieldKind::Int) && a->fields[hull].value <= 0 &&
        IsKind(b->fields, hull, FileHelper::FieldKind::Int) && b->fields[hull].value <= 0) {
        return true;
    }
    return name == "player ship" && PlayerArrivalDropped();
}

// Whether subsystem `id` of the ship of block `ship` has power `saved` in
// the world that was saved and `loaded` in the load, where its system
// record (found by its id) is alike on both sides but for the power,
// unlocked, the load at exactly the bars its health and limits allow and
// the saved world elsewhere, on a ship that stood still.
bool StillSubsystemSettled(const std::string &ship, int id, int saved, int loaded)
{
    if (!IsSubsystem(id) || saved == loaded || !StoodStill(ship)) return false;
    const std::string name = ship.substr(0, ship.find(' ')) + " ship";
    const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
    if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return false;
    for (const auto &[key, start] : Placed(name, SYSTEM_RECORD)) {
        if (key != id) continue;
        // Capacity, power, damage, lock count, ..., power cap, power loss.
        const size_t s = size_t(start);
        if (s + 12 >= a->fields.size()) return false;
        const std::vector<Field> &f = a->fields, &g = b->fields;
        for (const size_t k : {size_t(0), size_t(2), size_t(3), size_t(10), size_t(11)}) {
            if (f[s + k].value != g[s + k].value) return false;
        }
        if (f[s + 1].value != saved || g[s + 1].value != loaded || f[s + 3].value != 0) return false;
        const int capacity = f[s].value, damage = f[s + 2].value, cap = f[s + 10].value, loss = f[s + 11].value;
        const int allowed = std::max(0, std::min(cap <= 7 ? std::max(cap, 0) : capacity, capacity - damage - loss));
        return loaded == allowed;
    }
    return false;
}

// Whether door `door` of the ship of block `block` is held open by a
// walking hand in the load and not in the world that was saved, where it is
// the next door on a walking hand's route: the load's route, built from
// where the hand stands, reached it in the load's own frame.
bool HeldDoorMovedOn(const std::string &block, int door)
{
    bool here = false, there = false, next = false;
    for (const auto &[key, value] : Placed(block, DOOR_HELD)) there = there || (key == door && value == 1);
    for (const auto &[key, value] : Placed(block, DOOR_HELD, true)) here = here || (key == door && value == 1);
    for (const auto &[key, value] : Placed(block, DOOR_NEXT)) next = next || (key == door && value == 1);
    return here && !there && next;
}

// A rule of the play check: whether field `i` of block `block`, `a` in the
// world that was saved and `b` in its load, `frame` frames after the load,
// is that change.
struct PlayRule {
    PlayAllowance allowance;
    std::function<bool(const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after,
                       size_t i, int frame)>
        applies;
};

const std::vector<PlayRule> &PlayRules()
{
    static const std::vector<PlayRule> rules = {
        {{"a real cut by the encoding",
          "a real is stored as the whole thousandths of its value, cut toward zero: read back, the loaded value "
          "lies up to a thousandth nearer zero, and stays so while both sides add the same time to it",
          100000},
         [](const std::string &, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int) {
             const Field &a = fields[i], &b = after[i];
             if (a.kind != int(FileHelper::FieldKind::Real) || b.kind != a.kind) return false;
             return (a.value > 0 && a.value - b.value == 1) || (a.value < 0 && b.value - a.value == 1);
         }},
        {{"a door's held-open timer, not saved",
          "a door is held open for a passing hand while its timer runs; the timer is not saved, and a built door "
          "starts it at 1000 s: on a door held open on neither side it holds nothing, and both count on alike",
          100000},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             // A door entry of the unsaved block: held open, then the timer.
             const size_t door = UnsavedDoorTimer(block, fields, i);
             if (door == 0 || after[i].value < 1000000 || !IsInt(after[i - 1], 0)) return false;
             // Held open on neither side, or closed by the load (below).
             return IsInt(fields[i - 1], 0) || (IsInt(fields[i - 1], 1) && fields[i].value < 1000 && frame == 0);
         }},
        {{"a weapon sprite's frame, from its progress cut by the encoding",
          "a running sprite's frame follows its progress, which is stored in whole thousandths cut toward zero: a "
          "progress within a thousandth above the start of a frame reads back below it, and the load's own update "
          "shows the frame before",
          1000},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int) {
             return SpriteFrameCutBack(block, fields, after, i);
         }},
        {{"a cloak locked until released, back as a timed lock",
          "a load gives a cloaking system saved with a lock count of -1 (locked until released) a timed lock of 4 "
          "periods in its place",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int) {
             int saved = 0, loaded = 0;
             return block.find("ship") != std::string::npos && fields[i].kind == int(FileHelper::FieldKind::Int) &&
                    fields[i].value == -1 && after[i].value == 4 && LockCounts(block, SYSTEM_CLOAKING, saved, loaded) &&
                    saved == -1 && loaded == 4;
         }},
        // Applied to the whole crew list of an enemy ship block before its
        // fields are compared (CrewNamesRebuilt); listed for its bound.
        {{"the enemy's crew names rebuilt by AddShip",
          "the load's AddShip rebuilds an enemy's custom crew from its blueprint's crew aboard, whereas the ship "
          "made in play kept the names it had when it was made, the dead among them",
          100},
         [](const std::string &, const std::vector<Field> &, const std::vector<Field> &, size_t, int) { return false; }},
        {{"the player's arrival jump",
          "the ship block's jumping flag makes only an enemy leave when loaded; the player's ship is rebuilt at "
          "the beacon, its arrival over",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             return frame == 0 && block == "player ship" && i == PlayerJumpFlag(fields) && IsInt(fields[i], 1) &&
                    IsInt(after[i], 0);
         }},
        {{"a sprite the arrival held, run on by the load's frame",
          "the systems of a jumping ship stand still, the weapons' sprites with them; the load ends the player's "
          "arrival (above), and its own update runs the sprite of a weapon whose charge the jump emptied back to "
          "its first frame",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             const size_t at = WeaponSpriteFrame(block, fields, i);
             if (frame != 0 || block != "player battle" || at == 0 || !PlayerArrivalDropped()) return false;
             return (i == at || i == at + 1) && IsKind(after, at - 13, FileHelper::FieldKind::Real) &&
                    after[at - 13].value == 0 && after[at].value == 0 && after[at + 1].value == 0;
         }},
        {{"a gunner's bonus, a crew pass apart",
          "a weapon's charge time takes its gunner's bonus from the manning the crew pass before it left; the "
          "load runs the ship's update twice with the clock standing (its ship block's own, then the run's), the "
          "world that was saved once, so at the load's own frame the load's charge time already follows the "
          "manning its own crew pass found, a pass before the saved world's",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || block.find("battle") == std::string::npos || i == 0 || fields.size() != after.size()) {
                 return false;
             }
             if (!IsKind(fields, i, FileHelper::FieldKind::Real) || !IsKind(fields, i - 1, FileHelper::FieldKind::Real)) {
                 return false;
             }
             int saved = 0, loaded = 0;
             if (!ActiveManning(block, SYSTEM_WEAPONS, saved, loaded)) return false;
             const float a = float(fields[i].value), b = float(after[i].value);
             if (b < a) {
                 // The load's gunner at its station: the bonus of its level.
                 return loaded >= 1 && loaded <= 3 && std::abs(a * getSkillBonus(SKILL_WEAPONS, loaded) - b) <= 2.0f;
             }
             // The load's station unmanned: its charge time without the
             // bonus the saved world's gunner gives.
             return loaded == 0 && saved >= 1 && saved <= 3 && std::abs(b * getSkillBonus(SKILL_WEAPONS, saved) - a) <= 2.0f;
         }},
        {{"a gunner in a fight a crew pass early",
          "a hand at its station mans it only while not fighting, and fights from the crew pass after the one "
          "that finds an enemy in its room; the load runs the ship's update twice (above), so its gunner, on "
          "the station's task in the world that was saved, is already fighting and the station is held "
          "without its manning level",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             const size_t at = UnsavedSystemField(block, after, i);
             if (frame != 0 || at != 5 || fields.size() != after.size()) return false;
             if (!(fields[i].value >= 1 && IsInt(after[i], 0) && IsInt(after[i - 1], 1))) return false;
             return GunnerFightingInLoad(block, fields, after, after[i - 5].value);
         }},
        {{"a gunner's bonus, its hand's task not saved",
          "a manned weapons system shortens each weapon's charge time; at the load's own frame its gunner has no "
          "task yet (below), so the charge times stand without the bonus until the hand is back at its station",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || block.find("battle") == std::string::npos || i == 0) return false;
             if (!IsKind(fields, i, FileHelper::FieldKind::Real) || !IsKind(fields, i - 1, FileHelper::FieldKind::Real)) {
                 return false;
             }
             if (!ManningLost(block, SYSTEM_WEAPONS) || after[i].value <= fields[i].value) return false;
             for (const float bonus : {0.9f, 0.85f, 0.8f}) {
                 if (std::abs(float(after[i].value) * bonus - float(fields[i].value)) <= 2.0f) return true;
             }
             return false;
         }},
        {{"a door held open for a passing hand, closed by the load",
          "a door is held open while a hand passes, for a second from its opening; the flag is saved but not the "
          "timer, which a built door starts at 1000 s, so the load's own update closes it (the hand opens it "
          "again as it passes)",
          200},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || !IsInt(fields[i], 1) || !IsInt(after[i], 0)) return false;
             if (block.find("unsaved") != std::string::npos) {
                 // The flag, before its timer: under a second on the saved
                 // side, a built door's on the load's.
                 return UnsavedDoorTimer(block, fields, i + 1) != 0 && fields[i + 1].value < 1000 &&
                        after[i + 1].value >= 1000000;
             }
             // A door record's held-open flag in the ship block (base
             // health, health, last base, open, held open, blast level,
             // hacked); as many closed as the unsaved entries show.
             if (block.find("ship") == std::string::npos || i < 4) return false;
             return RecordAround(block, DOOR_RECORD, i, 7) == i - 4 && DoorsClosedByLoad(block) > 0;
         }},
        {{"a hazard's run flag counted again",
          "run flags count each time they are set: the load sets the beacon's hazard (or nebula) up again, and "
          "the space block's sun and pulsar once more as it reads them",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int) {
             if (block != "run flags" || i < 1 || !IsString(fields[i - 1])) return false;
             const int more = after[i].value - fields[i].value;
             if (fields[i - 1].text == "nebula") return more == 1;
             if (fields[i - 1].text != "env_danger") return false;
             const int read = SpaceHazardsRead();
             return more >= 1 && (more == read || more == read + 1);
         }},
        {{"a station's manning, its hand's task not saved",
          "a system is manned by a hand at its station on a manning task; the task is not saved, so at the load's "
          "own frame the station stands unmanned until the crew's orders send the hand back to it",
          100000},
         [](const std::string &block, const std::vector<Field> &, const std::vector<Field> &after, size_t i, int frame) {
             const size_t at = UnsavedSystemField(block, after, i);
             return frame == 0 && (at == 4 || at == 5) && IsInt(after[i - at + 4], 0) && IsInt(after[i - at + 5], 0);
         }},
        {{"a hand's task, not saved",
          "the crew record holds no task: a hand loads with none (in its room, no system), neither repairing nor "
          "fighting, and the crew's orders give it its work in the next frame of play",
          100000},
         [](const std::string &block, const std::vector<Field> &, const std::vector<Field> &after, size_t i, int frame) {
             // Crew entry: name, task kind, room, system, slot room, slot,
             // repairing, fighting.
             const size_t at = UnsavedCrewField(block, after, i);
             if (frame != 0 || at == 0) return false;
             const size_t name = i - at;
             const bool idle = IsInt(after[name + 1], TASK_NOTHING) && IsInt(after[name + 3], -1);
             return idle && (at <= 3 || ((at == 6 || at == 7) && IsInt(after[i], 0)));
         }},
        {{"a hand's repair, not saved",
          "the crew record holds no repair under way: a hand loads not repairing, and takes the repair up again "
          "in its next frame of play",
          100000},
         [](const std::string &block, const std::vector<Field> &, const std::vector<Field> &after, size_t i, int frame) {
             return frame == 0 && UnsavedCrewField(block, after, i) == 6 && IsInt(after[i], 0);
         }},
        {{"a busy hand walked to its room's free station by the load's update",
          "the crew record holds no task: a hand repairing or fighting away from its room's station loads idle, "
          "and an idle hand whose room's station slot is free walks to it in its own frame, which for the load "
          "is the load's update; the hand's slot in its ship's crew record and in its entry follows",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0) return false;
             if (block.find("unsaved") != std::string::npos) {
                 const size_t at = UnsavedCrewField(block, after, i);
                 return (at == 5 || at == 8) && SentToStation(fields, after, i - at);
             }
             // The slot of a crew record of a ship block: long name,
             // species, drone flag, health, x, y, room, slot; the hand's
             // entry of the ship's unsaved block, by its name, shows it
             // sent from that slot to the station of the same room.
             if (block.find("ship") == std::string::npos || i < 7 || i >= after.size() || !IsString(fields[i - 7]) ||
                 !IsString(fields[i - 6]) || fields[i - 1].value != after[i - 1].value) {
                 return false;
             }
             for (size_t j = i - 5; j <= i; ++j) {
                 if (!IsKind(fields, j, FileHelper::FieldKind::Int) || !IsKind(after, j, FileHelper::FieldKind::Int)) {
                     return false;
                 }
             }
             const std::string name = block.substr(0, block.find(' ')) + " unsaved";
             const Block *a = Named(comparedSaved, name), *b = Named(comparedLoaded, name);
             if (a == nullptr || b == nullptr || a->fields.size() != b->fields.size()) return false;
             for (size_t at = 0; at < a->fields.size(); ++at) {
                 if (!IsString(a->fields[at]) || a->fields[at].text != fields[i - 7].text) continue;
                 return SentToStation(a->fields, b->fields, at) && a->fields[at + 5].value == fields[i].value &&
                        b->fields[at + 5].value == after[i].value && a->fields[at + 4].value == fields[i - 1].value;
             }
             return false;
         }},
        {{"a subsystem's manned bar, its hand's task not saved",
          "a manned helm, sensors, doors or battery gives one bar more; at the load's own frame the station stands "
          "unmanned (its hand has no task yet), and so one bar short",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || fields[i].kind != int(FileHelper::FieldKind::Int) || fields[i].value - after[i].value != 1) {
                 return false;
             }
             if (block.find("unsaved") != std::string::npos) {
                 const size_t at = UnsavedSystemField(block, after, i);
                 return at == 2 && IsSubsystem(after[i - 2].value) && ManningLost(block, after[i - 2].value);
             }
             if (block.find("ship") == std::string::npos) return false;
             for (const int id : {SYSTEM_PILOT, SYSTEM_SENSORS, SYSTEM_DOORS, SYSTEM_BATTERY}) {
                 int saved = 0, loaded = 0;
                 if (ManningLost(block, id) && SystemPower(block, id, saved, loaded) && saved == fields[i].value &&
                     loaded == after[i].value) {
                     return true;
                 }
             }
             return false;
         }},
        {{"a still ship's subsystem bar, settled by the load",
          "the systems of a jumping or destroyed ship take no frame of their own, so a subsystem keeps the bars a "
          "hit or the reactor's random draw left it (a helm hit as the ship dies, a helm drawn off as the reactor "
          "shrinks on arrival); the load's set-up and its update give it the bars its health and limits allow",
          20},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || !IsKind(fields, i, FileHelper::FieldKind::Int)) return false;
             if (block.find("unsaved") != std::string::npos) {
                 return UnsavedSystemField(block, after, i) == 2 &&
                        StillSubsystemSettled(block, after[i - 2].value, fields[i].value, after[i].value);
             }
             if (block.find(" ship") == std::string::npos) return false;
             for (const auto &[id, start] : Placed(block, SYSTEM_RECORD)) {
                 if (size_t(start) + 1 == i) return StillSubsystemSettled(block, id, fields[i].value, after[i].value);
             }
             return false;
         }},
        {{"the doors' level, a crew pass late in the world that was saved",
          "the doors take their level from the door system's power with its manning before the crew pass, which "
          "finds the manning anew: in the world that was saved a hand leaving the door system's station leaves "
          "the doors a level above the one their system now gives until its next frame; the load runs the ship's "
          "update twice (its ship block's own, then the run's), so its doors already stand at that level",
          400},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             // A door record: base health, health, last base, open, held
             // open, blast level, hacked.
             if (frame != 0 || block.find(" ship") == std::string::npos) return false;
             const size_t s = RecordAround(block, DOOR_RECORD, i, 7);
             if (s == SIZE_MAX || (i != s && i != s + 1 && i != s + 2 && i != s + 5) || s + 6 >= fields.size()) {
                 return false;
             }
             if (!IsInt(fields[s + 6], 0) || !IsInt(after[s + 6], 0) || fields[s].value != fields[s + 2].value) {
                 return false;
             }
             const int oldBase = fields[s].value, oldHealth = fields[s + 1].value;
             const int newBase = after[s].value, newHealth = after[s + 1].value;
             const bool health =
                 oldBase > 0 && (oldHealth >= oldBase
                                     ? newHealth == newBase
                                     : newHealth == int(float(newBase) * (float(oldHealth) / float(oldBase))));
             // Both door systems give the same level now; the load's doors
             // stand at it, the saved world's a level above, its door
             // system manned.
             const std::vector<std::pair<int, int>> given = Placed(block, DOOR_LEVEL);
             if (!health || given.size() != 1 || Placed(block, DOOR_LEVEL, true) != given) return false;
             const auto [blast, base] = given.front();
             int manned = 0, mannedLoad = 0;
             return after[s].value == base && after[s + 2].value == base && after[s + 5].value == blast &&
                    fields[s + 5].value == blast + 1 && UnsavedSystemValue(block, SYSTEM_DOORS, 4, manned, mannedLoad) &&
                    manned == 1;
         }},
        {{"a door held open by a hand whose route the load rebuilt",
          "a hand's route (its next goal, the doors ahead, the door it is leaving) is not saved: the load moves it "
          "to its slot from where it stands, on a route that leads straight to the next door on its way (not "
          "first out of the doorway it leaves, or to the point its route started from), so that door is held "
          "open in the load's own frame, a few frames before the hand in the world that was saved reaches it",
          30},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0) return false;
             if (block.find("unsaved") != std::string::npos) {
                 // A door entry: held open, then its timer; the doors
                 // follow the systems.
                 size_t doors = 0;
                 while (doors < after.size() && UnsavedSystemField(block, after, doors) != SIZE_MAX) ++doors;
                 const size_t flag = UnsavedDoorTimer(block, after, i) != 0 ? i - 1 : i;
                 if (flag < doors || UnsavedDoorTimer(block, after, flag + 1) == 0 || (flag - doors) % 2 != 0) return false;
                 return IsInt(fields[flag], 0) && IsInt(after[flag], 1) && after[flag + 1].value == 0 &&
                        HeldDoorMovedOn(block, int((flag - doors) / 2));
             }
             if (block.find(" ship") == std::string::npos) return false;
             const size_t s = RecordAround(block, DOOR_RECORD, i, 7);
             if (s == SIZE_MAX || i != s + 4 || !IsInt(fields[i], 0) || !IsInt(after[i], 1)) return false;
             return HeldDoorMovedOn(block, KeyAt(block, DOOR_RECORD, s));
         }},
        {{"a fire's death timer under a second, run out by the load's frame",
          "a fire cell's timers are stored as their whole parts: a death timer under a second is written as 0, "
          "which the load's own update takes as run out in a room short of air, where the world that was saved "
          "burns on for that part of a second; the fire goes out, a cell beside other fire draws its start timer "
          "afresh, and a cell it alone fed drops its start timer to 0",
          30},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || block.find(" ship") == std::string::npos) return false;
             const size_t cell = RecordAround(block, FIRE_CELL, i, 3);
             if (cell == SIZE_MAX) return false;
             if (FireRunOut(fields, after, cell) && AirOf(block, fields, cell) <= 10) return true;
             // A cell not burning (0, n, -1) that only a fire gone beside it
             // fed: its start timer drops to 0.
             if (i != cell + 1 || !IsKind(fields, i, FileHelper::FieldKind::Int)) return false;
             const bool fed = fields[i - 1].value == 0 && after[i - 1].value == 0 && fields[i + 1].value == -1 &&
                              after[i + 1].value == -1 && fields[i].value > 0 && fields[i].value <= 49 &&
                              after[i].value == 0;
             if (!fed) return false;
             bool ranOut = false, burning = false;
             for (const size_t beside : CellsBeside(block, cell)) {
                 ranOut = ranOut || (FireRunOut(fields, after, beside) && AirOf(block, fields, beside) <= 10);
                 burning = burning || after[beside].value > 0;
             }
             return ranOut && !burning;
         }},
        {{"a shot fired in the load's frame, its draws",
          "a weapon charged at the save fires in the next update, which for the load is its own: the shot takes "
          "its sound variants and entry angle from the random source as the load left it, and its id (kept as "
          "the weapon's last shot) from the process's count of shots, neither of which the file holds",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             if (frame != 0 || block.find("battle") == std::string::npos) return false;
             // The sounds of a shot record: hit, shield hit, miss, then the
             // entry angle; a variant differs only in its last digit.
             const auto variant = [](const Field &a, const Field &b) {
                 return a.kind == int(FileHelper::FieldKind::String) && b.kind == a.kind && !a.text.empty() &&
                        a.text.size() == b.text.size() && a.text.substr(0, a.text.size() - 1) == b.text.substr(0, b.text.size() - 1) &&
                        std::isdigit(static_cast<unsigned char>(a.text.back())) &&
                        std::isdigit(static_cast<unsigned char>(b.text.back()));
             };
             if (i + 2 < fields.size() && IsString(fields[i + 1]) && IsString(fields[i + 2]) && variant(fields[i], after[i])) {
                 return true;
             }
             if (i + 1 < fields.size() && IsString(fields[i + 1]) && i >= 1 && IsString(fields[i - 1]) &&
                 variant(fields[i], after[i])) {
                 return true;
             }
             const bool angle = i >= 3 && IsString(fields[i - 1]) && IsString(fields[i - 2]) && IsString(fields[i - 3]) &&
                                IsKind(fields, i, FileHelper::FieldKind::Int) && after[i].value >= 0 &&
                                after[i].value < 360;
             if (angle) return true;
             // The weapon's last shot id follows its sprite's boost record:
             // a count of queued shots after it, each its own shot.
             return IsKind(fields, i, FileHelper::FieldKind::Int) && i + 1 < fields.size() &&
                    IsKind(fields, i + 1, FileHelper::FieldKind::Int) && fields[i + 1].value == after[i + 1].value &&
                    fields[i + 1].value > 0 && after[i].value > fields[i].value && i >= 1 &&
                    IsKind(fields, i - 1, FileHelper::FieldKind::Real);
         }},
        {{"a fire's start timer, drawn in the load's frame",
          "a cell beside a fire that has no start timer draws one (10 to 49 s); the load's own update draws it "
          "from the random source as the load left it, the saved world's from its own",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &after, size_t i, int frame) {
             // A fire cell: damage, start timer, death timer.
             if (frame != 0 || block.find("ship") == std::string::npos || i < 1 || i + 1 >= fields.size()) return false;
             const bool cold = IsInt(fields[i - 1], 0) && IsInt(after[i - 1], 0) && IsInt(fields[i + 1], -1) &&
                               IsInt(after[i + 1], -1);
             const auto drawn = [](int v) { return v >= 10 && v <= 49; };
             if (!cold || !drawn(fields[i].value) || !drawn(after[i].value)) return false;
             for (const size_t beside : CellsBeside(block, i - 1)) {
                 if (fields[beside].value > 0 && after[beside].value > 0) return true;
             }
             return false;
         }},
        {{"the power last chosen, as the load rebuilds it",
          "the file holds each system's power, not the power the player last chose: the load's climb to the saved "
          "power makes that the choice (with the crew's bonus); a system saved without bars keeps the choice its "
          "set-up gave it",
          100000},
         [](const std::string &block, const std::vector<Field> &, const std::vector<Field> &after, size_t i, int) {
             // System entry: id, choice, power, bonus, manned, manning.
             const size_t at = UnsavedSystemField(block, after, i);
             if (at != 1) return false;
             const int id = after[i - 1].value, choice = after[i].value, power = after[i + 1].value;
             const int bonus = after[i + 2].value;
             if (id == SYSTEM_WEAPONS || id == SYSTEM_DRONES) return false;
             return power > 0 ? choice == power + bonus : choice >= 0 && choice <= 8;
         }},
        {{"the guns' and drones' own choice, never read",
          "weapons and drones take their power part by part, and their re-powering never reads the system's own "
          "last choice: the load leaves it as the parts' powering leaves it",
          100000},
         [](const std::string &block, const std::vector<Field> &, const std::vector<Field> &after, size_t i, int) {
             if (UnsavedSystemField(block, after, i) != 1) return false;
             return after[i - 1].value == SYSTEM_WEAPONS || after[i - 1].value == SYSTEM_DRONES;
         }},
        {{"a fleet beacon's ship seed",
          "the map keeps only the names of a fleet beacon's ship; loading turns the beacon into a fleet beacon "
          "again, which draws its ship a new seed",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, int) {
             // The beacon record: ship flag 1, the ship's name and auto
             // blueprint, its seed, then the fleet value 1.
             return block == "star map" && fields[i].kind == int(FileHelper::FieldKind::Int) && i >= 3 &&
                    i + 1 < fields.size() && IsString(fields[i - 1]) && IsString(fields[i - 2]) &&
                    IsInt(fields[i - 3], 1) && IsInt(fields[i + 1], 1);
         }},
        {{"the quest beacon's ship, drawn anew",
          "a quest's beacon that is the one the player is at is given its quest's event anew as the map loads, and "
          "with it a ship of a new seed in place of the one the beacon's record holds; the ship met there comes back "
          "from the enemy's own blocks, and leaving the beacon puts that ship's record back in it",
          100},
         [](const std::string &block, const std::vector<Field> &fields, const std::vector<Field> &, size_t i, int) {
             return QuestShipSeed(block, fields, i, fields[i]);
         }},
        // Applied to the star map block before its fields are compared
        // (NamelessShipDropped); listed for its bound.
        {{"a nameless hostile ship record dropped",
          "a ship an event's choice brings at a beacon marks the beacon's own ship present, and a hostile fight "
          "hostile, with no name; its record cannot name a ship, so the load leaves the beacon's event as generated, "
          "without it, and the save of the load has no record; the ship itself comes back from the enemy's own "
          "blocks, and leaving the beacon puts its record back in it",
          100},
         [](const std::string &, const std::vector<Field> &, const std::vector<Field> &, size_t, int) { return false; }},
    };
    return rules;
}

}  // namespace

const std::vector<PlayAllowance> &PlayAllowances()
{
    static const std::vector<PlayAllowance> table = [] {
        std::vector<PlayAllowance> list;
        for (const PlayRule &rule : PlayRules()) list.push_back(rule.allowance);
        return list;
    }();
    return table;
}

// The blocks that drift once play runs: the file holds crew health and
// places in whole units, and the crew's orders come back some frames after
// a load, so hands walk, heal, man and repair a little apart, and the
// shots and charges that follow them.  They are compared whole at the
// load's own frame; after it, what drift cannot reach (score, run flags,
// cargo, map, encounter, event chain, boss) stays equal frame by frame.
bool Drifts(const std::string &block)
{
    return block.find("ship") != std::string::npos || block.find("battle") != std::string::npos ||
           block.find("boarders") != std::string::npos || block == "space" || block == "enemy AI" ||
           block.find("unsaved") != std::string::npos;
}

Comparison ComparePlayed(const std::vector<Block> &saved, const std::vector<Block> &loaded, int frame)
{
    Comparison result;
    comparedSaved = &saved;
    comparedLoaded = &loaded;
    comparedCut.clear();
    std::map<std::string, const Block *> other;
    for (const Block &block : loaded) {
        if (!IsIndex(block.name) && (frame == 0 || !Drifts(block.name))) other[block.name] = &block;
    }
    for (const Block &block : saved) {
        if (IsIndex(block.name) || (frame > 0 && Drifts(block.name))) continue;
        const auto found = other.find(block.name);
        if (found == other.end()) {
            result.unexplained.push_back(block.name + ": missing from the load");
            continue;
        }
        const Block &again = *found->second;
        other.erase(found);
        if (block.bytes == again.bytes && block.fields.size() == again.fields.size()) continue;
        std::vector<Field> a = block.fields;
        std::vector<Field> b = again.fields;
        if (block.name == "enemy ship" && CrewNamesRebuilt(a, b)) {
            ++result.explained["the enemy's crew names rebuilt by AddShip"];
        }
        if (block.name == "star map" && NamelessShipDropped(a, b)) ++result.explained["a nameless hostile ship record dropped"];
        if (a.size() != b.size()) {
            const size_t at = FirstDifference(a, b);
            std::ostringstream line;
            line << block.name << ": " << a.size() << " fields, the load's " << b.size() << "; first difference at field "
                 << at;
            if (at < a.size() && at < b.size()) line << " (" << Show(a[at]) << " -> " << Show(b[at]) << ")";
            for (size_t j = std::min(at, a.size()); j-- > 0;) {
                if (!IsString(a[j])) continue;
                line << " after \"" << a[j].text << "\" at field " << j;
                break;
            }
            result.unexplained.push_back(line.str());
            continue;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].kind == b[i].kind && a[i].value == b[i].value && a[i].text == b[i].text) continue;
            const PlayRule *rule = nullptr;
            for (const PlayRule &candidate : PlayRules()) {
                if (candidate.applies(block.name, a, b, i, frame)) {
                    rule = &candidate;
                    break;
                }
            }
            if (rule) {
                ++result.explained[rule->allowance.name];
                continue;
            }
            result.unexplained.push_back(DescribeDifference(block.name, a, b, i));
        }
    }
    for (const auto &[name, block] : other) result.unexplained.push_back(name + ": only in the load");
    comparedSaved = nullptr;
    comparedLoaded = nullptr;
    comparedCut.clear();
    return result;
}

namespace {

// The differing blocks of a check field by field, beside the autopilot's
// trace, for tracing a difference.
void Dump(const std::string &path, const Comparison &comparison, const std::vector<Block> &first,
          const std::vector<Block> &second, const std::string &trace)
{
    std::ofstream out(path);
    for (const std::string &line : comparison.unexplained) out << "# " << line << "\n";
    for (const Block &a : first) {
        for (const Block &b : second) {
            if (a.name != b.name || a.bytes == b.bytes) continue;
            out << "== " << a.name << "\n";
            for (size_t i = 0; i < std::max(a.fields.size(), b.fields.size()); ++i) {
                const std::string x = i < a.fields.size() ? Show(a.fields[i]) : "-";
                const std::string y = i < b.fields.size() ? Show(b.fields[i]) : "-";
                out << i << " " << x << " " << y << (x != y ? "   <<<" : "") << "\n";
            }
        }
    }
    out << "== trace\n" << trace;
}

// The state the play check compares: the save's writers and what the save
// does not hold.
std::vector<Block> State(WorldManager &world)
{
    std::vector<Block> blocks = WrittenBlocks(world);
    for (Block &block : UnsavedBlocks(world)) blocks.push_back(std::move(block));
    return blocks;
}

// One frame of the application, with no input on either side (a dialog
// open stays open: the load ends an arrival the saved world is still in,
// and the dialog takes an answer only once it is over).
void PlayFrame(WorldManager &world)
{
    Session::Tick();
    CommandGui &gui = *world.commandGui;
    if (gui.IsPaused()) {
        world.PauseLoop();
    } else {
        world.OnLoop();
        CFPS::FPSControl.OnLoopUnpaused();
    }
    gui.OnLoop();
    if (world.playerShip && world.playerShip->shipManager) world.playerShip->shipManager->UpdateJumpAnimation();
    for (CompleteShip *other : world.ships) {
        if (other && other->shipManager) other->shipManager->UpdateJumpAnimation();
    }
}

// The random seed both sides play a stretch from.
constexpr unsigned int STRETCH_SEED = 7919;

// The stretch of `frames` frames played from the state the world is in,
// the state before the first and after each.
std::vector<std::vector<Block>> PlayStretch(WorldManager &world, int frames)
{
    ship_fixtures::SeedRandom(Globals::RNG.GetUseSysRand(), STRETCH_SEED);
    std::vector<std::vector<Block>> states;
    states.push_back(State(world));
    for (int f = 0; f < frames && !world.commandGui->IsGameOver(); ++f) {
        PlayFrame(world);
        states.push_back(State(world));
    }
    return states;
}

// What a load ends with, given to the world that was saved: one update of
// each ship with the clock standing, then the interface's.
void LoadsOwnUpdate(WorldManager &world)
{
    const float speed = CFPS::FPSControl.SpeedFactor;
    ship_fixtures::SetSpeedFactor(0.0f);
    world.playerShip->shipManager->OnLoop();
    if (CompleteShip *enemy = SavedEnemy(world)) enemy->shipManager->OnLoop();
    world.commandGui->OnLoop();
    ship_fixtures::SetSpeedFactor(speed);
}

}  // namespace

Checked PlayAndCheck(unsigned int seed, int difficulty, int cap, int every, int fightsFrom, const Options &options)
{
    Checked checked;
    Session session;
    if (!session.Ok()) {
        ADD_FAILURE() << session.Error();
        return checked;
    }
    Settings::SetDifficulty(difficulty);
    std::unique_ptr<WorldManager> world = session.StartRun(seed);
    if (!world) {
        ADD_FAILURE() << "the player ship cannot be built";
        return checked;
    }
    auto pilot = std::make_unique<Autopilot>(*world, seed);
    int played = 0;
    int lastCheck = 0;
    bool enemyBefore = false;
    while (played < cap && pilot->Over() == Ending::None &&
           (options.checks == 0 || checked.checkpoints < options.checks)) {
        pilot->Frame();
        ++played;
        const bool enemy = SavedEnemy(*world) != nullptr;
        const bool fightStarts = enemy && !enemyBefore && world->starMap.worldLevel >= fightsFrom;
        enemyBefore = enemy;
        const bool atRest = played - lastCheck >= every && !pilot->Busy() &&
                            !world->playerShip->shipManager->GetIsJumping();
        if (!fightStarts && !atRest) continue;
        if (world->commandGui->IsGameOver()) continue;

        lastCheck = played;
        ++checked.checkpoints;
        if (fightStarts) ++checked.fights;
        const std::string where = "frame " + std::to_string(played) + " sector " +
                                  std::to_string(world->starMap.worldLevel) + (fightStarts ? " fight" : " rest");
        checked.trace += pilot->trace;
        if (options.beforeSave) options.beforeSave(*world);
        const std::vector<Block> first = SaveBlocks(*world);
        const std::string copy = "anywhere.sav";
        std::filesystem::copy_file(FileHelper::getSaveFile(), copy, std::filesystem::copy_options::overwrite_existing);
        // The world that was saved plays its stretch before it goes, from
        // the update a load ends with.
        std::vector<std::vector<Block>> savedSide;
        if (options.stretch > 0) {
            LoadsOwnUpdate(*world);
            savedSide = PlayStretch(*world, options.stretch);
        }
        Session::EndWorld(world);

        world = session.NewWorld();
        // The clock stands while the run loads.
        const float speed = CFPS::FPSControl.SpeedFactor;
        ship_fixtures::SetSpeedFactor(0.0f);
        const bool loaded = world->LoadGame(copy);
        EXPECT_TRUE(loaded) << where;
        if (!loaded) break;
        if (options.afterLoad) options.afterLoad(*world);
        if (options.stretch > 0) {
            ship_fixtures::SetSpeedFactor(speed);
            const std::vector<std::vector<Block>> again = PlayStretch(*world, options.stretch);
            // Frame by frame to the first difference no rule explains: what
            // follows it follows from it.
            // A record a rule explains counts once a check, however many
            // frames it stays so.
            std::map<std::string, int> explained;
            for (size_t f = 0; f < savedSide.size() && f < again.size(); ++f) {
                Comparison comparison = ComparePlayed(savedSide[f], again[f], int(f));
                ++checked.framesCompared;
                for (const auto &[name, count] : comparison.explained) {
                    explained[name] = std::max(explained[name], count);
                }
                for (const std::string &line : comparison.unexplained) {
                    checked.comparison.unexplained.push_back(where + ", frame " + std::to_string(f) + " after the load: " +
                                                             line);
                }
                if (comparison.unexplained.empty()) continue;
                if (const char *dir = std::getenv("ZARVEL_SAVE_DUMP")) {
                    Dump(std::string(dir) + "/d" + std::to_string(difficulty) + "s" + std::to_string(seed) + "f" +
                             std::to_string(played) + "+" + std::to_string(f) + ".txt",
                         comparison, savedSide[f], again[f], pilot->trace);
                }
                break;
            }
            for (const auto &[name, count] : explained) checked.comparison.explained[name] += count;
            if (savedSide.size() != again.size()) {
                checked.comparison.unexplained.push_back(where + ": the game ended after " +
                                                         std::to_string(savedSide.size() - 1) + " frames, its load's after " +
                                                         std::to_string(again.size() - 1));
            }
            pilot = std::make_unique<Autopilot>(*world, seed + unsigned(checked.checkpoints));
            continue;
        }
        const std::vector<Block> second = SaveBlocks(*world);
        ship_fixtures::SetSpeedFactor(speed);
        Comparison comparison = Compare(first, second);
        if (const char *dir = std::getenv("ZARVEL_SAVE_DUMP"); dir && !comparison.unexplained.empty()) {
            Dump(std::string(dir) + "/d" + std::to_string(difficulty) + "s" + std::to_string(seed) + "f" +
                     std::to_string(played) + ".txt",
                 comparison, first, second, pilot->trace);
        }
        for (std::string &line : comparison.unexplained) {
            checked.comparison.unexplained.push_back(where + ": " + line);
        }
        for (const auto &[name, count] : comparison.explained) checked.comparison.explained[name] += count;
        pilot = std::make_unique<Autopilot>(*world, seed + unsigned(checked.checkpoints));
    }
    // Each allowance at most as often as its bound says; a shot fired in
    // the load's update is explained in both kinds of check.
    std::vector<std::pair<std::string, int>> bounds;
    for (const Allowance *allowance : {&FIRED_IN_LOAD, &MISSILE_FIRED_IN_LOAD}) {
        bounds.emplace_back(allowance->name, allowance->perRun);
    }
    if (options.stretch > 0) {
        for (const PlayAllowance &allowance : PlayAllowances()) bounds.emplace_back(allowance.name, allowance.perRun);
    } else {
        for (const Allowance &allowance : Allowances()) bounds.emplace_back(allowance.name, allowance.perRun);
    }
    for (const auto &[name, perRun] : bounds) {
        const auto count = checked.comparison.explained.find(name);
        if (count != checked.comparison.explained.end() && count->second > perRun) {
            checked.comparison.unexplained.push_back(name + ": " + std::to_string(count->second) + " times, at most " +
                                                     std::to_string(perRun) + " in a run");
        }
    }
    checked.trace += pilot->trace;
    checked.frames = played;
    checked.ended = pilot->Over() != Ending::None;
    checked.sector = world->starMap.worldLevel;
    Session::EndWorld(world);
    return checked;
}

}  // namespace save_anywhere
