// labels: unit
// The pop-up cards against the frame clock driven by hand (one card at a
// time, three seconds each, its sound when it starts), the tooltip of an icon,
// and the layout cards asked for by ship and layout, bad requests included.

#include "Gameplay/AchievementTracker.h"

#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include "pkgwriter.h"

#include <string>
#include <vector>

namespace AchievementPopup_test {

namespace {

std::vector<std::string> logged;
void Collect(const char *message) { logged.emplace_back(message); }

double nowMs = 0.0;
double TestClock() { return nowMs; }

const char *const TEXTS = R"(<Zarvel>
  <text name="t_title">Titled by id</text>
  <text name="ach_easy">On easy</text>
  <text name="ach_normal">On normal</text>
  <text name="ach_hard">On hard</text>
  <text name="achieved_with">\1 won on \2 (\1)</text>
  <text name="type_a">Type A</text>
  <text name="type_b">Type B</text>
  <text name="type_c">Type C</text>
  <text name="easy">Easy</text>
  <text name="normal">Normal</text>
  <text name="hard">Hard</text>
</Zarvel>)";

class AchievementPopup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
    }

    static void TearDownTestSuite()
    {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    void SetUp() override
    {
        logged.clear();
        SetLogSink(Collect);
        Globals::Library.Clear();
        Globals::Library.LoadText(TEXTS, "texts.xml");
        Settings::settings = SettingValues();
        played.clear();
        SoundControl::playedSounds = &played;
        nowMs = 1000.0;
        CFPS::SetClockSource(TestClock);
        CFPS::FPSControl.speedLevel = 0;
        CFPS::FPSControl.OnLoop();
        tracker.recentlyUnlocked.clear();
        tracker.achievementPopup.Stop(false);
    }

    void TearDown() override
    {
        tracker.recentlyUnlocked.clear();
        tracker.achievementPopup.Stop(false);
        for (CAchievement *entry : owned) delete entry;
        CFPS::SetClockSource(nullptr);
        SoundControl::playedSounds = nullptr;
        SetLogSink(nullptr);
    }

    CAchievement *Entry(const std::string &id)
    {
        owned.push_back(new CAchievement);
        owned.back()->name_id = id;
        owned.back()->name = TextString(id, true);
        return owned.back();
    }

    // One 1/60-second frame of the frame clock, then the tracker's turn.
    void Frame()
    {
        nowMs += 1000.0 / 60.0;
        CFPS::FPSControl.OnLoop();
        tracker.OnLoop();
    }

    // The card shown in each of `frames` frames (null for none).
    std::vector<const CAchievement *> Run(int frames)
    {
        std::vector<const CAchievement *> shown;
        for (int i = 0; i < frames; ++i) {
            Frame();
            shown.push_back(tracker.achievementPopup.Running() ? tracker.recentlyUnlocked.front() : nullptr);
        }
        return shown;
    }

    AchievementTracker &tracker = AchievementTracker::Tracker;
    std::vector<CAchievement *> owned;
    std::vector<std::string> played;
};

// The number of frames in a row from `from` that show `card`.
int ShownFor(const std::vector<const CAchievement *> &shown, size_t from, const CAchievement *card)
{
    int count = 0;
    while (from + count < shown.size() && shown[from + count] == card) ++count;
    return count;
}

// --- the card queue ----------------------------------------------------------

// Two achievements earned in one frame and a layout card: each shows for 180
// frames of 1/60 s with its own sound at its start, with one frame of nothing
// between cards; then the queue is empty and quiet.
TEST_F(AchievementPopup, CardsFollowOneAnotherForThreeSecondsEach)
{
    CAchievement *first = Entry("ACH_FIRST");
    CAchievement *second = Entry("ACH_SECOND");
    CAchievement *layout = Entry("CARD");
    layout->header = TextString("Layout unlocked", true);
    tracker.recentlyUnlocked = {first, second, layout};

    const std::vector<const CAchievement *> shown = Run(3 * 181 + 20);
    EXPECT_EQ(ShownFor(shown, 0, first), 180);
    EXPECT_EQ(shown[180], nullptr);
    EXPECT_EQ(ShownFor(shown, 181, second), 180);
    EXPECT_EQ(shown[361], nullptr);
    EXPECT_EQ(ShownFor(shown, 362, layout), 180);
    for (size_t i = 542; i < shown.size(); ++i) EXPECT_EQ(shown[i], nullptr) << i;
    EXPECT_TRUE(tracker.recentlyUnlocked.empty());
    EXPECT_EQ(played, (std::vector<std::string>{"achievement", "achievement", "unlock"}));
}

// The timer runs on the frame clock: a stopped clock holds the card, double
// speed halves its time; a card queued while one shows waits its turn.
TEST_F(AchievementPopup, CardTimeFollowsTheFrameClock)
{
    CAchievement *first = Entry("ACH_FIRST");
    tracker.recentlyUnlocked = {first};
    Run(90);
    for (int i = 0; i < 500; ++i) {
        CFPS::FPSControl.OnLoop();  // no time passes
        tracker.OnLoop();
    }
    EXPECT_TRUE(tracker.achievementPopup.Running());
    CAchievement *late = Entry("ACH_LATE");
    tracker.recentlyUnlocked.push_back(late);
    std::vector<const CAchievement *> shown = Run(90);
    EXPECT_EQ(ShownFor(shown, 0, first), 90);
    EXPECT_EQ(played, std::vector<std::string>{"achievement"});

    // 7 * 1 + 16 = 23 instead of 16: 3 s of frame-clock time in 180 * 16 / 23
    // frames, so the card ends in the 126th.
    Run(1);
    CFPS::FPSControl.IncreaseSpeedLevel();
    shown = Run(200);
    EXPECT_EQ(ShownFor(shown, 0, late), 125);
    EXPECT_EQ(shown[125], nullptr);
}

// A header that is a text id counts by its resolved text: one resolving to
// nothing plays the achievement sound.
TEST_F(AchievementPopup, SoundFollowsTheResolvedHeader)
{
    Globals::Library.LoadText(R"(<Zarvel><text name="t_empty"></text><text name="t_head">New ship</text></Zarvel>)",
                              "more.xml");
    CAchievement *emptyHeader = Entry("A");
    emptyHeader->header = TextString("t_empty");
    CAchievement *header = Entry("B");
    header->header = TextString("t_head");
    tracker.recentlyUnlocked = {emptyHeader, header};
    Run(2 * 181);
    EXPECT_EQ(played, (std::vector<std::string>{"achievement", "unlock"}));
}

// --- tooltips ----------------------------------------------------------------

TEST_F(AchievementPopup, TooltipTitleAndBody)
{
    const struct {
        const char *id;
        bool multiDifficulty;
        bool unlocked;
        int difficulty;
        int ships[3];
        std::string body;
    } rows[] = {
        {"ACH_PLAIN", false, true, 2, {-1, -1, -1}, "Desc"},
        {"ACH_MULTI", true, false, 2, {-1, -1, -1}, "Desc"},
        {"ACH_MULTI", true, true, 0, {-1, -1, -1}, "Desc \n\nOn easy"},
        {"ACH_MULTI", true, true, 1, {-1, -1, -1}, "Desc \n\nOn normal"},
        {"ACH_MULTI", true, true, 2, {-1, -1, -1}, "Desc \n\nOn hard"},
        {"ACH_MULTI", true, true, 7, {-1, -1, -1}, "Desc \n\nOn easy"},
        // Only victory entries list their layouts.
        {"ACH_MULTI", true, true, 1, {2, 0, 1}, "Desc \n\nOn normal"},
        {"PLAYER_SHIP_HARD_VICTORY", true, true, 2, {2, -1, 0},
         "Desc \n\nType A won on Hard (Type A)\nType C won on Easy (Type C)"},
        {"PLAYER_SHIP_HARD_VICTORY", true, true, 1, {-1, 1, -1}, "Desc \n\nType B won on Normal (Type B)"},
        {"PLAYER_SHIP_HARD_VICTORY", true, false, 0, {-1, -1, -1}, "Desc"},
    };
    for (const auto &r : rows) {
        CAchievement *ach = Entry(r.id);
        ach->name = TextString("t_title");
        ach->description = TextString("Desc", true);
        ach->multiDifficulty = r.multiDifficulty;
        ach->unlocked = r.unlocked;
        ach->difficulty = r.difficulty;
        for (int k = 0; k < 3; ++k) ach->shipDifficulties[k] = r.ships[k];
        MouseControl::Mouse.Reset();
        tracker.SetTooltip(ach);
        EXPECT_EQ(MouseControl::Mouse.tooltipTitle, "Titled by id") << r.id;
        EXPECT_EQ(MouseControl::Mouse.tooltip, r.body) << r.id << " " << r.difficulty;
        EXPECT_TRUE(MouseControl::Mouse.bForceTooltip) << r.id;
    }
}

// --- layout cards --------------------------------------------------------------

// Cards of every ship and layout as loading makes them; a request marks its
// card unlocked and queues it whatever the pop-up setting says; ships 8 and 9
// have no layout C.
TEST_F(AchievementPopup, UnlockShipQueuesTheLayoutCard)
{
    for (int ship = 0; ship < 10; ++ship) {
        tracker.shipUnlocks[ship].clear();
        for (int layout = 0; layout < 3; ++layout) tracker.shipUnlocks[ship].push_back(Entry("card"));
    }
    Settings::settings.achPopups = false;
    const struct {
        int ship, layout;
        bool queued;
    } rows[] = {{7, 2, true}, {0, 0, true}, {4, 1, true}, {8, 2, false}, {9, 2, false}, {9, 1, true}, {8, 0, true}};
    for (const auto &r : rows) {
        tracker.recentlyUnlocked.clear();
        CAchievement *card = tracker.shipUnlocks[r.ship][r.layout];
        card->unlocked = false;
        tracker.UnlockShip(r.ship, r.layout);
        EXPECT_EQ(tracker.recentlyUnlocked, r.queued ? std::vector<CAchievement *>{card} : std::vector<CAchievement *>{})
            << r.ship << "," << r.layout;
        EXPECT_EQ(card->unlocked, r.queued) << r.ship << "," << r.layout;
    }
    EXPECT_TRUE(logged.empty());
    // The entries are this test's; the tracker must not free them.
    for (auto &cards : tracker.shipUnlocks) cards.clear();
}

// A document with the wrong root leaves no cards: any request, and any ship
// outside 0-9, queues nothing; the first bad request is logged, no other.
TEST_F(AchievementPopup, UnlockShipWithoutCardsQueuesNothingAndLogsOnce)
{
    ResourceControl &rc = ResourceControl::GlobalResources;
    ASSERT_TRUE(testpkg::write_file(
        "pkg.dat", testpkg::build({testpkg::plain("data/achievements.xml", "<Other><Zarvel></Zarvel></Other>")})));
    rc.packageName = "host:pkg.dat";
    rc.OnInit(ResourceControl::SWAP_NONE);
    ASSERT_NE(rc.package, nullptr);
    tracker.LoadAchievementDescriptions();
    for (const auto &cards : tracker.shipUnlocks) ASSERT_TRUE(cards.empty());
    logged.clear();

    for (const auto &[ship, layout] : std::vector<std::pair<int, int>>{{3, 1}, {0, 0}, {-1, 0}, {10, 1}, {4, 3}}) {
        tracker.UnlockShip(ship, layout);
        EXPECT_TRUE(tracker.recentlyUnlocked.empty()) << ship << "," << layout;
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("ship 3 layout 1"), std::string::npos) << logged[0];
    Run(5);
    EXPECT_TRUE(played.empty());
}

}  // namespace

}  // namespace AchievementPopup_test
