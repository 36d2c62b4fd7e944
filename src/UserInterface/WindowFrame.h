#pragma once

#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

// The framed panel that dialogs and overlays draw behind their content: a
// patterned background clipped to the rounded window shape through the
// stencil buffer, and a decorative outline around it.  Built once for a
// rectangle (the frame reaches 7 pixels beyond it on every side), drawn every
// frame; it owns its three primitives, the images belong to ResourceControl.
class WindowFrame {
public:
    WindowFrame(int x, int y, int w, int h);
    ~WindowFrame();
    WindowFrame(const WindowFrame &) = delete;
    WindowFrame &operator=(const WindowFrame &) = delete;

    // Shifted by (x, y), through stencil bit 128; stencil mode and transform
    // are left as found (the mode at STENCIL_IGNORE).
    void Draw(int x, int y);
    // Untranslated, through the given stencil bits.
    void Draw(int stencilBits);
    // The window shape into the stencil bits.
    void DrawMask(int stencilBits);
    // The pattern where the stencil bits are set.
    void DrawBackground(int stencilBits);
    void DrawOutline();
    // A frame built, drawn through the stencil bits and destroyed at once.
    static void Draw(int x, int y, int w, int h, int stencilBits);

    Globals::Rect GetRect() const { return rect; }
    Point GetPosition() const { return Point(rect.x, rect.y); }
    int GetWidth() const { return rect.w; }
    int GetHeight() const { return rect.h; }

    Globals::Rect rect;
    GL_Primitive *outline = nullptr;
    GL_Primitive *mask = nullptr;
    GL_Primitive *pattern = nullptr;
    // The same background as `pattern`, as one quad of a texture holding
    // only the tile, repeated; drawn in its place when it could be made
    // (the tile's pixels are read back once, at building).
    GL_Primitive *patternFill = nullptr;
    GL_Texture tile;
};
