// One frame of the in-game dialogs with the real package, offscreen on Mesa:
// an open event dialog (a 600-character text, an event reward of four
// resources, a weapon, a crew member and a status line, and six choices
// with rewards in two rows) and the information box on a system.  The
// dialog measures its texts and summaries again every frame, which is what
// this watches.  60 warm-up and 600 timed frames; the main thread's CPU
// time per frame (the GPU's work is left outside by finishing each frame
// after the timed part), and the dialog's share of it.  ratio: 1.0 ms over
// the mean.

#include "bench_game.h"
#include "Gameplay/World/BlueprintManager.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/InfoBox.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int WARMUP_FRAMES = 60, FRAMES = 600;

const WeaponBlueprint *AnyWeapon()
{
    for (const auto &[name, weapon] : BlueprintManager::Blueprints.weaponBlueprints) {
        if (weapon.type != -1) return &weapon;
    }
    return nullptr;
}

std::string Words(size_t length)
{
    static const char *const words[] = {"the", "beacon", "drifts", "near", "a", "derelict", "station", "whose",
                                        "lights", "still", "blink"};
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) {
        if (!text.empty()) text += ' ';
        text += words[i % (sizeof(words) / sizeof(words[0]))];
    }
    return text.substr(0, length);
}

}  // namespace

int main()
{
    if (!bench_open_game()) return 1;
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.SetRenderParams(1280, 720, 0, 0);
    rc.LoadText();
    if (!rc.PreloadResources(true)) {
        std::fprintf(stderr, "the package's resources did not load\n");
        return 1;
    }
    for (const char *name : BLUEPRINT_DOCUMENTS) BlueprintManager::Blueprints.LoadBlueprints(name);
    AnimationControl::Animations.ImportAnimations("data/animations.xml");
    AnimationControl::Animations.ImportAnimations("data/dlcAnimations.xml");

    CrewBlueprint crew = BlueprintManager::Blueprints.GetCrewBlueprint("human");
    crew.skillLevel[SKILL_PILOTING].first = 10;
    crew.skillLevel[SKILL_WEAPONS].first = 40;

    ResourceEvent reward;
    reward.fuel = 3;
    reward.missiles = 4;
    reward.drones = -2;
    reward.scrap = 45;
    reward.weapon = AnyWeapon();
    reward.crew = 1;
    reward.crewBlue = crew;
    reward.intruders = true;
    reward.hullDamage = 3;
    reward.fleetDelay = 2;

    std::vector<ChoiceText> choices;
    for (int i = 0; i < 6; ++i) {
        ChoiceText choice;
        choice.type = i == 4 ? ChoiceText::CHOICE_SPECIAL : ChoiceText::CHOICE_NORMAL;
        choice.text = Words(40 + 25 * i);
        choice.rewards.scrap = 10 * (i + 1);
        choice.rewards.fuel = i % 2 ? -1 : 2;
        if (i % 3 == 0) {
            choice.rewards.crew = 1;
            choice.rewards.crewBlue = crew;
        }
        if (i == 2) choice.rewards.weapon = reward.weapon;
        choices.push_back(choice);
    }

    ChoiceBox dialog;
    dialog.SetChoices(Words(600), choices);
    dialog.SetEventReward(reward);
    dialog.potentialChoice = 1;

    // The information box on shields (system 0) at level 8 of 8, left of
    // the dialog.
    InfoBox info;
    info.SetSystem(0, 8, 8, 0, 0, -1);
    info.location = Point(10, 60);

    CFPS::FPSControl.SpeedFactor = 16.0f / 60.0f;
    std::vector<double> cpu;
    double dialogMean = 0.0;
    for (int frame = 0; frame < WARMUP_FRAMES + FRAMES; ++frame) {
        bench_start_frame();
        const double c0 = bench_thread_seconds();
        dialog.OnRender();
        const double c1 = bench_thread_seconds();
        info.OnRender();
        const double c2 = bench_thread_seconds();
        CSurface::FinishFrame();
        graphics_sync();
        if (frame >= WARMUP_FRAMES) {
            cpu.push_back(c2 - c0);
            dialogMean += c1 - c0;
        }
    }
    dialogMean /= FRAMES;
    const BenchFigures figures = bench_figures(cpu);
    const double mean = figures.mean, p99 = figures.p99;

    std::printf("dialog frame            CPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n", mean * 1e3,
                p99 * 1e3, FRAMES);
    std::printf("  of which the dialog   %.3f ms, the information box %.3f ms\n", dialogMean * 1e3,
                (mean - dialogMean) * 1e3);
    std::printf("ratio: %.2f\n", 0.001 / mean);
    return 0;
}
