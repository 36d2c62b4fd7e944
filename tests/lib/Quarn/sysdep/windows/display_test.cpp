// labels: unit
// Display devices and video modes through scripted display-settings calls:
// the lists, the desktop mode's place among them, the full-screen choice,
// switching and the frame period.

#include "sysdep/windows/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// fill() turns this into a DEVMODEA. With bits 0 the depth and size stay unreported, and a
// negative refresh leaves the frequency unreported, while refresh 0 is a reported frequency of 0.
struct FakeMode {
    int width, height, bits, refresh;  // refresh < 0: the field is absent
};

// The position in fake_devices is the index the enumeration answers to, and name is the key by
// which the settings calls find the device again, so names within one case must differ.
struct FakeDevice {
    const char *name;
    DWORD flags;
    FakeMode desktop;  // bits 0: the system tells no desktop mode
    std::vector<FakeMode> modes;
};

// One entry per call that reaches fake_change(), in call order, whether or not the call was
// answered with success.
struct ChangeCall {
    std::string device;
    int width, height, refresh;  // 0 x 0: back to the desktop mode
};

std::vector<FakeDevice> fake_devices;
std::vector<ChangeCall> changes;
// Answer given by fake_change() to each call until a test sets another. SetUp() puts success back,
// so a refusal cannot leak into the next test.
LONG change_answer = DISP_CHANGE_SUCCESSFUL;

constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

// Walks fake_devices by index and ends the enumeration with FALSE one past the last entry.
// Detached devices are reported too, so leaving them out is up to the code under test.
BOOL WINAPI fake_enum_devices(LPCSTR, DWORD index, PDISPLAY_DEVICEA info, DWORD)
{
    if (index >= fake_devices.size()) {
        return FALSE;
    }
    std::strncpy(info->DeviceName, fake_devices[index].name, sizeof(info->DeviceName) - 1);
    info->StateFlags = fake_devices[index].flags;
    return TRUE;
}

// dmFields is rebuilt from zero because it tells the reader which members count. A member whose
// flag is missing is not written and keeps whatever the caller had in it.
void fill(const FakeMode &mode, DEVMODEA *info)
{
    info->dmFields = 0;
    if (mode.bits) {
        info->dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        info->dmBitsPerPel = mode.bits;
        info->dmPelsWidth = mode.width;
        info->dmPelsHeight = mode.height;
    }
    if (mode.refresh >= 0) {
        info->dmFields |= DM_DISPLAYFREQUENCY;
        info->dmDisplayFrequency = mode.refresh;
    }
}

// Linear search by exact name; null when no scripted device has it, which fake_enum_settings()
// reports as FALSE.
const FakeDevice *find(LPCSTR name)
{
    for (const FakeDevice &device : fake_devices) {
        if (std::strcmp(device.name, name) == 0) {
            return &device;
        }
    }
    return nullptr;
}

// Answers for the current mode, the registry mode or a list index. The two special values are huge
// DWORDs, so the current mode has to be handled before the bounds check, which would otherwise
// refuse it as an index past the end.
BOOL WINAPI fake_enum_settings(LPCSTR name, DWORD mode, DEVMODEA *info)
{
    const FakeDevice *device = find(name);
    if (!device) {
        return FALSE;
    }
    if (mode == ENUM_CURRENT_SETTINGS) {
        fill(device->desktop, info);
        return device->desktop.bits != 0;
    }
    if (mode == ENUM_REGISTRY_SETTINGS) {
        // No registry mode is ever told, so a desktop mode can come only from the current
        // settings.
        return FALSE;
    }
    if (mode >= device->modes.size()) {
        return FALSE;
    }
    fill(device->modes[mode], info);
    return TRUE;
}

// Records the request before answering, so a refused switch also leaves an entry in changes. A
// null mode is the Windows way to ask for the desktop mode and is stored as 0 x 0.
LONG WINAPI fake_change(LPCSTR name, DEVMODEA *mode, HWND, DWORD flags, LPVOID)
{
    // CDS_FULLSCREEN marks the change as temporary. It is expected on the way back to the desktop
    // as well as on the way into a mode.
    EXPECT_EQ(flags, static_cast<DWORD>(CDS_FULLSCREEN));
    if (mode) {
        changes.push_back({name, static_cast<int>(mode->dmPelsWidth),
                           static_cast<int>(mode->dmPelsHeight),
                           static_cast<int>(mode->dmDisplayFrequency)});
    } else {
        changes.push_back({name, 0, 0, 0});
    }
    return change_answer;
}

// The initializer is positional: the three functions must stand in the order of the members of
// WindowsDisplayCalls.
const WindowsDisplayCalls fake_calls = {fake_enum_devices, fake_enum_settings, fake_change};

// Installs the scripted calls around each test. A test fills fake_devices first and then calls
// display_enumerate(), since the lists are built from what the script holds at that moment.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows_display_set_calls(&fake_calls);
        changes.clear();
        change_answer = DISP_CHANGE_SUCCESSFUL;
    }
    void TearDown() override
    {
        // The lists are freed while the scripted calls and devices are still in place; only then
        // do the calls and the script go.
        display_free_lists();
        windows_display_set_calls(nullptr);
        fake_devices.clear();
    }

    // Puts the whole result into one string: each mode as device:name:WxH@refresh, then each
    // device as [name default]. The default is an index into the common mode list, not into the
    // device's own modes: with one mode on P and one on S, S shows 1.
    std::string describe(void)
    {
        std::string text;
        for (int i = 0; i < display_info()->num_modes; i++) {
            const GraphicsDisplayModeEntry &m = display_info()->modes[i];
            text += std::to_string(m.device) + ":" + m.device_name + ":"
                    + std::to_string(m.width) + "x" + std::to_string(m.height) + "@"
                    + std::to_string(static_cast<int>(m.refresh)) + " ";
        }
        for (int i = 0; i < display_num_devices(); i++) {
            text += "[" + std::string(display_device(i)->name) + " "
                    + std::to_string(display_device(i)->default_mode) + "]";
        }
        return text;
    }
};

// What wine shows on the tier's Xvfb: the current mode is not among the
// listed ones, so it is appended and becomes the default.
const FakeDevice kWineDevice = {"\\\\.\\DISPLAY1", kPrimary, {1280, 720, 32, 0},
    {{640, 480, 32, 60}, {640, 480, 16, 60}, {800, 600, 32, 60}, {800, 600, 16, 60},
     {1024, 768, 32, 60}, {1024, 768, 16, 60}}};

// Each case compares the full description, so order, device numbers and defaults are checked
// together. Only 32-bit modes are listed: wine's six entries give three, and the appended desktop
// mode gets index 3.
TEST_F(DisplayTest, ListsDevicesAndPlacesTheDesktopMode)
{
    struct Case {
        const char *what;
        std::vector<FakeDevice> devices;
        const char *expected;  // null: the enumeration fails
    };
    // Device numbers close up over dropped devices: B has only 16-bit modes, so C becomes device
    // 1. C lists no modes at all but stays, because its 32-bit desktop mode is added as its only
    // one.
    const Case cases[] = {
        {"wine's single device", {kWineDevice},
         "0:\\\\.\\DISPLAY1:640x480@60 0:\\\\.\\DISPLAY1:800x600@60 "
         "0:\\\\.\\DISPLAY1:1024x768@60 0:\\\\.\\DISPLAY1:1280x720@0 [\\\\.\\DISPLAY1 3]"},
        {"desktop among the modes",
         {{"A", kPrimary, {800, 600, 32, 60}, {{640, 480, 32, 60}, {800, 600, 32, 60}}}},
         "0:A:640x480@60 0:A:800x600@60 [A 1]"},
        {"primary enumerated second goes first; a detached device is skipped",
         {{"S", kAttached, {640, 480, 32, 60}, {{640, 480, 32, 60}}},
          {"D", 0, {640, 480, 32, 60}, {{640, 480, 32, 60}}},
          {"P", kPrimary, {800, 600, 32, 75}, {{800, 600, 32, 75}}}},
         "0:P:800x600@75 1:S:640x480@60 [P 0][S 1]"},
        {"no primary: the reserved slot goes",
         {{"S", kAttached, {640, 480, 32, 60}, {{640, 480, 32, 60}}}}, "0:S:640x480@60 [S 0]"},
        {"desktop below 32 bits takes the first 32-bit mode",
         {{"A", kPrimary, {800, 600, 16, 60},
           {{640, 480, 16, 60}, {1024, 768, 32, 70}, {800, 600, 32, 60}}}},
         "0:A:1024x768@70 0:A:800x600@60 [A 0]"},
        {"a device without any usable mode is dropped",
         {{"A", kPrimary, {800, 600, 32, 60}, {{800, 600, 32, 60}}},
          {"B", kAttached, {800, 600, 16, 60}, {{800, 600, 16, 60}}},
          {"C", kAttached, {640, 480, 32, 60}, {}}},
         "0:A:800x600@60 1:C:640x480@60 [A 0][C 1]"},
        {"a frequency the system does not tell is 0",
         {{"A", kPrimary, {800, 600, 32, -1}, {{800, 600, 32, -1}}}}, "0:A:800x600@0 [A 0]"},
        {"the only device without a mode", {{"A", kPrimary, {800, 600, 16, 60}, {}}}, nullptr},
        {"no device attached", {{"A", 0, {800, 600, 32, 60}, {{800, 600, 32, 60}}}}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake_devices = c.devices;
        if (c.expected) {
            ASSERT_TRUE(display_enumerate());
            EXPECT_EQ(display_info()->has_windowed_mode, 1);
            EXPECT_EQ(describe(), c.expected);
        } else {
            EXPECT_FALSE(display_enumerate());
            // A failed enumeration must leave no devices behind.
            EXPECT_EQ(display_num_devices(), 0);
        }
        // The next case enumerates afresh within the same test, so the lists of this one have to
        // go first.
        display_free_lists();
    }
}

// The expected numbers are positions in the list below, where 800x600 stands at 1 to 3 and 640x480
// at 4 and 5. For 75 Hz, 72 is off by 3 and 85 by 10, so mode 2 wins. The result -1 means staying
// on the desktop mode.
TEST_F(DisplayTest, ChoosesTheFullScreenMode)
{
    fake_devices = {{"A", kPrimary, {1280, 720, 32, 60},
                     {{1280, 720, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 72},
                      {800, 600, 32, 85}, {640, 480, 32, 70}, {640, 480, 32, 80},
                      {1280, 721, 32, 75}}}};
    ASSERT_TRUE(display_enumerate());
    struct Case {
        int width, height;
        float refresh;
        bool found;
        int mode;
    };
    const Case cases[] = {
        {800, 600, 75.0f, true, 2},   // 72 is nearer to 75 than 85
        {640, 480, 75.0f, true, 4},   // 70 and 80 tie: the earlier
        {800, 600, 0.0f, true, 3},    // no preference: the highest
        {1280, 720, 0.0f, true, -1},  // the desktop itself: no switch
        {1280, 721, 0.0f, true, -1},  // one line taller still covers it
        {1280, 720, 50.0f, true, 0},  // a preference searches even at the desktop size
        {1280, 721, 60.0f, true, 6},
        {1024, 768, 0.0f, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@"
                     + std::to_string(c.refresh));
        // 99 is no valid result, so a success that does not store a mode shows. When no mode is
        // found the value is left unchecked.
        int mode = 99;
        EXPECT_EQ(display_choose_mode(0, c.width, c.height, c.refresh, &mode), c.found);
        if (c.found) {
            EXPECT_EQ(mode, c.mode);
        }
    }
}

// The common list holds A's modes at 0 and 1 and B's at 2 and 3, so switching to 3 changes the
// device as well. The steps build on each other and their order matters.
TEST_F(DisplayTest, SwitchesModesAndBack)
{
    fake_devices = {{"A", kPrimary, {1280, 720, 32, 60}, {{1280, 720, 32, 60}, {800, 600, 32, 72}}},
                    {"B", kAttached, {1024, 768, 32, 0}, {{1024, 768, 32, 0}, {640, 480, 32, 60}}}};
    ASSERT_TRUE(display_enumerate());
    int n = 0, d = 0;

    // Nothing switched: going back is no call at all.
    EXPECT_TRUE(display_switch_mode(-1));
    EXPECT_TRUE(changes.empty());
    display_frame_period(0, &n, &d);
    // Compared in whole milliseconds, 16 here, so the exact form of the fraction is left open. B's
    // desktop tells refresh 0, and an unknown period comes out as 0/1, which keeps the divisor
    // usable.
    EXPECT_EQ(n * 1000 / d, 1000 / 60);
    display_frame_period(1, &n, &d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 1);

    // -1 is the lowest valid argument and 3 the last mode, so these are the first values outside
    // on either side. Both must be refused before any system call.
    EXPECT_FALSE(display_switch_mode(-2));
    EXPECT_FALSE(display_switch_mode(4));
    EXPECT_TRUE(changes.empty());

    ASSERT_TRUE(display_switch_mode(1));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].device, "A");
    EXPECT_EQ(changes[0].width, 800);
    EXPECT_EQ(changes[0].refresh, 72);
    EXPECT_EQ(display_current_mode, 1);
    display_frame_period(0, &n, &d);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(d, 72);
    // The same mode again changes nothing.
    EXPECT_TRUE(display_switch_mode(1));
    EXPECT_EQ(changes.size(), 1u);

    // A mode of the other device first returns the first one to its desktop.
    ASSERT_TRUE(display_switch_mode(3));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].device, "A");
    EXPECT_EQ(changes[1].width, 0);
    EXPECT_EQ(changes[2].device, "B");
    EXPECT_EQ(changes[2].width, 640);
    EXPECT_EQ(display_current_mode, 3);

    // A refused switch leaves the mode as it was.
    change_answer = DISP_CHANGE_BADMODE;
    // The refused call is recorded too, so the checks after the accepted retry look at the last
    // entry instead of the count.
    EXPECT_FALSE(display_switch_mode(-1));
    EXPECT_EQ(display_current_mode, 3);
    change_answer = DISP_CHANGE_SUCCESSFUL;
    EXPECT_TRUE(display_switch_mode(-1));
    EXPECT_EQ(changes.back().device, "B");
    EXPECT_EQ(changes.back().width, 0);
    EXPECT_EQ(display_current_mode, -1);
}

}  // namespace
