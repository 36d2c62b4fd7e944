// The neutral defaults of the two combat interfaces.
#include "Gameplay/Collideable.h"
#include "Gameplay/Targetable.h"

// Gives the two interfaces answers that a class keeping them can be asked for without any setup.
// The points and the shield centre are (-1, -1), the space id is -1, and speed and rectangle are
// zero. The damage and beam tests report no hit and change nothing. The two validity checks alone
// answer true, so such a class counts as a valid target.
Pointf Targetable::GetWorldCenterPoint()
{
    return Pointf(-1.0f, -1.0f);
}

Pointf Targetable::GetRandomTargettingPoint(bool)
{
    return Pointf(-1.0f, -1.0f);
}

std::vector<Pointf> Targetable::GetAllTargettingPoints()
{
    // With the default point above, the list holds one entry of (-1, -1); it is not empty.
    return {GetRandomTargettingPoint(false)};
}

Globals::Ellipse Targetable::GetShieldShape()
{
    Globals::Ellipse shape;
    shape.center = Point(-1, -1);
    return shape;
}

ShieldPower Targetable::GetShieldPower()
{
    return ShieldPower();
}

int Targetable::GetSpaceId()
{
    return -1;
}

Pointf Targetable::GetSpeed()
{
    return Pointf(0.0f, 0.0f);
}

bool Targetable::IsCloaked()
{
    return false;
}

void Targetable::DamageTarget(Pointf, Damage)
{
}

bool Targetable::GetIsDying()
{
    return false;
}

bool Targetable::GetIsJumping()
{
    return false;
}

bool Targetable::ValidTarget()
{
    return true;
}

Globals::Rect Targetable::GetShape()
{
    return Globals::Rect(0, 0, 0, 0);
}

bool Collideable::DamageBeam(Pointf, Pointf, Damage)
{
    return false;
}

bool Collideable::DamageArea(Pointf, Damage, bool)
{
    return false;
}

bool Collideable::DamageShield(Pointf, Damage, bool)
{
    return false;
}

bool Collideable::GetDodged()
{
    return false;
}

Pointf Collideable::GetSuperShield()
{
    return Pointf(-1.0f, -1.0f);
}

void Collideable::SetTempVision(Pointf)
{
}

bool Collideable::ValidTargetLocation(Pointf)
{
    return true;
}
