#include "portable.h"

namespace portable {

namespace {

std::string bytes_of(const std::u8string &text)
{
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string utf8(const std::filesystem::path &path)
{
    return bytes_of(path.u8string());
}

std::string engine_path(const std::filesystem::path &path)
{
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    std::filesystem::path rooted = absolute.root_directory();
    rooted /= absolute.relative_path();
    return bytes_of(rooted.generic_u8string());
}

}  // namespace portable
