// Audio output on SDL: one device opened for signed 16-bit stereo, whose
// callback pulls the software mixer.  SDL converts to whatever the device
// takes, so only the rate is left to the device.

#include "sysdep/sys-sound.h"

#include <cstring>

#include <SDL.h>

#include "sound/mixer.h"

namespace {

SDL_AudioDeviceID device;
bool sound_initted;
int sound_rate;
int buffer_samples;

void SDLCALL audio_callback(void *userdata, Uint8 *stream, int len)
{
    sound_mixer_get_pcm(reinterpret_cast<int16_t *>(stream), len / 4);
}

// The device whose name matches exactly, or null (the default) when none does.
const char *find_device(const char *device_name)
{
    if (!*device_name) {
        return nullptr;
    }
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; i++) {
        const char *name = SDL_GetAudioDeviceName(i, 0);
        if (name && std::strcmp(name, device_name) == 0) {
            return name;
        }
    }
    return nullptr;
}

}  // namespace

int sys_sound_init(const char *device_name)
{
    if (!device_name || sound_initted) {
        return 0;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 0;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audio_callback;
    SDL_AudioSpec have;
    device = SDL_OpenAudioDevice(find_device(device_name), 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0 || have.freq <= 0) {
        if (device) {
            SDL_CloseAudioDevice(device);
            device = 0;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    sound_rate = have.freq;
    buffer_samples = have.samples;
    sound_initted = true;
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

int sys_sound_playback_rate(void)
{
    return sound_rate;
}

// SDL's buffer size is fixed when the device opens, so a request cannot
// change it; the answer is the time one buffer takes to play.
float sys_sound_set_latency(float latency)
{
    if (!sound_initted || sound_rate <= 0) {
        return 0.0f;
    }
    return static_cast<float>(buffer_samples) / static_cast<float>(sound_rate);
}

void sys_sound_enable_headphone_disconnect_check(int enable)
{
}

int sys_sound_check_headphone_disconnect(void)
{
    return 0;
}

void sys_sound_acknowledge_headphone_disconnect(void)
{
}

void sys_sound_cleanup(void)
{
    if (!sound_initted) {
        return;
    }
    // Closing waits for a callback in progress, so the mixer is free after.
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound_initted = false;
}
