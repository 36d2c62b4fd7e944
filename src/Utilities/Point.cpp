/*
 * Implements the arithmetic of integer and floating-point 2D points: distances, slopes, rotations
 * and scaling. Integer sums go through the wrap helpers, and float results return to int through
 * truncate_to_int, so neither step meets undefined overflow. Squared distance is the base of plain
 * distance, which in turn adds up to path length. Angles are in degrees and become radians inside
 * each rotation.
 */
#include "Utilities/Point.h"

#include "Utilities/FileHelper.h"

#include <cmath>
#include <cstdint>

namespace {

// Integer coordinates wrap like the 32-bit machine arithmetic they model,
// without the undefined behaviour of signed overflow.
int wrap_add(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int wrap_sub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int wrap_mul(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

constexpr float PI = 3.1415927f;

// Truncation toward zero that tolerates NaN and values beyond int.
int truncate_to_int(float v)
{
    // The negated test also catches NaN, which fails both comparisons and ends as 0; 3e9 gives
    // 2147483647 and -3e9 the lowest int.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return v > 0 ? 2147483647 : (v < 0 ? -2147483647 - 1 : 0);
    return static_cast<int>(v);
}

}  // namespace

int Point::RelativeDistance(Point p) const
{
    const int dx = wrap_sub(x, p.x);
    const int dy = wrap_sub(y, p.y);
    return wrap_add(wrap_mul(dx, dx), wrap_mul(dy, dy));
}

int Point::Distance(Point p) const
{
    // The root is cut, not rounded: (0,0) to (1,1) gives 1. A squared distance that wrapped
    // negative has a NaN root and gives 0.
    return truncate_to_int(std::sqrt(static_cast<float>(RelativeDistance(p))));
}

float Point::Slope(Point p) const
{
    // Change in x per unit of y: (0,0) to (4,2) gives 2. Equal y values give an infinity, or NaN
    // when the points are equal.
    return static_cast<float>(wrap_sub(p.x, x)) / static_cast<float>(wrap_sub(p.y, y));
}

int Point::DistancePath(const std::vector<Point> &path)
{
    int total = 0;
    // Starting at 1 makes an empty or one-point path 0. Each leg is cut to an int before adding,
    // so three diagonal steps of (1,1) total 3, although the straight line measures 4.
    for (size_t i = 1; i < path.size(); i++) total = wrap_add(total, path[i - 1].Distance(path[i]));
    return total;
}

Point Point::RotatePoint(float angle) const
{
    const float r = PI * angle / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return Point(truncate_to_int(fx * c - s * fy), truncate_to_int(fx * s + c * fy));
}

Point Point::RotatePoint(float angle, Point center) const
{
    const float r = PI * angle / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    const float dx = static_cast<float>(wrap_sub(x, center.x));
    const float dy = static_cast<float>(wrap_sub(y, center.y));
    // The centre is added before the cut, so the cut goes toward zero, not toward the centre: at
    // 45 degrees about (100,100), (110,100) lands on x 107 and (90,100) on x 92.
    return Point(truncate_to_int(static_cast<float>(center.x) + dx * c - s * dy),
                 truncate_to_int(dx * s + dy * c + static_cast<float>(center.y)));
}

Point Point::operator-() const { return Point(wrap_sub(0, x), wrap_sub(0, y)); }
Point Point::operator+(Point p) const { return Point(wrap_add(x, p.x), wrap_add(y, p.y)); }
Point Point::operator-(Point p) const { return Point(wrap_sub(x, p.x), wrap_sub(y, p.y)); }
Point Point::operator+(int v) const { return Point(wrap_add(x, v), wrap_add(y, v)); }
Point Point::operator-(int v) const { return Point(wrap_sub(x, v), wrap_sub(y, v)); }

Point Point::operator*(float f) const
{
    return Point(truncate_to_int(static_cast<float>(x) * f), truncate_to_int(static_cast<float>(y) * f));
}

float Pointf::RelativeDistance(Pointf p) const
{
    const float dx = x - p.x, dy = y - p.y;
    return dx * dx + dy * dy;
}

float Pointf::Distance(Pointf p) const { return std::sqrt(RelativeDistance(p)); }

float Pointf::Slope(Pointf p) const { return (p.x - x) / (p.y - y); }

Pointf Pointf::RotatePoint(float angle) const
{
    const float r = PI * angle / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    return Pointf(x * c - s * y, x * s + c * y);
}

Pointf Pointf::RotatePoint(float angle, Pointf center) const
{
    const float r = PI * angle / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    const float dx = x - center.x, dy = y - center.y;
    return Pointf(dx * c + center.x - s * dy, dx * s + c * dy + center.y);
}

float Pointf::Magnitude() const { return std::sqrt(x * x + y * y); }

Pointf Pointf::Normalize() const
{
    const float len = Magnitude();
    // Keeps a zero vector from dividing 0 by 0 into NaN.
    if (len == 0.0f) return Pointf(0.0f, 0.0f);
    return Pointf(x / len, y / len);
}

Point Pointf::GetIntPoint() const
{
    // Halves round away from zero before the cut: 2.5 gives 3 and -2.5 gives -3.
    return Point(truncate_to_int(std::round(x)), truncate_to_int(std::round(y)));
}

void Pointf::Save(int file) const
{
    FileHelper::writeFloat(file, x);
    FileHelper::writeFloat(file, y);
}

void Pointf::Load(int file)
{
    x = FileHelper::readFloat(file);
    y = FileHelper::readFloat(file);
}
