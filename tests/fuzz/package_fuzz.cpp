// Opens arbitrary bytes as a package and, when the reader accepts them, looks
// up and reads every listed entry, whole and streamed. What a loader relies
// on holds: an entry lies inside the package, a compressed one claims no more
// than its bytes can inflate to (the loader allocates that size first), and
// both ways of inflating agree on whether the entry is whole and on its bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <quarn/package.h>

#include "sysdep/sys-files.h"

namespace {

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
    if (len < 0 || size < 0 || (comp != 0 && comp != 1) || pos < 0
        || static_cast<uint64_t>(pos) + static_cast<uint64_t>(len) > package_size) {
        std::abort();
    }
    if (comp && static_cast<int64_t>(size) > static_cast<int64_t>(len) * 1032) {
        std::abort();
    }
    std::vector<uint8_t> stored(std::max(len, 1));
    if (sys_file_read_at(fh, stored.data(), len, pos) != len) {
        std::abort();
    }
    if (!comp) {
        return;
    }
    std::vector<uint8_t> whole(std::max(size, 1));
    const int whole_result = m->decompress(m, nullptr, stored.data(), len, whole.data(), size);

    std::vector<uint8_t> streamed(std::max(size, 1));
    void *state = m->decompress_init(m);
    int result = -1;
    for (int i = 0; i < len && result == -1; i += 64) {
        result = m->decompress(m, state, stored.data() + i, std::min(64, len - i), streamed.data(), size);
    }
    m->decompress_finish(m, state);
    if ((whole_result == 1) != (result == 1)
        || (result == 1 && std::memcmp(whole.data(), streamed.data(), static_cast<size_t>(size)) != 0)) {
        std::abort();
    }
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
