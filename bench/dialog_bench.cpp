// One frame of the in-game dialogs with the real package, offscreen on Mesa:
// an open event dialog (a 600-character text, an event reward of four
// resources, a weapon, a crew member and a status line, and six choices
// with rewards in two rows) and the information box on a system.  The
// dialog measures its texts and summaries again every frame, which is what
// this watches.  60 warm-up and 600 timed frames; the main thread's CPU
// time per frame (the GPU's work is left outside by finishing each frame
// after the timed part), and the dialog's share of it.  A last, untimed
// pass of 60 frames counts through a counting renderer table what the
// renderer is asked per frame: draws, texture changes and changes of the
// drawing program's kind (textured or not, the texture's colour type, the
// vertex layout), the costly state changes on Mesa.  ratio: 1.0 ms over the
// mean.

#include "bench_brief.h"
#include "bench_counting.h"
#include "bench_game.h"
#include "Gameplay/World/BlueprintManager.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/InfoBox.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include "sysdep/sys-graphics.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

const int WARMUP_FRAMES = bench_brief::count(60, 2), FRAMES = bench_brief::count(600, 3),
          COUNTED_FRAMES = bench_brief::count(60, 3);

// A renderer table that counts what a frame asks of the renderer and hands
// every operation to the display's own renderer.
struct Counts {
    long draws = 0, textureChanges = 0, programChanges = 0;
};
Counts counts;
// What picks the drawing program: the vertex layout of each primitive and
// the colour type of each texture.
std::map<const SysPrimitive *, std::vector<uint32_t>> layouts;
std::map<const SysTexture *, int> textureKinds;
const SysTexture *boundTexture = nullptr;
std::pair<std::vector<uint32_t>, int> lastProgram;

SysGraphicsBackend CountingTable()
{
    SysGraphicsBackend b = bench_counting::ForwardingTable();
    b.graphics_create_primitive = [](GraphicsPrimitiveType type, const void *data, const uint32_t *format, int size,
                                     int count, const void *index_data, int index_size, int index_count,
                                     int immediate) -> SysPrimitive * {
        SysPrimitive *made = bench_counting::forward_graphics_create_primitive(type, data, format, size, count,
                                                                               index_data, index_size, index_count,
                                                                               immediate);
        std::vector<uint32_t> layout = {uint32_t(type)};
        for (const uint32_t *f = format; f && *f; ++f) layout.push_back(*f >> 16);
        layouts[made] = layout;
        return made;
    };
    b.texture_create = [](int width, int height, TextureFormat data_format, int num_levels, void *data, int stride,
                          const int32_t *level_offsets, const int32_t *level_sizes, int mipmaps, int mem_flags,
                          int reuse) -> SysTexture * {
        SysTexture *made = bench_counting::forward_texture_create(width, height, data_format, num_levels, data, stride,
                                                                  level_offsets, level_sizes, mipmaps, mem_flags, reuse);
        textureKinds[made] = int(data_format);
        return made;
    };
    b.texture_apply = [](int unit, SysTexture *texture) {
        if (unit == 0 && texture != boundTexture) {
            ++counts.textureChanges;
            boundTexture = texture;
        }
        bench_counting::forward_texture_apply(unit, texture);
    };
    b.graphics_draw_primitive = [](SysPrimitive *primitive, int start, int count) {
        ++counts.draws;
        auto layout = layouts.find(primitive);
        auto kind = textureKinds.find(boundTexture);
        const std::vector<uint32_t> vertices = layout == layouts.end() ? std::vector<uint32_t>{} : layout->second;
        const int texture = !boundTexture ? -1 : kind == textureKinds.end() ? -2 : kind->second;
        const std::pair<std::vector<uint32_t>, int> program(vertices, texture);
        if (program != lastProgram) {
            ++counts.programChanges;
            lastProgram = program;
        }
        bench_counting::forward_graphics_draw_primitive(primitive, start, count);
    };
    return b;
}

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
    // The table sees the loading and the warm-up, where the textures the
    // dialog draws with are made; the timed frames run without it.
    const SysGraphicsBackend table = CountingTable();
    bench_counting::Install(&table);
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
        if (frame == WARMUP_FRAMES) bench_counting::Install(nullptr);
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

    bench_counting::Install(&table);
    Counts dialogCounts;
    for (int frame = 0; frame < COUNTED_FRAMES; ++frame) {
        bench_start_frame();
        if (frame == 1) counts = dialogCounts = Counts();
        const Counts before = counts;
        dialog.OnRender();
        dialogCounts.draws += counts.draws - before.draws;
        dialogCounts.textureChanges += counts.textureChanges - before.textureChanges;
        dialogCounts.programChanges += counts.programChanges - before.programChanges;
        info.OnRender();
        CSurface::FinishFrame();
    }
    bench_counting::Install(nullptr);
    graphics_sync();
    const BenchFigures figures = bench_figures(cpu);
    const double mean = figures.mean, p99 = figures.p99;

    std::printf("dialog frame            CPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n", mean * 1e3,
                p99 * 1e3, FRAMES);
    std::printf("  of which the dialog   %.3f ms, the information box %.3f ms\n", dialogMean * 1e3,
                (mean - dialogMean) * 1e3);
    const double counted = COUNTED_FRAMES - 1;
    std::printf("per frame               %.1f draws, %.1f texture changes, %.1f program changes\n",
                double(counts.draws) / counted, double(counts.textureChanges) / counted,
                double(counts.programChanges) / counted);
    std::printf("  of which the dialog   %.1f draws, %.1f texture changes, %.1f program changes\n",
                double(dialogCounts.draws) / counted, double(dialogCounts.textureChanges) / counted,
                double(dialogCounts.programChanges) / counted);
    std::printf("ratio: %.2f\n", 0.001 / mean);
    return 0;
}
