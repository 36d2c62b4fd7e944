// labels: unit
// The achievement tracker: the document and the entries it makes, awards by
// difficulty, ship flown and layout, the unlocks they lead to, the profile's
// achievement block and the run flags with their block of the run save
// (bytes written out here by hand), and the sector-eight awards.

#include "Gameplay/AchievementTracker.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "sysdep/sys-files.h"

#include <gtest/gtest.h>

#include "layout_cards.h"
#include "Gameplay/TutorialManager.h"
#include "pkgwriter.h"
#include "profile_writes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace AchievementTracker_test {

namespace {

// The position in this table is the ship number used all through these tests: shipUnlocks[7]
// belongs to PLAYER_SHIP_ENERGY, GetShipUnlocked(4, 1) asks about PLAYER_SHIP_FED, and the
// generated entries are expected in this order. Layout B and C names are these base names with
// "_2" or "_3" added.
const char *const SHIPS[10] = {
    "PLAYER_SHIP_HARD", "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS", "PLAYER_SHIP_CIRCLE",  "PLAYER_SHIP_FED",
    "PLAYER_SHIP_JELLY", "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY", "PLAYER_SHIP_CRYSTAL", "PLAYER_SHIP_ANAEROBIC"};

// Lines caught by the sink since the last clear. SetUp empties it, and a test that looks for a
// second message has to empty it again, or an earlier line could satisfy the search.
std::vector<std::string> logged;
// Has to be a plain function because it is handed to SetLogSink. The text is copied into a string
// of its own, so nothing here depends on how long the caller's buffer lives.
void Collect(const char *message)
{
    logged.emplace_back(message);
}

// Set and clear requests share one list, so comparing the whole vector checks order and number as
// well as content; an unexpected extra call fails a test just as a lacking one does.
std::vector<std::string> storeCalls;
// Answers false on purpose or not, the awards must stand regardless: the award tests expect the
// entry unlocked and its card queued with this hook installed.
bool RecordSet(const char *id)
{
    storeCalls.push_back(std::string("set ") + id);
    return false;
}
bool RecordClear(const char *id)
{
    storeCalls.push_back(std::string("clear ") + id);
    return false;
}

// Searches for a part of a line, so whatever the logger puts before or after the message does not
// matter.
bool Logged(const std::string &text)
{
    for (const std::string &line : logged) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Three general achievements (a text id and literal texts, three spellings of
// multiDifficulty), three of the first ship, three of ship 4, one of ship 2,
// one whose ship is no player ship and the one for every ship unlocked.
const char *const DOCUMENT = R"(<?xml version="1.0"?>
<Zarvel>
  <achievement id="ACH_SECTOR_5"><name id="t_sector"/><desc>Far out.</desc><img>achievements/s5.png</img>
    <multiDifficulty>1</multiDifficulty></achievement>
  <achievement id="ACH_NO_DEATH"><name>All home</name><desc id="t_nodeath"/><img>achievements/nd.png</img>
    <multiDifficulty>2</multiDifficulty></achievement>
  <whatever id="ACH_BURNING"><name>Hot</name><desc>Hot.</desc><img>achievements/b.png</img>
    <multiDifficulty>true</multiDifficulty></whatever>
  <achievement id="ACH_HARD_1"><name>H1</name><desc>.</desc><img>h1.png</img><ship>PLAYER_SHIP_HARD</ship></achievement>
  <achievement id="ACH_FED_1"><name>F1</name><desc>.</desc><img>f1.png</img><ship>PLAYER_SHIP_FED</ship></achievement>
  <achievement id="ACH_HARD_2"><name>H2</name><desc>.</desc><img>h2.png</img><ship>PLAYER_SHIP_HARD</ship>
    <multiDifficulty></multiDifficulty></achievement>
  <achievement id="ACH_FED_2"><name>F2</name><desc>.</desc><img>f2.png</img><ship>PLAYER_SHIP_FED</ship></achievement>
  <achievement id="ACH_HARD_3"><name>H3</name><desc>.</desc><img>h3.png</img><ship>PLAYER_SHIP_HARD</ship></achievement>
  <achievement id="ACH_FED_3"><name>F3</name><desc>.</desc><img>f3.png</img><ship>PLAYER_SHIP_FED</ship></achievement>
  <achievement id="ACH_MANTIS_1"><name>M1</name><desc>.</desc><img>m1.png</img><ship>PLAYER_SHIP_MANTIS</ship></achievement>
  <achievement id="ACH_ODD"><name>O</name><desc>.</desc><img>o.png</img><ship>NOT_A_SHIP</ship></achievement>
  <achievement id="ACH_UNLOCK_ALL"><name>U</name><desc>.</desc><img>u.png</img></achievement>
</Zarvel>
)";

// The raw string keeps the backslash, so \1 reaches the library as two characters. victory_ach has
// it twice to show that each occurrence is replaced. The ids t_sector and t_nodeath used by the
// document are left undefined here; tests on those entries compare the stored id through GetData
// rather than a looked-up text.
const char *const TEXTS = R"(<Zarvel>
  <text name="victory_ach_title">\1 won</text>
  <text name="victory_ach">Win with the \1 (\1).</text>
  <text name="quest_ach_title">\1 found</text>
  <text name="quest_ach">Unlock the \1.</text>
  <text name="ship_unlocked">Ship unlocked</text>
  <text name="layout_unlocked">Layout unlocked</text>
  <text name="type_b">Type B</text>
  <text name="type_c">Type C</text>
</Zarvel>)";

using Bytes = std::string;

// Four bytes, lowest first: Int(77) is 4D 00 00 00 and Int(-1) is FF four times. The value goes
// through uint32_t before the shift so that negative numbers give their two's complement bytes.
// Written by hand rather than through FileHelper, so an error in the engine's writer cannot hide
// in the expectation.
Bytes Int(int32_t value)
{
    Bytes out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(static_cast<uint32_t>(value) >> shift));
    return out;
}

// A length followed by the characters, without a terminating zero: "ACH_BURNING" takes 4 + 11 = 15
// bytes. The truncation test counts on this size.
Bytes Str(const std::string &text)
{
    return Int(static_cast<int32_t>(text.size())) + text;
}

// Binary mode keeps the bytes untouched on every platform. A file that cannot be opened yields an
// empty string, which then fails the comparison in the calling test.
Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What `write` puts in a fresh file.
Bytes Written(const std::function<void(int)> &write)
{
    // The file is closed, and the result of closing checked, before its bytes are read back
    // through a separate stream; reading earlier could miss data still held in a buffer.
    const int file = FileHelper::createBinaryFile("block.bin");
    EXPECT_GE(file, 0);
    write(file);
    EXPECT_TRUE(FileHelper::closeBinaryFile(file));
    return ReadFile("block.bin");
}

// Hands `bytes` to `read` as a file; whether the file was found damaged.
bool Read(const Bytes &bytes, const std::function<void(int)> &read)
{
    {
        // The inner block ends the stream's life, which flushes and closes it, before the engine
        // opens the same file below. Truncating matters because block.bin is used again and again,
        // and bytes left from a longer block would follow the new one.
        std::ofstream out("block.bin", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const int file = FileHelper::readBinaryFile("block.bin");
    EXPECT_GE(file, 0);
    read(file);
    // fileDamaged takes no handle, so it is asked right after the callback and before the file is
    // closed, while the answer can only concern this read. The callback may read on past the
    // block, as the version test does to find the following field.
    const bool damaged = FileHelper::fileDamaged();
    FileHelper::closeBinaryFile(file);
    return damaged;
}

// Works on process-wide objects: the tracker, the score keeper, the settings and the text library.
// Services are started once for the suite, while SetUp brings the shared state to a known start
// for each test. A test that changes a global which SetUp does not touch, such as the tutorial's
// bRunning or the store table's m_bAchieved, has to put it back itself.
class Achievements : public ::testing::Test {
protected:
    // The file layer comes up before the resource layer, and TearDownTestSuite takes them down in
    // the reverse order. A failed ASSERT leaves this function at once, so later services are not
    // started on top of a failed one.
    static void SetUpTestSuite()
    {
        time_init();
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
    }

    static void TearDownTestSuite()
    {
        // The package opened by the last Load is still open here and has to be closed while the
        // resource and file layers beneath it are running.
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // The order matters: texts and ship blueprints have to be in place before Load, because the
    // names of the generated entries are built from them as literal text when the entries are
    // made.
    void SetUp() override
    {
        logged.clear();
        SetLogSink(Collect);
        storeCalls.clear();
        // The store is reached through these two replaceable function pointers, so the tests see
        // each request without any store present.
        AchievementTracker::storeSetAchievement = RecordSet;
        AchievementTracker::storeClearAchievement = RecordClear;
        Settings::settings.difficulty = 0;
        Settings::settings.achPopups = true;
        Settings::SetDlcEnabled(true);
        // Unlocked layouts are kept by ScoreKeeper rather than by the entries, so making new
        // entries does not lock them again. Tests that reload the document in a loop and look at
        // layouts repeat this call for the same reason.
        LockAllLayouts();
        layout_cards::ClearQueue();
        tracker.currentShip.clear();
        tracker.gameFlags.clear();
        Globals::Library.LoadText(TEXTS, "texts.xml");
        auto &ships = BlueprintManager::Blueprints.shipBlueprints;
        for (int i = 0; i < 10; ++i) {
            for (const char *suffix : {"", "_2", "_3"}) {
                // Indexing creates the blueprint on first use. Class and layout file differ for
                // each layout, so a test can tell which blueprint a text or icon came from: ship 4
                // with "_2" gets "Class 4_2" and "lay4_2", while its layout A gets "Class 4" and
                // "lay4".
                ShipBlueprint &ship = ships[std::string(SHIPS[i]) + suffix];
                ship.blueprintName = std::string(SHIPS[i]) + suffix;
                ship.shipClass = TextString("Class " + std::to_string(i) + suffix, true);
                ship.layoutFile = "lay" + std::to_string(i) + suffix;
            }
        }
        Load(DOCUMENT);
        // A test's expected calls start from its own first action, whatever loading the entries
        // may have asked of the store.
        storeCalls.clear();
    }

    void TearDown() override
    {
        // The queue holds bare pointers to entries. The next test's Load makes new entries, so no
        // pointer to the old ones may stay behind.
        tracker.recentlyUnlocked.clear();
        SetLogSink(nullptr);
    }

    // The tracker's entries made afresh from the document.
    void Load(const std::string &document)
    {
        // The old package is closed before pkg.dat is rewritten, since that is the file it was
        // opened from. The ASSERTs end only this helper, not the test that called it.
        ResourceControl &rc = ResourceControl::GlobalResources;
        if (rc.package) rc.OnCleanup();
        ASSERT_TRUE(testpkg::write_file("pkg.dat", testpkg::build({testpkg::plain("data/achievements.xml", document)})));
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        // Replaces the tracker's entries, so a reference taken from Entry before a Load must not
        // be used after it. The loops here fetch their entries anew for each row.
        tracker.LoadAchievementDescriptions();
    }

    // An unknown id records a failure but still returns a usable object, so the test goes on to
    // its other checks instead of dereferencing null. The stand-by entry is static and shared by
    // all such calls, so anything written to it stays there.
    CAchievement &Entry(const std::string &id)
    {
        CAchievement *entry = tracker.GetAchievement(id);
        EXPECT_NE(entry, nullptr) << id;
        static CAchievement none;
        return entry ? *entry : none;
    }

    // Covers the main list only, in its stored order; the layout cards are held apart in
    // shipUnlocks.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (const CAchievement *entry : tracker.achievements) ids.push_back(entry->name_id);
        return ids;
    }

    AchievementTracker &tracker = AchievementTracker::Tracker;
};

// --- the document and the generated entries --------------------------------

TEST_F(Achievements, MainListHoldsTheDocumentThenVictoryAndQuestEntries)
{
    // The document's order is kept, and ACH_BURNING is expected although its element is called
    // <whatever>: the tag name of an entry is not looked at.
    std::vector<std::string> expected = {"ACH_SECTOR_5", "ACH_NO_DEATH", "ACH_BURNING",  "ACH_HARD_1",
                                         "ACH_FED_1",    "ACH_HARD_2",   "ACH_FED_2",    "ACH_HARD_3",
                                         "ACH_FED_3",    "ACH_MANTIS_1", "ACH_ODD",      "ACH_UNLOCK_ALL"};
    // Ships 0, 3 and 9 have no quest.
    for (int i = 0; i < 10; ++i) {
        // Each ship's victory is followed directly by its quest, rather than all victories coming
        // first. GetShipAchievements lists them in this same order.
        expected.push_back(std::string(SHIPS[i]) + "_VICTORY");
        if (i != 0 && i != 3 && i != 9) expected.push_back(std::string(SHIPS[i]) + "_QUEST");
    }
    EXPECT_EQ(Ids(), expected);
    // 12 entries from the document, then 10 victories and 7 quests. The three cards for each ship
    // in shipUnlocks are not part of this count.
    EXPECT_EQ(tracker.achievements.size(), 12u + 17u);
    for (const auto &cards : tracker.shipUnlocks) EXPECT_EQ(cards.size(), 3u);
}

TEST_F(Achievements, DocumentEntriesTakeTextsIconsAndDifficultyRule)
{
    // Of the spellings tried, only "1" turns multiDifficulty on; "2", "true", an empty element and
    // no element at all leave it off. The small icon's number is the entry's place among those of
    // its own ship, not in the document: ACH_HARD_2 is the sixth entry overall but the second of
    // its ship, so it gets S_2. Entries without a ship have no small icon.
    const struct {
        const char *id;
        bool nameLiteral;
        std::string nameData;
        bool multi;
        std::string mini;  // small icon when unlocked, "" for none
    } rows[] = {
        {"ACH_SECTOR_5", false, "t_sector", true, ""},
        {"ACH_NO_DEATH", true, "All home", false, ""},  // "2"
        {"ACH_BURNING", true, "Hot", false, ""},        // "true"
        {"ACH_HARD_1", true, "H1", false, "achievements/S_1_on.png"},
        {"ACH_HARD_2", true, "H2", false, "achievements/S_2_on.png"},  // empty element
        {"ACH_HARD_3", true, "H3", false, "achievements/S_3_on.png"},
        {"ACH_FED_1", true, "F1", false, "achievements/S_1_on.png"},
        {"ACH_FED_3", true, "F3", false, "achievements/S_3_on.png"},
    };
    for (const auto &r : rows) {
        const CAchievement &e = Entry(r.id);
        EXPECT_EQ(e.name.IsLiteral(), r.nameLiteral) << r.id;
        EXPECT_EQ(e.name.GetData(), r.nameData) << r.id;
        EXPECT_EQ(e.multiDifficulty, r.multi) << r.id;
        EXPECT_EQ(e.miniIcon.imageName, r.mini) << r.id;
        EXPECT_FALSE(e.unlocked) << r.id;
        EXPECT_EQ(e.dimension, 64) << r.id;
    }
    EXPECT_EQ(Entry("ACH_HARD_2").miniIconLocked.imageName, "achievements/S_2_off.png");
    EXPECT_EQ(Entry("ACH_NO_DEATH").description.GetData(), "t_nodeath");
    EXPECT_FALSE(Entry("ACH_NO_DEATH").description.IsLiteral());
    EXPECT_EQ(Entry("ACH_SECTOR_5").icon.imageName, "achievements/s5.png");
    EXPECT_EQ(Entry("ACH_SECTOR_5").lockImage.imageName, "customizeUI/box_lock_on.png");
    EXPECT_EQ(Entry("ACH_SECTOR_5").dotOn.imageName, "achievements/S_V_dot_on.png");
    // Compared by address: the entries share the tracker's outlines and overlays instead of owning
    // copies. Index 0 goes with the 64-pixel size and index 1 with the 32-pixel size, which is why
    // a victory entry, 32 pixels wide, has index 1 as its main outline.
    EXPECT_EQ(Entry("ACH_SECTOR_5").outline, tracker.achievementBox[0]);
    EXPECT_EQ(Entry("ACH_SECTOR_5").mini_outline, tracker.achievementBox[1]);
    EXPECT_EQ(Entry("ACH_SECTOR_5").lockOverlay, tracker.achievementOverlay[0]);
}

TEST_F(Achievements, GeneratedEntriesCarryTheShipClassAndFollowTheLanguage)
{
    const CAchievement &victory = Entry("PLAYER_SHIP_FED_VICTORY");
    EXPECT_EQ(victory.name.GetText(), "Class 4 won");
    EXPECT_EQ(victory.description.GetText(), "Win with the Class 4 (Class 4).");
    // The finished text is stored, not a text id, so a change in the dictionary does not show
    // until OnLanguageChange builds it again.
    EXPECT_TRUE(victory.name.IsLiteral());
    EXPECT_EQ(victory.ship, "PLAYER_SHIP_FED");
    EXPECT_TRUE(victory.multiDifficulty);
    EXPECT_EQ(victory.dimension, 32);
    EXPECT_EQ(victory.icon.imageName, "achievements/S_V_on.png");
    EXPECT_EQ(victory.miniIconLocked.imageName, "achievements/S_V_off.png");
    EXPECT_EQ(victory.outline, tracker.achievementBox[1]);
    EXPECT_EQ(victory.lockOverlay, tracker.achievementOverlay[1]);
    // -1 means never won with that layout. Zero could not serve for this, as it is a real
    // difficulty.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(victory.shipDifficulties[k], -1);

    const CAchievement &quest = Entry("PLAYER_SHIP_FED_QUEST");
    EXPECT_EQ(quest.name.GetText(), "Class 4 found");
    EXPECT_EQ(quest.ship, "");  // not bound to the ship's runs
    EXPECT_EQ(quest.icon.imageName, "achievements/S_Q_on.png");

    // Only the added line tells layouts B and C apart; the class name is layout A's for all three.
    // Taking it from the layout's own blueprint would give "Class 7_2" here.
    const struct {
        int layout;
        const char *header;
        const char *name;
    } cards[] = {{0, "Ship unlocked", "Class 7"},
                 {1, "Layout unlocked", "Class 7\nType B"},
                 {2, "Layout unlocked", "Class 7\nType C"}};
    for (const auto &c : cards) {
        const CAchievement *card = tracker.shipUnlocks[7][c.layout];
        EXPECT_EQ(card->header.GetText(), c.header);
        EXPECT_EQ(card->name.GetText(), c.name);
        EXPECT_EQ(card->icon.imageName, "achievements/lay7_1.png");  // layout A's for all three
        EXPECT_EQ(card->dimension, 64);
    }

    // Changes the dictionary in place of loading another language. Generated entries and cards
    // have to be rebuilt from it, while an entry from the document keeps its text id and needs no
    // rebuilding.
    Globals::Library.dictionary["victory_ach_title"] = "Sieg: \\1";
    Globals::Library.dictionary["type_b"] = "Typ B";
    tracker.OnLanguageChange();
    EXPECT_EQ(Entry("PLAYER_SHIP_FED_VICTORY").name.GetText(), "Sieg: Class 4");
    EXPECT_EQ(tracker.shipUnlocks[7][1]->name.GetText(), "Class 7\nTyp B");
    EXPECT_EQ(Entry("ACH_SECTOR_5").name.GetData(), "t_sector");
}

TEST_F(Achievements, DocumentRootRules)
{
    // Without "<Zarvel>" the text is wrapped, with a warning.
    Load("<a id=\"ACH_SCRAP\"><name>S</name><desc>S</desc><img>s.png</img></a>");
    EXPECT_TRUE(Logged("Warning: <Zarvel> not found in data/achievements.xml, adding wrapper tag"));
    EXPECT_NE(tracker.GetAchievement("ACH_SCRAP"), nullptr);
    // The 17 generated entries come from the ships and do not depend on what the document lists.
    EXPECT_EQ(tracker.achievements.size(), 1u + 17u);

    // A byte-order mark before the root is skipped.
    Load("\xEF\xBB\xBF<Zarvel><a id=\"ACH_SHIPS\"><name>S</name><desc>S</desc><img>s.png</img></a></Zarvel>");
    EXPECT_NE(tracker.GetAchievement("ACH_SHIPS"), nullptr);

    // An entry lacking a required part is left out.
    Load("<Zarvel><a id=\"ACH_SHIPS\"><name>S</name><desc>S</desc></a><a id=\"ACH_SCRAP\"><name>S</name>"
         "<desc>S</desc><img>s.png</img></a></Zarvel>");
    // Only the entry without <img> is dropped; reading goes on to the one after it. That ACH_SHIPS
    // was present after the previous Load also shows that a reload does not keep old entries.
    EXPECT_EQ(tracker.GetAchievement("ACH_SHIPS"), nullptr);
    EXPECT_NE(tracker.GetAchievement("ACH_SCRAP"), nullptr);

    // Without this the search below would also run over messages from the earlier loads.
    logged.clear();
    // The text does contain "<Zarvel>", so no wrapper is added, yet the root is another element.
    // That is an error rather than a case to repair, and it leaves the tracker wholly empty: no
    // generated entries, no cards and no outlines.
    Load("<Other><Zarvel></Zarvel></Other>");
    EXPECT_TRUE(Logged("Error: Root node of data/achievements.xml is not <Zarvel>"));
    EXPECT_TRUE(tracker.achievements.empty());
    for (const auto &cards : tracker.shipUnlocks) EXPECT_TRUE(cards.empty());
    EXPECT_EQ(tracker.achievementBox[0], nullptr);
    // Nothing to award, nothing to crash on.
    tracker.SetAchievement("ACH_SCRAP", false, true);
    tracker.ForceUnlock("ACH_SCRAP", 1, 0);
    EXPECT_TRUE(storeCalls.empty());
}

// Code indexes the table by enumerator, so each record's number has to equal its position. The
// rows compare the texts at both ends and at some places between; the loop at the end covers the
// position of every record.
TEST_F(Achievements, StoreTableListsTheFiftyOneIdentifiersInOrder)
{
    const struct {
        int number;
        const char *id;
    } rows[] = {{ACH_SECTOR_5, "ACH_SECTOR_5"},
                {ACH_UNLOCK_ALL, "ACH_UNLOCK_ALL"},
                {ACH_SUFFOCATE, "ACH_SUFFOCATE"},
                {ACH_STEALTH_TACTICAL, "ACH_STEALTH_TACTICAL"},
                {ACH_FED_UPGRADE, "ACH_FED_UPGRADE"},
                {ACH_LANIUS_OXYGEN, "ACH_LANIUS_OXYGEN"}};
    EXPECT_EQ(ACHIEVEMENT_COUNT, 51);
    EXPECT_EQ(ACH_LANIUS_OXYGEN, 50);
    for (const auto &r : rows) {
        const StoreAchievement_t &record = g_StoreAchievements[r.number];
        EXPECT_EQ(record.m_eAchievementID, r.number);
        EXPECT_STREQ(record.m_pchAchievementID, r.id);
        EXPECT_STREQ(record.m_rgchName, r.id);
        EXPECT_STREQ(record.m_rgchDescription, "");
        EXPECT_FALSE(record.m_bAchieved);
        EXPECT_EQ(record.m_iIconImage, 0);
    }
    for (int i = 0; i < ACHIEVEMENT_COUNT; ++i) EXPECT_EQ(g_StoreAchievements[i].m_eAchievementID, i);
}

TEST_F(Achievements, Lookups)
{
    // The marker is the layout index: the bare name gives 0, "_2" gives 1, "_3" gives 2, and
    // anything else gives -1, including "_4" and another ship's name. Two empty names are equal
    // and so give 0, which means a result of 0 does not by itself prove that a ship was named.
    const struct {
        const char *base, *name;
        int marker;
    } markers[] = {{"PLAYER_SHIP_ROCK", "PLAYER_SHIP_ROCK", 0},   {"PLAYER_SHIP_ROCK", "PLAYER_SHIP_ROCK_2", 1},
                   {"PLAYER_SHIP_ROCK", "PLAYER_SHIP_ROCK_3", 2}, {"PLAYER_SHIP_ROCK", "PLAYER_SHIP_ROCK_4", -1},
                   {"PLAYER_SHIP_ROCK", "PLAYER_SHIP_FED", -1},   {"", "", 0},
                   {"", "PLAYER_SHIP_ROCK", -1}};
    for (const auto &m : markers) EXPECT_EQ(AchievementTracker::GetShipMarker(m.base, m.name), m.marker) << m.name;

    auto ids = [](const std::vector<CAchievement *> &list) {
        std::vector<std::string> out;
        for (const CAchievement *e : list) out.push_back(e->name_id);
        return out;
    };
    // Any layout's name leads to the whole ship's list. The quest belongs to it although its ship
    // field is empty, so a filter on that field alone would lose it. The first three places are
    // the ones that count towards layout B.
    const std::vector<std::string> fed = {"ACH_FED_1", "ACH_FED_2", "ACH_FED_3", "PLAYER_SHIP_FED_VICTORY",
                                          "PLAYER_SHIP_FED_QUEST"};
    EXPECT_EQ(ids(tracker.GetShipAchievements("PLAYER_SHIP_FED")), fed);
    EXPECT_EQ(ids(tracker.GetShipAchievements("PLAYER_SHIP_FED_3")), fed);
    EXPECT_EQ(ids(tracker.GetShipAchievements("PLAYER_SHIP_HARD_2")),
              (std::vector<std::string>{"ACH_HARD_1", "ACH_HARD_2", "ACH_HARD_3", "PLAYER_SHIP_HARD_VICTORY"}));
    EXPECT_EQ(tracker.GetAchievement("ACH_NOPE"), nullptr);
}

// --- awards -------------------------------------------------------------------

TEST_F(Achievements, AwardByDifficultyShipAndLayout)
{
    // -2 can stand for "do not check" because the records themselves hold only -1 or a difficulty
    // from 0 upwards.
    const std::array<int, 3> SAME = {-2, -2, -2};  // not looked at
    // The rule the rows spell out: a plain entry is awarded once; a multi-difficulty one again on
    // a higher difficulty than recorded; a victory by the record of the layout flown. With layout
    // A won on 2 and layout C flown on 0, C's record is -1, so the award counts and the entry's
    // difficulty drops from 2 to 0. A bound entry also needs its own ship to be flown, in any
    // layout.
    const struct {
        const char *what;
        const char *id;
        int difficulty;
        const char *flown;
        std::function<void(CAchievement &)> before;
        bool noPopup, send, popups;
        // expected
        bool awarded;  // unlocked now, marked new, queued (when shown)
        int recorded;  // the entry's difficulty afterwards
        std::array<int, 3> layouts;
        bool card;
    } rows[] = {
        {"first award", "ACH_NO_DEATH", 1, "", [](CAchievement &) {}, false, true, true, true, 1, SAME, true},
        {"again on the same difficulty", "ACH_NO_DEATH", 1, "",
         [](CAchievement &e) { e.unlocked = true, e.difficulty = 1; }, false, true, true, false, 1, SAME, false},
        {"single-difficulty on a higher one", "ACH_NO_DEATH", 2, "",
         [](CAchievement &e) { e.unlocked = true, e.difficulty = 0; }, false, true, true, false, 0, SAME, false},
        {"multi-difficulty on a higher one", "ACH_SECTOR_5", 2, "",
         [](CAchievement &e) { e.unlocked = true, e.difficulty = 0; }, false, true, true, true, 2, SAME, true},
        {"multi-difficulty on a lower one", "ACH_SECTOR_5", 1, "",
         [](CAchievement &e) { e.unlocked = true, e.difficulty = 2; }, false, true, true, false, 2, SAME, false},
        {"bound to another ship", "ACH_HARD_1", 0, "PLAYER_SHIP_STEALTH", [](CAchievement &) {}, false, true, true,
         false, 0, SAME, false},
        {"bound, nothing flown", "ACH_HARD_1", 0, "", [](CAchievement &) {}, false, true, true, false, 0, SAME, false},
        {"bound, layout B flown", "ACH_HARD_1", 1, "PLAYER_SHIP_HARD_2", [](CAchievement &) {}, false, true, true,
         true, 1, SAME, true},
        {"bound, layout C flown", "ACH_HARD_1", 0, "PLAYER_SHIP_HARD_3", [](CAchievement &) {}, false, true, true,
         true, 0, SAME, true},
        {"victory with layout B", "PLAYER_SHIP_MANTIS_VICTORY", 1, "PLAYER_SHIP_MANTIS_2", [](CAchievement &) {},
         false, true, true, true, 1, {-1, 1, -1}, true},
        {"victory with layout B lower than before", "PLAYER_SHIP_MANTIS_VICTORY", 1, "PLAYER_SHIP_MANTIS_2",
         [](CAchievement &e) { e.unlocked = true, e.difficulty = 2, e.shipDifficulties[1] = 2; }, false, true, true,
         false, 2, {-1, 2, -1}, false},
        // The layout's own record decides, though the entry's last award was
        // on a lower difficulty.
        {"victory with a layout already won on this difficulty", "PLAYER_SHIP_MANTIS_VICTORY", 1,
         "PLAYER_SHIP_MANTIS", [](CAchievement &e) { e.unlocked = true, e.difficulty = 0, e.shipDifficulties[0] = 1; },
         false, true, true, false, 0, {1, -1, -1}, false},
        {"victory with a new layout on a lower difficulty", "PLAYER_SHIP_MANTIS_VICTORY", 0, "PLAYER_SHIP_MANTIS_3",
         [](CAchievement &e) { e.unlocked = true, e.difficulty = 2, e.shipDifficulties[0] = 2; }, false, true, true,
         true, 0, {2, -1, 0}, true},
        {"victory of a ship not flown", "PLAYER_SHIP_FED_VICTORY", 2, "PLAYER_SHIP_MANTIS", [](CAchievement &) {},
         false, true, true, false, 0, {-1, -1, -1}, false},
        {"no pop-up asked", "ACH_BURNING", 0, "", [](CAchievement &) {}, true, true, true, true, 0, SAME, false},
        {"pop-ups switched off", "ACH_BURNING", 2, "", [](CAchievement &) {}, false, true, false, true, 2, SAME, false},
        {"not sent to the store", "ACH_BURNING", 0, "", [](CAchievement &) {}, false, false, true, true, 0, SAME, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from untouched entries; otherwise an award from an earlier row would
        // decide a later one. The entry is looked up only afterwards, since loading replaces it.
        Load(DOCUMENT);
        storeCalls.clear();
        CAchievement &e = Entry(r.id);
        r.before(e);
        // Has to be taken before the call: a refused award must leave an entry that was already
        // unlocked as it was, so the flag alone does not tell whether this call awarded anything.
        const bool wasUnlocked = e.unlocked;
        Settings::settings.difficulty = r.difficulty;
        Settings::settings.achPopups = r.popups;
        tracker.currentShip = r.flown;
        tracker.SetAchievement(r.id, r.noPopup, r.send);
        EXPECT_EQ(e.unlocked, r.awarded || wasUnlocked);
        // This flag does separate the two cases, as it is set by a new award alone and stays off
        // when the call is refused.
        EXPECT_EQ(e.newAchievement, r.awarded);
        EXPECT_EQ(e.difficulty, r.recorded);
        for (int k = 0; k < 3; ++k) {
            if (r.layouts[k] != -2) EXPECT_EQ(e.shipDifficulties[k], r.layouts[k]) << k;
        }
        // Layout cards an award brings along are the unlock tests' concern.
        std::vector<CAchievement *> achievementCards;
        // Keeps only cards whose entry is in the main list, compared by address, so a ship or
        // layout card in the same queue does not disturb the comparison.
        for (CAchievement *card : tracker.recentlyUnlocked) {
            if (std::find(tracker.achievements.begin(), tracker.achievements.end(), card) != tracker.achievements.end())
                achievementCards.push_back(card);
        }
        EXPECT_EQ(achievementCards, r.card ? std::vector<CAchievement *>{&e} : std::vector<CAchievement *>{});
        // Switching pop-ups off or asking for none must not hold back the store call; only a
        // refused award or send being false does.
        EXPECT_EQ(storeCalls, r.awarded && r.send ? std::vector<std::string>{std::string("set ") + r.id}
                                                  : std::vector<std::string>{});
    }
}

TEST_F(Achievements, VictoryGoesToTheBaseShipOfTheLayoutFlown)
{
    // The rows use different entries and the highest difficulty in use here, so none needs a
    // reload: each layout's record is still -1 when its victory is set.
    Settings::settings.difficulty = 2;
    const struct {
        const char *flown;
        const char *entry;
        int layout;
    } rows[] = {{"PLAYER_SHIP_MANTIS_2", "PLAYER_SHIP_MANTIS_VICTORY", 1},
                {"PLAYER_SHIP_ROCK_3", "PLAYER_SHIP_ROCK_VICTORY", 2},
                {"PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_VICTORY", 0}};
    for (const auto &r : rows) {
        storeCalls.clear();
        tracker.currentShip = r.flown;
        tracker.SetVictoryAchievement();
        EXPECT_EQ(Entry(r.entry).shipDifficulties[r.layout], 2) << r.flown;
        EXPECT_EQ(storeCalls, std::vector<std::string>{std::string("set ") + r.entry});
    }
    // A name that is no ship: nothing.
    storeCalls.clear();
    // The "_2" ending alone is not enough; what is left after removing it has to be a player ship.
    tracker.currentShip = "DRONE_2";
    tracker.SetVictoryAchievement();
    EXPECT_TRUE(storeCalls.empty());
}

TEST_F(Achievements, SeveralAwardsQueueTheirCardsInOrder)
{
    tracker.currentShip = "PLAYER_SHIP_FED";
    // The second ACH_BURNING is on the same difficulty, so it adds neither a card nor a store
    // call. The ship is set because ACH_FED_2 is bound to it. With just one of that ship's first
    // three earned, no layout card joins the queue.
    for (const char *id : {"ACH_BURNING", "ACH_FED_2", "ACH_BURNING", "ACH_SECTOR_5"}) {
        tracker.SetAchievement(id, false, true);
    }
    EXPECT_EQ(tracker.recentlyUnlocked,
              (std::vector<CAchievement *>{&Entry("ACH_BURNING"), &Entry("ACH_FED_2"), &Entry("ACH_SECTOR_5")}));
    EXPECT_EQ(storeCalls, (std::vector<std::string>{"set ACH_BURNING", "set ACH_FED_2", "set ACH_SECTOR_5"}));

    // A new run clears the marks and the flags, not the awards.
    tracker.SetFlag("nebula");
    // Ends the marks of the last run as well as its flags. newAchievement means "earned in this
    // run", whereas unlocked belongs to the profile and has to survive.
    tracker.ResetFlags();
    EXPECT_TRUE(tracker.gameFlags.empty());
    for (const CAchievement *e : tracker.achievements) EXPECT_FALSE(e->newAchievement) << e->name_id;
    EXPECT_TRUE(Entry("ACH_FED_2").unlocked);
}

TEST_F(Achievements, ForceUnlockRestoresSilently)
{
    // The arguments are id, difficulty and layout. Unlike SetAchievement, this never lowers the
    // entry's difficulty, and it needs no matching ship in flight.
    tracker.ForceUnlock("ACH_SECTOR_5", 2, 0);
    tracker.ForceUnlock("ACH_SECTOR_5", 1, 0);  // the higher difficulty stays
    tracker.ForceUnlock("PLAYER_SHIP_ROCK_VICTORY", 1, 2);
    tracker.ForceUnlock("PLAYER_SHIP_ROCK_VICTORY", 0, 1);
    tracker.ForceUnlock("ACH_NOPE", 1, 0);
    EXPECT_TRUE(Entry("ACH_SECTOR_5").unlocked);
    EXPECT_EQ(Entry("ACH_SECTOR_5").difficulty, 2);
    const CAchievement &rock = Entry("PLAYER_SHIP_ROCK_VICTORY");
    EXPECT_EQ(rock.difficulty, 1);
    // Each layout keeps its own record: the first call wrote 1 to layout C, the second 0 to layout
    // B, and layout A was never won. The entry's difficulty stays at 1, the higher of the two.
    EXPECT_EQ(std::vector<int>(rock.shipDifficulties, rock.shipDifficulties + 3), (std::vector<int>{-1, 0, 1}));
    EXPECT_FALSE(rock.newAchievement);
    EXPECT_TRUE(tracker.recentlyUnlocked.empty());
    // The store is asked on every call, even when the difficulty does not rise, but not for the
    // unknown id.
    EXPECT_EQ(storeCalls, (std::vector<std::string>{"set ACH_SECTOR_5", "set ACH_SECTOR_5",
                                                    "set PLAYER_SHIP_ROCK_VICTORY", "set PLAYER_SHIP_ROCK_VICTORY"}));

    tracker.WipeProfile();
    for (const CAchievement *e : tracker.achievements) {
        EXPECT_FALSE(e->unlocked) << e->name_id;
        EXPECT_EQ(e->shipDifficulties[2], -1) << e->name_id;
    }
    // A wipe leaves the old difficulty in place, so that number says nothing unless unlocked is
    // also true.
    EXPECT_EQ(Entry("ACH_SECTOR_5").difficulty, 2);  // kept
}

// --- unlocks ------------------------------------------------------------------

TEST_F(Achievements, TwoOfAShipsFirstThreeUnlockItsLayoutB)
{
    // Any two of the three will do. Only the places one to three count, so a victory or quest
    // neither reaches the number by itself nor makes up for a lacking one.
    const struct {
        std::vector<const char *> earned;
        bool layoutB;
    } rows[] = {
        {{"ACH_FED_1"}, false},
        {{"ACH_FED_1", "ACH_FED_3"}, true},
        {{"ACH_FED_2", "ACH_FED_3"}, true},
        // Victory and quest come fourth and fifth.
        {{"PLAYER_SHIP_FED_VICTORY", "PLAYER_SHIP_FED_QUEST"}, false},
        {{"ACH_FED_1", "PLAYER_SHIP_FED_VICTORY"}, false},
    };
    for (const auto &r : rows) {
        Load(DOCUMENT);
        LockAllLayouts();
        tracker.currentShip = "PLAYER_SHIP_FED";
        for (const char *id : r.earned) tracker.SetAchievement(id, false, true);
        EXPECT_EQ(ScoreKeeper::Keeper.GetShipUnlocked(4, 1), r.layoutB) << r.earned.size() << r.earned[0];
    }
    // Restored from the profile, the same rule.
    Load(DOCUMENT);
    LockAllLayouts();
    tracker.ForceUnlock("ACH_FED_1", 0, 0);
    tracker.ForceUnlock("ACH_FED_2", 0, 0);
    EXPECT_TRUE(ScoreKeeper::Keeper.GetShipUnlocked(4, 1));
}

TEST_F(Achievements, AVictoryUnlocksTheNextShipOfTheChain)
{
    // The index is the ship that won, the value the ship it brings, -1 for none. Followed from
    // ship 3 the chain runs 3, 4, 7, 2, 5, 6, 1 and ends there.
    const int next[10] = {-1, -1, 5, 4, 7, 6, 1, 2, -1, -1};
    for (int ship = 0; ship < 10; ++ship) {
        // The entries are not reloaded, so the victories of earlier rounds stay recorded.
        // Expecting a single layout therefore also shows that only the victory just given opens a
        // ship. Locking everything keeps the number of ships below the five that would bring ship
        // 9.
        LockAllLayouts();
        tracker.ForceUnlock(std::string(SHIPS[ship]) + "_VICTORY", 0, 0);
        std::set<std::pair<int, int>> expected;
        if (next[ship] != -1) expected.insert({next[ship], 0});
        EXPECT_EQ(UnlockedLayouts(), expected) << ship;
    }
}

// Unlocks earned in play show their cards, restored ones stay silent; the
// fifth ship brings ship 9 first, and once all ten are in every unlock
// awards ACH_UNLOCK_ALL.
TEST_F(Achievements, UnlockCascadesAndTheirCards)
{
    tracker.currentShip = "PLAYER_SHIP_FED";
    tracker.SetAchievement("ACH_FED_1", false, true);
    tracker.SetAchievement("ACH_FED_3", false, true);
    // The pairs are ship number and layout: the second achievement of ship 4 opens its layout B,
    // and one card announces it.
    EXPECT_EQ(layout_cards::Queued(), (std::vector<std::pair<int, int>>{{4, 1}}));

    Load(DOCUMENT);
    LockAllLayouts();
    layout_cards::ClearQueue();
    tracker.ForceUnlock("ACH_FED_1", 0, 0);
    tracker.ForceUnlock("ACH_FED_2", 0, 0);
    EXPECT_TRUE(ScoreKeeper::Keeper.GetShipUnlocked(4, 1));
    EXPECT_TRUE(layout_cards::Queued().empty());

    // Four ships in: the victory of ship 3 brings ship 4 as the fifth.
    Load(DOCUMENT);
    LockAllLayouts();
    // Brings in four ships as a starting point. The queue is emptied afterwards so that only cards
    // from the victory itself are compared.
    for (int ship : {0, 1, 2, 3}) ScoreKeeper::Keeper.UnlockShip(ship, 0, false, true);
    layout_cards::ClearQueue();
    tracker.currentShip = "PLAYER_SHIP_CIRCLE";
    tracker.SetVictoryAchievement();
    // Ship 9 comes first because reaching five ships brings it along while ship 4 is still being
    // unlocked; ship 4's own card is queued after that.
    EXPECT_EQ(layout_cards::Queued(), (std::vector<std::pair<int, int>>{{9, 0}, {4, 0}}));
    EXPECT_EQ(UnlockedLayouts(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 0}}));

    // Nine ships in: the tenth awards ACH_UNLOCK_ALL, and so does a later
    // layout.
    Load(DOCUMENT);
    LockAllLayouts();
    // All ships but number 7, the one that ship 4's victory brings. Nine are not enough for
    // ACH_UNLOCK_ALL, so the award below has to come from the tenth.
    for (int ship : {0, 1, 2, 3, 4, 5, 6, 8, 9}) ScoreKeeper::Keeper.UnlockShip(ship, 0, false, true);
    storeCalls.clear();
    tracker.currentShip = "PLAYER_SHIP_FED";
    tracker.SetVictoryAchievement();  // ship 4's victory brings ship 7
    EXPECT_TRUE(ScoreKeeper::Keeper.GetShipUnlocked(7, 0));
    // The victory reaches the store before the ship it opens, so the award for all ships follows
    // it.
    EXPECT_EQ(storeCalls, (std::vector<std::string>{"set PLAYER_SHIP_FED_VICTORY", "set ACH_UNLOCK_ALL"}));
    EXPECT_TRUE(Entry("ACH_UNLOCK_ALL").unlocked);
}

TEST_F(Achievements, AShipNameOfNoPlayerShipUnlocksNothing)
{
    // The name equals the entry's own ship field, so the award itself goes through. What is tested
    // is the step after it, where no ship number can be found for that name.
    tracker.currentShip = "NOT_A_SHIP";
    tracker.SetAchievement("ACH_ODD", false, true);
    tracker.ForceUnlock("ACH_ODD", 1, 0);
    EXPECT_TRUE(Entry("ACH_ODD").unlocked);
    EXPECT_TRUE(UnlockedLayouts().empty());
    // Numbers on both sides of the valid range 0 to 9, with 10 as the first one past the end, have
    // to be ignored rather than used as an index.
    for (int id : {-1, 10, 12, 1000}) tracker.CheckShipAchievements(id, false);
    EXPECT_TRUE(UnlockedLayouts().empty());
}

TEST_F(Achievements, CrystalShipNeedsLayoutAAndBVictoriesOfTheFirstEightShips)
{
    // Needed are 8 ships times 2 layouts, 16 victories in all. The last row gives 15 of them on a
    // high difficulty, which does not make up for the lacking one; in the row that succeeds,
    // difficulty 0 is enough. The lambdas capture nothing and so go through the global tracker.
    const struct {
        const char *what;
        std::function<void()> wins;
        bool unlocks;
    } rows[] = {
        {"none", [] {}, false},
        {"all layout A only",
         [] {
             for (int i = 0; i < 8; ++i) AchievementTracker::Tracker.ForceUnlock(std::string(SHIPS[i]) + "_VICTORY", 0, 0);
         },
         false},
        {"A and B of all eight, C and ships 8 and 9 not needed",
         [] {
             for (int i = 0; i < 8; ++i) {
                 for (int j = 0; j < 2; ++j)
                     AchievementTracker::Tracker.ForceUnlock(std::string(SHIPS[i]) + "_VICTORY", 0, j);
             }
         },
         true},
        {"one ship's B missing",
         [] {
             for (int i = 0; i < 8; ++i) {
                 for (int j = 0; j < (i == 5 ? 1 : 2); ++j)
                     AchievementTracker::Tracker.ForceUnlock(std::string(SHIPS[i]) + "_VICTORY", 2, j);
             }
         },
         false},
    };
    for (const auto &r : rows) {
        Load(DOCUMENT);
        // Run after the reload, since the victories are recorded in the entries and would be lost
        // with the old ones.
        r.wins();
        EXPECT_EQ(tracker.CheckCrystalUnlock(), r.unlocks) << r.what;
    }
}

TEST_F(Achievements, ClearingOnlineAchievementsAsksTheStore)
{
    // Marks two records as achieved at the store. ClearOnlineAchievements asks only for marked
    // records and goes in table order, while ClearOnlineAchievement passes on the id it is given
    // without needing a mark.
    g_StoreAchievements[ACH_SHIPS].m_bAchieved = true;
    g_StoreAchievements[ACH_BURNING].m_bAchieved = true;
    tracker.ClearOnlineAchievement("ACH_X");
    tracker.ClearOnlineAchievements();
    // Put back before the check, since the table is global and the store table test expects every
    // mark it looks at to be off.
    g_StoreAchievements[ACH_SHIPS].m_bAchieved = false;
    g_StoreAchievements[ACH_BURNING].m_bAchieved = false;
    EXPECT_EQ(storeCalls, (std::vector<std::string>{"clear ACH_X", "clear ACH_SHIPS", "clear ACH_BURNING"}));
    EXPECT_FALSE(tracker.IsReadyToSync());
}

// --- the profile's achievement block ------------------------------------------

TEST_F(Achievements, ProfileBlockBytes)
{
    // Nothing earned still writes a count, so a reader always finds the block.
    EXPECT_EQ(Written([&](int f) { tracker.SaveProfile(f); }), Int(0));

    // The unlocks are made in another order than the list's, so the expected bytes show that
    // saving follows the list and not the time of the award.
    tracker.ForceUnlock("ACH_NO_DEATH", 1, 0);
    tracker.ForceUnlock("PLAYER_SHIP_FED_VICTORY", 2, 1);
    tracker.ForceUnlock("ACH_SECTOR_5", 2, 0);
    tracker.ForceUnlock("PLAYER_SHIP_FED_QUEST", 1, 0);
    // List order; victory records carry the three layouts.
    const Bytes expected = Int(4) + Str("ACH_SECTOR_5") + Int(2) + Str("ACH_NO_DEATH") + Int(1) +
                           Str("PLAYER_SHIP_FED_VICTORY") + Int(2) + Int(-1) + Int(2) + Int(-1) +
                           Str("PLAYER_SHIP_FED_QUEST") + Int(1);
    // Locked entries take no space: four of the 29 are written. Only the victory carries three
    // more integers, -1, 2, -1, for layout B won on difficulty 2; the quest has none, although it
    // is generated too.
    const Bytes saved = Written([&](int f) { tracker.SaveProfile(f); });
    EXPECT_EQ(saved, expected);

    // Read back into fresh entries, then written again: the same bytes.
    Load(DOCUMENT);
    // The block does not hold its own version; the caller passes it in. Saving again from fresh
    // entries proves that nothing was lost on the way in.
    EXPECT_FALSE(Read(saved, [&](int f) { tracker.LoadProfile(f, 9); }));
    EXPECT_EQ(Written([&](int f) { tracker.SaveProfile(f); }), expected);
}

TEST_F(Achievements, ProfileBlockOfEachVersion)
{
    const Bytes victory = Str("PLAYER_SHIP_ROCK_VICTORY") + Int(1);
    // Up to version 6 a victory is read but not credited, as there is no record of each layout.
    // Version 6 has one extra integer, which is consumed and dropped. From version 7 on, three
    // layout records follow the difficulty and the victory counts.
    const struct {
        int version;
        Bytes extra;  // after the victory record's difficulty
        std::array<int, 3> layouts;
        bool victoryUnlocked;
    } rows[] = {
        {4, "", {-1, -1, -1}, false},
        {5, "", {-1, -1, -1}, false},
        {6, Int(2), {-1, -1, -1}, false},
        {7, Int(0) + Int(-1) + Int(2), {0, -1, 2}, true},
        {9, Int(-1) + Int(1) + Int(-1), {-1, 1, -1}, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.version);
        Load(DOCUMENT);
        // ACH_GONE matches no entry; its record still has to be read to the end so that the fields
        // after it are found in the right place.
        const Bytes block = Int(3) + Str("ACH_BURNING") + Int(2) + victory + r.extra + Str("ACH_GONE") + Int(1) +
                            Int(77);  // the next field of the profile
        // A marker for the read position: taking one integer too few or too many in any version
        // would make the next read return something other than 77.
        int next = 0;
        EXPECT_FALSE(Read(block, [&](int f) {
            tracker.LoadProfile(f, r.version);
            next = FileHelper::readInteger(f);
        }));
        EXPECT_EQ(next, 77);
        EXPECT_TRUE(Entry("ACH_BURNING").unlocked);
        EXPECT_EQ(Entry("ACH_BURNING").difficulty, 2);
        const CAchievement &rock = Entry("PLAYER_SHIP_ROCK_VICTORY");
        EXPECT_EQ(rock.unlocked, r.victoryUnlocked);
        EXPECT_EQ(std::vector<int>(rock.shipDifficulties, rock.shipDifficulties + 3),
                  std::vector<int>(r.layouts.begin(), r.layouts.end()));
    }
}

TEST_F(Achievements, DamagedProfileBlockKeepsWholeRecords)
{
    const Bytes whole = Int(2) + Str("ACH_BURNING") + Int(1) + Str("PLAYER_SHIP_ROCK_VICTORY") + Int(1) + Int(2) +
                        Int(-1) + Int(-1);
    // Cuts the block at every byte but never hands over all of it, so the victory is incomplete in
    // each round. The first record is whole from byte 23 on: 4 for the count, 4 for the name's
    // length, 11 for the name and 4 for the difficulty.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Load(DOCUMENT);
        Read(whole.substr(0, cut), [&](int f) { tracker.LoadProfile(f, 9); });
        // The first record counts only once its difficulty is read; the
        // victory only with all three layouts.
        EXPECT_EQ(Entry("ACH_BURNING").unlocked, cut >= 4 + 4 + 11 + 4) << cut;
        EXPECT_FALSE(Entry("PLAYER_SHIP_ROCK_VICTORY").unlocked) << cut;
    }
    // A count far beyond the bytes: no endless loop, no large allocation.
    for (int count : {0x7fffffff, 1000000}) {
        // The count promises far more records than follow. Reading has to stop once the file is
        // found damaged, keeping the one record that was complete.
        Load(DOCUMENT);
        EXPECT_TRUE(Read(Int(count) + Str("ACH_BURNING") + Int(1), [&](int f) { tracker.LoadProfile(f, 9); }));
        EXPECT_TRUE(Entry("ACH_BURNING").unlocked);
    }
    Load(DOCUMENT);
    // A name length of about a billion with three bytes behind it: the length has to be checked
    // against the file before it is used.
    EXPECT_TRUE(Read(Int(1) + Int(0x40000000) + "ACH", [&](int f) { tracker.LoadProfile(f, 9); }));
    // A negative count means no records and is not treated as damage, so the valid record behind
    // it is left unread.
    EXPECT_FALSE(Read(Int(-5) + Str("ACH_BURNING") + Int(1), [&](int f) { tracker.LoadProfile(f, 9); }));
    EXPECT_FALSE(Entry("ACH_BURNING").unlocked);
}

// --- run flags ----------------------------------------------------------------

TEST_F(Achievements, FlagsCountUpAndReadersNeverInsert)
{
    for (int i = 0; i < 3; ++i) tracker.SetFlag("nebula");
    EXPECT_EQ(tracker.GetFlagValue("nebula"), 3);
    EXPECT_TRUE(tracker.GetFlag("nebula"));
    EXPECT_FALSE(tracker.GetFlag("never"));
    EXPECT_EQ(tracker.GetFlagValue("also_never"), 0);
    // The two questions about unknown flags must not add entries: saving writes every flag in the
    // map, so a mere read would change the bytes of the save.
    EXPECT_EQ(tracker.gameFlags.size(), 1u);
    // An entry that is present with value 0 reads the same as one that is absent.
    tracker.gameFlags["zeroed"] = 0;
    EXPECT_FALSE(tracker.GetFlag("zeroed"));
}

TEST_F(Achievements, FlagBlockBytesInNameOrder)
{
    EXPECT_EQ(Written([&](int f) { tracker.SaveGame(f); }), Int(0));
    // The calls are mixed so that neither the order of first use nor the counts match the order of
    // the block: fired_shot reaches 1 + 4 = 5 and used_drone 2, yet Z_upper comes first, as 'Z'
    // (5A) sorts before 'f' (66).
    tracker.SetFlag("used_drone");
    tracker.SetFlag("fired_shot");
    tracker.SetFlag("used_drone");
    for (int i = 0; i < 4; ++i) tracker.SetFlag("fired_shot");
    tracker.SetFlag("Z_upper");  // byte order: capitals first
    tracker.GetFlag("never");
    const Bytes expected =
        Int(3) + Str("Z_upper") + Int(1) + Str("fired_shot") + Int(5) + Str("used_drone") + Int(2);
    const Bytes saved = Written([&](int f) { tracker.SaveGame(f); });
    EXPECT_EQ(saved, expected);

    // Emptied first, so that the flags written next can only have come from the loaded block.
    tracker.ResetFlags();
    EXPECT_FALSE(Read(saved, [&](int f) { tracker.LoadGame(f); }));
    EXPECT_EQ(Written([&](int f) { tracker.SaveGame(f); }), expected);
}

TEST_F(Achievements, LoadingARunReplacesTheFlagsAndNewMarks)
{
    // In each row the flags must equal the block's content exactly, even when that is nothing. Of
    // a cut block the whole pairs are kept: "a" stays with its 1, while "b" has lost its value and
    // is not entered.
    const struct {
        const char *what;
        Bytes block;
        std::map<std::string, int32_t> flags;
        bool damaged;
    } rows[] = {
        {"a block", Int(1) + Str("lost_crew") + Int(3), {{"lost_crew", 3}}, false},
        {"count 0", Int(0) + Str("lost_crew") + Int(3), {}, false},
        {"negative count", Int(-1) + Str("lost_crew") + Int(3), {}, false},
        {"cut in the second pair", Int(2) + Str("a") + Int(1) + Str("b"), {{"a", 1}}, true},
        {"a length past the end", Int(1) + Int(0x7fffffff) + "abc", {}, true},
    };
    for (const auto &r : rows) {
        // Set again for every row, since the previous load has removed it. If it turned up in the
        // comparison, loading would be adding to the live run's flags instead of replacing them.
        tracker.SetFlag("used_missile");  // the live run's, not the loaded one's
        Entry("ACH_BURNING").newAchievement = true;
        EXPECT_EQ(Read(r.block, [&](int f) { tracker.LoadGame(f); }), r.damaged) << r.what;
        EXPECT_EQ(tracker.gameFlags, r.flags) << r.what;
        EXPECT_FALSE(Entry("ACH_BURNING").newAchievement) << r.what;
    }
}

// --- the eighth sector --------------------------------------------------------

TEST_F(Achievements, SectorEightAwardsFollowTheFlags)
{
    // A document with just the entries SetSectorEight can award, none bound to a ship, so no ship
    // has to be flown and only the flags decide.
    Load("<Zarvel>"
         "<a id=\"ACH_SECTOR_8\"><name>x</name><desc>x</desc><img>x</img></a>"
         "<a id=\"ACH_LANIUS_OXYGEN\"><name>x</name><desc>x</desc><img>x</img></a>"
         "<a id=\"ACH_NO_MISSILES\"><name>x</name><desc>x</desc><img>x</img></a>"
         "<a id=\"ACH_NO_DRONES\"><name>x</name><desc>x</desc><img>x</img></a>"
         "<a id=\"ACH_NO_BUYING\"><name>x</name><desc>x</desc><img>x</img></a>"
         "<a id=\"ACH_NO_DEATH\"><name>x</name><desc>x</desc><img>x</img></a>"
         "<a id=\"ACH_STEALTH_TACTICAL\"><name>x</name><desc>x</desc><img>x</img></a>"
         "</Zarvel>");
    // The awards are listed in the order they are made. A flag with value 0 blocks nothing, and
    // fired_shot has no say here. With used_drone and lost_crew raised, exactly ACH_NO_DRONES and
    // ACH_NO_DEATH drop out; with all six raised, only ACH_SECTOR_8 is left.
    const struct {
        std::map<std::string, int32_t> flags;
        std::vector<std::string> awarded;
    } rows[] = {
        {{},
         {"set ACH_SECTOR_8", "set ACH_LANIUS_OXYGEN", "set ACH_NO_MISSILES", "set ACH_NO_DRONES",
          "set ACH_NO_BUYING", "set ACH_NO_DEATH", "set ACH_STEALTH_TACTICAL"}},
        {{{"higho2", 0}, {"used_missile", 0}, {"fired_shot", 9}},
         {"set ACH_SECTOR_8", "set ACH_LANIUS_OXYGEN", "set ACH_NO_MISSILES", "set ACH_NO_DRONES",
          "set ACH_NO_BUYING", "set ACH_NO_DEATH", "set ACH_STEALTH_TACTICAL"}},
        {{{"higho2", 1}, {"used_missile", 2}, {"used_drone", 1}, {"store_purchase", 1}, {"lost_crew", 1},
          {"env_danger", 4}},
         {"set ACH_SECTOR_8"}},
        {{{"used_drone", 1}, {"lost_crew", 1}},
         {"set ACH_SECTOR_8", "set ACH_LANIUS_OXYGEN", "set ACH_NO_MISSILES", "set ACH_NO_BUYING",
          "set ACH_STEALTH_TACTICAL"}},
    };
    for (const auto &r : rows) {
        // These entries are awarded only once, so without locking them again each row after the
        // first would lack whatever an earlier one had earned.
        for (CAchievement *e : tracker.achievements) e->unlocked = false;
        storeCalls.clear();
        tracker.gameFlags = r.flags;
        tracker.SetSectorEight();
        EXPECT_EQ(storeCalls, r.awarded) << r.awarded.size();
        EXPECT_EQ(tracker.gameFlags, r.flags);  // read, never inserted
        // The ninth sector again: already earned, nothing new.
        storeCalls.clear();
        tracker.SetSectorEight();
        EXPECT_TRUE(storeCalls.empty());
    }
}

TEST_F(Achievements, SectorEightUnlocksLayoutCWhenFlyingLayoutB)
{
    // Layout C opens only when layout B is flown, the advanced setting is on and no tutorial runs.
    // {3, 2} is layout C of ship 3. Ships 8 and 9 gain nothing this way, and a name that is no
    // player ship or is empty is passed over.
    const struct {
        const char *flown;
        bool advanced;
        bool tutorial;
        std::set<std::pair<int, int>> unlocked;
    } rows[] = {
        {"PLAYER_SHIP_CIRCLE_2", true, false, {{3, 2}}},
        {"PLAYER_SHIP_HARD_2", true, false, {{0, 2}}},
        {"PLAYER_SHIP_CIRCLE_2", false, false, {}},
        {"PLAYER_SHIP_CIRCLE_2", true, true, {}},
        {"PLAYER_SHIP_CIRCLE", true, false, {}},
        {"PLAYER_SHIP_CIRCLE_3", true, false, {}},
        {"PLAYER_SHIP_CRYSTAL_2", true, false, {}},
        {"PLAYER_SHIP_ANAEROBIC_2", true, false, {}},
        {"NOT_A_SHIP_2", true, false, {}},
        {"", true, false, {}},
    };
    for (const auto &r : rows) {
        LockAllLayouts();
        layout_cards::ClearQueue();
        Settings::SetDlcEnabled(r.advanced);
        TutorialManager::Tutorial.bRunning = r.tutorial;
        tracker.currentShip = r.flown;
        tracker.SetSectorEight();
        EXPECT_EQ(UnlockedLayouts(), r.unlocked) << r.flown << r.advanced << r.tutorial;
        // Shown with its card, and only once: the ninth sector adds nothing.
        tracker.SetSectorEight();
        // Reset before the checks, because SetUp does not touch this global and a tutorial left
        // running would change later tests.
        TutorialManager::Tutorial.bRunning = false;
        const std::vector<std::pair<int, int>> cards = layout_cards::Queued();
        const std::set<std::pair<int, int>> shown(cards.begin(), cards.end());
        EXPECT_EQ(shown, r.unlocked);
        // The set above would swallow a card queued twice, so the number of cards is compared as
        // well; this is what shows that the second call added none.
        EXPECT_EQ(cards.size(), r.unlocked.size());
    }
}

}  // namespace

}  // namespace AchievementTracker_test
