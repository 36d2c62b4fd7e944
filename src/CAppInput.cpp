// Routing of input: the language chooser while it is open, else the title
// screen while it is open, else the in-game interface.  Positions arrive in
// display pixels and leave in game pixels.
#include "CApp.h"

#include "Gameplay/World/WorldManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Settings.h"

void CApp::OnEvent(const InputEvent *event)
{
    CEvent::OnEvent(event);
}

// Keys the game does not know arrive as 0 and are dropped before the hotkey tests, so they cannot
// match a binding that holds 0. Autofire is tested ahead of the screens and so switches on
// whichever of them has the input.
void CApp::OnKeyDown(int key)
{
    if (key == 0) return;
    if (key == Settings::GetHotkey("force_autofire")) Settings::SetModifier(true);
    if (langChooser.bOpen) return;
    if (menu.bOpen) {
        menu.OnKeyDown(key, shift_held);
        return;
    }
    // The pause key is not used up here: after SpaceBar, the interface and then the world still
    // receive it as an ordinary key.
    if (key == Settings::GetHotkey("pause")) gui->SpaceBar();
    gui->KeyDown(key, shift_held);
    world->KeyDown(key);
}

void CApp::OnKeyUp(int key)
{
    if (key == 0) return;
    // This runs even while the chooser or the title screen is open; otherwise a key released there
    // would leave the modifier on.
    if (key == Settings::GetHotkey("force_autofire")) Settings::SetModifier(false);
    if (!InChooserOrMenu()) gui->KeyUp(key);
}

void CApp::OnTextInput(int ch)
{
    if (langChooser.bOpen) return;
    if (menu.bOpen) {
        menu.OnTextInput(ch);
    } else {
        gui->OnTextInput(ch);
    }
}

void CApp::OnTextEvent(TextEvent event)
{
    if (langChooser.bOpen) return;
    if (menu.bOpen) {
        menu.OnTextEvent(event);
    } else {
        gui->OnTextEvent(event);
    }
}

void CApp::OnMouseMove(int x, int y, int dx, int dy, bool left, bool right, bool middle)
{
    const Point p = TranslateMouse(x, y);
    // The shared position is kept current for whichever screen is open. On a 1920 pixel wide
    // display with an unscaled, centred picture, x = 1000 is stored as 1000 - 320 = 680.
    MouseControl::Mouse.SetPosition(p.x, p.y);
    if (langChooser.bOpen) langChooser.MouseMove(p.x, p.y);
}

void CApp::OnLButtonDown(int x, int y)
{
    const Point p = TranslateMouse(x, y);
    if (langChooser.bOpen) {
        langChooser.MouseClick(p.x, p.y);
    } else if (menu.bOpen) {
        menu.MouseClick(p.x, p.y);
    } else {
        gui->LButtonDown(p.x, p.y, shift_held);
    }
}

void CApp::OnLButtonUp(int x, int y)
{
    const Point p = TranslateMouse(x, y);
    if (langChooser.bOpen) return;
    if (menu.bOpen) {
        menu.MouseUp(p.x, p.y);
    } else {
        gui->LButtonUp(p.x, p.y, shift_held);
    }
}

void CApp::OnRButtonDown(int x, int y)
{
    const Point p = TranslateMouse(x, y);
    if (langChooser.bOpen) return;
    if (menu.bOpen) {
        menu.MouseRClick(p.x, p.y);
    } else {
        gui->RButtonDown(p.x, p.y, shift_held);
    }
}

// The title screen takes right presses but not releases, so both it and the chooser end the call
// here.
void CApp::OnRButtonUp(int x, int y)
{
    if (InChooserOrMenu()) return;
    const Point p = TranslateMouse(x, y);
    gui->RButtonUp(p.x, p.y, shift_held);
}

void CApp::OnMButtonDown(int x, int y)
{
    // The middle button pauses, in a run only.
    if (!InChooserOrMenu()) gui->SpaceBar();
}
