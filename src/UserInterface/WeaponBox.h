#pragma once

#include "UserInterface/ArmamentBox.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class ProjectileFactory;

// One weapon slot of the weapon bar: answers the box's questions about its
// weapon and adds the weapon's own display (charge gauge, missile mark,
// charge pips, boost mark) and the "weapon charged" signal.  The bar hands
// it its weapon, its armed flags and the ship's longest cooldown every
// frame; the box never changes the weapon.
class WeaponBox : public ArmamentBox {
public:
    static constexpr int NAME_OFFSET_X = 22;
    static constexpr int NAME_OFFSET_Y = 3;
    static constexpr int COOLDOWN_WIDTH = 10;

    explicit WeaponBox(Point location);
    ~WeaponBox() override;
    WeaponBox(const WeaponBox &) = delete;
    WeaponBox &operator=(const WeaponBox &) = delete;

    // Does nothing when the weapon is already shown.
    void SetWeapon(ProjectileFactory *weapon);

    bool Empty() override;
    std::string Name() override;
    bool Powered() override;
    void SetDefaultAutofire(bool on) override;
    int RealRequiredPower() override;
    int GetBonusPower() override;
    std::string GetType() override;
    // Components on the 0-1 scale.
    GL_Color StatusColor() override;
    std::string GenerateTooltip() override;
    void OnLoop() override;
    void RenderBox(bool dragging, bool flashPowerBox) override;
    void RenderIcon(const Point &p) override;
    bool GetHacked() override;

    // Rebuilds the gauge primitives when the point, width or height asked
    // for differs from the last build.
    void UpdateCooldownBox(bool forIcon, Point p);

    ProjectileFactory *pWeapon = nullptr;
    bool armed = false;
    bool armedForAutofire = false;
    float cooldownMax = 30.0f;
    float cooldownModifier = 1.0f;
    Point cooldownPoint;
    int cooldownWidth = -1;
    int cooldownHeight = -1;
    std::vector<GL_Primitive *> cooldownBox;
    // The pieces above, in one colour, in as few draws as they allow.
    void RenderCooldownBox(GL_Color color);
    GL_Primitive *cooldownBar = nullptr;
    std::vector<CachedImage> chargeIcons;
    bool defaultAutofire = false;
    bool wasCharged = false;

    static GL_Primitive *missileIcon;
    static GL_Texture *arrow_off;
    static GL_Texture *arrow_on;
    static GL_Texture *clock_off;
    static GL_Texture *clock_on;
    static GL_Texture *charge_off;
    static GL_Texture *charge_use;
    static GL_Texture *charge_on;

private:
    void DestroyCooldownBox();
    // The bar's colour: the status colour without an aim, yellow on
    // autofire, else red.
    GL_Color BarColor();
    float ChargeFraction() const;
};
