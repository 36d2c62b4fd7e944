// The tutorial until it exists: none runs (unless a test says one runs or
// asks to quit); it hands over no event; the pointing hand never runs.
#include "Gameplay/HandAnimation.h"
#include "Gameplay/TutorialManager.h"
#include "pending_progress.h"

TutorialManager TutorialManager::Tutorial;

bool pendingTutorialRunning = false;
bool pendingTutorialQuit = false;

bool TutorialManager::Running() { return pendingTutorialRunning; }
void TutorialManager::Start() {}
void TutorialManager::Stop() {}
void TutorialManager::OnLanguageChange() {}
LocationEvent *TutorialManager::GetEvent() { return nullptr; }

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
