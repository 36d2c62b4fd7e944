// The sound front end: sound objects, the channel table, and the operations
// that start, pause, fade and filter what plays on each channel.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include <quarn/memory.h>
#include <quarn/sound.h>
#include <quarn/thread.h>

#include "sound/decode.h"
#include "sound/filter.h"
#include "sound/mixer.h"
#include "sound/sound-internal.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-sound.h"

namespace {

// Plays sounds on a fixed table of numbered channels, each tied to the mixer channel of the same
// number. A play call gets a decoder, start_channel() claims a slot and hands the mixer
// sound_decode_callback() with that slot as its handle, and the callback pulls PCM from the
// decoder and through the filter, if one is set. reset_channel() undoes this for sound_cut(),
// sound_cleanup(), a new play on the slot and sound_update(), which must be called regularly to
// recycle finished channels. Usable slots run from 1 to num_channels; 0 stands for failure or,
// when playing, a free choice.
struct Channel {
    int id;  // also the number of the mixer channel that carries it
    // A reserved slot is passed over when a free channel is searched for, and is the only kind
    // that can be played on by number.
    uint8_t reserved;
    // Set under allocate_channel_mutex to claim the slot, and cleared last when the slot is given
    // back.
    uint8_t in_use;
    uint8_t paused;
    uint8_t channel_pause;  // paused by sound_pause(), not sound_pause_all()
    // Counted in the sound's usage_counter while set; stays null for a channel started by
    // sound_play_decoder().
    Sound *sound;
    // Belongs to the channel from a successful start until reset_channel() closes it.
    SoundDecodeHandle *decoder;
    // Exchanged by the main thread under the filter lock, read by the
    // decode callback.
    std::atomic<SoundFilterHandle *> filter;
    // One flag for each side that wants or holds the filter; the turn settles who goes first when
    // both are up.
    std::atomic<uint8_t> filter_lock_main;
    std::atomic<uint8_t> filter_lock_decode;
    std::atomic<uint8_t> filter_lock_turn_is_main;
};

bool initted;
bool device_opened;
bool enable_interpolation;
bool enable_headphone_disconnect;
// While set, sound_resume() only lifts the channel's own pause and leaves the restart to
// sound_resume_all().
bool global_pause;
int num_channels;
int playback_rate;
Channel *channels;
int allocate_channel_mutex;

// Peterson's two-party lock between the main thread and the decode callback:
// the filter is only ever exchanged, never held long.
void filter_lock_main(Channel *ch)
{
    // The flag must go up before the turn is given away. If both sides arrive together, the one
    // that wrote the turn last waits: a final turn of 0 makes this side spin until the decode side
    // unlocks. The proof needs the sequentially consistent order that plain store() and load()
    // give, so a weaker memory order could let both in.
    ch->filter_lock_main.store(1);
    ch->filter_lock_turn_is_main.store(0);
    while (ch->filter_lock_decode.load() && ch->filter_lock_turn_is_main.load() != 1) {
        thread_yield();
    }
}

void filter_unlock_main(Channel *ch)
{
    ch->filter_lock_main.store(0);
}

void filter_lock_decode(Channel *ch)
{
    // Mirror image of filter_lock_main(): this side yields by setting the turn to 1, and passes
    // once the main flag is down or the main thread has set the turn back to 0.
    ch->filter_lock_decode.store(1);
    ch->filter_lock_turn_is_main.store(1);
    while (ch->filter_lock_main.load() && ch->filter_lock_turn_is_main.load()) {
        thread_yield();
    }
}

void filter_unlock_decode(Channel *ch)
{
    ch->filter_lock_decode.store(0);
}

void free_sound(Sound *sound)
{
    // A sound holds either an open file or a memory block, and owns whichever it has.
    if (sound->is_file) {
        sys_file_close(sound->fh);
    } else {
        mem_free(sound->data);
    }
    mem_free(sound);
}

Sound *new_sound(SoundFormat format, int datalen)
{
    auto *sound = static_cast<Sound *>(mem_alloc(sizeof(Sound), 0, MEM_ALLOC_CLEAR));
    if (!sound) {
        return nullptr;
    }
    sound->format = format;
    sound->datalen = datalen;
    // Both at -1 mean that no loop was set by hand, so open_decoder() keeps the loop points read
    // from the sound data.
    sound->loopstart = -1;
    sound->looplen = -1;
    return sound;
}

SoundDecodeHandle *open_decoder(Sound *sound, int loop)
{
    SoundDecodeHandle *decoder;
    if (sound->is_file) {
        decoder = sound_decode_open_from_file(sound->format, sound->fh, sound->dataofs,
                                              sound->datalen, loop, enable_interpolation);
    } else {
        decoder = sound_decode_open(sound->format, sound->data, sound->datalen, loop,
                                    enable_interpolation);
    }
    // A length of 0 counts as set and is passed on too; only the initial -1 is skipped.
    if (decoder && sound->looplen >= 0) {
        sound_decode_set_loop_points(decoder, sound->loopstart, sound->looplen);
    }
    return decoder;
}

// A channel that is in use, or null.
Channel *active_channel(int channel)
{
    // device_opened comes first because the table does not exist before the device is open, and
    // the range test must precede the index. Slot 0 is refused here, so the callers need no check
    // of their own.
    if (!device_opened || channel < 1 || channel > num_channels || !channels[channel].in_use) {
        return nullptr;
    }
    return &channels[channel];
}

void reset_channel(Channel *ch)
{
    // A slot in use without a decoder is still being set up by start_channel(), and there is
    // nothing to release yet.
    if (!ch->in_use || !ch->decoder) {
        return;
    }
    // Once the mixer lets go, no decode pass can touch the decoder or filter.
    sound_mixer_reset(ch->id);
    sound_filter_close(ch->filter.load());
    sound_decode_close(ch->decoder);
    if (Sound *sound = ch->sound) {
        // Several channels can play the same sound. It is freed here only when the last of them
        // stops after sound_destroy() was called; otherwise it stays with its owner.
        if (sound->usage_counter > 0) {
            sound->usage_counter--;
        }
        if (sound->usage_counter == 0 && sound->free_on_stop) {
            free_sound(sound);
        }
    }
    ch->paused = 0;
    ch->channel_pause = 0;
    ch->sound = nullptr;
    ch->decoder = nullptr;
    ch->filter.store(nullptr);
    // in_use is cleared after everything else, with the fence between, so the slot is not offered
    // to start_channel() while old pointers are still in it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    ch->in_use = 0;
}

// Chooses and starts a channel for an opened decoder; 0 on failure, when the
// decoder is still the caller's.
int start_channel(SoundDecodeHandle *decoder, int channel, float volume, float pan)
{
    // The mutex covers the search and the claim, so that two callers, or a caller and
    // sound_reserve_channel(), cannot pick the same slot.
    mutex_lock(allocate_channel_mutex);
    if (channel != 0) {
        // Playing by number works only on a reserved channel, and whatever still plays there is
        // stopped first.
        if (!channels[channel].reserved) {
            mutex_unlock(allocate_channel_mutex);
            return 0;
        }
        reset_channel(&channels[channel]);
    } else {
        for (int i = 1; i <= num_channels; i++) {
            if (!channels[i].reserved && !channels[i].in_use) {
                channel = i;
                break;
            }
        }
        // Every slot is reserved or busy.
        if (channel == 0) {
            mutex_unlock(allocate_channel_mutex);
            return 0;
        }
    }
    Channel *ch = &channels[channel];
    // Claiming the slot is enough to keep others away, so the slower setup below runs without the
    // mutex.
    ch->in_use = 1;
    mutex_unlock(allocate_channel_mutex);

    sound_decode_set_output_freq(decoder, playback_rate);
    sound_mixer_setvol(ch->id, volume);
    sound_mixer_setpan(ch->id, pan);
    ch->paused = 0;
    ch->channel_pause = 0;
    // The decoder and the empty filter must be in place before sound_mixer_start(), since the
    // callback reads both from the slot.
    ch->decoder = decoder;
    ch->filter.store(nullptr);
    // The slot itself is the callback's handle. On failure the decoder is taken out of it again
    // before the slot is released, because the caller will close it.
    if (!sound_mixer_setdata(ch->id, sound_decode_callback, ch, decoder->stereo)) {
        ch->decoder = nullptr;
        ch->in_use = 0;
        return 0;
    }
    sound_mixer_start(ch->id);
    return channel;
}

bool play_args_ok(int channel, float volume, float pan)
{
    // A NaN volume or pan fails these comparisons and is refused like any value out of range.
    // Volume has no upper limit here.
    return device_opened && channel >= 0 && channel <= num_channels && volume >= 0 && pan >= -1
           && pan <= 1;
}

// Installs filter on the channel, closing the one it replaces.
void exchange_filter(Channel *ch, SoundFilterHandle *filter)
{
    // The old filter is closed inside the lock, so a decode pass cannot be running through it at
    // that moment.
    filter_lock_main(ch);
    sound_filter_close(ch->filter.load());
    ch->filter.store(filter);
    filter_unlock_main(ch);
}

void free_channel_table(void)
{
    mem_free(channels);
    channels = nullptr;
}

}  // namespace

SoundFormat sound_detect_format(const void *data, int len)
{
    const auto *p = static_cast<const uint8_t *>(data);
    if (!p || len < 2) {
        return SOUND_FORMAT_AUTODETECT;
    }
    // The form type sits behind the 4-byte tag and the 4-byte size, at offset 8, so 12 bytes are
    // needed to recognise this format.
    if (len >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) {
        return SOUND_FORMAT_WAV;
    }
    // An MPEG frame starts with 11 set bits: all of the first byte and the top three of the
    // second. FF FB passes, as FB & E0 is E0, while FF 1B does not.
    if (p[0] == 0xFF && (p[1] & 0xE0) == 0xE0) {
        return SOUND_FORMAT_MP3;
    }
    if (len >= 4 && std::memcmp(p, "OggS", 4) == 0) {
        return SOUND_FORMAT_OGG;
    }
    return SOUND_FORMAT_AUTODETECT;
}

int sound_decode_callback(void *handle, int16_t *pcm_buffer, int pcm_len)
{
    auto *ch = static_cast<Channel *>(handle);
    if (!sound_decode_get_pcm(ch->decoder, pcm_buffer, pcm_len)) {
        return 0;
    }
    // Looked at without the lock first, so that a channel with no filter does not pay for locking
    // on each pass.
    if (!ch->filter.load()) {
        return 1;
    }
    filter_lock_decode(ch);
    // Loaded again under the lock, because the main thread may have closed or replaced the filter
    // since the test above.
    SoundFilterHandle *filter = ch->filter.load();
    const int ok = filter ? sound_filter_filter(filter, pcm_buffer, pcm_len) : 1;
    filter_unlock_decode(ch);
    return ok;
}

/*--------------------------- Start and settings --------------------------*/

void sound_init(void)
{
    // A second call leaves settings changed in the meantime as they are.
    if (initted) {
        return;
    }
    enable_interpolation = true;
    enable_headphone_disconnect = false;
    initted = true;
}

int sound_open_device(const char *device_name, int num_channels_)
{
    if (device_opened) {
        return 1;
    }
    if (num_channels_ <= 0) {
        return 0;
    }
    num_channels = num_channels_;
    // One slot more than asked for, as slot 0 goes unused and channel numbers can index the table
    // directly. The sum is made in 64 bits so that the largest int does not overflow.
    channels = static_cast<Channel *>(
        mem_alloc((int64_t{num_channels_} + 1) * sizeof(Channel), 0, MEM_ALLOC_CLEAR));
    if (!channels) {
        num_channels = 0;
        return 0;
    }
    // The block is raw memory, so each slot, with its atomics, has to be constructed before use.
    for (int i = 0; i <= num_channels_; i++) {
        new (&channels[i]) Channel();
        channels[i].id = i;
    }
    allocate_channel_mutex = mutex_create(MUTEX_SIMPLE, MUTEX_UNLOCKED);
    if (!allocate_channel_mutex) {
        free_channel_table();
        num_channels = 0;
        return 0;
    }
    // Remembers how far the start got: when the rate or the mixer fails, the output is already
    // running and has to be closed, but not when sys_sound_init() itself failed.
    bool output_started = false;
    bool ok = sys_sound_init(device_name ? device_name : "");
    if (ok) {
        output_started = true;
        playback_rate = sys_sound_playback_rate();
        ok = playback_rate > 0 && sound_mixer_init(num_channels_, playback_rate);
    }
    if (!ok) {
        if (output_started) {
            sys_sound_cleanup();
        }
        mutex_destroy(allocate_channel_mutex);
        allocate_channel_mutex = 0;
        free_channel_table();
        num_channels = 0;
        return 0;
    }
    // Passes on a request made before the device was open.
    sys_sound_enable_headphone_disconnect_check(enable_headphone_disconnect);
    enable_interpolation = true;
    device_opened = true;
    return 1;
}

void sound_cleanup(void)
{
    if (!initted) {
        return;
    }
    if (device_opened) {
        // Channels go first, while the mixer and the table that reset_channel() needs still exist.
        // This also releases sounds whose destruction was waiting for them to stop.
        for (int i = 1; i <= num_channels; i++) {
            reset_channel(&channels[i]);
        }
        sys_sound_cleanup();
        sound_mixer_cleanup();
        mutex_destroy(allocate_channel_mutex);
        allocate_channel_mutex = 0;
        free_channel_table();
    }
    num_channels = 0;
    device_opened = false;
    global_pause = false;
    initted = false;
}

void sound_set_interpolate(int enable)
{
    enable_interpolation = enable != 0;
}

float sound_get_latency(void)
{
    // A latency of 0 passed to the setter serves as a query.
    return device_opened ? sys_sound_set_latency(0) : 0.0f;
}

float sound_set_latency(float latency)
{
    if (!device_opened) {
        return 0.0f;
    }
    // Zero, negative and NaN values all become 0, the same argument sound_get_latency() uses to
    // ask for the current value.
    return sys_sound_set_latency(latency > 0 ? latency : 0.0f);
}

int sound_check_format(SoundFormat format)
{
    return device_opened && sound_decode_has_handler(format);
}

void sound_set_global_volume(float volume)
{
    if (device_opened && volume >= 0 && volume <= 15) {
        sound_mixer_set_base_volume(volume);
    }
}

void sound_enable_headphone_disconnect_check(void)
{
    // Kept as well as passed on, so that sound_open_device() can apply it to a device opened
    // later.
    enable_headphone_disconnect = true;
    sys_sound_enable_headphone_disconnect_check(1);
}

int sound_check_headphone_disconnect(void)
{
    return device_opened && sys_sound_check_headphone_disconnect();
}

void sound_acknowledge_headphone_disconnect(void)
{
    if (device_opened) {
        sys_sound_acknowledge_headphone_disconnect();
    }
}

void sound_update(void)
{
    if (!device_opened) {
        return;
    }
    for (int i = 1; i <= num_channels; i++) {
        Channel *ch = &channels[i];
        // A paused channel has been stopped in the mixer as well, so without the paused test it
        // would be taken for a finished one and lose its sound.
        if (ch->in_use && !ch->paused && !sound_mixer_status(ch->id)) {
            reset_channel(ch);
        }
    }
}

void sound_pause_all(void)
{
    if (!device_opened) {
        return;
    }
    for (int i = 1; i <= num_channels; i++) {
        if (channels[i].in_use) {
            // channel_pause is left alone, which lets sound_resume_all() tell these channels from
            // those paused one by one.
            channels[i].paused = 1;
            sound_mixer_stop(i);
        }
    }
    global_pause = true;
}

void sound_resume_all(void)
{
    if (!device_opened) {
        return;
    }
    global_pause = false;
    for (int i = 1; i <= num_channels; i++) {
        Channel *ch = &channels[i];
        // A channel that sound_pause() stopped stays silent until sound_resume() is called for it.
        if (ch->in_use && ch->paused && !ch->channel_pause) {
            sound_mixer_start(i);
            ch->paused = 0;
        }
    }
}

/*------------------------------ Sound objects ----------------------------*/

Sound *sound_create(void *data, int datalen, SoundFormat format, int reuse)
{
    // With reuse set the caller gives up the block whatever happens, so each failure has to free
    // it; without reuse the block is never touched.
    auto fail = [&]() -> Sound * {
        if (reuse) {
            mem_free(data);
        }
        return nullptr;
    };
    if (!data || datalen <= 0) {
        return fail();
    }
    if (format == SOUND_FORMAT_AUTODETECT) {
        format = sound_detect_format(data, datalen);
        if (format == SOUND_FORMAT_AUTODETECT) {
            return fail();
        }
    }
    Sound *sound = new_sound(format, datalen);
    if (!sound) {
        return fail();
    }
    if (reuse) {
        sound->data = data;
    } else {
        // Only the copying path gets here, so on failure the caller's block stays theirs and just
        // the new object is freed.
        sound->data = mem_alloc(datalen, 0, 0);
        if (!sound->data) {
            mem_free(sound);
            return nullptr;
        }
        std::memcpy(sound->data, data, static_cast<size_t>(datalen));
    }
    return sound;
}

Sound *sound_create_stream(SysFile *fh, int64_t dataofs, int datalen, SoundFormat format)
{
    if (!fh || datalen <= 0) {
        return nullptr;
    }
    if (format == SOUND_FORMAT_AUTODETECT) {
        uint8_t head[2048];
        // At most 2048 bytes are read, or the whole sound if shorter: a datalen of 500 asks for
        // 500. A short read counts as failure.
        const int want = std::min(datalen, static_cast<int>(sizeof(head)));
        if (!sys_file_seek(fh, dataofs, FILE_SEEK_SET) || sys_file_read(fh, head, want) != want) {
            return nullptr;
        }
        format = sound_detect_format(head, want);
        if (format == SOUND_FORMAT_AUTODETECT) {
            return nullptr;
        }
    }
    Sound *sound = new_sound(format, datalen);
    if (!sound) {
        return nullptr;
    }
    sound->is_file = 1;
    // The handle belongs to the sound only from here on; after any null return the caller still
    // has to close it.
    sound->fh = fh;
    sound->dataofs = dataofs;
    return sound;
}

namespace {

void get_audio_params(Sound *sound)
{
    if (sound->have_audio_params) {
        return;
    }
    // A decoder is opened without looping just to read the two values, which are then kept in the
    // sound. If it cannot be opened nothing is recorded, and the next query tries again.
    SoundDecodeHandle *decoder = open_decoder(sound, 0);
    if (!decoder) {
        return;
    }
    sound->stereo = sound_decode_is_stereo(decoder) != 0;
    sound->native_freq = sound_decode_native_freq(decoder);
    sound->have_audio_params = 1;
    sound_decode_close(decoder);
}

}  // namespace

int sound_is_stereo(Sound *sound)
{
    if (!sound) {
        return 0;
    }
    get_audio_params(sound);
    return sound->have_audio_params && sound->stereo;
}

int sound_native_freq(Sound *sound)
{
    if (!sound) {
        return 0;
    }
    get_audio_params(sound);
    return sound->have_audio_params ? sound->native_freq : 0;
}

void sound_set_loop(Sound *sound, int start, int len)
{
    // Only stored here. open_decoder() applies the points, so channels already playing keep the
    // loop they started with.
    if (sound && start >= 0 && len >= 0) {
        sound->loopstart = start;
        sound->looplen = len;
    }
}

void sound_destroy(Sound *sound)
{
    if (!sound) {
        return;
    }
    // A playing decoder may still read this data, so the release is left to the reset_channel()
    // call that brings the count to 0.
    if (sound->usage_counter > 0) {
        sound->free_on_stop = 1;
        return;
    }
    free_sound(sound);
}

/*-------------------------------- Channels -------------------------------*/

int sound_reserve_channel(void)
{
    if (!device_opened) {
        return 0;
    }
    int found = 0;
    mutex_lock(allocate_channel_mutex);
    for (int i = 1; i <= num_channels; i++) {
        if (!channels[i].reserved && !channels[i].in_use) {
            channels[i].reserved = 1;
            found = i;
            break;
        }
    }
    mutex_unlock(allocate_channel_mutex);
    return found;
}

void sound_free_channel(int channel)
{
    if (device_opened && channel >= 1 && channel <= num_channels) {
        // Does not stop the sound: a channel still playing joins the free search only once it is
        // reset.
        channels[channel].reserved = 0;
    }
}

int sound_play(Sound *sound, int channel, float volume, float pan, int loop)
{
    if (!sound || !play_args_ok(channel, volume, pan)) {
        return 0;
    }
    SoundDecodeHandle *decoder = open_decoder(sound, loop);
    if (!decoder) {
        return 0;
    }
    const int result = start_channel(decoder, channel, volume, pan);
    if (!result) {
        // start_channel() has not taken the decoder when it answers 0.
        sound_decode_close(decoder);
        return 0;
    }
    // Tied to the channel only after the start succeeded, so a failed play leaves the count
    // unchanged.
    channels[result].sound = sound;
    sound->usage_counter++;
    return result;
}

int sound_play_decoder(SoundDecodeHandle *decoder, int channel, float volume, float pan)
{
    if (!decoder || !play_args_ok(channel, volume, pan)) {
        return 0;
    }
    // The channel takes over the decoder on success; on a result of 0 it remains the caller's to
    // close.
    return start_channel(decoder, channel, volume, pan);
}

void sound_pause(int channel)
{
    Channel *ch = active_channel(channel);
    if (!ch) {
        return;
    }
    sound_mixer_stop(channel);
    ch->paused = 1;
    ch->channel_pause = 1;
}

void sound_resume(int channel)
{
    Channel *ch = active_channel(channel);
    if (!ch) {
        return;
    }
    // During a global pause this is all that happens: paused stays set, and sound_resume_all()
    // then starts the channel with the others.
    ch->channel_pause = 0;
    if (ch->paused && !global_pause) {
        sound_mixer_start(channel);
        ch->paused = 0;
    }
}

void sound_cut(int channel)
{
    if (Channel *ch = active_channel(channel)) {
        reset_channel(ch);
    }
}

void sound_fade(int channel, float time)
{
    if (!active_channel(channel)) {
        return;
    }
    if (time == 0) {
        sound_cut(channel);
    } else {
        sound_mixer_setfade(channel, 0, time, 1);
    }
}

void sound_adjust_volume(int channel, float new_volume, float time)
{
    // Written as negated comparisons so that NaN is refused along with negative values.
    if (!active_channel(channel) || !(new_volume >= 0) || !(time >= 0)) {
        return;
    }
    if (time == 0) {
        sound_mixer_setvol(channel, new_volume);
    } else {
        sound_mixer_setfade(channel, new_volume, time, 0);
    }
}

void sound_set_pan(int channel, float new_pan)
{
    if (active_channel(channel)) {
        sound_mixer_setpan(channel, new_pan);
    }
}

void sound_set_playback_rate(int channel, float new_rate)
{
    Channel *ch = active_channel(channel);
    if (!ch || !(new_rate >= 0)) {
        return;
    }
    // Beyond the int range the rate is held at the largest one.
    const double freq = std::nearbyint(static_cast<double>(sound_decode_native_freq(ch->decoder)) * new_rate);
    // The rate is a factor on the sound's own frequency: 44100 Hz at 1.5 gives 66150. At 48000 Hz
    // a factor of 50000 would give 2400000000, which does not fit an int, so the bound is tested
    // before the cast.
    sound_decode_set_decode_freq(ch->decoder, freq >= INT_MAX ? INT_MAX : static_cast<int>(freq));
}

void sound_set_flange(int channel, int enable, float period, float depth)
{
    Channel *ch = active_channel(channel);
    if (!ch || (enable && (!(period > 0) || !(depth >= 0)))) {
        return;
    }
    SoundFilterHandle *filter = nullptr;
    filter_lock_main(ch);
    sound_filter_close(ch->filter.load());
    ch->filter.store(nullptr);
    if (enable) {
        // Should the filter fail to open, null is stored and the channel plays on unfiltered.
        filter = sound_filter_open_flange(sound_decode_is_stereo(ch->decoder),
                                          static_cast<uint32_t>(playback_rate), period, depth);
        ch->filter.store(filter);
    }
    filter_unlock_main(ch);
}

void sound_set_filter(int channel, SoundFilterHandle *filter)
{
    Channel *ch = active_channel(channel);
    if (!ch) {
        // The filter is taken over in every case, so it is closed here when there is no channel to
        // carry it.
        sound_filter_close(filter);
        return;
    }
    exchange_filter(ch, filter);
}

void sound_enable_loop(int channel, int loop)
{
    if (Channel *ch = active_channel(channel)) {
        sound_decode_enable_loop(ch->decoder, loop);
    }
}

int sound_is_playing(int channel)
{
    return active_channel(channel) != nullptr;
}

float sound_playback_pos(int channel)
{
    Channel *ch = active_channel(channel);
    return ch ? sound_decode_get_position(ch->decoder) : 0.0f;
}

SoundDecodeHandle *sound_channel_decoder(int channel)
{
    Channel *ch = active_channel(channel);
    // The pointer is only lent: it dies when the channel is reset, for instance by sound_update()
    // after the sound ends.
    return ch ? ch->decoder : nullptr;
}
