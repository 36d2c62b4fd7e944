// The enemy window of the combat view: the target ship, its status, the
// queued-order markers, the aiming preview and the target's system boxes.
#include "UserInterface/CombatControl.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/WindowFrame.h"

void CombatControl::OnRenderCombat() {}
void CombatControl::RenderTarget() {}
void CombatControl::DrawHostileBox(GL_Color color, int stencilBit) {}
void CombatControl::RenderShipStatus(Pointf origin, GL_Color color) {}
void CombatControl::OnRenderSelfAiming() {}
void CombatControl::OnRenderInterface(bool front) {}
void CombatControl::UpdateSysBoxes() {}

void CombatControl::UpdateWeaponDronePositions()
{
    weapControl.SetPosition(Point(SystemControl::weapon_position.x + 32, 607));
    droneControl.SetPosition(Point(SystemControl::drone_position.x + 32, 607));
}

Point CombatControl::GetHostileBoxSize() { return Point(1, 1); }
WindowFrame *CombatControl::UpdateHostileBoxFrame(WindowFrame *&frame, Point location, Point size) { return frame; }
void CombatControl::DrawHostileBoxFrame() {}
