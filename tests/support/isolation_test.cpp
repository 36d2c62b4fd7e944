// The test runner's promise to every test: a private, empty working folder and HOME,
// XDG folders inside that HOME, silent audio and no display for unit tests.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace isolation_test {

namespace fs = std::filesystem;

static std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

// The working folder as the runner handed it over, read before any case ran.
// Each case is run in a program of its own, so this is what the runner gave
// the case; when the program runs whole, the cases share the folder, and what
// they leave for each other is no failing of the runner.
static std::string ListFolder(const fs::path &folder)
{
    std::string names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        names += entry.path().filename().string() + " ";
    }
    return names;
}
static const std::string folderAtStart = ListFolder(fs::current_path());

TEST(TestIsolation, PrivateHomeAndWorkingFolder)
{
    const std::string home = env("HOME");
    ASSERT_FALSE(home.empty());
    EXPECT_NE(home, "/root");
    EXPECT_TRUE(fs::is_directory(home));

    const fs::path cwd = fs::current_path();
    EXPECT_EQ(folderAtStart, "") << cwd;
    // The working folder and HOME share the one temporary root that is removed afterwards.
    EXPECT_EQ(cwd.parent_path(), fs::path(home).parent_path());

    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        EXPECT_EQ(env(var).rfind(home + "/", 0), 0u) << var << "=" << env(var);
    }
    EXPECT_EQ(std::getenv("XDG_DOCUMENTS_DIR"), nullptr);
    EXPECT_EQ(env("SDL_AUDIODRIVER"), "dummy");
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
}

TEST(TestIsolation, EachCaseGetsItsOwnFolder)
{
    // A file left by one case must never be seen by another.
    EXPECT_EQ(folderAtStart.find("left-behind"), std::string::npos) << folderAtStart;
    std::FILE *f = std::fopen("left-behind", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(TestIsolation, EachCaseGetsItsOwnFolderAgain)
{
    EXPECT_EQ(folderAtStart.find("left-behind"), std::string::npos) << folderAtStart;
}

}  // namespace isolation_test
