#pragma once
// The text fit record: while it is on (a screen walk turns it on), every text
// drawn is kept with the band its glyphs ink, its font id, the text id it
// came from and the box it belongs in, and every image drawn is kept with its
// place.  A text's box is the one its caller declares (Box below) or else the
// image it is drawn on: the last image drawn before it under the middle of
// its ink (a plate, button, tab, panel or tooltip).  At each screen the walk
// names, the texts of the last drawn frame are checked, and each fault is
// written out: a text whose ink leaves its box or the screen, a text drawn on
// no box at all, two texts whose ink overlaps, and a text whose ink an image
// drawn after it in the same box covers (an icon over a name).  Off, each
// hook costs one test.

#include <string>

namespace text_fit {

bool Active();
// Starts recording; faults go to `path`.  False when the file cannot be made.
bool Start(const std::string &path);
// The last drawn frame is the screen `name`: its texts are checked.  Answers
// the number of texts that frame drew (blank ones left out), or -1 when the
// faults could not be written.
int MarkScreen(const std::string &name);
void Finish();
// The processor time the checks at the screens took.
double CheckSeconds();

// The text renderer's hooks: a text's ink, in coordinates relative to the
// current translation.
void FrameStart();
void UseFont(int fontId);
void Drawn(const std::string &text, float left, float top, float width, float height);
// The text library's hook: a looked-up text, to name the id of what is drawn.
void LookedUp(const std::string &id, const std::string &text);
// The drawing layer's hook: an image's quad, relative to the current
// translation, drawn visibly at `alpha`.
void ImageDrawn(float left, float top, float right, float bottom, float alpha);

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

// While one lives, the images drawn make one plate: they are recorded as one
// image over all of them when it ends (a plate drawn as caps and a stretched
// middle is one box to the text on it, not three).
class Plate {
public:
    Plate();
    ~Plate();
    Plate(const Plate &) = delete;
    Plate &operator=(const Plate &) = delete;

private:
    bool pushed = false;
};

// The current drawing translation (kept by the surface layer).
void CurrentTranslation(float *x, float *y);

}  // namespace text_fit
