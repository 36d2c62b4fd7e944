#include "UserInterface/CrewBox.h"

#include "Ship/CrewMember.h"

CrewBox::CrewBox(Point loc, CrewMember *crew, int number)
    : box(loc.x, loc.y, 86, 27), skillBox(loc.x + 84, loc.y, 85, 146), pCrew(crew), number(number)
{
}

CrewBox::~CrewBox() {}

void CrewBox::OnLoop(bool selected) { mouseHover = selected; }
void CrewBox::OnRender() {}
void CrewBox::OnRenderSkillLevel() {}
void CrewBox::RenderIcon() {}
void CrewBox::RenderLabels() {}
void CrewBox::RenderCloneDying() {}
CrewMember *CrewBox::GetSelected(int, int) { return nullptr; }
CrewMember *CrewBox::GetSelected(int, int, int, int) { return nullptr; }
bool CrewBox::MouseClick() { return false; }
void CrewBox::OnTouch(TouchAction, int, int, int, int, int) {}
GL_Color CrewBox::StateColor() const { return GL_Color(100, 100, 100, 1); }
int CrewBox::HealthWidth() const { return 0; }
GL_Color CrewBox::HealthColor(int) const { return GL_Color(0, 255, 0, 1); }
int CrewBox::CooldownHeight() const { return 0; }
bool CrewBox::HasPower() const { return false; }
int CrewBox::SkillRowAt(int) const { return -1; }
void CrewBox::RebuildCooldownBar(int) {}
void CrewBox::RebuildHealthBar(int) {}
