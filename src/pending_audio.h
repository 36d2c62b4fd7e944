#pragma once

// What the audio stand-ins were handed, for the tests of their callers.

#include <string>
#include <vector>

namespace pending_audio {

struct SoundFile {
    std::string name;
    int size;
};

struct MusicStream {
    std::string name;
    int offset;
    int size;
};

extern std::vector<SoundFile> soundFiles;
extern std::vector<MusicStream> musicStreams;

}  // namespace pending_audio
