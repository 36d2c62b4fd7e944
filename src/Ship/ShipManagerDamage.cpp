// What shots, beams and hazards do to a whole ship: the shield crossing, the
// evasion roll, a hit in a room, the armour rolls, the crystal counter-shot,
// the targeting queries, beams, sun flares and pulsar pulses.  The order of
// the random draws is part of the behaviour: a saved run continues the same
// sequence.

#include "Ship/ShipManager.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Missile.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/Shields.h"
#include "Utilities/CFPS.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Channels run from 0 to 1, so the 0 to 255 values are divided by 255. This tint marks ion numbers
// and the RESIST words shown when ion is turned away.
constexpr GL_Color ION_COLOR{40.0f / 255.0f, 210.0f / 255.0f, 230.0f / 255.0f, 1.0f};
constexpr GL_Color SYSTEM_DAMAGE_COLOR{1.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f};

// Engines at more power than this make a string of hits count as bad dodging.
constexpr int BAD_DODGING_POWER = 7;
// The streak is compared with >=, so the fifth counted hit in a row sets the achievement.
constexpr int BAD_DODGING_HITS = 5;

// Gives a value from 0 to range - 1 and takes exactly one number from the shared generator. The
// range must be above zero, because a remainder by zero is undefined. Tests of the form Draw(10) <
// chance read as tenths: 0 can't succeed, 3 succeeds on 0, 1 and 2, and 10 always succeeds.
int Draw(int range)
{
    return Globals::RNG.Get() % range;
}

// The raw pointer goes into the ship's message list, and nothing here deletes it. A null colour
// leaves the message with the colour its constructor gave it.
void AddWordMessage(ShipManager &manager, Pointf at, DamageMessage::MessageType type, const GL_Color *color)
{
    auto *message = new DamageMessage(1.0f, at, type);
    if (color) message->color = *color;
    manager.damMessages.push_back(message);
}

void AddNumberMessage(ShipManager &manager, Pointf at, int amount, const GL_Color *color)
{
    auto *message = new DamageMessage(1.0f, amount, at, false);
    if (color) message->color = *color;
    manager.damMessages.push_back(message);
}

// The shields object exists before the shields are installed.
Shields *InstalledShields(ShipManager &manager)
{
    return manager.GetSystem(SYSTEM_SHIELDS) ? manager.shieldSystem : nullptr;
}

// The system casing roll, made whether or not the room holds a system.
bool CasingBlocks(ShipManager &manager, int roomId, const Damage &damage)
{
    ShipSystem *sys = manager.GetSystemInRoom(roomId);
    // The roll is stored before the && chain. Moved into the chain, it would be skipped for an
    // empty room or a destroyed system, and every later draw would shift.
    const bool casing = manager.ResistDamage("SYSTEM_CASING");
    return sys && !sys->CompletelyDestroyed() && casing && (damage.iDamage > 0 || damage.iSystemDamage > 0);
}

// A blocking casing keeps the bars of hull damage off; ion and the rest pass.
void DamageRoomSystem(ShipManager &manager, int roomId, const Damage &damage, bool casingBlocks)
{
    if (casingBlocks) {
        // Works on a copy, because the callers still need the full hull damage for the strike that
        // follows.
        Damage rest = damage;
        rest.iDamage = 0;
        rest.iSystemDamage = 0;
        manager.DamageSystem(roomId, rest);
    } else {
        manager.DamageSystem(roomId, damage);
    }
}

}  // namespace

/*--------------------------- Targeting answers ---------------------------*/

Pointf ShipManager::GetRandomTargettingPoint(bool valuable)
{
    // A ship without systems has nothing valuable: any room will do.
    if (valuable && !vSystemList.empty()) {
        // One draw picks the system, so each entry in the list is equally likely. An empty list
        // must not get here, as the range would be zero.
        const ShipSystem *sys = vSystemList[Draw(static_cast<int>(vSystemList.size()))];
        return ship.GetRoomCenter(sys->roomId);
    }
    return GetRandomRoomCenter();
}

// The points come in room id order, so the index in the result is the room id.
std::vector<Pointf> ShipManager::GetAllTargettingPoints()
{
    std::vector<Pointf> points;
    const int rooms = ShipGraph::GetShipInfo(iShipId)->RoomCount();
    for (int room = 0; room < rooms; ++room) points.push_back(ship.GetRoomCenter(room));
    return points;
}

Globals::Ellipse ShipManager::GetShieldShape()
{
    return ship.GetBaseEllipse();
}

Globals::Rect ShipManager::GetShape()
{
    return ShipGraph::GetShipInfo(iShipId)->shipBox;
}

ShieldPower ShipManager::GetShieldPower()
{
    // Goes through InstalledShields, since a shield object alone doesn't show that shields are
    // installed. Without them the answer is a default ShieldPower.
    const Shields *shields = InstalledShields(*this);
    return shields ? shields->GetShieldPower() : ShieldPower();
}

Pointf ShipManager::GetSuperShield()
{
    const Shields *shields = InstalledShields(*this);
    // (-1, -1) means there is no super shield to aim at. The test comes before the draw, so that
    // answer uses up no random number.
    if (!shields || shields->GetShieldPower().super.first <= 0) return Pointf(-1.0f, -1.0f);
    const double angle = static_cast<double>(Draw(360)) * M_PI / 180.0;
    const Globals::Ellipse e = GetShieldShape();
    // Picks a point on the edge of the shield ellipse from a whole degree. At 0 degrees it is the
    // centre moved right by a; at 90 it is the centre moved by b along y.
    return Pointf(static_cast<float>(std::cos(angle) * e.a + e.center.x),
                  static_cast<float>(std::sin(angle) * e.b + e.center.y));
}

bool ShipManager::IsCloaked()
{
    // A cloak that is installed but switched off counts as not cloaked.
    return cloakSystem && cloakSystem->bTurnedOn;
}

void ShipManager::SetTempVision(Pointf location)
{
    const int room = ship.GetSelectedRoomId(static_cast<int>(location.x), static_cast<int>(location.y), false);
    if (room < 0) return;
    // The list grows only as far as the highest room revealed so far, and the rooms in between
    // start as not visible. Code that reads it must allow for a list shorter than the room count.
    if (static_cast<int>(tempVision.size()) <= room) tempVision.resize(room + 1, false);
    tempVision[room] = true;
}

void ShipManager::DamageTarget(Pointf location, Damage damage)
{
    // The forced hit makes DamageArea skip the evasion roll, except while the ship is jumping.
    DamageArea(location, damage, true);
}

bool ShipManager::ValidTargetPosition(Pointf location)
{
    return ship.GetSelectedRoomId(static_cast<int>(location.x), static_cast<int>(location.y), true) != -1;
}

void ShipManager::LockdownRoom(int roomId, Pointf position)
{
    ship.LockdownRoom(roomId, position);
}

/*----------------------------- Shield crossing ---------------------------*/

CollisionResponse ShipManager::CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace)
{
    CollisionResponse answer;
    Pointf direction = finish - start;
    float distance = start.Distance(finish);
    // A traced path moves in steps of 5 units, and an untraced one covers the whole distance in a
    // single step. The distance test prevents a division by zero when start and finish coincide.
    if (raytrace && distance > 0.0f) direction = direction * (5.0f / distance);
    Pointf current = start;
    for (;;) {
        current = current + direction;
        const float left = finish.Distance(current);
        // Equal means no progress (float precision far from the origin):
        // stop rather than loop for ever.
        if (left > distance || (left == distance && distance > 0.0f)) break;
        distance = left;
        // The test runs from the original start, not from the previous step, so a path that begins
        // inside the shield gets no collision at any step.
        answer = CollisionShield(start, current, damage, raytrace);
        if (answer.collision_type != CollisionResponse::COLLISION_NONE) break;
        if (finish == start || !raytrace) break;
    }

    Shields *shields = InstalledShields(*this);
    // Applies only when plain layers took the shot: a hit that wore the super shield, or one made
    // while super layers remain, sends no ion through to the room.
    if (answer.collision_type == CollisionResponse::COLLISION_SHIELD && damage.iIonDamage > 0 && shields &&
        answer.superDamage <= 0 && shields->GetShieldPower().super.first <= 0) {
        // Ion stopped by plain layers still reaches the shield room.
        Damage ion = damage;
        ion.iDamage = 0;
        const int room = shields->roomId;
        DamageSystem(room, ion);
        // With hull and personal damage both cleared, DamageCrew works out a health change of
        // zero, so stun is the effect left for crew in the shield room.
        ion.iPersDamage = 0;
        for (size_t i = 0; i < vCrewList.size(); ++i) {
            if (vCrewList[i]->iRoomId == room) DamageCrew(vCrewList[i], ion);
        }
    }
    if (answer.collision_type == CollisionResponse::COLLISION_DODGE && IsCloaked()) {
        // Damage avoided under cloak is added up here and in DamageArea. Both places use iDamage
        // alone, so ion and crew damage don't count.
        damageCloaked += damage.iDamage;
    }
    return answer;
}

CollisionResponse ShipManager::CollisionShield(Pointf start, Pointf finish, Damage damage, bool raytrace)
{
    Shields *shields = InstalledShields(*this);
    if (!shields) return CollisionResponse();
    // Both ends are probed with CollisionTest first. CollisionReal is called only once the path is
    // known to enter the shield from outside.
    const CollisionResponse atStart = shields->CollisionTest(start.x, start.y, damage);
    const CollisionResponse atFinish = shields->CollisionTest(finish.x, finish.y, damage);
    // Only a path from outside in meets the shield.
    if (atStart.collision_type != CollisionResponse::COLLISION_NONE ||
        atFinish.collision_type == CollisionResponse::COLLISION_NONE) {
        return CollisionResponse();
    }
    if (raytrace) {
        // The sweep finds the edge; it does not wear the shield.
        Damage sweep = damage;
        sweep.iDamage = 0;
        return shields->CollisionReal(finish.x, finish.y, sweep, false);
    }
    // The evasion roll is made at the moment of crossing and only for untraced shots. A path that
    // misses the shield, or a ship without shields, uses up no draw here.
    if (GetDodged()) {
        AddWordMessage(*this, finish, DamageMessage::MISS, nullptr);
        return CollisionResponse(CollisionResponse::COLLISION_DODGE, CollisionResponse().point);
    }
    return shields->CollisionReal(finish.x, finish.y, damage, false);
}

bool ShipManager::DamageShield(Pointf location, Damage damage, bool)
{
    Shields *shields = InstalledShields(*this);
    if (!shields) return false;
    // Strikes the shield directly at the point, with no crossing test and no evasion roll. The
    // result only tells whether shields are installed, not whether the hit did anything.
    shields->CollisionReal(location.x, location.y, damage, true);
    return true;
}

/*---------------------------------- Hits ---------------------------------*/

bool ShipManager::DamageArea(Pointf location, Damage damage, bool forceHit)
{
    // Returns false when the point lies in no room or the shot is evaded. A hit that armour
    // resists still returns true.
    const int roomId = ship.GetSelectedRoomId(static_cast<int>(location.x), static_cast<int>(location.y), true);
    const int hullBefore = ship.hullIntegrity.first;
    if (roomId == -1) return false;

    if (!forceHit || bJumping) {
        // While jumping GetDodged answers true without a draw, so even a forced hit ends here. The
        // MISS word is left out in that case, but damage avoided under cloak is still counted.
        if (GetDodged()) {
            if (!bJumping) AddWordMessage(*this, location, DamageMessage::MISS, nullptr);
            if (IsCloaked()) damageCloaked += damage.iDamage;
            return false;
        }
    }

    for (size_t i = 0; i < vCrewList.size(); ++i) {
        if (vCrewList[i]->iRoomId == roomId) DamageCrew(vCrewList[i], damage);
    }

    // Rolled before fire and breach, because the breach test needs the answer. Negative damage,
    // which repairs, reaches the hull even when the roll succeeds.
    bool resisted = ResistDamage("ROCK_ARMOR");
    bool hullApplies = !resisted || damage.iDamage < 0;

    if (Draw(10) < damage.fireChance) {
        // The breach is rolled only if the fire roll failed, so one hit starts a fire or a breach
        // but not both. DamageBeam rolls them independently.
        fireSpreader.StartInRoom(roomId, 2);
    } else if (Draw(10) < damage.breachChance && (damage.breachChance == 10 || !resisted)) {
        ship.BreachRandomHull(roomId);
        // A breach overrides the armour. With breachChance 10 a hit that was resisted still opens
        // the hull, and its full hull damage then applies.
        resisted = false;
        hullApplies = true;
    }

    const bool hasSystem = GetSystemInRoom(roomId) != nullptr;
    const bool casingBlocks = CasingBlocks(*this, roomId, damage);
    DamageRoomSystem(*this, roomId, damage, casingBlocks);

    int hullDamage = 0;
    if (hullApplies) {
        hullDamage = damage.iDamage;
        // Hull busters double their damage in a room without a system: 2 becomes 4. The system
        // itself is damaged from the undoubled value.
        if (!hasSystem && damage.bHullBuster) hullDamage *= 2;
        if (!bJumping) ship.ProjectileStrike(roomId, static_cast<float>(hullDamage));
        iLastDamage = hullDamage;
        if (hullDamage > 0) CheckCrystalAugment(location);
        // Needs the hull value saved at the top, so that only the shard that takes the hull from
        // above zero to zero or less counts, and only on a ship other than ship 0.
        if (hullBefore > 0 && ship.hullIntegrity.first <= 0 && damage.crystalShard && iShipId != 0) {
            AchievementTracker::Tracker.SetAchievement("ACH_CRYSTAL_SHARD", false, true);
        }
    }

    if (damage.bLockdown) ship.LockdownRoom(roomId, ship.GetRoomCenter(roomId));

    // A casing that blocks shows RESIST in place of the hull number, although the hull may have
    // been struck for the full amount.
    if ((resisted && damage.iDamage > 0) || casingBlocks) {
        AddWordMessage(*this, location, DamageMessage::RESIST, nullptr);
    } else if (hullApplies && hullDamage > 0) {
        AddNumberMessage(*this, location, hullDamage, nullptr);
    }
    return true;
}

bool ShipManager::DamageCrew(CrewMember *crew, Damage damage)
{
    const bool ownSide = crew->iShipId == damage.ownerId;
    if (!damage.bFriendlyFire && ownSide) return false;
    // Stun is raised to the longer of the two times and not added up, so a short stun can't cut a
    // long one short.
    crew->fStunTime = std::max(crew->fStunTime, static_cast<float>(damage.iStun));
    // Drawn whether or not the advanced content is on, so both keep one sequence.
    if (Draw(10) < damage.stunChance && Settings::GetDlcEnabled()) {
        crew->fStunTime = std::max(crew->fStunTime, 3.0f);
    }
    // Negative hull damage is clamped so that a hull repair doesn't heal crew. With iDamage 2 and
    // iPersDamage 1 the total is 3, and the crew member's health changes by -45.
    const int personDamage = std::max(damage.iDamage, 0) + damage.iPersDamage;
    // A negative total turns into healing, which is given only to the owner's own crew. They get
    // past the first check only when the damage has bFriendlyFire set.
    if (personDamage >= 0 || ownSide) return crew->ShipDamage(-15.0f * static_cast<float>(personDamage));
    return false;
}

void ShipManager::DamageSystem(int roomId, Damage damage)
{
    int ion = damage.iIonDamage;
    if (ion > 0 && HasAugmentation("ION_ARMOR")) {
        // The augment value becomes tenths, cut to a whole number: 0.5 gives 5, and draws 0 to 4
        // resist. The roll is made once per call, before any system is matched, so it happens for
        // a room without systems too.
        const int chance = static_cast<int>(GetAugmentationValue("ION_ARMOR") * 10.0f);
        if (Draw(10) + 1 <= chance) {
            AddWordMessage(*this, ship.GetRoomCenter(roomId), DamageMessage::RESIST, &ION_COLOR);
            ion = 0;
        }
    }
    for (size_t i = 0; i < vSystemList.size(); ++i) {
        ShipSystem *sys = vSystemList[i];
        if (sys->roomId != roomId) continue;
        // Hull damage hurts the system as well, added to iSystemDamage. The clamp keeps a hull
        // repair from repairing the system.
        sys->AddDamage(std::max(damage.iDamage, 0) + damage.iSystemDamage);
        sys->IonDamage(ion);
        if (ion > 0) AddNumberMessage(*this, ship.GetRoomCenter(roomId), ion, &ION_COLOR);
        if (damage.iSystemDamage > 0) {
            AddNumberMessage(*this, ship.GetRoomCenter(roomId), damage.iSystemDamage, &SYSTEM_DAMAGE_COLOR);
        }
    }
}

void ShipManager::DamageHull(int amount, bool force)
{
    // Hull loss is ignored during a jump unless forced, and iLastDamage then keeps its earlier
    // value.
    if (bJumping && !force) return;
    iLastDamage = ship.DamageHull(amount);
}

bool ShipManager::ResistDamage(std::string augment)
{
    // Without the augment nothing is drawn, so gaining or losing one changes the random sequence
    // from then on. With a value of 0.25 the chance is 25, and draws 0 to 24 resist.
    if (!HasAugmentation(augment)) return false;
    const int chance = static_cast<int>(GetAugmentationValue(augment) * 100.0f);
    return Draw(100) + 1 <= chance;
}

/*--------------------------------- Evasion -------------------------------*/

int ShipManager::GetDodgeFactor()
{
    if (!engineSystem) return 0;
    // A hack level above 1 on engines or piloting removes all evasion, before flying or manning is
    // looked at.
    if (IsSystemHacked(SYSTEM_ENGINES) > 1 || IsSystemHacked(SYSTEM_PILOT) > 1) return 0;
    ShipSystem *pilot = GetSystem(SYSTEM_PILOT);
    const auto evasion = [&]() {
        return static_cast<float>(engineSystem->GetDodgeFactor()) + getSkillBonus(0, pilot->IsMannedBoost());
    };
    if (ShipFlying()) return static_cast<int>(evasion());
    if (!pilot || pilot->GetEffectivePower() <= 1) return 0;
    if (!engineSystem->Functioning()) return 0;
    // An unmanned piloting system flies the ship at reduced evasion.
    return static_cast<int>(evasion() * (pilot->GetEffectivePower() == 2 ? 0.5f : 0.8f));
}

int ShipManager::GetNetDodgeFactor()
{
    // The cloak adds a flat 60 even when the base is 0. A base of 40 or more then makes 100, which
    // the draw of 0 to 99 can't reach, so the shot is certain to miss.
    return GetDodgeFactor() + (IsCloaked() ? 60 : 0);
}

bool ShipManager::GetDodged()
{
    // A ship that is not hostile, or is jumping, evades everything without a draw. Otherwise a
    // factor of 35 dodges on draws 0 to 34, and a factor of 0 is a hit with no draw.
    bool dodged = true;
    if (hostile && !bJumping) {
        dodged = false;
        if (GetNetDodgeFactor() > 0) {
            const int draw = Draw(100);
            dodged = draw < GetNetDodgeFactor();
        }
    }
    if (iShipId == 0 && dodged && !IsCloaked() && (current_target || iIntruderCount > 0)) {
        EventSystem::EventManager.AddEvent(7);
    }
    if (iShipId == 0 && !dodged && ShipFlying() && engineSystem->GetEffectivePower() > BAD_DODGING_POWER) {
        ++failedDodgeCounter;
        if (failedDodgeCounter >= BAD_DODGING_HITS) {
            AchievementTracker::Tracker.SetAchievement("ACH_BAD_DODGING", false, true);
        }
    } else {
        // A dodge ends the streak, and so does any roll made with the engines at 7 power or less
        // or while not flying.
        failedDodgeCounter = 0;
    }
    return dodged;
}

/*---------------------------- Crystal counter-shot ---------------------------*/

void ShipManager::CheckCrystalAugment(Pointf location)
{
    // Without the augment or a target nothing is drawn. Past this point the order is fixed: the
    // chance, then the target's room, then the heading.
    if (!HasAugmentation("CRYSTAL_SHARDS") || !current_target) return;
    const float chance = GetAugmentationValue("CRYSTAL_SHARDS") * 100.0f;
    if (!(static_cast<float>(Draw(100)) < chance)) return;
    const int space = current_target->GetSpaceId();
    const Pointf destination = current_target->GetRandomTargettingPoint(false);
    const float heading = static_cast<float>(Draw(360));
    auto *shard = new Missile(location, iShipId, space, destination, heading);
    const WeaponBlueprint *bp = BlueprintManager::Blueprints.GetWeaponBlueprint("CRYSTAL_1");
    shard->Initialize(bp);
    // Set after Initialize, so these values stand whatever the blueprint supplies. The
    // crystalShard mark is what DamageArea looks for when a hit destroys a ship.
    shard->damage.iDamage = 1;
    shard->damage.crystalShard = true;
    shard->ownerId = -1;
    SoundControl::Sounds.PlaySoundMix(EffectsBlueprint::RandomSoundChoice(bp->effects.launchSounds), -1.0f, false);
    // The shard waits here until GetNextShot hands it out, ahead of shots from weapons and
    // artillery.
    superBarrage.push_back(shard);
}

/*---------------------------------- Beams --------------------------------*/

bool ShipManager::DamageBeam(Pointf current, Pointf last, Damage damage)
{
    if (!hostile || bJumping) return false;
    const Point grid = ShipGraph::TranslateToGrid(static_cast<int>(current.x), static_cast<int>(current.y));
    const Point lastGrid = ShipGraph::TranslateToGrid(static_cast<int>(last.x), static_cast<int>(last.y));
    const int roomId = ship.GetSelectedRoomId(static_cast<int>(current.x), static_cast<int>(current.y), true);
    const int lastRoomId = ship.GetSelectedRoomId(static_cast<int>(last.x), static_cast<int>(last.y), true);
    // Must come before any use of the cell, since grid.x and grid.y index the fire grid further
    // down.
    if (!ShipGraph::Valid(grid) || roomId == -1) return false;

    // Rolled on every call, even inside a room already struck, because the breach test below uses
    // it too.
    const bool resist = ResistDamage("ROCK_ARMOR");
    bool newRoom = false;
    // Room damage applies once on each entry, not for every step of the beam. Coming from outside
    // the ship counts as an entry, as lastRoomId is then -1.
    if (roomId != lastRoomId) {
        newRoom = true;
        const bool hasSystem = GetSystemInRoom(roomId) != nullptr;
        const bool casingBlocks = CasingBlocks(*this, roomId, damage);
        DamageRoomSystem(*this, roomId, damage, casingBlocks);
        int hullDamage = damage.iDamage;
        if (!hasSystem && damage.bHullBuster) hullDamage *= 2;
        if (resist && hullDamage > 0) {
            // A resisted beam still strikes the room, with zero hull damage. The system was
            // already damaged above, because this armour protects only the hull.
            ship.ProjectileStrike(roomId, 0.0f);
            iLastDamage = 0;
            AddWordMessage(*this, current, DamageMessage::RESIST, nullptr);
        } else {
            ship.ProjectileStrike(roomId, static_cast<float>(hullDamage));
            iLastDamage = hullDamage;
            if (hullDamage > 0) CheckCrystalAugment(current);
            if (casingBlocks) {
                AddWordMessage(*this, current, DamageMessage::RESIST, nullptr);
            } else if (iLastDamage > 0) {
                AddNumberMessage(*this, current, iLastDamage, nullptr);
            }
        }
        // Rooms not yet hit get a time far in the past, so they don't look freshly struck.
        if (static_cast<int>(hitByBeam.size()) <= roomId) hitByBeam.resize(roomId + 1, -10000.0f);
        hitByBeam[roomId] = CFPS::FPSControl.GetUnpausedTime();
    }

    // Fire, breach and crew effects happen once per cell entered. A beam moving within one cell
    // does nothing more here.
    if (grid.x != lastGrid.x || grid.y != lastGrid.y) {
        // Both rolls at every cell: a beam can start a fire and a breach at once.
        if (Draw(10) < damage.fireChance) fireSpreader.grid[grid.x][grid.y].Spread();
        if (Draw(10) < damage.breachChance && (!resist || damage.breachChance == 10)) {
            ship.BreachSpecificHull(grid.x, grid.y);
        }
        for (size_t i = 0; i < vCrewList.size(); ++i) {
            CrewMember *crew = vCrewList[i];
            const Point cell = ShipGraph::TranslateToGrid(static_cast<int>(crew->x), static_cast<int>(crew->y));
            if (cell.x != grid.x || cell.y != grid.y) continue;
            if (!DamageCrew(crew, damage)) continue;
            // Kills are counted per selfId across calls, so one beam's total carries over from
            // cell to cell. The third kill sets the achievement, provided the beam does no hull
            // damage.
            const int killed = ++killedByBeam[damage.selfId];
            if (killed > 2 && damage.iDamage == 0 && damage.iPersDamage > 0) {
                AchievementTracker::Tracker.SetAchievement("ACH_SLUG_BIO", false, true);
            }
        }
    }
    return newRoom;
}

/*--------------------------------- Hazards -------------------------------*/

void ShipManager::SunDamage()
{
    if (bJumping) return;
    const int rooms = ShipGraph::GetShipInfo(iShipId)->RoomCount();
    // Nothing to set alight.
    if (rooms <= 0) return;
    std::vector<int> fireCount(rooms, 0);

    // Drawn whether or not the shields are up. With no layers left it gives 3 to 6 fires;
    // otherwise a second draw gives 1 or 2.
    const int first = Globals::RNG.Get();
    const ShieldPower power = GetShieldPower();
    const int fires = power.first <= 0 && power.super.first <= 0 ? first % 4 + 3 : Draw(2) + 1;

    for (int total = 0; total < fires;) {
        // The last fire is forced to 1 so that the total can't pass the target. With 3 wanted and
        // 2 placed, a draw of two would make 4.
        const int amount = total == fires - 1 ? 1 : Draw(2) + 1;
        const int room = Draw(rooms);
        fireCount[room] += amount;
        fireSpreader.StartInRoom(room, amount);
        total += amount;
    }

    for (int room = 0; room < rooms; ++room) {
        // Each fire placed adds 33 points: one gives 33 in 100, two give 66, and four or more are
        // certain. A room without fires uses up a draw but can't be damaged.
        if (Draw(100) >= 33 * fireCount[room]) continue;
        Damage scorch;
        scorch.iDamage = 1;
        scorch.bFriendlyFire = true;
        scorch.ownerId = -1;
        scorch.selfId = -1;
        DamageSystem(room, scorch);
        ship.ProjectileStrike(room, 1.0f);
        iLastDamage = 1;
        AddNumberMessage(*this, ship.GetRoomCenter(room), 1, nullptr);
    }
}

void ShipManager::PulsarDamage()
{
    if (bJumping) return;
    bool resisted = false;
    int count = 2;
    int firstChoice = -1;
    Shields *shields = InstalledShields(*this);

    if (HasAugmentation("ION_ARMOR")) {
        const int chance = static_cast<int>(GetAugmentationValue("ION_ARMOR") * 10.0f);
        // One roll covers the whole pulse. If it succeeds with working shields, the pulse ends
        // there; without them the chosen systems show RESIST instead of taking ion.
        resisted = Draw(10) + 1 <= chance;
        if (resisted && shields &&
            (shields->GetEffectivePower() > 0 || shields->GetShieldPower().super.first > 0)) {
            AddWordMessage(*this, ship.GetRoomCenter(shields->roomId), DamageMessage::RESIST, &ION_COLOR);
            return;
        }
    }
    if (!resisted && shields) {
        const int amount = shields->PulsarDamage();
        // An answer of -1 ends the pulse with no system touched. A positive amount means the
        // shields took one of the two hits, so a single system is picked, and not the shields.
        if (amount == -1) return;
        if (amount > 0) {
            AddNumberMessage(*this, ship.GetRoomCenter(shields->roomId), amount, &ION_COLOR);
            count = 1;
            firstChoice = SYSTEM_SHIELDS;
        }
    }

    const unsigned int systems = static_cast<unsigned int>(vSystemList.size());
    for (int pick = 0; pick < count; ++pick) {
        // Without another id to pick the redraw would never end.
        const bool another = std::any_of(vSystemList.begin(), vSystemList.end(),
                                         [&](ShipSystem *s) { return s->iSystemType != firstChoice; });
        if (!another) break;
        ShipSystem *sys = nullptr;
        do {
            sys = vSystemList[static_cast<unsigned int>(Globals::RNG.Get()) % systems];
        } while (sys->iSystemType == firstChoice);
        // Remembering the last pick makes the second system differ from the first.
        firstChoice = sys->iSystemType;
        const Pointf centre = ship.GetRoomCenter(sys->roomId);
        if (resisted) {
            AddWordMessage(*this, centre, DamageMessage::RESIST, &ION_COLOR);
        } else {
            // Stronger systems take more ion: power 0 or 1 gives 1, power 3 gives 2 and power 8
            // gives 5.
            const int ion = sys->GetEffectivePower() / 2 + 1;
            AddNumberMessage(*this, centre, ion, &ION_COLOR);
            sys->IonDamage(ion);
        }
    }
}
