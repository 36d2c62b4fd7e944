// The title screen and the screens it hosts.
#include "UserInterface/MainMenu.h"

#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <quarn/misc.h>

#include <cmath>
#include <string>

namespace {

constexpr int MAIN_MENU_ESCAPE = 27;
// The title buttons end at this x.
constexpr int BUTTONS_RIGHT = 1200;
// The version line ends at this x.
constexpr int VERSION_RIGHT = 1265;
constexpr const char *VERSION_NUMBER = "1.6.13";
// Frames between two looks for a saved run while the cursor is elsewhere.
constexpr int SAVE_CHECK_FRAMES = 15;
// Seconds the screen-mode question waits before it reverts.
constexpr float KEEP_SCREEN_SECONDS = 10.0f;

const GL_Color MAIN_MENU_WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// Asks the file system on each call; the per-frame path goes through SavedRunKnown to limit that.
bool SavedRunExists()
{
    return FileHelper::fileExists(FileHelper::getSaveFile());
}

// A plain one-line choice of the message box.
ChoiceText Plain(const std::string &text)
{
    ChoiceText choice;
    choice.type = ChoiceText::CHOICE_NORMAL;
    choice.text = text;
    return choice;
}

}  // namespace

MainMenu::MainMenu() : glowTracker(glowytimer, false)
{
    // This list drives drawing and hover only. MouseClick names each button itself, so a new
    // button needs a branch there too.
    buttons = {&startButton, &helpButton, &statButton,    &optionsButton,
               &quitButton,  &continueButton, &creditsButton, &pelmButton};
    pelmButtonActive = true;
    glowTracker.Start(0.0f);
    glowTracker.SetLoop(true, 0.0f);
    // Not -1: no opening has asked for a choice yet.
    finalChoice = 0;
}

MainMenu::~MainMenu()
{
    delete pelmAnim;
}

// Resets the choice and the save state, places the buttons, then picks at most one message for the
// box. It can run again after Close, which frees the banner animation and nulls its pointer so
// that it is built anew here.
void MainMenu::Open()
{
    if (pelmButtonActive) {
        if (!pelmAnim) {
            pelmAnim = new Animation("pelm_mech_punch_a.png", 4, 1.2f, Pointf(25.0f, 610.0f), 320, 68, 0, -1);
            pelmAnim->SetLoop(true, 0.0f);
            pelmAnim->Start(true);
        }
        pelmButton.OnInit("pelm_banner_zarvel", Point(0, 595));
    }
    optionScreen.OnInit();
    ResourceControl &resources = ResourceControl::GlobalResources;
    background = resources.GetImageId("main_menus/main_base2.png");
    glowy = resources.GetImageId("main_menus/main_ZARVEL2.png");
    finalChoice = CHOICE_NONE;
    bSelectSave = false;
    // A refusal lasts only until the next opening, when Continue is offered again if a save
    // exists.
    bSaveRefused = false;
    savedRun = SavedRunExists();
    framesSinceSaveCheck = 0;

    // Of these positions only the y values last: OnLanguageChange below works out each x again
    // from the image width. The rows are 58 pixels apart.
    continueButton.OnInit("main_menus/continue", Point(800, 275));
    startButton.OnInit("main_menus/start", Point(800, 333));
    helpButton.OnInit("main_menus/tutorial", Point(800, 391));
    statButton.OnInit("main_menus/stats", Point(800, 449));
    optionsButton.OnInit("main_menus/options", Point(800, 507));
    creditsButton.OnInit("main_menus/credits", Point(800, 565));
    quitButton.OnInit("main_menus/quit", Point(800, 623));
    // Has to follow the OnInit calls above, because it reads each button's y back from the button.
    OnLanguageChange();

    bOpen = true;
    bChangedScreen = false;

    SettingValues &s = Settings::settings;
    const std::string errorTail = ErrorTail();
    // One box serves three messages, in this order: the screen-mode question, the welcome, the
    // bare error. The first two carry a pending error at their end, so it is not lost when they
    // win.
    if (!changelog.bOpen) {
        if (s.fullscreen == 3 && s.lastFullscreen != 3) {
            changelog.SetChoices(ScreenChangedText() + errorTail,
                                 {Plain(Globals::Library.GetText("keep_screen")),
                                  Plain(Globals::Library.GetText("revert_screen"))},
                                 {});
            bChangedScreen = true;
        } else if (s.bShowChangelog) {
            changelog.SetChoices(Globals::Library.GetText("welcome") + errorTail,
                                 {Plain(Globals::Library.GetText("continue"))}, {});
            ScoreKeeper::Keeper.Save(false);
        } else if (!error.empty()) {
            changelog.SetChoices(error, {Plain(Globals::Library.GetText("continue"))}, {});
        }
    }
    // The welcome belongs to the first opening only, shown or not.
    s.bShowChangelog = false;

    SoundControl::Sounds.StartPlaylist({"title"});
    SoundControl::Sounds.StopCombat();
}

void MainMenu::Close()
{
    shipBuilder.Close();
    optionScreen.Close();
    changelog.Close();
    bScoreScreen = false;
    bCreditScreen = false;
    delete pelmAnim;
    pelmAnim = nullptr;
    bOpen = false;
}

void MainMenu::OnLanguageChange()
{
    UpdateButtonLanguage(&continueButton, "continue");
    UpdateButtonLanguage(&startButton, "start");
    UpdateButtonLanguage(&helpButton, "tutorial");
    UpdateButtonLanguage(&statButton, "stats");
    UpdateButtonLanguage(&optionsButton, "options");
    UpdateButtonLanguage(&creditsButton, "credits");
    UpdateButtonLanguage(&quitButton, "quit");
    confirmNewGame.SetText(TextString("confirm_new_game"), 380, true, TextString("button_confirm"),
                           TextString("button_cancel"));
    optionScreen.OnLanguageChange();
}

void MainMenu::UpdateButtonLanguage(Button *button, const std::string &name)
{
    const std::string base = "main_menus/" + name;
    // The current language's copy comes first, so the width can differ per
    // language; the right edge stays put.
    const GL_Texture *on = ResourceControl::GlobalResources.GetImageId(base + "_on.png");
    // An image 200 pixels wide gives x 1000, so the button ends at 1200. Without an image the
    // width counts as 1, giving x 1199.
    const int x = on ? BUTTONS_RIGHT - on->width_ : BUTTONS_RIGHT - 1;
    button->OnInit(base, Point(x, button->GetLocation().y));
    // A gap between neighbouring buttons where neither takes the click.
    const Globals::Rect box = button->GetHitBox();
    // A box 50 high at y 391 becomes 46 high at y 393: two pixels are given up at the top and two
    // at the bottom.
    button->SetHitBox(Globals::Rect(box.x, box.y + 2, box.w, box.h - 4));
}

std::string MainMenu::ErrorTail() const { return error.empty() ? "" : "\n\n" + error; }

// Rounds the remaining time up: 3.2 seconds after opening, 6.8 are left and the text says 7. From
// 9 seconds on, the fixed one-second text is used.
std::string MainMenu::ScreenChangedText() const
{
    const float t = KEEP_SCREEN_SECONDS - changelog.openTime;
    const std::string countdown =
        t > 1.0f ? Globals::Library.FormatText("screen_changed_seconds", static_cast<int>(std::ceil(t)))
                 : Globals::Library.GetText("screen_changed_1_second");
    return Globals::Library.FormatText("screen_changed", countdown);
}

// Runs the open screen for a frame, then handles the message box's countdown and answer. While the
// hangar is open, and the options are not, it returns before reaching the message box.
void MainMenu::OnLoop()
{
    if (bCreditScreen) bCreditScreen = !credits.Done();
    // Repeated every frame, so hover and tooltips follow screens that open or close under a mouse
    // that is not moving.
    MouseMove(MouseControl::Mouse.position.x, MouseControl::Mouse.position.y);
    // SavedRunKnown stands first so that its frame count advances even while the save is refused.
    continueButton.SetActive(SavedRunKnown() && !bSaveRefused);

    if (optionScreen.bOpen) {
        optionScreen.OnLoop();
    } else if (shipBuilder.bOpen) {
        shipBuilder.OnLoop();
        // A ship handed out by the hangar is itself the answer; no button on the title screen sets
        // this choice.
        if (shipBuilder.GetShip()) finalChoice = CHOICE_HANGAR_SHIP;
        return;
    }

    if (!changelog.bOpen) return;
    SettingValues &s = Settings::settings;
    if (bChangedScreen) {
        if (KEEP_SCREEN_SECONDS - changelog.openTime < 0.0f) {
            // Unanswered: the previous mode comes back at the next start.
            s.fullscreen = s.lastFullscreen;
            finalChoice = CHOICE_QUIT;
        } else {
            // The whole text is replaced each frame to move the countdown, so the error has to be
            // appended again each time.
            changelog.UpdateMainText(ScreenChangedText() + ErrorTail());
        }
    }
    const int choice = changelog.GetChoice();
    // -1 means no answer yet, and the box stays open.
    if (choice == -1) return;
    if (bChangedScreen) {
        if (choice == 0) {
            // Open asks only while lastFullscreen is not 3, so storing the current mode here is
            // what settles the question once that mode is 3.
            s.lastFullscreen = s.currentFullscreen;
        } else if (choice == 1) {
            s.fullscreen = s.lastFullscreen;
            // The restored mode is only written to the settings here, so the menu asks to quit for
            // it to apply at the next start.
            finalChoice = CHOICE_QUIT;
        }
        bChangedScreen = false;
    }
    // Reached on any answer, so the welcome and the plain error close here as well.
    changelog.Close();
}

// Under the mouse the file is looked for on every call, so Continue is up to date when pressed;
// elsewhere only each 15th call looks, and the calls between return the stored answer.
bool MainMenu::SavedRunKnown()
{
    if (continueButton.ContainsMouse() || ++framesSinceSaveCheck >= SAVE_CHECK_FRAMES) {
        savedRun = SavedRunExists();
        framesSinceSaveCheck = 0;
    }
    return savedRun;
}

// Credits replace everything and the hangar replaces the title picture. Otherwise the title is
// drawn first, darkened if a screen covers it, and that one screen goes on top after the tint is
// removed.
void MainMenu::OnRender()
{
    if (bCreditScreen) {
        credits.OnRender();
        return;
    }
    const bool dimmed = bScoreScreen || optionScreen.bOpen || bSelectSave;
    // The tint stays in force until removed, so each way out below this line has to remove it.
    if (dimmed) CSurface::GL_SetColorTint(GL_Color(0.15f, 0.15f, 0.15f, 1.0f));
    if (shipBuilder.bOpen) {
        shipBuilder.OnRender();
        if (dimmed) CSurface::GL_RemoveColorTint();
        return;
    }

    ResourceControl &resources = ResourceControl::GlobalResources;
    // The background covers the whole screen: nothing beneath shows through.
    CSurface::GL_DisableBlend();
    resources.RenderImage(background, 0, 0, 0, MAIN_MENU_WHITE, 1.0f, false);
    CSurface::GL_EnableBlend();

    const float t = glowTracker.CurrentTime();
    const float half = glowytimer / 2.0f;
    // A triangle wave: 0 at the start of the loop, 1 halfway, 0 at the end. With a loop of 2
    // seconds, half is 1, and at t = 0.5 alpha is (1 - 0.5) / 1 = 0.5.
    const float alpha = (half - std::fabs(t - half)) / half;
    glowTracker.Update();
    resources.RenderImage(glowy, 820, 60, 0, MAIN_MENU_WHITE, alpha, false);

    for (Button *button : buttons) button->OnRender();
    if (pelmAnim) {
        pelmAnim->Update();
        pelmAnim->OnRender(1.0f, MAIN_MENU_WHITE, false);
    }
    RenderVersion();
    if (dimmed) CSurface::GL_RemoveColorTint();

    if (bSelectSave) {
        confirmNewGame.OnRender();
    } else if (optionScreen.bOpen) {
        optionScreen.OnRender();
    } else if (bScoreScreen) {
        ScoreKeeper::Keeper.OnRender(false);
    } else if (changelog.bOpen) {
        changelog.OnRender();
    }
}

void MainMenu::RenderVersion()
{
    const std::string line = "Brannix " + Globals::Library.FormatText("version", VERSION_NUMBER);
    const float width = freetype::easy_measurePrintLines(10, 0.0f, 0.0f, 1000, line).x;
    freetype::easy_print(10, static_cast<float>(VERSION_RIGHT - static_cast<int>(width)), 700.0f, line);
}

// Passes the pointer to one screen only. The title buttons are updated when none is open, and
// otherwise keep their last hover state.
void MainMenu::MouseMove(int mX, int mY)
{
    if (bCreditScreen) return;
    if (bSelectSave) {
        confirmNewGame.MouseMove(mX, mY);
    } else if (changelog.bOpen) {
        changelog.MouseMove(mX, mY);
    } else if (optionScreen.bOpen) {
        optionScreen.MouseMove(mX, mY);
    } else if (shipBuilder.bOpen) {
        shipBuilder.MouseMove(mX, mY);
    } else if (bScoreScreen) {
        ScoreKeeper::Keeper.MouseMove(mX, mY);
    } else {
        for (Button *button : buttons) button->MouseMove(mX, mY, false);
        if (pelmButtonActive && pelmButton.Hovering()) {
            MouseControl::Mouse.InstantTooltip();
            MouseControl::Mouse.SetTooltip("Note: This will open a link in your browser");
        }
        // Tells the player why Continue cannot be pressed; it replaces any tooltip set just above.
        if (!continueButton.GetActive() && continueButton.ContainsMouse()) {
            MouseControl::Mouse.SetTooltip(Globals::Library.GetText("no_load"));
        }
    }
}

// Offers the click to one open screen and returns, so the title buttons react only when none is
// open. They are tested by the hover state from the last MouseMove, not by the click's
// coordinates.
void MainMenu::MouseClick(int mX, int mY)
{
    if (bCreditScreen) {
        credits.MouseClick(mX, mY);
        return;
    }
    if (changelog.bOpen) {
        // The box is modal: the buttons beneath keep the hover they had when
        // it opened, so letting the click through would press them too.
        changelog.MouseClick(mX, mY);
        return;
    }
    if (optionScreen.bOpen) {
        optionScreen.MouseClick(mX, mY);
        return;
    }
    if (shipBuilder.bOpen) {
        shipBuilder.MouseClick(mX, mY);
        return;
    }
    if (bScoreScreen) {
        ScoreKeeper::Keeper.MouseClick(mX, mY);
        // The score screen does not close itself here; it raises a flag, which is read right after
        // the click it may have come from.
        if (ScoreKeeper::Keeper.gotCloseEvent) bScoreScreen = false;
        return;
    }
    if (bSelectSave) {
        confirmNewGame.MouseClick(mX, mY);
        // The result is read only once the dialog has closed. A yes deletes the old saves before
        // the hangar opens; a no just returns to the title.
        if (!confirmNewGame.bOpen) {
            bSelectSave = false;
            if (confirmNewGame.GetResult()) {
                FileHelper::deleteAllSaveFiles();
                shipBuilder.Open();
            }
        }
        return;
    }

    if (startButton.Hovering()) {
        // Looks at the disk again instead of using savedRun, which can be several frames old,
        // since the answer decides whether the player is warned about losing a run.
        if (SavedRunExists()) {
            bSelectSave = true;
            confirmNewGame.Open();
        } else {
            TutorialManager::Tutorial.Stop();
            shipBuilder.Open();
        }
    } else if (helpButton.Hovering()) {
        // Choices that leave the title only set finalChoice; the menu itself stays open until
        // Close is called.
        finalChoice = CHOICE_TUTORIAL;
    } else if (quitButton.Hovering()) {
        finalChoice = CHOICE_QUIT;
    } else if (statButton.Hovering()) {
        bScoreScreen = true;
        ScoreKeeper::Keeper.Open(false);
    } else if (optionsButton.Hovering()) {
        optionScreen.Open(true);
    } else if (continueButton.Hovering()) {
        finalChoice = CHOICE_CONTINUE;
    } else if (creditsButton.Hovering()) {
        credits.Start("", {});
        bCreditScreen = true;
    } else if (pelmButtonActive && pelmButton.Hovering()) {
        // No address while the game has no page of its own: nothing opens.
        const std::string &address = Settings::settings.bannerAddress;
        if (!address.empty()) open_url(address.c_str());
    }
}

void MainMenu::MouseUp(int mX, int mY)
{
    // The credits come first because they can be started only from the title and cover it entirely
    // while they run.
    if (bCreditScreen) {
        credits.MouseUp(mX, mY);
    } else if (optionScreen.bOpen) {
        optionScreen.MouseUp(mX, mY);
    }
}

void MainMenu::MouseRClick(int mX, int mY)
{
    if (optionScreen.bOpen && !bCreditScreen) optionScreen.MouseRightClick(mX, mY);
}

// The score screen sees the key before anything else and reports whether it used it, so an Escape
// it consumed does not also close it. While the credits run, any key ends them, unless the message
// box is open and takes it.
void MainMenu::OnKeyDown(int sym, bool /*bShift*/)
{
    bool scoreScreenUsedKey = false;
    if (bScoreScreen) scoreScreenUsedKey = ScoreKeeper::Keeper.KeyDown(sym);

    if (changelog.bOpen) {
        changelog.KeyDown(static_cast<SDLKey>(sym));
    } else if (bCreditScreen) {
        bCreditScreen = false;
    } else if (optionScreen.bOpen) {
        optionScreen.KeyDown(static_cast<SDLKey>(sym));
    } else if (shipBuilder.bOpen) {
        shipBuilder.OnKeyDown(sym);
    } else if (sym == MAIN_MENU_ESCAPE && !(bScoreScreen && scoreScreenUsedKey)) {
        bScoreScreen = false;
        // Escape drops the new-game question without an answer, leaving the saves as they were.
        bSelectSave = false;
    }
}

// Typed text matters only to the hangar; with it closed, characters are dropped, as are the edit
// events below.
void MainMenu::OnTextInput(int ch)
{
    if (shipBuilder.bOpen) shipBuilder.OnTextInput(ch);
}

void MainMenu::OnTextEvent(CEvent::TextEvent event)
{
    if (shipBuilder.bOpen) shipBuilder.OnTextEvent(event);
}

// The tutorial gets its ship from the hangar's quick-play path. Any other choice returns what the
// hangar holds, which is null until a ship has been chosen there.
ShipManager *MainMenu::GetShip()
{
    return finalChoice == CHOICE_TUTORIAL ? GetTutorialShip() : shipBuilder.GetShip();
}

ShipManager *MainMenu::GetTutorialShip()
{
    return shipBuilder.QuickPlayShip(true);
}

void MainMenu::OpenShipBuilder()
{
    shipBuilder.Open();
}

// Only stores the text: Open puts it in the box, so it has to be set beforehand. It stays for
// later openings until replaced, and an empty text means no error.
void MainMenu::SetOpeningError(const std::string &text)
{
    error = text;
}

// Puts the menu back to waiting after a choice could not be carried out.
void MainMenu::RefuseChoice(bool saveUnusable)
{
    finalChoice = CHOICE_NONE;
    if (saveUnusable) {
        // The flag is needed besides the call below: OnLoop sets the button's state every frame
        // and would otherwise enable it again while the file exists.
        bSaveRefused = true;
        continueButton.SetActive(false);
    }
}
