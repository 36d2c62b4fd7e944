// labels: unit
#include "sysdep/misc/fpu.h"

#include <gtest/gtest.h>

#include <ios>

#include <xmmintrin.h>

namespace fpu_test {

namespace {

TEST(FpuConfigure, SetsTheControlBitsWhateverMxcsrHeld)
{
    const unsigned int saved = _mm_getcsr();
    // Before, after: rounding cleared, DAZ, the six masks and FTZ set; the
    // sticky flags (bits 0-5) are kept.
    const unsigned int cases[][2] = {
        {0x1F80, 0x9FC0},  // the power-on state
        {0x0000, 0x9FC0},  // all exceptions unmasked, round to nearest
        {0x6000, 0x9FC0},  // round toward zero
        {0x2000, 0x9FC0},  // round down
        {0x4000, 0x9FC0},  // round up
        {0x803F, 0x9FFF},  // flags raised survive
        {0xFFFF, 0x9FFF},
    };
    for (const auto &c : cases) {
        _mm_setcsr(c[0]);
        fpu_configure();
        const unsigned int after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after, c[1]) << std::hex << "from 0x" << c[0];
    }
}

}  // namespace

}  // namespace fpu_test
