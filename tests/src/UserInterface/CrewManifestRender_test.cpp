// labels: render
// The crew window drawn on Mesa and read back, its slot frames one flat
// colour: the last row stands 86 px to the right while the ninth slot is
// empty and in place when it is filled, and while a dismissal waits every
// slot but the waiting one is dimmed to a quarter.

#include "UserInterface/CrewManifest.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "UserInterface/EquipmentBox.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "render_frame.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CrewManifestRender_test {

namespace {

constexpr int W = 640, H = 480;
using render_frame::Rgba;
const Rgba FRAME{200, 120, 40};
// A quarter of it, as the dimming tint leaves it.
const Rgba DIMMED{50, 30, 10};
const Rgba BLACK{0, 0, 0};
const std::vector<std::string> FRAME_IMAGES = {
    "img/upgradeUI/Equipment/box_crew_on.png", "img/upgradeUI/Equipment/box_crew_off.png",
    "img/upgradeUI/Equipment/box_crew_selected.png", "img/upgradeUI/Equipment/box_crew_off_selected.png"};

class CrewManifestRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        const int id = render_frame::make_texture(100, 67, [](int, int) { return FRAME; }, false);
        ASSERT_NE(id, 0);
        frame = std::make_unique<GL_Texture>(id, 100, 67);
        for (const std::string &name : FRAME_IMAGES) ResourceControl::GlobalResources.images[name] = frame.get();
    }
    static void TearDownTestSuite()
    {
        for (const std::string &name : FRAME_IMAGES) ResourceControl::GlobalResources.images.erase(name);
        frame.reset();
        render_frame::close_display();
    }

    void SetUp() override
    {
        ship_fixtures::SetSpeedFactor(16.0f / 60.0f);
        Globals::Library.SetLanguage("");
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

    // The window at the origin, open on n crew.
    void OpenWith(int n)
    {
        for (int i = 0; i < n; ++i) {
            CrewBlueprint bp;
            bp.name = "human";
            CrewMemberFactory::Factory.crewMembers.push_back(new CrewMember(bp, 0, false, nullptr));
        }
        CrewMemberFactory::Factory.OnLoop();
        manifest = std::make_unique<CrewManifest>();
        manifest->SetPosition(Point(0, 0));
        manifest->OnInit(nullptr);
        manifest->Open();
    }

    // A point 5 px into a slot's frame, from its corner, shifted right by dx.
    static void Expect(int slot, int dx, Rgba want, const std::string &label)
    {
        const Point at = CrewManifest::SlotLocation(Point(0, 0), slot) + Point(5 + dx, 5);
        EXPECT_EQ(render_frame::pixel_mismatch(at.x, at.y, H, want), "") << label << ", slot " << slot;
    }

    static inline std::unique_ptr<GL_Texture> frame;
    std::unique_ptr<CrewManifest> manifest;
};

TEST_F(CrewManifestRender, LastRowCentredWhileTheNinthSlotIsEmpty)
{
    OpenWith(8);
    render_frame::begin_frame(W, H);
    manifest->OnRender();
    Expect(5, 0, FRAME, "upper rows in place");
    Expect(6, 86, FRAME, "eight crew: shifted");
    Expect(7, 86, FRAME, "eight crew: shifted");
    Expect(6, 0, BLACK, "eight crew: nothing where slot 6 would stand");
    // Clear of slot 7, which now reaches x 431.
    Expect(8, 20, BLACK, "eight crew: the ninth slot hidden");
    render_frame::end_frame();
    manifest.reset();
    CrewMemberFactory::Factory.Restart();

    OpenWith(9);
    render_frame::begin_frame(W, H);
    manifest->OnRender();
    Expect(6, 0, FRAME, "nine crew: in place");
    Expect(8, 0, FRAME, "nine crew: the ninth slot shown");
    render_frame::end_frame();
}

TEST_F(CrewManifestRender, AWaitingDismissalDimsTheOtherSlots)
{
    OpenWith(3);
    const Point dismiss = manifest->crewBoxes.at(1)->location + Point(50, 76);
    manifest->MouseMove(dismiss.x, dismiss.y);
    manifest->MouseClick(dismiss.x, dismiss.y);
    render_frame::begin_frame(W, H);
    manifest->OnRender();
    render_frame::end_frame();
    ASSERT_EQ(manifest->confirmingDelete, 1);

    render_frame::begin_frame(W, H);
    manifest->OnRender();
    Expect(0, 0, DIMMED, "another slot");
    Expect(1, 0, FRAME, "the waiting slot");
    Expect(2, 0, DIMMED, "another slot");
    render_frame::end_frame();
}

}  // namespace

}  // namespace CrewManifestRender_test
