// labels: unit
#include "sysdep/windows/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <quarn/thread.h>

#include "fake_wasapi.h"

namespace {

using namespace fake_wasapi;

// Drives the WASAPI back end through fake COM objects that count references and calls and can be
// told to fail. The fixture installs its enumerator as the source; a test adds devices, opens the
// output, moves a buffer through get_buffer and submit_buffer, and inspects what the render client
// received. System changes enter through the registered notification client and show in later
// driver calls. Closing and shutting down must bring the reference counts back to one. The last
// test runs on the system's own default device.
const AudioDriver &wasapi = windows_wasapi_driver;

class WindowsWasapi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        thread_init();
    }

    void SetUp() override
    {
        // world selects the enumerator that the back end will be given, so it is set before the
        // first init.
        world = &enumerator;
        windows_wasapi_set_enumerator_source(fake_enumerator_source);
    }

    void TearDown() override
    {
        // Close comes before shutdown, and both before the counts are read, since the open stream
        // and the back end still hold references until then. Tests that closed the output
        // themselves make this a second close, which must change nothing.
        wasapi.close();
        windows_wasapi_shutdown();
        windows_wasapi_set_enumerator_source(nullptr);
        EXPECT_EQ(enumerator.refs, 1) << "enumerator references left";
        EXPECT_EQ(enumerator.registered, nullptr) << "notifications still registered";
        for (const auto &device : enumerator.devices) {
            EXPECT_EQ(device->refs, 1) << "device references left";
            EXPECT_EQ(device->client.refs, 1) << "client references left";
            EXPECT_EQ(device->client.render.refs, 1) << "render client references left";
            EXPECT_EQ(device->store.refs, 1) << "property store references left";
        }
        world = nullptr;
    }

    int open(const char *name)
    {
        // Closing gives the enumerator back, so a test that opens in a loop needs init again
        // before each open.
        if (!windows_wasapi_init()) {
            return 0;
        }
        return wasapi.open(name);
    }

    // One buffer through the back end: the mixer's stereo frames in, the
    // device's bytes out.
    static bool play(const std::vector<int16_t> &stereo, float timeout = 0.5f)
    {
        int16_t *buffer = nullptr;
        int size = 0;
        // A timeout (0) and an error (-1) both count as not played; tests that must tell them
        // apart call get_buffer directly.
        if (wasapi.get_buffer(timeout, &buffer, &size) != 1) {
            return false;
        }
        // The size is in frames and a frame holds two samples: the eight values of SAMPLES need a
        // size of 4. The copy below relies on that match.
        EXPECT_EQ(static_cast<size_t>(size) * 2, stereo.size());
        std::memcpy(buffer, stereo.data(), stereo.size() * sizeof(int16_t));
        wasapi.submit_buffer();
        return true;
    }

    FakeEnumerator enumerator;
};

// Four left and right pairs: one with an odd negative sum, both ends of the range, and a pair
// whose sum is -1. The odd sums show the rounding, the extremes would show an overflow.
const std::vector<int16_t> SAMPLES = {1000, -3001, 32767, 32767, -32768, -32768, -1, 0};

/*------------------------------ Conversions -----------------------------*/

TEST_F(WindowsWasapi, MixedSamplesAreConvertedToTheDeviceFormat)
{
    // An integer case fills s_expected, a float case f_expected. Stereo samples become sample x
    // 65536 in 32 bits, so 1000 gives 65536000, and sample / 32768 in float, so 1000 gives
    // 0.030517578125. With more than two channels the mix goes to the first two and the others
    // stay 0.
    const struct {
        const char *what;
        MixFormat mix;
        std::vector<int32_t> s_expected;  // integer formats
        std::vector<float> f_expected;    // float formats
    } cases[] = {
        {"16-bit stereo", {WAVE_FORMAT_PCM, GUID{}, 2, 16, 48000}, {1000, -3001, 32767, 32767, -32768, -32768, -1, 0}, {}},
        // (L + R) / 2, toward zero.
        {"16-bit mono", {WAVE_FORMAT_PCM, GUID{}, 1, 16, 48000}, {-1000, 32767, -32768, 0}, {}},
        {"16-bit six channels",
         {WAVE_FORMAT_EXTENSIBLE, PCM_SUBFORMAT, 6, 16, 48000},
         {1000, -3001, 0, 0, 0, 0, 32767, 32767, 0, 0, 0, 0,
          -32768, -32768, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0},
         {}},
        {"32-bit stereo",
         {WAVE_FORMAT_PCM, GUID{}, 2, 32, 48000},
         {65536000, -196673536, 2147418112, 2147418112, INT32_MIN, INT32_MIN, -65536, 0},
         {}},
        // (L + R) x 32768.
        {"32-bit mono",
         {WAVE_FORMAT_EXTENSIBLE, PCM_SUBFORMAT, 1, 32, 48000},
         {-65568768, 2147418112, INT32_MIN, -32768},
         {}},
        {"float stereo",
         {WAVE_FORMAT_IEEE_FLOAT, GUID{}, 2, 32, 48000},
         {},
         {0.030517578125f, -0.091583251953125f, 0.999969482421875f, 0.999969482421875f, -1.0f,
          -1.0f, -0.000030517578125f, 0.0f}},
        // (L + R) / 65536.
        {"float mono",
         {WAVE_FORMAT_EXTENSIBLE, FLOAT_SUBFORMAT, 1, 32, 48000},
         {},
         {-0.0305328369140625f, 0.999969482421875f, -1.0f, -0.0000152587890625f}},
        {"float four channels",
         {WAVE_FORMAT_EXTENSIBLE, FLOAT_SUBFORMAT, 4, 32, 48000},
         {},
         {0.030517578125f, -0.091583251953125f, 0, 0, 0.999969482421875f, 0.999969482421875f, 0, 0,
          -1.0f, -1.0f, 0, 0, -0.000030517578125f, 0.0f, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new enumerator for each case keeps counts and stored bytes of one format out of the
        // next.
        FakeEnumerator fresh;
        world = &fresh;
        FakeDevice *device = fresh.add(L"{speakers}", L"Speakers");
        fresh.default_id = L"{speakers}";
        // The mix format has to be in place before the open, which picks the conversion from it.
        device->client.mix = c.mix;
        ASSERT_EQ(open(""), 48000);
        ASSERT_TRUE(play(SAMPLES));
        const FakeRenderClient &render = device->client.render;
        EXPECT_EQ(render.asked_frames, 4u);
        EXPECT_EQ(render.released_frames, 4u);
        // No flags: the buffer is not marked as silent, so the device plays the bytes written to
        // it.
        EXPECT_EQ(render.released_flags, 0u);
        if (!c.s_expected.empty()) {
            // Six 16-bit channels give 4 x 6 = 24 samples, and 24 x 16 / 8 = 48 bytes.
            ASSERT_EQ(render.storage.size(), c.s_expected.size() * c.mix.bits / 8);
            for (size_t i = 0; i < c.s_expected.size(); i++) {
                int32_t got;
                if (c.mix.bits == 16) {
                    int16_t v;
                    // The storage is plain bytes, so values are copied out and not read through a
                    // cast pointer.
                    std::memcpy(&v, &render.storage[i * 2], 2);
                    got = v;
                } else {
                    std::memcpy(&got, &render.storage[i * 4], 4);
                }
                EXPECT_EQ(got, c.s_expected[i]) << "sample " << i;
            }
        } else {
            ASSERT_EQ(render.storage.size(), c.f_expected.size() * 4);
            for (size_t i = 0; i < c.f_expected.size(); i++) {
                float got;
                std::memcpy(&got, &render.storage[i * 4], 4);
                // Exact comparison works here because dividing these integers by a power of two
                // loses nothing in a float.
                EXPECT_EQ(got, c.f_expected[i]) << "sample " << i;
            }
        }
        // Has to happen before fresh goes out of scope at the end of the round; the back end would
        // otherwise keep pointers into destroyed devices.
        wasapi.close();
        EXPECT_EQ(device->client.refs, 1);
        EXPECT_EQ(device->client.render.refs, 1);
        EXPECT_EQ(fresh.refs, 1);
        // fresh is about to be destroyed, so world must not go on pointing at it.
        world = &enumerator;
    }
}

TEST_F(WindowsWasapi, FormatsWithoutAConversionFailToOpen)
{
    // The sizes 24, 8 and 64 bits are refused for their width. The last two have a usable 16 bits
    // and are refused for their subformat or tag alone.
    const MixFormat cases[] = {
        {WAVE_FORMAT_PCM, GUID{}, 2, 24, 48000},
        {WAVE_FORMAT_PCM, GUID{}, 2, 8, 48000},
        {WAVE_FORMAT_IEEE_FLOAT, GUID{}, 2, 64, 48000},
        {WAVE_FORMAT_EXTENSIBLE, OTHER_SUBFORMAT, 2, 16, 48000},
        {WAVE_FORMAT_ALAW, GUID{}, 2, 16, 48000},
    };
    for (const auto &mix : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << mix.tag << ", " << mix.bits << " bits");
        FakeDevice *device = enumerator.add(L"{speakers}", L"Speakers");
        enumerator.default_id = L"{speakers}";
        device->client.mix = mix;
        EXPECT_EQ(open(""), 0);
        // The format is refused before the client is initialized, and the reference taken to ask
        // for it is given back.
        EXPECT_EQ(device->client.initialized, 0);
        EXPECT_EQ(device->client.refs, 1);
        EXPECT_EQ(enumerator.registered, nullptr);
        // Shut down first, so that the back end holds nothing of the devices that are destroyed
        // next.
        windows_wasapi_shutdown();
        enumerator.devices.clear();
        enumerator.all.clear();
        enumerator.active.clear();
    }
}

/*--------------------------- Choosing a device --------------------------*/

TEST_F(WindowsWasapi, ANamedDeviceIsOpenedAndAnyOtherNameGetsTheDefault)
{
    // Names must match in full: "Headphone" is only the start of a listed name and gets the
    // default. The accented name comes in as UTF-8 and has to match a UTF-16 name.
    const struct {
        const char *name;
        const wchar_t *opened;
    } cases[] = {
        {"", L"{speakers}"},
        {"Headphones", L"{headphones}"},
        {"Casque \xC3\xA9tanche", L"{casque}"},
        {"Headphone", L"{speakers}"},
        {"No such device", L"{speakers}"},
    };
    enumerator.add(L"{speakers}", L"Speakers");
    enumerator.add(L"{headphones}", L"Headphones");
    enumerator.add(L"{casque}", L"Casque \u00E9tanche");
    // A device without a name must not be taken for the one asked for when the requested name is
    // empty.
    enumerator.add(L"{hdmi}", L"");
    enumerator.default_id = L"{speakers}";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open(c.name), 48000);
        for (const auto &device : enumerator.devices) {
            EXPECT_EQ(device->client.initialized, device->id == c.opened ? 1 : 0);
            // Reset after each round, so the count covers one open only.
            device->client.initialized = 0;
        }
        wasapi.close();
    }
}

TEST_F(WindowsWasapi, ADefaultDeviceThatIsNotActiveFailsTheOpen)
{
    enumerator.add(L"{speakers}", L"Speakers");
    enumerator.add(L"{unplugged}", L"Unplugged", false);
    enumerator.default_id = L"{unplugged}";
    EXPECT_EQ(open(""), 0);
    // A failed open must not leave its notification client registered.
    EXPECT_EQ(enumerator.registered, nullptr);
    // A name still reaches an active device.
    EXPECT_EQ(wasapi.open("Speakers"), 48000);
}

/*------------------------ Latency and buffer sizes ----------------------*/

TEST_F(WindowsWasapi, LatencyIsHalfTheBufferPlusTheDevicePeriod)
{
    // Periods and durations are in units of 100 ns: 100000 is 10 ms and 200000 the 20 ms minimum.
    // The first case gives 480 / 48000 + 0.01 = 0.02 seconds. The third has an odd buffer of 9
    // frames, whose half is rounded down to 4.
    const struct {
        REFERENCE_TIME period;
        UINT32 frames;
        REFERENCE_TIME duration;
        float latency;
    } cases[] = {
        {100000, 960, 200000, 480.0f / 48000 + 0.01f},   // at least 20 ms is asked for
        {300000, 1440, 300000, 720.0f / 48000 + 0.03f},
        {30000, 9, 200000, 4.0f / 48000 + 0.003f},
    };
    enumerator.add(L"{speakers}", L"Speakers");
    enumerator.default_id = L"{speakers}";
    FakeClient &client = enumerator.devices[0]->client;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.period);
        // Period and buffer size are set while the output is closed, because the latency is worked
        // out from what the client reports for the stream.
        client.period = c.period;
        client.buffer_frames = c.frames;
        ASSERT_EQ(open(""), 48000);
        EXPECT_EQ(client.init_mode, AUDCLNT_SHAREMODE_SHARED);
        EXPECT_EQ(client.init_flags, static_cast<DWORD>(AUDCLNT_STREAMFLAGS_EVENTCALLBACK));
        EXPECT_EQ(client.init_duration, c.duration);
        EXPECT_TRUE(client.started);
        // A client initialized for event callbacks needs an event handle before it can start.
        EXPECT_NE(client.event, nullptr);
        EXPECT_FLOAT_EQ(wasapi.get_latency(), c.latency);
        wasapi.set_latency(1.0f);
        EXPECT_FLOAT_EQ(wasapi.get_latency(), c.latency) << "the buffer cannot change";
        wasapi.close();
        EXPECT_FALSE(client.started);
    }
}

TEST_F(WindowsWasapi, ABufferIsHandedOutOnlyWhenHalfTheDeviceBufferIsFree)
{
    enumerator.add(L"{speakers}", L"Speakers");
    enumerator.default_id = L"{speakers}";
    FakeClient &client = enumerator.devices[0]->client;
    ASSERT_EQ(open(""), 48000);

    // Five of eight frames queued: four do not fit; nothing wakes the wait.
    client.padding = 5;
    // Eight minus five leaves three free frames, one short of the four that a request needs, so
    // the call runs into its timeout.
    int16_t *buffer;
    int size;
    EXPECT_EQ(wasapi.get_buffer(0.02f, &buffer, &size), 0);
    EXPECT_EQ(client.render.releases, 0);

    // The device drains and signals: the wait ends with a buffer.
    client.drain_on_read = true;
    // Counting starts again here: the first read still finds five frames queued, the second, after
    // the signal, finds room. That makes two reads, well within the five seconds.
    client.padding_reads = 0;
    EXPECT_EQ(wasapi.get_buffer(5.0f, &buffer, &size), 1);
    EXPECT_EQ(client.padding_reads, 2);
    EXPECT_EQ(size, 4);
    // Each buffer handed out is submitted before the next is requested.
    wasapi.submit_buffer();

    // Exactly four queued leaves room.
    client.padding = 4;
    // Eight minus four is exactly the four frames needed, so even a timeout of zero succeeds.
    EXPECT_EQ(wasapi.get_buffer(0.0f, &buffer, &size), 1);
    wasapi.submit_buffer();

    client.padding_errors = 1;
    // An error other than an invalidated device does not lead to a reopen; it is passed on as -1.
    client.padding_error = E_FAIL;
    EXPECT_EQ(wasapi.get_buffer(0.1f, &buffer, &size), -1);
}

/*----------------------- Following the system's changes -----------------*/

TEST_F(WindowsWasapi, AnUnnamedOutputFollowsTheDefaultDeviceAtTheSameRate)
{
    FakeDevice *speakers = enumerator.add(L"{speakers}", L"Speakers");
    FakeDevice *usb = enumerator.add(L"{usb}", L"USB headset");
    FakeDevice *mic = enumerator.add(L"{mic}", L"Microphone");
    mic->endpoint.flow = eCapture;
    enumerator.default_id = L"{speakers}";
    // A different rate from the first device's, so that the switch needs a conversion by the
    // system.
    usb->client.mix = {WAVE_FORMAT_PCM, GUID{}, 2, 16, 44100};
    ASSERT_EQ(open(""), 48000);
    IMMNotificationClient *notify = enumerator.registered;
    ASSERT_NE(notify, nullptr);

    // Changes for another role or flow, or to a device that cannot be
    // fetched, are not followed.
    const struct {
        EDataFlow flow;
        ERole role;
        const wchar_t *id;
    } ignored[] = {
        {eRender, eMultimedia, L"{usb}"},
        {eRender, eCommunications, L"{usb}"},
        {eCapture, eConsole, L"{usb}"},
        {eRender, eConsole, L"{gone}"},
        {eRender, eConsole, L"{speakers}"},  // no change
    };
    for (const auto &c : ignored) {
        EXPECT_EQ(notify->OnDefaultDeviceChanged(c.flow, c.role, c.id), S_OK);
        // A change is acted on when the next buffer is requested, so each ignored one is followed
        // by a buffer before the activations are checked.
        EXPECT_TRUE(play(SAMPLES));
        EXPECT_EQ(usb->activations, 0);
    }
    // Five ignored changes, one buffer after each, all of them to the first device.
    EXPECT_EQ(speakers->client.render.releases, 5);

    // eAll includes rendering, so this change is followed although it does not name eRender.
    EXPECT_EQ(notify->OnDefaultDeviceChanged(eAll, eConsole, L"{usb}"), S_OK);
    ASSERT_TRUE(play(SAMPLES));
    EXPECT_EQ(speakers->client.refs, 1) << "the old client is released";
    EXPECT_FALSE(speakers->client.started);
    EXPECT_EQ(usb->activations, 1);
    // The new device's own numbers: half of its eight frames at 48000, plus a period of 10 ms.
    EXPECT_FLOAT_EQ(wasapi.get_latency(), 4.0f / 48000 + 0.01f);
    // The rate stays 48 kHz: the new device converts from it.
    EXPECT_EQ(usb->client.init_rate, 48000);
    // Two 16-bit channels make 4 bytes a frame.
    EXPECT_EQ(usb->client.init_byte_rate, 48000 * 4);
    EXPECT_EQ(usb->client.init_flags,
              static_cast<DWORD>(AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM
                                 | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY));
    int16_t first;
    // The new device also takes 16-bit stereo, so the first sample arrives unchanged.
    std::memcpy(&first, usb->client.render.storage.data(), 2);
    EXPECT_EQ(first, 1000);

    // The other notifications change nothing and succeed.
    EXPECT_EQ(notify->OnDeviceAdded(L"{new}"), S_OK);
    EXPECT_EQ(notify->OnDeviceRemoved(L"{usb}"), S_OK);
    EXPECT_EQ(notify->OnPropertyValueChanged(L"{usb}", PROPERTYKEY{}), S_OK);
    EXPECT_EQ(notify->OnDeviceStateChanged(L"{mic}", DEVICE_STATE_UNPLUGGED), S_OK);
    EXPECT_EQ(notify->OnDeviceStateChanged(L"{gone}", DEVICE_STATE_ACTIVE), S_OK);
    // Even the removal notice for the device in use did not stop the output.
    EXPECT_TRUE(play(SAMPLES));
}

TEST_F(WindowsWasapi, ANamedOutputStaysOnItsDevice)
{
    FakeDevice *speakers = enumerator.add(L"{speakers}", L"Speakers");
    FakeDevice *usb = enumerator.add(L"{usb}", L"USB headset");
    enumerator.default_id = L"{speakers}";
    ASSERT_EQ(open("USB headset"), 48000);
    // With a name given, changes of the default are left alone, whether they point at the open
    // device or at another.
    EXPECT_EQ(enumerator.registered->OnDefaultDeviceChanged(eRender, eConsole, L"{usb}"), S_OK);
    EXPECT_EQ(enumerator.registered->OnDefaultDeviceChanged(eRender, eConsole, L"{speakers}"), S_OK);
    EXPECT_TRUE(play(SAMPLES));
    EXPECT_EQ(usb->activations, 1);
    EXPECT_EQ(speakers->activations, 0);

    // Invalidated, it reopens that device, not the default.
    usb->client.padding_errors = 1;
    usb->client.padding_error = AUDCLNT_E_DEVICE_INVALIDATED;
    // Succeeds within one call: the error makes get_buffer reopen the device and ask again.
    EXPECT_TRUE(play(SAMPLES));
    // One activation for the first open and one for the reopen.
    EXPECT_EQ(usb->activations, 2);
    EXPECT_EQ(speakers->activations, 0);
}

TEST_F(WindowsWasapi, AnInvalidatedDeviceIsReopenedOrLeftSilentUntilTheDefaultChanges)
{
    FakeDevice *speakers = enumerator.add(L"{speakers}", L"Speakers");
    FakeDevice *usb = enumerator.add(L"{usb}", L"USB headset");
    enumerator.default_id = L"{speakers}";
    ASSERT_EQ(open(""), 48000);

    // Lost while reading the queue, then while getting the buffer: each time
    // the request is retried on the reopened device.
    speakers->client.padding_errors = 1;
    speakers->client.padding_error = AUDCLNT_E_DEVICE_INVALIDATED;
    EXPECT_TRUE(play(SAMPLES));
    EXPECT_EQ(speakers->activations, 2);
    // The failed attempt released nothing; only the retried buffer was submitted.
    EXPECT_EQ(speakers->client.render.releases, 1);
    speakers->client.render.get_buffer_error = AUDCLNT_E_DEVICE_INVALIDATED;
    int16_t *buffer;
    int size;
    // Lost again, and this time the device cannot be opened: an error.
    speakers->activate_fails = true;
    // The reopen after the loss fails on activation, so there is nothing to retry on.
    EXPECT_EQ(wasapi.get_buffer(0.1f, &buffer, &size), -1);
    // With the error cleared, the next -1 can only come from the output being closed.
    speakers->client.render.get_buffer_error = S_OK;

    // Closed now: no buffers, until the default device changes.
    EXPECT_EQ(wasapi.get_buffer(0.1f, &buffer, &size), -1);
    EXPECT_EQ(speakers->client.refs, 1);
    // The speakers still refuse activation, so the buffer below shows that the output opened the
    // new default instead.
    EXPECT_EQ(enumerator.registered->OnDefaultDeviceChanged(eRender, eConsole, L"{usb}"), S_OK);
    EXPECT_TRUE(play(SAMPLES));
    EXPECT_EQ(usb->activations, 1);
}

TEST_F(WindowsWasapi, TheDeviceListFollowsRenderDevicesComingAndGoing)
{
    enumerator.add(L"{speakers}", L"Speakers");
    enumerator.add(L"{usb}", L"USB headset");
    enumerator.add(L"{hdmi}", L"");
    enumerator.add(L"{dock}", L"Dock", false);
    FakeDevice *mic = enumerator.add(L"{mic}", L"Microphone", false);
    mic->endpoint.flow = eCapture;
    enumerator.default_id = L"{speakers}";
    ASSERT_EQ(open(""), 48000);
    // Null counts the whole list: the speakers, the headset and the device without a name. The
    // inactive dock and microphone are left out.
    EXPECT_EQ(windows_wasapi_count_devices(nullptr), 3);
    EXPECT_EQ(windows_wasapi_count_devices(""), 1) << "a device without a name is listed as \"\"";
    IMMNotificationClient *notify = enumerator.registered;

    // The rows build on one another: each starts from the list the previous one left, so the
    // totals run 4, 4, 3, 3, 3, 2, 3, 2. Any state but active takes a device out, and a second
    // removal of the same device changes nothing.
    const struct {
        const wchar_t *id;
        DWORD state;
        const char *name;
        int named, total;
    } steps[] = {
        {L"{dock}", DEVICE_STATE_ACTIVE, "Dock", 1, 4},
        {L"{mic}", DEVICE_STATE_ACTIVE, "Microphone", 0, 4},  // not a render device
        {L"{usb}", DEVICE_STATE_UNPLUGGED, "USB headset", 0, 3},
        {L"{usb}", DEVICE_STATE_DISABLED, "USB headset", 0, 3},
        {L"{gone}", DEVICE_STATE_ACTIVE, "Gone", 0, 3},       // cannot be fetched
        {L"{speakers}", DEVICE_STATE_NOTPRESENT, "Speakers", 0, 2},
        {L"{usb}", DEVICE_STATE_ACTIVE, "USB headset", 1, 3},
        {L"{dock}", DEVICE_STATE_DISABLED, "Dock", 0, 2},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(notify->OnDeviceStateChanged(step.id, step.state), S_OK);
        EXPECT_EQ(windows_wasapi_count_devices(step.name), step.named);
        EXPECT_EQ(windows_wasapi_count_devices(nullptr), step.total);
    }
    // The open device went away from the list only: it still plays.
    EXPECT_TRUE(play(SAMPLES));
    wasapi.close();
    // The list lives only as long as the output is open; closing empties it.
    EXPECT_EQ(windows_wasapi_count_devices(nullptr), 0);
}

TEST_F(WindowsWasapi, TheNotificationObjectCountsItsReferences)
{
    enumerator.add(L"{speakers}", L"Speakers");
    enumerator.default_id = L"{speakers}";
    ASSERT_EQ(open(""), 48000);
    IMMNotificationClient *notify = enumerator.registered;
    void *object = nullptr;
    EXPECT_EQ(notify->QueryInterface(__uuidof(IUnknown), &object), S_OK);
    EXPECT_EQ(object, static_cast<void *>(notify));
    // Each successful query adds a reference, so two are held after this one, starting from zero.
    EXPECT_EQ(notify->QueryInterface(__uuidof(IMMNotificationClient), &object), S_OK);
    EXPECT_EQ(notify->QueryInterface(__uuidof(IAudioClient), &object), E_NOINTERFACE);
    // A refused interface clears the pointer, which still held the address from the query before,
    // and adds no reference.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(notify->Release(), 1u);
    EXPECT_EQ(notify->Release(), 0u);
    // Releasing at zero stays at zero; a counter going below it would wrap to a huge unsigned
    // value.
    EXPECT_EQ(notify->Release(), 0u) << "never below zero";
    EXPECT_EQ(notify->AddRef(), 1u);
    EXPECT_EQ(notify->Release(), 0u);
}

/*------------------------------ The real one ----------------------------*/

TEST(WindowsWasapiLive, TheSystemDefaultDeviceTakesBuffers)
{
    // This test does not use the fixture, so the set-up done there for the suite has to be done
    // here.
    thread_init();
    ASSERT_TRUE(windows_wasapi_init());
    // No device has this name, so the open also shows the fallback to the default on the real
    // system.
    ASSERT_EQ(windows_wasapi_driver.open("No such device"), 48000);
    EXPECT_GT(windows_wasapi_driver.get_latency(), 0.0f);
    for (int i = 0; i < 3; i++) {
        int16_t *buffer;
        int size;
        // A whole second gives the device time to play off enough of its queue for the next
        // buffer.
        ASSERT_EQ(windows_wasapi_driver.get_buffer(1.0f, &buffer, &size), 1);
        ASSERT_GT(size, 0);
        // size counts frames, so twice as many samples are cleared; the test plays silence.
        std::fill(buffer, buffer + 2 * size, int16_t{0});
        windows_wasapi_driver.submit_buffer();
    }
    windows_wasapi_driver.close();
    // Closing gave the enumerator back: a new start works.
    ASSERT_TRUE(windows_wasapi_init());
    EXPECT_EQ(windows_wasapi_driver.open(""), 48000);
    windows_wasapi_driver.close();
}

}  // namespace
