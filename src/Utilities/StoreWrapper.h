#pragma once

// The store wrapper's exports that the game calls.

// Copies the text into the buffer (at most `length` bytes), zero-filling the
// rest; 0 on success.
int StoreWrapper_FilterText(char *buffer, int length, const char *text);
