#pragma once

// What FileHelper asks of the operating system, one implementation per
// platform (FileHelper_posix.cpp, FileHelper_win32.cpp).  Paths are UTF-8.

#include <cstdio>
#include <filesystem>
#include <string>

namespace FileHelper::platform {

// The path as the standard library's file functions take it.
std::filesystem::path to_path(const std::string &path);

// std::fopen for a UTF-8 path.
std::FILE *open_file(const std::string &path, const char *mode);

// Forces a written file's bytes to the disk; false when that failed.
bool sync_file(std::FILE *file);

// Makes a rename inside folder durable where the system needs telling.
void sync_folder(const std::string &folder);

// The system's error number of the last failed call, its text ("Unknown
// error" when the system has none), and the number that stands for "a
// folder where a file was expected".
int last_error();
std::string error_text(int error);
int directory_error();

// The per-user folder for saves and the profile, ending in a separator;
// creates its "My Games" parent.  "user/" when there is none.
std::string user_folder();

}  // namespace FileHelper::platform
