/*
 * Builds the species' crew members, handing CrewMember a new animation for each, or null for
 * Ghost, and runs two special behaviours: the crystal's lockdown power and the energy alien's
 * death burst. Whether the animation is an enemy's depends on shipId alone, not on intruder. Both
 * OnLoop overrides run the base loop first and then adjust their own state.
 */
#include "Ship/AnaerobicAlien.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrystalAlien.h"
#include "Ship/EnergyAlien.h"
#include "Ship/EngiAlien.h"
#include "Ship/Ghost.h"
#include "Ship/MantisAlien.h"
#include "Ship/RockAlien.h"
#include "Ship/Ship.h"
#include "Ship/SlugAlien.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <limits>

namespace {

// The species classes start at their own full health.
void FullHealth(CrewMember &crew)
{
    const float max = static_cast<float>(crew.GetMaxHealth());
    crew.health = {max, max};
}

}  // namespace

EngiAlien::EngiAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder, new EngiAnimation(shipId, Pointf(0.0f, 0.0f), shipId != 0))
{
}

Ghost::Ghost(const CrewBlueprint &bp, int shipId, bool intruder) : CrewMember(bp, shipId, intruder, nullptr)
{
    FullHealth(*this);
}

EnergyAlien::EnergyAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder, new EnergyAnimation(shipId, Pointf(0.0f, 0.0f), shipId != 0))
{
    FullHealth(*this);
}

RockAlien::RockAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder, new RockAnimation(shipId, "rock", Pointf(0.0f, 0.0f), shipId != 0))
{
    FullHealth(*this);
}

MantisAlien::MantisAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder, new MantisAnimation(shipId, Pointf(0.0f, 0.0f), shipId != 0))
{
}

SlugAlien::SlugAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder, new SlugAnimation(shipId, Pointf(0.0f, 0.0f), shipId != 0))
{
}

AnaerobicAlien::AnaerobicAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder,
                 new AnaerobicAnimation(shipId, Pointf(0.0f, 0.0f), shipId != 0))
{
}

CrystalAlien::CrystalAlien(const CrewBlueprint &bp, int shipId, bool intruder)
    : CrewMember(bp, shipId, intruder, new CrystalAnimation(shipId, Pointf(0.0f, 0.0f), shipId != 0))
{
    FullHealth(*this);
    if (shipId != 0) {
        // The charge counts up from first to second, so an enemy crystal starts with 10 already
        // gathered.
        powerCooldown.first = 10.0f;
        // Half the enemy crystals never use their power.
        if ((Globals::RNG.Get() & 1) == 0) powerCooldown.second = std::numeric_limits<float>::max();
    }
}

void CrystalAlien::OnLoop()
{
    CrewMember::OnLoop();
    // Sixteen loops at Speed() 1 add 1 to the charge. The cap makes first land exactly on second,
    // which the equality test in ActivatePower relies on.
    powerCooldown.first = std::min(powerCooldown.second, powerCooldown.first + Speed() * 0.0625f);
}

void CrystalAlien::ActivatePower()
{
    if (powerCooldown.first != powerCooldown.second) return;
    // The charge is spent and the sound played even when ship is null; only the lockdown is left
    // out then.
    powerCooldown.first = 0.0f;
    if (ship) ship->LockdownRoom(iRoomId, Pointf(x, y));
    SoundControl::Sounds.PlaySoundMix("lockdown" + std::to_string(Globals::RNG.Get() % 2 + 1), -1.0f, false);
}

void EnergyAlien::OnLoop()
{
    CrewMember::OnLoop();
    if (crewAnim->status == CrewAnimation::ANIM_DYING) {
        if (!bTriggerExplosion && !bExploded) bTriggerExplosion = true;
    } else if (!bDead) {
        // A member that is alive again gets both flags cleared, so that a later death can burst
        // once more.
        bTriggerExplosion = false;
        bExploded = false;
    }
}

Damage EnergyAlien::GetRoomDamage()
{
    if (!bTriggerExplosion || bExploded) return CrewMember::GetRoomDamage();
    // Set before the damage is handed out: the burst is given to one call, and later calls get the
    // base damage.
    bExploded = true;
    Damage damage;
    damage.iPersDamage = 1;
    damage.ownerId = iShipId;
    damage.selfId = -1;
    damage.bFriendlyFire = false;
    return damage;
}
