// labels: unit
// The font core over a counting fake back end: the metrics cache, text
// alignment, reference counting and the one-shot render.

#include <quarn/font.h>
#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <vector>

#include "font/font-internal.h"
#include "graphics_recorder.h"

namespace core_test {

namespace {

// The fake operations below read native_size from this record and write the other fields, so a
// case can see which calls the font core made to its back end. The operations are plain functions
// that share this one global, so counts carry over between cases until it is reset.
struct FakeLog {
    int native_size = 0;
    int metrics_calls = 0;
    int renders = 0;
    std::vector<float> render_x;  // origin.x of each render
    int destroyed = 0;
};
FakeLog fake;

int fake_native_size(Font *)
{
    return fake.native_size;
}

// For a positive size the four results differ, so one output taken for another shows. At size 24
// they are height 30, baseline 24, ascent 18 and descent 6.
void fake_get_metrics(Font *, float size, float *height, float *baseline, float *ascent,
                      float *descent)
{
    fake.metrics_calls++;
    *height = size * 1.25f;
    *baseline = size;
    *ascent = size * 0.75f;
    *descent = size * 0.25f;
}

// The character is ignored, so a 0 for a bad character at a positive size has to come from the
// core: this would answer 6 at size 12.
float fake_char_advance(Font *, int32_t ch, float size)
{
    return size / 2;
}

// Every string: pen advance 40, ink from -2 to 30.
float fake_text_advance(Font *, const char *, float)
{
    return 40;
}

// The ink is 32 wide and centred on 14, while the pen advance is 40. The gap between the two shows
// which measure the core used.
void fake_get_text_bounds(Font *, const char *, float, float *left, float *right)
{
    *left = -2;
    *right = 30;
}

// Notes the start the core passes, which alignment has already moved, and counts the advance of 40
// from there. The Text comes from the engine's allocator and is handed to the core, which is why
// nothing here keeps or frees it.
Text *fake_render(Font *, const char *, float, const Vector3f *origin, int)
{
    fake.renders++;
    fake.render_x.push_back(origin->x);
    Text *text = static_cast<Text *>(mem_alloc(sizeof(Text), 0, MEM_ALLOC_CLEAR));
    text->advance = 40;
    return text;
}

void fake_destroy(Font *)
{
    fake.destroyed++;
}

// With complete false the font lacks its render operation, and registration is expected to answer
// 0. The destroy operation is set before registering, so that a refused font can still be released
// through it.
int make_fake_font(bool complete = true)
{
    Font *font = font_new_record(0);
    font->native_size = fake_native_size;
    font->get_metrics = fake_get_metrics;
    font->char_advance = fake_char_advance;
    font->text_advance = fake_text_advance;
    font->get_text_bounds = fake_get_text_bounds;
    font->render = complete ? fake_render : nullptr;
    font->destroy = fake_destroy;
    return font_register(font);
}

class FontCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        // The reset comes before the font is made, so calls made during registration count towards
        // this case.
        fake = FakeLog{};
        font_ = make_fake_font();
        ASSERT_NE(font_, 0);
    }
    void TearDown() override
    {
        // Some cases have already destroyed font_ themselves. The second call then gets a dead
        // identifier, which font_destroy has to ignore.
        font_destroy(font_);
        graphics_recorder::uninstall();
    }
    int font_ = 0;
};

TEST_F(FontCoreTest, MetricsAreCachedPerSize)
{
    // Sizes of zero and below are answered without asking the back end, as the count of 0 shows.
    EXPECT_EQ(font_height(font_, 0), 0);
    EXPECT_EQ(font_height(font_, -4), 0);
    EXPECT_EQ(fake.metrics_calls, 0);
    EXPECT_FLOAT_EQ(font_height(font_, 24), 30);
    EXPECT_FLOAT_EQ(font_height(font_, 24), 30);
    EXPECT_FLOAT_EQ(font_baseline(font_, 24), 24);
    EXPECT_FLOAT_EQ(font_ascent(font_, 24), 18);
    EXPECT_FLOAT_EQ(font_descent(font_, 24), 6);
    // Five queries at size 24 cost one call, because that call supplies all four metrics at once.
    EXPECT_EQ(fake.metrics_calls, 1);
    EXPECT_FLOAT_EQ(font_height(font_, 8), 10);
    EXPECT_FLOAT_EQ(font_descent(font_, 24), 6);
    // Only the latest size is kept: size 8 is the second call and replaces 24, so going back to 24
    // is the third. A cache of several sizes would stop at two.
    EXPECT_EQ(fake.metrics_calls, 3);
}

TEST_F(FontCoreTest, NativeSizeFallsBackTo12)
{
    fake.native_size = 0;
    EXPECT_EQ(font_native_size(font_), 12);
    fake.native_size = -3;
    EXPECT_EQ(font_native_size(font_), 12);
    fake.native_size = 1;
    EXPECT_EQ(font_native_size(font_), 1);
    // The fallback to 12 is for a live font with a size below 1; an identifier that names no font
    // answers 0.
    EXPECT_EQ(font_native_size(font_ + 1), 0);
}

TEST_F(FontCoreTest, InvalidIdentifiersAnswerZero)
{
    EXPECT_EQ(font_height(0, 12), 0);
    EXPECT_EQ(font_char_advance(999, 'a', 12), 0);
    EXPECT_EQ(font_char_advance(font_, -1, 12), 0);
    EXPECT_FLOAT_EQ(font_char_advance(font_, 'a', 12), 6);
    EXPECT_EQ(font_text_width(-1, "a", 12), 0);
    // The width is that of the ink, 30 − (−2) = 32, not the pen advance of 40.
    EXPECT_FLOAT_EQ(font_text_width(font_, "a", 12), 32);
    EXPECT_EQ(text_advance(12345), 0);
    // These three have no result to compare; they pass if they return without harm.
    text_render(12345);
    text_destroy(12345);
    font_destroy(12345);
}

struct AlignCase {
    FontAlignment align;
    float render_x;  // where the back end is asked to start
    float advance;
};

// Right alignment goes by the pen advance, not by the ink's edge at 30: the start is 100 − 40 =
// 60, and 40 − 40 leaves an advance of 0 from the given origin.
TEST_F(FontCoreTest, AlignmentMovesTheStartAndAdjustsTheAdvance)
{
    const AlignCase cases[] = {
        {FONT_ALIGN_LEFT, 100, 40},
        // Ink centre (−2 + 30) / 2 = 14: start at 86; the advance counts
        // from the given origin: 40 − 14.
        {FONT_ALIGN_CENTER, 86, 26},
        {FONT_ALIGN_RIGHT, 60, 0},
    };
    const Vector3f origin = {100, 7, 0};
    for (const AlignCase &c : cases) {
        fake.render_x.clear();
        const int text = font_create_text(font_, "abc", 16, &origin, c.align, 0);
        ASSERT_NE(text, 0);
        ASSERT_EQ(fake.render_x.size(), 1u);
        EXPECT_FLOAT_EQ(fake.render_x[0], c.render_x) << "align " << c.align;
        EXPECT_FLOAT_EQ(text_advance(text), c.advance) << "align " << c.align;
        text_destroy(text);
    }
}

TEST_F(FontCoreTest, CreateTextRefusesBadArguments)
{
    const Vector3f origin = {0, 0, 0};
    EXPECT_EQ(font_create_text(font_, "a", 16, &origin, FontAlignment(3), 0), 0);
    EXPECT_EQ(font_create_text(font_, "a", 16, &origin, FontAlignment(-1), 0), 0);
    EXPECT_EQ(font_create_text(font_, nullptr, 16, &origin, FONT_ALIGN_LEFT, 0), 0);
    EXPECT_EQ(font_create_text(font_, "a", 16, nullptr, FONT_ALIGN_LEFT, 0), 0);
    EXPECT_EQ(font_create_text(font_ + 1, "a", 16, &origin, FONT_ALIGN_LEFT, 0), 0);
    // Each bad argument has to be caught before the back end is asked to draw, not after.
    EXPECT_EQ(fake.renders, 0);
}

// A text holds a reference to its font. Destroying the font ends its identifier, but the back
// end's data stays until the last text goes, so the text can still be drawn in between.
TEST_F(FontCoreTest, FontOutlivesItsIdentifierWhileTextsRemain)
{
    const Vector3f origin = {0, 0, 0};
    const int text = font_create_text(font_, "a", 16, &origin, FONT_ALIGN_LEFT, 0);
    ASSERT_NE(text, 0);
    font_destroy(font_);
    EXPECT_EQ(font_height(font_, 16), 0) << "the identifier dies at once";
    EXPECT_EQ(fake.destroyed, 0);
    EXPECT_FLOAT_EQ(text_advance(text), 40);
    text_render(text);
    text_destroy(text);
    EXPECT_EQ(fake.destroyed, 1);
    EXPECT_EQ(text_advance(text), 0);
}

// The answer is the x where the text ends, 10 + 40 = 50. When nothing can be drawn it is the
// origin's own x, 10, and without an origin it is 0.
TEST_F(FontCoreTest, RenderTextAnswersTheEndOfTheText)
{
    const Vector3f origin = {10, 0, 0};
    EXPECT_FLOAT_EQ(font_render_text(font_, "ab", 16, &origin, FONT_ALIGN_LEFT, 1), 50);
    EXPECT_EQ(fake.renders, 1);
    EXPECT_FLOAT_EQ(font_render_text(font_, "", 16, &origin, FONT_ALIGN_LEFT, 1), 10);
    EXPECT_FLOAT_EQ(font_render_text(font_, nullptr, 16, &origin, FONT_ALIGN_LEFT, 1), 10);
    EXPECT_FLOAT_EQ(font_render_text(font_, "ab", 16, &origin, FontAlignment(5), 1), 10);
    EXPECT_FLOAT_EQ(font_render_text(font_ + 1, "ab", 16, &origin, FONT_ALIGN_LEFT, 1), 10);
    EXPECT_FLOAT_EQ(font_render_text(font_, "ab", 16, nullptr, FONT_ALIGN_LEFT, 1), 0);
    EXPECT_EQ(fake.renders, 1);
    // The text made for the call is gone with it: the font is released by
    // its destruction alone.
    font_destroy(font_);
    EXPECT_EQ(fake.destroyed, 1);
}

TEST(FontCoreCreationTest, AFontMissingAnOperationIsRefused)
{
    // There is no fixture here to reset the log, so the case does it before counting.
    fake = FakeLog{};
    EXPECT_EQ(make_fake_font(false), 0);
    EXPECT_EQ(fake.destroyed, 1) << "the back end's data is released";
}

TEST(FontCoreCreationTest, SystemFontsAreNeverCreatedHere)
{
    EXPECT_EQ(font_create_sysfont("Sans", 16, 0), 0);
    EXPECT_EQ(font_create_sysfont(nullptr, 16, 0), 0);
    EXPECT_EQ(font_create_sysfont("Sans", 0, 0), 0);
}

// The last argument of 1 hands the buffer to the parser, which then frees it on failure too.
// Freeing junk here as well would be a double free.
TEST(FontCoreCreationTest, ParsersFreeHandedOverBuffersOnFailure)
{
    // Under the leak checker a buffer that was not freed fails the run.
    void *junk = mem_alloc(32, 0, MEM_ALLOC_CLEAR);
    EXPECT_EQ(font_parse_bitmap(junk, 32, 0, 1), 0);
    junk = mem_alloc(32, 0, MEM_ALLOC_CLEAR);
    EXPECT_EQ(font_parse_freetype(junk, 32, 0, 1), 0);
    EXPECT_EQ(font_parse_freetype(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(font_parse_bitmap(nullptr, 0, 0, 0), 0);
}

}  // namespace

}  // namespace core_test
