// Asteroids and crew laser bolts: shots that live in one space only.
#include "Gameplay/Projectile.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <string>

// Adds two kinds of shot to Projectile, differing in how they spin, die and draw. An asteroid is
// placed straight into the space it is meant for, so it has no crossing to make and draws nothing
// when another space is rendered. A crew bolt flies at a fixed speed and starts its own death on
// reaching its target. In both, a running death_animation replaces the normal picture.
Asteroid::Asteroid(Pointf pos, int destSpace) : Projectile(pos, -1, destSpace, Pointf(-1.0f, -1.0f))
{
    currentSpace = destSpace;
    damage.iDamage = 1;
    damage.fireChance = 2;
    damage.breachChance = 1;
    speed_magnitude = Globals::Asteroid_MoveSpeed;
    type = TYPE_ASTEROID;
    ComputeHeading();
    death_animation = AnimationControl::Animations.GetAnimation("explosion1");
    imageId = ResourceControl::GlobalResources.GetImageId("asteroids/asteroid" +
                                                          std::to_string(Globals::RNG.Get() % 10) + ".png");
    angle = static_cast<float>(Globals::RNG.Get() % 360);
}

void Asteroid::OnUpdate()
{
    if (death_animation.Running()) {
        angle = 0.0f;
        return;
    }
    Projectile::OnUpdate();
    angle += CFPS::FPSControl.GetSpeedFactor() * 10.0f;
    // The overshoot is dropped, not carried over: from 355 a step of 10 gives 365, which becomes 0
    // and not 5.
    if (angle > 360.0f) angle = 0.0f;
}

void Asteroid::OnRenderSpecific(int spaceId)
{
    if (spaceId != currentSpace) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(position.x, position.y);
    if (death_animation.Running()) {
        death_animation.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    } else {
        CSurface::GL_Rotate(angle);
        // The -12 offsets put the middle of the 24 by 24 image on the origin, so the rotation
        // turns the rock about its own centre.
        CSurface::GL_BlitPixelImage(imageId, -12.0f, -12.0f, 24.0f, 24.0f, 0.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f),
                                    false);
    }
    CSurface::GL_PopMatrix();
}

CrewLaser::CrewLaser(Point pos, Pointf destination) : Projectile(Pointf(pos), 1, 1, destination)
{
    speed_magnitude = 10.0f;
    ComputeHeading();
    death_animation.SetScale(0.5f);
}

void CrewLaser::OnUpdate()
{
    Projectile::OnUpdate();
    const float step = Step();
    // Arrival means being within one frame's step, compared as squares: with a step of 10 the
    // limit is 100. The check on death_animation keeps StartDeath from being called again while
    // the bolt is already bursting.
    if (position.RelativeDistance(target) <= step * step && currentSpace == destinationSpace && !missed &&
        !death_animation.Running()) {
        StartDeath();
    }
}

void CrewLaser::OnRender(GL_Color tint)
{
    CSurface::GL_PushMatrix();
    if (death_animation.Running()) {
        RenderCentred(death_animation, position);
    } else {
        const int w = static_cast<int>(static_cast<float>(flight_animation.GetFrameWidth()) * flight_animation.fScale);
        const int h = static_cast<int>(static_cast<float>(flight_animation.GetFrameHeight()) * flight_animation.fScale);
        const float hw = static_cast<float>(w) / 2.0f;
        const float hh = static_cast<float>(h) / 2.0f;
        CSurface::GL_Translate(position.x, position.y);
        CSurface::GL_Rotate(heading + 90.0f);
        flight_animation.position = Pointf(-hw, -hh);
        // Only the tint's red, green and blue are used; its alpha is replaced by 1.
        flight_animation.OnRender(1.0f, GL_Color(tint.r, tint.g, tint.b, 1.0f), false);
    }
    CSurface::GL_PopMatrix();
}
