// The game's audio library pulled offline for 20 s of output: two Ogg Vorbis
// music streams in one mixer, cross-faded every 2 s, and 24 effect playbacks
// (half of them looping) whose levels slide all the time.  Two peers play
// the same sources with the same level changes:
//   - the plainest outside code: libvorbisfile's own decoder streaming the
//     music, the effects decoded whole once (WAV read as it lies), and a
//     plain loop summing in float with a linear ramp per frame and a linear
//     rate conversion.  The ratio is against this one.
//   - the engine's own software mixer (our code too, kept apart from the
//     faster loop), pulled offline the same way, which says what zaudio
//     gains over it.
// All are timed by process CPU, in turns; a ratio is the peer's CPU over
// ours.  Peak memory shows that music is streamed.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include <zaudio/zaudio.h>

#include "sound/decode.h"
#include "sound/mixer.h"
#include "sysdep/sys-files.h"

#include "sound_testdata.h"

#include "bench_compare.h"

namespace {

constexpr int RATE = 44100;
constexpr int SECONDS = 20;
constexpr int EFFECTS = 24;
constexpr int EFFECT_FILES = 4;
// Level changes fall on block edges. One second is 44100 / 1024 = 43 whole blocks and a fade 88200
// / 1024 = 86, so each new change comes slightly before the last one has run its full time.
constexpr int BLOCK = 1024;
constexpr int FADE_FRAMES = 2 * RATE;
constexpr int ROUNDS = 5;

// Counts the CPU time of all the process's threads, so work moved to a helper thread is still
// charged to the side that caused it.
double process_cpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Linux gives this figure in KiB. It is a high-water mark that never falls, so main must read it
// before the peers run.
long peak_kib()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Stream 0 has tones at 220 and 330 Hz, stream 1 at 330 and 495 Hz. The right channel's second
// tone is 1 Hz higher, so the two channels differ. The sum stays within 0.4.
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
    // Lengths are 0.5, 1, 1.5 and 2 s for indexes 0 to 3: index 3 has 22050 * 4 / 2 = 44100 frames
    // at 22050 Hz.
    const long frames = rate * (index + 1) / 2;
    // The first two are WAV and the other two Ogg, so each format comes at both rates.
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
    // The target flips every 43 blocks, and neighbouring effects move in opposite directions.
    // Effect 0 heads for 0.8 from block 0 and for 0.2 from block 43, while effect 1 does the
    // reverse.
    return (b / (RATE / BLOCK) + i) % 2 ? 0.2f : 0.8f;
}

long long checksum(const std::vector<int16_t> &out)
{
    long long sum = 0;
    // The stride of 97 is odd, so the samples taken alternate between left and right. A block of
    // 2048 values gives 22 of them, which keeps the cost small next to the mixing.
    for (size_t k = 0; k < out.size(); k += 97) {
        sum += out[k];
    }
    return sum;
}

// The 20 s of output block by block: the music cross-fades to stream `on`
// every 2 s, the effects slide every second.  Answers a checksum of the
// output so that nothing is optimised away.
template <typename Fade, typename Slide, typename Pull>
long long drive(Fade fade, Slide slide, Pull pull)
{
    std::vector<int16_t> out(2 * BLOCK);
    long long sum = 0;
    // Rounds down to 861 blocks, or 881,664 frames, just under the 882,000 that each music stream
    // is made with.
    const int blocks = RATE * SECONDS / BLOCK;
    for (int b = 0; b < blocks; b++) {
        // Level changes are made before the block is pulled, so they take effect from its first
        // frame. The first fade, at block 0, favours stream 0, which the callers start at full
        // level.
        if (b % (FADE_FRAMES / BLOCK) == 0) {
            fade((b / (FADE_FRAMES / BLOCK)) % 2);
        }
        if (b % (RATE / BLOCK) == 0) {
            for (int i = 0; i < EFFECTS; i++) {
                slide(i, effect_target(i, b));
            }
        }
        pull(out.data());
        sum += checksum(out);
    }
    return sum;
}

// One whole pass, from zaudio_init to zaudio_free, so a timed run includes loading the sources and
// tearing down as well as mixing.
long long run_ours(const std::string &package, const std::vector<std::pair<int64_t, int64_t>> &ranges,
                   const std::vector<std::string> &effects)
{
    zaudio_init(0, RATE);
    const uint32_t mixer = zaudio_mixer_create(RATE, 2);
    uint32_t streams[2];
    for (int i = 0; i < 2; i++) {
        streams[i] = zaudio_stream_create_file(package.c_str(), ranges[i].first, ranges[i].second);
        // Stream 1 starts silent, ready for the first fade, which goes to stream 0.
        zaudio_channel_set_volume(streams[i], i == 0 ? 1.0f : 0.0f);
        zaudio_mixer_add(mixer, streams[i]);
    }
    zaudio_channel_play(mixer);
    std::vector<uint32_t> channels;
    for (int i = 0; i < EFFECTS; i++) {
        // The 24 playbacks take the four files in turn, and each loads its own sample from the
        // bytes.
        const std::string &bytes = effects[static_cast<size_t>(i % EFFECT_FILES)];
        const uint32_t sample = zaudio_sample_load(bytes.data(), static_cast<int>(bytes.size()), 12);
        const uint32_t ch = zaudio_sample_get_channel(sample);
        // Odd-numbered effects loop, as they do in both peers.
        zaudio_channel_set_loop(ch, i % 2);
        zaudio_channel_play(ch);
        channels.push_back(ch);
    }
    if (channels.back() == 0 || streams[1] == 0) {
        std::fprintf(stderr, "ours: cannot set up the sources\n");
        std::exit(1);
    }
    const long long sum = drive(
        [&](int on) {
            zaudio_channel_slide_volume(streams[on], 1.0f, 2000);
            zaudio_channel_slide_volume(streams[1 - on], 0.0f, 2000);
        },
        [&](int i, float target) { zaudio_channel_slide_volume(channels[static_cast<size_t>(i)], target, 1000); },
        [](int16_t *out) { zaudio_render(out, BLOCK); });
    zaudio_free();
    return sum;
}

// Lets the mixer pull from a decoder: the handle is the pointer that run_peer registers along with
// this function.
int decode_source(void *handle, int16_t *pcm, int len)
{
    return sound_decode_get_pcm(static_cast<SoundDecodeHandle *>(handle), pcm, len);
}

// Source i plays on mixer channel i + 1: the music on channels 1 and 2, the effects on 3 to 26.
// The fades in the callbacks below depend on this numbering.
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
        // Brings every source to the mixer's rate, since half of the effect files are at 22050 Hz.
        sound_decode_set_output_freq(h, RATE);
        const int ch = i + 1;
        sound_mixer_setdata(ch, decode_source, h, sound_decode_is_stereo(h));
        sound_mixer_setvol(ch, i == 1 ? 0.0f : 1.0f);
        sound_mixer_start(ch);
        decoders.push_back(h);
    }
    const long long sum = drive(
        [](int on) {
            // For on = 0 channel 1 rises and channel 2 falls; for on = 1 it is the other way
            // round. Times here are in seconds, where zaudio takes milliseconds.
            sound_mixer_setfade(on + 1, 1.0f, 2.0f, 0);
            sound_mixer_setfade(2 - on, 0.0f, 2.0f, 0);
        },
        [](int i, float target) { sound_mixer_setfade(i + 3, target, 1.0f, 0); },
        [](int16_t *out) { sound_mixer_get_pcm(out, BLOCK); });
    for (size_t i = 0; i < decoders.size(); i++) {
        // The channel still refers to its decoder, so it is reset before that decoder is closed.
        sound_mixer_reset(static_cast<int>(i) + 1);
        sound_decode_close(decoders[i]);
    }
    return sum;
}

// The outside peer's Ogg input: a byte range of an open file, or bytes in memory.
struct ByteRange {
    // A descriptor of 0 or more selects the file; otherwise the data comes from bytes. The
    // position counts from start and stays between 0 and length.
    int fd = -1;
    const char *bytes = nullptr;
    int64_t start = 0, length = 0, pos = 0;
};

// Follows fread: answers the number of whole items read, and 0 at the end of the range. A failed
// read also answers 0.
size_t range_read(void *ptr, size_t size, size_t count, void *source)
{
    auto *r = static_cast<ByteRange *>(source);
    const size_t want = std::min<size_t>(size * count, static_cast<size_t>(r->length - r->pos));
    size_t got = want;
    if (r->fd >= 0) {
        // pread leaves the descriptor's own offset alone, so both music streams can share one
        // descriptor while each keeps its own position.
        const ssize_t n = pread(r->fd, ptr, want, static_cast<off_t>(r->start + r->pos));
        got = n > 0 ? static_cast<size_t>(n) : 0;
    } else {
        std::memcpy(ptr, r->bytes + r->pos, want);
    }
    r->pos += static_cast<int64_t>(got);
    return size ? got / size : 0;
}

// Positions are relative to the range, so seeking to the end lands at the end of this stream and
// not of the whole file. A target outside the range is refused and the position kept.
int range_seek(void *source, ogg_int64_t offset, int whence)
{
    auto *r = static_cast<ByteRange *>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->pos : r->length;
    if (base + offset < 0 || base + offset > r->length) return -1;
    r->pos = base + offset;
    return 0;
}

long range_tell(void *source) { return static_cast<long>(static_cast<ByteRange *>(source)->pos); }

// With no close callback, ov_clear leaves the source open. The package's descriptor belongs to
// main and serves every pass.
const ov_callbacks RANGE_CALLBACKS = {range_read, range_seek, nullptr, range_tell};

// A level moving linearly to its target, frame by frame.
struct Ramp {
    float level = 0, step = 0;
    long left = 0;
    void slide(float target, int ms)
    {
        // At least one frame, so the division below is always valid. The step starts from the
        // present level, so a slide that interrupts another makes no jump. From 0 to 1 in 2000 ms
        // is 88,200 frames of 1/88200 each.
        left = std::max(1L, static_cast<long>(RATE) * ms / 1000);
        step = (target - level) / static_cast<float>(left);
    }
    float next()
    {
        // When the count runs out the step becomes zero, and the level holds until the next slide.
        if (left > 0 && --left == 0) step = 0;
        return level += step;
    }
};

// An effect decoded whole: frames of one channel, and its rate.
struct Decoded {
    std::vector<float> frames;
    int rate = 0;
};

// Answers a Decoded with no frames if the Ogg data can't be opened or a WAV has no samples;
// run_plain checks for that.
Decoded decode_effect(const std::string &bytes)
{
    Decoded d;
    if (bytes.compare(0, 4, "RIFF") == 0) {
        // RIFF chunks after the 12-byte head: the format's rate, then 16-bit mono data.
        for (size_t at = 12; at + 8 <= bytes.size();) {
            uint32_t size;
            std::memcpy(&size, &bytes[at + 4], 4);
            const std::string id = bytes.substr(at, 4);
            // The rate lies 4 bytes into the chunk's body, which itself begins after the 8-byte
            // chunk header, hence 12.
            if (id == "fmt ") std::memcpy(&d.rate, &bytes[at + 12], 4);
            if (id == "data") {
                // Bounded both by the size the chunk declares and by the bytes present, so a size
                // that is too large can't read past the string.
                for (size_t k = at + 8; k + 2 <= at + 8 + size && k + 2 <= bytes.size(); k += 2) {
                    int16_t v;
                    std::memcpy(&v, &bytes[k], 2);
                    d.frames.push_back(v / 32768.0f);
                }
            }
            // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
            at += 8 + size + (size & 1);
        }
        return d;
    }
    // The decoder keeps the address of this range, so it has to outlive the ov_clear below.
    ByteRange in;
    in.bytes = bytes.data();
    in.length = static_cast<int64_t>(bytes.size());
    OggVorbis_File vf;
    if (ov_open_callbacks(&in, &vf, nullptr, 0, RANGE_CALLBACKS) != 0) return d;
    d.rate = static_cast<int>(ov_info(&vf, -1)->rate);
    float **pcm;
    int section;
    // Zero means the end and a negative answer an error; both stop the loop with the frames
    // gathered so far.
    for (long got; (got = ov_read_float(&vf, &pcm, 4096, &section)) > 0;) {
        // Copied at once, because the decoder owns these buffers and reuses them. Only the first
        // channel is kept, as the effects are mono.
        d.frames.insert(d.frames.end(), pcm[0], pcm[0] + got);
    }
    ov_clear(&vf);
    return d;
}

// Decodes the effects afresh on every pass, so their decoding counts in this peer's time, as its
// opening of the music does.
long long run_plain(int package, const std::vector<std::pair<int64_t, int64_t>> &ranges,
                    const std::vector<std::string> &effects)
{
    // Each decoder holds the address of its neighbouring ByteRange, so these stay in a fixed array
    // and are never moved or copied.
    struct Music {
        ByteRange in;
        OggVorbis_File vf;
        Ramp gain;
    } music[2];
    for (int i = 0; i < 2; i++) {
        music[i].in.fd = package;
        music[i].in.start = ranges[static_cast<size_t>(i)].first;
        music[i].in.length = ranges[static_cast<size_t>(i)].second;
        if (ov_open_callbacks(&music[i].in, &music[i].vf, nullptr, 0, RANGE_CALLBACKS) != 0) {
            std::fprintf(stderr, "plain peer: cannot open music %d\n", i);
            std::exit(1);
        }
        music[i].gain.level = i == 0 ? 1.0f : 0.0f;
    }
    std::vector<Decoded> decoded;
    for (const std::string &bytes : effects) decoded.push_back(decode_effect(bytes));
    struct Playback {
        // Points into decoded, which is complete before the first Playback is made and doesn't
        // grow afterwards. Several playbacks share one source, each with its own position and
        // level.
        const Decoded *source = nullptr;
        bool loop = false;
        double pos = 0;
        bool done = false;
        Ramp gain;
    };
    std::vector<Playback> playing;
    for (int i = 0; i < EFFECTS; i++) {
        Playback p;
        p.source = &decoded[static_cast<size_t>(i % EFFECT_FILES)];
        p.loop = i % 2 == 1;
        p.gain.level = 1.0f;
        playing.push_back(p);
        // The mixing loop reads f[at] without a check, and wrapping by a length of zero would
        // never bring the position back into range.
        if (p.source->frames.empty()) {
            std::fprintf(stderr, "plain peer: cannot decode effect %d\n", i % EFFECT_FILES);
            std::exit(1);
        }
    }

    std::vector<float> mix(2 * BLOCK);
    const long long sum = drive(
        [&](int on) {
            music[on].gain.slide(1.0f, 2000);
            music[1 - on].gain.slide(0.0f, 2000);
        },
        [&](int i, float target) { playing[static_cast<size_t>(i)].gain.slide(target, 1000); },
        [&](int16_t *out) {
            // Every source adds to this buffer, so it must start each block at silence.
            std::fill(mix.begin(), mix.end(), 0.0f);
            for (Music &m : music) {
                // The decoder may answer fewer frames than asked for, so it is called until the
                // block is full. At the end of a stream or on an error, the rest of the block gets
                // nothing from it.
                for (int done = 0; done < BLOCK;) {
                    float **pcm;
                    int section;
                    const long got = ov_read_float(&m.vf, &pcm, BLOCK - done, &section);
                    if (got <= 0) break;
                    for (long k = 0; k < got; k++) {
                        // One ramp step per frame, shared by left and right, so a fade doesn't
                        // shift the balance.
                        const float g = m.gain.next();
                        mix[2 * (done + k)] += g * pcm[0][k];
                        mix[2 * (done + k) + 1] += g * pcm[1][k];
                    }
                    done += static_cast<int>(got);
                }
            }
            for (Playback &p : playing) {
                if (p.done) continue;
                const std::vector<float> &f = p.source->frames;
                // Source frames per output frame: 22050 / 44100 = 0.5 for the slower files, so
                // every second output frame falls halfway between two source frames.
                const double step = static_cast<double>(p.source->rate) / RATE;
                const double end = static_cast<double>(f.size());
                for (int k = 0; k < BLOCK; k++) {
                    if (p.pos >= end) {
                        if (!p.loop) {
                            // Remembered across blocks, so a finished effect costs only this
                            // flag's test from then on.
                            p.done = true;
                            break;
                        }
                        // Subtracting the length instead of setting zero keeps any fraction, so
                        // the loop stays in time.
                        p.pos -= end;
                    }
                    // A loop runs on into its start, a single playback into silence.
                    const size_t at = static_cast<size_t>(p.pos);
                    const float after = at + 1 < f.size() ? f[at + 1] : p.loop ? f[0] : 0.0f;
                    const float frac = static_cast<float>(p.pos - static_cast<double>(at));
                    // Blends the two neighbouring frames by the fraction: 0.2 and 0.4 at 0.5 give
                    // 0.3, which the level then scales.
                    const float v = p.gain.next() * (f[at] + frac * (after - f[at]));
                    mix[2 * k] += v;
                    mix[2 * k + 1] += v;
                    p.pos += step;
                }
            }
            for (int k = 0; k < 2 * BLOCK; k++) {
                // The summed sources can go beyond full scale, and converting an out-of-range
                // float to int16_t is undefined, so the clamp comes first. A mix of 1.5 becomes
                // 49150.5 and is held at 32767.
                out[k] = static_cast<int16_t>(std::clamp(mix[k] * 32767.0f, -32768.0f, 32767.0f));
            }
        });
    for (Music &m : music) ov_clear(&m.vf);
    return sum;
}

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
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
        // The leading text puts the first stream at offset 12, so every reader has to honour the
        // start of its range.
        std::string all = "package head";
        for (int i = 0; i < 2; i++) {
            const std::string m = music(i);
            ranges.push_back({static_cast<int64_t>(all.size()), static_cast<int64_t>(m.size())});
            all += m;
        }
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anyone opens it.
        std::ofstream(package, std::ios::binary) << all;
    }
    std::vector<std::string> effects;
    for (int i = 0; i < EFFECT_FILES; i++) {
        effects.push_back(effect(i));
    }

    thread_init();
    sys_file_init();
    time_init();

    // Read after the test data is built, so that the rise to ours_peak comes from the zaudio pass
    // and not from making the sources.
    const long before = peak_kib();
    run_ours(package, ranges, effects);  // warm-up pass
    const long ours_peak = peak_kib();

    // One channel per source, 26 in all, matching the numbering in run_peer. The mixer is set up
    // once for all passes, outside the timed part.
    if (!sound_mixer_init(2 + EFFECTS, RATE)) {
        std::fprintf(stderr, "mixer init failed\n");
        return 1;
    }
    SysFile *fh = sys_file_open(package.c_str());
    run_peer(fh, ranges, effects);  // warm-up pass
    const int plain_file = open(package.c_str(), O_RDONLY);
    if (plain_file < 0) {
        std::perror("open");
        return 1;
    }
    run_plain(plain_file, ranges, effects);  // warm-up pass
    long long ours_sum = 0, peer_sum = 0, plain_sum = 0;
    // Turns a pass into a function answering the CPU seconds it took. The passes capture main's
    // variables by reference, so they must run before main ends.
    auto timed = [](auto run) {
        return [run] {
            const double start = process_cpu();
            run();
            return process_cpu() - start;
        };
    };
    const std::vector<bench_compare::Side> sides = {
        {"ours (zaudio, device 0)", timed([&] { ours_sum = run_ours(package, ranges, effects); })},
        {"engine's own mixer, offline", timed([&] { peer_sum = run_peer(fh, ranges, effects); })},
        {"libvorbisfile and a plain loop", timed([&] { plain_sum = run_plain(plain_file, ranges, effects); })},
    };
    const auto cpu = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
    // Both handles stay open through all the rounds, and are closed before the folder is removed.
    sys_file_close(fh);
    close(plain_file);
    sound_mixer_cleanup();

    sys_file_cleanup();
    thread_cleanup();
    fs::remove_all(dir);

    std::printf("sources: 2 Ogg music streams (%d s stereo %d Hz, %lld bytes) cross-fading every 2 s, "
                "%d effects (half looping) sliding every 1 s\n",
                SECONDS, RATE, static_cast<long long>(ranges[0].second + ranges[1].second), EFFECTS);
    std::printf("peak memory: %ld KiB before, %ld KiB after ours\n", before, ours_peak);
    // The sums are only printed, not compared with each other.
    std::printf("checksums: ours %lld, engine's mixer %lld, plain loop %lld\n", ours_sum, peer_sum, plain_sum);
    for (size_t k = 0; k < sides.size(); k++) bench_compare::print_side(sides[k].label, cpu[k], 1.0, "s CPU");
    bench_compare::print_ratio("engine's mixer over zaudio, CPU (both ours)", bench_compare::quotients(cpu[1], cpu[0]));
    // cpu follows the order of sides: 0 is zaudio, 1 the engine's mixer and 2 the plain loop. A
    // plain pass of 0.6 s against 0.3 s gives 2.0.
    const double ratio = bench_compare::print_ratio("libvorbisfile and a plain loop over zaudio, CPU (the ratio below)",
                                                    bench_compare::quotients(cpu[2], cpu[0]));
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
