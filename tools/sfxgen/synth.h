#pragma once

// Sound synthesis for the game's effects and music: every sound is a sum of
// simple voices (oscillators and filtered noise), rendered deterministically
// from its parameters, so the same description always gives the same samples.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sfxgen {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One voice of an effect.
struct Layer {
    Wave wave = Wave::Sine;
    double freq_start = 440.0;   // Hz at the start of the voice
    double freq_end = 440.0;     // Hz at its end (exponential sweep between)
    double start = 0.0;          // seconds after the sound starts
    double length = 0.2;         // seconds
    double attack = 0.005;       // seconds of linear fade-in
    double release = 0.05;       // seconds of linear fade-out at the end
    double decay = 0.0;          // exponential decay rate per second
    double volume = 1.0;
    double lowpass = 0.0;        // cutoff in Hz; 0 = none
    double vibrato_rate = 0.0;   // Hz
    double vibrato_depth = 0.0;  // fraction of the frequency
    double duty = 0.5;           // square waves only
    int repeat = 1;              // the voice is played this many times ...
    double gap = 0.0;            // ... this many seconds apart
};

// A sound effect: mono samples at `rate`.  A looping effect has no silence at
// its ends and its last sample joins its first smoothly.
struct Effect {
    std::string name;
    int rate = 22050;
    bool loop = false;
    double loop_length = 0.0;  // seconds; loops only (0 = the voices' length)
    std::vector<Layer> layers;
};

// A music loop: a chord progression played by a few parts.  Note tails wrap
// around the loop's end, so the loop repeats without a seam.
struct Music {
    std::string name;
    int rate = 44100;
    double tempo = 90.0;              // beats per minute, four beats a bar
    int bars = 8;
    int root = 57;                    // MIDI note of the key's root
    bool minor = true;
    std::vector<int> chords{0, 5, 3, 4};  // scale degrees, one chord per bar, repeating
    std::vector<std::string> parts{"pad", "bass"};
    uint32_t seed = 1;
};

// Deterministic pseudo-random numbers (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [-1, 1).
    double bipolar() { return (next() >> 8) * (2.0 / 16777216.0) - 1.0; }

private:
    uint32_t state_;
};

uint32_t name_seed(const std::string &name);

// Samples in [-1, 1], peak-normalised to 0.9.
std::vector<float> render_effect(const Effect &effect);

// Interleaved stereo samples in [-1, 1], peak-normalised to 0.85.
std::vector<float> render_music(const Music &music);

// Number of sample frames a music loop lasts (bars × 4 beats at its tempo).
size_t music_frames(const Music &music);

}  // namespace sfxgen
