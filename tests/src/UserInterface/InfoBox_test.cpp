// labels: unit
// The information box without a display: frame sizes per kind of thing
// shown, the tip frame, the system box with its warning, growth and level
// table, the text setters' expand modes, Clear and IsEmpty.  Texts are
// measured in hand-made faces of fixed advance, each line 8 high (see
// toolkit_faces.h); what is printed where is read back from the text cache,
// which keeps each distinct text with the place it was first drawn.

#include "UserInterface/InfoBox.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "graphics_recorder.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace InfoBox_test {

namespace {

// The level table's pieces: left 200, centre 30, right 20 wide.  The box
// keeps the first images it finds for the life of the program, so every test
// installs these same objects.
GL_Texture panelLeft(0, 200, 232), panelCentre(0, 30, 226), panelRight(0, 20, 226), scrap(0, 24, 24);

struct Printed {
    float x, y;
    int maxWidth;
};

class InfoBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        // Advances: costs 6, tips 5, descriptions 4, skills heading 7, titles 8.
        toolkit_faces::Install({{0, 6}, {9, 5}, {10, 4}, {14, 7}, {16, 8}});
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.images["img/upgradeUI/details_base_A.png"] = &panelLeft;
        rc.images["img/upgradeUI/details_base_B.png"] = &panelCentre;
        rc.images["img/upgradeUI/details_base_C.png"] = &panelRight;
        rc.images["img/upgradeUI/details_scrap.png"] = &scrap;
        for (const auto &[id, text] : std::map<std::string, std::string>{
                 {"weak_warning", "Weak"},
                 {"nano_warning", "Nano warning"},
                 {"aug_NANO_MEDBAY_title", "Nano Medbay"},
                 {"tip_weapon_drag", "Drag weapons"},
                 {"tip_drone_drag", "Drag drones"},
                 {"tip_drone_generic", "Generic drone tip"},
                 {"tip_drone_warning", "No drone system\nto run it"},
                 {"required_power", "Power \\1"},
                 {"drone_required", "Needs drones"},
                 {"bullet", "- \\1"},
                 {"free_drone", "Free \\1 with it"},
                 {"crew_skills", "Skills"},
                 {"pilot_skill", "Dodge \\1"},
                 {"engine_skill", "Evade \\1"},
                 {"shield_skill", "Recharge \\1"},
                 {"pilot_skill_infobox", "Pilot \\1"},
                 {"engines_skill_infobox", "Engines \\1"},
                 {"shields_skill_infobox", "Shields \\1"},
             }) {
            Globals::Library.dictionary[id] = text;
        }
        for (int n = 1; n <= 8; ++n) {
            Globals::Library.dictionary["sensor_" + std::to_string(n)] = "Sensor level " + std::to_string(n);
            Globals::Library.dictionary["pilot_" + std::to_string(n)] = "Pilot " + std::to_string(n);
        }
        AddSystem("shields", "Shields", "Shield text", {10, 20, 30, 40, 50, 60, 70});
        AddSystem("weapons", "Weapons", "Weapon text", {});
        AddSystem("sensors", "Sensors", "Sensor text", {11, 22, 33});
        AddSystem("pilot", "Piloting", "Pilot text", {});
        AddSystem("drones", "Drones", "Drone text", {});
    }
    void TearDown() override
    {
        freetype::clearCache();
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        BlueprintManager::Blueprints = BlueprintManager();
        Globals::Library.Clear();
        graphics_recorder::uninstall();
    }

    static void AddSystem(const std::string &name, const std::string &title, const std::string &text,
                          std::vector<int> costs)
    {
        SystemBlueprint &bp = BlueprintManager::Blueprints.systemBlueprints[name];
        bp.name = name;
        bp.desc.title = TextString(title, true);
        bp.desc.description = TextString(text, true);
        bp.upgradeCosts = std::move(costs);
    }

    // n lines of text, each a short word.
    static std::string Lines(int n)
    {
        std::string out = "line";
        for (int i = 1; i < n; ++i) out += "\nline";
        return out;
    }

    // What one draw of the box printed in that font: text to first place.
    static std::map<std::string, Printed> Draw(InfoBox &box, int fontId)
    {
        freetype::clearCache();
        box.OnRender();
        const int engineFont = ResourceControl::GlobalResources.fonts[fontId].font;
        std::map<std::string, Printed> out;
        for (const auto &[key, item] : freetype::textCache) {
            if (key.font == engineFont) out[key.text] = {item.origin.x, item.origin.y, key.maxWidth};
        }
        return out;
    }

    // Frames are built at (7, 7) with the width and height arguments.
    static void ExpectFrame(const WindowFrame *frame, int w, int h)
    {
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->rect.x, 7);
        EXPECT_EQ(frame->rect.y, 7);
        EXPECT_EQ(frame->rect.w, w);
        EXPECT_EQ(frame->rect.h, h);
    }

    static void ExpectAt(const std::map<std::string, Printed> &printed, const std::string &text, float x, float y)
    {
        const auto found = printed.find(text);
        ASSERT_NE(found, printed.end()) << "\"" << text << "\" not printed";
        EXPECT_EQ(found->second.x, x) << text;
        EXPECT_EQ(found->second.y, y) << text;
    }
};

TEST_F(InfoBoxTest, EachBlueprintKindSizesItsFrames)
{
    WeaponBlueprint weapon;
    weapon.desc.title = TextString("Gun", true);
    DroneBlueprint drone;
    drone.desc.title = TextString("Drone", true);
    ItemBlueprint item;
    AugmentBlueprint augment;
    CrewBlueprint crew;
    struct Case {
        const char *kind;
        std::function<void(InfoBox &)> set;
        Point size;
        int frameHeight;
        int yShift;  // what the box holds afterwards, set before to 9
    };
    const Case cases[] = {
        {"weapon", [&](InfoBox &b) { b.SetBlueprint(&weapon, 0, true, 4); }, Point(305, 266), 252, 4},
        {"drone", [&](InfoBox &b) { b.SetBlueprint(&drone, 0, true, 4); }, Point(305, 176), 162, 4},
        {"item", [&](InfoBox &b) { b.SetBlueprint(&item); }, Point(305, 135), 121, 9},
        {"augment", [&](InfoBox &b) { b.SetBlueprint(&augment); }, Point(305, 150), 136, 9},
        {"crew", [&](InfoBox &b) { b.SetBlueprint(&crew, 4, false); }, Point(305, 182), 168, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        InfoBox box;
        box.SetSystem(1, 3, 1, 0, 9, 0);
        const SystemBlueprint *system = box.blueprint;
        box.primaryBoxOffset = 20;
        box.SetWarning("old");
        box.AddDroneIcon("old");
        c.set(box);
        EXPECT_EQ(box.descBoxSize, c.size);
        ASSERT_NE(box.primaryBox, nullptr);
        ExpectFrame(box.primaryBox, 323, c.frameHeight);
        EXPECT_EQ(box.primaryBoxOffset, 67);
        EXPECT_EQ(box.yShift, c.yShift);
        EXPECT_EQ(box.warning, "");
        EXPECT_EQ(box.droneBlueprint, "");
        EXPECT_EQ(box.blueprint, system) << "the system is left alone";
        EXPECT_EQ(box.systemId, 1);
    }
}

TEST_F(InfoBoxTest, ItemsAndAugmentsKeepShiftAndTipTexts)
{
    WeaponBlueprint weapon;
    ItemBlueprint item;
    AugmentBlueprint augment;
    for (int kind = 0; kind < 2; ++kind) {
        InfoBox box;
        box.SetBlueprint(&weapon, 1, true, 12);
        ASSERT_TRUE(box.bDetailed);
        box.additionalWarning = "kept";
        if (kind == 0) {
            box.SetBlueprint(&item);
        } else {
            box.SetBlueprint(&augment);
        }
        EXPECT_FALSE(box.bDetailed);
        EXPECT_EQ(box.yShift, 12);
        EXPECT_EQ(box.additionalTip, "Drag weapons");
        EXPECT_EQ(box.additionalWarning, "kept");
    }
}

TEST_F(InfoBoxTest, DroneAndCrewComposeTheirTexts)
{
    DroneBlueprint drone;
    drone.desc.description = TextString("Drone text", true);
    drone.power = 3;
    InfoBox box;
    box.SetBlueprint(&drone, 0, true, 0);
    EXPECT_TRUE(box.desc.description.IsLiteral());
    EXPECT_EQ(box.desc.description.GetText(), "Drone text \n\nPower 3 \nNeeds drones");

    // The title names the race when it has a name; each power is a bullet.
    struct Case {
        const char *raceName;
        int extraLines;  // description line feeds
        const char *title;
        int height;
    };
    const Case cases[] = {
        // "Tall \n \n- Fast \n- Strong": 4 lines, 32 high: the minimum 182.
        {"Tallfolk", 0, "The Tallfolk (Tall)", 182},
        {"", 0, "Tall", 182},
        // 13 + 3 lines = 128, + 63.
        {"Tallfolk", 12, "The Tallfolk (Tall)", 191},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        CrewBlueprint crew;
        crew.desc.title = TextString("Tall", true);
        crew.desc.description = TextString("Tall" + std::string(c.extraLines, '\n'), true);
        crew.crewName = TextString(c.raceName, true);
        crew.crewNameLong = TextString(std::string("The ") + c.raceName, true);
        crew.powers = {TextString("Fast", true), TextString("Strong", true)};
        InfoBox crewBox;
        crewBox.SetBlueprint(&crew, 0, true);
        EXPECT_EQ(crewBox.desc.title.GetText(), c.title);
        EXPECT_EQ(crewBox.desc.description.GetText(),
                  "Tall" + std::string(c.extraLines, '\n') + " \n \n- Fast \n- Strong");
        EXPECT_EQ(crewBox.descBoxSize, Point(305, c.height));
        ASSERT_NE(crewBox.primaryBox, nullptr);
        EXPECT_EQ(crewBox.primaryBox->GetHeight(), c.height - 14);
        EXPECT_EQ(crewBox.pCrewBlueprint, &crew);
        EXPECT_TRUE(crewBox.bDetailed);
    }

    // The skill frame is built whether or not it is shown.
    CrewBlueprint plain;
    InfoBox crewBox;
    crewBox.SetBlueprint(&plain, 0, false);
    EXPECT_FALSE(crewBox.bDetailed);
    ASSERT_NE(crewBox.secondaryBox, nullptr);
    ExpectFrame(crewBox.secondaryBox, 323, 242);
}

// Tips measure in font 9 (advance 5) at 307 pixels; each line is 8 high.
TEST_F(InfoBoxTest, TipFrameFollowsStatusAndTexts)
{
    struct Case {
        const char *name;
        bool drone;
        int status;
        const char *tip;
        bool hasSystem;
        bool detailed;
        const char *shownTip, *shownWarning;
        int frameHeight;  // 0: no frame built
    };
    const Case cases[] = {
        {"weapon, none", false, 0, "tip_x", true, false, "", "", 0},
        // One line: 8 + 31 = 39, raised to the minimum 56.
        {"weapon, drag", false, 1, "tip_x", false, true, "Drag weapons", "", 56},
        {"weapon, own tip", false, 2, "tip_x", true, true, "Four\nline\ntip\nhere", "", 63},
        {"weapon, no tip", false, 2, "", true, false, "", "", 0},
        {"drone, none", true, 0, "", false, false, "", "", 0},
        {"drone, drag", true, 1, "", true, true, "Drag drones", "", 56},
        // Tip 8, warning 16 + 10: 34 + 31.
        {"drone, generic, no system", true, 2, "", false, true, "Generic drone tip", "No drone system\nto run it",
         65},
        {"drone, own tip", true, 2, "tip_x", true, true, "Four\nline\ntip\nhere", "", 63},
    };
    Globals::Library.dictionary["tip_x"] = "Four\nline\ntip\nhere";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WeaponBlueprint weapon;
        weapon.desc.tip = c.tip;
        DroneBlueprint drone;
        drone.desc.tip = c.tip;
        InfoBox box;
        box.additionalWarning = "stale";
        box.primaryBoxOffset = 3;
        if (c.drone) {
            box.SetBlueprint(&drone, c.status, c.hasSystem, 0);
        } else {
            box.SetBlueprint(&weapon, c.status, c.hasSystem, 0);
        }
        EXPECT_EQ(box.bDetailed, c.detailed);
        if (c.detailed) {
            EXPECT_EQ(box.additionalTip, c.shownTip);
        }
        EXPECT_EQ(box.additionalWarning, c.shownWarning);
        if (c.frameHeight == 0) {
            EXPECT_EQ(box.secondaryBox, nullptr);
        } else {
            ASSERT_NE(box.secondaryBox, nullptr);
            ExpectFrame(box.secondaryBox, 323, c.frameHeight);
        }
        EXPECT_EQ(box.primaryBoxOffset, 67);
    }
}

TEST_F(InfoBoxTest, TipsAreDrawnUnderThePrimaryFrame)
{
    DroneBlueprint drone;
    drone.desc.title = TextString("Drone", true);
    InfoBox box;
    box.location = Point(100, 50);
    box.SetBlueprint(&drone, 2, false, 5);
    // E = 50 + 5 + 176 + 77 = 308; the tip at E + 15, the warning 10 below
    // the tip's one line.
    const auto printed = Draw(box, 9);
    ExpectAt(printed, "Generic drone tip", 120, 323);
    ExpectAt(printed, "No drone system\nto run it", 120, 341);
    EXPECT_EQ(printed.at("Generic drone tip").maxWidth, 307);
}

TEST_F(InfoBoxTest, WeakWarningOnlyForShieldsAndWeaponsAtLevelOne)
{
    // Every system text is one line (8): 48 + 8 + 15 = 71, with the warning's
    // line 79.
    for (int id = 0; id < 16; ++id) {
        for (int level : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "system " << id << " level " << level);
            InfoBox box;
            box.SetSystem(id, 8, level, 0, 0, 0);
            const bool warned = level == 1 && (id == 0 || id == 3);
            box.desc.description = TextString("one line", true);
            EXPECT_EQ(box.CalcBoxHeight(), warned ? 79 : 71);
        }
    }
    InfoBox box;
    box.SetSystem(SYSTEM_SHIELDS, 8, 1, 0, 0, 0);
    box.location = Point(10, 300);
    // Title at top + 13 = 300 + 67 + 13, one line; the warning 10 below it;
    // the description right under the warning.
    ExpectAt(Draw(box, 16), "Shields", 28, 380);
    auto printed = Draw(box, 10);
    ExpectAt(printed, "Weak", 28, 398);
    ExpectAt(printed, "Shield text", 28, 406);
    // An owner's warning replaces it; without any the text sits 15 below.
    box.SetWarning("Two\nlines");
    EXPECT_EQ(box.CalcBoxHeight(), 48 + 16 + 8 + 15);
    printed = Draw(box, 10);
    ExpectAt(printed, "Two\nlines", 28, 398);
    ExpectAt(printed, "Shield text", 28, 414);
    box.SetSystem(SYSTEM_SHIELDS, 8, 2, 0, 0, 0);
    printed = Draw(box, 10);
    EXPECT_EQ(printed.count("Weak"), 0u);
    ExpectAt(printed, "Shield text", 28, 403);
}

TEST_F(InfoBoxTest, NanoWarningSticksOnceTheTitleMatches)
{
    InfoBox box;
    box.SetText("Nano Medbay", "Heals", -1, -1, InfoBox::EXPAND_NONE);
    EXPECT_EQ(box.CalcBoxHeight(), 48 + 8 + 15);
    box.location = Point(0, 0);
    auto printed = Draw(box, 10);
    EXPECT_EQ(box.warning, "Nano warning");
    // Title line 80..88; warning at 98; text under it.
    ExpectAt(printed, "Nano warning", 18, 98);
    ExpectAt(printed, "Heals", 18, 106);
    EXPECT_EQ(box.CalcBoxHeight(), 48 + 8 + 8 + 15);
    box.desc.title = TextString("Other", true);
    printed = Draw(box, 10);
    ExpectAt(printed, "Nano warning", 18, 98);
}

TEST_F(InfoBoxTest, SystemFrameGrowsUpwardKeepingItsBottom)
{
    struct Case {
        int lines, height, offset;
    };
    // 48 + 8n + 15: nine lines fit in 135, ten need 143.
    const Case cases[] = {{1, 135, 67}, {9, 135, 67}, {10, 143, 59}, {20, 223, -21}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        BlueprintManager::Blueprints.systemBlueprints["pilot"].desc.description = TextString(Lines(c.lines), true);
        InfoBox box;
        box.SetSystem(SYSTEM_PILOT, 3, 2, 0, 0, 250);
        EXPECT_EQ(box.descBoxSize, Point(305, c.height));
        EXPECT_EQ(box.primaryBoxOffset, c.offset);
        EXPECT_EQ(box.primaryBoxOffset + box.descBoxSize.y, 202);
        ASSERT_NE(box.primaryBox, nullptr);
        ExpectFrame(box.primaryBox, 323, c.height - 14);
    }
}

// The window under the pointer sets the box again every frame: a frame of
// the size shown stays (building one reads its tile back from the texture),
// one of another size replaces it.
TEST_F(InfoBoxTest, SettingTheSameAgainBuildsNoFrame)
{
    CrewBlueprint crew;
    crew.desc.description = TextString("Crew text", true);
    InfoBox box;
    const std::function<void()> setters[] = {
        [&] { box.SetSystem(SYSTEM_PILOT, 3, 2, 0, 0, 250); },
        [&] { box.SetText("Title", Lines(12), -1, -1, InfoBox::EXPAND_UP); },
        [&] { box.SetBlueprint(&crew, 0, true); },
        [&] { box.CreateCustomWindow(false, 200, 300); },
    };
    for (size_t i = 0; i < std::size(setters); ++i) {
        SCOPED_TRACE(i);
        setters[i]();
        graphics_recorder::clear();
        box.SetSystem(-1, -1, 0, 0, 0, 0);
        setters[i]();
        EXPECT_TRUE(graphics_recorder::calls_of("graphics_create_primitive").empty());
    }
    BlueprintManager::Blueprints.systemBlueprints["pilot"].desc.description = TextString(Lines(10), true);
    box.SetSystem(SYSTEM_PILOT, 3, 2, 0, 0, 250);
    ExpectFrame(box.primaryBox, 323, 143 - 14);
    box.CreateCustomWindow(false, 100, 300);
    ExpectFrame(box.secondaryBox, 300, 86);
}

TEST_F(InfoBoxTest, DetailsPanelWidthFollowsTheWidestLevelText)
{
    // Pieces of 200 + 30n + 20; level texts at 4 pixels a character.  The
    // centre pieces hold W + 143 - 200, and there is at least one.
    const struct {
        int width, count;
    } widths[] = {{0, 1}, {84, 1}, {88, 2}, {116, 2}, {120, 3}, {400, 12}};
    for (const auto &w : widths) {
        SCOPED_TRACE(w.width);
        // Pilot level 0 measures; level 1 stays short.
        Globals::Library.dictionary["pilot_1"] = std::string(size_t(w.width / 4), 'a');
        Globals::Library.dictionary["pilot_2"] = "a";
        for (int n = 3; n <= 8; ++n) Globals::Library.dictionary["pilot_" + std::to_string(n)] = "a";
        EXPECT_EQ(InfoBox::CalcCenterCountForSystem(SYSTEM_PILOT, 3), w.count);
        EXPECT_EQ(InfoBox::CalcWidthForSystem(SYSTEM_PILOT, 3), 220 + 30 * w.count);
    }

    // Only the levels the system can have count: sensors at 3 have four rows
    // (levels 0 to 3), so a long text at level 4 is left out.
    Globals::Library.dictionary["sensor_5"] = std::string(100, 'a');
    EXPECT_EQ(InfoBox::CalcCenterCountForSystem(SYSTEM_SENSORS, 3), 1);
    EXPECT_EQ(InfoBox::CalcCenterCountForSystem(SYSTEM_SENSORS, 4), 12);
}

TEST_F(InfoBoxTest, SystemWidthWidensTheTextColumn)
{
    struct Case {
        int force, width, textWidth;
    };
    // n = (width - 220) / 30; the column gains 30 for each piece past one.
    const Case cases[] = {{250, 250, 305}, {310, 310, 365}, {339, 339, 365}, {0, 250, 305}, {-5, 250, 305}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.force);
        InfoBox box;
        box.SetSystem(SYSTEM_PILOT, 3, 1, 0, 0, c.force);
        EXPECT_EQ(box.systemWidth, c.width);
        EXPECT_EQ(box.descBoxSize.x, c.textWidth);
        ASSERT_NE(box.primaryBox, nullptr);
        EXPECT_EQ(box.primaryBox->GetWidth(), c.textWidth + 18);
    }
}

// The panel's images are those of the resources in use, not those a box
// first found: a box measured with none loaded leaves no mark on a later one.
TEST_F(InfoBoxTest, PanelImagesAreThoseOfTheResourcesInUse)
{
    ResourceControl &rc = ResourceControl::GlobalResources;
    const char *const panels[] = {"img/upgradeUI/details_base_A.png", "img/upgradeUI/details_base_B.png",
                                  "img/upgradeUI/details_base_C.png"};
    for (const char *name : panels) rc.images.erase(name);
    {
        InfoBox bare;
        bare.SetSystem(SYSTEM_PILOT, 3, 1, 0, 0, 250);
    }
    rc.images[panels[0]] = &panelLeft;
    rc.images[panels[1]] = &panelCentre;
    rc.images[panels[2]] = &panelRight;
    InfoBox box;
    box.SetSystem(SYSTEM_PILOT, 3, 1, 0, 0, 250);
    EXPECT_EQ(box.systemWidth, 250);
    EXPECT_EQ(box.descBoxSize.x, 305);
}

// Rows at y + 217 + 26i from x + 75; costs at +30/+7 in font 0, level texts
// at +74/+5.
TEST_F(InfoBoxTest, LevelTableCostsAndTexts)
{
    const int x0 = 40, y0 = 10;
    auto rowY = [&](int i) { return float(y0 + 217 + 26 * i); };

    // Sensors at a maximum of 3 with one level owned: four rows (4 to 7);
    // level 1 costs entry 0, level 2 entry 1; the extra top row has none.
    InfoBox sensors;
    sensors.location = Point(x0, y0);
    sensors.SetSystem(SYSTEM_SENSORS, 3, 1, 0, 0, 250);
    auto costs = Draw(sensors, 0);
    EXPECT_EQ(costs.size(), 3u);
    ExpectAt(costs, " -", x0 + 105, rowY(4) + 7);
    ExpectAt(costs, "22", x0 + 105, rowY(5) + 7);
    ExpectAt(costs, "11", x0 + 105, rowY(6) + 7);
    auto texts = Draw(sensors, 10);
    for (int i = 4; i < 8; ++i) ExpectAt(texts, "Sensor level " + std::to_string(8 - i), x0 + 149, rowY(i) + 5);
    EXPECT_EQ(texts.count("Sensor level 5"), 0u);

    // Shields at 8, all owned: eight rows, no costs.
    InfoBox shields;
    shields.location = Point(x0, y0);
    shields.SetSystem(SYSTEM_SHIELDS, 8, 8, 0, 0, 250);
    EXPECT_TRUE(Draw(shields, 0).empty());
}

// A level with no listed cost shows " -" instead of reading outside the
// list: the level at power 0 (entry -1) and levels past a short list.
TEST_F(InfoBoxTest, CostsOutsideTheListShowADash)
{
    const int y0 = 0;
    auto rowY = [&](int i) { return float(y0 + 217 + 26 * i + 7); };
    struct Case {
        const char *name;
        int power;
        std::vector<int> costs;
        std::map<std::string, float> shown;  // text to the row of its first draw
    };
    const Case cases[] = {
        {"power 0, full list", 0, {10, 20, 30, 40, 50, 60, 70},
         {{"70", rowY(0)}, {"10", rowY(6)}, {" -", rowY(7)}}},
        {"power 0, two costs", 0, {10, 20}, {{" -", rowY(0)}, {"20", rowY(5)}, {"10", rowY(6)}}},
        {"power 2, no costs", 2, {}, {{" -", rowY(0)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BlueprintManager::Blueprints.systemBlueprints["shields"].upgradeCosts = c.costs;
        InfoBox box;
        box.location = Point(0, y0);
        box.SetSystem(SYSTEM_SHIELDS, 8, c.power, 0, 0, 250);
        const auto printed = Draw(box, 0);
        // Only the dash and the listed costs, nothing read from past the list.
        for (const auto &[text, where] : printed) {
            const bool listed = text == " -" || std::find(c.costs.begin(), c.costs.end(), std::atoi(text.c_str())) !=
                                                    c.costs.end();
            EXPECT_TRUE(listed) << text;
        }
        for (const auto &[text, y] : c.shown) ExpectAt(printed, text, 105, y);
    }
}

TEST_F(InfoBoxTest, FreeDroneLineAddsToTheHeight)
{
    DroneBlueprint &free = BlueprintManager::Blueprints.droneBlueprints["FREE"];
    free.name = "FREE";
    free.desc.title = TextString("Scout", true);
    InfoBox box;
    box.SetSystem(SYSTEM_DRONES, 8, 2, 0, 0, 250);
    EXPECT_EQ(box.CalcBoxHeight(), 48 + 8 + 15);
    box.AddDroneIcon("FREE");
    // "Free Scout with it" at 233 pixels: one line.
    EXPECT_EQ(box.CalcBoxHeight(), 48 + 8 + 8 + 15);
    box.location = Point(0, 0);
    const auto printed = Draw(box, 10);
    ASSERT_EQ(printed.count("Free Scout with it"), 1u);
    EXPECT_EQ(printed.at("Free Scout with it").maxWidth, 233);
    // The same line on another system is not drawn.
    box.systemId = SYSTEM_SHIELDS;
    EXPECT_EQ(Draw(box, 10).count("Free Scout with it"), 0u);
}

TEST_F(InfoBoxTest, TextSettersExpandAsAsked)
{
    // Twelve lines need 48 + 96 + 15 = 159 over the default 135.
    struct Case {
        InfoBox::ExpandDir dir;
        int height, offset;
    };
    const Case cases[] = {
        {InfoBox::EXPAND_UP, 159, 43}, {InfoBox::EXPAND_DOWN, 159, 67}, {InfoBox::EXPAND_NONE, 135, 67}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dir);
        InfoBox box;
        box.SetText("Title", Lines(12), -1, -1, c.dir);
        EXPECT_EQ(box.descBoxSize, Point(305, c.height));
        EXPECT_EQ(box.primaryBoxOffset, c.offset);
        ASSERT_NE(box.primaryBox, nullptr);
        ExpectFrame(box.primaryBox, 323, c.height - 14);
        // A text that fits keeps the asked height whichever way.
        box.SetText("Title", Lines(2), 360, 150, c.dir);
        EXPECT_EQ(box.descBoxSize, Point(342, 150));
        EXPECT_EQ(box.primaryBoxOffset, 67);
        ExpectFrame(box.primaryBox, 360, 136);
    }
}

TEST_F(InfoBoxTest, DescriptionKeepsTheFrameWidthTextKeepsTheDetailFlag)
{
    Description desc;
    desc.title = TextString("Ship", true);
    desc.description = TextString("About", true);

    InfoBox box;
    box.SetDescription(desc, -1, -1, InfoBox::EXPAND_NONE);
    EXPECT_EQ(box.descBoxSize, Point(305, 135));
    EXPECT_EQ(box.primaryBox->GetWidth(), 323);
    box.SetText("Wide", "x", 400, 120, InfoBox::EXPAND_NONE);
    box.SetWarning("w");
    box.SetDescription(desc, -1, -1, InfoBox::EXPAND_DOWN);
    EXPECT_EQ(box.descBoxSize, Point(382, 135));
    EXPECT_EQ(box.primaryBox->GetWidth(), 400);
    EXPECT_EQ(box.warning, "");
    box.SetText("Back", "x", -1, -1, InfoBox::EXPAND_NONE);
    EXPECT_EQ(box.descBoxSize, Point(305, 135));
    EXPECT_EQ(box.primaryBox->GetWidth(), 323);

    box.bDetailed = true;
    box.SetText("T", "x", -1, -1, InfoBox::EXPAND_NONE);
    EXPECT_TRUE(box.bDetailed);
    box.SetDescription(desc, -1, -1, InfoBox::EXPAND_NONE);
    EXPECT_FALSE(box.bDetailed);
}

TEST_F(InfoBoxTest, DetailedCrewIsDrawnFortyHigher)
{
    CrewBlueprint crew;
    crew.desc.title = TextString("Crew", true);
    // Piloting mastered, engines at half (5 / 2 = 2), shields below half.
    crew.skillLevel = {{5, 5}, {2, 5}, {1, 5}};
    InfoBox box;
    box.location = Point(30, 200);
    box.SetBlueprint(&crew, 6, false);
    ExpectAt(Draw(box, 16), "Crew", 48, 280);
    box.SetBlueprint(&crew, 6, true);
    ExpectAt(Draw(box, 16), "Crew", 48, 240);

    // E = 160 + 6 + 182 + 77 = 425; the heading at (65, 440); skills in two
    // columns from (46, E + 53), tooltips centred 85 right and 20 down.
    ExpectAt(Draw(box, 14), "Skills", 65, 440);
    const auto printed = Draw(box, 9);
    const struct {
        int skill, level;
        float x, y;
    } skills[] = {{0, 3, 131, 498}, {1, 2, 286, 498}, {2, 1, 131, 564}};
    for (const auto &s : skills) {
        SCOPED_TRACE(s.skill);
        const std::string text = CrewMember::GetSkillTooltip(s.skill, s.level, crew.skillLevel[s.skill], true);
        ASSERT_NE(text, CrewMember::GetSkillTooltip(s.skill, s.level == 1 ? 2 : s.level - 1,
                                                    crew.skillLevel[s.skill], true));
        ExpectAt(printed, text, s.x, s.y);
    }
}

TEST_F(InfoBoxTest, ClearEmptiesWhatIsShownAndKeepsTheRest)
{
    InfoBox box;
    EXPECT_TRUE(box.IsEmpty());
    WeaponBlueprint weapon;
    weapon.desc.title = TextString("Gun", true);
    weapon.desc.tip = "tip";
    box.SetBlueprint(&weapon, 1, true, 3);
    box.SetSystem(SYSTEM_SENSORS, 3, 2, 1, 7, 0);
    EXPECT_FALSE(box.IsEmpty());
    WindowFrame *primary = box.primaryBox, *secondary = box.secondaryBox;

    box.Clear();
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.blueprint, nullptr);
    EXPECT_EQ(box.systemId, -1);
    EXPECT_EQ(box.powerLevel, 0);
    EXPECT_EQ(box.tempUpgrade, 0);
    EXPECT_EQ(box.yShift, 0);
    EXPECT_EQ(box.systemWidth, 323);
    EXPECT_EQ(box.descBoxSize, Point(305, 135));
    EXPECT_FALSE(box.bDetailed);
    EXPECT_EQ(box.primaryBox, primary);
    EXPECT_EQ(box.secondaryBox, secondary);
    EXPECT_EQ(box.maxPower, 3);
    EXPECT_EQ(box.additionalTip, "Drag weapons");
    graphics_recorder::clear();
    freetype::clearCache();
    box.OnRender();
    EXPECT_TRUE(graphics_recorder::calls_of("graphics_draw_primitive").empty());
    EXPECT_TRUE(freetype::textCache.empty());

    // A system with an empty title still counts; so does a crew member.
    BlueprintManager::Blueprints.systemBlueprints["pilot"].desc.title = TextString();
    box.SetSystem(SYSTEM_PILOT, 3, 1, 0, 0, 0);
    EXPECT_FALSE(box.IsEmpty());
    primary = box.primaryBox;
    box.SetSystem(-1, -1, 0, 0, 0, 0);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.primaryBox, primary) << "frames are left alone";
    CrewBlueprint crew;
    box.SetBlueprint(&crew, 0, false);
    EXPECT_FALSE(box.IsEmpty());
    box.SetSystem(nullptr, 0, 0, 0);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(InfoBoxTest, LiveSystemGivesIdMaximumAndCapacity)
{
    ShipSystem system(SYSTEM_PILOT, 0, 0, 2);
    system.SetMaxLevel(3);
    system.powerState = {1, 2};
    InfoBox box;
    box.SetSystem(&system, 1, 4, 250);
    EXPECT_EQ(box.systemId, SYSTEM_PILOT);
    EXPECT_EQ(box.maxPower, 3);
    EXPECT_EQ(box.powerLevel, 2);
    EXPECT_EQ(box.tempUpgrade, 1);
    EXPECT_EQ(box.yShift, 4);
    EXPECT_EQ(box.desc.title.GetText(), "Piloting");
    box.SetSystem(nullptr, 0, 9, 0);
    EXPECT_EQ(box.systemId, -1);
    EXPECT_EQ(box.yShift, 0);
    EXPECT_EQ(box.blueprint, nullptr);

    // A system carrying a weapon shows the weapon's texts in the frame sized
    // for the system's own.
    struct Armed : ShipSystem {
        Armed() : ShipSystem(SYSTEM_PILOT, 0, 0, 1) {}
        WeaponBlueprint *GetWeaponInfo() override { return &weapon; }
        WeaponBlueprint weapon;
    } armed;
    armed.SetMaxLevel(3);
    armed.weapon.desc.title = TextString("Big gun", true);
    armed.weapon.desc.description = TextString(Lines(30), true);
    box.SetSystem(&armed, 0, 0, 250);
    EXPECT_EQ(box.desc.title.GetText(), "Big gun");
    EXPECT_EQ(box.descBoxSize, Point(305, 135));
    EXPECT_EQ(box.blueprint, BlueprintManager::Blueprints.GetSystemBlueprint("pilot"));
}

}  // namespace

}  // namespace InfoBox_test
