/*
 * Draws one crew slot and turns clicks, touches and typed text into renaming or dismissing its
 * member; a derived slot offers a panel for looks and name instead of dismissing. The member is
 * item.pCrew, and nameInput serves both the in-place rename and the panel. Pointer moves must
 * reach a box before the click, because the click handlers ask the buttons whether they are
 * hovered. Drawing matters too: OnRender writes a rename that ended by itself to the member. A
 * mouse dismissal only raises a flag, which the owner collects with GetConfirmDelete and completes
 * with RemoveItem.
 */
#include "UserInterface/EquipmentBox.h"

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <algorithm>

namespace {

const Point CREW_BOX_SIZE(100, 67);
const int MAX_NAME_CHARS = 15;
const GL_Color NAME_HOVER_COLOR(245, 50, 50, 1);
const GL_Color PLAIN_WHITE(1, 1, 1, 1);
const int NAME_FONT = 6;
const int BUTTON_FONT = 51;
const int PANEL_FONT = 62;
const int SMALL_FONT = 12;
// Panel labels wider than this do not fit their buttons in the panel font.
const float PANEL_LABEL_WIDTH = 91.0f;

GL_Primitive *FrameImage(const std::string &name, Point at)
{
    return ResourceControl::GlobalResources.CreateImagePrimitive(name, at.x, at.y, 0, PLAIN_WHITE, 1.0f, false);
}

// The frame behind a button at the foot of a crew box.
void MakeButtonFrame(GL_Primitive *&normal, GL_Primitive *&lit, const TextButton &button)
{
    CSurface::GL_DestroyPrimitive(normal);
    CSurface::GL_DestroyPrimitive(lit);
    const Point at(button.position.x - 4, button.position.y - 8);
    normal = FrameImage("customizeUI/box_crewcustom_on.png", at);
    lit = FrameImage("customizeUI/box_crewcustom_selected.png", at);
}

// With a count of 1 this is false, which makes the dismiss button inactive and blocks its click,
// so the last member stays.
bool PlayerHasSpareCrew() { return CrewMemberFactory::Factory.GetPlayerCrewCount() > 1; }

// Names written only in characters the base fonts hold need no language font.
bool PlainBytes(const std::string &text)
{
    // The cast matters where char is signed: a UTF-8 lead byte of 228, as many Chinese characters
    // have, would read as -28 and pass the test. An accented Latin letter with bytes 195 and 169
    // passes, and so does an empty name.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 210; });
}

}  // namespace

CrewEquipBox::CrewEquipBox(Point location, ShipManager *ship, int slot)
    : EquipmentBox(location, slot, CREW_BOX_SIZE), ship(ship),
      nameInput(MAX_NAME_CHARS, TextInput::ALLOW_LANGUAGE, "")
{
    overlayColor = COLOR_WHITE;
    deleteButton.OnInit(Globals::Rect(location.x + 4, location.y + 70, 92, 12), 2, TextString("crewbox_dismiss"),
                        BUTTON_FONT);
    deleteButton.SetHitBox(Globals::Rect(location.x, location.y + 66, 100, 20));
    renameButton.OnInit(Globals::Rect(location.x, location.y + 46, 100, 20), 0, TextString("", true), PANEL_FONT);
    MakeButtonFrame(box, box_on, deleteButton);
}

CrewEquipBox::~CrewEquipBox()
{
    CSurface::GL_DestroyPrimitive(box);
    CSurface::GL_DestroyPrimitive(box_on);
}

void CrewEquipBox::SetPosition(Point p)
{
    // Taken before the base call moves the box. Going from (100, 100) to (130, 90) gives (30,
    // -10), which is added to both buttons.
    const Point offset = p - location;
    EquipmentBox::SetPosition(p);
    renameButton.SetLocation(renameButton.position + offset);
    deleteButton.SetLocation(deleteButton.position + offset);
    MakeButtonFrame(box, box_on, deleteButton);
}

void CrewEquipBox::SetShipManager(ShipManager *newShip) { ship = newShip; }

void CrewEquipBox::AddItem(EquipmentBoxItem newItem)
{
    item = newItem;
    // A rename starts from the long name. The field is overwritten even while typing goes on, so a
    // caller must let the box apply the text before refilling it, as CrewManifest::MouseClick
    // does. An empty item leaves the old text in the field.
    if (item.pCrew) nameInput.SetText(item.pCrew->GetLongName());
}

void CrewEquipBox::RemoveItem()
{
    if (!item.pCrew) return;
    // The rename ends unsaved before the member goes, so that rename mode does not carry over to
    // the next member put in this slot.
    CloseRename();
    // Dismissed crew are gone for good: no clone comes back.
    item.pCrew->Kill(true);
    // Run here and not left to the next frame, because the owner may ask the factory for the crew
    // list right afterwards, as CrewManifest does.
    CrewMemberFactory::Factory.OnLoop();
    item = EquipmentBoxItem();
}

bool CrewEquipBox::CanHoldWeapon() { return false; }
bool CrewEquipBox::CanHoldDrone() { return false; }
bool CrewEquipBox::CanHoldAugment() { return false; }
bool CrewEquipBox::CanHoldCrew() { return true; }
bool CrewEquipBox::IsCargoBox() { return false; }
int CrewEquipBox::GetType(bool) { return EQUIP_CREW; }

void CrewEquipBox::CheckContents() { item.pCrew = ship ? ship->GetCrewmember(slot, true) : nullptr; }

// Reading clears the request, so one click is reported once even though CrewManifest asks in each
// frame.
bool CrewEquipBox::GetConfirmDelete()
{
    const bool asked = bConfirmDelete;
    bConfirmDelete = false;
    return asked;
}

void CrewEquipBox::CloseRename()
{
    if (!bQuickRenaming) return;
    bQuickRenaming = false;
    nameInput.Stop();
}

void CrewEquipBox::ApplyRename()
{
    bQuickRenaming = false;
    nameInput.Stop();
    if (item.pCrew) item.pCrew->SetName(TextString(nameInput.GetText(), true), false);
}

void CrewEquipBox::RenameClick()
{
    // The click that opens the field must return here, or the test below would see the flag just
    // set and close the field again.
    if (bShowRename && renameButton.Hovering() && !bQuickRenaming) {
        bQuickRenaming = true;
        nameInput.Start();
        return;
    }
    // Any click while renaming, on the name too, keeps what was typed.
    if (bQuickRenaming) ApplyRename();
}

void CrewEquipBox::MouseClick()
{
    if (IsEmpty()) return;
    // Only a request: the member stays until the owner calls RemoveItem. RenameClick still runs
    // after it, so a name being typed is saved before the confirmation opens.
    if (bShowDelete && deleteButton.Hovering() && PlayerHasSpareCrew()) bConfirmDelete = true;
    RenameClick();
}

void CrewEquipBox::OnRender(bool dragging)
{
    deleteButton.SetActive(PlayerHasSpareCrew());
    if (bQuickRenaming) {
        nameInput.OnLoop();
        // Confirm and cancel both end the field, and both keep the text.
        if (!nameInput.GetActive()) ApplyRename();
    }
    if (!IsEmpty() && !dragging && bShowDelete) {
        CSurface::GL_RenderPrimitive(bGlow ? box_on : box);
        deleteButton.OnRender();
    }
    EquipmentBox::OnRender(dragging);
}

void CrewEquipBox::RenderLabels(bool dragging) { RenderLabels(dragging, false); }

// Being apart from OnRender, this lets an owner draw all boxes first and the texts over them, as
// CrewManifest does in two passes.
void CrewEquipBox::RenderLabels(bool dragging, bool isNew)
{
    const bool filled = !IsEmpty();
    if (filled && !dragging && bShowDelete && isNew) {
        CSurface::GL_SetColor(ScaledColor(COLOR_YELLOW));
        freetype::easy_print(SMALL_FONT, static_cast<float>(deleteButton.position.x + 110),
                             static_cast<float>(deleteButton.position.y - 35), Globals::Library.GetText("new_crew"));
        CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
    }
    const std::string name = item.pCrew ? item.pCrew->GetName() : "";
    const bool nameHovered = bShowRename && filled && renameButton.Hovering();
    CSurface::GL_SetColor(ScaledColor(nameHovered ? NAME_HOVER_COLOR : COLOR_WHITE));
    freetype::print(ResourceControl::GlobalResources.GetFontData(NAME_FONT, PlainBytes(name)),
                    static_cast<float>(location.x + 50), static_cast<float>(location.y + 49), 0, FONT_ALIGN_CENTER,
                    name);
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
    if (bQuickRenaming) {
        const float x = static_cast<float>(renameButton.position.x - 25);
        const float y = static_cast<float>(renameButton.position.y - 3);
        // The opaque rectangle covers the name printed above. With the box at x = 100 it runs from
        // 75 to 225, 25 pixels past each side of the 100 wide box.
        CSurface::GL_DrawRect(x, y, 150.0f, 23.0f, GL_Color(0, 0, 0, 1));
        CSurface::GL_DrawRectOutline(static_cast<int>(x), static_cast<int>(y), 150, 23, GL_Color(1, 1, 1, 1), 1.0f);
        nameInput.OnRender(10, Point(location.x + 48, location.y + 49));
        nameInput.OnLoop();
    }
}

void CrewEquipBox::MouseMove(int x, int y)
{
    // Both edges are excluded: with x = 100 and w = 100 the box is hovered from 101 to 199. The
    // flag is set for an empty box too, so its users must test IsEmpty themselves.
    bMouseHovering = x > hitBox.x && x < hitBox.x + hitBox.w && y > hitBox.y && y < hitBox.y + hitBox.h;
    if (IsEmpty()) return;
    if (bShowDelete) deleteButton.MouseMove(x, y, false);
    if (bShowRename) {
        renameButton.MouseMove(x, y, false);
        // The name lights up instead of the box.
        if (renameButton.Hovering()) bGlow = false;
    }
}

void CrewEquipBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    EquipmentBox::OnTouch(action, id, x, y, initialX, initialY);
    if (IsEmpty()) return;
    if (bShowDelete) {
        deleteButton.OnTouch(action, id, x, y, initialX, initialY);
        if (deleteButton.GetActivated() && CrewMemberFactory::Factory.GetPlayerCrewCount() >= 2) {
            RemoveItem();
            return;
        }
    }
    if (!bShowRename) return;
    renameButton.OnTouch(action, id, x, y, initialX, initialY);
    // Of the touch events, only a new touch down ends a rename. The later events of the tap that
    // opened the field do not, or it would close under the same finger.
    if (renameButton.GetActivated()) {
        if (!bQuickRenaming) {
            bQuickRenaming = true;
            nameInput.Start();
        }
    } else if (bQuickRenaming && action == TOUCH_DOWN) {
        ApplyRename();
    }
}

void CrewEquipBox::OnKeyDown(SDLKey) {}
void CrewEquipBox::OnKeyUp(SDLKey) {}

void CrewEquipBox::OnTextInput(int ch)
{
    if (nameInput.GetActive()) nameInput.OnTextInput(ch);
}

void CrewEquipBox::OnTextEvent(CEvent::TextEvent event)
{
    if (nameInput.GetActive()) nameInput.OnTextEvent(event);
}

CrewCustomizeBox::CrewCustomizeBox(Point location, ShipManager *ship, int slot) : CrewEquipBox(location, ship, slot)
{
    // This button takes the dismiss button's place and hit area, so dismissing is switched off
    // below and the frames are rebuilt around this one.
    customizeButton.OnInit(Point(location.x + 4, location.y + 70), Point(92, 12), 2, TextString("crewbox_customize"),
                           BUTTON_FONT);
    customizeButton.SetHitBox(Globals::Rect(location.x, location.y + 66, 100, 20));
    bShowDelete = false;
    MakeButtonFrame(box, box_on, customizeButton);
}

CrewCustomizeBox::~CrewCustomizeBox()
{
    CSurface::GL_DestroyPrimitive(box);
    CSurface::GL_DestroyPrimitive(box_on);
}

void CrewCustomizeBox::SetCustomizeMode(Point p)
{
    bCustomizing = true;
    customizeLocation = p;
    bigBox = ResourceControl::GlobalResources.GetImageId("customizeUI/box_crew_details.png");
    bigRenameButton.OnInit(Point(p.x + 5, p.y + 93), Point(94, 24), 3, TextString("crewbox_rename"), PANEL_FONT);
    acceptButton.OnInit(Point(p.x + 106, p.y + 93), Point(94, 24), 3, TextString("crewbox_accept"), PANEL_FONT);
    leftButton.OnInit("customizeUI/button_arrow", Globals::Rect(p.x + 11, p.y + 17, 32, 28),
                      Globals::Rect(p.x + 11, p.y + 17, 32, 28), false);
    rightButton.OnInit("customizeUI/button_arrow", Globals::Rect(p.x + 163, p.y + 17, 32, 28),
                       Globals::Rect(p.x + 163, p.y + 17, 32, 28), false);
    rightButton.bMirror = true;
    rightButton.ResetPrimitives();
}

bool CrewCustomizeBox::ContainsPoint(int x, int y)
{
    GL_Texture *image = bCustomizing ? bigBox
                                     : ResourceControl::GlobalResources.GetImageId("upgradeUI/Equipment/box_crew_off.png");
    const Point at = bCustomizing ? customizeLocation : location;
    // Without an image the size is 1, and as both edges are excluded no whole pixel lies inside:
    // no integer is both above 50 and below 51.
    const int w = image ? image->width_ : 1;
    const int h = image ? image->height_ : 1;
    return x > at.x && x < at.x + w && y > at.y && y < at.y + h;
}

void CrewCustomizeBox::CheckContents()
{
    // Reloading during a rename would overwrite the typed text and could swap the member it is
    // meant for.
    if (bRenaming || bQuickRenaming) return;
    item.pCrew = ship ? ship->GetCrewmember(slot, true) : nullptr;
    if (item.pCrew) nameInput.SetText(item.pCrew->GetLongName());
}

void CrewCustomizeBox::StepLooks(bool forward)
{
    CrewMember *crew = item.pCrew;
    if (!crew) return;
    crew->SetSex(!crew->blueprint.male);
    // A human's two sexes share each colour: the colour steps on one side of
    // the walk only.
    const bool human = crew->GetSpecies() == "human";
    // The sex has already been flipped here. For a human, forward goes male 0, female 1, male 1,
    // female 2, the colour stepping only on arrival at female. Backward steps it on arrival at
    // male, so female 1 returns to male 0 and the walk retraces itself. Other species change
    // colour on each step.
    if (forward && !(crew->blueprint.male && human)) crew->CycleColorLayer(1);
    if (!forward && !(!crew->blueprint.male && human)) crew->CycleColorLayer(-1);
}

// Mouse and touch both end here. Buttons are told apart by address, so the pointer must be to one
// of this box's own members; another one does nothing.
void CrewCustomizeBox::PressPanelButton(const GenericButton *pressed)
{
    if (pressed == &acceptButton) {
        // What is still being typed is dropped; the panel applies names only
        // while it draws.
        bCustomizing = false;
        bRenaming = false;
        nameInput.Stop();
    } else if (pressed == &bigRenameButton) {
        bRenaming = true;
        nameInput.Start();
    } else if (pressed == &leftButton) {
        StepLooks(true);
    } else if (pressed == &rightButton) {
        StepLooks(false);
    }
}

void CrewCustomizeBox::MouseClick()
{
    if (!bCustomizing) {
        if (!IsEmpty()) RenameClick();
        return;
    }
    const GenericButton *buttons[] = {&acceptButton, &bigRenameButton, &leftButton, &rightButton};
    for (const GenericButton *button : buttons) {
        if (button->Hovering()) {
            PressPanelButton(button);
            return;
        }
    }
}

void CrewCustomizeBox::OnRender(bool dragging)
{
    if (!bCustomizing) {
        if (!IsEmpty()) {
            CSurface::GL_RenderPrimitive(bGlow ? box_on : box);
            customizeButton.OnRender();
        }
        CrewEquipBox::OnRender(dragging);
        return;
    }
    const auto labelWidth = [](const TextButton &button) {
        return freetype::easy_measurePrintLines(PANEL_FONT, 0, 0, 0, button.GetText().GetText()).x;
    };
    // Widths are measured in the panel font whatever font is set, so the choice does not flip
    // between frames. One label over the limit shrinks both: 95 and 60 give the small font twice,
    // while exactly 91 still fits.
    const bool tooWide = labelWidth(bigRenameButton) > PANEL_LABEL_WIDTH || labelWidth(acceptButton) > PANEL_LABEL_WIDTH;
    bigRenameButton.SetFont(tooWide ? SMALL_FONT : PANEL_FONT);
    acceptButton.SetFont(tooWide ? SMALL_FONT : PANEL_FONT);

    const float px = static_cast<float>(customizeLocation.x);
    const float py = static_cast<float>(customizeLocation.y);
    if (bigBox) {
        CSurface::GL_BlitImage(bigBox, px, py, static_cast<float>(bigBox->width_),
                               static_cast<float>(bigBox->height_), 0.0f, PLAIN_WHITE, false);
    }
    bigRenameButton.OnRender();
    acceptButton.OnRender();
    nameInput.OnRender(14, Point(customizeLocation.x + 102, customizeLocation.y + 57));
    nameInput.OnLoop();
    if (!nameInput.GetActive()) {
        bRenaming = false;
        // This runs in each frame without typing, not just once after a rename, so the field must
        // already hold the member's name when the panel opens.
        if (item.pCrew) item.pCrew->SetName(TextString(nameInput.GetText(), true), false);
    }
    if (item.pCrew && item.pCrew->crewAnim) {
        CSurface::GL_PushMatrix();
        // Moving before scaling keeps the offset as written; the other way round it would be
        // tripled too.
        CSurface::GL_Translate(px + 105.0f, py + 37.0f);
        CSurface::GL_Scale(3.0f, 3.0f);
        item.pCrew->crewAnim->RenderIcon(false);
        CSurface::GL_PopMatrix();
    }
    if (bRenaming) {
        CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
        MouseControl::Mouse.SetHideMouse(true);
        freetype::easy_printCenter(SMALL_FONT, px + 97.0f, py + 130.0f, Globals::Library.GetText("rename"));
    }
    rightButton.OnRender();
    leftButton.OnRender();
}

void CrewCustomizeBox::MouseMove(int x, int y)
{
    CrewEquipBox::MouseMove(x, y);
    if (!IsEmpty()) customizeButton.MouseMove(x, y, false);
    if (!bCustomizing) return;
    bigRenameButton.MouseMove(x, y, false);
    acceptButton.MouseMove(x, y, false);
    rightButton.MouseMove(x, y, false);
    leftButton.MouseMove(x, y, false);
}

void CrewCustomizeBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!bCustomizing) {
        const bool inside = x > hitBox.x && x < hitBox.x + hitBox.w && y > hitBox.y && y < hitBox.y + hitBox.h;
        if (IsEmpty()) return;
        if (action == TOUCH_DOWN && inside) haveCustomizeTouch = true;
        // A tap counts when it goes down and up inside the box. The up is tested before the line
        // below forgets the touch, and a cancel forgets it without activating.
        if (action == TOUCH_UP && inside && haveCustomizeTouch) customizeActivated = true;
        if (action == TOUCH_UP || action == TOUCH_CANCEL) haveCustomizeTouch = false;
        return;
    }
    GenericButton *buttons[] = {&acceptButton, &bigRenameButton, &rightButton, &leftButton};
    // Each button sees the event before one is acted on, so none misses a release when a press
    // closes the panel.
    for (GenericButton *button : buttons) button->OnTouch(action, id, x, y, initialX, initialY);
    for (GenericButton *button : buttons) {
        if (button->GetActivated()) {
            PressPanelButton(button);
            return;
        }
    }
}
