// labels: unit
// The crew member's saved block (by file version, mid-teleport, crystal
// fields), its names, colour cycling and tooltips.

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrystalAlien.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace CrewMemberState_test {

namespace {

// Writes crew members to crew.sav and loads them into fresh ones at a chosen file version, then
// checks names, colours, skill marks and tooltips on live members. Owned pairs a member with an
// animation the test can read, and the fixture's Save must run before Load, which reads the same
// file back. The version lives in the settings and the death count is a static of CrewMember, so
// both are kept before each case and put back after it.
CrewBlueprint Blueprint(const std::string &name)
{
    CrewBlueprint bp;
    bp.name = name;
    bp.crewName = TextString("Ann", true);
    bp.crewNameLong = TextString("Ann", true);
    return bp;
}

// A crew member drawn by an animation the test owns, whatever the member
// would make for itself.
template <typename T>
struct Owned {
    // T may have made an animation of its own, so that one is deleted before the owned one takes
    // its place; Plain passes null, and deleting null does nothing. anim is declared before
    // member, so it is built first and destroyed last.
    explicit Owned(int side, const std::string &species = "human")
        : anim(std::make_unique<CrewAnimation>(side, species, Pointf(), side != 0)),
          member(std::make_unique<T>(Blueprint(species), side, false))
    {
        delete member->crewAnim;
        member->crewAnim = anim.get();
    }
    // Runs before either pointer is released. Without it the member would be destroyed while still
    // pointing at an animation that anim also deletes.
    ~Owned() { member->crewAnim = nullptr; }

    std::unique_ptr<CrewAnimation> anim;
    std::unique_ptr<T> member;
};

// The plain crew member takes its animation in the constructor.
class Plain : public CrewMember {
public:
    Plain(const CrewBlueprint &bp, int side, bool intruder) : CrewMember(bp, side, intruder, nullptr) {}
};

class CrewMemberStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AnimationControl::Animations.ReadAnimations(
            "<Zarvel><anim name=\"human_teleport\"><sheet>crew</sheet><desc length=\"6\" x=\"0\" y=\"0\"/>"
            "<time>1</time></anim></Zarvel>",
            "teleport_test.xml");
    }
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 11);
        // At factor 1 a frame lasts 0.0625 s, a sixteenth of a second; the frame counts in the
        // cases rest on it.
        ship_fixtures::SetSpeedFactor(1.0f);
        keptVersion = Settings::settings.loadingSaveVersion;
        keptCount = CrewMember::iDeathCount;
    }
    void TearDown() override
    {
        Settings::settings.loadingSaveVersion = keptVersion;
        CrewMember::iDeathCount = keptCount;
    }

    template <typename T>
    void Save(T &member)
    {
        const int fd = FileHelper::createBinaryFile("crew.sav");
        member.SaveState(fd);
        // ASSERT_TRUE needs a function returning void, and on failure it leaves Save alone, not
        // the case that called it.
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    }
    // Loads at that version; answers the bytes read.
    template <typename T>
    int Load(T &member, int version)
    {
        Settings::settings.loadingSaveVersion = version;
        const int fd = FileHelper::readBinaryFile("crew.sav");
        member.LoadState(fd);
        EXPECT_FALSE(FileHelper::fileDamaged());
        const int read = FileHelper::getPosition(fd);
        FileHelper::closeBinaryFile(fd);
        return read;
    }

    ship_fixtures::RecordedGraphics graphics;
    int keptVersion = 0;
    int keptCount = 0;
};

// Values chosen so that a field left unloaded shows. The death number 4 stays within the count 9,
// because a load refuses a number past the count, and 12.7 has a fraction to lose. iDeathCount is
// static, so setting it here changes it for the whole program.
void Fill(CrewMember &m)
{
    m.fStunTime = 2.5f;
    m.healthBoost = 15;
    m.iDeathNumber = 4;
    m.fMindDamageBoost = 1.5f;
    m.fCloneDying = 12.7f;
    CrewMember::iDeathCount = 9;
    m.skillsEarned[0] = {true, false};
    m.skillsEarned[3] = {true, true};
}

TEST_F(CrewMemberStateTest, BlockRoundTripMidTeleport)
{
    Owned<Plain> saved(0);
    Fill(*saved.member);
    saved.anim->StartTeleport();
    // Five frames of 0.0625 s on a strip that lasts one second give the progress of 0.3125 checked
    // below.
    for (int i = 0; i < 5; ++i) saved.anim->OnUpdate(Pointf(), false, false, false, false, false);
    Save(*saved.member);
    // Cleared so that the 9 found after the load can have come from the file alone.
    CrewMember::iDeathCount = 0;

    Owned<Plain> loaded(0);
    // Six fields, twelve skill words, the teleport flag, seven of the strip, its reverse flag.
    EXPECT_EQ(Load(*loaded.member, 9), 4 * (6 + 12 + 1 + 7 + 1));
    const CrewMember &m = *loaded.member;
    EXPECT_FLOAT_EQ(m.fStunTime, 2.5f);
    EXPECT_EQ(m.healthBoost, 15);
    EXPECT_EQ(m.iDeathNumber, 4);
    EXPECT_FLOAT_EQ(m.fMindDamageBoost, 1.5f);
    // The clone timer is kept in whole seconds.
    EXPECT_FLOAT_EQ(m.fCloneDying, 12.0f);
    EXPECT_EQ(CrewMember::iDeathCount, 9);
    EXPECT_EQ(m.skillsEarned[0], (std::pair<bool, bool>{true, false}));
    EXPECT_EQ(m.skillsEarned[3], (std::pair<bool, bool>{true, true}));
    EXPECT_EQ(m.skillsEarned[1], (std::pair<bool, bool>{false, false}));
    EXPECT_TRUE(loaded.anim->Teleporting());
    EXPECT_NEAR(loaded.anim->anims[DIR_DOWN][CrewAnimation::ANIM_TELE].GetProgress(), 0.3125f, 1e-3);
}

// A hand whose arrival has played (a boarder, a hand bought or cloned)
// holds its teleport strip stopped, last played backwards; a hand that never
// teleported holds it as made.  Each loads as it was and saves the same
// bytes, whatever the strip of the member loaded into.
TEST_F(CrewMemberStateTest, ATeleportStripLoadsAsItWasSaved)
{
    for (const bool arrived : {true, false}) {
        SCOPED_TRACE(arrived ? "after an arrival" : "never teleported");
        Owned<Plain> saved(1);
        if (arrived) {
            saved.anim->StartTeleportArrive();
            // The bound of 600 frames keeps an arrival that does not end from hanging the test;
            // the assertion after the loop then reports it.
            for (int i = 0; i < 600 && saved.anim->Teleporting(); ++i) {
                saved.anim->OnUpdate(Pointf(), false, false, false, false, false);
            }
            ASSERT_FALSE(saved.anim->Teleporting());
        }
        Save(*saved.member);
        std::vector<char> first;
        {
            // Read in a block of its own so that the stream is closed before the second Save
            // writes crew.sav again.
            std::ifstream in("crew.sav", std::ios::binary);
            first.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        Owned<Plain> loaded(1);
        Load(*loaded.member, 11);
        const Animation &strip = loaded.anim->anims[DIR_DOWN][CrewAnimation::ANIM_TELE];
        EXPECT_FALSE(loaded.anim->Teleporting());
        // Running and teleporting are different things: a strip as made reports Running while
        // Teleporting is false. After an arrival the load must therefore carry over both the
        // stopped state and the direction, for the fresh member's strip has neither.
        EXPECT_EQ(strip.Running(), !arrived);
        EXPECT_EQ(strip.GetReverse(), arrived);
        Save(*loaded.member);
        std::ifstream in("crew.sav", std::ios::binary);
        const std::vector<char> second((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(second, first);
    }
}

TEST_F(CrewMemberStateTest, OldFilesLackSkillsAndTeleport)
{
    Owned<Plain> saved(0);
    Fill(*saved.member);
    saved.anim->StartTeleport();
    Save(*saved.member);

    Owned<Plain> loaded(0);
    // The file holds the full block, but version 4 makes LoadState stop after the six leading
    // fields, 24 bytes. The earned skills and the teleport in progress lie after them, so the
    // fresh member keeps its own values.
    EXPECT_EQ(Load(*loaded.member, 4), 4 * 6);
    EXPECT_EQ(loaded.member->iDeathNumber, 4);
    EXPECT_FLOAT_EQ(loaded.member->fCloneDying, 12.0f);
    EXPECT_EQ(loaded.member->skillsEarned[0], (std::pair<bool, bool>{false, false}));
    EXPECT_FALSE(loaded.anim->Teleporting());
}

// A mind boost other than the mind system's, a death count that cannot
// grow, or a death number past the count: damage, with nothing of it taken.
TEST_F(CrewMemberStateTest, NumbersPlayCannotReachAreDamage)
{
    // The death number may run from -1 up to the count: 9 of 9 passes, 10 of 9 and -2 fail. The
    // count may be 0 but neither negative nor 0x7FFFFFFF, since adding one to the largest int
    // overflows. For the boost, 0 and 30 pass while 31, -15 and the largest int fail.
    const struct {
        int boost, number, count;
        bool ok;
    } cases[] = {
        {30, 9, 9, true},   {0, -1, 0, true},          {31, 4, 9, false},        {-15, 4, 9, false},
        {0, -2, 9, false},  {0, 10, 9, false},         {0, 4, -1, false},        {0, 4, 0x7FFFFFFF, false},
        {0x7FFFFFFF, 4, 9, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boost << " " << c.number << " " << c.count);
        Owned<Plain> saved(0);
        Fill(*saved.member);
        saved.member->healthBoost = c.boost;
        saved.member->iDeathNumber = c.number;
        CrewMember::iDeathCount = c.count;
        Save(*saved.member);
        // Matches no count in the table, so finding 3 afterwards proves that a refused load left
        // the static alone.
        CrewMember::iDeathCount = 3;

        Owned<Plain> loaded(0);
        Settings::settings.loadingSaveVersion = 9;
        const int fd = FileHelper::readBinaryFile("crew.sav");
        loaded.member->LoadState(fd);
        EXPECT_EQ(FileHelper::fileDamaged(), !c.ok);
        FileHelper::closeBinaryFile(fd);
        EXPECT_EQ(CrewMember::iDeathCount, c.ok ? c.count : 3);
        EXPECT_EQ(loaded.member->healthBoost, c.ok ? c.boost : 0);
        EXPECT_EQ(loaded.member->iDeathNumber, c.ok ? c.number : -1);
    }
}

TEST_F(CrewMemberStateTest, CrystalAppendsChargeNeedAndClonedFlag)
{
    Owned<CrystalAlien> saved(1, "crystal");
    // Unlike the clone timer, the charge keeps its fraction: 12.5 comes back as 12.5.
    saved.member->powerCooldown = {12.5f, 40.0f};
    saved.member->bCloned = true;
    Save(*saved.member);

    Owned<CrystalAlien> loaded(1, "crystal");
    EXPECT_EQ(Load(*loaded.member, 9), 4 * (6 + 12 + 1 + 7 + 1 + 3));
    EXPECT_FLOAT_EQ(loaded.member->powerCooldown.first, 12.5f);
    EXPECT_FLOAT_EQ(loaded.member->powerCooldown.second, 40.0f);
    EXPECT_TRUE(loaded.member->bCloned);

    // Other species keep no cloned flag.
    Owned<Plain> human(0);
    human.member->bCloned = true;
    Save(*human.member);
    Owned<Plain> back(0);
    Load(*back.member, 9);
    EXPECT_FALSE(back.member->bCloned);
}

// Half the enemy crystals need the largest float, so never charge: that
// need is beyond what the file holds, and must come back as a need no charge
// reaches, not as one every charge has passed.
TEST_F(CrewMemberStateTest, CrystalThatNeverChargesStaysSoAfterALoad)
{
    Owned<CrystalAlien> saved(1, "crystal");
    saved.member->powerCooldown = {10.016f, std::numeric_limits<float>::max()};
    Save(*saved.member);
    std::ifstream firstFile("crew.sav", std::ios::binary);
    const std::string first{std::istreambuf_iterator<char>(firstFile), std::istreambuf_iterator<char>()};

    Owned<CrystalAlien> loaded(1, "crystal");
    Load(*loaded.member, 9);
    EXPECT_FLOAT_EQ(loaded.member->powerCooldown.first, 10.016f);
    // Compared exactly: a need that had overflowed to a negative number on the way would already
    // be passed by the charge of 10.016.
    EXPECT_EQ(loaded.member->powerCooldown.second, std::numeric_limits<float>::max());
    EXPECT_FALSE(loaded.member->PowerReady());

    // Saved again, the same bytes.
    Save(*loaded.member);
    std::ifstream secondFile("crew.sav", std::ios::binary);
    const std::string second{std::istreambuf_iterator<char>(secondFile), std::istreambuf_iterator<char>()};
    EXPECT_EQ(second, first);
}

TEST_F(CrewMemberStateTest, NamesShortenUnlessForced)
{
    Globals::Library.LoadText("<Zarvel><text name=\"crew_name_id\">Wilhelmina Fitzgerald-Oduya</text></Zarvel>",
                              "names_test.xml");
    Owned<Plain> crew(0);
    CrewMember &m = *crew.member;
    struct Case {
        TextString name;
        bool force;
        std::string longName, shortName;
    };
    const std::string longText = "Wilhelmina Fitzgerald-Oduya";
    // A name arrives as literal text or as an id looked up in the library, and both give the same
    // long and short forms. Forcing keeps the full text as the short name too.
    const Case cases[] = {
        {TextString(longText, true), false, longText, CrewBlueprint::ShortenName(longText)},
        {TextString(longText, true), true, longText, longText},
        {TextString("crew_name_id"), false, longText, CrewBlueprint::ShortenName(longText)},
        {TextString("Bo", true), false, "Bo", "Bo"},
    };
    for (const Case &c : cases) {
        m.SetName(c.name, c.force);
        EXPECT_EQ(m.GetLongName(), c.longName);
        EXPECT_EQ(m.GetName(), c.shortName);
        if (!c.force) {
            EXPECT_TRUE(m.GetBlueprint().crewName.IsLiteral());
        }
    }
    m.SetSex(true);
    EXPECT_TRUE(crew.anim->bMale);
    EXPECT_TRUE(m.GetBlueprint().male);
    m.SetSex(false);
    EXPECT_FALSE(crew.anim->bMale);
}

TEST_F(CrewMemberStateTest, ColourLayersCycleAndWrap)
{
    const GL_Color a(1, 0, 0, 1), b(0, 1, 0, 1), c(0, 0, 1, 1), d(1, 1, 0, 1), e(0, 1, 1, 1);
    Owned<Plain> crew(0);
    CrewMember &m = *crew.member;
    // The middle layer has no colours and the choice -1, which cycling must leave alone rather
    // than wrap over an empty list.
    m.blueprint.colorLayers = {{a, b, c}, {}, {d, e}};
    m.blueprint.colorChoices = {2, -1, 0};
    m.CycleColorLayer(1);
    // One step up: 2 wraps to 0 in the layer of three, and 0 goes to 1 in the layer of two.
    EXPECT_EQ(m.blueprint.colorChoices, (std::vector<int>{0, -1, 1}));
    // The empty layer passes no colour to the animation, so layerColors[1] belongs to the third
    // layer.
    ASSERT_EQ(crew.anim->layerColors.size(), 2u);
    EXPECT_EQ(crew.anim->layerColors[0].r, a.r);
    EXPECT_EQ(crew.anim->layerColors[1].b, e.b);
    m.CycleColorLayer(-1);
    m.CycleColorLayer(-1);
    // Two steps down: the first choice goes 0, 2, 1 and the third 1, 0, 1, back where it was.
    EXPECT_EQ(m.blueprint.colorChoices, (std::vector<int>{1, -1, 1}));
    EXPECT_EQ(crew.anim->layerColors[0].g, b.g);
    EXPECT_EQ(crew.anim->layerColors[1].g, e.g);
}

TEST_F(CrewMemberStateTest, SkillMarksShowGainsBeforeLossesOneAtATime)
{
    Owned<Plain> crew(0);
    CrewMember &m = *crew.member;
    // The first index is 1 for losses and 0 for gains, the second the skill. lost has the lowest
    // skill here, so its coming last shows that gains go first whatever the skill.
    AnimationTracker &lost = m.skillUp[1][2];
    AnimationTracker &gained = m.skillUp[0][4];
    AnimationTracker &later = m.skillUp[0][5];
    for (AnimationTracker *t : {&lost, &gained, &later}) {
        t->SetLength(0.25f);
        t->Start(0.0f);
    }
    // 0.25 s is four frames, stopped on the fifth.
    for (int frame = 0; frame < 5; ++frame) m.RenderSkillUpAnimation(Point(10, 10));
    EXPECT_FALSE(gained.Running());
    EXPECT_TRUE(later.Running());
    // later has not moved: a call advances one tracker, and the call that stops gained does not
    // start on the next.
    EXPECT_FLOAT_EQ(later.CurrentTime(), 0.0f);
    EXPECT_FLOAT_EQ(lost.CurrentTime(), 0.0f);
    for (int frame = 0; frame < 5; ++frame) m.RenderSkillUpAnimation(Point(10, 10));
    EXPECT_FALSE(later.Running());
    m.RenderSkillUpAnimation(Point(10, 10));
    EXPECT_FLOAT_EQ(lost.CurrentTime(), 0.0625f);
}

TEST_F(CrewMemberStateTest, Tooltips)
{
    Globals::Library.LoadText("<Zarvel><text name=\"health_tooltip\">Health \\1 of \\2 (\\1)</text>"
                              "<text name=\"death_tooltip\">Gone</text>"
                              "<text name=\"next_level\">Next: \\1 / \\2</text>"
                              "<text name=\"repair_0\">Plain repairs.</text>"
                              "<text name=\"repair_skilled\">Repairs \\1% faster.</text>"
                              "<text name=\"combat_skilled\">Hits \\1% harder.</text>"
                              "<text name=\"repair_skill_tooltip\">Repair: \\1</text>"
                              "<text name=\"combat_skill_infobox\">[\\1]</text></Zarvel>",
                              "tooltips_test.xml");
    Owned<Plain> crew(0);
    CrewMember &m = *crew.member;
    struct Case {
        std::string name;
        float health, max;
        bool dead;
        std::string tip;
    };
    // Health is cut to whole numbers, 54.9 to 54 and 115.7 to 115, but a living member with 0.3
    // shows 1, while the dead one shows 0. With an empty name the name line is dropped altogether.
    const Case cases[] = {
        {"Ann", 54.9f, 100.0f, false, "Ann \nHealth 54 of 100 (54)"},
        {"Ann", 0.3f, 115.7f, false, "Ann \nHealth 1 of 115 (1)"},
        {"Ann", 0.0f, 100.0f, true, "Ann \nHealth 0 of 100 (0)"},
        {"", 80.0f, 100.0f, false, "Health 80 of 100 (80)"},
    };
    for (const Case &c : cases) {
        m.SetName(TextString(c.name, true), true);
        m.health = {c.health, c.max};
        m.bDead = c.dead;
        EXPECT_EQ(m.GetTooltip(), c.tip);
    }
    m.SetName(TextString("Ann", true), true);
    // The fourth flag puts the animation into the state that yields the death text. bDead is still
    // false from the last case, so the tooltip goes by the animation here.
    crew.anim->OnUpdate(Pointf(), false, false, false, true, false);
    EXPECT_EQ(m.GetTooltip(), "Ann \nGone");

    // Level 1 takes the plain sentence of repair_0; levels 2 and 3 below fill the skilled text
    // with 10 and 20 percent. The last argument, when true, picks the infobox text, and no
    // next-level line follows it there.
    EXPECT_EQ(CrewMember::GetSkillTooltip(SKILL_REPAIRING, 1, {3, 16}, false), "Repair: Plain repairs.\nNext: 3 / 16");
    EXPECT_EQ(CrewMember::GetSkillTooltip(SKILL_REPAIRING, 2, {0, 0}, false), "Repair: Repairs 10% faster.\nNext: 0 / 0");
    EXPECT_EQ(CrewMember::GetSkillTooltip(SKILL_FIGHTING, 3, {1, 2}, true), "[Hits 20% harder.]");
}

}  // namespace

}  // namespace CrewMemberState_test
