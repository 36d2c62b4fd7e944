#pragma once

#include "UserInterface/TextButton.h"
#include "Utilities/TextLibrary.h"

// The map window's distress toggle: its label follows its state and its
// width fits either label, so toggling never resizes it.
class DistressButton : public TextButton {
public:
    void OnInit(Point pos, bool on);
    void Toggle();
    void OnRender() override;
    int GetIdealButtonWidth() override;

    // Off, on.
    TextString labels[2];
    bool state = false;
};
