#pragma once

#include "CEvent.h"
#include "UserInterface/FocusWindow.h"
#include "Utilities/SDLKey.h"

class ShipManager;

// The crew tab of the ship window: the crew list, dismissing and renaming.
class CrewManifest : public FocusWindow {
public:
    void OnInit(ShipManager *ship);
    void OnKeyUp(SDLKey key);
    // Renaming a crew member.
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);

    ShipManager *shipManager = nullptr;
};
