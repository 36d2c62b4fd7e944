// labels: unit nosound
// Run on a machine whose sound system has no device at all.
#include "sysdep/sys-sound.h"

#include <gtest/gtest.h>

#include <quarn/thread.h>
#include <quarn/time.h>

#include "sysdep/windows/sound.h"

namespace {

TEST(WindowsSoundWithoutDevices, NeitherBackEndOpensAndTheOutputReportsFailure)
{
    thread_init();
    time_init();
    EXPECT_EQ(windows_winmm_driver.open(""), 0);
    if (windows_wasapi_init()) {
        EXPECT_EQ(windows_wasapi_driver.open(""), 0);
        windows_wasapi_shutdown();
    }
    EXPECT_EQ(sys_sound_init(""), 0);
    EXPECT_EQ(sys_sound_playback_rate(), 0);
    EXPECT_EQ(sys_sound_set_latency(0.1f), 0.0f);
    sys_sound_cleanup();
    // Nothing was left half open: a second attempt answers the same.
    EXPECT_EQ(sys_sound_init(""), 0);
}

}  // namespace
