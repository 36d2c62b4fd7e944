/*
 * Builds crew members from blueprints, holds them in one owning vector and answers questions about
 * them by walking it. Creation appends the new member and recounts at once, so the cached counts
 * are already right when the caller gets the pointer. The recount also passes on the crew names in
 * use, an achievement check and the brawling sound level. Side filters and the test for a member
 * gone for good are shared helpers. Removal deletes the objects, so pointers handed out earlier by
 * the list methods must not be used after Restart or RemoveExcessCrew.
 */
#include "Ship/CrewMemberFactory.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/AnaerobicAlien.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrystalAlien.h"
#include "Ship/EnergyAlien.h"
#include "Ship/EngiAlien.h"
#include "Ship/Ghost.h"
#include "Ship/MantisAlien.h"
#include "Ship/RockAlien.h"
#include "Ship/SlugAlien.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"

#include <set>

CrewMemberFactory CrewMemberFactory::Factory;

namespace {

// A selector outside 0 to 2 matches nobody, so a bad value yields empty lists rather than
// everyone.
bool OnSide(const CrewMember *member, int player)
{
    switch (player) {
    case 0:
        return member->iShipId == 0;
    case 1:
        return member->iShipId != 0;
    case 2:
        return true;
    default:
        return false;
    }
}

// Out of the game for good: neither counted nor kept.
bool Gone(CrewMember *member)
{
    return member->OutOfGame() && !member->GetCloneReady();
}

// Members without an animation count as not dying, which keeps the status read from touching a
// null pointer.
bool PlaysDeath(CrewMember *member)
{
    return member->crewAnim && member->crewAnim->GetStatus() == CrewAnimation::ANIM_DYING;
}

}  // namespace

CrewMemberFactory::~CrewMemberFactory()
{
    // At exit the other globals (the blueprints' name list) may be gone
    // before this one: free only what the factory holds.
    for (CrewMember *member : crewMembers) delete member;
    crewMembers.clear();
    for (CrewMember *member : lostMembers) delete member;
    lostMembers.clear();
}

void CrewMemberFactory::Add(CrewMember *member)
{
    crewMembers.push_back(member);
}

// The blueprint is read without a null check, so it must be valid. The registry owns the result:
// callers may keep the pointer but must not delete it.
CrewMember *CrewMemberFactory::CreateCrewmember(const CrewBlueprint *blueprint, int shipId, bool intruder)
{
    const std::string &name = blueprint->name;
    CrewMember *member;
    if (name == "human") {
        member = new CrewMember(*blueprint, shipId, intruder, nullptr);
    } else if (name == "engi") {
        member = new EngiAlien(*blueprint, shipId, intruder);
    } else if (name == "ghost") {
        member = new Ghost(*blueprint, shipId, intruder);
    } else if (name == "energy") {
        member = new EnergyAlien(*blueprint, shipId, intruder);
    } else if (name == "rock") {
        member = new RockAlien(*blueprint, shipId, intruder);
    } else if (name == "mantis") {
        member = new MantisAlien(*blueprint, shipId, intruder);
    } else if (name == "slug") {
        member = new SlugAlien(*blueprint, shipId, intruder);
    } else if (name == "anaerobic") {
        member = new AnaerobicAlien(*blueprint, shipId, intruder);
    } else if (name == "crystal") {
        member = new CrystalAlien(*blueprint, shipId, intruder);
    } else {
        member = new CrewMember(BlueprintManager::Blueprints.GetCrewBlueprint("human"), shipId, intruder, nullptr);
    }
    // Clone-ready as its side's clone bay makes it from the start, not only
    // from its first frame: crew an arrival's event sends aboard wait under
    // the event's dialog, and a save made there must hold what their death
    // would mean.
    member->SetCloneReady(member->HasEquipment("clonebay") > 0);
    Add(member);
    // Recounts now rather than at the next frame, so several members made in a row each see the
    // counts and used names left by the one before.
    OnLoop();
    return member;
}

bool CrewMemberFactory::IsRace(const std::string &type)
{
    static const std::set<std::string> races = {"human", "engi", "ghost", "energy",
                                                "rock",  "slug", "mantis", "anaerobic"};
    return races.count(type) != 0;
}

std::pair<std::string, bool> CrewMemberFactory::GetRandomFriendlyName(const std::string &race)
{
    // Candidates are collected first so that the draw is even among those that match: with five in
    // the pool, a draw of 17 picks index 2.
    std::vector<CrewMember *> pool;
    for (CrewMember *member : crewMembers) {
        if (member->iShipId != 0 || !member->CountForVictory()) continue;
        if (!race.empty() && member->GetSpecies() != race) continue;
        pool.push_back(member);
    }
    if (pool.empty()) return {"Name Find Failed", true};
    CrewMember *chosen = pool[static_cast<size_t>(Globals::RNG.Get()) % pool.size()];
    return {chosen->GetName(), chosen->GetBlueprint().male};
}

std::vector<std::string> CrewMemberFactory::GetCrewNames()
{
    std::vector<std::string> names;
    for (CrewMember *member : crewMembers) {
        if (member->iShipId == 0 && member->CountForVictory()) names.push_back(member->GetName());
    }
    return names;
}

void CrewMemberFactory::GetCrewList(std::vector<CrewMember *> &retList, int player, bool drones)
{
    for (CrewMember *member : crewMembers) {
        if (!OnSide(member, player)) continue;
        if (!drones && !member->CountForVictory()) continue;
        // A member in its death animation is left out unless it will be cloned; the portrait list
        // has no such test and still shows it.
        if (PlaysDeath(member) && !member->GetCloneReady()) continue;
        retList.push_back(member);
    }
}

void CrewMemberFactory::GetCrewPortraitList(std::vector<CrewMember *> &retList, int player)
{
    for (CrewMember *member : crewMembers) {
        if (OnSide(member, player) && member->CountForVictory()) retList.push_back(member);
    }
}

void CrewMemberFactory::GetCloneReadyList(std::vector<CrewMember *> &retList, bool player)
{
    for (CrewMember *member : crewMembers) {
        if ((member->iShipId == 0) != player || !member->OutOfGame() || !member->GetCloneReady()) continue;
        // Insertion sort into the caller's list, which must therefore be empty or already sorted.
        // With death numbers 2, 5 and 5 present, a new 3 goes before the first 5 and a new 5 goes
        // after the last.
        auto at = retList.begin();
        while (at != retList.end() && (*at)->GetDeathNumber() <= member->GetDeathNumber()) ++at;
        retList.insert(at, member);
    }
}

// Uses the same three conditions as GetCloneReadyList, so the two must change together to stay in
// agreement.
int CrewMemberFactory::CountCloneReadyCrew(bool player)
{
    int count = 0;
    for (CrewMember *member : crewMembers) {
        if ((member->iShipId == 0) == player && member->OutOfGame() && member->GetCloneReady()) ++count;
    }
    return count;
}

void CrewMemberFactory::OnLoop()
{
    playerCrew = enemyCrew = enemyCloneCount = 0;
    std::vector<std::string> names;
    std::set<std::string> species;
    int brawling = 0;
    for (CrewMember *member : crewMembers) {
        if (Gone(member)) continue;
        if (member->CountForVictory()) {
            if (member->iShipId == 0) {
                ++playerCrew;
                names.push_back(member->GetLongName());
                species.insert(member->GetSpecies());
            } else {
                ++enemyCrew;
                // The dead awaiting a clone are part of enemyCrew as well: four enemies with one
                // of them waiting gives counts of 4 and 1, not 3 and 1.
                if (member->OutOfGame() && member->GetCloneReady()) ++enemyCloneCount;
            }
        }
        // Drones brawl too, so this test stands outside the CountForVictory branch.
        if (member->crewAnim && member->crewAnim->GetStatus() == CrewAnimation::ANIM_PUNCHING && !member->IsDead()) {
            ++brawling;
        }
    }
    BlueprintManager::Blueprints.SetUsedCrewNames(names);
    // A set holds each species once, so this needs six different species at the same time, not six
    // crew.
    if (species.size() > 5) AchievementTracker::Tracker.SetAchievement("ACH_UNITED_FEDERATION", false, true);
    SoundControl::Sounds.UpdateSoundLoop("brawling", static_cast<float>(brawling));
}

void CrewMemberFactory::Restart()
{
    for (CrewMember *member : crewMembers) delete member;
    crewMembers.clear();
    // The counts are of crew now gone: a new run's ships, made before its
    // first recount, must not find themselves full.
    playerCrew = enemyCrew = enemyCloneCount = 0;
    // Nobody holds a name now: a new ship's crew must not be named around
    // the crew of a run before it.
    BlueprintManager::Blueprints.SetUsedCrewNames({});
}

// An enemy whose current ship is 0 stays, since it is aboard the player's ship and still has to be
// dealt with there.
void CrewMemberFactory::RemoveExcessCrew()
{
    for (size_t i = 0; i < crewMembers.size();) {
        CrewMember *member = crewMembers[i];
        const bool leaves = member->iShipId != 0 && member->GetCurrentShip() != 0;
        if (leaves || Gone(member)) {
            delete member;
            // Erasing slides the next member into index i, so the loop continues without
            // advancing. Stepping on would skip it: with index 1 removed from three, the former
            // third is now at 1.
            crewMembers.erase(crewMembers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    OnLoop();
}
