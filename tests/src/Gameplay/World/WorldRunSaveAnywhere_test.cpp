// labels: unit
// A run saved anywhere loads to the same game: along a short seeded run on
// each difficulty, at rest every few seconds of play and as fights begin,
// the save, loaded into a fresh world with the clock standing and saved
// again, gives the same fields block by block but for what the load itself
// is meant to change (the table in save_anywhere.cpp, each with its reason).
// The long version, over whole sectors, is WorldRunSaveAnywhereLong_test.
// The table of what the allowances explained is printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Fire.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/FileHelperFields.h"
#include "save_anywhere.h"

namespace WorldRunSaveAnywhere_test {

namespace {

constexpr int SECONDS = 60;

TEST(WorldRunSaveAnywhere, ShortRunsSaveAndLoadAlike)
{
    for (const int difficulty : {0, 1, 2}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        const save_anywhere::Checked checked =
            save_anywhere::PlayAndCheck(3 + unsigned(difficulty), difficulty, 60 * SECONDS, 10 * SECONDS, 0);
        EXPECT_GE(checked.checkpoints, 3) << checked.trace;
        for (const std::string &line : checked.comparison.unexplained) ADD_FAILURE() << line;
        for (const auto &[name, count] : checked.comparison.explained) std::printf("%s: %d\n", name.c_str(), count);
    }
}

// The allowances for what the load itself changes explain that change and
// nothing like it: a shield's odd bar only where a limit left it, a
// weapon's sprite only where its charge is empty, an enemy's crew names
// only with names left out, a crew member's slot only in its room and
// place, a fire's start timer only when it was 0 and is a fresh draw, a
// fire gone only when its death timer was under a second, a subsystem's
// power only to what its health allows, unlocked, a negative real only one
// thousandth toward zero, a battle block grown only by the volley of a
// weapon charged full at the save (its missile spent on its own side).
TEST(WorldRunSaveAnywhere, LoadUpdateAllowancesExplainOnlyTheirChange)
{
    using save_anywhere::Block;
    using save_anywhere::Field;
    constexpr int I = int(FileHelper::FieldKind::Int);
    constexpr int R = int(FileHelper::FieldKind::Real);
    auto ints = [](std::initializer_list<int> values) {
        std::vector<Field> fields;
        for (int v : values) fields.push_back({I, v, {}});
        return fields;
    };
    // A system record from its capacity: capacity, power, damage, lock
    // count, lock time, repair, damage progress, battery, hack level,
    // hacked, power cap, loss and divide; then the shield record's layers,
    // super shields, charge, trackers and point.
    auto system = [&](int capacity, int power, int damage, int lock, int cap, int loss, int layers) {
        std::vector<Field> f = ints({7, capacity, power, damage, lock, 0, 0, 0, 0, 0, 0, cap, loss, 1});
        const std::vector<Field> shield = {{I, layers, {}}, {I, 0, {}}, {I, 0, {}}, {R, 0, {}}, {I, 0, {}},
                                           {R, 0, {}},      {I, 0, {}}, {R, 0, {}}, {I, 0, {}}, {R, 0, {}},
                                           {R, 0, {}},      {R, 0, {}}};
        f.insert(f.end(), shield.begin(), shield.end());
        return f;
    };
    // A weapon record: charge, cooldown, sub-charge, its cooldown, boost,
    // charge level, two empty aiming lists, auto-fire, fire when ready,
    // target, then the sprite: running, loop, frame, progress, scale, x, y,
    // slide, firing.
    auto weapon = [](int charge, int level, int frame, int progress, int firing = 0) {
        return std::vector<Field>{{I, 1, {}},     {R, charge, {}}, {R, 9000, {}}, {R, 0, {}},     {R, 0, {}},
                                  {I, 0, {}},     {I, level, {}},  {I, 0, {}},    {I, 0, {}},     {I, 0, {}},
                                  {I, 0, {}},     {I, 1, {}},      {I, 1, {}},    {I, 0, {}},     {I, frame, {}},
                                  {R, progress, {}}, {R, 1000, {}}, {R, 0, {}},   {R, 0, {}},     {R, 1000, {}},
                                  {I, firing, {}}};
    };
    // A ship block's start: three names, the custom crew (species and
    // name each), then the hostile flag and the hull.
    auto crew = [](std::initializer_list<const char *> names, int hull) {
        constexpr int S = int(FileHelper::FieldKind::String);
        std::vector<Field> f = {{S, 5, "ZV_RAIDER"}, {S, 4, "Raid"}, {S, 9, "zv_cutter"}, {I, int(names.size()), {}}};
        for (const char *name : names) {
            f.push_back({S, 5, "human"});
            f.push_back({S, int(std::string(name).size()), name});
        }
        f.push_back({I, 1, {}});
        f.push_back({I, hull, {}});
        return f;
    };
    // A weapon record whose charge time is `time` thousandths.
    auto timed = [&](int time) {
        std::vector<Field> f = weapon(0, 0, 0, 0);
        f[2].value = time;
        return f;
    };
    // A crew record from its long name: species, drone flag, health, x, y,
    // room, slot, owner, clone flag and death number.
    auto member = [&](int drone, int x, int room, int slot) {
        constexpr int S = int(FileHelper::FieldKind::String);
        std::vector<Field> f = {{S, 5, "Tomas"}, {S, 5, "human"}};
        const std::vector<Field> rest = ints({drone, 68, x, 122, room, slot, 1, 0, -1});
        f.insert(f.end(), rest.begin(), rest.end());
        return f;
    };
    // A fire cell: damage, start timer, death timer.
    auto fire = [&](int damage, int start, int death) { return ints({damage, start, death}); };
    // A crew record of the ship block: long name, species, drone flag,
    // health, x, y, room, slot, owner (1: the player's).
    auto hand = [](const char *name, int owner) {
        constexpr int S = int(FileHelper::FieldKind::String);
        std::vector<Field> f = {{S, int(std::string(name).size()), name}, {S, 5, "human"}};
        for (const int v : {0, 80, 157, 87, 2, 0, owner}) f.push_back({I, v, {}});
        return f;
    };
    // A ship block's systems from the reactor: the shields at `capacity`
    // with `power` bars, a helm of one bar, no other system, then the shield
    // record with `layers` up.
    auto systems = [&](int capacity, int power, int layers) {
        std::vector<Field> f = ints({8, capacity, power, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 0, 1});
        for (int id = 1; id < 16; ++id) {
            const std::vector<Field> entry = id == 6 ? ints({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 0, 1}) : ints({0});
            f.insert(f.end(), entry.begin(), entry.end());
        }
        const std::vector<Field> shield = system(0, 0, 0, 0, 0, 0, layers);
        f.insert(f.end(), shield.end() - 12, shield.end());
        return f;
    };
    // A battle block of one weapon as the weapon writes it: the weapon
    // count, charge, charge time, sub-charge and its time, boost, charge
    // level, one point aimed at and the same last, auto-fire, fire when
    // ready, target, the sprite (animation, slide, firing, shot flag, boost,
    // boost animation), the last shot's id, then the queued shots: a laser's
    // record (kind, a place and its hit sound) each.
    auto armed = [](int charge, int time, int shots, int kind = 1) {
        constexpr int S = int(FileHelper::FieldKind::String);
        std::vector<Field> f = {{I, 1, {}}, {R, charge, {}}, {R, time, {}}, {R, 0, {}}, {R, 0, {}}, {I, 0, {}},
                                {I, 1, {}}, {I, 1, {}},      {I, 410, {}},  {I, 95, {}}, {I, 1, {}}, {I, 410, {}},
                                {I, 95, {}}, {I, 1, {}},     {I, 0, {}},    {I, 1, {}}};
        for (int anim = 0; anim < 2; ++anim) {
            const std::vector<Field> sprite = {{I, 0, {}}, {I, 0, {}}, {I, 0, {}}, {R, 0, {}}, {R, 1000, {}},
                                               {R, 0, {}}, {R, 0, {}}};
            f.insert(f.end(), sprite.begin(), sprite.end());
            if (anim == 0) f.insert(f.end(), {{R, 0, {}}, {I, 0, {}}, {I, 0, {}}, {I, -1, {}}});
        }
        f.push_back({I, shots > 0 ? 7 : 3, {}});
        f.push_back({I, shots, {}});
        for (int k = 0; k < shots; ++k) {
            f.insert(f.end(), {{I, kind, {}}, {R, 410000, {}}, {S, 10, "laser_hit1"}});
        }
        return f;
    };
    // A battle block of `armed` with its queued count set to `shots`.
    auto volley = [](int shots, std::vector<Field> f) {
        f[f.size() - 4].value = shots;
        return f;
    };
    // A battle block of `armed` whose shot took its point off the list
    // aimed at, or put another in its place.
    auto aimed = [](std::vector<Field> f, bool moved = false) {
        if (moved) {
            f[8].value += 40;
        } else {
            f.erase(f.begin() + 8, f.begin() + 10);
            f[7].value = 0;
        }
        return f;
    };
    auto cells = [](std::initializer_list<std::vector<Field>> parts) {
        std::vector<Field> f;
        for (const std::vector<Field> &part : parts) f.insert(f.end(), part.begin(), part.end());
        return f;
    };
    // An index of where a block's records lie (kind, key, value each), as
    // the check finds it from the ship.
    using save_anywhere::Place;
    auto index = [&](std::initializer_list<std::vector<int>> entries) {
        std::vector<Field> f;
        for (const std::vector<int> &entry : entries) {
            for (const int v : entry) f.push_back({I, v, {}});
        }
        return f;
    };
    // The shields' record at field 1 (after the reactor), their layers up
    // after it, as system() lays them out.
    const std::vector<Field> shields = index({{Place::SYSTEM_RECORD, 0, 1}, {Place::SHIELD_RECORD, 0, 14}});
    // The helm's record in its place.
    const std::vector<Field> helm = index({{Place::SYSTEM_RECORD, 6, 1}});
    const std::vector<Field> engines = index({{Place::SYSTEM_RECORD, 1, 1}});
    // systems(): the shields, the helm, the shield record at the end.
    const std::vector<Field> laidOut = index({{Place::SYSTEM_RECORD, 0, 1},
                                             {Place::SYSTEM_RECORD, 6, 14},
                                             {Place::SHIELD_RECORD, 0, 14 + 13 + 14}});
    // The weapons' charge time factor, without a gunner's bonus or with.
    const std::vector<Field> unmanned = index({{Place::WEAPON_FACTOR, 0, 1000}});
    const std::vector<Field> manned = index({{Place::WEAPON_FACTOR, 0, 900}});
    // member(): room 3, its station the field after the record.
    const std::vector<Field> station = index({{Place::STATION_SLOT, 3, 11}});
    // Fire cells from field `first` on, in one room, at the squares given
    // (x, y in pixels); the room's air at field 0 when `air` is set.
    auto burners = [&](size_t first, std::initializer_list<std::pair<int, int>> squares, bool air) {
        std::vector<Field> f;
        if (air) f = index({{Place::ROOM_OXYGEN, 0, 0}});
        size_t at = first;
        for (const auto &[x, y] : squares) {
            const std::vector<Field> cell = index({{Place::FIRE_CELL, x * 4096 + y, int(at)}, {Place::CELL_ROOM, int(at), 0}});
            f.insert(f.end(), cell.begin(), cell.end());
            at += 3;
        }
        return f;
    };
    const struct {
        const char *what;
        const char *block;
        std::vector<Field> first, second;
        bool explained;
        // The index of the block's side, saved and (when not the same)
        // loaded.
        std::vector<Field> placed = {}, placedLoaded = {};
    } rows[] = {
        {"an odd bar left by a one-bar loss", "player ship", system(2, 1, 0, 0, 1000, 1, 1), system(2, 0, 0, 0, 1000, 1, 0), true, shields},
        {"another system's odd bar left by a one-bar loss", "player ship", system(2, 1, 0, 0, 1000, 1, 1),
         system(2, 0, 0, 0, 1000, 1, 0), false, engines},
        {"an odd bar left by a limit of three", "enemy ship", system(4, 3, 0, 0, 3, 0, 1), system(4, 2, 0, 0, 3, 0, 1), true, shields},
        {"a bar lost below what the limit allows", "player ship", system(4, 3, 0, 0, 1000, 0, 1), system(4, 2, 0, 0, 1000, 0, 1), false, shields},
        {"an even bar lost under a limit", "player ship", system(4, 2, 0, 0, 2, 0, 1), system(4, 1, 0, 0, 2, 0, 0), false, shields},
        {"a locked odd bar lost", "player ship", system(2, 1, 0, 2, 1000, 1, 1), system(2, 0, 0, 2, 1000, 1, 0), false, shields},
        {"layers lost with the bars kept", "player ship", system(4, 3, 0, 0, 1000, 1, 1), system(4, 3, 0, 0, 1000, 1, 0), false, shields},
        {"a sprite at an emptied charge", "player battle", weapon(0, 0, 2, 166), weapon(0, 0, 0, 0), true},
        {"a sprite reset while charging", "player battle", weapon(3000, 0, 2, 166), weapon(3000, 0, 0, 0), false},
        {"a sprite reset with a charge level held", "enemy battle", weapon(0, 1, 2, 166), weapon(0, 1, 0, 0), false},
        {"a sprite reset while firing", "player battle", weapon(0, 0, 2, 166, 1), weapon(0, 0, 0, 0, 1), false},
        {"a sprite moved on", "player battle", weapon(0, 0, 2, 166), weapon(0, 0, 3, 250), false},
        {"a switched-off sprite put back at its charge", "enemy battle", weapon(6842, 0, 0, 0), weapon(6842, 0, 4, 333), true},
        {"an empty weapon's sprite moved from the first frame", "enemy battle", weapon(0, 0, 0, 0), weapon(0, 0, 4, 333), false},
        {"a charged sprite moved on from a later frame", "enemy battle", weapon(6842, 0, 2, 166), weapon(6842, 0, 4, 333), false},
        {"a firing sprite put back", "enemy battle", weapon(6842, 0, 0, 0, 1), weapon(6842, 0, 4, 333, 1), false},
        {"a sprite's frame one back, its progress cut at a frame's start", "player battle", weapon(3000, 0, 5, 416),
         weapon(3000, 0, 4, 416), true},
        {"a sprite's frame one back, its progress inside a frame", "player battle", weapon(3000, 0, 5, 450),
         weapon(3000, 0, 4, 450), false},
        {"an enemy's dead crew left out of its names", "enemy ship", crew({"Rafe", "Farid", "Brigid"}, 9), crew({"Rafe", "Brigid"}, 9), true},
        {"an enemy's crew names with one added", "enemy ship", crew({"Rafe"}, 9), crew({"Rafe", "Farid"}, 9), false},
        {"an enemy's names with its own hand aboard added", "enemy ship", cells({crew({"Rafe"}, 9), hand("Farid", 0)}),
         cells({crew({"Farid", "Rafe"}, 9), hand("Farid", 0)}), true},
        {"an enemy's names with a boarder of the player's added", "enemy ship", cells({crew({"Rafe"}, 9), hand("Farid", 1)}),
         cells({crew({"Farid", "Rafe"}, 9), hand("Farid", 1)}), false},
        {"an enemy's crew names reordered", "enemy ship", crew({"Rafe", "Farid"}, 9), crew({"Farid", "Rafe"}, 9), false},
        {"an enemy's names rebuilt and its hull changed", "enemy ship", crew({"Rafe", "Farid"}, 9), crew({"Rafe"}, 8), false},
        {"the player's crew names cut", "player ship", crew({"Rafe", "Farid"}, 9), crew({"Rafe"}, 9), false},
        {"a gunner's bonus taken after a repair", "player battle", timed(10000), timed(9000), true, unmanned, manned},
        {"a charge time shortened by no bonus", "player battle", timed(10000), timed(9500), false, unmanned, manned},
        {"a gunner's bonus taken with no gunner come", "player battle", timed(10000), timed(9000), false, unmanned},
        {"a gunner's bonus lost a frame late", "player battle", timed(9000), timed(10000), true, manned, unmanned},
        {"a gunner's bonus lost with none at the save", "player battle", timed(9000), timed(10000), false, unmanned},
        {"a gunner's bonus lost with the load's weapons keeping it", "player battle", timed(9000), timed(10000), false,
         manned},
        {"a repairing hand sent to the station", "player ship", cells({member(0, 122, 3, 1), ints({0})}),
         cells({member(0, 122, 3, 0), ints({0})}), true, station},
        {"a repairing hand sent to a slot not the station", "player ship", cells({member(0, 122, 3, 1), ints({2})}),
         cells({member(0, 122, 3, 0), ints({2})}), false, station},
        {"a hand moved as well as sent", "player ship", cells({member(0, 122, 3, 1), ints({0})}),
         cells({member(0, 157, 3, 0), ints({0})}), false, station},
        {"a hand sent to another room", "enemy ship", cells({member(0, 122, 3, 1), ints({0})}),
         cells({member(0, 122, 4, 0), ints({0})}), false, station},
        {"a crew drone's slot changed", "player ship", cells({member(1, 122, 3, 1), ints({0})}),
         cells({member(1, 122, 3, 0), ints({0})}), false, station},
        {"a start timer under a second drawn anew", "player ship", cells({fire(0, 0, -1), fire(100, 0, 5)}),
         cells({fire(0, 45, -1), fire(100, 0, 5)}), true, burners(0, {{35, 35}, {70, 35}}, false)},
        {"a start timer drawn with the fire not beside it", "player ship", cells({fire(0, 0, -1), fire(100, 0, 5)}),
         cells({fire(0, 45, -1), fire(100, 0, 5)}), false, burners(0, {{35, 35}, {105, 35}}, false)},
        {"a start timer drawn beyond any draw", "player ship", cells({fire(0, 0, -1), fire(100, 0, 5)}),
         cells({fire(0, 5, -1), fire(100, 0, 5)}), false, burners(0, {{35, 35}, {70, 35}}, false)},
        {"a burning cell's start timer drawn", "player ship", fire(100, 0, 5), fire(100, 45, 5), false},
        {"a running start timer changed", "player ship", fire(0, 30, -1), fire(0, 45, -1), false},
        {"a fire whose death timer ran out", "player ship", cells({ints({8}), fire(100, 0, 0)}),
         cells({ints({8}), fire(0, 34, -1)}), true, burners(1, {{35, 35}}, true)},
        {"a fire at its last second out in a room full of air", "player ship", cells({ints({100}), fire(100, 0, 0)}),
         cells({ints({100}), fire(0, 34, -1)}), false, burners(1, {{35, 35}}, true)},
        {"a fire out with a start timer no draw gives", "player ship", cells({ints({8}), fire(100, 0, 0)}),
         cells({ints({8}), fire(0, 5, -1)}), false, burners(1, {{35, 35}}, true)},
        {"a fire out with seconds left to its death", "player ship", cells({ints({8}), fire(100, 0, 3)}),
         cells({ints({8}), fire(0, 0, -1)}), false, burners(1, {{35, 35}}, true)},
        // The enemy's crew names rebuilt take fields out of both blocks
        // before the rooms: the air and the cell are found where the index,
        // made on the blocks as written, puts them less those fields.
        {"an enemy's fire whose death timer ran out, its names rebuilt", "enemy ship",
         cells({crew({"Rafe", "Farid"}, 9), ints({8}), fire(100, 0, 0)}), cells({crew({"Rafe"}, 9), ints({8}), fire(0, 34, -1)}),
         true, index({{Place::ROOM_OXYGEN, 0, 10}, {Place::FIRE_CELL, 35 * 4096 + 35, 11}, {Place::CELL_ROOM, 11, 0}}),
         index({{Place::ROOM_OXYGEN, 0, 8}, {Place::FIRE_CELL, 35 * 4096 + 35, 9}, {Place::CELL_ROOM, 9, 0}})},
        {"an enemy's fire at its last second out in full air, its names rebuilt", "enemy ship",
         cells({crew({"Rafe", "Farid"}, 9), ints({100}), fire(100, 0, 0)}),
         cells({crew({"Rafe"}, 9), ints({100}), fire(0, 34, -1)}), false,
         index({{Place::ROOM_OXYGEN, 0, 10}, {Place::FIRE_CELL, 35 * 4096 + 35, 11}, {Place::CELL_ROOM, 11, 0}}),
         index({{Place::ROOM_OXYGEN, 0, 8}, {Place::FIRE_CELL, 35 * 4096 + 35, 9}, {Place::CELL_ROOM, 9, 0}})},
        {"a cell the fire gone fed", "player ship", cells({ints({8}), fire(100, 0, 0), fire(0, 9, -1)}),
         cells({ints({8}), fire(0, 0, -1), fire(0, 0, -1)}), true, burners(1, {{35, 35}, {70, 35}}, true)},
        {"a cell the fire gone did not feed", "player ship", cells({ints({8}), fire(100, 0, 0), fire(0, 9, -1)}),
         cells({ints({8}), fire(0, 0, -1), fire(0, 0, -1)}), false, burners(1, {{35, 35}, {140, 35}}, true)},
        {"a start timer dropped with no fire gone", "player ship", fire(0, 9, -1), fire(0, 0, -1), false},
        {"a start timer dropped beside a fire", "player ship",
         cells({fire(0, 26, -1), fire(0, 1, -1), fire(0, 0, -1), fire(100, 0, -1)}),
         cells({fire(0, 0, -1), fire(0, 1, -1), fire(0, 45, -1), fire(100, 0, -1)}), true,
         burners(0, {{35, 35}, {105, 35}, {70, 70}, {70, 35}}, false)},
        {"a start timer dropped with the fire not beside it", "player ship",
         cells({fire(0, 26, -1), fire(0, 1, -1), fire(0, 0, -1), fire(100, 0, -1)}),
         cells({fire(0, 0, -1), fire(0, 1, -1), fire(0, 45, -1), fire(100, 0, -1)}), false,
         burners(0, {{0, 0}, {105, 35}, {70, 70}, {70, 35}}, false)},
        {"a start timer dropped beside no fire", "player ship", cells({fire(0, 26, -1), fire(0, 1, -1)}),
         cells({fire(0, 0, -1), fire(0, 1, -1)}), false},
        {"a burning cell's start timer dropped", "player ship", cells({fire(100, 26, -1), fire(100, 0, -1)}),
         cells({fire(100, 0, -1), fire(100, 0, -1)}), false},
        {"a subsystem's bar given back", "player ship", system(1, 0, 0, 0, 1000, 0, 0), system(1, 1, 0, 0, 1000, 0, 0), true, helm},
        {"the engines' bar given back", "player ship", system(1, 0, 0, 0, 1000, 0, 0), system(1, 1, 0, 0, 1000, 0, 0), false, engines},
        {"a hit subsystem's bar taken", "enemy ship", system(1, 1, 1, 0, 1000, 0, 0), system(1, 0, 1, 0, 1000, 0, 0), true, helm},
        {"a locked subsystem's bar given back", "player ship", system(1, 0, 0, 2, 1000, 0, 0), system(1, 1, 0, 2, 1000, 0, 0), false, helm},
        {"a bar given back beyond the damage", "player ship", system(2, 0, 1, 0, 1000, 0, 0), system(2, 2, 1, 0, 1000, 0, 0), false, helm},
        {"a larger system's bars given back", "player ship", system(4, 2, 0, 0, 1000, 0, 0), system(4, 4, 0, 0, 1000, 0, 0), false, helm},
        {"layers above their bars dropped to them", "player ship", systems(4, 2, 2), systems(4, 2, 1), true, laidOut},
        {"layers dropped below their bars", "player ship", systems(4, 4, 2), systems(4, 4, 1), false, laidOut},
        {"layers dropped with the bars", "player ship", systems(4, 2, 2), cells({systems(4, 1, 0)}), false, laidOut},
        {"layers dropped in a record not after the systems", "player ship", system(4, 2, 0, 0, 1000, 0, 2),
         system(4, 2, 0, 0, 1000, 0, 1), false, helm},
        {"a charged weapon's shot fired in the load's update", "player battle", armed(9900, 9900, 0),
         armed(0, 9900, 1), true},
        {"a charged weapon's two shots fired in the load's update", "enemy battle", armed(10000, 10000, 0),
         armed(0, 10000, 2), true},
        {"a charged weapon's shot that took its point", "player battle", armed(10000, 10000, 0),
         aimed(armed(0, 10000, 1)), true},
        {"a charged weapon's shot aimed anew", "player battle", armed(10000, 10000, 0),
         aimed(armed(0, 10000, 1), true), false},
        {"a grown block without a charged weapon", "player battle", armed(5000, 9900, 0), armed(0, 9900, 1), false},
        {"a charged weapon grown with its charge kept", "player battle", armed(9900, 9900, 0), armed(9900, 9900, 1),
         false},
        {"a charged weapon grown by a record of no shot", "enemy battle", armed(9900, 9900, 0), armed(0, 9900, 1, 0),
         false},
        {"a charged weapon's volley of two unlike records", "player battle", armed(9900, 9900, 0),
         cells({volley(2, armed(0, 9900, 1)), {{I, 3, {}}}}), false},
        {"a negative real cut toward zero", "space", {{R, -521108, {}}}, {{R, -521107, {}}}, true},
        {"a negative real moved two toward zero", "space", {{R, -521108, {}}}, {{R, -521106, {}}}, false},
        {"a positive real moved up", "space", {{R, 521108, {}}}, {{R, 521109, {}}}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string side = std::string(row.block).substr(0, std::string(row.block).find(' '));
        const Block first{row.block, "first", row.first};
        const Block second{row.block, "second", row.second};
        const Block placed{side + " index", "", row.placed};
        const Block placedLoaded{side + " index", "", row.placedLoaded.empty() ? row.placed : row.placedLoaded};
        const save_anywhere::Comparison comparison = save_anywhere::Compare({first, placed}, {second, placedLoaded});
        EXPECT_EQ(comparison.unexplained.empty(), row.explained);
        for (const std::string &line : comparison.unexplained) {
            if (row.explained) ADD_FAILURE() << line;
        }
    }
    // A missile spent and counted used goes only with a missile weapon's
    // shot fired in the load's update, on its own side (only the player's
    // counts missiles used).  The player's ship
    // block: three names, no custom crew, hostile flag, jump (timer, flag,
    // animation), hull, fuel, drones, missiles, scrap.
    const auto flags = [](int used) {
        constexpr int S = int(FileHelper::FieldKind::String);
        return std::vector<Field>{{S, 10, "fired_shot"}, {I, 4, {}}, {S, 12, "used_missile"}, {I, used, {}}};
    };
    const auto ship = [&](int missiles) { return cells({crew({}, 20), ints({0, 0, 30, 3, 0, missiles, 50})}); };
    const struct {
        const char *what;
        const char *side;
        int kind;
        bool explained;
    } missiles[] = {
        {"a missile shot fired in the load's update", "player", 3, true},
        {"a laser shot fired in the load's update", "player", 1, false},
        {"the enemy's missile shot fired in the load's update", "enemy", 3, false},
    };
    for (const auto &row : missiles) {
        SCOPED_TRACE(row.what);
        const std::string side = row.side;
        const std::vector<Block> first = {{side + " battle", "first", armed(10000, 10000, 0)},
                                          {"player ship", "first", ship(7)},
                                          {"run flags", "first", flags(17)}};
        const std::vector<Block> second = {{side + " battle", "second", armed(0, 10000, 1, row.kind)},
                                           {"player ship", "second", ship(6)},
                                           {"run flags", "second", flags(side == "player" ? 18 : 17)}};
        const save_anywhere::Comparison comparison = save_anywhere::Compare(first, second);
        EXPECT_EQ(comparison.unexplained.empty(), row.explained);
        for (const std::string &line : comparison.unexplained) {
            if (row.explained) ADD_FAILURE() << line;
        }
    }
}

ShipManager &Player(WorldManager &world)
{
    return *world.playerShip->shipManager;
}

// The first square of the player's ship that burns (or, `burning` false,
// that lies in a room and does not burn), or null.
Fire *FirstCell(WorldManager &world, bool burning)
{
    for (auto &column : Player(world).fireSpreader.grid) {
        for (Fire &cell : column) {
            if (cell.GetLocation().x >= 0 && (cell.GetDamage() > 0.0f) == burning) return &cell;
        }
    }
    return nullptr;
}

// Faults a load could make, each put into the loaded world of the first
// check of a short run (after, where it needs one, a state set up in the
// world before the save), each of a shape an allowance of the table takes
// for a change the load makes: the save of the load is compared with the
// save, and each is reported.
TEST(WorldRunSaveAnywhere, ReportsLoadFaultsLikeAllowedChanges)
{
    using World = WorldManager;
    const auto none = [](World &) {};
    const struct {
        const char *what;
        std::function<void(World &)> before, after;
    } faults[] = {
        // The check itself, with no fault: nothing to report.
        {"no fault", none, none},
        // A subsystem's power comes back a frame late; the engines are none.
        {"the engines back at full power", [](World &w) { Player(w).GetSystem(SYSTEM_ENGINES)->DecreasePower(true); },
         [](World &w) {
             ShipSystem *engines = Player(w).GetSystem(SYSTEM_ENGINES);
             engines->powerState.first = engines->GetMaxPower();
         }},
        // Only the shields drop an odd bar a limit left them.
        {"the air supply's odd bar under a limit dropped",
         [](World &w) {
             ShipSystem *air = Player(w).GetSystem(SYSTEM_OXYGEN);
             air->SetPowerCap(1);
             air->powerState.first = 1;
         },
         [](World &w) { Player(w).GetSystem(SYSTEM_OXYGEN)->powerState.first = 0; }},
        // Two equal fields two apart, changed together, are a door's
        // record only where the doors lie.
        {"a crew member's skill progress lost",
         [](World &w) {
             CrewMember *crew = Player(w).vCrewList.front();
             crew->SetSkillProgress(0, 3);
             crew->SetSkillProgress(2, 3);
         },
         [](World &w) {
             CrewMember *crew = Player(w).vCrewList.front();
             crew->SetSkillProgress(0, 0);
             crew->SetSkillProgress(2, 0);
         }},
        // A charge time moves by a gunner's bonus only with the manning.
        {"a weapon's charge time scaled as a gunner's would be",
         [](World &w) { Player(w).GetWeaponList().front()->cooldown.first = 0.0f; },
         [](World &w) {
             ProjectileFactory *weapon = Player(w).GetWeaponList().front();
             weapon->cooldown.first *= 0.9f;
             weapon->cooldown.second *= 0.9f;
         }},
        // A fire at its last second goes out only in a room short of air.
        {"a fire at its last second put out in a room full of air",
         [](World &w) {
             Player(w).StartFire(Player(w).GetSystemRoom(SYSTEM_PILOT));
             if (Fire *fire = FirstCell(w, true)) fire->fDeathTimer = 0.5f;
         },
         [](World &w) {
             if (Fire *fire = FirstCell(w, true)) fire->Repair();
         }},
        // Only a cell beside a fire draws a start timer.
        {"a start timer drawn with no fire beside it", none,
         [](World &w) {
             if (Fire *cell = FirstCell(w, false)) cell->fStartTimer = 30.0f;
         }},
        // Only a hand in the doorway holds a door open.
        {"a door held open with no one in it", none,
         [](World &w) {
             for (Door *door : Player(w).ship.vDoorList) {
                 if (door->bFakeOpen) continue;
                 door->bFakeOpen = true;
                 break;
             }
         }},
        // A hand whose repair was not saved is sent to its room's station,
        // not to any slot.
        {"a crew member sent to a slot of its room not the station", none,
         [](World &w) {
             CrewMember *crew = Player(w).vCrewList.front();
             const Slot at = crew->GetCurrentSlot();
             const int station = Player(w).ship.GetPrimarySlot(at.roomId);
             for (int slot = 0; slot < 4; ++slot) {
                 if (slot == at.slotId || slot == station) continue;
                 crew->SetRoomPath(slot, at.roomId);
                 break;
             }
         }},
        // A load sets a hazard's flag once more, not twice.
        {"a hazard's flag counted twice more", [](World &) { AchievementTracker::Tracker.SetFlag("env_danger"); },
         [](World &) {
             AchievementTracker::Tracker.SetFlag("env_danger");
             AchievementTracker::Tracker.SetFlag("env_danger");
         }},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.what);
        save_anywhere::Options options;
        bool first = true;
        options.beforeSave = [&](World &w) {
            if (first) fault.before(w);
        };
        options.afterLoad = [&](World &w) {
            if (first) fault.after(w);
            first = false;
        };
        options.checks = 1;
        const save_anywhere::Checked checked = save_anywhere::PlayAndCheck(3, 0, 60 * SECONDS, 5 * SECONDS, 0, options);
        EXPECT_EQ(checked.checkpoints, 1);
        EXPECT_EQ(checked.comparison.unexplained.empty(), std::string(fault.what) == "no fault");
        for (const std::string &line : checked.comparison.unexplained) std::printf("%s: %s\n", fault.what, line.c_str());
        for (const auto &[name, count] : checked.comparison.explained) {
            std::printf("%s: explained %s: %d\n", fault.what, name.c_str(), count);
        }
    }
}

}  // namespace

}  // namespace WorldRunSaveAnywhere_test
