// The enemy window of the combat view: the target ship inside its framed box,
// its status block, name and stance lines and jump-drive warning, the
// queued-order markers, the aiming preview and the target's system boxes.
#include "UserInterface/CombatControl.h"

#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Tints and fills for the enemy window. A hostile target turns the frame image and the tab and
// label part of the status block to HOSTILE_TINT; the masks and pips are drawn in plain white.
constexpr GL_Color COMBAT_WINDOW_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
constexpr GL_Color HOSTILE_TINT(1.0f, 0.7f, 0.7f, 1.0f);
constexpr GL_Color LABEL_LIGHT(243.0f / 255.0f, 1.0f, 230.0f / 255.0f, 1.0f);
constexpr GL_Color LABEL_RED(1.0f, 0.2f, 0.2f, 1.0f);
constexpr GL_Color STATUS_TEXT(0.0f, 0.0f, 0.0f, 0.5f);
constexpr GL_Color HULL_GREEN(120.0f / 255.0f, 1.0f, 120.0f / 255.0f, 1.0f);
constexpr GL_Color AIM_RADIUS(1.0f, 0.0f, 0.0f, 0.5f);
constexpr GL_Color SUPER_FRAME_FILL(0.0f, 0.0f, 0.0f, 0.5f);

// Keeps the target ship inside the window.
constexpr int WINDOW_STENCIL = 32;
// Hull points that the full width of the hull bar image stands for.
constexpr float HULL_BAR_POINTS = 22.0f;
// Bounds the loop over the shield pip image arrays in RenderShipStatus, so it must not exceed
// their length.
constexpr int PIP_COUNT = 5;

// Each window image goes with the mask of the same kind. DrawHostileBox draws both at the same
// point, so a new frame image needs a mask that lines up with it.
const char *const WINDOW_IMAGE = "combatUI/box_hostiles2.png";
const char *const WINDOW_MASK = "combatUI/box_hostiles_mask.png";
const char *const BOSS_WINDOW_IMAGE = "combatUI/box_hostiles_boss.png";
const char *const BOSS_WINDOW_MASK = "combatUI/box_hostiles_boss_mask.png";

// Multiplies channel by channel, alpha included, so white leaves the other colour as it was and a
// 0.5 halves that channel.
GL_Color Times(GL_Color a, GL_Color b) { return GL_Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

GL_Texture *Image(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

// A missing image lays out as 1 by 1.
Point ImageSize(GL_Texture *tex) { return tex ? Point(tex->width_, tex->height_) : Point(1, 1); }

// Without a linked player ship no sensor level is provided, so callers need no null check of their
// own.
bool SensorsProvide(const CombatControl &combat, int level)
{
    return combat.shipManager && combat.shipManager->DoSensorsProvide(level);
}

// A label plate behind a text w pixels wide: left cap, stretched middle,
// right cap.
void RenderPlate(int y, int w)
{
    GL_Texture *left = Image("combatUI/box_hostiles_smallbar_left.png");
    GL_Texture *middle = Image("combatUI/box_hostiles_smallbar_middle.png");
    GL_Texture *right = Image("combatUI/box_hostiles_smallbar_right.png");
    // The three pieces meet without a gap: the middle starts where the left cap ends and stops at
    // w - 3, where the right cap begins. With w = 40 and a left cap 8 wide, the middle runs from 3
    // for 34 pixels to 37.
    const int leftWidth = ImageSize(left).x;
    // Caps and middle are one plate to the label on it.
    const text_fit::Plate plate;
    ResourceControl::GlobalResources.RenderImage(left, -5, y, 0, COMBAT_WINDOW_WHITE, 1.0f, false);
    if (middle) {
        CSurface::GL_BlitPixelImage(middle, float(leftWidth - 5), float(y), float(w + 2 - leftWidth),
                                    float(ImageSize(middle).y), 0.0f, COMBAT_WINDOW_WHITE, false);
    }
    ResourceControl::GlobalResources.RenderImage(right, w - 3, y, 0, COMBAT_WINDOW_WHITE, 1.0f, false);
}

// Highlights the rooms a beam from `start` would cross on its way to `end`,
// each once as the path enters it.
void RenderBeamPreview(Ship &ship, Pointf start, Pointf end, bool endValid)
{
    // Drops the selection left from before, so that the preview's own highlights are what shows.
    ship.SetSelectedRoom(-1);
    // With no valid end there is no path to walk yet, so just the room under the start point
    // lights up.
    if (!endValid) {
        ship.HighlightRoom(ship.GetSelectedRoomId(int(start.x), int(start.y), false));
        return;
    }
    auto distance = [&end](Pointf p) { return std::hypot(end.x - p.x, end.y - p.y); };
    float left = distance(start);
    // Start and end coincide: there is no direction, and the division below would be by zero.
    if (left <= 0.001f) return;
    const Pointf unit((end.x - start.x) / left, (end.y - start.y) / left);
    Pointf p = start;
    int previous = -1;
    // Walks the line one pixel at a time. The last step lands exactly on the end, which makes the
    // distance 0 and ends the loop: a length of 2.5 goes 2.5, 1.5, 0.5, 0.
    while (left > 0.001f) {
        p = left > 1.0f ? Pointf(p.x + unit.x, p.y + unit.y) : end;
        const int room = ship.GetSelectedRoomId(int(p.x), int(p.y), false);
        // Acts on a change of room, not on each pixel. Gaps between rooms give -1, which is
        // remembered but not highlighted.
        if (room != previous && room != -1) ship.HighlightRoom(room);
        previous = room;
        left = distance(p);
    }
}

// Expects the caller to have moved the origin to the ship, since room centres are in ship
// coordinates. The marker's corner goes 20 pixels up and left of the centre, so a centre of (100,
// 60) puts it at (80, 40).
void RenderMarker(CachedImage &image, ShipManager &ship, int room)
{
    const Pointf center = ship.GetRoomCenter(room);
    image.SetPosition(int(center.x - 20.0f), int(center.y - 20.0f));
    image.OnRender(COMBAT_WINDOW_WHITE);
}

// The rooms of the target that a teleport, hacking or mind-control order
// waits on.
void RenderQueuedMarkers(CombatControl &combat, ShipManager &target)
{
    // A room of -1 means no order is waiting. The second value picks the image: 1 for sending crew
    // over, anything else for bringing them back.
    if (combat.teleportCommand.first != -1) {
        CachedImage &marker = combat.teleportCommand.second == 1 ? combat.teleportTarget_send
                                                                 : combat.teleportTarget_return;
        RenderMarker(marker, target, combat.teleportCommand.first);
    }
    ShipManager *own = combat.shipManager;
    // The teleport marker above needs no player ship, but the hacking and mind-control orders are
    // read from that ship's systems.
    if (!own) return;
    if (own->HasSystem(SYSTEM_HACKING) && own->hackingSystem) {
        const int room = own->hackingSystem->GetQueuedHackingCommand();
        if (room != -1) RenderMarker(combat.hackTarget, target, room);
    }
    if (own->HasSystem(SYSTEM_MIND) && own->mindSystem) {
        const MindSystem *mind = own->mindSystem;
        // The queued ship must be 1, the target, for the marker to belong in this window. An order
        // with 0 is for the player's own ship and is drawn by OnRenderSelfAiming.
        if (mind->iQueuedShip == 1 && mind->iQueuedTarget != -1) RenderMarker(combat.mindTarget, target, mind->iQueuedTarget);
    }
}

// The warning over the window while a hostile target charges its jump drive
// to escape; the flash timer starts afresh with the next escape.
void RenderJumpWarning(CombatControl &combat, ShipManager &target, Point box)
{
    const ShipAI &ai = combat.currentTarget->shipAI;
    // Any of these ends the warning at once and rewinds the timer, so this also has to run on
    // frames where nothing is shown.
    if (!ai.escaping || !target.GetHostile() || target.GetIsDying()) {
        combat.zarvel_timer.SetCurrentTime(0.0f);
        return;
    }
    combat.zarvel_timer.Update();
    const char *id = "warning_zarvel_delayed";
    float alpha = 1.0f;
    // Picks one of three texts: delayed while the drive is not charging, charging above 5 on the
    // escape timer, imminent from 5 down. The imminent one alone takes its alpha from the timer
    // and flashes.
    if (target.JumpCharging()) {
        if (ai.escapeTimer > 5.0f) {
            id = "warning_zarvel_charging";
        } else {
            id = "warning_zarvel_imminent";
            alpha = combat.zarvel_timer.GetAlphaLevel(false);
        }
    }
    // Centred over the window by half the width of the current frame image, so it follows the
    // switch between the normal and the boss window.
    combat.zarvelWarning.SetPosition(Point(box.x + combat.GetHostileBoxSize().x / 2, box.y - 15));
    combat.zarvelWarning.SetText(TextString(Globals::Library.GetText(id), true));
    combat.zarvelWarning.RenderWithAlpha(alpha);
}

// Class and stance, or while engines, piloting or oxygen are hacked what is
// hacked and what that costs the target; right-aligned, the second line one
// line below the first.
void RenderLabels(const CombatControl &combat, ShipManager &target, Point box)
{
    TextLibrary &library = Globals::Library;
    const float x = float(box.x + (combat.boss_visual ? 480 : 380));
    const float y = float(box.y + 35);
    // These are levels, not flags: above 0 swaps the class and stance for the hacking text, above
    // 1 also turns the second line red.
    const int engines = target.IsSystemHacked(SYSTEM_ENGINES);
    const int piloting = target.IsSystemHacked(SYSTEM_PILOT);
    const int oxygen = target.IsSystemHacked(SYSTEM_OXYGEN);

    std::string first;
    std::string second;
    bool secondRed = false;
    if (engines > 0 || piloting > 0 || oxygen > 0) {
        first = library.GetText(engines > 0 ? "engines_hacked" : oxygen > 0 ? "oxygen_hacked" : "pilot_hacked");
        secondRed = engines > 1 || piloting > 1 || oxygen > 1;
        second = oxygen > 0 ? library.FormatText("current_oxygen", std::to_string(target.GetOxygenPercentage()))
                            : library.FormatText("current_evasion", std::to_string(target.GetNetDodgeFactor()));
    } else {
        first = library.FormatText("combat_class", target.myBlueprint.shipClass.GetText());
        // Reused for two things: the red of the second line and the choice between the hostile and
        // neutral words.
        secondRed = target.GetHostile();
        second = library.FormatText("combat_relationship", library.GetText(secondRed ? "hostile" : "neutral"));
    }
    CSurface::GL_SetColor(LABEL_LIGHT);
    freetype::easy_printRightAlign(7, x, y, first);
    if (secondRed) CSurface::GL_SetColor(LABEL_RED);
    // The leading line break puts this text one line down from the same origin, whatever the
    // font's line height. Printing the lines apart lets them differ in colour.
    freetype::easy_printRightAlign(7, x, y, "\n" + second);
    // The print colour stays set between calls, so it goes back to white for whatever is drawn
    // next.
    CSurface::GL_SetColor(COMBAT_WINDOW_WHITE);
}

}  // namespace

/*------------------------------- Drawing --------------------------------*/

void CombatControl::OnRenderCombat()
{
    // A closed window draws nothing and leaves the cursor alone. When open, the cursor is set even
    // without a target.
    if (!open) return;
    if (currentTarget) RenderTarget();
    SetMouseCursor();
    if (currentDrone) MouseControl::Mouse.SetTooltip(currentDrone->GetTooltip());
}

void CombatControl::RenderTarget()
{
    if (!currentTarget || !currentTarget->shipManager) return;
    ShipManager &target = *currentTarget->shipManager;
    ProjectileFactory *weapon = weapControl.armedWeapon;
    // Exactly one stored point means that the beam's start is placed and its end is still being
    // chosen.
    const bool beamStarted = weapon && weapon->blueprint &&
                             weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS && aimingPoints.size() == 1;

    // Done before OnRenderShip below, so the highlighted rooms are already marked when the ship is
    // drawn this frame.
    if (beamStarted) RenderBeamPreview(target.ship, aimingPoints[0], potentialAiming, ValidPoint(potentialAiming));

    const Point box = position + boxPosition;
    const GL_Color windowColor = target.GetHostile() ? HOSTILE_TINT : COMBAT_WINDOW_WHITE;
    // Read once, because the tint set here must be taken off again further down under the same
    // condition. CommandGui::OnLoop copies this flag from the player's ship to the enemy.
    const bool showHacking = target.GetShowHacking();
    if (showHacking) {
        // Half brightness while the player looks at the target's network.
        const GL_Color tint = CSurface::GetColorTint();
        CSurface::GL_SetColorTint(GL_Color(tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, tint.a));
    }
    // Has to come before the ship: besides the frame it writes the stencil that the ship is then
    // clipped against.
    DrawHostileBox(windowColor, WINDOW_STENCIL);

    hacking_timer.Update();

    CSurface::GL_SetStencilMode(STENCIL_USE, WINDOW_STENCIL, WINDOW_STENCIL);
    CSurface::GL_PushMatrix();
    // From here to the matching pop, drawing is in the target ship's coordinates. The markers,
    // aiming points and blast circle rely on that.
    const Point origin = position + targetPosition + GetTargetOffset();
    CSurface::GL_Translate(float(origin.x), float(origin.y));
    // Weapon charge needs sensor level 4 and a target that is not dying; it is set before the ship
    // draws itself.
    target.SetShowWeaponCharge(SensorsProvide(*this, 4) && !target.GetIsDying());
    currentTarget->OnRenderShip(SensorsProvide(*this, 2), false);
    // Clipping ends here, so the charge bars, order markers and aiming lines may reach past the
    // window's mask.
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
    target.RenderChargeBars();

    RenderQueuedMarkers(*this, target);

    if (weapon) {
        if (beamStarted && ValidPoint(potentialAiming)) {
            hand.Stop();
            // The modifier key inverts the auto-fire setting for this preview: the two being equal
            // gives false, either one alone gives true.
            weapControl.RenderBeamAiming(aimingPoints[0], potentialAiming,
                                         weapControl.autoFiring != Settings::settings.holdingModifier);
        }
        if (ValidPoint(potentialAiming) && weapon->radius > 0) {
            CSurface::GL_DrawCircle(int(potentialAiming.x), int(potentialAiming.y), float(weapon->radius), AIM_RADIUS);
        }
    }
    weapControl.RenderAiming();
    CSurface::GL_PopMatrix();

    RenderJumpWarning(*this, target, box);

    if (showHacking) {
        // Class, stance and hacking lines are left out of the network view, so the labels are
        // drawn in the other branch.
        CSurface::GL_RemoveColorTint();
    } else {
        RenderLabels(*this, target, box);
    }

    // The boss window has its status block 5 pixels further left and 5 higher than the normal one.
    RenderShipStatus(boss_visual ? Pointf(float(box.x + 12), float(box.y + 40))
                                 : Pointf(float(box.x + 17), float(box.y + 45)),
                     windowColor);

    CSurface::GL_PushMatrix();
    // UpdateSysBoxes lays the boxes out from boxPosition alone, so the window's position is added
    // here.
    CSurface::GL_Translate(float(position.x), float(position.y));
    // System power takes sensor level 3 and is never shown for a boss.
    const bool showPower = SensorsProvide(*this, 3) && !currentTarget->IsBoss();
    for (SystemBox *sysBox : sysBoxes) {
        sysBox->bShowPower = showPower;
        sysBox->OnRender(true);
    }
    CSurface::GL_PopMatrix();
}

void CombatControl::DrawHostileBox(GL_Color color, int stencilBit)
{
    const Point box = position + boxPosition;
    ResourceControl &resources = ResourceControl::GlobalResources;
    resources.RenderImage(boss_visual ? BOSS_WINDOW_IMAGE : WINDOW_IMAGE, box.x, box.y, 0, color, 1.0f, false);
    // Drawing the mask in this mode marks the window's inside with the given bit. Testing is then
    // switched off, and the caller turns it on for what it wants clipped.
    CSurface::GL_SetStencilMode(STENCIL_SET, stencilBit, stencilBit);
    resources.RenderImage(boss_visual ? BOSS_WINDOW_MASK : WINDOW_MASK, box.x, box.y, 0, COMBAT_WINDOW_WHITE, 1.0f, false);
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
}

void CombatControl::RenderShipStatus(Pointf origin, GL_Color color)
{
    ShipManager *target = GetCurrentTarget();
    if (!target) return;

    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(origin.x, origin.y);
    // Multiplied onto the tint in force, not put in its place. It covers the plates and texts and
    // is removed before the hull bar and pips, which keep their own colours.
    CSurface::GL_SetColorTint(Times(CSurface::GetColorTint(), color));

    TextLibrary &library = Globals::Library;
    const std::string hullText = library.GetText("status_hull");
    const std::string shieldText = library.GetText("status_shields");
    auto measured = [](const std::string &text) {
        // The plates take whole pixels, so the measured width is rounded to the nearest one, not
        // cut down.
        return int(std::lround(freetype::easy_measurePrintLines(61, 0.0f, 0.0f, 999, text).x));
    };
    RenderPlate(-12, measured(hullText));
    RenderPlate(15, measured(shieldText));

    CSurface::GL_SetColor(STATUS_TEXT);
    const int font = library.GetLanguage() == "ja" ? 51 : 61;
    freetype::easy_print(font, -3.0f, -11.0f, hullText);
    freetype::easy_print(font, -3.0f, 16.0f, shieldText);
    {
        // The light tab strip of both windows (the boss window's too).
        const text_fit::Box strip(-9.0f, -38.0f, 150.0f, 24.0f);
        freetype::easy_print(62, -2.0f, -36.0f, library.GetText("target_window"));
    }
    CSurface::GL_SetColor(COMBAT_WINDOW_WHITE);
    CSurface::GL_RemoveColorTint();

    // A hull above what the bar stands for fills the bar and no more: past
    // its width the image has nothing to show.
    const float hull = std::clamp(float(target->ship.hullIntegrity.first) / HULL_BAR_POINTS, 0.0f, 1.0f);
    // Shows the left part of the bar image: a hull of 11 gives 11 / 22 = 0.5, half the bar, while
    // 30 is held at 1.
    healthMask.SetPartial(0.0f, 0.0f, hull, 1.0f);
    healthMask.OnRender(HULL_GREEN);

    const ShieldPower power = target->GetShieldPower();
    // Only a hacking level above 1 switches the pips and the charge bar to their hacked look.
    const bool shieldsHacked = target->IsSystemHacked(SYSTEM_SHIELDS) > 1;
    // There are five pips: more layers show the first five.
    const int pips = std::min(power.second, PIP_COUNT);
    for (int i = 0; i < pips; ++i) {
        // Pips below the current layer count are charged and the rest empty. With 2 of 4 layers
        // up, pips 0 and 1 are charged, 2 and 3 are not.
        CachedImage &pip = i < power.first ? (shieldsHacked ? shieldCircleHackedCharged[i] : shieldCircleCharged[i])
                                           : (shieldsHacked ? shieldCircleHacked[i] : shieldCircleUncharged[i]);
        pip.OnRender(COMBAT_WINDOW_WHITE);
    }

    if (target->HasSystem(SYSTEM_SHIELDS) && target->shieldSystem && !target->GetIsDying()) {
        const Shields &shields = *target->shieldSystem;
        const float charge = shields.shields.charger / shields.chargeTime;
        // At zero charge the box is left out along with its bar. A charge half done draws 26 of
        // the 52 pixels.
        if (charge > 0.0f) {
            shieldChargeBox.OnRender(COMBAT_WINDOW_WHITE);
            CSurface::GL_DrawRect(5.0f, 57.0f, std::max(0.0f, 52.0f * charge), 6.0f,
                                  ScaledColor(shieldsHacked ? COLOR_PURPLE_HACKING : COLOR_BLUE_SHIELD));
        }
    }

    // Super shields stand to the right of the pips, 23 pixels for each normal layer. The frame is
    // sized by their maximum, the green bar by what is left of them.
    if (power.super.first != 0) {
        const int x = 23 * power.second + 13;
        // Maximums of 5 and 12 have frame images of their own; other sizes get a drawn frame.
        if (power.super.second == 5 || power.super.second == 12) {
            CachedImage &frame = power.super.second == 5 ? superShieldBox5 : superShieldBox12;
            frame.SetPosition(x, 35);
            frame.OnRender(COMBAT_WINDOW_WHITE);
        } else {
            // Ten pixels a point plus a 3 pixel margin on both sides. With 4 normal layers and 3
            // of 8 super points, the frame starts at 105 and is 86 wide, and the bar starts at 108
            // and is 30 wide.
            const int w = 10 * power.super.second + 6;
            CSurface::GL_DrawRect(float(x), 35.0f, float(w), 13.0f, SUPER_FRAME_FILL);
            CSurface::GL_DrawRectOutline(x, 35, w, 13, ScaledColor(COLOR_WHITE), 2.0f);
        }
        CSurface::GL_DrawRect(float(23 * power.second + 16), 38.0f, std::max(0.0f, 10.0f * power.super.first), 7.0f,
                              ScaledColor(COLOR_GREEN));
    }

    CSurface::GL_PopMatrix();
}

// The counterpart of RenderQueuedMarkers for orders aimed at the player's own ship. It expects the
// origin to be at that ship already.
void CombatControl::OnRenderSelfAiming()
{
    weapControl.RenderSelfAiming();
    if (!shipManager || !shipManager->HasSystem(SYSTEM_MIND) || !shipManager->mindSystem) return;
    const MindSystem *mind = shipManager->mindSystem;
    if (mind->iQueuedShip == 0 && mind->iQueuedTarget != -1) RenderMarker(mindTarget, *shipManager, mind->iQueuedTarget);
}

void CombatControl::OnRenderInterface(bool front)
{
    weapControl.OnRender(front);
    droneControl.OnRender(front);
    // The back pass ends here. In the front pass labels, warnings and dragged items follow in that
    // order, so a dragged item lies over all the rest.
    if (!front) return;
    weapControl.RenderLabels();
    droneControl.RenderLabels();
    weapControl.RenderWarnings();
    droneControl.RenderWarnings();
    weapControl.RenderDragging();
    droneControl.RenderDragging();
}

/*--------------------------- Boxes and layout ---------------------------*/

void CombatControl::UpdateSysBoxes()
{
    ShipManager *target = GetCurrentTarget();
    if (!target) return;
    const std::vector<ShipSystem *> systems = target->GetSystemList();
    // Compares the lengths as well as the system pointers in order, so an added, removed or
    // reordered system rebuilds the row. An unchanged list keeps its boxes and whatever state they
    // hold.
    const bool unchanged = std::equal(systems.begin(), systems.end(), sysBoxes.begin(), sysBoxes.end(),
                                      [](ShipSystem *system, SystemBox *sysBox) { return sysBox->pSystem == system; });
    if (unchanged) return;

    ClearSysBoxes();
    Point start = boxPosition + (boss_visual ? Point(80, 535) : Point(40, 470));
    // A long row starts further left so that it stays under the window.
    if (systems.size() > 12) start.x -= 45;
    // Boxes stand 30 pixels apart in the order of the system list. With 13 systems in the normal
    // window the row starts at 40 - 45 = -5 and its last box is at 355, both counted from
    // boxPosition.
    for (size_t i = 0; i < systems.size(); ++i) {
        sysBoxes.push_back(new SystemBox(Point(start.x + 30 * int(i), start.y), systems[i], false));
    }
}

void CombatControl::UpdateWeaponDronePositions()
{
    // The x comes from the shared anchors in SystemControl, so this has to run again when those
    // move; the height is fixed.
    weapControl.SetPosition(Point(SystemControl::weapon_position.x + 32, 607));
    droneControl.SetPosition(Point(SystemControl::drone_position.x + 32, 607));
}

Point CombatControl::GetHostileBoxSize()
{
    // Taken from the loaded image, so a new frame image changes the size here and with it the
    // place of the jump warning.
    return ImageSize(Image(boss_visual ? BOSS_WINDOW_IMAGE : WINDOW_IMAGE));
}

// Keeps the frame while place and size match and otherwise replaces it. The pointer is passed by
// reference: the caller's own variable is updated, and copies of the old pointer are no longer
// valid after a change.
WindowFrame *CombatControl::UpdateHostileBoxFrame(WindowFrame *&frame, Point location, Point size)
{
    if (frame) {
        const Globals::Rect rect = frame->GetRect();
        if (rect.x == location.x && rect.y == location.y && rect.w == size.x && rect.h == size.y) return frame;
        delete frame;
    }
    frame = new WindowFrame(location.x, location.y, size.x, size.y);
    return frame;
}

void CombatControl::DrawHostileBoxFrame() {}
