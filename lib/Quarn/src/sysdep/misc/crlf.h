#pragma once

// Log lines end in CR LF on every platform: the message's len bytes go to
// write (in a few pieces) with every LF preceded by a CR.

#include <cstddef>

void crlf_write(const char *message, int len,
                void (*write)(void *context, const char *data, size_t size), void *context);
