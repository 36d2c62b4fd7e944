#pragma once

// The sound object's record, shared with the engine's own tests.

#include <cstdint>

#include <quarn/sound-decode.h>
#include <quarn/sound.h>

struct SysFile;

struct Sound {
    uint16_t usage_counter;  // channels playing it
    uint8_t free_on_stop;    // destroyed while playing: freed by the last stop
    uint8_t is_file;
    SoundFormat format;      // never SOUND_FORMAT_AUTODETECT
    union {
        void *data;  // owned memory
        SysFile *fh; // owned file
    };
    int64_t dataofs;  // files only
    int datalen;
    int loopstart, looplen;  // samples; both -1 when not set
    uint8_t have_audio_params;
    uint8_t stereo;
    int native_freq;
};

// The channel callback that the mixer calls; handle is the channel.
int sound_decode_callback(void *handle, int16_t *pcm_buffer, int pcm_len);

// The decoder playing on a channel, or null; for tests.
SoundDecodeHandle *sound_channel_decoder(int channel);
