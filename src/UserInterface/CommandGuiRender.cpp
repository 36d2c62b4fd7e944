// Drawing a frame of a run: the space behind and in front of the ships, the
// player's ship shrinking into a jump, the shaken heads-up controls, the pause
// banner, the flare of a sun or pulsar, then the focus window and dialogs.
#include "UserInterface/CommandGui.h"

#include "CEvent.h"
#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <cmath>
#include <string>

namespace {

// The last frame showed a window that holds the whole screen: this frame's
// scene is drawn dimmed behind it.
bool full_focus = false;

// Multiplies red, green and blue but not alpha, so a dimmed scene keeps its opacity.
constexpr float kDimLevel = 0.15f;

// Draws between Begin and End scaled by s about a centre; a scale of exactly
// 1 leaves the matrix alone.
class ScaledAbout {
public:
    // The last translation acts on the points first: the centre moves to the origin, the scale
    // applies, and the centre moves back. With centre x 400 and s 0.7, a point at x 500 lands on
    // 400 + 0.7 * 100 = 470.
    ScaledAbout(Point centre, float s) : scaled(s != 1.0f)
    {
        if (!scaled) return;
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(float(centre.x), float(centre.y));
        CSurface::GL_Scale(s, s, 1.0f);
        CSurface::GL_Translate(float(-centre.x), float(-centre.y));
    }
    // Pops only if the constructor pushed, so the matrix stack stays balanced at scale 1 too.
    ~ScaledAbout()
    {
        if (scaled) CSurface::GL_PopMatrix();
    }
    // A copy would pop the same matrix a second time.
    ScaledAbout(const ScaledAbout &) = delete;
    ScaledAbout &operator=(const ScaledAbout &) = delete;

private:
    bool scaled;
};

std::string ReplaceBackslashOne(std::string text, const std::string &value)
{
    // The search resumes behind the inserted value, so a value that itself holds the marker cannot
    // loop forever.
    for (size_t at = 0; (at = text.find("\\1", at)) != std::string::npos; at += value.size())
        text.replace(at, 2, value);
    return text;
}

// Equality to the nearest whole number on both axes: 1.6 and 2.4 both round to 2 and count as the
// same place.
bool Rounded(Pointf a, Pointf b) { return std::roundf(a.x) == std::roundf(b.x) && std::roundf(a.y) == std::roundf(b.y); }

// Moves one axis by its step, stopping on the target when the step reaches or
// passes it.
float StepToward(float from, float step, float to)
{
    // From 2.8 with step 0.6 towards 3, next is 3.4, so 3 is returned. Without this stop the value
    // would swing past its target.
    const float next = from + step;
    if ((from < to && next >= to) || (from > to && next <= to)) return to;
    return next;
}

}  // namespace

void CommandGui::RenderStatic()
{
    ShipManager *ship = shipComplete ? shipComplete->shipManager : nullptr;
    if (!ship || !space) return;

    // Windows are drawn after the scene, so the scene has to rely on what the previous frame
    // recorded in full_focus.
    if (full_focus) CSurface::GL_SetColorTint(GL_Color(kDimLevel, kDimLevel, kDimLevel, 1.0f));

    // The jump's weight grows over the first quarter of the jump animation.
    const float p = ship->jumpAnimation.Progress(-1.0f);
    // At p = 0.1 the weight is 0.4, which scales the foreground to 0.98, the asteroids to 0.88 and
    // the ship to 0.7. From p = 0.25 on it stays at 1.
    const float a = 2.0f * p > 0.5f ? 1.0f : 4.0f * p;

    space->gamePaused = bPaused;
    // The share of hull left, such as 15 of 30 giving 0.5.
    space->shipHealth = float(ship->ship.hullIntegrity.first) / float(ship->ship.hullIntegrity.second);

    const ImageDesc &hullImage = ship->ship.shipImage;
    const Globals::Rect &box = ShipGraph::GetShipInfo(0)->shipBox;
    // The middle of the hull image on screen. Each scaled layer shrinks about this one point, so
    // they stay aligned during the jump.
    const Point centre(box.x + shipPosition.x + hullImage.x + hullImage.w / 2,
                       box.y + shipPosition.y + hullImage.y + hullImage.h / 2);

    space->OnRenderBackground();
    {
        // The braces end the scale before the next layer is drawn; without them the scales would
        // multiply.
        ScaledAbout s(centre, 1.0f - 0.05f * a);
        space->OnRenderForeground();
    }
    {
        ScaledAbout s(centre, 1.0f - 0.3f * a);
        space->OnRenderAsteroids(3, 1.0f);
    }
    RenderPlayerShip(centre, 1.0f - 0.75f * a);
    // This asteroid layer is drawn only during a jump, and the jump's weight goes in as its second
    // argument.
    if (a > 0.0f) {
        ScaledAbout s(centre, 1.0f - 0.3f * a);
        space->OnRenderAsteroids(1, a);
    }

    // UpdateShake moves the shake on by one step, so it is called once per frame and its result is
    // reused for the status display below.
    const Pointf shake = UpdateShake();
    const bool bannerUnshaken = touch_pause && touchPauseReason != TOUCH_PAUSE_DOORS;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(shake.x, shake.y);
    zarvelButton.OnRender();
    upgradeButton.OnRender();
    upgradeWarning.OnRender();
    if (storeButton.GetActive()) storeButton.OnRender();
    optionsButton.OnRender();
    if (!ship->GetIsJumping()) combatControl.OnRenderCombat();
    crewControl.OnRender();
    const bool tapped = sysControl.IsAnySystemTapped();
    if (tapped) {
        // Multiplies the tint in force instead of replacing it, so a dimmed scene at 0.15 becomes
        // 0.1125 under a tapped system.
        GL_Color tint = CSurface::GetColorTint();
        tint.r *= 0.75f;
        tint.g *= 0.75f;
        tint.b *= 0.75f;
        CSurface::GL_SetColorTint(tint);
    }
    sysControl.OnRender(false);
    combatControl.OnRenderInterface(false);
    if (tapped) CSurface::GL_RemoveColorTint();
    if (!bannerUnshaken) RenderPause();
    spaceStatus.OnRender();
    // The second passes of the system and combat controls come after the space status, and after a
    // shaken pause banner, so they are drawn over both.
    sysControl.OnRender(true);
    combatControl.OnRenderInterface(true);
    CSurface::GL_PopMatrix();
    if (bannerUnshaken) RenderPause();

    // The status display stays dimmed only behind the windows that hold the
    // whole game.
    if (!gameOverScreen.bOpen && !menuBox.bOpen && !leaveCrewDialog.bOpen && !optionsBox.bOpen)
        CSurface::GL_RemoveColorTint();

    // The shake is applied a second time because its matrix was popped to let the banner be drawn
    // unshaken.
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(shake.x, shake.y);
    shipStatus.OnRender();
    const float flash = space->GetFlashOpacity();
    if (flash > 0.0f) {
        const GL_Color base = space->pulsarLevel ? COLOR_BLUE_ION : GL_Color(248.0f, 129.0f, 33.0f, 1.0f);
        const GL_Color colour = ScaledColor(base, flash);
        CSurface::GL_PushMatrix();
        // A point of the flare image lands at four times its coordinates less the offset: (250,
        // 250) goes to (640, 360).
        CSurface::GL_Translate(-360.0f, -640.0f);
        CSurface::GL_Scale(4.0f, 4.0f, 0.0f);
        CSurface::GL_RenderPrimitiveWithColor(flareImage, colour);
        CSurface::GL_PopMatrix();
    }
    CSurface::GL_PopMatrix();

    // The tint and the flag are cleared before any window is drawn, so windows get full colour and
    // full_focus is set afresh for the next frame.
    CSurface::GL_RemoveColorTint();
    full_focus = false;

    if (!ship->GetIsJumping()) {
        // Only the first open window in the list is drawn, so the list's order is its priority.
        for (FocusWindow *window : focusWindows) {
            if (!window || !window->bOpen) continue;
            MouseControl::Mouse.ResetArmed();
            window->OnRender();
            full_focus = window->bFullFocus;
            break;
        }
    }
    if (leaveCrewDialog.bOpen) {
        full_focus = true;
        leaveCrewDialog.OnRender();
    }
    if (!choiceBox.bOpen && !ship->GetIsJumping() && !menuBox.bOpen && !optionsBox.bOpen && !gameOverScreen.bOpen)
        TutorialManager::Tutorial.OnRender();
    if (writeErrorDialog.bOpen) {
        full_focus = true;
        writeErrorDialog.OnRender();
    }
}

void CommandGui::RenderPlayerShip(Point centre, float jumpScale)
{
    // ScaledAbout pushes nothing at scale 1, so this outer pair is what keeps the translation
    // below from leaking into later drawing.
    CSurface::GL_PushMatrix();
    {
        ScaledAbout s(centre, jumpScale);
        CSurface::GL_Translate(float(shipPosition.x), float(shipPosition.y));
        shipComplete->OnRenderShip(true, sysControl.IsSystemTapped(8));
        combatControl.OnRenderSelfAiming();
    }
    CSurface::GL_PopMatrix();
}

// Walks the offset towards a target and picks a new target once both axes round to it. While the
// timer runs targets are random; afterwards the offset is led back to zero.
Pointf CommandGui::UpdateShake()
{
    static Pointf change(0.0f, 0.0f);
    static Pointf current(0.0f, 0.0f);
    static Pointf desired(0.0f, 0.0f);

    if (Rounded(current, desired)) {
        if (fShakeTimer > 0.0f) {
            // For a non-negative draw the remainder is 0 to 5, which gives offsets from -3 to 2.
            const float x = float(Globals::RNG.Get() % 6 - 3);
            const float y = float(Globals::RNG.Get() % 6 - 3);
            desired = Pointf(x, y);
            // A fifth of the way per call, against a tenth when settling: from 3 back to 0 the
            // step is -0.3.
            change = Pointf((desired.x - current.x) / 5.0f, (desired.y - current.y) / 5.0f);
        } else if (!Rounded(desired, Pointf(0.0f, 0.0f))) {
            desired = Pointf(0.0f, 0.0f);
            change = Pointf((desired.x - current.x) / 10.0f, (desired.y - current.y) / 10.0f);
        } else {
            // Arrival is judged by rounding, so a remainder such as 0.3 can be left; this removes
            // it and the controls rest exactly in place.
            current = desired;
            change = Pointf(0.0f, 0.0f);
        }
    }
    fShakeTimer -= CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    current = Pointf(StepToward(current.x, change.x, desired.x), StepToward(current.y, change.y, desired.y));
    return current;
}

void CommandGui::RenderPause()
{
    // The direction of the pulse, kept between calls. The early return below also freezes the
    // pulse while nothing is paused.
    static float dx = 1.0f;
    if (!bPaused && !menu_pause && !touch_pause) return;

    const bool withText = CEvent::IsKeyboardPresent();
    std::string text;
    if (withText) text = ReplaceBackslashOne(Globals::Library.GetText("paused_text"), Settings::GetHotkeyName("pause"));

    GL_Primitive *touchImage = nullptr;
    if (touch_pause) {
        switch (touchPauseReason) {
        case TOUCH_PAUSE_CREW_SELECT: touchImage = pauseCrewImage; break;
        case TOUCH_PAUSE_CREW_MOVE: touchImage = pauseRoomImage; break;
        case TOUCH_PAUSE_DOORS: touchImage = pauseDoorsImage; break;
        case TOUCH_PAUSE_HACKING: touchImage = pauseHackingImage; break;
        case TOUCH_PAUSE_MIND: touchImage = pauseMindImage; break;
        case TOUCH_PAUSE_TARGETING: {
            // No armed weapon, or one without a blueprint, falls back to the plain target picture.
            const ProjectileFactory *armed = combatControl.weapControl.armedWeapon;
            const bool beam = armed && armed->blueprint && armed->blueprint->type == ProjectileFactory::FACTORY_BEAMS;
            touchImage = beam ? pauseTargetBeamImage : pauseTargetImage;
            break;
        }
        case TOUCH_PAUSE_TELEPORT_ARRIVE: touchImage = pauseTeleportArriveImage; break;
        case TOUCH_PAUSE_TELEPORT_LEAVE: touchImage = pauseTeleportLeaveImage; break;
        default: break;
        }
    }

    // pulse runs from 0 to 1 and level from 0.6 to 0.9, so halfway gives 0.75.
    const float pulse = pause_animation / pause_anim_time;
    const float level = 0.3f * pulse + 0.6f;
    if (bPaused || menu_pause) {
        // With a second picture the first stays solid and the second fades over it; without one
        // the single picture pulses itself.
        const float mainAlpha = pauseImage2 ? 1.0f : level;
        if (bAutoPaused) {
            CSurface::GL_RenderPrimitiveWithAlpha(pauseImageAuto, mainAlpha);
        } else {
            CSurface::GL_RenderPrimitiveWithAlpha(pauseImage, mainAlpha);
            if (pauseImage2) CSurface::GL_RenderPrimitiveWithAlpha(pauseImage2, pulse);
        }
    }
    if (touchImage) CSurface::GL_RenderPrimitiveWithColor(touchImage, GL_Color(level, level, level, 1.0f));
    if (withText) {
        CSurface::GL_SetColor(ScaledColor(COLOR_WHITE, level));
        freetype::easy_printNewlinesCentered(5, float(pauseTextLoc.x), float(pauseTextLoc.y), 1280, text);
        CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    }

    pause_animation += CFPS::FPSControl.GetSpeedFactor() * 0.0625f * dx;
    // Reflects the overshoot instead of cutting it off: with a limit of 1, a value of 1.04 becomes
    // 0.96 and runs backwards.
    if (pause_animation > pause_anim_time) {
        dx = -1.0f;
        pause_animation = 2.0f * pause_anim_time - pause_animation;
    } else if (pause_animation < 0.0f) {
        dx = 1.0f;
        pause_animation = -pause_animation;
    }
}
