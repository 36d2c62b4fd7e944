#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>

// The tooltip of touch screens: a tab beside a control that is tapped or
// dragged to slide out a tray with the text.
class TouchTooltip {
public:
    static constexpr int TOOLTIP_WIDTH = 250;
    static constexpr int TOOLTIP_FONT = 12;
    static constexpr int TOOLTIP_BORDER_X_TOTAL = 20;
    static constexpr int TOOLTIP_BORDER_X_OUTER = 18;
    static constexpr int TOOLTIP_BORDER_X_INNER = 10;
    static constexpr int TOOLTIP_BORDER_Y = 12;
    static constexpr int TOOLTIP_GLOW_SIZE = 6;
    // Pixels per second.
    static constexpr int SNAP_SPEED = 2500;

    // Engine seconds; time_now unless a test sets another clock.
    static double (*clock)();

    TouchTooltip(Point loc, bool mirror, const std::string &text);
    ~TouchTooltip();
    TouchTooltip(const TouchTooltip &) = delete;
    TouchTooltip &operator=(const TouchTooltip &) = delete;

    void InitPrimitives();
    void SetPosition(Point loc) { position = loc; }
    void SetTabOffset(Point offset) { tabOffset = offset; }
    // An equal text rebuilds nothing.
    void SetText(const std::string &newText);
    void OnLoop();
    // The tab pass (false) or the tray pass (true).
    void OnRender(bool renderTray);
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // A closed tooltip takes over a drag that began on its owner.
    void TakeTouch(int id, int x, int y, int initialX, int initialY);
    bool IsPointInside(const Point &p) const;
    void Close(bool immediate);

    Point position;
    Point tabOffset;
    bool mirrored = false;
    std::string text;
    int trayWidth = 0;
    int trayHeight = 0;
    GL_Primitive *tab = nullptr;
    Point tabSize;
    GL_Primitive *tray = nullptr;
    Globals::Rect tabHitBox;
    Globals::Rect trayHitBox;
    int slideOffset = 0;
    bool isOpen = false;
    bool isSnapping = false;
    double snapLastTimestamp = 0.0;
    int activeTouch = 0;
    bool ignoreTouch = false;
    int initialSlideOffset = 0;
    int lastTouchDelta = 0;

private:
    void StartSnapping(bool open);
};
