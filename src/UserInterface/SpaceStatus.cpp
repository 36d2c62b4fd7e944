/*
 * Shows the hazards of the current beacon: up to two icons with a shared label, a countdown
 * message and the power-surge warning. OnInit builds the images and messages around an anchor, and
 * SetPosition repeats it when the anchor moves. OnLoop derives the effect codes afresh from the
 * space, and OnRender, the tooltips and the touch handling read those codes, so OnLoop has to run
 * before them in a frame. A touch only stores which icon it holds; OnRender then turns that into a
 * tooltip.
 */
#include "UserInterface/SpaceStatus.h"

#include "Gameplay/SpaceManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <cmath>
#include <string>

namespace {

constexpr GL_Color SPACE_STATUS_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
constexpr int LABEL_FONT = 52;
// Seconds before a flare, pulse or volley that the countdown shows.
constexpr float DUE_TIME = 5.0f;

// The values index warningImages directly, so the highest code, 9, has to stay below
// HAZARD_IMAGES, which is 10.
enum Hazard {
    NONE = 0,
    ASTEROIDS = 1,
    SUN = 2,
    NEBULA = 3,
    STORM = 4,
    PULSAR = 5,
    PDS = 6,
    PDS_ALLIED = 9,
};

const char *IconImage(int code)
{
    switch (code) {
    case ASTEROIDS: return "warnings/danger_asteroids.png";
    case SUN: return "warnings/danger_star.png";
    case NEBULA: return "warnings/danger_nebula.png";
    case STORM: return "warnings/danger_storm.png";
    case PULSAR: return "warnings/danger_pulsar.png";
    case PDS: return "warnings/danger_pds.png";
    case PDS_ALLIED: return "warnings/danger_pds_green.png";
    default: return nullptr;
    }
}

}  // namespace

SpaceStatus::~SpaceStatus()
{
    for (GL_Primitive *&image : warningImages) {
        CSurface::GL_DestroyPrimitive(image);
        image = nullptr;
    }
    delete warningMessage;
    delete incomingFire;
}

// Also serves as the rebuild for SetPosition, so each image and message from an earlier call is
// destroyed before its replacement is made.
void SpaceStatus::OnInit(SpaceManager *s, Point pos)
{
    space = s;
    position = pos;
    // The boxes lie 72 pixels apart (-35 and +37), the same distance OnRender moves the second
    // icon. Change one and the other must follow.
    hitbox = Globals::Rect(position.x - 35, position.y - 3, 70, 73);
    hitbox2 = Globals::Rect(position.x + 37, position.y - 3, 70, 73);
    for (int code = 0; code < HAZARD_IMAGES; ++code) {
        CSurface::GL_DestroyPrimitive(warningImages[code]);
        warningImages[code] = nullptr;
        if (const char *image = IconImage(code)) {
            // The anchor is built into the image here, so moving the block means creating the
            // images again.
            warningImages[code] = ResourceControl::GlobalResources.CreateImagePrimitive(
                image, position.x - 30, position.y, 0, SPACE_STATUS_WHITE, 1.0f, false);
        }
    }
    delete warningMessage;
    warningMessage = new WarningMessage();
    warningMessage->InitText(TextString("warning_solar_flare"), Point(position.x + 135, position.y - 42), 3.0f,
                             COLOR_RED_WARNING, true, true);
    warningMessage->SetLoop(true);
    warningMessage->SetSound("environWarning");
    delete incomingFire;
    incomingFire = new WarningMessage();
    incomingFire->InitText(TextString("warning_power_surge"), Point(position.x + 2, position.y + 12), 3.0f,
                           COLOR_RED_WARNING, true, true);
    incomingFire->SetLoop(true);
    incomingFire->SetWarningLine(true);
    incomingFire->SetSound("surgeWarning");
}

void SpaceStatus::SetPosition(Point p)
{
    if (p == position) return;
    OnInit(space, p);
}

void SpaceStatus::OnLoop()
{
    currentEffect = NONE;
    currentEffect2 = NONE;
    if (space) {
        // True in the last five seconds: with a goal of 20, a time of 15.5 leaves 4.5 and is due,
        // while 15 leaves exactly 5 and is not.
        const bool due = space->flashTimer.CurrentGoal() - space->flashTimer.CurrentTime() < DUE_TIME;
        const int defence = space->envTarget == 1 ? PDS_ALLIED : PDS;
        const char *countdown = nullptr;
        // The order sets which hazard wins when several are present: asteroids, sun, pulsar,
        // defence, nebula. A defence battery beside a sun or pulsar takes over the icon, but the
        // countdown text stays that of the flare or pulse.
        if (space->asteroidGenerator.bRunning) {
            currentEffect = ASTEROIDS;
        } else if (space->sunLevel) {
            currentEffect = space->bPDS ? defence : SUN;
            countdown = "warning_solar_flare";
        } else if (space->pulsarLevel) {
            currentEffect = space->bPDS ? defence : PULSAR;
            countdown = "warning_ion_pulse";
        } else if (space->bPDS) {
            currentEffect = defence;
            countdown = "warning_pds_locked";
        } else if (space->bNebula) {
            currentEffect = NEBULA;
            currentEffect2 = space->bStorm ? STORM : NONE;
        }
        if (countdown && warningMessage) {
            if (due) {
                warningMessage->SetText(TextString(countdown));
                warningMessage->Start();
            } else {
                warningMessage->tracker.Stop(false);
            }
        }
    }
    if (warningMessage) warningMessage->OnLoop();
    if (incomingFire) incomingFire->OnLoop();
}

void SpaceStatus::OnRender()
{
    // Drawn before the early return, so the surge warning also appears at a beacon without
    // hazards.
    if (incomingFire) incomingFire->OnRender();
    if (currentEffect == NONE) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_RenderPrimitive(warningImages[currentEffect]);
    if (currentEffect2 != NONE) {
        CSurface::GL_Translate(72.0f, 0.0f);
        CSurface::GL_RenderPrimitive(warningImages[currentEffect2]);
    }
    CSurface::GL_PopMatrix();
    // With two icons the label moves by 36, half of their 72 pixel spacing, and so sits centred
    // under the pair. It uses screen coordinates, hence the call after the matrix is popped.
    RenderWarningText(currentEffect, currentEffect2 != NONE ? 36 : 0);

    // A held touch is replayed as a mouse position inside the icon's box, so MouseMove picks the
    // tooltip for both kinds of input. With the anchor at (100, 50) the first box has its centre
    // at x 100 and its bottom at 120; the mouse goes to (100, 119) and the tooltip to (20, 140).
    if (touchedTooltip == 1 || touchedTooltip == 2) {
        const Globals::Rect &box = touchedTooltip == 1 ? hitbox : hitbox2;
        const int centre = box.x + box.w / 2;
        const int bottom = box.y + box.h;
        MouseMove(centre, bottom - 1);
        MouseControl::Mouse.QueueStaticTooltip(Point(centre - 80, bottom + 20));
    }

    if (space && (space->sunLevel || space->pulsarLevel || space->bPDS) && warningMessage) warningMessage->OnRender();
}

void SpaceStatus::RenderWarningText(int effect, int textOffset)
{
    const Point anchor(position.x + textOffset, position.y + 51);
    const bool allied = effect == PDS_ALLIED;
    GL_Texture *backdrop = ResourceControl::GlobalResources.GetImageId(
        allied ? "warnings/backglow_warning_green.png" : "warnings/backglow_warning_red.png");
    const std::string text = TextString(allied ? "warning_pds_allies" : "warning_environment_danger").GetText();
    const GL_Color color = allied ? GL_Color(120.0f, 255.0f, 120.0f, 1.0f) : COLOR_RED_WARNING;

    // The text is measured first because the backdrop is stretched to its width and height, which
    // differ between languages.
    const Pointf size = freetype::easy_measurePrintLines(LABEL_FONT, 0.0f, 0.0f, 999, text);
    const int w = static_cast<int>(std::lround(size.x));
    const int h = static_cast<int>(std::lround(size.y));
    CSurface::GL_BlitImage(backdrop, static_cast<float>(anchor.x - w / 2), static_cast<float>(anchor.y - 1),
                           static_cast<float>(w), static_cast<float>(h), 0.0f, SPACE_STATUS_WHITE, false);
    CSurface::GL_SetColor(ScaledColor(color));
    freetype::easy_printCenter(LABEL_FONT, static_cast<float>(anchor.x), static_cast<float>(anchor.y), text);
    CSurface::GL_SetColor(SPACE_STATUS_WHITE);
}

void SpaceStatus::SetIncomingFire(bool val)
{
    if (!incomingFire) return;
    if (val) {
        incomingFire->Start();
    } else {
        incomingFire->tracker.Stop(false);
    }
}

// STORM gets an empty name here because it only ever stands on the second icon, which MouseMove
// handles itself. For a defence battery dangerZone outranks envTarget.
std::string SpaceStatus::TooltipName(int effect) const
{
    switch (effect) {
    case ASTEROIDS: return "asteroids";
    case SUN: return "sun";
    case NEBULA: return "nebula";
    case PULSAR: return "pulsar";
    case PDS:
    case PDS_ALLIED:
        if (space && space->dangerZone) return "PDS_FLEET";
        if (space && space->envTarget == 0) return "PDS_PLAYER";
        if (space && space->envTarget == 1) return "PDS_ENEMY";
        return "PDS_ALL";
    default: return "";
    }
}

void SpaceStatus::MouseMove(int mX, int mY)
{
    if (hitbox.Contains(mX, mY)) {
        const std::string name = TooltipName(currentEffect);
        if (!name.empty()) MouseControl::Mouse.LoadTooltip(name);
    }
    if (hitbox2.Contains(mX, mY) && currentEffect2 == STORM) MouseControl::Mouse.LoadTooltip("storm");
}

// Only the held icon is recorded; a release, or a move off both boxes, resets it to 0 and ends the
// tooltip.
void SpaceStatus::OnTouch(TouchAction action, int, int x, int y, int, int)
{
    if (action != TOUCH_DOWN && action != TOUCH_MOVE) {
        touchedTooltip = 0;
    } else if (currentEffect != NONE && hitbox.Contains(x, y)) {
        touchedTooltip = 1;
    } else if (currentEffect2 != NONE && hitbox2.Contains(x, y)) {
        touchedTooltip = 2;
    } else {
        touchedTooltip = 0;
    }
}
