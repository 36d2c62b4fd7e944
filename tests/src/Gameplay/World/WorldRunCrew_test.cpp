// labels: unit
// A ship with more hands than berths: the game opens the crew window by
// itself and keeps it locked, and the autopilot dismisses hands through it
// (dismiss buttons and the confirming dialog) until the crew fits, then
// closes the window and plays on, a window standing over it (the star map)
// closed first.  The hand at the helm and one alone of
// its kind stay; the most hurt of the others goes first.

#include "CompleteShip.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"

namespace WorldRunCrew_test {

namespace {

using autopilot::Autopilot;
using autopilot::Session;

std::vector<std::string> CrewNames()
{
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCrewList(crew, 0, false);
    std::vector<std::string> names;
    for (CrewMember *member : crew) {
        if (!member->IsDead()) names.push_back(member->GetName());
    }
    return names;
}

bool Has(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The hands come aboard with nothing open, or while the star map is open
// for the next jump: the map stands over the crew window and is closed
// first.
class WorldRunCrew : public testing::TestWithParam<bool> {};

TEST_P(WorldRunCrew, HandsBeyondTheBerthsAreDismissedThroughTheCrewWindow)
{
    const bool underTheMap = GetParam();
    Session session;
    ASSERT_TRUE(session.Ok()) << session.Error();
    std::unique_ptr<WorldManager> world = session.StartRun(1);
    ASSERT_TRUE(world);
    ShipManager &ship = *world->playerShip->shipManager;
    CommandGui &gui = *world->commandGui;
    const int helm = ship.GetSystemRoom(SYSTEM_PILOT);
    ASSERT_GE(helm, 0);
    // The run's first event is answered before the hands come.
    Autopilot pilot(*world, 1);
    while (pilot.frames < 60 && (pilot.frames == 0 || pilot.DialogPending())) pilot.Frame();
    ASSERT_FALSE(pilot.DialogPending()) << pilot.trace;

    // Three hands aboard at the start; seven more make two beyond the
    // eight berths.  The worst hurt stands at the helm; the next is the
    // only one of its kind; the third is the one to go.
    const struct {
        const char *name;
        const char *kind;
        bool atHelm;
        float hurt;
    } added[] = {
        {"Helm Hand", "human", true, -90.0f},  {"Lone Engi", "engi", false, -80.0f},
        {"Hurt Hand", "human", false, -60.0f}, {"Spare A", "human", false, 0.0f},
        {"Spare B", "human", false, 0.0f},     {"Spare C", "human", false, 0.0f},
        {"Spare D", "human", false, 0.0f},
    };
    const int other = helm == 0 ? 1 : 0;
    for (const auto &hand : added) {
        CrewMember *crew = ship.AddCrewMember(hand.name, hand.kind, false, hand.atHelm ? helm : other, true, true);
        ASSERT_NE(crew, nullptr) << hand.name;
        if (hand.hurt != 0.0f) crew->DirectModifyHealth(hand.hurt);
    }
    CrewMemberFactory::Factory.OnLoop();
    ASSERT_EQ(CrewMemberFactory::Factory.GetCrewCount(false), ShipManager::PLAYER_CREW_LIMIT + 2);
    for (CrewMember *crew : ship.vCrewList) {
        if (crew->GetName() == "Helm Hand") {
            ASSERT_EQ(crew->GetCurrentRoomId(), helm);
        }
    }

    if (underTheMap) world->starMap.Open();

    bool windowSeen = false;
    int closedAt = -1;
    pilot.onFrame = [&] {
        if (gui.shipScreens.bOpen && gui.crewScreen.bOpen) windowSeen = true;
        if (windowSeen && closedAt < 0 && !gui.shipScreens.bOpen) closedAt = pilot.frames;
    };
    // A player needs a few frames a hand.
    while (pilot.frames < 600 && closedAt < 0 && pilot.Over() == autopilot::Ending::None) pilot.Frame();

    EXPECT_TRUE(windowSeen) << "the game did not open the crew window";
    EXPECT_GE(closedAt, 0) << "the crew window stayed open\n" << pilot.trace;
    EXPECT_EQ(CrewMemberFactory::Factory.GetCrewCount(false), ShipManager::PLAYER_CREW_LIMIT);
    const std::vector<std::string> names = CrewNames();
    EXPECT_FALSE(Has(names, "Hurt Hand")) << pilot.trace;
    EXPECT_TRUE(Has(names, "Helm Hand")) << pilot.trace;
    EXPECT_TRUE(Has(names, "Lone Engi")) << pilot.trace;
    EXPECT_NE(pilot.trace.find("dismiss Hurt Hand (human"), std::string::npos) << pilot.trace;
    EXPECT_EQ(pilot.trace.find("close the window over the crew window") != std::string::npos, underTheMap)
        << pilot.trace;

    // The window stays shut and the run goes on: the autopilot leaves the
    // beacon.
    const int arrivals = pilot.arrivals;
    while (pilot.frames < closedAt + 6000 && pilot.arrivals == arrivals &&
           pilot.Over() == autopilot::Ending::None) {
        pilot.Frame();
        if (gui.crewScreen.bOpen) {
            ADD_FAILURE() << "the crew window opened again\n" << pilot.trace;
            break;
        }
    }
    EXPECT_GT(pilot.arrivals, arrivals) << pilot.trace;
    Session::EndWorld(world);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, WorldRunCrew, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "UnderTheMap" : "NothingOpen";
                         });

}  // namespace

}  // namespace WorldRunCrew_test
