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

namespace {

std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

class EventPackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        rc.LoadText();
        Globals::Library.SetLanguage("");
        real_package::load_blueprints();
        SetLogSink(collect);
        logged.clear();
        parser.AddAllEvents();
        char *sectors = rc.LoadFile("data/sector_data.xml");
        ASSERT_NE(sectors, nullptr);
        parser.AddEvents(generator, sectors, "data/sector_data.xml");
        delete[] sectors;
        EXPECT_TRUE(logged.empty()) << logged.front();
        Globals::RNG.SetUseSysRand(true);
        Globals::RNG.SetSeed(5);
        Settings::SetDifficulty(1);
    }
    void TearDown() override
    {
        generator.Cleanup();
        generator.ClearSectorData();
        parser.OnCleanup();
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::Library.Clear();
        Settings::SetDlcEnabled(false);
        Globals::RNG.SetUseSysRand(false);
        SetLogSink(nullptr);
        real_package::close();
    }

    ResourceControl &rc = ResourceControl::GlobalResources;
    EventsParser &parser = EventsParser::Parser;
    EventGenerator &generator = EventGenerator::Generator;
};

TEST_F(EventPackageTest, EveryEventAtEveryWorldLevel)
{
    std::vector<std::string> names;
    for (const auto &[name, event] : generator.events) names.push_back(name);
    for (const auto &[name, list] : generator.eventLists) names.push_back(name);
    for (bool advanced : {false, true}) {
        Settings::SetDlcEnabled(advanced);
        for (int level = 0; level <= 9; ++level) {
            for (const std::string &name : names) {
                logged.clear();
                const LocationEvent *event = generator.GetBaseEvent(name, level, true, -1);
                EXPECT_NE(event, nullptr) << name << " at level " << level;
                for (const std::string &line : logged) ADD_FAILURE() << name << " at level " << level << ": " << line;
            }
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
    std::function<void(const std::string &)> reach = [&](const std::string &name) {
        if (name.empty() || !reached.insert(name).second) return;
        if (auto list = generator.eventLists.find(name); list != generator.eventLists.end()) {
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
        auto found = generator.events.find(name);
        if (found == generator.events.end()) return;
        const EventTemplate &t = *found->second;
        const ResourcesTemplate &r = t.resources;
        if (t.loadText && generator.textLists[t.text.data].size() >= 2) forms.insert("text list");
        if (t.reward.level >= 0) forms.insert("reward " + t.reward.reward + " " + std::to_string(t.reward.level));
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
        if (t.boarders.amount == -1 && t.boarders.max > t.boarders.min) forms.insert("boarders in a range");
        if (!t.statusEffects.empty()) forms.insert("status effect");
        if (!t.damage.empty()) forms.insert("damage");
        for (const EventTemplate::ChoiceTemplate &choice : t.choices) {
            const ChoiceReq &req = choice.requirement;
            if (!req.object.empty()) forms.insert("choice req");
            if (req.min_level != 1) forms.insert("choice lvl");
            if (req.max_level != 2147483647) forms.insert("choice max_lvl");
            if (req.max_group != -1) forms.insert("choice max_group");
            if (!req.blue) forms.insert("choice not blue");
            if (choice.hiddenReward) forms.insert("choice hidden");
            if (choice.loadText) forms.insert("choice text list");
            reach(choice.eventName);
        }
        const std::string &shipName = t.shipTemplate.shipEventName;
        auto ships = generator.shipTemplateLists.find(shipName);
        const std::vector<std::string> members =
            ships != generator.shipTemplateLists.end() ? ships->second : std::vector<std::string>{shipName};
        for (const std::string &member : members) {
            auto ship = generator.shipTemplates.find(member);
            if (ship == generator.shipTemplates.end()) continue;
            const ShipEvent &s = ship->second;
            const bool all = !s.surrender.empty() && !s.escape.empty() && !s.destroyed.empty() && !s.deadCrew.empty() &&
                             !s.gotaway.empty();
            if (all && ships != generator.shipTemplateLists.end()) forms.insert("ship list with all outcomes");
            for (const std::string *outcome : {&s.surrender, &s.escape, &s.destroyed, &s.deadCrew, &s.gotaway}) {
                reach(*outcome);
            }
        }
    };
    for (const auto &[name, sector] : generator.sectors) {
        for (const auto &[event, count] : sector.eventCounts) reach(event);
    }

    std::vector<std::string> wanted = {
        "text list", "unique event in a list", "override list", "random crew", "crew of a race", "named crew",
        "crew with skills", "crew lost", "random weapon", "random drone", "random augment", "system", "upgrade",
        "item removed", "steal", "boarders in a range", "status effect", "damage", "choice req", "choice lvl",
        "choice max_lvl", "choice max_group", "choice not blue", "choice hidden", "choice text list",
        "ship list with all outcomes"};
    for (const char *kind : {"standard", "stuff", "scrap_only", "fuel", "missiles", "droneparts", "fuel_only",
                             "missiles_only", "droneparts_only", "item", "weapon", "drone", "augment"}) {
        for (int level = 0; level <= 3; ++level) wanted.push_back(std::string("reward ") + kind + " " + std::to_string(level));
    }
    for (const std::string &form : wanted) EXPECT_TRUE(forms.count(form)) << "no reachable event has: " << form;
}

}  // namespace
