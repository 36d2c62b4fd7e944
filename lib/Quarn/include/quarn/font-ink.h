#pragma once

// The ink of a laid-out string, for checks of where text lands (kept apart
// from font.h, which nearly every drawing file includes).

// How far the string's own glyphs reach above and below the baseline (a
// string of capitals has no descent); 0 and 0 for nothing drawn.  A face that
// cannot tell answers its largest extents, as font_ascent and font_descent.
void font_text_ink(int font_id, const char *str, float size, float *above_ret, float *below_ret);
