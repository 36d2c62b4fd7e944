#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/Animation.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class TouchTooltip;

// One slot of an armament bar: a 95 x 39 box with its face, outline, hover
// glow, hotkey frame, a column of power bars, the armament's name and hotkey
// digit, and sparks while the armament is hacked.  The virtual queries answer
// for an empty slot here; the weapon and drone boxes answer from their
// armament.  Coordinates are relative to the owning bar.
class ArmamentBox {
public:
    static constexpr int BOX_WIDTH = 95;
    static constexpr int BOX_HEIGHT = 39;
    static constexpr int BOX_FULL_HEIGHT = 39;
    static constexpr int ICON_WIDTH = 26;
    static constexpr int ICON_HEIGHT = 26;
    static constexpr int HOTKEY_WIDTH = 12;
    static constexpr int MAX_POWER = 4;

    ArmamentBox(Point loc, int boxOffset, Point nameOffset, int nameWidth, bool droneVariation);
    virtual ~ArmamentBox();
    ArmamentBox(const ArmamentBox &) = delete;
    ArmamentBox &operator=(const ArmamentBox &) = delete;

    virtual bool Empty() { return true; }
    virtual std::string Name() { return ""; }
    virtual bool Powered() { return false; }
    virtual void SetDefaultAutofire(bool on) {}
    // How many power bars to draw.
    virtual int RealRequiredPower() { return 0; }
    // How many of the lowest bars are bonus power.
    virtual int GetBonusPower() { return 0; }
    // The hotkey-name prefix of the bar.
    virtual std::string GetType() { return ""; }
    // 0-1 components.
    virtual GL_Color StatusColor();
    virtual std::string GenerateTooltip() { return ""; }
    virtual void OnLoop();
    virtual void RenderTouchTooltip(int spaceToTop, bool tray);
    virtual void OnRender(bool dragging, bool flashPowerBox);
    // Face, outline, glow, hotkey frame and power bars, in box coordinates.
    virtual void RenderBox(bool dragging, bool flashPowerBox);
    virtual void RenderLabels();
    virtual void RenderIcon(const Point &p);
    virtual bool GetHacked() { return false; }

    // The icon pair is built at the next RenderIcon; an empty name is none.
    void SetIcon(const std::string &name, const std::string &backgroundName, Point largeIconOffset);
    void SetIoned(bool ioned) { bIoned = ioned; }
    // Bar coordinates; strict on every edge.  An empty box keeps its hover.
    void MouseMove(int mX, int mY);
    bool MouseClick() { return !Empty() && mouseHover; }
    bool MouseRightClick() { return !Empty() && mouseHover; }
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);

    bool GetSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }
    bool GetMouseHover() const { return mouseHover; }
    void SetMouseHover(bool on) { mouseHover = on; }
    Point GetLocation() const { return location; }
    void SetLocation(Point p) { location = p; }
    GL_Color GetIconColor() const { return iconColor; }
    void SetIconColor(GL_Color color) { iconColor = color; }
    int GetHotKey() const { return hotKey; }
    void SetHotKey(int key) { hotKey = key; }

    std::vector<GL_Primitive *> background;
    GL_Primitive *emptyBackground = nullptr;
    GL_Primitive *hoverHighlight = nullptr;
    GL_Primitive *outline = nullptr;
    GL_Primitive *emptyOutline = nullptr;
    GL_Primitive *iconBackground = nullptr;
    GL_Primitive *icon = nullptr;
    std::string iconName;
    std::string iconBackgroundName;
    Point lastIconPos{2147483647, 2147483647};
    Point location;
    int xOffset;
    Point largeIconOffset{0, 0};
    Point nameOffset;
    int nameWidth;
    bool mouseHover = false;
    bool touchHover = false;
    bool touchHighlight = false;
    bool selected = false;
    int hotKey = -1;
    int activeTouch = 0;
    TouchTooltip *touchTooltip = nullptr;
    Animation hackAnimation;
    GL_Primitive *touchButtonBorder = nullptr;
    Globals::Rect touchButtonBorderRect{-1, -1, 0, 0};
    float touchButtonSlidePos = 0.0f;
    std::vector<GenericButton *> touchButtons;
    Globals::Rect touchButtonHitbox{-1, -1, 0, 0};
    // 0-255 components; white leaves the icon untinted.
    GL_Color iconColor{255.0f, 255.0f, 255.0f, 1.0f};
    bool droneVariation;
    bool bIoned = false;

    // The x shift of the hotkey digit inside its 12-pixel frame.
    static int HotkeyDigitShift(int number);
};
