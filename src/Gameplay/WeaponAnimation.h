#pragma once

#include "Utilities/Animation.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/Point.h"

// The drawn weapon on a ship's hull: its sprite strip with the frames at
// which it is charged and fires, its fire and mount points, the charge
// overlay and the boost animation.  Handed out by value by the animation
// definitions.
class WeaponAnimation {
public:
    WeaponAnimation(GL_Texture *tex, AnimationDescriptor desc, int chargedFrame, int fireFrame, Point firePoint,
                    Point mountPoint);

    void SetChargeImage(GL_Texture *tex);
    void SetBoostAnimation(Animation anim);
    // The weapon's first frame, as equipment and store boxes show it.
    void RenderIcon();
    // A beam sweeps the fire frames with the part of its sweep done (0 to 1).
    void SetFireLevel(float completed);
    void StopFiring();

    Animation anim;
    int iChargedFrame;
    int iFireFrame;
    Point fireLocation;
    Point mountPoint;
    CachedImage iChargeImage;
    Animation boostAnim;
    int iChargeOffset = 0;
    float fDelayChargeTime = 0.0f;
    bool bFiring = false;
    bool bPowered = false;
};
