#pragma once

#include <string>

// The game's own cursor and its tooltips.
class MouseControl {
public:
    static MouseControl Mouse;

    void OnInit();
    void OnLoop();
    void OnRender();
    // Clears the per-frame cursor state.
    void Reset();
    // Game pixels.
    void SetPosition(int x, int y);

    // This frame's tooltip text.
    void SetTooltip(const std::string &text);
    // The text "tooltip_" + name, when that text is not empty.
    void LoadTooltip(const std::string &name);
    // Shows the tooltip at once instead of after the hover delay.
    void InstantTooltip();
    // The cursor is over a usable target this frame.
    void SetValid(bool valid, bool newHover);

    std::string tooltip;
    bool bInstantTooltip = false;
    bool bValid = false;
};
