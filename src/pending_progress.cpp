// The progress subsystem until it exists: no tutorial runs, nothing is
// loaded or drawn, profile saves are counted with their last flag; run
// flags are counted; achievements, crew records, last-sector calls and the
// score's sector are kept, and so are the victory, crystal-unlock and
// victory-achievement calls; the profile has played before (no first run).
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "pending_progress.h"

TutorialManager TutorialManager::Tutorial;
AchievementTracker AchievementTracker::Tracker;
ScoreKeeper ScoreKeeper::Keeper;

int pendingProfileSaves = 0;
std::map<std::string, int> pendingRunFlags;
bool pendingLastSaveFlag = false;
std::vector<std::string> pendingAchievements;
std::vector<SCrewStats> pendingCrewStats;
int pendingSectorEightCalls = 0;
int pendingScoreSector = 0;
int pendingVictoryCalls = 0;
bool pendingVictory = false;
int pendingCrystalChecks = 0;
int pendingVictoryAchievementCalls = 0;

bool TutorialManager::Running() { return false; }
void TutorialManager::Start() {}
void TutorialManager::Stop() {}
void TutorialManager::OnLanguageChange() {}

void AchievementTracker::LoadAchievementDescriptions() {}
void AchievementTracker::OnLanguageChange() {}
void AchievementTracker::OnLoop() {}
void AchievementTracker::OnRender() {}
void AchievementTracker::SetFlag(const std::string &flag)
{
    pendingRunFlags[flag]++;
}
void AchievementTracker::SetAchievement(const std::string &achievement, bool noPopup, bool sendToServer)
{
    pendingAchievements.push_back(achievement);
}
void AchievementTracker::SetSectorEight() { pendingSectorEightCalls++; }
void AchievementTracker::SetVictoryAchievement() { pendingVictoryAchievementCalls++; }
bool AchievementTracker::GetFlag(const std::string &flag)
{
    auto it = pendingRunFlags.find(flag);
    return it != pendingRunFlags.end() && it->second != 0;
}
int AchievementTracker::GetFlagValue(const std::string &flag)
{
    auto it = pendingRunFlags.find(flag);
    return it == pendingRunFlags.end() ? 0 : it->second;
}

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
}
void ScoreKeeper::CheckCrystalUnlock() { pendingCrystalChecks++; }
