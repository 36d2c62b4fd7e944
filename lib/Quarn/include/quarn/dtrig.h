#pragma once

// Trigonometry in degrees.  Every multiple of 15 degrees answers the exact
// single-precision table value (sin 90 is exactly 1, cos 90 exactly 0);
// other angles go through the float math library.

float dsinf(float angle);
float dcosf(float angle);
// tan 90 and tan 270 (and their multiples of 360) are +infinity.
float dtanf(float angle);
// Both at once, with a single library call for angles off the table.
void dsincosf(float angle, float *sin_ret, float *cos_ret);

// Inverses answering degrees; the sines of multiples of 15 degrees map back
// to exactly those angles.
float dasinf(float x);
float dacosf(float x);
float datan2f(float y, float x);
