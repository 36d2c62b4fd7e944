#pragma once

// The store wrapper's exports: the game hands over its log, starts and stops
// the store client, pumps it once a frame, lends its achievement table and
// asks for achievements to be unlocked or cleared. All on the main thread.
#include "StoreAchievement.h"

#define STOREWRAPPER_API __attribute__((visibility("default")))

extern "C" {

// Receives each formatted message, its own "\n" included.
using StoreWrapper_LogFunc = void (*)(const char *message);

// Starts the store client; false (and a log line) when either credential is
// missing or the client fails, and the game then runs without it.
STOREWRAPPER_API bool StoreWrapper_Init(const char *clientId, const char *clientSecret);
// Ends the achievement mirror and shuts the client down.
STOREWRAPPER_API void StoreWrapper_Done();
// Per-frame pump; nothing when the client was not started.
STOREWRAPPER_API void StoreWrapper_Run();
STOREWRAPPER_API bool StoreWrapper_IsInitialized();
// Lends the table (it must stay in place until the next call or Done); false
// when the client is not started.
STOREWRAPPER_API bool StoreWrapper_InitAchievements(StoreAchievement_t *achievements, int count);
// The user's achievements have arrived.
STOREWRAPPER_API bool StoreWrapper_AchievementsInitialized();
// True when the request was queued until the user's achievements arrive,
// false when it was handled at once.
STOREWRAPPER_API bool StoreWrapper_SetAchievement(const char *id);
STOREWRAPPER_API bool StoreWrapper_ClearAchievement(const char *id);
// Copies the text into the buffer as strncpy does (at most `length` bytes,
// the rest zero-filled); returns 0.
STOREWRAPPER_API int StoreWrapper_FilterText(char *buffer, int length, const char *text);
STOREWRAPPER_API void StoreWrapper_SetLogFunc(StoreWrapper_LogFunc func, bool debugLog);
STOREWRAPPER_API StoreWrapper_LogFunc StoreWrapper_GetLogFunc();
STOREWRAPPER_API bool StoreWrapper_GetDebugLog();

}
