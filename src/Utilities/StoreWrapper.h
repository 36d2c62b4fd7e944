#pragma once

// The store wrapper's exports that the game calls.

// Copies the text into the buffer (at most `length` bytes), zero-filling the
// rest; 0 on success.
int StoreWrapper_FilterText(char *buffer, int length, const char *text);

// Receives each formatted message of the wrapper.
using StoreWrapper_LogFunc = void (*)(const char *message);
void StoreWrapper_SetLogFunc(StoreWrapper_LogFunc func, bool debugLog);
// Starts the store client; false when either credential is missing or the
// client fails, and the game then runs without it.
bool StoreWrapper_Init(const char *clientId, const char *clientSecret);
// Per-frame pump; nothing when the client was not started.
void StoreWrapper_Run();
void StoreWrapper_Done();
