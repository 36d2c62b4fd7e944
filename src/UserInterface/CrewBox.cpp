// The crew column's box for one member: frame in a state colour, health and
// cooldown bars rebuilt only when their size in whole pixels changes, the
// skill panel and tooltips while hovered, and the portrait, name and cloning
// overlay drawn in separate passes by the column.
#include "UserInterface/CrewBox.h"

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The bars sit inside the strip: the health bar leaves room for the portrait
// at its left, the cooldown bar 3 pixels at each end.
constexpr int HEALTH_SPARE = 37;
// With a box 27 high, a full cooldown bar measures 21 pixels.
constexpr int COOLDOWN_SPARE = 6;
// Skill rows of the panel, 24 pixels apart; the first starts 24 lower below
// the power button.
constexpr int SKILL_ROWS = 6;
constexpr int SKILL_ROW_STEP = 24;
// Equals the difference between the two panel heights, 170 with a power and 146 without.
constexpr int POWER_ROW_OFFSET = 24;

// Low health is a number of hit points, not a share of the maximum.
constexpr float LOW_HEALTH = 25.0f;

const GL_Color OPAQUE_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
// On the 0-255 scale, unlike OPAQUE_WHITE, so it passes through ScaledColor before use.
const GL_Color LABEL_GREY(200, 200, 200, 1);

// State colours, 0-255 scale.
const GL_Color MIND_CONTROLLED(255, 0, 255, 1);
const GL_Color STUNNED_SELECTED(120, 255, 120, 1);
const GL_Color STUNNED(255, 255, 100, 1);
const GL_Color POTENTIAL(235, 235, 235, 1);
const GL_Color SELECTED(120, 255, 120, 1);
const GL_Color LOW_HEALTH_FLASH(255, 100, 100, 1);
const GL_Color IDLE(100, 100, 100, 1);

// Names of Latin, Greek and Cyrillic letters only (UTF-8 lead bytes up to
// 0xD1) keep the standard face in every language.
bool StandardFaceName(const std::string &name)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
    // test. Continuation bytes lie below 0xC0 and pass as well, so the lead bytes decide: 0xC3 of
    // an accented Latin letter passes, 0xE3 of Japanese kana does not. An empty name counts as
    // standard.
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= 0xD1; });
}

}  // namespace

// The crew member must not be null, as it is read while the members are initialised; the box keeps
// the pointer without owning it. Background and outlines are built here in absolute coordinates
// for this position and this power, so a later change of either would not reach them.
CrewBox::CrewBox(Point loc, CrewMember *crew, int number)
    : box(loc.x, loc.y, 86, 27),
      skillBox(loc.x + 86 - 2, loc.y, 85, crew->HasSpecialPower() ? 170 : 146),
      pCrew(crew),
      number(number),
      healthWarning("warnings/health_low.png", 0, 0),
      mindControlled("people/mindcontrol_strip8.png", 8, 1.0f, Pointf(-8.0f, -14.0f), 112, 14, 0, -1),
      stunned("people/stun_strip5.png", 5, 1.0f, Pointf(-8.0f, -14.0f), 70, 14, 0, -1)
{
    const bool power = HasPower();
    const int s = power ? 2 : 0;
    // A power widens the frame by 4 pixels to the left for the cooldown strip. The outline's left
    // edge runs at box.x - 3 and the divider at box.x + 5, with the bar between them from box.x -
    // 1 to box.x + 3.
    const int px = power ? box.x - 4 : box.x;
    const float left = static_cast<float>(px);
    const float top = static_cast<float>(box.y);
    const float bottom = static_cast<float>(box.y + box.h);
    const float right = static_cast<float>(box.x + box.w);
    const float panelRight = static_cast<float>(skillBox.x + skillBox.w);
    const float panelBottom = static_cast<float>(skillBox.y + skillBox.h);

    mindControlled.SetLoop(true, 0.0f);
    mindControlled.Start(true);
    stunned.SetLoop(true, 0.0f);
    stunned.Start(true);

    powerButton.OnInit(Point(box.x + box.w + 11, box.y + 7), Point(64, 14), 2, TextString("button_lockdown"), 61);

    boxBackground = CSurface::GL_CreateRectPrimitive(static_cast<float>(box.x - s), top,
                                                     static_cast<float>(box.w + s), static_cast<float>(box.h),
                                                     OPAQUE_WHITE);
    // The strip reaches to box.x + 169, the panel's right edge, and the second rectangle hangs
    // below it from box.x + 89 to the same edge. They meet without overlapping, because the fill
    // is translucent and an overlap would show darker.
    skillBoxBackground = CSurface::GL_CreateMultiRectPrimitive(
        {Globals::Rect(box.x - s, box.y, box.w + 83 + s, box.h),
         Globals::Rect(box.x + box.w + 3, box.y + box.h, 80, skillBox.h - box.h)},
        OPAQUE_WHITE);

    auto line = [](float x1, float y1, float x2, float y2) { return GL_Line(Pointf(x1, y1), Pointf(x2, y2)); };
    // Both frames share the strip's left edge and, with a power, the
    // divider of the cooldown strip.
    std::vector<GL_Line> leftEdge{line(left + 1, top, left + 1, bottom)};
    if (power) leftEdge.push_back(line(left + 9, top, left + 9, bottom));

    // Lines are 2 pixels wide, so they run 1 pixel inside the edge to stay within the box.
    std::vector<GL_Line> strip{line(left, top + 1, right, top + 1), line(left, bottom - 1, right, bottom - 1)};
    strip.insert(strip.end(), leftEdge.begin(), leftEdge.end());
    strip.push_back(line(right - 1, top, right - 1, bottom));
    boxOutline = CSurface::GL_CreateMultiLinePrimitive(strip, OPAQUE_WHITE, 2.0f);

    const float panelLeft = right + 3;
    const float panelEdge = static_cast<float>(box.y + skillBox.h - 1);
    // The widened frame has no line at the strip's right end, where it opens into the panel. Its
    // lower edge stops at right + 5, where the panel's own left edge turns down.
    std::vector<GL_Line> widened{line(left, top + 1, panelRight - 1, top + 1),
                                 line(left, bottom - 1, right + 5, bottom - 1)};
    widened.insert(widened.end(), leftEdge.begin(), leftEdge.end());
    widened.push_back(line(right + 4, bottom, right + 4, panelBottom));
    widened.push_back(line(panelLeft, panelEdge, panelRight, panelEdge));
    widened.push_back(line(panelRight - 1, static_cast<float>(skillBox.y), panelRight - 1, panelBottom));
    skillBoxOutline = CSurface::GL_CreateMultiLinePrimitive(widened, OPAQUE_WHITE, 2.0f);
}

CrewBox::~CrewBox()
{
    // The box owns these primitives. The Rebuild methods null the bar pointers after destroying
    // them, so no bar is destroyed twice.
    for (GL_Primitive *p : {boxBackground, boxOutline, skillBoxBackground, skillBoxOutline, cooldownBar, healthBar}) {
        CSurface::GL_DestroyPrimitive(p);
    }
}

bool CrewBox::HasPower() const { return pCrew->HasSpecialPower(); }

void CrewBox::OnLoop(bool selected)
{
    // A member whose death animation is still playing counts as dying too.
    const bool dying =
        pCrew->IsDead() || (pCrew->crewAnim && pCrew->crewAnim->GetStatus() == CrewAnimation::ANIM_DYING);
    // With a clone ready, a dying member's box can neither be selected nor open its panel. The
    // cleared bSelectable also turns the frame blue and lets RenderCloneDying draw.
    if (dying && pCrew->GetCloneReady()) {
        bSelectable = false;
        mouseHover = false;
    } else {
        bSelectable = true;
        mouseHover = selected;
    }
    powerButton.SetActive(HasPower() && pCrew->PowerReady() && !pCrew->IsDead());
}

// The order of the tests is the priority: a member who is mind controlled, stunned and selected at
// once shows the mind control colour. The low health flash comes last, so selecting a member hides
// it in the frame, though not in OnRenderSkillLevel.
GL_Color CrewBox::StateColor() const
{
    const int state = pCrew->GetSelectionState();
    const bool stunnedNow = pCrew->fStunTime > 0.0f;
    if (!bSelectable) return COLOR_BLUE_ION;
    if (pCrew->IsMindControlled()) return MIND_CONTROLLED;
    if (stunnedNow) return state == CrewMember::SELECTED ? STUNNED_SELECTED : STUNNED;
    if (state == CrewMember::POTENTIAL) return POTENTIAL;
    if (state == CrewMember::SELECTED) return SELECTED;
    // The first half of the flash cycle shows the warning colour, the second half falls through to
    // IDLE.
    if (flashHealthTracker.Running() && flashHealthTracker.Progress(-1.0f) < 0.5f) return LOW_HEALTH_FLASH;
    return IDLE;
}

// The full width is 86 - 37 = 49 pixels. 50 of 100 points give 24.5, cut to 24; 1 of 100 gives
// 0.49, cut to 0 and raised to 1, so that a member with any health left still shows a bar.
int CrewBox::HealthWidth() const
{
    const auto [hp, max] = pCrew->GetHealth();
    // No maximum means no bar rather than a division by zero.
    if (max <= 0.0f || hp <= 0.0f) return 0;
    const int width = static_cast<int>(hp / max * static_cast<float>(box.w - HEALTH_SPARE));
    return std::max(width, 1);
}

// The colour follows the width in whole pixels, because the bar is rebuilt when that width changes
// and at no other time. Dropping from full health to 99 of 100 changes the width from 49 to 48, so
// the bar also leaves green at that moment.
GL_Color CrewBox::HealthColor(int width) const
{
    const auto [hp, max] = pCrew->GetHealth();
    if (hp >= max) return GL_Color(0, 255, 0, 1);
    // Yellow down to half the full width, then through orange to red.
    const float half = static_cast<float>(box.w - HEALTH_SPARE) * 0.5f;
    // Half the full width is 24.5. A bar 30 wide is capped at green 255 and shows yellow; one 12
    // wide gets about 125 and shows orange.
    return GL_Color(255, std::min(255.0f, static_cast<float>(width) / half * 255.0f), 0, 1);
}

int CrewBox::CooldownHeight() const
{
    const auto [charged, needed] = pCrew->GetPowerCooldown();
    // A power with no charge to gain has no bar rather than a division by zero.
    if (needed == 0.0f) return 0;
    // Half a charge gives 10.5, cut to 10 of 21 pixels.
    return static_cast<int>(charged / needed * static_cast<float>(box.h - COOLDOWN_SPARE));
}

void CrewBox::RebuildCooldownBar(int height)
{
    // Stored even when there is no bar to build, so an empty bar does not cause a rebuild on each
    // frame.
    lastCooldownHeight = height;
    CSurface::GL_DestroyPrimitive(cooldownBar);
    cooldownBar = nullptr;
    if (height <= 0) return;
    // The bar grows upwards from 3 pixels above the bottom: at height 21 its top is at box.y + 3,
    // at height 10 it is at box.y + 14.
    cooldownBar = CSurface::GL_CreateRectPrimitive(static_cast<float>(box.x - 1),
                                                   static_cast<float>(box.y + box.h - height - 3), 4.0f,
                                                   static_cast<float>(height), ScaledColor(COLOR_BLUE_ION));
}

void CrewBox::RebuildHealthBar(int width)
{
    lastHealthWidth = width;
    CSurface::GL_DestroyPrimitive(healthBar);
    healthBar = nullptr;
    if (width <= 0) return;
    // Starts at box.x + 33, so a full bar of 49 ends at box.x + 82, 4 pixels inside the strip's
    // right edge.
    healthBar = CSurface::GL_CreateRectPrimitive(static_cast<float>(box.x + 33), static_cast<float>(box.y + box.h - 8),
                                                 static_cast<float>(width), 4.0f, ScaledColor(HealthColor(width)));
}

// The flash tracker has to be updated before StateColor reads it. The tooltip at the end was
// prepared by GetSelected and is used up here.
void CrewBox::OnRender()
{
    mindControlled.Update();
    stunned.Update();

    const float hp = pCrew->GetHealth().first;
    if (hp > 0.0f && hp <= LOW_HEALTH) {
        // Started just when idle: a new start on each frame would hold the flash at its beginning.
        if (!flashHealthTracker.Running()) flashHealthTracker.Start(0.0f);
        flashHealthTracker.Update();
    } else {
        flashHealthTracker.Stop(false);
    }

    // Background, outline and bars are untextured quads: one draw.
    const GL_Color c = StateColor();
    const bool power = HasPower();
    if (power) {
        const int height = CooldownHeight();
        if (height != lastCooldownHeight) RebuildCooldownBar(height);
    }
    const int width = HealthWidth();
    if (width != lastHealthWidth) RebuildHealthBar(width);
    const GL_Color plain(1.0f, 1.0f, 1.0f, 1.0f);
    // Backgrounds and outlines were built in white, so the colour given here becomes their state
    // colour. The bars carry their own colour and are drawn with plain white to leave it
    // unchanged.
    CSurface::GL_RenderPrimitivesWithColors({{mouseHover ? skillBoxBackground : boxBackground, ScaledColor(c, 0.25f)},
                                             {mouseHover ? skillBoxOutline : boxOutline, ScaledColor(c)},
                                             {power ? cooldownBar : nullptr, plain},
                                             {healthBar, plain}});

    if (!mouseHover) return;
    if (power) powerButton.OnRender();
    const int offset = power ? POWER_ROW_OFFSET : 0;
    const CrewBlueprint &blueprint = pCrew->GetBlueprint();
    for (int i = 0; i < static_cast<int>(blueprint.skillLevel.size()); ++i) {
        // SkillRowAt finds the row under the cursor with the same step and offset, so the two must
        // be changed together.
        blueprint.RenderSkill(box.x + box.w + 7, box.y + offset + SKILL_ROW_STEP * i, 40, 8, i);
    }
    if (sTooltip.empty()) return;
    // Beside the panel rather than at the cursor, and at once.
    MouseControl::Mouse.SetTooltip(sTooltip);
    MouseControl::Mouse.QueueStaticTooltip(Point(box.x + box.w + 95, box.y));
    MouseControl::Mouse.InstantTooltip();
    // Cleared after one showing; GetSelected has to fill it again for the tooltip to stay.
    sTooltip.clear();
}

void CrewBox::OnRenderSkillLevel()
{
    // The same half cycle as in StateColor. While it lasts, the warning takes the place of the
    // skill-up animation.
    if (flashHealthTracker.Running() && flashHealthTracker.Progress(-1.0f) < 0.5f) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(box.x + box.w - 2), static_cast<float>(box.y - 5));
        healthWarning.OnRender(OPAQUE_WHITE);
        CSurface::GL_PopMatrix();
        return;
    }
    pCrew->RenderSkillUpAnimation(Point(box.x + box.w + 2, box.y));
}

void CrewBox::RenderIcon()
{
    const int s = HasPower() ? 2 : 0;
    CSurface::GL_PushMatrix();
    // Moves the origin into the portrait's area; the mind control and stun strips are placed
    // relative to it by the offsets given in the constructor.
    CSurface::GL_Translate(static_cast<float>(box.x + 17 + s), static_cast<float>(box.y + 15));
    if (pCrew->crewAnim) pCrew->crewAnim->RenderIcon(true);
    // Mind control hides the stun overlay, the same precedence as in StateColor.
    if (pCrew->IsMindControlled()) {
        mindControlled.OnRender(1.0f, GL_Color(1.0f, 0.0f, 1.0f, 1.0f), false);
    } else if (pCrew->fStunTime > 0.0f) {
        stunned.OnRender(1.0f, GL_Color(1.0f, 1.0f, 0.0f, 1.0f), false);
    }
    CSurface::GL_PopMatrix();
}

void CrewBox::RenderLabels()
{
    const std::string name = pCrew->GetName();
    const freetype::font_data font = ResourceControl::GlobalResources.GetFontData(6, StandardFaceName(name));
    CSurface::GL_SetColor(ScaledColor(LABEL_GREY));
    freetype::print(font, static_cast<float>(box.x + 33), static_cast<float>(box.y + 2), 0, FONT_ALIGN_LEFT, name);
    // Puts the shared draw colour back so that the grey does not carry over to later drawing.
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
}

void CrewBox::RenderCloneDying()
{
    const float share = pCrew->GetCloneDying();
    // OnLoop clears bSelectable just for a dying member with a clone ready, so the overlay is
    // limited to that case.
    if (bSelectable || share <= 0.0f) return;
    // The red fill grows from the top down: a share of 0.5 covers 13.5 of the 27 pixels.
    CSurface::GL_DrawRect(static_cast<float>(box.x - 1), static_cast<float>(box.y), static_cast<float>(box.w + 1),
                          static_cast<float>(box.h) * share, GL_Color(1.0f, 0.0f, 0.0f, 0.5f));
}

// Returns the skill row at this height, or -1 in the gaps. With box.y 100 and no power, row 0
// takes 104 to 120 and row 1 takes 128 to 144, while 124 belongs to neither. The x position is
// left for the caller to check.
int CrewBox::SkillRowAt(int mY) const
{
    const int offset = HasPower() ? POWER_ROW_OFFSET : 0;
    for (int i = 0; i < SKILL_ROWS; ++i) {
        const int top = box.y + offset + 3 + SKILL_ROW_STEP * i;
        if (top < mY && mY < top + 18) return i;
    }
    return -1;
}

// Returns the member when the cursor is on the box, and along the way prepares the tooltip for
// OnRender and the button hover for MouseClick. It therefore has to run before both. Whether the
// panel counts as part of the box depends on mouseHover, set by the last OnLoop.
CrewMember *CrewBox::GetSelected(int mX, int mY)
{
    sTooltip.clear();
    if (!mouseHover) {
        // The panel is closed, so the button is given a position off the screen to drop its hover.
        powerButton.MouseMove(-1, -1, false);
        return box.Contains(mX, mY) ? pCrew : nullptr;
    }
    if (box.Contains(mX, mY)) {
        TextLibrary &texts = Globals::Library;
        // Hotkey names count from 1 while number counts from 0: the first box looks up "crew1".
        const std::string key = Settings::GetHotkeyName("crew" + std::to_string(number + 1));
        sTooltip = texts.FormatText("health", pCrew->GetIntegerHealth(), static_cast<int>(pCrew->GetHealth().second)) +
                   "\n" + texts.FormatText("hotkey", key);
        return pCrew;
    }
    if (!skillBox.Contains(mX, mY)) {
        // A cursor that left the panel straight from the power button must
        // not leave the button hovered for the next click.
        powerButton.MouseMove(-1, -1, false);
        return nullptr;
    }
    const int row = SkillRowAt(mY);
    // In a gap between rows the tooltip stays empty, yet the member is still returned.
    if (row >= 0) {
        sTooltip = CrewMember::GetSkillTooltip(row, pCrew->GetSkillLevel(row), pCrew->GetSkillProgress(row), false);
    }
    powerButton.MouseMove(mX, mY, true);
    if (HasPower() && powerButton.ContainsMouse(mX, mY)) {
        sTooltip = pCrew->PowerReady() ? Globals::Library.FormatText("power_ready", Settings::GetHotkeyName("lockdown"))
                                       : Globals::Library.GetText("power_not_ready");
    }
    return pCrew;
}

// Tests the strip against a dragged rectangle, whose width and height may be negative: x 50 with
// width -30 covers 20 to 50. The comparisons are strict, so touching edges do not count, while a
// drag of zero size inside the strip does. Tooltip and button hover are left alone.
CrewMember *CrewBox::GetSelected(int x, int y, int width, int height)
{
    const int left = std::min(x, x + width);
    const int right = std::max(x, x + width);
    const int top = std::min(y, y + height);
    const int bottom = std::max(y, y + height);
    const bool overlaps = left < box.x + box.w && box.x < right && top < box.y + box.h && box.y < bottom;
    return overlaps ? pCrew : nullptr;
}

// Goes by the hover that GetSelected last gave the button. True tells the caller that the click
// was spent on the power.
bool CrewBox::MouseClick()
{
    if (!powerButton.Hovering()) return false;
    pCrew->ActivatePower();
    return true;
}

void CrewBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    powerButton.OnTouch(action, id, x, y, initialX, initialY);
    // Touch has no hover step before it, so the button itself reports whether this action
    // activated it.
    if (powerButton.GetActivated()) pCrew->ActivatePower();
}
