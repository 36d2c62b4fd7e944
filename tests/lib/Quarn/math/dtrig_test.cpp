// labels: unit
#include <quarn/dtrig.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace dtrig_test {

namespace {

// Checks trigonometry in degrees against two standards: bit-exact table values at multiples of 15
// degrees, and the standard library's result on the scaled angle elsewhere. One sine table of
// seven entries supplies the expected bits for all quadrants, and cosine is read from it six
// steps, or 90 degrees, further on. Many results are compared as bit patterns, because == would
// let -0 pass for +0.
const float DEG_TO_RAD = std::bit_cast<float>(0x3C8EFA35u);  // 0.017453292
const float RAD_TO_DEG = std::bit_cast<float>(0x42652EE0u);  // 57.2957764

// sin(15k degrees) for k = 0 ... 6, as float bit patterns.
const uint32_t SIN_BITS[7] = {
    0x00000000, 0x3E8483EE, 0x3F000000, 0x3F3504F3, 0x3F5DB3D7, 0x3F7746EA, 0x3F800000,
};

// sin(15k degrees) for any k, built from the first quadrant by symmetry.
uint32_t expected_sin_bits(int k)
{
    // The % operator keeps the sign of the dividend, so 24 is added before the second reduction: k
    // = -1 becomes 23, which is 345 degrees.
    k = ((k % 24) + 24) % 24;
    // Each half turn is mirrored about 90 degrees: k = 23 has in_half 11 and reads entry 12 - 11 =
    // 1.
    const int in_half = k % 12;
    const uint32_t magnitude = SIN_BITS[in_half <= 6 ? in_half : 12 - in_half];
    // Zero never gets the sign bit, so multiples of 180 degrees must return +0, not -0. For k = 23
    // the result is 0x3E8483EE with the top bit set, 0xBE8483EE.
    return (k > 12 && magnitude != 0) ? magnitude | 0x80000000u : magnitude;
}

uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

TEST(Dtrig, MultiplesOf15AreTheExactTableValues)
{
    for (int k = -48; k <= 48; k++) {
        const float angle = 15.0f * static_cast<float>(k);
        EXPECT_EQ(bits(dsinf(angle)), expected_sin_bits(k)) << "sin " << angle;
        EXPECT_EQ(bits(dcosf(angle)), expected_sin_bits(k + 6)) << "cos " << angle;
        // -2 lies outside the range of sine and cosine, so an output left unwritten cannot match.
        float s = -2, c = -2;
        dsincosf(angle, &s, &c);
        EXPECT_EQ(bits(s), expected_sin_bits(k)) << "sincos " << angle;
        EXPECT_EQ(bits(c), expected_sin_bits(k + 6)) << "sincos " << angle;
    }
}

TEST(Dtrig, NamedExactValues)
{
    EXPECT_EQ(dsinf(90), 1.0f);
    EXPECT_EQ(bits(dcosf(90)), 0u);
    EXPECT_EQ(dsinf(-90), -1.0f);
    EXPECT_EQ(dcosf(-180), -1.0f);
    EXPECT_EQ(bits(dsinf(720)), 0u);
    // 1000 full turns plus 30 degrees, which a float holds exactly.
    EXPECT_EQ(dsinf(360030), 0.5f);
    EXPECT_EQ(dcosf(-300), 0.5f);
}

TEST(Dtrig, MultiplesBeyondTheIntRangeStillUseTheTable)
{
    // angle = 15 * m * 2^e; the table index is (m * 2^e) mod 24 and 2^e mod 24
    // is 16 for every even e >= 4 and 8 for every odd e >= 3.
    struct Case {
        float m;
        int e;
        int k;
    } cases[] = {
        {1, 40, 16},  // 240 degrees
        {3, 40, 0},   // 0 degrees
        {5, 40, 8},   // 120 degrees
        {1, 41, 8},
        {-1, 40, 8},  // -240 degrees
        {1, 100, 16},
        {7, 99, 8},   // 7 * 8 = 56, mod 24 is 8
    };
    for (const Case &c : cases) {
        // Scaling by a power of two changes only the exponent, so the angle stays an exact
        // multiple of 15.
        const float angle = std::ldexp(15.0f * c.m, c.e);
        EXPECT_EQ(bits(dsinf(angle)), expected_sin_bits(c.k)) << c.m << " * 2^" << c.e;
        EXPECT_EQ(bits(dcosf(angle)), expected_sin_bits(c.k + 6)) << c.m << " * 2^" << c.e;
    }
    // tan: 2^40 mod 12 is 4, so 15 * 2^40 degrees is 60.
    EXPECT_EQ(bits(dtanf(std::ldexp(15.0f, 40))), 0x3FDDB3D7u);
}

TEST(Dtrig, NonFiniteAnglesGiveNaN)
{
    for (float angle : {INFINITY, -INFINITY, NAN}) {
        EXPECT_TRUE(std::isnan(dsinf(angle))) << angle;
        EXPECT_TRUE(std::isnan(dcosf(angle))) << angle;
        EXPECT_TRUE(std::isnan(dtanf(angle))) << angle;
        float s = 0, c = 0;
        dsincosf(angle, &s, &c);
        EXPECT_TRUE(std::isnan(s)) << angle;
        EXPECT_TRUE(std::isnan(c)) << angle;
    }
}

TEST(Dtrig, TangentTable)
{
    const uint32_t tan_bits[12] = {
        0x00000000, 0x3E8930A3, 0x3F13CD3A, 0x3F800000, 0x3FDDB3D7, 0x406ED9EC,
        0x7F800000, 0xC06ED9EC, 0xBFDDB3D7, 0xBF800000, 0xBF13CD3A, 0xBE8930A3,
    };
    // Tangent repeats every 180 degrees: k = -3 maps to index 9, which is -1. Index 6 is +infinity
    // for negative odd multiples of 90 too.
    for (int k = -24; k <= 24; k++) {
        const float angle = 15.0f * static_cast<float>(k);
        EXPECT_EQ(bits(dtanf(angle)), tan_bits[((k % 12) + 12) % 12]) << angle;
    }
    EXPECT_EQ(dtanf(90), INFINITY);
    EXPECT_EQ(dtanf(270), INFINITY);
    EXPECT_EQ(dtanf(-90), INFINITY);
    EXPECT_EQ(dtanf(-45), -1.0f);
}

TEST(Dtrig, OtherAnglesUseTheLibraryOnTheScaledAngle)
{
    // 15.000001f rounds to the float just above 15, so a near miss must not be snapped to the
    // table.
    for (float angle : {10.0f, -10.0f, 0.5f, 15.000001f, 89.99f, 1234.5f, -7777.25f}) {
        const float rad = angle * DEG_TO_RAD;
        EXPECT_EQ(bits(dsinf(angle)), bits(std::sin(rad))) << angle;
        EXPECT_EQ(bits(dcosf(angle)), bits(std::cos(rad))) << angle;
        EXPECT_EQ(bits(dtanf(angle)), bits(std::tan(rad))) << angle;
    }
}

TEST(Dtrig, SinCosOffTheTableTakesTheCosineSignFromTheQuadrant)
{
    struct Case {
        float angle;
        bool negative_cos;
    } cases[] = {
        {80, false},    {100, true},     {-100, true},  {89.5f, false}, {90.5f, true},
        {269.5f, true}, {270.5f, false}, {-190, true},  {460, true},    {-359.5f, false},
        {1, false},     {181, true},     {719, false},  {-1, false},
    };
    for (const Case &c : cases) {
        float s = 0, co = 0;
        dsincosf(c.angle, &s, &co);
        const float expect_sin = std::sin(c.angle * DEG_TO_RAD);
        EXPECT_EQ(bits(s), bits(expect_sin)) << c.angle;
        // The cosine is expected to come from the sine, which loses its sign, hence the quadrant
        // flag. The looser check against std::cos allows for digits lost when the squared sine is
        // close to 1.
        const float magnitude = std::sqrt(1.0f - expect_sin * expect_sin);
        EXPECT_EQ(co, c.negative_cos ? -magnitude : magnitude) << c.angle;
        EXPECT_NEAR(co, std::cos(c.angle * DEG_TO_RAD), 1e-3f) << c.angle;
    }
}

TEST(Dtrig, InverseSineAndCosineOfTableValuesAreExact)
{
    for (int k = -6; k <= 6; k++) {
        const float x = std::bit_cast<float>(expected_sin_bits(k));
        EXPECT_EQ(dasinf(x), 15.0f * static_cast<float>(k)) << x;
        EXPECT_EQ(dacosf(x), 90.0f - 15.0f * static_cast<float>(k)) << x;
    }
    EXPECT_EQ(dasinf(0.5f), 30.0f);
    EXPECT_EQ(dacosf(-1.0f), 180.0f);
    EXPECT_EQ(dasinf(-0.0f), 0.0f);
}

TEST(Dtrig, InverseFunctionsOffTheTable)
{
    // -0.7071f is close to the table value for -45 degrees but not equal to it, so it must take
    // the library path.
    for (float x : {0.3f, -0.3f, 0.99f, -0.7071f}) {
        EXPECT_EQ(bits(dasinf(x)), bits(std::asin(x) * RAD_TO_DEG)) << x;
        EXPECT_EQ(bits(dacosf(x)), bits(std::acos(x) * RAD_TO_DEG)) << x;
    }
    EXPECT_TRUE(std::isnan(dasinf(1.5f)));
    EXPECT_TRUE(std::isnan(dacosf(-1.5f)));
}

TEST(Dtrig, Atan2SpecialCasesAndGeneralCase)
{
    struct Case {
        float y, x, expect;
    } cases[] = {
        {0, -3, 180},   {0, 3, 0},     {0, 0, 0},     {-0.0f, -1, 180},
        {-2, 0, -90},   {2, 0, 90},
        {-1, -1, -135}, {1, 1, 45},    {5, 5, 45},
        {1, -1, 135},   {-1, 1, -45},  {-7, 7, -45},
        {INFINITY, INFINITY, 45},
    };
    // Axes and diagonals must give whole degrees with no scaling error. For y = -0 and negative x
    // the result is +180, where std::atan2 would give -pi.
    for (const Case &c : cases) {
        EXPECT_EQ(datan2f(c.y, c.x), c.expect) << c.y << ", " << c.x;
    }
    for (auto [y, x] : {std::pair{1.0f, 2.0f}, {-3.0f, 0.5f}, {2.0f, -7.0f}}) {
        EXPECT_EQ(bits(datan2f(y, x)), bits(std::atan2(y, x) * RAD_TO_DEG)) << y << ", " << x;
    }
}

}  // namespace

}  // namespace dtrig_test
