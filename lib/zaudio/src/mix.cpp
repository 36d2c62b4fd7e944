// The mix: every playing sample channel and every stream of a playing
// mixer summed in float, block by block, with slides moving on in output
// time.  It runs under lib_lock, on the audio thread (device -1, inside the
// engine's mixer lock) or in zaudio_render.

#include "library.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zaudio_detail {

namespace {

// Moves a slide on by n frames of output time; true when the channel is to stop.
bool advance_slide(uint32_t h, Voice &v, int n)
{
    Slide &sl = v.slide;
    if (!sl.active) {
        return false;
    }
    sl.elapsed = std::min(sl.total, sl.elapsed + n);
    if (sl.elapsed < sl.total) {
        v.level = sl.from + (sl.to - sl.from) * static_cast<float>(static_cast<double>(sl.elapsed)
                                                                  / static_cast<double>(sl.total));
        return false;
    }
    v.level = sl.to;
    sl.active = false;
    fire(h, v, ZAUDIO_SYNC_SLIDE, 2);
    return sl.stop_at_end;
}

constexpr int SOURCE_BLOCK = 1024;  // source frames read at a time

// Reads the next block of up to `want` source frames; false at the end of
// the data.
bool refill(SoundDecodeHandle *d, SourceReader &r, int want = SOURCE_BLOCK)
{
    int loop_offset = 0;
    r.len = std::max(0, d->get_pcm(d, r.buf.data(), want, &loop_offset));
    r.pos = 0;
    r.eof = r.len == 0;
    return !r.eof;
}

// Linear interpolation from the source's rate to the mixing rate: output
// frame k lies frac / OUT of the way from the previous source frame (last)
// to the current one (pos), rounded toward zero.  Past the end, it heads for
// silence and then gives zeros.  OUT is the mixing rate when it is the usual
// one, so that the division is by a constant; 0 for any other.
template <bool STEREO, int64_t OUT>
bool resample(SoundDecodeHandle *d, SourceReader &r, int16_t *out, int n)
{
    constexpr int WORDS = STEREO ? 2 : 1;
    if (!r.started) {
        r.started = true;
        r.buf.resize(SOURCE_BLOCK * 2);
        if (!refill(d, r)) {
            return false;
        }
        r.last_l = r.buf[0];
        r.last_r = STEREO ? r.buf[1] : 0;
        r.pos = 1;
        if (r.pos == r.len) {
            refill(d, r);
        }
    } else if (r.eof) {
        return false;
    }
    const int64_t out_rate = OUT ? OUT : mix_rate;
    const int64_t in_rate = sound_decode_native_freq(d);
    const int16_t *buf = r.buf.data();
    int64_t frac = r.frac;
    int last_l = r.last_l, last_r = r.last_r;
    int i = 0;
    while (i < n) {
        if (!r.eof && in_rate < out_rate) {
            // Raising the rate: at most one source frame passes per output
            // frame, and none of the end handling below applies until the
            // block of source frames runs out.
            int pos = r.pos;
            const int len = r.len;
            if (2 * in_rate == out_rate && frac == 0) {
                // Doubling the rate: each source frame gives the previous
                // one and then the point halfway to it.
                const int k = std::min((n - i) / 2, len - pos);
                if (k > 0) {
                    const int16_t *src = buf + pos * WORDS;
                    int16_t *dest = out + i * WORDS;
                    int a[WORDS];
                    a[0] = last_l;
                    if (STEREO) {
                        a[1] = last_r;
                    }
                    for (int w = 0; w < WORDS; w++) {
                        dest[w] = static_cast<int16_t>(a[w]);
                        dest[WORDS + w] = static_cast<int16_t>(a[w] + (src[w] - a[w]) / 2);
                    }
                    for (int j = 1; j < k; j++) {
                        for (int w = 0; w < WORDS; w++) {
                            const int prev = src[(j - 1) * WORDS + w];
                            dest[2 * j * WORDS + w] = static_cast<int16_t>(prev);
                            dest[(2 * j + 1) * WORDS + w] = static_cast<int16_t>(prev + (src[j * WORDS + w] - prev) / 2);
                        }
                    }
                    last_l = src[(k - 1) * WORDS];
                    if (STEREO) {
                        last_r = src[(k - 1) * WORDS + 1];
                    }
                    i += 2 * k;
                    pos += k;
                    if (pos >= len) {
                        refill(d, r);
                        continue;
                    }
                }
            }
            const int16_t *c = buf + pos * WORDS;
            for (; i < n; i++) {
                int16_t *dest = out + i * WORDS;
                dest[0] = static_cast<int16_t>(last_l + (c[0] - last_l) * frac / out_rate);
                if (STEREO) {
                    dest[1] = static_cast<int16_t>(last_r + (c[1] - last_r) * frac / out_rate);
                }
                frac += in_rate;
                if (frac >= out_rate) {
                    frac -= out_rate;
                    last_l = c[0];
                    if (STEREO) {
                        last_r = c[1];
                    }
                    c += WORDS;
                    if (++pos >= len) {
                        break;
                    }
                }
            }
            if (i < n) {
                i++;
                refill(d, r);
            } else {
                r.pos = pos;
            }
            continue;
        }
        int16_t *dest = out + i * WORDS;
        const int16_t *c = buf + r.pos * WORDS;
        const int cl = r.eof ? 0 : c[0];
        dest[0] = static_cast<int16_t>(last_l + (cl - last_l) * frac / out_rate);
        if (STEREO) {
            const int cr = r.eof ? 0 : c[1];
            dest[1] = static_cast<int16_t>(last_r + (cr - last_r) * frac / out_rate);
        }
        i++;
        frac += in_rate;
        while (frac >= out_rate) {
            if (r.eof) {
                std::fill(dest + WORDS, out + n * WORDS, int16_t{0});
                r.frac = frac;
                r.last_l = last_l;
                r.last_r = last_r;
                return true;
            }
            c = buf + r.pos * WORDS;
            last_l = c[0];
            if (STEREO) {
                last_r = c[1];
            }
            frac -= out_rate;
            if (++r.pos >= r.len) {
                refill(d, r);
            }
        }
    }
    r.frac = frac;
    r.last_l = last_l;
    r.last_r = last_r;
    return true;
}

void add_pcm(float *acc, const int16_t *pcm, int n, bool stereo, float gain)
{
    if (stereo) {
        for (int i = 0; i < 2 * n; i++) {
            acc[i] += static_cast<float>(pcm[i]) * gain;
        }
    } else {
        for (int i = 0; i < n; i++) {
            const float x = static_cast<float>(pcm[i]) * gain;
            acc[2 * i] += x;
            acc[2 * i + 1] += x;
        }
    }
}

void mix_block(float *acc, int n, int ahead)
{
    int16_t pcm[2 * BLOCK];
    std::vector<uint32_t> finished;
    channels.each(KIND_CHANNEL, [&](uint32_t h, Channel &c) {
        if (c.state == ZAUDIO_PLAYING) {
            if (read_source(c.decoder, c.reader, pcm, n, ahead, c.loop)) {
                add_pcm(acc, pcm, n, sound_decode_is_stereo(c.decoder), c.voice.level * sample_gain);
                c.frames += n;
            } else {
                finished.push_back(h);
                return;
            }
        }
        if (advance_slide(h, c.voice, n)) {
            finished.push_back(h);
        }
    });
    for (uint32_t h : finished) {
        free_channel(h);
    }

    mixers.each(KIND_MIXER, [&](uint32_t mh, Mixer &m) {
        if (m.state == ZAUDIO_PLAYING) {
            for (uint32_t sh : m.sources) {
                Stream *s = streams.get(sh, KIND_STREAM);
                if (!s || s->ended) {
                    continue;
                }
                if (s->decoder && read_source(s->decoder, s->reader, pcm, n, ahead, s->loop)) {
                    add_pcm(acc, pcm, n, sound_decode_is_stereo(s->decoder),
                            s->voice.level * m.voice.level * stream_gain);
                } else {
                    s->ended = true;
                    fire(sh, s->voice, ZAUDIO_SYNC_END, 0);
                }
            }
        }
        advance_slide(mh, m.voice, n);
    });
    streams.each(KIND_STREAM, [&](uint32_t h, Stream &s) {
        if (advance_slide(h, s.voice, n)) {
            s.ended = true;
        }
    });
}

}  // namespace

bool read_source(SoundDecodeHandle *d, SourceReader &r, int16_t *pcm, int n, int ahead, bool loop)
{
    const bool stereo = sound_decode_is_stereo(d);
    if (sound_decode_native_freq(d) != mix_rate) {
        if (mix_rate == 44100) {
            return stereo ? resample<true, 44100>(d, r, pcm, n) : resample<false, 44100>(d, r, pcm, n);
        }
        return stereo ? resample<true, 0>(d, r, pcm, n) : resample<false, 0>(d, r, pcm, n);
    }
    if (r.pos == r.len && (loop || ahead <= n)) {
        return sound_decode_get_pcm(d, pcm, n) != 0;
    }
    // A source that does not loop gives the same frames however they are
    // asked for, so one read serves the blocks up to the end of this render.
    const int words = stereo ? 2 : 1;
    int done = 0;
    while (done < n) {
        if (r.pos == r.len) {
            if (r.ended) {
                // The data ended inside this block.
                r.ended = false;
                std::fill(pcm + done * words, pcm + n * words, int16_t{0});
                return true;
            }
            const int want = std::min(ahead - done, SOURCE_BLOCK);
            r.buf.resize(SOURCE_BLOCK * 2);
            if (!refill(d, r, want)) {
                if (done == 0) {
                    return false;
                }
                r.ended = true;
                continue;
            }
            r.ended = r.len < want;
        }
        const int k = std::min(n - done, r.len - r.pos);
        std::copy_n(r.buf.data() + r.pos * words, k * words, pcm + done * words);
        r.pos += k;
        done += k;
    }
    if (r.pos == r.len && r.ended) {
        // A block that ends with the data: the next one reads again, as
        // reading block by block would, and finds nothing.
        r.ended = false;
    }
    return true;
}

namespace {

// Rounds to the nearest, ties to even, as nearbyint does in the default
// rounding mode: adding and taking away 1.5 × 2^23 leaves no fraction bits,
// exactly for every value inside the clamp.  Clamping first gives the same
// result as clamping the rounded value.
int16_t clip(float x)
{
    constexpr float ROUND = 12582912.0f;
    const float c = std::clamp(x, -32768.0f, 32767.0f);
    return static_cast<int16_t>((c + ROUND) - ROUND);
}

}  // namespace

void render_locked(int16_t *out, int frames)
{
    float acc[2 * BLOCK];
    while (frames > 0) {
        const int n = std::min(frames, BLOCK);
        std::fill(acc, acc + 2 * n, 0.0f);
        mix_block(acc, n, frames);
        for (int i = 0; i < 2 * n; i++) {
            out[i] = clip(acc[i]);
        }
        out += 2 * n;
        frames -= n;
    }
}

namespace {

// The engine's custom source carrying the whole mix.
int output_get_pcm(SoundDecodeHandle *, int16_t *pcm, int len, int *loop_offset_ret)
{
    *loop_offset_ret = 0;
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        std::memset(pcm, 0, static_cast<size_t>(len) * 4);
    } else {
        render_locked(pcm, len);
    }
    return len;
}

void output_close(SoundDecodeHandle *)
{
}

}  // namespace

int output_open(SoundDecodeHandle *d)
{
    d->get_pcm = output_get_pcm;
    d->close = output_close;
    d->stereo = 1;
    d->native_freq = *static_cast<int *>(d->custom_data);
    return 1;
}

}  // namespace zaudio_detail
