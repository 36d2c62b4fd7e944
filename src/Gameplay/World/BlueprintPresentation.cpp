// How blueprints present themselves to the interface: stat texts, skill
// colours, icons and bars, and the ship listing.
#include "Gameplay/World/BlueprintManager.h"

#include "Gameplay/World/NameFitting.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

// Turns blueprint fields into what the interface shows: translated stat texts, tinted skill icons
// and bars, shortened names, and centred icons with their sizes. Text comes from the text library,
// images from the resource store and frames from the animation store. RenderSkill builds on
// RenderSkillIcon, which takes its colour from GetCurrentSkillColor and its picture from
// GetSkillIcon. That last method fills this table on demand, where null means not found yet. The
// icon methods draw around the current origin, so the caller has to place it first.
GL_Texture *BlueprintManager::skillIcons[SKILL_TOTAL][2] = {};

namespace {

std::string Text(const std::string &id)
{
    return Globals::Library.GetText(id);
}

// Each stat line brings its own leading break, so lines can be appended in any number without a
// separator left at the end.
template <typename Value>
std::string Line(const std::string &id, const Value &value)
{
    return " \n" + Globals::Library.FormatText(id, value);
}

// Brings a colour from the 0 to 255 scale to the 0 to 1 scale used for drawing: 255 becomes 1.0.
// The incoming alpha is dropped and the result is opaque.
GL_Color Unit(GL_Color color)
{
    return GL_Color(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f);
}

const GL_Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);

GL_Texture *Image(const std::string &name)
{
    return ResourceControl::GlobalResources.GetImageId(name);
}

// An animation's frame size in pixels at its own scale.
Point FrameSize(const Animation &anim)
{
    return Point(static_cast<int>(static_cast<float>(anim.info.frameWidth) * anim.fScale),
                 static_cast<int>(static_cast<float>(anim.info.frameHeight) * anim.fScale));
}

// Drones of these types walk inside ships and are drawn like crew.
bool WalksLikeCrew(int type)
{
    return type >= 2 && type <= 4;
}

// The size of a flying drone's charged image; 1 by 1 without one.
Point DroneImageSize(const std::string &droneImage, GL_Texture **image)
{
    *image = Image("ship/drones/" + droneImage + "_charged.png");
    return *image ? Point((*image)->width_, (*image)->height_) : Point(1, 1);
}

}  // namespace

std::string operator+(const std::string &text, const TextString &added)
{
    return text + added.GetText();
}

std::string BlueprintManager::GetChanceString(int rating)
{
    // Ratings 1 to 3 are low, 4 to 6 medium and 7 up high. Callers leave out the whole line at 0,
    // so the empty text does not show there.
    if (rating == 0) return std::string();
    if (rating < 4) return Text("chance_low");
    if (rating > 6) return Text("chance_high");
    return Text("chance_medium");
}

// Builds one of two texts. The tooltip opens with the weapon's type and effects and lists side
// effects by name; the full text opens with the description, power and charge time and gives each
// chance its rating. The stats in between and after are largely shared.
std::string WeaponBlueprint::GetDescription(bool tooltip) const
{
    std::string result;
    if (tooltip) {
        static const char *const keys[] = {"type_laser", "type_missile", "type_beam", "type_bomb", "type_burst"};
        std::string key;
        // Two cases come before the table: type 0 with ion damage, and type 1 that uses no
        // missiles. A type outside 0 to 4 leaves the key empty.
        if (type == 0 && damage.iIonDamage >= 1) {
            key = "type_ion";
        } else if (type == 1 && missiles < 1) {
            key = "type_crystal";
        } else if (type >= 0 && type <= 4) {
            key = keys[type];
        }
        std::string effects;
        if (missiles > 0) effects += Text("type_missile_effect") + " \n";
        if (damage.iIonDamage > 0) effects += Text("type_ion_effect") + " \n";
        if (chargeLevels > 1) {
            effects += Text("type_charge_effect") + " \n";
            // The suffixes add up in this order: a type 0 weapon with charges and a chain asks for
            // "type_laser_charge_chain", so a text with that id is needed.
            key += "_charge";
        }
        if (boostPower.count > 0) {
            effects += Text("type_chain_effect") + " \n";
            key += "_chain";
        }
        std::string typeText = Text(key);
        const std::string flavor = flavorType.GetText();
        // A flavour text replaces the looked-up type text; the effects still follow it.
        if (!flavor.empty()) typeText = "\n" + flavor;
        result = Globals::Library.FormatText("type_desc", typeText, effects);
    } else {
        result = desc.description.GetText();
        result += " \n\n" + Globals::Library.FormatText("required_power", power);
        result += Line("charge_time", cooldown);
    }

    // The chain effect above is named from a count of 1, but the limits appear from 2.
    if (boostPower.count >= 2) {
        if (boostPower.type == BOOST_DAMAGE) {
            // Ion damage is the base when there is some, otherwise plain damage. With base 1,
            // count 3 and amount 1 the cap shown is 3 * 1 + 1 = 4.
            const int base = damage.iIonDamage > 0 ? damage.iIonDamage : damage.iDamage;
            result += " \n" + Text("boost_power_damage");
            result += Line("damage_cap", static_cast<float>(boostPower.count) * boostPower.amount + static_cast<float>(base));
        } else {
            result += " \n" + Text("boost_power_speed");
            // The shortest charge time: a cooldown of 16 with count 3 and amount 2 gives 16 - 6 =
            // 10. The tooltip does not show the cooldown, so it leaves this out too.
            if (!tooltip) result += Line("speed_cap", cooldown - static_cast<float>(boostPower.count) * boostPower.amount);
        }
    }
    if (!tooltip && missiles > 0) result += " \n" + Text("requires_missiles");

    // Type 0 shows its shots even when there is one, type 1 from two up, and type 4 shows
    // miniCount instead.
    if (type == 0 || (type == 1 && shots > 1)) {
        result += Line("shots", shots);
    } else if (type == 4) {
        result += Line("shots", miniCount);
    }
    if (chargeLevels > 1) result += Line("charge", chargeLevels);
    result += Line(type == 2 ? "damage_room" : "damage_shot", damage.iDamage);
    // Piercing 5 goes through every shield: the tooltip leaves it out.
    if (damage.iShieldPiercing != 0 && (!tooltip || damage.iShieldPiercing != 5)) {
        result += Line("shield_piercing", damage.iShieldPiercing);
    }
    // Both forms of the text use this flag, so the stun chance is hidden in either one while the
    // DLC is off.
    const bool stun = damage.stunChance != 0 && Settings::GetDlcEnabled();
    if (tooltip) {
        std::string list;
        // Puts the separator before each entry but the first, so the list needs no trimming.
        auto add = [&list](const char *id) {
            if (!list.empty()) list += Text("chance_of_separator");
            list += Text(id);
        };
        if (damage.breachChance != 0) add("chance_of_breach");
        if (damage.fireChance != 0) add("chance_of_fire");
        if (stun) add("chance_of_stun");
        if (!list.empty()) result += Line("chance_of", list);
    } else {
        if (damage.fireChance != 0) result += Line("fire_chance", BlueprintManager::GetChanceString(damage.fireChance));
        if (damage.breachChance != 0) {
            result += Line("breach_chance", BlueprintManager::GetChanceString(damage.breachChance));
        }
        if (stun) result += Line("stun_chance", BlueprintManager::GetChanceString(damage.stunChance));
    }
    if (damage.iIonDamage != 0) result += Line("ion_damage", damage.iIonDamage);
    if (damage.iStun != 0) result += Line("stun_damage", damage.iStun);
    // Shown as points, 15 per unit: a value of 2 reads 30.
    if (damage.iPersDamage > 0) result += Line("personnel_damage", 15 * damage.iPersDamage);
    if (damage.iSystemDamage != 0) result += Line("system_damage", damage.iSystemDamage);
    if (damage.bHullBuster) result += " \n" + Text("double_damage");
    return result;
}

std::string EffectsBlueprint::RandomSoundChoice(const std::vector<std::string> &sounds)
{
    if (sounds.empty()) return std::string();
    // Takes from the same random source as the blueprint picks, so choosing a sound moves the
    // shared sequence on by one, even with a single sound. An empty list takes nothing.
    return sounds[Globals::RNG.Get() % sounds.size()];
}

std::string ShipBlueprint::Print() const
{
    std::string text = blueprintName + " \n";
    for (int id : systems) {
        auto info = systemInfo.find(id);
        // A system without an entry in systemInfo is still listed, with power 0.
        const int power = info == systemInfo.end() ? 0 : info->second.powerLevel;
        text += " \n" + ShipSystem::SystemIdToName(id) + " " + std::to_string(power);
    }
    text += " \n Drones:";
    for (const std::string &drone : drones) text += " \n" + drone;
    text += " \n Weapons:";
    for (const std::string &weapon : weapons) text += " \n" + weapon;
    text += " \n Crew:";
    for (const CrewBlueprint &crew : customCrew) text += " \n" + crew.name;
    return text;
}

float getSkillBonus(int skill, int level)
{
    static const float bonuses[SKILL_TOTAL][4] = {
        {0.0f, 5.0f, 7.0f, 10.0f},  {0.0f, 5.0f, 7.0f, 10.0f},   {1.0f, 1.1f, 1.2f, 1.3f},
        {1.0f, 0.9f, 0.85f, 0.8f},  {1.0f, 1.0f, 1.1f, 1.2f},    {1.0f, 1.0f, 1.1f, 1.2f},
    };
    // Valid levels are 0 to 3. The 0 given outside the table is not neutral for skills 2 to 5,
    // whose rows start at 1.
    if (skill < 0 || skill >= SKILL_TOTAL || level < 0 || level > 3) return 0.0f;
    return bonuses[skill][level];
}

GL_Color CrewBlueprint::GetCurrentSkillColor(int skill) const
{
    // The casts matter, as whole-number division would give 0 for anything below the cap. The
    // skill is not checked here and must be a valid index of skillLevel.
    const float ratio = static_cast<float>(skillLevel[skill].first) / static_cast<float>(skillLevel[skill].second);
    if (ratio >= 1.0f) return Settings::settings.colorblind ? COLOR_CB_BLUE : COLOR_YELLOW;
    // A single boost of an odd cap stays just below half: 7 of 15 is about 0.47 and still white.
    if (ratio >= 0.5f) return COLOR_GREEN;
    return COLOR_CB_WHITE;
}

GL_Texture *BlueprintManager::GetSkillIcon(int skill, bool outline)
{
    const int index = skill >= 0 && skill < SKILL_TOTAL ? skill : 0;
    // A reference to the table's slot, so the assignment below fills the cache. If no texture is
    // found the slot stays null and the next call looks again.
    GL_Texture *&icon = skillIcons[index][outline ? 1 : 0];
    if (icon) return icon;
    const std::string word = CrewBlueprint::skillToString(skill);
    icon = ResourceControl::GlobalResources.GetImageId(outline ? "icons/s_" + word + "_overlay.png"
                                                               : "people/skill_" + word + "_white.png");
    return icon;
}

void CrewBlueprint::RenderSkillIcon(int x, int y, int skill) const
{
    // The white picture is tinted by the skill colour, so one texture serves every level of
    // progress.
    CSurface::GL_BlitPixelImage(BlueprintManager::GetSkillIcon(skill, false), static_cast<float>(x),
                                static_cast<float>(y), 26.0f, 26.0f, 0.0f, Unit(GetCurrentSkillColor(skill)), false);
}

// Draws the icon and, beside it, a bar that is run through twice: once up to half the cap and once
// more from there to the full cap.
void CrewBlueprint::RenderSkill(int x, int y, int length, int height, int skill) const
{
    const float ratio = static_cast<float>(skillLevel[skill].first) / static_cast<float>(skillLevel[skill].second);
    RenderSkillIcon(x, y, skill);
    const float barX = static_cast<float>(x + 30);
    // Centres the bar on the 26 pixel icon: a height of 8 starts (26 - 8) / 2 = 9 pixels down.
    const float barY = static_cast<float>(y + (26 - height) / 2);
    const float barH = static_cast<float>(height);
    const GL_Color full = Unit(GetCurrentSkillColor(skill));
    const GL_Color green = Unit(COLOR_GREEN);
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    if (ratio >= 1.0f) {
        CSurface::GL_DrawRect(barX, barY, static_cast<float>(static_cast<int>(ratio * length)), barH, full);
    } else if (ratio >= 0.5f) {
        // The second run starts from 0 again: ratio 0.75 and length 40 give (0.75 - 0.5) * 2 * 40
        // = 20. The skill colour is also green in this range, so the white line drawn at that
        // point is what shows the progress.
        const int width = static_cast<int>((ratio - 0.5f) * 2.0f * length);
        CSurface::GL_DrawRect(barX, barY, static_cast<float>(length), barH, green);
        CSurface::GL_DrawRect(barX, barY, static_cast<float>(width), barH, full);
        CSurface::GL_DrawRect(barX + static_cast<float>(width), barY, 1.0f, barH, white);
    } else {
        // The first run fills the bar at half the cap: ratio 0.25 and length 40 give 20 pixels of
        // green, with no white line.
        CSurface::GL_DrawRect(barX, barY, static_cast<float>(static_cast<int>(2.0f * ratio * length)), barH, green);
    }
    // Drawn last so that the fill does not cover the frame.
    CSurface::GL_DrawRectOutline(x + 30, y + (26 - height) / 2, length, height, white, 1.0f);
}

std::string CrewBlueprint::ShortenName(const std::string &name)
{
    bool latin = true;
    // One byte above 0xD1 is enough to clear the flag, and an empty name keeps it. It decides the
    // font the fitting measures with.
    for (unsigned char byte : name) latin = latin && byte <= 0xD1;
    const freetype::font_data font = ResourceControl::GlobalResources.GetFontData(6, latin);
    const std::string preset = BlueprintManager::Blueprints.GetPresetShort(name);
    // A preset wins over fitting and is returned as it is, without being measured.
    if (!preset.empty()) return preset;
    return FitCrewName(name, [&font](const std::string &text) {
        return static_cast<int>(freetype::measurePrintLines(font, 1000, text).x);
    });
}

void WeaponBlueprint::RenderIcon(float)
{
    AnimationControl::Animations.RenderWeaponIcon(weaponArt);
}

Point WeaponBlueprint::GetDimensions() const
{
    const Point size = FrameSize(AnimationControl::Animations.GetWeapon(weaponArt).anim);
    // Width and height are swapped: a frame 16 wide and 60 high is reported as 60 by 16.
    return Point(size.y, size.x);
}

// Draws drones that walk as a standing crew figure, its base picture first and the green layer
// over it. The others are drawn from their charged image. The scale argument is not used.
void DroneBlueprint::RenderIcon(float)
{
    CSurface::GL_PushMatrix();
    if (WalksLikeCrew(type)) {
        const std::string race = type == 2 ? "repair" : name == "BOARDER_ION" ? "boarder_ion" : "battle";
        Animation anim = AnimationControl::Animations.GetAnimation(race + "_walk_down");
        anim.SetCurrentFrame(0);
        anim.SetAnimationId(Image("people/" + race + "_base.png"));
        const Point size = FrameSize(anim);
        // Half the frame size to the left and up puts the figure's centre on the origin.
        anim.position = Pointf(static_cast<float>(-size.x / 2), static_cast<float>(-size.y / 2));
        anim.OnRender(1.0f, WHITE, false);
        anim.SetAnimationId(Image("people/" + race + "_layer1.png"));
        anim.OnRender(1.0f, Unit(COLOR_GREEN), false);
    } else {
        GL_Texture *image = nullptr;
        const Point size = DroneImageSize(droneImage, &image);
        // Moves the picture 4 pixels along y. GetDimensions adds 8 to the height for the same
        // drones: an image 50 high is drawn from -21 to 29, inside a box from -29 to 29.
        const int offset = type == 0 || name == "COMBAT_BEAM_2" ? 4 : 0;
        const float x = static_cast<float>(-size.x / 2);
        const float y = static_cast<float>(offset - size.y / 2);
        CSurface::GL_BlitImage(image, x, y, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, WHITE,
                               false);
        if (type == 0) {
            // The gun shares the body's corner and is not centred by itself, so the two pictures
            // have to be laid out from the same corner.
            CSurface::GL_BlitImage(Image("ship/drones/" + droneImage + "_gun_on.png"), x, y, 64.0f, 64.0f, 0.0f,
                                   WHITE, false);
        }
    }
    CSurface::GL_PopMatrix();
}

Point DroneBlueprint::GetDimensions() const
{
    if (WalksLikeCrew(type)) return FrameSize(AnimationControl::Animations.GetAnimation(name + "_walk_down"));
    GL_Texture *image = nullptr;
    Point size = DroneImageSize(droneImage, &image);
    if (type == 0) {
        // Matches the 4 pixel shift in RenderIcon; the two numbers must change together.
        size.y += 8;
    } else if (type == 7) {
        size.x += 16;
        size.y += 22;
    } else if (name == "COMBAT_BEAM_2") {
        size.y += 8;
    }
    return size;
}

void CrewBlueprint::RenderIcon(float scale)
{
    Animation anim = AnimationControl::Animations.GetAnimation(name + "_walk_down");
    // Only the pictures switch to "female"; the animation and its frame size remain those of
    // "human".
    const std::string race = name == "human" && !male ? "female" : name;
    CSurface::GL_PushMatrix();
    anim.SetCurrentFrame(0);
    anim.SetAnimationId(Image("people/" + race + "_base.png"));
    anim.position = Pointf(0.0f, 0.0f);
    const Point size = FrameSize(anim);
    // The offset already contains the scale, so it is applied before GL_Scale. Cutting it to whole
    // pixels keeps the icon on the pixel grid: 35 wide at scale 1 moves by -17, not -17.5.
    CSurface::GL_Translate(static_cast<float>(static_cast<int>(static_cast<float>(-size.x) * scale * 0.5f)),
                           static_cast<float>(static_cast<int>(static_cast<float>(-size.y) * scale * 0.5f)), 0.0f);
    CSurface::GL_Scale(scale, scale, 0.0f);
    anim.OnRender(1.0f, WHITE, false);
    for (size_t layer = 0; layer < colorChoices.size(); ++layer) {
        // Layer pictures are numbered from 1, so index 0 uses "_layer1". They go over the base
        // picture in rising order.
        anim.SetAnimationId(Image("people/" + race + "_layer" + std::to_string(layer + 1) + ".png"));
        // Never read past a layer's colours: a choice outside them takes the
        // first, a layer without any stays untinted.
        GL_Color color = WHITE;
        if (layer < colorLayers.size() && !colorLayers[layer].empty()) {
            const int choice = colorChoices[layer];
            const size_t index = choice >= 0 && static_cast<size_t>(choice) < colorLayers[layer].size() ? choice : 0;
            // Layer colours go to drawing without Unit, so they must already be on the 0 to 1
            // scale.
            color = colorLayers[layer][index];
        }
        anim.OnRender(1.0f, color, false);
    }
    CSurface::GL_PopMatrix();
}
