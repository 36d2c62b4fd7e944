// labels: unit
// The event dialog without a display: how choices are set, laid out, hovered,
// clicked, touched and picked by key, and the reward summaries' layout and
// texts.  Hand-made faces with fixed advances (the dialog's font 12: 6
// pixels, the summaries' font 10: 4, font 12 for "augment" too) and 8-pixel
// lines make every position below a sum worked out by hand.

#include "Gameplay/World/BlueprintManager.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/ChoiceBoxDraws.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "toolkit_faces.h"

namespace ChoiceBox_test {

namespace {

ChoiceText Choice(const std::string &text, int type = ChoiceText::CHOICE_NORMAL)
{
    ChoiceText choice;
    choice.type = type;
    choice.text = text;
    return choice;
}

ChoiceText Rewarded(const std::string &text, const ResourceEvent &rewards)
{
    ChoiceText choice = Choice(text);
    choice.rewards = rewards;
    return choice;
}

ResourceEvent Scrap(int amount)
{
    ResourceEvent event;
    event.scrap = amount;
    return event;
}

std::string RectText(const Globals::Rect &r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ")";
}

class ChoiceBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{9, 5}, {10, 4}, {12, 6}, {13, 7}, {62, 8}, {63, 8}});
        Globals::Library.dictionary = {
            {"continue", "Go on"},
            {"augment", "Augment"},
            {"dead_crew", "\\1 died"},
            {"traitor_crew", "\\1 left"},
            {"intruder_alert", "Intruders"},
            {"fleet_speed", "Fleet faster by \\1"},
            {"fleet_speed_1", "Fleet faster"},
            {"fleet_delayed", "Fleet slower by \\1"},
            {"fleet_delayed_1", "Fleet slower"},
            {"damage_alert", "Hull \\1"},
            {"item_removed", "Lost \\1"},
            {"heal_alert", "Healed \\1"},
            {"heal_1_alert", "Healed one"},
            {"upgrade_fail_max", "\\1 at max"},
            {"upgrade_fail_missing", "No \\1"},
            {"upgrade_success", "\\1 up by \\2"},
            {"shields", "Shields"},
            {"shields_installed", "Shields fitted"},
        };
        savedSettings = Settings::settings;
        Settings::settings.dialogKeys = 1;
        Settings::settings.colorblind = false;
        CFPS::FPSControl.SpeedFactor = 0.25f;
        MouseControl::Mouse = MouseControl();
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        AnimationControl::Animations = AnimationControl();
        Globals::Library.dictionary.clear();
        Settings::settings = savedSettings;
        CFPS::FPSControl.SpeedFactor = 1.0f;
        graphics_recorder::uninstall();
    }

    // The texts printed since the cache was last emptied, in the given font.
    static std::set<std::string> Printed(int font)
    {
        const int id = ResourceControl::GlobalResources.fonts[font].font;
        std::set<std::string> texts;
        for (const auto &[key, item] : freetype::textCache) {
            if (key.font == id) texts.insert(key.text);
        }
        return texts;
    }

    SettingValues savedSettings;
};

/*------------------------------- Setting up -------------------------------*/

TEST_F(ChoiceBoxTest, StartsClosedWithItsDefaults)
{
    ChoiceBox dialog;
    dialog.OnInit();
    EXPECT_FALSE(dialog.GetOpen());
    EXPECT_EQ(dialog.textBox, nullptr);
    EXPECT_EQ(dialog.box, nullptr);
    EXPECT_EQ(dialog.columnSize, 100u);
    EXPECT_EQ(dialog.potentialChoice, -1);
    EXPECT_EQ(dialog.GetChoice(), -1);
    EXPECT_EQ(dialog.fontSize, 12);
    EXPECT_TRUE(dialog.centered);
    EXPECT_EQ(dialog.gap_size, 30);
    EXPECT_TRUE(dialog.rewards.GetEmpty(false));
}

TEST_F(ChoiceBoxTest, SetChoicesOpensWithTheChoicesAndClearsTheOldGoods)
{
    ChoiceBox dialog;
    ResourceEvent old;
    old.scrap = 5;
    old.fuel = 2;
    old.missiles = 1;
    old.drones = 3;
    old.crew = 2;
    WeaponBlueprint weapon;
    DroneBlueprint drone;
    AugmentBlueprint augment;
    augment.name = "AUG";
    const AugmentBlueprint unnamed;
    old.weapon = &weapon;
    old.drone = &drone;
    old.augment = &augment;
    old.intruders = true;
    old.hullDamage = 3;
    old.removeItem = "GUN";
    dialog.SetEventReward(old);
    EXPECT_EQ(dialog.rewards.scrap, 5);

    dialog.potentialChoice = 2;
    dialog.choiceBoxes.push_back(Globals::Rect(0, 0, 5, 5));
    dialog.SetChoices("Text", {});
    ASSERT_EQ(dialog.choices.size(), 1u) << "an empty list gets one choice";
    EXPECT_EQ(dialog.choices[0].text, "Go on");
    EXPECT_EQ(dialog.choices[0].type, ChoiceText::CHOICE_NORMAL);
    EXPECT_TRUE(dialog.choices[0].rewards.GetEmpty(false));
    EXPECT_EQ(dialog.columnSize, 1u);
    EXPECT_EQ(dialog.mainText, "Text");
    EXPECT_TRUE(dialog.GetOpen());
    EXPECT_EQ(dialog.potentialChoice, -1);
    EXPECT_TRUE(dialog.choiceBoxes.empty());

    // The goods go; what the status line shows stays until the next reward.
    const ResourceEvent &kept = dialog.rewards;
    EXPECT_EQ(kept.scrap, 0);
    EXPECT_EQ(kept.fuel, 0);
    EXPECT_EQ(kept.missiles, 0);
    EXPECT_EQ(kept.drones, 0);
    EXPECT_EQ(kept.crew, 0);
    EXPECT_EQ(kept.weapon, nullptr);
    EXPECT_EQ(kept.drone, nullptr);
    EXPECT_EQ(kept.augment, &augment);
    EXPECT_TRUE(kept.intruders);
    EXPECT_EQ(kept.hullDamage, 3);
    EXPECT_EQ(kept.removeItem, "GUN");

    dialog.SetChoices("Again", {Choice("a"), Choice("b")}, {Choice("c")});
    ASSERT_EQ(dialog.choices.size(), 3u);
    EXPECT_EQ(dialog.choices[2].text, "c");
    EXPECT_EQ(dialog.columnSize, 2u);
    dialog.UpdateMainText("Changed");
    EXPECT_EQ(dialog.mainText, "Changed");
    EXPECT_EQ(dialog.choices.size(), 3u);
}

TEST_F(ChoiceBoxTest, TheContinueChoiceIsNumberedAndPicked)
{
    ChoiceBox dialog;
    dialog.SetChoices("Text", {});
    dialog.OnRender();
    EXPECT_TRUE(Printed(12).count("1. Go on"));
    EXPECT_TRUE(dialog.KeyDown(SDLKey(49)));
    EXPECT_EQ(dialog.GetChoice(), 0);
    dialog.SetOpen(true);
    dialog.MouseMove(360, 215);
    dialog.MouseClick(360, 215);
    EXPECT_EQ(dialog.GetChoice(), 0);
}

TEST_F(ChoiceBoxTest, AnEmptyTextLeavesTheDialogClosed)
{
    ChoiceBox dialog;
    dialog.SetChoices("", {Choice("a")});
    EXPECT_FALSE(dialog.GetOpen());
    ASSERT_EQ(dialog.choices.size(), 1u);
}

TEST_F(ChoiceBoxTest, OpenTimeRestartsOnlyWhenTheDialogWasClosed)
{
    ChoiceBox dialog;
    dialog.SetChoices("One", {});
    for (int i = 0; i < 4; ++i) dialog.OnRender();
    EXPECT_FLOAT_EQ(dialog.openTime, 4.0f / 64.0f);
    dialog.SetChoices("Two", {});
    EXPECT_FLOAT_EQ(dialog.openTime, 4.0f / 64.0f) << "re-set while open";
    dialog.SetOpen(false);
    dialog.OnRender();
    EXPECT_FLOAT_EQ(dialog.openTime, 4.0f / 64.0f) << "a closed dialog's time stands";
    dialog.SetChoices("Three", {});
    EXPECT_FLOAT_EQ(dialog.openTime, 0.0f);
}

TEST_F(ChoiceBoxTest, APickIsReportedOnceAndCloses)
{
    ChoiceBox dialog;
    dialog.SetChoices("Text", {Choice("a"), Choice("b")});
    EXPECT_EQ(dialog.GetChoice(), -1);
    EXPECT_TRUE(dialog.GetOpen()) << "asking without a pick changes nothing";
    EXPECT_TRUE(dialog.KeyDown(SDLKey(50)));
    EXPECT_EQ(dialog.GetChoice(), 1);
    EXPECT_FALSE(dialog.GetOpen());
    EXPECT_EQ(dialog.GetChoice(), -1);

    dialog.SetOpen(true);
    EXPECT_TRUE(dialog.GetOpen());
    dialog.KeyDown(SDLKey(49));
    dialog.SetOpen(false);
    EXPECT_EQ(dialog.GetChoice(), -1) << "closing forgets the pick";
}

/*--------------------------------- Layout ---------------------------------*/

// The frame is (7, 22) from the origin, 602 wide and at least 377 high; a
// wide event reward widens it about the same centre.  The reward here is a
// status line alone: "Intruders" padded to n letters, 4n wide, makes a box of
// 4n + 55 (30 before the text, 25 after).
TEST_F(ChoiceBoxTest, TheFrameFitsTheFirstEventAndIsKept)
{
    const struct {
        const char *what;
        int choices;
        int intruderLetters;  // 0: no reward
        Globals::Rect frame;
    } cases[] = {
        {"one choice", 1, 0, {7, 22, 602, 377}},
        {"nine choices", 9, 0, {7, 22, 602, 377}},
        {"ten choices: 10 x 32 + 88", 10, 0, {7, 22, 602, 408}},
        {"a reward that fits", 2, 136, {7, 22, 602, 377}},
        // 140 letters: 615 wide; 4 - (615 - 577) / 2 = -15.
        {"a reward of 615", 2, 140, {-15, 22, 640, 377}},
        // 141 letters: 619; (619 - 577) / 2 = 21.
        {"a reward of 619", 2, 141, {-17, 22, 644, 377}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Globals::Library.dictionary["intruder_alert"] = std::string(c.intruderLetters, 'a');
        ChoiceBox dialog;
        ResourceEvent reward;
        reward.intruders = c.intruderLetters > 0;
        dialog.SetEventReward(reward);
        dialog.SetChoices("Text", std::vector<ChoiceText>(c.choices, Choice("a")));
        dialog.OnRender();
        ASSERT_NE(dialog.box, nullptr);
        EXPECT_EQ(RectText(dialog.box->rect), RectText(c.frame));

        // A later, longer event keeps the first frame.
        const WindowFrame *first = dialog.box.get();
        dialog.SetEventReward(ResourceEvent());
        dialog.SetChoices("Text", std::vector<ChoiceText>(14, Choice("a")));
        dialog.OnRender();
        EXPECT_EQ(dialog.box.get(), first);
        EXPECT_EQ(RectText(dialog.box->rect), RectText(c.frame));
    }
}

TEST_F(ChoiceBoxTest, AClosedDialogBuildsItsFrameButDrawsNothing)
{
    ChoiceBox dialog;
    dialog.SetChoices("", {Choice("a")});
    dialog.OnRender();
    EXPECT_NE(dialog.box, nullptr);
    EXPECT_TRUE(dialog.choiceBoxes.empty());
    EXPECT_FLOAT_EQ(dialog.openTime, 0.0f);
}

// Normal layout: origin (327, 125), text at (352, 170).  "Hello" is one
// 8-pixel line, so the choices start at 170 + 8 + 30 = 208.  A choice
// "N. xx" is 5 x 6 = 30 wide and 8 + 12 high.
TEST_F(ChoiceBoxTest, ChoiceRowsStackBelowTheText)
{
    ChoiceBox dialog;
    dialog.SetChoices("Hello", {Choice("ab"), Choice("cd", ChoiceText::CHOICE_INVALID),
                                Choice("ef", ChoiceText::CHOICE_SPECIAL), Rewarded("gh", Scrap(5))});
    dialog.OnRender();
    // The reward row starts 10 lower, at 278; its summary is one 45-pixel
    // scrap entry: 50 by 32 in two rows' form.  The line is 30 + 10 wide, the
    // row 40 + 50 + 10, the text (32 - 8) / 2 = 12 down.
    const std::vector<std::string> want = {
        RectText({352, 208, 30, 20}),
        RectText({-1, -1, 0, 0}),  // invalid, on the first draw
        RectText({352, 248, 30, 20}),
        RectText({352, 278, 100, 32}),
    };
    ASSERT_EQ(dialog.choiceBoxes.size(), 4u);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(RectText(dialog.choiceBoxes[i]), want[i]) << i;
    EXPECT_FLOAT_EQ(dialog.lastChoice.y, 310.0f);

    // Later draws overwrite every entry, the invalid one too.
    dialog.OnRender();
    EXPECT_EQ(RectText(dialog.choiceBoxes[1]), RectText({352, 228, 30, 20}));
    // ...and the invalid row still takes no hover.
    dialog.MouseMove(360, 235);
    EXPECT_EQ(dialog.GetPotentialChoice(), -1);

    // Numbers count the invalid row: the third choice is "3. ef".
    const std::set<std::string> texts = Printed(12);
    for (const char *line : {"1. ab", "2. cd", "3. ef", "4. gh"}) EXPECT_TRUE(texts.count(line)) << line;
}

// A line that does not fit beside its reward wraps at 545 minus the reward's
// width and the row takes 555.  Here "1. " and 18 words of four letters:
// 92 x 6 = 552, and 552 + 50 > 565, so the line wraps at 495 (82 letters):
// two lines, 16 high, the text (32 - 16) / 2 = 8 down.
TEST_F(ChoiceBoxTest, ALongChoiceWrapsBesideItsReward)
{
    std::string words;
    for (int i = 0; i < 18; ++i) words += i ? " aaaa" : "aaaa";
    ChoiceBox dialog;
    dialog.SetChoices("Hello", {Rewarded(words, Scrap(5)), Choice("b")});
    dialog.OnRender();
    ASSERT_EQ(dialog.choiceBoxes.size(), 2u);
    EXPECT_EQ(RectText(dialog.choiceBoxes[0]), RectText({352, 218, 555, 32}));
    EXPECT_EQ(RectText(dialog.choiceBoxes[1]), RectText({352, 250, 24, 20}));
}

// A reward that is empty once negative crew is ignored takes no room; one
// that shows nothing at all (a status effect in a choice) draws no box.
TEST_F(ChoiceBoxTest, RewardsThatShowNothingTakeNoRoom)
{
    ResourceEvent lost;
    lost.crew = -1;
    ResourceEvent hurt;
    hurt.hullDamage = 4;
    hurt.intruders = true;
    ChoiceBox dialog;
    dialog.SetChoices("Hello", {Rewarded("ab", lost), Rewarded("cd", hurt)});
    graphics_recorder::clear();
    dialog.OnRender();
    EXPECT_EQ(RectText(dialog.choiceBoxes[0]), RectText({352, 208, 30, 20}));
    EXPECT_EQ(RectText(dialog.choiceBoxes[1]), RectText({352, 228, 30, 20}));
    EXPECT_FALSE(Printed(10).count("Hull 4")) << "no status line beside a choice";
}

// The event's own reward sits centred under the text, and the choices move
// 50 down for it.
TEST_F(ChoiceBoxTest, TheEventRewardPushesTheChoicesDown)
{
    ChoiceBox dialog;
    dialog.SetChoices("Hello", {Choice("ab")});
    ResourceEvent reward;
    reward.hullDamage = 2;
    dialog.SetEventReward(reward);
    dialog.OnRender();
    EXPECT_EQ(RectText(dialog.choiceBoxes[0]), RectText({352, 258, 30, 20}));
    EXPECT_TRUE(Printed(10).count("Hull 2"));
}

// Two columns: origin (227, 140), text at (252, 185), the choices 10 further
// right and without numbers; the second column 400 right of the first,
// starting again at 185 + 8 + 30 = 223.  No frame is built.
TEST_F(ChoiceBoxTest, TwoListsMakeTwoColumns)
{
    GL_Texture background(0, 830, 470);
    ResourceControl::GlobalResources.images["img/optionsUI_new.png"] = &background;
    ChoiceBox dialog;
    dialog.SetChoices("Hello", {Choice("ab"), Choice("cdef")}, {Choice("g")});
    dialog.OnRender();
    EXPECT_EQ(dialog.textBox, &background);
    EXPECT_EQ(dialog.box, nullptr);
    ASSERT_EQ(dialog.choiceBoxes.size(), 3u);
    EXPECT_EQ(RectText(dialog.choiceBoxes[0]), RectText({262, 223, 12, 20}));
    EXPECT_EQ(RectText(dialog.choiceBoxes[1]), RectText({262, 243, 24, 20}));
    EXPECT_EQ(RectText(dialog.choiceBoxes[2]), RectText({662, 223, 6, 20}));
    EXPECT_TRUE(Printed(12).count("ab"));
    EXPECT_FALSE(Printed(12).count("1. ab"));
}

// The tab title takes font 63 unless it measures wider than 144 there (18
// letters of 8 fit, 19 do not); the headings are in font 62.
TEST_F(ChoiceBoxTest, TwoColumnTitlesPickTheirFont)
{
    GL_Texture background(0, 830, 470);
    ResourceControl::GlobalResources.images["img/optionsUI_new.png"] = &background;
    Globals::Library.dictionary["options_frame_video"] = "Video";
    for (const auto &[letters, font] : {std::pair(18, 63), std::pair(19, 62)}) {
        SCOPED_TRACE(letters);
        freetype::clearCache();
        const std::string tab(letters, 'T');
        Globals::Library.dictionary["options_tab"] = tab;
        ChoiceBox dialog;
        dialog.SetChoices("Hello", {Choice("a")}, {Choice("b")});
        dialog.OnRender();
        EXPECT_TRUE(Printed(font).count(tab));
        EXPECT_FALSE(Printed(font == 63 ? 62 : 63).count(tab));
        EXPECT_TRUE(Printed(62).count("Video"));
    }
}

TEST_F(ChoiceBoxTest, AnUncentredDialogStands150Left)
{
    ChoiceBox dialog;
    dialog.centered = false;
    dialog.SetChoices("Hello", {Choice("ab")});
    dialog.OnRender();
    EXPECT_EQ(RectText(dialog.choiceBoxes[0]), RectText({202, 208, 30, 20}));
}

TEST_F(ChoiceBoxTest, FontStepsSkipElevenAndClampAtDraw)
{
    const struct {
        const char *language;
        int from, up, down;
    } cases[] = {
        {"", 9, 10, 9},   {"", 10, 12, 9},  {"", 11, 12, 10}, {"", 12, 13, 10},
        {"", 13, 13, 12}, {"ja", 9, 12, 9}, {"ja", 10, 12, 9}, {"ja", 12, 13, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.language << "' from " << c.from);
        Globals::Library.SetLanguage(c.language);
        ChoiceBox dialog;
        dialog.fontSize = c.from;
        dialog.IncreaseFont();
        EXPECT_EQ(dialog.fontSize, c.up);
        dialog.fontSize = c.from;
        dialog.DecreaseFont();
        EXPECT_EQ(dialog.fontSize, c.down);
    }
    Globals::Library.SetLanguage("");
    ChoiceBox dialog;
    for (const auto &[set, drawn] : {std::pair(20, 13), std::pair(3, 9)}) {
        dialog.fontSize = set;
        dialog.OnRender();
        EXPECT_EQ(dialog.fontSize, drawn);
    }
}

/*---------------------------------- Input ---------------------------------*/

// The rows of ChoiceRowsStackBelowTheText: (352, 208, 30, 20), the invalid
// (352, 228, 30, 20), (352, 248, 30, 20), (352, 278, 100, 32); edges count.
class ChoiceBoxInput : public ChoiceBoxTest {
protected:
    void SetUp() override
    {
        ChoiceBoxTest::SetUp();
        dialog.SetChoices("Hello", {Choice("ab"), Choice("cd", ChoiceText::CHOICE_INVALID),
                                    Choice("ef", ChoiceText::CHOICE_SPECIAL), Rewarded("gh", Scrap(5))});
        dialog.OnRender();
        dialog.OnRender();  // the invalid row gets its real rectangle
    }
    void TearDown() override
    {
        dialog.box.reset();  // its primitives belong to the recording renderer
        ChoiceBoxTest::TearDown();
    }
    ChoiceBox dialog;
};

TEST_F(ChoiceBoxInput, HoverTakesTheFirstRowUnderThePoint)
{
    // A close area over the first rows (x 341-403, y 201-263, strictly), to
    // see when the base window is asked.
    dialog.SetCloseButton(Point(340, 200));
    const struct {
        int x, y;
        int hovered;
        bool valid, closeSelected;
    } cases[] = {
        {352, 208, 0, true, false},   // top-left corner
        {382, 228, 0, true, false},   // shared edge: the first row wins
        {383, 218, -1, true, true},   // right of it: the base finds its close area
        {360, 235, -1, false, false}, // the invalid row ends the search
        {382, 248, -1, false, false}, // the invalid row's edge comes before row 2's
        {452, 310, 3, true, false},   // bottom-right corner of the reward row
        {351, 260, -1, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        MouseControl::Mouse.valid = true;
        dialog.bCloseButtonSelected = false;
        dialog.MouseMove(c.x, c.y);
        EXPECT_EQ(dialog.GetPotentialChoice(), c.hovered);
        EXPECT_EQ(MouseControl::Mouse.valid, c.valid) << "the cursor is reset first";
        EXPECT_FALSE(MouseControl::Mouse.newHover);
        EXPECT_EQ(dialog.bCloseButtonSelected, c.closeSelected);
    }
}

TEST_F(ChoiceBoxInput, ClicksPickTheHoveredRow)
{
    dialog.MouseMove(360, 250);
    dialog.MouseClick(360, 250);
    EXPECT_EQ(dialog.GetChoice(), 2);

    dialog.SetOpen(true);
    dialog.MouseMove(600, 600);
    dialog.MouseClick(600, 600);
    EXPECT_EQ(dialog.GetChoice(), -1);
    EXPECT_TRUE(dialog.GetOpen());

    // The base's close area still works away from the rows.
    dialog.SetCloseButton(Point(580, 580));
    dialog.MouseMove(600, 600);
    dialog.MouseClick(600, 600);
    EXPECT_FALSE(dialog.GetOpen());
}

// Keys: 49 is the digit 1.  With the cautious setting 2, input waits 0.3 s:
// at a quarter speed each draw adds 1/64 s, so the 20th draw is the first
// at 0.3 or more.
TEST_F(ChoiceBoxTest, KeysAndClicksFollowTheDialogKeySetting)
{
    const struct {
        int setting;
        int draws;
        bool taken, picked;
    } cases[] = {
        {0, 19, false, false}, {0, 20, false, false}, {1, 0, true, true},
        {1, 19, true, true},   {2, 19, false, false}, {2, 20, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "setting " << c.setting << " after " << c.draws << " draws");
        Settings::settings.dialogKeys = c.setting;
        ChoiceBox dialog;
        dialog.SetChoices("Hello", {Choice("ab"), Choice("cd")});
        for (int i = 0; i < c.draws; ++i) dialog.OnRender();
        EXPECT_EQ(dialog.KeyDown(SDLKey(50)), c.taken);
        EXPECT_EQ(dialog.GetChoice(), c.picked ? 1 : -1);

        // Clicks wait only with the setting 2.
        dialog.SetOpen(true);
        dialog.MouseMove(360, 210);
        dialog.MouseClick(360, 210);
        const bool clickWaits = c.setting == 2 && c.draws < 20;
        EXPECT_EQ(dialog.GetChoice(), clickWaits || c.draws == 0 ? -1 : 0);
    }
}

TEST_F(ChoiceBoxTest, EveryKeyIsTakenButOnlyValidDigitsPick)
{
    ChoiceBox dialog;
    dialog.SetChoices("Hello", {Choice("a"), Choice("b", ChoiceText::CHOICE_INVALID), Choice("c")});
    const struct {
        int key;
        int picked;
    } cases[] = {{49, 0}, {50, -1}, {51, 2}, {52, -1}, {48, -1}, {27, -1}, {97, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        dialog.SetOpen(true);
        EXPECT_TRUE(dialog.KeyDown(SDLKey(c.key)));
        EXPECT_EQ(dialog.GetChoice(), c.picked);
    }
}

// Touch areas widen by 10 at the sides and the outer ends and by
// gap_size / 2 = 15 between rows; the last area holding the point wins.
TEST_F(ChoiceBoxInput, TouchesUseWiderAreas)
{
    const struct {
        TouchAction action;
        int x, y;
        int hovered, picked;
    } cases[] = {
        {TOUCH_DOWN, 342, 198, 0, -1},   // the widened corner of the first row
        {TOUCH_DOWN, 341, 198, -1, -1},
        {TOUCH_MOVE, 360, 232, 0, -1},   // 228 + 15 holds row 0; row 1 is invalid
        {TOUCH_MOVE, 360, 240, 2, -1},   // 248 - 15 = 233 begins row 2, the later one wins
        {TOUCH_UP, 460, 320, 3, 3},      // 310 + 10 at the bottom
        {TOUCH_UP, 460, 321, -1, -1},
        {TOUCH_CANCEL, 360, 210, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " at (" << c.x << ", " << c.y << ")");
        dialog.SetOpen(true);
        dialog.OnTouch(c.action, 1, c.x, c.y, c.x, c.y);
        EXPECT_EQ(dialog.GetPotentialChoice(), c.hovered);
        EXPECT_EQ(dialog.GetChoice(), c.picked);
    }
}

/*------------------------------ Reward summary ----------------------------*/

TEST_F(ChoiceBoxTest, ResourceAdvancesDependOnSignAndSize)
{
    const struct {
        int amount, advance;
    } cases[] = {{-3, 50}, {120, 50}, {7, 45}, {-12, 55}, {9, 45}, {10, 50}, {-9, 50}, {-10, 55}};
    ChoiceBox dialog;
    for (const auto &c : cases) {
        EXPECT_EQ(dialog.RenderResource("scrap", c.amount, 0, 0), c.advance) << c.amount;
        EXPECT_TRUE(Printed(10).count(std::to_string(c.amount))) << "the amount with its sign";
    }
}

// Layouts worked out from the rules: l starts at 5, each resource adds its
// advance, one row adds 20 after the resources and drops 25 at the end when
// nothing else follows; two rows start the second row at l = 10.
TEST_F(ChoiceBoxTest, SummaryLayouts)
{
    AnimationControl::Animations.weapAnimations["wide"].anim.info.frameWidth = 60;
    AnimationControl::Animations.weapAnimations["wide"].anim.info.frameHeight = 24;
    AnimationControl::Animations.weapAnimations["wide"].anim.fScale = 1.0f;
    GL_Texture droneImage(0, 40, 60);
    ResourceControl::GlobalResources.images["img/ship/drones/def_charged.png"] = &droneImage;

    WeaponBlueprint weapon;  // turned: 24 wide, 60 high
    weapon.type = 0;
    weapon.weaponArt = "wide";
    weapon.desc.title = TextString("Blaster", true);
    DroneBlueprint flying;  // 40 by 60
    flying.type = 1;
    flying.droneImage = "def";
    flying.desc.title = TextString("Def", true);
    DroneBlueprint walking;  // no animation: 0 by 0
    walking.type = 2;
    walking.name = "walker";
    walking.desc.title = TextString("Rep", true);
    AugmentBlueprint augment;
    augment.name = "AUG";
    const AugmentBlueprint unnamed;
    augment.desc.title = TextString("Shield", true);
    CrewBlueprint crew;
    crew.crewName = TextString("Ana", true);

    auto event = [&](auto change) {
        ResourceEvent e;
        e.crewBlue = crew;
        change(e);
        return e;
    };
    const struct {
        const char *what;
        ResourceEvent event;
        bool twoRow;
        int w, h;
        Point row1, row2;
    } cases[] = {
        {"scrap -3", event([](ResourceEvent &e) { e.scrap = -3; }), false, 50, 32, {0, 0}, {50, 32}},
        {"three resources: 5 + 50 + 45 + 55 + 20 - 25",
         event([](ResourceEvent &e) {
             e.fuel = 120;
             e.missiles = 7;
             e.drones = -12;
         }),
         false, 150, 32, {0, 0}, {150, 32}},
        // 30 in, "Intruders" 36, 25 after.
        {"intruders alone", event([](ResourceEvent &e) { e.intruders = true; }), false, 91, 32, {0, 0}, {91, 32}},
        // First row 75 x 32; then "Hull 3" (24) below: 25 + 24 + 25.
        {"scrap and hull damage",
         event([](ResourceEvent &e) {
             e.scrap = 10;
             e.hullDamage = 3;
         }),
         false, 75, 56, {75, 32}, {74, 24}},
        {"a status effect in two rows shows nothing", event([](ResourceEvent &e) { e.hullDamage = 3; }), true, 0, 0,
         {0, 0}, {0, 0}},
        {"a lost crew member in two rows shows nothing", event([](ResourceEvent &e) { e.crew = -1; }), true, 0, 0,
         {0, 0}, {0, 0}},
        // 5 + 20; name at 25 + 15 = 40, "Ana died" 32; 32 + 15 + 40 - 7.
        {"a lost crew member in one row", event([](ResourceEvent &e) { e.crew = -1; }), false, 80, 32, {0, 0},
         {80, 32}},
        {"a traitor in one row",
         event([](ResourceEvent &e) {
             e.crew = -1;
             e.traitor = true;
         }),
         false, 80, 32, {0, 0}, {80, 32}},
        // Second row: icon at 15, name at 30 (12 wide): 12 + 15 + 30 - 7.
        {"scrap and crew in two rows",
         event([](ResourceEvent &e) {
             e.scrap = 5;
             e.crew = 1;
         }),
         true, 50, 64, {50, 32}, {50, 32}},
        // Skills 1 and 4: 57, + 13, + 23, + 5.
        {"crew with two skills",
         event([](ResourceEvent &e) {
             e.scrap = 5;
             e.crew = 1;
             e.crewBlue.skillLevel = {{0, 30}, {3, 30}, {0, 30}, {0, 30}, {2, 30}, {5, 30}};
         }),
         true, 98, 64, {50, 32}, {98, 32}},
        // No resources: 5 + 20, then h = 25 + 13, l = 23: 12 + 15 + 38 - 7.
        {"crew alone in two rows", event([](ResourceEvent &e) { e.crew = 2; }), true, 58, 32, {0, 0}, {58, 32}},
        // 5 + "Blaster" 28 + 24 + 20; height 60 + 9.
        {"a weapon", event([&](ResourceEvent &e) { e.weapon = &weapon; }), false, 77, 69, {0, 0}, {77, 69}},
        {"scrap and a weapon in two rows",
         event([&](ResourceEvent &e) {
             e.scrap = 5;
             e.weapon = &weapon;
         }),
         true, 82, 101, {50, 32}, {82, 69}},
        // 5 - 16 + "Def" 12 + 40 - 4; height 60 - 16.
        {"a flying drone", event([&](ResourceEvent &e) { e.drone = &flying; }), false, 37, 44, {0, 0}, {37, 44}},
        // The same, 10 shorter in two rows.
        {"a flying drone in two rows", event([&](ResourceEvent &e) { e.drone = &flying; }), true, 37, 34, {0, 0},
         {37, 34}},
        // 5 + "Rep" 12 + 0 + 20; 10 more in two rows.
        {"a walking drone", event([&](ResourceEvent &e) { e.drone = &walking; }), false, 37, 32, {0, 0}, {37, 32}},
        {"a walking drone in two rows", event([&](ResourceEvent &e) { e.drone = &walking; }), true, 47, 32, {0, 0},
         {47, 32}},
        // "Augment" 42 in font 12, "Shield" 24: c = 5 + 42 + 5 + 24 + 5 = 81;
        // the crew at 101: name at 116, 12 wide: 12 + 15 + 116 - 7.
        {"an augment and crew",
         event([&](ResourceEvent &e) {
             e.augment = &augment;
             e.crew = 1;
         }),
         false, 136, 32, {0, 0}, {136, 32}},
        {"an augment and a lost crew member in two rows",
         event([&](ResourceEvent &e) {
             e.augment = &augment;
             e.crew = -1;
         }),
         true, 81, 32, {0, 0}, {81, 32}},
        {"an unnamed augment is nothing", event([&](ResourceEvent &e) { e.augment = &unnamed; }), false, 0, 0, {0, 0},
         {0, 0}},
    };
    ChoiceBox dialog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ResourceBoxDesc d = dialog.MeasureResources(c.event, c.twoRow);
        EXPECT_EQ(d.w, c.w);
        EXPECT_EQ(d.h, c.h);
        if (c.w != 0) {
            EXPECT_EQ(d.row1, c.row1);
            EXPECT_EQ(d.row2, c.row2);
        }
    }
}

// The status line's texts, joined by five blanks, and its colour.
TEST_F(ChoiceBoxTest, StatusLineTextsAndColours)
{
    WeaponBlueprint gun;
    gun.name = "GUN";
    gun.type = 0;
    gun.desc.title = TextString("Gun", true);
    BlueprintManager::Blueprints.weaponBlueprints["GUN"] = gun;
    const GL_Color red(1.0f, 50 / 255.0f, 50 / 255.0f, 1.0f), green(100 / 255.0f, 1.0f, 100 / 255.0f, 1.0f),
        white(1.0f, 1.0f, 1.0f, 1.0f), blue(0.0f, 147 / 255.0f, 224 / 255.0f, 1.0f);
    const struct {
        const char *what;
        void (*set)(ResourceEvent &);
        std::string text;
        GL_Color color;
        bool colorblind = false;
    } cases[] = {
        {"intruders", [](ResourceEvent &e) { e.intruders = true; }, "Intruders", red},
        {"intruders, colour-blind", [](ResourceEvent &e) { e.intruders = true; }, "Intruders", blue, true},
        {"fleet +1", [](ResourceEvent &e) { e.fleetDelay = 1; }, "Fleet faster", red},
        {"fleet +2", [](ResourceEvent &e) { e.fleetDelay = 2; }, "Fleet faster by 2", red},
        {"fleet -1", [](ResourceEvent &e) { e.fleetDelay = -1; }, "Fleet slower", green},
        {"fleet -2", [](ResourceEvent &e) { e.fleetDelay = -2; }, "Fleet slower by 2", green},
        {"heal 1", [](ResourceEvent &e) { e.hullDamage = -1; }, "Healed one", green},
        {"heal 4", [](ResourceEvent &e) { e.hullDamage = -4; }, "Healed 4", green},
        {"heal with intruders",
         [](ResourceEvent &e) {
             e.hullDamage = -4;
             e.intruders = true;
         },
         "Intruders     Healed 4", white},
        {"failed upgrade",
         [](ResourceEvent &e) {
             e.upgradeSuccessFlag = UPGRADE_MAX;
             e.upgradeId = 0;
         },
         "Shields at max", white},
        {"missing system",
         [](ResourceEvent &e) {
             e.upgradeSuccessFlag = UPGRADE_MISSING;
             e.upgradeId = 0;
         },
         "No Shields", white},
        {"upgrade",
         [](ResourceEvent &e) {
             e.upgradeSuccessFlag = UPGRADE_SUCCESS;
             e.upgradeId = 0;
             e.upgradeAmount = 2;
         },
         "Shields up by 2", green},
        {"system installed", [](ResourceEvent &e) { e.systemId = 0; }, "Shields fitted", green},
        {"item removed", [](ResourceEvent &e) { e.removeItem = "GUN"; }, "Lost Gun", red},
        {"everything in order",
         [](ResourceEvent &e) {
             e.intruders = true;
             e.fleetDelay = 3;
             e.hullDamage = 2;
             e.removeItem = "GUN";
             e.systemId = 0;
         },
         "Intruders     Fleet faster by 3     Hull 2     Lost Gun     Shields fitted", white},
    };
    ChoiceBox dialog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Settings::settings.colorblind = c.colorblind;
        ResourceEvent e;
        c.set(e);
        freetype::clearCache();
        dialog.currentTextColor = GL_Color(0.5f, 0.5f, 0.5f, 1.0f);
        dialog.RenderResources(e, 0, 0, false, ResourceBoxDesc());
        EXPECT_TRUE(Printed(10).count(c.text));
        // The line is the last text drawn: its colour is still set.
        const GL_Color drawn = CSurface::GL_GetColor();
        EXPECT_NEAR(drawn.r, c.color.r, 0.001f);
        EXPECT_NEAR(drawn.g, c.color.g, 0.001f);
        EXPECT_NEAR(drawn.b, c.color.b, 0.001f);
        EXPECT_FLOAT_EQ(dialog.currentTextColor.r, 0.5f) << "restored";
    }
    BlueprintManager::Blueprints = BlueprintManager();
}

/*---------------------------- Grouped drawing -----------------------------*/

// Held back in a group: plates, then images, then texts, a batch's draws
// together where its first one stood, each with the colour set when it was
// asked for; the colour the group ended with stays.  Without a group, and
// for an inner group, draws are not held.
TEST_F(ChoiceBoxTest, GroupedDrawsReplayByKindAndBatchWithTheirColours)
{
    using choice_draws::Kind;
    struct Seen {
        std::string name;
        float red;
    };
    std::vector<Seen> seen;
    const int fontA = 0, fontB = 0, iconA = 0, iconB = 0;
    auto draw = [&](Kind kind, const void *batch, const std::string &name, float red) {
        CSurface::GL_SetColor(GL_Color(red, 0.0f, 0.0f, 1.0f));
        choice_draws::Draw(kind, batch, [&seen, name] { seen.push_back({name, CSurface::GL_GetColor().r}); });
    };

    draw(Kind::Text, nullptr, "at once", 0.5f);
    ASSERT_EQ(seen.size(), 1u);
    seen.clear();
    {
        choice_draws::Group group;
        draw(Kind::Text, &fontA, "text A1", 0.1f);
        draw(Kind::Image, &iconA, "icon A1", 0.2f);
        draw(Kind::Text, &fontB, "text B1", 0.3f);
        draw(Kind::Plate, nullptr, "plate 1", 0.4f);
        {
            choice_draws::Group inner;
            draw(Kind::Image, nullptr, "sprite", 0.5f);
            draw(Kind::Image, &iconB, "icon B1", 0.6f);
        }
        EXPECT_TRUE(seen.empty()) << "an inner group draws nothing at its end";
        draw(Kind::Text, &fontA, "text A2", 0.7f);
        draw(Kind::Image, &iconA, "icon A2", 0.8f);
        draw(Kind::Plate, nullptr, "plate 2", 0.9f);
        CSurface::GL_SetColor(GL_Color(0.25f, 0.0f, 0.0f, 1.0f));
    }
    const std::vector<std::pair<std::string, float>> want = {
        {"plate 1", 0.4f}, {"plate 2", 0.9f}, {"icon A1", 0.2f}, {"icon A2", 0.8f}, {"sprite", 0.5f},
        {"icon B1", 0.6f}, {"text A1", 0.1f}, {"text A2", 0.7f}, {"text B1", 0.3f},
    };
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].name, want[i].first) << i;
        EXPECT_FLOAT_EQ(seen[i].red, want[i].second) << want[i].first;
    }
    EXPECT_FLOAT_EQ(CSurface::GL_GetColor().r, 0.25f) << "the colour at the group's end";

    seen.clear();
    draw(Kind::Image, nullptr, "after the group", 0.5f);
    EXPECT_EQ(seen.size(), 1u) << "a closed group holds nothing back";
}

// The text fit record checks a held-back text against the box set when it
// was asked for, not the one around the group's end: "wide" (font 12, 24
// pixels) leaves the 10-pixel box it was drawn into, "fits" its own.
TEST_F(ChoiceBoxTest, HeldBackTextsAreCheckedAgainstTheirOwnBox)
{
    const std::string path = ::testing::TempDir() + "choicebox_text_fit.txt";
    text_fit::Start(path);
    CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    {
        const text_fit::Box around(0.0f, 0.0f, 1000.0f, 700.0f);
        choice_draws::Group group;
        group.SetTextBox(choice_draws::TextBox{100.0f, 100.0f, 10.0f, 40.0f});
        choice_draws::Draw(choice_draws::Kind::Text, nullptr,
                           [] { freetype::easy_print(12, 100.0f, 100.0f, "wide"); });
        group.SetTextBox(choice_draws::TextBox{200.0f, 100.0f, 100.0f, 40.0f});
        choice_draws::Draw(choice_draws::Kind::Text, nullptr,
                           [] { freetype::easy_print(12, 200.0f, 100.0f, "fits"); });
    }
    text_fit::MarkScreen("held");
    // Nothing recorded here reaches another test's record.
    text_fit::FrameStart();
    text_fit::FrameStart();
    text_fit::Finish();

    std::ifstream in(path);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("100,100 10x40"), std::string::npos) << written;
    EXPECT_NE(written.find("wide"), std::string::npos) << written;
    EXPECT_EQ(written.find("fits"), std::string::npos) << written;
}

}  // namespace

}  // namespace ChoiceBox_test
