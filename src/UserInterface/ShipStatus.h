#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/WarningMessage.h"

#include <vector>

class CombatControl;
class ShipManager;

// The player's ship at a glance, in the top left corner of the in-game
// screen: hull bar, shield layers, evasion and oxygen, the four resource
// counters with their floating change numbers, and the ship's warning
// callouts (hull thresholds, shields down, low oxygen, intruders).  It only
// reads the ship.
class ShipStatus {
public:
    static constexpr int MAX_SHIELDS = 4;
    static constexpr int ENERGY_SHIELD_BARS = 5;

    // What the mouse is over; -1 for nothing.
    enum {
        HOVER_HULL = 0,
        HOVER_SHIELDS = 1,
        HOVER_FUEL = 2,
        HOVER_DRONES = 3,
        HOVER_MISSILES = 4,
        HOVER_SCRAP = 5,
        HOVER_OXYGEN = 6,
        HOVER_EVADE = 7,
        HOVER_ENERGY = 8,
    };

    ShipStatus();
    ~ShipStatus();
    ShipStatus(const ShipStatus &) = delete;
    ShipStatus &operator=(const ShipStatus &) = delete;

    // Makes every image and callout; called at each run start or load.
    void OnInit(Point location, float size);
    // Takes the ship's counters as already shown, so linking shows no change
    // numbers.
    void LinkShip(ShipManager *ship);
    void LinkCombat(CombatControl *combat);
    void OnLoop();
    void OnRender();
    // (-1, -1) when another control has the mouse.
    void OnMouseMove(int mX, int mY);
    // The block takes no clicks.
    bool OnLButtonUp();
    bool OnRButtonUp();
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // Frees what OnInit made; lastHull and lastHealth carry over.
    void OnCleanup();

    // The drawing passes: false draws images, true texts.
    void RenderHealth(bool renderText);
    void RenderShields(bool renderText);
    void RenderEvadeOxygen(bool renderText);
    void RenderResources(bool renderText);
    // Where the intruder warning stands, relative to the block.
    Point IntruderWarningPosition() const;

    Point location{-1, -1};
    float size = -1.0f;
    ShipManager *ship = nullptr;
    CombatControl *combat = nullptr;
    GL_Primitive *hullBox = nullptr;
    GL_Primitive *hullBox_Red = nullptr;
    GL_Primitive *shieldBox_On = nullptr;
    GL_Primitive *shieldBox_Off = nullptr;
    GL_Primitive *shieldBox_Red = nullptr;
    GL_Primitive *shieldCircleCharged[MAX_SHIELDS] = {};
    GL_Primitive *shieldCircleUncharged[MAX_SHIELDS] = {};
    GL_Primitive *shieldCircleHacked[MAX_SHIELDS] = {};
    GL_Primitive *shieldCircleHackedCharged[MAX_SHIELDS] = {};
    // Never given an image: drawing it draws nothing.
    GL_Primitive *energyShieldBox = nullptr;
    GL_Primitive *energyShieldBar[ENERGY_SHIELD_BARS] = {};
    // Textures of the resource cache, not owned.
    GL_Texture *hullLabel = nullptr;
    GL_Texture *hullLabel_Red = nullptr;
    GL_Primitive *shieldBoxPurple = nullptr;
    GL_Primitive *oxygenPurple = nullptr;
    GL_Primitive *evadePurple = nullptr;
    GL_Primitive *evadeOxygenBox = nullptr;
    GL_Primitive *evadeOxygenBox_topRed = nullptr;
    GL_Primitive *evadeOxygenBox_bottomRed = nullptr;
    GL_Primitive *evadeOxygenBox_bothRed = nullptr;
    GL_Primitive *fuelIcon = nullptr;
    GL_Primitive *missilesIcon = nullptr;
    GL_Primitive *dronesIcon = nullptr;
    GL_Primitive *scrapIcon = nullptr;
    GL_Primitive *fuelIcon_red = nullptr;
    GL_Primitive *missilesIcon_red = nullptr;
    GL_Primitive *dronesIcon_red = nullptr;
    GL_Primitive *scrapIcon_red = nullptr;
    // The hull bar, rebuilt when the hull value changes.
    GL_Primitive *healthMask = nullptr;
    GL_Texture *healthMaskTexture = nullptr;
    int lastHealth = -1;
    Globals::Ellipse baseShield{Point(-1, -1), 0.0f, 0.0f};
    int currentHover = -1;
    Point evadeOxygenBoxLocation{0, 0};
    int lastFuel = 0;
    int lastDrones = 0;
    int lastScrap = 0;
    int lastMissiles = 0;
    // Hull points at the previous frame; carried from one run to the next.
    int lastHull = 100;
    WarningWithLines *hullMessage = nullptr;
    WarningMessage *shieldMessage = nullptr;
    WarningMessage *oxygenMessage = nullptr;
    WarningMessage *boardingMessage = nullptr;
    std::vector<DamageMessage *> resourceMessages;
    // Each counter's change number still showing (fuel, missiles, drone
    // parts, scrap), one of resourceMessages, and the change it shows.
    DamageMessage *counterChange[4] = {};
    int counterChangeAmount[4] = {};
    // How long the scrap counter flashes after a purchase refused for want
    // of scrap.
    AnimationTracker noMoneyTracker{1.98f, false};
    // The blink shared by the scrap counter and the hacking overlays.
    AnimationTracker flashTracker{0.66f, true};
    bool bBossFight = false;
    bool bEnemyShip = false;
    Point noShipShift{0, 0};
    Point intruderShift{0, 0};
    Point energyShieldPos{30, 76};
    Point intruderPos{512, 480};

private:
    // The first half of the shared blink; always before the first refused
    // purchase starts it.
    bool FlashPhase() const;
    bool Hacked(int systemId) const;
};
