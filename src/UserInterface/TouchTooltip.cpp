// The touch tooltip: a tab that slides out a tray with the text.
#include "UserInterface/TouchTooltip.h"

#include "CEvent.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <quarn/time.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Shared by all tooltips. The slide advances by the difference between two readings, so replacing
// the clock during a slide would distort its next step.
double (*TouchTooltip::clock)() = time_now;

TouchTooltip::TouchTooltip(Point loc, bool mirror, const std::string &tooltipText)
    : position(loc), tabOffset(0, 0), mirrored(mirror), text(tooltipText), tabSize(0, 0)
{
    // Needs text and mirrored to be set already: they decide the tray's size and which side gets
    // the border.
    InitPrimitives();
}

TouchTooltip::~TouchTooltip()
{
    CSurface::GL_DestroyPrimitive(tab);
    CSurface::GL_DestroyPrimitive(tray);
}

// Rebuilds both pictures and the tray size from the text. The tray is laid out around its own
// origin, and OnRender moves it into place, so changing position needs no rebuild.
void TouchTooltip::InitPrimitives()
{
    CSurface::GL_DestroyPrimitive(tab);
    CSurface::GL_DestroyPrimitive(tray);
    tab = nullptr;
    tray = nullptr;

    const Pointf size = freetype::easy_measurePrintLines(TOOLTIP_FONT, 0.0f, 0.0f, TOOLTIP_WIDTH, text);
    trayWidth = int(std::lround(size.x)) + TOOLTIP_BORDER_X_TOTAL;
    trayHeight = int(std::lround(size.y)) + 2 * TOOLTIP_BORDER_Y;

    GL_Texture *tabImage = ResourceControl::GlobalResources.GetImageId("ipad/tooltips_tab.png");
    // Without the image the tab counts as 1 by 1, which still leaves a hit box 21 high once OnLoop
    // adds its margin.
    tabSize = tabImage ? Point(tabImage->width_, tabImage->height_) : Point(1, 1);
    tab = CSurface::GL_CreatePixelImagePrimitive(tabImage, 0.0f, float(-tabSize.y / 2));

    GL_Texture *frame = ResourceControl::GlobalResources.GetImageId("ipad/tooltips_border.png");
    // The tray size is already set here, so sliding and hit boxes work even without a frame
    // picture.
    if (!frame) return;
    const float IW = float(frame->width_);
    const float IH = float(frame->height_);
    const int iw = frame->width_;
    const int ih = frame->height_;
    const float glow = float(TOOLTIP_GLOW_SIZE);
    const float totalW = float(trayWidth) + glow;
    const float totalH = float(trayHeight) + 2.0f * glow;
    // Rows: the image's top part, its centre two pixels stretched, its
    // bottom part; each with its v range.
    const float topH = float(ih / 2 - 1);
    const float bottomH = float(ih - (ih / 2 + 1));
    // For an image 64 high the outer rows are 31 each and the middle one takes the rest. The
    // bottom row meets the middle one only if the literal 12 equals twice the glow size, so change
    // the two together.
    const float rowY[3] = {-glow, float(ih / 2) - 1.0f - glow, float(trayHeight + 12 + (ih / 2 + 1) - ih) - glow};
    const float rowH[3] = {topH, totalH - topH - bottomH, bottomH};
    const float v[4] = {0.0f, float(ih / 2 - 1) / IH, float(ih / 2 + 1) / IH, 1.0f};
    // Columns: the outer edge at its own width, the tab side stretched from
    // the centre so the tray has no border where it meets the tab.
    const float centreU0 = float(iw / 2 - 1) / IW;
    const float centreU1 = float(iw / 2 + 1) / IW;
    float colX[2];
    float colW[2];
    float colU0[2];
    float colU1[2];
    if (!mirrored) {
        // An image 64 wide gives an edge of 31, drawn from its last 31 columns. The mirrored
        // branch takes the first 31 instead, since its outer side is the left.
        const float edge = float(iw - (iw / 2 + 1));
        colX[0] = 0.0f;
        colW[0] = totalW - edge;
        colU0[0] = centreU0;
        colU1[0] = centreU1;
        colX[1] = totalW - edge;
        colW[1] = edge;
        colU0[1] = (IW - edge) / IW;
        colU1[1] = 1.0f;
    } else {
        const float edge = float(iw / 2 - 1);
        colX[0] = 0.0f;
        colW[0] = edge;
        colU0[0] = 0.0f;
        colU1[0] = edge / IW;
        colX[1] = edge;
        colW[1] = totalW - edge;
        colU0[1] = centreU0;
        colU1[1] = centreU1;
    }
    std::vector<GL_TexVertex> vertices;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            CSurface::AddTexVertices(vertices, colX[c], rowY[r], colW[c], rowH[r], colU0[c], colU1[c], v[r],
                                     v[r + 1]);
        }
    }
    tray = CSurface::GL_CreateMultiImagePrimitive(frame, vertices, GL_Color(1, 1, 1, 1));
}

void TouchTooltip::SetText(const std::string &newText)
{
    // Setting the same text every frame therefore rebuilds nothing.
    if (newText == text) return;
    text = newText;
    InitPrimitives();
}

// isOpen becomes the target at once, while slideOffset catches up in OnLoop. Taking the time here
// keeps the first step from covering the idle time before the slide.
void TouchTooltip::StartSnapping(bool open)
{
    isOpen = open;
    isSnapping = true;
    snapLastTimestamp = clock();
}

void TouchTooltip::OnLoop()
{
    if (isSnapping) {
        const double now = clock();
        const int step = int(std::lround((now - snapLastTimestamp) * SNAP_SPEED));
        snapLastTimestamp = now;
        if (isOpen) {
            slideOffset += step;
            // Stops exactly at the end: at width 200, offset 190 and a step of 15, the result 205
            // is cut to 200 and the slide is over.
            if (slideOffset >= trayWidth) {
                slideOffset = trayWidth;
                isSnapping = false;
            }
        } else {
            slideOffset -= step;
            if (slideOffset <= 0) {
                slideOffset = 0;
                isSnapping = false;
            }
        }
    } else if (isOpen) {
        // An open tray at rest follows trayWidth, which SetText may have changed.
        slideOffset = trayWidth;
    }

    const int ax = position.x + tabOffset.x;
    // The box is larger than the picture. A 30 by 40 tab at (100, 200) with no offset and not
    // mirrored gets x 88, y 170, width 50 and height 60. Touches are tested against the boxes of
    // the latest OnLoop.
    tabHitBox.y = position.y + tabOffset.y - tabSize.y / 2 - 10;
    tabHitBox.h = tabSize.y + 20;
    if (!mirrored) {
        tabHitBox.x = ax - 12;
        tabHitBox.w = tabSize.x + 20;
    } else {
        tabHitBox.x = ax - tabSize.x - 20;
        tabHitBox.w = tabSize.x + 32;
    }
    trayHitBox.y = position.y - trayHeight / 2;
    trayHitBox.h = trayHeight;
    // Only the part that is out can be touched; a closed tray has width 0.
    trayHitBox.w = slideOffset;
    trayHitBox.x = mirrored ? ax - slideOffset : ax;
}

// Draws either the tray or the tab, so a complete tooltip takes two calls.
void TouchTooltip::OnRender(bool renderTray)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(position.x), float(position.y));
    if (!renderTray) {
        CSurface::GL_Translate(0.0f, float(tabOffset.y));
        // Only the tab is flipped. The tray has separate mirrored geometry, because flipping it
        // would also reverse its text.
        if (mirrored) CSurface::GL_Scale(-1.0f, 1.0f);
        CSurface::GL_RenderPrimitive(tab);
    } else if (slideOffset > 0) {
        if (mirrored) {
            CSurface::GL_Translate(float(-slideOffset), float(-trayHeight / 2));
        } else {
            // With a width of 200 and 50 out, the tray moves to -150, so its outer 50 pixels lie
            // beyond the tab's side.
            CSurface::GL_Translate(float(slideOffset - trayWidth), float(-trayHeight / 2));
        }
        // Only the slice already out from under the tab shows.
        CSurface::GL_SetStencilMode(STENCIL_SET, 4, 4);
        // Measured in the tray's own coordinates: in that same case the slice starts at 150, which
        // cancels the shift and puts the cut at the tooltip's x.
        const float sliceX = mirrored ? -6.0f : float(trayWidth - slideOffset);
        CSurface::GL_DrawRect(sliceX, -6.0f, float(slideOffset + 6), float(trayHeight + 12), GL_Color(1, 1, 1, 1));
        CSurface::GL_SetStencilMode(STENCIL_USE, 4, 4);
        CSurface::GL_RenderPrimitive(tray);
        CSurface::GL_SetColor(GL_Color(1, 1, 1, 1));
        freetype::easy_printAutoNewlines(TOOLTIP_FONT, mirrored ? float(TOOLTIP_BORDER_X_OUTER)
                                                                : float(TOOLTIP_BORDER_X_INNER),
                                         float(TOOLTIP_BORDER_Y), TOOLTIP_WIDTH, text);
        // Without this, later drawing would still be clipped to the slice.
        CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
    }
    CSurface::GL_PopMatrix();
}

// Returns true when the tooltip takes the touch. One touch is followed at a time, and an
// activeTouch of 0 means none.
bool TouchTooltip::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (action == TOUCH_DOWN) {
        // A second finger is refused while the first is still down; an id whose touch has ended is
        // simply replaced.
        if (activeTouch != 0 && CEvent::IsTouchActive(activeTouch)) return false;
        activeTouch = id;
        ignoreTouch = false;
        if (tabHitBox.Contains(x, y)) {
            if (!isOpen) {
                // A tap on a closed tab opens it; the rest of the touch is spent.
                StartSnapping(true);
                // Otherwise moves would drag the tray during its slide and the release would start
                // another one.
                ignoreTouch = true;
                return true;
            }
        } else if (!trayHitBox.Contains(x, y)) {
            activeTouch = 0;
            return false;
        }
        lastTouchDelta = 0;
        initialSlideOffset = slideOffset;
        return true;
    }
    if (activeTouch == 0 || id != activeTouch) return false;
    if (action == TOUCH_MOVE) {
        if (!ignoreTouch) {
            // Movement in the opening direction counts as positive on either side: mirrored, a
            // finger going from 300 to 260 gives 40.
            const int moved = mirrored ? initialX - x : x - initialX;
            const int offset = std::clamp(initialSlideOffset + moved, 0, trayWidth);
            // Change made by this move alone, not by the whole drag; its sign and size tell the
            // release whether it was a flick.
            lastTouchDelta = offset - slideOffset;
            slideOffset = offset;
        }
        return true;
    }
    // Up or cancel: the touch ends here.
    activeTouch = 0;
    if (action == TOUCH_UP && !ignoreTouch) {
        bool open;
        // A flick of more than 5 pixels decides first, whatever the position. Otherwise, at width
        // 200, an open tray stays open only above 180 and a closed one opens from 20.
        if (lastTouchDelta > 5) {
            open = true;
        } else if (lastTouchDelta < -5) {
            open = false;
        } else if (isOpen) {
            open = slideOffset > 9 * trayWidth / 10;
        } else {
            open = slideOffset >= trayWidth / 10;
        }
        StartSnapping(open);
    }
    return true;
}

// Takes over a touch that began elsewhere, for a tooltip that is not open; the following moves
// then drag the tray.
void TouchTooltip::TakeTouch(int id, int x, int y, int initialX, int initialY)
{
    if (isOpen) return;
    activeTouch = id;
    ignoreTouch = false;
    lastTouchDelta = 0;
    // Cancels the distance already travelled so the tray does not jump. Unmirrored, a touch taken
    // at 340 after starting at 300 stores -40 for a closed tray, and a move to 350 then gives 10.
    initialSlideOffset = slideOffset + initialX - x;
}

bool TouchTooltip::IsPointInside(const Point &p) const
{
    // The tray counts only while open, so a point on a tray that is sliding shut is outside unless
    // the tab covers it.
    return tabHitBox.Contains(p.x, p.y) || (isOpen && trayHitBox.Contains(p.x, p.y));
}

void TouchTooltip::Close(bool immediate)
{
    if (immediate) {
        isSnapping = false;
        // The hit boxes keep their old size until the next OnLoop.
        slideOffset = 0;
    } else if (isOpen || !isSnapping) {
        isSnapping = true;
        snapLastTimestamp = clock();
    }
    isOpen = false;
}
