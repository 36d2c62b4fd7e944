// labels: unit
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace EventsParser_test {

namespace {

std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

class EventsParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        SetLogSink(collect);
        Globals::Library.Clear();
    }
    void TearDown() override
    {
        parser.OnCleanup();
        SetLogSink(nullptr);
        Globals::Library.Clear();
    }

    // Reads one document given as the content of its root element.
    void Add(const std::string &content, const std::string &name = "data/test.xml")
    {
        AddText("<Zarvel>" + content + "</Zarvel>", name);
    }
    void AddText(const std::string &text, const std::string &name)
    {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        parser.AddEvents(generator, buffer.data(), name);
    }

    // The counter's value now (taking one number).
    static unsigned Counter() { return static_cast<unsigned>(std::stoul(EventsParser::GetEventName())); }
    static std::string N(unsigned number) { return std::to_string(number); }

    const EventTemplate &Event(const std::string &name)
    {
        auto found = generator.events.find(name);
        if (found == generator.events.end()) {
            ADD_FAILURE() << "no event " << name;
            static EventTemplate none;
            return none;
        }
        return *found->second;
    }

    EventsParser parser;
    EventGenerator generator;
};

void ExpectText(const TextString &text, const std::string &data, bool literal)
{
    EXPECT_EQ(text.data, data);
    EXPECT_EQ(text.isLiteral, literal) << data;
}

void ExpectAmount(const RandomAmount &amount, int min, int max, float chance)
{
    EXPECT_EQ(amount.min, min);
    EXPECT_EQ(amount.max, max);
    EXPECT_EQ(amount.chanceNone, chance);
}

TEST(EventTemplates, Defaults)
{
    const EventTemplate event;
    const ResourcesTemplate &r = event.resources;
    for (const RandomAmount *a : {&r.fuel, &r.drones, &r.missiles, &r.scrap, &r.items}) ExpectAmount(*a, 0, 0, -1.0f);
    EXPECT_EQ(r.crew, 0);
    EXPECT_EQ(r.crewType, "random");
    ExpectText(r.crewName, "", true);
    EXPECT_EQ(r.upgradeId, -1);
    EXPECT_FALSE(r.steal);
    EXPECT_EQ(event.reward.reward, "standard");
    EXPECT_EQ(event.reward.level, -1);
    ExpectText(event.text, "", true);
    EXPECT_EQ(event.shipTemplate.shipEventName, "");
    EXPECT_FALSE(event.shipTemplate.hostile);
    EXPECT_EQ(event.environmentFlag, 0);
    EXPECT_EQ(event.environmentTarget, 2);
    EXPECT_EQ(event.boarders.type, "random");
    EXPECT_EQ(event.boarders.amount, -1);
    EXPECT_EQ(event.imageBackground, "BACKGROUND");
    EXPECT_EQ(event.imagePlanet, "PLANET");
    EXPECT_EQ(event.unlockShip, -1);
    EXPECT_EQ(event.fleet, 0);

    const ChoiceReq req;
    EXPECT_EQ(req.object, "");
    EXPECT_EQ(req.min_level, 1);
    EXPECT_EQ(req.max_level, 2147483647);
    EXPECT_EQ(req.max_group, -1);
    EXPECT_TRUE(req.blue);
    EXPECT_EQ(EventDamage().system, -1);
    EXPECT_EQ(EventDamage().effect, EventDamage::TYPE_NONE);

    const SectorDescription sector;
    EXPECT_EQ(sector.musicTracks, std::vector<std::string>{"civilian"});
    EXPECT_EQ(sector.firstEvent, "START_BEACON");
    EXPECT_EQ(sector.minSector, 0);

    const ShipEvent ship;
    EXPECT_FALSE(ship.present);
    EXPECT_FALSE(ship.hostile);
    EXPECT_EQ(ship.escapeTimer, 0);
    ExpectAmount(ship.surrenderThreshold, 0, 0, -1.0f);
    EXPECT_EQ(ship.weaponOverCount, 0);
    EXPECT_EQ(ship.actualBlueprint.blueprintName, "");
    EXPECT_EQ(ship.actualBlueprint.maxCrew, 8);

    const EventGenerator generator;
    EXPECT_TRUE(generator.baseEvents.empty() && generator.sectors.empty() && generator.baseSectors.empty() &&
                generator.eventLists.empty() && generator.events.empty() && generator.textLists.empty() &&
                generator.shipTemplateLists.empty() && generator.shipTemplates.empty() &&
                generator.imageLists.empty());
}

TEST_F(EventsParserTest, GeneratedNames)
{
    const unsigned c = Counter();
    Add(R"(<event><text>a</text><choice><text>x</text><event/></choice></event>
           <event name="N"><choice><text>x</text><event/></choice></event>
           <eventList name="A"><event/><event load="X"/><event name="E1"/><other/></eventList>
           <ship><surrender/><gotaway/><escape/><deadCrew/><destroyed/></ship>
           <textList><text>t</text></textList>
           <unknownKind/>
           <event name="SH"><ship hostile="true"/></event>
           <shipList name="SL"><ship name="NAMED"/><ship/></shipList>)");
    Add("<baseEvent/>", "data/second.xml");
    const std::string sectors = R"(<sectorDescription><nameList/></sectorDescription>)";
    Add(sectors, "data/sector_data.xml");
    Add(sectors, "data/sector_data.xml");

    const std::string first = "Base Event: " + N(c + 1);
    const std::string ship = N(c + 7);
    const std::vector<std::string> expected = {
        first + " " + N(c + 2),
        first + " " + N(c + 2) + " " + N(c + 3),
        "N " + N(c + 4),
        "A " + N(c + 5),
        "E1",
        "N",
        "SH",
        ship + " surrender  " + N(c + 8),
        ship + " escape  " + N(c + 9),
        ship + " dead crew  " + N(c + 10),
        ship + " destroyed  " + N(c + 11),
        ship + " got away  " + N(c + 12),
        "Base Event: " + N(c + 17) + " " + N(c + 18),
    };
    for (const std::string &name : expected) EXPECT_EQ(Event(name).eventName, name);
    EXPECT_EQ(generator.events.size(), expected.size());
    EXPECT_EQ(generator.eventLists["A"], (std::vector<std::string>{"A " + N(c + 5), "X", "E1"}));
    EXPECT_EQ(generator.textLists.count("Base Event: " + N(c + 13)), 1u);
    EXPECT_EQ(Event("SH").shipTemplate.shipEventName, N(c + 15));
    EXPECT_TRUE(Event("SH").shipTemplate.hostile);
    EXPECT_EQ(generator.shipTemplateLists["SL"], (std::vector<std::string>{"NAMED", N(c + 16)}));
    EXPECT_EQ(generator.shipTemplates.count(ship), 1u);
    EXPECT_EQ(generator.shipTemplates[ship].gotaway, ship + " got away  " + N(c + 12));
    EXPECT_EQ(generator.baseEvents, std::vector<std::string>{"Base Event: " + N(c + 17) + " " + N(c + 18)});
    EXPECT_EQ(generator.sectors.count("Base Event: " + N(c + 19)), 1u);
    EXPECT_EQ(generator.sectors.count("Base Event: " + N(c + 20)), 1u);
    EXPECT_EQ(generator.sectors["Base Event: " + N(c + 20)].type, "Base Event: " + N(c + 20));
    EXPECT_EQ(Counter(), c + 21);
}

TEST_F(EventsParserTest, StartupReadsTheDocumentsInOrder)
{
    const std::vector<std::string> order = {
        "data/events.xml",        "data/dlcEvents.xml",     "data/dlcEvents_anaerobic.xml", "data/newEvents.xml",
        "data/events_rebel.xml",  "data/events_mantis.xml", "data/events_engi.xml",         "data/events_pirate.xml",
        "data/events_fuel.xml",   "data/events_nebula.xml", "data/events_ships.xml",        "data/events_imageList.xml",
        "data/events_crystal.xml", "data/events_boss.xml",  "data/events_zoltan.xml",       "data/events_slug.xml",
        "data/events_rock.xml",   "data/dlcEventsOverwrite.xml"};
    std::map<std::string, std::string> package;
    for (size_t i = 0; i < order.size(); ++i) {
        // Each document names its own event and its place; a shared event and a
        // shared list are defined by every one of them.
        package[order[i]] = "<Zarvel><event name=\"DOC_" + std::to_string(i) + "\"/><event name=\"SHARED\"><text>" +
                            std::to_string(i) + "</text></event><eventList name=\"LIST\"><event load=\"" +
                            std::to_string(i) + "\"/></eventList></Zarvel>";
    }
    package.erase("data/newEvents.xml");
    std::vector<std::string> asked;
    parser.AddAllEvents([&](const std::string &name) -> char * {
        asked.push_back(name);
        auto found = package.find(name);
        if (found == package.end()) return nullptr;
        char *data = new char[found->second.size() + 1];
        std::copy(found->second.begin(), found->second.end(), data);
        data[found->second.size()] = '\0';
        return data;
    });
    EventGenerator &global = EventGenerator::Generator;
    EXPECT_EQ(asked, order);
    EXPECT_EQ(global.events.size(), 18u);
    EXPECT_EQ(global.events.count("DOC_3"), 0u);
    EXPECT_EQ(global.events["SHARED"]->text.data, "0");
    EXPECT_EQ(global.eventLists["LIST"], std::vector<std::string>{"17"});
    EXPECT_EQ(logged, std::vector<std::string>{"Error. Bad input to events parser.\n"});
    EXPECT_TRUE(parser.eventTemplates.empty());
    EXPECT_EQ(parser.trashList.size(), 34u);
    global = EventGenerator();
}

TEST_F(EventsParserTest, MergingAndReplacing)
{
    Add(R"(<event name="E"><text>first</text></event><event name="E"><text>second</text></event>
           <ship name="S" blueprint="one"/><ship name="S" blueprint="two"/>
           <baseEvent name="B"/>
           <eventList name="L"><event load="a"/></eventList><textList name="T"><text>a</text></textList>
           <shipList name="SL"><ship load="a"/></shipList><imageList name="I"><img>a.png</img></imageList>
           <sectorDescription name="D" minSector="1"><nameList/></sectorDescription>
           <sectorType name="Y"><s>a</s></sectorType>)",
        "data/events.xml");
    EXPECT_EQ(logged, std::vector<std::string>{"ERROR: Repeated Event Name! Name: E\n"});
    logged.clear();
    Add(R"(<event name="E"><text>third</text></event><ship name="S" blueprint="three"/><baseEvent name="B"/>
           <eventList name="L"><event load="b"/></eventList><textList name="T"><text>b</text></textList>
           <shipList name="SL"><ship load="b"/></shipList><imageList name="I"><img>b.png</img></imageList>
           <sectorDescription name="D"><nameList/></sectorDescription>
           <sectorType name="Y"><s>b</s></sectorType>)",
        "data/later.xml");
    EXPECT_TRUE(logged.empty());
    ExpectText(Event("E").text, "second", true);
    EXPECT_EQ(generator.shipTemplates["S"].blueprint, "two");
    EXPECT_EQ(generator.baseEvents, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(generator.eventLists["L"], std::vector<std::string>{"b"});
    ASSERT_EQ(generator.textLists["T"].size(), 1u);
    EXPECT_EQ(generator.textLists["T"][0].text.data, "b");
    EXPECT_EQ(generator.shipTemplateLists["SL"], std::vector<std::string>{"b"});
    EXPECT_EQ(generator.imageLists["I"], std::vector<std::string>{"b.png"});
    EXPECT_EQ(generator.sectors["D"].minSector, 0);
    EXPECT_EQ(generator.baseSectors["Y"], std::vector<std::string>{"b"});
    // Dropped templates are still owned by the parser.
    EXPECT_EQ(parser.trashList.size(), 5u);
}

TEST_F(EventsParserTest, EventElements)
{
    Globals::Library.dictionary["known"] = "Known";
    Add(R"(<event name="E" unique="True" lossA="1" other="x" addB="2" required="3" crewC="4" load_not="5">
             <text id="known"/><text id="missing_text"/>
             <autoReward level="MED">scrap_only</autoReward>
             <item_modify steal="true" min="1" max="2"><item type="fuel" min="3" max="5" chance="0.5"/>
               <item type="scrap" min="9" max="4"/><item min="1"/><item type="unknown" min="7"/></item_modify>
             <weapon name="W"/><drone name="D"/><augment name="A"/><system name="shields"/><remove name="R"/>
             <crewMember amount="2" class="slug" pilot="1" shields="2" combat="3">Sam</crewMember>
             <upgrade amount="2" system="engines"/>
             <store/><reveal_map/><distressBeacon/><repair/><secretSector/>
             <modifyPursuit amount="-2"/>
             <damage amount="3" system="oxygen" effect="fire"/><damage amount="1" effect="all"/>
             <damage amount="2" system="x" effect="breach"/><damage amount="4" effect="random"/><damage amount="5" effect="?"/>
             <environment type="pulsar" target="enemy"/>
             <status type="limit" target="player" system="weapons" amount="2"/><status type="x" target="both" system="pilot"/>
             <status type="clear" target="enemy" system="shields"/>
             <img back="BG_X" planet="NONE"/><boarders class="mantis" min="2" max="4" breach="TRUE"/>
             <quest event="QUEST_E"/><unlockShip id="3">Unlocked!</unlockShip><fleet>fed</fleet><fleet>nobody</fleet>
             <notAChild/>
           </event>
           <event name="F"><text load="TLIST" id="x"/><autoReward>standard</autoReward>
             <crewMember amount="1" all_skills="2" pilot="1"/><environment type="dust" target="nobody"/>
             <environment type="sun"/><unlockShip id="07x"/></event>
           <event name="G"><text id="x" load="TL"/><autoReward level="HIGH"/><boarders amount="3"/></event>
           <event name="H"><autoReward level="LOW"/></event><event name="I"><autoReward level="high"/></event>)");
    const EventTemplate &e = Event("E");
    EXPECT_TRUE(e.unique);
    EXPECT_EQ(e.nameDefinitions, (std::vector<std::pair<std::string, std::string>>{
                                     {"lossA", "1"}, {"addB", "2"}, {"required", "3"}, {"crewC", "4"}}));
    ExpectText(e.text, "missing_text", false);
    EXPECT_FALSE(e.loadText);
    EXPECT_EQ(e.reward.reward, "scrap_only");
    EXPECT_EQ(e.reward.level, 1);
    const ResourcesTemplate &r = e.resources;
    ExpectAmount(r.items, 1, 2, -1.0f);
    ExpectAmount(r.fuel, 3, 5, 0.5f);
    ExpectAmount(r.scrap, 4, 9, -1.0f);
    ExpectAmount(r.missiles, 0, 0, -1.0f);
    EXPECT_TRUE(r.steal);
    EXPECT_EQ(r.weapon, "W");
    EXPECT_EQ(r.drone, "D");
    EXPECT_EQ(r.augment, "A");
    EXPECT_EQ(r.system, "shields");
    EXPECT_EQ(r.removeItem, "R");
    EXPECT_EQ(r.crew, 2);
    EXPECT_EQ(r.crewType, "slug");
    ExpectText(r.crewName, "Sam", true);
    EXPECT_EQ(r.crewSkills, (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}, {5, 3}}));
    EXPECT_EQ(r.upgradeAmount, 2);
    EXPECT_EQ(r.upgradeId, 1);
    EXPECT_TRUE(e.store && e.reveal_map && e.distressBeacon && e.repair && e.secretSector);
    EXPECT_EQ(e.modifyPursuit, -2);
    ASSERT_EQ(e.damage.size(), 5u);
    const int damage[5][3] = {{2, 3, 1}, {-1, 1, 3}, {-1, 2, 2}, {-1, 4, 4}, {-1, 5, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e.damage[i].system, damage[i][0]) << i;
        EXPECT_EQ(e.damage[i].amount, damage[i][1]) << i;
        EXPECT_EQ(e.damage[i].effect, damage[i][2]) << i;
    }
    EXPECT_EQ(e.environmentFlag, ENV_PULSAR);
    EXPECT_EQ(e.environmentTarget, 1);
    ASSERT_EQ(e.statusEffects.size(), 3u);
    const int status[3][4] = {{2, 3, 2, 0}, {0, 6, 0, 2}, {4, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.statusEffects[i].type, status[i][0]) << i;
        EXPECT_EQ(e.statusEffects[i].system, status[i][1]) << i;
        EXPECT_EQ(e.statusEffects[i].amount, status[i][2]) << i;
        EXPECT_EQ(e.statusEffects[i].target, status[i][3]) << i;
    }
    EXPECT_EQ(e.imageBackground, "BG_X");
    EXPECT_EQ(e.imagePlanet, "NONE");
    EXPECT_EQ(e.boarders.type, "mantis");
    EXPECT_EQ(e.boarders.min, 2);
    EXPECT_EQ(e.boarders.max, 4);
    EXPECT_EQ(e.boarders.amount, -1);
    EXPECT_TRUE(e.boarders.breach);
    EXPECT_EQ(e.quest, "QUEST_E");
    EXPECT_EQ(e.unlockShip, 3);
    ExpectText(e.unlockShipText, "Unlocked!", true);
    EXPECT_EQ(e.fleet, 2);

    const EventTemplate &f = Event("F");
    EXPECT_TRUE(f.loadText);
    ExpectText(f.text, "TLIST", true);
    EXPECT_EQ(f.reward.level, 0);
    EXPECT_EQ(f.resources.crewSkills,
              (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    EXPECT_EQ(f.environmentFlag, ENV_SUN);
    EXPECT_EQ(f.environmentTarget, 2);
    EXPECT_EQ(f.unlockShip, 7);
    ExpectText(f.unlockShipText, "unlock_ship_07x", false);
    const EventTemplate &g = Event("G");
    EXPECT_FALSE(g.loadText);
    ExpectText(g.text, "x", false);
    EXPECT_EQ(g.reward.level, 2);
    EXPECT_EQ(g.boarders.amount, 3);
    EXPECT_EQ(Event("H").reward.level, 0);
    EXPECT_EQ(Event("I").reward.level, 3);
    EXPECT_EQ(Event("H").resources.crew, 0);

    // Only shown texts with an identifier are looked up, once each as read.
    EXPECT_EQ(logged, (std::vector<std::string>{"Couldn't find in dictionary: missing_text\n",
                                                "Max is smaller than min: E\n", "ERROR: Can't have item without type\n",
                                                "Couldn't find in dictionary: x\n"}));
}

TEST_F(EventsParserTest, CrewLossAndChoices)
{
    Globals::Library.dictionary["lost"] = "Lost";
    Add(R"(<event name="LOSS"><removeCrew class="human"><clone>true</clone><text>Back</text></removeCrew></event>
           <event name="LOSS2"><text id="lost"/><removeCrew><clone>TRUE</clone><text id="c"/></removeCrew></event>
           <event name="C"><text>t</text>
             <choice hidden="true" req="pilot" lvl="2" max_lvl="3" blue="false" max_group="1"><text>One</text>
               <event load="X"/></choice>
             <choice lvl="5" blue="false"><text id="lost" load="TL"/><event><text>in</text></event><event load="no"/></choice>
             <choice><text>none</text></choice>
           </event>)");
    const EventTemplate &loss = Event("LOSS");
    EXPECT_EQ(loss.resources.crew, -1);
    EXPECT_EQ(loss.resources.crewType, "human");
    EXPECT_TRUE(loss.resources.cloneable);
    ExpectText(loss.resources.cloneText, "Back", true);
    ExpectText(loss.text, "default_dead_crew", false);
    const EventTemplate &loss2 = Event("LOSS2");
    ExpectText(loss2.text, "lost", false);
    EXPECT_FALSE(loss2.resources.cloneable);
    EXPECT_EQ(loss2.resources.crewType, "random");

    const EventTemplate &c = Event("C");
    ASSERT_EQ(c.choices.size(), 3u);
    const EventTemplate::ChoiceTemplate &one = c.choices[0];
    EXPECT_TRUE(one.hiddenReward);
    EXPECT_EQ(one.requirement.object, "pilot");
    EXPECT_EQ(one.requirement.min_level, 2);
    EXPECT_EQ(one.requirement.max_level, 3);
    EXPECT_FALSE(one.requirement.blue);
    EXPECT_EQ(one.requirement.max_group, 1);
    EXPECT_EQ(one.eventName, "X");
    ExpectText(one.text, "One", true);
    const EventTemplate::ChoiceTemplate &two = c.choices[1];
    EXPECT_EQ(two.requirement.min_level, 1);
    EXPECT_TRUE(two.requirement.blue);
    EXPECT_TRUE(two.loadText);
    ExpectText(two.text, "TL", true);
    EXPECT_EQ(Event(two.eventName).text.data, "in");
    EXPECT_EQ(two.eventName.rfind("C ", 0), 0u);
    EXPECT_EQ(c.choices[2].eventName, "");
    EXPECT_EQ(logged, (std::vector<std::string>{"Filling in default dead crew text -- You might want to fix that\n",
                                                "Choice for C does not have an event\n"}));
}

TEST_F(EventsParserTest, Ships)
{
    Add(R"(<ship name="S" blueprint="BP" auto_blueprint="AUTO" hostile="true">
             <gotaway load="GONE"/><blueprints><b>one</b><b>two</b></blueprints><blueprints><b>three</b></blueprints>
             <surrender min="5" max="2" chance="0.25"><text>give up</text></surrender>
             <escape min="1" max="3"/><escape timer="99"/>
             <weaponOverride><w>W1</w><w>W2</w></weaponOverride><droneOverride count="3"><d>D1</d></droneOverride>
             <crew><m type="slug" prop="0.5"/><m amount="2"/><m type="none"/><m prop="0" amount="0"/></crew>
           </ship>
           <ship name="T"><escape timer="7"/><weaponOverride count="0"/></ship>
           <ship name="U"/>
           <event name="E"><ship load="S" hostile="true"/></event>)");
    const ShipEvent &s = generator.shipTemplates["S"];
    EXPECT_TRUE(s.present);
    EXPECT_FALSE(s.hostile);
    EXPECT_EQ(s.blueprint, "BP");
    EXPECT_EQ(s.auto_blueprint, "AUTO");
    EXPECT_EQ(s.blueprintList, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(s.surrender.rfind("S surrender  ", 0), 0u);
    ExpectAmount(s.surrenderThreshold, 2, 5, 0.25f);
    ExpectAmount(s.escapeThreshold, 1, 3, -1.0f);
    EXPECT_EQ(s.escapeTimer, 15);
    EXPECT_EQ(s.gotaway, "GONE");
    EXPECT_EQ(s.deadCrew, "");
    EXPECT_EQ(s.weaponOverride, (std::vector<std::string>{"W1", "W2"}));
    EXPECT_EQ(s.weaponOverCount, 1);
    EXPECT_EQ(s.droneOverCount, 3);
    ASSERT_EQ(s.crewOverride.size(), 2u);
    EXPECT_EQ(s.crewOverride[0].type, "slug");
    EXPECT_EQ(s.crewOverride[0].proportion, 0.5f);
    EXPECT_EQ(s.crewOverride[1].type, "random");
    EXPECT_EQ(s.crewOverride[1].amount, 2);
    EXPECT_EQ(generator.shipTemplates["T"].escapeTimer, 7);
    EXPECT_EQ(generator.shipTemplates["T"].weaponOverCount, 0);
    EXPECT_EQ(generator.shipTemplates["T"].droneOverCount, 0);
    EXPECT_EQ(generator.shipTemplates["U"].escapeTimer, 0);
    EXPECT_EQ(Event("E").shipTemplate.shipEventName, "S");
    EXPECT_TRUE(Event("E").shipTemplate.hostile);
    EXPECT_EQ(logged, std::vector<std::string>{"Max is smaller than min: S surrender \n"});
}

TEST_F(EventsParserTest, ListsAndSectors)
{
    Add(R"(<textList name="T1"><text planet="P" back="B">one</text><img>x</img><text id="t2"/></textList>
           <textList name="T2"><text load="T1"/><text>three</text><text load="NONE"/></textList>
           <imageList name="UI" ui="yes"><img>a</img></imageList><imageList name="PLAIN" ui=""><img>b</img></imageList>
           <sectorDescription name="S" minSector="2" unique="True">
             <startEvent>FIRST</startEvent><startEvent>SECOND</startEvent>
             <nameList><name id="n1" short="s1"/><name>Literal</name></nameList>
             <trackList><t>a</t><t>b</t></trackList>
             <rarityList><r name="E1" rarity="3"/><r name="E2"/></rarityList>
             <event name="E1" min="3" max="1"/><event min="1"/><other name="x"/><event name="E2" chance="0.5"/>
           </sectorDescription>
           <sectorDescription name="U" unique="true"/>)");
    const std::vector<EventText> &t2 = generator.textLists["T2"];
    ASSERT_EQ(t2.size(), 3u);
    ExpectText(t2[0].text, "one", true);
    EXPECT_EQ(t2[0].planet, "P");
    EXPECT_EQ(t2[0].back, "B");
    ExpectText(t2[1].text, "t2", false);
    EXPECT_EQ(t2[1].planet, "");
    ExpectText(t2[2].text, "three", true);
    EXPECT_EQ(generator.imageLists.count("UI"), 0u);
    EXPECT_EQ(generator.imageLists["PLAIN"], std::vector<std::string>{"b"});

    const SectorDescription &s = generator.sectors["S"];
    EXPECT_EQ(s.type, "S");
    EXPECT_EQ(s.minSector, 2);
    EXPECT_FALSE(s.unique);
    EXPECT_EQ(s.firstEvent, "FIRST");
    ASSERT_EQ(s.names.size(), 2u);
    ExpectText(s.names[0], "n1", false);
    ExpectText(s.shortNames[0], "s1", false);
    ExpectText(s.names[1], "Literal", true);
    ExpectText(s.shortNames[1], "Literal", true);
    EXPECT_EQ(s.musicTracks, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.rarities, (std::vector<std::pair<std::string, int>>{{"E1", 3}}));
    ASSERT_EQ(s.eventCounts.size(), 2u);
    EXPECT_EQ(s.eventCounts[0].first, "E1");
    ExpectAmount(s.eventCounts[0].second, 1, 3, -1.0f);
    ExpectAmount(s.eventCounts[1].second, 0, 0, 0.5f);
    const SectorDescription &u = generator.sectors["U"];
    EXPECT_TRUE(u.unique);
    EXPECT_EQ(u.firstEvent, "START_BEACON");
    EXPECT_EQ(u.musicTracks, std::vector<std::string>{"civilian"});
    EXPECT_TRUE(u.names.empty());

    EXPECT_EQ(logged, (std::vector<std::string>{
                          "WARNING: only <text> elements allowed in <textList> (found <img>)\n",
                          "Couldn't find in dictionary: t2\n",
                          "WARNING: didn't find text list NONE\n",
                          "Skipping a rarity without name or rarity in sector S\n",
                          "Max is smaller than min: Event counts: event\n",
                          "Skipping <event> without \"name\" in sector S\n",
                          "Sector U has no <nameList>\n",
                      }));
}

TEST_F(EventsParserTest, DocumentFailuresAndMissingParts)
{
    parser.AddEvents(generator, nullptr, "data/none.xml");
    AddText("<event name=\"W\"/>", "data/plain.xml");
    AddText("<Other/><Zarvel><event name=\"X\"/></Zarvel>", "data/wrong.xml");
    EXPECT_EQ(logged, (std::vector<std::string>{"Error. Bad input to events parser.\n",
                                                "Warning: <Zarvel> not found in data/plain.xml, adding wrapper tag\n",
                                                "Error: Root node of data/wrong.xml is not <Zarvel>\n"}));
    EXPECT_EQ(generator.events.count("W"), 1u);
    EXPECT_EQ(generator.events.count("X"), 0u);

    // Required parts left out: the element is skipped with a line naming it.
    logged.clear();
    Add(R"(<event name="M"><weapon/><crewMember class="slug"/><removeCrew><text>t</text></removeCrew>
             <upgrade amount="1"/><modifyPursuit/><damage system="pilot"/><environment target="enemy"/>
             <status type="loss" system="pilot"/><unlockShip>x</unlockShip><choice><event name="Q"/></choice></event>)");
    const EventTemplate &m = Event("M");
    EXPECT_EQ(m.resources.weapon, "");
    EXPECT_EQ(m.resources.crew, 0);
    EXPECT_EQ(m.resources.crewType, "random");
    EXPECT_EQ(m.resources.upgradeId, -1);
    EXPECT_TRUE(m.damage.empty());
    EXPECT_EQ(m.environmentTarget, 2);
    EXPECT_TRUE(m.statusEffects.empty());
    EXPECT_EQ(m.unlockShip, -1);
    ASSERT_EQ(m.choices.size(), 1u);
    ExpectText(m.choices[0].text, "", true);
    EXPECT_EQ(m.choices[0].eventName, "Q");
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "Skipping <weapon> without \"name\" in event M\n",
                          "Skipping <crewMember> without \"amount\" in event M\n",
                          "Skipping <removeCrew> without <clone> in event M\n",
                          "Skipping <upgrade> without \"system\" in event M\n",
                          "Skipping <modifyPursuit> without \"amount\" in event M\n",
                          "Skipping <damage> without \"amount\" in event M\n",
                          "Skipping <environment> without \"type\" in event M\n",
                          "Skipping <status> without \"target\" in event M\n",
                          "Skipping <unlockShip> without \"id\" in event M\n",
                          "Choice for M does not have a text\n",
                      }));
}

struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_data_error(const char *message)
{
    throw DataError(message);
}

// `levels` times `open`, `bottom`, then as many `close`.
std::string Levels(int levels, const std::string &open, const std::string &close, const std::string &bottom)
{
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += bottom;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

// Each nested event is read by a call inside its parent's: events nested
// deeper than the limit, through choices or through a ship's outcomes, refuse
// the document with the data error naming it, before the stack runs out.
TEST_F(EventsParserTest, EventsNestedTooDeepAreRefused)
{
    SetXmlFatalHook(throw_data_error);
    const int limit = EventsParser::MAX_EVENT_DEPTH;
    auto choices = [](int events) {
        return "<event name=\"TOP\">" +
               Levels(events - 1, "<choice><text>c</text><event>", "</event></choice>", "<text>end</text>") + "</event>";
    };
    // Each outcome event meets a ship of its own, with an outcome of its own.
    auto outcomes = [](int events) {
        return "<ship name=\"S\">" + Levels(events, "<destroyed><text>d</text><ship>", "</ship></destroyed>", "") +
               "</ship>";
    };
    const std::string refused = "events nested deeper than " + std::to_string(limit) + " in data/deep.xml";
    const struct {
        const char *what;
        std::string content;
        std::string message;  // empty when the document is read
        size_t events;
    } cases[] = {
        {"choices at the limit", choices(limit), "", static_cast<size_t>(limit)},
        {"choices one deeper", choices(limit + 1), refused, 0},
        {"ship outcomes at the limit", outcomes(limit), "", static_cast<size_t>(limit)},
        {"ship outcomes one deeper", outcomes(limit + 1), refused, 0},
    };
    for (const auto &c : cases) {
        generator = EventGenerator();
        try {
            Add(c.content, "data/deep.xml");
            EXPECT_EQ(c.message, "") << c.what;
        } catch (const DataError &e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(generator.events.size(), c.events) << c.what;
        parser.eventTemplates.clear();
        parser.shipTemplates.clear();
    }

    // 2,000 events deep, as a mod could write them: too deep for the stack.
    generator = EventGenerator();
    std::string deep = "<event name=\"DEEP\">" +
                       Levels(1999, "<choice><text>more</text><event>", "</event></choice>", "<text>end</text>") +
                       "</event>";
    try {
        Add(deep, "data/deep.xml");
        ADD_FAILURE() << "2,000 nested events read";
    } catch (const DataError &e) {
        EXPECT_NE(std::string(e.what()).find("data/deep.xml"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(generator.events.empty());
    SetXmlFatalHook(nullptr);
}

TEST_F(EventsParserTest, DoubleCheckReportsEachFailure)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    blueprints.ReadBlueprintDocument(R"(<Zarvel><shipBlueprint name="REAL" layout="r" img="r"/>
        <shipBlueprint name="CREWED" layout="c" img="c"><crewCount amount="2"/></shipBlueprint>
        <blueprintList name="BPLIST"><s>CREWED</s></blueprintList></Zarvel>)",
                                     "t.xml");
    Add(R"(<ship name="S1" blueprint="REAL"><surrender load="NO1"/><escape load="NO2"/><deadCrew load="NO4"/>
             <destroyed load="NO3"/><gotaway load="NO5"/></ship>
           <ship name="S2" blueprint="BPLIST"/>
           <ship name="S3" auto_blueprint="REAL"/>
           <ship name="S4"/>
           <ship name="S5" auto_blueprint="CREWED"><deadCrew load="OK"/></ship>
           <eventList name="OK"><event load="E1"/></eventList>
           <event name="E1"><ship load="NOSHIP"/><text load="NOTEXT"/><choice><text>c</text><event load="NOSUB"/></choice>
             <choice><text>c</text><event load="OK"/></choice><choice><text>c</text><event load="E1"/></choice></event>
           <event name="E2"><ship load="S5"/></event>)");
    logged.clear();
    EXPECT_FALSE(EventsParser::DoubleCheck(generator));
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "Could not find blueprint: BPLIST for ship S2\n",
                          "Could not find deadcrew event: NO4 in ship S1\n",
                          "Could not find destroyed event: NO3 in ship S1\n",
                          "Could not find escape event: NO2 in ship S1\n",
                          "Could not find gotaway event: NO5 in ship S1\n",
                          "Could not find ship name: NOSHIP in event E1\n",
                          "Could not find sub event: NOSUB in event E1\n",
                          "Could not find surrender event: NO1 in ship S1\n",
                          "Could not find text list: NOTEXT in event E1\n",
                          "No Dead Crew event for a ship with crew, Ship = S2, loading Blueprint = BPLIST\n",
                      }));
    EXPECT_TRUE(EventsParser::DoesEventExist(generator, "OK"));
    EXPECT_TRUE(EventsParser::DoesEventExist(generator, "E2"));
    EXPECT_FALSE(EventsParser::DoesEventExist(generator, "S1"));

    EventGenerator clean;
    std::vector<char> text;
    const std::string good = "<Zarvel><ship name=\"S\" blueprint=\"REAL\"/><event name=\"E\"><ship load=\"S\"/></event></Zarvel>";
    text.assign(good.begin(), good.end());
    text.push_back('\0');
    parser.AddEvents(clean, text.data(), "good.xml");
    logged.clear();
    EXPECT_TRUE(EventsParser::DoubleCheck(clean));
    EXPECT_TRUE(logged.empty());
    blueprints = BlueprintManager();
}

}  // namespace

}  // namespace EventsParser_test
