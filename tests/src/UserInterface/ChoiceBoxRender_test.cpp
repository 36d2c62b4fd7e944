// labels: render
// The event dialog and its reward summaries drawn on Mesa with SDL's
// offscreen driver and read back as pixels, at positions and in colours
// worked out by hand: tinted resource icons, a summary box over white, the
// colours of the choice rows and the boxes beside them.  The resource icons
// are a white 32 x 32 fixture; faces have fixed advances (font 10: 4, font
// 12: 6) and ink 6 rows high starting 4 below a line's top.

#include "UserInterface/ChoiceBox.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "render_frame.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <string>

namespace ChoiceBoxRender_test {

namespace {

constexpr int W = 960, H = 340;

using render_frame::Rgba;

const Rgba kGreen{100, 255, 100}, kRed{255, 50, 50}, kBlindBlue{0, 147, 224}, kWhite{255, 255, 255},
    kBlack{0, 0, 0}, kGrey{150, 150, 150}, kSpecial{0, 195, 255}, kHover{243, 255, 80},
    kHalfBlackOnWhite{127, 127, 127};

class ChoiceBoxRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
        iconId = render_frame::make_texture(32, 32, [](int, int) { return Rgba{255, 255, 255}; }, false);
        ASSERT_NE(iconId, 0);
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        Globals::Library.dictionary = {{"damage_alert", "Hull \\1"}};
        toolkit_faces::Install({{10, 4}, {12, 6}});
        icon = GL_Texture(iconId, 32, 32);
        for (const char *name : {"fuel", "missiles", "drones", "scrap"}) {
            ResourceControl::GlobalResources.images[std::string("img/ui_icons/icon_") + name + ".png"] = &icon;
        }
        savedSettings = Settings::settings;
        Settings::settings.colorblind = false;
        CFPS::FPSControl.SpeedFactor = 0.25f;
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        Globals::Library.dictionary.clear();
        Settings::settings = savedSettings;
        CFPS::FPSControl.SpeedFactor = 1.0f;
    }

    static void ExpectPixel(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    static inline int iconId = 0;
    GL_Texture icon;
    SettingValues savedSettings;
};

// The icon at (20, 20), the amount printed at (50, 29): its ink from x 50,
// rows 33 to 38, 4 pixels a character, in the dialog's text colour.
TEST_F(ChoiceBoxRender, ResourceIconsAreTintedByGainOrLoss)
{
    const struct {
        int amount;
        bool colorblind;
        Rgba tint;
    } cases[] = {
        {5, false, kGreen}, {-3, false, kRed}, {-3, true, kBlindBlue}, {12, true, kGreen},
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.amount) + (c.colorblind ? " colour-blind" : "");
        Settings::settings.colorblind = c.colorblind;
        ChoiceBox dialog;
        dialog.currentTextColor = GL_Color(1.0f, 1.0f, 1.0f, 1.0f);
        render_frame::begin_frame(W, H);
        dialog.RenderResource("scrap", c.amount, 20, 20);
        ExpectPixel(20, 20, c.tint, what + ": icon corner");
        ExpectPixel(36, 45, c.tint, what + ": icon");
        ExpectPixel(49, 51, c.tint, what + ": icon corner");
        ExpectPixel(19, 36, kBlack, what + ": left of the icon");
        ExpectPixel(36, 52, kBlack, what + ": below the icon");
        const int last = 50 + 4 * static_cast<int>(std::to_string(c.amount).size()) - 1;
        ExpectPixel(50, 33, kWhite, what + ": amount, first ink");
        ExpectPixel(last, 38, kWhite, what + ": amount, last ink");
        ExpectPixel(last + 1, 36, kBlack, what + ": after the amount");
        ExpectPixel(last, 32, kBlack, what + ": above the amount");
        render_frame::end_frame();
    }
}

// +10 scrap and hull damage 3 in one row, centred on (200, 100): 75 wide
// (5 + 50 + 20) and 56 high (32, then 24 for the line below), so the box
// is (163, 72) to (242, 127) (5 wider than the summary).  The scrap icon at
// (168, 72), "10" at (198, 81); "Hull 3" (24 wide) centred on 163 + 75 / 2
// = 200 at y 100 + 9, in red.
TEST_F(ChoiceBoxRender, SummaryBoxOverWhite)
{
    Globals::Library.dictionary["damage_alert"] = "Hull \\1";
    ResourceEvent event;
    event.scrap = 10;
    event.hullDamage = 3;
    ChoiceBox dialog;
    render_frame::begin_frame(W, H);
    CSurface::GL_DrawRect(0, 0, W, H, GL_Color(1, 1, 1, 1));
    const GL_Color yellow(243 / 255.0f, 1.0f, 80 / 255.0f, 1.0f);
    const ResourceBoxDesc drawn = dialog.PrintResourceBox(event, 200, 100, yellow, false);
    EXPECT_EQ(drawn.w, 75);
    EXPECT_EQ(drawn.h, 56);

    for (const auto &[x, y] : {std::pair(162, 100), std::pair(243, 100), std::pair(200, 71), std::pair(200, 128)}) {
        ExpectPixel(x, y, kWhite, "outside the box");
    }
    for (const auto &[x, y] : {std::pair(163, 110), std::pair(164, 110), std::pair(241, 110), std::pair(242, 110),
                               std::pair(220, 72), std::pair(220, 73), std::pair(220, 126), std::pair(220, 127)}) {
        ExpectPixel(x, y, kHover, "outline, 2 wide");
    }
    ExpectPixel(165, 110, kHalfBlackOnWhite, "inside, by the outline");
    ExpectPixel(230, 80, kHalfBlackOnWhite, "inside, right of the amount");
    ExpectPixel(168, 74, kGreen, "icon, top-left");
    ExpectPixel(199, 103, kGreen, "icon, bottom-right");
    ExpectPixel(167, 90, kHalfBlackOnWhite, "left of the icon");
    ExpectPixel(200, 85, kWhite, "amount ink");
    ExpectPixel(205, 90, kWhite, "amount ink, last");
    ExpectPixel(206, 88, kHalfBlackOnWhite, "after the amount");
    ExpectPixel(188, 113, kRed, "status line, first ink");
    ExpectPixel(211, 118, kRed, "status line, last ink");
    ExpectPixel(187, 115, kHalfBlackOnWhite, "before the status line");
    ExpectPixel(212, 115, kHalfBlackOnWhite, "after the status line");
    render_frame::end_frame();
}

// Normal layout: text at (352, 170), choices from y 208, 20 high, each line
// printed 10 below its row's top, so row k's ink lies on rows 222 + 20k to
// 227 + 20k from x 352.  The hovered last row carries +5 scrap: it starts
// 10 lower (278), its text (32 - 8) / 2 = 12 down, its box left at 352 + 30
// + 10 = 392 with its middle at 278 + 12 + 4 - 3 = 291: (392, 275), 55 x 32.
TEST_F(ChoiceBoxRender, ChoiceColoursAndTheBoxBesideThem)
{
    ChoiceBox dialog;
    ChoiceText normal, invalid, special, rewarded;
    normal.text = "ab";
    invalid.text = "cd";
    invalid.type = ChoiceText::CHOICE_INVALID;
    special.text = "ef";
    special.type = ChoiceText::CHOICE_SPECIAL;
    rewarded.text = "gh";
    rewarded.type = ChoiceText::CHOICE_SPECIAL;
    rewarded.rewards.scrap = 5;
    dialog.SetChoices("Hello", {normal, invalid, special, rewarded});
    render_frame::begin_frame(W, H);
    dialog.OnRender();
    render_frame::end_frame();
    dialog.MouseMove(360, 280);
    ASSERT_EQ(dialog.GetPotentialChoice(), 3);

    render_frame::begin_frame(W, H);
    dialog.OnRender();
    ExpectPixel(352, 174, kWhite, "main text");
    const Rgba rows[] = {kWhite, kGrey, kSpecial};
    for (int k = 0; k < 3; ++k) {
        ExpectPixel(352, 222 + 20 * k, rows[k], "row " + std::to_string(k) + ", first ink");
        ExpectPixel(381, 227 + 20 * k, rows[k], "row " + std::to_string(k) + ", last ink");
    }
    ExpectPixel(352, 294, kHover, "the hovered blue row");
    ExpectPixel(381, 299, kHover, "the hovered blue row, last ink");
    for (const auto &[x, y] : {std::pair(392, 290), std::pair(393, 290), std::pair(445, 290), std::pair(446, 290),
                               std::pair(435, 275), std::pair(435, 306)}) {
        ExpectPixel(x, y, kHover, "reward box outlined in the row's colour");
    }
    ExpectPixel(397, 280, kGreen, "scrap icon");
    ExpectPixel(427, 288, kHover, "the amount in the row's colour");
    ExpectPixel(430, 293, kHover, "the amount's last ink");
    render_frame::end_frame();
}

// The event's reward, +10 scrap, one row: 50 x 32 (5 + 50 + 20 - 25),
// centred on 352 + 277 = 629 with its middle at 208 + 5: the box (604, 197)
// to (658, 228), outlined white; the icon at (609, 197); the choices 50
// lower.
TEST_F(ChoiceBoxRender, TheEventRewardSitsCentredUnderTheText)
{
    ChoiceBox dialog;
    ChoiceText only;
    only.text = "ab";
    dialog.SetChoices("Hello", {only});
    ResourceEvent reward;
    reward.scrap = 10;
    dialog.SetEventReward(reward);
    render_frame::begin_frame(W, H);
    dialog.OnRender();
    ExpectPixel(604, 210, kWhite, "left outline");
    ExpectPixel(658, 210, kWhite, "right outline");
    ExpectPixel(650, 197, kWhite, "top outline, right of the icon");
    ExpectPixel(650, 228, kWhite, "bottom outline");
    ExpectPixel(609, 200, kGreen, "icon");
    ExpectPixel(640, 212, kWhite, "amount");
    ExpectPixel(352, 272, kWhite, "the choice 50 lower");
    render_frame::end_frame();
}

}  // namespace

}  // namespace ChoiceBoxRender_test
