/*
 * Lays out, draws and runs the pause menu. The constructor builds the buttons once, paired by
 * index with their commands; OnLanguageChange then measures the texts and derives widths and
 * positions, and Open repeats that after collecting the ship's achievements. MouseMove decides
 * what is hovered and MouseClick acts on that hover, so a move has to come before a click. A click
 * leaves its result in command, or in tempCommand until the confirmation is answered, and
 * GetCommand hands it out and closes the menu. During the tutorial the menu is drawn shifted and
 * without the status panel.
 */
#include "UserInterface/MenuScreen.h"

#include "Gameplay/TutorialManager.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

namespace {

const int LABEL_FONT = 62;
const int STATUS_FONT = 13;
// Column of the status boxes' images that stretches to their width.
const int BOX_STRETCH_COLUMN = 72;
// The achievement box image: a fixed left piece, then a 10-pixel tile
// repeated to reach the width, then the rest of the image.
const int ACH_LEFT = 132;
const int ACH_TILE = 10;
// The menu frame image: fixed left and right pieces around one stretched
// column.
const int FRAME_LEFT = 81;
const int FRAME_RIGHT_START = 82;
// The middle piece samples the single column between FRAME_LEFT and FRAME_RIGHT_START. All three
// constants must match the image, because the texture coordinates are these pixels divided by its
// width.
const int FRAME_RIGHT = 80;
// Everything is drawn this far to the right while the tutorial runs, so the
// tutorial's own panels stay visible.
const int TUTORIAL_SHIFT = 150;

const GL_Color MENU_SCREEN_WHITE(1, 1, 1, 1);

// A missing image counts as zero pixels, so the layout sums still work without it.
int Width(const GL_Texture *t) { return t ? t->width_ : 0; }
int Height(const GL_Texture *t) { return t ? t->height_ : 0; }

int RoundedWidth(int font, const std::string &text)
{
    return static_cast<int>(std::lround(freetype::easy_measurePrintLines(font, 0, 0, 999, text).x));
}

std::string Translate(const std::string &id) { return Globals::Library.GetText(id); }

bool TutorialRunning() { return TutorialManager::Tutorial.Running(); }

}  // namespace

// For a header RenderControls prints at y and ignores width, gap and second text; for the other
// rows y is the vertical middle of the block. Two rows have a second text, set 8 pixels below the
// first.
const MenuScreen::HelpRow MenuScreen::textList[17] = {
    {227, 135, 400, true, "help_crew_title", 0, nullptr},
    {646, 70, 359, true, "help_pause_title", 0, nullptr},
    {646, 410, 359, true, "help_power_title", 0, nullptr},
    {1060, 135, 400, true, "help_weapons_title", 0, nullptr},
    {227, 189, 400, false, "help_crew_text_top", 0, nullptr},
    {133, 349, 184, false, "help_crew_text_pc_select", 0, nullptr},
    {323, 349, 184, false, "help_crew_text_pc_move", 0, nullptr},
    {227, 568, 400, false, "help_crew_text_pc_bottom", 0, nullptr},
    {646, 306, 359, false, "help_pause_text_pc_1", 8, "help_pause_text_pc_2"},
    {646, 469, 359, false, "help_power_text_top", 0, nullptr},
    {559, 629, 158, false, "help_power_text_pc_add", 0, nullptr},
    {735, 629, 158, false, "help_power_text_pc_remove", 0, nullptr},
    {1060, 186, 400, false, "help_weapons_text_top", 0, nullptr},
    {934, 346, 999, false, "help_weapons_text_pc_power", 0, nullptr},
    {1064, 346, 999, false, "help_weapons_text_pc_activate", 0, nullptr},
    {1194, 346, 999, false, "help_weapons_text_pc_target", 0, nullptr},
    {1060, 559, 400, false, "help_weapons_text_pc_bottom1", 8, "help_weapons_text_pc_bottom2"},
};

MenuScreen::MenuScreen()
{
    ResourceControl &res = ResourceControl::GlobalResources;
    mainImage = res.GetImageId("optionsUI/escape_main.png");
    menuWidth = Width(mainImage);
    position = Point(490 - Width(mainImage) / 2, 360 - Height(mainImage) / 2);

    const struct {
        const char *label;
        Point offset;
        int command;
    } rows[] = {
        {"escape_continue", Point(17, 18), CONTINUE},    {"escape_mainmenu", Point(17, 69), MAIN_MENU},
        {"escape_hangar", Point(17, 106), HANGAR},       {"escape_reset", Point(17, 143), RESTART_EASY},
        {"escape_options", Point(17, 180), OPTIONS},     {"escape_controls", Point(17, 217), CONTROLS},
        {"escape_save", Point(17, 254), SAVE_QUIT},
    };
    for (const auto &row : rows) {
        auto button = std::make_unique<TextButton>();
        // The y given here is final, because OnLanguageChange keeps each button's y and computes
        // the same y for the menu; x and the width of 128 are replaced there.
        button->OnInit(Point(position.x + row.offset.x, position.y + row.offset.y), Point(128, 24), 4,
                       TextString(row.label), LABEL_FONT);
        // A plain pointer to an object that buttons owns. It stays good while the vector grows,
        // since only the unique_ptr moves.
        if (row.command == SAVE_QUIT) saveQuit = button.get();
        buttons.push_back(std::move(button));
        // Pushed together with the button so that commands[i] belongs to buttons[i]; MouseClick
        // depends on that pairing.
        commands.push_back(row.command);
    }

    confirmDialog.SetText(TextString("confirm_end_game"), 300, true, TextString("", true), TextString("", true));

    difficultyBox = res.GetImageId("optionsUI/info_difficulty.png");
    dlcBox = res.GetImageId("optionsUI/info_dlc.png");
    achBox = res.GetImageId("optionsUI/info_achievements.png");
    OnLanguageChange();
}

MenuScreen::~MenuScreen()
{
    CSurface::GL_DestroyPrimitive(menuPrimitive);
    CSurface::GL_DestroyPrimitive(achBoxPrimitive);
}

// The order matters: widths first, then the rounding of the achievement box, then the positions,
// then what is placed by them. The difficulty and the advanced-content setting are read here too,
// so Open needs this call even when the language is the same.
void MenuScreen::OnLanguageChange()
{
    menuWidth = Width(mainImage);
    for (const auto &button : buttons) {
        // The 40 covers the 17 pixels left free on each side of a button and 6 more for the label:
        // a label of 150 asks for a menu of 190 and a button of 156.
        menuWidth = std::max(menuWidth, RoundedWidth(LABEL_FONT, button->GetText().GetText()) + 40);
    }

    difficultyLabel = Translate("menu_status_difficulty");
    dlcLabel = Translate("menu_status_ae_content");
    achLabel = Translate("menu_status_achievements");
    static const char *const difficultyNames[] = {"easy_button", "normal_button", "hard_button"};
    const int difficulty = Settings::settings.difficulty;
    // Any other difficulty leaves difficultyText as it was, and the index stays inside the array.
    if (difficulty >= 0 && difficulty <= 2) difficultyText = Translate(difficultyNames[difficulty]);
    dlcText = Translate(Settings::GetDlcEnabled() ? "advanced_on_button" : "advanced_off_button");

    difficultyWidth = std::max({freetype::easy_measureWidth(LABEL_FONT, difficultyText) + 30,
                                freetype::easy_measureWidth(STATUS_FONT, difficultyLabel) + 34, Width(difficultyBox)});
    dlcWidth = std::max({freetype::easy_measureWidth(LABEL_FONT, dlcText) + 30,
                         freetype::easy_measureWidth(STATUS_FONT, dlcLabel) + 34, Width(dlcBox)});

    // The achievement box grows by whole tiles and spans both boxes above
    // it; the two boxes share whatever that rounding adds.
    const int A = Width(achBox);
    // X is how far the achievement box must grow beyond its image: both boxes and the 3 pixels
    // between them, less the image's width.
    int X = difficultyWidth + dlcWidth + 3 - A;
    const int r = X % ACH_TILE;
    if (r != 0) {
        // With X at 23 the remainder is 3 and pad is 7: X becomes 30, the difficulty box gains 3
        // and the other 4. Taking pad - pad / 2 keeps the odd pixel, so the boxes still span
        // exactly the image width plus X.
        const int pad = ACH_TILE - r;
        X += pad;
        difficultyWidth += pad / 2;
        dlcWidth += pad - pad / 2;
    }
    achWidth = difficultyWidth + dlcWidth + 3;

    const int H = Height(mainImage);
    // The menu, a gap of 38 and the status panel are centred together on x 660; the panel starts
    // 30 pixels below the menu's top.
    position = Point(660 - (achWidth + menuWidth + 38) / 2, 360 - H / 2);
    statusPosition = Point(position.x + menuWidth + 38, 390 - H / 2);

    for (const auto &button : buttons) {
        button->SetLocation(Point(position.x + 17, button->GetLocation().y));
        button->SetSize(Point(menuWidth - 34, button->GetSize().y));
    }
    info.location = Point(position.x + 200, position.y + 165);

    // The frame depends on position and menuWidth, so the old one is dropped; OnRender builds the
    // next when it finds null.
    CSurface::GL_DestroyPrimitive(menuPrimitive);
    menuPrimitive = nullptr;

    CSurface::GL_DestroyPrimitive(achBoxPrimitive);
    achBoxPrimitive = nullptr;
    if (achBox && A > 0) {
        const float fw = static_cast<float>(A), h = static_cast<float>(Height(achBox));
        const float x0 = static_cast<float>(statusPosition.x), y0 = static_cast<float>(statusPosition.y + 74);
        std::vector<GL_TexVertex> quads;
        CSurface::AddTexVertices(quads, x0, y0, ACH_LEFT, h, 0.0f, ACH_LEFT / fw, 0.0f, 1.0f);
        float x = x0 + ACH_LEFT;
        // One tile is part of the image itself, hence the extra ACH_TILE. With X at 30 there are 4
        // tiles, and 132 + 40 + (A - 142) gives A + 30, the same as achWidth.
        for (int i = 0; i < (X + ACH_TILE) / ACH_TILE; ++i, x += ACH_TILE) {
            CSurface::AddTexVertices(quads, x, y0, ACH_TILE, h, ACH_LEFT / fw, (ACH_LEFT + ACH_TILE) / fw, 0.0f, 1.0f);
        }
        CSurface::AddTexVertices(quads, x, y0, static_cast<float>(A - ACH_LEFT - ACH_TILE), h,
                                 (ACH_LEFT + ACH_TILE) / fw, 1.0f, 0.0f, 1.0f);
        achBoxPrimitive = CSurface::GL_CreateMultiImagePrimitive(achBox, quads, MENU_SCREEN_WHITE);
    }

    if (bOpen) LayOutAchievements(X);
}

// Spreads the extra width X over the icons. With X at 30 the first three start 27, 108 and 189
// pixels from the panel's left edge: an offset of 33 / 6 + 22 and a step of 31 / 3 + 71, in
// integer division.
void MenuScreen::LayOutAchievements(int X)
{
    const int y0 = statusPosition.y + 119;
    for (size_t i = 0; i < shipAchievements.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index < 3) {
            shipAchievements[i].position =
                Point(statusPosition.x + (X + 3) / 6 + 22 + index * ((X + 1) / 3 + 71), y0);
        } else {
            // The small icons stack upwards from just below the row.
            shipAchievements[i].position = Point(statusPosition.x + 245 + X, y0 + 34 - 34 * (index - 3));
        }
    }
}

// bOpen has to be set and the list filled before OnLanguageChange, which places the achievements
// only for an open menu. Closing the dialog and clearing tempCommand drops a confirmation left
// unanswered the last time.
void MenuScreen::Open()
{
    bOpen = true;
    confirmDialog.Close();
    tempCommand = -1;
    shipAchievements.clear();
    AchievementTracker &tracker = AchievementTracker::Tracker;
    for (CAchievement *ach : tracker.GetShipAchievements(tracker.currentShip)) {
        ShipAchievementInfo shown;
        shown.achievement = ach;
        // The first three get 64-pixel icons, later ones 32. LayOutAchievements and RenderStatus
        // split the list at the same index, so change them together.
        shown.dimension = shipAchievements.size() < 3 ? 64 : 32;
        shipAchievements.push_back(shown);
    }
    OnLanguageChange();
}

void MenuScreen::SetSaveEnabled(bool val)
{
    if (saveQuit) saveQuit->SetActive(val);
}

// Clears command before returning it, so a second call gives -1. The test is against -1 and not
// zero because RESTART_EASY is 0.
int MenuScreen::GetCommand()
{
    int chosen = command;
    command = -1;
    if (chosen == RESTART_EASY && TutorialRunning()) chosen = RESTART_TUTORIAL;
    if (chosen != -1) Close();
    return chosen;
}

void MenuScreen::OnLoop() { selectedAch = -1; }

// Reads the flag before clearing it: the key that closes the overlay returns true, the next one
// false. Which key it was makes no difference.
bool MenuScreen::KeyDown(SDLKey)
{
    const bool shown = bShowControls;
    bShowControls = false;
    return shown;
}

void MenuScreen::MouseMove(int mX, int mY)
{
    if (bShowControls) return;
    const bool tutorial = TutorialRunning();
    // OnRender draws the menu shifted right, so the cursor is moved back by the same amount before
    // it is compared with unshifted positions. The dialog is drawn inside the shift as well and
    // gets the corrected x.
    if (tutorial) mX -= TUTORIAL_SHIFT;
    if (confirmDialog.bOpen) {
        confirmDialog.MouseMove(mX, mY);
        return;
    }
    for (const auto &button : buttons) button->MouseMove(mX, mY, false);
    // The status panel isn't drawn in the tutorial, so its icons mustn't react; only the reason
    // for a disabled save button is given.
    if (tutorial) {
        if (saveQuit && !saveQuit->GetActive() && saveQuit->ContainsMouse()) {
            MouseControl::Mouse.SetTooltip(Translate("no_save_tutorial"));
        }
        return;
    }
    selectedAch = -1;
    for (size_t i = 0; i < shipAchievements.size(); ++i) {
        const ShipAchievementInfo &shown = shipAchievements[i];
        const Point p = shown.position;
        if (mX > p.x && mX < p.x + shown.dimension && mY > p.y && mY < p.y + shown.dimension) {
            AchievementTracker::Tracker.SetTooltip(shown.achievement);
            selectedAch = static_cast<int>(i);
        }
    }
}

// While the dialog is open it takes the click, and the buttons below get none. Otherwise the
// button is found by its hover state from the last MouseMove, not by the click's coordinates.
void MenuScreen::MouseClick(int mX, int mY)
{
    if (confirmDialog.bOpen) {
        confirmDialog.MouseClick(mX, mY);
        if (!confirmDialog.bOpen) {
            if (confirmDialog.GetResult()) command = tempCommand;
            tempCommand = -1;
        }
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]->Hovering()) continue;
        const int chosen = commands[i];
        // These two end the run, so the command waits in tempCommand until the dialog is answered.
        if (chosen == RESTART_EASY || chosen == HANGAR) {
            tempCommand = chosen;
            confirmDialog.Open();
        } else if (chosen == CONTROLS) {
            bShowControls = true;
        } else {
            command = chosen;
        }
    }
}

void MenuScreen::RenderControls()
{
    ResourceControl::GlobalResources.RenderImage(ResourceControl::GlobalResources.GetImageId("help_screen_overlay.png"),
                                                 0, 0, 0, MENU_SCREEN_WHITE, 1.0f, false);
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
    for (const HelpRow &row : textList) {
        if (row.header) freetype::easy_printCenter(63, row.x, row.y, Translate(row.text));
    }
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_ON));
    for (const HelpRow &row : textList) {
        if (row.header) continue;
        const std::string first = Translate(row.text);
        const int h1 =
            static_cast<int>(std::lround(freetype::easy_measurePrintLines(10, 0, 0, row.width, first).y));
        if (!row.secondText) {
            freetype::easy_printNewlinesCentered(10, row.x, row.y - (h1 + row.gap) / 2, row.width, first);
            continue;
        }
        const std::string second = Translate(row.secondText);
        const int h2 =
            static_cast<int>(std::lround(freetype::easy_measurePrintLines(10, 0, 0, row.width, second).y));
        // Centres both texts as one block. At y 306 with a gap of 8 and heights of 40 and 20 the
        // block is 68 high: top is 272, the second text starts at 320 and ends at 340.
        const int top = row.y - (row.gap + h1 + h2) / 2;
        freetype::easy_printNewlinesCentered(10, row.x, top, row.width, first);
        freetype::easy_printNewlinesCentered(10, row.x, top + h1 + row.gap, row.width, second);
    }
    freetype::easy_printCenter(12, 640, 680, Translate("help_customize"));
    CSurface::GL_SetColor(MENU_SCREEN_WHITE);
}

void MenuScreen::RenderStatus()
{
    const int sx = statusPosition.x, sy = statusPosition.y;
    CSurface::GL_BlitPixelImageWide(difficultyBox, sx, sy, difficultyWidth, BOX_STRETCH_COLUMN, 1.0f, MENU_SCREEN_WHITE,
                                    false);
    CSurface::GL_BlitPixelImageWide(dlcBox, sx + difficultyWidth + 3, sy, dlcWidth, BOX_STRETCH_COLUMN, 1.0f,
                                    MENU_SCREEN_WHITE, false);
    CSurface::GL_RenderPrimitive(achBoxPrimitive);

    const int difficultyCentre = sx + (difficultyWidth + 1) / 2;
    const int dlcCentre = sx + difficultyWidth + 3 + (dlcWidth + 1) / 2;
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_ON));
    freetype::easy_printCenter(STATUS_FONT, difficultyCentre, sy + 16, difficultyLabel);
    freetype::easy_printCenter(STATUS_FONT, dlcCentre, sy + 16, dlcLabel);
    freetype::easy_printCenter(STATUS_FONT, sx + (achWidth + 1) / 2, sy + 90, achLabel);
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
    freetype::easy_printCenter(LABEL_FONT, difficultyCentre, sy + 40, difficultyText);
    freetype::easy_printCenter(LABEL_FONT, dlcCentre, sy + 40, dlcText);
    CSurface::GL_SetColor(MENU_SCREEN_WHITE);

    for (size_t i = 0; i < shipAchievements.size(); ++i) {
        const ShipAchievementInfo &shown = shipAchievements[i];
        if (!shown.achievement) continue;
        const bool selected = static_cast<int>(i) == selectedAch;
        int style;
        if (i < 3) {
            style = selected ? CAchievement::BOX_SELECTED : CAchievement::BOX_UNSELECTED;
        } else {
            style = selected ? CAchievement::MINI_SELECTED : CAchievement::MINI_UNSELECTED;
        }
        shown.achievement->OnRender(shown.position, style, true);
    }
    if (selectedAch != -1) info.OnRender();
}

void MenuScreen::OnRender()
{
    // The overlay replaces the menu; returning before GL_PushMatrix keeps the matrix stack
    // balanced.
    if (bShowControls) {
        RenderControls();
        return;
    }
    const bool tutorial = TutorialRunning();
    if (tutorial) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(TUTORIAL_SHIFT, 0);
    }
    // Halves the brightness of what is drawn up to GL_RemoveColorTint, so the menu recedes behind
    // the dialog, which is drawn after the tint is gone.
    if (confirmDialog.bOpen) CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 0.5f, 1.0f));

    // Built on the first frame after a layout and kept until OnLanguageChange drops it. With
    // menuWidth at 200 the middle piece is stretched to 39 pixels, between the fixed 81 and 80.
    if (!menuPrimitive && mainImage && Width(mainImage) > 0) {
        const float fw = static_cast<float>(Width(mainImage)), h = static_cast<float>(Height(mainImage));
        const float x = static_cast<float>(position.x), y = static_cast<float>(position.y);
        std::vector<GL_TexVertex> quads;
        CSurface::AddTexVertices(quads, x, y, FRAME_LEFT, h, 0.0f, FRAME_LEFT / fw, 0.0f, 1.0f);
        CSurface::AddTexVertices(quads, x + FRAME_LEFT, y, static_cast<float>(menuWidth - FRAME_LEFT - FRAME_RIGHT), h,
                                 FRAME_LEFT / fw, FRAME_RIGHT_START / fw, 0.0f, 1.0f);
        CSurface::AddTexVertices(quads, x + menuWidth - FRAME_RIGHT, y, FRAME_RIGHT, h, FRAME_RIGHT_START / fw,
                                 (FRAME_RIGHT_START + FRAME_RIGHT) / fw, 0.0f, 1.0f);
        menuPrimitive = CSurface::GL_CreateMultiImagePrimitive(mainImage, quads, MENU_SCREEN_WHITE);
    }
    CSurface::GL_RenderPrimitive(menuPrimitive);
    for (const auto &button : buttons) button->OnRender();

    if (!tutorial) RenderStatus();

    if (confirmDialog.bOpen) {
        CSurface::GL_RemoveColorTint();
        confirmDialog.OnRender();
    }
    // Uses the value read before the push, so the two agree, and comes after the dialog, which has
    // to shift along with the menu.
    if (tutorial) CSurface::GL_PopMatrix();
}
