// labels: unit
#include "sysdep/misc/joystick-hid.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joystick_hid_test {

namespace {

// Feeds raw input values to HID joystick objects and compares the events that reach a callback
// with the expected ones. A usage is packed as page << 16 | number, so button 12 is 0x9000C, and
// report() splits it again for hidjoy_handle_input. A Device holds the description, create() turns
// it into an object, and the fixture's make() stores that object in handle_ and registers
// record(), which appends to the shared list events. SetUp empties the list and TearDown destroys
// handle_, so a test that makes several objects has to release the earlier ones itself.
constexpr uint32_t button_usage(int n)
{
    return 0x90000u | uint32_t(n);
}

// Page 1 goes in the high half: generic(USAGE_HAT) is 0x10039, which report() splits into page 1
// and usage 0x39.
constexpr uint32_t generic(int usage)
{
    return 0x10000u | uint32_t(usage);
}

constexpr int USAGE_X = 0x30, USAGE_Y = 0x31, USAGE_Z = 0x32, USAGE_RX = 0x33,
              USAGE_RY = 0x34, USAGE_RZ = 0x35, USAGE_HAT = 0x39;

// The callback receives nothing but the event, so what it records has to live outside the fixture.
std::vector<InputEvent> events;

// Stores a copy, so the tests can look at the event after the callback has returned.
void record(const InputEvent *event)
{
    events.push_back(*event);
}

// A device description built up by a test; ids default to none in the table.
struct Device {
    uint16_t vendor_id = 0x7777, product_id = 0x0001;
    const char *name = "Test Pad";
    const char *serial = nullptr;
    std::vector<uint32_t> buttons;
    // Each entry is a packed usage followed by its logical minimum and maximum.
    std::vector<HIDJoystickValueInfo> values;

    // The info struct borrows the strings and vectors of this Device. The caller owns the returned
    // object and must pass it to hidjoy_destroy.
    HIDJoystickHandle *create() const
    {
        HIDJoystickInfo info;
        // Zeroed first, so that a field not filled in below reads as zero or null.
        std::memset(&info, 0, sizeof(info));
        info.vendor_id = vendor_id;
        info.product_id = product_id;
        info.dev_version = 0x0100;
        info.name = name;
        info.serial = serial;
        info.num_buttons = int(buttons.size());
        info.buttons = buttons.data();
        info.num_values = int(values.size());
        info.values = values.data();
        return hidjoy_create(&info);
    }
};

class HidJoystickTest : public testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // handle_ is null here if a test did not call make() or reset the pointer; hidjoy_destroy
    // accepts that.
    void TearDown() override { hidjoy_destroy(handle_); }

    // Replaces handle_ without destroying an earlier object, so a second call in one test needs a
    // destroy first. The number given here comes back as joystick.device in the events.
    HIDJoystickHandle *make(const Device &device, int number = 2)
    {
        handle_ = device.create();
        // A failed creation skips the callback and returns null, which leaves the judgement to the
        // test.
        if (handle_) {
            hidjoy_set_event_callback(handle_, record, number);
        }
        return handle_;
    }

    // One report: the changed inputs, then the flush; answers what was sent.
    std::vector<InputEvent> report(double timestamp,
                                   std::initializer_list<std::pair<uint32_t, int>> changes)
    {
        // Cleared before the inputs, not before the flush, so events sent directly by
        // hidjoy_handle_input are part of the answer too.
        events.clear();
        for (const auto &[usage, value] : changes) {
            hidjoy_handle_input(handle_, timestamp, int(usage >> 16), int(usage & 0xFFFF), value);
        }
        // Stick changes are held until a flush or an input with another time; without this call
        // they would be missing from the answer.
        hidjoy_flush_events(handle_);
        return events;
    }

    HIDJoystickHandle *handle_ = nullptr;
};

Device pad_with_hat()
{
    Device device;
    // Numbering by order of arrival would give usage 12 the index 0; the tests expect 11.
    for (int n : {12, 3, 1, 7, 2, 9, 4, 11, 5, 6, 10, 8}) {  // reported in any order
        device.buttons.push_back(button_usage(n));
    }
    // The hat range 0 to 7 gives exactly eight positions, which is what makes it count as a d-pad.
    device.values = {{generic(USAGE_X), 0, 255}, {generic(USAGE_Y), 0, 255},
                     {generic(USAGE_HAT), 0, 7}};
    return device;
}

TEST_F(HidJoystickTest, ButtonsAreNumberedInUsageOrderWithoutNamesOutsideTheTable)
{
    ASSERT_NE(make(pad_with_hat()), nullptr);
    EXPECT_EQ(hidjoy_num_buttons(handle_), 12);
    EXPECT_EQ(hidjoy_num_sticks(handle_), 1);
    // The ids of this pad are not in the table, so no name has a button behind it.
    for (int name = 0; name < INPUT_JOYBUTTON__NUM; name++) {
        EXPECT_EQ(hidjoy_button_mapping(handle_, name), -1) << name;
    }
    // One past the last name: the lookup has to refuse it instead of reading beyond its range.
    EXPECT_EQ(hidjoy_button_mapping(handle_, INPUT_JOYBUTTON__NUM), -1);

    const auto sent = report(1.0, {{button_usage(1), 1}, {button_usage(12), 1}});
    // ASSERT rather than EXPECT, because the lines below index into the list.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, INPUT_EVENT_JOYSTICK);
    EXPECT_EQ(sent[0].detail, INPUT_JOYSTICK_BUTTON_DOWN);
    EXPECT_EQ(sent[0].joystick.device, 2);
    EXPECT_EQ(sent[0].joystick.index, 0);
    EXPECT_EQ(sent[0].timestamp, 1.0);
    // The index is the usage less one while the usages have no gaps: 1 gives 0 and 12 gives 11.
    EXPECT_EQ(sent[1].joystick.index, 11);
    EXPECT_EQ(report(2.0, {{button_usage(12), 0}})[0].detail, INPUT_JOYSTICK_BUTTON_UP);
}

TEST_F(HidJoystickTest, HatDrivesTheDpad)
{
    make(pad_with_hat());
    // The steps share one object, so each result depends on the position left by the step before.
    // Up is negative y, and the positions run clockwise in eighths: 0 up, 2 right, 4 down, 6 left.
    // The 0 between 8 and -1 moves the d-pad off centre, so that the release by -1 is a change and
    // gives an event.
    const struct {
        int value;
        float x, y;
        bool sent;
    } steps[] = {
        {1, 1, -1, true},   // up and right
        {1, 1, -1, false},  // unchanged: nothing
        {2, 1, 0, true},   {4, 0, 1, true},  {6, -1, 0, true},
        {7, -1, -1, true}, {8, 0, 0, true},  // 8 is outside the hat: all released
        {0, 0, -1, true},  {-1, 0, 0, true},
    };
    for (const auto &step : steps) {
        const auto sent = report(3.0, {{generic(USAGE_HAT), step.value}});
        ASSERT_EQ(sent.size(), step.sent ? 1u : 0u) << step.value;
        if (step.sent) {
            EXPECT_EQ(sent[0].detail, INPUT_JOYSTICK_DPAD_CHANGE);
            EXPECT_EQ(sent[0].joystick.x, step.x) << step.value;
            EXPECT_EQ(sent[0].joystick.y, step.y) << step.value;
        }
    }
}

TEST_F(HidJoystickTest, HatMeasuredFromItsLogicalMinimum)
{
    Device device;
    // 1 to 8 is also eight positions. Value 3 less the minimum 1 is position 2; without the
    // subtraction it would be position 3, down and right, with y 1.
    device.values = {{generic(USAGE_HAT), 1, 8}};
    make(device);
    const auto sent = report(1.0, {{generic(USAGE_HAT), 3}});  // position 2: right
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joystick.x, 1);
    EXPECT_EQ(sent[0].joystick.y, 0);
}

TEST_F(HidJoystickTest, InputsInUseAreThoseTheObjectUnderstands)
{
    Device device = pad_with_hat();
    device.values.push_back({generic(0x36), 0, 255});  // a slider: not used
    device.values.push_back({generic(USAGE_Z), 5, 5});  // no range: not used
    make(device);
    // Button 13 is one beyond the last of the pad, generic(0x90) is a d-pad usage this device
    // lacks, and 0x20030 has the number of X on page 2, which shows that the page is compared as
    // well.
    const struct {
        uint32_t usage;
        int used;
    } cases[] = {
        {button_usage(1), 1},   {button_usage(12), 1},   {button_usage(13), 0},
        {generic(USAGE_X), 1},  {generic(USAGE_HAT), 1}, {generic(0x36), 0},
        {generic(USAGE_Z), 0},  {generic(0x90), 0},      {0x20030, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hidjoy_is_input_used(handle_, int(c.usage >> 16), int(c.usage & 0xFFFF)),
                  c.used)
            << std::hex << c.usage;
    }
}

TEST_F(HidJoystickTest, HatWithoutEightPositionsIsNotADpad)
{
    Device device;
    // 0 to 8 is nine positions, so the hat is dropped altogether and its values give no events.
    device.values = {{generic(USAGE_HAT), 0, 8}};
    make(device);
    EXPECT_EQ(hidjoy_is_input_used(handle_, 1, USAGE_HAT), 0);
    EXPECT_TRUE(report(1.0, {{generic(USAGE_HAT), 2}}).empty());
}

TEST_F(HidJoystickTest, NativeDpadUsagesAreNoButtonsAndSilenceTheHat)
{
    Device device = pad_with_hat();
    for (int usage = 0x90; usage <= 0x93; usage++) {
        // These arrive in the button list but lie on page 1. The button count must stay at 12, and
        // the hat must give way to them.
        device.buttons.push_back(generic(usage));
    }
    make(device);
    EXPECT_EQ(hidjoy_num_buttons(handle_), 12);
    EXPECT_EQ(hidjoy_is_input_used(handle_, 1, 0x92), 1);
    EXPECT_EQ(hidjoy_is_input_used(handle_, 1, USAGE_HAT), 0);

    auto sent = report(1.0, {{generic(0x92), 1}});  // right
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joystick.x, 1);
    EXPECT_EQ(sent[0].joystick.y, 0);
    // Right is still held from the first report, so pressing up gives (1, -1). The repeated right
    // changes nothing and still gives the second event.
    sent = report(2.0, {{generic(0x90), 1}, {generic(0x92), 1}});  // every report is sent
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].joystick.x, 1);
    EXPECT_EQ(sent[1].joystick.y, -1);
    EXPECT_TRUE(report(3.0, {{generic(USAGE_HAT), 4}}).empty());
}

TEST_F(HidJoystickTest, OnlyTheFirst64ButtonsAreKept)
{
    Device device;
    // Counting down makes usages 70 to 65 arrive first. That they are the ones dropped shows that
    // the limit applies to the sorted list, not to the order of arrival.
    for (int n = 70; n >= 1; n--) {
        device.buttons.push_back(button_usage(n));
    }
    make(device);
    EXPECT_EQ(hidjoy_num_buttons(handle_), 64);
    EXPECT_EQ(hidjoy_is_input_used(handle_, 9, 64), 1);
    EXPECT_EQ(hidjoy_is_input_used(handle_, 9, 65), 0);
    EXPECT_EQ(report(1.0, {{button_usage(64), 1}})[0].joystick.index, 63);
    EXPECT_TRUE(report(1.0, {{button_usage(65), 1}}).empty());
}

TEST_F(HidJoystickTest, StickLayoutFollowsTheAxesPresent)
{
    // Z pairs with RX or RZ to form stick 1 when RX and RY are not both present. When they are,
    // they take stick 1 and Z and RZ move to stick 2. A lone RZ also lands on stick 2 as y, so the
    // count is 3 with just three axes.
    const struct {
        std::vector<int> axes;
        int num_sticks;
        int axis;  // moved to find where it lands
        int stick;
        int coordinate;
    } cases[] = {
        {{}, 0, USAGE_X, -1, 0},
        {{USAGE_X, USAGE_Y}, 1, USAGE_Y, 0, 1},
        {{USAGE_X, USAGE_Y, USAGE_Z, USAGE_RX}, 2, USAGE_RX, 1, 1},
        {{USAGE_X, USAGE_Y, USAGE_Z, USAGE_RZ}, 2, USAGE_RZ, 1, 1},
        {{USAGE_X, USAGE_Y, USAGE_RX, USAGE_RY}, 2, USAGE_RX, 1, 0},
        {{USAGE_X, USAGE_Y, USAGE_Z, USAGE_RX, USAGE_RY, USAGE_RZ}, 3, USAGE_Z, 2, 0},
        {{USAGE_X, USAGE_Y, USAGE_RZ}, 3, USAGE_RZ, 2, 1},
    };
    for (const auto &c : cases) {
        Device device;
        for (int axis : c.axes) {
            // A range symmetric about zero makes 100 scale to 1.0 and lets the axis that is not
            // moved stay at 0.
            device.values.push_back({generic(axis), -100, 100});
        }
        make(device);
        SCOPED_TRACE(testing::Message() << "case with " << c.axes.size() << " axes");
        EXPECT_EQ(hidjoy_num_sticks(handle_), c.num_sticks);
        const auto sent = report(1.0, {{generic(c.axis), 100}});
        if (c.stick < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].detail, INPUT_JOYSTICK_STICK_CHANGE);
            EXPECT_EQ(sent[0].joystick.index, c.stick);
            // The moved axis must show in the expected coordinate and the other one must stay at
            // rest, which catches swapped axes.
            EXPECT_EQ(c.coordinate == 0 ? sent[0].joystick.x : sent[0].joystick.y, 1.0f);
            EXPECT_EQ(c.coordinate == 0 ? sent[0].joystick.y : sent[0].joystick.x, 0.0f);
        }
        // The next make() overwrites handle_, so the object is released here; the null keeps
        // TearDown from destroying the last one twice.
        hidjoy_destroy(handle_);
        handle_ = nullptr;
    }
}

TEST_F(HidJoystickTest, OneReportGivesOneEventPerStick)
{
    make(pad_with_hat());
    // 0 to 255 scales to -1 to 1, and both axes belong to stick 0, so the two changes merge into
    // one event.
    auto sent = report(5.0, {{generic(USAGE_X), 255}, {generic(USAGE_Y), 0}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joystick.index, 0);
    EXPECT_EQ(sent[0].joystick.x, 1.0f);
    EXPECT_EQ(sent[0].joystick.y, -1.0f);
    EXPECT_EQ(sent[0].timestamp, 5.0);

    // Unchanged values send nothing.
    EXPECT_TRUE(report(6.0, {{generic(USAGE_X), 255}}).empty());

    // A change left pending by a report without flush goes out, with its own
    // time, before a later report changes the stick again.
    events.clear();
    hidjoy_handle_input(handle_, 7.0, 1, USAGE_X, 0);
    // The different time closes the report of 7.0: its event goes out from inside this call, and
    // the Y change waits for the flush.
    hidjoy_handle_input(handle_, 8.0, 1, USAGE_Y, 255);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].timestamp, 7.0);
    EXPECT_EQ(events[0].joystick.x, -1.0f);
    // Y is still at -1 from the first report, because the new value 255 belongs to the later one.
    EXPECT_EQ(events[0].joystick.y, -1.0f);
    events.clear();
    hidjoy_flush_events(handle_);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].timestamp, 8.0);
    EXPECT_EQ(events[0].joystick.y, 1.0f);
    events.clear();
    hidjoy_flush_events(handle_);
    EXPECT_TRUE(events.empty());
}

TEST_F(HidJoystickTest, DualShock4TakesItsLayoutFromTheTable)
{
    Device device;
    device.vendor_id = 0x054C;
    device.product_id = 0x05C4;
    device.name = "Wireless Controller";
    for (int n = 1; n <= 14; n++) {
        device.buttons.push_back(button_usage(n));
    }
    for (int axis : {USAGE_X, USAGE_Y, USAGE_Z, USAGE_RX, USAGE_RY, USAGE_RZ}) {
        device.values.push_back({generic(axis), 0, 255});
    }
    device.values.push_back({generic(USAGE_HAT), 0, 7});
    make(device, 0);
    EXPECT_EQ(hidjoy_vendor_id(handle_), 0x054C);
    EXPECT_EQ(hidjoy_product_id(handle_), 0x05C4);
    EXPECT_EQ(hidjoy_num_buttons(handle_), 14);
    // The same six axes give three sticks when the layout is guessed from the axes; the table
    // entry brings it down to two.
    EXPECT_EQ(hidjoy_num_sticks(handle_), 2);
    // Mappings are button indexes, one less than the usage: FACE_DOWN is usage 2, HOME usage 13.
    EXPECT_EQ(hidjoy_button_mapping(handle_, INPUT_JOYBUTTON_FACE_DOWN), 1);
    EXPECT_EQ(hidjoy_button_mapping(handle_, INPUT_JOYBUTTON_HOME), 12);
    EXPECT_EQ(hidjoy_button_mapping(handle_, INPUT_JOYBUTTON_L2), 6);

    // The right stick is (Z, RZ); RX and RY move nothing.
    auto sent = report(1.0, {{generic(USAGE_Z), 255}, {generic(USAGE_RZ), 0}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joystick.index, 1);
    EXPECT_EQ(sent[0].joystick.x, 1.0f);
    EXPECT_EQ(sent[0].joystick.y, -1.0f);
    EXPECT_TRUE(report(2.0, {{generic(USAGE_RX), 200}, {generic(USAGE_RY), 200}}).empty());
    EXPECT_EQ(report(3.0, {{generic(USAGE_HAT), 0}}).size(), 1u);
}

// Keeps the default ids, which are not in the table, so the name has to find the entry.
Device xbox_pad()
{
    Device device;
    device.name = "Microsoft X-Box 360 pad";
    for (int n = 1; n <= 11; n++) {
        device.buttons.push_back(button_usage(n));
    }
    for (int axis : {USAGE_X, USAGE_Y, USAGE_Z, USAGE_RX, USAGE_RY, USAGE_RZ}) {
        // With this range the scaled value is simply value / 1000, which makes the trigger
        // thresholds easy to read.
        device.values.push_back({generic(axis), -1000, 1000});
    }
    device.values.push_back({generic(USAGE_HAT), 0, 7});
    return device;
}

TEST_F(HidJoystickTest, AnalogueTriggersFromTheTableBecomeButtonsWithHysteresis)
{
    make(xbox_pad());
    // 11 real buttons and two triggers, which are numbered after them as 11 and 12.
    EXPECT_EQ(hidjoy_num_buttons(handle_), 13);
    EXPECT_EQ(hidjoy_button_mapping(handle_, INPUT_JOYBUTTON_L2), 11);
    EXPECT_EQ(hidjoy_button_mapping(handle_, INPUT_JOYBUTTON_R2), 12);
    // Z and RZ serve as triggers, so of the six axes four are left for sticks.
    EXPECT_EQ(hidjoy_num_sticks(handle_), 2);

    // 0.05 does not press and 0.07 does; -0.06 does not release and -0.1 does. In between the
    // state holds, so 0 is silent after the press. Detail 0 stands for no event expected.
    const struct {
        int value;  // f = value / 1000
        InputEventDetail detail;
    } steps[] = {
        {50, InputEventDetail(0)},  {70, INPUT_JOYSTICK_BUTTON_DOWN},
        {0, InputEventDetail(0)},   {-60, InputEventDetail(0)},
        {-100, INPUT_JOYSTICK_BUTTON_UP}, {-1000, InputEventDetail(0)},
    };
    for (const auto &step : steps) {
        const auto sent = report(1.0, {{generic(USAGE_Z), step.value}});
        if (step.detail == 0) {
            EXPECT_TRUE(sent.empty()) << step.value;
        } else {
            ASSERT_EQ(sent.size(), 1u) << step.value;
            EXPECT_EQ(sent[0].detail, step.detail);
            EXPECT_EQ(sent[0].joystick.index, 11);
        }
    }
    const auto sent = report(2.0, {{generic(USAGE_RZ), 1000}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].joystick.index, 12);
}

TEST_F(HidJoystickTest, DpadButtonsFromTheTableAlsoMoveTheDpad)
{
    Device device;
    device.name = "Sony PLAYSTATION(R)3 Controller";
    for (int n = 1; n <= 17; n++) {
        device.buttons.push_back(button_usage(n));
    }
    make(device);
    // Button numbers 4, 6, 7 and 5 are up, down, left and right.
    auto sent = report(1.0, {{button_usage(5), 1}});
    // Usage 5 is button index 4, which is up. The button event comes first and the d-pad event
    // second.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].detail, INPUT_JOYSTICK_BUTTON_DOWN);
    EXPECT_EQ(sent[0].joystick.index, 4);
    EXPECT_EQ(sent[1].detail, INPUT_JOYSTICK_DPAD_CHANGE);
    EXPECT_EQ(sent[1].joystick.x, 0);
    EXPECT_EQ(sent[1].joystick.y, -1);
    sent = report(2.0, {{button_usage(8), 1}});
    ASSERT_EQ(sent.size(), 2u);
    // Usage 8 is index 7, left, and up has not been released, so the two directions combine.
    EXPECT_EQ(sent[1].joystick.x, -1);
    EXPECT_EQ(sent[1].joystick.y, -1);
    // Usage 1 is no direction, so the button event comes alone.
    EXPECT_EQ(report(3.0, {{button_usage(1), 1}}).size(), 1u);
}

TEST_F(HidJoystickTest, ObjectKeepsItsOwnCopiesOfTheStrings)
{
    std::string name = "Some Pad", serial = "0001";
    Device device;
    device.name = name.c_str();
    device.serial = serial.c_str();
    make(device);
    // Had the object kept the pointers it was given, this change would show in the names read
    // below.
    name.assign("overwritten");
    serial.assign("overwritten");
    EXPECT_STREQ(hidjoy_name(handle_), "Some Pad");
    EXPECT_STREQ(hidjoy_serial(handle_), "0001");

    Device anonymous;
    anonymous.name = nullptr;
    // Created directly, because make() would overwrite handle_ and lose the first object. It is
    // therefore destroyed by hand below.
    HIDJoystickHandle *other = anonymous.create();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(hidjoy_name(other), nullptr);
    EXPECT_EQ(hidjoy_serial(other), nullptr);
    hidjoy_destroy(other);
}

TEST_F(HidJoystickTest, NothingIsSentWithoutACallbackAndNullIsHarmless)
{
    // Skipping make() leaves the object without a callback, yet inputs and flush must still run
    // through.
    HIDJoystickHandle *handle = pad_with_hat().create();
    ASSERT_NE(handle, nullptr);
    hidjoy_handle_input(handle, 1.0, 9, 1, 1);
    hidjoy_handle_input(handle, 1.0, 1, USAGE_X, 200);
    hidjoy_flush_events(handle);
    EXPECT_TRUE(events.empty());
    hidjoy_destroy(handle);

    EXPECT_EQ(hidjoy_create(nullptr), nullptr);
    hidjoy_destroy(nullptr);
    EXPECT_EQ(hidjoy_vendor_id(nullptr), 0);
    EXPECT_EQ(hidjoy_product_id(nullptr), 0);
    EXPECT_EQ(hidjoy_name(nullptr), nullptr);
    EXPECT_EQ(hidjoy_serial(nullptr), nullptr);
    EXPECT_EQ(hidjoy_num_buttons(nullptr), 0);
    EXPECT_EQ(hidjoy_num_sticks(nullptr), 0);
    // -1, not 0, because 0 is a valid button index.
    EXPECT_EQ(hidjoy_button_mapping(nullptr, 0), -1);
    EXPECT_EQ(hidjoy_is_input_used(nullptr, 9, 1), 0);
    hidjoy_handle_input(nullptr, 1.0, 9, 1, 1);
    hidjoy_flush_events(nullptr);
}

}  // namespace

}  // namespace joystick_hid_test
