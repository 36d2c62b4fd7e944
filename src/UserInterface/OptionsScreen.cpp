/*
 * Runs the options screen: two columns of setting rows, two volume sliders, a language list, a
 * page for the controls, and dialogs for wiping the profile and for a needed restart. Open turns
 * the current settings into numbered rows; a click reaches CheckSelection, which changes the
 * matching setting and calls Open again so that the labels follow. Buttons and slider markers
 * react to the hover state left by the last MouseMove, so moves have to arrive before clicks.
 * OnLoop finishes what clicks merely record: slider positions become volumes and a picked language
 * is applied. Close settles which screen mode counts as current.
 */
#include "UserInterface/OptionsScreen.h"

#include "Gameplay/ScoreKeeper.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <algorithm>

namespace {

const GL_Color OPTIONS_WHITE = ScaledColor(COLOR_WHITE);

// Strict on all four sides: a point on an edge is outside.
bool Inside(const Globals::Rect &r, int x, int y)
{
    // With r.x = 557 and r.w = 200, x passes from 558 to 756; 557 and 757 both fail.
    return r.x < x && x < r.x + r.w && r.y < y && y < r.y + r.h;
}

// Makes the language at that index of the list the game's text language and
// records it as chosen.  Texts rendered in the old language are dropped.
void ApplyLanguage(int index)
{
    // The index is not checked here, so callers have to rule out the -1 that means no choice yet.
    const std::string &code = LanguageChooser::Languages()[index];
    Settings::settings.language = code;
    Settings::settings.languageSet = true;
    Globals::Library.SetLanguage(code);
    freetype::clearCache();
}

ChoiceText Row(const std::string &text)
{
    ChoiceText row;
    row.text = text;
    return row;
}

}  // namespace

/*------------------------------- Slide bar --------------------------------*/

SlideBar::SlideBar(Point pos)
    : box(pos.x, pos.y, 200, 20), marker(pos.x + 180, pos.y - 5, 15, 30), minMax(pos.x + 5, pos.x + 180)
{
}

// Maps a share from 0 to 1 onto the marker's 175 pixels of travel. The value is not clamped, and
// the fraction of a pixel is cut off: for a bar at x = 557 the travel runs from 562 to 737, and
// 0.5 gives 649.5, stored as 649.
void SlideBar::SetPosition(float value)
{
    marker.x = static_cast<int>(static_cast<float>(minMax.second - minMax.first) * value +
                                static_cast<float>(minMax.first));
}

// Inverse of SetPosition, in steps of 1/175. A value may come back slightly lower than it went in:
// 0.5 is stored as pixel 87 of 175 and read as about 0.497.
float SlideBar::GetPosition() const
{
    return static_cast<float>(marker.x - minMax.first) / static_cast<float>(minMax.second - minMax.first);
}

void SlideBar::OnRender()
{
    CSurface::GL_DrawRect(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
                          static_cast<float>(box.h), GL_Color(0.0f, 0.0f, 0.0f, 0.5f));
    CSurface::GL_DrawRectOutline(box.x, box.y, box.w, box.h, OPTIONS_WHITE, 2.0f);
    const GL_Color fill = ScaledColor(hovering ? COLOR_YELLOW_PLAIN : COLOR_WHITE);
    CSurface::GL_DrawRect(static_cast<float>(marker.x), static_cast<float>(marker.y), static_cast<float>(marker.w),
                          static_cast<float>(marker.h), fill);
}

void SlideBar::MouseMove(int x, int y)
{
    if (holding) {
        // Moves the marker by the distance the mouse has gone since the press, so it keeps its
        // place under the pointer. Pressed at 650 with the marker at 645, a move to 660 puts it at
        // 655. The clamp holds it in its travel however far the mouse goes.
        marker.x = std::clamp(x + rectStart.x - mouseStart.x, minMax.first, minMax.second);
    } else {
        hovering = Inside(marker, x, y);
    }
}

// Starts a drag, either from the marker or from a point on the bar, and returns true even when the
// click hits neither. Hovering is tested first because the marker is taller than the bar and can
// be grabbed above or below it.
bool SlideBar::MouseClick(int x, int y)
{
    if (hovering) {
        holding = true;
    } else if (Inside(box, x, y)) {
        // Centres the 15-pixel marker on the click, so a click at 600 puts its left edge at 593.
        // Near the ends the clamp wins over the centring.
        marker.x = std::clamp(x - marker.w / 2, minMax.first, minMax.second);
        holding = true;
        hovering = true;
    } else {
        return true;
    }
    // Both starting points are taken after a possible jump of the marker; an older rectStart would
    // make it leap back on the next move.
    mouseStart = Point(x, y);
    rectStart = Point(marker.x, marker.y);
    return true;
}

// Leaves hovering as it is; the next MouseMove tests it again now that holding is off.
void SlideBar::MouseUp(int, int)
{
    holding = false;
}

/*---------------------------- Language chooser ----------------------------*/

LanguageChooser::LanguageChooser() = default;

LanguageChooser::~LanguageChooser()
{
    for (TextButton *button : buttons) delete button;
}

const std::vector<std::string> &LanguageChooser::Languages()
{
    // The position in this list is the shared key: button i, the drawn row i, iChoice and
    // ApplyLanguage's index all refer to entry i.
    static const std::vector<std::string> codes = {"", "de", "es", "fr", "it", "pl", "pt", "ru", "ja", "zh-Hans"};
    return codes;
}

void LanguageChooser::OnInit()
{
    // The buttons are made once and kept, so a repeated OnInit neither leaks them nor doubles the
    // rows.
    if (!buttons.empty()) return;
    const int count = static_cast<int>(Languages().size());
    // Centres the list around y = 360: ten rows of 37 pixels give 360 - 185 = 175. OnRender
    // computes the same start for the images, so the two have to change together.
    const int top = 360 - 37 * count / 2;
    for (int i = 0; i < count; ++i) {
        // Each label is that language's own name, fixed now so it does not
        // follow the current language.
        const std::string name = Globals::Library.GetText("language_name", Languages()[i]);
        auto *button = new TextButton();
        button->OnInit(Point(496 + 17, top + 17 + 37 * i), Point(256, 26), 4, TextString(name, true), 62);
        buttons.push_back(button);
    }
}

void LanguageChooser::Open()
{
    FocusWindow::Open();
    // Clears the choice of an earlier visit, which would otherwise be applied on the next loop,
    // before the player picks anything.
    iChoice = -1;
}

void LanguageChooser::OnLoop()
{
    if (iChoice == -1) return;
    ApplyLanguage(iChoice);
    Close();
}

void LanguageChooser::OnRender()
{
    // Each row is drawn in its own language, so that the resource layer
    // picks that language's font and image variant.
    const std::string saved = Globals::Library.GetLanguage();
    const int count = static_cast<int>(buttons.size());
    int y = 360 - 37 * count / 2;
    for (int i = 0; i < count; ++i) {
        Globals::Library.SetLanguage(Languages()[i]);
        const char *piece = i == 0           ? "optionsUI/language_top.png"
                            : i == count - 1 ? "optionsUI/language_bottom.png"
                                             : "optionsUI/language_mid.png";
        ResourceControl::GlobalResources.RenderImage(piece, 496, y, 0, OPTIONS_WHITE, 1.0f, false);
        // The first image takes 9 pixels more than the others. From 175 the second row starts at
        // 221 while its button sits at 229, and both then go on in steps of 37.
        y += i == 0 ? 46 : 37;
        buttons[i]->OnRender();
    }
    // Puts back the language in use before the loop; leaving early without this would keep the
    // game in the last row's language.
    Globals::Library.SetLanguage(saved);
}

void LanguageChooser::MouseMove(int x, int y)
{
    for (TextButton *button : buttons) button->MouseMove(x, y, false);
}

// Only notes the hovered row; the language changes in the loop, not in the middle of click
// handling.
void LanguageChooser::MouseClick(int, int)
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->Hovering()) iChoice = static_cast<int>(i);
    }
}

/*----------------------------- Options screen -----------------------------*/

OptionsScreen::OptionsScreen()
    : soundVolume(Point(327 + 230, 140 + 341)), musicVolume(Point(327 + 230, 140 + 391))
{
    gap_size = 10;
    IncreaseFont();
    IncreaseFont();
}

OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::OnInit()
{
    // The sliders have to take over the current volumes before the first OnLoop. They are built
    // with the marker at its right end, which reads as 1.0 and would be sent out as full volume.
    soundVolume.SetPosition(SoundControl::Sounds.GetSoundVolume());
    musicVolume.SetPosition(SoundControl::Sounds.GetMusicVolume());
    controls.OnInit();

    closeButton.OnInit(Point(position.x - 30, position.y + 148), Point(103, 32), 4, TextString("button_close"), 63);
    closeButton.SetBaseImage("storeUI/store_close_base.png", Point(-23, -7), 103);
    closeButton.SetAutoWidth(true, false, 3, 0);

    langChooser.Close();
    langChooser.OnInit();

    wipeProfileButton.OnInit(Point(251, 474), Point(131, 60), 8, TextString("button_delete_profile"), 63);
    wipeProfileButton.SetLineHeight(Globals::Library.IsLanguage("ja") ? 28 : 26);
    wipeProfileButton.SetTextYOffset(-2);
    wipeProfileButton.SetBaseImage("optionsUI/button_deleteprofile_base.png", Point(-15, -15), 131);
    wipeProfileButton.SetAutoWidth(true, true, 4, 0);

    wipeProfileDialog.Close();
    wipeProfileDialog.SetText(TextString("confirm_wipe_profile"), 240, true, TextString(), TextString());
    restartRequiredDialog.Close();
}

// Rebuilds the rows from the settings and also serves as the refresh after each change. It goes
// back from the controls page to the list but leaves the language list and the dialogs as they
// are.
void OptionsScreen::Open(bool showWipe)
{
    showWipeButton = showWipe;
    bCustomizeControls = false;
    // A row that is not offered keeps -1 and so can't match a clicked row, as CheckSelection turns
    // negative rows away first.
    for (int *row : {&choiceFullscreen, &choiceVSync, &choiceFrameLimit, &choiceLowend, &choiceColorblind,
                     &choiceLanguage, &choiceDialogKeys, &choiceShowPaths, &choiceAchievementPopups,
                     &choiceAutoPause, &choiceControls}) {
        *row = -1;
    }

    TextLibrary &text = Globals::Library;
    const SettingValues &s = Settings::settings;
    const auto onOff = [&](bool on) { return text.GetText(on ? "on" : "off"); };
    const auto enabled = [&](bool on) { return text.GetText(on ? "enabled" : "disabled"); };
    // Indices run on from the left column into the right one.
    int next = 0;
    std::vector<ChoiceText> left, right;
    // Numbering follows the order of the calls: the left column gets 0 to 5 and the right one
    // starts at 6. In a window auto-pause is 9 and the controls row 10; in full screen the
    // controls row is 9.
    const auto add = [&next](std::vector<ChoiceText> &column, int &member, const std::string &row) {
        member = next++;
        column.push_back(Row(row));
    };

    // Remembers the mode the labels were built for, so that OnLoop can spot a change made
    // elsewhere.
    lastFullScreen = s.fullscreen;
    const std::string mode = text.GetText("fullscreen_" + std::to_string(s.fullscreen));
    add(left, choiceFullscreen, text.FormatText("fullscreen", mode));
    add(left, choiceVSync, text.FormatText("v_sync", onOff(s.vsync)));
    add(left, choiceFrameLimit, text.FormatText("frame_limit", onOff(s.frameLimit)));
    add(left, choiceLowend, text.FormatText("dynamic_back", onOff(!s.lowend)));
    add(left, choiceColorblind, text.FormatText("colorblind", enabled(s.colorblind)));
    add(left, choiceLanguage, text.GetText("change_language"));

    const char *dialogKeys = s.dialogKeys == 1   ? "event_choice_no_delay"
                             : s.dialogKeys == 2 ? "event_choice_brief_delay"
                                                 : "event_choice_disable_hotkeys";
    add(right, choiceDialogKeys, text.FormatText("event_choice", text.GetText(dialogKeys)));
    add(right, choiceShowPaths, text.FormatText("show_paths", enabled(s.showPaths)));
    add(right, choiceAchievementPopups, text.FormatText("achievement_popup", enabled(s.achPopups)));
    // Any full-screen mode pauses on a loss of focus whatever the setting
    // says, so the row is offered in a window only.
    if (s.fullscreen == 0) add(right, choiceAutoPause, text.FormatText("window_focus", onOff(s.altPause)));
    add(right, choiceControls, text.GetText("configure_controls"));

    SetChoices(" ", std::move(left), std::move(right));
    bOpen = true;
}

void OptionsScreen::Close()
{
    SettingValues &s = Settings::settings;
    // An unsupported mode 1 falls back to the current mode. This has to come before the comparison
    // below, or the unsupported mode could be recorded as current.
    if (s.fullscreen == 1 && !CSurface::IsFrameBufferSupported()) s.fullscreen = s.currentFullscreen;
    // A change to or from native full screen waits for the next start.
    if ((s.fullscreen == 3) == (s.currentFullscreen == 3)) s.currentFullscreen = s.fullscreen;
    ChoiceBox::Close();
}

// True when exactly one of the chosen and the current mode is 3. Going from 0 to 3 or from 3 to 1
// counts, going from 1 to 2 does not.
bool OptionsScreen::IsNativeFullScreenChanged() const
{
    return (Settings::settings.fullscreen == 3) != (Settings::settings.currentFullscreen == 3);
}

// Acts on the row held in potentialChoice; a negative value means no row and changes nothing.
void OptionsScreen::CheckSelection()
{
    const int row = potentialChoice;
    if (row < 0) return;
    SettingValues &s = Settings::settings;
    if (row == choiceControls) {
        // Returns without the Open below, which would clear this flag again and keep the controls
        // page from showing.
        bCustomizeControls = true;
        return;
    }
    if (row == choiceFullscreen) {
        Settings::ToggleFullScreen();
    } else if (row == choiceVSync) {
        Settings::ToggleVSync();
    } else if (row == choiceFrameLimit) {
        s.frameLimit = !s.frameLimit;
    } else if (row == choiceLowend) {
        s.lowend = !s.lowend;
    } else if (row == choiceColorblind) {
        s.colorblind = !s.colorblind;
    } else if (row == choiceLanguage) {
        langChooser.Open();
    } else if (row == choiceDialogKeys) {
        // Cycles 0, 1, 2 and back to 0; Open shows 0 as hotkeys disabled, 1 as no delay and 2 as a
        // brief delay.
        s.dialogKeys = (s.dialogKeys + 1) % 3;
    } else if (row == choiceShowPaths) {
        s.showPaths = !s.showPaths;
    } else if (row == choiceAchievementPopups) {
        s.achPopups = !s.achPopups;
    } else if (row == choiceAutoPause) {
        s.altPause = !s.altPause;
    }
    // Fetches the labels anew from the changed settings. Passing the stored flag keeps the wipe
    // button as it was.
    Open(showWipeButton);
}

void OptionsScreen::OnLoop()
{
    // Volumes are sent on every loop, so a drag is heard while it goes on, not just on release.
    SoundControl::Sounds.SetSoundVolume(soundVolume.GetPosition());
    SoundControl::Sounds.SetMusicVolume(musicVolume.GetPosition());
    controls.OnLoop();
    // Skipped on the controls page, since Open would leave it. The difference stays on record, so
    // the rows are rebuilt on the first loop after the player returns.
    if (!bCustomizeControls && Settings::settings.fullscreen != lastFullScreen) Open(showWipeButton);
    if (langChooser.bOpen && langChooser.GetChoice() != -1) {
        ApplyLanguage(langChooser.GetChoice());
        langChooser.Close();
        // The rows hold finished strings, so they have to be built again to appear in the new
        // language.
        Open(showWipeButton);
    }
    if (restartRequiredDialog.bOpen && restartRequiredDialog.GetChoice() != -1) Close();
}

void OptionsScreen::OnRender()
{
    const bool overlay = langChooser.bOpen || wipeProfileDialog.bOpen || restartRequiredDialog.bOpen;
    // Dims the whole screen to a quarter of its brightness while a dialog lies over it.
    if (overlay) CSurface::GL_SetColorTint(GL_Color(0.25f, 0.25f, 0.25f, 1.0f));
    if (bCustomizeControls) {
        // One close button serves both pages, so its place is set on each draw. Here its right
        // edge stays at x = 1190: a width of 150 puts it at 1040.
        closeButton.SetLocation(Point(1190 - closeButton.GetSize().x, 619));
        controls.OnRender();
    } else {
        // The close button keeps its right edge whatever its label's width.
        closeButton.SetLocation(Point(position.x + 692 - closeButton.GetSize().x, position.y + 301));
        ChoiceBox::OnRender();
        if (IsNativeFullScreenChanged()) {
            CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 0.0f, 1.0f));
            freetype::easy_print(13, static_cast<float>(position.x + 145), static_cast<float>(position.y + 20),
                                 Globals::Library.GetText("restart_required"));
        }
        CSurface::GL_SetColor(OPTIONS_WHITE);
        freetype::easy_printCenter(13, static_cast<float>(position.x + 156), static_cast<float>(position.y + 344),
                                   Globals::Library.GetText("sound_volume"));
        freetype::easy_printCenter(13, static_cast<float>(position.x + 156), static_cast<float>(position.y + 394),
                                   Globals::Library.GetText("music_volume"));
        soundVolume.OnRender();
        musicVolume.OnRender();
        if (showWipeButton) wipeProfileButton.OnRender();
    }
    closeButton.OnRender();
    if (!overlay) return;
    // The tint has to go before the dialogs are drawn, or they and everything after them would be
    // dimmed too.
    CSurface::GL_RemoveColorTint();
    if (langChooser.bOpen) langChooser.OnRender();
    if (wipeProfileDialog.bOpen) wipeProfileDialog.OnRender();
    if (restartRequiredDialog.bOpen) restartRequiredDialog.OnRender();
}

void OptionsScreen::MouseMove(int x, int y)
{
    // An open dialog takes the moves alone; the screen beneath keeps its last hover state until
    // the dialog closes.
    if (langChooser.bOpen) {
        langChooser.MouseMove(x, y);
        return;
    }
    if (wipeProfileDialog.bOpen) {
        wipeProfileDialog.MouseMove(x, y);
        return;
    }
    if (restartRequiredDialog.bOpen) {
        restartRequiredDialog.MouseMove(x, y);
        return;
    }
    closeButton.MouseMove(x, y, false);
    if (bCustomizeControls) {
        controls.MouseMove(x, y);
        return;
    }
    if (showWipeButton) wipeProfileButton.MouseMove(x, y, false);
    ChoiceBox::MouseMove(x, y);
    if (!choiceBoxes.empty()) {
        // The screen-mode row explains why its choice may not apply; its
        // edges count as inside.
        const Globals::Rect &r = choiceBoxes.front();
        if (r.x <= x && x <= r.x + r.w && r.y <= y && y <= r.y + r.h) {
            const SettingValues &s = Settings::settings;
            std::string tip;
            // A manual resolution is explained first, even if the stretched mode is also
            // unsupported; just one tip is shown.
            if (s.manualResolution) {
                tip = Globals::Library.GetText("manual_override");
            } else if (s.fullscreen == 1 && !CSurface::IsFrameBufferSupported()) {
                tip = Globals::Library.GetText("stretch_not_supported");
            }
            if (!tip.empty()) {
                MouseControl::Mouse.SetTooltip(tip);
                MouseControl::Mouse.InstantTooltip();
            }
        }
    }
    soundVolume.MouseMove(x, y);
    musicVolume.MouseMove(x, y);
}

void OptionsScreen::MouseClick(int x, int y)
{
    if (langChooser.bOpen) {
        langChooser.MouseClick(x, y);
        return;
    }
    if (wipeProfileDialog.bOpen) {
        wipeProfileDialog.MouseClick(x, y);
        // The answer counts only once this click has closed the dialog. A click that leaves it
        // open wipes nothing.
        if (!wipeProfileDialog.bOpen && wipeProfileDialog.GetResult()) ScoreKeeper::Keeper.WipeProfile(true);
        return;
    }
    if (restartRequiredDialog.bOpen) {
        // OnLoop closes the screen once the notice has its choice.
        restartRequiredDialog.MouseClick(x, y);
        return;
    }
    // Tested before the page's own handling, so the button works on both pages. On the controls
    // page it leads back to the list; with a pending change of native full screen it brings up the
    // restart notice; otherwise it closes the screen.
    if (closeButton.Hovering()) {
        if (bCustomizeControls) {
            controls.Close();
            bCustomizeControls = false;
        } else if (IsNativeFullScreenChanged()) {
            restartRequiredDialog.SetChoices(Globals::Library.GetText("restart_required_dialog"), {}, {});
            restartRequiredDialog.FocusWindow::Open();
        } else {
            Close();
        }
        return;
    }
    if (bCustomizeControls) {
        controls.MouseClick(x, y);
        return;
    }
    if (showWipeButton && wipeProfileButton.Hovering()) wipeProfileDialog.Open();
    soundVolume.MouseClick(x, y);
    musicVolume.MouseClick(x, y);
    CheckSelection();
}

// Passed on whatever page or dialog is open, so a drag can't outlast the release of the button.
void OptionsScreen::MouseUp(int x, int y)
{
    soundVolume.MouseUp(x, y);
    musicVolume.MouseUp(x, y);
}

void OptionsScreen::MouseRightClick(int, int) {}

// Returns true when the language list, the wipe dialog or the controls page took the key. The
// plain list returns false even for keys it has handled, Escape included.
bool OptionsScreen::KeyDown(SDLKey key)
{
    if (langChooser.bOpen) {
        if (key == SDLK_ESCAPE) langChooser.Close();
        return true;
    }
    if (wipeProfileDialog.bOpen) {
        // Whichever key is pressed dismisses the question without reading an answer, so the
        // keyboard can't wipe the profile here.
        wipeProfileDialog.Close();
        return true;
    }
    if (!bCustomizeControls) {
        if (key == SDLK_ESCAPE) {
            Close();
        } else {
            ChoiceBox::KeyDown(key);
        }
        return false;
    }
    const bool consumed = controls.KeyDown(key);
    // Escape leaves the controls page only if the page did not use the key itself.
    if (!consumed && key == SDLK_ESCAPE) bCustomizeControls = false;
    return consumed;
}

// The setting rows are not touched here; after a pick in the language list OnLoop has them rebuilt
// through Open.
void OptionsScreen::OnLanguageChange()
{
    controls.OnLanguageChange();
}
