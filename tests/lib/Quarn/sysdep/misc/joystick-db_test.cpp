// labels: unit
#include "sysdep/misc/joystick-db.h"

#include <gtest/gtest.h>

namespace joystick_db_test {

namespace {

// Rows 3 to 79 in table order, matched by vendor and product id.
const struct {
    // Position in the lookup table, counted so that the first id row is 3. The test below compares
    // it with the distance between returned pointers, so inserting or moving a row in the table
    // means renumbering here.
    int row;
    uint16_t vendor_id, product_id;
} id_rows[] = {
    {3, 0x054C, 0x05C4}, {4, 0x054C, 0x09CC}, {5, 0x1A34, 0x0836}, {6, 0xFFFF, 0x0000},
    {7, 0x046D, 0xC216}, {8, 0x046D, 0xC219}, {9, 0x8888, 0x0308}, {10, 0x0925, 0x0005},
    {11, 0x0411, 0x00C6}, {12, 0x6666, 0x0667}, {13, 0x12BD, 0xD015}, {14, 0x0738, 0x8263},
    {15, 0x1A34, 0x0203}, {16, 0x0079, 0x0006}, {17, 0x0E8F, 0x0003}, {18, 0x046D, 0xC218},
    {19, 0x11FF, 0x3331}, {20, 0x06A3, 0x040C}, {21, 0x0E8F, 0x0012}, {22, 0x0810, 0x0003},
    {23, 0x0925, 0x2801}, {24, 0x0925, 0x8868}, {25, 0x1D79, 0x0301}, {26, 0x12BD, 0xD012},
    {27, 0x0001, 0x0810}, {28, 0x0E8F, 0x3075}, {29, 0x8888, 0x0408}, {30, 0x0925, 0x03E8},
    {31, 0xF000, 0x00F1}, {32, 0x0925, 0x8800}, {33, 0x0738, 0x8838}, {34, 0x0583, 0x2060},
    {35, 0xF000, 0x0003}, {36, 0x0E8F, 0x3013}, {37, 0x0E8F, 0x310D}, {38, 0x045E, 0x0027},
    {39, 0x0F0D, 0x0009}, {40, 0x0F00, 0x0001}, {41, 0x0079, 0x1804}, {42, 0x044F, 0xD008},
    {43, 0x04B4, 0x010A}, {44, 0x12BD, 0xE001}, {45, 0x0079, 0x0011}, {46, 0x06A3, 0x040B},
    {47, 0x046D, 0xC20A}, {48, 0x6666, 0x8801}, {49, 0x12BD, 0xD013}, {50, 0x0F30, 0x1012},
    {51, 0x06A3, 0x5F0D}, {52, 0x1781, 0x0A96}, {53, 0x11FF, 0x3341}, {54, 0x0925, 0x8866},
    {55, 0x2185, 0x0102}, {56, 0x11FF, 0x3340}, {57, 0x044F, 0xB315}, {58, 0x06A3, 0xFF0C},
    {59, 0x05E3, 0x0596}, {60, 0x0E8F, 0x0041}, {61, 0x2222, 0x0060}, {62, 0x07B5, 0x0213},
    {63, 0x044F, 0xD001}, {64, 0x044F, 0xD003}, {65, 0x0810, 0x0001}, {66, 0x06F7, 0x0001},
    {67, 0x1A34, 0x0806}, {68, 0x11C0, 0x5044}, {69, 0x05B8, 0x1004}, {70, 0x25F0, 0xC121},
    {71, 0x0010, 0x0082}, {72, 0x081F, 0xE401}, {73, 0x046D, 0xC21A}, {74, 0x0583, 0xB031},
    {75, 0x0926, 0x2526}, {76, 0x00FF, 0x01CB}, {77, 0x25F0, 0x83C3}, {78, 0x0079, 0x0002},
    {79, 0x1235, 0xAB12},
};

// Each id pair is looked up without a name and with a name that no row has. Both must give the
// same row, as id rows disregard name and version.
TEST(JoystickDbTest, EveryIdRowIsFoundByItsIdsWhateverTheNameAndVersion)
{
    // Row 3, the first of the id rows, serves as the base from which the positions of the others
    // are measured.
    const JoystickDesc *first = joydb_lookup(0x054C, 0x05C4, 0, nullptr);
    ASSERT_NE(first, nullptr);
    for (const auto &entry : id_rows) {
        for (const char *name : {static_cast<const char *>(nullptr), "Some Pad"}) {
            const JoystickDesc *desc =
                joydb_lookup(entry.vendor_id, entry.product_id, 0x1234, name);
            ASSERT_NE(desc, nullptr) << entry.row;
            // Returned pointers point into one array, so their difference is a number of rows. Row
            // 10, for example, must lie 7 after the first. This also catches an earlier row that
            // answers to the same ids.
            EXPECT_EQ(desc - first, entry.row - 3) << entry.row;
            EXPECT_EQ(desc->vendor_id, entry.vendor_id);
            EXPECT_EQ(desc->product_id, entry.product_id);
            // These two flags are what makes an id row: the ids are compared and the name is not.
            EXPECT_TRUE(desc->ignore_name);
            EXPECT_FALSE(desc->ignore_vid_pid);
        }
    }
}

TEST(JoystickDbTest, NameRowsMatchExactNamesWithAnyIds)
{
    // Expected button numbers for the home button and the right stick button, where -1 means that
    // the pad has none.
    const struct {
        const char *name;
        int8_t home, rs;
    } cases[] = {
        {"Microsoft X-Box 360 pad", 8, 10},
        {"Controller (XBOX 360 For Windows)", -1, 9},
        {"PLAYSTATION(R)3 Controller", 16, 2},
        {"Sony PLAYSTATION(R)3 Controller", 16, 2},
    };
    for (const auto &c : cases) {
        // The ids belong to row 3, whose home and right stick buttons are 12 and 11. No case
        // expects those numbers, so a lookup that fell through to the id row would fail here.
        const JoystickDesc *desc = joydb_lookup(0x054C, 0x05C4, 7, c.name);
        ASSERT_NE(desc, nullptr) << c.name;
        EXPECT_EQ(desc->button_map[INPUT_JOYBUTTON_HOME], c.home) << c.name;
        EXPECT_EQ(desc->button_map[INPUT_JOYBUTTON_R_STICK], c.rs) << c.name;
    }
    // Names compare exactly; without a name only id rows can match.
    EXPECT_EQ(joydb_lookup(0x1111, 0x2222, 0, "microsoft x-box 360 pad"), nullptr);
    // A trailing space is enough to prevent a match, so names are neither trimmed nor compared by
    // prefix.
    EXPECT_EQ(joydb_lookup(0x1111, 0x2222, 0, "Microsoft X-Box 360 pad "), nullptr);
    EXPECT_EQ(joydb_lookup(0x1111, 0x2222, 0, nullptr), nullptr);
    // Zero ids without a name are no wildcard: they find nothing, although name rows accept any
    // ids.
    EXPECT_EQ(joydb_lookup(0, 0, 0, nullptr), nullptr);
}

TEST(JoystickDbTest, XboxPadRowHasAnalogueTriggersAndLeftStrongRumble)
{
    // Zero ids match no id row, as the test above shows, so the name alone selects this one.
    const JoystickDesc *desc = joydb_lookup(0, 0, 0, "Microsoft X-Box 360 pad");
    ASSERT_NE(desc, nullptr);
    // Listed in the order of the button enumeration, with home first and the right stick button
    // last. The two -1 entries are there because this pad reports its triggers as the values Z and
    // RZ, checked below, and not as buttons.
    const int8_t buttons[] = {8, 6, 7, 3, 2, 1, 0, 4, 5, -1, -1, 9, 10};
    for (int i = 0; i < INPUT_JOYBUTTON__NUM; i++) {
        EXPECT_EQ(desc->button_map[i], buttons[i]) << i;
    }
    EXPECT_EQ(desc->lstick_x, JOYSTICK_VALUE_X);
    EXPECT_EQ(desc->lstick_y, JOYSTICK_VALUE_Y);
    // The right stick uses RX and RY here because Z and RZ are taken by the triggers. The
    // PlayStation 3 row has its right stick on Z and RZ instead.
    EXPECT_EQ(desc->rstick_x, JOYSTICK_VALUE_RX);
    EXPECT_EQ(desc->rstick_y, JOYSTICK_VALUE_RY);
    EXPECT_EQ(desc->dpad_type, JOYSTICK_DPAD_HAT);
    EXPECT_EQ(desc->l2_value, JOYSTICK_VALUE_Z);
    EXPECT_EQ(desc->r2_value, JOYSTICK_VALUE_RZ);
    EXPECT_EQ(desc->linux_rumble, JOYSTICK_LINUX_RUMBLE_LEFT_STRONG);
}

TEST(JoystickDbTest, PlayStation3RowTakesItsDpadFromButtons)
{
    const JoystickDesc *desc = joydb_lookup(0, 0, 0, "PLAYSTATION(R)3 Controller");
    ASSERT_NE(desc, nullptr);
    // With this type the direction comes from the four button numbers below, so the type and the
    // numbers have to be right together.
    EXPECT_EQ(desc->dpad_type, JOYSTICK_DPAD_BUTTONS);
    // Going clockwise from up, the buttons are 4, 5, 6 and 7. The fields are in the order up,
    // down, left, right, so the numbers don't rise from line to line.
    EXPECT_EQ(desc->dpad_up, 4);
    EXPECT_EQ(desc->dpad_down, 6);
    EXPECT_EQ(desc->dpad_left, 7);
    EXPECT_EQ(desc->dpad_right, 5);
    EXPECT_EQ(desc->rstick_x, JOYSTICK_VALUE_Z);
    EXPECT_EQ(desc->rstick_y, JOYSTICK_VALUE_RZ);
    // The strong motor is on the other side from the Xbox pad row, so the two rows can't share a
    // rumble setting.
    EXPECT_EQ(desc->linux_rumble, JOYSTICK_LINUX_RUMBLE_RIGHT_STRONG);
}

TEST(JoystickDbTest, SelectedIdRows)
{
    // The fields hold the whole expected mapping apart from the d-pad button numbers, which only
    // one of the rows needs and which are checked after the loop.
    struct Row {
        uint16_t vendor_id, product_id;
        JoystickValueInput lx, ly, rx, ry;
        JoystickDpadType dpad;
        // Same order as button_map in the table, with -1 for a button the pad lacks.
        int8_t buttons[INPUT_JOYBUTTON__NUM];
        JoystickValueInput l2, r2;
        JoystickLinuxRumbleType rumble;
    };
    // The rows differ in kind: 0F30:1012 has X and Y swapped on the left stick, 0925:03E8 reads
    // its triggers as values RZ and RY, 1A34:0806 uses button 5 for two entries, and 1235:AB12 has
    // no stick values and a d-pad of type XY. Such oddities are expected data and shouldn't be
    // evened out.
    const Row rows[] = {
        {0x054C, 0x05C4, JOYSTICK_VALUE_X, JOYSTICK_VALUE_Y, JOYSTICK_VALUE_Z, JOYSTICK_VALUE_RZ,
         JOYSTICK_DPAD_HAT, {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_LEFT_STRONG},
        {0x0925, 0x03E8, JOYSTICK_VALUE_X, JOYSTICK_VALUE_Y, JOYSTICK_VALUE_Z, JOYSTICK_VALUE_RX,
         JOYSTICK_DPAD_HAT, {10, 9, 8, 3, 2, 1, 0, 6, 7, -1, -1, -1, -1}, JOYSTICK_VALUE_RZ,
         JOYSTICK_VALUE_RY, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
        {0x0079, 0x0011, JOYSTICK_VALUE_X, JOYSTICK_VALUE_RY, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_DPAD_NONE, {-1, 9, 8, 0, 3, 1, 2, -1, -1, 4, 5, -1, -1},
         JOYSTICK_VALUE_NONE, JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
        {0x0F30, 0x1012, JOYSTICK_VALUE_Y, JOYSTICK_VALUE_X, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_DPAD_HAT, {-1, 9, 8, 3, 0, 2, 1, -1, -1, 4, 6, -1, -1},
         JOYSTICK_VALUE_NONE, JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
        {0x1A34, 0x0806, JOYSTICK_VALUE_X, JOYSTICK_VALUE_Y, JOYSTICK_VALUE_Z, JOYSTICK_VALUE_RX,
         JOYSTICK_DPAD_HAT, {12, 9, 8, 3, 2, 1, 0, 4, 5, 6, 7, 10, 5}, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
        {0x11C0, 0x5044, JOYSTICK_VALUE_X, JOYSTICK_VALUE_Y, JOYSTICK_VALUE_RX, JOYSTICK_VALUE_Z,
         JOYSTICK_DPAD_NONE, {13, 14, 12, 4, 3, 1, 0, 5, 2, 7, 9, 10, 11}, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
        {0x0926, 0x2526, JOYSTICK_VALUE_X, JOYSTICK_VALUE_Y, JOYSTICK_VALUE_Z, JOYSTICK_VALUE_RX,
         JOYSTICK_DPAD_BUTTONS, {-1, 8, 9, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
        {0x1235, 0xAB12, JOYSTICK_VALUE_NONE, JOYSTICK_VALUE_NONE, JOYSTICK_VALUE_NONE,
         JOYSTICK_VALUE_NONE, JOYSTICK_DPAD_XY, {-1, 7, 6, 0, 3, 1, 2, -1, -1, 4, 5, -1, -1},
         JOYSTICK_VALUE_NONE, JOYSTICK_VALUE_NONE, JOYSTICK_LINUX_RUMBLE_UNKNOWN},
    };
    for (const Row &row : rows) {
        const JoystickDesc *desc = joydb_lookup(row.vendor_id, row.product_id, 0, nullptr);
        // The lookup is asserted because the checks below dereference the pointer. It carries its
        // own label, as the trace starts only on the next line.
        ASSERT_NE(desc, nullptr) << std::hex << row.vendor_id << ":" << row.product_id;
        SCOPED_TRACE(testing::Message() << std::hex << row.vendor_id << ":" << row.product_id);
        EXPECT_EQ(desc->lstick_x, row.lx);
        EXPECT_EQ(desc->lstick_y, row.ly);
        EXPECT_EQ(desc->rstick_x, row.rx);
        EXPECT_EQ(desc->rstick_y, row.ry);
        EXPECT_EQ(desc->dpad_type, row.dpad);
        for (int i = 0; i < INPUT_JOYBUTTON__NUM; i++) {
            EXPECT_EQ(desc->button_map[i], row.buttons[i]) << i;
        }
        EXPECT_EQ(desc->l2_value, row.l2);
        EXPECT_EQ(desc->r2_value, row.r2);
        EXPECT_EQ(desc->linux_rumble, row.rumble);
    }
    // This is the only pad in the list above with a d-pad made of buttons. The loop has already
    // asserted that its lookup finds a row.
    const JoystickDesc *desc = joydb_lookup(0x0926, 0x2526, 0, nullptr);
    EXPECT_EQ(desc->dpad_up, 12);
    EXPECT_EQ(desc->dpad_down, 14);
    EXPECT_EQ(desc->dpad_left, 15);
    EXPECT_EQ(desc->dpad_right, 13);
}

TEST(JoystickDbTest, FirstMatchingRowWins)
{
    // A pad whose name is in a name row wins over its id row, which comes later.
    const JoystickDesc *by_name = joydb_lookup(0x054C, 0x05C4, 0, "PLAYSTATION(R)3 Controller");
    ASSERT_NE(by_name, nullptr);
    // The id row for this pad has a hat, so the d-pad type tells which of the two rows was
    // returned.
    EXPECT_EQ(by_name->dpad_type, JOYSTICK_DPAD_BUTTONS);
}

}  // namespace

}  // namespace joystick_db_test
