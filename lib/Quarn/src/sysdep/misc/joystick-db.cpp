/*
 * Describes known game controllers in a constant table, one row per device, and finds the row for
 * a device by linear search. The macros spell out the identity and d-pad columns, so that a row
 * reads as one short line, and are undefined again after the table. A search passes each row to
 * name_matches() first and then compares the ids and the version under the row's mask. The table
 * is never written, so lookups share no changing state, need no set-up call and may hand out
 * pointers into it. Since the search stops at the first hit, the order of the rows is part of the
 * data.
 */
#include "sysdep/misc/joystick-db.h"

#include <cstring>

namespace {

// Identity columns of a row known by product name, in the member order of JoystickDesc: both
// names, ignore_name 0, vendor and product id 0, ignore_vid_pid 1, then version and mask 0. The
// zero ids are mere fillers, because ignore_vid_pid keeps them from being compared. A device with
// one name passes nullptr as the second.
#define BY_NAME(name1, name2) {name1, name2}, 0, 0, 0, 1, 0, 0
// The counterpart for a row known by its ids: no names, ignore_name 1 and ignore_vid_pid 0, so
// both ids must be equal. As in BY_NAME the last two zeros are version and mask. With a zero mask
// the version test becomes 0 == 0, so a row built by either macro accepts every device version;
// telling versions apart takes a row with a nonzero mask.
#define BY_ID(vid, pid) {nullptr, nullptr}, 1, vid, pid, 0, 0, 0
// The V_ names stand for axes in three places of a row: left stick x and y, right stick x and y,
// and, after the button map, the L2 and R2 triggers. V_NONE there means that the device lacks the
// stick, or that the trigger is no axis but at most a plain button in the map.
#define V_NONE JOYSTICK_VALUE_NONE
#define V_X JOYSTICK_VALUE_X
#define V_Y JOYSTICK_VALUE_Y
// Z, RX, RY and RZ have no fixed role. Row 0 reads its right stick from RX and RY and its triggers
// from Z and RZ, while row 3 has the right stick on Z and RZ and the triggers as buttons 6 and 7.
#define V_Z JOYSTICK_VALUE_Z
#define V_RX JOYSTICK_VALUE_RX
#define V_RY JOYSTICK_VALUE_RY
#define V_RZ JOYSTICK_VALUE_RZ
// Fills five columns: the d-pad type and four direction buttons, which are -1 because this kind of
// d-pad has none. The argument is pasted onto the enumerator's prefix, so DPAD(HAT) begins with
// JOYSTICK_DPAD_HAT. The -1 matters, since 0 would be a real button number.
#define DPAD(kind) JOYSTICK_DPAD_##kind, -1, -1, -1, -1
// The arguments go up, down, left, right, and not clockwise. DPAD_BUTTONS(4, 6, 7, 5) in row 2
// therefore means up on button 4, down on 6, left on 7 and right on 5, which is clockwise
// numbering on the device itself.
#define DPAD_BUTTONS(up, down, left, right) JOYSTICK_DPAD_BUTTONS, up, down, left, right
// These fill the last column. Rows 0, 2, 3 and 4 state which side has the strong motor; the
// remaining rows say unknown.
#define RUMBLE_UNKNOWN JOYSTICK_LINUX_RUMBLE_UNKNOWN
#define RUMBLE_LEFT_STRONG JOYSTICK_LINUX_RUMBLE_LEFT_STRONG
#define RUMBLE_RIGHT_STRONG JOYSTICK_LINUX_RUMBLE_RIGHT_STRONG

// Button maps are in INPUT_JOYBUTTON_ order: HOME START SELECT FACE_UP
// FACE_LEFT FACE_RIGHT FACE_DOWN L1 R1 L2 R2 L_STICK R_STICK.
const JoystickDesc joystick_db[] = {
    /*  0 */ {BY_NAME("Microsoft X-Box 360 pad", nullptr), V_X, V_Y, V_RX, V_RY, DPAD(HAT),
            {8, 6, 7, 3, 2, 1, 0, 4, 5, -1, -1, 9, 10}, V_Z, V_RZ, RUMBLE_LEFT_STRONG},
    /*  1 */ {BY_NAME("Controller (XBOX 360 For Windows)", nullptr), V_X, V_Y, V_RX, V_RY,
            DPAD(HAT),
            {-1, 6, 7, 3, 2, 1, 0, 4, 5, -1, -1, 8, 9}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /*  2 */ {BY_NAME("PLAYSTATION(R)3 Controller", "Sony PLAYSTATION(R)3 Controller"),
            V_X, V_Y, V_Z, V_RZ, DPAD_BUTTONS(4, 6, 7, 5),
            {16, 3, 0, 12, 15, 13, 14, 10, 11, 8, 9, 1, 2}, V_NONE, V_NONE, RUMBLE_RIGHT_STRONG},
    /*  3 */ {BY_ID(0x054C, 0x05C4), V_X, V_Y, V_Z, V_RZ, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_LEFT_STRONG},
    /*  4 */ {BY_ID(0x054C, 0x09CC), V_X, V_Y, V_Z, V_RZ, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_LEFT_STRONG},
    /*  5 */ {BY_ID(0x1A34, 0x0836), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /*  6 */ {BY_ID(0xFFFF, 0x0000), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 2, 1, 0, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /*  7 */ {BY_ID(0x046D, 0xC216), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /*  8 */ {BY_ID(0x046D, 0xC219), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /*  9 */ {BY_ID(0x8888, 0x0308), V_X, V_Y, V_RX, V_RY, DPAD(HAT),
            {12, 11, 8, 3, 0, 1, 2, 4, 5, 6, 7, 9, 10}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 10 */ {BY_ID(0x0925, 0x0005), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 8, 9, 3, 0, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 11 */ {BY_ID(0x0411, 0x00C6), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 7, 6, 3, 2, 1, 0, 4, 5, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 12 */ {BY_ID(0x6666, 0x0667), V_X, V_Y, V_Z, V_RX, DPAD_BUTTONS(12, 14, 15, 13),
            {-1, 11, 8, 0, 3, 1, 2, 6, 7, 4, 5, 9, 10}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 13 */ {BY_ID(0x12BD, 0xD015), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 9, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 14 */ {BY_ID(0x0738, 0x8263), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 15 */ {BY_ID(0x1A34, 0x0203), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 16 */ {BY_ID(0x0079, 0x0006), V_X, V_Y, V_Z, V_RY, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 17 */ {BY_ID(0x0E8F, 0x0003), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 18 */ {BY_ID(0x046D, 0xC218), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 19 */ {BY_ID(0x11FF, 0x3331), V_X, V_Y, V_Z, V_RY, DPAD(HAT),
            {-1, 4, 5, 1, 0, 3, 2, 6, 7, 8, 9, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 20 */ {BY_ID(0x06A3, 0x040C), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {8, 9, 12, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 21 */ {BY_ID(0x0E8F, 0x0012), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 22 */ {BY_ID(0x0810, 0x0003), V_X, V_Y, V_RY, V_Z, DPAD(HAT),
            {8, 9, -1, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 23 */ {BY_ID(0x0925, 0x2801), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 8, 9, 3, 6, 2, 4, 1, 5, 0, 7, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 24 */ {BY_ID(0x0925, 0x8868), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 8, 9, 0, 3, 1, 2, 5, 7, 4, 6, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 25 */ {BY_ID(0x1D79, 0x0301), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {10, 9, 8, 0, 3, 1, 2, 4, 5, 6, 7, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 26 */ {BY_ID(0x12BD, 0xD012), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 7, 6, 3, 2, 1, 0, 4, 5, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 27 */ {BY_ID(0x0001, 0x0810), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 28 */ {BY_ID(0x0E8F, 0x3075), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 29 */ {BY_ID(0x8888, 0x0408), V_X, V_Y, V_Z, V_RX, DPAD_BUTTONS(4, 6, 7, 5),
            {16, 3, 0, 12, 15, 13, 14, 10, 11, 8, 9, 1, 2}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 30 */ {BY_ID(0x0925, 0x03E8), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {10, 9, 8, 3, 2, 1, 0, 6, 7, -1, -1, -1, -1}, V_RZ, V_RY, RUMBLE_UNKNOWN},
    /* 31 */ {BY_ID(0xF000, 0x00F1), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 3, 2, 4, 0, 5, 1, 6, 7, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 32 */ {BY_ID(0x0925, 0x8800), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 8, 9, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 33 */ {BY_ID(0x0738, 0x8838), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 5, 7, 4, 6, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 34 */ {BY_ID(0x0583, 0x2060), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 7, 6, 2, 3, 0, 1, 4, 5, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 35 */ {BY_ID(0xF000, 0x0003), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, -1, -1, 2, 3, 0, 1, -1, -1, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 36 */ {BY_ID(0x0E8F, 0x3013), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 37 */ {BY_ID(0x0E8F, 0x310D), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 38 */ {BY_ID(0x045E, 0x0027), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 5, 4, 3, 2, 1, 0, -1, -1, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 39 */ {BY_ID(0x0F0D, 0x0009), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 40 */ {BY_ID(0x0F00, 0x0001), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 3, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 41 */ {BY_ID(0x0079, 0x1804), V_NONE, V_NONE, V_NONE, V_NONE, DPAD(HAT),
            {-1, 7, 6, 3, 2, 1, 0, 4, 5, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 42 */ {BY_ID(0x044F, 0xD008), V_X, V_Y, V_Z, V_RZ, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, -1, -1, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 43 */ {BY_ID(0x04B4, 0x010A), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 8, 6, 5, 4, 2, 1, -1, -1, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 44 */ {BY_ID(0x12BD, 0xE001), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 45 */ {BY_ID(0x0079, 0x0011), V_X, V_RY, V_NONE, V_NONE, DPAD(NONE),
            {-1, 9, 8, 0, 3, 1, 2, -1, -1, 4, 5, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 46 */ {BY_ID(0x06A3, 0x040B), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 8, 9, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 47 */ {BY_ID(0x046D, 0xC20A), V_X, V_Y, V_RX, V_RY, DPAD(HAT),
            {5, 8, 2, 4, 3, 1, 0, 6, 7, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 48 */ {BY_ID(0x6666, 0x8801), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 8, 9, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 49 */ {BY_ID(0x12BD, 0xD013), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {7, 8, 6, 4, 3, 1, 0, 5, 2, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 50 */ {BY_ID(0x0F30, 0x1012), V_Y, V_X, V_NONE, V_NONE, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, -1, -1, 4, 6, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 51 */ {BY_ID(0x06A3, 0x5F0D), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 10, -1, 3, 0, 2, 1, 4, 5, 6, 7, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 52 */ {BY_ID(0x1781, 0x0A96), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 3, 2, 1, 5, 0, 4, -1, -1, 6, 7, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 53 */ {BY_ID(0x11FF, 0x3341), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 54 */ {BY_ID(0x0925, 0x8866), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 8, 9, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 55 */ {BY_ID(0x2185, 0x0102), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 56 */ {BY_ID(0x11FF, 0x3340), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 15, 8, 0, 3, 1, 2, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 57 */ {BY_ID(0x044F, 0xB315), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 1, 2, 0, 4, 6, 5, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 58 */ {BY_ID(0x06A3, 0xFF0C), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 11, 10, 1, 0, 3, 2, 4, 5, 6, 7, 8, 9}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 59 */ {BY_ID(0x05E3, 0x0596), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {8, -1, 9, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 60 */ {BY_ID(0x0E8F, 0x0041), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {4, 8, 5, 2, 3, 1, 0, 6, 7, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 61 */ {BY_ID(0x2222, 0x0060), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 62 */ {BY_ID(0x07B5, 0x0213), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, -1, -1, 3, 1, 2, 0, 4, 6, 5, 7, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 63 */ {BY_ID(0x044F, 0xD001), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 3, 1, 2, 0, 4, 6, 5, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 64 */ {BY_ID(0x044F, 0xD003), V_X, V_Y, V_Z, V_RZ, DPAD(HAT),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, -1, -1, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 65 */ {BY_ID(0x0810, 0x0001), V_X, V_Y, V_RX, V_Z, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 66 */ {BY_ID(0x06F7, 0x0001), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 8, 2, 4, 3, 1, 0, -1, -1, -1, -1, 9, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 67 */ {BY_ID(0x1A34, 0x0806), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 2, 1, 0, 4, 5, 6, 7, 10, 5}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 68 */ {BY_ID(0x11C0, 0x5044), V_X, V_Y, V_RX, V_Z, DPAD(NONE),
            {13, 14, 12, 4, 3, 1, 0, 5, 2, 7, 9, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 69 */ {BY_ID(0x05B8, 0x1004), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 9, 8, -1, -1, -1, -1, 4, 5, 6, 7, 10, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 70 */ {BY_ID(0x25F0, 0xC121), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 71 */ {BY_ID(0x0010, 0x0082), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {12, 9, 8, 3, 0, 2, 1, 5, 4, 7, 6, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 72 */ {BY_ID(0x081F, 0xE401), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 9, 8, 0, 3, 1, 2, 4, 5, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 73 */ {BY_ID(0x046D, 0xC21A), V_X, V_Y, V_NONE, V_NONE, DPAD(NONE),
            {-1, 9, 8, 3, 0, 2, 1, 4, 5, 6, 7, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 74 */ {BY_ID(0x0583, 0xB031), V_X, V_Y, V_Z, V_RX, DPAD(NONE),
            {-1, 9, 8, 3, 2, 1, 0, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 75 */ {BY_ID(0x0926, 0x2526), V_X, V_Y, V_Z, V_RX, DPAD_BUTTONS(12, 14, 15, 13),
            {-1, 8, 9, 0, 3, 1, 2, 6, 7, 4, 5, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 76 */ {BY_ID(0x00FF, 0x01CB), V_X, V_Y, V_NONE, V_NONE, DPAD(HAT),
            {8, 7, 6, 3, 2, 1, 0, 4, 5, -1, -1, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 77 */ {BY_ID(0x25F0, 0x83C3), V_X, V_Y, V_Z, V_RX, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 78 */ {BY_ID(0x0079, 0x0002), V_X, V_Y, V_Z, V_RY, DPAD(HAT),
            {-1, 9, 8, 0, 3, 1, 2, 4, 5, 6, 7, 10, 11}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
    /* 79 */ {BY_ID(0x1235, 0xAB12), V_NONE, V_NONE, V_NONE, V_NONE, DPAD(XY),
            {-1, 7, 6, 0, 3, 1, 2, -1, -1, 4, 5, -1, -1}, V_NONE, V_NONE, RUMBLE_UNKNOWN},
};

#undef BY_NAME
#undef BY_ID
#undef V_NONE
#undef V_X
#undef V_Y
#undef V_Z
#undef V_RX
#undef V_RY
#undef V_RZ
#undef DPAD
#undef DPAD_BUTTONS
#undef RUMBLE_UNKNOWN
#undef RUMBLE_LEFT_STRONG
#undef RUMBLE_RIGHT_STRONG

// Ties the table to its numbered rows 0 to 79, so adding or removing one without changing this
// count stops the build. It counts rows only. A button map with too many entries fails to compile,
// but one that is too short is filled up with 0, which reads as button 0 and not as "none", so a
// new row needs its entries counted by hand.
static_assert(sizeof(joystick_db) / sizeof(*joystick_db) == 80);

// Decides the name half of a match; the ids and the version are left to joydb_lookup(). The
// comparison is exact, with case and spaces counting and no partial matches, so a name has to be
// entered just as the system reports it.
bool name_matches(const JoystickDesc &desc, const char *name)
{
    // This has to come before the null test below, or a device that reports no name could not be
    // found by its ids either.
    if (desc.ignore_name) {
        return true;
    }
    // From here on the row demands a name, and strcmp() must not be given a null pointer.
    if (!name) {
        return false;
    }
    // Either name is enough. For "Sony PLAYSTATION(R)3 Controller" row 2 fails on its first name
    // and matches on its second, so one row can serve a device that is named differently from
    // place to place.
    for (const char *candidate : desc.names) {
        // The unused second name of a row is null and is skipped before strcmp() can read it.
        if (candidate && std::strcmp(candidate, name) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Answers a pointer into the constant table, so the caller must not free it and may keep it as
// long as it likes. For ids 0x054C and 0x09CC without a name, rows 0 to 2 fail on the name, row 3
// fails on product id 0x05C4, and row 4 is the answer.
const JoystickDesc *joydb_lookup(uint16_t vendor_id, uint16_t product_id, uint32_t dev_version,
                                 const char *name)
{
    // Rows are tried from the top, and the name rows stand first. A device that bears one of their
    // names gets that row even when its ids appear further down, and of two rows with the same ids
    // the lower one would never be reached.
    for (const JoystickDesc &desc : joystick_db) {
        // All three parts must hold. A part that a row does not care about is switched off by its
        // flag or, for the version, by a zero mask, so the same test serves both kinds of row.
        if (name_matches(desc, name)
            && (desc.ignore_vid_pid
                || (desc.vendor_id == vendor_id && desc.product_id == product_id))
            && (dev_version & desc.version_mask) == desc.dev_version) {
            return &desc;
        }
    }
    // Null means an unknown device, not an error; the caller then has to do with what the device
    // says about itself.
    return nullptr;
}
