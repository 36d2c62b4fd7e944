/*
 * Flies projectiles between ships without a world and offers a recording target to shoot at.
 * ShotDriver owns the shots given to it and, each frame, moves every live one and checks it
 * against ships, drones and the other shots. TestTarget answers those checks from plain fields
 * such as layers and dodge, and logs paths and accepted hits for a test to read. ShotTest puts the
 * shared tables, seed, speed and animations into a known state around each test.
 */
#include "shot_driver.h"

#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"

#include <algorithm>

namespace shot_driver {

namespace {

bool InsideEllipse(const Globals::Ellipse &e, Pointf p)
{
    if (e.a <= 0.0f || e.b <= 0.0f) return false;
    const float dx = (p.x - static_cast<float>(e.center.x)) / e.a;
    const float dy = (p.y - static_cast<float>(e.center.y)) / e.b;
    return dx * dx + dy * dy <= 1.0f;
}

// The edge point between an outside and an inside point, by halving.
Pointf EdgePoint(const Globals::Ellipse &e, Pointf outside, Pointf inside)
{
    // With points at 100 and 0 and the edge at 40, the midpoints run 50 (outside), 25 (inside),
    // 37.5 (inside) and close in on 40. Forty halvings exhaust float precision. If both ends are
    // inside, as a raytrace allows, the result converges on the starting point.
    for (int i = 0; i < 40; ++i) {
        const Pointf mid = (outside + inside) * 0.5f;
        if (InsideEllipse(e, mid)) {
            inside = mid;
        } else {
            outside = mid;
        }
    }
    return inside;
}

}  // namespace

TestTarget::TestTarget(int shipId) : Targetable(TYPE_SHIP), id(shipId), space(shipId)
{
    shield.center = Point(-1, -1);
}

// The order of tests decides the answer: the solid hull wins over the shield, and a miss is
// returned once no shield is up or the path ends outside it. Only the end point is tested, so a
// path that crosses the whole shape in one step misses.
CollisionResponse TestTarget::CollisionMoving(Pointf start, Pointf finish, Damage, bool raytrace)
{
    paths.emplace_back(start, finish);
    const Pointf centre(static_cast<float>(shield.center.x), static_cast<float>(shield.center.y));
    if (solidRadius > 0.0f && finish.Distance(centre) <= solidRadius) {
        return CollisionResponse(CollisionResponse::COLLISION_SOLID, finish);
    }
    if (layers <= 0 && !superShield) return CollisionResponse();
    if (!InsideEllipse(shield, finish)) return CollisionResponse();
    // A shot already inside has passed the shield and is not stopped again. A raytrace is still
    // stopped, and it ignores dodge too.
    if (!raytrace && InsideEllipse(shield, start)) return CollisionResponse();
    const Pointf edge = EdgePoint(shield, start, finish);
    if (dodge && !raytrace) return CollisionResponse(CollisionResponse::COLLISION_DODGE, edge);
    CollisionResponse r(CollisionResponse::COLLISION_SHIELD, edge);
    r.damage = layers;
    r.superDamage = superShield ? 1 : 0;
    return r;
}

bool TestTarget::DamageBeam(Pointf current, Pointf last, Damage damage)
{
    received.push_back({"beam", current, last, damage, false});
    return true;
}

// Needs a graph for this ship id. A point outside every room, or a dodge without forceHit, returns
// false and is not logged, so the log holds only hits that landed.
bool TestTarget::DamageArea(Pointf location, Damage damage, bool forceHit)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(id);
    if (graph->GetSelectedRoom(static_cast<int>(location.x), static_cast<int>(location.y), true) == -1) return false;
    if (dodge && !forceHit) return false;
    received.push_back({"area", location, location, damage, forceHit});
    return true;
}

bool TestTarget::DamageShield(Pointf location, Damage damage, bool forceHit)
{
    received.push_back({"shield", location, location, damage, forceHit});
    return true;
}

void TestTarget::SetTempVision(Pointf location)
{
    received.push_back({"vision", location, location, Damage(), false});
}

std::vector<Delivery> TestTarget::Of(const std::string &kind) const
{
    std::vector<Delivery> out;
    for (const Delivery &d : received) {
        if (d.kind == kind) out.push_back(d);
    }
    return out;
}

// Takes ownership; the returned pointer stays valid until Frame erases the shot after its death.
Projectile *ShotDriver::Add(Projectile *shot)
{
    shots.emplace_back(shot);
    return shot;
}

bool ShotDriver::Contains(const Projectile *shot) const
{
    return std::any_of(shots.begin(), shots.end(), [&](const auto &s) { return s.get() == shot; });
}

void ShotDriver::Frame()
{
    for (size_t i = 0; i < shots.size();) {
        Projectile *shot = shots[i].get();
        if (shot->Dead()) {
            // Erasing shifts the next shot into this index, so i is not advanced. A shot that dies
            // during or after its own turn stays in the list until the next frame.
            shots.erase(shots.begin() + static_cast<long>(i));
            continue;
        }
        const Pointf p = shot->position;
        // Exactly 800 is still within bounds. Past it, a shot bound for another space crosses
        // over, and one already in its destination space is killed.
        if (p.x > 800.0f || p.x < -800.0f || p.y > 800.0f || p.y < -800.0f) {
            if (shot->GetSpaceId() != shot->destinationSpace) {
                shot->EnterDestinationSpace();
            } else {
                shot->Kill();
            }
        }
        shot->OnUpdate();
        for (Collideable *ship : ships) {
            // A shot is not tested against the ship that fired it. Drones below get no such
            // exemption.
            if (ship->GetSelfId() != shot->GetOwnerId()) shot->CollisionCheck(ship);
        }
        for (Collideable *drone : drones) shot->CollisionCheck(drone);
        for (const auto &other : shots) {
            // Each pair is checked twice, once on either shot's turn, so both get to react to the
            // other.
            if (other.get() != shot) shot->CollisionCheck(other.get());
        }
        ++i;
    }
}

void LoadShotAnimations()
{
    // Both sheets hold as many frames as their animations ask for: 256 / 64 and 80 / 20 each give
    // 4, the length in every desc.
    AnimationControl::Animations.ReadAnimations(
        "<Zarvel>\n"
        "<animSheet name=\"boom\" w=\"256\" h=\"64\" fw=\"64\" fh=\"64\">effects/boom.png</animSheet>\n"
        "<animSheet name=\"strip\" w=\"80\" h=\"10\" fw=\"20\" fh=\"10\">effects/strip.png</animSheet>\n"
        "<anim name=\"explosion_missile1\"><sheet>boom</sheet><desc length=\"4\" x=\"0\" y=\"0\"/>"
        "<time>0.5</time></anim>\n"
        "<anim name=\"explosion1\"><sheet>boom</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"explosion_big2\"><sheet>boom</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"explosion_big3\"><sheet>boom</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"explosion_big4\"><sheet>boom</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"shot_strip\"><sheet>strip</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>0.5</time></anim>\n"
        "</Zarvel>\n",
        "shot_driver");
}

void ShotTest::SetUp()
{
    // Tables are emptied and the source seeded before each test, so results do not depend on which
    // test ran earlier. A speed factor of 1 is four times that of a 15.625 ms frame.
    ship_fixtures::ResetShipTables();
    ship_fixtures::SeedRandom(false, 11);
    ship_fixtures::SetSpeedFactor(1.0f);
    LoadShotAnimations();
}

void ShotTest::TearDown()
{
    Globals::RNG.ResetForTest();
    ship_fixtures::ResetShipTables();
}

}  // namespace shot_driver
