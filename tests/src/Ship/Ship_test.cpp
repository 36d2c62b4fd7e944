// labels: unit
// A ship from its two layout files: the keyword text with its traps, the XML
// with its traps, the ship built from both, its wall lines, the crystal
// lockdown and the saved layout state.

#include "Ship/Ship.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include "Gameplay/World/Blueprint.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipLayout.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"
#include "sysdep/sys-files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pkgwriter.h"
#include "ship_fixtures.h"

namespace Ship_test {

namespace {

// Shared by the tests below and not emptied when one ends, so a test clears it just before the
// call whose lines it counts. Entries arrive only while collect is set as the log sink.
std::vector<std::string> logged;
// A plain function, since SetLogSink is handed a bare function name or nullptr. Each message is
// copied into a string, so an entry stays valid after the logger's buffer is gone.
void collect(const char *message)
{
    logged.push_back(message);
}

// Named after the running test, so tests run side by side keep apart.
std::string TempPath(const char *name)
{
    // current_test_info() is null outside a running test, so this may be called from a test body,
    // SetUp or TearDown but not from static set-up. Only the test's name goes in, not its suite's.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return (std::filesystem::temp_directory_path() / (test + "_" + name)).string();
}

// Lines joined with CR LF, as the layout files are written.
std::string crlf(std::initializer_list<const char *> lines, const char *end = "\r\n")
{
    // The end follows every line, the last one too: {"ROOM", "0"} gives "ROOM\r\n0\r\n", and {""}
    // gives one empty line. Pieces can therefore be joined with + and stay whole lines. Passing
    // "\n" makes the LF-only texts.
    std::string text;
    for (const char *line : lines) text += std::string(line) + end;
    return text;
}

/*---------------------------- Layout text file ---------------------------*/

TEST(LayoutText, KeywordsOffsetsAndDoors)
{
    // Operands follow their keyword one per line: a room is id, x, y, width, height; a door is x,
    // y, first room, second room, vertical flag. An offset applies to the rooms and doors listed
    // after it.
    const std::string text = crlf({"X_OFFSET", "2",     "X_OFFSET",   "2",  "Y_OFFSET", "1",  //
                                   "ROOM",     "0",     "0",          "0",  "2",        "1",  //
                                   "ROOM",     "1",     "2",          "0",  "1",        "2",  //
                                   "DOOR",     "0",     "0",          "0",  "-1",       "0",  // airlock
                                   "DOOR",     "2",     "0",          "0",  "1",        "1",  //
                                   "VERTICAL", "-20",   "HORIZONTAL", "15",                   //
                                   "ELLIPSE",  "150.5", "90",         "3",  "-4"});
    const ShipLayout::TextLayout l = ShipLayout::ReadLayoutText(text, "data/t.txt");
    ASSERT_EQ(l.rooms.size(), 2u);
    // The two X_OFFSET entries add up to 4, so room 0 at x 0 lands on 4 and room 1 at x 2 on 6.
    EXPECT_EQ(l.rooms[0].x, 4);  // offsets accumulate
    EXPECT_EQ(l.rooms[0].y, 1);
    EXPECT_EQ(l.rooms[1].x, 6);
    EXPECT_EQ(l.rooms[1].h, 2);
    ASSERT_EQ(l.doors.size(), 2u);
    // A second room of -1 marks an airlock: the door leads out of the ship.
    EXPECT_EQ(l.doors[0].room2, -1);
    EXPECT_FALSE(l.doors[0].vertical);
    // Doors are shifted like rooms: x 2 + 4 = 6 and y 0 + 1 = 1, which puts the door on room 1's
    // left edge.
    EXPECT_EQ(l.doors[1].x, 6);
    EXPECT_EQ(l.doors[1].y, 1);
    EXPECT_TRUE(l.doors[1].vertical);
    EXPECT_EQ(l.verticalShift, -20);
    EXPECT_EQ(l.horizontalShift, 15);
    EXPECT_FLOAT_EQ(l.ellipse.a, 150.5f);
    EXPECT_FLOAT_EQ(l.ellipse.b, 90.0f);
    EXPECT_EQ(l.ellipse.center.x, 3);
    EXPECT_EQ(l.ellipse.center.y, -4);
}

// Two behaviours are told apart by the counts. A line that is no keyword takes the next line with
// it and reading goes on, while a bad operand stops the file and keeps what was read before it.
TEST(LayoutText, TrapsEndOrSkipTheReading)
{
    // Both rooms are valid alone. Placed after a trap, they show by the counts whether reading
    // went on past it; placed before, that earlier entries survive.
    const std::string room0 = crlf({"ROOM", "0", "1", "1", "2", "2"});
    const std::string room1 = crlf({"ROOM", "1", "3", "1", "1", "1"});
    // The empty-line case shows the pairing. The empty line takes "ROOM" with it, "0" takes "1",
    // "1" takes "2", and the last "2" takes the next "ROOM". The reading stays out of step, so
    // even the whole room1 after it is lost.
    struct Case {
        const char *what;
        std::string text;
        // A room must end within 40 squares: x 39 with width 2 reaches 41 and is refused. An
        // offset of -2 moves room0 from x 1 to -1, also refused.
        size_t rooms;
        size_t doors;
    } cases[] = {
        {"LF only: no keyword matches", crlf({"ROOM", "0", "1", "1", "2", "2"}, "\n"), 0, 0},
        {"empty line swallows the next", crlf({""}) + crlf({"ROOM"}) + crlf({"0", "1", "1", "2", "2"}) + room1, 0, 0},
        {"unknown keyword swallows one line", crlf({"HULL", "ROOM"}) + room0, 1, 0},
        {"lower case is no keyword", crlf({"room", "x"}) + room0, 1, 0},
        {"non-number ends the file, earlier rooms stay", room0 + crlf({"ROOM", "1", "3", "x", "1", "1"}) + room1, 1, 0},
        {"partial operands at the end", room0 + "ROOM\r\n1\r\n3\r\n", 1, 0},
        {"line over 29 characters ends the file", room0 + crlf({"ROOMROOMROOMROOMROOMROOMROOMROOM"}) + room1, 1, 0},
        {"room off the grid ends the file", room0 + crlf({"ROOM", "1", "39", "0", "2", "1"}) + room1, 1, 0},
        {"room three squares wide ends the file", crlf({"ROOM", "0", "0", "0", "3", "1"}) + room1, 0, 0},
        {"room of zero height ends the file", crlf({"ROOM", "0", "0", "0", "1", "0"}) + room1, 0, 0},
        {"negative offset takes a room off the grid", crlf({"X_OFFSET", "-2"}) + room0, 0, 0},
        {"door flag 2 is vertical and ends the file", crlf({"DOOR", "1", "1", "0", "1", "2"}) + room0, 0, 1},
        {"missing file end after the last operand", "ROOM\r\n0\r\n1\r\n1\r\n2\r\n2", 1, 0},
        // Offsets beyond any int still take a room off the grid, and do not wrap onto it.
        {"offsets past the int range", crlf({"X_OFFSET", "2000000000", "X_OFFSET", "2000000000"}) + room0, 0, 0},
        {"offset of -2^31 twice", crlf({"Y_OFFSET", "-2147483648", "Y_OFFSET", "-2147483648"}) + room0, 0, 0},
        {"offsets that cancel out", crlf({"X_OFFSET", "2147483647", "X_OFFSET", "-2147483647"}) + room0, 1, 0},
        {"door off the grid ends the file", crlf({"DOOR", "41", "1", "0", "1", "1"}) + room0, 0, 0},
        {"door on the grid's last line", crlf({"DOOR", "40", "40", "0", "-1", "0"}) + room0, 1, 1},
        {"door past an int's end", crlf({"X_OFFSET", "2147483647", "DOOR", "1", "1", "0", "1", "1"}) + room0, 0, 0},
        {"door at a negative line", crlf({"Y_OFFSET", "-3", "DOOR", "1", "2", "0", "1", "1"}) + room0, 0, 0},
    };
    // The case of -2^31 twice tells a wide sum from a wrapped one: in 32 bits the two offsets add
    // up to 0 and room0 would be accepted at y 1, whereas the true sum of -2^32 keeps it off the
    // grid.
    for (const Case &c : cases) {
        const ShipLayout::TextLayout l = ShipLayout::ReadLayoutText(c.text, "data/t.txt");
        EXPECT_EQ(l.rooms.size(), c.rooms) << c.what;
        EXPECT_EQ(l.doors.size(), c.doors) << c.what;
    }
    // The table compares counts alone, so the flag 2 door is read once more to look at the door
    // itself: any flag other than 0 or 1 is still stored as vertical here, though it ends the
    // file.
    const ShipLayout::TextLayout flag =
        ShipLayout::ReadLayoutText(crlf({"DOOR", "1", "1", "0", "1", "2"}), "data/t.txt");
    ASSERT_EQ(flag.doors.size(), 1u);
    EXPECT_TRUE(flag.doors[0].vertical);
}

// The screen shift and the shield ellipse go into screen and shield
// arithmetic: values beyond the screen or the grid end the file as a room off
// the grid does, with a line naming the file, and the room after them is not
// read.
TEST(LayoutText, ShiftAndEllipseOutOfRangeEndTheFile)
{
    // Appended to each case's text as a probe: one room read means the values before it were
    // accepted, none means the file ended at them.
    const std::string room0 = crlf({"ROOM", "0", "1", "1", "2", "2"});
    // The last three fields are the values expected after the read. A refused value leaves its
    // field at 0, but values accepted earlier in the same text stay, as the case with HORIZONTAL 5
    // before the bad VERTICAL shows.
    struct Case {
        const char *what;
        std::string text;
        bool accepted;
        int horizontal;
        int vertical;
        // The limit for the ellipse is the grid in pixels: 40 squares of 35 pixels make 1400. So
        // 1400 passes, 1400.5 is refused, and the centre may lie from -1400 to 1400.
        float a;
    } cases[] = {
        {"shifts at the screen's size", crlf({"HORIZONTAL", "-1280", "VERTICAL", "720"}), true, -1280, 720, 0.0f},
        {"shifts at the other ends", crlf({"HORIZONTAL", "1280", "VERTICAL", "-720"}), true, 1280, -720, 0.0f},
        {"horizontal past the screen", crlf({"HORIZONTAL", "1281"}), false, 0, 0, 0.0f},
        {"horizontal of the largest int", crlf({"HORIZONTAL", "2147483647"}), false, 0, 0, 0.0f},
        {"horizontal of the lowest int", crlf({"HORIZONTAL", "-2147483648"}), false, 0, 0, 0.0f},
        {"vertical past the screen", crlf({"VERTICAL", "-721"}), false, 0, 0, 0.0f},
        {"vertical of the largest int", crlf({"HORIZONTAL", "5", "VERTICAL", "2147483647"}), false, 5, 0, 0.0f},
        {"ellipse as the content has it", crlf({"ELLIPSE", "245", "125", "0", "-110"}), true, 0, 0, 245.0f},
        {"ellipse at the grid's width", crlf({"ELLIPSE", "1400", "1400", "-1400", "1400"}), true, 0, 0, 1400.0f},
        {"ellipse wider than the grid", crlf({"ELLIPSE", "1400.5", "125", "0", "0"}), false, 0, 0, 0.0f},
        {"ellipse of 10^30", crlf({"ELLIPSE", "245", "1e30", "0", "0"}), false, 0, 0, 0.0f},
        {"ellipse without width", crlf({"ELLIPSE", "0", "125", "0", "0"}), false, 0, 0, 0.0f},
        {"ellipse of negative height", crlf({"ELLIPSE", "245", "-125", "0", "0"}), false, 0, 0, 0.0f},
        {"ellipse centre off the grid", crlf({"ELLIPSE", "245", "125", "1401", "0"}), false, 0, 0, 0.0f},
        {"ellipse centre at the largest int", crlf({"ELLIPSE", "245", "125", "0", "2147483647"}), false, 0, 0, 0.0f},
    };
    for (const Case &c : cases) {
        logged.clear();
        // The sink is set around the read alone, so the count below covers that one call.
        SetLogSink(collect);
        const ShipLayout::TextLayout l = ShipLayout::ReadLayoutText(c.text + room0, "data/moved.txt");
        SetLogSink(nullptr);
        EXPECT_EQ(l.rooms.size(), c.accepted ? 1u : 0u) << c.what;
        EXPECT_EQ(l.horizontalShift, c.horizontal) << c.what;
        EXPECT_EQ(l.verticalShift, c.vertical) << c.what;
        EXPECT_EQ(l.ellipse.a, c.a) << c.what;
        // An x of -1 is the centre's value when no ellipse was taken, whether the text had none or
        // its ellipse was refused.
        if (c.a == 0.0f) EXPECT_EQ(l.ellipse.center.x, -1) << c.what;
        EXPECT_EQ(logged.size(), c.accepted ? 0u : 1u) << c.what;
        // EXPECT lets the test run on after a failure, so the emptiness check keeps logged[0] from
        // being read when the expected line is missing.
        if (!c.accepted && !logged.empty()) EXPECT_NE(logged[0].find("data/moved.txt"), std::string::npos) << logged[0];
    }
}

TEST(LayoutText, RoomOffTheGridIsLoggedWithTheFile)
{
    logged.clear();
    SetLogSink(collect);
    // Columns run from 0 to 39, so a room of width 1 at x 40 is the nearest one past the right
    // edge.
    ShipLayout::ReadLayoutText(crlf({"ROOM", "0", "40", "0", "1", "1"}), "data/wide.txt");
    SetLogSink(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("data/wide.txt"), std::string::npos);
}

// What the rooms and doors of a read layout say about each other: each fault
// is one line naming the file; only rooms out of id order are refused.
TEST(LayoutText, InconsistentLayoutsAreToldWithTheFile)
{
    // Room 0 is 2 x 1 at (1, 1), room 1 is 1 x 1 at (3, 1); door 0 lies between them.
    const std::string room0 = crlf({"ROOM", "0", "1", "1", "2", "1"});
    // Its left edge, x 3, is room 0's right edge (1 + 2), so the two rooms share a wall one square
    // long.
    const std::string room1 = crlf({"ROOM", "1", "3", "1", "1", "1"});
    // A vertical door at x 3, row 1: exactly on the wall shared by rooms 0 and 1.
    const std::string door = crlf({"DOOR", "3", "1", "0", "1", "1"});
    // A horizontal door on the top edge of room 0's first square, with -1 as its second room.
    const std::string airlock = crlf({"DOOR", "1", "1", "0", "-1", "0"});
    // Each text is built to raise a single fault. Where the faulty entry is an airlock, the good
    // door is added too, because two rooms with airlocks alone would log a second line about
    // missing doors.
    struct Case {
        const char *what;
        std::string text;
        // False only where the rooms' ids do not count up from 0 in list order. The other faults
        // are logged and the layout is still accepted, even one without any rooms.
        bool accepted;
        const char *log;  // the one line expected, empty for none
    } cases[] = {
        {"consistent", room0 + room1 + door + airlock, true, ""},
        {"one room, no door", room0, true, ""},
        {"rooms out of id order", crlf({"ROOM", "1", "3", "1", "1", "1"}) + crlf({"ROOM", "0", "1", "1", "2", "1"}), false,
         "Error: data/t.txt lists room 1 where room 0 belongs: rooms must be listed in id order 0, 1, 2, ...\n"},
        {"room id repeated", room0 + crlf({"ROOM", "0", "3", "1", "1", "1"}), false,
         "Error: data/t.txt lists room 0 where room 1 belongs: rooms must be listed in id order 0, 1, 2, ...\n"},
        {"room id missing", room0 + crlf({"ROOM", "2", "3", "1", "1", "1"}), false,
         "Error: data/t.txt lists room 2 where room 1 belongs: rooms must be listed in id order 0, 1, 2, ...\n"},
        {"LF line ends", crlf({"ROOM", "0", "1", "1", "2", "1"}, "\n"), true,
         "Error: data/t.txt has no rooms (its lines end with LF alone, and keywords are read from CR LF lines)\n"},
        {"empty", "", true, "Error: data/t.txt has no rooms\n"},
        {"door names a room the ship lacks", room0 + room1 + crlf({"DOOR", "3", "1", "0", "7", "1"}), true,
         "Error: the door at (3, 1) of data/t.txt names room 7, which the ship does not have\n"},
        {"airlock of a room the ship lacks", room0 + room1 + door + crlf({"DOOR", "1", "1", "-4", "-1", "0"}), true,
         "Error: the door at (1, 1) of data/t.txt names room -4, which the ship does not have\n"},
        {"door joins a room to itself", room0 + room1 + door + crlf({"DOOR", "2", "1", "0", "0", "1"}), true,
         "Error: the door at (2, 1) of data/t.txt joins room 0 to itself\n"},
        {"door off the wall it names", room0 + room1 + crlf({"DOOR", "5", "5", "0", "1", "1"}), true,
         "Error: the door at (5, 5) of data/t.txt is not on a wall of room 0 shared with room 1\n"},
        {"airlock inside its room", room0 + room1 + door + crlf({"DOOR", "2", "1", "0", "-1", "1"}), true,
         "Error: the door at (2, 1) of data/t.txt is not on a wall of room 0\n"},
        {"rooms without doors", room0 + room1 + airlock, true, "Error: data/t.txt has no doors between its rooms\n"},
        {"overlapping rooms", room0 + crlf({"ROOM", "1", "2", "1", "2", "2"}) + crlf({"DOOR", "2", "2", "0", "1", "0"}),
         true, "Error: rooms 0 and 1 of data/t.txt overlap\n"},
    };
    for (const Case &c : cases) {
        // Reading comes before the list is cleared and the sink is set, so a line logged by the
        // reader itself does not count towards the one line expected of the check.
        const ShipLayout::TextLayout layout = ShipLayout::ReadLayoutText(c.text, "data/t.txt");
        logged.clear();
        SetLogSink(collect);
        // The raw text goes in beside the layout because a layout without rooms looks the same for
        // an LF-only file and an empty one; only the text can tell which message fits.
        const bool accepted = ShipLayout::CheckLayout(layout, c.text, "data/t.txt");
        SetLogSink(nullptr);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        // An empty string means that no line is expected. The ASSERT leaves the test on a wrong
        // count, since the comparison after it needs logged[0] to exist.
        if (*c.log) {
            ASSERT_EQ(logged.size(), 1u) << c.what;
            EXPECT_EQ(logged[0], c.log) << c.what;
        } else {
            EXPECT_TRUE(logged.empty()) << c.what << ": " << (logged.empty() ? "" : logged[0]);
        }
    }
}

/*----------------------------- Layout XML file ----------------------------*/

struct XmlRead {
    // What ReadLayoutXml returned. The tests look at the layout only after asserting this.
    bool ok;
    ShipLayout::XmlLayout layout;
};

// Takes the two steps in order: PrepareDataDocument first, which wraps text that has no root
// element, then the layout reader. Without the first step the unwrapped case below could not pass.
XmlRead ReadXml(const std::string &source)
{
    const std::string prepared = PrepareDataDocument(source, "data/t.xml");
    // The reader gets a writable, zero-ended char buffer, hence the copy out of the string. The
    // buffer dies on return, so nothing in the returned layout may point into it.
    std::vector<char> text(prepared.begin(), prepared.end());
    // The string's begin-to-end range leaves its closing zero out, so it has to be added by hand.
    text.push_back('\0');
    XmlRead r;
    r.ok = ShipLayout::ReadLayoutXml(text.data(), "data/t.xml", r.layout);
    return r;
}

TEST(LayoutXml, ImageMountsAndOffsets)
{
    // One document holds the tolerated oddities together: a number with a unit, an element the
    // layout has no use for, a cloak offset without y, a mount under another element name, and
    // attribute words outside the expected set.
    const XmlRead r = ReadXml(
        "<Zarvel><img x=\"-12\" y=\"-40px\" w=\"300\" "
        "h=\"200\"/><glowOffset x=\"5\" y=\"5\"/>"
        "<offsets><floor x=\"3\" y=\"-4\"/><cloak x=\"-2\"/></offsets>"
        "<weaponMounts><mount x=\"10\" y=\"20\" rotate=\"true\" "
        "mirror=\"no\" slide=\"left\" gib=\"2\"/>"
        "<gun x=\"-5\" y=\"7\" rotate=\"TRUE\" mirror=\"true\" "
        "slide=\"sideways\"/></weaponMounts>"
        "<explosion/></Zarvel>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.layout.imgX, -12);
    // "-40px" is read as its leading number, by the rule the LeadingInt test spells out.
    EXPECT_EQ(r.layout.imgY, -40);
    EXPECT_EQ(r.layout.imgW, 300);
    EXPECT_EQ(r.layout.imgH, 200);
    EXPECT_EQ(r.layout.floorOffset.x, 3);
    EXPECT_EQ(r.layout.floorOffset.y, -4);
    EXPECT_EQ(r.layout.cloakOffset.x, -2);
    // A coordinate left out of an offset counts as 0 and does not fail the file, unlike a
    // coordinate missing from a mount.
    EXPECT_EQ(r.layout.cloakOffset.y, 0);
    // Kept apart from the list's size, so that a file without the weaponMounts element can be told
    // from one whose element is there.
    ASSERT_TRUE(r.layout.hasMounts);
    // Children of weaponMounts count whatever their element name: <gun> becomes the second mount,
    // in document order.
    ASSERT_EQ(r.layout.mounts.size(), 2u);
    const WeaponMount &a = r.layout.mounts[0];
    EXPECT_EQ(a.position.x, 10);
    EXPECT_EQ(a.position.y, 20);
    EXPECT_TRUE(a.rotate);
    EXPECT_FALSE(a.mirror);
    // Slide words become numbers: "left" is 3 here and "up" is 2 in the package test. An unknown
    // word such as "sideways" gives 4, the same value an absent slide gets.
    EXPECT_EQ(a.slide, 3);
    EXPECT_EQ(a.gib, 2);
    const WeaponMount &b = r.layout.mounts[1];
    EXPECT_EQ(b.position.x, -5);
    EXPECT_FALSE(b.rotate);  // only the exact word counts
    EXPECT_TRUE(b.mirror);
    EXPECT_EQ(b.slide, 4);
    // A mount without a gib attribute gets -1, which cannot be mistaken for a piece number such as
    // the 2 above.
    EXPECT_EQ(b.gib, -1);
}

// The failing cases after the root check each leave one required part out of an otherwise complete
// document, so a failure points at that part. A mount must have x, y, rotate and mirror; slide and
// gib may be absent.
TEST(LayoutXml, RequiredPartsAndRoot)
{
    const std::string explosion = "<explosion/>";
    const std::string img = "<img x=\"1\" y=\"1\" w=\"1\" h=\"1\"/>";
    // In the case without y, rotate and mirror hold "a" and "b": their presence is what is
    // required, not their words, so y stays the only thing missing.
    struct Case {
        const char *what;
        std::string text;
        bool ok;
    } cases[] = {
        {"unwrapped text is wrapped", img + explosion, true},
        {"wrong root", "<Ship><Zarvel></Zarvel></Ship>" + img + explosion, false},
        {"no img", "<Zarvel>" + explosion + "</Zarvel>", false},
        {"img without h", "<Zarvel><img x=\"1\" y=\"1\" w=\"1\"/>" + explosion + "</Zarvel>", false},
        {"no explosion", "<Zarvel>" + img + "</Zarvel>", false},
        {"explosion piece without direction",
         "<Zarvel>" + img +
             "<explosion><gib1><velocity min=\"1\" max=\"2\"/><angular min=\"0\" "
             "max=\"1\"/></gib1></explosion></Zarvel>",
         false},
        {"mount without mirror",
         "<Zarvel>" + img + explosion +
             "<weaponMounts><mount x=\"1\" y=\"1\" "
             "rotate=\"true\"/></weaponMounts></Zarvel>",
         false},
        {"mount without y",
         "<Zarvel>" + img + explosion +
             "<weaponMounts><mount x=\"1\" rotate=\"a\" "
             "mirror=\"b\"/></weaponMounts></Zarvel>",
         false},
    };
    for (const Case &c : cases) EXPECT_EQ(ReadXml(c.text).ok, c.ok) << c.what;
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12px"
// gives 12, "px12" gives 0. Values past the int range stick to its ends instead of wrapping.
TEST(LayoutXml, LeadingInt)
{
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal
    // before the minus is applied.
    struct Case {
        const char *text;
        int value;
    } cases[] = {{"-35", -35},
                 {"+7", 7},
                 {"12px", 12},
                 {"px12", 0},
                 {"", 0},
                 {"-", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const Case &c : cases) EXPECT_EQ(ShipLayout::LeadingInt(c.text), c.value) << c.text;
}

/*------------------------------ Wall lines -------------------------------*/

using Lines = std::vector<std::pair<Pointf, Pointf>>;

// Covers the exact lines and their order: columns from left to right, top before bottom, then rows
// downwards, left before right.
TEST(ShipWalls, DoorLeavesA19PixelGapInItsSquare)
{
    // Declared before the door, so it is destroyed after it and is in place for the door's whole
    // life.
    ship_fixtures::RecordedGraphics graphics;
    // A 2 x 2 room at pixel (35, 35); a horizontal door in the middle of the
    // top edge's second square.
    Door top(0, 1, 70, 35, false, 0, 1);
    // Lines run one pixel inside the room: the top at 35 + 1 = 36, the bottom at 35 + 70 - 1 =
    // 104. The door's square spans x 70 to 105, and a centred gap of 19 leaves (35 - 19) / 2 = 8
    // pixels on each side, so the pieces are 70 to 78 and 97 to 105.
    const Lines lines = Ship::WallLines(Globals::Rect(35, 35, 70, 70), {&top});
    const Lines expected = {
        {{35, 36}, {70, 36}},  {{35, 104}, {70, 104}},                            // column 1: top, bottom
        {{70, 36}, {78, 36}},  {{97, 36}, {105, 36}},   {{70, 104}, {105, 104}},  // column 2
        {{36, 35}, {36, 70}},  {{104, 35}, {104, 70}},                            // row 1: left, right
        {{36, 70}, {36, 105}}, {{104, 70}, {104, 105}},                           // row 2
    };
    // A hard check, because the loop indexes both lists by the expected count. The split edge
    // brings the eight edges of a 2 x 2 room to nine lines.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].first.x, expected[i].first.x) << i;
        EXPECT_EQ(lines[i].first.y, expected[i].first.y) << i;
        EXPECT_EQ(lines[i].second.x, expected[i].second.x) << i;
        EXPECT_EQ(lines[i].second.y, expected[i].second.y) << i;
    }
}

/*----------------------- A ship from a test package ----------------------*/

// Room 0 is 2 x 1 at grid (1, 1), room 1 is 1 x 1 to its right, joined by
// door 0; room 0 has an airlock on its top wall, listed before the door.
const char *const LAYOUT_TXT =
    "X_OFFSET\r\n1\r\nY_OFFSET\r\n1\r\n"
    "ROOM\r\n0\r\n0\r\n0\r\n2\r\n1\r\n"
    "ROOM\r\n1\r\n2\r\n0\r\n1\r\n1\r\n"
    "DOOR\r\n0\r\n0\r\n0\r\n-1\r\n0\r\n"
    "DOOR\r\n2\r\n0\r\n0\r\n1\r\n1\r\n"
    "ELLIPSE\r\n120\r\n80\r\n0\r\n5\r\n";

// Holds the numbers the build test works with: the floor offset adds to the image corner, the
// first mount has a slide but no gib, and the second a gib but no slide, so each default shows
// once.
const char *const LAYOUT_XML =
    "<Zarvel><img x=\"-20\" y=\"-30\" w=\"200\" h=\"120\"/>"
    "<offsets><floor x=\"2\" y=\"3\"/></offsets>"
    "<weaponMounts><mount x=\"40\" y=\"-6\" rotate=\"false\" mirror=\"true\" "
    "slide=\"up\"/>"
    "<mount x=\"50\" y=\"90\" rotate=\"true\" mirror=\"false\" "
    "gib=\"1\"/></weaponMounts>"
    "<explosion/></Zarvel>";

// Brings up threads, files and resources, writes a small package and opens it as the game would,
// so a ship is built through the real loading path. A test picks a layout by name with Blueprint()
// and passes it to OnInit. Most of the state behind this is global, which is why TearDown undoes
// it piece by piece and in the opposite order.
class ShipFromPackage : public ::testing::Test {
protected:
    // Run once for the whole suite; nothing in TearDown undoes it, unlike the services started in
    // SetUp.
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and skips the test body, but GoogleTest still runs
        // TearDown, so the clean-up calls have to cope with a start-up that got only part of the
        // way.
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
        // A layout name stands for a pair, data/<name>.txt and data/<name>.xml. Each faulty pair
        // has one bad half and one good half, so the failure comes from a known file. The two
        // cruiser names reuse the small layout, which leaves the name as the only difference
        // between those builds.
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat",
            testpkg::build({testpkg::plain("data/small.txt", LAYOUT_TXT), testpkg::plain("data/small.xml", LAYOUT_XML),
                            testpkg::plain("data/nomounts.txt", LAYOUT_TXT),
                            testpkg::plain("data/nomounts.xml",
                                           "<Zarvel><img x=\"0\" y=\"0\" w=\"1\" "
                                           "h=\"1\"/><explosion/></Zarvel>"),
                            testpkg::plain("data/lf.txt", "ROOM\n0\n1\n1\n1\n1\n"),
                            testpkg::plain("data/lf.xml", LAYOUT_XML), testpkg::plain("data/badroot.txt", LAYOUT_TXT),
                            testpkg::plain("data/swapped.txt", "ROOM\r\n1\r\n1\r\n1\r\n1\r\n1\r\n"
                                                               "ROOM\r\n0\r\n2\r\n1\r\n1\r\n1\r\n"),
                            testpkg::plain("data/swapped.xml", LAYOUT_XML),
                            testpkg::plain("data/badroot.xml", "<Root><Zarvel></Zarvel></Root>"),
                            testpkg::plain("data/fed_cruiser_2.txt", LAYOUT_TXT),
                            testpkg::plain("data/fed_cruiser_2.xml", LAYOUT_XML),
                            testpkg::plain("data/kestral_3.txt", LAYOUT_TXT),
                            testpkg::plain("data/kestral_3.xml", LAYOUT_XML)})));
        // The name has to be set and the file written before OnInit, which opens the package; the
        // check after it stops the test early if that failed.
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        // Two crystal sheets told apart by their frame width.
        AnimationControl::Animations.animations["crystal_1"] =
            Animation("effects/crystal_1.png", 2, 1.0f, Pointf(0.0f, 0.0f), 40, 30, 0, -1);
        // Frame width is sheet width over frame count: 90 / 3 = 30 here against 40 / 2 = 20 for
        // crystal_1. The lockdown test reads a shard's variant from these widths.
        AnimationControl::Animations.animations["crystal_2"] =
            Animation("effects/crystal_2.png", 3, 1.0f, Pointf(0.0f, 0.0f), 90, 30, 0, -1);
        // Done last, so lines logged during the set-up do not count in a test's totals.
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        // Comes first, so lines logged by the clean-up itself are not collected.
        SetLogSink(nullptr);
        // The sheets may be the stand-in images of a test.
        Ship::doorSheet = nullptr;
        // Both pointers are static and a build keeps a sheet that is already set. Left alone, they
        // would hand the next test a texture that died with this test's body.
        Ship::doorSheetLarge = nullptr;
        // remove() only returns false for a file that does not exist, so the tests that save
        // nothing pass through here as well.
        std::filesystem::remove(TempPath("ship_state.bin"));
        std::filesystem::remove(TempPath("ship_state_v2.bin"));
        // Ships go before the resources and services they were built with, so these calls must
        // stay above rc.OnCleanup(). A ship a test creates itself is not in this list and has to
        // be cleaned up there.
        for (Ship *ship : {&player, &enemy}) ship->OnCleanup();
        AnimationControl::Animations.animations.erase("crystal_1");
        AnimationControl::Animations.animations.erase("crystal_2");
        ship_fixtures::FreeAnimationQuads();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        rc.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // Only the layout name varies; the image names stay "small" for every layout. The tests keep
    // the returned value in a local variable, because OnInit takes its address.
    ShipBlueprint Blueprint(const char *layout)
    {
        ShipBlueprint bp;
        bp.layoutFile = layout;
        bp.imgFile = "small";
        bp.floorFile = "small";
        bp.cloakFile = "small";
        bp.health = 20;
        return bp;
    }

    // Members are destroyed in reverse order, so the recorder, declared before the ships, outlives
    // them.
    ship_fixtures::RecordedGraphics graphics;
    // A reference to the one global instance, so whatever a test adds to it has to be taken out
    // again.
    ResourceControl &rc = ResourceControl::GlobalResources;
    // Id 0 is the player's ship and id 1 the enemy's; the build test checks what differs between
    // them for the same layout.
    Ship player{0};
    Ship enemy{1};
};

TEST_F(ShipFromPackage, BuildsRoomsDoorsWallsAndMounts)
{
    const ShipBlueprint bp = Blueprint("small");
    ASSERT_TRUE(player.OnInit(&bp));
    ASSERT_EQ(player.vRoomList.size(), 2u);
    // Grid 0 plus the offset of 1 is 1, times 35 pixels gives 35; room 1 at 2 + 1 = 3 gives 105.
    EXPECT_EQ(player.vRoomList[0]->GetRect().x, 35);
    EXPECT_EQ(player.vRoomList[1]->GetRect().x, 105);
    // The airlock took no door id.
    ASSERT_EQ(player.vOuterAirlocks.size(), 1u);
    // The airlock is listed first in the file, yet the inner door gets id 0: ids count the doors
    // between rooms only, and airlocks hold -1.
    EXPECT_EQ(player.vOuterAirlocks[0]->iDoorId, -1);
    ASSERT_EQ(player.vDoorList.size(), 1u);
    EXPECT_EQ(player.vDoorList[0]->iDoorId, 0);
    EXPECT_EQ(player.hullIntegrity, std::make_pair(20, 20));
    EXPECT_EQ(player.vOuterWalls.size(), 3u);  // one per room square
    EXPECT_TRUE(player.bExperiment);
    EXPECT_FALSE(player.bShowEngines);

    // Two mounts listed, padded to five.
    ASSERT_EQ(player.weaponMounts.size(), 5u);
    EXPECT_EQ(player.GetWeaponMount(0).position.y, -6);
    EXPECT_EQ(player.GetWeaponMount(0).slide, 2);
    EXPECT_EQ(player.GetWeaponMount(1).gib, 1);
    // Padded entries have slide 4, and GetWeaponMount gives the same for indexes past either end
    // of the list, so callers need no range check of their own.
    EXPECT_EQ(player.GetWeaponMount(4).slide, 4);
    EXPECT_EQ(player.GetWeaponMount(5).slide, 4);
    EXPECT_EQ(player.GetWeaponMount(-1).gib, -1);
    // Image corner plus floor offset: -20 + 2 = -18 across, and -30 + 3 = -27 down.
    EXPECT_EQ(player.floorOffset.x, -18);
    EXPECT_EQ(player.floorOffset.y, -27);

    // The same layout sits 110 pixels lower as the enemy's shield.
    ASSERT_TRUE(enemy.OnInit(&bp));
    EXPECT_FALSE(enemy.bExperiment);
    EXPECT_EQ(enemy.GetBaseEllipse().center.y, player.GetBaseEllipse().center.y + 110);
    EXPECT_EQ(enemy.GetBaseEllipse().center.x, player.GetBaseEllipse().center.x);
    EXPECT_FLOAT_EQ(player.GetBaseEllipse().a, 120.0f);
    EXPECT_TRUE(enemy.floorImageName.empty());

    // A second build keeps one set of rooms and the five mounts.
    ASSERT_TRUE(player.OnInit(&bp));
    EXPECT_EQ(player.vRoomList.size(), 2u);
    EXPECT_EQ(player.weaponMounts.size(), 5u);
    // Nothing of the layout was refused (the doors' missing art is not ours).
    for (const std::string &line : logged) EXPECT_EQ(line.find("small"), std::string::npos) << line;
}

TEST_F(ShipFromPackage, FailuresAndEmptyLayouts)
{
    const ShipBlueprint none = Blueprint("missing");
    EXPECT_FALSE(player.OnInit(&none));
    // Exactly two lines: the missing text file stops the import, so the XML of the same name is
    // not reported as well.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "No input file: data/missing.txt \n");
    EXPECT_EQ(logged[1], "AH! Ship import failed!\n");

    // A wrong root keeps what the text file built and fails.
    const ShipBlueprint bad = Blueprint("badroot");
    EXPECT_FALSE(player.OnInit(&bad));
    EXPECT_EQ(logged.back(), "Error: Root node of data/badroot.xml is not <Zarvel>\n");
    // The text file is handled before the XML, so its two rooms exist when the root check fails,
    // while the outer walls belong to a later step that was not reached.
    EXPECT_EQ(player.vRoomList.size(), 2u);
    EXPECT_TRUE(player.vOuterWalls.empty());

    // LF-only lines build nothing, yet the ship is made.
    const ShipBlueprint lf = Blueprint("lf");
    logged.clear();
    EXPECT_TRUE(enemy.OnInit(&lf));
    EXPECT_TRUE(enemy.vRoomList.empty());
    ASSERT_FALSE(logged.empty());
    // find() equal to 0 means that the line starts with this text; the rest of the message is left
    // open, and further lines may follow it.
    EXPECT_EQ(logged[0].find("Error: data/lf.txt has no rooms (its lines end with LF alone"), 0u) << logged[0];

    // Rooms out of id order would make id and list place name different rooms.
    const ShipBlueprint swapped = Blueprint("swapped");
    logged.clear();
    EXPECT_FALSE(player.OnInit(&swapped));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].find("Error: data/swapped.txt lists room 1 where room 0 belongs"), 0u) << logged[0];
    EXPECT_EQ(logged[1], "AH! Ship import failed!\n");
    // The player still held the two rooms of the badroot build, so an empty list shows that the
    // refused build dropped the old rooms and added none.
    EXPECT_TRUE(player.vRoomList.empty());

    // Without the mounts element no mount is listed.
    const ShipBlueprint plain = Blueprint("nomounts");
    // A fresh ship, so an empty mount list cannot be confused with what earlier builds left
    // behind.
    Ship other(0);
    EXPECT_TRUE(other.OnInit(&plain));
    EXPECT_TRUE(other.weaponMounts.empty());
    EXPECT_EQ(other.GetWeaponMount(0).slide, 4);
    // TearDown cleans only player and enemy, so this ship is cleaned here, while the resources are
    // still up.
    other.OnCleanup();
}

TEST_F(ShipFromPackage, OuterSidesConsoleSlotsAndRoomRemoval)
{
    const ShipBlueprint bp = Blueprint("small");
    ASSERT_TRUE(player.OnInit(&bp));
    // Room 0 holds squares (1, 1) and (2, 1), room 1 square (3, 1).
    struct Side {
        // The answer is -1 for squares that belong to no room, such as (5, 5) away from the ship
        // and (0, 1) just left of room 0.
        int column, row, side;
    } sides[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 0}, {5, 5, -1}, {0, 1, -1}};
    for (const Side &c : sides) EXPECT_EQ(player.IsOuterWall(c.column, c.row), c.side) << c.column << "," << c.row;

    // Candidates of room 0 in order: slot 0 below, above, left; slot 1
    // below, above (its right side is the closed door, its left room 0).
    struct Pick {
        // The draw picks from the five candidates by remainder: 3 is the fourth, slot 1 below; 7
        // mod 5 = 2 is the third, slot 0 left; 1 is slot 0 above. Directions read as 0 for below,
        // 2 for above and 3 for left.
        int draw, slot, direction;
    } picks[] = {{3, 1, 0}, {7, 0, 3}, {1, 0, 2}};
    for (const Pick &p : picks) {
        // The queued number is what the next draw returns, so the choice does not depend on the
        // seed or on earlier draws.
        Globals::RNG.QueueForTest({p.draw});
        player.ChoosePrimarySlot(0);
        EXPECT_EQ(player.vRoomList[0]->GetPrimarySlot(), p.slot) << p.draw;
        EXPECT_EQ(player.vRoomList[0]->GetPrimaryDirection(), p.direction) << p.draw;
    }

    // Room ids outside the list answer neutral values and say so.
    logged.clear();
    EXPECT_EQ(player.GetRoomRect(2).w, 0);
    EXPECT_EQ(player.GetRoomCenter(-1).x, -1.0f);
    player.ChoosePrimarySlot(9);
    // One line for each of the three bad ids: 2 is one past the list, -1 is below it and 9 is far
    // beyond.
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_EQ(player.GetRoomRect(1).x, 105);

    // Removing room 0 drops its airlock and turns the door into room 1's.
    Door *door = player.vDoorList[0];
    player.RemoveRoom(0);
    ASSERT_EQ(player.vRoomList.size(), 1u);
    // After a removal, a room's place in the list no longer equals its id: place 0 now holds room
    // 1.
    EXPECT_EQ(player.vRoomList[0]->iRoomId, 1);
    EXPECT_TRUE(player.vDoorList.empty());
    ASSERT_EQ(player.vOuterAirlocks.size(), 1u);
    // The same Door object moves from one list to the other, so a pointer taken before the removal
    // still holds.
    EXPECT_EQ(player.vOuterAirlocks[0], door);
    // The remaining room moves into first place and -1 into second, the form airlocks have; the
    // door gives up its id for the same reason.
    EXPECT_EQ(door->iRoom1, 1);
    EXPECT_EQ(door->iRoom2, -1);
    EXPECT_EQ(door->iDoorId, -1);
    player.RemoveRoom(4);  // ignored
    EXPECT_EQ(player.vRoomList.size(), 1u);
}

/*------------------------- Drawing set-up of a build ---------------------*/

// Flames sit at the hull corner plus the offsets of the hull type; only six
// layout names show them.  A thruster image the package lacks is answered
// by the stand-in image and taken as none.
TEST_F(ShipFromPackage, FlamesThrustersGlareAndDoorSheets)
{
    // These textures live on the test's stack, and pointers to them go into global tables, so the
    // entries have to be erased before the test ends.
    GL_Texture standIn(0, 8, 8), thrusters(0, 22, 70), otherSheet(0, 175, 175);
    rc.images["img/nullResource.png"] = &standIn;
    // The points are offsets from the hull corner for the two flames. The small layout shares
    // kestral_3's offsets, so positions are set even for a ship that does not show its flames.
    struct Case {
        const char *layout;
        bool shows;
        Point first, second;
    } cases[] = {
        {"fed_cruiser_2", true, {17, 44}, {17, 285}},
        {"kestral_3", true, {60, 39}, {60, 305}},
        {"small", false, {60, 39}, {60, 305}},
    };
    for (const Case &c : cases) {
        const ShipBlueprint bp = Blueprint(c.layout);
        ASSERT_TRUE(player.OnInit(&bp)) << c.layout;
        EXPECT_EQ(player.bShowEngines, c.shows) << c.layout;
        // Read after each build, because the corner comes from the layout just loaded.
        const Point corner = player.GetShipCorner();
        for (int k = 0; k < 2; ++k) {
            const Point want = k == 0 ? c.first : c.second;
            EXPECT_EQ(player.engineAnim[k].GetPosition().x, static_cast<float>(corner.x + want.x)) << c.layout;
            EXPECT_EQ(player.engineAnim[k].GetPosition().y, static_cast<float>(corner.y + want.y)) << c.layout;
            EXPECT_TRUE(player.engineAnim[k].Running()) << c.layout;
            EXPECT_EQ(player.engineAnim[k].GetFrameWidth(), 22) << c.layout;
        }
        EXPECT_EQ(player.thrustersImage, nullptr) << c.layout;
        // The same fallback image is treated in two ways: the glare keeps it, while the thrusters
        // test for it and store null.
        EXPECT_EQ(player.jumpGlare, &standIn) << c.layout;
    }

    // The sheets are taken once, by the first build.
    EXPECT_EQ(Ship::doorSheet, &standIn);
    // Putting in another texture makes the next build reveal itself: had it fetched the sheet
    // again, the pointer would be back at &standIn.
    Ship::doorSheet = &otherSheet;
    rc.images["img/effects/thrusters_on_img.png"] = &thrusters;
    const ShipBlueprint bp = Blueprint("small");
    ASSERT_TRUE(player.OnInit(&bp));
    EXPECT_EQ(player.thrustersImage, &thrusters);
    EXPECT_EQ(Ship::doorSheet, &otherSheet);
    EXPECT_EQ(Ship::doorSheetLarge, &standIn);
    // Drops the ship's pointers to the local textures before those go. TearDown calls OnCleanup on
    // the player again, so a second call must do no harm.
    player.OnCleanup();
    rc.images.erase("img/effects/thrusters_on_img.png");
    rc.images.erase("img/nullResource.png");
}

// Every door draws itself, so the batch holds no quad whatever the mode.
TEST_F(ShipFromPackage, DoorBatchStaysEmpty)
{
    const ShipBlueprint bp = Blueprint("small");
    ASSERT_TRUE(player.OnInit(&bp));
    // Switches the mode both ways, so an update after a real change is covered in each direction.
    for (bool mode : {false, true, false}) {
        player.UpdateDoorsPrimitive(mode);
        EXPECT_EQ(player.lastDoorControlMode, mode);
        EXPECT_EQ(player.doorsPrimitive, nullptr);
        ASSERT_EQ(player.doorState.size(), 2u);  // the door, then the airlock
        for (const Ship::DoorState &state : player.doorState) EXPECT_EQ(state.state, Ship::DOOR_ANIMATING);
    }
    // Index 4 is past the two doors of this ship, and the door is null. The state list grows to
    // five entries: the new ones skipped over start as closed, and only the addressed one is set
    // to animating.
    EXPECT_FALSE(player.UpdateDoorState(4, nullptr));
    ASSERT_EQ(player.doorState.size(), 5u);
    EXPECT_EQ(player.doorState[3].state, Ship::DOOR_CLOSED);
    EXPECT_EQ(player.doorState[4].state, Ship::DOOR_ANIMATING);
}

// A door's quad covers its frame from its animation corner; a horizontal
// door takes the sheet's frame turned a quarter.
TEST_F(ShipFromPackage, DoorQuadsTakeTheirFrameStraightOrTurned)
{
    // The size matters: the texture coordinates below are pixel positions divided by 175 across
    // and 350 down.
    GL_Texture sheet(0, 175, 350);
    Ship::doorSheet = &sheet;
    const Door vertical(0, 1, 70, 35, true, 0, 0);
    const Door horizontal(0, 1, 70, 35, false, 1, 0);
    for (const Door *door : {&vertical, &horizontal}) {
        Point origin, size;
        // Fills in the frame's corner and size in sheet pixels, which serve both for the texture
        // coordinates and for the size of the quad on screen.
        door->GetFrameInfo(origin, size);
        const float u0 = origin.x / 175.0f, u1 = (origin.x + size.x) / 175.0f;
        const float v0 = origin.y / 350.0f, v1 = (origin.y + size.y) / 350.0f;
        const Point at = door->GetAnimPosition();
        // Quad corners top-left, top-right, bottom-right, bottom-left.
        const Pointf corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Pointf straight[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        // A quarter turn clockwise: the frame's bottom-left goes to the quad's top-left, and its
        // top-left to the quad's top-right. Only the texture coordinates turn; the quad's corners
        // and their order stay the same.
        const Pointf turned[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        const Pointf *tex = door->bVertical ? straight : turned;
        std::vector<GL_ColorTexVertex> vertices;
        player.AddDoorVertices(door, vertices);
        ASSERT_EQ(vertices.size(), 4u);
        const GL_Color colour = door->GetColor();
        for (int k = 0; k < 4; ++k) {
            const GL_ColorTexVertex &v = vertices[k];
            // The width is size.x for both kinds of door: the turned one does not swap width and
            // height.
            EXPECT_EQ(v.x, at.x + corners[k].x * size.x) << door->bVertical << k;
            EXPECT_EQ(v.y, at.y + corners[k].y * size.y) << door->bVertical << k;
            EXPECT_FLOAT_EQ(v.u, tex[k].x) << door->bVertical << k;
            EXPECT_FLOAT_EQ(v.v, tex[k].y) << door->bVertical << k;
            EXPECT_EQ(v.g, colour.g);
            EXPECT_EQ(v.a, colour.a);
        }
    }
}

// The order of the random draws is fixed here as much as the result: an extra or missing draw
// would shift all the queued numbers after it and move the later shards.
TEST_F(ShipFromPackage, LockdownShardsInOrderAndTheirLife)
{
    const ShipBlueprint bp = Blueprint("small");
    ASSERT_TRUE(player.OnInit(&bp));
    // Room 0: 70 x 35 at (35, 35).  Per wall pair: two offsets, then a
    // variant and a speed for each of its shards; the door shard draws only
    // its speed.  Pair p draws offsets p and 17 (5 after mod 12).
    for (int p = 0; p < 9; ++p)
        for (int v : {p, 17, 0, 500, 1, 0}) Globals::RNG.QueueForTest({v});
    // A speed draw maps to 1 + draw / 1000: 500 gives 1.5, 0 gives 1 and 1000 gives 2.
    Globals::RNG.QueueForTest({1000});
    player.LockdownRoom(0, Pointf(50.0f, 50.0f));
    // One pair per started 12 pixels of wall: 70 pixels take 6 pairs for top and bottom, 35 take 3
    // for left and right. That is 18 shards, and the door's makes 19.
    ASSERT_EQ(player.lockdowns.size(), 19u);
    std::vector<std::pair<int, int>> goals;
    for (int i = 0; i < 6; ++i) {
        // The first shard of pair i takes the offset i drawn for it, its partner takes 17 mod 12 =
        // 5. For i = 2 the goals are x 35 + 24 + 2 = 61 on top and 64 at the bottom.
        goals.emplace_back(35 + 12 * i + i, 35);
        goals.emplace_back(35 + 12 * i + 5, 70);
    }
    for (int i = 0; i < 3; ++i) {
        // The side walls are pairs 6 to 8, so their drawn offset is 6 + i; for i = 1 the left goal
        // is y 35 + 12 + 7 = 54.
        goals.emplace_back(35, 35 + 12 * i + 6 + i);
        goals.emplace_back(105, 35 + 12 * i + 5);
    }
    // The door starts at y 35 and is 35 long, and 35 + 35 / 2 is 52 in whole pixels.
    goals.emplace_back(105, 52);  // the door's centre
    for (size_t i = 0; i < goals.size(); ++i) {
        const LockdownShard &s = player.lockdowns[i];
        EXPECT_EQ(s.goal.x, static_cast<float>(goals[i].first)) << i;
        EXPECT_EQ(s.goal.y, static_cast<float>(goals[i].second)) << i;
        EXPECT_EQ(s.position.x, 50.0f) << i;
        EXPECT_EQ(s.lockingRoom, 0) << i;
        // Wall shards alternate variant 1 (speed 1.5) and 2 (speed 1.0); the
        // door's is variant 1 at speed 2.
        const bool door = i == 18;
        EXPECT_EQ(s.shard.GetFrameWidth(), door || i % 2 == 0 ? 20 : 30) << i;
        EXPECT_FLOAT_EQ(s.speed, door ? 2.0f : (i % 2 ? 1.0f : 1.5f)) << i;
    }
    // The door is locked down; the airlock is left alone.
    EXPECT_TRUE(player.vDoorList[0]->IsLockedDown());
    EXPECT_FALSE(player.vOuterAirlocks[0]->IsLockedDown());
    EXPECT_TRUE(player.RoomLocked(0));
    // Room 1 shares the locked door but is not locked itself: the lock belongs to the room the
    // shards were sent to.
    EXPECT_FALSE(player.RoomLocked(1));

    // Every shard is gone by the end of its 12 seconds (192 frames of 1/16 s)
    // and the room opens.
    int frames = 0;
    // The frame limit ends the loop if a shard stays forever; the check after it then fails
    // instead of the test hanging.
    while (!player.lockdowns.empty() && frames < 400) {
        player.UpdateLockdowns();
        ++frames;
    }
    EXPECT_TRUE(player.lockdowns.empty());
    EXPECT_GE(frames, 190);
    EXPECT_LE(frames, 200);
    EXPECT_FALSE(player.RoomLocked(0));
}

TEST(LockdownShard, FlightGrowthAndMelt)
{
    // This test does not use the package fixture, so it sets up recording, seed, speed and
    // animation itself and removes the global parts at the end.
    ship_fixtures::RecordedGraphics graphics;
    ship_fixtures::SeedRandom(false, 3);
    ship_fixtures::SetSpeedFactor(1.0f);
    AnimationControl::Animations.animations["crystal_1"] =
        Animation("effects/crystal.png", 2, 1.0f, Pointf(0.0f, 0.0f), 40, 30, 0, -1);

    // One pixel short of the goal: the first step lands on it.
    LockdownShard near(2, Pointf(10.0f, 9.0f), Point(10, 10), true);
    EXPECT_FALSE(near.superFreeze);
    near.Update();
    EXPECT_TRUE(near.bArrived);

    // Started on its goal, it arrives at once instead of locking forever.
    LockdownShard still(2, Pointf(10.0f, 10.0f), Point(10, 10), true);
    still.Update();
    EXPECT_TRUE(still.bArrived);

    // Growth of 1 s (16 frames) then a melt of 12 - 1 = 11 s.
    LockdownShard s(2, Pointf(0.0f, 0.0f), Point(0, 0), true);
    int frames = 0;
    // The animation turning to reverse marks the end of growth and the start of the melt.
    while (!s.shard.GetReverse() && frames < 50) {
        s.Update();
        ++frames;
    }
    EXPECT_NEAR(frames, 16, 1);
    // The melt's length is set at the turn to whatever is left of 12 seconds, so slower growth
    // shortens the melt and the total stays the same. The looser bound of 0.07 on the next check
    // allows for one frame of 1/16 s.
    EXPECT_NEAR(s.shard.GetLength(), 12.0f - s.lifeTime, 0.001f);
    EXPECT_NEAR(s.shard.GetLength(), 11.0f, 0.07f);
    while (!s.Done() && frames < 400) {
        s.Update();
        ++frames;
    }
    // The counter was not reset after growth, so it covers the whole life: about 16 + 176 = 192
    // frames.
    EXPECT_NEAR(frames, 192, 2);

    AnimationControl::Animations.animations.erase("crystal_1");
    ship_fixtures::FreeAnimationQuads();
}

/*--------------------------- Saved layout state --------------------------*/

TEST_F(ShipFromPackage, StateRoundTripAndOlderVersions)
{
    const ShipBlueprint bp = Blueprint("small");
    ASSERT_TRUE(player.OnInit(&bp));
    player.vDoorList[0]->Open();
    player.vDoorList[0]->AccelerateAnimation();
    player.cloakingTracker.current_time = 0.25f;
    // Room 1 is locked, not room 0, so the room id checked after loading differs from a zero
    // default.
    player.LockdownRoom(1, Pointf(120.0f, 50.0f));
    // 40 frames are 2.5 seconds, well inside the 12-second life, so the shards are saved in
    // mid-life and not fresh.
    for (int i = 0; i < 40; ++i) player.UpdateLockdowns();
    const size_t shards = player.lockdowns.size();
    ASSERT_GT(shards, 0u);

    int file = FileHelper::createBinaryFile(TempPath("ship_state.bin"));
    ASSERT_GE(file, 0);
    player.SaveState(file);
    ASSERT_TRUE(FileHelper::closeBinaryFile(file));

    // One file, written in the current form, is read as five versions. That works because the
    // parts lie in the order doors, cloak time, shards, and an older version just stops sooner:
    // shards are read from version 8 on, the cloak time at 7 but not at 4.
    struct Case {
        int version;
        bool cloak;
        bool shards;
    } cases[] = {{11, true, true}, {8, true, true}, {7, true, false}, {4, false, false}, {3, false, false}};
    for (const Case &c : cases) {
        Ship copy(0);
        ASSERT_TRUE(copy.OnInit(&bp));
        // The version is a global setting that LoadState goes by, so it has to be set before the
        // load.
        Settings::SetLoadingSaveVersion(c.version);
        file = FileHelper::readBinaryFile(TempPath("ship_state.bin"));
        ASSERT_GE(file, 0);
        copy.LoadState(file);
        FileHelper::closeBinaryFile(file);
        EXPECT_TRUE(copy.vDoorList[0]->bOpen) << c.version;
        EXPECT_FLOAT_EQ(copy.cloakingTracker.current_time, c.cloak ? 0.25f : 0.0f) << c.version;
        ASSERT_EQ(copy.lockdowns.size(), c.shards ? shards : 0u) << c.version;
        // With c.shards false the loop does not run at all, so the empty list of the copy is not
        // indexed.
        for (size_t i = 0; c.shards && i < shards; ++i) {
            const LockdownShard &a = player.lockdowns[i];
            const LockdownShard &b = copy.lockdowns[i];
            EXPECT_NEAR(b.position.x, a.position.x, 0.001f);
            EXPECT_NEAR(b.goal.y, a.goal.y, 0.001f);
            EXPECT_NEAR(b.lifeTime, a.lifeTime, 0.001f);
            EXPECT_EQ(b.bArrived, a.bArrived);
            EXPECT_EQ(b.lockingRoom, 1);
            EXPECT_EQ(b.shard.GetReverse(), a.shard.GetReverse());
        }
        copy.OnCleanup();
    }
    // Put back to 11, because the setting outlives this test.
    Settings::SetLoadingSaveVersion(11);
}

// Saved numbers are not taken as they come: the cloak time is held between 0 and 0.5, and a shard
// count that is negative or larger than the file can hold yields no shards.
TEST_F(ShipFromPackage, StateLoadClampsCloakAndBoundsShardCount)
{
    const ShipBlueprint bp = Blueprint("nomounts");
    ASSERT_TRUE(player.OnInit(&bp));
    Settings::SetLoadingSaveVersion(11);
    // 0.8 comes back as 0.5 and -0.1 as 0, while 0.3 passes unchanged even though the count after
    // it is refused.
    struct Case {
        float cloak;
        int count;
        float expected;
    } cases[] = {{0.8f, 0, 0.5f}, {-0.1f, -3, 0.0f}, {0.3f, 1000000, 0.3f}};
    for (const Case &c : cases) {
        int file = FileHelper::createBinaryFile(TempPath("ship_state.bin"));
        // Door records of the two doors, then the cloak time and a count no
        // file could hold.
        for (Door *door : player.vDoorList) door->SaveState(file);
        // Airlocks follow the inner doors, the order in which LoadState reads them; swapped, each
        // record would go to the wrong door.
        for (Door *door : player.vOuterAirlocks) door->SaveState(file);
        FileHelper::writeFloat(file, c.cloak);
        FileHelper::writeInt(file, c.count);
        ASSERT_TRUE(FileHelper::closeBinaryFile(file));
        file = FileHelper::readBinaryFile(TempPath("ship_state.bin"));
        player.LoadState(file);
        FileHelper::closeBinaryFile(file);
        EXPECT_FLOAT_EQ(player.cloakingTracker.current_time, c.expected) << c.cloak;
        EXPECT_TRUE(player.lockdowns.empty()) << c.count;
    }

    // Version 2 kept two flags per door: open, then fake-open; the cloak
    // time came later.
    player.cloakingTracker.current_time = 0.1f;
    Settings::SetLoadingSaveVersion(2);
    int file = FileHelper::createBinaryFile(TempPath("ship_state_v2.bin"));
    // Read in pairs: 1, 0 opens the inner door, and 0, 1 leaves the airlock shut but fake-open.
    // The file ends there, so a reader expecting more per door would run out of data.
    for (int v : {1, 0, 0, 1}) FileHelper::writeInt(file, v);
    ASSERT_TRUE(FileHelper::closeBinaryFile(file));
    file = FileHelper::readBinaryFile(TempPath("ship_state_v2.bin"));
    player.LoadState(file);
    FileHelper::closeBinaryFile(file);
    EXPECT_TRUE(player.vDoorList[0]->bOpen);
    EXPECT_FALSE(player.vOuterAirlocks[0]->bOpen);
    EXPECT_TRUE(player.vOuterAirlocks[0]->bFakeOpen);
    // The 0.1 set before the load is still there: a version 2 load leaves the tracker alone and
    // does not reset it.
    EXPECT_FLOAT_EQ(player.cloakingTracker.current_time, 0.1f);
    Settings::SetLoadingSaveVersion(11);
}

}  // namespace

}  // namespace Ship_test
