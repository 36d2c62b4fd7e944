// artgen: draws the game's images from description files.
//
//   artgen --fonts LIST --out DIR FILE.art...     writes every image to DIR/<name>
//   artgen --fonts LIST --sheet OUT.png FILE.art...  draws contact sheets for review

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "art.h"
#include "png_writer.h"

namespace {

// Returns 1 so that main can end with `return fail(...)`; status 2 is kept for a wrong command
// line.
int fail(const std::string &message)
{
    std::fprintf(stderr, "artgen: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string fonts, out_dir, sheet;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given as the last argument has no value, so it falls through to the usage
        // message. A repeated option keeps its last value.
        if ((arg == "--fonts" || arg == "--out" || arg == "--sheet") && i + 1 < argc) {
            (arg == "--fonts" ? fonts : arg == "--out" ? out_dir : sheet) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            files.push_back(arg);
        } else {
            std::fputs("Usage: artgen [--fonts LIST] (--out DIR | --sheet OUT.png) FILE.art...\n", stderr);
            return 2;
        }
    }
    // The two tests are equal when both outputs are named or neither is, so exactly one of --out
    // and --sheet gets past here.
    if (out_dir.empty() == sheet.empty() || files.empty()) {
        std::fputs("Usage: artgen [--fonts LIST] (--out DIR | --sheet OUT.png) FILE.art...\n", stderr);
        return 2;
    }
    artgen::Artist artist;
    std::string error;
    if (!fonts.empty() && !artist.load_font_list(fonts, &error)) return fail(error);
    // Every file is parsed before anything is drawn, so a mistake in the last one stops the run
    // with no image written.
    for (const std::string &file : files) {
        // Binary mode hands the text to the parser with its line ends unchanged.
        std::ifstream in(file, std::ios::binary);
        if (!in) return fail(file + ": cannot open");
        std::stringstream text;
        text << in.rdbuf();
        if (!artist.parse(text.str(), file, &error)) return fail(error);
    }
    if (!sheet.empty()) {
        std::vector<std::string> written;
        if (!artist.draw_sheets(sheet, &written, &error)) return fail(error);
        for (const std::string &w : written) std::printf("%s\n", w.c_str());
        return 0;
    }
    for (const artgen::ImageDescription &image : artist.images()) {
        artgen::Picture picture;
        // A failure here ends the run but leaves the images already written in place.
        if (!artist.draw(image, &picture, &error)) return fail(error);
        const std::filesystem::path path = std::filesystem::path(out_dir) / image.name;
        std::error_code ec;
        // The result is false for a folder that already exists, so only ec tells a real failure.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(path.parent_path().string() + ": " + ec.message());
        if (!artgen::write_png(path.string(), picture.width, picture.height, picture.rgba, &error)) return fail(error);
    }
    return 0;
}
