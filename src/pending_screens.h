#pragma once

#include <set>
#include <string>
#include <vector>

// Upgrades::ConfirmUpgrades calls.
extern int pendingUpgradeConfirms;
