// The crash report's text and file name, the same on every platform.
// Addresses are printed with every digit, at least 8.

#include "Debug/CrashReport.h"
#include "Debug/CrashReport_text.h"

#include "Debug/DebugHelper.h"

#include <quarn/strformat.h>

#include <cstdarg>
#include <cstring>

namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 6;
constexpr int kVersionBuild = 13;

char report[512 * 1024];
int report_length = 0;
// Once a piece is cut short, later ones are dropped until the next crash_report_begin, so no text
// follows a torn line.
bool report_full = false;
char frame_line[2048];
char module_range[1000];
char module_path[999];

void append(const char *format, ...)
{
    if (report_full) return;
    const int room = static_cast<int>(sizeof(report)) - report_length;
    va_list args;
    va_start(args, format);
    const int length = vstrformat(report + report_length, room, format, args);
    va_end(args);
    // A length equal to room counts as cut short too, since the terminating zero needs the last
    // byte.
    if (length < room) {
        report_length += length;
    } else {
        // Cut short: keep what fitted.
        report_length += static_cast<int>(std::strlen(report + report_length));
        report_full = true;
    }
}

}  // namespace

void crash_report_begin()
{
    report_length = 0;
    report_full = false;
    report[0] = '\0';
    append("Version =  %d.%d.%d", kVersionMajor, kVersionMinor, kVersionBuild);
    append("\n\nStack Trace: \n");
}

void crash_report_frame(int number, uintptr_t pc, const char *symbol)
{
    const unsigned long long shown = pc;
    if (symbol) {
        strformat(frame_line, sizeof(frame_line), "0x%08llx %s", shown, symbol);
    } else {
        // The map-file table holds 32-bit addresses; a wider one is not in it.
        const char *name =
            pc <= UINT32_MAX ? DebugHelper::GetDebugHelper()->FindFunctionName(static_cast<uint32_t>(pc)) : "";
        if (name[0]) {
            // The 64-byte limit cuts long map names: ten characters of address, a space and the
            // terminator leave 52 for the name.
            strformat(frame_line, 64, "0x%08llx %s", shown, name);
        } else {
            strformat(frame_line, 64, "0x%08llx", shown);
        }
    }
    // The line break comes before the frame, so its line stays open until whatever is appended
    // next breaks it.
    append("\n%d - %s", number, frame_line);
}

void crash_report_begin_modules()
{
    append("\n\nModules:\n\n");
}

void crash_report_module(bool known, uintptr_t low, uintptr_t high, const char *path)
{
    if (known) {
        strformat(module_range, sizeof(module_range), "0x%08llx-0x%08llx  ", static_cast<unsigned long long>(low),
                  static_cast<unsigned long long>(high));
        append("%s", module_range);
        if (path && path[0]) {
            strformat(module_path, sizeof(module_path), "%s", path);
            append("%s", module_path);
        } else {
            append("<unknown module>");
        }
    }
    append("\n");
}

const char *crash_report_text(int *length)
{
    *length = report_length;
    return report;
}

int crash_report_file_name(char *buf, int size, int64_t unix_time, long offset)
{
    const int64_t local = unix_time + offset;
    int64_t days = local / 86400;
    int64_t seconds = local % 86400;
    // Division truncates toward zero, so a local time before 1970 borrows a day: -1 gives day 0
    // and second -1, corrected to day -1 and second 86399.
    if (seconds < 0) {
        seconds += 86400;
        days--;
    }
    // Month and day from the day count since 1970-01-01 (proleptic
    // Gregorian calendar, in 400-year eras starting on March 1st).
    const int64_t z = days + 719468;
    // Subtracting 146096 makes the truncating division round down for a negative z, which keeps
    // day_of_era within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t day_of_era = z - era * 146097;
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    // Years start in March here, so a leap day comes last and shifts no month's start. For
    // 1970-01-01, day_of_era is 135080, year_of_era 369 and day_of_year 306.
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Day 306 gives shifted month 1532 / 153 = 10, which becomes month 1, and day 306 - 306 + 1 =
    // 1.
    const int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    return strformat(buf, size, "crashlogs/crash.%02d.%02d.%02d.%02d.txt", month, day,
                     static_cast<int>(seconds / 3600), static_cast<int>(seconds % 3600 / 60));
}
