#pragma once

#include "Gameplay/Projectile.h"
#include "Ship/ShipObject.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/ParticleEmitter.h"
#include "Utilities/Point.h"
#include "Utilities/TimerHelper.h"

#include <string>
#include <utility>
#include <vector>

struct GL_Texture;

// Facings of a crew sprite; DIR_NONE is never stored by the animation.
inline constexpr int DIR_DOWN = 0;
inline constexpr int DIR_RIGHT = 1;
inline constexpr int DIR_UP = 2;
inline constexpr int DIR_LEFT = 3;
inline constexpr int DIR_NONE = 4;

// The sprite of one crew member: one animation per facing and action, drawn
// in layers (tinted body, silhouette for the outline, tinted colour layers)
// from the member's own sheets; it also keeps the member's laser shots and
// produces the damage of punches and shots for the owner to collect.  Only
// the textures are swapped before each draw, so every layer reuses the same
// per-direction, per-action animation.
class CrewAnimation : public ShipObject {
public:
    static constexpr int ANIM_WALKING = 0;
    static constexpr int ANIM_PUNCHING = 1;
    static constexpr int ANIM_REPAIRING = 2;
    static constexpr int ANIM_DYING = 3;
    static constexpr int ANIM_FIRING = 4;
    static constexpr int ANIM_RUNNING = 5;
    static constexpr int ANIM_TELE = 6;
    static constexpr int ANIM_SHOOTING = 7;
    static constexpr int ANIM_TYPING = 8;
    static constexpr int ANIM_PORTRAIT = 9;
    static constexpr int ANIM_COUNT = 10;

    // On the 0..255 scale, alpha 0..1.
    static constexpr GL_Color COLOR_GREEN{100.0f, 255.0f, 100.0f, 1.0f};
    static constexpr GL_Color COLOR_RED{255.0f, 50.0f, 50.0f, 1.0f};
    static constexpr GL_Color COLOR_CB_BLUE{0.0f, 147.0f, 224.0f, 1.0f};
    static constexpr GL_Color COLOR_YELLOW{255.0f, 255.0f, 50.0f, 1.0f};
    static constexpr GL_Color COLOR_GRAY{125.0f, 125.0f, 125.0f, 1.0f};
    static constexpr GL_Color COLOR_WHITE{255.0f, 255.0f, 255.0f, 1.0f};

    CrewAnimation(int shipId, const std::string &name, Pointf position, bool enemy);
    ~CrewAnimation() override;
    CrewAnimation(const CrewAnimation &) = delete;
    CrewAnimation &operator=(const CrewAnimation &) = delete;

    void OnInit(const std::string &name, Pointf position, bool enemy);
    void SetupStrips();
    void SetMale(bool male);
    void SetLayers(const std::vector<GL_Color> &layers);

    void SetDoorTarget(bool on) { bDoorTarget = on; }
    void SetCurrentShip(int shipId) { currentShip = shipId; }
    void SetStunned(bool on) { bStunned = on; }
    void SetTyping(bool on) { bTyping = on; }
    void SetFrozen(bool on) { bFrozen = on; }
    void SetShared(bool on) { bSharedSpot = on; }
    void SetExactShooting(bool on) { bExactShooting = on; }
    int GetStatus() const { return status; }
    bool Teleporting() const { return status == ANIM_TELE; }

    void SetPosition(int x, int y) { lastPosition = Pointf(static_cast<float>(x), static_cast<float>(y)); }
    void SetDirection(int dir);
    // Aims at `goal` from `newPosition`: the facing along the larger offset,
    // the secondary direction along the smaller one.
    void SetDirection(Pointf newPosition, Pointf goal);

    void OnUpdate(Pointf position, bool moving, bool fighting, bool repairing, bool dying, bool onFire);
    float GetDamageDone();

    virtual void OnRender(float scale, int selectedState, bool outlineOnly);
    virtual void OnRenderProps();
    virtual void OnUpdateEffects();
    virtual void UpdateFiring();
    virtual void UpdateShooting();
    virtual bool FireShot();
    virtual int GetFiringFrame();
    virtual std::string GetShootingSound();
    virtual std::string GetDeathSound();
    virtual void Restart();
    virtual bool CustomDeath() { return false; }

    void RenderIcon(bool border);
    void RenderTarget();

    void StartTeleport();
    void StartTeleportArrive();
    bool TeleportArrived();
    bool Dead();

    void SaveState(int fd) const;
    void LoadState(int fd);

    // The walking cycle in seconds, as set on the last update.
    float WalkCycle() const { return anims[DIR_DOWN][ANIM_WALKING].GetLength(); }

    std::vector<std::vector<Animation>> anims;
    GL_Texture *baseStrip = nullptr;
    GL_Texture *colorStrip = nullptr;
    std::vector<GL_Texture *> layerStrips;
    Pointf lastPosition;
    int direction = DIR_DOWN;
    int sub_direction = -1;
    int status = ANIM_WALKING;
    int moveDirection = DIR_DOWN;
    ParticleEmitter smokeEmitter;
    bool bSharedSpot = false;
    std::vector<CrewLaser> shots;
    TimerHelper shootTimer;
    TimerHelper punchTimer;
    Pointf target;
    float fDamageDone = 0.0f;
    bool bPlayer = true;
    bool bFrozen = false;
    bool bDrone = false;
    bool bGhost = false;
    bool bExactShooting = false;
    Animation projectile;
    bool bTyping = false;
    std::string race;
    // Negative until the owner places the member on a ship: no shooting.
    int currentShip = -1;
    bool bMale = false;
    bool colorblind = false;
    std::vector<GL_Color> layerColors;
    int forcedAnimation = -1;
    int forcedDirection = -1;
    GL_Color projectileColor = COLOR_GREEN;
    bool bStunned = false;
    bool bDoorTarget = false;

protected:
    // The death strip's own image, for deaths not drawn from the sheets.
    GL_Texture *deathImage = nullptr;

    // The animation of the current facing and action.
    Animation &Current();
    // Draws the current frame from one texture in one colour.
    void DrawFrame(Animation &anim, GL_Texture *texture, GL_Color color, float alpha);
    void ApplyForced(bool restart);
    // Rock and mantis fire on the fourth frame of their throw, once per
    // throw; the shooting strips of all facings are kept in step.
    bool FireOnThrowFrame(bool &thrown);
    static int SafeDir(int dir) { return dir >= 0 && dir < 4 ? dir : DIR_DOWN; }
};

class EngiAnimation : public CrewAnimation {
public:
    EngiAnimation(int shipId, Pointf position, bool enemy) : CrewAnimation(shipId, "engi", position, enemy) {}
    std::string GetDeathSound() override { return "engiDeath"; }
};

class AnaerobicAnimation : public CrewAnimation {
public:
    AnaerobicAnimation(int shipId, Pointf position, bool enemy) : CrewAnimation(shipId, "anaerobic", position, enemy)
    {
    }
    std::string GetDeathSound() override { return "shrikeDeath"; }
};

class EnergyAnimation : public CrewAnimation {
public:
    EnergyAnimation(int shipId, Pointf position, bool enemy) : CrewAnimation(shipId, "energy", position, enemy) {}
    bool CustomDeath() override { return true; }
    std::string GetDeathSound() override { return "energyDeath"; }
};

class SlugAnimation : public CrewAnimation {
public:
    SlugAnimation(int shipId, Pointf position, bool enemy);
    void OnUpdateEffects() override;

    std::vector<std::pair<Point, AnimationTracker>> slimes;
    TimerHelper newSlime;
};

class MantisAnimation : public CrewAnimation {
public:
    MantisAnimation(int shipId, Pointf position, bool enemy) : CrewAnimation(shipId, "mantis", position, enemy) {}
    bool FireShot() override;
    int GetFiringFrame() override { return -1; }
    std::string GetShootingSound() override;
    std::string GetDeathSound() override { return "mantisDeath"; }

    bool spitGoo = false;
};

class RockAnimation : public CrewAnimation {
public:
    RockAnimation(int shipId, const std::string &name, Pointf position, bool enemy);
    void UpdateFiring() override;
    bool FireShot() override;
    int GetFiringFrame() override { return -1; }
    std::string GetShootingSound() override;
    std::string GetDeathSound() override { return "rockDeath"; }

    bool landed = false;
    bool threwRock = false;
};

class CrystalAnimation : public RockAnimation {
public:
    CrystalAnimation(int shipId, Pointf position, bool enemy) : RockAnimation(shipId, "crystal", position, enemy) {}
    std::string GetDeathSound() override { return "crystalDeath"; }
};
