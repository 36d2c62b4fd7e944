#pragma once
// The event dialog's draws held back and replayed grouped by kind: the dark
// plates first, then the images, then the texts, each kind with the draws of
// one texture or font together.  On Mesa most of a dialog frame went into
// the renderer changing program and texture between an icon, its amount, the
// next icon; grouped, a frame asks for few changes.  The dialog only groups
// draws that cannot cover one another out of their first order: the rows
// of a summary or of the choice list sit side by side, and where an icon
// and its text touch the icon came first anyway.  With no group open a draw
// happens at once, as the summaries drawn on their own need.

#include <functional>
#include <optional>

namespace choice_draws {

// A text fit box: left, top, width, height.
struct TextBox {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

enum class Kind {
    Plate,  // untextured rectangles and outlines, under what is drawn on them
    Image,  // icons and sprites
    Text,
};

// Open while it lives (groups do not nest: an inner one does nothing); its
// end draws what was held back.
class Group {
public:
    Group();
    ~Group();
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    // The box texts drawn from here on are checked against (the text fit
    // record's box), none when not set.
    void SetTextBox(std::optional<TextBox> box);
    // Draws what was held back now, and closes the group.
    void Finish();

private:
    bool owner = false;
};

// Draws now, or in the open group's kind among the draws of the same `batch`
// (a texture or a font; null: a batch of its own), with the colour current
// now.
void Draw(Kind kind, const void *batch, std::function<void()> draw);

// The batch of the texts of one font id.
const void *FontBatch(int font);

}  // namespace choice_draws
