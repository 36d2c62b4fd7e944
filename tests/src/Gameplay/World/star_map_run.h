#pragma once

// Common ground of the star map run tests: the package's sector data, events
// and texts loaded afresh for each test, the shared random source drawing as
// the game does, and a run driven from a seed along the route to each exit
// (with one out-of-fuel wait a sector), its beacons traced as text.

#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/StarMap.h"
#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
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

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace star_map_run {

inline std::vector<std::string> logged;

inline void collect(const char *message)
{
    logged.push_back(message);
}

template <typename T>
int IndexOf(const std::vector<T *> &list, const T *item)
{
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : int(it - list.begin());
}

inline std::string EventName(const LocationEvent *event)
{
    return event ? event->eventName : "-";
}

// Everything of a map the save block promises to bring back, as text so that
// a difference shows where it is.  Beacon events are rebuilt from the map's
// seed; of them only the fleet positions the block itself restores are
// compared here.
inline std::string Snapshot(const StarMap &map)
{
    std::ostringstream out;
    out << "tree";
    for (const Sector *s : map.sectors) {
        out << " [" << s->type << " " << s->level << " " << s->location.x << "," << s->location.y << " "
            << s->visited << " " << s->description.type << " ->";
        for (const Sector *n : s->neighbors) out << " " << IndexOf(map.sectors, n);
        out << "]";
    }
    out << "\ncurrent sector " << IndexOf(map.sectors, map.currentSector) << " level " << map.worldLevel
        << " secret " << map.bSecretSector << "\n";
    for (const Location *l : map.locations) {
        out << "beacon " << l->loc.x << "," << l->loc.y << " exit " << l->beacon << " known " << l->known
            << " visited " << l->visited << " fleet " << l->dangerZone << " changing " << l->fleetChanging
            << " nebula " << l->nebula << " boss " << l->boss << " quest " << l->questLoc << " event "
            << (l->event ? l->event->fleetPosition : -1) << " links";
        for (const Location *n : l->connectedLocations) out << " " << IndexOf(map.locations, n);
        out << "\n";
    }
    out << "at " << IndexOf(map.locations, map.currentLoc) << " fleet " << map.dangerZone.x << ","
        << map.dangerZone.y << " delay " << map.pursuitDelay << " revealed " << map.bMapRevealed << "\n";
    out << "boss " << map.bossLevel << " at " << map.bossLoc << " jumping " << map.bossJumping << " reversed "
        << map.reversedPath << " arrived " << map.arrivedAtBase << " path";
    for (const Location *l : map.boss_path) out << " " << IndexOf(map.locations, l);
    out << "\nquests";
    for (const auto &[name, index] : map.addedQuests) out << " " << name << "@" << index;
    out << " delayed";
    for (const std::string &name : map.delayedQuests) out << " " << name;
    out << "\nwaited " << map.waitedLast << " seed " << map.fuelEventSeed << " escape " << map.lastEscapeEvent
        << "\n";
    return out.str();
}

// The current beacon's event as the player meets it: the escape event's
// single choice leads to the stranded-ship event.
inline std::string CurrentEvents(const StarMap &map)
{
    const LocationEvent *event = map.currentLoc ? map.currentLoc->event : nullptr;
    std::string text = EventName(event);
    if (event) {
        text += " env " + std::to_string(event->environment) + " fleet " + std::to_string(event->fleetPosition);
        for (const LocationEvent::Choice &choice : event->choices) {
            text += " / " + choice.text.GetText() + " -> " + EventName(choice.event);
        }
    }
    return text;
}

class StarMapRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        logged.clear();
        SetLogSink(collect);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        rc.LoadText();
        Globals::Library.SetLanguage("");
        real_package::load_blueprints();
        EventsParser::Parser.AddAllEvents();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(true);
        Settings::SetDifficulty(1);
        Settings::SetDlcEnabled(false);
        Settings::settings.loadingSaveVersion = 11;
        CFPS::FPSControl.SpeedFactor = 16.0f / 60.0f;
        map = NewMap();
    }

    // A map without its window's images: nothing here draws them, and
    // without a renderer each would only be loaded to be refused.
    std::unique_ptr<StarMap> NewMap()
    {
        ResourceManager *images = rc.resmgr;
        rc.resmgr = nullptr;
        auto made = std::make_unique<StarMap>();
        rc.resmgr = images;
        return made;
    }

    // The tables as the program starts with them: making events reorders
    // text pools and uses up crew names, so a run repeats only from the same
    // tables.
    void ReloadTables()
    {
        EventGenerator::Generator.Cleanup();
        EventGenerator::Generator.ClearSectorData();
        EventsParser::Parser.OnCleanup();
        real_package::load_blueprints();
        EventsParser::Parser.AddAllEvents();
    }
    void TearDown() override
    {
        if (map) map->DeleteMap();
        map.reset();
        EventGenerator::Generator.Cleanup();
        EventGenerator::Generator.ClearSectorData();
        EventsParser::Parser.OnCleanup();
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::Library.Clear();
        Globals::RNG.SetUseSysRand(false);
        real_package::close();
    }

    // The wait animation to its end, as the open window runs it.
    void Wait()
    {
        map->bOpen = true;
        map->dangerWaitStart = map->dangerZone.x;
        map->waiting.Start(0.0f);
        for (int frame = 0; frame < 1000 && map->waiting.Running(); ++frame) map->UpdateDangerZone();
        ASSERT_FALSE(map->waiting.Running());
    }

    void Jump(Location *to)
    {
        map->potentialLoc = to;
        map->readyToTravel = true;
        ASSERT_EQ(map->GetNewLocation(), to);
    }

    // One run; `atBeacon` is called at every beacon reached and may replace
    // the map.  Returns the run's trace.
    std::string Run(unsigned seed, const std::function<void()> &atBeacon = {})
    {
        std::ostringstream trace;
        Globals::RNG.SetSeed(seed);
        map->NewGame(false);
        for (int steps = 0; steps < 200; ++steps) {
            trace << map->worldLevel << ":" << IndexOf(map->locations, map->currentLoc) << ":" << map->dangerZone.x
                  << ":" << EventName(map->currentLoc->event) << ":" << map->bossLoc << ":" << map->arrivedAtBase
                  << " ";
            if (atBeacon) atBeacon();
            if (map->bossLevel && map->arrivedAtBase >= 4) break;
            Location *exit = map->boss_path.empty() ? nullptr : map->boss_path.back();
            if (map->bossLevel && map->currentLoc == exit) {
                // Waiting for the boss at its base.
                Wait();
                EXPECT_EQ(map->GetWaitLocation(), map->currentLoc);
            } else if (map->AtBeacon() && !map->bossLevel) {
                Sector *next = map->currentSector->neighbors.front();
                map->SelectNewSector(IndexOf(map->sectors, next));
                map->AdvanceWorldLevel();
                Jump(&map->dummyNewSector);
                map->GenerateMap(false, false);
            } else if (!map->bossLevel && map->boss_path.size() > 1 && map->currentLoc == map->boss_path[1] &&
                       !map->waitedLast) {
                // The second beacon of a sector: fuel runs out once.
                map->outOfFuel = true;
                Wait();
                EXPECT_EQ(map->GetWaitLocation(), map->currentLoc);
                map->outOfFuel = false;
                trace << "wait:" << CurrentEvents(*map) << " ";
            } else {
                std::vector<Location *> route = map->Dijkstra(map->currentLoc, exit, true);
                if (route.size() < 2) {
                    ADD_FAILURE() << "no route to the exit";
                    break;
                }
                Jump(route[1]);
            }
            if (HasFailure()) break;
        }
        return trace.str();
    }

    ResourceControl &rc = ResourceControl::GlobalResources;
    std::unique_ptr<StarMap> map;
};

}  // namespace star_map_run
