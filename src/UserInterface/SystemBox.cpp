// The system box of the power column and of the enemy view, its tooltip and
// the frame of a box opened by touch.
#include "UserInterface/SystemBox.h"

#include "Ship/CrewMember.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/TouchTooltip.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextLibrary.h"

#include <quarn/time.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Turns mouse, key and touch input into power changes on one ship system, draws its bars, icon and
// lock timer, and builds its tooltip text. The system object holds the power state; the box keeps
// view and gesture state. OnRender computes the hit box from the height of the drawn bars, so the
// mouse and touch handlers test against the last drawn frame. Clicks and hotkeys meet in
// MouseClick and MouseRightClick, while touch drags measure movement against this clock and go
// through AdjustPowerTo. Boxes not built for the player leave these paths early and just show
// hover and status.
double (*SystemBox::clock)() = time_now;

namespace {

constexpr GL_Color SYSTEM_BOX_WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GL_Color SYSTEM_BOX_BLACK{0.0f, 0.0f, 0.0f, 1.0f};
// The images there are, one per lock count; a longer lock shows the last.
constexpr int LAST_LOCK_RING = 9;
// A drag flung at least this fast (pixels per second) goes to an end.
constexpr float FLING_SPEED = 1200.0f;

// The caller owns the returned primitive; the box hands each one back to GL_DestroyPrimitive in
// its destructor.
GL_Primitive *MakeImage(const std::string &name, Point at)
{
    return ResourceControl::GlobalResources.CreateImagePrimitive(name, at.x, at.y, 0, SYSTEM_BOX_WHITE, 1.0f, false);
}

// The clone bay is worked with the medical bay's keys.
std::string KeyName(ShipSystem *system)
{
    const std::string name = system->GetName();
    return name == "clonebay" ? std::string("medbay") : name;
}

// Each bullet ends in a space and a newline, which lets GenerateTooltip join bullets directly and
// cut one last character at the end.
std::string Bullet(const std::string &id) { return Globals::Library.FormatText("bullet", Globals::Library.GetText(id)) + " \n"; }

}  // namespace

/*-------------------------------- Tap box frame ------------------------------*/

TapBoxFrame::~TapBoxFrame() { ClearPrimitives(); }

// Emptying the list after destroying its entries keeps Configure and the destructor from
// destroying a primitive twice.
void TapBoxFrame::ClearPrimitives()
{
    for (GL_Primitive *primitive : primitives) CSurface::GL_DestroyPrimitive(primitive);
    primitives.clear();
}

void TapBoxFrame::Configure(Point loc, bool wide, int height, const std::vector<int> &heights)
{
    // The default location is the lowest int in both coordinates, so the first call with an
    // ordinary location differs and builds the frame. Later calls with equal values keep the
    // existing primitives, which makes it cheap to call this each frame.
    if (loc == location && wide == useWideBox && height == boxHeight && heights == buttonHeights) return;
    location = loc;
    useWideBox = wide;
    boxHeight = height;
    buttonHeights = heights;
    ClearPrimitives();

    const std::string base = std::string("ipad/systemUI/") + (wide ? "sysbox2" : "sysbox");
    ResourceControl &resources = ResourceControl::GlobalResources;
    GL_Texture *bottom = resources.GetImageId(base + "_bottom.png");
    GL_Texture *middle = resources.GetImageId(base + "_1px.png");
    GL_Texture *separator = resources.GetImageId(base + "_separator.png");
    GL_Texture *top = resources.GetImageId(base + "_top.png");
    // A null texture counts as size zero, so the stacking below still adds up when an image is
    // absent.
    const auto heightOf = [](GL_Texture *tex) { return tex ? tex->height_ : 0; };
    const auto widthOf = [](GL_Texture *tex) { return tex ? tex->width_ : 0; };

    // Stacked upwards: the bottom ends at the location, the middle stretches
    // over the box height, separators sit between the buttons above it.
    int y = location.y - heightOf(bottom);
    primitives.push_back(CSurface::GL_CreateImagePrimitive(bottom, float(location.x), float(y), float(widthOf(bottom)),
                                                           float(heightOf(bottom)), 0.0f, SYSTEM_BOX_WHITE));
    // y is the top edge of the last piece placed and moves up by each height before the piece is
    // created. With location.y 400, a bottom of 10, a box height of 100, buttons of 30 and 40, a
    // separator of 4 and a top of 12, y runs 390, 290, 260, 256, 216, 204, and the hit box is 196
    // high.
    y -= boxHeight;
    primitives.push_back(CSurface::GL_CreateImagePrimitive(middle, float(location.x), float(y), float(widthOf(middle)),
                                                           float(boxHeight), 0.0f, SYSTEM_BOX_WHITE));
    for (size_t i = 0; i < buttonHeights.size(); ++i) {
        if (i > 0) {
            y -= heightOf(separator);
            primitives.push_back(CSurface::GL_CreateImagePrimitive(separator, float(location.x), float(y),
                                                                   float(widthOf(separator)),
                                                                   float(heightOf(separator)), 0.0f, SYSTEM_BOX_WHITE));
        }
        y -= buttonHeights[i];
        primitives.push_back(CSurface::GL_CreateImagePrimitive(middle, float(location.x), float(y),
                                                               float(widthOf(middle)), float(buttonHeights[i]), 0.0f,
                                                               SYSTEM_BOX_WHITE));
    }
    y -= heightOf(top);
    primitives.push_back(CSurface::GL_CreateImagePrimitive(top, float(location.x), float(y), float(widthOf(top)),
                                                           float(heightOf(top)), 0.0f, SYSTEM_BOX_WHITE));
    hitBox = Globals::Rect(location.x, y, std::max({widthOf(bottom), widthOf(middle), widthOf(top)}), location.y - y);
}

void TapBoxFrame::OnRender()
{
    for (GL_Primitive *primitive : primitives) CSurface::GL_RenderPrimitive(primitive);
}

/*---------------------------------- System box -------------------------------*/

SystemBox::SystemBox(Point pos, ShipSystem *sys, bool playerUI) : location(pos), pSystem(sys), bPlayerUI(playerUI)
{
    warning.InitText(TextString("warning_needs_upgrade"), Point(5, 0), 2.0f, COLOR_BUTTON_ON, false, false);

    // A null system is accepted here and takes the s_octa_ images, as does one that needs no
    // power. Drawing and input dereference pSystem and expect a real one.
    const std::string prefix =
        std::string("icons/locking/") + (sys && sys->GetNeedsPower() ? "s_ring_" : "s_octa_");
    // Counting starts at 1 so that the lock count can index the array directly; entry 0 stays
    // null.
    for (int n = 1; n <= LAST_LOCK_RING; ++n) timerCircle[n] = MakeImage(prefix + std::to_string(n) + "_base.png", {0, 0});
    timerLines = MakeImage(prefix + "timer.png", {0, 0});

    // These icons carry the box location in their own coordinates, unlike the timer images at (0,
    // 0). OnRender therefore draws them before it translates to the location.
    if (!bPlayerUI) {
        brokenIcon = MakeImage("colorblind/icons/icon_broken_x_large.png", location + Point(27, 7));
        lockIcon = MakeImage("icons/locking/s_lock.png", location + Point(20, -5));
        hackIcon = MakeImage("icons/s_hacked.png", location + Point(16, -10));
    }
}

SystemBox::~SystemBox()
{
    for (GL_Primitive *circle : timerCircle) CSurface::GL_DestroyPrimitive(circle);
    CSurface::GL_DestroyPrimitive(timerLines);
    CSurface::GL_DestroyPrimitive(timerStencil);
    CSurface::GL_DestroyPrimitive(brokenIcon);
    CSurface::GL_DestroyPrimitive(lockIcon);
    CSurface::GL_DestroyPrimitive(hackIcon);
    // The box owns its touch tooltip: whatever is assigned to the pointer must come from new and
    // must not be deleted elsewhere.
    delete touchTooltip;
}

void SystemBox::RenderTouchTooltips(bool renderTray)
{
    if (touchTooltip) touchTooltip->OnRender(renderTray);
}

bool SystemBox::InsideHitBox(int x, int y) const { return hitBox.Contains(x, y); }

/*--------------------------------- Drawing ----------------------------------*/

void SystemBox::OnRender(bool ignoreStatus)
{
    tapButtonOffsetY = 0;
    cooldownOffsetY = 0;
    // A system being hacked always shows its bars.
    if (!bShowPower && pSystem->iHackEffect > 0) bShowPower = pSystem->bUnderAttack;

    // Read after bShowPower may have been switched on above, so a hacked system shows its lock
    // timer even when the caller asks to ignore the status.
    const bool showLock = pSystem->GetLockCount() > 0 && (!ignoreStatus || bShowPower);
    const bool showLargeTapIcon = tapped && useLargeTapIcon;

    if (bShowPower) {
        const bool tinted = powerAlpha < 1.0f;
        if (tinted) {
            // The alpha is multiplied into the tint already in force, so a fading panel and a
            // fading box combine: 0.5 under 0.5 gives 0.25. The same flag guards the removal
            // below, which keeps the two calls paired.
            GL_Color tint = CSurface::GetColorTint();
            tint.a *= powerAlpha;
            CSurface::GL_SetColorTint(tint);
        }
        if (bSimplePower) {
            const int level = pSystem->powerState.second;
            topPower = ShipSystem::RenderPowerBoxesPlain(location.x, location.y, 16, 6, 2, level, 0, level);
        } else {
            topPower = pSystem->RenderPowerBoxes(location.x, location.y, 16, 6, 2, GetHeightModifier(), false);
        }
        if (tinted) CSurface::GL_RemoveColorTint();
    } else if (Settings::GetColorblind()) {
        if (pSystem->GetHealthState() == 0) {
            CSurface::GL_RenderPrimitive(brokenIcon);
        } else if (pSystem->GetLocked()) {
            CSurface::GL_RenderPrimitive(lockIcon);
        }
    }

    if (warning.tracker.running) {
        CSurface::GL_PushMatrix();
        // The warning's own position is relative to the box. It is raised 111 pixels above the
        // location, or 131 while the system burns.
        CSurface::GL_Translate(float(location.x), float(location.y - 78 - (pSystem->bOnFire ? 53 : 33)));
        warning.OnRender();
        CSurface::GL_PopMatrix();
    }

    // The bottom edge stays at location.y + 31 whatever the bar height. With location.y 300 and
    // topPower 250 the box starts at 266 and is 65 high, ending at 331. When no bars are drawn,
    // topPower keeps its previous value.
    hitBox = Globals::Rect(location.x + 24, topPower + 16, 15, location.y - topPower + 15);

    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(location.x), float(location.y));
    if (showLock) {
        RenderLockTimer(showLargeTapIcon);
    } else {
        DestroyTimerStencil();
        if (bSimplePower) {
            pSystem->RenderSystemSymbol(false, 0);
        } else if (showLargeTapIcon) {
            CSurface::GL_PushMatrix();
            // Doubling the 64-pixel icon would move its centre from 32 to 64, so shifting back by
            // 32 keeps it centred before the configured offset is added.
            CSurface::GL_Translate(float(largeTapIconOffset.x - 32), float(largeTapIconOffset.y - 32));
            CSurface::GL_Scale(2.0f, 2.0f);
            pSystem->RenderSystemSymbol(false, -1);
            CSurface::GL_PopMatrix();
        } else {
            pSystem->RenderSystemSymbol(bPlayerUI, -1);
        }
    }
    CSurface::GL_PopMatrix();
}

// Resetting the count to -1 matters as much as freeing the pie: the next lock then sees a changed
// step and builds a new one instead of drawing a null stencil.
void SystemBox::DestroyTimerStencil()
{
    CSurface::GL_DestroyPrimitive(timerStencil);
    timerStencil = nullptr;
    lastTimerStencilCount = -1;
}

// The ring of the lock count, and the timer's lines through a pie that loses
// one 30-degree step every twelfth of the lock.
void SystemBox::RenderLockTimer(bool largeTapIcon)
{
    CSurface::GL_PushMatrix();
    if (largeTapIcon) CSurface::GL_Translate(19.0f, -14.0f);
    CSurface::GL_RenderPrimitive(timerCircle[std::min(pSystem->GetLockCount(), LAST_LOCK_RING)]);

    const TimerHelper timer = pSystem->GetLockTimer();
    // The cast drops the fraction, so the pie is rebuilt when the step changes and not on each
    // frame. With 3 of 12 seconds gone the step is 12 - 3 + 1 = 10, and the pie runs from -85 to
    // 10 * 30 - 85 = 215, a sweep of 300 degrees.
    const int step = static_cast<int>(12.0f - timer.CurrentTime() / timer.CurrentGoal() * 12.0f + 1.0f);
    if (step != lastTimerStencilCount) {
        CSurface::GL_DestroyPrimitive(timerStencil);
        timerStencil =
            CSurface::GL_CreatePiePartialPrimitive(0, 0, 17.0f, -85.0f, float(step * 30 - 85), 17.0f, SYSTEM_BOX_BLACK);
        lastTimerStencilCount = step;
    }
    // The pie is first written to the stencil, then the lines are drawn through it. Going back to
    // STENCIL_IGNORE at the end keeps later drawing from being clipped by the pie.
    CSurface::GL_SetStencilMode(STENCIL_SET, 1, 1);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(32.0f, 32.0f);
    CSurface::GL_RenderPrimitive(timerStencil);
    CSurface::GL_PopMatrix();
    CSurface::GL_SetStencilMode(STENCIL_USE, 1, 1);
    CSurface::GL_RenderPrimitive(timerLines);
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
    CSurface::GL_PopMatrix();
}

void SystemBox::RenderHitBox()
{
    CSurface::GL_DrawRect(float(hitBox.x), float(hitBox.y), float(hitBox.w), float(hitBox.h),
                          GL_Color(1.0f, 0.0f, 0.0f, 0.5f));
}

void SystemBox::RenderHoverTooltip(Point p)
{
    if (!mouseHover) return;
    const Point size = MouseControl::Mouse.MeasureTooltip(160);
    // Centres the tooltip over the icon, with its lower edge at the box location. For p (0, 0),
    // location (100, 300) and a size of 153 by 60, the corner lands at (132 - 80, 300 - 60) = (52,
    // 240).
    MouseControl::Mouse.QueueStaticTooltip(p + location + Point(32, 0) - Point((size.x + 7) / 2, size.y));
}

/*---------------------------------- Per frame --------------------------------*/

void SystemBox::OnLoop()
{
    // An enemy box shows a fixed text chosen by system name and returns before the power tooltip,
    // the touch tooltip and the warning are updated.
    if (!bPlayerUI) {
        if (mouseHover) {
            MouseControl::Mouse.LoadTooltip(pSystem->GetName() + "_enemy");
            MouseControl::Mouse.InstantTooltip();
        }
        return;
    }
    if (mouseHover) {
        MouseControl::Mouse.SetValid(pSystem->Clickable(), false);
        MouseControl::Mouse.SetTooltip(GenerateTooltip());
        MouseControl::Mouse.overrideTooltipWidth = 300;
    }
    if (touchTooltip) {
        // The text is generated again on each loop so that an open touch tooltip follows damage,
        // power and hacking as they change.
        touchTooltip->SetText(GenerateTooltip());
        touchTooltip->OnLoop();
    }
    warning.OnLoop();
}

/*------------------------------- Mouse and keys ------------------------------*/

void SystemBox::MouseMove(int x, int y)
{
    if (InsideHitBox(x, y) && bShowPower && bPlayerUI) {
        MouseControl::Mouse.SetTooltip(GenerateTooltip());
        MouseControl::Mouse.overrideTooltipWidth = 300;
    }
    // Hovering uses a smaller area than the hit box tested above: the icon alone, with strict
    // bounds. At location (100, 300) x must be 122 to 141 and y 322 to 341. Clicks depend on this
    // flag, so pointing at the bars gives the tooltip but changes no power.
    mouseHover = location.x + 21 < x && x < location.x + 42 && location.y + 21 < y && y < location.y + 42;
    // A locked system leaves here, so its selection and any remaining key highlight stay as they
    // are until the lock ends.
    if (pSystem->GetLocked()) return;

    // At a speed factor of 1 the highlight of 0.15 falls to 0.0875, 0.025 and then below zero, so
    // the third call ends it. The small negative rest does not matter, because the tests ask for
    // more than zero.
    if (keyPressed > 0.0f) keyPressed -= CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    if (pSystem->Clickable() || !bPlayerUI) {
        const bool lit = mouseHover || keyPressed > 0.0f;
        pSystem->SetSelected(lit ? Selectable::STATE_SELECTED : Selectable::STATE_NOT_SELECTED);
    }
}

// An enemy box only shows: nothing it is sent changes the enemy's power.
bool SystemBox::MouseClick(bool force)
{
    // Forcing replaces just the hover test; a locked or unclickable system still refuses. Past
    // this point the result is true even if no bar could be added, and the sound tells the two
    // outcomes apart.
    if (!bPlayerUI || pSystem->GetLocked() || (!mouseHover && !force) || !pSystem->Clickable()) return false;
    // The last bar of an odd level adds no shield layer.
    if (pSystem->iSystemType == SYSTEM_SHIELDS && pSystem->GetMaxPower() == pSystem->GetPowerLevel() + 1 &&
        pSystem->powerState.second % 2 == 1) {
        // The check has to come before IncreasePower because it looks for the state one bar short
        // of the maximum. With 5 levels and 4 bars powered, adding the fifth raises the warning.
        warning.Start();
    }
    const bool added = pSystem->IncreasePower(1, true);
    SoundControl::Sounds.PlaySoundMix(added ? "powerUpSystem" : "powerUpFail", -1.0f, false);
    return true;
}

void SystemBox::MouseRightClick(bool force)
{
    if (!bPlayerUI || pSystem->GetLocked() || (!mouseHover && !force) || !pSystem->Clickable()) return;
    // Unlike adding, a refused removal is silent.
    if (pSystem->DecreasePower(true)) SoundControl::Sounds.PlaySoundMix("powerDownSystem", -1.0f, false);
}

void SystemBox::ForceMouseClick(bool leftClick)
{
    if (leftClick) {
        MouseClick(true);
    } else {
        MouseRightClick(true);
    }
    // The highlight is set even when the click was refused, so the key press is always
    // acknowledged.
    keyPressed = KEY_HIGHLIGHT;
}

int SystemBox::GetHotkey(bool power)
{
    return Settings::GetHotkey((power ? "" : "un_") + KeyName(pSystem));
}

void SystemBox::KeyDown(int key, bool shift)
{
    // Shift turns the add key into a remove key, which is how power can be removed when no
    // separate key is bound.
    if (key == GetHotkey(true)) {
        if (shift) {
            MouseRightClick(true);
        } else {
            MouseClick(true);
        }
        keyPressed = KEY_HIGHLIGHT;
    } else if (key == GetHotkey(false)) {
        MouseRightClick(true);
        keyPressed = KEY_HIGHLIGHT;
    }
}

int SystemBox::GetPowerLevelAtPoint(Point p)
{
    const int max = pSystem->GetMaxPower();
    for (int i = 1; i <= max; ++i) {
        const bool across = hitBox.x < p.x && p.x < hitBox.x + hitBox.w;
        // Bars repeat every 8 pixels, and the strict bounds leave a one-pixel gap between them.
        // With location.y 300, bar 1 covers 300 to 306 and bar 2 covers 292 to 298; at 299 the
        // result is 0, meaning no bar.
        const bool along = location.y - 8 * i + 7 < p.y && p.y < location.y - 8 * i + 15;
        if (across && along) return i;
    }
    return 0;
}

/*----------------------------------- Tooltip ---------------------------------*/

std::string SystemBox::GenerateTooltip()
{
    ShipSystem &system = *pSystem;
    const int id = system.iSystemType;
    const bool damaged = system.healthState.first < system.healthState.second;
    std::string body;

    if (id == SYSTEM_CLONEBAY) {
        const int health = CloneSystem::GetJumpHealth(system.GetMaxPower());
        body += " \n\n" + Globals::Library.FormatText("clonebay_health", health);
        if (damaged) body += Globals::Library.GetText("clonebay_damaged");
    }

    const int power = system.GetEffectivePower();
    if (id != SYSTEM_WEAPONS && id != SYSTEM_DRONES) {
        // Level descriptions are indexed from zero, hence power - 1. An unpowered system asks for
        // index -1 and shows whatever text that gives without a level number.
        const std::string description = ShipSystem::GetLevelDescription(id, power - 1, true);
        if (system.iHackEffect > 1 && system.bUnderAttack) {
            body += " \n\n" + Globals::Library.GetText("hack_" + system.GetName() + "_player");
        } else if (power < 1) {
            if (!description.empty()) body += " \n\n" + description;
        } else if (!description.empty()) {
            body += " \n\n" + Globals::Library.FormatText("level", power, description);
        }
    }

    if (system.IsMannedBoost() > 0) {
        const std::string bonus =
            id == SYSTEM_SENSORS || id == SYSTEM_DOORS
                ? Globals::Library.GetText("subsystem_manned")
                : ShipSystem::GetMannedDescription(CrewMember::GetSkillFromSystem(id), system.IsMannedBoost());
        body += " \n\n" + Globals::Library.FormatText("manning_bonus", bonus);
    }

    body += " \n\n" + Globals::Library.GetText("status") + "\n";

    const int boost = system.bBoostable ? system.GetLevelBoost() : 0;
    const int level = system.powerState.second + boost;
    const int cap = system.GetPowerCap() + boost;
    // The boost is added to both sides, so the test compares the power cap with the system's
    // level: a cap of 3 on a level 4 system gives the bullet. It is built early because a
    // non-empty text also rules out the full power line below, though it is appended later.
    const std::string partial = cap < level || system.GetPowerLoss() ? Bullet("temp_disabled") : std::string();

    if (power < system.powerState.second || !partial.empty()) {
        if (power < 1) {
            if (system.GetNeedsPower() && !system.Powered()) body += Bullet("unpowered");
        } else {
            body += Bullet(system.GetNeedsPower() ? "partial_powered" : "partial_functional");
        }
    } else {
        body += Bullet(system.GetNeedsPower() ? "full_powered" : "full_functional");
    }

    if (system.bBoostable && !system.BlockedBoosted(true) && system.IsMannedBoost() == 0) body += Bullet("unmanned");

    if (system.GetBonusPower() > 0) {
        body += Bullet(id == SYSTEM_WEAPONS  ? "zoltan_rearrange_weapon"
                       : id == SYSTEM_DRONES ? "zoltan_rearrange_drone"
                                             : "zoltan");
    }
    if (damaged) body += Bullet(system.healthState.first <= 0 ? "destroyed" : "damaged");
    body += partial;

    if (system.GetLocked()) body += Bullet("ioned");
    if (system.bOnFire) body += Bullet("on_fire");
    if (system.bOccupied && system.fDamageOverTime != 0.0f && !system.CompletelyDestroyed()) body += Bullet("sabotaged");
    if (system.iHackEffect > 0 && system.bUnderAttack) body += Bullet("hacked");

    const std::string name = KeyName(pSystem);
    const bool addKey = GetHotkey(true) != 0;
    const bool removeKey = GetHotkey(false) != 0;
    if (addKey || removeKey) {
        body += "\n";
        if (addKey) body += Globals::Library.FormatText("add_power", Settings::GetHotkeyName(name)) + " \n";
        // Without a remove key the alternative text names the add key. That key is bound in this
        // case, since at least one of the two must be to get here.
        body += (removeKey ? Globals::Library.FormatText("remove_power", Settings::GetHotkeyName("un_" + name))
                           : Globals::Library.FormatText("remove_power_alt", Settings::GetHotkeyName(name))) +
                " \n";
    }

    // LoadTooltip must run before Mouse.tooltip is read as the heading. It changes the shared
    // mouse state, so callers that want the full text on the mouse pass the result to SetTooltip
    // afterwards.
    MouseControl::Mouse.LoadTooltip(system.GetName());
    const std::string override = system.GetOverrideTooltip();
    const std::string head = override.empty() ? MouseControl::Mouse.tooltip : override;
    return head + body.substr(0, body.size() - 1);
}

/*------------------------------------ Touch ----------------------------------*/

void SystemBox::ForceTapped(bool lock)
{
    tapped = true;
    // A locked box stays open when a touch lands outside it or a drag ends; an explicit
    // CloseTapBox or a cancelled touch still closes it.
    lockedOpen = lock;
}

bool SystemBox::IsPointInTapBox(Point p) { return tapped && tapBoxFrame.hitBox.Contains(p.x, p.y); }

bool SystemBox::IsTouchTooltipOpen() { return touchTooltip && touchTooltip->isOpen; }

bool SystemBox::IsTouchTooltipActive() { return touchTooltip && (touchTooltip->isOpen || touchTooltip->activeTouch != 0); }

void SystemBox::CloseTouchTooltip(bool immediate)
{
    if (touchTooltip) touchTooltip->Close(immediate);
}

void SystemBox::CancelTouch()
{
    activeTouch = 0;
    CloseTapBox();
}

void SystemBox::CloseTapBox()
{
    // activeTouch is left alone, so a finger that closed the box by landing outside can open it
    // again by sliding in.
    tapped = false;
    lockedOpen = false;
    draggingPower = false;
    pSystem->SetSelected(Selectable::STATE_NOT_SELECTED);
    if (touchTooltip) touchTooltip->Close(true);
}

void SystemBox::StartDraggingPower(int y)
{
    dragInitialPower = pSystem->GetEffectivePower();
    lastDragSpeed = 0.0f;
    lastDragY = y;
    // Dating the last sample one second back keeps the first move from looking like a fling: 20
    // pixels after 0.01 seconds count as about 20 pixels per second, not 2000.
    lastDragTime = clock() - 1.0;
}

void SystemBox::AdjustPowerTo(int n)
{
    const int before = pSystem->GetEffectivePower();
    if (before < n) {
        // Tries the whole increase first and then smaller ones until one is accepted. Going from 1
        // to 4 tries 3, 2 and 1, and if all are refused the power stays put.
        for (int amount = n - before; amount > 0; --amount) {
            if (pSystem->IncreasePower(amount, true)) break;
        }
    }
    while (pSystem->GetEffectivePower() > n) {
        // Without this exit a system that refuses to give up power would keep the loop running
        // forever.
        if (!pSystem->DecreasePower(true)) break;
    }
    // Comparing the power before and after gives one sound for the whole change, however many bars
    // moved, and none if nothing changed.
    const int after = pSystem->GetEffectivePower();
    if (after > before) SoundControl::Sounds.PlaySoundMix("powerUpSystem", -1.0f, false);
    if (after < before) SoundControl::Sounds.PlaySoundMix("powerDownSystem", -1.0f, false);
}

void SystemBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // The first finger down owns the box, and events from others are dropped until it is released.
    // Zero stands for no finger.
    if (action == TOUCH_DOWN && activeTouch == 0) activeTouch = id;
    if (id != activeTouch) return;

    if (!bPlayerUI) {
        mouseHover = (action == TOUCH_DOWN || action == TOUCH_MOVE) && InsideHitBox(x, y);
        if (action == TOUCH_UP || action == TOUCH_CANCEL) activeTouch = 0;
        return;
    }

    // The tooltip sees the event before the box does. While the box is closed it is sent a cancel
    // instead, so it cannot hold on to a finger.
    if (touchTooltip && touchTooltip->OnTouch(tapped ? action : TOUCH_CANCEL, id, x, y, initialX, initialY)) {
        if (tapped) return;
    }

    const bool inside = InsideHitBox(x, y);
    switch (action) {
    case TOUCH_DOWN:
        if (inside) {
            if (!tapped) {
                tapped = true;
                touchInitialOffset = Point(x - location.x, y - location.y);
            }
            {
                StartDraggingPower(y);
            }
        } else if (tapped && !lockedOpen) {
            CloseTapBox();
        }
        break;
    case TOUCH_MOVE: {
        if (inside && !tapped) {
            tapped = true;
            touchInitialOffset = Point(x - location.x, y - location.y);
            StartDraggingPower(y);
        }
        const int dx = x - initialX;
        const int dy = y - initialY;
        if (touchTooltip && std::abs(dx) > std::abs(dy)) {
            // A mostly sideways move past the tooltip's position hands the finger over to it, and
            // the box lets go so that the same movement does not also change power. The tooltip is
            // approached from the left for systems that need power and from the right for the
            // others.
            const bool pastTab = pSystem->GetNeedsPower() ? x > touchTooltip->position.x : x < touchTooltip->position.x;
            if (pastTab) {
                touchTooltip->TakeTouch(id, x, y, initialX, initialY);
                activeTouch = 0;
                draggingPower = false;
                break;
            }
        }
        // Weapons and drones can be dragged even when they are not clickable.
        const bool draggable = pSystem->Clickable() || pSystem->iSystemType == SYSTEM_WEAPONS ||
                               pSystem->iSystemType == SYSTEM_DRONES;
        if (!tapped || !draggable) break;
        // Ten pixels of vertical movement start a drag, so a slightly unsteady tap changes
        // nothing. Once started, it goes on even if the finger comes back.
        if (!draggingPower && std::abs(dy) > 9) draggingPower = true;
        if (!draggingPower) break;
        const double now = clock();
        // Two events at the same instant would divide by zero, so the previous speed is kept.
        if (now > lastDragTime) lastDragSpeed = static_cast<float>((y - lastDragY) / (now - lastDragTime));
        lastDragY = y;
        lastDragTime = now;
        const int rest = std::abs(dy) % 8;
        // Eight pixels make one bar, and power changes only in the middle of each step, so a
        // finger resting on a boundary does not flicker between two levels. Starting from 2 bars,
        // dy = -19 leaves a rest of 3 and gives 2 + 2 = 4; dy = -16 leaves 0 and changes nothing.
        if (rest >= 2 && rest <= 5) {
            AdjustPowerTo(std::clamp(dragInitialPower - dy / 8, 0, std::max(pSystem->GetMaxPower(), 0)));
        }
        break;
    }
    case TOUCH_UP:
        activeTouch = 0;
        if (draggingPower) {
            // Screen y grows downwards, so a downward fling empties the system and an upward one
            // fills it.
            if (std::abs(lastDragSpeed) >= FLING_SPEED) AdjustPowerTo(lastDragSpeed > 0 ? 0 : pSystem->GetMaxPower());
            draggingPower = false;
            // Only a finished drag closes the box here; a plain tap leaves it open.
            if (!lockedOpen) CloseTapBox();
        }
        break;
    case TOUCH_CANCEL:
        CancelTouch();
        break;
    }
    if (tapped) pSystem->SetSelected(Selectable::STATE_SELECTED);
}

int SystemBox::TapBoxSystemHeight(int barHeight, int barGap, bool returnManningOffset)
{
    ShipSystem &system = *pSystem;
    const bool needsPower = system.GetNeedsPower();
    int reserve = 0;
    int manning = 0;
    if (system.bBoostable) {
        reserve = needsPower ? 24 : 16;
        if (!system.BlockedBoosted(false)) manning = needsPower && system.IsMannedBoost() >= 2 ? 24 : 16;
    }
    int sum = manning + GetHeightModifier();
    if (system.GetLocked()) sum += 25;
    if (system.iHackEffect > 0 && system.bUnderAttack) sum += 22;
    if (system.bOccupied && system.fDamageOverTime != 0.0f && !system.CompletelyDestroyed()) sum += 24;
    if (system.bOnFire) sum += 22;
    // The reserve is a minimum, so manning or status icons that fit within it do not make the box
    // jump. A boostable system that needs power, with 16 for manning and nothing else, gets 24 and
    // a manning offset of 8; a lock raises the sum to 41 and the offset becomes 0.
    const int h = std::max(reserve, sum);
    if (returnManningOffset) return h - sum;

    const int level = system.powerState.second;
    // With h 24, level 4, bars of 6 and gaps of 2 this gives 24 + 3 * 8 - 2 = 46. Shields add two
    // more gaps for each pair of bars after the first, here 4, for a total of 50.
    int height = h + (level - 1) * (barHeight + barGap) - barGap;
    if (system.iSystemType == SYSTEM_SHIELDS) height += 2 * barGap * ((level - 1) / 2);
    return height;
}
