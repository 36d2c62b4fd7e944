// The store's lookups, rarities and random picks.  Every draw comes from the
// shared random source; the number and order of draws are part of a saved run.
#include "Gameplay/World/BlueprintManager.h"

#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <algorithm>

// Answers name lookups with pointers into the store's maps or to a shared empty object, and makes
// the plain and the weighted random picks. Lists of names stand in front of the maps: weapon,
// drone and augment lookups draw one member, while ship lookups also follow nested lists and
// filter by sector. The rarities written by SetRarity and ResetRarities steer RandomItems. Crew
// are handed out as copies, with names checked against currentNames. The draws share one sequence,
// so adding, dropping or moving a DrawRandom call shifts the picks after it.
BlueprintManager BlueprintManager::Blueprints;

namespace {

// Lists that name lists are followed this deep at most.
constexpr int MAX_LIST_DEPTH = 16;

// Skill boosts of a random crew member per world level: minimum, maximum.
constexpr int RANDOM_SKILLS[8][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 2}, {1, 3}, {2, 3}};

// Returns the address of the stored entry, not a copy. A std::map keeps its entries in place when
// others are added, so the pointer holds until that entry itself is erased.
template <typename Kind>
const Kind *Find(const std::map<std::string, Kind> &blueprints, const std::string &name)
{
    auto found = blueprints.find(name);
    return found == blueprints.end() ? nullptr : &found->second;
}

// Builds one default object per kind on first use and gives the same address afterwards, so
// callers can read its fields without a null check.
template <typename Kind>
const Kind *EmptyDefault()
{
    static const Kind dummy;
    return &dummy;
}

int DrawRandom()
{
    return Globals::RNG.Get();
}

}  // namespace

std::string Blueprint::GetNameLong() const
{
    return desc.title.GetText();
}

std::string Blueprint::GetNameShort() const
{
    return desc.shortTitle.GetText();
}

// Gives each skill a pair of progress, starting at 0, and cap. RandomSkills and the skill drawing
// index this vector by skill number, so its order must stay that of SKILL_CAPS.
CrewBlueprint::CrewBlueprint()
{
    for (int skill = 0; skill < SKILL_TOTAL; ++skill) skillLevel.emplace_back(0, SKILL_CAPS[skill]);
}

std::string CrewBlueprint::GetNameShort() const
{
    const std::string shortName = crewName.GetText();
    return shortName.empty() ? desc.title.GetText() : shortName;
}

std::string CrewBlueprint::skillToString(int skill)
{
    static const char *const words[SKILL_TOTAL] = {"pilot", "engines", "shields", "weapons", "repair", "combat"};
    // An unknown number gets the word of skill 0, which matches the slot GetSkillIcon takes for
    // it.
    return skill >= 0 && skill < SKILL_TOTAL ? words[skill] : "pilot";
}

// Spreads a few boosts over two different skills. The draws come in a fixed order: one for the
// count, two or more for the skills, then one per boost. A level outside 1 to 7 gives no boost but
// still uses up the first draws.
void CrewBlueprint::RandomSkills(int worldLevel)
{
    int minimum = 0, maximum = 0;
    if (worldLevel >= 1 && worldLevel <= 7) {
        minimum = RANDOM_SKILLS[worldLevel][0];
        maximum = RANDOM_SKILLS[worldLevel][1];
    }
    const int c = DrawRandom();
    std::vector<int> chosen;
    while (chosen.size() < 2) {
        const int skill = DrawRandom() % 6;
        if (chosen.empty() || chosen[0] != skill) chosen.push_back(skill);
    }
    // Level 6 has the range 1 to 3, so c = 7 gives 1 + 7 % 3 = 2 boosts. The added 1 makes the
    // maximum reachable and keeps the modulus from being 0 when both ends are equal.
    const int boosts = std::min(4, minimum + c % (maximum - minimum + 1));
    for (int i = 0; i < boosts; ++i) {
        std::pair<int, int> &level = skillLevel[chosen[DrawRandom() % 2]];
        // The halving is in whole numbers: with a cap of 15, three boosts of one skill give 7, 14
        // and then 15, where the cap holds it.
        level.first = std::min(level.second, level.first + level.second / 2);
    }
}

void CrewBlueprint::ChooseColors()
{
    for (size_t layer = 0; layer < colorLayers.size() && layer < colorChoices.size(); ++layer) {
        // A choice of -1 means still open. Layers already chosen or without colours are passed
        // over without a draw, so a second call keeps earlier choices.
        if (colorChoices[layer] != -1 || colorLayers[layer].empty()) continue;
        colorChoices[layer] = DrawRandom() % static_cast<int>(colorLayers[layer].size());
    }
}

template <typename Kind>
const Kind *BlueprintManager::ListLookup(const std::map<std::string, Kind> &blueprints, const std::string &name)
{
    // The list of exactly this name: no override here, and a member is not
    // followed into further lists.
    auto list = blueprintLists.find(name);
    // A list of one member still costs a draw. If the drawn member is not of this kind, the list's
    // own name is tried as a blueprint name before the empty default is given.
    if (list != blueprintLists.end() && !list->second.empty()) {
        const std::string &member = list->second[DrawRandom() % list->second.size()];
        if (const Kind *found = Find(blueprints, member)) return found;
    }
    if (const Kind *found = Find(blueprints, name)) return found;
    return EmptyDefault<Kind>();
}

const WeaponBlueprint *BlueprintManager::GetWeaponBlueprint(const std::string &name)
{
    return ListLookup(weaponBlueprints, name);
}

const DroneBlueprint *BlueprintManager::GetDroneBlueprint(const std::string &name)
{
    return ListLookup(droneBlueprints, name);
}

const AugmentBlueprint *BlueprintManager::GetAugmentBlueprint(const std::string &name)
{
    return ListLookup(augmentBlueprints, name);
}

const ItemBlueprint *BlueprintManager::GetItemBlueprint(const std::string &name)
{
    const ItemBlueprint *found = Find(itemBlueprints, name);
    return found ? found : EmptyDefault<ItemBlueprint>();
}

const SystemBlueprint *BlueprintManager::GetSystemBlueprint(const std::string &name)
{
    const SystemBlueprint *found = Find(systemBlueprints, name);
    return found ? found : EmptyDefault<SystemBlueprint>();
}

float BlueprintManager::GetAugmentValue(const std::string &name)
{
    // Takes the exact name without ListLookup, so reading a value makes no draw.
    const AugmentBlueprint *found = Find(augmentBlueprints, name);
    return found ? found->value : 0.0f;
}

std::string BlueprintManager::GetPresetShort(const std::string &name)
{
    auto found = shortNames.find(name);
    return found == shortNames.end() ? std::string() : found->second;
}

std::vector<std::string> BlueprintManager::GetBlueprintList(const std::string &name)
{
    if (Settings::GetDlcEnabled()) {
        auto overridden = blueprintLists.find("OVERRIDE_" + name);
        // An override that exists but is empty still wins, and the caller gets an empty list.
        if (overridden != blueprintLists.end()) return overridden->second;
    }
    auto list = blueprintLists.find(name);
    return list == blueprintLists.end() ? std::vector<std::string>() : list->second;
}

const ShipBlueprint *BlueprintManager::GetShipBlueprint(const std::string &name, int sector)
{
    return ShipBlueprintAt(name, sector, 0);
}

// Resolves a name to one ship: a plain name directly, a list by resolving its members and drawing
// among those that fit the sector. The depth grows with each nested call, so a list that contains
// itself ends in the fallback.
const ShipBlueprint *BlueprintManager::ShipBlueprintAt(const std::string &name, int sector, int depth)
{
    // Without a "DEFAULT" ship there is nothing sound to fall back on.
    auto fallback = [this, &name]() -> const ShipBlueprint * {
        if (const ShipBlueprint *found = Find(shipBlueprints, std::string("DEFAULT"))) return found;
        zarvel_log("No DEFAULT ship blueprint for %s\n", name.c_str());
        return EmptyDefault<ShipBlueprint>();
    };
    if (depth > MAX_LIST_DEPTH) {
        zarvel_log("Ship blueprint list %s nests too deep (does it contain itself?)\n", name.c_str());
        return fallback();
    }
    // The plain name must have a list of its own; an override entry alone does not make it one.
    if (blueprintLists.find(name) == blueprintLists.end()) {
        const ShipBlueprint *found = Find(shipBlueprints, name);
        return found ? found : fallback();
    }
    const std::vector<std::string> members = GetBlueprintList(name);
    if (members.empty()) {
        zarvel_log("Ship blueprint list %s is empty\n", name.c_str());
        return fallback();
    }
    std::vector<const ShipBlueprint *> kept;
    for (const std::string &member : members) {
        // Resolving comes before the sector test, so a nested list makes its draws even if its
        // ship is then rejected. An unknown member becomes the fallback ship and is tested like
        // the others.
        const ShipBlueprint *ship = ShipBlueprintAt(member, sector, depth + 1);
        if (sector == -1 || (ship->minSector <= sector && sector <= ship->maxSector)) kept.push_back(ship);
    }
    // When no ship fits, one member is drawn and resolved afresh with -1, which accepts any
    // sector. A nested list draws again here and may give another ship than it did above.
    if (kept.empty()) return ShipBlueprintAt(members[DrawRandom() % members.size()], -1, depth + 1);
    return kept[DrawRandom() % kept.size()];
}

std::map<std::string, const ShipBlueprint *> BlueprintManager::GetShipBlueprints()
{
    std::map<std::string, const ShipBlueprint *> ships;
    for (const auto &[name, ship] : shipBlueprints) ships[name] = &ship;
    return ships;
}

const SystemBlueprint *BlueprintManager::GetRandomSystem()
{
    if (systemBlueprints.empty()) return EmptyDefault<SystemBlueprint>();
    auto entry = systemBlueprints.begin();
    // The map is sorted by name, so with the same names a draw gives the same system whatever
    // order they were read in.
    std::advance(entry, DrawRandom() % systemBlueprints.size());
    return GetSystemBlueprint(entry->first);
}

const ItemBlueprint *BlueprintManager::GetRandomItem()
{
    if (itemBlueprints.empty()) return EmptyDefault<ItemBlueprint>();
    auto entry = itemBlueprints.begin();
    std::advance(entry, DrawRandom() % itemBlueprints.size());
    return GetItemBlueprint(entry->first);
}

// Draws without replacement, one draw per blueprint picked. Subtree sums let the walk skip whole
// branches, so a pick follows a single path down the tree.
template <typename Kind>
std::vector<const Kind *> BlueprintManager::RandomItems(const std::map<std::string, Kind> &blueprints, int count)
{
    // A 1-based implicit binary tree; every entry carries the weight of its subtree.
    std::vector<ItemNode> nodes(1);
    for (const auto &[name, blueprint] : blueprints) {
        if (blueprint.desc.rarity == 0) continue;
        // Rarities off the 1 to 5 scale count as its nearest end, or as never
        // drawn above it: a weight beyond 5 or below 0 would break the sums.
        const int weight = 6 - std::clamp(blueprint.desc.rarity, 1, 6);
        // Rarity 1 weighs 5, rarity 5 weighs 1, and 6 or more weighs 0. The total starts as the
        // entry's own weight.
        nodes.push_back({name, weight, weight});
    }
    if (nodes.size() >= 2) {
        // Going from last to first completes a child's sum before it is added to the parent at i /
        // 2. The root adds into the placeholder nodes[0], which is not read.
        for (size_t i = nodes.size() - 1; i >= 1; --i) nodes[i / 2].total_weight += nodes[i].total_weight;
    }
    std::vector<const Kind *> picked;
    for (int n = 0; n < count; ++n) {
        // Nothing left to draw: answer fewer rather than divide by zero.
        if (nodes.size() < 2 || nodes[1].total_weight <= 0) break;
        // r runs from 1 to the total. With weights 5, 1 and 3 at entries 1 to 3, r = 6 drops to 1
        // at the root and stops at entry 2, while r = 7 drops to 2, passes the left branch's 1 and
        // stops at entry 3.
        int r = DrawRandom() % nodes[1].total_weight + 1;
        size_t i = 1;
        // Here r is at least 1 and at most the subtree's total. An entry of weight 0 is therefore
        // not picked, and a leaf ends the walk before a child beyond the vector is read.
        while (nodes[i].weight < r) {
            r -= nodes[i].weight;
            if (nodes[2 * i].total_weight < r) {
                r -= nodes[2 * i].total_weight;
                i = 2 * i + 1;
            } else {
                i = 2 * i;
            }
        }
        const int weight = nodes[i].weight;
        nodes[i].weight = 0;
        // The picked entry stays in the tree at weight 0, and its old weight comes off each sum up
        // to the root, so the next draw uses the right total.
        for (size_t j = i; j >= 1; j /= 2) nodes[j].total_weight -= weight;
        picked.push_back(&blueprints.find(nodes[i].item)->second);
    }
    return picked;
}

// The template's body is in this file, so other source files can link only against the kinds
// instantiated here.
template std::vector<const WeaponBlueprint *> BlueprintManager::RandomItems(
    const std::map<std::string, WeaponBlueprint> &, int);
template std::vector<const DroneBlueprint *> BlueprintManager::RandomItems(
    const std::map<std::string, DroneBlueprint> &, int);
template std::vector<const AugmentBlueprint *> BlueprintManager::RandomItems(
    const std::map<std::string, AugmentBlueprint> &, int);
template std::vector<const CrewBlueprint *> BlueprintManager::RandomItems(
    const std::map<std::string, CrewBlueprint> &, int);

std::vector<const WeaponBlueprint *> BlueprintManager::GetRandomWeapon(int count, bool)
{
    return RandomItems(weaponBlueprints, count);
}

std::vector<const DroneBlueprint *> BlueprintManager::GetRandomDrone(int count, bool)
{
    return RandomItems(droneBlueprints, count);
}

std::vector<const AugmentBlueprint *> BlueprintManager::GetRandomAugment(int count, bool)
{
    return RandomItems(augmentBlueprints, count);
}

std::vector<const CrewBlueprint *> BlueprintManager::GetRandomCrew(int count, bool)
{
    return RandomItems(crewBlueprints, count);
}

int BlueprintManager::ChooseRarityValue()
{
    // No draw is made in this case. Otherwise, at 15, rarity 5 takes one remainder, 4 takes two, 3
    // three, 2 four and 1 five. A smaller total cuts off the common end: 3 leaves just 5 and 4.
    if (rarityTotal <= 0) return 0;
    const int r = DrawRandom() % rarityTotal;
    if (r == 0) return 5;
    if (r <= 2) return 4;
    if (r <= 5) return 3;
    if (r <= 9) return 2;
    if (r <= 14) return 1;
    return r;
}

void BlueprintManager::SetRarity(const std::string &name, int rarity)
{
    // The first map holding the name takes the change, in the order crew, drones, weapons,
    // augments. An unknown name changes nothing.
    if (auto crew = crewBlueprints.find(name); crew != crewBlueprints.end()) {
        crew->second.desc.rarity = rarity;
    } else if (auto drone = droneBlueprints.find(name); drone != droneBlueprints.end()) {
        drone->second.desc.rarity = rarity;
    } else if (auto weapon = weaponBlueprints.find(name); weapon != weaponBlueprints.end()) {
        weapon->second.desc.rarity = rarity;
    } else if (auto augment = augmentBlueprints.find(name); augment != augmentBlueprints.end()) {
        augment->second.desc.rarity = rarity;
    }
}

void BlueprintManager::ResetRarities()
{
    auto reset = [this](const auto &blueprints) {
        // SetRarity changes a field and adds no entry, so the loop over the same map stays valid.
        for (const auto &[key, blueprint] : blueprints) SetRarity(blueprint.name, blueprint.desc.baseRarity);
    };
    reset(crewBlueprints);
    reset(droneBlueprints);
    reset(weaponBlueprints);
    reset(augmentBlueprints);
    if (!Settings::GetDlcEnabled()) {
        // This must follow the resets, which would put the base rarity back. At 0 the items drop
        // out of RandomItems.
        for (const std::string &name : GetBlueprintList("DLC_ITEMS")) SetRarity(name, 0);
    }
}

std::string BlueprintManager::GetCrewName(bool *isMale)
{
    const std::string language = Globals::Library.GetLanguage();
    const std::map<std::string, bool> *names = &nameList;
    auto languageList = languageNameLists.find(language);
    if (!language.empty() && languageList != languageNameLists.end()) {
        names = &languageList->second;
    } else if (!language.empty() && language != "en") {
        zarvel_log("No name list found for language %s\n", language.c_str());
    }
    if (names->empty()) {
        zarvel_log("No crew names to choose from\n");
        return std::string();
    }
    auto entry = names->begin();
    std::advance(entry, DrawRandom() % names->size());
    // The pointer may be null. When there are no names, the flag is left as the caller set it.
    if (isMale) *isMale = entry->second;
    return entry->first;
}

std::string BlueprintManager::GetUnusedCrewName(bool *isMale)
{
    std::string name;
    // After 21 taken names the last one is used anyway, so a short name list cannot loop forever
    // and duplicates are possible. How many draws are made depends on currentNames.
    for (int attempt = 0; attempt < 21; ++attempt) {
        name = GetCrewName(isMale);
        if (name.empty()) return name;
        if (std::find(currentNames.begin(), currentNames.end(), name) == currentNames.end()) break;
    }
    currentNames.push_back(name);
    return name;
}

CrewBlueprint BlueprintManager::GetCrewBlueprint(const std::string &name)
{
    auto found = crewBlueprints.find(name);
    if (found == crewBlueprints.end()) {
        found = crewBlueprints.find("human");
        // The default crew member is stored under "human", so later lookups find it there.
        if (found == crewBlueprints.end()) found = crewBlueprints.emplace("human", CrewBlueprint()).first;
    }
    // Works on a copy, so the name and sex drawn here do not reach the store.
    CrewBlueprint crew = found->second;
    const std::string crewName = GetUnusedCrewName(&crew.male);
    crew.crewNameLong = TextString(crewName, true);
    return crew;
}
