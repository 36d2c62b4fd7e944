// Ogg Vorbis through libvorbisfile, reading the sound's bytes through the
// decoder framework, with loop points from LOOPSTART / LOOPLENGTH comments.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <quarn/memory.h>

#include "sound/decode.h"

namespace {

// Decodes Ogg Vorbis to 16-bit PCM by giving libvorbisfile callbacks that fetch the sound's bytes
// with decode_get_data(). decode_ogg_open() hangs this state on the decoder handle, opens the
// stream, checks its format and looks for loop comments, after which decode_ogg_get_pcm() fills
// buffers and seeks back at the loop end. The callbacks and the PCM reader share this state
// through the handle, so it must be attached before the library is called and outlive its use of
// the stream.
struct OggPrivate {
    OggVorbis_File vorbis;
    int filepos;    // where the read callback continues
    uint8_t error;  // sticky: nothing more is read
    int channels;
};

size_t ogg_read(void *buffer, size_t size, size_t nmemb, void *datasource)
{
    auto *handle = static_cast<SoundDecodeHandle *>(datasource);
    if (!handle || size == 0) {
        return 0;
    }
    auto *priv = static_cast<OggPrivate *>(handle->private_);
    // The framework counts in int, so a larger request is cut; the library accepts a short read
    // and asks again.
    const size_t want = std::min<size_t>(size * nmemb, INT_MAX);
    const uint8_t *src;
    const int got = decode_get_data(handle, priv->filepos, static_cast<int>(want), &src);
    if (got <= 0) {
        return 0;
    }
    std::memcpy(buffer, src, static_cast<size_t>(got));
    priv->filepos += got;
    // The result is in items, as with fread(), while filepos moves by bytes.
    return static_cast<size_t>(got) / size;
}

int ogg_seek(void *datasource, ogg_int64_t offset, int whence)
{
    auto *handle = static_cast<SoundDecodeHandle *>(datasource);
    if (!handle) {
        return -1;
    }
    auto *priv = static_cast<OggPrivate *>(handle->private_);
    const int64_t datalen = handle->internal->datalen;
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = priv->filepos + offset; break;
    case SEEK_END: target = datalen + offset; break;
    default: return -1;
    }
    // A target outside the data is moved to the nearest end instead of failing: with 1000 bytes, a
    // seek to 1200 lands on 1000, where the next read finds nothing.
    priv->filepos = static_cast<int>(std::clamp<int64_t>(target, 0, datalen));
    return 0;
}

long ogg_tell(void *datasource)
{
    auto *handle = static_cast<SoundDecodeHandle *>(datasource);
    if (!handle) {
        return -1;
    }
    return static_cast<OggPrivate *>(handle->private_)->filepos;
}

// Parses a comment value: false when it is not a whole base-10 number.
bool parse_value(const uint8_t *text, int len, long *value_ret)
{
    // A comment's length is taken from one byte, at most 255, and the name takes at least 10 of
    // it, so the value and its terminator fit.
    char buf[256];
    std::memcpy(buf, text, static_cast<size_t>(len));
    buf[len] = '\0';
    char *end;
    // strtol() sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    const long value = std::strtol(buf, &end, 10);
    // Anything left after the digits spoils the value: "44100" is accepted, "44100 Hz" is not.
    if (*end != '\0' || errno == ERANGE) {
        return false;
    }
    *value_ret = value;
    return true;
}

// Loop points from the comment packet on the stream's second page.
void get_loop_info(SoundDecodeHandle *handle)
{
    const uint8_t *data;
    const int got = decode_get_data(handle, 0, 1000, &data);
    if (got <= 84) {
        return;
    }
    // The first page takes 58 bytes: a 27-byte header, one segment entry and the 30-byte
    // identification packet. The second page's segment count is at 26 within its header, so at 58
    // + 26 = 84, and its segment table starts at 85.
    const int nsegs = data[84];
    if (nsegs == 0 || 27 + nsegs > got - 58) {
        return;
    }
    int size = 0;
    for (int i = 0; i < nsegs; i++) {
        const int lacing = data[85 + i];
        size += lacing;
        // A packet's size is the sum of its lacing values up to the first below 255: 255, 255, 40
        // make 550 bytes.
        if (lacing < 255) {
            break;
        }
    }
    const int body = 85 + nsegs;
    // A packet longer than the bytes fetched is searched only as far as they go.
    size = std::min(size, got - body);
    const uint8_t *packet = data + body;
    if (size <= 6 || packet[0] != 3 || std::memcmp(packet + 1, "vorbis", 6) != 0) {
        return;
    }

    const uint8_t *p = packet + 7;
    const int avail = size - 7;
    long loop_start = -1, loop_length = -1;
    bool have_start = false, have_length = false;
    // Lengths are 32-bit little-endian, so three zero bytes after a byte mark a possible comment
    // shorter than 256. The limit keeps the longer compare inside the packet: with a size of 100,
    // i ends at 79, the text starts at 82 and its 11th byte is 92, the last of the 93 after the
    // signature.
    for (int i = 1; i <= size - 21; i++) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 0) {
            continue;
        }
        const int length = p[i - 1];
        const uint8_t *text = p + i + 3;
        int name_len;
        bool is_start;
        if (std::memcmp(text, "LOOPSTART=", 10) == 0) {
            name_len = 10;
            is_start = true;
        } else if (std::memcmp(text, "LOOPLENGTH=", 11) == 0) {
            name_len = 11;
            is_start = false;
        } else {
            continue;
        }
        // For "LOOPSTART=44100" the length is 15, which leaves 5 for the value.
        const int value_len = length - name_len;
        // A comment that runs past the bytes fetched is ignored.
        if (value_len <= 0 || i + 3 + length > avail) {
            continue;
        }
        long value;
        if (!parse_value(text + name_len, value_len, &value)) {
            // One malformed value drops the whole loop, since nothing has been written to the
            // handle yet.
            return;
        }
        if (is_start) {
            loop_start = value;
            have_start = true;
        } else {
            loop_length = value;
            have_length = true;
        }
    }
    // Both comments are needed; if one is repeated, the last one counts.
    if (have_start && have_length && loop_start >= 0 && loop_length >= 0
        && loop_start <= INT_MAX && loop_length <= INT_MAX) {
        handle->loop_start = static_cast<int>(loop_start);
        handle->loop_length = static_cast<int>(loop_length);
    }
}

int decode_ogg_get_pcm(SoundDecodeHandle *handle, int16_t *pcm_buffer, int pcm_len,
                       int *loop_offset_ret)
{
    auto *priv = static_cast<OggPrivate *>(handle->private_);
    *loop_offset_ret = 0;
    if (priv->error || pcm_len < 1) {
        return 0;
    }
    const bool looping = decode_loop_enabled(handle);
    const int64_t loop_start = handle->loop_start;
    const int64_t loop_end = loop_start + handle->loop_length;
    const int frame_bytes = priv->channels * 2;
    auto *out = reinterpret_cast<char *>(pcm_buffer);
    bool jumped = false;
    int written = 0;

    while (written < pcm_len) {
        // The library answers with a negative code when it cannot tell the position; that is taken
        // as the start.
        const int64_t position = std::max<int64_t>(ov_pcm_tell(&priv->vorbis), 0);
        int64_t amount = pcm_len - written;
        if (handle->loop_length > 0 && position < loop_end) {
            // Stops the read exactly on the loop end, which the equality test below depends on.
            // With a loop from 1000 to 1500, position 1400 and 256 frames wanted, 100 are read,
            // the stream goes back to 1000 and the other 156 follow.
            amount = std::min(amount, loop_end - position);
        }
        int bitstream;
        long ret;
        do {
            // The arguments ask for little-endian, 16-bit, signed samples. ov_read() may return
            // less than requested, hence the outer loop; a hole is only a gap in the data, so the
            // read is repeated.
            ret = ov_read(&priv->vorbis, out + static_cast<size_t>(written) * frame_bytes,
                          static_cast<int>(amount * frame_bytes), 0, 2, 1, &bitstream);
        } while (ret == OV_HOLE);

        if (ret > 0) {
            written += static_cast<int>(ret / frame_bytes);
            if (looping && handle->loop_length > 0 && ov_pcm_tell(&priv->vorbis) == loop_end) {
                if (ov_pcm_seek(&priv->vorbis, loop_start) != 0) {
                    priv->error = 1;
                    break;
                }
                *loop_offset_ret += handle->loop_length;
            }
        } else if (ret == 0) {
            // End of the stream. It goes back only when looping, from a position after the loop
            // start and not past a set loop end, and once per call, so that a stream yielding
            // nothing cannot spin here. With a loop length of 0 this is the normal way round.
            if (!looping || (handle->loop_length != 0 && position > loop_end) || jumped
                || position <= loop_start) {
                break;
            }
            if (ov_pcm_seek(&priv->vorbis, loop_start) != 0) {
                priv->error = 1;
                break;
            }
            *loop_offset_ret += static_cast<int>(position - loop_start);
            jumped = true;
        } else {
            // Frames decoded before the error are still returned; the next call gives 0.
            priv->error = 1;
            break;
        }
    }
    return written;
}

void decode_ogg_close(SoundDecodeHandle *handle)
{
    auto *priv = static_cast<OggPrivate *>(handle->private_);
    if (priv) {
        // The library's state lies inside priv, so it must be cleared before the block is freed.
        ov_clear(&priv->vorbis);
        mem_free(priv);
        handle->private_ = nullptr;
    }
}

}  // namespace

int decode_ogg_open(SoundDecodeHandle *handle)
{
    handle->get_pcm = decode_ogg_get_pcm;
    handle->close = decode_ogg_close;
    auto *priv = static_cast<OggPrivate *>(mem_alloc(sizeof(OggPrivate), 0, MEM_ALLOC_CLEAR));
    if (!priv) {
        return 0;
    }
    // ov_open_callbacks() already reads and seeks, and the callbacks find their position through
    // private_.
    handle->private_ = priv;

    const ov_callbacks callbacks = {ogg_read, ogg_seek, nullptr, ogg_tell};
    // There is no close callback, as the data source is the decoder handle itself and not the
    // library's to close. After a failed open the library has cleaned up its own state, so only
    // the block is freed; later failures go through decode_ogg_close().
    if (ov_open_callbacks(handle, &priv->vorbis, nullptr, 0, callbacks) != 0) {
        mem_free(priv);
        handle->private_ = nullptr;
        return 0;
    }
    const vorbis_info *info = ov_info(&priv->vorbis, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate < 0
        || info->rate > INT_MAX) {
        decode_ogg_close(handle);
        return 0;
    }
    priv->channels = info->channels;
    handle->stereo = info->channels == 2;
    handle->native_freq = static_cast<int>(info->rate);
    // Must come before get_loop_info(), which writes the points only when it finds a valid pair.
    handle->loop_start = 0;
    handle->loop_length = 0;
    // The rate of the decoded PCM, not of the compressed stream: 2 channels at 44100 Hz give
    // 1411200. It is computed in 64 bits and held at INT_MAX.
    handle->bitrate = static_cast<int>(std::min<int64_t>(int64_t{info->channels} * info->rate * 16, INT_MAX));
    get_loop_info(handle);
    if (decode_loop_enabled(handle)) {
        ov_pcm_total(&priv->vorbis, -1);
    }
    return 1;
}
