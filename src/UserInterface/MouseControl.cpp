// The game's cursor: per-frame mode and tooltip, the hover delay, the image
// choice and the tooltip box.
#include "UserInterface/MouseControl.h"
#include "Utilities/TextFit.h"

#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cmath>

MouseControl MouseControl::Mouse;

namespace {

constexpr int kTitleFont = 13;

GL_Texture *Image(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

Pointf Measure(int font, int width, const std::string &text)
{
    // An absent title takes no room.
    if (text.empty()) return Pointf(0.0f, 0.0f);
    return freetype::easy_measurePrintLines(font, 0.0f, 0.0f, width, text);
}

}  // namespace

// The point (-1, -1) in staticTooltip means that there is none, and the tooltip follows the
// cursor.
MouseControl::MouseControl() : position(-1, -1), staticTooltip(-1, -1) {}

void MouseControl::OnInit()
{
    graphics_show_mouse_pointer(0);
    validPointer = Image("mouse/pointerValid.png");
    invalidPointer = Image("mouse/pointerInvalid.png");
    selling = Image("mouse/mouse_scrap.png");
    openDoor = Animation("mouse/mouse_door_strip.png", 5, 0.65f, Pointf(0.0f, 0.0f), 160, 32, 0, 5);
    openDoor.Start(true);
    openDoor.SetLoop(true, 0.5f);
}

// Clears what callers request for a frame. The hover timer, lastValid and lastTooltipText survive,
// because they compare one frame with the next; a mode or tooltip that is to stay has to be
// requested again after this.
void MouseControl::Reset()
{
    valid = false;
    newHover = false;
    bSellingStuff = false;
    bHideMouse = false;
    bForceTooltip = false;
    animateDoor = 0;
    iTeleporting = 0;
    iMindControlling = 0;
    aiming_required = 0;
    iHacking = 0;
    tooltip.clear();
    tooltipTitle.clear();
    overrideTooltipWidth = -1;
    staticTooltip = Point(-1, -1);
}

// At a speed factor of 1 a still cursor adds 0.0625 a call, so the timer passes OnRender's 0.15 on
// the third call, at 0.1875. From 0.2 on, a move no longer restarts it as long as there is a
// tooltip. Since tooltip is read here, calling this between Reset and the new requests would make
// each move restart the delay.
void MouseControl::OnLoop()
{
    if (!bMoving) {
        tooltipTimer += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    } else if (tooltipTimer < 0.2f || tooltip.empty()) {
        tooltipTimer = 0.0f;
    }
    bMoving = false;
}

void MouseControl::SetPosition(int x, int y)
{
    const Point p(x, y);
    // Only a changed position counts as a move, so reporting the same point each frame lets the
    // delay run.
    if (p != position) bMoving = true;
    position = p;
}

// newHover is raised but not lowered here, so a later call without hover can't cancel the beep
// asked for earlier.
void MouseControl::SetValid(bool isValid, bool hover)
{
    valid = isValid;
    if (hover) newHover = true;
}

// Making lastValid agree hides the change from OnRender, which would otherwise beep.
void MouseControl::SetSilentValid()
{
    valid = true;
    lastValid = true;
}

void MouseControl::SetTooltip(const std::string &text)
{
    if (!text.empty()) tooltip = text;
    // lastTooltipText is what the last drawn tooltip showed. Asking for the same text again skips
    // the delay, so a visible tooltip doesn't vanish when the timer restarts.
    if (text == lastTooltipText) bForceTooltip = true;
}

void MouseControl::LoadTooltip(const std::string &name) { SetTooltip(Globals::Library.GetText("tooltip_" + name)); }

void MouseControl::SetTooltipTitle(const std::string &title)
{
    // The first title wins until Reset, while for the text the last non-empty one does.
    if (tooltipTitle.empty()) tooltipTitle = title;
}

void MouseControl::InstantTooltip() { bForceTooltip = true; }
void MouseControl::QueueStaticTooltip(Point p) { staticTooltip = p; }
void MouseControl::SetHideMouse(bool hide) { bHideMouse = hide; }

void MouseControl::ResetArmed()
{
    aiming_required = 0;
    iTeleporting = 0;
    iMindControlling = 0;
    iHacking = 0;
    animateDoor = 0;
}

// State 1 plays the door forwards, 2 backwards. The animation is restarted only when its direction
// has to turn, so repeating the call doesn't hold it at its first image.
void MouseControl::SetDoor(int state)
{
    if (state == 1 && openDoor.GetReverse()) openDoor.Start(true);
    if (state == 2 && !openDoor.GetReverse()) openDoor.StartReverse(true);
    animateDoor = state;
}

int MouseControl::GetTooltipFont() const { return Globals::Library.IsLanguage("ja") ? 10 : 12; }

Point MouseControl::MeasureTooltip(int width) const
{
    const Pointf title = Measure(kTitleFont, width, tooltipTitle);
    const Pointf text = Measure(GetTooltipFont(), width, tooltip);
    return Point(int(std::max(title.x, text.x)), int(title.y + text.y));
}

void MouseControl::RenderTooltip(Point p, bool)
{
    const bool hasTitle = !tooltipTitle.empty();
    const int width = overrideTooltipWidth > 0 ? overrideTooltipWidth : hasTitle ? 350 : 275;
    const Point size = MeasureTooltip(width);
    const int w = size.x + 27;
    const int h = size.y + 18 + (hasTitle ? 5 : 0);
    if (iHacking || iMindControlling) p.y += 10;
    // Kept on screen against the mouse, also for a static tooltip: too low,
    // it goes above the cursor; too far right, it ends at 1240.
    if (position.y + h > 670) {
        p.y -= position.y + h - 670;
        p.x += 16;
        // With the cursor at y 600, h at 100 and p.y at 622, the first step gives 592, where the
        // box would reach past the cursor; this one moves it to 490, so it ends 10 pixels above.
        if (p.y + h > position.y) p.y -= p.y + h - position.y + 10;
    }
    // A box 200 wide at x 1200 moves to 1040 and ends at 1240; if it was moved above the cursor
    // first, the extra 16 makes that 1256.
    if (position.x + w > 1260) p.x -= position.x + w - 1240;

    // The tooltip's plate is its own box, laid over the screen's: what it
    // hides under it is no text of the screen's covered by an image.
    const text_fit::Box frame(float(p.x), float(p.y), float(w), float(h));
    CSurface::GL_DrawRect(float(p.x), float(p.y), float(w), float(h), GL_Color(0, 0, 0, 0.95f));
    CSurface::GL_DrawRectOutline(p.x, p.y, w, h, GL_Color(1, 1, 1, 1), 2.0f);
    CSurface::GL_SetColor(GL_Color(COLOR_WHITE.r / 255, COLOR_WHITE.g / 255, COLOR_WHITE.b / 255, COLOR_WHITE.a));
    if (hasTitle) {
        const Pointf title = freetype::easy_measurePrintLines(kTitleFont, 0.0f, 0.0f, width, tooltipTitle);
        freetype::easy_printAutoNewlines(kTitleFont, float(p.x + 15), float(p.y + 13), width, tooltipTitle);
        freetype::easy_printAutoNewlines(GetTooltipFont(), float(p.x + 15), float(p.y + 11) + title.y + 5.0f, width,
                                         tooltip);
    } else {
        freetype::easy_printAutoNewlines(GetTooltipFont(), float(p.x + 15), float(p.y + 11), width, tooltip);
    }
    CSurface::GL_SetColor(GL_Color(1, 1, 1, 1));
}

void MouseControl::OnRender()
{
    if (bHideMouse) return;
    // Beeps on the change to valid, or on a new hover while it was valid already, as when the
    // cursor passes from one button straight to the next.
    if (valid && (!lastValid || newHover)) SoundControl::Sounds.PlaySoundMix("hoverBeep", -1.0f, false);
    lastValid = valid;

    // Door mode draws the animation alone: it returns before the tooltip and the icons.
    if (animateDoor > 0) {
        openDoor.Update();
        openDoor.SetPosition(position);
        openDoor.OnRender(1.0f, GL_Color(1, 1, 1, 1), false);
        return;
    }

    GL_Texture *icon = nullptr;
    GL_Texture *addition = nullptr;
    // The order of these tests is the priority when several modes are set; the plain pointer comes
    // last.
    if (iMindControlling != 0) {
        // The image named "valid" belongs to the not-valid state.
        icon = Image(valid ? "mouse/mouse_mind.png" : "mouse/mouse_mind_valid.png");
    } else if (iTeleporting != 0) {
        const std::string way = iTeleporting == 2 ? "in" : "out";
        icon = Image("mouse/mouse_teleport_" + way + (valid ? "1.png" : "2.png"));
    } else if (iHacking != 0) {
        icon = Image("mouse/mouse_hacking.png");
    } else if (bSellingStuff) {
        icon = selling;
    } else if (aiming_required >= 1) {
        const int a = aiming_required;
        // Numbers 1 to 4 use the first set of images, higher ones the second, counted from 1
        // again: 6 gives mouse_crosshairs3_2.
        icon = Image(a <= 4 ? "mouse/mouse_crosshairs2_" + std::to_string(a) + ".png"
                            : "mouse/mouse_crosshairs3_" + std::to_string(a - 4) + ".png");
        addition = Image(valid     ? "mouse/mouse_crosshairs.png"
                         : a <= 4 ? "mouse/mouse_crosshairs_valid.png"
                                  : "mouse/mouse_crosshairs_valid2.png");
    } else {
        icon = valid ? validPointer : invalidPointer;
    }

    if ((bForceTooltip || tooltipTimer > 0.15f) && !tooltip.empty()) {
        lastTooltipText = tooltip;
        RenderTooltip(staticTooltip.x != -1 && staticTooltip.y != -1 ? staticTooltip : position + Point(0, 22), false);
    } else {
        // Once nothing is shown, no text may count as still visible, or SetTooltip would force it
        // without the delay.
        lastTooltipText.clear();
    }

    const GL_Color white(1, 1, 1, 1);
    // The pointer is no part of the screen's layout: it passes over texts.
    const text_fit::Box pointer(float(position.x), float(position.y), 32.0f, 32.0f);
    // A missing image would blit as a white square.
    if (icon) {
        CSurface::GL_BlitPixelImage(icon, float(position.x), float(position.y), 32.0f, 32.0f, 0.0f, white, false);
    }
    if (addition) {
        CSurface::GL_BlitPixelImage(addition, float(position.x), float(position.y), 32.0f, 32.0f, 0.0f, white, false);
    }
    lastIcon = icon;
    lastAddition = addition;
    lastPosition = position;
}
