/*
 * Copies a string into malloc storage that the caller must free; failed allocation returns null.
 */
#include <quarn/strutil.h>

#include <cstdlib>
#include <cstring>

namespace quarn {

char *strdup(const char *s)
{
    const size_t size = std::strlen(s) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (copy) {
        std::memcpy(copy, s, size);
    }
    return copy;
}

}  // namespace quarn
