/*
 * Runs the key-binding page of the options: four numbered tabs, rows of hotkey buttons and a
 * dialog that resets the bindings. OnInit builds the rows from the table in Settings, and OnLoop
 * reads the key names of the page on show back from Settings, so a new or reset binding appears
 * without any notice. A button's state is 0 at rest, 1 under the mouse and 2 while it waits for a
 * key. MouseMove sets the hover that MouseClick acts on, MouseClick puts a button into state 2,
 * and KeyDown hands it the key. The index in selectedButton has to agree with the button in state
 * 2, and it refers to the list of currentPage.
 */
#include "UserInterface/OptionsScreen.h"

#include "UserInterface/WindowFrame.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <cmath>

namespace {

const int CAPTION_FONT = 12;
const int DESC_FONT = 13;
const int TITLE_FONT = 63;
const int TAB_FONT = 62;
const int BUTTON_W = 105;
const int BUTTON_H = 25;
// The two columns of a page and the rows' spacing.
const int LEFT_X = 480;
const int RIGHT_X = 920;
const int FIRST_Y = 150;
const int ROW_STEP = 40;
const int TAB_X = 939;
const int TAB_STEP = 66;
const int TAB_Y = 83;

const GL_Color WHITE(1, 1, 1, 1);

}  // namespace

/*------------------------------ ControlButton -----------------------------*/

ControlButton::ControlButton(Point pos, const std::string &name)
    : rect(pos.x, pos.y, BUTTON_W, BUTTON_H), value(name), desc("", true)
{
}

// The width is measured once here so that OnRender can right-align the text without measuring it
// per frame. A text 100 pixels wide beside a button at x 480 starts at 375 and ends at 475, 5
// pixels short of the button.
void ControlButton::SetDesc(const TextString &text)
{
    desc = text;
    descLength = static_cast<int>(freetype::easy_measurePrintLines(DESC_FONT, 0, 0, 1000, desc.GetText()).x);
}

void ControlButton::OnLoop()
{
    // Key code 0 stands for an unbound hotkey, shown as dashes.
    key = Settings::GetHotkey(value) == 0 ? "----" : Settings::GetHotkeyName(value);
}

void ControlButton::OnRender()
{
    const GL_Color fill = state == 2 ? ScaledColor(COLOR_GRAY, 0.5f) : GL_Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 0.5f);
    CSurface::GL_DrawRect(rect.x, rect.y, rect.w, rect.h, fill);
    // Hovered and waiting buttons share the yellow outline; the grey fill and the prompt text tell
    // them apart.
    CSurface::GL_DrawRectOutline(rect.x, rect.y, rect.w, rect.h, ScaledColor(state == 0 ? COLOR_WHITE : COLOR_YELLOW),
                                 2.0f);
    const std::string caption = state == 2 ? Globals::Library.GetText("press_key") : key;
    freetype::easy_printCenter(CAPTION_FONT, rect.x + rect.w / 2 + 1, rect.y + 6, caption);
    freetype::easy_print(DESC_FONT, rect.x - descLength - 5, rect.y + 6, desc.GetText());
}

void ControlButton::MouseMove(int x, int y)
{
    // Mouse movement must not end the wait for a key; that takes a key, Close or
    // SetSelected(false).
    if (state == 2) return;
    // The comparisons are strict, so a button at x 480 with width 105 reacts from 481 to 584.
    const bool inside = x > rect.x && x < rect.x + rect.w && y > rect.y && y < rect.y + rect.h;
    state = inside ? 1 : 0;
}

void ControlButton::OnKeyDown(int keyCode)
{
    if (state != 2) return;
    Settings::SetHotkey(value, keyCode);
    // The button goes to rest even with the mouse over it; the next MouseMove brings the hover
    // back.
    state = 0;
}

void ControlButton::SetSelected(bool selected) { state = selected ? 2 : 0; }

// Assigns the same text again for the sake of the measurement, since the translated description
// has another width.
void ControlButton::OnLanguageChange() { SetDesc(desc); }

/*------------------------------ ControlsScreen ----------------------------*/

ControlsScreen::ControlsScreen() = default;

ControlsScreen::~ControlsScreen() = default;

void ControlsScreen::OnInit()
{
    // OnInit may run again on the same screen, and the frame is kept from the first time.
    if (!customBox) customBox = std::make_unique<WindowFrame>(130, 112, 1089, 500);

    defaultButton.OnInit(Point(160, 619), Point(165, 32), 4, TextString("button_defaults"), TITLE_FONT);
    defaultButton.SetBaseImage("optionsUI/defaults_base.png", Point(-23, -7), 165);
    defaultButton.SetAutoWidth(true, false, 3, 0);

    resetDialog.Close();
    resetDialog.SetText(TextString("confirm_reset_keys"), 300, true, TextString("", true), TextString("", true));

    for (int i = 0; i < 4; ++i) {
        // Tabs start at 939, 1005, 1071 and 1137. The first rectangles, 74 wide, overlap their
        // neighbours by 8 pixels, while the second ones do not: 944 to 1008, then 1010 to 1074.
        const int x = TAB_X + TAB_STEP * i;
        pageButtons[i].OnInit("optionsUI/tab_page", Globals::Rect{x, TAB_Y, 74, 29},
                              Globals::Rect{x + 5, TAB_Y, 64, 29}, false);
        // The tab of the page on show is the inactive one; MouseClick keeps this true when the
        // page changes.
        pageButtons[i].SetActive(i != 0);
    }
    currentPage = 0;

    // Built afresh, so the lists never outgrow the hotkey table however
    // often the options open.
    selectedButton = -1;
    const HotkeyPages &table = Settings::GetHotkeys();
    for (int page = 0; page < 4; ++page) {
        std::vector<ControlButton> &list = buttons[page];
        list.clear();
        const int n = static_cast<int>(table[page].size());
        // The second page puts one entry fewer on the left.
        const int h = (n + 1) / 2 - (page == 1 ? 1 : 0);
        // With 9 entries h is 5, so entry 5 opens the right column at y 150. On the second page h
        // is 4 and the right column takes 5. An empty page runs no iteration, even where h comes
        // out as -1.
        for (int j = 0; j < n; ++j) {
            const Point pos = j < h ? Point(LEFT_X, FIRST_Y + ROW_STEP * j) : Point(RIGHT_X, FIRST_Y + ROW_STEP * (j - h));
            const std::string &name = table[page][j].name;
            list.emplace_back(pos, name);
            list.back().SetDesc(TextString("hotkey_" + name));
        }
    }
}

// Cancels a pending key capture and leaves the binding as it was. It looks the button up in the
// current page, so it has to run before currentPage changes.
void ControlsScreen::Close()
{
    if (selectedButton == -1) return;
    buttons[currentPage][selectedButton].state = 0;
    selectedButton = -1;
}

void ControlsScreen::OnLoop()
{
    for (ControlButton &button : buttons[currentPage]) button.OnLoop();
}

void ControlsScreen::OnLanguageChange()
{
    for (auto &list : buttons) {
        for (ControlButton &button : list) button.OnLanguageChange();
    }
}

// Returns true just for an Escape that cancelled a capture or closed the dialog. A key that was
// assigned to a button still returns false.
bool ControlsScreen::KeyDown(int key)
{
    if (key == SDLK_ESCAPE) {
        // A waiting button takes precedence over the dialog. Escape is consumed here before it
        // reaches the button, so it cannot be bound while selectedButton is set.
        if (selectedButton != -1) {
            Close();
            return true;
        }
        if (resetDialog.bOpen) {
            resetDialog.Close();
            return true;
        }
    }
    // Shift is a modifier of other hotkeys, never one of its own.
    if (key == SDLK_RSHIFT || key == SDLK_LSHIFT) return false;
    for (ControlButton &button : buttons[currentPage]) {
        if (button.state != 2) continue;
        button.OnKeyDown(key);
        // OnKeyDown has already put the button to rest, so the index must be cleared with it, or
        // Close would later act on a finished capture.
        selectedButton = -1;
        break;
    }
    return false;
}

void ControlsScreen::MouseMove(int x, int y)
{
    // While open, the dialog takes the mouse for itself, so nothing beneath it changes its hover.
    if (resetDialog.bOpen) {
        resetDialog.MouseMove(x, y);
        return;
    }
    for (Button &tab : pageButtons) tab.MouseMove(x, y, false);
    for (ControlButton &button : buttons[currentPage]) button.MouseMove(x, y);
    defaultButton.MouseMove(x, y, false);
}

void ControlsScreen::MouseClick(int x, int y)
{
    if (resetDialog.bOpen) {
        resetDialog.MouseClick(x, y);
        // The dialog was open before this click, so finding it closed means the click answered it,
        // and a confirmed reset runs once.
        if (!resetDialog.bOpen && resetDialog.GetResult()) Settings::ResetHotkeys();
        return;
    }
    // From here on the click goes by the hover left by the last MouseMove; the coordinates serve
    // the dialog alone.
    for (int i = 0; i < 4; ++i) {
        if (!pageButtons[i].Hovering()) continue;
        // The capture ends and the old tab is reactivated while currentPage still names the old
        // page.
        Close();
        pageButtons[currentPage].SetActive(true);
        currentPage = i;
        pageButtons[i].SetActive(false);
        return;
    }
    std::vector<ControlButton> &list = buttons[currentPage];
    for (size_t j = 0; j < list.size(); ++j) {
        if (!list[j].GetHovering()) continue;
        // Deselecting comes first: were the same button clicked again, the other order would leave
        // it at rest while selectedButton still pointed to it.
        if (selectedButton != -1) list[selectedButton].SetSelected(false);
        list[j].SetSelected(true);
        selectedButton = static_cast<int>(j);
    }
    if (defaultButton.Hovering()) resetDialog.Open();
}

void ControlsScreen::OnRender()
{
    // Read once, so that setting and removing the tint stay paired within the frame.
    const bool dimmed = resetDialog.bOpen;
    if (dimmed) CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 0.5f, 1.0f));

    if (customBox) customBox->Draw(128);

    // The header tab: its middle column stretches under the title.
    GL_Texture *tab = ResourceControl::GlobalResources.GetImageId("box_options_configure_tab.png");
    const std::string title = Globals::Library.GetText("configure_controls_tab");
    // With a title 200 pixels wide, the middle piece covers 162 to 346 and the right piece starts
    // at T + 146 = 346. The title runs from 154 to 354, reaching 8 pixels into both end pieces.
    const int T = static_cast<int>(std::lround(freetype::easy_measurePrintLines(TITLE_FONT, 0, 0, 999, title).x));
    if (tab && tab->width_ > 0) {
        const float w = static_cast<float>(tab->width_), h = static_cast<float>(tab->height_);
        // Texture coordinates are fractions of the image width: columns 0 to 39 form the left
        // piece, the single column 39 to 40 is stretched, and 40 to 91 form the right piece.
        CSurface::GL_BlitImagePartial(tab, 123, 70, 39, h, 0.0f, 39 / w, 0.0f, 1.0f, 1.0f, WHITE, false);
        CSurface::GL_BlitImagePartial(tab, 162, 70, static_cast<float>(T - 16), h, 39 / w, 40 / w, 0.0f, 1.0f, 1.0f,
                                      WHITE, false);
        CSurface::GL_BlitImagePartial(tab, static_cast<float>(T + 146), 70, 51, h, 40 / w, 91 / w, 0.0f, 1.0f, 1.0f,
                                      WHITE, false);
    }
    CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
    {
        // The dark title is read only on the tab image's pale strip: from
        // its column 28, rows 10 to 40, through the stretched column, to 14
        // columns into the right piece.
        const text_fit::Box strip(123 + 28, 70 + 10, static_cast<float>(T + 9), 30);
        freetype::easy_print(TITLE_FONT, 154, 81, title);
    }
    // The draw colour is shared state, so it returns to white before the buttons are drawn.
    CSurface::GL_SetColor(WHITE);

    for (ControlButton &button : buttons[currentPage]) button.OnRender();
    defaultButton.OnRender();

    for (int i = 0; i < 4; ++i) {
        pageButtons[i].OnRender();
        CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
        // The number goes on after its tab so that it lies on top; 37 is half the tab's width of
        // 74.
        freetype::easy_printCenter(TAB_FONT, TAB_X + TAB_STEP * i + 37, TAB_Y + 7, std::to_string(i + 1));
        CSurface::GL_SetColor(WHITE);
    }
    // The system pages number the extra systems, which needs a word.
    if (currentPage > 1) {
        // The note stands in the row of the page's buttons, under the frame
        // and right of the defaults button.
        const Globals::Rect frame = customBox ? customBox->GetRect() : Globals::Rect{130, 112, 1089, 500};
        const int left = defaultButton.position.x + defaultButton.GetSize().x;
        const int top = frame.y + frame.h;
        const text_fit::Box row(static_cast<float>(left), static_cast<float>(top),
                                static_cast<float>(frame.x + frame.w - left),
                                static_cast<float>(defaultButton.position.y + defaultButton.GetSize().y - top));
        freetype::easy_print(CAPTION_FONT, 467, 625, Globals::Library.GetText("power_note"));
    }

    if (dimmed) {
        // The tint comes off before the dialog is drawn, which keeps the dialog bright over the
        // dimmed page.
        CSurface::GL_RemoveColorTint();
        resetDialog.OnRender();
    }
}
