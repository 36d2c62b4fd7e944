// Neutral answers of the audio layer until it exists: volumes are kept as
// given, and sound files and music streams are only recorded.
#include "pending_audio.h"

#include "Utilities/SoundControl.h"

SoundControl SoundControl::Sounds;

namespace pending_audio {
std::vector<SoundFile> soundFiles;
std::vector<MusicStream> musicStreams;
}  // namespace pending_audio

namespace {
float music_volume = 1.0f;
float sound_volume = 1.0f;
}  // namespace

void SoundControl::SetMusicVolume(float volume)
{
    music_volume = volume;
}

void SoundControl::SetSoundVolume(float volume)
{
    sound_volume = volume;
}

float SoundControl::GetMusicVolume()
{
    return music_volume;
}

float SoundControl::GetSoundVolume()
{
    return sound_volume;
}

void SoundControl::AddSoundFile(const std::string &name, const void *, int size)
{
    pending_audio::soundFiles.push_back({name, size});
}

void SoundControl::AddMusicStream(const std::string &name, int offset, int size)
{
    pending_audio::musicStreams.push_back({name, offset, size});
}
