/*
 * Sets up a missile's default damage, speed and explosion on top of the base shot, whose movement
 * and collision code it uses, and draws it nose first along its heading.
 */
#include "Gameplay/Missile.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"

#include <cmath>

Missile::Missile(Pointf start, int owner, int destSpace, Pointf destination, float firingHeading)
    : Projectile(start, owner, destSpace, destination)
{
    damage.iDamage = 3;
    damage.iShieldPiercing = 5;
    damage.fireChance = 3;
    damage.breachChance = 1;
    // When the target is in the owner's own space the missile aims at once; otherwise it leaves
    // along the firing angle.
    if (destSpace == owner) {
        ComputeHeading();
    } else {
        heading = firingHeading;
    }
    const float h = firingHeading * 3.1415927f / 180.0f;
    speed = Pointf(std::cos(h), std::sin(h));
    speed_magnitude = 35.0f;
    type = TYPE_MISSILE;
    death_animation = AnimationControl::Animations.GetAnimation("explosion_random");
}

void Missile::OnRenderSpecific(int spaceId)
{
    if (spaceId != currentSpace) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(position.x, position.y);
    if (death_animation.Running()) {
        RenderCentred(death_animation, Pointf(0.0f, 0.0f));
    } else {
        CSurface::GL_Rotate(heading + 90.0f);
        // Centred across its width only, so the missile's position lies on the middle of the
        // frame's front edge: a frame 20 wide is drawn from x = -10.
        const int w = static_cast<int>(static_cast<float>(flight_animation.GetFrameWidth()) * flight_animation.fScale) / 2;
        flight_animation.position = Pointf(static_cast<float>(-w), 0.0f);
        flight_animation.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }
    CSurface::GL_PopMatrix();
}
