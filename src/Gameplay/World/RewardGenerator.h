#pragma once

// The automatic rewards of events: a kind and a level become scrap, fuel,
// missiles, drone parts and sometimes one item, growing with the world level.
// Stateless; every amount is one draw from the shared random source.

#include "Gameplay/World/EventTemplate.h"
#include "Gameplay/World/LocationEvent.h"

#include <string>

namespace RewardGenerator {

inline constexpr int LOW = 0;
inline constexpr int MEDIUM = 1;
inline constexpr int HIGH = 2;
// Replaced by a random level.
inline constexpr int RANDOM = 3;

// (minimum, maximum) by level, both included.
inline constexpr int missileValues[3][2] = {{1, 2}, {2, 4}, {4, 8}};
inline constexpr int droneValues[3][2] = {{1, 1}, {1, 1}, {1, 2}};
inline constexpr int fuelValues[3][2] = {{1, 3}, {2, 4}, {3, 6}};
// Scrap multipliers; single precision is part of the amounts.
inline constexpr float scrapVariance[3][2] = {{0.5f, 0.7f}, {0.8f, 1.3f}, {1.3f, 1.55f}};

inline constexpr int baseScrapReward = 15;
inline constexpr int scrapPerSector = 6;

inline const char *const resourceStrings[3] = {"fuel", "missiles", "droneparts"};
inline const char *const itemStrings[3] = {"weapon", "drone", "augment"};

// Applies the reward to the resources; a level of -1 changes nothing.
void GenerateReward(ResourceEvent &resources, RewardDesc reward, int worldLevel);
// Sets one of "missiles", "fuel", "droneparts", "scrap" from the tables
// (one draw); any other type changes nothing and draws nothing.
void GetValue(ResourceEvent &resources, const std::string &type, int level, int worldLevel);
// A random resource name other than `block`.
std::string GetResource(const std::string &block);

}  // namespace RewardGenerator
