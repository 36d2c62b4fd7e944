// labels: unit
// The power column without a display: the shared bar images (their key's
// hash, one entry per geometry, the pixels of the three bands, where each
// bar sits), the reactor-style stack's looks on the recording renderer, and
// where the panel puts the boxes of a ship.

#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/SystemControl.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Settings.h"

#include "../Ship/ship_manager_fixture.h"
#include "graphics_recorder.h"
#include "ship_fixtures.h"

#include <gtest/gtest.h>
#include <quarn/texture.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace SystemControl_test {

namespace {

/*-------------------------------- Bar images --------------------------------*/

class PowerBarImages : public ::testing::Test {
protected:
    // The cache is the program's: each case counts what it builds itself.
    // The cases read the bars' pixels back.
    void SetUp() override
    {
        // Without this an entry left by an earlier case would be found again and GetPowerBars
        // would create nothing, so the counts of one texture and 120 primitives would depend on
        // the order of the cases.
        SystemControl::ForgetPowerBarsForTest();
        // BandPixels and the one-pixel case read RecordedTexture::levels, so the uploaded bytes
        // have to be kept.
        graphics_recorder::keep_texture_levels(true);
    }

    // As a member it is constructed before SetUp runs and outlives TearDown, so recording covers
    // the whole case.
    ship_fixtures::RecordedGraphics graphics;
};

// The expected values pin the fold exactly. The all-zero key shows the 32-bit wrap: 4 x 0x9e3779b9
// = 0x278dde6e4, of which the low 32 bits, 0x78dde6e4, remain.
TEST_F(PowerBarImages, KeyHashFoldsShieldFlagGapHeightWidthInThatOrder)
{
    const PowerBarHash hash;
    EXPECT_EQ(hash(PowerBarKey{16, 6, 2, true}), 0x78dded38u);
    // Worked by hand: four zero fields add 0x9e3779b9 four times.
    EXPECT_EQ(hash(PowerBarKey{0, 0, 0, false}), 0x78dde6e4u);
    // Swapping width and height has to change the hash, which a plain sum of the fields would not
    // do.
    EXPECT_NE(hash(PowerBarKey{16, 6, 2, false}), hash(PowerBarKey{6, 16, 2, false}));
}

// Callers keep the raw pointer that GetPowerBars returns, so a repeated lookup must give the same
// address and touch no graphics, and a new geometry must not move the entries already handed out.
TEST_F(PowerBarImages, OneEntryPerGeometryBuiltOnce)
{
    SystemControl::PowerBars *shields = SystemControl::GetPowerBars(16, 6, 2, true);
    const size_t textures = graphics_recorder::calls_of("texture_create").size();
    EXPECT_EQ(textures, 1u);
    // 30 levels times four looks (normal, tiny, empty, damaged) make 120 primitives, all cut from
    // the one texture.
    EXPECT_EQ(graphics_recorder::calls_of("graphics_create_primitive").size(), 120u);

    // From here the recorder holds only what follows, so the empty call list proves the second
    // lookup built nothing.
    graphics_recorder::clear();
    EXPECT_EQ(SystemControl::GetPowerBars(16, 6, 2, true), shields);
    EXPECT_TRUE(graphics_recorder::calls().empty());

    // The shield flag is part of the key although the bar's size is the same: it changes the
    // height at which the levels sit, as BarsAreInsetAndStackedUpwards checks.
    SystemControl::PowerBars *plain = SystemControl::GetPowerBars(16, 6, 2, false);
    EXPECT_NE(plain, shields);
    EXPECT_EQ(graphics_recorder::calls_of("texture_create").size(), 1u);
    // An entry handed out earlier survives later insertions.
    for (int w = 1; w < 40; w++) SystemControl::GetPowerBars(w, 3, 1, false);
    // The loop above added 39 geometries, widths 1 to 39, none equal to this one. A container that
    // moved its values while growing would fail here, or leave the pointer dangling for the loop
    // below.
    EXPECT_EQ(SystemControl::GetPowerBars(16, 6, 2, true), shields);
    for (int i = 0; i < SystemControl::MAX_POWER_LEVEL; i++) {
        ASSERT_NE(shields->normal[i], nullptr);
        ASSERT_NE(shields->tiny[i], nullptr);
        ASSERT_NE(shields->empty[i], nullptr);
        ASSERT_NE(shields->damaged[i], nullptr);
    }
}

// The texture holds three bands of `height` rows: filled, outline, outline
// with a diagonal from lower left to upper right.  The diagonal rows below
// were worked out by hand from round((1 - x / (w - 1)) * (h - 1)).
TEST_F(PowerBarImages, BandPixels)
{
    // The diagonal rows count from the top of the band. For 16x6, column 3 gives (1 - 3/15) * 5 =
    // 4 and column 7 gives 2.67, rounded to 3. The outline is 1 pixel thick at heights 6 and 7,
    // and 2 at height 12.
    const struct {
        int width, height, border;
        std::map<int, int> diagonal;  // column -> row inside band 3
    } rows[] = {
        {16, 6, 1, {{0, 5}, {3, 4}, {7, 3}, {8, 2}, {12, 1}, {15, 0}}},
        {28, 7, 1, {{0, 6}, {4, 5}, {13, 3}, {14, 3}, {23, 1}, {27, 0}}},
        {16, 12, 2, {{0, 11}, {1, 10}, {7, 6}, {8, 5}, {14, 1}, {15, 0}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        // The size check on texture_create expects exactly one call, so the previous row's calls
        // must go. The rows also need distinct geometries, since a repeated one would come from
        // the cache and create no texture.
        graphics_recorder::clear();
        SystemControl::GetPowerBars(row.width, row.height, 2, false);
        const std::vector<RecordedCall> created = graphics_recorder::calls_of("texture_create");
        ASSERT_EQ(created.size(), 1u);
        // width, height, format, levels, stride, mipmaps
        EXPECT_EQ(created[0].args[0], row.width);
        EXPECT_EQ(created[0].args[1], 3 * row.height);
        EXPECT_EQ(created[0].args[2], double(TEX_FORMAT_RGBA8888));
        // The stride is counted in pixels, not bytes: it equals the width, although a pixel takes
        // four bytes.
        EXPECT_EQ(created[0].args[4], row.width);
        EXPECT_EQ(created[0].args[5], 0);
        // Both repeat flags must be 0: the crossed band ends at the texture's bottom edge, where a
        // wrapped sample would come from the filled band at the top.
        const std::vector<RecordedCall> repeat = graphics_recorder::calls_of("texture_set_repeat");
        ASSERT_EQ(repeat.size(), 1u);
        EXPECT_EQ(repeat[0].args[1], 0);
        EXPECT_EQ(repeat[0].args[2], 0);

        const RecordedTexture *tex = graphics_recorder::last_texture();
        ASSERT_NE(tex, nullptr);
        const std::vector<uint8_t> &px = tex->levels.at(0);
        // This size also guards the lambda below, which indexes px unchecked. For 16x6 it is 16 *
        // 18 * 4 = 1152 bytes.
        ASSERT_EQ(px.size(), size_t(row.width) * 3 * row.height * 4);
        auto pixel = [&](int x, int y) {
            // Packs the four bytes with red highest and alpha lowest, so opaque white reads
            // 0xffffffff and a fully transparent black pixel reads 0.
            const uint8_t *p = &px[(size_t(y) * row.width + x) * 4];
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        const int h = row.height, b = row.border;
        int wrong = 0;
        for (int y = 0; y < 3 * h; y++) {
            for (int x = 0; x < row.width; x++) {
                // Splits the texture row into band and row within the band: with h = 6, y = 13 is
                // band 2, row 1. Bands count from 0 here, so band 2 is the one the comments call
                // band 3.
                const int band = y / h, r = y % h;
                const bool edge = r < b || r >= h - b || x < b || x >= row.width - b;
                bool white = band == 0 || edge;
                if (band == 2 && row.diagonal.count(x) && row.diagonal.at(x) == r) white = true;
                const uint32_t got = pixel(x, y);
                // Inside band 3 only the diagonal columns listed are checked.
                if (band == 2 && !edge && !row.diagonal.count(x)) continue;
                if (got != (white ? 0xffffffffu : 0u)) {
                    // Only the first four wrong pixels are printed, to keep a broken image from
                    // flooding the log; the full count is still checked after the loops.
                    if (++wrong < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") = " << std::hex << got;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // Exactly one pixel of each band-3 column lies inside the outline
        // or on it from the diagonal: no column has a second inner pixel.
        for (int x = b; x < row.width - b; x++) {
            int inner = 0;
            // The count may be 0, because near its ends the diagonal runs on the outline. For
            // 16x6, column 1 gives round(14/15 * 5) = 5, the bottom outline row, and leaves no
            // inner pixel.
            for (int r = b; r < h - b; r++) inner += pixel(x, 2 * h + r) != 0;
            EXPECT_LE(inner, 1) << "column " << x;
        }
    }
}

// At width 1 the diagonal formula given above BandPixels would divide 0 by 0, so this width is
// tried on its own.
TEST_F(PowerBarImages, AOnePixelWideBarGetsItsDiagonalAtTheBottom)
{
    SystemControl::GetPowerBars(1, 6, 2, false);
    const RecordedTexture *tex = graphics_recorder::last_texture();
    ASSERT_NE(tex, nullptr);
    // Every pixel of a one-wide outline is an edge pixel; the bar still builds.
    EXPECT_EQ(tex->levels.at(0).size(), 18u * 4);
    // Row 5 of the third band is row 17 of 18, and 17 * 4 + 3 = 71 is the last byte of the image:
    // the alpha of the bottom pixel.
    EXPECT_EQ(tex->levels[0][(2 * 6 + 5) * 4 + 3], 0xff);
}

// The quad of one built primitive: x, y of its top-left and bottom-right
// corners and its texture rectangle.
struct Quad {
    // Positions are in pixels relative to the stack's origin, texture coordinates are fractions of
    // the whole three-band image.
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

// Decodes the recorded primitives in build order. That order is level by level, with normal, tiny,
// empty and damaged for each, which is why the caller finds a bar at 4 * level + look.
std::vector<Quad> BuiltQuads()
{
    std::vector<Quad> out;
    for (const RecordedCall &c : graphics_recorder::calls_of("graphics_create_primitive")) {
        // type, size, count, index size, index count, immediate, format..., floats
        const size_t floats = size_t(c.args[1]) * size_t(c.args[2]) / 4;
        // The vertex floats are taken from the end of the arguments because the format entries
        // before them vary in number. Four vertices of 16 bytes give 16 floats, so f[0] starts the
        // top-left corner and f[8] the bottom-right one.
        const double *f = &c.args[c.args.size() - floats];
        // Vertices: top-left, top-right, bottom-right, bottom-left (x, y, u, v).
        out.push_back({float(f[0]), float(f[1]), float(f[8]), float(f[9]), float(f[2]), float(f[3]),
                       float(f[10]), float(f[11])});
    }
    return out;
}

TEST_F(PowerBarImages, BarsAreInsetAndStackedUpwards)
{
    // Screen y grows downwards, so higher levels have smaller y. A step is height + gap: 6 + 2 = 8
    // in the first row. With the shield gap, the step from one pair to the next is 6 + 3 * 2 = 12,
    // which gives 0, -8, -20, -28.
    const struct {
        int width, height, gap;
        bool shieldGap;
        int inset;
        std::vector<int> levelY;  // top of levels 0, 1, 2, 3
    } rows[] = {
        {16, 6, 2, false, 2, {0, -8, -16, -24}},
        // Pairs: 3 x gap between them.
        {16, 6, 2, true, 2, {0, -8, -20, -28}},
        {16, 12, 1, false, 4, {0, -13, -26, -39}},
        {28, 7, 2, false, 2, {0, -9, -18, -27}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + (row.shieldGap ? " shield" : ""));
        graphics_recorder::clear();
        SystemControl::PowerBars *bars = SystemControl::GetPowerBars(row.width, row.height, row.gap, row.shieldGap);
        const std::vector<Quad> quads = BuiltQuads();
        ASSERT_EQ(quads.size(), 120u);
        const float w = float(row.width), h = float(row.height), in = float(row.inset);
        for (int level = 0; level < 4; level++) {
            const float y = float(row.levelY[level]);
            const Quad &normal = quads[4 * level], &tiny = quads[4 * level + 1];
            const Quad &empty = quads[4 * level + 2], &damaged = quads[4 * level + 3];
            EXPECT_FLOAT_EQ(normal.x0, 0);
            EXPECT_FLOAT_EQ(normal.y0, y);
            EXPECT_FLOAT_EQ(normal.x1, w);
            EXPECT_FLOAT_EQ(normal.y1, y + h);
            EXPECT_FLOAT_EQ(tiny.x0, in);
            EXPECT_FLOAT_EQ(tiny.y0, y + in);
            EXPECT_FLOAT_EQ(tiny.x1, w - in);
            EXPECT_FLOAT_EQ(tiny.y1, y + h - in);
            EXPECT_FLOAT_EQ(empty.y0, y);
            EXPECT_FLOAT_EQ(damaged.y1, y + h);
        }
        // Texture rectangles of the three bands and of the small filled bar.
        const Quad &normal = quads[0], &tiny = quads[1], &empty = quads[2], &damaged = quads[3];
        EXPECT_FLOAT_EQ(normal.v0, 0.0f);
        EXPECT_FLOAT_EQ(normal.v1, 0.33333334f);
        EXPECT_FLOAT_EQ(empty.v0, 0.33333334f);
        EXPECT_FLOAT_EQ(empty.v1, 0.6666667f);
        EXPECT_FLOAT_EQ(damaged.v0, 0.6666667f);
        // The upper edge is compared with a tolerance because a third plus two thirds need not add
        // up to exactly 1 in float.
        EXPECT_NEAR(damaged.v1, 1.0f, 1e-6f);
        // The small bar takes a piece of the filled band of its own size, so it is not scaled. For
        // 16x6 with inset 2 that is 12/16 = 0.75 across and 2/18 = 0.11 down.
        EXPECT_FLOAT_EQ(tiny.u1, (w - 2 * in) / w);
        EXPECT_FLOAT_EQ(tiny.v1, (h - 2 * in) / (3 * h));
        EXPECT_EQ(bars->tiny[0]->texture->id_, bars->normal[0]->texture->id_);
        EXPECT_EQ(bars->normal[0]->texture->height_, 3 * row.height);
    }
}

/*------------------------------ Drawing a stack -----------------------------*/

enum Look { NORMAL, TINY, EMPTY, DAMAGED };
using Rgb = std::array<float, 3>;

// One drawn bar as a case expects it. The tolerance of 1e-4 absorbs float rounding but still tells
// neighbouring byte colours apart, which differ by 1/255, about 0.004.
struct BarDraw {
    Look look;
    int level;
    Rgb color;
    bool operator==(const BarDraw &o) const
    {
        return look == o.look && level == o.level && std::fabs(color[0] - o.color[0]) < 1e-4f &&
               std::fabs(color[1] - o.color[1]) < 1e-4f && std::fabs(color[2] - o.color[2]) < 1e-4f;
    }
};

// Lets gtest print a mismatch readably: a small green bar at the bottom shows as {T0 100,255,100}.
// The letters are indexed by Look, so they must keep the enum's order.
std::ostream &operator<<(std::ostream &out, const BarDraw &d)
{
    return out << "{" << "NTED"[d.look] << d.level << " " << d.color[0] * 255 << "," << d.color[1] * 255 << ","
               << d.color[2] * 255 << "}";
}

Rgb Byte(float r, float g, float b) { return {r / 255, g / 255, b / 255}; }
const Rgb GREEN = Byte(100, 255, 100);
// In colour-blind mode this replaces the fill of free bars, both the normal green and the white of
// the battery blink; outlines keep their colours.
const Rgb CB_WHITE = Byte(243, 255, 238);
const Rgb WHITE = {1, 1, 1};
const Rgb ORANGE = Byte(230, 110, 30);
const Rgb LIGHT_BLUE = Byte(40, 210, 230);

// Gives every cached bar of the geometry a colour whose alpha names its look
// and level, so that each recorded draw says which bar it was.
void TagBars(SystemControl::PowerBars *bars)
{
    // The tag is look * 30 + level + 1, taken off the alpha in steps of 1/256. EMPTY at level 4
    // becomes 65, alpha 1 - 65/256. Steps of 1/256 are exact in float, so the tag survives the
    // round trip. The factor 30 has to match MAX_POWER_LEVEL, or looks would overlap.
    for (int look = 0; look < 4; look++) {
        for (int i = 0; i < SystemControl::MAX_POWER_LEVEL; i++) {
            GL_Primitive *p = (look == NORMAL ? bars->normal : look == TINY ? bars->tiny
                               : look == EMPTY ? bars->empty : bars->damaged)[i];
            // The cached primitives themselves are changed, so the tags show up only if the
            // drawing code uses these entries and carries their alpha through while it sets its
            // own red, green and blue.
            p->hasColor = true;
            p->color = GL_Color(1.0f, 1.0f, 1.0f, 1.0f - float(look * 30 + i + 1) / 256.0f);
        }
    }
}

// Each bar drawn, in order: a built bar drawn in the fixed colour, or a
// quad of a one-shot draw of several bars, whose vertices carry the colours
// (under a white fixed colour).
std::vector<BarDraw> TaggedDraws()
{
    // Replays the recorded calls as a small state machine: a fixed-colour call is remembered, a
    // one-shot primitive yields its quads at once, and a draw call yields one bar unless it
    // belongs to the one-shot primitive just read.
    std::vector<BarDraw> out;
    std::array<double, 4> fixed{};
    auto tagged = [&](double r, double g, double b, double a) {
        // Undoes TagBars: alpha 1 - 65/256 gives 65 - 1 = 64, and 64 / 30 = 2 is EMPTY, 64 % 30 =
        // 4 the level.
        const int tag = int(std::lround((1.0 - a) * 256.0)) - 1;
        out.push_back({Look(tag / 30), tag % 30, {float(r), float(g), float(b)}});
    };
    bool oneShot = false;
    for (const RecordedCall &c : graphics_recorder::calls()) {
        if (c.op == "graphics_set_vec4_param" && c.args[0] == double(SYS_GRAPHICS_PARAM_FIXED_COLOR)) {
            for (int i = 0; i < 4; i++) fixed[i] = c.args[1 + i];
        } else if (c.op == "graphics_create_primitive" && c.args[5] != 0) {
            // x, y, u, v, r, g, b, a per vertex; the first vertex of a quad
            // gives its colour.
            const size_t floats = size_t(c.args[1]) * size_t(c.args[2]) / 4;
            const size_t first = c.args.size() - floats;
            EXPECT_EQ(c.args[1], 32) << "bars drawn together carry their colours";
            // Here 32 counts the floats of a quad, four vertices of eight. The 32 in the check
            // above is the bytes of one vertex, eight floats of four.
            for (size_t q = first; q + 32 <= c.args.size(); q += 32) {
                tagged(c.args[q + 4], c.args[q + 5], c.args[q + 6], c.args[q + 7]);
            }
            // The next draw call only submits these quads. Counting it as well would add a bar in
            // a stale fixed colour.
            oneShot = true;
        } else if (c.op == "graphics_draw_primitive") {
            if (!oneShot) tagged(fixed[0], fixed[1], fixed[2], fixed[3]);
            oneShot = false;
        }
    }
    return out;
}

// Draws the stack through RenderBars alone. The free and total bars come in as an argument, while
// the lost bars and the battery are read from player 0's PowerManager, so a case has to set both
// sides.
class ReactorStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        PowerManager::powerManagers.clear();
        Settings::settings.colorblind = false;
        // Fetched after the clear, so the pointer belongs to the manager made for this case and
        // carries nothing over from another.
        reactor = PowerManager::GetPowerManager(0);
        reactor->currentPower = {0, 8};
        // Two geometries are tagged because the bar's height depends on the mode: 7 + 2 = 9 pixels
        // per bar normally, 5 + 2 = 7 when the status is ignored. Eight bars thus measure 72 or
        // 56.
        TagBars(SystemControl::GetPowerBars(28, 7, 2, false));
        TagBars(SystemControl::GetPowerBars(28, 5, 2, false));
        ship_fixtures::SetSpeedFactor(1.0f);
    }
    void TearDown() override
    {
        PowerManager::powerManagers.clear();
        Settings::settings.colorblind = false;
    }

    // The first number of power is the bars still free, unlike PowerManager::currentPower, whose
    // first number is the bars in use. Three of eight in use is {5, 8} here. Only this draw's
    // calls are decoded, and answer may be null when the height is of no interest.
    std::vector<BarDraw> Draw(std::pair<int, int> power, bool ignoreStatus, bool flash, int *answer = nullptr)
    {
        graphics_recorder::clear();
        const int h = panel.RenderBars(Point(12, 304), power, ignoreStatus, flash);
        if (answer) *answer = h;
        return TaggedDraws();
    }

    // Declared before the panel, so it is built first and destroyed last.
    ship_fixtures::RecordedGraphics graphics;
    SystemControl panel;
    PowerManager *reactor = nullptr;
};

// Appends levels from up to, but not including, to. Taking and returning the list by value lets
// calls nest, with the innermost one giving the lowest bars.
std::vector<BarDraw> Bars(std::vector<BarDraw> out, Look look, int from, int to, Rgb color)
{
    for (int i = from; i < to; i++) out.push_back({look, i, color});
    return out;
}

TEST_F(ReactorStack, LooksFromTheBottom)
{
    // In the first row 5 bars are free and 1 is lost, so 5 - 1 = 4 are filled (levels 0 to 3), 8 -
    // 5 = 3 are outlines (4 to 6) and level 7 is crossed. A free battery bar takes two draws, a
    // small fill and an orange outline. In the last row the height still counts all 35 bars, 35 *
    // 9 = 315.
    const struct {
        const char *what;
        int loss;
        std::pair<int, int> battery;
        std::pair<int, int> power;
        bool ignoreStatus, flash, colorblind;
        int height;
        std::vector<BarDraw> draws;
    } rows[] = {
        {"8 bars, 3 in use, 1 lost", 1, {0, 0}, {5, 8}, false, false, false, 72,
         Bars(Bars(Bars({}, NORMAL, 0, 4, GREEN), EMPTY, 4, 7, WHITE), DAMAGED, 7, 8, LIGHT_BLUE)},
        {"the same while the warning flashes", 1, {0, 0}, {5, 8}, false, true, false, 72,
         Bars(Bars(Bars({}, NORMAL, 0, 4, WHITE), EMPTY, 4, 7, WHITE), DAMAGED, 7, 8, LIGHT_BLUE)},
        {"colour-blind", 1, {0, 0}, {5, 8}, false, false, true, 72,
         Bars(Bars(Bars({}, NORMAL, 0, 4, CB_WHITE), EMPTY, 4, 7, WHITE), DAMAGED, 7, 8, LIGHT_BLUE)},
        {"status ignored: all filled, none crossed", 1, {0, 0}, {5, 8}, true, false, false, 56,
         Bars({}, NORMAL, 0, 8, GREEN)},
        {"battery: one of two bars free", 0, {1, 2}, {5, 10}, false, false, false, 90,
         Bars(Bars({{TINY, 0, GREEN}, {EMPTY, 0, ORANGE}}, NORMAL, 1, 5, GREEN), EMPTY, 5, 10, WHITE)},
        {"battery with status ignored", 0, {0, 2}, {5, 10}, true, false, false, 70,
         Bars({{TINY, 0, GREEN}, {EMPTY, 0, ORANGE}, {TINY, 1, GREEN}, {EMPTY, 1, ORANGE}}, NORMAL, 2, 10, GREEN)},
        {"an empty stack", 0, {0, 0}, {0, 0}, false, false, false, 0, {}},
        {"a stack above 30 draws 30", 0, {0, 0}, {8, 35}, false, false, false, 315,
         Bars(Bars({}, EMPTY, 0, 8, WHITE), DAMAGED, 8, 30, LIGHT_BLUE)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        reactor->iTempPowerLoss = row.loss;
        reactor->batteryPower = row.battery;
        Settings::settings.colorblind = row.colorblind;
        // Starts at -1 so that the empty stack, whose expected height is 0, cannot pass without an
        // answer.
        int height = -1;
        std::vector<BarDraw> draws = Draw(row.power, row.ignoreStatus, row.flash, &height);
        EXPECT_EQ(height, row.height);
        EXPECT_EQ(draws, row.draws);
    }
}

// Two trackers work together: flashBatteryPower says whether the flash is on, flashTracker where
// the blink stands. White needs both, which is why the end of the case stops the first and leaves
// the second at 0.75.
TEST_F(ReactorStack, FreeBatteryBarsBlinkWhiteAfterTheBatteryStarts)
{
    reactor->batteryPower = {0, 1};
    panel.flashBatteryPower.Start(0.0f);
    const struct {
        float blink;  // flashTracker's progress
        bool colorblind;
        Rgb fill;
    } rows[] = {
        {0.25f, false, GREEN},
        {0.75f, false, WHITE},
        {0.75f, true, CB_WHITE},
    };
    for (const auto &row : rows) {
        Settings::settings.colorblind = row.colorblind;
        panel.flashTracker.SetProgress(row.blink);
        const std::vector<BarDraw> draws = Draw({1, 9}, false, false);
        // Stops the case before draws[0] and draws[1] are read from a list that is too short.
        ASSERT_GE(draws.size(), 2u);
        EXPECT_EQ(draws[0], (BarDraw{TINY, 0, row.fill})) << row.blink << " " << row.colorblind;
        EXPECT_EQ(draws[1], (BarDraw{EMPTY, 0, ORANGE}));
    }
    // Once the flash is over the blink no longer shows.
    Settings::settings.colorblind = false;
    panel.flashBatteryPower.Stop(false);
    panel.flashTracker.SetProgress(0.75f);
    EXPECT_EQ(Draw({1, 9}, false, false).at(0), (BarDraw{TINY, 0, GREEN}));
}

/*---------------------------------- Layout ----------------------------------*/

using ship_manager_fixture::ShipManagerTest;

class PanelLayout : public ShipManagerTest {
protected:
    void TearDown() override
    {
        // The boxes point at the ship's systems through pSystem, so they are dropped before the
        // base class tears its state down.
        panel.OnCleanup();
        ShipManagerTest::TearDown();
    }

    // Links a player ship with these systems (one room each, in turn) and
    // answers the boxes' positions by system id.
    std::map<int, Point> Layout(const std::vector<int> &systems, int weaponSlots, int spacing = 0)
    {
        ShipBlueprint bp = Blueprint();
        bp.weaponSlots = weaponSlots;
        int room = 0;
        // Rooms are reused after eight systems: the ninth goes into room 0 again.
        for (int id : systems) Add(bp, id, room++ % 8, 1);
        ShipManager &ship = Make(0, bp);
        panel.OnInit(Point(0, 382));
        panel.LinkShip(&ship);
        panel.LinkCombat(&combat);
        // LinkShip has already placed the boxes, and a box keeps its position from creation, so a
        // changed spacing shows only after they are created again. Zero leaves the panel's own
        // spacing.
        if (spacing) {
            panel.sub_spacing = spacing;
            panel.CreateSystemBoxes();
        }
        std::map<int, Point> at;
        for (SystemBox *box : panel.sysBoxes) at[box->pSystem->GetId()] = box->location;
        // The map would silently swallow a second box for the same system; comparing the sizes
        // exposes it.
        EXPECT_EQ(at.size(), panel.sysBoxes.size());
        return at;
    }

    SystemControl panel;
    CombatControl combat;
};

TEST_F(PanelLayout, AShipOfNineSystems)
{
    const std::vector<int> systems = {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_OXYGEN,  SYSTEM_MEDBAY, SYSTEM_WEAPONS,
                                      SYSTEM_DRONES,  SYSTEM_PILOT,   SYSTEM_SENSORS, SYSTEM_DOORS};
    // Oxygen comes before the medical bay in the list but after it on screen, so the row has its
    // own order. Main boxes step by 36 from x = 58. With three slots the drones sit at 202 - 36 +
    // 375 = 541.
    const std::map<int, Point> at = Layout(systems, 3);
    const std::map<int, Point> expected = {
        {SYSTEM_SHIELDS, {58, 269}},  {SYSTEM_ENGINES, {94, 269}},  {SYSTEM_MEDBAY, {130, 269}},
        {SYSTEM_OXYGEN, {166, 269}},  {SYSTEM_WEAPONS, {202, 269}}, {SYSTEM_DRONES, {541, 269}},
        {SYSTEM_PILOT, {1015, 251}},  {SYSTEM_SENSORS, {1051, 251}}, {SYSTEM_DOORS, {1087, 251}},
    };
    EXPECT_EQ(at, expected);
    // The anchors are screen coordinates, box position plus the panel's origin at y = 382, while
    // box locations are relative to the panel.
    EXPECT_EQ(SystemControl::weapon_position, Point(202, 382 + 269));
    EXPECT_EQ(SystemControl::drone_position, Point(541, 382 + 269));
    // Main row, weapons, drones, then the sub-systems: the order of the
    // positional hotkeys.
    std::vector<int> order;
    for (SystemBox *box : panel.sysBoxes) order.push_back(box->pSystem->GetId());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 5, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(panel.GetSystemBox(SYSTEM_MEDBAY), panel.sysBoxes[2]);
    EXPECT_EQ(panel.GetSystemBox(SYSTEM_CLOAKING), nullptr);
    EXPECT_FLOAT_EQ(panel.GetSystemPoint(SYSTEM_ENGINES).x, 110.0f);
    EXPECT_FLOAT_EQ(panel.GetSystemPoint(SYSTEM_ENGINES).y, 326.0f);
    EXPECT_FLOAT_EQ(panel.GetSystemPoint(SYSTEM_CLOAKING).x, 0.0f);
}

TEST_F(PanelLayout, WideBoxesSlotsAndSubSystemSpacing)
{
    // Each weapon slot adds 97 pixels to the drones' offset: 278, 375, 472. Without weapons only
    // the 36 is taken off: hacking at 238 steps 54 to 292, and the drones land at 256. Spacing 20
    // widens the sub-system step from 36 to 56, and the step to the battery from 51 to 71. The
    // last row must have neither weapons nor drones, because the check after the loop reads the
    // static weapon_position it leaves behind.
    const struct {
        const char *what;
        std::vector<int> systems;
        int slots, spacing;
        std::map<int, Point> expected;
    } rows[] = {
        {"a teleporter after oxygen: 36 further, the next 54 after it",
         {SYSTEM_SHIELDS, SYSTEM_OXYGEN, SYSTEM_TELEPORTER, SYSTEM_WEAPONS},
         4, 0,
         {{SYSTEM_SHIELDS, {58, 269}}, {SYSTEM_OXYGEN, {94, 269}}, {SYSTEM_TELEPORTER, {130, 269}},
          {SYSTEM_WEAPONS, {184, 269}}}},
        // Without weapons the drone-system box takes the next x as it stands.
        {"cloaking, mind control and hacking step 54; artillery and clone bay 36",
         {SYSTEM_CLONEBAY, SYSTEM_CLOAKING, SYSTEM_ARTILLERY, SYSTEM_MIND, SYSTEM_HACKING, SYSTEM_DRONES},
         4, 0,
         {{SYSTEM_CLONEBAY, {58, 269}}, {SYSTEM_CLOAKING, {94, 269}}, {SYSTEM_ARTILLERY, {148, 269}},
          {SYSTEM_MIND, {184, 269}}, {SYSTEM_HACKING, {238, 269}}, {SYSTEM_DRONES, {256, 269}}}},
        {"2 slots", {SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_DRONES}, 2, 0,
         {{SYSTEM_SHIELDS, {58, 269}}, {SYSTEM_WEAPONS, {94, 269}}, {SYSTEM_DRONES, {94 - 36 + 278, 269}}}},
        {"3 slots", {SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_DRONES}, 3, 0,
         {{SYSTEM_SHIELDS, {58, 269}}, {SYSTEM_WEAPONS, {94, 269}}, {SYSTEM_DRONES, {94 - 36 + 375, 269}}}},
        {"4 slots", {SYSTEM_SHIELDS, SYSTEM_WEAPONS, SYSTEM_DRONES}, 4, 0,
         {{SYSTEM_SHIELDS, {58, 269}}, {SYSTEM_WEAPONS, {94, 269}}, {SYSTEM_DRONES, {94 - 36 + 472, 269}}}},
        {"all sub-systems", {SYSTEM_PILOT, SYSTEM_SENSORS, SYSTEM_DOORS, SYSTEM_BATTERY}, 4, 0,
         {{SYSTEM_PILOT, {1015, 251}}, {SYSTEM_SENSORS, {1051, 251}}, {SYSTEM_DOORS, {1087, 251}},
          {SYSTEM_BATTERY, {1138, 251}}}},
        {"a 200-pixel label: spacing 20", {SYSTEM_PILOT, SYSTEM_SENSORS, SYSTEM_DOORS, SYSTEM_BATTERY}, 4, 20,
         {{SYSTEM_PILOT, {1015, 251}}, {SYSTEM_SENSORS, {1071, 251}}, {SYSTEM_DOORS, {1127, 251}},
          {SYSTEM_BATTERY, {1198, 251}}}},
        {"absent sub-systems keep their slots", {SYSTEM_DOORS, SYSTEM_BATTERY}, 4, 0,
         {{SYSTEM_DOORS, {1087, 251}}, {SYSTEM_BATTERY, {1138, 251}}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The order matters: the boxes go first, then the panel's link to the ship, and only then
        // the ship itself, so the panel holds no pointer to a destroyed one. The tables and power
        // managers are shared by the whole program and would carry one row into the next.
        panel.OnCleanup();
        panel.LinkShip(nullptr);
        ships.clear();
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        EXPECT_EQ(Layout(row.systems, row.slots, row.spacing), row.expected);
    }
    // Without weapons and drones the bars have no anchor.
    EXPECT_EQ(SystemControl::weapon_position, Point(0, 0));
}

/*----------------------------------- Input ----------------------------------*/

namespace input {

// Drives the panel through its key, mouse and loop entry points on a ship with four boxes. Hotkeys
// are global settings, so they are reset both before and after a case.
class PanelInput : public ShipManagerTest {
protected:
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        Settings::ResetHotkeys();
        ShipBlueprint bp = Blueprint();
        // Boxes: engines, medical bay, oxygen, then piloting.
        Add(bp, SYSTEM_ENGINES, 0, 3);
        Add(bp, SYSTEM_MEDBAY, 1, 3);
        Add(bp, SYSTEM_OXYGEN, 2, 3);
        Add(bp, SYSTEM_PILOT, 3, 1);
        ship = &Make(0, bp);
        // Twelve bars leave enough free power for the hotkey cases; the refusal case lowers the
        // total itself.
        PowerManager::GetPowerManager(0)->currentPower.second = 12;
        panel.OnInit(Point(0, 382));
        panel.LinkShip(ship);
        panel.LinkCombat(&combat);
    }
    void TearDown() override
    {
        panel.OnCleanup();
        Settings::ResetHotkeys();
        ShipManagerTest::TearDown();
    }
    int Power(int id) { return ship->GetSystem(id)->GetPowerLevel(); }
    // At most one of the loops runs, and each ends as soon as the system refuses a step, so the
    // final check catches a level that could not be reached. That ASSERT leaves only this helper;
    // the calling case goes on.
    void SetPower(int id, int n)
    {
        ShipSystem *sys = ship->GetSystem(id);
        while (sys->GetPowerLevel() > n && sys->DecreasePower(true)) {}
        while (sys->GetPowerLevel() < n && sys->IncreasePower(1, true)) {}
        ASSERT_EQ(sys->GetPowerLevel(), n);
    }

    ShipManager *ship = nullptr;
    SystemControl panel;
    CombatControl combat;
};

// The positional hotkeys follow the boxes' order, whatever the systems.
TEST_F(PanelInput, PowerHotkeysByPosition)
{
    Settings::SetHotkey("power_1", 500);
    Settings::SetHotkey("un_power_2", 501);
    Settings::SetHotkey("power_3", 502);
    // Starting from 1 makes a step visible in either direction. Shift turns a power key into its
    // opposite, 1 to 0, while an un-power key removes power with or without it.
    const struct {
        int key;
        bool shift;
        int system;
        int power;  // from 1
    } rows[] = {
        {500, false, SYSTEM_ENGINES, 2},
        {500, true, SYSTEM_ENGINES, 0},
        {501, false, SYSTEM_MEDBAY, 0},
        {501, true, SYSTEM_MEDBAY, 0},
        {502, false, SYSTEM_OXYGEN, 2},
        {502, true, SYSTEM_OXYGEN, 0},
        {503, false, SYSTEM_ENGINES, 1},  // unbound
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + (row.shift ? " shift" : ""));
        SetPower(row.system, 1);
        panel.OnKeyDown(SDLKey(row.key), row.shift);
        EXPECT_EQ(Power(row.system), row.power);
    }
}

TEST_F(PanelInput, ARefusedPowerUpStartsTheWarningAndAddedSystemsGetABox)
{
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    SetPower(SYSTEM_ENGINES, 1);
    // Setting the total to what is in use leaves no free bar, so the next power-up has to be
    // refused.
    reactor->currentPower.second = reactor->currentPower.first;
    Settings::SetHotkey("power_1", 500);
    panel.OnKeyDown(SDLKey(500), false);
    EXPECT_EQ(Power(SYSTEM_ENGINES), 1);
    EXPECT_FALSE(panel.notEnoughPower->tracker.Running());
    // The key press only notes the refusal; the warning starts in the next loop, so it is checked
    // on both sides of this call.
    panel.OnLoop();
    EXPECT_TRUE(panel.notEnoughPower->tracker.Running());

    // Shields bought later go first in the row.
    ASSERT_EQ(panel.GetSystemBox(SYSTEM_SHIELDS), nullptr);
    ShipBlueprint::SystemTemplate shields;
    shields.systemId = SYSTEM_SHIELDS;
    shields.powerLevel = 1;
    shields.location = {4};
    // AddSystem is given only the id, so the shields' level and room have to be in the ship's own
    // blueprint before it is called.
    ship->myBlueprint.systemInfo[SYSTEM_SHIELDS] = shields;
    ship->AddSystem(SYSTEM_SHIELDS);
    // The loop notices addedSystem, rebuilds the boxes and clears the flag. Shields take x = 58
    // and push the engines one step of 36 to 94.
    panel.OnLoop();
    EXPECT_FALSE(ship->addedSystem);
    ASSERT_NE(panel.GetSystemBox(SYSTEM_SHIELDS), nullptr);
    EXPECT_EQ(panel.GetSystemBox(SYSTEM_SHIELDS)->location, Point(58, 269));
    EXPECT_EQ(panel.GetSystemBox(SYSTEM_ENGINES)->location, Point(94, 269));
}

TEST_F(PanelInput, TheReactorHoverFollowsTheDrawnStack)
{
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    reactor->currentPower = {4, 10};
    // The hover area is set while drawing, so a render has to come before the mouse moves.
    panel.OnRender(false);
    // Ten bars of 9 px from row 314 up, x 12 to 40, strictly inside.
    EXPECT_EQ(panel.SystemPower.x, 12);
    EXPECT_EQ(panel.SystemPower.y, 304 - 90 + 10);
    // Mouse positions are on the screen, 382 below the panel's own y. The area spans y 224 to 314
    // in the panel, so 225 is inside, while 224 and x = 12 lie on the edge and do not count.
    const struct {
        Point at;
        bool hover;
    } rows[] = {
        {{20, 382 + 300}, true}, {{12, 382 + 300}, false}, {{39, 382 + 225}, true},
        {{39, 382 + 224}, false}, {{-1, -1}, false},
    };
    for (const auto &row : rows) {
        panel.MouseMove(row.at.x, row.at.y);
        EXPECT_EQ(panel.bSystemPowerHover, row.hover) << row.at.x << ", " << row.at.y;
    }
    // The point the reactor's flying bars start from: above the free bars.
    EXPECT_FLOAT_EQ(panel.GetReactorPoint().y, 326.0f - 9 * 6);
}

}  // namespace input

}  // namespace

}  // namespace SystemControl_test
