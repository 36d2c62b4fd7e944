/*
 * Shows a timed notice and draws its text word by word over a glow image. The Init methods fill in
 * content and length, Start sets the tracker running, OnLoop advances it and stops a finished one
 * that does not loop, and OnRender picks the opacity and hands over to the virtual
 * RenderWithAlpha. The subclass overrides that last step alone, so timing, sound and flashing are
 * shared. SetText and SetImage stop the tracker when the content differs, and Start must then be
 * called again.
 */
#include "Utilities/WarningMessage.h"

#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <cmath>

namespace {

constexpr int WARNING_FONT = FONT_HL1_2X_SHORT;
constexpr float BLINK_LENGTH = 0.66f;

// Scales 0-255 components to 0-1 and makes the result opaque whatever alpha came in: 255, 51, 0
// becomes 1.0, 0.2, 0.0 with alpha 1.
GL_Color FromBytes(GL_Color c)
{
    return GL_Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

int Rounded(float v)
{
    return static_cast<int>(std::lround(v));
}

// x is the width of the widest line, y the number of lines times the line height.
Pointf Measure(const std::string &text)
{
    return freetype::easy_measurePrintLines(WARNING_FONT, 0.0f, 0.0f, 999, text);
}

// A no-break space is the two bytes C2 A0 in UTF-8. The length is tested first, so a C2 at the
// very end of the text is not read past.
bool IsNoBreakSpace(const std::string &text, size_t i)
{
    return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
           static_cast<unsigned char>(text[i + 1]) == 0xA0;
}

}  // namespace

GL_Color WarningMessage::WarningRed()
{
    return FromBytes(COLOR_RED_WARNING);
}

const char *WarningMessage::GlowImage(GL_Color color)
{
    const GL_Color red = WarningRed();
    // Exact float comparison works here because a warning's colour went through the same division
    // in FromBytes as the red it is compared with.
    const bool isRed = color.r == red.r && color.g == red.g && color.b == red.b;
    return isRed ? "warnings/backglow_warning_red.png" : "warnings/backglow_warning_white.png";
}

void DrawTextWithGlow(const std::string &text, Point p, bool centered, GL_Color color, float alpha)
{
    const Pointf space = Measure(" ");
    const int spaceWidth = Rounded(space.x);
    const int lineHeight = Rounded(space.y);
    GL_Texture *glow = ResourceControl::GlobalResources.GetImageId(WarningMessage::GlowImage(color));
    int y = p.y;
    size_t i = 0;
    while (true) {
        int x = p.x;
        if (centered) {
            const size_t end = text.find('\n', i);
            const int w = Rounded(Measure(text.substr(i, end == std::string::npos ? std::string::npos : end - i)).x);
            x = p.x - w / 2;
        }
        while (i < text.size() && text[i] != '\n') {
            if (text[i] == ' ') {
                x += spaceWidth;
                i++;
                continue;
            }
            if (IsNoBreakSpace(text, i)) {
                x += spaceWidth;
                i += 2;
                continue;
            }
            // The character at i is no space, line feed or no-break space here, so the word has at
            // least one byte and the loop moves on.
            size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\n' && !IsNoBreakSpace(text, end)) end++;
            const std::string word = text.substr(i, end - i);
            const Pointf size = Measure(word);
            const int w = Rounded(size.x);
            const int h = Rounded(size.y);
            // The glow reaches 4 pixels past the word on the left and right, 1 above and 3 below:
            // a 40 by 20 word at (100, 50) gets a 48 by 24 glow at (96, 49).
            CSurface::GL_BlitImage(glow, static_cast<float>(x - 4), static_cast<float>(y - 1),
                                   static_cast<float>(w + 8), static_cast<float>(h + 4), 0.0f,
                                   GL_Color{1.0f, 1.0f, 1.0f, alpha}, false);
            CSurface::GL_SetColor(GL_Color{color.r, color.g, color.b, alpha * color.a});
            const Pointf printed =
                freetype::easy_print(WARNING_FONT, static_cast<float>(x), static_cast<float>(y), word);
            // A left-aligned print returns the advance without the starting x, so it is added to
            // x.
            x += Rounded(printed.x);
            CSurface::GL_SetColor(GL_Color{1.0f, 1.0f, 1.0f, 1.0f});
            i = end;
        }
        // A line feed at the very end leads to one more round with nothing left to draw, which
        // ends here.
        if (i >= text.size()) break;
        i++;  // the line feed
        y += lineHeight;
    }
}

WarningMessage::WarningMessage()
    : tracker(0.0f, false), position(0, 0), isImage(false), text(), centerText(false), textColor(WarningRed()),
      useWarningLine(false), flash(false), flashTracker(BLINK_LENGTH, true)
{
}

void WarningMessage::InitText(const TextString &t, Point pos, float length, GL_Color color, bool centered,
                              bool flashing)
{
    isImage = false;
    text = t;
    position = pos;
    centerText = centered;
    flash = flashing;
    textColor = FromBytes(color);
    tracker.SetLength(length);
}

void WarningMessage::InitImage(const std::string &name, Point pos, float length, bool flashing)
{
    isImage = true;
    imageName = name;
    image.SetImage(name);
    image.SetPosition(pos.x, pos.y);
    position = pos;
    tracker.SetLength(length);
    flash = flashing;
}

void WarningMessage::SetText(const TextString &t)
{
    if (isImage) return;
    if (t.data == text.data && t.isLiteral == text.isLiteral) return;
    // Start does nothing while the tracker runs, so stopping it is what lets the next Start show
    // the new text.
    tracker.Stop(false);
    text = t;
}

void WarningMessage::SetText(const TextString &t, GL_Color color)
{
    if (isImage) return;
    if (t.data == text.data && t.isLiteral == text.isLiteral) return;
    tracker.Stop(false);
    text = t;
    textColor = FromBytes(color);
}

void WarningMessage::SetImage(const std::string &name)
{
    if (!isImage || name == imageName) return;
    tracker.Stop(false);
    imageName = name;
    image.SetImage(name);
}

void WarningMessage::SetPosition(Point pos)
{
    position = pos;
    // The image holds its own position, so both are moved together.
    image.SetPosition(pos.x, pos.y);
}

void WarningMessage::Start()
{
    if (tracker.Running()) return;
    if (!sound.empty()) SoundControl::Sounds.PlaySoundMix(sound, -1.0f, false);
    tracker.Start(0.0f);
    // The blink restarts with the warning, so its phase counts from the moment the warning
    // appears.
    flashTracker.Start(0.0f);
}

void WarningMessage::OnLoop()
{
    tracker.Update();
    flashTracker.Update();
    if (tracker.Done() && !tracker.loop) tracker.Stop(false);
}

void WarningMessage::OnRender()
{
    if (tracker.Done() || !tracker.Running()) return;
    float alpha = 1.0f;
    // The first half of a blink is drawn at 0.9 and the rest at 0.4, so a flashing warning dims
    // but does not vanish. A steady one keeps 1.0.
    if (flash) alpha = flashTracker.Progress(-1.0f) <= 0.5f ? 0.9f : 0.4f;
    RenderWithAlpha(alpha);
}

void WarningMessage::RenderWithAlpha(float alpha)
{
    if (isImage) {
        GL_Color white{1.0f, 1.0f, 1.0f, alpha};
        if (!image.IsEmpty()) image.OnRender(white);
        return;
    }
    const std::string message = text.GetText();
    if (message.empty()) return;
    int x = position.x;
    int y = position.y;
    if (useWarningLine) {
        DrawTextWithGlow(TextString("warning_warning").GetText(), Point(x, y), centerText, textColor, alpha);
        const int w = Rounded(Measure(TextString("warning_warning").GetText()).x);
        // Repeats the centring of DrawTextWithGlow, so that the underline starts where the
        // headline does.
        const int left = centerText ? x - w / 2 : x;
        CSurface::GL_DrawRect(static_cast<float>(left), static_cast<float>(y + 20), static_cast<float>(w), 2.0f,
                              GL_Color{textColor.r, textColor.g, textColor.b, alpha});
        y += 24;
    }
    DrawTextWithGlow(message, Point(x, y), centerText, textColor, alpha);
}

std::vector<Pointf> WarningWithLines::LineBands(const std::vector<Point> &points)
{
    std::vector<Pointf> out;
    for (size_t i = 1; i < points.size(); i++) {
        const Pointf a(points[i - 1]);
        const Pointf b(points[i]);
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // u is the unit normal of the segment. From (0, 0) to (10, 0) it is (0, -1), and the
        // corners are (0, -1), (0, 1), (10, 1) and (10, -1). Two equal points give a zero normal,
        // which avoids a division by zero and leaves triangles without area.
        const Pointf u = length == 0.0f ? Pointf(0.0f, 0.0f) : Pointf(dy / length, -dx / length);
        for (Pointf v : {a + u, a - u, b - u, b - u, b + u, a + u}) out.push_back(v);
    }
    return out;
}

WarningWithLines::WarningWithLines(Point pos, const std::vector<Point> &linePoints, Point origin,
                                   const TextString &top, const TextString &bottom, bool centered, float length,
                                   bool flashing)
    : textOrigin(origin), topText(top), bottomText(bottom)
{
    position = pos;
    centerText = centered;
    flash = flashing;
    tracker.SetLength(length);
    const size_t n = linePoints.size();
    if (n >= 3) {
        const Point a = linePoints[n - 3];
        const Point b = linePoints[n - 2];
        const Point z = linePoints[n - 1];
        // The sign tells which side of the corner the text keeps to. With the corner at x = 50 and
        // the last point at x = 10 the limit is -50: the text must end by 50. With the last point
        // at x = 90 it is 50: the text must begin there or further right.
        const int limit = z.x < b.x ? -b.x : b.x;
        // A line coming down to its corner points at the top text, one coming
        // up at the bottom text.
        if (a.y < b.y) topTextLimit = limit;
        if (a.y > b.y) bottomTextLimit = limit;
    }
    const std::vector<Pointf> bands = LineBands(linePoints);
    // Fewer than two points make no line.
    if (!bands.empty()) linePrimitive = CSurface::GL_CreateMultiTrianglePrimitive(bands, textColor);
}

WarningWithLines::~WarningWithLines()
{
    if (linePrimitive) CSurface::GL_DestroyPrimitive(linePrimitive);
}

void WarningWithLines::RenderLimitedText(const TextString &line, Point at, int limit, float alpha)
{
    const std::string words = line.GetText();
    if (words.empty()) return;
    if (!centerText || limit == 0) {
        DrawTextWithGlow(words, at, centerText, textColor, alpha);
        return;
    }
    const int w = Rounded(Measure(words).x);
    int left = at.x - w / 2;
    // With position.x = 100, limit 50, at.x = 160 and a width of 80, left moves from 120 to 150.
    // With limit -50 the next line moves it to 100 + 50 - 80 = 70, so that the text ends at 150.
    if (limit > 0 && left < position.x + limit) left = position.x + limit;
    if (limit < 0 && left > position.x - limit - w) left = position.x - limit - w;
    DrawTextWithGlow(words, Point(left, at.y), false, textColor, alpha);
}

// Takes the place of the base drawing, so the image, the single text and the headline are not used
// here.
void WarningWithLines::RenderWithAlpha(float alpha)
{
    CSurface::GL_PushMatrix();
    // The line points are relative to the position, so the translation places them. The texts add
    // the position themselves and are drawn after the matrix is restored.
    CSurface::GL_Translate(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
    if (linePrimitive) CSurface::GL_RenderPrimitiveWithAlpha(linePrimitive, alpha);
    CSurface::GL_PopMatrix();
    const Point at = textOrigin + position;
    RenderLimitedText(topText, at, topTextLimit, alpha);
    RenderLimitedText(bottomText, Point(at.x, at.y + 23), bottomTextLimit, alpha);
}
