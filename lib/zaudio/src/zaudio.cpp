// The library's calls.  One lock guards every table; the mix takes it on the
// audio thread (inside the engine's mixer lock), so no engine channel
// function is ever called while holding it.

#include "library.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <quarn/sound.h>

using namespace zaudio_detail;

namespace {

// One call's hold on the library: the lock for the call's whole length, and
// whether the library runs (ZAUDIO_ERROR_INIT when not).
class Call {
public:
    Call() : guard_(lib_lock) {}
    // Sets the thread's error only when the library is not running. On success it leaves the old
    // error alone, so each call still has to end in ok or fail.
    bool running() const { return initialized || fail(ZAUDIO_ERROR_INIT); }

private:
    std::lock_guard<std::mutex> guard_;
};

// Maps 0..10000 linearly to a gain of 0..1, so 2500 gives 0.25. Callers pass the address of the
// gain, which is touched only once the lock is held.
int set_global_volume(float *gain, int volume)
{
    const Call call;
    if (!call.running()) return 0;
    if (volume < 0 || volume > 10000) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    *gain = static_cast<float>(volume) / 10000.0f;
    return ok();
}

}  // namespace

// Needs no lock, because the error is thread-local: a thread sees the outcome of its own calls,
// not of another thread's.
int zaudio_error_code(void)
{
    return last_error;
}

// Works in three steps: check under the lock, set up the engine with the lock released, then
// publish the state under the lock. Device -1 plays through the engine; device 0 opens nothing and
// leaves the output to zaudio_render.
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
        // A local is enough here, because output_open copies the rate into the decoder's
        // native_freq and output_get_pcm does not look at custom_data.
        int rate = freq;
        SoundDecodeHandle *d = sound_decode_open_custom(output_open, &rate, 1);
        if (!d) {
            return fail(ZAUDIO_ERROR_MEMORY);
        }
        // The engine may ask for sound from here on. Until initialized is set below,
        // output_get_pcm answers with silence and does not touch the tables.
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

// Takes the channel number under the lock but cuts it with the lock released, because the mix
// callback waits for lib_lock while the engine holds its own mixer lock. Holding ours across
// sound_cut could deadlock the two threads.
int zaudio_free(void)
{
    int channel;
    {
        std::lock_guard<std::mutex> g(lib_lock);
        if (!initialized) {
            return fail(ZAUDIO_ERROR_INIT);
        }
        channel = output_channel;
        // Zeroed in the same locked section that reads it, so an overlapping second call does not
        // cut the channel again.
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
    return set_global_volume(&stream_gain, volume);
}

int zaudio_set_sample_volume(int volume)
{
    return set_global_volume(&sample_gain, volume);
}

// Keeps its own copy of the file's bytes, which every playing channel's decoder is opened on, so
// the caller may release data afterwards. Returns 0 on failure.
uint32_t zaudio_sample_load(const void *data, int len, int max_playbacks)
{
    const Call call;
    if (!call.running()) return 0;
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
    // The format details are read while d is open; it is closed before the sample is stored.
    const bool stereo = sound_decode_is_stereo(d);
    int16_t pcm[2 * 1024];
    int64_t frames = 0;
    // The decoder was opened without looping, so this ends when the data does. Frames are counted
    // at the file's own rate, not the mixing rate.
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
    // The length field has 32 bits, so a longer count is refused rather than cut off. A file that
    // opens but yields no frame is refused too.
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
    const Call call;
    if (!call.running()) return 0;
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

// Takes over just the volume and the loop flag; the other fields describe the file or the limit
// set at loading and are ignored. Channels copy both values when they are created, so existing
// ones do not change.
int zaudio_sample_set_info(uint32_t sample, const ZaudioSampleInfo *info)
{
    const Call call;
    if (!call.running()) return 0;
    Sample *s = samples.get(sample, KIND_SAMPLE);
    if (!s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!info || !(info->volume >= 0.0f)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    s->info.volume = info->volume;
    s->info.flags = info->flags & ZAUDIO_LOOP;
    return ok();
}

// Creates a channel that stays stopped until zaudio_channel_play. At the playback limit it first
// frees the channel that has played the most frames, and on a tie the one created earliest. With a
// limit of 2 and channels at 4800 and 960 frames, the one at 4800 goes.
uint32_t zaudio_sample_get_channel(uint32_t sample)
{
    const Call call;
    if (!call.running()) return 0;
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
        // Done after the loop because free_channel erases from the list being walked. The victim's
        // handle goes stale and no notification is queued for it.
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
        // A full table returns 0 before it moves from its argument, so c still owns the decoder
        // and has to close it here.
        sound_decode_close(c.decoder);
        return fail(ZAUDIO_ERROR_MEMORY);
    }
    s->channels.push_back(h);
    ok();
    return h;
}

int zaudio_channel_play(uint32_t handle)
{
    const Call call;
    if (!call.running()) return 0;
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        c->state = ZAUDIO_PLAYING;
        return ok();
    }
    if (Mixer *m = mixers.get(handle, KIND_MIXER)) {
        m->state = ZAUDIO_PLAYING;
        return ok();
    }
    // A stream has no play state of its own: it sounds while its mixer plays, so it gets a
    // different error from an unknown handle.
    return fail(streams.get(handle, KIND_STREAM) ? ZAUDIO_ERROR_DECODE : ZAUDIO_ERROR_HANDLE);
}

// Only something playing can be paused; a channel not yet started, or one already paused, gives
// ZAUDIO_ERROR_NOPLAY.
int zaudio_channel_pause(uint32_t handle)
{
    const Call call;
    if (!call.running()) return 0;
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

// The effect depends on the kind. A sample channel is freed and its handle goes stale, a stream is
// marked ended and can be revived by a rewind, and a mixer is merely paused.
int zaudio_channel_stop(uint32_t handle)
{
    const Call call;
    if (!call.running()) return 0;
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    // Must come before free_channel, because v points into the slot that it resets.
    cancel_slide(handle, *v);
    if (channels.get(handle, KIND_CHANNEL)) {
        free_channel(handle);
    } else if (Stream *s = streams.get(handle, KIND_STREAM)) {
        s->ended = true;
    } else {
        // Cannot be null: voice_of found the handle, and the other two kinds are ruled out above.
        mixers.get(handle, KIND_MIXER)->state = ZAUDIO_PAUSED;
    }
    return ok();
}

// ZAUDIO_STOPPED is also the answer on failure; zaudio_error_code tells the cases apart, since a
// real answer clears the error.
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
        // A stream that is in no mixer and has not ended counts as playing; only a paused mixer
        // makes it paused.
        return m && m->state == ZAUDIO_PAUSED ? ZAUDIO_PAUSED : ZAUDIO_PLAYING;
    }
    fail(ZAUDIO_ERROR_HANDLE);
    return ZAUDIO_STOPPED;
}

int zaudio_channel_set_volume(uint32_t handle, float level)
{
    const Call call;
    if (!call.running()) return 0;
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    // The negated test refuses NaN along with negative levels. Levels above 1 are accepted and
    // amplify.
    if (!(level >= 0.0f) || std::isinf(level)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    // A slide left running would overwrite the new level at the next mixed block.
    cancel_slide(handle, *v);
    v->level = level;
    return ok();
}

// Starts a linear change from the current level, carried out by advance_slide once per mixed
// block. A target of -1 fades to 0 with stop_at_end set. At 44100 Hz, 500 ms becomes 22050 frames.
// Time passes for paused channels as well, since the count is in output frames.
int zaudio_channel_slide_volume(uint32_t handle, float target, uint32_t ms)
{
    const Call call;
    if (!call.running()) return 0;
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!(target >= 0.0f || target == -1.0f) || std::isinf(target)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    // Cancelling leaves the level where the old slide had brought it, so the new one starts from
    // there without a jump. It also drops earlier slide notifications, so one meant for this slide
    // has to be registered after this call.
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

// Opens the new decoder before closing the old one, so a failed open leaves the source playable
// from where it was. The play state is kept: a playing channel carries on from the beginning.
int zaudio_channel_rewind(uint32_t handle)
{
    const Call call;
    if (!call.running()) return 0;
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
        // Drops the frames read from the old decoder and the interpolation state, which would
        // otherwise be heard before the new beginning.
        c->reader = {};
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
    s->reader = {};
    // Lets the mix read the stream again. An end notification that already fired was one-time and
    // has to be registered anew.
    s->ended = false;
    return ok();
}

int zaudio_channel_set_loop(uint32_t handle, int loop)
{
    const Call call;
    if (!call.running()) return 0;
    if (Channel *c = channels.get(handle, KIND_CHANNEL)) {
        // The flag is kept beside the decoder's own setting because a rewind opens the next
        // decoder with it and read_source uses it to decide whether it may read ahead.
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
    const Call call;
    if (!call.running()) return 0;
    Voice *v = voice_of(handle);
    if (!v) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    if (!proc || (type != ZAUDIO_SYNC_END && type != ZAUDIO_SYNC_SLIDE)) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    // Runs through 1..UINT32_MAX and wraps to 1, skipping 0, which callers read as failure:
    // 4294967295 % 4294967295 + 1 is 1.
    next_sync_id = next_sync_id % UINT32_MAX + 1;
    v->syncs.push_back({next_sync_id, type, proc, user});
    ok();
    return next_sync_id;
}

// Looks first among the registrations still waiting, then among the queued events, since fire
// moves an entry from one to the other. Once dispatch has taken the event out, the id is no longer
// found.
int zaudio_channel_remove_sync(uint32_t handle, uint32_t sync)
{
    const Call call;
    if (!call.running()) return 0;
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

// Opens a section of a file as a stream, silent until it is added to a playing mixer. The length
// is limited to INT_MAX because Stream keeps it in an int.
uint32_t zaudio_stream_create_file(const char *path, int64_t offset, int64_t length)
{
    const Call call;
    if (!call.running()) return 0;
    if (!path || offset < 0 || length <= 0 || length > INT_MAX) {
        return fail(ZAUDIO_ERROR_ILLPARAM);
    }
    Stream s;
    s.file = sys_file_open(path);
    if (!s.file) {
        return fail(ZAUDIO_ERROR_FILEOPEN);
    }
    // Until the table takes s over, this function owns the file and decoder, so each later failure
    // goes through here to release them, the decoder first.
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
    // The format is found by trying each in turn. The one that opens stays in s.format, which a
    // rewind uses to open the section again.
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
        // As add has not moved from s when it returns 0, refuse still finds the decoder and file
        // in it.
        return refuse(ZAUDIO_ERROR_MEMORY);
    }
    ok();
    return h;
}

// Mixers do no conversion of their own, so only the library's rate and stereo are accepted. A new
// mixer is paused and needs zaudio_channel_play.
uint32_t zaudio_mixer_create(int freq, int chans)
{
    const Call call;
    if (!call.running()) return 0;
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

// The link is stored on both sides, in the stream and in the mixer's source list, and the two must
// change together. A stream belongs to one mixer at most.
int zaudio_mixer_add(uint32_t mixer, uint32_t stream)
{
    const Call call;
    if (!call.running()) return 0;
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

// Unlinks both sides but leaves the decoder and its position, so the stream can continue in
// another mixer.
int zaudio_mixer_remove(uint32_t stream)
{
    const Call call;
    if (!call.running()) return 0;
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

// Calls the procs on the calling thread with the lock released, since std::mutex is not recursive
// and a proc that calls the library would otherwise block on it. The starting count bounds the
// loop even if procs keep causing new events.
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
            // Procs already called, or another thread, may have withdrawn events since they were
            // counted.
            if (events.empty()) {
                break;
            }
            e = events.front();
            events.erase(events.begin());
        }
        e.proc(e.sync, e.channel, e.data, e.user);
    }
    // Clears whatever error the procs' own calls left on this thread.
    last_error = ZAUDIO_OK;
}

// Available only with device 0, where the caller drives the mix and so the passing of slide time.
// out must hold 2 * frames values; 0 frames succeeds and writes nothing.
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

// Answers -1 on failure, which cannot be confused with a level, as those are not negative. During
// a slide it gives the level reached by the last mixed block.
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
    const Call call;
    if (!call.running()) return 0;
    Stream *s = streams.get(stream, KIND_STREAM);
    if (!mixers.get(mixer, KIND_MIXER) || !s) {
        return fail(ZAUDIO_ERROR_HANDLE);
    }
    // Clears the error first, so that a 0 meaning "not in this mixer" differs from a 0 for a bad
    // handle.
    ok();
    return s->mixer == mixer;
}
