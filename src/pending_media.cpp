// Neutral answers of the media layer until it exists: no package data, no
// images, no cached texts to age, and volumes that are kept as given.
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

ResourceControl ResourceControl::GlobalResources;
SoundControl SoundControl::Sounds;

namespace {
float music_volume = 1.0f;
float sound_volume = 1.0f;
}

char *ResourceControl::LoadFile(const std::string &fileName)
{
    return nullptr;
}

GL_Texture *ResourceControl::GetImageId(const std::string &name)
{
    return nullptr;
}

void freetype::ageCache()
{
}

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
