/*
 * Gives constant strings for the few error codes with a fixed wording and null for the rest, so a
 * caller must test the result before printing it.
 */
#include "sysdep/misc/syserr-text.h"

#include <quarn/syserr.h>

const char *syserr_fixed_text(int code)
{
    switch (code) {
    case SYSERR_FILE_NOT_FOUND:
        return "File not found";
    case SYSERR_FILE_ACCESS_DENIED:
        return "Access denied";
    case SYSERR_FILE_ASYNC_ABORTED:
        return "Asynchronous read aborted";
    case SYSERR_FILE_ASYNC_INVALID:
        return "Invalid asynchronous read ID";
    case SYSERR_FILE_ASYNC_FULL:
        return "Asynchronous read table full";
    default:
        return nullptr;
    }
}
