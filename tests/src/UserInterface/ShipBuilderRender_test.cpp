// labels: render
// The hangar drawn on Mesa with the package's own images and read back.
// Expected pixels come from the art source (data/art/hangar.art): frame
// bodies are flat #0c1a28 with #3f8cc0 borders two pixels wide, the
// bulkheads either side of the bay flat #0a131e, the bay #0a1724 from
// (350, 20) to (950, 472).  Fonts are the toolkit's hand-made faces of fixed
// advance, so the frames' stretch follows from the label lengths chosen.

#include "UserInterface/ShipBuilder.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"
#include <quarn/graphics.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "package_png.h"
#include "render_frame.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

namespace ShipBuilderRender_test {

namespace {

constexpr int W = 1280, H = 720;
constexpr int ADVANCE_13 = 7;
constexpr int ADVANCE_62 = 6;

using render_frame::Rgba;

const Rgba BODY{0x0c, 0x1a, 0x28};
const Rgba BORDER{0x3f, 0x8c, 0xc0};
const Rgba BAND{0xa9, 0xcf, 0xe4};
const Rgba DARK_BAND{0x12, 0x24, 0x3a};
const Rgba SLOT{0x08, 0x12, 0x1c};
const Rgba BULKHEAD{0x0a, 0x13, 0x1e};
const Rgba BAY{0x0a, 0x17, 0x24};
const Rgba WARNING_EDGE{0xff, 0xd6, 0x5a};
const Rgba WARNING_BODY{0x1a, 0x12, 0x08};

// The bay, where the ship is drawn.
const Globals::Rect BAY_BOX{350, 20, 600, 452};
// The warning image, 460 x 96, centred on (630, 213).
const Globals::Rect WARNING_BOX{400, 165, 460, 96};
// The name box, 536 x 52 at (6, 8), drawn over the top of the bay.
const Globals::Rect NAME_BOX{6, 8, 536, 52};

bool Inside(const Globals::Rect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

std::string Letters(int count) { return std::string(size_t(count), 'W'); }

// The whole frame, row 0 at the top.
struct Frame {
    std::vector<uint8_t> rgba;
    void Read()
    {
        std::vector<uint8_t> bottomUp(size_t(W) * H * 4);
        ASSERT_EQ(graphics_read_pixels(0, 0, W, H, bottomUp.data()), 1);
        rgba.resize(bottomUp.size());
        for (int y = 0; y < H; ++y) {
            std::copy_n(&bottomUp[size_t(H - 1 - y) * W * 4], size_t(W) * 4, &rgba[size_t(y) * W * 4]);
        }
    }
    const uint8_t *At(int x, int y) const { return &rgba[(size_t(y) * W + size_t(x)) * 4]; }
    bool Same(const Frame &other, int x, int y) const
    {
        const uint8_t *a = At(x, y), *b = other.At(x, y);
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
};

class ShipBuilderRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(W, H, 0, 0);
        real_package::load_blueprints();
        real_package::load_animations();
        rc.LoadText();
        Settings::settings = SettingValues();
        Settings::settings.openedList = 2;
        Settings::settings.difficulty = 1;
        ScoreKeeper::Keeper = ScoreKeeper();
        AchievementTracker::Tracker.LoadAchievementDescriptions();
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        toolkit_faces::Install({{12, 5}, {13, ADVANCE_13}, {24, 10}, {62, ADVANCE_62}, {63, 8}, {64, 10}});
        hangar = std::make_unique<ShipBuilder>();
    }

    void TearDown() override
    {
        if (hangar) delete hangar->currentShip;
        hangar.reset();
        for (auto &[id, text] : savedTexts) Globals::Library.dictionary[id] = text;
        CrewMemberFactory::Factory.Restart();
        toolkit_faces::Clear();
        real_package::forget_game_tables();
        real_package::close_package();
        render_frame::close_display();
    }

    void SetText(const std::string &id, const std::string &text)
    {
        auto it = Globals::Library.dictionary.find(id);
        if (!savedTexts.count(id)) {
            savedTexts[id] = it == Globals::Library.dictionary.end() ? std::string() : it->second;
        }
        Globals::Library.dictionary[id] = text;
    }

    static void UnlockAll()
    {
        for (auto &layouts : ScoreKeeper::Keeper.unlocked) layouts.assign(3, true);
    }

    void Draw()
    {
        render_frame::begin_frame(W, H);
        hangar->OnRender();
    }

    // The hull's rectangle on the screen.
    Globals::Rect HullBox() const
    {
        const ShipManager *ship = hangar->currentShip;
        const Globals::Rect box = ShipGraph::GetShipInfo(0)->shipBox;
        const ImageDesc &image = ship->ship.shipImage;
        return {365 + ship->ship.horizontal_shift + box.x + image.x, 30 + ship->ship.vertical_shift + box.y + image.y,
                image.tex ? image.tex->width_ : 0, image.tex ? image.tex->height_ : 0};
    }

    static void Expect(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    std::unique_ptr<ShipBuilder> hangar;
    std::map<std::string, std::string> savedTexts;
};

struct TextCase {
    const char *what;
    int difficultyLetters;    // "normal_button", font 62
    int listLetters;          // "ship_list_button", font 62
    int achievementsLetters;  // "hangar_achievements_title", font 13
    int advancedLetters;      // "hangar_advanced_title", font 13
};

TEST_F(ShipBuilderRender, FramesStretchWithTheLabels)
{
    const TextCase cases[] = {
        {"short texts", 3, 4, 10, 5},
        {"long texts", 17, 20, 40, 30},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.what);
        SetText("easy_button", "W");
        SetText("hard_button", "W");
        SetText("normal_button", Letters(c.difficultyLetters));
        SetText("ship_list_button", Letters(c.listLetters));
        SetText("ship_random_button", "WWW");
        SetText("ship_hiderooms_button", "WWWW");
        SetText("ship_showrooms_button", "WWWW");
        SetText("advanced_off_button", "WWW");
        SetText("advanced_on_button", "WW");
        SetText("hangar_achievements_title", Letters(c.achievementsLetters));
        SetText("hangar_advanced_title", Letters(c.advancedLetters));
        delete hangar->currentShip;
        hangar = std::make_unique<ShipBuilder>();
        hangar->Open();
        Draw();

        // Name box at (6, 8): its left border.
        Expect(6, 30, BORDER, "name box border");

        // Ship choice, 190 wide unless the list label needs l + 122.
        const int B = std::max(190, c.listLetters * ADVANCE_62 + 122);
        Expect(B - 1, 245, BORDER, "ship choice right border");
        Expect(B - 4, 245, BODY, "ship choice body");
        Expect(B / 2, 245, BODY, "ship choice stretched column");
        Expect(B - 10, 125, BAND, "ship choice title band");
        Expect(B + 2, 245, BULKHEAD, "beside the ship choice");

        // Start frame: D more on the left for a wide difficulty label.
        const int m = std::max(89, c.difficultyLetters * ADVANCE_62);
        const int D = (m - 80) / 10 * 10;
        const int startX = 1249 - (D + 286);
        Expect(startX, 50, BORDER, "start frame left border");
        Expect(startX + 5, 50, BODY, "start frame body");
        Expect(startX + 50, 98, BORDER, "start frame bottom over the repeated columns");
        Expect(1077, 50, BORDER, "divider before the start button");
        Expect(1248, 50, BORDER, "start frame right border");
        Expect(1249, 50, BULKHEAD, "beside the start frame");

        // Achievements: P more width for a long title.
        const int P = 10 * std::max(0, (c.achievementsLetters * ADVANCE_13 - 208) / 10);
        Expect(P + 288, 450, BORDER, "achievement frame right border");
        Expect(P + 284, 450, BODY, "achievement frame body");
        Expect(P + 280, 370, DARK_BAND, "achievement title band");

        // Extra content: the frame ends at 1242 and starts b before it.
        const int o = 3 * ADVANCE_62 + 6, n = 2 * ADVANCE_62 + 6;
        const int e = std::max(0, c.advancedLetters * ADVANCE_13 + 34 - (o + n + 55));
        const int b = o + n + 55 + e;
        const int x0 = 1242 - b;
        const int offWidth = o + e / 2;
        Expect(x0, 440, BORDER, "extra content frame left border");
        Expect(x0 + 6, 440, SLOT, "extra content button slot");
        Expect(x0 + 24 + offWidth - 18 + 20, 436, BORDER, "divider between the switches");
        Expect(1241, 440, BORDER, "extra content frame right border");
        Expect(x0 - 1, 440, BULKHEAD, "beside the extra content frame");

        // Equipment: the crew panel's border and the drones' title band.
        Expect(1, 600, BORDER, "crew panel border");
        Expect(930, 600, BAND, "drones title band");
        render_frame::end_frame();
    }
}

TEST_F(ShipBuilderRender, AShipNeedingTheExtraContentIsGreyedUnderTheWarning)
{
    UnlockAll();
    hangar->Open();
    hangar->currentShipId = 9;
    hangar->SwapType(0);
    const Globals::Rect hull = HullBox();

    Settings::settings.bDlcEnabled = true;
    Draw();
    Frame lit;
    lit.Read();
    render_frame::end_frame();
    EXPECT_TRUE(hangar->startButton.GetActive());

    Settings::settings.bDlcEnabled = false;
    Draw();
    Frame grey;
    grey.Read();
    Expect(401, 213, WARNING_EDGE, "warning border");
    Expect(410, 250, WARNING_BODY, "warning body");
    render_frame::end_frame();
    EXPECT_FALSE(hangar->startButton.GetActive());

    // Every opaque hull texel outside the warning and the name box comes out
    // at half its lit colour: all the ship's layers are drawn under the half
    // tint.
    Png image;
    ASSERT_TRUE(image.Load("img/" + hangar->currentShip->ship.shipImageName)) << hull.w;
    ASSERT_EQ(image.w, hull.w);
    int checked = 0;
    for (int y = 0; y < image.h && !HasFailure(); y += 3) {
        for (int x = 0; x < image.w; x += 3) {
            const int sx = hull.x + x, sy = hull.y + y;
            if (image.Alpha(x, y) != 255 || Inside(WARNING_BOX, sx, sy) || Inside(NAME_BOX, sx, sy)) continue;
            if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
            const uint8_t *on = lit.At(sx, sy), *off = grey.At(sx, sy);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(off[k], on[k] / 2.0, 2.0) << "(" << sx << ", " << sy << ") channel " << k;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
    // The bay beside the ship is drawn before the tint: unchanged.
    Expect(945, 300, BAY, "bay beside the ship");
}

// One layout letter per case, its ships all drawn: 10, 10 and 8 of them.
class ShipBuilderRenderLayouts : public ShipBuilderRender, public ::testing::WithParamInterface<int> {};

TEST_P(ShipBuilderRenderLayouts, EveryPlayerShipStandsInTheBay)
{
    const int layout = GetParam();
    UnlockAll();
    Settings::settings.bDlcEnabled = true;
    hangar->Open();
    // The "no system" notes are drawn only with a ship; their places are
    // left out of the comparison.
    const Globals::Rect notes[2] = {{462, 527, 400, 26}, {462, 637, 400, 26}};
    int ships = 0;
    for (int ship = 0; ship < 10; ++ship) {
        if (layout == 2 && (ship == 8 || ship == 9)) continue;
        SCOPED_TRACE(ScoreKeeper::Keeper.GetShipBlueprint(ship));
        ++ships;
        hangar->currentShipId = ship;
        hangar->SwapType(layout);
        hangar->OnLoop();
        const Globals::Rect hull = HullBox();
        ASSERT_GT(hull.w, 0);

        Draw();
        Frame with;
        with.Read();
        render_frame::end_frame();
        ShipManager *shown = hangar->currentShip;
        hangar->currentShip = nullptr;
        Draw();
        Frame without;
        without.Read();
        render_frame::end_frame();
        hangar->currentShip = shown;

        // Hull pixels at the hull's centre, which lies in the bay.
        const int cx = hull.x + hull.w / 2, cy = hull.y + hull.h / 2;
        EXPECT_TRUE(Inside(BAY_BOX, cx, cy)) << cx << ", " << cy;
        EXPECT_FALSE(with.Same(without, cx, cy)) << "nothing drawn at the hull's centre";

        int outside = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (Inside(BAY_BOX, x, y) || Inside(notes[0], x, y) || Inside(notes[1], x, y)) continue;
                if (!with.Same(without, x, y) && outside++ < 3) {
                    ADD_FAILURE() << "ship drawn outside the bay at (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(outside, 0);
    }
    EXPECT_EQ(ships, layout == 2 ? 8 : 10);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShipBuilderRenderLayouts, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(1, char('A' + info.param));
                         });

}  // namespace

}  // namespace ShipBuilderRender_test
