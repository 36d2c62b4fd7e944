/*
 * Does the plane geometry behind movement, aiming and hit tests, and holds the shared text
 * library, the random source and the space id counter. Angles go in and out in degrees, 0 along
 * growing x and 90 along growing y. The integer intersection code runs on the wrap helpers, so
 * huge coordinates wrap instead of overflowing; LineRectCollide puts each edge through
 * LineCollide, filters the results with PointOnRect and picks the nearer one. Apart from the
 * counter, the functions keep no state between calls.
 */
#include "Utilities/Globals.h"
#include "Utilities/SpaceIds.h"

#include <cmath>
#include <cstdint>
#include <sstream>

namespace Globals {

TextLibrary Library;
RandomNumberGenerator RNG;

namespace {

// Signed overflow is undefined in C++, unsigned arithmetic wraps, so the work is done unsigned and
// converted back.
int wrap_sub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int wrap_mul(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

int wrap_div(int a, int b)
{
    // The one quotient that does not fit an int; it wraps to the dividend itself. A zero divisor
    // is for the caller to rule out, as LineCollide does with d.
    if (a == -2147483647 - 1 && b == -1) return a;
    return a / b;
}

}  // namespace

bool Rect::Contains(Pointf p) const
{
    auto trunc = [](float v) -> int {
        // Written as a negation so that NaN, which fails every comparison, is caught before the
        // cast; it ends up at the lowest int.
        if (!(v > -2147483648.0f && v < 2147483648.0f)) return v > 0 ? 2147483647 : -2147483647 - 1;
        return static_cast<int>(v);
    };
    return Contains(trunc(p.x), trunc(p.y));
}

Pointf GetNextPoint(Pointf current, float mag_speed, Pointf dest)
{
    // A target within one step is returned itself, so a mover lands on it exactly instead of
    // swinging around it.
    if (mag_speed * mag_speed > current.RelativeDistance(dest)) return dest;
    const float xsign = current.x > dest.x ? -1.0f : 1.0f;
    const float ysign = current.y > dest.y ? -1.0f : 1.0f;
    if (current.y == dest.y) return Pointf(current.x + xsign * mag_speed, current.y);
    // Equal x has to be dealt with before the slope, which would divide by zero.
    if (current.x == dest.x) return Pointf(current.x, current.y + ysign * mag_speed);
    const float m = (current.y - dest.y) / (current.x - dest.x);
    // From step² = stepx² * (1 + m²). Going from (0, 0) to (30, 40) with a step of 5, m is 4/3,
    // stepx is 3 and the y step is 4.
    const float stepx = std::sqrt(mag_speed * mag_speed / (1.0f + m * m));
    return Pointf(current.x + xsign * stepx, current.y + ysign * std::fabs(m) * stepx);
}

Pointf GetNextPoint(Pointf current, float mag_speed, float heading)
{
    const float h = heading * 3.1415927f / 180.0f;
    return Pointf(current.x + std::cos(h) * mag_speed, current.y + std::sin(h) * mag_speed);
}

float GetVectorAngle(float dx, float dy)
{
    // Keeps the division below from a zero dx. A zero vector comes out as 270.
    if (dx == 0.0f) return dy > 0.0f ? 90.0f : 270.0f;
    float a = std::atan(dy / dx);
    // atan only covers the right half plane. (-1, -1) gives 45 and is turned by 180 to 225; (1,
    // -1) gives -45 and becomes 315.
    if (dx < 0.0f) a += 3.1415927f;
    if (dx > 0.0f && dy < 0.0f) a += 6.2831855f;
    return a * 57.295776f;
}

float GetVectorAngle(Point p)
{
    return GetVectorAngle(static_cast<float>(p.x), static_cast<float>(p.y));
}

float AngleDifference(float angle1, float angle2)
{
    // The difference is taken directly and with either angle turned back by 360. For 350 and 10
    // the three values are 20, 340 and 700, so the answer is 20.
    return std::fmin(std::fmin(std::fabs(angle1 - 360.0f - angle2), std::fabs(angle1 - angle2)),
                     std::fabs(angle2 - 360.0f - angle1));
}

float AimAhead(Pointf delta, Pointf vr, float muzzleV)
{
    // The hit time t solves a*t² + b*t + c = 0, where the target's distance equals the shot's. For
    // delta (100, 0), a still target and speed 10, a is -100, b is 0, c is 10000 and t is 10.
    const float a = vr.x * vr.x + vr.y * vr.y - muzzleV * muzzleV;
    const float b = 2.0f * (delta.x * vr.x + delta.y * vr.y);
    const float c = delta.x * delta.x + delta.y * delta.y;
    const float d = b * b - 4.0f * a * c;
    // No real solution, or NaN in the input, gives -1.
    if (!(d > 0.0f)) return -1.0f;
    // This form of the root does not divide by a, which is zero when target and shot are equally
    // fast.
    return 2.0f * c / (std::sqrt(d) - b);
}

Point LineCollide(Point p1, Point p2, Point p3, Point p4)
{
    // Both lines are endless here, not segments. For (0, 0)-(10, 10) and (0, 10)-(10, 0), a is 0,
    // b is -100 and d is -200, which gives (5, 5).
    const int a = wrap_sub(wrap_mul(p1.x, p2.y), wrap_mul(p1.y, p2.x));
    const int b = wrap_sub(wrap_mul(p3.x, p4.y), wrap_mul(p3.y, p4.x));
    const int d = wrap_sub(wrap_mul(wrap_sub(p1.x, p2.x), wrap_sub(p3.y, p4.y)),
                           wrap_mul(wrap_sub(p1.y, p2.y), wrap_sub(p3.x, p4.x)));
    if (d == 0) return Point();
    const int nx = wrap_sub(wrap_mul(a, wrap_sub(p3.x, p4.x)), wrap_mul(wrap_sub(p1.x, p2.x), b));
    const int ny = wrap_sub(wrap_mul(a, wrap_sub(p3.y, p4.y)), wrap_mul(wrap_sub(p1.y, p2.y), b));
    return Point(wrap_div(nx, d), wrap_div(ny, d));
}

bool PointOnRect(Point p1, const Rect &rect)
{
    // Widened so that adding the height or width cannot overflow.
    const long long x = rect.x, y = rect.y;
    if (p1.x == rect.x && y <= p1.y && p1.y <= y + rect.h) return true;
    if (p1.y == rect.y && x <= p1.x && p1.x <= x + rect.w) return true;
    return false;
}

bool PointOnSegment(Point p, Point p1, Point p2)
{
    if (p == p1 || p == p2) return true;
    // Takes the ends in either order and leaves them out; they were accepted above.
    auto strictly_between = [](int v, int a, int b) { return (a < v && v < b) || (b < v && v < a); };
    if (p1.x == p2.x && p2.x == p.x) return strictly_between(p.y, p1.y, p2.y);
    if (p1.y == p2.y && p2.y == p.y) return strictly_between(p.x, p1.x, p2.x);
    return false;
}

Point LineRectCollide(const Rect &rect, Point p1, Point p2)
{
    const int x = rect.x, y = rect.y;
    const int r = static_cast<int>(static_cast<uint32_t>(x) + static_cast<uint32_t>(rect.w));
    const int bt = static_cast<int>(static_cast<uint32_t>(y) + static_cast<uint32_t>(rect.h));
    const Point hits[4] = {
        LineCollide(p1, p2, Point(x, y), Point(x, bt)),
        LineCollide(p1, p2, Point(x, y), Point(r, y)),
        LineCollide(p1, p2, Point(r, y), Point(r, bt)),
        LineCollide(p1, p2, Point(x, bt), Point(r, bt)),
    };
    Point kept[2];
    int count = 0;
    for (const Point &hit : hits) {
        // No more than two hits are kept, in the order left, top, right, bottom.
        if (count < 2 && PointOnRect(hit, rect)) kept[count++] = hit;
    }
    if (count == 0) return Point(-1, -1);
    if (count == 1) return kept[0];
    // The hit nearer to p1 wins, and the earlier edge on a tie.
    return kept[1].Distance(p1) < kept[0].Distance(p1) ? kept[1] : kept[0];
}

int GetDirection(const std::string &direction)
{
    if (direction == "down") return 0;
    if (direction == "right") return 1;
    if (direction == "up") return 2;
    if (direction == "left") return 3;
    return 4;
}

int StringToItem(const std::string &item)
{
    if (item == "ITEM_MISSILE") return 0;
    if (item == "ITEM_FUEL") return 1;
    if (item == "ITEM_DRONE") return 2;
    return -1;
}

namespace {

constexpr int FIRST_SPACE_ID = 100;
int spaceId = FIRST_SPACE_ID;

}  // namespace

int GetNextSpaceId()
{
    if (spaceId == 0) {
        spaceId = 101;
    } else {
        // Counted up before it is returned, so the first id after the start or a reset is 101.
        spaceId++;
    }
    return spaceId;
}

// Numbers given out before the reset come up again after it.
void ResetSpaceIds() { spaceId = FIRST_SPACE_ID; }

}  // namespace Globals

uint32_t stringToHex(const std::string &text)
{
    std::string digits = text;
    if (digits.find("0x") != std::string::npos) digits.erase(0, 2);
    std::istringstream in(digits);
    // Stays 0 for text without hex digits. "0x1F" gives 31, and a number too large for 32 bits
    // gives 4294967295.
    unsigned int value = 0;
    in >> std::hex >> value;
    return value;
}
