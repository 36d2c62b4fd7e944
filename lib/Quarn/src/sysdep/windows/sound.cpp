// Audio output on Windows: WASAPI where the system has it, waveOut otherwise
// or when WASAPI cannot open, and one playback thread that pulls the software
// mixer into whichever back end is in use.

#include "sysdep/sys-sound.h"

#include <atomic>

#include <objbase.h>

#include <quarn/thread.h>
#include <quarn/time.h>

#include "sound/mixer.h"
#include "sysdep/sys-misc.h"
#include "sysdep/windows/sound.h"
#include "sysdep/windows/utf8-wrappers.h"

namespace {

// Samples mixed and dropped per pass while the device is unusable, so sounds
// keep moving in real time.
constexpr int SCRATCH_SAMPLES = 256;

const AudioDriver *wasapi_table = &windows_wasapi_driver;
const AudioDriver *winmm_table = &windows_winmm_driver;
int (*wasapi_init_function)(void) = windows_wasapi_init;

const AudioDriver *driver;
int sound_rate;
bool sound_initted;
int playback_thread_id;
std::atomic<uint8_t> playback_thread_stop;
// These two semaphores form a handshake: sys_sound_set_latency stores requested_latency, signals
// the first and waits for the second, so the thread reads the value only after it has been
// written.
int latency_change_requested;
int latency_change_complete;
float requested_latency;
HMODULE avrt_dll;

typedef HANDLE (WINAPI *AvSetMmThreadCharacteristicsWFunction)(LPCWSTR task, LPDWORD index);
typedef BOOL (WINAPI *AvRevertMmThreadCharacteristicsFunction)(HANDLE handle);

int playback_thread(void *)
{
    // The back end's client is used from here: COM must be ready on this
    // thread too, not only on the one that created the enumerator.
    const HRESULT com_result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);

    HANDLE task = nullptr;
    AvRevertMmThreadCharacteristicsFunction revert = nullptr;
    if (avrt_dll) {
        auto set = reinterpret_cast<AvSetMmThreadCharacteristicsWFunction>(
            reinterpret_cast<void *>(GetProcAddress(avrt_dll, "AvSetMmThreadCharacteristicsW")));
        revert = reinterpret_cast<AvRevertMmThreadCharacteristicsFunction>(
            reinterpret_cast<void *>(GetProcAddress(avrt_dll, "AvRevertMmThreadCharacteristics")));
        // Used only as a pair, so that a registration once made can also be undone.
        if (set && revert) {
            DWORD task_index = 0;
            task = set(L"Pro Audio", &task_index);
        }
    }

    static int16_t scratch[SCRATCH_SAMPLES * 2];
    while (!playback_thread_stop) {
        // Polled without waiting, between buffers, so the back end is not resized while a buffer
        // is being filled.
        if (semaphore_wait_timeout(latency_change_requested, 0)) {
            driver->set_latency(requested_latency);
            semaphore_signal(latency_change_complete);
        }
        int16_t *buffer;
        int size;
        // The 0.1 second limit bounds how long a stop or latency request goes unseen while no
        // buffer is free; on 0 the loop simply goes round again.
        const int result = driver->get_buffer(0.1f, &buffer, &size);
        if (result > 0) {
            sound_mixer_get_pcm(buffer, size);
            driver->submit_buffer();
        } else if (result < 0) {
            // In floating point: 256 / rate in integers is 0 and the loop
            // would spin.
            time_delay(static_cast<double>(SCRATCH_SAMPLES) / sound_rate);
            sound_mixer_get_pcm(scratch, SCRATCH_SAMPLES);
        }
    }

    if (task) {
        revert(task);
    }
    // Balances only a successful CoInitializeEx; S_FALSE counts as success and needs the matching
    // call too.
    if (SUCCEEDED(com_result)) {
        CoUninitialize();
    }
    return 0;
}

void destroy_semaphores(void)
{
    semaphore_destroy(latency_change_requested);
    semaphore_destroy(latency_change_complete);
    latency_change_requested = 0;
    latency_change_complete = 0;
}

}  // namespace

// A null argument selects the built-in choice. A change takes effect at the next sys_sound_init,
// since driver keeps pointing to the table already in use.
void windows_sound_set_drivers(const AudioDriver *wasapi, const AudioDriver *winmm,
                               int (*wasapi_init)(void))
{
    wasapi_table = wasapi ? wasapi : &windows_wasapi_driver;
    winmm_table = winmm ? winmm : &windows_winmm_driver;
    wasapi_init_function = wasapi_init ? wasapi_init : windows_wasapi_init;
}

int sys_sound_init(const char *device_name)
{
    if (!device_name || sound_initted) {
        return 0;
    }

    driver = winmm_table;
    avrt_dll = nullptr;
    // On older systems the short circuit keeps the WASAPI initialisation from running at all.
    if (windows_version_is_at_least(0x600) && wasapi_init_function()) {
        driver = wasapi_table;
        // Optional: if the library does not load, the thread runs without the Pro Audio
        // registration.
        avrt_dll = LoadLibraryU("avrt.dll");
    }

    latency_change_requested = semaphore_create(0, 1);
    latency_change_complete = semaphore_create(0, 1);
    if (!latency_change_requested || !latency_change_complete) {
        destroy_semaphores();
        if (avrt_dll) {
            FreeLibrary(avrt_dll);
            avrt_dll = nullptr;
        }
        return 0;
    }

    sound_rate = driver->open(device_name);
    // There is one fallback, from WASAPI to waveOut; when waveOut fails too, initialisation fails.
    if (!sound_rate && driver == wasapi_table) {
        driver = winmm_table;
        sound_rate = driver->open(device_name);
    }
    if (sound_rate) {
        // Cleared before the thread starts: sys_sound_cleanup leaves it at 1, and a new thread
        // would then skip its loop and exit.
        playback_thread_stop = 0;
        playback_thread_id = thread_create_with_priority(2, playback_thread, nullptr);
        if (playback_thread_id) {
            sound_initted = true;
            return 1;
        }
        driver->close();
        sound_rate = 0;
    }
    destroy_semaphores();
    if (avrt_dll) {
        FreeLibrary(avrt_dll);
        avrt_dll = nullptr;
    }
    return 0;
}

int sys_sound_playback_rate(void)
{
    return sound_rate;
}

// Blocks until the playback thread has applied the request, then returns the latency reached,
// which may differ: waveOut turns 0.1 s at 48000 Hz into 96 ms. Zero or a negative value only
// queries. Callers must take turns, as there is a single slot for the request.
float sys_sound_set_latency(float latency)
{
    if (!sound_initted) {
        return 0.0f;
    }
    if (latency > 0) {
        requested_latency = latency;
        semaphore_signal(latency_change_requested);
        semaphore_wait(latency_change_complete);
    }
    return driver->get_latency();
}

void sys_sound_enable_headphone_disconnect_check(int)
{
}

int sys_sound_check_headphone_disconnect(void)
{
    return 0;
}

void sys_sound_acknowledge_headphone_disconnect(void)
{
}

void sys_sound_cleanup(void)
{
    if (!sound_initted) {
        return;
    }
    // The thread must be gone before anything else is torn down: it calls into avrt.dll on its way
    // out, fills the driver's buffers and polls a semaphore.
    playback_thread_stop = 1;
    thread_wait(playback_thread_id);
    playback_thread_id = 0;
    if (avrt_dll) {
        FreeLibrary(avrt_dll);
        avrt_dll = nullptr;
    }
    driver->close();
    destroy_semaphores();
    sound_initted = false;
}
