// The WASAPI back end: a shared-mode, event-driven client on the default
// render device (or one chosen by name), followed to a new default device and
// reopened when the system invalidates it.

#include <cmath>
#include <cstring>

#include <objbase.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
#include <mmreg.h>
#include <initguid.h>
#include <functiondiscoverykeys_devpkey.h>

#include <quarn/memory.h>
#include <quarn/thread.h>

#include "sysdep/sys-misc.h"
#include "sysdep/windows/sound.h"
#include "utility/utf16.h"

namespace {

// The sample types wasapi_submit_buffer() can write; open_device() refuses a mix format that
// matches none of them.
enum SampleFormat {
    FORMAT_S16 = 1,
    FORMAT_S32 = 2,
    FORMAT_F32 = 3,
};

// The smallest buffer asked for, in units of 100 ns.
constexpr REFERENCE_TIME MIN_BUFFER_DURATION = 200000;

// A node of device_list, which owns both strings. add_device() drops incomplete nodes, so neither
// string is null in the list.
struct DeviceInfo {
    DeviceInfo *next;
    uint16_t *id;
    char *name;
};

HRESULT create_system_enumerator(IMMDeviceEnumerator **ret)
{
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void **>(ret));
}

// Read by windows_wasapi_init() alone, so a change does not touch an enumerator that already
// exists.
HRESULT (*enumerator_source)(IMMDeviceEnumerator **ret) = create_system_enumerator;

// True only while a successful CoInitializeEx() of ours still has to be balanced.
bool com_initted;
// Lives from windows_wasapi_init() to windows_wasapi_shutdown(). The notification callbacks use
// it, so they must be unregistered before it is released.
IMMDeviceEnumerator *enumerator;
IAudioClient *client;
IAudioRenderClient *render_client;
// Signalled by the system when the client wants more data. It also marks the back end as open:
// wasapi_open() refuses to run while it is set, and wasapi_close() does nothing without it. It
// outlives a change of device.
HANDLE completion_event;
int wasapi_format;
int sound_channels;
// 0 until the first open_device() takes the device's mix rate. It then stays the same across
// changes of device, because the mixer was told this rate by wasapi_open(); a device with another
// rate has to be adapted to it.
int sound_rate;
// Length of the client's whole buffer in frames.
int wasapi_buffer_len;
// What the mixer writes to: always 16-bit stereo, whatever the device takes.
int16_t *mixer_buffer;
// In frames, half of wasapi_buffer_len.
int mixer_buffer_len;
// The device memory held between GetBuffer() and ReleaseBuffer(); null when none is held.
BYTE *current_buffer;
// The device period in seconds, added to the mixer's share of the latency.
float base_latency;
DeviceInfo *device_list;
// Guards device_list and default_device_id, which notifications change on the system's threads. 0
// while the back end is closed.
int device_list_mutex;
uint16_t *default_device_id;
// Set while a device found by name is in use; null means the default device is followed.
uint16_t *chosen_device_id;
// Raised by the notification thread and taken by wasapi_get_buffer(), both through interlocked
// exchanges.
volatile LONG default_device_changed;
bool notifications_registered;

LPCWSTR wide(const uint16_t *s)
{
    return reinterpret_cast<LPCWSTR>(s);
}

const uint16_t *narrow(LPCWSTR s)
{
    return reinterpret_cast<const uint16_t *>(s);
}

// The sub-format GUID of an extensible format for a plain format tag.
bool is_subformat(const GUID &guid, WORD tag)
{
    // Plain tags and sub-formats share this pattern, with the tag in the first field: PCM, tag 1,
    // is 00000001-0000-0010-8000-00AA00389B71.
    const GUID base = {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    return IsEqualGUID(guid, base) != 0;
}

// The device's friendly name in UTF-8, "" when it has none.
char *friendly_name(IMMDevice *device)
{
    char *name = nullptr;
    IPropertyStore *store = nullptr;
    if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &store)) && store) {
        PROPVARIANT value;
        PropVariantInit(&value);
        // The value is a union, so its type must be checked before the string pointer is read.
        if (SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR
            && value.pwszVal) {
            name = strdup_16to8(narrow(value.pwszVal));
        }
        // Frees the string inside the value, hence the copy made before.
        PropVariantClear(&value);
        store->Release();
    }
    return name ? name : mem_strdup("", 0);
}

void add_device(LPCWSTR id, IMMDevice *device)
{
    DeviceInfo *info = static_cast<DeviceInfo *>(mem_alloc(sizeof(DeviceInfo), 0, MEM_ALLOC_CLEAR));
    if (!info) {
        return;
    }
    // Both strings are made before the lock is taken, so that it is held just for the linking.
    info->id = strdup_16(narrow(id));
    info->name = friendly_name(device);
    if (!info->id || !info->name) {
        mem_free(info->id);
        mem_free(info->name);
        mem_free(info);
        return;
    }
    mutex_lock(device_list_mutex);
    info->next = device_list;
    device_list = info;
    mutex_unlock(device_list_mutex);
}

void remove_device(LPCWSTR id)
{
    mutex_lock(device_list_mutex);
    // Walks the pointers that lead to the nodes instead of the nodes, so the head is unlinked in
    // the same way as any other.
    for (DeviceInfo **link = &device_list; *link; link = &(*link)->next) {
        DeviceInfo *info = *link;
        if (strcmp_16(info->id, narrow(id)) == 0) {
            *link = info->next;
            mem_free(info->id);
            mem_free(info->name);
            mem_free(info);
            break;
        }
    }
    mutex_unlock(device_list_mutex);
}

// Takes no lock: the notifications must be unregistered first, as free_open_state() does.
void free_device_list(void)
{
    while (DeviceInfo *info = device_list) {
        device_list = info->next;
        mem_free(info->id);
        mem_free(info->name);
        mem_free(info);
    }
}

// A new reference to the default device as the list last knew it.
IMMDevice *fetch_current_default(void)
{
    IMMDevice *device = nullptr;
    mutex_lock(device_list_mutex);
    // A notification may free the stored id at any moment, so it is copied under the lock and the
    // system is asked with the copy after unlocking.
    uint16_t *id = strdup_16(default_device_id);
    mutex_unlock(device_list_mutex);
    if (id && FAILED(enumerator->GetDevice(wide(id), &device))) {
        device = nullptr;
    }
    mem_free(id);
    return device;
}

// Receives device changes on the system's threads. It keeps device_list and default_device_id
// current but never touches the client: a new default just raises default_device_changed, and the
// switch is made by the next wasapi_get_buffer() on the caller's thread.
class QuarnNotificationClient : public IMMNotificationClient {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
            *object = static_cast<IMMNotificationClient *>(this);
            // The caller of QueryInterface() gets a reference of its own, as COM requires.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef(void) override
    {
        return InterlockedIncrement(&refcount);
    }

    // The object is static: it is never freed.
    ULONG STDMETHODCALLTYPE Release(void) override
    {
        // The count starts at 0, so an unmatched Release() must not take it below that.
        if (refcount <= 0) {
            return 0;
        }
        return InterlockedDecrement(&refcount);
    }

    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR id, DWORD new_state) override
    {
        IMMDevice *device = nullptr;
        if (FAILED(enumerator->GetDevice(id, &device)) || !device) {
            return S_OK;
        }
        IMMEndpoint *endpoint = nullptr;
        // Starts as capture, so that an endpoint whose direction cannot be read is ignored.
        EDataFlow flow = eCapture;
        if (SUCCEEDED(device->QueryInterface(__uuidof(IMMEndpoint),
                                             reinterpret_cast<void **>(&endpoint)))) {
            if (FAILED(endpoint->GetDataFlow(&flow))) {
                flow = eCapture;
            }
            endpoint->Release();
        }
        if (flow == eRender) {
            // The list holds active devices, as enumerate_devices() fills it; a disabled or
            // unplugged one is therefore removed, not marked.
            if (new_state == DEVICE_STATE_ACTIVE) {
                add_device(id, device);
            } else {
                remove_device(id);
            }
        }
        device->Release();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override
    {
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override
    {
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR id) override
    {
        // The system reports each role separately; eConsole is the one wasapi_open() asks for. A
        // null id means no default is left, and the old id is then kept.
        if (role != eConsole || (flow != eRender && flow != eAll) || !id) {
            return S_OK;
        }
        IMMDevice *device = nullptr;
        if (FAILED(enumerator->GetDevice(id, &device)) || !device) {
            return S_OK;
        }
        // The device was fetched just to see that the id leads to one.
        device->Release();
        uint16_t *copy = strdup_16(narrow(id));
        if (!copy) {
            return S_OK;
        }
        mutex_lock(device_list_mutex);
        // Compared before the old id is freed. A repeated report of the same default must not make
        // the sound restart.
        const bool differs = strcmp_16(copy, default_device_id) != 0;
        mem_free(default_device_id);
        default_device_id = copy;
        mutex_unlock(device_list_mutex);
        if (differs) {
            // Raised after the new id is stored, so that whoever sees the flag finds that id.
            InterlockedExchange(&default_device_changed, 1);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override
    {
        return S_OK;
    }

private:
    LONG refcount = 0;
};

QuarnNotificationClient notification_client;

// Drops the client and its buffers but keeps the event, the rate, the ids and the list, so that
// open_device() can follow at once. Harmless when no client is open.
void close_device(void)
{
    if (client) {
        client->Stop();
    }
    mem_free(mixer_buffer);
    mixer_buffer = nullptr;
    mixer_buffer_len = 0;
    // Pointed into the client's memory; with null, a late wasapi_submit_buffer() does nothing.
    current_buffer = nullptr;
    if (render_client) {
        render_client->Release();
        render_client = nullptr;
    }
    if (client) {
        client->Release();
        client = nullptr;
    }
}

// Opens a client on `device` and releases the device reference.
bool open_device(IMMDevice *device)
{
    // The reference is released on this path too, so callers never release it after the call.
    if (client) {
        device->Release();
        return false;
    }
    HRESULT result = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                      reinterpret_cast<void **>(&client));
    device->Release();
    if (FAILED(result) || !client) {
        client = nullptr;
        return false;
    }

    WAVEFORMATEX *format = nullptr;
    bool ok = SUCCEEDED(client->GetMixFormat(&format)) && format;
    if (ok) {
        sound_channels = format->nChannels;
        // Only the first device decides the rate; a reopened one must match it.
        if (!sound_rate) {
            sound_rate = static_cast<int>(format->nSamplesPerSec);
        }
        WORD tag = format->wFormatTag;
        // 22 is the size an extensible format adds to the plain structure; with less, SubFormat
        // would lie outside the data.
        if (tag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
            const GUID &sub = reinterpret_cast<WAVEFORMATEXTENSIBLE *>(format)->SubFormat;
            // An unknown sub-format becomes 0, which matches no case below and so fails the open.
            tag = is_subformat(sub, WAVE_FORMAT_PCM)          ? WAVE_FORMAT_PCM
                  : is_subformat(sub, WAVE_FORMAT_IEEE_FLOAT) ? WAVE_FORMAT_IEEE_FLOAT
                                                              : 0;
        }
        if (tag == WAVE_FORMAT_PCM && format->wBitsPerSample == 16) {
            wasapi_format = FORMAT_S16;
        } else if (tag == WAVE_FORMAT_PCM && format->wBitsPerSample == 32) {
            wasapi_format = FORMAT_S32;
        } else if (tag == WAVE_FORMAT_IEEE_FLOAT && format->wBitsPerSample == 32) {
            wasapi_format = FORMAT_F32;
        } else {
            ok = false;
        }
        ok = ok && sound_channels > 0;
    }

    REFERENCE_TIME period = 0;
    if (ok) {
        // The second argument receives the minimum period, not the default one.
        ok = SUCCEEDED(client->GetDevicePeriod(nullptr, &period));
    }
    if (ok) {
        // From units of 100 ns to seconds: a period of 30000 gives 0.003.
        base_latency = static_cast<float>(period * 1.0e-7);
        // At least 200000 units, which is 20 ms, even where the device could run with less.
        const REFERENCE_TIME duration = period > MIN_BUFFER_DURATION ? period : MIN_BUFFER_DURATION;
        const DWORD mix_rate = format->nSamplesPerSec;
        // The byte rate must agree with the sample rate: 44100 frames of 8 bytes make 352800 bytes
        // a second.
        format->nSamplesPerSec = static_cast<DWORD>(sound_rate);
        format->nAvgBytesPerSec = static_cast<DWORD>(sound_rate) * format->nBlockAlign;
        // The first open always comes this way, since sound_rate was just taken from the mix
        // format. The branches after it serve a later device with a different rate.
        if (mix_rate == static_cast<DWORD>(sound_rate)) {
            result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                        duration, 0, format, nullptr);
        } else if (windows_version_is_at_least(0x0A00)) {
            // From Windows 10 on, the system's own converter resamples from our rate to the mix
            // rate.
            result = client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                        AUDCLNT_STREAMFLAGS_EVENTCALLBACK
                                            | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM
                                            | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                        duration, 0, format, nullptr);
        } else if (windows_version_is_at_least(0x0601)) {
            // On Windows 7 and 8 the stream is opened at the mix rate, so the format is put back
            // first. The clock adjustment then sets the real rate, which needs the RATEADJUST flag
            // and an initialised client.
            format->nSamplesPerSec = mix_rate;
            format->nAvgBytesPerSec = mix_rate * format->nBlockAlign;
            result = client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                        AUDCLNT_STREAMFLAGS_EVENTCALLBACK
                                            | AUDCLNT_STREAMFLAGS_RATEADJUST,
                                        duration, 0, format, nullptr);
            IAudioClockAdjustment *adjustment = nullptr;
            if (SUCCEEDED(result)) {
                result = client->GetService(__uuidof(IAudioClockAdjustment),
                                            reinterpret_cast<void **>(&adjustment));
            }
            if (SUCCEEDED(result) && adjustment) {
                result = adjustment->SetSampleRate(static_cast<float>(sound_rate));
                adjustment->Release();
            }
        } else {
            // Older systems are offered the format at our rate without conversion, and
            // Initialize() decides whether the open fails.
            result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                        duration, 0, format, nullptr);
        }
        ok = SUCCEEDED(result);
    }
    // Not earlier, as Initialize() still reads the format; null is allowed.
    CoTaskMemFree(format);

    UINT32 buffer_frames = 0;
    // An event-driven client needs its event before Start(). Fewer than 2 frames would make the
    // mixer's half empty.
    ok = ok && SUCCEEDED(client->SetEventHandle(completion_event))
         && SUCCEEDED(client->GetBufferSize(&buffer_frames)) && buffer_frames >= 2
         && SUCCEEDED(client->GetService(__uuidof(IAudioRenderClient),
                                         reinterpret_cast<void **>(&render_client)))
         && render_client;
    if (ok) {
        wasapi_buffer_len = static_cast<int>(buffer_frames);
        // The mixer fills half the buffer while the other half plays. With 960 frames it gets 480,
        // which at 4 bytes per stereo frame take 1920 bytes.
        mixer_buffer_len = wasapi_buffer_len / 2;
        mixer_buffer = static_cast<int16_t *>(mem_alloc(int64_t(mixer_buffer_len) * 4, 0, 0));
        ok = mixer_buffer && SUCCEEDED(client->Start());
    }
    // Undoes everything, so that a non-null client after the call always means a started one.
    if (!ok) {
        mem_free(mixer_buffer);
        mixer_buffer = nullptr;
        mixer_buffer_len = 0;
        if (render_client) {
            render_client->Release();
            render_client = nullptr;
        }
        client->Release();
        client = nullptr;
        return false;
    }
    return true;
}

// Opens the named device again, or the current default.
bool reopen_after_invalidation(void)
{
    close_device();
    IMMDevice *device = nullptr;
    // A named device is not exchanged for the default one: if it is gone, the reopening fails.
    if (chosen_device_id) {
        if (FAILED(enumerator->GetDevice(wide(chosen_device_id), &device))) {
            device = nullptr;
        }
    } else {
        device = fetch_current_default();
    }
    return device && open_device(device);
}

double seconds_now(void)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Also cleans up after a wasapi_open() that failed half way, so any piece may be missing. The
// client must already be closed.
void free_open_state(void)
{
    // Comes first, because the callbacks use the list, the lock and the default id freed below.
    if (notifications_registered) {
        enumerator->UnregisterEndpointNotificationCallback(&notification_client);
        notifications_registered = false;
    }
    mem_free(chosen_device_id);
    chosen_device_id = nullptr;
    mem_free(default_device_id);
    default_device_id = nullptr;
    free_device_list();
    mutex_destroy(device_list_mutex);
    device_list_mutex = 0;
    if (completion_event) {
        CloseHandle(completion_event);
        completion_event = nullptr;
    }
    // Lets the next open take its device's own rate again, and makes wasapi_get_latency() answer
    // 0.
    sound_rate = 0;
}

// Failures are not reported: the list stays short or empty, and wasapi_open() then refuses a
// default device it does not find there.
void enumerate_devices(void)
{
    IMMDeviceCollection *collection = nullptr;
    if (FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &collection))
        || !collection) {
        return;
    }
    UINT count = 0;
    if (FAILED(collection->GetCount(&count))) {
        count = 0;
    }
    for (UINT i = 0; i < count; i++) {
        IMMDevice *device = nullptr;
        if (FAILED(collection->Item(i, &device)) || !device) {
            continue;
        }
        LPWSTR id = nullptr;
        if (SUCCEEDED(device->GetId(&id)) && id) {
            add_device(id, device);
            // add_device() keeps a copy, so the system's string can go.
            CoTaskMemFree(id);
        }
        device->Release();
    }
    collection->Release();
}

// Returns the sample rate, or 0 on failure. Needs windows_wasapi_init() before it, after each
// wasapi_close() as well.
int wasapi_open(const char *device_name)
{
    if (!enumerator || client || completion_event) {
        return 0;
    }
    // Auto-reset: each signal lets one wait through, so wasapi_get_buffer() never has to reset it.
    completion_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    device_list_mutex = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    if (!completion_event || !device_list_mutex) {
        free_open_state();
        return 0;
    }

    enumerate_devices();

    // Fetched even when a name is given, since it is the fallback if that device is not found or
    // cannot be had.
    IMMDevice *device = nullptr;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) || !device) {
        free_open_state();
        return 0;
    }
    LPWSTR id = nullptr;
    if (FAILED(device->GetId(&id)) || !id) {
        device->Release();
        free_open_state();
        return 0;
    }
    default_device_id = strdup_16(narrow(id));
    CoTaskMemFree(id);
    if (!default_device_id) {
        device->Release();
        free_open_state();
        return 0;
    }

    bool named = false;
    if (device_name && *device_name) {
        // No lock is needed yet, as the notifications are registered further down. The name must
        // match exactly, and only the first match is tried.
        for (DeviceInfo *info = device_list; info; info = info->next) {
            if (std::strcmp(info->name, device_name) == 0) {
                chosen_device_id = strdup_16(info->id);
                IMMDevice *chosen = nullptr;
                if (chosen_device_id
                    && SUCCEEDED(enumerator->GetDevice(wide(chosen_device_id), &chosen))
                    && chosen) {
                    device->Release();
                    device = chosen;
                    named = true;
                } else {
                    // Back to null, so that the default device opened instead is also followed
                    // later.
                    mem_free(chosen_device_id);
                    chosen_device_id = nullptr;
                }
                break;
            }
        }
    }
    if (!named) {
        bool listed = false;
        for (DeviceInfo *info = device_list; info; info = info->next) {
            listed = listed || strcmp_16(info->id, default_device_id) == 0;
        }
        if (!listed) {
            device->Release();
            free_open_state();
            return 0;
        }
    }

    // Cleared before registering: an old change is forgotten, but one reported right after
    // registration is kept.
    InterlockedExchange(&default_device_changed, 0);
    // A failed registration is not fatal; sound plays, but a new default goes unnoticed.
    notifications_registered =
        SUCCEEDED(enumerator->RegisterEndpointNotificationCallback(&notification_client));
    if (!open_device(device)) {
        free_open_state();
        return 0;
    }
    return sound_rate;
}

void wasapi_close(void)
{
    if (!completion_event) {
        return;
    }
    if (client) {
        close_device();
    }
    free_open_state();
    // Must come last, since free_open_state() still needs the enumerator to unregister the
    // callbacks.
    windows_wasapi_shutdown();
}

float wasapi_get_latency(void)
{
    if (!sound_rate) {
        return 0.0f;
    }
    // With 480 frames at 48000 and a period of 0.003 s this gives 0.01 + 0.003 = 0.013 s.
    return static_cast<float>(mixer_buffer_len) / sound_rate + base_latency;
}

// A shared-mode client's buffer is fixed when it is initialised.
void wasapi_set_latency(float)
{
}

// Returns 1 with a buffer to fill and pass on through wasapi_submit_buffer(), 0 when the time runs
// out, and -1 when there is no usable device.
int wasapi_get_buffer(float timeout, int16_t **buffer_ret, int *size_ret)
{
    if (client && !render_client) {
        return -1;
    }
    // Tested before the check for a missing client, so that a new default can bring back sound
    // lost with the old device. The flag is cleared even for a named device, which stays.
    if (InterlockedExchange(&default_device_changed, 0) && !chosen_device_id) {
        IMMDevice *device = fetch_current_default();
        if (device) {
            close_device();
            // A failure leaves client null, which the next test catches.
            open_device(device);
        }
    }
    if (!client) {
        return -1;
    }

    double start = seconds_now();
    for (;;) {
        UINT32 queued = 0;
        HRESULT result = client->GetCurrentPadding(&queued);
        // Waits until half the buffer is free: of 960 frames, at most 480 may still be queued.
        if (SUCCEEDED(result) && queued <= static_cast<UINT32>(wasapi_buffer_len - mixer_buffer_len)) {
            result = render_client->GetBuffer(static_cast<UINT32>(mixer_buffer_len), &current_buffer);
            if (SUCCEEDED(result)) {
                *buffer_ret = mixer_buffer;
                *size_ret = mixer_buffer_len;
                return 1;
            }
            current_buffer = nullptr;
        }
        if (FAILED(result)) {
            // Invalidation is the one failure that can be mended, by opening the device anew.
            if (result != AUDCLNT_E_DEVICE_INVALIDATED || !reopen_after_invalidation()) {
                return -1;
            }
            const double now = seconds_now();
            // The time spent reopening counts against the caller's timeout.
            timeout -= static_cast<float>(now - start);
            start = now;
            if (timeout <= 0) {
                return 0;
            }
            continue;
        }

        // Rounded up, so that 0.0004 s waits 1 ms instead of spinning with 0.
        const DWORD wait_ms = static_cast<DWORD>(std::ceil(static_cast<double>(timeout) * 1000));
        const DWORD wait = WaitForSingleObject(completion_event, wait_ms);
        if (wait == WAIT_TIMEOUT) {
            return 0;
        }
        if (wait != WAIT_OBJECT_0) {
            return -1;
        }
        const double now = seconds_now();
        timeout -= static_cast<float>(now - start);
        start = now;
        if (timeout <= 0) {
            return 0;
        }
    }
}

// Spreads the mixer's stereo frames over the device's channels in its sample
// type: a mono device takes both sides through mono(), a wider one gets each
// side through side() and silence in the channels past the first two.
template <typename Sample, typename Mono, typename Side>
void spread_frames(const int16_t *in, Sample *out, int frames, int channels, Mono mono, Side side)
{
    // The input moves by one stereo pair and the output by one device frame, whatever its width.
    for (int i = 0; i < frames; i++, in += 2, out += channels) {
        if (channels == 1) {
            out[0] = mono(in[0], in[1]);
        } else {
            out[0] = side(in[0]);
            out[1] = side(in[1]);
            for (int c = 2; c < channels; c++) {
                out[c] = Sample(0);
            }
        }
    }
}

// Converts the mixer's frames into the device memory taken by wasapi_get_buffer() and hands them
// over; without such memory it does nothing.
void wasapi_submit_buffer(void)
{
    if (!current_buffer || !render_client) {
        return;
    }
    const int16_t *in = mixer_buffer;
    const int channels = sound_channels;
    const int frames = mixer_buffer_len;
    switch (wasapi_format) {
    // The sum is formed as int, so two sides of 32767 average to 32767 without overflow.
    case FORMAT_S16:
        spread_frames(
            in, reinterpret_cast<int16_t *>(current_buffer), frames, channels,
            [](int left, int right) { return static_cast<int16_t>((left + right) / 2); },
            [](int16_t sample) { return sample; });
        break;
    // Scaling by 65536 fills 32 bits; mono uses 32768 on the sum, which halves it too. Twice
    // -32768 gives exactly the lowest 32-bit value.
    case FORMAT_S32:
        spread_frames(
            in, reinterpret_cast<int32_t *>(current_buffer), frames, channels,
            [](int left, int right) { return int32_t((left + right) * 32768); },
            [](int16_t sample) { return int32_t(sample * 65536); });
        break;
    // -32768 becomes -1.0; for mono the doubled divisor also takes the average.
    case FORMAT_F32:
        spread_frames(
            in, reinterpret_cast<float *>(current_buffer), frames, channels,
            [](int left, int right) { return (left + right) / 65536.0f; },
            [](int16_t sample) { return sample / 32768.0f; });
        break;
    }
    // The frame count must not exceed the one asked for in GetBuffer(), hence the same variable.
    render_client->ReleaseBuffer(static_cast<UINT32>(mixer_buffer_len), 0);
    current_buffer = nullptr;
}

}  // namespace

// Filled by position, so the order must follow the members of AudioDriver.
const AudioDriver windows_wasapi_driver = {
    wasapi_open,       wasapi_close,      wasapi_get_latency,
    wasapi_set_latency, wasapi_get_buffer, wasapi_submit_buffer,
};

int windows_wasapi_init(void)
{
    if (enumerator) {
        return 1;
    }
    const HRESULT com_result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Failure is not fatal: the thread may already use another COM threading model, and then there
    // is nothing of ours to undo.
    com_initted = SUCCEEDED(com_result);
    IMMDeviceEnumerator *created = nullptr;
    if (FAILED(enumerator_source(&created)) || !created) {
        if (com_initted) {
            CoUninitialize();
            com_initted = false;
        }
        return 0;
    }
    enumerator = created;
    return 1;
}

void windows_wasapi_shutdown(void)
{
    if (!enumerator) {
        return;
    }
    // The enumerator is a COM object, so it goes before COM is closed.
    enumerator->Release();
    enumerator = nullptr;
    if (com_initted) {
        CoUninitialize();
        com_initted = false;
    }
}

// Null restores the system's enumerator. Takes effect at the next windows_wasapi_init() that has
// to create one.
void windows_wasapi_set_enumerator_source(HRESULT (*create)(IMMDeviceEnumerator **ret))
{
    enumerator_source = create ? create : create_system_enumerator;
}

int windows_wasapi_count_devices(const char *name)
{
    if (!device_list_mutex) {
        return 0;
    }
    int count = 0;
    mutex_lock(device_list_mutex);
    for (DeviceInfo *info = device_list; info; info = info->next) {
        // A null name counts every device; several devices may share one name.
        count += !name || std::strcmp(info->name, name) == 0;
    }
    mutex_unlock(device_list_mutex);
    return count;
}
