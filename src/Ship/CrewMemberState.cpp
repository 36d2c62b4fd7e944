// The crew member's saved block, names, tooltips and drawing.
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrystalAlien.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Ship/ShipSystems/MindSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Rounds to the nearest whole number, halves away from zero: 12.5 gives 13, where a plain cast
// would cut it to 12.
int Round(float v)
{
    return static_cast<int>(std::lround(v));
}

// Searches on from behind each inserted value, so a value that itself holds the mark is not
// replaced again. The mark must not be empty: an empty one is found at every position and the loop
// would not end.
std::string ReplaceAll(std::string text, const std::string &mark, const std::string &value)
{
    for (size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += value.size()) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

// What the stored form of a need beyond the file's range reads back as (the
// marker -2147483648 thousandths); no real need lies that low.
constexpr float kNeverReadBack = -2147483.0f;

constexpr GL_Color kYellow{255.0f / 255.0f, 255.0f / 255.0f, 50.0f / 255.0f, 1.0f};

}  // namespace

// Writes values with no names or counts between them, so LoadState must read the same kinds in the
// same order. A change here needs a matching version test there, or older files are read out of
// step.
void CrewMember::SaveState(int fd)
{
    FileHelper::writeFloat(fd, fStunTime);
    FileHelper::writeInt(fd, healthBoost);
    FileHelper::writeInt(fd, iDeathNumber);
    FileHelper::writeFloat(fd, fMindDamageBoost);
    // Stored as a whole number, so the fraction is lost: 2.7 comes back as 2.
    FileHelper::writeInt(fd, static_cast<int>(fCloneDying));
    FileHelper::writeInt(fd, iDeathCount);
    for (const std::pair<bool, bool> &earned : skillsEarned) {
        FileHelper::writeInt(fd, earned.first ? 1 : 0);
        FileHelper::writeInt(fd, earned.second ? 1 : 0);
    }
    if (crewAnim) {
        crewAnim->SaveState(fd);
    } else {
        // The same bytes as an animation at rest, so that the block keeps its shape.
        CrewAnimation(0, "human", Pointf(), false).SaveState(fd);
    }
}

// Reads the block in the order SaveState wrote it. The plain values are checked before the skill
// flags and the animation are touched, and a failed check returns early with the rest of the block
// unread.
void CrewMember::LoadState(int fd)
{
    fStunTime = FileHelper::readFloat(fd);
    healthBoost = FileHelper::readInteger(fd);
    iDeathNumber = FileHelper::readInteger(fd);
    fMindDamageBoost = FileHelper::readFloat(fd);
    fCloneDying = static_cast<float>(FileHelper::readInteger(fd));
    // Held in a local until the checks below pass, so a rejected record leaves iDeathCount as it
    // was.
    const int deathCount = FileHelper::readInteger(fd);
    if (FileHelper::fileDamaged()) return;
    // A mind boost is one of the mind system's; deaths count up from 0 and
    // a crew member's number is one of those counted, or -1 while alive.
    const int maxBoost = static_cast<int>(*std::max_element(std::begin(MindSystem::HEALTH_BOOST),
                                                            std::end(MindSystem::HEALTH_BOOST)));
    // With a count of 3, death numbers from -1 to 3 pass and 4 is damage. A count of INT_MAX is
    // refused because one more death could not be added to it.
    if (healthBoost < 0 || healthBoost > maxBoost || deathCount < 0 || deathCount == INT_MAX ||
        iDeathNumber < -1 || iDeathNumber > deathCount) {
        FileHelper::noteDamage("Damaged file: crew state of health boost " + std::to_string(healthBoost) +
                               ", death number " + std::to_string(iDeathNumber) + " of " +
                               std::to_string(deathCount) + "\n");
        // Falls back to no boost and alive. The stun time, mind damage boost and fCloneDying read
        // above keep the values from the file.
        healthBoost = 0;
        iDeathNumber = -1;
        return;
    }
    iDeathCount = deathCount;
    const int version = Settings::settings.loadingSaveVersion;
    // Files of version 7 and below hold no skill flags. Reading them anyway would eat the bytes of
    // the animation that follows, so skillsEarned keeps what it had.
    if (version > 7) {
        for (std::pair<bool, bool> &earned : skillsEarned) {
            earned.first = FileHelper::readInteger(fd) != 0;
            earned.second = FileHelper::readInteger(fd) != 0;
        }
    }
    if (version > 4) {
        if (crewAnim) {
            crewAnim->LoadState(fd);
        } else {
            // A temporary animation reads the block and is dropped; this moves the file on to
            // where the next reader expects to start.
            CrewAnimation(0, "human", Pointf(), false).LoadState(fd);
        }
    }
}

// The base block comes first and the crystal's own three values follow, the order LoadState relies
// on.
void CrystalAlien::SaveState(int fd)
{
    CrewMember::SaveState(fd);
    FileHelper::writeFloat(fd, powerCooldown.first);
    FileHelper::writeFloat(fd, powerCooldown.second);
    FileHelper::writeInt(fd, bCloned ? 1 : 0);
}

void CrystalAlien::LoadState(int fd)
{
    CrewMember::LoadState(fd);
    powerCooldown.first = FileHelper::readFloat(fd);
    // The seconds needed may come back as the overflow marker, which is why this value is tested
    // once the record has been read.
    powerCooldown.second = FileHelper::readFloat(fd);
    bCloned = FileHelper::readInteger(fd) != 0;
    // An enemy crystal that never uses its power needs the largest float,
    // which the file cannot hold: it is written as the overflow marker and
    // reads back as about -2147483.6. Taken as it reads, that need is below
    // any charge, and the crystal would seal its room at once.
    if (powerCooldown.second <= kNeverReadBack) powerCooldown.second = std::numeric_limits<float>::max();
}

// The long name is kept as given in both cases. The short one, which GetName and the tooltip use,
// is cut by ShortenName unless force asks for the full text.
void CrewMember::SetName(TextString name, bool force)
{
    blueprint.crewNameLong = name;
    if (force) {
        blueprint.crewName = name;
    } else {
        blueprint.crewName = TextString(CrewBlueprint::ShortenName(name.GetText()), true);
    }
}

std::string CrewMember::GetName()
{
    return blueprint.crewName.GetText();
}

std::string CrewMember::GetLongName()
{
    return blueprint.crewNameLong.GetText();
}

// The blueprint is updated even when there is no animation, so the choice is not lost for a crew
// member that isn't drawn.
void CrewMember::SetSex(bool male)
{
    if (crewAnim) crewAnim->SetMale(male);
    blueprint.male = male;
}

// Moves every layer's choice by dir at once and hands the resulting colours to the animation.
// Stepping past an end lands on the opposite end: with 4 colours, 3 plus 1 becomes 0, and 0 minus
// 1 becomes 3. A larger overshoot is not carried over, so 3 plus 2 is also 0.
void CrewMember::CycleColorLayer(int dir)
{
    std::vector<GL_Color> colors;
    for (size_t layer = 0; layer < blueprint.colorLayers.size(); ++layer) {
        const int count = static_cast<int>(blueprint.colorLayers[layer].size());
        // A layer without colours is skipped; it has no choice to make and adds nothing to the
        // list.
        if (count == 0) continue;
        // The blueprint may hold fewer choices than layers. The list is grown with choice 0 before
        // it is indexed, since reading past its end would be undefined.
        if (layer >= blueprint.colorChoices.size()) blueprint.colorChoices.resize(layer + 1, 0);
        int choice = blueprint.colorChoices[layer] + dir;
        if (choice < 0) choice = count - 1;
        if (choice >= count) choice = 0;
        blueprint.colorChoices[layer] = choice;
        colors.push_back(blueprint.colorLayers[layer][static_cast<size_t>(choice)]);
    }
    if (crewAnim) crewAnim->SetLayers(colors);
}

// Puts the name, if there is one, on a line of its own, followed by either the dying text or the
// health text with its two marks filled in.
std::string CrewMember::GetTooltip()
{
    std::string tip;
    const std::string name = GetName();
    if (!name.empty()) tip = name + " \n";
    if (crewAnim && crewAnim->GetStatus() == CrewAnimation::ANIM_DYING) {
        return tip + Globals::Library.GetText("death_tooltip");
    }
    // Fractions are cut, but a living crew member shows at least 1: health 0.4 reads as 1 and 37.9
    // as 37. Only the dead show 0.
    const int current = IsDead() ? 0 : std::max(1, static_cast<int>(health.first));
    std::string text = Globals::Library.GetText("health_tooltip");
    text = ReplaceAll(text, "\\1", std::to_string(current));
    text = ReplaceAll(text, "\\2", std::to_string(static_cast<int>(health.second)));
    return tip + text;
}

// Skills 0 to 3 take their description from the ship system manned. The others turn the skill
// bonus into a percentage: a bonus of 1.15 reads as 15.
std::string CrewMember::GetSkillTooltip(int skillId, int skillLevel, std::pair<int, int> progress, bool infoScreen)
{
    std::string first;
    if (skillId >= 0 && skillId <= 3) {
        first = ShipSystem::GetMannedDescription(skillId, skillLevel);
    } else {
        // Rounded rather than cast, because 1.15 as a float lies slightly below its value and the
        // result would be cut to 14.
        const int percent = Round((getSkillBonus(skillId, skillLevel) - 1.0f) * 100.0f);
        const std::string word = skillId == SKILL_REPAIRING ? "repair" : "combat";
        first = percent <= 0 ? Globals::Library.GetText(word + "_0")
                             : Globals::Library.FormatText(word + "_skilled", std::to_string(percent));
    }
    const std::string skill = CrewBlueprint::skillToString(skillId);
    // The info screen has a text of its own and shows no progress towards the next level, so the
    // progress pair is unused there.
    if (infoScreen) return Globals::Library.FormatText(skill + "_skill_infobox", first);
    std::string next = Globals::Library.GetText("next_level");
    next = ReplaceAll(next, "\\1", std::to_string(progress.first));
    next = ReplaceAll(next, "\\2", std::to_string(progress.second));
    return Globals::Library.FormatText(skill + "_skill_tooltip", first) + "\n" + next;
}

// The shift is undone by the opposite translation instead of a matrix push and pop, so nothing may
// return between the two calls or later drawing would stay displaced.
void CrewMember::OnRender(bool outlineOnly)
{
    if (IsDead() || !crewAnim) return;
    const float shift = PositionShift();
    CSurface::GL_Translate(0.0f, shift);
    crewAnim->OnRender(scale, selectionState, outlineOnly);
    CSurface::GL_Translate(0.0f, -shift);
}

// Draws what floats around a living crew member, in layers from back to front: healing effect,
// health bar, one status icon, level-up effect. All of these share the pushed matrix, so they
// follow PositionShift; the props are drawn before it and do not.
void CrewMember::OnRenderHealth()
{
    if (IsDead() || !crewAnim || crewAnim->GetStatus() == CrewAnimation::ANIM_DYING) return;
    crewAnim->OnRenderProps();
    const float shift = PositionShift();
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(0.0f, shift);
    const Point p = GetPosition();
    const float s = scale;

    if (healing.Running()) {
        healing.fScale = s;
        healing.position = Pointf(static_cast<float>(p.x - Round(17.0f * s)), static_cast<float>(p.y - Round(20.0f * s)));
        healing.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }

    // Place of the status icon when no health bar is drawn; the bar branch below moves it.
    Point icon(p.x - 8, p.y - 17);
    const bool player = iShipId == 0;
    const bool colorblind = Settings::GetColorblind();
    const GL_Color barColor = player       ? GL_Color(0.0f, 1.0f, 0.0f, 1.0f)
                              : colorblind ? GL_Color(0.0f, 147.0f / 255.0f, 224.0f / 255.0f, 1.0f)
                                           : GL_Color(1.0f, 0.0f, 0.0f, 1.0f);
    // The bar appears for selected crew, after a recent change of health, or below 55 percent: at
    // 54 of 100 it shows, at 60 it needs one of the other reasons.
    if (selectionState > 0 || lastHealthChange > 0.0f || health.first < 0.55f * health.second) {
        // Started only when idle, so the flash runs on from frame to frame instead of beginning
        // again at each draw.
        if (!flashHealthTracker.Running()) flashHealthTracker.Start(0.0f);
        flashHealthTracker.Update();
        // The box turns red for the first half of each flash. The limit of 25 is in health points,
        // not percent, so it is the same for tough and weak species.
        const bool red = flashHealthTracker.Progress(-1.0f) < 0.5f && health.first <= 25.0f;
        ResourceControl &resources = ResourceControl::GlobalResources;
        GL_Texture *box = resources.GetImageId(red ? "people/health_box_red.png" : "people/health_box.png");
        const int bx = p.x - Round(18.0f * s);
        const int by = p.y - Round(15.0f * s) - 2;
        if (box) {
            const float alpha = selectionState > 0 || !player ? 1.0f : 0.7f;
            CSurface::GL_BlitImage(box, static_cast<float>(bx), static_cast<float>(by),
                                   static_cast<float>(box->width_) * s, static_cast<float>(box->height_) * s, 0.0f,
                                   GL_Color(1.0f, 1.0f, 1.0f, alpha), false);
        }
        // The full width is rounded first and then the filled part: at scale 1, 50 of 100 health
        // gives half of 25, which rounds to 13 pixels.
        const int width = Round(health.first / health.second * static_cast<float>(Round(25.0f * s)));
        CSurface::GL_DrawRect(static_cast<float>(bx + Round(5.0f * s)), static_cast<float>(by + Round(3.0f * s)),
                              static_cast<float>(width), static_cast<float>(Round(3.0f * s)), barColor);
        // With the bar showing, the icon goes 19 pixels further left and 3 higher.
        icon = Point(p.x - 27, p.y - 20);
    }

    // One icon at most is drawn, and a stun hides the mind control sign while it lasts.
    if (fStunTime > 0.0f) {
        stunIcon.position = Pointf(icon);
        stunIcon.OnRender(1.0f, kYellow, false);
    } else if (bMindControlled) {
        mindControlled.position = Pointf(icon);
        mindControlled.OnRender(1.0f, barColor, false);
    }

    if (levelUp.Running() && player) {
        // Runs from 0 to 2 over the effect. A quarter of the way through it is 0.5: the spreading
        // copy is 48 pixels wide with alpha 0.3, and the fixed copy has alpha 0.5. The spreading
        // copy has faded out by the halfway point.
        const float a = 2.0f * levelUp.Progress(-1.0f);
        GL_Texture *skillIcon = BlueprintManager::GetSkillIcon(lastLevelUp, true);
        // The channels of this colour are divided by 255 below, unlike the other colours here,
        // which already run from 0 to 1.
        const GL_Color c = blueprint.GetCurrentSkillColor(lastLevelUp);
        const float side = 96.0f * a;
        CSurface::GL_BlitImage(skillIcon, static_cast<float>(p.x) - side / 2.0f,
                               static_cast<float>(p.y - 14) - side / 2.0f, side, side, 0.0f,
                               GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 0.6f * (1.0f - a)), false);
        if (skillIcon) {
            CSurface::GL_BlitImage(skillIcon, static_cast<float>(p.x - 16), static_cast<float>(p.y - 30),
                                   static_cast<float>(skillIcon->width_), static_cast<float>(skillIcon->height_),
                                   0.0f, GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, a), false);
        }
    }
    CSurface::GL_PopMatrix();
}

// Marks the slot a player's crew member is heading for. Nothing is drawn for other ships, without
// a valid slot and room, or once the goal is reached.
void CrewMember::OnRenderPath()
{
    if (iShipId != 0 || currentSlot.slotId < 0 || currentSlot.roomId < 0) return;
    if (AtFinalGoal()) return;
    GL_Texture *marker = ResourceControl::GlobalResources.GetImageId("people/green_destination.png");
    if (!marker) return;
    const Point centre = currentSlot.worldLocation;
    CSurface::GL_BlitImage(marker, static_cast<float>(centre.x - 17), static_cast<float>(centre.y - 17),
                           static_cast<float>(marker->width_), static_cast<float>(marker->height_), 0.0f,
                           GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
}

// Shows one running mark per call, looking through list 0 before list 1. List 0 is drawn green
// with the arrow turned half round, list 1 red with the arrow as it is in the image.
void CrewMember::RenderSkillUpAnimation(Point p)
{
    for (int list = 0; list < 2; ++list) {
        for (int skill = 0; skill < static_cast<int>(skillUp[list].size()); ++skill) {
            AnimationTracker &mark = skillUp[list][skill];
            if (!mark.Running()) continue;
            mark.Update();
            // A finished mark is stopped but still drawn this once; the next call passes over it.
            if (mark.Done()) mark.Stop(false);
            const GL_Color colour = list == 0 ? GL_Color(100.0f / 255.0f, 1.0f, 100.0f / 255.0f, 1.0f)
                                              : GL_Color(1.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
            if (GL_Texture *icon = BlueprintManager::GetSkillIcon(skill, false)) {
                CSurface::GL_BlitImage(icon, static_cast<float>(p.x), static_cast<float>(p.y),
                                       static_cast<float>(icon->width_), static_cast<float>(icon->height_), 0.0f,
                                       colour, false);
            }
            if (GL_Texture *arrow = ResourceControl::GlobalResources.GetImageId("icons/arrow.png")) {
                CSurface::GL_BlitImage(arrow, static_cast<float>(p.x + 25), static_cast<float>(p.y + 7),
                                       static_cast<float>(arrow->width_), static_cast<float>(arrow->height_),
                                       list == 0 ? 180.0f : 0.0f, colour, false);
            }
            // Returning here keeps the remaining marks waiting. They are neither updated nor drawn
            // until this one ends, so several marks play one after another instead of on top of
            // each other.
            return;
        }
    }
}

void CrewMember::OnCleanup() {}
