// The space's frame: hand-over of shots and drones, flight, collision tests,
// space changes and the removal of what has died.
#include "Gameplay/SpaceManager.h"

#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceDrone.h"
#include "Ship/ShipManager.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <cstddef>

SpaceManager::SpaceManager()
    : sunGlow1(7.0f, true), sunGlow2(5.0f, true), sunGlow3(10.0f, true), flashTimer(16000, 32000),
      flashTracker(1.0f, false)
{
    sunGlow1.Start(0.0f);
    sunGlow2.Start(0.0f);
    sunGlow3.Start(0.0f);
    // Every hazard switch restarts it with its own limits.
    flashTimer.Start(-1);
}

// A shot is in just one of the two lists, because UpdatePDS takes it off the queue before
// launching it, so nothing is deleted twice.
SpaceManager::~SpaceManager()
{
    for (Projectile *shot : projectiles) delete shot;
    for (Projectile *shot : pdsQueue) delete shot;
}

void SpaceManager::AddShip(ShipManager *ship)
{
    // Order matters: OnLoop reads an asteroid's destination as an index into this list, and
    // UpdatePDS takes entry 1 for the enemy.
    ships.push_back(ship);
    // The call also empties the ship's pending arrivals: they are listed here.
    for (SpaceDrone *drone : ship->GetSpaceDrones()) drones.push_back(drone);
    if (asteroidGenerator.bRunning) asteroidGenerator.SetNumShips(static_cast<int>(ships.size()));
}

void SpaceManager::AddProjectile(Projectile *projectile) { projectiles.push_back(projectile); }

void SpaceManager::OnLoop()
{
    if (!bPDS) pdsSmokeAnims.clear();
    // The guns and the sun or pulsar share flashTimer, so just one branch may advance it in a
    // frame; the guns win when both are on.
    if (bPDS) {
        UpdatePDS();
    } else if (sunLevel || pulsarLevel) {
        UpdateFlash();
    }

    if (bNebula && !Settings::settings.lowend) {
        OnLoopNebulas();
        SoundControl::Sounds.UpdateSoundLoop("nebula", 1.0f);
    } else {
        SoundControl::Sounds.UpdateSoundLoop("nebula", 0.0f);
    }

    // Drones move before the shots do, so the collision tests below meet them at this frame's
    // positions.
    for (std::size_t i = 0; i < drones.size(); ++i) drones[i]->OnLoop();

    sunGlow1.Update();
    sunGlow2.Update();
    sunGlow3.Update();

    asteroidGenerator.OnLoop();

    // By index: a removed shot's successor moves into its place and is
    // handled next, so every remaining shot is handled once.
    const float edge = static_cast<float>(Globals::LocalSpace_Size);
    for (std::size_t i = 0; i < projectiles.size();) {
        Projectile *shot = projectiles[i];
        // Death is checked before the update: a shot that dies while being updated stays allocated
        // until its next turn, so the tests still running can use its pointer.
        if (shot->Dead()) {
            delete shot;
            projectiles.erase(projectiles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (shot->position.x > edge || shot->position.x < -edge || shot->position.y > edge ||
            shot->position.y < -edge) {
            TransferProjectile(shot);
        }
        UpdateProjectile(shot);
        ++i;
    }

    for (std::size_t i = 0; i < ships.size();) {
        ShipManager *ship = ships[i];
        if (ship->bDestroyed && ship->ship.DestroyedDone()) {
            // Removal waits for the destruction to finish and shifts later ships down one index,
            // which is why the asteroid's index is checked below.
            ships.erase(ships.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // One arrival a frame, so a burst of launches lists over frames.
        if (SpaceDrone *drone = ship->GetNewDroneArrivals()) drones.push_back(drone);
        while (Projectile *shot = ship->GetNextShot()) projectiles.push_back(shot);
        ++i;
    }

    if (Projectile *asteroid = asteroidGenerator.GetNextAsteroid()) {
        // The generator gives a list index, not a ship id; the two can differ once a ship has been
        // erased, so it is turned into the id before the shot is listed.
        const int index = asteroid->destinationSpace;
        if (index >= 0 && index < static_cast<int>(ships.size())) {
            ShipManager *ship = ships[static_cast<std::size_t>(index)];
            asteroid->destinationSpace = ship->iShipId;
            asteroid->currentSpace = ship->iShipId;
            asteroid->SetTarget(ship->GetRandomRoomCenter());
            // Listed after the shot pass, so its first update comes in the next frame, as for the
            // shots of ships and drones.
            projectiles.push_back(asteroid);
        } else {
            // Its ship has left (an enemy destroyed in the field).
            delete asteroid;
        }
    }

    for (std::size_t d = 0; d < drones.size(); ++d) {
        while (Projectile *shot = drones[d]->GetNextProjectile()) projectiles.push_back(shot);
        for (std::size_t j = 0; j < drones.size(); ++j) {
            // Each drone is offered every other one and its own kind decides whether to take it;
            // three drones make six calls.
            if (j != d) drones[d]->SetWeaponTarget(static_cast<Targetable *>(drones[j]));
        }
    }

    for (Scroller &scroller : asteroidScroller) scroller.OnLoop();
}

void SpaceManager::UpdateProjectile(Projectile *projectile)
{
    projectile->OnUpdate();
    for (std::size_t i = 0; i < ships.size(); ++i) {
        ShipManager *ship = ships[i];
        if (ship->iShipId != projectile->GetOwnerId()) projectile->CollisionCheck(static_cast<Collideable *>(ship));
    }
    for (std::size_t i = 0; i < drones.size(); ++i) {
        SpaceDrone *drone = drones[i];
        // Unlike ships, drones are not filtered by owner here; each one is offered the shot as a
        // target before the hit test.
        drone->SetWeaponTarget(static_cast<Targetable *>(projectile));
        projectile->CollisionCheck(static_cast<Collideable *>(drone));
    }
    // Every pair is tested from both sides over the frame.
    for (std::size_t i = 0; i < projectiles.size(); ++i) {
        Projectile *other = projectiles[i];
        if (other != projectile) projectile->CollisionCheck(static_cast<Collideable *>(other));
    }
}

void SpaceManager::TransferProjectile(Projectile *projectile)
{
    // A shot bound from space 0 to space 1 crosses at its first edge; at the next one it is
    // already there and ends.
    if (projectile->GetSpaceId() != projectile->destinationSpace) {
        projectile->EnterDestinationSpace();
    } else {
        projectile->Kill();
    }
}

void SpaceManager::Clear()
{
    // Ships belong to the world and drones to their ships' drone systems.
    ships.clear();
    ClearProjectiles();
    asteroidGenerator.bRunning = false;
    sunLevel = false;
    pulsarLevel = false;
    bPDS = false;
    drones.clear();
    envTarget = 2;
    bNebula = false;
    bStorm = false;
    nebulaClouds.clear();
    // Without this, a flash cut off halfway would still be running when the next hazard is
    // switched on.
    flashTracker.Stop(false);
}

void SpaceManager::ClearProjectiles()
{
    for (Projectile *shot : projectiles) {
        shot->Kill();
        delete shot;
    }
    projectiles.clear();
}

void SpaceManager::Restart()
{
    ClearProjectiles();
    nebulaClouds.clear();
    flashTracker.Stop(false);
}

bool SpaceManager::GetScreenShake()
{
    // The flag is read and reset together, so two gun shots before one call give a single shake.
    const bool shake = queueScreenShake;
    queueScreenShake = false;
    return shake;
}

void SpaceManager::MouseMove(int mX, int mY, int spaceId)
{
    for (SpaceDrone *drone : drones) {
        if (drone->GetSpaceId() == spaceId) drone->MouseMove(mX, mY);
    }
}

SpaceDrone *SpaceManager::GetSelectedDrone(int mX, int mY, int spaceId)
{
    for (SpaceDrone *drone : drones) {
        if (drone->GetSpaceId() == spaceId && drone->ContainsPoint(mX, mY)) return drone;
    }
    return nullptr;
}
