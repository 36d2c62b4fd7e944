/*
 * Turns event documents in XML into event and ship templates and hands them, with the named lists,
 * to an event generator. Each document is parsed, its top-level elements are dispatched by element
 * name, and events and ships read each other recursively, since a choice or a ship outcome can
 * hold a whole event. Lists and sectors go straight into the generator, while events and ships
 * collect in two maps that are merged into it and emptied once the document is done. Elements
 * refer to each other by name, often a generated one, and names are not resolved while reading,
 * except when a text list loads another. The consistency check therefore belongs after the last
 * document, and the cleanup after the last use of the templates.
 */
#include "Gameplay/World/EventsParser.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/XmlValues.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/XmlDocument.h"

#include <cstring>

using namespace xmlvalues;

EventsParser EventsParser::Parser;

namespace {

// The generated-name counter: one for the whole program, never reset, because
// saved runs refer to events by the names it makes.
unsigned int name_counter = 0;

// Counts before converting, so the first name made in a run is "1". Unnamed events, unnamed ships
// and GetEventName draw from the same sequence, so an extra call anywhere shifts the names made
// after it.
std::string NextNumber()
{
    return std::to_string(++name_counter);
}

bool StartsWith(const std::string &text, const char *prefix)
{
    // compare clamps the length to the text, so a text shorter than the prefix simply compares
    // unequal: "ad" does not start with "add".
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Required attributes the reader cannot do without: the element is skipped.
bool HasRequired(const EventsParser::Node *node, std::initializer_list<const char *> attributes,
                 const std::string &eventName)
{
    // Stops at the first missing attribute, so a skipped element gives one log line. Callers
    // return on false before they write anything to the event.
    for (const char *attribute : attributes) {
        if (!HasAttribute(node, attribute)) {
            zarvel_log("Skipping <%s> without \"%s\" in event %s\n", Name(node).c_str(), attribute, eventName.c_str());
            return false;
        }
    }
    return true;
}

// Texts with an identifier are looked up once as they are read, so that the
// text library reports identifiers it does not know.
TextString ReadShownText(EventsParser::Node *node)
{
    TextString text = EventsParser::ParseTextNode(node);
    if (!text.isLiteral) Globals::Library.GetText(text.data);
    return text;
}

}  // namespace

TextString EventsParser::ParseTextNode(Node *node)
{
    const std::string content = Value(node);
    if (HasAttribute(node, "id")) {
        const std::string id = Attribute(node, "id");
        // With both present the identifier wins, and the literal content survives only in the log
        // line.
        if (!content.empty()) {
            zarvel_log("Text element has both ID (%s) and literal text: %s\n", id.c_str(), content.c_str());
        }
        return TextString(id, false);
    }
    return TextString(content, true);
}

bool EventsParser::ParseBoolean(const std::string &text)
{
    // Other spellings, such as "1", "yes" or an empty text, read as false.
    return text == "true" || text == "TRUE" || text == "True";
}

std::string EventsParser::GetEventName()
{
    return NextNumber();
}

void EventsParser::AddAllEvents()
{
    AddAllEvents([](const std::string &name) { return ResourceControl::GlobalResources.LoadFile(name); });
}

void EventsParser::AddAllEvents(const DocumentLoader &load)
{
    // The order of the documents decides conflicts. For an event or ship name the earliest
    // document wins, while a list or sector of the same name is replaced by the later one.
    for (const char *name : EVENT_DOCUMENTS) {
        char *data = load(name);
        AddEvents(EventGenerator::Generator, data, name);
        // Freed only after AddEvents is back, because the rapidxml nodes point into this text. A
        // null from the loader is logged there, and delete[] ignores it here.
        delete[] data;
    }
}

void EventsParser::AddEvents(EventGenerator &generator, char *data, const std::string &fileName)
{
    if (!data) {
        zarvel_log("Error. Bad input to events parser.\n");
        return;
    }
    // Declared outside the block below so that it outlives the parsed document, whose nodes may
    // point into it.
    std::vector<char> wrapped;
    char *text = data;
    if (!std::strstr(data, "<Zarvel>")) {
        const std::string copy = PrepareDataDocument(data, fileName);
        wrapped.assign(copy.begin(), copy.end());
        // The iterators copy the characters without the string's terminator, and the parser reads
        // up to a zero, so it has to be added by hand.
        wrapped.push_back('\0');
        text = wrapped.data();
    }
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, text, fileName);
    Node *root = GetDataDocumentRoot(doc, fileName);
    // Without a root nothing is read, and the generator stays as it was.
    if (!root) return;
    documentName = fileName;
    eventDepth = 0;
    for (Node *node = FirstElement(root); node; node = NextElement(node)) ProcessBaseNode(node, generator);

    // Across documents the first template of a name wins.
    for (const auto &[name, event] : eventTemplates) generator.events.emplace(name, event);
    // emplace leaves an existing entry alone. Within one document the later ship of a name has
    // already replaced the earlier one in shipTemplates, so the last one of the first document
    // that has the name is kept.
    for (const auto &[name, ship] : shipTemplates) generator.shipTemplates.emplace(name, ship);
    // Emptying the maps limits the repeated-name message in ProcessEvent to one document. The
    // event templates themselves live on, since the map holds bare pointers and trashList owns
    // them.
    eventTemplates.clear();
    shipTemplates.clear();
}

void EventsParser::ProcessBaseNode(Node *node, EventGenerator &generator)
{
    // The name is made before the element is recognised, so an unnamed element of an unknown kind
    // uses up a number too. For an unnamed event it is only the parent part: "Base Event: 7" leads
    // to an event called "Base Event: 7 8".
    const std::string name = HasAttribute(node, "name") ? Attribute(node, "name") : "Base Event: " + NextNumber();
    if (NameIs(node, "baseEvent")) {
        generator.baseEvents.push_back(ProcessEvent(node, name));
    } else if (NameIs(node, "event")) {
        // The returned name can be dropped, because the template is already filed in
        // eventTemplates and reaches the generator with the merge in AddEvents.
        ProcessEvent(node, name);
    } else if (NameIs(node, "eventList")) {
        // Assignment replaces a list of the same name from an earlier element or document, unlike
        // the merge of events and ships.
        generator.eventLists[name] = ProcessEventList(node, name);
    } else if (NameIs(node, "textList")) {
        // The right side is evaluated before the entry is created or replaced, so a list that
        // loads its own name gets the contents read earlier and can extend them.
        generator.textLists[name] = ProcessRandomText(node, generator);
    } else if (NameIs(node, "ship")) {
        ProcessShipEvent(node);
    } else if (NameIs(node, "shipList")) {
        generator.shipTemplateLists[name] = ProcessShipList(node);
    } else if (NameIs(node, "sectorDescription")) {
        generator.sectors[name] = ProcessSectorDescription(node, name);
    } else if (NameIs(node, "sectorType")) {
        generator.baseSectors[name] = BlueprintManager::ProcessStringList(node);
    } else if (NameIs(node, "imageList")) {
        // An image list with a non-empty "ui" attribute is left out of the generator.
        if (!Attribute(node, "ui").empty()) return;
        generator.imageLists[name] = ProcessImageList(node);
    }
}

// Reads one event with everything nested in it and returns the name under which it can be found.
// Parents store that name rather than a pointer, so a reference and an inline event look the same
// to them.
std::string EventsParser::ProcessEvent(Node *node, const std::string &parentName)
{
    // A reference makes no template and does not count as a level. The name may belong to an event
    // or event list that is read later, so it is not checked here.
    if (HasAttribute(node, "load")) return Attribute(node, "load");
    // eventDepth is the number of events open around this one. The outermost event sees 0 and the
    // 64th level sees 63, so both pass, and a 65th sees 64 and raises the error. Events inside
    // ship outcomes count too, as they come back through this method.
    if (eventDepth >= MAX_EVENT_DEPTH) {
        const std::string message =
            "events nested deeper than " + std::to_string(MAX_EVENT_DEPTH) + " in " + documentName;
        RaiseDataError(message.c_str());
    }
    // A data-error hook that throws leaves through here.
    struct Nesting {
        // The depth goes up in the initialiser and down in the destructor, so a return or a throw
        // below restores it. Without that, events that follow each other would be counted as
        // nested.
        int &depth;
        ~Nesting() { --depth; }
    } nesting{++eventDepth};

    EventTemplate *event = new EventTemplate();
    // Handed to the owner before the children are read, so a throw further down does not leak it.
    // It also keeps a template alive for cleanup after another one has taken its name in the map.
    trashList.push_back(event);
    // Set before the children are read, because their generated names build on it: an unnamed
    // event under "PIRATE" may become "PIRATE 12", and an unnamed event in one of its choices
    // "PIRATE 12 13".
    event->eventName = HasAttribute(node, "name") ? Attribute(node, "name") : parentName + " " + NextNumber();
    event->unique = ParseBoolean(Attribute(node, "unique"));
    for (rapidxml::xml_attribute<char> *a = node->first_attribute(); a; a = a->next_attribute()) {
        const std::string attribute(a->name(), a->name_size());
        // Matches by prefix, so a whole family of attributes is collected in document order. The
        // values are kept as plain text and not interpreted here.
        if (StartsWith(attribute, "loss") || StartsWith(attribute, "add") || StartsWith(attribute, "req") ||
            StartsWith(attribute, "crew")) {
            event->nameDefinitions.emplace_back(attribute, std::string(a->value(), a->value_size()));
        }
    }
    // Nested events are filed during this loop, before their parent is.
    for (Node *child = FirstElement(node); child; child = NextElement(child)) ProcessEventChild(event, child);

    // Checked after the loop, because the text and the crew loss can come in either order among
    // the children. An event that loads its text from a list has the list's name as text and keeps
    // it.
    if (event->resources.crew == -1 && event->text.empty()) {
        zarvel_log("Filling in default dead crew text -- You might want to fix that\n");
        event->text = TextString("default_dead_crew", false);
    }
    if (eventTemplates.count(event->eventName)) {
        zarvel_log("ERROR: Repeated Event Name! Name: %s\n", event->eventName.c_str());
    }
    // A repeated name within the document is logged, and the later template takes the entry.
    eventTemplates[event->eventName] = event;
    return event->eventName;
}

// Copies one child element into the event. Choices, damage and status effects add up when they are
// repeated, while most other values are overwritten by the later element. An element name that
// matches no branch is ignored without a message.
void EventsParser::ProcessEventChild(EventTemplate *event, Node *child)
{
    const std::string &eventName = event->eventName;
    ResourcesTemplate &resources = event->resources;
    if (NameIs(child, "text")) {
        const rapidxml::xml_attribute<char> *first = child->first_attribute();
        // The length is compared first, so memcmp reads exactly four characters that the name
        // really has.
        if (first && first->name_size() == 4 && std::memcmp(first->name(), "load", 4) == 0) {
            event->loadText = true;
            // The text now holds the name of a text list, not text to show. It is stored as a
            // literal so that it is not taken for a library identifier, and DoubleCheck looks it
            // up among the text lists.
            event->text = TextString(std::string(first->value(), first->value_size()), true);
        } else {
            event->text = ReadShownText(child);
        }
    } else if (NameIs(child, "autoReward")) {
        event->reward.reward = Value(child);
        const std::string level = Attribute(child, "level");
        // A missing level counts as "LOW". The comparison is case-sensitive and any other word
        // ends up as 3, so "MED" gives 1 but "med" gives 3.
        if (!HasAttribute(child, "level") || level == "LOW") {
            event->reward.level = 0;
        } else if (level == "MED") {
            event->reward.level = 1;
        } else if (level == "HIGH") {
            event->reward.level = 2;
        } else {
            event->reward.level = 3;
        }
    } else if (NameIs(child, "item_modify")) {
        // The resources are changed through the reference, so the returned copy is not needed.
        ProcessModifyItem(resources, child, eventName);
    } else if (NameIs(child, "weapon") || NameIs(child, "drone") || NameIs(child, "augment") ||
               NameIs(child, "system") || NameIs(child, "remove")) {
        // These five elements share one branch because each needs nothing but a name. Just one of
        // the tests below matches.
        if (!HasRequired(child, {"name"}, eventName)) return;
        const std::string name = Attribute(child, "name");
        if (NameIs(child, "weapon")) resources.weapon = name;
        if (NameIs(child, "drone")) resources.drone = name;
        if (NameIs(child, "augment")) resources.augment = name;
        if (NameIs(child, "system")) resources.system = name;
        if (NameIs(child, "remove")) resources.removeItem = name;
    } else if (NameIs(child, "crewMember")) {
        if (!HasRequired(child, {"amount"}, eventName)) return;
        resources.crew = ToInt(Attribute(child, "amount"));
        if (HasAttribute(child, "class")) resources.crewType = Attribute(child, "class");
        resources.crewName = ParseTextNode(child);
        const bool all = HasAttribute(child, "all_skills");
        for (int skill = 0; skill < 6; ++skill) {
            // With "all_skills" the same attribute is read six times, so all_skills="2" gives the
            // pairs (0, 2) to (5, 2) and attributes for single skills are ignored. Otherwise a
            // skill without its own attribute gets no pair.
            const std::string attribute = all ? "all_skills" : CrewBlueprint::skillToString(skill);
            if (HasAttribute(child, attribute.c_str())) {
                resources.crewSkills.emplace_back(skill, ToInt(Attribute(child, attribute.c_str())));
            }
        }
    } else if (NameIs(child, "removeCrew")) {
        Node *clone = Child(child, "clone");
        Node *text = Child(child, "text");
        // Both children are checked before anything is written, so a skipped element leaves the
        // resources untouched. The log names the first one missing.
        if (!clone || !text) {
            zarvel_log("Skipping <removeCrew> without <%s> in event %s\n", clone ? "text" : "clone", eventName.c_str());
            return;
        }
        // This is the value ProcessEvent tests for when it fills in the default dead crew text.
        resources.crew = -1;
        if (HasAttribute(child, "class")) resources.crewType = Attribute(child, "class");
        resources.cloneable = Value(clone) == "true";
        resources.cloneText = ParseTextNode(text);
    } else if (NameIs(child, "upgrade")) {
        if (!HasRequired(child, {"amount", "system"}, eventName)) return;
        resources.upgradeAmount = ToInt(Attribute(child, "amount"));
        resources.upgradeId = ShipSystem::NameToSystemId(Attribute(child, "system"));
    } else if (NameIs(child, "ship")) {
        // An inline ship is filed in shipTemplates, and the event keeps just its name and whether
        // it is hostile.
        event->shipTemplate = ProcessShipEvent(child);
    } else if (NameIs(child, "store")) {
        event->store = true;
    } else if (NameIs(child, "reveal_map")) {
        event->reveal_map = true;
    } else if (NameIs(child, "distressBeacon")) {
        event->distressBeacon = true;
    } else if (NameIs(child, "repair")) {
        event->repair = true;
    } else if (NameIs(child, "secretSector")) {
        event->secretSector = true;
    } else if (NameIs(child, "modifyPursuit")) {
        if (!HasRequired(child, {"amount"}, eventName)) return;
        event->modifyPursuit = ToInt(Attribute(child, "amount"));
    } else if (NameIs(child, "choice")) {
        ProcessChoice(event, child, eventName);
    } else if (NameIs(child, "damage")) {
        if (!HasRequired(child, {"amount"}, eventName)) return;
        EventDamage damage;
        damage.amount = ToInt(Attribute(child, "amount"));
        // -1 stands for damage that names no system.
        damage.system = HasAttribute(child, "system") ? ShipSystem::NameToSystemId(Attribute(child, "system")) : -1;
        const std::string effect = Attribute(child, "effect");
        // A missing or unknown effect becomes TYPE_NONE, and the damage is still added.
        damage.effect = effect == "fire"     ? EventDamage::TYPE_FIRE
                        : effect == "breach" ? EventDamage::TYPE_BREACH
                        : effect == "all"    ? EventDamage::TYPE_BOTH
                        : effect == "random" ? EventDamage::TYPE_RANDOM
                                             : EventDamage::TYPE_NONE;
        event->damage.push_back(damage);
    } else if (NameIs(child, "environment")) {
        if (!HasRequired(child, {"type"}, eventName)) return;
        static const char *const hazards[] = {"asteroid", "sun", "nebula", "storm", "pulsar", "PDS"};
        const std::string type = Attribute(child, "type");
        for (int i = 0; i < 6; ++i) {
            // The flag is the position in the table plus one, so "asteroid" gives 1 and "PDS"
            // gives 6. Reordering the table changes the stored values. An unknown type leaves the
            // flag as it was.
            if (type == hazards[i]) event->environmentFlag = i + 1;
        }
        const std::string target = Attribute(child, "target");
        if (target == "player") event->environmentTarget = 0;
        if (target == "enemy") event->environmentTarget = 1;
        if (target == "all") event->environmentTarget = 2;
    } else if (NameIs(child, "status")) {
        if (!HasRequired(child, {"type", "target", "system"}, eventName)) return;
        StatusEffect status;
        const std::string type = Attribute(child, "type");
        status.type = type == "limit"    ? StatusEffect::TYPE_LIMIT
                      : type == "loss"   ? StatusEffect::TYPE_LOSS
                      : type == "divide" ? StatusEffect::TYPE_DIVIDE
                      : type == "clear"  ? StatusEffect::TYPE_CLEAR
                                         : StatusEffect::TYPE_NONE;
        const std::string target = Attribute(child, "target");
        // Any target other than "player" or "enemy" is taken as all.
        status.target = target == "player"  ? StatusEffect::TARGET_PLAYER
                        : target == "enemy" ? StatusEffect::TARGET_ENEMY
                                            : StatusEffect::TARGET_ALL;
        status.system = ShipSystem::NameToSystemId(Attribute(child, "system"));
        status.amount = ToInt(Attribute(child, "amount"));
        event->statusEffects.push_back(status);
    } else if (NameIs(child, "img")) {
        if (HasAttribute(child, "back")) event->imageBackground = Attribute(child, "back");
        if (HasAttribute(child, "planet")) event->imagePlanet = Attribute(child, "planet");
    } else if (NameIs(child, "boarders")) {
        BoardingEvent &boarders = event->boarders;
        // Attributes that are absent leave the current values alone, so the defaults of
        // BoardingEvent hold unless the document overrides them.
        if (HasAttribute(child, "class")) boarders.type = Attribute(child, "class");
        if (HasAttribute(child, "min")) boarders.min = ToInt(Attribute(child, "min"));
        if (HasAttribute(child, "max")) boarders.max = ToInt(Attribute(child, "max"));
        if (HasAttribute(child, "amount")) boarders.amount = ToInt(Attribute(child, "amount"));
        if (HasAttribute(child, "breach")) boarders.breach = ParseBoolean(Attribute(child, "breach"));
    } else if (NameIs(child, "quest")) {
        if (HasAttribute(child, "event")) event->quest = Attribute(child, "event");
    } else if (NameIs(child, "unlockShip")) {
        if (!HasRequired(child, {"id"}, eventName)) return;
        const std::string id = Attribute(child, "id");
        event->unlockShip = ToInt(id);
        event->unlockShipText = TextString(Value(child), true);
        // An element without content falls back to a library identifier built from the id, so
        // id="5" gives "unlock_ship_5".
        if (event->unlockShipText.data.empty()) event->unlockShipText = TextString("unlock_ship_" + id, false);
    } else if (NameIs(child, "fleet")) {
        const std::string fleet = Value(child);
        // Other contents leave the fleet unchanged.
        if (fleet == "rebel") event->fleet = 1;
        if (fleet == "fed") event->fleet = 2;
        if (fleet == "battle") event->fleet = 3;
    }
}

void EventsParser::ProcessChoice(EventTemplate *event, Node *node, const std::string &eventName)
{
    EventTemplate::ChoiceTemplate choice;
    choice.hiddenReward = ParseBoolean(Attribute(node, "hidden"));
    // The level, group and blue attributes are read only together with "req". Without it the
    // default requirement stays.
    if (HasAttribute(node, "req")) {
        ChoiceReq &req = choice.requirement;
        req.object = Attribute(node, "req");
        if (HasAttribute(node, "lvl")) req.min_level = ToInt(Attribute(node, "lvl"));
        if (HasAttribute(node, "max_lvl")) req.max_level = ToInt(Attribute(node, "max_lvl"));
        if (HasAttribute(node, "blue")) req.blue = ParseBoolean(Attribute(node, "blue"));
        if (HasAttribute(node, "max_group")) req.max_group = ToInt(Attribute(node, "max_group"));
    }
    if (Node *text = Child(node, "text")) {
        if (HasAttribute(text, "load")) {
            choice.loadText = true;
            // As with an event's text, this is the name of a text list, marked by loadText.
            choice.text = TextString(Attribute(text, "load"), true);
        } else {
            choice.text = ReadShownText(text);
        }
    } else {
        zarvel_log("Choice for %s does not have a text\n", eventName.c_str());
    }
    if (Node *follow = Child(node, "event")) {
        // The recursion happens here: an inline event is read completely, with its own choices,
        // before this choice is stored. For a reference only the name comes back.
        choice.eventName = ProcessEvent(follow, eventName);
    } else {
        zarvel_log("Choice for %s does not have an event\n", eventName.c_str());
    }
    // A choice that lacks a text or an event is logged but still added, so the choices keep the
    // number and order they have in the document.
    event->choices.push_back(std::move(choice));
}

ShipTemplate EventsParser::ProcessShipEvent(Node *node)
{
    ShipTemplate result;
    // Read before the "load" shortcut, because hostility belongs to this use of the ship and not
    // to the ship that is referred to.
    result.hostile = ParseBoolean(Attribute(node, "hostile"));
    if (HasAttribute(node, "load")) {
        // The name may be that of a ship or of a ship list, as DoubleCheck accepts both.
        result.shipEventName = Attribute(node, "load");
        return result;
    }
    ShipEvent ship;
    ship.present = true;
    ship.name = HasAttribute(node, "name") ? Attribute(node, "name") : NextNumber();
    ship.blueprint = Attribute(node, "blueprint");
    ship.auto_blueprint = Attribute(node, "auto_blueprint");
    if (Node *list = Child(node, "blueprints")) ship.blueprintList = BlueprintManager::ProcessStringList(list);
    // Each outcome is an event of its own, filed by ProcessEvent and kept here by name. An outcome
    // that is absent keeps an empty name, which DoubleCheck takes as nothing to look up.
    if (Node *surrender = Child(node, "surrender")) {
        // The trailing space ends up in generated names: ship "A" gives "A surrender  5" with two
        // spaces, because ProcessEvent adds its own. Trimming it would change names that saved
        // runs refer to.
        const std::string parent = ship.name + " surrender ";
        ship.surrender = ProcessEvent(surrender, parent);
        // The same element carries the event and the "min", "max" and "chance" of its threshold.
        ship.surrenderThreshold = PullMinMax(surrender, parent);
    }
    if (Node *escape = Child(node, "escape")) {
        const std::string parent = ship.name + " escape ";
        ship.escape = ProcessEvent(escape, parent);
        ship.escapeThreshold = PullMinMax(escape, parent);
        // An escape without a "timer" attribute gets 15.
        ship.escapeTimer = HasAttribute(escape, "timer") ? ToInt(Attribute(escape, "timer")) : 15;
    }
    if (Node *deadCrew = Child(node, "deadCrew")) ship.deadCrew = ProcessEvent(deadCrew, ship.name + " dead crew ");
    if (Node *destroyed = Child(node, "destroyed")) ship.destroyed = ProcessEvent(destroyed, ship.name + " destroyed ");
    if (Node *gotaway = Child(node, "gotaway")) ship.gotaway = ProcessEvent(gotaway, ship.name + " got away ");
    if (Node *weapons = Child(node, "weaponOverride")) {
        // An override without a "count" attribute counts as 1.
        ship.weaponOverCount = HasAttribute(weapons, "count") ? ToInt(Attribute(weapons, "count")) : 1;
        ship.weaponOverride = BlueprintManager::ProcessStringList(weapons);
    }
    if (Node *drones = Child(node, "droneOverride")) {
        ship.droneOverCount = HasAttribute(drones, "count") ? ToInt(Attribute(drones, "count")) : 1;
        ship.droneOverride = BlueprintManager::ProcessStringList(drones);
    }
    if (Node *crew = Child(node, "crew")) {
        for (Node *member = FirstElement(crew); member; member = NextElement(member)) {
            CrewDesc desc;
            if (HasAttribute(member, "type")) desc.type = Attribute(member, "type");
            desc.proportion = ToFloat(Attribute(member, "prop"));
            desc.amount = ToInt(Attribute(member, "amount"));
            // An entry counts when either the proportion or the amount is set. One with both at
            // zero says nothing about the crew and is dropped.
            if (desc.proportion != 0.0f || desc.amount != 0) ship.crewOverride.push_back(desc);
        }
    }
    // Taken before the move on the next line, after which the name in ship can no longer be relied
    // on.
    result.shipEventName = ship.name;
    // A later ship of the same name in this document replaces the earlier one without a message.
    shipTemplates[ship.name] = std::move(ship);
    return result;
}

std::vector<std::string> EventsParser::ProcessEventList(Node *node, const std::string &listName)
{
    std::vector<std::string> names;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        // Inline events and references both yield a name. An unnamed inline event builds its name
        // on the list's, such as "LIST 9".
        if (NameIs(child, "event")) names.push_back(ProcessEvent(child, listName));
    }
    return names;
}

std::vector<std::string> EventsParser::ProcessShipList(Node *node)
{
    std::vector<std::string> names;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        // Only the name goes into the list; the hostile setting of the entry is not kept.
        if (NameIs(child, "ship")) names.push_back(ProcessShipEvent(child).shipEventName);
    }
    return names;
}

std::vector<EventText> EventsParser::ProcessRandomText(Node *node, EventGenerator &generator)
{
    std::vector<EventText> texts;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (!NameIs(child, "text")) {
            zarvel_log("WARNING: only <text> elements allowed in <textList> (found <%s>)\n", Name(child).c_str());
            continue;
        }
        if (HasAttribute(child, "load")) {
            const std::string listName = Attribute(child, "load");
            auto list = generator.textLists.find(listName);
            // The list must already be in the generator, from an earlier element or document. If
            // it is not, the entry is logged and adds nothing.
            if (list == generator.textLists.end()) {
                zarvel_log("WARNING: didn't find text list %s\n", listName.c_str());
                continue;
            }
            // Copies the texts as they are now, so replacing the loaded list later does not change
            // this one.
            texts.insert(texts.end(), list->second.begin(), list->second.end());
            continue;
        }
        texts.push_back({ReadShownText(child), Attribute(child, "planet"), Attribute(child, "back")});
    }
    return texts;
}

std::vector<std::string> EventsParser::ProcessImageList(Node *node)
{
    return BlueprintManager::ProcessStringList(node);
}

std::vector<std::pair<std::string, RandomAmount>> EventsParser::ProcessEventCounts(Node *node)
{
    std::vector<std::pair<std::string, RandomAmount>> counts;
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (!NameIs(child, "event")) continue;
        if (!HasAttribute(child, "name")) {
            zarvel_log("Skipping <event> without \"name\" in sector %s\n", Attribute(node, "name").c_str());
            continue;
        }
        // The event is recorded by name and not looked up. An entry with min="2" and max="4"
        // becomes its name with a range from 2 to 4.
        counts.emplace_back(Attribute(child, "name"), PullMinMax(child, "Event counts: " + Name(child)));
    }
    return counts;
}

SectorDescription EventsParser::ProcessSectorDescription(Node *node, const std::string &type)
{
    SectorDescription sector;
    sector.type = type;
    sector.minSector = ToInt(Attribute(node, "minSector"));
    sector.unique = Attribute(node, "unique") == "true";
    if (Node *start = Child(node, "startEvent")) sector.firstEvent = Value(start);
    if (Node *names = Child(node, "nameList")) {
        for (Node *entry = FirstElement(names); entry; entry = NextElement(entry)) {
            sector.names.push_back(HasAttribute(entry, "id") ? TextString(Attribute(entry, "id"), false)
                                                             : TextString(Value(entry), true));
            // Adds exactly one short name for each name, so both vectors stay the same length and
            // an index fits both. Without a "short" attribute the full name just added is
            // repeated.
            sector.shortNames.push_back(HasAttribute(entry, "short") ? TextString(Attribute(entry, "short"), false)
                                                                     : sector.names.back());
        }
    } else {
        zarvel_log("Sector %s has no <nameList>\n", type.c_str());
    }
    if (Node *tracks = Child(node, "trackList")) sector.musicTracks = BlueprintManager::ProcessStringList(tracks);
    if (Node *rarities = Child(node, "rarityList")) {
        for (Node *entry = FirstElement(rarities); entry; entry = NextElement(entry)) {
            if (!HasAttribute(entry, "name") || !HasAttribute(entry, "rarity")) {
                zarvel_log("Skipping a rarity without name or rarity in sector %s\n", type.c_str());
                continue;
            }
            sector.rarities.emplace_back(Attribute(entry, "name"), ToInt(Attribute(entry, "rarity")));
        }
    }
    // The counts are taken from the <event> elements directly under the sector, beside the lists
    // read above.
    sector.eventCounts = ProcessEventCounts(node);
    return sector;
}

// Reads a range whose ends are in order on return. The origin serves only the log message.
RandomAmount EventsParser::PullMinMax(Node *node, const std::string &origin)
{
    int min = ToInt(Attribute(node, "min"));
    int max = ToInt(Attribute(node, "max"));
    if (max < min) {
        zarvel_log("Max is smaller than min: %s\n", origin.c_str());
        // A reversed range is logged and turned round, so min="5" and max="2" give 2 to 5.
        std::swap(min, max);
    }
    // -1 marks a missing chance, which keeps it distinct from an explicit chance="0".
    const float chance = HasAttribute(node, "chance") ? ToFloat(Attribute(node, "chance")) : -1.0f;
    return RandomAmount(min, max, chance);
}

ResourcesTemplate EventsParser::ProcessModifyItem(ResourcesTemplate &resources, Node *node, const std::string &origin)
{
    // The range on the element itself goes to items, and the typed children below fill the single
    // resources. A type that appears twice keeps the later range, and an unknown type is ignored.
    resources.items = PullMinMax(node, origin);
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (!HasAttribute(child, "type")) {
            zarvel_log("ERROR: Can't have item without type\n");
            continue;
        }
        const std::string type = Attribute(child, "type");
        if (type == "fuel") resources.fuel = PullMinMax(child, origin);
        if (type == "drones") resources.drones = PullMinMax(child, origin);
        if (type == "missiles") resources.missiles = PullMinMax(child, origin);
        if (type == "scrap") resources.scrap = PullMinMax(child, origin);
    }
    resources.steal = ParseBoolean(Attribute(node, "steal"));
    return resources;
}

bool EventsParser::DoesEventExist(EventGenerator &generator, const std::string &name)
{
    // A reference may name a list as well as a single event, so either one satisfies it.
    return generator.eventLists.count(name) || generator.events.count(name);
}

// Reports broken references between templates without changing them. It goes on after a failure,
// so one run logs as many problems as it finds, and the result is false if there was at least one.
bool EventsParser::DoubleCheck(EventGenerator &generator)
{
    bool ok = true;
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    for (const auto &[key, ship] : generator.shipTemplates) {
        // The table pairs each outcome with its message. The entries refer to the ship's own
        // strings, and each message takes the event name first and the ship name second, as the
        // log call below passes them.
        const struct {
            const std::string &event;
            const char *message;
        } outcomes[] = {
            {ship.surrender, "Could not find surrender event: %s in ship %s\n"},
            {ship.escape, "Could not find escape event: %s in ship %s\n"},
            {ship.destroyed, "Could not find destroyed event: %s in ship %s\n"},
            {ship.deadCrew, "Could not find deadcrew event: %s in ship %s\n"},
            {ship.gotaway, "Could not find gotaway event: %s in ship %s\n"},
        };
        for (const auto &outcome : outcomes) {
            if (!outcome.event.empty() && !DoesEventExist(generator, outcome.event)) {
                zarvel_log(outcome.message, outcome.event.c_str(), ship.name.c_str());
                ok = false;
            }
        }
        if (!ship.blueprint.empty() && !blueprints.shipBlueprints.count(ship.blueprint)) {
            zarvel_log("Could not find blueprint: %s for ship %s\n", ship.blueprint.c_str(), ship.name.c_str());
            ok = false;
        }
        if (ship.deadCrew.empty()) {
            const std::string &blueprint = ship.blueprint.empty() ? ship.auto_blueprint : ship.blueprint;
            // Asks for the blueprint up to 25 times and stops at the first answer with a crew,
            // which is enough to report the ship. An answer without crew does not end the loop.
            // Ships that name no blueprint at all skip it.
            for (int attempt = 0; attempt < 25 && !blueprint.empty(); ++attempt) {
                if (blueprints.GetShipBlueprint(blueprint, -1)->originalCrewCount != 0) {
                    zarvel_log("No Dead Crew event for a ship with crew, Ship = %s, loading Blueprint = %s\n",
                               ship.name.c_str(), blueprint.c_str());
                    ok = false;
                    break;
                }
            }
        }
    }
    for (const auto &[key, event] : generator.events) {
        const std::string &shipName = event->shipTemplate.shipEventName;
        // An empty name means the event has no ship.
        if (!shipName.empty() && !generator.shipTemplates.count(shipName) && !generator.shipTemplateLists.count(shipName)) {
            zarvel_log("Could not find ship name: %s in event %s\n", shipName.c_str(), event->eventName.c_str());
            ok = false;
        }
        if (event->loadText && !generator.textLists.count(event->text.data)) {
            zarvel_log("Could not find text list: %s in event %s\n", event->text.data.c_str(), event->eventName.c_str());
            ok = false;
        }
        for (const EventTemplate::ChoiceTemplate &choice : event->choices) {
            // There is no exception for an empty name here, unlike for ship outcomes, so a choice
            // is expected to lead to an event.
            if (!DoesEventExist(generator, choice.eventName)) {
                zarvel_log("Could not find sub event: %s in event %s\n", choice.eventName.c_str(),
                           event->eventName.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

void EventsParser::OnCleanup()
{
    // Also frees templates that lost their name to another one. The generator's events are these
    // same pointers, so they must not be used after this call.
    for (EventTemplate *event : trashList) delete event;
    // Emptying the list makes a second call do nothing instead of deleting the templates twice.
    trashList.clear();
}
