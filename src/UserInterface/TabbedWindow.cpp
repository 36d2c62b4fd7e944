/*
 * Shows one of several pages at a time, with a button for each page and one more that closes the
 * whole window. The windows, buttons and names lists run in parallel, so an index means the same
 * tab in all three, and currentTab picks the page that is drawn and receives input. Switching goes
 * through SetTab, which closes the old page and opens the new one. The buttons are owned and
 * deleted here; the pages are not.
 */
#include "UserInterface/TabbedWindow.h"

#include "Utilities/CSurface.h"

namespace {

const char *const TAB_BUTTON_FOLDER = "upgradeUI/Equipment/tabButtons/";

}  // namespace

TabbedWindow::TabbedWindow(int buttonType_, Point loc) : buttonType(buttonType_)
{
    // SetPosition reads buttonType to choose the closing button, so that field has to be set
    // beforehand, as the initialiser list does.
    SetPosition(loc);
    bFullFocus = true;
}

TabbedWindow::~TabbedWindow()
{
    for (Button *b : buttons) delete b;
}

// Null when there are no tabs or the chosen slot holds no page, so callers test the result.
FocusWindow *TabbedWindow::Current() const { return currentTab < windows.size() ? windows[currentTab] : nullptr; }

void TabbedWindow::AddWindow(const std::string &name, Button *button, FocusWindow *window)
{
    if (window) window->SetPosition(position);
    windows.push_back(window);
    // The button arrives with a place relative to the window and is given its absolute one, which
    // SetPosition relies on later. The window may be null, the button may not.
    button->SetLocation(Point(position.x + button->position.x, position.y + button->position.y));
    buttons.push_back(button);
    names.push_back(name);
}

void TabbedWindow::SetNewWindow(FocusWindow *window, int tab)
{
    if (tab < 0 || tab >= static_cast<int>(windows.size())) return;
    if (window) window->SetPosition(position);
    windows[tab] = window;
}

FocusWindow *TabbedWindow::GetWindow(int tab)
{
    if (tab < 0 || tab >= static_cast<int>(windows.size())) return nullptr;
    return windows[tab];
}

void TabbedWindow::ClearWindows()
{
    for (Button *b : buttons) delete b;
    buttons.clear();
    windows.clear();
    names.clear();
}

void TabbedWindow::SetTab(unsigned int tab)
{
    if (tab >= windows.size()) return;
    // The old page closes before the new one opens, so choosing the current tab again closes and
    // reopens its page.
    if (FocusWindow *old = Current()) old->Close();
    if (windows[tab]) windows[tab]->Open();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i == tab) continue;
        // The image depends on both tabs: with names a and b and tab 0 chosen, button 1 gets a_b.
        // The chosen tab's own button is not drawn, so it is skipped.
        buttons[i]->SetImageBase(TAB_BUTTON_FOLDER + names[tab] + "_" + names[i]);
    }
    currentTab = tab;
}

void TabbedWindow::Open()
{
    if (bOpen || buttons.empty()) return;
    FocusWindow::Open();
    SetTab(0);
}

void TabbedWindow::Close()
{
    if (FocusWindow *window = Current()) window->Close();
    FocusWindow::Close();
}

void TabbedWindow::SetPosition(Point p)
{
    const Point old = position;
    position = p;
    for (FocusWindow *window : windows) {
        if (window) window->SetPosition(p);
    }
    for (Button *b : buttons) {
        // Button places are already absolute, so they move by the difference: going from x = 10 to
        // x = 30 shifts each by 20.
        b->SetLocation(Point(b->position.x + (p.x - old.x), b->position.y + (p.y - old.y)));
    }
    if (buttonType == 0) {
        doneButton.OnInit(Point(p.x + 436, p.y + 471), Point(132, 32), 4, TextString("button_accept"), 63);
        doneButton.SetBaseImage("upgradeUI/buttons_accept_base.png", Point(-23, -7), 132);
    } else {
        doneButton.OnInit(Point(p.x + 468, p.y + 470), Point(103, 32), 4, TextString("button_close"), 63);
        doneButton.SetBaseImage("storeUI/store_close_base.png", Point(-23, -7), 103);
    }
    doneButton.SetAutoWidth(true, true, 3, 0);
}

void TabbedWindow::OnLoop()
{
    FocusWindow *current = Current();
    if (!current) return;
    current->OnLoop();
    bWindowLock = current->LockWindow();
    for (unsigned int i = 0; i < windows.size(); ++i) {
        // A page may have been opened by other code. Open then opens this window if it is closed,
        // which selects tab 0, and SetTab moves on to the page in question.
        if (windows[i] && windows[i]->bOpen && (i != currentTab || !bOpen)) {
            Open();
            SetTab(i);
        }
        buttons[i]->SetActive(!(bBlockClose || bTutorialMode || bWindowLock));
    }
    doneButton.SetActive(!(bBlockClose || bWindowLock));
}

void TabbedWindow::OnRender()
{
    FocusWindow *current = Current();
    if (!current) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(move.x), static_cast<float>(move.y));
    const bool popup = current->PriorityPopup();
    // A popup dims the other tab buttons to half. The tint has to go before the page is drawn, or
    // the popup would be dimmed too.
    if (popup) CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 0.5f, 1.0f));
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i != currentTab) buttons[i]->OnRender();
    }
    if (popup) CSurface::GL_RemoveColorTint();
    current->OnRender();
    if (!popup) doneButton.OnRender();
    CSurface::GL_PopMatrix();
}

void TabbedWindow::MouseMove(int mX, int mY)
{
    mX -= move.x;
    mY -= move.y;
    FocusWindow *current = Current();
    if (current) {
        current->MouseMove(mX, mY);
        if (current->PriorityPopup()) return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i != currentTab) buttons[i]->MouseMove(mX, mY, false);
    }
    doneButton.MouseMove(mX, mY, false);
}

void TabbedWindow::MouseClick(int mX, int mY)
{
    for (unsigned int i = 0; i < buttons.size(); ++i) {
        if (i != currentTab && buttons[i]->Hovering()) {
            SetTab(i);
            return;
        }
    }
    if (FocusWindow *current = Current()) {
        current->MouseClick(mX, mY);
        // A page that closes itself on a click takes the whole window with it.
        if (!current->bOpen) Close();
    }
    if (doneButton.Hovering()) Close();
}

void TabbedWindow::MouseUp(int mX, int mY)
{
    if (FocusWindow *current = Current()) current->MouseUp(mX, mY);
}

void TabbedWindow::MouseRightClick(int mX, int mY)
{
    if (FocusWindow *current = Current()) current->MouseRightClick(mX, mY);
}

void TabbedWindow::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
    for (unsigned int i = 0; i < buttons.size(); ++i) {
        if (i == currentTab) continue;
        buttons[i]->OnTouch(action, id, x, y, initialX, initialY);
        if (buttons[i]->bActivated) {
            SetTab(i);
            return;
        }
    }
    if (FocusWindow *current = Current()) current->OnTouch(action, id, x, y, initialX, initialY);
    doneButton.OnTouch(action, id, x, y, initialX, initialY);
    if (doneButton.bActivated) Close();
}

bool TabbedWindow::KeyDown(SDLKey sym)
{
    if (FocusWindow *current = Current()) current->KeyDown(sym);
    // The page sees the key first. bWindowLock holds what OnLoop last read from the page.
    if (sym == SDLK_ESCAPE && !bBlockClose && !bWindowLock) Close();
    return false;
}

bool TabbedWindow::KeyUp(SDLKey sym)
{
    if (FocusWindow *current = Current()) current->KeyUp(sym);
    return false;
}
