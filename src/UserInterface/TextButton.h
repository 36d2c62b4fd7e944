#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/TextLibrary.h"

#include <string>

// A button with a text label, an optional base image and an automatic width
// that fits the label.
class TextButton : public GenericButton {
public:
    TextButton();
    ~TextButton() override;

    void OnInit(Point pos, Point size, int cornerInset, const TextString &buttonLabel, int labelFont);
    // A minimum of 0 or less leaves the minimum as it is.
    void SetAutoWidth(bool autoWidth, bool autoRightAlign, int margin, int min);
    void SetBaseImage(const std::string &name, Point offset, int forceWidth);
    void SetLabel(const TextString &text);
    void UpdateAutoWidth();
    Point GetSize() const;
    void ResetPrimitives() override;
    void OnRender() override;
    // Width of the label in the button's font.
    virtual int GetIdealButtonWidth();

    // Off, on and selected.
    GL_Color colors[3];
    GL_Color textColor;
    Point buttonSize;
    int cornerInset = 0;
    bool autoWidth = false;
    int autoWidthMargin = 0;
    int autoWidthMin = 0;
    bool autoRightAlign = false;
    TextString label;
    int font = 0;
    int lineHeight = 0;
    int textYOffset = 0;
    bool bAlignLeft = false;
    std::string baseImageName;
    Point baseImageOffset = Point(0, 0);
    int baseImageWidth = 0;
};
