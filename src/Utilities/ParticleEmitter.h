#pragma once

#include "Utilities/CSurface.h"

#include <string>

struct Particle {
    float position_x = 0.0f;
    float position_y = 0.0f;
    float speed_x = 0.0f;
    float speed_y = 0.0f;
    float acceleration_x = 0.0f;
    float acceleration_y = 0.0f;
    float lifespan = 0.0f;
    bool alive = false;
};

// A fixed pool of particles sharing one small image, drifting out from an
// emitter point and fading as they age (the extinguisher cloud, crew smoke).
// Owners set the public fields after construction.
class ParticleEmitter {
public:
    static constexpr int MAX_PARTICLES = 64;

    // The image name is relative to "img/".
    ParticleEmitter(const std::string &image, int image_x, int image_y);
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter &) = delete;
    ParticleEmitter &operator=(const ParticleEmitter &) = delete;

    void Start() { running = true; }
    void Stop() { running = false; }
    void OnUpdate();
    void OnRender();
    // Makes up to `amount` particles at once, each with a random share of
    // the full life.
    void Seed(int amount);
    void Birth(float startingLife);

    Particle particles[MAX_PARTICLES];
    float birthRate = 0.01f;
    float birthCounter = 0.01f;
    float lifespan = 0.5f;
    float speedMag = 0.25f;
    float position_x = 0.0f;
    float position_y = 0.0f;
    float max_dx = 0.0f;
    float min_dx = 0.0f;
    float max_dy = 0.0f;
    float min_dy = 0.0f;
    int image_x;
    int image_y;
    GL_Primitive *primitive;
    float emitAngle = 0.0f;
    bool randAngle = false;
    bool running = true;
    float maxAlpha = 1.0f;
    float minSize = 1.0f;
    float maxSize = 1.0f;
    int currentCount = 0;

private:
    // A particle with that life in the first free slot; none when all live.
    void MakeParticle(float life);
};

// One image tiled across an area and scrolled leftwards, wrapping.
class Scroller {
public:
    Scroller() = default;

    // The image name is relative to "img/"; speed and offset are kept.
    void OnInit(const std::string &image, int image_x, int image_y, int x, int y);
    void SetSpeed(float speed) { fSpeed = speed; }
    void SetCurrentX(float x) { current_x = x; }
    void OnLoop();
    void OnRender(GL_Color color);

    GL_Texture *imageId = nullptr;
    int size_x = 0;
    int size_y = 0;
    int image_x = 0;
    int image_y = 0;
    float fSpeed = 0.0f;
    float current_x = 0.0f;
    bool bInitialized = false;
};
