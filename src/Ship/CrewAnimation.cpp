/*
 * Decides how a crew member looks and when its blows land. OnUpdate picks an action (status) and a
 * direction from the member's state and advances that strip; punches and shots leave their damage
 * in fDamageDone, which GetDamageDone hands over once. Shots in flight are kept in shots and moved
 * by OnUpdateEffects. OnRender draws the current strip several times with different images, which
 * SetupStrips chooses and has to choose again when the sex or the layer colours change. Subclasses
 * replace the shot timing, the sounds or the way of fighting fire.
 */
#include "Ship/CrewAnimation.h"

#include "Gameplay/AchievementTracker.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <limits>

namespace {

// Colours of this unit are kept on 0..255; drawing takes 0..1.
GL_Color Unit(GL_Color c)
{
    // Alpha passes through undivided, so it has to be on 0..1 even where the colours are on
    // 0..255.
    return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a);
}

GL_Color Multiply(GL_Color a, GL_Color b)
{
    // The alpha comes from the second colour alone: a layer keeps its own whatever tint the body
    // has.
    return GL_Color(a.r * b.r, a.g * b.g, a.b * b.b, b.a);
}

int Random()
{
    return Globals::RNG.Get();
}

void Play(const std::string &sound)
{
    SoundControl::Sounds.PlaySoundMix(sound, -1.0f, false);
}

// Suffixes loaded for each action, per direction (down, right, up, left).
struct ActionNames {
    int action;
    const char *names[4];
};

// OnInit adds these to the race, so "human" walking left asks for "human_walk_left". Punches to
// the right, up and left share one strip, and repairing looks the same in every direction.
const ActionNames kActionNames[] = {
    {CrewAnimation::ANIM_WALKING, {"_walk_down", "_walk_right", "_walk_up", "_walk_left"}},
    {CrewAnimation::ANIM_PUNCHING, {"_punch_down", "_punch_up", "_punch_up", "_punch_up"}},
    {CrewAnimation::ANIM_REPAIRING, {"_repair", "_repair", "_repair", "_repair"}},
    {CrewAnimation::ANIM_FIRING, {"_fire_down", "_fire_right", "_fire_up", "_fire_left"}},
    {CrewAnimation::ANIM_SHOOTING, {"_shoot_down", "_shoot_right", "_shoot_up", "_shoot_left"}},
    {CrewAnimation::ANIM_TYPING, {"_type_down", "_type_right", "_type_up", "_type_left"}},
};

}  // namespace

// Runs before a subclass's constructor body, which is why RockAnimation can replace the emitter
// settings made here. The table of four directions by ANIM_COUNT actions must have its full size
// before OnInit fills it.
CrewAnimation::CrewAnimation(int shipId, const std::string &name, Pointf position, bool enemy)
    : ShipObject(shipId), anims(4, std::vector<Animation>(ANIM_COUNT)),
      smokeEmitter("people/firefight_cloud.png", 24, 24), shootTimer(1000, 1300), punchTimer(500, 650)
{
    shootTimer.Start(-1);
    punchTimer.SetLoop(false);
    OnInit(name, position, enemy);
}

CrewAnimation::~CrewAnimation() = default;

void CrewAnimation::OnInit(const std::string &name, Pointf position, bool enemy)
{
    smokeEmitter.birthRate = 3.0f;
    smokeEmitter.lifespan = 1.0f;
    smokeEmitter.emitAngle = 90.0f;
    smokeEmitter.speedMag = 1.0f;
    // The cloud only flows while fighting a fire.
    smokeEmitter.Stop();
    bPlayer = !enemy;
    bDrone = name == "repair" || name == "battle" || name == "boarder_ion";

    std::string stripName = name;
    // A ghost borrows the human strips; bGhost then gives it its own death strip and half the
    // opacity in OnRender.
    if (stripName == "ghost") {
        bGhost = true;
        stripName = "human";
    }
    race = stripName;
    SetupStrips();

    AnimationControl &control = AnimationControl::Animations;
    for (const ActionNames &entry : kActionNames) {
        for (int dir = 0; dir < 4; ++dir) anims[dir][entry.action] = control.GetAnimation(race + entry.names[dir]);
    }
    for (int dir = 0; dir < 4; ++dir) anims[dir][ANIM_TYPING].SetRandomizedFrames(true);
    Animation teleport = control.GetAnimation(race + "_teleport");
    teleport.SetYStretch(0.1f);
    const Animation portrait = control.GetAnimation(race + "_portrait");
    for (int dir = 0; dir < 4; ++dir) {
        anims[dir][ANIM_TELE] = teleport;
        anims[dir][ANIM_PORTRAIT] = portrait;
    }

    for (std::vector<Animation> &byAction : anims) {
        for (Animation &anim : byAction) {
            anim.SetLoop(true, 0.0f);
            anim.Start(true);
        }
    }
    // OnUpdate starts a punch when it finds the strip not running or done, so these begin stopped
    // and play once per blow.
    for (int dir : {DIR_DOWN, DIR_UP}) {
        anims[dir][ANIM_PUNCHING].SetLoop(false, 0.0f);
        anims[dir][ANIM_PUNCHING].Stop();
    }
    // Teleporting plays on the down strip whatever way the member faced, so only that copy has to
    // stop at its end, where TeleportArrived and OnUpdate wait for it.
    anims[DIR_DOWN][ANIM_TELE].SetLoop(false, 0.0f);

    Animation death = control.GetAnimation(bGhost ? "ghost_death" : race + "_death_right");
    // Kept apart because DrawFrame puts another image into the strip it draws; OnRender needs this
    // one for drones and custom deaths.
    deathImage = death.GetAnimationId();
    if (!bDrone) death.SetFadeOut(1.0f);
    for (int dir = 0; dir < 4; ++dir) anims[dir][ANIM_DYING] = death;

    direction = DIR_DOWN;
    status = ANIM_WALKING;
    lastPosition = position;
}

void CrewAnimation::SetupStrips()
{
    // Only the image names depend on the sex. The race stays "human", so the strips that OnInit
    // looks up are the same for both.
    std::string name = race;
    const bool whiteShirt = race == "human" && !bPlayer;
    if (race == "human") name = bMale ? "human" : "female";

    ResourceControl &resources = ResourceControl::GlobalResources;
    colorStrip = resources.GetImageId("people/" + name + "_color.png");
    baseStrip = resources.GetImageId("people/" + name + "_base.png");
    layerStrips.clear();
    // A drone has exactly one layer, coloured by its side; whatever SetLayers was given is
    // replaced here.
    if (bDrone) layerColors = {Unit(bPlayer ? COLOR_GREEN : COLOR_RED)};
    // The number of colours decides how many layer images are loaded: two colours on a male human
    // ask for human_layer1.png and human_layer2.png. For a human of the enemy the first colour is
    // overwritten with white.
    for (size_t n = 1; n <= layerColors.size(); ++n) {
        layerStrips.push_back(resources.GetImageId("people/" + name + "_layer" + std::to_string(n) + ".png"));
        if (n == 1 && whiteShirt) layerColors[0] = Unit(COLOR_WHITE);
    }

    projectile = AnimationControl::Animations.GetAnimation("crewLaser");
    // The shot takes its frames from the member's own base image, so this has to follow the choice
    // of baseStrip.
    projectile.SetAnimationId(baseStrip);
    const bool tinted = race == "human" || race == "anaerobic" || race == "engi" || race == "energy" || race == "slug";
    projectileColor = !tinted ? COLOR_WHITE : bPlayer ? COLOR_GREEN : COLOR_RED;
}

void CrewAnimation::SetMale(bool male)
{
    bMale = male;
    SetupStrips();
}

void CrewAnimation::SetLayers(const std::vector<GL_Color> &layers)
{
    // These colours are on 0..1 already, as OnRender multiplies them without passing them through
    // Unit.
    layerColors = layers;
    SetupStrips();
}

void CrewAnimation::SetDirection(int dir)
{
    moveDirection = SafeDir(dir);
}

void CrewAnimation::SetDirection(Pointf newPosition, Pointf goal)
{
    target = goal;
    const float dx = goal.x - newPosition.x;
    const float dy = goal.y - newPosition.y;
    // The longer axis gives the facing and the shorter one the lean, with -1 for none. From (0,0)
    // to (30,-10) the member faces right and leans up. Equal distances count as vertical, and a
    // goal at the position itself gives down without a lean.
    if (std::abs(dx) > std::abs(dy)) {
        moveDirection = dx > 0.0f ? DIR_RIGHT : DIR_LEFT;
        sub_direction = dy < 0.0f ? DIR_UP : dy > 0.0f ? DIR_DOWN : -1;
    } else {
        moveDirection = dy < 0.0f ? DIR_UP : DIR_DOWN;
        sub_direction = dx > 0.0f ? DIR_RIGHT : dx < 0.0f ? DIR_LEFT : -1;
    }
}

Animation &CrewAnimation::Current()
{
    // Values out of range are corrected in the members themselves, so later code sees the
    // corrected ones too.
    direction = SafeDir(direction);
    if (status < 0 || status >= ANIM_COUNT) status = ANIM_WALKING;
    return anims[direction][status];
}

void CrewAnimation::ApplyForced(bool restart)
{
    // A negative action or direction means nothing is forced. Otherwise this overrides the choice
    // already made, so OnUpdate calls it after choosing, and OnRender again before drawing,
    // without a restart.
    if (forcedAnimation < 0 || forcedDirection < 0 || forcedAnimation >= ANIM_COUNT) return;
    status = forcedAnimation;
    direction = SafeDir(forcedDirection);
    Animation &anim = Current();
    anim.SetLoop(true, 0.0f);
    if (restart) anim.Start(false);
}

// The first state that applies wins: teleport, death, stun, walking, fighting, repairing, typing,
// standing. Standing is the walking strip stopped on frame 0. The early returns also skip the
// forced action and the strip's update.
void CrewAnimation::OnUpdate(Pointf position, bool moving, bool fighting, bool repairing, bool dying, bool onFire)
{
    const int a = SafeDir(moveDirection);
    direction = SafeDir(direction);
    bool actionStep = true;

    if (status == ANIM_TELE) {
        direction = DIR_DOWN;
        Animation &teleport = anims[DIR_DOWN][ANIM_TELE];
        teleport.Update();
        lastPosition = position;
        // A finished outward strip keeps the member in the teleport until TeleportArrived turns it
        // round; only the end of the backward run gives control back to the other actions.
        if (!teleport.Done() || !teleport.GetReverse()) return;
        teleport.Stop();
        status = ANIM_WALKING;
        if (bFrozen || bStunned) return;
    } else if (dying) {
        // Sound, strip start and achievement flag belong to the first dying tick; repeating them
        // would hold the strip at its beginning. Crew of the enemy ship die without a sound, while
        // drones are heard on either side.
        if (status != ANIM_DYING) {
            if (iShipId == 0) {
                Play(bDrone ? "sysExplosion" : GetDeathSound());
            } else if (bDrone) {
                Play("sysExplosion");
            }
            status = ANIM_DYING;
            anims[direction][ANIM_DYING].Start(true);
            if (!bDrone) AchievementTracker::Tracker.SetFlag(iShipId != 0 ? "killed_crew" : "lost_crew");
        }
        actionStep = false;
    } else {
        if (bStunned) {
            status = ANIM_WALKING;
            direction = DIR_DOWN;
            anims[DIR_DOWN][ANIM_WALKING].Stop();
            anims[DIR_DOWN][ANIM_WALKING].SetCurrentFrame(0);
            return;
        }
        if (moving) {
            direction = a;
            status = ANIM_WALKING;
            anims[direction][ANIM_WALKING].Start(false);
        } else if (fighting) {
            // Blows are for opponents on the same spot; a drone shoots even there.
            status = bSharedSpot && !bDrone ? ANIM_PUNCHING : ANIM_SHOOTING;
            direction = a;
        } else if (repairing) {
            if (onFire) {
                direction = a;
                status = ANIM_FIRING;
                UpdateFiring();
            } else {
                status = ANIM_REPAIRING;
            }
        } else if (bTyping) {
            status = ANIM_TYPING;
        } else {
            status = ANIM_WALKING;
            anims[direction][ANIM_WALKING].Stop();
            anims[direction][ANIM_WALKING].SetCurrentFrame(0);
        }
        // The action has been chosen by now, so a frozen member shows the right strip, but the
        // strip stands still and no blow or shot comes of it.
        if (bFrozen) return;
    }

    if (actionStep) {
        if (status == ANIM_SHOOTING) {
            UpdateShooting();
        } else if (status == ANIM_PUNCHING) {
            Animation &punch = anims[direction][ANIM_PUNCHING];
            if (!punch.Running() || punch.Done()) {
                punchTimer.Start(-1);
                // The strip lasts twice the timer's goal, so the blow falls about halfway through
                // the punch.
                punch.SetLength(2.0f * punchTimer.CurrentGoal());
                punch.Start(true);
            } else if (punchTimer.Done()) {
                // The remainder is 0 to 4000, which gives damage from 3.0 to 7.0: 1500 becomes
                // 4.5.
                fDamageDone = static_cast<float>(Random() % 4001 + 3000) / 1000.0f;
                // Set far back so that the timer does not come due again within this punch; the
                // next punch starts it anew.
                punchTimer.SetCurrentTime(-10000.0f);
            }
            punchTimer.Update();
        }
    }

    ApplyForced(true);
    Current().Update();
    lastPosition = position;

    // A length of 0.7 plays the walk about 1.4 times as fast. Setting it on each full update lets
    // a gained or lost augmentation show without further notice.
    const float cycle = HasAugmentation("CREW_STIMS") ? 0.7f : 1.0f;
    for (int dir = 0; dir < 4; ++dir) anims[dir][ANIM_WALKING].SetLength(cycle);
}

float CrewAnimation::GetDamageDone()
{
    // Reading clears the value, so one blow counts once. A second blow before the read replaces
    // the first and does not add to it.
    const float done = fDamageDone;
    fDamageDone = 0.0f;
    return done;
}

bool CrewAnimation::FireShot()
{
    // MantisAnimation and RockAnimation replace this timer with a frame of the throwing strip.
    shootTimer.Update();
    return shootTimer.Done();
}

void CrewAnimation::UpdateShooting()
{
    // FireShot is asked first on purpose: it also advances the timer or the throw, which would
    // stand still if currentShip were tested before it.
    if (!FireShot() || currentShip < 0) return;
    const ShipGraph *graph = ShipGraph::GetShipInfo(currentShip);
    const int from = graph->GetSelectedRoom(static_cast<int>(lastPosition.x), static_cast<int>(lastPosition.y), true);
    const int to = graph->GetSelectedRoom(static_cast<int>(target.x), static_cast<int>(target.y), true);
    // With the target in another room and more than 22 away no shot is made; a token 0.1 is
    // reported instead. An offset of (30,40) is 50 away and falls under this.
    if (from != to && lastPosition.Distance(target) > 22.0f) {
        fDamageDone = 0.1f;
        return;
    }
    if (!bExactShooting) {
        // Scatter of -8 to 8 on each axis. It moves target itself, so it lasts until SetDirection
        // gives a new goal. The damage comes later, when OnUpdateEffects sees the shot begin to
        // die.
        target.x += static_cast<float>(Random() % 17 - 8);
        target.y += static_cast<float>(Random() % 17 - 8);
    }
    Play(GetShootingSound());
    shots.emplace_back(Point(static_cast<int>(lastPosition.x), static_cast<int>(lastPosition.y)), target);
    shots.back().flight_animation = projectile;
}

bool CrewAnimation::FireOnThrowFrame(bool &thrown)
{
    Animation &current = Current();
    const float progress = current.GetProgress();
    // The shooting strips of the other directions follow the current one, so a member that turns
    // in mid-throw carries on from the same point.
    for (int dir = 0; dir < 4; ++dir) {
        Animation &shoot = anims[dir][ANIM_SHOOTING];
        if (&shoot != &current) shoot.SetProgress(progress);
    }
    const int frame = current.GetCurrentFrame();
    // Frame 3 lasts several ticks, and thrown lets only the first of them fire. Frames 0 to 2 arm
    // it again for the next throw; later frames leave it alone.
    if (frame == 3) {
        if (thrown) return false;
        thrown = true;
        return true;
    }
    if (frame >= 0 && frame <= 2) thrown = false;
    return false;
}

int CrewAnimation::GetFiringFrame()
{
    // Frame 0 aims straight and 1 or 2 lean to a side. Facing right, a target higher up gives 2
    // and a lower one 1; facing up, right gives 1 and left 2, while facing down swaps these.
    // OnRender would take -1 as leaving the strip's own frame.
    if (sub_direction == -1) return 0;
    switch (moveDirection) {
    case DIR_RIGHT:
    case DIR_LEFT:
        return sub_direction == DIR_UP ? 2 : 1;
    case DIR_UP:
        return sub_direction == DIR_RIGHT ? 1 : 2;
    default:
        return sub_direction == DIR_RIGHT ? 2 : 1;
    }
}

std::string CrewAnimation::GetShootingSound()
{
    return "crewLaser" + std::to_string(Random() % 3 + 1);
}

std::string CrewAnimation::GetDeathSound()
{
    if (bMale) return "death" + std::to_string(Random() % 2 + 1);
    return "femaleDeath" + std::to_string(Random() % 3 + 1);
}

void CrewAnimation::UpdateFiring()
{
    // OnUpdate gets here before its own test for frozen members, so the cloud has to be stopped at
    // this point.
    if (bFrozen || bStunned) {
        smokeEmitter.Stop();
        return;
    }
    smokeEmitter.Start();
    struct Nozzle {
        float x, y, angle;
    };
    // Offset inside the frame and angle of the cloud, indexed by direction: down, right, up, left.
    // OnRender draws the emitter after moving to the frame's corner, so these are not ship
    // coordinates.
    static constexpr Nozzle kNozzles[4] = {{7, 17, 90}, {15, 15, 0}, {14, 4, 270}, {4, 10, 180}};
    const Nozzle &n = kNozzles[SafeDir(direction)];
    smokeEmitter.position_x = n.x;
    smokeEmitter.position_y = n.y;
    smokeEmitter.emitAngle = n.angle;
}

void CrewAnimation::OnUpdateEffects()
{
    smokeEmitter.OnUpdate();
    for (size_t i = 0; i < shots.size();) {
        shots[i].OnUpdate();
        // A shot does its damage when it hits, not when it is fired. The shot stays in the list
        // until its death has played out, and the index moves on only when nothing was erased.
        if (shots[i].StartedDeath()) fDamageDone = static_cast<float>(Random() % 4001 + 3000) / 1000.0f;
        if (shots[i].Dead()) {
            shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void CrewAnimation::Restart()
{
    for (int dir = 0; dir < 4; ++dir) {
        Animation &death = anims[dir][ANIM_DYING];
        // Puts the death strips back and leaves them stopped, so that Dead() answers no and the
        // member can be used again.
        death.Start(false);
        death.tracker.Stop(false);
    }
    status = ANIM_WALKING;
}

void CrewAnimation::StartTeleport()
{
    status = ANIM_TELE;
    direction = DIR_DOWN;
    anims[DIR_DOWN][ANIM_TELE].SetLoop(false, 0.0f);
    anims[DIR_DOWN][ANIM_TELE].Start(true);
}

void CrewAnimation::StartTeleportArrive()
{
    // StartTeleport sets the status and direction; the strip is then turned round, so that the
    // fading in OnRender runs from invisible to solid.
    StartTeleport();
    anims[DIR_DOWN][ANIM_TELE].StartReverse(true);
}

bool CrewAnimation::TeleportArrived()
{
    Animation &teleport = anims[DIR_DOWN][ANIM_TELE];
    Animation &current = Current();
    // Answers true once, when the outward strip has ended. The same call starts it backwards, so
    // asking changes the state and the next call answers false.
    if (!teleport.Running() || !teleport.Done() || current.GetReverse()) return false;
    current.StartReverse(true);
    return true;
}

bool CrewAnimation::Dead()
{
    if (status != ANIM_DYING) return false;
    const Animation &death = anims[SafeDir(direction)][ANIM_DYING];
    // The tracker has to be running as well as done: a strip that Restart has stopped does not
    // count as a death played to its end.
    return death.Done() && death.tracker.Running();
}

void CrewAnimation::SaveState(int fd) const
{
    // Only the teleport is written, since OnUpdate chooses the other actions afresh. LoadState
    // reads the same three items in this order: the flag, the strip, its reverse setting.
    const Animation &teleport = anims[DIR_DOWN][ANIM_TELE];
    FileHelper::writeInt(fd, status == ANIM_TELE ? 1 : 0);
    teleport.SaveState(fd);
    FileHelper::writeInt(fd, teleport.GetReverse() ? 1 : 0);
}

void CrewAnimation::LoadState(int fd)
{
    Animation &teleport = anims[DIR_DOWN][ANIM_TELE];
    if (FileHelper::readInteger(fd) != 0) {
        status = ANIM_TELE;
        direction = DIR_DOWN;
        teleport.SetLoop(false, 0.0f);
        teleport.Start(true);
    } else {
        // A strip loaded runs only when the file says so: a member made for
        // the load holds it running from its making, whereas one whose
        // arrival has played holds it stopped.  Nor is the member mid-way.
        if (status == ANIM_TELE) status = ANIM_WALKING;
        teleport.tracker.Stop(false);
    }
    // Read after the strip has been started or stopped above, which would otherwise undo the state
    // from the file.
    teleport.LoadState(fd);
    const bool reverse = FileHelper::readInteger(fd) != 0;
    if (reverse && status == ANIM_TELE) {
        teleport.StartReverse(false);
    } else if (status != ANIM_TELE && !teleport.Running()) {
        // Stopped, the strip keeps the way it last played.
        teleport.tracker.reverse = reverse;
    }
}

void CrewAnimation::DrawFrame(Animation &anim, GL_Texture *texture, GL_Color color, float alpha)
{
    // The strip supplies only the frame and the place, so the colour, base and layer images must
    // share its layout. The texture stays in the strip until the next call replaces it.
    anim.SetAnimationId(texture);
    anim.OnRender(alpha, color, false);
}

void CrewAnimation::OnRender(float scale, int selectedState, bool outlineOnly)
{
    if (iShipId != 0) colorblind = Settings::GetColorblind();
    const bool dying = status == ANIM_DYING;
    // A dying member has no outline pass.
    if (dying && outlineOnly) return;

    GL_Color body(1.0f, 1.0f, 1.0f, 1.0f);
    GL_Color outline = Unit(COLOR_WHITE);
    if (!dying) {
        if (outlineOnly) {
            body = outline = Unit(COLOR_RED);
        } else {
            // For the player's crew, state 0 gives a yellow outline and 2 a green one; 1 gives a
            // green outline drawn an eighth larger and tints the body. Other values keep the
            // outline white.
            if (!bPlayer) {
                outline = Unit(colorblind ? COLOR_CB_BLUE : COLOR_RED);
            } else if (selectedState == 0) {
                outline = Unit(COLOR_YELLOW);
            } else if (selectedState == 1) {
                outline = Unit(COLOR_GREEN);
                body = GL_Color(0.5f, 1.0f, 0.5f, 1.0f);
            } else if (selectedState == 2) {
                outline = Unit(COLOR_GREEN);
            }
            if (bStunned) body = Unit(COLOR_GRAY);
        }
    }

    CSurface::GL_PushMatrix();
    // lastPosition is the middle of the member, and 17 up and to the left is the corner its frame
    // is drawn from.
    CSurface::GL_Translate(lastPosition.x - 17.0f, lastPosition.y - 17.0f);
    ApplyForced(false);
    Animation &anim = Current();
    if (status == ANIM_SHOOTING) {
        const int frame = GetFiringFrame();
        if (frame != -1) anim.SetCurrentFrame(frame);
    }
    if (status == ANIM_FIRING && !outlineOnly) smokeEmitter.OnRender();

    float alpha = bGhost ? 0.5f : 1.0f;
    if (status == ANIM_TELE) {
        CSurface::GL_Translate(0.0f, -8.0f);
        // Halfway through the strip a member is at 0.5, a ghost at 0.25. An outline pass replaces
        // this value below.
        alpha *= 1.0f - anims[DIR_DOWN][ANIM_TELE].GetProgress();
    }
    if (outlineOnly) alpha = colorblind ? 1.0f : 0.75f;

    const float fw = static_cast<float>(anim.GetFrameWidth());
    const float fh = static_cast<float>(anim.GetFrameHeight());
    // drawScaled changes the strip itself, which the following updates and draws use again, so
    // both values are put back at the end.
    const float keptScale = anim.fScale;
    const Pointf keptPosition = anim.position;
    // Drawn at `s` about the frame's centre.
    auto drawScaled = [&](GL_Texture *texture, GL_Color color, float s) {
        anim.fScale = s;
        // Growing a 32 wide frame by 1.125 moves it 16 * 0.125 = 2 to the left, so it spreads
        // evenly on both sides.
        anim.position = Pointf(fw / 2.0f * (1.0f - s), fh / 2.0f * (1.0f - s));
        DrawFrame(anim, texture, color, alpha);
    };

    // The outline is drawn first, so that the base image lies over it.
    if (!bDrone && !dying && !outlineOnly) {
        const float outlineScale = selectedState == 1 ? scale * 1.125f : scale;
        drawScaled(colorStrip, outline, outlineScale);
    }
    if (dying && (bDrone || CustomDeath())) {
        anim.fScale = scale;
        // A custom death may have frames of another size; this keeps their middle on the member.
        // At scale 1 a 50 wide frame starts at 17 - 25 = -8.
        anim.position = CustomDeath() ? Pointf(17.0f - fw * scale / 2.0f, 17.0f - fh * scale / 2.0f) : Pointf();
        DrawFrame(anim, deathImage, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), alpha);
    } else {
        drawScaled(baseStrip, body, scale);
        if (!outlineOnly) {
            for (size_t i = 0; i < layerStrips.size() && i < layerColors.size(); ++i) {
                drawScaled(layerStrips[i], Multiply(body, layerColors[i]), scale);
            }
        }
    }
    anim.fScale = keptScale;
    anim.position = keptPosition;
    CSurface::GL_PopMatrix();
}

void CrewAnimation::OnRenderProps()
{
    CSurface::GL_PushMatrix();
    // projectileColor is kept on 0..255, unlike the layer colours. The shots are drawn without
    // moving to the member, as they have places of their own.
    const GL_Color tint = Unit(GL_Color(projectileColor.r, projectileColor.g, projectileColor.b, 1.0f));
    for (CrewLaser &shot : shots) shot.OnRender(tint);
    CSurface::GL_PopMatrix();
}

void CrewAnimation::RenderIcon(bool border)
{
    // Works on a copy, so fixing the frame and scale for the icon leaves the member's own strip as
    // it was.
    Animation icon = anims[DIR_DOWN][border ? ANIM_WALKING : ANIM_PORTRAIT];
    icon.SetCurrentFrame(0);
    icon.fScale = 1.0f;
    icon.position = Pointf();
    const float hw = static_cast<float>(icon.GetFrameWidth()) / 2.0f;
    const float hh = static_cast<float>(icon.GetFrameHeight()) / 2.0f;
    CSurface::GL_Translate(-hw, -hh);
    if (border) DrawFrame(icon, colorStrip, Unit(COLOR_YELLOW), 1.0f);
    DrawFrame(icon, baseStrip, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    for (size_t i = 0; i < layerStrips.size() && i < layerColors.size(); ++i) {
        DrawFrame(icon, layerStrips[i], layerColors[i], 1.0f);
    }
    // Undoes the shift above; no matrix is pushed here, so the caller's later drawing depends on
    // it.
    CSurface::GL_Translate(hw, hh);
}

void CrewAnimation::RenderTarget()
{
    CSurface::GL_DrawCircle(static_cast<int>(target.x), static_cast<int>(target.y), 5.0f,
                            GL_Color(1.0f, 1.0f, 0.0f, 1.0f));
}

SlugAnimation::SlugAnimation(int shipId, Pointf position, bool enemy)
    : CrewAnimation(shipId, "slug", position, enemy), newSlime(100, 100)
{
    newSlime.SetLoop(true);
    newSlime.Start(-1);
}

void SlugAnimation::OnUpdateEffects()
{
    CrewAnimation::OnUpdateEffects();
    newSlime.Update();
    newSlime.Done();
}

bool MantisAnimation::FireShot()
{
    // The flag belongs to this member and remembers between ticks that the present throw has
    // fired.
    return FireOnThrowFrame(spitGoo);
}

std::string MantisAnimation::GetShootingSound()
{
    return "mantisSpit" + std::to_string(Random() % 3 + 1);
}

RockAnimation::RockAnimation(int shipId, const std::string &name, Pointf position, bool enemy)
    : CrewAnimation(shipId, name, position, enemy)
{
    // These replace what the base constructor set. The place can be fixed because this class's
    // UpdateFiring never moves the emitter as the base version does.
    smokeEmitter.lifespan = 0.8f;
    smokeEmitter.speedMag = 1.3f;
    smokeEmitter.position_x = 15.0f;
    smokeEmitter.position_y = 15.0f;
    smokeEmitter.randAngle = true;
    // Never born on its own: only the stomp's bursts.
    smokeEmitter.birthRate = std::numeric_limits<float>::max();
    smokeEmitter.birthCounter = std::numeric_limits<float>::max();
    if (shipId == 0) {
        for (int dir = 0; dir < 4; ++dir) {
            for (int n = 1; n <= 3; ++n) anims[dir][ANIM_REPAIRING].AddSoundQueue(5, "rockThud" + std::to_string(n));
        }
    }
}

void RockAnimation::UpdateFiring()
{
    direction = DIR_DOWN;
    const Animation &fire = anims[DIR_DOWN][ANIM_FIRING];
    // Frames below 9 are the wind-up and arm the stomp again. The first update from frame 9 on
    // makes the burst of 50, and landed holds back the rest of that pass, so each stomp gives one
    // burst. Only the sound is limited to the player's ship.
    if (fire.GetCurrentFrame() < 9) {
        landed = false;
        return;
    }
    if (landed) return;
    if (iShipId == 0) Play("rockStomp" + std::to_string(Random() % 2 + 1));
    landed = true;
    smokeEmitter.Seed(50);
}

bool RockAnimation::FireShot()
{
    return FireOnThrowFrame(threwRock);
}

std::string RockAnimation::GetShootingSound()
{
    return "rockThrow" + std::to_string(Random() % 3 + 1);
}
