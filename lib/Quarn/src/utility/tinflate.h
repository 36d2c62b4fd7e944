#pragma once

// The engine's own deflate decoder (RFC 1951, with an optional RFC 1950
// header in front).  It keeps no window of its own: back-references are read
// from the output buffer, so the whole output must stay in one buffer.  Output
// past the buffer is counted but not stored, so a caller can learn the full
// length with a short buffer; the CRC only covers what was stored.

#include <cstdint>

// CRC-32 (reflected polynomial 0xEDB88320) of every byte value.
extern const uint32_t crc32_table[256];

// Bytes a tinflate_partial() state buffer needs.  The buffer must also be
// aligned for a pointer.
int tinflate_state_size(void);

// Inflates a complete stream.  Answers the inflated length (which may exceed
// output_size; only the first output_size bytes are stored), or -1 when the
// data are invalid or end before the last block.  *crc_ret (when given)
// receives the CRC-32 of the output.
int tinflate(const void *compressed_data, int compressed_size,
             void *output_buffer, int output_size, uint32_t *crc_ret);

// Inflates a stream fed in pieces.  The caller zeroes the state before the
// first call, then passes each next piece with the same output buffer and
// size.  Answers 0 once the last block has been decoded (*size_ret and
// *crc_ret, when given, receive the length and CRC), 1 when every byte given
// so far has been used and more are needed, -1 on error.
int tinflate_partial(const void *compressed_data, int compressed_size,
                     void *output_buffer, int output_size,
                     int *size_ret, uint32_t *crc_ret,
                     void *state_buffer, int state_buffer_size);
