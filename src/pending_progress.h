#pragma once

// What TutorialManager::Running and QuitTutorial answer (false unless a test
// sets them).
extern bool pendingTutorialRunning;
extern bool pendingTutorialQuit;
