// Image descriptions: parsing, drawing, PNG output and the contact sheets.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "art.h"
#include "png_writer.h"

namespace artgen_test {

namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream &operator<<(std::ostream &out, const Rgba &c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

Rgba at(const artgen::Picture &p, int x, int y)
{
    const uint8_t *o = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return Rgba{o[0], o[1], o[2], o[3]};
}

artgen::Picture draw_one(const std::string &text)
{
    artgen::Artist artist;
    std::string error;
    EXPECT_TRUE(artist.parse(text, "t.art", &error)) << error;
    artgen::Picture picture;
    if (!artist.images().empty()) {
        EXPECT_TRUE(artist.draw(artist.images()[0], &picture, &error)) << error;
    }
    return picture;
}

TEST(ArtWords, QuotesGroupWords)
{
    EXPECT_EQ(artgen::split_words("text 1 2 \"NEW GAME\" size=3"),
              (std::vector<std::string>{"text", "1", "2", "NEW GAME", "size=3"}));
    EXPECT_EQ(artgen::split_words("  a\t\"\"  b\r"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(ArtDraw, FillsAndRectanglesGiveExactStraightColours)
{
    const artgen::Picture p = draw_one(
        "image a.png 8 4\n"
        "rect 0 0 4 4 fill=#ff0000\n"
        "rect 4 0 2 4 fill=#00ff0080\n");
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 4);
    EXPECT_EQ(at(p, 1, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(p, 5, 2), (Rgba{0, 255, 0, 128}));  // not premultiplied
    EXPECT_EQ(at(p, 7, 3), (Rgba{0, 0, 0, 0}));      // untouched stays transparent
}

TEST(ArtDraw, MacrosFramesAndOriginsPlaceTheirDrawing)
{
    const artgen::Picture p = draw_one(
        "define dot\n"
        "rect 0 0 2 2 fill=$1\n"
        "end\n"
        "image s.png 20 4\n"
        "frame 1 10\n"
        "use dot #0000ff\n"
        "origin 4 2\n"
        "use dot #ffffff\n");
    EXPECT_EQ(at(p, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(p, 10, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(p, 11, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(p, 5, 3), (Rgba{255, 255, 255, 255}));
}

TEST(ArtDraw, ClipKeepsDrawingInsideItsShape)
{
    const artgen::Picture p = draw_one(
        "image c.png 10 10\n"
        "clip rect 2 2 4 4\n"
        "fill #ffffff\n");
    EXPECT_EQ(at(p, 3, 3).a, 255);
    EXPECT_EQ(at(p, 0, 0).a, 0);
    EXPECT_EQ(at(p, 8, 8).a, 0);
}

TEST(ArtParse, ErrorsNameTheFileAndLine)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"rect 0 0 1 1\n", "t.art:1: a drawing command before the first image"},
        {"image a.png 0 4\n", "t.art:1: image NAME WIDTH HEIGHT"},
        {"image a.png 4 4\n\nimage a.png 4 4\n", "t.art:3: a.png is already described at t.art:1"},
        {"define x\nrect 0 0 1 1\n", "t.art: define x has no end"},
        {"end\n", "t.art:1: end without define"},
        {"image a.png 4 4\nuse nothing\n", "t.art:2: unknown macro"},
    };
    for (const auto &c : cases) {
        artgen::Artist artist;
        std::string error;
        EXPECT_FALSE(artist.parse(c.text, "t.art", &error)) << c.text;
        EXPECT_EQ(error, c.expected);
    }
}

TEST(ArtDraw, BadCommandsFailWithTheirLine)
{
    const struct {
        const char *line;
        const char *expected;
    } cases[] = {
        {"blob 1 2", "unknown command 'blob'"},
        {"rect 0 0 x 1 fill=#fff", "argument 3 must be a number"},
        {"rect 0 0 1 1 fill=#ggg000", "option fill must be a colour"},
        {"text 1 1 \"A\" font=comic", "unknown font 'comic'"},
        {"poly 1,1 2", "points are written X,Y"},
        {"burst 0 #ffffff #000000", "burst needs at least one frame"},
    };
    for (const auto &c : cases) {
        artgen::Artist artist;
        std::string error;
        ASSERT_TRUE(artist.parse(std::string("image a.png 4 4\n") + c.line + "\n", "t.art", &error)) << error;
        artgen::Picture picture;
        EXPECT_FALSE(artist.draw(artist.images()[0], &picture, &error)) << c.line;
        EXPECT_EQ(error, std::string("t.art:2: ") + c.expected);
    }
}

// A crew figure in one description: the silhouette covers the body and a
// little more, a layer keeps only its parts, in white for tinting, and each
// row holds exactly its animation's frames.  Rows count up from the bottom
// edge, as the engine reads them: the list's last row (the bolt) is on top.
TEST(ArtCrew, SheetsFromOneDescription)
{
    const std::string style = " build=10/10/8/7 head=round/9/9 skin=#e0b090 suit=#3f6fb0 trim=#30323c layer1=torso\n";
    const artgen::Picture base = draw_one("image b.png 350 805\ncrew base" + style);
    const artgen::Picture outline = draw_one("image c.png 350 805\ncrew silhouette" + style);
    const artgen::Picture shirt = draw_one("image l.png 350 805\ncrew layer1" + style);
    ASSERT_EQ(base.width, 350);
    int wider = 0;
    for (int y = 0; y < 805; ++y) {
        for (int x = 0; x < 350; ++x) {
            const int b = at(base, x, y).a, o = at(outline, x, y).a, l = at(shirt, x, y).a;
            // The top row is the laser bolt, on the base sheet only.
            if (b == 255 && y >= 35) ASSERT_GT(o, 0) << x << "," << y;
            if (o > 0 && b == 0) ++wider;
            if (l == 255) {
                ASSERT_GT(b, 0) << x << "," << y;
                ASSERT_EQ(at(shirt, x, y), (Rgba{255, 255, 255, 255})) << x << "," << y;
            }
        }
    }
    EXPECT_GT(wider, 0);
    // The portrait row (22nd from the bottom, so second from the top) has one
    // frame: head over torso, the torso in the shirt layer, the head not.
    // Feet on row 27.5, legs 8 and body 10: the torso spans rows 9.5-19.5,
    // the head (9 high, its middle 1.5 below the torso's top edge less half
    // its height) rows 2-11.
    const int row = 35;
    EXPECT_EQ(at(base, 17, row + 7).a, 255);
    EXPECT_EQ(at(shirt, 17, row + 7).a, 0);
    EXPECT_EQ(at(shirt, 17, row + 16).a, 255);
    for (int y = row; y < row + 35; ++y) {
        for (int x = 35; x < 70; ++x) ASSERT_EQ(at(base, x, y).a, 0) << x << "," << y;
    }
}

// The growing body: each frame shows the standing figure from the feet up
// to a line that rises frame by frame, fainter while it grows; the last
// frame is the whole figure as the sheet's first walking frame draws it.
TEST(ArtCrew, GrowingBodyRisesFromTheFeet)
{
    const std::string style = " build=10/10/8/7 head=round/9/9 skin=#e0b090 suit=#3f6fb0 trim=#30323c\n";
    const artgen::Picture sheet = draw_one("image b.png 350 805\ncrew base" + style);
    const artgen::Picture grow = draw_one("image g.png 140 35\ncrew grow" + style);
    ASSERT_EQ(grow.width, 140);
    for (int y = 0; y < 35; ++y) {
        // The first walking frame is the bottom row's first.
        for (int x = 0; x < 35; ++x) ASSERT_EQ(at(grow, 105 + x, y), at(sheet, x, 770 + y)) << x << "," << y;
    }
    int lastTop = 35;
    for (int k = 0; k < 4; ++k) {
        // Grown from the soles, under the feet's row 27.
        const int cut = static_cast<int>(28.0 * (1.0 - (k + 1) / 4.0));
        int top = 35, strongest = 0;
        for (int y = 0; y < 35; ++y) {
            for (int x = 0; x < 35; ++x) {
                const int a = at(grow, 35 * k + x, y).a;
                if (a > 0 && top == 35) top = y;
                strongest = std::max(strongest, a);
            }
        }
        EXPECT_GE(top, cut) << "frame " << k;
        EXPECT_LT(top, lastTop) << "frame " << k;
        // 0.35 + 0.65 of the part grown, of a fully opaque body.
        EXPECT_NEAR(strongest, 255 * (0.35 + 0.65 * (k + 1) / 4.0), 2) << "frame " << k;
        lastTop = top;
    }
}

TEST(ArtCrew, BadDescriptionsFail)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"image a.png 100 100\ncrew base\n", "a crew sheet needs 350 x 805 pixels"},
        {"image a.png 350 805\ncrew layer2 layer1=torso\n", "crew mode must be base, silhouette or layerN with a layerN list"},
        {"image a.png 350 805\ncrew base build=10/x\n", "option build takes numbers"},
        {"image a.png 34 35\ncrew grow\n", "a growing body needs at least one 35 x 35 frame"},
    };
    for (const auto &c : cases) {
        artgen::Artist artist;
        std::string error;
        ASSERT_TRUE(artist.parse(c.text, "t.art", &error)) << error;
        artgen::Picture picture;
        EXPECT_FALSE(artist.draw(artist.images()[0], &picture, &error)) << c.text;
        EXPECT_EQ(error, std::string("t.art:2: ") + c.expected);
    }
}

TEST(ArtFonts, FontListErrorsNameTheLine)
{
    {
        std::ofstream list("fonts.list");
        list << "# faces\nbold /nonexistent/face.ttf\n";
    }
    artgen::Artist artist;
    std::string error;
    EXPECT_FALSE(artist.load_font_list("fonts.list", &error));
    EXPECT_EQ(error, "fonts.list:2: cannot load the face /nonexistent/face.ttf");
}

TEST(ArtPng, WrittenFileReadsBackNonInterlaced)
{
    const artgen::Picture p = draw_one("image a.png 3 2\nrect 1 0 1 2 fill=#10203040\n");
    std::string error;
    ASSERT_TRUE(artgen::write_png("a.png", p.width, p.height, p.rgba, &error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "a.png"));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels, p.rgba);

    FILE *f = std::fopen("a.png", "rb");
    ASSERT_NE(f, nullptr);
    uint8_t header[29];
    ASSERT_EQ(std::fread(header, 1, 29, f), 29u);
    std::fclose(f);
    EXPECT_EQ(header[28], 0);  // interlace method: none
}

std::vector<uint8_t> read_back(const char *path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

TEST(ArtPng, WhiteMasksAreWrittenWhiteWhereClear)
{
    // A white mask with a clear pixel and a half-covered one: the clear pixel
    // is written white, its alpha kept.
    const std::vector<uint8_t> mask = {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 128};
    std::string error;
    ASSERT_TRUE(artgen::write_png("mask.png", 3, 1, mask, &error)) << error;
    EXPECT_EQ(read_back("mask.png"),
              (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 128}));

    // One visible pixel short of white: every pixel is written as given.
    const std::vector<uint8_t> coloured = {255, 255, 254, 255, 0, 0, 0, 0, 255, 255, 255, 128};
    ASSERT_TRUE(artgen::write_png("coloured.png", 3, 1, coloured, &error)) << error;
    EXPECT_EQ(read_back("coloured.png"), coloured);
}

TEST(ArtSheets, OneSheetPerThirtyImages)
{
    artgen::Artist artist;
    std::string text;
    for (int i = 0; i < 31; ++i) text += "image i" + std::to_string(i) + ".png 4 4\nfill #336699\n";
    std::string error;
    ASSERT_TRUE(artist.parse(text, "t.art", &error)) << error;
    std::vector<std::string> written;
    ASSERT_TRUE(artist.draw_sheets("review.png", &written, &error)) << error;
    EXPECT_EQ(written, (std::vector<std::string>{"review.png", "review-2.png"}));
    for (const std::string &w : written) EXPECT_TRUE(std::filesystem::exists(w)) << w;
}

TEST(ArtHull, LayoutRoomsAreReadWithTheirOffsets)
{
    const struct {
        const char *text;
        size_t rooms;
        const char *error;
    } cases[] = {
        {"X_OFFSET\r\n2\r\nY_OFFSET\r\n1\r\nROOM\r\n0\r\n0\r\n0\r\n2\r\n1\r\nDOOR\r\n0\r\n0\r\n0\r\n-1\r\n0\r\n"
         "ROOM\r\n1\r\n2\r\n0\r\n1\r\n2\r\nELLIPSE\r\n100\r\n80\r\n0\r\n0\r\n",
         2, ""},
        {"ROOM\n0\n1\n1\n1\n1\n", 1, ""},  // LF-only files are drawn too
        {"ROOM\r\n0\r\n0\r\n0\r\n2\r\n1\r\nHULL\r\n", 0, "line 7: unknown keyword 'HULL'"},
        {"ROOM\r\n0\r\n0\r\nx\r\n2\r\n1\r\n", 0, "line 4: ROOM lacks a number"},
        {"ELLIPSE\r\n100\r\n80\r\n0\r\n0\r\n", 0, "no rooms"},
    };
    for (const auto &c : cases) {
        std::vector<artgen::LayoutRoom> rooms;
        std::string error;
        EXPECT_EQ(artgen::read_layout_rooms(c.text, &rooms, &error), c.rooms != 0) << c.text;
        EXPECT_EQ(error, c.error);
        if (c.rooms == 2) {
            ASSERT_EQ(rooms.size(), 2u);
            EXPECT_EQ(rooms[0].x, 2);
            EXPECT_EQ(rooms[0].y, 1);
            EXPECT_EQ(rooms[1].x, 4);
            EXPECT_EQ(rooms[1].h, 2);
        }
    }
}

// One 35-px room with its corner at (20, 20): the body reaches 10 px around
// it (outline 2 px beyond), the plating band 4.5 px; the floor fills the room.
TEST(ArtHull, HullAndFloorAreDrawnAroundTheLayoutBesideTheDescription)
{
    std::filesystem::create_directories("art");
    {
        std::ofstream layout("art/one.txt", std::ios::binary);
        layout << "X_OFFSET\r\n3\r\nROOM\r\n0\r\n0\r\n0\r\n1\r\n1\r\n";
    }
    artgen::Artist artist;
    std::string error;
    ASSERT_TRUE(artist.parse("image hull.png 80 80\n"
                             "hull one.txt x=20 y=20 nose=0 pods=0 margin=10 line=2 radius=0 fill=#ff0000 "
                             "stroke=#00ff00 inner=#0000ff\n"
                             "image floor.png 80 80\n"
                             "rooms one.txt x=20 y=20 fill=#102030\n",
                             "art/t.art", &error))
        << error;
    ASSERT_EQ(artist.images().size(), 2u);
    artgen::Picture hull, floor;
    ASSERT_TRUE(artist.draw(artist.images()[0], &hull, &error)) << error;
    ASSERT_TRUE(artist.draw(artist.images()[1], &floor, &error)) << error;
    auto near = [](const Rgba &a, const Rgba &b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 && std::abs(a.a - b.a) <= 2;
    };
    // Row 37 is the middle of the body, where the top light has faded out.
    EXPECT_PRED2(near, at(hull, 12, 37), (Rgba{255, 0, 0, 255}));  // body
    EXPECT_PRED2(near, at(hull, 9, 37), (Rgba{0, 255, 0, 255}));   // outline
    EXPECT_PRED2(near, at(hull, 37, 37), (Rgba{0, 0, 255, 255}));  // plating under the room
    EXPECT_EQ(at(hull, 4, 37).a, 0);
    EXPECT_EQ(at(hull, 70, 37).a, 0);
    EXPECT_EQ(at(floor, 37, 37), (Rgba{16, 32, 48, 255}));
    EXPECT_EQ(at(floor, 18, 37).a, 0);

    artgen::Artist missing;
    ASSERT_TRUE(missing.parse("image a.png 8 8\nhull none.txt\n", "art/t.art", &error));
    EXPECT_FALSE(missing.draw(missing.images()[0], &hull, &error));
    EXPECT_EQ(error, "art/t.art:2: art/none.txt: cannot open");
}

}  // namespace

namespace {

// The game's own descriptions, from the source tree beside this test.
artgen::Picture draw_named(const std::string &file, const std::string &name)
{
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "../../data/art" / file;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    artgen::Artist artist;
    std::string error;
    EXPECT_TRUE(artist.parse(text, path.string(), &error)) << error;
    artgen::Picture picture;
    for (const auto &image : artist.images()) {
        if (image.name == name) {
            EXPECT_TRUE(artist.draw(image, &picture, &error)) << error;
        }
    }
    EXPECT_GT(picture.width, 0) << name;
    return picture;
}

// The combat drone flies for the player and for the enemy, so its body
// carries neither side's colour: at the hull (left of the core) and on its
// trim (the nose), red is no stronger than green or blue.
TEST(ArtGame, TheCombatDroneIsNoSidesColour)
{
    for (const char *name : {"ship/drones/drone_combat_base.png", "ship/drones/drone_combat_on.png",
                             "ship/drones/drone_combat_charged.png"}) {
        SCOPED_TRACE(name);
        const artgen::Picture p = draw_named("drones.art", name);
        if (p.width == 0) continue;
        for (const auto &[x, y] : {std::pair{9, 28}, std::pair{20, 8}}) {
            const Rgba c = at(p, x, y);
            EXPECT_EQ(c.a, 255) << x << "," << y;
            EXPECT_LE(c.r, std::max(c.g, c.b) + 2) << x << "," << y << " " << c;
        }
    }
}

// A store offer draws the crew figure's first walking frame at twice its size
// from 4 pixels under the offer's top (-1 for the rock, crystal and mantis
// folk) and prints the offer's name whose ink starts 61 pixels down: frame
// row r covers offer rows 4 + 2r and 5 + 2r, so every walking frame must
// keep rows 29 and under free of ink and row 28 to the feet's soft edge
// (offer rows 60 and 61, just above the name).  The crew list shows the same
// frame in a slot whose top edge crosses frame row 4, so the head, lifted a
// row by the walk, keeps rows 0 to 4 free of solid ink.  (The boarding drone, only ever
// an intruder, hovers over a base below its feet and is never offered.)
TEST(ArtGame, CrewFiguresEndAboveAStoreOffersName)
{
    for (const char *race : {"human", "female", "ghost", "engi", "energy", "rock", "mantis", "slug", "anaerobic",
                             "crystal", "repair", "battle"}) {
        SCOPED_TRACE(race);
        const artgen::Picture p = draw_named("crew.art", std::string("people/") + race + "_base.png");
        if (p.width == 0) continue;
        // Walking down is the bottom row of the sheet.  The three races drawn
        // 5 pixels higher may reach 2 rows lower.
        const int top = p.height - 35;
        const std::string r = race;
        const int low = r == "rock" || r == "crystal" || r == "mantis" ? 2 : 0;
        for (int frame = 0; frame < 4; ++frame) {
            for (int x = 0; x < 35; ++x) {
                for (int y = 0; y <= 4; ++y) {
                    EXPECT_LT(at(p, 35 * frame + x, top + y).a, 128) << "frame " << frame << " " << x << "," << y << ": head";
                }
                EXPECT_LT(at(p, 35 * frame + x, top + 28 + low).a, 128) << "frame " << frame << " x " << x << ": feet";
                for (int y = 29 + low; y < 35; ++y) {
                    ASSERT_EQ(at(p, 35 * frame + x, top + y).a, 0) << "frame " << frame << " " << x << "," << y;
                }
            }
        }
    }
}

// The mind-control mark is white (the game tints it with the crew member's
// side, red for the enemy's) and only 14 px square: each frame keeps a dark,
// nearly opaque rim at its edge so the tinted swirl shows on any floor, and
// a solid white centre.
TEST(ArtGame, TheMindControlMarkStandsOutWhenTinted)
{
    const artgen::Picture p = draw_named("crew.art", "people/mindcontrol_strip8.png");
    if (p.width == 0) return;
    ASSERT_EQ(p.width, 112);
    ASSERT_EQ(p.height, 14);
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        const int x0 = frame * 14;
        EXPECT_EQ(at(p, x0 + 7, 7), (Rgba{255, 255, 255, 255}));
        // The edge pixels midway along each side: dark and nearly opaque.
        for (const auto &[x, y] : {std::pair{0, 7}, std::pair{13, 7}, std::pair{7, 0}, std::pair{7, 13}}) {
            const Rgba c = at(p, x0 + x, y);
            EXPECT_GE(c.a, 200) << x << "," << y << " " << c;
            EXPECT_LE(std::max({c.r, c.g, c.b}), 60) << x << "," << y << " " << c;
        }
    }
}

}  // namespace

}  // namespace artgen_test
