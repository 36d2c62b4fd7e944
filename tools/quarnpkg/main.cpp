// quarnpkg: packs a directory into a package file and lists, extracts and
// verifies packages through the engine's own reader.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pack.h"

namespace {

const char usage_text[] =
    "Usage:\n"
    "  quarnpkg pack OUT.dat DIR       pack every file below DIR into OUT.dat\n"
    "  quarnpkg list PKG               one line per entry: name, stored size, size, z or -\n"
    "  quarnpkg extract PKG NAME [OUT] write one entry's bytes to OUT (standard output without)\n"
    "  quarnpkg verify PKG             check the header, the index and every entry\n"
    "  quarnpkg --help                 show this text\n";

// Exit status 2 is for a wrong command line, 1 for a command that failed.
int usage_error()
{
    std::fputs(usage_text, stderr);
    return 2;
}

int report(const std::string &message)
{
    std::fprintf(stderr, "quarnpkg: %s\n", message.c_str());
    return 1;
}

int run_pack(const char *out, const char *dir)
{
    std::string error;
    if (!quarnpkg::pack_directory(out, dir, quarnpkg::PackOptions{}, &error)) {
        return report(error);
    }
    return 0;
}

int run_list(const char *path)
{
    // The reader closes the package when it goes out of scope, on the error path too.
    quarnpkg::PackageReader reader;
    std::string error;
    if (!reader.open(path, &error)) {
        return report(error);
    }
    for (const quarnpkg::EntryInfo &entry : reader.entries()) {
        std::printf("%s\t%d\t%d\t%c\n", entry.name.c_str(), entry.stored_size, entry.size,
                    entry.compressed ? 'z' : '-');
    }
    // printf only fills a buffer, so a failed write to a pipe or a full disk may not appear before
    // the flush.
    return std::fflush(stdout) == 0 ? 0 : report("write error on standard output");
}

int run_extract(const char *path, const char *name, const char *out)
{
    quarnpkg::PackageReader reader;
    std::string error;
    std::vector<uint8_t> data;
    // The entry is read whole before OUT is opened, so an unknown name or damaged data does not
    // truncate an existing file.
    if (!reader.open(path, &error) || !reader.read(name, &data, &error)) {
        return report(error);
    }
    std::FILE *f = out ? std::fopen(out, "wb") : stdout;
    if (!f) {
        return report(std::string(out) + ": " + std::strerror(errno));
    }
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands before `&& ok` so that it runs even after a short write; it can also report an
    // error of its own from the last buffered bytes. Standard output is flushed but left open.
    ok = (out ? std::fclose(f) == 0 : std::fflush(f) == 0) && ok;
    return ok ? 0 : report(std::string(out ? out : "standard output") + ": write error");
}

int run_verify(const char *path)
{
    std::vector<std::string> problems;
    if (quarnpkg::verify_package(path, &problems)) {
        std::printf("%s: OK\n", path);
        return 0;
    }
    // Lists all the problems found, where the other commands stop at their first error.
    for (const std::string &problem : problems) {
        std::fprintf(stderr, "quarnpkg: %s\n", problem.c_str());
    }
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (argc < 2) {
        return usage_error();
    }
    const std::string command = argv[1];
    // Each command is matched together with its argument count, so a known command with too few or
    // too many arguments falls through to the usage text and status 2.
    if (command == "pack" && argc == 4) {
        return run_pack(argv[2], argv[3]);
    }
    if (command == "list" && argc == 3) {
        return run_list(argv[2]);
    }
    if (command == "extract" && (argc == 4 || argc == 5)) {
        // A null OUT selects standard output.
        return run_extract(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    }
    if (command == "verify" && argc == 3) {
        return run_verify(argv[2]);
    }
    return usage_error();
}
