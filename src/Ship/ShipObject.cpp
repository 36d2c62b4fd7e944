/*
 * Keeps a per-side registry of augmentations and equipment and lets ship-side objects query and
 * change it. ShipObject's methods hold no inventory of their own: they go through Info(), which
 * picks the registry entry from the side number, so objects of the same side see each other's
 * changes at once. ShipInfo does the counting, and an installed augmentation is also counted as
 * equipment. Blueprint data is consulted for augmentation values and for expanding blueprint-list
 * names.
 */
#include "Ship/ShipObject.h"

#include "Gameplay/World/BlueprintManager.h"

// Info() indexes this without a bounds check, so it must keep at least two entries.
std::vector<ShipInfo> ShipObject::shipInfoList(2);

namespace {

// Looks up with find because operator[] would insert a zero entry for an unknown name.
int count_of(const std::map<std::string, int> &list, const std::string &name)
{
    const auto it = list.find(name);
    return it == list.end() ? 0 : it->second;
}

}  // namespace

int ShipInfo::HasAugmentation(const std::string &augId) const
{
    return count_of(augList, augId);
}

// The zero test keeps augCount equal to the sum of the counts in augList. equipList gets its own
// test because the equipment methods can change it separately.
void ShipInfo::RemoveAugmentation(const std::string &augId)
{
    const auto it = augList.find(augId);
    if (it == augList.end() || it->second == 0) return;
    --augCount;
    --it->second;
    const auto eq = equipList.find(augId);
    if (eq != equipList.end() && eq->second > 0) --eq->second;
}

// The limit counts copies, not names: two of one and one of another fill it, and a fourth call
// returns false with nothing changed.
bool ShipInfo::AddAugmentation(const std::string &augId)
{
    if (augCount >= MAX_AUGMENTS) return false;
    ++augList[augId];
    ++equipList[augId];
    ++augCount;
    return true;
}

int ShipInfo::HasEquipment(const std::string &blueName) const
{
    return count_of(equipList, blueName);
}

// From a count of 3, a plain removal leaves 2 and a complete one leaves 0. augList is untouched
// either way.
void ShipInfo::RemoveEquipment(const std::string &blueName, bool completely)
{
    const auto it = equipList.find(blueName);
    if (it == equipList.end() || it->second == 0) return;
    --it->second;
    if (completely) it->second = 0;
}

void ShipInfo::AddEquipment(const std::string &blueName)
{
    ++equipList[blueName];
}

void ShipInfo::SetEquipmentLevel(const std::string &blueName, int level)
{
    equipList[blueName] = level;
}

// Counts of A=2, B=0 and C=1 give A, A, C.
std::vector<std::string> ShipInfo::GetAugmentationList() const
{
    std::vector<std::string> list;
    for (const auto &[name, count] : augList) {
        for (int i = 0; i < count; ++i) list.push_back(name);
    }
    return list;
}

// Copies add up linearly: two copies of an augmentation worth 0.25 give 0.5.
float ShipInfo::GetAugmentationValue(const std::string &augId) const
{
    const int copies = HasAugmentation(augId);
    if (copies == 0) return 0.0f;
    return BlueprintManager::Blueprints.GetAugmentValue(augId) * static_cast<float>(copies);
}

void ShipInfo::Clear()
{
    augList.clear();
    equipList.clear();
    augCount = 0;
}

// Can hand out a mutable reference from a const method because the registry is static and not part
// of the object.
ShipInfo &ShipObject::Info() const
{
    return shipInfoList[iShipId == 0 ? 1 : 0];
}

int ShipObject::HasAugmentation(std::string augId) const
{
    return Info().HasAugmentation(augId);
}

float ShipObject::GetAugmentationValue(std::string augId) const
{
    return Info().GetAugmentationValue(augId);
}

bool ShipObject::AddAugmentation(std::string augId)
{
    return Info().AddAugmentation(augId);
}

void ShipObject::AddAugmentation(std::string augId, int slot)
{
    // The slot counts positions in the expanded list, so with A=2 and B=1 slot 2 is B. Removal
    // comes first because a full set would refuse the addition.
    const std::vector<std::string> list = Info().GetAugmentationList();
    if (slot >= 0 && slot < static_cast<int>(list.size())) Info().RemoveAugmentation(list[slot]);
    Info().AddAugmentation(augId);
}

void ShipObject::RemoveAugmentation(std::string augId)
{
    Info().RemoveAugmentation(augId);
}

int ShipObject::GetAugmentationCount() const
{
    return Info().GetAugmentationCount();
}

std::vector<std::string> ShipObject::GetAugmentationList() const
{
    return Info().GetAugmentationList();
}

int ShipObject::HasEquipment(std::string blueName) const
{
    const std::vector<std::string> members = BlueprintManager::Blueprints.GetBlueprintList(blueName);
    // A name without list members is treated as a single blueprint, and its real count or level is
    // returned.
    if (members.empty()) return Info().HasEquipment(blueName);
    for (const std::string &member : members) {
        if (Info().HasEquipment(member) != 0) return 1;
    }
    return 0;
}

void ShipObject::AddEquipment(std::string blueName)
{
    Info().AddEquipment(blueName);
}

void ShipObject::RemoveEquipment(std::string blueName, bool completely)
{
    Info().RemoveEquipment(blueName, completely);
}

void ShipObject::SetEquipmentLevel(std::string blueName, int level)
{
    Info().SetEquipmentLevel(blueName, level);
}

void ShipObject::ClearShipInfo()
{
    Info().Clear();
}
