// labels: unit
#include <gtest/gtest.h>

#include <quarn/memory.h>

#include "input_fakes.h"
#include "scoped_env.h"

using namespace input_fakes;

namespace {

// The range includes both ends: 1 to 14 is fourteen buttons, and a first above the last, such as 8
// to 7, is none.
HIDP_BUTTON_CAPS buttons(USAGE page, USAGE first, USAGE last)
{
    HIDP_BUTTON_CAPS caps{};
    caps.UsagePage = page;
    caps.IsRange = TRUE;
    caps.Range.UsageMin = first;
    caps.Range.UsageMax = last;
    return caps;
}

// IsRange stays FALSE from the zeroed struct, so NotRange is the half of the union in use. The
// limits are signed, so an unsigned 16-bit maximum of 65535 can turn up as -1.
HIDP_VALUE_CAPS value(USAGE usage, LONG min, LONG max, USHORT bits)
{
    HIDP_VALUE_CAPS caps{};
    caps.UsagePage = 1;
    caps.NotRange.Usage = usage;
    caps.LogicalMin = min;
    caps.LogicalMax = max;
    caps.BitSize = bits;
    return caps;
}

constexpr USAGE X = 0x30, Y = 0x31, Z = 0x32, RZ = 0x35, HAT = 0x39;

// Builds the key of HidDevice::values with page 1 in the upper half: X gives 0x10030, the number
// fake_usage_value computes from the page and usage it is asked for.
uint32_t generic(USAGE usage)
{
    return 0x10000u | usage;
}

// A pad of the given model: 14 buttons, four 8-bit axes and a hat switch.
HidDevice pad(uintptr_t handle, uint16_t vendor, uint16_t product, const char *path)
{
    HidDevice device;
    device.handle = handle;
    device.vendor = vendor;
    device.product = product;
    device.path = path;
    device.product_name = L"Wireless Controller";
    device.button_caps = {buttons(9, 1, 14)};
    device.value_caps = {value(X, 0, 255, 8), value(Y, 0, 255, 8), value(Z, 0, 255, 8),
                         value(RZ, 0, 255, 8), value(HAT, 0, 7, 4)};
    return device;
}

// The order is right before left, while sys_input_joystick_rumble takes left first, so a call with
// 0.5 and 1.0 is compared with rumble_report(255, 128).
std::vector<uint8_t> rumble_report(uint8_t right, uint8_t left)
{
    std::vector<uint8_t> report(32, 0);
    report[0] = 0x05;
    report[1] = 0xFF;
    report[4] = right;
    report[5] = left;
    return report;
}

class WindowsHid : public InputLayerTest {
protected:
    void arrive(uintptr_t handle) { send(WM_INPUT_DEVICE_CHANGE, GIDC_ARRIVAL, LPARAM(handle)); }
    void leave(uintptr_t handle) { send(WM_INPUT_DEVICE_CHANGE, GIDC_REMOVAL, LPARAM(handle)); }
    // One raw-input report of a device, with what the device reports.
    std::vector<InputEvent> report(uintptr_t handle, WPARAM code = RIM_INPUT)
    {
        // Set before the message is sent, because fake_raw_input_data copies it into the header
        // while the layer handles the message.
        world_.report_device = handle;
        send(WM_INPUT, code, 0x1234);
        // Events recorded earlier and not yet taken come back too, so the tests empty the list
        // after start() and after each arrival or removal.
        return take_events();
    }
    HidDevice &device(size_t index) { return world_.devices[index]; }
};

// Follows joystick number 0 from one device to a second one of the same model. The steps build on
// each other, since button and stick state carries from report to report.
TEST_F(WindowsHid, AKnownPadArrivesReportsRumblesLeavesAndComesBack)
{
    world_.devices = {pad(0x100, 0x054C, 0x05C4, "\\??\\HID#VID_054C&PID_05C4#7"),
                      pad(0x101, 0x054C, 0x05C4, "\\??\\HID#VID_054C&PID_05C4#8")};
    // A gone device is left out of the list and fails queries, yet keeps its index, so the pad
    // plugged in later has the file FILE_BASE + 1.
    world_.devices[1].gone = true;  // not plugged in yet
    start();
    // Found by the scan at start.
    std::vector<InputEvent> got = take_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].detail, INPUT_JOYSTICK_CONNECTED);
    EXPECT_EQ(got[0].joystick.device, 0);
    ASSERT_EQ(world_.opened_paths.size(), 1u);
    EXPECT_EQ(world_.opened_paths[0], "\\\\?\\HID#VID_054C&PID_05C4#7");
    ASSERT_EQ(world_.writes.size(), 1u);
    EXPECT_EQ(world_.writes[0].file, FILE_BASE);
    // Connecting writes a report with both motors at zero before any rumble is asked for.
    EXPECT_EQ(world_.writes[0].bytes, rumble_report(0, 0));

    SysInputInfo info;
    sys_input_info(&info);
    ASSERT_EQ(info.num_joysticks, 1);
    EXPECT_EQ(info.joysticks[0].can_rumble, 1);
    EXPECT_EQ(info.joysticks[0].num_buttons, 14);
    EXPECT_EQ(info.joysticks[0].num_sticks, 2);
    // Mapped buttons count from 0 while HID button usages count from 1, so 1 here is the button
    // that the reports below send as usage 2.
    EXPECT_EQ(sys_input_joystick_button_mapping(0, INPUT_JOYBUTTON_FACE_DOWN), 1);
    EXPECT_EQ(sys_input_joystick_button_mapping(0, INPUT_JOYBUTTON_HOME), 12);
    char *name = sys_input_joystick_copy_name(0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Wireless Controller");
    mem_free(name);

    // Reports: a button, the hat, and both axes of a stick in one report.
    const struct {
        const char *what;
        std::vector<USAGE_AND_PAGE> pressed;
        std::map<uint32_t, ULONG> values;
        InputEventDetail detail;
        int index;
        float x, y;
    } reports[] = {
        {"face-down pressed", {{2, 9}}, {}, INPUT_JOYSTICK_BUTTON_DOWN, 1, 0, 0},
        {"hat up and right", {{2, 9}}, {{generic(HAT), 1}}, INPUT_JOYSTICK_DPAD_CHANGE, 0, 1,
         -1},
        {"hat out of range", {{2, 9}}, {{generic(HAT), 8}}, INPUT_JOYSTICK_DPAD_CHANGE, 0, 0, 0},
        {"left stick right and down", {{2, 9}}, {{generic(X), 255}, {generic(Y), 255}},
         INPUT_JOYSTICK_STICK_CHANGE, 0, 1, 1},
        {"right stick right", {{2, 9}}, {{generic(X), 255}, {generic(Y), 255}, {generic(Z), 255}},
         INPUT_JOYSTICK_STICK_CHANGE, 1, 1, 0},
        {"face-down released", {}, {}, INPUT_JOYSTICK_BUTTON_UP, 1, 0, 0},
    };
    // Each row is compared with the state the rows before it left, so their order matters. Button
    // 2 stays pressed until the last row and gives no further event. A hat value of 1 is one step
    // clockwise from up, giving 1 and -1; 8 lies past the maximum of 7 and gives 0 and 0. A raw
    // 255 on a 0 to 255 axis gives 1, and the right stick's y stays 0 because RZ is not reported.
    for (const auto &r : reports) {
        device(0).pressed = r.pressed;
        device(0).values = r.values;
        got = report(0x100);
        // Values missing from the report leave their inputs alone.
        ASSERT_EQ(got.size(), 1u) << r.what;
        EXPECT_EQ(got[0].detail, r.detail) << r.what;
        EXPECT_EQ(got[0].joystick.device, 0) << r.what;
        if (r.detail != INPUT_JOYSTICK_DPAD_CHANGE) {
            EXPECT_EQ(got[0].joystick.index, r.index) << r.what;
        }
        if (r.detail == INPUT_JOYSTICK_STICK_CHANGE || r.detail == INPUT_JOYSTICK_DPAD_CHANGE) {
            EXPECT_FLOAT_EQ(got[0].joystick.x, r.x) << r.what;
            EXPECT_FLOAT_EQ(got[0].joystick.y, r.y) << r.what;
        }
    }

    // Reports of another window's focus count only while unfocused joysticks
    // are enabled.
    device(0).pressed = {{3, 9}};
    // Button 3 is held in both sink reports. The ignored one must leave the stored state alone as
    // well, or the second would find nothing changed and give no event.
    sys_input_enable_unfocused_joystick(0);
    EXPECT_TRUE(report(0x100, RIM_INPUTSINK).empty());
    sys_input_enable_unfocused_joystick(1);
    EXPECT_EQ(report(0x100, RIM_INPUTSINK).size(), 1u);
    EXPECT_TRUE(report(0x999).empty());  // a device nobody knows

    world_.writes.clear();
    sys_input_joystick_rumble(0, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(world_.writes.size(), 1u);
    // Strengths scale to 0 to 255 and are rounded: 0.5 gives 127.5, hence 128 for the left motor.
    EXPECT_EQ(world_.writes[0].bytes, rumble_report(255, 128));

    // Removal keeps the number; the same model coming back takes it again,
    // with its file reopened, so that rumble reaches it.
    leave(0x100);
    got = take_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].detail, INPUT_JOYSTICK_DISCONNECTED);
    EXPECT_EQ(world_.closed_files, std::vector<uintptr_t>{FILE_BASE});
    EXPECT_EQ(sys_input_joystick_copy_name(0), nullptr);
    world_.writes.clear();
    sys_input_joystick_rumble(0, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(world_.writes.empty());

    // Both flags change before the arrival is sent, because handling it queries the new handle and
    // fake_device_info refuses a device that is gone.
    device(0).gone = true;
    device(1).gone = false;
    arrive(0x101);
    got = take_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].detail, INPUT_JOYSTICK_CONNECTED);
    EXPECT_EQ(got[0].joystick.device, 0);
    ASSERT_EQ(world_.opened_paths.size(), 2u);
    EXPECT_EQ(world_.opened_paths[1], "\\\\?\\HID#VID_054C&PID_05C4#8");
    sys_input_joystick_rumble(0, 0.0f, 1.0f, 1.0f);
    // The first write is the zero report of the new connection, the second the rumble just asked
    // for.
    ASSERT_EQ(world_.writes.size(), 2u);
    EXPECT_EQ(world_.writes[0].file, FILE_BASE + 1);
    EXPECT_EQ(world_.writes[0].bytes, rumble_report(0, 0));
    EXPECT_EQ(world_.writes[1].bytes, rumble_report(255, 0));
    // Its reports arrive under the new handle (read with the record's
    // descriptor, the first pad's).
    device(0).pressed = {};
    // Preparsed data in the fakes is a device index, still 0 for this record, so the state comes
    // from devices[0] although the handle is 0x101. Button 3 counted as held across the removal,
    // which is why its absence makes an event.
    EXPECT_EQ(report(0x101).size(), 1u);  // button 3 let go
    sys_input_info(&info);
    EXPECT_EQ(info.num_joysticks, 1);

    // A second arrival of a device already connected changes nothing.
    arrive(0x101);
    EXPECT_TRUE(take_events().empty());
}

// Numbers follow the order of the device list with ignored devices skipped, so the sixth device
// becomes joystick 3. The rows of `cases` stand in the same order as the devices.
TEST_F(WindowsHid, DevicesAreNumberedOpenedAndRumbledByModel)
{
    world_.devices = {
        pad(0x200, 0x054C, 0x09CC, "\\??\\HID#VID_054C&PID_09CC#1"),
        pad(0x201, 0x1A34, 0x0836, "\\??\\HID#VID_1A34&PID_0836#1"),
        pad(0x202, 0x1A34, 0x0836, "\\??\\HID#VID_1A34&PID_0836#2"),
        pad(0x203, 0x045E, 0x028E, "\\??\\HID#VID_045E&PID_028E&IG_00#1"),
        pad(0x204, 0x1234, 0x5678, "\\??\\HID#VID_1234&PID_5678#1"),
        pad(0x205, 0x1111, 0x2222, "\\??\\HID#VID_1111&PID_2222#1"),
    };
    world_.devices[4].usage = 6;  // a keyboard
    // With no open file there is nothing to ask for the product name, but reports still arrive
    // through the window's messages.
    world_.devices[5].open_fails = true;
    start();
    const struct {
        const char *what;
        int connected_as;  // -1: ignored
        int can_rumble;
        const char *name;
    } cases[] = {
        {"the newer model takes the rumble report too", 0, 1, "Wireless Controller"},
        {"another model", 1, 0, "Wireless Controller"},
        {"a second pad of that model", 2, 0, "Wireless Controller"},
        {"an XInput controller", -1, 0, nullptr},
        {"a keyboard", -1, 0, nullptr},
        {"a pad whose file does not open", 3, 0, nullptr},
    };
    std::vector<InputEvent> got = take_events();
    size_t next = 0;
    SysInputInfo info;
    sys_input_info(&info);
    ASSERT_EQ(info.num_joysticks, 4);
    for (const auto &c : cases) {
        // Ignored devices have no event to look for. That they made none is shown by the joystick
        // count above and by `next` reaching the end of the events below.
        if (c.connected_as < 0) {
            continue;
        }
        ASSERT_LT(next, got.size()) << c.what;
        EXPECT_EQ(got[next].detail, INPUT_JOYSTICK_CONNECTED) << c.what;
        EXPECT_EQ(got[next].joystick.device, c.connected_as) << c.what;
        next++;
        EXPECT_EQ(info.joysticks[c.connected_as].can_rumble, c.can_rumble) << c.what;
        char *name = sys_input_joystick_copy_name(c.connected_as);
        if (c.name) {
            EXPECT_STREQ(name, c.name) << c.what;
        } else {
            EXPECT_EQ(name, nullptr) << c.what;
        }
        mem_free(name);
        // Used for input all the same.
        EXPECT_EQ(info.joysticks[c.connected_as].num_sticks, 2) << c.what;
    }
    EXPECT_EQ(next, got.size());

    // Only the Sony pads are sent the rumble report; every pad gets a time.
    world_.writes.clear();
    // Fixes the start of the one-second rumble at 5.0, so it ends at 6.0: the update at 5.0 writes
    // nothing and the one at exactly 6.0 writes the zero report.
    scripted_now = 5.0;
    for (int joystick = 0; joystick < 4; joystick++) {
        sys_input_joystick_rumble(joystick, 1.0f, 0.0f, 1.0f);
    }
    ASSERT_EQ(world_.writes.size(), 1u);
    EXPECT_EQ(world_.writes[0].file, FILE_BASE);
    EXPECT_EQ(world_.writes[0].bytes, rumble_report(0, 255));
    world_.writes.clear();
    sys_input_update();
    EXPECT_TRUE(world_.writes.empty());
    scripted_now = 6.0;
    sys_input_update();
    ASSERT_EQ(world_.writes.size(), 1u);
    EXPECT_EQ(world_.writes[0].bytes, rumble_report(0, 0));
}

TEST_F(WindowsHid, ReportValuesAreCutToTheirWidthAndSigned)
{
    HidDevice device = pad(0x300, 0x4444, 0x0001, "\\??\\HID#VID_4444&PID_0001#1");
    device.button_caps = {buttons(9, 1, 4), buttons(9, 8, 7)};  // the second range is empty
    // X signed in 8 bits; Y whose maximum was read as a negative number.
    device.value_caps = {value(X, -128, 127, 8), value(Y, 0, -1, 16)};
    // The world holds a copy, so later changes go to world_.devices[0] and not to the local
    // device.
    world_.devices = {device};
    start();
    take_events();

    const struct {
        const char *what;
        std::vector<USAGE_AND_PAGE> pressed;
        bool overflow;
        std::map<uint32_t, ULONG> values;
        std::vector<InputEventDetail> details;
        float x, y;
    } reports[] = {
        {"top bit set is negative", {}, false, {{generic(X), 0x80}},
         {INPUT_JOYSTICK_STICK_CHANGE}, -1, 0},
        {"bits above the width are dropped", {}, false, {{generic(X), 0x17F}},
         {INPUT_JOYSTICK_STICK_CHANGE}, 1, 0},
        {"sixteen bits unsigned", {}, false, {{generic(X), 0x7F}, {generic(Y), 0xFFFF}},
         {INPUT_JOYSTICK_STICK_CHANGE}, 1, 1},
        {"too many pressed: all pressed", {}, true, {{generic(X), 0x7F}, {generic(Y), 0xFFFF}},
         {INPUT_JOYSTICK_BUTTON_DOWN, INPUT_JOYSTICK_BUTTON_DOWN, INPUT_JOYSTICK_BUTTON_DOWN,
          INPUT_JOYSTICK_BUTTON_DOWN},
         0, 0},
        {"all released", {}, false, {{generic(X), 0x7F}, {generic(Y), 0xFFFF}},
         {INPUT_JOYSTICK_BUTTON_UP, INPUT_JOYSTICK_BUTTON_UP, INPUT_JOYSTICK_BUTTON_UP,
          INPUT_JOYSTICK_BUTTON_UP},
         0, 0},
    };
    // In 8 bits 0x80 is -128, the minimum, giving -1. 0x17F keeps its low 8 bits, 0x7F or 127,
    // giving 1. Y's maximum of -1 in 16 bits means 65535, so 0xFFFF gives 1. The last two rows
    // repeat those axis values, so only the buttons make events.
    for (const auto &r : reports) {
        world_.devices[0].pressed = r.pressed;
        world_.devices[0].pressed_overflow = r.overflow;
        world_.devices[0].values = r.values;
        const std::vector<InputEvent> got = report(0x300);
        ASSERT_EQ(got.size(), r.details.size()) << r.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].detail, r.details[i]) << r.what;
            if (got[i].detail == INPUT_JOYSTICK_STICK_CHANGE) {
                EXPECT_FLOAT_EQ(got[i].joystick.x, r.x) << r.what;
                EXPECT_FLOAT_EQ(got[i].joystick.y, r.y) << r.what;
            } else {
                EXPECT_EQ(got[i].joystick.index, int(i)) << r.what;
            }
        }
    }
    SysInputInfo info;
    sys_input_info(&info);
    EXPECT_EQ(info.joysticks[0].num_buttons, 4);
}

// Covers widths for which 1 << bits cannot be computed in 32 bits. A maximum of -1 read as
// unsigned 32 bits is 0xFFFFFFFF, more than an int holds, so 0x7FFFFFFF takes its place as the
// top.
TEST_F(WindowsHid, AnUnsignedMaximumWiderThanAnIntIsTheIntsLargest)
{
    HidDevice device = pad(0x300, 0x4444, 0x0001, "\\??\\HID#VID_4444&PID_0001#1");
    // Unsigned axes whose maximum was read as a negative number, in fields of
    // 32 and 64 bits: their range runs from 0 to the int's largest.
    device.value_caps = {value(X, 0, -1, 32), value(Y, 0, -1, 64)};
    world_.devices = {device};
    start();
    take_events();

    const struct {
        const char *what;
        ULONG raw;
        float position;
    } reports[] = {
        {"the int's largest is the top", 0x7FFFFFFF, 1},
        {"zero is the bottom", 0, -1},
    };
    // Both axes change in one event. The zero is listed outright, since an axis missing from the
    // report would keep its position of 1 from the row before.
    for (const auto &r : reports) {
        world_.devices[0].values = {{generic(X), r.raw}, {generic(Y), r.raw}};
        const std::vector<InputEvent> got = report(0x300);
        ASSERT_EQ(got.size(), 1u) << r.what;
        EXPECT_EQ(got[0].detail, INPUT_JOYSTICK_STICK_CHANGE) << r.what;
        EXPECT_FLOAT_EQ(got[0].joystick.x, r.position) << r.what;
        EXPECT_FLOAT_EQ(got[0].joystick.y, r.position) << r.what;
    }
}

TEST_F(WindowsHid, TheWindowRegistersForJoysticksWhileRawInputIsOn)
{
    world_.devices = {pad(0x400, 0x4444, 0x0002, "\\??\\HID#VID_4444&PID_0002#1")};
    world_.devices[0].gone = true;
    start();
    ASSERT_EQ(world_.registrations.size(), 2u);
    // Usages 4 and 5 of page 1 are the HID joystick and gamepad. RIDEV_INPUTSINK delivers reports
    // without focus and needs a target window; RIDEV_DEVNOTIFY brings the arrival and removal
    // messages.
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(world_.registrations[i].usUsagePage, 1);
        EXPECT_EQ(world_.registrations[i].usUsage, 4 + i);
        EXPECT_EQ(world_.registrations[i].dwFlags, DWORD(RIDEV_INPUTSINK | RIDEV_DEVNOTIFY));
        EXPECT_EQ(world_.registrations[i].hwndTarget, window_);
    }
    // The destruction messages pass through the window procedure to the layer before this returns,
    // so the changed registrations can be checked at once.
    DestroyWindow(window_);
    window_ = nullptr;
    ASSERT_EQ(world_.registrations.size(), 2u);
    // Windows accepts RIDEV_REMOVE only with a null target window.
    for (const RAWINPUTDEVICE &registration : world_.registrations) {
        EXPECT_EQ(registration.dwFlags, DWORD(RIDEV_REMOVE));
        EXPECT_EQ(registration.hwndTarget, nullptr);
    }
    sys_input_cleanup();
    started_ = false;

    // Switched off: no registration, and arrivals pass unnoticed; XInput
    // controllers' HID side is then used like any pad.
    ScopedEnv env("QUARN_WINDOWS_USE_RAWINPUT", "0");
    // The list keeps the last call's entries until another call replaces them, so it is emptied
    // here to show that no new call is made.
    world_.registrations.clear();
    // The pad answers queries from here on, so the missing event is due to the setting and not to
    // the device. The final check covers the start as well as the arrival.
    world_.devices[0].gone = false;
    start();
    EXPECT_TRUE(world_.registrations.empty());
    arrive(0x400);
    EXPECT_TRUE(take_events().empty());
}

// The numbering test ignores a pad with these ids and an IG_ path; here the setting lets it
// connect. The variable is in place before start(), whose scan already finds the pad.
TEST_F(WindowsHid, WithoutXInputItsControllersArriveAsHidDevices)
{
    ScopedEnv env("QUARN_WINDOWS_USE_XINPUT", "0");
    world_.devices = {pad(0x500, 0x045E, 0x028E, "\\??\\HID#VID_045E&PID_028E&IG_00#1")};
    start();
    const std::vector<InputEvent> got = take_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].detail, INPUT_JOYSTICK_CONNECTED);
}

}  // namespace
