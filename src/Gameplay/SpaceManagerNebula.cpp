// Nebula and ion-storm clouds: their layout, steps and drawing.
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/SpaceManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

int Draw() { return Globals::RNG.Get(); }

// The cloud images are looked up at each draw rather than kept: the lookup
// is cheap, and a kept texture would dangle once the package is closed and
// opened again.
GL_Texture *NebulaImage(const char *name) { return ResourceControl::GlobalResources.GetImageId(name); }

// The image w x h, scaled by `scale` about its top-left corner at (x, y) and
// turned about its centre.  A missing image draws nothing rather than a
// coloured quad.
void BlitScaled(GL_Texture *image, float x, float y, float scale, float w, float h, float rotation, GL_Color color)
{
    if (!image) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(x, y);
    CSurface::GL_Scale(scale, scale);
    CSurface::GL_BlitImage(image, 0.0f, 0.0f, w, h, rotation, color, false);
    CSurface::GL_PopMatrix();
}

}  // namespace

NebulaCloud::NebulaCloud(Point pos, bool lightning) : pos(pos), bLightning(lightning), lightningFlash(0.25f, false)
{
    currScale = static_cast<float>(Draw() % 2 + 3);
    newTrigger = static_cast<float>(Draw() % 301 + 600) / 1000.0f;
    flashTimer = static_cast<float>(Draw() % 201 + 100);
}

void NebulaCloud::OnLoop()
{
    const float speed = CFPS::FPSControl.GetSpeedFactor();
    // A standing clock still lets the clouds drift, slowly.
    const float step = speed == 0.0f ? 0.05f : speed;
    currAlpha += deltaAlpha * step;
    currScale += deltaScale * step;
    if (currAlpha > 1.0f) {
        deltaAlpha = newTrigger > 1.0f ? -0.01f : -0.002f;
        currAlpha = 1.0f;
    } else if (newTrigger > currAlpha && deltaAlpha < 0.0f) {
        deltaAlpha = -0.01f;
    }

    flashTimer -= speed;
    lightningFlash.Update();
    if (flashTimer < 0.0f && bLightning) {
        lightningRotation = static_cast<float>(Draw() % 4 * 90);
        lightningFlash.Start(0.0f);
        flashTimer = 1000000.0f;  // no new strike before this flash ends
        const float volume = static_cast<float>(Draw() % 101 + 900) / 1000.0f;
        const std::string thunder = "lightning" + std::to_string(Draw() % 4 + 1);
        SoundControl::Sounds.PlaySoundMix(thunder, volume, false);
    }
    if (lightningFlash.Running() && lightningFlash.Done()) {
        flashTimer = static_cast<float>(Draw() % 201 + 100);
        lightningFlash.Stop(false);
    }
}

bool NebulaCloud::CreateNewCloud()
{
    if (newTrigger > currAlpha && !newCloud && deltaAlpha < 0.0f) {
        newCloud = true;
        return true;
    }
    return false;
}

void NebulaCloud::OnRender(GL_Color tint)
{
    const GL_Color color(tint.r, tint.g, tint.b, currAlpha);
    const float x = static_cast<float>(pos.x);
    const float y = static_cast<float>(pos.y);
    const char *cloud = bLightning ? "stars/nebula_large_b.png" : "stars/nebula_large_c.png";
    if (lightningFlash.Running()) {
        BlitScaled(NebulaImage("stars/lightning.png"), x - 85.0f * currScale * 0.5f, y - 155.0f * currScale * 0.5f,
                   currScale, 85.0f, 155.0f, lightningRotation, color);
        cloud = "stars/nebula_large_a.png";
    }
    // The same offset on both axes: the cloud sits a little high on its place.
    BlitScaled(NebulaImage(cloud), x - 199.0f * currScale * 0.5f, y - 199.0f * currScale * 0.5f, currScale, 199.0f,
               155.0f, 0.0f, color);
}

void SpaceManager::SetNebula(bool on)
{
    bNebula = on;
    nebulaClouds.clear();
    AchievementTracker::Tracker.SetFlag("nebula");

    // A 4 x 3 grid, column by column; the middle row wanders sideways, the
    // middle columns up and down.
    std::vector<Point> places;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            Point place(100 + 350 * c, 200 + 230 * r);
            if (r == 1) place.x += Draw() % 131 - 65;
            if (c == 1 || c == 2) place.y += Draw() % 81 - 40;
            places.push_back(place);
        }
    }
    while (!places.empty()) {
        const int at = Draw() % static_cast<int>(places.size());
        nebulaClouds.push_back(NebulaCloud(places[at], bStorm));
        places.erase(places.begin() + at);
    }
    // Already in motion when the beacon is first shown.
    for (int i = 0; i < 800; ++i) OnLoopNebulas();
}

void SpaceManager::OnLoopNebulas()
{
    size_t i = 0;
    while (i < nebulaClouds.size()) {
        nebulaClouds[i].OnLoop();
        if (nebulaClouds[i].CreateNewCloud()) {
            // The replacement goes beneath the fading cloud, which moves to
            // i + 1 and so takes a second step in this pass.
            const NebulaCloud replacement(nebulaClouds[i].pos, bStorm);
            nebulaClouds.insert(nebulaClouds.begin() + static_cast<std::ptrdiff_t>(i), replacement);
            ++i;
        } else if (nebulaClouds[i].currAlpha < 0.0f) {
            nebulaClouds.erase(nebulaClouds.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}
