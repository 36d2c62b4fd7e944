// labels: unit posix
// The one-copy lock on POSIX, against what may stand at its file's name.
#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "unreadable_file.h"

namespace SingleInstance_posix_test {

namespace fs = std::filesystem;

namespace {

// What no lock file is, cleared from the name: afterwards the lock is a
// regular file, held here and refused to a second holder, and what a folder
// held is kept beside it.  Each case runs in a child that an alarm ends, so
// that an open waiting on the FIFO fails the case rather than hanging it.
TEST(SingleInstancePosix, WhatStandsAtTheLockNameIsCleared)
{
    const fs::path lock = SingleInstance::LockPath();
    const struct {
        const char *what;
        void (*make)(const fs::path &);
    } cases[] = {
        {"a FIFO", [](const fs::path &p) { mkfifo(p.c_str(), 0666); }},
        {"an empty folder", [](const fs::path &p) { fs::create_directories(p); }},
        {"a folder with a file",
         [](const fs::path &p) {
             fs::create_directories(p);
             std::ofstream(p / "kept") << "kept";
         }},
        {"a link to nowhere", [](const fs::path &p) { fs::create_symlink(p.string() + ".gone", p); }},
    };
    fs::remove_all(lock.string() + "1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lock);
        fs::create_directories(lock.parent_path());
        c.make(lock);
        ASSERT_TRUE(fs::exists(fs::symlink_status(lock)));
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            alarm(20);
            SingleInstance first;
            SingleInstance second;
            if (first.Acquire() != SingleInstance::ACQUIRED) _exit(1);
            if (!fs::is_regular_file(fs::symlink_status(lock))) _exit(2);
            if (second.Acquire() != SingleInstance::HELD_ELSEWHERE) _exit(3);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::ifstream kept(lock.string() + "1/kept");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
}

// A folder the lock cannot be made in: the game is told why.
TEST(SingleInstancePosix, UnwritableFolderSaysWhy)
{
    const fs::path lock = SingleInstance::LockPath();
    fs::remove_all(lock);
    fs::create_directories(lock.parent_path());
    SingleInstance instance;
    {
        UnreadableFile closed(lock.parent_path());
        EXPECT_EQ(instance.Acquire(), SingleInstance::UNAVAILABLE);
    }
    EXPECT_EQ(instance.Failure(), "Permission denied");
    EXPECT_EQ(instance.Acquire(), SingleInstance::ACQUIRED);
    EXPECT_EQ(instance.Failure(), "");
}

}  // namespace

}  // namespace SingleInstance_posix_test
