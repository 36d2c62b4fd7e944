/*
 * Counts the reactor and battery bars each ship has in use and settles a system's requests for
 * more or fewer. A granted request changes the system's own counts, passed by reference, together
 * with the ship's pool, which keeps the two in step. Limits lower what can be drawn next; they
 * take back no bar already drawn.
 */
#include "Ship/ShipSystems/PowerManager.h"

#include "Utilities/Log.h"

#include <algorithm>

std::vector<PowerManager> PowerManager::powerManagers;

// The pointer leads into the vector, so a call that grows it for a higher ship id can leave
// earlier pointers dangling; fetch it afresh for each use.
PowerManager *PowerManager::GetPowerManager(int shipId)
{
    if (shipId < 0) {
        zarvel_log("power manager %d does not exist\n", shipId);
        shipId = 0;
    }
    while (shipId >= static_cast<int>(powerManagers.size())) powerManagers.emplace_back();
    return &powerManagers[shipId];
}

void PowerManager::RestartAll()
{
    if (powerManagers.size() > 1) powerManagers.resize(1);
}

void PowerManager::Restart()
{
    currentPower.first = 0;
    fFuel = 100.0f;
    batteryPower = {0, 0};
    iTempPowerCap = 1000;
    iTempPowerLoss = 0;
    iTempDividePower = 1;
    iHacked = 0;
}

int PowerManager::GetMaxPower() const
{
    // With size 8, 2 bars hacked and a loss of 1 this gives 5, or the cap if that is lower.
    return std::min(iTempPowerCap, currentPower.second - iHacked - iTempPowerLoss);
}

std::pair<int, int> PowerManager::GetAvailablePower() const
{
    return {currentPower.second - currentPower.first, currentPower.second};
}

bool PowerManager::IncreasePower(std::pair<int, int> &powerLevel, int &iBatteryPower, int requestedPower)
{
    // With 5 usable bars, 4 in use and 2 free battery bars, 3 remain: a request for 2 takes one
    // from each pool.
    const int free = GetMaxPower() + batteryPower.second - currentPower.first - batteryPower.first;
    if (free < requestedPower || powerLevel.first + requestedPower > powerLevel.second) {
        failedPowerup = true;
        return false;
    }
    for (int i = 0; i < requestedPower; ++i) {
        // The usable bars are asked again for every bar.
        if (currentPower.first < GetMaxPower()) {
            powerLevel.first++;
            currentPower.first++;
        } else if (batteryPower.first < batteryPower.second) {
            iBatteryPower++;
            batteryPower.first++;
        }
    }
    return true;
}

bool PowerManager::DecreasePower(std::pair<int, int> &powerLevel, int &iBatteryPower, int)
{
    if (powerLevel.first <= 0 && iBatteryPower <= 0) return false;
    if (iBatteryPower > 0) {
        iBatteryPower--;
        if (batteryPower.first > 0) batteryPower.first--;
    } else {
        powerLevel.first--;
        currentPower.first--;
    }
    return true;
}

bool PowerManager::UpdatePower(std::pair<int, int> &, int &, int)
{
    return true;
}

bool PowerManager::GetFailedPowerup()
{
    const bool failed = failedPowerup;
    failedPowerup = false;
    return failed;
}

void PowerManager::SetBatteryPower(int amount)
{
    // A pool closed earlier may still count the bars the systems held.
    if (batteryPower.second == 0) batteryPower.first = 0;
    batteryPower.second = amount;
}

int PowerManager::DividedCap(int n) const
{
    // A divide below 1 is no division at all.
    if (n < 1) return currentPower.second;
    // Adding n - 1 rounds up: 7 bars divided by 2 give 4.
    return (currentPower.second + n - 1) / n;
}

void PowerManager::SetDividePower(int n)
{
    iTempDividePower = n;
    iTempPowerCap = DividedCap(n);
}

void PowerManager::ClearStatus()
{
    iTempPowerCap = 1000;
    iTempPowerLoss = 0;
    iTempDividePower = 1;
}

void PowerManager::OnLoop()
{
    // A division of 1 is skipped so that a cap set through SetPowerCap stands.
    if (iTempDividePower != 1) iTempPowerCap = DividedCap(iTempDividePower);
}
