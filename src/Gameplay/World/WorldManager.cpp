// The run's flow: start, restart, one frame running or paused, the arrival
// at a beacon, combat music and the command console's loader.
#include "Gameplay/World/WorldManager.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/BeamWeapon.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

namespace {

// The event the interface raises when a dialog opens or closes, or a store
// or the upgrades window closes: time to save the run.
constexpr int AUTOSAVE_EVENT = 13;

constexpr int SYS_ENGINES = 1;
constexpr int SYS_OXYGEN = 2;
constexpr int SYS_PILOT = 6;
constexpr int SYS_CLONEBAY = 13;

void Award(const char *achievement) { AchievementTracker::Tracker.SetAchievement(achievement, false, true); }

// An enemy still fighting: hostile and not yet reported destroyed.
bool EnemyThreat(const std::vector<CompleteShip *> &ships)
{
    for (CompleteShip *ship : ships) {
        if (ship->shipManager != nullptr && ship->shipManager->hostile && !ship->shipAI.Destroyed()) return true;
    }
    return false;
}

// Hands the crew member a clone bay has finished to its ship.
void ServeCloneBay(CompleteShip *ship)
{
    ShipManager *manager = ship->shipManager;
    if (manager == nullptr || manager->cloneSystem == nullptr) return;
    if (CrewMember *crew = manager->cloneSystem->CloneReady()) {
        ship->AddCrewMember(crew, manager->GetSystemRoom(SYS_CLONEBAY));
    }
}

}  // namespace

WorldManager::WorldManager() = default;

WorldManager::~WorldManager() { delete commandGui; }

void WorldManager::OnInit()
{
    space.OnInit();
    commandGui = new CommandGui();
    commandGui->OnInit();
    commandGui->LinkMap(&starMap);
    commandGui->LinkSpace(&space);
    bossShip = new BossShip(&space);
}

CommandGui *WorldManager::CreateCommandGui() { return commandGui; }

void WorldManager::StartGame(ShipManager *newShip)
{
    // The hangar or the tutorial may have no ship to give.
    if (newShip == nullptr) {
        zarvel_log("No ship to start a run with\n");
        return;
    }
    if (playerShip != nullptr) {
        playerShip->OnCleanup();
        delete playerShip;
        playerShip = nullptr;
    }
    bossShip->ClearLocation();
    bossShip->Restart();

    newShip->iCustomizeMode = 0;
    newShip->bShowRoom = true;
    newShip->ResetScrapLevel();

    playerShip = new CompleteShip(&space, true, 0);
    playerShip->SetShip(newShip);

    ScoreKeeper &score = ScoreKeeper::Keeper;
    score.SetShipName(newShip->myBlueprint.name.GetText());
    score.SetShipBlueprint(newShip->myBlueprint.blueprintName);
    score.SetSector(1);
    score.SetVictory(false);

    starMap.shipManager = newShip;
    commandGui->LinkShip(playerShip);

    CreateNewGame();
    bStartedGame = true;
}

void WorldManager::CreateNewGame()
{
    ShipManager *player = playerShip->shipManager;
    player->ship.ClearImages();
    ResourceControl::GlobalResources.LoadEnemyShips(player->myBlueprint.imgFile);
    player->ship.LoadImages();

    // Enemy ships of a run left behind are forgotten here; free them so a
    // new run does not leak them (the boss object is kept for the program).
    std::vector<CompleteShip *> forgotten;
    forgotten.swap(ships);
    space.Clear();
    ClearLocation();
    for (CompleteShip *ship : forgotten) {
        if (ship != bossShip) delete ship;
    }

    // A run left during a jump or a wait: what it was bound for lies in the
    // map about to be drawn anew.
    newLocation = nullptr;
    commandGui->newLocation = nullptr;
    commandGui->waitLocation = false;
    commandGui->jumpComplete = true;
    commandGui->secretSector = false;
    starMap.readyToTravel = false;
    starMap.boss_wait = false;
    // Counters of the run before would steer this one: the order the dead
    // are numbered (and cloned) in, the side the next beam comes from.
    CrewMember::iDeathCount = 0;
    BeamWeapon::sideCounter = 0;
    // The last beacon's planet and background too: the first beacon's are
    // drawn to differ from what is shown.
    space.SwitchImages(ImageDesc(), ImageDesc(), ImageDesc());

    ScoreKeeper::Keeper.Reset();
    AchievementTracker::Tracker.ResetFlags();
    AchievementTracker::Tracker.currentShip = player->myBlueprint.blueprintName;

    Globals::RNG.SetUseSysRand(false);

    Location *start = starMap.NewGame(TutorialManager::Tutorial.Running());
    CreateLocation(start);

    const int crew = player->CountCrew(false);
    for (int i = 0; i < crew; i++) ScoreKeeper::Keeper.AddCrew();
}

void WorldManager::Restart()
{
    if (playerShip == nullptr) return;
    ClearLocation();
    ShipGraph::Restart();
    PowerManager::RestartAll();
    startingText.clear();
    playerShip->Restart();
    bossShip->Restart();
    ScoreKeeper::Keeper.SetVictory(false);
    ScoreKeeper::Keeper.SetSector(1);
    commandGui->Restart();
    CreateNewGame();
}

void WorldManager::OnLoop()
{
    if (playerShip == nullptr) return;
    // A frame that completes a jump does only the arrival.
    if (CheckForNewLocation(false)) return;

    ShipManager *player = playerShip->shipManager;
    AchievementTracker &tracker = AchievementTracker::Tracker;

    if (tracker.GetFlagValue("nebula") >= 30 && starMap.worldLevel <= 8) Award("ACH_SLUG_NEBULA");
    if (!starMap.StartBeacon() && player->GetOxygenPercentage() > 20 && tracker.GetFlagValue("higho2") == 0) {
        tracker.SetFlag("higho2");
    }
    starMap.crystalAlienFound = false;
    if (player->HasEquipment("crystal") > 0 && tracker.GetFlag("osrik")) starMap.crystalAlienFound = true;

    space.OnLoop();
    playerShip->OnLoop();
    CrewMemberFactory::Factory.OnLoop();
    CrewMemberFactory::Factory.OnLoop();
    starMap.SetBossStage(bossShip->currentStage);

    bool peace = true;
    if (ships.empty()) {
        player->SetBoostZarvel(false);
    } else {
        EncounterFlags flags;
        // By index: an outcome may bring a follow-up that touches the list.
        for (size_t i = 0; i < ships.size(); i++) ResolveEncounter(ships[i], flags);
        player->SetBoostZarvel(false);
        if (flags.hostileShip) {
            commandGui->dangerLocation = true;
            peace = false;
        }
    }
    if (peace) {
        if (!HostileEnvironment()) player->SetSafe();
        if (baseLocationEvent != nullptr && baseLocationEvent->fleetPosition != FLEET_REBEL) {
            baseLocationEvent->ship.hostile = false;
        }
        player->SetBoostZarvel(true);
        commandGui->dangerLocation = HostileEnvironment();
        player->ClearStatus(SYS_OXYGEN);
        player->ClearStatus(SYS_PILOT);
        player->ClearStatus(SYS_ENGINES);
    }

    CheckLoadEvent();
    CheckMusic();

    if (CrewMemberFactory::Factory.GetPlayerCrewCount() == playerCrewCount &&
        player->ship.hullIntegrity.first == playerHull && tracker.GetFlagValue("killed_crew") - killedCrew > 4) {
        Award("ACH_MANTIS_SLAUGHTER");
    }

    if (EventSystem::EventManager.PollEvent(AUTOSAVE_EVENT)) PrepareAutoSave();

    // The chain of the beacon being left is over.
    if (player->GetIsJumping()) {
        choiceHistory.clear();
        lastSelectedCrewSeed = -1;
        lastMainText = TextString();
    }

    // The enemy's clone bay is served first.
    if (!ships.empty()) ServeCloneBay(ships.front());
    ServeCloneBay(playerShip);

    CrewMemberFactory::Factory.OnLoop();
}

void WorldManager::PauseLoop()
{
    if (playerShip == nullptr) return;
    ShipManager *player = playerShip->shipManager;
    playerShip->PauseLoop();

    const int choiceMade = commandGui->GetChoice();

    for (int race : blueRaceChoices) {
        if (race != choiceMade) continue;
        AchievementTracker::Tracker.SetFlag("blue_alien");
        if (AchievementTracker::Tracker.GetFlagValue("blue_alien") > 3 && starMap.worldLevel <= 4) {
            Award("ACH_FED_DIPLOMACY");
        }
    }

    commandGui->dangerLocation = space.DangerousEnvironment() || player->iIntruderCount > 0 ||
                                 player->ContainsMindControlledEnemy() || EnemyThreat(ships);

    if (choiceMade >= 0 && lastLocationEvent != nullptr &&
        choiceMade < static_cast<int>(lastLocationEvent->choices.size())) {
        LocationEvent *followUp = lastLocationEvent->choices[choiceMade].event;
        LocationEvent *substitute = ModifyResources(lastLocationEvent);
        LocationEvent *next = followUp;
        if (substitute != nullptr) {
            if (substitute->choices.empty()) {
                // Nothing could lead on from it; the follow-up would be lost.
                zarvel_log("Substitute event %s has no choice\n", substitute->eventName.c_str());
            } else {
                substitute->choices[0].event = followUp;
                substitute->choices[0].hiddenReward = true;
                bExtraChoice = true;
                next = substitute;
            }
        }

        // Recorded by the event definition's own order, not the filtered
        // list shown, so that loading replays the same path.
        int actualChoice = choiceMade;
        for (size_t i = 0; i < originalChoiceList.size(); i++) {
            if (originalChoiceList[i].event == followUp) actualChoice = static_cast<int>(i);
        }
        if (substitute != nullptr && !choiceHistory.empty()) {
            // Before the substitute's code, which ModifyResources appended.
            choiceHistory.insert(choiceHistory.end() - 1, actualChoice);
        } else {
            choiceHistory.push_back(actualChoice);
        }

        if (next != nullptr) UpdateLocation(next);
        bExtraChoice = false;
    }

    CheckLoadEvent();
    CheckMusic();
    CheckForNewLocation(false);
    if (EventSystem::EventManager.PollEvent(AUTOSAVE_EVENT)) PrepareAutoSave();
}

bool WorldManager::CheckForNewLocation(bool savingGame)
{
    if (Location *handed = commandGui->GetNewLocation()) newLocation = handed;
    if (newLocation == nullptr) return false;

    if (!commandGui->IsJumpComplete() && !savingGame) return false;
    if (savingGame) commandGui->ForceJumpComplete();

    if (newLocation->newSector) {
        baseLocationEvent = nullptr;
        newLocation = starMap.GenerateMap(false, false);
        ScoreKeeper::Keeper.SetSector(starMap.worldLevel + 1);
        LocationEvent *event = newLocation == nullptr ? nullptr : newLocation->event;
        if (event != nullptr && playerShip != nullptr &&
            playerShip->shipManager->HasEquipment("FLEET_DISTRACTION") > 0 && starMap.worldLevel <= 6) {
            event->text = TextString(event->text.GetText() + " \n\n" + Globals::Library.GetText("distraction"), true);
            event->modifyPursuit = -1;
        }
    }

    ClearLocation();
    CreateLocation(newLocation);
    newLocation = nullptr;
    return true;
}

bool WorldManager::HostileEnvironment()
{
    ShipManager *player = playerShip->shipManager;
    return space.DangerousEnvironment() || player->iIntruderCount > 0 || player->ContainsMindControlledEnemy();
}

void WorldManager::CheckMusic()
{
    if (HostileEnvironment() || EnemyThreat(ships)) {
        SoundControl::Sounds.StartCombat();
    } else {
        SoundControl::Sounds.StopCombat();
    }
}

void WorldManager::CheckLoadEvent()
{
    const std::pair<std::string, int> request = commandGui->LoadEvent();
    const std::string &name = request.first;
    if (name.empty()) return;

    if (request.second == -1) {
        LocationEvent *event = EventGenerator::Generator.GetBaseEvent(name, starMap.worldLevel, true, -1);
        if (event == nullptr) return;
        playerShip->shipManager->SystemJump();
        ClearLocation();
        if (starMap.currentLoc != nullptr && starMap.currentLoc->event != nullptr) {
            *starMap.currentLoc->event = *event;
        }
        Location fresh;
        fresh.event = event;
        CreateLocation(&fresh);
        // The beacon's copy was taken before the location made its store: the
        // beacon keeps that store, so it is saved with the run.
        if (starMap.currentLoc != nullptr && starMap.currentLoc->event != nullptr) {
            starMap.currentLoc->event->pStore = event->pStore;
        }
        return;
    }

    ClearLocation();
    ShipManager *built = ShipGenerator::CreateShip(name, request.second, ShipEvent());
    if (built == nullptr) {
        zarvel_log("No ship could be built from %s\n", name.c_str());
        return;
    }
    CompleteShip *enemy = new CompleteShip(&space, false, 1);
    enemy->SetShip(built);
    built->hostile = true;
    playerShip->SetEnemyShip(enemy);
    enemy->SetEnemyShip(playerShip);
    space.AddShip(built);
    commandGui->AddEnemyShip(enemy);
    ships.push_back(enemy);
    space.AddShip(playerShip->shipManager);
}

void WorldManager::KeyDown(int key) {}

void WorldManager::CountCrews() { CrewMemberFactory::Factory.OnLoop(); }

void WorldManager::OnCleanup()
{
    // Once the run was left, clearing the beacon forgets its enemy ships;
    // they are freed here as a new run frees them.
    std::vector<CompleteShip *> forgotten;
    if (!bStartedGame) forgotten.swap(ships);
    ClearLocation();
    for (CompleteShip *ship : forgotten) {
        if (ship != bossShip) delete ship;
    }
    ships.clear();
    space.Clear();
    starMap.DeleteMap();
    if (playerShip != nullptr) {
        playerShip->OnCleanup();
        delete playerShip;
        playerShip = nullptr;
    }
    // Without its ship no run is going on: a later clean-up or frame must
    // not reach for it.
    bStartedGame = false;
    if (bossShip != nullptr) {
        // The boss keeps its stage's ship until told to let it go.
        bossShip->ClearLocation();
        delete bossShip;
        bossShip = nullptr;
    }
}
