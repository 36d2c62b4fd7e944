// HID joysticks and game pads through raw input: arrival, removal, the scan
// of systems without arrival messages, and the decoding of reports into the
// generic HID joystick object.

#include <climits>
#include <cmath>
#include <cstring>

#include <quarn/memory.h>
#include <quarn/time.h>

#include "sysdep/windows/input-internal.h"
#include "utility/utf16.h"

namespace windows_input {

namespace {

// Turns raw-input HID devices into numbered joysticks and their reports into input changes. An
// arriving device is first matched by vendor and product against the records already there; only
// when none takes it are its capabilities read, a HID joystick object built and a number taken.
// Each report is decoded with the record's preparsed data and compared with the stored input
// states, and only changed values reach the HID object. The joystick lock is released while a new
// device is being queried. A removed device keeps its HID data, so that the same model can return
// under its old number.
constexpr uint16_t SONY_VENDOR = 0x054C;
constexpr uint16_t DUALSHOCK4 = 0x05C4;
constexpr uint16_t DUALSHOCK4_V2 = 0x09CC;
constexpr int RUMBLE_REPORT_SIZE = 32;
// The most usages one call of HidP_GetUsagesEx can list. With more held down, the call reports a
// buffer that is too small, and handle_rawinput_joystick then counts every button input as held.
constexpr int MAX_PRESSED = 64;
// Counted in UTF-16 units, so the buffer has 254 bytes. read_device_string overwrites the last
// unit with a terminator, which leaves 126 units of text.
constexpr int NAME_UNITS = 127;

void lock_joysticks(void)
{
    sys_mutex_lock(joystick_mutex, -1);
}

void unlock_joysticks(void)
{
    sys_mutex_unlock(joystick_mutex);
}

bool is_rumble_model(uint16_t vendor, uint16_t product)
{
    return vendor == SONY_VENDOR && (product == DUALSHOCK4 || product == DUALSHOCK4_V2);
}

// Both strengths are expected in 0..1, as nothing here clamps them: 0.5 becomes 127.5 and is
// rounded to 128, 1 becomes 255. Without a device file the call does nothing, and the result of
// the write is ignored, so a lost rumble report never disturbs input.
void write_rumble_report(HANDLE file, float left, float right)
{
    if (!file) {
        return;
    }
    uint8_t report[RUMBLE_REPORT_SIZE] = {};
    report[0] = 0x05;
    report[1] = 0xFF;
    report[4] = uint8_t(std::lround(right * 255.0f));
    report[5] = uint8_t(std::lround(left * 255.0f));
    DWORD written;
    calls->WriteFile(file, report, sizeof(report), &written, nullptr);
}

// The device's file path in UTF-8 (mem_free it), null if it cannot be read.
char *device_path(HANDLE device)
{
    UINT size = 0;
    // With a null buffer the call only stores the needed length in size. The second call further
    // down then fills a buffer of that length.
    if (calls->GetRawInputDeviceInfoU(device, RIDI_DEVICENAME, nullptr, &size) == UINT(-1)
        || size == 0) {
        return nullptr;
    }
    // One byte more than asked for, and cleared, so the path stays terminated whatever the second
    // call writes within size.
    char *path = static_cast<char *>(mem_alloc(size + 1, 1, MEM_ALLOC_TEMP | MEM_ALLOC_CLEAR));
    if (!path) {
        return nullptr;
    }
    if (calls->GetRawInputDeviceInfoU(device, RIDI_DEVICENAME, path, &size) == UINT(-1)) {
        mem_free(path);
        return nullptr;
    }
    // Raw input names devices in the "\??\" form, which CreateFile does not
    // take: "\\?\" means the same.
    if (std::strncmp(path, "\\??\\", 4) == 0) {
        path[1] = '\\';
    }
    return path;
}

// The flags hold no FILE_FLAG_OVERLAPPED, so a WriteFile on this handle returns only when the
// write is finished. INVALID_HANDLE_VALUE is turned into null because write_rumble_report,
// close_raw_device and the Arrival destructor all test for null to mean "no file".
HANDLE open_device(const char *path)
{
    HANDLE file = calls->CreateFileU(path, GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// A device string in UTF-8 (mem_free it), null if there is none.
char *read_device_string(HANDLE file,
                         BOOLEAN(WINAPI *read)(HANDLE, PVOID, ULONG))
{
    uint16_t buffer[NAME_UNITS] = {};
    // The HidD functions take the buffer length in bytes, not in units, which is what sizeof gives
    // here.
    if (!read(file, buffer, sizeof(buffer))) {
        return nullptr;
    }
    buffer[NAME_UNITS - 1] = 0;
    return strdup_16to8(buffer);
}

// Everything gathered about a device on its way in.
struct Arrival {
    // Each pointer is owned by this struct until it is handed to a joystick record and set to null
    // here. Name, serial, capability arrays and usage lists are never handed over and go away with
    // the struct.
    char *name = nullptr, *serial = nullptr;
    HANDLE file = nullptr;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    HIDP_BUTTON_CAPS *button_caps = nullptr;
    HIDP_VALUE_CAPS *value_caps = nullptr;
    uint32_t *buttons = nullptr;
    HIDJoystickValueInfo *values = nullptr;
    JoystickInputState *input_state = nullptr;
    HIDJoystickHandle *hid = nullptr;

    // Runs on every return of add_rawinput_joystick after the struct is declared, which is why the
    // early returns there free nothing themselves. Whatever was moved into a record must be null
    // by now, or the record would be left with freed memory and a closed file.
    ~Arrival()
    {
        mem_free(name);
        mem_free(serial);
        if (file) {
            calls->CloseHandle(file);
        }
        mem_free(preparsed);
        mem_free(button_caps);
        mem_free(value_caps);
        mem_free(buttons);
        mem_free(values);
        mem_free(input_state);
        hidjoy_destroy(hid);
    }
};

// Cleared memory for count elements. A count of 0 still asks for one element, so a null result
// means that memory ran out and never just that the device has no inputs of a kind.
template <typename T>
T *alloc_array(int count)
{
    return static_cast<T *>(
        mem_alloc(int64_t(sizeof(T)) * (count > 0 ? count : 1), 0, MEM_ALLOC_CLEAR));
}

// Reopens the file of a known model that came back, so that its rumble
// reaches it again.
void reopen_known_device(JoystickInfo *joystick, HANDLE device)
{
    // The caller has closed the old file and set raw_device to null. If the path cannot be read it
    // stays null, and the joystick works on without rumble.
    char *path = device_path(device);
    if (path) {
        joystick->raw_device = open_device(path);
        mem_free(path);
    }
}

}  // namespace

// Asks the HID object for vendor and product, so the record must be a HID one whose hid_handle is
// set.
bool hid_can_rumble(const JoystickInfo *joystick)
{
    return is_rumble_model(uint16_t(hidjoy_vendor_id(joystick->hid_handle)),
                           uint16_t(hidjoy_product_id(joystick->hid_handle)));
}

void write_hid_rumble(JoystickInfo *joystick, float left, float right)
{
    if (hid_can_rumble(joystick)) {
        write_rumble_report(joystick->raw_device, left, right);
    }
}

// Called for removal-and-return, for new devices, and by the scan for devices that are already
// known. It may therefore be called again with the same handle and then changes nothing. A device
// that fails a query on the way in is dropped without an event.
void add_rawinput_joystick(HANDLE device)
{
    RID_DEVICE_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    UINT size = sizeof(info);
    // Only usage page 1 with usage 4 or 5 goes on, the same pair that register_joystick_devices
    // registers. Mice, keyboards and other HID devices end here.
    if (calls->GetRawInputDeviceInfoU(device, RIDI_DEVICEINFO, &info, &size) == UINT(-1)
        || info.dwType != RIM_TYPEHID || info.hid.usUsagePage != 1
        || (info.hid.usUsage != 4 && info.hid.usUsage != 5)) {
        return;
    }
    const uint16_t vendor = uint16_t(info.hid.dwVendorId);
    const uint16_t product = uint16_t(info.hid.dwProductId);

    lock_joysticks();
    for (int i = 0; i < num_joysticks; i++) {
        JoystickInfo &joystick = joysticks[i];
        // The XInput test has to come first: those records are built with a null hid_handle, which
        // the vendor and product queries must not be given.
        if (joystick.is_xinput || hidjoy_vendor_id(joystick.hid_handle) != vendor
            || hidjoy_product_id(joystick.hid_handle) != product) {
            continue;
        }
        // The match is by model and not by handle, so a returning pad gets its old number, HID
        // object and input states back. The new handle must be stored, since
        // handle_rawinput_joystick finds the record by it. A pending rumble end is dropped, as it
        // belonged to the earlier connection.
        if (!joystick_info[i].connected) {
            joystick.device = device;
            joystick.rumble_timeout = 0;
            close_raw_device(&joystick);
            reopen_known_device(&joystick, device);
            joystick_info[i].connected = 1;
            send_joystick_event(INPUT_JOYSTICK_CONNECTED, time_now(), i, 0, 0, 0);
            if (is_rumble_model(vendor, product)) {
                write_rumble_report(joystick.raw_device, 0, 0);
            }
            unlock_joysticks();
            return;
        }
        if (joystick.device == device) {
            unlock_joysticks();
            return;
        }
    }
    // The queries below run without the lock. Other threads may change the arrays meanwhile, so no
    // index found above is used again and the number is taken only after locking anew.
    unlock_joysticks();

    Arrival arrival;
    char *path = device_path(device);
    if (!path) {
        return;
    }
    // With XInput off, the same controller is not turned away here and goes on as an ordinary HID
    // device.
    if (xinput_on && std::strstr(path, "IG_")) {
        mem_free(path);
        return;  // an XInput controller, read through XInput
    }
    arrival.file = open_device(path);
    mem_free(path);
    // The file is optional: it serves only the two strings and the rumble report. A device that
    // cannot be opened is still added, with a null name and serial.
    if (arrival.file) {
        arrival.name = read_device_string(arrival.file, calls->HidD_GetProductString);
        arrival.serial = read_device_string(arrival.file, calls->HidD_GetSerialNumberString);
    }

    UINT preparsed_size = 0;
    if (calls->GetRawInputDeviceInfoU(device, RIDI_PREPARSEDDATA, nullptr, &preparsed_size)
            == UINT(-1)
        || preparsed_size == 0) {
        return;
    }
    // This block outlives the function on success, because the HidP calls need it for each later
    // report. It passes to the joystick record together with the input states.
    arrival.preparsed = static_cast<PHIDP_PREPARSED_DATA>(mem_alloc(preparsed_size, 0, 0));
    if (!arrival.preparsed
        || calls->GetRawInputDeviceInfoU(device, RIDI_PREPARSEDDATA, arrival.preparsed,
                                         &preparsed_size)
               == UINT(-1)) {
        return;
    }
    HIDP_CAPS caps;
    if (calls->HidP_GetCaps(arrival.preparsed, &caps) != HIDP_STATUS_SUCCESS) {
        return;
    }
    USHORT num_button_caps = caps.NumberInputButtonCaps;
    USHORT num_value_caps = caps.NumberInputValueCaps;
    arrival.button_caps = alloc_array<HIDP_BUTTON_CAPS>(num_button_caps);
    arrival.value_caps = alloc_array<HIDP_VALUE_CAPS>(num_value_caps);
    if (!arrival.button_caps || !arrival.value_caps) {
        return;
    }
    // The zero page, link collection and usage act as "no filter", so all capabilities are
    // returned. The count is passed by address and may be lowered. When it is 0 the call is
    // skipped, so that a device with only buttons or only values is not rejected.
    if (num_button_caps > 0
        && calls->HidP_GetSpecificButtonCaps(HidP_Input, 0, 0, 0, arrival.button_caps,
                                             &num_button_caps, arrival.preparsed)
               != HIDP_STATUS_SUCCESS) {
        return;
    }
    if (num_value_caps > 0
        && calls->HidP_GetSpecificValueCaps(HidP_Input, 0, 0, 0, arrival.value_caps,
                                            &num_value_caps, arrival.preparsed)
               != HIDP_STATUS_SUCCESS) {
        return;
    }

    // Every usage the capabilities cover, a range usage by usage.
    int num_buttons = 0, num_values = 0;
    for (int i = 0; i < num_button_caps; i++) {
        const HIDP_BUTTON_CAPS &cap = arrival.button_caps[i];
        // A range from 1 to 14 counts as 14 usages, a reversed range as none. The filling loops
        // below run from first to last and so agree with these counts, which size the arrays they
        // write to.
        num_buttons += cap.IsRange ? (cap.Range.UsageMax >= cap.Range.UsageMin
                                          ? cap.Range.UsageMax - cap.Range.UsageMin + 1
                                          : 0)
                                   : 1;
    }
    for (int i = 0; i < num_value_caps; i++) {
        const HIDP_VALUE_CAPS &cap = arrival.value_caps[i];
        num_values += cap.IsRange ? (cap.Range.UsageMax >= cap.Range.UsageMin
                                         ? cap.Range.UsageMax - cap.Range.UsageMin + 1
                                         : 0)
                                  : 1;
    }
    arrival.buttons = alloc_array<uint32_t>(num_buttons);
    arrival.values = alloc_array<HIDJoystickValueInfo>(num_values);
    if (!arrival.buttons || !arrival.values) {
        return;
    }
    int n = 0;
    for (int i = 0; i < num_button_caps; i++) {
        const HIDP_BUTTON_CAPS &cap = arrival.button_caps[i];
        const int first = cap.IsRange ? cap.Range.UsageMin : cap.NotRange.Usage;
        const int last = cap.IsRange ? cap.Range.UsageMax : cap.NotRange.Usage;
        for (int usage = first; usage <= last; usage++) {
            // Page and usage are packed into one number, the page in the upper half: page 9, usage
            // 3 gives 0x00090003.
            arrival.buttons[n++] = uint32_t(cap.UsagePage) << 16 | uint32_t(usage);
        }
    }
    n = 0;
    for (int i = 0; i < num_value_caps; i++) {
        const HIDP_VALUE_CAPS &cap = arrival.value_caps[i];
        const int first = cap.IsRange ? cap.Range.UsageMin : cap.NotRange.Usage;
        const int last = cap.IsRange ? cap.Range.UsageMax : cap.NotRange.Usage;
        int logical_max = int(cap.LogicalMax);
        // A maximum given unsigned in a field read as signed.  The report size
        // comes from the device: from 32 bits on the maximum is beyond an int
        // (and a shift by 64 or more is undefined), so it is the int's largest.
        if (cap.LogicalMin >= 0 && logical_max < 0) {
            if (cap.BitSize >= 32) {
                logical_max = INT_MAX;
            } else if (cap.BitSize > 0) {
                // Adds 2 to the power of the field's width: an 8-bit field with minimum 0 and
                // maximum -1 becomes -1 + 256 = 255. The sum is made in 64 bits, so the shift
                // itself cannot overflow for the widths below 32 that get here.
                logical_max = int(int64_t(logical_max) + (int64_t(1) << cap.BitSize));
            }
        }
        for (int usage = first; usage <= last; usage++) {
            arrival.values[n].usage = uint32_t(cap.UsagePage) << 16 | uint32_t(usage);
            arrival.values[n].logical_min = int(cap.LogicalMin);
            arrival.values[n].logical_max = logical_max;
            n++;
        }
    }

    HIDJoystickInfo hid_info;
    hid_info.vendor_id = vendor;
    hid_info.product_id = product;
    hid_info.dev_version = info.hid.dwVersionNumber;
    hid_info.name = arrival.name;
    hid_info.serial = arrival.serial;
    hid_info.num_buttons = num_buttons;
    hid_info.buttons = arrival.buttons;
    hid_info.num_values = num_values;
    hid_info.values = arrival.values;
    // Must come before the input states are built, since hidjoy_is_input_used asks this object
    // which usages it took. The strings and lists in hid_info still belong to arrival.
    arrival.hid = hidjoy_create(&hid_info);
    if (!arrival.hid) {
        return;
    }

    // Sized for every usage, though only the used ones are stored. The cleared memory makes each
    // input start with value 0, so a first report of 0 is not passed on as a change.
    arrival.input_state = alloc_array<JoystickInputState>(num_buttons + num_values);
    if (!arrival.input_state) {
        return;
    }
    int num_input_state = 0;
    for (int i = 0; i < num_button_caps; i++) {
        const HIDP_BUTTON_CAPS &cap = arrival.button_caps[i];
        const int first = cap.IsRange ? cap.Range.UsageMin : cap.NotRange.Usage;
        const int last = cap.IsRange ? cap.Range.UsageMax : cap.NotRange.Usage;
        for (int usage = first; usage <= last; usage++) {
            if (hidjoy_is_input_used(arrival.hid, cap.UsagePage, usage)) {
                JoystickInputState &state = arrival.input_state[num_input_state++];
                state.is_button = 1;
                state.usage_page = cap.UsagePage;
                state.usage = uint16_t(usage);
            }
        }
    }
    for (int i = 0; i < num_value_caps; i++) {
        const HIDP_VALUE_CAPS &cap = arrival.value_caps[i];
        const int first = cap.IsRange ? cap.Range.UsageMin : cap.NotRange.Usage;
        const int last = cap.IsRange ? cap.Range.UsageMax : cap.NotRange.Usage;
        for (int usage = first; usage <= last; usage++) {
            if (hidjoy_is_input_used(arrival.hid, cap.UsagePage, usage)) {
                JoystickInputState &state = arrival.input_state[num_input_state++];
                state.bit_width = uint8_t(cap.BitSize);
                state.is_signed = cap.LogicalMin < 0;
                state.usage_page = cap.UsagePage;
                state.usage = uint16_t(usage);
            }
        }
    }

    lock_joysticks();
    const int number = take_joystick_number();
    if (number < 0) {
        unlock_joysticks();
        return;
    }
    JoystickInfo &joystick = joysticks[number];
    std::memset(&joystick, 0, sizeof(joystick));
    joystick.num_buttons = hidjoy_num_buttons(arrival.hid);
    joystick.num_sticks = hidjoy_num_sticks(arrival.hid);
    joystick.device = device;
    joystick.raw_device = arrival.file;
    joystick.preparsed_data = arrival.preparsed;
    joystick.input_state = arrival.input_state;
    joystick.num_input_state = num_input_state;
    joystick.hid_handle = arrival.hid;
    // From here the record owns these four. Without the nulls, arrival would close the file and
    // free the data when the function returns.
    arrival.file = nullptr;
    arrival.preparsed = nullptr;
    arrival.input_state = nullptr;
    arrival.hid = nullptr;
    joystick_info[number].connected = 1;
    joystick_info[number].can_rumble = 0;
    joystick_info[number].num_buttons = joystick.num_buttons;
    joystick_info[number].num_sticks = joystick.num_sticks;
    send_joystick_event(INPUT_JOYSTICK_CONNECTED, time_now(), number, 0, 0, 0);
    // Copied before unlocking, because the reference into joysticks may dangle afterwards:
    // take_joystick_number can move the array when another device arrives on the discovery thread.
    HIDJoystickHandle *hid = joystick.hid_handle;
    HANDLE file = joystick.raw_device;
    unlock_joysticks();

    hidjoy_set_event_callback(hid, event_callback, number);
    if (is_rumble_model(vendor, product)) {
        joystick_info[number].can_rumble = 1;
        write_rumble_report(file, 0, 0);  // motors and light off
    }
}

// The HID object, preparsed data and input states stay in the record. They are used again if the
// same model returns, or freed when take_joystick_number gives the number to another device.
void remove_rawinput_joystick(HANDLE device)
{
    lock_joysticks();
    for (int i = 0; i < num_joysticks; i++) {
        JoystickInfo &joystick = joysticks[i];
        if (!joystick.is_xinput && joystick.device == device) {
            // A null device also keeps reports still in the queue from matching this record.
            joystick.device = nullptr;
            close_raw_device(&joystick);
            joystick_info[i].connected = 0;
            send_joystick_event(INPUT_JOYSTICK_DISCONNECTED, time_now(), i, 0, 0, 0);
            break;
        }
    }
    unlock_joysticks();
}

// Runs once from sys_input_init and then from the discovery thread on systems older than Vista. It
// first drops the devices that no longer answer, then offers every listed device to
// add_rawinput_joystick, which passes over those already connected.
void scan_rawinput_joysticks(void)
{
    lock_joysticks();
    for (int i = 0; i < num_joysticks; i++) {
        JoystickInfo &joystick = joysticks[i];
        if (joystick.is_xinput || !joystick_info[i].connected) {
            continue;
        }
        RID_DEVICE_INFO info;
        info.cbSize = sizeof(info);
        UINT size = sizeof(info);
        if (calls->GetRawInputDeviceInfoU(joystick.device, RIDI_DEVICEINFO, &info, &size)
            == UINT(-1)) {
            hidjoy_flush_events(joystick.hid_handle);
            joystick_info[i].connected = 0;
            send_joystick_event(INPUT_JOYSTICK_DISCONNECTED, time_now(), i, 0, 0, 0);
        }
    }
    // Released before the listing, as add_rawinput_joystick takes the lock itself for each device.
    unlock_joysticks();

    UINT count = 1;
    RAWINPUTDEVICELIST *list = nullptr;
    UINT found;
    // Starts with room for one device and grows. With five devices the first call fails and sets
    // count to 5, and the second has enough room. If a device arrives in between, another round
    // follows. A count that did not grow ends the search, so the loop cannot spin on the same
    // size.
    for (;;) {
        mem_free(list);
        list = alloc_array<RAWINPUTDEVICELIST>(int(count));
        if (!list) {
            return;
        }
        const UINT room = count;
        found = calls->GetRawInputDeviceList(list, &count, sizeof(RAWINPUTDEVICELIST));
        if (found != UINT(-1)) {
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || count <= room) {
            mem_free(list);
            return;
        }
    }
    for (UINT i = 0; i < found; i++) {
        add_rawinput_joystick(list[i].hDevice);
    }
    mem_free(list);
}

// Looks up the record by device handle, then decodes buttons in one pass and values in a second.
// An input whose value is the same as in the last report is not passed on.
void handle_rawinput_joystick(HRAWINPUT input)
{
    UINT size = 0;
    if (calls->GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0
        || size < sizeof(RAWINPUTHEADER)) {
        return;
    }
    RAWINPUT *raw = static_cast<RAWINPUT *>(mem_alloc(size, 0, MEM_ALLOC_TEMP));
    if (!raw) {
        return;
    }
    if (calls->GetRawInputData(input, RID_INPUT, raw, &size, sizeof(RAWINPUTHEADER)) == UINT(-1)
        || raw->header.dwType != RIM_TYPEHID) {
        mem_free(raw);
        return;
    }
    PCHAR report = reinterpret_cast<PCHAR>(raw->data.hid.bRawData);
    const ULONG report_size = raw->data.hid.dwSizeHid;

    lock_joysticks();
    for (int i = 0; i < num_joysticks; i++) {
        JoystickInfo &joystick = joysticks[i];
        // The test for null keeps a removed joystick from matching a report that carries a null
        // device handle.
        if (joystick.is_xinput || !joystick.device || joystick.device != raw->header.hDevice) {
            continue;
        }
        const double now = time_now();
        USAGE_AND_PAGE pressed[MAX_PRESSED];
        ULONG num_pressed = MAX_PRESSED;
        const NTSTATUS status = calls->HidP_GetUsagesEx(HidP_Input, 0, pressed, &num_pressed,
                                                        joystick.preparsed_data, report,
                                                        report_size);
        for (int j = 0; j < joystick.num_input_state; j++) {
            JoystickInputState &state = joystick.input_state[j];
            if (!state.is_button) {
                continue;
            }
            int value;
            // The list holds only the buttons that are down, so a button missing from it counts as
            // released. For any status other than the two handled here, the buttons keep their
            // last state.
            if (status == HIDP_STATUS_SUCCESS) {
                value = 0;
                for (ULONG k = 0; k < num_pressed; k++) {
                    if (pressed[k].Usage == state.usage && pressed[k].UsagePage == state.usage_page) {
                        value = 1;
                        break;
                    }
                }
            } else if (status == HIDP_STATUS_BUFFER_TOO_SMALL) {
                value = 1;
            } else {
                continue;
            }
            if (value != state.value) {
                state.value = value;
                hidjoy_handle_input(joystick.hid_handle, now, state.usage_page, state.usage, value);
            }
        }
        for (int j = 0; j < joystick.num_input_state; j++) {
            JoystickInputState &state = joystick.input_state[j];
            if (state.is_button) {
                continue;
            }
            ULONG raw_value;
            // A device may spread its inputs over several report kinds. An input this report does
            // not contain fails here and keeps its earlier value.
            if (calls->HidP_GetUsageValue(HidP_Input, state.usage_page, 0, state.usage, &raw_value,
                                          joystick.preparsed_data, report, report_size)
                != HIDP_STATUS_SUCCESS) {
                continue;
            }
            int64_t value = raw_value;
            if (state.bit_width < 32) {
                value &= (int64_t(1) << state.bit_width) - 1;
            }
            // Widens a negative number from its field width. In an 8-bit signed field 240 has the
            // top bit set and becomes 240 - 256 = -16. The mask above must run first, so that no
            // bits beyond the field take part.
            if (state.is_signed && state.bit_width > 0 && state.bit_width <= 32
                && (value >> (state.bit_width - 1)) & 1) {
                value -= int64_t(1) << state.bit_width;
            }
            if (int(value) != state.value) {
                state.value = int(value);
                hidjoy_handle_input(joystick.hid_handle, now, state.usage_page, state.usage,
                                    state.value);
            }
        }
        // Called once per report, after both passes, so the HID object has seen all changes of the
        // report by then.
        hidjoy_flush_events(joystick.hid_handle);
        break;
    }
    unlock_joysticks();
    mem_free(raw);
}

}  // namespace windows_input
