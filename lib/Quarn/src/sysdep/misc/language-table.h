#pragma once

// The languages the engine can name, with their Windows language identifiers,
// shared by the platform layers' language queries.

#include <cstdint>

struct LanguageRow {
    uint16_t id;        // Windows language identifier; below 0x400 a primary language
    char language[3];   // two letters, "??" for a language without a code
    char dialect[3];    // two letters or ""
};

extern const LanguageRow language_table[];
extern const int language_table_size;
