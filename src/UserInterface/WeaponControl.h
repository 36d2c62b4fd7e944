#pragma once

#include "UserInterface/ArmamentControl.h"
#include "UserInterface/TextButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/WarningMessage.h"

#include <vector>

class ProjectileFactory;
class Targetable;
class WeaponBox;

// The player's weapon bar: one weapon box per weapon slot.  A click or a
// hotkey powers an unpowered weapon (or says why it cannot) and arms a
// powered one; the combat view hands the armed weapon its aim points
// through Fire.  It also holds the autofire switch, the two power warnings
// and the aiming display (crosshairs, blast discs, beam lines).
class WeaponControl : public ArmamentControl {
public:
    // Crosshair images exist for these slots only.
    static constexpr int CROSSHAIR_SLOTS = 4;

    WeaponControl();
    ~WeaponControl() override;
    WeaponControl(const WeaponControl &) = delete;
    WeaponControl &operator=(const WeaponControl &) = delete;

    void OnLanguageChange() override;
    void OnLoop() override;
    void OnRender(bool front) override;
    void RenderWarnings() override;
    // Rebinds the same ship, disarms, turns autofire off, forgets the target.
    void Restart() override;
    void SetOpen(bool open) override;
    bool LButton(int mX, int mY, bool shift) override;
    void RButton(int mX, int mY, bool shift) override;
    void MouseMove(int mX, int mY) override;
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    bool KeyDown(int key) override;
    void LinkShip(ShipManager *ship) override;
    ArmamentBox *CreateArmamentBox(Point location) override;
    int NumArmamentSlots() override;
    TextString HolderLabel() override;
    SDLKey ArmamentHotkey(unsigned i) override;
    void SelectArmament(unsigned i) override;
    void DeselectArmament(unsigned i) override;
    void SwapArmaments(unsigned a, unsigned b) override;

    void SetCurrentTarget(Targetable *target);
    // Marks box `index` armed without any power or hack test; -1 disarms.
    void ArmWeapon(int index);
    void CheckWeapons();
    // Hands the armed weapon its aim and disarms; `inverseAuto` flips the
    // autofire switch for this volley.
    void Fire(const std::vector<Pointf> &targets, int targetId, bool inverseAuto);
    // `simple`: only the flag and the button colours (a loaded run).
    void SetAutofiring(bool on, bool simple);

    // Aim marks of the weapons aimed at the enemy, and every beam line.
    void RenderAiming();
    // Aim marks of the weapons aimed at the player's own ship.
    void RenderSelfAiming();
    static void RenderBeamAiming(Pointf one, Pointf two, bool bAutoFire);

    bool WeaponArmed() const { return armedWeapon != nullptr; }
    int SlotArmed() const { return armedSlot; }
    ProjectileFactory *ArmedWeapon() const { return armedWeapon; }
    bool GetAutofiring() const { return autoFiring; }
    int NumTargetsRequired() const;

    Targetable *currentTarget = nullptr;
    ProjectileFactory *armedWeapon = nullptr;
    bool autoFiring = false;
    TextButton autoFireButton;
    GL_Primitive *autoFireBase = nullptr;
    GL_Primitive *targetIcon[CROSSHAIR_SLOTS] = {};
    GL_Primitive *targetIconYellow[CROSSHAIR_SLOTS] = {};
    WarningMessage missileMessage;
    WarningMessage systemMessage;
    int armedSlot = -1;

    static GL_Texture *beam_piece_red;
    static GL_Texture *beam_piece_yellow;

private:
    WeaponBox *Box(unsigned i) const;
    // The slot's crosshair at p, or none for a slot without one.
    void RenderCrosshair(unsigned i, const ProjectileFactory *weapon, Pointf p);
    void BuildAutofireButton();
    void ColorAutofireButton();
    bool HasWeaponSystem() const;
};
