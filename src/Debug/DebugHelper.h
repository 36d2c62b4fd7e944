#pragma once

#include <cstdint>
#include <map>
#include <string>

// The crash report: when the process crashes, a text file under "crashlogs/"
// in the working folder gets the game's version, the stack of the crashing
// thread and the loaded modules, and the process ends.  The one instance
// holds a symbol table read from a map file and three texts the world keeps
// current.
class DebugHelper {
public:
    // Start address of a function to its name.
    std::map<uint32_t, std::string> functionAddresses;
    std::string playerBlueprint;
    std::string enemyBlueprint;
    std::string lastEvent;

    // The one instance, created on first use.
    static DebugHelper *GetDebugHelper();

    // Installs the crash report once per process; later calls do nothing.
    static void DebugInit();

    // Writes the report for a crash whose machine state is context (the
    // ucontext_t a signal handler receives, or the exception pointers of an
    // exception filter; null reports the caller's own stack) and answers 1:
    // the process is to end.
    static int CrashCatcher(void *context);

    void SetPlayerBlueprint(const std::string &blueprint);
    void SetEnemyBlueprint(const std::string &blueprint);
    void SetLastEvent(const std::string &event);

    // Fills the symbol table from the package's "main.map".
    void ParseFile();
    // The parsing step of ParseFile, on the map file's text.
    void ParseMapText(const char *text);

    // The name of the function the address most likely belongs to: the
    // nearest entry at or below it, else the nearest above it; "" when the
    // table is empty, the address is 0 or the entry found starts at 0.
    std::string LookupAdress(uint32_t address);
    // The same without copying, safe to use while crashing.
    const char *FindFunctionName(uint32_t address) const;
};

// DebugHelper::DebugInit for the engine's entry, which calls it first.
void DebugHelper_DebugInit();
