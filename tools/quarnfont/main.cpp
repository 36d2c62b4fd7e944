// quarnfont: renders a TrueType or OpenType font at one size into a FONT
// file for the engine's bitmap fonts.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontmaker.h"

namespace {

const char usage_text[] =
    "Usage: quarnfont [OPTIONS] FONT.ttf SIZE OUT.font\n"
    "       quarnfont [OPTIONS] --height N FONT.ttf [SIZE] OUT.font\n"
    "  Renders FONT.ttf at SIZE pixels to the em into OUT.font.\n"
    "  --chars RANGES  the characters to include, as code points or FIRST-LAST\n"
    "                  ranges separated by commas (default 0x20-0x7E,0xA0-0xFF)\n"
    "  --text FILE     also every character of the UTF-8 text in FILE\n"
    "  --language CODE take from each --text file only the characters of its\n"
    "                  <text> elements of language CODE or of no language\n"
    "  --height N      a line height of exactly N pixels: the glyphs at SIZE,\n"
    "                  or without SIZE at the largest size whose line height fits\n"
    "  --outline PX    draw each glyph as a ring PX pixels wide around its outline\n"
    "  --baseline N    the baseline N pixels below the top of the line (default:\n"
    "                  the face's ascender at SIZE)\n"
    "  --threshold N   pixels covered N of 255 or more drawn full, the others empty\n"
    "  --help          show this text\n";

// Exit status 2 means a wrong command line; report gives 1 for work that failed.
int usage_error()
{
    std::fputs(usage_text, stderr);
    return 2;
}

int report(const std::string &message)
{
    std::fprintf(stderr, "quarnfont: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Reads the whole command line before any file, so the order of the options does not matter:
// --language holds for each --text file, even one named before it, and --chars does not discard
// characters a text adds. Then the texts extend the ranges, make_font builds the file in memory,
// and the result is written in one go.
int main(int argc, char **argv)
{
    quarnfont::Ranges ranges = quarnfont::default_ranges();
    quarnfont::Options options;
    std::vector<const char *> texts;
    const char *language = nullptr;
    std::vector<const char *> positional;
    auto number_arg = [](const char *text, double *value_ret) {
        char *end;
        errno = 0;
        *value_ret = std::strtod(text, &end);
        // Refuses an empty argument (end stays at text), trailing characters, a value out of
        // double's range, and the words "inf" and "nan", which strtod accepts.
        return !errno && !*end && end != text && std::isfinite(*value_ret);
    };
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--chars") == 0) {
            if (i + 1 >= argc) {
                return usage_error();
            }
            std::string error;
            // Replaces the default ranges instead of adding to them; of several --chars the last
            // one counts.
            if (!quarnfont::parse_ranges(argv[++i], &ranges, &error)) {
                return report(error);
            }
        } else if (std::strcmp(argv[i], "--text") == 0) {
            if (i + 1 >= argc) {
                return usage_error();
            }
            texts.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--language") == 0) {
            if (i + 1 >= argc) {
                return usage_error();
            }
            language = argv[++i];
        } else if (std::strcmp(argv[i], "--baseline") == 0 || std::strcmp(argv[i], "--threshold") == 0) {
            // The third character tells the two options apart, since strcmp has already matched
            // one of them. It has to be read before ++i moves on to the value.
            const bool baseline = argv[i][2] == 'b';
            double value;
            if (i + 1 >= argc) {
                return usage_error();
            }
            // Whole numbers up to 255: a baseline may be 0, the top of the line, but a threshold
            // starts at 1, because 0 in Options means no threshold. "12.5" fails the floor test.
            if (!number_arg(argv[++i], &value) || value < (baseline ? 0 : 1) || value > 255
                || value != std::floor(value)) {
                return report(std::string("bad ") + (baseline ? "baseline" : "threshold") + " \"" + argv[i] + "\"");
            }
            (baseline ? options.baseline : options.threshold) = int(value);
        } else if (std::strcmp(argv[i], "--height") == 0 || std::strcmp(argv[i], "--outline") == 0) {
            const bool height = argv[i][2] == 'h';
            double value;
            if (i + 1 >= argc) {
                return usage_error();
            }
            // A height must be a whole number of at least 1; an outline may be a fraction, and 0
            // means none.
            if (!number_arg(argv[++i], &value) || value < 0 || (height && (value < 1 || value != std::floor(value)))) {
                return report(std::string("bad ") + (height ? "height" : "outline") + " \"" + argv[i] + "\"");
            }
            if (height) {
                options.height = int(value);
            } else {
                options.outline = value;
            }
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage_error();
        } else {
            positional.push_back(argv[i]);
        }
    }
    // SIZE may be missing only when --height is given. The output path is the last argument in
    // both forms, which is why it is taken from the back.
    if (positional.size() != 3u && !(options.height > 0 && positional.size() == 2u)) {
        return usage_error();
    }
    const char *out_path = positional.back();

    // Stays 0 when SIZE is missing, which tells make_font to derive the size from the line height.
    double size = 0;
    if (positional.size() == 3u && (!number_arg(positional[1], &size) || !(size > 0))) {
        return report(std::string("bad size \"") + positional[1] + "\"");
    }
    for (const char *path : texts) {
        // Binary mode hands over the bytes unchanged, as the UTF-8 reading and the font data below
        // need them.
        std::ifstream text_file(path, std::ios::binary);
        if (!text_file) {
            return report(std::string("cannot open ") + path);
        }
        const std::string text((std::istreambuf_iterator<char>(text_file)), std::istreambuf_iterator<char>());
        // Without --language the file is taken as plain text, so the characters of any markup in
        // it are included as well.
        if (language) {
            quarnfont::add_language_text_chars(text, language, &ranges);
        } else {
            quarnfont::add_text_chars(text, &ranges);
        }
    }

    std::ifstream in(positional[0], std::ios::binary);
    if (!in) {
        return report(std::string("cannot open ") + positional[0]);
    }
    const std::vector<uint8_t> font_file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());

    std::vector<uint8_t> out;
    std::string error;
    if (!quarnfont::make_font(font_file, size, ranges, options, &out, &error)) {
        return report(error);
    }

    // The output is opened only after make_font has succeeded, so a bad font or size leaves an
    // earlier file in place.
    std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    // Closing writes out what is still buffered, so the state is tested afterwards; a full disk
    // may show up only here. A partly written file is then removed.
    file.close();
    if (!file) {
        std::remove(out_path);
        return report(std::string("cannot write ") + out_path);
    }
    return 0;
}
