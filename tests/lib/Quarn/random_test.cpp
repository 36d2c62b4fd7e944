// labels: unit
#include <quarn/random.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace random_test {

namespace {

constexpr uint64_t MULT = UINT64_C(0x5851F42D4C957F2D);
// MULT's inverse modulo 2^64, to step the generator backwards.
constexpr uint64_t MULT_INV = UINT64_C(0xC097EF87329E28A5);
static_assert(MULT * MULT_INV == 1);

// The state that the next draw advances to `target`.
uint64_t state_before(uint64_t target)
{
    return (target - 1) * MULT_INV;
}

// The first draws of a process: state 1 advances to MULT + 1 =
// 0x5851F42D4C957F2E, then 0x5851F42D4C957F2E * MULT + 1 = 0xC0B18CCF4E252D17.
[[maybe_unused]] void ExpectTheUnseededStart()
{
    EXPECT_EQ(random32(), 0x2C28FA16);
    EXPECT_EQ(urandom32(), 0xC0B18CCFu);
}

TEST(Random, UnseededSequenceStartsFromStateOne)
{
#if defined(_WIN32)
    // Under wine the program runs whole in this order: this case comes first.
    ExpectTheUnseededStart();
#else
    // The state is the process's, and other cases may have drawn already: the
    // draws are made in a fresh start of this program, which prints them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const uint32_t first = random32();
            const uint32_t second = urandom32();
            std::fprintf(stderr, "draws %08x %08x\n", unsigned(first), unsigned(second));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "draws 2c28fa16 c0b18ccf");
#endif
}

TEST(Random, SeedZeroRepeatsTheUnseededSequence)
{
    srandom32(0);
    EXPECT_EQ(random32(), 0);  // state 0 advances to 1
    EXPECT_EQ(random32(), 0x2C28FA16);
    EXPECT_EQ(random32(), 0x6058C667);  // state 0xC0B18CCF4E252D17
}

TEST(Random, Seed32WithTopBitSetIsNotSignExtended)
{
    srandom32(0x80000000u);
    // 0x80000000 * MULT + 1; a sign-extended seed would give 0x59B5406980000001.
    EXPECT_EQ(urandom64(), UINT64_C(0xA64ABF9680000001));
}

TEST(Random, EachDrawTakesTheHighBitsOfTheNewState)
{
    const uint64_t next = UINT64_C(0xC0B18CCF4E252D17);
    struct Case {
        const char *name;
        uint64_t (*draw)(uint64_t *);
        uint64_t expect;
    } cases[] = {
        {"random32_r", [](uint64_t *s) { return uint64_t(random32_r(s)); }, next >> 33},
        {"urandom32_r", [](uint64_t *s) { return uint64_t(urandom32_r(s)); }, next >> 32},
        {"random64_r", [](uint64_t *s) { return uint64_t(random64_r(s)); }, next >> 1},
        {"urandom64_r", [](uint64_t *s) { return urandom64_r(s); }, next},
    };
    for (const Case &c : cases) {
        uint64_t state = UINT64_C(0x5851F42D4C957F2E);
        EXPECT_EQ(c.draw(&state), c.expect) << c.name;
        EXPECT_EQ(state, next) << c.name;
    }

    srandom64(UINT64_C(0x5851F42D4C957F2E));
    EXPECT_EQ(random32(), int32_t(next >> 33));
    srandom64(UINT64_C(0x5851F42D4C957F2E));
    EXPECT_EQ(urandom32(), uint32_t(next >> 32));
    srandom64(UINT64_C(0x5851F42D4C957F2E));
    EXPECT_EQ(random64(), int64_t(next >> 1));
    srandom64(UINT64_C(0x5851F42D4C957F2E));
    EXPECT_EQ(urandom64(), next);
}

TEST(Random, SignedDrawsAreNeverNegative)
{
    uint64_t state = state_before(~UINT64_C(0));
    EXPECT_EQ(random32_r(&state), 0x7FFFFFFF);
    state = state_before(~UINT64_C(0));
    EXPECT_EQ(random64_r(&state), INT64_MAX);
}

TEST(Random, FloatDrawsStayBelowOne)
{
    // A new state of all ones gives the largest results, all zeros the least.
    uint64_t state = state_before(~UINT64_C(0));
    const double d = frandom_r(&state);
    EXPECT_LT(d, 1.0);
    EXPECT_EQ(d, 1.0 - std::ldexp(1.0, -53));

    state = state_before(~UINT64_C(0));
    const float f = frandomf_r(&state);
    EXPECT_LT(f, 1.0f);
    EXPECT_EQ(f, 1.0f - std::ldexp(1.0f, -24));

    state = state_before(0);
    EXPECT_EQ(frandom_r(&state), 0.0);
    state = state_before(0);
    EXPECT_EQ(frandomf_r(&state), 0.0f);

    // Only the top 53 and 24 bits count.
    state = state_before(UINT64_C(0x8000000000000000) | 0x7FF);
    EXPECT_EQ(frandom_r(&state), 0.5);
    state = state_before(UINT64_C(0x8000000000000000) | 0xFFFFFFFFFF);
    EXPECT_EQ(frandomf_r(&state), 0.5f);

    srandom64(state_before(~UINT64_C(0)));
    EXPECT_EQ(frandom(), 1.0 - std::ldexp(1.0, -53));
    srandom64(state_before(~UINT64_C(0)));
    EXPECT_EQ(frandomf(), 1.0f - std::ldexp(1.0f, -24));
}

TEST(Random, CallerStateLeavesTheSharedOneAlone)
{
    srandom64(0);
    uint64_t mine = 12345;
    (void)urandom64_r(&mine);
    EXPECT_EQ(urandom64(), UINT64_C(1));
}

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr uint64_t EPOCH_1601_TO_1970 = UINT64_C(116444736000000000);

uint64_t now_since_1601()
{
    const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    return EPOCH_1601_TO_1970
         + uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100);
}

TEST(Random, EnvironmentSeedAddsTheSystemTime)
{
    const uint64_t base = UINT64_C(1000);
    srandom64(base);
    const uint64_t before = now_since_1601();
    srandom_env();
    const uint64_t after = now_since_1601();
    const uint64_t added = state_before(urandom64()) - base;
    // Allow a clock tick of slack on either side.
    EXPECT_GE(added + 200000, before);
    EXPECT_LE(added, after + 200000);
}

TEST(Random, EnvironmentSeedWrapsAround)
{
    const uint64_t base = ~UINT64_C(0) - 5;
    srandom64(base);
    srandom_env();
    const uint64_t state = state_before(urandom64());
    EXPECT_LT(state, base);  // wrapped past 2^64
    EXPECT_GT(state + 6, EPOCH_1601_TO_1970);
}

}  // namespace

}  // namespace random_test
