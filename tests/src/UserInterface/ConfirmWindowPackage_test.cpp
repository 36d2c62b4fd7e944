// labels: render
// The yes/no dialog drawn with the built package's fonts, texts and image:
// its buttons are as wide as their labels measure plus 6, so the labels
// themselves must leave their plates room at the sides.

#include "UserInterface/ConfirmWindow.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include "package_display.h"

#include <quarn/graphics.h>
#include <quarn/resource.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ConfirmWindowPackage_test {

namespace {

class ConfirmWindowPackage : public PackageDisplayTest {
protected:
    void SetUp() override
    {
        PackageDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        // The Japanese and Chinese faces too, as the game loads them.
        for (const char *name : {"fonts/ja/misaki_gothic.font", "fonts/ja/mplus10.font", "fonts/ja/mplus12.font",
                                 "fonts/ja/DotGothic-16-O.font", "fonts/ja/DotGothic-24.font",
                                 "fonts/ja/DotGothic-24-O.font", "fonts/ja/DotGothic-32.font",
                                 "fonts/ja/DotGothic-32-O.font", "fonts/zh-Hans/black.ttf"}) {
            ASSERT_TRUE(real_package::preload_font(rc, name)) << name;
        }
    }
};

// A button is a light plate with its corners cut 4 pixels in, and its label
// printed dark across its middle.  In the rows of the label's middle (7 to
// 16 below the plate's top, clear of the cut corners) the label's ink must
// keep 4 + 3 pixels from each side of the plate, in every language we ship.
// (A blank at either end of a label counts in its width only as far as the
// face measures it: in the Chinese face, from the left edge up to the
// last blank's start.)
TEST_F(ConfirmWindowPackage, YesAndNoLabelsKeepClearOfTheirPlatesSides)
{
    for (const char *language : {"", "ja", "zh-Hans"}) {
        SCOPED_TRACE(::testing::Message() << "language '" << language << "'");
        Globals::Library.SetLanguage(language);
        ConfirmWindow dialog;
        dialog.SetText(TextString("confirm_end_game"), 300, true, TextString("", true), TextString("", true));
        dialog.Open();

        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, W, H);
        CSurface::GL_OrthoProjection(0, W, H, 0, -50, 50);
        CSurface::GL_LoadIdentity();
        CSurface::GL_EnableBlend();
        graphics_clear(0, 0, 0, 1, 1, 0);
        dialog.OnRender();
        std::vector<uint8_t> px(size_t(W) * H * 4);
        ASSERT_EQ(graphics_read_pixels(0, 0, W, H, px.data()), 1);
        CSurface::FinishFrame();
        freetype::ageCache();

        for (TextButton *button : {&dialog.yesButton, &dialog.noButton}) {
            const Point at = button->position;
            const int w = button->GetSize().x;
            int first = -1, last = -1;
            for (int x = at.x; x < at.x + w; ++x) {
                for (int y = at.y + 7; y < at.y + 17; ++y) {
                    const uint8_t *p = &px[(size_t(H - 1 - y) * W + size_t(x)) * 4];
                    if (p[1] < 128) {
                        if (first < 0) first = x;
                        last = x;
                        break;
                    }
                }
            }
            const std::string label = button->GetText().GetText();
            ASSERT_GE(first, 0) << label << ": no ink";
            EXPECT_GE(first - at.x, 7) << label << " on a plate " << w << " wide";
            EXPECT_GE(at.x + w - 1 - last, 7) << label << " on a plate " << w << " wide";
        }
    }
    Globals::Library.SetLanguage("");
}

}  // namespace

}  // namespace ConfirmWindowPackage_test
