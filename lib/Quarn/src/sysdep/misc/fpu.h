#pragma once

// Rounding to nearest, denormals read as zero, results flushed to zero, all
// six floating-point exceptions masked.  The x87 control word is left alone.
// Set on the main thread by the process entry.
void fpu_configure(void);
