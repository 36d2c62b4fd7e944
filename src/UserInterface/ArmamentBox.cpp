/*
 * Draws one equipment box and handles its mouse and touch input. The constructor builds the fixed
 * shapes, SetIcon names the images, and RenderIcon builds them when they are next drawn. OnLoop
 * advances the tooltip, the sliding touch buttons and the hacking sparks; OnRender draws the box,
 * buttons and sparks, while labels, icon and tooltip have render calls of their own. What the box
 * shows comes from queries such as Powered, Empty and StatusColor, asked anew on each call.
 * OnTouch follows one finger through activeTouch and reports a finished tap through `selected`.
 */
#include "UserInterface/ArmamentBox.h"

#include "CEvent.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/TouchTooltip.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const GL_Color FACE_COLOR(100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f, 0.25f);
const GL_Color BONUS_BAR_COLOR(255.0f / 255.0f, 250.0f / 255.0f, 90.0f / 255.0f, 1.0f);
const GL_Color WHITE_1(1.0f, 1.0f, 1.0f, 1.0f);

// Only the hue of a status colour is wanted; shapes and text are drawn at full alpha.
GL_Color Opaque(GL_Color c) { return GL_Color(c.r, c.g, c.b, 1.0f); }

// Every box that flashes shares one timer, so the tutorial's flashing boxes
// pulse together.
AnimationTracker &PowerFlashTimer()
{
    static AnimationTracker timer(0.75f, true);
    if (!timer.Running()) {
        timer.SetLoop(true, 0.0f);
        timer.Start(0.0f);
    }
    return timer;
}

}  // namespace

ArmamentBox::ArmamentBox(Point loc, int boxOffset, Point nameOffset, int nameWidth, bool droneVariation)
    : location(loc), xOffset(boxOffset), nameOffset(nameOffset), nameWidth(nameWidth), droneVariation(droneVariation)
{
    const float x = float(xOffset);
    // Starts at xOffset, leaving the strip to its left bare, while the empty box is filled over
    // its full width.
    background.push_back(CSurface::GL_CreateRectPrimitive(x, 0.0f, float(BOX_WIDTH - xOffset), BOX_HEIGHT, FACE_COLOR));
    emptyBackground = CSurface::GL_CreateRectPrimitive(0.0f, 0.0f, BOX_WIDTH, BOX_HEIGHT, FACE_COLOR);
    hoverHighlight = CSurface::GL_CreatePixelImagePrimitive(
        ResourceControl::GlobalResources.GetImageId("bar_weapon_minibox_glow.png"), -10.0f, -10.0f);
    // Two-pixel lines centred one pixel in from an edge cover its first two pixels. The bottom
    // line starts at 0 and so runs under the strip left of xOffset too.
    const std::vector<GL_Line> lines = {
        GL_Line(Pointf(x + 1.0f, 0.0f), Pointf(x + 1.0f, 39.0f)),
        GL_Line(Pointf(x, 1.0f), Pointf(95.0f, 1.0f)),
        GL_Line(Pointf(94.0f, 0.0f), Pointf(94.0f, 39.0f)),
        GL_Line(Pointf(0.0f, 38.0f), Pointf(95.0f, 38.0f)),
    };
    outline = CSurface::GL_CreateMultiLinePrimitive(lines, WHITE_1, 2.0f);
    emptyOutline = CSurface::GL_CreateRectOutlinePrimitive(xOffset, 0, BOX_WIDTH - xOffset, BOX_HEIGHT, WHITE_1, 2.0f);
    hackAnimation = AnimationControl::Animations.GetAnimation("stun_spark_big");
    hackAnimation.MaskY(0, BOX_HEIGHT);
}

// Whatever is added to the background and touch button lists is destroyed with the box, so it must
// not be owned elsewhere.
ArmamentBox::~ArmamentBox()
{
    for (GL_Primitive *p : background) CSurface::GL_DestroyPrimitive(p);
    for (GL_Primitive *p : {emptyBackground, hoverHighlight, outline, emptyOutline, iconBackground, icon,
                            touchButtonBorder}) {
        CSurface::GL_DestroyPrimitive(p);
    }
    delete touchTooltip;
    for (GenericButton *button : touchButtons) delete button;
}

GL_Color ArmamentBox::StatusColor() { return GL_Color(190.0f / 255.0f, 190.0f / 255.0f, 190.0f / 255.0f, 1.0f); }

// Inset of the digit from the left of the hotkey frame: 1 is printed at 83 + 5 = 88, 4 and 7 at
// 86, the rest at 87.
int ArmamentBox::HotkeyDigitShift(int number)
{
    if (number == 1) return 5;
    if (number == 4 || number == 7) return 3;
    return 4;
}

void ArmamentBox::SetIcon(const std::string &name, const std::string &backgroundName, Point iconOffset)
{
    CSurface::GL_DestroyPrimitive(icon);
    CSurface::GL_DestroyPrimitive(iconBackground);
    icon = nullptr;
    iconBackground = nullptr;
    // A position no box is drawn at, so the next RenderIcon sees a change and builds the new
    // images.
    lastIconPos = Point(2147483647, 2147483647);
    iconName = name;
    iconBackgroundName = backgroundName;
    largeIconOffset = iconOffset;
}

void ArmamentBox::MouseMove(int mX, int mY)
{
    if (Empty()) return;
    mouseHover = location.x < mX && mX < location.x + BOX_WIDTH && location.y < mY && mY < location.y + BOX_HEIGHT;
}

void ArmamentBox::OnLoop()
{
    if (touchTooltip) {
        touchTooltip->SetText(GenerateTooltip());
        touchTooltip->OnLoop();
    }

    if (!touchButtons.empty()) {
        // At speed factor 1 the slide moves 0.0625 / 0.1 = 0.625 a frame, so the buttons are fully
        // out in two frames: 0.625, then clamped to 1.
        const float step = CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
        const bool powered = Powered();
        if (powered) {
            touchButtonSlidePos = std::min(1.0f, touchButtonSlidePos + step / 0.1f);
        } else {
            touchButtonSlidePos = std::max(0.0f, touchButtonSlidePos - step / 0.1f);
        }
        // A powered box that is ioned keeps its buttons in view but inactive.
        for (GenericButton *button : touchButtons) button->SetActive(powered && !bIoned);
    }

    if (GetHacked()) {
        if (!hackAnimation.Running()) hackAnimation.Start(true);
    } else {
        hackAnimation.tracker.Stop(false);
    }
    hackAnimation.Update();
    if (hackAnimation.Running() && hackAnimation.Done()) {
        // Each cycle the sparks jump to a fresh spot of the box.
        hackAnimation.SetMirror((Globals::RNG.Get() & 1) != 0);
        hackAnimation.SetPosition(Point(Globals::RNG.Get() % 25, 0));
        hackAnimation.MaskY(Globals::RNG.Get() % 31, BOX_HEIGHT);
        hackAnimation.MaskX(0, 69);
        hackAnimation.Start(true);
    }
}

void ArmamentBox::RenderBox(bool dragging, bool flashPowerBox)
{
    float flash = 0.0f;
    if (flashPowerBox) {
        AnimationTracker &timer = PowerFlashTimer();
        timer.Update();
        flash = timer.GetAlphaLevel(false);
    }
    const GL_Color color = Opaque(StatusColor());

    if (Empty()) {
        CSurface::GL_RenderPrimitive(emptyBackground);
        CSurface::GL_RenderPrimitiveWithColor(emptyOutline, color);
        return;
    }

    // Faces and outline are untextured quads, the bars one texture: drawn
    // in as few draws as their order allows.
    static std::vector<GL_PrimitiveDraw> &draws = *new std::vector<GL_PrimitiveDraw>;
    // The list is shared by all boxes and both batches and keeps its memory between frames, so
    // each batch must clear it first.
    draws.clear();
    for (GL_Primitive *face : background) draws.push_back({face, WHITE_1});
    if ((mouseHover || touchHighlight) && !dragging) draws.push_back({hoverHighlight, color});
    draws.push_back({outline, color});
    CSurface::GL_RenderPrimitivesWithColors(draws);
    if (hotKey != -1) CSurface::GL_DrawRectOutline(83, 24, HOTKEY_WIDTH, 15, color, 2.0f);

    SystemControl::PowerBars *bars = SystemControl::GetPowerBars(16, 7, 1, false);
    const int needed = std::min(RealRequiredPower(), 30);
    const int bonus = GetBonusPower();
    const bool powered = Powered();
    draws.clear();
    // With 3 needed and 1 bonus, bar 0 is drawn full in the bonus colour even when unpowered; bars
    // 1 and 2 are full or empty by power. The flash goes first and so lies under its bar.
    for (int i = 0; i < needed; ++i) {
        if (flash > 0.0f) draws.push_back({bars->normal[i], GL_Color(1.0f, 0.0f, 0.0f, flash)});
        if (i < bonus) {
            draws.push_back({bars->normal[i], BONUS_BAR_COLOR});
        } else {
            draws.push_back({powered ? bars->normal[i] : bars->empty[i], color});
        }
    }
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(xOffset + 4), 28.0f);
    CSurface::GL_RenderPrimitivesWithColors(draws);
    CSurface::GL_PopMatrix();
}

void ArmamentBox::OnRender(bool dragging, bool flashPowerBox)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(location.x), float(location.y));
    RenderBox(dragging, flashPowerBox);
    CSurface::GL_PopMatrix();

    // The buttons are placed in screen coordinates, so they are drawn outside the box's
    // translation.
    if (!touchButtons.empty()) {
        const int width = touchButtonBorderRect.w;
        const int shown = int(std::lround(width * touchButtonSlidePos));
        if (shown > 0) {
            // Width 40 at slide 0.625 shows 25 and hides 15: the strip is moved 15 right and the
            // stencil keeps its left 25, so it grows leftwards from a fixed right edge.
            const int hidden = width - shown;
            if (hidden > 0) {
                CSurface::GL_PushMatrix();
                CSurface::GL_Translate(float(hidden), 0.0f);
                CSurface::GL_PushStencilMode();
                CSurface::GL_SetStencilMode(STENCIL_SET, 1, 1);
                CSurface::GL_DrawRect(float(touchButtonBorderRect.x), float(touchButtonBorderRect.y),
                                      float(width - hidden), float(touchButtonBorderRect.h), WHITE_1);
                CSurface::GL_SetStencilMode(STENCIL_USE, 1, 1);
            }
            CSurface::GL_RenderPrimitive(touchButtonBorder);
            for (GenericButton *button : touchButtons) button->OnRender();
            // Must test the same condition as above to keep both stacks balanced.
            if (hidden > 0) {
                CSurface::GL_PopStencilMode();
                CSurface::GL_PopMatrix();
            }
        }
    }

    if (GetHacked()) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(float(location.x), float(location.y));
        hackAnimation.OnRender(1.0f, WHITE_1, false);
        CSurface::GL_PopMatrix();
    }
}

void ArmamentBox::RenderLabels()
{
    if (Empty()) return;
    CSurface::GL_SetColor(Opaque(StatusColor()));
    {
        // The name belongs on the box's face, not on the missile mark under it.
        const text_fit::Box face(float(location.x + xOffset), float(location.y), float(BOX_WIDTH - xOffset),
                                 float(BOX_HEIGHT));
        freetype::easy_printAutoNewlines(7, float(location.x + nameOffset.x), float(location.y + nameOffset.y),
                                         nameWidth, Name());
    }
    if (hotKey != -1) {
        const freetype::font_data font = ResourceControl::GlobalResources.GetFontData(5, true);
        freetype::print(font, float(location.x + 83 + HotkeyDigitShift(hotKey)), float(location.y + 25), 0,
                        FONT_ALIGN_LEFT, std::to_string(hotKey));
    }
    // The colour is shared drawing state, so it is put back to white for whatever is drawn next.
    CSurface::GL_SetColor(WHITE_1);
}

void ArmamentBox::RenderIcon(const Point &p)
{
    // Images are built with their position baked in, so they are kept until the icon moves or
    // SetIcon changes it.
    if (p != lastIconPos) {
        lastIconPos = p;
        CSurface::GL_DestroyPrimitive(icon);
        CSurface::GL_DestroyPrimitive(iconBackground);
        icon = iconName.empty() ? nullptr
                                : ResourceControl::GlobalResources.CreateImagePrimitive(iconName, p.x, p.y, 0, WHITE_1,
                                                                                       1.0f, false);
        iconBackground = iconBackgroundName.empty()
                             ? nullptr
                             : ResourceControl::GlobalResources.CreateImagePrimitive(iconBackgroundName, p.x, p.y, 0,
                                                                                     WHITE_1, 1.0f, false);
    }
    CSurface::GL_RenderPrimitiveWithColor(iconBackground, Opaque(StatusColor()));
    // Components run from 0 to 255 and are scaled for drawing: 51 becomes 0.2. White needs no
    // tint.
    if (iconColor.r == COLOR_WHITE.r && iconColor.g == COLOR_WHITE.g && iconColor.b == COLOR_WHITE.b) {
        CSurface::GL_RenderPrimitive(icon);
    } else {
        CSurface::GL_RenderPrimitiveWithColor(
            icon, GL_Color(iconColor.r / 255.0f, iconColor.g / 255.0f, iconColor.b / 255.0f, 1.0f));
    }
}

void ArmamentBox::RenderTouchTooltip(int spaceToTop, bool tray)
{
    if (Empty() || !touchTooltip) return;
    const Point anchor(location.x + 79, location.y + 19);
    // Half the tray is taken to reach above the anchor. With a height of 200 and 60 of space, the
    // tray moves down 40 and the tab moves up 40, so the tab stays at the box.
    const int half = touchTooltip->trayHeight / 2;
    const Point shift = spaceToTop < half ? Point(0, half - spaceToTop) : Point(0, 0);
    touchTooltip->SetPosition(anchor + shift);
    touchTooltip->SetTabOffset(Point(-shift.x, -shift.y));
    touchTooltip->OnRender(tray);
}

bool ArmamentBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // True only after the call in which the owning finger lifts inside the box.
    selected = false;
    if (action == TOUCH_DOWN) {
        // 0 means no finger. A new touch takes the box over only if no other finger still holds
        // it; one that ended unnoticed does not block it.
        if (activeTouch == 0 || activeTouch == id || !CEvent::IsTouchActive(activeTouch)) activeTouch = id;
    }
    const bool own = activeTouch == id && activeTouch != 0;
    const bool releases = own && (action == TOUCH_UP || action == TOUCH_CANCEL);

    if (Empty()) {
        touchHover = false;
        touchHighlight = false;
        if (releases) activeTouch = 0;
        return false;
    }
    // The tooltip is asked first; once it takes an event, the box and its buttons do not see it.
    if (touchTooltip && touchTooltip->OnTouch(action, id, x, y, initialX, initialY)) {
        if (releases) activeTouch = 0;
        return true;
    }

    bool onButtons = false;
    if (action != TOUCH_CANCEL && Powered()) {
        for (GenericButton *button : touchButtons) button->OnTouch(action, id, x, y, initialX, initialY);
        onButtons = touchButtonHitbox.x < x && x < touchButtonHitbox.x + touchButtonHitbox.w &&
                    touchButtonHitbox.y < y && y < touchButtonHitbox.y + touchButtonHitbox.h;
    }

    bool taken = onButtons;
    const bool inside =
        location.x < x && x < location.x + BOX_WIDTH && location.y < y && y < location.y + BOX_HEIGHT;
    if (inside) {
        // Any finger sets the hover, but only the owning one highlights or selects.
        touchHover = true;
        touchHighlight = own;
        if (action == TOUCH_UP) {
            touchHover = false;
            touchHighlight = false;
            selected = own;
        }
        taken = taken || own;
    } else {
        const bool wasHovered = touchHover;
        touchHover = false;
        touchHighlight = false;
        // The claim above was made before the position was known to miss the box, so it is given
        // up again.
        if (action == TOUCH_DOWN && own) activeTouch = 0;
        // A drag leaving the box to the right, more sideways than vertical, is handed to the
        // tooltip: from (50, 20) to (120, 40) is 70 across against 20 down. wasHovered limits this
        // to a touch that was last on the box.
        if (action == TOUCH_MOVE && own && wasHovered && touchTooltip && x > initialX &&
            std::abs(x - initialX) > std::abs(y - initialY)) {
            touchTooltip->TakeTouch(id, x, y, initialX, initialY);
            activeTouch = 0;
            return false;
        }
    }
    if (releases) activeTouch = 0;
    return taken;
}
