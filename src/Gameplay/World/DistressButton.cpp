// The distress toggle: neutral until written.
#include "Gameplay/World/DistressButton.h"

void DistressButton::OnInit(Point pos, bool on) { state = on; }
void DistressButton::Toggle() { state = !state; }
void DistressButton::OnRender() {}
int DistressButton::GetIdealButtonWidth() { return 0; }
