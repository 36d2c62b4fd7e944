/*
 * Runs a bomb's life as a small state machine kept in its animations and fuse. The first
 * CollisionCheck against the target ship puts the bomb on its point, settles dodge or super
 * shield, and starts the flight animation backwards. OnUpdate burns the fuse once that animation
 * is done, and a later CollisionCheck delivers the damage and starts the explosion. The reverse
 * flag thus separates waiting from arrived, and fuse, drawing and saves all read it.
 */
#include "Gameplay/BombProjectile.h"

#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

BombProjectile::BombProjectile(Pointf start, int owner, int targetShip, Pointf targetPoint)
    : Projectile(start, owner, targetShip, targetPoint)
{
    death_animation = AnimationControl::Animations.GetAnimation("explosion_random");
}

BombProjectile::~BombProjectile() = default;

CollisionResponse BombProjectile::CollisionMoving(Pointf, Pointf, Damage, bool)
{
    return CollisionResponse();
}

void BombProjectile::OnUpdate()
{
    flight_animation.Update();
    if (flight_animation.Done() && flight_animation.GetReverse()) {
        // At speed factor 1 a step is 0.0625, so the default 0.4 leaves 0.025 after six updates
        // and drops below zero on the seventh, which CollisionCheck waits for.
        explosiveDelay -= CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    }
    if (missMessage) {
        missMessage->OnLoop();
        if (!missMessage->tracker.Running()) missMessage.reset();
    }
}

void BombProjectile::CollisionCheck(Collideable *object)
{
    if (object->GetSelfId() != targetId) return;
    // GetOwnerId answers -1, so the real owner has to be written into the damage here.
    damage.ownerId = ownerId;
    if (!death_animation.Running()) {
        if (!flight_animation.GetReverse()) {
            // Arrival: the bomb appears on its target point and materialises.
            currentSpace = destinationSpace;
            flight_animation.StartReverse(true);
            position = target;
            if (object->GetDodged() && object->GetSelfId() != ownerId) {
                bMissed = true;
                // The direction is drawn once, before the loop, so that each step leads further
                // out; a new draw per step could push the bomb back and forth over the rooms.
                const int r = Globals::RNG.Get() % 4;
                const ShipGraph *ship = ShipGraph::GetShipInfo(targetId);
                while (ship->GetSelectedRoom(static_cast<int>(position.x), static_cast<int>(position.y), true) !=
                       -1) {
                    switch (r) {
                    case 0: position.y -= DODGE_PUSH; break;
                    case 1: position.y += DODGE_PUSH; break;
                    case 2: position.x -= DODGE_PUSH; break;
                    default: position.x += DODGE_PUSH; break;
                    }
                }
                missMessage = std::make_unique<DamageMessage>(1.0f, Pointf(position.x, position.y + 10.0f),
                                                              DamageMessage::MISS);
            } else {
                const Pointf shield = object->GetSuperShield();
                if (shield.x != -1.0f && shield.y != -1.0f && !superShieldBypass &&
                    object->GetOwnerId() != ownerId) {
                    // The choice made on arrival is remembered, so the blast goes to the shield
                    // even if it falls during the fuse.
                    bSuperShield = true;
                    position = shield;
                }
            }
        } else if (explosiveDelay < 0.0f) {
            if (!bMissed) {
                if (bSuperShield) {
                    // System damage counts against the shield as well: 1 plus 2 is delivered as an
                    // iDamage of 3. The hit is forced because the dodge was settled on arrival.
                    damage.iDamage += damage.iSystemDamage;
                    object->DamageShield(position, damage, true);
                } else {
                    object->DamageArea(position, damage, true);
                }
            }
            PlaySound(hitSolidSound);
            death_animation.Start(true);
        }
    }
    if (!bMissed && ownerId == 0) object->SetTempVision(position);
}

void BombProjectile::OnRenderSpecific(int spaceId)
{
    if (spaceId != currentSpace) return;
    CSurface::GL_PushMatrix();
    if (explosiveDelay > 0.0f && flight_animation.GetReverse()) {
        RenderCentred(flight_animation, position);
    } else if (death_animation.Running()) {
        RenderCentred(death_animation, position);
    }
    CSurface::GL_PopMatrix();
    if (missMessage) missMessage->OnRender();
}

void BombProjectile::SaveProjectile(int fd)
{
    Projectile::SaveProjectile(fd);
    FileHelper::writeInt(fd, bMissed ? 1 : 0);
    FileHelper::writeFloat(fd, explosiveDelay);
    FileHelper::writeInt(fd, bSuperShield ? 1 : 0);
    FileHelper::writeInt(fd, superShieldBypass ? 1 : 0);
    // Must stay last: LoadProjectile reads this value only from saves newer than version 4, so
    // older records end with the field before it.
    FileHelper::writeInt(fd, flight_animation.GetReverse() ? 1 : 0);
}

void BombProjectile::LoadProjectile(int fd)
{
    Projectile::LoadProjectile(fd);
    bMissed = FileHelper::readInteger(fd) != 0;
    explosiveDelay = FileHelper::readFloat(fd);
    bSuperShield = FileHelper::readInteger(fd) != 0;
    superShieldBypass = FileHelper::readInteger(fd) != 0;
    // Older saves did not keep whether the bomb had materialised.
    if (Settings::GetLoadingSaveVersion() > 4 && FileHelper::readInteger(fd) != 0) {
        // Restores the arrived state; without it the next CollisionCheck would treat the bomb as
        // new and settle the dodge again.
        flight_animation.StartReverse(false);
    }
}
