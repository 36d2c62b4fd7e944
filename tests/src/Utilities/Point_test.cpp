// labels: unit
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/SpaceIds.h"

#include <gtest/gtest.h>

#include <set>

namespace Point_test {

namespace {

TEST(Point, DefaultsMarkNoPoint)
{
    const Point p;
    // This is one above the smallest 32-bit int, so the marker can be negated without overflow.
    EXPECT_EQ(p.x, -2147483647);
    EXPECT_EQ(p.y, -2147483647);
    const Pointf f;
    // The real-valued type uses a different marker, and (-1, -1) can also be an ordinary
    // coordinate, so the two defaults must not be compared with each other.
    EXPECT_EQ(f.x, -1.0f);
    EXPECT_EQ(f.y, -1.0f);
}

TEST(Point, OrdersByXThenY)
{
    EXPECT_TRUE(Point(1, 5) < Point(2, 0));
    EXPECT_TRUE(Point(2, 0) < Point(2, 3));
    // Equal points must not order before one another, or std::set could not recognise duplicates.
    EXPECT_FALSE(Point(2, 3) < Point(2, 3));
    EXPECT_TRUE(Point(-3, 9) < Point(-2, -9));
    const std::set<Point> s{Point(2, 3), Point(1, 5), Point(2, 0)};
    EXPECT_EQ(*s.begin(), Point(1, 5));
    EXPECT_EQ(*s.rbegin(), Point(2, 3));
}

TEST(Point, DistanceTruncates)
{
    EXPECT_EQ(Point(0, 0).Distance(Point(3, 4)), 5);
    EXPECT_EQ(Point(0, 0).Distance(Point(1, 1)), 1);
    // RelativeDistance leaves out the square root (9 + 16 = 25), so it may only be compared with
    // other squared lengths.
    EXPECT_EQ(Point(0, 0).RelativeDistance(Point(3, 4)), 25);
    // The legs are 5 and 6 long; a path of a single point has no leg and gives 0.
    EXPECT_EQ(Point::DistancePath({Point(0, 0), Point(3, 4), Point(3, 10)}), 11);
    EXPECT_EQ(Point::DistancePath({Point(7, 7)}), 0);
}

TEST(Point, Arithmetic)
{
    EXPECT_EQ(Point(1, 2) + Point(3, 4), Point(4, 6));
    EXPECT_EQ(Point(1, 2) - 5, Point(-4, -3));
    EXPECT_EQ(-Point(1, -2), Point(-1, 2));
    // Multiplying by a real truncates toward zero.
    EXPECT_EQ(Point(3, -3) * 0.5f, Point(1, -1));
    Point p(10, 10);
    p -= Point(1, 2);
    p *= 1.5f;
    // (10, 10) less (1, 2) is (9, 8); times 1.5 that is (13.5, 12), and 13.5 truncates to 13.
    EXPECT_EQ(p, Point(13, 12));
}

TEST(Pointf, NormalizeAndRounding)
{
    // A zero vector has no direction and comes back unchanged, where dividing by its length would
    // give NaN.
    EXPECT_EQ(Pointf(0, 0).Normalize(), Pointf(0, 0));
    const Pointf n = Pointf(3, 4).Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    // Halves round away from zero here, unlike the truncation used when a Point is multiplied by a
    // real.
    EXPECT_EQ(Pointf(2.5f, -2.5f).GetIntPoint(), Point(3, -3));
    EXPECT_EQ(Pointf(2.49f, -0.51f).GetIntPoint(), Point(2, -1));
    EXPECT_EQ(Pointf(Point(4, -7)), Pointf(4.0f, -7.0f));
}

TEST(Pointf, RotationAboutACentre)
{
    // The offset from the centre is (1, 0); a quarter turn makes it (0, 1), and adding the centre
    // back gives (1, 2).
    const Pointf r = Pointf(2, 1).RotatePoint(90.0f, Pointf(1, 1));
    EXPECT_NEAR(r.x, 1.0f, 1e-5);
    EXPECT_NEAR(r.y, 2.0f, 1e-5);
    // Clockwise on screen: +x turns toward +y.
    const Point q = Point(10, 0).RotatePoint(90.0f);
    EXPECT_EQ(q.y, 10);
}

TEST(Rect, ContainsOnlyStrictInterior)
{
    // The arguments are x, y, width and height, so the right edge lies at 40 and the bottom at 60.
    // Whole coordinates inside run from 11 to 39 and from 21 to 59.
    const Globals::Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.Contains(11, 21));
    EXPECT_FALSE(r.Contains(10, 30));
    EXPECT_FALSE(r.Contains(40, 30));
    EXPECT_FALSE(r.Contains(20, 60));
    EXPECT_TRUE(r.Contains(Pointf(39.9f, 59.9f)));
    EXPECT_FALSE(r.Contains(Pointf(10.9f, 30.0f)));  // truncates to the edge
    const Globals::Rect d;
    EXPECT_EQ(d.x, -1);
    EXPECT_EQ(d.w, 0);
}

struct NextPointCase {
    Pointf from;
    float step;
    Pointf dest;
    Pointf expected;
};

TEST(Geometry, GetNextPointTowardDestination)
{
    // A step longer than the remaining distance lands on the destination, as in the second case.
    // In the last one the offset (-6, -8) is 10 long, so a step of 5 goes half way, by (-3, -4).
    const NextPointCase cases[] = {
        {{0, 0}, 3, {10, 0}, {3, 0}},
        {{0, 0}, 3, {2, 0}, {2, 0}},
        {{0, 0}, 4, {0, -10}, {0, -4}},
        {{0, 0}, 5, {3, 4}, {3, 4}},  // slope path: 25 is not greater than 25
        {{10, 10}, 5, {4, 2}, {7, 6}},
    };
    for (const auto &c : cases) {
        const Pointf p = Globals::GetNextPoint(c.from, c.step, c.dest);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.dest.x << "," << c.dest.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.dest.x << "," << c.dest.y;
    }
}

TEST(Geometry, GetNextPointAlongHeading)
{
    // A float as third argument selects the overload taking a heading in degrees; 90 points along
    // +y, so only y grows, by 2.
    const Pointf p = Globals::GetNextPoint(Pointf(1, 1), 2.0f, 90.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.y, 3.0f, 1e-5);
}

TEST(Geometry, VectorAngles)
{
    // Angles are answered from 0 up to 360, hence 315 and not -45 for (1, -1). The zero vector has
    // no direction but still answers 270, the same as straight up.
    const struct {
        float dx, dy, angle;
    } cases[] = {{0, 1, 90}, {0, -1, 270}, {0, 0, 270}, {1, 0, 0}, {-1, 0, 180}, {1, -1, 315}, {-1, -1, 225}};
    for (const auto &c : cases) EXPECT_NEAR(Globals::GetVectorAngle(c.dx, c.dy), c.angle, 1e-3) << c.dx << "," << c.dy;
    EXPECT_NEAR(Globals::GetVectorAngle(Point(1, 1)), 45.0f, 1e-3);
}

TEST(Geometry, AngleDifferenceWrapsAround)
{
    // The plain difference is 340; going the other way round gives 360 - 340 = 20.
    EXPECT_FLOAT_EQ(Globals::AngleDifference(350, 10), 20);
    EXPECT_FLOAT_EQ(Globals::AngleDifference(10, 350), 20);
    EXPECT_FLOAT_EQ(Globals::AngleDifference(90, 45), 45);
}

TEST(Geometry, AimAhead)
{
    EXPECT_FLOAT_EQ(Globals::AimAhead(Pointf(100, 0), Pointf(0, 0), 10), 10);
    // A target moving sideways at 20 cannot be caught at speed 10, since 10000 + 400t² = 100t² has
    // no real solution; -1 reports that.
    EXPECT_FLOAT_EQ(Globals::AimAhead(Pointf(100, 0), Pointf(0, 20), 10), -1);
    // Here t = -10 solves 100 + 20t = 10t and is returned as it is, so callers have to treat every
    // negative answer as no hit, not just -1.
    EXPECT_FLOAT_EQ(Globals::AimAhead(Pointf(100, 0), Pointf(20, 0), 10), -10);
}

// The two points only fix a line, which extends beyond them: (20, 15) and (30, 25) both lie
// outside the rectangle, yet their line is reported to meet its top edge.
TEST(Geometry, LinesAndRectangles)
{
    EXPECT_EQ(Globals::LineCollide(Point(0, 0), Point(10, 10), Point(0, 10), Point(10, 0)), Point(5, 5));
    // Parallel lines meet nowhere: the no-point marker, and no failure.
    EXPECT_EQ(Globals::LineCollide(Point(0, 0), Point(10, 0), Point(0, 5), Point(10, 5)), Point());

    const Globals::Rect r(0, 0, 10, 10);
    EXPECT_TRUE(Globals::PointOnRect(Point(0, 5), r));
    EXPECT_TRUE(Globals::PointOnRect(Point(10, 0), r));
    EXPECT_FALSE(Globals::PointOnRect(Point(10, 1), r));  // the right edge does not count
    // The bottom edge does not count either; (10, 0) passes above because it belongs to the top
    // edge.
    EXPECT_FALSE(Globals::PointOnRect(Point(5, 10), r));

    // A horizontal line through the middle crosses the left edge (the right one does not count).
    EXPECT_EQ(Globals::LineRectCollide(r, Point(-5, 5), Point(20, 5)), Point(0, 5));
    // A diagonal hits the left and top edges at the corner; the first kept is answered.
    EXPECT_EQ(Globals::LineRectCollide(r, Point(-5, -5), Point(20, 20)), Point(0, 0));
    // From below-right, the line y = x - 5 meets the left edge at (0,-5) (outside) and the top at (5,0).
    EXPECT_EQ(Globals::LineRectCollide(r, Point(20, 15), Point(30, 25)), Point(5, 0));
    // A miss is answered with (-1, -1), not with the default Point that LineCollide gives for
    // parallel lines, so the two results need different checks.
    EXPECT_EQ(Globals::LineRectCollide(r, Point(50, 50), Point(60, 50)), Point(-1, -1));
}

TEST(Geometry, PointOnSegment)
{
    EXPECT_TRUE(Globals::PointOnSegment(Point(0, 0), Point(0, 0), Point(0, 10)));
    // The ends may come in either order, and the ends themselves belong to the segment.
    EXPECT_TRUE(Globals::PointOnSegment(Point(0, 5), Point(0, 10), Point(0, 0)));
    EXPECT_TRUE(Globals::PointOnSegment(Point(3, 2), Point(1, 2), Point(9, 2)));
    EXPECT_FALSE(Globals::PointOnSegment(Point(0, 11), Point(0, 0), Point(0, 10)));
    // (5, 5) lies on this diagonal, yet the answer is false: the segments accepted above are all
    // vertical or horizontal.
    EXPECT_FALSE(Globals::PointOnSegment(Point(5, 5), Point(0, 0), Point(10, 10)));
}

TEST(Geometry, WordCodes)
{
    EXPECT_EQ(Globals::GetDirection("down"), 0);
    EXPECT_EQ(Globals::GetDirection("right"), 1);
    EXPECT_EQ(Globals::GetDirection("up"), 2);
    EXPECT_EQ(Globals::GetDirection("left"), 3);
    // Matching is case-sensitive. An unknown direction gives 4, one past the valid codes, while an
    // unknown item gives -1.
    EXPECT_EQ(Globals::GetDirection("Left"), 4);
    EXPECT_EQ(Globals::StringToItem("ITEM_MISSILE"), 0);
    EXPECT_EQ(Globals::StringToItem("ITEM_FUEL"), 1);
    EXPECT_EQ(Globals::StringToItem("ITEM_DRONE"), 2);
    // The whole word has to match; a known name with an extra letter is not accepted.
    EXPECT_EQ(Globals::StringToItem("ITEM_DRONES"), -1);
}

TEST(Geometry, SpaceIdsStartAt101)
{
    // Whatever ran before in this process, a reset gives the program's first ids.
    Globals::GetNextSpaceId();
    Globals::ResetSpaceIds();
    EXPECT_EQ(Globals::GetNextSpaceId(), 101);
    EXPECT_EQ(Globals::GetNextSpaceId(), 102);
    EXPECT_EQ(Globals::GetNextSpaceId(), 103);
}

TEST(Geometry, StringToHex)
{
    // 1 * 4096 + 10 * 256 + 2 * 16 + 11 = 6699.
    EXPECT_EQ(stringToHex("0x1A2B"), 6699u);
    EXPECT_EQ(stringToHex("  ff"), 255u);
    // Text without a leading hex digit gives 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(stringToHex("zz"), 0u);
    // Reading stops at the first character that is not a hex digit and keeps the value so far.
    EXPECT_EQ(stringToHex("12g4"), 0x12u);
    // The first two characters go whenever "0x" occurs anywhere.
    EXPECT_EQ(stringToHex("ab0x1"), 1u);  // the stream takes the "0x" that is left
    // The "0x" at the end still costs the leading "12"; "340x" remains and is read up to the x.
    EXPECT_EQ(stringToHex("12340x"), 0x340u);
}

}  // namespace

}  // namespace Point_test
