/*
 * Draws one weapon slot, as a full box or as a compact icon, with a charge gauge, charge pips and
 * boost marks, and sounds a signal when the weapon becomes ready. SetWeapon connects the box to a
 * weapon and prepares its icons; from then on the loop and render methods read the weapon's state
 * directly. Both views share one cached gauge, which UpdateCooldownBox must bring up to date
 * before it is drawn. StatusColor turns the weapon's state into the colour used by most parts,
 * while BarColor lets a chosen target override it for the moving bar.
 */
#include "UserInterface/WeaponBox.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <string>

namespace {

// The box's states on the 0..255 scale.
constexpr GL_Color COLOR_EMPTY(190, 190, 190, 1);
constexpr GL_Color COLOR_UNPOWERED(150, 150, 150, 1);
constexpr GL_Color COLOR_READY(120, 255, 120, 1);
constexpr GL_Color COLOR_CHARGING(243, 255, 230, 1);
constexpr GL_Color COLOR_ARMED(255, 120, 120, 1);

// On the 0..1 scale, unlike the state colours above, so it is passed to drawing calls without
// ScaledColor.
constexpr GL_Color WEAPON_BOX_WHITE(1, 1, 1, 1);

// The gauge's measures in the box view and in the compact icon view.
struct GaugeSize {
    // Bar height of a weapon whose cooldown equals cooldownMax, with a modifier of 1. The outline
    // is extraHeight taller: 33 + 6 = 39 pixels in the box view.
    int fullHeight;
    int width;
    int extraHeight;
    float lineWidth;
    // Largest size of the slanted piece on top of a gauge that is shorter than full height.
    int shoulder;
    int barX;
    int barWidth;
};
constexpr GaugeSize BOX_GAUGE{33, WeaponBox::COOLDOWN_WIDTH, 6, 2.0f, 8, 3, 4};
constexpr GaugeSize ICON_GAUGE{22, 6, 4, 1.0f, 5, 2, 2};

// How the pips of one chargeable icon are stacked: the first stands at the given point, and each
// next one is step pixels higher.
struct ChargeIconStyle {
    const char *icon;
    const char *image;
    Point first;
    int step;
};
const ChargeIconStyle CHARGE_ICONS[] = {
    {"missile_charge", "systemUI/weapbox_icon_W_missile_charge_green.png", Point(10, 18), 6},
    {"ion_charge", "systemUI/weapbox_icon_W_ion_charge_green.png", Point(10, 17), 6},
    {"laser_charge2", "systemUI/weapbox_icon_W_laser_charge_green.png", Point(10, 14), 4},
    {"laser_charge4", "systemUI/weapbox_icon_W_laser_charge_green.png", Point(10, 18), 4},
};

// Takes the slot by reference and fills it only while it is null, so constructing further boxes
// does not look the image up again.
GL_Texture *LoadOnce(GL_Texture *&slot, const char *name)
{
    if (!slot) slot = ResourceControl::GlobalResources.GetImageId(name);
    return slot;
}

}  // namespace

// These images are shared by all weapon boxes. The destructor of a single box must leave them
// alone, since other boxes may still draw them.
GL_Primitive *WeaponBox::missileIcon = nullptr;
GL_Texture *WeaponBox::arrow_off = nullptr;
GL_Texture *WeaponBox::arrow_on = nullptr;
GL_Texture *WeaponBox::clock_off = nullptr;
GL_Texture *WeaponBox::clock_on = nullptr;
GL_Texture *WeaponBox::charge_off = nullptr;
GL_Texture *WeaponBox::charge_use = nullptr;
GL_Texture *WeaponBox::charge_on = nullptr;

WeaponBox::WeaponBox(Point location)
    : ArmamentBox(location, 8, Point(NAME_OFFSET_X + HOTKEY_WIDTH, NAME_OFFSET_Y), 55, false)
{
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (!missileIcon) missileIcon = rc.CreateImagePrimitive("Missile.png", 39, 10, 0, WEAPON_BOX_WHITE, 1.0f, false);
    LoadOnce(arrow_off, "combatUI/icon_arrow_off.png");
    LoadOnce(arrow_on, "combatUI/icon_arrow_on.png");
    LoadOnce(clock_off, "combatUI/icon_clock_off.png");
    LoadOnce(clock_on, "combatUI/icon_clock_on.png");
    LoadOnce(charge_off, "combatUI/icon_chain_off.png");
    LoadOnce(charge_use, "combatUI/icon_chain_use.png");
    LoadOnce(charge_on, "combatUI/icon_chain_on.png");
    SetIcon("", "systemUI/weapbox_inner_droneoff.png", Point(0, 0));
}

WeaponBox::~WeaponBox()
{
    // The gauge pieces belong to this box alone, unlike the shared images, so they are released
    // here.
    DestroyCooldownBox();
    CSurface::GL_DestroyPrimitive(cooldownBar);
    cooldownBar = nullptr;
    chargeIcons.clear();
}

void WeaponBox::DestroyCooldownBox()
{
    for (GL_Primitive *piece : cooldownBox) CSurface::GL_DestroyPrimitive(piece);
    // Emptied together with the destroy calls, so that no released piece can be drawn or destroyed
    // again.
    cooldownBox.clear();
}

void WeaponBox::SetWeapon(ProjectileFactory *weapon)
{
    // Setting the same weapon again costs nothing and keeps wasCharged, so repeated calls do not
    // disturb the ready signal.
    if (weapon == pWeapon) return;
    pWeapon = weapon;
    // A weapon already charged when it arrives does not sound the signal.
    if (pWeapon) wasCharged = pWeapon->ReadyToFire();
    chargeIcons.clear();
    if (!pWeapon) {
        SetIcon("systemUI/weapbox_inner_weaponoff.png", "", Point(0, 0));
        return;
    }
    const WeaponBlueprint *bp = pWeapon->blueprint;
    const std::string icon = bp ? bp->combatIcon : std::string();
    std::string iconImage;
    if (!icon.empty()) {
        // Pips are made only for weapons with more than one charge level and an icon named in the
        // table. For laser_charge4 with 4 levels they stand at y = 18, 14, 10 and 6.
        if (bp->chargeLevels > 1) {
            for (const ChargeIconStyle &style : CHARGE_ICONS) {
                if (icon != style.icon) continue;
                // Without the pip image the weapon has no pips in the icon view, but its main icon
                // is still set below.
                if (!ResourceControl::GlobalResources.ImageExists(style.image)) break;
                Point at = style.first;
                for (int i = 0; i < bp->chargeLevels; ++i) {
                    chargeIcons.emplace_back(style.image, at.x, at.y);
                    at.y -= style.step;
                    // The missile pips lean: right after the first, then back left.
                    if (icon == "missile_charge") at.x += i == 0 ? 1 : -1;
                }
                break;
            }
        }
        iconImage = "systemUI/weapbox_icon_W_" + icon + ".png";
    }
    SetIcon(iconImage, "systemUI/weapbox_inner_weaponbox.png", Point(-5, 2));
}

bool WeaponBox::Empty() { return pWeapon == nullptr; }

std::string WeaponBox::Name()
{
    if (!pWeapon || !pWeapon->blueprint) return std::string();
    return pWeapon->blueprint->desc.shortTitle.GetText();
}

bool WeaponBox::Powered() { return pWeapon && pWeapon->powered; }

void WeaponBox::SetDefaultAutofire(bool on) { defaultAutofire = on; }

int WeaponBox::RealRequiredPower() { return pWeapon ? pWeapon->requiredPower : 0; }

int WeaponBox::GetBonusPower() { return pWeapon ? pWeapon->iBonusPower : 0; }

std::string WeaponBox::GetType() { return "weapon"; }

GL_Color WeaponBox::StatusColor()
{
    // The order of the tests sets the priority: no weapon, then no power, then hacked, then
    // charging or ready, and the armed colours last. An unpowered weapon thus shows as unpowered
    // even when it is hacked or armed.
    GL_Color c = COLOR_ARMED;
    if (!pWeapon) {
        c = COLOR_EMPTY;
    } else if (!pWeapon->powered) {
        c = COLOR_UNPOWERED;
    } else if (pWeapon->iHackLevel >= 2) {
        c = COLOR_PURPLE_HACKING;
    } else if (!armed) {
        c = pWeapon->ReadyToFire() ? COLOR_READY : COLOR_CHARGING;
    } else if (armedForAutofire) {
        c = COLOR_YELLOW;
    }
    return ScaledColor(c);
}

std::string WeaponBox::GenerateTooltip()
{
    if (!pWeapon || !pWeapon->blueprint) return std::string();
    return pWeapon->blueprint->GetDescription(true);
}

// The same threshold as the hacked colour in StatusColor, but without regard to power.
bool WeaponBox::GetHacked() { return pWeapon && pWeapon->iHackLevel > 1; }

void WeaponBox::OnLoop()
{
    ArmamentBox::OnLoop();
    if (!pWeapon) return;
    const bool ready = pWeapon->ReadyToFire();
    // A weapon about to fire at its aim says nothing: the shot tells.
    if (ready && !wasCharged && !pWeapon->FireNextShot()) {
        SoundControl::Sounds.PlaySoundMix("weaponReady", -1.0f, false);
    }
    // Stored even when the signal was held back, so it does not sound late if the weapon loses its
    // aim while still charged.
    wasCharged = ready;
}

void WeaponBox::UpdateCooldownBox(bool forIcon, Point p)
{
    const GaugeSize &size = forIcon ? ICON_GAUGE : BOX_GAUGE;
    const float full = pWeapon ? pWeapon->cooldown.second : 0.0f;
    const float modifier = pWeapon ? pWeapon->cooldownModifier : 1.0f;
    // Without a longest cooldown or with a weapon that needs no charge the
    // ratio means nothing: the gauge stays empty (height 0).
    int h = 0;
    if (cooldownMax > 0.0f && full != 0.0f) {
        // The height shows how long this cooldown is beside the longest one: 10 against 20 in the
        // box view gives 10 / 20 * 33 = 16.5, cut to 16. At least 1 pixel is kept, so a very quick
        // weapon still has a gauge.
        h = std::max(1, static_cast<int>(full / cooldownMax * static_cast<float>(size.fullHeight) * modifier));
    }
    // Primitives are rebuilt only when the place, the view or the height changes. The width tells
    // the two views apart, so anything new that affects the shape must be added to this test.
    if (p == cooldownPoint && size.width == cooldownWidth && h == cooldownHeight) return;
    cooldownPoint = p;
    cooldownWidth = size.width;
    cooldownHeight = h;
    DestroyCooldownBox();
    CSurface::GL_DestroyPrimitive(cooldownBar);
    // Must be null before the early return below, or an empty gauge would keep a pointer to the
    // destroyed bar.
    cooldownBar = nullptr;
    if (h == 0) return;

    // The gauge keeps its bottom edge and loses height at the top. For a height of 16 in the box
    // view d is 17, so the outline starts 17 pixels lower and is 22 tall.
    const int d = size.fullHeight - h;
    cooldownBox.push_back(CSurface::GL_CreateRectOutlinePrimitive(p.x, p.y + d, size.width, h + size.extraHeight,
                                                                  WEAPON_BOX_WHITE, size.lineWidth));
    if (d != 0) {
        const int m = std::min(d, size.shoulder);
        cooldownBox.push_back(CSurface::GL_CreateTrianglePrimitive(p + Point(1, d), p + Point(m + 1, d - m),
                                                                   p + Point(m + 1, d), WEAPON_BOX_WHITE));
        // When little is missing at the top, the triangle is narrower than the shoulder and a
        // rectangle fills the remainder. A height of 30 gives d = 3: a 3 pixel triangle, then a
        // rectangle 5 wide and 3 high.
        if (d < size.shoulder) {
            cooldownBox.push_back(CSurface::GL_CreateRectPrimitive(static_cast<float>(p.x + m + 1),
                                                                   static_cast<float>(p.y + d - m),
                                                                   static_cast<float>(size.shoulder - m),
                                                                   static_cast<float>(m), WEAPON_BOX_WHITE));
        }
    }
    // Built from -h up to 0, with its foot on y = 0, so that scaling in y makes it grow upwards
    // from the bottom. The x position is already included, but y is not; the render methods supply
    // it by translation.
    cooldownBar =
        CSurface::GL_CreateRectPrimitive(static_cast<float>(p.x + size.barX), static_cast<float>(-h),
                                         static_cast<float>(size.barWidth), static_cast<float>(h), WEAPON_BOX_WHITE);
}

GL_Color WeaponBox::BarColor()
{
    // Needs a weapon; both render methods return earlier without one. Once targets are chosen the
    // bar shows the firing mode, whatever the status colour says.
    if (pWeapon->targets.empty()) return StatusColor();
    return ScaledColor(pWeapon->autoFiring ? COLOR_YELLOW : COLOR_ARMED);
}

float WeaponBox::ChargeFraction() const { return pWeapon->ChargedFraction(); }

void WeaponBox::RenderCooldownBox(GL_Color color)
{
    // One list is reused by all boxes and never freed, which saves an allocation on each draw. It
    // must be emptied before every use.
    static std::vector<GL_PrimitiveDraw> &draws = *new std::vector<GL_PrimitiveDraw>;
    draws.clear();
    for (GL_Primitive *piece : cooldownBox) draws.push_back({piece, color});
    CSurface::GL_RenderPrimitivesWithColors(draws);
}

void WeaponBox::RenderBox(bool dragging, bool flashPowerBox)
{
    ArmamentBox::RenderBox(dragging, flashPowerBox);
    if (!pWeapon) return;
    const WeaponBlueprint *bp = pWeapon->blueprint;
    const GL_Color sc = StatusColor();
    // Takes only the hue from the status colour and forces full opacity.
    const GL_Color solid(sc.r, sc.g, sc.b, 1.0f);

    UpdateCooldownBox(false, Point(0, 0));
    RenderCooldownBox(solid);
    CSurface::GL_PushMatrix();
    // Puts the foot of the bar at y = 36, 3 pixels above the bottom of the 39 pixel outline. A bar
    // 16 high at half charge is scaled to 8 and covers y = 28 to 36.
    CSurface::GL_Translate(0.0f, 36.0f);
    CSurface::GL_Scale(1.0f, ChargeFraction(), 1.0f);
    CSurface::GL_RenderPrimitiveWithColor(cooldownBar, BarColor());
    CSurface::GL_PopMatrix();
    // The gauge needs only the weapon; everything below reads the blueprint.
    if (!bp) return;

    if (bp->missiles != 0) {
        CSurface::GL_PushMatrix();
        if (bp->chargeLevels > 1) CSurface::GL_Translate(0.0f, -4.0f);
        CSurface::GL_RenderPrimitiveWithColor(missileIcon, solid);
        CSurface::GL_PopMatrix();
    }

    const int n = bp->chargeLevels;
    if (n > 1) {
        // Keeps the row of pips centred for different counts: 4 pips start at x = 34 and 2 start
        // at x = 40, each 11 pixels after the one before.
        const int x = 34 + 3 * (4 - n), y = bp->missiles != 0 ? 26 : 25;
        for (int i = 0; i < n; ++i) {
            // Pips below the current charge level count as filled, even without power. The rest
            // depend on power, and the unpowered image is drawn without a tint.
            GL_Texture *pip = i < pWeapon->chargeLevel ? charge_use : pWeapon->powered ? charge_on : charge_off;
            ResourceControl::GlobalResources.RenderImage(pip, x + 11 * i, y, 0,
                                                         pip == charge_off ? WEAPON_BOX_WHITE : solid, 1.0f, false);
        }
    }

    const int level = pWeapon->GetBoostLevel();
    const bool boosted = pWeapon->powered && level > 0;
    const int boost = bp->boostPower.type;
    // Only these two boost types have a mark in the box view. The lit image and the number need
    // both power and a level above 0; otherwise the unlit image shows.
    if (boost == BOOST_COOLDOWN || boost == BOOST_DAMAGE) {
        const bool cooldown = boost == BOOST_COOLDOWN;
        const Point icon = cooldown ? Point(40, 20) : Point(44, 21);
        ResourceControl &rc = ResourceControl::GlobalResources;
        if (boosted) {
            rc.RenderImage(cooldown ? clock_on : arrow_on, icon.x, icon.y, 0, solid, 1.0f, false);
            const Point text = cooldown ? Point(58, 19) : Point(55, 20);
            freetype::easy_print(7, static_cast<float>(text.x), static_cast<float>(text.y), "+" + std::to_string(level));
        } else {
            rc.RenderImage(cooldown ? clock_off : arrow_off, icon.x, icon.y, 0, WEAPON_BOX_WHITE, 1.0f, false);
        }
    }
}

void WeaponBox::RenderIcon(const Point &p)
{
    ArmamentBox::RenderIcon(p);
    if (!pWeapon) return;
    const GL_Color sc = StatusColor();
    const GL_Color solid(sc.r, sc.g, sc.b, 1.0f);

    CSurface::GL_PushMatrix();
    // The pips were placed relative to the icon, so the matrix carries them to p.
    CSurface::GL_Translate(static_cast<float>(p.x), static_cast<float>(p.y));
    for (size_t i = 0; i < chargeIcons.size(); ++i) {
        GL_Color c = solid;
        if (static_cast<int>(i) >= pWeapon->chargeLevel) {
            c = ScaledColor(pWeapon->powered ? COLOR_CHARGING : COLOR_UNPOWERED);
        }
        chargeIcons[i].OnRender(c);
    }
    CSurface::GL_PopMatrix();

    // The gauge has p built into its shape, so it is drawn after the matrix is restored. Moving
    // the icon therefore rebuilds the gauge.
    UpdateCooldownBox(true, p);
    RenderCooldownBox(solid);
    CSurface::GL_PushMatrix();
    // Moves only in y, because the bar already includes p.x. The foot lies 2 pixels above the
    // bottom of the 26 pixel outline.
    CSurface::GL_Translate(0.0f, static_cast<float>(p.y + 24));
    CSurface::GL_Scale(1.0f, ChargeFraction(), 1.0f);
    CSurface::GL_RenderPrimitiveWithColor(cooldownBar, BarColor());
    CSurface::GL_PopMatrix();

    const int level = pWeapon->GetBoostLevel();
    // Unlike the box view, this shows the level for any boost type and draws nothing when there is
    // no boost.
    if (pWeapon->powered && level > 0) {
        CSurface::GL_SetColor(ScaledColor(COLOR_BLACK));
        freetype::easy_print(9, static_cast<float>(p.x + 19), static_cast<float>(p.y - 1), std::to_string(level));
    }
}
