// Drawing one whole ship: the layer order that makes shields, weapons, hull
// and interior overlap correctly, the tints of the hacking overlay and the
// door control, the weapons on their mounts and the crew tooltip.
#include "Ship/ShipManager.h"

#include "Gameplay/ProjectileFactory.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"
#include "Utilities/ParticleEmitter.h"

AnimationTracker ShipManager::highlightBlink{1.5f, false};

namespace {

const GL_Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);
// The hacking-network overlay dims the whole ship; door control dims the
// floor and the crew so the doors stand out.
constexpr float HACKING_DIM = 0.5f;
constexpr float DOOR_CONTROL_DIM = 0.75f;
// The jump picture starts after this much of the jump animation and takes
// the next half second.
constexpr float JUMP_PICTURE_START = 1.0f;
constexpr float JUMP_PICTURE_END = 1.5f;
// The first artillery weapon takes the mount after at least this many.
constexpr size_t WEAPON_MOUNTS_BEFORE_ARTILLERY = 4;

// Tints by k of the tint in force, alpha kept; removed by the caller.
void PushDim(float k)
{
    const GL_Color c = CSurface::GetColorTint();
    CSurface::GL_SetColorTint(GL_Color(c.r * k, c.g * k, c.b * k, c.a));
}

// The weapon system's weapons padded with empty entries to four, then every
// artillery weapon: entry i uses mount i.
std::vector<ProjectileFactory *> MountedWeapons(ShipManager &s)
{
    std::vector<ProjectileFactory *> list = s.GetWeaponList();
    if (list.size() < WEAPON_MOUNTS_BEFORE_ARTILLERY) list.resize(WEAPON_MOUNTS_BEFORE_ARTILLERY, nullptr);
    for (ArtillerySystem *artillery : s.artillerySystems) list.push_back(artillery->GetWeapon());
    return list;
}

// Floor to floating messages, under the door-control tint where it applies.
void RenderInterior(ShipManager &s, bool view, bool doorControlMode)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(s.iShipId);
    auto blackedOut = [graph](int room) { return !graph || graph->GetRoomBlackedOut(room); };
    const bool doorTint = s.iShipId == 0 && doorControlMode;

    if (doorTint) PushDim(DOOR_CONTROL_DIM);
    s.ship.OnRenderFloor(false);
    s.ship.OnRenderFloorEffects(false);
    for (ShipSystem *system : s.vSystemList) {
        if (blackedOut(system->GetRoomId())) continue;
        system->OnRenderFloor();
        s.ship.OnRenderSystem(system->GetRoomId(), system->computerLevel);
    }
    s.ship.OnRenderBreaches();
    s.fireSpreader.OnRender();
    if (s.HasEquipment("FIRE_EXTINGUISHERS")) {
        for (size_t room = 0; room < s.fireExtinguishers.size(); ++room) {
            if (room < s.fireSpreader.roomCount.size() && s.fireSpreader.roomCount[room] > 0)
                s.fireExtinguishers[room]->OnRender();
        }
    }
    s.ship.OnRenderBlackout();
    if (doorTint) CSurface::GL_RemoveColorTint();

    for (CrewMember *crew : s.vCrewList) crew->OnRenderPath();
    s.ship.OnRenderHighlight();
    s.ship.OnRenderWalls(view, doorControlMode);
    for (ShipSystem *system : s.vSystemList) system->OnRender();
    s.ship.OnRenderSparks();

    if (doorTint) PushDim(DOOR_CONTROL_DIM);
    // Crew in dark rooms are sensed, not seen: only the life scanner shows
    // them, and only as outlines.
    const ShipObject *scanner = s.iShipId == 0 ? static_cast<ShipObject *>(&s) : s.current_target;
    const bool sensed = scanner && (scanner->HasEquipment("slug") || scanner->HasEquipment("LIFE_SCANNER"));
    const float blink = ShipManager::highlightBlink.GetAlphaLevel(false);
    for (CrewMember *crew : s.vCrewList) {
        const Point at = crew->GetLocation();
        if (blackedOut(crew->iRoomId)) {
            if (!crew->IsDrone() && sensed) crew->OnRender(true);
        } else {
            if (s.bHighlightCrew) {
                CSurface::GL_PushMatrix();
                CSurface::GL_Translate(static_cast<float>(at.x - 15), static_cast<float>(at.y - 14));
                CSurface::GL_Scale(0.75f, 0.75f);
                CSurface::GL_RenderPrimitiveWithAlpha(s.highlight, blink);
                CSurface::GL_PopMatrix();
            }
            crew->OnRender(false);
        }
        if (crew->GetResisted()) {
            const Pointf where(static_cast<float>(static_cast<int>(crew->x) - 20),
                               static_cast<float>(static_cast<int>(crew->y)));
            auto *resist = new DamageMessage(1.0f, where, DamageMessage::RESIST);
            resist->color = GL_Color(1.0f, 0.0f, 1.0f, 1.0f);
            s.damMessages.push_back(resist);
        }
    }
    for (CrewMember *crew : s.vCrewList)
        if (!blackedOut(crew->iRoomId)) crew->OnRenderHealth();
    for (ShipSystem *system : s.vSystemList) system->OnRenderEffects();
    if (doorTint) CSurface::GL_RemoveColorTint();

    for (Animation &explosion : s.explosions) explosion.OnRender(1.0f, WHITE, false);
    for (DamageMessage *message : s.damMessages) message->OnRender();
    if (s.shieldSystem) s.shieldSystem->OnRenderDamageMessages();
}

}  // namespace

void ShipManager::RenderWeapons()
{
    const std::vector<ProjectileFactory *> list = MountedWeapons(*this);
    const Point corner = ship.GetShipCorner();
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(corner.x), static_cast<float>(corner.y));
    for (size_t i = 0; i < list.size(); ++i) {
        ProjectileFactory *weapon = list[i];
        if (!weapon) continue;
        weapon->localPosition = corner;
        weapon->SetMount(ship.GetWeaponMount(static_cast<int>(i)));
        weapon->OnRender(ship.GetCloakAlpha(false), iCustomizeMode == 2);
    }
    CSurface::GL_PopMatrix();
}

void ShipManager::RenderChargeBars()
{
    if (iShipId == 0 || bDestroyed) return;
    if (jumpAnimation.Running() && iCustomizeMode == 0) return;
    const std::vector<ProjectileFactory *> list = MountedWeapons(*this);
    const Point corner = ship.GetShipCorner();
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(corner.x), static_cast<float>(corner.y));
    for (ProjectileFactory *weapon : list)
        if (weapon) weapon->RenderChargeBar(ship.GetCloakAlpha(false));
    CSurface::GL_PopMatrix();
}

void ShipManager::SetShowWeaponCharge(bool show)
{
    const bool shown = show && !bDestroyed && !bJumping;
    for (ProjectileFactory *weapon : GetWeaponList()) weapon->weaponVisual.bShowCharge = shown;
    for (ArtillerySystem *artillery : artillerySystems) artillery->GetWeapon()->weaponVisual.bShowCharge = shown;
}

std::string ShipManager::GetTooltip(int x, int y)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    std::string text;
    for (CrewMember *crew : vCrewList) {
        if (!crew->ContainsPoint(x, y) || crew->IsDead()) continue;
        if (!graph || graph->GetRoomBlackedOut(crew->iRoomId)) continue;
        const std::string tip = crew->GetTooltip();
        text = text.empty() ? tip : text + " \n" + tip;
        if (!text.empty() && crew->IsMindControlled())
            text += " \n" + Globals::Library.GetText("mind_controlled_tooltip");
    }
    return text;
}

void ShipManager::OnRender(bool showInterior, bool doorControlMode)
{
    if (!highlightBlink.Running()) {
        highlightBlink.SetLoop(true, 0.0f);
        highlightBlink.Start(0.0f);
    }
    highlightBlink.Update();

    const bool jumping = jumpAnimation.Running();
    const bool overlay = !bDestroyed && showNetwork && !jumping;
    if (overlay) PushDim(HACKING_DIM);

    bool view = showInterior;
    if (iShipId == 0 && showInterior) {
        ShipSystem *sensors = GetSystem(SYSTEM_SENSORS);
        view = sensors && IsSystemHacked(SYSTEM_SENSORS) <= 1 && sensors->GetEffectivePower() >= 1;
    }

    if (jumping && iCustomizeMode == 0) {
        const float t = jumpAnimation.CurrentTime();
        float p = 2.0f * (t - JUMP_PICTURE_START);
        if (t < JUMP_PICTURE_START) p = 0.0f;
        if (t > JUMP_PICTURE_END) p = 1.0f;
        if (shieldSystem) shieldSystem->OnRenderBaseShield(1.0f - p);
        ship.OnRenderJump(p);
    } else if (!bShowRoom) {
        RenderWeapons();
        ship.OnRenderJump(0.0f);
    } else if (bDestroyed) {
        ship.OnRenderExplosion();
    } else {
        if (shieldSystem && iCustomizeMode == 0) shieldSystem->OnRenderBaseShield(1.0f);
        RenderWeapons();
        ship.OnRenderBase(GetDodgeFactor() != 0);
        // A ship that is not hostile shows its inside only with player crew
        // aboard; a cloaked enemy hides it from everyone else.
        if ((hostile && !IsCloaked()) || bContainsPlayerCrew) RenderInterior(*this, view, doorControlMode);
    }

    UpdateJumpAnimation();
    if (overlay) CSurface::GL_RemoveColorTint();
}
