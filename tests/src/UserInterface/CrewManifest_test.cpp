// labels: unit
// The crew window without a display: where its nine slots stand, the last
// row's shift while the ninth slot is empty, renaming and dismissing through
// the window's own input (clicks, typed text and text events), the
// confirmation dialog, and the lock while the crew is over capacity or a
// dismissal waits.

#include "UserInterface/CrewManifest.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "UserInterface/EquipmentBox.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CrewManifest_test {

namespace {

const Point WINDOW(100, 50);

class CrewManifestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        Globals::Library.dictionary["new_crew"] = "New crew";
        Globals::Library.dictionary["confirm_dismiss"] = "Dismiss?";
        toolkit_faces::Install({{9, 6}, {10, 6}, {12, 6}, {51, 6}, {52, 6}, {62, 6}, {63, 6}});
    }
    void TearDown() override
    {
        manifest.reset();
        CrewMemberFactory::Factory.Restart();
        CrewMemberFactory::Factory.OnLoop();
        toolkit_faces::Clear();
        Globals::Library.Clear();
    }

    // n player crew named C0, C1, ..., then the window opened on them.
    std::vector<CrewMember *> OpenWith(int n)
    {
        std::vector<CrewMember *> crew;
        for (int i = 0; i < n; ++i) {
            CrewBlueprint bp;
            bp.name = "human";
            auto *member = new CrewMember(bp, 0, false, nullptr);
            member->SetName(TextString("C" + std::to_string(i), true), true);
            CrewMemberFactory::Factory.crewMembers.push_back(member);
            crew.push_back(member);
        }
        CrewMemberFactory::Factory.OnLoop();
        manifest = std::make_unique<CrewManifest>();
        manifest->SetPosition(WINDOW);
        manifest->OnInit(nullptr);
        manifest->Open();
        return crew;
    }

    CrewEquipBox &Slot(int i) { return *manifest->crewBoxes.at(i); }
    std::string NameIn(int i) { return Slot(i).item.pCrew ? Slot(i).item.pCrew->GetName() : ""; }

    void Click(Point p)
    {
        manifest->MouseMove(p.x, p.y);
        manifest->MouseClick(p.x, p.y);
    }
    // Over slot i's dismiss button or name, drawn where the slot stands.
    Point DismissOf(int i) { return Slot(i).location + Point(50, 76); }
    Point NameOf(int i) { return Slot(i).location + Point(50, 56); }

    // A click on the open dialog's yes or no button.
    void Answer(bool yes)
    {
        const TextButton &button = yes ? manifest->deleteDialog.yesButton : manifest->deleteDialog.noButton;
        const Globals::Rect r = button.GetHitBox();
        Click(Point(r.x + r.w / 2, r.y + r.h / 2));
    }
    // A dismissal asked on slot i and seen by a frame, then answered.
    void Dismiss(int i, bool yes)
    {
        Click(DismissOf(i));
        manifest->OnRender();
        ASSERT_EQ(manifest->confirmingDelete, i);
        Answer(yes);
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CrewManifest> manifest;
};

TEST_F(CrewManifestTest, SlotsInThreeRowsAndTheyMoveWithTheWindow)
{
    OpenWith(3);
    ASSERT_EQ(manifest->crewBoxes.size(), 9u);
    const struct {
        int slot;
        Point at;
    } cases[] = {
        {0, {175, 138}}, {1, {345, 138}}, {2, {515, 138}}, {3, {175, 271}}, {5, {515, 271}}, {8, {515, 404}},
    };
    for (const auto &c : cases) EXPECT_EQ(Slot(c.slot).location, c.at) << c.slot;
    EXPECT_EQ(manifest->infoBox.location, Point(700, 50));

    manifest->SetPosition(Point(110, 30));
    EXPECT_EQ(Slot(0).location, Point(185, 118));
    EXPECT_EQ(Slot(8).location, Point(525, 384));
    EXPECT_EQ(manifest->infoBox.location, Point(710, 30));
    // Each slot shows the crew member of its place in the list.
    EXPECT_EQ(NameIn(0), "C0");
    EXPECT_EQ(NameIn(2), "C2");
    EXPECT_TRUE(Slot(3).IsEmpty());
}

TEST_F(CrewManifestTest, LastRowHitTestShiftedWhileTheNinthSlotIsEmpty)
{
    // Slot 6 at x 175, slot 5 at 515, row y 404 and 271: points 30 below
    // each top.
    const struct {
        int crew;
        int slot;
        int x;
        bool hovered;
    } cases[] = {
        {8, 6, 175 + 87, false},  // on the shifted left edge
        {8, 6, 175 + 88, true},
        {8, 6, 175 + 186, true},
        {8, 6, 175 + 187, false},
        {8, 6, 176, false},       // where it would stand unshifted
        {8, 5, 516, true},        // upper rows do not move
        {9, 6, 176, true},
        {9, 6, 175 + 100, false},
    };
    for (const auto &c : cases) {
        OpenWith(c.crew);
        const int y = Slot(c.slot).location.y + 30;
        manifest->MouseMove(c.x, y);
        EXPECT_EQ(Slot(c.slot).bMouseHovering, c.hovered) << c.crew << " crew, slot " << c.slot << " x " << c.x;
        // A hovered crew member lights its slot.
        EXPECT_EQ(Slot(c.slot).bGlow, c.hovered) << c.crew << " crew, slot " << c.slot << " x " << c.x;
        manifest.reset();
        CrewMemberFactory::Factory.Restart();
    }
}

TEST_F(CrewManifestTest, RenameByClickTypingAndEnter)
{
    std::vector<CrewMember *> crew = OpenWith(3);
    // Slot 1 of 3, unshifted.
    Click(NameOf(1));
    ASSERT_TRUE(Slot(1).bQuickRenaming);
    manifest->OnTextEvent(CEvent::TEXT_CLEAR);
    for (char c : std::string("Vega")) manifest->OnTextInput(c);
    // Only the slot being renamed takes the text.
    EXPECT_EQ(Slot(0).nameInput.GetText(), "C0");
    manifest->OnTextEvent(CEvent::TEXT_CONFIRM);
    manifest->OnRender();
    EXPECT_EQ(crew[1]->GetLongName(), "Vega");
    EXPECT_FALSE(Slot(1).bQuickRenaming);

    // Closing during a rename keeps the old name.
    Click(NameOf(2));
    manifest->OnTextEvent(CEvent::TEXT_CLEAR);
    manifest->OnTextInput('X');
    manifest->Close();
    EXPECT_FALSE(Slot(2).bQuickRenaming);
    EXPECT_EQ(crew[2]->GetLongName(), "C2");
}

TEST_F(CrewManifestTest, DismissalAnsweredThroughTheDialog)
{
    for (bool yes : {false, true}) {
        std::vector<CrewMember *> crew = OpenWith(3);
        Click(DismissOf(1));
        EXPECT_FALSE(manifest->LockWindow()) << "asked, not yet seen by a frame";
        manifest->OnRender();
        ASSERT_EQ(manifest->confirmingDelete, 1) << yes;
        EXPECT_TRUE(manifest->deleteDialog.bOpen);
        EXPECT_EQ(manifest->deleteDialog.GetPosition(), Slot(1).location + Point(-53, 86));
        EXPECT_TRUE(manifest->LockWindow());
        EXPECT_TRUE(manifest->PriorityPopup());
        // While it waits, slots take no input.
        Click(NameOf(0));
        EXPECT_FALSE(Slot(0).bQuickRenaming);

        Answer(yes);
        EXPECT_EQ(manifest->confirmingDelete, -1) << yes;
        EXPECT_FALSE(manifest->LockWindow()) << yes;
        EXPECT_FALSE(manifest->PriorityPopup()) << yes;
        EXPECT_EQ(crew[1]->bDead, yes);
        EXPECT_EQ(CrewMemberFactory::Factory.GetPlayerCrewCount(), yes ? 2 : 3);
        // The following member moves up into the freed slot.
        EXPECT_EQ(NameIn(1), yes ? "C2" : "C1") << yes;
        EXPECT_EQ(Slot(2).IsEmpty(), yes) << yes;
        manifest.reset();
        CrewMemberFactory::Factory.Restart();
    }
}

TEST_F(CrewManifestTest, TheLastCrewMemberStays)
{
    std::vector<CrewMember *> crew = OpenWith(1);
    manifest->OnRender();
    EXPECT_FALSE(Slot(0).deleteButton.GetActive());
    Click(DismissOf(0));
    manifest->OnRender();
    EXPECT_EQ(manifest->confirmingDelete, -1);
    EXPECT_FALSE(manifest->deleteDialog.bOpen);
    EXPECT_FALSE(crew[0]->bDead);
}

TEST_F(CrewManifestTest, OverCapacityLocksUntilSomeoneIsDismissed)
{
    OpenWith(8);
    EXPECT_FALSE(manifest->LockWindow()) << "eight fit";
    manifest.reset();
    CrewMemberFactory::Factory.Restart();

    OpenWith(10);
    // Only nine are shown; the ninth slot holds the one too many.
    EXPECT_EQ(NameIn(8), "C8");
    EXPECT_TRUE(manifest->LockWindow());
    freetype::clearCache();
    manifest->OnRender();
    bool labelled = false;
    for (const auto &[key, item] : freetype::textCache) {
        if (key.text != "New crew") continue;
        labelled = true;
        // Right of the dismiss button of slot 8, (4, 70) into the slot.
        EXPECT_EQ(item.origin.x, Slot(8).location.x + 4 + 110);
        EXPECT_EQ(item.origin.y, Slot(8).location.y + 70 - 35);
    }
    EXPECT_TRUE(labelled);

    Dismiss(0, true);
    EXPECT_TRUE(manifest->LockWindow()) << "the tenth moves up into the ninth slot";
    Dismiss(0, true);
    EXPECT_FALSE(manifest->LockWindow());
    EXPECT_TRUE(Slot(8).IsEmpty());
}

}  // namespace

}  // namespace CrewManifest_test
