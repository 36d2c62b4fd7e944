#pragma once

// The progress subsystem over the game's own package: ship blueprints, texts
// and the real achievement list, the score keeper fresh, the profile folder
// empty, log lines collected.  Plus the byte writer the profile tests build
// files with.
#include <cstdint>
#include <string>
#include <vector>

namespace progress_world {

// Opens the package once until Close (false with the reason when it cannot), then gives
// a fresh score keeper and tracker, no tutorial, difficulty normal, an empty
// user folder and an empty log.
bool Reset(std::string *error);
// Undoes Reset: the package closed, its tables forgotten, the store calls
// and the log back to the game's. A suite calls it once its cases are done,
// so that cases of other suites find no package open.
void Close();
// The cheaper part of Reset: every achievement locked, a fresh score keeper,
// an empty user folder and log.
void Clean();
// Lines logged since Reset.
const std::vector<std::string> &Log();
bool Logged(const std::string &line);

// Path of a file in the user folder.
std::string UserFile(const std::string &name);
std::vector<uint8_t> ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes);

// Little-endian ints and length-prefixed strings, as the save files hold them.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes &Int(int32_t value);
    Bytes &Str(const std::string &text);
    Bytes &Add(const Bytes &more);
};

}  // namespace progress_world
