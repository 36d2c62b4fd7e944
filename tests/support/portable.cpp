/*
 * Turns paths into UTF-8 strings and carries whole files to and from memory as raw bytes, through
 * the standard library alone.
 */
#include "portable.h"

#include <fstream>
#include <iterator>

namespace portable {

namespace {

std::string bytes_of(const std::u8string &text)
{
    // char8_t strings do not convert to std::string, so the bytes are copied one by one,
    // unchanged.
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string utf8(const std::filesystem::path &path)
{
    return bytes_of(path.u8string());
}

std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path &path, const std::string &contents)
{
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream(path, std::ios::binary) << contents;
}

std::string engine_path(const std::filesystem::path &path)
{
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    std::filesystem::path rooted = absolute.root_directory();
    rooted /= absolute.relative_path();
    return bytes_of(rooted.generic_u8string());
}

}  // namespace portable
