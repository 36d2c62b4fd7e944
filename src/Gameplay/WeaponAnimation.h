#pragma once

#include "Gameplay/WeaponMount.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

// The drawn weapon on a ship's hull.  Its strip shows the charge filling up
// to `iChargedFrame`, then plays the fire animation, flagging the frame at
// which a shot may leave (`iFireFrame`); a charge weapon's fire animation is
// cut into one equal segment per charge level, each flagging one shot.  The
// sprite slides out of the hull while powered and draws overlays for the
// charge, the boost level, hacking and its own explosion; an enemy sprite
// also draws a charge bar beside it.
class WeaponAnimation {
public:
    // Only a placeholder until a real sprite is assigned.
    WeaponAnimation();
    WeaponAnimation(GL_Texture *tex, AnimationDescriptor desc, int chargedFrame, int fireFrame, Point firePoint,
                    Point mountPoint);

    void OnInit();
    void Update();

    // The weapon's charged fraction, 0 to 1.
    void SetChargedLevel(float charged);
    void SetPowered(bool powered);
    // Refused while firing or while a fire flag waits to be taken.
    bool StartFire();
    // Whether a fire frame has passed since the last call.
    bool FireShot();
    void StopFiring() { bFiring = false; }
    // Sweeps the fire frames: 0 the fire frame, 1 the last one.
    void SetFireLevel(float completed);
    // The frames after the charged frame then last `time` seconds.
    void SetFireTime(float time);
    void SetBoostLevel(int value);
    void SetHacked(int val);
    void Explode();
    void SetChargeImage(GL_Texture *tex);
    void SetBoostAnimation(Animation boost);
    void SetMount(WeaponMount wMount);
    void SetMirror(bool mirror) { bMirrored = mirror; }
    void SetRotation(bool rotation) { bRotation = rotation; }
    void SetDirection(int direction) { slideDirection = direction; }
    void ComputeDirection();
    Pointf GetSlide() const;
    Point GetFireLocation() const { return renderPoint + fireMountVector; }

    void OnRender(float alpha);
    void RenderChargeBar(float alpha);
    // The weapon's charged frame centred on the origin, as equipment and
    // store boxes show it.
    void RenderIcon();

    void SaveState(int fd) const;
    void LoadState(int fd);

    static constexpr GL_Color COLOR_YELLOW{255.0f, 255.0f, 50.0f, 1.0f};
    static constexpr GL_Color COLOR_PURPLE_HACKING{207.0f, 70.0f, 253.0f, 1.0f};

    Animation anim;
    bool bFireShot = false;
    bool bFiring = false;
    float fChargeLevel = 0.0f;
    int iChargedFrame = 0;
    int iFireFrame = 0;
    bool bMirrored = false;
    bool bRotation = false;
    Point fireLocation;
    bool bPowered = false;
    Point mountPoint;
    Point renderPoint{0, 0};
    Point fireMountVector;
    AnimationTracker slideTracker{0.5f, false};
    int slideDirection = 4;
    CachedImage iChargeImage;
    Animation explosionAnim;
    WeaponMount mount;
    float fDelayChargeTime = 0.0f;
    Animation boostAnim;
    int boostLevel = -1;
    bool bShowCharge = false;
    float fActualChargeLevel = 0.0f;
    int iChargeOffset = 0;
    int iChargeLevels = 0;
    int currentOffset = 0;
    CachedImage chargeBox;
    CachedImage chargeBar;
    int iHackLevel = 0;
    Animation hackSparks;
    bool playerShip = false;

private:
    void Construct();
    void MaskSparks();
    // Length of one fire segment of a charge weapon, at least 1.
    int SegmentLength() const;
    // The drawn frame width (scaled and truncated).
    int DrawnWidth() const;
    int DrawnHeight() const;
    // Computes `fireMountVector` and pushes the matrix that places the
    // strip's frame on the hull (popped by the caller).
    void PushPlacement();
};
