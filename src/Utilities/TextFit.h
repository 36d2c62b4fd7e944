#pragma once
// The text fit record: while it is on (a screen walk turns it on), every text
// drawn is kept with its place on the screen, its font id, the text id it
// came from and the box its caller drew it into, where the caller knows one.
// At each screen the walk names, the texts of the last drawn frame that left
// their box or the screen are written out.  Off, each hook costs one test.

#include <string>

namespace text_fit {

bool Active();
// Starts recording; problems go to `path`.
void Start(const std::string &path);
// The last drawn frame is the screen `name`: its texts are checked.
void MarkScreen(const std::string &name);
void Finish();

// The text renderer's hooks.
void FrameStart();
void UseFont(int fontId);
void Drawn(const std::string &text, float left, float top, float width, float height);
// The text library's hook: a looked-up text, to name the id of what is drawn.
void LookedUp(const std::string &id, const std::string &text);

// While one lives, texts drawn belong in this box (game-screen coordinates
// relative to the current translation, as drawing takes them).
class Box {
public:
    Box(float x, float y, float w, float h);
    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

private:
    bool pushed = false;
};

// The current drawing translation (kept by the surface layer).
void CurrentTranslation(float *x, float *y);

}  // namespace text_fit
