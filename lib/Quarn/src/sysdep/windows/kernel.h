#pragma once

// Pieces of the Windows kernel layer that its units share and that tests
// reach directly, so that rules depending on the machine (time zone, cores,
// system functions) can be checked with chosen inputs.

#include <cstddef>
#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The row of the language table for a Windows language identifier: an exact
// match, else a primary-language row equal to the identifier's low 10 bits.
// 1 with the two codes written (each 3 bytes), 0 when none matches.
int windows_language_from_id(unsigned int id, char *language_ret, char *dialect_ret);

// 1 makes condition variables created from now on use the fallback made of a
// semaphore and an event, as on systems without native ones; 0 goes back to
// the native ones where the system has them.
void windows_condvar_force_fallback(int force);

// The offset of local time from UTC in minutes for a time-zone answer
// (TIME_ZONE_ID_*) and its record; any unknown answer counts as UTC.
int windows_time_zone_offset(DWORD zone_id, const TIME_ZONE_INFORMATION *info);


// A function of a loaded module as a pointer of its own type; null when the
// module has none of that name.
template <typename Fn>
Fn windows_module_entry(HMODULE module, const char *name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// Frees a loaded module and forgets it; nothing for none.
inline void windows_unload_module(HMODULE &module)
{
    if (module) {
        FreeLibrary(module);
        module = nullptr;
    }
}

// Writes all of data to handle, as far as the system lets it; false on a
// failed write.
bool windows_write_all(HANDLE handle, const void *data, size_t size);

// The mutex record, shared with the condition variables that wait on it.
// Critical sections are always recursive.
struct SysMutex {
    CRITICAL_SECTION section;
};

// Stores the folder of the executable at path (UTF-8, backslashes) for
// windows_executable_dir(): everything before the last backslash, "." when
// there is none or only one at the start.
void windows_set_executable_dir(const char *path);
