#include "UserInterface/SpaceStatus.h"

SpaceStatus::~SpaceStatus() {}
void SpaceStatus::OnInit(SpaceManager *, Point) {}
void SpaceStatus::SetPosition(Point) {}
void SpaceStatus::OnLoop() {}
void SpaceStatus::OnRender() {}
void SpaceStatus::RenderWarningText(int, int) {}
void SpaceStatus::SetIncomingFire(bool) {}
void SpaceStatus::MouseMove(int, int) {}
void SpaceStatus::OnTouch(TouchAction, int, int, int, int, int) {}
