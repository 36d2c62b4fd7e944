// labels: render
// Every blueprint and system of the built package shown in the information
// box and drawn, with the package's own fonts, texts and images, under the
// sanitizers: no setter or draw may read outside what the content gives it.

#include "UserInterface/InfoBox.h"
#include "Utilities/Animation.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include "package_display.h"
#include "real_package.h"
#include "sysdep/sys-files.h"
#include "ship_fixtures.h"

#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace InfoBoxPackage_test {

namespace {

class InfoBoxPackage : public PackageDisplayTest {
protected:
    // The display, the package and its tables are opened once for the
    // program: opening them is most of a case's cost, and no case changes
    // what they hold (a box only reads the blueprints and texts it shows).
    static void SetUpTestSuite()
    {
        opened = Open();
        if (!opened.empty()) return;
        real_package::load_blueprints();
        real_package::load_animations();
    }
    static void TearDownTestSuite()
    {
        // The icons' quads go with the display, before the tables that made them.
        ship_fixtures::FreeAnimationQuads();
        BlueprintManager::Blueprints = BlueprintManager();
        AnimationControl::Animations = AnimationControl();
        Close();
        opened.clear();
    }
    void SetUp() override { ASSERT_EQ(opened, ""); }
    void TearDown() override {}

    // Empty once everything is open, else what failed.
    static inline std::string opened;

    // One frame with the box filled by `fill` and drawn at a usual place.
    static void Show(const std::function<void(InfoBox &)> &fill)
    {
        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, W, H);
        CSurface::GL_OrthoProjection(0, W, H, 0, -50, 50);
        CSurface::GL_LoadIdentity();
        CSurface::GL_EnableBlend();
        graphics_clear(0, 0, 0, 1, 1, 0);
        InfoBox box;
        box.location = Point(700, 120);
        box.Clear();
        fill(box);
        box.OnRender();
        CSurface::FinishFrame();
        freetype::ageCache();
    }
};

TEST_F(InfoBoxPackage, EveryBlueprintAndSystemIsShown)
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    ASSERT_FALSE(bm.weaponBlueprints.empty());
    for (const auto &entry : bm.weaponBlueprints) {
        const std::string &name = entry.first;
        const auto &bp = entry.second;
        SCOPED_TRACE(name);
        for (int status = 0; status <= 2; ++status) Show([&](InfoBox &b) { b.SetBlueprint(&bp, status, true, 0); });
    }
    for (const auto &entry : bm.droneBlueprints) {
        const std::string &name = entry.first;
        const auto &bp = entry.second;
        SCOPED_TRACE(name);
        for (int status = 0; status <= 2; ++status) {
            Show([&](InfoBox &b) { b.SetBlueprint(&bp, status, status == 1, 0); });
        }
        // As the free drone a drone-control system comes with.
        Show([&](InfoBox &b) {
            b.SetSystem(SYSTEM_DRONES, 8, 1, 0, 0, 0);
            b.AddDroneIcon(name);
        });
    }
    for (const auto &entry : bm.augmentBlueprints) {
        const std::string &name = entry.first;
        const auto &bp = entry.second;
        SCOPED_TRACE(name);
        Show([&](InfoBox &b) { b.SetBlueprint(&bp); });
    }
    for (const auto &entry : bm.itemBlueprints) {
        const std::string &name = entry.first;
        const auto &bp = entry.second;
        SCOPED_TRACE(name);
        Show([&](InfoBox &b) { b.SetBlueprint(&bp); });
    }
    for (const auto &entry : bm.crewBlueprints) {
        const std::string &name = entry.first;
        const auto &bp = entry.second;
        SCOPED_TRACE(name);
        for (bool detailed : {false, true}) Show([&](InfoBox &b) { b.SetBlueprint(&bp, 0, detailed); });
    }

    for (int id = 0; id < 16; ++id) {
        SCOPED_TRACE(::testing::Message() << "system " << id);
        const SystemBlueprint *bp = bm.GetSystemBlueprint(ShipSystem::SystemIdToName(id));
        for (int level : {0, 1, bp->maxPower}) {
            Show([&](InfoBox &b) { b.SetSystem(id, bp->maxPower, level, 1, 0, 0); });
        }
        // The level table is exactly as wide as the frame above it.
        InfoBox box;
        box.SetSystem(id, bp->maxPower, 1, 0, 0, 0);
        EXPECT_EQ(box.systemWidth, box.descBoxSize.x + 32);
    }
}

// The command interface puts the widest level table beside the ship window
// and the store window, whose left edges may go no further left than 150 and
// 283 with the table's right edge at 682: a table wider than the store's room
// logs "too long" at every start and runs off the screen.  The store window
// is drawn over the status block, its frame's line from 1 px right of its x;
// the drone-part change number's ink ends by x 307 (anchor 314, up to 10 px
// of random shift right, a digit's ink in columns 1 to 14 of its cell at
// -32).  So in every language the widest table leaves the store at x 307 or
// more, and that number shows whole beside the window.  Every level text a
// system can show exists.
TEST_F(InfoBoxPackage, EverySystemsLevelTableLeavesTheStoreClearOfTheChangeNumbers)
{
    ResourceControl &rc = ResourceControl::GlobalResources;
    for (const char *face : {"fonts/ja/misaki_gothic.font", "fonts/ja/mplus10.font", "fonts/ja/mplus12.font",
                             "fonts/ja/DotGothic-16-O.font", "fonts/ja/DotGothic-24.font", "fonts/ja/DotGothic-24-O.font",
                             "fonts/ja/DotGothic-32.font", "fonts/ja/DotGothic-32-O.font", "fonts/zh-Hans/black.ttf"}) {
        ASSERT_TRUE(real_package::preload_font(rc, face)) << face;
    }
    BlueprintManager &bm = BlueprintManager::Blueprints;
    for (const char *language : {"", "de", "es", "fr", "it", "pl", "pt", "ru", "ja", "zh-Hans"}) {
        Globals::Library.SetLanguage(language);
        for (int id = 0; id < 16; ++id) {
            SCOPED_TRACE(::testing::Message() << "language \"" << language << "\", system " << id);
            const SystemBlueprint *bp = bm.GetSystemBlueprint(ShipSystem::SystemIdToName(id));
            ASSERT_NE(bp, nullptr);
            std::string widest;
            float widestWidth = 0.0f;
            const int rows = bp->maxPower + (id == SYSTEM_SENSORS || id == SYSTEM_DOORS ? 1 : 0);
            for (int level = 0; level < rows; ++level) {
                const std::string text = ShipSystem::GetLevelDescription(id, level, false);
                EXPECT_EQ(text.find("Could not find"), std::string::npos) << text;
                const float width = freetype::easy_measurePrintLines(InfoBox::descriptionFont, 0, 0, 9999, text).x;
                if (width > widestWidth) widestWidth = width, widest = text;
            }
            EXPECT_LE(InfoBox::CalcWidthForSystem(id, bp->maxPower), 682 - 307)
                << "widest level text, " << widestWidth << " px: " << widest;
        }
    }
    Globals::Library.SetLanguage("");
    freetype::clearCache();
}

// The store's repair buttons (169 px wide) carry two words printed by the
// game in font 59: the label centred on x 52 and, at a full hull, the full
// word centred on x 133.  Each stays on the button and they do not meet.
TEST_F(InfoBoxPackage, TheStoreRepairWordsStayApartOnTheirButtons)
{
    const float full = freetype::easy_measureWidth(59, Globals::Library.GetText("repair_max"));
    EXPECT_LE(133.0f + full / 2, 169.0f) << Globals::Library.GetText("repair_max");
    for (const char *id : {"repair_all_button", "repair_one_button"}) {
        const std::string label = Globals::Library.GetText(id);
        const float width = freetype::easy_measureWidth(59, label);
        EXPECT_GE(52.0f - width / 2, 0.0f) << label;
        EXPECT_LE(52.0f + width / 2, 133.0f - full / 2) << label;
    }
}

}  // namespace

}  // namespace InfoBoxPackage_test
