#include "UserInterface/ZarvelButton.h"

ZarvelButton::ZarvelButton() {}
ZarvelButton::~ZarvelButton() {}
void ZarvelButton::OnInit(Point) {}
void ZarvelButton::OnRender() {}
void ZarvelButton::MouseMove(int, int, bool) {}
bool ZarvelButton::MouseClick(int, int) { return false; }
void ZarvelButton::RenderPullout(bool, bool) {}
std::string ZarvelButton::GetPilotTooltip() { return ""; }
std::string ZarvelButton::GetEngineTooltip() { return ""; }
bool ZarvelButton::OnTouch(TouchAction, int, int, int, int, int) { return false; }
bool ZarvelButton::Charged() const { return false; }
bool ZarvelButton::SystemOk(int) const { return false; }
bool ZarvelButton::SystemsWork() const { return false; }
bool ZarvelButton::EnginesDownLit() const { return false; }
void ZarvelButton::SetPulseColor() {}
void ZarvelButton::UpdateIndicatorHover(int, int) {}
