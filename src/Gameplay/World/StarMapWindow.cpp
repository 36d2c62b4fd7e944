// The star map as a modal window: its parts, opening and closing, and what
// pointer moves, clicks, touches and keys choose.  The window never moves the
// ship: it sets readyToTravel with potentialLoc and closes.
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/StarMapWindowParts.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <cmath>

namespace {

const GL_Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// bHover is whatever the last pointer move left, so a click is judged by that and not by its own
// coordinates.
bool Clicked(const GenericButton &button) { return button.bActive && button.bHover; }

// An image of the package as a primitive with its top-left corner at (x, y).
GL_Primitive *ImageAt(const std::string &name, float x, float y, float alpha = 1.0f)
{
    // A missing image gives a null primitive, so members filled from here may be null.
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
    if (!tex) return nullptr;
    // The short form has no colour argument, so a translucent image needs the long one, with the
    // texture's own size passed to keep it unscaled.
    if (alpha >= 1.0f) return CSurface::GL_CreatePixelImagePrimitive(tex, x, y);
    return CSurface::GL_CreatePixelImagePrimitive(tex, x, y, static_cast<float>(tex->width_),
                                                  static_cast<float>(tex->height_), 0.0f,
                                                  GL_Color(1.0f, 1.0f, 1.0f, alpha), false);
}

// Takes the pointer by reference so the member itself becomes null and no released primitive stays
// reachable through it.
void Destroy(GL_Primitive *&primitive)
{
    CSurface::GL_DestroyPrimitive(primitive);
    primitive = nullptr;
}

int IndexOf(const std::vector<Sector *> &sectors, const Sector *sector)
{
    for (size_t i = 0; i < sectors.size(); ++i) {
        if (sectors[i] == sector) return static_cast<int>(i);
    }
    // The same -1 stands for "no sector" in potentialSectorChoice and finalSectorChoice, so a
    // failed search reads as no choice.
    return -1;
}

}  // namespace

// A map without a ship counts as having no fuel, so Open() then hovers nothing and OnTouch selects
// no beacon.
int StarMapFuel(const StarMap &map) { return map.shipManager ? map.shipManager->fuel_count : 0; }

bool StarMapShipHas(const StarMap &map, const char *augment)
{
    return map.shipManager && map.shipManager->HasAugmentation(augment) > 0;
}

// Builds the window's buttons, frame and images. mapBorder and the image primitives are assigned
// without releasing earlier ones, so DestroyWindow has to run before this is called again.
void StarMap::InitWindow()
{
    bFullFocus = true;

    smallNebula = {ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_0.png"), 119, 63),
                   ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_1.png"), 67, 110),
                   ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_2.png"), 89, 67),
                   ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_3.png"), 117, 108)};
    largeNebula = {ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_large_0.png"), 250, 234),
                   ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_large_1.png"), 200, 250),
                   ImageDesc(ResourceControl::GlobalResources.GetImageId("map/nebula_large_2.png"), 250, 200)};

    endButton.OnInit(Point(514, 12), Point(226, 36), 3, TextString("button_nextsector"), 63);
    endButton.bFlashing = true;
    endButton.SetBaseImage("map/side_nextsector.png", Point(-19, -8), 226);
    endButton.SetAutoWidth(true, true, 4, 0);
    waitButton.OnInit(Point(471, 486), Point(95, 36), 3, TextString("button_wait"), 63);
    waitButton.SetAutoWidth(true, false, 4, 0);
    distressButton.OnInit(Point(666, 486), false);
    jumpButton.OnInit(Point(0, 0), Point(101, 36), 3, TextString("button_jump"), 63);
    jumpButton.SetAutoWidth(true, false, 4, 0);
    closeButton.OnInit(Point(597, 541), Point(124, 30), 3, TextString("button_cancel"), 63);
    closeButton.SetBaseImage("main_menus/button_cancel_base.png", Point(-24, -8), 124);
    closeButton.SetAutoWidth(true, true, 3, 0);
    closeSectorButton.OnInit(Point(800, 552), Point(103, 32), 4, TextString("button_close"), 63);
    closeSectorButton.SetBaseImage("storeUI/store_close_base.png", Point(-23, -7), 103);
    closeSectorButton.SetAutoWidth(true, true, 3, 0);

    mapBorder = new WindowFrame(0, 0, 752, 534);
    mapBorderSector = ImageAt("map/side_sector.png", 0, 0);
    mapInsetTextMiddle = ImageAt("map/side_text_middle.png", 0, 0);
    mapInsetTextRight = ImageAt("map/side_text_right.png", 0, 0);
    mapInsetTextJump = ImageAt("map/side_text_jump.png", 0, 0);
    // Kept as a texture and not as a primitive, like dangerZoneTile, dottedLine and cross;
    // DestroyWindow therefore does not list them.
    mapInsetWaitDistress = ResourceControl::GlobalResources.GetImageId("map/side_wait_distress.png");
    redLight = ImageAt("map/side_distressbeacon_redlight.png", 717, 499);
    // The negative offset puts the image's corner 16 units left of and above the origin, so the
    // icon is anchored at an inner point and not at its corner.
    unexplored = ImageAt("map/map_icon_diamond_yellow.png", -16, -16);
    explored = ImageAt("map/map_icon_diamond_blue.png", -16, -16);
    danger = ImageAt("map/map_icon_warning.png", -16, -16);
    warning = ImageAt("map/map_icon_triangle_red.png", -16, -16);
    yellow_warning = ImageAt("map/map_icon_triangle_yellow.png", -16, -16);
    // An alpha below 1 sends this one through the long form in ImageAt.
    warning_circle = ImageAt("map/map_icon_hazard.png", -21, -21, 0.5f);
    nebula_circle = CSurface::GL_CreateCirclePrimitive(1, 1, 10.0f, GL_Color(50 / 255.0f, 50 / 255.0f, 1.0f, 0.5f));
    const char *boxes[3] = {"green", "purple", "white"};
    GL_Primitive **boxLists[3] = {boxGreen, boxPurple, boxWhite};
    for (int b = 0; b < 3; ++b) {
        for (int piece = 0; piece < 3; ++piece) {
            // File names count from 1 and the arrays from 0: b = 0 and piece = 0 load
            // map/map_box_green_1.png into boxGreen[0].
            boxLists[b][piece] = ImageAt(std::string("map/map_box_") + boxes[b] + "_" + std::to_string(piece + 1) + ".png", 0, 0);
        }
    }
    ship = ImageAt("map/map_icon_ship.png", -10, -32);
    shipNoFuel = ImageAt("map/map_icon_ship_fuel.png", -10, -32);
    bossShip = ImageAt("map/map_icon_boss.png", -10, -32);
    dangerZoneEdge = ImageAt("map/map_warningcircle.png", -181, -498);
    dangerZoneTile = ResourceControl::GlobalResources.GetImageId("map/map_warningcircle_tile.png");
    dangerZoneAdvance = ImageAt("map/map_warningcircle_point.png", -181, -498);
    targetBox = ImageAt("map/map_targetbox.png", -1, -1);
    sectorTargetBox_green = ImageAt("map/map_targetbox_sector_g.png", -1, -1);
    sectorTargetBox_yellow = ImageAt("map/map_targetbox_sector_y.png", -1, -1);
    shadow = ImageAt("map/map_icon_diamond_shadow.png", -16, -16);
    warning_shadow = ImageAt("map/map_icon_triangle_shadow.png", -16, -16);
    fuelOverlay = CSurface::GL_CreateRectPrimitive(0, 0, 1280, 720, GL_Color(0.0f, 0.0f, 0.0f, 0.4f));
    // Loaded without ImageAt because the circle is given a fixed size of 40 by 40 instead of the
    // texture's own.
    if (GL_Texture *circle = ResourceControl::GlobalResources.GetImageId("tutorial/player_circle.png")) {
        dangerFlash = CSurface::GL_CreatePixelImagePrimitive(circle, 0, 0, 40, 40, 0.0f, WHITE, false);
    }
    for (int i = 0; i < 3; ++i) mapsBottom[i] = ImageAt("map/zone_" + std::to_string(i + 1) + ".png", 0, 0);
    dottedLine = ResourceControl::GlobalResources.GetImageId("map/dotted_line.png");
    cross = ResourceControl::GlobalResources.GetImageId("map/sector_cross.png");
    boss_jumps_box = ImageAt("map/boss_jumps_box.png", 0, 0);

    bossJumpingWarning.InitText(TextString("warning_boss_jump"), Point(375, -72), 5.0f,
                                GL_Color(253 / 255.0f, 84 / 255.0f, 70 / 255.0f, 1.0f), true, false);
    bossJumpingWarning.SetWarningLine(true);
    bossJumpingWarning.SetLoop(true);
    // Started once here and set to loop; OnLoop advances it only while the window is open.
    bossJumpingWarning.Start();

    // These three depend on the language's text, so they are separate functions that
    // OnLanguageChange can run again.
    InitMapTitle();
    InitNoFuelText();
    InitBossMessageBox();
}

void StarMap::DestroyWindow()
{
    delete mapBorder;
    mapBorder = nullptr;
    delete descBox;
    // Nulling matters here: InitBossMessageBox deletes descBox before making a new one, and a
    // stale pointer would be deleted twice.
    descBox = nullptr;
    // The list holds addresses of the members, so Destroy nulls the members and not copies of
    // them. A new single primitive member has to be added here as well; the arrays follow below.
    for (GL_Primitive **p :
         {&mapBorderTitle, &mapBorderTitleMask, &mapBorderSector, &mapInsetTextMiddle, &mapInsetTextRight,
          &mapInsetTextJump, &redLight, &fuelMessage, &waitingMessage, &unexplored, &explored, &danger, &warning,
          &yellow_warning, &warning_circle, &nebula_circle, &ship, &shipNoFuel, &bossShip, &dangerZoneEdge,
          &dangerZoneAdvance, &targetBox, &sectorTargetBox_green, &sectorTargetBox_yellow, &shadow,
          &warning_shadow, &fuelOverlay, &dangerFlash, &boss_jumps_box}) {
        Destroy(*p);
    }
    for (int i = 0; i < 3; ++i) {
        Destroy(boxGreen[i]);
        Destroy(boxPurple[i]);
        Destroy(boxWhite[i]);
        Destroy(mapsBottom[i]);
    }
}

void StarMap::SetOpen(bool open)
{
    if (open) {
        Open();
    } else {
        // This may leave the window open, since Close() does nothing during a wait.
        Close();
    }
}

void StarMap::Open()
{
    // Opening an open window must not reset the hovered beacon, the target or the sector choice.
    if (bOpen) return;
    // A wait turns the close button off in OnLoop, so each opening turns it on again.
    closeButton.SetActive(true);
    finalSectorChoice = -1;
    potentialSectorChoice = -1;
    shipRotation[0] = static_cast<float>(Globals::RNG.Get() % 360);
    shipRotation[1] = static_cast<float>(Globals::RNG.Get() % 360);
    // With fuel, the current beacon starts out hovered and its target box animation begins;
    // without fuel no beacon can be chosen, so none is hovered.
    if (StarMapFuel(*this) > 0) {
        hoverLoc = currentLoc;
        targetBoxTimer.Start(0.0f);
    } else {
        hoverLoc = nullptr;
    }
    // Drops a target left from the previous opening, which the first click would otherwise
    // confirm.
    potentialLoc = nullptr;
    bOpen = true;
}

// Leaves readyToTravel and potentialLoc alone, because callers set them just before closing and
// GetNewLocation reads them afterwards.
void StarMap::Close()
{
    // The fleet's animated advance must finish before the window may go.
    if (waiting.Running()) return;
    if (currentSector) {
        // Takes back the visited marks that PreviewSectorChoice puts on a neighbour while the
        // player is only looking.
        for (Sector *n : currentSector->neighbors) n->visited = false;
    }
    // OnLoop returns at once when the window is closed, so the distress loop has to be silenced
    // here.
    SoundControl::Sounds.UpdateSoundLoop("distress", 0.0f);
    bOpen = false;
    bChoosingNewSector = false;
    potentialSectorChoice = -1;
    finalSectorChoice = -1;
}

// Pointer handlers subtract this offset to turn screen coordinates into window coordinates.
void StarMap::SetPosition(Point pos) { position = pos; }

// The sector view's route preview: the hovered neighbour counts as visited so
// that its line reads as the next step, and reachability follows from it.
static void PreviewSectorChoice(StarMap &map)
{
    if (!map.currentSector || map.currentSector->neighbors.empty()) return;
    Sector *hovered = nullptr;
    for (Sector *n : map.currentSector->neighbors) {
        // potentialSectorChoice indexes sectors and not the neighbour list, so it is range-checked
        // and then compared by pointer. A hovered sector that is no neighbour marks nothing.
        const bool isHovered = map.potentialSectorChoice >= 0 &&
                               map.potentialSectorChoice < static_cast<int>(map.sectors.size()) &&
                               map.sectors[map.potentialSectorChoice] == n;
        n->visited = isHovered;
        if (isHovered) hovered = n;
    }
    // Runs with null as well, so the map is recomputed when the pointer leaves a neighbour.
    map.UpdateSectorMap(hovered);
}

// Makes a hovered beacon the jump target when it can be reached: any visited
// beacon with the return drive, else a beacon linked to the current one.
static void TakeHoveredTarget(StarMap &map, Location *hovered, bool restartAlways, Location *oldHover)
{
    // The current beacon is excluded here, as a jump to it would go nowhere.
    if (hovered->visited > 0 && StarMapShipHas(map, "ZARVEL_JUMPER") && hovered != map.currentLoc) {
        map.potentialLoc = hovered;
        // Mouse moves arrive repeatedly over one beacon, so the box animation restarts only when
        // the beacon changes; a touch passes restartAlways and restarts it each time.
        if (restartAlways || hovered != oldHover) map.targetBoxTimer.Start(0.0f);
        return;
    }
    if (map.currentLoc && map.LocationsConnected(map.currentLoc, hovered)) {
        map.potentialLoc = hovered;
        if (restartAlways || hovered != oldHover) map.targetBoxTimer.Start(0.0f);
        // Only a linked target gets a path. For the return drive temp_path stays empty, as both
        // callers have cleared it.
        map.temp_path = map.Dijkstra(map.currentLoc, map.potentialLoc, false);
    }
}

void StarMap::MouseMove(int x, int y)
{
    FocusWindow::MouseMove(x, y);
    // The choice is frozen during a wait, so neither target nor hover changes while the fleet
    // advances.
    if (waiting.Running()) return;
    if (!bOpen) {
        potentialLoc = nullptr;
        return;
    }
    const int wx = x - position.x, wy = y - position.y;
    if (!bTutorialGenerated && !bChoosingNewSector) closeButton.MouseMove(wx, wy, false);

    if (bChoosingNewSector) {
        // Takes raw screen coordinates, unlike the other buttons, which take window coordinates.
        closeSectorButton.MouseMove(x, y, false);
        const TextString name = GetPotentialSectorChoiceName();
        if (!name.empty()) {
            MouseControl::Mouse.SetTooltip(name.GetText());
            MouseControl::Mouse.InstantTooltip();
        }
        const int old = potentialSectorChoice;
        potentialSectorChoice = GetSelectedSector(x, y, 10);
        const Point p(x - sectorMapOffset.x, y - sectorMapOffset.y);
        int box = -1;
        // Box i belongs to neighbour i of the current sector, so the order of the two lists must
        // match. Points on a box's edge do not count as inside.
        for (size_t i = 0; i < sectorHitBoxes.size(); ++i) {
            const Globals::Rect &r = sectorHitBoxes[i];
            if (p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h) box = static_cast<int>(i);
        }
        if (box >= 0 && !sectors.empty() && currentSector &&
            box < static_cast<int>(currentSector->neighbors.size())) {
            // Overrides the pick made on the map and converts neighbour position to sector index:
            // if neighbour 1 is sectors[7], the choice becomes 7.
            potentialSectorChoice = IndexOf(sectors, currentSector->neighbors[box]);
        }
        // Restarts the box only for a new, real choice, so resting on a sector does not restart
        // it.
        if (potentialSectorChoice != -1 && potentialSectorChoice != old) targetBoxTimer.Start(0.0f);
        PreviewSectorChoice(*this);
        return;
    }

    // Without fuel only waiting and the distress signal are offered, so beacons are not looked up
    // at all.
    if (outOfFuel) {
        waitButton.MouseMove(wx, wy, false);
        distressButton.MouseMove(wx, wy, false);
        return;
    }
    if (bossLevel) {
        waitButton.MouseMove(wx, wy, false);
    } else if (AtBeacon()) {
        endButton.MouseMove(wx, wy, false);
    }

    // Goes from window to map coordinates: x = 500 with position.x = 200 and translation.x = 30
    // gives 270.
    const Point g(static_cast<int>(wx - translation.x), static_cast<int>(wy - translation.y));
    const Point cell = PointToGrid(static_cast<float>(g.x), static_cast<float>(g.y));
    // Cleared before the lookup, so a move over empty space withdraws the earlier target and a
    // click there confirms nothing.
    potentialLoc = nullptr;
    Location *oldHover = hoverLoc;
    hoverLoc = nullptr;
    temp_path.clear();
    auto tile = locations_grid.find(cell);
    if (tile == locations_grid.end()) return;
    Location *found = nullptr;
    for (Location *loc : tile->second) {
        const float dx = loc->loc.x - g.x, dy = loc->loc.y - g.y;
        // Within 10 units, compared squared: offsets 6 and 7 give 85 and hit, 8 and 7 give 113 and
        // miss. Only beacons filed under the pointer's grid cell are tested.
        if (dx * dx + dy * dy < 100.0f) {
            found = loc;
            break;
        }
    }
    if (!found) return;
    hoverLoc = found;
    TakeHoveredTarget(*this, found, false, oldHover);
}

// The next-sector button: the sector view, or straight out of the secret
// sector into the column of the next level.
static void PressNextSector(StarMap &map, bool resetChoice)
{
    // An ordinary exit only switches to the sector view; the level advances later, in OnLoop, once
    // a neighbour has been chosen.
    if (!map.bSecretSector) {
        map.bChoosingNewSector = true;
        if (resetChoice) map.potentialSectorChoice = -1;
        map.endButton.SetActive(false);
        return;
    }
    // The level is not raised past 7 by this route.
    if (map.worldLevel != 7) map.AdvanceWorldLevel();
    std::vector<Sector *> column;
    for (Sector *s : map.sectors) {
        if (s->level == map.worldLevel) column.push_back(s);
    }
    if (column.empty()) {
        // A tree without the new level: the nearest lower level takes its place.
        int best = -1;
        for (Sector *s : map.sectors) {
            // Finds the highest level below the wanted one: for level 5 in a tree that ends at 3,
            // best becomes 3. It stays -1 when no lower level exists, and the column then stays
            // empty.
            if (s->level < map.worldLevel && s->level > best) best = s->level;
        }
        for (Sector *s : map.sectors) {
            if (s->level == best) column.push_back(s);
        }
        zarvel_log("Secret sector exit: no sector at level %d, taking level %d\n", map.worldLevel, best);
    }
    if (column.empty()) {
        zarvel_log("Secret sector exit: the sector tree is empty\n");
        return;
    }
    // The column is known not to be empty here, so the modulo has a positive divisor.
    map.currentSector = column[Globals::RNG.Get() % static_cast<int>(column.size())];
    map.currentSector->visited = true;
    map.UpdateSectorMap(nullptr);
    // The same handover as in OnLoop: the flag and the placeholder target are set, then the window
    // closes.
    map.readyToTravel = true;
    map.potentialLoc = &map.dummyNewSector;
    map.Close();
    map.bSecretSector = false;
    map.endButton.SetActive(false);
}

static void ToggleDistress(StarMap &map)
{
    map.distressButton.Toggle();
    // Reads the state after the toggle, so the animation runs exactly while the signal is on.
    // OnLoop uses the same state for the sound.
    if (map.distressButton.state) {
        map.distressAnim.Start(0.0f);
    } else {
        map.distressAnim.Stop(false);
    }
}

// Begins the animated advance. Nothing moves here: OnLoop sees waiting running and calls
// UpdateDangerZone each frame, which measures from the x saved in dangerWaitStart.
static void StartWait(StarMap &map)
{
    map.waiting.Start(0.0f);
    map.dangerWaitStart = map.dangerZone.x;
    map.waitButton.SetActive(false);
    map.distressButton.SetActive(false);
}

void StarMap::MouseClick(int x, int y)
{
    if (Clicked(closeButton) && !bTutorialGenerated && !bChoosingNewSector) Close();
    if (bChoosingNewSector) {
        // May copy -1 or a sector out of reach; OnLoop acts only on a neighbour.
        finalSectorChoice = potentialSectorChoice;
        // Leaves the sector view but not the window. OnLoop then ignores the choice just copied,
        // since it requires bChoosingNewSector.
        if (Clicked(closeSectorButton)) bChoosingNewSector = false;
    } else if (Clicked(distressButton)) {
        ToggleDistress(*this);
    } else if (Clicked(waitButton)) {
        StartWait(*this);
    } else if (Clicked(endButton)) {
        PressNextSector(*this, true);
        // Returns so that a beacon hovered beneath the button is not confirmed by the same click.
        return;
    }
    if (potentialLoc) {
        readyToTravel = true;
        Close();
    }
}

bool StarMap::KeyDown(SDLKey key)
{
    if (bChoosingNewSector && currentSector) {
        // Keys 1 and 2 pick the first and second neighbour; any other key becomes 2, which the
        // next test rejects. The result is only stored, and OnLoop carries it out.
        const size_t choice = key == 49 ? 0 : key == 50 ? 1 : 2;
        if (choice < 2 && choice < currentSector->neighbors.size()) {
            finalSectorChoice = IndexOf(sectors, currentSector->neighbors[choice]);
        }
    }
    return true;
}

void StarMap::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!bTutorialGenerated && !bChoosingNewSector) FocusWindow::OnTouch(action, id, x, y, initialX, initialY);
    if (waiting.Running()) return;
    if (!bOpen) {
        potentialLoc = nullptr;
        return;
    }

    if (bChoosingNewSector) {
        jumpButton.OnTouch(action, id, x, y, initialX, initialY);
        closeSectorButton.OnTouch(action, id, x, y, initialX, initialY);
        const int touched = GetSelectedSector(x, y, 30);
        // A touch on empty space keeps the earlier choice, because the player still has to move to
        // the jump button to confirm it.
        if (touched != -1) {
            potentialSectorChoice = touched;
            PreviewSectorChoice(*this);
        }
        if (jumpButton.bActivated) {
            finalSectorChoice = potentialSectorChoice;
        } else if (closeSectorButton.bActivated) {
            bChoosingNewSector = false;
            // PressNextSector turned this button off on entering the sector view; OnLoop decides
            // its state again on the next frame.
            endButton.SetActive(true);
        }
        return;
    }

    const int wx = x - position.x, wy = y - position.y;
    const int iwx = initialX - position.x, iwy = initialY - position.y;
    bool consumed = false;
    // All five buttons receive the touch even after one has consumed it, so each can keep its own
    // pressed state current. The casts give the list a single element type.
    for (GenericButton *b : {static_cast<GenericButton *>(&waitButton), static_cast<GenericButton *>(&distressButton),
                             static_cast<GenericButton *>(&endButton), static_cast<GenericButton *>(&jumpButton),
                             static_cast<GenericButton *>(&closeButton)}) {
        if (b->OnTouch(action, id, wx, wy, iwx, iwy)) consumed = true;
    }
    if (!consumed && StarMapFuel(*this) > 0) {
        const Point g(static_cast<int>(wx - translation.x), static_cast<int>(wy - translation.y));
        auto tile = locations_grid.find(PointToGrid(static_cast<float>(g.x), static_cast<float>(g.y)));
        Location *found = nullptr;
        // Squared reach of about 31.6 units, wider than the mouse's 10. The nearest beacon in the
        // cell wins, whereas MouseMove takes the first one in range.
        float best = 1000.0f;
        if (tile != locations_grid.end()) {
            for (Location *loc : tile->second) {
                const float dx = loc->loc.x - g.x, dy = loc->loc.y - g.y;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    found = loc;
                }
            }
        }
        if (found) {
            Location *oldHover = hoverLoc;
            hoverLoc = found;
            // Cleared only once a beacon is found: touching an unreachable one drops the old
            // target, while touching empty space keeps it for the jump button.
            potentialLoc = nullptr;
            temp_path.clear();
            TakeHoveredTarget(*this, found, true, oldHover);
        }
    }

    if (distressButton.bActivated) {
        ToggleDistress(*this);
    } else if (waitButton.bActivated) {
        StartWait(*this);
    } else if (endButton.bActivated) {
        PressNextSector(*this, false);
    } else if (jumpButton.bActivated) {
        // OnLoop enables this button only for a target other than the current beacon, and
        // GetNewLocation drops the confirmation if the target is null.
        readyToTravel = true;
        Close();
    } else if (closeButton.bActivated) {
        Close();
    }
}

void StarMap::OnLanguageChange()
{
    InitMapTitle();
    InitNoFuelText();
    InitBossMessageBox();
}

void StarMap::InitMapTitle()
{
    // Released before the texture check, so with no texture both members end up null and not
    // outdated.
    Destroy(mapBorderTitle);
    Destroy(mapBorderTitleMask);
    const float w = std::round(freetype::easy_measurePrintLines(63, 0, 0, 999, Globals::Library.GetText("map_title")).x);
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId("map/side_beaconmap.png");
    if (!tex || tex->width_ <= 0) return;
    const float W = static_cast<float>(tex->width_), H = static_cast<float>(tex->height_);
    std::vector<GL_TexVertex> quads;
    // Stretches the title plate to the text: a fixed left end of 27, a one-pixel column widened to
    // w - 12, and the rest of the texture. With w = 100 and W = 200 the pieces span -7 to 20, 20
    // to 108 and 108 to 280.
    CSurface::AddTexVertices(quads, -7, -7, 27, H, 0, 27 / W, 0, 1);
    CSurface::AddTexVertices(quads, 20, -7, w - 12, H, 27 / W, 28 / W, 0, 1);
    CSurface::AddTexVertices(quads, w + 8, -7, W - 28, H, 28 / W, 1, 0, 1);
    mapBorderTitle = CSurface::GL_CreateMultiImagePrimitive(tex, quads, WHITE);
    // Covers the three pieces exactly: in the same example, 287 wide from -7 ends at 280.
    mapBorderTitleMask = CSurface::GL_CreateRectPrimitive(-7, -7, w + W - 13, H, WHITE);
}

void StarMap::InitBossMessageBox()
{
    // Also runs on a language change, so the previous box is freed first; descBox must be null or
    // a live box on entry.
    delete descBox;
    const Pointf size = freetype::easy_measurePrintLines(10, 0, 0, 300, bossMessage.GetText());
    // The height follows the message wrapped at 300: a measured 61.4 rounds to 61 and gives a box
    // 91 high.
    descBox = new WindowFrame(7, 0, 323, static_cast<int>(std::round(size.y)) + 30);
}
