// The system boxes with something of their own beside the power bars.
#include "UserInterface/NewSystemBoxes.h"

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Gameplay/ProjectileFactory.h"
#include "UserInterface/DroneControl.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/TouchTooltip.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/GccStringWarning.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Components here run from 0 to 1. The COLOR_ values that GetCooldownColor returns run to 255
// instead, so they are divided before they reach a draw call.
const GL_Color SYSTEM_BOXES_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
// Seconds the super-shield warnings stay up.
constexpr float SHIELD_WARNING_TIME = 2.31f;

// The boxes keep the returned pointer without releasing it: the destructors below destroy
// primitives, buttons and warnings, but no textures.
GL_Texture *SystemBoxesImage(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

// An image drawn at its own size with its top edge `height` above the origin.
GL_Primitive *FrameAbove(const std::string &name)
{
    // The size is read only from a texture that exists; a null one gives a 1 by 1 quad instead of
    // a null access.
    GL_Texture *tex = SystemBoxesImage(name);
    const int w = tex ? tex->width_ : 1;
    const int h = tex ? tex->height_ : 1;
    // Placed at y = -h with height h, the bottom edge sits on the origin. Frames of different
    // heights therefore share one base line and grow upward: a 60 pixel image covers -60 to 0.
    return CSurface::GL_CreatePixelImagePrimitive(tex, 0.0f, float(-h), float(w), float(h), 0.0f, SYSTEM_BOXES_WHITE,
                                                  false);
}

// True for a press of the key bound to `name`; an unbound name matches nothing.
bool IsKey(int key, const char *name)
{
    // Looked up at each press, so a changed binding counts from the next key on. Without the zero
    // test below, a key code of 0 would match an unbound action.
    const int bound = Settings::GetHotkey(name);
    return bound != 0 && key == bound;
}

// The text `textId` with the caption of the key bound to `keyName`.
void ShowKeyTooltip(const char *textId, const char *keyName)
{
    // Built anew at each call, so the caption follows the current binding. The tooltip lives for
    // one frame, which is why the MouseMove methods set it again for as long as the button is
    // hovered.
    MouseControl::Mouse.SetTooltip(Globals::Library.FormatText(textId, Settings::GetHotkeyName(keyName)));
}

// Both rectangles are in the box's button coordinates, that is, relative to buttonOffset. Callers
// must subtract that offset from the mouse or touch position before handing it to the button.
void InitButton(Button &button, const std::string &base, const Globals::Rect &image, const Globals::Rect &hit)
{
    button.OnInit(base, image, hit, false);
    button.SetAllowAnyTouch(false);
}

// Forgets the pointer so the button no longer counts as hovered.
void ClearHover(GenericButton &button) { button.MouseMove(-1, -1, true); }

// Hands a touch to a button of a box in the button's own coordinates: as it
// is while the box is opened by touch, as a cancel otherwise.  Whether it
// activated the button.
bool TouchButton(GenericButton &button, bool open, Point offset, TouchAction action, int id, int x, int y,
                 int initialX, int initialY)
{
    // The current and the initial point are shifted alike, so the distance dragged stays the same.
    // The call is made for a closed box too, so that the button hears of the cancel and can let go
    // of a touch it was following.
    button.OnTouch(open ? action : TOUCH_CANCEL, id, x - offset.x, y - offset.y, initialX - offset.x,
                   initialY - offset.y);
    // A closed box reports no activation whatever the button's own state says, so a hidden button
    // cannot fire an action.
    return open && button.GetActivated();
}

// The caller's size is used and the texture's is not asked, so an image of another size would be
// stretched to fit.
void BlitFixed(GL_Texture *tex, int w, int h)
{
    CSurface::GL_BlitPixelImage(tex, 0.0f, 0.0f, float(w), float(h), 0.0f, SYSTEM_BOXES_WHITE, false);
}

// Four buttons of rising height from one image-base stem ("…1" to "…4").
std::vector<Button *> HeightButtons(const std::string &stem, const Globals::Rect &image, const Globals::Rect (&hits)[4])
{
    // The buttons are allocated here and belong to the caller, whose destructor must delete them.
    // Button i takes the image numbered i + 1, so index 0 is the lowest one.
    std::vector<Button *> out;
    for (int i = 0; i < 4; ++i) {
        auto *b = new Button();
        InitButton(*b, stem + std::to_string(i + 1), image, hits[i]);
        out.push_back(b);
    }
    return out;
}

// The button for power p: the first at 0, the p-th from 1 to 3, else `kept`.
Button *ButtonForPower(const std::vector<Button *> &buttons, int p, Button *kept)
{
    // Powers 0 and 1 share the lowest button; power 2 gives index 1 and power 3 index 2. A
    // negative power, or one above 3, returns `kept`, so the result is non-null as long as the
    // caller's current button is.
    if (p == 0) return buttons[0];
    if (p >= 1 && p <= 3) return buttons[size_t(p - 1)];
    return kept;
}

Point Offset(Point location, int dx, int dy) { return Point(location.x + dx, location.y + dy); }

}  // namespace

/*------------------------------ CooldownSystemBox ------------------------------*/

CooldownSystemBox::CooldownSystemBox(Point location, ShipSystem *system, bool roundDown)
    : SystemBox(location, system, true), boxPosition(Offset(location, 36, 42)), roundDown(roundDown)
{
    // Both arrays are filled from index 1 so that the index equals the number in the image name.
    // FrameIndex maps level 0 to 1, so slot 0 is not read when drawing.
    for (int i = 1; i <= COOLDOWN_LEVELS; ++i) {
        const std::string stem = "systemUI/button_cloaking" + std::to_string(i);
        box[i] = FrameAbove(stem + "_base.png");
        bar[i] = SystemBoxesImage(stem + "_charging_on.png");
    }
}

// The frames and the cached bar are owned by the box. A subclass that swaps one of the frames has
// to destroy the old one itself, as BatteryBox does, and leaves the new one to this loop.
CooldownSystemBox::~CooldownSystemBox()
{
    for (int i = 1; i <= COOLDOWN_LEVELS; ++i) CSurface::GL_DestroyPrimitive(box[i]);
    CSurface::GL_DestroyPrimitive(barPrimitive);
}

// Default tint on the 0 to 255 scale that OnRender expects; ArtilleryBox replaces it with one that
// shows hacking.
GL_Color CooldownSystemBox::GetCooldownColor() { return COLOR_WHITE; }

// Each level adds 20 pixels, so level 2 gives 40. A negative level means that no cooldown box is
// shown and takes no height.
int CooldownSystemBox::GetCooldownBarHeight()
{
    const int level = GetCooldownLevel();
    return level < 0 ? 0 : 20 * level;
}

// An unpowered box still shows the smallest frame, and levels past the last image reuse that
// image. A negative level would pass through as a bad array index, so callers return early on it.
int CooldownSystemBox::FrameIndex(int level) { return level == 0 ? 1 : std::min(level, COOLDOWN_LEVELS); }

// Frame idx holds 3 * idx + 2 steps: 5, 8 and 11 for frames 1 to 3. Half of frame 1 is 2.5 steps,
// which lights 2 when rounding down and 3 when rounding up. Rounding up keeps a draining bar
// visible until it is really empty; rounding down lights a step once it is fully charged.
int CooldownSystemBox::LitSteps(int idx, float fraction, bool roundDown)
{
    const float steps = float(3 * idx + 2) * fraction;
    return int(roundDown ? std::floor(steps) : std::ceil(steps));
}

// Draws the shared part of a cooldown box: the power bars from SystemBox, then the frame, then the
// lit part of the bar on top. Subclasses steer it through GetCooldownLevel, GetCooldownFraction
// and GetCooldownColor, and draw their buttons after it returns.
void CooldownSystemBox::OnRender(bool ignoreStatus)
{
    SystemBox::OnRender(ignoreStatus);
    const int level = GetCooldownLevel();
    // Left before the matrix is pushed, so push and pop stay balanced. HackBox uses a negative
    // level to hide the frame until its drone is out.
    if (level < 0) return;
    CSurface::GL_PushMatrix();
    // Moves the origin to the bottom left of the frame, where FrameAbove's quads have their base
    // line. DrawCooldownBoxStencil adds the same two values by hand and must be kept in step.
    CSurface::GL_Translate(float(boxPosition.x), float(boxPosition.y + cooldownOffsetY));
    const int idx = FrameIndex(level);
    CSurface::GL_RenderPrimitive(box[idx]);
    const float fraction = GetCooldownFraction();
    // Zero and negative fractions both mean no bar; the subclasses return -1 for a bar that does
    // not apply.
    if (fraction > 0.0f) {
        const int top = LitTop(LitSteps(idx, fraction, roundDown));
        GL_Texture *image = bar[idx];
        // The fallback height of 1 keeps the division by h below defined when the image is null.
        const int h = image ? image->height_ : 1;
        // The bar moves in whole steps, so its geometry is rebuilt only when the image height or
        // the top row changes, and is reused in the frames between.
        if (h != lastBarHeight || top != lastBarTop) {
            lastBarHeight = h;
            lastBarTop = top;
            CSurface::GL_DestroyPrimitive(barPrimitive);
            // The bottom h - top rows of the image, bottom-aligned with the frame.
            const float shown = float(h - top) / float(h);
            const float width = image ? float(image->width_) : 1.0f;
            // Position and texture range must shrink together or the image would be squashed. With
            // h = 50 and top = 20, shown is 0.6: the quad covers y from -30 to 0 and samples the
            // texture from 0.4 to 1.0.
            barPrimitive = CSurface::GL_CreateImagePartialPrimitive(image, 0.0f, -float(h) * shown, width,
                                                                    float(h) * shown, 0.0f, 1.0f, 1.0f - shown,
                                                                    1.0f, 1.0f, SYSTEM_BOXES_WHITE, false);
        }
        // The tint is applied at draw time and is not part of the cached primitive, so a colour
        // change needs no rebuild. Dividing by 255 brings it to the 0 to 1 range; alpha is fixed
        // at 1.
        const GL_Color c = GetCooldownColor();
        CSurface::GL_RenderPrimitiveWithColor(barPrimitive, GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f));
    }
    CSurface::GL_PopMatrix();
}

// Marks the cooldown frame's silhouette in the stencil buffer under the given bit. The stencil
// mode is still set when this returns, so the caller has to switch it to testing or off.
void CooldownSystemBox::DrawCooldownBoxStencil(int stencilBit)
{
    const int level = GetCooldownLevel();
    if (level < 0) return;
    // Level 0 gets 24, the same as level 1 (20 * 1 + 4), because both show the same frame; level 2
    // gives 44. The cap matches the one in FrameIndex.
    const int h = level == 0 ? 24 : 20 * std::min(level, COOLDOWN_LEVELS) + 4;
    // The body of the shape ends 9 pixels above the frame's base line. The rounded foot below it
    // takes three of those rows.
    const int b = boxPosition.y + cooldownOffsetY - 9;
    const int x = boxPosition.x;
    CSurface::GL_SetStencilMode(STENCIL_SET, stencilBit, stencilBit);
    // A 17 pixel wide body with a 1 pixel column on either side that starts one row lower, then
    // two rows on top, 15 and 13 wide. Together they follow a frame with rounded corners.
    CSurface::GL_DrawRect(float(x + 7), float(b - h), 17.0f, float(h), SYSTEM_BOXES_WHITE);
    CSurface::GL_DrawRect(float(x + 6), float(b - h + 1), 1.0f, float(h - 1), SYSTEM_BOXES_WHITE);
    CSurface::GL_DrawRect(float(x + 24), float(b - h + 1), 1.0f, float(h - 1), SYSTEM_BOXES_WHITE);
    CSurface::GL_DrawRect(float(x + 8), float(b - h - 1), 15.0f, 1.0f, SYSTEM_BOXES_WHITE);
    CSurface::GL_DrawRect(float(x + 9), float(b - h - 2), 13.0f, 1.0f, SYSTEM_BOXES_WHITE);
    // The foot narrows by one pixel per side and row: 15, 13 and 11 wide, starting at x + 8, x + 9
    // and x + 10.
    for (int i = 0; i < 3; ++i) {
        CSurface::GL_DrawRect(float(x + 8 + i), float(b + i), float(15 - 2 * i), 1.0f, SYSTEM_BOXES_WHITE);
    }
}

/*--------------------------------- TeleportBox ---------------------------------*/

TeleportBox::TeleportBox(Point location, TeleportSystem *system)
    : SystemBox(location, system, true), teleSystem(system), buttonOffset(Offset(location, 35, -36))
{
    box = SystemBoxesImage("systemUI/button_teleport_base.png");
    // Both buttons use the full 40 by 79 image rectangle, but their hit squares cover rows 10 to
    // 30 and 33 to 53. They do not overlap, so the pointer cannot be over both at once.
    InitButton(teleportLeave, "systemUI/button_teleport_top", Globals::Rect(0, 0, 40, 79),
               Globals::Rect(10, 10, 20, 20));
    InitButton(teleportArrive, "systemUI/button_teleport_bottom", Globals::Rect(0, 0, 40, 79),
               Globals::Rect(10, 33, 20, 20));
    // The position is relative to the buttons, because OnRender draws the warning after moving the
    // origin to buttonOffset.
    superShieldWarning.InitText(TextString("warning_super_shield_teleporter"), Point(0, -74), SHIELD_WARNING_TIME,
                                COLOR_BUTTON_ON, true, true);
}

bool TeleportBox::BlockedByShields()
{
    return teleSystem->bSuperShields && !teleSystem->HasEquipment("ZOLTAN_BYPASS");
}

// Mouse, key and touch all arm through here, so a blocked teleporter shows the warning and stays
// unarmed whichever input was used.
void TeleportBox::Arm(int mode)
{
    if (BlockedByShields()) {
        superShieldWarning.Start();
    } else {
        teleSystem->SetArmed(mode);
    }
}

void TeleportBox::OnRender(bool ignoreStatus)
{
    SystemBox::OnRender(ignoreStatus);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    BlitFixed(box, 40, 79);
    // The warning has no other driver: it is drawn and its timer advanced here, so it runs only in
    // frames in which the box is rendered.
    superShieldWarning.OnRender();
    superShieldWarning.OnLoop();
    // Refreshed each frame before drawing, because the crew and the charge can change without any
    // input. The hover tests in the input methods work with the state left by the last frame.
    teleportLeave.SetActive(teleSystem->CanSend());
    teleportArrive.SetActive(teleSystem->CanReceive(false));
    // An armed direction stays lit even when the pointer has moved off to pick a target room.
    teleportLeave.ForceRenderSelected(teleSystem->GetArmed() == TeleportSystem::TELE_LEAVE);
    teleportArrive.ForceRenderSelected(teleSystem->GetArmed() == TeleportSystem::TELE_ARRIVE);
    teleportLeave.OnRender();
    teleportArrive.OnRender();
    CSurface::GL_PopMatrix();
}

void TeleportBox::MouseMove(int x, int y)
{
    SystemBox::MouseMove(x, y);
    // A locked system shows no tooltip, and the buttons are not told of the new position.
    if (teleSystem->GetLocked()) return;
    // While the teleporter charges, the buttons receive no pointer positions, so they cannot
    // become newly hovered.
    if (teleSystem->Charged()) {
        teleportArrive.MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
        teleportLeave.MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
    }
    if (teleportArrive.Hovering()) {
        ShowKeyTooltip("tele_ret", "ret_tele");
    } else if (teleportLeave.Hovering()) {
        ShowKeyTooltip("tele_send", "send_tele");
    }
}

bool TeleportBox::MouseClick(bool force)
{
    if (teleportArrive.Hovering()) {
        Arm(TeleportSystem::TELE_ARRIVE);
    } else if (teleportLeave.Hovering()) {
        Arm(TeleportSystem::TELE_LEAVE);
    }
    // The base class gets the click even after a button has armed the teleporter, and its result
    // is the one returned.
    return SystemBox::MouseClick(force);
}

void TeleportBox::KeyDown(int key, bool shift)
{
    const bool send = IsKey(key, "send_tele");
    if (send || IsKey(key, "ret_tele")) {
        // Either key disarms whatever is armed before it arms anything.
        if (teleSystem->GetArmed() != TeleportSystem::TELE_NONE) {
            // A press with the other direction armed does not switch over at once. With arrive
            // armed, the first press of the send key disarms and a second one arms leave.
            teleSystem->SetArmed(TeleportSystem::TELE_NONE);
        } else {
            Arm(send ? TeleportSystem::TELE_LEAVE : TeleportSystem::TELE_ARRIVE);
        }
    }
    SystemBox::KeyDown(key, shift);
}

void TeleportBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // Both buttons are offered the touch, not just the first that reacts, so each can follow its
    // start, move and cancel. The points are made relative to buttonOffset inside TouchButton.
    if (TouchButton(teleportLeave, tapped, buttonOffset, action, id, x, y, initialX, initialY)) {
        Arm(TeleportSystem::TELE_LEAVE);
    }
    if (TouchButton(teleportArrive, tapped, buttonOffset, action, id, x, y, initialX, initialY)) {
        Arm(TeleportSystem::TELE_ARRIVE);
    }
    // A touch resting on a button stops here; otherwise the base class would also treat it as a
    // touch on the box itself.
    if (teleportLeave.Hovering() || teleportArrive.Hovering()) return;
    SystemBox::OnTouch(action, id, x, y, initialX, initialY);
}

/*--------------------------------- CloakingBox ---------------------------------*/

CloakingBox::CloakingBox(Point location, CloakingSystem *system)
    : CooldownSystemBox(location, system, false), cloakSystem(system), buttonOffset(Offset(location, 36, -50))
{
    // All four hit areas end at row 66 (47 + 19, 35 + 31, 23 + 43, 11 + 55). Each starts 12 rows
    // above the one before, matching a button that grows upward with power.
    const Globals::Rect hits[4] = {{10, 47, 20, 19}, {10, 35, 20, 31}, {10, 23, 20, 43}, {10, 11, 20, 55}};
    buttons = HeightButtons("systemUI/button_cloaking", Globals::Rect(0, 0, 40, 92), hits);
    // Set before any input arrives, since the mouse, key and touch methods use currentButton
    // without a null test, possibly before the first render.
    currentButton = buttons[0];
}

CloakingBox::~CloakingBox()
{
    // currentButton points at one of these and must not be deleted on its own.
    for (Button *b : buttons) delete b;
}

int CloakingBox::GetCooldownLevel() { return cloakSystem->GetEffectivePower(); }

// The bar drains while the cloak runs: with a quarter of the timer gone the fraction is 0.75.
// Ready and cooling down both give -1, which draws no bar.
float CloakingBox::GetCooldownFraction()
{
    if (cloakSystem->Ready()) return -1.0f;
    if (cloakSystem->bTurnedOn) return 1.0f - cloakSystem->GetTimerProgress();
    return -1.0f;
}

void CloakingBox::OnRender(bool ignoreStatus)
{
    CooldownSystemBox::OnRender(ignoreStatus);
    // The button is picked from the current power before it is activated and drawn. A power
    // outside 0 to 3 keeps the button of the last frame.
    currentButton = ButtonForPower(buttons, cloakSystem->GetEffectivePower(), currentButton);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    currentButton->SetActive(cloakSystem->Ready() && cloakSystem->Functioning());
    // Hidden while the cloak runs; shown inactive during the cool-down.
    if (cloakSystem->Ready() || !cloakSystem->bTurnedOn) currentButton->OnRender();
    CSurface::GL_PopMatrix();
}

void CloakingBox::MouseMove(int x, int y)
{
    SystemBox::MouseMove(x, y);
    if (cloakSystem->GetLocked()) return;
    currentButton->MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
    if (currentButton->Hovering()) ShowKeyTooltip("cloak_button", "activate_cloak");
}

bool CloakingBox::MouseClick(bool force)
{
    // A locked system swallows the whole click, so the base class does not get to change its power
    // either.
    if (cloakSystem->GetLocked()) return false;
    if (currentButton->Hovering() && !cloakSystem->bTurnedOn) {
        cloakSystem->SetTurnedOn(true);
        // The button is not drawn while the cloak runs. Without this it would go on counting as
        // hovered where nothing is visible, until the next mouse move.
        ClearHover(*currentButton);
    }
    return SystemBox::MouseClick(force);
}

void CloakingBox::KeyDown(int key, bool shift)
{
    if (cloakSystem->GetLocked()) return;
    // The active flag was set by the last OnRender from Ready and Functioning, so the key works
    // just when the button was drawn as usable.
    if (currentButton->GetActive() && IsKey(key, "activate_cloak")) {
        cloakSystem->SetTurnedOn(true);
        ClearHover(*currentButton);
    }
    SystemBox::KeyDown(key, shift);
}

void CloakingBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // TouchButton comes first in the condition so that the button sees the touch even when the
    // cloak is running or locked; the other two tests only hold back the action.
    if (TouchButton(*currentButton, tapped, buttonOffset, action, id, x, y, initialX, initialY) &&
        !cloakSystem->bTurnedOn && !cloakSystem->GetLocked()) {
        // The hover is not cleared here, unlike for a click or a key: the test below still needs
        // it to keep the touch from the base class.
        cloakSystem->SetTurnedOn(true);
    }
    if (currentButton->Hovering()) return;
    SystemBox::OnTouch(action, id, x, y, initialX, initialY);
}

/*----------------------------------- DoorBox -----------------------------------*/

DoorBox::DoorBox(Point location, ShipSystem *doors, ShipManager *ship)
    : SystemBox(location, doors, true), ship(ship), buttonOffset(Offset(location, 35, -36))
{
    box = SystemBoxesImage("systemUI/button_door_base.png");
    // Opening is the lower button and closing the upper one. The hit squares leave a 3 row gap, so
    // they cannot both be hovered.
    InitButton(openDoors, "systemUI/button_door_bottom", Globals::Rect(0, 0, 40, 79), Globals::Rect(10, 33, 20, 20));
    InitButton(closeDoors, "systemUI/button_door_top", Globals::Rect(0, 0, 40, 79), Globals::Rect(10, 10, 20, 20));
}

void DoorBox::OnRender(bool ignoreStatus)
{
    // Asked of the ship and not of the system, each frame; KeyDown relies on the flags set here to
    // ignore the keys while the doors do not respond.
    const bool active = ship->DoorsFunction();
    openDoors.SetActive(active);
    closeDoors.SetActive(active);
    SystemBox::OnRender(ignoreStatus);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    BlitFixed(box, 40, 79);
    openDoors.OnRender();
    closeDoors.OnRender();
    CSurface::GL_PopMatrix();
}

void DoorBox::MouseMove(int x, int y)
{
    SystemBox::MouseMove(x, y);
    openDoors.MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
    closeDoors.MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
    if (openDoors.Hovering()) {
        ShowKeyTooltip("open_doors", "open");
    } else if (closeDoors.Hovering()) {
        ShowKeyTooltip("close_doors", "close");
    }
}

// Does not reach SystemBox, unlike the clicks of the other boxes: the result is true for a click
// that moved the doors and false for any other, and such a click does nothing here.
bool DoorBox::MouseClick(bool force)
{
    if (openDoors.Hovering()) {
        ship->ManipulateAllDoors(true);
        return true;
    }
    if (closeDoors.Hovering()) {
        ship->ManipulateAllDoors(false);
        return true;
    }
    return false;
}

void DoorBox::KeyDown(int key, bool shift)
{
    // Both keys act on all doors of the ship at once. Unlike in the other boxes, the key is not
    // passed on to the base class.
    if (openDoors.GetActive() && IsKey(key, "open")) {
        ship->ManipulateAllDoors(true);
    } else if (closeDoors.GetActive() && IsKey(key, "close")) {
        ship->ManipulateAllDoors(false);
    }
}

void DoorBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (TouchButton(openDoors, tapped, buttonOffset, action, id, x, y, initialX, initialY)) {
        ship->ManipulateAllDoors(true);
    }
    if (TouchButton(closeDoors, tapped, buttonOffset, action, id, x, y, initialX, initialY)) {
        ship->ManipulateAllDoors(false);
    }
    // The hover flags still describe this touch, since the buttons were just given it. A touch on
    // either of them is used up and does not fall through to the box.
    if (openDoors.Hovering() || closeDoors.Hovering()) return;
    SystemBox::OnTouch(action, id, x, y, initialX, initialY);
}

/*--------------------------------- ArtilleryBox --------------------------------*/

ArtilleryBox::ArtilleryBox(Point location, ArtillerySystem *system)
    : CooldownSystemBox(location, system, true), artSystem(system), buttonOffset(Offset(location, 35, -40))
{
}

// Purple needs both a hack effect above 1 and an ongoing attack on the system; one alone leaves
// the bar white. The charge bar in OnRender uses the same colour.
GL_Color ArtilleryBox::GetCooldownColor()
{
    const bool hacked = artSystem->iHackEffect > 1 && artSystem->bUnderAttack;
    return hacked ? ShipSystem::COLOR_PURPLE_HACKING : ShipSystem::COLOR_WHITE;
}

// At least 1, because the result picks the image by number and enters the charge factor; an
// unpowered system is drawn like one at power 1.
int ArtilleryBox::DisplayPower() { return std::max(1, artSystem->GetEffectivePower()); }

int ArtilleryBox::ChargeHeight()
{
    ProjectileFactory *weapon = artSystem->GetWeapon();
    // Nothing to charge: no bar rather than a quotient of zeros.
    if (!weapon || weapon->cooldown.second == 0.0f) return 0;
    // The share of the current cooldown already charged, from 0 to 1. Multiplying it by the power
    // factor and the base time turns it into a height, one pixel per unit of scaled time.
    const float charged = weapon->cooldown.first / weapon->cooldown.second;
    // The artillery charges 1.5 - 0.25p times its base time at power p.
    const float factor = 1.5f - 0.25f * float(DisplayPower());
    // At power 2 the factor is 1, so a half charged weapon with a base of 40 gives 20 pixels. At
    // power 1 the factor is 1.25 and the same share gives 25. Fractions of a pixel are cut off.
    return int(charged * factor * weapon->baseCooldown);
}

void ArtilleryBox::OnRender(bool ignoreStatus)
{
    CooldownSystemBox::OnRender(ignoreStatus);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    // The image depends on the current power, so it is looked up by name in each frame and not
    // kept in a member.
    BlitFixed(SystemBoxesImage("systemUI/button_artillery_" + std::to_string(DisplayPower()) + ".png"), 23, 75);
    const int e = ChargeHeight();
    if (e > 0) {
        const GL_Color c = GetCooldownColor();
        // The bar stands on row 59 and grows upward: a height of 20 fills rows 39 to 59.
        CSurface::GL_DrawRect(9.0f, float(59 - e), 5.0f, float(e),
                              GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f));
    }
    CSurface::GL_PopMatrix();
}

/*------------------------ WeaponSystemBox, DroneSystemBox ------------------------*/

WeaponSystemBox::WeaponSystemBox(Point location, ShipSystem *system, WeaponControl *weapons)
    : SystemBox(location, system, true), weapControl(weapons)
{
}

// The tooltip belongs to this box and may be null, which delete accepts; the methods below test it
// before use. The weapon control is only borrowed and is left alone.
WeaponSystemBox::~WeaponSystemBox() { delete autofireTouchTooltip; }

void WeaponSystemBox::RenderTouchTooltips(bool renderTray)
{
    SystemBox::RenderTouchTooltips(renderTray);
    if (autofireTouchTooltip) {
        // Worked out in each render because topPower, the top of the power bars, moves with the
        // system's power.
        autofireTouchTooltip->SetPosition(Point(location.x + largeTapIconOffset.x + 77,
                                                topPower + tapButtonOffsetY + buttonOffset.y - location.y + 22));
        autofireTouchTooltip->OnRender(renderTray);
    }
    if (!weapControl) return;
    CSurface::GL_PushMatrix();
    // Shifts the origin back by the system bar's base position for the weapon control's own
    // tooltips. The pop below restores it for whatever is drawn next.
    CSurface::GL_Translate(float(-SystemControl::base_position.x), float(-SystemControl::base_position.y));
    weapControl->RenderTouchTooltips(renderTray);
    CSurface::GL_PopMatrix();
}

void WeaponSystemBox::OnLoop()
{
    // The base class runs first, since it may change the state of its own tooltip, which the next
    // line reads.
    SystemBox::OnLoop();
    const bool tipOpen = touchTooltip && touchTooltip->isOpen;
    if (autofireTouchTooltip) {
        autofireTouchTooltip->OnLoop();
        // At most one of the two stays open: the one that just opened wins.
        if (tipOpen && !touchTipWasOpen && autofireTouchTooltip->isOpen) {
            autofireTouchTooltip->Close(false);
        } else if (autofireTouchTooltip->isOpen && !autofireTipWasOpen && tipOpen) {
            touchTooltip->Close(false);
        }
    }
    // Read again instead of reusing tipOpen, because one of the two may just have been closed
    // above.
    touchTipWasOpen = touchTooltip && touchTooltip->isOpen;
    autofireTipWasOpen = autofireTouchTooltip && autofireTouchTooltip->isOpen;
}

void WeaponSystemBox::OnRender(bool ignoreStatus) { SystemBox::OnRender(ignoreStatus); }

void WeaponSystemBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (autofireTouchTooltip) {
        TouchTooltip &tip = *autofireTouchTooltip;
        // While the box is not opened by touch the tooltip gets a cancel, so it does not go on
        // following a finger.
        tip.OnTouch(tapped ? action : TOUCH_CANCEL, id, x, y, initialX, initialY);
        // Tells a sideways drag from a vertical one: from (100, 50) to (130, 60) is 30 across
        // against 10 down and counts as sideways.
        const bool sideways = std::abs(x - initialX) > std::abs(y - initialY);
        // Lets the tooltip take over a drag that began elsewhere, provided the finger is to the
        // right of the tooltip's position, within 29 pixels of its height, and moving mainly
        // sideways.
        if (action == TOUCH_MOVE && x > tip.position.x && std::abs(y - tip.position.y) <= 29 && sideways) {
            tip.TakeTouch(id, x, y, initialX, initialY);
        }
    }
    SystemBox::OnTouch(action, id, x, y, initialX, initialY);
}

void WeaponSystemBox::CloseTapBox()
{
    SystemBox::CloseTapBox();
    // Closed at once along with the tap box it belongs to, with nothing left to animate.
    if (autofireTouchTooltip) autofireTouchTooltip->Close(true);
}

bool WeaponSystemBox::IsTouchTooltipOpen()
{
    return SystemBox::IsTouchTooltipOpen() || (autofireTouchTooltip && autofireTouchTooltip->isOpen);
}

// Wider than IsTouchTooltipOpen: a tooltip that is still closed but already follows a finger
// counts as well.
bool WeaponSystemBox::IsTouchTooltipActive()
{
    const bool autofireActive =
        autofireTouchTooltip && (autofireTouchTooltip->isOpen || autofireTouchTooltip->activeTouch != 0);
    return SystemBox::IsTouchTooltipActive() || autofireActive;
}

void WeaponSystemBox::CloseTouchTooltip(bool immediate)
{
    SystemBox::CloseTouchTooltip(immediate);
    if (autofireTouchTooltip) autofireTouchTooltip->Close(immediate);
}

// The drone control is borrowed, not owned, and may be null; RenderTouchTooltips then draws just
// the box's own tooltip.
DroneSystemBox::DroneSystemBox(Point location, ShipSystem *system, DroneControl *drones)
    : SystemBox(location, system, true), droneControl(drones)
{
}

void DroneSystemBox::RenderTouchTooltips(bool renderTray)
{
    SystemBox::RenderTouchTooltips(renderTray);
    if (!droneControl) return;
    CSurface::GL_PushMatrix();
    // The same shift as in WeaponSystemBox, undone by the pop, so the drone control's tooltips do
    // not start from the system bar's position.
    CSurface::GL_Translate(float(-SystemControl::base_position.x), float(-SystemControl::base_position.y));
    droneControl->RenderTouchTooltips(renderTray);
    CSurface::GL_PopMatrix();
}

/*----------------------------------- CloneBox ----------------------------------*/

CloneBox::CloneBox(Point location, CloneSystem *system)
    : CooldownSystemBox(location, system, false), cloneSys(system)
{
    // Images 2 to 4 go to indices 0 to 2.
    for (int i = 2; i <= 4; ++i)
        pipe[i - 2] = SystemBoxesImage("systemUI/button_artillery_" + std::to_string(i) + ".png");
    boxBottom = SystemBoxesImage("systemUI/clonebar_small_bottom.png");
    boxMiddle = SystemBoxesImage("systemUI/clonebar_small_middle.png");
    boxTop = SystemBoxesImage("systemUI/clonebar_small_top.png");
    boxSolo = SystemBoxesImage("systemUI/clonebar_small_solo.png");
    boxFill = SystemBoxesImage("systemUI/clonebar_small_fill.png");
    // Guide line up from the box, then right, to the text.
    dyingCrewWarning = new WarningWithLines(Offset(location, 22, -61), {Point(10, 77), Point(10, 27), Point(173, 27)},
                                            Point(107, 6), TextString("warning_clone_off_1"),
                                            TextString("warning_clone_off_2"), true, SHIELD_WARNING_TIME, true);
    // A looping warning does not end by itself, so OnRender has to stop its tracker once the
    // cloning bay works again or nobody is waiting.
    dyingCrewWarning->SetLoop(true);
}

CloneBox::~CloneBox() { delete dyingCrewWarning; }

// At most three slots are drawn, so five waiting crew take the same height as three. The 6 extra
// pixels are added once for the whole queue, and an empty queue takes none.
int CloneBox::QueueHeight(int waiting)
{
    if (waiting <= 0) return 0;
    return SLOT_HEIGHT * std::min(waiting, 3) + 6;
}

// Used for the third slot when more than three wait. Two crew are already shown by their icons, so
// five waiting gives "+3".
GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
std::string CloneBox::OverflowText(int waiting) { return "+" + std::to_string(waiting - 2); }
GCC_STRING_RESTRICT_FALSE_POSITIVE_END

int CloneBox::WaitingCount()
{
    // The same query that OnRender makes, so the height reported for the layout agrees with the
    // number of slots drawn.
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCloneReadyList(crew, cloneSys->IsPlayerShip());
    return int(crew.size());
}

int CloneBox::GetHeightModifier() { return QueueHeight(WaitingCount()); }

void CloneBox::OnRender(bool ignoreStatus)
{
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCloneReadyList(crew, cloneSys->IsPlayerShip());
    const int waiting = int(crew.size());
    const int numBoxes = std::min(waiting, 3);
    const float death = cloneSys->GetDeathProgress();
    // The death timer applies to the last crew member of the list alone. The others are set back
    // to 0, so one who is no longer last does not keep an old value.
    if (!crew.empty()) {
        for (size_t i = 0; i + 1 < crew.size(); ++i) crew[i]->SetCloneDying(0.0f);
        crew.back()->SetCloneDying(death);
    }

    CooldownSystemBox::OnRender(ignoreStatus);

    // Warns only when somebody is at risk: crew is waiting, the system does not work, and there is
    // no BACKUP_DNA to cover for it.
    if (!crew.empty() && !cloneSys->Functioning() && !cloneSys->HasEquipment("BACKUP_DNA")) {
        // The warning follows the top of the bars.
        CSurface::GL_PushMatrix();
        // The warning was laid out from the box's location, so it is shifted by the distance from
        // there to the current top of the bars.
        CSurface::GL_Translate(0.0f, float(topPower - location.y));
        dyingCrewWarning->Start();
        dyingCrewWarning->OnLoop();
        dyingCrewWarning->OnRender();
        CSurface::GL_PopMatrix();
    } else {
        dyingCrewWarning->tracker.Stop(false);
    }

    // Uses the second value of powerState, held between 1 and 3. The queue starts 8 pixels higher
    // per level, so level 2 puts it 16 above the box's location.
    const int powerLevel = std::clamp(cloneSys->powerState.second, 1, 3);
    Point loc(location.x + 35, location.y - 8 * powerLevel);
    ResourceControl &res = ResourceControl::GlobalResources;
    const int fx = loc.x - 29;
    // One slot has a frame of its own. Two use bottom and top with no middle, and three add one
    // middle piece; the top piece moves up by one slot height for each middle.
    if (numBoxes == 1) {
        res.RenderImage(boxSolo, fx, loc.y - 20, 0, SYSTEM_BOXES_WHITE, 1.0f, false);
    } else if (numBoxes > 1) {
        res.RenderImage(boxBottom, fx, loc.y - 14, 0, SYSTEM_BOXES_WHITE, 1.0f, false);
        for (int k = 1; k <= numBoxes - 2; ++k) {
            res.RenderImage(boxMiddle, fx, loc.y - 14 - SLOT_HEIGHT * k, 0, SYSTEM_BOXES_WHITE, 1.0f, false);
        }
        res.RenderImage(boxTop, fx, loc.y - 43 - SLOT_HEIGHT * (numBoxes - 2), 0, SYSTEM_BOXES_WHITE, 1.0f, false);
    }
    // From here on loc is the centre of the first slot's contents and no longer the frame's
    // anchor, which is why the frame has to be drawn before this.
    loc = Offset(loc, -3, -1);

    for (int i = 0; i < numBoxes; ++i) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(float(loc.x), float(loc.y - SLOT_HEIGHT * i));
        // The lowest slot belongs to the crew member being cloned, the first in the list.
        if (i == 0) {
            // The clone grows from the slot's bottom.
            const int fill = int(cloneSys->GetProgress() * 20.0f);
            // Position and texture range are cut alike. At half progress fill is 10, so the quad
            // covers y from 0 to 10 and samples the lower half of the image.
            CSurface::GL_BlitImagePartial(boxFill, -17.0f, float(10 - fill), 34.0f, float(fill), 0.0f, 1.0f,
                                          float(20 - fill) / 20.0f, 1.0f, 1.0f, GL_Color(0.0f, 1.0f, 0.0f, 1.0f),
                                          false);
        }
        if (i == 2 && waiting > 3) {
            // The text takes the current colour, so it is set here and not left to whatever was
            // drawn before.
            CSurface::GL_SetColor(SYSTEM_BOXES_WHITE);
            freetype::easy_printCenter(10, 0.0f, -7.0f, OverflowText(waiting));
        } else {
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(1.0f, 2.0f);
            // The index is in range because numBoxes is never larger than the list.
            crew[size_t(i)]->crewAnim->RenderIcon(false);
            CSurface::GL_PopMatrix();
        }
        // The timer is shown in the topmost slot. With more than three waiting that is the "+n"
        // slot, which then stands for the last crew member too.
        if (i == numBoxes - 1 && death > 0.0f) {
            // The death timer fills down from the slot's top; drawn twice to
            // stand out over the icon.
            const int h = int(death * 20.0f);
            // At a quarter of the death timer h is 5, so the top 5 of the 20 rows are tinted red,
            // sampled from the first quarter of the image.
            for (int pass = 0; pass < 2; ++pass) {
                CSurface::GL_BlitImagePartial(boxFill, -17.0f, -10.0f, 34.0f, float(h), 0.0f, 1.0f, 0.0f,
                                              float(h) / 20.0f, 1.0f, GL_Color(1.0f, 0.3f, 0.3f, 1.0f), false);
            }
        }
        CSurface::GL_PopMatrix();
    }
}

/*---------------------------------- BatteryBox ---------------------------------*/

BatteryBox::BatteryBox(Point location, BatterySystem *system)
    : CooldownSystemBox(location, system, false), batterySystem(system), buttonOffset(Offset(location, 36, -50))
{
    // Set after the base constructor has placed the frame. The stencil and the bar read
    // boxPosition, so they move along with it.
    boxPosition = Offset(boxPosition, -1, 1);
    // The base constructor has already built this frame, so it must be destroyed before the
    // pointer is replaced or it would leak. The base destructor frees the new one.
    CSurface::GL_DestroyPrimitive(box[3]);
    box[3] = FrameAbove("systemUI/button_battery3_base.png");
    InitButton(batteryButton, "systemUI/button_cloaking3", Globals::Rect(-1, 1, 40, 92), Globals::Rect(9, 22, 20, 43));
}

// Drains from 1 to 0 while the battery runs. The 0 during the cool-down draws no bar, since
// OnRender asks for more than zero.
float BatteryBox::GetCooldownFraction()
{
    if (batterySystem->Ready()) return -1.0f;
    if (batterySystem->bTurnedOn) return 1.0f - batterySystem->GetTimerProgress();
    return 0.0f;
}

// Shared by mouse and key. The hover is cleared because the button disappears as soon as the
// battery is no longer ready.
void BatteryBox::TurnOn()
{
    batterySystem->SetTurnedOn(true, false);
    ClearHover(batteryButton);
}

void BatteryBox::OnRender(bool ignoreStatus)
{
    CooldownSystemBox::OnRender(ignoreStatus);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    batteryButton.SetActive(batterySystem->Ready() && batterySystem->Functioning());
    // Drawn only when the battery is ready, so there is no button during the cool-down;
    // CloakingBox shows an inactive one there.
    if (batterySystem->Ready()) batteryButton.OnRender();
    CSurface::GL_PopMatrix();
}

void BatteryBox::MouseMove(int x, int y)
{
    SystemBox::MouseMove(x, y);
    if (batterySystem->GetLocked()) return;
    batteryButton.MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
    if (batteryButton.Hovering()) ShowKeyTooltip("activate_battery", "activate_battery");
}

bool BatteryBox::MouseClick(bool force)
{
    // Returns before the base class sees the click, so a locked battery's power cannot be changed
    // by it.
    if (batterySystem->GetLocked()) return false;
    if (batteryButton.Hovering() && !batterySystem->bTurnedOn) TurnOn();
    return SystemBox::MouseClick(force);
}

void BatteryBox::KeyDown(int key, bool shift)
{
    if (batterySystem->GetLocked()) return;
    // GetActive reflects the last OnRender, when the battery was ready and functioning, so the key
    // cannot start one that is already running.
    if (batteryButton.GetActive() && IsKey(key, "activate_battery")) TurnOn();
    SystemBox::KeyDown(key, shift);
}

void BatteryBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (TouchButton(batteryButton, tapped, buttonOffset, action, id, x, y, initialX, initialY) &&
        !batterySystem->bTurnedOn && !batterySystem->GetLocked()) {
        // Skips TurnOn, whose ClearHover would make the test below fail and let the same touch
        // reach the base class.
        batterySystem->SetTurnedOn(true, false);
    }
    if (batteryButton.Hovering()) return;
    SystemBox::OnTouch(action, id, x, y, initialX, initialY);
}

/*----------------------------------- MindBox -----------------------------------*/

MindBox::MindBox(Point location, MindSystem *system)
    : CooldownSystemBox(location, system, false), mindSystem(system), buttonOffset(Offset(location, 36, -50))
{
    InitButton(mindControl, "systemUI/button_cloaking2", Globals::Rect(0, 0, 40, 92), Globals::Rect(10, 35, 20, 31));
    superShieldWarning.InitText(TextString("warning_super_shield_mind"), Point(-9, -74), SHIELD_WARNING_TIME,
                                COLOR_BUTTON_ON, true, true);
}

// The progress is used as it comes, not subtracted from 1 as for the cloak and the battery;
// without a controlled crew member there is no bar.
float MindBox::GetCooldownFraction() { return mindSystem->InUse() ? mindSystem->GetControlProgress() : -1.0f; }

bool MindBox::BlockedByShields()
{
    return mindSystem->bBlocked && !mindSystem->HasEquipment("ZOLTAN_BYPASS");
}

// The common way in for click, key and touch, so a shielded target gives the warning and leaves
// the system unarmed in all three cases.
void MindBox::Arm()
{
    if (BlockedByShields()) {
        superShieldWarning.Start();
    } else {
        mindSystem->SetArmed(MindSystem::MIND_CONTROL);
    }
}

void MindBox::OnRender(bool ignoreStatus)
{
    CooldownSystemBox::OnRender(ignoreStatus);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    // Drawn and advanced here, in button coordinates, so the warning's timer runs only while the
    // box is rendered.
    superShieldWarning.OnRender();
    superShieldWarning.OnLoop();
    mindControl.SetActive(mindSystem->CanUse() && !mindSystem->GetLocked());
    // Keeps the button lit while a target is being chosen. Once the control is in use, the button
    // gives way to the cooldown bar.
    mindControl.ForceRenderSelected(mindSystem->GetArmed() != MindSystem::MIND_NONE);
    if (!mindSystem->InUse()) mindControl.OnRender();
    CSurface::GL_PopMatrix();
}

void MindBox::MouseMove(int x, int y)
{
    SystemBox::MouseMove(x, y);
    if (mindSystem->GetLocked()) return;
    // Positions are passed on only when charged, so a recharging system does not gain a hover.
    if (mindSystem->Charged()) mindControl.MouseMove(x - buttonOffset.x, y - buttonOffset.y, false);
    if (mindControl.Hovering()) ShowKeyTooltip("mind_button", "mindControl");
}

bool MindBox::MouseClick(bool force)
{
    if (mindControl.Hovering()) Arm();
    return SystemBox::MouseClick(force);
}

void MindBox::KeyDown(int key, bool shift)
{
    // The active flag already covers CanUse and the lock, as the last OnRender set it, so neither
    // is tested again here.
    if (IsKey(key, "mindControl") && mindControl.GetActive()) Arm();
    SystemBox::KeyDown(key, shift);
}

void MindBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (TouchButton(mindControl, tapped, buttonOffset, action, id, x, y, initialX, initialY)) Arm();
    if (mindControl.Hovering()) return;
    SystemBox::OnTouch(action, id, x, y, initialX, initialY);
}

/*----------------------------------- HackBox -----------------------------------*/

HackBox::HackBox(Point location, HackingSystem *system, ShipManager *ship)
    : CooldownSystemBox(location, system, false),
      hackSys(system),
      buttonOffset(Offset(location, 36, -41)),
      shipManager(ship),
      flashTracker(2.0f)
{
    // Shifted by 9 rows against CloakingBox to make up for the smaller buttonOffset: -41 + 38 and
    // -50 + 47 both put the lowest button at -3. The image rectangle starts at -9 for the same
    // reason.
    const Globals::Rect hits[4] = {{10, 38, 20, 19}, {10, 26, 20, 31}, {10, 14, 20, 43}, {10, 2, 20, 55}};
    buttons = HeightButtons("systemUI/button_cloaking", Globals::Rect(0, -9, 40, 92), hits);
    currentButton = buttons[0];
    box = SystemBoxesImage("systemUI/button_hack_base.png");
    hackButton.OnInit("systemUI/button_hack_drone", Globals::Rect(0, 26, 40, 81), Globals::Rect(10, 36, 20, 20), false);
    flashTracker.Start(0.0f);
    flashTracker.SetLoop(true, 0.0f);
    // Two pixels lower than the others' warnings: it is drawn with the launch frame.
    superShieldWarning.InitText(TextString("warning_super_shield_hacking"), Point(17, -74), SHIELD_WARNING_TIME,
                                COLOR_BUTTON_ON, true, true);
}

HackBox::~HackBox()
{
    for (Button *b : buttons) delete b;
}

// Checks for the ship first, so a box without one simply cannot launch. A launch also needs a
// drone part and something to hack.
bool HackBox::CanLaunch() { return shipManager && shipManager->GetDroneCount() > 0 && hackSys->CanHack(); }

// Until the drone has been launched the level is -1, which makes the base class skip the frame and
// the bar and leaves the place to the launch button.
int HackBox::GetCooldownLevel() { return hackSys->GetHacking() ? hackSys->GetEffectivePower() : -1; }

float HackBox::GetCooldownFraction()
{
    if (hackSys->CanPulse() || !hackSys->PulseActive()) return -1.0f;
    // Reached only while a pulse runs. With 4 of 10 seconds gone it gives 0.6, so the bar drains.
    return 1.0f - hackSys->effectTimer.first / hackSys->effectTimer.second;
}

// A destroyed system gets one fixed text; otherwise the effect on the hacked system is followed by
// a line naming the key.
std::string HackBox::PulseTooltip()
{
    if (hackSys->SystemDestroyed()) return Globals::Library.GetText("pulse_button_broken");
    return Globals::Library.FormatText("hack_activate", hackSys->GetPulseTooltip()) + "\n" +
           Globals::Library.FormatText("hotkey", Settings::GetHotkeyName("start_hacking"));
}

void HackBox::OnLoop()
{
    flashTracker.Update();
    SystemBox::OnLoop();
    // Refreshed in the loop and not in OnRender, where the pulse button gets its state.
    hackButton.SetActive(CanLaunch());
}

void HackBox::OnRender(bool ignoreStatus)
{
    CooldownSystemBox::OnRender(ignoreStatus);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(buttonOffset.x), float(buttonOffset.y));
    // The box has two faces: before the launch the drone button with its frame and warning,
    // afterwards the pulse button. The mouse and key methods split on the same test, so the input
    // goes to the face that is shown.
    if (hackSys->GetHacking()) {
        currentButton = ButtonForPower(buttons, hackSys->GetEffectivePower(), currentButton);
        currentButton->SetActive(hackSys->CanPulse());
        // Hidden while a pulse runs.
        if (hackSys->CanPulse() || !hackSys->PulseActive()) currentButton->OnRender();
    } else {
        CSurface::GL_Translate(0.0f, 2.0f);
        BlitFixed(box, 40, 81);
        superShieldWarning.OnRender();
        superShieldWarning.OnLoop();
        hackButton.ForceRenderSelected(hackSys->bArmed);
        hackButton.OnRender();
    }
    CSurface::GL_PopMatrix();
}

void HackBox::MouseMove(int x, int y)
{
    SystemBox::MouseMove(x, y);
    if (hackSys->GetLocked()) return;
    const int bx = x - buttonOffset.x;
    const int by = y - buttonOffset.y;
    if (hackSys->GetHacking()) {
        currentButton->MouseMove(bx, by, false);
        // Also over a hidden or inactive button: the tooltip names the target.
        if (currentButton->ContainsMouse(bx, by)) MouseControl::Mouse.SetTooltip(PulseTooltip());
    } else {
        hackButton.MouseMove(bx, by, false);
        // Only over a launch that a click would start: an inactive button
        // (no drone parts, nothing to hack) offers no key to press.
        if (hackButton.Hovering()) ShowKeyTooltip("hack_button", "start_hacking");
    }
}

bool HackBox::MouseClick(bool force)
{
    if (hackSys->GetLocked()) return false;
    if (hackSys->GetHacking()) {
        // The hover alone is not enough: CanPulse is asked again at the click, since the state may
        // have changed after the last frame.
        if (currentButton->Hovering() && hackSys->CanPulse()) {
            ClearHover(*currentButton);
            hackSys->InitiatePulse();
        }
    } else if (hackButton.Hovering()) {
        if (hackSys->bBlocked) {
            // No power click behind a refused launch.
            superShieldWarning.Start();
            return true;
        }
        ClearHover(hackButton);
        hackSys->SetArmed(true);
    }
    return SystemBox::MouseClick(force);
}

void HackBox::KeyDown(int key, bool shift)
{
    if (IsKey(key, "start_hacking")) {
        if (hackSys->GetHacking()) {
            hackSys->InitiatePulse();
        } else if (hackSys->bBlocked) {
            superShieldWarning.Start();
        } else if (CanLaunch()) {
            // A second press disarms again. CanLaunch guards both ways, so without a drone part
            // the key does nothing.
            hackSys->SetArmed(!hackSys->bArmed);
        }
    }
    SystemBox::KeyDown(key, shift);
}

void HackBox::OnTouch(TouchAction, int, int, int, int, int) {}

/*-------------------------------- SystemCustomBox -------------------------------*/

SystemCustomBox::SystemCustomBox(Point location, ShipSystem *system, ShipManager *ship)
    : SystemBox(location, system, false), shipManager(ship)
{
    // These rectangles include the box's location, so the methods below hand positions to the
    // button unchanged. The hit area starts 20 rows below the image's top, and both end at
    // location.y + 51.
    button.OnInit("customizeUI/box_system", Globals::Rect(location.x + 13, location.y - 45, 38, 96),
                  Globals::Rect(location.x + 13, location.y - 25, 38, 76), false);
    button.SetAllowAnyTouch(true);
}

void SystemCustomBox::OnRender(bool ignoreStatus)
{
    // Drawn before the base class so that the system's icon and bars lie on top of the button's
    // background.
    button.OnRender();
    SystemBox::OnRender(ignoreStatus);
}

// A touch has no hover, so an activated button counts as well and the box reacts to a finger as to
// the mouse.
bool SystemCustomBox::GetMouseHover() { return button.Hovering() || button.GetActivated(); }

void SystemCustomBox::MouseMove(int x, int y) { button.MouseMove(x, y, false); }

void SystemCustomBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    button.OnTouch(action, id, x, y, initialX, initialY);
    button.bRenderOff = false;
    // Lights the button from its activation, since a finger leaves no hover to light it. The touch
    // is not passed on to the base class.
    button.bRenderSelected = button.GetActivated();
}
