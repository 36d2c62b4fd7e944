#pragma once

// GCC 12 at -O2 and above warns (-Wrestrict) of a copy that may overlap
// inside std::string's operator+ of a literal and a temporary string, where
// the library makes no such copy: a false positive of the compiler on its own
// library.  These two bracket the code where it shows, and nothing more.
#if defined(__GNUC__) && !defined(__clang__)
#define GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define GCC_STRING_RESTRICT_FALSE_POSITIVE_END _Pragma("GCC diagnostic pop")
#else
#define GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
#define GCC_STRING_RESTRICT_FALSE_POSITIVE_END
#endif
