#pragma once

// The header of a DirectDraw Surface file held in memory.

#include <cstdint>

struct DDSInfo {
    int width, height;
    int stride;       // pixels
    uint8_t format;   // a TextureFormat
    uint8_t mipmaps;  // levels after the full-size one
    const uint8_t *data[16];  // each level in the file; null after the last
};

// 1 with dds_ret filled when the file is of an accepted layout and holds
// every level it describes; else 0 with dds_ret untouched.
int dds_get_info(const void *data, uint32_t size, DDSInfo *dds_ret);
