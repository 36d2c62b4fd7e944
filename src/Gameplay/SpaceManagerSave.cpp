// The space's block of the run save: the timed hazards, the asteroid field,
// the flash and strike timers, the defence timer and every shot in flight.
#include "Gameplay/SpaceManager.h"

#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Utilities/FileHelper.h"

#include <string>

namespace {

// The smallest shot record is its kind alone.
constexpr int SMALLEST_SHOT_RECORD = 4;

}  // namespace

void SpaceManager::SaveSpace(int file)
{
    FileHelper::writeInt(file, sunLevel ? 1 : 0);
    FileHelper::writeInt(file, pulsarLevel ? 1 : 0);
    FileHelper::writeInt(file, bPDS ? 1 : 0);
    FileHelper::writeInt(file, envTarget);
    FileHelper::writeInt(file, asteroidGenerator.bRunning ? 1 : 0);
    if (asteroidGenerator.bRunning) {
        FileHelper::writeInt(file, asteroidGenerator.initShields);
        asteroidGenerator.SaveAsteroids(file);
    }
    // Progress answers 0 while the flash is not running.
    FileHelper::writeFloat(file, flashTracker.Progress(-1.0f));
    FileHelper::writeFloat(file, flashTimer.CurrentTime());
    FileHelper::writeFloat(file, randomPDSTimer);
    FileHelper::writeInt(file, static_cast<int>(projectiles.size()));
    for (Projectile *shot : projectiles) ProjectileFactory::SaveProjectile(shot, file);
}

void SpaceManager::LoadSpace(int file)
{
    // Each switch draws a fresh strike goal; the goal itself is not saved.
    if (FileHelper::readInteger(file) != 0) SetFireLevel(true);
    if (FileHelper::readInteger(file) != 0) SetPulsarLevel(true);
    const int pds = FileHelper::readInteger(file);
    int target = FileHelper::readInteger(file);
    if (FileHelper::fileDamaged()) return;
    if (pds != 0) {
        // Only the two ships or both are targets the defence knows.
        if (target < 0 || target > 2) target = 2;
        SetPlanetaryDefense(true, target);
    }

    if (FileHelper::readInteger(file) != 0) {
        const int shields = FileHelper::readInteger(file);
        if (FileHelper::fileDamaged()) return;
        asteroidGenerator.Initialize(static_cast<int>(ships.size()), shields, false);
        asteroidGenerator.LoadAsteroids(file);
        // An index past the listed ships would send asteroids nowhere for a
        // whole cycle.
        if (asteroidGenerator.currentSpace < 0 ||
            asteroidGenerator.currentSpace >= static_cast<int>(ships.size())) {
            asteroidGenerator.currentSpace = 0;
        }
    }
    if (FileHelper::fileDamaged()) return;

    const float progress = FileHelper::readFloat(file);
    const float elapsed = FileHelper::readFloat(file);
    if (elapsed > 0.0f && elapsed < 1.2f) {
        flashSound = true;
        if (elapsed < 0.5f) flashTracker.Start(0.0f);
    }
    flashTracker.SetProgress(progress);
    flashTimer.SetCurrentTime(elapsed);

    // After the defence switch, which draws a value of its own.
    randomPDSTimer = FileHelper::readFloat(file);

    const int count = FileHelper::readInteger(file);
    if (FileHelper::fileDamaged()) return;
    // A damaged count must not drive billions of reads past the end.
    const int left = FileHelper::fileLength(file) - FileHelper::getPosition(file);
    if (count > left / SMALLEST_SHOT_RECORD) {
        FileHelper::noteDamage("Damaged file: the space holds " + std::to_string(count) + " shots in " +
                               std::to_string(left) + " bytes\n");
        return;
    }
    for (int i = 0; i < count; ++i) {
        Projectile *shot = ProjectileFactory::LoadProjectile(file);
        if (!shot) {
            if (FileHelper::fileDamaged()) break;
            continue;
        }
        if (FileHelper::fileDamaged()) {
            // Its record ran past the end of the file.
            delete shot;
            break;
        }
        projectiles.push_back(shot);
        for (ShipManager *ship : ships) {
            for (ProjectileFactory *weapon : ship->GetWeaponList()) {
                if (weapon) weapon->ReconnectProjectile(shot);
            }
            shot->SetMovingTarget(static_cast<Targetable *>(ship));
        }
    }
}
