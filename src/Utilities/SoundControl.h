#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The game's one audio manager: sound effects played from samples loaded at
// start-up, looping sounds whose level follows a count, and music tracks
// (an explore and an optional combat stream in step in one mixer) played
// from a playlist.  Everything runs on the main thread; the library's
// notifications are run by OnLoop.  When the library fails to start, all
// but the volume setters and getters do nothing.
class SoundControl {
public:
    struct SampleInfo {
        uint32_t sample = 0;
        float volume = 0.0f;  // the definition's level; the full level of its loop
    };

    struct LoopableSound {
        float maxCount = 1.0f;
        std::vector<uint32_t> currentChannels;  // empty while silent, else the one channel
        std::string sound;
        bool muteDuringPause = true;
    };

    static constexpr int MAX_MUSIC_VOLUME = 7500;
    static constexpr int MAX_SOUND_VOLUME = 9000;

    static SoundControl Sounds;

    bool OnInit();
    void OnCleanup();

    // Volumes from 0 to 1.
    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);
    float GetMusicVolume();
    float GetSoundVolume();

    void AddSoundFile(const std::string &name, const void *data, int size);
    void AddMusicStream(const std::string &name, int offset, int size);
    void AddMusicTrack(const std::string &name, const std::string &explore, const std::string &combat);
    bool DynamicTrack(const std::string &name);

    // The channel, or 0 when nothing plays; volume <= 0 keeps the effect's own level.
    uint32_t PlaySoundMix(const std::string &name, float volume, bool loop);
    void UpdateSoundLoop(const std::string &name, float count);
    void PauseLoops(bool paused);

    void StartPlaylist(const std::vector<std::string> &names);
    void StopPlaylist(int fadeMs);
    void SwitchTracks();
    void StartCombat();
    void StopCombat();

    void OnLoop(bool paused);
    void Restart();

    bool AddChannelToMixer(uint32_t stream);
    void StopChannel(uint32_t channel, float fadeMs);
    void SetChannelVolume(uint32_t channel, float volume);

    // Reads one sound definition document; text is parsed in place.
    void ParseSoundFile(char *text, const std::string &fileName);

    // Where music streams are read from; tests point it at a file of their
    // own.  Null restores the package file.
    using PackagePathSource = std::string (*)();
    static void SetPackagePathSource(PackagePathSource source);
    // The output device OnInit opens: -1 the system's; tests use 0 (none)
    // and pull the mix themselves.
    static int audioDevice;
    // Tests point this at a list to hear what was asked for: every name
    // handed to PlaySoundMix is appended, whether or not the library runs.
    // The game never sets it.
    static std::vector<std::string> *playedSounds;

    bool library_initialized = false;
    int currentMusic = -1;
    bool combatMusic = false;
    int musicVolume = MAX_MUSIC_VOLUME;
    int soundVolume = MAX_SOUND_VOLUME;
    float musicDelay = -1.0f;
    std::map<std::string, std::pair<uint32_t, uint32_t>> musicStreams;
    std::vector<std::string> playlist;
    std::map<std::string, uint32_t> soundFileList;
    std::map<std::string, SampleInfo> soundEffectList;
    std::map<std::string, uint32_t> musicSampleList;
    std::map<std::string, LoopableSound> soundLoops;
    bool ignoreSounds = false;
    uint32_t last_sync = 0;
    uint32_t musicMixer = 0;
};

// The library's notification procs (the user pointer is always null).
void EndMusicTrack(uint32_t sync, uint32_t channel, uint32_t data, void *user);
void MusicTrackAttrSlide(uint32_t sync, uint32_t channel, uint32_t data, void *user);
