/*
 * Lets tests drive the input layer without hardware: functions with the signatures of the raw
 * input, HID, XInput and file calls answer from one World and record what the layer does with
 * them. InputLayerTest points the global `world` at its own World, and start() installs the table
 * of fakes, initialises the layer and then creates the window. A message sent to that window
 * reaches the layer, whose calls land in the fakes, and the events it reports gather in a global
 * list until take_events() empties it. A test therefore changes the World first, sends a message
 * and then looks at the events and the recorded calls.
 */
#pragma once

// Scripted devices behind the Windows input layer's table of entry points,
// and a hidden window whose procedure hands every message to the layer.

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/input.h>

#include "sysdep/sys-input.h"
#include "sysdep/windows/input.h"
#include "sysdep/windows/window-layer.h"
#include "time-internal.h"

namespace input_fakes {

// Everything the fakes answer from and record; the discovery thread reads
// the pads, so they are read and changed under `lock`.
struct XPad {
    bool present = false;
    // Fails the state query alone; fake_get_capabilities still answers, so a pad can look
    // connected and yet give no state.
    bool state_fails = false;
    XINPUT_CAPABILITIES caps{};
    XINPUT_STATE state{};
};

struct HidDevice {
    // Looked up by find_device, which returns the first match, so handles have to differ within a
    // world.
    uintptr_t handle = 0;
    uint16_t vendor = 0x7777, product = 0x0001;
    uint16_t usage = 5;                 // top-level collection on page 1
    std::string path = "\\??\\HID#VID_7777&PID_0001#1";
    std::wstring product_name = L"Test Pad";
    bool open_fails = false;
    // The device also drops out of the device list, but its file can still be opened and its
    // reports still read.
    bool gone = false;  // information queries fail
    std::vector<HIDP_BUTTON_CAPS> button_caps;
    std::vector<HIDP_VALUE_CAPS> value_caps;
    // The report the next raw-input message carries.
    std::vector<USAGE_AND_PAGE> pressed;
    // Reports a buffer that is too small however few entries `pressed` holds.
    bool pressed_overflow = false;
    std::map<uint32_t, ULONG> values;  // page << 16 | usage → raw value
};

struct Write {
    uintptr_t file;
    std::vector<uint8_t> bytes;
};

// Only the XInput fakes take `lock`; the others use their fields without it.
struct World {
    std::mutex lock;
    XPad pads[4];
    std::vector<XINPUT_VIBRATION> vibrations;  // by user, appended in order
    std::vector<int> vibration_users;
    // A device's index is its identity: file handles and preparsed data are made from it. Use
    // `gone` to unplug a device, because erasing one would shift the others under handles already
    // given out.
    std::vector<HidDevice> devices;
    std::vector<std::string> opened_paths;
    std::vector<uintptr_t> closed_files;
    std::vector<Write> writes;
    std::vector<RAWINPUTDEVICE> registrations;
    std::map<UINT, UINT> layout;        // virtual key → MapVirtualKeyA's answer
    std::map<UINT32, DWORD> pointer_types;
    uintptr_t report_device = 0;        // device of the next raw-input message
    int display_width = 1280, display_height = 720;
};

// Set for the length of one test and null between tests, so a fake must not be called outside
// SetUp and TearDown.
inline World *world;

constexpr uintptr_t FILE_BASE = 0x7000;  // file handle = FILE_BASE + device index

// Finds gone devices too, leaving that check to the caller. The pointer lasts until the devices
// vector is changed.
inline HidDevice *find_device(HANDLE handle)
{
    for (HidDevice &device : world->devices) {
        if (device.handle == uintptr_t(handle)) {
            return &device;
        }
    }
    return nullptr;
}

// Preparsed data is the device index.
inline HidDevice &device_of(PHIDP_PREPARSED_DATA data)
{
    int index;
    // Copied out rather than read through a cast, since the opaque pointer promises nothing about
    // alignment.
    std::memcpy(&index, data, sizeof(index));
    return world->devices[size_t(index)];
}

inline DWORD WINAPI fake_get_capabilities(DWORD user, DWORD, XINPUT_CAPABILITIES *caps)
{
    std::lock_guard<std::mutex> guard(world->lock);
    // The range check comes first, so a user above 3 does not index past the four pads.
    if (user > 3 || !world->pads[user].present) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    *caps = world->pads[user].caps;
    return ERROR_SUCCESS;
}

inline DWORD WINAPI fake_get_state(DWORD user, XINPUT_STATE *state)
{
    std::lock_guard<std::mutex> guard(world->lock);
    if (user > 3 || !world->pads[user].present || world->pads[user].state_fails) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    *state = world->pads[user].state;
    return ERROR_SUCCESS;
}

// Records the call even for a pad that is not present. Both vectors grow together, so entry i of
// one belongs to entry i of the other.
inline DWORD WINAPI fake_set_state(DWORD user, XINPUT_VIBRATION *vibration)
{
    std::lock_guard<std::mutex> guard(world->lock);
    world->vibrations.push_back(*vibration);
    world->vibration_users.push_back(int(user));
    return ERROR_SUCCESS;
}

inline UINT WINAPI fake_device_list(PRAWINPUTDEVICELIST list, PUINT count, UINT)
{
    std::vector<HidDevice *> present;
    for (HidDevice &device : world->devices) {
        if (!device.gone) {
            present.push_back(&device);
        }
    }
    // With two devices present and a count of 0, the count becomes 2 and the call fails, so the
    // caller can make room and ask again. With none present it falls through and returns 0.
    if (*count < present.size()) {
        *count = UINT(present.size());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return UINT(-1);
    }
    for (size_t i = 0; i < present.size(); i++) {
        list[i].hDevice = reinterpret_cast<HANDLE>(present[i]->handle);
        list[i].dwType = RIM_TYPEHID;
    }
    return UINT(present.size());
}

// Names and preparsed data are fetched in two calls: null data yields the size, a second call
// fills the buffer. Device info is copied straight away and needs room for a whole
// RID_DEVICE_INFO.
inline UINT fake_device_info(HANDLE handle, UINT command, LPVOID data, PUINT size)
{
    HidDevice *device = find_device(handle);
    if (!device || device->gone) {
        SetLastError(ERROR_INVALID_HANDLE);
        return UINT(-1);
    }
    if (command == RIDI_DEVICEINFO) {
        RID_DEVICE_INFO info{};
        info.cbSize = sizeof(info);
        info.dwType = RIM_TYPEHID;
        info.hid.dwVendorId = device->vendor;
        info.hid.dwProductId = device->product;
        info.hid.dwVersionNumber = 0x0100;
        info.hid.usUsagePage = 1;
        info.hid.usUsage = device->usage;
        std::memcpy(data, &info, sizeof(info));
        return sizeof(info);
    }
    if (command == RIDI_DEVICENAME) {
        const UINT needed = UINT(device->path.size() + 1);
        if (!data) {
            *size = needed;
            return 0;
        }
        std::memcpy(data, device->path.c_str(), needed);
        return needed;
    }
    if (command == RIDI_PREPARSEDDATA) {
        // find_device returns an address inside the vector, so the difference from its start is
        // the index.
        const int index = int(device - world->devices.data());
        if (!data) {
            *size = sizeof(index);
            return 0;
        }
        std::memcpy(data, &index, sizeof(index));
        return sizeof(index);
    }
    return UINT(-1);
}

inline UINT WINAPI fake_raw_input_data(HRAWINPUT, UINT, LPVOID data, PUINT size, UINT)
{
    const UINT needed = sizeof(RAWINPUT);
    if (!data) {
        *size = needed;
        return 0;
    }
    RAWINPUT raw{};
    raw.header.dwType = RIM_TYPEHID;
    raw.header.hDevice = reinterpret_cast<HANDLE>(world->report_device);
    // One report of one byte, which fits inside RAWINPUT itself. Its content does not matter,
    // because fake_usages and fake_usage_value answer from the device and ignore the report.
    raw.data.hid.dwSizeHid = 1;
    raw.data.hid.dwCount = 1;
    std::memcpy(data, &raw, needed);
    return needed;
}

inline BOOL WINAPI fake_register(PCRAWINPUTDEVICE devices, UINT count, UINT)
{
    // Replaces the earlier entries, so the list shows the latest call only.
    world->registrations.assign(devices, devices + count);
    return TRUE;
}

inline HANDLE fake_create_file(const char *path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                               DWORD, HANDLE)
{
    // Recorded before the search, so failed attempts are listed too.
    world->opened_paths.push_back(path);
    for (size_t i = 0; i < world->devices.size(); i++) {
        std::string raw_path = world->devices[i].path;
        if (raw_path.compare(0, 4, "\\??\\") == 0) {
            raw_path[1] = '\\';
        }
        if (raw_path == path && !world->devices[i].open_fails) {
            return reinterpret_cast<HANDLE>(FILE_BASE + i);
        }
    }
    return INVALID_HANDLE_VALUE;
}

inline BOOL WINAPI fake_write_file(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                   LPOVERLAPPED)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    // Takes the whole buffer at once and keeps a copy, so the bytes can be compared after the
    // caller's buffer is gone.
    world->writes.push_back({uintptr_t(file), std::vector<uint8_t>(bytes, bytes + size)});
    *written = size;
    return TRUE;
}

inline BOOL WINAPI fake_close(HANDLE file)
{
    world->closed_files.push_back(uintptr_t(file));
    return TRUE;
}

inline BOOLEAN WINAPI fake_product(HANDLE file, PVOID buffer, ULONG size)
{
    const HidDevice &device = world->devices[uintptr_t(file) - FILE_BASE];
    // wchar_t has two bytes on Windows, and one is added for the terminator: "Test Pad" takes 18
    // bytes. A smaller buffer gets only what fits.
    const size_t bytes = std::min<size_t>(size, (device.product_name.size() + 1) * 2);
    std::memcpy(buffer, device.product_name.c_str(), bytes);
    return TRUE;
}

inline BOOLEAN WINAPI fake_serial(HANDLE, PVOID, ULONG)
{
    return FALSE;
}

inline NTSTATUS WINAPI fake_caps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps)
{
    const HidDevice &device = device_of(data);
    std::memset(caps, 0, sizeof(*caps));
    caps->UsagePage = 1;
    caps->Usage = device.usage;
    caps->NumberInputButtonCaps = USHORT(device.button_caps.size());
    caps->NumberInputValueCaps = USHORT(device.value_caps.size());
    return HIDP_STATUS_SUCCESS;
}

// Copies all entries whatever count comes in, so the caller's array must have the room that
// fake_caps announced.
inline NTSTATUS WINAPI fake_button_caps(HIDP_REPORT_TYPE, USAGE, USHORT, USAGE,
                                        PHIDP_BUTTON_CAPS caps, PUSHORT count,
                                        PHIDP_PREPARSED_DATA data)
{
    const HidDevice &device = device_of(data);
    *count = USHORT(device.button_caps.size());
    std::copy(device.button_caps.begin(), device.button_caps.end(), caps);
    return HIDP_STATUS_SUCCESS;
}

inline NTSTATUS WINAPI fake_value_caps(HIDP_REPORT_TYPE, USAGE, USHORT, USAGE,
                                       PHIDP_VALUE_CAPS caps, PUSHORT count,
                                       PHIDP_PREPARSED_DATA data)
{
    const HidDevice &device = device_of(data);
    *count = USHORT(device.value_caps.size());
    std::copy(device.value_caps.begin(), device.value_caps.end(), caps);
    return HIDP_STATUS_SUCCESS;
}

inline NTSTATUS WINAPI fake_usage_value(HIDP_REPORT_TYPE, USAGE page, USHORT, USAGE usage,
                                        PULONG value, PHIDP_PREPARSED_DATA data, PCHAR, ULONG)
{
    const HidDevice &device = device_of(data);
    auto found = device.values.find(uint32_t(page) << 16 | usage);
    // Leaving a usage out of `values` is how a test sends a report that lacks that axis or hat.
    if (found == device.values.end()) {
        return HIDP_STATUS_USAGE_NOT_FOUND;
    }
    *value = found->second;
    return HIDP_STATUS_SUCCESS;
}

inline NTSTATUS WINAPI fake_usages(HIDP_REPORT_TYPE, USHORT, PUSAGE_AND_PAGE list, ULONG *length,
                                   PHIDP_PREPARSED_DATA data, PCHAR, ULONG)
{
    const HidDevice &device = device_of(data);
    // The length comes in as the list's capacity and goes out as the number of pressed buttons. On
    // failure neither it nor the list is touched.
    if (device.pressed_overflow || device.pressed.size() > *length) {
        return HIDP_STATUS_BUFFER_TOO_SMALL;
    }
    std::copy(device.pressed.begin(), device.pressed.end(), list);
    *length = ULONG(device.pressed.size());
    return HIDP_STATUS_SUCCESS;
}

inline UINT WINAPI fake_map_key(UINT vk, UINT)
{
    auto found = world->layout.find(vk);
    return found == world->layout.end() ? 0 : found->second;
}

inline BOOL WINAPI fake_pointer_type(UINT32 pointer, DWORD *type)
{
    auto found = world->pointer_types.find(pointer);
    if (found == world->pointer_types.end()) {
        return FALSE;
    }
    *type = found->second;
    return TRUE;
}

inline int fake_width(void)
{
    return world->display_width;
}

inline int fake_height(void)
{
    return world->display_height;
}

// Returned by value, so a test can change entries in its own `calls_` before start() without
// affecting other tests.
inline WindowsInputCalls all_calls()
{
    WindowsInputCalls c{};
    c.HidD_GetProductString = fake_product;
    c.HidD_GetSerialNumberString = fake_serial;
    c.HidP_GetCaps = fake_caps;
    c.HidP_GetSpecificButtonCaps = fake_button_caps;
    c.HidP_GetSpecificValueCaps = fake_value_caps;
    c.HidP_GetUsageValue = fake_usage_value;
    c.HidP_GetUsagesEx = fake_usages;
    c.XInputGetCapabilities = fake_get_capabilities;
    c.XInputGetState = fake_get_state;
    c.XInputSetState = fake_set_state;
    c.GetRawInputDeviceList = fake_device_list;
    c.GetRawInputDeviceInfoU = fake_device_info;
    c.GetRawInputData = fake_raw_input_data;
    c.RegisterRawInputDevices = fake_register;
    c.CreateFileU = fake_create_file;
    c.WriteFile = fake_write_file;
    c.CloseHandle = fake_close;
    c.MapVirtualKeyA = fake_map_key;
    c.GetPointerType = fake_pointer_type;
    c.display_width = fake_width;
    c.display_height = fake_height;
    return c;
}

// A clock for time_set_clock_hook: the test moves it.
inline double scripted_now;

inline double scripted_clock(void)
{
    return scripted_now;
}

/*----------------------------- The window --------------------------------*/

inline std::vector<InputEvent> events;
inline std::mutex events_lock;
// Kept aside because the window procedure returns 0 for handled messages, which would hide the
// answer from the sender.
inline LRESULT last_answer;  // the layer's answer to the last message

inline void record(const InputEvent *event)
{
    std::lock_guard<std::mutex> guard(events_lock);
    events.push_back(*event);
}

inline std::vector<InputEvent> take_events()
{
    std::lock_guard<std::mutex> guard(events_lock);
    std::vector<InputEvent> taken;
    taken.swap(events);
    return taken;
}

inline LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    last_answer = windows_handle_input_message(hwnd, message, wParam, lParam);
    // A nonzero answer means the layer dealt with the message, so the default handling is skipped.
    if (last_answer) {
        return 0;
    }
    // Raw input with made-up handles must not reach the system's own handling.
    if (message == WM_INPUT || message == WM_INPUT_DEVICE_CHANGE) {
        return 0;
    }
    // Creating the window depends on this too: WM_NCCREATE has to be answered with TRUE, or
    // CreateWindowExW fails.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The program entry does this once; test programs start from their own main.
inline void init_message_lock_once()
{
    static bool done = false;
    if (!done) {
        windows_init_input_message_lock();
        done = true;
    }
}

// A hidden top-level window at a known place on the screen.
inline HWND make_window()
{
    static bool registered = false;
    // Comes before the window exists, since CreateWindowExW already sends messages that the
    // procedure hands to the layer.
    init_message_lock_once();
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = window_procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"InputTestWindow";
        // The class lasts as long as the process and its name can be registered only once; after a
        // failure the next call tries again.
        registered = RegisterClassW(&wc) != 0;
    }
    // A popup without a border has its client area at the window's own corner, so client point 0,0
    // is screen point 100,50.
    return CreateWindowExW(0, L"InputTestWindow", L"input test", WS_POPUP, 100, 50, 640, 480,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Holds the fakes, the layer and a window for one test.
class InputLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        init_message_lock_once();
        // Events carry this time; 0 would read as "no stick change pending".
        scripted_now = 1.0;
        time_set_clock_hook(scripted_clock);
        world = &world_;
        calls_ = all_calls();
        // The event list is global, so anything an earlier test left is dropped.
        take_events();
    }

    // Goes from the outside in: destroying the window still sends messages to the layer, and the
    // layer's cleanup may still call the fakes, so the table and `world` are taken away last.
    void TearDown() override
    {
        if (window_) {
            DestroyWindow(window_);
        }
        if (started_) {
            sys_input_cleanup();
        }
        windows_input_set_calls(nullptr);
        time_set_clock_hook(nullptr);
        world = nullptr;
    }

    // Starts the layer over the fakes, then makes the window.
    void start()
    {
        // Installed before sys_input_init, which already looks for devices through these calls.
        windows_input_set_calls(&calls_);
        // On failure this returns with started_ still false, so TearDown does not clean up a layer
        // that never started.
        ASSERT_EQ(sys_input_init(record), 1);
        started_ = true;
        window_ = make_window();
        ASSERT_NE(window_, nullptr);
    }

    // The window belongs to the calling thread, so SendMessageW returns after the procedure has
    // run and last_answer is the answer to this message.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        SendMessageW(window_, message, wParam, lParam);
        return last_answer;
    }

    World world_;
    WindowsInputCalls calls_{};
    HWND window_ = nullptr;
    bool started_ = false;
};

}  // namespace input_fakes
