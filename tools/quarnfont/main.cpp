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
    "Usage: quarnfont [--chars RANGES] FONT.ttf SIZE OUT.font\n"
    "  Renders FONT.ttf at SIZE pixels to the em into OUT.font.\n"
    "  --chars RANGES  the characters to include, as code points or FIRST-LAST\n"
    "                  ranges separated by commas (default 0x20-0x7E,0xA0-0xFF)\n"
    "  --help          show this text\n";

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

int main(int argc, char **argv)
{
    quarnfont::Ranges ranges = quarnfont::default_ranges();
    std::vector<const char *> positional;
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
            if (!quarnfont::parse_ranges(argv[++i], &ranges, &error)) {
                return report(error);
            }
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage_error();
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 3) {
        return usage_error();
    }

    char *end;
    errno = 0;
    const double size = std::strtod(positional[1], &end);
    if (errno || *end || end == positional[1] || !(size > 0) || !std::isfinite(size)) {
        return report(std::string("bad size \"") + positional[1] + "\"");
    }

    std::ifstream in(positional[0], std::ios::binary);
    if (!in) {
        return report(std::string("cannot open ") + positional[0]);
    }
    const std::vector<uint8_t> font_file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());

    std::vector<uint8_t> out;
    std::string error;
    if (!quarnfont::make_font(font_file, size, ranges, &out, &error)) {
        return report(error);
    }

    std::ofstream file(positional[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    file.close();
    if (!file) {
        std::remove(positional[2]);
        return report(std::string("cannot write ") + positional[2]);
    }
    return 0;
}
