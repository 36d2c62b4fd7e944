// Textures of the Direct3D 11 back end: format choice and conversion,
// mipmaps, one sampler per texture, the 16 pixel-shader units, grabbing a
// region of the render target, and locks.

#include <cfloat>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/pixformat.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

// Both the range check for unit numbers in d3d_sys_texture_apply and the count reported by
// d3d_sys_texture_num_units come from this constant, so the table below, the loops over it and the
// callers stay in step.
constexpr int kNumUnits = 16;

// What each pixel-shader unit holds, null for none. The pointers are borrowed: a record must leave
// this table before its memory is freed, because d3d_sys_texture_apply writes to the previous
// occupant's bound_unit.
D3DSysTexture *current_texture[kNumUnits];

// Filled by choose_format and read by prepare_levels, this describes the path from the caller's
// pixels to the device. With neither convert, palette nor block_bytes set, the pixels go to the
// device straight from the caller's buffer.
struct FormatChoice {
    DXGI_FORMAT format;
    // Kept apart from the format because one DXGI format can serve several meanings: A8 and L8
    // data both become R8_UNORM, and only this value tells them apart afterwards.
    uint8_t color_type;
    int in_bpp;                // bits per pixel of the caller's data
    int out_bpp;               // bits per pixel handed to the device
    PixelConvertFunc convert;  // null: as given
    bool palette;              // 8-bit indices through a 256-entry palette
    int block_bytes;           // bytes per 4 x 4 block; 0 for pixel formats
};

bool supported(DXGI_FORMAT format)
{
    return d3d_check_format_support(format, D3D11_FORMAT_SUPPORT_TEXTURE2D) != 0;
}

// Returns false for a format that has no mapping, and the caller must then not use the result.
// Starts from plain RGBA8888, so each case below changes only what differs from that.
bool choose_format(TextureFormat data_format, FormatChoice *c)
{
    *c = FormatChoice{DXGI_FORMAT_R8G8B8A8_UNORM, TEXCOLOR_RGBA, 32, 32, nullptr, false, 0};
    // 16-bit formats: the device's own layout when it has it, else RGBA8888.
    // A null to_native: the caller's layout is the device's own.
    static const struct {
        TextureFormat data_format;
        DXGI_FORMAT native;
        uint8_t native_type;
        PixelConvertFunc to_native, to_rgba;
    } packed16[] = {
        {TEX_FORMAT_RGB565, DXGI_FORMAT_B5G6R5_UNORM, TEXCOLOR_RGB, pixel_convert_rgb565_bgr565,
         pixel_convert_rgb565_rgba8888},
        {TEX_FORMAT_RGBA5551, DXGI_FORMAT_B5G5R5A1_UNORM, TEXCOLOR_RGBA,
         pixel_convert_rgba5551_bgra5551, pixel_convert_rgba5551_rgba8888},
        {TEX_FORMAT_RGBA4444, DXGI_FORMAT_B4G4R4A4_UNORM, TEXCOLOR_RGBA,
         pixel_convert_rgba4444_bgra4444, pixel_convert_rgba4444_rgba8888},
        {TEX_FORMAT_BGR565, DXGI_FORMAT_B5G6R5_UNORM, TEXCOLOR_RGB, nullptr,
         pixel_convert_bgr565_rgba8888},
        {TEX_FORMAT_BGRA5551, DXGI_FORMAT_B5G5R5A1_UNORM, TEXCOLOR_RGBA, nullptr,
         pixel_convert_bgra5551_rgba8888},
        {TEX_FORMAT_BGRA4444, DXGI_FORMAT_B4G4R4A4_UNORM, TEXCOLOR_RGBA, nullptr,
         pixel_convert_bgra4444_rgba8888},
    };
    for (const auto &p : packed16) {
        if (p.data_format != data_format) {
            continue;
        }
        // The caller's data is 16 bits either way; only the output side depends on the device. A
        // 256 x 256 RGB565 image takes 131072 bytes in the native layout and 262144 when widened
        // to RGBA8888.
        c->in_bpp = 16;
        if (supported(p.native)) {
            c->format = p.native;
            c->color_type = p.native_type;
            c->out_bpp = 16;
            c->convert = p.to_native;
        } else {
            // Format, colour type and out_bpp keep their RGBA8888 defaults here. As the output is
            // then wider than the input, prepare_levels will not convert it in place.
            c->convert = p.to_rgba;
        }
        return true;
    }
    switch (data_format) {
    case TEX_FORMAT_RGBA8888: break;
    case TEX_FORMAT_BGRA8888: c->format = DXGI_FORMAT_B8G8R8A8_UNORM; break;
    case TEX_FORMAT_A8:
    case TEX_FORMAT_L8:
        c->format = DXGI_FORMAT_R8_UNORM;
        c->color_type = data_format == TEX_FORMAT_A8 ? TEXCOLOR_A : TEXCOLOR_L;
        c->in_bpp = c->out_bpp = 8;
        break;
    // Only in_bpp shrinks to 8; out_bpp stays 32, since prepare_levels replaces each index by its
    // full RGBA palette entry.
    case TEX_FORMAT_PALETTE8_RGBA8888:
        c->in_bpp = 8;
        c->palette = true;
        break;
    case TEX_FORMAT_S3TC_DXT1:
    case TEX_FORMAT_S3TC_DXT3:
    case TEX_FORMAT_S3TC_DXT5:
        c->format = data_format == TEX_FORMAT_S3TC_DXT1   ? DXGI_FORMAT_BC1_UNORM
                    : data_format == TEX_FORMAT_S3TC_DXT3 ? DXGI_FORMAT_BC2_UNORM
                                                          : DXGI_FORMAT_BC3_UNORM;
        c->color_type = data_format == TEX_FORMAT_S3TC_DXT1 ? TEXCOLOR_RGB : TEXCOLOR_RGBA;
        // Average bits per pixel of a 4 x 4 block: 8 bytes over 16 pixels is 4 bits, 16 bytes is
        // 8. Row pitches of these formats are computed from block_bytes instead, because rows of
        // pixels do not exist in the data.
        c->in_bpp = c->out_bpp = data_format == TEX_FORMAT_S3TC_DXT1 ? 4 : 8;
        c->block_bytes = data_format == TEX_FORMAT_S3TC_DXT1 ? 8 : 16;
        break;
    default: return false;
    }
    return true;
}

bool is_power_of_two(int n)
{
    // Clearing the lowest set bit leaves zero only when there was just one: 64 & 63 is 0, but 96 &
    // 95 is 64. The first test excludes zero, which would otherwise pass.
    return n > 0 && (n & (n - 1)) == 0;
}

// Whether the device can generate the mip levels of a texture of this
// format and size.
bool can_generate_mipmaps(DXGI_FORMAT format, int width, int height)
{
    // Feature levels below 10_0 do not support mipmaps on textures whose sides are not powers of
    // two, so the size is checked before the format.
    const bool level_10 = d3d_feature_level >= D3D_FEATURE_LEVEL_10_0;
    if (!level_10 && !(is_power_of_two(width) && is_power_of_two(height))) {
        return false;
    }
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B5G6R5_UNORM: return true;
    case DXGI_FORMAT_B4G4R4A4_UNORM: return d3d_feature_level >= D3D_FEATURE_LEVEL_9_3;
    case DXGI_FORMAT_B5G5R5A1_UNORM:
    case DXGI_FORMAT_R8_UNORM: return level_10;
    // Block-compressed formats end up here: the device generates levels by rendering into them,
    // and it cannot render to BC formats.
    default: return false;
    }
}

// Counts levels down to 1 x 1, driven by the longer side. 256 x 64 gives 9 levels: 256, 128, 64,
// 32, 16, 8, 4, 2, 1.
int full_chain(int width, int height)
{
    int size = width > height ? width : height, levels = 1;
    while (size > 1) {
        size >>= 1;
        levels++;
    }
    return levels;
}

int level_size(int size, int level)
{
    // The shorter side reaches 1 before the chain ends and must stay there: for 256 x 64, level 8
    // would have height 64 >> 8 = 0 without the clamp.
    return size >> level > 0 ? size >> level : 1;
}

bool current(const D3DSysTexture *texture)
{
    // A record made under an earlier device has an older generation number, and its Direct3D
    // pointers must not be used with the present device. A null texture is also refused, so
    // callers need no separate test.
    return texture && texture->generation == d3d_device_generation && d3d_device;
}

// The texture's view, generating its mip levels when the device makes them.
bool make_view(ID3D11Texture2D *texture, DXGI_FORMAT format, bool generate,
               ID3D11ShaderResourceView **view_ret)
{
    D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
    desc.Format = format;
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    desc.Texture2D.MostDetailedMip = 0;
    // -1 asks for all levels from MostDetailedMip down, so the same code serves single-level
    // textures and full chains.
    desc.Texture2D.MipLevels = static_cast<UINT>(-1);
    if (FAILED(d3d_device->CreateShaderResourceView(texture, &desc, view_ret))) {
        *view_ret = nullptr;
        return false;
    }
    if (generate) {
        // Fills the lower levels from level 0 through the view. The texture must have been created
        // with both bind flags and the GENERATE_MIPS flag, so `generate` has to match how it was
        // created.
        d3d_context->GenerateMips(*view_ret);
    }
    return true;
}

// An RGBA8888 texture from one level of pixels at `data` (null for none).
// With `auto_levels` above 1 the device generates the remaining levels.
ID3D11Texture2D *create_rgba_texture(int width, int height, int auto_levels, const void *data)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = static_cast<UINT>(auto_levels > 1 ? auto_levels : 1);
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    if (auto_levels > 1) {
        desc.Usage = D3D11_USAGE_DEFAULT;
        // GenerateMips requires a texture that is bindable as render target as well as shader
        // resource, which also rules out immutable usage.
        desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
        desc.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
    } else {
        // An immutable texture must receive its contents at creation, so one without data falls
        // back to default usage.
        desc.Usage = data ? D3D11_USAGE_IMMUTABLE : D3D11_USAGE_DEFAULT;
    }
    // Creation with initial data needs one entry per level. Sixteen entries cover sides up to
    // 32768, beyond the 16384 limit of Direct3D 11.
    D3D11_SUBRESOURCE_DATA levels[16];
    for (UINT i = 0; i < desc.MipLevels && i < 16; i++) {
        // Every level reads from the first: the device overwrites the others.
        levels[i] = D3D11_SUBRESOURCE_DATA{data, static_cast<UINT>(width) * 4, 0};
    }
    ID3D11Texture2D *texture = nullptr;
    if (FAILED(d3d_device->CreateTexture2D(&desc, data ? levels : nullptr, &texture))) {
        return nullptr;
    }
    return texture;
}

// Builds a fresh sampler from the texture's repeat, antialias and mipmap settings, since sampler
// states cannot be changed once made. Returns 0 on failure, with d3d_sampler null. has_mipmaps
// must be set before the call, as it picks the filter.
int update_sampler(D3DSysTexture *texture)
{
    D3D11_SAMPLER_DESC desc = {};
    if (texture->antialias) {
        desc.Filter = texture->has_mipmaps ? D3D11_FILTER_MIN_MAG_MIP_LINEAR
                                           : D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT;
    } else {
        desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    }
    desc.AddressU = texture->repeat_u ? D3D11_TEXTURE_ADDRESS_WRAP : D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressV = texture->repeat_v ? D3D11_TEXTURE_ADDRESS_WRAP : D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    desc.MinLOD = 0;
    // Leaves the level range open at the far end; how many levels can be sampled is then limited
    // by the view alone.
    desc.MaxLOD = FLT_MAX;
    d3d_release(texture->d3d_sampler);
    if (FAILED(d3d_device->CreateSamplerState(&desc, &texture->d3d_sampler))) {
        texture->d3d_sampler = nullptr;
        return 0;
    }
    // The context still refers to the old sampler, so a new one takes effect on the unit only once
    // it is set there again.
    if (texture->bound_unit >= 0) {
        d3d_context->PSSetSamplers(static_cast<UINT>(texture->bound_unit), 1,
                                   &texture->d3d_sampler);
    }
    return 1;
}

void empty_unit(int unit)
{
    // The context takes arrays of pointers, so clearing a slot means passing the address of a null
    // pointer.
    ID3D11ShaderResourceView *no_view = nullptr;
    ID3D11SamplerState *no_sampler = nullptr;
    d3d_context->PSSetShaderResources(static_cast<UINT>(unit), 1, &no_view);
    d3d_context->PSSetSamplers(static_cast<UINT>(unit), 1, &no_sampler);
    current_texture[unit] = nullptr;
}

// The cleared allocation matters: the failure paths and update_sampler release the Direct3D
// pointers without knowing how far creation got, and rely on unset ones being null.
D3DSysTexture *new_record(int width, int height, int mem_flags)
{
    auto *texture = static_cast<D3DSysTexture *>(
        mem_alloc(sizeof(D3DSysTexture), 0, mem_flags | MEM_ALLOC_CLEAR));
    if (texture) {
        texture->generation = d3d_device_generation;
        texture->width = width;
        texture->height = height;
        texture->repeat_u = texture->repeat_v = 1;
        texture->antialias = 1;
        // Zero is a valid unit, so the cleared memory would claim that the texture sits in unit 0.
        texture->bound_unit = -1;
    }
    return texture;
}

// The device-ready levels of a texture's data: pointers and row pitches,
// with converted or expanded pixels in `temp` (or in the caller's buffer).
bool prepare_levels(const FormatChoice &c, int width, int height, int levels, uint8_t *data,
                    int stride, const int32_t *level_offsets, bool in_place_allowed,
                    D3D11_SUBRESOURCE_DATA *out, uint8_t **temp_ret)
{
    *temp_ret = nullptr;
    const uint32_t *palette = nullptr;
    if (c.palette) {
        // The palette is 256 entries of 4 bytes at the start of level 0. All levels share it, so
        // `levels` must be at least 1 here.
        palette = reinterpret_cast<const uint32_t *>(data + level_offsets[0]);
    }
    const bool expand = c.palette || c.convert;
    // Overwriting the caller's buffer needs output no wider than input and rows at least as long
    // as the texture is wide. Then each row is written at or before the place it is read from, and
    // no unread row is lost. In practice this admits the 16-bit to 16-bit conversions.
    const bool in_place =
        c.convert && !c.palette && in_place_allowed && c.out_bpp <= c.in_bpp && stride >= width;
    uint8_t *temp = nullptr;
    if (expand && !in_place) {
        // One block holds all levels back to back, without padding. For 4 x 4 with three levels at
        // 32 bits that is (16 + 4 + 1) * 4 = 84 bytes. The sum is 64-bit so that large sizes do
        // not overflow.
        int64_t total = 0;
        for (int i = 0; i < levels; i++) {
            total += int64_t(level_size(width, i)) * level_size(height, i) * c.out_bpp / 8;
        }
        temp = static_cast<uint8_t *>(mem_alloc(total, 0, MEM_ALLOC_TEMP));
        if (!temp) {
            return false;
        }
    }
    uint8_t *next = temp;
    for (int i = 0; i < levels; i++) {
        const int lw = level_size(width, i), lh = level_size(height, i);
        uint8_t *src = data + level_offsets[i];
        if (c.block_bytes) {
            // Partial blocks count as whole ones: a level 10 pixels wide has (10 + 3) / 4 = 3
            // blocks across, a pitch of 24 bytes for DXT1. The caller's stride plays no part here.
            const int across = (lw + 3) / 4;
            out[i] = D3D11_SUBRESOURCE_DATA{src, static_cast<UINT>(across * c.block_bytes), 0};
            continue;
        }
        // The stride is in pixels and shrinks with the level: a stride of 100 means rows of 100
        // pixels at level 0 and 50 at level 1.
        const int row_length = level_size(stride, i);
        if (!expand) {
            // No copy is made, so the caller's buffer must stay alive until the texture has been
            // created. Any padding in the rows is skipped by the device through the pitch.
            out[i] = D3D11_SUBRESOURCE_DATA{src, static_cast<UINT>(row_length * c.in_bpp / 8), 0};
            continue;
        }
        if (c.palette && i == 0) {
            // Steps over the palette, 256 * 4 bytes. Only level 0 has it in front; the offsets of
            // later levels point straight at their indices.
            src += 1024;
        }
        const int64_t in_row = int64_t(row_length) * c.in_bpp / 8;
        const int64_t out_row = int64_t(lw) * c.out_bpp / 8;
        uint8_t *dest = in_place ? src : next;
        if (c.palette) {
            auto *pixels = reinterpret_cast<uint32_t *>(dest);
            for (int y = 0; y < lh; y++) {
                for (int x = 0; x < lw; x++) {
                    pixels[int64_t(y) * lw + x] = palette[src[y * in_row + x]];
                }
            }
        } else if (row_length == lw && !in_place) {
            // With no padding in the source, the whole level is one run of pixels and a single
            // call converts it.
            c.convert(dest, src, size_t(lw) * size_t(lh));
        } else {
            // Padded rows must be converted one at a time: the source advances by the padded
            // length, the output by the exact width. In-place conversion takes this way too.
            for (int y = 0; y < lh; y++) {
                c.convert(dest + y * out_row, src + y * in_row, size_t(lw));
            }
        }
        out[i] = D3D11_SUBRESOURCE_DATA{dest, static_cast<UINT>(out_row), 0};
        if (!in_place) {
            next += out_row * lh;
        }
    }
    *temp_ret = temp;
    return true;
}

}  // namespace

/*--------------------------- Within the back end ------------------------*/

void d3d_texture_init(void)
{
    for (D3DSysTexture *&unit : current_texture) {
        // Only the table is reset; neither the old records nor the context are touched. This has
        // to happen before units are used on a new device, because destroying a record of an
        // earlier device does not remove it from the table.
        unit = nullptr;
    }
}

D3DSysTexture *d3d_get_current_texture(void)
{
    return current_texture[0];
}

void d3d_texture_unbind(const D3DSysTexture *texture)
{
    // Every unit, not only the last it was applied to: a texture may sit in
    // several, and none may keep it once it is gone.
    for (int unit = 0; unit < kNumUnits; unit++) {
        if (current_texture[unit] == texture) {
            empty_unit(unit);
        }
    }
}

/*------------------------------ Operations ------------------------------*/

D3DSysTexture *d3d_sys_texture_create(int width, int height, TextureFormat data_format,
                                      int num_levels, void *data, int stride,
                                      const int32_t *level_offsets, const int32_t *level_sizes,
                                      int mipmaps, int mem_flags, int reuse)
{
    (void)level_sizes;
    D3DSysTexture *texture = nullptr;
    uint8_t *temp = nullptr;
    D3D11_SUBRESOURCE_DATA levels[32];
    D3D11_TEXTURE2D_DESC desc = {};
    FormatChoice c;
    if (!d3d_device || width <= 0 || height <= 0 || !choose_format(data_format, &c)) {
        goto fail;
    }
    if (!data) {
        // Without data the level count means nothing; zero makes the code below create an empty
        // texture with undefined device contents.
        num_levels = 0;
    }
    texture = new_record(width, height, mem_flags);
    if (!texture) {
        goto fail;
    }
    texture->color_type = c.color_type;
    // d3d_sys_texture_lock looks at this to hand out zeroed pixels instead of reading back
    // contents that were never set.
    texture->empty = num_levels == 0;

    desc.MipLevels = 1;
    // Device generation takes precedence over levels supplied by the caller: with both available,
    // only the caller's level 0 is used.
    if (mipmaps && !c.block_bytes && can_generate_mipmaps(c.format, width, height)) {
        texture->auto_mipmaps = texture->has_mipmaps = 1;
        desc.MipLevels = static_cast<UINT>(full_chain(width, height));
        if (num_levels > 1) {
            num_levels = 1;
        }
    } else if (num_levels > 1) {
        texture->has_mipmaps = 1;
        // The `levels` array on the stack has 32 entries.
        if (num_levels > 32) {
            num_levels = 32;
        }
        desc.MipLevels = static_cast<UINT>(num_levels);
    }
    if (num_levels > 0
        && !prepare_levels(c, width, height, num_levels, static_cast<uint8_t *>(data), stride,
                           level_offsets, reuse != 0, levels, &temp)) {
        goto fail;
    }
    if (texture->auto_mipmaps && num_levels > 0) {
        // Every level reads from the first: the device overwrites the others.
        for (UINT i = 1; i < desc.MipLevels; i++) {
            levels[i] = levels[0];
        }
    }

    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.ArraySize = 1;
    desc.Format = c.format;
    desc.SampleDesc.Count = 1;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // Auto-mipmapped textures cannot be immutable, because the device writes their lower levels
    // after creation. Empty ones cannot either, for lack of initial data.
    if (!texture->auto_mipmaps && num_levels > 0) {
        desc.Usage = D3D11_USAGE_IMMUTABLE;
    } else {
        desc.Usage = D3D11_USAGE_DEFAULT;
        if (texture->auto_mipmaps) {
            desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
            desc.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
        }
    }
    if (FAILED(d3d_device->CreateTexture2D(&desc, num_levels > 0 ? levels : nullptr,
                                           &texture->d3d_tex))) {
        texture->d3d_tex = nullptr;
        goto fail;
    }
    // Levels are generated only when level 0 has contents to generate from. The sampler comes
    // last, once has_mipmaps is settled.
    if (!make_view(texture->d3d_tex, c.format, texture->auto_mipmaps && num_levels > 0,
                   &texture->d3d_srv)
        || !update_sampler(texture)) {
        goto fail;
    }
    // CreateTexture2D has copied the pixels by the time it returns, so both the temporary buffer
    // and the caller's can go.
    mem_free(temp);
    if (reuse) {
        mem_free(data);
    }
    return texture;

fail:
    if (texture) {
        d3d_release(texture->d3d_srv);
        d3d_release(texture->d3d_tex);
        mem_free(texture);
    }
    mem_free(temp);
    if (reuse) {
        mem_free(data);
    }
    return nullptr;
}

void d3d_sys_texture_destroy(D3DSysTexture *texture)
{
    if (!texture) {
        return;
    }
    // The Direct3D objects of a record from an earlier device are left alone; just its memory is
    // freed. For a current one, unbinding comes first so that no unit keeps a pointer to the freed
    // record.
    if (current(texture)) {
        d3d_texture_unbind(texture);
        d3d_release(texture->d3d_sampler);
        d3d_release(texture->d3d_srv);
        d3d_release(texture->d3d_tex);
    }
    mem_free(texture->lock_buf);
    mem_free(texture);
}

int d3d_sys_texture_width(D3DSysTexture *texture)
{
    return texture->width;
}

int d3d_sys_texture_height(D3DSysTexture *texture)
{
    return texture->height;
}

int d3d_sys_texture_has_mipmaps(D3DSysTexture *texture)
{
    return texture->has_mipmaps;
}

// Copies through system memory: the region is read back as 4-byte pixels and uploaded as a new
// RGBA8888 texture, whatever the target's format. Parts outside the target come out as zero.
// Returns null on failure.
D3DSysTexture *d3d_sys_texture_grab(int x, int y, int w, int h, int readable, int mipmaps,
                                    int mem_flags)
{
    if (!d3d_device || w <= 0 || h <= 0) {
        return nullptr;
    }
    D3DSysTexture *texture = new_record(w, h, mem_flags);
    if (!texture) {
        return nullptr;
    }
    texture->color_type = TEXCOLOR_RGB;
    uint8_t *pixels = nullptr;
    int levels = 1;
    bool have_data = false;
    D3D11_TEXTURE2D_DESC desc;
    ID3D11Texture2D *target = d3d_get_render_target();
    if (!target) {
        goto fail;
    }
    target->GetDesc(&desc);
    // A readable grab is refused up front when the target's format is neither RGBA8888 nor one
    // with a converter.
    if (readable && desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM
        && !d3d_get_pixel_converter(desc.Format)) {
        goto fail;
    }
    if (mipmaps && can_generate_mipmaps(desc.Format, w, h)) {
        texture->auto_mipmaps = texture->has_mipmaps = 1;
        levels = full_chain(w, h);
    }
    {
        // The part of the region inside the target, and where it lands.
        const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
        int x1 = x + w, y1 = y + h;
        if (x1 > static_cast<int>(desc.Width)) {
            x1 = static_cast<int>(desc.Width);
        }
        if (y1 > static_cast<int>(desc.Height)) {
            y1 = static_cast<int>(desc.Height);
        }
        // A region wholly outside the target is not an error; the texture is then created without
        // data.
        if (x1 > x0 && y1 > y0) {
            pixels = static_cast<uint8_t *>(
                mem_alloc(int64_t(w) * h * 4, 0, MEM_ALLOC_TEMP | MEM_ALLOC_CLEAR));
            if (!pixels) {
                goto fail;
            }
            // The read uses a row length of w, the full width of the result, so the clipped part
            // keeps its place and the cleared border around it survives.
            uint8_t *start = pixels + (int64_t(y0 - y) * w + (x0 - x)) * 4;
            if (!d3d_read_texture(target, 1, 0, x0, y0, x1 - x0, y1 - y0, w, start)) {
                goto fail;
            }
            have_data = true;
        }
    }
    texture->d3d_tex = create_rgba_texture(w, h, texture->auto_mipmaps ? levels : 1,
                                           have_data ? pixels : nullptr);
    if (!texture->d3d_tex
        || !make_view(texture->d3d_tex, DXGI_FORMAT_R8G8B8A8_UNORM,
                      texture->auto_mipmaps && have_data, &texture->d3d_srv)
        || !update_sampler(texture)) {
        goto fail;
    }
    mem_free(pixels);
    return texture;

fail:
    d3d_release(texture->d3d_srv);
    d3d_release(texture->d3d_tex);
    mem_free(texture);
    mem_free(pixels);
    return nullptr;
}

// Returns a buffer of w * h RGBA pixels, 4 bytes each, without padding, whatever the texture's own
// format. The texture keeps ownership of it until unlock. Null means failure, and an earlier
// lock's buffer is then still in place.
void *d3d_sys_texture_lock(D3DSysTexture *texture, SysTextureLockMode lock_mode, int x, int y,
                           int w, int h)
{
    if (!current(texture) || w <= 0 || h <= 0) {
        return nullptr;
    }
    const int64_t size = int64_t(w) * h * 4;
    auto *buffer = static_cast<uint8_t *>(mem_alloc(size, 0, MEM_ALLOC_TEMP));
    if (!buffer) {
        return nullptr;
    }
    // A discard lock skips the slow read-back, so the buffer's contents are undefined and the
    // caller must write every pixel.
    if (lock_mode != SYS_TEXTURE_LOCK_DISCARD) {
        // A frame buffer's texture never received data, yet holds what was
        // drawn into it.
        if (texture->empty && !texture->is_framebuffer) {
            std::memset(buffer, 0, size_t(size));
        } else if (!d3d_read_texture(texture->d3d_tex, texture->is_framebuffer,
                                     texture->color_type == TEXCOLOR_A, x, y, w, h, w,
                                     buffer)) {
            mem_free(buffer);
            return nullptr;
        }
        if (texture->color_type == TEXCOLOR_RGB) {
            // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
            // Textures without alpha read as opaque, even when empty.
            for (int64_t i = 3; i < size; i += 4) {
                buffer[i] = 255;
            }
        }
    }
    mem_free(texture->lock_buf);
    texture->lock_buf = buffer;
    texture->lock_mode = lock_mode;
    return buffer;
}

// With `update`, the locked pixels become a new RGBA8888 texture that replaces the old one, since
// an immutable texture cannot be written. Without it the buffer is just dropped.
void d3d_sys_texture_unlock(D3DSysTexture *texture, int update)
{
    if (!texture) {
        return;
    }
    if (current(texture) && update && texture->lock_buf) {
        // A 1 x 1 texture has a chain of one level, for which create_rgba_texture does not set the
        // GENERATE_MIPS flag, so generation must not be requested.
        const bool generate =
            texture->auto_mipmaps && (texture->width > 1 || texture->height > 1);
        ID3D11Texture2D *new_tex = create_rgba_texture(
            texture->width, texture->height,
            generate ? full_chain(texture->width, texture->height) : 1, texture->lock_buf);
        ID3D11ShaderResourceView *new_srv = nullptr;
        // The old objects are released only after both new ones exist, so a failure leaves the
        // texture with its previous contents.
        if (new_tex && make_view(new_tex, DXGI_FORMAT_R8G8B8A8_UNORM, generate, &new_srv)) {
            d3d_release(texture->d3d_srv);
            d3d_release(texture->d3d_tex);
            texture->d3d_tex = new_tex;
            texture->d3d_srv = new_srv;
            texture->empty = 0;
            // Levels supplied by the caller at creation are gone now: the new texture has either a
            // generated chain or a single level.
            texture->has_mipmaps = texture->auto_mipmaps;
            // The unit still refers to the old view, and would go on showing the old pixels until
            // the new one is set.
            if (texture->bound_unit >= 0) {
                d3d_context->PSSetShaderResources(static_cast<UINT>(texture->bound_unit), 1,
                                                  &texture->d3d_srv);
            }
        } else {
            d3d_release(new_tex);
        }
    }
    mem_free(texture->lock_buf);
    texture->lock_buf = nullptr;
}

void d3d_sys_texture_flush(D3DSysTexture *)
{
}

void d3d_sys_texture_set_repeat(D3DSysTexture *texture, int repeat_u, int repeat_v)
{
    if (!current(texture)) {
        return;
    }
    const uint8_t u = repeat_u != 0, v = repeat_v != 0;
    // The sampler is part of the test so that, after a failed update_sampler, a repeated call with
    // the same values tries again.
    if (u == texture->repeat_u && v == texture->repeat_v && texture->d3d_sampler) {
        return;
    }
    texture->repeat_u = u;
    texture->repeat_v = v;
    update_sampler(texture);
}

void d3d_sys_texture_set_antialias(D3DSysTexture *texture, int on)
{
    if (!current(texture)) {
        return;
    }
    const uint8_t antialias = on != 0;
    if (antialias == texture->antialias && texture->d3d_sampler) {
        return;
    }
    texture->antialias = antialias;
    update_sampler(texture);
}

void d3d_sys_texture_apply(int unit, D3DSysTexture *texture)
{
    // A null texture is allowed and empties the unit; one from an earlier device is ignored and
    // the unit keeps what it has.
    if (unit < 0 || unit >= kNumUnits || !d3d_context || (texture && !current(texture))) {
        return;
    }
    // Must come before the new assignment: when the same texture is applied to the same unit
    // again, the reverse order would leave its bound_unit at -1, and later sampler or view changes
    // would not reach the unit.
    if (current_texture[unit]) {
        current_texture[unit]->bound_unit = -1;
    }
    if (!texture) {
        empty_unit(unit);
        return;
    }
    current_texture[unit] = texture;
    texture->bound_unit = unit;
    d3d_context->PSSetShaderResources(static_cast<UINT>(unit), 1, &texture->d3d_srv);
    d3d_context->PSSetSamplers(static_cast<UINT>(unit), 1, &texture->d3d_sampler);
}

int d3d_sys_texture_num_units(void)
{
    return kNumUnits;
}
