// The people aboard one ship: adding, replacing, removing and killing crew,
// random and named picks, selection, counts against the crew limits,
// teleporting, handing the target on, and the crew pass of every frame.

#include "Ship/ShipManager.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Fire.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/MedbaySystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// TeleportCrew checks this limit before it takes each member, so with six eligible crew in a room
// the first four in vCrewList go and the other two stay.
constexpr int TELEPORT_LIMIT = 4;

// Owned by the player and not a drone.
bool IsPlayerCrew(CrewMember *crew)
{
    return crew->iShipId == 0 && !crew->IsDrone();
}

bool Alive(CrewMember *crew)
{
    return !crew->IsDead();
}

// Crew without an animation count as walking, so callers that test for dying or teleporting take
// them to be doing neither.
int AnimationStatus(CrewMember *crew)
{
    return crew->crewAnim != nullptr ? crew->crewAnim->GetStatus() : CrewAnimation::ANIM_WALKING;
}

// The factory's player crew, drones left out.
std::vector<CrewMember *> FactoryPlayerCrew()
{
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCrewList(crew, 0, false);
    std::vector<CrewMember *> out;
    for (CrewMember *member : crew) {
        if (!member->IsDrone()) out.push_back(member);
    }
    return out;
}

// The index in vCrewList of the player crew member at that position, or -1.
int PlayerCrewIndex(const std::vector<CrewMember *> &vCrewList, int slot)
{
    if (slot < 0) return -1;
    // Only player crew advance the count. In a list of boarding drone, enemy boarder, A and B,
    // slot 1 gives index 3 (B) and slot 2 gives -1.
    int count = 0;
    for (int i = 0; i < static_cast<int>(vCrewList.size()); ++i) {
        if (!IsPlayerCrew(vCrewList[i])) continue;
        if (count == slot) return i;
        ++count;
    }
    return -1;
}

// Places a newly made crew member: on this ship, in the piloting room when no
// room is given, and an anaerobic newcomer at the start of a run takes the
// air out of its room.
void PlaceNewCrew(ShipManager &self, CrewMember *crew, int roomId, bool init)
{
    // A ship without a piloting system leaves the -1 as it is, and the newcomer is then in no
    // room.
    if (roomId == -1 && self.HasSystem(SYSTEM_PILOT)) roomId = self.GetSystemRoom(SYSTEM_PILOT);
    crew->SetRoom(roomId);
    if (init && crew->blueprint.name == "anaerobic" && self.oxygenSystem != nullptr) {
        self.oxygenSystem->EmptyOxygen(roomId);
    }
}

// A newcomer to the player's crew never shares a living crew member's name:
// names are drawn when an offer is made (a store, a sector's events, the
// tutorial's texts), before anyone aboard is known, so a name can be held by
// the time its bearer joins; the newcomer then draws one nobody aboard holds.
void NameApartFromCrew(const ShipManager &self, CrewBlueprint &blueprint)
{
    const std::string name = blueprint.crewNameLong.GetText();
    if (name.empty() || self.iShipId != 0) return;
    std::vector<std::string> held;
    for (CrewMember *member : self.vCrewList) {
        // The dead are left out, so their names may be used again, and so are members owned by the
        // other ship.
        if (member && !member->IsDead() && member->iShipId == self.iShipId) held.push_back(member->GetLongName());
    }
    if (std::find(held.begin(), held.end(), name) == held.end()) return;
    BlueprintManager &names = BlueprintManager::Blueprints;
    // The draw has to avoid the names held aboard, not those drawn for offers, so the used list is
    // swapped for the held names and put back afterwards. Without the second swap the names
    // already drawn for offers would be forgotten.
    const std::vector<std::string> drawn = names.currentNames;
    names.SetUsedCrewNames(held);
    bool male = blueprint.male;
    std::string fresh = names.GetUnusedCrewName(&male);
    names.SetUsedCrewNames(drawn);
    // The draws can miss a free name on a short list: the first free one then.
    for (const auto &[listed, isMale] : names.nameList) {
        // The test comes before the assignment, so a good draw leaves the loop at once. The last
        // name of the list is taken without a test here, which is why the check after the loop is
        // needed.
        if (std::find(held.begin(), held.end(), fresh) == held.end()) break;
        fresh = listed;
        male = isMale;
    }
    // When every listed name is held, the newcomer keeps the name it came with.
    if (fresh.empty() || std::find(held.begin(), held.end(), fresh) != held.end()) return;
    // Putting the old list back dropped whatever was drawn in between, so the chosen name is
    // entered by hand to count as used in later draws.
    names.currentNames.push_back(fresh);
    blueprint.male = male;
    blueprint.crewNameLong = TextString(fresh, true);
}

int OtherShipId(int shipId)
{
    return shipId == 0 ? 1 : 0;
}

}  // namespace

/*------------------------------- Adding crew ------------------------------*/

CrewMember *ShipManager::AddCrewMember(CrewBlueprint blueprint, int slot, bool init, int roomId, bool intruder)
{
    if (blueprint.crewName.GetText() == TextString("name_Osrik").GetText()) {
        AchievementTracker::Tracker.SetFlag("osrik");
    }
    // Raised at once because IntrudersArrived gives up early on a count of zero. The next crew
    // pass starts again from zero and counts the intruders itself.
    if (intruder) ++iIntruderCount;
    // A slot that holds a player crew member means replacement. A negative slot, or one past the
    // last member, gives -1 and the newcomer is appended.
    const int replace = PlayerCrewIndex(vCrewList, slot);
    // A nameless blueprint draws a name, and the draw may change the sex, which is written back to
    // match. A named newcomer is checked against the crew unless it replaces someone, because it
    // then takes over the old member's name below.
    if (blueprint.crewNameLong.GetText().empty()) {
        bool male = blueprint.male;
        const std::string name = BlueprintManager::Blueprints.GetUnusedCrewName(&male);
        blueprint.male = male;
        blueprint.crewNameLong = TextString(name, true);
    } else if (!intruder && replace < 0) {
        NameApartFromCrew(*this, blueprint);
    }
    // An intruder belongs to the other ship but is listed on this one. Boarders made on ship 0
    // have owner 1 and current ship 0.
    const int owner = intruder ? OtherShipId(iShipId) : iShipId;
    CrewMember *crew = CrewMemberFactory::Factory.CreateCrewmember(&blueprint, owner, intruder);
    // The list has not been touched yet, so a failed creation leaves the member who was to be
    // replaced in place.
    if (crew == nullptr) return nullptr;
    crew->SetShip(&ship);
    crew->SetCurrentShip(iShipId);
    if (replace >= 0) {
        CrewMember *old = vCrewList[replace];
        // The old member gives up its slot and leaves the game before its entry is overwritten.
        // The newcomer takes the same index, so the slots of the others do not shift.
        old->EmptySlot();
        old->SetOutOfGame();
        old->SetCurrentShip(-1);
        crew->SetName(TextString(old->GetLongName(), true), false);
        vCrewList[replace] = crew;
    } else {
        vCrewList.push_back(crew);
    }
    PlaceNewCrew(*this, crew, roomId, init);
    return crew;
}

// Builds the blueprint from a type name instead of receiving one, and has no slot to replace, so
// the newcomer is appended. The naming and placing steps are those of the overload above.
CrewMember *ShipManager::AddCrewMember(std::string name, std::string type, bool intruder, int roomId, bool init,
                                       bool male)
{
    if (intruder) ++iIntruderCount;
    const int owner = intruder ? OtherShipId(iShipId) : iShipId;
    CrewBlueprint blueprint;
    if (type == "random") {
        const std::vector<const CrewBlueprint *> picks = BlueprintManager::Blueprints.GetRandomCrew(1, true);
        // If no random pick comes back, the blueprint stays as constructed and only the name and
        // sex below are filled in.
        if (!picks.empty() && picks[0] != nullptr) blueprint = *picks[0];
    } else {
        blueprint = BlueprintManager::Blueprints.GetCrewBlueprint(type);
    }
    // The caller's name and sex override those of the blueprint. An empty name asks for an unused
    // one to be drawn.
    blueprint.crewNameLong = TextString(name, true);
    blueprint.male = male;
    if (blueprint.crewNameLong.GetText().empty()) {
        bool unusedMale = blueprint.male;
        const std::string unused = BlueprintManager::Blueprints.GetUnusedCrewName(&unusedMale);
        blueprint.male = unusedMale;
        blueprint.crewNameLong = TextString(unused, true);
    } else if (!intruder) {
        NameApartFromCrew(*this, blueprint);
    }
    CrewMember *crew = CrewMemberFactory::Factory.CreateCrewmember(&blueprint, owner, intruder);
    if (crew == nullptr) return nullptr;
    crew->SetShip(&ship);
    crew->SetCurrentShip(iShipId);
    vCrewList.push_back(crew);
    PlaceNewCrew(*this, crew, roomId, init);
    return crew;
}

// Takes in a crew member who already exists. Its owner is left alone, so a member of the other
// ship stays one here, and the intruder count waits for the next crew pass.
void ShipManager::AddCrewMember(CrewMember *crew, int roomId)
{
    if (crew == nullptr) return;
    crew->SetCurrentShip(iShipId);
    crew->SetShip(&ship);
    crew->SetRoom(roomId);
    vCrewList.push_back(crew);
}

void ShipManager::AddInitialCrew(std::vector<CrewBlueprint> overrideCrew)
{
    // The list pairs crew with stations by position: crew member i goes to the room of order[i].
    // The pilot comes first on either ship.
    std::vector<int> order = {SYSTEM_PILOT};
    if (iShipId == 0) {
        order.insert(order.end(), {SYSTEM_ENGINES, SYSTEM_WEAPONS, SYSTEM_SHIELDS});
    } else {
        order.insert(order.end(), {SYSTEM_ARTILLERY, SYSTEM_ARTILLERY});
        // Difficulty 2 mans the engines before weapons and shields, lower ones man the shields
        // first. At difficulty 0, an enemy with three crew, all these systems and no artillery
        // fills piloting, shields and weapons and leaves the engines empty.
        if (Settings::GetDifficulty() == 2) {
            order.insert(order.end(), {SYSTEM_ENGINES, SYSTEM_WEAPONS, SYSTEM_SHIELDS});
        } else {
            order.insert(order.end(), {SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_ENGINES});
        }
    }
    order.insert(order.end(), {SYSTEM_OXYGEN, SYSTEM_SENSORS, SYSTEM_DOORS, SYSTEM_CLOAKING, SYSTEM_MEDBAY,
                               SYSTEM_DRONES, SYSTEM_HACKING, SYSTEM_TELEPORTER, SYSTEM_ARTILLERY});
    // Systems the ship lacks are dropped before pairing, so no crew member is used up on a station
    // that does not exist.
    order.erase(std::remove_if(order.begin(), order.end(), [this](int id) { return !HasSystem(id); }),
                order.end());

    // The first source that is not empty wins: the caller's list, then the blueprint's custom
    // crew, then its default crew by name.
    std::vector<CrewBlueprint> crewList = overrideCrew;
    if (crewList.empty()) crewList = myBlueprint.customCrew;
    if (crewList.empty()) {
        for (const std::string &name : myBlueprint.defaultCrew) {
            crewList.push_back(BlueprintManager::Blueprints.GetCrewBlueprint(name));
        }
    }
    if (crewList.empty()) {
        // With no crew from any source the ship runs itself: UpdateCrewmembers counts its systems
        // as manned, DeadCrew does not report it lost, and IsCrewFull refuses newcomers.
        bAutomated = true;
        return;
    }

    // Each artillery entry mans the next artillery room not yet manned.
    size_t artilleryGiven = 0;
    const int roomCount = static_cast<int>(ship.vRoomList.size());
    for (size_t i = 0; i < crewList.size(); ++i) {
        int room = -1;
        if (i < order.size()) {
            if (order[i] == SYSTEM_ARTILLERY && !artillerySystems.empty()) {
                // With two artillery rooms and three artillery entries, the first two entries take
                // rooms 0 and 1 of artillerySystems and the third falls back to 0.
                const size_t pick = artilleryGiven < artillerySystems.size() ? artilleryGiven++ : 0;
                room = artillerySystems[pick]->GetRoomId();
            } else {
                room = GetSystemRoom(order[i]);
            }
        } else if (roomCount > 0) {
            // Crew beyond the last station are put in random rooms.
            room = Globals::RNG.Get() % roomCount;
        } else {
            // A ship without rooms has nowhere to put more crew.
            continue;
        }
        // The index doubles as the slot. On a ship without player crew, slot i is still vacant
        // when member i arrives, so each is appended; player crew already aboard would be replaced
        // one by one.
        AddCrewMember(crewList[i], static_cast<int>(i), true, room, false);
    }
}

/*---------------------------- Removing and killing ------------------------*/

void ShipManager::RemoveCrewmember(int slot)
{
    const int index = PlayerCrewIndex(vCrewList, slot);
    if (index < 0) return;
    CrewMember *crew = vCrewList[index];
    crew->EmptySlot();
    crew->SetOutOfGame();
    crew->SetCurrentShip(-1);
    // Erased here and not in the next crew pass, so the slots of all later player crew move down
    // by one at once. A slot number kept from before the call may then mean someone else.
    vCrewList.erase(vCrewList.begin() + index);
    CrewMemberFactory::Factory.OnLoop();
}

// Kills the member but leaves its entry in vCrewList. The current ship of -1 makes the next crew
// pass drop it, even if it could have waited for the clone bay. Someone not listed on this ship is
// ignored.
void ShipManager::RemoveCrewmember(CrewMember *crew)
{
    if (std::find(vCrewList.begin(), vCrewList.end(), crew) == vCrewList.end()) return;
    crew->EmptySlot();
    crew->Kill(false);
    crew->SetCurrentShip(-1);
    CrewMemberFactory::Factory.OnLoop();
}

// Works on the factory's player crew, not on this ship's list. A blueprint that matches nobody
// kills nobody.
void ShipManager::KillCrew(CrewBlueprint blueprint)
{
    if (CrewMember *crew = FindCrew(blueprint)) crew->Kill(true);
}

// Picks a blueprint and then looks its bearer up again through FindCrew. With no player crew left
// the pick is an empty blueprint, the search finds nobody and nothing happens.
void ShipManager::KillRandomCrew()
{
    KillCrew(SelectRandomCrew(-1, std::string()));
}

// Searches the crew listed on this ship, and the first bearer of the name dies. If nobody has it,
// a random player crew member dies instead, so the call still costs a life while any are left.
void ShipManager::KillSpecificCrew(std::string name)
{
    for (CrewMember *crew : vCrewList) {
        if (crew->GetName() == name) {
            crew->Kill(false);
            return;
        }
    }
    KillRandomCrew();
}

void ShipManager::KillEveryone(bool noClone)
{
    for (CrewMember *crew : vCrewList) crew->Kill(noClone);
    // The crew pass runs straight away, so the permanently dead leave the list and the room counts
    // are right before the caller goes on.
    UpdateCrewmembers();
}

/*--------------------------- Choosing and finding -------------------------*/

CrewBlueprint ShipManager::SelectRandomCrew(int seed, std::string racePref)
{
    // A saved seed reproduces the same pick.
    if (seed != -1) Globals::RNG.SetSeed(static_cast<unsigned int>(seed));
    std::vector<CrewMember *> candidates = FactoryPlayerCrew();
    if (!racePref.empty()) {
        std::vector<CrewMember *> matching;
        for (CrewMember *crew : candidates) {
            if (crew->GetSpecies() == racePref) matching.push_back(crew);
        }
        // The race is a wish, not a condition: if nobody belongs to it, the pick is made from all
        // player crew.
        if (!matching.empty()) candidates = matching;
    }
    if (candidates.empty()) return CrewBlueprint();
    // Taken as unsigned so that the remainder is a valid index. The empty list was ruled out
    // above, as the remainder by zero is undefined.
    const unsigned int pick = static_cast<unsigned int>(Globals::RNG.Get()) % candidates.size();
    return candidates[pick]->blueprint;
}

// A blueprint carries no identity, so a member is recognised by its long name and colour choices.
// The stored form of the name is compared, not the text shown, so a literal name does not match a
// text key that reads the same. Between two exact matches the first in the factory's list wins.
CrewMember *ShipManager::FindCrew(CrewBlueprint blueprint)
{
    for (CrewMember *crew : FactoryPlayerCrew()) {
        const CrewBlueprint &own = crew->blueprint;
        if (own.crewNameLong.IsLiteral() == blueprint.crewNameLong.IsLiteral() &&
            own.crewNameLong.GetData() == blueprint.crewNameLong.GetData() &&
            own.colorChoices == blueprint.colorChoices) {
            return crew;
        }
    }
    return nullptr;
}

// The slot counts player crew only, as in PlayerCrewIndex, and the second argument has no effect.
CrewMember *ShipManager::GetCrewmember(int slot, bool)
{
    const int index = PlayerCrewIndex(vCrewList, slot);
    return index >= 0 ? vCrewList[index] : nullptr;
}

int ShipManager::GetRandomCrewLocation()
{
    int possible = 0;
    for (CrewMember *crew : vCrewList) {
        if (!crew->GetIntruder() && crew->iRoomId != -1) ++possible;
    }
    // Nobody of this ship stands in a room. Returning here also keeps the remainder below from
    // dividing by zero.
    if (possible == 0) return -1;
    for (CrewMember *crew : vCrewList) {
        if (!crew->GetIntruder() && crew->iRoomId != -1 && Globals::RNG.Get() % possible == 0) return crew->iRoomId;
        if (--possible == 0) return -1;
    }
    return -1;
}

int ShipManager::GetRandomSabotage()
{
    if (vSystemList.empty() || vCrewList.empty()) return -1;
    int possible = 0;
    for (ShipSystem *sys : vSystemList) {
        if (!sys->CompletelyDestroyed()) ++possible;
    }
    if (possible == 0) return -1;
    for (ShipSystem *sys : vSystemList) {
        if (!sys->CompletelyDestroyed() && Globals::RNG.Get() % possible == 0) return sys->GetRoomId();
        if (--possible == 0) return -1;
    }
    return -1;
}

/*-------------------------------- Selection -------------------------------*/

CrewMember *ShipManager::GetSelectedCrew(int x, int y, bool intruder)
{
    CrewMember *best = nullptr;
    int bestDistance = 0;
    for (CrewMember *crew : vCrewList) {
        if (!crew->ContainsPoint(x, y) || !Alive(crew) || crew->IsDrone() || crew->GetIntruder() != intruder) continue;
        const int distance = crew->GetPosition().Distance(Point(x, y));
        // Strictly nearer is needed to take over, so of two members at the same distance the
        // earlier in vCrewList is chosen.
        if (best == nullptr || distance < bestDistance) {
            best = crew;
            bestDistance = distance;
        }
    }
    return best;
}

// Differs from the single-point pick: members must be controllable, drones are not ruled out, and
// everyone in the rectangle is returned.
std::vector<CrewMember *> ShipManager::GetSelectedCrew(int x, int y, int w, int h, bool intruders)
{
    std::vector<CrewMember *> out;
    for (CrewMember *crew : vCrewList) {
        if (crew->GetControllable() && crew->WithinRect(x, y, w, h) && Alive(crew) &&
            crew->GetIntruder() == intruders) {
            out.push_back(crew);
        }
    }
    return out;
}

void ShipManager::ClearCrewSelection()
{
    for (CrewMember *crew : vCrewList) crew->SetSelectedState(CrewMember::NOT_SELECTED);
}

void ShipManager::CommandCrewMoveRoom(CrewMember *crew, int roomId)
{
    if (crew != nullptr) crew->MoveToRoom(roomId, -1, false);
}

Repairable *ShipManager::GetSelectedRepair(int mX, int mY)
{
    const Point cell = ShipGraph::TranslateToGrid(mX, mY);
    // The origin (-1, -1) tells CheckForRepair that there is none, and the cell itself then serves
    // as the start.
    return CheckForRepair(cell, Point(-1, -1));
}

void ShipManager::AssignRoom(CrewMember *crew, int roomId)
{
    if (crew != nullptr) crew->SetRoom(roomId);
}

/*-------------------------------- Positions -------------------------------*/

void ShipManager::SaveCrewPositions()
{
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCrewPortraitList(crew, 0);
    for (CrewMember *member : crew) {
        if (member->currentShipId == 0) {
            member->SavePosition();
        } else {
            // Clearing matters as much as saving: an old position left on an absent member would
            // later send it to a place it was not in at this save.
            member->ClearPosition();
        }
    }
}

bool ShipManager::RestoreCrewPositions()
{
    std::vector<CrewMember *> portraits;
    CrewMemberFactory::Factory.GetCrewPortraitList(portraits, 0);
    std::vector<CrewMember *> crew;
    for (CrewMember *member : portraits) {
        // Mind-controlled crew and those on the other ship stay where they are.
        if (!member->IsMindControlled() && member->currentShipId == 0) crew.push_back(member);
    }
    std::vector<std::pair<CrewMember *, Slot>> unsaved;
    for (CrewMember *member : crew) {
        // Read before the slot is emptied, since it is the starting point for finding the member a
        // place afterwards.
        const Slot had = member->GetCurrentSlot();
        // Everyone gives up their slot before anyone is placed. Otherwise two members who had
        // swapped places would each find their saved slot taken by the other.
        member->EmptySlot();
        const Slot saved = member->GetSavedPosition();
        if (saved.roomId < 0 || saved.slotId < 0) unsaved.emplace_back(member, had);
    }
    bool restored = false;
    for (CrewMember *member : crew) {
        const Slot saved = member->GetSavedPosition();
        if (saved.roomId < 0 || saved.slotId < 0) continue;
        if (member->RestorePosition()) restored = true;
    }
    // Those without a saved position come last, so they cannot take a slot that someone else is to
    // return to. If A saved room 2, slot 0 and B now stands there, A gets it back and B looks for
    // a place starting from there.
    for (auto &[member, had] : unsaved) {
        const Slot slot = member->FindSlot(had.roomId, had.slotId, true);
        member->MoveToRoom(slot.roomId, slot.slotId, true);
    }
    return restored;
}

/*---------------------------------- Counts --------------------------------*/

int ShipManager::CountCrew(bool intruder)
{
    int n = 0;
    for (CrewMember *crew : vCrewList) {
        if (Alive(crew) && !crew->IsDrone() && crew->GetIntruder() == intruder) ++n;
    }
    return n;
}

int ShipManager::CountPlayerCrew()
{
    // Goes by owner, so on an enemy ship this counts the player's boarders.
    int n = 0;
    for (CrewMember *crew : vCrewList) {
        if (Alive(crew) && IsPlayerCrew(crew)) ++n;
    }
    return n;
}

int ShipManager::CountCrewShipId(int room, int shipId)
{
    int n = 0;
    for (CrewMember *crew : vCrewList) {
        if (Alive(crew) && !crew->IsDrone() && crew->iRoomId == room && crew->iShipId == shipId) ++n;
    }
    return n;
}

int ShipManager::CountBoarders(int iRoomId)
{
    int n = 0;
    for (CrewMember *crew : vCrewList) {
        if (!crew->GetIntruder() || crew->iRoomId != iRoomId) continue;
        if (AnimationStatus(crew) == CrewAnimation::ANIM_DYING) continue;
        // A mind-controlled boarder counts only while it is fighting.
        if (crew->IsMindControlled() && !crew->bFighting) continue;
        ++n;
    }
    return n;
}

int ShipManager::CountTeleportingCrew(int roomId, bool intruders)
{
    int n = 0;
    for (CrewMember *crew : vCrewList) {
        if (crew->iRoomId == roomId && crew->GetIntruder() == intruders && crew->CanTeleport()) ++n;
    }
    return n;
}

bool ShipManager::DeadCrew()
{
    for (CrewMember *crew : vCrewList) {
        // Neither drones nor boarders keep a ship's crew alive; one living member of its own does.
        if (!crew->GetIntruder() && Alive(crew) && !crew->IsDrone()) return false;
    }
    return !bAutomated;
}

bool ShipManager::IsCrewFull()
{
    const int limit = iShipId == 0 ? ShipManager::PLAYER_CREW_LIMIT : ShipManager::ENEMY_CREW_LIMIT;
    // The factory counts the whole side, not the list of this ship. Reaching the limit makes the
    // crew full, while IsCrewOverFull needs one more than the limit.
    return CrewMemberFactory::Factory.GetCrewCount(iShipId != 0) >= limit || bAutomated;
}

bool ShipManager::IsCrewOverFull()
{
    const int limit = iShipId == 0 ? ShipManager::PLAYER_CREW_LIMIT : ShipManager::ENEMY_CREW_LIMIT;
    return CrewMemberFactory::Factory.GetCrewCount(iShipId != 0) > limit;
}

bool ShipManager::IntrudersArrived()
{
    // The count alone is not enough: it can be raised before anyone has appeared, so an intruder
    // must also be functional and past its teleport animation.
    if (iIntruderCount <= 0) return false;
    for (CrewMember *crew : vCrewList) {
        if (crew->GetIntruder() && crew->Functional() && AnimationStatus(crew) != CrewAnimation::ANIM_TELE) {
            return true;
        }
    }
    return false;
}

bool ShipManager::ContainsMindControlledEnemy()
{
    for (CrewMember *crew : vCrewList) {
        if (crew->IsMindControlled() && crew->iShipId != iShipId) return true;
    }
    return false;
}

/*--------------------------------- Teleport -------------------------------*/

std::vector<CrewMember *> ShipManager::TeleportCrew(int roomId, bool intruders)
{
    std::vector<CrewMember *> sent;
    for (CrewMember *crew : vCrewList) {
        if (static_cast<int>(sent.size()) >= TELEPORT_LIMIT) break;
        if (crew->iRoomId != roomId || crew->GetIntruder() != intruders || !crew->CanTeleport()) continue;
        // This only starts the teleport. The members stay in vCrewList until a crew pass finds
        // that their current ship has changed.
        crew->StartTeleport();
        sent.push_back(crew);
    }
    return sent;
}

std::vector<CrewMember *> ShipManager::GetLeavingCrew(bool intruders)
{
    std::vector<CrewMember *> out;
    for (CrewMember *crew : vCrewList) {
        if (crew->crewAnim == nullptr || crew->crewAnim->GetStatus() != CrewAnimation::ANIM_TELE) continue;
        // Arrivals play the same animation backwards.
        if (crew->crewAnim->anims[DIR_DOWN][CrewAnimation::ANIM_TELE].GetReverse()) continue;
        if (crew->GetIntruder() == intruders) out.push_back(crew);
    }
    return out;
}

/*----------------------------- Target and others --------------------------*/

void ShipManager::SetTarget(ShipManager *target)
{
    // A null target is valid and is passed on to artillery, drones and weapons, which clears their
    // aim; the shields are told that no enemy is present.
    current_target = target;
    if (shieldSystem != nullptr) shieldSystem->bEnemyPresent = target != nullptr;
    Targetable *aim = target;
    for (ArtillerySystem *artillery : artillerySystems) artillery->SetEnemy(aim);
    for (SpaceDrone *drone : spaceDrones) {
        drone->SetWeaponTarget(aim);
        drone->SetMovementTarget(aim);
        if (target != nullptr) {
            if (CrewMember *boarder = drone->GetBoardingDrone()) {
                // The body of a boarding drone joins the target's crew list. It has no room yet,
                // so the target's crew pass runs its frame but skips the steps that need a room.
                boarder->SetCurrentShip(target->iShipId);
                boarder->SetShip(&target->ship);
                boarder->SetRoom(-1);
                target->vCrewList.push_back(boarder);
                boarder->EmptySlot();
            }
        }
        // The scrambler is the target's equipment and disrupts this ship's drones. Set on every
        // change of target, so the effect ends when the target goes.
        drone->bDisrupted = target != nullptr && target->HasEquipment("DEFENSE_SCRAMBLER") > 0;
    }
    if (weaponSystem != nullptr) {
        for (ProjectileFactory *weapon : weaponSystem->weapons) weapon->SetCurrentShip(aim);
    }
}

void ShipManager::CloneHealing()
{
    if (cloneSystem == nullptr) return;
    // No working bars, no healing.
    const int health = CloneSystem::GetJumpHealth(std::max(0, cloneSystem->GetMaxPower()));
    for (CrewMember *crew : vCrewList) {
        if (IsPlayerCrew(crew)) crew->DirectModifyHealth(static_cast<float>(health));
    }
}

void ShipManager::DestroyBoardingDrones()
{
    for (CrewMember *crew : vCrewList) {
        // Only drones owned by the other ship are hit, so this ship's own crew drones survive. The
        // crew pass calls this whenever there is no hostile target.
        if (crew->IsDrone() && crew->iShipId != iShipId) crew->ModifyHealth(-1000.0f);
    }
}

void ShipManager::SetPlayerCrewScale(float scale)
{
    for (CrewMember *crew : vCrewList) {
        if (crew->IsDrone()) continue;
        // The player's people are the ship's own on ship 0 and the intruders on any other.
        const bool players = iShipId == 0 ? !crew->GetIntruder() : crew->GetIntruder();
        if (players) crew->SetScale(scale);
    }
}

/*------------------------------ The crew pass -----------------------------*/

void ShipManager::UpdateCrewmembers()
{
    const int roomCount = static_cast<int>(ship.vRoomList.size());
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);

    // An automated ship's systems count as manned; crew set their stations
    // again in their own frames.
    for (ShipSystem *sys : vSystemList) {
        // Reset before any crew member's frame runs, so a station whose operator has left does not
        // stay manned.
        sys->bManned = bAutomated;
        sys->SetActiveManned(bAutomated ? 1 : 0);
    }
    iIntruderCount = 0;
    bContainsPlayerCrew = false;
    if (teleportSystem != nullptr) teleportSystem->ClearCrewLocations();
    // Row 0 holds the ship's own crew and row 1 the intruders, with one entry per room. Both are
    // rebuilt from zero in each pass.
    crewCounts.assign(2, std::vector<int>(roomCount, 0));
    if (current_target == nullptr || !current_target->GetHostile()) DestroyBoardingDrones();

    std::vector<std::vector<CrewMember *>> own(roomCount);
    std::vector<std::vector<CrewMember *>> intruders(roomCount);
    // Both loops are listed so that both stop when nobody repairs.
    std::map<std::string, int> repairSounds = {{"repair", 0}, {"shrikeRepair", 0}};
    int extinguishing = 0;
    int healing = 0;
    // A medbay hacked to level 2 or above counts as working even when it does not function, so
    // that a negative healing speed can still reach the crew.
    const bool medbayWorks = medbaySystem != nullptr &&
                             (medbaySystem->Functioning() || IsSystemHacked(SYSTEM_MEDBAY) >= 2);

    for (auto it = vCrewList.begin(); it != vCrewList.end();) {
        CrewMember *crew = *it;
        if (crew->ProvidesVision()) bContainsPlayerCrew = true;
        if (crew->GetIntruder() && crew->Functional()) ++iIntruderCount;
        crew->CheckForTeleport();
        // Three cases part here. The dead who may be cloned keep their entry but get no frame, the
        // permanently dead are taken out of the game and dropped, and those whose current ship is
        // another are only dropped from this list.
        if (crew->IsDead() || crew->currentShipId != iShipId) {
            if (crew->IsDead() && crew->currentShipId == iShipId && !crew->PermanentDeath()) {
                // Waiting for the clone bay.
                ++it;
                continue;
            }
            if (crew->IsDead() && crew->PermanentDeath()) {
                crew->SetOutOfGame();
                crew->SetCurrentShip(-1);
            }
            it = vCrewList.erase(it);
            continue;
        }
        // Advanced before the rest of the body, because several of the steps below leave it early
        // with continue and would otherwise loop on the same member.
        ++it;
        crew->OnLoop();
        // Cleared in each frame and set again below, so healing stops as soon as the member leaves
        // the medbay or the system fails.
        crew->SetMedbay(0.0f);
        if (iShipId == 0) {
            if (crew->RepairingSystem() && crew->fStunTime <= 0.0f) {
                ++repairSounds[crew->GetUniqueRepairing()];
            } else {
                ++repairSounds[std::string()];
            }
            if (crew->FireFightingSoundEffect()) ++extinguishing;
        }
        crew->iManningId = -1;
        const int room = crew->iRoomId;
        // Members between rooms keep their entry, but count in no room and can neither suffocate,
        // heal nor fight in this pass.
        if (room < 0 || room >= roomCount) continue;

        const float oxygen = oxygenSystem != nullptr ? oxygenSystem->GetOxygenLevel(room) : 0.0f;
        // Without an oxygen system the air counts as zero. At a level of exactly 5 ordinary crew
        // suffocate and anaerobic crew do not; at 6 it is the other way round, as the later line
        // overrides this one.
        crew->bSuffocating = (oxygenSystem == nullptr || oxygen <= 5.0f) && crew->CanSuffocate();
        const Damage roomDamage = crew->GetRoomDamage();
        if (roomDamage.iDamage > 0 || roomDamage.iIonDamage > 0 || roomDamage.iPersDamage > 0) {
            // The position in whole pixels.
            const Pointf at(std::trunc(crew->x), std::trunc(crew->y));
            DamageArea(at, roomDamage, true);
        }
        if (crew->IsAnaerobic()) crew->bSuffocating = oxygen > 5.0f && crew->CanSuffocate();
        crew->iOnFire = fireSpreader.CountInRoom(room);
        if (crew->ProvidesVision()) ship.SetRoomBlackout(room, false);
        const bool intruder = crew->GetIntruder();
        if (!crew->IsDead() && AnimationStatus(crew) != CrewAnimation::ANIM_DYING) ++crewCounts[intruder ? 1 : 0][room];
        if (intruder && !GetHostile()) crew->StopRepairing();
        if (crew->IsTelepathic() && crew->iShipId == 0) {
            for (int next : graph->GetRoomNeighbors(room)) {
                // The player's telepaths also reveal the rooms next to their own. The range check
                // keeps a neighbour number outside tempVision from being written.
                if (next >= 0 && next < static_cast<int>(tempVision.size())) tempVision[next] = true;
            }
        }
        if (intruder) {
            intruders[room].push_back(crew);
            // Intruders are done here: they are given no system, healing or teleporter pad on this
            // ship.
            continue;
        }
        own[room].push_back(crew);
        ShipSystem *roomSystem = nullptr;
        for (ShipSystem *sys : vSystemList) {
            if (sys->GetRoomId() == room) roomSystem = sys;
        }
        crew->SetCurrentSystem(nullptr);
        crew->SetCurrentSystem(roomSystem);

        if (medbayWorks && !crew->IsDrone()) {
            const float speed = medbaySystem->GetHealingSpeed(room);
            // Negative speed does harm, so it also applies to crew at full health who could not be
            // healed. Only positive speed counts towards the healing sound.
            if (crew->CanHeal() || speed < 0.0f) {
                crew->SetMedbay(speed);
                if (speed > 0.0f) ++healing;
            }
        } else if (droneSystem != nullptr && droneSystem->Functioning() && crew->IsDrone() &&
                   droneSystem->GetRoomId() == room && crewCounts[1][room] == 0) {
            // Crew drones are repaired at the drone station.
            crew->SetMedbay(1.0f);
        }
        // Only crew who have arrived hold a pad. The pads were cleared at the start of the pass,
        // so those who walked off do not stay on them.
        if (teleportSystem != nullptr && teleportSystem->GetRoomId() == room && crew->AtFinalGoal()) {
            teleportSystem->UpdateCrewLocation(crew->GetCurrentSlot().slotId);
        }
    }

    // Fights: one random opponent each, unless one shares the slot.
    for (CrewMember *crew : vCrewList) {
        if (crew->IsDead()) continue;
        crew->bSharedSpot = false;
        const int room = crew->iRoomId;
        if (room < 0 || room >= roomCount) continue;
        std::vector<CrewMember *> opponents;
        for (CrewMember *other : crew->GetIntruder() ? own[room] : intruders[room]) {
            if (other->ValidTarget(iShipId)) opponents.push_back(other);
        }
        if (!opponents.empty()) {
            CrewMember *target = opponents[Globals::RNG.Get() % static_cast<int>(opponents.size())];
            bool shared = false;
            for (CrewMember *other : opponents) {
                if (other->GetCurrentSlot().slotId == crew->GetCurrentSlot().slotId && other->AtFinalGoal() &&
                    crew->AtFinalGoal()) {
                    // An opponent standing on the same slot replaces the random choice, provided
                    // both have stopped walking.
                    target = other;
                    crew->bSharedSpot = true;
                    shared = true;
                }
            }
            // Crew not ready to fight keep the target they have. Without hostility the target is
            // cleared, so boarders and crew can share a room in peace.
            if (crew->ReadyToFight()) {
                if (GetHostile()) {
                    crew->SetCurrentTarget(target, shared);
                } else {
                    crew->SetCurrentTarget(nullptr, false);
                }
            }
        }
        // Called even when there are no opponents, so that a fight can also end once the last one
        // is gone.
        crew->CheckFighting();
    }

    if (iShipId == 0) {
        SoundControl::Sounds.UpdateSoundLoop("extinguish", static_cast<float>(extinguishing));
        SoundControl::Sounds.UpdateSoundLoop("healing", static_cast<float>(healing));
        for (const auto &[name, count] : repairSounds) {
            SoundControl::Sounds.UpdateSoundLoop(name, static_cast<float>(count));
        }
    }

    for (int room = 0; room < roomCount; ++room) {
        // Counts the player's enemies on either ship: intruders aboard ship 0, the ship's own crew
        // elsewhere. The achievement needs at least four of them in one locked room.
        const int crowd = iShipId == 0 ? crewCounts[1][room] : crewCounts[0][room];
        if (crowd > 3 && ship.RoomLocked(room)) {
            AchievementTracker::Tracker.SetAchievement("ACH_CRYSTAL_LOCKDOWN", false, true);
        }
    }
}

Repairable *ShipManager::CheckForRepair(Point to, Point from)
{
    const Point start = from.x == -1 && from.y == -1 ? to : from;
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    // Both squares are checked before the graph and the fire grid are read with them, since the
    // grid is indexed directly.
    if (!ShipGraph::Valid(to) || !ShipGraph::Valid(start)) return nullptr;
    // The squares must be openly connected, so nothing can be repaired through a wall.
    if (graph->ConnectedGridSquares(start, to) != ShipGraph::CONNECTED_OPEN) return nullptr;
    Repairable *candidate = nullptr;
    Fire &fire = fireSpreader.grid[to.x][to.y];
    // One thing per square, in order of urgency: fire, then hull breach, then the room's system.
    // On a burning square with a breach the fire is returned, and the breach only once the fire is
    // out.
    if (fire.Present()) {
        candidate = &fire;
    } else {
        const Point world = ShipGraph::TranslateFromGrid(to);
        candidate = ship.GetHullBreach(world);
        if (candidate == nullptr) {
            const Point startWorld = ShipGraph::TranslateFromGrid(start);
            const int startRoom = graph->GetSelectedRoom(startWorld.x + 17, startWorld.y + 17, false);
            const int room = graph->GetSelectedRoom(world.x + 17, world.y + 17, false);
            // A system belongs to the whole room, so it can be repaired from any connected square,
            // but not from the room next door. Fires and breaches have no such condition.
            if (room != startRoom) return nullptr;
            for (ShipSystem *sys : vSystemList) {
                if (sys->GetRoomId() == room) candidate = sys;
            }
        }
    }
    if (candidate == nullptr) return nullptr;
    // Only the chosen candidate is asked. If it needs no repair the answer is null, and no lesser
    // candidate is tried.
    return candidate->NeedsRepairing() ? candidate : nullptr;
}
