#pragma once

// The game's drawing layer over the engine's graphics interface: render
// state (view matrix stack, tints, scissor and stencil stacks, blending,
// forced filtering), frames and targets, immediate shapes, image blits and
// primitives built once and drawn many times.  Static operations only; the
// state lives in the units that implement them and belongs to the main
// thread.  Angles are degrees, clockwise on the y-down screen.

#include <vector>

#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

class CSurface {
public:
    CSurface() {}

    /*------------------------ Frames and targets ------------------------*/

    // Ages the text cache, then starts an engine frame on the screen.
    static void StartFrame();
    static void FinishFrame();
    static void GL_ClearAll();
    static void GL_ClearColor();
    // Left, bottom, width and height as the engine takes them; always true.
    static bool GL_SetViewPort(int x1, int y1, int x2, int y2);
    static void GL_OrthoProjection(float left, float right, float bottom, float top,
                                   float zNear, float zFar);
    static bool IsFrameBufferSupported();
    // Null when the engine cannot make one; the caller owns the record.
    static GL_FrameBuffer *GL_CreateFrameBuffer(int w, int h);
    // Null binds the screen.
    static void GL_BindFrameBuffer(GL_FrameBuffer *fb);
    static void GL_BlitFrameBuffer(GL_FrameBuffer *fb, float size_x, float size_y, bool aa);

    /*----------------------------- Matrices -----------------------------*/

    static void GL_LoadIdentity();
    static void GL_PushMatrix();
    static void GL_PopMatrix();
    static void GL_Translate(float x, float y, float z = 0.0f);
    static void GL_Scale(float x, float y, float z = 1.0f);
    static void GL_Rotate(float angle, float x = 0.0f, float y = 0.0f, float z = 1.0f);

    /*------------------- Colour, blending, filtering --------------------*/

    // Tints replace one another: only the last pushed one applies.
    static void GL_SetColorTint(GL_Color color);
    static void GL_RemoveColorTint();
    static GL_Color GetColorTint();
    // The colour text is drawn in; not tinted.
    static void GL_SetColor(GL_Color color);
    static GL_Color GL_GetColor();
    static void GL_EnableBlend();
    static void GL_DisableBlend();
    static void GL_ForceAntialias(bool on);

    /*------------------------ Clipping and stencil ----------------------*/

    // Regions are counted from the bottom left of the target.  A region of
    // zero width or height switches clipping off.
    static void GL_SetScissor(int x, int y, int w, int h);
    static void GL_PushScissor(int x, int y, int w, int h);
    static void GL_PopScissor();
    static void GL_SetStencilMode(GL_StencilMode mode, int ref, int mask);
    static void GL_PushStencilMode();
    static void GL_PopStencilMode();

    /*------------------------- Immediate shapes -------------------------*/

    static bool GL_DrawLine(float x1, float y1, float x2, float y2, float thickness,
                            GL_Color color);
    static bool GL_DrawTriangle(Point p1, Point p2, Point p3, GL_Color color);
    static bool GL_DrawRect(float x, float y, float w, float h, GL_Color color);
    // Drawn inside the rectangle; negative sizes are normalised.
    static bool GL_DrawRectOutline(int x, int y, int w, int h, GL_Color color,
                                   float thickness);
    static bool GL_DrawCircle(int x, int y, float radius, GL_Color color);
    static bool GL_DrawEllipse(int x, int y, int a1, int b1, GL_Color color);
    static bool GL_DrawPiePartial(int x, int y, float radius, float deg1, float deg2,
                                  float thickness, GL_Color color);
    static bool GL_DrawShield(int x, int y, float a1, float b1, int angle1, int angle2,
                              GL_Color color, float thickness);
    static bool GL_DrawCompleteShield(int x, int y, float a1, float b1);
    static bool GL_DrawLaser(int x, int y, int w, int h, GL_Color color);
    // r, g and b on the 0..255 scale.
    static bool GL_DrawFadingDottedLine(int x1, int y1, int x2, int y2, float thickness,
                                        float r, float g, float b, float a1, float a2);
    static bool GL_DrawDottedLine(int x1, int y1, int x2, int y2, float thickness, float r,
                                  float g, float b);

    /*---------------------------- Image blits ---------------------------*/

    // A null image draws an untextured quad in the colour.  The whole-image
    // blits take colours on the 0..255 scale as well (any of r, g, b above 1).
    static void GL_BlitImage(GL_Texture *tex, float x, float y, float size_x, float size_y,
                             float rotate, GL_Color color, bool mirrored);
    static bool GL_BlitPixelImage(GL_Texture *tex, float x, float y, float size_x,
                                  float size_y, float rotate, GL_Color color, bool mirrored);
    static void GL_BlitImagePartial(GL_Texture *tex, float x, float y, float size_x,
                                    float size_y, float start_x, float end_x, float start_y,
                                    float end_y, float alpha, GL_Color color, bool mirror);
    static void GL_BlitPixelImageWide(GL_Texture *tex, float x, float y, int width, int mid_x,
                                      float alpha, GL_Color color, bool mirror);
    static bool GL_TilePixelImage(GL_Texture *tex, float x, float y, float size_x,
                                  float size_y, float sub_size_x, float sub_size_y,
                                  float scroll, GL_Color color);
    static void GL_BlitMultiImage(GL_Texture *tex, const std::vector<GL_TexVertex> &vertices,
                                  bool antialias);
    static void GL_BlitMultiColorImage(GL_Texture *tex,
                                       const std::vector<GL_ColorTexVertex> &vertices,
                                       bool antialias);

    /*---------------------- Primitives (caller-owned) -------------------*/

    static GL_Primitive *GL_CreateTrianglePrimitive(Point p1, Point p2, Point p3,
                                                    GL_Color color);
    static GL_Primitive *GL_CreateMultiTrianglePrimitive(const std::vector<Pointf> &points,
                                                         GL_Color color);
    static GL_Primitive *GL_CreateRectPrimitive(float x, float y, float w, float h,
                                                GL_Color color);
    static GL_Primitive *GL_CreateMultiRectPrimitive(const std::vector<Globals::Rect> &rects,
                                                     GL_Color color);
    static GL_Primitive *GL_CreateRectOutlinePrimitive(int x, int y, int w, int h,
                                                       GL_Color color, float thickness);
    static GL_Primitive *GL_CreateMultiLinePrimitive(const std::vector<GL_Line> &lines,
                                                     GL_Color color, float thickness);
    static GL_Primitive *GL_CreateCirclePrimitive(int x, int y, float radius, GL_Color color);
    static GL_Primitive *GL_CreatePiePartialPrimitive(int x, int y, float radius, float deg1,
                                                      float deg2, float thickness,
                                                      GL_Color color);
    static GL_Primitive *GL_CreateImagePrimitive(GL_Texture *tex, float x, float y,
                                                 float size_x, float size_y, float rotate,
                                                 GL_Color color);
    static GL_Primitive *GL_CreatePixelImagePrimitive(GL_Texture *tex, float x, float y,
                                                      float size_x, float size_y, float rotate,
                                                      GL_Color color, bool mirrored);
    // At the image's own pixel size (1 by 1 for null), white, unturned.
    static GL_Primitive *GL_CreatePixelImagePrimitive(GL_Texture *tex, float x, float y);
    static GL_Primitive *GL_CreateImagePartialPrimitive(GL_Texture *tex, float x, float y,
                                                        float size_x, float size_y,
                                                        float start_x, float end_x,
                                                        float start_y, float end_y,
                                                        float alpha, GL_Color color,
                                                        bool mirror);
    // Null for an empty list or a count that is not a multiple of 4.
    static GL_Primitive *GL_CreateMultiImagePrimitive(GL_Texture *tex,
                                                      const std::vector<GL_TexVertex> &vertices,
                                                      GL_Color color);
    static GL_Primitive *GL_CreateMultiImageColorPrimitive(
        GL_Texture *tex, const std::vector<GL_ColorTexVertex> &vertices);

    /*--------------------------- Vertex lists ---------------------------*/

    // Appends one quad: top-left, top-right, bottom-right, bottom-left.
    static void AddTexVertices(std::vector<GL_TexVertex> &vertices, float x, float y,
                               float size_x, float size_y, float start_x, float end_x,
                               float start_y, float end_y);
    static void AddColorTexVertices(std::vector<GL_ColorTexVertex> &vertices, float x,
                                    float y, float size_x, float size_y, float start_x,
                                    float end_x, float start_y, float end_y, GL_Color color);

    /*-------------------------- Using primitives ------------------------*/

    // Each does nothing for a null primitive.
    static void GL_RenderPrimitive(GL_Primitive *primitive);
    static void GL_RenderPrimitiveWithColor(GL_Primitive *primitive, GL_Color color);
    static void GL_RenderPrimitiveWithAlpha(GL_Primitive *primitive, float alpha);
    // As GL_RenderPrimitiveWithColor on each in turn, but a run of one-quad
    // images on the same texture and filtering, or of untextured quads, is a
    // single draw with the colours in its vertices.  Null primitives are
    // skipped.
    static void GL_RenderPrimitivesWithColors(const std::vector<GL_PrimitiveDraw> &draws);
    static void GL_SetPrimitiveAntialias(GL_Primitive *primitive, bool on);
    static void GL_DestroyPrimitive(GL_Primitive *primitive);
};
