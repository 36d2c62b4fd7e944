#pragma once

#include <string>

// Sound effects and music.
class SoundControl {
public:
    static SoundControl Sounds;

    // Volumes from 0 to 1.
    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);
    float GetMusicVolume();
    float GetSoundVolume();

    // A sound effect file of the package (its full name, bytes and byte count).
    void AddSoundFile(const std::string &name, const void *data, int size);
    // A music track stored uncompressed at that byte offset and size inside
    // the package file, streamed from there.
    void AddMusicStream(const std::string &name, int offset, int size);
};
