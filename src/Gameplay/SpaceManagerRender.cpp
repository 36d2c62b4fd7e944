// The space's images: start-up loading, background and planet switches, the
// scene tint and the drawing of every layer.
#include "Gameplay/SpaceManager.h"

void SpaceManager::OnInit() {}

ImageDesc SpaceManager::SwitchBackground(std::string &) { return ImageDesc(); }

ImageDesc SpaceManager::SwitchPlanet(std::string &) { return ImageDesc(); }

void SpaceManager::SwitchImages(ImageDesc, ImageDesc, ImageDesc) {}

void SpaceManager::UpdatePlanetImage() {}

GL_Color SpaceManager::GetColorTint() { return GL_Color(1.0f, 1.0f, 1.0f, 1.0f); }

void SpaceManager::OnRenderBackground() {}

void SpaceManager::OnRenderForeground() {}

void SpaceManager::OnRenderFleet() {}

void SpaceManager::OnRenderAsteroids(int, float) {}

void SpaceManager::OnRenderProjectiles(int, int) {}
