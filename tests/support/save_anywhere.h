#pragma once

// Saving anywhere along a run: the world's run save cut into its blocks (each
// block's own writer called on its own, the blocks together making the file
// the world writes), a load of it into a fresh world with the clock
// standing, and the save of that load compared with the first, block by
// block.  What a load itself changes is a named table of allowances, each
// with its reason; any other difference is reported.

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

// The run save of `world` as its SaveGame writes it, cut into blocks; a
// mismatch between the blocks and the file is reported as a test failure.
std::vector<Block> SaveBlocks(WorldManager &world);

// One change a load makes that the game means to make, and why.
struct Allowance {
    const char *name;
    const char *reason;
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

struct Checked {
    int checkpoints = 0;
    int fights = 0;
    int frames = 0;
    int sector = 0;
    // The run ended (won or lost) before the frames ran out.
    bool ended = false;
    std::string trace;
    Comparison comparison;
};

// Plays `seed` on `difficulty` with the test autopilot for `cap` frames (or
// to the run's end); every `every` frames of play at rest, and at the start
// of each fight from sector level `fightsFrom` on, saves, loads the save
// into a fresh world with the clock standing, saves again and compares; the
// run then goes on from the loaded world.  With ZARVEL_SAVE_DUMP set to a
// folder, each check with a difference no allowance explains writes there
// the differing blocks field by field beside the autopilot's trace, for
// tracing it.
Checked PlayAndCheck(unsigned int seed, int difficulty, int cap, int every, int fightsFrom);

}  // namespace save_anywhere
