// labels: unit
#include "Utilities/Animation.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"

#include <quarn/graphics.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "ship_fixtures.h"

namespace Animation_test {

namespace {

// Returns the whole log as raw bytes, so that string positions can serve as file offsets. A
// missing file reads as an empty string.
std::string read_log()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sounds are left undefined, so each play logs the audio layer's "not
// found" line with its name: the log shows every play in order.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundControl::audioDevice = 0;
        ASSERT_TRUE(SoundControl::Sounds.OnInit());
        // With this switch the game's random draws come from crt::rand, so a test can seed, take a
        // draw to learn its value, seed again and know what the animation will get.
        Globals::RNG.SetUseSysRand(true);
        crt::srand(7);
        Step(0.25f);
        // Taken last, so that lines logged during the set-up are not counted as plays of the test.
        seen = read_log().size();
    }
    // The sound control, the random source and the frame clock are globals and would otherwise
    // carry over into the next test.
    void TearDown() override
    {
        SoundControl::Sounds.OnCleanup();
        Globals::RNG.SetUseSysRand(false);
        CFPS::FPSControl = CFPS{};
    }

    // Sets the length of the following updates until the next call; 0.25 seconds is a SpeedFactor
    // of 4.
    static void Step(float seconds)
    {
        CFPS::FPSControl = CFPS{};
        CFPS::FPSControl.SpeedFactor = seconds / 0.0625f;
    }

    // The sound names played since the last call.
    std::vector<std::string> Played()
    {
        // Collects the rest of the line after each mark, beginning at the first byte not read yet.
        // It moves the same offset as NewLog, so a line returned by one of them is not seen by the
        // other.
        const std::string log = read_log();
        std::vector<std::string> names;
        const std::string mark = "Sound name not found: ";
        for (size_t at = log.find(mark, seen); at != std::string::npos; at = log.find(mark, at + 1)) {
            const size_t start = at + mark.size();
            names.push_back(log.substr(start, log.find('\n', start) - start));
        }
        seen = log.size();
        return names;
    }

    std::string NewLog()
    {
        const std::string log = read_log();
        const std::string fresh = log.substr(seen);
        seen = log.size();
        return fresh;
    }

    // Four frames of 16 x 8 in a 64 x 16 sheet, one second long.
    static Animation FourFrames(GL_Texture *tex = nullptr)
    {
        // The zeroed descriptor leaves every field not set here at 0. Four frames in one second
        // make 0.25 s per frame, the figure behind the times expected below, and a null texture is
        // enough for tests that do not draw.
        AnimationDescriptor d{};
        d.numFrames = 4;
        d.imageWidth = 64;
        d.imageHeight = 16;
        d.frameWidth = 16;
        d.frameHeight = 8;
        return Animation(tex, 1.0f, d, Pointf(0.0f, 0.0f));
    }

    // Byte offset in the log up to which Played and NewLog have already read.
    size_t seen = 0;
};

TEST_F(AnimationTest, FrameFollowsProgressWithoutPassingTheLast)
{
    // The frame is progress times 4, cut to a whole number and held within 0 to 3: 0.74 gives 2.96
    // and so frame 2, while 1.0 would give 4 and is held at 3.
    const struct {
        float progress;
        int frame;
    } cases[] = {{0.0f, 0}, {0.24f, 0}, {0.25f, 1}, {0.74f, 2}, {0.99f, 3}, {1.0f, 3}, {1.5f, 3}, {-0.5f, 0}};
    Animation a = FourFrames();
    a.Start(true);
    for (const auto &c : cases) {
        a.SetProgress(c.progress);
        // The first call returns the frame being shown, the second derives one from the tracker's
        // time; without randomized frames the two must agree.
        EXPECT_EQ(a.GetCurrentFrame(), c.frame) << c.progress;
        EXPECT_EQ(a.CalculateCurrentFrame(), c.frame) << c.progress;
    }
    a.Stop();  // a stopped animation counts as at its start
    EXPECT_EQ(a.CalculateCurrentFrame(), 0);
}

TEST_F(AnimationTest, StartAndReverseSoundsOnlyFromTheirEnds)
{
    Animation a = FourFrames();
    a.SetSoundForward("fwd");
    a.SetSoundReverse("rev");
    // The argument asks for a reset to the beginning, and starting from there is what plays the
    // forward sound.
    a.Start(true);
    EXPECT_EQ(Played(), std::vector<std::string>{"fwd"});
    a.SetProgress(0.5f);
    a.Start(false);  // resumes from the middle: silent
    a.StartReverse(false);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(a.GetCurrentFrame(), 2);
    // A reset in reverse goes to the far end, so the last frame, 3, is shown and the reverse sound
    // plays.
    a.StartReverse(true);
    EXPECT_EQ(Played(), std::vector<std::string>{"rev"});
    EXPECT_EQ(a.GetCurrentFrame(), 3);

    // A zero length counts as at its start.
    AnimationDescriptor d{};
    d.numFrames = 2;
    Animation zero(nullptr, 0.0f, d, Pointf(0.0f, 0.0f));
    zero.SetSoundForward("zero");
    zero.Start(true);
    EXPECT_EQ(Played(), std::vector<std::string>{"zero"});
    EXPECT_EQ(zero.GetCurrentFrame(), 0);
}

TEST_F(AnimationTest, FrameSoundsPlayOneNameOnAChange)
{
    Animation a = FourFrames();
    a.AddSoundQueue(2, "a");
    a.AddSoundQueue(2, "b");
    // The valid frames are 0 to 3, so a name queued for frame 4 or -1 is dropped instead of being
    // stored; the lookup of frame 4 below comes back empty.
    a.AddSoundQueue(4, "outside");
    a.AddSoundQueue(-1, "outside");
    a.Start(true);
    a.SetProgress(0.25f);
    Step(0.25f);
    // Seeding twice with the same value lets the test look at the draw that the update is about to
    // make. Its parity picks between the two names queued for frame 2.
    crt::srand(11);
    const int draw = crt::rand();
    crt::srand(11);
    a.Update();  // frame 1 -> 2
    EXPECT_EQ(a.GetCurrentFrame(), 2);
    EXPECT_EQ(Played(), std::vector<std::string>{draw % 2 ? "b" : "a"});
    // The time goes from 0.5 to 0.6, and 0.6 x 4 is still frame 2, so no sound may be played
    // again.
    Step(0.1f);
    a.Update();  // stays on frame 2
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(a.GetSoundQueue(4), "");
    EXPECT_EQ(a.GetSoundQueue(1), "");
}

TEST_F(AnimationTest, RandomFramesAlwaysMoveToAnotherFrame)
{
    AnimationDescriptor d{};
    d.numFrames = 3;
    // Three frames in three seconds with steps of one second move the computed frame on most
    // updates. The step from 2 s to 3 s does not, since the end still counts as frame 2, so both
    // branches below are reached.
    Animation a(nullptr, 3.0f, d, Pointf(0.0f, 0.0f));
    a.SetRandomizedFrames(true);
    a.SetLoop(true, 0.0f);
    a.Start(true);
    Step(1.0f);
    for (int i = 0; i < 30; i++) {
        const int before = a.GetCurrentFrame();
        const int computedBefore = a.CalculateCurrentFrame();
        a.Update();
        // With randomized frames the computed frame only decides when to change. The shown frame
        // is then a random one, which has to differ from the one before.
        if (a.CalculateCurrentFrame() != computedBefore) {
            EXPECT_NE(a.GetCurrentFrame(), before) << i;
        } else {
            EXPECT_EQ(a.GetCurrentFrame(), before) << i;
        }
        EXPECT_GE(a.GetCurrentFrame(), 0);
        EXPECT_LT(a.GetCurrentFrame(), 3);
    }

    d.numFrames = 1;
    Animation one(nullptr, 1.0f, d, Pointf(0.0f, 0.0f));
    one.SetRandomizedFrames(true);
    one.Start(true);
    // The first draw after the seed is noted and the seed set again; if the updates used up a
    // draw, the comparison after the loop would see the second one. With a single frame there is
    // no other frame to choose.
    crt::srand(7);
    const int first = crt::rand();
    crt::srand(7);
    for (int i = 0; i < 5; i++) one.Update();
    EXPECT_EQ(one.GetCurrentFrame(), 0);
    EXPECT_EQ(crt::rand(), first) << "one frame draws nothing";
}

TEST_F(AnimationTest, RandomStartPicksAFrameBoundary)
{
    Animation a = FourFrames();
    a.SetFadeOut(2.0f);
    // Clearing the remaining fade by hand imitates one that has run out, so the final check shows
    // that RandomStart restores it to the 2.0 set above.
    a.fadeOut = 0.0f;
    crt::srand(3);
    const int r = crt::rand();
    crt::srand(3);
    a.RandomStart();
    EXPECT_TRUE(a.Running());
    EXPECT_FALSE(a.tracker.Done());
    // The draw modulo the frame count gives a frame, and its start time is that frame times 0.25
    // s: 0, 0.25, 0.5 or 0.75.
    EXPECT_FLOAT_EQ(a.tracker.CurrentTime(), static_cast<float>(r % 4) * 1.0f / 4.0f);
    EXPECT_EQ(a.fadeOut, 2.0f);

    // No frames: no draw, still stopped, a line naming it.
    Animation none;
    none.SetAnimationName("ghost");
    crt::srand(3);
    none.RandomStart();
    EXPECT_FALSE(none.Running());
    // The seed was set just before, so getting the first value again proves that no draw was
    // taken.
    EXPECT_EQ(crt::rand(), r);
    EXPECT_NE(NewLog().find("ghost"), std::string::npos);
}

TEST_F(AnimationTest, SetCurrentFrameClamps)
{
    const struct {
        int frame, shown;
        float time;
    } cases[] = {{-3, 0, 0.0f}, {0, 0, 0.0f}, {2, 2, 0.5f}, {3, 3, 0.75f}, {9, 3, 0.75f}};
    Animation a = FourFrames();
    for (const auto &c : cases) {
        // The frame is held within 0 to 3 and the tracker moved to where it begins, so 9 becomes
        // frame 3 at 0.75 s. This works without a start.
        a.SetCurrentFrame(c.frame);
        EXPECT_EQ(a.GetCurrentFrame(), c.shown) << c.frame;
        EXPECT_FLOAT_EQ(a.tracker.CurrentTime(), c.time) << c.frame;
    }
    // With no frames there is no valid index and no frame length to compute, so both the frame and
    // the time stay at 0.
    Animation none;
    none.SetCurrentFrame(5);
    EXPECT_EQ(none.GetCurrentFrame(), 0);
    EXPECT_EQ(none.tracker.CurrentTime(), 0.0f);
}

TEST_F(AnimationTest, FadeKeepsItNotDoneUntilItRunsOut)
{
    Animation a = FourFrames();
    // Done needs the tracker at its end and the fade used up. With steps of 0.5 the fade goes from
    // 1.0 to 0.5 on the third update and to 0 on the fourth, one update later than the tracker
    // alone would be done.
    a.SetFadeOut(1.0f);
    a.Start(true);
    Step(0.5f);
    std::vector<bool> done;
    for (int i = 0; i < 6; i++) {
        a.Update();
        done.push_back(a.Done());
    }
    // The third update passes the end and starts the fade, the fourth ends it.
    EXPECT_EQ(done, (std::vector<bool>{false, false, false, true, true, true}));
    a.Start(false);  // the fade is not restored without a reset
    EXPECT_LE(a.fadeOut, 0.0f);
    a.Start(true);
    EXPECT_EQ(a.fadeOut, 1.0f);
}

TEST_F(AnimationTest, SaveBlockIsSevenLittleEndianInts)
{
    Animation a = FourFrames();
    a.SetLoop(true, 0.0f);
    a.Start(true);
    // Fractions are stored as thousandths with the rest cut off: 0.4567 becomes 456, not 457. The
    // scale and position use the same factor.
    a.SetProgress(0.4567f);
    a.SetScale(1.5f);
    a.SetPosition(Point(-20, 300));
    const int out = FileHelper::createBinaryFile("anim.bin");
    ASSERT_GE(out, 0);
    a.SaveState(out);
    // The file has to be closed before it is read back through a separate stream.
    ASSERT_TRUE(FileHelper::closeBinaryFile(out));

    std::ifstream in("anim.bin", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<unsigned char> expected = {
        1, 0, 0, 0,                // running
        1, 0, 0, 0,                // looping
        1, 0, 0, 0,                // frame 1 at 0.4567
        0xC8, 0x01, 0, 0,          // 456
        0xDC, 0x05, 0, 0,          // 1500
        0xE0, 0xB1, 0xFF, 0xFF,    // -20000
        0xE0, 0x93, 0x04, 0,       // 300000
    };
    // Comparing whole vectors also fixes the size of the block, seven times four bytes, with
    // nothing after it.
    EXPECT_EQ(bytes, expected);

    Animation b = FourFrames();
    b.SetSoundForward("restart");
    const int back = FileHelper::readBinaryFile("anim.bin");
    ASSERT_GE(back, 0);
    b.LoadState(back);
    FileHelper::closeBinaryFile(back);
    // Loading a running block goes through a start from the beginning, which plays the sound, and
    // only then is the saved place restored.
    EXPECT_EQ(Played(), std::vector<std::string>{"restart"});
    EXPECT_TRUE(b.Running());
    EXPECT_TRUE(b.tracker.loop);
    EXPECT_EQ(b.GetCurrentFrame(), 1);
    // The digits beyond a thousandth were lost when saving, so 0.4567 comes back as 0.456.
    EXPECT_FLOAT_EQ(b.tracker.CurrentTime(), 0.456f);
    EXPECT_FLOAT_EQ(b.fScale, 1.5f);
    EXPECT_EQ(b.GetPosition(), Pointf(-20.0f, 300.0f));

    // A stopped, non-looping block leaves the loop and running state alone.
    Animation stopped = FourFrames();
    const int out2 = FileHelper::createBinaryFile("stopped.bin");
    stopped.SaveState(out2);
    ASSERT_TRUE(FileHelper::closeBinaryFile(out2));
    Animation looping = FourFrames();
    // The delay is not part of the saved block. A value other than 0 makes it visible if loading
    // were to overwrite it.
    looping.SetLoop(true, 0.5f);
    const int back2 = FileHelper::readBinaryFile("stopped.bin");
    looping.LoadState(back2);
    FileHelper::closeBinaryFile(back2);
    EXPECT_FALSE(looping.Running());
    EXPECT_TRUE(looping.tracker.loop);
    EXPECT_EQ(looping.tracker.loopDelay, 0.5f);
    EXPECT_TRUE(Played().empty());
}

class AnimationDrawTest : public AnimationTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the recorder is installed last; TearDown goes the
        // opposite way and frees the cached quads while the recorder that saw them created is
        // still installed.
        AnimationTest::SetUp();
        graphics_recorder::install();
    }
    void TearDown() override
    {
        // The cache outlives every animation; each test starts without it.
        ship_fixtures::FreeAnimationQuads();
        graphics_recorder::uninstall();
        AnimationTest::TearDown();
    }
};

// The texture rectangle of a recorded image primitive: u0, u1, v0, v1.
std::vector<float> TexRect(const RecordedCall &created)
{
    // Arguments: six numbers, the format words up to the vertices, then x, y, u, v per vertex.
    const size_t formats = created.args.size() - 6 - 4 * static_cast<size_t>(created.args[2]);
    // The third argument is the vertex count, and whatever is left beside the six numbers and four
    // floats per vertex must be format words. With 4 vertices and 24 arguments that is 24 - 6 - 16
    // = 2 words, so the vertices begin at index 8.
    const size_t first = 6 + formats;
    // The starting values lie outside the texture range of 0 to 1, so the first vertex replaces
    // all four.
    float u0 = 2, u1 = -1, v0 = 2, v1 = -1;
    for (size_t i = first; i + 3 < created.args.size(); i += 4) {
        u0 = std::min(u0, float(created.args[i + 2]));
        u1 = std::max(u1, float(created.args[i + 2]));
        v0 = std::min(v0, float(created.args[i + 3]));
        v1 = std::max(v1, float(created.args[i + 3]));
    }
    return {u0, u1, v0, v1};
}

TEST_F(AnimationDrawTest, CopiesShareFramePrimitivesUntilAMaskChanges)
{
    GL_Texture sheet(0, 64, 16);
    Animation a = FourFrames(&sheet);
    a.SetStartY(8);  // the upper row: y counts from the bottom
    // The copy is made before any primitive exists, so equal pointers afterwards must come from
    // the shared cache and not from copying.
    Animation b = a;
    a.InitPrimitives();
    b.InitPrimitives();
    ASSERT_NE(a.primitive, nullptr);
    EXPECT_EQ(a.primitive, b.primitive);
    EXPECT_EQ(a.mirroredPrimitive, b.mirroredPrimitive);
    EXPECT_NE(a.primitive, a.mirroredPrimitive);
    auto created = graphics_recorder::calls_of("graphics_create_primitive");
    ASSERT_EQ(created.size(), 2u);
    // One frame is 16 / 64 = 0.25 wide. Texture rows run from the top, so the upper 8 of 16 rows
    // are v 0 to 0.5.
    EXPECT_EQ(TexRect(created[0]), (std::vector<float>{0.0f, 0.25f, 0.0f, 0.5f}));

    // The mask takes effect at the next InitPrimitives, which makes a new pair, plain and
    // mirrored, and brings the total to four. With v running from the top, row 14 is 1 - 14 / 16 =
    // 0.125 and row 10 is 0.375.
    b.MaskY(2, 4);
    b.InitPrimitives();
    EXPECT_NE(b.primitive, a.primitive);
    created = graphics_recorder::calls_of("graphics_create_primitive");
    ASSERT_EQ(created.size(), 4u);
    // Rows 10 to 14 up from the bottom of 16.
    EXPECT_EQ(TexRect(created[2]), (std::vector<float>{0.0f, 0.25f, 0.125f, 0.375f}));
    GL_Primitive *first = a.primitive;
    // The unmasked animation must keep its quad: masking one copy may not change or release what
    // the others share.
    a.InitPrimitives();
    EXPECT_EQ(a.primitive, first);

    // A third animation on the same rectangle builds nothing new.
    Animation c = FourFrames(&sheet);
    c.SetStartY(8);
    c.InitPrimitives();
    EXPECT_EQ(c.primitive, first);
    EXPECT_EQ(graphics_recorder::calls_of("graphics_create_primitive").size(), 4u);
}

TEST_F(AnimationDrawTest, FrameIsATextureOffsetAroundOneDraw)
{
    GL_Texture sheet(0, 64, 16);
    Animation a = FourFrames(&sheet);
    a.SetPosition(Point(100, 50));
    a.SetYStretch(0.5f);
    a.SetScale(2.0f);
    a.Start(true);
    a.SetProgress(0.5f);
    // Only the calls made by the rendering itself should be counted.
    graphics_recorder::clear();
    a.OnRender(1.0f, GL_Color{1.0f, 1.0f, 1.0f, 1.0f}, false);
    std::vector<std::string> ops;
    std::vector<std::vector<double>> offsets;
    for (const RecordedCall &call : graphics_recorder::calls()) {
        if (call.op == "graphics_draw_primitive") ops.push_back("draw");
        if (call.op == "graphics_set_vec2_param") {
            ops.push_back("offset");
            // The last two arguments are the vector's values; what stands before them is not
            // compared.
            offsets.emplace_back(call.args.end() - 2, call.args.end());
        }
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"offset", "draw", "offset"}));
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], (std::vector<double>{0.5, 0.0}));  // frame 2 of 16 on 64
    // The offset is set back to zero after the draw, so that it does not shift the texture of
    // whatever is drawn next.
    EXPECT_EQ(offsets[1], (std::vector<double>{0.0, 0.0}));
}

TEST_F(AnimationDrawTest, ASheetWithoutSizeDrawsNothing)
{
    Animation none;
    none.OnRender(1.0f, GL_Color{1.0f, 1.0f, 1.0f, 1.0f}, false);
    none.OnRender(1.0f, GL_Color{1.0f, 1.0f, 1.0f, 1.0f}, true);
    EXPECT_TRUE(graphics_recorder::calls_of("graphics_draw_primitive").empty());
    const std::string log = NewLog();
    // Comparing the whole new log shows that each of the two calls, one for each value of the
    // flag, logs a single line and nothing else.
    EXPECT_EQ(log, "Couldn't init primitives!\nCouldn't init primitives!\n");
}

}  // namespace

}  // namespace Animation_test
