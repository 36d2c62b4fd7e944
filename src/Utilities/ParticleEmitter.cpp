/*
 * Moves and draws a fixed pool of short-lived image particles, and separately a tiled image that
 * scrolls. An update ages and moves the live particles and then adds at most one; Birth and Seed
 * both end in MakeParticle, which takes over a dead slot, so nothing is allocated while running.
 * Drawing reads only the positions and remaining lives the update left behind. Both classes scale
 * their motion by the speed factor of CFPS::FPSControl. The random draws come from the shared
 * Globals::RNG, so their number and order also affect its other users.
 */
#include "Utilities/ParticleEmitter.h"

#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <cmath>
#include <cstdint>

namespace {

// The whole part of a spread bound; values beyond the int range stop at its
// ends and NaN counts as 0.
int Truncate(float v)
{
    // Only NaN is unequal to itself.
    if (!(v == v)) return 0;
    // As a float this limit is rounded up to 2147483648, so whatever passes both tests fits the
    // cast.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

// A birth coordinate: a whole-pixel draw within the spread plus a jitter of
// -1 to 2.96 pixels drawn first.
float SpreadCoordinate(float min_d, float max_d, float centre)
{
    const int jitter = Globals::RNG.Get();
    const int64_t low = Truncate(min_d);
    // The added 1 makes both bounds reachable: -3 to 3 gives 7 values. 64 bits are needed because
    // the bounds may lie at opposite ends of the int range.
    int64_t span = static_cast<int64_t>(Truncate(max_d)) - low + 1;
    // A spread whose maximum lies below its minimum counts as one pixel wide.
    if (span < 1) span = 1;
    const int64_t whole = low + Globals::RNG.Get() % span;
    return static_cast<float>(whole) +
           ((static_cast<float>(jitter % 100) / 50.0f - 0.5f) * 2.0f + centre);
}

}  // namespace

ParticleEmitter::ParticleEmitter(const std::string &image, int image_x, int image_y)
    : image_x(image_x), image_y(image_y)
{
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(image);
    // Built once at the origin; OnRender puts it in place for each particle by translation.
    primitive = CSurface::GL_CreatePixelImagePrimitive(tex, 0.0f, 0.0f, static_cast<float>(image_x),
                                                       static_cast<float>(image_y), 0.0f,
                                                       GL_Color{1.0f, 1.0f, 1.0f, 1.0f}, false);
}

ParticleEmitter::~ParticleEmitter()
{
    // The emitter owns the primitive, and copying is disabled so that it is destroyed once. The
    // texture is not released here.
    CSurface::GL_DestroyPrimitive(primitive);
}

void ParticleEmitter::MakeParticle(float life)
{
    Particle *slot = nullptr;
    for (Particle &p : particles) {
        if (!p.alive) {
            slot = &p;
            break;
        }
    }
    // With all slots in use the birth is dropped before any random number is drawn.
    if (!slot) return;
    slot->position_x = SpreadCoordinate(min_dx, max_dx, position_x);
    slot->position_y = SpreadCoordinate(min_dy, max_dy, position_y);
    // A cone of 90 degrees around emitAngle, from -45 to +44. With emitAngle 0 a draw of 10 gives
    // -35, which becomes 325.
    float angle = emitAngle - 45.0f + static_cast<float>(Globals::RNG.Get() % 90);
    if (angle < 0.0f) angle += 360.0f;
    // Replaces the cone's angle after that was drawn, so this mode uses one more random number.
    if (randAngle) angle = static_cast<float>(Globals::RNG.Get() % 360);
    const float radians = angle * 3.1415927f / 180.0f;
    slot->speed_x = std::cos(radians) * speedMag;
    slot->speed_y = std::sin(radians) * speedMag;
    slot->acceleration_x = 0.0f;
    slot->acceleration_y = 0.0f;
    slot->alive = true;
    slot->lifespan = life;
}

void ParticleEmitter::Birth(float startingLife)
{
    // startingLife is a share of the full life, 1 being all of it.
    MakeParticle(startingLife * lifespan);
}

void ParticleEmitter::Seed(int amount)
{
    for (int i = 0; i < amount; i++) {
        // The life is drawn even when the pool is full.
        const int r = Globals::RNG.Get();
        // The share runs from 0 to 1 inclusive in thousandths; a remainder of 500 gives half the
        // life.
        MakeParticle(static_cast<float>(r % 1001) / 1000.0f * lifespan);
    }
}

void ParticleEmitter::OnUpdate()
{
    const float f = CFPS::FPSControl.GetSpeedFactor();
    currentCount = 0;
    for (Particle &p : particles) {
        if (!p.alive) continue;
        p.position_x += p.speed_x * f;
        p.position_y += p.speed_y * f;
        p.speed_x += p.acceleration_x;
        p.speed_y += p.acceleration_y;
        // 0.0625 equals Globals::OneSecond. At a factor of 1, a life of 0.5 reaches exactly 0
        // after 8 updates, which still counts as alive, and the particle dies on the ninth.
        p.lifespan -= f * 0.0625f;
        if (p.lifespan < 0.0f) {
            p.lifespan = -1.0f;
            p.alive = false;
        }
        // Counts the particles that were alive when the update began, including those that just
        // died but not one born below.
        currentCount++;
    }
    if (running) {
        birthCounter -= f;
        if (birthCounter <= 0.0f) {
            // The counter restarts from the full rate and any overshoot is dropped, so a long
            // frame still brings one birth, not several.
            birthCounter = birthRate;
            Birth(1.0f);
        }
    }
}

void ParticleEmitter::OnRender()
{
    CSurface::GL_PushMatrix();
    // Each translation is relative to the previous particle's corner.
    float at_x = 0.0f;
    float at_y = 0.0f;
    for (const Particle &p : particles) {
        if (!p.alive) continue;
        // Centres the image on the particle. The halving is in whole pixels, so a width of 7
        // shifts by 3.
        const float x = p.position_x - static_cast<float>(image_x / 2);
        const float y = p.position_y - static_cast<float>(image_y / 2);
        CSurface::GL_Translate(x - at_x, y - at_y, 0.0f);
        at_x = x;
        at_y = y;
        // Opacity follows the remaining life: a life of 0.5 gives 2, and the value drops below 1
        // once less than 0.25 is left.
        CSurface::GL_RenderPrimitiveWithAlpha(primitive, 4.0f * p.lifespan);
    }
    // Undoes the sum of all the translations for whatever is drawn next.
    CSurface::GL_PopMatrix();
}

// Can be called again to change the image or the area; the texture it held before is not released
// here.
void Scroller::OnInit(const std::string &image, int tile_x, int tile_y, int x, int y)
{
    imageId = ResourceControl::GlobalResources.GetImageId(image);
    image_x = tile_x;
    image_y = tile_y;
    size_x = x;
    size_y = y;
    bInitialized = true;
}

void Scroller::OnLoop()
{
    current_x -= 0.5f * fSpeed * CFPS::FPSControl.GetSpeedFactor();
    // An offset of one tile width looks the same as 0, so the jump back is not seen as a break in
    // the pattern.
    if (current_x < 0.0f) current_x = static_cast<float>(image_x);
}

void Scroller::OnRender(GL_Color color)
{
    // Until OnInit has run there is no texture or tile size to draw with.
    if (!bInitialized) return;
    CSurface::GL_TilePixelImage(imageId, 0.0f, 0.0f, static_cast<float>(size_x), static_cast<float>(size_y),
                                static_cast<float>(image_x), static_cast<float>(image_y), current_x, color);
}
