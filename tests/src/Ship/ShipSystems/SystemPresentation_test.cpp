// labels: unit
// What a system shows, apart from the drawing: the rooms document reader,
// the console glow level, the look of each bar of the power column, the icon
// status and colours, and the level and skill texts.

#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace SystemPresentation_test {

namespace {

// Shared by collect and the tests. Both SetUp and Read empty it, so after a Read it holds that
// document's messages and nothing older.
std::vector<std::string> logged;
void collect(const char *message)
{
    logged.emplace_back(message);
}

// Compares red, green and blue exactly and leaves alpha out, because the blink changes alpha. A
// test that cares about alpha checks it separately.
void ExpectColor(const GL_Color &actual, const GL_Color &expected, const std::string &label)
{
    EXPECT_EQ(actual.r, expected.r) << label;
    EXPECT_EQ(actual.g, expected.g) << label;
    EXPECT_EQ(actual.b, expected.b) << label;
}

// One ship with a large reactor and an empty glow table. The glow table, the colour-blind setting
// and the managers are global, so they are put back on both sides of a test; otherwise a test that
// turns on colour-blind mode would change the colours expected by the next.
class Presentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        PowerManager::powerManagers.clear();
        ship_fixtures::BuildThreeRooms(player);
        // 20 bars are enough that the reactor does not limit start power. The power column test
        // lowers it on purpose to force battery use.
        PowerManager::GetPowerManager(0)->currentPower.second = 20;
        ShipSystem::glowInfo.clear();
        Settings::settings.colorblind = false;
        logged.clear();
        SetLogSink(collect);
    }
    void TearDown() override
    {
        SetLogSink(nullptr);
        Settings::settings.colorblind = false;
        ShipSystem::glowInfo.clear();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    // Uses room 0 of ship 0; the manager must already have its size, as construction draws start
    // power.
    std::unique_ptr<ShipSystem> Make(int id, int level) { return std::make_unique<ShipSystem>(id, 0, 0, level); }

    // Hands the reader a writable, null-terminated copy, since it takes a plain character buffer.
    // That buffer is gone when Read returns, so the stored entries must not point into it. The
    // glow table is not cleared here: a second Read adds to the first.
    void Read(const std::string &document)
    {
        std::vector<char> text(document.begin(), document.end());
        text.push_back('\0');
        logged.clear();
        ShipSystem::ReadGlowInfo(text.data());
    }

    ship_fixtures::RecordedGraphics graphics;
    ship_fixtures::TestShip player{0};
};

// The key is "room_" plus the layout's name. Missing attributes fall back to the name "glow",
// position 0, 0 and direction 2. DOWN, RIGHT, UP and LEFT map to 0, 1, 2 and 3. The match is case
// sensitive, so "left" falls back to 2, and a number that cannot be read, such as "ten", gives 0.
TEST_F(Presentation, RoomsDocumentEntriesAndDirections)
{
    Read("<Zarvel>"
         "<roomLayout name=\"a\"><computerGlow name=\"g\" x=\"12\" y=\"-3\" dir=\"LEFT\"/></roomLayout>"
         "<roomLayout name=\"b\"><computerGlow x=\"7\" dir=\"DOWN\"/></roomLayout>"
         "<roomLayout name=\"c\"><computerGlow dir=\"RIGHT\" x=\"ten\"/></roomLayout>"
         "<roomLayout name=\"d\"><computerGlow dir=\"UP\"/></roomLayout>"
         "<roomLayout name=\"e\"><computerGlow dir=\"left\"/></roomLayout>"
         "<roomLayout name=\"f\"><computerGlow/></roomLayout>"
         "</Zarvel>");
    EXPECT_TRUE(logged.empty());
    struct Case {
        const char *key;
        const char *glow;
        int x;
        int y;
        int direction;
    } cases[] = {{"room_a", "g", 12, -3, 3}, {"room_b", "glow", 7, 0, 0}, {"room_c", "glow", 0, 0, 1},
                 {"room_d", "glow", 0, 0, 2}, {"room_e", "glow", 0, 0, 2}, {"room_f", "glow", 0, 0, 2}};
    // Checked before the loop, because indexing the table with a missing key would add an entry
    // and hide the gap.
    ASSERT_EQ(ShipSystem::glowInfo.size(), 6u);
    for (const Case &c : cases) {
        const ComputerGlowInfo &info = ShipSystem::glowInfo[c.key];
        EXPECT_EQ(info.name, c.glow) << c.key;
        EXPECT_EQ(info.x, c.x) << c.key;
        EXPECT_EQ(info.y, c.y) << c.key;
        EXPECT_EQ(info.direction, c.direction) << c.key;
    }
    // A later entry of the same name wins.
    Read("<Zarvel><roomLayout name=\"a\"><computerGlow x=\"1\"/></roomLayout></Zarvel>");
    // x goes from 12 to 1 while the size stays 6: the entry is replaced, and the other five from
    // the first document remain.
    EXPECT_EQ(ShipSystem::glowInfo["room_a"].x, 1);
    EXPECT_EQ(ShipSystem::glowInfo.size(), 6u);
}

// A bad element costs one message and is skipped; it does not end the reading. A missing name and
// an empty one are treated alike. A wrong root element is different: nothing below it is read.
TEST_F(Presentation, RoomsDocumentMessages)
{
    struct Case {
        const char *body;
        const char *message;
    } cases[] = {
        {"<roomShape name=\"x\"/>", "Unrecognized node in rooms.xml\n"},
        {"<roomLayout><computerGlow/></roomLayout>", "<roomLayout> missing name attribute in rooms.xml\n"},
        {"<roomLayout name=\"\"><computerGlow/></roomLayout>", "<roomLayout> missing name attribute in rooms.xml\n"},
        {"<roomLayout name=\"x\"><glow/></roomLayout>", "<roomLayout> missing <computerGlow> node in rooms.xml\n"},
    };
    for (const Case &c : cases) {
        ShipSystem::glowInfo.clear();
        // The well-formed layout comes after the bad element, so finding it in the table proves
        // that the reader went on.
        Read(std::string("<Zarvel>") + c.body + "<roomLayout name=\"ok\"><computerGlow/></roomLayout></Zarvel>");
        ASSERT_EQ(logged.size(), 1u) << c.body;
        EXPECT_EQ(logged[0], c.message);
        // Reading goes on past the skipped element.
        EXPECT_EQ(ShipSystem::glowInfo.size(), 1u) << c.body;
        // The size alone could also come from the bad element being stored, so the key is checked
        // as well.
        EXPECT_EQ(ShipSystem::glowInfo.count("room_ok"), 1u);
    }
    ShipSystem::glowInfo.clear();
    Read("<Other><roomLayout name=\"x\"><computerGlow/></roomLayout></Other>");
    EXPECT_TRUE(ShipSystem::glowInfo.empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Error: Root node of data/rooms.xml is not <Zarvel>\n");
    // Without a package there is nothing to look up.
    EXPECT_EQ(ShipSystem::GetGlowInfoForImage("room_x"), nullptr);
}

// Expected values of computerLevel. -1 means no console glow, as for oxygen. Engines show 1 when
// unmanned and the skill, 1 to 3, when manned, but fire or damage brings that to 0. Sensors on the
// player's ship stay at 0 even with a skilled crew member.
TEST_F(Presentation, ConsoleGlowLevel)
{
    struct Case {
        int id;
        bool manned;
        int skill;
        int damage;
        bool onFire;
        int level;
    } cases[] = {
        {SYSTEM_OXYGEN, true, 3, 0, false, -1}, {SYSTEM_ENGINES, false, 0, 0, false, 1},
        {SYSTEM_ENGINES, true, 2, 0, false, 2}, {SYSTEM_ENGINES, true, 3, 0, false, 3},
        {SYSTEM_ENGINES, true, 1, 0, false, 1}, {SYSTEM_ENGINES, true, 3, 0, true, 0},
        {SYSTEM_ENGINES, true, 3, 1, false, 0}, {SYSTEM_SENSORS, true, 3, 0, false, 0},
        {SYSTEM_PILOT, true, 3, 0, false, 3},
    };
    for (const Case &c : cases) {
        auto system = Make(c.id, 3);
        // Being manned and the skill in use are separate settings, and the rows need both.
        system->bManned = c.manned;
        system->SetActiveManned(c.skill);
        system->bOnFire = c.onFire;
        system->AddDamage(c.damage);
        // Applies the damage to the bars first. Level 3 with 1 damage leaves 2 usable, so the
        // engines' start bar survives and the expected 0 comes from the damage, not from lost
        // power.
        system->CheckMaxPower();
        // The level is worked out while the floor is drawn, so it has to be rendered once before
        // the check.
        system->OnRenderFloor();
        EXPECT_EQ(system->computerLevel, c.level) << c.id << " " << c.skill << " " << c.damage << " " << c.onFire;
    }
    // On the other ship only a manned doors console lights.
    ship_fixtures::TestShip enemy(1);
    ship_fixtures::BuildThreeRooms(enemy);
    // SetUp sized the reactor of ship 0 alone; this ship needs its own.
    PowerManager::GetPowerManager(1)->currentPower.second = 8;
    ShipSystem doors(SYSTEM_DOORS, 0, 1, 2);
    doors.bManned = true;
    doors.OnRenderFloor();
    EXPECT_EQ(doors.computerLevel, 1);
}

// Bars are numbered from the bottom: reactor bars, battery, bonus, free, then damaged. The loop
// checks that order, and the later blocks check what repair, damage, selection, caps and locks
// change about single bars.
TEST_F(Presentation, PowerColumnLooks)
{
    const GL_Color white = ShipSystem::COLOR_WHITE;
    const GL_Color green = ShipSystem::COLOR_GREEN;
    const GL_Color bonus{255.0f, 250.0f, 90.0f, 1.0f};
    const GL_Color lost{40.0f, 210.0f, 230.0f, 1.0f};

    // Level 6: 2 reactor, 1 battery, 1 bonus, 1 free, 1 damaged bar.
    PowerManager::GetPowerManager(0)->SetBatteryPower(2);
    // Two reactor bars against a level of 6. One goes at construction, so of the two bars added
    // next, one comes from the reactor and the other from the battery.
    PowerManager::GetPowerManager(0)->currentPower.second = 2;
    auto engines = Make(SYSTEM_ENGINES, 6);
    ASSERT_TRUE(engines->IncreasePower(2, true));
    ASSERT_EQ(engines->GetBatteryPower(), 1);
    engines->SetBonusPower(1, 1);
    engines->AddDamage(1);
    // 40 of 100 points, shown as a fraction of 0.4 on the damaged bar, index 5. The free bar below
    // it shows none.
    engines->SetRepairOverTime(40.0f);
    struct Case {
        int image;
        GL_Color color;
    } column[] = {{PowerBarLook::NORMAL, green},  {PowerBarLook::NORMAL, green}, {PowerBarLook::BATTERY, green},
                  {PowerBarLook::NORMAL, bonus},  {PowerBarLook::EMPTY, white},
                  {PowerBarLook::DAMAGED, ShipSystem::COLOR_RED}};
    for (int i = 0; i < 6; ++i) {
        const PowerBarLook look = engines->GetPowerBarLook(i, false);
        EXPECT_EQ(look.image, column[i].image) << i;
        ExpectColor(look.color, column[i].color, "bar " + std::to_string(i));
        EXPECT_EQ(look.glow, PowerBarLook::GLOW_NONE) << i;
    }
    // A battery bar has the same green fill as a reactor bar; its frame colour tells them apart.
    ExpectColor(engines->GetPowerBarLook(2, false).frameColor, GL_Color(230.0f, 110.0f, 30.0f, 1.0f), "battery");
    EXPECT_FLOAT_EQ(engines->GetPowerBarLook(5, false).repairFraction, 0.4f);
    EXPECT_EQ(engines->GetPowerBarLook(4, false).repairFraction, 0.0f);
    // Flashing draws every bar as a plain normal one.
    EXPECT_EQ(engines->GetPowerBarLook(5, true).image, PowerBarLook::NORMAL);
    ExpectColor(engines->GetPowerBarLook(5, true).color, white, "flash");

    // Damage progress marks the top healthy bar; selection lights the glows.
    engines->SetDamageOverTime(25.0f);
    engines->SetSelected(Selectable::STATE_SELECTED);
    EXPECT_FLOAT_EQ(engines->GetPowerBarLook(4, false).damageFraction, 0.25f);
    EXPECT_EQ(engines->GetPowerBarLook(3, false).damageFraction, 0.0f);
    EXPECT_EQ(engines->GetPowerBarLook(0, false).glow, PowerBarLook::GLOW_WHITE);
    // The glow follows the bar's state: white on a powered bar, red on a damaged one.
    EXPECT_EQ(engines->GetPowerBarLook(5, false).glow, PowerBarLook::GLOW_RED);

    // Cap 2 on a healthy level-4 system: bars 3 and 4 are lost.
    PowerManager::GetPowerManager(0)->currentPower.second = 20;
    auto shields = Make(SYSTEM_SHIELDS, 4);
    shields->SetPowerCap(2);
    shields->SetSelected(Selectable::STATE_SELECTED);
    for (int i = 2; i < 4; ++i) {
        const PowerBarLook look = shields->GetPowerBarLook(i, false);
        // A bar lost to a cap shares the damaged image, though the system has full health. Colour
        // and blue glow mark the difference.
        EXPECT_EQ(look.image, PowerBarLook::DAMAGED);
        ExpectColor(look.color, lost, "lost");
        EXPECT_EQ(look.glow, PowerBarLook::GLOW_BLUE);
    }

    // Powered bars by lock state; colour-blind swaps green for white.
    struct LockCase {
        int lockCount;
        int hackEffect;
        bool colorblind;
        GL_Color color;
    } locks[] = {{0, 0, false, green},
                 {0, 0, true, ShipSystem::COLOR_CB_WHITE},
                 {2, 0, false, ShipSystem::COLOR_BLUE_ION},
                 {-1, 0, false, white},
                 {-1, 2, false, ShipSystem::COLOR_PURPLE_HACKING}};
    for (const LockCase &c : locks) {
        Settings::settings.colorblind = c.colorblind;
        // The fields are written directly, so the bars stay powered and just the look changes from
        // row to row.
        shields->iLockCount = c.lockCount;
        shields->iHackEffect = c.hackEffect;
        ExpectColor(shields->GetPowerBarLook(0, false).color, c.color, "lock " + std::to_string(c.lockCount));
    }
    // A pulse puts out the selection glow.
    EXPECT_EQ(shields->GetPowerBarLook(0, false).glow, PowerBarLook::GLOW_NONE);
}

// Rows run through the order of precedence on a level 3 system: 3 damage is destroyed, 1 is
// damaged, and otherwise power decides between active and inactive. A visible ion blink covers the
// damaged state. Active and inactive share grey for the room icon, so the status has to tell them
// apart.
TEST_F(Presentation, IconStatusAndRoomIconColour)
{
    struct Case {
        int damage;
        bool powered;
        bool locked;
        bool colorblind;
        int status;
        GL_Color colour;
    } cases[] = {
        {0, false, false, false, ShipSystem::STATUS_INACTIVE, ShipSystem::COLOR_GRAY},
        {0, true, false, false, ShipSystem::STATUS_ACTIVE, ShipSystem::COLOR_GRAY},
        {1, true, false, false, ShipSystem::STATUS_DAMAGED, ShipSystem::COLOR_ORANGE},
        {1, true, false, true, ShipSystem::STATUS_DAMAGED, ShipSystem::COLOR_CB_ORANGE},
        {3, false, false, false, ShipSystem::STATUS_DESTROYED, ShipSystem::COLOR_RED_PLAIN},
        {3, false, false, true, ShipSystem::STATUS_DESTROYED, ShipSystem::COLOR_CB_RED},
        {1, true, true, false, ShipSystem::STATUS_IONED, ShipSystem::COLOR_BLUE_ION},
    };
    for (const Case &c : cases) {
        Settings::settings.colorblind = c.colorblind;
        auto system = Make(SYSTEM_ENGINES, 3);
        // Engines start with a single bar here, so taking one leaves them without power.
        if (!c.powered) system->ForceDecreasePower(1);
        system->AddDamage(c.damage);
        if (c.locked) system->LockSystem(-1);
        // Halfway through the blink, its alpha is at its highest.
        system->flashTracker.SetCurrentTime(0.375f);
        const std::string label = std::to_string(c.damage) + (c.locked ? " locked" : "");
        EXPECT_EQ(system->GetIconStatus(-1), c.status) << label;
        ExpectColor(system->GetRoomIconColor(), c.colour, label);
        // An argument of 0 or 1 forces active or inactive whatever the system's state; -1 asks for
        // the real one. Running this in every row shows that damage and locks do not leak through.
        EXPECT_EQ(system->GetIconStatus(0), ShipSystem::STATUS_ACTIVE);
        EXPECT_EQ(system->GetIconStatus(1), ShipSystem::STATUS_INACTIVE);
    }
    // At the blink's ends a locked system shows its plain state.
    auto locked = Make(SYSTEM_ENGINES, 3);
    locked->LockSystem(2);
    // The ion look depends on the blink's alpha. At time 0 it is not visible, so the status reads
    // active although the lock is in place.
    locked->flashTracker.SetCurrentTime(0.0f);
    EXPECT_EQ(locked->GetIconStatus(-1), ShipSystem::STATUS_ACTIVE);

    // Border: hacking purple over the selection's yellow, else none.
    locked->SetSelected(Selectable::STATE_SELECTED);
    ExpectColor(locked->GetRoomIconBorder(), ShipSystem::COLOR_YELLOW, "selected");
    // Set while still selected, to show that hacking wins over the yellow border. Both are then
    // removed, and no border means an alpha of 0.
    locked->SetHackingLevel(1);
    ExpectColor(locked->GetRoomIconBorder(), ShipSystem::COLOR_PURPLE_HACKING, "hacked");
    locked->SetHackingLevel(0);
    locked->SetSelected(Selectable::STATE_NOT_SELECTED);
    EXPECT_EQ(locked->GetRoomIconBorder().a, 0.0f);
}

TEST_F(Presentation, LevelAndSkillTexts)
{
    TextLibrary &lib = Globals::Library;
    lib.Clear();
    // A small document of its own keeps the expected strings independent of the game's texts. In
    // it \1 and \2 are the places where the computed values go.
    lib.LoadText("<Zarvel>"
                 "<text name=\"shields_off\">off</text><text name=\"shields_1\">two layers</text>"
                 "<text name=\"engine\">\\1% at \\2</text><text name=\"oxygen_on\">\\1%</text>"
                 "<text name=\"medbay_healing\">x\\1</text><text name=\"sensor_3\">s3</text>"
                 "<text name=\"teleporter_on\">\\1 s</text><text name=\"cloak\">\\1 s</text>"
                 "<text name=\"battery_power\">+\\1</text><text name=\"clone\">\\1 s</text>"
                 "<text name=\"clone_full\">\\1 s, \\2 hp</text><text name=\"hacking_duration\">\\1 s</text>"
                 "<text name=\"pilot_skill\">+\\1</text><text name=\"shield_skill\">\\1%</text>"
                 "<text name=\"weapon_skill\">-\\1%</text><text name=\"engine_skill\">+\\1</text>"
                 "</Zarvel>",
                 "data/text_test.xml");
    // Levels count from 0, with -1 for no power. Engine speed rises by 0.25 a level: 1 + 1 * 0.25
    // = 1.25, and 1 + 8 * 0.25 = 3, while the dodge at level 8 has run out of values and reads 0.
    // Sensors add one to the level for the text name, so level 2 finds sensor_3. Shields halve it,
    // so 3 finds shields_1.
    struct Case {
        int id;
        int level;
        // Chooses between two clone bay texts: the tooltip row gives the time alone, the other row
        // the time and the health.
        bool tooltip;
        const char *text;
    } cases[] = {
        {SYSTEM_SHIELDS, -1, false, "off"},     {SYSTEM_SHIELDS, 3, false, "two layers"},
        {SYSTEM_SHIELDS, 2, false, ""},         {SYSTEM_ENGINES, 1, false, "10% at 1.25"},
        {SYSTEM_ENGINES, 0, false, "5% at 1"},  {SYSTEM_ENGINES, 8, false, "0% at 3"},
        {SYSTEM_OXYGEN, 0, false, "1%"},        {SYSTEM_OXYGEN, 2, false, "6%"},
        {SYSTEM_MEDBAY, 1, false, "x1.5"},      {SYSTEM_MEDBAY, 3, false, "x1"},
        {SYSTEM_SENSORS, 2, false, "s3"},       {SYSTEM_TELEPORTER, 0, false, "20 s"},
        {SYSTEM_TELEPORTER, 2, false, "10 s"},  {SYSTEM_TELEPORTER, -1, false, ""},
        {SYSTEM_CLOAKING, 2, false, "15 s"},    {SYSTEM_BATTERY, 1, false, "+4"},
        {SYSTEM_CLONEBAY, 0, true, "12 s"},     {SYSTEM_CLONEBAY, 2, false, "7 s, 25 hp"},
        {SYSTEM_HACKING, 1, false, "7 s"},      {SYSTEM_HACKING, 5, false, "0 s"},
        {SYSTEM_MIND, -1, false, ""},           {19, 2, false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShipSystem::GetLevelDescription(c.id, c.level, c.tooltip), c.text) << c.id << " " << c.level;
    }
    // The first argument picks the skill and the second its level. Skill 2 uses the shield text,
    // \1%, and skill 3 the weapon text, -\1%, so the signs come from the document and not from the
    // function.
    EXPECT_EQ(ShipSystem::GetMannedDescription(0, 2), "+7");
    EXPECT_EQ(ShipSystem::GetMannedDescription(1, 3), "+10");
    EXPECT_EQ(ShipSystem::GetMannedDescription(2, 2), "20%");
    EXPECT_EQ(ShipSystem::GetMannedDescription(3, 2), "-15%");
    EXPECT_EQ(ShipSystem::GetMannedDescription(4, 2), "");
    EXPECT_EQ(CloneSystem::GetJumpHealth(4), 0);
    // The library is global and TearDown does not empty it, so the test has to.
    lib.Clear();
}

// Our own texts: a shield's layer text stands at every second bar, and the
// bar index it is asked with counts from 0, so "shields_0" is what two bars
// of power give: one layer.
TEST_F(Presentation, ShippedShieldTextsCountTheLayersThePowerGives)
{
    // Finds the text file from this source's own path: everything before the last "/tests/" is
    // taken as the project root. This needs a compiler that is given a path with a directory in
    // front of tests, and the source tree must be there when the test runs.
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/tests/")) + "/data/package/data/text_main.xml";
    std::ifstream in(source, std::ios::binary);
    // Stops before the library is touched and prints the path that was tried.
    ASSERT_TRUE(in) << source;
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TextLibrary &lib = Globals::Library;
    lib.Clear();
    lib.LoadText(document, "data/text_main.xml");
    const struct {
        int power;
        const char *layers;
    } cases[] = {{2, "one layer"}, {4, "two layers"}, {6, "three layers"}, {8, "four layers"}};
    for (const auto &c : cases) {
        // Power counts from 1 and the index from 0, hence the - 1: power 4 asks for index 3, which
        // halves to shields_1 and must speak of two layers.
        const std::string text = ShipSystem::GetLevelDescription(SYSTEM_SHIELDS, c.power - 1, true);
        // Searches for the words instead of comparing the whole text, so the wording around them
        // can change.
        EXPECT_NE(text.find(c.layers), std::string::npos) << "power " << c.power << ": \"" << text << "\"";
    }
    lib.Clear();
}

}  // namespace

}  // namespace SystemPresentation_test
