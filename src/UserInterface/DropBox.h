#pragma once

#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <string>

// A titled panel of variable height cut from one tall frame image: a title
// of one or two lines, a body text, room left below it for the owner's box,
// an optional lower text and, for the sell kind, a price line.  It holds no
// item; the owner draws into the room it leaves and asks whether a point is
// inside.
class DropBox {
public:
    void OnInit(Point p, bool isSellBox, const TextString &title, const TextString &body, int bodySpace,
                const TextString &lower);
    // Recomputes titleInsert and insertHeight from the texts as they read now.
    void CalcHeight();
    // The full height of the panel.
    int GetHeight() const;
    // From the panel's top to the room below the body text.
    int GetBodySpaceOffset() const;
    // Left and top edges are inside, right and bottom edges outside.
    bool Contains(int x, int y);
    void OnRender();

    Point position;
    bool isSellBox = false;
    // [0] normal, [1] highlighted; owned by the resource cache.
    GL_Texture *boxImage[2] = {nullptr, nullptr};
    // Which frame is drawn, set by the owner.
    int selectedImage = 0;
    // A line break splits the title into two lines.
    TextString titleText;
    TextString bodyText;
    // Pixels kept free below the body text.
    int bodySpace = 0;
    // Empty for none.
    TextString lowerText;
    TextString sellText;
    // Written by the owner before each draw; empty for no price.
    std::string sellCostText;
    int textWidth = 0;
    // Height added to the stretchable body band.
    int insertHeight = 0;
    // Height added to the title band: 24 for a two-line title.
    int titleInsert = 0;

    // Rows of the frame image kept at their size; the rows just below the
    // first two stretch.
    static constexpr int titleBandRow = 32;
    static constexpr int bodyBandRow = 64;
    static constexpr int titleLineHeight = 24;
};
