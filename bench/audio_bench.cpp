// The game's audio library pulled offline for 20 s of output: two Ogg Vorbis
// music streams in one mixer, cross-faded every 2 s, and 24 effect playbacks
// (half of them looping) whose levels slide all the time.  The peer plays the
// same sources with the same level changes on the engine's software mixer,
// pulled offline the same way.  Both are timed by process CPU; the ratio is
// the peer's CPU over ours.  Peak memory shows that music is streamed.

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include <zaudio/zaudio.h>

#include "sound/decode.h"
#include "sound/mixer.h"
#include "sysdep/sys-files.h"

#include "sound_testdata.h"

namespace {

constexpr int RATE = 44100;
constexpr int SECONDS = 20;
constexpr int EFFECTS = 24;
constexpr int EFFECT_FILES = 4;
constexpr int BLOCK = 1024;
constexpr int FADE_FRAMES = 2 * RATE;

double process_cpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long peak_kib()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

std::string music(int index)
{
    soundtest::OggOptions opt;
    opt.channels = 2;
    opt.rate = RATE;
    const double f = 110.0 * (index + 2);
    return soundtest::ogg(static_cast<long>(RATE) * SECONDS, opt, [f](long frame, int channel) {
        const double t = static_cast<double>(frame) / RATE;
        return static_cast<float>(0.3 * std::sin(2 * M_PI * f * t) + 0.1 * std::sin(2 * M_PI * (f * 1.5 + channel) * t));
    });
}

// Effects are short WAV and Ogg files at the rates the game's own use.
std::string effect(int index)
{
    const int rate = index % 2 ? 22050 : 44100;
    const long frames = rate * (index + 1) / 2;
    if (index < 2) {
        soundtest::Samples s(static_cast<size_t>(frames));
        for (long i = 0; i < frames; i++) {
            s[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i) * (index + 1)));
        }
        soundtest::WavOptions opt;
        opt.rate = rate;
        return soundtest::wav(s, opt);
    }
    soundtest::OggOptions opt;
    opt.rate = rate;
    return soundtest::ogg(frames, opt, soundtest::sine_440);
}

// The level of effect i at block b: a triangle over 1 s, different per effect.
float effect_target(int i, int b)
{
    return (b / (RATE / BLOCK) + i) % 2 ? 0.2f : 0.8f;
}

long long checksum(const std::vector<int16_t> &out)
{
    long long sum = 0;
    for (size_t k = 0; k < out.size(); k += 97) {
        sum += out[k];
    }
    return sum;
}

long long run_ours(const std::string &package, const std::vector<std::pair<int64_t, int64_t>> &ranges,
                   const std::vector<std::string> &effects)
{
    zaudio_init(0, RATE);
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    uint32_t streams[2];
    for (int i = 0; i < 2; i++) {
        streams[i] = zaudio_stream_create_file(package.c_str(), ranges[i].first, ranges[i].second);
        zaudio_channel_set_volume(streams[i], i == 0 ? 1.0f : 0.0f);
        zaudio_mixer_add(mixer, streams[i]);
    }
    zaudio_channel_play(mixer);
    std::vector<uint32_t> channels;
    for (int i = 0; i < EFFECTS; i++) {
        const std::string &bytes = effects[static_cast<size_t>(i % EFFECT_FILES)];
        const uint32_t sample = zaudio_sample_load(bytes.data(), static_cast<int>(bytes.size()), 12);
        const uint32_t ch = zaudio_sample_get_channel(sample);
        zaudio_channel_set_loop(ch, i % 2);
        zaudio_channel_play(ch);
        channels.push_back(ch);
    }
    if (channels.back() == 0 || streams[1] == 0) {
        std::fprintf(stderr, "ours: cannot set up the sources\n");
        std::exit(1);
    }
    std::vector<int16_t> out(2 * BLOCK);
    long long sum = 0;
    const int blocks = RATE * SECONDS / BLOCK;
    for (int b = 0; b < blocks; b++) {
        if (b % (FADE_FRAMES / BLOCK) == 0) {
            const int on = (b / (FADE_FRAMES / BLOCK)) % 2;
            zaudio_channel_slide_volume(streams[on], 1.0f, 2000);
            zaudio_channel_slide_volume(streams[1 - on], 0.0f, 2000);
        }
        if (b % (RATE / BLOCK) == 0) {
            for (int i = 0; i < EFFECTS; i++) {
                zaudio_channel_slide_volume(channels[static_cast<size_t>(i)], effect_target(i, b), 1000);
            }
        }
        zaudio_render(out.data(), BLOCK);
        sum += checksum(out);
    }
    zaudio_free();
    return sum;
}

int decode_source(void *handle, int16_t *pcm, int len)
{
    return sound_decode_get_pcm(static_cast<SoundDecodeHandle *>(handle), pcm, len);
}

long long run_peer(SysFile *package, const std::vector<std::pair<int64_t, int64_t>> &ranges,
                   const std::vector<std::string> &effects)
{
    std::vector<SoundDecodeHandle *> decoders;
    for (int i = 0; i < 2 + EFFECTS; i++) {
        SoundDecodeHandle *h;
        if (i < 2) {
            h = sound_decode_open_from_file(SOUND_FORMAT_OGG, package, ranges[static_cast<size_t>(i)].first,
                                            static_cast<int>(ranges[static_cast<size_t>(i)].second), 0, 1);
        } else {
            const std::string &bytes = effects[static_cast<size_t>((i - 2) % EFFECT_FILES)];
            h = sound_decode_open(sound_detect_format(bytes.data(), static_cast<int>(bytes.size())), bytes.data(),
                                  static_cast<int>(bytes.size()), (i - 2) % 2, 1);
        }
        if (!h) {
            std::fprintf(stderr, "peer: cannot open source %d\n", i);
            std::exit(1);
        }
        sound_decode_set_output_freq(h, RATE);
        const int ch = i + 1;
        sound_mixer_setdata(ch, decode_source, h, sound_decode_is_stereo(h));
        sound_mixer_setvol(ch, i == 1 ? 0.0f : 1.0f);
        sound_mixer_start(ch);
        decoders.push_back(h);
    }
    std::vector<int16_t> out(2 * BLOCK);
    long long sum = 0;
    const int blocks = RATE * SECONDS / BLOCK;
    for (int b = 0; b < blocks; b++) {
        if (b % (FADE_FRAMES / BLOCK) == 0) {
            const int on = (b / (FADE_FRAMES / BLOCK)) % 2;
            sound_mixer_setfade(on + 1, 1.0f, 2.0f, 0);
            sound_mixer_setfade(2 - on, 0.0f, 2.0f, 0);
        }
        if (b % (RATE / BLOCK) == 0) {
            for (int i = 0; i < EFFECTS; i++) {
                sound_mixer_setfade(i + 3, effect_target(i, b), 1.0f, 0);
            }
        }
        sound_mixer_get_pcm(out.data(), BLOCK);
        sum += checksum(out);
    }
    for (size_t i = 0; i < decoders.size(); i++) {
        sound_mixer_reset(static_cast<int>(i) + 1);
        sound_decode_close(decoders[i]);
    }
    return sum;
}

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/zarvel-audio-bench.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    // Both music files in one file, as inside the package.
    const std::string package = (dir / "music.dat").string();
    std::vector<std::pair<int64_t, int64_t>> ranges;
    {
        std::string all = "package head";
        for (int i = 0; i < 2; i++) {
            const std::string m = music(i);
            ranges.push_back({static_cast<int64_t>(all.size()), static_cast<int64_t>(m.size())});
            all += m;
        }
        std::ofstream(package, std::ios::binary) << all;
    }
    std::vector<std::string> effects;
    for (int i = 0; i < EFFECT_FILES; i++) {
        effects.push_back(effect(i));
    }

    thread_init();
    sys_file_init();
    time_init();

    const long before = peak_kib();
    run_ours(package, ranges, effects);  // warm-up pass
    const double ours_start = process_cpu();
    const long long ours_sum = run_ours(package, ranges, effects);
    const double ours = process_cpu() - ours_start;
    const long ours_peak = peak_kib();

    if (!sound_mixer_init(2 + EFFECTS, RATE)) {
        std::fprintf(stderr, "mixer init failed\n");
        return 1;
    }
    SysFile *fh = sys_file_open(package.c_str());
    run_peer(fh, ranges, effects);  // warm-up pass
    const double peer_start = process_cpu();
    const long long peer_sum = run_peer(fh, ranges, effects);
    const double peer = process_cpu() - peer_start;
    sys_file_close(fh);
    sound_mixer_cleanup();

    sys_file_cleanup();
    thread_cleanup();
    fs::remove_all(dir);

    std::printf("sources: 2 Ogg music streams (%d s stereo %d Hz, %lld bytes) cross-fading every 2 s, "
                "%d effects (half looping) sliding every 1 s\n",
                SECONDS, RATE, static_cast<long long>(ranges[0].second + ranges[1].second), EFFECTS);
    std::printf("peak memory: %ld KiB before, %ld KiB after ours\n", before, ours_peak);
    std::printf("ours (zaudio, device 0): %.3f s CPU (checksum %lld)\n", ours, ours_sum);
    std::printf("peer (engine mixer offline): %.3f s CPU (checksum %lld)\n", peer, peer_sum);
    std::printf("ratio: %.3f\n", peer / ours);
    return 0;
}
