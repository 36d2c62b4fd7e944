#pragma once

#include "Gameplay/CollisionResponse.h"
#include "Gameplay/Damage.h"
#include "Gameplay/Targetable.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class DamageMessage;
struct GL_Primitive;
struct GL_Texture;

// The shields: every two bars of power allow one layer around the ship;
// layers charge one at a time and each shot reaching the ellipse while a
// layer stands is stopped there and takes one.  A super shield, when up,
// takes the damage point by point instead.  Also keeps the hit ripples, the
// numbers floating over the super shield and the shield's images.
class Shields : public ShipSystem {
public:
    // States of one layer, declared for the interface.
    static constexpr int UNACTIVE_SHIELD = 0;
    static constexpr int CHARGING_SHIELD = 1;
    static constexpr int ACTIVE_SHIELD = 2;
    static constexpr int ACTIVE_NO_POWER = 3;
    static constexpr float barrierCharge = 5.0f;
    static constexpr float barrierTimer = 2.0f;
    // Layers draw in ShipSystem::COLOR_WHITE, the super shield in COLOR_GREEN.

    // A filled black circle of radius 1000 at the origin, the stencil mask
    // of the hole and spread effects; made by the first shields built.
    static GL_Primitive *shieldsDownPrimitive;

    struct Shield {
        // Seconds towards the next layer; while hacked, the countdown to
        // losing one.
        float charger = 0.0f;
        ShieldPower power;
        float superTimer = -1.0f;
    };

    // One hit ripple along the ellipse.
    struct ShieldAnimation {
        Pointf location;
        // Half-width along the ellipse in degrees.
        float current_size = 0.0f;
        float end_size = 40.0f;
        float current_thickness = 0.0f;
        float end_thickness = 75.0f;
        float length = 0.0f;
        // Growth per game step.
        float dx = 10.0f;
        int side = -1;
        // The shot that made it: a beam still touching finds its ripple.
        int ownerId = -1;
        // Layers that stood when it hit.
        int damage = 0;
    };

    // `shieldImageBase` names the player's image "ship/<base>_shields1.png".
    Shields(int roomId, int shipId, int startingPower, const std::string &shieldImageBase);
    ~Shields() override;

    void SetBaseEllipse(Globals::Ellipse e);

    /*---------------------------- Collisions ----------------------------*/

    // What a shot at (x, y) would meet, without effect.
    CollisionResponse CollisionTest(float x, float y, Damage damage);
    // The hit with its effect; `force` hits even outside the ellipse.
    CollisionResponse CollisionReal(float x, float y, Damage damage, bool force);
    CollisionResponse Collision(float x, float y, Damage damage, bool real, bool force);
    // Strictly inside the ellipse.
    bool SingleCollisionCheck(float x, float y) const;
    // Inside an ellipse 10 pixels narrower.
    bool InnerCollisionCheck(float x, float y) const;
    // Direction of (x, y) in degrees, 0 to 360.
    static float GetAngleFromX(float x, float y);

    /*------------------------ Super shield, charge -----------------------*/

    // A point from a super-shield drone; x = the largest int shows no spread.
    void AddSuperShield(Point loc);
    void DrainSuperShield();
    void PowerSuperShields();
    void InstantCharge();
    // Ion damage dealt to the system, or -1 when the super shield took it.
    int PulsarDamage();
    void ActivateBarrierMode();
    float GetDropTimer() const { return lastHitTimer * 0.5f; }
    ShieldPower GetShieldPower() const { return shields.power; }

    /*------------------------- System operations ------------------------*/

    void SetHackingLevel(int level) override;
    void AddDamage(int amount) override;
    bool ForceDecreasePower(int powerLoss) override;
    bool ForceIncreasePower(int power) override;
    void Jump() override;
    void OnLoop() override;
    void Restart() override;
    bool Powered() override { return GetEffectivePower() >= 2; }
    void ShipDestroyed() override;

    // The 12-field record of the ship's save.
    void Save(int file);
    void Load(int file);

    /*------------------------------ Drawing -----------------------------*/

    void OnRenderBaseShield(float alpha);
    // `overrideAlpha` above -1 draws the super shield with that alpha.
    void RenderBase(float alpha, float overrideAlpha);
    void OnRenderShields();
    void RenderShield(const ShieldAnimation &hit);
    void OnRenderDamageMessages();
    void LoadImages();
    void RenderCover(int) {}

    /*------------------------------ Fields ------------------------------*/

    float ellipseRatio;
    Point center;
    Globals::Ellipse baseShield;
    int iHighlightedSide = -1;
    float debug_x = 0.0f;
    float debug_y = 0.0f;
    Shield shields;
    bool shields_shutdown = false;
    std::vector<ShieldAnimation> shieldHits;
    AnimationTracker shieldsDown{0.5f, false};
    bool superShieldDown = false;
    Pointf shieldsDownPoint;
    AnimationTracker shieldsUp{0.15f, false};
    GL_Texture *shieldImage = nullptr;
    GL_Primitive *shieldPrimitive = nullptr;
    std::string shieldImageName;
    bool bEnemyPresent = false;
    std::vector<DamageMessage *> damMessages;
    bool bBarrierMode = false;
    float lastHitTimer = 0.0f;
    float chargeTime = 2.0f;
    int lastHitShieldLevel = 0;
    AnimationTracker superShieldUp{0.5f, false};
    Point superUpLoc;
    bool bExcessChargeHack = false;

private:
    // The shield contact of a shot at (x, y) before its effect; `force`
    // skips the ellipse test.
    CollisionResponse Contact(float x, float y, bool force) const;
    // A lone odd bar is taken back so that layers stay whole, unless locked;
    // `withBattery` counts the battery bars in the parity test.
    bool OddBarToDrop(bool withBattery);
};
