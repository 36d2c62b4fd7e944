#pragma once

// Resource-manager services for other engine units (the package reader).

#include <cstdint>

struct SysFile;

// Opens a private handle on the stored bytes of a resource name, positioned at
// the first byte, with their absolute offset in that file and their size.
// Answers null when an argument is missing, the name is not found, the data
// are compressed or the handle cannot be duplicated.  The caller closes it.
SysFile *resource_internal_open_file(const char *name, int64_t *offset_ret, int64_t *size_ret);
