// Opens arbitrary bytes as a package and, when the reader accepts them, looks
// up and reads every listed entry, whole and streamed.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <quarn/package.h>

#include "sysdep/sys-files.h"

namespace {

// Entries that claim more than this are read but not inflated.
constexpr int SIZE_LIMIT = 1 << 24;

const std::string &package_path()
{
    static const std::string path =
        (std::filesystem::current_path() / ("package_fuzz_" + std::to_string(getpid()) + ".dat")).string();
    return path;
}

bool write_package(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen(package_path().c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void read_entry(PackageModuleInfo *m, const char *name, size_t package_size)
{
    SysFile *fh = nullptr;
    int64_t pos = 0;
    int len = 0, comp = 0, size = 0;
    // A damaged index may hold a name under the wrong hash: not found.
    if (!m->file_info(m, name, &fh, &pos, &len, &comp, &size)) {
        return;
    }
    if (len < 0 || size < 0 || static_cast<size_t>(len) > package_size) {
        std::abort();
    }
    std::vector<uint8_t> stored(std::max(len, 1));
    if (sys_file_read_at(fh, stored.data(), len, pos) != len || !comp || size > SIZE_LIMIT) {
        return;
    }
    std::vector<uint8_t> out(std::max(size, 1));
    m->decompress(m, nullptr, stored.data(), len, out.data(), size);

    void *state = m->decompress_init(m);
    int result = -1;
    for (int i = 0; i < len && result == -1; i += 64) {
        result = m->decompress(m, state, stored.data() + i, std::min(64, len - i), out.data(), size);
    }
    m->decompress_finish(m, state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!write_package(data, size)) {
        return 0;
    }
    PackageModuleInfo *m = pkg_create_instance(package_path().c_str(), "");
    if (!m) {
        return 0;
    }
    if (m->init(m)) {
        std::vector<std::string> names;
        m->list_files_start(m);
        while (const char *name = m->list_files_next(m)) {
            names.emplace_back(name);
        }
        for (const std::string &name : names) {
            read_entry(m, name.c_str(), size);
        }
        // Names that are not there, near ones included.
        SysFile *fh;
        int64_t pos;
        int len, comp, size_ret;
        for (const char *probe : {"", "a", "data/events.xml", "\xFF\xFE"}) {
            m->file_info(m, probe, &fh, &pos, &len, &comp, &size_ret);
        }
        m->cleanup(m);
    }
    pkg_destroy_instance(m);
    std::remove(package_path().c_str());
    return 0;
}
