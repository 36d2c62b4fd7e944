// An engine-unit benchmark: the engine's own inflater (tinflate) against
// zlib's.  The game does not call tinflate on its way to the package's data
// (that path inflates with the system's zlib), so this says how the unit
// fares, not how fast the game loads.  On real text and data: documents and
// data files that the system's packages ship, copied into a temporary folder
// and compressed by zlib at levels 1, 6 and 9.  Each round inflates every
// stream whole with one and then the other, in turns, on one core, timed by
// the thread's CPU clock.  The ratio is our speed over zlib's at level 6.

#include <sched.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "utility/tinflate.h"

#include "bench_compare.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t MIN_FILE = 4 * 1024;
constexpr uintmax_t MAX_FILE = 4 * 1024 * 1024;
constexpr uintmax_t CORPUS_BYTES = 32 * 1024 * 1024;
constexpr int ROUNDS = 6;

const char *const kRoots[] = {"/usr/share/doc", "/usr/share/perl", "/usr/share/i18n",
                              "/usr/share/X11", "/usr/share/mime", "/usr/share/common-licenses"};

// Already compressed data says nothing about an inflater.
bool is_packed(const fs::path &path)
{
    static const char *const kSkip[] = {".gz", ".xz", ".bz2", ".zst", ".lz", ".zip", ".jar",
                                        ".png", ".jpg", ".gif", ".ico", ".ogg", ".pdf"};
    const std::string ext = path.extension().string();
    return std::any_of(std::begin(kSkip), std::end(kSkip), [&](const char *e) { return ext == e; });
}

// Files spread evenly over everything found, about CORPUS_BYTES in all,
// copied into dir.
std::vector<std::string> gather_corpus(const fs::path &dir)
{
    std::vector<std::pair<fs::path, uintmax_t>> found;
    uintmax_t found_bytes = 0;
    for (const char *root : kRoots) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code e2;
            if (!it->is_regular_file(e2) || it->is_symlink(e2) || is_packed(it->path())) {
                continue;
            }
            const uintmax_t size = it->file_size(e2);
            if (!e2 && size >= MIN_FILE && size <= MAX_FILE) {
                found.emplace_back(it->path(), size);
                found_bytes += size;
            }
        }
    }
    std::sort(found.begin(), found.end());
    const double stride = std::max(1.0, double(found_bytes) / double(CORPUS_BYTES));
    std::vector<std::string> files;
    int n = 0;
    for (double pick = 0; pick < double(found.size()); pick += stride) {
        const fs::path copy = dir / std::to_string(n++);
        std::error_code error;
        if (fs::copy_file(found[size_t(pick)].first, copy, error)) {
            std::ifstream in(copy, std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Stream {
    std::vector<uint8_t> packed;
    size_t size;  // inflated
};

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

}  // namespace

int main()
{
    // One core for both sides.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);

    char tmpl[] = "/tmp/zarvel-inflate-bench.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    const std::vector<std::string> files = gather_corpus(dir);
    fs::remove_all(dir);
    if (files.empty()) {
        fail("no corpus files found");
    }
    size_t total = 0;
    size_t largest = 0;
    for (const std::string &f : files) {
        total += f.size();
        largest = std::max(largest, f.size());
    }
    std::printf("corpus: %zu files, %.1f MB\n", files.size(), double(total) / 1e6);

    std::vector<uint8_t> ours(largest + 1), theirs(largest + 1);
    double level6_ratio = 0;
    for (const int level : {1, 6, 9}) {
        std::vector<Stream> streams;
        size_t packed_total = 0;
        for (const std::string &f : files) {
            uLongf bound = compressBound(uLong(f.size()));
            Stream s{std::vector<uint8_t>(bound), f.size()};
            if (compress2(s.packed.data(), &bound, reinterpret_cast<const Bytef *>(f.data()),
                          uLong(f.size()), level)
                != Z_OK) {
                fail("compress2 failed");
            }
            s.packed.resize(bound);
            packed_total += bound;
            streams.push_back(std::move(s));
        }
        // Both must give the file back before their speed means anything.
        for (size_t i = 0; i < streams.size(); i++) {
            uint32_t crc = 0;
            const int n = tinflate(streams[i].packed.data(), int(streams[i].packed.size()),
                                   ours.data(), int(ours.size()), &crc);
            if (n != int(files[i].size()) || std::memcmp(ours.data(), files[i].data(), size_t(n)) != 0
                || crc != uint32_t(crc32(0, ours.data(), uInt(n)))) {
                fail("tinflate gave different bytes");
            }
        }

        const std::vector<bench_compare::Side> sides = {
            {"tinflate", [&] {
                 const double start = thread_seconds();
                 for (const Stream &s : streams) {
                     uint32_t crc = 0;
                     if (tinflate(s.packed.data(), int(s.packed.size()), ours.data(), int(ours.size()), &crc)
                         != int(s.size)) {
                         fail("tinflate failed");
                     }
                 }
                 return thread_seconds() - start;
             }},
            {"zlib", [&] {
                 const double start = thread_seconds();
                 for (const Stream &s : streams) {
                     uLongf out_len = uLongf(theirs.size());
                     if (uncompress(theirs.data(), &out_len, s.packed.data(), uLong(s.packed.size())) != Z_OK
                         || out_len != s.size) {
                         fail("uncompress failed");
                     }
                 }
                 return thread_seconds() - start;
             }},
        };
        const auto seconds = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
        std::printf("level %d (%.1f%% of the input):\n", level, 100.0 * double(packed_total) / double(total));
        for (size_t k = 0; k < sides.size(); k++) {
            std::vector<double> rates;
            for (double t : seconds[k]) rates.push_back(double(total) / t / 1e6);
            bench_compare::print_side("  " + sides[k].label, rates, 1.0, "MB/s");
        }
        const double ratio =
            bench_compare::print_ratio("  tinflate over zlib", bench_compare::quotients(seconds[1], seconds[0]));
        if (level == 6) {
            level6_ratio = ratio;
        }
    }
    std::printf("engine unit only: the game's package reads inflate with zlib, not tinflate\n");
    std::printf("ratio: %.3f\n", level6_ratio);
    return 0;
}
