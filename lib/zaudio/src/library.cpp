// The library's tables and the helpers its calls and the mix share.

#include "library.h"

#include <algorithm>

namespace zaudio_detail {

std::mutex lib_lock;
bool initialized;
// Set by zaudio_init before the library goes live. Decoders get it as their output rate, and
// slides count their length in frames of it.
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
// Filled by fire while the mix runs and emptied by zaudio_dispatch_syncs, so user procs are not
// called from inside the mix.
std::vector<Event> events;

thread_local int last_error;

// The false converts to 0, which lets calls returning an int or a handle write "return
// fail(code)".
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

void cancel_slide(uint32_t h, Voice &v)
{
    v.slide.active = false;
    std::erase_if(v.syncs, [](const Sync &s) { return s.type == ZAUDIO_SYNC_SLIDE; });
    std::erase_if(events, [h](const Event &e) { return e.channel == h && e.type == ZAUDIO_SYNC_SLIDE; });
}

// Each event carries its own copy of proc and user, so it can still be delivered after the
// registration is erased here and even after the channel itself is freed.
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

// A stale or zero handle does nothing. The decoder must be closed by hand, because Table::remove
// only resets the object. Taking h off its sample's list frees a place under that sample's
// playback limit.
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

// Decoders and files are closed first, since clear would just drop the pointers. Each stream's
// decoder goes before the file it was opened on. The caller holds lib_lock.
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

}  // namespace zaudio_detail
