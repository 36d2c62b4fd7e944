// labels: unit
// The frame's geometry through the recording renderer: the nine slices of
// the mask and the eight of the outline laid out by the mask image's size,
// and the background tiles cut from the pattern image.

#include "UserInterface/WindowFrame.h"
#include "Utilities/ResourceControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "draw_trace.h"

namespace WindowFrame_test {

namespace {

// One textured quad: where it is drawn and the texture range it shows.
struct Quad {
    float x, y, w, h, u0, u1, v0, v1;
};

bool operator<(const Quad &a, const Quad &b)
{
    return std::tie(a.y, a.x, a.w, a.h) < std::tie(b.y, b.x, b.w, b.h);
}

std::ostream &operator<<(std::ostream &out, const Quad &q)
{
    return out << "(" << q.x << ", " << q.y << ", " << q.w << " x " << q.h << ", u " << q.u0 << "-" << q.u1
               << ", v " << q.v0 << "-" << q.v1 << ")";
}

// Vertices come top-left, top-right, bottom-right, bottom-left, each x, y, u, v.
std::vector<Quad> QuadsOf(const TracedDraw &draw)
{
    std::vector<Quad> out;
    for (size_t i = 0; i + 16 <= draw.floats.size(); i += 16) {
        const float *f = &draw.floats[i];
        out.push_back({f[0], f[1], f[4] - f[0], f[9] - f[1], f[2], f[6], f[3], f[11]});
    }
    std::sort(out.begin(), out.end());
    return out;
}

void ExpectQuads(std::vector<Quad> want, const std::vector<Quad> &got)
{
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "quad " << want[i]);
        EXPECT_FLOAT_EQ(got[i].x, want[i].x);
        EXPECT_FLOAT_EQ(got[i].y, want[i].y);
        EXPECT_FLOAT_EQ(got[i].w, want[i].w);
        EXPECT_FLOAT_EQ(got[i].h, want[i].h);
        EXPECT_NEAR(got[i].u0, want[i].u0, 1e-6);
        EXPECT_NEAR(got[i].u1, want[i].u1, 1e-6);
        EXPECT_NEAR(got[i].v0, want[i].v0, 1e-6);
        EXPECT_NEAR(got[i].v1, want[i].v1, 1e-6);
    }
}

// The mask is 41 x 47, so that the left and right slices differ (19 and 20
// pixels) as do the top and bottom ones (22 and 23); the pattern image is
// larger, but the tiles are still measured in the mask's size.
class WindowFrameGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        Add("window_mask.png", mask, 41, 47);
        Add("window_base.png", base, 64, 64);
        Add("window_outline.png", outline, 41, 47);
        graphics_recorder::clear();
    }
    void TearDown() override
    {
        ResourceControl::GlobalResources.images.clear();
        graphics_recorder::uninstall();
    }
    static void Add(const std::string &name, GL_Texture &tex, int w, int h)
    {
        tex = GL_Texture(0, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = &tex;
    }
    // The built primitives: the mask has 9 quads, the outline 8, the rest
    // is the pattern.
    static void Built(std::vector<Quad> *maskQuads, std::vector<Quad> *outlineQuads, std::vector<Quad> *tiles)
    {
        for (const TracedDraw &d : traced_draws()) {
            if (d.count == 36) {
                *maskQuads = QuadsOf(d);
            } else if (d.count == 32) {
                *outlineQuads = QuadsOf(d);
            } else {
                *tiles = QuadsOf(d);
            }
        }
    }

    GL_Texture mask, base, outline;
};

TEST_F(WindowFrameGeometry, SlicesReachSevenPixelsBeyondTheRectangle)
{
    WindowFrame frame(0, 0, 530, 260);
    EXPECT_EQ(frame.mask->texture, &mask);
    EXPECT_EQ(frame.outline->texture, &outline);
    EXPECT_EQ(frame.pattern->texture, &base);
    EXPECT_EQ(frame.GetPosition(), Point(0, 0));
    EXPECT_EQ(frame.GetWidth(), 530);
    EXPECT_EQ(frame.GetHeight(), 260);

    std::vector<Quad> maskQuads, outlineQuads, tiles;
    Built(&maskQuads, &outlineQuads, &tiles);
    // Frame (-7, -7) to (537, 267): 544 x 274.  Columns 19 | 505 | 20 from
    // x -7, 12, 517; rows 22 | 229 | 23 from y -7, 15, 244.
    const float ul = 19.0f / 41, ur = 21.0f / 41, vt = 22.0f / 47, vb = 24.0f / 47;
    const std::vector<Quad> ring = {
        {-7, -7, 19, 22, 0, ul, 0, vt},   {12, -7, 505, 22, ul, ur, 0, vt},   {517, -7, 20, 22, ur, 1, 0, vt},
        {-7, 15, 19, 229, 0, ul, vt, vb},                                      {517, 15, 20, 229, ur, 1, vt, vb},
        {-7, 244, 19, 23, 0, ul, vb, 1},  {12, 244, 505, 23, ul, ur, vb, 1},  {517, 244, 20, 23, ur, 1, vb, 1},
    };
    std::vector<Quad> nine = ring;
    nine.push_back({12, 15, 505, 229, ul, ur, vt, vb});
    ExpectQuads(nine, maskQuads);
    ExpectQuads(ring, outlineQuads);

    // Rows at y -7 + 11, 28, ... while below 274 - 11: 15 rows; columns at
    // x -7 + 7, 17, ... while below 544 - 11: 53 columns.
    ASSERT_EQ(tiles.size(), 15u * 53u);
    const Quad first = tiles.front(), last = tiles.back();
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 4);
    EXPECT_EQ(last.x, 520);
    EXPECT_EQ(last.y, 4 + 14 * 17);
    for (const Quad &t : {first, last}) {
        EXPECT_EQ(t.w, 10);
        EXPECT_EQ(t.h, 17);
        EXPECT_NEAR(t.u0, 27.0f / 41, 1e-6);
        EXPECT_NEAR(t.u1, 37.0f / 41, 1e-6);
        EXPECT_NEAR(t.v0, 28.0f / 47, 1e-6);
        EXPECT_NEAR(t.v1, 45.0f / 47, 1e-6);
    }
}

// Tiles need h + 3 > 11 for a row and w + 3 > 7 for a column; a frame
// without them keeps its mask and outline.
TEST_F(WindowFrameGeometry, SmallFramesLoseTheirTilesFirst)
{
    const struct {
        int x, y, w, h;
        size_t tiles;
    } cases[] = {
        {0, 0, 4, 8, 0}, {0, 0, 5, 8, 0}, {0, 0, 4, 9, 0}, {0, 0, 5, 9, 1}, {10, 20, 15, 26, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        graphics_recorder::clear();
        WindowFrame frame(c.x, c.y, c.w, c.h);
        EXPECT_NE(frame.mask, nullptr);
        EXPECT_NE(frame.outline, nullptr);
        EXPECT_EQ(frame.pattern != nullptr, c.tiles > 0);
        std::vector<Quad> maskQuads, outlineQuads, tiles;
        Built(&maskQuads, &outlineQuads, &tiles);
        EXPECT_EQ(maskQuads.size(), 9u);
        EXPECT_EQ(outlineQuads.size(), 8u);
        EXPECT_EQ(tiles.size(), c.tiles);
        // The first tile sits 7 right of and 11 below the frame's corner.
        if (!tiles.empty()) {
            EXPECT_EQ(tiles.front().x, c.x);
            EXPECT_EQ(tiles.front().y, c.y + 4);
        }
    }
}

}  // namespace

}  // namespace WindowFrame_test
