// labels: unit
#include "Gameplay/World/LocationEvent.h"
#include "Gameplay/World/ShipEvent.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace EventRecords_test {

namespace {

void ExpectEffect(const StatusEffect &effect, int type, int system, int amount, int target)
{
    EXPECT_EQ(effect.type, type);
    EXPECT_EQ(effect.system, system);
    EXPECT_EQ(effect.amount, amount);
    EXPECT_EQ(effect.target, target);
}

// A beacon holding a bit of everything ClearEvent looks at.
LocationEvent FullEvent(int environment)
{
    static WeaponBlueprint weapon;
    weapon.type = 0;
    LocationEvent event;
    event.text = TextString("some_text");
    event.environment = environment;
    event.store = true;
    event.reveal_map = true;
    event.distressBeacon = true;
    event.repair = true;
    event.modifyPursuit = 2;
    event.pStore = reinterpret_cast<Store *>(&weapon);
    event.stuff.scrap = 10;
    event.stuff.fuel = 2;
    event.stuff.missiles = 3;
    event.stuff.drones = 1;
    event.stuff.crew = 1;
    event.stuff.weapon = &weapon;
    event.stuff.systemId = 4;
    event.damage.push_back({-1, 3, 0});
    event.statusEffects.push_back({StatusEffect::TYPE_LOSS, 2, 1, 0});
    event.boarders = {"human", 2, 4, 3, true};
    event.AddChoice(TextString("continue"), nullptr, ChoiceReq(), false);
    return event;
}

TEST(StatusEffects, NebulaLimitsSensorsAndStormHalvesTheReactor)
{
    ExpectEffect(StatusEffect::GetNebulaEffect(), StatusEffect::TYPE_LIMIT, 7, 0, StatusEffect::TARGET_ALL);
    ExpectEffect(StatusEffect::GetStormEffect(), StatusEffect::TYPE_DIVIDE, 17, 2, StatusEffect::TARGET_ALL);
}

TEST(ClearEvent, FleetBeaconKeepsEverythingUnlessForced)
{
    LocationEvent event = FullEvent(ENV_SUN);
    event.fleetPosition = FLEET_REBEL;
    event.ClearEvent(false);
    EXPECT_EQ(event.stuff.scrap, 10);
    EXPECT_EQ(event.environment, ENV_SUN);
    EXPECT_EQ(event.choices.size(), 1u);
    EXPECT_EQ(event.boarders.amount, 3);

    event.ClearEvent(true);
    EXPECT_EQ(event.stuff.scrap, 0);
    EXPECT_EQ(event.environment, ENV_NONE);
    EXPECT_TRUE(event.choices.empty());

    // Other fleets are no shield.
    LocationEvent fed = FullEvent(ENV_NONE);
    fed.fleetPosition = FLEET_FED;
    fed.ClearEvent(false);
    EXPECT_TRUE(fed.choices.empty());
}

TEST(ClearEvent, EmptiesAVisitedBeacon)
{
    LocationEvent event = FullEvent(ENV_ASTEROIDS);
    event.ship.present = true;
    event.stuff.upgradeAmount = 1;
    event.stuff.removeItem = "X";
    event.ClearEvent(false);
    EXPECT_EQ(event.text.data, "");
    EXPECT_TRUE(event.text.isLiteral);
    for (int amount : {event.stuff.scrap, event.stuff.fuel, event.stuff.missiles, event.stuff.drones, event.stuff.crew}) {
        EXPECT_EQ(amount, 0);
    }
    EXPECT_EQ(event.stuff.weapon, nullptr);
    EXPECT_FALSE(event.store || event.reveal_map || event.distressBeacon || event.repair);
    EXPECT_EQ(event.modifyPursuit, 0);
    EXPECT_EQ(event.pStore, nullptr);
    EXPECT_TRUE(event.damage.empty());
    EXPECT_TRUE(event.statusEffects.empty());
    EXPECT_TRUE(event.choices.empty());
    EXPECT_EQ(event.boarders.type, "");
    EXPECT_EQ(event.boarders.min, 0);
    EXPECT_EQ(event.boarders.max, 0);
    EXPECT_EQ(event.boarders.amount, 0);
    EXPECT_TRUE(event.boarders.breach);
    // The rest of the record is left as it was.
    EXPECT_EQ(event.stuff.systemId, 4);
    EXPECT_EQ(event.stuff.upgradeAmount, 1);
    EXPECT_TRUE(event.ship.present);
}

TEST(ClearEvent, HazardsLeftBehind)
{
    const struct {
        int environment;
        bool savedShip;
        int environmentAfter;
        std::vector<int> effectTypes;
    } cases[] = {
        {ENV_STORM, false, ENV_NEBULA, {StatusEffect::TYPE_LIMIT}},
        {ENV_STORM, true, ENV_STORM, {StatusEffect::TYPE_DIVIDE}},
        {ENV_NEBULA, false, ENV_NEBULA, {StatusEffect::TYPE_LIMIT}},
        {ENV_NEBULA, true, ENV_NEBULA, {StatusEffect::TYPE_LIMIT}},
        {ENV_SUN, false, ENV_NONE, {}},
        {ENV_SUN, true, ENV_SUN, {}},
        {ENV_PDS, false, ENV_NONE, {}},
        {ENV_PULSAR, true, ENV_PULSAR, {}},
        {ENV_ASTEROIDS, false, ENV_NONE, {}},
    };
    for (const auto &c : cases) {
        LocationEvent event = FullEvent(c.environment);
        if (c.savedShip) event.ship.actualBlueprint.blueprintName = "ENEMY";
        event.ClearEvent(false);
        SCOPED_TRACE(std::to_string(c.environment) + (c.savedShip ? " with ship" : " without ship"));
        EXPECT_EQ(event.environment, c.environmentAfter);
        std::vector<int> types;
        for (const StatusEffect &e : event.statusEffects) types.push_back(e.type);
        EXPECT_EQ(types, c.effectTypes);
        EXPECT_TRUE(event.choices.empty());
    }
}

TEST(ClearEvent, BeaconChainKeepsChoicesAndClearsTheFirstFollowUp)
{
    LocationEvent second = FullEvent(ENV_NEBULA);
    LocationEvent first = FullEvent(ENV_NONE);
    first.choices.clear();
    first.AddChoice(TextString("a"), &second, ChoiceReq(), false);
    first.AddChoice(TextString("b"), nullptr, ChoiceReq(), true);
    LocationEvent event = FullEvent(ENV_STORM);
    event.beacon = true;
    event.choices.clear();
    event.AddChoice(TextString("go"), &first, ChoiceReq(), false);
    event.ClearEvent(false);

    EXPECT_EQ(event.text.data, "");
    EXPECT_EQ(event.stuff.scrap, 0);
    EXPECT_EQ(event.stuff.weapon, nullptr);
    EXPECT_EQ(event.environment, ENV_STORM);
    EXPECT_TRUE(event.store);
    EXPECT_TRUE(event.statusEffects.empty());
    EXPECT_TRUE(event.damage.empty());
    ASSERT_EQ(event.choices.size(), 1u);
    EXPECT_EQ(event.choices[0].event, &first);

    // The follow-up is cleared the ordinary way: its choices go.
    EXPECT_TRUE(first.choices.empty());
    EXPECT_EQ(first.stuff.scrap, 0);
    // ... and no further.
    EXPECT_EQ(second.stuff.scrap, 10);
    EXPECT_EQ(second.choices.size(), 1u);

    // A fleet follow-up is not forced.
    LocationEvent fleet = FullEvent(ENV_NONE);
    fleet.fleetPosition = FLEET_REBEL;
    LocationEvent head;
    head.beacon = true;
    head.AddChoice(TextString("go"), &fleet, ChoiceReq(), false);
    head.ClearEvent(true);
    EXPECT_EQ(fleet.stuff.scrap, 10);
}

TEST(AddChoice, AppendsInOrder)
{
    LocationEvent event;
    LocationEvent next;
    ChoiceReq req;
    req.object = "LASER";
    req.min_level = 2;
    req.max_level = 3;
    req.max_group = 1;
    req.blue = false;
    event.AddChoice(TextString("first"), nullptr, ChoiceReq(), false);
    event.AddChoice(TextString("lit", true), &next, req, true);
    ASSERT_EQ(event.choices.size(), 2u);
    EXPECT_EQ(event.choices[0].text.data, "first");
    EXPECT_EQ(event.choices[0].event, nullptr);
    const LocationEvent::Choice &c = event.choices[1];
    EXPECT_EQ(c.text.data, "lit");
    EXPECT_TRUE(c.text.isLiteral);
    EXPECT_EQ(c.event, &next);
    EXPECT_EQ(c.requirement.object, "LASER");
    EXPECT_EQ(c.requirement.min_level, 2);
    EXPECT_EQ(c.requirement.max_level, 3);
    EXPECT_EQ(c.requirement.max_group, 1);
    EXPECT_FALSE(c.requirement.blue);
    EXPECT_TRUE(c.hiddenReward);
}

TEST(ResourceEvent, GetEmptyInOrder)
{
    WeaponBlueprint weapon;
    weapon.type = 1;
    WeaponBlueprint noWeapon;
    DroneBlueprint drone;
    drone.type = 0;
    AugmentBlueprint augment;
    augment.name = "AUG";
    AugmentBlueprint unnamed;
    const struct {
        const char *what;
        std::function<void(ResourceEvent &)> change;
        bool empty;
        bool emptyIgnoringLoss;
    } cases[] = {
        {"nothing", [](ResourceEvent &) {}, true, true},
        {"scrap", [](ResourceEvent &r) { r.scrap = 1; }, false, false},
        {"fuel cost", [](ResourceEvent &r) { r.fuel = -1; }, false, false},
        {"missiles", [](ResourceEvent &r) { r.missiles = 2; }, false, false},
        {"drone parts", [](ResourceEvent &r) { r.drones = 1; }, false, false},
        {"weapon", [&](ResourceEvent &r) { r.weapon = &weapon; }, false, false},
        {"weapon of no type", [&](ResourceEvent &r) { r.weapon = &noWeapon; }, true, true},
        {"drone", [&](ResourceEvent &r) { r.drone = &drone; }, false, false},
        {"augment", [&](ResourceEvent &r) { r.augment = &augment; }, false, false},
        {"unnamed augment", [&](ResourceEvent &r) { r.augment = &unnamed; }, true, true},
        {"crew lost", [](ResourceEvent &r) { r.crew = -1; }, false, true},
        {"crew gained", [](ResourceEvent &r) { r.crew = 1; }, false, false},
        {"intruders", [](ResourceEvent &r) { r.intruders = true; }, false, true},
        {"hull damage", [](ResourceEvent &r) { r.hullDamage = 3; }, false, true},
        {"fleet delay", [](ResourceEvent &r) { r.fleetDelay = -1; }, false, true},
        {"system", [](ResourceEvent &r) { r.systemId = 0; }, false, true},
        {"upgrade", [](ResourceEvent &r) { r.upgradeAmount = 1; }, false, true},
        {"removed item", [](ResourceEvent &r) { r.removeItem = "X"; }, false, true},
        {"never counted",
         [](ResourceEvent &r) {
             r.steal = r.traitor = r.cloneable = true;
             r.weaponCount = r.droneCount = 2;
             r.upgradeId = 3;
             r.upgradeSuccessFlag = UPGRADE_MAX;
         },
         true, true},
    };
    for (const auto &c : cases) {
        ResourceEvent r;
        c.change(r);
        EXPECT_EQ(r.GetEmpty(false), c.empty) << c.what;
        EXPECT_EQ(r.GetEmpty(true), c.emptyIgnoringLoss) << c.what;
    }
}

TEST(TextStringAppend, FreezesTheCurrentLanguage)
{
    TextLibrary &library = Globals::Library;
    library.Clear();
    library.dictionary["greeting"] = "Hello";
    library.languageDictionaries["de"]["greeting"] = "Hallo";
    library.SetLanguage("de");
    TextString text("greeting");
    text += " \n\nmore";
    EXPECT_TRUE(text.isLiteral);
    EXPECT_EQ(text.data, "Hallo \n\nmore");
    library.SetLanguage("");
    EXPECT_EQ(text.GetText(), "Hallo \n\nmore");
    library.Clear();
}

ShipEvent Outcomes(bool present, int seed)
{
    ShipEvent ship;
    ship.present = present;
    ship.shipSeed = seed;
    ship.surrender = "SURRENDER_X";
    ship.escape = "";
    ship.destroyed = "DESTROYED X";
    ship.deadCrew = "DEAD_CREW_X";
    ship.gotaway = "GOT_AWAY_X";
    return ship;
}

std::string SaveBlock(const ShipEvent &ship, const std::string &path)
{
    const int file = FileHelper::createBinaryFile(path);
    ship.Save(file);
    EXPECT_TRUE(FileHelper::closeBinaryFile(file));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ShipEvent LoadBlock(const std::string &path)
{
    ShipEvent ship;
    ship.name = "kept";
    const int file = FileHelper::readBinaryFile(path);
    ship.Load(file);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(file);
    return ship;
}

TEST(ShipEventSave, RoundTripOfTheBlock)
{
    for (const ShipEvent &saved : {Outcomes(false, 0), Outcomes(true, 123456789), Outcomes(true, -5)}) {
        ShipEvent full = saved;
        full.hostile = true;
        full.blueprint = "NOT_SAVED";
        full.escapeTimer = 20;
        const std::string bytes = SaveBlock(full, "ship.sav");
        // present, seed, then five strings of length and bytes.
        size_t expected = 8;
        for (const std::string *s : {&saved.surrender, &saved.escape, &saved.destroyed, &saved.deadCrew, &saved.gotaway}) {
            expected += 4 + s->size();
        }
        EXPECT_EQ(bytes.size(), expected);
        const ShipEvent loaded = LoadBlock("ship.sav");
        EXPECT_EQ(loaded.present, saved.present);
        EXPECT_EQ(loaded.shipSeed, saved.shipSeed);
        EXPECT_EQ(loaded.surrender, saved.surrender);
        EXPECT_EQ(loaded.escape, saved.escape);
        EXPECT_EQ(loaded.destroyed, saved.destroyed);
        EXPECT_EQ(loaded.deadCrew, saved.deadCrew);
        EXPECT_EQ(loaded.gotaway, saved.gotaway);
        // Nothing else is in the block.
        EXPECT_EQ(loaded.name, "kept");
        EXPECT_FALSE(loaded.hostile);
        EXPECT_EQ(loaded.blueprint, "");
        EXPECT_EQ(loaded.escapeTimer, 0);
    }
}

TEST(ShipEventSave, AnyNonZeroIsPresent)
{
    const int file = FileHelper::createBinaryFile("seven.sav");
    FileHelper::writeInt(file, 7);
    FileHelper::writeInt(file, 99);
    for (int i = 0; i < 5; ++i) FileHelper::writeString(file, "E" + std::to_string(i));
    ASSERT_TRUE(FileHelper::closeBinaryFile(file));
    const ShipEvent loaded = LoadBlock("seven.sav");
    EXPECT_TRUE(loaded.present);
    EXPECT_EQ(loaded.shipSeed, 99);
    EXPECT_EQ(loaded.gotaway, "E4");
}

}  // namespace

}  // namespace EventRecords_test
