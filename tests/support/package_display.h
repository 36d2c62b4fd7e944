#pragma once

// A fixture for drawing with the built package (found through ZARVEL_DAT) on
// an offscreen 1280x720 display: the engine's layers, the package opened as
// the game's resources, its Latin faces and its texts in English.

#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include "gl_test_env.h"
#include "real_package.h"
#include "ship_fixtures.h"
#include "sysdep/sys-files.h"

#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class PackageDisplayTest : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;

    void SetUp() override
    {
        gl_test_prepare();
        time_init();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_TRUE(sys_file_init());
        resource_init();
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(W, H, &error), 1) << error;
        const char *package = std::getenv("ZARVEL_DAT");
        ASSERT_NE(package, nullptr);
        rc.packageName = std::string("host:") + package;
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        rc.SetRenderParams(W, H, 0, 0);
        // The fonts now; images load as drawing asks for them.
        real_package::preload_latin_fonts(rc);
        ASSERT_FALSE(rc.fonts.empty());
        rc.LoadText();
        Globals::Library.SetLanguage("");
    }
    void TearDown() override
    {
        freetype::clearCache();
        // Quads kept in the animation cache for the program's life go with
        // the display.
        ship_fixtures::FreeAnimationQuads();
        Globals::Library.Clear();
        rc.OnCleanup();
        graphics_cleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    ResourceControl &rc = ResourceControl::GlobalResources;
};
