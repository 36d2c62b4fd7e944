#include "portable.h"

namespace portable {

std::string utf8(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string engine_path(const std::filesystem::path &path)
{
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    std::filesystem::path rooted = absolute.root_directory();
    rooted /= absolute.relative_path();
    const std::u8string text = rooted.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace portable
