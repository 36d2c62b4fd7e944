// labels: unit
// The crew boxes without a display: what they hold and answer, dismissal
// (killed for good, counts current at once), the quick rename in a crew box,
// and the hangar's customise panel: looks stepped by the arrows and the
// panel buttons' face falling back when a label is too wide.

#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "UserInterface/EquipmentBox.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CrewEquipBox_test {

namespace {

// Corner at which the tests build their boxes. Click points and hit tests are written as offsets
// from it, so changing it moves them along, except for the literal coordinates in the hit box
// test.
const Point AT(300, 400);
// The hangar's panel corner.
const Point PANEL(100, 542);

// Fixture for boxes driven directly by mouse, touch and text calls. Members live in the global
// CrewMemberFactory, whose player count decides whether a dismissal is allowed, so leftovers from
// one test or loop pass would change the next result. Tests that recruit inside a loop therefore
// restart the factory at the end of each pass.
class CrewEquipBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        // Each pair is a face number and its advance. Faces 12 and 62 both get advance 1, so the
        // button label test can give widths as character counts.
        toolkit_faces::Install({{9, 6}, {10, 6}, {12, 1}, {14, 6}, {51, 6}, {62, 1}});
    }
    void TearDown() override
    {
        // The factory outlives the fixture, so members still registered here would be counted by
        // the next test.
        CrewMemberFactory::Factory.Restart();
        CrewMemberFactory::Factory.OnLoop();
        toolkit_faces::Clear();
        // The library is global as well, and the button label test writes entries straight into
        // its dictionary.
        Globals::Library.Clear();
    }

    // A player crew member of the species, registered and counted.
    static CrewMember *Recruit(const std::string &name, const std::string &species = "human")
    {
        // One colour layer with four colours gives choices 0 to 3. Starting at 1 leaves room to
        // step both ways in the arrow test.
        CrewBlueprint bp;
        bp.name = species;
        bp.colorLayers = {{GL_Color(1, 0, 0, 1), GL_Color(0, 1, 0, 1), GL_Color(0, 0, 1, 1), GL_Color(1, 1, 0, 1)}};
        bp.colorChoices = {1};
        auto *crew = new CrewMember(bp, 0, false, nullptr);
        crew->SetName(TextString(name, true), true);
        // The factory's list takes the raw pointer and no test deletes it. Tests may keep using
        // the pointer until they call Restart, and none touches it afterwards.
        CrewMemberFactory::Factory.crewMembers.push_back(crew);
        // This pass brings the counts up to date, so callers can read GetPlayerCrewCount or build
        // a box straight after recruiting.
        CrewMemberFactory::Factory.OnLoop();
        return crew;
    }

    static EquipmentBoxItem Holding(CrewMember *crew)
    {
        EquipmentBoxItem item;
        item.pCrew = crew;
        return item;
    }

    // MouseClick takes no position, so the move has to come first to tell the box where the
    // pointer is.
    static void Click(CrewEquipBox &box, Point p)
    {
        box.MouseMove(p.x, p.y);
        box.MouseClick();
    }
    // A CrewCustomizeBox also converts to CrewEquipBox, as Type relies on. This overload makes the
    // calls through the box's own type.
    static void Click(CrewCustomizeBox &box, Point p)
    {
        box.MouseMove(p.x, p.y);
        box.MouseClick();
    }
    // The field starts out holding the member's current name, so it is cleared before the
    // characters go in one by one. The field must already be in editing, or the input is ignored.
    static void Type(CrewEquipBox &box, const std::string &text)
    {
        box.OnTextEvent(CEvent::TEXT_CLEAR);
        for (char c : text) box.OnTextInput(c);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for the
    // whole of both and for every OnRender call.
    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(CrewEquipBoxTest, HoldsOnlyCrewAndSizesItsHitBox)
{
    CrewEquipBox box(AT, nullptr, 2);
    EXPECT_TRUE(box.CanHoldCrew());
    EXPECT_FALSE(box.CanHoldWeapon());
    EXPECT_FALSE(box.CanHoldDrone());
    EXPECT_FALSE(box.CanHoldAugment());
    EXPECT_FALSE(box.IsCargoBox());
    EXPECT_EQ(box.GetType(true), EQUIP_CREW);
    EXPECT_EQ(box.GetType(false), EQUIP_CREW);
    // 100 x 67, strict on every edge.
    for (const auto &[p, inside] : std::vector<std::pair<Point, bool>>{
             {{301, 401}, true}, {{399, 466}, true}, {{300, 430}, false}, {{400, 430}, false}, {{350, 467}, false}}) {
        // With the corner at (300, 400) the far edges are x = 400 and y = 467. So 301 and 399 are
        // inside, while 300, 400 and 467 lie on an edge and miss.
        box.MouseMove(p.x, p.y);
        EXPECT_EQ(box.bMouseHovering, inside) << p.x << ", " << p.y;
    }
    // The buttons follow a move; the dismiss button's hit box is its foot.
    box.SetPosition(Point(310, 420));
    // These offsets underlie the click points of the later tests: dismiss is clicked at 76, which
    // is 66 plus half its height of 20, and the name at 56, ten below the rename button's top at
    // 46.
    EXPECT_EQ(box.deleteButton.GetHitBox().x, 310);
    EXPECT_EQ(box.deleteButton.GetHitBox().y, 420 + 66);
    EXPECT_EQ(box.renameButton.GetLocation(), Point(310, 420 + 46));
}

TEST_F(CrewEquipBoxTest, DismissalKillsForGoodAndRecountsAtOnce)
{
    CrewMember *stays = Recruit("Ana");
    CrewMember *leaves = Recruit("Bo");
    // Even a member the clone bay would bring back.
    leaves->SetCloneReady(true);
    ASSERT_EQ(CrewMemberFactory::Factory.GetPlayerCrewCount(), 2);
    CrewEquipBox box(AT, nullptr, 1);
    box.AddItem(Holding(leaves));
    // No factory OnLoop follows before the checks, so the removal itself has to bring the count
    // from 2 down to 1.
    box.RemoveItem();
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(leaves->bDead);
    EXPECT_FALSE(leaves->GetCloneReady());
    EXPECT_EQ(CrewMemberFactory::Factory.GetPlayerCrewCount(), 1);
    std::vector<CrewMember *> left;
    CrewMemberFactory::Factory.GetCrewList(left, 0, false);
    EXPECT_EQ(left, std::vector<CrewMember *>{stays});
}

TEST_F(CrewEquipBoxTest, DismissButtonAsksOnlyWithCrewToSpare)
{
    // On the dismiss button, strictly inside its 100 x 20 hit box.
    const Point dismiss(AT.x + 50, AT.y + 76);
    for (int crewCount : {1, 2}) {
        std::vector<CrewMember *> crew;
        for (int i = 0; i < crewCount; ++i) crew.push_back(Recruit("C" + std::to_string(i)));
        CrewEquipBox box(AT, nullptr, 0);
        box.AddItem(Holding(crew[0]));
        box.OnRender(false);
        EXPECT_EQ(box.deleteButton.GetActive(), crewCount > 1) << crewCount;
        Click(box, dismiss);
        EXPECT_EQ(box.GetConfirmDelete(), crewCount > 1) << crewCount;
        // A one-shot request.
        EXPECT_FALSE(box.GetConfirmDelete()) << crewCount;
        // The click only raises the request; the member stays alive until the box is told to
        // remove it.
        EXPECT_FALSE(crew[0]->bDead) << crewCount;
        // Without this the second pass would count three members, the one from the first pass and
        // its own two.
        CrewMemberFactory::Factory.Restart();
        CrewMemberFactory::Factory.OnLoop();
    }
    // An empty box ignores the click.
    Recruit("A");
    // Two members leave crew to spare, so the empty box is the only reason left for the click to
    // do nothing.
    Recruit("B");
    CrewEquipBox empty(AT, nullptr, 0);
    empty.OnRender(false);
    Click(empty, dismiss);
    EXPECT_FALSE(empty.GetConfirmDelete());
}

TEST_F(CrewEquipBoxTest, TappingDismissDismissesAtOnceWithCrewToSpare)
{
    const Point dismiss(AT.x + 50, AT.y + 76);
    for (int crewCount : {1, 2}) {
        std::vector<CrewMember *> crew;
        for (int i = 0; i < crewCount; ++i) crew.push_back(Recruit("T" + std::to_string(i)));
        CrewEquipBox box(AT, nullptr, 0);
        box.AddItem(Holding(crew[0]));
        box.OnTouch(TOUCH_DOWN, 1, dismiss.x, dismiss.y, dismiss.x, dismiss.y);
        box.OnTouch(TOUCH_UP, 1, dismiss.x, dismiss.y, dismiss.x, dismiss.y);
        // No dialog on touch: the member goes with the tap.
        EXPECT_EQ(crew[0]->bDead, crewCount > 1) << crewCount;
        // With a single member the tap is refused and the box keeps its item; with two the box is
        // emptied along with the death.
        EXPECT_EQ(box.IsEmpty(), crewCount > 1) << crewCount;
        EXPECT_FALSE(box.GetConfirmDelete()) << crewCount;
        CrewMemberFactory::Factory.Restart();
        CrewMemberFactory::Factory.OnLoop();
    }
}

TEST_F(CrewEquipBoxTest, QuickRenameEndsAppliedOrDropped)
{
    const Point name(AT.x + 50, AT.y + 56);
    const Point elsewhere(AT.x + 500, AT.y);
    struct Case {
        const char *how;
        std::function<void(CrewEquipBox &)> end;
        std::string expected;
    };
    // Each row ends an open edit in a different way. The two key events are followed by a render
    // before the name is checked, while the clicks are checked without one. Closing the window is
    // the one ending that discards the text.
    const std::vector<Case> cases = {
        {"a click elsewhere", [&](CrewEquipBox &b) { Click(b, elsewhere); }, "Zed"},
        {"a click on the name again", [&](CrewEquipBox &b) { Click(b, name); }, "Zed"},
        {"Enter", [](CrewEquipBox &b) { b.OnTextEvent(CEvent::TEXT_CONFIRM); b.OnRender(false); }, "Zed"},
        {"Escape keeps the text too", [](CrewEquipBox &b) { b.OnTextEvent(CEvent::TEXT_CANCEL); b.OnRender(false); },
         "Zed"},
        {"closing the window", [](CrewEquipBox &b) { b.CloseRename(); }, "Original"},
    };
    for (const Case &c : cases) {
        CrewMember *crew = Recruit("Original");
        CrewEquipBox box(AT, nullptr, 0);
        box.AddItem(Holding(crew));
        // Text reaches the field only while it is edited.
        box.OnTextInput('q');
        EXPECT_EQ(box.nameInput.GetText(), "Original") << c.how;
        Click(box, name);
        ASSERT_TRUE(box.bQuickRenaming) << c.how;
        Type(box, "Zed");
        EXPECT_EQ(crew->GetLongName(), "Original") << c.how << ": applied only at the end";
        c.end(box);
        EXPECT_FALSE(box.bQuickRenaming) << c.how;
        EXPECT_FALSE(box.nameInput.GetActive()) << c.how;
        EXPECT_EQ(crew->GetLongName(), c.expected) << c.how;
        CrewMemberFactory::Factory.Restart();
    }
}

// Twenty letters are typed and the first fifteen, a to o, are kept; the surplus is dropped without
// spoiling the rest of the name.
TEST_F(CrewEquipBoxTest, NamesStopAtFifteenCharacters)
{
    CrewMember *crew = Recruit("Short");
    CrewEquipBox box(AT, nullptr, 0);
    box.AddItem(Holding(crew));
    Click(box, Point(AT.x + 50, AT.y + 56));
    Type(box, "abcdefghijklmnopqrst");
    box.OnTextEvent(CEvent::TEXT_CONFIRM);
    box.OnRender(false);
    EXPECT_EQ(crew->GetLongName(), "abcdefghijklmno");
}

TEST_F(CrewEquipBoxTest, ArrowsWalkTheLooks)
{
    // The left arrow at (11, 17) and the right one at (163, 17) of the panel,
    // both 32 x 28.
    const Point left(PANEL.x + 11 + 16, PANEL.y + 17 + 14);
    // Adding half of 32 x 28 aims at the arrow centres: (127, 573) for left and (279, 573) for
    // right.
    const Point right(PANEL.x + 163 + 16, PANEL.y + 17 + 14);
    struct Look {
        bool male;
        int colour;
    };
    struct Case {
        const char *species;
        std::vector<Point> presses;
        std::vector<Look> looks;  // after each press, from male with colour 1
    };
    // Left and right undo each other. For a human the order is male 0, female 1, male 1, female 2,
    // male 2, so from male 1 left gives female 2 and right gives female 1. For a rock left adds
    // one to the colour and right takes one off, with the sex flipping each time: two lefts from
    // male 1 pass female 2 and reach male 3.
    const std::vector<Case> cases = {
        // A human: male k, female k + 1, male k + 1 leftwards, and back.
        {"human", {left, left, right, right}, {{false, 2}, {true, 2}, {false, 2}, {true, 1}}},
        {"human", {right, right}, {{false, 1}, {true, 0}}},
        // Others change sex and colour at every press; colours wrap.
        {"rock", {left, left, right, right, right}, {{false, 2}, {true, 3}, {false, 2}, {true, 1}, {false, 0}}},
    };
    for (const Case &c : cases) {
        CrewMember *crew = Recruit("Looks", c.species);
        // Recruit does not choose a sex, and every row of the table counts from male.
        crew->SetSex(true);
        CrewCustomizeBox box(AT, nullptr, 0);
        box.AddItem(Holding(crew));
        box.SetCustomizeMode(PANEL);
        for (size_t i = 0; i < c.presses.size(); ++i) {
            Click(box, c.presses[i]);
            EXPECT_EQ(crew->GetBlueprint().male, c.looks[i].male) << c.species << " press " << i;
            EXPECT_EQ(crew->GetBlueprint().colorChoices.at(0), c.looks[i].colour) << c.species << " press " << i;
        }
        CrewMemberFactory::Factory.Restart();
    }
}

TEST_F(CrewEquipBoxTest, PanelRenamesAndAcceptDropsWhatIsStillTyped)
{
    CrewMember *crew = Recruit("Old");
    CrewCustomizeBox box(AT, nullptr, 0);
    box.AddItem(Holding(crew));
    EXPECT_FALSE(box.bShowDelete);
    box.SetCustomizeMode(PANEL);
    const Point rename(PANEL.x + 5 + 47, PANEL.y + 93 + 12);
    const Point accept(PANEL.x + 106 + 47, PANEL.y + 93 + 12);
    Click(box, rename);
    ASSERT_TRUE(box.bRenaming);
    Type(box, "New");
    box.OnTextEvent(CEvent::TEXT_CONFIRM);
    box.OnRender(false);
    EXPECT_FALSE(box.bRenaming);
    EXPECT_EQ(crew->GetLongName(), "New");

    Click(box, rename);
    Type(box, "Dropped");
    // Accept is pressed while the second edit is still open, which closes the panel and abandons
    // the text.
    Click(box, accept);
    EXPECT_FALSE(box.bCustomizing);
    // A confirmed name is checked after a render, so one is run here too, to show that the dropped
    // text is not applied late.
    box.OnRender(false);
    EXPECT_EQ(crew->GetLongName(), "New");
}

TEST_F(CrewEquipBoxTest, PanelButtonsShrinkTogetherForAWideLabel)
{
    // Face 62 has advance 1: a label's width is its length.
    struct Case {
        int renameWidth, acceptWidth;
        int font;
    };
    // A label of 91 still fits face 62 and one of 92 does not. One label that is too wide, on
    // either button, moves both to face 12, so the two always match.
    const Case cases[] = {{91, 6, 62}, {92, 6, 12}, {6, 92, 12}, {91, 91, 62}};
    for (const Case &c : cases) {
        Globals::Library.dictionary["crewbox_rename"] = std::string(c.renameWidth, 'r');
        Globals::Library.dictionary["crewbox_accept"] = std::string(c.acceptWidth, 'a');
        CrewMember *crew = Recruit("Fonts");
        CrewCustomizeBox box(AT, nullptr, 0);
        box.AddItem(Holding(crew));
        box.SetCustomizeMode(PANEL);
        box.OnRender(false);
        EXPECT_EQ(box.bigRenameButton.font, c.font) << c.renameWidth << "/" << c.acceptWidth;
        EXPECT_EQ(box.acceptButton.font, c.font) << c.renameWidth << "/" << c.acceptWidth;
        CrewMemberFactory::Factory.Restart();
    }
}

TEST_F(CrewEquipBoxTest, PanelHitTestUsesItsImage)
{
    // Stand-alone textures of known size, entered in the global image table under the paths the
    // box uses, so the hit areas are 206 x 146 for the panel and 100 x 67 for the plain box.
    GL_Texture details{0, 206, 146}, crewOff{0, 100, 67};
    ResourceControl::GlobalResources.images["img/customizeUI/box_crew_details.png"] = &details;
    ResourceControl::GlobalResources.images["img/upgradeUI/Equipment/box_crew_off.png"] = &crewOff;
    CrewCustomizeBox box(AT, nullptr, 0);
    EXPECT_TRUE(box.ContainsPoint(AT.x + 1, AT.y + 1));
    EXPECT_FALSE(box.ContainsPoint(AT.x, AT.y + 1));
    EXPECT_FALSE(box.ContainsPoint(AT.x + 100, AT.y + 1));
    box.SetCustomizeMode(PANEL);
    EXPECT_TRUE(box.ContainsPoint(PANEL.x + 205, PANEL.y + 145));
    EXPECT_FALSE(box.ContainsPoint(PANEL.x + 206, PANEL.y + 1));
    // This point, (301, 401), hit the plain box before. The panel starts at y = 542, so it now
    // misses even though its x is within the panel's width.
    EXPECT_FALSE(box.ContainsPoint(AT.x + 1, AT.y + 1));
    // The table holds pointers to locals, so they must be taken out before the function returns.
    // The checks above are EXPECTs, which carry on after a failure; an ASSERT would return early
    // and leave dangling entries.
    ResourceControl::GlobalResources.images.erase("img/customizeUI/box_crew_details.png");
    ResourceControl::GlobalResources.images.erase("img/upgradeUI/Equipment/box_crew_off.png");
}

}  // namespace

}  // namespace CrewEquipBox_test
