// labels: unit
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace AnimationControl_test {

namespace {

// Reads the whole log. Binary mode keeps the byte count equal to the file size, so it can serve as
// an offset; a file that does not exist yet reads as an empty string.
std::string read_log()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sheet of 160 x 96 with frames of 32 x 48 holds five columns and two rows. "boom" has
// deliberately odd numbers, and the weapon called "default" is the one that lookups of unknown
// weapons fall back on.
const char sheets[] =
    "<Zarvel>\n"
    "<animSheet name=\"tall\" w=\"160\" h=\"96\" fw=\"32\" fh=\"48\">effects/tall.png</animSheet>\n"
    "<anim name=\"strip\"><sheet>tall</sheet><desc length=\"5\" x=\"2\" y=\"1\"/><time>1.5</time></anim>\n"
    "<anim name=\"boom\"><sheet>tall</sheet><desc length=\"3x\" x=\"\" y=\"0\"/><time>0.5</time></anim>\n"
    "<weaponAnim name=\"default\"><sheet>tall</sheet><desc length=\"4\" x=\"0\" y=\"0\"/>"
    "<chargedFrame>1</chargedFrame><fireFrame>2</fireFrame>"
    "<firePoint x=\"10\" y=\"4\"/><mountPoint x=\"3\" y=\"40\"/></weaponAnim>\n"
    "</Zarvel>\n";

// Checks the reader both by the animations it hands out and by what it writes to the log. The log
// may already hold text from earlier tests, so only what was added since the last look is
// compared.
class AnimationControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen = read_log().size();
        // Makes the game's generator draw from crt::rand, so a test can seed it and predict the
        // draws. The setting is global, hence the reset in TearDown.
        Globals::RNG.SetUseSysRand(true);
    }
    void TearDown() override { Globals::RNG.SetUseSysRand(false); }

    // Returns what was appended since the previous call and moves the mark forward, so each
    // message is reported once. The log must not shrink in between: substr throws when the mark
    // lies past the end.
    std::string NewLog()
    {
        const std::string log = read_log();
        const std::string fresh = log.substr(seen);
        seen = log.size();
        return fresh;
    }

    AnimationControl control;
    size_t seen = 0;
};

TEST_F(AnimationControlTest, DescCountsFramesOfTheSheet)
{
    control.ReadAnimations(sheets, "data/animations.xml");
    EXPECT_EQ(NewLog(), "");
    const Animation a = control.GetAnimation("strip");
    EXPECT_EQ(a.info.numFrames, 5);
    // The description counts in frames, the result in pixels: column 2 x 32 = 64, and below it row
    // 1 x 48 = 48.
    EXPECT_EQ(a.info.stripStartX, 64);
    EXPECT_EQ(a.info.stripStartY, 48);
    EXPECT_EQ(a.info.imageWidth, 160);
    EXPECT_EQ(a.info.imageHeight, 96);
    EXPECT_EQ(a.GetFrameWidth(), 32);
    EXPECT_EQ(a.GetFrameHeight(), 48);
    EXPECT_FLOAT_EQ(a.GetLength(), 1.5f);
    EXPECT_EQ(a.GetAnimationName(), "strip");
    EXPECT_EQ(a.GetPosition(), Pointf(0.0f, 0.0f));

    // Integers are their leading digits; none reads 0.
    const Animation b = control.GetAnimation("boom");
    EXPECT_EQ(b.info.numFrames, 3);
    EXPECT_EQ(b.info.stripStartX, 0);
}

// The first document names a sheet both before and after defining it; the second redefines that
// sheet and one of the animations. Together they show that an animation copies its sheet's sizes
// when it is read, not when it is fetched.
TEST_F(AnimationControlTest, LaterDefinitionsWinAndSheetsCountWhenUsed)
{
    control.ReadAnimations(
        "<Zarvel>\n"
        "<anim name=\"early\"><sheet>late</sheet><desc length=\"2\" x=\"1\" y=\"1\"/><time>1</time></anim>\n"
        "<animSheet name=\"late\" w=\"64\" h=\"32\" fw=\"32\" fh=\"32\">a.png</animSheet>\n"
        "<anim name=\"after\"><sheet>late</sheet><desc length=\"2\" x=\"1\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"twice\"><sheet>late</sheet><desc length=\"1\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "</Zarvel>\n",
        "data/animations.xml");
    control.ReadAnimations(
        "<Zarvel>\n"
        "<animSheet name=\"late\" w=\"128\" h=\"32\" fw=\"64\" fh=\"32\">b.png</animSheet>\n"
        "<anim name=\"twice\"><sheet>late</sheet><desc length=\"2\" x=\"0\" y=\"0\"/><time>3</time></anim>\n"
        "</Zarvel>\n",
        "data/dlcAnimations.xml");
    EXPECT_EQ(NewLog(), "");

    // Named before its sheet: built from an empty sheet, and it stays so.
    const Animation early = control.GetAnimation("early");
    EXPECT_EQ(early.info.imageWidth, 0);
    EXPECT_EQ(early.info.frameWidth, 0);
    // Column 1 times a frame width of 0 stays 0.
    EXPECT_EQ(early.info.stripStartX, 0);
    EXPECT_EQ(early.GetAnimationId(), nullptr);
    // Built from the sheet as it stood then, not its redefinition.
    const Animation after = control.GetAnimation("after");
    EXPECT_EQ(after.info.imageWidth, 64);
    // Column 1 x 32 from the first sheet; the redefined frame width would have given 64.
    EXPECT_EQ(after.info.stripStartX, 32);
    const Animation twice = control.GetAnimation("twice");
    // The second definition replaces the first completely: frame count, frame width and time are
    // the new ones.
    EXPECT_EQ(twice.info.numFrames, 2);
    EXPECT_EQ(twice.info.frameWidth, 64);
    EXPECT_FLOAT_EQ(twice.GetLength(), 3.0f);
    EXPECT_EQ(twice.GetAnimationName(), "twice");
    EXPECT_EQ(control.animSheets.at("late").w, 128);

    // An unknown animation gives an empty one and logs nothing, whereas an unknown weapon does
    // log.
    const Animation unknown = control.GetAnimation("nothing");
    EXPECT_EQ(unknown.info.numFrames, 0);
    EXPECT_EQ(unknown.GetAnimationId(), nullptr);
    EXPECT_EQ(NewLog(), "");
}

TEST_F(AnimationControlTest, WeaponAnimationsAndTheirOptions)
{
    // This document has to come first, because the weapon in the next one uses its sheet "tall"
    // and its animation "strip".
    control.ReadAnimations(sheets, "data/animations.xml");
    control.ReadAnimations(
        "<Zarvel>\n"
        "<weaponAnim name=\"full\"><sheet>tall</sheet><desc length=\"5\" x=\"0\" y=\"1\"/>"
        "<chargedFrame>2</chargedFrame><fireFrame>3</fireFrame><firePoint x=\"7\" y=\"8\" charge=\"5\"/>"
        "<mountPoint x=\"1\" y=\"2\"/><chargeImage>weapons/charge.png</chargeImage>"
        "<delayChargeAnim>0.75</delayChargeAnim><boost>strip</boost></weaponAnim>\n"
        "</Zarvel>\n",
        "data/dlcAnimations.xml");

    const WeaponAnimation plain = control.GetWeapon("default");
    EXPECT_EQ(plain.iChargedFrame, 1);
    EXPECT_EQ(plain.iFireFrame, 2);
    EXPECT_EQ(plain.fireLocation, Point(10, 4));
    EXPECT_EQ(plain.mountPoint, Point(3, 40));
    // The optional parts are absent from this weapon, so the offset and the delay read 0 and the
    // boost animation is empty.
    EXPECT_EQ(plain.iChargeOffset, 0);
    EXPECT_EQ(plain.fDelayChargeTime, 0.0f);
    EXPECT_EQ(plain.boostAnim.info.numFrames, 0);
    EXPECT_EQ(plain.anim.info.numFrames, 4);
    // The weapon element carries no time, so the length of 2 seconds comes from the reader and not
    // from the document.
    EXPECT_FLOAT_EQ(plain.anim.GetLength(), 2.0f);

    const WeaponAnimation full = control.GetWeapon("full");
    EXPECT_EQ(full.iChargeOffset, 5);
    EXPECT_FLOAT_EQ(full.fDelayChargeTime, 0.75f);
    // The boost element holds just a name, which is resolved to the full five-frame animation.
    EXPECT_EQ(full.boostAnim.GetAnimationName(), "strip");
    EXPECT_EQ(full.boostAnim.info.numFrames, 5);
    EXPECT_EQ(full.anim.info.stripStartY, 48);
    EXPECT_EQ(NewLog(), "");

    // An unknown name logs each time and gives the default.
    for (int i = 0; i < 2; i++) {
        const WeaponAnimation w = control.GetWeapon("laser_x");
        EXPECT_EQ(w.fireLocation, Point(10, 4));
    }
    EXPECT_EQ(NewLog(), "Error: Could not find weapon laser_x\nError: Could not find weapon laser_x\n");

    // With no "default" loaded there is nothing to fall back on: the lookup logs the same line and
    // returns an empty weapon.
    AnimationControl bare;
    const WeaponAnimation none = bare.GetWeapon("laser_x");
    EXPECT_EQ(none.anim.info.numFrames, 0);
    EXPECT_EQ(NewLog(), "Error: Could not find weapon laser_x\n");
}

TEST_F(AnimationControlTest, ExplosionRandomIsOneDrawOverThreeNames)
{
    control.ReadAnimations(
        "<Zarvel>\n"
        "<animSheet name=\"s\" w=\"64\" h=\"32\" fw=\"32\" fh=\"32\">a.png</animSheet>\n"
        "<anim name=\"explosion_big2\"><sheet>s</sheet><desc length=\"2\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"explosion_big3\"><sheet>s</sheet><desc length=\"2\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<anim name=\"explosion_big4\"><sheet>s</sheet><desc length=\"2\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "</Zarvel>\n",
        "data/animations.xml");
    // Records 30 draws, then seeds again so that the lookups see the same sequence. If a lookup
    // took two draws or none, the names would soon drift out of step.
    crt::srand(99);
    std::vector<int> draws;
    for (int i = 0; i < 30; i++) draws.push_back(crt::rand());
    crt::srand(99);
    std::set<std::string> names;
    for (int r : draws) {
        const std::string name = control.GetAnimation("explosion_random").GetAnimationName();
        // The remainder 0, 1 or 2 picks big2, big3 or big4; a draw of 7, for example, leaves 1 and
        // gives "explosion_big3".
        EXPECT_EQ(name, "explosion_big" + std::to_string(r % 3 + 2));
        names.insert(name);
    }
    // Shows that the 30 draws reached each of the three names, so no branch went untested.
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(AnimationControlTest, FaultyDocumentsAndElements)
{
    // Each text has one fault and must log exactly one line. Several rows name a sheet "s" that is
    // not defined there, and since the match is exact, the reader does not complain about that.
    // Under a wrong root the nested elements are ignored, even a proper <Zarvel>.
    const struct {
        const char *text;
        const char *log;
    } cases[] = {
        {"<Other><Zarvel></Zarvel><anim name=\"x\"/></Other>", "Error: Root node of data/bad.xml is not <Zarvel>\n"},
        {"<Zarvel><sound name=\"x\"/></Zarvel>", "Unrecognized node in data/bad.xml\n"},
        {"<Zarvel><animSheet name=\"s\" w=\"1\" h=\"1\" fw=\"1\">a.png</animSheet></Zarvel>",
         "Skipping <animSheet name=\"s\"> in data/bad.xml: it has no \"fh\" of <animSheet>\n"},
        {"<Zarvel><anim name=\"a\"><sheet>s</sheet><time>1</time></anim></Zarvel>",
         "Skipping <anim name=\"a\"> in data/bad.xml: it has no <desc>\n"},
        {"<Zarvel><anim><sheet>s</sheet><desc length=\"1\" x=\"0\" y=\"0\"/><time>1</time></anim></Zarvel>",
         "Skipping <anim name=\"\"> in data/bad.xml: it has no \"name\"\n"},
        {"<Zarvel><weaponAnim name=\"w\"><sheet>s</sheet><desc length=\"1\" x=\"0\" y=\"0\"/><chargedFrame>0"
         "</chargedFrame><fireFrame>0</fireFrame><firePoint x=\"1\"/><mountPoint x=\"0\" y=\"0\"/></weaponAnim></Zarvel>",
         "Skipping <weaponAnim name=\"w\"> in data/bad.xml: it has no \"y\" of <firePoint>\n"},
    };
    for (const auto &c : cases) {
        // A new reader per row, so the empty tables below show that this faulty element was
        // dropped rather than stored half filled.
        AnimationControl fresh;
        fresh.ReadAnimations(c.text, "data/bad.xml");
        EXPECT_EQ(NewLog(), c.log) << c.text;
        EXPECT_TRUE(fresh.animations.empty());
        EXPECT_TRUE(fresh.weapAnimations.empty());
        EXPECT_TRUE(fresh.animSheets.empty());
    }

    control.ImportAnimations("data/missing.xml");
    // Only the path is looked for, leaving the wording of the message for an absent file open.
    EXPECT_NE(NewLog().find("data/missing.xml"), std::string::npos);
    EXPECT_TRUE(control.animations.empty());
}

}  // namespace

}  // namespace AnimationControl_test
