// The software mixer pulled offline for 20 s of output with 32 Ogg Vorbis
// streams playing from files, against oggdec decoding the same files.  Both
// are timed by CPU: ours by the process, oggdec by its children, in turns.
// The decode is the floor; the ratio is oggdec's CPU over ours.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <quarn/sound.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "sound/decode.h"
#include "sound/mixer.h"
#include "sysdep/sys-files.h"

#include "sound_testdata.h"

#include "bench_brief.h"
#include "bench_compare.h"

namespace {

constexpr int STREAMS = 32;
constexpr int RATE = 44100;
// A brief run encodes short streams: the encoding is most of its time.
const int SECONDS = bench_brief::count(20, 2);
constexpr float QUALITY = 0.4f;
constexpr int ROUNDS = 5;

// Noise plus two tones, different for every stream.
std::string encode_stream(int index)
{
    // Seeding from the index alone makes a stream the same on every run, whichever worker encodes
    // it: stream 0 uses seed 1, stream 1 uses 7920.
    std::mt19937 rng(static_cast<uint32_t>(index) * 7919u + 1);
    std::uniform_real_distribution<float> noise(-0.15f, 0.15f);
    // The first tone repeats every seven streams, from 110 to 770 Hz; the second is unique to
    // each, from 523.25 Hz up to 1670.25 Hz for stream 31.
    const double f1 = 110.0 * (1 + index % 7), f2 = 523.25 + 37.0 * index;
    soundtest::OggOptions opt;
    opt.channels = 2;
    opt.rate = RATE;
    opt.quality = QUALITY;
    // Called for channel 0 then 1 of each frame in turn, so the noise is drawn in order.
    return soundtest::ogg(static_cast<long>(RATE) * SECONDS, opt, [&](long frame, int channel) {
        const double t = static_cast<double>(frame) / RATE;
        // The peaks add up to at most 0.3 + 0.2 + 0.15 of noise = 0.65, so the signal stays within
        // full scale.
        const float tone = static_cast<float>(0.3 * std::sin(2 * M_PI * f1 * t)
                                              + 0.2 * std::sin(2 * M_PI * f2 * t));
        return (channel == 0 ? tone : 0.8f * tone) + noise(rng);
    });
}

double process_cpu()
{
    timespec ts;
    // Counts the CPU time of every thread in this process, but not that of child processes.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double children_cpu()
{
    rusage ru;
    // Covers only children that have ended and been waited for, so a reading is complete only
    // after run_oggdec has reaped its processes.
    getrusage(RUSAGE_CHILDREN, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
           + static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

void warm(const std::vector<std::string> &paths)
{
    std::vector<char> buf(1 << 16);
    for (const std::string &p : paths) {
        std::ifstream f(p, std::ios::binary);
        // The last, short read sets the stream's fail state but still has a count, so the loop
        // goes round once more and stops when nothing is read.
        while (f.read(buf.data(), static_cast<std::streamsize>(buf.size())) || f.gcount() > 0) {
        }
    }
}

int decode_source(void *handle, int16_t *pcm, int len)
{
    // Adapts the decoder to the mixer's callback: handle is the decoder that run_ours passed to
    // sound_mixer_setdata.
    return sound_decode_get_pcm(static_cast<SoundDecodeHandle *>(handle), pcm, len);
}

// Opens every stream, mixes 20 s of output and closes them again; answers
// a checksum of the output so that nothing is optimised away.
long long run_ours(const std::vector<std::string> &paths)
{
    std::vector<SysFile *> files;
    std::vector<SoundDecodeHandle *> decoders;
    for (size_t i = 0; i < paths.size(); i++) {
        SysFile *fh = sys_file_open(paths[i].c_str());
        // A file that did not open leaves h null as well, so the one check below covers both
        // failures.
        SoundDecodeHandle *h = fh ? sound_decode_open_from_file(SOUND_FORMAT_OGG, fh, 0,
                                                                 static_cast<int>(sys_file_size(fh)), 0, 1)
                                  : nullptr;
        if (!h) {
            std::fprintf(stderr, "cannot open %s\n", paths[i].c_str());
            std::exit(1);
        }
        sound_decode_set_output_freq(h, RATE);
        // Mixer channels are numbered from 1 here, so stream 0 plays on channel 1; the reset loop
        // below uses the same offset.
        const int ch = static_cast<int>(i) + 1;
        sound_mixer_setdata(ch, decode_source, h, sound_decode_is_stereo(h));
        sound_mixer_setvol(ch, 1.0f / 8);
        // Spreads the streams evenly from -1 for the first to +1 for the last.
        sound_mixer_setpan(ch, -1.0f + 2.0f * static_cast<float>(i) / (STREAMS - 1));
        sound_mixer_start(ch);
        files.push_back(fh);
        decoders.push_back(h);
    }
    std::vector<int16_t> out(2 * 1024);
    long long sum = 0;
    // Pulls blocks of 1024 stereo frames. 20 s is 882,000 frames: 861 full blocks and a last one
    // of 336.
    for (long left = static_cast<long>(RATE) * SECONDS; left > 0; left -= 1024) {
        const int n = static_cast<int>(std::min(1024L, left));
        sound_mixer_get_pcm(out.data(), n);
        // The step is odd, so the samples summed alternate between left and right.
        for (int k = 0; k < 2 * n; k += 97) {
            sum += out[static_cast<size_t>(k)];
        }
    }
    for (size_t i = 0; i < decoders.size(); i++) {
        // The channel is reset first because it still holds the decoder as its source; the decoder
        // is then closed before the file it reads from.
        sound_mixer_reset(static_cast<int>(i) + 1);
        sound_decode_close(decoders[i]);
        sys_file_close(files[i]);
    }
    return sum;
}

void run_oggdec(const std::vector<std::string> &paths)
{
    for (const std::string &p : paths) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Output goes to /dev/null, so no disk writing is charged to oggdec.
            execlp("oggdec", "oggdec", "-Q", "-R", "-o", "/dev/null", p.c_str(), static_cast<char *>(nullptr));
            // Reached only if exec fails. _exit skips the parent's exit handlers and buffered
            // output copied by fork, and the status 127 is reported below as a failure.
            _exit(127);
        }
        int status = 0;
        // Waiting here runs the decoders one at a time and also adds each one's time to what
        // children_cpu reads.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "oggdec failed on %s\n", p.c_str());
            std::exit(1);
        }
    }
}

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/zarvel-mixer-bench.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    // Sized before the workers start, so each writes its own elements and no lock is needed.
    std::vector<std::string> paths(STREAMS);
    {
        std::vector<std::thread> workers;
        // hardware_concurrency may answer 0 when the number is unknown; at least one worker must
        // run.
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned w = 0; w < n; w++) {
            workers.emplace_back([&, w] {
                // Each worker strides through the indexes: with 8 workers, worker 3 encodes
                // streams 3, 11, 19 and 27.
                for (int i = static_cast<int>(w); i < STREAMS; i += static_cast<int>(n)) {
                    const std::string path = (dir / ("stream" + std::to_string(i) + ".ogg")).string();
                    // The temporary stream is closed at the end of this statement, so the file is
                    // complete before the join.
                    std::ofstream(path, std::ios::binary) << encode_stream(i);
                    paths[static_cast<size_t>(i)] = path;
                }
            });
        }
        for (std::thread &t : workers) {
            t.join();
        }
    }

    thread_init();
    sys_file_init();
    time_init();
    if (!sound_mixer_init(STREAMS, RATE)) {
        std::fprintf(stderr, "mixer init failed\n");
        return 1;
    }

    warm(paths);
    run_ours(paths);  // warm-up pass
    run_oggdec(paths);
    long long checksum = 0;
    // The order matters: index 0 is ours and index 1 oggdec in the results used below.
    const std::vector<bench_compare::Side> sides = {
        {"ours (mixer, 32 streams)", [&] {
             const double start = process_cpu();
             checksum = run_ours(paths);
             return process_cpu() - start;
         }},
        {"oggdec (32 files)", [&] {
             const double start = children_cpu();
             run_oggdec(paths);
             return children_cpu() - start;
         }},
    };
    const auto cpu = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);

    sound_mixer_cleanup();
    sys_file_cleanup();
    thread_cleanup();
    // Every pass reopens the files, so they can go only after the last round.
    fs::remove_all(dir);

    std::printf("streams: %d x %d s stereo %d Hz, quality %.1f (checksum %lld)\n", STREAMS, SECONDS,
                RATE, static_cast<double>(QUALITY), checksum);
    for (size_t k = 0; k < sides.size(); k++) bench_compare::print_side(sides[k].label, cpu[k], 1.0, "s CPU");
    // For example, 2.0 s for oggdec against 2.5 s for ours gives 0.8; higher is better for the
    // mixer.
    const double ratio = bench_compare::print_ratio("oggdec over ours, CPU", bench_compare::quotients(cpu[1], cpu[0]));
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
