#pragma once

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
};
