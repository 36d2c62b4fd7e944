// Travel across a beacon map, the pursuing fleet's advance, the boss ship's
// path in the last sector, and the open window's per-frame update.
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <algorithm>

namespace {

// The fleet's centre never passes this x through a jump.
constexpr int FLEET_STOP_X = 60;

}  // namespace

// Moves the player's marker to loc. visited counts arrivals rather than acting as a flag, and
// StartBeacon relies on that count. GetNewLocation calls this after UpdateDangerZone, because
// currentLoc changes here.
void StarMap::TravelToLocation(Location *loc)
{
    currentLoc = loc;
    loc->questLoc = false;
    loc->visited++;
    loc->known = true;
    for (Location *n : loc->connectedLocations) n->known = true;
}

Location *StarMap::GetNewLocation()
{
    // With no fuel, readyToTravel is left set on purpose: GetWaitLocation reads that pair as a
    // turn spent at the current beacon.
    if (!readyToTravel || outOfFuel) return nullptr;
    // A confirmation without a target cannot be taken.
    if (!potentialLoc) {
        readyToTravel = false;
        return nullptr;
    }
    waitedLast = false;
    // The fleet advances while the ship is still at the beacon it leaves.
    UpdateDangerZone();
    Location *target = potentialLoc;
    readyToTravel = false;
    TravelToLocation(target);
    potentialLoc = nullptr;
    return target;
}

Location *StarMap::GetWaitLocation()
{
    // Either flag pair yields the current beacon once; clearing both keeps a second call from
    // reporting the same wait again. boss_wait comes from the end of a wait in UpdateDangerZone.
    if ((readyToTravel && outOfFuel) || boss_wait) {
        readyToTravel = false;
        boss_wait = false;
        return currentLoc;
    }
    return nullptr;
}

bool StarMap::StartBeacon()
{
    if (worldLevel != 0 || locations.empty()) return false;
    int visits = 0;
    // The sum is 1 only after a single arrival: moving on to a second beacon, or returning to the
    // first, makes it 2.
    for (const Location *loc : locations) visits += loc->visited;
    return visits == 1;
}

void StarMap::ForceExitBeacon()
{
    if (currentLoc) currentLoc->beacon = true;
}

int StarMap::GetNextDangerMoveUncapped()
{
    // A negative pursuitDelay holds the fleet still and a positive one doubles its step. In a
    // nebula with bNebulaMap unset, a delay of 2 gives 2 * 32 = 64.
    if (pursuitDelay < 0) return 0;
    int step = DANGER_ZONE_MOVE;
    if (currentLoc && currentLoc->nebula) step = bNebulaMap ? 51 : 32;
    return pursuitDelay > 0 ? 2 * step : step;
}

int StarMap::GetNextDangerMove()
{
    return dangerZone.x >= FLEET_STOP_X ? 0 : GetNextDangerMoveUncapped();
}

namespace {

void StepTowardZero(int &value)
{
    if (value < 0) {
        value++;
    } else if (value > 0) {
        value--;
    }
}

}  // namespace

// Serves both a jump and a wait. With waiting stopped, one call does the whole advance; with it
// running, OnLoop calls this each frame, and only the frame that ends the wait moves the boss and
// steps pursuitDelay.
void StarMap::UpdateDangerZone()
{
    // Every beacon the circle covers and the fleet does not hold yet.
    auto swallow = [this] {
        // In the boss sector the circle takes no beacons; there the fleet grows through UpdateBoss
        // instead.
        if (bossLevel) return;
        for (Location *loc : locations) {
            const float dx = loc->loc.x - float(dangerZone.x);
            const float dy = loc->loc.y - float(dangerZone.y);
            if (dx * dx + dy * dy < float(DANGER_ZONE_RADIUS_SQ) && !loc->dangerZone) TurnIntoFleetLocation(loc);
        }
    };

    if (!waiting.Running()) {
        if (bossLevel) UpdateBoss();
        if (dangerZone.x < FLEET_STOP_X) {
            // From x = 40 a step of 64 would reach 104, so the centre lands on 60.
            dangerZone.x = std::min(dangerZone.x + GetNextDangerMoveUncapped(), FLEET_STOP_X);
        } else {
            dangerZone.x = FLEET_STOP_X;
        }
        // Stepped after the move, because the size of the move depends on the sign of
        // pursuitDelay.
        StepTowardZero(pursuitDelay);
        swallow();
        return;
    }

    // One frame of the animated advance while the player waits.  A wait that
    // starts at the stop line leaves the fleet where it is; one that starts
    // before it may carry the centre past it until the next jump.
    waiting.Update();
    const float progress = waiting.Progress(waiting.time);
    const int step = dangerWaitStart >= FLEET_STOP_X ? 0 : GetNextDangerMoveUncapped();
    // Measured from the x saved by StartWait rather than added up per frame, so truncation to int
    // does not accumulate: start 0, step 64 and progress 0.5 give 32.
    dangerZone.x = dangerWaitStart + int(progress * float(step));
    // The boss covers up to 0.6 of the leg while the wait runs; UpdateBoss then puts bossPosition
    // exactly on a beacon.
    if (bossLevel && bossJumping && bossLoc >= 0 && bossLoc + 1 < int(boss_path.size())) {
        const Pointf from = boss_path[bossLoc]->loc;
        const Pointf to = boss_path[bossLoc + 1]->loc;
        bossPosition = Pointf(from.x + 0.6f * progress * (to.x - from.x), from.y + 0.6f * progress * (to.y - from.y));
    }
    if (!waiting.Done()) {
        swallow();
        return;
    }
    // Must come before Close(), which refuses to act while waiting is running.
    waiting.Stop(false);
    if (bossLevel) {
        UpdateBoss();
        boss_wait = true;
        Close();
        if (currentLoc && currentLoc->event && !currentLoc->dangerZone) currentLoc->event->ClearEvent(true);
    }
    if (outOfFuel) SetupNoFuel(-1, "");
    StepTowardZero(pursuitDelay);
    swallow();
}

void StarMap::TurnIntoFleetLocation(Location *location)
{
    // Marked before the event check, so a beacon without an event still counts as held and is not
    // taken again.
    location->dangerZone = true;
    location->fleetChanging = false;
    if (!location->event) return;
    location->event->ClearEvent(false);

    LocationEvent *fleet = nullptr;
    if (location->beacon && !bossLevel) {
        // The exit's fleet event follows the difficulty, not the content setting.
        const std::string name = Settings::GetDifficulty() != 0 ? "FLEET_EASY_BEACON_DLC" : "FLEET_EASY_BEACON";
        fleet = EventGenerator::Generator.GetBaseEvent(name, worldLevel, false, -1);
        if (fleet) {
            fleet->beacon = true;
            // The exit event's name has no nebula form here, so the nebula environment and status
            // effect are added by hand.
            if (location->nebula) {
                fleet->environment = ENV_NEBULA;
                fleet->statusEffects.push_back(StatusEffect::GetNebulaEffect());
            }
        }
    } else {
        std::string name = "FLEET_EASY_NEBULA";
        if (!location->nebula) name = Settings::GetDlcEnabled() ? "FLEET_EASY_DLC" : "FLEET_EASY";
        fleet = EventGenerator::Generator.GetBaseEvent(name, worldLevel, false, -1);
    }
    // Without a fleet event (the generator logged the name) the played-out
    // event stays, held by the fleet all the same.
    if (fleet) location->event = fleet;
    location->event->fleetPosition = FLEET_REBEL;
    location->event->repair = false;
}

// One turn of the boss. It alternates between standing and jumping: an update with bossJumping
// unset only sets it, and the next one moves a beacon along boss_path and clears it. So the boss
// moves on every second update until it reaches the end of the path.
void StarMap::UpdateBoss()
{
    if (!bossLevel || boss_path.empty()) return;
    const int n = int(boss_path.size());
    bossLoc = std::clamp(bossLoc, 0, n - 1);

    enum class Next { Move, Toggle, Finish } next;
    if (boss_path[bossLoc]->beacon) {
        if (bossJumping && arrivedAtBase > 0) {
            bossJumping = false;
            bossPosition = boss_path[bossLoc]->loc;
            if (reversedPath) ReverseBossPath();
            next = Next::Finish;
        } else if (bossJumping) {
            next = Next::Move;
        } else {
            // Counts the turns at the base. Arrival sets 1, so three more updates reach 4, the
            // value CheckGameOver tests; the cap holds it there.
            if (arrivedAtBase > 0) arrivedAtBase = std::min(arrivedAtBase + 1, 4);
            next = Next::Toggle;
        }
    } else {
        if (bossLoc == n - 1) ReverseBossPath();
        arrivedAtBase = 0;
        next = bossJumping ? Next::Move : Next::Toggle;
    }

    if (next == Next::Move && bossLoc + 1 < n) {
        boss_path[bossLoc]->boss = false;
        bossLoc++;
        Location *arrived = boss_path[bossLoc];
        arrived->boss = true;
        if (!arrived->beacon) TurnIntoFleetLocation(arrived);
        // Read only after TurnIntoFleetLocation, which may have replaced the event.
        if (LocationEvent *event = arrived->event) {
            event->store = false;
            event->repair = false;
            event->pStore = nullptr;
            event->distressBeacon = false;
            if (!arrived->beacon) event->fleetPosition = FLEET_REBEL;
        }
        if (bossLoc == n - 1) arrivedAtBase = 1;
    }
    if (next != Next::Finish) {
        bossPosition = boss_path[bossLoc]->loc;
        bossJumping = !bossJumping;
        // A reversed path lasts for one jump. On a path of five, index 4 becomes 0, the jump makes
        // it 1, and reversing back gives 3.
        if (!bossJumping && reversedPath) ReverseBossPath();
    }
    // At the end of the path there is no next beacon, so the toggle above is undone.
    if (bossLoc == n - 1) bossJumping = false;

    // The fleet spreads: beacons marked last time fall, one or two more are
    // marked for the next update.
    std::vector<Location *> candidates;
    for (Location *loc : locations) {
        if (loc->fleetChanging) TurnIntoFleetLocation(loc);
        if (!loc->beacon && !loc->dangerZone) candidates.push_back(loc);
    }
    if (candidates.empty()) return;
    const int count = int(candidates.size());
    // The return above keeps count from being zero in the modulo. The second draw can hit the same
    // beacon, in which case only one is marked.
    candidates[Globals::RNG.Get() % count]->fleetChanging = true;
    if (count >= 2 && (bossLoc > 1 || reversedPath)) candidates[Globals::RNG.Get() % count]->fleetChanging = true;
}

void StarMap::ReverseBossPath()
{
    reversedPath = !reversedPath;
    std::reverse(boss_path.begin(), boss_path.end());
    // Mirrors the index so that it still names the same beacon in the reversed list.
    bossLoc = int(boss_path.size()) - 1 - bossLoc;
}

void StarMap::ForceBossJump()
{
    bossJumping = true;
    // At the end of the path a jump has nowhere to go, so the path is turned round and the base
    // countdown restarts.
    if (!reversedPath && !boss_path.empty() && bossLoc == int(boss_path.size()) - 1) {
        ReverseBossPath();
        arrivedAtBase = 0;
    }
}

void StarMap::ClearBoss()
{
    bossLevel = false;
    dangerZone.x = -1000;
    for (Location *loc : locations) {
        if (loc->event) {
            loc->event->ClearEvent(false);
            loc->event->fleetPosition = FLEET_FED;
        }
        loc->dangerZone = false;
        loc->fleetChanging = false;
    }
    // With bossLevel cleared, marking the current beacon as an exit lets OnLoop enable the
    // next-sector button, given fuel.
    if (currentLoc) currentLoc->beacon = true;
    if (bossLoc >= 0 && bossLoc < int(boss_path.size())) boss_path[bossLoc]->boss = false;
}

bool StarMap::CheckGameOver()
{
    if (arrivedAtBase != 4) return false;
    const bool atBoss = bossLoc >= 0 && bossLoc < int(boss_path.size()) && currentLoc == boss_path[bossLoc];
    // A full countdown does not end the game while the player is at the boss's beacon.
    return !atBoss;
}

void StarMap::OnLoop()
{
    if (!bOpen) return;
    bossJumpingWarning.OnLoop();
    outOfFuel = shipManager && shipManager->fuel_count <= 0;

    // A choice made by click, touch or key is carried out here. potentialLoc gets a placeholder
    // because GetNewLocation drops a confirmation that has no target.
    if (bChoosingNewSector && finalSectorChoice >= 0 && NeighboringSector(finalSectorChoice)) {
        SelectNewSector(finalSectorChoice);
        AdvanceWorldLevel();
        readyToTravel = true;
        finalSectorChoice = -1;
        potentialLoc = &dummyNewSector;
        Close();
    }

    SoundControl::Sounds.UpdateSoundLoop("distress", outOfFuel && distressButton.state ? 1.0f : 0.0f);
    distressAnim.Update();
    if (waiting.Running()) UpdateDangerZone();
    if (potentialLoc || (endButton.bActive && endButton.bHover)) MouseControl::Mouse.SetValid(true, false);

    distressButton.SetActive(outOfFuel);
    endButton.SetActive(!outOfFuel && !bossLevel && currentLoc && currentLoc->beacon);
    if (bChoosingNewSector) {
        jumpButton.SetActive(potentialSectorChoice >= 0 && NeighboringSector(potentialSectorChoice));
    } else {
        jumpButton.SetActive(potentialLoc && potentialLoc != currentLoc);
    }
    waitButton.SetActive(outOfFuel || (bossLevel && !bEnemyShip));
    // Must follow the SetActive calls above, which would otherwise turn the wait button on again
    // during a wait.
    if (waiting.Running()) {
        waitButton.SetActive(false);
        closeButton.SetActive(false);
    }

    if (outOfFuel) {
        if (waitButton.bActive && waitButton.bHover) MouseControl::Mouse.LoadTooltip("map_wait");
        if (distressButton.bActive && distressButton.bHover) MouseControl::Mouse.LoadTooltip("map_distress");
    } else if (hoverLoc) {
        MouseControl::Mouse.SetTooltip(GetLocationText(hoverLoc).GetText());
        MouseControl::Mouse.InstantTooltip();
    }

    for (Location *loc : locations) loc->flashTracker.Update();
    targetBoxTimer.Update();
}
