// The jump button: charge bar, ready and not-ready looks, the pull-out panel
// of the two systems a jump needs, and the engines-destroyed callout.
#include "UserInterface/ZarvelButton.h"

#include "CEvent.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/WarningMessage.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int BAR_WIDTH = 74;
constexpr int BAR_HEIGHT = 29;
constexpr int GAME_HEIGHT = 720;
// The boss-fight clip area of the engines callout.
constexpr int CLIP_SIZE = 500;

bool SameColor(GL_Color a, GL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Taking the pointer by reference lets the slot itself become null, so a second call on the same
// slot does nothing.
void Destroy(GL_Primitive *&primitive)
{
    if (primitive) CSurface::GL_DestroyPrimitive(primitive);
    primitive = nullptr;
}

// Puts a fresh image of the button's set at `at` in `slot`, freeing what was there.
void SetImage(GL_Primitive *&slot, const std::string &name, Point at)
{
    Destroy(slot);
    slot = ResourceControl::GlobalResources.CreateImagePrimitive("buttons/Zarvel/" + name, at.x, at.y, 0,
                                                                 GL_Color(1, 1, 1, 1), 1.0f, false);
}

}  // namespace

ZarvelButton::ZarvelButton() = default;

ZarvelButton::~ZarvelButton()
{
    for (GL_Primitive **p : {&baseImage, &baseImageRed, &pulloutBase, &pulloutBaseRed, &pilotOn, &pilotOff1,
                             &pilotOff2, &enginesOn, &enginesOff1, &enginesOff2, &loadingBars, &loadingBarsOff}) {
        Destroy(*p);
    }
    delete enginesDown;
    enginesDown = nullptr;
}

// Offsets count from p, not from the button's corner: with p at (100, 50) the button sits at (115,
// 75) and the panel images at (114, 103). Old primitives and the old callout are freed on the way,
// so a repeated call replaces them instead of leaking.
void ZarvelButton::OnInit(Point p)
{
    TextButton::OnInit(Point(p.x + 15, p.y + 25), Point(BAR_WIDTH, BAR_HEIGHT), 3, TextString("button_jump"), 62);
    // One pixel narrower and taller than the button itself.
    SetHitBox(Globals::Rect(p.x + 15, p.y + 25, 73, 30));

    SetImage(baseImage, "Zarvel_base.png", Point(p.x + 3, p.y + 12));
    SetImage(baseImageRed, "Zarvel_base_red.png", Point(p.x - 3, p.y + 6));
    Zarvel_loadingbars = ResourceControl::GlobalResources.GetImageId("buttons/Zarvel/Zarvel_loadingbars.png");
    Zarvel_loadingbars_off = ResourceControl::GlobalResources.GetImageId("buttons/Zarvel/Zarvel_loadingbars_off.png");
    Destroy(loadingBars);
    Destroy(loadingBarsOff);
    // A charge at or above zero never gives a width of -1, so the next charging frame rebuilds
    // both bars at the new position.
    lastBarsWidth = -1;
    SetImage(pulloutBase, "Zarvel_pullout.png", Point(p.x + 14, p.y + 53));
    SetImage(pulloutBaseRed, "Zarvel_pullout_red.png", Point(p.x + 14, p.y + 53));
    SetImage(pilotOn, "Zarvel_pilot_on.png", Point(p.x + 28, p.y + 70));
    SetImage(pilotOff1, "Zarvel_pilot_off1.png", Point(p.x + 28, p.y + 70));
    SetImage(pilotOff2, "Zarvel_pilot_off2.png", Point(p.x + 28, p.y + 70));
    SetImage(enginesOn, "Zarvel_engine_on.png", Point(p.x + 55, p.y + 69));
    SetImage(enginesOff1, "Zarvel_engine_off1.png", Point(p.x + 55, p.y + 69));
    SetImage(enginesOff2, "Zarvel_engine_off2.png", Point(p.x + 55, p.y + 69));

    delete enginesDown;
    auto *callout = new WarningWithLines(Point(p.x + 78, p.y + 86), {Point(9, 11), Point(64, 66), Point(155, 66)},
                                         Point(110, 46), TextString("warning_warning"),
                                         TextString("warning_engine"), true, 3.0f, true);
    callout->SetLoop(true);
    callout->SetSound("warning");
    enginesDown = callout;
}

// False without a ship. Equality counts as charged, so in OnRender's charging branch the first
// value is strictly below the second, and with a timer at or above zero the division there has a
// positive divisor.
bool ZarvelButton::Charged() const { return ship && ship->jump_timer.first >= ship->jump_timer.second; }

bool ZarvelButton::SystemOk(int systemId) const
{
    return ship && ship->SystemFunctions(systemId) && ship->IsSystemHacked(systemId) < 2;
}

// Gates hovering and activation, while SystemOk with its hack test decides the looks and the
// panel.
bool ZarvelButton::SystemsWork() const
{
    return ship && ship->SystemFunctions(SYSTEM_ENGINES) && ship->SystemFunctions(SYSTEM_PILOT);
}

// The base image, the title colour and the panel ask this, so they turn red in step with the
// callout. A flashing callout is lit up to the middle of its flash cycle, progress 0.5; one that
// does not flash is lit as long as it runs.
bool ZarvelButton::EnginesDownLit() const
{
    if (!enginesDown || !enginesDown->tracker.Running() || enginesDown->tracker.Done()) return false;
    return !enginesDown->flash || enginesDown->flashTracker.Progress(-1.0f) <= 0.5f;
}

// Charge is tested first, so the out-of-fuel look appears only once the bar is full. A charged
// ship with broken engines and no fuel gives OutOfFuel rather than NotReady, and Ready needs
// charge, both systems and an active button together.
ZarvelButton::Look ZarvelButton::CurrentLook() const
{
    const bool bothOk = SystemOk(SYSTEM_ENGINES) && SystemOk(SYSTEM_PILOT);
    if (!Charged()) return bothOk ? Look::Charging : Look::ChargingUnlit;
    if (!bothOk || !bActive) return bOutOfFuel ? Look::OutOfFuel : Look::NotReady;
    return Look::Ready;
}

// Takes blue out of the colour as the blink level rises: untouched at 0, halved at 0.375 and gone
// at 0.75.
void ZarvelButton::SetPulseColor()
{
    GL_Color pulse = ScaledColor(COLOR_BUTTON_ON);
    pulse.b *= 1.0f - zarvel_blink / blink_speed;
    CSurface::GL_SetColor(pulse);
}

void ZarvelButton::OnRender()
{
    if (!ship) return;
    if (enginesDown) {
        if (ship->GetSystemHealth(SYSTEM_ENGINES) == 0) {
            enginesDown->Start();
        } else {
            enginesDown->tracker.Stop(false);
        }
        if (enginesDown->tracker.Running() && !enginesDown->tracker.Done()) {
            if (bBossFight) {
                // The boss window covers the usual spot.  The clip area is
                // in game pixels from the top; the engine counts clip rows
                // from the bottom of the 720-pixel screen.
                const int clipTop = position.y - 81;
                CSurface::GL_PushMatrix();
                // With position.y at 100 the area spans rows 19 to 519 from the top, so the lower
                // edge passed is 720 - 519 = 201.
                CSurface::GL_PushScissor(position.x - 15, GAME_HEIGHT - (clipTop + CLIP_SIZE), CLIP_SIZE, CLIP_SIZE);
                CSurface::GL_Translate(-85.0f, -35.0f);
                enginesDown->OnRender();
                CSurface::GL_PopScissor();
                CSurface::GL_PopMatrix();
            } else {
                enginesDown->OnRender();
            }
        }
        enginesDown->OnLoop();
    }

    // The level swings between the two ends by 0.0625 a frame at speed factor 1. The direction is
    // set outright rather than negated, so a level still past an end on the next frame keeps
    // heading back instead of flipping again.
    zarvel_blink += CFPS::FPSControl.GetSpeedFactor() * 0.0625f * zarvel_blink_dx;
    if (zarvel_blink > blink_speed) zarvel_blink_dx = -1.0f;
    if (zarvel_blink < 0.0f) zarvel_blink_dx = 1.0f;

    const bool enginesOk = SystemOk(SYSTEM_ENGINES);
    const bool pilotOk = SystemOk(SYSTEM_PILOT);
    const bool bothOk = enginesOk && pilotOk;
    const bool charged = Charged();
    const bool lit = EnginesDownLit();
    RenderPullout(enginesOk, pilotOk);

    CSurface::GL_RenderPrimitive(lit ? baseImageRed : baseImage);

    CSurface::GL_SetColor(ScaledColor(lit ? COLOR_RED_WARNING : COLOR_BUTTON_ON));
    freetype::easy_printCenter(51, float(position.x + 37), float(position.y - 17),
                               Globals::Library.GetText("zarvel_drive"));
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));

    // MouseMove returns before updating bHover on an inactive button, so bHoverRaw is the flag
    // that still follows the mouse here.
    if (!bActive) {
        if (bHoverRaw && bOutOfFuel) MouseControl::Mouse.SetTooltip(Globals::Library.GetText("tooltip_jump_noFuel"));
    } else if (bHoverRaw) {
        if (!bothOk) {
            std::string tip = GetPilotTooltip();
            if (!enginesOk) {
                if (!tip.empty()) tip += "\n\n";
                tip += GetEngineTooltip();
            }
            MouseControl::Mouse.SetTooltip(tip);
        } else if (charged) {
            MouseControl::Mouse.SetValid(true, false);
            MouseControl::Mouse.SetTooltip(Globals::Library.FormatText("jump_button", Settings::GetHotkeyName("jump")));
        }
    } else if (bHoverPilot && !pilotOk) {
        MouseControl::Mouse.SetTooltip(GetPilotTooltip());
    } else if (bHoverEngine && !enginesOk) {
        MouseControl::Mouse.SetTooltip(GetEngineTooltip());
    }

    const int statusFont = Globals::Library.IsLanguage("ja") ? 51 : 61;
    const Look look = CurrentLook();

    if (look == Look::Charging || look == Look::ChargingUnlit) {
        // A charge of 30 out of 85 gives floor(0.353 * 74) = 26 pixels, drawn with the left 26/74
        // of the image, so the bar is uncovered rather than squeezed. The primitives are rebuilt
        // only when this whole number changes.
        const int w = int(std::floor(ship->jump_timer.first / ship->jump_timer.second * float(BAR_WIDTH)));
        if (w != lastBarsWidth) {
            lastBarsWidth = w;
            Destroy(loadingBars);
            Destroy(loadingBarsOff);
            const float u = float(w) / float(BAR_WIDTH);
            loadingBars = CSurface::GL_CreateImagePartialPrimitive(
                Zarvel_loadingbars, float(position.x), float(position.y), float(w), float(BAR_HEIGHT), 0.0f, u, 0.0f,
                1.0f, 1.0f, GL_Color(1, 1, 1, 1), false);
            loadingBarsOff = CSurface::GL_CreateImagePartialPrimitive(
                Zarvel_loadingbars_off, float(position.x), float(position.y), float(w), float(BAR_HEIGHT), 0.0f, u,
                0.0f, 1.0f, 1.0f, GL_Color(1, 1, 1, 1), false);
        }
        // The unlit bar gets no status text. Both charging looks return before
        // TextButton::OnRender, so the base class draws nothing until the charge is complete.
        if (look == Look::ChargingUnlit) {
            CSurface::GL_RenderPrimitive(loadingBarsOff);
            return;
        }
        CSurface::GL_RenderPrimitive(loadingBars);
        SetPulseColor();
        freetype::easy_printCenter(statusFont, float(position.x + 37), float(position.y + 37),
                                   Globals::Library.GetText("zarvel_charging"));
        CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
        return;
    }

    if (look != Look::Ready) {
        const GL_Color off = ScaledColor(look == Look::OutOfFuel ? COLOR_RED_WARNING : COLOR_BUTTON_OFF);
        // One colour for the inactive, active and selected states keeps the box from reacting to
        // the mouse while this look is shown.
        SetButtonColors(off, off);
        SetTextColor(ScaledColor(COLOR_BUTTON_TEXT));
        TextButton::OnRender();
        if (look == Look::OutOfFuel) {
            // Strikes the label through, so it has to follow TextButton::OnRender. On a 74 by 29
            // button the line starts 2 pixels in, is 70 wide and covers rows 13 and 14.
            CSurface::GL_DrawRect(float(position.x + 2), float(position.y + buttonSize.y / 2 - 1),
                                  float(buttonSize.x - 4), 2.0f, ScaledColor(COLOR_BUTTON_TEXT));
        }
        return;
    }

    SetPulseColor();
    freetype::easy_printCenter(statusFont, float(position.x + 37), float(position.y + 37),
                               Globals::Library.GetText("zarvel_ready"));
    CSurface::GL_SetColor(GL_Color(1, 1, 1, 1));
    SetButtonColors(GetInactiveColor(), ScaledColor(GL_Color(235, 245, 0, 1)));
    SetTextColor(bHover ? ScaledColor(GL_Color(62, 125, 131, 1)) : ScaledColor(GL_Color(37, 74, 77, 1)));
    TextButton::OnRender();
}

void ZarvelButton::SetButtonColors(GL_Color inactive, GL_Color activeAndSelected)
{
    // Setting a colour rebuilds the box, so only changes are passed on.
    if (!SameColor(GetInactiveColor(), inactive)) SetInactiveColor(inactive);
    if (!SameColor(GetActiveColor(), activeAndSelected)) SetActiveColor(activeAndSelected);
    if (!SameColor(GetSelectedColor(), activeAndSelected)) SetSelectedColor(activeAndSelected);
}

// At speed factor 1 the panel moves 20 pixels a frame, so hiding takes two frames: 0, -20, -40.
// The offset is clamped at both ends because OnTouch adds it to the button's reach.
void ZarvelButton::RenderPullout(bool engines, bool pilot)
{
    const float step = 20.0f * CFPS::FPSControl.GetSpeedFactor();
    if (engines && pilot) {
        pullout -= step;
        if (pullout <= -40.0f) {
            pullout = -40.0f;
            // Leaving before the stencil mode and matrix are touched means there is nothing to
            // restore.
            return;
        }
    } else {
        pullout = std::min(pullout + step, 0.0f);
    }

    // The panel shows only outside the button's own shape.
    CSurface::GL_SetStencilMode(STENCIL_SET, 1, 1);
    CSurface::GL_RenderPrimitive(primitives[0]);
    CSurface::GL_SetStencilMode(STENCIL_USE, 0, 1);
    // The button shape went into the stencil before this shift, so the cut-out stays in place
    // while the panel slides past it.
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(0.0f, pullout);
    CSurface::GL_RenderPrimitive(EnginesDownLit() ? pulloutBaseRed : pulloutBase);
    const float blinkAlpha = zarvel_blink / blink_speed;
    if (pilot) {
        CSurface::GL_RenderPrimitive(pilotOn);
    } else {
        // The second image fades in and out over this solid one; a blink level of 0.375 gives it
        // an alpha of 0.5.
        CSurface::GL_RenderPrimitive(pilotOff1);
        CSurface::GL_RenderPrimitiveWithAlpha(pilotOff2, blinkAlpha);
    }
    if (engines) {
        CSurface::GL_RenderPrimitive(enginesOn);
    } else {
        CSurface::GL_RenderPrimitive(enginesOff1);
        CSurface::GL_RenderPrimitiveWithAlpha(enginesOff2, blinkAlpha);
    }
    CSurface::GL_PopMatrix();
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
}

void ZarvelButton::UpdateIndicatorHover(int mX, int mY)
{
    const bool rowY = position.y + 35 <= mY && float(mY) < float(position.y + 67) - pullout;
    // Left edges count and right edges do not: offsets 9 to 34 belong to piloting and 37 to 63 to
    // the engines, while 35 and 36 between them hit neither.
    bHoverPilot = rowY && position.x + 9 <= mX && mX < position.x + 35;
    bHoverEngine = rowY && position.x + 37 <= mX && mX < position.x + 64;
}

void ZarvelButton::MouseMove(int mX, int mY, bool silent)
{
    bHoverRaw = ContainsMouse(mX, mY);
    // bHover may stay set from before on this path; MouseClick tests bActive itself, so it cannot
    // lead to a click.
    if (!bActive) return;
    UpdateIndicatorHover(mX, mY);
    if (SystemsWork() && Charged()) {
        GenericButton::MouseMove(mX, mY, silent);
    } else {
        bHover = false;
    }
}

bool ZarvelButton::MouseClick(int, int)
{
    // Charge and systems are asked again because they may have changed since the last mouse move.
    // With the hover cleared, another click needs a new MouseMove or touch first.
    if (!bActive || !bHover || !Charged() || !SystemsWork()) return false;
    bHover = false;
    return true;
}

// A powered piloting system hacked below level 2 that still does not function is put down to
// missing crew; an absent, unpowered or more deeply hacked one gets the general text.
std::string ZarvelButton::GetPilotTooltip()
{
    if (!ship || ship->SystemFunctions(SYSTEM_PILOT)) return "";
    ShipSystem *pilot = ship->GetSystem(SYSTEM_PILOT);
    if (pilot && pilot->Powered() && ship->IsSystemHacked(SYSTEM_PILOT) < 2) {
        return Globals::Library.GetText("tooltip_jump_noCrew");
    }
    return Globals::Library.GetText("tooltip_jump_noPiloting");
}

std::string ZarvelButton::GetEngineTooltip()
{
    if (!ship || ship->SystemFunctions(SYSTEM_ENGINES)) return "";
    return Globals::Library.GetText("tooltip_jump_noEngines");
}

bool ZarvelButton::OnTouch(TouchAction action, int id, int x, int y, int, int)
{
    // The flag lasts for one touch event only, so a caller has to read it before the next one
    // arrives.
    bActivated = false;
    const bool inside = ContainsMouse(x, y);
    auto clearHover = [this] {
        bHover = bHoverRaw = bHoverPilot = bHoverEngine = false;
        activeTouch = 0;
    };
    switch (action) {
    case TOUCH_DOWN: {
        // 0 means no touch is held. A held id that CEvent no longer reports as active is given up,
        // so a lost release cannot block the button for good.
        if (activeTouch != 0 && CEvent::IsTouchActive(activeTouch)) break;
        // The panel below the button takes the touch too.
        const int bottom = hitbox.y + hitbox.h;
        // For a hit box from y 75 to 105, the reach ends at 145 with the panel fully out and at
        // 105 with it hidden.
        const bool inReach = hitbox.x < x && x < hitbox.x + hitbox.w && hitbox.y < y &&
                             float(y) < float(bottom + 40) + pullout;
        if (inReach) {
            activeTouch = id;
            bHover = bHoverRaw = y < bottom;
            UpdateIndicatorHover(x, y);
        }
        break;
    }
    case TOUCH_MOVE:
        if (id != activeTouch) break;
        bHover = bHoverRaw = inside;
        UpdateIndicatorHover(x, y);
        break;
    case TOUCH_UP:
        if (id != activeTouch) break;
        clearHover();
        // Only a release inside the hit box activates, so sliding the finger off before lifting it
        // calls the jump off.
        if (bActive) bActivated = inside && Charged() && SystemsWork();
        break;
    case TOUCH_CANCEL:
        if (id != activeTouch) break;
        clearHover();
        break;
    }
    // While a touch is held, events of other fingers are reported as taken too. Ending the held
    // touch returns true only if it activated the button.
    if (activeTouch != 0 || bHover) return true;
    return bActivated;
}
