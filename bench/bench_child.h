#pragma once
// Starting the real program for a benchmark: a fresh HOME, working folder,
// documents and runtime folder below `root`, an offscreen display and silent audio, its
// output thrown away.  `extra` names more environment variables to set.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace bench_child {

inline pid_t start(const std::filesystem::path &exe, const std::filesystem::path &root,
                   std::initializer_list<std::pair<const char *, std::string>> extra = {})
{
    namespace fs = std::filesystem;
    fs::remove_all(root);
    const fs::path home = root / "home";
    const fs::path work = root / "work";
    fs::create_directories(home);
    fs::create_directories(work);
    fs::create_directories(root / "docs");
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto &[name, value] : extra) setenv(name, value.c_str(), 1);
        unsetenv("DISPLAY");
        execl(exe.c_str(), exe.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace bench_child
