// Display devices and video modes: enumeration, the full-screen mode choice
// and mode switching.

#include "sysdep/windows/display.h"

#include <cmath>
#include <cstring>

#include <quarn/memory.h>

// Asks Windows for the desktop's display devices and their modes, keeps them in flat lists, and
// picks and switches modes by index into those lists. display_enumerate has to succeed first: it
// collects the devices with the primary one in front, then the modes of each, and drops a device
// that ends up without a usable mode. The lookup and choice functions only read the lists, and
// pointers into them last until display_free_lists. display_current_mode is an index into the same
// mode list, or -1, and changes when a switch succeeds.
std::atomic<int> display_current_mode{-1};

namespace {

const WindowsDisplayCalls system_calls = {
    EnumDisplayDevicesA,
    EnumDisplaySettingsA,
    ChangeDisplaySettingsExA,
};
const WindowsDisplayCalls *calls = &system_calls;

// Borrows `modes` and stays zeroed until display_enumerate succeeds, so display_info gives an
// empty description before that, not null.
SysGraphicsInfo info;
WindowsDisplayDevice *devices;
int num_devices;
GraphicsDisplayModeEntry *modes;
DEVMODEA *device_modes;  // the system's description of each entry of `modes`
int num_modes;

constexpr DWORD kModeFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

// Makes room for one element beyond `count`; the caller raises its own count afterwards. On
// failure neither *pointer nor the count changes, so display_free_lists can still release the
// list.
template <typename T>
bool grow(T **pointer, int count)
{
    void *grown = mem_realloc(*pointer, static_cast<int64_t>(count + 1) * sizeof(T), 0);
    if (!grown) {
        return false;
    }
    *pointer = static_cast<T *>(grown);
    return true;
}

// Fills the same index in `modes` and `device_modes`, which must stay parallel. num_modes rises
// only once both have grown, so a failure of the second leaves a spare slot but no half-filled
// entry.
bool append_mode(int device, const DEVMODEA &mode)
{
    if (!grow(&modes, num_modes)
        || !grow(&device_modes, num_modes)) {
        return false;
    }
    GraphicsDisplayModeEntry &entry = modes[num_modes];
    entry.device = device;
    entry.device_name = nullptr;  // set once the device list stops moving
    entry.width = static_cast<int>(mode.dmPelsWidth);
    entry.height = static_cast<int>(mode.dmPelsHeight);
    entry.refresh = static_cast<float>(mode.dmDisplayFrequency);
    device_modes[num_modes] = mode;
    num_modes++;
    return true;
}

// The device's desktop mode; all zero when the system does not tell its
// bits, width and height.
DEVMODEA desktop_mode(const char *name)
{
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    if (!calls->EnumDisplaySettingsA(name, ENUM_CURRENT_SETTINGS, &mode)) {
        // Cleared again so that nothing the failed call wrote reaches the registry query.
        std::memset(&mode, 0, sizeof(mode));
        mode.dmSize = sizeof(mode);
        if (!calls->EnumDisplaySettingsA(name, ENUM_REGISTRY_SETTINGS, &mode)) {
            std::memset(&mode, 0, sizeof(mode));
        }
    }
    if ((mode.dmFields & kModeFields) != kModeFields) {
        std::memset(&mode, 0, sizeof(mode));
    }
    // Values whose flag is missing become zero, here and in enumerate_modes, so that same_mode
    // compares zero with zero and not with leftovers.
    if (!(mode.dmFields & DM_DISPLAYFREQUENCY)) {
        mode.dmDisplayFrequency = 0;
    }
    if (!(mode.dmFields & DM_POSITION)) {
        mode.dmPosition.x = 0;
        mode.dmPosition.y = 0;
    }
    mode.dmSize = sizeof(mode);
    return mode;
}

bool same_mode(const DEVMODEA &a, const DEVMODEA &b)
{
    return a.dmDisplayFrequency == b.dmDisplayFrequency && a.dmPelsWidth == b.dmPelsWidth
           && a.dmPelsHeight == b.dmPelsHeight && a.dmBitsPerPel == b.dmBitsPerPel;
}

// Moves the later devices down one index, so it may be used only while no mode entry refers to
// `index` or to a device after it.
void remove_device(int index)
{
    std::memmove(&devices[index], &devices[index + 1],
                 (num_devices - index - 1) * sizeof(*devices));
    num_devices--;
}

// Lists the modes of devices[index]; false when a list cannot grow.  A device
// left without a desktop mode is removed (*removed_ret set).
bool enumerate_modes(int index, bool *removed_ret)
{
    *removed_ret = false;
    // append_mode grows only the mode arrays, so this reference holds until remove_device moves
    // the entries.
    WindowsDisplayDevice &device = devices[index];
    const DEVMODEA desktop = desktop_mode(device.name);
    const int first_mode = num_modes;
    device.default_mode = -1;
    for (DWORD i = 0;; i++) {
        DEVMODEA mode;
        std::memset(&mode, 0, sizeof(mode));
        mode.dmSize = sizeof(mode);
        if (!calls->EnumDisplaySettingsA(device.name, i, &mode)) {
            break;
        }
        if ((mode.dmFields & kModeFields) != kModeFields) {
            continue;
        }
        if (!(mode.dmFields & DM_DISPLAYFREQUENCY)) {
            mode.dmDisplayFrequency = 0;
        }
        // display_desktop_rect reads the position from whichever entry becomes the default, so an
        // entry without one takes the desktop's; the flag is added only when that position is
        // known.
        if (!(mode.dmFields & DM_POSITION)) {
            mode.dmPosition = desktop.dmPosition;
            if (desktop.dmFields & DM_POSITION) {
                mode.dmFields |= DM_POSITION;
            }
        }
        if (mode.dmBitsPerPel < 32) {
            continue;
        }
        if (!append_mode(index, mode)) {
            return false;
        }
        // An unknown desktop mode matches nothing: its depth is zero, and entries below 32 bits
        // were skipped above.
        if (device.default_mode < 0 && same_mode(mode, desktop)) {
            device.default_mode = num_modes - 1;
        }
    }
    if (device.default_mode >= 0) {
        return true;
    }
    // The desktop mode was not in the list. With 32 bits or more it gets an entry of its own; a
    // 16-bit desktop falls back to the first listed mode.
    if (desktop.dmBitsPerPel >= 32) {
        if (!append_mode(index, desktop)) {
            return false;
        }
        device.default_mode = num_modes - 1;
    } else if (num_modes > first_mode) {
        device.default_mode = first_mode;
    } else {
        // This device has no mode entries and the later ones are not listed yet, so shifting the
        // indices breaks no reference.
        remove_device(index);
        *removed_ret = true;
    }
    return true;
}

bool enumerate_devices(void)
{
    // Slot 0 is kept for the primary device.
    if (!grow(&devices, 0)) {
        return false;
    }
    // Counts slot 0 before it is filled, so other devices start at 1: if the system reports B,
    // primary A, then C, the list becomes A, B, C.
    num_devices = 1;
    bool have_primary = false;
    for (DWORD i = 0;; i++) {
        DISPLAY_DEVICEA device;
        std::memset(&device, 0, sizeof(device));
        device.cb = sizeof(device);
        if (!calls->EnumDisplayDevicesA(nullptr, i, &device, 0)) {
            break;
        }
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) {
            continue;
        }
        int slot;
        if ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) && !have_primary) {
            slot = 0;
            have_primary = true;
        } else {
            if (!grow(&devices, num_devices)) {
                return false;
            }
            slot = num_devices++;
        }
        std::memcpy(devices[slot].name, device.DeviceName, sizeof(devices[slot].name));
        devices[slot].name[sizeof(devices[slot].name) - 1] = '\0';
        devices[slot].default_mode = -1;
    }
    // Slot 0 was never filled, so the other devices move down over it.
    if (!have_primary) {
        remove_device(0);
    }
    return num_devices > 0;
}

}  // namespace

void windows_display_set_calls(const WindowsDisplayCalls *new_calls)
{
    calls = new_calls ? new_calls : &system_calls;
}

bool display_enumerate(void)
{
    display_free_lists();
    if (!enumerate_devices()) {
        display_free_lists();
        return false;
    }
    for (int i = 0; i < num_devices;) {
        bool removed;
        if (!enumerate_modes(i, &removed)) {
            display_free_lists();
            return false;
        }
        // After a removal the next device sits at the same index: when B of A, B, C goes at i = 1,
        // C is listed next as device 1.
        if (!removed) {
            i++;
        }
    }
    if (num_devices == 0) {
        display_free_lists();
        return false;
    }
    for (int i = 0; i < num_modes; i++) {
        modes[i].device_name = devices[modes[i].device].name;
    }
    info.has_windowed_mode = 1;
    info.num_devices = num_devices;
    info.num_modes = num_modes;
    info.modes = modes;
    // An index from an earlier list means nothing in the new one.
    display_current_mode = -1;
    return true;
}

void display_free_lists(void)
{
    mem_free(devices);
    mem_free(modes);
    mem_free(device_modes);
    devices = nullptr;
    modes = nullptr;
    device_modes = nullptr;
    num_devices = 0;
    num_modes = 0;
    info = SysGraphicsInfo{};
}

const SysGraphicsInfo *display_info(void)
{
    return &info;
}

int display_num_devices(void)
{
    return num_devices;
}

const WindowsDisplayDevice *display_device(int index)
{
    return index >= 0 && index < num_devices ? &devices[index] : nullptr;
}

const GraphicsDisplayModeEntry *display_mode(int index)
{
    return index >= 0 && index < num_modes ? &modes[index] : nullptr;
}

void display_desktop_rect(int device, int *x_ret, int *y_ret, int *width_ret, int *height_ret)
{
    *x_ret = *y_ret = *width_ret = *height_ret = 0;
    if (device < 0 || device >= num_devices || devices[device].default_mode < 0) {
        return;
    }
    // Taken from the default entry, not the current one, so the result stays the desktop's while
    // another mode is shown.
    const int mode = devices[device].default_mode;
    *x_ret = device_modes[mode].dmPosition.x;
    *y_ret = device_modes[mode].dmPosition.y;
    *width_ret = modes[mode].width;
    *height_ret = modes[mode].height;
}

bool display_choose_mode(int device, int width, int height, float refresh_rate, int *mode_ret)
{
    int x, y, desktop_width, desktop_height;
    display_desktop_rect(device, &x, &y, &desktop_width, &desktop_height);
    // A window one line taller than the desktop still covers it without a switch.
    if (refresh_rate == 0 && width == desktop_width
        && (height == desktop_height || height == desktop_height + 1)) {
        *mode_ret = -1;
        return true;
    }
    int best = -1;
    for (int i = 0; i < num_modes; i++) {
        if (modes[i].device != device || modes[i].width != width || modes[i].height != height) {
            continue;
        }
        if (best < 0) {
            best = i;
        } else if (refresh_rate > 0) {
            // The nearest rate wins, and a tie keeps the earlier entry: for a request of 70 with
            // 60 and 75 listed, the distances are 10 and 5, so 75 is chosen. Without a requested
            // rate the highest one wins.
            if (std::fabs(modes[i].refresh - refresh_rate)
                < std::fabs(modes[best].refresh - refresh_rate)) {
                best = i;
            }
        } else if (modes[i].refresh > modes[best].refresh) {
            best = i;
        }
    }
    if (best < 0) {
        return false;
    }
    *mode_ret = best;
    return true;
}

bool display_switch_mode(int mode)
{
    if (mode < -1 || mode >= num_modes) {
        return false;
    }
    const int current = display_current_mode;
    // Also catches -1 while no mode is set, so the lookup of modes[current] below never sees a
    // negative index.
    if (mode == current) {
        return true;
    }
    const int target = mode >= 0 ? modes[mode].device : modes[current].device;
    // Only one switched device is tracked, so the old one goes back to its desktop mode before
    // another is switched. Recording -1 at once keeps the state right if the second change then
    // fails.
    if (current >= 0 && modes[current].device != target) {
        if (calls->ChangeDisplaySettingsExA(devices[modes[current].device].name, nullptr,
                                            nullptr, CDS_FULLSCREEN, nullptr)
            == DISP_CHANGE_SUCCESSFUL) {
            display_current_mode = -1;
        }
    }
    // A null mode makes Windows return the device to the settings stored in the registry.
    if (calls->ChangeDisplaySettingsExA(devices[target].name,
                                        mode >= 0 ? &device_modes[mode] : nullptr, nullptr,
                                        CDS_FULLSCREEN, nullptr)
        != DISP_CHANGE_SUCCESSFUL) {
        return false;
    }
    display_current_mode = mode;
    return true;
}

void display_frame_period(int device, int *numerator_ret, int *denominator_ret)
{
    // Copied once, because the window thread may change the shared value between the test and the
    // lookup.
    int mode = display_current_mode;
    if (mode < 0 && device >= 0 && device < num_devices) {
        mode = devices[device].default_mode;
    }
    const float refresh = mode >= 0 && mode < num_modes ? modes[mode].refresh : 0.0f;
    if (refresh > 0) {
        *numerator_ret = 1;
        *denominator_ret = static_cast<int>(std::lround(refresh));
    } else {
        *numerator_ret = 0;
        *denominator_ret = 1;
    }
}
