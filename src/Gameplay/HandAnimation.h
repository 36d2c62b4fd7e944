#pragma once

#include "Utilities/Point.h"

struct GL_Texture;

// The pointing hand that moves from a start point to a finish point.  Nothing
// sets it running yet, so it is never shown.
class HandAnimation {
public:
    HandAnimation();

    // Loads the hand's image; the pause timer starts unset (-1).
    void OnInit();
    void OnUpdate();
    void Stop();

    GL_Texture *image = nullptr;
    Point start;
    Point finish;
    Pointf location;
    bool bRunning = false;
    float pause = -1.0f;
};
