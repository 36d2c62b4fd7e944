#pragma once

// An image of the loaded package decoded to RGBA, for render tests that reason
// their expected pixels from the art itself (a miniature, a hull).

#include "Utilities/ResourceControl.h"
#include "utility/png.h"
#include <quarn/memory.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string &name)
    {
        int size = 0;
        char *data = ResourceControl::GlobalResources.LoadFromResourceFile(name, size, "");
        if (!data) return false;
        uint8_t *pixels = png_parse(data, uint32_t(size), 0, &w, &h);
        delete[] data;
        if (!pixels) return false;
        rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        mem_free(pixels);
        return true;
    }
    int Alpha(int x, int y) const { return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; }
};
