#pragma once

// What FileHelper asks of the operating system, one implementation per
// platform (FileHelper_posix.cpp, FileHelper_win32.cpp).  Paths are UTF-8.

#include <cstdio>
#include <filesystem>
#include <string>

namespace FileHelper::platform {

// The path as the standard library's file functions take it.
std::filesystem::path to_path(const std::string &path);

// The path with the system's own separators, as it is shown to the player.
std::string native_path(const std::string &path);

// The per-user folder for saves and the profile, ending in a separator;
// creates its "My Games" parent.  "user/" when there is none.
std::string user_folder();

}  // namespace FileHelper::platform
