#pragma once

// State and log routines shared inside the store wrapper.
class CVestrelAchievements;

// The mirror over the game's table, or null; owned here.
extern CVestrelAchievements *g_mirror;

// Messages carry their own "\n"; longer ones are cut at 4095 characters.
void LogMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Dropped unless the game asked for debug messages.
void LogDebugMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
