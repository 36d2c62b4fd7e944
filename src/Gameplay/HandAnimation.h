#pragma once

#include "Utilities/Point.h"

// The tutorial's pointing hand.  Nothing sets it running yet.
class HandAnimation {
public:
    HandAnimation();

    void OnInit();
    void OnUpdate();
    void Stop();

    bool bRunning = false;
    Pointf location;
};
