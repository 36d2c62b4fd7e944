/*
 * Turns a system's power into shield layers, stops shots at an ellipse around the ship and draws
 * the result. OnLoop derives the layer capacity from power each frame, charges or drains layers
 * against it and ages the effects. CollisionReal takes layers or super-shield points between
 * frames and leaves behind ripples, numbers and a hit point, which the drawing methods read. All
 * of them share shields.power, where the first count is what stands and the second what is
 * allowed. Drawing even swaps that state for a moment and puts it back.
 */
#include "Ship/ShipSystems/Shields.h"

#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

GL_Primitive *Shields::shieldsDownPrimitive = nullptr;

namespace {

constexpr int EVENT_SHIELDS_ABSORBED = 8;
constexpr int SUPER_SHIELD_MAX = 5;
// The flagship's super shield: the most points any ship holds.
constexpr int SUPER_SHIELD_BOSS = 12;
// Thickness gains 6 for each degree of size. At speed factor 1 a new ripple goes from 0 to 10
// degrees and 60 thick in one frame, and the next frame caps the thickness at 75.
constexpr float RIPPLE_THICKNESS_RATE = 6.0f;
constexpr float ENEMY_DROP = 110.0f;
const GL_Color SUPER_NUMBER_COLOR{40.0f / 255.0f, 240.0f / 255.0f, 40.0f / 255.0f, 1.0f};
constexpr GL_Color BARRIER_COLOR{224.0f, 176.0f, 255.0f, 1.0f};

// Seconds of game time this frame: timers and charge are kept in seconds.
float FrameSeconds()
{
    // A speed factor of 1 counts as a sixteenth of a second, so a 2 second charge without bonuses
    // takes a little over 32 such frames.
    return CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
}

// Ripples grow per unit of speed factor.
float FrameUnits()
{
    return CFPS::FPSControl.GetSpeedFactor();
}

float Degrees(float radians)
{
    return radians * 180.0f / std::numbers::pi_v<float>;
}

void PlayShieldSound(const char *name)
{
    SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

GL_Color Scaled(GL_Color c, float alpha)
{
    // Takes channels in 0 to 255, as BARRIER_COLOR has them, and replaces the colour's own alpha.
    // SUPER_NUMBER_COLOR is already in 0 to 1 and must not pass through here.
    return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

}  // namespace

Shields::Shields(int roomId, int shipId, int startingPower, const std::string &shieldImageBase)
    : ShipSystem(SYSTEM_SHIELDS, roomId, shipId, startingPower)
{
    if (!shieldsDownPrimitive) {
        shieldsDownPrimitive = CSurface::GL_CreateCirclePrimitive(0, 0, 1000.0f, GL_Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
    center = ShipGraph::GetShipInfo(shipId)->center;
    if (shipId == 0) {
        baseShield = {center, 400.0f, 220.0f};
        ellipseRatio = 0.55f;
        shieldImageName = "ship/" + shieldImageBase + "_shields1.png";
    } else {
        // The drop is added before the ellipse is built, so that center and baseShield agree.
        center.y += static_cast<int>(ENEMY_DROP);
        baseShield = {center, 275.0f, 335.0f};
        ellipseRatio = 335.0f / 275.0f;
        shieldImageName = "ship/enemy_shields.png";
    }
    // Two bars make a layer and the division drops an odd one: power 5 gives 2 layers, standing
    // from the start.
    shields.power.first = shields.power.second = GetEffectivePower() / 2;
    if (shields.power.first > 0) {
        shieldsUp.Start(0.0f);
        // RenderBase scales the image only below progress 1, so the shield appears at full size
        // instead of growing in.
        shieldsUp.SetProgress(1.0f);
    }
}

Shields::~Shields()
{
    // The image primitive and the messages belong to this object. The circle in
    // shieldsDownPrimitive is shared between ships and stays.
    CSurface::GL_DestroyPrimitive(shieldPrimitive);
    for (DamageMessage *m : damMessages) delete m;
}

void Shields::SetBaseEllipse(Globals::Ellipse e)
{
    // A layout without an ellipse gives zero axes; they would divide by zero
    // in the ratio and the hit test.
    if (!(e.a > 0.0f) || !(e.b > 0.0f)) {
        zarvel_log("Shields: ship %d has no usable shield ellipse (%f by %f); keeping the default\n", iShipId,
                   static_cast<double>(e.a), static_cast<double>(e.b));
        return;
    }
    baseShield = e;
    // The hit tests work out b from this ratio and not from baseShield.b, so the two must change
    // together.
    ellipseRatio = e.b / e.a;
}

/*-------------------------------- Collisions -------------------------------*/

bool Shields::SingleCollisionCheck(float x, float y) const
{
    const float dx = x - static_cast<float>(baseShield.center.x);
    const float dy = y - static_cast<float>(baseShield.center.y);
    const float a = baseShield.a;
    const float b = ellipseRatio * a;
    // With a = 400 and b = 220, a point 200 right of and 110 below the centre gives 0.25 + 0.25 =
    // 0.5 and is inside. A point on the edge gives 1 and is outside.
    return dx * dx / (a * a) + dy * dy / (b * b) < 1.0f;
}

bool Shields::InnerCollisionCheck(float x, float y) const
{
    const float dx = x - static_cast<float>(baseShield.center.x);
    const float dy = y - static_cast<float>(baseShield.center.y);
    const float a = baseShield.a - 10.0f;
    // The height shrinks by the ratio, not by 10: axes of 400 and 220 become 390 and 214.5.
    const float b = ellipseRatio * a;
    return dx * dx / (a * a) + dy * dy / (b * b) < 1.0f;
}

float Shields::GetAngleFromX(float x, float y)
{
    if (x == 0.0f) return y > 0.0f ? 270.0f : 90.0f;
    if (y == 0.0f) return x > 0.0f ? 0.0f : 180.0f;
    // Screen y grows downward, hence the minus sign. The point (1, 1), below and to the right,
    // gives -45, and the next line turns that into 315.
    float angle = Degrees(std::atan2(-y, x));
    if (y > 0.0f) angle += 360.0f;
    return angle;
}

// Answers without changing anything. A default response means the shot passes; `force` skips only
// the ellipse test, so a shut down or empty shield still lets a forced shot through. On contact,
// damage holds the number of layers standing, not harm done, and superDamage is a mere 1 or 0
// until CollisionReal works out the points.
CollisionResponse Shields::Contact(float x, float y, bool force) const
{
    CollisionResponse response;
    if (shields_shutdown) return response;
    if (!force && !SingleCollisionCheck(x, y)) return response;
    if (shields.power.first <= 0 && shields.power.super.first <= 0) return response;
    response = CollisionResponse(CollisionResponse::COLLISION_SHIELD, Pointf(x, y));
    response.damage = shields.power.first;
    response.superDamage = shields.power.super.first > 0 ? 1 : 0;
    return response;
}

CollisionResponse Shields::CollisionTest(float x, float y, Damage damage)
{
    return Contact(x, y, false);
}

CollisionResponse Shields::Collision(float x, float y, Damage damage, bool real, bool force)
{
    if (real) return CollisionReal(x, y, damage, force);
    return Contact(x, y, force);
}

// Contact decides whether the shield is met at all. After that a known shot only refreshes its
// ripple, and a new one is charged to the super shield if it has a point left, otherwise to the
// layers, never to both.
CollisionResponse Shields::CollisionReal(float x, float y, Damage damage, bool force)
{
    CollisionResponse response = Contact(x, y, force);
    if (response.collision_type != CollisionResponse::COLLISION_SHIELD) return response;

    ShieldAnimation ripple;
    ripple.location = Pointf(x, y);
    ripple.ownerId = damage.selfId;

    // A beam still touching the shield keeps its ripple and takes nothing more.
    for (ShieldAnimation &hit : shieldHits) {
        if (hit.ownerId != damage.selfId) continue;
        hit.location = Pointf(x, y);
        // Sets the ripple back to two frames before its end, 20 of 40 degrees at speed factor 1.
        // Contact in every frame thus keeps it alive; were it to expire, the same beam would count
        // as a new shot and take another layer.
        hit.current_size = hit.end_size - FrameUnits() * 2.0f * hit.dx;
        response.damage = hit.damage;
        return response;
    }

    // These are references into the live power, while L and S keep the counts from before the hit
    // for the decisions below.
    int &layers = shields.power.first;
    int &superPoints = shields.power.super.first;
    const int L = layers;
    const int S = superPoints;
    const int M = std::max(L, S);
    bool layerHit = false;

    if (S < 1) {
        ripple.damage = response.damage;
        // A shot without normal damage, or piercing at least as many layers as stand, takes none:
        // piercing 2 goes past 2 layers, but with 3 layers up it still costs one. The size of the
        // damage doesn't matter, since 5 takes one layer just as 1 does.
        if (damage.iDamage < 1 || L - damage.iShieldPiercing <= 0) {
            layers = std::max(L, 0);
        } else {
            if (L > 0 && iShipId == 0 && bEnemyPresent) EventSystem::EventManager.AddEvent(EVENT_SHIELDS_ABSORBED);
            if (!bBarrierMode) {
                layers = std::max(L - 1, 0);
            } else if (lastHitTimer <= 0.0f) {
                lastHitTimer = barrierTimer;
            }
            superShieldDown = false;
            layerHit = true;
        }
    } else {
        // Ion counts double against the super shield: 1 damage and 1 ion make 3 points.
        int d = damage.iDamage + 2 * damage.iIonDamage;
        if (damage.iIonDamage > 0 && HasAugmentation("ION_ARMOR")) {
            const float v = GetAugmentationValue("ION_ARMOR");
            // The value is cut to tenths and compared with a roll of 1 to 10: 0.25 becomes 2 and
            // resists on 2 rolls of 10. Resisting drops the ion share and keeps the normal damage.
            if (static_cast<int>(v * 10.0f) >= Globals::RNG.Get() % 10 + 1) {
                d = damage.iDamage;
                auto *resist = new DamageMessage(1.0f, Pointf(x, y), DamageMessage::RESIST);
                resist->color = SUPER_NUMBER_COLOR;
                damMessages.push_back(resist);
            }
        }
        const int taken = std::max(d, 0);
        // Only points that stood are reported: 5 damage against 2 points reports 2, although the
        // count itself goes to -3.
        response.superDamage = std::min(taken, S);
        // May dip below 0 until the next frame raises it back.
        superPoints = S - taken;
        if (d > 0) {
            auto *number = new DamageMessage(1.0f, taken, Pointf(x, y), false);
            number->color = SUPER_NUMBER_COLOR;
            damMessages.push_back(number);
            // Tells OnRenderBaseShield to draw the fading remains in the super shield's colour
            // instead of a layer's.
            superShieldDown = true;
            layerHit = true;
        }
    }

    if (M > 0) {
        shieldHits.push_back(ripple);
        if (layerHit) {
            shieldsDown.Start(0.0f);
            shieldsDownPoint = Pointf(x, y);
        }
        if (layers == 0) PlayShieldSound("shieldsDown");
    }
    return response;
}

/*------------------------- Super shield and charge -------------------------*/

void Shields::AddSuperShield(Point loc)
{
    ShieldPower &p = shields.power;
    p.super.first = std::min(p.super.first + 1, SUPER_SHIELD_MAX);
    // Gives a shield without a capacity one. Jump refills from this number when the ship has the
    // equipment.
    if (p.super.second == 0) p.super.second = SUPER_SHIELD_MAX;
    if (loc.x != std::numeric_limits<int>::max()) {
        superShieldUp.Start(0.0f);
        superUpLoc = loc;
    }
}

void Shields::DrainSuperShield()
{
    shields.power.super = {0, 0};
}

void Shields::PowerSuperShields()
{
    shields.power.super = {SUPER_SHIELD_BOSS, SUPER_SHIELD_BOSS};
}

void Shields::InstantCharge()
{
    shields.power.second = shields.power.first = GetEffectivePower() / 2;
    shieldsUp.Start(0.0f);
    shieldsUp.SetProgress(1.0f);
    if (HasEquipment("ENERGY_SHIELD")) shields.power.super.first = SUPER_SHIELD_MAX;
}

int Shields::PulsarDamage()
{
    int &superPoints = shields.power.super.first;
    if (superPoints < 1) {
        const int power = GetEffectivePower();
        if (power <= 0) return 0;
        // Ion grows with the layers the power allows: 6 bars give 3 + 1 = 4.
        const int ion = power / 2 + 1;
        IonDamage(ion);
        return ion;
    }
    // A pulse takes 3 or 4 points but no more than are left: 4 against 3 points shows 3 and leaves
    // 0.
    const int d = 3 + Globals::RNG.Get() % 2;
    int shown = d;
    if (d < superPoints) {
        superPoints -= d;
    } else {
        shown = superPoints;
        superPoints = 0;
    }
    auto *number = new DamageMessage(
        1.0f, shown,
        Pointf(static_cast<float>(baseShield.center.x),
               static_cast<float>(baseShield.center.y - static_cast<int>(baseShield.b))),
        false);
    number->color = SUPER_NUMBER_COLOR;
    damMessages.push_back(number);
    return -1;
}

void Shields::ActivateBarrierMode()
{
    bBarrierMode = true;
    // A cleared timer lets the next hit start a countdown at once. The charge time per layer also
    // changes, from 2 seconds to 5.
    lastHitTimer = 0.0f;
    chargeTime = barrierCharge;
}

/*---------------------------- System operations ----------------------------*/

bool Shields::OddBarToDrop(bool withBattery)
{
    const int parity = withBattery ? iBatteryPower + powerState.first : powerState.first;
    // Both the effective power and the bars the system itself holds must be odd. With 3 reactor
    // bars and 1 battery bar the second count is 4 with the battery and 3 without, so the flag
    // decides whether a bar goes.
    return GetEffectivePower() % 2 != 0 && parity % 2 != 0 && !GetLocked();
}

void Shields::SetHackingLevel(int level)
{
    if (level > 1 && iHackEffect < 2) {
        // Runs before iHackEffect is overwritten, because only the step from below 2 counts. It
        // notes that the charger holds part of a layer, which OnLoop then drains before it touches
        // a standing one.
        bExcessChargeHack = shields.power.first < shields.power.second && shields.charger > 0.0f;
    }
    iHackEffect = level;
}

bool Shields::ForceIncreasePower(int)
{
    // Whole layers: an odd bar only completes one.
    const int power = GetEffectivePower();
    // The requested amount is ignored: from 3 bars one more is asked for, from 4 bars two.
    const int n = power % 2 != 0 ? 1 : 2;
    // Turning back here, before the reactor is asked, leaves its failed-powerup flag untouched.
    if (GetMaxPower() - power < n) return false;
    return PowerManager::GetPowerManager(iShipId)->IncreasePower(powerState, iBatteryPower, n);
}

bool Shields::ForceDecreasePower(int powerLoss)
{
    bool ok = true;
    for (int i = 0; i < powerLoss; ++i) {
        if (!PowerManagerDecrease()) {
            ok = false;
            break;
        }
    }
    // Taking 1 bar from 4 leaves 3, so the odd one follows and 2 remain. The answer is then that
    // of this last step.
    if (OddBarToDrop(true)) ok = RawDecreasePower();
    return ok;
}

void Shields::AddDamage(int amount)
{
    ShipSystem::AddDamage(amount);
    if (OddBarToDrop(false)) RawDecreasePower();
}

void Shields::ShipDestroyed()
{
    // Names the base class version on purpose and repeats it until it reports that nothing more
    // can go.
    while (ShipSystem::DecreasePower(false)) {
    }
}

void Shields::Jump()
{
    ShipSystem::Jump();
    shieldsDown.SetProgress(1.0f);
    shieldHits.clear();
    ShieldPower &p = shields.power;
    // Super-shield points are lost in a jump unless the equipment is aboard, which refills them to
    // capacity.
    p.super.first = HasEquipment("ENERGY_SHIELD") ? p.super.second : 0;
}

void Shields::Restart()
{
    ShipSystem::Restart();
    shieldsDown.Stop(false);
    superShieldUp.Stop(false);
    shields.power.second = shields.power.first = GetEffectivePower() / 2;
    if (shields.power.first > 0) {
        shieldsUp.Start(0.0f);
        shieldsUp.SetProgress(1.0f);
    }
}

void Shields::OnLoop()
{
    // The order below matters: capacity is brought up to date before charging, layers are cut to
    // it afterwards, and the power check comes last so that it overrules whatever was charged.
    ShipSystem::OnLoop();
    ShieldPower &p = shields.power;
    const float seconds = FrameSeconds();

    if (HasEquipment("ENERGY_SHIELD")) {
        // Points are filled only while there is no capacity yet. Later frames renew the capacity
        // alone, so points lost in a fight stay lost.
        if (p.super.second <= 0) p.super.first = SUPER_SHIELD_MAX;
        p.super.second = SUPER_SHIELD_MAX;
    }
    // Without this a partial charge would survive a loss of power and shorten the first layer
    // afterwards.
    if (p.first == 0 && p.second == 0) shields.charger = 0.0f;
    if (lastUserPower % 2 != 0) lastUserPower -= 1;
    if (OddBarToDrop(false)) ForceDecreasePower(1);

    p.super.first = std::max(p.super.first, 0);
    const int before = p.second;
    p.second = GetEffectivePower() / 2;
    if (before == 0 && p.second != 0) shieldsUp.SetCurrentTime(0.0f);

    for (auto it = damMessages.begin(); it != damMessages.end();) {
        (*it)->OnLoop();
        if ((*it)->tracker.Running()) {
            ++it;
            continue;
        }
        // The message is freed before its slot goes, and erase hands back the next element, so the
        // loop must not advance as well.
        delete *it;
        it = damMessages.erase(it);
    }

    // The countdown needs a standing layer, which keeps the count from going below 0. If the last
    // layer goes some other way, the else branch cancels the countdown.
    if (lastHitTimer > 0.0f && bBarrierMode && p.first >= 1) {
        lastHitTimer -= seconds;
        if (lastHitTimer <= 0.0f) {
            shieldsDown.Start(0.0f);
            PlayShieldSound("shieldsDown");
            p.first -= 1;
            lastHitTimer = 0.0f;
            lastHitShieldLevel = 0;
        }
    } else {
        lastHitTimer = 0.0f;
    }

    shieldsDown.Update();
    shieldsUp.Update();
    if (p.super.first < 1 || superShieldUp.Done()) superShieldUp.Stop(false);
    superShieldUp.Update();

    bool charging = true;
    if (iHackEffect >= 2 && bUnderAttack) {
        // A hacked shield first drains a partly charged layer, then loses a
        // layer every chargeTime.
        if (p.first >= 1 || bExcessChargeHack) {
            // A charger of 0 marks the start of a new countdown. One that already holds 0.8
            // seconds of charge runs out in 0.8 seconds and costs no layer; the next starts from
            // the full chargeTime.
            if (shields.charger == 0.0f) shields.charger = chargeTime;
            shields.charger -= seconds;
            if (shields.charger <= 0.0f) {
                if (!bExcessChargeHack) p.first -= 1;
                bExcessChargeHack = false;
                shields.charger = 0.0f;
            }
        } else {
            shields.charger = 0.0f;
        }
    } else if (p.first < p.second) {
        // Each layer up beyond the first charges the next a sixth faster.
        const float layersBonus = 1.0f + static_cast<float>(std::max(p.first - 1, 0)) / 6.0f;
        shields.charger += seconds * layersBonus * (1.0f + GetAugmentationValue("SHIELD_RECHARGE")) *
                           getSkillBonus(SKILL_SHIELDS, IsMannedBoost());
    } else {
        shields.charger = 0.0f;
        charging = false;
    }
    if (charging && shields.charger > chargeTime && p.first < p.second) {
        if (p.first == 0) {
            shieldsUp.Start(0.0f);
            PlayShieldSound("shieldsUp");
        }
        // Any time beyond chargeTime is dropped, so a single frame adds at most one layer however
        // long it was.
        shields.charger = 0.0f;
        p.first += 1;
        shieldsDown.Stop(false);
    }

    // Read after hacking and barrier losses, so the shrinking image and the sound below answer
    // only a capacity that fell to 0.
    const int had = p.first;
    p.first = std::min(p.first, p.second);
    if (had > 0 && p.first == 0) {
        shieldsUp.StartReverse(-1.0f);
        PlayShieldSound("shieldsDown");
    }

    const float units = FrameUnits();
    for (auto it = shieldHits.begin(); it != shieldHits.end();) {
        // Checked before growing, so a ripple that reaches its end size is kept for one more
        // frame.
        if (it->current_size >= it->end_size) {
            it = shieldHits.erase(it);
            continue;
        }
        it->current_size += units * it->dx;
        it->current_thickness = std::min(it->current_thickness + units * it->dx * RIPPLE_THICKNESS_RATE,
                                         it->end_thickness);
        ++it;
    }

    if (Powered()) {
        shields_shutdown = false;
    } else {
        p.first = 0;
        // A super shield works without power: with points left the shield still stops shots,
        // although its layers are gone.
        shields_shutdown = p.super.first == 0;
    }
}

/*---------------------------------- Record ---------------------------------*/

void Shields::Save(int file)
{
    // Load reads these fields back in the same order, so a change here needs the same change
    // there. The layer capacity isn't written, because OnLoop derives it from power.
    const ShieldPower &p = shields.power;
    FileHelper::writeInt(file, p.first);
    FileHelper::writeInt(file, p.super.first);
    FileHelper::writeInt(file, p.super.second);
    FileHelper::writeFloat(file, shields.charger);
    for (const AnimationTracker *t : {&shieldsDown, &shieldsUp, &superShieldUp}) {
        FileHelper::writeInt(file, t->Running() ? 1 : 0);
        FileHelper::writeFloat(file, t->Progress(-1.0f));
    }
    FileHelper::writeFloat(file, shieldsDownPoint.x);
    FileHelper::writeFloat(file, shieldsDownPoint.y);
}

void Shields::Load(int file)
{
    ShieldPower &p = shields.power;
    // Layers up count down to 0 and no further: a negative count from the file
    // would underflow where a frame takes one off.
    p.first = std::max(FileHelper::readInteger(file), 0);
    const int superPoints = FileHelper::readInteger(file);
    const int superMax = FileHelper::readInteger(file);
    // No ship holds more super-shield points than the flagship's; more
    // would also overflow where a point is added.
    if (superPoints < 0 || superPoints > SUPER_SHIELD_BOSS || superMax < 0 || superMax > SUPER_SHIELD_BOSS) {
        if (!FileHelper::fileDamaged()) {
            FileHelper::noteDamage("Damaged ship save: super shield of " + std::to_string(superPoints) + " of " +
                                   std::to_string(superMax) + " points\n");
        }
        // Neither super-shield count has been stored yet, so a refused record leaves them as they
        // were. The layers are already set and the fields after this point stay unread.
        return;
    }
    p.super.first = superPoints;
    p.super.second = superMax;
    shields.charger = FileHelper::readFloat(file);
    for (AnimationTracker *t : {&shieldsDown, &shieldsUp, &superShieldUp}) {
        // Start comes first because it begins at time 0; the saved progress is then laid over it.
        if (FileHelper::readInteger(file) != 0) t->Start(0.0f);
        t->SetProgress(FileHelper::readFloat(file));
    }
    shieldsDownPoint.x = FileHelper::readFloat(file);
    shieldsDownPoint.y = FileHelper::readFloat(file);
}

/*--------------------------------- Drawing ---------------------------------*/

void Shields::LoadImages()
{
    if (shieldPrimitive) return;
    shieldImage = ResourceControl::GlobalResources.GetImageId(shieldImageName);
    // A missing image counts as 1 by 1, which keeps the divisions by w and h in RenderBase
    // defined.
    const float w = shieldImage ? static_cast<float>(shieldImage->width_) : 1.0f;
    const float h = shieldImage ? static_cast<float>(shieldImage->height_) : 1.0f;
    shieldPrimitive = CSurface::GL_CreateImagePrimitive(shieldImage, 0.0f, 0.0f, w, h, 0.0f,
                                                        GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void Shields::RenderBase(float alpha, float overrideAlpha)
{
    const ShieldPower &p = shields.power;
    const bool player = iShipId == 0;
    const bool layersShown = !((p.first == 0 && !player) || p.second == 0);
    if (layersShown || p.super.first != 0) {
        LoadImages();
        const float w = shieldImage ? static_cast<float>(shieldImage->width_) : 1.0f;
        const float h = shieldImage ? static_cast<float>(shieldImage->height_) : 1.0f;
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(baseShield.center.x), static_cast<float>(baseShield.center.y));
        const float grow = shieldsUp.Progress(-1.0f);
        if (shieldsUp.Running() && grow < 1.0f) CSurface::GL_Scale(grow, grow);
        // Only the enemy's image is stretched to the ellipse: 110 pixels wide with a = 275 scales
        // by 5. Scaling comes before the shift by half the image so that it works around the
        // centre.
        if (!player) CSurface::GL_Scale(2.0f * baseShield.a / w, 2.0f * baseShield.b / h);
        CSurface::GL_Translate(-w / 2.0f, -h / 2.0f);

        if (p.second != 0) {
            const float f = static_cast<float>(p.first) / (player ? 3.5f : 4.0f) * alpha;
            // Standing layers start from a base of 0.4 so that a single one is visible. For the
            // player, 2 layers at alpha 1 give 0.4 + 0.6 * 2 / 3.5, about 0.74; none gives 0.
            const float a = f > 0.0f ? 0.4f * alpha + 0.6f * f : 0.0f;
            CSurface::GL_RenderPrimitiveWithColor(shieldPrimitive, Scaled(bBarrierMode ? BARRIER_COLOR : COLOR_WHITE, a));
        }
        if (p.super.first > 0 || overrideAlpha > -1.0f) {
            // Dividing by at least 5 keeps a small capacity from looking full. With 2 of 5 points
            // g is 0.4, and with no layers beneath it rises to 0.64.
            float g = static_cast<float>(p.super.first) / static_cast<float>(std::max(p.super.second, 5)) * alpha;
            if (p.first == 0) g = g * 0.6f + alpha * 0.4f;
            CSurface::GL_RenderPrimitiveWithColor(shieldPrimitive,
                                                  Scaled(COLOR_GREEN, overrideAlpha > -1.0f ? overrideAlpha : g));
        }
        CSurface::GL_PopMatrix();
    }
    if (!shields_shutdown) OnRenderShields();
}

void Shields::OnRenderShields()
{
    for (const ShieldAnimation &hit : shieldHits) RenderShield(hit);
}

void Shields::RenderShield(const ShieldAnimation &hit)
{
    const float a = baseShield.a;
    // Clamped both ways: a forced hit may land beyond the ellipse's sides.
    const float c = std::clamp((hit.location.x - static_cast<float>(baseShield.center.x)) / a, -1.0f, 1.0f);
    // acos answers 0 to 180 from x alone, so the sign comes from y. A hit straight above the
    // centre gives -90, and at size 20 the arc runs from -110 to -70.
    float theta = Degrees(std::acos(c));
    if (hit.location.y < static_cast<float>(baseShield.center.y)) theta = -theta;
    CSurface::GL_DrawShield(baseShield.center.x, baseShield.center.y, a, ellipseRatio * a,
                            static_cast<int>(theta - hit.current_size), static_cast<int>(theta + hit.current_size),
                            GL_Color(1.0f, 1.0f, 1.0f, 1.0f), hit.current_thickness);
}

void Shields::OnRenderDamageMessages()
{
    for (DamageMessage *m : damMessages) m->OnRender();
}

void Shields::OnRenderBaseShield(float alpha)
{
    RenderBase(alpha, -1.0f);
    if (iShipId != 0) return;
    // The spread goes first when both effects run, as there is one mask and one hit point to draw
    // with.
    const bool spreading = superShieldUp.Running();
    if (!spreading && !shieldsDown.Running()) return;

    const AnimationTracker &effect = spreading ? superShieldUp : shieldsDown;
    const Pointf at = spreading ? Pointf(superUpLoc) : shieldsDownPoint;
    const float p = effect.Progress(-1.0f);
    CSurface::GL_SetStencilMode(STENCIL_SET, 2, 2);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(at.x, at.y);
    // The mask has radius 1000, so half way through the effect it covers 500 pixels around the
    // point.
    CSurface::GL_Scale(p, p);
    CSurface::GL_RenderPrimitive(shieldsDownPrimitive);
    CSurface::GL_PopMatrix();

    // RenderBase reads shields.power, so the effect is drawn by faking the counts. They must be
    // put back before returning, or the fake layers would enter the game state.
    const ShieldPower saved = shields.power;
    if (spreading) {
        // The super shield spreads from where it was charged.
        CSurface::GL_SetStencilMode(STENCIL_USE, 2, 2);
        shields.power.first = shields.power.second = 0;
        // Full alpha for the first half, then a fade to 0: at 0.75 it is 0.5.
        RenderBase(p <= 0.5f ? 1.0f : 1.0f - 2.0f * (p - 0.5f), -1.0f);
    } else {
        // The lost layer stays drawn outside a hole growing from the hit.
        CSurface::GL_SetStencilMode(STENCIL_USE, 0, 2);
        if (superShieldDown) {
            shields.power.first = shields.power.second = 0;
            // One point of 5 stands for the lost super shield, and in the other branch one layer
            // of one for the lost layer.
            shields.power.super = {1, 5};
        } else {
            shields.power.first = shields.power.second = 1;
            shields.power.super = {0, 0};
        }
        RenderBase(alpha, -1.0f);
    }
    shields.power = saved;
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
}
