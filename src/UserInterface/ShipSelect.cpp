// The ship list page: ten ships of the layout shown, the unlock arrows, the
// layout tabs, the description box and the once-per-profile introduction.
#include "UserInterface/ShipSelect.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/GccStringWarning.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

namespace {

// The shared colours are on the 0..255 scale.
constexpr GL_Color SHIP_SELECT_TEXT_COLOR = ScaledColor(COLOR_BUTTON_TEXT);
constexpr GL_Color SHIP_SELECT_HIGHLIGHT_COLOR = ScaledColor(COLOR_BUTTON_SELECT);
constexpr GL_Color BLACK = ScaledColor(COLOR_BLACK);
constexpr GL_Color WHITE = ScaledColor(COLOR_WHITE);

const char *const BUTTON_BASE = "customizeUI/ship_list_button";

// Slot corners relative to the page: along the top row, back along the
// bottom row, then the right-hand column.
const Point SLOT_CORNERS[10] = {{24, 51},  {229, 51},  {434, 51},  {639, 51},  {639, 228},
                                {434, 228}, {229, 228}, {24, 228}, {864, 51}, {864, 228}};

// The images come from the resource cache and are held as plain pointers; nothing on this page
// deletes them.
GL_Texture *ShipSelectImage(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

std::string Text(const std::string &id) { return Globals::Library.GetText(id); }

// Every marker, left to right; the search resumes after the inserted text so
// a value holding the marker is left alone.
std::string ReplaceMarker(std::string text, const std::string &marker, const std::string &value)
{
    // The marker must not be empty: an empty one would match again at each new position and the
    // loop would not end.
    size_t pos = 0;
    while ((pos = text.find(marker, pos)) != std::string::npos) {
        text.replace(pos, marker.size(), value);
        pos += value.size();
    }
    return text;
}

GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
std::string LayoutName(int ship, int layout)
{
    // Layout 0 is the bare blueprint name, layout 1 adds "_2" and layout 2 adds "_3". Ships 8 and
    // 9 have no third layout, so callers rule that case out before asking.
    std::string name = ScoreKeeper::Keeper.GetShipBlueprint(ship);
    if (layout > 0) name += "_" + std::to_string(layout + 1);
    return name;
}
GCC_STRING_RESTRICT_FALSE_POSITIVE_END

bool ShipSelectUnlocked(int ship, int layout) { return ScoreKeeper::Keeper.GetShipUnlocked(ship, layout); }

std::string ClassName(int ship)
{
    return BlueprintManager::Blueprints.GetShipBlueprint(LayoutName(ship, 0), -1)->shipClass.GetText();
}

bool NoLayoutC(int ship) { return ship == 8 || ship == 9; }

void Blit(GL_Texture *tex, int x, int y, GL_Color color, bool mirrored = false)
{
    // A missing image draws nothing, so callers need not check their textures. The size comes from
    // the texture itself, so nothing is scaled.
    if (!tex) return;
    CSurface::GL_BlitPixelImage(tex, float(x), float(y), float(tex->width_), float(tex->height_), 0.0f, color,
                                mirrored);
}

int MeasuredWidth(int font, const std::string &text)
{
    return int(std::lround(freetype::easy_measurePrintLines(font, 0.0f, 0.0f, 999, text).x));
}

}  // namespace

// The first index is 0 for the downward arrow and 1 for the sideways one; the second is the
// status, locked then open. All arrows share these images.
GL_Texture *UnlockArrow::arrows[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
bool UnlockArrow::arrowImagesLoaded = false;
GL_Texture *ShipButton::achievementBox = nullptr;
GL_Texture *ShipButton::achievementBoxSelected = nullptr;
GL_Texture *ShipButton::lockImage = nullptr;
GL_Texture *ShipButton::lockImageSelected = nullptr;

/*------------------------------ UnlockArrow -------------------------------*/

UnlockArrow::UnlockArrow(Point corner, int status, int direction)
    : direction(direction), status(status),
      shape(corner.x, corner.y, direction == 0 ? 30 : 43, direction == 0 ? 85 : 28)
{
    // A flag is tested rather than the pointers, so the four images are requested once even if one
    // of them turns out to be missing.
    if (arrowImagesLoaded) return;
    arrows[0][0] = ShipSelectImage("customizeUI/arrow_lock_down.png");
    arrows[0][1] = ShipSelectImage("customizeUI/arrow_v_down.png");
    arrows[1][0] = ShipSelectImage("customizeUI/arrow_lock_left.png");
    arrows[1][1] = ShipSelectImage("customizeUI/arrow_v_left.png");
    arrowImagesLoaded = true;
}

void UnlockArrow::OnRender()
{
    if (status == STATUS_HIDDEN) return;
    if (status == STATUS_FIRST) {
        // The first route has its own picture, pointing right; there is none
        // for a downward arrow.
        if (direction != 0) Blit(ShipSelectImage("customizeUI/arrow_5_right.png"), shape.x, shape.y, WHITE);
        return;
    }
    // The status is used as an array index below, so anything but locked and open has to be turned
    // away first.
    if (status != STATUS_LOCKED && status != STATUS_OPEN) return;
    // The side images point left; a right arrow is the mirror image.
    Blit(arrows[direction != 0][status], shape.x, shape.y, WHITE, direction == 1);
}

bool UnlockArrow::MouseMove(int x, int y) const
{
    // The comparisons are strict, so the border pixels do not count: a sideways arrow 43 wide
    // reacts from shape.x + 1 to shape.x + 42.
    return status != STATUS_HIDDEN && shape.x < x && x < shape.x + shape.w && shape.y < y && y < shape.y + shape.h;
}

/*------------------------------- ShipButton -------------------------------*/

GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
ShipButton::ShipButton(int ship, int layout)
{
    std::string name = ScoreKeeper::Keeper.GetShipBlueprint(ship);
    // Every layout of a ship shows the achievements of the ship.
    achievements = AchievementTracker::Tracker.GetShipAchievements(name);
    // The third-layout button of ships 8 and 9 borrows the second layout's blueprint, so that the
    // lookup below gets a name that exists. OnRender returns before that ship image would be
    // drawn.
    if (layout == 2 && NoLayoutC(ship)) {
        name += "_2";
        bNoExist = true;
    } else if (layout > 0) {
        name += "_" + std::to_string(layout + 1);
    }
    // Two separate locks: the layout lock decides on the silhouette and padlock, the ship lock on
    // the achievement strip, the hitbox and the position. An unlocked ship can still have a locked
    // layout.
    bLayoutLocked = !ShipSelectUnlocked(ship, layout);
    bShipLocked = !ShipSelectUnlocked(ship, 0);
    if (!achievementBox) {
        achievementBox = ShipSelectImage("customizeUI/ship_list_button_lower_on.png");
        achievementBoxSelected = ShipSelectImage("customizeUI/ship_list_button_lower_select2.png");
    }
    const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(name, -1);
    iShipImage = ShipSelectImage("customizeUI/miniship_" + bp->imgFile + ".png");
}
GCC_STRING_RESTRICT_FALSE_POSITIVE_END

void ShipButton::OnInit(const std::string &imageBase, Point pos)
{
    // Buttons drawn without the achievement strip sit 20 lower, half of the 40 the strip adds to
    // the hitbox below. BuildButtons allows for the same 20 when it places the downward arrow.
    if (bShipLocked || bNoExist) pos.y += 20;
    Button::OnInit(imageBase, pos);
    if (!bShipLocked) {
        // Enlarged so that pointing at the achievement strip under the button still counts as
        // pointing at the ship. This has to follow Button::OnInit, which is given the position.
        Globals::Rect box = hitbox;
        box.h += 40;
        SetHitBox(box);
    }
}

void ShipButton::OnRender()
{
    const int bx = position.x;
    const int by = position.y;
    if (!bShipLocked && !bNoExist) {
        Blit(Hovering() || bSelected ? achievementBoxSelected : achievementBox, bx, by + 107, WHITE);
        for (size_t i = 0; i < achievements.size(); ++i) {
            const int style = int(i) == iSelectedAch ? CAchievement::MINI_SELECTED : CAchievement::MINI_UNSELECTED;
            achievements[i]->OnRender(Point(bx + 6 + 37 * int(i), by + 123), style, false);
        }
    }
    // Draws the active image that ShipSelect::OnRender has just chosen; the ship picture must come
    // after it to lie on top.
    Button::OnRender();
    if (bNoExist) {
        freetype::easy_printCenter(12, float(bx + imageSize.x / 2), float(by + imageSize.y / 2 - 10),
                                   Text("no_type_c"));
        return;
    }
    Blit(iShipImage, bx, by, WHITE);
    if (!bLayoutLocked) return;
    // Drawn again in black: a silhouette keeps what the ship is a surprise.
    Blit(iShipImage, bx, by, BLACK);
    // Loaded when the first locked layout is drawn, then shared by all buttons.
    if (!lockImage) {
        lockImage = ShipSelectImage("customizeUI/box_lock_on.png");
        lockImageSelected = ShipSelectImage("customizeUI/box_lock_selected.png");
    }
    Blit(Hovering() ? lockImageSelected : lockImage, bx + 90, by + 50, WHITE);
}

void ShipButton::MouseMove(int x, int y)
{
    // Cleared on each move, so the highlight goes as soon as the pointer leaves the icon.
    iSelectedAch = -1;
    const int bx = position.x;
    const int by = position.y;
    // The icons are 32 square and start 123 below the button's top, hence the limit of 155. They
    // repeat every 37, so icon 2 starts at bx + 80 and ends at bx + 112, leaving a gap of 5 before
    // the next.
    if (!bShipLocked && !achievements.empty() && y < by + 155) {
        for (size_t i = 0; i < achievements.size(); ++i) {
            const int left = bx + 6 + 37 * int(i);
            if (left < x && x < left + 32 && y > by + 123) {
                AchievementTracker::Tracker.SetTooltip(achievements[i]);
                iSelectedAch = int(i);
            }
        }
    }
    GenericButton::MouseMove(x, y, false);
}

/*------------------------------- ShipSelect -------------------------------*/

ShipSelect::ShipSelect() = default;

ShipSelect::~ShipSelect()
{
    ClearButtons();
    ClearBase();
}

void ShipSelect::Open(int, int)
{
    // The holder's ship and layout are not used: the page opens on the layout
    // it showed last, with nothing selected.
    tutorialPage = 0;
    if (Settings::settings.openedList != 2) ShowTutorialPage("list_tutorial");
    // Recorded as soon as the introduction is shown, not when it has been read, so closing the
    // page early does not bring it back.
    Settings::settings.openedList = 2;

    bOpen = true;
    infoBox.location = Point(453, position.y + 350);
    infoBox.Clear();
    selectedShip = -1;

    // The buttons and arrows read the unlock state when they are built, so they are rebuilt on
    // each Open to pick up new unlocks. The old ones must go first, because the lookups expect
    // exactly ten buttons per layout.
    ClearButtons();
    BuildButtons();
    BuildHeader();
}

void ShipSelect::Close()
{
    bOpen = false;
    tutorial.Close();
}

void ShipSelect::BuildButtons()
{
    // Buttons are stored layout by layout, so the one for a slot is at layout * 10 + slot: n = 23
    // is slot 3 of layout 2. MouseMove and OnRender rely on this order.
    for (int n = 0; n < 30; ++n) {
        const int slot = n % 10;
        const int layout = n / 10;
        const int ship = SHIP_BLUEPRINT_ORDER[slot];
        const int x = position.x + SLOT_CORNERS[slot].x;
        const int y = position.y + SLOT_CORNERS[slot].y;

        auto *button = new ShipButton(ship, layout);
        button->OnInit(BUTTON_BASE, Point(x, y));
        button->SetActive(!button->bNoExist);
        shipButtons.push_back(button);

        // Arrows lead from slots 0 to 6 to the slot after each. The last ship of the bottom row
        // and the two in the right-hand column have none leading on.
        if (slot > 6) continue;
        const int next = SHIP_BLUEPRINT_ORDER[slot + 1];
        int status = UnlockArrow::STATUS_LOCKED;
        // The arrow describes the way to the next ship: hidden once that ship is unlocked, open
        // when only this one is, locked when neither is. Just layout A counts, so all three
        // layouts produce the same arrows.
        if (ShipSelectUnlocked(next, 0)) {
            status = UnlockArrow::STATUS_HIDDEN;
        } else if (ShipSelectUnlocked(ship, 0)) {
            status = ship == 0 ? UnlockArrow::STATUS_FIRST : UnlockArrow::STATUS_OPEN;
        }
        if (slot < 3) {
            // Directions are 1 for right, 0 for down and 3 for left, following the ships along the
            // top row, down at its end and back along the bottom.
            arrows.emplace_back(Point(x + 191, y + 66), status, 1);
        } else if (slot == 3) {
            // A locked ship's button sits lower; the arrow under it follows.
            arrows.emplace_back(Point(x + 87, y + 160 - (ShipSelectUnlocked(ship, 0) ? 0 : 20)), status, 0);
        } else {
            // Starts one arrow width, 43, left of the button, so that it ends at the button's
            // edge.
            arrows.emplace_back(Point(x - 43, y + 66), status, 3);
        }
    }
}

void ShipSelect::BuildHeader()
{
    GL_Texture *mainImage = ShipSelectImage("customizeUI/ship_list_main_2.png");
    GL_Texture *frameImage = ShipSelectImage("customizeUI/type_button_frame.png");
    const int mainW = mainImage ? mainImage->width_ : 0;

    const char *const labels[3] = {"typebutton_type_a", "typebutton_type_b", "typebutton_type_c"};
    // The widest label sets the width of all three tabs, which keeps them equal in any language. S
    // is the step from one tab to the next: each tab is W + 4 wide with a gap of 4.
    int W = 0;
    for (const char *label : labels) W = std::max(W, MeasuredWidth(62, Text(label)));
    const int S = W + 8;
    const int T = MeasuredWidth(63, Text("shiplist_title"));

    const int cx = position.x + mainW / 2;
    // Title, a gap of 30 and the tabs are centred as one block. With T = 200 and S = 68 the title
    // runs from cx - 217 to cx - 17 and the tabs start at cx + 13, their three steps ending at cx
    // + 217.
    titlePos = Point(cx - (T + 30) / 2 + (-3 * S) / 2, position.y + 8);
    const int tabX = cx + (T + 30) / 2 + (-3 * S) / 2;
    const int tabY = position.y + 12;
    TextButton *tabs[3] = {&typeA, &typeB, &typeC};
    for (int j = 0; j < 3; ++j) {
        tabs[j]->OnInit(Point(tabX + j * S, tabY), Point(W + 4, 22), 3, TextString(labels[j]), 62);
        tabs[j]->SetInactiveColor(SHIP_SELECT_HIGHLIGHT_COLOR);
        // The tab of the shown layout is inactive, and its inactive colour is the highlight, so it
        // reads as the selected one.
        tabs[j]->SetActive(j != currentType);
    }

    // Open builds the header anew each time, so the primitives of the previous one are destroyed
    // first. The page image goes in before the tab frame because they are drawn in this order.
    ClearBase();
    shipListBase.push_back(CSurface::GL_CreatePixelImagePrimitive(mainImage, float(position.x), float(position.y)));

    // The frame under the tabs: ends, stretched middles and the dividers,
    // cut from one small image.
    struct Piece {
        int width;
        float u0, u1;
    };
    // Each entry is a drawn width and the range of image columns it shows; the wide middles
    // stretch a single column, and the divider at 13 to 37 is used twice. The widths add up to 3W
    // + 26, the tabs' 3W + 20 plus 3 on either side. With W = 60 they are 12, 45, 24, 44, 24, 45
    // and 12, 206 in all. W must be above 16 or a middle piece vanishes.
    const Piece pieces[7] = {{12, 0, 12},      {W - 15, 12, 13}, {24, 13, 37}, {W - 16, 12, 13},
                             {24, 13, 37},     {W - 15, 37, 38}, {12, 38, 50}};
    // Texture coordinates are fractions of the image width; the fallback of 1 avoids a division by
    // zero when the image is missing.
    const float frameW = frameImage && frameImage->width_ > 0 ? float(frameImage->width_) : 1.0f;
    std::vector<GL_TexVertex> vertices;
    float x = float(tabX - 3);
    for (const Piece &piece : pieces) {
        CSurface::AddTexVertices(vertices, x, float(tabY - 3), float(piece.width), 28.0f, piece.u0 / frameW,
                                 piece.u1 / frameW, 0.0f, 1.0f);
        x += float(piece.width);
    }
    shipListBase.push_back(CSurface::GL_CreateMultiImagePrimitive(frameImage, vertices, WHITE));
}

void ShipSelect::SelectShip(int ship)
{
    // Ids past the last ship have no blueprint name to look up.
    if (ship < 0 || ship > 9 || (currentType == 2 && NoLayoutC(ship))) {
        selectedShip = -1;
        infoBox.Clear();
        return;
    }
    selectedShip = ship;
    const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(LayoutName(ship, currentType), -1);
    // A copy, because the title and text are changed below and the blueprint must keep its own.
    Description desc = bp->desc;

    const char *const layoutLabels[3] = {"type_a", "type_b", "type_c"};
    const std::string suffix =
        ReplaceMarker(Text("shipselect_type_suffix"), "\\1", Text(layoutLabels[currentType]));
    desc.title = TextString(desc.title.GetText() + suffix, true);

    if (ShipSelectUnlocked(ship, currentType)) {
        infoBox.SetDescription(desc, 360, 135, InfoBox::EXPAND_DOWN);
        return;
    }

    // A locked ship or layout can be read about but not picked.
    selectedShip = -1;
    // The blueprint's own unlock text replaces the ship's description, and for layout A a second
    // route may be added to it.
    std::string text = bp->unlock.GetText();
    if (currentType == 0 && ship == 8) {
        text += " \n\n" + ReplaceMarker(Text("alt_unlock"), "\\1", Text("alt_unlock_crystal"));
    } else if (currentType == 0 && ship != 0 && ship != 3 && ship != 9) {
        // The other route is through the ship one place earlier in the order. The search has no
        // end check, so every id must occur in the order, and the ship in the first slot must be
        // one of those excluded above, or slot - 1 would be negative.
        int slot = 0;
        while (SHIP_BLUEPRINT_ORDER[slot] != ship) ++slot;
        const int preceding = SHIP_BLUEPRINT_ORDER[slot - 1];
        // The wording depends on whether the preceding ship is itself unlocked. Its class name
        // fills this text, which in turn fills the marker of the general one.
        const std::string route = ReplaceMarker(
            Text(ShipSelectUnlocked(preceding, 0) ? "alt_unlock_victory" : "alt_unlock_victory_locked"), "\\1",
            ClassName(preceding));
        text += " \n\n" + ReplaceMarker(Text("alt_unlock"), "\\1", route);
    }
    desc.description = TextString(text, true);
    // Ship 8 keeps its name hidden for as long as the layout being shown is locked.
    if (ship == 8) desc.title = TextString(Text("unidentified"), true);
    // Layout A gets the larger value because only there can the extra route have been added.
    infoBox.SetDescription(desc, 360, currentType == 0 ? 176 : 135, InfoBox::EXPAND_DOWN);
}

void ShipSelect::MouseMove(int x, int y)
{
    if (tutorial.GetOpen()) {
        tutorial.MouseMove(x, y);
        return;
    }
    // Hovering is selecting: the selection and its description are dropped on every move and set
    // again only if the pointer is over a ship.
    infoBox.Clear();
    selectedShip = -1;

    for (size_t i = 0; i < arrows.size(); ++i) {
        if (!arrows[i].MouseMove(x, y)) continue;
        std::string tip = Text(i == 0 ? "ship_unlock_sector5" : "ship_unlock_victory");
        // Each layout added the same seven arrows at the same places and the loop stops at the
        // first hit, so i is always 0 to 6: the slot the arrow leaves from, with i + 1 the slot it
        // leads to.
        tip = ReplaceMarker(tip, "\\1", ClassName(SHIP_BLUEPRINT_ORDER[i % 10]));
        tip = ReplaceMarker(tip, "\\2", ClassName(SHIP_BLUEPRINT_ORDER[(i + 1) % 10]));
        MouseControl::Mouse.SetTooltip(tip);
        MouseControl::Mouse.InstantTooltip();
        // Over an arrow nothing else is hovered.
        x = -1;
        y = -1;
        break;
    }

    for (int slot = 0; slot < 10; ++slot) {
        const int ship = SHIP_BLUEPRINT_ORDER[slot];
        if (currentType == 2 && NoLayoutC(ship)) continue;
        const size_t index = size_t(currentType * 10 + slot);
        // Before the first Open there are no buttons to look up.
        if (index >= shipButtons.size()) break;
        ShipButton *button = shipButtons[index];
        button->MouseMove(x, y);
        // For a locked ship or layout SelectShip fills the description but leaves nothing
        // selected.
        if (button->ContainsMouse(x, y)) SelectShip(ship);
    }
    if (currentType == 2 && NoLayoutC(selectedShip)) selectedShip = -1;

    typeA.MouseMove(x, y, false);
    typeB.MouseMove(x, y, false);
    typeC.MouseMove(x, y, false);
}

void ShipSelect::MouseClick()
{
    if (tutorial.GetOpen()) {
        tutorial.MouseClick(0, 0);
        return;
    }
    // Clicks carry no position here; they act on the hover state left by the last MouseMove. A
    // click away from the tabs keeps the current layout.
    if (typeA.Hovering()) {
        currentType = 0;
    } else if (typeB.Hovering()) {
        currentType = 1;
    } else if (typeC.Hovering()) {
        currentType = 2;
    }
    typeA.SetActive(currentType != 0);
    typeB.SetActive(currentType != 1);
    typeC.SetActive(currentType != 2);
}

void ShipSelect::KeyDown(int key) { tutorial.KeyDown(static_cast<SDLKey>(key)); }

void ShipSelect::OnLoop()
{
    if (!tutorial.GetOpen()) return;
    // Choice 0 moves on: from the first page to the second, and from the second to closing the
    // introduction.
    if (tutorial.GetChoice() != 0) return;
    if (tutorialPage == 0) {
        tutorialPage = 1;
        ShowTutorialPage("list_tutorial_2");
    } else {
        tutorial.Close();
    }
}

void ShipSelect::OnRender()
{
    // Read once, so that the tint set here is sure to be removed below within the same frame.
    const bool intro = tutorial.GetOpen();
    if (intro) CSurface::GL_SetColorTint(GL_Color(0.5f, 0.5f, 0.5f, 1.0f));
    if (bOpen) {
        for (GL_Primitive *primitive : shipListBase) CSurface::GL_RenderPrimitive(primitive);
        CSurface::GL_SetColor(SHIP_SELECT_TEXT_COLOR);
        freetype::easy_print(63, float(titlePos.x), float(titlePos.y), Text("shiplist_title"));
        // The title was printed in the text colour, so white is restored before the buttons are
        // drawn.
        CSurface::GL_SetColor(WHITE);
        for (int slot = 0; slot < 10; ++slot) {
            const size_t index = size_t(currentType * 10 + slot);
            if (index >= shipButtons.size()) break;
            ShipButton *button = shipButtons[index];
            const bool selected = SHIP_BLUEPRINT_ORDER[slot] == selectedShip;
            // The background is chosen again on every frame, since the selection can change with
            // any mouse move.
            button->SetActiveImage(ShipSelectImage(selected ? "customizeUI/ship_list_button_select2.png"
                                                  : "customizeUI/ship_list_button_on.png"));
            button->bSelected = selected;
            button->OnRender();
        }
        // Drawn after all the buttons, so the arrows lie over any button edge they overlap.
        for (UnlockArrow &arrow : arrows) arrow.OnRender();
    }
    infoBox.OnRender();
    typeA.OnRender();
    typeB.OnRender();
    typeC.OnRender();
    if (intro) {
        // The tint darkens only the page behind; it has to be gone before the introduction is
        // drawn at full brightness.
        CSurface::GL_RemoveColorTint();
        tutorial.OnRender();
    }
}

void ShipSelect::ClearButtons()
{
    // The page owns its buttons through plain pointers. The arrows are stored by value and are
    // cleared along with them, since BuildButtons adds both.
    for (ShipButton *button : shipButtons) delete button;
    shipButtons.clear();
    arrows.clear();
}

void ShipSelect::ClearBase()
{
    for (GL_Primitive *primitive : shipListBase) CSurface::GL_DestroyPrimitive(primitive);
    shipListBase.clear();
}

void ShipSelect::ShowTutorialPage(const char *textId) { tutorial.SetChoices(Text(textId), {}); }
