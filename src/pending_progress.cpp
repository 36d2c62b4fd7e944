// Neutral answers of the progress subsystem until it exists: no tutorial runs.
#include "Gameplay/TutorialManager.h"

TutorialManager TutorialManager::Tutorial;

bool TutorialManager::Running()
{
    return false;
}
