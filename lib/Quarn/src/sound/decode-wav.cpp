// RIFF WAVE with 16-bit PCM samples, mono or stereo, with loop points from a
// "smpl" chunk.

#include <algorithm>
#include <cstring>

#include <quarn/memory.h>

#include "sound/decode.h"

namespace {

// Plays 16-bit PCM straight from the sound's bytes, without conversion. decode_wav_open() walks
// the chunks at the head of the data, checks the format and records where the samples lie and how
// many frames there are; decode_wav_get_pcm() then copies frames from the current position and
// goes back at the loop end. Positions are kept in frames and turned into byte offsets only when
// data is fetched, so sample_size must be right before anything is read.
struct WavPrivate {
    int data_offset;  // byte offset of the samples within the sound data
    int sample_size;  // bytes per frame: 2 or 4
    int len;          // frames
    int pos;          // next frame to read
};

inline uint32_t le32(const uint8_t *p)
{
    // The top byte is widened first, since shifting a value of 128 or more by 24 would overflow a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int decode_wav_get_pcm(SoundDecodeHandle *handle, int16_t *pcm_buffer, int pcm_len,
                       int *loop_offset_ret)
{
    auto *priv = static_cast<WavPrivate *>(handle->private_);
    *loop_offset_ret = 0;
    if (pcm_len <= 0) {
        return 0;
    }
    // Without a loop length the loop ends with the sound; a set loop is held to the frames that
    // exist.
    int loop_end = priv->len;
    if (handle->loop_length > 0) {
        loop_end = static_cast<int>(
            std::min<int64_t>(priv->len, static_cast<int64_t>(handle->loop_start) + handle->loop_length));
    }
    const bool looping = decode_loop_enabled(handle);

    auto *out = reinterpret_cast<uint8_t *>(pcm_buffer);
    int written = 0;
    while (written < pcm_len) {
        // A position already past the loop end plays on to the end of the sound instead of being
        // pulled back.
        const int limit = looping && priv->pos <= loop_end ? loop_end : priv->len;
        bool stalled = false;
        while (written < pcm_len && priv->pos < limit) {
            const int want = std::min(pcm_len - written, limit - priv->pos);
            const uint8_t *src;
            const int64_t byte_pos =
                priv->data_offset + static_cast<int64_t>(priv->pos) * priv->sample_size;
            const int got_bytes = decode_get_data(handle, static_cast<int>(byte_pos),
                                                  want * priv->sample_size, &src);
            // Only whole frames count. The bytes of a split one are fetched again next time,
            // because pos moves by frames.
            const int got = got_bytes / priv->sample_size;
            if (got <= 0) {
                // No data now: the call ends with what it has, and pos stays where it was for the
                // next attempt.
                stalled = true;
                break;
            }
            std::memcpy(out + static_cast<size_t>(written) * priv->sample_size, src,
                        static_cast<size_t>(got) * priv->sample_size);
            priv->pos += got;
            written += got;
        }
        if (stalled || written >= pcm_len) {
            break;
        }
        // An empty loop would jump back for ever without producing anything.
        if (looping && loop_end > 0 && priv->pos == loop_end && handle->loop_start < loop_end) {
            *loop_offset_ret += priv->pos - handle->loop_start;
            // With a loop from 200 to 500, position 450 and 100 frames wanted, 50 are copied, pos
            // goes back to 200, the loop offset grows by 300 and the other 50 leave pos at 250. If
            // the buffer fills exactly at 500, the jump waits for the next call.
            priv->pos = handle->loop_start;
            continue;
        }
        break;
    }
    return written;
}

void decode_wav_close(SoundDecodeHandle *handle)
{
    mem_free(handle->private_);
    handle->private_ = nullptr;
}

}  // namespace

int decode_wav_open(SoundDecodeHandle *handle)
{
    handle->get_pcm = decode_wav_get_pcm;
    handle->close = decode_wav_close;
    auto *priv = static_cast<WavPrivate *>(mem_alloc(sizeof(WavPrivate), 0, MEM_ALLOC_CLEAR));
    if (!priv) {
        return 0;
    }
    handle->private_ = priv;

    auto fail = [&] {
        mem_free(priv);
        handle->private_ = nullptr;
        return 0;
    };

    const uint8_t *head;
    const int got = decode_get_data(handle, 0, 2048, &head);
    if (got <= 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return fail();
    }

    // A chunk whose body lies beyond the bytes fetched is recorded by its
    // offset and size; only the bytes actually present are ever looked at.
    int fmt_ofs = -1, fmt_size = 0, smpl_ofs = -1, smpl_size = 0, data_ofs = -1;
    uint32_t data_size = 0;
    int pos = 12;
    // Each pass needs a full 8-byte chunk header within the bytes fetched. The walk ends at the
    // data chunk, so chunks behind it are not seen.
    while (pos + 8 <= got && data_ofs < 0) {
        const uint32_t size = le32(head + pos + 4);
        // Sizes of 2 GB and more are refused, which makes the casts to int below exact.
        if (size & 0x80000000u) {
            return fail();
        }
        const int body = pos + 8;
        if (std::memcmp(head + pos, "fmt ", 4) == 0) {
            fmt_ofs = body;
            fmt_size = static_cast<int>(size);
        } else if (std::memcmp(head + pos, "smpl", 4) == 0) {
            smpl_ofs = body;
            smpl_size = static_cast<int>(size);
        } else if (std::memcmp(head + pos, "data", 4) == 0) {
            data_ofs = body;
            data_size = size;
        }
        // Chunks are padded to an even length: a body at 20 with size 5 is followed by the next
        // chunk at 26.
        const int64_t next = static_cast<int64_t>(body) + size + (size & 1);
        if (next > got) {
            break;
        }
        pos = static_cast<int>(next);
    }

    // The 16 bytes of the format chunk that are read below must all be present, not merely
    // announced by its size.
    if (fmt_ofs < 0 || fmt_size < 16 || fmt_ofs + 16 > got || data_ofs < 0) {
        return fail();
    }
    const uint8_t *fmt = head + fmt_ofs;
    const unsigned format_tag = le16(fmt);
    const unsigned channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint32_t byte_rate = le32(fmt + 8);
    const unsigned bits = le16(fmt + 14);
    // Tag 1 is plain PCM. The byte rate is limited because it is multiplied by 8 later: 268435455
    // * 8 = 2147483640 still fits an int.
    if (format_tag != 1 || (channels != 1 && channels != 2) || (rate & 0x80000000u)
        || byte_rate > 268435455u || bits != 16) {
        return fail();
    }

    handle->loop_start = 0;
    handle->loop_length = 0;
    // The chunk has 36 fixed bytes and 24 for each loop, so 60 is the least that holds one. The
    // loop count is at 28, the first loop's start at 36 + 8 = 44 and its end at 48, so 52 bytes
    // must be present.
    if (smpl_ofs >= 0 && smpl_size >= 60 && smpl_ofs + 52 <= got) {
        const uint8_t *smpl = head + smpl_ofs;
        if (static_cast<int32_t>(le32(smpl + 28)) > 0) {
            const int64_t start = static_cast<int32_t>(le32(smpl + 44));
            const int64_t end = static_cast<int32_t>(le32(smpl + 48));
            // The end names the last frame played, so it is counted in: 100 to 199 is 100 frames.
            const int64_t length = end + 1 - start;
            if (length > 0 && start >= 0 && length <= INT32_MAX) {
                handle->loop_start = static_cast<int>(start);
                handle->loop_length = static_cast<int>(length);
            }
        }
    }

    const int datalen = handle->internal->datalen;
    handle->native_freq = static_cast<int>(rate);
    handle->stereo = channels == 2;
    handle->bitrate = static_cast<int>(byte_rate * 8);
    priv->data_offset = data_ofs;
    int64_t size = data_size;
    // A size that is zero or runs past the sound is replaced by all that follows the chunk header,
    // which keeps every later byte offset within datalen.
    if (size == 0 || data_ofs + size > datalen) {
        size = datalen - data_ofs;
    }
    priv->sample_size = static_cast<int>(channels) * 2;
    // A partial frame at the end is dropped: 1001 bytes of stereo make 250 frames.
    priv->len = static_cast<int>(std::max<int64_t>(size, 0) / priv->sample_size);
    // A loop that does not fit the frames present is discarded whole, and looping then covers the
    // entire sound. This has to wait until len is known.
    if (static_cast<int64_t>(handle->loop_start) + handle->loop_length > priv->len) {
        handle->loop_start = 0;
        handle->loop_length = 0;
    }
    priv->pos = 0;
    return 1;
}
