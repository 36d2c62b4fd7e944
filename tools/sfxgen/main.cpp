// sfxgen: synthesises sound effects (WAV) and music loops (Ogg Vorbis) from
// parameter files.  Every item is written below OUTDIR under the name its block
// gives; each run rewrites them all.
//
//   sfxgen OUTDIR FILE.sfx...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "encode.h"
#include "sfxfile.h"

namespace {

int fail(const std::string &message)
{
    std::fprintf(stderr, "sfxgen: %s\n", message.c_str());
    return 1;
}

// Item names may hold directories, as in waves/doorOpen.wav, so the parent of the full path is
// created before writing. The error code decides, since create_directories returns false for a
// directory that already exists.
bool prepare(const std::filesystem::path &path, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) *error = path.parent_path().string() + ": " + ec.message();
    return !ec;
}

}  // namespace

// Returns 2 for wrong usage and 1 at the first failure. Each parameter file is parsed whole before
// its items are rendered, so a syntax error keeps that file's items from being written, while
// output from earlier files stays on disk.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("Usage: sfxgen OUTDIR FILE.sfx...\n", stderr);
        return 2;
    }
    const std::filesystem::path out_dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) return fail(std::string(argv[i]) + ": cannot open");
        std::stringstream text;
        text << in.rdbuf();
        sfxgen::SoundFile file;
        std::string error;
        if (!sfxgen::parse_sound_file(text.str(), argv[i], &file, &error)) return fail(error);
        for (const sfxgen::Effect &effect : file.effects) {
            const std::filesystem::path path = out_dir / effect.name;
            // prepare must come first, as fopen does not create directories; the short circuit
            // also keeps its error message from being overwritten.
            if (!prepare(path, &error) ||
                !sfxgen::write_wav(path.string(), sfxgen::render_effect(effect), effect.rate, &error)) {
                return fail(error);
            }
        }
        for (const sfxgen::Music &music : file.music) {
            const std::filesystem::path path = out_dir / music.name;
            if (!prepare(path, &error) ||
                !sfxgen::write_ogg(path.string(), sfxgen::render_music(music), music.rate, &error)) {
                return fail(error);
            }
        }
    }
    return 0;
}
