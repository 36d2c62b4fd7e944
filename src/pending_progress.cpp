// The progress subsystem until it exists: no tutorial runs, nothing is
// loaded or drawn, and profile saves are counted with their last flag.
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "pending_progress.h"

TutorialManager TutorialManager::Tutorial;
AchievementTracker AchievementTracker::Tracker;
ScoreKeeper ScoreKeeper::Keeper;

int pendingProfileSaves = 0;
bool pendingLastSaveFlag = false;

bool TutorialManager::Running() { return false; }
void TutorialManager::Start() {}
void TutorialManager::Stop() {}
void TutorialManager::OnLanguageChange() {}

void AchievementTracker::LoadAchievementDescriptions() {}
void AchievementTracker::OnLanguageChange() {}
void AchievementTracker::OnLoop() {}
void AchievementTracker::OnRender() {}

void ScoreKeeper::OnInit() {}
void ScoreKeeper::Save(bool newHighScore)
{
    pendingProfileSaves++;
    pendingLastSaveFlag = newHighScore;
}
