// Loading a whole package through the resource manager, with and without
// background decompression, against a floor made of the plainest possible
// reads: the same stored bytes as loose files, one read() each, compressed
// ones inflated with a single uncompress() into a ready buffer, one thread.

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/thread.h>

#include "sysdep/sys-files.h"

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
    std::string loose_path;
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

// Builds the package and the loose copies of its stored bytes.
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
    fs::create_directories(dir / "loose");
    testpkg::write_file(package.string(), testpkg::build(entries));
    std::vector<Item> items;
    for (size_t i = 0; i < entries.size(); i++) {
        const testpkg::Entry &e = entries[i];
        const std::string loose = (dir / "loose" / std::to_string(i)).string();
        testpkg::write_file(loose, e.stored);
        items.push_back({e.name, e.filesize, e.compressed, loose});
    }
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

double run_limit(const std::vector<Item> &items, std::vector<char> &read_buf,
                 std::vector<char> &out_buf)
{
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (const Item &item : items) {
        const int fd = open(item.loose_path.c_str(), O_RDONLY);
        const ssize_t n = read(fd, read_buf.data(), read_buf.size());
        close(fd);
        if (item.compressed) {
            uLongf out_len = out_buf.size();
            ok &= uncompress(reinterpret_cast<Bytef *>(out_buf.data()), &out_len,
                             reinterpret_cast<const Bytef *>(read_buf.data()), n) == Z_OK
                  && out_len == item.plain_size;
        } else {
            ok &= n == static_cast<ssize_t>(item.plain_size);
        }
    }
    const double elapsed = seconds_since(start);
    return ok ? elapsed : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main()
{
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bench-data" / "package";
    const fs::path package = dir / "bench.dat";
    const std::vector<Item> items = generate(dir, package);

    uint64_t delivered = 0;
    size_t compressed = 0, large = 0, largest = 0;
    for (const Item &item : items) {
        delivered += item.plain_size;
        largest = std::max<size_t>(largest, fs::file_size(item.loose_path));
        if (item.compressed) {
            compressed++;
            large += fs::file_size(item.loose_path) > 8193;
        }
    }
    std::printf("package: %zu entries, %.1f MB delivered, %zu compressed (%zu above 8,193 stored bytes)\n",
                items.size(), delivered / 1e6, compressed, large);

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

    std::vector<char> read_buf(largest), out_buf(1 << 20);
    // One untimed pass of each warms the page cache.
    run_ours(items, false);
    run_ours(items, true);
    run_limit(items, read_buf, out_buf);

    std::vector<double> off, on, limit;
    for (int run = 0; run < RUNS; run++) {
        off.push_back(run_ours(items, false));
        on.push_back(run_ours(items, true));
        limit.push_back(run_limit(items, read_buf, out_buf));
    }
    for (const std::vector<double> *v : {&off, &on, &limit}) {
        if (*std::min_element(v->begin(), v->end()) < 0) {
            std::fprintf(stderr, "a pass delivered wrong data\n");
            return 1;
        }
    }

    const double mb = delivered / 1e6;
    const double off_rate = mb / median(off), on_rate = mb / median(on), limit_rate = mb / median(limit);
    std::printf("resource manager, inflating at finish:   %8.1f MB/s\n", off_rate);
    std::printf("resource manager, background inflating: %8.1f MB/s\n", on_rate);
    std::printf("loose files, one read and one uncompress: %8.1f MB/s\n", limit_rate);

    resource_unregister_package(module);
    pkg_destroy_instance(module);
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
    std::printf("ratio: %.3f\n", std::max(off_rate, on_rate) / limit_rate);
    return 0;
}
