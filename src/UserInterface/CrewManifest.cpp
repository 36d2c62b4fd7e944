/*
 * Shows the player's crew in a grid of slots and holds back a clicked dismissal until a dialog is
 * answered. Opening, clicks and touches refill the slots from the factory's crew list through
 * Update, so a slot number is a place in that list and not a lasting name for a member. OnRender
 * takes part in the control flow: it collects a slot's request into confirmingDelete and opens the
 * dialog. From then on mouse and touch go to the dialog until EndDismissal sets the number back to
 * -1.
 */
#include "UserInterface/CrewManifest.h"

#include "Ship/CrewMemberFactory.h"
#include "UserInterface/EquipmentBox.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

namespace {

const GL_Color DIM_TINT(0.25f, 0.25f, 0.25f, 1.0f);
// The dialog stands below the slot, its centre near the slot's.
const Point DIALOG_OFFSET(-53, 86);
const Point INFO_OFFSET(600, 0);
const Point NOTICE_AT(-275, 100);

}  // namespace

CrewManifest::CrewManifest()
{
    box = ResourceControl::GlobalResources.CreateImagePrimitive("upgradeUI/Equipment/crew_main.png", 0, -7, 0,
                                                                GL_Color(1, 1, 1, 1), 1.0f, false);
    overBox.OnInit(NOTICE_AT, false, TextString("overcapacity_crew_title"), TextString("overcapacity_crew_text"), 0,
                   TextString("", true));
}

CrewManifest::~CrewManifest()
{
    ClearCrew();
    CSurface::GL_DestroyPrimitive(box);
}

Point CrewManifest::SlotLocation(Point origin, int i)
{
    // Slot 7 of a window at (0, 0) is in column 1 of row 2, at (75 + 170, 88 + 266) = (245, 354).
    return Point(origin.x + slotX + slotPitchX * (i % 3), origin.y + slotY + slotPitchY * (i / 3));
}

void CrewManifest::OnInit(ShipManager *ship)
{
    // Slots of an earlier call are deleted first, so this may run again for another ship. The new
    // ones hold nobody until Update fills them.
    ClearCrew();
    shipManager = ship;
    for (int i = 0; i < slotCount; ++i) crewBoxes.push_back(new CrewEquipBox(SlotLocation(position, i), ship, i));
    confirmingDelete = -1;
    deleteDialog.Close();
    infoBox.location = position + INFO_OFFSET;
}

void CrewManifest::ClearCrew()
{
    for (CrewEquipBox *slot : crewBoxes) delete slot;
    crewBoxes.clear();
}

void CrewManifest::Open()
{
    FocusWindow::Open();
    infoBox.Clear();
    confirmingDelete = -1;
    deleteDialog.Close();
    Update();
}

void CrewManifest::Close()
{
    for (CrewEquipBox *slot : crewBoxes) {
        if (!slot->IsEmpty()) slot->CloseRename();
    }
    deleteDialog.Close();
    FocusWindow::Close();
}

void CrewManifest::Update()
{
    std::vector<CrewMember *> crew;
    CrewMemberFactory::Factory.GetCrewList(crew, 0, false);
    // The slots are reset before the refill, so that a list that shrank leaves nobody behind in
    // the slots past its end. Members beyond the ninth get no slot.
    for (CrewEquipBox *slot : crewBoxes) slot->Restart();
    for (size_t i = 0; i < crew.size() && i < crewBoxes.size(); ++i) {
        EquipmentBoxItem item;
        item.pCrew = crew[i];
        crewBoxes[i]->AddItem(item);
        crewBoxes[i]->bDead = false;
    }
}

void CrewManifest::SetPosition(Point p)
{
    // Slots move while position still holds the old place; after the base call the difference
    // would be zero.
    for (CrewEquipBox *slot : crewBoxes) slot->SetPosition(slot->location + (p - position));
    FocusWindow::SetPosition(p);
    infoBox.location = p + INFO_OFFSET;
}

bool CrewManifest::LastRowShifted() const
{
    return crewBoxes.size() > overCapacitySlot && crewBoxes[overCapacitySlot]->IsEmpty();
}

bool CrewManifest::LockWindow()
{
    if (crewBoxes.size() > overCapacitySlot && !crewBoxes[overCapacitySlot]->IsEmpty()) return true;
    return confirmingDelete >= 0;
}

bool CrewManifest::PriorityPopup() { return confirmingDelete >= 0; }

void CrewManifest::UpdateHover()
{
    for (CrewEquipBox *slot : crewBoxes) {
        slot->bGlow = false;
        if (slot->bMouseHovering && !slot->IsEmpty()) {
            slot->bGlow = true;
            slot->SetBlueprint(&infoBox, true);
        }
    }
}

void CrewManifest::MouseMove(int mX, int mY)
{
    // Cleared up front and filled again by UpdateHover, so the details stay hidden while the
    // dialog is open.
    infoBox.Clear();
    if (confirmingDelete >= 0) {
        deleteDialog.MouseMove(mX, mY);
        return;
    }
    const bool shifted = LastRowShifted();
    for (size_t i = 0; i < crewBoxes.size(); ++i) {
        // The slot keeps its unshifted place and the pointer is moved instead: with the window at
        // x = 0, slot 6 stands at 75, and a pointer at 200 is tested as 113.
        const int x = shifted && i >= 6 ? mX - lastRowHitShift : mX;
        crewBoxes[i]->MouseMove(x, mY);
    }
    UpdateHover();
}

void CrewManifest::MouseClick(int mX, int mY)
{
    if (confirmingDelete < 0) {
        for (CrewEquipBox *slot : crewBoxes) slot->MouseClick();
    } else {
        deleteDialog.MouseClick(mX, mY);
        EndDismissal();
    }
    Update();
}

void CrewManifest::EndDismissal()
{
    // This runs after each event sent to the dialog, so an open dialog means no answer yet. Either
    // answer ends the wait.
    if (deleteDialog.bOpen) return;
    if (deleteDialog.GetResult() && confirmingDelete < static_cast<int>(crewBoxes.size())) {
        crewBoxes[confirmingDelete]->RemoveItem();
        // The details shown may be the dismissed member's.
        infoBox.Clear();
    }
    confirmingDelete = -1;
}

void CrewManifest::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (confirmingDelete < 0) {
        FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
        const bool shifted = LastRowShifted();
        for (size_t i = 0; i < crewBoxes.size(); ++i) {
            const int shift = shifted && i >= 6 ? lastRowHitShift : 0;
            // The start of the touch is shifted along with its present place, so both stay in the
            // same coordinates.
            crewBoxes[i]->OnTouch(action, id, x - shift, y, initialX - shift, initialY);
        }
        infoBox.Clear();
        UpdateHover();
    } else {
        deleteDialog.OnTouch(action, id, x, y, initialX, initialY);
        EndDismissal();
    }
    Update();
}

void CrewManifest::OnRender()
{
    // Read once for the frame: the slot pass below can set confirmingDelete, and the tint must be
    // removed exactly when it was set.
    const bool confirming = confirmingDelete >= 0;
    if (confirming) CSurface::GL_SetColorTint(DIM_TINT);
    // The waiting slot stands out of the dimmed window.
    const auto lifted = [&](size_t i, const auto &draw) {
        const bool lift = confirming && static_cast<int>(i) == confirmingDelete;
        if (lift) CSurface::GL_RemoveColorTint();
        draw();
        if (lift) CSurface::GL_SetColorTint(DIM_TINT);
    };

    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(position.x), static_cast<float>(position.y));
    CSurface::GL_RenderPrimitive(box);
    CSurface::GL_SetColor(GL_Color(1, 1, 1, 1));
    freetype::easy_print(10, 25.0f, 55.0f, Globals::Library.GetText("rename_note"));
    const bool overCapacity = crewBoxes.size() > overCapacitySlot && !crewBoxes[overCapacitySlot]->IsEmpty();
    if (overCapacity) overBox.OnRender();
    // The slots' own locations already include the window's position, so its offset must be undone
    // before they are drawn.
    CSurface::GL_PopMatrix();

    const bool shifted = LastRowShifted();
    // Both passes share the layout: the last row centred when it holds two.
    const auto eachShown = [&](const auto &draw) {
        CSurface::GL_PushMatrix();
        for (size_t i = 0; i < crewBoxes.size(); ++i) {
            // The shift set at slot 6 also carries slot 7, and the pop after the loop ends it.
            if (i == 6 && shifted) CSurface::GL_Translate(static_cast<float>(lastRowDrawShift), 0.0f);
            if (i == overCapacitySlot && crewBoxes[i]->IsEmpty()) continue;
            draw(i);
        }
        CSurface::GL_PopMatrix();
    };

    eachShown([&](size_t i) {
        CrewEquipBox *slot = crewBoxes[i];
        lifted(i, [&] { slot->OnRender(false); });
        if (slot->GetConfirmDelete()) {
            confirmingDelete = static_cast<int>(i);
            deleteDialog.SetText(TextString("confirm_dismiss"), 300, false, TextString("", true),
                                 TextString("", true));
            deleteDialog.SetPosition(slot->location + DIALOG_OFFSET);
            deleteDialog.Open();
        }
    });
    eachShown([&](size_t i) {
        // A second pass puts the labels over the boxes; only the over-capacity slot is marked as
        // new.
        lifted(i, [&] { crewBoxes[i]->RenderLabels(false, i == overCapacitySlot); });
    });

    infoBox.OnRender();
    // A request seen in this frame dims from the next one.
    if (confirming) {
        CSurface::GL_RemoveColorTint();
        deleteDialog.OnRender();
    }
}

void CrewManifest::OnKeyDown(SDLKey key)
{
    for (CrewEquipBox *slot : crewBoxes) {
        if (!slot->IsEmpty()) slot->OnKeyDown(key);
    }
}

void CrewManifest::OnKeyUp(SDLKey key)
{
    for (CrewEquipBox *slot : crewBoxes) {
        if (!slot->IsEmpty()) slot->OnKeyUp(key);
    }
}

void CrewManifest::OnTextInput(int ch)
{
    for (CrewEquipBox *slot : crewBoxes) {
        if (!slot->IsEmpty()) slot->OnTextInput(ch);
    }
}

void CrewManifest::OnTextEvent(CEvent::TextEvent event)
{
    for (CrewEquipBox *slot : crewBoxes) {
        if (!slot->IsEmpty()) slot->OnTextEvent(event);
    }
}
