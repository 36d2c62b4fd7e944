// labels: e2e long
// The fit check: the screen walk (tests/support/screen_walk_driver.cpp) plays
// the real program with the built package through every screen in one
// language, with the drawing layer recording every text drawn, the box it
// belongs in and every image.  A fault is named by screen, kind, text id,
// font id, box and ink: a text that leaves its box or the screen, a text
// drawn on no box, two texts whose ink overlaps, a text an image drawn after
// it in its box covers.  So is a step the walk could not reach (a hover whose
// target is missing among them), a screen drawn in another language than the
// one asked for or with no text recorded, a fit record that could not be
// written, and a log that holds a missing text or a "too long" layout line.
// A text's extent is its ink (text_fit in src/Utilities/TextFit.*): the band
// from the top of its tallest glyph on its first line to the foot of its
// deepest on its last, so that the face's empty leading may overlap a plate's
// edge and the ink may not.
//
// Faults seen and not yet mended are listed in kKnown, each by screen, kind
// and text: one not listed fails, so that a new fault is caught while the
// listed ones are mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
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

// A fault seen and not yet mended: the screen's name (without its number;
// "*" for every screen, as for a fault of the HUD), the kind of fault, the
// text id ("-" for a text that is no text id: a number, a name) and the
// languages it shows in ("*" for all), then what was seen, in one of them.
struct Known {
    const char *screen, *kind, *id, *languages, *what;
};

constexpr Known kKnown[] = {
    {"*", "box", "zarvel_drive", "*", "en: \"JUMP DRIVE\" ink leaves its box 524,22 98x72"},
    {"enemy-window", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"game-over", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"game-over-statistics", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"weapon-tooltip", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"crew-tooltip", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"event-choices", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"event-losses", "box", "status_shields", "ja", "ja: \"シールド\" ink leaves its box 884,105 43x14"},
    {"ten-systems-game-over", "box", "status_hull", "*", "en: \"HULL\" ink 9,12 45x14 leaves its box 16,0 30x28 (the emptied hull bar's plate)"},
    {"sector-choice", "covered", "-", "*", "en: \"2. Civilian\" an image drawn after it in its box covers its ink (image 499,418 12x12: a corner of the target marks)"},
    {"store-buy", "covered", "wpn_beam_2_short", "es fr it pl pt ja", "es: \"Rayo abrasador\" an image drawn after it in its box covers its ink (image 597,419 24x48: the weapon's picture)"},
    {"store-buy", "covered", "wpn_missile_chargegun_short", "en de es it pl pt ru ja zh-Hans", "pt: \"Lanç. de Carga\" an image drawn after it in its box covers its ink (image 702,419 24x48: the weapon's picture)"},
    {"store-item-tooltip", "covered", "wpn_beam_2_short", "es fr it pl pt ja", "es: \"Rayo abrasador\" an image drawn after it in its box covers its ink (image 597,419 24x48)"},
    {"store-item-tooltip", "covered", "wpn_missile_chargegun_short", "en de es it pl pt ru ja zh-Hans", "pt: \"Lanç. de Carga\" an image drawn after it in its box covers its ink (image 702,419 24x48)"},
    {"store-repair", "covered", "wpn_beam_2_short", "es fr it pl pt ja", "es: \"Rayo abrasador\" an image drawn after it in its box covers its ink (image 597,419 24x48)"},
    {"store-repair", "covered", "wpn_missile_chargegun_short", "en de es it pl pt ru ja zh-Hans", "pt: \"Lanç. de Carga\" an image drawn after it in its box covers its ink (image 702,419 24x48)"},
    {"store-purchase", "covered", "wpn_missile_chargegun_short", "en de es it pl pt ru ja zh-Hans", "pt: \"Lanç. de Carga\" an image drawn after it in its box covers its ink (image 702,419 24x48)"},
    {"ten-systems-statistics", "box", "status_hull", "*", "en: \"HULL\" ink 9,12 45x14 leaves its box 16,0 30x28 (the emptied hull bar's plate)"},
    {"credits-5", "overlap", "-", "ja", "ja: \"GCC and Clang (GPL 3 / Apache 2.0)\" at 807,391 406x26 overlaps \"CMake and Ninja (BSD / Apache 2.0)\" at 437,391 406x26: the credits file's three columns are narrower than its lines in the Japanese face"},
};

bool Listed(const std::string &languages, const std::string &language)
{
    if (languages == "*") return true;
    std::istringstream words(languages);
    std::string word;
    while (words >> word) {
        if (word == language) return true;
    }
    return false;
}

const Known *KnownFault(const std::string &language, const std::string &screen, const std::string &kind,
                        const std::string &id)
{
    const size_t dash = screen.find('-');
    const std::string name = dash == std::string::npos ? screen : screen.substr(dash + 1);
    for (const Known &known : kKnown) {
        if ((name == known.screen || std::string(known.screen) == "*") && kind == known.kind && id == known.id &&
            Listed(known.languages, language)) {
            return &known;
        }
    }
    return nullptr;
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
        EXPECT_NE(step.rfind("failed ", 0), 0u) << "the walk did not reach a step: " << step;
        if (step.rfind("screen ", 0) != 0) continue;
        ++screens;
        // screen NN-name texts N language CODE
        std::istringstream fields(step.substr(7));
        std::string name, textsWord, languageWord, drawnIn;
        int texts = -1;
        fields >> name >> textsWord >> texts >> languageWord >> drawnIn;
        EXPECT_EQ(textsWord + languageWord, "textslanguage") << "an unreadable step: " << step;
        EXPECT_GT(texts, 0) << "no text recorded on screen " << name;
        // The chooser is drawn before a language is chosen.
        const bool beforeChoice = name.find("-language-chooser") != std::string::npos;
        EXPECT_EQ(drawnIn, beforeChoice ? "en" : language) << "screen " << name << " is drawn in another language";
    }
    EXPECT_GE(screens, 30) << ReadFile(folder / "walk.txt");

    ASSERT_TRUE(fs::is_regular_file(folder / "fit.txt")) << "the walk wrote no fit record";
    std::set<const Known *> seen;
    // SCREEN, KIND, TEXT ID, FONT, BOX, INK, TEXT, OTHER
    for (const std::string &line : Lines(ReadFile(folder / "fit.txt"))) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        f.resize(8);
        const Known *known = KnownFault(language, f[0], f[1], f[2]);
        if (known) {
            seen.insert(known);
            continue;
        }
        ADD_FAILURE() << "screen " << f[0] << ": " << f[1] << ": text " << f[2] << " in font " << f[3]
                      << ", ink " << f[5] << ", box " << f[4] << ": \"" << f[6] << "\"" << (f[7].empty() ? "" : ", ")
                      << f[7];
    }
    for (const Known &known : kKnown) {
        if (Listed(known.languages, language) && !seen.count(&known)) {
            std::cout << "mended (its line in kKnown may go): " << known.screen << " " << known.kind << " "
                      << known.id << " (" << known.what << ")\n";
        }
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
