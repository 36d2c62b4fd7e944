// labels: unit
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/NameFitting.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/graphics.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw_trace.h"
#include "font_test_util.h"

namespace BlueprintPresentation_test {

namespace {

// Checks the text, colours, sizes and names shown for blueprints by running the real code against
// hand-made input with known results. The settings, text library, random numbers, images,
// animations and fonts are shared globals, so the fixtures fill them before a case and empty or
// reset them afterwards. The skill bar cases go through a draw recorder and compare recorded
// vertices instead of pixels. Name shortening is tried first with a plain width function, then
// with small fonts whose glyph widths can be added up by hand. Nearly every test is a table of
// inputs and expected results walked by one loop.
class BlueprintPresentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every text marked so that a wrong identifier or order shows.
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
        // The `\\1` and `\\2` in these literals are a backslash and a digit, the slots that values
        // are put into: "Cap \\1" with 7.5 reads "Cap 7.5". Angle brackets mark weapon types and
        // square brackets mark effects, so a mix-up of the two kinds is visible in a failed
        // comparison. The `chance_of_*` words make up the tooltip's single line, while the
        // `*_chance` texts are the separate lines of the full description.
        Globals::Library.dictionary = {
            {"type_laser", "<laser>"},
            {"type_ion_charge", "<ion charge>"},
            {"type_missile_chain", "<missile chain>"},
            {"type_crystal", "<crystal>"},
            {"type_beam_chain", "<beam chain>"},
            {"type_burst_chain", "<burst chain>"},
            {"type_missile_effect", "[missile effect]"},
            {"type_ion_effect", "[ion effect]"},
            {"type_charge_effect", "[charge effect]"},
            {"type_chain_effect", "[chain effect]"},
            {"type_desc", "Type:\\1|Effects:\\2"},
            {"required_power", "Power \\1"},
            {"charge_time", "Charge time \\1"},
            {"boost_power_damage", "Boost damage"},
            {"damage_cap", "Cap \\1"},
            {"boost_power_speed", "Boost speed"},
            {"speed_cap", "Speed cap \\1"},
            {"requires_missiles", "Needs missiles"},
            {"shots", "Shots \\1"},
            {"charge", "Charge \\1"},
            {"damage_shot", "Damage \\1"},
            {"damage_room", "Room \\1"},
            {"shield_piercing", "Pierce \\1"},
            {"chance_of_breach", "breach"},
            {"chance_of_fire", "fire"},
            {"chance_of_stun", "stun"},
            {"chance_of_separator", ", "},
            {"chance_of", "Chance of \\1"},
            {"fire_chance", "Fire: \\1"},
            {"breach_chance", "Breach: \\1"},
            {"stun_chance", "Stun: \\1"},
            {"chance_low", "low"},
            {"chance_medium", "medium"},
            {"chance_high", "high"},
            {"ion_damage", "Ion \\1"},
            {"stun_damage", "Stunned \\1"},
            {"personnel_damage", "Crew \\1"},
            {"system_damage", "System \\1"},
            {"double_damage", "Double"},
            {"w_desc", "Described."},
        };
        Settings::settings.bDlcEnabled = false;
        Settings::settings.colorblind = false;
        // Draw counts are compared with exact numbers later, so each case has to start from a
        // fresh count.
        Globals::RNG.ResetForTest();
    }
    // The library, settings and random numbers outlive the fixture, so whatever a case changed is
    // put back here for the next test in the process.
    void TearDown() override
    {
        Globals::Library.Clear();
        Settings::settings.bDlcEnabled = false;
        Settings::settings.colorblind = false;
        Globals::RNG.ResetForTest();
    }
};

TEST_F(BlueprintPresentation, WeaponTexts)
{
    WeaponBlueprint ion;
    ion.type = 0;
    ion.desc.description = TextString("About.", true);
    // Damage itself stays 0 for this weapon, and the expected texts still carry a "Damage 0" line.
    // The chance ratings 3, 7 and 4 fall into three different bands, low, high and medium, so
    // swapped fields would show. The crew damage of 2 is expected as 30, which is 15 for each
    // point.
    ion.damage.iIonDamage = 1;
    ion.damage.iShieldPiercing = 5;
    ion.damage.fireChance = 3;
    ion.damage.breachChance = 7;
    ion.damage.stunChance = 4;
    ion.damage.iPersDamage = 2;
    ion.damage.iSystemDamage = 1;
    ion.damage.iStun = 3;
    ion.damage.bHullBuster = true;
    ion.chargeLevels = 2;
    ion.shots = 1;
    ion.power = 2;
    ion.cooldown = 11.5f;

    WeaponBlueprint missile;
    missile.type = 1;
    missile.desc.description = TextString("w_desc", false);
    missile.flavorType = TextString("Special", true);
    // This is what separates the weapon from the crystal one below: both have type 1, but the one
    // using a missile gets the missile effect and the "Needs missiles" line.
    missile.missiles = 1;
    missile.shots = 1;
    missile.damage.iDamage = 3;
    missile.damage.iShieldPiercing = 2;
    missile.damage.stunChance = 5;
    // The expected cap is the base damage plus all boost steps: 3 + 3 x 1.5 = 7.5.
    missile.boostPower = {BOOST_DAMAGE, 1.5f, 3};
    missile.power = 1;
    missile.cooldown = 8.0f;

    WeaponBlueprint burst;
    burst.type = 4;
    // A burst weapon's "Shots" line has to come from this count. `shots` is set to a different
    // number, 9, so that reading the wrong field fails.
    burst.miniCount = 3;
    burst.shots = 9;
    burst.damage.iDamage = 1;
    // For a cooldown boost the cap counts downwards: 10 - 2 x 2 = 6. It is expected in the full
    // text only; the tooltip has just the "Boost speed" line.
    burst.boostPower = {BOOST_COOLDOWN, 2.0f, 2};
    burst.cooldown = 10.0f;

    WeaponBlueprint beam;
    beam.type = 2;
    beam.shots = 2;
    beam.damage.iDamage = 2;
    beam.boostPower = {BOOST_COOLDOWN, 1.0f, 1};

    WeaponBlueprint crystal;
    crystal.type = 1;
    crystal.shots = 2;
    crystal.damage.iDamage = 1;

    // The rows hold references to the weapons above, so those must stay alive and unchanged until
    // the loop is done. The ion weapon appears twice to show that its stun chance is listed only
    // with the DLC setting on, while the "Stunned 3" line appears either way.
    const struct {
        const WeaponBlueprint &weapon;
        bool dlc;
        const char *tooltip;
        const char *full;
    } cases[] = {
        {ion, false,
         "Type:<ion charge>|Effects:[ion effect] \n[charge effect] \n \nShots 1 \nCharge 2 \nDamage 0"
         " \nChance of breach, fire \nIon 1 \nStunned 3 \nCrew 30 \nSystem 1 \nDouble",
         "About. \n\nPower 2 \nCharge time 11.5 \nShots 1 \nCharge 2 \nDamage 0 \nPierce 5 \nFire: low"
         " \nBreach: high \nIon 1 \nStunned 3 \nCrew 30 \nSystem 1 \nDouble"},
        {ion, true,
         "Type:<ion charge>|Effects:[ion effect] \n[charge effect] \n \nShots 1 \nCharge 2 \nDamage 0"
         " \nChance of breach, fire, stun \nIon 1 \nStunned 3 \nCrew 30 \nSystem 1 \nDouble",
         "About. \n\nPower 2 \nCharge time 11.5 \nShots 1 \nCharge 2 \nDamage 0 \nPierce 5 \nFire: low"
         " \nBreach: high \nStun: medium \nIon 1 \nStunned 3 \nCrew 30 \nSystem 1 \nDouble"},
        {missile, true,
         "Type:\nSpecial|Effects:[missile effect] \n[chain effect] \n \nBoost damage \nCap 7.5 \nDamage 3"
         " \nPierce 2 \nChance of stun",
         "Described. \n\nPower 1 \nCharge time 8 \nBoost damage \nCap 7.5 \nNeeds missiles \nDamage 3"
         " \nPierce 2 \nStun: medium"},
        {burst, false, "Type:<burst chain>|Effects:[chain effect] \n \nBoost speed \nShots 3 \nDamage 1",
         " \n\nPower 0 \nCharge time 10 \nBoost speed \nSpeed cap 6 \nShots 3 \nDamage 1"},
        // One boost step: a chain weapon, but no boost lines.
        {beam, false, "Type:<beam chain>|Effects:[chain effect] \n \nRoom 2", " \n\nPower 0 \nCharge time 0 \nRoom 2"},
        {crystal, false, "Type:<crystal>|Effects: \nShots 2 \nDamage 1", " \n\nPower 0 \nCharge time 0 \nShots 2 \nDamage 1"},
    };
    for (const auto &c : cases) {
        // The setting is global and read while the text is built, so it has to be in place before
        // both calls.
        Settings::settings.bDlcEnabled = c.dlc;
        EXPECT_EQ(c.weapon.GetDescription(true), c.tooltip);
        EXPECT_EQ(c.weapon.GetDescription(false), c.full);
    }
}

TEST_F(BlueprintPresentation, ChancesSkillsAndBonuses)
{
    // The ratings sit on the edges of the bands: 1 to 3 is low, 4 to 6 medium, 7 and up high. Zero
    // gives no text at all, but a negative rating still counts as low.
    const struct {
        int rating;
        const char *text;
    } chances[] = {{0, ""}, {1, "low"}, {3, "low"}, {-2, "low"}, {4, "medium"}, {6, "medium"}, {7, "high"}, {10, "high"}};
    for (const auto &c : chances) EXPECT_EQ(BlueprintManager::GetChanceString(c.rating), c.text) << c.rating;

    // A full skill is yellow, or blue in colourblind mode. From half of the maximum on it is
    // green, and below that white: 15 of 30 is just enough, 14 of 30 is not. The 55 of 110 row
    // shows that the share counts, not the number of points.
    const struct {
        int progress;
        int maximum;
        bool colorblind;
        GL_Color color;
    } colors[] = {
        {30, 30, false, COLOR_YELLOW}, {30, 30, true, COLOR_CB_BLUE}, {15, 30, false, COLOR_GREEN},
        {14, 30, true, COLOR_CB_WHITE}, {0, 30, false, COLOR_CB_WHITE}, {55, 110, false, COLOR_GREEN},
    };
    for (const auto &c : colors) {
        CrewBlueprint crew;
        crew.skillLevel[2] = {c.progress, c.maximum};
        Settings::settings.colorblind = c.colorblind;
        const GL_Color color = crew.GetCurrentSkillColor(2);
        EXPECT_EQ(color.r, c.color.r) << c.progress << " " << c.colorblind;
        EXPECT_EQ(color.g, c.color.g) << c.progress << " " << c.colorblind;
        EXPECT_EQ(color.b, c.color.b) << c.progress << " " << c.colorblind;
    }

    // Skills run from 0 to 5 and levels from 1 to 3. The rows outside those ranges expect a bonus
    // of 0 instead of a read past a table. The floats are compared exactly, so the expected values
    // must be written as the same literals the function yields.
    const struct {
        int skill;
        int level;
        float bonus;
    } bonuses[] = {{0, 0, 0.0f},   {0, 3, 10.0f},  {1, 2, 7.0f},  {2, 1, 1.1f}, {3, 2, 0.85f}, {4, 1, 1.0f},
                   {5, 3, 1.2f},   {2, 4, 0.0f},   {3, -1, 0.0f}, {6, 1, 0.0f}, {-1, 1, 0.0f}};
    for (const auto &b : bonuses) EXPECT_EQ(getSkillBonus(b.skill, b.level), b.bonus) << b.skill << " " << b.level;
}

TEST_F(BlueprintPresentation, PrintSoundsAndNames)
{
    ShipBlueprint ship;
    ship.blueprintName = "S";
    // System 0 is listed twice on purpose: the printout follows this list in order, repeats
    // included, and takes each power level by system number, not by position in the list.
    ship.systems = {0, 6, 0};
    ship.systemInfo[0].powerLevel = 2;
    ship.systemInfo[6].powerLevel = 1;
    ship.drones = {"D1"};
    ship.weapons = {"W1", "W2"};
    ship.customCrew.resize(1);
    ship.customCrew[0].name = "human";
    EXPECT_EQ(ship.Print(), "S \n \nshields 2 \npilot 1 \nshields 2 \n Drones: \nD1 \n Weapons: \nW1 \nW2 \n Crew: \nhuman");
    // An empty blueprint still prints its three headings, and the name's line break comes first
    // even though the name is empty.
    EXPECT_EQ(ShipBlueprint().Print(), " \n \n Drones: \n Weapons: \n Crew:");

    // With nothing to choose from, no random number may be drawn, which the count of 0 confirms.
    // This has to come before the choice below, which raises the count.
    EXPECT_EQ(EffectsBlueprint::RandomSoundChoice({}), "");
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);
    // The queued number is reduced by the number of sounds: 4 modulo 3 is 1, the second entry,
    // "b".
    Globals::RNG.QueueForTest({4});
    EXPECT_EQ(EffectsBlueprint::RandomSoundChoice({"a", "b", "c"}), "b");
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);

    DroneBlueprint drone;
    drone.name = "COMBAT_1";
    EXPECT_EQ(drone.GetEquipmentName(), "COMBAT_1");
    // Joining a string with a text resolves the text first. With the flag false it is an
    // identifier looked up in the dictionary; with true it is taken literally, so "w_desc" itself
    // is appended.
    EXPECT_EQ(std::string("Ship: ") + TextString("w_desc", false), "Ship: Described.");
    EXPECT_EQ(std::string("A") + TextString("w_desc", true), "Aw_desc");
}

}  // namespace

namespace {

// The quads the bar's rectangles hand the engine: corner, size and colour.
struct Quad {
    float x, y, w, h;
    GL_Color c;
};

// Lists a rectangle's corners from its top left, along the top and back along the bottom, each as
// x, y and the four colour parts. That makes 24 floats in the order the recorder reports them, so
// a whole quad can be compared in one go.
std::vector<float> quad_floats(const Quad &q)
{
    std::vector<float> out;
    // Only the first corner names its type; the element type of the list is deduced from it, and
    // the other braces convert to it.
    for (const auto &[x, y] : {std::pair{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}}) {
        out.insert(out.end(), {x, y, q.c.r, q.c.g, q.c.b, q.c.a});
    }
    return out;
}

class SkillBar : public BlueprintPresentation {
protected:
    // The base fixture's set-up must be called by hand because this override hides it. The
    // recorder is cleared so that a case starts without draws left over from earlier ones.
    void SetUp() override
    {
        BlueprintPresentation::SetUp();
        graphics_recorder::install();
        graphics_recorder::clear();
    }
    // Undoes the set-up in reverse order, the recorder first and the shared globals last.
    void TearDown() override
    {
        graphics_recorder::uninstall();
        BlueprintPresentation::TearDown();
    }
};

TEST_F(SkillBar, RectanglesOfTheBar)
{
    const GL_Color green(100 / 255.0f, 1.0f, 100 / 255.0f, 1.0f);
    const GL_Color yellow(1.0f, 1.0f, 50 / 255.0f, 1.0f);
    const GL_Color blue(0.0f, 147 / 255.0f, 224 / 255.0f, 1.0f);
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // The icon is drawn at (100, 200) and is 26 square. The bar starts 4 pixels to its right, at
    // 130, and is centred on its height: 200 + (26 - 10) / 2 = 208. Below half, the green part is
    // twice the share of the width: 7 of 30 gives 2 x 7 / 30 x 60 = 28. Above half, the
    // full-colour part grows the same way from zero: 24 of 30 gives (0.8 - 0.5) x 2 x 60 = 36,
    // which puts the white line at 166.
    const struct {
        int progress;
        bool colorblind;
        std::vector<Quad> rects;
    } cases[] = {
        // Half-way: the whole bar green, a full-colour part of width 0 and the
        // white line at its start.
        {15, false, {{130, 208, 60, 10, green}, {130, 208, 0, 10, green}, {130, 208, 1, 10, white}}},
        {24, false, {{130, 208, 60, 10, green}, {130, 208, 36, 10, green}, {166, 208, 1, 10, white}}},
        {30, false, {{130, 208, 60, 10, yellow}}},
        {30, true, {{130, 208, 60, 10, blue}}},
        {7, false, {{130, 208, 28, 10, green}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress);
        Settings::settings.colorblind = c.colorblind;
        CrewBlueprint crew;
        // Only the progress is set; the maximum stays the one a new crew blueprint has for this
        // skill, 30, which is why the rows with 30 are full.
        crew.skillLevel[SKILL_PILOTING].first = c.progress;
        // Cleared for each row, since the rectangles are found by counting back from the last
        // recorded draw.
        graphics_recorder::clear();
        crew.RenderSkill(100, 200, 60, 10, SKILL_PILOTING);
        const std::vector<TracedDraw> draws = traced_draws();
        // The icon, the rectangles, then the outline's four bands.
        ASSERT_GE(draws.size(), c.rects.size() + 1);
        // The outline is the last draw and the rectangles come right before it, so with 5 draws
        // and 3 rectangles the first one is draw 1. The check above keeps this unsigned
        // subtraction from wrapping around.
        const size_t first = draws.size() - 1 - c.rects.size();
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(draws[first + i].type, GRAPHICS_PRIMITIVE_QUADS) << i;
            EXPECT_EQ(draws[first + i].floats, quad_floats(c.rects[i])) << i;
        }
        const std::vector<float> &outline = draws.back().floats;
        ASSERT_EQ(outline.size(), 16u * 6u);
        // Top band from the bar's corner to its far edge, bottom band ending at its foot.
        EXPECT_EQ(outline[0], 130.0f);
        EXPECT_EQ(outline[1], 208.0f);
        EXPECT_EQ(outline[2], 1.0f);
        // A band has four corners of six floats each, so this is corner 10, the third corner of
        // the third band: the bottom right of the outline, at 130 + 60 and 208 + 10.
        EXPECT_EQ(outline[6 * 10], 190.0f);
        EXPECT_EQ(outline[6 * 10 + 1], 218.0f);
    }
}

}  // namespace

namespace {

TEST(FitCrewName, WordsAndCuts)
{
    // Every byte 5 pixels wide: "." 5, ".." 10, so a cut word keeps 39 pixels.
    auto width = [](const std::string &text) { return static_cast<int>(text.size()) * 5; };
    // The whole name is tried first, then the last word, then the narrowest, and only when that is
    // too wide as well is it cut. "Abcdefgh." takes 40 + 5 = 45 pixels; a ninth letter would make
    // 50, which no longer fits. In the last row "a" and three two-byte letters take 35 + 5 = 40,
    // and a fourth would again make 50. The literal with "Jo" is split in two because the B and a
    // after `\xB7` would otherwise be read as more hex digits.
    const struct {
        const char *name;
        const char *shown;
    } cases[] = {
        {"Ada", "Ada"},
        {"Abcdefghi", "Abcdefghi"},                   // 45 pixels fit
        {"Abcdefghij", "Abcdefgh."},                  // 50: cut to 40 pixels, then "."
        {"Anna Marie Lou", "Lou"},                    // the last word fits
        {"Lou Bartholomew", "Lou"},                   // the narrowest word
        {"Bo Al Bartholomew", "Bo"},                  // the first on a tie
        {"Bartholomew  Maximilianus", "Bartholo."},   // a run of blanks is one separator
        {"Jo\xC2\xB7" "Bartholomew", "Jo"},            // middle dots separate
        {"Bartholomewx\xE3\x83\xBBMaximilianus", "Bartholo."},
        {"            ", "            "},             // no word at all
        // Whole characters go: a byte cut would stop inside the third one.
        {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "a\xC3\xA9\xC3\xA9\xC3\xA9."},
    };
    for (const auto &c : cases) EXPECT_EQ(FitCrewName(c.name, width), c.shown) << c.name;
}

}  // namespace

namespace {

// Images and animations that only need a size: records without textures.
class IconSizes : public ::testing::Test {
protected:
    // Icons another case looked up stay cached for the run: none is kept here.
    void SetUp() override { ForgetSkillIcons(); }
    static void ForgetSkillIcons()
    {
        // Each row holds the plain icon and the outlined one of a skill. A null entry makes the
        // next request look the image up again.
        for (auto &row : BlueprintManager::skillIcons) row[0] = row[1] = nullptr;
    }
    void TearDown() override
    {
        // The records die with the fixture: the resources must not keep their names.
        for (const auto &entry : images) ResourceControl::GlobalResources.images.erase("img/" + entry.first);
        AnimationControl::Animations.animations.clear();
        AnimationControl::Animations.weapAnimations.clear();
        // The cache is static and would otherwise keep pointers to the fixture's records after
        // they are destroyed.
        ForgetSkillIcons();
    }
    // Enters a record of the given size under the resource name that the code under test asks for.
    // The resources get a plain pointer while the fixture keeps the record, so entries must be
    // removed before the fixture goes.
    GL_Texture *Image(const std::string &name, int w, int h)
    {
        GL_Texture &record = images[name];
        record = GL_Texture(0, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = &record;
        return &record;
    }
    static AnimationDescriptor OneFrame(int w, int h)
    {
        AnimationDescriptor d{};
        d.numFrames = 1;
        d.frameWidth = w;
        d.frameHeight = h;
        return d;
    }
    // Registers a walking animation without a sheet, since only the frame size and the scale
    // matter for measuring. The control keeps its own copy, so the local one may go.
    static void Walk(const std::string &name, int w, int h, float scale)
    {
        Animation anim(nullptr, 1.0f, OneFrame(w, h), Pointf(0.0f, 0.0f));
        anim.SetScale(scale);
        AnimationControl::Animations.animations.insert_or_assign(name, anim);
    }
    static void Weapon(const std::string &name, int w, int h, float scale)
    {
        WeaponAnimation weapon(nullptr, OneFrame(w, h), 0, 0, Point(0, 0), Point(0, 0));
        weapon.anim.SetScale(scale);
        AnimationControl::Animations.weapAnimations.insert_or_assign(name, weapon);
    }

    // A map and not a vector, because its elements stay where they are when more are added, and
    // the resources hold pointers to them.
    std::map<std::string, GL_Texture> images;
};

TEST_F(IconSizes, DroneAndWeaponDimensions)
{
    Image("ship/drones/d_charged.png", 10, 6);
    // A walking drone is sized by its own name's animation, truncated after scaling.
    Walk("BATTLE_walk_down", 7, 9, 1.5f);
    // The image is 10 x 6. Room for a gun adds 8 to the height, giving 10 x 14, and a shield drone
    // gets 16 more in width and 22 in height. A missing image answers 1 x 1, not 0. The walking
    // drone ignores its image: 7 x 9 at scale 1.5 is 10.5 x 13.5, truncated to 10 x 13.
    const struct {
        int type;
        const char *name;
        const char *image;
        Point size;
    } drones[] = {
        {0, "DEFENSE_1", "d", {10, 14}},   // room for the gun
        {7, "SHIELD", "d", {26, 28}},      // room for the shield
        {1, "COMBAT_BEAM_2", "d", {10, 14}},
        {1, "COMBAT_1", "d", {10, 6}},
        {1, "COMBAT_1", "missing", {1, 1}},
        {3, "BATTLE", "d", {10, 13}},
        {4, "BOARDER", "d", {0, 0}},       // no such animation
    };
    for (const auto &c : drones) {
        DroneBlueprint drone;
        drone.type = c.type;
        drone.name = c.name;
        drone.droneImage = c.image;
        EXPECT_EQ(drone.GetDimensions(), c.size) << c.name << " " << c.image;
    }

    // A weapon answers its height first; an unknown art falls back to "default".
    Weapon("gun", 16, 40, 1.5f);
    Weapon("default", 10, 20, 1.0f);
    WeaponBlueprint weapon;
    weapon.weaponArt = "gun";
    // The frame of 16 x 40 at scale 1.5 is 24 wide and 60 high, and the height is expected as the
    // x of the point.
    EXPECT_EQ(weapon.GetDimensions(), Point(60, 24));
    weapon.weaponArt = "nothing";
    EXPECT_EQ(weapon.GetDimensions(), Point(20, 10));
}

TEST_F(IconSizes, SkillIconsAreLookedUpOncePerSkillAndVariant)
{
    GL_Texture *plain = Image("people/skill_weapons_white.png", 26, 26);
    GL_Texture *outline = Image("icons/s_weapons_overlay.png", 26, 26);
    GL_Texture *pilot = Image("people/skill_pilot_white.png", 26, 26);
    EXPECT_EQ(BlueprintManager::GetSkillIcon(SKILL_WEAPONS, false), plain);
    EXPECT_EQ(BlueprintManager::GetSkillIcon(SKILL_WEAPONS, true), outline);
    // A skill number outside the known ones falls back to the piloting icon.
    EXPECT_EQ(BlueprintManager::GetSkillIcon(9, false), pilot);
    // Gone from the resources, the cached textures still answer.
    ResourceControl::GlobalResources.images["img/people/skill_weapons_white.png"] = nullptr;
    // The entries are set to null only after the first requests have filled the cache; a second
    // lookup would now find nothing. The records themselves still live in the fixture, so the
    // cached pointers remain valid.
    ResourceControl::GlobalResources.images["img/icons/s_weapons_overlay.png"] = nullptr;
    EXPECT_EQ(BlueprintManager::GetSkillIcon(SKILL_WEAPONS, false), plain);
    EXPECT_EQ(BlueprintManager::GetSkillIcon(SKILL_WEAPONS, true), outline);
}

// Fonts made by hand.  The small label font, where font 6 is found: ink
// widths W 12, i 3, o and n 7, "." 3, U+0440 9, and a blank advancing 4.
// The Japanese face of that size: W and U+0440 2, U+30C8 5.
class ShortNames : public ::testing::Test {
protected:
    // The recorder goes in before the fonts are made and comes out after they are cleaned, so all
    // their graphics calls run while it is installed.
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        // Each glyph starts one pixel after the end of the one before: "W" covers 0 to 11, so "i"
        // starts at 13. The last number is the advance in 256ths of a pixel, which makes the blank
        // 4 wide.
        label = Font({{'W', 0, 0, 12, 6, 6, 0, 0}, {'i', 13, 0, 3, 6, 6, 0, 0}, {'o', 17, 0, 7, 6, 6, 0, 0},
                      {'n', 25, 0, 7, 6, 6, 0, 0}, {'.', 33, 0, 3, 6, 6, 0, 0}, {0x440, 37, 0, 9, 6, 6, 0, 0},
                      {' ', 47, 0, 0, 0, 0, 0, 4 * 256}});
        // The widths differ sharply from the label font's, "W" being 2 here and 12 there, so
        // measuring with the wrong font changes the expected name.
        japanese = Font({{'W', 0, 0, 2, 6, 6, 0, 0}, {0x440, 3, 0, 2, 6, 6, 0, 0}, {0x30C8, 6, 0, 5, 6, 6, 0, 0}});
        ResourceControl::GlobalResources.fonts[9] = label;
        ResourceControl::GlobalResources.fonts[FONT_JA_MPLUS_10] = japanese;
    }
    void TearDown() override
    {
        // The shared table is emptied before the fixture cleans its fonts, so no entry is left
        // that refers to a cleaned one.
        ResourceControl::GlobalResources.fonts.clear();
        BlueprintManager::Blueprints.shortNames.clear();
        Globals::Library.SetLanguage("");
        label.clean();
        japanese.clean();
        graphics_recorder::uninstall();
    }
    // Builds a font file in memory from the glyph list and loads it the way a real one is loaded.
    // The check is an `EXPECT`, because an `ASSERT` cannot be used in a function that returns a
    // value.
    static freetype::font_data Font(const std::vector<fonttest::Glyph> &glyphs)
    {
        const fonttest::Bytes file = fonttest::font_file(10, 8, glyphs, fonttest::atlas_png(64, 16, glyphs));
        freetype::font_data font;
        font.init_bitmap(reinterpret_cast<const char *>(file.data()), int(file.size()), 10, 0);
        EXPECT_NE(font.font, 0);
        return font;
    }

    freetype::font_data label;
    freetype::font_data japanese;
};

TEST_F(ShortNames, MeasuredWithTheLabelFont)
{
    // Far too wide for the label. Without this entry the name would be cut and end in ".", so
    // getting "Won" proves that the preset is looked up before anything is cut.
    BlueprintManager::Blueprints.shortNames["Wonnnnnnnnnn"] = "Won";
    // The limit is 49 pixels. "WWWoiii" takes 3 x 12 + 7 + 3 x 3 = 52, so it keeps "WWWoi" at 46
    // and the "." fills the remaining 3. In the two-word name of wide words the narrowest takes
    // 51; three "W" and the "." make 39, and a fourth "W" would bring it to 51 again.
    const struct {
        const char *name;
        const char *shown;
    } cases[] = {
        {"Wio", "Wio"},
        {"WWWoii", "WWWoii"},                // 49 pixels still fit
        {"WWWoiii", "WWWoi."},              // cut to 49 - 3 pixels, then "."
        {"Wo Wino", "Wino"},                // 52 wide: the last word fits
        {"io WWWWWo", "io"},                // the last word is too wide: the narrowest
        {"WWWWo WWWWi", "WWW."},            // even the narrowest is cut
        {"Wonnnnnnnnnn", "Won"},            // the preset short form first
    };
    for (const auto &c : cases) EXPECT_EQ(CrewBlueprint::ShortenName(c.name), c.shown) << c.name;
}

}  // namespace

namespace {

TEST_F(ShortNames, NamesBeyondLatinLettersUseTheLanguagesFont)
{
    Globals::Library.SetLanguage("ja");
    // The font is picked by the letters in the name, not by the language alone. The Cyrillic name
    // is 6 x 9 = 54 wide in the label font and is cut to 5 x 9 + 3 = 48; the Japanese face would
    // make it 12 and leave it whole. The katakana name is 5 + 5 x 2 = 15 in the Japanese face,
    // while in the label font its five "W" alone would take 60.
    const struct {
        const char *name;
        const char *shown;
    } cases[] = {
        {"WWWoiii", "WWWoi."},  // Latin letters keep the label font
        // No byte above 0xD1: the label font, 54 wide, cut by whole characters.
        {"\xD1\x80\xD1\x80\xD1\x80\xD1\x80\xD1\x80\xD1\x80", "\xD1\x80\xD1\x80\xD1\x80\xD1\x80\xD1\x80."},
        // A katakana letter: the Japanese face, where it is 15 wide.
        {"\xE3\x83\x88WWWWW", "\xE3\x83\x88WWWWW"},
    };
    for (const auto &c : cases) EXPECT_EQ(CrewBlueprint::ShortenName(c.name), c.shown) << c.name;
}

}  // namespace

}  // namespace BlueprintPresentation_test
