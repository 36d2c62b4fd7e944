/*
 * Runs the row of drone boxes for the player's ship. Each frame OnLoop hands the ship's current
 * drones to the boxes, sets how each box looks, and then lets ArmamentControl do the shared work.
 * Selecting a box passes through a chain of checks, each of which can refuse with a sound and in
 * some cases a warning, before the ship is asked to power the drone. The three warnings replace
 * one another and are drawn by RenderWarnings, apart from the bar itself. Without a ship that has
 * the drone system, the loop, drawing and touch handlers do nothing.
 */
#include "UserInterface/DroneControl.h"

#include "CEvent.h"
#include "Gameplay/Drone.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "UserInterface/DroneBox.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <string>

namespace {

const GL_Color COLOR_IDLE_ICON(150.0f, 150.0f, 150.0f, 1.0f);

void PlaySound(const std::string &name) { SoundControl::Sounds.PlaySoundMix(name, -1.0f, false); }

}  // namespace

DroneControl::DroneControl() : ArmamentControl(SYSTEM_DRONES)
{
    droneMessage.InitText(TextString("warning_no_drones"), Point(112, -25), 2.0f, COLOR_BUTTON_ON, true, false);
    noTargetMessage.InitText(TextString("warning_no_enemy_ship"), Point(124, -60), 2.0f, COLOR_BUTTON_ON, true,
                             false);
    systemMessage.InitText(TextString("warning_no_system_power"), Point(115, -45), 2.0f, COLOR_BUTTON_ON, true,
                           false);
}

bool DroneControl::HasDroneSystem() { return shipManager && shipManager->HasSystem(SYSTEM_DRONES); }

int DroneControl::NumArmamentSlots() { return shipManager ? shipManager->myBlueprint.droneSlots : 0; }

// The casts to DroneBox elsewhere in this class hold because the bar's boxes are made here.
ArmamentBox *DroneControl::CreateArmamentBox(Point loc) { return new DroneBox(loc); }

// Setting names count from one, so box 0 reads the key stored under "drone1".
SDLKey DroneControl::ArmamentHotkey(unsigned i) { return SDLKey(Settings::GetHotkey("drone" + std::to_string(i + 1))); }

Drone *DroneControl::DroneAt(unsigned i)
{
    if (i >= boxes.size()) return nullptr;
    return static_cast<DroneBox *>(boxes[i])->pDrone;
}

void DroneControl::CheckDrones()
{
    if (!shipManager) return;
    const std::vector<Drone *> drones = shipManager->GetDroneList();
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Boxes beyond the end of the list are cleared: with four boxes and two drones, boxes 2
        // and 3 get null, so no box keeps a drone that has left the list.
        static_cast<DroneBox *>(boxes[i])->SetDrone(i < drones.size() ? drones[i] : nullptr);
    }
}

void DroneControl::OnLoop()
{
    if (!HasDroneSystem()) return;
    // Must come before the box loop below, which reads pDrone to choose the icon colour.
    CheckDrones();
    if (DroneSystem *system = shipManager->GetDroneSystem()) system->UpdateBonusPower();
    const bool locked = shipManager->SystemLocked(SYSTEM_DRONES);
    const bool keyboard = CEvent::IsKeyboardPresent();
    for (size_t i = 0; i < boxes.size(); ++i) {
        DroneBox *box = static_cast<DroneBox *>(boxes[i]);
        box->SetIoned(locked);
        // Box 0 gets 5, box 1 gets 6 and so on; -1 stands for no keyboard.
        box->hotKey = keyboard ? int(i) + 5 : -1;
        box->iconColor = box->pDrone && box->pDrone->GetDeployed() ? COLOR_WHITE : COLOR_IDLE_ICON;
    }
    ArmamentControl::OnLoop();
    // A finished warning is stopped so that the next start shows it again.
    for (WarningMessage *message : {&droneMessage, &noTargetMessage, &systemMessage}) {
        if (message->tracker.Done()) message->tracker.Stop(false);
        message->OnLoop();
    }
}

void DroneControl::OnRender(bool front)
{
    if (HasDroneSystem()) ArmamentControl::OnRender(front);
}

bool DroneControl::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!HasDroneSystem()) return false;
    return ArmamentControl::OnTouch(action, id, x, y, initialX, initialY);
}

void DroneControl::RenderWarnings()
{
    CSurface::GL_PushMatrix();
    // Warning positions are relative to the bar, so they move with it; the pop undoes the shift
    // for whatever is drawn next.
    CSurface::GL_Translate(float(location.x), float(location.y));
    droneMessage.OnRender();
    systemMessage.OnRender();
    noTargetMessage.OnRender();
    CSurface::GL_PopMatrix();
}

void DroneControl::SelectArmament(unsigned i)
{
    Drone *drone = DroneAt(i);
    // An empty slot or an already powered drone is ignored without a sound.
    if (!drone || drone->GetPowered()) return;

    // The stock of drones matters just for one not yet deployed; a deployed drone can be powered
    // again with a count of 0.
    if (!drone->GetDeployed() && shipManager->GetDroneCount() == 0) {
        droneMessage.Start();
        // The other two warnings are stopped so that the new one stands alone.
        noTargetMessage.tracker.Stop(false);
        systemMessage.tracker.Stop(false);
        PlaySound("powerUpFail");
        return;
    }
    if (shipManager->SystemLocked(SYSTEM_DRONES)) {
        PlaySound("powerUpFail");
        return;
    }
    if (!drone->GetDeployed() && !drone->CanBeDeployed()) {
        noTargetMessage.Start();
        droneMessage.tracker.Stop(false);
        systemMessage.tracker.Stop(false);
        PlaySound("powerUpFail");
        return;
    }
    if (drone->Rebuilding()) {
        PlaySound("powerUpFail");
        return;
    }

    const int required = drone->GetRequiredPower();
    // Picks the reason for the shortage, most lasting first. If the drone needs 2 and the system's
    // maximum is 1, an upgrade is asked for. If the maximum is 3 and the level pair is (2, 3),
    // then 3 - 2 = 1 is below 2 and the text speaks of missing power. Damage is named only when
    // both of those tests pass.
    if (shipManager->GetSystemAvailablePower(SYSTEM_DRONES) < required) {
        EventSystem::EventManager.AddEvent(3);
        const std::pair<int, int> level = shipManager->GetSystemPowerLevel(SYSTEM_DRONES);
        if (shipManager->GetSystemPowerMax(SYSTEM_DRONES) < required) {
            systemMessage.SetText(TextString("warning_needs_upgrade"), COLOR_BUTTON_ON);
        } else if (level.second - level.first < required) {
            systemMessage.SetText(TextString("warning_no_system_power"), COLOR_BUTTON_ON);
        } else if (shipManager->GetSystemDamage(SYSTEM_DRONES) > 0) {
            systemMessage.SetText(TextString("warning_system_broken"), COLOR_RED_WARNING);
        } else {
            systemMessage.SetText(TextString("warning_no_system_power"), COLOR_BUTTON_ON);
        }
        systemMessage.Start();
        droneMessage.tracker.Stop(false);
        PlaySound("powerUpFail");
        // The drone is still offered to the ship, which may find power for it.
    }

    // The ship has the last word, and its answer picks the sound.
    PlaySound(shipManager->PowerDrone(drone, 1, false, false) ? "powerUpSystem" : "powerUpFail");
}

void DroneControl::DeselectArmament(unsigned i)
{
    Drone *drone = DroneAt(i);
    if (!drone) return;
    if (shipManager->SystemLocked(SYSTEM_DRONES)) {
        PlaySound("powerUpFail");
        return;
    }
    // A refused power-down makes no sound.
    if (shipManager->DePowerDrone(drone, true)) PlaySound("powerDownSystem");
}

void DroneControl::SwapArmaments(unsigned a, unsigned b)
{
    if (DroneSystem *system = shipManager ? shipManager->GetDroneSystem() : nullptr) {
        system->SwapDrones(int(a), int(b));
    }
}
