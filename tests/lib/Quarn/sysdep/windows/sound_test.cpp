// labels: unit threads
#include "sysdep/sys-sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include <objbase.h>

#include <quarn/thread.h>
#include <quarn/time.h>

#include "sysdep/sys-time.h"
#include "sysdep/windows/sound.h"
#include "time-internal.h"

#include "fake_wasapi.h"

namespace {

/*------------------------- Scripted back ends ---------------------------*/

// What one scripted back end answers and what was asked of it.
struct Script {
    // What open returns; 0 means that the back end could not open.
    int rate = 0;
    // 1 hands out a buffer, 0 stands for a timeout and -1 for a device that cannot be used.
    int get_buffer_result = 0;
    // The playback thread updates these while the test thread polls them, so they are atomic. The
    // two plain integers above are set only while the output is stopped.
    std::atomic<int> opens{0}, closes{0}, buffers{0}, submits{0}, latency_changes{0};
    std::atomic<DWORD> latency_thread{0};
    std::atomic<float> latency{0.05f};
    // Starts as a failure, so a thread that never asked for a buffer cannot pass for one with COM
    // ready.
    std::atomic<HRESULT> com_on_thread{E_FAIL};
    std::atomic<bool> buffer_was_mixed{false};
    int16_t buffer[64 * 2];
};

// An AudioDriver holds plain function pointers without a context argument. Each script is
// therefore a global bound in as a template argument, which gives each back end its own set of
// functions.
Script wasapi_script, winmm_script;
int wasapi_available;

int wasapi_init(void)
{
    return wasapi_available;
}

template <Script &s>
int open_script(const char *)
{
    s.opens++;
    return s.rate;
}

template <Script &s>
void close_script(void)
{
    s.closes++;
}

template <Script &s>
float get_latency_script(void)
{
    return s.latency;
}

template <Script &s>
void set_latency_script(float latency)
{
    s.latency_thread = GetCurrentThreadId();
    s.latency = latency;
    s.latency_changes++;
}

template <Script &s>
int get_buffer_script(float, int16_t **buffer_ret, int *size_ret)
{
    // Only the first request probes COM. CoInitializeEx returns S_FALSE if the thread has already
    // initialised COM in this mode and S_OK if this call did it. Both count as success and need a
    // matching CoUninitialize.
    if (s.buffers++ == 0) {
        // The playback thread may use COM: it is ready there already.
        const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(result)) {
            CoUninitialize();
        }
        s.com_on_thread = result;
    }
    if (s.get_buffer_result == 1) {
        // A non-zero pattern, so that submit_script can tell a buffer overwritten with silence
        // from one nobody filled.
        std::memset(s.buffer, 0x55, sizeof(s.buffer));
        *buffer_ret = s.buffer;
        *size_ret = 64;
    } else if (s.get_buffer_result == 0) {
        Sleep(1);  // as a short timeout would
    }
    return s.get_buffer_result;
}

template <Script &s>
void submit_script(void)
{
    // Without a mixer the samples come out as silence.
    bool silent = true;
    for (int16_t sample : s.buffer) {
        silent = silent && sample == 0;
    }
    // Holds the verdict on the latest buffer only.
    s.buffer_was_mixed = silent;
    s.submits++;
}

template <Script &s>
const AudioDriver table = {open_script<s>,        close_script<s>,      get_latency_script<s>,
                           set_latency_script<s>, get_buffer_script<s>, submit_script<s>};

// Returns a script to its starting values. Call it while no playback thread is running, since rate
// and get_buffer_result are not atomic.
void reset(Script &s, int rate, int get_buffer_result)
{
    s.rate = rate;
    s.get_buffer_result = get_buffer_result;
    s.opens = s.closes = s.buffers = s.submits = s.latency_changes = 0;
    s.latency_thread = 0;
    s.latency = 0.05f;
    s.com_on_thread = E_FAIL;
    s.buffer_was_mixed = false;
}

// Waits until `done` holds, for at most a few seconds.
template <class Condition>
bool eventually(Condition done)
{
    for (int i = 0; i < 5000 && !done(); i++) {
        Sleep(1);
    }
    // Asks once more, so a condition that came true during the last sleep still counts.
    return done();
}

std::atomic<int64_t> delay_ticks{-1};
std::atomic<int> delays{0};

// Replaces the real delay and records what was asked for. The ticks are stored before the count
// goes up, so a test that sees the count also finds a valid value. The short sleep keeps the
// playback thread from spinning.
void record_delay(int64_t ticks)
{
    delay_ticks = ticks;
    delays++;
    Sleep(1);
}

class WindowsSoundOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        thread_init();
        time_init();
    }

    void SetUp() override
    {
        // By default both back ends open but only report timeouts, so the thread runs without
        // submitting anything.
        reset(wasapi_script, 48000, 0);
        reset(winmm_script, 44100, 0);
        wasapi_available = 1;
        windows_sound_set_drivers(&table<wasapi_script>, &table<winmm_script>, wasapi_init);
    }

    void TearDown() override
    {
        // Stops the playback thread before the hook and the drivers it uses are taken away. It
        // also runs after tests that have already cleaned up.
        sys_sound_cleanup();
        time_set_delay_hook(nullptr);
        windows_sound_set_drivers(nullptr, nullptr, nullptr);
    }
};

TEST_F(WindowsSoundOutput, WasapiIsPreferredAndWaveOutTakesOverWhenItCannotOpen)
{
    // Each row gives the two back ends' answers, then the expected result. waveOut is tried only
    // if WASAPI is unavailable or opens with rate 0, and when WASAPI is unavailable it is not
    // opened at all.
    const struct {
        int wasapi_available, wasapi_rate, winmm_rate;
        int result, rate, wasapi_opens, winmm_opens;
    } cases[] = {
        {1, 48000, 44100, 1, 48000, 1, 0},
        {1, 0, 44100, 1, 44100, 1, 1},
        {0, 48000, 22050, 1, 22050, 0, 1},
        {1, 0, 0, 0, 0, 1, 1},
        {0, 48000, 0, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wasapi_available << " " << c.wasapi_rate << " "
                                        << c.winmm_rate);
        reset(wasapi_script, c.wasapi_rate, 0);
        reset(winmm_script, c.winmm_rate, 0);
        wasapi_available = c.wasapi_available;
        EXPECT_EQ(sys_sound_init(""), c.result);
        EXPECT_EQ(sys_sound_playback_rate(), c.rate);
        EXPECT_EQ(wasapi_script.opens, c.wasapi_opens);
        EXPECT_EQ(winmm_script.opens, c.winmm_opens);
        if (c.result) {
            EXPECT_EQ(sys_sound_init(""), 0) << "already running";
            Script &used = c.rate == c.wasapi_rate && c.wasapi_available ? wasapi_script : winmm_script;
            EXPECT_TRUE(eventually([&] { return used.buffers > 0; })) << "the thread pulls buffers";
            sys_sound_cleanup();
            EXPECT_EQ(used.closes, 1);
        }
        // Only a back end that opened is closed: one close in the rows that succeed, none in those
        // that fail.
        EXPECT_EQ(wasapi_script.closes + winmm_script.closes, c.result);
    }
    reset(wasapi_script, 48000, 0);
    reset(winmm_script, 44100, 0);
    // Both back ends could open here, so the failure comes from the null name alone, and it must
    // come before either is tried.
    EXPECT_EQ(sys_sound_init(nullptr), 0);
    EXPECT_EQ(wasapi_script.opens + winmm_script.opens, 0);
}

TEST_F(WindowsSoundOutput, ThePlaybackThreadFillsBuffersWithCOMReady)
{
    reset(wasapi_script, 48000, 1);
    ASSERT_EQ(sys_sound_init(""), 1);
    ASSERT_TRUE(eventually([] { return wasapi_script.submits >= 3; }));
    sys_sound_cleanup();
    EXPECT_TRUE(wasapi_script.buffer_was_mixed);
    // S_FALSE means that the thread had set up COM before it first asked for a buffer.
    EXPECT_EQ(wasapi_script.com_on_thread, S_FALSE) << "COM was not initialised on the thread";
    // Compared after the cleanup, when the thread has stopped. Each buffer handed out was also
    // submitted, including the last one before the stop.
    EXPECT_EQ(wasapi_script.buffers, wasapi_script.submits);
}

TEST_F(WindowsSoundOutput, AnUnusableDeviceSlowsTheThreadToRealTime)
{
    const int rates[] = {48000, 44100, 11025};
    for (int rate : rates) {
        SCOPED_TRACE(rate);
        // With -1 the device never paces the thread, so the thread has to delay by itself.
        reset(wasapi_script, rate, -1);
        delays = 0;
        delay_ticks = -1;
        // Installed before the output starts, so that the first delay is recorded too.
        time_set_delay_hook(record_delay);
        ASSERT_EQ(sys_sound_init(""), 1);
        ASSERT_TRUE(eventually([] { return delays >= 2; }));
        sys_sound_cleanup();
        time_set_delay_hook(nullptr);
        // The delay is the playing time of 256 samples, rounded up to whole ticks: about 5.3 ms at
        // 48000 and 23.2 ms at 11025.
        const int64_t expected = static_cast<int64_t>(
            std::ceil(256.0 / rate * static_cast<double>(sys_time_unit())));
        EXPECT_GT(expected, 0);
        EXPECT_EQ(delay_ticks, expected);
        EXPECT_EQ(wasapi_script.submits, 0);
    }
}

TEST_F(WindowsSoundOutput, ALatencyRequestReturnsOnceThePlaybackThreadAppliedIt)
{
    ASSERT_EQ(sys_sound_init(""), 1);
    EXPECT_FLOAT_EQ(sys_sound_set_latency(0.0f), 0.05f);
    EXPECT_FLOAT_EQ(sys_sound_set_latency(-1.0f), 0.05f);
    EXPECT_EQ(wasapi_script.latency_changes, 0) << "a request of 0 or less only asks";

    // Neighbouring values differ, so each request is a real change, and the return to 0.25 shows
    // that an earlier value is applied again.
    const float requests[] = {0.25f, 0.1f, 0.25f};
    int changes = 0;
    for (float request : requests) {
        EXPECT_FLOAT_EQ(sys_sound_set_latency(request), request);
        // The count is read without waiting. It is right only if the call returned after the
        // playback thread had applied the request.
        EXPECT_EQ(wasapi_script.latency_changes, ++changes);
    }
    // 0 is the reset value and no valid thread id, so this shows that the id was really recorded.
    EXPECT_NE(wasapi_script.latency_thread, 0u);
    EXPECT_NE(wasapi_script.latency_thread, GetCurrentThreadId());
}

TEST_F(WindowsSoundOutput, HeadphoneChecksAreAcceptedAndNeverFire)
{
    ASSERT_EQ(sys_sound_init(""), 1);
    sys_sound_enable_headphone_disconnect_check(1);
    EXPECT_EQ(sys_sound_check_headphone_disconnect(), 0);
    sys_sound_acknowledge_headphone_disconnect();
    EXPECT_EQ(sys_sound_check_headphone_disconnect(), 0);
}

/*------------------ The real back ends on scripted devices --------------*/

// One waveOut device at 44.1 kHz that plays every buffer at once.
struct {
    // Written on the playback thread and polled by the test, hence atomic.
    std::atomic<int> writes{0}, prepared{0}, opens{0}, closes{0};
    HANDLE event = nullptr;
} wave;

UINT WINAPI wave_num_devs(void)
{
    return 1;
}

MMRESULT WINAPI wave_caps(UINT_PTR, LPWAVEOUTCAPSW caps, UINT)
{
    *caps = WAVEOUTCAPSW{};
    // Offering only 44.1 kHz makes the playback rate show which back end was chosen.
    caps->dwFormats = WAVE_FORMAT_4S16;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI wave_open(LPHWAVEOUT handle_ret, UINT, LPCWAVEFORMATEX, DWORD_PTR callback,
                          DWORD_PTR, DWORD)
{
    wave.opens++;
    wave.event = reinterpret_cast<HANDLE>(callback);
    *handle_ret = reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(1));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI wave_prepare(HWAVEOUT, LPWAVEHDR header, UINT)
{
    header->dwFlags |= WHDR_PREPARED;
    wave.prepared++;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI wave_unprepare(HWAVEOUT, LPWAVEHDR header, UINT)
{
    header->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
    wave.prepared--;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI wave_write(HWAVEOUT, LPWAVEHDR header, UINT)
{
    // The buffer is done by the time the call returns and is never marked as queued. The sleep
    // stands in for playing time, and the done flag is set before the event for the thread that
    // may wake on it.
    wave.writes++;
    Sleep(1);
    header->dwFlags |= WHDR_DONE;
    SetEvent(wave.event);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI wave_reset(HWAVEOUT)
{
    // Nothing stays queued after wave_write, so there is nothing to hand back.
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI wave_close(HWAVEOUT)
{
    wave.closes++;
    return MMSYSERR_NOERROR;
}

const WinmmFunctions wave_functions = {
    wave_num_devs, wave_caps,  wave_open,  wave_prepare,
    wave_unprepare, wave_write, wave_reset, wave_close,
};

TEST(WindowsSoundOutputFallback, AnInactiveDefaultDeviceSendsTheOutputToWaveOut)
{
    thread_init();
    time_init();
    fake_wasapi::FakeEnumerator enumerator;
    enumerator.add(L"{speakers}", L"Speakers");
    // The default device exists but is inactive, while an active one is also present. The output
    // must go to waveOut and not to the other WASAPI device.
    fake_wasapi::FakeDevice *unplugged = enumerator.add(L"{unplugged}", L"Unplugged", false);
    enumerator.default_id = L"{unplugged}";
    // The enumerator must be in place before the first open asks the source for it.
    fake_wasapi::world = &enumerator;
    windows_wasapi_set_enumerator_source(fake_wasapi::fake_enumerator_source);
    windows_winmm_set_functions(&wave_functions);

    ASSERT_EQ(sys_sound_init(""), 1);
    EXPECT_EQ(sys_sound_playback_rate(), 44100);
    EXPECT_EQ(wave.opens, 1);
    // The device is turned down by its state, before any attempt to activate it.
    EXPECT_EQ(unplugged->activations, 0);
    EXPECT_TRUE(eventually([] { return wave.writes >= 4; })) << "the thread feeds waveOut";
    // Three buffers of 1024 samples at 44.1 kHz, less half of one.
    EXPECT_FLOAT_EQ(sys_sound_set_latency(0.0f), (3072.0f - 512.0f) / 44100);
    sys_sound_cleanup();
    EXPECT_EQ(wave.closes, 1);
    EXPECT_EQ(wave.prepared, 0);

    // Makes the WASAPI back end let go of the enumerator, so it has to come before the checks on
    // references and registration below.
    windows_wasapi_shutdown();
    windows_wasapi_set_enumerator_source(nullptr);
    windows_winmm_set_functions(nullptr);
    EXPECT_EQ(enumerator.refs, 1);
    EXPECT_EQ(enumerator.registered, nullptr);
    // The enumerator is a local variable, so the global pointer must not outlive this test.
    fake_wasapi::world = nullptr;
}

/*------------------------- The system's own devices ---------------------*/

TEST(WindowsSoundOutputLive, TheOutputStartsStopsAndStartsAgain)
{
    thread_init();
    time_init();
    // The second round shows that a cleanup leaves the output able to start again.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_EQ(sys_sound_init(""), 1);
        EXPECT_EQ(sys_sound_playback_rate(), 48000);
        // A request of 0 only reads the latency, which gives the value to compare with after the
        // real request.
        const float latency = sys_sound_set_latency(0.0f);
        EXPECT_GT(latency, 0.0f);
        EXPECT_FLOAT_EQ(sys_sound_set_latency(0.5f), latency) << "shared WASAPI keeps its buffer";
        sys_sound_cleanup();
    }
}

}  // namespace
