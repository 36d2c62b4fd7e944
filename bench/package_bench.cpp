// Loading a whole package through the resource manager, in each of its two
// modes, against a floor made of the plainest code on the same threads: the
// package opened once, each entry's stored bytes read with one pread() at its
// offset, compressed ones inflated with a single uncompress(), into buffers
// made before the timing (ours allocates each entry's as it loads it).
//   Inflating at finish: our file-read thread reads, the caller inflates.
//     Floor: one thread reads in entry order, the caller inflates.
//   Background inflating (the game's mode): the same, and one worker inflates
//     the larger entries while they are read.  Floor: one thread reads, the
//     caller and one more thread inflate whichever entry comes next.
// The last ratio is the game's mode.

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/thread.h>

#include "sysdep/sys-files.h"

#include "bench_compare.h"

// The test suite's package writer makes the package.
#include "pkgwriter.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t SEED = 20240611;
constexpr int RUNS = 5;

struct Item {
    std::string name;
    uint32_t plain_size;
    bool compressed;
    int64_t offset = 0;  // of the stored bytes in the package
    int stored_size = 0;
};

// Bytes like a compressed image: no redundancy left.
std::string noise(std::mt19937 &rng, size_t size)
{
    std::string out(size, '\0');
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const uint32_t v = rng();
        std::memcpy(&out[i], &v, 4);
    }
    return out;
}

// Markup with numbers and identifiers: compresses about three to one.
std::string markup(std::mt19937 &rng, size_t size)
{
    static const char *const tags[] = {"item", "event", "text", "node", "choice", "crew"};
    std::string out;
    char line[160];
    while (out.size() < size) {
        char ident[9];
        for (int i = 0; i < 8; i++) {
            ident[i] = static_cast<char>('a' + rng() % 26);
        }
        ident[8] = '\0';
        std::snprintf(line, sizeof(line), "<%s id=\"%u\" name=\"%s\" x=\"%u.%02u\" y=\"%u\"/>\n",
                      tags[rng() % 6], static_cast<unsigned>(rng() % 100000), ident,
                      static_cast<unsigned>(rng() % 2000), static_cast<unsigned>(rng() % 100),
                      static_cast<unsigned>(rng() % 5000));
        out += line;
    }
    out.resize(size);
    return out;
}

// Builds the package.
std::vector<Item> generate(const fs::path &dir, const fs::path &package)
{
    std::mt19937 rng(SEED);
    std::vector<testpkg::Entry> entries;
    auto add = [&](const std::string &name, const std::string &data, bool compress) {
        entries.push_back(compress ? testpkg::deflated(name, data, 6) : testpkg::plain(name, data));
    };

    // 30 MB of images in about 1,250 entries of 2 to 46 KiB.
    size_t images = 0;
    for (int i = 0; images < 30'000'000; i++) {
        const size_t size = std::min<size_t>(2048 + rng() % 45056, 30'000'000 - images);
        add("img/sprite" + std::to_string(i) + ".png", noise(rng, size), false);
        images += size;
    }
    // 10 MB of text: 260 documents of about 28 KiB (stored above 8,193
    // bytes) and many small ones.
    size_t texts = 0;
    for (int i = 0; i < 260; i++) {
        const size_t size = 26000 + rng() % 4000;
        add("data/large" + std::to_string(i) + ".xml", markup(rng, size), true);
        texts += size;
    }
    for (int i = 0; texts < 10'000'000; i++) {
        const size_t size = std::min<size_t>(1000 + rng() % 10000, 10'000'000 - texts);
        add("data/text" + std::to_string(i) + ".xml", markup(rng, size), true);
        texts += size;
    }
    // 10 MB of music in 20 stored tracks.
    for (int i = 0; i < 20; i++) {
        add("audio/music/track" + std::to_string(i) + ".ogg", noise(rng, 500'000), false);
    }

    fs::remove_all(dir);
    fs::create_directories(dir);
    testpkg::write_file(package.string(), testpkg::build(entries));
    std::vector<Item> items;
    for (const testpkg::Entry &e : entries) items.push_back({e.name, e.filesize, e.compressed});
    return items;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads every entry through the resource manager; answers the seconds taken,
// or a negative number when an entry came back wrong.
double run_ours(const std::vector<Item> &items, bool background)
{
    if (background) {
        resource_set_background_decompression(1, 8192, 8192, 1);
    } else {
        resource_set_background_decompression(0, 0, 0, 0);
    }
    ResourceManager *mgr = resource_create(3000);
    std::vector<int> ids(items.size());
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < items.size(); i++) {
        ids[i] = resource_load_data(mgr, items[i].name.c_str(), 0, 0);
    }
    resource_wait(mgr, resource_mark(mgr));
    const double elapsed = seconds_since(start);
    bool ok = true;
    for (size_t i = 0; i < items.size(); i++) {
        int size = 0;
        ok &= resource_get_data(mgr, ids[i], &size) != nullptr
              && static_cast<uint32_t>(size) == items[i].plain_size;
    }
    resource_destroy(mgr);
    return ok ? elapsed : -1;
}

// Where the floor puts every entry: the stored bytes of all of them in one
// buffer, the inflated bytes of the compressed ones in another, both made
// and touched once before any timing, so that the floor pays for neither
// allocation nor page faults.
struct FloorBuffers {
    std::vector<char> stored, plain;
    std::vector<size_t> stored_at, plain_at;

    explicit FloorBuffers(const std::vector<Item> &items)
    {
        size_t s = 0, p = 0;
        for (const Item &item : items) {
            stored_at.push_back(s);
            plain_at.push_back(p);
            s += static_cast<size_t>(item.stored_size);
            p += item.compressed ? item.plain_size : 0;
        }
        stored.assign(s, 1);
        plain.assign(p, 1);
    }
};

// The floor: one thread reads every entry in order from the one open file,
// `inflaters` threads (the caller and inflaters - 1 more) inflate.  Answers
// the seconds taken, or a negative number when an entry came back wrong.
double run_floor(const std::vector<Item> &items, int fd, int inflaters, FloorBuffers &buf)
{
    const size_t n = items.size();
    std::atomic<size_t> read_count{0}, next{0};
    std::atomic<bool> ok{true};

    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        for (size_t i = 0; i < n; i++) {
            const Item &item = items[i];
            char *to = buf.stored.data() + buf.stored_at[i];
            ssize_t done = 0;
            while (done < item.stored_size) {
                const ssize_t got = pread(fd, to + done, static_cast<size_t>(item.stored_size - done),
                                          static_cast<off_t>(item.offset + done));
                if (got <= 0) break;
                done += got;
            }
            if (done != item.stored_size) ok = false;
            read_count.store(i + 1, std::memory_order_release);
            read_count.notify_all();
        }
    });
    auto inflate = [&] {
        for (size_t i; (i = next.fetch_add(1)) < n;) {
            for (size_t have; (have = read_count.load(std::memory_order_acquire)) <= i;) read_count.wait(have);
            const Item &item = items[i];
            if (!item.compressed) continue;
            uLongf out_len = item.plain_size;
            if (uncompress(reinterpret_cast<Bytef *>(buf.plain.data() + buf.plain_at[i]), &out_len,
                           reinterpret_cast<const Bytef *>(buf.stored.data() + buf.stored_at[i]),
                           static_cast<uLong>(item.stored_size))
                    != Z_OK
                || out_len != item.plain_size) {
                ok = false;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < inflaters; k++) helpers.emplace_back(inflate);
    inflate();
    for (std::thread &t : helpers) t.join();
    reader.join();
    const double elapsed = seconds_since(start);
    return ok ? elapsed : -1;
}

}  // namespace

int main()
{
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bench-data" / "package";
    const fs::path package = dir / "bench.dat";
    std::vector<Item> items = generate(dir, package);

    if (!thread_init() || !sys_file_init()) {
        std::fprintf(stderr, "engine start-up failed\n");
        return 1;
    }
    resource_init();
    PackageModuleInfo *module = pkg_create_instance(package.c_str(), "");
    if (!module || !resource_register_package(module)) {
        std::fprintf(stderr, "cannot open %s\n", package.c_str());
        return 1;
    }
    // Where the engine finds each entry is where the floor reads it.
    uint64_t delivered = 0;
    size_t compressed = 0, large = 0;
    for (Item &item : items) {
        SysFile *fh = nullptr;
        int comp = 0, size = 0;
        if (!module->file_info(module, item.name.c_str(), &fh, &item.offset, &item.stored_size, &comp, &size)
            || (comp != 0) != item.compressed || static_cast<uint32_t>(size) != item.plain_size) {
            std::fprintf(stderr, "the package does not list %s as written\n", item.name.c_str());
            return 1;
        }
        delivered += item.plain_size;
        if (item.compressed) {
            compressed++;
            large += item.stored_size > 8193;
        }
    }
    std::printf("package: %zu entries, %.1f MB delivered, %zu compressed (%zu above 8,193 stored bytes)\n",
                items.size(), delivered / 1e6, compressed, large);
    const int fd = open(package.c_str(), O_RDONLY);
    if (fd < 0) {
        std::perror("open");
        return 1;
    }

    // One untimed pass of each warms the page cache.
    run_ours(items, false);
    run_ours(items, true);
    FloorBuffers buffers(items);
    run_floor(items, fd, 1, buffers);
    run_floor(items, fd, 2, buffers);

    const std::vector<bench_compare::Side> sides = {
        {"ours, inflating at finish", [&] { return run_ours(items, false); }},
        {"floor, reader + caller inflating", [&] { return run_floor(items, fd, 1, buffers); }},
        {"ours, background inflating", [&] { return run_ours(items, true); }},
        {"floor, reader + 2 threads inflating", [&] { return run_floor(items, fd, 2, buffers); }},
    };
    const auto seconds = bench_compare::interleave(bench_compare::rounds(RUNS), sides);
    close(fd);
    for (const std::vector<double> &v : seconds) {
        if (*std::min_element(v.begin(), v.end()) < 0) {
            std::fprintf(stderr, "a pass delivered wrong data\n");
            return 1;
        }
    }

    const double mb = delivered / 1e6;
    for (size_t k = 0; k < sides.size(); k++) {
        std::vector<double> rates;
        for (double t : seconds[k]) rates.push_back(mb / t);
        bench_compare::print_side(sides[k].label, rates, 1.0, "MB/s");
    }
    bench_compare::print_ratio("inflating at finish over its floor", bench_compare::quotients(seconds[1], seconds[0]));
    const double ratio = bench_compare::print_ratio("background inflating over its floor (the ratio below)",
                                                    bench_compare::quotients(seconds[3], seconds[2]));

    resource_unregister_package(module);
    pkg_destroy_instance(module);
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
