#pragma once

// The audio library's state, shared by its calls (zaudio.cpp) and the mix
// (mix.cpp).  Everything here is guarded by lib_lock.

#include <zaudio/zaudio.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include <quarn/files.h>
#include <quarn/sound-decode.h>

namespace zaudio_detail {

constexpr int MIN_RATE = 8000;
constexpr int MAX_RATE = 192000;
constexpr int BLOCK = 64;  // frames mixed between two level updates
constexpr int OUTPUT_CHANNELS = 4;

enum Kind : uint32_t { KIND_SAMPLE = 1, KIND_CHANNEL = 2, KIND_STREAM = 3, KIND_MIXER = 4 };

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

// What a source has decoded but not yet mixed.  A source at another rate is
// converted to the mixing rate by linear interpolation between its frames,
// read a block at a time; it gives the same samples, and the same end, as the
// engine's own conversion.  A source at the mixing rate is read ahead only up
// to the end of the current render, and only while it does not loop, so that
// the frames are the ones that reading it block by block gives.
struct SourceReader {
    std::vector<int16_t> buf;
    int len = 0, pos = 0;
    bool started = false;
    bool eof = false;    // converting: the source has no more frames
    bool ended = false;  // reading ahead: the last read came short, the data ends after buf
    int64_t frac = 0;    // converting: how far from the previous frame to frame pos, in output-rate units
    int last_l = 0, last_r = 0;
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
    SourceReader reader;  // starts anew with every decoder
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
    SourceReader reader;  // starts anew with every decoder
    bool loop = false;
    bool ended = false;
    uint32_t mixer = 0;
};

struct Mixer {
    Voice voice;
    int state = ZAUDIO_PAUSED;
    std::vector<uint32_t> sources;
};

extern std::mutex lib_lock;
extern bool initialized;
extern int mix_rate;
extern int output_channel;  // the engine channel playing the mix (device -1)
extern float stream_gain;
extern float sample_gain;
extern uint64_t next_serial;
extern uint32_t next_sync_id;
extern Table<Sample> samples;
extern Table<Channel> channels;
extern Table<Stream> streams;
extern Table<Mixer> mixers;
extern std::vector<Event> events;

// The calling thread's error code; fail sets it and answers false, ok
// clears it and answers true.
extern thread_local int last_error;
bool fail(int code);
bool ok();

// The level, slide and registrations of a channel, stream or mixer; null for
// any other handle.
Voice *voice_of(uint32_t h);
bool rate_ok(SoundDecodeHandle *d);
// Ends a running slide and forgets the channel's slide notifications,
// queued ones included: a late one must not act on what the caller set up anew.
void cancel_slide(uint32_t h, Voice &v);
// Queues the notifications of one type registered on h, and drops them (one-time).
void fire(uint32_t h, Voice &v, int type, uint32_t data);
void free_channel(uint32_t h);
SoundDecodeHandle *open_sample_decoder(const Sample &s, bool loop);
SoundDecodeHandle *open_stream_decoder(const Stream &s);
void free_everything();

// Fills pcm with n frames of d at the mixing rate, zeros after the end of
// the data; false once the data has ended, as sound_decode_get_pcm.  ahead
// (at least n) frames are still to be mixed in this render; loop is whether
// d loops.
bool read_source(SoundDecodeHandle *d, SourceReader &r, int16_t *pcm, int n, int ahead, bool loop);
// Mixes frames of interleaved stereo into out.
void render_locked(int16_t *out, int frames);
// The open function of the engine source that carries the whole mix;
// custom_data points at the mixing rate.
int output_open(SoundDecodeHandle *d);

}  // namespace zaudio_detail
