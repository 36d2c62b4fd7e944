/*
 * Turns line-based descriptions of images into RGBA pixels with cairo, and lays the finished
 * pictures out on PNG contact sheets. Artist::parse expands macros and stores the commands of each
 * image; Artist::draw later sorts the words of each command into an Args and passes it to
 * draw_command, which picks the drawing helper. Fonts have to be loaded before an image with text
 * is drawn. The commands of one image share a cairo context, so clip, matrix and line settings
 * carry over from one to the next. Helpers leave their message in Args::error, and draw puts the
 * source position in front.
 */
#include "art.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <fstream>
#include <sstream>

#include "crew_figure.h"
#include "png_writer.h"

namespace artgen {

// Keeps the FreeType faces next to the cairo faces made from them, under the same names. A cairo
// face only refers to its FreeType face, so both must live until the Artist is destroyed.
struct Artist::Fonts {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
    std::map<std::string, cairo_font_face_t *> cairo_faces;
    // Name of the first font loaded, used by text without font= and by the sheet captions. It is
    // stored because the maps are sorted by name and lose the order of the list. Empty until a
    // font is loaded.
    std::string first;
};

namespace {

constexpr double pi = 3.141592653589793;

// Channels run from 0 to 1 and are not multiplied by alpha. The default is opaque black.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};

// Accepts #RRGGBB and #RRGGBBAA; without the last pair the colour is opaque. `*c` stays as it was
// on failure. For example #ff8000 gives 1, 128/255 = 0.502, 0 and alpha 1.
bool parse_color(const std::string &text, Color *c)
{
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Each digit is checked first because strtol would also take a sign or a space, and would stop
    // quietly at a bad digit.
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    auto byte = [&](size_t at) { return std::strtol(text.substr(at, 2).c_str(), nullptr, 16) / 255.0; };
    c->r = byte(1);
    c->g = byte(3);
    c->b = byte(5);
    c->a = text.size() == 9 ? byte(7) : 1.0;
    return true;
}

// The whole text must be a number: "1e3" passes, "12px" and the empty text fail. After a failure
// such as "12px" the value may already hold the leading 12, so callers have to look at the result.
bool parse_number(const std::string &text, double *value)
{
    if (text.empty()) return false;
    char *end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// Deterministic random numbers for scattered details (xorshift32).
struct Random {
    // Must never be 0: shifts and xors of 0 give 0 again, and the sequence would stay there. The
    // constructor swaps a seed of 0 for a fixed one.
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 0x2545F491u) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uses the upper 24 bits divided by 2^24, so the result lies in [0, 1) and the largest value
    // is 16777215/16777216.
    double unit() { return (next() >> 8) / 16777216.0; }
};

// The positional arguments and key=value options of one command.
struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string where;
    // Empty as long as all went well. The readers below fill it only while it is empty, so among
    // them the first problem is the one reported. They do not stop the drawing; draw_command
    // checks this at its end.
    std::string error;

    // The index counts from 0 but the message counts from 1. A missing argument reads as 0 and
    // drawing goes on, which does no harm because Artist::draw discards the picture once an error
    // is set.
    double num(size_t i)
    {
        double v = 0;
        if (i >= positional.size() || !parse_number(positional[i], &v)) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " must be a number";
        }
        return v;
    }
    // Like num(), but a missing or malformed colour reads as opaque black.
    Color color(size_t i)
    {
        Color c;
        if (i >= positional.size() || !parse_color(positional[i], &c)) {
            if (error.empty()) error = "argument " + std::to_string(i + 1) + " must be a colour";
        }
        return c;
    }
    bool has(const std::string &key) const { return options.count(key) != 0; }
    // The fallback stands in only for an absent option. One that is present but malformed, such as
    // `radius=` with nothing after it, is an error.
    double opt_num(const std::string &key, double fallback)
    {
        auto it = options.find(key);
        if (it == options.end()) return fallback;
        double v = 0;
        if (!parse_number(it->second, &v) && error.empty()) error = "option " + key + " must be a number";
        return v;
    }
    Color opt_color(const std::string &key, Color fallback = {})
    {
        auto it = options.find(key);
        if (it == options.end()) return fallback;
        Color c;
        if (!parse_color(it->second, &c) && error.empty()) error = "option " + key + " must be a colour";
        return c;
    }
    // Returns the raw text and sets no error, so callers check the value themselves.
    std::string opt(const std::string &key, const std::string &fallback) const
    {
        auto it = options.find(key);
        return it == options.end() ? fallback : it->second;
    }
};

void set_color(cairo_t *cr, const Color &c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    // Half the shorter side is the largest radius at which the corner arcs do not overlap: with w
    // = 100, h = 20 and r = 15 it becomes 10. A radius of 0 or less falls back to a plain
    // rectangle.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path, cairo_arc would first draw a line from the current point to the
    // start of the arc. The four arcs then run clockwise from the top right corner, and cairo
    // joins them with the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// Fills and/or strokes the current path from the fill=, stroke= and line= options.
void paint_path(cairo_t *cr, Args &a)
{
    if (a.has("fill")) {
        set_color(cr, a.opt_color("fill"));
        // cairo_fill consumes the path, so it has to be preserved when a stroke is still to
        // follow.
        if (a.has("stroke")) cairo_fill_preserve(cr);
        else cairo_fill(cr);
    }
    if (a.has("stroke")) {
        set_color(cr, a.opt_color("stroke"));
        cairo_set_line_width(cr, a.opt_num("line", 1));
        cairo_stroke(cr);
    }
    // Drops the path when neither option was given; otherwise the next command would add to it and
    // paint this shape too.
    cairo_new_path(cr);
}

// A frame strip of an explosion: a flash that swells, cools and scatters.
void draw_burst(cairo_t *cr, int width, int height, Args &a)
{
    const int frames = static_cast<int>(a.num(0));
    const Color hot = a.color(1);
    const Color cool = a.color(2);
    // Stops before the division by `frames`. A message already set by a bad argument is kept,
    // since a malformed count also reads as 0.
    if (frames < 1 || !a.error.empty()) {
        if (a.error.empty()) a.error = "burst needs at least one frame";
        return;
    }
    const double fw = static_cast<double>(width) / frames;
    // Half the smaller side of a frame, less 8 percent as a border: a 64 by 64 frame gives 32 *
    // 0.92 = 29.44.
    const double radius = std::min(fw, static_cast<double>(height)) / 2 * 0.92;
    for (int k = 0; k < frames; ++k) {
        // Progress of the blast, from 0 in the first frame to 1 in the last; five frames give 0,
        // 0.25, 0.5, 0.75 and 1. A single frame shows the middle of the blast and avoids dividing
        // 0 by 0.
        const double p = frames == 1 ? 0.5 : static_cast<double>(k) / (frames - 1);
        const double cx = fw * k + fw / 2, cy = height / 2.0;
        // Seeded afresh with the same value for each frame, so a lobe or spark keeps its angle and
        // only its distance and size change. This holds only while each frame draws the same count
        // of random numbers in the same order; a draw inside a condition that depends on p would
        // make the pieces jump.
        Random rnd(static_cast<uint32_t>(a.opt_num("seed", 7)) * 977u + 13u);
        // Outer cloud.
        const double outer = radius * (0.6 + 0.4 * std::sqrt(p));
        // Opacity falls from 1 to 0.15, so the last frame still shows faint smoke.
        const double fade = 1.0 - p * 0.85;
        cairo_pattern_t *g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, outer);
        cairo_pattern_add_color_stop_rgba(g, 0.0, hot.r, hot.g, hot.b, fade);
        cairo_pattern_add_color_stop_rgba(g, 0.55, cool.r, cool.g, cool.b, fade * 0.85);
        cairo_pattern_add_color_stop_rgba(g, 1.0, cool.r * 0.4, cool.g * 0.4, cool.b * 0.4, 0.0);
        cairo_set_source(cr, g);
        cairo_arc(cr, cx, cy, outer, 0, 2 * pi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Lobes.
        for (int i = 0; i < 6; ++i) {
            const double ang = rnd.unit() * 2 * pi;
            const double dist = outer * (0.3 + 0.4 * rnd.unit());
            // A lobe shrinks by up to 40 percent while the cloud grows. In the last frame the
            // farthest one reaches 0.7 + 0.45 * 0.6 = 0.97 of the radius and so stays inside its
            // frame.
            const double r = outer * (0.25 + 0.2 * rnd.unit()) * (1.0 - 0.4 * p);
            cairo_set_source_rgba(cr, cool.r, cool.g, cool.b, 0.55 * fade);
            cairo_arc(cr, cx + std::cos(ang) * dist, cy + std::sin(ang) * dist, r, 0, 2 * pi);
            cairo_fill(cr);
        }
        // White-hot core, shrinking as the blast cools.
        const double core = radius * 0.6 * (1.0 - p);
        // The core is gone in the last frame, where p = 1 makes it 0; circles of half a pixel or
        // less are skipped.
        if (core > 0.5) {
            cairo_set_source_rgba(cr, 1.0, 0.98, 0.9, 0.95);
            cairo_arc(cr, cx, cy, core, 0, 2 * pi);
            cairo_fill(cr);
        }
        // Sparks flying out.
        for (int i = 0; i < 10; ++i) {
            const double ang = rnd.unit() * 2 * pi;
            // Sparks start within a fifth of the radius and end between 0.6 and 1.0 of it. Their
            // own size is at least 0.8 pixel, so they stay visible in small art.
            const double dist = radius * (0.2 + 0.8 * p) * (0.6 + 0.4 * rnd.unit());
            cairo_set_source_rgba(cr, hot.r, hot.g, hot.b, fade);
            cairo_arc(cr, cx + std::cos(ang) * dist, cy + std::sin(ang) * dist, std::max(0.8, radius * 0.05), 0,
                      2 * pi);
            cairo_fill(cr);
        }
    }
}

// A frame strip of flames licking upward; the last frame joins the first.
void draw_flames(cairo_t *cr, int width, int height, Args &a)
{
    const int frames = static_cast<int>(a.num(0));
    if (frames < 1 || !a.error.empty()) {
        if (a.error.empty()) a.error = "flames needs at least one frame";
        return;
    }
    const Color outer = a.opt_color("outer", Color{0.95, 0.35, 0.08, 0.95});
    const Color inner = a.opt_color("inner", Color{1.0, 0.85, 0.3, 1.0});
    const double fw = static_cast<double>(width) / frames;
    for (int k = 0; k < frames; ++k) {
        // Divides by `frames`, not frames - 1, so the step from the last frame to the first equals
        // the others: four frames give 0, 90, 180 and 270 degrees. The phase is used below only
        // times 1 or 2; another factor that is not whole would break the loop.
        const double phase = 2 * pi * k / frames;
        const double x0 = fw * k;
        // The large outer flames are painted first, and the inner ones at 0.6 of the size on top
        // of them.
        for (int layer = 0; layer < 2; ++layer) {
            const Color c = layer == 0 ? outer : inner;
            const double scale = layer == 0 ? 1.0 : 0.6;
            for (int t = 0; t < 3; ++t) {
                const double cx = x0 + fw * (0.25 + 0.25 * t);
                // Height swings between 0.25 and 0.85 of the image height, times the layer's
                // scale. The offset t * 2.1 keeps the three flames from rising together.
                const double h = height * scale * (0.55 + 0.3 * std::sin(phase + t * 2.1));
                const double w = fw * 0.22 * scale * (1.0 + 0.2 * std::cos(phase * 2 + t));
                const double base = height - 1;
                // Shifts the tip and the control points near it, while the foot of the flame stays
                // where it is.
                const double sway = fw * 0.08 * std::sin(phase + t);
                set_color(cr, c);
                cairo_move_to(cr, cx - w, base);
                // Two mirrored curves meet at the tip: up the left side from the base, then down
                // the right.
                cairo_curve_to(cr, cx - w, base - h * 0.5, cx + sway - w * 0.3, base - h * 0.8, cx + sway, base - h);
                cairo_curve_to(cr, cx + sway + w * 0.3, base - h * 0.8, cx + w, base - h * 0.5, cx + w, base);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        }
    }
}

// Scattered stars of a few sizes and tints.
void draw_stars(cairo_t *cr, int width, int height, Args &a)
{
    // The first argument is the seed and the second the number of stars, so the same command gives
    // the same sky.
    Random rnd(static_cast<uint32_t>(a.num(0)));
    const int count = static_cast<int>(a.num(1));
    const Color tint = a.opt_color("color", Color{0.9, 0.95, 1.0, 1.0});
    // Each star takes four random numbers in a fixed order: x, y, size and opacity. Raising the
    // count therefore adds stars and leaves the earlier ones in place.
    for (int i = 0; i < count; ++i) {
        const double x = rnd.unit() * width, y = rnd.unit() * height;
        const double size = rnd.unit();
        // About 3 percent of the stars get radius 1.6, another 17 percent radius 1.0 and the rest
        // 0.6.
        const double r = size > 0.97 ? 1.6 : size > 0.8 ? 1.0 : 0.6;
        cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, 0.35 + 0.65 * rnd.unit());
        cairo_arc(cr, x, y, r, 0, 2 * pi);
        cairo_fill(cr);
        if (size > 0.985) {  // a few bright ones with a soft halo
            cairo_pattern_t *g = cairo_pattern_create_radial(x, y, 0, x, y, 7);
            cairo_pattern_add_color_stop_rgba(g, 0, tint.r, tint.g, tint.b, 0.5);
            cairo_pattern_add_color_stop_rgba(g, 1, tint.r, tint.g, tint.b, 0);
            cairo_set_source(cr, g);
            cairo_arc(cr, x, y, 7, 0, 2 * pi);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }
}

// Soft coloured clouds.
void draw_nebula(cairo_t *cr, int width, int height, Args &a)
{
    Random rnd(static_cast<uint32_t>(a.num(0)));
    const int count = static_cast<int>(a.num(1));
    const Color c = a.color(2);
    const double size = a.opt_num("size", 0.25);
    for (int i = 0; i < count; ++i) {
        const double x = rnd.unit() * width, y = rnd.unit() * height;
        // The radius is 0.5 to 1.5 times size= of the longer image side: at 1000 pixels and 0.25
        // it lies between 125 and 375.
        const double r = std::max(width, height) * size * (0.5 + rnd.unit());
        cairo_pattern_t *g = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a * (0.5 + 0.5 * rnd.unit()));
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, g);
        // Painting everywhere is enough, because beyond its radius the gradient continues with its
        // last stop, whose alpha is 0.
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
}


// --- ship hulls drawn around the rooms of a layout ---------------------------

constexpr double grid = 35.0;

// A rectangle in pixels, used for single rooms and for the box around all of them.
struct Box {
    double x, y, w, h;
};

// The rooms of the layout named by the first argument, in pixels, with the
// room box's top-left corner at (x=, y=).
bool layout_boxes(Args &a, std::vector<Box> *boxes)
{
    if (a.positional.empty()) {
        a.error = "the layout file is missing";
        return false;
    }
    std::ifstream in(a.positional[0], std::ios::binary);
    if (!in) {
        a.error = a.positional[0] + ": cannot open";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<LayoutRoom> rooms;
    // On success there is at least one room, which the use of rooms[0] below relies on. On failure
    // the layout's file name goes in front of the reader's message.
    if (!read_layout_rooms(text.str(), &rooms, &a.error)) {
        a.error = a.positional[0] + ": " + a.error;
        return false;
    }
    // The smallest coordinates are subtracted so that the layout's own origin does not matter.
    // With a smallest x of 1 and x=10, a room at 3 lands at 10 + 2 * 35 = 80.
    int min_x = rooms[0].x, min_y = rooms[0].y;
    for (const LayoutRoom &r : rooms) {
        min_x = std::min(min_x, r.x);
        min_y = std::min(min_y, r.y);
    }
    const double ox = a.opt_num("x", 0), oy = a.opt_num("y", 0);
    for (const LayoutRoom &r : rooms) {
        boxes->push_back(Box{ox + (r.x - min_x) * grid, oy + (r.y - min_y) * grid, r.w * grid, r.h * grid});
    }
    // A malformed x= or y= shows only here, after the boxes have been filled.
    return a.error.empty();
}

// The parts of a hull: the body around the rooms, a nose at the front,
// fins, engine pods at the back and an optional dome under it all.  Each
// part is added to the path by `part`, in the image's frame for the body and
// in a frame whose x axis points to the front for the rest.
struct HullGeometry {
    std::vector<Box> rooms;
    // Bounding box of the rooms alone, without margin. Its centre is the origin of the front
    // frame.
    Box box{};
    // Lengths are in pixels, but nose_width is a fraction of the hull's half width and pods is a
    // count kept as a double. A zero for nose, fin, pods or dome leaves that part out.
    double margin = 12, radius = 10, nose = 40, nose_width = 0.8, tip = 0, fin = 0, pods = 2, pod_length = 26,
           pod_width = 22, dome = 0;
    double angle = 0;  // of the front, from the image's +x
    // The matrix in force when the hull command starts, so a preceding origin or frame command
    // still applies. The parts are placed relative to it.
    cairo_matrix_t base{};

    // Half the extent of the rooms along the axis to the front, and half_width is the one across
    // it. Comparing doubles exactly works here because the angle is assigned from these same
    // constants and never computed further.
    double half_length() const { return (angle == 0 || angle == pi) ? box.w / 2 : box.h / 2; }
    double half_width() const { return (angle == 0 || angle == pi) ? box.h / 2 : box.w / 2; }
    // Starts from `base` each time, so repeated calls do not pile up rotations. The matrix stays
    // changed afterwards; callers set `base` again when they are done.
    void to_front_frame(cairo_t *cr) const
    {
        cairo_set_matrix(cr, &base);
        cairo_translate(cr, box.x + box.w / 2, box.y + box.h / 2);
        cairo_rotate(cr, angle);
    }
    // Adds one closed outline to the path and paints nothing. Points are in whatever frame is
    // current.
    void polygon(cairo_t *cr, std::initializer_list<std::pair<double, double>> points) const
    {
        bool first = true;
        for (const auto &[x, y] : points) {
            if (first) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
            first = false;
        }
        cairo_close_path(cr);
    }
    // Every part, each handed to `paint` once its path is built.
    template <typename Paint>
    void parts(cairo_t *cr, double grow_body, Paint paint) const
    {
        // In the front frame the rooms reach from -L to L along the hull and from -W to W across
        // it.
        const double L = half_length(), W = half_width(), m = margin;
        if (dome > 0) {
            to_front_frame(cr);
            // The scale turns a unit circle into an ellipse. It is undone before painting because
            // the finished path keeps its shape, while a stroke made under the scale would come
            // out uneven.
            cairo_save(cr);
            cairo_scale(cr, L + m + dome, W + m + dome * 0.6);
            cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
            cairo_restore(cr);
            paint();
        }
        cairo_set_matrix(cr, &base);
        for (const Box &r : rooms) {
            // Every room is grown by the margin on all sides, so neighbouring rooms overlap and
            // their union forms the body.
            rounded_rect(cr, r.x - m - grow_body, r.y - m - grow_body, r.w + 2 * (m + grow_body),
                         r.h + 2 * (m + grow_body), radius);
            paint();
        }
        // Set once for nose, fins and pods together, so `paint` must leave the matrix as it found
        // it.
        to_front_frame(cr);
        if (nose > 0) {
            const double nw = W * nose_width;
            // Starts 8 pixels inside the rooms' front edge so that no gap opens towards the body.
            // With L = 100, W = 50 and the defaults, the half width goes from 40 at x = 92 over 22
            // at 122 to `tip` at 140, where a tip of 0 makes a point.
            polygon(cr, {{L - 8, -nw}, {L + nose * 0.55, -nw * 0.55 - tip * 0.5}, {L + nose, -tip}, {L + nose, tip},
                         {L + nose * 0.55, nw * 0.55 + tip * 0.5}, {L - 8, nw}});
            paint();
        }
        if (fin > 0) {
            for (double side : {-1.0, 1.0}) {
                // Two pixels inside the edge of the body, so the foot of the fin overlaps it. The
                // fin leans back from there towards -L.
                const double edge = W + m - 2;
                polygon(cr, {{L * 0.25, side * edge}, {-L * 0.55, side * (edge + fin)},
                             {-L * 0.85, side * (edge + fin)}, {-L * 0.7, side * edge}});
                paint();
            }
        }
        const int n = static_cast<int>(pods);
        for (int k = 0; k < n; ++k) {
            // Spreads the pods evenly from -0.6 W to 0.6 W: three pods with W = 50 sit at -30, 0
            // and 30. A single pod goes in the middle, which also avoids dividing by n - 1 = 0.
            const double across = n == 1 ? 0 : -W * 0.6 + k * (1.2 * W / (n - 1));
            // A pod ends at -L + 10, ten pixels past the rooms' rear edge, so it is joined to the
            // body whatever the margin.
            rounded_rect(cr, -L - m - pod_length, across - pod_width / 2, pod_length + m + 10, pod_width,
                         pod_width / 3);
            paint();
        }
    }
};

bool hull_geometry(Args &a, cairo_t *cr, HullGeometry *g)
{
    // Reads the rooms first, since the box and everything placed by it depend on them. They are
    // never empty here, so the large start values below are always replaced.
    if (!layout_boxes(a, &g->rooms)) return false;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Box &r : g->rooms) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
    }
    g->box = Box{x0, y0, x1 - x0, y1 - y0};
    g->margin = a.opt_num("margin", 12);
    g->radius = a.opt_num("radius", 10);
    g->nose = a.opt_num("nose", 40);
    g->nose_width = a.opt_num("nosewidth", 0.8);
    g->tip = a.opt_num("tip", 0);
    g->fin = a.opt_num("fin", 0);
    g->pods = a.opt_num("pods", 2);
    g->pod_length = a.opt_num("podlength", 26);
    g->pod_width = a.opt_num("podwidth", 22);
    g->dome = a.opt_num("dome", 0);
    // The y axis points down, so "up" is a negative angle. All the parts turn with it, while the
    // body stays where the rooms are.
    const std::string front = a.opt("front", "right");
    if (front == "right") g->angle = 0;
    else if (front == "up") g->angle = -pi / 2;
    else if (front == "left") g->angle = pi;
    else if (front == "down") g->angle = pi / 2;
    else a.error = "front=right|up|left|down";
    // Must be read before any part is drawn, because to_front_frame changes the context's matrix.
    cairo_get_matrix(cr, &g->base);
    // Also false when one of the numeric options above was malformed.
    return a.error.empty();
}

// Paints the union of the parts in one colour (grown by `grow` pixels), so
// translucent colours do not darken where parts overlap.
void paint_silhouette(cairo_t *cr, const HullGeometry &g, double grow, const Color &c)
{
    // The parts are painted opaque into a separate layer, which is then blended once with the
    // colour's alpha. Painted directly at alpha 0.5, a spot covered by two parts would reach 0.75.
    cairo_push_group(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    g.parts(cr, 0, [&] {
        if (grow > 0) {
            cairo_save(cr);
            cairo_set_matrix(cr, &g.base);
            // A stroke lies half inside and half outside the outline, so twice the width grows the
            // shape by `grow`. The path is preserved for the fill that follows.
            cairo_set_line_width(cr, 2 * grow);
            cairo_stroke_preserve(cr);
            // Brings back the frame that parts() set, which the next fin or pod still needs.
            cairo_restore(cr);
        }
        cairo_fill(cr);
    });
    cairo_set_matrix(cr, &g.base);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, c.a);
}

// hull FILE [x= y=] [front=] [margin= radius= nose= nosewidth= tip= fin= pods= podlength= podwidth= dome=]
//      [fill= stroke= line= inner= accent= lights=] [mode=full|shape]
void draw_hull(cairo_t *cr, Args &a)
{
    HullGeometry g;
    if (!hull_geometry(a, cr, &g)) return;
    const Color fill = a.opt_color("fill", Color{0.3, 0.36, 0.42, 1});
    const double line = a.opt_num("line", 3);
    // Shape mode gives one flat silhouette, as large as the full hull with its outline, and skips
    // all the details. paint_silhouette has already put the base matrix back, so returning here is
    // enough.
    if (a.opt("mode", "full") == "shape") {
        paint_silhouette(cr, g, line, fill);
        return;
    }
    const Color stroke = a.opt_color("stroke", Color{0.62, 0.7, 0.8, 1});
    const Color inner = a.opt_color("inner", Color{fill.r * 0.75, fill.g * 0.75, fill.b * 0.75, 1});
    const Color accent = a.opt_color("accent", Color{0.5, 0.88, 1.0, 1});
    // The outline is a larger silhouette laid under the fill, so only a rim of `line` pixels
    // shows. With a translucent fill the stroke colour shines through it.
    paint_silhouette(cr, g, line, stroke);
    paint_silhouette(cr, g, 0, fill);
    // Light from the top of the image: brighter plates above, darker below.
    {
        // A white silhouette is kept as a mask, so the gradient covers just the hull and not the
        // space around it.
        cairo_push_group(cr);
        paint_silhouette(cr, g, 0, Color{1, 1, 1, 1});
        cairo_pattern_t *mask = cairo_pop_group(cr);
        cairo_set_matrix(cr, &g.base);
        // Runs down the image in the base frame, so the light comes from above whichever way the
        // front points.
        cairo_pattern_t *shade = cairo_pattern_create_linear(0, g.box.y - g.margin, 0, g.box.y + g.box.h + g.margin);
        cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.16);
        cairo_pattern_add_color_stop_rgba(shade, 0.5, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.22);
        cairo_set_source(cr, shade);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(shade);
        cairo_pattern_destroy(mask);
    }
    // Plating: a darker band just around the rooms.
    HullGeometry plating = g;
    // Keeps less than half of the body's margin: 12 * 0.45 = 5.4 pixels. With the other parts set
    // to 0 in this copy, only the band around the rooms is painted.
    plating.margin = g.margin * 0.45;
    plating.nose = plating.fin = plating.pods = plating.dome = 0;
    paint_silhouette(cr, plating, 0, inner);

    const double L = g.half_length(), W = g.half_width();
    // Has to come after the silhouettes, which leave the base matrix in place; everything below is
    // in front coordinates.
    g.to_front_frame(cr);
    // The nose's stripe and light.
    if (g.nose > 0) {
        g.polygon(cr, {{L + 2, -W * g.nose_width * 0.3}, {L + g.nose * 0.7, -g.tip * 0.6 - 2},
                       {L + g.nose * 0.7, g.tip * 0.6 + 2}, {L + 2, W * g.nose_width * 0.3}});
        set_color(cr, Color{accent.r, accent.g, accent.b, accent.a * 0.45});
        cairo_fill(cr);
    }
    // Fin edges.
    if (g.fin > 0) {
        for (double side : {-1.0, 1.0}) {
            // The same edge as in HullGeometry::parts, so the two have to change together or the
            // line leaves the fin.
            const double edge = W + g.margin - 2;
            cairo_move_to(cr, -L * 0.55, side * (edge + g.fin - 3));
            cairo_line_to(cr, -L * 0.8, side * (edge + g.fin - 3));
            set_color(cr, accent);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
    }
    // Engine nozzles glow at the back of each pod.
    const int n = static_cast<int>(g.pods);
    for (int k = 0; k < n; ++k) {
        // Repeats the pod positions from HullGeometry::parts; a change in one place alone would
        // move the glow off its pod.
        const double across = n == 1 ? 0 : -W * 0.6 + k * (1.2 * W / (n - 1));
        const double bx = -L - g.margin - g.pod_length;
        // Centred 4 pixels inside the pod's rear end, so part of the glow spills out behind it.
        cairo_pattern_t *glow = cairo_pattern_create_radial(bx + 4, across, 0, bx + 4, across, g.pod_width * 0.6);
        cairo_pattern_add_color_stop_rgba(glow, 0, accent.r, accent.g, accent.b, accent.a);
        cairo_pattern_add_color_stop_rgba(glow, 1, accent.r, accent.g, accent.b, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, bx + 4, across, g.pod_width * 0.6, 0, 2 * pi);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        cairo_move_to(cr, bx + 12, across - g.pod_width / 2 + 3);
        cairo_line_to(cr, bx + 12, across + g.pod_width / 2 - 3);
        set_color(cr, inner);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Running lights along both flanks.
    const Color lights = a.opt_color("lights", accent);
    // About one light every 45 pixels, but at least two on each side. With L = 200 it is 400 / 45,
    // cut to 8, so they are 50 pixels apart and the first sits at -175, half a step from the end.
    const int count = std::max(2, static_cast<int>(2 * L / 45));
    for (int k = 0; k < count; ++k) {
        const double along = -L + (k + 0.5) * (2 * L / count);
        for (double side : {-1.0, 1.0}) {
            // At 0.72 of the margin the lights lie on the body, outside the plating band, which
            // ends at 0.45.
            cairo_arc(cr, along, side * (W + g.margin * 0.72), 1.8, 0, 2 * pi);
            set_color(cr, lights);
            cairo_fill(cr);
        }
    }
    // Later commands share this context and would otherwise be drawn in the hull's rotated frame.
    cairo_set_matrix(cr, &g.base);
}

// rooms FILE [x= y=] [fill= stroke= line= grow=]: the rooms' floor, each room
// a rectangle grown by grow= pixels.
void draw_rooms(cairo_t *cr, Args &a)
{
    std::vector<Box> boxes;
    if (!layout_boxes(a, &boxes)) return;
    const double grow = a.opt_num("grow", 0);
    // Each room is filled and stroked on its own, so a line between two touching rooms stays
    // visible, and translucent colours add up where grow= makes rooms overlap.
    for (const Box &r : boxes) {
        cairo_rectangle(cr, r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow);
        paint_path(cr, a);
    }
}

}  // namespace

// Splits at spaces, tabs and \r, so CRLF files need no extra care. Quotes are dropped and only
// protect the blanks between them: `text 5 9 "GO NOW"` gives four words. There is no escape for a
// quote, and an unclosed one runs to the end of the line.
std::vector<std::string> split_words(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    // `any` tells a word that has begun from no word at all, so that "" counts as an empty word
    // while several blanks in a row add nothing.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// Reads a layout in which a keyword line is followed by its numbers, one to a line. Rooms are
// appended to the vector, and those read before an error stay in it.
bool read_layout_rooms(const std::string &text, std::vector<LayoutRoom> *rooms, std::string *error)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // The number of lines each keyword takes. Keywords that are not used further are listed as
    // well, so that their operands can be skipped; any other text where a keyword is due is an
    // error, an empty line included.
    static const std::map<std::string, size_t> operands{{"X_OFFSET", 1}, {"Y_OFFSET", 1}, {"ROOM", 5},
                                                        {"DOOR", 5},     {"VERTICAL", 1}, {"HORIZONTAL", 1},
                                                        {"ELLIPSE", 4}};
    // Offsets add up and affect only the rooms that come after them.
    long ox = 0, oy = 0;
    // Has no step of its own: the index moves on at the end by the keyword and its operands.
    for (size_t i = 0; i < lines.size();) {
        auto op = operands.find(lines[i]);
        if (op == operands.end()) {
            *error = "line " + std::to_string(i + 1) + ": unknown keyword '" + lines[i] + "'";
            return false;
        }
        std::vector<double> v;
        for (size_t k = 1; k <= op->second; ++k) {
            double value = 0;
            if (i + k >= lines.size() || !parse_number(lines[i + k], &value)) {
                *error = "line " + std::to_string(i + k + 1) + ": " + op->first + " lacks a number";
                return false;
            }
            v.push_back(value);
        }
        if (op->first == "X_OFFSET") ox += static_cast<long>(v[0]);
        else if (op->first == "Y_OFFSET") oy += static_cast<long>(v[0]);
        else if (op->first == "ROOM") {
            // The first operand of a room is not used; x, y, width and height follow it. With an
            // X_OFFSET of 1, the operands 0, 3, 2, 2, 1 give a room at (4, 2) of size 2 by 1.
            rooms->push_back(LayoutRoom{static_cast<int>(v[1] + ox), static_cast<int>(v[2] + oy),
                                        static_cast<int>(v[3]), static_cast<int>(v[4])});
        }
        i += 1 + op->second;
    }
    if (rooms->empty()) {
        *error = "no rooms";
        return false;
    }
    return true;
}

Artist::Artist() : fonts_(new Fonts) { FT_Init_FreeType(&fonts_->library); }

// The order matters: the cairo faces refer to the FreeType faces, and those belong to the library,
// so each goes before what it depends on.
Artist::~Artist()
{
    for (auto &f : fonts_->cairo_faces) cairo_font_face_destroy(f.second);
    for (auto &f : fonts_->faces) FT_Done_Face(f.second);
    if (fonts_->library) FT_Done_FreeType(fonts_->library);
    delete fonts_;
}

// Each line holds a name and a path; a path with blanks needs quotes. Loading stops at the first
// bad line, and the fonts loaded before it remain available.
bool Artist::load_font_list(const std::string &path, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = split_words(line);
        // Blank lines and comments are skipped after they have been counted, so messages give true
        // line numbers.
        if (words.empty() || words[0][0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number);
        if (words.size() != 2) {
            *error = where + ": expected NAME PATH";
            return false;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(fonts_->library, words[1].c_str(), 0, &face) != 0) {
            *error = where + ": cannot load the face " + words[1];
            return false;
        }
        fonts_->faces[words[0]] = face;
        fonts_->cairo_faces[words[0]] = cairo_ft_font_face_create_for_ft_face(face, 0);
        if (fonts_->first.empty()) fonts_->first = words[0];
    }
    return true;
}

namespace {

// A layout named by a hull or rooms command lies beside the description file.
Command resolve_layout_path(Command command, const std::string &file_name)
{
    // Called after macro arguments have been filled in, so a layout name may come from $1. In
    // "art/ships.txt" the name "a.layout" becomes "art/a.layout". Absolute paths are left alone,
    // as are names when the description file has no directory part.
    if ((command.words[0] == "hull" || command.words[0] == "rooms") && command.words.size() > 1 &&
        !command.words[1].empty() && command.words[1][0] != '/') {
        const size_t slash = file_name.find_last_of('/');
        if (slash != std::string::npos) command.words[1] = file_name.substr(0, slash + 1) + command.words[1];
    }
    return command;
}

}  // namespace

// Goes through the text line by line, either collecting the body of a macro or adding commands to
// the latest image. Images and macros are added to those of earlier calls, so a macro from one
// file can be used in the next. After a failure, whatever was read before the bad line is kept.
// Command names and arguments are not checked until the image is drawn.
bool Artist::parse(const std::string &text, const std::string &file_name, std::string *error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::string defining;
    // Starts out null in every call, so each text has to open its own image before it draws.
    ImageDescription *current = nullptr;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = file_name + ":" + std::to_string(number);
        std::vector<std::string> words = split_words(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "define") {
            if (words.size() != 2 || !defining.empty()) {
                *error = where + ": define NAME (not nested)";
                return false;
            }
            defining = words[1];
            // Defining a name again replaces the old body instead of adding to it.
            macros_[defining].clear();
            continue;
        }
        if (words[0] == "end") {
            if (defining.empty()) {
                *error = where + ": end without define";
                return false;
            }
            defining.clear();
            continue;
        }
        // Body lines are stored as they stand. A `use` or `image` among them is not acted on here
        // or when the macro is used; draw_command would reject it as unknown.
        if (!defining.empty()) {
            macros_[defining].push_back(Command{words, where});
            continue;
        }
        if (words[0] == "image") {
            double w = 0, h = 0;
            // Both sizes must lie between 1 and 16384; fractions are cut off when the image is
            // stored.
            if (words.size() != 4 || !parse_number(words[2], &w) || !parse_number(words[3], &h) || w < 1 || h < 1 ||
                w > 16384 || h > 16384) {
                *error = where + ": image NAME WIDTH HEIGHT";
                return false;
            }
            // Names must be unique over all the texts parsed so far, and the message points to the
            // earlier place.
            for (const ImageDescription &other : images_) {
                if (other.name == words[1]) {
                    *error = where + ": " + words[1] + " is already described at " + other.where;
                    return false;
                }
            }
            images_.push_back(ImageDescription{words[1], static_cast<int>(w), static_cast<int>(h), where, {}});
            // Taken anew after each push_back, because adding an image can move the stored ones.
            current = &images_.back();
            continue;
        }
        if (!current) {
            *error = where + ": a drawing command before the first image";
            return false;
        }
        if (words[0] == "use") {
            auto macro = words.size() >= 2 ? macros_.find(words[1]) : macros_.end();
            if (macro == macros_.end()) {
                *error = where + ": unknown macro";
                return false;
            }
            for (const Command &body : macro->second) {
                // Carries both places, the use and the body line, so an error inside a macro can
                // be traced to its caller.
                Command expanded{{}, where + " (" + body.where + ")"};
                for (std::string word : body.words) {
                    // Marks have a single digit, so $12 means $1 followed by a 2. Since the count
                    // goes down, a $1 inside the value of $2 is itself replaced later.
                    for (size_t i = 9; i >= 1; --i) {
                        const std::string mark = "$" + std::to_string(i);
                        // The arguments start at the third word: in `use m 5 6`, $1 is 5 and $2 is
                        // 6. Missing ones become empty text. The result is not split again, so a
                        // value with blanks stays one word.
                        const std::string value = i + 1 < words.size() ? words[i + 1] : "";
                        size_t at = 0;
                        while ((at = word.find(mark, at)) != std::string::npos) {
                            word.replace(at, mark.size(), value);
                            // Moves past the inserted value; a value containing its own mark would
                            // otherwise be replaced without end.
                            at += value.size();
                        }
                    }
                    expanded.words.push_back(word);
                }
                current->commands.push_back(resolve_layout_path(expanded, file_name));
            }
            continue;
        }
        current->commands.push_back(resolve_layout_path(Command{words, where}, file_name));
    }
    // Only the end of the text shows that a macro was left open, so this message has no line
    // number.
    if (!defining.empty()) {
        *error = file_name + ": define " + defining + " has no end";
        return false;
    }
    return true;
}

namespace {

// Draws one command; false with a message in args.error.
bool draw_command(cairo_t *cr, int width, int height, const std::string &name, Args &a,
                  std::map<std::string, cairo_font_face_t *> &faces, const std::string &default_face)
{
    if (name == "fill") {
        // Covers the whole image, or just the current clip area.
        set_color(cr, a.color(0));
        cairo_paint(cr);
    } else if (name == "rect") {
        rounded_rect(cr, a.num(0), a.num(1), a.num(2), a.num(3), a.opt_num("radius", 0));
        paint_path(cr, a);
    } else if (name == "vgrad" || name == "hgrad") {
        const double x = a.num(0), y = a.num(1), w = a.num(2), h = a.num(3);
        const Color c1 = a.color(4), c2 = a.color(5);
        // The gradient runs from one edge of the box to the opposite one, so both colours are
        // reached in full at the edges.
        cairo_pattern_t *g = name == "vgrad" ? cairo_pattern_create_linear(0, y, 0, y + h)
                                              : cairo_pattern_create_linear(x, 0, x + w, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, c1.r, c1.g, c1.b, c1.a);
        cairo_pattern_add_color_stop_rgba(g, 1, c2.r, c2.g, c2.b, c2.a);
        rounded_rect(cr, x, y, w, h, a.opt_num("radius", 0));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else if (name == "circle") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, a.num(0), a.num(1), a.num(2), 0, 2 * pi);
        paint_path(cr, a);
    } else if (name == "ellipse") {
        const double rx = a.num(2), ry = a.num(3);
        // A scale of 0 would put the cairo context into an error state, so a flat ellipse draws
        // nothing. A radius that is no number still fails through Args::error.
        if (rx > 0 && ry > 0) {
            cairo_save(cr);
            cairo_translate(cr, a.num(0), a.num(1));
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
            // The scale is undone before painting, so the outline has the same width all around.
            cairo_restore(cr);
            paint_path(cr, a);
        }
    } else if (name == "arc") {  // CX CY R FROM TO (degrees, clockwise from east)
        cairo_new_sub_path(cr);
        cairo_arc(cr, a.num(0), a.num(1), a.num(2), a.num(3) * pi / 180, a.num(4) * pi / 180);
        paint_path(cr, a);
    } else if (name == "glow") {
        const double x = a.num(0), y = a.num(1), r = a.num(2);
        const Color c = a.color(3);
        cairo_pattern_t *g = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, x, y, r, 0, 2 * pi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else if (name == "poly" || name == "path") {  // X,Y X,Y …; poly closes the shape
        // Points reach this place as positional words because Artist::draw never takes a word with
        // a comma for an option.
        for (size_t i = 0; i < a.positional.size(); ++i) {
            const std::string &p = a.positional[i];
            const size_t comma = p.find(',');
            double x = 0, y = 0;
            if (comma == std::string::npos || !parse_number(p.substr(0, comma), &x) ||
                !parse_number(p.substr(comma + 1), &y)) {
                a.error = "points are written X,Y";
                return false;
            }
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        if (name == "poly") cairo_close_path(cr);
        // Join and cap stay set in the context, so they also apply to later strokes in the same
        // image.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        paint_path(cr, a);
    } else if (name == "line") {
        cairo_move_to(cr, a.num(0), a.num(1));
        cairo_line_to(cr, a.num(2), a.num(3));
        // Without a stroke colour paint_path would paint nothing, so a line is white by default.
        if (!a.has("stroke")) a.options["stroke"] = "#ffffff";
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        paint_path(cr, a);
    } else if (name == "text") {  // X Y "TEXT": Y is the middle of the capitals
        if (a.positional.size() < 3) {
            a.error = "text X Y \"TEXT\"";
            return false;
        }
        const std::string face_name = a.opt("font", default_face);
        auto face = faces.find(face_name);
        if (face == faces.end()) {
            a.error = "unknown font '" + face_name + "'";
            return false;
        }
        cairo_set_font_face(cr, face->second);
        cairo_set_font_size(cr, a.opt_num("size", 14));
        const std::string &text = a.positional[2];
        cairo_text_extents_t ext, caps;
        cairo_text_extents(cr, text.c_str(), &ext);
        // The height of an H is measured instead of the text's own, so captions with and without
        // descenders share a baseline. With Y = 100 and capitals 10 high the baseline is at 105.
        cairo_text_extents(cr, "H", &caps);
        double x = a.num(0);
        const std::string align = a.opt("align", "left");
        // The advance width includes the space around the letters, so alignment follows the type
        // metrics, not the inked edges.
        if (align == "center") x -= ext.x_advance / 2;
        else if (align == "right") x -= ext.x_advance;
        const double y = a.num(1) + caps.height / 2;
        cairo_move_to(cr, x, y);
        cairo_text_path(cr, text.c_str());
        // The outline goes under the letters. The fill then covers its inner half, so a line of 2
        // shows as a 1-pixel rim.
        if (a.has("outline")) {
            set_color(cr, a.opt_color("outline"));
            cairo_set_line_width(cr, a.opt_num("line", 2));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        set_color(cr, a.opt_color("color", Color{1, 1, 1, 1}));
        cairo_fill(cr);
    } else if (name == "stars") {
        draw_stars(cr, width, height, a);
    } else if (name == "nebula") {
        draw_nebula(cr, width, height, a);
    } else if (name == "burst") {
        draw_burst(cr, width, height, a);
    } else if (name == "flames") {
        draw_flames(cr, width, height, a);
    } else if (name == "hull") {
        draw_hull(cr, a);
    } else if (name == "rooms") {
        draw_rooms(cr, a);
    } else if (name == "clip") {  // circle CX CY R | rect X Y W H | none
        // cairo can only narrow a clip by adding another, so the old one is dropped first. The new
        // one lasts until the next clip command or the end of the image.
        cairo_reset_clip(cr);
        const std::string shape = a.positional.empty() ? "" : a.positional[0];
        if (shape == "circle") {
            cairo_arc(cr, a.num(1), a.num(2), a.num(3), 0, 2 * pi);
            cairo_clip(cr);
        } else if (shape == "rect") {
            rounded_rect(cr, a.num(1), a.num(2), a.num(3), a.num(4), a.opt_num("radius", 0));
            cairo_clip(cr);
        } else if (shape != "none") {
            a.error = "clip circle|rect|none";
        }
    } else if (name == "crew") {  // MODE build=W/H/LEGS/ARMS head=SHAPE/W/H skin= suit= trim= eyes= layerN=PART+PART power=yes charge=yes
        CrewStyle style;
        style.mode = a.positional.empty() ? "" : a.positional[0];
        // Reads values separated by slashes into the targets in order. Missing ones keep the
        // style's defaults and extra ones are ignored: build=10/12 sets only bodyW and bodyH.
        auto numbers = [&](const std::string &key, std::vector<double *> into) {
            std::stringstream in(a.opt(key, ""));
            std::string item;
            for (double *target : into) {
                if (!std::getline(in, item, '/')) break;
                if (!parse_number(item, target) && a.error.empty()) a.error = "option " + key + " takes numbers";
            }
        };
        numbers("build", {&style.bodyW, &style.bodyH, &style.legs, &style.arms});
        const std::string head = a.opt("head", "round");
        // Without a slash, find returns npos and the whole text is the shape; the sizes then keep
        // their defaults.
        style.head = head.substr(0, head.find('/'));
        if (head.find('/') != std::string::npos) {
            std::stringstream in(head.substr(head.find('/') + 1));
            std::string item;
            for (double *target : {&style.headW, &style.headH}) {
                if (std::getline(in, item, '/') && !parse_number(item, target) && a.error.empty()) {
                    a.error = "option head takes SHAPE/W/H";
                }
            }
        }
        auto colour = [&](const std::string &key, CrewColor *c) {
            // The style's present colour is the fallback, so an absent option changes nothing.
            const Color v = a.opt_color(key, Color{c->r, c->g, c->b, c->a});
            *c = CrewColor{v.r, v.g, v.b, v.a};
        };
        colour("skin", &style.skin);
        colour("suit", &style.suit);
        colour("trim", &style.trim);
        colour("eyes", &style.eyes);
        // Counts up from layer1 and stops at the first gap: with layer1 and layer3 given, only
        // layer1 is used.
        for (int n = 1; a.has("layer" + std::to_string(n)); ++n) {
            std::vector<std::string> parts;
            std::stringstream in(a.opt("layer" + std::to_string(n), ""));
            std::string part;
            while (std::getline(in, part, '+')) parts.push_back(part);
            style.layers.push_back(parts);
        }
        style.power = a.opt("power", "no") == "yes";
        style.charge = a.opt("charge", "no") == "yes";
        // Called only when all options were read without error. The text it returns becomes the
        // command's error, and an empty one means success.
        if (a.error.empty()) a.error = draw_crew_sheet(cr, width, height, style);
    } else if (name == "origin") {  // X Y [scale=S]: later commands are drawn shifted (and scaled)
        // Starts from the identity, so each origin replaces the previous origin or frame and does
        // not add to it.
        cairo_identity_matrix(cr);
        cairo_translate(cr, a.num(0), a.num(1));
        const double scale = a.opt_num("scale", 1);
        // A scale of 0 or less is ignored and only the shift applies.
        if (scale > 0) cairo_scale(cr, scale, scale);
    } else if (name == "frame") {  // K FW: later commands are drawn in frame K of width FW
        cairo_identity_matrix(cr);
        // Frame numbers start at 0: `frame 2 32` shifts the drawing by 64 pixels.
        cairo_translate(cr, a.num(0) * a.num(1), 0);
    } else {
        a.error = "unknown command '" + name + "'";
        return false;
    }
    // Catches bad arguments that the branches above read without checking.
    return a.error.empty();
}

}  // namespace

// Draws one image from its stored commands and converts it to plain RGBA. It stops at the first
// failing command, and then `out` is left as it was.
bool Artist::draw(const ImageDescription &image, Picture *out, std::string *error)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    bool ok = true;
    for (const Command &command : image.commands) {
        // Made new for each command, so options never carry over; the state of the cairo context
        // does.
        Args args;
        for (size_t i = 1; i < command.words.size(); ++i) {
            const std::string &w = command.words[i];
            const size_t eq = w.find('=');
            // key=value, unless it is text or a point list
            if (eq != std::string::npos && eq > 0 && std::isalpha(static_cast<unsigned char>(w[0])) &&
                w.find(' ') == std::string::npos && w.find(',') == std::string::npos) {
                // If an option is given twice, the last one counts.
                args.options[w.substr(0, eq)] = w.substr(eq + 1);
            } else {
                args.positional.push_back(w);
            }
        }
        if (!draw_command(cr, image.width, image.height, command.words[0], args, fonts_->cairo_faces, fonts_->first)) {
            *error = command.where + ": " + args.error;
            ok = false;
            // Leaves the loop instead of the function, so the context and surface are still
            // released below.
            break;
        }
    }
    cairo_destroy(cr);
    // Makes cairo finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    if (ok) {
        out->width = image.width;
        out->height = image.height;
        out->rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        // Rows are addressed by cairo's stride, which may be larger than four bytes per pixel
        // times the width.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                uint32_t px;
                // The format is a 32-bit word in the machine's byte order with alpha on top.
                // Copying it into an integer makes the shifts below right on any byte order.
                std::memcpy(&px, data + y * stride + x * 4, 4);
                const uint32_t alpha = px >> 24;
                uint8_t *o = &out->rgba[(static_cast<size_t>(y) * image.width + x) * 4];
                // cairo stores colours multiplied by alpha, and this divides it out again with
                // rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Fully transparent
                // pixels become 0, which avoids dividing by zero, and the result is capped at 255.
                auto unpremultiply = [&](uint32_t c) {
                    return static_cast<uint8_t>(alpha ? std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha) : 0);
                };
                o[0] = unpremultiply((px >> 16) & 0xFF);
                o[1] = unpremultiply((px >> 8) & 0xFF);
                o[2] = unpremultiply(px & 0xFF);
                o[3] = static_cast<uint8_t>(alpha);
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

// Draws every parsed image anew and places them on numbered sheets. `written` receives each path
// once its file is complete, so after a failure it still names the finished sheets.
bool Artist::draw_sheets(const std::string &out_path, std::vector<std::string> *written, std::string *error)
{
    const int sheet_width = 1600, cell_w = 300, cell_h = 200, caption = 34, margin = 12;
    // 1600 / 312 gives 5 columns, and with 6 rows a sheet holds 30 images.
    const int columns = sheet_width / (cell_w + margin);
    const int rows_per_sheet = 6;
    const int per_sheet = columns * rows_per_sheet;
    // Rounds up, so 31 images need two sheets. With no images at all, one empty sheet is still
    // written.
    const int sheets = std::max<int>(1, (static_cast<int>(images_.size()) + per_sheet - 1) / per_sheet);
    const std::string stem = out_path.size() > 4 && out_path.substr(out_path.size() - 4) == ".png"
                                 ? out_path.substr(0, out_path.size() - 4)
                                 : out_path;
    for (int s = 0; s < sheets; ++s) {
        const int first = s * per_sheet;
        const int count = std::min<int>(per_sheet, static_cast<int>(images_.size()) - first);
        const int rows = std::max(1, (count + columns - 1) / columns);
        // A full sheet is 12 + 6 * (200 + 34 + 12) = 1488 pixels high; the last one is only as
        // high as its rows need.
        const int sheet_height = margin + rows * (cell_h + caption + margin);
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet_width, sheet_height);
        cairo_t *cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.16, 0.17, 0.19);
        cairo_paint(cr);
        for (int i = 0; i < count; ++i) {
            const ImageDescription &image = images_[first + i];
            Picture picture;
            // One image that fails ends the whole run, so this sheet's surface is released here
            // and the sheet is not written.
            if (!draw(image, &picture, error)) {
                cairo_destroy(cr);
                cairo_surface_destroy(surface);
                return false;
            }
            const int cx = margin + (i % columns) * (cell_w + margin);
            const int cy = margin + (i / columns) * (cell_h + caption + margin);
            // A checkerboard shows transparency.
            for (int y = 0; y < cell_h; y += 10) {
                for (int x = 0; x < cell_w; x += 10) {
                    const bool dark = ((x + y) / 10) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.3 : 0.38, dark ? 0.3 : 0.38, dark ? 0.32 : 0.4);
                    cairo_rectangle(cr, cx + x, cy + y, 10, 10);
                    cairo_fill(cr);
                }
            }
            // The picture, scaled down to fit (never up).
            std::vector<uint8_t> argb(picture.rgba.size());
            // Multiplies the colours by alpha again, since cairo expects that in this format and
            // draw() had divided it out.
            for (size_t p = 0; p < picture.rgba.size(); p += 4) {
                const uint32_t a = picture.rgba[p + 3];
                const uint32_t px = (a << 24) | ((picture.rgba[p] * a / 255) << 16) |
                                    ((picture.rgba[p + 1] * a / 255) << 8) | (picture.rgba[p + 2] * a / 255);
                std::memcpy(&argb[p], &px, 4);
            }
            // The surface uses the memory of `argb` without copying it, so the vector has to
            // outlive it.
            cairo_surface_t *img = cairo_image_surface_create_for_data(
                argb.data(), CAIRO_FORMAT_ARGB32, picture.width, picture.height, picture.width * 4);
            // Scaled down to fit, or up by a whole factor (at most 4) so small art can be judged.
            double scale = std::min(static_cast<double>(cell_w) / picture.width,
                                    static_cast<double>(cell_h) / picture.height);
            // Cells are 300 by 200. A 40 by 40 picture would fit 5 times and is shown at 4, one of
            // 200 by 150 stays at 1 because 1.33 is rounded down, and one of 600 by 300 shrinks to
            // 0.5.
            scale = scale >= 1.0 ? std::min(4.0, std::floor(scale)) : scale;
            cairo_save(cr);
            cairo_translate(cr, cx + (cell_w - picture.width * scale) / 2, cy + (cell_h - picture.height * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, img, 0, 0);
            // Keeps the edges of enlarged pixels hard; smoothing would blur small art.
            if (scale > 1.0) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(img);
            // Name and size.
            if (!fonts_->first.empty()) cairo_set_font_face(cr, fonts_->cairo_faces[fonts_->first]);
            cairo_set_source_rgb(cr, 0.92, 0.94, 0.97);
            cairo_set_font_size(cr, 11);
            cairo_move_to(cr, cx, cy + cell_h + 14);
            cairo_show_text(cr, image.name.c_str());
            const std::string size = std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                                     (scale < 1.0   ? "  (shown smaller)"
                                      : scale > 1.0 ? "  (shown x" + std::to_string(static_cast<int>(scale)) + ")"
                                                    : "");
            cairo_set_source_rgb(cr, 0.6, 0.75, 0.9);
            cairo_move_to(cr, cx, cy + cell_h + 28);
            cairo_show_text(cr, size.c_str());
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // The sheet was first painted with an opaque colour, so its pixels need no division by
        // alpha and the alpha byte is simply 255.
        Picture sheet;
        sheet.width = sheet_width;
        sheet.height = sheet_height;
        sheet.rgba.resize(static_cast<size_t>(sheet_width) * sheet_height * 4);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < sheet_height; ++y) {
            for (int x = 0; x < sheet_width; ++x) {
                uint32_t px;
                std::memcpy(&px, data + y * stride + x * 4, 4);
                uint8_t *o = &sheet.rgba[(static_cast<size_t>(y) * sheet_width + x) * 4];
                o[0] = (px >> 16) & 0xFF;
                o[1] = (px >> 8) & 0xFF;
                o[2] = px & 0xFF;
                o[3] = 255;
            }
        }
        cairo_surface_destroy(surface);
        // The first sheet keeps the plain name and the others count from 2: out.png, out-2.png,
        // out-3.png.
        const std::string path = s == 0 ? stem + ".png" : stem + "-" + std::to_string(s + 1) + ".png";
        if (!write_png(path, sheet.width, sheet.height, sheet.rgba, error)) return false;
        written->push_back(path);
    }
    return true;
}

}  // namespace artgen
