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

void mix_block(float *acc, int n)
{
    int16_t pcm[2 * BLOCK];
    std::vector<uint32_t> finished;
    channels.each(KIND_CHANNEL, [&](uint32_t h, Channel &c) {
        if (c.state == ZAUDIO_PLAYING) {
            if (sound_decode_get_pcm(c.decoder, pcm, n)) {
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
                if (s->decoder && sound_decode_get_pcm(s->decoder, pcm, n)) {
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

int16_t clip(float x)
{
    const float r = std::nearbyint(x);
    return static_cast<int16_t>(std::clamp(r, -32768.0f, 32767.0f));
}

}  // namespace

void render_locked(int16_t *out, int frames)
{
    float acc[2 * BLOCK];
    while (frames > 0) {
        const int n = std::min(frames, BLOCK);
        std::fill(acc, acc + 2 * n, 0.0f);
        mix_block(acc, n);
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
