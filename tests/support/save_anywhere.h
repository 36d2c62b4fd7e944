#pragma once

// Saving anywhere along a run: the world's run save cut into its blocks (each
// block's own writer called on its own, the blocks together making the file
// the world writes), a load of it into a fresh world with the clock
// standing, and the save of that load compared with the first, block by
// block.  What a load itself changes is a named table of allowances, each
// with its reason; any other difference is reported.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class WorldManager;

namespace save_anywhere {

// One field as a writer wrote it: an int, a stored real (its int) or a
// string (its length, and the text).
struct Field {
    int kind = 0;
    int value = 0;
    std::string text;
};

struct Block {
    std::string name;
    std::string bytes;
    std::vector<Field> fields;
};

// Beside each ship block, an index ("player index", "enemy index") of
// where its records lie, found from the ship that wrote it, as entries of
// three ints (kind, key, value).  It holds no bytes of the file and is not
// compared; the rules read it to tie a field to the record it belongs to.
enum Place : int {
    // key: system id; value: the index of its record's capacity (an
    // artillery system may have more than one).
    SYSTEM_RECORD = 1,
    // key 0; value: the index of the shield record's layers up.
    SHIELD_RECORD,
    // key: room; value: the index of the room's oxygen.
    ROOM_OXYGEN,
    // key: a fire cell's place on the ship (x * 4096 + y, in pixels);
    // value: the index of the cell (damage, start timer, death timer).
    FIRE_CELL,
    // key: the index of a fire cell; value: its room.
    CELL_ROOM,
    // key: room; value: the index of its station slot.
    STATION_SLOT,
    // key: door (inner ones, then airlocks); value: the index of its record.
    DOOR_RECORD,
    // key: door; value: 1 when a hand walking through holds it open.
    DOOR_HELD,
    // key: the blast level the door system gives the doors; value: the
    // base health it gives them.
    DOOR_LEVEL,
    // key 0; value: the weapons' charge time factor (a gunner's bonus) in
    // thousandths, as the weapons took it in their last update.
    WEAPON_FACTOR,
    // In the star map's index ("star index"): key 1 when a quest of the
    // map names the beacon the player is at, else 0; value: the index of its beacon
    // record's ship flag (1, then the ship's name, auto blueprint, seed).
    CURRENT_SHIP_RECORD,
    // key: door; value: 1 when it is the next door on the route of a hand
    // walking to its slot.
    DOOR_NEXT,
};

// The run save of `world` as its SaveGame writes it, cut into blocks; a
// mismatch between the blocks and the file is reported as a test failure.
std::vector<Block> SaveBlocks(WorldManager &world);

// The same blocks as the writers give them, without writing the file (and
// so without what a save does first: a jump's end taken, upgrades paid).
std::vector<Block> WrittenBlocks(WorldManager &world);

// What the world holds that its run save does not, as one block a ship
// ("player unsaved", "enemy unsaved"): each system's power the player last
// chose and its manning, each door's held-open flag and timer, each crew
// member's task, slot, repair and fight.
std::vector<Block> UnsavedBlocks(WorldManager &world);

// One change a load makes that the game means to make, and why; at most
// `perRun` times in one run's checks.
struct Allowance {
    const char *name;
    const char *reason;
    int perRun;
};
const std::vector<Allowance> &Allowances();

struct Comparison {
    // Differences no allowance explains, each on a line saying where.
    std::vector<std::string> unexplained;
    // How often each allowance explained a difference.
    std::map<std::string, int> explained;
};

// Compares the blocks of a save with those of the save of its load; `before`
// is the world that wrote the first save, still whole.
Comparison Compare(const std::vector<Block> &first, const std::vector<Block> &second);

// A change a load makes by a rule of the game, allowed only on the record
// it belongs to and at most `perRun` times in one run's checks.
struct PlayAllowance {
    const char *name;
    const char *reason;
    int perRun;
};
const std::vector<PlayAllowance> &PlayAllowances();

// The state of the world that was saved and of its load, `frame` frames of
// play after the load (0: the load itself, after the saved world took the
// same update a load ends with), block by block: differences no play
// allowance explains are reported.
Comparison ComparePlayed(const std::vector<Block> &saved, const std::vector<Block> &loaded, int frame);

struct Options {
    // Frames the loaded world and the world that was saved play side by
    // side after each load, from one random seed and with the same input
    // (none: a dialog open stays open); 0 compares
    // only the save of the load with the save, by the table above.
    int stretch = 0;
    // Test seams, for faults the check must catch: a change to the world
    // before it is saved (both sides then hold it), and a fault put into
    // the loaded world only.
    std::function<void(WorldManager &)> beforeSave;
    std::function<void(WorldManager &)> afterLoad;
    // The run stops after this many checks (0: at `cap` frames only).
    int checks = 0;
};

struct Checked {
    int checkpoints = 0;
    int fights = 0;
    int frames = 0;
    int sector = 0;
    // The run ended (won or lost) before the frames ran out.
    bool ended = false;
    std::string trace;
    Comparison comparison;
    // Frames compared side by side, over all checks.
    int framesCompared = 0;
};

// Plays `seed` on `difficulty` with the test autopilot for `cap` frames (or
// to the run's end); every `every` frames of play at rest, and at the start
// of each fight from sector level `fightsFrom` on, saves, loads the save
// into a fresh world with the clock standing, saves again and compares; the
// run then goes on from the loaded world.  An allowance fired more often
// than its bound is reported.  With ZARVEL_SAVE_DUMP set to a
// folder, each check with a difference no allowance explains writes there
// the differing blocks field by field beside the autopilot's trace, for
// tracing it.
// With `options.stretch`, each check plays the two worlds side by side
// instead and compares them frame by frame.
Checked PlayAndCheck(unsigned int seed, int difficulty, int cap, int every, int fightsFrom,
                     const Options &options = {});

}  // namespace save_anywhere
