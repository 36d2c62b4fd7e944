/*
 * Compares strings while ignoring ASCII case, using a 256-entry table built at compile time. Both
 * functions read bytes as unsigned, so values above 0x7F stay inside the table and sort after
 * ASCII.
 */
#include <quarn/strutil.h>

namespace {

// ASCII-only folding: file and package names are compared byte-wise above
// 0x7F, so multi-byte characters never fold.
struct FoldTable {
    unsigned char map[256];
    constexpr FoldTable() : map{} {
        for (int i = 0; i < 256; i++) {
            map[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
        }
    }
};

constexpr FoldTable stricmp_tolower;

}  // namespace

namespace quarn {

int stricmp(const char *s1, const char *s2)
{
    const auto *a = reinterpret_cast<const unsigned char *>(s1);
    const auto *b = reinterpret_cast<const unsigned char *>(s2);
    for (;; a++, b++) {
        const int c1 = stricmp_tolower.map[*a];
        const int c2 = stricmp_tolower.map[*b];
        // Matching zeros end both strings; if just one ends, its 0 differs, so neither is read
        // past its terminator.
        if (c1 != c2 || c1 == 0) {
            return c1 - c2;
        }
    }
}

int strnicmp(const char *s1, const char *s2, size_t n)
{
    const auto *a = reinterpret_cast<const unsigned char *>(s1);
    const auto *b = reinterpret_cast<const unsigned char *>(s2);
    for (; n > 0; n--, a++, b++) {
        const int c1 = stricmp_tolower.map[*a];
        const int c2 = stricmp_tolower.map[*b];
        if (c1 != c2 || c1 == 0) {
            return c1 - c2;
        }
    }
    // Reached once n bytes matched, or at once when n is 0.
    return 0;
}

}  // namespace quarn
