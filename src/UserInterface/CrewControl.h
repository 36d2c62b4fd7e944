#pragma once

#include "UserInterface/Button.h"
#include "UserInterface/GenericButton.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class CombatControl;
class CrewBox;
class CrewMember;
class Door;
class Repairable;
class ShipManager;

// The crew column of the in-game screen: one box per crew member of the
// player, the crew under the cursor or in the drag rectangle (potential) and
// the selected crew, move orders by right click, doors toggled by click while
// no crew is selected, the crew hotkeys and the two station buttons under the
// column with their one-line message.
//
// Mouse operations take the screen point (x, y) and the same point relative
// to the player's ship (worldX, worldY).
class CrewControl {
public:
    // Seconds a touch waits before it counts as a crew selection.
    static constexpr float TOUCH_SELECT_DELAY = 0.1f;

    CrewControl();
    ~CrewControl();
    CrewControl(const CrewControl &) = delete;
    CrewControl &operator=(const CrewControl &) = delete;

    void OnInit();
    void LinkShip(ShipManager *ship);
    void LinkCombat(CombatControl *combat) { combatControl = combat; }
    void SetDoorControlMode(bool on) { doorControlMode = on; }
    std::vector<CrewMember *> GetSelectedCrew() { return selectedCrew; }
    bool IsSelectingCrew() const { return selectingCrew; }
    bool IsSelectingCrewOnPlayerShip() const { return selectingCrewOnPlayerShip; }

    void OnLoop();
    void OnRender();
    // (-1, -1): the cursor belongs to a window of the command interface.
    void MouseMove(int x, int y, int worldX, int worldY);
    void LButton(int x, int y, int worldX, int worldY, bool shiftHeld);
    void LButtonUp(int x, int y, bool shiftHeld);
    // The move order; the room and door come from the last MouseMove.
    void RButton(int x, int y, bool shiftHeld);
    void KeyDown(int key);
    // Shows the text of textId under the station buttons for a second.
    void StartCrewMessage(const std::string &textId);

    int CountSelectedCrew();
    void ClearSelectedCrew();
    void DeselectCrew(CrewMember *crew);
    // Empties the panel for a new location or run; boxes come back on the
    // next OnLoop.
    void Restart();
    // Rebuilds the boxes when the player's crew list differs from them.
    void UpdateCrewBoxes();
    void ClearCrewBoxes();
    bool IsPointInCrewBoxes(int x, int y);
    float SelectingCrewTime();

    void OnTouch(TouchAction action, int id, int x, int y, int worldX, int worldY, int initialX, int initialY,
                 bool allowCrewSelection);
    // Whether a station button took the touch or lies under it.
    bool OnTouchButtons(TouchAction action, int id, int x, int y, int initialX, int initialY);

    ShipManager *shipManager = nullptr;
    std::vector<CrewMember *> selectedCrew;
    std::vector<CrewMember *> potentialSelectedCrew;
    Door *selectedDoor = nullptr;
    Repairable *selectedRepair = nullptr;
    Point selectedGrid{-1, -1};
    int selectedRoom = -1;
    bool selectedPlayerShip = false;
    Point availablePosition;
    std::vector<CrewBox *> crewBoxes;
    Point firstMouse{-1, -1};
    Point currentMouse{-1, -1};
    Point worldFirstMouse;
    Point worldCurrentMouse;
    bool mouseDown = false;
    bool bUpdated = false;
    int activeTouch = 0;
    bool selectingCrew = false;
    bool selectingCrewOnPlayerShip = false;
    double selectingCrewStartTime = 0.0;
    bool doorControlMode = false;
    bool doorControlOpen = false;
    bool doorControlOpenSet = false;
    CombatControl *combatControl = nullptr;
    unsigned int selectedCrewBox = static_cast<unsigned int>(-1);
    AnimationTracker crewMessage{1.0f, false};
    std::string message;
    Button saveStations;
    Button returnStations;
    GL_Primitive *saveStationsBase = nullptr;
    GL_Primitive *returnStationsBase = nullptr;
    int stationsLastY = -1;

private:
    // Replaces the selection with the potential crew; keepCurrent adds them.
    void SelectCrew(bool keepCurrent);
    // Adds a controllable member to the potential crew once.
    void SelectPotentialCrew(CrewMember *crew, bool allowTeleportLeaving);
    // Drops dying and dead members, unselecting them.
    void ClearDeadCrew(std::vector<CrewMember *> &crew);
    // Resets the held door's highlight and forgets it.
    void LetGoOfDoor();
    // Whether the held door is still one of the player's ship's doors.
    bool HoldsLiveDoor() const;
    // The station buttons' actions with their message.
    void ShowStationMessage(bool save);
    // A weapon or system of the combat view is armed for targeting.
    bool Aiming() const;
    bool DoorsWork() const;
    // The targeted ship, null without one.
    ShipManager *Target() const;
    // Highlights selectedRoom on its owner, or clears the player's highlight.
    void HighlightRoom(ShipManager *owner);
    // Sends the selected crew aboard `ship` to its room; nothing for a null ship.
    void OrderSelectedTo(ShipManager *ship, int room);
    // The touch operations' steps: door mode, crew selection, move order.
    void TouchDoor(int worldX, int worldY);
    void TouchSelect(TouchAction action, int x, int y, int worldX, int worldY);
    void TouchOrder(TouchAction action, int x, int y, int worldX, int worldY);
    // The ship holds a live member of the player's crew not fading out.
    bool FriendlyCrewOn(bool playerShip);
    // Within the touch margin of the crew boxes.
    bool NearCrewBoxes(int x, int y);
};
