#pragma once

// Decoder handles: one per playing sound, whatever its format.  A handle reads
// a memory buffer, a byte range of a file (read ahead in the background) or
// nothing at all (custom decoders), follows the playback position across
// loops, and converts the decoder's rate to the output rate.

#include <cstdint>

#include <quarn/sound.h>

struct SysFile;
struct SoundDecodeInternal;

// Writes at most pcm_len samples and stores in *loop_offset_ret how many
// samples the position jumped back by looping; answers the count written
// (0 = nothing more).
typedef int SoundDecodeGetPCMFunc(SoundDecodeHandle *handle, int16_t *pcm_buffer,
                                  int pcm_len, int *loop_offset_ret);
typedef void SoundDecodeCloseFunc(SoundDecodeHandle *handle);
// Sets get_pcm, close, stereo, native_freq (and bitrate for data sources);
// may set loop_start, loop_length and private_.  Nonzero on success.
typedef int SoundDecodeOpenFunc(SoundDecodeHandle *handle);

struct SoundDecodeHandle {
    SoundDecodeGetPCMFunc *get_pcm;
    SoundDecodeCloseFunc *close;
    int stereo;
    int native_freq;
    int bitrate;      // bits per second of the stored data
    int loop_start;   // samples
    int loop_length;  // samples; 0 = from loop_start to the end
    void *custom_data;
    void *private_;   // the format decoder's own state
    SoundDecodeInternal *internal;
};

// The format of the first bytes of a sound, or SOUND_FORMAT_AUTODETECT when
// none is recognised.
SoundFormat sound_detect_format(const void *data, int len);

// Replaces the open function of WAV, MP3 or OGG (null removes it).
void sound_decode_set_handler(SoundFormat format, SoundDecodeOpenFunc *open_func);
int sound_decode_has_handler(SoundFormat format);

// The buffer must outlive the handle.
SoundDecodeHandle *sound_decode_open(SoundFormat format, const void *data, int datalen,
                                     int loop, int interpolate);
// Works on a duplicate of fh; the caller's handle is untouched.
SoundDecodeHandle *sound_decode_open_from_file(SoundFormat format, SysFile *fh, int64_t dataofs,
                                               int datalen, int loop, int interpolate);
SoundDecodeHandle *sound_decode_open_custom(SoundDecodeOpenFunc *open_func, void *data,
                                            int interpolate);

int sound_decode_is_stereo(SoundDecodeHandle *handle);
int sound_decode_native_freq(SoundDecodeHandle *handle);
void sound_decode_set_loop_points(SoundDecodeHandle *handle, int start, int length);
void sound_decode_enable_loop(SoundDecodeHandle *handle, int loop);
void sound_decode_set_decode_freq(SoundDecodeHandle *handle, int freq);
void sound_decode_set_output_freq(SoundDecodeHandle *handle, int freq);

// Fills exactly pcm_len samples, zeros after the end of the data; 0 when
// nothing at all could be produced.
int sound_decode_get_pcm(SoundDecodeHandle *handle, int16_t *pcm_buffer, int pcm_len);
float sound_decode_get_position(SoundDecodeHandle *handle);
void sound_decode_close(SoundDecodeHandle *handle);
