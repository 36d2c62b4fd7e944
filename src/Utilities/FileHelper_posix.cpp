// FileHelper's calls into the system on POSIX.
#include "Utilities/FileHelper_platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace FileHelper::platform {

namespace {

// The documents folder: $XDG_DOCUMENTS_DIR, else the user-dirs file's entry,
// else ~/Documents (created); "" without a home folder.
std::string documents_folder()
{
    // The variable is returned as it stands: "$HOME" is expanded only for an entry of the
    // user-dirs file, further down.
    if (const char *docs = std::getenv("XDG_DOCUMENTS_DIR"); docs && *docs) return docs;
    const char *home = std::getenv("HOME");
    if (!home || !*home) return "";

    std::string config;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else {
        config = std::string(home) + "/.config";
    }
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // 18 is the length of "XDG_DOCUMENTS_DIR=". A commented-out entry starts with "#" after
        // its blanks and so fails the comparison.
        if (start == std::string::npos || line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
        std::string value = line.substr(start + 18);
        // The line end and blanks have to go first, or the closing quote would not be the last
        // character and both quotes would stay in the path.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME=/home/a, "$HOME/Docs" becomes /home/a/Docs.
        if (value.compare(0, 5, "$HOME") == 0) value = std::string(home) + value.substr(5);
        // An entry that is empty or not absolute is passed over and the search goes on with the
        // next line.
        if (!value.empty() && value.front() == '/') return value;
    }

    const std::string docs = std::string(home) + "/Documents";
    std::error_code ec;
    // The error is dropped here; user_folder notices a missing folder when it creates its own one
    // inside.
    fs::create_directory(docs, ec);
    return docs;
}

}  // namespace

fs::path to_path(const std::string &path)
{
    return fs::path(path);
}

std::string native_path(const std::string &path)
{
    return path;
}

std::string user_folder()
{
    std::string docs = documents_folder();
    if (docs.empty()) return "user/";
    while (docs.size() > 1 && docs.back() == '/') docs.pop_back();
    const std::string games = docs + "/My Games/";
    std::error_code ec;
    fs::create_directory(games, ec);
    // An error alone does not decide it: a folder that is there anyway is used.
    if (ec && !fs::is_directory(games)) return "user/";
    // This last folder is only named here, not created.
    return games + "Velorith/";
}

}  // namespace FileHelper::platform
