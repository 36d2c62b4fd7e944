/*
 * Runs the boss fight stage by stage on one long-lived object. StartStage builds the ship for
 * nextStage and crews it from crewCounts; OnLoop then refreshes those counts, fires the surges
 * and, once the ship is dying, moves nextStage on. GetSubEvent turns the outcome into an event and
 * can set nextStage back when the boss got away. SaveBoss and LoadBoss carry the stages, the surge
 * timer and the crew counts through a saved run, so both must keep the same field order.
 */
#include "BossShip.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/LocationEvent.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <string>

namespace {

// The sensors limit the boss's beacon puts on the player.
constexpr int SENSORS = 7;
constexpr int SENSOR_LIMIT = 2;
// Every fourth stage-3 surge recharges the super shield instead of firing.
constexpr int SURGES_PER_SHIELD = 4;

// The result can be null, so callers test it before filling in the ship fields.
LocationEvent *MakeEvent(const std::string &name)
{
    return EventGenerator::Generator.GetBaseEvent(name, 0, false, -1);
}

}  // namespace

BossShip::BossShip(SpaceManager *space) : CompleteShip(space, false, 1)
{
    // The AI keeps escape below surrender, so escape ends at -101: no hull
    // value reaches either, and the boss never flees or gives up from damage.
    shipAI.SetEscapeThreshold(-100);
    shipAI.SetSurrenderThreshold(-100);
}

BossShip::~BossShip()
{
    // The stage's ship is freed by ClearLocation alone.
    shipManager = nullptr;
}

// Stage 2 at difficulty 1 with the advanced content gives "BOSS_2_NORMAL_DLC". A difficulty
// outside 0 to 2 adds no suffix rather than reading past the table.
std::string BossShip::BlueprintName(int stage, int difficulty, bool dlc)
{
    static const char *const SUFFIX[] = {"_EASY", "_NORMAL", "_HARD"};
    std::string name = "BOSS_" + std::to_string(stage);
    if (difficulty >= 0 && difficulty <= 2) name += SUFFIX[difficulty];
    if (dlc) name += "_DLC";
    return name;
}

void BossShip::StartStage()
{
    // This comes first because the blueprint name, the invincible flag and the crew set-up below
    // all read currentStage.
    currentStage = nextStage;
    shipAI.RestartStalemate();

    const std::string name = BlueprintName(currentStage, Settings::GetDifficulty(), Settings::GetDlcEnabled());
    auto *ship = new ShipManager(1);
    ship->bInvincible = currentStage != 3;
    ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(name, -1), 0);
    ship->bAutomated = false;
    if (ship->GetDroneCount() != DRONE_PARTS) ship->ModifyDroneCount(DRONE_PARTS);

    if (currentStage == 3) {
        // The flag is otherwise true, which keeps OnLoop from running the victory in stages 1 and
        // 2. Clearing it arms VictorySequence for the last ship.
        bDeathBegan = false;
        ship->PowerSuperShields();
    }

    const ShipGraph *graph = ShipGraph::GetShipInfo(1);
    const int rooms = graph ? graph->RoomCount() : 0;
    if (currentStage == 1) {
        // Stage 1 drops whatever counts an earlier run left. Listed rooms the ship lacks are
        // skipped: with 12 rooms, 14 and 18 fall away and nine crew members remain.
        crewCounts.assign(rooms, 0);
        for (int room : STAGE_ONE_ROOMS) {
            if (room < rooms) crewCounts[room] = 1;
        }
    }
    // Counts for rooms this stage's ship does not have are dropped, and their crew with them. A
    // shorter list is left as it is, and the rooms beyond it start empty.
    if (static_cast<int>(crewCounts.size()) > rooms) crewCounts.resize(std::max(rooms, 0));
    for (int room = 0; room < static_cast<int>(crewCounts.size()); ++room) {
        for (int i = 0; i < crewCounts[room]; ++i) ship->AddCrewMember("", "human", false, room, false, true);
    }

    SetShip(ship);
    powerTimer.Start(-1);
    // Starting from zero makes the first three stage-3 surges barrages and the fourth a shield
    // recharge.
    powerCount = 0;
}

void BossShip::OnLoop()
{
    shipAI.bBoss = true;
    CompleteShip::OnLoop();
    if (!shipManager) return;

    if (shipManager->GetIsDying()) {
        if (shipManager->GetIsJumping()) return;
        // Stage 1 leads to 2, 2 to 3, and 3 stays at 3. The value is worked out from currentStage,
        // so repeating this on later passes of the same death changes nothing.
        nextStage = std::min(currentStage + 1, 3);
        if (bDeathBegan) return;
        VictorySequence();
        return;
    }
    if (shipManager->GetIsJumping()) return;

    // Counting stops once the ship is dying or jumping, so the list keeps the last living crew for
    // the next StartStage. It also runs before the hull test, so the explosion cannot empty it
    // first.
    for (int room = 0; room < static_cast<int>(crewCounts.size()); ++room) {
        crewCounts[room] = shipManager->CountCrewShipId(room, 1);
    }
    if (shipManager->ship.hullIntegrity.first <= 0) {
        shipManager->Blowup();
        shipManager->StartSubExplosion();
    }
    if (powerTimer.Done()) {
        if (currentStage == 2) {
            shipManager->PrepareSuperDrones();
        } else if (currentStage == 3) {
            // Counts 0, 1 and 2 fire barrages and 3 recharges the shield; 4 begins the next round.
            if (powerCount % SURGES_PER_SHIELD == SURGES_PER_SHIELD - 1) {
                shipManager->PowerSuperShields();
            } else {
                shipManager->PrepareSuperBarrage();
            }
            ++powerCount;
        }
    }
    powerTimer.Update();
}

void BossShip::VictorySequence()
{
    // Set at once so that OnLoop, which sees the same dying ship on later passes, does not run
    // this again.
    bDeathBegan = true;
    SoundControl::Sounds.StopPlaylist(100);
    SoundControl::Sounds.PlaySoundMix("victory", -1.0f, false);
    ScoreKeeper::Keeper.SetVictory(true);
    AchievementTracker::Tracker.SetAchievement("ACH_WIN_EASY", false, true);
    const int difficulty = Settings::GetDifficulty();
    // Normal and hard earn this on top of the easy achievement; easy earns the first one alone.
    if (difficulty == 1 || difficulty == 2) AchievementTracker::Tracker.SetAchievement("ACH_WIN_NORMAL", false, true);
    AchievementTracker::Tracker.SetVictoryAchievement();
    ScoreKeeper::Keeper.CheckCrystalUnlock();
    // The save comes last so that it follows the victory, the achievements and the unlock check.
    ScoreKeeper::Keeper.Save(true);
}

// With a goal of 25 and 21 elapsed, 4 seconds are left and the warning shows. Stage 1 is left out
// because its timer runs without firing anything.
bool BossShip::IncomingFire()
{
    return powerTimer.currGoal - powerTimer.currTime < WARNING_TIME && currentStage != 1;
}

// Stage 0 means that no stage has been started; LoadBoss accepts it for the same reason. The ship
// is not touched here.
void BossShip::Restart()
{
    currentStage = 0;
    nextStage = 1;
    bDeathBegan = true;
}

void BossShip::ClearLocation()
{
    delete shipManager;
    // OnLoop, Defeated and GetSubEvent test this pointer, so it must not outlive the ship. A
    // second call then deletes null, which does nothing.
    shipManager = nullptr;
}

bool BossShip::Defeated()
{
    return currentStage == 3 && shipManager && shipManager->bDestroyed && shipManager->ship.DestroyedDone();
}

LocationEvent *BossShip::GetEvent()
{
    // Named after nextStage, because until StartStage runs currentStage is still the stage fought
    // before.
    LocationEvent *event = MakeEvent("BOSS_TEXT_" + std::to_string(nextStage));
    if (!event) return nullptr;
    event->ship.present = true;
    event->fleetPosition = 1;
    StatusEffect sensors;
    sensors.type = StatusEffect::TYPE_LIMIT;
    sensors.system = SENSORS;
    sensors.amount = SENSOR_LIMIT;
    sensors.target = StatusEffect::TARGET_PLAYER;
    event->statusEffects.push_back(sensors);
    return event;
}

LocationEvent *BossShip::GetSubEvent()
{
    if (!shipManager) return nullptr;
    if (DeadCrew()) {
        // From now on DeadCrew is false, so this comes once.
        shipManager->bAutomated = true;
        LocationEvent *event = MakeEvent("BOSS_AUTOMATED");
        if (event) {
            event->ship.present = true;
            event->ship.hostile = true;
        }
        return event;
    }
    if (!shipManager->bDestroyed || !shipManager->ship.DestroyedDone()) return nullptr;

    // The crew is counted before KillEveryone, which would leave nobody to count.
    if (shipManager->CountCrew(true) > 0) AchievementTracker::Tracker.SetFlag("lost_crew");
    shipManager->KillEveryone(false);

    std::string name;
    if (shipAI.escaping) {
        name = "BOSS_STALEMATE";
        // OnLoop has already moved nextStage on for the dying ship. Putting it back means that a
        // stage 2 ending in a stalemate is followed by stage 2 again, not 3.
        nextStage = currentStage;
    } else {
        name = currentStage == 3 ? "BOSS_DESTROYED" : "BOSS_ESCAPED";
    }
    LocationEvent *event = MakeEvent(name);
    if (event) {
        event->ship.present = false;
        event->ship.hostile = false;
    }
    return event;
}

void BossShip::SaveBoss(int fd)
{
    FileHelper::writeInt(fd, currentStage);
    FileHelper::writeInt(fd, nextStage);
    FileHelper::writeFloat(fd, powerTimer.currGoal);
    FileHelper::writeFloat(fd, powerTimer.currTime);
    // Only the first counts are saved; the live list keeps the rest, so a
    // save in the middle of a stage loses no crew of the next.
    const int n = std::min(static_cast<int>(crewCounts.size()), SAVED_COUNTS);
    FileHelper::writeInt(fd, n);
    for (int i = 0; i < n; ++i) FileHelper::writeInt(fd, crewCounts[i]);
}

bool BossShip::LoadBoss(int fd)
{
    const int stage = FileHelper::readInteger(fd);
    if (FileHelper::fileDamaged()) return false;
    // A stage outside the three would name a blueprint and an event that
    // do not exist.
    if (stage < 0 || stage > 3) {
        FileHelper::noteDamage("Boss stage " + std::to_string(stage) + " is not a stage of the fight");
        return false;
    }
    // Saves older than version 3 hold neither the next stage nor the timer, so both then keep
    // their present values.
    int next = nextStage;
    float goal = 0.0f, time = 0.0f;
    const bool timed = Settings::GetLoadingSaveVersion() >= 3;
    if (timed) {
        next = FileHelper::readInteger(fd);
        goal = FileHelper::readFloat(fd);
        time = FileHelper::readFloat(fd);
        if (FileHelper::fileDamaged()) return false;
        if (next < 1 || next > 3) {
            FileHelper::noteDamage("Boss next stage " + std::to_string(next) + " is not a stage of the fight");
            return false;
        }
    }
    // Members change only from here on, after the stage and timer fields have been read and
    // checked.
    currentStage = stage;
    if (stage == 3) bDeathBegan = false;
    if (timed) {
        nextStage = next;
        // Start runs first, and the saved goal and elapsed time then replace what it set.
        powerTimer.Start(-1);
        powerTimer.SetMaxTime(goal);
        powerTimer.SetCurrentTime(time);
    }
    if (shipManager) {
        shipManager->bAutomated = false;
        shipManager->bInvincible = currentStage != 3;
    }
    const int n = std::min(FileHelper::readInteger(fd), SAVED_COUNTS);
    if (FileHelper::fileDamaged()) return false;
    // An empty or negative count leaves the present crew list alone.
    if (n <= 0) return true;
    std::vector<int> counts;
    // Read into a local list, so a file that ends early leaves crewCounts unchanged. A negative
    // count becomes 0.
    for (int i = 0; i < n; ++i) counts.push_back(std::max(FileHelper::readInteger(fd), 0));
    if (FileHelper::fileDamaged()) return false;
    crewCounts = counts;
    return true;
}
