#pragma once

#include "Ship/Repairable.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/TimerHelper.h"

#include <map>
#include <string>
#include <utility>
#include <vector>


class WeaponBlueprint;
struct GL_Primitive;
struct GL_Texture;

inline constexpr int SYSTEM_SHIELDS = 0;
inline constexpr int SYSTEM_ENGINES = 1;
inline constexpr int SYSTEM_OXYGEN = 2;
inline constexpr int SYSTEM_WEAPONS = 3;
inline constexpr int SYSTEM_DRONES = 4;
inline constexpr int SYSTEM_MEDBAY = 5;
inline constexpr int SYSTEM_PILOT = 6;
inline constexpr int SYSTEM_SENSORS = 7;
inline constexpr int SYSTEM_DOORS = 8;
inline constexpr int SYSTEM_TELEPORTER = 9;
inline constexpr int SYSTEM_CLOAKING = 10;
inline constexpr int SYSTEM_ARTILLERY = 11;
inline constexpr int SYSTEM_BATTERY = 12;
inline constexpr int SYSTEM_CLONEBAY = 13;
inline constexpr int SYSTEM_MIND = 14;
inline constexpr int SYSTEM_HACKING = 15;

// Where a floor image's console glow goes: the glow image base, its offset
// in the room in pixels and its direction (0 down, 1 right, 2 up, 3 left).
struct ComputerGlowInfo {
    std::string name;
    int x = 0;
    int y = 0;
    int direction = 2;
};

// How one bar of a system's power column is drawn, worked out apart from the
// drawing so that the rules can be checked on their own.
struct PowerBarLook {
    enum Image { NORMAL = 0, BATTERY = 1, EMPTY = 2, DAMAGED = 3 };
    enum Glow { GLOW_NONE = 0, GLOW_WHITE = 1, GLOW_BLUE = 2, GLOW_RED = 3 };

    int image = EMPTY;
    // Colours are on the 0..255 scale; white means uncoloured.  A battery bar
    // is the tiny image in `color` inside the empty image in `frameColor`.
    GL_Color color{255.0f, 255.0f, 255.0f, 1.0f};
    GL_Color frameColor{255.0f, 255.0f, 255.0f, 1.0f};
    int glow = GLOW_NONE;
    // Parts of the bar's width: repair progress on its right, damage
    // progress on its left; 0 for none.
    float repairFraction = 0.0f;
    float damageFraction = 0.0f;
};

// One system in one room of one ship.  It owns the rules all systems share:
// level and health in bars, reactor and battery power, crew boosts and
// manning, temporary limits, ion and hacking locks, damage and repair over
// time, and re-powering by itself after a limit goes away.  Its drawing and
// texts live in ShipSystemRender.cpp.
class ShipSystem : public Repairable {
public:
    static constexpr int STATUS_ACTIVE = 0;
    static constexpr int STATUS_INACTIVE = 1;
    static constexpr int STATUS_DAMAGED = 2;
    static constexpr int STATUS_DESTROYED = 3;
    static constexpr int STATUS_IONED = 4;

    // Colours on the 0..255 scale, alpha 1.
    static constexpr GL_Color COLOR_PURPLE_HACKING{207.0f, 70.0f, 253.0f, 1.0f};
    static constexpr GL_Color COLOR_ORANGE{255.0f, 153.0f, 76.0f, 1.0f};
    static constexpr GL_Color COLOR_RED_PLAIN{255.0f, 0.0f, 0.0f, 1.0f};
    static constexpr GL_Color COLOR_BLUE_ION{133.0f, 231.0f, 237.0f, 1.0f};
    static constexpr GL_Color COLOR_PURPLE{255.0f, 50.0f, 255.0f, 1.0f};
    static constexpr GL_Color COLOR_GREEN{100.0f, 255.0f, 100.0f, 1.0f};
    static constexpr GL_Color COLOR_RED{255.0f, 50.0f, 50.0f, 1.0f};
    static constexpr GL_Color COLOR_CB_WHITE{243.0f, 255.0f, 238.0f, 1.0f};
    static constexpr GL_Color COLOR_CB_ORANGE{254.0f, 192.0f, 19.0f, 1.0f};
    static constexpr GL_Color COLOR_CB_RED{227.0f, 65.0f, 63.0f, 1.0f};
    static constexpr GL_Color COLOR_YELLOW{255.0f, 255.0f, 50.0f, 1.0f};
    static constexpr GL_Color COLOR_GRAY{125.0f, 125.0f, 125.0f, 1.0f};
    static constexpr GL_Color COLOR_WHITE{255.0f, 255.0f, 255.0f, 1.0f};

    // Shared drawing primitives, made by the first system built.
    static bool sharedPrimitivesMade;
    static GL_Primitive *glowWhite;
    static GL_Primitive *glowRed;
    static GL_Primitive *glowBlue;
    static GL_Primitive *manningOutline;
    static GL_Primitive *manningWhite;
    static GL_Primitive *manningGreen;
    static GL_Primitive *manningYellow;
    static GL_Primitive *manningBarOff;
    static GL_Primitive *manningBarOn;
    static GL_Primitive *manningBarIon;
    static GL_Primitive *manningBarLargeOff;
    static GL_Primitive *manningBarLargeOn;
    static GL_Primitive *manningBarLargeIon;
    static GL_Primitive *lockBlue;
    static GL_Primitive *lockWhite;
    static GL_Primitive *lockHack;
    static GL_Primitive *sabotageImage;
    static GL_Primitive *fireImage;
    // Frees the shared primitives: the next system built makes them again, from the
    // images loaded then (for whoever frees the images they were made from).
    static void ForgetSharedPrimitives();

    // Console glows by floor image name, filled from "data/rooms.xml".
    static std::map<std::string, ComputerGlowInfo> glowInfo;

    ShipSystem(int systemId, int roomId, int shipId, int startingPower);
    ~ShipSystem() override;
    ShipSystem(const ShipSystem &) = delete;
    ShipSystem &operator=(const ShipSystem &) = delete;

    /*----------------------------- Id table -----------------------------*/

    // The system id of a system name ("shields" 0 ... "hacking" 15, "all" 16,
    // "reactor" 17, "random" 18, "room" 19); -1 for any other name.
    static int NameToSystemId(const std::string &name);
    // The name of ids 0 to 15 and 17; "invalid system id" for any other.
    static std::string SystemIdToName(int systemId);
    // The systems that draw no reactor power: piloting, sensors, doors and
    // the battery.
    static bool IsSubsystem(int systemId);
    // Evasion percent of an engine power level (0 for 0 or above 8).
    static int GetEngineDodgeFactor(int level);

    /*--------------------- Repairable and Selectable --------------------*/

    bool CompletelyDestroyed() override { return healthState.first == 0; }
    std::string GetName() override { return SystemIdToName(iSystemType); }
    bool PartialRepair(float speed, bool autoRepair) override;
    bool PartialDamage(float amount) override { return DamageOverTime(amount); }
    bool NeedsRepairing() override;
    bool Functioning() override;
    bool CanBeSabatoged() override { return healthState.first > 0; }
    void OnRenderHighlight() override {}
    int GetId() override { return iSystemType; }
    bool IsRoomBased() override { return true; }
    bool Ioned(int num) override;

    /*-------------------- Operations systems override -------------------*/

    virtual void SetHackingLevel(int level) { iHackEffect = level; }
    virtual void ForceBatteryPower(int power) { iBatteryPower = power; }
    virtual void RemoveBatteryPower();
    virtual WeaponBlueprint *GetWeaponInfo() { return nullptr; }
    virtual std::string GetOverrideTooltip() { return std::string(); }
    virtual void CheckMaxPower();
    virtual void SetBonusPower(int amount, int permanentBonus);
    virtual void AddDamage(int amount);
    virtual bool ForceDecreasePower(int powerLoss);
    virtual bool ForceIncreasePower(int power);
    virtual void Jump() { StopHacking(); }
    virtual void OnRender();
    virtual void OnRenderFloor();
    virtual void OnRenderEffects();
    virtual void OnLoop();
    virtual bool GetNeedsPower() { return bNeedsPower; }
    virtual void Restart();
    virtual bool Clickable() { return GetNeedsPower(); }
    virtual bool Powered() { return GetEffectivePower() > 0; }
    virtual void ShipDestroyed() {}

    /*------------------------------ Power -------------------------------*/

    // Player or AI changes, refused while locked.  `userDriven` makes the
    // result the power the system climbs back to after a limit.
    bool IncreasePower(int amount, bool userDriven);
    bool DecreasePower(bool userDriven);
    // Without the lock test (weapons and drones power their parts).
    bool RawIncreasePower(int amount);
    bool RawDecreasePower();

    int GetEffectivePower();
    // Usable bars: cap, or level less damage and loss; can be negative.
    int GetMaxPower();
    int GetPowerCap();
    int GetPowerLoss() const { return iTempPowerLoss; }
    int IsMannedBoost();
    // 1 for a manned, fully healthy sensors or doors system.
    int GetLevelBoost();
    bool GetLocked() const;
    int GetLockCount() const { return iLockCount; }
    TimerHelper GetLockTimer() const { return lockTimer; }
    // Both answer their flag once.
    bool GetExploded();
    bool GetIonPulse();

    void SetPowerCap(int cap);
    void SetPowerLoss(int loss);
    void SetDividePower(int divide);
    void ClearStatus();
    void CheckForRepower();
    void StartingPowerUp();

    int GetPowerLevel() const { return powerState.first; }
    int GetBatteryPower() const { return iBatteryPower; }
    int GetBonusPower() const { return iBonusPower; }
    int GetLastUserPower() const { return lastUserPower; }
    void SetLastUserPower(int power) { lastUserPower = power; }

    /*------------------------------ Locks -------------------------------*/

    // n > 0 locks for n periods of 5 s, -1 until released, 0 releases.
    void LockSystem(int lock);
    // Tops up a running timed lock (at most 5 periods).
    void AddLock(int lock);
    void UpdateLock();
    void UnlockSystem() { iLockCount = 0; }
    // Changes the lock as AddLock, then removes bars past it.
    void IonDamage(int amount);
    void SetLockTimer(float seconds) { lockTimer.SetCurrentTime(seconds); }

    /*------------------------- Damage and repair ------------------------*/

    bool DamageOverTime(float amount);
    void SetDamageOverTime(float value);
    void SetRepairOverTime(float value);
    float GetDamageOverTime() const { return fDamageOverTime; }
    float GetRepairOverTime() const { return fRepairOverTime; }
    int GetHealthState() const { return healthState.first; }

    /*------------------------- Hacking and crew -------------------------*/

    void StopHacking();
    void TriggerIonPulse() { bTriggerIon = true; }
    void SetActiveManned(int level) { iActiveManned = level; }
    // The manning bonus and console glow do not apply.
    bool BlockedBoosted(bool countLimit);

    /*------------------------------ Levels ------------------------------*/

    void UpgradeSystem(int amount);
    void DowngradeSystem();
    void CheckDlcEnabled();
    void SetMaxLevel(int level) { maxLevel = level; }
    int GetMaxLevel() const { return maxLevel; }

    // Only the temporary limits: the rest is written with the ship.
    void SaveState(int file);
    void LoadState(int file);

    /*------------------------ Drawing and texts -------------------------*/

    void SetFloorImage(const std::string &name);
    std::string GetInteriorImageName() const { return interiorImageName; }
    // Reads "data/rooms.xml" again at every call; null when the name has no
    // entry.  The entry lives until the next call.
    static const ComputerGlowInfo *GetGlowInfoForImage(const std::string &name);
    // Adds the valid layouts of a rooms document (zero-terminated text,
    // parsed in place) to `glowInfo`, logging what it skips.
    static void ReadGlowInfo(char *text);

    // The panel's bar column; returns the y above it.
    int RenderPowerBoxes(int x, int y, int width, int height, int gap, int heightMod, bool flash);
    static int RenderPowerBoxesPlain(int x, int y, int width, int height, int gap, int current, int temp,
                                     int max);
    void RenderSystemSymbol(bool forPowerUI, int forceColor);
    GL_Primitive *GetSystemPrimitive(int status, bool unused, bool selected);

    // Bar i of the power column (0 the lowest).
    PowerBarLook GetPowerBarLook(int bar, bool flash);
    // Panel icon status, `forceColor` 0 green, 1 grey, else by state.
    int GetIconStatus(int forceColor);
    // Room icon colour and border (alpha 0 for no border).
    GL_Color GetRoomIconColor();
    GL_Color GetRoomIconBorder();
    // The console glow level of this frame (-1 none, 0-3).
    int ChooseComputerLevel();

    static std::string GetLevelDescription(int systemId, int level, bool tooltip);
    static std::string GetMannedDescription(int skillId, int level);

    /*------------------------------ Fields ------------------------------*/

    int iSystemType;
    bool bNeedsManned = false;
    bool bManned = false;
    int iActiveManned = 0;
    bool bBoostable = true;
    // (reactor bars, level).
    std::pair<int, int> powerState{0, 0};
    int iRequiredPower = 1;
    GL_Texture *imageIcon = nullptr;
    GL_Primitive *iconPrimitive = nullptr;
    GL_Primitive *iconBorderPrimitive = nullptr;
    // [status][selected][colour-blind].
    GL_Primitive *iconPrimitives[5][2][2] = {};
    CachedRect partialDamageRect;
    CachedRectOutline lockOutline;
    Globals::Rect roomShape;
    bool bOnFire = false;
    bool bBreached = false;
    // (healthy bars, maximum).
    std::pair<int, int> healthState{0, 0};
    float fDamageOverTime = 0.0f;
    float fRepairOverTime = 0.0f;
    bool damagedLastFrame = false;
    bool repairedLastFrame = false;
    int originalPower;
    bool bNeedsPower = true;
    int iTempPowerCap = 1000;
    int iTempPowerLoss = 0;
    int iTempDividePower = 1;
    int iLockCount = 0;
    TimerHelper lockTimer;
    bool bExploded = false;
    bool bOccupied = false;
    bool bFriendlies = false;
    std::string interiorImageName;
    GL_Primitive *interiorImage = nullptr;
    GL_Primitive *interiorImageOn = nullptr;
    GL_Primitive *interiorImageManned = nullptr;
    GL_Primitive *interiorImageMannedFancy = nullptr;
    int lastUserPower = 0;
    int iBonusPower = 0;
    int iLastBonusPower = 0;
    Pointf location;
    int bpCost = 0;
    AnimationTracker flashTracker;
    int maxLevel = 100;
    int iBatteryPower = 0;
    int iHackEffect = 0;
    bool bUnderAttack = false;
    bool bLevelBoostable = false;
    bool bTriggerIon = false;
    std::vector<Animation> damagingEffects;
    int computerLevel = -1;

protected:
    // The capacity test shared by the default ForceIncreasePower and
    // RawIncreasePower, then the reactor's answer.
    bool PowerManagerIncrease(int amount);
    bool PowerManagerDecrease();

private:
    void MakeSharedPrimitives();
    void MakeIcons();
    void MakeHurtAnimations();
    void ClearFloorPrimitives();
    int UsableBars();
};
