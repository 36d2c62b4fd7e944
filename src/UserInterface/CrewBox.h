#pragma once

#include "UserInterface/GenericButton.h"
#include "UserInterface/TextButton.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>

class CrewMember;

// One crew member's entry in the crew column: a framed strip with portrait,
// name, health bar and status overlays, a cooldown bar and power button for a
// member with a special power, and, while hovered, a skill panel to the right
// of the strip.  The frame's colour tells the member's state.  The box never
// changes its member except to trigger the special power.
class CrewBox {
public:
    static constexpr int ICON_SIZE = 29;

    CrewBox(Point loc, CrewMember *crew, int number);
    ~CrewBox();
    CrewBox(const CrewBox &) = delete;
    CrewBox &operator=(const CrewBox &) = delete;

    // `selected`: the column's hover index points at this box.
    void OnLoop(bool selected);
    void OnRender();
    // The marker right of the strip: low-health warning or skill-up animation.
    void OnRenderSkillLevel();
    // Drawn by the column in three passes after every box's OnRender, so that
    // portraits and names lie above all frames.
    void RenderIcon();
    void RenderLabels();
    void RenderCloneDying();

    // The hover query; prepares the tooltip the next OnRender shows.
    CrewMember *GetSelected(int mX, int mY);
    // The member when the rectangle from (x, y) with signed size overlaps the
    // strip, strictly.
    CrewMember *GetSelected(int x, int y, int width, int height);
    // Uses the special power when the power button is active and hovered.
    bool MouseClick();
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);

    // The frame colour for the member's state, 0-255 scale.
    GL_Color StateColor() const;
    // Health bar width and colour (0-255 scale) for the member's health.
    int HealthWidth() const;
    GL_Color HealthColor(int width) const;
    // Cooldown bar height for the member's power charge.
    int CooldownHeight() const;

    CrewMember *GetCrew() const { return pCrew; }
    Point GetTopLeft() const { return Point(box.x, box.y); }
    Point GetBottomLeft() const { return Point(box.x, box.y + box.h); }
    Point GetBottomRight() const { return Point(box.x + box.w, box.y + box.h); }
    bool GetHovering() const { return mouseHover; }
    void SetSelectable(bool selectable) { bSelectable = selectable; }

    const Globals::Rect box;
    const Globals::Rect skillBox;
    CrewMember *const pCrew;
    bool mouseHover = false;
    TextButton powerButton;
    int number;
    bool bSelectable = true;
    AnimationTracker flashHealthTracker{1.0f, true};
    GL_Primitive *boxBackground = nullptr;
    GL_Primitive *boxOutline = nullptr;
    GL_Primitive *skillBoxBackground = nullptr;
    GL_Primitive *skillBoxOutline = nullptr;
    GL_Primitive *cooldownBar = nullptr;
    CachedImage healthWarning;
    int lastCooldownHeight = -1;
    GL_Primitive *healthBar = nullptr;
    int lastHealthWidth = -1;
    Animation mindControlled;
    Animation stunned;
    bool hideExtra = false;
    std::string sTooltip;

private:
    // The member has a special power.
    bool HasPower() const;
    // The first skill row holding mY, or -1.
    int SkillRowAt(int mY) const;
    void RebuildCooldownBar(int height);
    void RebuildHealthBar(int width);
};
