// The audio library on the engine's sound stack.  One lock guards every
// table; the mix takes it on the audio thread (inside the engine's mixer
// lock), so no engine channel function is ever called while holding it.

#include <zaudio/zaudio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <quarn/files.h>
#include <quarn/sound-decode.h>
#include <quarn/sound.h>

namespace {

constexpr int MIN_RATE = 8000;
constexpr int MAX_RATE = 192000;
constexpr int BLOCK = 64;  // frames mixed between two level updates
constexpr int OUTPUT_CHANNELS = 4;

enum Kind : uint32_t { KIND_SAMPLE = 1, KIND_CHANNEL = 2, KIND_STREAM = 3, KIND_MIXER = 4 };

thread_local int last_error;

bool fail(int code)
{
    last_error = code;
    return false;
}

bool ok()
{
    last_error = ZAUDIO_OK;
    return true;
}

// Handles: kind in the top 4 bits, a 12-bit generation, a 16-bit slot index.
template <typename T>
class Table {
public:
    uint32_t add(Kind kind, T &&obj)
    {
        size_t i = 0;
        while (i < slots_.size() && slots_[i].used) {
            i++;
        }
        if (i > 0xFFFF) {
            return 0;
        }
        if (i == slots_.size()) {
            slots_.emplace_back();
        }
        Slot &s = slots_[i];
        s.used = true;
        s.obj = std::move(obj);
        return (static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(s.gen) << 16)
               | static_cast<uint32_t>(i);
    }

    T *get(uint32_t h, Kind kind)
    {
        const size_t i = h & 0xFFFF;
        if ((h >> 28) != kind || i >= slots_.size() || !slots_[i].used
            || slots_[i].gen != ((h >> 16) & 0xFFF)) {
            return nullptr;
        }
        return &slots_[i].obj;
    }

    void remove(uint32_t h)
    {
        Slot &s = slots_[h & 0xFFFF];
        s.used = false;
        s.obj = T{};
        s.gen = static_cast<uint16_t>(s.gen % 0xFFF + 1);
    }

    // Calls f(handle, obj) for every object; f may remove the one it gets.
    template <typename F>
    void each(Kind kind, F f)
    {
        for (size_t i = 0; i < slots_.size(); i++) {
            if (slots_[i].used) {
                f((static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(slots_[i].gen) << 16)
                      | static_cast<uint32_t>(i),
                  slots_[i].obj);
            }
        }
    }

    // Generations go on, so handles from before a restart stay stale.
    void clear()
    {
        for (Slot &s : slots_) {
            if (s.used) {
                s.used = false;
                s.obj = T{};
                s.gen = static_cast<uint16_t>(s.gen % 0xFFF + 1);
            }
        }
    }

private:
    struct Slot {
        bool used = false;
        uint16_t gen = 1;
        T obj{};
    };
    std::vector<Slot> slots_;
};

struct Sync {
    uint32_t id;
    int type;
    ZaudioSyncProc *proc;
    void *user;
};

struct Event {
    uint32_t sync;
    uint32_t channel;
    int type;
    uint32_t data;
    ZaudioSyncProc *proc;
    void *user;
};

struct Slide {
    bool active = false;
    bool stop_at_end = false;
    float from = 0, to = 0;
    int64_t total = 0, elapsed = 0;
};

// What every kind of channel has: a level, its slide and its registrations.
struct Voice {
    float level = 1.0f;
    Slide slide;
    std::vector<Sync> syncs;
};

struct Sample {
    std::vector<uint8_t> bytes;
    SoundFormat format = SOUND_FORMAT_AUTODETECT;
    ZaudioSampleInfo info{};
    std::vector<uint32_t> channels;
};

struct Channel {
    Voice voice;
    uint32_t sample = 0;
    SoundDecodeHandle *decoder = nullptr;
    int state = ZAUDIO_STOPPED;
    bool loop = false;
    int64_t frames = 0;
    uint64_t serial = 0;
};

struct Stream {
    Voice voice;
    SysFile *file = nullptr;
    int64_t offset = 0;
    int length = 0;
    SoundFormat format = SOUND_FORMAT_AUTODETECT;
    SoundDecodeHandle *decoder = nullptr;
    bool loop = false;
    bool ended = false;
    uint32_t mixer = 0;
};

struct Mixer {
    Voice voice;
    int state = ZAUDIO_PAUSED;
    std::vector<uint32_t> sources;
};

std::mutex lib_lock;
bool initialized;
int mix_rate;
int output_channel;  // the engine channel playing the mix (device -1)
float stream_gain = 1.0f;
float sample_gain = 1.0f;
uint64_t next_serial;
uint32_t next_sync_id;
Table<Sample> samples;
Table<Channel> channels;
Table<Stream> streams;
Table<Mixer> mixers;
std::vector<Event> events;

Voice *voice_of(uint32_t h)
{
    if (Channel *c = channels.get(h, KIND_CHANNEL)) {
        return &c->voice;
    }
    if (Stream *s = streams.get(h, KIND_STREAM)) {
        return &s->voice;
    }
    if (Mixer *m = mixers.get(h, KIND_MIXER)) {
        return &m->voice;
    }
    return nullptr;
}

bool rate_ok(SoundDecodeHandle *d)
{
    const int rate = sound_decode_native_freq(d);
    return rate >= MIN_RATE && rate <= MAX_RATE;
}

// Ends a running slide and forgets the channel's slide notifications,
// queued ones included: a late one must not act on what the caller set up anew.
void cancel_slide(uint32_t h, Voice &v)
{
    v.slide.active = false;
    std::erase_if(v.syncs, [](const Sync &s) { return s.type == ZAUDIO_SYNC_SLIDE; });
    std::erase_if(events, [h](const Event &e) { return e.channel == h && e.type == ZAUDIO_SYNC_SLIDE; });
}

void fire(uint32_t h, Voice &v, int type, uint32_t data)
{
    for (auto it = v.syncs.begin(); it != v.syncs.end();) {
        if (it->type == type) {
            events.push_back({it->id, h, type, data, it->proc, it->user});
            it = v.syncs.erase(it);
        } else {
            ++it;
        }
    }
}

void free_channel(uint32_t h)
{
    Channel *c = channels.get(h, KIND_CHANNEL);
    if (!c) {
        return;
    }
    sound_decode_close(c->decoder);
    if (Sample *s = samples.get(c->sample, KIND_SAMPLE)) {
        std::erase(s->channels, h);
    }
    channels.remove(h);
}

SoundDecodeHandle *open_sample_decoder(const Sample &s, bool loop)
{
    SoundDecodeHandle *d = sound_decode_open(s.format, s.bytes.data(), static_cast<int>(s.bytes.size()), loop, 1);
    if (d) {
        sound_decode_set_output_freq(d, mix_rate);
    }
    return d;
}

SoundDecodeHandle *open_stream_decoder(const Stream &s)
{
    SoundDecodeHandle *d = sound_decode_open_from_file(s.format, s.file, s.offset, s.length, s.loop, 1);
    if (d) {
        sound_decode_set_output_freq(d, mix_rate);
    }
    return d;
}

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

int output_open(SoundDecodeHandle *d)
{
    d->get_pcm = output_get_pcm;
    d->close = output_close;
    d->stereo = 1;
    d->native_freq = *static_cast<int *>(d->custom_data);
    return 1;
}

void free_everything()
{
    channels.each(KIND_CHANNEL, [](uint32_t, Channel &c) { sound_decode_close(c.decoder); });
    streams.each(KIND_STREAM, [](uint32_t, Stream &s) {
        sound_decode_close(s.decoder);
        sys_file_close(s.file);
    });
    channels.clear();
    streams.clear();
    mixers.clear();
    samples.clear();
    events.clear();
}

}  // namespace

int zaudio_error_code(void)
{
    return last_error;
}

int zaudio_init(int device, int freq)
{
    if (device != -1 && device != 0) {
        return fail(ZAUDIO_ERROR_DEVICE);
    }
    if (freq < MIN_RATE || freq > MAX_RATE) {
        return fail(ZAUDIO_ERROR_FORMAT);
    }
    {
        std::lock_guard<std::mutex> g(lib_lock);
        if (initialized) {
            return fail(ZAUDIO_ERROR_ALREADY);
        }
    }
    // The engine's device and channel are set up before the tables go live,
    // and without the library's lock: the engine mixes under a lock of its own.
    int channel = 0;
    if (device == -1) {
        sound_init();
        if (!sound_open_device("", OUTPUT_CHANNELS)) {
            return fail(ZAUDIO_ERROR_DEVICE);
        }
        int rate = freq;
        SoundDecodeHandle *d = sound_decode_open_custom(output_open, &rate, 1);
        if (!d) {
            return fail(ZAUDIO_ERROR_MEMORY);
        }
        channel = sound_play_decoder(d, 0, 1.0f, 0.0f);
        if (!channel) {
            sound_decode_close(d);
            return fail(ZAUDIO_ERROR_DEVICE);
        }
    }
    std::lock_guard<std::mutex> g(lib_lock);
    mix_rate = freq;
    output_channel = channel;
    stream_gain = 1.0f;
    sample_gain = 1.0f;
    initialized = true;
    return ok();
}

int zaudio_free(void)
{
    int channel;
    {
        std::lock_guard<std::mutex> g(lib_lock);
        if (!initialized) {
            return fail(ZAUDIO_ERROR_INIT);
        }
        channel = output_channel;
        output_channel = 0;
    }
    // Once cut, the engine no longer calls into the mix.
    if (channel) {
        sound_cut(channel);
    }
    std::lock_guard<std::mutex> g(lib_lock);
    free_everything();
    initialized = false;
    return ok();
}

int zaudio_set_stream_volume(int volume)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (volume < 0 || volume > 10000) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    stream_gain = static_cast<float>(volume) / 10000.0f;
    return ok();
}

int zaudio_set_sample_volume(int volume)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (volume < 0 || volume > 10000) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    sample_gain = static_cast<float>(volume) / 10000.0f;
    return ok();
}

uint32_t zaudio_sample_load(const void *data, int len, int max_playbacks)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (!data || len <= 0 || max_playbacks < 1 || max_playbacks > 65535) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    Sample s;
    s.format = sound_detect_format(data, len);
    if (s.format != SOUND_FORMAT_WAV && s.format != SOUND_FORMAT_OGG) {
        return fail(ZAUDIO_ERROR_FILEFORM);
    }
    const auto *p = static_cast<const uint8_t *>(data);
    s.bytes.assign(p, p + len);
    // Decoded once in full: the whole file is checked and its length known.
    SoundDecodeHandle *d = sound_decode_open(s.format, s.bytes.data(), len, 0, 0);
    if (!d) {
        return fail(ZAUDIO_ERROR_FILEFORM);
    }
    if (!rate_ok(d)) {
        sound_decode_close(d);
        return fail(ZAUDIO_ERROR_FORMAT);
    }
    const bool stereo = sound_decode_is_stereo(d);
    int16_t pcm[2 * 1024];
    int64_t frames = 0;
    for (;;) {
        int loop_offset = 0;
        const int got = d->get_pcm(d, pcm, 1024, &loop_offset);
        if (got <= 0) {
            break;
        }
        frames += got;
    }
    s.info.freq = static_cast<uint32_t>(sound_decode_native_freq(d));
    sound_decode_close(d);
    if (frames == 0 || frames > UINT32_MAX) {
        return fail(ZAUDIO_ERROR_FILEFORM);
    }
    s.info.volume = 1.0f;
    s.info.flags = 0;
    s.info.length = static_cast<uint32_t>(frames);
    s.info.max = static_cast<uint32_t>(max_playbacks);
    s.info.chans = stereo ? 2 : 1;
    const uint32_t h = samples.add(KIND_SAMPLE, std::move(s));
    if (!h) {
        return fail(ZAUDIO_ERROR_MEMORY);
    }
    ok();
    return h;
}

int zaudio_sample_get_info(uint32_t sample, ZaudioSampleInfo *info)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Sample *s = samples.get(sample, KIND_SAMPLE);
    if (!s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!info) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    *info = s->info;
    return ok();
}

int zaudio_sample_set_info(uint32_t sample, const ZaudioSampleInfo *info)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Sample *s = samples.get(sample, KIND_SAMPLE);
    if (!s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!info || !(info->volume >= 0.0f)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    s->info.volume = info->volume;
    s->info.flags = info->flags & ZAUDIO_LOOP;
    return ok();
}

uint32_t zaudio_sample_get_channel(uint32_t sample)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Sample *s = samples.get(sample, KIND_SAMPLE);
    if (!s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (s->channels.size() >= s->info.max) {
        uint32_t victim = 0;
        const Channel *best = nullptr;
        for (uint32_t h : s->channels) {
            const Channel *c = channels.get(h, KIND_CHANNEL);
            if (c && (!best || c->frames > best->frames || (c->frames == best->frames && c->serial < best->serial))) {
                best = c;
                victim = h;
            }
        }
        free_channel(victim);
    }
    Channel c;
    c.sample = sample;
    c.loop = (s->info.flags & ZAUDIO_LOOP) != 0;
    c.decoder = open_sample_decoder(*s, c.loop);
    if (!c.decoder) {
        return fail(ZAUDIO_ERROR_MEMORY);
    }
    c.voice.level = s->info.volume;
    c.serial = next_serial++;
    const uint32_t h = channels.add(KIND_CHANNEL, std::move(c));
    if (!h) {
        sound_decode_close(c.decoder);
        return fail(ZAUDIO_ERROR_MEMORY);
    }
    s->channels.push_back(h);
    ok();
    return h;
}

int zaudio_channel_play(uint32_t handle)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        c->state = ZAUDIO_PLAYING;
        return ok();
    }
    if (Mixer *m = mixers.get(handle, KIND_MIXER)) {
        m->state = ZAUDIO_PLAYING;
        return ok();
    }
    return fail(streams.get(handle, KIND_STREAM) ? ZAUDIO_ERROR_DECODE : ZAUDIO_ERROR_HANDLE);
}

int zaudio_channel_pause(uint32_t handle)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    int *state = nullptr;
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        state = &c->state;
    } else if (Mixer *m = mixers.get(handle, KIND_MIXER)) {
        state = &m->state;
    } else {
        return fail(streams.get(handle, KIND_STREAM) ? ZAUDIO_ERROR_DECODE : ZAUDIO_ERROR_HANDLE);
    }
    if (*state != ZAUDIO_PLAYING) {
        return fail(ZAUDIO_ERROR_NOPLAY);
    }
    *state = ZAUDIO_PAUSED;
    return ok();
}

int zaudio_channel_stop(uint32_t handle)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    cancel_slide(handle, *v);
    if (channels.get(handle, KIND_CHANNEL)) {
        free_channel(handle);
    } else if (Stream *s = streams.get(handle, KIND_STREAM)) {
        s->ended = true;
    } else {
        mixers.get(handle, KIND_MIXER)->state = ZAUDIO_PAUSED;
    }
    return ok();
}

int zaudio_channel_is_active(uint32_t handle)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        fail(ZAUDIO_ERROR_INIT);
        return ZAUDIO_STOPPED;
    }
    ok();
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        return c->state;
    }
    if (Mixer *m = mixers.get(handle, KIND_MIXER)) {
        return m->state;
    }
    if (Stream *s = streams.get(handle, KIND_STREAM)) {
        if (s->ended) {
            return ZAUDIO_STOPPED;
        }
        const Mixer *m = mixers.get(s->mixer, KIND_MIXER);
        return m && m->state == ZAUDIO_PAUSED ? ZAUDIO_PAUSED : ZAUDIO_PLAYING;
    }
    fail(ZAUDIO_ERROR_HANDLE);
    return ZAUDIO_STOPPED;
}

int zaudio_channel_set_volume(uint32_t handle, float level)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!(level >= 0.0f) || std::isinf(level)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    cancel_slide(handle, *v);
    v->level = level;
    return ok();
}

int zaudio_channel_slide_volume(uint32_t handle, float target, uint32_t ms)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!(target >= 0.0f || target == -1.0f) || std::isinf(target)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    cancel_slide(handle, *v);
    Slide &sl = v->slide;
    sl.active = true;
    sl.stop_at_end = target < 0;
    sl.from = v->level;
    sl.to = target < 0 ? 0.0f : target;
    sl.elapsed = 0;
    // At least one frame, so that a notification registered right after fires.
    sl.total = std::max<int64_t>(1, std::llround(static_cast<double>(ms) * mix_rate / 1000.0));
    return ok();
}

int zaudio_channel_rewind(uint32_t handle)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Voice *v = voice_of(handle);
    if (!v || mixers.get(handle, KIND_MIXER)) {
        return fail(v ? ZAUDIO_ERROR_NOTAVAIL : ZAUDIO_ERROR_HANDLE);
    }
    cancel_slide(handle, *v);
    // The engine's decoders do not seek: a fresh one starts at the beginning.
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        Sample *s = samples.get(c->sample, KIND_SAMPLE);
        SoundDecodeHandle *d = s ? open_sample_decoder(*s, c->loop) : nullptr;
        if (!d) {
            return fail(ZAUDIO_ERROR_MEMORY);
        }
        sound_decode_close(c->decoder);
        c->decoder = d;
        c->frames = 0;
        return ok();
    }
    Stream *s = streams.get(handle, KIND_STREAM);
    SoundDecodeHandle *d = open_stream_decoder(*s);
    if (!d) {
        return fail(ZAUDIO_ERROR_FILEOPEN);
    }
    sound_decode_close(s->decoder);
    s->decoder = d;
    s->ended = false;
    return ok();
}

int zaudio_channel_set_loop(uint32_t handle, int loop)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        c->loop = loop != 0;
        sound_decode_enable_loop(c->decoder, loop);
        return ok();
    }
    if (Stream *s = streams.get(handle, KIND_STREAM)) {
        s->loop = loop != 0;
        sound_decode_enable_loop(s->decoder, loop);
        return ok();
    }
    return fail(mixers.get(handle, KIND_MIXER) ? ZAUDIO_ERROR_NOTAVAIL : ZAUDIO_ERROR_HANDLE);
}

uint32_t zaudio_channel_set_sync(uint32_t handle, int type, ZaudioSyncProc *proc, void *user)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!proc || (type != ZAUDIO_SYNC_END && type != ZAUDIO_SYNC_SLIDE)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    next_sync_id = next_sync_id % UINT32_MAX + 1;
    v->syncs.push_back({next_sync_id, type, proc, user});
    ok();
    return next_sync_id;
}

int zaudio_channel_remove_sync(uint32_t handle, uint32_t sync)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (std::erase_if(v->syncs, [sync](const Sync &s) { return s.id == sync; }) > 0) {
        return ok();
    }
    // An event not yet delivered is withdrawn with its registration.
    if (std::erase_if(events, [&](const Event &e) { return e.channel == handle && e.sync == sync; }) > 0) {
        return ok();
    }
    return fail(ZAUDIO_ERROR_HANDLE);
}

uint32_t zaudio_stream_create_file(const char *path, int64_t offset, int64_t length)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (!path || offset < 0 || length <= 0 || length > INT_MAX) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    Stream s;
    s.file = sys_file_open(path);
    if (!s.file) {
        return fail(ZAUDIO_ERROR_FILEOPEN);
    }
    auto refuse = [&](int code) {
        sound_decode_close(s.decoder);
        sys_file_close(s.file);
        return fail(code);
    };
    if (offset + length > sys_file_size(s.file)) {
        return refuse(ZAUDIO_ERROR_ILLPARAM);
    }
    s.offset = offset;
    s.length = static_cast<int>(length);
    for (SoundFormat f : {SOUND_FORMAT_WAV, SOUND_FORMAT_OGG}) {
        s.format = f;
        if ((s.decoder = open_stream_decoder(s))) {
            break;
        }
    }
    if (!s.decoder) {
        return refuse(ZAUDIO_ERROR_FILEFORM);
    }
    if (!rate_ok(s.decoder)) {
        return refuse(ZAUDIO_ERROR_FORMAT);
    }
    const uint32_t h = streams.add(KIND_STREAM, std::move(s));
    if (!h) {
        return refuse(ZAUDIO_ERROR_MEMORY);
    }
    ok();
    return h;
}

uint32_t zaudio_mixer_create(int freq, int chans)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    if (freq != mix_rate || chans != 2) {
        return fail(ZAUDIO_ERROR_FORMAT);
    }
    const uint32_t h = mixers.add(KIND_MIXER, Mixer{});
    if (!h) {
        return fail(ZAUDIO_ERROR_MEMORY);
    }
    ok();
    return h;
}

int zaudio_mixer_add(uint32_t mixer, uint32_t stream)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Mixer *m = mixers.get(mixer, KIND_MIXER);
    Stream *s = streams.get(stream, KIND_STREAM);
    if (!m || !s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (s->mixer) {
        return fail(ZAUDIO_ERROR_ALREADY);
    }
    s->mixer = mixer;
    m->sources.push_back(stream);
    return ok();
}

int zaudio_mixer_remove(uint32_t stream)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Stream *s = streams.get(stream, KIND_STREAM);
    if (!s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    Mixer *m = mixers.get(s->mixer, KIND_MIXER);
    if (!m) {
        return fail(ZAUDIO_ERROR_NOTAVAIL);
    }
    std::erase(m->sources, stream);
    s->mixer = 0;
    return ok();
}

void zaudio_dispatch_syncs(void)
{
    size_t pending;
    {
        std::lock_guard<std::mutex> g(lib_lock);
        pending = events.size();
    }
    // One at a time, so that a proc may still withdraw a later event;
    // events queued meanwhile wait for the next call.
    while (pending-- > 0) {
        Event e;
        {
            std::lock_guard<std::mutex> g(lib_lock);
            if (events.empty()) {
                break;
            }
            e = events.front();
            events.erase(events.begin());
        }
        e.proc(e.sync, e.channel, e.data, e.user);
    }
    last_error = ZAUDIO_OK;
}

int zaudio_render(int16_t *out, int frames)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized || output_channel) {
        return fail(initialized ? ZAUDIO_ERROR_NOTAVAIL : ZAUDIO_ERROR_INIT);
    }
    if (!out || frames < 0) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    render_locked(out, frames);
    return ok();
}

float zaudio_channel_get_volume(uint32_t handle)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        fail(ZAUDIO_ERROR_INIT);
        return -1.0f;
    }
    Voice *v = voice_of(handle);
    if (!v) {
        fail(ZAUDIO_ERROR_HANDLE);
        return -1.0f;
    }
    ok();
    return v->level;
}

int zaudio_mixer_has(uint32_t mixer, uint32_t stream)
{
    std::lock_guard<std::mutex> g(lib_lock);
    if (!initialized) {
        return fail(ZAUDIO_ERROR_INIT);
    }
    Stream *s = streams.get(stream, KIND_STREAM);
    if (!mixers.get(mixer, KIND_MIXER) || !s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    ok();
    return s->mixer == mixer;
}
