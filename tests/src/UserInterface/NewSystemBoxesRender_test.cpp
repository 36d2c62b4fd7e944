// labels: render
// The system boxes' own displays drawn on Mesa and read back, from a test
// package of flat-coloured images: full gauges of every frame, the
// artillery's charge bar in the hacked purple, and a clone queue of four
// with its fills and the "+2" slot, against pixels worked out by hand.

#include "UserInterface/NewSystemBoxes.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "font_test_util.h"
#include "pkgwriter.h"
#include "render_frame.h"
#include "ship_fixtures.h"

namespace NewSystemBoxesRender_test {

namespace {

const int W = 320, H = 240;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba FRAME{40, 80, 160};
const Rgba LIT{230, 200, 40};
const Rgba ART_FRAME{90, 90, 90};
const Rgba PURPLE{207, 70, 253};
const Rgba SLOT_BOTTOM{200, 60, 60};
const Rgba SLOT_MIDDLE{60, 200, 60};
const Rgba SLOT_TOP{60, 60, 200};
const Rgba GREEN{0, 255, 0};
const Rgba DEATH_RED{255, 77, 77};
const Rgba WHITE{255, 255, 255};

// Gauge frames 30 wide and 20 × level + 30 high; lit bars 20 × 66.
const int FRAME_W = 30, BAR_W = 20;
int FrameHeight(int level) { return 20 * level + 30; }

std::string Flat(int w, int h, Rgba c)
{
    return render_frame::png_file(w, h, [c](int, int) { return c; });
}

// Glyphs for "+" and the digits: solid boxes 4 wide and 6 high on the baseline.
freetype::font_data DigitFace()
{
    std::vector<fonttest::Glyph> glyphs;
    int x = 0;
    for (char c : std::string("+0123456789")) {
        glyphs.push_back({c, x, 0, 4, 6, 6, 0, 0});
        x += 4;
    }
    const fonttest::Bytes file = fonttest::font_file(12, 10, glyphs, fonttest::atlas_png(64, 8, glyphs));
    freetype::font_data font;
    font.init_bitmap(reinterpret_cast<const char *>(file.data()), int(file.size()), 12, 0);
    EXPECT_NE(font.font, 0);
    return font;
}

// A gauge whose level and lit share the test sets.
class FixedGauge : public CooldownSystemBox {
public:
    FixedGauge(Point at, ShipSystem *s, int level, float fraction)
        : CooldownSystemBox(at, s, false), level(level), fraction(fraction)
    {
    }
    int GetCooldownLevel() override { return level; }
    float GetCooldownFraction() override { return fraction; }
    int level;
    float fraction;
};

AnimationDescriptor Strip()
{
    AnimationDescriptor d{};
    d.numFrames = 12;
    d.frameWidth = 24;
    d.frameHeight = 48;
    d.imageWidth = 12 * 24;
    d.imageHeight = 48;
    return d;
}

class NewSystemBoxesRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        std::vector<testpkg::Entry> entries;
        for (int i = 1; i <= 4; ++i) {
            const std::string stem = "img/systemUI/button_cloaking" + std::to_string(i);
            entries.push_back(testpkg::plain(stem + "_base.png", Flat(FRAME_W, FrameHeight(i), FRAME)));
            entries.push_back(testpkg::plain(stem + "_charging_on.png", Flat(BAR_W, 66, LIT)));
        }
        entries.push_back(testpkg::plain("img/systemUI/button_artillery_2.png", Flat(23, 75, ART_FRAME)));
        entries.push_back(testpkg::plain("img/systemUI/clonebar_small_bottom.png", Flat(6, 6, SLOT_BOTTOM)));
        entries.push_back(testpkg::plain("img/systemUI/clonebar_small_middle.png", Flat(6, 6, SLOT_MIDDLE)));
        entries.push_back(testpkg::plain("img/systemUI/clonebar_small_top.png", Flat(6, 6, SLOT_TOP)));
        entries.push_back(testpkg::plain("img/systemUI/clonebar_small_fill.png", Flat(34, 20, WHITE)));
        ASSERT_TRUE(testpkg::write_file("pkg.dat", testpkg::build(entries)));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        rc.fonts[10] = DigitFace();
    }

    static void TearDownTestSuite()
    {
        freetype::clearCache();
        for (auto &[id, font] : ResourceControl::GlobalResources.fonts) font.clean();
        ResourceControl::GlobalResources.fonts.clear();
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 3);
        ship_fixtures::SetSpeedFactor(1.0f);
        shipLayout.AddRoom(1, 1, 2, 2);
        shipLayout.AddRoom(3, 1, 2, 2);
        shipLayout.Build();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        CrewMember::iDeathCount = 0;
    }

    void TearDown() override
    {
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        ship_fixtures::FreeAnimationQuads();
        Globals::RNG.ResetForTest();
    }

    static void ExpectAt(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    ship_fixtures::TestShip shipLayout{0};
};

// Each gauge's bottom-left corner is its box location + (36, 42).  A full
// share lights 3 × level + 2 steps of 4 rows, bottom-aligned in the frame;
// the frame shows above the lit part and right of the narrower bar.
TEST_F(NewSystemBoxesRender, FullGaugesOfEveryFrame)
{
    // Level 0 has no power bars to draw: only the gauges reach the screen.
    ShipSystem system(SYSTEM_CLOAKING, 0, 0, 0);
    render_frame::begin_frame(W, H);
    std::vector<std::unique_ptr<FixedGauge>> gauges;
    for (int level = 1; level <= 4; ++level) {
        gauges.push_back(std::make_unique<FixedGauge>(Point(70 * level - 60, 150), &system, level, 1.0f));
        gauges.back()->OnRender(false);
    }
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        const int left = 70 * level - 60 + 36, bottom = 192;
        const int lit = 4 * (3 * level + 2);  // 20, 32, 44, 56 rows
        ExpectAt(left, bottom - 1, LIT, "lit bottom-left");
        ExpectAt(left + BAR_W - 1, bottom - lit, LIT, "lit top-right");
        ExpectAt(left + 5, bottom - lit - 1, FRAME, "frame above the lit part");
        ExpectAt(left + BAR_W, bottom - 1, FRAME, "frame right of the bar");
        ExpectAt(left + 5, bottom - FrameHeight(level), FRAME, "frame top");
        ExpectAt(left + 5, bottom - FrameHeight(level) - 1, BLACK, "above the frame");
        ExpectAt(left + 5, bottom, BLACK, "below the frame");
    }
    render_frame::end_frame();
}

// A full charge at power 2 draws as many rows as the weapon's base charge
// time has seconds, up from row 59 of the 23 × 75 frame at location +
// (35, −40), 5 wide from its column 9; hacked, in purple.
TEST_F(NewSystemBoxesRender, ArtilleryChargeInHackedPurple)
{
    AnimationControl::Animations.weapAnimations.insert_or_assign(
        "test_gun", WeaponAnimation(nullptr, Strip(), 5, 6, Point(12, 2), Point(12, 44)));
    WeaponBlueprint gun;
    gun.name = "ARTILLERY_TEST";
    gun.weaponArt = "test_gun";
    gun.cooldown = 20.0f;
    {
        ArtillerySystem art(&gun, 1, 0, 2);
        while (art.GetEffectivePower() < 2 && art.IncreasePower(1, true)) {
        }
        ASSERT_EQ(art.GetEffectivePower(), 2);
        art.GetWeapon()->cooldown = {20.0f, 20.0f};
        art.GetWeapon()->baseCooldown = 20.0f;
        art.iHackEffect = 2;
        art.bUnderAttack = true;
        ArtilleryBox box(Point(200, 100), &art);

        render_frame::begin_frame(W, H);
        box.OnRender(false);
        const int x = 200 + 35, y = 100 - 40;
        ExpectAt(x + 9, y + 58, PURPLE, "the bar's bottom-left");
        ExpectAt(x + 13, y + 39, PURPLE, "the bar's top-right");
        ExpectAt(x + 11, y + 38, ART_FRAME, "frame above the bar");
        ExpectAt(x + 11, y + 59, ART_FRAME, "frame below the bar");
        ExpectAt(x + 8, y + 50, ART_FRAME, "frame left of the bar");
        ExpectAt(x + 14, y + 50, ART_FRAME, "frame right of the bar");
        render_frame::end_frame();
    }
    AnimationControl::Animations.weapAnimations.erase("test_gun");
}

// Four dead wait at a level-1 bay at (100, 150): the slots stand above
// (135, 142); frames at x 106, the bottom one 14 above, the middle 23
// higher, the top 43 + 23 above.  Slot centres lie at (132, 141 − 23i): the
// green clone fill rises 10 rows from the lowest slot's bottom (half done),
// the third slot shows "+2" and the death timer's red fills its top 3 rows.
TEST_F(NewSystemBoxesRender, CloneQueueOfFourShowsPlusTwo)
{
    CloneSystem bay(SYSTEM_CLONEBAY, 1, 0, 1);
    while (bay.GetEffectivePower() < 1 && bay.IncreasePower(1, true)) {
    }
    ASSERT_EQ(bay.GetEffectivePower(), 1);
    bay.fTimeToClone = 6.0f;
    bay.fTimeGoal = 12.0f;
    bay.fDeathTime = 0.5f;  // a sixth of the countdown: 3 of 20 rows
    for (int i = 0; i < 4; ++i) {
        CrewBlueprint bp;
        bp.name = "human";
        auto *crew = new CrewMember(bp, 0, false, nullptr);
        CrewMemberFactory::Factory.crewMembers.push_back(crew);
        crew->SetCloneReady(true);
        crew->SetOutOfGame();
    }
    CloneBox box(Point(100, 150), &bay);

    render_frame::begin_frame(W, H);
    box.OnRender(false);

    ExpectAt(108, 130, SLOT_BOTTOM, "bottom frame");
    ExpectAt(108, 107, SLOT_MIDDLE, "middle frame");
    ExpectAt(108, 78, SLOT_TOP, "top frame");
    ExpectAt(108, 101, BLACK, "no second middle frame");

    // Slot 0: the fill is rows 141 .. 150, 34 wide from x 115.
    ExpectAt(115, 150, GREEN, "clone fill bottom-left");
    ExpectAt(148, 141, GREEN, "clone fill top-right");
    ExpectAt(118, 140, BLACK, "above the clone fill");
    ExpectAt(149, 145, BLACK, "right of the clone fill");

    // Slot 2, centred at (132, 95): the red runs down rows 85 .. 87.
    ExpectAt(115, 85, DEATH_RED, "death fill top-left");
    ExpectAt(148, 87, DEATH_RED, "death fill bottom-right");
    ExpectAt(120, 88, BLACK, "below the death fill");

    // "+2": two 4-wide glyphs centred on x 132, in white, somewhere below
    // the red rows of that slot.
    int textRow = -1;
    for (int y = 88; y < 110 && textRow < 0; ++y) {
        if (render_frame::pixel_mismatch(129, y, H, WHITE).empty()) textRow = y;
    }
    ASSERT_GE(textRow, 0) << "no text in the third slot";
    ExpectAt(128, textRow, WHITE, "the '+' glyph's left column");
    ExpectAt(135, textRow, WHITE, "the '2' glyph's right column");
    ExpectAt(127, textRow, BLACK, "left of the text");
    ExpectAt(136, textRow, BLACK, "right of the text: two glyphs");
    render_frame::end_frame();

    // Every member but the last stops dying; the last dies with the bay.
    std::vector<CrewMember *> queue;
    CrewMemberFactory::Factory.GetCloneReadyList(queue, true);
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_FLOAT_EQ(queue[0]->fCloneDying, 0.0f);
    EXPECT_FLOAT_EQ(queue[3]->fCloneDying, bay.GetDeathProgress());
}

}  // namespace

}  // namespace NewSystemBoxesRender_test
