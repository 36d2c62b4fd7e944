#pragma once

// The platform's audio output: one device playing 16-bit stereo, fed by
// pulling the software mixer from the output's own thread.

// device_name "" opens the system's default device.  Fails for a null name
// or when already started.
int sys_sound_init(const char *device_name);
// The output rate in Hz fixed when the device opened.
int sys_sound_playback_rate(void);
// Asks for a new latency (seconds; <= 0 only asks) and answers the latency
// in effect.
float sys_sound_set_latency(float latency);
void sys_sound_enable_headphone_disconnect_check(int enable);
int sys_sound_check_headphone_disconnect(void);
void sys_sound_acknowledge_headphone_disconnect(void);
void sys_sound_cleanup(void);
