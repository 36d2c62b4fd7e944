// Neutral answers of the mounted weapon's animation until space combat
// exists: it keeps what it is given and draws no icon.
#include "Gameplay/WeaponAnimation.h"

WeaponAnimation::WeaponAnimation(GL_Texture *tex, AnimationDescriptor desc, int chargedFrame, int fireFrame,
                                 Point firePoint, Point mount)
    : anim(tex, 2.0f, desc, Pointf(0.0f, 0.0f)), iChargedFrame(chargedFrame), iFireFrame(fireFrame),
      fireLocation(firePoint), mountPoint(mount)
{
}

void WeaponAnimation::SetChargeImage(GL_Texture *tex)
{
    iChargeImage = CachedImage(tex, 0, 0);
}

void WeaponAnimation::SetBoostAnimation(Animation boost)
{
    boostAnim = boost;
}

void WeaponAnimation::RenderIcon()
{
}

void WeaponAnimation::SetFireLevel(float)
{
}

void WeaponAnimation::StopFiring()
{
    bFiring = false;
}
