// The control panels until they exist; none draws.
#include "Ship/ShipManager.h"
#include "UserInterface/CrewControl.h"
#include "Utilities/Settings.h"
#include "pending_calls.h"

#include <string>

// The crew column does nothing yet.  Clicks and keys reaching it are kept.
void CrewControl::OnInit() {}
void CrewControl::LinkShip(ShipManager *ship) { shipManager = ship; }
void CrewControl::OnLoop() {}
void CrewControl::OnRender() {}
void CrewControl::LButton(int x, int y, int worldX, int worldY, bool shiftHeld)
{
    // Both coordinate pairs are kept in parameter order: 10, 20 with world 3, 4 and no shift gives
    // "CrewControl::LButton 10 20 3 4 0".
    KeepPendingCall("CrewControl::LButton", {x, y, worldX, worldY, shiftHeld});
}
void CrewControl::LButtonUp(int x, int y, bool shiftHeld) { KeepPendingCall("CrewControl::LButtonUp", {x, y, shiftHeld}); }
void CrewControl::RButton(int x, int y, bool shiftHeld) { KeepPendingCall("CrewControl::RButton", {x, y, shiftHeld}); }
void CrewControl::MouseMove(int x, int y, int worldX, int worldY) {}
// The key is recorded, yet the answer is false for every key.
bool CrewControl::KeyDown(SDLKey key)
{
    KeepPendingCall("CrewControl::KeyDown", {key});
    return false;
}
// The argument is text, which KeepPendingCall cannot take, so the line is joined here in the same
// form: name, space, argument.
void CrewControl::StartCrewMessage(const std::string &textId) { PendingInputCalls().push_back("CrewControl::StartCrewMessage " + textId); }
void CrewControl::Restart() {}
int CrewControl::CountSelectedCrew() { return 0; }
