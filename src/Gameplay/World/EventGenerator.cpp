/*
 * Turns parsed event templates into the events a run shows, and picks sector descriptions, texts
 * and images from the same shared tables. GetBaseEvent and GenerateEvent retry CreateEvent until a
 * pick succeeds; the work is done in CreateEventAt, which resolves a name through lists, fills one
 * event from its template and calls itself for the follow-up of each choice. Finished events are
 * owned by trashList, and callers get plain pointers that die when it is cleared. Texts and unique
 * templates leave their pools as they are used, and Clear puts them back. Random numbers drawn
 * here come from one shared generator, so the order and number of draws decide what a seed
 * produces.
 */
#include "Gameplay/World/EventGenerator.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/RewardGenerator.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

#include <algorithm>

EventGenerator EventGenerator::Generator;

namespace {

// Each call advances the shared generator, so adding, dropping or moving a call changes what later
// calls get from the same seed.
int Draw()
{
    return Globals::RNG.Get();
}

// The size must not be 0, so callers check for an empty list first. A value of 7 with size 3 gives
// 1; a negative value becomes a large unsigned number and still lands below the size.
size_t Wrap(int value, size_t size)
{
    return static_cast<size_t>(value) % size;
}

template <typename Kind>
const Kind *FirstOf(const std::vector<const Kind *> &picks)
{
    return picks.empty() ? nullptr : picks.front();
}

// Takes `out` from its range when the roll is within the budget; a gain above 0 spends
// one unit of the budget.
void TakeWithBudget(int modulus, int &budget, const RandomAmount &range, int &out)
{
    // The roll comes before the budget is looked at, so it is drawn even when nothing is left.
    // With modulus 4 and a budget of 2, remainders 0 and 1 pass while 2 and 3 leave `out` as it
    // was.
    if (Draw() % modulus >= budget) return;
    out = range.SelectAmount();
    // A result of 0 or a loss costs nothing, which leaves more budget for the goods that come
    // later.
    if (out > 0) --budget;
}

CrewBlueprint MakeCrew(const ResourcesTemplate &resources, int worldLevel)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    CrewBlueprint crew;
    if (resources.crewType == "random") {
        // With nothing to pick, the default-constructed blueprint stays and still gets colours, a
        // name and skills below.
        if (const CrewBlueprint *pick = FirstOf(blueprints.GetRandomCrew(1, true))) crew = *pick;
    } else {
        crew = blueprints.GetCrewBlueprint(resources.crewType);
    }
    crew.ChooseColors();
    if (!resources.crewName.empty()) {
        crew.crewNameLong = resources.crewName;
    } else {
        crew.crewNameLong = TextString(blueprints.GetUnusedCrewName(&crew.male), true);
    }
    crew.crewName = TextString(CrewBlueprint::ShortenName(crew.crewNameLong.GetText()), true);

    bool matched = false;
    // Indices outside the skill table are skipped and do not count as a match, so a list made up
    // only of those still ends in random skills.
    for (const auto &[skill, level] : resources.crewSkills) {
        if (skill < 0 || skill >= static_cast<int>(crew.skillLevel.size())) continue;
        std::pair<int, int> &progress = crew.skillLevel[skill];
        // The halving is an integer division done before the multiplication: a second value of 15
        // at level 2 gives 7 * 2 = 14, not 15.
        progress.first = (progress.second / 2) * level;
        matched = true;
    }
    if (!matched) crew.RandomSkills(worldLevel);
    return crew;
}

// An empty name leaves its field untouched. The keyword here is upper-case "RANDOM", unlike the
// lower-case "random" of the crew type, and a random pick that comes back empty stores null.
void FillEquipment(const ResourcesTemplate &resources, ResourceEvent &stuff)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    if (!resources.weapon.empty()) {
        stuff.weapon = resources.weapon == "RANDOM" ? FirstOf(blueprints.GetRandomWeapon(1, true))
                                                    : blueprints.GetWeaponBlueprint(resources.weapon);
    }
    if (!resources.drone.empty()) {
        stuff.drone = resources.drone == "RANDOM" ? FirstOf(blueprints.GetRandomDrone(1, true))
                                                  : blueprints.GetDroneBlueprint(resources.drone);
    }
    if (!resources.augment.empty()) {
        stuff.augment = resources.augment == "RANDOM" ? FirstOf(blueprints.GetRandomAugment(1, true))
                                                      : blueprints.GetAugmentBlueprint(resources.augment);
    }
    if (!resources.system.empty()) stuff.systemId = ShipSystem::NameToSystemId(resources.system);
}

}  // namespace

// A forced index uses up no draw, so forcing also shifts the draws that follow. Callers wrap the
// result: a forced 3 means index 2, which becomes 0 in a list of two.
int EventGenerator::PickIndex()
{
    return forceRandomIndex >= 1 ? forceRandomIndex - 1 : Draw();
}

LocationEvent *EventGenerator::GetBaseEvent(const std::string &eventName, int worldLevel, bool ignoreUnique, int seed)
{
    // This reseeds the generator shared with other draws, so whatever is drawn after the event
    // also continues from this seed. As -1 means no seeding, it cannot be used as a seed itself.
    if (seed != -1) Globals::RNG.SetSeed(static_cast<unsigned int>(seed));
    // A unique template that was used up has left `events`, so until Clear its name counts as
    // unknown here unless a list bears it too. An empty name gives null without a log line.
    if (!events.count(eventName) && !eventLists.count(eventName)) {
        if (!eventName.empty()) zarvel_log("ERROR: Supplied unknown event name: %s\n", eventName.c_str());
        return nullptr;
    }
    // Every attempt draws afresh, so a failed list pick is picked again; a
    // name whose every pick fails must not hang the game.
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        // A failed attempt is not rolled back: texts and unique follow-ups it took stay used until
        // Clear, and the generator has moved on, which is what lets the next attempt turn out
        // differently.
        if (LocationEvent *event = CreateEvent(eventName, worldLevel, ignoreUnique)) return event;
    }
    zarvel_log("ERROR: No event could be made of %s in %d attempts\n", eventName.c_str(), MAX_ATTEMPTS);
    return nullptr;
}

LocationEvent *EventGenerator::GetEvent(const std::string &eventName, int worldLevel, bool ignoreUnique)
{
    return GetBaseEvent(eventName, worldLevel, ignoreUnique, -1);
}

LocationEvent *EventGenerator::GenerateEvent()
{
    if (baseEvents.empty()) return nullptr;
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        // The name is drawn again for each attempt, so one base event that cannot be made does not
        // block the others.
        const std::string &name = baseEvents[Wrap(Draw(), baseEvents.size())];
        if (LocationEvent *event = CreateEvent(name, 0, false)) return event;
    }
    return nullptr;
}

LocationEvent *EventGenerator::CreateEvent(const std::string &eventName, int worldLevel, bool ignoreUnique)
{
    return CreateEventAt(eventName, worldLevel, ignoreUnique, 0);
}

// The name is taken by value because resolving lists overwrites it. The result is null or a
// pointer owned by trashList, where follow-ups land before the event that leads to them.
LocationEvent *EventGenerator::CreateEventAt(std::string eventName, int worldLevel, bool ignoreUnique, int depth)
{
    // Templates whose choices lead back to themselves would recurse until the
    // stack runs out.
    if (depth > MAX_CHOICE_DEPTH) {
        // Depths 0 to 32 are made and 33 is refused. The null makes the parent fail too, and so on
        // up to the first event of the chain.
        zarvel_log("ERROR: Choices lead more than %d events deep at %s\n", MAX_CHOICE_DEPTH, eventName.c_str());
        return nullptr;
    }

    // 1. Lists, possibly of lists.
    int listLevels = 0;
    for (auto list = eventLists.find(eventName); list != eventLists.end(); list = eventLists.find(eventName)) {
        // Drawn before the replacement list is looked up, so both settings use one draw per level;
        // only the wrapping differs when the two lists have different sizes.
        const int index = PickIndex();
        if (Settings::GetDlcEnabled()) {
            // The replacement is only tried for a name that has a plain list as well, and it takes
            // the place of that list instead of adding to it.
            auto replacement = eventLists.find("OVERRIDE_" + eventName);
            if (replacement != eventLists.end()) list = replacement;
        }
        if (list->second.empty() || ++listLevels > MAX_CHOICE_DEPTH) {
            zarvel_log("ERROR: Event list %s is empty or leads back to itself\n", list->first.c_str());
            return nullptr;
        }
        eventName = list->second[Wrap(index, list->second.size())];
    }

    // 2. A used-up unique template is no longer here.
    auto found = events.find(eventName);
    // Null here is an ordinary failure that GetBaseEvent answers with another attempt, so a list
    // can still yield one of its other events.
    if (found == events.end()) return nullptr;
    // The name is copied and the template pointer kept because a follow-up made further down may
    // erase this map entry, which would leave `found` dangling. The template itself is not freed
    // by that.
    const std::string templateName = found->first;
    EventTemplate *const templ = found->second;
    const EventTemplate &t = *templ;
    const ResourcesTemplate &resources = t.resources;

    // 3. Held until it is complete: a failed follow-up, or a fatal data
    // error that unwinds, must not leak it.
    auto event = std::make_unique<LocationEvent>();
    event->planetImage = t.imagePlanet;
    event->spaceImage = t.imageBackground;
    event->fleetPosition = t.fleet;
    event->repair = t.repair;

    // 4. Text, possibly from a text list whose texts are used up in turn.
    EventText text{t.text, "", ""};
    if (t.loadText) {
        const std::string &listName = t.text.data;
        auto list = textLists.find(listName);
        if (list == textLists.end()) {
            zarvel_log("ERROR: Supplied unknown text name: %s\n", listName.c_str());
            // The empty list is stored so that later lookups of this name find it and take the
            // path for a list without texts. In that case the event's text stays the list name it
            // started with.
            list = textLists.emplace(listName, std::vector<EventText>()).first;
        }
        std::vector<EventText> &texts = list->second;
        if (texts.empty()) {
            zarvel_log("Ran out of texts for textlist %s\n", listName.c_str());
        } else {
            const size_t index = Wrap(PickIndex(), texts.size());
            text = texts[index];
            // The last text of a list always stays.
            if (!ignoreUnique && texts.size() > 1) {
                // Text and index are recorded as a pair, before the erase. Clear depends on both
                // vectors having the same order, so one must not be pushed without the other.
                usedTextLists[listName].push_back(text);
                usedTextSlots[listName].push_back(index);
                texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    }
    event->text = text.text;
    if (!text.planet.empty()) event->planetImage = text.planet;
    if (!text.back.empty()) event->spaceImage = text.back;

    // 5. Goods within the budget; the last draw is made and reduced modulo 1
    // all the same, so scrap only needs budget left.
    ResourceEvent &stuff = event->stuff;
    const bool budgeted = resources.items.min != 0 || resources.items.max != 0;
    // Without an item range the budget of 100 lets every roll pass, as the largest modulus is 4.
    // With a budget of 1, fuel passes on one remainder in four, and a gain there leaves nothing
    // for drones, missiles or scrap.
    int budget = budgeted ? resources.items.SelectAmount() : 100;
    TakeWithBudget(4, budget, resources.fuel, stuff.fuel);
    TakeWithBudget(3, budget, resources.drones, stuff.drones);
    TakeWithBudget(2, budget, resources.missiles, stuff.missiles);
    TakeWithBudget(1, budget, resources.scrap, stuff.scrap);

    // 6.
    stuff.crew = resources.crew;
    stuff.cloneable = resources.cloneable;
    stuff.cloneText = resources.cloneText;
    stuff.traitor = resources.crewType == "traitor";
    stuff.removeItem = resources.removeItem;
    stuff.upgradeAmount = resources.upgradeAmount;
    stuff.upgradeId = resources.upgradeId;

    // 7. Crew gained, or the kind of crew lost.
    if (resources.crew > 0) {
        // One blueprint is made however large the crew count is.
        stuff.crewBlue = MakeCrew(resources, worldLevel);
    } else if (resources.crew < 0) {
        stuff.crewType = resources.crewType;
    }

    // 8, 9. Equipment, then the reward, which may overwrite amounts.
    FillEquipment(resources, stuff);
    RewardGenerator::GenerateReward(stuff, t.reward, worldLevel);

    // 10.
    stuff.steal = resources.steal;
    event->quest = t.quest;
    event->unlockShip = t.unlockShip;
    event->unlockShipText = t.unlockShipText;
    event->secretSector = t.secretSector;
    event->store = t.store;
    event->reveal_map = t.reveal_map;
    event->modifyPursuit = t.modifyPursuit;
    event->distressBeacon = t.distressBeacon;

    // 11. The enemy ship, with a seed of its own for its outcomes.
    std::string shipName = t.shipTemplate.shipEventName;
    // Only one level of list is followed here: a name picked from a ship list is looked up
    // directly as a ship. An unknown name leaves the default ship and draws no seed.
    auto shipList = shipTemplateLists.find(shipName);
    if (shipList != shipTemplateLists.end() && !shipList->second.empty()) {
        shipName = shipList->second[Wrap(Draw(), shipList->second.size())];
    }
    auto ship = shipTemplates.find(shipName);
    if (ship != shipTemplates.end()) {
        event->ship = ship->second;
        event->ship.shipSeed = Draw();
        // The event decides hostility, so the value stored with the ship is replaced in this copy.
        event->ship.hostile = t.shipTemplate.hostile;
    }

    // 12. Choices, each follow-up made in turn.
    if (t.choices.empty()) {
        // Gives an event without choices one way out; the null follow-up means that nothing comes
        // after it.
        event->AddChoice(TextString("continue"), nullptr, ChoiceReq(), false);
    }
    for (const EventTemplate::ChoiceTemplate &choice : t.choices) {
        // Follow-ups are built depth first: the whole tree under one choice makes its draws before
        // that choice's text and before the next choice. Reordering this would change events
        // rebuilt from a seed.
        LocationEvent *next = CreateEventAt(choice.eventName, worldLevel, ignoreUnique, depth + 1);
        if (!next) {
            zarvel_log("Null event creation = %s\n", choice.eventName.c_str());
            // One failed follow-up fails the whole event. The unfinished event is freed on return,
            // while follow-ups already made stay in trashList until it is cleared.
            return nullptr;
        }
        TextString choiceText = choice.text;
        if (choice.loadText) {
            const std::string &listName = choice.text.data;
            // Unlike the event's own text, a choice text is a plain draw that ignores the forced
            // index and stays in its list, so it can turn up again.
            auto list = textLists.find(listName);
            if (list == textLists.end()) {
                zarvel_log("ERROR: Supplied unknown text name: %s\n", listName.c_str());
                // The lines below use `list` without another check, so they rely on this call not
                // returning.
                RaiseDataError(("unknown text list " + listName + " in a choice of " + t.eventName).c_str());
            }
            // A list emptied by an unknown name elsewhere has nothing to give.
            if (!list->second.empty()) choiceText = list->second[Wrap(Draw(), list->second.size())].text;
        }
        event->AddChoice(choiceText, next, choice.requirement, choice.hiddenReward);
    }

    // 13. Boarders; a reversed range has no size to draw from.
    event->environment = t.environmentFlag;
    event->environmentTarget = t.environmentTarget;
    event->boarders = t.boarders;
    BoardingEvent &boarders = event->boarders;
    if (boarders.amount == -1) {
        const int span = boarders.max - boarders.min + 1;
        // Drawn even when the range is reversed, to keep the number of draws the same. For 2 to 4
        // the span is 3, so a draw of 7 gives 2 + 1 = 3.
        const int r = Draw();
        boarders.amount = span > 0 ? boarders.min + r % span : boarders.min;
    }

    // 14, 15.
    event->statusEffects = t.statusEffects;
    if (event->environment == ENV_STORM) {
        // A storm brings the nebula effect as well, and both are added after the template's own
        // effects.
        event->statusEffects.push_back(StatusEffect::GetStormEffect());
        event->statusEffects.push_back(StatusEffect::GetNebulaEffect());
    } else if (event->environment == ENV_NEBULA) {
        event->statusEffects.push_back(StatusEffect::GetNebulaEffect());
    }
    event->damage = t.damage;

    // 16, 17.
    event->eventName = t.eventName;
    // Looked up again: a follow-up may have used up this very template.
    if (t.unique && !ignoreUnique && events.erase(templateName)) usedEvents[templateName] = templ;
    // The vector may move its pointers as it grows, but the event stays at its place on the heap,
    // so pointers handed out earlier remain valid.
    trashList.push_back(std::move(event));
    return trashList.back().get();
}

ShipEvent EventGenerator::GetShipEvent(const std::string &name)
{
    auto found = shipTemplates.find(name);
    return found == shipTemplates.end() ? ShipEvent() : found->second;
}

SectorDescription EventGenerator::GetSectorDescription(const std::string &type, int sector)
{
    auto names = baseSectors.find(type);
    if (names == baseSectors.end()) {
        zarvel_log("INVALID SECTOR TYPE! %s\n", type.c_str());
        return SectorDescription();
    }
    // A copy, because the filter below removes names that must remain available to later calls.
    std::vector<std::string> candidates = names->second;
    if (Settings::GetDlcEnabled()) {
        auto replacement = baseSectors.find("OVERRIDE_" + type);
        if (replacement != baseSectors.end()) candidates = replacement->second;
    }
    std::erase_if(candidates, [&](const std::string &name) {
        auto stored = sectors.find(name);
        // A minimum of 3 rules a description out for sectors 0 to 2. Names without a stored
        // description pass the filter and end in the default below if picked.
        return stored != sectors.end() && (stored->second.minSector > sector || stored->second.used);
    });
    if (candidates.empty()) {
        zarvel_log("ERROR: No sector of type %s is left for sector %d, returning the default\n", type.c_str(), sector);
        return SectorDescription();
    }
    const std::string &pick = candidates[Wrap(Draw(), candidates.size())];
    auto stored = sectors.find(pick);
    if (stored != sectors.end() && stored->second.unique) stored->second.used = true;
    if (stored == sectors.end() || stored->second.names.empty()) {
        zarvel_log("ERROR: Sector %s has no names, returning the default\n", pick.c_str());
        return SectorDescription();
    }
    SectorDescription &description = stored->second;
    // Copied before a name is removed, so the result still carries the full name lists while the
    // stored description loses the one used.
    SectorDescription result = description;
    const size_t index = Wrap(Draw(), description.names.size());
    result.name = description.names[index];
    // Short names belong to long names by index; where the short list ends early, the long name
    // serves for both.
    result.shortName = index < description.shortNames.size() ? description.shortNames[index] : result.name;
    // Later sectors of this kind get other names.
    if (description.names.size() > 1) {
        // The last name is never removed, so a description that can be drawn repeatedly does not
        // run out. The short name at the same index goes too, which keeps the two lists aligned.
        description.names.erase(description.names.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < description.shortNames.size()) {
            description.shortNames.erase(description.shortNames.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    return result;
}

SectorDescription EventGenerator::GetSpecificSector(const std::string &name)
{
    auto found = sectors.find(name);
    if (found == sectors.end()) {
        zarvel_log("No such sector name %s, returning default STANDARD_SPACE\n", name.c_str());
        return sectors["STANDARD_SPACE"];
    }
    const SectorDescription &description = found->second;
    if (description.names.empty()) {
        zarvel_log("ERROR: Sector %s has no names, returning the default\n", name.c_str());
        return SectorDescription();
    }
    SectorDescription result = description;
    // Takes the first name without a draw, removes nothing and does not mark the sector used, so
    // the call has no effect on later picks.
    result.name = description.names.front();
    result.shortName = description.shortNames.empty() ? result.name : description.shortNames.front();
    return result;
}

std::vector<SectorDescription> EventGenerator::GetSectorDescriptions()
{
    std::vector<SectorDescription> all;
    for (const auto &[name, description] : sectors) all.push_back(description);
    return all;
}

TextString EventGenerator::GetTextFromList(const std::string &listName)
{
    auto list = textLists.find(listName);
    if (list == textLists.end() || list->second.empty()) return TextString();
    // Honours the forced index but leaves the text in its list, so the same text can be returned
    // again.
    return list->second[Wrap(PickIndex(), list->second.size())].text;
}

std::string EventGenerator::GetImageFromList(const std::string &imageList)
{
    auto list = imageLists.find(imageList);
    if (list == imageLists.end() || list->second.empty()) return std::string();
    return list->second[Wrap(Draw(), list->second.size())];
}

void EventGenerator::Clear()
{
    // Each text goes back where it was taken from, the last taken first, so
    // every map draws from the pools in the order they were read: a sector
    // drawn again (on loading) or a later run in the program reads the same
    // texts from the same seed.
    for (auto &[name, used] : usedTextLists) {
        std::vector<EventText> &texts = textLists[name];
        const std::vector<size_t> &slots = usedTextSlots[name];
        // Going backwards undoes each removal exactly. From A B C D, taking index 1 twice removes
        // B, then C; putting C back at 1 gives A C D, and B at 1 gives A B C D. Forward order
        // would end in A C B D.
        for (size_t i = used.size(); i-- > 0;) {
            // The limit keeps the insert position within the list if it has become shorter; a text
            // without a recorded slot goes to the front.
            const size_t slot = i < slots.size() ? std::min(slots[i], texts.size()) : 0;
            texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(slot), used[i]);
        }
    }
    usedTextLists.clear();
    usedTextSlots.clear();
    for (const auto &[name, event] : usedEvents) events[name] = event;
    usedEvents.clear();
    // Ends the life of each event handed out so far, so callers must have dropped their pointers
    // by now.
    trashList.clear();
}

void EventGenerator::ClearSectorData()
{
    // Clear does not undo used marks or removed sector names. They vanish only with the tables,
    // which must then be filled again before sectors can be drawn.
    sectors.clear();
    baseSectors.clear();
}

void EventGenerator::Cleanup()
{
    trashList.clear();
    events.clear();
    // Used-up templates and texts go with the tables: a later restore must
    // not bring back templates the parser has freed.
    usedEvents.clear();
    usedTextLists.clear();
    usedTextSlots.clear();
    textLists.clear();
    baseEvents.clear();
    eventLists.clear();
    shipTemplateLists.clear();
    shipTemplates.clear();
}

void EventGenerator::InitStatistics()
{
    shipsCreated = 0;
    // Only these keys are reset, and "EVENT" has a resource total but no counter among the event
    // types.
    for (const char *name : {"DESTROYED", "ESCAPED", "SURRENDER", "CREW", "EVENT"}) {
        resourcesCollected[name] = ResourceEvent();
    }
    for (const char *name : {"ESCAPED", "DESTROYED", "SURRENDER", "CREW"}) eventTypesCreated[name] = 0;
}
