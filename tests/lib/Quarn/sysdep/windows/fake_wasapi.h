/*
 * Plays the system side of WASAPI from plain public fields: a test sets what the calls shall
 * answer and afterwards reads what they recorded. Control runs from the global enumerator to a
 * device, from its activation to a client, and from there to the render client that hands out the
 * sample buffer. Each device embeds its client, property store and endpoint, so activating it
 * again returns the same client with its recorded state. A test has to point world at its
 * enumerator and add devices before the back end asks the source for it, and has to keep the
 * enumerator alive until the back end has let go.
 */
#pragma once

// Scripted WASAPI endpoints for the Windows audio tests: an enumerator with
// devices, their property stores and clients, handed to the back end through
// windows_wasapi_set_enumerator_source(fake_enumerator_source).

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <objbase.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
#include <mmreg.h>
#include <propidl.h>

#include "sysdep/windows/sound.h"

namespace fake_wasapi {

/*----------------------- Scripted endpoints and clients -----------------*/

// Reference counts are kept to check that what the back end takes it gives
// back; the objects themselves belong to the test.
template <class Interface>
class Counted : public Interface {
public:
    // Knows only IUnknown and the one interface it stands for. A success hands the caller a
    // reference that must be released.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(Interface))) {
            *object = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef(void) override
    {
        return static_cast<ULONG>(InterlockedIncrement(&refs));
    }
    ULONG STDMETHODCALLTYPE Release(void) override
    {
        // Reaching zero deletes nothing, since the objects are members or owned by the enumerator.
        // A surplus release therefore shows as a count below the expected one instead of a crash.
        return static_cast<ULONG>(InterlockedDecrement(&refs));
    }
    // The test's own reference. Once the back end has returned everything it took, the count is 1
    // again.
    LONG refs = 1;
};

inline const GUID PCM_SUBFORMAT = {WAVE_FORMAT_PCM, 0x0000, 0x0010,
                            {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline const GUID FLOAT_SUBFORMAT = {WAVE_FORMAT_IEEE_FLOAT, 0x0000, 0x0010,
                              {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// Differs from the two above only in its first field, so code that tells formats apart must look
// at that field and not just at the common tail.
inline const GUID OTHER_SUBFORMAT = {0x1234, 0x0000, 0x0010,
                              {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Template from which GetMixFormat() derives the remaining fields. sub is ignored unless tag is
// WAVE_FORMAT_EXTENSIBLE.
struct MixFormat {
    WORD tag;  // WAVE_FORMAT_EXTENSIBLE uses sub
    GUID sub;
    int channels;
    int bits;
    int rate;
};

// Gives frames of 2 * 32 / 8 = 8 bytes and 8 * 48000 = 384000 bytes per second.
constexpr MixFormat FLOAT_STEREO_48K = {WAVE_FORMAT_IEEE_FLOAT, GUID{}, 2, 32, 48000};

// Lends out storage as the device buffer and notes how it comes back. The bytes stay in storage
// after ReleaseBuffer(), so a test can inspect what was written until the next GetBuffer() refills
// it.
class FakeRenderClient : public Counted<IAudioRenderClient> {
public:
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE **data) override
    {
        // Any value but S_OK is returned as it is, before asked_frames or storage change, so both
        // still describe the last successful call.
        if (get_buffer_error) {
            return get_buffer_error;
        }
        asked_frames = frames;
        storage.assign(frames * frame_bytes, 0x7F);  // garbage the back end must overwrite
        *data = storage.data();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD flags) override
    {
        released_frames = frames;
        released_flags = flags;
        releases++;
        return S_OK;
    }
    HRESULT get_buffer_error = S_OK;
    // Set by the client's GetMixFormat(). Before that call it is 0 and GetBuffer() would hand out
    // an empty buffer.
    size_t frame_bytes = 0;
    UINT32 asked_frames = 0;
    std::vector<BYTE> storage;
    UINT32 released_frames = 0;
    // All bits set, so that a release with flags 0 can be told from no release at all.
    DWORD released_flags = ~0u;
    int releases = 0;
};

// Shared-mode stream whose calls mostly record their arguments. It enforces no call order itself;
// a test checks order through the recorded fields.
class FakeClient : public Counted<IAudioClient> {
public:
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX *format,
                                         LPCGUID) override
    {
        init_mode = mode;
        init_flags = flags;
        init_duration = duration;
        init_periodicity = periodicity;
        // The values are copied out because the format belongs to the caller and may be freed
        // after the call.
        init_rate = static_cast<int>(format->nSamplesPerSec);
        init_byte_rate = static_cast<int>(format->nAvgBytesPerSec);
        initialized++;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32 *frames) override
    {
        *frames = buffer_frames;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME *) override
    {
        return E_NOTIMPL;
    }
    // Each read counts in padding_reads, failing ones included. The first padding_errors reads
    // return padding_error and leave the caller's value alone; later ones report padding.
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32 *queued) override
    {
        padding_reads++;
        if (padding_errors > 0) {
            padding_errors--;
            return padding_error;
        }
        *queued = padding;
        // Works once. With padding 4 this read still reports 4, then the queue is empty and the
        // event is signalled, so a waiting caller wakes and reads 0. SetEventHandle() must have
        // been called before.
        if (drain_on_read) {
            // The device plays what was queued and says so.
            padding = 0;
            drain_on_read = false;
            SetEvent(event);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX *,
                                                WAVEFORMATEX **) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX **format_ret) override
    {
        // Allocated with CoTaskMemAlloc because the caller frees it with CoTaskMemFree, as for the
        // real call. The larger structure is used for plain tags too, with cbSize left at 0 to say
        // that nothing follows.
        auto *f = static_cast<WAVEFORMATEXTENSIBLE *>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
        std::memset(f, 0, sizeof(*f));
        f->Format.wFormatTag = mix.tag;
        f->Format.nChannels = static_cast<WORD>(mix.channels);
        f->Format.nSamplesPerSec = static_cast<DWORD>(mix.rate);
        f->Format.wBitsPerSample = static_cast<WORD>(mix.bits);
        f->Format.nBlockAlign = static_cast<WORD>(mix.channels * mix.bits / 8);
        f->Format.nAvgBytesPerSec = f->Format.nBlockAlign * f->Format.nSamplesPerSec;
        if (mix.tag == WAVE_FORMAT_EXTENSIBLE) {
            // Bytes after the plain WAVEFORMATEX: 2 for the valid bits, 4 for the channel mask and
            // 16 for the GUID. The channel mask stays 0.
            f->Format.cbSize = 22;
            f->Samples.wValidBitsPerSample = static_cast<WORD>(mix.bits);
            f->SubFormat = mix.sub;
        }
        *format_ret = &f->Format;
        // Ties the size of the render buffer to the format just told, so changing mix takes effect
        // only with the next GetMixFormat().
        render.frame_bytes = f->Format.nBlockAlign;
        return S_OK;
    }
    // Either pointer may be null. The default period is twice the minimum: with period at 100000
    // units of 100 ns that is 20 ms against 10 ms, so code that picks the wrong one shows.
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME *default_period,
                                              REFERENCE_TIME *minimum) override
    {
        if (default_period) {
            *default_period = period * 2;
        }
        if (minimum) {
            *minimum = period;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Start(void) override
    {
        started = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop(void) override
    {
        started = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset(void) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE handle) override
    {
        event = handle;
        return S_OK;
    }
    // Only the render client is offered; the caller receives a counted reference to the embedded
    // object.
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void **object) override
    {
        if (IsEqualIID(iid, __uuidof(IAudioRenderClient))) {
            render.AddRef();
            *object = static_cast<IAudioRenderClient *>(&render);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    MixFormat mix = FLOAT_STEREO_48K;
    REFERENCE_TIME period = 100000;
    UINT32 buffer_frames = 8;  // a mixer buffer of four frames
    UINT32 padding = 0;
    bool drain_on_read = false;
    int padding_errors = 0;
    HRESULT padding_error = S_OK;
    int padding_reads = 0;
    HANDLE event = nullptr;
    bool started = false;
    int initialized = 0;
    // Starts as exclusive, and the periodicity as -1, so that a recorded shared mode or a 0 can
    // only come from Initialize().
    AUDCLNT_SHAREMODE init_mode = AUDCLNT_SHAREMODE_EXCLUSIVE;
    DWORD init_flags = 0;
    REFERENCE_TIME init_duration = 0, init_periodicity = -1;
    int init_rate = 0, init_byte_rate = 0;
    FakeRenderClient render;
};

// Holds one string and returns it for any key, so it does not check which property is asked for.
class FakePropertyStore : public Counted<IPropertyStore> {
public:
    HRESULT STDMETHODCALLTYPE GetCount(DWORD *count) override
    {
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY, PROPVARIANT *value) override
    {
        PropVariantInit(value);
        // An empty name gives success with VT_EMPTY, the case of a device that has no friendly
        // name. Otherwise the copy, terminator included, is allocated so that PropVariantClear()
        // can free it.
        if (!name.empty()) {
            const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
            value->vt = VT_LPWSTR;
            value->pwszVal = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
            std::memcpy(value->pwszVal, name.c_str(), bytes);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(void) override
    {
        return E_NOTIMPL;
    }
    std::wstring name;
};

// A separate object with its own count. FakeDevice::QueryInterface() hands it out, so a leaked
// endpoint reference shows here and not on the device.
class FakeEndpointFlow : public Counted<IMMEndpoint> {
public:
    HRESULT STDMETHODCALLTYPE GetDataFlow(EDataFlow *flow_ret) override
    {
        *flow_ret = flow;
        return S_OK;
    }
    EDataFlow flow = eRender;
};

class FakeDevice : public Counted<IMMDevice> {
public:
    FakeDevice(const wchar_t *id_, const wchar_t *name) : id(id_)
    {
        store.name = name;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (IsEqualIID(iid, __uuidof(IMMEndpoint))) {
            endpoint.AddRef();
            *object = static_cast<IMMEndpoint *>(&endpoint);
            return S_OK;
        }
        return Counted<IMMDevice>::QueryInterface(iid, object);
    }
    // Counts each attempt, also the failing ones. Success returns the embedded client, whose
    // counters carry on from earlier activations.
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT *, void **object) override
    {
        activations++;
        if (activate_fails || !IsEqualIID(iid, __uuidof(IAudioClient))) {
            *object = nullptr;
            return E_FAIL;
        }
        client.AddRef();
        *object = static_cast<IAudioClient *>(&client);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore **store_ret) override
    {
        store.AddRef();
        *store_ret = &store;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR *id_ret) override
    {
        const size_t bytes = (id.size() + 1) * sizeof(wchar_t);
        *id_ret = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        std::memcpy(*id_ret, id.c_str(), bytes);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD *state) override
    {
        *state = DEVICE_STATE_ACTIVE;
        return S_OK;
    }
    std::wstring id;
    bool activate_fails = false;
    int activations = 0;
    FakeClient client;
    FakePropertyStore store;
    FakeEndpointFlow endpoint;
};

class FakeCollection : public Counted<IMMDeviceCollection> {
public:
    HRESULT STDMETHODCALLTYPE GetCount(UINT *count) override
    {
        *count = static_cast<UINT>(devices.size());
        return S_OK;
    }
    // Gives the caller a reference of its own for the device; an index past the end leaves the
    // output untouched.
    HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice **device) override
    {
        if (index >= devices.size()) {
            return E_INVALIDARG;
        }
        devices[index]->AddRef();
        *device = devices[index];
        return S_OK;
    }
    std::vector<FakeDevice *> devices;
};

class FakeEnumerator : public Counted<IMMDeviceEnumerator> {
public:
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD mask,
                                                 IMMDeviceCollection **ret) override
    {
        EXPECT_EQ(flow, eRender);
        EXPECT_EQ(mask, static_cast<DWORD>(DEVICE_STATE_ACTIVE));
        // The list is copied at each enumeration, but there is just one collection object: one
        // still held from an earlier call shows the new list too.
        collection.devices = active;
        collection.AddRef();
        *ret = &collection;
        return S_OK;
    }
    // Looks up default_id like any other id, so a default that was not added gives
    // ERROR_NOT_FOUND, as on a system without an output device.
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                      IMMDevice **ret) override
    {
        EXPECT_EQ(flow, eRender);
        EXPECT_EQ(role, eConsole);
        return GetDevice(default_id.c_str(), ret);
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice **ret) override
    {
        auto it = all.find(id);
        if (it == all.end()) {
            *ret = nullptr;
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        it->second->AddRef();
        *ret = it->second;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient *c) override
    {
        // Stored without taking a reference, and a second registration replaces the first. A test
        // can call the callback through this pointer to play a device change.
        registered = c;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient *c) override
    {
        EXPECT_EQ(c, registered);
        registered = nullptr;
        return S_OK;
    }

    // Creates a device and returns it for further scripting. With active_device false it is left
    // out of the enumeration but can still be opened by id. Adding an id twice makes lookups find
    // the later device.
    FakeDevice *add(const wchar_t *id, const wchar_t *name, bool active_device = true)
    {
        devices.push_back(std::make_unique<FakeDevice>(id, name));
        FakeDevice *device = devices.back().get();
        all[id] = device;
        if (active_device) {
            active.push_back(device);
        }
        return device;
    }

    // Owns the devices through pointers, so the addresses kept in all and active, and those
    // returned by add(), stay valid when the vector grows.
    std::vector<std::unique_ptr<FakeDevice>> devices;
    std::map<std::wstring, FakeDevice *> all;
    std::vector<FakeDevice *> active;
    std::wstring default_id;
    FakeCollection collection;
    IMMNotificationClient *registered = nullptr;
};

// Null until a test sets it; fake_enumerator_source() uses it without a check.
inline FakeEnumerator *world;

inline HRESULT fake_enumerator_source(IMMDeviceEnumerator **ret)
{
    world->AddRef();
    *ret = world;
    return S_OK;
}

}  // namespace fake_wasapi
