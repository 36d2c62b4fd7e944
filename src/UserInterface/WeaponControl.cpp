/*
 * Runs the weapon bar on top of the generic armament bar: selecting, powering, arming, firing and
 * drawing aims. The armed weapon is held as one state in three places, `armedSlot`, `armedWeapon`
 * and each box's `armed` flag, and ArmWeapon is the usual way to change them together. OnLoop
 * first refills the boxes from the ship's weapon list, then refreshes their flags and drops arming
 * or aims that no longer hold, and only then runs the base loop. A shot goes from SelectArmament,
 * which arms, to Fire, which passes the aim to the weapon and disarms the bar. Drawing reads the
 * targets stored in the weapons themselves, so aim marks outlast the arming.
 */
#include "UserInterface/WeaponControl.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/Targetable.h"
#include "Gameplay/World/Blueprint.h"
#include "CEvent.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/WeaponBox.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int WEAPON_SYSTEM = 3;

constexpr GL_Color WEAPON_CONTROL_WHITE(1, 1, 1, 1);

void Play(const char *sound) { SoundControl::Sounds.PlaySoundMix(sound, -1.0f, false); }

// Every "\N" in text becomes `value`; the search goes on after the value.
void ReplaceAll(std::string &text, const std::string &marker, const std::string &value)
{
    // Resuming after the inserted value keeps a value that itself contains the marker from being
    // replaced without end. The marker must not be empty, since an empty string is found at every
    // position.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
        text.replace(at, marker.size(), value);
    }
}

}  // namespace

// Shared by all bars and loaded on the first call of RenderBeamAiming; the destructor leaves them
// alone.
GL_Texture *WeaponControl::beam_piece_red = nullptr;
GL_Texture *WeaponControl::beam_piece_yellow = nullptr;

WeaponControl::WeaponControl() : ArmamentControl(WEAPON_SYSTEM)
{
    missileMessage.InitText(TextString("warning_no_missiles"), Point(203, -25), 2.0f, COLOR_BUTTON_ON, true, false);
    systemMessage.InitText(TextString("warning_no_system_power"), Point(220, -45), 2.0f, COLOR_BUTTON_ON, true, false);
    ResourceControl &rc = ResourceControl::GlobalResources;
    // File names count from 1 and the arrays from 0: "misc/crosshairs_placed1.png" lands in
    // `targetIcon[0]`. The -26 offsets shift the image up and left of its origin, which
    // RenderCrosshair moves to the aim point.
    for (int n = 1; n <= CROSSHAIR_SLOTS; ++n) {
        const std::string stem = "misc/crosshairs_placed" + std::to_string(n);
        targetIcon[n - 1] = rc.CreateImagePrimitive(stem + ".png", -26, -26, 0, WEAPON_CONTROL_WHITE, 1.0f, false);
        targetIconYellow[n - 1] =
            rc.CreateImagePrimitive(stem + "_yellow.png", -26, -26, 0, WEAPON_CONTROL_WHITE, 1.0f, false);
    }
}

// Frees the primitives this class created itself. `autoFireBase` is created apart from the
// crosshairs, in BuildAutofireButton, and is replaced there on each rebuild.
WeaponControl::~WeaponControl()
{
    CSurface::GL_DestroyPrimitive(autoFireBase);
    for (int n = 0; n < CROSSHAIR_SLOTS; ++n) {
        CSurface::GL_DestroyPrimitive(targetIcon[n]);
        CSurface::GL_DestroyPrimitive(targetIconYellow[n]);
    }
}

// Null for an index past the end, so callers taking an index from outside must test the result;
// the loops bounded by `boxes.size()` need not. The cast relies on CreateArmamentBox making
// nothing but WeaponBox objects.
WeaponBox *WeaponControl::Box(unsigned i) const
{
    return i < boxes.size() ? static_cast<WeaponBox *>(boxes[i]) : nullptr;
}

// Also false while no ship is linked, so a true result lets the caller use `shipManager` without a
// further test.
bool WeaponControl::HasWeaponSystem() const { return shipManager && shipManager->HasSystem(WEAPON_SYSTEM); }

/*------------------------------ Bar questions ------------------------------*/

int WeaponControl::NumArmamentSlots() { return shipManager ? shipManager->myBlueprint.weaponSlots : 0; }

// Every cast from ArmamentBox to WeaponBox in this class depends on this type; returning another
// kind of box here would break them all.
ArmamentBox *WeaponControl::CreateArmamentBox(Point location) { return new WeaponBox(location); }

TextString WeaponControl::HolderLabel() { return TextString("weapons_label"); }

// Slots count from 0 but setting names from 1: slot 0 reads "weapon1".
SDLKey WeaponControl::ArmamentHotkey(unsigned i)
{
    return static_cast<SDLKey>(Settings::GetHotkey("weapon" + std::to_string(i + 1)));
}

int WeaponControl::NumTargetsRequired() const { return armedWeapon ? armedWeapon->NumTargetsRequired() : 1; }

/*--------------------------------- Linking ---------------------------------*/

void WeaponControl::LinkShip(ShipManager *ship)
{
    // The base links the ship first, because the button built next takes its position from the
    // ship's slot count.
    ArmamentControl::LinkShip(ship);
    OnLanguageChange();
    ColorAutofireButton();
}

void WeaponControl::Restart()
{
    ArmamentControl::Restart();
    ArmWeapon(-1);
    // The flag is set directly instead of through SetAutofiring, so a restart plays no switch
    // sound and does not touch the weapons' own autofire flags.
    autoFiring = false;
    currentTarget = nullptr;
    // The button would otherwise keep showing the switch on.
    ColorAutofireButton();
}

void WeaponControl::OnLanguageChange()
{
    ArmamentControl::OnLanguageChange();
    // Without a ship there is no slot count to place the button by; LinkShip calls this again once
    // there is one.
    if (shipManager) BuildAutofireButton();
}

void WeaponControl::BuildAutofireButton()
{
    CSurface::GL_DestroyPrimitive(autoFireBase);
    autoFireBase = nullptr;
    const std::string label = Globals::Library.GetText("button_autofire");
    // The button follows the width of the translated label, measured in the same font, 62, that
    // draws it. Its right edge stays put at 311 for three slots and 408 otherwise: a 60 pixel
    // label on a three-slot bar gives x = 311 - 68 = 243.
    const int w = static_cast<int>(std::lround(freetype::easy_measurePrintLines(62, 0.0f, 0.0f, 999, label).x));
    const int x = (NumArmamentSlots() == 3 ? 311 : 408) - (w + 8), y = 63;
    // A hover left from the last ship must not make a button that is no
    // longer drawn (2 slots) take clicks.
    autoFireButton.Reset();
    autoFireButton.OnInit(Point(x, y), Point(w + 8, 24), 4, TextString(label, true), 62);

    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId("box_weapons_autofire_base.png");
    // The width divides the texture coordinates below, so a missing or zero-width image falls back
    // to 1 to avoid dividing by zero.
    const float W = tex && tex->width_ > 0 ? static_cast<float>(tex->width_) : 1.0f;
    const float top = static_cast<float>(y - 10);
    std::vector<GL_TexVertex> quads;
    // Three quads form the frame: a fixed 17 pixel left end, a middle stretched from the single
    // texel column 17 to 18, and a fixed 19 pixel right end. They must meet exactly: with x = 243
    // and w = 60 they cover 232 to 249, 249 to 306 and 306 to 325. Changing one width means moving
    // its neighbour.
    CSurface::AddTexVertices(quads, static_cast<float>(x - 11), top, 17.0f, 50.0f, 0.0f, 17.0f / W, 0.0f, 1.0f);
    CSurface::AddTexVertices(quads, static_cast<float>(x + 6), top, static_cast<float>(w - 3), 50.0f, 17.0f / W,
                             18.0f / W, 0.0f, 1.0f);
    CSurface::AddTexVertices(quads, static_cast<float>(x + w + 3), top, 19.0f, 50.0f, 18.0f / W, 37.0f / W, 0.0f,
                             1.0f);
    autoFireBase = CSurface::GL_CreateMultiImagePrimitive(tex, quads, WEAPON_CONTROL_WHITE);
}

void WeaponControl::ColorAutofireButton()
{
    const GL_Color c = ScaledColor(autoFiring ? COLOR_BUTTON_SELECT : COLOR_BUTTON_OFF);
    autoFireButton.SetActiveColor(c);
    // Moves each channel 40% of the way to white for the hover colour: 0.5 becomes 0.5 + 0.5 * 0.4
    // = 0.7.
    auto towardWhite = [](float x) { return x + (1.0f - x) * 0.4f; };
    autoFireButton.SetSelectedColor(GL_Color(towardWhite(c.r), towardWhite(c.g), towardWhite(c.b), 1.0f));
}

void WeaponControl::SetAutofiring(bool on, bool simple)
{
    autoFiring = on;
    ColorAutofireButton();
    // A simple change ends here: no sound, no disarming, and the weapons keep the autofire flags
    // they already have.
    if (simple) return;
    if (autoFiring) {
        // Only switching on disarms; switching off leaves an armed weapon armed.
        ArmWeapon(-1);
        Play("autofireOn");
    } else {
        Play("autofireOff");
    }
    // Overwrites each held weapon's own flag, including one that Fire had set the other way for a
    // single volley.
    for (ArmamentBox *box : boxes) {
        auto *weaponBox = static_cast<WeaponBox *>(box);
        if (weaponBox->pWeapon) weaponBox->pWeapon->SetAutoFire(autoFiring);
    }
}

void WeaponControl::SetCurrentTarget(Targetable *target)
{
    // Kept for the enemy test in OnLoop and also passed to each held weapon. A null target is
    // allowed here and makes OnLoop treat the enemy as gone.
    currentTarget = target;
    for (ArmamentBox *box : boxes) {
        auto *weaponBox = static_cast<WeaponBox *>(box);
        if (weaponBox->pWeapon) weaponBox->pWeapon->SetCurrentShip(target);
    }
}

void WeaponControl::SetOpen(bool open)
{
    ArmamentControl::SetOpen(open);
    if (!open) ArmWeapon(-1);
}

/*--------------------------------- Arming ----------------------------------*/

void WeaponControl::ArmWeapon(int index)
{
    // Clears first and then visits every box, so at most one ends up armed. An index of -1, one
    // past the last box, or one of an empty box leaves the bar disarmed.
    armedSlot = -1;
    armedWeapon = nullptr;
    for (size_t i = 0; i < boxes.size(); ++i) {
        WeaponBox *box = Box(static_cast<unsigned>(i));
        // Only a box holding a weapon can be the armed one.
        const bool chosen = static_cast<int>(i) == index && box->pWeapon;
        box->armed = chosen;
        box->armedForAutofire = false;
        if (chosen) {
            armedSlot = index;
            armedWeapon = box->pWeapon;
        }
    }
}

void WeaponControl::CheckWeapons()
{
    if (!shipManager) return;
    // Weapon i belongs in box i, and boxes beyond the end of the list are emptied. Since this runs
    // each frame, a reordered list reaches the boxes without any other notice.
    const std::vector<ProjectileFactory *> weapons = shipManager->GetWeaponList();
    for (size_t i = 0; i < boxes.size(); ++i) {
        Box(static_cast<unsigned>(i))->SetWeapon(i < weapons.size() ? weapons[i] : nullptr);
    }
}

void WeaponControl::SelectArmament(unsigned i)
{
    WeaponBox *box = Box(i);
    if (!box || box->Empty()) return;
    ProjectileFactory *weapon = box->pWeapon;
    if (box->Powered()) {
        // A weapon hacked beyond level 1 cannot be armed, and trying leaves whatever is armed as
        // it was.
        if (weapon->iHackLevel > 1) return;
        // Selecting the armed weapon again arms it again: no toggle.
        ArmWeapon(static_cast<int>(i));
        // A complete earlier aim goes, so the player aims anew.
        weapon->ClearAiming();
        return;
    }

    // Choosing an unpowered weapon disarms the bar even if powering it then fails. The checks
    // below run in order and the first to fail decides the message, so missiles are reported
    // before a locked system, and that before lack of power.
    ArmWeapon(-1);
    if (weapon->blueprint && weapon->blueprint->missiles != 0 && shipManager->GetMissileCount() < 1) {
        missileMessage.Start();
        // Each warning stops the other before it can show beside it, as the two are drawn close
        // together above the bar.
        systemMessage.tracker.Stop(false);
        Play("powerUpFail");
        return;
    }
    if (shipManager->SystemLocked(WEAPON_SYSTEM)) {
        Play("powerUpFail");
        return;
    }
    // Bonus power lowers what the system itself must supply: a weapon requiring 3 with a bonus of
    // 1 needs 2.
    const int need = weapon->requiredPower - weapon->iBonusPower;
    if (shipManager->GetSystemAvailablePower(WEAPON_SYSTEM) < need) {
        EventSystem::EventManager.AddEvent(2);
        const std::pair<int, int> level = shipManager->GetSystemPowerLevel(WEAPON_SYSTEM);
        TextString text("warning_system_broken");
        GL_Color color = COLOR_RED_WARNING;
        // Picks the reason, most basic first. With need 2, a system maximum of 1 asks for an
        // upgrade; a maximum of 4 with a level pair of (1, 2) leaves a difference of 1, so power
        // is short. The broken-system text remains only if the difference covers the need and the
        // system is damaged.
        if (shipManager->GetSystemPowerMax(WEAPON_SYSTEM) < need) {
            text = TextString("warning_needs_upgrade");
            color = COLOR_BUTTON_ON;
        } else if (level.second - level.first < need || shipManager->GetSystemDamage(WEAPON_SYSTEM) <= 0) {
            text = TextString("warning_no_system_power");
            color = COLOR_BUTTON_ON;
        }
        systemMessage.SetText(text, color);
        systemMessage.Start();
        missileMessage.tracker.Stop(false);
        Play("powerUpFail");
        return;
    }
    // Powering does not arm. The weapon has to be selected again, once its box reports it powered.
    Play(shipManager->PowerWeapon(weapon, true, false) ? "powerUpSystem" : "powerUpFail");
}

void WeaponControl::DeselectArmament(unsigned i)
{
    if (shipManager->SystemLocked(WEAPON_SYSTEM)) {
        Play("powerUpFail");
        return;
    }
    WeaponBox *box = Box(i);
    // The sound plays only if the power really came off. If this weapon was armed, the next OnLoop
    // finds its box unpowered and disarms it.
    if (box && box->pWeapon && shipManager->DePowerWeapon(box->pWeapon, true)) Play("powerDownSystem");
}

void WeaponControl::SwapArmaments(unsigned a, unsigned b)
{
    // Read before the swap, while `armedSlot` still names the old position.
    WeaponBox *armedBox = armedSlot != -1 ? Box(static_cast<unsigned>(armedSlot)) : nullptr;
    const bool keep = armedBox && armedBox->armed ? armedBox->armedForAutofire : false;
    shipManager->GetWeaponSystem()->SwapWeapons(static_cast<int>(a), static_cast<int>(b));
    if (!armedBox) return;
    // The armed mark travels with the weapon: with slot 1 armed, swapping 1 and 3 makes
    // `armedSlot` 3. `armedWeapon` needs no change because it points at the weapon, not the slot.
    // If neither slot is the armed one, the mark is cleared and set again on the same box.
    armedBox->armed = false;
    armedBox->armedForAutofire = keep;
    if (armedSlot == static_cast<int>(a)) {
        armedSlot = static_cast<int>(b);
    } else if (armedSlot == static_cast<int>(b)) {
        armedSlot = static_cast<int>(a);
    }
    if (WeaponBox *moved = Box(static_cast<unsigned>(armedSlot))) {
        moved->armed = true;
        moved->armedForAutofire = keep;
    }
}

void WeaponControl::Fire(const std::vector<Pointf> &targets, int targetId, bool inverseAuto)
{
    if (!armedWeapon) return;
    // `inverseAuto` flips the switch for this weapon alone: with autofire on, an inverse volley is
    // fired with it off, and the bar's own flag stays on.
    armedWeapon->SetAutoFire(inverseAuto ? !autoFiring : autoFiring);
    armedWeapon->Fire(targets, targetId);
    // The weapon keeps its aim; only the bar lets go of it.
    ArmWeapon(-1);
}

/*-------------------------------- Per frame --------------------------------*/

void WeaponControl::OnLoop()
{
    if (!HasWeaponSystem()) return;
    // Goes before the box loop so that the flags below are worked out for the weapons the ship has
    // now.
    CheckWeapons();
    shipManager->GetWeaponSystem()->UpdateBonusPower();
    const bool locked = shipManager->SystemLocked(WEAPON_SYSTEM);
    const bool keyboard = CEvent::IsKeyboardPresent();
    // When this is false, the loop below clears the aim of each weapon whose `targetId` is not 0.
    const bool enemyAlive = currentTarget && currentTarget->GetHostile() && !currentTarget->GetIsDying();
    for (size_t i = 0; i < boxes.size(); ++i) {
        WeaponBox *box = Box(static_cast<unsigned>(i));
        if (box->pWeapon) {
            // Whether a shot fired now would be on autofire.
            box->armedForAutofire = Settings::settings.holdingModifier != autoFiring;
            // Compared by weapon and not by slot, so an empty box is never matched against a null
            // `armedWeapon`.
            box->armed = box->pWeapon == armedWeapon;
        }
        box->SetIoned(locked);
        box->SetDefaultAutofire(autoFiring);
        box->hotKey = keyboard ? static_cast<int>(i) + 1 : -1;
        // Disarms a weapon that lost its power or was hacked beyond level 1 after being armed.
        // ArmWeapon clears the boxes already passed, and the later ones compare against a null
        // `armedWeapon`, so no box stays marked.
        if (static_cast<int>(i) == armedSlot && (!box->Powered() || (box->pWeapon && box->pWeapon->iHackLevel > 1))) {
            ArmWeapon(-1);
        }
        // Aims at the player's own ship stay.
        if (!enemyAlive && box->pWeapon && box->pWeapon->targetId != 0) box->pWeapon->ClearAiming();
    }
    ArmamentControl::OnLoop();

    if (!IsDragging() && autoFireButton.bActive && autoFireButton.bHover) {
        MouseControl::Mouse.SetValid(true, false);
        std::string tip = Globals::Library.GetText("tooltip_autofire");
        // The tooltip text holds the two-character marks \1 and \2, filled with the names of the
        // keys currently bound.
        ReplaceAll(tip, "\\1", Settings::GetHotkeyName("autofire"));
        ReplaceAll(tip, "\\2", Settings::GetHotkeyName("force_autofire"));
        MouseControl::Mouse.SetTooltip(tip);
    }
    missileMessage.OnLoop();
    systemMessage.OnLoop();
}

/*--------------------------------- Drawing ---------------------------------*/

void WeaponControl::OnRender(bool front)
{
    if (!HasWeaponSystem()) return;
    if (!front) {
        WeaponSystem *weapons = shipManager->GetWeaponSystem();
        // The back pass hands every box the same longest cooldown and modifier before the base
        // draws them, so their gauges share one scale.
        const float longest = weapons->GetMaxCooldown(), modifier = weapons->GetCooldownModifier();
        for (size_t i = 0; i < boxes.size(); ++i) {
            Box(static_cast<unsigned>(i))->cooldownMax = longest;
            Box(static_cast<unsigned>(i))->cooldownModifier = modifier;
        }
        ArmamentControl::OnRender(false);
        return;
    }
    ArmamentControl::OnRender(true);
    if (NumArmamentSlots() <= 2) return;
    CSurface::GL_PushMatrix();
    // Button and frame are placed relative to the bar; MouseMove subtracts the same `location` to
    // match.
    CSurface::GL_Translate(static_cast<float>(location.x), static_cast<float>(location.y));
    CSurface::GL_RenderPrimitive(autoFireBase);
    autoFireButton.OnRender();
    CSurface::GL_PopMatrix();
}

void WeaponControl::RenderWarnings()
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(location.x), static_cast<float>(location.y));
    missileMessage.OnRender();
    systemMessage.OnRender();
    CSurface::GL_PopMatrix();
}

/*---------------------------------- Input ----------------------------------*/

bool WeaponControl::LButton(int mX, int mY, bool shift)
{
    // Relies on the hover state left by the last MouseMove and not on the coordinates given here.
    // The button takes the click before the boxes can.
    if (autoFireButton.bActive && autoFireButton.bHover) {
        SetAutofiring(!autoFiring, false);
        return true;
    }
    return ArmamentControl::LButton(mX, mY, shift);
}

void WeaponControl::RButton(int mX, int mY, bool shift)
{
    // Any right click on this path drops the armed weapon, whatever the base then does with the
    // click.
    ArmWeapon(-1);
    ArmamentControl::RButton(mX, mY, shift);
}

void WeaponControl::MouseMove(int mX, int mY)
{
    ArmamentControl::MouseMove(mX, mY);
    if (HasWeaponSystem() && NumArmamentSlots() > 2 && !Dragging()) {
        // Converts to bar coordinates: with the bar at (100, 600), a mouse at (350, 670) is tested
        // as (250, 70).
        autoFireButton.MouseMove(mX - location.x, mY - location.y, false);
    }
}

bool WeaponControl::KeyDown(int key)
{
    // The base sees the key first, so a key it takes never flips the autofire switch.
    if (ArmamentControl::KeyDown(key)) return true;
    if (key == Settings::GetHotkey("autofire") && NumArmamentSlots() != 2) SetAutofiring(!autoFiring, false);
    return false;
}

bool WeaponControl::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!HasWeaponSystem()) return false;
    return ArmamentControl::OnTouch(action, id, x, y, initialX, initialY);
}

/*--------------------------------- Aiming ----------------------------------*/

void WeaponControl::RenderCrosshair(unsigned i, const ProjectileFactory *weapon, Pointf p)
{
    // Slots past the fourth have no numbered crosshair.
    if (i >= static_cast<unsigned>(CROSSHAIR_SLOTS)) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(p.x, p.y);
    // The colour follows the weapon's own flag, not the bar's switch, so a weapon fired with the
    // switch inverted shows its true mode.
    CSurface::GL_RenderPrimitive(weapon->autoFiring ? targetIconYellow[i] : targetIcon[i]);
    CSurface::GL_PopMatrix();
}

void WeaponControl::RenderAiming()
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        const ProjectileFactory *weapon = Box(static_cast<unsigned>(i))->pWeapon;
        if (!weapon || weapon->targets.empty()) continue;
        // Beams are handled before the `targetId` test, so their lines are drawn here whichever
        // ship they aim at. Fewer than two points make no line.
        if (weapon->blueprint && weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS) {
            // A beam's aim is its start (clicked first, stored second) and its end.
            if (weapon->targets.size() >= 2) RenderBeamAiming(weapon->targets[1], weapon->targets[0], weapon->autoFiring);
            continue;
        }
        if (weapon->targetId == 0) continue;
        const Pointf p = weapon->targets[0];
        // Drawn before the crosshair so that the translucent disc lies beneath it.
        if (weapon->radius != 0) {
            CSurface::GL_DrawCircle(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<float>(weapon->radius),
                                    GL_Color(1.0f, 0.0f, 0.0f, 0.25f));
        }
        RenderCrosshair(static_cast<unsigned>(i), weapon, p);
    }
}

void WeaponControl::RenderSelfAiming()
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        const ProjectileFactory *weapon = Box(static_cast<unsigned>(i))->pWeapon;
        // The opposite test to RenderAiming's: for weapons other than beams, `targetId` 0 belongs
        // here and any other value there, so no crosshair is drawn by both.
        if (!weapon || weapon->targets.empty() || weapon->targetId != 0) continue;
        // Beam lines are drawn with the enemy ship only.
        if (weapon->blueprint && weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS) continue;
        RenderCrosshair(static_cast<unsigned>(i), weapon, weapon->targets[0]);
    }
}

void WeaponControl::RenderBeamAiming(Pointf one, Pointf two, bool bAutoFire)
{
    const float angle = Globals::GetVectorAngle(two.x - one.x, two.y - one.y);
    CSurface::GL_PushMatrix();
    // Turns the drawing about `one` while keeping its coordinates, so the beam can be laid out as
    // a level strip starting at `one` and still end up pointing at `two`.
    CSurface::GL_Translate(one.x, one.y);
    CSurface::GL_Rotate(angle, 0.0f, 0.0f, 1.0f);
    CSurface::GL_Translate(-one.x, -one.y);
    if (!beam_piece_red || !beam_piece_yellow) {
        beam_piece_red = ResourceControl::GlobalResources.GetImageId("misc/beam_center.png");
        beam_piece_yellow = ResourceControl::GlobalResources.GetImageId("misc/beam_center_yellow.png");
    }
    GL_Texture *piece = bAutoFire ? beam_piece_yellow : beam_piece_red;
    // The fraction is cut off, and points less than a pixel apart draw nothing. From (100, 100) to
    // (130, 140) the length is 50, and the unrotated strip spans x 99 to 149 and y 91 to 109,
    // centred on the line.
    const int length = static_cast<int>(std::hypot(two.x - one.x, two.y - one.y));
    // One 1-pixel slice per pixel of length, all in one draw: the renderer
    // blends the quads of a draw in order, as it would separate draws.  An
    // image one pixel wide of its own texture squeezes into every column as
    // itself, so one quad over the whole length draws the same pixels for a
    // fraction of the driver's work.
    static std::vector<GL_TexVertex> slices;
    // The vector is static to reuse its memory between calls, so the last beam's quads must be
    // cleared first.
    slices.clear();
    const float y = one.y - 9.0f;
    if (length > 0 && piece && piece->width_ == 1 && !piece->isLogical_) {
        const float x = one.x - 1.0f, end = x + static_cast<float>(length);
        slices = {{x, y, 0.0f, 0.0f}, {end, y, 1.0f, 0.0f}, {end, y + 18.0f, 1.0f, 1.0f}, {x, y + 18.0f, 0.0f, 1.0f}};
    } else {
        for (int i = 0; i < length; ++i) {
            const float x = one.x + static_cast<float>(i) - 1.0f;
            slices.push_back({x, y, 0.0f, 0.0f});
            slices.push_back({x + 1.0f, y, 1.0f, 0.0f});
            slices.push_back({x + 1.0f, y + 18.0f, 1.0f, 1.0f});
            slices.push_back({x, y + 18.0f, 0.0f, 1.0f});
        }
    }
    if (!slices.empty()) CSurface::GL_BlitMultiImage(piece, slices, true);
    CSurface::GL_PopMatrix();
}
