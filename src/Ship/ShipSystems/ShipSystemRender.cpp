// What a ship system shows: its room icon, floor image and console glow, the
// medical bay's hurt effect, the power column of the control panel, the
// panel icon and the texts of levels and crew skills.
#include "Ship/ShipSystems/ShipSystem.h"

#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "UserInterface/SystemControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

// Tells the constructor whether the shared set exists; MakeSharedPrimitives sets it and
// ForgetSharedPrimitives clears it.
bool ShipSystem::sharedPrimitivesMade = false;
GL_Primitive *ShipSystem::glowWhite = nullptr;
GL_Primitive *ShipSystem::glowRed = nullptr;
GL_Primitive *ShipSystem::glowBlue = nullptr;
GL_Primitive *ShipSystem::manningOutline = nullptr;
GL_Primitive *ShipSystem::manningWhite = nullptr;
GL_Primitive *ShipSystem::manningGreen = nullptr;
GL_Primitive *ShipSystem::manningYellow = nullptr;
GL_Primitive *ShipSystem::manningBarOff = nullptr;
GL_Primitive *ShipSystem::manningBarOn = nullptr;
GL_Primitive *ShipSystem::manningBarIon = nullptr;
GL_Primitive *ShipSystem::manningBarLargeOff = nullptr;
GL_Primitive *ShipSystem::manningBarLargeOn = nullptr;
GL_Primitive *ShipSystem::manningBarLargeIon = nullptr;
GL_Primitive *ShipSystem::lockBlue = nullptr;
GL_Primitive *ShipSystem::lockWhite = nullptr;
GL_Primitive *ShipSystem::lockHack = nullptr;
GL_Primitive *ShipSystem::sabotageImage = nullptr;
GL_Primitive *ShipSystem::fireImage = nullptr;
// Keys carry the "room_" prefix, the same form as the names passed to SetFloorImage.
std::map<std::string, ComputerGlowInfo> ShipSystem::glowInfo;

namespace {

const char *const rooms_document = "data/rooms.xml";
// Indexed by the STATUS_ constants and used to build the icon file names in MakeIcons, so order
// and spelling both matter.
const char *const status_colours[5] = {"green", "grey", "orange", "red", "blue"};
// Colour-blind icon tints by status.
const GL_Color status_tints[5] = {{243.0f, 255.0f, 238.0f, 1.0f},
                                  {150.0f, 154.0f, 155.0f, 1.0f},
                                  {254.0f, 192.0f, 119.0f, 1.0f},
                                  {227.0f, 75.0f, 63.0f, 1.0f},
                                  {133.0f, 245.0f, 253.0f, 1.0f}};
constexpr GL_Color battery_frame{230.0f, 110.0f, 30.0f, 1.0f};
constexpr GL_Color bonus_colour{255.0f, 250.0f, 90.0f, 1.0f};
constexpr GL_Color lost_colour{40.0f, 210.0f, 230.0f, 1.0f};
constexpr GL_Color repair_colour{255.0f, 255.0f, 50.0f, 1.0f};
// RenderPowerBoxesPlain changes the alpha of its copy to tell temporary bars from empty ones.
constexpr GL_Color plain_extra{255.0f, 255.0f, 100.0f, 1.0f};

// Drawing takes components 0..1.
GL_Color Unit(GL_Color c)
{
    // Alpha is on the 0..1 scale already and passes unchanged; 255, 153, 76 becomes 1, 0.6 and
    // about 0.3.
    return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a);
}

GL_Color Pick(GL_Color normal, GL_Color colorblind)
{
    // The setting is read at each call, so colours chosen while drawing follow a change at once.
    return Settings::GetColorblind() ? colorblind : normal;
}

GL_Primitive *ImagePrimitive(const std::string &name, int x, int y, int rotation = 0, float alpha = 1.0f)
{
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
    return ResourceControl::GlobalResources.CreateImagePrimitive(tex, x, y, rotation, GL_Color(1.0f, 1.0f, 1.0f, 1.0f),
                                                                 alpha, false);
}

// Centred on a point.
GL_Primitive *CentredPrimitive(GL_Texture *tex, Pointf centre)
{
    // The size is read from the texture below, so a missing image must leave here. Callers then
    // hold null.
    if (!tex) return nullptr;
    // Integer halves again: a 33 pixel wide image centred on 100 starts at 84.
    return ResourceControl::GlobalResources.CreateImagePrimitive(
        tex, static_cast<int>(centre.x) - tex->width_ / 2, static_cast<int>(centre.y) - tex->height_ / 2, 0,
        GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
}

void DrawAt(GL_Primitive *primitive, float x, float y, GL_Color colour)
{
    // A missing image leaves its shared primitive null, and the mark is then skipped.
    if (!primitive) return;
    // The push and pop keep the shift from moving whatever is drawn next.
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(x, y);
    CSurface::GL_RenderPrimitiveWithColor(primitive, Unit(colour));
    CSurface::GL_PopMatrix();
}

// A list of draws at (x, y): the bars share one texture, and those drawn one
// after another become one draw.
void DrawAt(const std::vector<GL_PrimitiveDraw> &draws, float x, float y)
{
    if (draws.empty()) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(x, y);
    CSurface::GL_RenderPrimitivesWithColors(draws);
    CSurface::GL_PopMatrix();
}

// Takes the pointer by reference so that the caller's own slot becomes null and no stale pointer
// can be drawn or freed later.
void Destroy(GL_Primitive *&primitive)
{
    CSurface::GL_DestroyPrimitive(primitive);
    primitive = nullptr;
}

// The offset of bar i above the column's start (0 or negative).
int BarOffset(int bar, int height, int gap, bool shieldGap)
{
    int y = 0;
    for (int i = 0; i < bar; ++i) {
        y -= height + gap;
        // Shield bars stand in pairs, with a wider space after each second bar. With height 6 and
        // gap 2, bars 1, 2 and 3 lie at -8, -20 and -28.
        if (shieldGap && i % 2 == 1) y -= 2 * gap;
    }
    return y;
}

std::string Number(float value)
{
    // A stream drops trailing zeros, so 1.0 shows as "1" and 1.25 as "1.25", where std::to_string
    // would give six decimals.
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

/*------------------------------- Construction ------------------------------*/

void ShipSystem::MakeSharedPrimitives()
{
    sharedPrimitivesMade = true;
    // Stretches a glow image to a fixed size and starts it left of and above the bar's corner, so
    // that it shows around the bar.
    auto sized = [](const char *name, int w, int h) {
        GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
        if (!tex) return static_cast<GL_Primitive *>(nullptr);
        return CSurface::GL_CreatePixelImagePrimitive(tex, -10.0f, -12.0f, static_cast<float>(w),
                                                      static_cast<float>(h), 0.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f),
                                                      false);
    };
    glowWhite = sized("icons/bar_backgroundglow.png", 35, 32);
    glowRed = sized("icons/bar_backgroundglow_red.png", 35, 32);
    glowBlue = sized("icons/bar_backgroundglow_blue.png", 35, 32);
    // The marks are placed relative to a point of the column; RenderPowerBoxes shifts them to the
    // current top when it draws them.
    manningOutline = ImagePrimitive("systemUI/manning_outline.png", 25, -24);
    manningWhite = ImagePrimitive("systemUI/manning_white.png", 25, -24);
    manningGreen = ImagePrimitive("systemUI/manning_green.png", 25, -24);
    // The colour-blind choice is made here once, unlike the colours from Pick: a later change of
    // the setting shows after the primitives are forgotten and made again.
    manningYellow = ImagePrimitive(
        Settings::GetColorblind() ? "colorblind/systemUI/manning_yellow.png" : "systemUI/manning_yellow.png", 25, -24);
    manningBarOff = ImagePrimitive("systemUI/manning_bar_off.png", 24, -9);
    manningBarOn = ImagePrimitive("systemUI/manning_bar_on.png", 24, -9);
    manningBarIon = ImagePrimitive("systemUI/manning_bar_ion.png", 24, -9);
    lockBlue = ImagePrimitive("icons/locking/s_lock.png", 20, -24);
    lockWhite = ImagePrimitive("icons/locking/s_lock_white.png", 20, -24);
    lockHack = ImagePrimitive("icons/s_hacked.png", 16, -27);
    sabotageImage = ImagePrimitive("icons/s_sabatoge.png", 15, -29);
    fireImage = ImagePrimitive("icons/s_fire2.png", 15, -27);
}

void ShipSystem::ForgetSharedPrimitives()
{
    // Addresses of the static pointers, so that Destroy clears the statics themselves and not
    // copies in the list.
    for (GL_Primitive **primitive :
         {&glowWhite, &glowRed, &glowBlue, &manningOutline, &manningWhite, &manningGreen, &manningYellow,
          &manningBarOff, &manningBarOn, &manningBarIon, &manningBarLargeOff, &manningBarLargeOn, &manningBarLargeIon,
          &lockBlue, &lockWhite, &lockHack, &sabotageImage, &fireImage}) {
        Destroy(*primitive);
    }
    // Clearing the flag is what makes the next constructor call MakeSharedPrimitives; systems that
    // already exist do not rebuild the set.
    sharedPrimitivesMade = false;
}

// Needs name for the file names and location for the centred room icons, so the constructor calls
// it after setting both.
void ShipSystem::MakeIcons()
{
    const std::string base = "icons/s_" + name;
    imageIcon = ResourceControl::GlobalResources.GetImageId(base + "_overlay.png");
    iconPrimitive = CentredPrimitive(imageIcon, location);
    iconBorderPrimitive = CentredPrimitive(ResourceControl::GlobalResources.GetImageId(base + "_overlay2.png"), location);
    for (int status = 0; status < 5; ++status) {
        for (int selected = 0; selected < 2; ++selected) {
            // The ioned status has a single image, so its selected and unselected slots both use
            // number 1. A damaged, selected engine icon is "icons/s_engines_orange2.png".
            const int n = status == STATUS_IONED ? 1 : selected + 1;
            iconPrimitives[status][selected][0] =
                ImagePrimitive(base + "_" + status_colours[status] + std::to_string(n) + ".png", 0, 0);
            // The colour-blind set needs no files per status: one plain image is tinted, and the
            // status shows by the tint alone.
            GL_Texture *plain = ResourceControl::GlobalResources.GetImageId(base + ".png");
            iconPrimitives[status][selected][1] = ResourceControl::GlobalResources.CreateImagePrimitive(
                plain, 8, 8, 0, Unit(status_tints[status]), 1.0f, false);
        }
    }
}

void ShipSystem::MakeHurtAnimations()
{
    // One animation per 35 pixel tile: a room of 70 by 70 gets 2 by 2, and a remainder smaller
    // than a tile gets none.
    const int columns = roomShape.w / 35;
    const int rows = roomShape.h / 35;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Animation hurt("people/healing_hurt_strip11.png", 11, 1.0f,
                           Pointf(static_cast<float>(roomShape.x + 35 * column),
                                  static_cast<float>(roomShape.y + 35 * row)),
                           352, 32, 0, -1);
            hurt.tracker.SetLoop(true, 0.0f);
            // Separate random starts keep the tiles from pulsing in step.
            hurt.RandomStart();
            damagingEffects.push_back(hurt);
        }
    }
}

// Leaves the four pointers null, so a floor without a console glow cannot go on showing the glow
// of the floor before it.
void ShipSystem::ClearFloorPrimitives()
{
    Destroy(interiorImage);
    Destroy(interiorImageOn);
    Destroy(interiorImageManned);
    Destroy(interiorImageMannedFancy);
}

// Frees what this system made for itself. The shared primitives stay, because other systems still
// draw with them.
ShipSystem::~ShipSystem()
{
    Destroy(iconPrimitive);
    Destroy(iconBorderPrimitive);
    for (auto &byStatus : iconPrimitives) {
        for (auto &bySelection : byStatus) {
            // The reference matters: Destroy must null the array slot, not a copy of the pointer.
            for (GL_Primitive *&primitive : bySelection) Destroy(primitive);
        }
    }
    ClearFloorPrimitives();
}

/*------------------------------ Floor and glow -----------------------------*/

void ShipSystem::ReadGlowInfo(char *text)
{
    // The parsed nodes point into text, so what is kept gets copied into strings before the
    // document goes out of scope.
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, text, rooms_document);
    rapidxml::xml_node<char> *root = GetDataDocumentRoot(doc, rooms_document);
    if (!root) return;
    for (rapidxml::xml_node<char> *layout = root->first_node(); layout; layout = layout->next_sibling()) {
        // Comments and other nodes that are not elements are passed over without a log line.
        if (layout->type() != rapidxml::node_element) continue;
        // Built from pointer and size, so the comparison does not depend on a terminating zero
        // after the name.
        if (std::string(layout->name(), layout->name_size()) != "roomLayout") {
            zarvel_log("Unrecognized node in rooms.xml\n");
            continue;
        }
        rapidxml::xml_attribute<char> *nameAttr = layout->first_attribute("name");
        if (!nameAttr || nameAttr->value_size() == 0) {
            zarvel_log("<roomLayout> missing name attribute in rooms.xml\n");
            continue;
        }
        rapidxml::xml_node<char> *glow = layout->first_node("computerGlow");
        if (!glow) {
            zarvel_log("<roomLayout> missing <computerGlow> node in rooms.xml\n");
            continue;
        }
        ComputerGlowInfo info;
        rapidxml::xml_attribute<char> *attr = glow->first_attribute("name");
        // A glow node without a name falls back to the "glow" images.
        info.name = attr ? std::string(attr->value(), attr->value_size()) : "glow";
        // Missing coordinates read as 0 and a missing direction as up.
        attr = glow->first_attribute("x");
        info.x = attr ? std::atoi(attr->value()) : 0;
        attr = glow->first_attribute("y");
        info.y = attr ? std::atoi(attr->value()) : 0;
        attr = glow->first_attribute("dir");
        const std::string dir = attr ? std::string(attr->value(), attr->value_size()) : std::string();
        // The comparison is exact, so a value other than these three words, such as "left", also
        // ends as 2, up.
        info.direction = dir == "LEFT" ? 3 : dir == "DOWN" ? 0 : dir == "RIGHT" ? 1 : 2;
        // A later layout of the same name replaces the earlier one. Layout "engines" is stored as
        // "room_engines", the name the constructor asks for.
        glowInfo["room_" + std::string(nameAttr->value(), nameAttr->value_size())] = info;
    }
}

const ComputerGlowInfo *ShipSystem::GetGlowInfoForImage(const std::string &imageName)
{
    std::vector<char> text;
    // Entries are added or replaced, not cleared first, so when the document cannot be loaded the
    // ones read earlier still answer.
    if (LoadDataDocument(rooms_document, text)) ReadGlowInfo(text.data());
    auto found = glowInfo.find(imageName);
    return found == glowInfo.end() ? nullptr : &found->second;
}

void ShipSystem::SetFloorImage(const std::string &imageName)
{
    // An empty name keeps the present floor image.
    if (imageName.empty()) return;
    interiorImageName = imageName;
    // The old primitives must be freed before their pointers are overwritten below.
    ClearFloorPrimitives();
    interiorImage = ImagePrimitive("ship/interior/" + imageName + ".png", roomShape.x, roomShape.y, 0, 0.75f);
    const ComputerGlowInfo *glow = GetGlowInfoForImage(imageName);
    // A system without a crew bonus has no console to light, so the floor alone is made and the
    // glow pointers stay null.
    if (!bBoostable || !glow) return;

    const std::string base = "ship/interior/" + glow->name;
    GL_Texture *on = ResourceControl::GlobalResources.GetImageId(base + "1.png");
    // Without a texture the size counts as 1 by 1, which makes the turn shift below 0.
    const int w = on ? on->width_ : 1;
    const int h = on ? on->height_ : 1;
    // A turned image turns about its centre: a quarter turn of a w by h image
    // needs this shift to keep its corner where an upright one would be.
    const float c = static_cast<float>(w - h) * 0.5f;
    const int bx = roomShape.x + glow->x;
    const int by = roomShape.y + glow->y;
    int x = bx;
    int y = by;
    int rotation = 0;
    switch (glow->direction) {
    case 1:
        rotation = 90;
        // For a 40 by 20 image c is 10: moved 10 left and 10 down, then turned about its centre,
        // its corner lands on (bx, by) again.
        x = static_cast<int>(static_cast<float>(bx) - c);
        y = static_cast<int>(static_cast<float>(by) + c);
        break;
    case 3:
        rotation = 270;
        x = static_cast<int>(static_cast<float>(bx) - c);
        y = static_cast<int>(static_cast<float>(by) + c);
        break;
    // A half turn keeps width and height in place, so no shift is needed.
    case 0: rotation = 180; break;
    default: break;
    }
    // The file numbers 1, 2 and 3 are the computer levels that OnRenderFloor picks between.
    interiorImageOn = ImagePrimitive(base + "1.png", x, y, rotation, 0.75f);
    interiorImageManned = ImagePrimitive(base + "2.png", x, y, rotation, 0.75f);
    interiorImageMannedFancy = ImagePrimitive(base + "3.png", x, y, rotation, 0.75f);
}

int ShipSystem::ChooseComputerLevel()
{
    if (!bBoostable) return -1;
    // Sensors and doors give a level and no skill bonus, so their console stays at 0 here.
    if (bLevelBoostable) return 0;
    const bool healthy = healthState.first == healthState.second;
    if (!healthy) return 0;
    const bool blocked = BlockedBoosted(true);
    // Levels 2 and 3 need crew of that skill at work. With crew of skill 3 and a fire in the room
    // the system is blocked, and the result is 0.
    if (bManned && !blocked) {
        if (iActiveManned == 3) return 3;
        if (iActiveManned == 2) return 2;
    }
    // An unblocked console glows at level 1 even when nobody stands at it.
    return blocked ? 0 : 1;
}

void ShipSystem::OnRenderFloor()
{
    // Stored before the ship test, so the field is up to date for ships whose floor is not drawn
    // here too.
    computerLevel = ChooseComputerLevel();
    if (iShipId != 0) {
        // On these ships manned, undamaged doors report 1, which ChooseComputerLevel would give as
        // 0.
        if (iSystemType == SYSTEM_DOORS && bManned && bBoostable && healthState.first == healthState.second)
            computerLevel = 1;
        return;
    }
    // The floor goes first and the glow over it; levels 0 and -1 show the bare floor.
    CSurface::GL_RenderPrimitive(interiorImage);
    if (computerLevel == 3) {
        CSurface::GL_RenderPrimitive(interiorImageMannedFancy);
    } else if (computerLevel == 2) {
        CSurface::GL_RenderPrimitive(interiorImageManned);
    } else if (computerLevel == 1) {
        CSurface::GL_RenderPrimitive(interiorImageOn);
    }
}

void ShipSystem::OnRenderEffects()
{
    // Shown while a hacking pulse runs in the medical bay. OnLoop keeps the animations moving in
    // the meantime, so they do not start afresh at each pulse.
    if (iSystemType != SYSTEM_MEDBAY || !(iHackEffect > 1 && bUnderAttack)) return;
    for (Animation &effect : damagingEffects) effect.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
}

/*-------------------------------- Room icon --------------------------------*/

GL_Color ShipSystem::GetRoomIconColor()
{
    // In the other half of the flash a locked system falls through to its health colour, so the
    // icon blinks between the two.
    if (GetLocked() && flashTracker.GetAlphaLevel(false) > 0.5f) return COLOR_BLUE_ION;
    // Must come before the damaged test, which a health of 0 would normally pass as well.
    if (healthState.first == 0) return Pick(COLOR_RED_PLAIN, COLOR_CB_RED);
    if (healthState.first < healthState.second) return Pick(COLOR_ORANGE, COLOR_CB_ORANGE);
    return COLOR_GRAY;
}

GL_Color ShipSystem::GetRoomIconBorder()
{
    // An active hack gives a steady border. An attack without effect blinks, in the half of the
    // flash opposite to the lock's blue, and a selection shows in between.
    if (iHackEffect > 0 || (bUnderAttack && flashTracker.GetAlphaLevel(false) < 0.5f)) return COLOR_PURPLE_HACKING;
    if (selectedState == STATE_SELECTED) return COLOR_YELLOW;
    return GL_Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void ShipSystem::OnRender()
{
    // GetIconStatus reads the same tracker, so the room icon and the panel icon flash together.
    flashTracker.Update();
    CSurface::GL_RenderPrimitiveWithColor(iconPrimitive, Unit(GetRoomIconColor()));
    const GL_Color border = GetRoomIconBorder();
    // The alpha of 0 from GetRoomIconBorder means no border, not a transparent one to draw.
    if (border.a > 0.0f) CSurface::GL_RenderPrimitiveWithColor(iconBorderPrimitive, Unit(border));
}

/*-------------------------------- Panel icon -------------------------------*/

GL_Primitive *ShipSystem::GetSystemPrimitive(int status, bool, bool selected)
{
    // Keeps a status outside the five icon rows from reading past the array.
    if (status < 0 || status > 4) return nullptr;
    return iconPrimitives[status][selected ? 1 : 0][Settings::GetColorblind() ? 1 : 0];
}

int ShipSystem::GetIconStatus(int forceColor)
{
    if (forceColor == 0) return STATUS_ACTIVE;
    if (forceColor == 1) return STATUS_INACTIVE;
    // The order is the priority: the lock shows through for half of the flash, then destroyed,
    // damaged, and last powered or not.
    if (GetLocked() && flashTracker.GetAlphaLevel(false) > 0.5f) return STATUS_IONED;
    if (healthState.first == 0) return STATUS_DESTROYED;
    if (healthState.first < healthState.second) return STATUS_DAMAGED;
    return GetEffectivePower() > 0 ? STATUS_ACTIVE : STATUS_INACTIVE;
}

void ShipSystem::RenderSystemSymbol(bool, int forceColor)
{
    // A forced colour also switches the selected look off, so the icon is then drawn once from the
    // unselected set.
    const bool selected = forceColor < 0 && selectedState == STATE_SELECTED;
    GL_Primitive *icon = GetSystemPrimitive(GetIconStatus(forceColor), false, selected);
    // Drawn over itself to look brighter.
    const int times = selected ? 3 : 1;
    for (int i = 0; i < times; ++i) CSurface::GL_RenderPrimitive(icon);
}

/*------------------------------- Power column ------------------------------*/

PowerBarLook ShipSystem::GetPowerBarLook(int bar, bool flash)
{
    PowerBarLook look;
    const int level = powerState.second;
    const int reactor = powerState.first;
    // The index of the first damaged bar: the level less the bars missing from health, the same
    // sum as in UsableBars without the loss.
    const int healthy = healthState.first + level - healthState.second;
    // Limits take bars from the top. On an undamaged level 4, a loss of 1 marks bar 3 and a cap of
    // 2 marks bars 2 and 3.
    const bool lost = bar >= GetPowerCap() || bar >= level - iTempPowerLoss;
    const bool selected = selectedState == STATE_SELECTED;

    // The blue and red glows below belong to lost and damaged bars, which this test leaves out, so
    // they do not compete with the white one.
    if (bar < healthy && !lost && selected && iHackEffect < 2) look.glow = PowerBarLook::GLOW_WHITE;

    // A flash hides the state of the bar: filled and uncoloured, whatever its power or damage.
    if (flash) {
        look.image = PowerBarLook::NORMAL;
    } else if (bar < reactor) {
        look.image = PowerBarLook::NORMAL;
        // A hacking pulse hides a lock, and a lock hides the normal colour.
        if (iHackEffect > 1) {
            look.color = COLOR_PURPLE_HACKING;
        } else if (iLockCount == -1) {
            look.color = COLOR_WHITE;
        } else if (iLockCount > 0) {
            look.color = COLOR_BLUE_ION;
        } else {
            look.color = Pick(COLOR_GREEN, COLOR_CB_WHITE);
        }
    } else if (bar < reactor + iBatteryPower) {
        look.image = PowerBarLook::BATTERY;
        look.color = Pick(COLOR_GREEN, COLOR_CB_WHITE);
        look.frameColor = battery_frame;
    } else if (bar < reactor + iBatteryPower + iBonusPower) {
        look.image = PowerBarLook::NORMAL;
        look.color = bonus_colour;
    } else if (bar < healthy && lost) {
        if (selected) look.glow = PowerBarLook::GLOW_BLUE;
        look.image = PowerBarLook::DAMAGED;
        look.color = lost_colour;
    } else if (bar < healthy) {
        look.image = PowerBarLook::EMPTY;
    } else {
        if (selected) look.glow = PowerBarLook::GLOW_RED;
        look.image = PowerBarLook::DAMAGED;
        look.color = Pick(COLOR_RED, COLOR_CB_RED);
        // Repair restores the lowest damaged bar first, so progress shows on that one alone; 40 of
        // 100 covers 0.4 of its width.
        if (bar == healthy && fRepairOverTime > 0.0f) look.repairFraction = fRepairOverTime / 100.0f;
    }
    // Damage takes the highest healthy bar next. With 3 healthy bars and 25 of 100 done, bar 2
    // shows 0.25. It applies on top of the look chosen above.
    if (fDamageOverTime > 0.0f && bar == healthy - 1) look.damageFraction = fDamageOverTime / 100.0f;
    return look;
}

// Draws the bars upwards from y, then stacks the marks above them. The variable top climbs past
// each mark that is shown, so the marks close up when one is absent, and it ends as the result.
int ShipSystem::RenderPowerBoxes(int x, int y, int width, int height, int gap, int heightMod, bool flash)
{
    const bool shieldGap = iSystemType == SYSTEM_SHIELDS;
    SystemControl::PowerBars *bars = SystemControl::GetPowerBars(width, height, gap, shieldGap);
    // Centres the column in a 64 pixel slot: a width of 28 starts 18 pixels in.
    const float colX = static_cast<float>(x + (64 - width) / 2);
    const float colY = static_cast<float>(y - gap + 10);
    // Bounds the index into the cached bars; a level above 30 shows 30.
    const int level = std::min(powerState.second, 30);

    // The bars share one texture: those drawn one after another are drawn
    // as one, at the column's place where the cache put them.
    static std::vector<GL_PrimitiveDraw> &pending = *new std::vector<GL_PrimitiveDraw>;
    // The list is kept between calls to reuse its storage, so it has to start empty.
    pending.clear();
    auto drawPending = [&] {
        DrawAt(pending, colX, colY);
        pending.clear();
    };
    for (int i = 0; i < level; ++i) {
        const PowerBarLook look = GetPowerBarLook(i, flash);
        const float barY = colY + static_cast<float>(BarOffset(i, height, gap, shieldGap));
        // Flushing here draws the lower bars first, so the glow lies over them but under its own
        // bar, which is queued afterwards.
        if (look.glow != PowerBarLook::GLOW_NONE) drawPending();
        if (look.glow == PowerBarLook::GLOW_WHITE) {
            // Drawn twice to make the white glow stronger.
            DrawAt(glowWhite, colX, barY, COLOR_WHITE);
            DrawAt(glowWhite, colX, barY, COLOR_WHITE);
        } else if (look.glow == PowerBarLook::GLOW_BLUE) {
            DrawAt(glowBlue, colX, barY, COLOR_WHITE);
        } else if (look.glow == PowerBarLook::GLOW_RED) {
            DrawAt(glowRed, colX, barY, COLOR_WHITE);
        }
        // The cached bars are placed at their height already.
        switch (look.image) {
        case PowerBarLook::NORMAL: pending.push_back({bars->normal[i], Unit(look.color)}); break;
        case PowerBarLook::BATTERY:
            // Two draws for one bar: the small fill first, then the empty image as its frame.
            pending.push_back({bars->tiny[i], Unit(look.color)});
            pending.push_back({bars->empty[i], Unit(look.frameColor)});
            break;
        case PowerBarLook::EMPTY: pending.push_back({bars->empty[i], Unit(look.color)}); break;
        default: pending.push_back({bars->damaged[i], Unit(look.color)}); break;
        }
        // The bar itself may still be queued and must reach the screen before the progress is
        // painted over it.
        if (look.repairFraction > 0.0f || look.damageFraction > 0.0f) drawPending();
        if (look.repairFraction > 0.0f) {
            // Repair grows from the right edge: at 0.25 of a width of 28 the strip is 7 wide and
            // starts 21 pixels in.
            const float w = look.repairFraction * static_cast<float>(width);
            CSurface::GL_DrawRect(colX + (1.0f - look.repairFraction) * static_cast<float>(width), barY, w,
                                  static_cast<float>(height), Unit(repair_colour));
        }
        if (look.damageFraction > 0.0f) {
            // The rectangle stays at its own origin and the matrix moves it to the bar, so damage
            // grows from the left edge.
            partialDamageRect.SetPosition(0, 0);
            partialDamageRect.SetSize(static_cast<int>(look.damageFraction * static_cast<float>(width)), height);
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(colX, barY);
            partialDamageRect.OnRender(Unit(COLOR_RED));
            CSurface::GL_PopMatrix();
        }
    }

    // Draws the bars queued since the last flush; without it a column with no glow or progress
    // would not appear.
    drawPending();

    const float bottom = colY + static_cast<float>(height);
    // The place where one more bar would stand, from which the marks start.
    float top = colY + static_cast<float>(BarOffset(level, height, gap, shieldGap));

    // Manning.
    if (bBoostable && !BlockedBoosted(!bLevelBoostable)) {
        const bool fullyManned = bManned && bBoostable && healthState.first == healthState.second;
        if (bLevelBoostable) {
            // Unmanned sensors of level 2 with a cap of 2 pass the test above but are blocked once
            // the cap counts, which selects the ion image.
            GL_Primitive *marker = fullyManned ? manningBarOn : BlockedBoosted(true) ? manningBarIon : manningBarOff;
            DrawAt(marker, colX, top, COLOR_WHITE);
            // This mark stands for an extra level and takes the space of one bar.
            top -= static_cast<float>(height + gap);
        } else {
            // Levels 1 to 3 pick white, green and yellow; nobody at work gives the bare outline.
            const int skill = healthState.first == healthState.second && bManned ? iActiveManned : 0;
            GL_Primitive *marker = skill == 1   ? manningWhite
                                   : skill == 2 ? manningGreen
                                   : skill == 3 ? manningYellow
                                                : manningOutline;
            DrawAt(marker, colX, top, COLOR_WHITE);
            top -= skill >= 2 ? 24.0f : 16.0f;
        }
    }
    if (heightMod > 0) top -= static_cast<float>(heightMod);

    // Lock or pulse.
    if (iLockCount > 0 || iLockCount == -1 || iHackEffect >= 2) {
        // Starts from a timed ion lock. A lock of -1 turns it white, and a hacking pulse overrides
        // both.
        GL_Primitive *icon = lockBlue;
        GL_Color colour = COLOR_BLUE_ION;
        if (iLockCount == -1) {
            icon = lockWhite;
            colour = COLOR_WHITE;
        }
        if (bUnderAttack && iHackEffect > 1) {
            icon = lockHack;
            colour = COLOR_PURPLE_HACKING;
        }
        // A gap of 2 gives a margin of 3 on each side. The frame runs from bottom to the present
        // top, so it takes in the manning mark and the heightMod space.
        const int margin = gap / 2 + 2;
        lockOutline.SetThickness(2);
        lockOutline.SetPosition(static_cast<int>(colX) - margin, static_cast<int>(top) - margin);
        lockOutline.SetSize(width + 2 * margin, static_cast<int>(bottom - top) + 2 * margin);
        lockOutline.OnRender(Unit(colour));
        top -= static_cast<float>(margin);
        // During a hacking pulse the next block draws the hack icon, so a lock icon here would add
        // a second mark.
        if (!(bUnderAttack && iHackEffect >= 2)) {
            DrawAt(icon, colX, top, colour);
            top -= 21.0f;
        }
    }
    // Also covers a hack effect of 1, which has no frame.
    if (iHackEffect > 0 && bUnderAttack) {
        DrawAt(lockHack, colX, top, COLOR_PURPLE_HACKING);
        top -= 22.0f;
    }
    // Intruders show once their damage has begun and until the system is destroyed.
    if (bOccupied && fDamageOverTime != 0.0f && !CompletelyDestroyed()) {
        DrawAt(sabotageImage, colX, top, COLOR_WHITE);
        top -= 24.0f;
    }
    if (bOnFire) {
        DrawAt(fireImage, colX, top, COLOR_WHITE);
        top -= 22.0f;
    }
    // Leaves 20 pixels of space above the highest mark.
    return static_cast<int>(top) - 20;
}

int ShipSystem::RenderPowerBoxesPlain(int x, int y, int width, int height, int gap, int current, int temp, int max)
{
    SystemControl::PowerBars *bars = SystemControl::GetPowerBars(width, height, gap, false);
    const float colX = static_cast<float>(x + (64 - width) / 2);
    const float colY = static_cast<float>(y - gap + 10);
    const int shown = std::min(max, 30);
    static std::vector<GL_PrimitiveDraw> &column = *new std::vector<GL_PrimitiveDraw>;
    column.clear();
    for (int i = 0; i < shown; ++i) {
        GL_Color colour = i < current ? Pick(COLOR_GREEN, COLOR_CB_WHITE) : plain_extra;
        // With current 2, temp 1 and max 4, bars 0 and 1 are powered, bar 2 is solid yellow and
        // bar 3 is yellow at a quarter of the opacity.
        if (i >= current) colour.a = i < current + temp ? 1.0f : 0.25f;
        column.push_back({bars->normal[i], Unit(colour)});
    }
    DrawAt(column, colX, colY);
    // With y 100, height 6, gap 2 and max 4 this gives 100 - 10 - 32 = 58.
    return y - 10 - max * (height + gap);
}

/*---------------------------------- Texts ----------------------------------*/

std::string ShipSystem::GetLevelDescription(int systemId, int level, bool tooltip)
{
    TextLibrary &lib = Globals::Library;
    // Levels count from 0 here, so a negative one asks for the text of a system without power;
    // systems not listed have no such text.
    if (level < 0) {
        switch (systemId) {
        case SYSTEM_SHIELDS: return lib.GetText("shields_off");
        case SYSTEM_ENGINES: return lib.GetText("engine_off");
        case SYSTEM_OXYGEN: return lib.GetText("oxygen_off");
        case SYSTEM_WEAPONS: return lib.GetText("weapons_off");
        case SYSTEM_DRONES: return lib.GetText("drones_off");
        case SYSTEM_MEDBAY: return lib.GetText("medbay_off");
        case SYSTEM_PILOT: return lib.GetText("pilot_off");
        case SYSTEM_SENSORS: return lib.GetText("sensors_off");
        case SYSTEM_DOORS: return lib.GetText("doors_off");
        case SYSTEM_ARTILLERY: return lib.GetText("artillery_off");
        case SYSTEM_CLONEBAY: return lib.GetText("clone_off");
        default: return std::string();
        }
    }
    const int n = level;
    switch (systemId) {
    // A layer takes two bars, so text exists for the second bar of a pair: n 1 reads "shields_0",
    // n 3 reads "shields_1", and even n gives an empty string.
    case SYSTEM_SHIELDS: return n % 2 == 1 ? lib.GetText("shields_" + std::to_string(n / 2)) : std::string();
    // The dodge table counts from 1, hence n + 1. For n 2 the text gets 15 and "1.5".
    case SYSTEM_ENGINES: return lib.FormatText("engine", GetEngineDodgeFactor(n + 1), Number(1.0f + 0.25f * n));
    // The first level is a case of its own, since 3 * n would give 0; the next two give 3 and 6.
    case SYSTEM_OXYGEN: return lib.FormatText("oxygen_on", n == 0 ? 1 : 3 * n);
    case SYSTEM_WEAPONS:
    case SYSTEM_DRONES: return lib.GetText("system_power");
    case SYSTEM_MEDBAY: return lib.FormatText("medbay_healing", n == 1 ? "1.5" : n == 2 ? "3" : "1");
    case SYSTEM_PILOT: return lib.GetText("pilot_" + std::to_string(n + 1));
    case SYSTEM_SENSORS: return lib.GetText("sensor_" + std::to_string(n + 1));
    case SYSTEM_DOORS: return lib.GetText("door_" + std::to_string(n + 1));
    // The time falls by 5 a level: 20, 15, 10. A level beyond the third gets 20 again.
    case SYSTEM_TELEPORTER: return lib.FormatText("teleporter_on", n == 1 ? 15 : n == 2 ? 10 : 20);
    case SYSTEM_CLOAKING: return lib.FormatText("cloak", 5 * n + 5);
    case SYSTEM_ARTILLERY: return lib.GetText("artillery_" + std::to_string(n + 1));
    case SYSTEM_BATTERY: return lib.FormatText("battery_power", 2 * n + 2);
    case SYSTEM_CLONEBAY: {
        // CloneSystem counts levels from 1. The tooltip has the time alone; the full text adds the
        // health value for a jump.
        const std::string time = Number(CloneSystem::GetCloneTime(n + 1));
        if (tooltip) return lib.FormatText("clone", time);
        return lib.FormatText("clone_full", time, CloneSystem::GetJumpHealth(n + 1));
    }
    case SYSTEM_MIND: return lib.GetText("mind_" + std::to_string(n + 1));
    case SYSTEM_HACKING: return lib.FormatText("hacking_duration", HackingSystem::GetPulseTimer(n + 1));
    default: return std::string();
    }
}

std::string ShipSystem::GetMannedDescription(int skillId, int level)
{
    TextLibrary &lib = Globals::Library;
    // The bonus has two forms: skills 0 and 1 use it as a plain number, while 2 and 3 treat it as
    // a factor around 1.
    const float b = getSkillBonus(skillId, level);
    switch (skillId) {
    case 0: return lib.FormatText("pilot_skill", static_cast<int>(b));
    case 1: return lib.FormatText("engine_skill", static_cast<int>(b));
    case 2: return lib.FormatText("shield_skill", static_cast<int>(std::lround((b - 1.0f) * 100.0f)));
    // This factor lies below 1, so the order is turned round. Rounding is needed because 0.85
    // gives slightly less than 15 in float, which a plain cast would cut to 14.
    case 3: return lib.FormatText("weapon_skill", static_cast<int>(std::lround((1.0f - b) * 100.0f)));
    default: return std::string();
    }
}
