// labels: unit windows wine_profile
// The game programs of the e2e tests hold the same machine-wide mutex: the
// profile lock keeps this test from running beside them.
#include "SingleInstance.h"

#include <gtest/gtest.h>

namespace {

// The named mutex is the machine's one copy: a second holder is refused
// until the first lets go.
TEST(SingleInstanceWin32, OneHolderAtATime)
{
    SingleInstance first;
    SingleInstance second;
    EXPECT_EQ(SingleInstance::LockPath(), "com_brevondale_apps_zarvel");
    EXPECT_EQ(first.Acquire(), SingleInstance::ACQUIRED);
    EXPECT_EQ(second.Acquire(), SingleInstance::HELD_ELSEWHERE);
    first.Release();
    EXPECT_EQ(second.Acquire(), SingleInstance::ACQUIRED);
    // Acquiring again lets go of the old hold first.
    EXPECT_EQ(second.Acquire(), SingleInstance::ACQUIRED);
    EXPECT_EQ(first.Acquire(), SingleInstance::HELD_ELSEWHERE);
}

}  // namespace
