#pragma once

// The read-only templates that weapons, drones, crew, ships, augments, items
// and systems are built from.  BlueprintManager owns them.

#include "Gameplay/Damage.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

inline constexpr int MAX_RARITY = 5;

struct Description {
    TextString title;
    TextString shortTitle;
    TextString description;
    int cost = 0;
    // 0: never drawn at random; 1 the most common ... 5 the rarest.
    int rarity = 0;
    // The rarity as read; ResetRarities restores `rarity` from it.
    int baseRarity = 0;
    int bp = 0;
    bool locked = false;
    TextString tooltip;
    std::string tip;
};

class Blueprint {
public:
    virtual ~Blueprint() = default;

    virtual void RenderIcon(float scale) {}
    virtual std::string GetNameLong() const;
    virtual std::string GetNameShort() const;
    // The kind: weapon 0, drone 1, crew 2, augment 3, anything else 5.
    virtual int GetType() const { return 5; }

    std::string name;
    Description desc;
    // The subtype within the kind (weapon, drone or item type); -1 for none.
    int type = -1;
};

struct EffectsBlueprint {
    std::vector<std::string> launchSounds;
    std::vector<std::string> hitShipSounds;
    std::vector<std::string> hitShieldSounds;
    std::vector<std::string> missSounds;
    // The projectile's flight animation.
    std::string image;

    // One name drawn from the list; empty (and no draw) for an empty list.
    static std::string RandomSoundChoice(const std::vector<std::string> &sounds);
};

inline constexpr int BOOST_NONE = 0;
inline constexpr int BOOST_COOLDOWN = 1;
inline constexpr int BOOST_DAMAGE = 2;

class WeaponBlueprint : public Blueprint {
public:
    struct MiniProjectile {
        std::string image;
        bool fake = false;
    };

    struct BoostPower {
        int type = BOOST_NONE;
        float amount = 0.0f;
        int count = 0;
    };

    // The mounted weapon's first frame; the scale is not used.
    void RenderIcon(float scale) override;
    int GetType() const override { return 0; }
    // The stat text: the short tooltip form, or the full one.
    std::string GetDescription(bool tooltip) const;
    // The weapon's frame size turned: x is the frame's height, y its width.
    Point GetDimensions() const;

    std::string typeName;
    Damage damage;
    int shots = 0;
    int missiles = 0;
    float cooldown = 0.0f;
    int power = 0;
    int length = -1;
    float speed = 0.0f;
    int miniCount = 0;
    EffectsBlueprint effects;
    std::string weaponArt = "default";
    std::string combatIcon;
    std::string explosion;
    int radius = 0;
    std::vector<MiniProjectile> miniProjectiles;
    BoostPower boostPower;
    int drone_targetable = -1;
    int spin = 0;
    int chargeLevels = 1;
    TextString flavorType;
    // On 0..255; alpha 1.
    GL_Color color{227.0f, 39.0f, 39.0f, 1.0f};
};

class DroneBlueprint : public Blueprint {
public:
    // Centred on the current origin; the scale is not used.
    void RenderIcon(float scale) override;
    int GetType() const override { return 1; }
    std::string GetEquipmentName() const { return name; }
    // The size of the icon RenderIcon draws, room for the gun or shield included.
    Point GetDimensions() const;

    std::string typeName;
    int level = 1;
    // What a defence drone shoots at: 1 missiles, 3 drones, 4 lasers.
    int targetType = 1;
    int power = 0;
    float cooldown = 0.0f;
    int speed = 0;
    int dodge = 0;
    std::string weaponBlueprint;
    std::string droneImage;
    std::string combatIcon;
};

inline constexpr int SKILL_PILOTING = 0;
inline constexpr int SKILL_ENGINES = 1;
inline constexpr int SKILL_SHIELDS = 2;
inline constexpr int SKILL_WEAPONS = 3;
inline constexpr int SKILL_REPAIRING = 4;
inline constexpr int SKILL_FIGHTING = 5;
inline constexpr int SKILL_TOTAL = 6;
inline constexpr int SKILL_CAPS[SKILL_TOTAL] = {30, 30, 110, 130, 36, 16};

class CrewBlueprint : public Blueprint {
public:
    CrewBlueprint();
    CrewBlueprint(const CrewBlueprint &) = default;
    CrewBlueprint(CrewBlueprint &&) = default;
    CrewBlueprint &operator=(const CrewBlueprint &) = default;
    CrewBlueprint &operator=(CrewBlueprint &&) = default;

    // The first walking frame with its tinted layers, scaled about its centre.
    void RenderIcon(float scale) override;
    std::string GetNameShort() const override;
    int GetType() const override { return 2; }

    // Raises two random skills by the boosts of the world level.
    void RandomSkills(int worldLevel);
    // Draws a colour for every layer not chosen yet.
    void ChooseColors();

    // On 0..255: mastered, half-way or below.
    GL_Color GetCurrentSkillColor(int skill) const;
    void RenderSkillIcon(int x, int y, int skill) const;
    // The icon and, 30 pixels to its right, the skill's bar.
    void RenderSkill(int x, int y, int length, int height, int skill) const;

    // "pilot", "engines", "shields", "weapons", "repair", "combat"; "pilot"
    // for any other index.
    static std::string skillToString(int skill);
    // The name as a 49-pixel label shows it: the preset short form, or the
    // name cut to fit in the small font.
    static std::string ShortenName(const std::string &name);

    TextString crewName;
    TextString crewNameLong;
    std::vector<TextString> powers;
    bool male = true;
    // Per skill: progress and maximum.
    std::vector<std::pair<int, int>> skillLevel;
    // Per image layer, the colours it may take (components 0..1).
    std::vector<std::vector<GL_Color>> colorLayers;
    // Per layer, the chosen colour; -1 until chosen.
    std::vector<int> colorChoices;
};

class ShipBlueprint : public Blueprint {
public:
    struct SystemTemplate {
        int systemId = -1;
        int powerLevel = 0;
        std::vector<int> location;
        int bp = 0;
        int maxPower = -1;
        std::string image;
        int slot = -1;
        int direction = -1;
        std::vector<std::string> weapon;
    };

    // The name, the starting systems with their power, drones, weapons and crew.
    std::string Print() const;

    // The ship's own texts; the inherited `desc` and `name` stay unused.
    Description desc;
    std::string blueprintName;
    TextString name;
    TextString shipClass;
    std::string layoutFile;
    std::string imgFile;
    std::string cloakFile;
    std::string shieldFile;
    std::string floorFile;
    std::map<int, SystemTemplate> systemInfo;
    // Systems installed at the start, in document order.
    std::vector<int> systems;
    int droneCount = 0;
    int originalDroneCount = 0;
    int droneSlots = 4;
    std::string loadDrones;
    std::vector<std::string> drones;
    std::vector<std::string> augments;
    int weaponCount = 0;
    int originalWeaponCount = 0;
    int weaponSlots = 4;
    std::string loadWeapons;
    std::vector<std::string> weapons;
    int missiles = 0;
    int drone_count = 0;
    int health = 0;
    int originalCrewCount = 0;
    std::vector<std::string> defaultCrew;
    std::vector<CrewBlueprint> customCrew;
    int maxPower = 0;
    // 0 none, 1 sabotage, 2 invasion.
    int boardingAI = 0;
    int bp_count = 0;
    int maxCrew = 8;
    int maxSector = 2147483647;
    int minSector = 0;
    TextString unlock;
};

class AugmentBlueprint : public Blueprint {
public:
    int GetType() const override { return 3; }

    float value = 0.0f;
    bool stacking = false;
};

class ItemBlueprint : public Blueprint {};

class SystemBlueprint : public Blueprint {
public:
    int maxPower = 0;
    int startPower = 0;
    std::vector<int> upgradeCosts;
};

// The effect of a skill at a level (0 to 3): a bonus for piloting and engines,
// a factor for the others.
float getSkillBonus(int skill, int level);

// The text followed by the resolved displayed text.
std::string operator+(const std::string &text, const TextString &added);
