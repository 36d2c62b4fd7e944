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

    void SetUp() override { ASSERT_EQ(Open(), ""); }
    void TearDown() override { Close(); }

    // Opens the display and the package as SetUp does, for a fixture that
    // opens them once for its suite: empty once everything is open, else
    // what failed.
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
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = std::string("host:") + package;
        rc.OnInit(ResourceControl::SWAP_NONE);
        if (rc.package == nullptr) return "the package did not open";
        rc.SetRenderParams(W, H, 0, 0);
        // The fonts now; images load as drawing asks for them.
        real_package::preload_latin_fonts(rc);
        if (rc.fonts.empty()) return "the package has no Latin face";
        rc.LoadText();
        Globals::Library.SetLanguage("");
        return "";
    }
    // Closes what Open opened (also after a failed Open).
    static void Close()
    {
        freetype::clearCache();
        // Quads kept in the animation cache for the program's life go with
        // the display.
        ship_fixtures::FreeAnimationQuads();
        Globals::Library.Clear();
        ResourceControl::GlobalResources.OnCleanup();
        graphics_cleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    ResourceControl &rc = ResourceControl::GlobalResources;
};
