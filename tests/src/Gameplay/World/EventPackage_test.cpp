// labels: unit
// The package's own event documents through the real parser and generator:
// every event and list can be made at every world level without a fault
// logged, and what a run can reach covers every form of event the generator
// knows.
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include "sysdep/sys-files.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include "real_package.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace EventPackage_test {

namespace {

// Loads the event and sector documents into the process-wide parser and generator for each test,
// then checks them in two ways: by asking the generator for concrete events, and by walking the
// parsed templates as a graph. The walks start at sectors or fixed names, follow lists, choices
// and ship outcomes, and remember the names they have seen so that loops end. What they find is
// compared with tables of names and forms kept in the tests, so renaming an event in the documents
// means changing those tables too. Messages logged along the way land in this vector, which is
// cleared wherever a new stretch of work has to be judged on its own.
std::vector<std::string> logged;

// The sink is a plain function without captures, which is why the messages go to a variable at
// namespace scope. Each text is copied into a string, so the caller's buffer may change
// afterwards; it must not be null.
void collect(const char *message)
{
    logged.push_back(message);
}

class EventPackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    // The order matters: the package has to be open before text, blueprints or events are read
    // from it. A fatal assertion here skips the test body, but GoogleTest still calls TearDown.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        rc.LoadText();
        Globals::Library.SetLanguage("");
        real_package::load_blueprints();
        // The sink goes in only after text and blueprints are loaded, so the check for an empty
        // log below covers the parsing of events and sectors and nothing earlier.
        SetLogSink(collect);
        logged.clear();
        parser.AddAllEvents();
        // The loaded buffer is owned here and released with delete[] after parsing. The null check
        // stands between the two so that a failed load stops the setup instead of reaching the
        // parser.
        char *sectors = rc.LoadFile("data/sector_data.xml");
        ASSERT_NE(sectors, nullptr);
        parser.AddEvents(generator, sectors, "data/sector_data.xml");
        delete[] sectors;
        // The streamed part runs only when the check fails, so front() is not called on an empty
        // vector. Only the first message is shown, and the test goes on.
        EXPECT_TRUE(logged.empty()) << logged.front();
        Globals::RNG.SetUseSysRand(true);
        // Starting every test from the same seed keeps its random picks independent of whichever
        // tests ran before it.
        Globals::RNG.SetSeed(5);
        Settings::SetDifficulty(1);
    }
    // Undoes the setup on the shared objects, since the next test fills the same ones again. It
    // also runs after a setup that stopped halfway, so each step has to cope with state that was
    // never filled.
    void TearDown() override
    {
        generator.Cleanup();
        generator.ClearSectorData();
        parser.OnCleanup();
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::Library.Clear();
        // EveryEventAtEveryWorldLevel ends with this setting switched on, so it must be reset here
        // or later tests would start with it enabled.
        Settings::SetDlcEnabled(false);
        Globals::RNG.SetUseSysRand(false);
        SetLogSink(nullptr);
        real_package::close();
    }

    // These are references to global objects, not copies: whatever a test changes through them
    // outlives the fixture unless TearDown resets it.
    ResourceControl &rc = ResourceControl::GlobalResources;
    EventsParser &parser = EventsParser::Parser;
    EventGenerator &generator = EventGenerator::Generator;
};

TEST_F(EventPackageTest, EveryEventAtEveryWorldLevel)
{
    // Event and list names are copied out first, so the loops below do not iterate over the
    // generator's own maps while it is making events. Both kinds go through the same call, since
    // GetBaseEvent is given either.
    std::vector<std::string> names;
    for (const auto &[name, event] : generator.events) names.push_back(name);
    for (const auto &[name, list] : generator.eventLists) names.push_back(name);
    for (bool advanced : {false, true}) {
        Settings::SetDlcEnabled(advanced);
        for (int level = 0; level <= 9; ++level) {
            for (const std::string &name : names) {
                // Clearing before each name ties every message to the event that caused it;
                // without this, one bad event would be reported again for all names after it.
                logged.clear();
                const LocationEvent *event = generator.GetBaseEvent(name, level, true, -1);
                // A non-fatal check, so a single run reports every failing name and level instead
                // of stopping at the first.
                EXPECT_NE(event, nullptr) << name << " at level " << level;
                for (const std::string &line : logged) ADD_FAILURE() << name << " at level " << level << ": " << line;
            }
            // The returned pointers are only compared with null and not kept, so nothing here
            // still refers to the made events when they are cleared.
            generator.Clear();
        }
    }
}

// The forms of event a run should meet, tallied over everything a sector can
// lead to: its event lists (with their advanced-content replacements), the
// choices' follow-ups and the outcomes of the ships met.
TEST_F(EventPackageTest, ReachableContentCoversEveryForm)
{
    std::set<std::string> reached;
    std::set<std::string> forms;
    // Held in a std::function because the lambda calls itself through the captured reference,
    // which a variable declared with auto could not do in its own initializer.
    std::function<void(const std::string &)> reach = [&](const std::string &name) {
        // The name is marked before its contents are walked, so an event whose choice leads back
        // to it stops at the second call. Empty names stand for a choice or outcome that leads to
        // no event.
        if (name.empty() || !reached.insert(name).second) return;
        if (auto list = generator.eventLists.find(name); list != generator.eventLists.end()) {
            // Only members that are events themselves are sorted into unique or plain; a nested
            // list is neither, though it is still walked. The form needs both kinds in one list:
            // two unique members alone do not count.
            bool unique = false, plain = false;
            for (const std::string &member : list->second) {
                auto t = generator.events.find(member);
                if (t != generator.events.end()) (t->second->unique ? unique : plain) = true;
                reach(member);
            }
            if (unique && plain) forms.insert("unique event in a list");
            if (generator.eventLists.count("OVERRIDE_" + name)) {
                forms.insert("override list");
                reach("OVERRIDE_" + name);
            }
        }
        // There is no return after the list branch, so a name that is both a list and an event has
        // both looked at. A name that is neither ends here without a failure.
        auto found = generator.events.find(name);
        if (found == generator.events.end()) return;
        const EventTemplate &t = *found->second;
        const ResourcesTemplate &r = t.resources;
        // A list with a single text always reads the same, so at least two entries are needed to
        // show that a choice of texts occurs.
        if (t.loadText && generator.textLists[t.text.data].size() >= 2) forms.insert("text list");
        // Builds a key such as "reward fuel 2", which must match, letter for letter, the strings
        // put into wanted below. A negative level means no reward is recorded.
        if (t.reward.level >= 0) forms.insert("reward " + t.reward.reward + " " + std::to_string(t.reward.level));
        // The sign decides the meaning: above zero crew join, below zero crew are lost, and zero
        // leaves the crew alone. Race, name and skills are therefore looked at only when crew
        // join.
        if (r.crew > 0) {
            forms.insert(r.crewType == "random" ? "random crew" : "crew of a race");
            if (!r.crewName.data.empty()) forms.insert("named crew");
            if (!r.crewSkills.empty()) forms.insert("crew with skills");
        }
        if (r.crew < 0) forms.insert("crew lost");
        if (r.weapon == "RANDOM") forms.insert("random weapon");
        if (r.drone == "RANDOM") forms.insert("random drone");
        if (r.augment == "RANDOM") forms.insert("random augment");
        if (!r.system.empty()) forms.insert("system");
        if (r.upgradeAmount > 0) forms.insert("upgrade");
        if (!r.removeItem.empty()) forms.insert("item removed");
        if (r.steal) forms.insert("steal");
        // An amount of -1 leaves the number to min and max. With min 2 and max 4 the form counts;
        // with 3 and 3 there is no range and it does not.
        if (t.boarders.amount == -1 && t.boarders.max > t.boarders.min) forms.insert("boarders in a range");
        if (!t.statusEffects.empty()) forms.insert("status effect");
        if (!t.damage.empty()) forms.insert("damage");
        for (const EventTemplate::ChoiceTemplate &choice : t.choices) {
            const ChoiceReq &req = choice.requirement;
            if (!req.object.empty()) forms.insert("choice req");
            if (req.min_level != 1) forms.insert("choice lvl");
            // 2147483647 is the largest 32-bit signed integer, so a max_level with that value sets
            // no upper limit and does not count as the form.
            if (req.max_level != 2147483647) forms.insert("choice max_lvl");
            if (req.max_group != -1) forms.insert("choice max_group");
            if (!req.blue) forms.insert("choice not blue");
            if (choice.hiddenReward) forms.insert("choice hidden");
            if (choice.loadText) forms.insert("choice text list");
            reach(choice.eventName);
        }
        const std::string &shipName = t.shipTemplate.shipEventName;
        auto ships = generator.shipTemplateLists.find(shipName);
        // A single ship is wrapped in a vector of one, so the loop below handles lists and single
        // ships alike. An event without a ship gives one empty name, which the lookup then skips.
        const std::vector<std::string> members =
            ships != generator.shipTemplateLists.end() ? ships->second : std::vector<std::string>{shipName};
        for (const std::string &member : members) {
            auto ship = generator.shipTemplates.find(member);
            if (ship == generator.shipTemplates.end()) continue;
            const ShipEvent &s = ship->second;
            // All five outcomes must be named by the same ship; five ships with one outcome each
            // would not satisfy the form.
            const bool all = !s.surrender.empty() && !s.escape.empty() && !s.destroyed.empty() && !s.deadCrew.empty() &&
                             !s.gotaway.empty();
            if (all && ships != generator.shipTemplateLists.end()) forms.insert("ship list with all outcomes");
            for (const std::string *outcome : {&s.surrender, &s.escape, &s.destroyed, &s.deadCrew, &s.gotaway}) {
                reach(*outcome);
            }
        }
    };
    // Every sector in the generator is a starting point here, whether or not a run can offer it,
    // and the counts are ignored. ReachableEvents below is stricter about sectors, but also
    // follows first events and quests.
    for (const auto &[name, sector] : generator.sectors) {
        for (const auto &[event, count] : sector.eventCounts) reach(event);
    }

    // These strings are compared with those inserted during the walk, so a form has to be reworded
    // in both places at once.
    std::vector<std::string> wanted = {
        "text list", "unique event in a list", "override list", "random crew", "crew of a race", "named crew",
        "crew with skills", "crew lost", "random weapon", "random drone", "random augment", "system", "upgrade",
        "item removed", "steal", "boarders in a range", "status effect", "damage", "choice req", "choice lvl",
        "choice max_lvl", "choice max_group", "choice not blue", "choice hidden", "choice text list",
        "ship list with all outcomes"};
    // Thirteen kinds at levels 0 to 3 add 52 entries, from "reward standard 0" to "reward augment
    // 3", to the 26 forms above.
    for (const char *kind : {"standard", "stuff", "scrap_only", "fuel", "missiles", "droneparts", "fuel_only",
                             "missiles_only", "droneparts_only", "item", "weapon", "drone", "augment"}) {
        for (int level = 0; level <= 3; ++level) wanted.push_back(std::string("reward ") + kind + " " + std::to_string(level));
    }
    for (const std::string &form : wanted) EXPECT_TRUE(forms.count(form)) << "no reachable event has: " << form;
}

// The events a run can meet: from the first sector, every sector the three
// sector kinds offer (with their advanced-content replacements) and the last
// sector, through lists, choices, quests and the outcomes of the ships met;
// the hidden sector only when a reachable event leads there.  `byName` are
// the events the game itself asks for during a run.
std::set<std::string> ReachableEvents(const EventGenerator &g, const std::vector<std::string> &byName)
{
    // Holds every name the walk has tried, including list names and names for which no event
    // exists. A caller that needs a real event must also look the name up in the generator's
    // events.
    std::set<std::string> reached;
    bool secret = false;
    std::function<void(const std::string &)> reach = [&](const std::string &name) {
        if (name.empty() || !reached.insert(name).second) return;
        if (auto list = g.eventLists.find(name); list != g.eventLists.end()) {
            for (const std::string &member : list->second) reach(member);
            // Tried without checking that such a list exists: an unknown name is added to the set
            // and leads nowhere.
            reach("OVERRIDE_" + name);
        }
        auto found = g.events.find(name);
        if (found == g.events.end()) return;
        const EventTemplate &t = *found->second;
        // Once set, the flag stays set for the rest of the walk, whatever later events say. It is
        // read only after all other starting points are done.
        secret = secret || t.secretSector;
        reach(t.quest);
        for (const EventTemplate::ChoiceTemplate &choice : t.choices) reach(choice.eventName);
        const std::string &ship = t.shipTemplate.shipEventName;
        auto list = g.shipTemplateLists.find(ship);
        // One arm of the conditional is a stored list and the other a new vector, so the result is
        // a temporary copy, which the range-for keeps alive until the loop ends.
        for (const std::string &member : list != g.shipTemplateLists.end() ? list->second : std::vector<std::string>{ship}) {
            auto s = g.shipTemplates.find(member);
            if (s == g.shipTemplates.end()) continue;
            for (const std::string *outcome : {&s->second.surrender, &s->second.escape, &s->second.destroyed,
                                               &s->second.deadCrew, &s->second.gotaway}) {
                reach(*outcome);
            }
        }
    };
    // A given start replaces the sector's own first event, and an empty one keeps it. A sector the
    // generator does not know is skipped silently, so a misspelt name shows up only as events that
    // are not reachable.
    auto sector = [&](const std::string &name, const std::string &start) {
        auto found = g.sectors.find(name);
        if (found == g.sectors.end()) return;
        reach(start.empty() ? found->second.firstEvent : start);
        for (const auto &[event, count] : found->second.eventCounts) reach(event);
    };
    sector("STANDARD_SPACE", "");
    for (const char *kind : {"CIVILIAN", "HOSTILE", "NEBULA", "OVERRIDE_CIVILIAN", "OVERRIDE_HOSTILE", "OVERRIDE_NEBULA"}) {
        auto members = g.baseSectors.find(kind);
        if (members == g.baseSectors.end()) continue;
        for (const std::string &member : members->second) sector(member, "");
    }
    sector("FINAL", "LAST_STAND_START");
    for (const std::string &name : byName) reach(name);
    // This has to stay last, because the events named in byName can also set the flag.
    if (secret) sector("CRYSTAL_HOME", "");
    return reached;
}

// Negative damage is repair. Only the repairs are added up, without subtracting real damage:
// amounts of -5, 3 and -2 give 7, not 4.
int Heal(const EventTemplate &t)
{
    int heal = 0;
    for (const EventDamage &d : t.damage) heal += d.amount < 0 ? -d.amount : 0;
    return heal;
}

// One single entry must meet all the conditions, and both ends of the system range are included.
// The table below uses 0 to 15 for named systems, 17 for the reactor, 18 for a random system and
// 19 for a random room, so an entry with system 18 does not match the range 0 to 15.
bool Damages(const EventTemplate &t, int lowSystem, int highSystem, int effect)
{
    for (const EventDamage &d : t.damage) {
        if (d.amount > 0 && d.system >= lowSystem && d.system <= highSystem && d.effect == effect) return true;
    }
    return false;
}

// The target must be equal, so an effect on TARGET_ALL does not satisfy a check for TARGET_PLAYER.
// The default range runs up to 17 and so takes in the reactor, as well as 16, which the table uses
// for every system.
bool Status(const EventTemplate &t, int type, int target, int lowSystem = 0, int highSystem = 17)
{
    for (const StatusEffect &e : t.statusEffects) {
        if (e.type == type && e.target == target && e.system >= lowSystem && e.system <= highSystem) return true;
    }
    return false;
}

// Every outcome an event or an encounter can have is met on the way through a
// run: for each, an event of the package that produces it, reachable from the
// sectors of a run.
TEST_F(EventPackageTest, ARunCanMeetEveryOutcome)
{
    // These two events are given as starting points, so they are reachable by definition; their
    // rows below test that they exist and carry a text.
    const std::set<std::string> reached = ReachableEvents(generator, {"STALEMATE_SURRENDER", "CREW_STUCK"});
    // The ship an event brings; of a ship list, its first member.
    auto ship = [&](const EventTemplate &t) -> const ShipEvent * {
        std::string name = t.shipTemplate.shipEventName;
        if (auto list = generator.shipTemplateLists.find(name); list != generator.shipTemplateLists.end()) {
            name = list->second.empty() ? std::string() : list->second.front();
        }
        // The result points into the generator's own map and is null when the event brings no
        // known ship, so callers test it before use.
        auto s = generator.shipTemplates.find(name);
        return s == generator.shipTemplates.end() ? nullptr : &s->second;
    };
    auto outcome = [&](const std::string ShipEvent::*name) {
        // The member pointer is copied because it is a parameter that is gone once outcome
        // returns, while the predicate is called later. The helper ship and the set reached
        // outlive the rows, so references to them are enough.
        return [&, name](const EventTemplate &t) {
            const ShipEvent *s = ship(t);
            // Both lookups are needed, since reached also contains names that have no event. The
            // ship must be hostile as well.
            return s && t.shipTemplate.hostile && generator.events.count(s->*name) && reached.count(s->*name);
        };
    };
    using D = EventDamage;
    using S = StatusEffect;
    struct Row {
        const char *outcome;
        const char *event;
        std::function<bool(const EventTemplate &)> holds;
    };
    // The predicates read the parsed templates, not events made from them, so their answers do not
    // depend on random picks. One event may serve several rows, each testing a different side of
    // it.
    const Row rows[] = {
        {"a named system burns", "ZV_COOLANT_FIRE", [](auto &t) { return Damages(t, 0, 15, D::TYPE_FIRE); }},
        {"a named system is breached", "ZV_COOLANT_VENTED", [](auto &t) { return Damages(t, 0, 15, D::TYPE_BREACH); }},
        {"a random system burns and is breached", "ZV_DRIFTING_MINE", [](auto &t) { return Damages(t, 18, 18, D::TYPE_BOTH); }},
        {"a random system burns or is breached", "ZV_SNAGGED_CABLE_CUT", [](auto &t) { return Damages(t, 18, 18, D::TYPE_RANDOM); }},
        {"a random room is breached", "ZV_MICROMETEORS", [](auto &t) { return Damages(t, 19, 19, D::TYPE_BREACH); }},
        {"a random room burns or is breached", "ZV_SOLAR_FLARE", [](auto &t) { return Damages(t, 19, 19, D::TYPE_RANDOM); }},
        {"the reactor's blow goes to the hull", "ZV_REACTOR_HICCUP", [](auto &t) { return Damages(t, 17, 17, D::TYPE_NONE); }},
        {"a full repair, for a badly damaged ship", "REPAIR_STATION_FULL", [](auto &t) { return Heal(t) >= 20; }},
        {"a partial repair, for any damaged ship", "REPAIR_STATION_PATCH", [](auto &t) { return Heal(t) > 0 && Heal(t) < 10; }},
        {"no repair, for any ship", "REPAIR_STATION_LEAVE", [](auto &t) { return t.damage.empty(); }},
        {"boarders cut through the hull", "ZV_HULL_CUTTERS", [](auto &t) { return t.boarders.amount > 0 && t.boarders.breach; }},
        {"boarders come aboard without a breach", "ZV_SILENT_BOARDERS_FIGHT",
         [](auto &t) { return t.boarders.max > 0 && !t.boarders.breach; }},
        {"power lost on the player", "ZV_SOLAR_FLARE", [](auto &t) { return Status(t, S::TYPE_LOSS, S::TARGET_PLAYER); }},
        {"power lost on the enemy, every system", "ZV_JAMMING_BUOY",
         [&](auto &t) { return ship(t) && Status(t, S::TYPE_LOSS, S::TARGET_ENEMY, 16, 16); }},
        {"power limited on the player", "ZV_GRAVITY_SHEAR", [](auto &t) { return Status(t, S::TYPE_LIMIT, S::TARGET_PLAYER); }},
        {"power limited on both ships", "ZV_DAMPING_FIELD",
         [&](auto &t) { return ship(t) && Status(t, S::TYPE_LIMIT, S::TARGET_ALL); }},
        {"the reactor divided on both ships", "ZV_STATIC_FRONT", [](auto &t) { return Status(t, S::TYPE_DIVIDE, S::TARGET_ALL, 17, 17); }},
        {"the reactor cleared on the player", "ZV_STATIC_FRONT_GROUNDED",
         [](auto &t) { return Status(t, S::TYPE_CLEAR, S::TARGET_PLAYER, 17, 17); }},
        {"the reactor short of power", "ZV_REACTOR_HICCUP", [](auto &t) { return Status(t, S::TYPE_LOSS, S::TARGET_PLAYER, 17, 17); }},
        {"crew lost for good", "ZV_SNAPPED_TETHER_LOST",
         [](auto &t) { return t.resources.crew < 0 && !t.resources.cloneable && t.resources.crewType != "traitor"; }},
        {"crew lost, cloned without a word", "ZV_SPORE_FEVER",
         [](auto &t) { return t.resources.crew < 0 && t.resources.cloneable && t.resources.cloneText.data.empty(); }},
        {"crew lost, cloned with a text", "ZV_RADIATION_LEAK_SEALED",
         [](auto &t) { return t.resources.crew < 0 && t.resources.cloneable && !t.resources.cloneText.data.empty(); }},
        {"crew lost to a traitor", "ZV_INFORMANT_REVEALED",
         [](auto &t) { return t.resources.crew < 0 && t.resources.crewType == "traitor"; }},
        {"an item removed", "ZV_SURPLUS_DEPOT_DRONE", [](auto &t) { return !t.resources.removeItem.empty(); }},
        {"a system upgraded", "ZV_MECHANIC_UPGRADE",
         [](auto &t) { return t.resources.upgradeAmount > 0 && t.resources.upgradeId >= 0 && t.resources.upgradeId <= 15; }},
        {"the reactor upgraded", "ZV_REACTOR_TUNER_REACTOR",
         [](auto &t) { return t.resources.upgradeAmount > 0 && t.resources.upgradeId == 17; }},
        {"a system installed", "ZV_SALVAGE_YARD_TELEPORTER", [](auto &t) { return t.resources.system == "teleporter"; }},
        {"a clone bay installed", "ZV_SALVAGE_YARD_CLONEBAY", [](auto &t) { return t.resources.system == "clonebay"; }},
        {"a medical bay installed", "ZV_MECHANIC_MEDBAY", [](auto &t) { return t.resources.system == "medbay"; }},
        {"a subsystem installed", "ZV_SALVAGE_YARD_SENSORS", [](auto &t) { return t.resources.system == "sensors"; }},
        {"a store", "ZV_STORE", [](auto &t) { return t.store; }},
        {"a store opened by a choice", "ZV_SMUGGLER_WARES", [](auto &t) { return t.store; }},
        {"a quest", "ZV_HAULER_VETERAN_ERRAND", [&](auto &t) { return generator.events.count(t.quest) && reached.count(t.quest); }},
        {"a ship unlocked", "ZV_HAULER_YARD", [](auto &t) { return t.unlockShip >= 0 && t.unlockShip <= 9; }},
        {"the hidden sector", "ZV_GLASS_CHIME_TRACED", [](auto &t) { return t.secretSector; }},
        {"a ship unlocked in the hidden sector", "ZV_GLASS_CRADLE", [](auto &t) { return t.unlockShip >= 0 && t.unlockShip <= 9; }},
        {"the decoy buoys given", "ZV_SMUGGLER_BUOYS", [](auto &t) { return t.resources.augment == "FLEET_DISTRACTION"; }},
        {"a surrender offered below a hull threshold", "ZV_SMUGGLER_AMBUSH",
         [&](auto &t) { return outcome(&ShipEvent::surrender)(t) && ship(t)->surrenderThreshold.max > 0; }},
        {"an escape below a hull threshold, after a charge", "ZV_SMUGGLER_AMBUSH",
         [&](auto &t) {
             // The outcome check comes first because it is false when there is no ship; only then
             // may the pointer be dereferenced for the threshold and the timer.
             return outcome(&ShipEvent::escape)(t) && ship(t)->escapeThreshold.max > 0 && ship(t)->escapeTimer > 0;
         }},
        {"an enemy that got away", "ZV_SMUGGLER_AMBUSH", outcome(&ShipEvent::gotaway)},
        {"an enemy destroyed", "ZV_SMUGGLER_AMBUSH", outcome(&ShipEvent::destroyed)},
        {"an enemy crew dead", "ZV_SMUGGLER_AMBUSH", outcome(&ShipEvent::deadCrew)},
        {"a stalemate called off", "STALEMATE_SURRENDER", [](auto &t) { return !t.text.data.empty(); }},
        {"a boarding party brought home", "CREW_STUCK", [](auto &t) { return !t.text.data.empty(); }},
    };
    for (const Row &row : rows) {
        auto event = generator.events.find(row.event);
        if (event == generator.events.end()) {
            ADD_FAILURE() << row.outcome << ": no event " << row.event;
            // Moving on here avoids dereferencing the end iterator, and the remaining rows are
            // still checked.
            continue;
        }
        // Reachability and effect are checked separately, so the message tells whether the way to
        // the event is broken or the event itself has changed.
        EXPECT_TRUE(reached.count(row.event)) << row.outcome << ": " << row.event << " is not reachable in a run";
        EXPECT_TRUE(row.holds(*event->second)) << row.outcome << ": " << row.event << " does not produce it";
    }
}

// The fleet goes the way an event's words say: a negative change to the
// pursuit holds it back, a positive one speeds it on.  Every event that moves
// the fleet is listed here with what its text tells, so a new one is judged
// too.
TEST_F(EventPackageTest, TheFleetMovesAsTheWordsSay)
{
    enum Way { HELD_BACK, HASTENED };
    const std::map<std::string, Way> told = {
        {"ZV_INFORMANT_FOOLED", HELD_BACK},  // it heads the wrong way
        {"ZV_INFORMANT_IGNORED", HASTENED},  // its signals grow stronger
        {"ZV_PATROL_PAID", HELD_BACK},       // it is sent a false heading
        {"ZV_SMUGGLER_GOTAWAY", HASTENED},   // your heading is sold to it
        {"ZV_TRADER_ROB", HASTENED},         // the trader flees to tell it
    };
    // Goes through all events in the generator, reachable or not, so an event that moves the fleet
    // needs an entry in told even if no sector leads to it.
    for (const auto &[name, event] : generator.events) {
        if (event->modifyPursuit == 0) continue;
        const auto entry = told.find(name);
        if (entry == told.end()) {
            ADD_FAILURE() << name << " moves the fleet by " << event->modifyPursuit << ", and is not judged here";
            continue;
        }
        // Only the sign is compared: a change of -1 must be listed as HELD_BACK and a change of 2
        // as HASTENED, while the size does not matter.
        EXPECT_EQ(event->modifyPursuit > 0 ? HASTENED : HELD_BACK, entry->second) << name;
    }
    // The check in the other direction: an entry whose event was renamed or removed would go
    // unnoticed by the loop above.
    for (const auto &[name, way] : told) EXPECT_TRUE(generator.events.count(name)) << "no event " << name;
}

}  // namespace

}  // namespace EventPackage_test
