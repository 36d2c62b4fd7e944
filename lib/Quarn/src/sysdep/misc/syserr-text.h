#pragma once

// The fixed texts of the engine's error codes, shared by the platform layers'
// sys_last_errstr(); null for a code whose text comes from the system.
const char *syserr_fixed_text(int code);
