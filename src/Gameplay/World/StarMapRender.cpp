// The map window's drawing: neutral until written.
#include "Gameplay/World/StarMap.h"

void StarMap::OnRender() {}
void StarMap::RenderSectorMap() {}
void StarMap::RenderSectorName(Sector *sector, GL_Color color) {}
void StarMap::RenderLabels() {}
void StarMap::DrawConnection(Pointf from, Pointf to, GL_Color color) {}
TextString StarMap::GetLocationText(const Location *loc) { return TextString(); }
void StarMap::RenderLeftInsetButton(float rightX, float y, bool isWait) {}
