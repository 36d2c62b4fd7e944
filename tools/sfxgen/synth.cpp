/*
 * Turns voice descriptions into float sample buffers: mono for effects, interleaved stereo for
 * music loops. Both renderers rest on add_layer, which passes an oscillator through a low-pass
 * filter and an envelope and adds the result to a buffer; music reaches it through add_note, which
 * pans each note and wraps it round the loop. One Noise generator is threaded through a whole
 * render, so the order in which voices draw from it shapes the output. Normalising comes last,
 * once everything is mixed.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace sfxgen {

namespace {

constexpr double two_pi = 6.283185307179586;

// Phase counts cycles, not radians, and only its fractional part matters, so callers can let it
// grow. The noise wave ignores phase and is the only one that advances the generator.
double oscillator(Wave wave, double phase, double duty, Noise &noise)
{
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(two_pi * p);
    case Wave::Square: return p < duty ? 1.0 : -1.0;
    case Wave::Saw: return 2.0 * p - 1.0;
    case Wave::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::Noise: return noise.bipolar();
    }
    return 0.0;
}

// One-pole low-pass filter coefficient for a cutoff at `rate`.
double lowpass_coefficient(double cutoff, int rate)
{
    // The result lies between 0 and 1 for a positive cutoff; 900 Hz at 44100 gives about 0.12, so
    // each sample moves the filter 12% of the way to its input.
    return 1.0 - std::exp(-two_pi * cutoff / rate);
}

void normalise(std::vector<float> &samples, float peak_level)
{
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // A silent buffer stays as it is; going on would divide by zero.
    if (peak <= 0.0f) return;
    const float gain = peak_level / peak;
    for (float &s : samples) s *= gain;
}

// Adds one layer into `out` at sample offset `at` (wrapping modulo the buffer
// when `wrap` is set).
void add_layer(const Layer &layer, int rate, std::vector<float> &out, size_t at, bool wrap, Noise &noise)
{
    const size_t frames = static_cast<size_t>(layer.length * rate);
    double phase = 0.0;
    double filtered = 0.0;
    // A coefficient of 1 makes the filter output equal its input, so an unfiltered voice needs no
    // separate path.
    const double a = layer.lowpass > 0.0 ? lowpass_coefficient(layer.lowpass, rate) : 1.0;
    // freq_start must not be zero, even for noise voices, which make no use of the pitch.
    const double ratio = layer.freq_end / layer.freq_start;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double progress = static_cast<double>(i) / frames;
        // Equal steps in time give equal pitch ratios: a sweep from 130 to 42 Hz passes about 74
        // Hz halfway, not 86.
        double freq = layer.freq_start * std::pow(ratio, progress);
        if (layer.vibrato_rate > 0.0) {
            freq *= 1.0 + layer.vibrato_depth * std::sin(two_pi * layer.vibrato_rate * t);
        }
        double env = 1.0;
        if (layer.attack > 0.0 && t < layer.attack) env = t / layer.attack;
        const double remaining = layer.length - t;
        // Multiplying rather than assigning lets the release overlap the attack in a voice too
        // short to hold both.
        if (layer.release > 0.0 && remaining < layer.release) env *= std::max(0.0, remaining / layer.release);
        if (layer.decay > 0.0) env *= std::exp(-layer.decay * t);
        double sample = oscillator(layer.wave, phase, layer.duty, noise);
        // Adding up the phase, rather than computing it from t, keeps the wave continuous while
        // sweep and vibrato change the frequency.
        phase += freq / rate;
        filtered += a * (sample - filtered);
        size_t index = at + i;
        if (index >= out.size()) {
            if (!wrap) break;
            index %= out.size();
        }
        out[index] += static_cast<float>(filtered * env * layer.volume);
    }
}

double layer_end(const Layer &layer)
{
    // Three plays of 0.2 s, 0.1 s apart from time 0, end at 0.4 s: two gaps plus one length.
    return layer.start + (layer.repeat - 1) * layer.gap + layer.length;
}

}  // namespace

uint32_t name_seed(const std::string &name)
{
    uint32_t h = 2166136261u;  // FNV-1a
    // Going through unsigned char gives bytes above 127 the same hash whether plain char is signed
    // or not.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::vector<float> render_effect(const Effect &effect)
{
    double end = 0.0;
    for (const Layer &layer : effect.layers) end = std::max(end, layer_end(layer));
    const double body = effect.loop && effect.loop_length > 0.0 ? effect.loop_length : end;
    const size_t body_frames = std::max<size_t>(1, static_cast<size_t>(body * effect.rate));
    // A loop renders a little past its end and folds that tail over its start.
    const size_t fade = effect.loop ? body_frames / 8 : 0;
    // Sized for the longer of the body with its fade tail and the last voice's end, so the fold
    // below can read body_frames + i without leaving the buffer.
    std::vector<float> out(std::max(body_frames + fade, static_cast<size_t>(end * effect.rate) + 1), 0.0f);

    // Seeding from the name gives differently named effects their own noise, so renaming one that
    // has noise layers changes its samples.
    Noise noise(name_seed(effect.name));
    for (const Layer &layer : effect.layers) {
        for (int r = 0; r < std::max(1, layer.repeat); ++r) {
            const double start = layer.start + r * layer.gap;
            add_layer(layer, effect.rate, out, static_cast<size_t>(start * effect.rate), false, noise);
        }
    }
    if (effect.loop) {
        for (size_t i = 0; i < fade; ++i) {
            // At i = 0 the output is purely the tail's first sample, the one that follows the
            // body's last, so the jump back to the start is continuous; the weight then shifts to
            // the original opening.
            const float w = static_cast<float>(i) / fade;
            out[i] = out[i] * w + out[body_frames + i] * (1.0f - w);
        }
        out.resize(body_frames);
    }
    normalise(out, 0.9f);
    return out;
}

size_t music_frames(const Music &music)
{
    // Eight bars at tempo 120 last 16 s, which is 705600 frames at 44100.
    return static_cast<size_t>(music.bars * 4 * 60.0 / music.tempo * music.rate);
}

namespace {

double note_freq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// MIDI note of a scale degree (0-based, may exceed 6 for higher octaves).
int degree_note(const Music &music, int degree)
{
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int *scale = music.minor ? minor : major;
    // Integer division truncates towards zero, so negative degrees are rounded down by hand to
    // keep step within 0 to 6. Degree -1 gives octave -1 and step 6, the scale note just below the
    // root.
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int step = degree - octave * 7;
    return music.root + 12 * octave + scale[step];
}

// Adds a note into a stereo buffer, wrapping modulo the loop.
void add_note(std::vector<float> &lr, const Layer &voice, double start, int rate, double pan, Noise &noise)
{
    // The note is rendered alone from frame 0, then mixed in at its place; the voice's own start,
    // repeat and gap are not used here.
    std::vector<float> mono(static_cast<size_t>(voice.length * rate) + 1, 0.0f);
    add_layer(voice, rate, mono, 0, false, noise);
    const size_t frames = lr.size() / 2;
    const size_t at = static_cast<size_t>(start * rate);
    // The squares of the two gains add up to 1, so a note keeps its power wherever it is panned.
    // Pan must stay within -1 to 1.
    const float left = static_cast<float>(std::sqrt(0.5 * (1.0 - pan)));
    const float right = static_cast<float>(std::sqrt(0.5 * (1.0 + pan)));
    for (size_t i = 0; i < mono.size(); ++i) {
        // Both a tail and a whole note starting past the end, such as an arp echo in the last bar,
        // land at the loop's beginning.
        const size_t f = (at + i) % frames;
        lr[2 * f] += mono[i] * left;
        lr[2 * f + 1] += mono[i] * right;
    }
}

}  // namespace

std::vector<float> render_music(const Music &music)
{
    const size_t frames = music_frames(music);
    std::vector<float> lr(frames * 2, 0.0f);
    const double beat = 60.0 / music.tempo;
    const double bar = 4.0 * beat;
    // The lead's choices and the drums' noise share this generator, so adding or removing either
    // part changes the other.
    Noise noise(music.seed ^ name_seed(music.name));
    auto has = [&](const char *part) {
        return std::find(music.parts.begin(), music.parts.end(), part) != music.parts.end();
    };

    int melody = 4;  // a random walk over the scale, for the lead
    for (int b = 0; b < music.bars; ++b) {
        // The chord list must not be empty, as its size is the divisor.
        const int degree = music.chords[b % music.chords.size()];
        const double t0 = b * bar;
        if (has("pad")) {
            for (int k = 0; k < 3; ++k) {
                // Every other scale degree stacks a triad: degree 5 over a minor root of 57 gives
                // notes 65, 69 and 72.
                const double f = note_freq(degree_note(music, degree + 2 * k));
                for (int d = -1; d <= 1; d += 2) {
                    Layer v;
                    v.wave = Wave::Saw;
                    // Two copies, 0.3% sharp and flat and panned to opposite sides, widen the
                    // chord.
                    v.freq_start = v.freq_end = f * (1.0 + 0.003 * d);
                    // The pad outlasts its bar by 15%, so its release overlaps the next chord's
                    // attack.
                    v.length = bar * 1.15;
                    v.attack = bar * 0.35;
                    v.release = bar * 0.45;
                    v.lowpass = 900.0;
                    v.volume = 0.10;
                    add_note(lr, v, t0, music.rate, 0.5 * d, noise);
                }
            }
        }
        if (has("bass")) {
            for (int q = 0; q < 4; ++q) {
                Layer v;
                v.wave = Wave::Triangle;
                v.freq_start = v.freq_end = note_freq(degree_note(music, degree) - 24);
                v.length = beat * (q % 2 == 0 ? 0.9 : 0.45);
                v.attack = 0.01;
                v.release = 0.08;
                v.volume = 0.32;
                add_note(lr, v, t0 + q * beat, music.rate, 0.0, noise);
            }
        }
        if (has("arp")) {
            static const int pattern[8] = {0, 2, 4, 7, 4, 2, 0, 4};
            for (int e = 0; e < 8; ++e) {
                Layer v;
                v.wave = Wave::Triangle;
                v.freq_start = v.freq_end = note_freq(degree_note(music, degree + pattern[e]) + 12);
                v.length = beat * 0.9;
                v.attack = 0.005;
                v.decay = 5.0;
                v.release = 0.1;
                v.volume = 0.12;
                const double at = t0 + e * beat / 2;
                add_note(lr, v, at, music.rate, e % 2 ? 0.4 : -0.4, noise);
                v.volume *= 0.4;  // an echo three eighths later
                add_note(lr, v, at + 1.5 * beat, music.rate, e % 2 ? -0.4 : 0.4, noise);
            }
        }
        if (has("lead")) {
            for (int q = 0; q < 4; ++q) {
                // Gives a step of -2 to 2. The draw is made on the first beat too, though its
                // result is replaced there.
                const uint32_t r = noise.next() % 5;
                melody = std::clamp(melody + static_cast<int>(r) - 2, 0, 9);
                // Each bar opens an octave above the chord's root, up to degree 11; the next
                // beat's clamp pulls the walk back to 9 or below.
                if (q == 0) melody = std::clamp(degree + 7, 0, 11);
                // The draw comes before the q test, so it happens on every beat; swapping the
                // operands would shift all later random values. A rest still keeps the melody's
                // move.
                if (noise.next() % 4 == 0 && q != 0) continue;  // a rest now and then
                Layer v;
                v.wave = Wave::Sine;
                v.freq_start = v.freq_end = note_freq(degree_note(music, melody) + 12);
                v.length = beat * 0.95;
                v.attack = 0.03;
                v.release = 0.25;
                v.vibrato_rate = 5.0;
                v.vibrato_depth = 0.004;
                v.volume = 0.16;
                add_note(lr, v, t0 + q * beat, music.rate, 0.1, noise);
            }
        }
        if (has("drums")) {
            for (int e = 0; e < 8; ++e) {
                const double at = t0 + e * beat / 2;
                Layer hat;
                hat.wave = Wave::Noise;
                hat.length = 0.05;
                hat.attack = 0.001;
                hat.decay = 60.0;
                hat.volume = 0.06;
                hat.lowpass = 9000.0;
                add_note(lr, hat, at, music.rate, 0.3, noise);
                // Eighths 0 and 4 put the kick on beats one and three; the snare's 2 and 6 fall on
                // two and four.
                if (e % 4 == 0) {
                    Layer kick;
                    kick.wave = Wave::Sine;
                    kick.freq_start = 130.0;
                    kick.freq_end = 42.0;
                    kick.length = 0.3;
                    kick.attack = 0.002;
                    kick.decay = 9.0;
                    kick.volume = 0.5;
                    add_note(lr, kick, at, music.rate, 0.0, noise);
                }
                if (e % 4 == 2) {
                    Layer snare;
                    snare.wave = Wave::Noise;
                    snare.length = 0.18;
                    snare.attack = 0.001;
                    snare.decay = 18.0;
                    snare.lowpass = 4000.0;
                    snare.volume = 0.22;
                    add_note(lr, snare, at, music.rate, -0.1, noise);
                }
            }
        }
    }
    // Scaling the finished mix makes the part volumes above matter only relative to each other.
    normalise(lr, 0.85f);
    return lr;
}

}  // namespace sfxgen
