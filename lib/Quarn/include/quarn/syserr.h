#pragma once

// Engine error codes, recorded by the platform layer when an operation fails
// and read back with sys_last_error().  0 means no error has been recorded.

enum {
    SYSERR_UNKNOWN_ERROR = 1,
    SYSERR_INVALID_PARAMETER = 2,
    SYSERR_OUT_OF_MEMORY = 3,
    SYSERR_BUFFER_OVERFLOW = 4,
    SYSERR_TRANSIENT_FAILURE = 5,
    SYSERR_FILE_NOT_FOUND = 6,
    SYSERR_FILE_ACCESS_DENIED = 7,
    SYSERR_FILE_WRONG_TYPE = 8,
    SYSERR_FILE_ASYNC_ABORTED = 9,
    SYSERR_FILE_ASYNC_INVALID = 10,
    SYSERR_FILE_ASYNC_FULL = 11,
};
