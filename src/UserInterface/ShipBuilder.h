#pragma once

#include "CEvent.h"
#include "Gameplay/AchievementTracker.h"
#include "UserInterface/Button.h"
#include "UserInterface/InfoBox.h"
#include "UserInterface/ShipSelect.h"
#include "UserInterface/TextButton.h"
#include "UserInterface/TextInput.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class CrewCustomizeBox;
class EquipmentBox;
class GenericButton;
class ShipBlueprint;
class ShipManager;
class SystemCustomBox;
class WindowFrame;

// The hangar: the screen on which an ordinary run begins.  The player picks
// one of the ten player ships and a layout, renames it and its crew, sets the
// difficulty and the advanced-content switch and presses start; the title
// screen then takes the finished ship with GetShip and hands it to the world.
// While open the hangar owns the shown ship; after the start it only keeps the
// pointer to answer GetShip again.
class ShipBuilder {
public:
    ShipBuilder();
    ~ShipBuilder();
    ShipBuilder(const ShipBuilder &) = delete;
    ShipBuilder &operator=(const ShipBuilder &) = delete;

    // Always shows ship 0 in layout A with its default name.
    void Open();
    // Releases the boxes and images; never deletes the shown ship.
    void Close();
    void OnLoop();
    void OnRender();
    // Game pixels.
    void MouseMove(int x, int y);
    void MouseClick(int x, int y);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);
    // None until start is pressed; then the shown ship, its blueprint
    // refreshed from its present state on every call, until the next Open.
    ShipManager *GetShip();
    // A ship built without the hangar (the caller owns it): the tutorial ship
    // or the first player ship.
    ShipManager *QuickPlayShip(bool tutorial);

    // The next or previous ship in SHIP_BLUEPRINT_ORDER whose current layout
    // is unlocked; the shown ship when no other is.
    int GetNextShipId();
    int GetPrevShipId();
    void CycleShipNext();
    void CycleShipPrevious();
    void CycleTypeNext();
    void CycleTypePrev();
    void SwapType(int type);
    // Builds the ship; the caller has deleted the old one.
    void SwitchShip(int shipId, int type);
    void CreateEquipmentBoxes();
    void CreateSystemBoxes();
    void SetupShipAchievements();
    void CheckTypes();

    // Layout offsets computed from the measured widths of the texts.
    struct Layout {
        // Difficulty offset D and button width W.
        int difficultyOffset = 0;
        int difficultyWidth = 0;
        // Ship-choice frame width B, its stretch S, the list and random
        // buttons' x.
        int selectWidth = 0;
        int selectStretch = 0;
        int listX = 0;
        int randomX = 0;
        int typeAOffset = 0;
        int typeBOffset = 0;
        int typeCOffset = 0;
    };
    // l, r, s: widths of the list, random and widest show/hide labels; m:
    // the widest difficulty label; selectImageWidth: the ship-choice frame
    // image's width.
    static Layout ComputeLayout(int l, int r, int s, int m, int selectImageWidth);
    // Extra width of the achievement frame for a title of width t.
    static int ShipAchPadding(int titleWidth);
    // The advanced frame for buttons of widths o and n and a title of width
    // t: the base width b and the two buttons' minimum widths.
    struct AdvancedLayout {
        int baseWidth = 0;
        int offMin = 0;
        int onMin = 0;
    };
    static AdvancedLayout ComputeAdvancedLayout(int offWidth, int onWidth, int titleWidth);
    // Whether the start button may be pressed for that ship and layout.
    static bool StartAllowed(int shipId, int type, bool dlcEnabled);

    ShipManager *currentShip = nullptr;
    GL_Primitive *nameBoxPrimitive = nullptr;
    GL_Primitive *enableAdvancedPrimitive = nullptr;
    TextButton startButton;
    TextButton renameButton;
    Button leftButton;
    Button rightButton;
    TextButton listButton;
    TextButton showButton;
    TextButton easyButton;
    TextButton normalButton;
    TextButton hardButton;
    TextButton typeA;
    TextButton typeB;
    TextButton typeC;
    Point typeALoc{32, 248};
    Point typeBLoc{77, 248};
    Point typeCLoc{122, 248};
    TextButton randomButton;
    TextButton advancedOffButton;
    TextButton advancedOnButton;
    // Not owned.
    std::vector<GenericButton *> buttons;
    std::vector<Animation> animations;
    // Also in vEquipmentBoxes, which owns them.
    std::vector<CrewCustomizeBox *> vCrewBoxes;
    bool bOpen = false;
    GL_Primitive *baseImage = nullptr;
    GL_Primitive *shipSelectBox = nullptr;
    GL_Primitive *shipAchBox = nullptr;
    GL_Primitive *shipEquipBox = nullptr;
    GL_Primitive *startButtonBox = nullptr;
    GL_Primitive *advancedButtonBox = nullptr;
    int typeAOffset = 0;
    int typeBOffset = 0;
    int typeCOffset = 0;
    int shipAchPadding = 0;
    int advancedTitleOffset = 0;
    // Owned.
    std::vector<EquipmentBox *> vEquipmentBoxes;
    InfoBox infoBox;
    // Owned.
    std::vector<SystemCustomBox *> sysBoxes;
    bool bDone = false;
    const ShipBlueprint *ships[10][3] = {};
    int currentShipId = 0;
    bool bRenaming = false;
    std::string currentName;
    bool bShowRooms = true;
    bool bCustomizingCrew = false;
    Animation walkingMan;
    Pointf walkingManPos;
    ShipSelect shipSelect;
    int currentType = 0;
    TextInput nameInput{16, TextInput::ALLOW_LANGUAGE, ""};
    std::vector<ShipAchievementInfo> shipAchievements;
    int selectedAch = -1;
    // Owned by the resource cache.
    GL_Texture *arrow = nullptr;
    WindowFrame *descBox = nullptr;
    AnimationTracker tracker;
    bool encourageShipList = false;

private:
    void DeleteShip();
    // Every replacement deletes the shown ship before the new one is built.
    void ReplaceShip(int shipId, int type);
    // direction 1: next, -1: previous.
    int StepShipId(int direction) const;
    void StepType(int direction);
    void ClearEquipmentBoxes();
    void ClearSystemBoxes();
    void ClearBoxes();
    void ReleaseFrames();
    void BuildWidgets();
    void BuildFrames();
    void BuildAnimations();
    void MoveWalkingMan();
    // The blueprint name shown for a freshly built ship.
    std::string DefaultName() const;
    void RandomShip();
    void UpdateSwitchDescription(int x, int y);
    bool TypingAnyName() const;
    // The crew box whose name is being typed, if any.
    CrewCustomizeBox *TypingCrewBox() const;

    // The difficulty offset D of the last Open.
    int difficultyOffset = 0;
    // The stretch S of the ship-choice frame.
    int selectStretch = 0;
};
