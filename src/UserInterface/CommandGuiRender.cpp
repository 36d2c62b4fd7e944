// Drawing the in-game scene and interface.
#include "UserInterface/CommandGui.h"

void CommandGui::RenderStatic() {}
void CommandGui::RenderPlayerShip(Point center, float jumpScale) {}
Pointf CommandGui::UpdateShake() { return Pointf(0.0f, 0.0f); }
void CommandGui::RenderPause() {}
