#pragma once

#include "Gameplay/AsteroidGenerator.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/ParticleEmitter.h"
#include "Utilities/Point.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TimerHelper.h"

#include <string>
#include <vector>

class Projectile;
class ShipManager;
class SpaceDrone;

// One cloud of a nebula or ion storm: it fades in, swells, fades out and is
// replaced in place; a storm cloud flashes with lightning and thunder.  Rates
// are per unit of the frame clock's speed factor.  A plain value, copied as
// the list grows.
class NebulaCloud {
public:
    // Draws the start scale, the replacement trigger and the first lightning
    // delay, in that order.
    NebulaCloud(Point pos, bool lightning);

    void OnLoop();
    // True exactly once: when the fading cloud has dropped below its trigger.
    bool CreateNewCloud();
    void OnRender(GL_Color tint);

    Point pos;
    float currAlpha = 0.0f;
    float currScale = 3.0f;
    float deltaAlpha = 0.05f;
    float deltaScale = 0.003f;
    float newTrigger = 0.6f;
    bool newCloud = false;
    bool bLightning = false;
    AnimationTracker lightningFlash;
    float flashTimer = 100.0f;
    float lightningRotation = 0.0f;
};

// The space a battle takes place in: the ships present at the beacon, every
// shot in flight (owned from hand-over until dead), the space drones of those
// ships (listed, never owned), and the beacon's hazards, nebula, background
// images and save block.  Space 0 is drawn round the player's ship, space 1
// round the enemy; each reaches 800 pixels from its origin on either axis.
class SpaceManager {
public:
    // One ship of the pursuing fleet's backdrop.
    struct FleetShip {
        GL_Texture *image = nullptr;
        Point location;
    };

    SpaceManager();
    ~SpaceManager();
    SpaceManager(const SpaceManager &) = delete;
    SpaceManager &operator=(const SpaceManager &) = delete;

    // --- The frame, ships, shots and drones.
    // Lists the ship and its space drones (emptying its pending arrivals).
    void AddShip(ShipManager *ship);
    // Takes ownership of the shot.
    void AddProjectile(Projectile *projectile);
    void OnLoop();
    // Moves one shot and tests it against the ships (never its owner), the
    // drones and every other shot.
    void UpdateProjectile(Projectile *projectile);
    // A shot past the edge of its space enters its destination space, or is
    // killed when it is already there.
    static void TransferProjectile(Projectile *projectile);
    // Forgets ships and drones (deleting neither), deletes every shot, turns
    // every hazard off and removes the clouds; the defence queue and smoke
    // stay.
    void Clear();
    void ClearProjectiles();
    void Restart();
    // Answers a waiting screen shake once.
    bool GetScreenShake();
    void MouseMove(int mX, int mY, int spaceId);
    // The first listed drone in that space under the point; none otherwise.
    SpaceDrone *GetSelectedDrone(int mX, int mY, int spaceId);

    // --- Hazards.
    void SetFireLevel(bool on);
    void SetPulsarLevel(bool on);
    void SetPlanetaryDefense(bool on, int target);
    void StartAsteroids(int shields, bool defense);
    void SetStorm(bool on);
    void ClearEnvironment();
    bool DangerousEnvironment();
    float GetFlashOpacity();
    void SetDangerZone(int level);
    // The planetary-defence step of the frame.
    void UpdatePDS();
    // The sun and pulsar step of the frame: warning, flash and strike.
    void UpdateFlash();

    // --- Nebulas.
    void SetNebula(bool on);
    void OnLoopNebulas();

    // --- Images and drawing.
    void OnInit();
    // listName is overwritten with the image name chosen.
    ImageDesc SwitchBackground(std::string &listName);
    ImageDesc SwitchPlanet(std::string &listName);
    void SwitchImages(ImageDesc planet, ImageDesc back, ImageDesc beacon);
    void UpdatePlanetImage();
    GL_Color GetColorTint();
    void OnRenderBackground();
    void OnRenderForeground();
    void OnRenderFleet();
    void OnRenderAsteroids(int layers, float alpha);
    void OnRenderProjectiles(int spaceId, int layer);

    // --- Save block.
    void SaveSpace(int file);
    void LoadSpace(int file);

    // In hand-over order; owned.
    std::vector<Projectile *> projectiles;
    AsteroidGenerator asteroidGenerator;
    std::vector<ShipManager *> ships;
    std::vector<SpaceDrone *> drones;
    bool dangerZone = false;
    GL_Texture *currentBack = nullptr;
    ImageDesc currentPlanet;
    CachedImage planetImage;
    ImageDesc fleetShip;
    GL_Texture *shipIds[8] = {};
    FleetShip fleetShips[9];
    Scroller asteroidScroller[3];
    GL_Texture *sunImage = nullptr;
    GL_Texture *sunGlow = nullptr;
    AnimationTracker sunGlow1;
    AnimationTracker sunGlow2;
    AnimationTracker sunGlow3;
    bool sunLevel = false;
    bool pulsarLevel = false;
    GL_Texture *pulsarFront = nullptr;
    GL_Texture *pulsarBack = nullptr;
    GL_Texture *lowendPulsar = nullptr;
    bool bPDS = false;
    // Ship id the planetary defence fires at; 2 for both ships.
    int envTarget = 2;
    Point shipPosition;
    float randomPDSTimer = 0.0f;
    // Made and not yet launched; owned.
    std::vector<Projectile *> pdsQueue;
    TimerHelper flashTimer;
    AnimationTracker flashTracker;
    bool flashSound = false;
    bool bNebula = false;
    bool bStorm = false;
    std::vector<NebulaCloud> nebulaClouds;
    GL_Texture *lowendNebula = nullptr;
    GL_Texture *lowendStorm = nullptr;
    GL_Texture *lowendSun = nullptr;
    GL_Texture *lowendAsteroids = nullptr;
    float shipHealth = 1.0f;
    bool gamePaused = false;
    std::vector<Animation> pdsSmokeAnims;
    bool queueScreenShake = false;
};
