// labels: unit posix
// The built game, store wrapper and store client as they ship side by side:
// the wrapper's interface, how the three find each other, and no key-like
// text inside any of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ShippedForm_test {

namespace fs = std::filesystem;

namespace {

fs::path bin()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string output_of(const std::string &command)
{
    std::string text;
    if (FILE *p = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) text.append(buffer.data(), n);
        pclose(p);
    }
    return text;
}

std::set<std::string> exported(const fs::path &library)
{
    std::istringstream in(output_of("nm -D --defined-only '" + library.string() + "'"));
    std::set<std::string> names;
    std::string address, kind, name;
    while (in >> address >> kind >> name) names.insert(name);
    return names;
}

struct Dynamic {
    std::set<std::string> needed;
    std::string runpath;
    bool hasRpath = false;
};

Dynamic dynamic_section(const fs::path &file)
{
    std::istringstream in(output_of("readelf -d '" + file.string() + "'"));
    Dynamic d;
    std::string line;
    auto bracketed = [](const std::string &l) {
        const size_t open = l.find('['), close = l.rfind(']');
        return open == std::string::npos ? std::string() : l.substr(open + 1, close - open - 1);
    };
    while (std::getline(in, line)) {
        if (line.find("(NEEDED)") != std::string::npos) d.needed.insert(bracketed(line));
        if (line.find("(RUNPATH)") != std::string::npos) d.runpath = bracketed(line);
        if (line.find("(RPATH)") != std::string::npos) d.hasRpath = true;
    }
    return d;
}

// Runs of 64 or more lowercase hexadecimal digits holding a letter, one a
// line: the standard library's table of decimal digit pairs is no key.
std::string key_like_runs(const fs::path &file)
{
    return output_of("grep -aoE '[0-9a-f]{64,}' '" + file.string() + "' | grep '[a-f]'");
}

TEST(ShippedForm, WrapperExportsExactlyItsTwelveFunctions)
{
    const std::set<std::string> expected = {
        "StoreWrapper_Init",          "StoreWrapper_Done",
        "StoreWrapper_Run",           "StoreWrapper_IsInitialized",
        "StoreWrapper_InitAchievements", "StoreWrapper_AchievementsInitialized",
        "StoreWrapper_SetAchievement", "StoreWrapper_ClearAchievement",
        "StoreWrapper_FilterText",    "StoreWrapper_SetLogFunc",
        "StoreWrapper_GetLogFunc",    "StoreWrapper_GetDebugLog",
    };
    EXPECT_EQ(exported(bin() / "libvestrel_wrapper.so"), expected);
}

TEST(ShippedForm, GameNeedsWrapperAndWrapperNeedsClientBesideThem)
{
    struct Case {
        const char *file;
        const char *needs;
    };
    for (const Case &c : {Case{"ZarvelGame", "libvestrel_wrapper.so"}, Case{"libvestrel_wrapper.so", "libvestrel.so"}}) {
        const Dynamic d = dynamic_section(bin() / c.file);
        EXPECT_TRUE(d.needed.count(c.needs)) << c.file;
        EXPECT_EQ(d.runpath, "$ORIGIN") << c.file;
        EXPECT_FALSE(d.hasRpath) << c.file;
    }
}

TEST(ShippedForm, NoKeyLikeTextInTheShippedBinaries)
{
    // The search itself finds a key planted among binary bytes.
    std::string key;
    for (int i = 0; i < 64; i++) key += "0123456789abcdef"[(i * 3) % 16];
    std::ofstream(fs::current_path() / "planted.bin", std::ios::binary) << std::string("\0\x7f", 2) << key << '\0';
    EXPECT_EQ(key_like_runs(fs::current_path() / "planted.bin"), key + "\n");

    for (const char *file : {"ZarvelGame", "libvestrel_wrapper.so", "libvestrel.so"}) {
        ASSERT_TRUE(fs::exists(bin() / file)) << file;
        EXPECT_EQ(key_like_runs(bin() / file), "") << file;
    }
}

}  // namespace

}  // namespace ShippedForm_test
