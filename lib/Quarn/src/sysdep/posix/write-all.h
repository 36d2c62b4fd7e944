#pragma once

#include <cstddef>

// Writes all size bytes to the file descriptor, retrying short writes and
// interruptions.  Answers true when everything was written.
bool posix_write_all(int fd, const void *data, size_t size);
