#pragma once

// Image descriptions and their drawing.  A description file is a list of
// images, each a header line and drawing commands:
//
//   image main_menus/Loading_bar.png 256 128
//   vgrad 0 40 256 48 #1b3a5c #0d1d2e radius=6
//   rect 0 40 256 48 stroke=#7fd0ff line=2 radius=6
//   text 128 64 "LOADING" font=bold size=18 color=#e8f6ff align=center
//
// Macros (`define NAME` … `end`, used as `use NAME ARG…`, with $1…$9 in the
// body) share a style between images.  Colours are #RRGGBB or #RRGGBBAA.
// Text uses faces loaded by path from a font list ("NAME PATH" lines), never
// by family name, so every machine draws the same pixels.  The full command
// list is in art.cpp (draw_command).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace artgen {

struct Command {
    std::vector<std::string> words;  // the command and its arguments, quotes removed
    std::string where;               // "file:line" for messages
};

struct ImageDescription {
    std::string name;  // path below img/
    int width = 0;
    int height = 0;
    std::string where;
    std::vector<Command> commands;
};

// Straight 8-bit RGBA pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class Artist {
public:
    Artist();
    ~Artist();
    Artist(const Artist &) = delete;
    Artist &operator=(const Artist &) = delete;

    // Reads "NAME PATH" lines; the first face listed is the default.
    bool load_font_list(const std::string &path, std::string *error);

    // Adds the images of one description file.
    bool parse(const std::string &text, const std::string &file_name, std::string *error);

    const std::vector<ImageDescription> &images() const { return images_; }

    bool draw(const ImageDescription &image, Picture *out, std::string *error);

    // Draws contact sheets of every image with its name and size: OUT.png,
    // then OUT-2.png and so on when one sheet is not enough.  Returns the files.
    bool draw_sheets(const std::string &out_path, std::vector<std::string> *written, std::string *error);

private:
    struct Fonts;
    Fonts *fonts_;
    std::vector<ImageDescription> images_;
    std::map<std::string, std::vector<Command>> macros_;
};

// Splits a line into words; double quotes group words and are removed.
std::vector<std::string> split_words(const std::string &line);

// A room of a ship layout in grid squares (offsets applied).
struct LayoutRoom {
    int x = 0, y = 0, w = 0, h = 0;
};

// The rooms of a ship layout text file (keyword lines with their numbers
// below; CR LF or LF line ends).  Hulls are drawn around them: `hull FILE`
// and `rooms FILE` read the layout beside the art (a path relative to the
// description file).  False with a message when no room can be read.
bool read_layout_rooms(const std::string &text, std::vector<LayoutRoom> *rooms, std::string *error);

}  // namespace artgen
