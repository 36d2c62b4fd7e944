// The Windows audio output, until its layer exists: everything answers as on
// a machine without sound devices.

#include "sysdep/sys-sound.h"

/*---------------------------- Audio output ------------------------------*/

int sys_sound_init(const char *)
{
    return 0;
}

int sys_sound_playback_rate(void)
{
    return 0;
}

float sys_sound_set_latency(float)
{
    return 0.0f;
}

void sys_sound_enable_headphone_disconnect_check(int)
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
}
