// labels: render
// The game's own package read as start-up reads it: the images preloaded,
// then both animation documents; and labels drawn from its images.
#include "UserInterface/Button.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/WarningMessage.h"

#include "gl_test_env.h"
#include "package_png.h"
#include "sysdep/sys-files.h"

#include <quarn/font.h>
#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace AnimationPackage_test {

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The animation names that the requirement list makes due (tagged for a landed issue).
std::vector<std::string> DueAnimations()
{
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/tests/"));
    std::istringstream list(read_file(source + "/tools/datacheck/required.list"));
    std::set<std::string> landed;
    std::vector<std::pair<std::string, std::string>> anims;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        std::string kind, name, word, tag;
        words >> kind;
        if (kind == "landed") {
            while (words >> word) landed.insert(word);
            continue;
        }
        if (kind != "anim") continue;
        words >> name;
        while (words >> word) {
            if (word[0] == '@') tag = word.substr(1);
        }
        anims.emplace_back(name, tag);
    }
    std::vector<std::string> due;
    for (const auto &[name, tag] : anims) {
        if (landed.count(tag)) due.push_back(name);
    }
    return due;
}

class AnimationPackageTest : public ::testing::Test {
protected:
    // The display and the package, its images preloaded as start-up
    // preloads them, are opened once for the program: the preload is most of
    // a case's cost, and no case changes what it loaded.
    static void SetUpTestSuite()
    {
        opened = Open();
    }
    static void TearDownTestSuite()
    {
        rc().OnCleanup();
        graphics_cleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
        opened.clear();
    }
    // Empty once everything is open, else what failed.
    static std::string Open()
    {
        gl_test_prepare();
        time_init();
        if (thread_init() != 1) return "the thread layer did not start";
        if (!sys_file_init()) return "the file layer did not start";
        resource_init();
        if (graphics_init() != 1) return "the display layer did not start";
        if (graphics_set_display_attr("vsync", 0) != 1) return "vsync stays on";
        GraphicsError error;
        if (graphics_set_display_mode(W, H, &error) != 1) return "no display: " + std::to_string(int(error));
        const char *package = std::getenv("ZARVEL_DAT");
        if (package == nullptr) return "ZARVEL_DAT names no package";
        rc().packageName = std::string("host:") + package;
        rc().OnInit(ResourceControl::SWAP_NONE);
        if (rc().package == nullptr) return "the package did not open";
        rc().SetRenderParams(W, H, 0, 0);
        if (!rc().PreloadResources(true)) return "the package's images did not preload";
        return "";
    }
    void SetUp() override { ASSERT_EQ(opened, ""); }
    void TearDown() override { AnimationControl::Animations = AnimationControl(); }

    static ResourceControl &rc() { return ResourceControl::GlobalResources; }

    static void StartDrawing()
    {
        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, W, H);
        CSurface::GL_OrthoProjection(0, W, H, 0, -50, 50);
        CSurface::GL_LoadIdentity();
        CSurface::GL_EnableBlend();
        graphics_clear(0, 0, 0, 1, 1, 0);
    }

    // Pixels with any ink, as (x, y) from the top left.
    static std::vector<std::pair<int, int>> Ink()
    {
        std::vector<unsigned char> px(W * H * 4);
        EXPECT_EQ(graphics_read_pixels(0, 0, W, H, px.data()), 1);
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                const unsigned char *p = &px[((H - 1 - y) * W + x) * 4];
                if (p[0] > 2 || p[1] > 2 || p[2] > 2) out.emplace_back(x, y);
            }
        }
        return out;
    }

    static constexpr int W = 320, H = 180;
    static inline std::string opened = "not opened";
};

TEST_F(AnimationPackageTest, StartUpReadsBothDocumentsCleanly)
{
    const size_t before = read_file("Zarvel.log").size();
    AnimationControl &control = AnimationControl::Animations;
    control.ImportAnimations("data/animations.xml");
    control.ImportAnimations("data/dlcAnimations.xml");
    EXPECT_EQ(read_file("Zarvel.log").substr(before), "");

    const std::vector<std::string> due = DueAnimations();
    EXPECT_FALSE(due.empty());
    for (const std::string &name : due) {
        const Animation a = control.GetAnimation(name);
        EXPECT_GE(a.info.numFrames, 1) << name;
        EXPECT_NE(a.GetAnimationId(), nullptr) << name;
        EXPECT_GT(a.GetFrameWidth(), 0) << name;
    }
    const WeaponAnimation standard = control.GetWeapon("default");
    EXPECT_GE(standard.anim.info.numFrames, 1);
}

TEST_F(AnimationPackageTest, DamageDigitsInkOnlyTheirCells)
{
    Globals::RNG.SetUseSysRand(true);
    crt::srand(17);
    const int shift = crt::rand() % 21 - 10;
    crt::srand(17);
    DamageMessage m(1.0f, -305, Pointf(150.0f, 120.0f), true);
    Globals::RNG.SetUseSysRand(false);
    StartDrawing();
    m.OnRender();  // at progress 0: no rise yet
    const std::vector<std::pair<int, int>> ink = Ink();
    CSurface::FinishFrame();
    // Sign at x -50, digits at -32, -16 and 0, each cell 16 x 48 from y -46.
    // The glyphs stand in the cells' lower halves (rows 25 to 43), so a
    // resource change anchored 46 pixels under its counter's number reads
    // under that number, never over it.
    const int left = 150 + shift;
    std::vector<int> inkPerCell(4, 0);
    for (const auto &[x, y] : ink) {
        ASSERT_GE(y, 120 - 46 + 25 - 2);
        ASSERT_LE(y, 120 - 46 + 43 + 2);
        const int cell = x >= left - 50 && x < left - 34 ? 0 : (x >= left - 32 && x < left + 16 ? 1 + (x - left + 32) / 16 : -1);
        ASSERT_GE(cell, 0) << "ink at x " << x;
        inkPerCell[cell]++;
    }
    for (int c = 0; c < 4; c++) EXPECT_GT(inkPerCell[c], 10) << "cell " << c;
}

TEST_F(AnimationPackageTest, GlowAndWordsStayInTheirBoxes)
{
    const Pointf size = freetype::easy_measurePrintLines(FONT_HL1_2X_SHORT, 0, 0, 999, "HULL");
    const int w = int(std::lround(size.x));
    ASSERT_GT(w, 0);
    StartDrawing();
    DrawTextWithGlow("HULL", Point(100, 60), false, WarningMessage::WarningRed(), 1.0f);
    const std::vector<std::pair<int, int>> ink = Ink();
    CSurface::FinishFrame();
    // Everything lies within the glow's columns (x - 4, width w + 8) and
    // below its top (y - 1); glyphs may reach below the measured line.
    int inside = 0;
    for (const auto &[x, y] : ink) {
        EXPECT_TRUE(x >= 96 && x < 100 + w + 4 && y >= 59) << x << ", " << y;
        inside += x >= 100 && x < 100 + w;
    }
    EXPECT_GT(inside, 20);
    // The glow reaches left of the text.
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](const auto &p) { return p.first < 100; }));
}

TEST_F(AnimationPackageTest, EveryShippedFaceMeasuresASpace)
{
    // Text is measured by its glyphs' boxes, and the warnings space their
    // words by a measured space: a face whose space measures nothing prints
    // "HULL AT 75%" as "HULLAT75%".  Every Latin id, as the game asks for it.
    for (const int id : std::initializer_list<int>{FONT_NUM, 5, 9, 10, 12, 13, 14, 16, 18, 20, 24, FONT_HL1, FONT_HL1_2X, FONT_HL1_3X,
                                                   FONT_HL1_2X_SHORT, FONT_HL2, FONT_HL2_2X, FONT_HL2_3X, FONT_HL2_4X}) {
        const freetype::font_data &font = rc().GetFontData(id, true);
        ASSERT_NE(font.font, 0) << id;
        const int advance = int(std::lround(font_char_advance(font.font, ' ', font.fontsize)));
        EXPECT_GT(advance, 0) << id;
        EXPECT_EQ(freetype::easy_measureWidth(id, " "), advance) << id;
    }
    // So a warning's second word starts a space after the first one ends.
    const int hull = freetype::easy_measureWidth(FONT_HL1_2X_SHORT, "HULL");
    const int space = freetype::easy_measureWidth(FONT_HL1_2X_SHORT, " ");
    StartDrawing();
    DrawTextWithGlow("HULL AT", Point(20, 60), false, GL_Color(0.0f, 1.0f, 0.0f, 1.0f), 1.0f);
    std::vector<unsigned char> px(W * H * 4);
    ASSERT_EQ(graphics_read_pixels(0, 0, W, H, px.data()), 1);
    CSurface::FinishFrame();
    // The first green (letter) column right of HULL is where AT begins; the
    // glow behind the words is grey, never pure green.
    int at = -1;
    for (int x = 20 + hull + 1; x < W && at < 0; x++) {
        for (int y = 60; y < 60 + 24 && at < 0; y++) {
            const unsigned char *p = &px[((H - 1 - y) * W + x) * 4];
            if (p[0] < 30 && p[1] > 220 && p[2] < 30) at = x;
        }
    }
    EXPECT_GE(at, 20 + hull + space) << "hull " << hull << ", space " << space;
    EXPECT_LE(at, 20 + hull + space + 2) << "hull " << hull << ", space " << space;
}

TEST_F(AnimationPackageTest, SystemPanelIconsStayInTheirSlot)
{
    // A box draws its 64-pixel icon at its corner and its power bars above
    // it, the lowest from y 8 to 14 in the column x 24..40; the boxes stand
    // 36 pixels apart in the power column and 30 in the enemy window.  So an
    // icon inks nothing above y 15 and stays within the 30 columns centred
    // on the bars (x 17..46), whatever its state.
    for (const char *system : {"shields", "engines", "oxygen", "weapons", "drones", "medbay", "pilot", "sensors",
                               "doors", "teleporter", "cloaking", "artillery", "battery", "clonebay", "mind",
                               "hacking"}) {
        for (const char *state : {"green1", "green2", "grey1", "grey2", "orange1", "orange2", "red1", "red2",
                                  "blue1"}) {
            const std::string name = std::string("icons/s_") + system + "_" + state + ".png";
            StartDrawing();
            rc().RenderImage(name, 100, 50, 0, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
            const std::vector<std::pair<int, int>> ink = Ink();
            CSurface::FinishFrame();
            ASSERT_FALSE(ink.empty()) << name;
            for (const auto &[x, y] : ink) {
                ASSERT_TRUE(x >= 100 + 17 && x < 100 + 47 && y >= 50 + 15) << name << " inks " << x - 100 << ", "
                                                                             << y - 50;
            }
        }
    }
}

TEST_F(AnimationPackageTest, HullTitleSitsOnItsTabAboveTheBar)
{
    // The hull title is printed dark at (9, 9) in font 62, whose baseline is
    // 16 lower: its letters reach y 25.  The light tab must reach below that
    // under the title, and the bar's cells (the mask, drawn at (11, 0)) must
    // start below the tab, or the dark letters end on the dark slot.
    StartDrawing();
    rc().RenderImage("statusUI/top_hull_label.png", 0, 0, 0, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
    const std::vector<std::pair<int, int>> tab = Ink();
    CSurface::FinishFrame();
    int tabBottom = -1;
    for (const auto &[x, y] : tab) {
        if (x == 10) tabBottom = std::max(tabBottom, y);
    }
    EXPECT_GE(tabBottom, 9 + 16 + 1);
    StartDrawing();
    rc().RenderImage("statusUI/top_hull_bar_mask.png", 11, 0, 0, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
    const std::vector<std::pair<int, int>> cells = Ink();
    CSurface::FinishFrame();
    ASSERT_FALSE(cells.empty());
    for (const auto &[x, y] : cells) {
        ASSERT_GT(y, tabBottom) << x;
    }
}

TEST_F(AnimationPackageTest, GameOverFrameHoldsItsButtons)
{
    // The window cuts its frame from this image: a panel of rows 0-276 and,
    // below it, a strip of rows 276-323 whose column 128 is stretched into
    // the gaps between the four lower buttons (rows 283-307) and whose caps
    // (columns 0-26 and the last 26) close it at the sides.  The statistics
    // button stands on rows 247-271 over columns 202-278 at the narrowest
    // frame (the columns past 240 come from the right piece, so as far from
    // the right edge when wider).
    Png frame;
    ASSERT_TRUE(frame.Load("img/scoreUI/gameover_main.png"));
    ASSERT_EQ(frame.w, 481);
    ASSERT_EQ(frame.h, 323);
    auto rgb = [&](int x, int y) {
        const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.w) + size_t(x)) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The strip is window all the way down to the bottom outline, between
    // the tabs and at the sides too: the buttons stand inside the frame.
    for (int x : {8, 128, 472}) {
        for (int y = 276; y < 316; ++y) ASSERT_EQ(frame.Alpha(x, y), 255) << x << ", " << y;
    }
    // Nothing is drawn across the statistics button: the rows it stands on
    // and two more above and below are one plain colour under it.
    const int plain = rgb(202, 245);
    for (int y = 245; y < 274; ++y) {
        for (int x = 202; x < 279; ++x) {
            ASSERT_EQ(frame.Alpha(x, y), 255) << x << ", " << y;
            ASSERT_EQ(rgb(x, y), plain) << x << ", " << y;
        }
    }
}

TEST_F(AnimationPackageTest, DarkLabelsStandOnLightStrips)
{
    // These labels are printed in the dark button-text colour over the
    // images, each where its caller says its strip is (the boxes the text
    // fit record checks them against): the whole strip, less its rounded
    // corners, is opaque and light, in every state of a button.
    struct Strip {
        const char *image;
        int x, y, w, h;
        const char *label;
    };
    const Strip strips[] = {
        {"img/optionsUI_new.png", 24, 13, 204, 25, "options tab"},
        {"img/optionsUI_new.png", 21, 45, 186, 20, "video heading"},
        {"img/optionsUI_new.png", 419, 45, 186, 20, "gameplay heading"},
        {"img/optionsUI_new.png", 182, 292, 186, 20, "audio heading"},
        {"img/combatUI/box_hostiles2.png", 9, 8, 140, 22, "enemy window title"},
        {"img/combatUI/box_hostiles_boss.png", 4, 3, 140, 22, "boss window title"},
        {"img/storeUI/store_buy_main.png", 10, 6, 152, 28, "BUY on the store's own tab"},
        {"img/storeUI/store_buy_main.png", 18, 42, 116, 26, "resources heading"},
        {"img/storeUI/store_heading.png", 2, 2, 176, 26, "section heading"},
        {"img/storeUI/store_buy_main.png", 18, 251, 116, 26, "repair heading"},
        {"img/storeUI/store_sell_main.png", 173, 6, 152, 28, "SELL on the sell page's own tab"},
        {"img/storeUI/store_sell_main.png", 14, 40, 170, 26, "sell page weapons heading"},
        {"img/storeUI/store_sell_main.png", 303, 260, 170, 26, "sell page augments heading"},
        {"img/upgradeUI/Equipment/equipment_main.png", 14, 47, 170, 26, "equipment weapons heading"},
        {"img/upgradeUI/Equipment/equipment_main.png", 303, 267, 170, 26, "equipment augments heading"},
        {"img/upgradeUI/Equipment/upgrades_main.png", 14, 69, 150, 26, "upgrades systems heading"},
        {"img/upgradeUI/Equipment/tabButtons/store_page1_on.png", 8, 4, 104, 26, "page 1 label, page 1 shown, on"},
        {"img/upgradeUI/Equipment/tabButtons/store_page1_on.png", 124, 4, 106, 26, "page 2 label, page 1 shown, on"},
        {"img/upgradeUI/Equipment/tabButtons/store_page2_on.png", 8, 4, 104, 26, "page 1 label, page 2 shown, on"},
        {"img/upgradeUI/Equipment/tabButtons/store_page2_on.png", 124, 4, 106, 26, "page 2 label, page 2 shown, on"},
        {"img/upgradeUI/Equipment/tabButtons/store_page1_select2.png", 8, 4, 104, 26, "page 1 label, page 1 shown, select2"},
        {"img/upgradeUI/Equipment/tabButtons/store_page1_select2.png", 124, 4, 106, 26, "page 2 label, page 1 shown, select2"},
        {"img/upgradeUI/Equipment/tabButtons/store_page2_select2.png", 8, 4, 104, 26, "page 1 label, page 2 shown, select2"},
        {"img/upgradeUI/Equipment/tabButtons/store_page2_select2.png", 124, 4, 106, 26, "page 2 label, page 2 shown, select2"},
        {"img/upgradeUI/Equipment/tabButtons/store_page1_off.png", 8, 4, 104, 26, "page 1 label, page 1 shown, off"},
        {"img/upgradeUI/Equipment/tabButtons/store_page1_off.png", 124, 4, 106, 26, "page 2 label, page 1 shown, off"},
        {"img/upgradeUI/Equipment/tabButtons/store_page2_off.png", 8, 4, 104, 26, "page 1 label, page 2 shown, off"},
        {"img/upgradeUI/Equipment/tabButtons/store_page2_off.png", 124, 4, 106, 26, "page 2 label, page 2 shown, off"},
        {"img/upgradeUI/Equipment/upgrades_main.png", 14, 293, 150, 26, "upgrades subsystems heading"},
        {"img/upgradeUI/Equipment/upgrades_main.png", 292, 293, 150, 26, "upgrades reactor heading"},
        {"img/upgradeUI/Equipment/tabButtons/buy_sell_on.png", 10, 6, 152, 31, "SELL button"},
        {"img/upgradeUI/Equipment/tabButtons/buy_sell_select2.png", 10, 6, 152, 31, "SELL button hovered"},
        {"img/upgradeUI/Equipment/tabButtons/buy_sell_off.png", 10, 6, 152, 31, "SELL button inactive"},
        {"img/upgradeUI/Equipment/tabButtons/sell_buy_on.png", 10, 6, 152, 31, "BUY button"},
        {"img/upgradeUI/Equipment/tabButtons/sell_buy_select2.png", 10, 6, 152, 31, "BUY button hovered"},
        {"img/upgradeUI/Equipment/tabButtons/sell_buy_off.png", 10, 6, 152, 31, "BUY button inactive"},
    };
    for (const Strip &strip : strips) {
        SCOPED_TRACE(strip.label);
        Png png;
        ASSERT_TRUE(png.Load(strip.image)) << strip.image;
        ASSERT_LE(strip.x + strip.w, png.w);
        ASSERT_LE(strip.y + strip.h, png.h);
        int dark = 0;
        for (int y = strip.y; y < strip.y + strip.h; ++y) {
            for (int x = strip.x; x < strip.x + strip.w; ++x) {
                const uint8_t *p = &png.rgba[(size_t(y) * size_t(png.w) + size_t(x)) * 4];
                if (p[3] < 255 || std::min({p[0], p[1], p[2]}) < 100) ++dark;
            }
        }
        EXPECT_EQ(dark, 0) << "of " << strip.w * strip.h << " pixels";
    }
    // The store's tab buttons are drawn before the window, whose body must
    // leave the button's strip seen down to row 36, three rows under the
    // labels' ink (which ends on row 33): nothing of the window over it.
    struct Gap {
        const char *image;
        int x, w;
    };
    for (const Gap &gap : {Gap{"img/storeUI/store_buy_main.png", 171, 156}, Gap{"img/storeUI/store_sell_main.png", 8, 154}}) {
        SCOPED_TRACE(gap.image);
        Png png;
        ASSERT_TRUE(png.Load(gap.image));
        int covered = 0;
        for (int y = 0; y <= 36; ++y) {
            for (int x = gap.x; x < gap.x + gap.w; ++x) covered += png.Alpha(x, y) > 0;
        }
        EXPECT_EQ(covered, 0);
    }
}

TEST_F(AnimationPackageTest, ChooserCaptionInksAboveTheListFrame)
{
    // "choose_language" is printed 10 rows above the list and inks down into
    // its top piece's first rows: they hold nothing.
    Png top;
    ASSERT_TRUE(top.Load("img/optionsUI/language_top.png"));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < top.w; ++x) ASSERT_EQ(top.Alpha(x, y), 0) << x << ", " << y;
    }
}

TEST_F(AnimationPackageTest, UpgradesShipNameHasAPlainPlate)
{
    // The upgrades page prints the ship's name in white, centred on x 302 of
    // its frame image from row 46, in a face whose line is 38 rows: where a
    // name up to 260 wide inks, the frame holds no light line or strip (the
    // systems panel's rim and heading strip once ran through it).
    Png frame;
    ASSERT_TRUE(frame.Load("img/upgradeUI/Equipment/upgrades_main.png"));
    int light = 0;
    for (int y = 46; y < 82; ++y) {
        for (int x = 172; x < 432; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.w) + size_t(x)) * 4];
            if (std::max({p[0], p[1], p[2]}) >= 64) ++light;
        }
    }
    EXPECT_EQ(light, 0);
}

TEST_F(AnimationPackageTest, ImagesWithWordsCarryEachLanguagesOwnWords)
{
    // The ship windows' tab buttons, the pause banners and the title's menu
    // buttons are images the game prints no label on, and the English ones carry English words:
    // each other language the game ships its texts in has its own, of the
    // same size (a tab's hit box is the image, a banner is centred by its
    // size), with other words than the English.
    std::vector<std::string> worded;
    const char *const tabs[] = {"upgrades_equipment", "upgrades_crew", "crew_upgrades",
                                "crew_equipment",     "equipment_upgrades", "equipment_crew"};
    for (const char *tab : tabs) {
        for (const char *state : {"on", "select2", "off"})
            worded.push_back(std::string("upgradeUI/Equipment/tabButtons/") + tab + "_" + state + ".png");
    }
    for (const char *banner : {"Text_pause1.png", "autopause.png", "pause_crewselection.png", "pause_doors.png",
                               "pause_hacking.png", "pause_mind.png", "pause_roomselection.png", "pause_target.png",
                               "pause_target_beam.png", "pause_teleport_leave.png", "pause_teleport_arrive.png"})
        worded.push_back(banner);
    // The title's menu buttons and its web banner, in every language of the chooser.
    std::vector<std::string> menu;
    for (const char *button : {"continue", "start", "tutorial", "stats", "options", "credits", "quit"}) {
        for (const char *state : {"on", "select2"})
            menu.push_back(std::string("main_menus/") + button + "_" + state + ".png");
    }
    menu.push_back("main_menus/continue_off.png");
    menu.push_back("pelm_banner_zarvel_on.png");
    menu.push_back("pelm_banner_zarvel_select2.png");
    const auto carryOwnWords = [](const std::vector<std::string> &images,
                                  std::initializer_list<const char *> languages) {
        for (const std::string &relative : images) {
            Png english;
            ASSERT_TRUE(english.Load("img/" + relative)) << relative;
            for (const char *language : languages) {
                SCOPED_TRACE(std::string(language) + " " + relative);
                Png local;
                ASSERT_TRUE(local.Load("img/loc-" + std::string(language) + "/" + relative));
                ASSERT_EQ(local.w, english.w);
                ASSERT_EQ(local.h, english.h);
                EXPECT_NE(local.rgba, english.rgba);
            }
        }
    };
    for (const std::vector<std::string> *images : {&worded, &menu})
        carryOwnWords(*images, {"de", "es", "fr", "it", "pl", "pt", "ru", "ja", "zh-Hans"});
}

TEST_F(AnimationPackageTest, ShipPagesDrawTheirOwnTabAndLeaveTheOthersClear)
{
    // The ship window draws the other pages' tab buttons first, over the
    // top rows of the page's frame (each frame drawn 7 above the window's
    // corner, the buttons from there down to row 45), and no button for the
    // page that is open: its frame draws that tab itself, and must not veil
    // the plates of the other two (columns 2-94, 97-194, 197-302).
    struct Plate {
        int first, last;
    };
    const Plate plates[] = {{2, 94}, {97, 194}, {197, 302}};
    const char *pages[] = {"img/upgradeUI/Equipment/upgrades_main.png", "img/upgradeUI/Equipment/crew_main.png",
                           "img/upgradeUI/Equipment/equipment_main.png"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(pages[page]);
        Png frame;
        ASSERT_TRUE(frame.Load(pages[page]));
        for (int tab = 0; tab < 3; ++tab) {
            int inked = 0;
            for (int y = 0; y < 39; ++y) {
                for (int x = plates[tab].first; x <= plates[tab].last; ++x) inked += frame.Alpha(x, y) > 0;
            }
            if (tab == page) {
                EXPECT_GT(inked, 0) << "the open page's own tab is not drawn";
            } else {
                EXPECT_EQ(inked, 0) << "tab " << tab << " is veiled";
            }
        }
    }
}

TEST_F(AnimationPackageTest, HangarFiguresStandOnSomething)
{
    // The hangar draws its working figures at fixed places over its
    // background: under the feet of each (the lowest inked row of its first
    // frame, mirrored where the hangar mirrors it) the background holds a
    // floor, not the bare bulkhead #0a131e the bay is flanked by.
    Png background;
    ASSERT_TRUE(background.Load("img/customizeUI/custom_background.png"));
    const struct {
        const char *sheet;
        int x, y;
        bool mirrored;
        const char *label;
    } figures[] = {
        {"img/customizeUI/custom_repair.png", 1090, 100, true, "upper welder"},
        {"img/customizeUI/custom_repair.png", 1077, 342, false, "lower welder"},
        {"img/customizeUI/custom_rock.png", 1245, 136, false, "walker on the walkway"},
    };
    for (const auto &figure : figures) {
        SCOPED_TRACE(figure.label);
        Png sheet;
        ASSERT_TRUE(sheet.Load(figure.sheet));
        const int frame = sheet.h;  // square frames side by side
        int feet = -1;
        for (int y = 0; y < frame; ++y) {
            for (int x = 0; x < frame; ++x) {
                if (sheet.Alpha(x, y) > 0) feet = y;
            }
        }
        ASSERT_GE(feet, 0);
        int standing = 0;
        for (int x = 0; x < frame; ++x) {
            if (sheet.Alpha(x, feet) == 0) continue;
            const int screenX = figure.x + (figure.mirrored ? frame - 1 - x : x);
            const uint8_t *p = &background.rgba[(size_t(figure.y + feet + 1) * size_t(background.w) + size_t(screenX)) * 4];
            const bool bare = std::abs(p[0] - 0x0a) <= 2 && std::abs(p[1] - 0x13) <= 2 && std::abs(p[2] - 0x1e) <= 2;
            EXPECT_FALSE(bare) << "nothing under column " << screenX << " at row " << figure.y + feet + 1;
            ++standing;
        }
        EXPECT_GT(standing, 0);
    }
}

TEST_F(AnimationPackageTest, ResourceOffersSayWhatTheirNumbersAre)
{
    // A resource offer prints its stock from x 70 and its price from x 130,
    // both from its top edge: two digits at most, their ink in rows 1 to 12
    // and ending by x 90 and 150.  Each number stands on a plain plate of
    // its own, no rim or mark across it, and under it, on the same plate, a
    // large symbol says what the number counts: crates for the stock, the
    // scrap nut for the price, in every state.  Plate and symbol colours:
    struct Face {
        const char *state;
        int plate[3], symbol[3];
    };
    const Face faces[] = {
        {"on", {0x17, 0x30, 0x4a}, {0x8f, 0xb8, 0xd4}},
        {"select2", {0x1f, 0x5a, 0x86}, {0xff, 0xff, 0xff}},
        {"off", {0x15, 0x1c, 0x24}, {0x56, 0x61, 0x6c}},
    };
    const auto near = [](const uint8_t *p, const int (&c)[3]) {
        return std::abs(p[0] - c[0]) <= 2 && std::abs(p[1] - c[1]) <= 2 && std::abs(p[2] - c[2]) <= 2 && p[3] >= 253;
    };
    for (const char *item : {"fuel", "missiles", "drones"}) {
        for (const Face &face : faces) {
            const std::string name = std::string("img/storeUI/store_items_") + item + "_" + face.state + ".png";
            SCOPED_TRACE(name);
            Png png;
            ASSERT_TRUE(png.Load(name));
            ASSERT_EQ(png.w, 170);
            ASSERT_EQ(png.h, 45);
            const auto at = [&png](int x, int y) { return &png.rgba[(size_t(y) * size_t(png.w) + size_t(x)) * 4]; };
            std::vector<bool> symbol[2];
            for (int n = 0; n < 2; ++n) {
                const int from = n == 0 ? 70 : 130;
                // The number's place, two pixels around its ink, is bare plate.
                for (int y = 0; y <= 14; ++y) {
                    for (int x = from - 2; x <= from + 22; ++x) {
                        ASSERT_TRUE(near(at(x, y), face.plate)) << "under the number at " << x << "," << y;
                    }
                }
                // The symbol: rows 16 to 42 of the number's columns and six
                // either side of them.
                int inked = 0;
                for (int y = 16; y <= 42; ++y) {
                    for (int x = from - 6; x <= from + 26; ++x) {
                        const bool mark = near(at(x, y), face.symbol);
                        symbol[n].push_back(mark);
                        inked += mark;
                    }
                }
                EXPECT_GE(inked, 100) << "under the number from x " << from;
            }
            // The two symbols are not one shape twice.
            int differ = 0;
            for (size_t i = 0; i < symbol[0].size(); ++i) differ += symbol[0][i] != symbol[1][i];
            EXPECT_GE(differ, 60);
        }
    }
}

TEST_F(AnimationPackageTest, AnEmptyOfferSlotIsABareOutline)
{
    // A store with fewer offers than places draws the free places with the
    // off face and nothing on it (a sold-out offer too), so it must not look
    // like an offer: inside its rim (2 px in, rounded 5) only the dim fill
    // #0a0f16 at alpha 0x60, no symbol well, name or price plate, or dot.
    // Wide: augments and systems, 375 x 48; square: weapons, drones, crew,
    // 118 x 100.
    struct Face {
        const char *image;
        int w, h;
    };
    for (const Face &face : {Face{"img/storeUI/store_weapons_off.png", 375, 48},
                             Face{"img/storeUI/store_buy_weapons_off.png", 118, 100},
                             Face{"img/storeUI/store_buy_drones_off.png", 118, 100},
                             Face{"img/storeUI/store_buy_crew_off.png", 118, 100}}) {
        SCOPED_TRACE(face.image);
        Png png;
        ASSERT_TRUE(png.Load(face.image));
        ASSERT_EQ(png.w, face.w);
        ASSERT_EQ(png.h, face.h);
        int other = 0;
        for (int y = 6; y <= face.h - 7; ++y) {
            for (int x = 6; x <= face.w - 7; ++x) {
                const uint8_t *p = &png.rgba[(size_t(y) * size_t(png.w) + size_t(x)) * 4];
                const bool fill = std::abs(p[0] - 0x0a) <= 2 && std::abs(p[1] - 0x0f) <= 2 &&
                                  std::abs(p[2] - 0x16) <= 2 && std::abs(p[3] - 0x60) <= 2;
                other += !fill;
            }
        }
        EXPECT_EQ(other, 0);
    }
}

TEST_F(AnimationPackageTest, SystemPanelButtonsStandBetweenTheIcons)
{
    // A teleporter, cloak, mind control or hacking box is followed by the
    // next box 54 pixels on (36 for the others); the doors among the
    // subsystems by the battery 36 + 15 on.  A box's icon plate covers
    // x 19..44 from its corner and the next one's starts at 54 + 19 = 73
    // (51 + 19 = 70 after the doors), so the buttons and frames the box
    // draws beside its icon (at its button offset, images stretched to their
    // rectangles) must ink only x 45..72 (45..69).
    struct Panel {
        const char *image;  // a button's image base, or a frame's image
        bool frame;
        Point offset;
        Globals::Rect rect;
        int right = 72;
    };
    const Panel panels[] = {
        {"systemUI/button_teleport_base.png", true, {35, -36}, {0, 0, 40, 79}},
        {"systemUI/button_teleport_top", false, {35, -36}, {0, 0, 40, 79}},
        {"systemUI/button_teleport_bottom", false, {35, -36}, {0, 0, 40, 79}},
        {"systemUI/button_cloaking1", false, {36, -50}, {0, 0, 40, 92}},
        {"systemUI/button_cloaking2", false, {36, -50}, {0, 0, 40, 92}},
        {"systemUI/button_cloaking3", false, {36, -50}, {0, 0, 40, 92}},
        {"systemUI/button_cloaking4", false, {36, -50}, {0, 0, 40, 92}},
        {"systemUI/button_hack_base.png", true, {36, -41}, {0, 0, 40, 81}},
        {"systemUI/button_hack_drone", false, {36, -41}, {0, 26, 40, 81}},
        {"systemUI/button_cloaking4", false, {36, -41}, {0, -9, 40, 92}},
        {"systemUI/button_door_base.png", true, {35, -36}, {0, 0, 40, 79}, 69},
        {"systemUI/button_door_top", false, {35, -36}, {0, 0, 40, 79}, 69},
        {"systemUI/button_door_bottom", false, {35, -36}, {0, 0, 40, 79}, 69},
    };
    const Point corner(100, 100);
    for (const Panel &panel : panels) {
        for (bool active : {false, true}) {
            SCOPED_TRACE(::testing::Message() << panel.image << (active ? ", active" : ", inactive"));
            StartDrawing();
            const Point at = corner + panel.offset;
            if (panel.frame) {
                rc().RenderImage(panel.image, at.x + panel.rect.x, at.y + panel.rect.y, 0,
                               GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
            } else {
                Button button;
                button.OnInit(panel.image, panel.rect, Globals::Rect(10, 10, 20, 20), false);
                button.SetActive(active);
                CSurface::GL_PushMatrix();
                CSurface::GL_Translate(float(at.x), float(at.y));
                button.OnRender();
                CSurface::GL_PopMatrix();
            }
            const std::vector<std::pair<int, int>> ink = Ink();
            CSurface::FinishFrame();
            ASSERT_FALSE(ink.empty());
            int left = W, right = -1;
            for (const auto &[x, y] : ink) {
                left = std::min(left, x - corner.x);
                right = std::max(right, x - corner.x);
            }
            EXPECT_GE(left, 45);
            EXPECT_LE(right, panel.right);
        }
    }
}

TEST_F(AnimationPackageTest, AsteroidLayersLeaveTheShipsToBeSeen)
{
    // At an asteroid field the three rock layers scroll over the player's
    // ship, each tiled across the screen.  Stacked, they may hide at most a
    // tenth of what lies under them, so that nine pixels in ten of a ship
    // show through at any moment.
    double hidden = 0.0;
    for (int layer = 1; layer <= 3; ++layer) {
        const std::string name = "img/asteroids/asteroid_back" + std::to_string(layer) + ".png";
        Png rocks;
        ASSERT_TRUE(rocks.Load(name)) << name;
        double alpha = 0.0;
        for (int y = 0; y < rocks.h; ++y) {
            for (int x = 0; x < rocks.w; ++x) alpha += rocks.Alpha(x, y) / 255.0;
        }
        hidden += alpha / (double(rocks.w) * rocks.h);
    }
    EXPECT_LE(hidden, 0.10);
}

}  // namespace

}  // namespace AnimationPackage_test
