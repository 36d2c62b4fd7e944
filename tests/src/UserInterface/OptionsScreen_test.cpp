// labels: unit
// The options screen, its volume sliders and its language chooser without a
// display: the slider's geometry and drag, the rows offered in a window and in
// full screen, what a click on each row does, how closing treats the screen
// modes, the language choice, the key answers of each overlay, and that the
// changes reach settings.ini.  Rows are clicked where the list last drew them
// (hand-made faces, fixed advances).

#include "CompleteShip.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/OptionsScreen.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <quarn/thread.h>
#include <quarn/userdata.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

namespace OptionsScreen_test {

namespace fs = std::filesystem;

namespace {

/*-------------------------------- Slide bar --------------------------------*/

// One input to a bar: 'm'ove, 'c'lick, 'u'p, or 's'etPosition with v.
struct Step {
    // One of the four letters that Apply switches on; any other letter does nothing there.
    char op;
    int x = 0;
    int y = 0;
    // Read for 's' alone, where x and y are just zero fillers, as in {'s', 0, 0, 0.5f}; the mouse
    // steps leave it at its default.
    float v = 0.0f;
};

// Feeds the steps to one bar in order, so a step starts from the hover, hold and marker state left
// by the steps before it. With the marker at 192, {'m', 195, 210} followed by {'c', 195, 210}
// grabs it by its own offset of 3, because the move has already set hovering.
void Apply(SlideBar &bar, const std::vector<Step> &steps)
{
    for (const Step &s : steps) {
        switch (s.op) {
        case 'm': bar.MouseMove(s.x, s.y); break;
        // MouseClick answers true wherever the press lands, so this also holds for the cases that
        // press on an edge or beside the bar. Whether the press took hold is read from holding
        // instead.
        case 'c': EXPECT_TRUE(bar.MouseClick(s.x, s.y)); break;
        case 'u': bar.MouseUp(s.x, s.y); break;
        case 's': bar.SetPosition(s.v); break;
        }
    }
}

// The marker's travel keeps 5 pixels clear at both ends of the track: it runs from 100 + 5 = 105
// to 100 + 200 - 15 - 5 = 280, measured at the marker's left edge. A new bar stands at the upper
// end, which is why its position reads 1. The marker is 10 pixels taller than the track and starts
// 5 above it.
TEST(SlideBar, BuiltFullAtItsPoint)
{
    const SlideBar bar(Point(100, 200));
    EXPECT_EQ(bar.box.x, 100);
    EXPECT_EQ(bar.box.y, 200);
    EXPECT_EQ(bar.box.w, 200);
    EXPECT_EQ(bar.box.h, 20);
    EXPECT_EQ(bar.marker.x, 280);
    EXPECT_EQ(bar.marker.y, 195);
    EXPECT_EQ(bar.marker.w, 15);
    EXPECT_EQ(bar.marker.h, 30);
    EXPECT_EQ(bar.minMax.first, 105);
    EXPECT_EQ(bar.minMax.second, 280);
    EXPECT_FALSE(bar.hovering);
    EXPECT_FALSE(bar.holding);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 1.0f);
}

// The bar at (100, 200): track 100..300 x 200..220, marker travel 105..280.
TEST(SlideBar, MarkerAfterInput)
{
    // A press on the track puts the marker's middle under the mouse, 15 / 2 = 7 pixels left of it,
    // and then clamps: 200 gives 193, 101 gives 94 and so 105, 299 gives 292 and so 280. A press
    // on a hovered marker keeps the offset instead: marker 192 pressed at 200 is 8 off, so a move
    // to 210 puts it at 202. Both hit tests leave out the edges, so x 100 misses the track and x
    // 192 misses the marker.
    const struct {
        const char *what;
        std::vector<Step> steps;
        // The marker's left edge after the last step. It is a whole pixel, so value 0.5 lands on
        // 105 + 87 = 192 and the half pixel is lost.
        int markerX;
        // The two flags change separately. While held, the bar stays hovering even with the mouse
        // far off the track, and a release clears holding but leaves hovering as it was until the
        // next move.
        bool holding, hovering;
    } cases[] = {
        {"value 0.5 truncates 87.5", {{'s', 0, 0, 0.5f}}, 192, false, false},
        {"value 0", {{'s', 0, 0, 0.0f}}, 105, false, false},
        {"value 1", {{'s', 0, 0, 1.0f}}, 280, false, false},
        {"track click centres the marker and grabs it", {{'c', 200, 210}}, 193, true, true},
        {"track click near the left end", {{'c', 101, 210}}, 105, true, true},
        {"track click near the right end", {{'c', 299, 210}}, 280, true, true},
        {"click on the left edge", {{'s', 0, 0, 0.5f}, {'c', 100, 210}}, 192, false, false},
        {"click on the right edge", {{'s', 0, 0, 0.5f}, {'c', 300, 210}}, 192, false, false},
        {"click on the top edge", {{'s', 0, 0, 0.5f}, {'c', 150, 200}}, 192, false, false},
        {"click on the bottom edge", {{'s', 0, 0, 0.5f}, {'c', 150, 220}}, 192, false, false},
        {"click beside the bar", {{'s', 0, 0, 0.5f}, {'c', 50, 50}}, 192, false, false},
        {"marker edge is not on it", {{'s', 0, 0, 0.5f}, {'m', 192, 210}}, 192, false, false},
        {"just inside the marker", {{'s', 0, 0, 0.5f}, {'m', 193, 210}}, 192, false, true},
        {"grab off-centre keeps the offset",
         {{'s', 0, 0, 0.5f}, {'m', 200, 200}, {'c', 200, 200}, {'m', 210, 300}}, 202, true, true},
        {"drag past the left end, far off the track",
         {{'s', 0, 0, 0.5f}, {'m', 195, 210}, {'c', 195, 210}, {'m', -500, 900}}, 105, true, true},
        {"drag past the right end", {{'s', 0, 0, 0.5f}, {'m', 195, 210}, {'c', 195, 210}, {'m', 2000, 0}}, 280,
         true, true},
        {"track click then drag from there", {{'c', 150, 210}, {'m', 170, 0}}, 163, true, true},
        {"release ends the drag, the marker stays",
         {{'s', 0, 0, 0.5f}, {'m', 195, 210}, {'c', 195, 210}, {'m', 225, 210}, {'u', 225, 210}, {'m', 600, 0}},
         222, false, false},
        {"release without a press", {{'s', 0, 0, 0.5f}, {'m', 195, 210}, {'u', 0, 0}}, 192, false, true},
        {"a press away from it after hovering", {{'s', 0, 0, 0.5f}, {'m', 195, 210}, {'m', 5, 5}, {'c', 5, 5}},
         192, false, false},
    };
    for (const auto &c : cases) {
        // A new bar for each case, since the marker, the hold and the hover all carry over from
        // one step to the next.
        SlideBar bar(Point(100, 200));
        Apply(bar, c.steps);
        EXPECT_EQ(bar.marker.x, c.markerX) << c.what;
        // Drags and presses at other heights, such as y 900 or y 0, must leave the marker's row
        // alone.
        EXPECT_EQ(bar.marker.y, 195) << c.what;
        EXPECT_EQ(bar.holding, c.holding) << c.what;
        EXPECT_EQ(bar.hovering, c.hovering) << c.what;
    }
}

// The position is worked out from the marker's whole pixel, not remembered from SetPosition, so
// what is read back can differ slightly from what was set. At 0.5 the marker stands 87 pixels
// along its 175 and reads 87/175, about 0.497. The press at 657 puts it at 650, which is 650 - 562
// = 88 pixels along.
TEST(SlideBar, PositionIsTheMarkersShareOfItsTravel)
{
    SlideBar bar(Point(557, 481));
    bar.SetPosition(0.5f);
    EXPECT_EQ(bar.marker.x, 557 + 92);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 87.0f / 175.0f);
    bar.MouseClick(557 + 100, 490);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 88.0f / 175.0f);
}

/*------------------------------ Options screen -----------------------------*/

std::string ReadFile(const fs::path &path)
{
    // Opened in binary so that the \r\n line ends the settings test looks for arrive unchanged. A
    // file that can't be opened gives an empty string rather than an exception, and the caller's
    // checks then fail on the empty text.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The screen works on global state: the settings, the text library, the mouse, the volumes and the
// graphics recorder. SetUp gives these known values before each test and TearDown clears or
// restores much of it, so a test may change settings freely. The helpers follow a host's order of
// calls, because the rows can be clicked only where a drawn frame has put them.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both must succeed before anything else is set up; a failed ASSERT leaves SetUp and the
        // test body is not run.
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(userdata_init(), 1);
        userdata_set_program_name("Velorith");
        // Built from XDG_DATA_HOME, which therefore has to be set in the environment before the
        // tests start, and from the program name given just above.
        settingsFile = fs::path(std::getenv("XDG_DATA_HOME")) / "Velorith" / "settings.ini";
        graphics_recorder::install();
        // Frame buffers count as supported unless a test says otherwise. Without them, closing the
        // screen in mode 1 falls back to the mode in effect, which would upset the tests that
        // click their way to mode 1.
        graphics_recorder::set_framebuffer_supported(true);
        // The first number of a pair is a font used by what is tested: 13 is the screen's own
        // fontSize, 62 the font of the language buttons, and 12 the one measured to fill the text
        // cache in ChoosingALanguage.
        toolkit_faces::Install({{10, 4}, {12, 6}, {13, 7}, {62, 8}, {63, 8}});
        Globals::Library.SetLanguage("");
        // The values are short and differ from one another so that a row's text tells which key
        // was used. \1 is where the setting's value goes: "Mode \1" with fullscreen_0 gives "Mode
        // window". The switches use two word pairs, on/off for Sync, Limit, Back and Focus, and
        // yes/no for Blind, Paths and Popups.
        Globals::Library.dictionary = {
            {"fullscreen", "Mode \\1"},
            {"fullscreen_0", "window"},
            {"fullscreen_1", "stretched"},
            {"fullscreen_2", "borders"},
            {"fullscreen_3", "native"},
            {"v_sync", "Sync \\1"},
            {"frame_limit", "Limit \\1"},
            {"dynamic_back", "Back \\1"},
            {"colorblind", "Blind \\1"},
            {"change_language", "Language"},
            {"event_choice", "Keys \\1"},
            {"event_choice_no_delay", "now"},
            {"event_choice_brief_delay", "later"},
            {"event_choice_disable_hotkeys", "none"},
            {"show_paths", "Paths \\1"},
            {"achievement_popup", "Popups \\1"},
            {"window_focus", "Focus \\1"},
            {"configure_controls", "Controls"},
            {"on", "on"},
            {"off", "off"},
            {"enabled", "yes"},
            {"disabled", "no"},
            {"language_name", "English"},
            {"manual_override", "Manual"},
            {"stretch_not_supported", "No stretch"},
            {"restart_required_dialog", "Restart"},
            {"button_close", "Close"},
            {"button_delete_profile", "Delete"},
            {"sound_volume", "Sound"},
            {"music_volume", "Music"},
            {"options_tab", "Options"},
            {"options_frame_video", "Video"},
            {"options_frame_gameplay", "Game"},
            {"options_frame_audio", "Audio"},
            {"confirm_wipe_profile", "Sure"},
            {"confirm_yes", "Yes"},
            {"confirm_no", "No"},
            {"continue", "Go on"},
        };
        Globals::Library.languageDictionaries.clear();
        for (const auto &[code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"de", "Deutsch"}, {"es", "Espanol"}, {"fr", "Francais"}, {"it", "Italiano"}, {"pl", "Polski"},
                 {"pt", "Portugues"}, {"ru", "Russkij"}, {"ja", "Nihongo"}, {"zh-Hans", "Zhongwen"}}) {
            // These tables hold little more than the language's own name. The default language has
            // no entry here: its code is the empty string and its name, "English", comes from the
            // main dictionary.
            Globals::Library.languageDictionaries[code] = {{"language_name", name}};
        }
        // One row text that differs in German, so a test can tell that the list was rebuilt in the
        // new language. The word "on" has no German entry, so the expected "Synchron on" also
        // relies on the default dictionary filling the gap.
        Globals::Library.languageDictionaries["de"]["v_sync"] = "Synchron \\1";
        Settings::settings = SettingValues();
        // Set by hand because the expected row text "Keys now" and the order in which the setting
        // steps, 1, 2, 0, both start from 1.
        Settings::settings.dialogKeys = 1;
        CFPS::FPSControl.SpeedFactor = 1.0f;
        MouseControl::Mouse = MouseControl();
        SoundControl::Sounds.SetSoundVolume(1.0f);
        SoundControl::Sounds.SetMusicVolume(1.0f);
    }
    // Takes things down roughly in reverse: the faces and images go while the graphics recorder is
    // still installed, and user data is cleaned up before threads, the opposite of the order in
    // SetUp.
    void TearDown() override
    {
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        Globals::Library.dictionary.clear();
        Globals::Library.languageDictionaries.clear();
        Globals::Library.SetLanguage("");
        Settings::settings = SettingValues();
        graphics_recorder::uninstall();
        userdata_cleanup();
        thread_cleanup();
    }

    // The screen as a host shows it: opened, prepared and drawn once.
    void Show(OptionsScreen &screen, bool title = false)
    {
        // Open builds the rows from the current settings, so a test has to change settings before
        // this call for the first list to show them. The frame drawn at the end fills choiceBoxes,
        // which ClickRow reads.
        screen.Open(title);
        screen.OnInit();
        screen.OnRender();
    }

    static std::vector<std::string> Rows(const OptionsScreen &screen)
    {
        std::vector<std::string> rows;
        for (const ChoiceText &c : screen.choices) rows.push_back(c.text);
        return rows;
    }

    // Halves are whole numbers, so the point is at most half a pixel off the middle and stays
    // clear of the edges, which some hit tests leave out.
    static Point Centre(const Globals::Rect &r) { return Point(r.x + r.w / 2, r.y + r.h / 2); }

    // Moves onto the row where the list last drew it and clicks, then lets
    // the screen run and draw a frame as the host would.
    static void ClickRow(OptionsScreen &screen, int row)
    {
        // An ASSERT in a helper leaves the helper only and the calling test goes on, so the
        // callers check the result of the click themselves.
        ASSERT_LT(row, static_cast<int>(screen.choiceBoxes.size()));
        const Point p = Centre(screen.choiceBoxes[row]);
        // The move is what selects the row: a rebuild sets potentialChoice back to -1, and a press
        // without a new move would then do nothing.
        screen.MouseMove(p.x, p.y);
        ASSERT_EQ(screen.potentialChoice, row);
        screen.MouseClick(p.x, p.y);
        screen.OnLoop();
        // Drawn again because a click can change the number of rows, as leaving mode 0 does, and
        // the next ClickRow needs the boxes of the new list.
        screen.OnRender();
    }

    // Unlike ClickRow this runs no loop and draws no frame, so the caller sees what the press
    // alone did: the screen closed, the notice opened, or the controls page left.
    static void ClickClose(OptionsScreen &screen)
    {
        const Point p = Centre(screen.closeButton.GetHitBox());
        screen.MouseMove(p.x, p.y);
        ASSERT_TRUE(screen.closeButton.Hovering());
        screen.MouseClick(p.x, p.y);
    }

    fs::path settingsFile;
};

// The screen is neither opened nor prepared here, so these values come from the constructor alone.
// Other tests build on them: with a track at x 557 the marker's travel starts at 562.
TEST_F(OptionsTest, ConstructedWithItsGapFontAndSliders)
{
    const OptionsScreen screen;
    EXPECT_EQ(screen.gap_size, 10);
    EXPECT_EQ(screen.fontSize, 13);
    EXPECT_EQ(screen.soundVolume.box.x, 557);
    EXPECT_EQ(screen.soundVolume.box.y, 481);
    EXPECT_EQ(screen.musicVolume.box.x, 557);
    EXPECT_EQ(screen.musicVolume.box.y, 531);
    EXPECT_FALSE(screen.bOpen);
}

// The pause-on-focus row is offered in mode 0 alone. In the other modes its index is -1 and the
// controls row moves up from 10 to 9, so code that handles a click must use the stored indices for
// these two rows and not fixed numbers.
TEST_F(OptionsTest, RowsInAWindowAndInFullScreen)
{
    // The left column, six rows in every mode, which is the columnSize checked below. "Back on"
    // goes with lowend being false: the row shows the opposite of the setting it steps.
    const std::vector<std::string> left = {"Mode window", "Sync on", "Limit on", "Back on", "Blind no", "Language"};
    const struct {
        int mode;
        std::vector<std::string> rows;
        int autoPause, controls;
    } cases[] = {
        {0, {"Keys now", "Paths yes", "Popups yes", "Focus on", "Controls"}, 9, 10},
        {1, {"Keys now", "Paths yes", "Popups yes", "Controls"}, -1, 9},
        {2, {"Keys now", "Paths yes", "Popups yes", "Controls"}, -1, 9},
        {3, {"Keys now", "Paths yes", "Popups yes", "Controls"}, -1, 9},
    };
    const char *modeNames[] = {"window", "stretched", "borders", "native"};
    for (const auto &c : cases) {
        Settings::settings.fullscreen = c.mode;
        Settings::settings.showPaths = true;
        Settings::settings.achPopups = true;
        Settings::settings.altPause = true;
        OptionsScreen screen;
        screen.Open(false);
        std::vector<std::string> expected = left;
        // The first label is the one text in the left column that follows the mode, so it alone is
        // replaced.
        expected[0] = std::string("Mode ") + modeNames[c.mode];
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(Rows(screen), expected) << "mode " << c.mode;
        EXPECT_EQ(screen.columnSize, 6u) << "mode " << c.mode;
        EXPECT_EQ(screen.mainText, " ");
        EXPECT_TRUE(screen.bOpen);
        EXPECT_EQ(screen.lastFullScreen, c.mode);
        const int indices[] = {screen.choiceFullscreen, screen.choiceVSync,      screen.choiceFrameLimit,
                               screen.choiceLowend,     screen.choiceColorblind, screen.choiceLanguage,
                               screen.choiceDialogKeys, screen.choiceShowPaths,  screen.choiceAchievementPopups};
        // The first nine rows keep the same index in all four modes; just the pause and controls
        // rows, checked next, depend on the mode.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(indices[i], i) << "mode " << c.mode;
        EXPECT_EQ(screen.choiceAutoPause, c.autoPause) << "mode " << c.mode;
        EXPECT_EQ(screen.choiceControls, c.controls) << "mode " << c.mode;
    }
}

TEST_F(OptionsTest, EachRowClickStepsItsSettingAndRelabelsTheRow)
{
    // A reference to the global settings, so assigning to s in the loop resets what the screen
    // reads, and the lambdas in the table see the new values.
    SettingValues &s = Settings::settings;
    const struct {
        const char *what;
        int row;
        // Read as text so that switches and numbers fit one table: std::to_string turns a bool
        // into "0" or "1".
        std::function<std::string()> value;
        std::string before, after;
    } cases[] = {
        {"vertical sync", 1, [&] { return std::to_string(s.vsync); }, "1", "0"},
        {"frame limit", 2, [&] { return std::to_string(s.frameLimit); }, "1", "0"},
        {"dynamic background", 3, [&] { return std::to_string(s.lowend); }, "0", "1"},
        {"colour-blind", 4, [&] { return std::to_string(s.colorblind); }, "0", "1"},
        {"dialog keys", 6, [&] { return std::to_string(s.dialogKeys); }, "1", "2"},
        {"paths", 7, [&] { return std::to_string(s.showPaths); }, "1", "0"},
        {"pop-ups", 8, [&] { return std::to_string(s.achPopups); }, "1", "0"},
        {"pause on focus loss", 9, [&] { return std::to_string(s.altPause); }, "1", "0"},
    };
    for (const auto &c : cases) {
        // Reset before the screen is built, because the labels are made from the settings when it
        // opens. The cases are thereby independent of their order.
        s = SettingValues();
        s.dialogKeys = 1;
        OptionsScreen screen;
        Show(screen);
        const std::vector<std::string> before = Rows(screen);
        // Makes sure the case starts from the value it expects, so that a changed default shows up
        // here and not as a wrong step.
        ASSERT_EQ(c.value(), c.before) << c.what;
        ClickRow(screen, c.row);
        EXPECT_EQ(c.value(), c.after) << c.what;
        const std::vector<std::string> after = Rows(screen);
        ASSERT_EQ(after.size(), before.size()) << c.what;
        for (size_t i = 0; i < after.size(); ++i) {
            // The two sides must agree for every row: the clicked row has to read differently and
            // the others have to stay the same. Rows 0, 5 and 10 are left to other tests, since
            // they change the number of rows or open a page.
            EXPECT_EQ(after[i] != before[i], static_cast<int>(i) == c.row) << c.what << ", row " << i;
        }
        EXPECT_TRUE(screen.bOpen) << c.what;
        EXPECT_FALSE(screen.bCustomizeControls) << c.what;
        EXPECT_FALSE(screen.langChooser.bOpen) << c.what;
    }
}

// Four clicks take the mode through 1, 2 and 3 and back to 0. The list has 10 rows outside the
// window and 11 once it returns. The dialog keys step 1, 2, 0, 1, so their cycle wraps in the
// middle of the table.
TEST_F(OptionsTest, CyclingRowsComeBackToWhereTheyStarted)
{
    OptionsScreen screen;
    Show(screen);
    // The pause-on-focus row comes and goes with the window.
    const std::vector<std::pair<std::string, size_t>> modes = {
        {"Mode stretched", 10}, {"Mode borders", 10}, {"Mode native", 10}, {"Mode window", 11}};
    for (const auto &[label, rows] : modes) {
        ClickRow(screen, 0);
        EXPECT_EQ(Rows(screen)[0], label);
        EXPECT_EQ(Rows(screen).size(), rows) << label;
    }
    EXPECT_EQ(Settings::settings.fullscreen, 0);

    const std::vector<std::pair<int, std::string>> keys = {{2, "Keys later"}, {0, "Keys none"}, {1, "Keys now"}};
    for (const auto &[value, label] : keys) {
        // Row 6 is the first row of the right column. It lies before the row that comes and goes,
        // so its number would be the same in any mode.
        ClickRow(screen, 6);
        EXPECT_EQ(Settings::settings.dialogKeys, value);
        EXPECT_EQ(Rows(screen)[6], label);
    }
}

TEST_F(OptionsTest, LanguageAndControlsRowsOpenTheirPages)
{
    OptionsScreen screen;
    Show(screen);
    ClickRow(screen, 5);
    EXPECT_TRUE(screen.langChooser.bOpen);
    // -1 means that nothing has been chosen yet; 0 is a real choice, the default language.
    EXPECT_EQ(screen.langChooser.GetChoice(), -1);
    // The list beneath was rebuilt: nothing counts as under the mouse.
    EXPECT_EQ(screen.potentialChoice, -1);
    // With the chooser open, Escape closes the chooser and leaves the options open beneath it.
    screen.KeyDown(SDLK_ESCAPE);
    EXPECT_FALSE(screen.langChooser.bOpen);

    screen.OnRender();
    // Kept to show that going to the controls page leaves the rows behind it as they were.
    const std::vector<std::string> rows = Rows(screen);
    // The close button keeps its right edge: at x 1019 over the list, 1190
    // on the controls page.
    EXPECT_EQ(screen.closeButton.GetLocation().x + screen.closeButton.GetSize().x, 1019);
    EXPECT_EQ(screen.closeButton.GetLocation().y, 441);
    ClickRow(screen, 10);
    EXPECT_TRUE(screen.bCustomizeControls);
    EXPECT_EQ(Rows(screen), rows);
    EXPECT_EQ(screen.closeButton.GetLocation().x + screen.closeButton.GetSize().x, 1190);
    EXPECT_EQ(screen.closeButton.GetLocation().y, 619);
    // The close button goes back to the list.
    screen.OnRender();
    ClickClose(screen);
    EXPECT_FALSE(screen.bCustomizeControls);
    EXPECT_TRUE(screen.bOpen);
}

// The first press turns vertical sync off and rebuilds the list, which clears potentialChoice. The
// second press and the one after a new frame are both ignored although the mouse is over the row;
// just the move brings the row back under it, and the last press turns the setting on again. This
// keeps one press from acting on a list that has changed beneath the mouse.
TEST_F(OptionsTest, AClickRightAfterARebuildChangesNothing)
{
    OptionsScreen screen;
    Show(screen);
    const Point p = Centre(screen.choiceBoxes[1]);
    screen.MouseMove(p.x, p.y);
    screen.MouseClick(p.x, p.y);
    EXPECT_FALSE(Settings::settings.vsync);
    // Not drawn again and the mouse not moved again: no row is hovered.
    screen.MouseClick(p.x, p.y);
    EXPECT_FALSE(Settings::settings.vsync);
    screen.OnRender();
    screen.MouseClick(p.x, p.y);
    EXPECT_FALSE(Settings::settings.vsync);
    screen.MouseMove(p.x, p.y);
    screen.MouseClick(p.x, p.y);
    EXPECT_TRUE(Settings::settings.vsync);
}

// Three rules cover the table. If native mode, 3, is on either side, the mode in effect stays: 3
// over 0 ends as 3 and 0. Otherwise the chosen mode takes effect at once: 2 over 0 ends as 2 and
// 2. Stretched mode, 1, without frame buffers is dropped first for the mode in effect: 1 over 2
// ends as 2 and 2, and 1 over 3 as 3 and 3.
TEST_F(OptionsTest, CloseAppliesTheModeOrHoldsANativeChange)
{
    // fullscreen chosen, currentFullscreen in effect, frame buffers -> both after.
    const struct {
        int chosen, current;
        bool frameBuffers;
        int fullscreen, currentAfter;
    } cases[] = {
        {0, 0, true, 0, 0},  {1, 0, true, 1, 1},  {2, 0, true, 2, 2},  {3, 0, true, 3, 0},
        {0, 0, false, 0, 0}, {1, 0, false, 0, 0}, {2, 0, false, 2, 2}, {3, 0, false, 3, 0},
        {0, 3, true, 0, 3},  {1, 3, true, 1, 3},  {2, 3, true, 2, 3},  {3, 3, true, 3, 3},
        {0, 3, false, 0, 3}, {1, 3, false, 3, 3}, {2, 3, false, 2, 3}, {3, 3, false, 3, 3},
        {1, 2, false, 2, 2},
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.chosen) + " over " + std::to_string(c.current) +
                                 (c.frameBuffers ? " with" : " without") + " frame buffers";
        graphics_recorder::set_framebuffer_supported(c.frameBuffers);
        Settings::settings.fullscreen = c.chosen;
        Settings::settings.currentFullscreen = c.current;
        OptionsScreen screen;
        screen.Open(false);
        // Called directly, so the restart notice plays no part; that one belongs to the close
        // button.
        screen.Close();
        EXPECT_FALSE(screen.bOpen) << what;
        EXPECT_EQ(Settings::settings.fullscreen, c.fullscreen) << what;
        EXPECT_EQ(Settings::settings.currentFullscreen, c.currentAfter) << what;
    }
}

TEST_F(OptionsTest, NativeChangeAsksForARestartFromTheCloseButtonOnly)
{
    OptionsScreen screen;
    Show(screen);
    // Modes 0 to 1 to 2 to 3. ClickRow draws after each step, so the next click finds the row in
    // the new list.
    for (int i = 0; i < 3; ++i) ClickRow(screen, 0);
    ASSERT_EQ(Settings::settings.fullscreen, 3);
    EXPECT_TRUE(screen.IsNativeFullScreenChanged());

    // The press opens the notice in place of closing, so the screen has to be still open here.
    ClickClose(screen);
    EXPECT_TRUE(screen.restartRequiredDialog.bOpen);
    EXPECT_TRUE(screen.bOpen);
    // The notice takes all input: the list is not touched.
    screen.OnRender();
    // Guards the index on the next line: the notice has boxes to click after it has been drawn.
    ASSERT_FALSE(screen.restartRequiredDialog.choiceBoxes.empty());
    const Point p = Centre(screen.restartRequiredDialog.choiceBoxes[0]);
    screen.MouseMove(p.x, p.y);
    screen.MouseClick(p.x, p.y);
    // The press just records the answer; the screen and its notice close when the loop runs next.
    // A host that stops calling OnLoop while the notice is up would never close them.
    EXPECT_TRUE(screen.bOpen);
    screen.OnLoop();
    EXPECT_FALSE(screen.bOpen);
    EXPECT_FALSE(screen.restartRequiredDialog.bOpen);
    EXPECT_EQ(Settings::settings.fullscreen, 3);
    // The chosen mode is kept for the next start while the mode in effect stays 0, so the two
    // differ until then.
    EXPECT_EQ(Settings::settings.currentFullscreen, 0);

    // Reopened, the change is still pending; Escape closes with no notice.
    Show(screen);
    EXPECT_TRUE(screen.IsNativeFullScreenChanged());
    EXPECT_FALSE(screen.KeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(screen.bOpen);
    EXPECT_FALSE(screen.restartRequiredDialog.bOpen);
    EXPECT_EQ(Settings::settings.currentFullscreen, 0);

    // Among modes 0 to 2 the close button applies the mode at once.
    Settings::settings.fullscreen = 0;
    // Two clicks lead from 0 to 2 without reaching 3, so the close button needs no notice.
    Show(screen);
    ClickRow(screen, 0);
    ClickRow(screen, 0);
    ClickClose(screen);
    EXPECT_FALSE(screen.bOpen);
    EXPECT_FALSE(screen.restartRequiredDialog.bOpen);
    EXPECT_EQ(Settings::settings.currentFullscreen, 2);
}

// OnLoop notices that the mode differs from the one the list was built for. Mode 2 has no pause
// row, so controls moves to 9. A rebuild for mode 0 would move it back to 10, and its staying at 9
// shows that the controls page held the rebuild off.
TEST_F(OptionsTest, ModeChangedElsewhereRebuildsTheList)
{
    OptionsScreen screen;
    Show(screen);
    Settings::settings.fullscreen = 2;
    screen.OnLoop();
    EXPECT_EQ(Rows(screen)[0], "Mode borders");
    EXPECT_EQ(screen.choiceControls, 9);
    // Not while the controls page is shown.
    screen.bCustomizeControls = true;
    Settings::settings.fullscreen = 0;
    screen.OnLoop();
    EXPECT_EQ(screen.choiceControls, 9);
}

// The manual resolution text comes first, even in mode 1 without frame buffers. The missing
// stretch is mentioned for mode 1 alone, so mode 2 without frame buffers has no tooltip.
TEST_F(OptionsTest, ScreenModeRowTooltip)
{
    const struct {
        bool manual;
        int mode;
        bool frameBuffers;
        std::string tip;
    } cases[] = {
        {true, 0, true, "Manual"},
        {true, 1, false, "Manual"},
        {false, 1, false, "No stretch"},
        {false, 1, true, ""},
        {false, 2, false, ""},
    };
    for (const auto &c : cases) {
        graphics_recorder::set_framebuffer_supported(c.frameBuffers);
        Settings::settings.manualResolution = c.manual;
        Settings::settings.fullscreen = c.mode;
        // The tooltip lives in the global mouse, so one case's text would otherwise still be there
        // in the cases that expect none.
        MouseControl::Mouse = MouseControl();
        OptionsScreen screen;
        Show(screen);
        const Globals::Rect r = screen.choiceBoxes[0];
        // The row's own corner counts.
        screen.MouseMove(r.x, r.y);
        EXPECT_EQ(MouseControl::Mouse.tooltip, c.tip) << c.tip << " mode " << c.mode;
    }
}

// The sliders are set from the volumes when the screen is prepared, and from then on the loop
// writes the volumes from the sliders. The sound volume, set to 0.5, therefore reads 87/175 after
// the first loop although nobody touched its slider.
TEST_F(OptionsTest, VolumesFollowTheSlidersEveryFrame)
{
    SoundControl::Sounds.SetSoundVolume(0.5f);
    SoundControl::Sounds.SetMusicVolume(0.0f);
    OptionsScreen screen;
    Show(screen);
    EXPECT_EQ(screen.soundVolume.marker.x, 557 + 5 + 87);
    EXPECT_EQ(screen.musicVolume.marker.x, 557 + 5);

    // Drag the music marker 35 pixels right; the volume follows before the release.
    screen.MouseMove(570, 540);
    // The music marker stands at 562, so this press is on the marker, 8 pixels in, and keeps that
    // offset. The move to 605 puts the marker at 597, and 597 - 562 = 35.
    screen.MouseClick(570, 540);
    screen.MouseMove(605, 700);
    screen.OnLoop();
    // The tolerance is far below one pixel's share of 1/175, so a marker one pixel off would fail.
    EXPECT_NEAR(SoundControl::Sounds.GetMusicVolume(), 35.0f / 175.0f, 1.0f / 7500);
    EXPECT_NEAR(SoundControl::Sounds.GetSoundVolume(), 87.0f / 175.0f, 1.0f / 9000);
    screen.MouseUp(605, 700);
    // After the release this move must not count: the volume stays at 35/175.
    screen.MouseMove(700, 700);
    screen.OnLoop();
    EXPECT_NEAR(SoundControl::Sounds.GetMusicVolume(), 35.0f / 175.0f, 1.0f / 7500);
}

TEST_F(OptionsTest, ProfileDeletionOnlyOnTheTitleInstance)
{
    for (bool title : {false, true}) {
        for (bool yes : {false, true}) {
            const std::string what = std::string(title ? "title" : "in game") + (yes ? ", yes" : ", no");
            // Any number but 0 would do: the wipe sets the count to 0, so 7 left over means that
            // the profile was not touched.
            ScoreKeeper::Keeper.gamesPlayed = 7;
            OptionsScreen screen;
            Show(screen, title);
            const Point p = Centre(screen.wipeProfileButton.GetHitBox());
            screen.MouseMove(p.x, p.y);
            screen.MouseClick(p.x, p.y);
            EXPECT_EQ(screen.wipeProfileDialog.bOpen, title) << what;
            // In game the button must open nothing, so there is no dialog to answer and the yes
            // and no passes are the same.
            if (!title) continue;
            screen.OnRender();
            TextButton &answer = yes ? screen.wipeProfileDialog.yesButton : screen.wipeProfileDialog.noButton;
            const Point a = Centre(answer.GetHitBox());
            screen.MouseMove(a.x, a.y);
            screen.MouseClick(a.x, a.y);
            // This dialog closes within the press itself, with no loop in between, unlike the
            // restart notice.
            EXPECT_FALSE(screen.wipeProfileDialog.bOpen) << what;
            EXPECT_EQ(ScoreKeeper::Keeper.gamesPlayed, yes ? 0 : 7) << what;
            EXPECT_TRUE(screen.bOpen) << what;
        }
    }
}

// The answer is true while the chooser or the wipe dialog is open, even for a key that changes
// nothing, and false on the list and the controls page, even when Escape closes the one or leaves
// the other. Callers can't take false to mean that nothing happened. In the wipe dialog a plain
// letter closes it just as Escape does, while the chooser stays open for one.
TEST_F(OptionsTest, KeyAnswersOfEachOverlay)
{
    enum Over { LIST, CHOOSER, WIPE, CONTROLS };
    const struct {
        Over over;
        SDLKey key;
        bool answer;
        bool open, chooser, wipe, controls;
    } cases[] = {
        {LIST, SDLK_ESCAPE, false, false, false, false, false},
        {LIST, SDLK_a, false, true, false, false, false},
        {CHOOSER, SDLK_ESCAPE, true, true, false, false, false},
        {CHOOSER, SDLK_a, true, true, true, false, false},
        {WIPE, SDLK_ESCAPE, true, true, false, false, false},
        {WIPE, SDLK_a, true, true, false, false, false},
        {CONTROLS, SDLK_ESCAPE, false, true, false, false, false},
        {CONTROLS, SDLK_LSHIFT, false, true, false, false, true},
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.over) + " key " + std::to_string(c.key);
        OptionsScreen screen;
        Show(screen, true);
        if (c.over == CHOOSER) screen.langChooser.Open();
        if (c.over == WIPE) screen.wipeProfileDialog.Open();
        // Set directly, as the test is about keys and not about the way to the page.
        if (c.over == CONTROLS) screen.bCustomizeControls = true;
        EXPECT_EQ(screen.KeyDown(c.key), c.answer) << what;
        EXPECT_EQ(screen.bOpen, c.open) << what;
        EXPECT_EQ(screen.langChooser.bOpen, c.chooser) << what;
        EXPECT_EQ(screen.wipeProfileDialog.bOpen, c.wipe) << what;
        EXPECT_EQ(screen.bCustomizeControls, c.controls) << what;
        // Leaving the chooser with a key must not count as having picked a language.
        EXPECT_EQ(Settings::settings.languageSet, false) << what;
    }
}

TEST_F(OptionsTest, ChangesReachTheSettingsFile)
{
    OptionsScreen screen;
    Show(screen);
    // The mode is clicked last on purpose. Leaving mode 0 removes the pause row, and row 9 would
    // then be the controls row.
    ClickRow(screen, 1);  // vertical sync off
    ClickRow(screen, 6);  // dialog keys 2
    ClickRow(screen, 9);  // pause on focus loss off
    ClickRow(screen, 0);  // mode 1
    screen.MouseMove(600, 490);
    // The press lands on the track, not on the marker, so the marker centres under it: 593 - 562 =
    // 31, and 31/175 is about 0.177, which is saved as 18.
    screen.MouseClick(600, 490);  // sound at 600 - 7 = 593, 31/175
    // The slider is still held, as no MouseUp follows. The loop has to copy the volume now, before
    // ClickClose moves the mouse and can drag the marker along.
    screen.OnLoop();
    ClickClose(screen);
    ASSERT_FALSE(screen.bOpen);
    Settings::SaveSettings();
    const std::string file = ReadFile(settingsFile);
    // The line ends on both sides make this a match of the whole line, so a longer key that ends
    // in the same word, or a longer number, does not pass.
    for (const char *line : {"\r\nvsync=0\r\n", "\r\ndialog_keys=2\r\n", "\r\naltpause=0\r\n",
                             "\r\nsound=18\r\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    }
    // fullscreen=1 is the first line of the file.
    EXPECT_EQ(file.rfind("fullscreen=1\r\n", 0), 0u) << file;
}

/*----------------------------- Language chooser ----------------------------*/

TEST_F(OptionsTest, ChooserButtonsCarryEachLanguagesOwnNameOnce)
{
    // A language other than the default, to show that a button's name comes from its own
    // language's table and not from the one in use.
    Globals::Library.SetLanguage("de");
    LanguageChooser chooser;
    chooser.OnInit();
    // Preparing twice must not add a second set of buttons; the count below would be 20.
    chooser.OnInit();
    const std::vector<std::string> names = {"English", "Deutsch", "Espanol",  "Francais", "Italiano",
                                            "Polski",  "Portugues", "Russkij", "Nihongo",  "Zhongwen"};
    ASSERT_EQ(chooser.buttons.size(), names.size());
    // Fixed when made: a later change of the texts does not reach them.
    Globals::Library.languageDictionaries["fr"]["language_name"] = "changed";
    for (size_t i = 0; i < names.size(); ++i) {
        const TextButton &b = *chooser.buttons[i];
        EXPECT_EQ(b.GetText().GetText(), names[i]) << i;
        // A literal text is shown as it stands and not looked up as a key, which is why the name
        // changed above does not reach the button.
        EXPECT_TRUE(b.GetText().IsLiteral()) << i;
        // Buttons are 26 high and 37 apart, which leaves 11 pixels between two of them; the last
        // one starts at 192 + 37 * 9 = 525.
        EXPECT_EQ(b.GetLocation(), Point(513, 192 + 37 * static_cast<int>(i))) << i;
        EXPECT_EQ(b.buttonSize, Point(256, 26)) << i;
        EXPECT_EQ(b.font, 62) << i;
    }
    // The order is part of the contract, since a choice is an index into this list. It is not
    // sorted by code: ja comes after ru.
    EXPECT_EQ(LanguageChooser::Languages(),
              (std::vector<std::string>{"", "de", "es", "fr", "it", "pl", "pt", "ru", "ja", "zh-Hans"}));
}

// A click's row follows from the 37-pixel step: y 242 is in the button at 229 to 255, row 1, and y
// 464 in the one at 451 to 477, row 7. Y 223 falls between 218 and 229 and hits nothing. Picking
// the language already in use still counts as a choice and sets languageSet.
TEST_F(OptionsTest, ChoosingALanguage)
{
    const struct {
        const char *what;
        std::string current;
        Point click;
        int choice;
        std::string language;
    } cases[] = {
        {"the default", "ja", Point(600, 205), 0, ""},
        {"the second", "", Point(600, 242), 1, "de"},
        {"the last", "", Point(600, 538), 9, "zh-Hans"},
        {"the language in use", "ru", Point(600, 464), 7, "ru"},
        {"between two buttons", "", Point(600, 223), -1, ""},
        {"beside the list", "", Point(480, 205), -1, ""},
    };
    for (const auto &c : cases) {
        Settings::settings = SettingValues();
        Globals::Library.SetLanguage(c.current);
        LanguageChooser chooser;
        chooser.OnInit();
        chooser.Open();
        chooser.OnRender();
        EXPECT_EQ(Globals::Library.GetLanguage(), c.current) << c.what << ": drawing restores the language";
        // Puts something in the text cache, so that finding it empty later proves that the change
        // of language cleared it.
        freetype::easy_measureWidth(12, "cached");
        ASSERT_FALSE(freetype::textCache.empty());
        chooser.MouseMove(c.click.x, c.click.y);
        chooser.MouseClick(c.click.x, c.click.y);
        EXPECT_EQ(chooser.GetChoice(), c.choice) << c.what;
        // The press just records the choice; the loop stores the language, switches to it and
        // closes the chooser. With no choice the chooser stays open and the settings stay as they
        // were.
        chooser.OnLoop();
        EXPECT_EQ(chooser.bOpen, c.choice == -1) << c.what;
        EXPECT_EQ(Settings::settings.languageSet, c.choice != -1) << c.what;
        if (c.choice == -1) continue;
        EXPECT_EQ(Settings::settings.language, c.language) << c.what;
        EXPECT_EQ(Globals::Library.GetLanguage(), c.language) << c.what;
        EXPECT_TRUE(freetype::textCache.empty()) << c.what;
        // Opening again forgets the choice.
        chooser.Open();
        EXPECT_EQ(chooser.GetChoice(), -1) << c.what;
    }
}

// The whole path from the row to the rebuilt list. Y 242 is the second button, German. One loop of
// the options screen runs the chooser, applies its choice and makes the rows anew, while the
// options themselves stay open.
TEST_F(OptionsTest, OptionsApplyTheChosenLanguageAndRebuildInIt)
{
    OptionsScreen screen;
    Show(screen);
    ClickRow(screen, 5);
    ASSERT_TRUE(screen.langChooser.bOpen);
    // Every move and click goes to the chooser alone.
    screen.MouseMove(600, 242);
    EXPECT_EQ(screen.potentialChoice, -1);
    screen.MouseClick(600, 242);
    // The press went to the chooser and did not also step a row of the list beneath.
    EXPECT_EQ(Settings::settings.vsync, true);
    screen.OnLoop();
    EXPECT_FALSE(screen.langChooser.bOpen);
    EXPECT_TRUE(screen.bOpen);
    EXPECT_EQ(Settings::settings.language, "de");
    EXPECT_TRUE(Settings::settings.languageSet);
    EXPECT_EQ(Globals::Library.GetLanguage(), "de");
    EXPECT_EQ(Rows(screen)[1], "Synchron on");
}

/*----------------------------- In-game instance ----------------------------*/

// The run's options: opened by their hotkey and prepared from the volumes;
// the interface's Escape closes them with the screen-mode rules.
TEST(InGameOptions, HotkeyOpensThemAndEscapeClosesThemByTheModeRules)
{
    // Mode 2 can take effect at once, so closing applies it. Mode 3 needs a restart, so the mode
    // in effect stays 0, and Escape closes the options without asking.
    const struct {
        int chosen;
        int currentAfter;
    } cases[] = {{2, 2}, {3, 0}};
    for (const auto &c : cases) {
        // Declared first so that it is destroyed last, after the interface, the map and the ship
        // that were made under it.
        ship_fixtures::RecordedGraphics graphics;
        Settings::settings = SettingValues();
        // The test presses whatever key the options are bound to, so the bindings have to be at
        // their defaults and not as an earlier test left them.
        Settings::ResetHotkeys();
        // Neither value is the full one a new slider shows, so the marker positions below prove
        // that opening by hotkey also sets the sliders from the volumes.
        SoundControl::Sounds.SetSoundVolume(0.5f);
        SoundControl::Sounds.SetMusicVolume(0.0f);
        CompleteShip player(nullptr, true, 0);
        player.SetShip(new ShipManager(0));
        StarMap map;
        CommandGui gui;
        gui.OnInit();
        // The interface is given pointers to the map and the ship, so both are declared before it
        // and outlive it.
        gui.LinkMap(&map);
        gui.LinkShip(&player);

        gui.KeyDown(Settings::GetHotkey("options"), false);
        ASSERT_TRUE(gui.optionsBox.bOpen) << c.chosen;
        EXPECT_FALSE(gui.optionsBox.showWipeButton) << c.chosen;
        EXPECT_EQ(gui.optionsBox.soundVolume.marker.x, 557 + 5 + 87) << c.chosen;
        EXPECT_EQ(gui.optionsBox.musicVolume.marker.x, 557 + 5) << c.chosen;
        // Index 10 means that the pause row is present, so the list was built for mode 0.
        EXPECT_EQ(gui.optionsBox.choiceControls, 10) << c.chosen;

        // Changed behind the screen's back, since it is the closing that is tested here and not
        // the row.
        Settings::settings.fullscreen = c.chosen;
        gui.KeyDown(SDLK_ESCAPE, false);
        EXPECT_FALSE(gui.optionsBox.bOpen) << c.chosen;
        EXPECT_EQ(Settings::settings.currentFullscreen, c.currentAfter) << c.chosen;
        // This test has no fixture to restore the volumes, so it puts them back itself.
        SoundControl::Sounds.SetSoundVolume(1.0f);
        SoundControl::Sounds.SetMusicVolume(1.0f);
    }
}

}  // namespace

}  // namespace OptionsScreen_test
