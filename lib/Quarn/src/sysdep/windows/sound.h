#pragma once

// The Windows audio output: the back ends behind one operation table, and the
// seams through which tests put scripted devices behind them.

#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

struct IMMDeviceEnumerator;

// One back end.  Buffers hold stereo 16-bit samples; sizes count samples.
struct AudioDriver {
    // The output rate in Hz, 0 on failure.
    int (*open)(const char *device_name);
    void (*close)(void);
    float (*get_latency)(void);
    void (*set_latency)(float latency);
    // 1 with a buffer to fill, 0 when none became free within timeout
    // seconds, -1 on a device error.
    int (*get_buffer)(float timeout, int16_t **buffer_ret, int *size_ret);
    // Queues the buffer last handed out.
    void (*submit_buffer)(void);
};

extern const AudioDriver windows_wasapi_driver;
extern const AudioDriver windows_winmm_driver;

// Creates the device enumerator once, initialising COM on the calling thread;
// 1 when it exists.
int windows_wasapi_init(void);

/*--------------------------------- Seams --------------------------------*/

// The back ends sys_sound_init chooses between and the check that WASAPI is
// there; null restores the real ones.  Only while the output is stopped.
void windows_sound_set_drivers(const AudioDriver *wasapi, const AudioDriver *winmm,
                               int (*wasapi_init)(void));

// Where windows_wasapi_init gets its enumerator (a new reference); null
// restores CoCreateInstance.  Only while WASAPI is closed and uninitialised.
void windows_wasapi_set_enumerator_source(HRESULT (*create)(IMMDeviceEnumerator **ret));

// Releases the enumerator and the COM initialisation windows_wasapi_init made,
// so a test can start again with another enumerator source.
void windows_wasapi_shutdown(void);

// The number of listed render devices with that friendly name, or of all
// listed devices for a null name; 0 while WASAPI is closed.
int windows_wasapi_count_devices(const char *name);

// The waveOut calls the back end makes.
struct WinmmFunctions {
    UINT (WINAPI *GetNumDevs)(void);
    MMRESULT (WINAPI *GetDevCapsW)(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size);
    MMRESULT (WINAPI *Open)(LPHWAVEOUT handle_ret, UINT device, LPCWAVEFORMATEX format,
                            DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
    MMRESULT (WINAPI *PrepareHeader)(HWAVEOUT handle, LPWAVEHDR header, UINT size);
    MMRESULT (WINAPI *UnprepareHeader)(HWAVEOUT handle, LPWAVEHDR header, UINT size);
    MMRESULT (WINAPI *Write)(HWAVEOUT handle, LPWAVEHDR header, UINT size);
    MMRESULT (WINAPI *Reset)(HWAVEOUT handle);
    MMRESULT (WINAPI *Close)(HWAVEOUT handle);
};

// Null restores the system's waveOut functions.  Only while waveOut is closed.
void windows_winmm_set_functions(const WinmmFunctions *functions);

// The ring as it stands: its length, the index to fill next and the samples
// per buffer.
void windows_winmm_ring_state(int *num_buffers_ret, int *next_buffer_ret, int *buffer_len_ret);
