// The beacon's hazards: sun flares, pulsar pulses, planetary defence, the
// asteroid field's start, the ion storm switch and the pursuing fleet's
// backdrop.
#include "Gameplay/SpaceManager.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/EventGenerator.h"
#include "Ship/ShipManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <cstddef>
#include <string>

namespace {

float FrameSeconds()
{
    // A speed factor of 1 makes a step of 0.0625, so sixteen such frames add up to one second.
    return CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
}

void PlayHazardSound(const std::string &name)
{
    SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

GL_Texture *Image(const std::string &name)
{
    return ResourceControl::GlobalResources.GetImageId(name);
}

void RestartFlashTimer(TimerHelper &timer, int minMs, int maxMs)
{
    timer.ResetMinMax(minMs, maxMs);
    timer.Start(-1);
}

// The sun's or pulsar's warning this long before the strike; the flash
// runs from half a second before it to half a second after.
constexpr float WARNING_LEAD = 1.2f;
constexpr float FLASH_LEAD = 0.5f;

}  // namespace

void SpaceManager::SetFireLevel(bool on)
{
    sunLevel = on;
    // Sun, pulsar and guns share this timer, so the hazard set last decides the interval.
    RestartFlashTimer(flashTimer, 28000, 34000);
    flashSound = false;
    sunImage = Image("stars/planet_sun1.png");
    sunGlow = Image("stars/planet_sun2.png");
    AchievementTracker::Tracker.SetFlag("env_danger");
}

void SpaceManager::SetPulsarLevel(bool on)
{
    pulsarLevel = on;
    RestartFlashTimer(flashTimer, 11000, 18000);
    flashSound = false;
    currentBack = Image("stars/bg_dullstars.png");
    sunImage = Image("effects/pulsar_black.png");
    sunGlow = Image("effects/pulsar_white.png");
    AchievementTracker::Tracker.SetFlag("env_danger");
}

void SpaceManager::SetPlanetaryDefense(bool on, int target)
{
    envTarget = target;
    RestartFlashTimer(flashTimer, 20000, 25000);
    // The fleet's big ship is the gun while the fleet is shown; a planet
    // already chosen for the guns stays.
    if (!bPDS && !dangerZone) {
        const std::string name = EventGenerator::Generator.GetImageFromList("PLANET_POPULATED");
        GL_Texture *texture = Image(name);
        currentPlanet = ResourceControl::GlobalResources.GetImageData(texture);
        currentPlanet.tex = texture;
        currentPlanet.x = 600;
        currentPlanet.y = 247;
        currentPlanet.rot = (Globals::RNG.Get() % 2) * 180;
        UpdatePlanetImage();
    }
    // Set after the test above, which needs the old value to tell a first call from a change of
    // target.
    bPDS = on;
    // The first shot waits 2.00 to 3.99 seconds; a draw of 150 gives 3.5.
    randomPDSTimer = static_cast<float>(Globals::RNG.Get() % 200) / 100.0f + 2.0f;
}

void SpaceManager::StartAsteroids(int shields, bool defense)
{
    asteroidGenerator.Initialize(static_cast<int>(ships.size()), shields, defense);
    AchievementTracker::Tracker.SetFlag("env_danger");
}

void SpaceManager::SetStorm(bool)
{
    // Every call switches the storm and its nebula on; ClearEnvironment and Clear end them.
    bStorm = true;
    SetNebula(true);
    AchievementTracker::Tracker.SetFlag("env_danger");
}

// Turns off switches only: clouds, shots and a running asteroid field stay.
void SpaceManager::ClearEnvironment()
{
    sunLevel = false;
    pulsarLevel = false;
    bPDS = false;
    envTarget = 2;
    bNebula = false;
    bStorm = false;
}

bool SpaceManager::DangerousEnvironment()
{
    // Guns that only fire at the enemy make the beacon the player's ally.
    if (bPDS && envTarget == 1) return false;
    return sunLevel || asteroidGenerator.bRunning || bPDS || pulsarLevel;
}

float SpaceManager::GetFlashOpacity()
{
    if (!flashTracker.Running() || !(sunLevel || pulsarLevel)) return 0.0f;
    const float a = flashTracker.GetAlphaLevel(false);
    // Cubing keeps the flash faint until it nears its peak: a level of 0.5 gives 0.125 and 0.9
    // gives 0.729.
    return a * a * a;
}

void SpaceManager::SetDangerZone(int level)
{
    dangerZone = level != 0;
    if (level < 1 || level > 3) return;
    for (int i = 0; i < 9; ++i) {
        const int r1 = Globals::RNG.Get();
        const int r2 = Globals::RNG.Get();
        const int r3 = Globals::RNG.Get();
        const int column = i / 3;
        const int row = i % 3;
        FleetShip &slot = fleetShips[i];
        // The slots form a 3 by 3 grid with a random shift inside each cell. Slot 5 is column 1,
        // row 2: with r1 at 640 and r2 at 300 it lands at x 426 + 213 = 639 and y 480 + 100 = 580.
        slot.location = Point(column * 1280 / 3 + (r1 % 1280) / 3, row * 240 + (r2 % 720) / 3);
        // The draw gives 0 to 3, and adding 4 picks from the other half of the eight pictures, so
        // a draw of 6 ends as 2 or 6.
        int index = r3 % 4;
        if (level == 2) {
            index += 4;
        } else if (level == 3) {
            // Rebel ships on the left, federation ships on the right, a mix
            // in between.
            if (column == 2) {
                index += 4;
            } else if (column == 1 && Globals::RNG.Get() % 2 == 1) {
                index += 4;
            }
        }
        slot.image = shipIds[index];
    }
}

void SpaceManager::UpdateFlash()
{
    flashTimer.Update();
    const float remaining = flashTimer.currGoal - flashTimer.currTime;
    // flashSound holds the warning to one per countdown: with a goal of 30 seconds it sounds just
    // after 28.8, and the flash starts just after 29.5.
    if (remaining < WARNING_LEAD && !flashSound) {
        PlayHazardSound(sunLevel ? "solarFlare" : "pulsar");
        flashSound = true;
    }
    if (remaining < FLASH_LEAD && !flashTracker.Running()) flashTracker.Start(0.0f);
    if (flashTracker.Done()) flashTracker.Stop(false);
    flashTracker.Update();
    if (flashTimer.Done()) {
        for (ShipManager *ship : ships) {
            if (pulsarLevel) {
                ship->PulsarDamage();
            } else {
                ship->SunDamage();
            }
        }
        flashSound = false;
    }
}

void SpaceManager::UpdatePDS()
{
    for (size_t i = 0; i < pdsSmokeAnims.size();) {
        pdsSmokeAnims[i].Update();
        if (pdsSmokeAnims[i].Done()) {
            pdsSmokeAnims.erase(pdsSmokeAnims.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    // Guns on the player's side fall silent for good once the enemy is gone.
    if (envTarget == 1 && (ships.size() < 2 || (ships[1]->bDestroyed && ships[1]->ship.DestroyedDone()))) {
        // From the next frame on, OnLoop drops the remaining smoke and may run the sun or pulsar
        // step instead.
        bPDS = false;
        return;
    }

    // Advanced even in frames without a shot, so the volley comes due on its own schedule.
    flashTimer.Update();
    randomPDSTimer -= FrameSeconds();
    if (!(randomPDSTimer < 0.0f)) return;

    const ImageDesc &gunImage = dangerZone ? fleetShip : currentPlanet;
    // The centre of the gun's image, measured from shipPosition: a corner at 600, a width of 200
    // and a ship at 100 give 600 + 100 - 100 = 600.
    const Pointf gun(static_cast<float>(gunImage.x + gunImage.w / 2 - shipPosition.x),
                     static_cast<float>(gunImage.y + gunImage.h / 2 - shipPosition.y));
    const Point gunPoint(static_cast<int>(gun.x), static_cast<int>(gun.y));

    if (pdsQueue.empty()) {
        const bool volley = flashTimer.Done();
        // One shot is made per ship fired at; the queue is refilled only when empty, so both
        // ships' shots leave before new ones are made.
        for (ShipManager *ship : ships) {
            if (envTarget != 2 && ship->iShipId != envTarget) continue;
            PDSFire *shot;
            // The dodge is asked for only when a volley is due; every other round makes light
            // shots aimed at a random side point.
            if (volley && !ship->GetDodged()) {
                const Pointf aim = ship->GetRandomRoomCenter();
                shot = new PDSFire(gunPoint, ship->iShipId, aim);
                PlayHazardSound("fleetFireHeavy");
            } else {
                const Pointf aim = Projectile::RandomSidePoint(Projectile::DIR_LEFT);
                shot = new PDSFire(gunPoint, 0, aim);
                // Only a dodged volley shot shows the miss marker.
                shot->missed = volley;
                PlayHazardSound("fleetFireLight");
            }
            shot->Initialize("PDS_SHOT");
            pdsQueue.push_back(shot);
        }
    }

    // No ship matched the target; the timer stays below zero, so the next frame tries again.
    if (pdsQueue.empty()) return;
    Projectile *shot = pdsQueue.back();
    // Taken off before the hand-over, so that the shot has one owner; the last ship's shot leaves
    // first.
    pdsQueue.pop_back();
    AddProjectile(shot);
    // Frames 34 wide at half scale are 17 across, so 8.5 centres the smoke on the gun.
    Animation smoke("effects/fire_smoke.png", 7, 1.0f,
                    Pointf(static_cast<float>(static_cast<int>(gun.x - 8.5f)),
                           static_cast<float>(static_cast<int>(gun.y - 8.5f))),
                    238, 34, 0, -1);
    smoke.Start(true);
    smoke.SetScale(0.5f);
    pdsSmokeAnims.push_back(smoke);
    queueScreenShake = true;
    // Shots of one round leave half a second apart; after the last one the pause is 2.00 to 4.99
    // seconds.
    randomPDSTimer = pdsQueue.empty() ? static_cast<float>(Globals::RNG.Get() % 300) / 100.0f + 2.0f : 0.5f;
}
