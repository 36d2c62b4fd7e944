#pragma once

// The one store of blueprints: read from the blueprint documents at start-up,
// then looked up by name, by list and at random by rarity.

#include "Gameplay/World/Blueprint.h"

#include <rapidxml.hpp>

#include <map>
#include <string>
#include <vector>

// One entry of the weighted pick of RandomItems.
struct ItemNode {
    std::string item;
    int weight = 0;
    int total_weight = 0;
};

// The blueprint documents, in the order they are read at start-up.
inline const char *const BLUEPRINT_DOCUMENTS[] = {
    "data/blueprints.xml",    "data/names.xml",         "data/autoBlueprints.xml",         "data/dlcPirateBlueprints.xml",
    "data/dlcBlueprints.xml", "data/dlcBlueprintsOverwrite.xml", "data/bosses.xml"};

class BlueprintManager {
public:
    using Node = rapidxml::xml_node<char>;

    static BlueprintManager Blueprints;

    // Reads one package document into the store.
    void LoadBlueprints(const std::string &fileName);
    // Reads one document's text (the name is for messages).
    void ReadBlueprintDocument(const std::string &text, const std::string &fileName);
    void DumpTextData() {}

    void ProcessBaseNode(Node *node);
    Description ProcessDescription(Node *node);
    WeaponBlueprint ProcessWeaponBlueprint(Node *node);
    DroneBlueprint ProcessDroneBlueprint(Node *node);
    CrewBlueprint ProcessCrewBlueprint(Node *node);
    ShipBlueprint ProcessShipBlueprint(Node *node);
    AugmentBlueprint ProcessAugmentBlueprint(Node *node);
    ItemBlueprint ProcessItemBlueprint(Node *node);
    SystemBlueprint ProcessSystemBlueprint(Node *node);
    EffectsBlueprint ProcessEffectsBlueprint(Node *node);
    static std::vector<std::string> ProcessStringList(Node *node);
    std::vector<std::string> ProcessSoundList(Node *node);

    // Lookups: never null; unknown names answer the kind's empty default.
    const WeaponBlueprint *GetWeaponBlueprint(const std::string &name);
    const DroneBlueprint *GetDroneBlueprint(const std::string &name);
    const AugmentBlueprint *GetAugmentBlueprint(const std::string &name);
    const ItemBlueprint *GetItemBlueprint(const std::string &name);
    const SystemBlueprint *GetSystemBlueprint(const std::string &name);
    CrewBlueprint GetCrewBlueprint(const std::string &name);
    // A sector of -1 takes any.
    const ShipBlueprint *GetShipBlueprint(const std::string &name, int sector = -1);
    std::map<std::string, const ShipBlueprint *> GetShipBlueprints();
    std::vector<std::string> GetBlueprintList(const std::string &name);
    float GetAugmentValue(const std::string &name);
    std::string GetPresetShort(const std::string &name);

    const SystemBlueprint *GetRandomSystem();
    const ItemBlueprint *GetRandomItem();
    // Distinct blueprints weighted by rarity.  The flag is for callers of a
    // restricted set; every blueprint takes part either way.
    std::vector<const WeaponBlueprint *> GetRandomWeapon(int count, bool demoOnly = false);
    std::vector<const DroneBlueprint *> GetRandomDrone(int count, bool demoOnly = false);
    std::vector<const AugmentBlueprint *> GetRandomAugment(int count, bool demoOnly = false);
    std::vector<const CrewBlueprint *> GetRandomCrew(int count, bool demoOnly = false);
    template <typename Kind>
    std::vector<const Kind *> RandomItems(const std::map<std::string, Kind> &blueprints, int count);

    int ChooseRarityValue();
    void SetRarity(const std::string &name, int rarity);
    void ResetRarities();

    // "" for 0, then the low, medium and high chance texts.
    static std::string GetChanceString(int rating);
    // A skill's plain icon or its outline, cached once found.
    static GL_Texture *GetSkillIcon(int skill, bool outline);

    std::string GetCrewName(bool *isMale);
    std::string GetUnusedCrewName(bool *isMale);
    void SetUsedCrewNames(const std::vector<std::string> &names) { currentNames = names; }

    // The modulus of ChooseRarityValue: its table covers remainders 0 to 14.
    int rarityTotal = 15;
    std::map<std::string, ShipBlueprint> shipBlueprints;
    std::map<std::string, WeaponBlueprint> weaponBlueprints;
    std::map<std::string, DroneBlueprint> droneBlueprints;
    std::map<std::string, AugmentBlueprint> augmentBlueprints;
    std::map<std::string, CrewBlueprint> crewBlueprints;
    // Crew name to male.
    std::map<std::string, bool> nameList;
    std::map<std::string, std::string> shortNames;
    std::map<std::string, std::map<std::string, bool>> languageNameLists;
    std::map<std::string, ItemBlueprint> itemBlueprints;
    std::map<std::string, SystemBlueprint> systemBlueprints;
    std::map<std::string, std::vector<std::string>> blueprintLists;
    std::vector<std::string> currentNames;
    // By skill, plain and outline.
    static GL_Texture *skillIcons[SKILL_TOTAL][2];

private:
    const ShipBlueprint *ShipBlueprintAt(const std::string &name, int sector, int depth);
    template <typename Kind>
    const Kind *ListLookup(const std::map<std::string, Kind> &blueprints, const std::string &name);
    void ProcessNameList(Node *node);
};

// While one lives, crew names are drawn as if nobody were aboard, avoiding
// only the names drawn meanwhile: what is rebuilt from a stored seed (a
// sector, a stranded-ship event) then names its crew alike whoever is aboard
// when it is rebuilt.  The names in use before come back afterwards, joined
// by those drawn.
class CrewNamesSetAside {
public:
    CrewNamesSetAside() : inUse(BlueprintManager::Blueprints.currentNames)
    {
        BlueprintManager::Blueprints.SetUsedCrewNames({});
    }
    ~CrewNamesSetAside()
    {
        const std::vector<std::string> &drawn = BlueprintManager::Blueprints.currentNames;
        inUse.insert(inUse.end(), drawn.begin(), drawn.end());
        BlueprintManager::Blueprints.SetUsedCrewNames(inUse);
    }
    CrewNamesSetAside(const CrewNamesSetAside &) = delete;
    CrewNamesSetAside &operator=(const CrewNamesSetAside &) = delete;

private:
    std::vector<std::string> inUse;
};
