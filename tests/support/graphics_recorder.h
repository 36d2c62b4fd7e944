#pragma once

// A renderer for the graphics front end that draws nothing: it records each
// operation with its arguments (pointers to vectors and matrices expanded
// to their values) and keeps fake objects whose sizes it can answer.

#include <string>
#include <vector>

#include "sysdep/sys-graphics.h"

struct RecordedCall {
    std::string op;            // the operation's name without "sys_"
    std::vector<double> args;  // numbers as given; a null pointer adds nothing
    std::vector<uint32_t> indices = {};  // graphics_create_primitive: the index data
};

struct RecordedTexture {
    int width, height;
    TextureFormat format;
    int num_levels;
    std::vector<std::vector<uint8_t>> levels;  // copies of the levels given (see keep_texture_levels)
    int mipmaps;
    bool locked;
    std::vector<uint8_t> lock_buf;
};

namespace graphics_recorder {

// Routes every renderer operation to the recorder, with an empty log; the
// textures made from then on keep no copies of their levels.
void install(void);
// Whether the textures made from now on keep copies of the levels they are
// given, for a test that reads them back. Copying every image a test loads
// costs more than the rest of many tests under the sanitizers; a level not
// kept is still read whole by the sanitizer's check, as a copy would.
void keep_texture_levels(bool keep);
void uninstall(void);
std::vector<RecordedCall> &calls(void);
// The calls of one operation, in order.
std::vector<RecordedCall> calls_of(const std::string &op);
void clear(void);
// Live fake textures.
int live_textures(void);
RecordedTexture *texture(SysTexture *texture);
// The last texture made by texture_create.
RecordedTexture *last_texture(void);
// Makes the next texture_create or framebuffer_create fail.
void fail_next_create(void);
// What framebuffer_supported answers; false after install.
void set_framebuffer_supported(bool supported);

}  // namespace graphics_recorder
