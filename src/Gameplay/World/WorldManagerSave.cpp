// Writing the run to continue.sav and rebuilding it from there.  The file is
// a fixed order of blocks, most of them written by the subsystems that own
// the state; older versions leave later blocks out.  Loading trusts nothing:
// a block that runs past the file or does not fit gives the whole load up,
// and the half-built run is thrown away with the file kept.
#include "Gameplay/World/WorldManager.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/SpaceIds.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace {

constexpr int SAVE_VERSION = 11;

// True, with a log line naming the block, when the block's reader failed or
// a read ran past the file.
bool Failed(bool blockOk, const char *block)
{
    if (blockOk && !FileHelper::fileDamaged()) return false;
    zarvel_log("Loading the run failed at %s; the save is kept\n", block);
    return true;
}

int BytesLeft(int fd)
{
    return std::max(0, FileHelper::fileLength(fd) - FileHelper::getPosition(fd));
}

// The enemy ship the file should hold: the first of the beacon's ships,
// unless it has been destroyed and its break-up is over.
CompleteShip *SavedEnemy(const WorldManager &world)
{
    if (world.ships.empty()) return nullptr;
    CompleteShip *enemy = world.ships.front();
    const ShipManager *ship = enemy->shipManager;
    if (ship == nullptr || (ship->bDestroyed && ship->ship.DestroyedDone())) return nullptr;
    return enemy;
}

// Frees the beacon's enemy ships and empties the space; the boss object
// stays and only loses its ship.
void DropEnemies(WorldManager &world)
{
    world.space.Clear();
    for (CompleteShip *enemy : world.ships) {
        if (enemy == world.bossShip) {
            world.bossShip->ClearLocation();
        } else {
            enemy->OnCleanup();
            delete enemy;
        }
    }
    world.ships.clear();
    if (world.playerShip) world.playerShip->SetEnemyShip(nullptr);
}

void DropPlayerShip(WorldManager &world)
{
    if (!world.playerShip) return;
    world.playerShip->OnCleanup();
    delete world.playerShip;
    world.playerShip = nullptr;
}

// What a damaged file left half built goes, so that no part of it can be
// played and the next run starts clean.
void DiscardRun(WorldManager &world)
{
    world.bLoadingGame = false;
    DropEnemies(world);
    DropPlayerShip(world);
    world.bossShip->ClearLocation();
    world.bossShip->Restart();
    world.starMap.shipManager = nullptr;
    // The interface lets go of the freed ship before it clears the beacon.
    world.commandGui->LinkShip(nullptr);
    world.commandGui->ClearLocation();
    CrewMemberFactory::Factory.Restart();
    world.baseLocationEvent = nullptr;
    world.lastLocationEvent = nullptr;
    world.newLocation = nullptr;
    world.currentShipEvent = ShipEvent();
    world.currentEffects.clear();
    world.choiceHistory.clear();
    world.generatedEvent.clear();
    world.lastMainText = TextString();
    world.lastSelectedCrewSeed = -1;
    world.bStartedGame = false;
}

// What a load sets outside the world while it reads: the header's switches,
// the score keeper (its run and the crew records the last update of the
// ships feeds) and the run's flags.  A refused file puts all of it back, so
// that it changes nothing a later profile save would write.
struct OutsideState {
    int difficulty = 0;
    int saveVersion = 0;
    bool sysRand = false;
    bool dlc = false;
    ScoreKeeper keeper;
    std::map<std::string, int32_t> gameFlags;

    // The score keeper's run and profile records, the part a load may change.
    static void CopyRecords(const ScoreKeeper &from, ScoreKeeper &to)
    {
        std::copy(std::begin(from.stats), std::end(from.stats), std::begin(to.stats));
        std::copy(std::begin(from.crewStats), std::end(from.crewStats), std::begin(to.crewStats));
        to.gamesPlayed = from.gamesPlayed;
        to.victories = from.victories;
        to.currentScore = from.currentScore;
        to.unlocked = from.unlocked;
        to.topScores = from.topScores;
        to.shipScores = from.shipScores;
        to.bSavedScore = from.bSavedScore;
        to.newestHighScore = from.newestHighScore;
        to.newestShipBest = from.newestShipBest;
        to.newestShipType = from.newestShipType;
        to.newestShipLayout = from.newestShipLayout;
    }

    static OutsideState Keep()
    {
        OutsideState state;
        state.difficulty = Settings::settings.difficulty;
        state.saveVersion = Settings::GetLoadingSaveVersion();
        state.sysRand = Globals::RNG.GetUseSysRand();
        state.dlc = Settings::GetDlcEnabled();
        CopyRecords(ScoreKeeper::Keeper, state.keeper);
        state.gameFlags = AchievementTracker::Tracker.gameFlags;
        return state;
    }

    void Restore() const
    {
        Settings::settings.difficulty = difficulty;
        Settings::SetLoadingSaveVersion(saveVersion);
        Globals::RNG.SetUseSysRand(sysRand);
        Settings::SetDlcEnabled(dlc);
        CopyRecords(keeper, ScoreKeeper::Keeper);
        AchievementTracker::Tracker.gameFlags = gameFlags;
    }
};

// The event standing in for a reward the ship could not take, leading on to
// `next`; null (logged) when the data lacks it.
LocationEvent *Substitute(int code, int worldLevel, LocationEvent *next)
{
    const char *name = code == WorldManager::EVENT_AUGMENT_FULL ? "AUGMENT_FULL"
                       : code == WorldManager::EVENT_CLONED     ? "DUMMY"
                                                                : "EQUIP_FULL";
    LocationEvent *event = EventGenerator::Generator.GetBaseEvent(name, worldLevel, false, -1);
    if (!event || event->choices.empty()) {
        zarvel_log("Replaying the choices: %s cannot stand in for a reward\n", name);
        return nullptr;
    }
    if (code != WorldManager::EVENT_CLONED) event->stuff.scrap = 25;
    event->choices[0].event = next;
    return event;
}

// Whether an encounter's ship record has the generator build the ship: one
// that names a blueprint (or carries a ship met before) is built from it as
// it stands.
bool Generates(const ShipEvent &ship)
{
    return ship.blueprint.empty() && ship.actualBlueprint.blueprintName.empty();
}

// A generated enemy read back from its ship block gets the hull maximum the
// generator gave it for the sector: the block holds only the hull left.
void GiveGeneratedHull(ShipManager &enemy, int sector)
{
    const ShipBlueprint *blueprint = BlueprintManager::Blueprints.GetShipBlueprint(enemy.myBlueprint.blueprintName, -1);
    const int maximum = ShipGenerator::GeneratedHull(blueprint->health, sector);
    enemy.myBlueprint.health = maximum;
    std::pair<int, int> &hull = enemy.ship.hullIntegrity;
    hull.second = std::max(maximum, hull.first);
}

// Whether the event chain from `root` reaches the dialog text the file holds
// (its start: notes may follow it) or has a ship whose outcome is the
// file's generated event.
bool ChainHolds(const LocationEvent *root, const std::string &text, const std::string &outcome, int depth = 0)
{
    // Event chains are shallow; the bound keeps a looped one finite.
    constexpr int DEEPEST = 16;
    if (root == nullptr || depth > DEEPEST) return false;
    const std::string own = root->text.GetText();
    if (!own.empty() && text.compare(0, own.size(), own) == 0) return true;
    const ShipEvent &ship = root->ship;
    if (ship.present && !outcome.empty()) {
        for (const std::string *name : {&ship.surrender, &ship.escape, &ship.destroyed, &ship.deadCrew, &ship.gotaway}) {
            if (*name == outcome) return true;
        }
    }
    for (const LocationEvent::Choice &choice : root->choices) {
        if (ChainHolds(choice.event, text, outcome, depth + 1)) return true;
    }
    return false;
}

void SetDistress(StarMap &map, bool on)
{
    if (map.distressButton.state == on) return;
    map.distressButton.Toggle();
    if (on) {
        map.distressAnim.Start(0.0f);
    } else {
        map.distressAnim.Stop(false);
    }
}

// The stranded-ship event of a wait: the map rebuilt it from its seed as if
// no distress signal had been sent, since the signal is not in the file.
// The event the signal chose is: when the dialog text or the outcome the
// file holds belongs only to the chain the signal gives, the signal was on,
// and the map sets the event up again with it.  True when it did.
bool RestoreDistressCall(StarMap &map, const std::string &text, const std::string &outcome)
{
    Location *here = map.currentLoc;
    if (!map.waitedLast || map.distressButton.state || here == nullptr) return false;
    if (text.empty() && outcome.empty()) return false;
    if (ChainHolds(here->event, text, outcome)) return false;
    const auto setUp = [&map](bool on) {
        SetDistress(map, on);
        map.SetupNoFuel(map.fuelEventSeed, map.lastEscapeEvent.empty() ? "NONE" : map.lastEscapeEvent);
    };
    setUp(true);
    if (ChainHolds(here->event, text, outcome)) return true;
    setUp(false);
    return false;
}

bool IsSubstituteCode(int code)
{
    return code == WorldManager::EVENT_AUGMENT_FULL || code == WorldManager::EVENT_CLONED ||
           code == WorldManager::EVENT_EQUIP_FULL;
}

}  // namespace

bool WorldManager::SaveGame()
{
    // A refused load leaves no run to write.
    if (playerShip == nullptr || commandGui->IsGameOver()) return true;
    // The file never holds a jump half done or upgrades not yet paid for.
    CheckForNewLocation(true);
    commandGui->ConfirmUpgrades();

    const int fd = FileHelper::createBinaryFile(FileHelper::getSaveFile());
    if (fd == -1) {
        commandGui->ShowWriteError();
        return false;
    }
    commandGui->ClearWriteError();

    FileHelper::writeInt(fd, SAVE_VERSION);
    FileHelper::writeInt(fd, Globals::RNG.GetUseSysRand() ? 1 : 0);
    FileHelper::writeInt(fd, Settings::GetDlcEnabled() ? 1 : 0);
    ScoreKeeper::Keeper.SaveGame(fd);
    playerShip->shipManager->ExportShip(fd);
    commandGui->ExportData(fd);
    starMap.SaveGame(fd);
    currentShipEvent.Save(fd);
    FileHelper::writeString(fd, generatedEvent);
    FileHelper::writeInt(fd, lastMainText.IsLiteral() ? 1 : 0);
    FileHelper::writeString(fd, lastMainText.GetData());
    FileHelper::writeInt(fd, lastSelectedCrewSeed);
    FileHelper::writeInt(fd, int(choiceHistory.size()));
    for (int entry : choiceHistory) FileHelper::writeInt(fd, entry);

    CompleteShip *enemy = SavedEnemy(*this);
    FileHelper::writeInt(fd, enemy ? 1 : 0);
    if (enemy) {
        FileHelper::writeInt(fd, enemy->IsBoss() ? 1 : 0);
        enemy->shipManager->ExportShip(fd);
        enemy->shipAI.Save(fd);
    }
    space.SaveSpace(fd);
    playerShip->shipManager->ExportBattleState(fd);
    if (enemy) enemy->shipManager->ExportBattleState(fd);
    playerShip->SaveState(fd);
    if (enemy) enemy->SaveState(fd);
    commandGui->combatControl.SaveState(fd);
    bossShip->SaveBoss(fd);

    // The close answers for every write before it: a full disk or a size
    // limit shows the error and leaves the previous save in place.
    // A run that could not be written leaves the profile as it was too.
    if (!FileHelper::closeBinaryFile(fd)) {
        commandGui->ShowWriteError();
        return false;
    }
    ScoreKeeper::Keeper.Save(false);
    return true;
}

void WorldManager::PrepareAutoSave()
{
    if (commandGui->CanSave() && !TutorialManager::Tutorial.Running() && !commandGui->IsGameOver()) SaveGame();
}

bool WorldManager::LoadGame(const std::string &fileName)
{
    choiceHistory.clear();
    commandGui->NewLocation("", {}, ResourceEvent(), false);

    const int fd = FileHelper::readBinaryFile(fileName);
    if (fd == -1) return false;
    SoundControl::Sounds.ignoreSounds = true;
    const OutsideState before = OutsideState::Keep();
    auto fail = [this, fd, &before]() {
        FileHelper::closeBinaryFile(fd);
        DiscardRun(*this);
        before.Restore();
        SoundControl::Sounds.ignoreSounds = false;
        return false;
    };

    // Version, random source and extra content: taken only once all three
    // have been read.
    const int version = FileHelper::readInteger(fd);
    if (!FileHelper::fileDamaged() && (version < 1 || version > SAVE_VERSION)) {
        FileHelper::noteDamage("Run save of unknown version " + std::to_string(version) + "\n");
    }
    const bool sysRand = version > 9 ? FileHelper::readInteger(fd) != 0 : true;
    const bool dlc = version > 2 ? FileHelper::readInteger(fd) != 0 : false;
    if (Failed(true, "the header")) return fail();
    Settings::SetLoadingSaveVersion(version);
    Globals::RNG.SetUseSysRand(sysRand);
    Settings::SetDlcEnabled(dlc);
    if (Failed(ScoreKeeper::Keeper.LoadGame(fd), "the score")) return fail();

    // The previous run, if any, goes before the player's ship is rebuilt:
    // rebuilding it starts the crew registry afresh.
    DropEnemies(*this);
    DropPlayerShip(*this);
    // The ids of shots and drones start again too.  The file holds the ids
    // of what it saved, not the counter: carried on from whatever this
    // program did before, the next shot's id (kept in the next save) would
    // differ from the one a program that only loaded this file gives it.
    Globals::ResetSpaceIds();
    auto *playerManager = new ShipManager(0);
    if (Failed(playerManager->ImportShip(fd), "the player ship")) {
        delete playerManager;
        return fail();
    }
    bossShip->ClearLocation();
    bossShip->Restart();
    playerShip = new CompleteShip(&space, true, 0);
    playerShip->SetShip(playerManager);
    starMap.shipManager = playerManager;
    commandGui->LinkShip(playerShip);

    if (Failed(commandGui->ImportData(fd), "the cargo")) return fail();

    Ship &hull = playerManager->ship;
    hull.ClearImages();
    ResourceControl::GlobalResources.LoadEnemyShips(playerManager->myBlueprint.imgFile);
    hull.LoadImages();

    ships.clear();
    space.Clear();
    ClearLocation();

    Location *startLocation = starMap.LoadGame(fd);
    if (Failed(startLocation != nullptr, "the star map")) return fail();

    // Older files hold none of the event chain: it starts afresh.
    generatedEvent.clear();
    lastMainText = TextString();
    lastSelectedCrewSeed = -1;

    // The encounter that brought the enemy: the beacon's own ship, else the
    // first ship the replayed choices reach.
    bool generatedEnemy = true;
    bool encounterFound = false;
    ShipEvent encounter;
    auto meet = [&](const LocationEvent *event) {
        if (encounterFound || event == nullptr || !event->ship.present) return;
        encounterFound = true;
        generatedEnemy = Generates(event->ship);
        encounter = event->ship;
    };
    meet(startLocation->event);

    bLoadingGame = true;
    if (version < 3) {
        CreateLocation(startLocation);
    } else {
        currentShipEvent.Load(fd);
        if (Failed(true, "the encounter")) return fail();
        baseLocationEvent = startLocation->event;
        CreateLocation(startLocation);

        generatedEvent = FileHelper::readString(fd);
        const bool literal = version > 10 ? FileHelper::readInteger(fd) != 0 : true;
        const std::string mainText = FileHelper::readString(fd);
        lastMainText = TextString(mainText, literal);
        lastSelectedCrewSeed = FileHelper::readInteger(fd);
        if (Failed(true, "the event chain")) return fail();
        if (startLocation == starMap.currentLoc &&
            RestoreDistressCall(starMap, lastMainText.GetText(), generatedEvent)) {
            baseLocationEvent = startLocation->event;
            meet(baseLocationEvent);
        }

        // The chain is rebuilt by replaying the choices taken, so no reward
        // is given twice and the dialog shows what it showed.
        lastLocationEvent = generatedEvent.empty() ? baseLocationEvent
                                                   : EventGenerator::Generator.GetBaseEvent(
                                                         generatedEvent, starMap.worldLevel, false,
                                                         currentShipEvent.shipSeed);
        meet(lastLocationEvent);
        const int count = FileHelper::readInteger(fd);
        if (!FileHelper::fileDamaged() && (count < 0 || count > BytesLeft(fd) / 4)) {
            FileHelper::noteDamage("Run save: " + std::to_string(count) + " choices in the history\n");
        }
        for (int i = 0; i < count && !FileHelper::fileDamaged(); ++i) {
            const int entry = FileHelper::readInteger(fd);
            choiceHistory.push_back(entry);
            LocationEvent *event = lastLocationEvent;
            if (IsSubstituteCode(entry)) {
                if (LocationEvent *substitute = Substitute(entry, starMap.worldLevel, lastLocationEvent)) {
                    event = substitute;
                }
            } else if (entry >= 0 && entry <= 100 && event && entry < int(event->choices.size())) {
                event = event->choices[entry].event;
            }
            lastLocationEvent = event;
            meet(event);
        }
        if (Failed(true, "the choice history")) return fail();
        // The encounter block holds the ship's seed and outcomes, not which
        // ship it was: that is the ship of the event that brought it, as in
        // play, so that a ship left behind keeps its names on the map.
        if (encounterFound && currentShipEvent.present) {
            const ShipEvent saved = currentShipEvent;
            currentShipEvent = encounter;
            currentShipEvent.shipSeed = saved.shipSeed;
            currentShipEvent.surrender = saved.surrender;
            currentShipEvent.escape = saved.escape;
            currentShipEvent.destroyed = saved.destroyed;
            currentShipEvent.deadCrew = saved.deadCrew;
            currentShipEvent.gotaway = saved.gotaway;
        }

        if (lastLocationEvent) {
            if (!lastMainText.GetText().empty()) lastLocationEvent->text = lastMainText;
            CreateChoiceBox(lastLocationEvent);
        }
    }
    bLoadingGame = false;

    const bool enemyPresent = FileHelper::readInteger(fd) != 0;
    if (Failed(true, "the enemy flag")) return fail();
    bool bossFight = false;
    if (enemyPresent) {
        bossFight = version > 2 && FileHelper::readInteger(fd) != 0;
        if (Failed(true, "the boss flag")) return fail();
        CompleteShip *enemy = bossFight ? bossShip : new CompleteShip(&space, false, 1);
        auto *enemyManager = new ShipManager(1);
        const bool shipOk = enemyManager->ImportShip(fd);
        enemy->SetShip(enemyManager);
        if (Failed(shipOk && (version < 3 || enemy->shipAI.Load(fd)), "the enemy ship")) {
            if (bossFight) {
                bossShip->ClearLocation();
            } else {
                delete enemy;
            }
            return fail();
        }
        if (!bossFight && generatedEnemy) GiveGeneratedHull(*enemyManager, starMap.worldLevel);
        ModifyAllStatusEffects(enemyManager, 1);
        AddShip(enemy);

        if (version > 2) {
            space.LoadSpace(fd);
            if (Failed(true, "the space")) return fail();
            if (Failed(playerShip->shipManager->ImportBattleState(fd), "the player's battle")) return fail();
            if (Failed(enemyManager->ImportBattleState(fd), "the enemy's battle")) return fail();
        }
        if (version > 4) {
            if (Failed(playerShip->LoadState(fd), "the player's boarders")) return fail();
            if (Failed(enemy->LoadState(fd), "the enemy's boarders")) return fail();
        }
        if (version > 6 && Failed(commandGui->combatControl.LoadState(fd), "the auto-fire flag")) return fail();
        if (version > 2) {
            playerShip->shipManager->OnLoop();
            enemyManager->OnLoop();
        }
    } else {
        if (version > 2) {
            space.LoadSpace(fd);
            if (Failed(true, "the space")) return fail();
            if (Failed(playerShip->shipManager->ImportBattleState(fd), "the player's battle")) return fail();
        }
        if (version > 4 && Failed(playerShip->LoadState(fd), "the player's boarders")) return fail();
        if (version > 6 && Failed(commandGui->combatControl.LoadState(fd), "the auto-fire flag")) return fail();
        if (version > 2) playerShip->shipManager->OnLoop();
    }

    if (Failed(bossShip->LoadBoss(fd), "the boss")) return fail();
    FileHelper::closeBinaryFile(fd);
    FileHelper::deleteFile(fileName);

    if (bossFight) {
        space.ClearEnvironment();
        if (LocationEvent *event = bossShip->GetEvent()) CheckStatusEffects(event->statusEffects);
    }
    bStartedGame = true;
    AchievementTracker::Tracker.currentShip = playerShip->shipManager->myBlueprint.blueprintName;
    commandGui->OnLoop();
    SoundControl::Sounds.ignoreSounds = false;
    return true;
}
