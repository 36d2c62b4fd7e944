#include "UserInterface/WindowFrame.h"

#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

#include <quarn/texture.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const GL_Color WINDOW_FRAME_WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// The background tile: a 10 x 17 region of the pattern image at (27, 28).
const int TILE_X = 27, TILE_Y = 28, TILE_W = 10, TILE_H = 17;

// A texture of the tile alone, cut from the pattern image's pixels, set to
// repeat; 0 when they cannot be read.  Only when the pattern image has the
// mask's size do the tile quads show whole texels one to one, as a repeated
// tile does.
int MakeTileTexture(const GL_Texture *base, int mw, int mh)
{
    if (!base || !base->id_ || base->width_ != mw || base->height_ != mh) return 0;
    const int pageW = texture_width(base->id_), pageH = texture_height(base->id_);
    int x = TILE_X, y = TILE_Y;
    if (base->isLogical_) {
        x += static_cast<int>(std::lround(base->u_base_ * pageW));
        y += static_cast<int>(std::lround(base->v_base_ * pageH));
    } else if (pageW != mw || pageH != mh) {
        return 0;
    }
    const void *pixels = texture_lock_readonly_partial(base->id_, x, y, TILE_W, TILE_H);
    if (!pixels) return 0;
    std::vector<uint8_t> copy(static_cast<const uint8_t *>(pixels),
                              static_cast<const uint8_t *>(pixels) + TILE_W * TILE_H * 4);
    texture_unlock(base->id_);
    const int id = texture_create_with_data(TILE_W, TILE_H, copy.data(), TEX_FORMAT_RGBA8888, TILE_W, 0, 0);
    if (id) texture_set_repeat(id, 1, 1);
    return id;
}

}  // namespace

WindowFrame::WindowFrame(int x, int y, int w, int h) : rect(x, y, w, h)
{
    GL_Texture *baseImage = ResourceControl::GlobalResources.GetImageId("window_base.png");
    GL_Texture *maskImage = ResourceControl::GlobalResources.GetImageId("window_mask.png");
    GL_Texture *outlineImage = ResourceControl::GlobalResources.GetImageId("window_outline.png");

    const float fx = static_cast<float>(x - 7), fy = static_cast<float>(y - 7);
    const int fw = w + 14, fh = h + 14;

    // All three images are sliced by the mask's size: its centre two pixels
    // are the stretched part, the rest the corners and edges.
    const int mw = maskImage && maskImage->width_ > 0 ? maskImage->width_ : 1;
    const int mh = maskImage && maskImage->height_ > 0 ? maskImage->height_ : 1;
    const int left = mw / 2 - 1, right = mw - (mw / 2 + 1);
    const int top = mh / 2 - 1, bottom = mh - (mh / 2 + 1);
    const float ul = float(left) / mw, ur = float(mw / 2 + 1) / mw;
    const float vt = float(top) / mh, vb = float(mh / 2 + 1) / mh;
    const float midW = static_cast<float>(fw - right - left), midH = static_cast<float>(fh - bottom - top);
    const float xs[3] = {fx, fx + left, fx + fw - right};
    const float ws[3] = {static_cast<float>(left), midW, static_cast<float>(right)};
    const float ys[3] = {fy, fy + top, fy + fh - bottom};
    const float hs[3] = {static_cast<float>(top), midH, static_cast<float>(bottom)};
    const float us[4] = {0.0f, ul, ur, 1.0f};
    const float vs[4] = {0.0f, vt, vb, 1.0f};

    std::vector<GL_TexVertex> maskQuads, outlineQuads;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            CSurface::AddTexVertices(maskQuads, xs[col], ys[row], ws[col], hs[row], us[col], us[col + 1], vs[row],
                                     vs[row + 1]);
            if (row == 1 && col == 1) continue;
            CSurface::AddTexVertices(outlineQuads, xs[col], ys[row], ws[col], hs[row], us[col], us[col + 1],
                                     vs[row], vs[row + 1]);
        }
    }
    mask = CSurface::GL_CreateMultiImagePrimitive(maskImage, maskQuads, WINDOW_FRAME_WHITE);
    outline = CSurface::GL_CreateMultiImagePrimitive(outlineImage, outlineQuads, WINDOW_FRAME_WHITE);

    // The last row and column may reach past the window shape: the stencil
    // clips them.
    std::vector<GL_TexVertex> tiles;
    int columns = 0, rows = 0;
    const float u0 = float(TILE_X) / mw, u1 = float(TILE_X + TILE_W) / mw;
    const float v0 = float(TILE_Y) / mh, v1 = float(TILE_Y + TILE_H) / mh;
    for (int yy = 11; yy < fh - 11; yy += TILE_H) {
        columns = 0;
        for (int xx = 7; xx < fw - 11; xx += TILE_W) {
            CSurface::AddTexVertices(tiles, fx + xx, fy + yy, TILE_W, TILE_H, u0, u1, v0, v1);
            ++columns;
        }
        ++rows;
    }
    pattern = CSurface::GL_CreateMultiImagePrimitive(baseImage, tiles, WINDOW_FRAME_WHITE);

    // A background of many tiles costs the renderer each of their vertices
    // every frame; one quad over the same cells costs four.
    if (pattern && columns > 0) {
        const int id = MakeTileTexture(baseImage, mw, mh);
        if (id) {
            tile = GL_Texture(id, TILE_W, TILE_H);
            std::vector<GL_TexVertex> fill;
            CSurface::AddTexVertices(fill, fx + 7, fy + 11, static_cast<float>(columns * TILE_W),
                                     static_cast<float>(rows * TILE_H), 0.0f, static_cast<float>(columns), 0.0f,
                                     static_cast<float>(rows));
            patternFill = CSurface::GL_CreateMultiImagePrimitive(&tile, fill, WINDOW_FRAME_WHITE);
        }
    }
}

WindowFrame::~WindowFrame()
{
    CSurface::GL_DestroyPrimitive(outline);
    CSurface::GL_DestroyPrimitive(mask);
    CSurface::GL_DestroyPrimitive(pattern);
    CSurface::GL_DestroyPrimitive(patternFill);
    if (tile.id_) texture_destroy(tile.id_);
}

void WindowFrame::Draw(int x, int y)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(x), static_cast<float>(y));
    Draw(128);
    CSurface::GL_PopMatrix();
}

void WindowFrame::Draw(int stencilBits)
{
    DrawMask(stencilBits);
    DrawBackground(stencilBits);
    DrawOutline();
}

void WindowFrame::DrawMask(int stencilBits)
{
    CSurface::GL_SetStencilMode(STENCIL_SET, stencilBits, stencilBits);
    CSurface::GL_RenderPrimitive(mask);
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
}

void WindowFrame::DrawBackground(int stencilBits)
{
    CSurface::GL_SetStencilMode(STENCIL_USE, stencilBits, stencilBits);
    CSurface::GL_RenderPrimitive(patternFill ? patternFill : pattern);
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
}

void WindowFrame::DrawOutline() { CSurface::GL_RenderPrimitive(outline); }

void WindowFrame::Draw(int x, int y, int w, int h, int stencilBits)
{
    WindowFrame frame(x, y, w, h);
    frame.Draw(stencilBits);
}
