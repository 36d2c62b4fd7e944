// Feeds arbitrary bytes to the sound definition reader, with a few sound
// files and one music file loaded, then plays what it defined.  A document
// the parser rejects reaches the fatal hook, which unwinds back here.
#include "Utilities/SoundControl.h"
#include "Utilities/XmlDocument.h"

#include <quarn/thread.h>
#include <zaudio/zaudio.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sysdep/sys-files.h"

#include "xml_fuzz.h"

using namespace xmlfuzz;

namespace {

// A mono 16-bit WAV of `frames` frames of one value.
std::string wav(int frames, int16_t value)
{
    // Writes the low byte first, so le(44100, 2) would give 0x44 then 0xAC; the caller keeps v
    // within the given number of bytes.
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string samples;
    for (int i = 0; i < frames; i++) samples += le(static_cast<uint16_t>(value), 2);
    // At 22050 frames a second and 2 bytes a frame, the byte rate is 44100.
    const std::string fmt = "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2);
    const std::string body = "WAVE" + fmt + "data" + le(static_cast<uint32_t>(samples.size()), 4) + samples;
    // The RIFF size leaves out its own 8-byte header: 500 frames give a body of 4 + 24 + 8 + 1000
    // = 1036 bytes and a file of 1044.
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string music_path()
{
    return "sounddefs_music.wav";
}

SoundControl &start()
{
    require(thread_init() && sys_file_init());
    SoundControl &sc = SoundControl::Sounds;
    SoundControl::audioDevice = 0;
    SoundControl::SetPackagePathSource(music_path);
    require(sc.OnInit());
    // atexit takes a plain function pointer, so the lambda captures nothing and reaches the global
    // object; sound is cleaned up before the file layer it was started on.
    std::atexit([] {
        SoundControl::Sounds.OnCleanup();
        sys_file_cleanup();
    });
    const std::string music = wav(2000, 300);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the tracks are added.
    std::ofstream(music_path(), std::ios::binary) << music;
    sc.AddMusicStream("audio/music/a.ogg", 0, static_cast<int>(music.size()));
    sc.AddMusicStream("audio/music/b.ogg", 0, static_cast<int>(music.size()));
    for (const char *name : {"a.wav", "b.wav", "loop.wav"}) {
        const std::string bytes = wav(500, 1000);
        sc.AddSoundFile(std::string("audio/waves/") + name, bytes.data(), static_cast<int>(bytes.size()));
    }
    return sc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Set up on the first input only, so the state an earlier input left has to be reset below.
    static SoundControl &sc = start();
    SetXmlFatalHook(reject);
    sc.StopPlaylist(0);
    sc.Restart();
    sc.soundEffectList.clear();
    sc.soundLoops.clear();
    sc.musicStreams.clear();
    sc.combatMusic = false;
    sc.musicDelay = -1.0f;

    // The input has no terminator and is const; the copy is writable and, for an empty input,
    // still holds one zero byte.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    try {
        sc.ParseSoundFile(text.data(), "data/sounds.xml");
    } catch (const RejectedDocument &) {
        return 0;
    }

    for (auto &[name, loop] : sc.soundLoops) {
        // "distress" exists even when no definition made it, playing nothing.
        require((loop.sound == name || (name == "distress" && loop.sound.empty())) && loop.currentChannels.empty());
        sc.UpdateSoundLoop(name, 2.0f);
        require(loop.currentChannels.size() <= 1);
    }
    for (const auto &[name, effect] : sc.soundEffectList) {
        require(effect.sample != 0);
        sc.PlaySoundMix(name, 0.0f, false);
    }
    // Stays empty when the document defines no music, so the playlist is also started with no
    // tracks.
    std::vector<std::string> tracks;
    for (const auto &[name, streams] : sc.musicStreams) {
        require(streams.first != 0);
        tracks.push_back(name);
    }
    sc.StartPlaylist(tracks);
    sc.StartCombat();
    std::vector<int16_t> out(2 * 3000);
    zaudio_render(out.data(), 3000);
    // The flag is true on even passes, including the last (i = 32), so the closing OnLoop(false)
    // is one more change.
    for (int i = 0; i < 33; i++) sc.OnLoop(i % 2 == 0);
    zaudio_render(out.data(), 3000);
    sc.OnLoop(false);
    return 0;
}
