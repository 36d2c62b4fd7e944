// The statistics screen of the score keeper: the top scores or one ship's
// best runs on the left, the records or the general achievements on the
// right, and the ship list for choosing the ship shown.
#include "Gameplay/ScoreKeeper.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/CSurface.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <iterator>
#include <string>

namespace {

constexpr int KEY_ESCAPE = 27;
constexpr int KEY_UP = 273;
constexpr int KEY_DOWN = 274;
constexpr int KEY_RIGHT = 275;
constexpr int KEY_LEFT = 276;

constexpr int SHIP_COUNT = 10;
constexpr int ICON_SIZE = 64;

// The general achievements, three rows of seven.
const char *const GRID_IDS[21] = {
    "ACH_SECTOR_5",   "ACH_SECTOR_8",       "ACH_WIN_EASY",   "ACH_WIN_NORMAL",  "ACH_UNLOCK_ALL",
    "ACH_SCRAP",      "ACH_SHIPS",          "ACH_PACIFIST",   "ACH_NO_UPGRADES", "ACH_NO_REPAIR",
    "ACH_NO_MISSILES", "ACH_NO_DRONES",     "ACH_NO_BUYING",  "ACH_NO_DEATH",    "ACH_BURNING",
    "ACH_BAD_DODGING", "ACH_BOARDING_DRONE", "ACH_ONE_VOLLEY", "ACH_INVADE_SHIP", "ACH_SLICE_DICE",
    "ACH_SUFFOCATE"};
const Point GRID_ORIGIN(704, 163);
constexpr int GRID_COLUMNS = 7;
constexpr int GRID_STEP_X = 70;
constexpr int GRID_STEP_Y = 170;

const char *const STAT_STEMS[STAT_TOTAL] = {"defeated_stat", "beacons_stat", "scrap_stat", "crew_stat"};
const char *const CREW_STEMS[CREW_STAT_TOTAL] = {"crew_repairs", "crew_kills", "crew_evasions", "crew_jumps",
                                                 "crew_masteries"};

// The four tab labels, their widest widths and centres, left to right.
const char *const TAB_LABELS[4] = {"stats_topscores", "stats_shipbest", "stats_stats", "stats_achievements"};
const int TAB_WIDTHS[4] = {254, 218, 134, 324};
const int TAB_CENTRES[4] = {188, 477, 753, 1023};
constexpr int TAB_LINE_Y = 46;

constexpr int SCORE_ROW_STEP = 116;

std::string Text(const std::string &id) { return Globals::Library.GetText(id); }

void SetColor(GL_Color color) { CSurface::GL_SetColor(ScaledColor(color)); }

// Gives the width of the label's library text in whole pixels. The fraction is cut off, so a text
// measuring 254.9 still passes a limit of 254.
int LabelWidth(int font, const char *id)
{
    return int(freetype::easy_measurePrintLines(font, 0.0f, 0.0f, 999, Text(id)).x);
}

// The largest of fonts 64, 63, 62 in which all four tab labels fit, and the
// line's drop for it.
std::pair<int, int> TabFont()
{
    // Larger font first; one label that is too wide rejects the size for all four, so the tabs
    // share one font. Font 62 is the fallback and is returned without being measured, so a label
    // may still be too wide in it.
    for (const std::pair<int, int> &choice : {std::pair(64, 0), std::pair(63, 4)}) {
        bool fits = true;
        for (int i = 0; i < 4; i++) fits = fits && LabelWidth(choice.first, TAB_LABELS[i]) <= TAB_WIDTHS[i];
        if (fits) return choice;
    }
    return {62, 8};
}

// The index of the achievement icon whose 64-pixel box strictly holds the
// point (the last one where boxes overlap), which gets the tooltip; -1 for
// none.
int HoveredIcon(const std::vector<std::pair<CAchievement *, Point>> &icons, int mX, int mY)
{
    int hovered = -1;
    for (size_t i = 0; i < icons.size(); i++) {
        const Point &p = icons[i].second;
        // The edges themselves do not count: an icon placed at x 704 is hit from 705 to 767.
        if (p.x < mX && mX < p.x + ICON_SIZE && p.y < mY && mY < p.y + ICON_SIZE) {
            hovered = int(i);
            AchievementTracker::Tracker.SetTooltip(icons[i].first);
        }
    }
    return hovered;
}

// A hovered value of -1 equals no index, so every icon is then drawn unselected.
void RenderIcons(const std::vector<std::pair<CAchievement *, Point>> &icons, int hovered)
{
    for (size_t i = 0; i < icons.size(); i++) {
        const int style = int(i) == hovered ? CAchievement::BOX_SELECTED : CAchievement::BOX_UNSELECTED;
        icons[i].first->OnRender(icons[i].second, style, true);
    }
}

// One statistic's row: the label at x 700, the value centred at x 1165.
void StatRow(const std::string &labelId, int value, int y)
{
    freetype::easy_print(13, 700.0f, float(y), Text(labelId));
    freetype::easy_printCenter(13, 1165.0f, float(y), std::to_string(value));
}

}  // namespace

// Loads the images and sets up the controls once, apart from any score data. Open and CheckTypes
// then set which buttons are active, and OnRender moves the ship list row, so some of the places
// given here are only starting values.
void ScoreKeeper::BuildScreen()
{
    ResourceControl &resources = ResourceControl::GlobalResources;

    closeButton.OnInit(Point(1086, 627), Point(138, 46), 8, TextString("button_close"), 64);
    closeButton.SetAutoWidth(true, true, 4, 0);
    closeButton.SetBaseImage("scoreUI/score_close_box.png", Point(-15, -15), 138);

    rightBox[0] = resources.GetImageId("scoreUI/score_main_right_1.png");
    rightBox[1] = resources.GetImageId("scoreUI/score_main_right_2.png");
    leftBox[0] = resources.GetImageId("scoreUI/score_main_left_1.png");
    leftBox[1] = resources.GetImageId("scoreUI/score_main_left_2.png");

    // Each pair is indexed by its side's flag and holds the tab that leads away from the view
    // shown. With activatedRight false the records are up, so rightButtons[0] is the achievements
    // tab; with it true, rightButtons[1] leads back to the statistics. The box images above use
    // the same index.
    rightButtons[0].OnInit("scoreUI/tab_achieve", Point(838, 38));
    rightButtons[1].OnInit("scoreUI/tab_stats", Point(651, 38));
    leftButtons[0].OnInit("scoreUI/tab_shipbest", Point(338, 38));
    leftButtons[1].OnInit("scoreUI/tab_topscores", Point(43, 38));

    leftButton.OnInit("customizeUI/button_arrow", Globals::Rect(73, 157, 32, 28), Globals::Rect(73, 157, 32, 28),
                      false);
    listButton.OnInit(Point(110, 157), Point(62, 28), 3, TextString("ship_list_button"), 62);
    listButton.SetAutoWidth(true, false, 3, 0);
    rightButton.OnInit("customizeUI/button_arrow", Globals::Rect(177, 157, 32, 28),
                       Globals::Rect(177, 157, 32, 28), false);
    // Both arrows load the same image, so the right one has to be mirrored to point the other way.
    rightButton.SetMirror(true);

    typeA.OnInit(typeALoc, Point(36, 34), 7, TextString("typebutton_a"), 63);
    typeB.OnInit(typeBLoc, Point(36, 34), 7, TextString("typebutton_b"), 63);
    typeC.OnInit(typeCLoc, Point(36, 34), 7, TextString("typebutton_c"), 63);

    // The controls of the ship view, gathered so that OnRender and MouseMove can treat them alike.
    // The pointers refer to members of this object, and assign replaces the old list, so a second
    // call adds no duplicates.
    GenericButton *const controls[] = {&leftButton, &listButton, &rightButton, &typeA, &typeB, &typeC};
    buttons.assign(std::begin(controls), std::end(controls));
}

// Resets the screen for a new showing: text ids, arrows, the opening view, then the icons. The
// ship and layout must be settled before SetupTopShip at the end, which builds the ship's icons
// and type buttons from them.
void ScoreKeeper::Open(bool)
{
    // OnRender builds its text ids from these stems. For example, "beacons_stat" is used as it
    // stands for the last run, as "most_beacons_stat" for the record and as "total_beacons_stat"
    // for the sum.
    for (int i = 0; i < STAT_TOTAL; i++) stats[i].desc_id = STAT_STEMS[i];
    for (int i = 0; i < CREW_STAT_TOTAL; i++) crewStats[i].title_id = CREW_STEMS[i];
    gotCloseEvent = false;

    // The arrows go by the layout of the previous showing.
    bool anyOther = false;
    // Ship 0 is left out of the count, so the arrows stay off when it would be the only ship to
    // cycle through.
    for (int ship = 1; ship < SHIP_COUNT; ship++) anyOther = anyOther || GetShipUnlocked(ship, selectedLayout);
    leftButton.SetActive(anyOther);
    rightButton.SetActive(anyOther);

    activatedRight = false;
    // A place in the top scores wins over a ship best: the left side then opens on the top scores,
    // but the new ship is still selected, so its tab leads straight to it. With only a ship best,
    // that ship's view opens at once. With neither, ship 0 in layout 0 is chosen.
    if (newestHighScore != -1) {
        activatedLeft = false;
        selectedShip = newestShipType;
        selectedLayout = newestShipLayout;
    } else if (newestShipBest != -1) {
        activatedLeft = true;
        selectedShip = newestShipType;
        selectedLayout = newestShipLayout;
    } else {
        activatedLeft = false;
        selectedShip = 0;
        selectedLayout = 0;
    }

    // Ids the achievement data lacks leave a gap in the grid.
    achievements.clear();
    for (int i = 0; i < 21; i++) {
        CAchievement *entry = AchievementTracker::Tracker.GetAchievement(GRID_IDS[i]);
        if (!entry) continue;
        // The place comes from the id's index, not from the number of icons added so far, so a
        // skipped id does not shift the later ones. Index 9 is column 2 of row 1: x 704 + 2 * 70 =
        // 844, y 163 + 170 = 333.
        const Point at(GRID_ORIGIN.x + (i % GRID_COLUMNS) * GRID_STEP_X,
                       GRID_ORIGIN.y + (i / GRID_COLUMNS) * GRID_STEP_Y);
        achievements.emplace_back(entry, at);
    }

    SetupTopShip(selectedLayout);
}

// Brings everything that hangs on the chosen ship up to date: its achievement icons, the layout
// and the type buttons. Callers set selectedShip first, since only the layout is passed in. A ship
// number out of range leaves the icon list empty.
void ScoreKeeper::SetupTopShip(int layout)
{
    shipAchievements.clear();
    if (selectedShip >= 0 && selectedShip < SHIP_COUNT) {
        const std::vector<CAchievement *> entries =
            AchievementTracker::Tracker.GetShipAchievements(GetShipBlueprint(selectedShip));
        // At most three icons fit the row, at x 410, 480 and 550; further entries are dropped.
        for (size_t i = 0; i < entries.size() && i < 3; i++)
            shipAchievements.emplace_back(entries[i], Point(410 + 70 * int(i), 118));
    }
    selectedLayout = layout;
    // Has to follow the assignment above, because CheckTypes reads selectedLayout.
    CheckTypes();
}

// Matches the three type buttons to the selected ship and layout. It must run after either of them
// changes, as the buttons keep the state and place they were last given.
void ScoreKeeper::CheckTypes()
{
    // Layout A always exists; B and C only once unlocked.
    TextButton *layouts[3] = {&typeA, &typeB, &typeC};
    for (int layout = 0; layout < 3; layout++) {
        const bool usable = layout == 0 || GetShipUnlocked(selectedShip, layout);
        // The layout on show is drawn as selected but cannot be pressed, and a locked one is
        // neither active nor selected. With layout 1 chosen and C locked, A is active, B is
        // selected and C is off.
        layouts[layout]->SetActive(usable && selectedLayout != layout);
        layouts[layout]->ForceRenderSelected(usable && selectedLayout == layout);
        layouts[layout]->ForceRenderOff(false);
    }

    // Ships 8 and 9 have no layout C: its button goes out of sight.
    if (selectedShip == 8 || selectedShip == 9) {
        typeA.SetLocation(typeALoc + Point(22, 0));
        typeB.SetLocation(typeBLoc + Point(22, 0));
        typeC.SetLocation(typeCLoc + Point(2000, 0));
    } else {
        // The shift above outlasts the ship it was made for, so the normal places are put back:
        // going from ship 9 to ship 0 returns C from 2000 pixels to the right.
        typeA.SetLocation(typeALoc);
        typeB.SetLocation(typeBLoc);
        typeC.SetLocation(typeCLoc);
    }
}

// Moves to the next ship in the direction of step that has the current layout unlocked, passing
// over those that do not. If none has it, the selection stays as it is.
void ScoreKeeper::CycleShip(int step)
{
    // The layout may be one no ship has (the up and down keys choose any),
    // so the search ends after one round.
    for (int tried = 1; tried <= SHIP_COUNT; tried++) {
        // The remainder of a negative number is negative in C++, hence the second wrap: from ship
        // 0 with step -1 the first try gives -1, then 9. The tenth try lands on the starting ship
        // again.
        const int ship = ((selectedShip + step * tried) % SHIP_COUNT + SHIP_COUNT) % SHIP_COUNT;
        if (GetShipUnlocked(ship, selectedLayout)) {
            selectedShip = ship;
            SetupTopShip(selectedLayout);
            return;
        }
    }
}

// Draws the two sides by their flags, then the close button, then the ship list on top if it is
// open. lastPlaythrough tells whether a run has just ended: it allows the yellow records and makes
// the lower right block show that run instead of the totals.
void ScoreKeeper::OnRender(bool lastPlaythrough)
{
    ResourceControl &resources = ResourceControl::GlobalResources;
    // Read once, before OnLoop can change bOpen, so that the tint pushed here and its removal at
    // the end stay paired.
    const bool listOpen = shipSelect.bOpen;
    if (listOpen) {
        CSurface::GL_SetColorTint(GL_Color(0.25f, 0.25f, 0.25f, 1.0f));
        shipSelect.OnLoop();
    }

    resources.RenderImage(leftBox[activatedLeft ? 1 : 0], 0, 0, 0, COLOR_WHITE, 1.0f, false);
    resources.RenderImage(rightBox[activatedRight ? 1 : 0], 645, 0, 0, COLOR_WHITE, 1.0f, false);
    leftButtons[activatedLeft ? 1 : 0].OnRender();
    rightButtons[activatedRight ? 1 : 0].OnRender();

    const auto [tabFont, drop] = TabFont();
    int tabY = TAB_LINE_Y + drop;
    // Can only apply with the fallback font 62, as the larger ones are chosen only when every
    // label fits. The line then sits at 46 + 8 + 3 = 57.
    if (LabelWidth(tabFont, TAB_LABELS[2]) > TAB_WIDTHS[2]) tabY += 3;
    SetColor(COLOR_BUTTON_TEXT);
    for (int i = 0; i < 4; i++)
        freetype::easy_printCenter(tabFont, float(TAB_CENTRES[i]), float(tabY), Text(TAB_LABELS[i]));
    SetColor(COLOR_WHITE);

    // The row is laid out afresh each frame around the list button's current width, each control
    // placed from the one before it. With a button 62 wide and an arrow image 32 wide, the left
    // arrow starts 68 left of the centre, the button 31 left and the right arrow 36 right, which
    // centres the button.
    const int listWidth = listButton.GetSize().x;
    leftButton.SetLocation(Point(shipListCenter.x - listWidth / 2 - 37, shipListCenter.y));
    listButton.SetLocation(Point(leftButton.position.x + leftButton.imageSize.x + 5, shipListCenter.y));
    rightButton.SetLocation(Point(listButton.position.x + listWidth + 5, shipListCenter.y));

    if (activatedLeft) {
        if (selectedShip >= 0 && selectedShip < SHIP_COUNT) {
            const ShipBlueprint *blueprint =
                BlueprintManager::Blueprints.GetShipBlueprint(GetShipBlueprint(selectedShip), -1);
            if (blueprint) freetype::easy_printCenter(24, 217.0f, 91.0f, blueprint->shipClass.GetText());
            // Only the list of the newest run's own ship and layout may mark a new entry; any
            // other gets -1, which matches no row.
            const bool newest = selectedShip == newestShipType && selectedLayout == newestShipLayout;
            if (selectedLayout >= 0 && selectedLayout < 3)
                RenderTopScores(shipScores[selectedShip][selectedLayout], Point(112, 204),
                                newest ? newestShipBest : -1);
        }
        for (GenericButton *button : buttons) button->OnRender();
        RenderIcons(shipAchievements, selectedShipAch);
    } else {
        RenderTopScores(topScores, Point(112, 88), newestHighScore);
    }

    SetColor(COLOR_WHITE);
    if (activatedRight) {
        freetype::easy_print(24, 705.0f, 100.0f, Text("progression_heading"));
        freetype::easy_print(24, 705.0f, 260.0f, Text("distance_heading"));
        freetype::easy_print(24, 705.0f, 430.0f, Text("skill_heading"));
        RenderIcons(achievements, selectedAch);
    } else {
        freetype::easy_print(24, 695.0f, 100.0f, Text("records_heading"));
        for (int i = 0; i < STAT_TOTAL; i++) {
            // Plain equality decides, so max must already take in the last run: a run of 12 shows
            // yellow when the maximum is 12 as well.
            const bool record = lastPlaythrough && stats[i].current == stats[i].max;
            SetColor(record ? COLOR_YELLOW : COLOR_WHITE);
            StatRow("most_" + stats[i].desc_id, stats[i].max, 150 + 20 * i);
        }
        SetColor(COLOR_WHITE);

        freetype::easy_print(24, 695.0f, 240.0f, Text("crew_heading"));
        for (int i = 0; i < CREW_STAT_TOTAL; i++) {
            const CrewStatTracker &record = crewStats[i];
            const int y = 285 + 21 * i;
            SetColor(lastPlaythrough && record.newStat ? COLOR_YELLOW : COLOR_WHITE);
            StatRow("most_" + record.title_id, record.max, y);
            if (!record.name.empty()) {
                // The icon is placed from the point this print returns, 30 to its left, so it
                // moves with the name.
                const Pointf start = freetype::easy_printCenter(13, 1065.0f, float(y), record.name);
                SetColor(COLOR_WHITE);
                // This is a copy, so setting male for the drawing leaves the manager's blueprint
                // unchanged.
                CrewBlueprint crew = BlueprintManager::Blueprints.GetCrewBlueprint(record.species);
                crew.male = record.male;
                // The translation has to be undone after the icon, or the rows that follow would
                // be drawn shifted.
                CSurface::GL_PushMatrix();
                CSurface::GL_Translate(start.x - 30.0f, float(y + 8));
                crew.RenderIcon(1.0f);
                CSurface::GL_PopMatrix();
            }
            SetColor(COLOR_WHITE);
        }

        freetype::easy_print(24, 695.0f, 395.0f, Text(lastPlaythrough ? "stats_heading" : "total_heading"));
        for (int i = 0; i < STAT_TOTAL; i++) {
            // The four rows run from y 445 to 505; the closing lines at 545 and 565 keep the same
            // step of 20 after one empty row.
            const std::string label = lastPlaythrough ? stats[i].desc_id : "total_" + stats[i].desc_id;
            StatRow(label, lastPlaythrough ? stats[i].current : stats[i].total, 445 + 20 * i);
        }
        if (lastPlaythrough) {
            StatRow("final_score", currentScore.score, 545);
        } else {
            StatRow("total_games", gamesPlayed, 545);
            StatRow("total_victories", victories, 565);
        }
    }

    // Drawn before the tint comes off, so it is dimmed with the rest while the list is open and
    // MouseClick sends every click there.
    closeButton.OnRender();
    // Tints are a stack: only the dimming pushed above comes off, never a
    // tint of the screen's owner.
    if (listOpen) {
        CSurface::GL_RemoveColorTint();
        shipSelect.OnRender();
    }
}

// Draws one row per score, 116 pixels apart, with position as the corner of the first ship image.
// highscore is the index of the row to mark as new, or -1 for none. Every yellow text is followed
// by a return to white, so no colour leaks into the next part.
void ScoreKeeper::RenderTopScores(const std::vector<TopScore> &topScoreList, Point position, int highscore)
{
    static const char *const DIFFICULTIES[3] = {"easy", "normal", "hard"};
    for (size_t i = 0; i < topScoreList.size(); i++) {
        const TopScore &entry = topScoreList[i];
        const float x = float(position.x);
        // With position.y at 204 the second row starts at 320. The band below begins 2 under the
        // row's top and is 114 high, so it ends exactly where the next row starts.
        const float y = float(position.y + SCORE_ROW_STEP * int(i));
        // Everything of one score stays on its row's band.
        const text_fit::Box band(x - 68.0f, y + 2.0f, 580.0f, 114.0f);
        freetype::easy_print(53, x - 51.0f, y + 45.0f, Globals::Library.FormatText("stats_ranking", int(i) + 1));
        // An entry without an image still gets its texts.
        if (entry.image)
            ResourceControl::GlobalResources.RenderImage(entry.image, int(x), int(y), 0, COLOR_WHITE, 1.0f, false);
        if (entry.victory) {
            SetColor(COLOR_YELLOW);
            freetype::easy_print(12, x + 205.0f, y + 97.0f, Text("victory"));
            SetColor(COLOR_WHITE);
        }
        if (entry.advancedContent) {
            SetColor(COLOR_YELLOW);
            freetype::easy_print(12, x + 430.0f, y + 97.0f, Text("advanced"));
            SetColor(COLOR_WHITE);
        }
        freetype::easy_printCenter(24, x + 350.0f, y + 1.0f, entry.name);
        freetype::easy_printCenter(14, x + 350.0f, y + 38.0f,
                                   Globals::Library.FormatText("scorelist_score", entry.score));
        freetype::easy_printCenter(14, x + 350.0f, y + 62.0f,
                                   Globals::Library.FormatText("scorelist_sector", entry.sector));
        // Anything but 1 or 2 is shown as the first difficulty, which also keeps the index inside
        // the array.
        const int difficulty = entry.difficulty == 1 || entry.difficulty == 2 ? entry.difficulty : 0;
        freetype::easy_printCenter(14, x + 350.0f, y + 85.0f, Text(DIFFICULTIES[difficulty]));
        if (int(i) == highscore) {
            SetColor(COLOR_YELLOW);
            freetype::easy_print(12, x + 200.0f, y + 48.0f, Text("new_score"));
            SetColor(COLOR_WHITE);
        }
    }
}

// Keeps the hover state that MouseClick relies on. While the ship list is open it takes all
// movement, and the controls beneath it are not updated.
void ScoreKeeper::MouseMove(int mX, int mY)
{
    if (shipSelect.bOpen) {
        shipSelect.MouseMove(mX, mY);
        return;
    }
    closeButton.MouseMove(mX, mY, false);
    leftButtons[activatedLeft ? 1 : 0].MouseMove(mX, mY, false);
    rightButtons[activatedRight ? 1 : 0].MouseMove(mX, mY, false);
    // The hidden tabs lose any hover they had.
    leftButtons[activatedLeft ? 0 : 1].MouseMove(-1, -1, false);
    rightButtons[activatedRight ? 0 : 1].MouseMove(-1, -1, false);

    // Both are cleared on each move, so the side that is not showing its icons keeps no highlight.
    selectedAch = -1;
    selectedShipAch = -1;
    if (activatedRight) selectedAch = HoveredIcon(achievements, mX, mY);
    if (activatedLeft) {
        for (GenericButton *button : buttons) button->MouseMove(mX, mY, false);
        selectedShipAch = HoveredIcon(shipAchievements, mX, mY);
    }
}

// The coordinates are not used: a click acts on whatever the last MouseMove left hovered.
void ScoreKeeper::MouseClick(int, int)
{
    if (shipSelect.bOpen) {
        shipSelect.MouseClick();
        // -1 means nothing has been picked yet, and the list stays open. On a pick, the ship is
        // stored before SetupTopShip reads it.
        const int picked = shipSelect.GetSelection();
        if (picked != -1) {
            selectedShip = picked;
            SetupTopShip(shipSelect.currentType);
            shipSelect.Close();
        }
        return;
    }

    // Assigned on each click that reaches this point, so a later click elsewhere clears an earlier
    // close request.
    gotCloseEvent = closeButton.Hovering();
    if (rightButtons[activatedRight ? 1 : 0].Hovering()) activatedRight = !activatedRight;
    if (leftButtons[activatedLeft ? 1 : 0].Hovering()) activatedLeft = !activatedLeft;

    if (!activatedLeft) return;
    if (leftButton.Hovering()) {
        CycleShip(-1);
    } else if (rightButton.Hovering()) {
        CycleShip(1);
    } else if (listButton.Hovering()) {
        shipSelect.Open(selectedShip, selectedLayout);
    } else {
        TextButton *layouts[3] = {&typeA, &typeB, &typeC};
        for (int layout = 0; layout < 3; layout++) {
            if (!layouts[layout]->Hovering()) continue;
            selectedLayout = layout;
            // The ship is unchanged, so its icons still hold and only the type buttons need
            // refreshing.
            CheckTypes();
            break;
        }
    }
}

// Returns true when the key was used up here. An open list claims every key, even one it has no
// use for; the top scores view claims none.
bool ScoreKeeper::KeyDown(int sym)
{
    if (shipSelect.bOpen) {
        shipSelect.KeyDown(sym);
        if (sym == KEY_ESCAPE) shipSelect.Close();
        return true;
    }
    if (!activatedLeft) return false;
    switch (sym) {
    case KEY_LEFT:
        CycleShip(-1);
        return true;
    case KEY_RIGHT:
        CycleShip(1);
        return true;
    case KEY_UP:
    case KEY_DOWN:
        // With no type button to press there is no other layout to go to, and the key is left to
        // the caller.
        if (!typeA.GetActive() && !typeB.GetActive() && !typeC.GetActive()) return false;
        // Adding 2 modulo 3 is one step back without a negative remainder: down from layout 0
        // gives 2, up from layout 2 gives 0.
        selectedLayout = (selectedLayout + (sym == KEY_UP ? 1 : 2)) % 3;
        CheckTypes();
        return true;
    default:
        return false;
    }
}
