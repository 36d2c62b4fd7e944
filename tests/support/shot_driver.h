#pragma once

// The space's part in a battle, played for the shot tests: each frame it
// removes dead shots, carries a shot past +-800 into its destination space
// (or kills it there), moves it and tests it against the ships, drones and
// other shots in that order.  Everything a shot does comes from the shot's
// own operations; the driver only calls them.  The target is a ship-like
// collideable whose shields, dodge and rooms the test sets, and which records
// what reaches it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gameplay/Collideable.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/Targetable.h"
#include "ship_fixtures.h"

namespace shot_driver {

// What reached a target: "area", "beam", "shield" or "vision".
struct Delivery {
    std::string kind;
    Pointf at;
    Pointf from;  // beams: where the end point was the frame before
    Damage damage;
    bool forceHit = false;
};

class TestTarget : public Collideable, public Targetable {
public:
    // Self, owner and space id all shipId, as a ship answers; a test may
    // change `id` to stand for a drone in that space.
    explicit TestTarget(int shipId);

    // A path that ends inside the shield ellipse, having started outside it
    // (a beam's line: ending inside), meets the shields when layers or a
    // super shield stand: a dodge when `dodge` is set (not for beams),
    // otherwise a shield contact at the edge.  A path ending within
    // `solidRadius` of the ellipse centre strikes the hull.
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    bool DamageBeam(Pointf current, Pointf last, Damage damage) override;
    // A hit when the point lies in a room of the ship graph of shipId and the
    // shot is not dodged (forceHit overrides the dodge).
    bool DamageArea(Pointf location, Damage damage, bool forceHit) override;
    bool DamageShield(Pointf location, Damage damage, bool forceHit) override;
    bool GetDodged() override { return dodge; }
    Pointf GetSuperShield() override { return superShield ? superPoint : Pointf(-1.0f, -1.0f); }
    void SetTempVision(Pointf location) override;
    bool ValidTargetLocation(Pointf) override { return validLocation; }
    Globals::Ellipse GetShieldShape() override { return shield; }
    int GetSpaceId() override { return space; }
    int GetSelfId() override { return id; }
    int GetOwnerId() override { return id; }

    // The deliveries of one kind, in order.
    std::vector<Delivery> Of(const std::string &kind) const;

    int id;
    int space;
    Globals::Ellipse shield;
    int layers = 0;
    bool superShield = false;
    Pointf superPoint{-1.0f, -1.0f};
    bool dodge = false;
    float solidRadius = 0.0f;
    bool validLocation = true;
    std::vector<Delivery> received;
    // The paths tested against it, as (start, finish).
    std::vector<std::pair<Pointf, Pointf>> paths;
};

class ShotDriver {
public:
    // Takes the shot.
    Projectile *Add(Projectile *shot);
    // One frame of the space for its shots.
    void Frame();
    // Frames until `done` answers true or `limit` frames have run; the number
    // of frames run.
    template <typename Pred>
    int RunUntil(int limit, Pred done)
    {
        int n = 0;
        while (n < limit && !done()) {
            Frame();
            ++n;
        }
        return n;
    }
    bool Contains(const Projectile *shot) const;

    std::vector<Collideable *> ships;
    std::vector<Collideable *> drones;
    std::vector<std::unique_ptr<Projectile>> shots;
};

// Library animations the shots ask for by name ("explosion_missile1",
// "explosion1", the three big explosions, and "shot_strip", a 4-frame,
// 0.5-second flight strip of 20 by 10 pixel frames), read into the
// library; images stay unloaded.
void LoadShotAnimations();

// The shot tests' common ground: empty ship tables, the random source seeded,
// speed factor 1, the shot animations in the library, drawing recorded.
class ShotTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ship_fixtures::RecordedGraphics graphics;
};

}  // namespace shot_driver
