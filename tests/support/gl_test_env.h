#pragma once

// Prepares a test program that opens OpenGL displays on Mesa.
//
// Mesa is told to use softpipe: llvmpipe registers its JIT code's unwind
// tables while holding the unwinder's lock and then allocates, which
// deadlocks AddressSanitizer's slow unwinding of that allocation.  Mesa's
// modules are kept loaded after the display layer releases them, so that
// LeakSanitizer can name them in what Mesa itself never frees; those
// reports are suppressed, nothing else.
void gl_test_prepare(void);
