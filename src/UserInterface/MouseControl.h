#pragma once

#include "Utilities/Animation.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>

// The game's own cursor and its hover tooltip.  Its mode and tooltip live for
// one frame: the shell resets it first in every frame, the elements under the
// mouse set them again, and it is drawn last, above everything.
class MouseControl {
public:
    static MouseControl Mouse;

    MouseControl();

    // Hides the system pointer and loads the cursor images.
    void OnInit();
    // Clears the per-frame state; the position, the last validity, the last
    // shown tooltip and the hover timer stay.
    void Reset();
    // Advances the hover timer while the mouse rests.
    void OnLoop();
    // The tooltip, then the cursor on top of it.
    void OnRender();
    // Game pixels.
    void SetPosition(int x, int y);

    // newHover is only ever set here, never cleared: a move from one button
    // straight onto another still beeps.
    void SetValid(bool valid, bool newHover);
    // Valid without the hover beep.
    void SetSilentValid();
    // An empty text keeps this frame's tooltip; the text shown last frame
    // (or empty when none was) is shown at once.
    void SetTooltip(const std::string &text);
    // The text "tooltip_" + name, as SetTooltip.
    void LoadTooltip(const std::string &name);
    // The first title set in a frame wins.
    void SetTooltipTitle(const std::string &title);
    void InstantTooltip();
    // (-1, -1) draws the tooltip at the cursor.
    void QueueStaticTooltip(Point p);
    void SetHideMouse(bool hide);
    void ResetArmed();
    // 1 plays the door animation forward, 2 backward, 0 none.
    void SetDoor(int state);
    int GetTooltipFont() const;
    // Width of the wider of title and text, height of both, wrapped at width.
    Point MeasureTooltip(int width) const;
    // The second argument has no effect.
    void RenderTooltip(Point p, bool isStatic);

    Point position;
    Point lastPosition;
    int aiming_required = 0;
    int iTeleporting = 0;
    int iMindControlling = 0;
    bool bSellingStuff = false;
    bool valid = false;
    bool newHover = false;
    bool lastValid = false;
    int animateDoor = 0;
    // Owned by the resource cache.
    GL_Texture *validPointer = nullptr;
    GL_Texture *invalidPointer = nullptr;
    GL_Texture *selling = nullptr;
    Animation openDoor;
    std::string tooltip;
    float tooltipTimer = 0.0f;
    bool bMoving = false;
    bool bHideMouse = false;
    GL_Texture *lastIcon = nullptr;
    GL_Texture *lastAddition = nullptr;
    bool bForceTooltip = false;
    std::string tooltipTitle;
    std::string lastTooltipText;
    int iHacking = 0;
    int overrideTooltipWidth = -1;
    Point staticTooltip;
};
