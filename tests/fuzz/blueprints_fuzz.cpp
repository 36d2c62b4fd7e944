// Feeds arbitrary bytes to the blueprint document reader, then exercises the
// lookups and random picks over what it read.  A document the parser rejects
// reaches the fatal hook, which unwinds back here.
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/Globals.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "xml_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetXmlFatalHook(reject);
    BlueprintManager store;
    try {
        store.ReadBlueprintDocument(std::string(reinterpret_cast<const char *>(data), size), "data/fuzz.xml");
    } catch (const RejectedDocument &) {
        return 0;
    }

    for (const auto &[name, list] : store.blueprintLists) {
        require(store.GetWeaponBlueprint(name) != nullptr);
        require(store.GetShipBlueprint(name, 3) != nullptr);
    }
    for (const auto &[name, weapon] : store.weaponBlueprints) {
        require(weapon.type != 2 || weapon.shots == 2);
        require(weapon.miniCount <= static_cast<int>(weapon.miniProjectiles.size()));
    }
    for (const auto &[name, crew] : store.crewBlueprints) {
        CrewBlueprint copy = store.GetCrewBlueprint(name);
        require(copy.colorLayers.size() == copy.colorChoices.size());
        copy.ChooseColors();
        copy.RandomSkills(7);
    }
    const int count = static_cast<int>(size % 7);
    require(store.GetRandomWeapon(count).size() <= static_cast<size_t>(count));
    require(store.GetRandomCrew(count).size() <= static_cast<size_t>(count));
    store.ResetRarities();
    store.GetRandomSystem();
    store.GetRandomItem();
    return 0;
}
