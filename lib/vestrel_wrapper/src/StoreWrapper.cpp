// The store wrapper's exports, its global state and its log. Everything runs on
// the game's main thread; the client calls the mirror only from inside
// ProcessData, which Run calls on that thread.
#include "StoreWrapper.h"

#include "VestrelAchievements.h"
#include "WrapperState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace api = vestrel::api;

// Never destroyed at unload: its destructor would call a client and a log
// callback that may already be gone.
CVestrelAchievements *g_mirror = nullptr;

namespace {

bool initialised = false;
StoreWrapper_LogFunc logFunc = nullptr;
bool debugLog = false;
// Requests made before the user's achievements are known, kept as copies.
std::vector<std::string> pendingSets;
std::vector<std::string> pendingClears;

void vlog(const char *format, va_list args)
{
    char buffer[4100];
    std::vsnprintf(buffer, 4096, format, args);
    if (logFunc) logFunc(buffer);
}

bool mirror_ready()
{
    return g_mirror && g_mirror->statsReceived;
}

void destroy_mirror()
{
    delete g_mirror;
    g_mirror = nullptr;
}

}  // namespace

void LogMessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void LogDebugMessage(const char *format, ...)
{
    if (!debugLog) return;
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

bool StoreWrapper_Init(const char *clientId, const char *clientSecret)
{
    if (!clientId || !clientSecret) {
        LogMessage("VestrelAPI initialization failed. No client id and/or secret key given.\n");
        return false;
    }
    api::Init(api::InitOptions(clientId, clientSecret, ".", 0, 0, 0, 0));
    if (const api::IError *error = api::GetError()) {
        LogMessage("VestrelAPI initialization failed. Reason: %s\n", error->GetMsg());
        return false;
    }
    initialised = true;
    LogMessage("VestrelAPI initialized.\n");
    // A client without a user interface cannot sign anyone in; the game plays on.
    if (api::IUser *user = api::User()) user->SignIn(0, nullptr);
    return true;
}

void StoreWrapper_Done()
{
    destroy_mirror();
    if (initialised) {
        api::Shutdown();
        initialised = false;
    }
}

void StoreWrapper_Run()
{
    if (!initialised) return;
    if (mirror_ready()) {
        // All sets before all clears, whatever order the game made them in.
        for (const std::string &id : pendingSets) g_mirror->SetAchievement(id.c_str());
        for (const std::string &id : pendingClears) g_mirror->ClearAchievement(id.c_str());
        pendingSets.clear();
        pendingClears.clear();
    } else {
        api::IUser *user = api::User();
        if (user && user->SignedIn() && g_mirror && !g_mirror->requestPending) RequestStatsIfSignedIn();
    }
    api::ProcessData();
}

bool StoreWrapper_IsInitialized()
{
    return initialised;
}

bool StoreWrapper_InitAchievements(StoreAchievement_t *achievements, int count)
{
    destroy_mirror();
    if (!initialised) return false;
    g_mirror = new CVestrelAchievements(achievements, count);
    return true;
}

bool StoreWrapper_AchievementsInitialized()
{
    return mirror_ready();
}

bool StoreWrapper_SetAchievement(const char *id)
{
    if (mirror_ready()) {
        g_mirror->SetAchievement(id);
        return false;
    }
    pendingSets.emplace_back(id);
    return true;
}

bool StoreWrapper_ClearAchievement(const char *id)
{
    if (mirror_ready()) {
        g_mirror->ClearAchievement(id);
        return false;
    }
    pendingClears.emplace_back(id);
    return true;
}

int StoreWrapper_FilterText(char *buffer, int length, const char *text)
{
    if (!buffer || length <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (text) std::strncpy(buffer, text, static_cast<size_t>(length));
    return 0;
}

void StoreWrapper_SetLogFunc(StoreWrapper_LogFunc func, bool debug)
{
    logFunc = func;
    debugLog = debug;
}

StoreWrapper_LogFunc StoreWrapper_GetLogFunc()
{
    return logFunc;
}

bool StoreWrapper_GetDebugLog()
{
    return debugLog;
}
