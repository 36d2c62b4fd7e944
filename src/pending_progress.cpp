// The progress subsystem until it exists: no tutorial runs (unless a test
// says one runs or asks to quit), no pop-up is run or drawn, layout cards
// are recorded, profile saves are counted with their last flag; crew
// records and the score's sector are kept, and so are the victory and
// crystal-unlock calls; the profile has played before (no first run).
// The run score keeps its ship, counters and unlocks; its block in the run
// save is empty both ways; the tutorial hands over no event; the pointing
// hand never runs.
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/HandAnimation.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "pending_progress.h"

TutorialManager TutorialManager::Tutorial;

int pendingProfileSaves = 0;
bool pendingLastSaveFlag = false;
std::vector<SCrewStats> pendingCrewStats;
int pendingScoreSector = 0;
int pendingVictoryCalls = 0;
bool pendingVictory = false;
int pendingCrystalChecks = 0;
std::string pendingShipName;
std::string pendingShipBlueprint;
int pendingCrewAdded = 0;
int pendingExplored = 0;
int pendingDefeated = 0;
int pendingScrapCollected = 0;
int pendingScoreResets = 0;
std::set<std::pair<int, int>> pendingUnlocks;
std::vector<std::pair<int, int>> pendingShipCards;
bool pendingTutorialRunning = false;
bool pendingTutorialQuit = false;

bool TutorialManager::Running() { return pendingTutorialRunning; }
void TutorialManager::Start() {}
void TutorialManager::Stop() {}
void TutorialManager::OnLanguageChange() {}
LocationEvent *TutorialManager::GetEvent() { return nullptr; }

void AchievementTracker::OnLoop() {}
void AchievementTracker::OnRender() {}
void AchievementTracker::SetTooltip(CAchievement *ach) {}
void CAchievement::OnRender(Point pos, int style, bool showNew) {}
// Layout cards are recorded, not shown.
void AchievementTracker::UnlockShip(int shipId, int layout) { pendingShipCards.push_back({shipId, layout}); }

void ScoreKeeper::OnInit() {}
void ScoreKeeper::Save(bool newHighScore)
{
    pendingProfileSaves++;
    pendingLastSaveFlag = newHighScore;
}
void ScoreKeeper::UpdateCrewStat(const SCrewStats &stats)
{
    pendingCrewStats.push_back(stats);
}
void ScoreKeeper::SetSector(int sector) { pendingScoreSector = sector; }
void ScoreKeeper::SetVictory(bool victory)
{
    pendingVictoryCalls++;
    pendingVictory = victory;
    currentScore.victory = victory;
}
void ScoreKeeper::CheckCrystalUnlock() { pendingCrystalChecks++; }

void ScoreKeeper::Reset()
{
    pendingScoreResets++;
    currentScore = TopScore();
}
void ScoreKeeper::SetShipName(const std::string &name) { pendingShipName = name; }
void ScoreKeeper::SetShipBlueprint(const std::string &blueprint) { pendingShipBlueprint = blueprint; }
void ScoreKeeper::AddCrew() { pendingCrewAdded++; }
void ScoreKeeper::AddExploredLocations() { pendingExplored++; }
void ScoreKeeper::AddDefeatedShips() { pendingDefeated++; }
void ScoreKeeper::AddScrapCollected(int amount) { pendingScrapCollected += amount; }
bool ScoreKeeper::GetShipUnlocked(int shipId, int layout)
{
    return forceUnlockAll || pendingUnlocks.count({shipId, layout}) != 0;
}
void ScoreKeeper::UnlockShip(int shipId, int layout, bool save, bool hidePopup)
{
    pendingUnlocks.insert({shipId, layout});
}
std::pair<int, int> ScoreKeeper::GetShipId(const std::string &blueprintName) { return {-1, -1}; }
void ScoreKeeper::SaveGame(int fd) {}
bool ScoreKeeper::LoadGame(int fd) { return true; }

HandAnimation::HandAnimation() {}
void HandAnimation::OnInit() {}
void HandAnimation::OnUpdate() {}
void HandAnimation::Stop() { bRunning = false; }

// The tutorial allows everything, asks to quit only when a test says so and
// takes no click.
void TutorialManager::OnInit(ShipManager *ship, CommandGui *gui, CrewControl *crewControl, Upgrades *upgradeScreen,
                             CombatControl *combatControl, SystemControl *sysControl, TabbedWindow *shipScreens)
{
}
void TutorialManager::LinkMap(StarMap *map) {}
void TutorialManager::OnLoop() {}
void TutorialManager::OnRender() {}
bool TutorialManager::MouseClick(int x, int y) { return false; }
void TutorialManager::MouseMove(int x, int y) {}
bool TutorialManager::QuitTutorial() { return pendingTutorialQuit; }
bool TutorialManager::AllowJumping() { return true; }
bool TutorialManager::AllowUpgrades() { return true; }
