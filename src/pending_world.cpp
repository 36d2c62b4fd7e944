// The world until it exists: an empty world that does nothing and hands out
// the one stand-in interface; whether a run was started is kept.
#include "Gameplay/World/WorldManager.h"
#include "UserInterface/CommandGui.h"

namespace {
CommandGui the_gui;
}

WorldManager::WorldManager() : bStartedGame(false) {}
void WorldManager::OnInit() {}
CommandGui *WorldManager::CreateCommandGui() { return &the_gui; }
void WorldManager::OnLoop() {}
void WorldManager::PauseLoop() {}
void WorldManager::KeyDown(int key) {}
void WorldManager::StartGame(ShipManager *ship) {}
void WorldManager::LoadGame(const std::string &fileName) {}
void WorldManager::SaveGame() {}
void WorldManager::Restart() {}
void WorldManager::OnCleanup() {}
