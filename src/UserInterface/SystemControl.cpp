/*
 * Draws and drives a ship's power panel: a reactor column, its wiring, and rows of system and
 * sub-system boxes, which it owns. Once a ship and a combat control are linked, CreateSystemBoxes
 * fills sysBoxes, and the order of that list decides which neighbours are wired together, which
 * hotkey works which box and which box is offered a touch first. OnLoop rebuilds the list when the
 * ship gains a system; OnRender runs once per layer. Boxes live in panel coordinates, so pointer
 * positions are shifted by position before they are handed on. Bar images come from a cache shared
 * by the whole program.
 */
#include "UserInterface/SystemControl.h"

#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/NewSystemBoxes.h"
#include "UserInterface/SystemBox.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/WarningMessage.h"
#include "Utilities/freetype.h"

#include <quarn/texture.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>


namespace {

// Outline of a free battery bar and the cross of a lost bar, 0..255.
constexpr GL_Color BATTERY_OUTLINE(230, 110, 30, 1);
constexpr GL_Color LOST_BAR(40, 210, 230, 1);
constexpr GL_Color PLAIN(1, 1, 1, 1);

// The setting is read on each call, so a change of colour-blind mode shows at the next draw.
GL_Color PoweredColor() { return ScaledColor(Settings::settings.colorblind ? COLOR_CB_WHITE : COLOR_GREEN); }

// Never destroyed: the bars it hands out are drawn until the program ends.
PowerBarCache &powerBarCache = *new PowerBarCache;

GL_Primitive *PackageImage(const std::string &name, int x, int y)
{
    return ResourceControl::GlobalResources.CreateImagePrimitive(name, x, y, 0, PLAIN, 1.0f, false);
}

// Takes the pointer by reference and nulls it, so that a slot can be emptied and filled again, as
// OnInit and UpdateSubSystemBox do on repeated calls.
void Destroy(GL_Primitive *&primitive)
{
    CSurface::GL_DestroyPrimitive(primitive);
    primitive = nullptr;
}

// A box without a system counts as needing no power, so RenderPowerBar leads no wire to it.
bool NeedsPower(SystemBox *box) { return box->pSystem && box->pSystem->GetNeedsPower(); }

// The image behind the sub-system boxes, its three joints widened by
// `spacing` pixels each so that a long label fits.
GL_Primitive *WidenedSubSystemBox(int x, int y, int spacing)
{
    const std::string name = "box_subsystems4.png";
    if (spacing == 0) return PackageImage(name, x, y);
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
    // The strips are divided by the texture's width below, so a missing or empty texture gives no
    // image at all.
    if (!tex || tex->width_ <= 0) return nullptr;
    const float w = float(tex->width_);
    const float h = float(tex->height_);
    // (first column, columns taken, width drawn)
    const int strips[7][3] = {{0, 43, 43},  {43, 1, spacing + 1}, {44, 35, 35},  {79, 1, spacing + 1},
                              {80, 42, 42}, {122, 1, spacing + 1}, {123, 47, 47}};
    std::vector<GL_TexVertex> vertices;
    float at = float(x);
    // The three one-column strips stretch while the four between them keep their width. The strips
    // cover 170 columns, so a spacing of 10 draws 200 pixels, with each joint 11 wide. Every strip
    // starts where the one before it ended.
    for (const auto &s : strips) {
        CSurface::AddTexVertices(vertices, at, float(y), float(s[2]), h, float(s[0]) / w, float(s[0] + s[1]) / w,
                                 0.0f, 1.0f);
        at += float(s[2]);
    }
    return CSurface::GL_CreateMultiImagePrimitive(tex, vertices, PLAIN);
}

}  // namespace

Point SystemControl::base_position;
Point SystemControl::weapon_position;
Point SystemControl::drone_position;

uint32_t PowerBarHash::operator()(const PowerBarKey &key) const
{
    // The fields are the ones operator== compares, so equal keys hash alike. A field added to the
    // key belongs in both places.
    uint32_t h = 0;
    for (uint32_t x : {uint32_t(key.useShieldGap ? 1 : 0), uint32_t(key.gap), uint32_t(key.height),
                       uint32_t(key.width)}) {
        h = x ^ (h + 0x9e3779b9u + (x << 6) + (x >> 2));
    }
    return h;
}

/*-------------------------------- Bar images --------------------------------*/

SystemControl::PowerBars *SystemControl::GetPowerBars(int width, int height, int gap, bool useShieldGap)
{
    const PowerBarKey key{width, height, gap, useShieldGap};
    auto found = powerBarCache.find(key);
    // Pointers to unordered_map entries survive later insertions and rehashing, so a caller may
    // hold this set while other geometries are added.
    if (found != powerBarCache.end()) return &found->second;
    PowerBars &bars = powerBarCache[key];

    // The border is the outline's thickness and, doubled, the inset of the tiny bar. A 28 by 7 bar
    // has a border of 1, which leaves a core of 24 by 3. Both sides must be larger than four
    // borders for that core to have any size.
    const int border = height == 12 ? 2 : 1;
    const uint32_t white = 0xffffffffu;
    // The texture stacks three bands of `height` rows: solid, outline, and outline with a
    // diagonal. All are white, so the colour given at draw time decides how a bar looks.
    std::vector<uint32_t> pixels(size_t(width) * 3 * height, 0u);
    auto set = [&](int x, int row) { pixels[size_t(row) * width + x] = white; };
    for (int row = 0; row < height; row++) {
        for (int x = 0; x < width; x++) set(x, row);
    }
    for (int band = 1; band <= 2; band++) {
        for (int row = 0; row < height; row++) {
            for (int x = 0; x < width; x++) {
                const bool edge = row < border || row >= height - border || x < border || x >= width - border;
                if (edge) set(x, band * height + row);
            }
        }
    }
    for (int x = 0; x < width; x++) {
        // A one-pixel-wide bar has no slope: its diagonal is the bottom-left pixel.
        int row = height - 1;
        // The diagonal climbs from bottom left to top right: at 28 by 7, x = 0 gives row 6 and x =
        // 27 gives row 0. The test also keeps width - 1 from being a zero divisor.
        if (width > 1) {
            const float along = 1.0f - float(x) / float(width - 1);
            row = int(std::round(along * float(height - 1)));
        }
        set(x, 2 * height + row);
    }

    const int id = texture_create_with_data(width, 3 * height, pixels.data(), TEX_FORMAT_RGBA8888, width, 0, 0);
    texture_set_repeat(id, 0, 0);

    const float third = 1.0f / 3.0f;
    const float smallW = float(width - 4 * border);
    const float smallH = float(height - 4 * border);
    // Four views of the same texture, each given as a start and a size in fractions of it. The
    // bands start at 0, 1/3 and 2/3; the small view is a corner of the solid band.
    GL_Texture *normal = new GL_Texture(id, width, 3 * height, 0.0f, 0.0f, 1.0f, third);
    GL_Texture *small =
        new GL_Texture(id, width, 3 * height, 0.0f, 0.0f, smallW / float(width), smallH / float(3 * height));
    GL_Texture *empty = new GL_Texture(id, width, 3 * height, 0.0f, third, 1.0f, third);
    GL_Texture *damaged = new GL_Texture(id, width, 3 * height, 0.0f, 2.0f / 3.0f, 1.0f, third);

    const float w = float(width);
    const float h = float(height);
    int y = 0;
    for (int level = 0; level < MAX_POWER_LEVEL; level++) {
        const float fy = float(y);
        bars.normal[level] = CSurface::GL_CreatePixelImagePrimitive(normal, 0.0f, fy, w, h, 0.0f, PLAIN, false);
        bars.tiny[level] = CSurface::GL_CreatePixelImagePrimitive(small, float(2 * border), fy + float(2 * border),
                                                                  smallW, smallH, 0.0f, PLAIN, false);
        bars.empty[level] = CSurface::GL_CreatePixelImagePrimitive(empty, 0.0f, fy, w, h, 0.0f, PLAIN, false);
        bars.damaged[level] = CSurface::GL_CreatePixelImagePrimitive(damaged, 0.0f, fy, w, h, 0.0f, PLAIN, false);
        // Stacks grow upwards, so y falls: bars 7 high with a gap of 2 stand at 0, -9, -18. With
        // useShieldGap every second bar adds two more gaps, which gives 0, -9, -22, -31.
        y -= height + gap;
        if (useShieldGap && level % 2 == 1) y -= 2 * gap;
    }
    return &bars;
}

void SystemControl::ForgetPowerBarsForTest()
{
    // Kept, like the cache itself: whoever holds a bar may still draw it.
    PowerBarCache *forgotten = new PowerBarCache;
    // A swap hands over the map's entries without copying them, so PowerBars pointers given out
    // earlier still point at live entries, and powerBarCache is left empty.
    forgotten->swap(powerBarCache);
    static std::vector<PowerBarCache *> &kept = *new std::vector<PowerBarCache *>;
    kept.push_back(forgotten);
}

int SystemControl::RenderBars(Point at, std::pair<int, int> power, bool ignoreStatus, bool flash)
{
    PowerBars *bars = ignoreStatus ? GetPowerBars(28, 5, 2, false) : GetPowerBars(28, 7, 2, false);
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    const int max = reactor->GetMaxPower();
    // power.second counts ordinary bars plus battery capacity, so whatever exceeds the reactor's
    // maximum and that capacity is lost. With a maximum of 8, no battery and power (5, 10), loss
    // is 2: bars 0 to 2 are lit, 3 to 7 are empty, and 8 and 9 show the damaged image.
    const int loss = power.second - max - reactor->batteryPower.second;
    const GL_Color powered = PoweredColor();
    const GL_Color lit = flash ? PLAIN : powered;

    // The bars share one texture: the column is drawn as one.
    static std::vector<GL_PrimitiveDraw> &column = *new std::vector<GL_PrimitiveDraw>;
    column.clear();
    const std::pair<int, int> battery = reactor->batteryPower;
    // flashBatteryPower says how long the battery bars blink and flashTracker sets the rhythm:
    // they are white while its progress is past 0.5.
    const bool blink =
        flashBatteryPower.Running() && flashTracker.Progress(-1.0f) > 0.5f && !Settings::settings.colorblind;
    // Each cached set holds MAX_POWER_LEVEL bars, so a larger total has to be cut here or the loop
    // would index past the arrays.
    const int count = std::min(power.second, int(MAX_POWER_LEVEL));
    for (int i = 0; i < count; i++) {
        // Unspent battery power takes the lowest bars: a battery pair of (1, 2) turns bar 0 into a
        // small core inside an orange outline. power.first includes these bars, so the test for
        // ordinary lit bars can go on counting from the same i.
        if (i < battery.second - battery.first) {
            column.push_back({bars->tiny[i], blink ? ScaledColor(COLOR_WHITE) : powered});
            column.push_back({bars->empty[i], ScaledColor(BATTERY_OUTLINE)});
        } else if (ignoreStatus) {
            column.push_back({bars->normal[i], lit});
        } else if (i >= max + battery.second) {
            column.push_back({bars->damaged[i], ScaledColor(LOST_BAR)});
        } else if (i + loss < power.first) {
            column.push_back({bars->normal[i], lit});
        } else {
            column.push_back({bars->empty[i], PLAIN});
        }
    }
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(at.x), float(at.y));
    CSurface::GL_RenderPrimitivesWithColors(column);
    CSurface::GL_PopMatrix();
    // 7 and 9 are bar height plus gap of the two geometries chosen at the top, 5 + 2 and 7 + 2,
    // and must change along with them.
    return power.second * (ignoreStatus ? 7 : 9);
}

/*---------------------------------- Set-up ----------------------------------*/

SystemControl::SystemControl() { flashTracker.Start(0.0f); }

// Bar images are left alone here, because they belong to the shared cache and not to the panel.
SystemControl::~SystemControl()
{
    for (GL_Primitive **p : {&wiresImage, &wiresMask, &noButton, &button, &noButton_cap, &button_cap, &drone,
                             &drone3, &drone2, &sub_box}) {
        Destroy(*p);
    }
    delete notEnoughPower;
}

void SystemControl::OnInit(Point pos)
{
    position = base_position = pos;
    // OnInit may run again, so the old warning goes first, just as each image slot is emptied
    // before loading. Until the first call the pointer is null, which is why OnLoop and
    // RenderPowerBar test it.
    delete notEnoughPower;
    notEnoughPower = new WarningMessage();
    notEnoughPower->InitText(TextString("warning_no_power"), Point(6, 0), 2.31f, COLOR_BUTTON_ON, false, true);
    systemPowerPosition = Point(12, 304);
    subSystemPosition = Point(1015, 251);

    const struct {
        GL_Primitive **slot;
        const char *name;
        Point at;
    } images[] = {
        {&wiresImage, "wireUI/wire_full.png", Point(33, 15)},
        {&wiresMask, "wire_left_mask.png", Point(36, 49)},
        {&noButton, "wireUI/wire_36.png", Point(31, 31)},
        {&button, "wireUI/wire_54.png", Point(31, 31)},
        {&noButton_cap, "wireUI/wire_36_cap.png", Point(31, 31)},
        {&button_cap, "wireUI/wire_54_cap.png", Point(31, 31)},
        {&drone, "wireUI/wire_456_cap.png", Point(31, 31)},
        {&drone3, "wireUI/wire_456_3weapon_cap.png", Point(31, 31)},
        {&drone2, "wireUI/wire_456_2weapon_cap.png", Point(31, 31)},
    };
    for (const auto &image : images) {
        Destroy(*image.slot);
        *image.slot = PackageImage(image.name, image.at.x, image.at.y);
    }
    // The sub-system image and the boxes are placed from the positions set above, so a ship linked
    // earlier needs them built again.
    if (shipManager) UpdateSubSystemBox();
}

int SystemControl::GetHeight() { return 328; }

void SystemControl::LinkShip(ShipManager *ship)
{
    shipManager = ship;
    // This builds the boxes only if a combat control is already linked, and LinkCombat builds them
    // itself, so the two links may come in either order.
    if (shipManager) UpdateSubSystemBox();
}

void SystemControl::LinkCombat(CombatControl *combat)
{
    combatControl = combat;
    CreateSystemBoxes();
}

void SystemControl::Restart() { CreateSystemBoxes(); }

void SystemControl::OnLanguageChange()
{
    if (shipManager) UpdateSubSystemBox();
}

void SystemControl::OnCleanup()
{
    // The panel owns its boxes. Pointers obtained from GetSystemBox become invalid here, and so at
    // every rebuild, since CreateSystemBoxes calls this before anything is laid out.
    for (SystemBox *box : sysBoxes) delete box;
    sysBoxes.clear();
}

void SystemControl::UpdateSubSystemBox()
{
    if (!shipManager) return;
    const std::string label = Globals::Library.GetText("subsystems_label");
    const int labelWidth = int(std::lround(freetype::easy_measurePrintLines(62, 0, 0, 999, label).x));
    // A label of up to 140 pixels fits as it is; the excess is shared among the three joints and
    // rounded down. A width of 170 gives 10 for each joint, while 142 still gives 0.
    sub_spacing = labelWidth <= 140 ? 0 : (labelWidth - 140) / 3;
    Destroy(sub_box);
    sub_box = WidenedSubSystemBox(subSystemPosition.x + 7, subSystemPosition.y + 34, sub_spacing);
    // The sub-system boxes are spaced by sub_spacing, so they must be laid out again to stay on
    // the new image.
    if (combatControl) CreateSystemBoxes();
}

void SystemControl::CreateSystemBoxes()
{
    // Reset before the ship is tested, so that a panel without a ship, or a ship without these
    // systems, does not keep an old position.
    weapon_position = Point(0, 0);
    drone_position = Point(0, 0);
    OnCleanup();
    SystemPower.x = 0;
    SystemPower.y = 273;
    if (!shipManager) return;
    ShipManager &ship = *shipManager;

    const int rowY = 269;
    // x runs 36 behind the next box, so the first one stands at 58. A step of 54 leaves 18 pixels
    // more before the next box; the same two numbers appear in the names of the wire images
    // RenderPowerBar lays between boxes.
    int x = 22;
    for (int id : {0, 1, 5, 13, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15}) {
        // Weapons and drones are held back because their boxes follow all the others in the row.
        if (id == SYSTEM_WEAPONS || id == SYSTEM_DRONES) continue;
        ShipSystem *sys = ship.GetSystem(id);
        if (!sys || !sys->GetNeedsPower()) continue;
        const Point at(x + 36, rowY);
        int step = 36;
        SystemBox *box = nullptr;
        switch (id) {
        case SYSTEM_TELEPORTER:
            box = new TeleportBox(at, ship.teleportSystem);
            step = 54;
            break;
        case SYSTEM_CLOAKING:
            box = new CloakingBox(at, ship.cloakSystem);
            step = 54;
            break;
        case SYSTEM_ARTILLERY:
            box = new ArtilleryBox(at, ship.artillerySystems.empty() ? nullptr : ship.artillerySystems[0]);
            break;
        case SYSTEM_CLONEBAY: box = new CloneBox(at, ship.cloneSystem); break;
        case SYSTEM_MIND:
            box = new MindBox(at, ship.mindSystem);
            step = 54;
            break;
        case SYSTEM_HACKING:
            box = new HackBox(at, ship.hackingSystem, shipManager);
            step = 54;
            break;
        default: box = new SystemBox(at, sys, true); break;
        }
        sysBoxes.push_back(box);
        x += step;
    }

    if (ShipSystem *weapons = ship.GetSystem(SYSTEM_WEAPONS)) {
        weapon_position = position + Point(x + 36, rowY);
        sysBoxes.push_back(new WeaponSystemBox(Point(x + 36, rowY), weapons,
                                               combatControl ? &combatControl->weapControl : nullptr));
        // The weapon box needs room according to its slots. After two systems with a step of 36, x
        // is 94: weapons stand at 130, and four slots put the drones at 94 + 472 = 566. The static
        // positions add `position` because they are screen coordinates, while the boxes get panel
        // coordinates.
        const int slots = ship.myBlueprint.weaponSlots;
        x += slots == 3 ? 375 : slots == 2 ? 278 : 472;
    }
    if (ShipSystem *drones = ship.GetSystem(SYSTEM_DRONES)) {
        drone_position = position + Point(x, rowY);
        sysBoxes.push_back(new SystemBox(Point(x, rowY), drones, true));
    }

    int sx = subSystemPosition.x;
    const int sy = subSystemPosition.y;
    for (int id : {SYSTEM_PILOT, SYSTEM_SENSORS, SYSTEM_DOORS, SYSTEM_BATTERY}) {
        if (ShipSystem *sys = ship.GetSystem(id)) {
            const Point at(sx, sy);
            if (id == SYSTEM_DOORS) {
                sysBoxes.push_back(new DoorBox(at, sys, shipManager));
            } else if (id == SYSTEM_BATTERY) {
                sysBoxes.push_back(new BatteryBox(at, ship.batterySystem));
            } else {
                sysBoxes.push_back(new SystemBox(at, sys, true));
            }
        }
        // sx moves on even when the ship lacks a system, so each one keeps its own slot. With no
        // extra spacing the slots start at 1015, 1051, 1087 and, after the 15 added behind the
        // doors, 1138.
        sx += sub_spacing + 36;
        if (id == SYSTEM_DOORS) sx += 15;
        if (id == SYSTEM_BATTERY) sx += 18;
    }
}

/*---------------------------------- Frames ----------------------------------*/

void SystemControl::OnLoop()
{
    if (!shipManager) return;
    // The flag is cleared so that one new system costs one rebuild. This has to happen before the
    // loop over sysBoxes, because the rebuild deletes the boxes in it.
    if (shipManager->addedSystem) {
        shipManager->addedSystem = false;
        CreateSystemBoxes();
    }
    for (SystemBox *box : sysBoxes) box->OnLoop();
    if (notEnoughPower) {
        notEnoughPower->OnLoop();
        if (PowerManager::GetPowerManager(shipManager->iShipId)->GetFailedPowerup()) notEnoughPower->Start();
    }
    if (bSystemPowerHover) MouseControl::Mouse.LoadTooltip("powerTotal");
}

void SystemControl::OnRender(bool front)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(position.x), float(position.y));
    if (!front) {
        RenderPowerBar();
        CSurface::GL_RenderPrimitive(sub_box);
        const GL_Color c = COLOR_BUTTON_TEXT;
        CSurface::GL_SetColor(ScaledColor(GL_Color(c.r * 1.6f, c.g * 1.6f, c.b * 1.6f, 1.0f)));
        // Half of what the three joints gained keeps the label centred: a sub_spacing of 10 moves
        // it 15 pixels to the right.
        freetype::easy_printCenter(62, float(sub_spacing * 3 / 2 + subSystemPosition.x + 87),
                                   float(subSystemPosition.y + 47), Globals::Library.GetText("subsystems_label"));
        CSurface::GL_SetColor(PLAIN);
    }
    for (SystemBox *box : sysBoxes) {
        // Comparing tapped with the pass draws each box in just one of the two: untapped boxes
        // behind, a tapped one in front.
        if (box->tapped == front) box->OnRender(false);
    }
    CSurface::GL_PopMatrix();
}

void SystemControl::RenderPowerBar()
{
    if (!shipManager) return;
    PowerManager *reactor = PowerManager::GetPowerManager(shipManager->iShipId);
    const std::pair<int, int> available = shipManager->GetAvailablePower();
    const std::pair<int, int> battery = reactor->batteryPower;
    // The battery is added to both counts: its unspent part to the available power, its whole
    // capacity to the total. Available power of (3, 8) with a battery pair of (1, 2) becomes (4,
    // 10).
    const std::pair<int, int> power(available.first + battery.second - battery.first,
                                    available.second + battery.second);
    const int max = reactor->GetMaxPower();
    const int loss = power.second - max - battery.second;
    const int lit = power.first - loss;

    // Both trackers restart together, so the blink begins at the start of a cycle. Stopping the
    // finished battery tracker is what ends the blink in RenderBars.
    if (EventSystem::EventManager.PollEvent(11)) {
        flashBatteryPower.Start(0.0f);
        flashTracker.Start(0.0f);
    }
    flashTracker.Update();
    flashBatteryPower.Update();
    if (flashBatteryPower.Done()) flashBatteryPower.Stop(false);

    // The mask is raised 9 pixels per bar, the pitch of the column, and written to the stencil,
    // which then limits how much of the wires image shows. One faint pass covers the total, and a
    // second at full strength covers the lit bars.
    auto drawWires = [&](int raise, float alpha) {
        CSurface::GL_SetStencilMode(STENCIL_SET, 1, 1);
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(0.0f, -float(raise));
        CSurface::GL_RenderPrimitive(wiresMask);
        CSurface::GL_PopMatrix();
        CSurface::GL_SetStencilMode(STENCIL_USE, 0, 1);
        CSurface::GL_RenderPrimitiveWithAlpha(wiresImage, alpha);
    };
    drawWires(9 * power.second - 1, 0.5f);
    if (lit != 0) drawWires(9 * lit, 1.0f);
    // Without this the wires between the boxes and the bars themselves would be masked as well.
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);

    for (size_t j = 1; j < sysBoxes.size(); j++) {
        // A piece starts at the left neighbour and leads to box j, so it is box j that must need
        // power. The capped images end the run: they are chosen when the box after j takes no
        // power.
        if (!NeedsPower(sysBoxes[j])) continue;
        SystemBox *prev = sysBoxes[j - 1];
        const bool nextUnpowered = j + 1 < sysBoxes.size() && !NeedsPower(sysBoxes[j + 1]);
        GL_Primitive *piece;
        if (prev->HasButton()) {
            piece = nextUnpowered ? button_cap : button;
        } else if (prev->pSystem && prev->pSystem->GetId() == SYSTEM_WEAPONS) {
            const int slots = shipManager->myBlueprint.weaponSlots;
            piece = slots == 3 ? drone3 : slots == 2 ? drone2 : drone;
        } else {
            piece = nextUnpowered ? noButton_cap : noButton;
        }
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(float(prev->location.x), float(prev->location.y));
        // The faint wire and the lit one over it, in one draw.
        CSurface::GL_RenderPrimitivesWithColors({{piece, GL_Color(1.0f, 1.0f, 1.0f, 0.5f)},
                                                 {lit != 0 ? piece : nullptr, PLAIN}});
        CSurface::GL_PopMatrix();
    }

    // Follows the warning's own flashing, so that the lit bars turn white in step with its
    // message.
    const bool warningLit = notEnoughPower && notEnoughPower->tracker.Running() && !notEnoughPower->tracker.Done() &&
                            (!notEnoughPower->flash || notEnoughPower->flashTracker.Progress(-1.0f) <= 0.5f);
    RenderBars(systemPowerPosition, power, false, warningLit);
    // The hover area grows with the column: 8 bars give y = 304 - 72 + 10 = 242 and a height of
    // 72. It must be set before the warning is drawn, which takes its height from it.
    SystemPower = Globals::Rect(12 - position.x, systemPowerPosition.y - 9 * power.second + 10, 28,
                                9 * power.second);
    if (notEnoughPower && notEnoughPower->tracker.Running()) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(0.0f, float(SystemPower.y - 74));
        notEnoughPower->OnRender();
        CSurface::GL_PopMatrix();
    }
}

/*----------------------------------- Input ----------------------------------*/

void SystemControl::MouseMove(int x, int y)
{
    for (SystemBox *box : sysBoxes) box->MouseMove(x - position.x, y - position.y);
    const int left = position.x + SystemPower.x;
    const int top = position.y + SystemPower.y;
    // The edges do not count, and until RenderPowerBar has run the area is empty, so nothing
    // hovers. OnLoop turns the flag into a tooltip.
    bSystemPowerHover = left < x && x < left + SystemPower.w && top < y && y < top + SystemPower.h;
    const int rx = x - position.x;
    const int ry = y - position.y;
    if (subSystemPosition.x + 7 < rx && rx < subSystemPosition.x + 157 && subSystemPosition.y + 44 < ry &&
        ry < subSystemPosition.y + 84) {
        MouseControl::Mouse.LoadTooltip("subsystems");
    }
}

void SystemControl::LButton(int x, int y)
{
    // The coordinates are not passed on, so a box has only the position from the last MouseMove to
    // go by.
    for (SystemBox *box : sysBoxes) box->MouseClick(false);
}

void SystemControl::RButton(int x, int y, bool shiftHeld)
{
    for (SystemBox *box : sysBoxes) box->MouseRightClick(false);
}

void SystemControl::OnKeyDown(SDLKey key, bool shiftHeld)
{
    for (size_t i = 0; i < sysBoxes.size(); i++) {
        // Hotkeys follow the place in sysBoxes, counted from 1, and not the system id: power_3
        // works the third box. A new order in CreateSystemBoxes therefore moves the keys. Shift
        // makes a power key act like its un_power partner.
        const std::string n = std::to_string(i + 1);
        if (key == Settings::GetHotkey("power_" + n)) {
            sysBoxes[i]->ForceMouseClick(!shiftHeld);
        } else if (key == Settings::GetHotkey("un_power_" + n)) {
            sysBoxes[i]->ForceMouseClick(false);
        }
    }
    for (SystemBox *box : sysBoxes) box->KeyDown(key, shiftHeld);
}

SystemBox *SystemControl::GetSystemBox(int systemId)
{
    for (SystemBox *box : sysBoxes) {
        if (box->pSystem && box->pSystem->GetId() == systemId) return box;
    }
    return nullptr;
}

Pointf SystemControl::GetSystemPoint(int systemId)
{
    SystemBox *box = GetSystemBox(systemId);
    if (!box) return Pointf(0.0f, 0.0f);
    // x follows the box in panel coordinates, while y is fixed. A system without a box yields (0,
    // 0).
    return Pointf(float(box->location.x + 16), 326.0f);
}

Pointf SystemControl::GetReactorPoint()
{
    const int free = shipManager ? shipManager->GetAvailablePower().first : 0;
    // Rises 9 pixels per free bar, so 4 free bars give 290. Battery power, which RenderPowerBar
    // adds itself, is not added here.
    return Pointf(50.0f, float(326 - 9 * free));
}

/*----------------------------------- Touch ----------------------------------*/

void SystemControl::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    x -= position.x;
    y -= position.y;
    initialX -= position.x;
    initialY -= position.y;
    for (SystemBox *box : sysBoxes) {
        // While a box is tapped it alone receives touches, so its neighbours cannot react to a
        // finger moving over them.
        if (box->tapped) {
            box->OnTouch(action, id, x, y, initialX, initialY);
            return;
        }
    }
    for (size_t j = 0; j < sysBoxes.size(); j++) {
        sysBoxes[j]->OnTouch(action, id, x, y, initialX, initialY);
        if (sysBoxes[j]->tapped) {
            // The boxes before j were given this event too and may have started a touch of their
            // own, so it is cancelled; those after j never received it.
            for (size_t k = 0; k < j; k++) sysBoxes[k]->CancelTouch();
            return;
        }
    }
}

bool SystemControl::IsSystemTapped(int systemId)
{
    SystemBox *box = GetSystemBox(systemId);
    return box && box->tapped;
}

bool SystemControl::IsAnySystemTapped()
{
    return std::any_of(sysBoxes.begin(), sysBoxes.end(), [](SystemBox *box) { return box->tapped; });
}

bool SystemControl::IsPointInTappedSystem(Point p)
{
    for (SystemBox *box : sysBoxes) {
        // The point arrives in screen coordinates and the box works in panel coordinates, hence
        // the subtraction. Only the first tapped box is asked.
        if (box->tapped) return box->IsPointInTapBox(p - position);
    }
    return false;
}

bool SystemControl::IsAnyTouchTooltipOpen()
{
    return std::any_of(sysBoxes.begin(), sysBoxes.end(), [](SystemBox *box) { return box->IsTouchTooltipOpen(); });
}

void SystemControl::OpenSystem(int systemId, bool lock)
{
    for (SystemBox *box : sysBoxes) {
        // Other boxes are not cancelled here; CloseAll does that.
        if (box->pSystem && box->pSystem->GetId() == systemId) box->ForceTapped(lock);
    }
}

void SystemControl::CloseAll()
{
    for (SystemBox *box : sysBoxes) box->CancelTouch();
}
