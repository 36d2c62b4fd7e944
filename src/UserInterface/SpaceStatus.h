#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/WarningMessage.h"

#include <string>

class SpaceManager;

// The hazards of the current beacon at the top of the in-game screen: one or
// two hazard icons with a label under them, the countdown to the next flare,
// ion pulse or defence volley, and the enemy's power-surge warning.  It only
// reads the space.
class SpaceStatus {
public:
    static constexpr int HAZARD_IMAGES = 10;

    SpaceStatus() = default;
    ~SpaceStatus();
    SpaceStatus(const SpaceStatus &) = delete;
    SpaceStatus &operator=(const SpaceStatus &) = delete;

    // Rebuilds the icons and both messages around the anchor.
    void OnInit(SpaceManager *space, Point pos);
    // Rebuilds only when the anchor moves.
    void SetPosition(Point p);
    void OnLoop();
    void OnRender();
    void RenderWarningText(int effect, int textOffset);
    // Started by true, stopped by false; the interface calls it every frame.
    void SetIncomingFire(bool val);
    void MouseMove(int mX, int mY);
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);

    // Hazard icon by hazard code; codes 0, 7 and 8 have none.
    GL_Primitive *warningImages[HAZARD_IMAGES] = {};
    WarningMessage *warningMessage = nullptr;
    WarningMessage *incomingFire = nullptr;
    Globals::Rect hitbox{-1, -1, 0, 0};
    Globals::Rect hitbox2{-1, -1, 0, 0};
    int currentEffect = 0;
    int currentEffect2 = 0;
    SpaceManager *space = nullptr;
    Point position{0, 0};
    // The icon whose tooltip a touch holds: 0 none, 1 first, 2 second.
    int touchedTooltip = 0;

    // The tooltip name of a hazard code on the first icon; empty for none.
    std::string TooltipName(int effect) const;
};
