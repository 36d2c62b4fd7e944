/*
 * Defines two small value types, one of ints and one of floats, passed by copy and combined
 * through operators. Apart from Pointf's -= with a float, the compound operators are built from
 * the binary ones, so a change to + or * carries into += and *=. A Point turns into a Pointf
 * implicitly, while the way back is the explicit GetIntPoint.
 */
#pragma once

#include <vector>

// An integer position: pixels, grid squares, resolutions.  The default value
// marks "no point" rather than the origin.
struct Point {
    int x;
    int y;

    // One above the lowest int, so negating it does not wrap.
    Point() : x(-2147483647), y(-2147483647) {}
    Point(int x, int y) : x(x), y(y) {}

    int RelativeDistance(Point p) const;
    int Distance(Point p) const;
    float Slope(Point p) const;
    static int DistancePath(const std::vector<Point> &path);
    bool equals(Point p) const { return x == p.x && y == p.y; }

    Point RotatePoint(float angle) const;
    Point RotatePoint(float angle, Point center) const;

    bool operator==(Point p) const { return equals(p); }
    bool operator!=(Point p) const { return !equals(p); }
    // Orders by x, then by y, which gives the strict order that sorted containers need: (1,9)
    // comes before (2,0).
    bool operator<(Point p) const { return x < p.x || (x == p.x && y < p.y); }

    Point operator-() const;
    Point operator+(Point p) const;
    Point operator-(Point p) const;
    Point operator+(int v) const;
    Point operator-(int v) const;
    Point operator*(float f) const;
    Point &operator+=(Point p) { return *this = *this + p; }
    Point &operator-=(Point p) { return *this = *this - p; }
    Point &operator+=(int v) { return *this = *this + v; }
    Point &operator-=(int v) { return *this = *this - v; }
    // Cuts toward zero at each call, so 5 halved and then doubled gives 4.
    Point &operator*=(float f) { return *this = *this * f; }
};

// A real position, velocity or heading.
struct Pointf {
    float x;
    float y;

    Pointf() : x(-1.0f), y(-1.0f) {}
    Pointf(float x, float y) : x(x), y(y) {}
    // Floats hold whole numbers exactly up to 16777216; larger coordinates may round. A default
    // Point does not become the default Pointf.
    Pointf(Point p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

    float RelativeDistance(Pointf p) const;
    float Distance(Pointf p) const;
    float Slope(Pointf p) const;
    // Exact comparison: values that differ only by rounding are unequal, and NaN equals nothing,
    // itself included.
    bool equals(Pointf p) const { return x == p.x && y == p.y; }

    Pointf RotatePoint(float angle) const;
    Pointf RotatePoint(float angle, Pointf center) const;
    Pointf Normalize() const;
    float Magnitude() const;
    // The squared length, enough to compare two lengths without taking roots.
    float RelativeMag() const { return x * x + y * y; }
    float Dot(Pointf p) const { return x * p.x + y * p.y; }
    Point GetIntPoint() const;

    Pointf operator-() const { return Pointf(-x, -y); }
    Pointf operator*(float f) const { return Pointf(x * f, y * f); }
    Pointf operator/(float f) const { return Pointf(x / f, y / f); }
    Pointf operator+(Pointf p) const { return Pointf(x + p.x, y + p.y); }
    Pointf operator-(Pointf p) const { return Pointf(x - p.x, y - p.y); }
    Pointf operator+(int v) const { return Pointf(x + static_cast<float>(v), y + static_cast<float>(v)); }
    bool operator==(Pointf p) const { return equals(p); }
    bool operator!=(Pointf p) const { return !equals(p); }
    Pointf &operator+=(Pointf p) { return *this = *this + p; }
    Pointf &operator*=(float f) { return *this = *this * f; }
    Pointf &operator-=(Pointf p) { return *this = *this - p; }
    Pointf &operator-=(float f) { x -= f; y -= f; return *this; }

    // Through FileHelper: x, then y.
    void Save(int file) const;
    void Load(int file);
};
