/*
 * Reads the line-based parameter text into Effect and Music values for the renderer.
 * parse_sound_file splits a line into words and picks the block by its first word; the key=value
 * pairs go to parse_layer_key or parse_music_key, which convert and range-check one value and
 * return false for an unknown key as well as a bad value. A layer line belongs to the sound most
 * recently added to the output, so order matters, while a music line is complete in itself.
 */
#include "sfxfile.h"

#include <cstdlib>
#include <sstream>

namespace sfxgen {

namespace {

bool parse_number(const std::string &text, double *value)
{
    // strtod turns empty text into 0 and would leave end at the terminator, so it is refused here.
    // Trailing characters fail the last test: "2.0s" stops at the s.
    if (text.empty()) return false;
    char *end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// "A" or "A:B" into two numbers (B defaults to A).
bool parse_pair(const std::string &text, double *a, double *b)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        if (!parse_number(text, a)) return false;
        *b = *a;
        return true;
    }
    // Only the first colon splits: in "1:2:3" the second part is "2:3", which parse_number
    // refuses, as it does the empty part of "300:".
    return parse_number(text.substr(0, colon), a) && parse_number(text.substr(colon + 1), b);
}

bool parse_wave(const std::string &text, Wave *wave)
{
    static const struct { const char *name; Wave wave; } waves[] = {
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw},
        {"triangle", Wave::Triangle}, {"noise", Wave::Noise},
    };
    for (const auto &w : waves) {
        if (text == w.name) {
            *wave = w.wave;
            return true;
        }
    }
    return false;
}

bool parse_layer_key(const std::string &key, const std::string &value, Layer *layer)
{
    double a = 0, b = 0;
    if (key == "wave") return parse_wave(value, &layer->wave);
    if (key == "freq") {
        if (!parse_pair(value, &a, &b) || a <= 0 || b <= 0) return false;
        layer->freq_start = a;
        layer->freq_end = b;
        return true;
    }
    if (key == "vib") {
        if (!parse_pair(value, &a, &b)) return false;
        layer->vibrato_rate = a;
        layer->vibrato_depth = b;
        return true;
    }
    if (key == "repeat") {
        // Requiring at least 1 before truncation keeps the stored count at 1 or more; 2.9 becomes
        // 2.
        if (!parse_pair(value, &a, &b) || a < 1) return false;
        layer->repeat = static_cast<int>(a);
        layer->gap = b;
        return true;
    }
    // The keys left take one non-negative number. len=0 passes here and is refused by
    // parse_sound_file once the whole line is read.
    if (!parse_number(value, &a) || a < 0) return false;
    if (key == "start") layer->start = a;
    else if (key == "len") layer->length = a;
    else if (key == "attack") layer->attack = a;
    else if (key == "release") layer->release = a;
    else if (key == "decay") layer->decay = a;
    else if (key == "vol") layer->volume = a;
    else if (key == "lowpass") layer->lowpass = a;
    else if (key == "duty") layer->duty = a;
    else return false;
    return true;
}

bool parse_music_key(const std::string &key, const std::string &value, Music *music)
{
    double a = 0;
    if (key == "scale") {
        if (value != "minor" && value != "major") return false;
        music->minor = value == "minor";
        return true;
    }
    if (key == "chords" || key == "parts") {
        std::vector<std::string> items;
        std::stringstream in(value);
        std::string item;
        while (std::getline(in, item, ',')) items.push_back(item);
        // An empty value yields no items, so "chords=" is refused.
        if (items.empty()) return false;
        if (key == "parts") {
            music->parts = items;
            return true;
        }
        // The given chords replace the list already in music rather than extending it. A bad item
        // can leave it half filled, but the caller then drops the whole Music.
        music->chords.clear();
        for (const std::string &i : items) {
            if (!parse_number(i, &a)) return false;
            music->chords.push_back(static_cast<int>(a));
        }
        return true;
    }
    if (!parse_number(value, &a)) return false;
    // The range tests sit in the conditions, so tempo=0 matches no branch and ends at the final
    // return false, like an unknown key.
    if (key == "tempo" && a > 0) music->tempo = a;
    else if (key == "bars" && a >= 1) music->bars = static_cast<int>(a);
    else if (key == "root") music->root = static_cast<int>(a);
    else if (key == "seed") music->seed = static_cast<uint32_t>(a);
    else if (key == "rate" && a >= 8000) music->rate = static_cast<int>(a);
    else return false;
    return true;
}

}  // namespace

bool parse_sound_file(const std::string &text, const std::string &file_name, SoundFile *out, std::string *error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string &message) {
        *error = file_name + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') continue;
        if (keyword == "sound") {
            Effect effect;
            if (!(words >> effect.name)) return fail("sound needs a file name");
            std::string word;
            while (words >> word) {
                double seconds = 0;
                // For "loop 2.0" the condition itself reads the next word, so word then holds
                // "2.0"; a bad length is thus the word named in the error.
                if (word == "loop" && words >> word && parse_number(word, &seconds) && seconds > 0) {
                    effect.loop = true;
                    effect.loop_length = seconds;
                } else {
                    return fail("unknown sound option '" + word + "'");
                }
            }
            out->effects.push_back(effect);
        } else if (keyword == "layer") {
            if (out->effects.empty()) return fail("layer outside a sound");
            Layer layer;
            std::string pair;
            while (words >> pair) {
                const size_t eq = pair.find('=');
                if (eq == std::string::npos || !parse_layer_key(pair.substr(0, eq), pair.substr(eq + 1), &layer)) {
                    return fail("bad layer setting '" + pair + "'");
                }
            }
            // Tested after all pairs, so len may stand anywhere among the settings.
            if (layer.length <= 0) return fail("a layer needs len > 0");
            out->effects.back().layers.push_back(layer);
        } else if (keyword == "music") {
            Music music;
            if (!(words >> music.name)) return fail("music needs a file name");
            std::string pair;
            while (words >> pair) {
                const size_t eq = pair.find('=');
                if (eq == std::string::npos || !parse_music_key(pair.substr(0, eq), pair.substr(eq + 1), &music)) {
                    return fail("bad music setting '" + pair + "'");
                }
            }
            out->music.push_back(music);
        } else {
            return fail("unknown keyword '" + keyword + "'");
        }
    }
    // A sound's layers follow on later lines, so this can be checked only at the end of the text;
    // the message names the sound, since number now holds the last line.
    for (const Effect &effect : out->effects) {
        if (effect.layers.empty()) {
            *error = file_name + ": sound " + effect.name + " has no layer";
            return false;
        }
    }
    return true;
}

}  // namespace sfxgen
