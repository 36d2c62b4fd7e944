#pragma once

// Parameter files of sfxgen.  One item per block:
//
//   sound waves/doorOpen.wav            an effect; `loop 2.0` after the name makes a
//   layer wave=square freq=300:150 ...  seamless loop of that many seconds
//   music music/title.ogg tempo=84 bars=16 root=45 scale=minor chords=0,5,3,4 parts=pad,bass seed=3
//
// Layer keys: wave (sine square saw triangle noise), freq (A or A:B Hz), start,
// len, attack, release, decay, vol, lowpass, vib (rate:depth), duty, repeat (n:gap).
// Blank lines and lines starting with '#' are ignored.

#include <string>
#include <vector>

#include "synth.h"

namespace sfxgen {

struct SoundFile {
    std::vector<Effect> effects;
    std::vector<Music> music;
};

// Parses the text of one parameter file; false with "file:line: message" on error.
bool parse_sound_file(const std::string &text, const std::string &file_name, SoundFile *out, std::string *error);

}  // namespace sfxgen
