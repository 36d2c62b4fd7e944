/*
 * Plays a strip of equally wide frames from one texture, with sounds tied to frames and an
 * optional fade after the end. The time tracker holds the playing position; CalculateCurrentFrame
 * turns its progress into an index, and OnRender draws the one stored in currentFrame. A plain and
 * a mirrored primitive cover the strip's first frame, and OnRender reaches the others by shifting
 * the texture offset. These pairs sit in a static cache shared between animations, so setters that
 * change the region only forget their pointers and the next OnRender looks them up again. Time and
 * fade advance only in Update.
 */
#include "Utilities/Animation.h"

#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cstdint>
#include <functional>

std::unordered_map<Animation::PCacheKey, Animation::PCacheValue, Animation::PCacheKeyHash> Animation::primitiveCache;

namespace {

// The whole part of a float as the int a frame index needs: NaN is 0 and
// values beyond the int range stop at its ends.
int WholeFrame(float v)
{
    if (!(v == v)) return 0;
    // As a float this limit rounds up to 2147483648, so the test catches exactly the values from
    // which the cast would overflow.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

void PlayEffect(const std::string &name)
{
    if (!name.empty()) SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

}  // namespace

size_t Animation::PCacheKeyHash::operator()(const PCacheKey &k) const
{
    size_t h = std::hash<const void *>()(k.texture);
    for (int v : {k.startX, k.startY, k.baseX, k.baseY, k.sizeX, k.sizeY}) {
        h ^= std::hash<int>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

Animation::Animation() : animationStrip(nullptr), info{}, tracker(0.0f, false), position() {}

Animation::Animation(const std::string &image, int frames, float length, Pointf pos, int image_width,
                     int image_height, int image_start, int numFrames)
    : animationStrip(ResourceControl::GlobalResources.GetImageId(image)), info{}, tracker(length, false),
      position(pos)
{
    // numFrames limits how many frames play, while frames sets their width: a 320-pixel image with
    // 8 frames gives 40 pixels each, even if only 4 are played. -1 plays them all.
    info.numFrames = numFrames == -1 ? frames : numFrames;
    info.imageWidth = image_width;
    info.imageHeight = image_height;
    info.stripStartX = image_start;
    info.stripStartY = 0;
    // A strip of no frames has no frame width rather than a division by zero.
    info.frameWidth = frames > 0 ? image_width / frames : 0;
    info.frameHeight = image_height;
    InitMasks();
}

Animation::Animation(GL_Texture *image, float length, AnimationDescriptor descriptor, Pointf pos)
    : animationStrip(image), info(descriptor), tracker(length, false), position(pos)
{
    InitMasks();
}

Animation::Animation(const std::string &image, float length, AnimationDescriptor descriptor, Pointf pos)
    : Animation(ResourceControl::GlobalResources.GetImageId(image), length, descriptor, pos)
{
}

// Opens the mask to the whole frame, so info has to be filled in first. It also drops sounds
// queued earlier.
void Animation::InitMasks()
{
    mask_x_pos = 0;
    mask_x_size = info.frameWidth;
    mask_y_pos = 0;
    mask_y_size = info.frameHeight;
    soundQueue.clear();
}

int Animation::CalculateCurrentFrame() const
{
    if (info.numFrames <= 0) return -1;
    const float progress = tracker.Progress(-1.0f);
    // Full progress would give one index too many, hence the cap: with 8 frames, 0.5 gives 4, and
    // 1.0 gives 8, cut to 7.
    return std::min(info.numFrames - 1, WholeFrame(static_cast<float>(info.numFrames) * progress));
}

void Animation::Update()
{
    const int before = CalculateCurrentFrame();
    tracker.Update();
    const int now = CalculateCurrentFrame();
    // At speed factor 1 a fadeOut of 1 takes 16 updates to run down, and Done stays false until
    // then.
    if (tracker.Done() && fadeOut > 0.0f) fadeOut -= CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    // Frame sounds play on a change of frame only, so a frame held over several updates sounds
    // once. A jump from frame 2 to 5 plays the sound of 5 and skips those of 3 and 4.
    if (now != before) {
        if (now >= 0 && now < static_cast<int>(soundQueue.size()) && !soundQueue[now].empty()) {
            PlayEffect(GetSoundQueue(now));
        }
        if (!randomizeFrames) {
            currentFrame = now;
        } else if (info.numFrames > 1) {
            const int shown = currentFrame;
            // Draws until the frame differs from the one shown, which could never end with a
            // single frame; the test above rules that out.
            do {
                currentFrame = Globals::RNG.Get() % info.numFrames;
            } while (currentFrame == shown);
        }
    } else if (!randomizeFrames) {
        currentFrame = now;
    }
}

void Animation::Start(bool reset)
{
    if (reset) {
        fadeOut = startFadeOut;
        tracker.Start(0.0f);
    } else {
        tracker.Start(tracker.current_time);
    }
    // A zero length gives NaN here, which counts as the start.
    if (!(tracker.current_time / tracker.time > 0.0f)) PlayEffect(soundForward);
    currentFrame = CalculateCurrentFrame();
}

void Animation::StartReverse(bool reset)
{
    if (reset) {
        fadeOut = startFadeOut;
        tracker.StartReverse(tracker.time);
    } else {
        tracker.StartReverse(tracker.current_time);
    }
    if (tracker.current_time / tracker.time >= 1.0f) PlayEffect(soundReverse);
    currentFrame = CalculateCurrentFrame();
}

void Animation::RandomStart()
{
    // No frame to start at: a draw modulo 0 would be undefined.
    if (info.numFrames <= 0) {
        zarvel_log("Animation %s has no frames to start at\n", animName.c_str());
        return;
    }
    const int r = Globals::RNG.Get();
    tracker.running = true;
    tracker.done = false;
    tracker.reverse = false;
    // Starts on a frame boundary: a draw of 11 with 8 frames and length 2 picks frame 3, time
    // 0.75. Neither currentFrame nor a start sound is handled here.
    tracker.current_time = static_cast<float>(r % info.numFrames) * tracker.time / static_cast<float>(info.numFrames);
    fadeOut = startFadeOut;
}

void Animation::SetProgress(float val)
{
    tracker.current_time = val * tracker.time;
    currentFrame = CalculateCurrentFrame();
}

void Animation::SetCurrentFrame(int frame)
{
    // Without frames the upper bound below would be -1, under the lower bound of 0, which
    // std::clamp does not allow.
    if (info.numFrames <= 0) {
        currentFrame = 0;
        tracker.current_time = 0.0f;
        return;
    }
    currentFrame = std::clamp(frame, 0, info.numFrames - 1);
    const float t = static_cast<float>(currentFrame) / static_cast<float>(info.numFrames) * tracker.time;
    tracker.current_time = std::clamp(t, 0.0f, tracker.time);
}

bool Animation::Done() const
{
    return tracker.Done() && fadeOut <= 0.0f;
}

void Animation::SetStartY(int y)
{
    if (y == info.stripStartY) return;
    info.stripStartY = y;
    ClearPrimitives();
}

// Frame size, frame count and masks stay as they were, so the new texture needs the same layout. A
// null texture gets size 1, which keeps later divisions by the image size defined.
void Animation::SetAnimationId(GL_Texture *id)
{
    if (id == animationStrip) return;
    animationStrip = id;
    info.imageWidth = id ? id->width_ : 1;
    info.imageHeight = id ? id->height_ : 1;
    ClearPrimitives();
}

// Pixels within a frame, applied to every frame alike: with 40-pixel frames from x 0, position 10
// and size 20 show pixels 90 to 110 for frame 2.
void Animation::MaskX(int mask_pos, int mask_size)
{
    if (mask_pos == mask_x_pos && mask_size == mask_x_size) return;
    mask_x_pos = mask_pos;
    mask_x_size = mask_size;
    ClearPrimitives();
}

void Animation::MaskY(int mask_pos, int mask_size)
{
    if (mask_pos == mask_y_pos && mask_size == mask_y_size) return;
    mask_y_pos = mask_pos;
    mask_y_size = mask_size;
    ClearPrimitives();
}

// Nothing is destroyed, because the primitives belong to the cache and other animations may be
// drawing with them.
void Animation::ClearPrimitives()
{
    primitive = nullptr;
    mirroredPrimitive = nullptr;
}

void Animation::InitPrimitives()
{
    const int w = info.imageWidth;
    const int h = info.imageHeight;
    if (w <= 0 || h <= 0) {
        ClearPrimitives();
        return;
    }
    const PCacheKey key{animationStrip, info.stripStartX, info.stripStartY, mask_x_pos, mask_y_pos, mask_x_size,
                        mask_y_size};
    auto found = primitiveCache.find(key);
    if (found == primitiveCache.end()) {
        const float W = static_cast<float>(w);
        const float H = static_cast<float>(h);
        const int64_t left = static_cast<int64_t>(info.stripStartX) + mask_x_pos;
        // Widened to 64 bits so the sum cannot overflow. On a sheet 100 high, a start of 25 and a
        // mask 25 high from 0 give y0 = 0.5 and y1 = 0.75.
        const int64_t bottom = static_cast<int64_t>(info.stripStartY) + mask_y_pos;
        const float x0 = static_cast<float>(left) / W;
        const float x1 = static_cast<float>(left + mask_x_size) / W;
        // Sheet rows count up from the bottom edge.
        const float y0 = 1.0f - static_cast<float>(bottom + mask_y_size) / H;
        const float y1 = 1.0f - static_cast<float>(bottom) / H;
        const GL_Color white{1.0f, 1.0f, 1.0f, 1.0f};
        const float sx = static_cast<float>(mask_x_size);
        const float sy = static_cast<float>(mask_y_size);
        PCacheValue value{
            CSurface::GL_CreateImagePartialPrimitive(animationStrip, 0.0f, 0.0f, sx, sy, x0, x1, y0, y1, 1.0f, white,
                                                     false),
            CSurface::GL_CreateImagePartialPrimitive(animationStrip, 0.0f, 0.0f, sx, sy, x0, x1, y0, y1, 1.0f, white,
                                                     true)};
        found = primitiveCache.emplace(key, value).first;
    }
    primitive = found->second.normal;
    mirroredPrimitive = found->second.mirrored;
}

void Animation::AddSoundQueue(int frame, const std::string &sound)
{
    if (frame < 0 || frame >= info.numFrames) return;
    // The lists grow to the last frame that has a sound: a strip read from
    // data may claim far more frames than memory holds lists for.
    if (frame >= static_cast<int>(soundQueue.size())) soundQueue.resize(static_cast<size_t>(frame) + 1);
    soundQueue[frame].push_back(sound);
}

// With several sounds on one frame, one is picked at random. An empty result is silence to
// PlayEffect.
std::string Animation::GetSoundQueue(int frame) const
{
    if (frame < 0 || frame >= static_cast<int>(soundQueue.size()) || soundQueue[frame].empty()) return "";
    const auto &names = soundQueue[frame];
    return names[Globals::RNG.Get() % names.size()];
}

void Animation::OnRender(float alpha, GL_Color color, bool mirror)
{
    mirror = mirror || bAlwaysMirror;
    const int n = currentFrame;
    float drawAlpha = color.a * alpha;
    if (startFadeOut > 0.0f && tracker.Done()) drawAlpha *= std::max(fadeOut / startFadeOut, 0.0f);
    // Example: stretch 0.1, frame 5, scale 2 and height 20 draw 60 pixels instead of 40, and y
    // moves up by 20, so the bottom edge stays put.
    const float yStretch = 1.0f + static_cast<float>(n) * fYStretch;
    // Stretched frames grow upward from the frame's bottom edge.
    const float y = position.y - static_cast<float>(n) * fYStretch * fScale * static_cast<float>(info.frameHeight);
    if (!primitive || !mirroredPrimitive) InitPrimitives();
    if (!primitive || !mirroredPrimitive) {
        zarvel_log("Couldn't init primitives!\n");
        return;
    }
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(position.x, y, 0.0f);
    CSurface::GL_Scale(fScale, fScale * yStretch, 1.0f);
    // Frame 2 of 40-pixel frames in a 320-pixel image gives 0.25. A logical texture covers only
    // part of its page, so the shift shrinks by that share.
    float u = static_cast<float>(static_cast<int64_t>(n) * info.frameWidth) / static_cast<float>(info.imageWidth);
    if (animationStrip && animationStrip->isLogical_) u *= animationStrip->u_size_;
    Vector2f offset{u, 0.0f};
    graphics_set_texture_offset(&offset);
    CSurface::GL_RenderPrimitiveWithColor(mirror ? mirroredPrimitive : primitive,
                                          GL_Color{color.r, color.g, color.b, drawAlpha});
    // The offset is graphics state outside this object; left set, it would shift the textures of
    // later draws.
    offset = {0.0f, 0.0f};
    graphics_set_texture_offset(&offset);
    CSurface::GL_PopMatrix();
}

void Animation::SaveState(int fd) const
{
    // LoadState reads these values in the same order. Progress is stored as a fraction, so the
    // time is rebuilt from the loading animation's own length.
    FileHelper::writeInt(fd, tracker.Running() ? 1 : 0);
    FileHelper::writeInt(fd, tracker.loop ? 1 : 0);
    FileHelper::writeInt(fd, currentFrame);
    FileHelper::writeFloat(fd, tracker.Progress(-1.0f));
    FileHelper::writeFloat(fd, fScale);
    FileHelper::writeFloat(fd, position.x);
    FileHelper::writeFloat(fd, position.y);
}

void Animation::LoadState(int fd)
{
    const int running = FileHelper::readInteger(fd);
    const int loop = FileHelper::readInteger(fd);
    const int frame = FileHelper::readInteger(fd);
    const float progress = FileHelper::readFloat(fd);
    const float scale = FileHelper::readFloat(fd);
    const float x = FileHelper::readFloat(fd);
    const float y = FileHelper::readFloat(fd);
    // Start resets the time and the frame, so it has to run before the saved values are put in
    // below.
    if (running != 0) Start(true);
    if (loop != 0) tracker.SetLoop(true, 0.0f);
    currentFrame = frame;
    tracker.current_time = progress * tracker.time;
    fScale = scale;
    position = Pointf(x, y);
}
