#pragma once

// Sound effects and music.
class SoundControl {
public:
    static SoundControl Sounds;

    // Volumes from 0 to 1.
    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);
    float GetMusicVolume();
    float GetSoundVolume();
};
