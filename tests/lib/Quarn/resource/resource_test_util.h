#pragma once

// Shared set-up of the resource manager tests: the engine services a manager
// needs, packages written into the test's working folder, and test data.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/thread.h>

#include "pkgwriter.h"
#include "sysdep/sys-files.h"

namespace restest {

inline void write_file(const std::string &path, const std::string &bytes)
{
    const std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    ASSERT_TRUE(testpkg::write_file(path, bytes)) << path;
}

// Bytes that do not compress.
inline std::string random_bytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char &c : out) {
        c = static_cast<char>(rng());
    }
    return out;
}

// Text that compresses well but not trivially.
inline std::string text(size_t size, uint32_t seed)
{
    static const char *const words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ",
                                        "zeta ", "eta ", "theta ", "<tag> ", "value=12 "};
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        out += words[rng() % 10];
    }
    out.resize(size);
    return out;
}

class ResourceEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
    }

    void TearDown() override
    {
        resource_cleanup();
        for (PackageModuleInfo *module : modules_) {
            pkg_destroy_instance(module);
        }
        sys_file_cleanup();
        thread_cleanup();
    }

    // Writes a package into the working folder and registers it; null when
    // registration fails.  The package is closed and freed at tear-down.
    PackageModuleInfo *add_package(const std::string &file, const std::vector<testpkg::Entry> &entries,
                                   const char *prefix = "")
    {
        write_file(file, testpkg::build(entries));
        return open_package("host:" + file, prefix);
    }

    PackageModuleInfo *open_package(const std::string &name, const char *prefix)
    {
        PackageModuleInfo *module = pkg_create_instance(name.c_str(), prefix);
        if (!module) {
            return nullptr;
        }
        modules_.push_back(module);
        return resource_register_package(module) ? module : nullptr;
    }

private:
    std::vector<PackageModuleInfo *> modules_;
};

}  // namespace restest
