/*
 * Runs the end-of-run window, from choosing its size to handing over the player's choice.
 * SetVictory comes first, because the title it selects takes part in the width that OpenText
 * settles; OpenText then creates the buttons, has LayOut place them and has BuildFrame turn the
 * result into one primitive. Input and drawing go to one of three layers, tested in the same order
 * everywhere: credits, statistics screen, then the window's own buttons. A click only stores a
 * command, which waits until GetCommand collects it.
 */
#include "UserInterface/GameOver.h"

#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/TextButton.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

namespace {

const char *const FRAME_IMAGE = "scoreUI/gameover_main.png";
const GL_Color GAME_OVER_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const GL_Color STATS_DIM(0.15f, 0.15f, 0.15f, 1.0f);

const int BUTTON_FONT = 62;
const int GAME_OVER_TITLE_FONT = 64;
const int GAME_OVER_TEXT_FONT = 14;
const int SCORE_FONT = 24;
const int HIGH_SCORE_FONT = 7;

// The frame: a main panel of a left piece, 10-pixel tiles and a right
// piece, over a strip of tabs that hold the four lower buttons.
const int MIN_WIDTH = 481;
// The image is cut at this row: the panel lies above it and the strip of tabs takes the rows from
// here to the bottom.
const int PANEL_HEIGHT = 276;
const int PANEL_LEFT = 230;
const int PANEL_TILE = 10;
// At the minimum width one tile fits: 230 + 10 + 241 = 481.
const int PANEL_RIGHT = 241;
const int STRIP_HEIGHT = 47;
const int STRIP_CAP = 26;
const int TAB_EDGE = 21;
const int TAB_RIGHT_EDGE_X = 107;
const int TAB_LEFT_EDGE_X = 128;
const int BUTTON_STRETCH_X = 26;
const int GAP_STRETCH_X = 128;
// The lower buttons stand 16 pixels inside the frame and 22 apart at the least.
const int BUTTON_MARGIN = 16;
const int BUTTON_SPACING = 22;
// Room the statistics button leaves beside it, and the title beside it.
const int STATS_ROOM = 405;
// The statistics button starts here and is boxWidth - 405 wide, so 203 pixels stay free to its
// right.
const int STATS_X = 202;
const int TITLE_ROOM = 224;

const int ESCAPE = 27;
const float TITLE_MUSIC_TIME = 25.0f;

// One row per button; offsetY is measured from the top of the frame.
struct ButtonSpec {
    const char *label;
    int offsetY;
    int command;
};

// The order matters: LayOut and BuildFrame treat entry 0 as the statistics button inside the panel
// and the rest as the lower row from left to right. Offset 247 lies within the 276-pixel panel,
// while 283 is 7 pixels down the strip.
const ButtonSpec BUTTONS[] = {
    {"gameover_button_stats", 247, STATS},
    {"gameover_button_restart", 283, RESTART_EASY},
    {"gameover_button_hangar", 283, HANGAR},
    {"gameover_button_mainmenu", 283, MAIN_MENU},
    {"gameover_button_quit", 283, QUIT},
};

int MeasuredWidth(int font, const std::string &text)
{
    // The generous line width of 999 is meant for the text on one line, and rounding gives the
    // whole pixels the layout works in.
    return int(std::lround(freetype::easy_measurePrintLines(font, 0, 0, 999, text).x));
}

// Every occurrence of the two characters "\1" replaced.
std::string ReplaceMarker(std::string text, const std::string &value)
{
    const std::string marker = "\\1";
    // The search resumes behind the inserted value, so a value that itself holds the marker cannot
    // make the loop run forever.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
        text.replace(at, marker.size(), value);
    }
    return text;
}

}  // namespace

GameOver::GameOver() {}

GameOver::~GameOver()
{
    // The buttons are held by plain pointers, so they are deleted here along with the primitive.
    ClearButtons();
    CSurface::GL_DestroyPrimitive(box);
}

void GameOver::ClearButtons()
{
    // The two lists are emptied together because MouseClick uses one index for both.
    for (TextButton *button : buttons) delete button;
    buttons.clear();
    commands.clear();
}

void GameOver::SetVictory(bool victory, const std::string &shipName, const std::vector<std::string> &crew)
{
    bVictory = victory;
    // A defeat also switches off credits left from an earlier victory.
    bShowingCredits = victory;
    if (victory) credits.Start(shipName, crew);
}

void GameOver::OpenText(const std::string &text)
{
    bOpen = true;
    // Drops a choice nobody collected, which would otherwise close the new window at once.
    command = -1;
    gameoverText = text;
    openedTimer = 0.0f;
    CSurface::GL_DestroyPrimitive(box);
    // BuildFrame can return without making a primitive, so the pointer must not keep the destroyed
    // one.
    box = nullptr;
    ClearButtons();

    for (const ButtonSpec &spec : BUTTONS) {
        auto *button = new TextButton();
        // Only the y coordinate is final here; LayOut sets x once the frame width is known.
        button->OnInit(Point(position.x, position.y + spec.offsetY), Point(0, 24), 4, TextString(spec.label),
                       BUTTON_FONT);
        // The width follows the label for now, and LayOut reads it back through GetSize.
        button->SetAutoWidth(true, false, 3, 0);
        buttons.push_back(button);
        commands.push_back(spec.command);
    }
    // LayOut must run before BuildFrame, which cuts the strip to the final button places and
    // widths.
    LayOut();
    BuildFrame();
}

void GameOver::LayOut()
{
    const char *title = bVictory ? "gameover_title_victory" : "gameover_title_gameover";
    const int titleWidth = MeasuredWidth(GAME_OVER_TITLE_FONT, Globals::Library.GetText(title));
    const int statsWidth = buttons[0]->GetSize().x;
    // The two outer margins make 32 and the loop adds a spacing of 22 for each of the four
    // buttons, one more than there are gaps; starting at 32 - 22 = 10 evens this out.
    int lowerWidth = 10;
    for (size_t i = 1; i < buttons.size(); ++i) lowerWidth += buttons[i]->GetSize().x + BUTTON_SPACING;

    // The widest demand wins, so neither a long translated title nor long labels outgrow the
    // frame.
    const int needed = std::max({MIN_WIDTH, statsWidth + STATS_ROOM, titleWidth + TITLE_ROOM, lowerWidth});
    // Left piece, right piece and whole tiles: the width always ends in 1.
    const int k = int(std::floor((needed - 462) / 10.0));
    // Taking off 462 instead of the 471 of the two end pieces makes the floor round up. A need of
    // 481 gives k = 1 and a width of 481; a need of 482 gives k = 2 and 491.
    boxWidth = PANEL_LEFT + PANEL_RIGHT + PANEL_TILE * k;
    // Centred on x = 640: a width of 481 puts the left edge at 400.
    position.x = 640 - boxWidth / 2;

    TextButton *stats = buttons[0];
    stats->SetLocation(Point(position.x + STATS_X, stats->position.y));
    // Automatic width has served its purpose in the measurement above and is turned off before the
    // fixed size is set.
    stats->SetAutoWidth(false, false, 3, 0);
    stats->SetSize(Point(boxWidth - STATS_ROOM, stats->GetSize().y));

    // The spare width goes into the three gaps, the first getting the most.
    const int spare = boxWidth - lowerWidth;
    // Each division rounds up what is left, and the last gap takes the rest, so no pixel is lost:
    // a spare of 11 gives 4, 4 and 3.
    const int gap1 = (spare + 1) / 3;
    const int gap2 = (spare - gap1 + 1) / 2;
    const int gaps[3] = {gap1, gap2, spare - gap1 - gap2};
    int x = position.x + BUTTON_MARGIN;
    for (size_t i = 1; i < buttons.size(); ++i) {
        buttons[i]->SetLocation(Point(x, buttons[i]->position.y));
        if (i + 1 < buttons.size()) x += buttons[i]->GetSize().x + BUTTON_SPACING + gaps[i - 1];
    }
}

void GameOver::BuildFrame()
{
    GL_Texture *image = ResourceControl::GlobalResources.GetImageId(FRAME_IMAGE);
    // Without a usable image there is nothing to cut and the divisions by w and h would fail, so
    // box stays null.
    if (!image || image->width_ <= 0 || image->height_ <= 0) return;
    const float w = float(image->width_);
    const float h = float(image->height_);
    std::vector<GL_TexVertex> vertices;
    // A band of image columns [from, to) and rows [top, bottom) at (x, y),
    // `width` wide.
    auto piece = [&](float x, float y, float width, float height, float from, float to, float top, float bottom) {
        // Image pixels become texture coordinates from 0 to 1 here, so callers can count in
        // pixels.
        CSurface::AddTexVertices(vertices, x, y, width, height, from / w, to / w, top / h, bottom / h);
    };
    // A single column stretched: sampled at its centre so nothing of its
    // neighbours bleeds in.
    auto stretch = [&](float x, float y, float width, float column) {
        if (width <= 0) return;
        piece(x, y, width, STRIP_HEIGHT, column + 0.5f, column + 0.5f, PANEL_HEIGHT, h);
    };

    const float x = float(position.x);
    const float y = float(position.y);
    piece(x, y, PANEL_LEFT, PANEL_HEIGHT, 0, PANEL_LEFT, 0, PANEL_HEIGHT);
    // Divides without remainder, because LayOut builds the width from the end pieces and whole
    // tiles.
    const int tiles = (boxWidth - PANEL_LEFT - PANEL_RIGHT) / PANEL_TILE;
    float at = x + PANEL_LEFT;
    for (int i = 0; i < tiles; ++i, at += PANEL_TILE) {
        piece(at, y, PANEL_TILE, PANEL_HEIGHT, PANEL_LEFT, PANEL_LEFT + PANEL_TILE, 0, PANEL_HEIGHT);
    }
    // The right piece is taken from the right end of the image, whatever the image's width.
    piece(at, y, PANEL_RIGHT, PANEL_HEIGHT, w - PANEL_RIGHT, w, 0, PANEL_HEIGHT);

    const float stripY = y + PANEL_HEIGHT;
    piece(x, stripY, STRIP_CAP, STRIP_HEIGHT, 0, STRIP_CAP, PANEL_HEIGHT, h);
    at = x + STRIP_CAP;
    for (size_t i = 1; i < buttons.size(); ++i) {
        const int buttonWidth = buttons[i]->GetSize().x;
        // Ten pixels at each end of a button lie over the neighbouring cap or tab edge, so the
        // stretched part is 20 narrower than the button. The first button starts at 16 and the cap
        // ends at 26.
        stretch(at, stripY, float(buttonWidth - 20), BUTTON_STRETCH_X);
        at += float(buttonWidth - 20);
        if (i + 1 == buttons.size()) break;
        // Recovers the spare gap that LayOut put between two buttons. The two 21-pixel edges cover
        // the spacing of 22 and ten pixels of each button, so the strip ends exactly at the
        // panel's right edge.
        const int gap = buttons[i + 1]->position.x - buttons[i]->position.x - buttonWidth - BUTTON_SPACING;
        piece(at, stripY, TAB_EDGE, STRIP_HEIGHT, TAB_RIGHT_EDGE_X, TAB_RIGHT_EDGE_X + TAB_EDGE, PANEL_HEIGHT, h);
        at += TAB_EDGE;
        stretch(at, stripY, float(gap), GAP_STRETCH_X);
        at += float(gap);
        piece(at, stripY, TAB_EDGE, STRIP_HEIGHT, TAB_LEFT_EDGE_X, TAB_LEFT_EDGE_X + TAB_EDGE, PANEL_HEIGHT, h);
        at += TAB_EDGE;
    }
    piece(at, stripY, STRIP_CAP, STRIP_HEIGHT, w - STRIP_CAP, w, PANEL_HEIGHT, h);
    box = CSurface::GL_CreateMultiImagePrimitive(image, vertices, GAME_OVER_WHITE);
}

int GameOver::GetCommand()
{
    const int chosen = command;
    // Cleared before returning, so a second call gets -1 and the same choice is not carried out
    // twice.
    command = -1;
    if (chosen != -1) Close();
    return chosen;
}

void GameOver::OnLoop()
{
    // The timer also runs during the credits. At a speed factor of 1 a call adds 0.0625, so 25 is
    // reached after 400 calls.
    openedTimer += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    // The sound layer ignores a request for the playlist already playing.
    if (openedTimer >= TITLE_MUSIC_TIME && bVictory) SoundControl::Sounds.StartPlaylist({"title"});
    if (bShowingCredits && credits.Done()) bShowingCredits = false;
}

void GameOver::OnRender()
{
    if (bShowingCredits) {
        credits.OnRender();
        return;
    }
    // The tint darkens the window while the statistics lie over it, and is removed below before
    // they are drawn, so they keep their full colours.
    if (bShowStats) CSurface::GL_SetColorTint(STATS_DIM);
    CSurface::GL_RenderPrimitive(box);

    const int centre = position.x + boxWidth / 2;
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
    const char *title = bVictory ? "gameover_title_victory" : "gameover_title_gameover";
    freetype::easy_printCenter(GAME_OVER_TITLE_FONT, centre + 1, position.y + 15, Globals::Library.GetText(title));
    CSurface::GL_SetColor(GAME_OVER_WHITE);
    for (TextButton *button : buttons) button->OnRender();
    freetype::easy_printNewlinesCentered(GAME_OVER_TEXT_FONT, centre, position.y + 75, boxWidth - 81, gameoverText);

    if (!TutorialManager::Tutorial.Running()) {
        const std::string score = std::to_string(ScoreKeeper::Keeper.CalculateScore());
        // The score and "New high score!" share a dark panel, the score above
        // its row 51 and the other below it.
        const text_fit::Box scoreBox(float(position.x + 20), float(position.y + 170), float(boxWidth - 40), 51.0f);
        freetype::easy_printCenter(SCORE_FONT, centre, position.y + 179,
                                   ReplaceMarker(Globals::Library.GetText("gameover_score"), score));
    }
    // Tested apart from the tutorial check; -1 means there is no new high score. Its box starts at
    // 221, where the score's box ends (170 + 51).
    if (ScoreKeeper::Keeper.newestHighScore != -1) {
        const text_fit::Box belowScore(float(position.x + 20), float(position.y + 221), float(boxWidth - 40), 21.0f);
        freetype::easy_printCenter(HIGH_SCORE_FONT, centre, position.y + 220, Globals::Library.GetText("new_high"));
    }

    if (bShowStats) {
        CSurface::GL_RemoveColorTint();
        ScoreKeeper::Keeper.OnRender(true);
    }
}

void GameOver::MouseMove(int mX, int mY)
{
    if (bShowingCredits) return;
    if (bShowStats) {
        ScoreKeeper::Keeper.MouseMove(mX, mY);
        return;
    }
    for (TextButton *button : buttons) button->MouseMove(mX, mY, false);
}

void GameOver::MouseClick(int mX, int mY)
{
    if (bShowingCredits) return;
    if (bShowStats) {
        ScoreKeeper::Keeper.MouseClick(mX, mY);
        // The statistics screen reports its own closing through this flag, read straight after the
        // click was passed on.
        if (ScoreKeeper::Keeper.gotCloseEvent) bShowStats = false;
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The coordinates are not tested again: the hover state from the last MouseMove decides.
        if (!buttons[i]->Hovering()) continue;
        const int chosen = commands[i];
        // Whether the tutorial runs is asked at the click, so the button table needs just one
        // restart entry.
        if (chosen == RESTART_EASY && TutorialManager::Tutorial.Running()) {
            command = RESTART_TUTORIAL;
        } else if (chosen == STATS) {
            ScoreKeeper::Keeper.Open(true);
            bShowStats = true;
        } else {
            command = chosen;
        }
    }
}

bool GameOver::KeyDown(SDLKey sym)
{
    if (bShowingCredits) {
        // Escape skips the credits; other keys are swallowed so nothing behind them reacts.
        if (sym == ESCAPE) bShowingCredits = false;
        return true;
    }
    if (bShowStats) {
        const bool used = ScoreKeeper::Keeper.KeyDown(sym);
        // The statistics screen gets the key first, and Escape closes it only if it found no use
        // for it.
        if (sym == ESCAPE && !used) bShowStats = false;
        return true;
    }
    return false;
}
