// The waveOut back end: a ring of prepared 16-bit stereo buffers, each handed
// out again once the device has marked it done; completions wake the
// playback thread through an event.

#include <climits>
#include <cmath>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/windows/sound.h"
#include "utility/utf16.h"

namespace {

// The header must stay at its address while it is prepared, so resizing the ring copies these
// pointers and leaves the WAVEHDR itself where it is.
struct AudioBuffer {
    WAVEHDR *header;
    int16_t *data;
};

const WinmmFunctions system_functions = {
    waveOutGetNumDevs, waveOutGetDevCapsW, waveOutOpen,  waveOutPrepareHeader,
    waveOutUnprepareHeader, waveOutWrite,   waveOutReset, waveOutClose,
};

const WinmmFunctions *wave = &system_functions;

AudioBuffer *buffers;
int num_buffers;
int buffer_len;
int sound_rate;
HANDLE completion_event;
HWAVEOUT wave_device;
int next_buffer;

// The formats tried, best first, with the buffer length each one plays with.
const struct {
    DWORD format_bit;
    int rate;
    int buffer_len;
} format_preference[] = {
    {WAVE_FORMAT_48S16, 48000, 1024},
    {WAVE_FORMAT_4S16, 44100, 1024},
    {WAVE_FORMAT_96S16, 96000, 2048},
    {WAVE_FORMAT_2S16, 22050, 512},
    {WAVE_FORMAT_1S16, 11025, 256},
};

bool is_free(const AudioBuffer &buffer)
{
    return (buffer.header->dwFlags & WHDR_DONE) != 0;
}

bool init_buffer(AudioBuffer *buffer)
{
    buffer->header = static_cast<WAVEHDR *>(mem_alloc(sizeof(WAVEHDR), 0, MEM_ALLOC_CLEAR));
    buffer->data = static_cast<int16_t *>(mem_alloc(int64_t(buffer_len) * 4, 64, MEM_ALLOC_CLEAR));
    if (!buffer->header || !buffer->data) {
        mem_free(buffer->header);
        mem_free(buffer->data);
        return false;
    }
    buffer->header->lpData = reinterpret_cast<LPSTR>(buffer->data);
    buffer->header->dwBufferLength = static_cast<DWORD>(buffer_len) * 4;
    if (wave->PrepareHeader(wave_device, buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        mem_free(buffer->header);
        mem_free(buffer->data);
        return false;
    }
    // Nothing has been queued yet, so no completion would set this flag; setting it here makes a
    // new entry count as free at once.
    buffer->header->dwFlags |= WHDR_DONE;
    return true;
}

// Expects a free entry: a buffer still in the device's queue cannot be unprepared, and its memory
// would be released while in use.
void deinit_buffer(AudioBuffer *buffer)
{
    wave->UnprepareHeader(wave_device, buffer->header, sizeof(WAVEHDR));
    mem_free(buffer->header);
    mem_free(buffer->data);
    buffer->header = nullptr;
    buffer->data = nullptr;
}

// Resizes the ring at its front: shrinking retires the first entries, growing puts new ones before
// the old, so index 0 must be the oldest entry on entry. A failure returns false with the old ring
// intact, since buffers and num_buffers are replaced only at the end. The caller sets next_buffer.
bool adjust_num_buffers(int new_num_buffers)
{
    AudioBuffer *new_buffers = static_cast<AudioBuffer *>(
        mem_alloc(int64_t(new_num_buffers) * sizeof(AudioBuffer), 0, MEM_ALLOC_CLEAR));
    if (!new_buffers) {
        return false;
    }
    if (new_num_buffers < num_buffers) {
        const int retired = num_buffers - new_num_buffers;
        for (int i = 0; i < retired; i++) {
            while (!is_free(buffers[i])) {
                // The reset comes before the next look at the flag. A completion just before the
                // reset has already set WHDR_DONE, and one after it signals the event again;
                // resetting after the look could lose a signal and wait forever.
                WaitForSingleObject(completion_event, INFINITE);
                ResetEvent(completion_event);
            }
            deinit_buffer(&buffers[i]);
        }
        std::memcpy(new_buffers, buffers + retired, sizeof(AudioBuffer) * new_num_buffers);
    } else {
        const int added = new_num_buffers - num_buffers;
        for (int i = 0; i < added; i++) {
            if (!init_buffer(&new_buffers[i])) {
                for (int j = 0; j < i; j++) {
                    deinit_buffer(&new_buffers[j]);
                }
                mem_free(new_buffers);
                return false;
            }
        }
        if (num_buffers > 0) {
            std::memcpy(new_buffers + added, buffers, sizeof(AudioBuffer) * num_buffers);
        }
    }
    mem_free(buffers);
    buffers = new_buffers;
    num_buffers = new_num_buffers;
    return true;
}

// The first device that may be tried: by index, readable, and with the
// requested product name when one is given.  -1 when there is none.
int find_device(const char *device_name, WAVEOUTCAPSW *caps_ret)
{
    const UINT count = wave->GetNumDevs();
    for (UINT i = 0; i < count; i++) {
        WAVEOUTCAPSW caps;
        std::memset(&caps, 0, sizeof(caps));
        if (wave->GetDevCapsW(i, &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
            continue;
        }
        if (device_name && *device_name) {
            uint16_t name16[MAXPNAMELEN + 1];
            std::memcpy(name16, caps.szPname, sizeof(caps.szPname));
            name16[MAXPNAMELEN] = 0;
            // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair four for its
            // two units, so 32 units need up to 96 bytes and a terminator.
            char name[MAXPNAMELEN * 3 + 1];
            convert_16to8(name16, name);
            if (std::strcmp(name, device_name) != 0) {
                continue;
            }
        }
        *caps_ret = caps;
        return static_cast<int>(i);
    }
    return -1;
}

int winmm_open(const char *device_name)
{
    if (wave_device) {
        return 0;
    }
    completion_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!completion_event) {
        return 0;
    }

    WAVEOUTCAPSW caps;
    const int device = find_device(device_name, &caps);
    sound_rate = 0;
    if (device >= 0) {
        for (const auto &choice : format_preference) {
            if (caps.dwFormats & choice.format_bit) {
                sound_rate = choice.rate;
                buffer_len = choice.buffer_len;
                break;
            }
        }
    }
    if (sound_rate) {
        WAVEFORMATEX format;
        std::memset(&format, 0, sizeof(format));
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = static_cast<DWORD>(sound_rate);
        format.nAvgBytesPerSec = static_cast<DWORD>(sound_rate) * 4;
        format.nBlockAlign = 4;
        format.wBitsPerSample = 16;
        if (wave->Open(&wave_device, static_cast<UINT>(device), &format,
                       reinterpret_cast<DWORD_PTR>(completion_event), 0,
                       CALLBACK_EVENT | WAVE_MAPPED)
            != MMSYSERR_NOERROR) {
            wave_device = nullptr;
        } else {
            buffers = nullptr;
            num_buffers = 0;
            next_buffer = 0;
            if (adjust_num_buffers(3)) {
                // Opening the device signals the event as well; clearing it keeps that from
                // passing for a finished buffer.
                ResetEvent(completion_event);
                return sound_rate;
            }
            wave->Close(wave_device);
            wave_device = nullptr;
        }
    }
    CloseHandle(completion_event);
    completion_event = nullptr;
    sound_rate = 0;
    return 0;
}

void winmm_close(void)
{
    if (!wave_device) {
        return;
    }
    // Reset stops playback and marks the queued buffers done, which unpreparing requires. The
    // memory is freed only after the device is closed, and the event outlives the device that
    // signals it.
    wave->Reset(wave_device);
    for (int i = 0; i < num_buffers; i++) {
        wave->UnprepareHeader(wave_device, buffers[i].header, sizeof(WAVEHDR));
    }
    wave->Close(wave_device);
    for (int i = 0; i < num_buffers; i++) {
        mem_free(buffers[i].header);
        mem_free(buffers[i].data);
    }
    mem_free(buffers);
    buffers = nullptr;
    num_buffers = 0;
    next_buffer = 0;
    wave_device = nullptr;
    CloseHandle(completion_event);
    completion_event = nullptr;
    sound_rate = 0;
}

// Counts the whole ring less half a buffer. Three buffers of 1024 at 48000 Hz give 3072 - 512 =
// 2560 samples per channel, or about 53 ms.
float winmm_get_latency(void)
{
    if (!sound_rate) {
        return 0.0f;
    }
    const int samples = buffer_len * num_buffers - buffer_len / 2;
    return static_cast<float>(samples) / static_cast<float>(sound_rate);
}

// Settles on a whole number of buffers, at least two. It replaces the ring without a lock, so it
// must not overlap winmm_get_buffer or winmm_submit_buffer, and shrinking may block until the
// oldest queued buffers have played.
void winmm_set_latency(float latency)
{
    if (!wave_device) {
        return;
    }
    // The ring in fill order from index 0, so that entries can be added in
    // front of the oldest queued one or retired from the front.
    if (next_buffer > 0) {
        AudioBuffer *rotated = static_cast<AudioBuffer *>(
            mem_alloc(int64_t(num_buffers) * sizeof(AudioBuffer), 0, 0));
        if (!rotated) {
            return;
        }
        for (int i = 0; i < num_buffers; i++) {
            rotated[i] = buffers[(next_buffer + i) % num_buffers];
        }
        mem_free(buffers);
        buffers = rotated;
        next_buffer = 0;
    }

    // The count whose latency lies closest to the request; the request may
    // be anything, so the arithmetic stays in double until it is bounded.
    double wanted = (static_cast<double>(latency) * sound_rate + buffer_len / 2) / buffer_len;
    // The sum above inverts winmm_get_latency: 0.1 s at 48000 Hz gives (4800 + 512) / 1024 = 5.19,
    // so five buffers and a real latency of 96 ms. The negated test also sends a NaN to 2.
    if (!(wanted >= 2)) {
        wanted = 2;
    }
    // Keeps the byte size of all the sample data within int, and with it the product in
    // winmm_get_latency: a length of 1024 allows 524287 buffers.
    const double most = static_cast<double>(INT_MAX / 4 / buffer_len);
    const int count = wanted >= most ? static_cast<int>(most) : static_cast<int>(std::lround(wanted));
    if (count != num_buffers) {
        adjust_num_buffers(count < 2 ? 2 : count);
    }
    // The new, free entries stand in front: filling starts with them.
    next_buffer = 0;
}

// Returns 1 with a buffer to fill, 0 when none came free in time, and -1 when the device is closed
// or the wait fails. The index does not move here, so the same entry is offered until
// winmm_submit_buffer is called.
int winmm_get_buffer(float timeout, int16_t **buffer_ret, int *size_ret)
{
    if (!wave_device) {
        return -1;
    }
    AudioBuffer &buffer = buffers[next_buffer];
    if (!is_free(buffer)) {
        const DWORD wait_ms = static_cast<DWORD>(std::ceil(static_cast<double>(timeout) * 1000));
        const DWORD wait = WaitForSingleObject(completion_event, wait_ms);
        if (wait == WAIT_TIMEOUT) {
            return 0;
        }
        if (wait != WAIT_OBJECT_0) {
            return -1;
        }
        ResetEvent(completion_event);
        // The signal may be left over from an earlier completion, so waking does not prove that
        // this entry is free; on 0 the caller tries again.
        if (!is_free(buffer)) {
            return 0;
        }
    }
    *buffer_ret = buffer.data;
    *size_ret = buffer_len;
    return 1;
}

void winmm_submit_buffer(void)
{
    if (!wave_device) {
        return;
    }
    WAVEHDR *header = buffers[next_buffer].header;
    // Cleared before the write, because clearing it afterwards could erase a completion that had
    // already arrived.
    header->dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    if (wave->Write(wave_device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        // A rejected buffer gets no completion, so it is marked free here; otherwise the ring
        // would stall on coming round to this entry.
        header->dwFlags |= WHDR_DONE;
    }
    next_buffer = (next_buffer + 1) % num_buffers;
}

}  // namespace

const AudioDriver windows_winmm_driver = {
    winmm_open,       winmm_close,      winmm_get_latency,
    winmm_set_latency, winmm_get_buffer, winmm_submit_buffer,
};

void windows_winmm_set_functions(const WinmmFunctions *functions)
{
    wave = functions ? functions : &system_functions;
}

// Plain reads without a lock. After winmm_close the first two values are 0, while the buffer
// length keeps its last value.
void windows_winmm_ring_state(int *num_buffers_ret, int *next_buffer_ret, int *buffer_len_ret)
{
    *num_buffers_ret = num_buffers;
    *next_buffer_ret = next_buffer;
    *buffer_len_ret = buffer_len;
}
