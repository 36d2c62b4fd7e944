#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/TextLibrary.h"

#include <string>

// A framed box with cut corners in a state colour and a centred label,
// optionally over a base image; it can size itself to its label.
class TextButton : public GenericButton {
public:
    TextButton();
    ~TextButton() override;
    TextButton(const TextButton &) = delete;
    TextButton &operator=(const TextButton &) = delete;

    void OnInit(Point pos, Point size, int cornerInset, const TextString &buttonLabel, int labelFont);
    void OnInit(Globals::Rect rect, int cornerInset, const TextString &buttonLabel, int labelFont);
    // Also sets the label's vertical nudge and line height for that font.
    void SetFont(int labelFont);
    void SetText(const TextString &text) { label = text; }
    const TextString &GetText() const { return label; }
    // A first colour set gives the others their defaults.
    void SetInactiveColor(GL_Color color);
    void SetActiveColor(GL_Color color);
    void SetSelectedColor(GL_Color color);
    void SetTextColor(GL_Color color);
    void InitColors();
    GL_Color GetInactiveColor();
    GL_Color GetActiveColor();
    GL_Color GetSelectedColor();
    GL_Color GetTextColor();
    // A minimum of 0 or less leaves the minimum as it is.
    void SetAutoWidth(bool enable, bool rightAlign, int margin, int minWidth);
    void UpdateAutoWidth();
    // The size after the automatic width.
    Point GetSize();
    void SetSize(Point size);
    // An empty name removes the base image.
    void SetBaseImage(const std::string &image, Point offset, int minWidth);
    void SetAutoShrink(bool shrink) { autoShrink = shrink; }
    void SetTextYOffset(int offset) { textYOffset = offset; }
    void SetLineHeight(int height) { lineHeight = height; }
    void InitPrimitives();
    void OnRender() override;
    void ResetPrimitives() override;
    // Width of the label in the button's font.
    virtual int GetIdealButtonWidth();

    // Inactive, active, selected or hovered.
    GL_Primitive *primitives[3] = {nullptr, nullptr, nullptr};
    // Owned by the resource cache.
    GL_Texture *baseImage = nullptr;
    Point baseImageOffset;
    GL_Primitive *basePrimitive = nullptr;
    bool colorsSet = false;
    GL_Color colors[3] = {GL_Color(1, 1, 1, 1), GL_Color(1, 1, 1, 1), GL_Color(1, 1, 1, 1)};
    GL_Color textColor = GL_Color(1, 1, 1, 1);
    Point buttonSize;
    int cornerInset = 0;
    bool autoWidth = false;
    int autoWidthMargin = 0;
    int autoWidthMin = 1;
    bool autoRightAlign = false;
    TextString label = TextString("", true);
    int font = 0;
    int lineHeight = 0;
    int textYOffset = 0;
    bool autoShrink = false;
};
