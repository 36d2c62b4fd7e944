/*
 * Gives the program one set of tuning values and the geometry calls that work on its points and
 * rectangles. The constants are inline constexpr: they share one definition across all files and
 * are fixed at compile time, so a changed value takes effect only in files that are compiled
 * again. The two shared objects are merely declared here and live in Globals.cpp. The geometry
 * functions take their input by value or const reference and return a new result, leaving the
 * caller's points as they were.
 */
#pragma once

#include "Utilities/Point.h"
#include "Utilities/Random.h"
#include "Utilities/TextLibrary.h"

#include <cstdint>
#include <string>

// Game-wide constants, shared geometry and the two shared services (texts and
// the random source).
namespace Globals {

// Integer rectangle used for hit boxes; (x, y) is its top-left corner.
struct Rect {
    // A default rectangle has no size and contains no point, since nothing is both greater and
    // less than -1.
    int x = -1;
    int y = -1;
    int w = 0;
    // As the edges are outside, a width of 10 at x = 0 holds the pixels 1 to 9, and a width of 1
    // holds none.
    int h = 0;

    Rect() = default;
    Rect(int x, int y, int w, int h) : x(x), y(y), w(w), h(h) {}

    // Strictly inside: a point on an edge is outside.
    bool Contains(int px, int py) const { return px > x && px < x + w && py > y && py < y + h; }
    // Cuts the coordinates to whole numbers first, so 10.9 counts as 10 and is outside a rectangle
    // whose left edge is 10.
    bool Contains(Pointf p) const;
};

struct Ellipse {
    Point center;
    float a = 0.0f;
    float b = 0.0f;
};

inline constexpr float GlobalGameSpeed = 16.0f;
// The reciprocal of GlobalGameSpeed: 16 * 0.0625 = 1. Changing one of the two alone breaks that
// relation.
inline constexpr float OneSecond = 0.0625f;
inline constexpr int SCREEN_WIDTH = 1280;
inline constexpr int SCREEN_HEIGHT = 720;
// StringToItem returns these same item numbers as plain literals, so the two must be changed
// together.
inline constexpr int ITEM_MISSILES = 0;
inline constexpr int ITEM_FUEL = 1;
inline constexpr int ITEM_DRONES = 2;
// One past the last item number; a new item has to raise it.
inline constexpr int ITEM_TOTAL = 3;
inline constexpr float SCRAP_VALUE = 0.5f;
inline constexpr int LocalSpace_Size = 800;
inline constexpr int Starting_Fuel = 16;
inline constexpr float EnergyRect_Health = 100.0f;
inline constexpr float LaserBlast_Size = 12.5f;
inline constexpr float LaserBlast_Speed = 60.0f;
inline constexpr float Laser_Cooldown = 10.0f;
inline constexpr float LaserHeavy_Cooldown = 12.0f;
inline constexpr float Missile_Speed = 35.0f;
inline constexpr float Missile_Cooldown = 18.0f;
inline constexpr float JumpTrack_Total = 85.0f;
inline constexpr float JumpTrack_Boost = 0.35f;
inline constexpr float AI_Escape = 15.0f;
inline constexpr float Beam_Cooldown = 20.0f;
inline constexpr float SHIP_IMPULSE_SPEED = 0.5f;
inline constexpr float SHIP_ROTATION_SPEED = 0.25f;
inline constexpr float GlobalZoomScale = 0.2f;
inline constexpr int PowerManager_Total = 20;
inline constexpr int PowerManager_StartingFuel = 100;
inline constexpr float PowerMananger_FuelLoss = 0.05f;
inline constexpr int DamagePerAsteroid = 1;
inline constexpr int HullBreachValue = 4;
inline constexpr float FireDamage_Crew = 0.8f;
inline constexpr float OxyDamage_Crew = 0.4f;
inline constexpr float AutoHeal_Crew = 0.015f;
inline constexpr float MedbayHeal_Crew = 0.4f;
inline constexpr float MaxSpeed_Crew = 5.0f;
inline constexpr float MedBay_BoostFactor = 1.5f;
inline constexpr float AlgaeDamage_System = 0.1f;
// In the timer pairs the maximum is declared before the minimum, which is easy to misread when
// editing.
inline constexpr int AlgaeDeathTimer_Max = 15;
inline constexpr int AlgaeDeathTimer_Min = 5;
inline constexpr float AlgaeDeathTimer_Speed = 0.003f;
inline constexpr float AlgaeDeathTimer_OxygenLevel = 90.0f;
inline constexpr int AlgaeStartTimer_Max = 80;
inline constexpr int AlgaeStartTimer_Min = 10;
inline constexpr float AlgaeStart_Speed = 0.05f;
// Zero, while the matching fire value, FireStart_SpeedDoor, is 0.01.
inline constexpr float AlgaeStart_SpeedDoor = 0.0f;
inline constexpr float AlgaeStart_OxygenModifier = 0.01f;
inline constexpr float AlgaeDamage_Hull = 0.0008f;
inline constexpr float Algae_MaxDamage = 100.0f;
inline constexpr float FireDamage_System = 0.5f;
inline constexpr int FireDeathTimer_Max = 15;
inline constexpr int FireDeathTimer_Min = 5;
inline constexpr float FireDeathTimer_Speed = 0.01f;
inline constexpr float FireDeathTimer_OxygenLevel = 10.0f;
inline constexpr int FireStartTimer_Max = 50;
inline constexpr int FireStartTimer_Min = 10;
inline constexpr float FireStart_Speed = 0.1f;
inline constexpr float FireStart_SpeedDoor = 0.01f;
inline constexpr float Fire_MaxDamage = 100.0f;
inline constexpr float Shields_Health = 100.0f;
inline constexpr float Shields_ChargeSpeed = 0.25f;
inline constexpr float Shields_BoostFactor = 2.0f;
inline constexpr float Travel_Speed = 0.4f;
inline constexpr float Oxygen_Gain = 0.075f;
inline constexpr float Oxygen_BoostFactor = 3.0f;
inline constexpr float Oxygen_Total = 100.0f;
inline constexpr float Oxygen_AirlockLoss = 1.0f;
inline constexpr float Oxygen_BreachLoss = 0.5f;
inline constexpr float Oxygen_LossPerFlame = 0.06f;
inline constexpr float Oxygen_GainPerColony = 0.1f;
// The sign is part of this value, whereas the oxygen losses above are stored as positive amounts.
inline constexpr float Oxygen_RebalanceSpeed = -0.005f;
inline constexpr float OxygenLoss_DepthFactor = 0.75f;
inline constexpr float AsteroidTimer_Speed = 1.0f;
inline constexpr float Asteroid_MoveSpeed = 35.0f;
inline constexpr float Asteroid_Size = 20.0f;
inline constexpr float GenericRepair_Speed = 0.5f;
// The damage limits from here on are whole numbers, unlike the fire and algae ones, so dividing an
// int by them drops the fraction.
inline constexpr int Oxygen_MaxDamage = 150;
inline constexpr int Door_MaxDamage = 150;
inline constexpr int Piloting_MaxDamage = 150;
inline constexpr int Engine_MaxDamage = 150;
inline constexpr float Engines_BoostFactor = 0.5f;
inline constexpr int Sensors_MaxDamage = 150;
// Twice the limit of the other systems in this group, which is 150.
inline constexpr int Shields_MaxDamage = 300;
inline constexpr int MedBay_MaxDamage = 150;
inline constexpr int Weapons_MaxDamage = 150;
inline constexpr float Boost_Total = 150.0f;
inline constexpr float Boost_TimeDecay = 0.25f;

// The text library and the random source.
extern TextLibrary Library;
// The order in which objects of different source files are constructed is not fixed, so a
// constructor of another global must not count on these two being ready.
extern RandomNumberGenerator RNG;

// mag_speed is the length of one step, and the result is dest itself once that is within reach.
Pointf GetNextPoint(Pointf current, float mag_speed, Pointf dest);
// The heading is in degrees and there is no target, so the full step is always taken.
Pointf GetNextPoint(Pointf current, float mag_speed, float heading);
float GetVectorAngle(float dx, float dy);
float GetVectorAngle(Point p);
// For angles from 0 to 360 the result is the shorter way round, 0 to 180, without a direction.
float AngleDifference(float angle1, float angle2);
// delta is the target's offset from the shooter and vr its relative velocity; the result is a
// time. A negative result means no hit: a target at (100, 0) fleeing at 20 from a shot of speed 10
// gives -10.
float AimAhead(Pointf delta, Pointf vr, float muzzleV);
// Parallel lines have no intersection: the answer is then the no-point marker.
Point LineCollide(Point p1, Point p2, Point p3, Point p4);
bool PointOnRect(Point p1, const Rect &rect);
// Made for level and upright segments; on a slanted one only the two end points count.
bool PointOnSegment(Point p, Point p1, Point p2);
// (-1, -1) stands for no hit. The line through p1 and p2 is endless, so a hit may lie beyond
// either point.
Point LineRectCollide(const Rect &rect, Point p1, Point p2);
// 0 down, 1 right, 2 up, 3 left, and 4 for any other text.
int GetDirection(const std::string &direction);
// Unknown text gives -1, which must be ruled out before the result serves as an index.
int StringToItem(const std::string &item);
int GetNextSpaceId();

}  // namespace Globals

uint32_t stringToHex(const std::string &text);
