#include "png_writer.h"

#include <png.h>

#include <cstdio>

namespace artgen {

namespace {

// A picture whose every visible pixel is white (a glyph or a mask the game
// tints) is written white in its clear pixels too: filtering then blends no
// black into its edges, and the game can keep such an image as alpha alone.
std::vector<uint8_t> white_where_clear(const std::vector<uint8_t> &rgba)
{
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] != 0 && (rgba[i] & rgba[i + 1] & rgba[i + 2]) != 255) return rgba;
    }
    std::vector<uint8_t> out = rgba;
    for (size_t i = 0; i + 3 < out.size(); i += 4) out[i] = out[i + 1] = out[i + 2] = 255;
    return out;
}

}  // namespace

bool write_png(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba_in, std::string *error,
               int level)
{
    const std::vector<uint8_t> rgba = white_where_clear(rgba_in);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot create";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *error = path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    if (level >= 0) png_set_compression_level(png, level);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        *error = path + ": write error";
        return false;
    }
    return true;
}

}  // namespace artgen
