// Reads arbitrary bytes as a FONT file: the header and table checks, then
// the whole bitmap-font build over a recording renderer, measuring and
// laying out a little text with whatever font results.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <quarn/font.h>
#include <quarn/memory.h>

#include "font/font-file.h"
#include "graphics_recorder.h"

namespace {

void check_tables(const uint8_t *data, int size)
{
    FontFileHeader header;
    if (!font_parse_header(data, size, &header)) {
        return;
    }
    // Whatever the header claims must lie inside the buffer.
    if (header.charinfo_offset < 0 || header.texture_offset < 0
        || int64_t(header.charinfo_offset) + 16 * int64_t(header.charinfo_count) > size
        || int64_t(header.texture_offset) + header.texture_size > size) {
        std::abort();
    }
    if (header.charinfo_offset % 4 != 0 || header.charinfo_count == 0) {
        return;
    }
    FontFileCharInfo *table = static_cast<FontFileCharInfo *>(
        mem_alloc(int64_t(header.charinfo_count) * sizeof(FontFileCharInfo), 0, 0));
    if (font_parse_charinfo(data + header.charinfo_offset, header.charinfo_count,
                            header.version, table)) {
        for (int i = 0; i < header.charinfo_count; i++) {
            if (table[i].ch < 0 || table[i].x < 0 || table[i].y < 0) {
                std::abort();
            }
        }
    }
    mem_free(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20)) {
        return 0;
    }
    // FONT files are loaded at 4-aligned addresses; mem_alloc gives that.
    uint8_t *copy = static_cast<uint8_t *>(mem_alloc(int64_t(size) + 1, 0, 0));
    if (size) {
        std::memcpy(copy, data, size);
    }
    check_tables(copy, int(size));

    graphics_recorder::install();
    const int font = font_parse_bitmap(copy, int(size), 0, 1);
    if (font) {
        const char *samples[] = {"Ag", "\xe2\x98\xba \xf4\x8f\xbf\xbf", "\xff\x41"};
        for (const char *s : samples) {
            font_text_width(font, s, 17);
            font_char_advance(font, 'A', 9);
            const Vector3f origin = {3, 4, 0};
            for (int align = 0; align < 3; align++) {
                font_set_antialias(font, align != 1);
                const int text = font_create_text(font, s, 23, &origin, FontAlignment(align), align);
                text_render(text);
                text_destroy(text);
            }
        }
        font_height(font, 12);
        font_descent(font, 12);
        font_destroy(font);
    }
    graphics_recorder::uninstall();
    return 0;
}
