// labels: ui long
// The crew column in a real window, every click and key made with xdotool
// and reaching the column through the application's frame: a door clicked
// with nobody selected opens and closes; hovering a box shows the member's
// health from the next frame; F2, shift+F2 and q select; a rectangle dragged
// around members selects them; box 1 clicked and a room right-clicked sends
// the member there; "/" saves the stations and Enter sends a moved member
// back with its message.
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/CrewBox.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui_game.h"
#include "xdotool.h"

namespace CrewControl_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;
// Frames a walk across the ship may take at 1/60 s.
constexpr int kWalk = 1500;

class CrewControlUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.Ok()) << game.Error();
        ASSERT_TRUE(game.Start(kSeed)) << game.Error();
        CommandGui &gui = game.Gui();
        ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60)) << "the run opens on a dialog";
        for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
            game.Key("1");
            game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
        }
        ASSERT_FALSE(gui.choiceBox.bOpen);
        ASSERT_GE(Column().crewBoxes.size(), 3u);
    }

    CrewControl &Column() { return game.Gui().crewControl; }
    CrewMember *Boxed(int i) { return Column().crewBoxes.at(i)->GetCrew(); }
    Point OnShip(Point p) { return p + game.Gui().shipPosition; }
    Point OnShip(Pointf p) { return OnShip(Point(static_cast<int>(p.x), static_cast<int>(p.y))); }
    Point OnBox(int i) { return Point(50, 165 + 30 * i); }
    std::vector<CrewMember *> Selected() { return Column().GetSelectedCrew(); }

    // A room of the player's ship with no one in it or on the way.
    Room *EmptyRoom(const Room *besides = nullptr)
    {
        for (Room *room : game.Player().ship.vRoomList) {
            if (room != besides && room->Empty(false) && room->GetNumSlots() >= 1) return room;
        }
        return nullptr;
    }

    ui_game::Game game;
};

TEST_F(CrewControlUi, ADoorClickedWithNobodySelectedOpensAndCloses)
{
    ASSERT_TRUE(Selected().empty());
    Door *door = game.Player().ship.vDoorList.front();
    const bool was = door->bOpen;
    ASSERT_TRUE(game.Click(OnShip(door->GetCenterPoint())));
    EXPECT_TRUE(game.FramesUntil([&] { return door->bOpen != was; }, 60)) << "the first click toggles";
    ASSERT_TRUE(game.Click(OnShip(door->GetCenterPoint())));
    EXPECT_TRUE(game.FramesUntil([&] { return door->bOpen == was; }, 60)) << "the second click toggles back";
}

TEST_F(CrewControlUi, AHoveredBoxShowsTheHealthTooltipFromTheNextFrame)
{
    CrewMember *member = Boxed(0);
    const std::string want = Globals::Library.FormatText("health", member->GetIntegerHealth(),
                                                         static_cast<int>(member->GetHealth().second));
    ASSERT_TRUE(game.MoveTo(OnBox(0)));
    game.Frame(true);
    EXPECT_NE(MouseControl::Mouse.tooltip.find(want), std::string::npos) << MouseControl::Mouse.tooltip;
}

TEST_F(CrewControlUi, CrewKeysAndADraggedRectangleSelect)
{
    game.Key("F2");
    ASSERT_TRUE(game.FramesUntil([&] { return Selected() == std::vector<CrewMember *>{Boxed(1)}; }))
        << "F2 selects box 2";
    game.Key("F2", "shift");
    EXPECT_TRUE(game.FramesUntil([&] { return Selected().empty(); })) << "shift+F2 lets it go";
    game.Key("q");
    EXPECT_TRUE(game.FramesUntil([&] { return Selected().size() == Column().crewBoxes.size(); })) << "q takes all";

    // Around the first two members where the ship is drawn.
    const Point a = game.Player().GetCrewList().at(0)->GetPosition();
    const Point b = game.Player().GetCrewList().at(1)->GetPosition();
    const Point low(std::min(a.x, b.x) - 20, std::min(a.y, b.y) - 20);
    const Point high(std::max(a.x, b.x) + 20, std::max(a.y, b.y) + 20);
    std::vector<CrewMember *> inside;
    for (CrewMember *member : game.Player().GetCrewList()) {
        const Point p = member->GetPosition();
        if (p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y) inside.push_back(member);
    }
    ASSERT_GE(inside.size(), 2u);
    ASSERT_TRUE(game.MoveTo(OnShip(low)));
    Xdotool("mousedown 1");
    ASSERT_TRUE(game.FramesUntil([&] { return Column().mouseDown; })) << "the press reaches the column";
    ASSERT_TRUE(game.MoveTo(OnShip(high)));
    Xdotool("mouseup 1");
    ASSERT_TRUE(game.FramesUntil([&] { return !Column().mouseDown; }));
    std::vector<CrewMember *> selected = Selected();
    std::sort(selected.begin(), selected.end());
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(selected, inside);
}

TEST_F(CrewControlUi, ARightClickSendsTheMemberAndEnterBringsItBack)
{
    CrewMember *member = Boxed(0);
    const int home = member->iRoomId;
    game.Key("slash");
    ASSERT_TRUE(game.FramesUntil([&] { return Column().crewMessage.Running(); }));
    EXPECT_EQ(Column().message, Globals::Library.GetText("stations_saved"));

    ASSERT_TRUE(game.Click(OnBox(0)));
    ASSERT_TRUE(game.FramesUntil([&] { return Selected() == std::vector<CrewMember *>{member}; }));
    Room *room = EmptyRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(game.Click(OnShip(game.Player().GetRoomCenter(room->iRoomId)), 3));
    EXPECT_TRUE(game.FramesUntil([&] { return member->iRoomId == room->iRoomId && member->AtFinalGoal(); }, kWalk))
        << "the member walks to room " << room->iRoomId;

    game.Key("Return");
    ASSERT_TRUE(game.FramesUntil([&] { return Column().message == Globals::Library.GetText("return_stations"); }));
    EXPECT_TRUE(Column().crewMessage.Running());
    EXPECT_TRUE(game.FramesUntil([&] { return member->iRoomId == home && member->AtFinalGoal(); }, kWalk))
        << "back to room " << home;
}

}  // namespace

}  // namespace CrewControl_ui_test
