#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// Writes straight (not premultiplied) 8-bit RGBA pixels as a non-interlaced PNG.
// A picture white wherever it is visible is written white in its clear pixels.
bool write_png(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba, std::string *error);

}  // namespace artgen
