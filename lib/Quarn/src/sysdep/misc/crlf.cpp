#include "sysdep/misc/crlf.h"

void crlf_write(const char *message, int len,
                void (*write)(void *context, const char *data, size_t size), void *context)
{
    // Gather into a local buffer so a message goes out in few writes.
    char buffer[1024];
    size_t used = 0;
    for (int i = 0; i < len; i++) {
        if (used + 2 > sizeof(buffer)) {
            write(context, buffer, used);
            used = 0;
        }
        if (message[i] == '\n') {
            buffer[used++] = '\r';
        }
        buffer[used++] = message[i];
    }
    if (used > 0) {
        write(context, buffer, used);
    }
}
