// Reading the blueprint documents into the store.
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/XmlValues.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/XmlDocument.h"

#include <climits>
#include <cstring>

using namespace xmlvalues;

namespace {

// Repeat counts taken from a document; a larger one would allocate without bound.
constexpr int MAX_REPEAT = 1000;

// Callers assign the answer without first checking that the child exists. A color element that is
// present therefore replaces all three default components, not just the ones it names.
int ChildInt(const BlueprintManager::Node *node, const char *name)
{
    return ToInt(Value(Child(node, name)));
}

// Both ends are allowed: 0 passes and adds nothing, 1000 passes, 1001 is refused. A refused count
// is not clamped; the caller skips the whole element. The lower bound matters because a negative
// int given to vector::insert as a count would turn into a huge unsigned size.
bool RepeatCountOk(int count, const char *element)
{
    if (count >= 0 && count <= MAX_REPEAT) return true;
    zarvel_log("Ignoring %s with count %d (must be 0 to %d)\n", element, count, MAX_REPEAT);
    return false;
}

// The names of a weaponList or droneList into `names`; answers the count.
int ReadNameList(const BlueprintManager::Node *list, std::vector<std::string> &names)
{
    // Both results matter: the names are appended to the caller's vector, while the answer prefers
    // the list's own count attribute over the number of children. With count 2 and three children,
    // names gains three entries and the answer is 2, so callers must not take the answer for the
    // vector's size.
    int children = 0;
    for (BlueprintManager::Node *child = FirstElement(list); child; child = NextElement(child)) {
        names.push_back(Attribute(child, "name"));
        ++children;
    }
    return HasAttribute(list, "count") ? ToInt(Attribute(list, "count")) : children;
}

}  // namespace

void BlueprintManager::LoadBlueprints(const std::string &fileName)
{
    // LoadFile hands over an array that this method must release with delete[]. A null answer
    // means the file could not be read; that is logged and the store stays as it was.
    char *data = ResourceControl::GlobalResources.LoadFile(fileName);
    if (!data) {
        zarvel_log("Could not load blueprint file %s\n", fileName.c_str());
        return;
    }
    // The text is copied before the buffer is released. Its length comes from strlen, so it ends
    // at the first zero byte.
    const std::string text(data, std::strlen(data));
    delete[] data;
    ReadBlueprintDocument(text, fileName);
}

// Parses one document and passes each element under the root to ProcessBaseNode. Text that is
// already in memory can enter here directly; LoadBlueprints only adds the file reading.
void BlueprintManager::ReadBlueprintDocument(const std::string &text, const std::string &fileName)
{
    const std::string prepared = PrepareDataDocument(text, fileName);
    // The parser works on a writable, zero-terminated character array, and its nodes keep pointers
    // into it. The buffer is declared before doc so that it outlives the tree, and it must not be
    // resized after parsing. Nodes are valid only until this method returns, which is why the
    // Process methods copy what they keep into their own strings and numbers.
    std::vector<char> buffer(prepared.begin(), prepared.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, buffer.data(), fileName);
    Node *root = GetDataDocumentRoot(doc, fileName);
    if (!root) return;
    for (Node *node = FirstElement(root); node; node = NextElement(node)) ProcessBaseNode(node);
}

// Picks the reader by element name and files the result under the name attribute. Every kind has
// its own store, so a weapon and a drone may share a name. Within one store a later definition
// replaces the earlier one completely; nothing is merged, which makes the order of loading
// documents significant. Elements of an unknown kind are passed over silently.
void BlueprintManager::ProcessBaseNode(Node *node)
{
    // Name lists are handled before the name check because they are filed by language and need no
    // name attribute of their own.
    if (NameIs(node, "nameList")) {
        ProcessNameList(node);
        return;
    }
    if (!HasAttribute(node, "name")) return;
    const std::string name = Attribute(node, "name");
    if (NameIs(node, "blueprintList")) {
        blueprintLists[name] = ProcessStringList(node);
    } else if (NameIs(node, "weaponBlueprint")) {
        WeaponBlueprint blueprint = ProcessWeaponBlueprint(node);
        blueprint.name = name;
        weaponBlueprints[name] = std::move(blueprint);
    } else if (NameIs(node, "crewBlueprint")) {
        CrewBlueprint blueprint = ProcessCrewBlueprint(node);
        blueprint.name = name;
        crewBlueprints[name] = std::move(blueprint);
    } else if (NameIs(node, "shipBlueprint")) {
        ShipBlueprint blueprint = ProcessShipBlueprint(node);
        // A ship's key goes into blueprintName, because ShipBlueprint declares its own name, a
        // displayed text that hides the inherited string.
        blueprint.blueprintName = name;
        shipBlueprints[name] = std::move(blueprint);
    } else if (NameIs(node, "droneBlueprint")) {
        DroneBlueprint blueprint = ProcessDroneBlueprint(node);
        blueprint.name = name;
        droneBlueprints[name] = std::move(blueprint);
    } else if (NameIs(node, "itemBlueprint")) {
        ItemBlueprint blueprint = ProcessItemBlueprint(node);
        blueprint.name = name;
        itemBlueprints[name] = std::move(blueprint);
    } else if (NameIs(node, "systemBlueprint")) {
        SystemBlueprint blueprint = ProcessSystemBlueprint(node);
        blueprint.name = name;
        systemBlueprints[name] = std::move(blueprint);
    } else if (NameIs(node, "augBlueprint")) {
        AugmentBlueprint blueprint = ProcessAugmentBlueprint(node);
        blueprint.name = name;
        augmentBlueprints[name] = std::move(blueprint);
    }
}

// Adds to the existing tables rather than replacing them, so several lists, in one document or
// many, build up one pool of names.
void BlueprintManager::ProcessNameList(Node *node)
{
    // Any value other than exactly "male", a missing attribute included, files the names as not
    // male.
    const bool male = Attribute(node, "sex") == "male";
    // This must stay a reference, since the loop writes through it into the store. Indexing
    // languageNameLists creates the table the first time a language appears; lists without a
    // language go to the default table.
    std::map<std::string, bool> &names =
        HasAttribute(node, "language") ? languageNameLists[Attribute(node, "language")] : nameList;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        const std::string name = Value(child);
        // The name is the key, so one that appears in both a male and a female list of the same
        // table keeps the sex read last. Short forms go into one table shared by all languages.
        names[name] = male;
        if (HasAttribute(child, "short")) shortNames[name] = Attribute(child, "short");
    }
}

// Reads the texts and numbers common to all kinds of blueprint. They sit directly among the
// blueprint's other children, so this makes its own pass over the same node and ignores what it
// does not know; the caller then reads the rest. If an element is repeated, the last one wins.
Description BlueprintManager::ProcessDescription(Node *node)
{
    Description desc;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (NameIs(child, "title")) {
            desc.title = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "short")) {
            desc.shortTitle = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "desc")) {
            desc.description = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "tooltip")) {
            desc.tooltip = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "tip")) {
            desc.tip = Value(child);
        } else if (NameIs(child, "cost")) {
            desc.cost = ToInt(Value(child));
        } else if (NameIs(child, "bp")) {
            desc.bp = ToInt(Value(child));
        } else if (NameIs(child, "rarity")) {
            // Both fields start equal; baseRarity keeps the value from the document when rarity is
            // changed later.
            desc.rarity = desc.baseRarity = ToInt(Value(child));
        }
    }
    return desc;
}

// Takes the text of every child element whatever its tag, in document order and with duplicates
// kept.
std::vector<std::string> BlueprintManager::ProcessStringList(Node *node)
{
    std::vector<std::string> list;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) list.push_back(Value(child));
    return list;
}

std::vector<std::string> BlueprintManager::ProcessSoundList(Node *node)
{
    return ProcessStringList(node);
}

// Takes the weapon's own node, because the sound lists and the image are direct children of the
// weapon. A second list of the same kind replaces the first instead of extending it.
EffectsBlueprint BlueprintManager::ProcessEffectsBlueprint(Node *node)
{
    EffectsBlueprint effects;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (NameIs(child, "launchSounds")) {
            effects.launchSounds = ProcessSoundList(child);
        } else if (NameIs(child, "hitShipSounds")) {
            effects.hitShipSounds = ProcessSoundList(child);
        } else if (NameIs(child, "hitShieldSounds")) {
            effects.hitShieldSounds = ProcessSoundList(child);
        } else if (NameIs(child, "missSounds")) {
            effects.missSounds = ProcessSoundList(child);
        } else if (NameIs(child, "image")) {
            effects.image = Value(child);
        }
    }
    return effects;
}

// Goes over the same children three times: for the description, for the effects and for the
// weapon's own values. Elements that are absent leave the defaults of the struct, such as
// chargeLevels 1 and length -1. The shot count of a beam is set after the loop, so it overrides a
// shots element wherever that stands relative to type.
WeaponBlueprint BlueprintManager::ProcessWeaponBlueprint(Node *node)
{
    WeaponBlueprint weapon;
    weapon.desc = ProcessDescription(node);
    weapon.effects = ProcessEffectsBlueprint(node);
    Damage &damage = weapon.damage;
    // Maps element names to the integer fields they fill, so a new plain integer needs just one
    // more row. The pointers lead into the local weapon and its damage, so the table must not be
    // used once weapon has been returned or moved.
    const struct {
        const char *element;
        int *field;
    } integers[] = {
        {"damage", &damage.iDamage},
        {"sp", &damage.iShieldPiercing},
        {"fireChance", &damage.fireChance},
        {"breachChance", &damage.breachChance},
        {"stunChance", &damage.stunChance},
        {"ion", &damage.iIonDamage},
        {"sysDamage", &damage.iSystemDamage},
        {"persDamage", &damage.iPersDamage},
        {"stun", &damage.iStun},
        {"shots", &weapon.shots},
        {"missiles", &weapon.missiles},
        {"power", &weapon.power},
        {"length", &weapon.length},
        {"radius", &weapon.radius},
        {"drone_targetable", &weapon.drone_targetable},
        {"spin", &weapon.spin},
        {"chargeLevels", &weapon.chargeLevels},
    };
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        bool done = false;
        for (const auto &entry : integers) {
            if (NameIs(child, entry.element)) {
                *entry.field = ToInt(Value(child));
                done = true;
                break;
            }
        }
        // An element matched in the table is finished; the chain below handles those that need
        // conversion or have children of their own.
        if (done) continue;
        if (NameIs(child, "type")) {
            weapon.typeName = Value(child);
            weapon.type = ProjectileFactory::StringToWeapon(weapon.typeName);
        } else if (NameIs(child, "hullBust")) {
            damage.bHullBuster = ToInt(Value(child)) != 0;
        } else if (NameIs(child, "lockdown")) {
            damage.bLockdown = ToInt(Value(child)) != 0;
        } else if (NameIs(child, "cooldown")) {
            weapon.cooldown = ToFloat(Value(child));
        } else if (NameIs(child, "speed")) {
            // Speed is read as an integer and then widened, unlike cooldown, which is read as a
            // float.
            weapon.speed = static_cast<float>(ToInt(Value(child)));
        } else if (NameIs(child, "weaponArt")) {
            weapon.weaponArt = Value(child);
        } else if (NameIs(child, "iconImage")) {
            weapon.combatIcon = Value(child);
        } else if (NameIs(child, "explosion")) {
            weapon.explosion = Value(child);
        } else if (NameIs(child, "flavorType")) {
            weapon.flavorType = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "color")) {
            // Components stay on the 0 to 255 scale here, unlike the crew colours, which are
            // divided down to 0 to 1. Alpha is not read and keeps its default of 1.
            weapon.color.r = static_cast<float>(ChildInt(child, "r"));
            weapon.color.g = static_cast<float>(ChildInt(child, "g"));
            weapon.color.b = static_cast<float>(ChildInt(child, "b"));
        } else if (NameIs(child, "projectiles")) {
            for (Node *projectile = FirstElement(child); projectile; projectile = NextElement(projectile)) {
                // Each entry is expanded into count separate projectiles, but only the real ones
                // add to miniCount. A real entry with count 3 and a fake one with count 2 give
                // five miniProjectiles and a miniCount of 3. An entry with a refused count is
                // skipped and the rest are still read.
                const int count = ToInt(Attribute(projectile, "count"));
                if (!RepeatCountOk(count, "projectiles")) continue;
                const bool fake = Attribute(projectile, "fake") == "true";
                const std::string image = Value(projectile);
                for (int i = 0; i < count; ++i) weapon.miniProjectiles.push_back({image, fake});
                if (!fake) weapon.miniCount += count;
            }
        } else if (NameIs(child, "boost")) {
            const std::string type = Value(Child(child, "type"));
            // An unrecognised boost type becomes BOOST_NONE, though its count and amount are still
            // stored.
            weapon.boostPower.type = type == "cooldown" ? BOOST_COOLDOWN : type == "damage" ? BOOST_DAMAGE : BOOST_NONE;
            weapon.boostPower.count = ChildInt(child, "count");
            weapon.boostPower.amount = ToFloat(Value(Child(child, "amount")));
        }
    }
    // A beam's two shots are its start and end point.
    if (weapon.type == 2) weapon.shots = 2;
    return weapon;
}

DroneBlueprint BlueprintManager::ProcessDroneBlueprint(Node *node)
{
    DroneBlueprint drone;
    drone.desc = ProcessDescription(node);
    // The walk starts at the type element and goes on through its later siblings, so the position
    // of type matters: values placed before it are not picked up here, and a drone without type
    // keeps the defaults. The description is not affected, as ProcessDescription makes its own
    // full pass.
    for (Node *child = Child(node, "type"); child; child = NextElement(child)) {
        if (NameIs(child, "type")) {
            drone.typeName = Value(child);
            drone.type = DroneSystem::StringToDrone(drone.typeName);
        } else if (NameIs(child, "power")) {
            drone.power = ToInt(Value(child));
        } else if (NameIs(child, "cooldown")) {
            // The document's whole number is divided by 1000, so 8500 becomes 8.5. A weapon's
            // cooldown is stored undivided.
            drone.cooldown = static_cast<float>(ToInt(Value(child))) / 1000.0f;
        } else if (NameIs(child, "speed")) {
            drone.speed = ToInt(Value(child));
        } else if (NameIs(child, "dodge")) {
            drone.dodge = ToInt(Value(child));
        } else if (NameIs(child, "level")) {
            // Level 2 selects lasers, as the target LASERS does. Both write targetType, so
            // whichever element comes later decides.
            if (ToInt(Value(child)) == 2) drone.targetType = 4;
        } else if (NameIs(child, "target")) {
            const std::string target = Value(child);
            // An unknown word leaves targetType as it was, which is 1 (missiles) unless an earlier
            // element changed it.
            if (target == "LASERS") {
                drone.targetType = 4;
            } else if (target == "MISSILES") {
                drone.targetType = 1;
            } else if (target == "DRONES") {
                drone.targetType = 3;
            }
        } else if (NameIs(child, "droneImage")) {
            drone.droneImage = Value(child);
        } else if (NameIs(child, "iconImage")) {
            drone.combatIcon = Value(child);
        } else if (NameIs(child, "weaponBlueprint")) {
            drone.weaponBlueprint = Value(child);
        }
    }
    return drone;
}

CrewBlueprint BlueprintManager::ProcessCrewBlueprint(Node *node)
{
    CrewBlueprint crew;
    crew.desc = ProcessDescription(node);
    for (Node *power = FirstElement(Child(node, "powerList")); power; power = NextElement(power)) {
        crew.powers.push_back(EventsParser::ParseTextNode(power));
    }
    for (Node *layer = FirstElement(Child(node, "colorList")); layer; layer = NextElement(layer)) {
        std::vector<GL_Color> colors;
        for (Node *color = FirstElement(layer); color; color = NextElement(color)) {
            // Red, green and blue are scaled from 0 to 255 down to 0 to 1, so 51 becomes 0.2.
            // Alpha is already written as a fraction and is taken as it is.
            colors.emplace_back(static_cast<float>(ToInt(Attribute(color, "r"))) / 255.0f,
                                static_cast<float>(ToInt(Attribute(color, "g"))) / 255.0f,
                                static_cast<float>(ToInt(Attribute(color, "b"))) / 255.0f,
                                ToFloat(Attribute(color, "a")));
        }
        // A layer without colours is dropped, so every stored layer has at least one colour to
        // choose from. Layers after it move up one index.
        if (colors.empty()) continue;
        crew.colorLayers.push_back(std::move(colors));
        // colorChoices must grow together with colorLayers, since both are indexed by layer; -1
        // marks the colour as not chosen yet.
        crew.colorChoices.push_back(-1);
    }
    return crew;
}

// Elements follow one of three rules when repeated: aug and crewCount accumulate, the slot counts
// and unlock take the last value, and those guarded by first() take the first and ignore the rest.
ShipBlueprint BlueprintManager::ProcessShipBlueprint(Node *node)
{
    ShipBlueprint ship;
    ship.desc = ProcessDescription(node);
    // A missing layout is only logged; the ship is still read and stored.
    if (!HasAttribute(node, "layout")) zarvel_log("Ship MUST have layout file\n");
    ship.layoutFile = Attribute(node, "layout");
    ship.imgFile = Attribute(node, "img");
    // The cloak, shield and floor images start out as the hull's image file. This has to come
    // before the loop, where their own elements may replace it.
    ship.cloakFile = ship.shieldFile = ship.floorFile = ship.imgFile;
    // A placeholder that stays in place only if the ship has no name element.
    ship.name = TextString("should not be seen", true);

    long long crewTotal = 0;
    bool seenCloak = false, seenShield = false, seenFloor = false, seenClass = false, seenSystems = false,
         seenWeapons = false, seenDrones = false, seenHealth = false, seenPower = false, seenBoarding = false,
         seenName = false, seenMin = false, seenMax = false;
    // Elements of which only the first counts.
    auto first = [](bool &seen) {
        // Asking also marks the element as seen, so call this once per element and only for the
        // element it belongs to.
        const bool wasSeen = seen;
        seen = true;
        return !wasSeen;
    };
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (NameIs(child, "aug")) {
            ship.augments.push_back(Attribute(child, "name"));
        } else if (NameIs(child, "crewCount")) {
            const int amount = ToInt(Attribute(child, "amount"));
            // Refusing the count skips the whole element, including its max attribute.
            if (!RepeatCountOk(amount, "crewCount")) continue;
            const std::string species = HasAttribute(child, "class") ? Attribute(child, "class") : "human";
            // Adds one entry per crew member: amount 2 without a class appends "human" twice.
            // Further crewCount elements add to the same list, which allows a mixed crew.
            ship.defaultCrew.insert(ship.defaultCrew.end(), amount, species);
            crewTotal += amount;
            if (HasAttribute(child, "max")) ship.maxCrew = ToInt(Attribute(child, "max"));
        } else if (NameIs(child, "weaponSlots")) {
            ship.weaponSlots = ToInt(Value(child));
        } else if (NameIs(child, "droneSlots")) {
            ship.droneSlots = ToInt(Value(child));
        } else if (NameIs(child, "unlock")) {
            ship.unlock = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "cloakImage")) {
            if (first(seenCloak)) ship.cloakFile = Value(child);
        } else if (NameIs(child, "shieldImage")) {
            if (first(seenShield)) ship.shieldFile = Value(child);
        } else if (NameIs(child, "floorImage")) {
            if (first(seenFloor)) ship.floorFile = Value(child);
        } else if (NameIs(child, "class")) {
            if (first(seenClass)) ship.shipClass = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "systemList")) {
            if (!first(seenSystems)) continue;
            for (Node *system = FirstElement(child); system; system = NextElement(system)) {
                const int id = ShipSystem::NameToSystemId(Name(system));
                ShipBlueprint::SystemTemplate info;
                info.systemId = id;
                // A system listed again continues from its earlier entry. Rooms and weapons are
                // appended while the other attributes overwrite, so the same system given with
                // room 3 and then room 5 ends up with both locations and keeps its earlier power
                // unless the second element sets one.
                if (auto found = ship.systemInfo.find(id); found != ship.systemInfo.end()) info = found->second;
                if (HasAttribute(system, "power")) info.powerLevel = ToInt(Attribute(system, "power"));
                if (HasAttribute(system, "weapon")) info.weapon.push_back(Attribute(system, "weapon"));
                if (HasAttribute(system, "room")) info.location.push_back(ToInt(Attribute(system, "room")));
                if (Node *slot = Child(system, "slot")) {
                    if (Node *number = Child(slot, "number")) info.slot = ToInt(Value(number));
                    if (Node *direction = Child(slot, "direction")) info.direction = Globals::GetDirection(Value(direction));
                }
                // A system without a start attribute counts as installed. One that is switched off
                // is left out of systems but still gets its systemInfo entry, so its room and
                // limits are known. The id is added once per element, so a system listed twice can
                // appear twice.
                if (!HasAttribute(system, "start") || EventsParser::ParseBoolean(Attribute(system, "start"))) {
                    ship.systems.push_back(id);
                }
                if (HasAttribute(system, "bp")) info.bp = ToInt(Attribute(system, "bp"));
                if (HasAttribute(system, "max")) info.maxPower = ToInt(Attribute(system, "max"));
                if (HasAttribute(system, "img")) info.image = Attribute(system, "img");
                ship.systemInfo[id] = std::move(info);
            }
        } else if (NameIs(child, "weaponList")) {
            if (!first(seenWeapons)) continue;
            // The current and original counts start equal and come from the list's count attribute
            // if it has one, so they can differ from the number of names in weapons.
            ship.weaponCount = ship.originalWeaponCount = ReadNameList(child, ship.weapons);
            if (HasAttribute(child, "missiles")) ship.missiles = ToInt(Attribute(child, "missiles"));
            if (HasAttribute(child, "load")) ship.loadWeapons = Attribute(child, "load");
        } else if (NameIs(child, "droneList")) {
            if (!first(seenDrones)) continue;
            ship.droneCount = ship.originalDroneCount = ReadNameList(child, ship.drones);
            // drone_count comes from the drones attribute and is separate from droneCount, which
            // ReadNameList supplies for the listed drones.
            if (HasAttribute(child, "drones")) ship.drone_count = ToInt(Attribute(child, "drones"));
            if (HasAttribute(child, "load")) ship.loadDrones = Attribute(child, "load");
        } else if (NameIs(child, "health")) {
            // first() stands on the left so that the element is marked even when it has no amount.
            // A first health element without one therefore uses up the turn, and a later one is
            // ignored.
            if (first(seenHealth) && HasAttribute(child, "amount")) ship.health = ToInt(Attribute(child, "amount"));
        } else if (NameIs(child, "maxPower")) {
            if (first(seenPower) && HasAttribute(child, "amount")) ship.maxPower = ToInt(Attribute(child, "amount"));
        } else if (NameIs(child, "boardingAI")) {
            if (!first(seenBoarding)) continue;
            const std::string goal = Value(child);
            // Any other word leaves boardingAI at 0, none.
            if (goal == "invasion") {
                ship.boardingAI = 2;
            } else if (goal == "sabotage") {
                ship.boardingAI = 1;
            }
        } else if (NameIs(child, "name")) {
            if (first(seenName)) ship.name = EventsParser::ParseTextNode(child);
        } else if (NameIs(child, "minSector")) {
            if (first(seenMin)) ship.minSector = ToInt(Value(child));
        } else if (NameIs(child, "maxSector")) {
            if (first(seenMax)) ship.maxSector = ToInt(Value(child));
        }
    }
    // Many crew elements must not wrap the total around.
    ship.originalCrewCount = crewTotal > INT_MAX ? INT_MAX : static_cast<int>(crewTotal);
    // The class text takes the place of any title that ProcessDescription read; the title survives
    // only when the ship has no class element.
    if (seenClass) ship.desc.title = ship.shipClass;
    return ship;
}

AugmentBlueprint BlueprintManager::ProcessAugmentBlueprint(Node *node)
{
    AugmentBlueprint augment;
    augment.desc = ProcessDescription(node);
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (NameIs(child, "stackable")) {
            augment.stacking = EventsParser::ParseBoolean(Value(child));
        } else if (NameIs(child, "value")) {
            augment.value = ToFloat(Value(child));
        }
    }
    // The short title is always the full title. This runs after ProcessDescription and so
    // overrides a short element.
    augment.desc.shortTitle = augment.desc.title;
    return augment;
}

ItemBlueprint BlueprintManager::ProcessItemBlueprint(Node *node)
{
    ItemBlueprint item;
    item.desc = ProcessDescription(node);
    // Without a type element the item keeps the inherited -1, meaning no subtype.
    if (Node *type = Child(node, "type")) item.type = Globals::StringToItem(Value(type));
    return item;
}

SystemBlueprint BlueprintManager::ProcessSystemBlueprint(Node *node)
{
    SystemBlueprint system;
    system.desc = ProcessDescription(node);
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (NameIs(child, "startPower")) {
            system.startPower = ToInt(Value(child));
        } else if (NameIs(child, "maxPower")) {
            system.maxPower = ToInt(Value(child));
        } else if (NameIs(child, "upgradeCost")) {
            // Every child counts as a cost whatever its tag, and document order is kept, so an
            // entry's position in upgradeCosts follows its position in the list.
            for (Node *cost = FirstElement(child); cost; cost = NextElement(cost)) {
                system.upgradeCosts.push_back(ToInt(Value(cost)));
            }
        }
    }
    return system;
}
