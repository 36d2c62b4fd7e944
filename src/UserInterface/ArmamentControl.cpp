/*
 * Draws a row of armament boxes on a holder and turns mouse, touch and key input into calls of the
 * virtual SelectArmament, DeselectArmament and SwapArmaments. LinkShip builds the boxes, the touch
 * area and the holder images, so it comes before drawing or input means anything. Moves update
 * hover in the boxes; presses, releases and the tooltip loop then work from that stored hover, not
 * from their own coordinates. Mouse and touch share draggingBox, bDragging and the anchor pair
 * lastMouse/currentMouse, and a dragged box is left out of the row and drawn separately by
 * RenderDragging.
 */
#include "UserInterface/ArmamentControl.h"

#include "CEvent.h"
#include "Ship/ShipManager.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/TouchTooltip.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A missing image measures one pixel so that every quad still builds.
int ImageWidth(GL_Texture *tex) { return tex && tex->width_ > 0 ? tex->width_ : 1; }

std::string Replace(std::string text, const std::string &mark, const std::string &value)
{
    // The search resumes after the inserted value, so a value that itself contains the mark is not
    // replaced again and the loop ends. With mark "\1" and value "A", "Key: \1" becomes "Key: A".
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

// Mouse and touch keep separate hover flags; either one counts, which lets both inputs share the
// drag and tooltip code.
bool Hovered(ArmamentBox *box) { return box->mouseHover || box->touchHover; }

}  // namespace

ArmamentControl::ArmamentControl(int systemId) : systemId(systemId) {}

// The bar owns its boxes and the two holder primitives. It does not free holderImage, which came
// from ResourceControl, nor the ship.
ArmamentControl::~ArmamentControl()
{
    ClearArmamentBoxes();
    CSurface::GL_DestroyPrimitive(holder);
    CSurface::GL_DestroyPrimitive(holderTab);
}

bool ArmamentControl::HasBarSystem() const { return shipManager && shipManager->HasSystem(systemId); }

// The comparison is strict: a pull of 6 still counts as a click, 7 as a drag.
bool ArmamentControl::PulledPastThreshold() const { return lastMouse.Distance(currentMouse) > 6; }

void ArmamentControl::SetTutorialFlash(bool flash, int slot)
{
    bTutorialFlash = flash;
    iFlashSlot = slot;
}

// Asking also latches: once the pull passes the threshold, bDragging stays set even if the pointer
// comes back near the anchor, until a release, a cancel or a relink clears it.
bool ArmamentControl::Dragging()
{
    if (draggingBox != -1 && PulledPastThreshold()) bDragging = true;
    return bDragging;
}

int ArmamentControl::GetSelectedSlot()
{
    if (!HasBarSystem()) return -1;
    // The dragged box is checked first because MouseMove takes its hover away, so the search below
    // would miss it.
    if (bDragging) return draggingBox;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i]->Empty() && Hovered(boxes[i])) return int(i);
    }
    return -1;
}

void ArmamentControl::ClearArmamentBoxes()
{
    for (ArmamentBox *box : boxes) delete box;
    boxes.clear();
}

// A derived bar overrides this to supply its own kind of box. The result must come from new, since
// ClearArmamentBoxes deletes it.
ArmamentBox *ArmamentControl::CreateArmamentBox(Point loc) { return new ArmamentBox(loc, 0, Point(0, 0), 9999, false); }

// Calls several virtual hooks for origin, slot count, boxes and label, so it must run after the
// derived bar is constructed; from the base constructor it would reach the base versions. The ship
// is stored before the hooks run, and the drag is dropped because its index belongs to the old
// row.
void ArmamentControl::LinkShip(ShipManager *ship)
{
    shipManager = ship;
    ClearArmamentBoxes();
    draggingBox = -1;
    bDragging = false;

    const Point origin = ArmamentBoxOrigin();
    touchHitBox = Globals::Rect(origin.x, origin.y, ArmamentBox::BOX_WIDTH, ArmamentBox::BOX_HEIGHT);
    const int slots = NumArmamentSlots();
    for (int i = 0; i < slots; ++i) {
        boxes.push_back(CreateArmamentBox(Point(origin.x + BOX_SPACING_X * i, origin.y)));
        // The area starts one box wide and grows by a pitch per further box: three slots give 95 +
        // 2 * 97 = 289. With no slots it keeps the width of one box.
        if (i > 0) touchHitBox.w += BOX_SPACING_X;
    }

    CSurface::GL_DestroyPrimitive(holder);
    CSurface::GL_DestroyPrimitive(holderTab);
    // CreateHolderTab destroys whatever holderTab points to, so the pointer is cleared here to
    // keep the old tab from being destroyed twice.
    holderTab = nullptr;
    const char *holderName = slots == 3   ? "box_weapons_bottom3.png"
                             : slots == 4 ? "box_weapons_bottom4.png"
                                          : "box_weapons_bottom2.png";
    // Must be set before CreateHolderTab, which measures this image to place the right end of the
    // tab.
    holderImage = ResourceControl::GlobalResources.GetImageId(holderName);
    holder = CSurface::GL_CreatePixelImagePrimitive(holderImage, 0.0f, 0.0f);
    CreateHolderTab();
}

// Cuts the label image into three fixed pieces and two one-pixel columns that stretch, so the tab
// fits any label width. With a label 60 wide and a holder 300 wide, the pieces span x 18-21,
// 21-70, 70-105, 105-287 and 287-300, each starting where the last ends.
void ArmamentControl::CreateHolderTab()
{
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId("box_weapons_bottom_label.png");
    const float W = float(ImageWidth(tex));
    const int holderW = ImageWidth(holderImage);
    const int tw = int(std::lround(freetype::easy_measurePrintLines(62, 0, 0, 999, HolderLabel().GetText()).x));

    // The stretched columns shrink to nothing rather than fold over when the
    // label is very short or wider than the holder leaves room for.
    std::vector<GL_TexVertex> quads;
    auto quad = [&](int x, int w, float u0, float u1) {
        CSurface::AddTexVertices(quads, float(x), 61.0f, float(w), 27.0f, u0 / W, u1 / W, 0.0f, 1.0f);
    };
    quad(18, 3, 0.0f, 3.0f);
    quad(21, std::max(0, tw - 11), 3.0f, 4.0f);
    quad(tw + 10, 35, 4.0f, 39.0f);
    quad(tw + 45, std::max(0, holderW - tw - 58), 39.0f, 40.0f);
    quad(holderW - 13, 13, 40.0f, 53.0f);
    CSurface::GL_DestroyPrimitive(holderTab);
    holderTab = CSurface::GL_CreateMultiImagePrimitive(tex, quads, GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// The tab is cut to the measured label, so a new language needs a new tab. With no ship linked it
// stays null until LinkShip builds it.
void ArmamentControl::OnLanguageChange()
{
    CSurface::GL_DestroyPrimitive(holderTab);
    holderTab = nullptr;
    if (shipManager) CreateHolderTab();
}

void ArmamentControl::Restart() { LinkShip(shipManager); }

// Latches the drag just as Dragging does, so drawing alone can start one. OnRender and
// RenderLabels both ask it, which keeps a box and its labels out of the row together.
bool ArmamentControl::SkipInRow(int i)
{
    if (i != draggingBox) return false;
    if (PulledPastThreshold()) bDragging = true;
    return bDragging;
}

void ArmamentControl::OnRender(bool front)
{
    if (!HasBarSystem()) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(location.x), float(location.y));
    if (front) {
        CSurface::GL_RenderPrimitive(holder);
        CSurface::GL_RenderPrimitive(holderTab);
        CSurface::GL_SetColor(ScaledColor(GL_Color(COLOR_BUTTON_TEXT.r * 1.6f, COLOR_BUTTON_TEXT.g * 1.6f,
                                                   COLOR_BUTTON_TEXT.b * 1.6f, 1.0f)));
        freetype::easy_print(62, 19.0f, 60.0f, HolderLabel().GetText());
        // Back to white, so the label's colour does not carry over to the boxes.
        CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (SkipInRow(int(i))) continue;
            // iFlashSlot counts from 1: a value of 2 flashes the box at index 1, and -1 matches
            // none.
            boxes[i]->OnRender(false, iFlashSlot == int(i) + 1 && bTutorialFlash);
        }
    }
    CSurface::GL_PopMatrix();
}

void ArmamentControl::RenderTouchTooltips(bool renderTray) { HasBarSystem(); }

void ArmamentControl::RenderLabels()
{
    if (!HasBarSystem()) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(location.x), float(location.y));
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!SkipInRow(int(i))) boxes[i]->RenderLabels();
    }
    CSurface::GL_PopMatrix();
}

void ArmamentControl::RenderDragging()
{
    if (!bDragging || draggingBox < 0 || draggingBox >= int(boxes.size())) return;
    // The whole matrix moves by the pull, while the box keeps its own row position: pulled 30 to
    // the right, it draws 30 right of its slot.
    const Point at = location + (currentMouse - lastMouse);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(at.x), float(at.y));
    boxes[draggingBox]->OnRender(false, false);
    boxes[draggingBox]->RenderLabels();
    CSurface::GL_PopMatrix();
}

void ArmamentControl::OnLoop()
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        ArmamentBox *box = boxes[i];
        box->OnLoop();
        if (box->Empty() || !Hovered(box)) continue;
        // A drag suppresses the tooltip, and this check may be the one that latches it.
        if (draggingBox != -1 && PulledPastThreshold()) {
            bDragging = true;
        } else if (!bDragging) {
            MouseControl::Mouse.SetValid(true, false);
            const std::string key = Settings::GetHotkeyName(box->GetType() + std::to_string(i + 1));
            const std::string hotkeyLine = Replace(Globals::Library.GetText("hotkey"), "\\1", key);
            MouseControl::Mouse.SetTooltip(box->GenerateTooltip() + " \n\n" + hotkeyLine + " \n" +
                                           Globals::Library.GetText("rearrange"));
            MouseControl::Mouse.overrideTooltipWidth = 300;
        }
    }
}

// Needs a valid draggingBox. The anchor must move before draggingBox changes, as the shift is
// measured from the old slot. Pulled 60 right from slot 0 into slot 1, the pull becomes 60 - 97 =
// -37, and slot 1 lies 97 further right, so the image still draws at 60.
void ArmamentControl::SwapWhileDragging(int hovered)
{
    SwapArmaments(unsigned(draggingBox), unsigned(hovered));
    // The dragged image stays under the pointer from its new slot.
    lastMouse += boxes[hovered]->location - boxes[draggingBox]->location;
    draggingBox = hovered;
}

void ArmamentControl::MouseMove(int mX, int mY)
{
    if (mX == -1) {
        draggingBox = -1;
        bDragging = false;
        for (ArmamentBox *box : boxes) box->MouseMove(-1, -1);
        return;
    }
    const Point local(mX - location.x, mY - location.y);
    // The anchor trails one move behind until a box is pressed, then stays put so that the pull
    // can build up.
    if (draggingBox == -1) lastMouse = currentMouse;
    currentMouse = local;

    for (size_t i = 0; i < boxes.size(); ++i) {
        ArmamentBox *box = boxes[i];
        if (int(i) != draggingBox) {
            box->MouseMove(local.x, local.y);
        } else {
            if (PulledPastThreshold()) bDragging = true;
            if (bDragging) {
                // (0, 0) lies outside the boxes at the default origin (16, 16), so the dragged box
                // does not count as hovered.
                box->MouseMove(0, 0);
            } else {
                box->MouseMove(local.x, local.y);
            }
        }
        // The threshold is tested again here because boxes before the dragged one are visited
        // before the branch above sets bDragging.
        const bool dragging = draggingBox != -1 && (bDragging || PulledPastThreshold());
        if (dragging && int(i) != draggingBox && !box->Empty() && Hovered(box)) SwapWhileDragging(int(i));
    }
}

// Ignores its coordinates and relies on the hover left by the last move. If several boxes are
// hovered, the last one is taken.
bool ArmamentControl::LButton(int mX, int mY, bool shift)
{
    draggingBox = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i]->Empty() && Hovered(boxes[i])) draggingBox = int(i);
    }
    return false;
}

bool ArmamentControl::LButtonUp(int mX, int mY, bool shift)
{
    bool clicked = false;
    // bDragging is tested as well as the distance, so a box dragged away and brought back to its
    // anchor does not count as clicked.
    if ((draggingBox == -1 || !PulledPastThreshold()) && !bDragging) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->MouseClick()) {
                SelectArmament(unsigned(i));
                clicked = true;
                break;
            }
        }
    }
    draggingBox = -1;
    bDragging = false;
    return clicked;
}

void ArmamentControl::RButton(int mX, int mY, bool shift)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->MouseRightClick()) DeselectArmament(unsigned(i));
    }
}

// The first filled slot with this hotkey acts and ends the search; keys of empty slots fall
// through and return false.
bool ArmamentControl::KeyDown(int key)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->Empty() || int(ArmamentHotkey(unsigned(i))) != key) continue;
        if (CEvent::GetShiftState()) {
            DeselectArmament(unsigned(i));
        } else {
            SelectArmament(unsigned(i));
        }
        return true;
    }
    return false;
}

bool ArmamentControl::IsTouchInHitBox(int x, int y)
{
    if (!bOpen) return false;
    const Point p(x - location.x, y - location.y);
    auto strictlyInside = [&p](const Globals::Rect &r) {
        // With both edges excluded, a rectangle of zero size, such as a button hitbox at its
        // default, contains no point.
        return r.x < p.x && p.x < r.x + r.w && r.y < p.y && p.y < r.y + r.h;
    };
    for (ArmamentBox *box : boxes) {
        if (box->Empty()) continue;
        if (box->touchTooltip && box->touchTooltip->IsPointInside(p)) return true;
        if (strictlyInside(box->touchButtonHitbox)) return true;
    }
    return strictlyInside(touchHitBox);
}

bool ArmamentControl::IsAnyTouchTooltipOpen()
{
    for (ArmamentBox *box : boxes) {
        if (box->touchTooltip && box->touchTooltip->isOpen) return true;
    }
    return false;
}

bool ArmamentControl::IsAnyTouchTooltipActive()
{
    for (ArmamentBox *box : boxes) {
        if (!box->touchTooltip) continue;
        // Unlike IsAnyTouchTooltipOpen, this also counts a tooltip that holds a touch while not
        // open.
        if (box->touchTooltip->isOpen || box->touchTooltip->activeTouch != 0) return true;
    }
    return false;
}

bool ArmamentControl::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!HasBarSystem()) return false;
    if (action == TOUCH_DOWN) {
        // One finger owns the bar. A second press is refused while the first is still down, but an
        // owner that CEvent no longer reports active is replaced.
        if (activeTouch != 0 && activeTouch != id && CEvent::IsTouchActive(activeTouch)) return false;
        activeTouch = id;
    } else if (id != activeTouch) {
        return false;
    }

    const Point local(x - location.x, y - location.y);
    const Point initial(initialX - location.x, initialY - location.y);
    bool taken = touchHitBox.x < local.x && local.x < touchHitBox.x + touchHitBox.w && touchHitBox.y < local.y &&
                 local.y < touchHitBox.y + touchHitBox.h;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (bDragging && int(i) == draggingBox) continue;
        // The call stands left of the || so that every box visited gets the event, even when taken
        // is already true.
        taken = boxes[i]->OnTouch(action, id, local.x, local.y, initial.x, initial.y) || taken;
    }

    switch (action) {
    case TOUCH_DOWN:
        if (draggingTouch == 0 || draggingTouch == id) {
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (!boxes[i]->Empty() && Hovered(boxes[i])) {
                    draggingBox = int(i);
                    draggingTouch = id;
                    lastMouse = initial;
                    currentMouse = local;
                }
            }
        }
        break;
    case TOUCH_MOVE:
        if (draggingTouch != id || draggingBox == -1) break;
        // The band matches the row at its default origin: top 16, bottom 16 + 39 = 55. Leaving it
        // ends the drag, but swaps already made stay.
        if (local.y < 16 || local.y > 55) {
            draggingBox = -1;
            draggingTouch = 0;
            bDragging = false;
            break;
        }
        currentMouse = local;
        if (!bDragging && local.Distance(initial) > 20) {
            // The box is sent a cancel first because, once bDragging is set, the loop above stops
            // passing it events.
            boxes[draggingBox]->OnTouch(TOUCH_CANCEL, id, local.x, local.y, initial.x, initial.y);
            bDragging = true;
        }
        if (bDragging) {
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (int(i) != draggingBox && !boxes[i]->Empty() && Hovered(boxes[i])) SwapWhileDragging(int(i));
            }
        }
        break;
    case TOUCH_UP:
    case TOUCH_CANCEL:
        // Runs after the boxes have handled the release, and reads their selected flags. A cancel
        // or the end of a drag selects nothing.
        if (action == TOUCH_UP && !(bDragging && draggingTouch == id)) {
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (boxes[i]->selected) {
                    SelectArmament(unsigned(i));
                    break;
                }
            }
        }
        if (draggingTouch == id) {
            draggingBox = -1;
            draggingTouch = 0;
            bDragging = false;
        }
        activeTouch = 0;
        break;
    }
    return taken;
}
