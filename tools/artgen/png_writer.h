#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// Writes straight (not premultiplied) 8-bit RGBA pixels as a non-interlaced PNG.
// A picture white wherever it is visible is written white in its clear pixels.
// `level` is zlib's (0-9; -1 its default): screenshots are written fast, at 1,
// where the package's art is kept small.
bool write_png(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba, std::string *error,
               int level = -1);

}  // namespace artgen
