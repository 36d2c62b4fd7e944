/*
 * Turns a reward kind and a level into amounts and at most one new item in a ResourceEvent.
 * GenerateReward settles the world level and the level, lets GetValue draw the amounts, then
 * decides on an item. GetValue assigns and does not add, so a later call for the same resource
 * replaces the earlier amount.
 */
#include "Gameplay/World/RewardGenerator.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

namespace RewardGenerator {

namespace {

int Draw()
{
    return Globals::RNG.Get();
}

int FromRange(const int (&range)[2])
{
    // For {2, 4} the remainder of 3 gives 0 to 2, hence 2 to 4.
    return range[0] + Draw() % (range[1] - range[0] + 1);
}

bool HasItem(const ResourceEvent &resources)
{
    auto held = [](const Blueprint *b) { return b && b->type != -1; };
    return held(resources.weapon) || held(resources.drone) || held(resources.augment);
}

template <typename Kind>
const Kind *FirstOf(const std::vector<const Kind *> &picks)
{
    return picks.empty() ? nullptr : picks.front();
}

}  // namespace

void GetValue(ResourceEvent &resources, const std::string &type, int level, int worldLevel)
{
    // RANDOM is 3 and would read past the tables, so it must be resolved before this call.
    if (level < LOW || level > HIGH) return;
    if (type == "missiles") {
        resources.missiles = FromRange(missileValues[level]);
    } else if (type == "fuel") {
        resources.fuel = FromRange(fuelValues[level]);
    } else if (type == "droneparts") {
        resources.drones = FromRange(droneValues[level]);
    } else if (type == "scrap") {
        // Kept in float throughout: 1.3 widened to double first would give 1299.
        const float thousand = 1000.0f;
        const int lo = static_cast<int>(scrapVariance[level][0] * thousand);
        const int hi = static_cast<int>(scrapVariance[level][1] * thousand);
        // At HIGH and world level 2 the base is 27 and v runs from 1300 to 1550; v = 1400 gives
        // 37.8, cut to 37.
        const int v = lo + Draw() % (hi - lo + 1);
        const float base = static_cast<float>(baseScrapReward + scrapPerSector * worldLevel);
        resources.scrap = static_cast<int>((static_cast<float>(v) / thousand) * base);
    }
}

std::string GetResource(const std::string &block)
{
    std::string name;
    // An empty `block` matches no name, so the first draw stands; otherwise the number of draws
    // varies.
    do {
        name = resourceStrings[Draw() % 3];
    } while (name == block);
    return name;
}

void GenerateReward(ResourceEvent &resources, RewardDesc reward, int worldLevel)
{
    if (reward.level == -1) return;
    const int difficulty = Settings::GetDifficulty();
    // Each world level is worth 6 points of base scrap; difficulty 2 stops at level 0.
    if (difficulty == 0) worldLevel += 1;
    if (difficulty == 2 && worldLevel > 0) worldLevel -= 1;
    int level = reward.level;
    if (level == RANDOM) level = Draw() % 3;

    // Refers to the local copy, so changing it to "item" steers the second half without touching
    // the caller's reward.
    std::string &kind = reward.reward;
    if (kind == "standard" || kind == "stuff") {
        const bool standard = kind == "standard";
        GetValue(resources, "scrap", standard ? level : LOW, worldLevel);
        const std::string first = GetResource("");
        const std::string second = GetResource(first);
        // "standard" puts the level into scrap and gives low goods; "stuff" does the reverse.
        GetValue(resources, first, standard ? LOW : level, worldLevel);
        GetValue(resources, second, standard ? LOW : level, worldLevel);
        if (Draw() % 100 < (standard ? 3 : 6)) kind = "item";
    } else if (kind == "scrap_only") {
        GetValue(resources, "scrap", level, worldLevel);
    } else {
        for (const char *resource : resourceStrings) {
            if (kind == resource) {
                GetValue(resources, "scrap", level, worldLevel);
                GetValue(resources, resource, level, worldLevel);
            } else if (kind == std::string(resource) + "_only") {
                GetValue(resources, resource, level, worldLevel);
            }
        }
    }

    // An item already present is kept, along with the amounts just drawn.
    if (HasItem(resources)) return;
    if (kind == "item") kind = itemStrings[Draw() % 3];
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    if (kind == "weapon") {
        resources.weapon = FirstOf(blueprints.GetRandomWeapon(1, true));
    } else if (kind == "drone") {
        resources.drone = FirstOf(blueprints.GetRandomDrone(1, true));
    } else if (kind == "augment") {
        resources.augment = FirstOf(blueprints.GetRandomAugment(1, true));
    } else {
        return;
    }
    // Reached for item kinds only, even when no blueprint was found; it replaces any scrap drawn
    // above.
    GetValue(resources, "scrap", level, worldLevel);
}

}  // namespace RewardGenerator
