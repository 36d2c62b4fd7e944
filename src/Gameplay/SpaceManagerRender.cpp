// The space's images: start-up loading, background and planet switches, the
// scene tint and the drawing of every layer.
#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <string>

namespace {

constexpr int SCREEN_W = 1280;
constexpr int SCREEN_H = 720;
// A list that keeps yielding the current image (or only missing ones, which
// all give the fallback) would be drawn from for ever.
constexpr int MAX_SWITCH_DRAWS = 32;

const GL_Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);

int SpaceRenderDraw() { return Globals::RNG.Get(); }

// Replaces the alpha outright: the tint's own alpha is dropped, not multiplied in.
GL_Color WithAlpha(GL_Color color, float alpha) { return GL_Color(color.r, color.g, color.b, alpha); }

// Draws names from the list until one gives a texture other than `current`,
// or the bound is reached (the last draw is kept then).  False, with `name`
// and `texture` of that draw, when a name gives no texture at all.
bool DrawImage(const std::string &listName, GL_Texture *current, std::string *name, GL_Texture **texture)
{
    for (int draws = 0; draws < MAX_SWITCH_DRAWS; ++draws) {
        *name = EventGenerator::Generator.GetImageFromList(listName);
        *texture = ResourceControl::GlobalResources.GetImageId(*name);
        // A missing texture ends the search at once rather than costing another draw. Both callers
        // take it to mean that there is no new image.
        if (!*texture) return false;
        if (*texture != current) return true;
    }
    // Still a success although the texture equals `current`: a list with one image gives that
    // image again after 32 draws.
    return true;
}

// A place on one axis of the screen: the draw modulo the room left, or 0
// when the planet leaves none.
int PlanetPlace(int draw, int screen, int size, const std::string &name, const char *axis)
{
    // Equality must be caught here too, since the modulo below would then divide by zero. With
    // room left, a planet 400 wide on 1280 gets draw % 880, so a non-negative draw places it at 0
    // to 879 and its right edge stays on the screen.
    if (size >= screen) {
        zarvel_log("Planet %s is %d pixels %s, no room on a %d-pixel screen: placed at 0\n", name.c_str(), size, axis,
                   screen);
        return 0;
    }
    return draw % (screen - size);
}

// An image at its own size centred on (x, y).
void RenderCentred(GL_Texture *image, int x, int y, GL_Color color, float alpha)
{
    if (!image) return;
    ResourceControl::GlobalResources.RenderImage(image, x - image->width_ / 2, y - image->height_ / 2, 0, color, alpha,
                                                 false);
}

}  // namespace

// Gathers the fixed images once. The drawing methods below use the kept pointers as they stand and
// do not look them up again, so this has to run before them.
void SpaceManager::OnInit()
{
    static const char *const fleetImages[8] = {
        "ship/fleet/fleet_1_med.png",      "ship/fleet/fleet_2_med.png",      "ship/fleet/fleet_1_small.png",
        "ship/fleet/fleet_2_small.png",    "ship/fleet/fleetfed_1_med.png",   "ship/fleet/fleetfed_2_med.png",
        "ship/fleet/fleetfed_1_small.png", "ship/fleet/fleetfed_2_small.png",
    };
    ResourceControl &rc = ResourceControl::GlobalResources;
    for (int i = 0; i < 8; ++i) shipIds[i] = rc.GetImageId(fleetImages[i]);

    static const struct {
        const char *image;
        int w, h;
        float speed;
    } layers[3] = {
        {"asteroids/asteroid_back1.png", 546, 309, 4.0f},
        {"asteroids/asteroid_back2.png", 388, 446, 5.0f},
        {"asteroids/asteroid_back3.png", 476, 439, 6.0f},
    };
    for (int i = 0; i < 3; ++i) {
        // The field is three screens wide and five high, and OnRenderAsteroids starts it one
        // screen left of and above the view. Later layers are drawn over earlier ones and get the
        // higher speeds.
        asteroidScroller[i].OnInit(layers[i].image, layers[i].w, layers[i].h, 3840, 3600);
        asteroidScroller[i].SetSpeed(layers[i].speed);
    }

    pulsarFront = rc.GetImageId("effects/pulsar_frontL.png");
    pulsarBack = rc.GetImageId("effects/pulsar_backL.png");
    lowendSun = rc.GetImageId("stars/low_sun.png");
    lowendNebula = rc.GetImageId("stars/low_nebula.png");
    lowendAsteroids = rc.GetImageId("stars/low_asteroid.png");
    lowendStorm = rc.GetImageId("stars/low_storm.png");
    lowendPulsar = rc.GetImageId("stars/low_pulsar.png");

    fleetShip = rc.GetImageData(rc.GetImageId("ship/fleet/fleet_big.png"));
    // OnRenderFleet draws the ship at the same 550, 447 written out as numbers, so the two places
    // must change together.
    fleetShip.x = 550;
    fleetShip.y = 447;
    fleetShip.rot = 0;
    // Only the defence gun's place depends on this size; the ship is drawn
    // at its own.
    fleetShip.w = 2 * fleetShip.w - 100;
    fleetShip.h = fleetShip.h + 25;
}

// `listName` works both ways: a list's name on entry, the drawn image's name on return. If the
// image is missing, the name and currentBack stay as they were and an empty record comes back. On
// success only the texture of the result is filled in.
ImageDesc SpaceManager::SwitchBackground(std::string &listName)
{
    std::string name;
    GL_Texture *texture = nullptr;
    if (!DrawImage(listName, currentBack, &name, &texture)) return ImageDesc();
    currentBack = texture;
    listName = name;
    ImageDesc result;
    result.tex = texture;
    return result;
}

// `listName` is replaced by the drawn image's name, as in SwitchBackground, but a failure differs:
// "NONE" or a missing image removes the current planet and leaves the name alone.
ImageDesc SpaceManager::SwitchPlanet(std::string &listName)
{
    std::string name;
    GL_Texture *texture = nullptr;
    if (listName == "NONE" || !DrawImage(listName, currentPlanet.tex, &name, &texture)) {
        currentPlanet = ImageDesc();
        planetImage.Clear();
        return currentPlanet;
    }
    listName = name;
    const ImageDesc data = ResourceControl::GlobalResources.GetImageData(texture);
    // All three values are drawn before any is used, in the order x, y, turn, so a planet too big
    // for the screen uses up as many as a small one. For a 300 x 300 planet, draws of 5000, 3001
    // and 7 give x = 5000 % 980 = 100, y = 3001 % 420 = 61 and, 7 being odd, a turn of 180
    // degrees.
    const int r1 = SpaceRenderDraw();
    const int r2 = SpaceRenderDraw();
    const int r3 = SpaceRenderDraw();
    currentPlanet.tex = texture;
    currentPlanet.w = data.w;
    currentPlanet.h = data.h;
    currentPlanet.x = PlanetPlace(r1, SCREEN_W, data.w, name, "wide");
    currentPlanet.y = PlanetPlace(r2, SCREEN_H, data.h, name, "high");
    currentPlanet.rot = r3 % 2 * 180;
    UpdatePlanetImage();
    return currentPlanet;
}

// Puts given images in place without any random draw: the planet keeps the position and turn it
// comes with, and only the texture of `back` is used. The third image is ignored.
void SpaceManager::SwitchImages(ImageDesc planet, ImageDesc back, ImageDesc)
{
    currentPlanet = planet;
    currentBack = back.tex;
    UpdatePlanetImage();
}

// Carries the currentPlanet record over to planetImage, which is the object the foreground draws.
// A record without a texture clears it.
void SpaceManager::UpdatePlanetImage()
{
    if (!currentPlanet.tex) {
        planetImage.Clear();
        return;
    }
    planetImage.SetImage(currentPlanet.tex);
    planetImage.SetPosition(currentPlanet.x, currentPlanet.y);
    planetImage.SetRotation(static_cast<float>(currentPlanet.rot));
}

// Reddens the scene as shipHealth falls from 1 to 0. Squaring the damage keeps light harm faint:
// at half health green and blue are 1 - 0.5 * 0.25 = 0.875, at none 0.5. While paused everything
// is dimmed instead and red alone rises, to 0.6 at half health.
GL_Color SpaceManager::GetColorTint()
{
    const float damage = 1.0f - shipHealth;
    if (gamePaused) return GL_Color(0.4f + 0.4f * damage, 0.4f, 0.4f, 1.0f);
    const float greenBlue = 1.0f - 0.5f * damage * damage;
    return GL_Color(1.0f, greenBlue, greenBlue, 1.0f);
}

void SpaceManager::OnRenderBackground()
{
    const GL_Color tint = GetColorTint();
    if (Settings::settings.lowend) {
        GL_Texture *flat = nullptr;
        // The order decides which single picture stands for the scene when several hazards are
        // set; the storm comes before the nebula, so it wins over it.
        if (bStorm) flat = lowendStorm;
        else if (bNebula) flat = lowendNebula;
        else if (asteroidGenerator.bRunning) flat = lowendAsteroids;
        else if (sunLevel) flat = lowendSun;
        else if (pulsarLevel) flat = lowendPulsar;
        // With no hazard set, or its picture missing, drawing falls through to the ordinary
        // background.
        if (flat) {
            currentPlanet.tex = nullptr;
            CSurface::GL_DisableBlend();
            ResourceControl::GlobalResources.RenderImage(flat, 0, 0, 0, tint, 1.0f, false);
            CSurface::GL_EnableBlend();
            return;
        }
    }
    if (!bNebula && currentBack) {
        CSurface::GL_DisableBlend();
        ResourceControl::GlobalResources.RenderImage(currentBack, 0, 0, 0, tint, 1.0f, false);
        CSurface::GL_EnableBlend();
    }
    // GetColorTint gives green and blue the same value, so using green twice changes nothing. Each
    // cloud puts its own alpha in place of the tint's.
    const GL_Color cloudTint(tint.r, tint.g, tint.g, tint.a);
    for (NebulaCloud &cloud : nebulaClouds) cloud.OnRender(cloudTint);
}

void SpaceManager::OnRenderForeground()
{
    // Leaves before the fleet call at the end as well, so a nebula hides the fleet along with sun,
    // pulsar and planet.
    if (bNebula) return;
    const bool lowend = Settings::settings.lowend;
    const GL_Color tint = GetColorTint();
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (sunLevel) {
        // In low-end mode this branch draws nothing, yet it still keeps the planet from being
        // drawn.
        if (!lowend) {
            const float a1 = sunGlow1.GetAlphaLevel(false);
            const float a2 = sunGlow2.GetAlphaLevel(false);
            const float a3 = sunGlow3.GetAlphaLevel(false);
            auto glow = [&](float alpha) {
                if (!sunGlow) return;
                CSurface::GL_PushMatrix();
                CSurface::GL_Scale(4.0f, 4.0f);
                CSurface::GL_BlitImage(sunGlow, 0.0f, 0.0f, 250.0f, 250.0f, 0.0f, WithAlpha(tint, alpha), false);
                CSurface::GL_PopMatrix();
            };
            // The sun lies between two passes of one glow image, a strong one beneath and a faint
            // one above. If all three trackers stand at 0.5, the alphas are 0.55, 0.85 and 0.225.
            glow(0.1f + 0.9f * a1);
            rc.RenderImage(sunImage, 100, 109, 132, tint, 0.7f + 0.3f * a2, false);
            glow(0.05f + 0.35f * a3);
        }
    } else if (pulsarLevel) {
        if (!lowend) {
            const int cx = 463, cy = 203;
            const float p = flashTracker.Progress(-1.0f);
            // The rings swell from nothing and fade over the flash.
            auto ring = [&](GL_Texture *image) {
                if (!image) return;
                const float w = static_cast<float>(image->width_), h = static_cast<float>(image->height_);
                CSurface::GL_PushMatrix();
                CSurface::GL_Translate(static_cast<float>(cx), static_cast<float>(cy));
                CSurface::GL_Scale(3.0f * p, 3.0f * p);
                // Drawing from minus half the size, after the move to (cx, cy), makes the ring
                // grow about its centre. At p = 0.5 it has 1.5 times its size and half its alpha;
                // at p = 0 it has no size at all.
                CSurface::GL_BlitImage(image, -w / 2.0f, -h / 2.0f, w, h, 0.0f, WithAlpha(tint, 1.0f - p), false);
                CSurface::GL_PopMatrix();
            };
            ring(pulsarBack);
            RenderCentred(sunImage, cx, cy, tint, 1.0f);
            if (sunImage && sunGlow) {
                // The glow is placed by the sun image's corner, not by its own size, which is why
                // both images must exist.
                rc.RenderImage(sunGlow, cx - sunImage->width_ / 2, cy - sunImage->height_ / 2, 0, tint,
                               sunGlow1.GetAlphaLevel(false), false);
            }
            ring(pulsarFront);
        }
    } else {
        planetImage.OnRender(tint);
    }
    OnRenderFleet();
}

void SpaceManager::OnRenderFleet()
{
    if (!dangerZone) return;
    const GL_Color tint = GetColorTint();
    ResourceControl &rc = ResourceControl::GlobalResources;
    for (const FleetShip &slot : fleetShips) {
        // The slot's location less 150 on each axis is the image's top-left corner: (600, 400) is
        // drawn from (450, 250).
        rc.RenderImage(slot.image, slot.location.x - 150, slot.location.y - 150, 0, tint, 1.0f, false);
    }
    // Drawn in plain white, so neither damage nor a pause tints this ship. It too needs
    // dangerZone, tested above.
    if (bPDS) rc.RenderImage(fleetShip.tex, 550, 447, 0, WHITE, 1.0f, false);
}

void SpaceManager::OnRenderAsteroids(int layers, float)
{
    if (!asteroidGenerator.bRunning || Settings::settings.lowend) return;
    const GL_Color tint = GetColorTint();
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(-static_cast<float>(SCREEN_W), -static_cast<float>(SCREEN_H));
    // `layers` counts from the last scroller back: 1 draws only index 2, 2 draws 1 and 2, 3 or
    // more draws all, and 0 none.
    for (int i = std::max(0, 3 - layers); i < 3; ++i) asteroidScroller[i].OnRender(tint);
    CSurface::GL_PopMatrix();
}

void SpaceManager::OnRenderProjectiles(int spaceId, int layer)
{
    if (layer == 2 && spaceId == 0) {
        for (Animation &smoke : pdsSmokeAnims) smoke.OnRender(1.0f, WHITE, false);
    }
    for (Projectile *shot : projectiles) {
        const int forced = shot->ForceRenderLayer();
        const bool mine = shot->GetOwnerId() == spaceId;
        bool draw = false;
        // A layer forced by the shot overrides the rules below; -1 means it has none. A forced
        // shot appears in that one layer only.
        if (forced != -1) draw = forced == layer;
        else if (layer == 0) draw = true;
        // Outgoing shots start beneath their ship, incoming ones pass over it.
        else if (layer == 1) draw = !(mine && shot->destinationSpace != spaceId);
        else if (layer == 2) draw = mine;
        if (draw) shot->OnRender(spaceId);
    }
    for (SpaceDrone *drone : drones) {
        // Such a drone is drawn in layer 2 alone while it is in its owner's space; elsewhere it is
        // passed on in every layer, like the other drones.
        const bool underOwner = drone->HideUnderOwner() && drone->GetSpaceId() == drone->GetOwnerId();
        if (!underOwner || layer == 2) drone->OnRender(spaceId);
    }
}
