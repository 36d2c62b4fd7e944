#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

// Writes straight (not premultiplied) 8-bit RGBA pixels as a non-interlaced PNG.
bool write_png(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba, std::string *error);

}  // namespace artgen
