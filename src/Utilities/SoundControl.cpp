/*
 * Plays sound effects, loops whose loudness follows a count, and music playlists through the
 * zaudio library. OnInit has to succeed first; AddSoundFile and AddMusicStream then register raw
 * samples and streams, and ParseSoundFile ties them to names and starts the title playlist. A
 * track is a pair of streams, explore and combat, that run side by side in one mixer, so a change
 * of combat state is a crossfade. OnLoop must run regularly: it dispatches the callbacks that
 * advance the playlist and drop faded streams, and it counts down the gap between playlists.
 */
#include "Utilities/SoundControl.h"

#include <zaudio/zaudio.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

SoundControl SoundControl::Sounds;
int SoundControl::audioDevice = -1;
// Null means no recording. When it points to a list, PlaySoundMix appends the requested names to
// it.
std::vector<std::string> *SoundControl::playedSounds = nullptr;

namespace {

constexpr int MIX_RATE = 44100;
constexpr int MAX_PLAYBACKS = 12;
// Put in front of the file names in the sound definitions to form the keys under which
// AddMusicStream is expected to have stored the streams.
constexpr const char *MUSIC_PREFIX = "audio/music/";

std::string package_path()
{
    return FileHelper::getResourceFile("");
}

SoundControl::PackagePathSource package_path_source = package_path;

// Single-precision product truncated toward zero; a value no int holds gives
// INT_MIN, as the conversion instruction of the original platform does.
int truncate_level(float value)
{
    // The negated test sends NaN the same way as values out of range, since casting either to int
    // is undefined in C++.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return INT_MIN;
    return static_cast<int>(value);
}

// Leading decimal number as atoi reads it, held in the int range.
int read_count_or_level(const char *text)
{
    // A long may be wider than an int, so the result is clamped rather than cut. Text without a
    // leading number gives 0.
    const long v = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

using Track = std::pair<uint32_t, uint32_t>;

// The streams of a track, (0, 0) when there is no such track.
Track find_track(const std::map<std::string, Track> &tracks, const std::string &name)
{
    auto it = tracks.find(name);
    return it == tracks.end() ? Track{} : it->second;
}

// A missing node gives an empty string, which AddMusicTrack takes as "no combat stream". The
// explicit size is used because the value need not end in a zero.
std::string text_of(const rapidxml::xml_node<char> *n)
{
    return n ? std::string(n->value(), n->value_size()) : std::string();
}

}  // namespace

// A null source brings back the default path.
void SoundControl::SetPackagePathSource(PackagePathSource source)
{
    package_path_source = source ? source : package_path;
}

bool SoundControl::OnInit()
{
    // The levels are set before the library starts, so they are valid even if zaudio_init fails
    // and SettingsText can still save them. A music setting of 50 gives 0.5 * 7500 = 3750.
    musicVolume = truncate_level(static_cast<float>(Settings::GetMusic()) / 100.0f * 7500.0f);
    soundVolume = truncate_level(static_cast<float>(Settings::GetSound()) / 100.0f * 9000.0f);
    if (!zaudio_init(audioDevice, MIX_RATE)) {
        zarvel_log("BASS_Init: Failed to init BASS Library!\n");
        zarvel_log("BAS_INIT: %d\n", zaudio_error_code());
        return false;
    }
    musicMixer = zaudio_mixer_create(MIX_RATE, 2);
    // From here on the other methods may call the library; they test this flag first and do
    // nothing while it is false.
    library_initialized = true;
    zaudio_set_stream_volume(musicVolume);
    zaudio_set_sample_volume(soundVolume);
    currentMusic = -1;
    combatMusic = false;
    last_sync = 0;
    return true;
}

void SoundControl::OnCleanup()
{
    if (!library_initialized) return;
    zaudio_free();
    library_initialized = false;
}

// The level is stored even before OnInit, when settings are loaded early, and is passed to the
// library only once that is running.
void SoundControl::SetMusicVolume(float volume)
{
    musicVolume = truncate_level(7500.0f * volume);
    if (library_initialized) zaudio_set_stream_volume(musicVolume);
}

void SoundControl::SetSoundVolume(float volume)
{
    soundVolume = truncate_level(9000.0f * volume);
    if (library_initialized) zaudio_set_sample_volume(soundVolume);
}

// Inverse of SetMusicVolume, except that truncation may leave the result slightly lower than the
// value set.
float SoundControl::GetMusicVolume()
{
    return static_cast<float>(musicVolume) / 7500.0f;
}

float SoundControl::GetSoundVolume()
{
    return static_cast<float>(soundVolume) / 9000.0f;
}

void SoundControl::AddSoundFile(const std::string &name, const void *data, int size)
{
    if (!library_initialized) return;
    const uint32_t sample = zaudio_sample_load(data, size, MAX_PLAYBACKS);
    if (!sample) {
        zarvel_log("Bass Error While Loading: %d\n", zaudio_error_code());
        zarvel_log("couldn't load sound name = %s\n", name.c_str());
        return;
    }
    // The first 12 characters of the name are dropped, and the rest is the key that ParseSoundFile
    // looks up. A name of 12 characters or fewer ends under the empty key. This length has nothing
    // to do with MAX_PLAYBACKS.
    soundFileList[name.size() > 12 ? name.substr(12) : std::string()] = sample;
}

void SoundControl::AddMusicStream(const std::string &name, int offset, int size)
{
    if (!library_initialized) return;
    const std::string path = package_path_source();
    // The stream is a slice of the package file, given by its offset and size, not a file of its
    // own.
    const uint32_t stream = zaudio_stream_create_file(path.c_str(), static_cast<int64_t>(offset),
                                                      static_cast<int64_t>(size));
    // Stored even when it is 0, so AddMusicTrack finds the key and still builds a track. If that
    // leaves both streams at 0, SwitchTracks reports a bad track name.
    musicSampleList[name] = stream;
    if (!stream) {
        zarvel_log("Bass Error While Loading: %d\n", zaudio_error_code());
        zarvel_log("couldn't load music track = %s\n", name.c_str());
    }
}

// Both streams must have been registered before. An empty combat name gives combat stream 0, which
// means the track has no combat version, while a combat name that isn't found rejects the whole
// track. A name defined again replaces the earlier pair.
void SoundControl::AddMusicTrack(const std::string &name, const std::string &explore, const std::string &combat)
{
    if (!library_initialized) return;
    const std::string exploreKey = MUSIC_PREFIX + explore;
    auto e = musicSampleList.find(exploreKey);
    if (e == musicSampleList.end()) {
        zarvel_log("Couldn't find the track %s\n", exploreKey.c_str());
        return;
    }
    uint32_t combatStream = 0;
    if (!combat.empty()) {
        const std::string combatKey = MUSIC_PREFIX + combat;
        auto c = musicSampleList.find(combatKey);
        if (c == musicSampleList.end()) {
            zarvel_log("Couldn't find the track %s\n", combatKey.c_str());
            return;
        }
        combatStream = c->second;
    }
    musicStreams[name] = {e->second, combatStream};
}

bool SoundControl::DynamicTrack(const std::string &name)
{
    if (!library_initialized) return false;
    auto it = musicStreams.find(name);
    return it != musicStreams.end() && it->second.second != 0;
}

uint32_t SoundControl::PlaySoundMix(const std::string &name, float volume, bool loop)
{
    // Recorded before any check, so the list also holds names that were ignored, unknown or
    // requested without a running library.
    if (playedSounds) playedSounds->push_back(name);
    if (!library_initialized || ignoreSounds || name.empty()) return 0;
    auto it = soundEffectList.find(name);
    if (it == soundEffectList.end()) {
        zarvel_log("Sound name not found: %s\n", name.c_str());
        return 0;
    }
    const uint32_t channel = zaudio_sample_get_channel(it->second.sample);
    if (!channel) return 0;
    zaudio_channel_play(channel);
    // A volume of 0 or less doesn't mute the sound; it leaves the channel at the level it already
    // has.
    if (volume > 0) zaudio_channel_set_volume(channel, volume);
    return channel;
}

// Sets a loop's loudness from a count, starting and stopping it as needed. With a maximum of 4 and
// a sound level of 0.5, a count of 2 gives 2 * 0.5 / 4 = 0.25, and a count of 10 is capped at 4
// and gives 0.5.
void SoundControl::UpdateSoundLoop(const std::string &name, float count)
{
    if (!library_initialized || name.empty()) return;
    auto it = soundLoops.find(name);
    if (it == soundLoops.end()) return;  // an undefined loop has no count at which it sounds
    LoopableSound &loop = it->second;
    const float m = std::min(count, loop.maxCount);
    // Since m is never above maxCount, a positive m also means a positive maxCount, so the
    // division below can't be by zero.
    if (m > 0) {
        // A channel taken over by a later playback of the same sample is gone:
        // the loop is silent again and starts anew.
        if (!loop.currentChannels.empty() && zaudio_channel_is_active(loop.currentChannels.front()) == ZAUDIO_STOPPED) {
            loop.currentChannels.clear();
        }
        if (loop.currentChannels.empty()) {
            // Ignoring sounds keeps a silent loop from starting, but one that already runs still
            // has its volume updated.
            if (ignoreSounds) return;
            const uint32_t channel = PlaySoundMix(loop.sound, 1.0f, true);
            if (!channel) return;
            loop.currentChannels.push_back(channel);
        }
        auto effect = soundEffectList.find(loop.sound);
        const float volume = effect == soundEffectList.end() ? 0.0f : effect->second.volume;
        SetChannelVolume(loop.currentChannels.front(), m * volume / loop.maxCount);
    } else if (!loop.currentChannels.empty()) {
        StopChannel(loop.currentChannels.front(), 500);
        // The channel is forgotten as soon as its fade begins, so a positive count during the 500
        // ms asks for a fresh channel.
        loop.currentChannels.clear();
    }
}

// Runs on each OnLoop, so it acts only on a change: playing channels are paused and paused ones
// resumed, and repeated calls with the same state do nothing.
void SoundControl::PauseLoops(bool paused)
{
    if (!library_initialized) return;
    for (auto &[name, loop] : soundLoops) {
        if (!loop.muteDuringPause) continue;
        for (uint32_t channel : loop.currentChannels) {
            const int state = zaudio_channel_is_active(channel);
            if (state == ZAUDIO_PLAYING && paused) {
                zaudio_channel_pause(channel);
            } else if (state == ZAUDIO_PAUSED && !paused) {
                zaudio_channel_play(channel);
            }
        }
    }
}

// An unchanged list plays on, and with no list in place the new one starts at once. If the playing
// track heads the new list, only the list is swapped. Otherwise the old music fades and OnLoop
// starts the new list after a delay. An empty list ends the music, since SwitchTracks does nothing
// with it.
void SoundControl::StartPlaylist(const std::vector<std::string> &names)
{
    if (!library_initialized) return;
    if (!names.empty() && names == playlist) return;
    if (playlist.empty()) {
        musicDelay = -1.0f;
        currentMusic = -1;
        playlist = names;
        SwitchTracks();
        return;
    }
    if (currentMusic != -1 && !names.empty() && playlist[currentMusic] == names.front()) {
        // The track plays on, keeping the loop or end setting it started with.
        currentMusic = 0;
        playlist = names;
        return;
    }
    StopPlaylist(750);
    // OnLoop takes off 0.0625 times the speed factor per call, so at a factor of 1 the gap lasts
    // 2.0 / 0.0625 = 32 calls. Another change of list during the gap starts it again.
    musicDelay = 2.0f;
    currentMusic = -1;
    playlist = names;
}

void SoundControl::StopPlaylist(int fadeMs)
{
    if (!library_initialized) return;
    if (currentMusic != -1) {
        const Track track = find_track(musicStreams, playlist[currentMusic]);
        zaudio_channel_slide_volume(track.first, -1.0f, static_cast<uint32_t>(fadeMs));
        // Without removing the end callback, a track that reached its end during the fade would
        // call SwitchTracks.
        if (last_sync != 0) zaudio_channel_remove_sync(track.first, last_sync);
        // The streams stay in the mixer while they fade; MusicTrackAttrSlide takes them out
        // afterwards.
        zaudio_channel_set_sync(track.first, ZAUDIO_SYNC_SLIDE, MusicTrackAttrSlide, nullptr);
        if (track.second != 0) {
            zaudio_channel_slide_volume(track.second, -1.0f, static_cast<uint32_t>(fadeMs));
            zaudio_channel_set_sync(track.second, ZAUDIO_SYNC_SLIDE, MusicTrackAttrSlide, nullptr);
        }
    }
    // The index must go back to -1 together with the list, because other methods use it on
    // playlist without checking the range.
    currentMusic = -1;
    playlist.clear();
}

void SoundControl::SwitchTracks()
{
    if (!library_initialized || playlist.empty()) return;
    // Steps to the next entry and wraps around: with three tracks, 2 goes to 0, and -1 (nothing
    // playing) also gives 0.
    const int next = currentMusic < static_cast<int>(playlist.size()) - 1 ? currentMusic + 1 : 0;
    const std::string &name = playlist[next];
    // The mixer stands still while streams are exchanged and runs again once both new ones are in
    // place, which lets the pair start together.
    zaudio_channel_pause(musicMixer);
    const Track track = find_track(musicStreams, name);
    if (track.first == 0 && track.second == 0) {
        zarvel_log("Bad track name: %s\n", name.c_str());
        return;
    }
    if (currentMusic != -1) {
        const Track current = find_track(musicStreams, playlist[currentMusic]);
        if (!zaudio_mixer_remove(current.first)) zarvel_log("Couldn't remove track\n");
        if (current.second != 0 && !zaudio_mixer_remove(current.second)) zarvel_log("Couldn't remove combat track\n");
    }
    const bool single = playlist.size() == 1;
    zaudio_channel_rewind(track.first);
    if (single) {
        // A lone track loops by itself and needs no end callback. In a longer list the explore
        // stream's end calls SwitchTracks; the combat stream has no such callback.
        zaudio_channel_set_loop(track.first, 1);
        last_sync = 0;
    } else {
        zaudio_channel_set_loop(track.first, 0);
        last_sync = zaudio_channel_set_sync(track.first, ZAUDIO_SYNC_END, EndMusicTrack, nullptr);
    }
    if (!AddChannelToMixer(track.first)) zarvel_log("Failed to add track (%s)\n", name.c_str());
    if (track.second != 0) {
        zaudio_channel_rewind(track.second);
        if (!AddChannelToMixer(track.second)) zarvel_log("Failed to add track combat (%s)\n", name.c_str());
        zaudio_channel_set_loop(track.second, single ? 1 : 0);
    }
    // A track that starts during combat opens on its combat stream. Without one, the explore
    // stream plays at full level even in combat.
    SetChannelVolume(track.first, combatMusic && track.second != 0 ? 0.0f : 1.0f);
    if (track.second != 0) SetChannelVolume(track.second, combatMusic ? 1.0f : 0.0f);
    zaudio_channel_play(musicMixer);
    // Updated last, because the removal above needs the old index.
    currentMusic = next;
}

void SoundControl::StartCombat()
{
    if (!library_initialized || combatMusic) return;
    // Set even when no music plays or the track has no combat stream, so that the next
    // SwitchTracks picks the right levels.
    combatMusic = true;
    if (currentMusic == -1) return;
    const Track track = find_track(musicStreams, playlist[currentMusic]);
    if (track.second == 0) return;
    zaudio_channel_slide_volume(track.second, 1.0f, 2000);
    zaudio_channel_slide_volume(track.first, 0.0f, 2000);
}

void SoundControl::StopCombat()
{
    if (!library_initialized || !combatMusic) return;
    combatMusic = false;
    if (currentMusic == -1) return;
    const Track track = find_track(musicStreams, playlist[currentMusic]);
    if (track.second == 0) return;
    // The explore stream returns at 0.8, while SwitchTracks starts it at 1.0.
    zaudio_channel_slide_volume(track.first, 0.8f, 2000);
    zaudio_channel_slide_volume(track.second, 0.0f, 2000);
}

void SoundControl::OnLoop(bool paused)
{
    // The library's notifications run here, on the main thread, between frames.
    zaudio_dispatch_syncs();
    if (!library_initialized) return;
    PauseLoops(paused);
    // A value of 0 or less means no start is pending, and -1 is stored before SwitchTracks so that
    // the start happens once.
    if (musicDelay > 0) {
        const float left = musicDelay - CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
        if (left <= 0) {
            musicDelay = -1.0f;
            SwitchTracks();
        } else {
            musicDelay = left;
        }
    }
}

// Fades out the running loops and forgets their channels, so UpdateSoundLoop can start them anew.
// The music is left alone.
void SoundControl::Restart()
{
    if (!library_initialized) return;
    for (auto &[name, loop] : soundLoops) {
        for (uint32_t channel : loop.currentChannels) StopChannel(channel, 500);
        loop.currentChannels.clear();
    }
}

bool SoundControl::AddChannelToMixer(uint32_t stream)
{
    if (!library_initialized) return false;
    if (!zaudio_mixer_add(musicMixer, stream)) {
        zarvel_log("Couldn't add channel for a track, errorcode %d\n", zaudio_error_code());
        return false;
    }
    return true;
}

void SoundControl::StopChannel(uint32_t channel, float fadeMs)
{
    if (!library_initialized) return;
    if (fadeMs <= 0) {
        zaudio_channel_stop(channel);
    } else {
        // A float of 2^32 or more doesn't fit in 32 bits, so such a fade is held at the maximum
        // instead of being cast.
        const uint32_t ms = fadeMs < 4294967296.0f ? static_cast<uint32_t>(fadeMs) : UINT32_MAX;
        zaudio_channel_slide_volume(channel, -1.0f, ms);
    }
}

void SoundControl::SetChannelVolume(uint32_t channel, float volume)
{
    if (library_initialized) zaudio_channel_set_volume(channel, volume);
}

// Connects sound and track names to samples and streams loaded earlier, so AddSoundFile and
// AddMusicStream have to run first. The text must be writable and end in a zero, since RapidXML
// parses in place.
void SoundControl::ParseSoundFile(char *text, const std::string &fileName)
{
    if (!library_initialized) return;
    if (!text) {
        zarvel_log("Sound definitions %s not found\n", fileName.c_str());
        return;
    }
    // Declared before the document because the parsed nodes point into this buffer, which
    // therefore has to outlive them.
    std::vector<char> wrapped;
    if (!std::strstr(text, "<Zarvel>")) {
        const std::string prepared = PrepareDataDocument(text, fileName);
        wrapped.assign(prepared.begin(), prepared.end());
        wrapped.push_back('\0');
        text = wrapped.data();
    }
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, text, fileName);
    rapidxml::xml_node<char> *root = GetDataDocumentRoot(doc, fileName);
    if (!root) return;

    for (rapidxml::xml_node<char> *node = root->first_node(); node; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element) continue;
        const std::string name(node->name(), node->name_size());
        // The tag "music" is reserved for track lists. With any other element, the tag is the
        // sound's name and its text the file key.
        if (name == "music") {
            for (rapidxml::xml_node<char> *track = node->first_node(); track; track = track->next_sibling()) {
                if (track->type() != rapidxml::node_element) continue;
                rapidxml::xml_node<char> *trackName = track->first_node("name");
                rapidxml::xml_node<char> *explore = track->first_node("explore");
                if (!trackName || !explore) {
                    zarvel_log("Track without name or explore in %s\n", fileName.c_str());
                    continue;
                }
                AddMusicTrack(text_of(trackName), text_of(explore), text_of(track->first_node("combat")));
            }
            continue;
        }
        const std::string file(node->value(), node->value_size());
        auto sample = soundFileList.find(file);
        if (sample == soundFileList.end()) {
            zarvel_log("bad sound file in sounds.xml: %s\n", file.c_str());
            continue;
        }
        if (node->first_attribute("loop")) {
            LoopableSound loop;
            const rapidxml::xml_attribute<char> *count = node->first_attribute("count");
            // The count at which the loop reaches full loudness, 1 if the attribute is absent.
            loop.maxCount = count ? static_cast<float>(read_count_or_level(count->value())) : 1.0f;
            loop.sound = name;
            loop.muteDuringPause = true;
            soundLoops[name] = loop;
            ZaudioSampleInfo info;
            if (zaudio_sample_get_info(sample->second, &info)) {
                // The loop flag goes on the sample itself, which other names using the same file
                // share.
                info.flags |= ZAUDIO_LOOP;
                zaudio_sample_set_info(sample->second, &info);
            }
        }
        // Stays 0 without a volume attribute. UpdateSoundLoop multiplies by this level, so a loop
        // needs the attribute to be heard.
        float level = 0.0f;
        if (const rapidxml::xml_attribute<char> *volume = node->first_attribute("volume")) {
            // The attribute is a whole number of tenths: "7" gives 0.7, and "7.5" is read as 7 and
            // gives 0.7 as well.
            level = static_cast<float>(read_count_or_level(volume->value())) / 10.0f;
            ZaudioSampleInfo info;
            if (zaudio_sample_get_info(sample->second, &info)) {
                info.volume = level;
                zaudio_sample_set_info(sample->second, &info);
            }
        }
        soundEffectList[name] = SampleInfo{sample->second, level};
    }
    // Has to follow the parsing, which sets the flag to true for each loop. The index operator
    // adds an entry if the definitions had none.
    soundLoops["distress"].muteDuringPause = false;
    // Comes last because the title track must already be registered by the music section.
    StartPlaylist({"title"});
}

// Called from zaudio_dispatch_syncs in OnLoop when the explore stream of a longer playlist ends.
void EndMusicTrack(uint32_t sync, uint32_t channel, uint32_t data, void *user)
{
    SoundControl::Sounds.SwitchTracks();
}

void MusicTrackAttrSlide(uint32_t sync, uint32_t channel, uint32_t data, void *user)
{
    // Slide notices with other data values are ignored, and the stream stays in the mixer.
    if (data == 2 && !zaudio_mixer_remove(channel)) zarvel_log("Couldn't remove track after fadeout\n");
}
