#pragma once

#include "Utilities/Random.h"

#include <queue>

class Projectile;

// The asteroid field of a beacon: calm, normal and barrage phases of random
// lengths; outside calm it makes asteroids at random intervals, each for the
// next ship in turn, and hands them to the space one per frame.  How fast they
// come depends on the shield level the player's ship had when the field
// started.  It owns the asteroids it has queued until it hands them out.
class AsteroidGenerator {
public:
    static constexpr int STATE_CALM = 0;
    static constexpr int STATE_NORMAL = 1;
    static constexpr int STATE_BARRAGE = 2;
    static constexpr int STATE_COUNT = 3;

    AsteroidGenerator();
    ~AsteroidGenerator();
    AsteroidGenerator(const AsteroidGenerator &) = delete;
    AsteroidGenerator &operator=(const AsteroidGenerator &) = delete;

    // Starts a field for numShips ships; the first phase is never calm and
    // the first asteroid comes in the first frame.
    void Initialize(int numShips, int shields, bool defense);
    void SetNumShips(int numShips);
    // One frame: the phase timer, then possibly one new asteroid; nothing
    // while the field is not running.
    void OnLoop();
    // The oldest queued asteroid with its sounds set, handed to the caller;
    // null when none is queued.  Its destinationSpace holds the index of the
    // ship it is meant for.
    Projectile *GetNextAsteroid();
    void UpdateState();
    void GetNextState();
    void SaveAsteroids(int fd);
    void LoadAsteroids(int fd);

    // Oldest first; owned.
    std::queue<Projectile *> asteroidQueue;
    // Milliseconds between asteroids, by phase.
    RandomAmount spawnRate[STATE_COUNT];
    // Seconds, by phase.
    RandomAmount stateLength[STATE_COUNT];
    int numberOfShips = 0;
    int iState = STATE_CALM;
    // Index, in the space's ship list, of the ship the next asteroid is for.
    int currentSpace = 0;
    int iNextDirection;
    float fStateTimer = 0.0f;
    float timer = 0.0f;
    bool bRunning = false;
    int initShields = 0;
};
