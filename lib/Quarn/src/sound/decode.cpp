// Decoder handles: the format table, data access for format decoders with
// background read-ahead for file sources, and the resampler.

#include "sound/decode.h"

#include <algorithm>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"

namespace {

// Turns encoded sound into 16-bit samples, pulled a block at a time through one handle. The open
// functions allocate the handle, attach a memory, file or custom source, and let the format's open
// function fill in the sample callback and native rate. sound_decode_get_pcm() then calls that
// callback directly, or through the resampler once a rate has been changed. Format decoders fetch
// their bytes back through decode_get_data(), which for files keeps a sliding window fed by at
// most one background read. Loop flag, decode rate, resample flag and position go through atomic
// references because two threads may touch them.
struct DecodeHandler {
    SoundFormat format;
    SoundDecodeOpenFunc *open;
};

// A null open function means the format is known but cannot be opened until
// sound_decode_set_handler() installs one. A format without a row here cannot be given a handler
// at all.
DecodeHandler decode_handlers[] = {
    {SOUND_FORMAT_WAV, decode_wav_open},
    {SOUND_FORMAT_MP3, nullptr},
    {SOUND_FORMAT_OGG, decode_ogg_open},
};

// Returns a pointer into the table itself, so that sound_decode_set_handler() can change the row
// in place.
DecodeHandler *find_handler(SoundFormat format)
{
    for (DecodeHandler &h : decode_handlers) {
        if (h.format == format) {
            return &h;
        }
    }
    return nullptr;
}

// Both records start zeroed, which stands for no file, no pending read, an empty window and no
// resampling. The open functions rely on this when they call free_handle() on a half-built handle.
SoundDecodeHandle *alloc_handle(int loop, int interpolate)
{
    auto *handle = static_cast<SoundDecodeHandle *>(
        mem_alloc(sizeof(SoundDecodeHandle), 0, MEM_ALLOC_CLEAR));
    if (!handle) {
        return nullptr;
    }
    handle->internal = static_cast<SoundDecodeInternal *>(
        mem_alloc(sizeof(SoundDecodeInternal), 0, MEM_ALLOC_CLEAR));
    if (!handle->internal) {
        mem_free(handle);
        return nullptr;
    }
    handle->internal->loop = loop != 0;
    handle->internal->do_interpolate = interpolate != 0;
    return handle;
}

// A pending read must be finished before its buffer or file goes away.
void abort_pending_read(SoundDecodeInternal *in)
{
    if (in->read_async_req) {
        // Aborting is followed by a wait because the buffer may be reused or freed only once the
        // request is over. The result is dropped, so read_buffer_len still describes the bytes
        // held before the read began.
        sys_file_abort_async(in->read_async_req);
        sys_file_wait_async(in->read_async_req);
        in->read_async_req = 0;
    }
}

void free_handle(SoundDecodeHandle *handle)
{
    SoundDecodeInternal *in = handle->internal;
    // Comes first, since the read uses both the file and the buffer released below. The format's
    // own close is not called here; callers do that beforehand when the open had succeeded.
    abort_pending_read(in);
    sys_file_close(in->fh);
    mem_free(in->resample_buf);
    mem_free(in->read_buffer);
    mem_free(in);
    mem_free(handle);
}

// Runs the format's (or custom) open; frees the handle on failure.
SoundDecodeHandle *finish_open(SoundDecodeHandle *handle, SoundDecodeOpenFunc *open_func,
                               bool require_freq)
{
    // A failing open function gets no close call, so it has to release whatever it allocated
    // itself before returning 0.
    if (!open_func || !open_func(handle)) {
        free_handle(handle);
        return nullptr;
    }
    // Data and file sources need a native rate. Here the open did succeed, so the format's close
    // runs before the handle goes.
    if (require_freq && handle->native_freq == 0) {
        if (handle->close) {
            handle->close(handle);
        }
        free_handle(handle);
        return nullptr;
    }
    // With both rates equal and need_resample still 0, samples pass straight through until a
    // setter asks for something else.
    handle->internal->decode_freq = handle->native_freq;
    handle->internal->output_freq = handle->native_freq;
    return handle;
}

SoundDecodeOpenFunc *handler_open(SoundFormat format)
{
    const DecodeHandler *h = find_handler(format);
    return h ? h->open : nullptr;
}

// The position is read by the owner's thread while the mixer's advances it.
inline int gotten(SoundDecodeInternal *in)
{
    return std::atomic_ref<int>(in->samples_gotten).load(std::memory_order_relaxed);
}

// A load followed by a store, not an atomic addition: this is enough as long as a single thread
// advances the position.
inline void add_gotten(SoundDecodeInternal *in, int delta)
{
    std::atomic_ref<int>(in->samples_gotten).store(gotten(in) + delta, std::memory_order_relaxed);
}

inline int sample_words(const SoundDecodeHandle *handle)
{
    return handle->stereo ? 2 : 1;
}

// Blocks until the read is over and extends the window by what arrived. A failed read counts as 0
// bytes, so the window falls back to what it held before: with 4096 bytes held, a result of 12288
// gives 16384 and an error gives 4096.
void collect_read(SoundDecodeInternal *in)
{
    const int got = sys_file_wait_async(in->read_async_req);
    in->read_async_req = 0;
    in->read_buffer_len = in->read_async_ofs + std::max(got, 0);
}

// Refills the resampler's source block; false at the end of the data.
bool refill_resample(SoundDecodeHandle *handle)
{
    SoundDecodeInternal *in = handle->internal;
    in->resample_len = handle->get_pcm(handle, in->resample_buf, SOUND_DECODE_RESAMPLE_BUFFER_LEN,
                                       &in->resample_loopofs);
    // An error from the format is treated like the end of the data.
    if (in->resample_len < 0) {
        in->resample_len = 0;
    }
    in->resample_eof = in->resample_len == 0;
    in->resample_pos = 0;
    return !in->resample_eof;
}

// Runs once, at the first resampled block. Samples already delivered directly are not repeated,
// because the format continues from where it stands.
bool start_resample(SoundDecodeHandle *handle)
{
    SoundDecodeInternal *in = handle->internal;
    in->resample_active = 1;
    in->resample_pos = 0;
    in->pos_frac = 0;
    // Four bytes per sample leave room for stereo; mono uses half.
    in->resample_buf = static_cast<int16_t *>(
        mem_alloc(SOUND_DECODE_RESAMPLE_BUFFER_LEN * 4, 0, 0));
    if (!in->resample_buf) {
        // resample_active is already set, so this flag is what makes later calls return 0 instead
        // of using the missing buffer.
        in->resample_eof = 1;
        return false;
    }
    refill_resample(handle);
    if (in->do_interpolate) {
        if (in->resample_eof) {
            return false;
        }
        // Interpolation runs from the last sample to the one at resample_pos, so the first sample
        // becomes the last and the second the target. The position stays at 0 because it counts
        // the index of the last sample.
        in->last_l = in->resample_buf[0];
        in->last_r = handle->stereo ? in->resample_buf[1] : 0;
        in->resample_pos = 1;
        // A one-sample block leaves no current sample to interpolate towards.
        if (in->resample_pos == in->resample_len) {
            add_gotten(in, -in->resample_loopofs);
            refill_resample(handle);
        }
    }
    return true;
}

// pos_frac measures the way to the next source sample in units of 1/output_freq: each output
// sample adds decode_freq, and each full output_freq consumes one source sample. At 22050 to 44100
// it goes 0, 22050, then 44100, which steps and returns to 0, so each source sample serves two
// outputs.
bool resample(SoundDecodeHandle *handle, int16_t *out, int pcm_len)
{
    SoundDecodeInternal *in = handle->internal;
    const int words = sample_words(handle);
    const bool stereo = handle->stereo != 0;
    const int output_freq = in->output_freq;
    // Read once per call, so a rate change from another thread takes effect with the next block.
    const int decode_freq = std::atomic_ref<int>(in->decode_freq).load(std::memory_order_relaxed);
    const bool interpolate = in->do_interpolate != 0;

    for (int i = 0; i < pcm_len; i++) {
        int16_t *dest = out + i * words;
        if (interpolate) {
            int cl = 0, cr = 0;
            // Past the end the target is 0, so the last sample slides towards silence instead of
            // breaking off.
            if (!in->resample_eof) {
                const int16_t *c = in->resample_buf + in->resample_pos * words;
                cl = c[0];
                cr = stereo ? c[1] : 0;
            }
            // Wide because the product can exceed 32 bits: a difference of 65535 times 44099 is
            // about 2.9 billion. With last 100, current 200 and frac 22050 of 44100 the result is
            // 150.
            const int64_t frac = in->pos_frac;
            dest[0] = static_cast<int16_t>(in->last_l + (cl - in->last_l) * frac / output_freq);
            if (stereo) {
                dest[1] = static_cast<int16_t>(in->last_r + (cr - in->last_r) * frac / output_freq);
            }
        } else {
            if (in->resample_eof) {
                // The rest of the block becomes silence and still counts as delivered; the next
                // call sees resample_eof and returns 0.
                std::memset(dest, 0, static_cast<size_t>(pcm_len - i) * words * 2);
                return true;
            }
            const int16_t *c = in->resample_buf + in->resample_pos * words;
            dest[0] = c[0];
            if (stereo) {
                dest[1] = c[1];
            }
        }

        in->pos_frac += decode_freq;
        // A loop, not a single test, since a decode rate above the output rate consumes several
        // source samples per output sample.
        while (in->pos_frac >= output_freq) {
            if (interpolate) {
                if (in->resample_eof) {
                    // Output sample i is already written, so clearing starts at the one after it.
                    std::memset(dest + words, 0, static_cast<size_t>(pcm_len - (i + 1)) * words * 2);
                    return true;
                }
                const int16_t *c = in->resample_buf + in->resample_pos * words;
                in->last_l = c[0];
                in->last_r = stereo ? c[1] : 0;
            }
            in->pos_frac -= output_freq;
            in->resample_pos++;
            add_gotten(in, 1);
            // resample_loopofs is how far this block's data jumps back in total. Each time the
            // position reaches the loop's end, one loop length moves out of it. With start 100,
            // length 400 and a 1024-sample block from 0, it begins at 800: the position drops from
            // 500 to 100 twice and ends at 224.
            if (decode_loop_enabled(handle) && in->resample_loopofs > 0
                && gotten(in) >= handle->loop_start + handle->loop_length) {
                in->resample_loopofs -= handle->loop_length;
                add_gotten(in, -handle->loop_length);
            }
            if (in->resample_pos >= in->resample_len) {
                // Whatever jump back was not applied above is settled here, before the refill
                // overwrites resample_loopofs with the next block's value.
                add_gotten(in, -in->resample_loopofs);
                refill_resample(handle);
            }
        }
    }
    return true;
}

}  // namespace

// Affects later opens. Passing null disables the format, and an unlisted format is ignored.
void sound_decode_set_handler(SoundFormat format, SoundDecodeOpenFunc *open_func)
{
    DecodeHandler *h = find_handler(format);
    if (h) {
        h->open = open_func;
    }
}

int sound_decode_has_handler(SoundFormat format)
{
    return handler_open(format) != nullptr;
}

// The data is not copied: the handle keeps the pointer and never frees it, so the memory must
// outlive the handle.
SoundDecodeHandle *sound_decode_open(SoundFormat format, const void *data, int datalen,
                                     int loop, int interpolate)
{
    if (!data || datalen <= 0) {
        return nullptr;
    }
    SoundDecodeHandle *handle = alloc_handle(loop, interpolate);
    if (!handle) {
        return nullptr;
    }
    SoundDecodeInternal *in = handle->internal;
    in->data_type = SOUND_DECODE_BUFFER;
    in->data = static_cast<const uint8_t *>(data);
    in->datalen = datalen;
    return finish_open(handle, handler_open(format), true);
}

SoundDecodeHandle *sound_decode_open_from_file(SoundFormat format, SysFile *fh, int64_t dataofs,
                                               int datalen, int loop, int interpolate)
{
    if (!fh || datalen <= 0) {
        return nullptr;
    }
    SoundDecodeHandle *handle = alloc_handle(loop, interpolate);
    if (!handle) {
        return nullptr;
    }
    SoundDecodeInternal *in = handle->internal;
    in->data_type = SOUND_DECODE_FILE;
    in->dataofs = dataofs;
    in->datalen = datalen;
    // The handle works on its own duplicate and closes that one, leaving the caller's file open.
    in->fh = sys_file_dup(fh);
    in->read_buffer = static_cast<uint8_t *>(mem_alloc(SOUND_DECODE_READ_BUFFER_SIZE, 0, 0));
    if (!in->fh || !in->read_buffer) {
        free_handle(handle);
        return nullptr;
    }
    in->read_async_ofs = 0;
    in->read_buffer_pos = 0;
    int err;
    // Started before the format's open function runs, so that the header bytes it asks for are
    // already on their way. The window stays empty until the read is collected.
    in->read_async_req = sys_file_read_async_status(
        in->fh, in->read_buffer, std::min(datalen, SOUND_DECODE_READ_BUFFER_SIZE), dataofs, 0.0f,
        &err);
    if (!in->read_async_req) {
        // A temporary failure or a full request table is no reason to give up, because
        // decode_get_data() reads synchronously when the window lacks the bytes. Other errors end
        // the open.
        if (err != SYSERR_TRANSIENT_FAILURE && err != SYSERR_FILE_ASYNC_FULL) {
            free_handle(handle);
            return nullptr;
        }
    }
    return finish_open(handle, handler_open(format), true);
}

// A custom source starts with looping off, may leave its native rate at 0, and gets nothing from
// decode_get_data(); it works from custom_data.
SoundDecodeHandle *sound_decode_open_custom(SoundDecodeOpenFunc *open_func, void *data,
                                            int interpolate)
{
    if (!open_func) {
        return nullptr;
    }
    SoundDecodeHandle *handle = alloc_handle(0, interpolate);
    if (!handle) {
        return nullptr;
    }
    handle->custom_data = data;
    handle->internal->data_type = SOUND_DECODE_CUSTOM;
    return finish_open(handle, open_func, false);
}

int sound_decode_is_stereo(SoundDecodeHandle *handle)
{
    return handle ? handle->stereo != 0 : 0;
}

int sound_decode_native_freq(SoundDecodeHandle *handle)
{
    return handle ? handle->native_freq : 0;
}

// Both values are in source samples. If either is negative, neither is changed.
void sound_decode_set_loop_points(SoundDecodeHandle *handle, int start, int length)
{
    if (handle && start >= 0 && length >= 0) {
        handle->loop_start = start;
        handle->loop_length = length;
    }
}

void sound_decode_enable_loop(SoundDecodeHandle *handle, int loop)
{
    if (handle) {
        std::atomic_ref<uint8_t>(handle->internal->loop).store(loop != 0, std::memory_order_relaxed);
    }
}

// Switches to the resampler even when the new rate equals the output rate, and nothing here
// switches back. A rate of 0 is accepted and holds the current sample.
void sound_decode_set_decode_freq(SoundDecodeHandle *handle, int freq)
{
    if (handle && freq >= 0) {
        std::atomic_ref<int>(handle->internal->decode_freq).store(freq, std::memory_order_relaxed);
        std::atomic_ref<uint8_t>(handle->internal->need_resample).store(1, std::memory_order_relaxed);
    }
}

void sound_decode_set_output_freq(SoundDecodeHandle *handle, int freq)
{
    // Zero is refused because the resampler divides by this rate. A rate equal to the decode rate
    // leaves the direct path in use.
    if (handle && freq > 0) {
        SoundDecodeInternal *in = handle->internal;
        in->output_freq = freq;
        if (freq != std::atomic_ref<int>(in->decode_freq).load(std::memory_order_relaxed)) {
            std::atomic_ref<uint8_t>(in->need_resample).store(1, std::memory_order_relaxed);
        }
    }
}

// Returns nonzero when the whole block has been filled, padded with silence if the data ran out
// within it, and 0 when there is nothing more to play.
int sound_decode_get_pcm(SoundDecodeHandle *handle, int16_t *pcm_buffer, int pcm_len)
{
    if (!handle || !pcm_buffer || pcm_len <= 0) {
        return 0;
    }
    SoundDecodeInternal *in = handle->internal;
    if (!std::atomic_ref<uint8_t>(in->need_resample).load(std::memory_order_relaxed)) {
        int loop_offset = 0;
        const int got = handle->get_pcm(handle, pcm_buffer, pcm_len, &loop_offset);
        if (got <= 0) {
            return 0;
        }
        // The position moves by the samples delivered less the distance looped back: 1024 samples
        // with 800 looped advance it by 224.
        add_gotten(in, got - loop_offset);
        const int words = sample_words(handle);
        std::memset(pcm_buffer + got * words, 0, static_cast<size_t>(pcm_len - got) * words * 2);
        return 1;
    }
    if (!in->resample_active) {
        if (!start_resample(handle)) {
            return 0;
        }
    } else if (in->resample_eof) {
        return 0;
    }
    return resample(handle, pcm_buffer, pcm_len);
}

float sound_decode_get_position(SoundDecodeHandle *handle)
{
    // The counter advances in source samples, so dividing by the native rate gives a place in the
    // sound that does not depend on the resampling rates.
    return static_cast<float>(
               std::atomic_ref<int>(handle->internal->samples_gotten).load(std::memory_order_relaxed))
           / static_cast<float>(handle->native_freq);
}

void sound_decode_close(SoundDecodeHandle *handle)
{
    if (!handle) {
        return;
    }
    if (handle->close) {
        // The format's close comes first, while the handle and its internal record still exist.
        handle->close(handle);
    }
    free_handle(handle);
}

// For files this settles the pending read, reads synchronously if the bytes are still missing,
// slides the window, and starts the next read-ahead. The count may be less than len: it is cut at
// the end of the data and, for files, at the buffer size.
int decode_get_data(SoundDecodeHandle *handle, int pos, int len, const uint8_t **ptr_ret)
{
    if (!handle || !ptr_ret) {
        return 0;
    }
    SoundDecodeInternal *in = handle->internal;
    if (pos < 0 || len <= 0 || pos >= in->datalen) {
        *ptr_ret = nullptr;
        return 0;
    }
    len = std::min(len, in->datalen - pos);

    if (in->data_type == SOUND_DECODE_BUFFER) {
        *ptr_ret = in->data + pos;
        return len;
    }
    if (in->data_type != SOUND_DECODE_FILE) {
        *ptr_ret = nullptr;
        return 0;
    }

    len = std::min(len, SOUND_DECODE_READ_BUFFER_SIZE);
    const int64_t req_end = static_cast<int64_t>(pos) + len;
    // read_buffer_len leaves out bytes of a read still in progress, so this holds only for bytes
    // that have arrived.
    auto in_window = [&] {
        return pos >= in->read_buffer_pos && req_end <= in->read_buffer_pos + in->read_buffer_len;
    };

    if (in->read_async_req) {
        // Three cases for a pending read. If the request needs bytes it is fetching, wait: with
        // 8192 held, a request ending at 10000 does. If it happens to be finished, collect it. If
        // the request lies outside the buffer, abandon it. Otherwise it runs on while the held
        // part answers.
        const bool inside_buffer = pos >= in->read_buffer_pos
                                   && req_end <= in->read_buffer_pos + SOUND_DECODE_READ_BUFFER_SIZE;
        if (inside_buffer && req_end > in->read_buffer_pos + in->read_async_ofs) {
            collect_read(in);
        } else if (sys_file_poll_async(in->read_async_req)) {
            collect_read(in);
        } else if (!in_window()) {
            abort_pending_read(in);
        }
    }

    if (!in->read_async_req && !in_window()) {
        // A jump, or a read that brought too little. The window restarts at pos with just the
        // bytes asked for, and the read-ahead below fills the rest.
        in->read_buffer_pos = pos;
        // Stays negative if the seek fails, so that both failures take the same exit.
        int got = -1;
        if (sys_file_seek(in->fh, in->dataofs + pos, FILE_SEEK_SET)) {
            got = sys_file_read(in->fh, in->read_buffer, len);
        }
        if (got <= 0) {
            in->read_buffer_len = 0;
            *ptr_ret = nullptr;
            return 0;
        }
        in->read_buffer_len = got;
        len = std::min(len, got);
    }

    // Moving waits until 8192 bytes have been passed, to avoid a copy on each call, and until no
    // read is writing to a fixed place in the buffer. The request is inside the window here, so
    // keep is positive. With a full window at 0 and pos 10000, 6384 bytes move to the front.
    if (!in->read_async_req && pos >= in->read_buffer_pos + 8192) {
        const int64_t shift = pos - in->read_buffer_pos;
        const int keep = in->read_buffer_len - static_cast<int>(shift);
        std::memmove(in->read_buffer, in->read_buffer + shift, static_cast<size_t>(keep));
        in->read_buffer_pos = pos;
        in->read_buffer_len = keep;
    }

    if (!in->read_async_req && in->read_buffer_len < SOUND_DECODE_READ_BUFFER_SIZE) {
        const int64_t next = in->read_buffer_pos + in->read_buffer_len;
        // Limited by the free room and by the end of the sound data: after the slide above, up to
        // 10000 bytes starting at offset 16384.
        const int64_t want = std::min<int64_t>(SOUND_DECODE_READ_BUFFER_SIZE - in->read_buffer_len,
                                               in->datalen - next);
        if (want > 0) {
            // Streams with the least data in hand are served first.
            const float deadline =
                handle->bitrate > 0
                    ? std::max(0.0f, static_cast<float>(in->read_buffer_len)
                                         / static_cast<float>(handle->bitrate) - 0.01f)
                    : 0.0f;
            // The deadline is how long the held bytes last at bitrate, less 10 ms: 8192 bytes at
            // 16384 per second give 0.49. If no request can be started, a later call tries again
            // or reads synchronously.
            in->read_async_req = sys_file_read_async(in->fh, in->read_buffer + in->read_buffer_len,
                                                     static_cast<int>(want), in->dataofs + next,
                                                     deadline);
            if (in->read_async_req) {
                // New bytes land behind those held; collect_read() adds its count to this offset.
                in->read_async_ofs = in->read_buffer_len;
            }
        }
    }

    // A window that ended early (short read) answers what it has.
    const int64_t avail = in->read_buffer_pos + in->read_buffer_len - pos;
    if (avail <= 0) {
        *ptr_ret = nullptr;
        return 0;
    }
    *ptr_ret = in->read_buffer + (pos - in->read_buffer_pos);
    return static_cast<int>(std::min<int64_t>(len, avail));
}
