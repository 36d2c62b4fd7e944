#pragma once

#include "Utilities/AnimationTracker.h"
#include "Utilities/CSurface.h"
#include "Utilities/Point.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// A sprite-sheet animation: a strip of equal frames in one image, played by a
// tracker and drawn at a position with a scale, optional mirroring, a
// per-frame upward stretch, a mask inside each frame and a fade after it ends.
// All animations cut from the same sheet rectangle share two cached frame
// primitives; a frame is chosen by shifting the texture coordinates, so a
// copy costs two pointers and a frame change no rebuild.
class Animation {
public:
    Animation();
    Animation(const std::string &image, int frames, float length, Pointf position, int image_width,
              int image_height, int image_start, int numFrames);
    Animation(GL_Texture *image, float length, AnimationDescriptor descriptor, Pointf position);
    Animation(const std::string &image, float length, AnimationDescriptor descriptor, Pointf position);

    void Update();
    void Start(bool reset);
    void StartReverse(bool reset);
    void RandomStart();
    void SetProgress(float val);
    void SetCurrentFrame(int frame);
    int CalculateCurrentFrame() const;
    bool Done() const;
    void SetFadeOut(float val) { fadeOut = startFadeOut = val; }
    void SetStartY(int y);
    void SetAnimationId(GL_Texture *id);
    void MaskX(int mask_pos, int mask_size);
    void MaskY(int mask_pos, int mask_size);
    void ClearPrimitives();
    void InitPrimitives();
    void AddSoundQueue(int frame, const std::string &sound);
    std::string GetSoundQueue(int frame) const;
    void OnRender(float alpha, GL_Color color, bool mirror);
    void SaveState(int fd) const;
    void LoadState(int fd);

    void SetSoundForward(const std::string &sound) { soundForward = sound; }
    void SetSoundReverse(const std::string &sound) { soundReverse = sound; }
    void SetRandomizedFrames(bool randomize) { randomizeFrames = randomize; }
    void SetScale(float scale) { fScale = scale; }
    void SetYStretch(float stretch) { fYStretch = stretch; }
    void SetMirror(bool mirror) { bAlwaysMirror = mirror; }
    void SetPosition(Point p) { position = Pointf(p); }
    Pointf GetPosition() const { return position; }
    void SetAnimationName(const std::string &name) { animName = name; }
    std::string GetAnimationName() const { return animName; }
    GL_Texture *GetAnimationId() const { return animationStrip; }
    int GetCurrentFrame() const { return currentFrame; }
    int GetStartY() const { return info.stripStartY; }
    int GetFrameWidth() const { return info.frameWidth; }
    int GetFrameHeight() const { return info.frameHeight; }
    bool Running() const { return tracker.Running(); }
    bool GetReverse() const { return tracker.GetReverse(); }
    float GetProgress() const { return tracker.Progress(-1.0f); }
    float GetLength() const { return tracker.time; }
    void SetLength(float length) { tracker.SetLength(length); }
    void SetLoop(bool loop, float delay) { tracker.SetLoop(loop, delay); }
    void Stop() { tracker.Stop(false); }

    GL_Texture *animationStrip;
    AnimationDescriptor info;
    AnimationTracker tracker;
    Pointf position;
    std::string soundForward;
    std::string soundReverse;
    bool randomizeFrames = false;
    float fScale = 1.0f;
    float fYStretch = 0.0f;
    int currentFrame = 0;
    bool bAlwaysMirror = false;
    std::vector<std::vector<std::string>> soundQueue;
    float fadeOut = 0.0f;
    float startFadeOut = 0.0f;
    std::string animName;
    int mask_x_pos = 0;
    int mask_x_size = 0;
    int mask_y_pos = 0;
    int mask_y_size = 0;
    GL_Primitive *primitive = nullptr;
    GL_Primitive *mirroredPrimitive = nullptr;

    // The frame primitives of every sheet rectangle, shared by all animations
    // and kept until the program ends.
    struct PCacheKey {
        GL_Texture *texture;
        int startX, startY, baseX, baseY, sizeX, sizeY;
        bool operator==(const PCacheKey &o) const
        {
            return texture == o.texture && startX == o.startX && startY == o.startY && baseX == o.baseX &&
                   baseY == o.baseY && sizeX == o.sizeX && sizeY == o.sizeY;
        }
    };
    struct PCacheKeyHash {
        size_t operator()(const PCacheKey &k) const;
    };
    struct PCacheValue {
        GL_Primitive *normal;
        GL_Primitive *mirrored;
    };
    static std::unordered_map<PCacheKey, PCacheValue, PCacheKeyHash> primitiveCache;

private:
    void InitMasks();
};
