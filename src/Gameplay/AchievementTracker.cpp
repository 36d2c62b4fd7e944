#include "Gameplay/AchievementTracker.h"

#include <StoreWrapper.h>

StoreAchievement_t g_StoreAchievements[ACHIEVEMENT_COUNT] = {};

AchievementTracker::StoreCall AchievementTracker::storeSetAchievement = StoreWrapper_SetAchievement;
AchievementTracker::StoreCall AchievementTracker::storeClearAchievement = StoreWrapper_ClearAchievement;

CAchievement::CAchievement() {}
void CAchievement::OnRender(Point pos, int style, bool showNew) {}

AchievementTracker::AchievementTracker() {}
AchievementTracker::~AchievementTracker() {}
void AchievementTracker::ForceUnlock(const std::string &achievement, int difficulty, int shipMarker) {}
CAchievement *AchievementTracker::GetAchievement(const std::string &achievement) { return nullptr; }
std::vector<CAchievement *> AchievementTracker::GetShipAchievements(const std::string &ship) { return {}; }
int AchievementTracker::GetShipMarker(const std::string &baseName, const std::string &thisName) { return -1; }
void AchievementTracker::CheckShipAchievements(int shipId, bool hidePopups) {}
bool AchievementTracker::CheckCrystalUnlock() { return false; }
void AchievementTracker::SaveProfile(int fd) {}
void AchievementTracker::LoadProfile(int fd, int version) {}
void AchievementTracker::WipeProfile() {}
bool AchievementTracker::IsReadyToSync() { return false; }
void AchievementTracker::UnlockShip(int shipId, int layout) {}
void AchievementTracker::SetTooltip(CAchievement *ach) {}
void AchievementTracker::SaveGame(int fd) {}
void AchievementTracker::LoadGame(int fd) {}
void AchievementTracker::Clear() {}
void AchievementTracker::SetGeneratedTexts(CAchievement *entry, const std::string &ship, const char *titleId,
                                           const char *descId)
{
}
void AchievementTracker::SetLayoutTexts(int shipId) {}
