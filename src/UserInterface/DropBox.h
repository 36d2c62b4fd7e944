#pragma once

#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <string>

// A titled panel of variable height cut from one tall frame image: title,
// body text, a free space for the owner's box, an optional lower text and,
// for the sell kind, a price line.  It holds no item.
class DropBox {
public:
    void OnInit(Point p, bool isSellBox, TextString title, TextString body, int bodySpace, TextString lower);
    void CalcHeight();
    int GetHeight() const;
    // From the panel's top to the free space below the body text.
    int GetBodySpaceOffset() const;
    // Left and top edges inside, right and bottom outside.
    bool Contains(int x, int y);
    void OnRender();

    Point position{0, 0};
    bool isSellBox = false;
    GL_Texture *boxImage[2] = {nullptr, nullptr};
    int selectedImage = 0;
    TextString titleText{"", true};
    TextString bodyText{"", true};
    int bodySpace = 0;
    TextString lowerText{"", true};
    TextString sellText{"", true};
    std::string sellCostText;
    int textWidth = 0;
    int insertHeight = 0;
    int titleInsert = 0;
};
