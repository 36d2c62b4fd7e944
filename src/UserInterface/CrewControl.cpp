/*
 * Turns mouse, key and touch input into crew selections, move orders and door toggles, and draws
 * the crew column with its station buttons. MouseMove works out what lies under the cursor (crew,
 * door, room) and stores it in members; the button handlers then act on that stored state. OnLoop
 * copies the two crew lists into the members' selection states and the cursor, but only in a frame
 * where MouseMove has set bUpdated. Touch input takes its own path through OnTouch and shares the
 * same lists and room. Boxes are owned here, while crew, doors and ships are only pointed to.
 */
#include "UserInterface/CrewControl.h"

#include "CEvent.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Door.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "UserInterface/ArmamentControl.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/CrewBox.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"
#include <quarn/time.h>

#include <algorithm>

namespace {

// Squared screen distances of a press: beyond CLICK_SLOP it drags a
// rectangle, beyond DRAW_SLOP the rectangle shows, within DOOR_SLOP the
// release still toggles the door under it.
constexpr int CLICK_SLOP = 81;
// As squares, 81 is nine pixels and 49 is seven. A press that has moved eight pixels (64) already
// shows the rectangle but still picks by point.
constexpr int DRAW_SLOP = 49;
constexpr int DOOR_SLOP = 48;

// Column origin and pitch of the crew boxes.
constexpr int BOX_X = 10;
constexpr int BOX_Y = 155;
// Box n starts at y = 155 + 30 * n, so the third box (n = 2) starts at 215.
constexpr int BOX_PITCH = 30;

// How far a touch may stray from the boxes and still count as meant for them.
constexpr int TOUCH_BOX_MARGIN = 40;

const char *const STATION_BASE = "statusUI/button_station_base.png";

bool Contains(const std::vector<CrewMember *> &list, CrewMember *crew)
{
    return std::find(list.begin(), list.end(), crew) != list.end();
}

// Leaves the list as it is when the member is absent, and keeps the order of the others.
void RemoveFirst(std::vector<CrewMember *> &list, CrewMember *crew)
{
    auto it = std::find(list.begin(), list.end(), crew);
    if (it != list.end()) list.erase(it);
}

bool IsDying(CrewMember *crew)
{
    return crew->crewAnim && crew->crewAnim->GetStatus() == CrewAnimation::ANIM_DYING;
}

// Fading out of the teleporter, as opposed to fading in.
bool LeavingByTeleport(CrewMember *crew)
{
    if (!crew->crewAnim || crew->crewAnim->GetStatus() != CrewAnimation::ANIM_TELE) return false;
    // The flag is read from the downward animation alone, whichever way the member faces. A
    // teleport animation playing in reverse counts as fading in.
    return !crew->crewAnim->anims[DIR_DOWN][CrewAnimation::ANIM_TELE].GetReverse();
}

// A door the player may pick: locked-down and hacked doors are not.
bool Pickable(Door *door) { return door && !door->IsLockedDown() && door->iHacked == 0; }

// The caller owns the returned primitive and must hand it to GL_DestroyPrimitive; OnRender and the
// destructor do so.
GL_Primitive *StationBase(Point at)
{
    return ResourceControl::GlobalResources.CreateImagePrimitive(STATION_BASE, at.x, at.y, 0,
                                                                 GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
}


}  // namespace

CrewControl::CrewControl()
{
    // Stays 1 by 1 when the image or its texture is missing, so the buttons still get a valid
    // rectangle. Both buttons take their size from the assign image.
    Point size(1, 1);
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (rc.ImageExists("statusUI/button_station_assign_on.png")) {
        if (GL_Texture *tex = rc.GetImageId("statusUI/button_station_assign_on.png")) {
            size = Point(tex->width_, tex->height_);
        }
    }
    const Globals::Rect rect(0, 0, size.x, size.y);
    saveStations.OnInit("statusUI/button_station_assign", rect, rect, false);
    returnStations.OnInit("statusUI/button_station_return", rect, rect, false);
}

CrewControl::~CrewControl()
{
    ClearCrewBoxes();
    CSurface::GL_DestroyPrimitive(saveStationsBase);
    CSurface::GL_DestroyPrimitive(returnStationsBase);
}

void CrewControl::OnInit() { activeTouch = 0; }

void CrewControl::LinkShip(ShipManager *ship)
{
    shipManager = ship;
    UpdateCrewBoxes();
    // Door and repair pointers taken from the previously linked ship are dropped here without
    // being written through.
    selectedRepair = nullptr;
    selectedDoor = nullptr;
}

void CrewControl::UpdateCrewBoxes()
{
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCrewPortraitList(crew, 0);
    bool same = crew.size() == crewBoxes.size();
    // Members are compared in order, so a mere swap from A, B to B, A rebuilds the boxes too. The
    // size test comes first in `same` and keeps the index within crewBoxes.
    for (size_t i = 0; same && i < crew.size(); i++) same = crewBoxes[i]->GetCrew() == crew[i];
    if (same) return;
    ClearCrewBoxes();
    for (size_t i = 0; i < crew.size(); i++) {
        const int n = static_cast<int>(i);
        crewBoxes.push_back(new CrewBox(Point(BOX_X, BOX_Y + BOX_PITCH * n), crew[i], n));
    }
}

void CrewControl::ClearCrewBoxes()
{
    // The boxes were made with new in UpdateCrewBoxes and are held as plain pointers, so they must
    // be deleted before the vector forgets them.
    for (CrewBox *box : crewBoxes) delete box;
    crewBoxes.clear();
}

// Null, uncontrollable and already listed members are ignored, so callers may pass a lookup result
// straight in. Mouse picking accepts members fading out by teleport; touch picking does not.
void CrewControl::SelectPotentialCrew(CrewMember *crew, bool allowTeleportLeaving)
{
    if (!crew || !crew->GetControllable()) return;
    if (!allowTeleportLeaving && LeavingByTeleport(crew)) return;
    if (Contains(potentialSelectedCrew, crew)) return;
    potentialSelectedCrew.push_back(crew);
}

void CrewControl::ClearDeadCrew(std::vector<CrewMember *> &crew)
{
    // The predicate also resets the selection state, because a member dropped from the list is no
    // longer reached by the loops that write states.
    auto gone = [](CrewMember *member) {
        if (!IsDying(member) && !member->IsDead()) return false;
        member->SetSelectedState(CrewMember::NOT_SELECTED);
        return true;
    };
    crew.erase(std::remove_if(crew.begin(), crew.end(), gone), crew.end());
}

// With no potential crew and keepCurrent false this empties the selection, which is how a click on
// empty space deselects everyone. The new members get their SELECTED state from the next updated
// OnLoop, not here.
void CrewControl::SelectCrew(bool keepCurrent)
{
    if (!keepCurrent) {
        for (CrewMember *crew : selectedCrew) crew->SetSelectedState(CrewMember::NOT_SELECTED);
        selectedCrew.clear();
    }
    for (CrewMember *crew : potentialSelectedCrew) selectedCrew.push_back(crew);
}

void CrewControl::OnLoop()
{
    crewMessage.Update();
    if (crewMessage.Done()) crewMessage.Stop(false);

    // Runs before the bUpdated test, so the column follows changes in the crew even while the
    // cursor belongs to a window.
    UpdateCrewBoxes();

    // MouseMove did not report a position since the last pass, so a press in progress is given up.
    // LButtonUp then finds mouseDown false and does nothing.
    if (!bUpdated) {
        mouseDown = false;
        return;
    }

    // Dying and dead members must leave both lists before the states are written below, or they
    // would be marked as selected again.
    ClearDeadCrew(selectedCrew);
    ClearDeadCrew(potentialSelectedCrew);

    // All marks are wiped first and then set anew from the lists. POTENTIAL is written before
    // SELECTED, so a member in both lists ends up as SELECTED.
    if (shipManager) shipManager->ClearCrewSelection();
    if (combatControl) combatControl->ClearCrewSelection();

    for (CrewMember *crew : potentialSelectedCrew) crew->SetSelectedState(CrewMember::POTENTIAL);
    auto controlled = [](CrewMember *crew) {
        if (!crew->IsMindControlled()) return false;
        crew->SetSelectedState(CrewMember::NOT_SELECTED);
        return true;
    };
    // Members under mind control lose their place in the selection; they must be picked again once
    // they are free.
    selectedCrew.erase(std::remove_if(selectedCrew.begin(), selectedCrew.end(), controlled), selectedCrew.end());
    for (CrewMember *crew : selectedCrew) crew->SetSelectedState(CrewMember::SELECTED);

    MouseControl &mouse = MouseControl::Mouse;
    const bool somethingUnder = selectedDoor || selectedRepair || !potentialSelectedCrew.empty();
    // With nobody selected only crew under the cursor counts; with a selection a held door or
    // repair counts as well.
    if (selectedCrew.empty() ? !potentialSelectedCrew.empty() : somethingUnder) mouse.SetSilentValid();
    if (selectedDoor) mouse.SetDoor(selectedDoor->bOpen || selectedDoor->IsBrokenOpen() ? 2 : 1);

    // The player's ship is asked first and the combat view only when that gives no text. An empty
    // result leaves the mouse's tooltip untouched.
    std::string tooltip;
    if (shipManager) tooltip = shipManager->GetTooltip(worldCurrentMouse.x, worldCurrentMouse.y);
    if (tooltip.empty() && combatControl) tooltip = combatControl->GetCrewTooltip(currentMouse.x, currentMouse.y);
    if (!tooltip.empty()) mouse.SetTooltip(tooltip);

    // Without a hovered box selectedCrewBox is the largest unsigned int, which equals no index, so
    // every box gets false.
    for (size_t i = 0; i < crewBoxes.size(); i++) crewBoxes[i]->OnLoop(i == selectedCrewBox);

    // Uses up the report of MouseMove; the next pass needs a new one.
    bUpdated = false;
}

void CrewControl::LetGoOfDoor()
{
    // Writes to the door, so the pointer must still refer to an existing one. Restart checks this
    // with HoldsLiveDoor before its own write.
    if (selectedDoor) selectedDoor->SetSelected(0);
    selectedDoor = nullptr;
}

// True implies that combatControl is set; TouchOrder relies on this when it calls CanTargetSelf.
bool CrewControl::Aiming() const { return combatControl && combatControl->WeaponsArmed(); }

bool CrewControl::DoorsWork() const { return shipManager && shipManager->DoorsFunction(); }

void CrewControl::MouseMove(int x, int y, int worldX, int worldY)
{
    // Returns before bUpdated is set, which makes OnLoop take its early exit and drop any press.
    if (x == -1 && y == -1) return;
    bUpdated = true;
    if (combatControl && (combatControl->weapControl.Dragging() || combatControl->droneControl.Dragging())) {
        // Moving the cursor back to the press point makes the drag distance zero, so dragging a
        // weapon or drone draws no crew rectangle.
        currentMouse = firstMouse;
        return;
    }
    currentMouse = Point(x, y);
    worldCurrentMouse = Point(worldX, worldY);
    // The old door loses its highlight before another is looked up, so two doors are not
    // highlighted at once.
    LetGoOfDoor();
    selectedCrewBox = static_cast<unsigned int>(-1);

    if (!Aiming()) {
        potentialSelectedCrew.clear();
        // Doors are picked only while no crew is selected; with a selection the cursor chooses a
        // room to send them to.
        if (selectedCrew.empty() && shipManager) {
            Door *door = shipManager->ship.GetSelectedDoor(worldX, worldY, 1.0f);
            selectedDoor = Pickable(door) ? door : nullptr;
        }
        // Three cases exclude each other: a drag collects by rectangle, a working door under the
        // cursor takes precedence over crew, and otherwise crew is picked by point.
        if (mouseDown && firstMouse.RelativeDistance(currentMouse) > CLICK_SLOP) {
            if (shipManager) {
                // The rectangle runs from the cursor back to the press, so its size may be
                // negative: a press at (100, 100) and a cursor at (60, 130) give 40 by -30. This
                // assignment replaces the list, so it must come before the boxes and the combat
                // view append to it.
                potentialSelectedCrew = shipManager->GetSelectedCrew(worldX, worldY, worldFirstMouse.x - worldX,
                                                                     worldFirstMouse.y - worldY, false);
            }
            for (CrewBox *box : crewBoxes) {
                CrewMember *crew = box->GetSelected(x, y, firstMouse.x - x, firstMouse.y - y);
                if (crew) potentialSelectedCrew.push_back(crew);
            }
            if (combatControl) {
                // Unlike the two lookups above, this one is given the press point itself and not a
                // signed size.
                for (CrewMember *crew : combatControl->GetSelectedCrew(x, y, firstMouse.x, firstMouse.y)) {
                    potentialSelectedCrew.push_back(crew);
                }
            }
        } else if (selectedDoor && DoorsWork()) {
            selectedDoor->SetSelected(1);
        } else {
            for (size_t i = 0; i < crewBoxes.size(); i++) {
                CrewMember *crew = crewBoxes[i]->GetSelected(x, y);
                if (!crew) continue;
                selectedCrewBox = static_cast<unsigned int>(i);
                SelectPotentialCrew(crew, true);
            }
            if (shipManager) SelectPotentialCrew(shipManager->GetSelectedCrew(worldX, worldY, false), true);
            if (combatControl) SelectPotentialCrew(combatControl->GetSelectedCrew(x, y), true);
        }
        // A door that cannot be worked is let go only after the picking above, so crew at the same
        // spot could still be found.
        if (selectedDoor && !DoorsWork()) LetGoOfDoor();

        MouseControl &mouse = MouseControl::Mouse;
        saveStations.MouseMove(x, y, false);
        if (saveStations.Hovering()) {
            mouse.SetTooltip(
                Globals::Library.FormatText("save_stations_tooltip", Settings::GetHotkeyName("savePositions")));
        }
        returnStations.MouseMove(x, y, false);
        if (returnStations.Hovering()) {
            mouse.SetTooltip(
                Globals::Library.FormatText("ret_stations_tooltip", Settings::GetHotkeyName("loadPositions")));
        }
    }

    selectedRoom = shipManager ? shipManager->ship.GetSelectedRoomId(worldX, worldY, true) : -1;
    // The combat view must get the room on the player's own ship, before the fallback below may
    // overwrite selectedRoom.
    if (combatControl) combatControl->selectedSelfRoom = selectedRoom;
    selectedPlayerShip = true;
    // Off the player's ship the combat view's room is used. If that is 3, selectedRoom becomes 3
    // and selectedPlayerShip false; if it is -1 too, the player's ship counts as the owner of no
    // room.
    if (selectedRoom == -1) {
        selectedRoom = combatControl ? combatControl->selectedRoom : -1;
        selectedPlayerShip = selectedRoom == -1;
    }

    HighlightRoom(selectedPlayerShip ? shipManager : Target());
}

ShipManager *CrewControl::Target() const { return combatControl ? combatControl->GetCurrentTarget() : nullptr; }

void CrewControl::HighlightRoom(ShipManager *owner)
{
    const bool canTargetSelf = combatControl && combatControl->CanTargetSelf();
    // Being able to target the own ship is enough to pass the room on, even without selected crew.
    // Otherwise it takes selected crew, a room and no held door. A held mouse button hides the
    // highlight in both cases.
    const bool showRoom = !mouseDown && ((!selectedCrew.empty() && selectedRoom != -1 && !selectedDoor) || canTargetSelf);
    if (showRoom && owner) {
        owner->ship.SetSelectedRoom(selectedRoom);
    } else if (shipManager) {
        shipManager->ship.SetSelectedRoom(-1);
    }
}

void CrewControl::StartCrewMessage(const std::string &textId)
{
    // Restarts the timer, so a second message replaces the first and gets its full time. OnLoop
    // advances and stops it; OnRender draws the text while it runs.
    crewMessage.Start(0.0f);
    message = Globals::Library.GetText(textId);
}

void CrewControl::ShowStationMessage(bool save)
{
    if (!shipManager) return;
    if (save) {
        shipManager->SaveCrewPositions();
        StartCrewMessage("stations_saved");
    } else {
        // The result of the restore picks the text: false shows the message for no stations.
        StartCrewMessage(shipManager->RestoreCrewPositions() ? "return_stations" : "no_stations");
    }
}

void CrewControl::LButton(int x, int y, int worldX, int worldY, bool shiftHeld)
{
    if (Aiming()) return;
    // Hovering reflects the last MouseMove, not the x and y given here. A press on a station
    // button acts at once and still starts a normal press below.
    if (saveStations.Hovering()) {
        ShowStationMessage(true);
    } else if (returnStations.Hovering()) {
        ShowStationMessage(false);
    }
    mouseDown = true;
    firstMouse = currentMouse = Point(x, y);
    worldFirstMouse = Point(worldX, worldY);
}

void CrewControl::LButtonUp(int x, int y, bool shiftHeld)
{
    if (!mouseDown) return;
    // Measures to the position of the last MouseMove. A move of seven pixels or more (49 and up)
    // no longer toggles the door, and the release is treated as a selection.
    if (firstMouse.RelativeDistance(currentMouse) <= DOOR_SLOP && selectedDoor && DoorsWork()) {
        selectedDoor->Manipulate();
    } else {
        bool taken = false;
        // The first box that uses its member's power takes the click, and the selection then stays
        // as it was.
        for (CrewBox *box : crewBoxes) {
            if (box->MouseClick()) {
                taken = true;
                break;
            }
        }
        if (!taken) SelectCrew(shiftHeld);
    }
    mouseDown = false;
}

void CrewControl::OrderSelectedTo(ShipManager *ship, int room)
{
    if (!ship || room == -1) return;
    for (CrewMember *crew : selectedCrew) {
        // Members aboard another ship are skipped, since the room number belongs to `ship`.
        if (crew->GetCurrentShip() == ship->iShipId) ship->CommandCrewMoveRoom(crew, room);
    }
}

void CrewControl::RButton(int x, int y, bool shiftHeld)
{
    ShipManager *ship = selectedPlayerShip ? shipManager : Target();
    if (selectedDoor) {
        if (DoorsWork()) selectedDoor->Manipulate();
    } else if (!selectedCrew.empty()) {
        // A target destroyed or gone since the cursor last moved takes no order.
        OrderSelectedTo(ship, selectedRoom);
    }
    // A second right click gives no further order until MouseMove has found a room again.
    selectedRoom = -1;
}

void CrewControl::KeyDown(int key)
{
    if (key == Settings::GetHotkey("lockdown")) {
        for (CrewMember *crew : selectedCrew) {
            if (crew->PowerReady()) crew->ActivatePower();
        }
    }
    for (size_t i = 0; i < crewBoxes.size(); i++) {
        // Hotkey names count from one: the first box, index 0, answers to "crew1".
        if (key != Settings::GetHotkey("crew" + std::to_string(i + 1))) continue;
        CrewMember *crew = crewBoxes[i]->GetCrew();
        if (!crew || crew->IsMindControlled()) continue;
        if (CEvent::GetShiftState()) {
            // Goes by the member's state, which OnLoop writes, and not by a search of the list.
            // The added member below is marked SELECTED by a later OnLoop.
            if (crew->GetSelectionState() == CrewMember::SELECTED) {
                crew->SetSelectedState(CrewMember::NOT_SELECTED);
                RemoveFirst(selectedCrew, crew);
            } else {
                selectedCrew.push_back(crew);
            }
        } else {
            for (CrewMember *member : selectedCrew) member->SetSelectedState(CrewMember::NOT_SELECTED);
            selectedCrew.assign(1, crew);
        }
    }
    if (key == Settings::GetHotkey("crew_all")) {
        for (CrewMember *crew : selectedCrew) crew->SetSelectedState(CrewMember::NOT_SELECTED);
        selectedCrew.clear();
        // Mind-controlled members are added here as well; the next updated OnLoop takes them out
        // again.
        for (CrewBox *box : crewBoxes) {
            if (box->GetCrew()) selectedCrew.push_back(box->GetCrew());
        }
    }
}

int CrewControl::CountSelectedCrew() { return static_cast<int>(selectedCrew.size()); }

void CrewControl::ClearSelectedCrew()
{
    // States are reset while the lists still name the members; after the clear nothing here could
    // reach them.
    for (CrewMember *crew : selectedCrew) crew->SetSelectedState(CrewMember::NOT_SELECTED);
    for (CrewMember *crew : potentialSelectedCrew) crew->SetSelectedState(CrewMember::NOT_SELECTED);
    selectedCrew.clear();
    potentialSelectedCrew.clear();
    selectedCrewBox = static_cast<unsigned int>(-1);
}

void CrewControl::DeselectCrew(CrewMember *crew)
{
    RemoveFirst(selectedCrew, crew);
    RemoveFirst(potentialSelectedCrew, crew);
    if (crew) crew->SetSelectedState(CrewMember::NOT_SELECTED);
}

bool CrewControl::HoldsLiveDoor() const
{
    if (!selectedDoor || !shipManager) return false;
    const Ship &ship = shipManager->ship;
    // Only compares addresses and never reads through selectedDoor, so the test also works for a
    // door the ship has already deleted.
    for (const std::vector<Door *> *list : {&ship.vDoorList, &ship.vOuterAirlocks}) {
        if (std::find(list->begin(), list->end(), selectedDoor) != list->end()) return true;
    }
    return false;
}

void CrewControl::Restart()
{
    // The ship may have rebuilt its doors since the door was taken; only a
    // door it still has is written.
    if (HoldsLiveDoor()) selectedDoor->SetSelected(0);
    selectedDoor = nullptr;
    selectedRoom = -1;
    // The lists are emptied without touching the members, unlike in ClearSelectedCrew, so pointers
    // to crew that is gone do no harm here.
    selectedCrew.clear();
    potentialSelectedCrew.clear();
    ClearCrewBoxes();
}

bool CrewControl::IsPointInCrewBoxes(int x, int y)
{
    if (crewBoxes.empty()) return false;
    const Point first = crewBoxes.front()->GetTopLeft();
    const Point last = crewBoxes.back()->GetBottomRight();
    // The area spans from the first box to the last, gaps between them included. Points exactly on
    // its border are outside.
    return first.y < y && y < last.y && first.x < x && x < last.x;
}

// Subtracts in double and narrows only the difference, since a large clock value in a float would
// lose its fractions. The result has meaning only after TouchSelect has stored a start time.
float CrewControl::SelectingCrewTime() { return static_cast<float>(time_now() - selectingCrewStartTime); }

void CrewControl::OnRender()
{
    // The hovered box opens its skill panel where the markers are drawn, so its own marker and
    // those of the next four boxes are left out. With box 1 hovered, boxes 2 to 5 count skip down
    // from 4 to 0 and box 6 draws again.
    int skip = 0;
    for (CrewBox *box : crewBoxes) {
        box->OnRender();
        if (box->GetHovering()) {
            skip = 4;
        } else if (skip > 0) {
            skip--;
        } else {
            box->OnRenderSkillLevel();
        }
    }
    // Without boxes the buttons keep their last place.
    if (!crewBoxes.empty()) {
        const Point corner = crewBoxes.back()->GetBottomLeft();
        saveStations.SetLocation(corner.x + 14, corner.y + 10);
        returnStations.SetLocation(corner.x + 53, corner.y + 10);
    }

    // The bases are built for a fixed place, so they are made anew only when the buttons' y
    // changes, as when a box is added. The old ones are destroyed first because their pointers are
    // overwritten.
    if (saveStations.position.y != stationsLastY) {
        stationsLastY = saveStations.position.y;
        CSurface::GL_DestroyPrimitive(saveStationsBase);
        CSurface::GL_DestroyPrimitive(returnStationsBase);
        saveStationsBase = StationBase(saveStations.position - Point(12, 12));
        returnStationsBase = StationBase(returnStations.position - Point(12, 12));
    }

    CSurface::GL_RenderPrimitive(saveStationsBase);
    saveStations.OnRender();
    CSurface::GL_RenderPrimitive(returnStationsBase);
    returnStations.OnRender();

    if (crewMessage.Running()) {
        CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
        freetype::easy_print(10, 10.0f, static_cast<float>(saveStations.position.y + 38), message);
    }

    for (CrewBox *box : crewBoxes) box->RenderIcon();
    for (CrewBox *box : crewBoxes) box->RenderLabels();
    for (CrewBox *box : crewBoxes) box->RenderCloneDying();

    if (mouseDown && firstMouse.RelativeDistance(currentMouse) > DRAW_SLOP && !Aiming()) {
        // May be negative in either direction, depending on where the drag went from the press
        // point.
        const Point size = currentMouse - firstMouse;
        CSurface::GL_DrawRectOutline(firstMouse.x, firstMouse.y, size.x, size.y, GL_Color(1.0f, 1.0f, 1.0f, 1.0f),
                                     2.0f);
    }
}

bool CrewControl::OnTouchButtons(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // Both calls are made before the results are combined, so each button sees every touch event;
    // joining them with || directly would keep it from the second.
    const bool save = saveStations.OnTouch(action, id, x, y, initialX, initialY);
    const bool ret = returnStations.OnTouch(action, id, x, y, initialX, initialY);
    if (save || ret) {
        ShowStationMessage(save);
        return true;
    }
    return (saveStations.GetActive() && saveStations.ContainsMouse(x, y)) ||
           (returnStations.GetActive() && returnStations.ContainsMouse(x, y));
}

bool CrewControl::FriendlyCrewOn(bool playerShip)
{
    ShipManager *ship = playerShip ? shipManager : Target();
    if (!ship) return false;
    for (CrewMember *crew : ship->GetCrewList()) {
        // Crew counts by its owner, iShipId 0, and not by the ship it stands on, so boarders on
        // the target are found too.
        if (crew->iShipId != 0 || crew->IsDead() || crew->IsDrone() || LeavingByTeleport(crew)) continue;
        return true;
    }
    return false;
}

bool CrewControl::NearCrewBoxes(int x, int y)
{
    if (crewBoxes.empty()) return false;
    const Point first = crewBoxes.front()->GetTopLeft();
    const Point last = crewBoxes.back()->GetBottomRight();
    // There is no limit to the left, and the borders count as inside. With the first box at y 155,
    // touches from y 115 downwards qualify.
    return x <= last.x + TOUCH_BOX_MARGIN && y >= first.y - TOUCH_BOX_MARGIN && y <= last.y + TOUCH_BOX_MARGIN;
}

void CrewControl::TouchDoor(int worldX, int worldY)
{
    if (!shipManager || !DoorsWork()) return;
    Door *door = shipManager->ship.GetSelectedDoor(worldX, worldY, 2.0f);
    if (!Pickable(door)) return;
    // The first door of a touch decides for the whole touch: starting on a closed door opens each
    // further door the finger crosses, starting on an open one closes them. OnTouch resets this at
    // the next TOUCH_DOWN.
    if (!doorControlOpenSet) {
        doorControlOpen = !door->bOpen && !door->IsBrokenOpen();
        doorControlOpenSet = true;
    }
    if (doorControlOpen) {
        door->Open();
    } else {
        door->Close();
    }
}

void CrewControl::TouchSelect(TouchAction action, int x, int y, int worldX, int worldY)
{
    if (action == TOUCH_DOWN) {
        selectingCrew = true;
        selectingCrewStartTime = time_now();
        potentialSelectedCrew.clear();
        const ShipGraph *graph = shipManager ? ShipGraph::GetShipInfo(shipManager->iShipId) : nullptr;
        const int rightEdge = graph ? graph->shipBox.x + graph->shipBox.w : 0;
        // Without a target every touch belongs to the player's ship. With one, the ship's right
        // edge plus the margin divides the two sides; without a graph the edge is taken as 0.
        selectingCrewOnPlayerShip = !Target() || worldX <= rightEdge + TOUCH_BOX_MARGIN;
        if (!FriendlyCrewOn(selectingCrewOnPlayerShip)) {
            // With no friendly crew on the player's ship a touch near the boxes may still go on,
            // because the boxes also list crew aboard the target. The lookup then switches to that
            // side.
            if (!selectingCrewOnPlayerShip || !NearCrewBoxes(x, y)) {
                zarvel_log("No friendly crew on selected ship, cancelling crew selection\n");
                selectingCrew = false;
                return;
            }
            selectingCrewOnPlayerShip = false;
        }
    }
    // Moves and the release of a cancelled touch end here, so they leave the selection alone.
    if (!selectingCrew) return;
    if (action == TOUCH_DOWN || action == TOUCH_MOVE) {
        for (CrewBox *box : crewBoxes) {
            CrewMember *crew = box->GetSelected(x, y, 0, 0);
            if (!crew) continue;
            // A box replaces what was picked so far, and the side follows the ship its member is
            // on. Crew touched on a ship is added instead, so sliding over several members
            // collects them.
            potentialSelectedCrew.assign(1, crew);
            selectingCrewOnPlayerShip = shipManager && crew->GetCurrentShip() == shipManager->iShipId;
        }
        CrewMember *under = nullptr;
        if (selectingCrewOnPlayerShip) {
            if (shipManager) under = shipManager->GetSelectedCrew(worldX, worldY, false);
        } else if (combatControl) {
            under = combatControl->GetSelectedCrew(x, y);
        }
        SelectPotentialCrew(under, false);
    } else if (action == TOUCH_UP) {
        SelectCrew(false);
        selectingCrew = false;
    }
}

void CrewControl::TouchOrder(TouchAction action, int x, int y, int worldX, int worldY)
{
    if (action == TOUCH_DOWN || action == TOUCH_MOVE) {
        const bool aiming = Aiming();
        int room = -1;
        if (selectingCrewOnPlayerShip) {
            // While a weapon is armed, a room on the own ship can be chosen only if that weapon
            // may target it.
            if (shipManager && (!aiming || combatControl->CanTargetSelf())) {
                room = shipManager->ship.GetSelectedRoomId(worldX, worldY, true);
            }
        } else if (combatControl) {
            room = combatControl->SelectRoom(x, y);
        }
        selectedRoom = room;
        selectedPlayerShip = selectingCrewOnPlayerShip;
        // Clears the own ship first, so its highlight does not remain when the finger picks a room
        // elsewhere.
        if (shipManager) shipManager->ship.SetSelectedRoom(-1);
        ShipManager *owner = selectedPlayerShip ? shipManager : Target();
        if (owner && room != -1) owner->ship.SetSelectedRoom(room);
    } else if (action == TOUCH_UP) {
        // The order must come before the clear, since it reads selectedCrew. A release outside any
        // room sends nobody but still ends the selection.
        OrderSelectedTo(selectedPlayerShip ? shipManager : Target(), selectedRoom);
        ClearSelectedCrew();
        selectedRoom = -1;
        if (shipManager) shipManager->ship.SetSelectedRoom(-1);
    }
}

void CrewControl::OnTouch(TouchAction action, int id, int x, int y, int worldX, int worldY, int initialX, int initialY,
                          bool allowCrewSelection)
{
    if (action == TOUCH_DOWN) {
        // A second finger is ignored while the first is down. If the remembered touch is no longer
        // active, the new one takes over, so a missed release cannot block the panel.
        if (activeTouch != 0 && activeTouch != id && CEvent::IsTouchActive(activeTouch)) return;
        activeTouch = id;
        doorControlOpenSet = false;
        firstMouse = Point(initialX, initialY);
        worldFirstMouse = Point(worldX, worldY);
    } else if (id != activeTouch) {
        return;
    }
    currentMouse = Point(x, y);
    worldCurrentMouse = Point(worldX, worldY);

    if (action == TOUCH_CANCEL) {
        // Drops the pending room, so no order is given, but keeps crew that was already selected.
        selectingCrew = false;
        selectedRoom = -1;
    } else if (doorControlMode) {
        TouchDoor(worldX, worldY);
    } else if (selectedCrew.empty()) {
        if (allowCrewSelection) TouchSelect(action, x, y, worldX, worldY);
    } else {
        // The branch is chosen once per event, so the release that selects crew does not also
        // order it; the next touch does.
        TouchOrder(action, x, y, worldX, worldY);
    }
    // Freed last, after the handlers have dealt with the release.
    if (action == TOUCH_UP || action == TOUCH_CANCEL) activeTouch = 0;
}
