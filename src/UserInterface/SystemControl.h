#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct GL_Primitive;
class CombatControl;
class ShipManager;
class SystemBox;
class WarningMessage;

// Identifies one bar geometry of the shared bar images.
struct PowerBarKey {
    int width;
    int height;
    int gap;
    bool useShieldGap;

    bool operator==(const PowerBarKey &o) const
    {
        return width == o.width && height == o.height && gap == o.gap && useShieldGap == o.useShieldGap;
    }
};

// Folds the four fields, shield flag first, into 32 bits.
struct PowerBarHash {
    uint32_t operator()(const PowerBarKey &key) const;
};

// The power column: the reactor bar with its wiring, a box per powered
// system, the weapon and drone system boxes and the sub-system panel; and
// the shared cache of ready-placed bar images every power display draws from.
class SystemControl {
public:
    static constexpr int height = 150;
    static constexpr int MAX_POWER_LEVEL = 30;

    // Bars of one geometry, index 0 the lowest bar of a stack, each already
    // placed at its height.
    struct PowerBars {
        GL_Primitive *normal[MAX_POWER_LEVEL] = {};
        GL_Primitive *tiny[MAX_POWER_LEVEL] = {};
        GL_Primitive *empty[MAX_POWER_LEVEL] = {};
        GL_Primitive *damaged[MAX_POWER_LEVEL] = {};
    };

    // The cached set for that geometry, built on first use and kept for the
    // program's life; `useShieldGap` groups the bars in pairs.
    static PowerBars *GetPowerBars(int width, int height, int gap, bool useShieldGap);
    // For tests, which each start from an empty cache: later calls build
    // afresh, and the bars handed out before stay valid.
    static void ForgetPowerBarsForTest();

    // The panel as last initialised, and the screen positions of the weapon
    // and drone system boxes ((0, 0) when the ship has none).
    static Point base_position;
    static Point weapon_position;
    static Point drone_position;

    SystemControl();
    ~SystemControl();
    SystemControl(const SystemControl &) = delete;
    SystemControl &operator=(const SystemControl &) = delete;

    // Top-left corner of the panel on the screen.
    void OnInit(Point position);
    int GetHeight();
    void LinkShip(ShipManager *ship);
    void LinkCombat(CombatControl *combat);
    void Restart();
    void OnLanguageChange();
    void OnCleanup();
    void OnLoop();
    // front: the pass drawn over the combat interface.
    void OnRender(bool front);
    void MouseMove(int x, int y);
    void LButton(int x, int y);
    void RButton(int x, int y, bool shiftHeld);
    void OnKeyDown(SDLKey key, bool shiftHeld);

    SystemBox *GetSystemBox(int systemId);
    Pointf GetSystemPoint(int systemId);
    Pointf GetReactorPoint();

    // A reactor-style stack with its lowest bar's top-left at `position`:
    // power.first bars available of power.second; answers the height used.
    int RenderBars(Point position, std::pair<int, int> power, bool ignoreStatus, bool flash);

    // Touch input.
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    bool IsSystemTapped(int systemId);
    bool IsAnySystemTapped();
    bool IsPointInTappedSystem(Point p);
    bool IsAnyTouchTooltipOpen();
    void OpenSystem(int systemId, bool lock);
    void CloseAll();

    void CreateSystemBoxes();
    void UpdateSubSystemBox();
    void RenderPowerBar();

    ShipManager *shipManager = nullptr;
    CombatControl *combatControl = nullptr;
    std::vector<SystemBox *> sysBoxes;
    Globals::Rect SystemPower{-1, -1, 0, 0};
    bool bSystemPowerHover = false;
    Point position{0, 0};
    Point systemPowerPosition{12, 304};
    Point subSystemPosition{1015, 251};
    GL_Primitive *wiresImage = nullptr;
    GL_Primitive *wiresMask = nullptr;
    GL_Primitive *noButton = nullptr;
    GL_Primitive *button = nullptr;
    GL_Primitive *noButton_cap = nullptr;
    GL_Primitive *button_cap = nullptr;
    GL_Primitive *drone = nullptr;
    GL_Primitive *drone3 = nullptr;
    GL_Primitive *drone2 = nullptr;
    GL_Primitive *sub_box = nullptr;
    int sub_spacing = 0;
    WarningMessage *notEnoughPower = nullptr;
    AnimationTracker flashBatteryPower{2.0f, false};
    AnimationTracker flashTracker{0.66f, true};
};

using PowerBarCache = std::unordered_map<PowerBarKey, SystemControl::PowerBars, PowerBarHash>;
