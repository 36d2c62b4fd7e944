#pragma once

#include "Utilities/DrawTypes.h"

// The frame of an interface window: an outline, a mask and a fill pattern,
// destroyed with the frame.
class WindowFrame {
public:
    WindowFrame(int x, int y, int w, int h);
    ~WindowFrame();
    WindowFrame(const WindowFrame &) = delete;
    WindowFrame &operator=(const WindowFrame &) = delete;

    // The mask into that stencil bit.
    void DrawMask(int stencilBit);
    void DrawOutline();
    // The mask into that bit, the pattern where it is set, then the outline.
    void Draw(int stencilBit);

    GL_Primitive *outline = nullptr;
    GL_Primitive *mask = nullptr;
    GL_Primitive *pattern = nullptr;
};
