// labels: unit
// The drop box without a display: its height from the title, body, room and
// lower text, the sell kind's taller body band, where its texts are printed,
// the price line, and the hit test's inclusive left and top edges.  Faces of
// a fixed advance make every wrapped height a count of 8-pixel lines.

#include "UserInterface/DropBox.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace DropBox_test {

namespace {

// 250 wide: text wraps at 213, 35 characters of advance 6.
constexpr int FRAME_W = 250, FRAME_H = 90;
// Every expected height below is built from this, 8 pixels a line, so a face with another line
// height would move them all together.
constexpr int LINE = toolkit_faces::kLineHeight;

// One cached text: the font it was drawn in and the origin handed to the printer, which for a
// centred text is the centre and not the left edge.
struct Printed {
    int font = -1;
    float x = 0, y = 0;
};

// Every text drawn since the cache was cleared, by its text.
std::map<std::string, Printed> PrintedTexts()
{
    // Keyed by text alone, so the same string drawn twice leaves one entry, and a count here is 0
    // or 1 and says nothing of how often it was drawn.
    std::map<std::string, Printed> out;
    for (const auto &[key, item] : freetype::textCache) out[key.text] = {key.font, item.origin.x, item.origin.y};
    return out;
}

// All four frame names point at one 250 x 90 texture, so differences between the plain and the
// sell kind come from the box's own arithmetic and not from the image sizes.
class DropBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        Globals::Library.dictionary["sell_value"] = "Sells for";
        toolkit_faces::Install({{52, 6}, {63, 6}, {0, 6}});
        for (const char *name : {"dropbox_on", "dropbox_select2", "dropbox_sell_on", "dropbox_sell_select2"}) {
            ResourceControl::GlobalResources.images[std::string("img/") + name + ".png"] = &frame;
        }
    }
    // The image table holds plain pointers to the frame member, which dies with the fixture right
    // after this, so the entries have to go first.
    void TearDown() override
    {
        for (const char *name : {"dropbox_on", "dropbox_select2", "dropbox_sell_on", "dropbox_sell_select2"}) {
            ResourceControl::GlobalResources.images.erase(std::string("img/") + name + ".png");
        }
        toolkit_faces::Clear();
        Globals::Library.Clear();
    }

    // The flag on each TextString makes it literal text instead of a dictionary id. The corner
    // (20, 30) is the base of the screen positions expected in the tests that use this helper.
    static DropBox Make(bool sell, const std::string &title, const std::string &body, int space,
                        const std::string &lower)
    {
        DropBox box;
        box.OnInit(Point(20, 30), sell, TextString(title, true), TextString(body, true), space,
                   TextString(lower, true));
        return box;
    }

    ship_fixtures::RecordedGraphics graphics;
    GL_Texture frame{0, FRAME_W, FRAME_H};
};

TEST_F(DropBoxTest, HeightGrowsWithTitleBreakBodyRoomAndLowerText)
{
    // A body of one line with 40 px of room: 8 + 40 - 20 = 28 added.
    const std::string twoLines = "aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa";  // 39 characters: wraps once
    struct Case {
        const char *name;
        bool sell;
        std::string title, body;
        int space;
        std::string lower;
        int titleInsert, insertHeight;
    };
    // Worked through: the plain box adds 8 + 40 - 20 = 28, the sell kind 35, the wrapped body 36.
    // With no room the sum is 8 - 20 = -12, and it is not clamped: that box is 78 high, less than
    // its frame.
    const Case cases[] = {
        {"plain", false, "Title", "one line", 40, "", 0, LINE + 40 - 20},
        {"sell kind: 7 more", true, "Title", "one line", 40, "", 0, LINE + 40 - 13},
        {"title broken in two", false, "Two\nlines", "one line", 40, "", 24, LINE + 40 - 20},
        {"lower text adds its lines", false, "Title", "one line", 40, "below", 0, 2 * LINE + 40 - 20},
        {"body wraps", false, "Title", twoLines, 40, "", 0, 2 * LINE + 40 - 20},
        {"no room", false, "Title", "one line", 0, "", 0, LINE - 20},
    };
    for (const Case &c : cases) {
        const DropBox box = Make(c.sell, c.title, c.body, c.space, c.lower);
        EXPECT_EQ(box.textWidth, FRAME_W - 37) << c.name;
        EXPECT_EQ(box.titleInsert, c.titleInsert) << c.name;
        EXPECT_EQ(box.insertHeight, c.insertHeight) << c.name;
        EXPECT_EQ(box.GetHeight(), FRAME_H + c.titleInsert + c.insertHeight) << c.name;
        // The room below the body starts under the title band and the body.
        const int bodyLines = c.body == twoLines ? 2 : 1;
        // For the plain box 0 + 65 + 8 = 73, and 97 once the title breaks. The lower text is left
        // out, since it comes after the room.
        EXPECT_EQ(box.GetBodySpaceOffset(), c.titleInsert + 65 + bodyLines * LINE) << c.name;
    }
}

TEST_F(DropBoxTest, TextsReadAgainAtEveryDraw)
{
    // The title goes in as an id this time, so that changing the dictionary entry changes what the
    // box reads; a literal title could not show this.
    Globals::Library.dictionary["title_id"] = "One line";
    DropBox box;
    box.OnInit(Point(0, 0), false, TextString("title_id"), TextString("body", true), 40, TextString("", true));
    EXPECT_EQ(box.titleInsert, 0);
    // A change of language that breaks the title shows at the next draw.
    Globals::Library.dictionary["title_id"] = "Two\nlines";
    box.OnRender();
    EXPECT_EQ(box.titleInsert, 24);
    EXPECT_EQ(box.GetHeight(), FRAME_H + 24 + LINE + 40 - 20);
}

TEST_F(DropBoxTest, ContainsTakesTheLeftAndTopEdgesOnly)
{
    // The hit area is half open and uses the grown height: x from 20 to 269 and y from 30 to 147
    // are inside, while 270 and 148 are already out.
    DropBox box = Make(false, "Title", "one line", 40, "");
    const int height = FRAME_H + LINE + 40 - 20;  // 118
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {20, 30, true},           {20 + FRAME_W - 1, 30, true}, {20 + FRAME_W, 30, false},
        {19, 30, false},          {20, 29, false},              {20, 30 + height - 1, true},
        {20, 30 + height, false}, {145, 100, true},
    };
    for (const Case &c : cases) EXPECT_EQ(box.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST_F(DropBoxTest, TitleLinesBodyAndPriceWhereTheyBelong)
{
    struct Case {
        const char *name;
        bool sell;
        std::string title, cost;
    };
    const Case cases[] = {
        {"one-line title", false, "Ship full", ""},
        {"two-line title", false, "Ship\nfull", ""},
        {"sell kind, no price yet", true, "Sell", ""},
        {"sell kind with a price", true, "Sell", "45"},
    };
    for (const Case &c : cases) {
        // Without this, texts of the previous case would still be listed and could satisfy a check
        // the present box fails.
        freetype::clearCache();
        DropBox box = Make(c.sell, c.title, "one line", 40, "lower");
        box.sellCostText = c.cost;
        box.OnRender();
        const std::map<std::string, Printed> printed = PrintedTexts();
        // Whole-number division gives 20 + 125 = 145, the anchor of a centred title.
        const float centre = 20 + FRAME_W / 2;
        const size_t cut = c.title.find('\n');
        if (cut == std::string::npos) {
            ASSERT_EQ(printed.count(c.title), 1u) << c.name;
            EXPECT_EQ(printed.at(c.title).x, centre) << c.name;
            EXPECT_EQ(printed.at(c.title).y, 30 + 12) << c.name;
        } else {
            // A broken title is printed as two separate texts, so each half is looked up by
            // itself. As a count is at most 1, a sum of 2 means both are there.
            const std::string first = c.title.substr(0, cut), rest = c.title.substr(cut + 1);
            ASSERT_EQ(printed.count(first) + printed.count(rest), 2u) << c.name;
            EXPECT_EQ(printed.at(first).y, 30 + 10) << c.name;
            EXPECT_EQ(printed.at(rest).y, 30 + 38) << c.name;
        }
        // For a title without a break, cut is npos and substr returns the whole title, so this one
        // check serves both forms.
        EXPECT_EQ(printed.at(c.title.substr(0, cut)).font, ResourceControl::GlobalResources.fonts[63].font) << c.name;
        // The body from 57 below the title band; the lower text after the
        // body's line and the room.
        EXPECT_EQ(printed.at("one line").y, 30 + box.titleInsert + 57) << c.name;
        // With a one-line title this is 30 + 0 + 57 + 8 + 40 = 135, and 159 when the title band
        // has grown by 24.
        EXPECT_EQ(printed.at("lower").y, 30 + box.titleInsert + 57 + LINE + 40) << c.name;
        EXPECT_EQ(printed.count("Sells for"), c.sell ? 1u : 0u) << c.name;
        if (c.sell) {
            EXPECT_EQ(printed.at("Sells for").x, 20 + 102) << c.name;
            // The label moves down with the body band: the sell box with one body line and one
            // lower line has an insertHeight of 16 + 40 - 13 = 43, which puts it at 158 and the
            // price at 163.
            EXPECT_EQ(printed.at("Sells for").y, 30 + box.insertHeight + 85) << c.name;
        }
        EXPECT_EQ(printed.count("45"), c.cost.empty() ? 0u : 1u) << c.name;
        if (!c.cost.empty()) {
            EXPECT_EQ(printed.at("45").x, 20 + 214) << c.name;
            EXPECT_EQ(printed.at("45").y, 30 + box.insertHeight + 90) << c.name;
        }
    }
}

TEST_F(DropBoxTest, MissingFrameImagesCountAsOnePixel)
{
    toolkit_faces::Clear();
    toolkit_faces::Install({{52, 6}});
    // The fixture's own erase later finds these two names gone, which is harmless for a map.
    for (const char *name : {"dropbox_on", "dropbox_select2"}) {
        ResourceControl::GlobalResources.images.erase(std::string("img/") + name + ".png");
    }
    DropBox box = Make(false, "Title", "", 40, "");
    // The width goes negative, -36, instead of stopping at 0, so the layout and the draw below
    // have to cope with that.
    EXPECT_EQ(box.textWidth, 1 - 37);
    // A frame one pixel wide takes x 20 alone; the height stays positive because the 40 px of room
    // outweigh the 20 taken off.
    EXPECT_TRUE(box.Contains(20, 30));
    EXPECT_FALSE(box.Contains(21, 30));
    box.OnRender();  // draws without a frame
}

}  // namespace

}  // namespace DropBox_test
