// The combat view: the target, the mouse over either ship, arming and firing.
#include "UserInterface/CombatControl.h"

#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <algorithm>

// Turns mouse, key and touch input into orders against the targeted ship or the player's own.
// Mouse moves, and touches the weapon and drone bars leave alone, store the point in lastMouse;
// UpdateTarget turns it into selectedRoom and, for an armed weapon, UpdateAiming turns it into
// potentialAiming. SelectTarget then spends those on a click or release: it queues a teleport or
// mind control, starts a hack, or collects aimingPoints until the weapon can fire. OnLoop drops
// armed states whose system or target no longer allows them. The value -1 in a room or aim point
// means none, so each step tests for it first.
CombatControl::CombatControl()
    : healthMask("combatUI/box_hostiles_hull2.png", 0, 0),
      shieldChargeBox("combatUI/box_hostiles_shield_charge.png", 2, 54),
      superShieldBox5("combatUI/box_hostiles_shield_super5.png", 0, 0),
      superShieldBox12("combatUI/box_hostiles_shield_super12.png", 0, 0),
      teleportTarget_send("misc/teleport_placed_send.png", 0, 0),
      teleportTarget_return("misc/teleport_placed_return.png", 0, 0),
      hackTarget("misc/hack_placed.png", 0, 0),
      mindTarget("misc/mind_placed.png", 0, 0),
      zarvel_timer(0.66f, true),
      hacking_timer(0.5f, true)
{
    for (int i = 0; i < 5; i++) {
        // The five shield circles sit 23 pixels apart, starting at x 3, so i = 4 lands at 3 + 92 =
        // 95. All four image sets share these positions, so one state can be drawn in place of
        // another.
        const int x = 3 + 23 * i;
        shieldCircleCharged[i] = CachedImage("combatUI/box_hostiles_shield1.png", x, 30);
        shieldCircleUncharged[i] = CachedImage("combatUI/box_hostiles_shield2.png", x, 30);
        shieldCircleHacked[i] = CachedImage("combatUI/box_hostiles_shield2_hacked.png", x, 30);
        shieldCircleHackedCharged[i] = CachedImage("combatUI/box_hostiles_shield2_hacked_charged.png", x, 30);
    }
    zarvel_timer.Start(0.0f);
    hacking_timer.Start(0.0f);
    zarvelWarning.InitText(TextString("", true), Point(0, 0), 0.0f, COLOR_RED_WARNING, true, false);
}

// The view owns its tooltip box, system boxes, box frame and the ships in enemyShips.
// currentTarget is a plain pointer and is not deleted through that name, which is why Clear can
// simply null it.
CombatControl::~CombatControl()
{
    delete tipBox;
    ClearSysBoxes();
    delete hostileBoxFrame;
    for (CompleteShip *ship : enemyShips) delete ship;
}

void CombatControl::OnInit(Point pos)
{
    position = pos;
    // The guard lets OnInit run again with a new position without leaking the first tooltip box.
    if (!tipBox) tipBox = new WindowFrame(7, 0, 323, 212);
    hand.OnInit();
    shipIconSize = 72.0f;
    UpdateWeaponDronePositions();
}

// Passes the ship on to both bars but does not hand it an existing target. SetTarget is called
// from AddEnemyShip and Clear, so link the player's ship before adding an enemy.
void CombatControl::LinkShip(ShipManager *ship)
{
    shipManager = ship;
    weapControl.LinkShip(ship);
    droneControl.LinkShip(ship);
}

void CombatControl::LinkGui(CommandGui *owner)
{
    gui = owner;
    weapControl.gui = owner;
    droneControl.gui = owner;
}

void CombatControl::AddEnemyShip(CompleteShip *ship)
{
    // A second ship does not replace the first. The method returns before any target, position or
    // weapon link changes, so call Clear first to switch targets.
    if (currentTarget) {
        boss_visual = false;
        return;
    }
    currentTarget = ship;
    ShipManager *target = ship->shipManager;
    const std::string &name = target->myBlueprint.blueprintName;
    boss_visual = name == "BOSS_SPECIAL" || ship->IsBoss() || name == "BOSS_DEMO";

    // Half the ship box width is subtracted so the ship is centred on a fixed x. A box 200 wide
    // gives x = 328 - 100 = 228 in the normal layout and 269 - 100 = 169 in the boss layout.
    const int halfWidth = ShipGraph::GetShipInfo(target->iShipId)->shipBox.w / 2;
    if (boss_visual) {
        boxPosition = Point(5, 7);
        targetPosition = Point(269 - halfWidth, 127);
    } else {
        boxPosition = Point(125, 45);
        targetPosition = Point(328 - halfWidth, 130 + target->ship.vertical_shift);
    }

    weapControl.SetCurrentTarget(target);
    if (shipManager) shipManager->SetTarget(target);
    hackingMessages.clear();
}

// Drops the pointers to the target here, in the player's ship and in the weapon bar together, so
// none of them keeps aiming at a ship that has left. Aim points go too, since they are in the old
// target's coordinates.
void CombatControl::Clear()
{
    currentTarget = nullptr;
    currentDrone = nullptr;
    if (shipManager) shipManager->SetTarget(nullptr);
    weapControl.SetCurrentTarget(nullptr);
    ClearSysBoxes();
    aimingPoints.clear();
}

void CombatControl::Restart()
{
    weapControl.Restart();
    droneControl.Restart();
    ClearSysBoxes();
}

void CombatControl::ClearSysBoxes()
{
    for (SystemBox *box : sysBoxes) delete box;
    // The vector holds raw pointers, so it must be emptied right after the deletes; otherwise
    // OnLoop or MouseMove would walk freed boxes.
    sysBoxes.clear();
}

void CombatControl::OnLanguageChange()
{
    weapControl.OnLanguageChange();
    droneControl.OnLanguageChange();
}

void CombatControl::OnLoop()
{
    for (SystemBox *box : sysBoxes) box->OnLoop();
    hand.OnUpdate();
    weapControl.OnLoop();
    droneControl.OnLoop();
    UpdateWeaponDronePositions();

    if (!shipManager) return;
    // Runs each frame so that a system which stops functioning while armed does not stay armed.
    // DisarmTeleporter also wipes a queued order, so a broken teleporter cancels a jump that was
    // not yet collected.
    if (!shipManager->SystemFunctions(SYSTEM_TELEPORTER)) DisarmTeleporter();
    MindSystem *mind = shipManager->mindSystem;
    if (shipManager->HasSystem(SYSTEM_MIND) && !shipManager->SystemFunctions(SYSTEM_MIND)) {
        DisarmMindControl();
    } else if (mind && !mind->CanUse()) {
        DisarmMindControl();
    }

    TeleportSystem *teleporter = shipManager->HasSystem(SYSTEM_TELEPORTER) ? shipManager->teleportSystem : nullptr;
    if (ShipManager *target = Target()) {
        // Voids an order already queued when the target cloaks and no player crew is aboard. With
        // crew aboard the order stays, and GetTeleportationCommand holds it back until the cloak
        // ends.
        if (HiddenFromPlayer(target)) teleportCommand.first = -1;
        if (teleporter) {
            teleporter->SetCanReceive(target->CountCrew(true) > 0);
            teleporter->SetCanSend(target->GetHostile());
        }
        if (!target->CanReceiveTeleport()) DisarmTeleporter();
        UpdateSysBoxes();
        // The highlight is stored in the target ship and outlasts the mouse leaving it, so it is
        // cleared here whenever no room is selected.
        if (selectedRoom == -1) HighlightTargetRoom(-1);
    } else {
        if (teleporter) {
            teleporter->SetCanSend(false);
            teleporter->SetCanReceive(false);
        }
        // Without a target nothing can be boarded or hacked, so both are disarmed and the boxes of
        // the former target's systems are deleted.
        DisarmTeleporter();
        if (shipManager->HasSystem(SYSTEM_HACKING)) shipManager->hackingSystem->SetArmed(false);
        ClearSysBoxes();
    }
}

bool CombatControl::MouseMove(int x, int y)
{
    currentDrone = nullptr;
    lastMouse = Pointf(static_cast<float>(x), static_cast<float>(y));
    if (!open) return false;
    weapControl.MouseMove(x, y);
    droneControl.MouseMove(x, y);
    // System boxes work relative to the view's corner, while the weapon and drone bars take the
    // raw screen point.
    for (SystemBox *box : sysBoxes) box->MouseMove(x - position.x, y - position.y);
    return UpdateTarget();
}

void CombatControl::MouseClick(int x, int y, bool shift)
{
    mouseDown = true;
    // The drone bar is asked only if the weapon bar did not take the click, so one click cannot
    // act on both.
    const bool used = weapControl.LButton(x, y, false) || droneControl.LButton(x, y, false);
    if (used) {
        // Only the autofire button uses a click; it leaves an armed hacking
        // launch alone.
        aimingPoints.clear();
        DisarmTeleporter();
        DisarmMindControl();
        return;
    }
    // SelectTarget acts on the rooms and aim point left by the latest UpdateTarget; the click's
    // own x and y are not used for aiming. A move to the clicked spot has to come first.
    SelectTarget();
}

void CombatControl::MouseUp(int x, int y)
{
    mouseDown = false;
    weapControl.LButtonUp(x, y, false);
    droneControl.LButtonUp(x, y, false);
}

bool CombatControl::MouseRClick(int x, int y)
{
    // Must be read before DisarmAll, after which it would no longer tell whether the right click
    // cancelled something.
    const bool wasArmed = WeaponsArmed();
    DisarmAll();
    weapControl.RButton(x, y, false);
    droneControl.RButton(x, y, false);
    return wasArmed;
}

void CombatControl::KeyDown(int key)
{
    // The weapon bar gets the key first, and the drone bar sees it only if that refuses it. A
    // handled weapon key also discards placed aim points, so a beam start chosen for one weapon is
    // not reused for another.
    if (weapControl.KeyDown(key)) {
        DisarmMindControl();
        // A queued teleport order survives picking a weapon.
        if (teleportCommand.first == -1) DisarmTeleporter();
        aimingPoints.clear();
    } else if (droneControl.KeyDown(key)) {
        DisarmMindControl();
        DisarmTeleporter();
    }
}

std::pair<int, int> CombatControl::GetTeleportationCommand()
{
    ShipManager *target = Target();
    // A cloaked target holds the order back without consuming it, so a later call can still return
    // it.
    if (target && target->IsCloaked()) return {-1, 0};
    if (teleportCommand.second == 0 || teleportCommand.first == -1) return {-1, 0};
    // Copied first because DisarmTeleporter resets teleportCommand to (-1, 0). That reset is also
    // what makes a second call return nothing.
    const std::pair<int, int> order = teleportCommand;
    DisarmTeleporter();
    return order;
}

// Writes exactly one integer, which LoadState reads back. A change to one needs the same change in
// the other, or whatever follows in the save is read out of step.
void CombatControl::SaveState(int fd) { FileHelper::writeInt(fd, weapControl.autoFiring ? 1 : 0); }

bool CombatControl::LoadState(int fd)
{
    // Older saves have no autofire block.
    if (Settings::settings.loadingSaveVersion < 7) return true;
    const int flag = FileHelper::readInteger(fd);
    // Checked before the value is used, so a read that failed leaves the autofire setting as it
    // was.
    if (FileHelper::fileDamaged()) return false;
    weapControl.SetAutofiring(flag != 0, true);
    return true;
}

bool CombatControl::OnTouchWeaponBoxes(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    return weapControl.OnTouch(action, id, x, y, initialX, initialY) ||
           droneControl.OnTouch(action, id, x, y, initialX, initialY);
}

void CombatControl::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    lastMouse = Pointf(static_cast<float>(x), static_cast<float>(y));
    if (!open) return;
    if (OnTouchWeaponBoxes(action, id, x, y, initialX, initialY)) return;

    ShipManager *target = Target();
    if (action == TOUCH_DOWN) {
        // Decided once when the finger goes down and used on release. A touch that began with
        // nothing armed, and not on the target box while hacking is shown, therefore never fires
        // when lifted.
        isAimingTouch = WeaponsArmed() || (target && target->GetShowHacking() && IsPointInTargetBox(x, y));
        movingBeam = false;
        invalidBeamTouch = false;
    }
    for (SystemBox *box : sysBoxes) box->MouseMove(x - position.x, y - position.y);

    const bool beamStarted = ArmedKind() == ProjectileFactory::FACTORY_BEAMS && aimingPoints.size() == 1;
    if (action == TOUCH_MOVE && beamStarted && target) {
        // Dragging a placed beam moves both of its ends, inside the ship box.
        const Point now(x, y);
        if (!movingBeam) {
            movingBeam = true;
            beamMoveLast = now;
        }
        const Globals::Rect box = ShipGraph::GetShipInfo(target->iShipId)->shipBox;
        Pointf &start = aimingPoints[0];
        // The start is clamped to the ship box and the end moves by the distance the start really
        // moved, which keeps the beam's length and angle. With a box from 0 to 100 and the start
        // at 90, a drag of 15 puts the start at 100 and shifts the end by 10.
        const float nx = std::clamp(start.x + static_cast<float>(now.x - beamMoveLast.x), static_cast<float>(box.x),
                                    static_cast<float>(box.x + box.w));
        const float ny = std::clamp(start.y + static_cast<float>(now.y - beamMoveLast.y), static_cast<float>(box.y),
                                    static_cast<float>(box.y + box.h));
        if (ValidPoint(potentialAiming)) {
            potentialAiming.x += nx - start.x;
            potentialAiming.y += ny - start.y;
        }
        start = Pointf(nx, ny);
        beamMoveLast = now;
        return;
    }

    // Lifting the finger after a drag only ends the drag. The beam stays placed, and another touch
    // is needed to fire it.
    if (action == TOUCH_UP && movingBeam) {
        movingBeam = false;
        return;
    }
    UpdateTarget();
    if (action != TOUCH_UP || !isAimingTouch) return;

    // A release over no room of either ship drops what was armed; a beam's
    // end may lie anywhere once it is far enough from its start.
    invalidBeamTouch = beamStarted && !ValidPoint(potentialAiming);
    const bool overRoom = selectedRoom != -1 || selectedSelfRoom != -1;
    if (overRoom || (beamStarted && !invalidBeamTouch)) {
        SelectTarget();
    } else {
        DisarmAll();
    }
}

ShipManager *CombatControl::GetCurrentTarget() { return Target(); }

bool CombatControl::CurrentTargetIsBoss() { return currentTarget && currentTarget->IsBoss(); }

bool CombatControl::IsInCombat() { return Target() && Target()->GetHostile(); }

bool CombatControl::WeaponsArmed()
{
    return TeleporterArmed() != 0 || weapControl.armedWeapon || MindControlArmed() != 0 || HackingArmed();
}

int CombatControl::TeleporterArmed()
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_TELEPORTER)) return 0;
    return shipManager->teleportSystem->GetArmed();
}

int CombatControl::MindControlArmed()
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_MIND)) return 0;
    return shipManager->mindSystem->GetArmed();
}

bool CombatControl::HackingArmed()
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_HACKING)) return false;
    return shipManager->hackingSystem->bArmed;
}

// With no weapon armed one point is required, so an empty list is not a valid aim in that case
// either.
bool CombatControl::ValidAim()
{
    const int required = weapControl.armedWeapon ? weapControl.armedWeapon->NumTargetsRequired() : 1;
    return static_cast<int>(aimingPoints.size()) == required;
}

bool CombatControl::ValidPoint(Pointf p) { return p.x != -1.0f && p.y != -1.0f; }

// This query has side effects: with mind control armed over a blacked-out room the player cannot
// see into, it clears selectedSelfRoom and shows the reason. Bombs return true at once, without a
// room being checked, so callers test selectedSelfRoom themselves.
bool CombatControl::CanTargetSelf()
{
    if (ArmedKind() == ProjectileFactory::FACTORY_BOMBS) return true;
    if (MindControlArmed() == 0 || selectedSelfRoom == -1) return false;
    if (!shipManager->ship.GetRoomBlackout(selectedSelfRoom) || SeesThroughBlackout()) return true;
    selectedSelfRoom = -1;
    ShowInstantTooltip("mind_blocked_blackout");
    return false;
}

CrewMember *CombatControl::GetSelectedCrew(int x, int y)
{
    ShipManager *target = Target();
    if (!target) return nullptr;
    const Point p = ToTarget(x, y);
    return target->GetSelectedCrew(p.x, p.y, true);
}

std::vector<CrewMember *> CombatControl::GetSelectedCrew(int x, int y, int firstX, int firstY)
{
    ShipManager *target = Target();
    if (!target) return {};
    const Point p = ToTarget(x, y);
    return target->GetSelectedCrew(p.x, p.y, firstX - x, firstY - y, true);
}

std::string CombatControl::GetCrewTooltip(int x, int y)
{
    ShipManager *target = Target();
    if (!target) return "";
    const Point p = ToTarget(x, y);
    return target->GetTooltip(p.x, p.y);
}

void CombatControl::ClearCrewSelection()
{
    if (ShipManager *target = Target()) target->ClearCrewSelection();
}

// Stores the result in selectedRoom as well as returning it, so a call changes what the next click
// acts on. No target, a dying one or a hidden one gives -1.
int CombatControl::SelectRoom(int x, int y)
{
    ShipManager *target = Target();
    if (!target || target->GetIsDying() || HiddenFromPlayer(target)) return selectedRoom = -1;
    return selectedRoom = target->ship.GetSelectedRoomId(ToTarget(x, y), false);
}

void CombatControl::ClearSelectedRoom() { selectedRoom = -1; }

Point CombatControl::GetEnemyPosition() { return position + targetPosition + GetPositionOffset(); }

Point CombatControl::GetTargetBoxPosition() { return position + boxPosition; }

Point CombatControl::GetPositionOffset() { return Point(0, 0); }

Point CombatControl::GetTargetOffset() { return Point(0, 0); }

bool CombatControl::IsPointInTargetBox(int x, int y)
{
    const Point corner = GetTargetBoxPosition();
    const Point size = GetHostileBoxSize();
    return Globals::Rect(corner.x, corner.y, size.x, size.y).Contains(x, y);
}

Pointf CombatControl::CalculateSecondary(Pointf start, float mx, float my)
{
    const int length = weapControl.armedWeapon ? weapControl.armedWeapon->blueprint->length : 0;
    // The angle is taken from the mouse back to the start, so adding 180 degrees turns it toward
    // the mouse. The mouse sets only the direction; the distance is always the blueprint length,
    // which is 0 with no weapon armed.
    const float angle = Globals::GetVectorAngle(start.x - mx, start.y - my);
    return Globals::GetNextPoint(start, static_cast<float>(length), angle + 180.0f);
}

void CombatControl::ArmTeleporter(int mode)
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_TELEPORTER)) return;
    if (TeleporterArmed() != 0) HighlightTargetRoom(-1);
    shipManager->teleportSystem->SetArmed(mode);
}

void CombatControl::DisarmTeleporter()
{
    bool wasArmed = false;
    if (shipManager && shipManager->HasSystem(SYSTEM_TELEPORTER)) {
        wasArmed = TeleporterArmed() != 0;
        ArmTeleporter(0);
    }
    // Reset even when there is no teleporter, so an order cannot outlive the system that was meant
    // to carry it out.
    teleportCommand = {-1, 0};
    if (wasArmed) HighlightTargetRoom(-1);
}

void CombatControl::ArmMindControl(int value)
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_MIND)) return;
    HighlightTargetRoom(-1);
    shipManager->mindSystem->SetArmed(value);
}

void CombatControl::DisarmMindControl()
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_MIND)) return;
    const bool wasArmed = MindControlArmed() != 0;
    ArmMindControl(0);
    if (wasArmed) HighlightTargetRoom(-1);
}

void CombatControl::DisarmHacking()
{
    if (!shipManager || !shipManager->HasSystem(SYSTEM_HACKING)) return;
    if (HackingArmed()) HighlightTargetRoom(-1);
    shipManager->hackingSystem->SetArmed(false);
}

void CombatControl::DisarmWeapons()
{
    aimingPoints.clear();
    weapControl.ArmWeapon(-1);
}

void CombatControl::DisarmAll()
{
    // The highlight is cleared first because WeaponsArmed turns false once the steps below have
    // run.
    if (currentTarget && WeaponsArmed()) HighlightTargetRoom(-1);
    DisarmWeapons();
    if (TeleporterArmed() != 0) DisarmTeleporter();
    if (MindControlArmed() != 0) DisarmMindControl();
    if (HackingArmed()) DisarmHacking();
}

bool CombatControl::UpdateTarget()
{
    currentDrone = nullptr;
    if (space && shipManager) {
        // Drones around the player's ship take precedence; those around the target are looked up
        // only if none was found here. Each lookup uses the mouse point in that ship's own
        // coordinates.
        currentDrone = space->GetSelectedDrone(static_cast<int>(lastMouse.x) - playerShipPosition.x,
                                               static_cast<int>(lastMouse.y) - playerShipPosition.y,
                                               shipManager->GetSpaceId());
    }

    ShipManager *target = Target();
    if (!target || target->GetIsDying() || HiddenFromPlayer(target)) {
        selectedRoom = -1;
    } else {
        const Point m = MouseInTarget();
        selectedRoom = target->ship.GetSelectedRoomId(m, false);
        if (!currentDrone && space) currentDrone = space->GetSelectedDrone(m.x, m.y, target->GetSpaceId());
    }

    // The armed modes are tested in a fixed order: mind control, hacking, teleporter, then weapon.
    // The first match returns true, so one move never feeds two of them.
    if (MindControlArmed() != 0) {
        if (!target || selectedRoom == -1) {
            selectedRoom = -1;
            return true;
        }
        const char *blocked = nullptr;
        if (!shipManager->HasEquipment("ZOLTAN_BYPASS") && shipManager->mindSystem->bBlocked) {
            blocked = "mind_blocked_shield";
        } else if (target->ship.GetRoomBlackout(selectedRoom) && !SeesThroughBlackout()) {
            blocked = "mind_blocked_blackout";
        }
        if (blocked) {
            ShowInstantTooltip(blocked);
            // Clearing the room is what blocks the order, since SelectTarget would otherwise
            // accept it as a target. The tooltip only explains it.
            selectedRoom = -1;
        } else {
            target->ship.SetSelectedRoom(selectedRoom);
        }
        return true;
    }
    if (HackingArmed()) {
        if (!target || selectedRoom == -1) {
            selectedRoom = -1;
            return true;
        }
        target->ship.SetSelectedRoom(selectedRoom);
        ShipSystem *system = target->GetSystemInRoom(selectedRoom);
        MouseControl::Mouse.SetTooltip(
            Globals::Library.FormatText("hack_potential", shipManager->hackingSystem->GetPulseTooltip(system)));
        MouseControl::Mouse.InstantTooltip();
        return true;
    }
    if (TeleporterArmed() != 0) {
        // Also runs with selectedRoom at -1, which removes the highlight when the mouse leaves the
        // rooms.
        if (target) target->ship.SetSelectedRoom(selectedRoom);
        return true;
    }
    if (weapControl.armedWeapon) {
        UpdateAiming();
        return true;
    }
    return false;
}

void CombatControl::UpdateAiming()
{
    if (selectedSelfRoom != -1 && shipManager) {
        if (ArmedKind() == ProjectileFactory::FACTORY_BOMBS) {
            potentialAiming = shipManager->GetRoomCenter(selectedSelfRoom);
            return;
        }
        if (MindControlArmed() != 0) {
            if (shipManager->ship.GetRoomBlackout(selectedSelfRoom) && !SeesThroughBlackout()) {
                selectedSelfRoom = -1;
                ShowInstantTooltip("mind_blocked_blackout");
            } else {
                potentialAiming = shipManager->GetRoomCenter(selectedSelfRoom);
                return;
            }
        }
    }

    // Cleared before each aim at the target, so any early exit below leaves no point from an
    // earlier mouse position to fire at.
    potentialAiming = Pointf(-1.0f, -1.0f);
    ShipManager *target = Target();
    if (!target || !target->GetHostile() || !weapControl.armedWeapon) return;

    if (ArmedKind() == ProjectileFactory::FACTORY_BEAMS) {
        const Point m = MouseInTarget();
        if (aimingPoints.empty()) {
            // A beam's start must lie over a room, but its end need not, as the branch below never
            // checks selectedRoom.
            if (selectedRoom != -1) potentialAiming = Pointf(m);
            target->ship.SetSelectedRoom(selectedRoom);
        } else {
            const Pointf a = aimingPoints.front();
            const float dx = static_cast<float>(m.x) - a.x;
            const float dy = static_cast<float>(m.y) - a.y;
            // Compares squared distance, so the mouse must be more than 10 pixels from the start.
            // An offset of (6, 8) gives exactly 100 and is still too close; (7, 8) gives 113 and
            // sets the end.
            if (dx * dx + dy * dy > 100.0f) {
                potentialAiming = CalculateSecondary(a, static_cast<float>(m.x), static_cast<float>(m.y));
            }
        }
        return;
    }
    if (selectedRoom != -1) {
        potentialAiming = target->GetRoomCenter(selectedRoom);
        target->ship.SetSelectedRoom(selectedRoom);
    }
}

void CombatControl::SelectTarget()
{
    ShipManager *target = Target();

    if (TeleporterArmed() != 0 && selectedRoom != -1) {
        const int mode = TeleporterArmed();
        const int room = selectedRoom;
        // Disarming wipes teleportCommand, so the new order is stored after it. Swapping the two
        // lines would lose every order.
        DisarmTeleporter();
        teleportCommand = {room, mode};
        return;
    }

    bool skipHacking = false;
    if (MindControlArmed() != 0) {
        ShipManager *ship = nullptr;
        int room = -1;
        if (selectedRoom != -1 && target) {
            ship = target;
            room = selectedRoom;
        } else if (selectedSelfRoom != -1) {
            ship = shipManager;
            room = selectedSelfRoom;
        }
        // Any room under the mouse keeps the click from launching a hack,
        // even one with nobody to take over; no room at all falls through.
        skipHacking = selectedRoom != -1 || selectedSelfRoom != -1;
        if (ship) {
            std::vector<CrewMember *> crew;
            for (CrewMember *member : ship->GetCrewList()) {
                if (member->iRoomId == room) crew.push_back(member);
            }
            // An empty room queues nothing. The last argument is 1 for a room on the target and 0
            // for one on the player's ship.
            if (!crew.empty()) shipManager->mindSystem->QueueMindControl(crew, room, selectedRoom != -1 ? 1 : 0);
        }
    }

    if (!skipHacking && HackingArmed() && selectedRoom != -1) {
        ShipSystem *system = target ? target->GetSystemInRoom(selectedRoom) : nullptr;
        HighlightTargetRoom(-1);
        // The room is used up by the hack. With the room cleared, the click cannot be taken as a
        // second launch.
        selectedRoom = -1;
        shipManager->hackingSystem->StartHacking(system);
    }

    if (CanTargetSelf() && ValidPoint(potentialAiming) && selectedSelfRoom != -1) {
        aimingPoints.push_back(potentialAiming);
        weapControl.Fire(aimingPoints, 0, Settings::settings.holdingModifier);
        aimingPoints.clear();
        // Resetting the point stops the weapon code below from firing again at the target with the
        // same click.
        potentialAiming = Pointf(-1.0f, -1.0f);
        selectedSelfRoom = -1;
    }

    ProjectileFactory *weapon = weapControl.armedWeapon;
    if (!weapon) return;
    const int required = weapon->NumTargetsRequired();
    if (ValidPoint(potentialAiming) && target) {
        if (ArmedKind() == ProjectileFactory::FACTORY_BEAMS) {
            aimingPoints.push_back(potentialAiming);
        } else {
            // Every shot goes to the one point clicked; points left from a
            // beam that lost its power before its second click are dropped.
            aimingPoints.clear();
            while (static_cast<int>(aimingPoints.size()) < required) aimingPoints.push_back(potentialAiming);
        }
    }
    // Fires once the count is exact. A weapon needing three targets gets three copies of one point
    // and fires on one click, while a beam needing two fires on the click that adds its second
    // point.
    if (static_cast<int>(aimingPoints.size()) == required && target) {
        weapControl.Fire(aimingPoints, target->iShipId, Settings::settings.holdingModifier);
        aimingPoints.clear();
        potentialAiming = Pointf(-1.0f, -1.0f);
        selectedRoom = -1;
        HighlightTargetRoom(-1);
    }
}

void CombatControl::SetMouseCursor()
{
    MouseControl &mouse = MouseControl::Mouse;
    if (weapControl.armedWeapon) {
        // The held modifier reverses the autofire setting, so the cursor shows the mode the shot
        // will use: true when just one of the two is on. For slot 2 the value is 2 + 0 + 1 = 3
        // normally and 2 + 4 + 1 = 7 when inverted.
        const bool invert = Settings::settings.holdingModifier != weapControl.autoFiring;
        mouse.aiming_required = weapControl.armedSlot + 4 * (invert ? 1 : 0) + 1;
        if (ValidPoint(potentialAiming)) mouse.SetSilentValid();
    } else if (TeleporterArmed() != 0) {
        mouse.iTeleporting = TeleporterArmed();
        if (selectedRoom != -1) mouse.SetSilentValid();
    } else if (MindControlArmed() != 0) {
        mouse.iMindControlling = MindControlArmed();
        if (selectedRoom != -1) mouse.SetSilentValid();
    } else if (HackingArmed()) {
        mouse.iHacking = 1;
        if (selectedRoom != -1) mouse.SetSilentValid();
    } else {
        mouse.aiming_required = 0;
    }
}

void CombatControl::HighlightTargetRoom(int room)
{
    if (ShipManager *target = Target()) target->ship.SetSelectedRoom(room);
}

ShipManager *CombatControl::Target() const { return currentTarget ? currentTarget->shipManager : nullptr; }

Point CombatControl::ToTarget(int x, int y) const
{
    // Removes the view's corner and then the ship's offset in it. With the view at x 50 and the
    // ship at 228, screen x 400 becomes 122.
    return Point(x - position.x - targetPosition.x, y - position.y - targetPosition.y);
}

Point CombatControl::MouseInTarget() const
{
    return Point(static_cast<int>(lastMouse.x - static_cast<float>(position.x) - static_cast<float>(targetPosition.x)),
                 static_cast<int>(lastMouse.y - static_cast<float>(position.y) - static_cast<float>(targetPosition.y)));
}

bool CombatControl::HiddenFromPlayer(ShipManager *target) const
{
    return target->IsCloaked() && !target->bContainsPlayerCrew;
}

bool CombatControl::SeesThroughBlackout() const
{
    // Reads shipManager without a null check, so callers must have a linked ship. Either item is
    // enough on its own.
    return shipManager->HasEquipment("slug") > 0 || shipManager->HasEquipment("LIFE_SCANNER") > 0;
}

int CombatControl::ArmedKind() const
{
    const ProjectileFactory *weapon = weapControl.armedWeapon;
    return weapon ? weapon->blueprint->type : -1;
}

void CombatControl::ShowInstantTooltip(const std::string &textId)
{
    MouseControl::Mouse.SetTooltip(Globals::Library.GetText(textId));
    MouseControl::Mouse.InstantTooltip();
}
