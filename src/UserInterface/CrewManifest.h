#pragma once

#include "CEvent.h"
#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/DropBox.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/InfoBox.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/SDLKey.h"

#include <vector>

class CrewEquipBox;
class ShipManager;

// The crew tab of the ship window: the player's crew in nine slots, three
// rows of three, the details of the hovered member, renaming in place and
// dismissing after a confirmation.  The ninth slot shows only a member one
// beyond what the ship holds; while it is filled the window stays locked.
class CrewManifest : public FocusWindow {
public:
    CrewManifest();
    ~CrewManifest() override;
    CrewManifest(const CrewManifest &) = delete;
    CrewManifest &operator=(const CrewManifest &) = delete;

    // Builds the slots at the window's position for the player ship.
    void OnInit(ShipManager *ship);
    void Open() override;
    // Drops a rename in progress.
    void Close() override;
    void SetPosition(Point p) override;
    // Locked while the over-capacity slot is filled or a dismissal waits.
    bool LockWindow() override;
    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    void MouseClick(int mX, int mY) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    // True while a dismissal waits for its answer.
    bool PriorityPopup() override;

    // Refills the slots from the player's crew list.
    void Update();
    void ClearCrew();
    // Passed to the filled slots; they use text only while renaming.
    void OnKeyDown(SDLKey key);
    void OnKeyUp(SDLKey key);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);

    static constexpr int slotCount = 9;
    // The slot shown only for one member beyond the ship's room.
    static constexpr int overCapacitySlot = 8;
    // Slot i stands at (x + slotX + slotPitchX (i mod 3), y + slotY +
    // slotPitchY (i div 3)) from the window's position.
    static constexpr int slotX = 75;
    static constexpr int slotY = 88;
    static constexpr int slotPitchX = 170;
    static constexpr int slotPitchY = 133;
    // Where slot i stands for a window at `origin`.
    static Point SlotLocation(Point origin, int i);
    // The last row, without the over-capacity slot, is drawn this far right
    // and hit-tested with lastRowHitShift.
    static constexpr int lastRowDrawShift = 86;
    static constexpr int lastRowHitShift = 87;

    // The window frame; owned.
    GL_Primitive *box = nullptr;
    // The over-capacity notice.
    DropBox overBox;
    ShipManager *shipManager = nullptr;
    // Owned.
    std::vector<CrewEquipBox *> crewBoxes;
    InfoBox infoBox;
    // The slot whose dismissal waits for confirmation, or -1.
    int confirmingDelete = -1;
    ConfirmWindow deleteDialog;

private:
    // The last row is shifted while the over-capacity slot is empty.
    bool LastRowShifted() const;
    // Glow and details for the hovered slot, after the slots saw the pointer.
    void UpdateHover();
    // Once the dialog has closed: a yes dismisses the waiting slot's member.
    void EndDismissal();
};
