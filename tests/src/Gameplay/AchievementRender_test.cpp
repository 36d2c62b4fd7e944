// labels: render
// Achievement icons and the pop-up card drawn on Mesa and read back.  The
// tracker loads its entries from a test package whose images are flat
// colours, so every expected pixel follows from where an image lands and the
// blend arithmetic; the card's text uses a hand-made face whose glyphs are
// solid boxes.

#include "Gameplay/AchievementTracker.h"

#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "font_test_util.h"
#include "pkgwriter.h"
#include "render_frame.h"

namespace AchievementRender_test {

namespace {

const int W = 1280, H = 120;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba ICON{60, 120, 180};
// The icon under black at 0.75: a quarter of each channel.
const Rgba ICON_DARK{15, 30, 45};
const Rgba LOCK{250, 200, 40};
const Rgba MINI_ON{100, 200, 248};
const Rgba MINI_OFF{92, 92, 92};
const Rgba VICTORY_ON{120, 80, 160};
const Rgba VICTORY_ON_DARK{30, 20, 40};
const Rgba VICTORY_OFF{80, 160, 40};
const Rgba DOT_ON{40, 220, 88};
const Rgba DOT_OFF{220, 40, 40};
const Rgba BOX{32, 64, 96};
const Rgba GREY{200, 200, 200};
const Rgba SELECT{255, 230, 94};
const Rgba INK{255, 255, 255};

std::string Flat(int w, int h, Rgba c)
{
    return render_frame::png_file(w, h, [c](int, int) { return c; });
}

// One achievement with its own icon and small marks, bound to the first ship.
const char *const DOCUMENT = R"(<Zarvel>
  <achievement id="ACH_X"><name>X</name><desc>.</desc><img>ach/big.png</img><ship>PLAYER_SHIP_HARD</ship></achievement>
</Zarvel>)";

const char *const TEXTS = R"(<Zarvel>
  <text name="ach_unlocked">Unlocked</text>
  <text name="new_achievement">New</text>
</Zarvel>)";

// A face of 24-pixel lines with baseline 20 (the engine leaves out 4, so a
// line is 20 high) whose glyphs are 8 wide and 12 high standing on the
// baseline: ink from 8 to 19 below a line's top.
constexpr int kLine = 20;
constexpr int kInkTop = 8;
constexpr int kInkHeight = 12;

freetype::font_data Face()
{
    std::vector<fonttest::Glyph> glyphs;
    for (const std::pair<char, char> &range : {std::pair('a', 'z'), std::pair('A', 'Z'), std::pair('0', '9')}) {
        for (char c = range.first; c <= range.second; ++c) glyphs.push_back({c, 0, 0, 8, kInkHeight, kInkHeight, 0, 0});
    }
    glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 8 * 256});
    const fonttest::Bytes file = fonttest::font_file(24, 20, glyphs, fonttest::atlas_png(16, 16, glyphs));
    freetype::font_data font;
    font.init_bitmap(reinterpret_cast<const char *>(file.data()), int(file.size()), 24, 0);
    EXPECT_NE(font.font, 0);
    return font;
}

class AchievementRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat",
            testpkg::build({
                testpkg::plain("data/achievements.xml", DOCUMENT),
                testpkg::plain("img/ach/big.png", Flat(64, 64, ICON)),
                testpkg::plain("img/customizeUI/box_lock_on.png", Flat(16, 16, LOCK)),
                testpkg::plain("img/achievements/S_1_on.png", Flat(32, 32, MINI_ON)),
                testpkg::plain("img/achievements/S_1_off.png", Flat(32, 32, MINI_OFF)),
                testpkg::plain("img/achievements/S_V_on.png", Flat(32, 32, VICTORY_ON)),
                testpkg::plain("img/achievements/S_V_off.png", Flat(32, 32, VICTORY_OFF)),
                testpkg::plain("img/achievements/S_V_dot_on.png", Flat(8, 8, DOT_ON)),
                testpkg::plain("img/achievements/S_V_dot_off.png", Flat(8, 8, DOT_OFF)),
                testpkg::plain("img/achievements/popup_box.png", Flat(310, 102, BOX)),
            })));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        for (int id : {11, 12, 13}) rc.fonts[id] = Face();
        Globals::Library.LoadText(TEXTS, "texts.xml");
        AchievementTracker::Tracker.LoadAchievementDescriptions();
    }

    static void TearDownTestSuite()
    {
        AchievementTracker &tracker = AchievementTracker::Tracker;
        tracker.recentlyUnlocked.clear();
        CSurface::GL_DestroyPrimitive(tracker.popupBox);
        tracker.popupBox = nullptr;
        for (auto &[id, font] : ResourceControl::GlobalResources.fonts) font.clean();
        ResourceControl::GlobalResources.fonts.clear();
        freetype::clearCache();
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        for (CAchievement *entry : tracker.achievements) {
            entry->unlocked = false;
            entry->newAchievement = false;
            for (int32_t &d : entry->shipDifficulties) d = -1;
        }
    }

    CAchievement &Entry(const std::string &id)
    {
        CAchievement *entry = tracker.GetAchievement(id);
        EXPECT_NE(entry, nullptr) << id;
        static CAchievement none;
        return entry ? *entry : none;
    }

    void Expect(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    AchievementTracker &tracker = AchievementTracker::Tracker;
};

// A locked 64-pixel icon: darkened, the lock at (24, 21), a 2-pixel grey
// outline in style 0 and the selection colour in style 1 (unlocked: no lock,
// no darkening).  A locked 32-pixel icon puts its lock at (8, 5) and has no
// outline in either full style.
TEST_F(AchievementRender, FullIconsLockAndOutline)
{
    CAchievement &big = Entry("ACH_X");
    CAchievement &victory = Entry("PLAYER_SHIP_STEALTH_VICTORY");
    render_frame::begin_frame(W, H);
    big.OnRender(Point(20, 20), CAchievement::BOX_UNSELECTED, false);
    victory.OnRender(Point(220, 20), CAchievement::BOX_SELECTED, false);
    big.unlocked = true;
    big.OnRender(Point(120, 20), CAchievement::BOX_SELECTED, false);
    render_frame::end_frame();

    Expect(19, 40, BLACK, "left of the icon");
    Expect(20, 40, GREY, "outline's left band");
    Expect(21, 40, GREY, "outline's left band");
    Expect(83, 50, GREY, "outline's right band");
    Expect(50, 20, GREY, "outline's top band");
    Expect(50, 83, GREY, "outline's bottom band");
    Expect(22, 40, ICON_DARK, "darkened icon");
    Expect(43, 40, ICON_DARK, "left of the lock");
    Expect(44, 41, LOCK, "lock's top left");
    Expect(59, 56, LOCK, "lock's bottom right");
    Expect(60, 50, ICON_DARK, "right of the lock");
    Expect(50, 57, ICON_DARK, "under the lock");
    Expect(84, 50, BLACK, "right of the icon");

    Expect(120, 50, SELECT, "selected outline");
    Expect(122, 50, ICON, "unlocked icon");
    Expect(150, 48, ICON, "no lock when unlocked");

    Expect(220, 40, VICTORY_ON_DARK, "no outline on a 32-pixel icon");
    Expect(227, 30, VICTORY_ON_DARK, "left of the small lock");
    Expect(228, 25, LOCK, "small lock's top left");
    Expect(243, 40, LOCK, "small lock's bottom right");
    Expect(251, 51, VICTORY_ON_DARK, "small icon's corner");
}

// Small icons: the unlocked or locked mark by state, the 32-pixel outline in
// the selection colour in style 2 only.
TEST_F(AchievementRender, MiniIconsAndTheirOutline)
{
    CAchievement &ach = Entry("ACH_X");
    render_frame::begin_frame(W, H);
    ach.OnRender(Point(80, 20), CAchievement::MINI_UNSELECTED, false);
    ach.OnRender(Point(140, 20), CAchievement::MINI_SELECTED, false);
    ach.unlocked = true;
    ach.OnRender(Point(20, 20), CAchievement::MINI_SELECTED, false);
    render_frame::end_frame();

    Expect(20, 30, SELECT, "outline's left band");
    Expect(51, 30, SELECT, "outline's right band");
    Expect(35, 51, SELECT, "outline's bottom band");
    Expect(22, 30, MINI_ON, "unlocked mark");
    Expect(52, 30, BLACK, "right of the mark");
    Expect(80, 30, MINI_OFF, "no outline in style 3");
    Expect(111, 51, MINI_OFF, "no outline in style 3");
    Expect(140, 30, SELECT, "locked, selected");
    Expect(145, 35, MINI_OFF, "locked mark");
}

// Victory dots 10 pixels apart from (1, 24), lit by layout; two from (6, 24)
// for the crystal and anaerobic ships; none while locked.
TEST_F(AchievementRender, VictoryDots)
{
    CAchievement &hard = Entry("PLAYER_SHIP_HARD_VICTORY");
    CAchievement &crystal = Entry("PLAYER_SHIP_CRYSTAL_VICTORY");
    CAchievement &locked = Entry("PLAYER_SHIP_ANAEROBIC_VICTORY");
    hard.unlocked = crystal.unlocked = true;
    hard.shipDifficulties[0] = 2;
    hard.shipDifficulties[2] = 0;
    crystal.shipDifficulties[1] = 1;
    locked.shipDifficulties[0] = 1;
    render_frame::begin_frame(W, H);
    hard.OnRender(Point(20, 20), CAchievement::MINI_UNSELECTED, false);
    crystal.OnRender(Point(80, 20), CAchievement::MINI_UNSELECTED, false);
    locked.OnRender(Point(140, 20), CAchievement::MINI_UNSELECTED, false);
    render_frame::end_frame();

    // Dots cover x 1-8, 11-18 and 21-28 and y 24-31 of the icon.
    Expect(20, 47, VICTORY_ON, "left of the first dot");
    Expect(21, 44, DOT_ON, "layout A won");
    Expect(28, 51, DOT_ON, "layout A won");
    Expect(29, 47, VICTORY_ON, "between dots");
    Expect(30, 47, VICTORY_ON, "between dots");
    Expect(31, 47, DOT_OFF, "layout B not won");
    Expect(44, 47, DOT_ON, "layout C won");
    Expect(49, 47, VICTORY_ON, "right of the last dot");
    Expect(35, 43, VICTORY_ON, "above the dots");

    // Two dots: x 6-13 and 16-23.
    Expect(85, 47, VICTORY_ON, "left of the first of two dots");
    Expect(86, 47, DOT_OFF, "crystal layout A not won");
    Expect(96, 47, DOT_ON, "crystal layout B won");
    Expect(104, 47, VICTORY_ON, "no third dot");

    Expect(141, 47, VICTORY_OFF, "locked: no dots");
    Expect(146, 47, VICTORY_OFF, "locked: no dots");
}

// The card: its box at (970, 0), the 64-pixel icon centred on (1024, 51)
// with its grey outline, the heading at y 20 and the title at y 50 when it
// is one line, at y 41 when it wraps.
TEST_F(AchievementRender, CardAndItsTitleLines)
{
    CAchievement &ach = Entry("ACH_X");
    ach.unlocked = true;
    const struct {
        std::string title;
        int top;
        int lines;
    } rows[] = {
        {"Short", 50, 1},
        {"Kestrel\nType B", 41, 2},
        // Wider than 195 pixels (25 glyphs of 8): wrapped at a space.
        {"Twelve chars twelve chars", 41, 2},
    };
    for (const auto &r : rows) {
        ach.name = TextString(r.title, true);
        tracker.recentlyUnlocked = {&ach};
        tracker.achievementPopup.Start(0.0f);
        render_frame::begin_frame(W, H);
        tracker.OnRender();
        render_frame::end_frame();

        Expect(969, 95, BLACK, "left of the box");
        Expect(970, 95, BOX, "box");
        Expect(1279, 101, BOX, "box's bottom right");
        Expect(1000, 102, BLACK, "under the box");
        Expect(991, 50, BOX, "left of the icon");
        Expect(992, 50, GREY, "icon outline");
        Expect(1000, 30, ICON, "icon");
        Expect(1050, 80, ICON, "icon");
        Expect(1055, 50, GREY, "icon outline");
        // Heading "Unlocked": ink rows 28-39.
        Expect(1076, 20 + kInkTop - 1, BOX, "above the heading");
        Expect(1076, 20 + kInkTop, INK, "heading");
        Expect(1076, 20 + kInkTop + kInkHeight - 1, INK, "heading");

        Expect(1076, r.top + kInkTop - 1, BOX, r.title + ": above the title");
        Expect(1076, r.top + kInkTop, INK, r.title + ": title's first line");
        Expect(1076, r.top + kInkTop + kInkHeight, BOX, r.title + ": under the first line");
        if (r.lines == 2) Expect(1076, r.top + kLine + kInkTop, INK, r.title + ": second line");
    }
    // Not drawn while no card runs.
    tracker.achievementPopup.Stop(false);
    render_frame::begin_frame(W, H);
    tracker.OnRender();
    render_frame::end_frame();
    Expect(1000, 30, BLACK, "no card");
    tracker.recentlyUnlocked.clear();
}

}  // namespace

}  // namespace AchievementRender_test
