#pragma once

#include "Ship/ShipLayout.h"
#include "Ship/ShipObject.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/ResourceControl.h"

#include <rapidxml.hpp>

#include <string>
#include <utility>
#include <vector>

class WeaponAnimation;
struct GL_Primitive;
struct GL_Texture;

// The death of one ship: small bursts over the hull for a second and a half,
// two or three large ones, then the hull breaks into pieces (gibs) that
// drift and spin carrying their weapons.  A ship that jumps out plays the
// first part and leaves with its last piece as its image.  The tracker's
// time is the explosion's clock.
class ExplosionAnimation : public AnimationTracker, public ShipObject {
public:
    static constexpr float DEFAULT_LENGTH = 3.0f;
    static constexpr float LONG_LENGTH = 6.0f;
    static constexpr float JUMP_LENGTH = 4.0f;
    static constexpr float BURST_PHASE = 1.5f;
    static constexpr float JUMP_PROGRESS = 0.75f;
    static constexpr size_t MAX_BURST_ANIMATIONS = 24;

    explicit ExplosionAnimation(int shipId);
    ~ExplosionAnimation() override;
    ExplosionAnimation(const ExplosionAnimation &) = default;
    ExplosionAnimation &operator=(const ExplosionAnimation &) = default;

    // Back to the state of a new explosion of this ship.
    void Reset();
    // Sets the length and draws each gib's spin and motion.
    void OnInit(const std::vector<ShipLayout::GibEntry> &gibs, const std::string &imageBase, Point glowOffset);
    // The same from an `explosion` element; false when a piece lacks a range.
    bool OnInit(const rapidxml::xml_node<char> *element, const std::string &imageBase, Point glowOffset);
    void Update() override;
    void OnRender(const Globals::Rect &shipRect, const ImageDesc &unused, GL_Primitive *hull);
    void LoadGibs();
    // The last piece at its current place.
    ImageDesc GetFinalGib();
    // Gibs back to their start, the timer at 0 and stopped.
    void Restart();
    void SetJumpOut(bool jumpOut);

    std::vector<Animation> explosions;
    std::vector<GL_Texture *> pieces;
    std::vector<std::string> pieceNames;
    std::vector<float> rotationSpeed;
    std::vector<float> rotation;
    std::vector<std::pair<float, float>> rotationSpeedMinMax;
    std::vector<Pointf> movementVector;
    std::vector<Pointf> position;
    std::vector<Pointf> startingPosition;
    float explosionTimer = 0.0f;
    float soundTimer = -1.0f;
    bool bFinalBoom = false;
    bool bJumpOut = false;
    std::vector<WeaponAnimation *> weaponAnims;  // not owned
    Point pos;

private:
    void SpawnBursts(const Globals::Rect &box, float frameTime);
    void SpawnFinalBoom(const Globals::Rect &box);
};
