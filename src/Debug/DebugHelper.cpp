/*
 * Connects the crash handlers to the report writer and names code addresses from a linker map.
 * DebugInit creates the single helper and installs the handlers, which pass a crash to
 * CrashCatcher. While the report is built, FindFunctionName is asked about frames without a
 * symbol; it reads the table that ParseFile fills from main.map, and gives an empty name while
 * that table is empty.
 */
#include "Debug/DebugHelper.h"

#include "Debug/CrashReport.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"

#include <sstream>
#include <vector>

namespace {
bool didInit = false;
}

DebugHelper *DebugHelper::GetDebugHelper()
{
    static DebugHelper helper;
    return &helper;
}

void DebugHelper::DebugInit()
{
    if (didInit) return;
    didInit = true;
    // Created now, so a crash never has to construct it.
    GetDebugHelper();
    crash_report_install();
}

int DebugHelper::CrashCatcher(void *context)
{
    crash_report_write(context, __builtin_return_address(0));
    // On Windows this becomes the exception filter's answer, where 1 means the exception counts as
    // handled and the process ends; the POSIX handler ignores it.
    return 1;
}

void DebugHelper_DebugInit()
{
    DebugHelper::DebugInit();
}

void DebugHelper::SetPlayerBlueprint(const std::string &blueprint)
{
    playerBlueprint = blueprint;
}

void DebugHelper::SetEnemyBlueprint(const std::string &blueprint)
{
    enemyBlueprint = blueprint;
}

void DebugHelper::SetLastEvent(const std::string &event)
{
    lastEvent = event;
}

void DebugHelper::ParseFile()
{
    char *text = ResourceControl::GlobalResources.LoadFile("main.map");
    if (!text) {
        zarvel_log("No map file, unable to generate crash log!! \n");
        return;
    }
    ParseMapText(text);
    delete[] text;
}

void DebugHelper::ParseMapText(const char *text)
{
    std::istringstream stream(text);
    if (!stream) {
        zarvel_log("No map file, unable to generate stack trace! \n");
        return;
    }
    const char *const trimmed = " \t\r\n";
    std::string line;
    while (std::getline(stream, line)) {
        const size_t first = line.find_first_not_of(trimmed);
        // Skipping blank lines also guarantees that tokens[0] exists below, since a trimmed line
        // starts with a character other than a space.
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(trimmed) - first + 1);

        // Only spaces separate tokens; a tab stays inside its word.
        std::vector<std::string> tokens;
        std::istringstream words(line);
        std::string token;
        while (std::getline(words, token, ' ')) {
            if (!token.empty()) tokens.push_back(token);
        }

        // A linker map writes the functions of a program loaded low in
        // memory as "0x00..." addresses; every other line is skipped.
        if (tokens[0].find("0x00") == std::string::npos) continue;
        const uint32_t address = stringToHex(tokens[0]);
        // The first name listed for an address wins.
        if (functionAddresses.count(address)) continue;
        std::string name;
        // A name with spaces spans several tokens, and up to three are kept: "foo(int, char)" is
        // stored with a trailing space.
        for (size_t i = 1; i < tokens.size() && i <= 3; i++) {
            name += tokens[i] + " ";
        }
        functionAddresses[address] = name;
    }
}

const char *DebugHelper::FindFunctionName(uint32_t address) const
{
    if (functionAddresses.empty() || address == 0) return "";
    // Finds the last function starting at or below the address: with entries at 0x1000 and 0x2000,
    // 0x1800 yields the first and 0x2000 the second.
    auto entry = functionAddresses.upper_bound(address);
    if (entry == functionAddresses.begin()) {
        // Every entry lies above the address: the nearest one above.
        entry = functionAddresses.begin();
    } else {
        --entry;
    }
    if (entry->first == 0) return "";
    return entry->second.c_str();
}

std::string DebugHelper::LookupAdress(uint32_t address)
{
    return FindFunctionName(address);
}
