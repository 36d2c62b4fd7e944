// The crew member's saved block, names, tooltips and drawing: neutral until
// they are written (nothing saved or drawn, names kept as given).
#include "Ship/CrewMember.h"
#include "Ship/CrystalAlien.h"

void CrewMember::SaveState(int fd) {}
void CrewMember::LoadState(int fd) {}
void CrewMember::OnRender(bool outlineOnly) {}
void CrewMember::SetName(TextString name, bool force)
{
    blueprint.crewNameLong = name;
    if (force) blueprint.crewName = name;
}
std::string CrewMember::GetName() { return blueprint.crewName.GetText(); }
std::string CrewMember::GetLongName() { return blueprint.crewNameLong.GetText(); }
void CrewMember::SetSex(bool male) { blueprint.male = male; }
void CrewMember::CycleColorLayer(int dir) {}
std::string CrewMember::GetTooltip() { return std::string(); }
std::string CrewMember::GetSkillTooltip(int skillId, int skillLevel, std::pair<int, int> progress, bool infoScreen)
{
    return std::string();
}
void CrewMember::OnRenderHealth() {}
void CrewMember::OnRenderPath() {}
void CrewMember::OnCleanup() {}

void CrystalAlien::SaveState(int fd) { CrewMember::SaveState(fd); }
void CrystalAlien::LoadState(int fd) { CrewMember::LoadState(fd); }
