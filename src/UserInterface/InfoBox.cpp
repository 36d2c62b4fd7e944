/*
 * Lays out and draws the box that describes a weapon, drone, item, augment, crew member or ship
 * system. The setters do the measuring: they store the texts, work out descBoxSize and
 * primaryBoxOffset, and rebuild the frames. OnRender then draws up to three parts from that state:
 * the level panel if a system blueprint is set, the main text if there is a title, and the tip or
 * crew skills if bDetailed is on. Measuring and drawing repeat the same fonts, widths and
 * conditions, so a change to one must be made in the other.
 */
#include "UserInterface/InfoBox.h"
#include "Utilities/TextFit.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Shared by all boxes and filled by LoadImages, which runs before each layout or drawing that uses
// their sizes.
GL_Texture *InfoBox::detailsBoxLeft = nullptr;
GL_Texture *InfoBox::detailsBoxCenter = nullptr;
GL_Texture *InfoBox::detailsBoxRight = nullptr;
GL_Texture *InfoBox::scrapIcon = nullptr;
// On the 0..255 scale, so it must pass through Unit before drawing.
const GL_Color InfoBox::detailsBarOn(127, 104, 107, 1);
const GL_Color InfoBox::detailsBarOff(53, 43, 45, 1);

namespace {

const GL_Color WARNING_RED(255, 120, 120, 1);
const GL_Color TIP_WARNING_PINK(253, 147, 147, 1);

// Interface colours are kept on 0..255; the drawing colour takes 0..1.
GL_Color Unit(GL_Color c)
{
    // Alpha is already on 0..1 and stays as it is; 127 becomes about 0.5.
    return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a);
}

std::string Text(const std::string &id)
{
    return Globals::Library.GetText(id);
}

float TextHeight(int font, int width, const std::string &text)
{
    return freetype::easy_measurePrintLines(font, 0, 0, width, text).y;
}

// A missing image counts as one pixel in every layout computation.
int WidthOf(const GL_Texture *image)
{
    // The count of centre pieces is found by dividing by this width, so it must never be 0.
    return image && image->width_ > 0 ? image->width_ : 1;
}

int HeightOf(const GL_Texture *image)
{
    return image && image->height_ > 0 ? image->height_ : 1;
}

// Building a frame reads its tile back from the texture, and the setters run
// every frame the pointer rests on something: a frame of the rectangle
// already built is kept.
void Reframe(WindowFrame *&frame, int x, int y, int w, int h)
{
    if (frame) {
        // Position and size must all match; a change in one of them builds a new frame.
        const Globals::Rect r = frame->GetRect();
        if (r.x == x && r.y == y && r.w == w && r.h == h) return;
    }
    delete frame;
    // The pointer is a reference to the box's own field, so the new frame replaces the deleted one
    // there.
    frame = new WindowFrame(x, y, w, h);
}

void Blit(GL_Texture *image, int x, int y)
{
    CSurface::GL_BlitImage(image, float(x), float(y), float(WidthOf(image)), float(HeightOf(image)), 0.0f,
                           COLOR_WHITE, false);
}

// Sensors and doors have a level below their first bar, shown as an extra row.
int RowCount(int systemId, int maxPower)
{
    // Sensors with a maximum of 3 get 4 rows.
    return maxPower + (systemId == SYSTEM_SENSORS || systemId == SYSTEM_DOORS ? 1 : 0);
}

bool WeakWarning(int powerLevel, int systemId)
{
    // CalcBoxHeight and RenderPrimary both ask this, so the space reserved and the text drawn
    // agree.
    return powerLevel == 1 && (systemId == SYSTEM_SHIELDS || systemId == SYSTEM_WEAPONS);
}

std::string FreeDroneLine(const std::string &droneBlueprint)
{
    // The name must belong to a known drone, since the result is used directly.
    const DroneBlueprint *drone = BlueprintManager::Blueprints.GetDroneBlueprint(droneBlueprint);
    return Globals::Library.FormatText("free_drone", drone->GetNameLong());
}

}  // namespace

InfoBox::InfoBox() = default;

InfoBox::~InfoBox()
{
    // The box owns both frames; the blueprints it points to belong to others and are left alone.
    delete primaryBox;
    delete secondaryBox;
}

void InfoBox::LoadImages()
{
    // Asked afresh each time (the resources keep what they found): a lookup
    // made before the images were loaded must not stand for the run.
    ResourceControl &rc = ResourceControl::GlobalResources;
    detailsBoxLeft = rc.GetImageId("upgradeUI/details_base_A.png");
    detailsBoxCenter = rc.GetImageId("upgradeUI/details_base_B.png");
    detailsBoxRight = rc.GetImageId("upgradeUI/details_base_C.png");
    scrapIcon = rc.GetImageId("upgradeUI/details_scrap.png");
}

void InfoBox::RebuildPrimary(int width, int height)
{
    // The frame's own corner is fixed; the place on screen is given when it is drawn.
    Reframe(primaryBox, 7, 7, width, height);
}

/*--------------------------- Blueprint setters ---------------------------*/

void InfoBox::ShowBlueprint(const Description &shown, int height)
{
    desc = shown;
    descBoxSize = Point(305, height);
    primaryBoxOffset = 67;
    // The frame is 18 wider than the text's 305 pixels and 14 lower than the box height.
    RebuildPrimary(323, height - 14);
    warning.clear();
    droneBlueprint.clear();
}

// The status picks the tip: 0 shows none, 1 the hint on dragging, 2 the weapon's own tip if it has
// one. Another value leaves bDetailed and the tip as they were. The unnamed flag has no effect.
void InfoBox::SetBlueprint(const WeaponBlueprint *bp, int status, bool, int yShift)
{
    Description shown = bp->desc;
    // The blueprint's description is replaced in a copy, so the blueprint stays unchanged.
    shown.description = TextString(bp->GetDescription(false), true);
    ShowBlueprint(shown, 266);
    this->yShift = yShift;
    additionalWarning.clear();
    if (status == 0) {
        bDetailed = false;
    } else if (status == 1) {
        bDetailed = true;
        additionalTip = Text("tip_weapon_drag");
    } else if (status == 2) {
        bDetailed = !bp->desc.tip.empty();
        if (bDetailed) additionalTip = Text(bp->desc.tip);
    }
    // Comes last because the tip frame's height is measured from the tip and warning chosen above.
    if (bDetailed) CreateTipBox();
}

// Works like the weapon setter, but status 2 always shows a tip, falling back to a generic one,
// and a missing drone system adds a warning.
void InfoBox::SetBlueprint(const DroneBlueprint *bp, int status, bool hasDroneSystem, int yShift)
{
    Description shown = bp->desc;
    shown.description = TextString(bp->desc.description.GetText() + " \n\n" +
                                       Globals::Library.FormatText("required_power", bp->power) + " \n" +
                                       Text("drone_required"),
                                   true);
    ShowBlueprint(shown, 176);
    this->yShift = yShift;
    additionalWarning.clear();
    if (status == 0) {
        bDetailed = false;
    } else if (status == 1) {
        bDetailed = true;
        additionalTip = Text("tip_drone_drag");
    } else if (status == 2) {
        bDetailed = true;
        additionalTip = Text(bp->desc.tip.empty() ? "tip_drone_generic" : bp->desc.tip);
    }
    // Status 0 has no tip box to hold a warning, so the text stays empty there.
    if (status == 1 || status == 2) additionalWarning = hasDroneSystem ? std::string() : Text("tip_drone_warning");
    if (bDetailed) CreateTipBox();
}

void InfoBox::SetBlueprint(const ItemBlueprint *bp)
{
    ShowBlueprint(bp->desc, 135);
    // Items have no tip, so one left from an earlier blueprint must be switched off.
    bDetailed = false;
}

void InfoBox::SetBlueprint(const AugmentBlueprint *bp)
{
    ShowBlueprint(bp->desc, 150);
    bDetailed = false;
}

void InfoBox::SetBlueprint(const CrewBlueprint *bp, int yShift, bool detailedCrew)
{
    Description shown = bp->desc;
    if (!bp->crewName.GetText().empty()) {
        // A named crew member is titled with the long name followed by the blueprint's title in
        // brackets; without a name the plain title stays.
        shown.title = TextString(bp->crewNameLong.GetText() + " (" + bp->desc.title.GetText() + ")", true);
    }
    std::string text = bp->desc.description.GetText() + " \n";
    for (const TextString &power : bp->powers) text += " \n" + Globals::Library.FormatText("bullet", power);
    shown.description = TextString(text, true);
    // Measured before the frame is built, with the font and width RenderPrimary prints in.
    const int h = static_cast<int>(std::lround(TextHeight(descriptionFont, 305, text)));
    // Text up to 119 high fits the minimum of 182; text 150 high gives 213.
    ShowBlueprint(shown, std::max(182, h + 63));
    // Kept as a pointer and read again at drawing time, so the blueprint must outlive its display.
    // ResetSystem and SetSystem let go of it.
    pCrewBlueprint = bp;
    this->yShift = yShift;
    bDetailed = detailedCrew;
    // Holds the skills, whose places are fixed, so its height is not measured.
    Reframe(secondaryBox, 7, 7, 323, 242);
}

// Sizes the tip frame from the tip and the optional warning below it. The font and the width of
// descBoxSize.x + 2 must match those in RenderSecondary, or the text would break into other lines
// than those measured.
void InfoBox::CreateTipBox()
{
    if (!bDetailed) return;
    int t = static_cast<int>(TextHeight(9, descBoxSize.x + 2, additionalTip));
    if (!additionalWarning.empty()) {
        // The 10 is the space RenderSecondary leaves between the two texts.
        t = static_cast<int>(TextHeight(9, descBoxSize.x + 2, additionalWarning) + 10.0f + float(t));
    }
    // A tip 20 high gives 51 and is raised to 56; with a warning 12 high the sum is 42 and the
    // frame 73.
    Reframe(secondaryBox, 7, 7, 323, std::max(t + 31, 56));
    primaryBoxOffset = 67;
    droneBlueprint.clear();
}

/*------------------------------- Systems -------------------------------*/

void InfoBox::ResetSystem()
{
    // Clears all that IsEmpty looks at: crew, system and title. The frames stay, so showing the
    // same size again needs no rebuilding, and bDetailed is left to the caller.
    pCrewBlueprint = nullptr;
    tempUpgrade = 0;
    powerLevel = 0;
    systemId = -1;
    blueprint = nullptr;
    desc.title = TextString();
    systemWidth = 323;
    yShift = 0;
    descBoxSize = Point(305, 135);
    warning.clear();
    droneBlueprint.clear();
}

// Shows a system by its id, without needing the live system. The fields are filled before the
// height is taken, because CalcBoxHeight reads the level, id, description and text width from
// them.
void InfoBox::SetSystem(int systemId, int maxPower, int currentLevel, int upgrade, int yShift, int forceSystemWidth)
{
    pCrewBlueprint = nullptr;
    powerLevel = currentLevel;
    this->systemId = systemId;
    tempUpgrade = upgrade;
    systemWidth = 323;
    descBoxSize = Point(305, 135);
    this->yShift = yShift;
    warning.clear();
    droneBlueprint.clear();
    // An id of -1 means no system: with neither blueprint nor title, OnRender draws no panel and
    // no main text.
    if (systemId == -1) {
        blueprint = nullptr;
        desc.title = TextString();
        return;
    }
    blueprint = BlueprintManager::Blueprints.GetSystemBlueprint(ShipSystem::SystemIdToName(systemId));
    desc = blueprint->desc;
    this->maxPower = maxPower;

    // A forced width of 1 or more lets the caller choose; otherwise the longest level text
    // decides.
    systemWidth = forceSystemWidth >= 1 ? forceSystemWidth : CalcWidthForSystem(systemId, maxPower);
    LoadImages();
    const int centre = WidthOf(detailsBoxCenter);
    // Turns the width back into the number of centre pieces, as RenderDetails does.
    const int n = (systemWidth - WidthOf(detailsBoxLeft) - WidthOf(detailsBoxRight)) / centre;
    // The text width of 305 goes with one centre piece, and each further piece widens it by its
    // own width.
    descBoxSize.x = 305 + centre * (n - 1);

    const int h = CalcBoxHeight();
    if (h > 135) {
        descBoxSize.y = h;
        // A taller box grows upwards so that it does not cover the level panel below. A height of
        // 160 gives an offset of 42, and the bottom edge stays at 42 + 160 = 202, as it is at 67 +
        // 135.
        primaryBoxOffset = 67 - (h - 135);
    } else {
        primaryBoxOffset = 67;
    }
    RebuildPrimary(descBoxSize.x + 18, descBoxSize.y - 14);
    droneBlueprint.clear();
}

void InfoBox::SetSystem(const ShipSystem *system, int upgrade, int yShift, int forceSystemWidth)
{
    if (!system) {
        ResetSystem();
        return;
    }
    // The artillery's weapon lends its texts; the system itself is unchanged.
    ShipSystem *live = const_cast<ShipSystem *>(system);
    SetSystem(live->GetId(), system->GetMaxLevel(), system->powerState.second, upgrade, yShift, forceSystemWidth);
    // Must follow the call above, which sets desc from the system's blueprint.
    if (const WeaponBlueprint *weapon = live->GetWeaponInfo()) desc = weapon->desc;
}

int InfoBox::CalcCenterCountForSystem(int systemId, int maxPower)
{
    LoadImages();
    // Eight rows are counted from the top and the unused ones come first: five levels give first =
    // 3.
    const int first = 8 - RowCount(systemId, maxPower);
    float widest = 0.0f;
    // Just the levels that get a text row are measured: first = 3 gives levels 0 to 4. The clamp
    // keeps the highest at 7 if there are more than eight rows.
    for (int level = 0; level <= 7 - std::max(first, 0); ++level) {
        const std::string text = ShipSystem::GetLevelDescription(systemId, level, false);
        widest = std::max(widest, freetype::easy_measurePrintLines(descriptionFont, 0, 0, 9999, text).x);
    }
    const int left = WidthOf(detailsBoxLeft), centre = WidthOf(detailsBoxCenter);
    // Rounds up to whole centre pieces. With a text of 200, a left piece of 150 and a centre of
    // 20, 193 pixels are needed and 10 pieces are taken. The text then ends at 349 and its bar at
    // 360.
    const int count = (static_cast<int>(widest) + 143 - left + centre - 1) / centre;
    // A short text can make the result zero or negative, but one centre piece is always kept.
    return std::max(count, 1);
}

int InfoBox::CalcWidthForSystem(int systemId, int maxPower)
{
    const int count = CalcCenterCountForSystem(systemId, maxPower);
    return WidthOf(detailsBoxLeft) + count * WidthOf(detailsBoxCenter) + WidthOf(detailsBoxRight);
}

int InfoBox::CalcBoxHeight() const
{
    // Starts from a fixed allowance for the title and its margins; the title itself is not
    // measured. With the 15 added at the end, a description 72 high gives exactly the standard
    // 135.
    int h = 48;
    if (WeakWarning(powerLevel, systemId) || !warning.empty()) {
        const std::string shown = warning.empty() ? Text("weak_warning") : warning;
        h = static_cast<int>(TextHeight(descriptionFont, descBoxSize.x, shown) + 48.0f);
    }
    h = static_cast<int>(float(h) + TextHeight(descriptionFont, descBoxSize.x, desc.description.GetText()));
    if (systemId == SYSTEM_DRONES && !droneBlueprint.empty()) {
        // The line stands beside the drone's icon, so it has 72 pixels less, as in RenderPrimary.
        h = static_cast<int>(float(h) + TextHeight(descriptionFont, descBoxSize.x - 72, FreeDroneLine(droneBlueprint)));
    }
    return h + 15;
}

/*-------------------------- Descriptions, texts --------------------------*/

void InfoBox::SetDescription(const Description &desc, int width, int height, ExpandDir expandDir)
{
    this->desc = desc;
    // Cleared before the layout, or an old warning would add to the measured height.
    warning.clear();
    // -1 keeps the width of the frame shown now.
    const int textWidth = width != -1 ? width - 18 : primaryBox ? primaryBox->GetWidth() - 18 : 305;
    LayOutText(textWidth, width != -1 ? width : textWidth + 18, height, expandDir);
    bDetailed = false;
}

void InfoBox::SetText(const std::string &title, const std::string &text, int width, int height,
                      ExpandDir expandDir)
{
    // Starts from an empty description, so nothing but the two given texts remains from the old
    // one.
    desc = Description();
    desc.title = TextString(title, true);
    desc.description = TextString(text, true);
    warning.clear();
    LayOutText(width != -1 ? width - 18 : 305, width != -1 ? width : 323, height, expandDir);
}

void InfoBox::LayOutText(int textWidth, int frameWidth, int height, ExpandDir expandDir)
{
    // The width has to be stored first, because CalcBoxHeight wraps the texts to it.
    descBoxSize.x = textWidth;
    primaryBoxOffset = 67;
    // A height of -1 asks for the standard one.
    descBoxSize.y = height == -1 ? 135 : height;
    if (expandDir != EXPAND_NONE) {
        const int h = CalcBoxHeight();
        // The box only grows, never shrinks: a short text keeps the height asked for.
        if (h > descBoxSize.y) {
            // Growing upwards keeps the bottom edge in place: if 135 becomes 165, the offset falls
            // from 67 to 37 and the bottom stays at 202. Otherwise the top stays and the box grows
            // downwards.
            if (expandDir == EXPAND_UP) primaryBoxOffset -= h - descBoxSize.y;
            descBoxSize.y = h;
        }
    }
    RebuildPrimary(frameWidth, descBoxSize.y - 14);
    droneBlueprint.clear();
}

/*------------------------------ Lifecycle ------------------------------*/

void InfoBox::Clear()
{
    // ResetSystem leaves bDetailed alone, so the tip part has to be switched off separately.
    ResetSystem();
    bDetailed = false;
}

bool InfoBox::IsEmpty() const
{
    // A description without a title does not count as content, just as OnRender does not draw it.
    if (systemId != -1) return false;
    if (!desc.title.GetText().empty()) return false;
    return pCrewBlueprint == nullptr;
}

void InfoBox::CreateCustomWindow(bool primary, int height, int width)
{
    // A reference, so that Reframe replaces the chosen field itself.
    WindowFrame *&frame = primary ? primaryBox : secondaryBox;
    Reframe(frame, 7, 7, width, height - 14);
    droneBlueprint.clear();
}

void InfoBox::ClearCustomBoxes()
{
    delete primaryBox;
    delete secondaryBox;
    // Drawing tests these pointers and the destructor deletes them, so they must not keep the
    // freed frames.
    primaryBox = nullptr;
    secondaryBox = nullptr;
}

/*------------------------------- Drawing -------------------------------*/

void InfoBox::OnRender()
{
    const int x0 = location.x;
    // A crew box with its skills shown is moved up by 40 as a whole, since both parts start from
    // y0.
    const int y0 = pCrewBlueprint && bDetailed ? location.y - 40 : location.y;
    // The level panel goes first, so the main box lies on top where they meet.
    if (blueprint) RenderDetails(x0, y0);
    if (!desc.title.GetText().empty()) RenderPrimary(x0, y0);
    if (bDetailed) RenderSecondary(x0, y0);
}

void InfoBox::RenderDetails(int x0, int y0)
{
    LoadImages();
    const int first = 8 - RowCount(systemId, maxPower);
    const int left = WidthOf(detailsBoxLeft), centre = WidthOf(detailsBoxCenter);
    // Must come out the same as in SetSystem, or the frame and the text width would not fit
    // together.
    const int n = (systemWidth - left - WidthOf(detailsBoxRight)) / centre;
    // The bars start 75 from the left edge and end 10 pixels past the last centre piece's
    // left-aligned span of left + n * centre.
    const int barWidth = left - 65 + n * centre;
    // yShift moves the panel and the tip box but not the main box.
    const int panelY = y0 + yShift;
    // The panel lies over whatever the screen shows there: its rows and
    // frame are its own box.
    const text_fit::Box panel(float(x0), float(panelY + 200), float(systemWidth), float(HeightOf(detailsBoxLeft)));

    // A row's cost and level texts.
    auto rowTexts = [&](int i) {
        const int x = x0 + 75, y = panelY + 217 + 26 * i;
        // Rows at or below the current level have nothing left to buy. At level 2 of 5, rows 3 to
        // 5 show costs from entries 3, 2 and 1, while rows 6 and 7 show only their texts.
        if (i < 8 - powerLevel) {
            // Level 7 - i costs entry 6 - i; a level with no listed cost (the
            // one at power 0, or beyond a short list) shows none.
            const int entry = 6 - i;
            std::string cost = " -";
            if (i >= 8 - maxPower && entry >= 0 && entry < static_cast<int>(blueprint->upgradeCosts.size())) {
                cost = std::to_string(blueprint->upgradeCosts[entry]);
            }
            freetype::easy_print(0, float(x + 30), float(y + 7), cost);
        }
        const text_fit::Box row(float(x), float(y), float(barWidth), 24.0f);
        freetype::easy_print(descriptionFont, float(x + 74), float(y + 5),
                             ShipSystem::GetLevelDescription(systemId, 7 - i, false));
    };

    // The rows' bars go in one draw and their scrap marks in another, then
    // the texts: a row is 24 high at a pitch of 26, and a mark no taller than
    // the pitch stays in its row, as the texts do, so the order between rows
    // does not show.  A taller mark overlaps the next bar: then each row is
    // drawn whole before the next.
    static std::vector<GL_ColorTexVertex> bars;
    static std::vector<GL_TexVertex> marks;
    // The lists are static to reuse their memory, so what the last drawing left must go first.
    bars.clear();
    marks.clear();
    const bool markInRow = HeightOf(scrapIcon) <= 26;
    const float markW = float(WidthOf(scrapIcon)), markH = float(HeightOf(scrapIcon));
    for (int i = 0; i < 8; ++i) {
        const int x = x0 + 75, y = panelY + 217 + 26 * i;
        CSurface::AddColorTexVertices(bars, float(x), float(y), float(barWidth), 24.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                                      Unit(i < first ? detailsBarOff : detailsBarOn));
        // Rows above the system's maximum get just a dark bar, with no mark and no text.
        if (i >= first) CSurface::AddTexVertices(marks, float(x), float(y), markW, markH, 0.0f, 1.0f, 0.0f, 1.0f);
        if (!markInRow) {
            CSurface::GL_BlitMultiColorImage(nullptr, bars, false);
            if (!marks.empty()) CSurface::GL_BlitMultiImage(scrapIcon, marks, true);
            if (i >= first) rowTexts(i);
            // Emptied after each row, or the next pass would draw this row again over its texts.
            bars.clear();
            marks.clear();
        }
    }
    if (markInRow) {
        CSurface::GL_BlitMultiColorImage(nullptr, bars, false);
        if (!marks.empty()) CSurface::GL_BlitMultiImage(scrapIcon, marks, true);
        // The clamp is for systems with more than eight rows, where first is negative.
        for (int i = std::max(first, 0); i < 8; ++i) rowTexts(i);
    }

    Blit(detailsBoxLeft, x0, panelY + 200);
    int x = x0 + left;
    // x runs on through the centre pieces, so the right piece joins the last one. The left piece
    // stands 6 pixels higher than the others.
    for (int k = 0; k < n; ++k, x += centre) Blit(detailsBoxCenter, x, panelY + 206);
    Blit(detailsBoxRight, x, panelY + 206);

    CSurface::GL_PushMatrix();
    // Gets the current level, the upgrades chosen so far and the maximum. The pushed matrix keeps
    // a transform made in the call from the drawing that follows.
    ShipSystem::RenderPowerBoxesPlain(x0 + 9, panelY + 400, 28, 18, 8, powerLevel, tempUpgrade, maxPower);
    CSurface::GL_PopMatrix();
}

void InfoBox::RenderPrimary(int x0, int y0)
{
    const std::string title = desc.title.GetText();
    // This warning depends on the title alone and is set while drawing; it stays until a setter
    // clears it.
    if (title == Text("aug_NANO_MEDBAY_title")) warning = Text("nano_warning");
    const int top = y0 + primaryBoxOffset;
    if (primaryBox) primaryBox->Draw(x0, top);
    const text_fit::Box frame(float(x0), float(top), float(descBoxSize.x + 32), float(descBoxSize.y));

    CSurface::GL_SetColor(Unit(COLOR_WHITE));
    // The print call returns where the text ends, so a title that wraps pushes the rest down.
    const int titleBottom = static_cast<int>(
        std::lround(freetype::easy_printAutoNewlines(16, float(x0 + 18), float(top + 13), descBoxSize.x, title).y));
    // Without a warning the description starts 15 below the title. With one, the warning starts 10
    // below and the description follows at its end: a title ending at 100 gives 115 or 110.
    int y = titleBottom + 15;
    if (WeakWarning(powerLevel, systemId) || !warning.empty()) {
        CSurface::GL_SetColor(Unit(WARNING_RED));
        const std::string shown = warning.empty() ? Text("weak_warning") : warning;
        y = static_cast<int>(freetype::easy_printAutoNewlines(descriptionFont, float(x0 + 18), float(titleBottom + 10),
                                                              descBoxSize.x, shown)
                                 .y);
    }
    CSurface::GL_SetColor(Unit(COLOR_WHITE));
    const float textBottom = freetype::easy_printAutoNewlines(descriptionFont, float(x0 + 18), float(y),
                                                              descBoxSize.x, desc.description.GetText())
                                 .y;

    if (systemId == SYSTEM_DRONES && !droneBlueprint.empty()) {
        // Blueprints are never const objects; drawing the icon changes nothing.
        DroneBlueprint *drone =
            const_cast<DroneBlueprint *>(BlueprintManager::Blueprints.GetDroneBlueprint(droneBlueprint));
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(float(x0 + 50), float(static_cast<int>(textBottom) + 25));
        drone->RenderIcon(1.0f);
        // Added to the first shift, so the text starts at x0 + 90. That is 72 right of the normal
        // margin of 18, hence the width reduced by 72, which keeps the right edge.
        CSurface::GL_Translate(40.0f, -17.0f);
        CSurface::GL_SetColor(Unit(COLOR_GREEN));
        freetype::easy_printAutoNewlines(descriptionFont, 0.0f, 0.0f, descBoxSize.x - 72,
                                         FreeDroneLine(droneBlueprint));
        CSurface::GL_PopMatrix();
    }
}

void InfoBox::RenderSecondary(int x0, int y0)
{
    // Follows the main box's height: with an offset of 67 and no yShift, it lies 10 below that
    // box's bottom edge.
    const int e = y0 + yShift + descBoxSize.y + 77;
    // Without a crew blueprint the second box holds the tip; with one it holds the skills.
    if (!pCrewBlueprint) {
        if (secondaryBox) secondaryBox->Draw(x0, e - 7);
        const float tipBottom =
            freetype::easy_printAutoNewlines(9, float(x0 + 20), float(e + 15), descBoxSize.x + 2, additionalTip).y;
        CSurface::GL_SetColor(Unit(TIP_WARNING_PINK));
        if (!additionalWarning.empty()) {
            // Placed from the tip's real end, so a tip of several lines does not run into the
            // warning.
            freetype::easy_printAutoNewlines(9, float(x0 + 20), float(static_cast<int>(tipBottom) + 10),
                                             descBoxSize.x + 2, additionalWarning);
        }
        // The pink is set even when there is no warning, so white is restored for what is drawn
        // next.
        CSurface::GL_SetColor(Unit(COLOR_WHITE));
        return;
    }

    if (secondaryBox) secondaryBox->Draw(x0, e);
    freetype::easy_print(14, float(x0 + 35), float(e + 15), Text("crew_skills"));
    const std::vector<std::pair<int, int>> &skills = pCrewBlueprint->skillLevel;
    for (int s = 0; s < static_cast<int>(skills.size()); ++s) {
        // Two columns, filled row by row: skill 3 goes to the right column of the second row, at
        // x0 + 171 and e + 119.
        const int x = x0 + 16 + 155 * (s % 2), y = e + 53 + 66 * (s / 2);
        pCrewBlueprint->RenderSkill(x, y, 110, 9, s);
        const auto [a, b] = skills[s];
        // The half is an integer division: for b = 15 it is 7, so a = 6 gives level 1, a = 7 gives
        // 2, and only a = 15 gives 3.
        const int level = a == b ? 3 : a >= b / 2 ? 2 : 1;
        freetype::easy_printNewlinesCentered(9, float(x + 85), float(y + 20), 140,
                                             CrewMember::GetSkillTooltip(s, level, skills[s], true));
    }
}
