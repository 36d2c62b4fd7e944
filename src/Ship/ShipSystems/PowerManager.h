#pragma once

#include <utility>
#include <vector>

// The reactor of one ship: the bars its systems draw, the extra bars a
// running battery adds, and the temporary limits events and hacking put on
// it.  One per ship id, reached through GetPowerManager so that a system
// finds its reactor without holding a pointer.
class PowerManager {
public:
    static constexpr int POWER_OFF = 0;
    static constexpr int POWER_ON = 1;
    static constexpr int POWER_BOOST = 2;
    static constexpr int TOTAL_POWER = 14;

    // Indexed by ship id (0 the player, 1 the enemy).
    static std::vector<PowerManager> powerManagers;

    // Appends default entries until the ship id has one.  A negative id is
    // logged and served the player's entry, as the ship graph does.
    static PowerManager *GetPowerManager(int shipId);
    // Keeps only the player's reactor.
    static void RestartAll();

    PowerManager() = default;

    // Bars in use, fuel, battery and limits back to their start; the reactor
    // size stays.
    void Restart();

    // `powerLevel` is a system's (reactor bars, level), `iBatteryPower` its
    // battery bars; both change in place.  Reactor bars go first, then
    // battery bars.  A refusal changes nothing and sets the failed flag.
    bool IncreasePower(std::pair<int, int> &powerLevel, int &iBatteryPower, int requestedPower);
    // One bar back, a battery bar first when the system holds one.
    bool DecreasePower(std::pair<int, int> &powerLevel, int &iBatteryPower, int required);
    bool UpdatePower(std::pair<int, int> &powerLevel, int &iBatteryPower, int required);

    // Usable reactor bars: the cap, or the size less hacking and loss.
    int GetMaxPower() const;
    // (size - bars in use, size): loss and hacking are not subtracted.
    std::pair<int, int> GetAvailablePower() const;
    int GetPowerLoss() const { return iHacked + iTempPowerLoss; }
    // Answers the flag once and clears it.
    bool GetFailedPowerup();

    // Opening a closed pool forgets the bars it held before.
    void SetBatteryPower(int amount);
    void ForceBatteryPower(int used) { batteryPower.first = used; }
    // The reactor's size, as a loaded ship had it.
    void SetAvailablePower(int power) { currentPower.second = power; }
    void SetHacked(bool hacked) { iHacked = hacked ? 2 : 0; }
    void SetPowerCap(int n) { iTempPowerCap = n; }
    void SetPowerLoss(int n) { iTempPowerLoss = n; }
    // Caps the reactor at its size / n, rounded up.
    void SetDividePower(int n);
    // Cap, loss and division cleared; hacking kept.
    void ClearStatus();
    // Keeps a division's cap in step with reactor upgrades.
    void OnLoop();
    void UpdateFuel() {}
    int GetOverAmount() const { return 0; }

    // (bars in use by systems, reactor size).
    std::pair<int, int> currentPower{0, 0};
    int over_powered = 15;
    float fFuel = 100.0f;
    bool failedPowerup = false;
    int iTempPowerCap = 10000;
    int iTempPowerLoss = 0;
    int iTempDividePower = 1;
    int iHacked = 0;
    // (battery bars in use by systems, battery bars available).
    std::pair<int, int> batteryPower{0, 0};

private:
    int DividedCap(int n) const;
};
