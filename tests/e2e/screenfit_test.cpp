// labels: e2e long
// The fit check: the screen walk (tests/support/screen_walk_driver.cpp) plays
// the real program with the built package through every screen in one
// language, with the text layer recording every text drawn and the box it
// belongs in.  A text that leaves its box or the screen is a fault, named by
// screen, text id, font id, width and box; so is a step the walk could not
// reach, and a log that holds a missing text or a "too long" layout line.
// A text's extent is its ink (text_fit in src/Utilities/TextFit.*): the band
// from the top of its tallest glyph to the foot of its deepest, so that the
// face's empty leading may overlap a plate's edge and the ink may not.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game_process.h"

namespace screenfit_test {

namespace fs = std::filesystem;
using game_process::Process;
using game_process::ReadFile;

namespace {

constexpr auto kWalkTimeout = std::chrono::seconds(2300);

fs::path Program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelScreenWalk";
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

class ScreenFit : public ::testing::TestWithParam<const char *> {};

TEST_P(ScreenFit, EveryTextStaysInItsBoxOnEveryScreen)
{
    const std::string language = GetParam();
    const fs::path folder = fs::current_path() / language;
    fs::create_directories(folder);
    Process walk = Process::Start(Program(), folder, {},
                                  {{"ZARVEL_WALK_LANGUAGE", language},
                                   {"ZARVEL_WALK_OUT", folder.string()},
                                   {"ZARVEL_TEXT_FIT", "1"}});
    ASSERT_EQ(walk.Wait(kWalkTimeout), 0) << walk.Err();

    const std::vector<std::string> steps = Lines(ReadFile(folder / "walk.txt"));
    int screens = 0;
    for (const std::string &step : steps) {
        if (step.rfind("screen ", 0) == 0) ++screens;
        EXPECT_NE(step.rfind("failed ", 0), 0u) << "the walk did not reach a step: " << step;
    }
    EXPECT_GE(screens, 30) << ReadFile(folder / "walk.txt");

    // SCREEN, TEXT ID, FONT, WIDTH, BOX, DRAWN AT, TEXT
    for (const std::string &line : Lines(ReadFile(folder / "fit.txt"))) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        f.resize(7);
        ADD_FAILURE() << "screen " << f[0] << ": text " << f[1] << " in font " << f[2] << ", " << f[3]
                      << " px wide at " << f[5] << ", leaves " << (f[4] == "screen" ? "the screen" : "its box " + f[4])
                      << ": \"" << f[6] << "\"";
    }

    const std::string log = walk.Log();
    for (const char *fault : {"Couldn't find in dictionary", "Could not find", "too long"}) {
        for (const std::string &line : Lines(log)) {
            EXPECT_EQ(line.find(fault), std::string::npos) << "the log says: " << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenFit, ::testing::Values("en", "de", "es", "fr", "it", "pl", "pt", "ru", "ja", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace

}  // namespace screenfit_test
