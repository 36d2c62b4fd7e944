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
#include <initializer_list>
#include <string>
#include <vector>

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
    const struct {
        const char *what;
        const char *block;
        std::vector<Field> first, second;
        bool explained;
    } rows[] = {
        {"an odd bar left by a one-bar loss", "player ship", system(2, 1, 0, 0, 1000, 1, 1), system(2, 0, 0, 0, 1000, 1, 0), true},
        {"an odd bar left by a limit of three", "enemy ship", system(4, 3, 0, 0, 3, 0, 1), system(4, 2, 0, 0, 3, 0, 1), true},
        {"a bar lost below what the limit allows", "player ship", system(4, 3, 0, 0, 1000, 0, 1), system(4, 2, 0, 0, 1000, 0, 1), false},
        {"an even bar lost under a limit", "player ship", system(4, 2, 0, 0, 2, 0, 1), system(4, 1, 0, 0, 2, 0, 0), false},
        {"a locked odd bar lost", "player ship", system(2, 1, 0, 2, 1000, 1, 1), system(2, 0, 0, 2, 1000, 1, 0), false},
        {"layers lost with the bars kept", "player ship", system(2, 1, 0, 0, 1000, 1, 1), system(2, 1, 0, 0, 1000, 1, 0), false},
        {"a sprite at an emptied charge", "player battle", weapon(0, 0, 2, 166), weapon(0, 0, 0, 0), true},
        {"a sprite reset while charging", "player battle", weapon(3000, 0, 2, 166), weapon(3000, 0, 0, 0), false},
        {"a sprite reset with a charge level held", "enemy battle", weapon(0, 1, 2, 166), weapon(0, 1, 0, 0), false},
        {"a sprite reset while firing", "player battle", weapon(0, 0, 2, 166, 1), weapon(0, 0, 0, 0, 1), false},
        {"a sprite moved on", "player battle", weapon(0, 0, 2, 166), weapon(0, 0, 3, 250), false},
        {"a switched-off sprite put back at its charge", "enemy battle", weapon(6842, 0, 0, 0), weapon(6842, 0, 4, 333), true},
        {"an empty weapon's sprite moved from the first frame", "enemy battle", weapon(0, 0, 0, 0), weapon(0, 0, 4, 333), false},
        {"a charged sprite moved on from a later frame", "enemy battle", weapon(6842, 0, 2, 166), weapon(6842, 0, 4, 333), false},
        {"a firing sprite put back", "enemy battle", weapon(6842, 0, 0, 0, 1), weapon(6842, 0, 4, 333, 1), false},
        {"an enemy's dead crew left out of its names", "enemy ship", crew({"Rafe", "Farid", "Brigid"}, 9), crew({"Rafe", "Brigid"}, 9), true},
        {"an enemy's crew names with one added", "enemy ship", crew({"Rafe"}, 9), crew({"Rafe", "Farid"}, 9), false},
        {"an enemy's names with its own hand aboard added", "enemy ship", cells({crew({"Rafe"}, 9), hand("Farid", 0)}),
         cells({crew({"Farid", "Rafe"}, 9), hand("Farid", 0)}), true},
        {"an enemy's names with a boarder of the player's added", "enemy ship", cells({crew({"Rafe"}, 9), hand("Farid", 1)}),
         cells({crew({"Farid", "Rafe"}, 9), hand("Farid", 1)}), false},
        {"an enemy's crew names reordered", "enemy ship", crew({"Rafe", "Farid"}, 9), crew({"Farid", "Rafe"}, 9), false},
        {"an enemy's names rebuilt and its hull changed", "enemy ship", crew({"Rafe", "Farid"}, 9), crew({"Rafe"}, 8), false},
        {"the player's crew names cut", "player ship", crew({"Rafe", "Farid"}, 9), crew({"Rafe"}, 9), false},
        {"a gunner's bonus taken after a repair", "player battle", timed(10000), timed(9000), true},
        {"a charge time shortened by no bonus", "player battle", timed(10000), timed(9500), false},
        {"a repairing hand sent to the station", "player ship", member(0, 122, 3, 1), member(0, 122, 3, 0), true},
        {"a hand moved as well as sent", "player ship", member(0, 122, 3, 1), member(0, 157, 3, 0), false},
        {"a hand sent to another room", "enemy ship", member(0, 122, 3, 1), member(0, 122, 4, 0), false},
        {"a crew drone's slot changed", "player ship", member(1, 122, 3, 1), member(1, 122, 3, 0), false},
        {"a start timer under a second drawn anew", "player ship", fire(0, 0, -1), fire(0, 45, -1), true},
        {"a start timer drawn beyond any draw", "player ship", fire(0, 0, -1), fire(0, 5, -1), false},
        {"a burning cell's start timer drawn", "player ship", fire(100, 0, 5), fire(100, 45, 5), false},
        {"a running start timer changed", "player ship", fire(0, 30, -1), fire(0, 45, -1), false},
        {"a fire whose death timer ran out", "player ship", fire(100, 0, 0), fire(0, 34, -1), true},
        {"a fire out with a start timer no draw gives", "player ship", fire(100, 0, 0), fire(0, 5, -1), false},
        {"a fire out with seconds left to its death", "player ship", fire(100, 0, 3), fire(0, 0, -1), false},
        {"a cell the fire gone fed", "player ship", cells({fire(100, 0, 0), fire(0, 9, -1)}),
         cells({fire(0, 0, -1), fire(0, 0, -1)}), true},
        {"a start timer dropped with no fire gone", "player ship", fire(0, 9, -1), fire(0, 0, -1), false},
        {"a start timer dropped beside a fire", "player ship",
         cells({fire(0, 26, -1), fire(0, 1, -1), fire(0, 0, -1), fire(100, 0, -1)}),
         cells({fire(0, 0, -1), fire(0, 1, -1), fire(0, 45, -1), fire(100, 0, -1)}), true},
        {"a start timer dropped beside no fire", "player ship", cells({fire(0, 26, -1), fire(0, 1, -1)}),
         cells({fire(0, 0, -1), fire(0, 1, -1)}), false},
        {"a burning cell's start timer dropped", "player ship", cells({fire(100, 26, -1), fire(100, 0, -1)}),
         cells({fire(100, 0, -1), fire(100, 0, -1)}), false},
        {"a subsystem's bar given back", "player ship", system(1, 0, 0, 0, 1000, 0, 0), system(1, 1, 0, 0, 1000, 0, 0), true},
        {"a hit subsystem's bar taken", "enemy ship", system(1, 1, 1, 0, 1000, 0, 0), system(1, 0, 1, 0, 1000, 0, 0), true},
        {"a locked subsystem's bar given back", "player ship", system(1, 0, 0, 2, 1000, 0, 0), system(1, 1, 0, 2, 1000, 0, 0), false},
        {"a bar given back beyond the damage", "player ship", system(2, 0, 1, 0, 1000, 0, 0), system(2, 2, 1, 0, 1000, 0, 0), false},
        {"a larger system's bars given back", "player ship", system(4, 2, 0, 0, 1000, 0, 0), system(4, 4, 0, 0, 1000, 0, 0), false},
        {"layers above their bars dropped to them", "player ship", systems(4, 2, 2), systems(4, 2, 1), true},
        {"layers dropped below their bars", "player ship", systems(4, 4, 2), systems(4, 4, 1), false},
        {"layers dropped with the bars", "player ship", systems(4, 2, 2), cells({systems(4, 1, 0)}), false},
        {"layers dropped in a record not after the systems", "player ship", system(4, 2, 0, 0, 1000, 0, 2),
         system(4, 2, 0, 0, 1000, 0, 1), false},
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
        const Block first{row.block, "first", row.first};
        const Block second{row.block, "second", row.second};
        const save_anywhere::Comparison comparison = save_anywhere::Compare({first}, {second});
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

}  // namespace

}  // namespace WorldRunSaveAnywhere_test
