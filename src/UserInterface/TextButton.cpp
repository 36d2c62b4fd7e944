// Text buttons: the cut-corner box in a state colour, the centred label, the
// optional base image and the width that follows the label.
#include "UserInterface/TextButton.h"
#include "Utilities/TextFit.h"

#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Maps channels from 0..255 to 0..1, so 51 becomes 0.2. The alpha is set to 1 whatever the input
// colour carries.
GL_Color Scaled(GL_Color c) { return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f); }

// Vertical nudge in pixels for a font; OnRender adds it to y, so a positive value moves the label
// down. For font 51 it depends on the language at the moment SetFont runs, so a later language
// change takes effect only with another SetFont.
int LabelYOffset(int font)
{
    switch (font) {
    case 12: return 3;
    case 51: return Globals::Library.IsLanguage("ja") ? 2 : 0;
    case 52:
    case 62: return 2;
    case 63: return 4;
    case 64: return 6;
    default: return 0;
    }
}

// Fonts from which OnRender may step down by one. The numbers left out end the chain: 64 goes to
// 63 and then 62, 53 goes to 52 and then 51.
bool Shrinkable(int font) { return font == 52 || font == 53 || font == 63 || font == 64; }

// Gives at least one line, even for empty text, so the label's line count is never 0. A newline at
// the end adds an empty line: "a\n" gives "a" and "".
std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

}  // namespace

TextButton::TextButton() = default;

TextButton::~TextButton() { ResetPrimitives(); }

// Colours and automatic width settings are left alone. With automatic width on, size.x only lasts
// until the next UpdateAutoWidth.
void TextButton::OnInit(Point pos, Point size, int inset, const TextString &buttonLabel, int labelFont)
{
    cornerInset = inset;
    label = buttonLabel;
    SetFont(labelFont);
    position = pos;
    buttonSize = size;
    SetHitBox(Globals::Rect(pos.x, pos.y, size.x, size.y));
    ResetPrimitives();
}

void TextButton::OnInit(Globals::Rect rect, int inset, const TextString &buttonLabel, int labelFont)
{
    OnInit(Point(rect.x, rect.y), Point(rect.w, rect.h), inset, buttonLabel, labelFont);
}

// Overwrites whatever SetTextYOffset and SetLineHeight stored, so call those afterwards. The built
// primitives can stay, since they hold the box and image but no text.
void TextButton::SetFont(int labelFont)
{
    font = labelFont;
    textYOffset = LabelYOffset(labelFont);
    lineHeight = int(std::lround(freetype::easy_measurePrintLines(labelFont, 0.0f, 0.0f, 999, " ").y));
}

// Overwrites all four colours. The setters therefore run it before storing their own value;
// otherwise the first render would find colorsSet false and replace the custom colour with a
// default.
void TextButton::InitColors()
{
    colors[0] = Scaled(COLOR_BUTTON_OFF);
    colors[1] = Scaled(COLOR_BUTTON_ON);
    colors[2] = Scaled(COLOR_BUTTON_SELECT);
    textColor = Scaled(COLOR_BUTTON_TEXT);
    colorsSet = true;
}

void TextButton::SetInactiveColor(GL_Color color)
{
    if (!colorsSet) InitColors();
    colors[0] = color;
    // The colour is baked into the primitive, so a new one shows only after a rebuild.
    ResetPrimitives();
}

void TextButton::SetActiveColor(GL_Color color)
{
    if (!colorsSet) InitColors();
    colors[1] = color;
    ResetPrimitives();
}

void TextButton::SetSelectedColor(GL_Color color)
{
    if (!colorsSet) InitColors();
    colors[2] = color;
    ResetPrimitives();
}

void TextButton::SetTextColor(GL_Color color)
{
    if (!colorsSet) InitColors();
    // Read afresh at each render, so no primitive has to be dropped.
    textColor = color;
}

GL_Color TextButton::GetInactiveColor()
{
    if (!colorsSet) InitColors();
    return colors[0];
}

GL_Color TextButton::GetActiveColor()
{
    if (!colorsSet) InitColors();
    return colors[1];
}

GL_Color TextButton::GetSelectedColor()
{
    if (!colorsSet) InitColors();
    return colors[2];
}

GL_Color TextButton::GetTextColor()
{
    if (!colorsSet) InitColors();
    return textColor;
}

void TextButton::SetAutoWidth(bool enable, bool rightAlign, int margin, int minWidth)
{
    autoWidth = enable;
    autoRightAlign = rightAlign;
    autoWidthMargin = margin;
    if (minWidth > 0) autoWidthMin = minWidth;
}

// Fits the width to the current label. A label of 80 with margin 10 and minimum 60 gives max(100,
// 60) = 100. It has to run again after a text or font change, which is why GetSize and OnRender
// both start with it.
void TextButton::UpdateAutoWidth()
{
    if (!autoWidth) return;
    const int newWidth = std::max(GetIdealButtonWidth() + 2 * autoWidthMargin, autoWidthMin);
    const int oldWidth = buttonSize.x;
    if (newWidth == oldWidth) return;
    // Keeps the right edge in place: shrinking from 120 to 100 moves x right by 20.
    if (autoRightAlign) SetLocation(Point(position.x + oldWidth - newWidth, position.y));
    buttonSize.x = newWidth;
    SetHitBox(Globals::Rect(position.x, position.y, newWidth, buttonSize.y));
    ResetPrimitives();
}

Point TextButton::GetSize()
{
    UpdateAutoWidth();
    return buttonSize;
}

void TextButton::SetSize(Point size)
{
    // Keeps the built primitives when nothing changes, so calling this every frame costs no
    // rebuild.
    if (size == buttonSize) return;
    buttonSize = size;
    SetHitBox(Globals::Rect(position.x, position.y, size.x, size.y));
    ResetPrimitives();
}

void TextButton::SetBaseImage(const std::string &image, Point offset, int minWidth)
{
    if (!image.empty()) {
        baseImage = ResourceControl::GlobalResources.GetImageId(image);
        baseImageOffset = offset;
        // Also the button width at which the image is drawn unstretched; InitPrimitives stretches
        // by whatever exceeds it.
        autoWidthMin = minWidth;
    } else {
        baseImage = nullptr;
        autoWidthMin = 1;
    }
    ResetPrimitives();
}

// Has no margin in it; UpdateAutoWidth adds that on both sides.
int TextButton::GetIdealButtonWidth()
{
    return int(std::lround(freetype::easy_measurePrintLines(font, 0.0f, 0.0f, 999, label.GetText()).x));
}

// The null pointers also mark the geometry as stale: OnRender rebuilds when primitives[0] is null.
// Calling this twice in a row does no harm.
void TextButton::ResetPrimitives()
{
    for (GL_Primitive *&p : primitives) {
        if (p) CSurface::GL_DestroyPrimitive(p);
        p = nullptr;
    }
    if (basePrimitive) CSurface::GL_DestroyPrimitive(basePrimitive);
    basePrimitive = nullptr;
}

void TextButton::InitPrimitives()
{
    ResetPrimitives();
    if (!colorsSet) InitColors();
    const int left = position.x;
    const int top = position.y;
    const int w = buttonSize.x;
    const int h = buttonSize.y;
    const int c = cornerInset;
    std::vector<Globals::Rect> rects;
    // Corners cut at 45 degrees: one narrowing row per pixel of inset, top
    // and bottom, around the full-width body.
    for (int i = c; i >= 1; --i) {
        // With an inset of 3 the top rows start 3, 2 and 1 pixels in and are w - 6, w - 4 and w -
        // 2 wide; the bottom rows mirror them upwards from the last pixel row.
        rects.emplace_back(left + i, top + (c - i), w - 2 * i, 1);
        rects.emplace_back(left + i, top + h - (c - i) - 1, w - 2 * i, 1);
    }
    // An inset of 0 skips the loop and leaves this one rectangle covering the whole button.
    rects.emplace_back(left, top + c, w, h - 2 * c);
    for (int j = 0; j < 3; ++j) primitives[j] = CSurface::GL_CreateMultiRectPrimitive(rects, colors[j]);

    if (!baseImage) return;
    const float ox = float(position.x + baseImageOffset.x);
    const float oy = float(position.y + baseImageOffset.y);
    const float W = float(baseImage->width_);
    const float H = float(baseImage->height_);
    if (autoWidth && autoWidthMin < buttonSize.x) {
        // Stretch the image's middle column over the extra width.
        const float half = std::floor(0.5f * W);
        const float extra = float(buttonSize.x - autoWidthMin);
        const float u = W > 0.0f ? half / W : 0.0f;
        std::vector<GL_TexVertex> vertices;
        CSurface::AddTexVertices(vertices, ox, oy, half, H, 0.0f, u, 0.0f, 1.0f);
        // Both u values are equal, so one texture column fills the whole piece. An image 41 wide
        // with 40 extra pixels becomes pieces of 20, 40 and 21.
        CSurface::AddTexVertices(vertices, ox + half, oy, extra, H, u, u, 0.0f, 1.0f);
        CSurface::AddTexVertices(vertices, ox + half + extra, oy, W - half, H, u, 1.0f, 0.0f, 1.0f);
        basePrimitive = CSurface::GL_CreateMultiImagePrimitive(baseImage, vertices, GL_Color(1, 1, 1, 1));
    } else {
        basePrimitive = CSurface::GL_CreatePixelImagePrimitive(baseImage, ox, oy, W, H, 0.0f,
                                                               GL_Color(1, 1, 1, 1), false);
    }
}

void TextButton::OnRender()
{
    // Must come before the primitives are checked, because a changed width drops them.
    UpdateAutoWidth();
    if (!primitives[0]) InitPrimitives();
    CSurface::GL_RenderPrimitive(basePrimitive);
    CSurface::GL_RenderPrimitive(primitives[StateIndex()]);
    // The flash lays the selected box over the current state's box with its own alpha.
    const float flash = FlashAlpha();
    if (flash > 0.0f) CSurface::GL_RenderPrimitiveWithAlpha(primitives[2], flash);

    const std::string text = label.GetText();
    int fontToUse = font;
    int shrink = 0;
    if (autoShrink && Shrinkable(fontToUse)) {
        // Wider than the button, so an overlong label is measured beyond the button's width rather
        // than wrapped to it.
        const int wrap = buttonSize.x + 999;
        float width = freetype::easy_measurePrintLines(fontToUse, 0.0f, 0.0f, wrap, text).x;
        while (width > float(buttonSize.x)) {
            fontToUse -= 1;
            shrink += 9;
            // Leaves with the smaller font already chosen: a label too wide at 64 and 63 is drawn
            // in 62 without measuring it again.
            if (!Shrinkable(fontToUse)) break;
            width = freetype::easy_measurePrintLines(fontToUse, 0.0f, 0.0f, wrap, text).x;
        }
    }
    const std::vector<std::string> lines = SplitLines(text);
    const int numLines = int(lines.size());
    const int x = position.x + buttonSize.x / 2;
    // Centres the block of lines. At y 100 and height 40, two lines of 16 with a nudge of 2 and no
    // shrinking start at 100 + 20 - 16 + 2 = 106.
    int y = position.y + buttonSize.y / 2 - (numLines * (lineHeight - shrink)) / 2 + textYOffset;
    CSurface::GL_SetColor(textColor);
    const text_fit::Box plate(float(position.x), float(position.y), float(buttonSize.x), float(buttonSize.y));
    for (const std::string &line : lines) {
        freetype::easy_printCenter(fontToUse, float(x), float(y), line);
        y += lineHeight;
    }
    // The colour is shared drawing state; without this, later drawing could take on the label's
    // colour.
    CSurface::GL_SetColor(GL_Color(1, 1, 1, 1));
}
