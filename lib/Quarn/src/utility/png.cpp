// PNG decoding and encoding with libpng, all of its memory, input, output
// and error handling routed through the engine.  An error unwinds with
// longjmp to the entry point, which frees everything it allocated.

#include "utility/png.h"

#include <quarn/memory.h>

#include <csetjmp>
#include <cstring>

#include <png.h>

#include "utility/compress.h"

namespace {

// Passed to both create calls; libpng compares it with its own version and returns no struct if it
// finds the two incompatible.
const char *const png_version = "1.6.29";

// Read cursor over the caller's bytes, which are not copied. pos never exceeds size; png_read_hook
// relies on that.
struct pngRFILE {
    const uint8_t *data;
    uint32_t size;
    uint32_t pos;
};

// Growing output buffer: len bytes are in use out of size allocated. It starts empty with a null
// data pointer, and mem_flags goes along with each reallocation.
struct pngWFILE {
    uint8_t *data;
    uint32_t size;
    uint32_t len;
    int mem_flags;
};

// libpng reads a side chunk whole, into a block as long as the file says and
// cleared first: a few bytes claiming 1.6 GB would cost that much memory and
// seconds of clearing. Its own blocks are rows of at most 16384 pixels and the
// inflater's state; the image itself is ours. A refused block skips a side
// chunk and fails anything else.
constexpr png_alloc_size_t LIBPNG_BLOCK_MAX = 8 << 20;

// Both entry points install this hook, so the limit binds the encoder as well as the decoder.
png_voidp png_malloc_hook(png_structp png, png_alloc_size_t size)
{
    if (size > LIBPNG_BLOCK_MAX) {
        return nullptr;
    }
    return mem_alloc(int64_t(size), 0, 0);
}

void png_free_hook(png_structp png, png_voidp ptr)
{
    mem_free(ptr);
}

// libpng requires that an error handler does not return. The jump lands at the setjmp of the
// running entry point, which then sees 1 and takes its cleanup branch; the message is dropped.
void png_error_hook(png_structp png, png_const_charp message)
{
    png_longjmp(png, 1);
}

// Having a hook at all keeps libpng from printing warnings itself; decoding simply goes on.
void png_warning_hook(png_structp png, png_const_charp message)
{
}

void png_read_hook(png_structp png, png_bytep data, size_t length)
{
    pngRFILE *in = static_cast<pngRFILE *>(png_get_io_ptr(png));
    // Comparing with the remainder, rather than adding length to pos, cannot wrap around.
    // png_error does not return, so the copy below runs only when all the bytes are there.
    if (length > in->size - in->pos) {
        png_error(png, "Out of data");
    }
    std::memcpy(data, in->data + in->pos, length);
    in->pos += uint32_t(length);
}

void png_write_hook(png_structp png, png_bytep data, size_t length)
{
    pngWFILE *out = static_cast<pngWFILE *>(png_get_io_ptr(png));
    // Summed in 64 bits, since a 32-bit sum could wrap and pass the size check.
    const uint64_t needed = uint64_t(out->len) + length;
    if (needed > out->size) {
        // Rounds up to a multiple of 64 KiB so that small writes seldom reallocate: 70000 needed
        // bytes give 131072. Anything beyond INT32_MAX counts as a failed allocation.
        const uint64_t new_size = (needed + 65535) / 65536 * 65536;
        uint8_t *new_data = new_size > INT32_MAX
            ? nullptr
            : static_cast<uint8_t *>(mem_realloc(out->data, int64_t(new_size), out->mem_flags));
        // On failure out->data still holds the old pointer, which the cleanup branch of png_create
        // frees.
        if (!new_data) {
            png_error(png, "Out of memory");
        }
        out->data = new_data;
        out->size = uint32_t(new_size);
    }
    std::memcpy(out->data + out->len, data, length);
    out->len += uint32_t(length);
}

void png_flush_hook(png_structp png)
{
}

}  // namespace

uint8_t *png_parse(const void *data, uint32_t size, int mem_flags, int *width_ret,
                   int *height_ret)
{
    if (!data || !width_ret || !height_ret) {
        return nullptr;
    }
    pngRFILE in = {static_cast<const uint8_t *>(data), size, 0};
    png_structp png = png_create_read_struct_2(png_version, nullptr, png_error_hook,
                                               png_warning_hook, nullptr, png_malloc_hook,
                                               png_free_hook);
    if (!png) {
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    // Both pointers are assigned after setjmp. Without volatile on the pointers themselves, their
    // values would be indeterminate after longjmp and the cleanup could not rely on them.
    uint8_t *volatile pixels = nullptr;
    png_bytep *volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        mem_free(rows);
        mem_free(pixels);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return nullptr;
    }
    // Set before the header is read, so that an image with too long a side already fails inside
    // png_read_info.
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_set_read_fn(png, &in, png_read_hook);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int color_type = png_get_color_type(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_error(png, "Interlaced");
    }
    // The side limits alone would let 16384 x 16384 through, which is 268435456 pixels against a
    // cap of 16777216. The product is taken in 64 bits.
    if (int64_t(width) * height > PNG_MAX_PIXELS) {
        png_error(png, "Too large");
    }
    // Each row is a filter byte and its packed samples, all inflated from the
    // rest of the file: a file too short to hold them is refused before the
    // image is allocated, not after.
    const int64_t row_bits = int64_t(width) * png_get_channels(png, info) * png_get_bit_depth(png, info);
    // Rows are padded to whole bytes: 10 pixels of 1-bit grey take 10 bits, so 2 bytes plus the
    // filter byte, 3 per row.
    const int64_t data_bytes = int64_t(height) * (1 + (row_bits + 7) / 8);
    // png_read_info has advanced in.pos past the chunks before the image data, so only the bytes
    // that can still hold pixels are counted.
    if (!inflate_size_is_possible(in.size - in.pos, data_bytes)) {
        png_error(png, "Too little data");
    }
    // From here the requested transforms bring every accepted colour type to four 8-bit channels,
    // which the row size below takes for granted.
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (png_get_bit_depth(png, info) < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    png_set_scale_16(png);
    // Transparency stored apart from the pixels becomes an alpha channel. Failing that, a type
    // without alpha gets an opaque fourth byte, and a type with alpha already has one.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    } else if (!(color_type & PNG_COLOR_MASK_ALPHA)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Must follow all the transform requests, as it fixes the row layout they produce.
    png_read_update_info(png, info);

    const size_t row_bytes = size_t(width) * 4;
    pixels = static_cast<uint8_t *>(
        mem_alloc(int64_t(row_bytes) * height, 0, mem_flags & ~MEM_ALLOC_CLEAR));
    rows = static_cast<png_bytep *>(mem_alloc(int64_t(sizeof(png_bytep)) * height, 0, 0));
    // One check covers both allocations; the cleanup branch frees whichever succeeded.
    if (!pixels || !rows) {
        png_error(png, "Out of memory");
    }
    for (png_uint_32 r = 0; r < height; r++) {
        rows[r] = pixels + r * row_bytes;
    }
    png_read_image(png, rows);
    mem_free(rows);
    // png_read_end can still fail and jump to the cleanup branch, which would free rows a second
    // time if it were not null.
    rows = nullptr;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width_ret = int(width);
    *height_ret = int(height);
    return pixels;
}

void *png_create(const void *pixels, int width, int height, int keep_alpha, int comp_level,
                 int flush_interval, int mem_flags, uint32_t *size_ret)
{
    if (!pixels || !size_ret || width <= 0 || height <= 0 || comp_level < -1
        || comp_level > 9) {
        return nullptr;
    }
    // No buffer exists yet; the first write finds size 0 and allocates it.
    pngWFILE out = {nullptr, 0, 0, mem_flags};
    png_structp png = png_create_write_struct_2(png_version, nullptr, png_error_hook,
                                                png_warning_hook, nullptr, png_malloc_hook,
                                                png_free_hook);
    if (!png) {
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep *volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        mem_free(rows);
        mem_free(out.data);
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return nullptr;
    }
    png_set_write_fn(png, &out, png_write_hook, png_flush_hook);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 keep_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, comp_level);
    png_set_compression_mem_level(png, 9);
    png_set_compression_window_bits(png, 15);
    if (flush_interval > 0) {
        png_set_flush(png, flush_interval);
    }
    rows = static_cast<png_bytep *>(mem_alloc(int64_t(sizeof(png_bytep)) * height, 0, 0));
    if (!rows) {
        png_error(png, "Out of memory");
    }
    const size_t row_bytes = size_t(width) * 4;
    for (int r = 0; r < height; r++) {
        rows[r] = const_cast<png_bytep>(static_cast<const uint8_t *>(pixels) + r * row_bytes);
    }
    png_write_info(png, info);
    // Tells libpng that the input rows have a fourth byte to drop. It comes after png_write_info
    // because writing the header sets up the channel state that it changes.
    if (!keep_alpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    mem_free(rows);
    rows = nullptr;
    png_destroy_write_struct(&png, &info);

    // Gives back the slack left by the 64 KiB rounding. If the reallocation fails, the larger
    // block is returned instead; the reported size is len either way.
    void *shrunk = mem_realloc(out.data, out.len, mem_flags);
    void *result = shrunk ? shrunk : out.data;
    *size_ret = out.len;
    return result;
}
