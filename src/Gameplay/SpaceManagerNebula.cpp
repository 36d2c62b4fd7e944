// Nebula and ion-storm clouds: their layout, steps and drawing.
#include "Gameplay/SpaceManager.h"

NebulaCloud::NebulaCloud(Point pos, bool lightning) : pos(pos), bLightning(lightning), lightningFlash(0.25f, false) {}

void NebulaCloud::OnLoop() {}

bool NebulaCloud::CreateNewCloud() { return false; }

void NebulaCloud::OnRender(GL_Color) {}

void SpaceManager::SetNebula(bool) {}

void SpaceManager::OnLoopNebulas() {}
