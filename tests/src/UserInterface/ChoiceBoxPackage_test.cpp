// labels: render
// Every event of the built package through the event dialog: its text, its
// reward and its choices (each with its follow-up's reward, of every kind)
// set and drawn with the real fonts, images and animations, under the
// sanitizers, with nothing logged while drawing.

#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "UserInterface/ChoiceBox.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include "gl_test_env.h"
#include "real_package.h"
#include "ship_fixtures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ChoiceBoxPackage_test {

namespace {

// The game's 1280 x 720 drawn onto a smaller display: the code paths are
// the same, the software rasteriser has less to fill.
constexpr int W = 1280, H = 720, DISPLAY_W = 640, DISPLAY_H = 360;

std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

class ChoiceBoxPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl_test_prepare();
        time_init();
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_attr("stencil_bits", 8), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError reason;
        ASSERT_EQ(graphics_set_display_mode(DISPLAY_W, DISPLAY_H, &reason), 1) << reason;
        rc.SetRenderParams(DISPLAY_W, DISPLAY_H, 0, 0);
        ASSERT_TRUE(rc.PreloadResources(true));
        rc.LoadText();
        Globals::Library.SetLanguage("");
        real_package::load_blueprints();
        real_package::load_animations();
        EventsParser::Parser.AddAllEvents();
        Globals::RNG.SetUseSysRand(true);
        Globals::RNG.SetSeed(7);
        Settings::SetDifficulty(1);
    }
    void TearDown() override
    {
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        BlueprintManager::Blueprints = BlueprintManager();
        AnimationControl::Animations = AnimationControl();
        Globals::Library.Clear();
        Globals::RNG.SetUseSysRand(false);
        SetLogSink(nullptr);
        ship_fixtures::FreeAnimationQuads();
        rc.OnCleanup();
        graphics_cleanup();
        real_package::close();
    }

    static void Frame(ChoiceBox &dialog)
    {
        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, DISPLAY_W, DISPLAY_H);
        CSurface::GL_OrthoProjection(0, W, H, 0, -50, 50);
        CSurface::GL_LoadIdentity();
        CSurface::GL_EnableBlend();
        graphics_clear(0, 0, 0, 1, 1, 0);
        dialog.OnRender();
        CSurface::FinishFrame();
    }

    ResourceControl &rc = ResourceControl::GlobalResources;
};

TEST_F(ChoiceBoxPackageTest, EveryEventSetsAndDraws)
{
    EventGenerator &generator = EventGenerator::Generator;
    std::vector<std::string> names;
    for (const auto &[name, event] : generator.events) names.push_back(name);
    for (const auto &[name, list] : generator.eventLists) names.push_back(name);
    ASSERT_FALSE(names.empty());

    // One dialog for the whole run, as the game keeps one: its frame is the
    // first event's.
    ChoiceBox dialog;
    int rewarded = 0;
    SetLogSink(collect);
    for (size_t n = 0; n < names.size(); ++n) {
        const LocationEvent *event = generator.GetBaseEvent(names[n], 3, true, -1);
        ASSERT_NE(event, nullptr) << names[n];
        std::vector<ChoiceText> choices;
        for (size_t i = 0; i < event->choices.size(); ++i) {
            const LocationEvent::Choice &from = event->choices[i];
            ChoiceText choice;
            choice.type = static_cast<int>((n + i) % 3);
            choice.text = from.text.GetText();
            if (from.event && !from.hiddenReward) choice.rewards = from.event->stuff;
            if (!choice.rewards.GetEmpty(false)) ++rewarded;
            choices.push_back(choice);
        }
        logged.clear();
        dialog.SetChoices(event->text.GetText(), choices);
        dialog.SetEventReward(event->stuff);
        dialog.SetOpen(true);
        Frame(dialog);
        EXPECT_EQ(dialog.choiceBoxes.size(), std::max<size_t>(choices.size(), 1)) << names[n];
        for (const std::string &line : logged) ADD_FAILURE() << names[n] << ": " << line;
        if (n % 200 == 199) generator.Clear();
    }
    EXPECT_GT(rewarded, 0) << "some choices show a reward";
}

}  // namespace

}  // namespace ChoiceBoxPackage_test
