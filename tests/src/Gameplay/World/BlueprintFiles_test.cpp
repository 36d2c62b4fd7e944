// labels: unit
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BlueprintFiles_test {

namespace {

// Shared by the whole file rather than held in the fixture, because the log sink is a plain
// function that cannot reach a fixture's members.
std::vector<std::string> logged;

// Stores a std::string copy of the message, so the entry stays valid whatever the logger does with
// its buffer after the call.
void collect(const char *message)
{
    logged.push_back(message);
}

// Gives each test its own empty store and log. Tests feed XML through Read, look at the store's
// maps, and compare the collected lines to see what the reader complained about.
class BlueprintFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each fixture object, so lines left by an earlier test would spoil the
        // exact counts checked here.
        logged.clear();
        SetLogSink(collect);
    }
    void TearDown() override { SetLogSink(nullptr); }

    // Reads one document given as the content of its root element.
    void Read(const std::string &content, const std::string &name = "data/test.xml")
    {
        // Supplying the root tag here lets a test list several sibling elements, and keeps the
        // reader's missing-wrapper warning out of the log, which several tests expect to be empty.
        store.ReadBlueprintDocument("<Zarvel>" + content + "</Zarvel>", name);
    }

    // GoogleTest builds a new fixture object per test, so nothing carries over between tests,
    // while several Read calls inside one test add to the same store.
    BlueprintManager store;
};

// Checks both halves of a text: the string, and whether it is the text itself (literal) or an id
// taken from an id attribute. The string is printed when the flag is wrong, since many calls share
// this helper.
void ExpectText(const TextString &text, const std::string &data, bool literal)
{
    EXPECT_EQ(text.data, data);
    EXPECT_EQ(text.isLiteral, literal) << data;
}

// These are the values a blueprint keeps when its element leaves a child out, so changing one
// changes how sparse documents read. Several later tests rely on them, such as maxCrew 8 and drone
// targetType 1.
TEST(BlueprintTypes, Defaults)
{
    const Description desc;
    ExpectText(desc.title, "", true);
    ExpectText(desc.tooltip, "", true);
    EXPECT_EQ(desc.rarity, 0);
    EXPECT_EQ(desc.baseRarity, 0);
    EXPECT_FALSE(desc.locked);

    const WeaponBlueprint weapon;
    EXPECT_EQ(weapon.type, -1);
    EXPECT_EQ(weapon.weaponArt, "default");
    EXPECT_EQ(weapon.length, -1);
    EXPECT_EQ(weapon.chargeLevels, 1);
    EXPECT_EQ(weapon.drone_targetable, -1);
    // Weapon colours stay on the scale they are written in: a document's 10 is stored as 10.0.
    // Crew colour layers differ, as their channels are divided by 255.
    EXPECT_EQ(weapon.color.r, 227.0f);
    EXPECT_EQ(weapon.color.g, 39.0f);
    EXPECT_EQ(weapon.color.b, 39.0f);
    EXPECT_EQ(weapon.color.a, 1.0f);
    EXPECT_TRUE(weapon.damage.bFriendlyFire);
    EXPECT_EQ(weapon.damage.ownerId, -1);
    EXPECT_EQ(weapon.damage.selfId, -1);
    EXPECT_EQ(weapon.damage.iDamage, 0);
    EXPECT_FALSE(weapon.damage.bHullBuster);
    EXPECT_EQ(weapon.boostPower.type, BOOST_NONE);

    const DroneBlueprint drone;
    EXPECT_EQ(drone.level, 1);
    EXPECT_EQ(drone.targetType, 1);

    const CrewBlueprint crew;
    // Stops the test here on a wrong size, since the loop below indexes six entries.
    ASSERT_EQ(crew.skillLevel.size(), 6u);
    const int caps[] = {30, 30, 110, 130, 36, 16};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(crew.skillLevel[i], std::make_pair(0, caps[i]));
    EXPECT_TRUE(crew.male);
    EXPECT_TRUE(crew.colorLayers.empty());

    const ShipBlueprint ship;
    EXPECT_EQ(ship.weaponSlots, 4);
    EXPECT_EQ(ship.droneSlots, 4);
    EXPECT_EQ(ship.maxCrew, 8);
    EXPECT_EQ(ship.minSector, 0);
    // The largest 32-bit int, so a ship without a maxSector element has no upper limit in
    // practice.
    EXPECT_EQ(ship.maxSector, 2147483647);
    const ShipBlueprint::SystemTemplate system;
    EXPECT_EQ(system.systemId, -1);
    EXPECT_EQ(system.maxPower, -1);
    EXPECT_EQ(system.slot, -1);
    EXPECT_EQ(system.direction, -1);

    EXPECT_EQ(AugmentBlueprint().value, 0.0f);
    EXPECT_FALSE(AugmentBlueprint().stacking);
    EXPECT_EQ(ItemBlueprint().type, -1);
    EXPECT_TRUE(SystemBlueprint().upgradeCosts.empty());
}

TEST(BlueprintTypes, KindsAndNames)
{
    // The reference member lets derived objects be held without slicing, so GetType is reached
    // through the base. Brace initialisation of an aggregate extends each temporary's life to that
    // of the array, so the references are still good in the loop.
    const struct {
        const Blueprint &blueprint;
        int kind;
    } kinds[] = {{WeaponBlueprint(), 0}, {DroneBlueprint(), 1}, {CrewBlueprint(), 2}, {AugmentBlueprint(), 3},
                 {ShipBlueprint(), 5},   {ItemBlueprint(), 5},  {SystemBlueprint(), 5}, {Blueprint(), 5}};
    // Ship, item and system blueprints answer 5 just like the plain base, so GetType alone cannot
    // tell these four apart.
    for (const auto &k : kinds) EXPECT_EQ(k.blueprint.GetType(), k.kind);

    CrewBlueprint crew;
    crew.desc.title = TextString("Human", true);
    crew.desc.shortTitle = TextString("Hu", true);
    // With no crewName set, the short name of a crew blueprint is its title; shortTitle is filled
    // in here to show that it is passed over. An augment, below, does use shortTitle.
    EXPECT_EQ(crew.GetNameShort(), "Human");
    crew.crewName = TextString("Ada", true);
    EXPECT_EQ(crew.GetNameShort(), "Ada");
    // Setting crewName changes the short name only; the long one still comes from the title.
    EXPECT_EQ(crew.GetNameLong(), "Human");
    AugmentBlueprint augment;
    augment.desc.shortTitle = TextString("Short", true);
    EXPECT_EQ(augment.GetNameShort(), "Short");

    EXPECT_EQ(CrewBlueprint::skillToString(0), "pilot");
    EXPECT_EQ(CrewBlueprint::skillToString(4), "repair");
    EXPECT_EQ(CrewBlueprint::skillToString(5), "combat");
    // The ids on either side of the range 0 to 5 fall back to the word for skill 0, so a caller
    // cannot detect a bad id from the result.
    EXPECT_EQ(CrewBlueprint::skillToString(6), "pilot");
    EXPECT_EQ(CrewBlueprint::skillToString(-1), "pilot");
}

// Changes a copy at each level of nesting and checks that the source keeps its values. Sharing a
// vector between copies would let an edit to one ship or crew member leak into another.
TEST(BlueprintTypes, CopiesAreDeep)
{
    CrewBlueprint crew;
    crew.colorLayers = {{GL_Color(1, 0, 0, 1), GL_Color(0, 1, 0, 1)}};
    crew.colorChoices = {-1};
    CrewBlueprint copy = crew;
    copy.colorChoices[0] = 1;
    copy.skillLevel[2].first = 55;
    copy.colorLayers[0][0].r = 0.5f;
    EXPECT_EQ(crew.colorChoices[0], -1);
    EXPECT_EQ(crew.skillLevel[2].first, 0);
    EXPECT_EQ(crew.colorLayers[0][0].r, 1.0f);

    ShipBlueprint ship;
    // systemInfo is a map, so the index creates the entry for system 0 before its location is set.
    ship.systemInfo[0].location = {1};
    ship.customCrew.push_back(crew);
    // The crew inside customCrew has vectors of its own, so this copy has to go two levels down.
    ShipBlueprint shipCopy = ship;
    shipCopy.systemInfo[0].location.push_back(2);
    shipCopy.customCrew[0].colorChoices[0] = 0;
    EXPECT_EQ(ship.systemInfo[0].location.size(), 1u);
    EXPECT_EQ(ship.customCrew[0].colorChoices[0], -1);
}

TEST(BlueprintTables, WordsAndIds)
{
    // The position in the array is the system id, so the order of these words matters: \"shields\"
    // is 0 and \"room\" is 19.
    const char *systems[] = {"shields", "engines", "oxygen",   "weapons",  "drones",    "medbay", "pilot",
                             "sensors", "doors",   "teleporter", "cloaking", "artillery", "battery", "clonebay",
                             "mind",    "hacking", "all",      "reactor",  "random",    "room"};
    for (int id = 0; id < 20; ++id) EXPECT_EQ(ShipSystem::NameToSystemId(systems[id]), id) << systems[id];
    // Matching is exact: a capital letter, a missing letter or a trailing space gives -1.
    for (const char *other : {"", "Shields", "shield", "medbay "}) EXPECT_EQ(ShipSystem::NameToSystemId(other), -1);
    for (int id = 0; id < 16; ++id) EXPECT_EQ(ShipSystem::SystemIdToName(id), systems[id]);
    EXPECT_EQ(ShipSystem::SystemIdToName(17), "reactor");
    // The way back is narrower than the way in. Words 16, 18 and 19 (\"all\", \"random\",
    // \"room\") have ids but no name in return, so only 0 to 15 and 17 survive a round trip.
    for (int id : {-1, 16, 18, 19, 20}) EXPECT_EQ(ShipSystem::SystemIdToName(id), "invalid system id") << id;

    // Each word is tried against both tables, with -1 for unknown. No word is known to both, and
    // the drone ids listed jump from 5 to 7, so they cannot be taken as positions in a packed
    // list.
    const struct {
        const char *word;
        int drone;
        int weapon;
    } words[] = {{"DEFENSE", 0, -1},  {"COMBAT", 1, -1},      {"REPAIR", 2, -1}, {"BATTLE", 3, -1},
                 {"BOARDER", 4, -1},  {"SHIP_REPAIR", 5, -1}, {"SHIELD", 7, -1}, {"HACKING", -1, -1},
                 {"LASER", -1, 0},    {"MISSILES", -1, 1},    {"BEAM", -1, 2},   {"BOMB", -1, 3},
                 {"BURST", -1, 4},    {"laser", -1, -1},      {"", -1, -1}};
    for (const auto &w : words) {
        EXPECT_EQ(DroneSystem::StringToDrone(w.word), w.drone) << w.word;
        EXPECT_EQ(ProjectileFactory::StringToWeapon(w.word), w.weapon) << w.word;
    }
}

TEST_F(BlueprintFiles, TextsAndBooleans)
{
    // Three spellings count as true: all lower case, all upper case, and a leading capital. Other
    // mixtures such as \"tRUE\", and even \"1\", read as false.
    for (const char *yes : {"true", "TRUE", "True"}) EXPECT_TRUE(EventsParser::ParseBoolean(yes)) << yes;
    for (const char *no : {"1", "tRUE", "truE", "", "yes", "true "}) EXPECT_FALSE(EventsParser::ParseBoolean(no)) << no;

    std::string text = "<a id=\"x_id\">Content</a><b>Literal</b><c/><d id=\"\"/>";
    // rapidxml parses in place: it writes into the buffer, and the nodes point into it. The text
    // must therefore be a modifiable string that outlives the document and is not changed while
    // nodes are in use.
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    auto *a = doc.first_node("a");
    // When an element has both an id and content, the id wins and the content is only reported in
    // the log.
    ExpectText(EventsParser::ParseTextNode(a), "x_id", false);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Text element has both ID (x_id) and literal text: Content\n");
    ExpectText(EventsParser::ParseTextNode(doc.first_node("b")), "Literal", true);
    ExpectText(EventsParser::ParseTextNode(doc.first_node("c")), "", true);
    ExpectText(EventsParser::ParseTextNode(doc.first_node("d")), "", false);
    // The count is still 1, so only the clash between id and content was worth a line; an element
    // with neither passes silently.
    EXPECT_EQ(logged.size(), 1u);
}

// One element with nearly every child filled in, using distinct values so that a mix-up of fields
// shows. It also holds repeated children and one unknown child, which must be skipped without a
// log line.
TEST_F(BlueprintFiles, Weapon)
{
    Read(R"(<weaponBlueprint name="W">
        <type>BURST</type><title id="w_title"/><short>Wsh</short><desc>About</desc><tooltip id="w_tip"/>
        <tip>raw tip</tip><cost>55</cost><bp>3</bp><rarity>4</rarity>
        <damage>2</damage><sp>1</sp><fireChance>3</fireChance><breachChance>4</breachChance>
        <stunChance>5</stunChance><ion>6</ion><sysDamage>7</sysDamage><persDamage>8</persDamage>
        <hullBust>2</hullBust><lockdown>0</lockdown><stun>9</stun>
        <shots>3</shots><shots>4</shots><missiles>1</missiles><cooldown>11.5</cooldown><power>2</power>
        <length>40</length><speed>65.9</speed><radius>25</radius><drone_targetable>1</drone_targetable>
        <spin>12</spin><chargeLevels>3</chargeLevels><weaponArt>w_art</weaponArt><iconImage>w_icon</iconImage>
        <explosion>w_boom</explosion><flavorType id="flavor"/>
        <color><r>10</r><g>20</g><b>30</b></color>
        <projectiles><p count="3" fake="true">debris</p><p count="2" fake="TRUE">shot</p></projectiles>
        <projectiles><p count="1" fake="false">shot2</p></projectiles>
        <boost><type>cooldown</type><count>4</count><amount>0.5</amount></boost>
        <launchSounds><s>a</s><s>b</s></launchSounds><launchSounds><s>c</s></launchSounds>
        <hitShipSounds><s>h</s></hitShipSounds><hitShieldSounds><s>sh</s></hitShieldSounds>
        <missSounds><s>m</s></missSounds><image>w_image</image>
        <unknownChild>9</unknownChild>
        </weaponBlueprint>)");
    // Checked before the lookup below, because operator[] on a map would insert a default
    // blueprint and hide that nothing was read.
    ASSERT_EQ(store.weaponBlueprints.count("W"), 1u);
    const WeaponBlueprint &w = store.weaponBlueprints["W"];
    EXPECT_EQ(w.name, "W");
    EXPECT_EQ(w.typeName, "BURST");
    EXPECT_EQ(w.type, 4);
    ExpectText(w.desc.title, "w_title", false);
    ExpectText(w.desc.shortTitle, "Wsh", true);
    ExpectText(w.desc.description, "About", true);
    ExpectText(w.desc.tooltip, "w_tip", false);
    EXPECT_EQ(w.desc.tip, "raw tip");
    EXPECT_EQ(w.desc.cost, 55);
    EXPECT_EQ(w.desc.bp, 3);
    EXPECT_EQ(w.desc.rarity, 4);
    // One rarity element fills both fields.
    EXPECT_EQ(w.desc.baseRarity, 4);
    const Damage &d = w.damage;
    const int amounts[] = {d.iDamage,    d.iShieldPiercing, d.fireChance,    d.breachChance, d.stunChance,
                           d.iIonDamage, d.iSystemDamage,   d.iPersDamage, d.iStun};
    // In the same order as amounts above; the values differ from one another, so two swapped
    // fields cannot pass.
    const int expected[] = {2, 1, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(amounts[i], expected[i]) << i;
    // The document gives numbers for these flags: hullBust 2 reads as true and lockdown 0 as
    // false.
    EXPECT_TRUE(d.bHullBuster);
    EXPECT_FALSE(d.bLockdown);
    // For a repeated plain child the last one wins: 3, then 4.
    EXPECT_EQ(w.shots, 4);
    EXPECT_EQ(w.missiles, 1);
    EXPECT_EQ(w.cooldown, 11.5f);
    EXPECT_EQ(w.power, 2);
    EXPECT_EQ(w.length, 40);
    // Speed is cut to a whole number although the field is a float, so 65.9 becomes 65. Cooldown
    // above keeps its fraction.
    EXPECT_EQ(w.speed, 65.0f);
    EXPECT_EQ(w.radius, 25);
    EXPECT_EQ(w.drone_targetable, 1);
    EXPECT_EQ(w.spin, 12);
    EXPECT_EQ(w.chargeLevels, 3);
    EXPECT_EQ(w.weaponArt, "w_art");
    EXPECT_EQ(w.combatIcon, "w_icon");
    EXPECT_EQ(w.explosion, "w_boom");
    ExpectText(w.flavorType, "flavor", false);
    EXPECT_EQ(w.color.r, 10.0f);
    EXPECT_EQ(w.color.g, 20.0f);
    EXPECT_EQ(w.color.b, 30.0f);
    EXPECT_EQ(w.color.a, 1.0f);
    // Only exactly "true" is fake; repeated elements add up.
    ASSERT_EQ(w.miniProjectiles.size(), 6u);
    // Not the length of the list, which is 6.
    EXPECT_EQ(w.miniCount, 3);
    EXPECT_EQ(w.miniProjectiles[0].image, "debris");
    EXPECT_TRUE(w.miniProjectiles[2].fake);
    EXPECT_FALSE(w.miniProjectiles[3].fake);
    EXPECT_EQ(w.miniProjectiles[5].image, "shot2");
    EXPECT_EQ(w.boostPower.type, BOOST_COOLDOWN);
    EXPECT_EQ(w.boostPower.count, 4);
    EXPECT_EQ(w.boostPower.amount, 0.5f);
    // Sound lists behave differently from projectiles: a second launchSounds element replaces the
    // first, so a and b are gone.
    EXPECT_EQ(w.effects.launchSounds, std::vector<std::string>{"c"});
    EXPECT_EQ(w.effects.hitShipSounds, std::vector<std::string>{"h"});
    EXPECT_EQ(w.effects.hitShieldSounds, std::vector<std::string>{"sh"});
    EXPECT_EQ(w.effects.missSounds, std::vector<std::string>{"m"});
    EXPECT_EQ(w.effects.image, "w_image");
    EXPECT_TRUE(logged.empty());
}

// Covers input that is odd rather than complete: unknown type words, numbers with stray
// characters, missing children and counts outside the accepted range.
TEST_F(BlueprintFiles, WeaponRules)
{
    Read(R"(<weaponBlueprint name="BEAM"><shots>5</shots><type>BEAM</type><cooldown>8</cooldown>
              <boost><type>damage</type><count>2</count><amount>1</amount></boost></weaponBlueprint>
            <weaponBlueprint name="ODD"><type>PHASER</type><boost><type>x</type></boost>
              <cooldown>abc</cooldown><damage> -3x</damage><power>+2</power></weaponBlueprint>
            <weaponBlueprint name="BARE"><color><g>7</g></color>
              <projectiles><p>img</p><p count="1001" fake="false">big</p><p count="-1" fake="false">neg</p></projectiles>
            </weaponBlueprint>)");
    const WeaponBlueprint &beam = store.weaponBlueprints["BEAM"];
    // The document asks for 5 shots and 2 is stored, so this field is not always the element's
    // plain value.
    EXPECT_EQ(beam.shots, 2);
    EXPECT_EQ(beam.cooldown, 8.0f);
    EXPECT_EQ(beam.boostPower.type, BOOST_DAMAGE);
    const WeaponBlueprint &odd = store.weaponBlueprints["ODD"];
    // An unknown word leaves the numeric type at -1, while typeName still keeps the word as
    // written.
    EXPECT_EQ(odd.type, -1);
    EXPECT_EQ(odd.typeName, "PHASER");
    EXPECT_EQ(odd.boostPower.type, BOOST_NONE);
    EXPECT_EQ(odd.boostPower.count, 0);
    // Numbers are read leniently: text with no number gives 0, and \" -3x\" gives -3 because
    // leading space is skipped and reading stops at the x.
    EXPECT_EQ(odd.cooldown, 0.0f);
    EXPECT_EQ(odd.damage.iDamage, -3);
    EXPECT_EQ(odd.power, 2);
    // Required children missing read as 0; counts out of range are dropped with a line each.
    const WeaponBlueprint &bare = store.weaponBlueprints["BARE"];
    // Once a color element exists its channels are all read, so the missing red becomes 0 and not
    // the default 227.
    EXPECT_EQ(bare.color.r, 0.0f);
    EXPECT_EQ(bare.color.g, 7.0f);
    EXPECT_TRUE(bare.miniProjectiles.empty());
    EXPECT_EQ(bare.miniCount, 0);
    // The two lines belong to the counts 1001 and -1. The first p has no count at all, which adds
    // no entry and logs nothing.
    EXPECT_EQ(logged.size(), 2u);
}

// Four small drones show how type, target and repeated or early children affect each other. D has
// no target, T has two types, U has a target but no type, and V has words that are not recognised.
TEST_F(BlueprintFiles, Drone)
{
    Read(R"(<droneBlueprint name="D"><power>3</power><title>Drone</title><type>DEFENSE</type>
              <cooldown>8000</cooldown><speed>14</speed><dodge>5</dodge><level>2</level>
              <droneImage>d_img</droneImage><iconImage>d_icon</iconImage><weaponBlueprint>W</weaponBlueprint>
              <rarity>2</rarity></droneBlueprint>
            <droneBlueprint name="T"><type>COMBAT</type><target>DRONES</target><level>3</level><power>2</power>
              <type>SHIELD</type></droneBlueprint>
            <droneBlueprint name="U"><target>LASERS</target><desc>Only text</desc></droneBlueprint>
            <droneBlueprint name="V"><type>x</type><target>lasers</target></droneBlueprint>)");
    const DroneBlueprint &d = store.droneBlueprints["D"];
    // Here power 3 stands before the type element and ends as 0; T, whose power follows its first
    // type, keeps its 2. The order of children can matter, so keep it when editing these samples.
    EXPECT_EQ(d.power, 0);
    ExpectText(d.desc.title, "Drone", true);
    EXPECT_EQ(d.desc.rarity, 2);
    EXPECT_EQ(d.type, 0);
    // Drone cooldowns are written in thousandths and stored divided by 1000: 8000 becomes 8. A
    // weapon's cooldown is stored as written.
    EXPECT_EQ(d.cooldown, 8.0f);
    EXPECT_EQ(d.speed, 14);
    EXPECT_EQ(d.dodge, 5);
    // D names no target, yet this is not the default 1.
    EXPECT_EQ(d.targetType, 4);
    // The level element says 2, but the field stays at its default.
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.droneImage, "d_img");
    EXPECT_EQ(d.combatIcon, "d_icon");
    EXPECT_EQ(d.weaponBlueprint, "W");
    const DroneBlueprint &t = store.droneBlueprints["T"];
    EXPECT_EQ(t.typeName, "SHIELD");
    // The last type wins, for the word and the number alike, while the target read between the two
    // types is kept.
    EXPECT_EQ(t.type, 7);
    EXPECT_EQ(t.targetType, 3);
    EXPECT_EQ(t.power, 2);
    const DroneBlueprint &u = store.droneBlueprints["U"];
    // With no type element, the target word LASERS leaves the default in place.
    EXPECT_EQ(u.targetType, 1);
    EXPECT_EQ(u.type, -1);
    ExpectText(u.desc.description, "Only text", true);
    EXPECT_EQ(store.droneBlueprints["V"].targetType, 1);
}

// Only the first powerList and the first colorList count. Inside them the child's tag name does
// not matter: x works as power and c as color.
TEST_F(BlueprintFiles, Crew)
{
    Read(R"(<crewBlueprint name="slug"><title>Slug</title>
              <powerList><power id="p1"/><x>Second</x></powerList><powerList><power>ignored</power></powerList>
              <colorList><layer><color r="255" g="0" b="51" a="0.5"/><color r="0" g="255" b="0" a="1"/></layer>
                <layer/><layer><c r="102" g="102" b="102" a="1"/></layer></colorList>
              <colorList><layer><color r="1" g="1" b="1" a="1"/></layer></colorList></crewBlueprint>
            <crewBlueprint name="plain"/>)");
    const CrewBlueprint &slug = store.crewBlueprints["slug"];
    EXPECT_EQ(slug.name, "slug");
    ASSERT_EQ(slug.powers.size(), 2u);
    ExpectText(slug.powers[0], "p1", false);
    ExpectText(slug.powers[1], "Second", true);
    // Three layers are written but the empty one is dropped, so the grey layer moves up to index
    // 1.
    ASSERT_EQ(slug.colorLayers.size(), 2u);
    ASSERT_EQ(slug.colorLayers[0].size(), 2u);
    EXPECT_FLOAT_EQ(slug.colorLayers[0][0].r, 1.0f);
    // Colour channels are scaled from 0 to 255 down to 0 to 1: 51 / 255 = 0.2, and 102 / 255 = 0.4
    // below. Alpha is already a fraction and is taken unchanged.
    EXPECT_FLOAT_EQ(slug.colorLayers[0][0].b, 0.2f);
    EXPECT_FLOAT_EQ(slug.colorLayers[0][0].a, 0.5f);
    EXPECT_FLOAT_EQ(slug.colorLayers[1][0].g, 0.4f);
    // One entry per layer that was kept, with -1 as the starting value.
    EXPECT_EQ(slug.colorChoices, (std::vector<int>{-1, -1}));
    EXPECT_TRUE(slug.male);
    EXPECT_TRUE(store.crewBlueprints["plain"].powers.empty());
}

// S repeats many children on purpose, because the rule for repeats differs by element: some keep
// the first, some the last, and some add up. B and C cover what a ship gets when parts are left
// out.
TEST_F(BlueprintFiles, Ship)
{
    Read(R"(<shipBlueprint name="S" layout="s_layout" img="s_img">
              <class id="s_class"/><class>second</class><title>ignored title</title><cost>90</cost>
              <name>Kestrel</name><unlock id="u1"/><unlock id="u2"/>
              <shieldImage>s_shield</shieldImage><shieldImage>late</shieldImage>
              <systemList>
                <shields power="2" room="1" max="4" bp="7" img="room_shields"/>
                <pilot power="1" room="3"><slot><number>2</number><direction>up</direction></slot></pilot>
                <weapons power="3" room="5" start="false" weapon="W1"/>
                <shields room="2" weapon="S1"/>
                <doors start="True"/>
                <warp power="1"/>
              </systemList>
              <systemList><oxygen/></systemList>
              <weaponList count="3" missiles="8" load="WLIST"><weapon name="W1"/><weapon name="W2"/></weaponList>
              <droneList drones="2" load="DLIST"><drone name="D1"/><drone name="D2"/></droneList>
              <health amount="30"/><health amount="40"/><maxPower amount="8"/>
              <crewCount amount="2" class="slug"/><crewCount amount="3" max="6"/>
              <aug name="A1"/><aug name="A2"/><weaponSlots>3</weaponSlots><weaponSlots>2</weaponSlots>
              <droneSlots>1</droneSlots><boardingAI>invasion</boardingAI><minSector>2</minSector><maxSector>5</maxSector>
            </shipBlueprint>
            <shipBlueprint name="B" img="b_img" layout="b"><systemList/><boardingAI>sabotage</boardingAI></shipBlueprint>
            <shipBlueprint name="C" img="c" layout="c"><boardingAI>Sabotage</boardingAI><health/></shipBlueprint>)");
    const ShipBlueprint &s = store.shipBlueprints["S"];
    EXPECT_EQ(s.blueprintName, "S");
    EXPECT_EQ(static_cast<const Blueprint &>(s).name, "");
    // ShipBlueprint has a desc and a name of its own that hide the base's. A read through a
    // Blueprint reference sees the untouched base fields, so the cost of 90 is visible only
    // through the ship type.
    EXPECT_EQ(static_cast<const Blueprint &>(s).desc.cost, 0);
    EXPECT_EQ(s.desc.cost, 90);
    ExpectText(s.shipClass, "s_class", false);
    // The title is filled from the first class element; the title element itself is ignored.
    ExpectText(s.desc.title, "s_class", false);
    ExpectText(s.name, "Kestrel", true);
    // For unlock the last element wins, unlike class and shieldImage, where the first does.
    ExpectText(s.unlock, "u2", false);
    EXPECT_EQ(s.layoutFile, "s_layout");
    EXPECT_EQ(s.imgFile, "s_img");
    // Cloak and floor images fall back to the img attribute when they have no element of their
    // own.
    EXPECT_EQ(s.cloakFile, "s_img");
    EXPECT_EQ(s.shieldFile, "s_shield");
    EXPECT_EQ(s.floorFile, "s_img");
    // Document order, with repeats kept: shields, pilot, shields, doors, and -1 for the unknown
    // warp. Weapons is left out because of start=\"false\", and oxygen because a second systemList
    // is not read.
    EXPECT_EQ(s.systems, (std::vector<int>{0, 6, 0, 8, -1}));
    // Keyed by system id, so the two shields share one entry. Weapons does have an entry here
    // although it is not in the systems list.
    ASSERT_EQ(s.systemInfo.size(), 5u);
    const ShipBlueprint::SystemTemplate &shields = s.systemInfo.at(0);
    EXPECT_EQ(shields.systemId, 0);
    EXPECT_EQ(shields.powerLevel, 2);
    // The second shields element adds its room to the first one's. It has no power or max
    // attribute, and the earlier 2 and 4 survive.
    EXPECT_EQ(shields.location, (std::vector<int>{1, 2}));
    EXPECT_EQ(shields.maxPower, 4);
    EXPECT_EQ(shields.bp, 7);
    EXPECT_EQ(shields.image, "room_shields");
    EXPECT_EQ(shields.weapon, std::vector<std::string>{"S1"});
    EXPECT_EQ(s.systemInfo.at(6).slot, 2);
    EXPECT_EQ(s.systemInfo.at(6).direction, 2);
    EXPECT_EQ(s.systemInfo.at(3).powerLevel, 3);
    EXPECT_EQ(s.systemInfo.at(3).weapon, std::vector<std::string>{"W1"});
    // An unknown system is not dropped: its data is filed under -1, so code that walks this map
    // must expect that key.
    EXPECT_EQ(s.systemInfo.at(-1).powerLevel, 1);
    EXPECT_EQ(s.systemInfo.count(2), 0u);
    EXPECT_EQ(s.weapons, (std::vector<std::string>{"W1", "W2"}));
    EXPECT_EQ(s.weaponCount, 3);
    EXPECT_EQ(s.originalWeaponCount, 3);
    EXPECT_EQ(s.missiles, 8);
    EXPECT_EQ(s.loadWeapons, "WLIST");
    EXPECT_EQ(s.drones, (std::vector<std::string>{"D1", "D2"}));
    EXPECT_EQ(s.droneCount, 2);
    EXPECT_EQ(s.originalDroneCount, 2);
    EXPECT_EQ(s.drone_count, 2);
    EXPECT_EQ(s.loadDrones, "DLIST");
    // The first health element wins, whereas weaponSlots below takes the last.
    EXPECT_EQ(s.health, 30);
    EXPECT_EQ(s.maxPower, 8);
    // Crew counts add up: two slugs, then three of the default class human because the second
    // element names none.
    EXPECT_EQ(s.defaultCrew, (std::vector<std::string>{"slug", "slug", "human", "human", "human"}));
    EXPECT_EQ(s.originalCrewCount, 5);
    // Taken from the max attribute of crewCount; ship B has no such element and keeps 8.
    EXPECT_EQ(s.maxCrew, 6);
    EXPECT_EQ(s.augments, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(s.weaponSlots, 2);
    EXPECT_EQ(s.droneSlots, 1);
    EXPECT_EQ(s.boardingAI, 2);
    EXPECT_EQ(s.minSector, 2);
    EXPECT_EQ(s.maxSector, 5);

    const ShipBlueprint &b = store.shipBlueprints["B"];
    // A ship without a name element gets this placeholder as literal text.
    ExpectText(b.name, "should not be seen", true);
    EXPECT_EQ(b.boardingAI, 1);
    EXPECT_TRUE(b.systems.empty());
    EXPECT_EQ(b.maxCrew, 8);
    // The word is matched with its case, so \"Sabotage\" is not \"sabotage\" and gives 0.
    EXPECT_EQ(store.shipBlueprints["C"].boardingAI, 0);
    EXPECT_EQ(store.shipBlueprints["C"].health, 0);
    EXPECT_TRUE(logged.empty());
}

TEST_F(BlueprintFiles, ShipWithoutRequiredParts)
{
    Read(R"(<shipBlueprint name="X"><crewCount class="slug"/><crewCount amount="5000"/><crewCount amount="-2"/>
              <weaponList><weapon/></weaponList><aug/></shipBlueprint>)");
    const ShipBlueprint &x = store.shipBlueprints["X"];
    EXPECT_EQ(x.layoutFile, "");
    EXPECT_EQ(x.imgFile, "");
    // A missing amount, 5000 and -2 each add nobody, so a wild count cannot fill the list.
    EXPECT_TRUE(x.defaultCrew.empty());
    EXPECT_EQ(x.originalCrewCount, 0);
    // A weapon element with no name attribute still takes a place in the list.
    EXPECT_EQ(x.weapons, std::vector<std::string>{""});
    EXPECT_EQ(x.augments, std::vector<std::string>{""});
    // Faults in a ship are logged and reading carries on, which is why the weapon and augment
    // entries above exist.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "Ship MUST have layout file\n");
}

TEST_F(BlueprintFiles, AugmentItemSystemAndLists)
{
    Read(R"(<augBlueprint name="A"><title id="a_title"/><short>Other</short><stackable>True</stackable>
              <value>0.25</value></augBlueprint>
            <augBlueprint name="B"><title>Lit</title><stackable>1</stackable></augBlueprint>
            <itemBlueprint name="fuel"><type>ITEM_FUEL</type><type>ITEM_DRONE</type><cost>3</cost></itemBlueprint>
            <itemBlueprint name="odd"><type>ITEM_X</type></itemBlueprint>
            <systemBlueprint name="shields"><startPower>2</startPower><maxPower>8</maxPower>
              <upgradeCost><l>40</l><x>60</x></upgradeCost></systemBlueprint>
            <blueprintList name="L"><name>A</name><anything>B</anything><empty/></blueprintList>
            <blueprintList><name>no name</name></blueprintList>
            <weaponBlueprint><type>LASER</type></weaponBlueprint>
            <unknownThing name="Z"/>)");
    const AugmentBlueprint &a = store.augmentBlueprints["A"];
    // An augment's short title is a copy of its title, id or literal alike; the short element is
    // not used.
    ExpectText(a.desc.shortTitle, "a_title", false);
    EXPECT_TRUE(a.stacking);
    EXPECT_EQ(a.value, 0.25f);
    ExpectText(store.augmentBlueprints["B"].desc.shortTitle, "Lit", true);
    // The text \"1\" is not one of the accepted spellings of true.
    EXPECT_FALSE(store.augmentBlueprints["B"].stacking);
    EXPECT_EQ(store.itemBlueprints["fuel"].type, 1);
    EXPECT_EQ(store.itemBlueprints["fuel"].desc.cost, 3);
    EXPECT_EQ(store.itemBlueprints["fuel"].name, "fuel");
    EXPECT_EQ(store.itemBlueprints["odd"].type, -1);
    const SystemBlueprint &shields = store.systemBlueprints["shields"];
    EXPECT_EQ(shields.name, "shields");
    EXPECT_EQ(shields.startPower, 2);
    EXPECT_EQ(shields.maxPower, 8);
    EXPECT_EQ(shields.upgradeCosts, (std::vector<int>{40, 60}));
    // Every child adds an entry whatever its tag, including an empty one, so positions in the list
    // match the document.
    EXPECT_EQ(store.blueprintLists["L"], (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(store.blueprintLists.size(), 1u);
    // Lists and blueprints without a name attribute are skipped, and the empty log below shows
    // that this happens silently. No index is used on this map first, since that would add an
    // entry.
    EXPECT_TRUE(store.weaponBlueprints.empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(BlueprintFiles, NameLists)
{
    Read(R"(<nameList sex="male"><name>Bram</name><n short="Al">Aldric the Tall</n></nameList>
            <nameList sex="female"><name>Ada</name><name>Bram</name></nameList>
            <nameList sex="female" language="de"><name>Greta</name></nameList>
            <nameList><name>Kim</name></nameList>)");
    // True marks a name from a male list; a list without a sex gives false. Bram is in both lists,
    // and the later female one overwrites the earlier value.
    EXPECT_EQ(store.nameList, (std::map<std::string, bool>{
                                  {"Ada", false}, {"Aldric the Tall", true}, {"Bram", false}, {"Kim", false}}));
    // A list with a language goes to that language's own map, so Greta does not appear among the
    // general names above.
    EXPECT_EQ(store.languageNameLists.size(), 1u);
    EXPECT_EQ(store.languageNameLists["de"], (std::map<std::string, bool>{{"Greta", false}}));
    EXPECT_EQ(store.GetPresetShort("Aldric the Tall"), "Al");
    EXPECT_EQ(store.GetPresetShort("Bram"), "");
}

// Two documents go into one store, as with a base file followed by an overwrite file. The later
// element takes the place of the earlier one as a whole; the two are not merged.
TEST_F(BlueprintFiles, LaterElementReplacesWhole)
{
    Read(R"(<weaponBlueprint name="W"><type>LASER</type><damage>3</damage><rarity>2</rarity></weaponBlueprint>
            <blueprintList name="L"><n>a</n><n>b</n></blueprintList>)",
         "data/blueprints.xml");
    Read(R"(<weaponBlueprint name="W"><type>MISSILES</type></weaponBlueprint>
            <blueprintList name="L"><n>c</n></blueprintList>)",
         "data/dlcBlueprintsOverwrite.xml");
    const WeaponBlueprint &w = store.weaponBlueprints["W"];
    EXPECT_EQ(w.type, 1);
    // The damage of 3 from the first document does not survive, because the second element starts
    // from defaults.
    EXPECT_EQ(w.damage.iDamage, 0);
    EXPECT_EQ(w.desc.rarity, 0);
    EXPECT_EQ(store.blueprintLists["L"], std::vector<std::string>{"c"});
}

TEST_F(BlueprintFiles, DocumentRules)
{
    // This document has no root wrapper, so the reader adds one, warns, and still reads the
    // weapon.
    store.ReadBlueprintDocument("<weaponBlueprint name=\"W\"/>", "data/plain.xml");
    EXPECT_EQ(store.weaponBlueprints.count("W"), 1u);
    // Here the tag does occur, but after another root, so no wrapper is added; the root check then
    // refuses the whole document.
    store.ReadBlueprintDocument("<Other><weaponBlueprint name=\"X\"/></Other><Zarvel></Zarvel>", "data/wrong.xml");
    EXPECT_EQ(store.weaponBlueprints.count("X"), 0u);
    // The three leading bytes are the UTF-8 byte order mark, which must be skipped before parsing.
    // The exact log below shows that it causes no warning.
    store.ReadBlueprintDocument("\xEF\xBB\xBF<Zarvel><weaponBlueprint name=\"Y\"/></Zarvel>", "data/bom.xml");
    EXPECT_EQ(store.weaponBlueprints.count("Y"), 1u);
    EXPECT_EQ(logged, (std::vector<std::string>{"Warning: <Zarvel> not found in data/plain.xml, adding wrapper tag\n",
                                                "Error: Root node of data/wrong.xml is not <Zarvel>\n"}));

    // The media layer cannot give the document: one line, nothing read.
    logged.clear();
    store.LoadBlueprints("data/missing.xml");
    EXPECT_EQ(logged.size(), 1u);
}

}  // namespace

}  // namespace BlueprintFiles_test
