#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"
#include "Utilities/TextLibrary.h"

#include <vector>

class ArmamentBox;
class CommandGui;
class ShipManager;
struct GL_Primitive;
struct GL_Texture;

// A bar of armament boxes on a holder with a labelled tab, one box per slot
// of the linked ship.  Pointer and keys become the three actions the derived
// bar implements: select, deselect and swap two slots (a box dragged onto
// another).  Positions are relative to `location` unless said otherwise.
class ArmamentControl {
public:
    // Horizontal pitch of the boxes: 95 wide, 2 pixels apart.
    static constexpr int BOX_SPACING_X = 97;

    explicit ArmamentControl(int systemId);
    virtual ~ArmamentControl();
    ArmamentControl(const ArmamentControl &) = delete;
    ArmamentControl &operator=(const ArmamentControl &) = delete;

    virtual void OnLanguageChange();
    virtual void OnLoop();
    // Everything is drawn in the front pass.
    virtual void OnRender(bool front);
    virtual void RenderTouchTooltips(bool renderTray);
    virtual void RenderLabels();
    virtual void RenderWarnings() {}
    virtual void RenderDragging();
    virtual bool IsDragging() { return bDragging; }
    // Rebuilds everything for the same ship.
    virtual void Restart();
    virtual void OnCleanup() {}
    virtual void Close() {}
    virtual void SetOpen(bool open) { bOpen = open; }
    // A press only notes the box under the pointer; never reported as taken.
    virtual bool LButton(int mX, int mY, bool shift);
    // True when the release clicked a box (not at the end of a drag).
    virtual bool LButtonUp(int mX, int mY, bool shift);
    virtual void RButton(int mX, int mY, bool shift);
    // Screen coordinates; mX -1 means the pointer left the interface.
    virtual void MouseMove(int mX, int mY);
    virtual bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // Whether a slot's hotkey acted; shift held deselects.
    virtual bool KeyDown(int key);
    virtual void LinkShip(ShipManager *ship);

    // What the derived bar supplies.
    virtual ArmamentBox *CreateArmamentBox(Point loc);
    virtual int NumArmamentSlots() { return 0; }
    virtual Point ArmamentBoxOrigin() { return Point(16, 16); }
    virtual TextString HolderLabel() { return TextString("", true); }
    virtual SDLKey ArmamentHotkey(unsigned i) { return SDLKey(0); }
    // Called with valid box indices only.
    virtual void SelectArmament(unsigned i) {}
    virtual void DeselectArmament(unsigned i) {}
    virtual void SwapArmaments(unsigned a, unsigned b) {}

    void LinkGui(CommandGui *owner) { gui = owner; }
    // The boxes keep their bar-relative places.
    void SetPosition(Point loc) { location = loc; }
    // `slot` is 1-based; -1 for none.
    void SetTutorialFlash(bool flash, int slot);
    // Whether a pressed box has been pulled far enough to be dragged; other
    // panels ask it to keep their own hover quiet meanwhile.
    bool Dragging();
    // The dragged box, else the first hovered non-empty one; -1 for none.
    int GetSelectedSlot();
    void ClearArmamentBoxes();
    // Screen coordinates.
    bool IsTouchInHitBox(int x, int y);
    bool IsAnyTouchTooltipOpen();
    bool IsAnyTouchTooltipActive();

    int systemId;
    CommandGui *gui = nullptr;
    ShipManager *shipManager = nullptr;
    std::vector<ArmamentBox *> boxes;
    Point location{-1, -1};
    Globals::Rect touchHitBox{-1, -1, 0, 0};
    GL_Texture *holderImage = nullptr;
    GL_Primitive *holder = nullptr;
    GL_Primitive *holderTab = nullptr;
    bool bOpen = false;
    // The anchor of a press and the latest pointer, both bar-relative.
    Point lastMouse{0, 0};
    Point currentMouse{0, 0};
    int draggingBox = -1;
    int draggingTouch = 0;
    bool bDragging = false;
    bool bTutorialFlash = false;
    int iFlashSlot = -1;
    int activeTouch = 0;

protected:
    // The five quads of the tab under the label, from its measured width.
    void CreateHolderTab();
    bool HasBarSystem() const;
    // The drag threshold: more than 6 whole pixels from the anchor.
    bool PulledPastThreshold() const;
    // Box i is left out of the row while it is dragged.
    bool SkipInRow(int i);
    void SwapWhileDragging(int hovered);
};
