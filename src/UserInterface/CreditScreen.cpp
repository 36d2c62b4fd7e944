/*
 * Moves a long column of text rows up the screen and draws those within view. Start loads the
 * file's lines and sets the starting offset and pause; after that OnRender calls UpdateTime to
 * advance pausing and scroll, then DrawRows under a translation by scroll. Rows have fixed y
 * positions, except that the closing rows and the end tested by Done shift down with the number of
 * file lines. Start must come before the first OnRender, because it also resets lastValidCredit,
 * which otherwise moves forward only.
 */
#include "UserInterface/CreditScreen.h"

#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <quarn/misc.h>

namespace {

const char *const BACKGROUND = "stars/bg_darknebula.png";
const char *const CREDITS_FILE = "data/credits.txt";

// A row is drawn while -50 < y + scroll < 720.
const int SCREEN_TOP = -50;
const int SCREEN_BOTTOM = 720;
const int CENTRE_X = 640;
// The roll halts once, for STOP_TIME seconds, after one screen height.
const float STOP_SCROLL = -720.0f;
const float STOP_TIME = 3.0f;
const float SCROLL_STEP = 3.5f;
const float TIME_STEP = 0.0625f;

// The file's lines, three to a row of 40 pixels, then the closing rows
// 100 pixels below the last of them.
const int FILE_ROWS_Y = 3736;
const int FILE_ROW_HEIGHT = 40;
const int FILE_COLUMN_X[3] = {270, 640, 1010};
const int FILE_FONT = 14;
const int CLOSING_Y = 3836;
// Done once the roll is this far past the top of the closing rows' start.
const int DONE_MARGIN = 4266;

enum RowKind { ONE_LINE, LINES };

// A text row: its y, font, the text id, and how it is drawn (the wrap
// width for LINES).
struct Row {
    int y;
    int font;
    const char *id;
    RowKind kind;
    // Ignored for ONE_LINE rows, which is why they carry 0.
    int wrap;
};

// Everybody's roll, between the victory's thanks and the file's lines.  The
// nine name entries (credits_maker, credits_name_N, credits_loc_firm) are
// texts like the others.
const Row MAIN_ROWS[] = {
    {775, 14, "game_from", ONE_LINE, 0},
    {815, 18, "credits_maker", ONE_LINE, 0},
    {925, 14, "created_by", ONE_LINE, 0},
    {965, 18, "credits_name_1", ONE_LINE, 0},
    {1075, 14, "addition_code", ONE_LINE, 0},
    {1115, 18, "credits_name_2", ONE_LINE, 0},
    {1205, 14, "music_by", ONE_LINE, 0},
    {1245, 18, "credits_name_3", ONE_LINE, 0},
    {1335, 14, "writing_by", ONE_LINE, 0},
    {1375, 18, "credits_name_4", ONE_LINE, 0},
    {1460, 14, "guest_writer", ONE_LINE, 0},
    {1500, 18, "credits_name_5", ONE_LINE, 0},
    {1590, 14, "additional_art", ONE_LINE, 0},
    {1630, 18, "credits_name_6", ONE_LINE, 0},
    {1720, 14, "editing", ONE_LINE, 0},
    {1760, 18, "credits_name_7", ONE_LINE, 0},
    {1850, 14, "additional_testing", ONE_LINE, 0},
    {1890, 18, "family_friends", LINES, 750},
    {2090, 18, "credits_loc_firm", LINES, 750},
    {2180, 14, "credits_loc_project", LINES, 750},
    {2220, 18, "credits_loc_project_names", LINES, 750},
    {2320, 14, "credits_loc_fr", LINES, 750},
    {2360, 18, "credits_loc_fr_names", LINES, 750},
    {2460, 14, "credits_loc_it", LINES, 750},
    {2500, 18, "credits_loc_it_names", LINES, 750},
    {2600, 14, "credits_loc_de", LINES, 750},
    {2640, 18, "credits_loc_de_names", LINES, 750},
    {2706, 14, "credits_loc_es", LINES, 750},
    {2746, 18, "credits_loc_es_names", LINES, 750},
    {2846, 14, "credits_loc_pl", LINES, 750},
    {2886, 18, "credits_loc_pl_names", LINES, 750},
    {2986, 14, "credits_loc_pt_BR", LINES, 750},
    {3026, 18, "credits_loc_pt_BR_names", LINES, 750},
    {3126, 14, "credits_loc_ru", LINES, 750},
    {3166, 18, "credits_loc_ru_names", LINES, 750},
    {3366, 14, "credits_loc_ja", LINES, 750},
    {3406, 18, "credits_loc_ja_84", LINES, 750},
    {3456, 18, "credits_loc_ja_names", LINES, 750},
    {3656, 14, "kickstarter", LINES, 750},
};

// Offsets from the closing rows' start.
const Row CLOSING_ROWS[] = {
    {0, 12, "third_party", ONE_LINE, 0},   {40, 12, "folder", ONE_LINE, 0},
    {120, 12, "bass", ONE_LINE, 0},        {170, 12, "rapidxml", ONE_LINE, 0},
    {220, 12, "freetype", ONE_LINE, 0},    {320, 12, "font_halflife", ONE_LINE, 0},
    {370, 12, "font_dotgothic", ONE_LINE, 0},
};

// Takes the row's untranslated y. The margin of 50 above the top keeps a row until it has moved
// well out; a text taller than that vanishes while its lower part is still in view.
bool OnScreen(int y, float scroll) { return y + scroll > SCREEN_TOP && y + scroll < SCREEN_BOTTOM; }

void DrawText(int y, int font, RowKind kind, int wrap, const std::string &text)
{
    if (kind == ONE_LINE) {
        freetype::easy_printCenter(font, CENTRE_X, y, text);
    } else {
        freetype::easy_printNewlinesCentered(font, CENTRE_X, y, wrap, text);
    }
}

}  // namespace

CreditScreen::CreditScreen() {}

// Blank lines within the text are kept as empty entries, so they hold their place in the three
// columns. "a\r\n\r\nb\n" gives "a", "" and "b"; an empty text gives no entries.
std::vector<std::string> CreditScreen::SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        // A last line without LF runs to the end of the text, and next then ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// Three names give A, comma text, B, "and" text, C; two names get just the "and" text, and a
// single name stands alone. No spaces are added here, so they have to be part of the translated
// texts.
std::string CreditScreen::JoinCrew(const std::vector<std::string> &names)
{
    std::string joined;
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i) {
        joined += names[i];
        if (i + 2 < count) {
            joined += Globals::Library.GetText("crewlist_comma");
        } else if (i + 2 == count) {
            joined += Globals::Library.GetText("crewlist_and");
        }
    }
    return joined;
}

void CreditScreen::Start(const std::string &ship, const std::vector<std::string> &crewNames)
{
    creditNames.clear();
    // The loaded buffer belongs to the caller and is freed with delete[] once split. If the file
    // cannot be loaded, the list stays empty and the closing rows start at 3836.
    if (char *text = ResourceControl::GlobalResources.LoadFile(CREDITS_FILE)) {
        creditNames = SplitLines(text);
        delete[] text;
    }
    shipName = ship;
    scroll = 0.0f;
    scrollSpeed = 1.0f;
    if (!shipName.empty()) {
        crewString = JoinCrew(crewNames);
        // Five seconds of standing still, the first of which UpdateTime uses for the fade.
        pausing = 5.0f;
    } else {
        // At -70 the first main row, y 775, already stands at 705, just inside the lower limit of
        // 720, so the roll does not open on an empty screen.
        scroll = -70.0f;
        pausing = 0.0f;
    }
    lastValidCredit = 0;
}

bool CreditScreen::Done()
{
    const int lineRows = int(creditNames.size()) / 3;
    // With 30 file lines the limit is -(4266 + 400) = -4666. The last closing row, at 3836 + 400 +
    // 370 = 4606, is then at -60, beyond the upper drawing limit of -50.
    return scroll < float(-(DONE_MARGIN + FILE_ROW_HEIGHT * lineRows));
}

void CreditScreen::MouseClick(int, int) {}

void CreditScreen::MouseUp(int, int) {}

// Advances the clock first and the scroll second, and returns the opacity worked out from the
// pause before this frame's step.
float CreditScreen::UpdateTime()
{
    // The roll plays without any input, so the idle timer is restarted on each frame.
    reset_idle_timer();
    MouseControl::Mouse.Reset();

    // A victory's roll fades in during the first of its five still seconds.
    const float alpha = pausing > 4.0f ? 5.0f - pausing : 1.0f;

    bg = ResourceControl::GlobalResources.GetImageId(BACKGROUND);
    CSurface::GL_DisableBlend();
    ResourceControl::GlobalResources.RenderImage(bg, 0, 0, 0, GL_Color(0.5f, 0.5f, 0.5f, 1.0f), alpha, false);
    CSurface::GL_EnableBlend();

    const float speed = CFPS::FPSControl.GetSpeedFactor();
    // Both the pause and the movement are multiplied by scrollSpeed, so a higher value shortens
    // the halts as well.
    pausing -= speed * TIME_STEP * scrollSpeed;
    if (pausing < 0.0f) {
        const float before = scroll;
        scroll -= speed * SCROLL_STEP * scrollSpeed;
        // The roll is set to exactly -720 even if the step overshot it. On the next moving frame
        // before equals STOP_SCROLL and the strict test fails, so the halt does not repeat.
        if (before > STOP_SCROLL && scroll <= STOP_SCROLL) {
            scroll = STOP_SCROLL;
            pausing = STOP_TIME;
        }
    }
    return alpha;
}

void CreditScreen::OnRender()
{
    const float alpha = UpdateTime();
    CSurface::GL_PushMatrix();
    // The fraction is dropped to move the texts by whole pixels; scroll itself keeps it, so slow
    // movement still adds up.
    CSurface::GL_Translate(0.0f, float(int(scroll)));
    CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, alpha));
    DrawRows();
    CSurface::GL_PopMatrix();
}

void CreditScreen::DrawRows()
{
    if (!shipName.empty()) {
        const Row thanks[] = {
            {150, 14, "thank_ship", ONE_LINE, 0},
            {270, 14, "thank_crew", ONE_LINE, 0},
            {510, 14, "credit_victory", LINES, 750},
        };
        for (const Row &row : thanks) {
            if (OnScreen(row.y, scroll)) DrawText(row.y, row.font, row.kind, row.wrap, Globals::Library.GetText(row.id));
        }
        // The ship's name and the crew list are finished strings rather than text ids, so they are
        // drawn apart from the table.
        if (OnScreen(190, scroll)) DrawText(190, 20, ONE_LINE, 0, shipName);
        if (OnScreen(310, scroll)) DrawText(310, 18, LINES, 900, crewString);
    }
    for (const Row &row : MAIN_ROWS) {
        if (OnScreen(row.y, scroll)) DrawText(row.y, row.font, row.kind, row.wrap, Globals::Library.GetText(row.id));
    }
    if (!DrawFileLines()) return;
    const int closing = CLOSING_Y + FILE_ROW_HEIGHT * (int(creditNames.size()) / 3);
    for (const Row &row : CLOSING_ROWS) {
        const int y = closing + row.y;
        if (OnScreen(y, scroll)) DrawText(y, row.font, row.kind, row.wrap, Globals::Library.GetText(row.id));
    }
}

// Begins at the first line that was visible last time, which spares the loop the lines that have
// already left the top.
bool CreditScreen::DrawFileLines()
{
    const int count = int(creditNames.size());
    int lastDrawn = -1;
    for (int i = lastValidCredit; i < count; ++i) {
        const int y = FILE_ROWS_Y + FILE_ROW_HEIGHT * (i / 3);
        if (!OnScreen(y, scroll)) {
            // Rows go down the screen in order, so the first hidden line after a drawn one is
            // below the bottom, and so are the rest.
            if (lastDrawn != -1) break;
            continue;
        }
        if (lastDrawn == -1) lastValidCredit = i;
        freetype::easy_printCenter(FILE_FONT, FILE_COLUMN_X[i % 3], y, creditNames[i]);
        lastDrawn = i;
    }
    // Also true when no line is in view, before the lines arrive or after they have gone; OnScreen
    // then decides about the closing rows.
    return lastDrawn == -1 || lastDrawn == count - 1 || lastDrawn == 0;
}
