#pragma once

#include "Utilities/AnimationTracker.h"
#include "Utilities/CSurface.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <string>
#include <vector>

// A notice shown for a while at a fixed place: a text in warning red with a
// soft glow behind each word, or an image; it may flash, loop, sound when it
// starts and stand under a "warning" headline.  Owners set it up once, call
// OnLoop every frame, OnRender when they draw and Start when the condition
// arises.
class WarningMessage {
public:
    WarningMessage();
    virtual ~WarningMessage() = default;

    // The colour has 0-255 components; its alpha is not used.
    void InitText(const TextString &text, Point pos, float length, GL_Color color, bool centered, bool flash);
    void InitImage(const std::string &name, Point pos, float length, bool flash);
    // A different text (characters or literal flag) hides a showing warning.
    void SetText(const TextString &text);
    // As above; the colour changes only with the text.
    void SetText(const TextString &text, GL_Color color);
    void SetImage(const std::string &name);
    void SetPosition(Point pos);
    void SetLoop(bool loop) { tracker.SetLoop(loop, 0.0f); }
    void SetSound(const std::string &name) { sound = name; }
    void SetWarningLine(bool on) { useWarningLine = on; }
    // Does nothing while the warning shows: no restart, no second sound.
    void Start();
    void OnLoop();
    void OnRender();
    virtual void RenderWithAlpha(float alpha);

    // The warning red in 0-1 components.
    static GL_Color WarningRed();
    // Red text glows red (alpha aside); any other colour glows white.
    static const char *GlowImage(GL_Color color);

    AnimationTracker tracker;
    Point position;
    bool isImage;
    TextString text;
    bool centerText;
    GL_Color textColor;
    bool useWarningLine;
    CachedImage image;
    std::string imageName;
    bool flash;
    std::string sound;
    AnimationTracker flashTracker;
};

// A warning with pointer lines from the notice to what it is about, a text
// above and a text below.  It owns its line primitive, so it is not copied.
class WarningWithLines : public WarningMessage {
public:
    // Line points and the text origin are relative to the position.
    WarningWithLines(Point pos, const std::vector<Point> &linePoints, Point textOrigin, const TextString &topText,
                     const TextString &bottomText, bool centered, float length, bool flash);
    ~WarningWithLines() override;
    WarningWithLines(const WarningWithLines &) = delete;
    WarningWithLines &operator=(const WarningWithLines &) = delete;

    void RenderWithAlpha(float alpha) override;

    // The band of two triangles, 2 pixels wide, drawn along each segment.
    static std::vector<Pointf> LineBands(const std::vector<Point> &points);

    GL_Primitive *linePrimitive = nullptr;
    Point textOrigin;
    TextString topText;
    TextString bottomText;
    int topTextLimit = 0;
    int bottomTextLimit = 0;

private:
    void RenderLimitedText(const TextString &line, Point at, int limit, float alpha);
};

// Prints a text word by word in the warning font, each word on a soft glow:
// red behind warning-red text, white behind any other colour.
void DrawTextWithGlow(const std::string &text, Point p, bool centered, GL_Color color, float alpha);
