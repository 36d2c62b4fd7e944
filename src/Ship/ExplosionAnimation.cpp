/*
 * Plays a ship's break-up from one clock. OnInit draws each gib's motion into the per-gib vectors,
 * where one index means the same piece in all of them, and LoadGibs fetches the images on first
 * use. Update spawns small bursts until the clock reaches 1.5, calls SpawnFinalBoom once after
 * that, and from the next update on moves and turns the gibs. OnRender draws from the same state,
 * with bFinalBoom as the switch: until it is set, the hull is still drawn and the gibs stay put.
 */
#include "Ship/ExplosionAnimation.h"

#include "Gameplay/WeaponAnimation.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipLayout.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <cmath>

namespace {

constexpr float FRAME_SECONDS = 0.0625f;
// A large explosion is placed at least this far from the one before it.
constexpr int LARGE_SPACING = 63;
// A ship box too small for the spacing would otherwise re-draw for ever.
constexpr int MAX_LARGE_TRIES = 64;
// The bursts are drawn for the first three seconds of any explosion.
constexpr float BURSTS_SHOWN = 3.0f;

// A modulus from data or the ship box; a range that is empty or reversed
// gives 1, so the draw lands on its start.
int Modulus(int m)
{
    return m > 0 ? m : 1;
}

// A whole number from `low` up to `high` by one draw.  Wide enough that no
// range read from a file overflows.
long long Pick(long long low, long long high, int r)
{
    // Both ends can come up: -500 to 500 has a span of 1001, so a draw of 1750 leaves 749 and
    // gives 249. A reversed range gives low.
    const long long span = high - low + 1;
    return low + r % (span > 0 ? span : 1);
}

float FrameTime()
{
    return CFPS::FPSControl.GetSpeedFactor() * FRAME_SECONDS;
}

}  // namespace

ExplosionAnimation::ExplosionAnimation(int shipId) : AnimationTracker(DEFAULT_LENGTH, false), ShipObject(shipId) {}

ExplosionAnimation::~ExplosionAnimation() = default;

// Assigning a newly built object also drops the gibs, the weapon list and the jump flag, so OnInit
// has to run again before there is anything to break apart.
void ExplosionAnimation::Reset()
{
    *this = ExplosionAnimation(iShipId);
}

bool ExplosionAnimation::OnInit(const rapidxml::xml_node<char> *element, const std::string &imageBase,
                                Point glowOffset)
{
    std::vector<ShipLayout::GibEntry> gibs;
    if (!ShipLayout::ReadGibs(element, "data/" + imageBase, gibs)) return false;
    OnInit(gibs, imageBase, glowOffset);
    return true;
}

// Appends to the per-gib vectors without clearing them, so it expects a new or Reset explosion.
void ExplosionAnimation::OnInit(const std::vector<ShipLayout::GibEntry> &gibs, const std::string &imageBase, Point glowOffset)
{
    // SetJumpOut has to come after this, or the longer length set here replaces the jump length.
    if (iShipId == 0 || imageBase == "boss_3") time = LONG_LENGTH;
    for (const ShipLayout::GibEntry &g : gibs) {
        const int r1 = Globals::RNG.Get();
        const int r2 = Globals::RNG.Get();
        const int r3 = Globals::RNG.Get();
        // Pick works on whole numbers, so ranges are scaled to thousandths and back. A spin range
        // of -0.5 to 0.5 becomes -500 to 500; a pick of 200 gives 0.2, halved to 0.1.
        const int a = ShipLayout::TruncateToInt(g.angularMin * 1000.0f);
        const int b = ShipLayout::TruncateToInt(g.angularMax * 1000.0f);
        rotationSpeed.push_back(static_cast<float>(Pick(a, b, r1)) / 1000.0f * 0.5f);
        rotationSpeedMinMax.emplace_back(g.angularMin, g.angularMax);
        const int e = ShipLayout::TruncateToInt(g.velocityMin * 1000.0f);
        const int f = ShipLayout::TruncateToInt(g.velocityMax * 1000.0f);
        const float speed = static_cast<float>(Pick(e, f, r2)) / 1000.0f * 2.5f;
        // Direction 0 points up the screen: 270 degrees with y down.
        const long long degrees = Pick(270LL - g.directionMax, 270LL - g.directionMin, r3);
        // A direction range of 0 to 90 gives a pick between 180 and 270, from straight left to
        // straight up.
        const double radians = static_cast<double>(degrees) * M_PI / 180.0;
        movementVector.emplace_back(static_cast<float>(std::cos(radians) * speed),
                                    static_cast<float>(std::sin(radians) * speed));
        const Pointf start(static_cast<float>(g.x - glowOffset.x), static_cast<float>(g.y - glowOffset.y));
        startingPosition.push_back(start);
        position.push_back(start);
    }
    for (size_t n = 1; n <= gibs.size(); ++n) {
        pieces.push_back(nullptr);
        pieceNames.push_back("ship/" + imageBase + "_gib" + std::to_string(n) + ".png");
        rotation.push_back(0.0f);
    }
}

void ExplosionAnimation::SetJumpOut(bool jumpOut)
{
    bJumpOut = jumpOut;
    if (jumpOut) time = JUMP_LENGTH;
}

// The motion vectors and images are kept, so a replay flies the same way. Clearing bFinalBoom
// brings the hull back and lets the large explosions go off again.
void ExplosionAnimation::Restart()
{
    position = startingPosition;
    for (float &r : rotation) r = 0.0f;
    Start(0.0f);
    Stop(false);
    bFinalBoom = false;
}

void ExplosionAnimation::LoadGibs()
{
    // The first piece stands for all: once it has an image, later calls return at once, so
    // OnRender can call this every frame.
    if (pieces.empty() || pieces[0]) return;
    for (size_t k = 0; k < pieces.size(); ++k)
        pieces[k] = ResourceControl::GlobalResources.GetShipImageId(pieceNames[k]);
}

ImageDesc ExplosionAnimation::GetFinalGib()
{
    LoadGibs();
    if (pieces.empty()) return ImageDesc();
    ImageDesc last = ResourceControl::GlobalResources.GetImageData(pieces.back());
    last.x = static_cast<int>(position.back().x);
    last.y = static_cast<int>(position.back().y);
    return last;
}

void ExplosionAnimation::SpawnBursts(const Globals::Rect &box, float frameTime)
{
    // soundTimer starts at -1, so the first update already plays a sound; later gaps are drawn as
    // 0.3, 0.6 or 0.9.
    if (soundTimer < 0.0f) {
        const int which = Globals::RNG.Get() % 4 + 1;
        SoundControl::Sounds.PlaySoundMix("explosion" + std::to_string(which), 0.25f, false);
        soundTimer = static_cast<float>(Globals::RNG.Get() % 3) * 0.3f + 0.3f;
    } else {
        soundTimer -= frameTime;
    }

    if (explosionTimer < 0.0f) {
        // The limit is tested before adding, and one burst adds up to three animations, so a list
        // of 24 can still grow to 27.
        if (explosions.size() <= MAX_BURST_ANIMATIONS) {
            const int kind = Globals::RNG.Get() % 3;
            const int y = Globals::RNG.Get() % Modulus(box.h) + box.y;
            // The 32 taken off keeps x short of the right edge: a box 200 wide gives offsets 0 to
            // 167.
            const int x = Globals::RNG.Get() % Modulus(box.w - 32) + box.x;
            static const char *const groups[3][3] = {
                {"explosion_random", "explosion1", "explosion1"}, {"explosion1", "explosion1", nullptr},
                {"explosion1", nullptr, nullptr}};
            for (const char *name : groups[kind]) {
                if (!name) break;
                Animation a = AnimationControl::Animations.GetAnimation(name);
                a.Start(true);
                a.SetPosition(Point(x, y));
                explosions.push_back(a);
            }
        }
        explosionTimer = static_cast<float>(Globals::RNG.Get() % 10) * 0.05f;
    }
    explosionTimer -= frameTime;
}

void ExplosionAnimation::SpawnFinalBoom(const Globals::Rect &box)
{
    const int count = Globals::RNG.Get() % 2 + 2;
    Point previous;
    for (int k = 0; k < count; ++k) {
        Point p;
        // Each point is compared only with the one just before it, so a third may land near the
        // first. When the tries run out, the last point drawn is used however close it is.
        for (int tries = 0; tries < MAX_LARGE_TRIES; ++tries) {
            const int y = Globals::RNG.Get() % Modulus(box.h) + box.y;
            const int x = Globals::RNG.Get() % Modulus(box.w - 128) + box.x;
            p = Point(x, y);
            if (k == 0 || p.Distance(previous) > LARGE_SPACING) break;
        }
        Animation a = AnimationControl::Animations.GetAnimation("explosion_random");
        a.SetScale(2.0f);
        a.Start(true);
        a.SetPosition(p);
        explosions.push_back(a);
        previous = p;
    }
    SoundControl::Sounds.PlaySoundMix("explosion1", 1.0f, false);
    bFinalBoom = true;
}

void ExplosionAnimation::Update()
{
    // Progress is read on both sides of the tracker's step so that the sound plays in the one
    // update that crosses the threshold, not in those after it.
    const float before = Progress(-1.0f);
    AnimationTracker::Update();
    if (bJumpOut && before < JUMP_PROGRESS && Progress(-1.0f) >= JUMP_PROGRESS)
        SoundControl::Sounds.PlaySoundMix("jumpLeave", -1.0f, false);
    // This sits below the jump sound, so an update that ends the clock can still play it; gibs and
    // bursts then stay as they are.
    if (!running || done) return;

    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    const float frameTime = FrameTime();
    if (current_time < BURST_PHASE) {
        SpawnBursts(box, frameTime);
    } else if (current_time > BURST_PHASE) {
        if (!bFinalBoom) {
            SpawnFinalBoom(box);
        } else {
            const float speed = CFPS::FPSControl.GetSpeedFactor();
            for (size_t k = 0; k < position.size(); ++k) {
                position[k].x += movementVector[k].x * speed;
                position[k].y += movementVector[k].y * speed;
                rotation[k] += rotationSpeed[k] * speed;
            }
        }
    }

    for (size_t k = 0; k < explosions.size();) {
        explosions[k].Update();
        if (explosions[k].Done())
            explosions.erase(explosions.begin() + static_cast<std::ptrdiff_t>(k));
        else
            ++k;
    }
}

void ExplosionAnimation::OnRender(const Globals::Rect &shipRect, const ImageDesc &, GL_Primitive *hull)
{
    if (!running) return;
    LoadGibs();
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const bool hideLast = bJumpOut && Progress(-1.0f) > JUMP_PROGRESS;
    // Going from last to first leaves the first gib on top.
    for (size_t k = pieces.size(); k-- > 0;) {
        if (hideLast && k + 1 == pieces.size()) continue;
        const float halfW = static_cast<float>(shipRect.w / 2);
        const float halfH = static_cast<float>(shipRect.h / 2);
        // Matrix steps reach the image in reverse order: it is moved to the ship rectangle, turned
        // about a pivot, then carried by the gib's offset. The pivot comes from half the
        // rectangle's size, not the image's.
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(position[k].x, position[k].y);
        CSurface::GL_Translate(halfW, halfH);
        CSurface::GL_Rotate(rotation[k]);
        CSurface::GL_Translate(-halfW, -halfH);
        CSurface::GL_Translate(static_cast<float>(pos.x + shipRect.x), static_cast<float>(pos.y + shipRect.y));
        for (WeaponAnimation *weapon : weaponAnims) {
            if (!weapon || weapon->mount.gib != static_cast<int>(k) + 1) continue;
            CSurface::GL_PushMatrix();
            // Weapons are placed relative to the whole ship. Taking off the starting offset
            // cancels the gib's translation while it is at rest, so they keep their place and
            // later drift with it.
            CSurface::GL_Translate(-startingPosition[k].x, -startingPosition[k].y);
            weapon->OnRender(1.0f);
            CSurface::GL_PopMatrix();
        }
        const ImageDesc image = ResourceControl::GlobalResources.GetImageData(pieces[k]);
        CSurface::GL_BlitPixelImage(pieces[k], 0.0f, 0.0f, static_cast<float>(image.w), static_cast<float>(image.h),
                                    0.0f, white, false);
        CSurface::GL_PopMatrix();
    }
    if (!bFinalBoom) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(shipRect.x), static_cast<float>(shipRect.y));
        CSurface::GL_RenderPrimitive(hull);
        CSurface::GL_PopMatrix();
    }
    if (current_time < BURSTS_SHOWN)
        for (Animation &a : explosions) a.OnRender(1.0f, white, false);
}
