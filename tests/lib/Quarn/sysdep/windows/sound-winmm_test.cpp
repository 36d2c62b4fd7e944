// labels: unit
#include "sysdep/windows/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace {

/*--------------------------- Scripted devices ---------------------------*/

struct FakeDevice {
    // The position in fake.devices is the device id, as with waveOut, so an entry that fails to
    // report its caps still takes up an id.
    std::wstring name;
    // WAVE_FORMAT_* bits, which fake_caps passes on unchanged.
    DWORD formats;
    bool caps_fail;
};

// An arbitrary non-null value. Nothing dereferences it; fake_prepare only compares it, to prove
// that the handle from the open is the one passed on.
HWAVEOUT const FAKE_HANDLE = reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(0x5A5A));

// One global instance serves all the fake functions because the waveOut signatures leave no room
// for a context pointer. Tests assign a fresh FakeState before each scenario, so the counters
// start at zero.
struct FakeState {
    std::vector<FakeDevice> devices;
    // ~0u cannot be mistaken for an index in the short device lists used here, so "not opened"
    // differs from "opened device 0".
    UINT opened_device = ~0u;
    WAVEFORMATEX format{};
    DWORD open_flags = 0;
    HANDLE event = nullptr;
    int opens = 0, closes = 0, resets = 0;
    // Goes up on prepare and down on a successful unprepare, so 0 after a close means that each
    // header was given back.
    int prepared = 0;
    int unprepare_refused = 0;
    MMRESULT write_result = MMSYSERR_NOERROR;
    // Keeps every accepted header in write order and never shrinks, so tests can reach a header by
    // its submission number. The queue below holds only what the device has not finished.
    std::vector<WAVEHDR *> written;
    std::deque<WAVEHDR *> queue;
} fake;

UINT WINAPI fake_num_devs(void)
{
    return static_cast<UINT>(fake.devices.size());
}

MMRESULT WINAPI fake_caps(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size)
{
    // An id past the end is refused as waveOut would, and so is a wrong structure size, which
    // catches a caller that mixes up the ANSI and wide structures.
    if (device >= fake.devices.size() || size != sizeof(WAVEOUTCAPSW)) {
        return MMSYSERR_BADDEVICEID;
    }
    const FakeDevice &d = fake.devices[device];
    if (d.caps_fail) {
        return MMSYSERR_NODRIVER;
    }
    *caps = WAVEOUTCAPSW{};
    // The structure was zeroed just above, so copying at most MAXPNAMELEN - 1 characters leaves a
    // terminator even when the name is too long.
    wcsncpy(caps->szPname, d.name.c_str(), MAXPNAMELEN - 1);
    caps->dwFormats = d.formats;
    caps->wChannels = 2;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_open(LPHWAVEOUT handle_ret, UINT device, LPCWAVEFORMATEX format,
                          DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    fake.opens++;
    fake.opened_device = device;
    fake.format = *format;
    fake.open_flags = flags;
    // With CALLBACK_EVENT the callback argument is an event handle. It is kept so that finish()
    // can signal it as the device would.
    fake.event = reinterpret_cast<HANDLE>(callback);
    *handle_ret = FAKE_HANDLE;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_prepare(HWAVEOUT handle, LPWAVEHDR header, UINT)
{
    EXPECT_EQ(handle, FAKE_HANDLE);
    header->dwFlags |= WHDR_PREPARED;
    fake.prepared++;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_unprepare(HWAVEOUT, LPWAVEHDR header, UINT)
{
    // waveOut refuses to unprepare a header that is still queued. The prepared count stays up in
    // that case, so a missing reset shows up both here and in TearDown.
    if (header->dwFlags & WHDR_INQUEUE) {
        fake.unprepare_refused++;
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
    fake.prepared--;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_write(HWAVEOUT, LPWAVEHDR header, UINT)
{
    EXPECT_EQ(header->dwFlags & WHDR_DONE, 0u) << "a buffer went to the device marked done";
    EXPECT_EQ(header->dwFlags & WHDR_INQUEUE, 0u) << "a buffer the device holds was written again";
    // A scripted failure returns before the flags or the queue change, so the header never belongs
    // to the device and no completion will follow for it.
    if (fake.write_result != MMSYSERR_NOERROR) {
        return fake.write_result;
    }
    header->dwFlags |= WHDR_INQUEUE;
    fake.written.push_back(header);
    fake.queue.push_back(header);
    return MMSYSERR_NOERROR;
}

// Marks a header as played and wakes the waiter. The flags change before the event is set, because
// a thread that wakes on the event looks at them at once. The queue is not touched: callers take
// the header out first.
void finish(WAVEHDR *header)
{
    header->dwFlags &= ~static_cast<DWORD>(WHDR_INQUEUE);
    header->dwFlags |= WHDR_DONE;
    SetEvent(fake.event);
}

// The device completes its oldest queued buffer.
void complete_oldest(void)
{
    // On an empty queue the assertion fails the test and returns from this function, which keeps
    // front() from being called on an empty deque.
    ASSERT_FALSE(fake.queue.empty());
    WAVEHDR *header = fake.queue.front();
    fake.queue.pop_front();
    finish(header);
}

MMRESULT WINAPI fake_reset(HWAVEOUT)
{
    fake.resets++;
    // Like waveOutReset, this hands back everything still queued as done, oldest first. Only then
    // will fake_unprepare accept those headers.
    while (!fake.queue.empty()) {
        complete_oldest();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_close(HWAVEOUT)
{
    fake.closes++;
    return MMSYSERR_NOERROR;
}

const WinmmFunctions fake_functions = {
    fake_num_devs, fake_caps, fake_open, fake_prepare, fake_unprepare, fake_write, fake_reset,
    fake_close,
};

const AudioDriver &winmm = windows_winmm_driver;

class WindowsWaveOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state is cleared and the fakes are installed before a test opens anything, so no
        // call reaches the system's devices.
        fake = FakeState{};
        windows_winmm_set_functions(&fake_functions);
    }

    void TearDown() override
    {
        // The close must come first, since it still goes through the fake functions and the counts
        // below are final only after it. It also runs after tests that closed the device
        // themselves or never opened it, so a repeated close has to be harmless.
        winmm.close();
        windows_winmm_set_functions(nullptr);
        EXPECT_EQ(fake.prepared, 0) << "headers left prepared";
        EXPECT_EQ(fake.opens, fake.closes);
    }

    static void one_device(DWORD formats)
    {
        fake.devices = {{L"Speakers", formats, false}};
    }

    // Reads the back end's ring: the number of buffers, the index of the one handed out next and
    // the length of each in sample frames.
    static void ring(int *num, int *next, int *len)
    {
        windows_winmm_ring_state(num, next, len);
    }
};

/*--------------------------------- Open ---------------------------------*/

TEST_F(WindowsWaveOut, FormatsAreTakenInTheirOrderOfPreference)
{
    // Together the rows fix the order 48000, 44100, 96000, 22050, 11025: the second row offers
    // 96000 too but gets 44100. The buffer length follows the rate to keep its duration about the
    // same: 1024 / 48000 and 2048 / 96000 are both 21.3 ms, 512 / 22050 and 256 / 11025 both 23.2
    // ms.
    const struct {
        DWORD formats;
        int rate;
        int buffer_len;
    } cases[] = {
        {WAVE_FORMAT_48S16 | WAVE_FORMAT_4S16 | WAVE_FORMAT_96S16, 48000, 1024},
        {WAVE_FORMAT_96S16 | WAVE_FORMAT_4S16 | WAVE_FORMAT_2S16, 44100, 1024},
        {WAVE_FORMAT_96S16 | WAVE_FORMAT_1S16, 96000, 2048},
        {WAVE_FORMAT_2S16 | WAVE_FORMAT_1S16, 22050, 512},
        {WAVE_FORMAT_1S16, 11025, 256},
        // Mono or 8-bit only: nothing the back end plays.
        {WAVE_FORMAT_48M16 | WAVE_FORMAT_4S08 | WAVE_FORMAT_2M16, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "formats 0x" << std::hex << c.formats);
        fake = FakeState{};
        one_device(c.formats);
        EXPECT_EQ(winmm.open(""), c.rate);
        // With no usable format the open has to fail from the caps alone, without opening the
        // device, and the latency of a closed driver reads as 0.
        if (c.rate == 0) {
            EXPECT_EQ(fake.opens, 0);
            EXPECT_EQ(winmm.get_latency(), 0.0f);
            continue;
        }
        EXPECT_EQ(fake.format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(fake.format.nChannels, 2);
        EXPECT_EQ(fake.format.wBitsPerSample, 16);
        // Two channels of two bytes each make 4 bytes per frame, which also gives the factor of 4
        // in the byte rate below.
        EXPECT_EQ(fake.format.nBlockAlign, 4);
        EXPECT_EQ(fake.format.nSamplesPerSec, static_cast<DWORD>(c.rate));
        EXPECT_EQ(fake.format.nAvgBytesPerSec, static_cast<DWORD>(c.rate) * 4);
        EXPECT_EQ(fake.open_flags, static_cast<DWORD>(CALLBACK_EVENT | WAVE_MAPPED));
        int num, next, len;
        ring(&num, &next, &len);
        EXPECT_EQ(num, 3);
        EXPECT_EQ(next, 0);
        EXPECT_EQ(len, c.buffer_len);
        EXPECT_EQ(fake.prepared, 3);
        // Three buffers less half of one: (512 x 3 - 256) / 22050 s at 22.05 kHz.
        EXPECT_FLOAT_EQ(winmm.get_latency(),
                        static_cast<float>(c.buffer_len * 3 - c.buffer_len / 2) / c.rate);
        // Closing inside the loop lets the next row start from a closed driver; the counts are 1
        // and 0 because the state was renewed for this row.
        winmm.close();
        EXPECT_EQ(fake.prepared, 0);
        EXPECT_EQ(fake.closes, 1);
    }
    // Checks the formula by hand for one row: 1280 frames / 22050 = 0.05805 s.
    EXPECT_NEAR(static_cast<float>(512 * 3 - 256) / 22050, 0.058, 0.001);
}

TEST_F(WindowsWaveOut, TheFirstDeviceMatchingTheNameIsTheOnlyOneTried)
{
    // An empty name takes device 0. Any other name must match in full, which is why "Headse" fails
    // although "Headset" exists.
    const struct {
        const char *name;
        int device;  // -1: the open fails
    } cases[] = {
        {"", 0},
        {"Headset", 2},              // the unreadable one before it is skipped
        {"Casque \xC3\xA9tanche", 3},  // UTF-8 against the device's UTF-16
        {"Headse", -1},
        {"Missing", -1},
        {"Line out", -1},            // the first of that name cannot play: no second try
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeState{};
        fake.devices = {
            {L"Speakers", WAVE_FORMAT_48S16, false},
            {L"Headset", WAVE_FORMAT_48S16, true},
            {L"Headset", WAVE_FORMAT_4S16, false},
            {L"Casque \u00E9tanche", WAVE_FORMAT_2S16, false},
            {L"Line out", WAVE_FORMAT_4M16, false},
            {L"Line out", WAVE_FORMAT_48S16, false},
        };
        const int rate = winmm.open(c.name);
        if (c.device < 0) {
            EXPECT_EQ(rate, 0);
            EXPECT_EQ(fake.opens, 0);
        } else {
            EXPECT_GT(rate, 0);
            EXPECT_EQ(fake.opened_device, static_cast<UINT>(c.device));
        }
        winmm.close();
    }
}

/*--------------------------------- Ring ---------------------------------*/

TEST_F(WindowsWaveOut, BuffersAreHandedOutOnlyWhenTheDeviceIsDoneWithThem)
{
    one_device(WAVE_FORMAT_48S16);
    ASSERT_EQ(winmm.open(""), 48000);

    std::vector<int16_t *> data;
    for (int i = 0; i < 3; i++) {
        int16_t *buffer = nullptr;
        int size = 0;
        ASSERT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 1);
        EXPECT_EQ(size, 1024);
        data.push_back(buffer);
        winmm.submit_buffer();
        ASSERT_EQ(fake.written.size(), static_cast<size_t>(i + 1));
        // The caller's pointer is the header's own data, so samples are written in place and not
        // copied on submit.
        EXPECT_EQ(reinterpret_cast<int16_t *>(fake.written[i]->lpData), buffer);
        // The length is in bytes: 1024 frames x 4 bytes.
        EXPECT_EQ(fake.written[i]->dwBufferLength, 4096u);
    }
    EXPECT_NE(data[0], data[1]);
    EXPECT_NE(data[1], data[2]);

    int16_t *buffer = nullptr;
    int size = 0;
    EXPECT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 0) << "all three are queued";

    // A completion of another buffer wakes the wait, but the next one is still
    // the device's.
    fake.queue.erase(fake.queue.begin() + 1);
    // Buffer 1 is now done while buffer 0, the next in the ring, is still queued. The event alone
    // therefore proves nothing; get_buffer has to check the flags of its own buffer.
    finish(fake.written[1]);
    EXPECT_EQ(winmm.get_buffer(1.0f, &buffer, &size), 0);

    complete_oldest();
    ASSERT_EQ(winmm.get_buffer(1.0f, &buffer, &size), 1);
    EXPECT_EQ(buffer, data[0]);

    // A failed write leaves the buffer free and the ring moves on.
    fake.write_result = MMSYSERR_NOMEM;
    // Buffer 0 is refused, so written stays at three entries. Its done flag must be set again, or
    // the ring would later wait for a completion that never comes.
    winmm.submit_buffer();
    EXPECT_EQ(fake.written.size(), 3u);
    EXPECT_NE(fake.written[0]->dwFlags & WHDR_DONE, 0u);
    fake.write_result = MMSYSERR_NOERROR;
    // Buffer 1 was finished out of turn above, so it is available without another completion.
    ASSERT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 1);
    EXPECT_EQ(buffer, data[1]);
    winmm.submit_buffer();
    complete_oldest();  // buffer 2
    ASSERT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 1);
    EXPECT_EQ(buffer, data[2]);
    // Buffers 1 and 2 are now with the device, which gives the close at the end something to take
    // back.
    winmm.submit_buffer();
    // Round again: buffer 0, whose write failed, is free without a wait.
    ASSERT_EQ(winmm.get_buffer(0.0f, &buffer, &size), 1);
    EXPECT_EQ(buffer, data[0]);

    // Closing with buffers queued takes them back before unpreparing.
    winmm.close();
    EXPECT_EQ(fake.resets, 1);
    // No refusal means the reset came before the first unprepare.
    EXPECT_EQ(fake.unprepare_refused, 0);
}

TEST_F(WindowsWaveOut, LatencyRequestsSetTheNumberOfBuffers)
{
    one_device(WAVE_FORMAT_48S16);
    ASSERT_EQ(winmm.open(""), 48000);
    const double one_buffer = 1024.0 / 48000;
    // The count is (latency x rate + half a buffer) / buffer length, rounded to nearest, the
    // inverse of the latency formula. For 0.05 s that is (2400 + 512) / 1024 = 2.84, so 3 buffers,
    // which report 2560 / 48000 = 0.053 s. NaN has to end at the minimum as well.
    const struct {
        float latency;
        int num_buffers;
    } cases[] = {
        {0.1f, 5},   // (0.1 x 48000 + 512) / 1024 = 5.2
        {0.0f, 2},   // never fewer than two
        {0.001f, 2},
        {1.0f, 47},  // 47.4
        {0.05f, 3},  // 2.8
        {NAN, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.latency);
        // All rows use the same open device, so the ring goes 3, 5, 2, 2, 47, 3, 2, and both
        // growing and shrinking are covered. Nothing is queued, so no step has to wait.
        winmm.set_latency(c.latency);
        int num, next, len;
        ring(&num, &next, &len);
        EXPECT_EQ(num, c.num_buffers);
        EXPECT_EQ(len, 1024);
        EXPECT_EQ(next, 0);
        EXPECT_EQ(fake.prepared, c.num_buffers);
        // Rows held at the minimum of two may be far from the request. Otherwise rounding to
        // nearest keeps the result within half a buffer.
        if (c.num_buffers > 2) {
            EXPECT_NEAR(winmm.get_latency(), c.latency, one_buffer / 2 + 1e-6);
        }
    }
}

TEST_F(WindowsWaveOut, GrowingTheRingPutsFreeBuffersFirstAndKeepsTheNextOneInside)
{
    one_device(WAVE_FORMAT_48S16);
    ASSERT_EQ(winmm.open(""), 48000);
    // Two queued, the third next.
    std::vector<int16_t *> queued;
    for (int i = 0; i < 2; i++) {
        int16_t *buffer;
        int size;
        ASSERT_EQ(winmm.get_buffer(0.0f, &buffer, &size), 1);
        queued.push_back(buffer);
        winmm.submit_buffer();
    }

    // 0.1 s needs 5 buffers, so two are added while two of the old three are queued.
    winmm.set_latency(0.1f);
    int num, next, len;
    ring(&num, &next, &len);
    ASSERT_EQ(num, 5);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, num);

    // Three free entries in a row (two new, then the old third), then the
    // oldest queued one, which must be waited for.
    std::vector<int16_t *> handed;
    for (int i = 0; i < 3; i++) {
        int16_t *buffer;
        int size;
        // The zero timeout proves that these entries are free already; a queued one in this place
        // would return 0.
        ASSERT_EQ(winmm.get_buffer(0.0f, &buffer, &size), 1) << "entry " << i;
        EXPECT_NE(buffer, queued[0]);
        EXPECT_NE(buffer, queued[1]);
        handed.push_back(buffer);
        winmm.submit_buffer();
    }
    EXPECT_NE(handed[0], handed[1]);
    EXPECT_NE(handed[1], handed[2]);
    int16_t *buffer;
    int size;
    EXPECT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 0);
    // The device finishes in write order, so this is queued[0]. Getting it next shows that the
    // resize kept the queued buffers in playing order.
    complete_oldest();
    ASSERT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 1);
    EXPECT_EQ(buffer, queued[0]);
}

TEST_F(WindowsWaveOut, ShrinkingTheRingWaitsForTheRetiredBuffers)
{
    one_device(WAVE_FORMAT_48S16);
    ASSERT_EQ(winmm.open(""), 48000);
    std::vector<int16_t *> queued;
    for (int i = 0; i < 3; i++) {
        int16_t *buffer;
        int size;
        ASSERT_EQ(winmm.get_buffer(0.0f, &buffer, &size), 1);
        queued.push_back(buffer);
        winmm.submit_buffer();
    }
    // The device finishes the oldest buffer a little later, from its own thread.
    WAVEHDR *oldest = fake.queue.front();
    // Taken out of the queue on this thread before the other one starts, because the deque has no
    // lock. The thread then only touches the header and the event.
    fake.queue.pop_front();
    std::thread device([oldest] {
        Sleep(20);
        finish(oldest);
    });
    // Two buffers remain, so one of the three queued ones must go. The call has to block until the
    // device finishes it, about 20 ms later, since a queued header cannot be unprepared.
    winmm.set_latency(0.0f);
    device.join();
    int num, next, len;
    ring(&num, &next, &len);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(fake.prepared, 2);
    EXPECT_EQ(next, 0);
    // What is left is the two still queued, in their order.
    int16_t *buffer;
    int size;
    // Both remaining buffers are still queued, so the shrink must not have marked either as free.
    EXPECT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 0);
    complete_oldest();
    ASSERT_EQ(winmm.get_buffer(0.01f, &buffer, &size), 1);
    EXPECT_EQ(buffer, queued[1]);
}

/*---------------------------- The real device ---------------------------*/

TEST(WindowsWaveOutLive, TheSystemDevicePlaysBuffers)
{
    // No fake table is installed here, as the fixture's TearDown passes nullptr, so this needs a
    // machine with a working output device.
    const int rate = windows_winmm_driver.open("");
    ASSERT_GT(rate, 0);
    int played = 0;
    for (int i = 0; i < 8; i++) {
        int16_t *buffer;
        int size;
        const int result = windows_winmm_driver.get_buffer(1.0f, &buffer, &size);
        // 0 is only a timeout and may happen on a busy system; a negative result is an error.
        ASSERT_GE(result, 0);
        if (result == 1) {
            ASSERT_GT(size, 0);
            // The size counts frames and each holds two samples, hence 2 * size. The zeros keep
            // the test silent.
            std::fill(buffer, buffer + 2 * size, int16_t{0});
            windows_winmm_driver.submit_buffer();
            played++;
        }
    }
    EXPECT_GE(played, 3);
    windows_winmm_driver.close();
    EXPECT_EQ(windows_winmm_driver.open("No such device"), 0);
}

}  // namespace
