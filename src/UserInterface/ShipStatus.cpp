/*
 * Draws the player ship's status display (hull, shields, evade, oxygen, fuel, missiles, drones,
 * scrap) and its warnings. OnInit builds the images and warning messages, LinkShip picks the ship
 * to read and records its current values as the baseline, and OnCleanup frees what OnInit and
 * later drawing made. After that OnLoop advances timers, detects hull falls and drops finished
 * messages, while OnRender reads the ship afresh and draws. The two halves share the last-seen
 * values, the change messages beside the counters and the blink timers. Some state changes happen
 * while drawing: the shield and oxygen warnings start and stop there, and counter changes are
 * noticed there.
 */
#include "UserInterface/ShipStatus.h"

#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/EventSystem.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr GL_Color SHIP_STATUS_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
constexpr float FLASH_LENGTH = 0.66f;
constexpr int EVENT_NO_MONEY = 6;
constexpr int EVENT_MISSILE_SAVED = 12;

// The position is built into the primitive, relative to the display's own corner. OnRender moves
// the matrix by location, so moving the display needs no rebuilding.
GL_Primitive *StatusImage(const char *name, int x, int y)
{
    return ResourceControl::GlobalResources.CreateImagePrimitive(name, x, y, 0, SHIP_STATUS_WHITE, 1.0f, false);
}

// Takes the pointer by reference so the member itself becomes null. OnCleanup can then run again
// without freeing twice, and RenderHealth can tell from a null healthMask that the bar must be
// rebuilt.
void Destroy(GL_Primitive *&primitive)
{
    CSurface::GL_DestroyPrimitive(primitive);
    primitive = nullptr;
}

// Showing, and in the visible half of its blink when it blinks.
bool Lit(const WarningMessage *message)
{
    // A message without blinking counts as lit for as long as it shows. A blinking one is lit for
    // the first half of each blink, which lets the red box images change in step with the warning
    // text.
    if (!message || !message->tracker.Running() || message->tracker.Done()) return false;
    return !message->flash || message->flashTracker.Progress(-1.0f) <= 0.5f;
}

// Ignores the blink, unlike Lit. OnLoop needs this for the boarding warning, which would otherwise
// seem hidden during each dark half.
bool Showing(const WarningMessage *message)
{
    return message && message->tracker.Running() && !message->tracker.Done();
}

// Builds a warning with a pointer line, using the shared heading and sound. The caller owns the
// result; here the members hold it until OnCleanup deletes it.
WarningWithLines *Callout(Point pos, std::vector<Point> lines, Point textOrigin, const char *bottom, bool loop)
{
    auto *message =
        new WarningWithLines(pos, lines, textOrigin, TextString("warning_warning"), TextString(bottom), true, 6.0f, true);
    message->SetLoop(loop);
    message->SetSound("warning");
    return message;
}

// Adjustment of the boarding warning for one ship blueprint. noShipX applies only with no enemy
// ship and no boss fight, while intruderY applies in every case.
struct IntruderShift {
    const char *name;
    int noShipX;
    int intruderY;
};

// Names are compared whole, so each variant needs its own row. A blueprint not listed keeps a
// shift of 0 both ways.
constexpr IntruderShift INTRUDER_SHIFTS[] = {
    {"PLAYER_SHIP_FED", -100, 0},       {"PLAYER_SHIP_FED_2", -100, 0},      {"PLAYER_SHIP_FED_3", -100, 0},
    {"PLAYER_SHIP_MANTIS", 150, 0},     {"PLAYER_SHIP_MANTIS_2", 150, 0},    {"PLAYER_SHIP_MANTIS_3", 150, 0},
    {"PLAYER_SHIP_JELLY", 150, 0},      {"PLAYER_SHIP_JELLY_2", 150, 0},     {"PLAYER_SHIP_JELLY_3", 150, 0},
    {"PLAYER_SHIP_ROCK", 150, 0},       {"PLAYER_SHIP_ROCK_2", 150, 0},      {"PLAYER_SHIP_ROCK_3", 150, 0},
    {"PLAYER_SHIP_ENERGY", 150, 0},     {"PLAYER_SHIP_ENERGY_2", 150, 0},    {"PLAYER_SHIP_ENERGY_3", 150, 0},
    {"PLAYER_SHIP_CRYSTAL", 150, 125},  {"PLAYER_SHIP_CRYSTAL_2", 150, 125}, {"PLAYER_SHIP_CRYSTAL_3", 150, 0},
    {"PLAYER_SHIP_ANAEROBIC", 150, 103}, {"PLAYER_SHIP_ANAEROBIC_2", 150, 103},
    {"PLAYER_SHIP_ANAEROBIC_3", 150, 0},
};

// The edges are inclusive, and both x values come before the y values.
struct HoverBox {
    int code;
    int x1, x2, y1, y2;
};

// The first match wins, so order would matter if boxes overlapped. As they stand they do not: the
// shield box ends at y 75 and the energy box below it starts at 77.
constexpr HoverBox HOVER_BOXES[] = {
    {ShipStatus::HOVER_HULL, 6, 373, 8, 44},      {ShipStatus::HOVER_DRONES, 261, 319, 51, 74},
    {ShipStatus::HOVER_MISSILES, 191, 252, 51, 74}, {ShipStatus::HOVER_FUEL, 121, 185, 51, 74},
    {ShipStatus::HOVER_SCRAP, 383, 503, 12, 44},  {ShipStatus::HOVER_SHIELDS, 7, 127, 51, 75},
    {ShipStatus::HOVER_EVADE, 8, 97, 96, 115},    {ShipStatus::HOVER_OXYGEN, 8, 97, 118, 137},
    {ShipStatus::HOVER_ENERGY, 30, 127, 77, 87},
};

// Tooltip names by hover code.
constexpr const char *HOVER_TOOLTIPS[] = {
    "hull", "shieldDisplay", "fuelCount", "droneCount", "missileCount",
    "scrapCount", "oxygenDisplay", "evadeDisplay", "energyShieldDisplay",
};

}  // namespace

ShipStatus::ShipStatus() = default;

ShipStatus::~ShipStatus()
{
    OnCleanup();
}

void ShipStatus::OnInit(Point loc, float sz)
{
    // A second run start replaces what the first one made.
    OnCleanup();
    location = loc;
    size = sz;

    hullBox = StatusImage("statusUI/top_hull.png", 0, 0);
    hullBox_Red = StatusImage("statusUI/top_hull_red.png", 0, 0);
    ResourceControl &resources = ResourceControl::GlobalResources;
    // The labels are kept as bare textures rather than primitives because RenderHealth cuts them
    // into pieces whose widths depend on the translated title.
    hullLabel = resources.GetImageId("statusUI/top_hull_label.png");
    hullLabel_Red = resources.GetImageId("statusUI/top_hull_red_label.png");
    shieldBox_On = StatusImage("statusUI/top_shields4_on.png", 0, 43);
    shieldBox_Off = StatusImage("statusUI/top_shields4_off.png", 0, 43);
    shieldBox_Red = StatusImage("statusUI/top_shields4_red.png", 0, 43);
    for (int i = 0; i < MAX_SHIELDS; ++i) {
        // Circles stand 23 pixels apart: slot 0 at x 30, slot 1 at 53, slot 2 at 76. Four images
        // are made per slot so that drawing only has to choose between charged or not and hacked
        // or not.
        const int x = 30 + 23 * i;
        shieldCircleCharged[i] = StatusImage("statusUI/top_shieldsquare1_on.png", x, 47);
        shieldCircleUncharged[i] = StatusImage("statusUI/top_shieldsquare1_off.png", x, 47);
        shieldCircleHacked[i] = StatusImage("statusUI/top_shieldsquare1_hacked.png", x, 47);
        shieldCircleHackedCharged[i] = StatusImage("statusUI/top_shieldsquare1_hacked_charged.png", x, 47);
    }
    // The third bar stands one pixel closer to the fourth.
    constexpr int BAR_X[ENERGY_SHIELD_BARS] = {3, 22, 41, 59, 78};
    for (int i = 0; i < ENERGY_SHIELD_BARS; ++i) {
        // energyShieldPos is built into the bars here, whereas RenderShields reads it anew for the
        // charge strip. Changing it after OnInit would separate the two.
        energyShieldBar[i] = StatusImage(i == 2 ? "statusUI/energy_shield_bar2.png" : "statusUI/energy_shield_bar.png",
                                   energyShieldPos.x + BAR_X[i], energyShieldPos.y + 3);
    }
    shieldBoxPurple = StatusImage("statusUI/top_shields4_purple.png", 23, 43);
    evadeOxygenBox = StatusImage("statusUI/top_evade_oxygen.png", 1, 89);
    evadeOxygenBox_topRed = StatusImage("statusUI/top_evade_oxygen_up_red.png", 1, 89);
    evadeOxygenBox_bottomRed = StatusImage("statusUI/top_evade_oxygen_down_red.png", 1, 89);
    evadeOxygenBox_bothRed = StatusImage("statusUI/top_evade_oxygen_both_red.png", 1, 89);
    oxygenPurple = StatusImage("statusUI/top_evade_oxygen_down_purple.png", 1, 89);
    evadePurple = StatusImage("statusUI/top_evade_oxygen_up_purple.png", 1, 89);
    fuelIcon = StatusImage("statusUI/top_fuel_on.png", 122, 43);
    fuelIcon_red = StatusImage("statusUI/top_fuel_on_red.png", 122, 43);
    missilesIcon = StatusImage("statusUI/top_missiles_on.png", 188, 43);
    missilesIcon_red = StatusImage("statusUI/top_missiles_on_red.png", 188, 43);
    dronesIcon = StatusImage("statusUI/top_drones_on.png", 258, 43);
    dronesIcon_red = StatusImage("statusUI/top_drones_on_red.png", 258, 43);
    scrapIcon = StatusImage("statusUI/top_scrap.png", 377, 0);
    scrapIcon_red = StatusImage("statusUI/top_scrap_red.png", 377, 0);
    // Only the texture is fetched now. The visible bar depends on the hull and is cut from it in
    // RenderHealth.
    healthMaskTexture = resources.GetImageId("statusUI/top_hull_bar_mask.png");

    // The text given here is a starting value: LinkShip and OnLoop set bottomText before each
    // Start. Looping is off because just the 25 % warning repeats, and it is switched on when that
    // one starts.
    hullMessage = Callout(Point(340, 28), {Point(20, 22), Point(52, 54), Point(142, 54)}, Point(97, 33),
                          "warning_hull_25", false);
    shieldMessage = Callout(Point(110, 72), {Point(19, 21), Point(40, 42), Point(140, 42)}, Point(93, 21),
                            "warning_shields", true);
    oxygenMessage = Callout(Point(89, 123), {Point(10, 13), Point(27, 47), Point(127, 47)}, Point(78, 26),
                            "warning_oxygen", true);
    // Placed at the origin because OnRender moves the matrix to IntruderWarningPosition first,
    // which changes with the fight.
    boardingMessage = new WarningMessage();
    boardingMessage->InitText(TextString("warning_intruders"), Point(0, 0), 6.0f, COLOR_RED_WARNING, true, true);
    boardingMessage->SetLoop(true);
    boardingMessage->SetWarningLine(true);
    boardingMessage->SetSound("warning");
}

// Passing null detaches the display: OnLoop skips its ship checks and the drawing methods leave
// out whatever needs a ship.
void ShipStatus::LinkShip(ShipManager *s)
{
    ship = s;
    if (!ship) return;
    // Taking the current counts as the baseline keeps RenderResources from announcing them as
    // changes. Without this, linking a ship with 16 fuel after one with 10 would show a gain of 6.
    lastFuel = ship->fuel_count;
    lastDrones = ship->GetDroneCount();
    lastMissiles = ship->GetMissileCount();
    lastScrap = ship->currentScrap;
    // A linked ship (a run started, restarted or loaded) has not just lost
    // hull: the 75 % and 50 % callouts announce a fall during play and stay
    // quiet, while the looping 25 % one tells the hull's state and shows
    // whenever the linked hull is that low.
    const int hull = ship->ship.hullIntegrity.first;
    if (hullMessage) {
        // The product is a double, so the limit is not rounded: with a maximum of 30 it is 7.5,
        // and 7 warns while 8 does not.
        if (hull <= 0.25 * ship->ship.hullIntegrity.second) {
            hullMessage->bottomText = TextString("warning_hull_25");
            hullMessage->Start();
            hullMessage->SetLoop(true);
        } else {
            hullMessage->SetLoop(false);
            hullMessage->tracker.Stop(false);
        }
    }
    lastHull = hull;
    // Cleared before the search so that a ship without a row does not inherit the shifts of the
    // ship linked before it.
    noShipShift = Point(0, 0);
    intruderShift = Point(0, 0);
    for (const IntruderShift &entry : INTRUDER_SHIFTS) {
        if (ship->myBlueprint.blueprintName == entry.name) {
            noShipShift.x = entry.noShipX;
            intruderShift.y = entry.intruderY;
            break;
        }
    }
    intruderPos = Point(730, 210);
}

void ShipStatus::LinkCombat(CombatControl *c)
{
    combat = c;
}

// The purple hacking overlays and the red scrap icon share this one timer, so they blink together.
bool ShipStatus::FlashPhase() const
{
    return flashTracker.Progress(-1.0f) <= 0.5f;
}

// A hacking level of 1 does not count; it takes 2 or more. The ship is used unchecked, so callers
// must return early when none is linked, as RenderShields and RenderEvadeOxygen do.
bool ShipStatus::Hacked(int systemId) const
{
    return ship->IsSystemHacked(systemId) > 1;
}

void ShipStatus::OnLoop()
{
    // Finished change messages are removed here. erase returns the next valid iterator, so the
    // loop steps forward by hand only when it keeps a message.
    for (auto it = resourceMessages.begin(); it != resourceMessages.end();) {
        (*it)->OnLoop();
        if ((*it)->tracker.Running()) {
            ++it;
        } else {
            // counterChange points at the same objects as the list. The slot must be emptied
            // before the delete, or RenderResources would add to a message that is gone.
            for (DamageMessage *&shown : counterChange) {
                if (shown == *it) shown = nullptr;
            }
            delete *it;
            it = resourceMessages.erase(it);
        }
    }

    // No hover is -1, which this range check filters out. HOVER_TOOLTIPS is indexed directly, so
    // it needs an entry for every code up to HOVER_ENERGY, in code order.
    if (currentHover >= 0 && currentHover <= HOVER_ENERGY) {
        MouseControl::Mouse.LoadTooltip(HOVER_TOOLTIPS[currentHover]);
        MouseControl::Mouse.InstantTooltip();
    }

    // The cast gives the braced list a single element type, without which the range loop could not
    // deduce one.
    for (WarningMessage *message : {static_cast<WarningMessage *>(hullMessage), shieldMessage, oxygenMessage,
                                    boardingMessage}) {
        if (message) message->OnLoop();
    }

    if (ship && boardingMessage) {
        // An arrival is asked about only while the warning is not showing, so it is not restarted
        // over itself. Being a looping message, it then stays until the intruder count reaches 0.
        if (!Showing(boardingMessage)) {
            if (ship->IntrudersArrived()) boardingMessage->Start();
        } else if (ship->iIntruderCount == 0) {
            boardingMessage->tracker.Stop(false);
        }
    }

    if (ship && hullMessage) {
        const int h = ship->ship.hullIntegrity.first;
        const double m = ship->ship.hullIntegrity.second;
        if (h < lastHull) {
            // Each test needs the old hull above the limit and the new one at or below it, so a
            // limit is announced once as it is crossed. The lowest limit comes first: with a
            // maximum of 30, falling from 16 to 7 passes both 15 and 7.5 and shows only the 25 %
            // text.
            if (h <= 0.25 * m && lastHull > 0.25 * m) {
                hullMessage->bottomText = TextString("warning_hull_25");
                hullMessage->Start();
                hullMessage->SetLoop(true);
            } else if (h <= 0.5 * m && lastHull > 0.5 * m) {
                hullMessage->SetLoop(false);
                hullMessage->bottomText = TextString("warning_hull_50");
                hullMessage->Start();
            } else if (h <= 0.75 * m && lastHull > 0.75 * m) {
                hullMessage->SetLoop(false);
                hullMessage->bottomText = TextString("warning_hull_75");
                hullMessage->Start();
            }
        } else if (h > lastHull && h > 0.25 * m) {
            // A repair ends whichever callout is showing once the hull is above a quarter. With a
            // maximum of 30, going from 5 to 7 leaves the looping warning on, and going from 7 to
            // 8 stops it.
            hullMessage->SetLoop(false);
            hullMessage->tracker.Stop(false);
        }
        lastHull = h;
    }

    if (EventSystem::EventManager.PollEvent(EVENT_NO_MONEY) > 0) {
        // The blink restarts together with the no-money period so that the scrap icon turns red at
        // once instead of joining in mid-blink.
        flashTracker.Start(0.0f);
        noMoneyTracker.Start(0.0f);
    }
    flashTracker.Update();
    noMoneyTracker.Update();
    // RenderResources tests only whether this timer is running, so it is stopped when done to give
    // the icon its normal look back.
    if (noMoneyTracker.Done()) noMoneyTracker.Stop(false);
}

// Images go first and text second, so that numbers and titles lie over their boxes. RenderShields
// has no text and is called once. The text pass of RenderResources also compares and stores the
// counts, so it belongs exactly once in a frame.
void ShipStatus::OnRender()
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(location.x), static_cast<float>(location.y));
    RenderHealth(false);
    RenderShields(false);
    RenderEvadeOxygen(false);
    RenderResources(false);
    RenderHealth(true);
    RenderEvadeOxygen(true);
    RenderResources(true);
    if (hullMessage) hullMessage->OnRender();
    const Point at = IntruderWarningPosition();
    // This adds to the earlier move by location. It comes last before the matrix is restored,
    // because anything drawn after it would be shifted too.
    CSurface::GL_Translate(static_cast<float>(at.x), static_cast<float>(at.y));
    if (boardingMessage) boardingMessage->OnRender();
    CSurface::GL_PopMatrix();
}

// A boss fight takes precedence over the missing-enemy shift. For PLAYER_SHIP_CRYSTAL the base of
// (730, 210) becomes (730, 335) against an ordinary enemy, (880, 335) with none and (610, 335) in
// a boss fight.
Point ShipStatus::IntruderWarningPosition() const
{
    Point at(0, 0);
    if (bBossFight) {
        at.x -= 120;
    } else if (!bEnemyShip) {
        at += noShipShift;
    }
    at.y += intruderShift.y;
    return at + intruderPos;
}

void ShipStatus::OnMouseMove(int mX, int mY)
{
    currentHover = -1;
    for (const HoverBox &box : HOVER_BOXES) {
        if (mX < box.x1 || mX > box.x2 || mY < box.y1 || mY > box.y2) continue;
        // The energy shield box counts only for a linked ship whose super shield maximum is not 0;
        // otherwise the hover stays at -1.
        if (box.code == HOVER_ENERGY && (!ship || ship->GetShieldPower().super.second == 0)) continue;
        currentHover = box.code;
        return;
    }
}

bool ShipStatus::OnLButtonUp()
{
    return false;
}

bool ShipStatus::OnRButtonUp()
{
    return false;
}

void ShipStatus::OnTouch(TouchAction, int, int, int, int, int) {}

// Runs from both OnInit and the destructor, possibly with nothing built yet, so every pointer it
// frees is also set to null.
void ShipStatus::OnCleanup()
{
    for (GL_Primitive **primitive :
         {&hullBox, &hullBox_Red, &shieldBox_On, &shieldBox_Off, &shieldBox_Red, &energyShieldBox, &shieldBoxPurple,
          &oxygenPurple, &evadePurple, &evadeOxygenBox, &evadeOxygenBox_topRed, &evadeOxygenBox_bottomRed,
          &evadeOxygenBox_bothRed, &fuelIcon, &missilesIcon, &dronesIcon, &scrapIcon, &fuelIcon_red, &missilesIcon_red,
          &dronesIcon_red, &scrapIcon_red, &healthMask}) {
        Destroy(*primitive);
    }
    for (int i = 0; i < MAX_SHIELDS; ++i) {
        Destroy(shieldCircleCharged[i]);
        Destroy(shieldCircleUncharged[i]);
        Destroy(shieldCircleHacked[i]);
        Destroy(shieldCircleHackedCharged[i]);
    }
    for (GL_Primitive *&bar : energyShieldBar) Destroy(bar);
    // Textures from GetImageId belong to the resource cache, so these are forgotten rather than
    // destroyed.
    hullLabel = nullptr;
    hullLabel_Red = nullptr;
    healthMaskTexture = nullptr;
    delete hullMessage;
    hullMessage = nullptr;
    delete shieldMessage;
    shieldMessage = nullptr;
    delete oxygenMessage;
    oxygenMessage = nullptr;
    delete boardingMessage;
    boardingMessage = nullptr;
    // The list owns the change messages. counterChange merely refers to them, so its slots are
    // cleared without a second delete.
    for (DamageMessage *message : resourceMessages) delete message;
    resourceMessages.clear();
    for (DamageMessage *&shown : counterChange) shown = nullptr;
}

void ShipStatus::RenderHealth(bool renderText)
{
    const std::string title = TextString("status_hull").GetText();
    if (renderText) {
        CSurface::GL_SetColor(ScaledColor(COLOR_BUTTON_TEXT));
        freetype::easy_print(62, 9.0f, 9.0f, title);
        return;
    }

    const bool red = Lit(hullMessage);
    CSurface::GL_RenderPrimitive(red ? hullBox_Red : hullBox);
    // The measured title width decides how far the label art is stretched, so that it fits any
    // language's word for the hull.
    const int w = static_cast<int>(std::lround(freetype::easy_measurePrintLines(62, 0.0f, 0.0f, 999, title).x));
    GL_Texture *label = red ? hullLabel_Red : hullLabel;
    // Besides a missing texture this rules out a zero width, by which the texture coordinates
    // below are divided.
    if (label && label->width_ > 0) {
        const float W = static_cast<float>(label->width_);
        const float H = static_cast<float>(label->height_);
        struct Piece {
            float x, width, u1, u2;
        };
        // Two fixed pieces alternate with two stretched from a one-pixel column, each starting
        // where the last ends. For a title 60 wide they cover x 0 to 16, 16 to 61, 61 to 95 and 95
        // to 121. The widths stay non-negative for titles from 15 to 86 wide.
        const Piece pieces[] = {
            {0.0f, 16.0f, 0.0f, 16.0f / W},
            {16.0f, static_cast<float>(w - 15), 16.0f / W, 17.0f / W},
            {static_cast<float>(w + 1), 34.0f, 17.0f / W, 51.0f / W},
            {static_cast<float>(w + 35), static_cast<float>(121 - (w + 35)), 51.0f / W, 52.0f / W},
        };
        for (const Piece &piece : pieces) {
            CSurface::GL_BlitImagePartial(label, piece.x, 0.0f, piece.width, H, piece.u1, piece.u2, 0.0f, 1.0f, 1.0f,
                                          SHIP_STATUS_WHITE, false);
        }
    }

    if (!ship) return;
    const int h = ship->ship.hullIntegrity.first;
    const int m = ship->ship.hullIntegrity.second;
    // The bar's length and tint are built into the primitive, so it is remade when the hull
    // changes, and also when OnCleanup has removed it even though the hull is the same.
    if (h != lastHealth || !healthMask) {
        lastHealth = h;
        GL_Color tint = ScaledColor(GL_Color(120, 255, 120, 1));
        // The colour follows hull points, not the share of the maximum: up to 9 is red, 10 to 19
        // yellow and 20 or more green.
        if (h < 10) {
            tint = ScaledColor(GL_Color(255, 92, 92, 1));
        } else if (h < 20) {
            tint = ScaledColor(GL_Color(255, 230, 92, 1));
        }
        // A hull beaten below 0 shows an empty bar, not one drawn backwards.
        const float fraction = m > 0 ? std::max(0.0f, static_cast<float>(h) / static_cast<float>(m)) : 0.0f;
        Destroy(healthMask);
        // Width and texture range shrink by the same fraction, so the bar is cut off rather than
        // squeezed. A hull of 15 out of 30 draws 180 of the 360 pixels from the left half of the
        // texture.
        healthMask = CSurface::GL_CreateImagePartialPrimitive(healthMaskTexture, 11.0f, 0.0f, 360.0f * fraction, 65.0f,
                                                              0.0f, fraction, 0.0f, 1.0f, 1.0f, tint, false);
    }
    CSurface::GL_RenderPrimitive(healthMask);
}

void ShipStatus::RenderShields(bool renderText)
{
    if (renderText || !ship) return;
    const ShieldPower power = ship->GetShieldPower();
    const int charged = power.first;
    const int layers = power.second;
    const int energy = power.super.first;

    ShipSystem *shields = ship->GetSystem(SYSTEM_SHIELDS);
    if (shieldMessage) {
        // Warns when the shield system has at most 1 health left. Requiring powerState.second
        // above 1 keeps a system with just 1 there from warning all the time.
        if (shields && shields->healthState.first <= 1 && shields->powerState.second > 1) {
            shieldMessage->Start();
        } else {
            shieldMessage->tracker.Stop(false);
        }
        shieldMessage->OnRender();
    }

    if (Lit(shieldMessage)) {
        CSurface::GL_RenderPrimitive(shieldBox_Red);
    } else {
        CSurface::GL_RenderPrimitive(layers > 0 ? shieldBox_On : shieldBox_Off);
    }
    if (Hacked(SYSTEM_SHIELDS) && FlashPhase()) CSurface::GL_RenderPrimitive(shieldBoxPurple);

    // The images cover four layers; a larger count draws those four.
    const int shown = std::min(layers, static_cast<int>(MAX_SHIELDS));
    for (int i = 0; i < shown; ++i) {
        const bool hacked = Hacked(SYSTEM_SHIELDS);
        // Slots fill from the left: with 2 charged of 3 layers, slots 0 and 1 are charged and slot
        // 2 is empty.
        if (i < std::min(charged, layers)) {
            CSurface::GL_RenderPrimitive(hacked ? shieldCircleHackedCharged[i] : shieldCircleCharged[i]);
        } else {
            CSurface::GL_RenderPrimitive(hacked ? shieldCircleHacked[i] : shieldCircleUncharged[i]);
        }
    }

    // Energy shield bars and the recharge strip use the same place, so the strip appears only when
    // no energy shield is left.
    if (energy > 0) {
        CSurface::GL_RenderPrimitive(energyShieldBox);
        for (int i = 0; i < std::min(energy, static_cast<int>(ENERGY_SHIELD_BARS)); ++i) {
            CSurface::GL_RenderPrimitive(energyShieldBar[i]);
        }
    } else if (shields) {
        const Shields *system = static_cast<Shields *>(shields);
        // The share of the recharge time that has passed; a charger at 1 of a chargeTime of 2
        // gives 0.5, a strip 46 of 92 pixels long.
        const float progress = system->shields.charger / system->chargeTime;
        CSurface::GL_RenderPrimitive(energyShieldBox);
        if (progress > 0.0f) {
            const GL_Color color = Hacked(SYSTEM_SHIELDS) ? ScaledColor(COLOR_PURPLE_HACKING) : ScaledColor(COLOR_BLUE_SHIELD);
            CSurface::GL_DrawRect(static_cast<float>(energyShieldPos.x + 3), static_cast<float>(energyShieldPos.y + 3),
                                  92.0f * progress, 6.0f, color);
        }
    }
}

void ShipStatus::RenderEvadeOxygen(bool renderText)
{
    if (!ship) return;
    const int dodge = ship->GetNetDodgeFactor();
    // Evade depends on two systems here, so hacking either the engines or the pilot system turns
    // it purple.
    const bool evadeHacked = Hacked(SYSTEM_ENGINES) || Hacked(SYSTEM_PILOT);
    const bool oxygenHacked = Hacked(SYSTEM_OXYGEN);
    if (renderText) {
        const freetype::font_data font = ResourceControl::GlobalResources.GetFontData(10, true);
        const GL_Color purple = ScaledColor(COLOR_PURPLE_HACKING);
        const GL_Color normal = ScaledColor(COLOR_BUTTON_ON);
        CSurface::GL_SetColor(evadeHacked && FlashPhase() ? purple : normal);
        // The number ends and the percent sign begins at the same x, so the sign stays put while
        // the number grows to the left.
        freetype::print(font, 82.0f, 99.0f, 0, FONT_ALIGN_RIGHT, std::to_string(dodge));
        freetype::print(font, 82.0f, 99.0f, 0, FONT_ALIGN_LEFT, "%");
        CSurface::GL_SetColor(oxygenHacked && FlashPhase() ? purple : normal);
        freetype::print(font, 82.0f, 121.0f, 0, FONT_ALIGN_RIGHT, std::to_string(ship->GetOxygenPercentage()));
        freetype::print(font, 82.0f, 121.0f, 0, FONT_ALIGN_LEFT, "%");
        return;
    }

    const bool oxygenLit = Lit(oxygenMessage);
    // An evade of 0 is red steadily, while the oxygen half turns red only in the lit part of its
    // warning's blink. Both halves share one image, hence the four versions.
    if (dodge == 0) {
        CSurface::GL_RenderPrimitive(oxygenLit ? evadeOxygenBox_bothRed : evadeOxygenBox_topRed);
    } else {
        CSurface::GL_RenderPrimitive(oxygenLit ? evadeOxygenBox_bottomRed : evadeOxygenBox);
    }
    if (oxygenHacked && FlashPhase()) CSurface::GL_RenderPrimitive(oxygenPurple);
    if (evadeHacked && FlashPhase()) CSurface::GL_RenderPrimitive(evadePurple);
    if (!oxygenMessage) return;
    oxygenMessage->OnRender();
    // 24 percent warns and 25 does not. Matching part of the name exempts every ANAEROBIC variant
    // with one test.
    if (ship->GetOxygenPercentage() < 25 && ship->myBlueprint.blueprintName.find("ANAEROBIC") == std::string::npos) {
        oxygenMessage->Start();
    } else {
        oxygenMessage->tracker.Stop(false);
    }
}

void ShipStatus::RenderResources(bool renderText)
{
    if (!ship) return;
    const int fuel = ship->fuel_count;
    const int missiles = ship->GetMissileCount();
    const int drones = ship->GetDroneCount();
    const int scrap = ship->currentScrap;
    if (!renderText) {
        // Fuel turns red early, at 3 or less; missiles and drones only at 0.
        CSurface::GL_RenderPrimitive(fuel > 3 ? fuelIcon : fuelIcon_red);
        CSurface::GL_RenderPrimitive(missiles > 0 ? missilesIcon : missilesIcon_red);
        CSurface::GL_RenderPrimitive(drones > 0 ? dronesIcon : dronesIcon_red);
        CSurface::GL_RenderPrimitive(noMoneyTracker.Running() && FlashPhase() ? scrapIcon_red : scrapIcon);
        return;
    }

    CSurface::GL_SetColor(ScaledColor(GL_Color(243, 255, 230, 1)));
    struct Counter {
        int value;
        int last;
        Point number;
        Point change;
        bool forced;
    };
    // The row order fixes each counter's index in counterChange and counterChangeAmount, and must
    // stay the same from frame to frame. The forced flag makes the missile counter show a message
    // even when its count is unchanged, with an amount of 0.
    const Counter counters[] = {
        {fuel, lastFuel, Point(173, 58), Point(180, 104), false},
        {missiles, lastMissiles, Point(240, 58), Point(247, 104),
         EventSystem::EventManager.PollEvent(EVENT_MISSILE_SAVED) > 0},
        {drones, lastDrones, Point(307, 58), Point(314, 104), false},
        {scrap, lastScrap, Point(460, 23), Point(465, 70), false},
    };
    for (int i = 0; i < 4; ++i) {
        const Counter &counter = counters[i];
        freetype::easy_printCenter(0, static_cast<float>(counter.number.x), static_cast<float>(counter.number.y),
                                   std::to_string(counter.value));
        if (counter.value != counter.last || counter.forced) {
            // A change while the counter's last one still shows (a store
            // pauses the game, and so their second) joins it: two numbers
            // at one place would print over each other.
            int amount = counter.value - counter.last;
            // Scrap going from 100 to 80 shows -20; if it drops to 50 while that still shows, the
            // new -30 joins it and a fresh message reads -50.
            if (DamageMessage *shown = counterChange[i]) {
                amount += counterChangeAmount[i];
                // The find relies on each non-null slot also being in the list, which OnLoop and
                // OnCleanup keep true. Erasing the end iterator would be undefined.
                resourceMessages.erase(std::find(resourceMessages.begin(), resourceMessages.end(), shown));
                delete shown;
            }
            counterChange[i] = new DamageMessage(1.0f, amount, Pointf(counter.change), true);
            counterChangeAmount[i] = amount;
            resourceMessages.push_back(counterChange[i]);
        }
    }
    for (DamageMessage *message : resourceMessages) message->OnRender();
    // Stored only after the comparison and only in the text pass. Doing it in the image pass,
    // which runs first, would hide every change.
    lastFuel = fuel;
    lastMissiles = missiles;
    lastDrones = drones;
    lastScrap = scrap;
}
