#include "crew_figure.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr double pi = 3.141592653589793;

enum Kind { WALK, PUNCH, REPAIR, DEATH, FIRE, TELEPORT, SHOOT, TYPE, PORTRAIT, BOLT, POWER_UP, POWER_DOWN, CHARGE };

struct RowInfo {
    Kind kind;
    int dir;  // 0 down, 1 right, 2 up, 3 left
};

const RowInfo kRowInfo[] = {
    {WALK, 0},  {WALK, 1},  {WALK, 2},     {WALK, 3},  {PUNCH, 0},    {PUNCH, 2},  {REPAIR, 0}, {DEATH, 1},
    {FIRE, 0},  {FIRE, 1},  {FIRE, 2},     {FIRE, 3},  {TELEPORT, 0}, {SHOOT, 0},  {SHOOT, 1},  {SHOOT, 2},
    {SHOOT, 3}, {TYPE, 0},  {TYPE, 1},     {TYPE, 2},  {TYPE, 3},     {PORTRAIT, 0}, {BOLT, 0},
};

// Where each part of one frame goes: offsets in pixels from the rest pose.
struct Pose {
    int dir = 0;
    double bob = 0;           // whole figure, downwards
    double shiftX = 0;        // whole figure, rightwards
    double legSwing = 0;      // left leg forward, right leg back
    double armReach[2] = {0, 0};  // each arm stretched forward
    double armSide[2] = {0, 0};   // each arm moved sideways (outwards)
    double tilt = 0;          // radians, about the feet
    double alpha = 1;
    double stretch = 1;       // upward stretch of the whole figure
    bool tool = false;        // extinguisher in the right hand
    double light = 1;         // opacity of the colour layers' parts
};

Pose pose_for(Kind kind, int dir, int k, int n)
{
    Pose p;
    p.dir = dir;
    const double t = n > 1 ? static_cast<double>(k) / n : 0.0;
    const double wave = std::sin(2 * pi * t);
    switch (kind) {
    case WALK:
        p.legSwing = 2.5 * wave;
        p.armReach[0] = -1.5 * wave;
        p.armReach[1] = 1.5 * wave;
        p.bob = k == 0 ? 0 : std::fabs(wave) * -0.8;
        break;
    case PUNCH:
        p.armReach[k % 2] = 5.0 * std::sin(pi * t);
        p.armReach[1 - k % 2] = 1.0;
        break;
    case REPAIR:
        p.armReach[0] = 3 + 2 * wave;
        p.armReach[1] = 3 - 2 * wave;
        p.bob = 0.5 * std::fabs(wave);
        break;
    case DEATH:
        // Falls to the right about its feet, which slide left so that the
        // body stays inside the frame.
        p.tilt = t * pi / 2.2;
        p.alpha = 1.0 - 0.6 * t;
        p.bob = 3 * t;
        p.shiftX = -12 * t;
        break;
    case FIRE:
        p.tool = true;
        p.armReach[1] = 4;
        p.armSide[1] = 0.8 * wave;
        // A heavy figure leaps and lands on the ninth frame of the long strip.
        if (n >= 10) p.bob = k < 9 ? -2.5 * std::sin(pi * k / 9.0) : 1.0;
        break;
    case TELEPORT:
        p.alpha = 1.0 - 0.85 * t;
        p.stretch = 1.0 + 0.4 * t;
        break;
    case SHOOT:
        p.armReach[1] = k == 3 ? 3 : 6;
        p.armSide[1] = k == 1 ? -2.5 : k == 2 ? 2.5 : 0;
        break;
    case TYPE:
        p.armReach[0] = 3 + (k % 2);
        p.armReach[1] = 4 - (k % 2);
        break;
    case POWER_UP:
    case POWER_DOWN: {
        // Switched off the drone sags with its arms hanging and its light
        // out; switching on plays the same frames the other way.
        const double off = n > 1 ? static_cast<double>(kind == POWER_DOWN ? k : n - 1 - k) / (n - 1) : 1.0;
        p.bob = 3.0 * off;
        p.armReach[0] = p.armReach[1] = -2.0 * off;
        p.light = 1.0 - 0.85 * off;
        break;
    }
    case CHARGE:
        // Arms spread wider and wider as the charge builds.
        p.armSide[0] = p.armSide[1] = 3.0 * t;
        p.stretch = 1.0 + 0.06 * t;
        break;
    case PORTRAIT:
    case BOLT:
        break;
    }
    return p;
}

bool covers(const std::vector<std::string> &parts, const std::string &part)
{
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

class FigurePainter {
public:
    FigurePainter(cairo_t *cr, const CrewStyle &s) : cr_(cr), s_(s)
    {
        if (s.mode.rfind("layer", 0) == 0) {
            const int n = std::atoi(s.mode.c_str() + 5);
            if (n >= 1 && n <= static_cast<int>(s.layers.size())) layer_ = &s.layers[n - 1];
            layerMode_ = true;
        }
        silhouette_ = s.mode == "silhouette";
    }

    bool layer_mode() const { return layerMode_; }
    bool known_mode() const { return silhouette_ || full_colour() || (layerMode_ && layer_); }
    // The base sheet and the growing body are both drawn in the race's colours.
    bool full_colour() const { return s_.mode == "base" || s_.mode == "grow"; }

    void paint(const Pose &p)
    {
        const double cx = 17.5, foot = CREW_FOOT;
        cairo_save(cr_);
        cairo_translate(cr_, cx + p.shiftX, foot + p.bob);
        cairo_rotate(cr_, p.tilt);
        cairo_scale(cr_, p.dir == 3 ? -1 : 1, p.stretch);
        const bool side = p.dir == 1 || p.dir == 3;
        const double bw = side ? s_.bodyW * 0.7 : s_.bodyW;
        const double hipY = -s_.legs;
        const double topY = hipY - s_.bodyH;
        const double headCy = topY - s_.headH / 2 + 1.5;
        const double headCx = side ? 1.5 : 0;

        // Back to front: legs, far arm, torso, head, near arm.
        if (s_.legs > 0) {
            for (int leg = 0; leg < 2; ++leg) {
                const double swing = (leg == 0 ? 1 : -1) * p.legSwing;
                const double x = side ? swing - 1.5 : (leg == 0 ? -bw / 4 - 1 : bw / 4 - 1);
                const double drop = side ? 0 : std::max(0.0, swing) * 0.5;
                rect("legs", s_.trim, x, hipY - 1, 3, s_.legs + 1 - drop, 1);
            }
        }
        arm(p, 0, bw, topY, side);
        if (s_.head == "gem") {
            poly("torso", s_.suit, {{-bw / 2, hipY}, {-bw / 2 - 1, topY + 3}, {0, topY}, {bw / 2 + 1, topY + 3},
                                    {bw / 2, hipY}, {0, hipY + 1.5}});
        } else {
            rect("torso", s_.suit, -bw / 2, topY, bw, s_.bodyH, 3);
        }
        head(p, headCx, headCy, side);
        arm(p, 1, bw, topY, side);
        if (p.tool) {
            const double reach = side ? p.armReach[1] + 3 : 0;
            rect("arms", s_.trim, bw / 2 - 1 + reach, topY + 3 + (side ? 0 : p.armReach[1]), 3, 4, 1);
        }
        cairo_restore(cr_);
        (void)p.alpha;
    }

    void bolt()
    {
        if (layerMode_ || silhouette_) return;
        cairo_save(cr_);
        cairo_pattern_t *g = cairo_pattern_create_radial(17.5, 17.5, 0, 17.5, 17.5, 6);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_save(cr_);
        cairo_translate(cr_, 17.5, 17.5);
        cairo_scale(cr_, 0.45, 1.2);
        cairo_translate(cr_, -17.5, -17.5);
        cairo_arc(cr_, 17.5, 17.5, 6, 0, 2 * pi);
        cairo_restore(cr_);
        cairo_set_source(cr_, g);
        cairo_fill(cr_);
        cairo_pattern_destroy(g);
        cairo_restore(cr_);
    }

private:
    // Sets the source for a part, or the eraser when this layer leaves the
    // part out; false when nothing is to be drawn.
    bool source(const std::string &part, const CrewColor &c)
    {
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        if (silhouette_) {
            cairo_set_source_rgba(cr_, 1, 1, 1, 1);
        } else if (layerMode_) {
            if (covers(*layer_, part)) {
                cairo_set_source_rgba(cr_, 1, 1, 1, 1);
            } else {
                cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
            }
        } else {
            cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
        }
        return true;
    }

    void finish(const std::string &part, const CrewColor &c)
    {
        source(part, c);
        if (silhouette_) {
            // One pixel wider all round, so the outline shows behind the body.
            cairo_fill_preserve(cr_);
            cairo_set_line_width(cr_, 2.0);
            cairo_stroke(cr_);
        } else if (!layerMode_) {
            cairo_fill_preserve(cr_);
            cairo_set_source_rgba(cr_, c.r * 0.45, c.g * 0.45, c.b * 0.45, 1);
            cairo_set_line_width(cr_, 0.8);
            cairo_stroke(cr_);
        } else {
            cairo_fill(cr_);
        }
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    }

    void rect(const std::string &part, const CrewColor &c, double x, double y, double w, double h, double r)
    {
        r = std::min({r, w / 2, h / 2});
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x + w - r, y + r, r, -pi / 2, 0);
        cairo_arc(cr_, x + w - r, y + h - r, r, 0, pi / 2);
        cairo_arc(cr_, x + r, y + h - r, r, pi / 2, pi);
        cairo_arc(cr_, x + r, y + r, r, pi, 3 * pi / 2);
        cairo_close_path(cr_);
        finish(part, c);
    }

    void poly(const std::string &part, const CrewColor &c, std::initializer_list<std::pair<double, double>> pts)
    {
        bool first = true;
        for (const auto &pt : pts) {
            if (first) cairo_move_to(cr_, pt.first, pt.second);
            else cairo_line_to(cr_, pt.first, pt.second);
            first = false;
        }
        cairo_close_path(cr_);
        finish(part, c);
    }

    void ellipse(const std::string &part, const CrewColor &c, double cx, double cy, double rx, double ry)
    {
        cairo_save(cr_);
        cairo_translate(cr_, cx, cy);
        cairo_scale(cr_, rx, ry);
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * pi);
        cairo_restore(cr_);
        finish(part, c);
    }

    void arm(const Pose &p, int which, double bw, double topY, bool side)
    {
        if (s_.arms <= 0) return;
        const double reach = p.armReach[which];
        const double out = p.armSide[which];
        if (side) {
            // Seen from the side only the near arm shows, stretched ahead.
            if (which == 0) return;
            rect("arms", s_.skin, -1.5, topY + 2, 3 + std::max(0.0, reach) + 2, 3, 1.5);
            return;
        }
        const double x = which == 0 ? -bw / 2 - 2.5 - out : bw / 2 - 0.5 + out;
        // Facing down, "ahead" is down the screen; facing up it is hidden
        // behind the body, so the arm shortens instead.
        const double len = p.dir == 2 ? s_.arms - reach * 0.5 : s_.arms + reach;
        rect("arms", s_.skin, x, topY + 1, 3, std::max(2.0, len), 1.5);
    }

    void head(const Pose &p, double cx, double cy, bool side)
    {
        const double rx = s_.headW / 2, ry = s_.headH / 2;
        if (s_.head == "none") return;
        if (s_.head == "dome") {
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, cx, cy + ry / 2, rx, pi, 2 * pi);
            cairo_close_path(cr_);
            finish("head", s_.skin);
        } else if (s_.head == "wedge") {
            poly("head", s_.skin, {{cx - rx, cy - ry}, {cx + rx, cy - ry}, {cx + rx * 0.3, cy + ry}, {cx - rx * 0.3, cy + ry}});
        } else if (s_.head == "gem") {
            poly("head", s_.skin, {{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}});
        } else {
            ellipse("head", s_.skin, cx, cy, rx, ry);
        }
        // Eyes on the base sheet only, and never from behind.
        if (p.dir == 2 || !full_colour()) return;
        cairo_set_source_rgba(cr_, s_.eyes.r, s_.eyes.g, s_.eyes.b, s_.eyes.a);
        const double ey = s_.head == "dome" ? cy + ry / 4 : cy;
        if (side) {
            cairo_rectangle(cr_, cx + rx * 0.4, ey - 0.5, 1.2, 1.2);
        } else {
            cairo_rectangle(cr_, cx - rx * 0.45 - 0.6, ey - 0.5, 1.2, 1.2);
            cairo_rectangle(cr_, cx + rx * 0.45 - 0.6, ey - 0.5, 1.2, 1.2);
        }
        cairo_fill(cr_);
    }

    cairo_t *cr_;
    const CrewStyle &s_;
    const std::vector<std::string> *layer_ = nullptr;
    bool layerMode_ = false;
    bool silhouette_ = false;
};

}  // namespace

const std::vector<CrewRow> &crew_rows()
{
    static const std::vector<CrewRow> rows = {
        {"_walk_down", 4},  {"_walk_right", 4}, {"_walk_up", 4},    {"_walk_left", 4},   {"_punch_down", 4},
        {"_punch_up", 4},   {"_repair", 6},     {"_death_right", 8}, {"_fire_down", 10}, {"_fire_right", 4},
        {"_fire_up", 4},    {"_fire_left", 4},  {"_teleport", 6},   {"_shoot_down", 4},  {"_shoot_right", 4},
        {"_shoot_up", 4},   {"_shoot_left", 4}, {"_type_down", 2},  {"_type_right", 2},  {"_type_up", 2},
        {"_type_left", 2},  {"_portrait", 1},   {"_bolt", 4},
    };
    return rows;
}

namespace {

// The body a clone bay grows: one row of frames, the figure standing facing
// down, shown from the soles (the frame's row CREW_FOOT + 1) up a little more
// in each frame and growing solid as it goes.
std::string draw_growth(cairo_t *cr, int width, int height, const CrewStyle &style)
{
    const int frames = width / CREW_FRAME;
    if (frames < 1 || height < CREW_FRAME) return "a growing body needs at least one 35 x 35 frame";
    FigurePainter painter(cr, style);
    for (int k = 0; k < frames; ++k) {
        const double grown = static_cast<double>(k + 1) / frames;
        cairo_save(cr);
        const double soles = CREW_FOOT + 1;
        cairo_rectangle(cr, k * CREW_FRAME, soles * (1.0 - grown), CREW_FRAME, CREW_FRAME - soles * (1.0 - grown));
        cairo_clip(cr);
        cairo_translate(cr, k * CREW_FRAME, 0);
        cairo_push_group(cr);
        painter.paint(Pose{});
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.35 + 0.65 * grown);
        cairo_restore(cr);
    }
    return "";
}

}  // namespace

namespace {

// Fading poses are drawn whole, then faded as a group.
void paint_frame(cairo_t *cr, FigurePainter &painter, const Pose &pose)
{
    cairo_push_group(cr);
    painter.paint(pose);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, pose.alpha);
}

}  // namespace

std::string draw_crew_sheet(cairo_t *cr, int width, int height, const CrewStyle &style)
{
    if (style.mode == "grow") return draw_growth(cr, width, height, style);
    const std::vector<CrewRow> &rows = crew_rows();
    int widest = 0;
    for (const CrewRow &row : rows) widest = std::max(widest, row.frames);
    if (width < widest * CREW_FRAME || height < static_cast<int>(rows.size()) * CREW_FRAME) {
        return "a crew sheet needs " + std::to_string(widest * CREW_FRAME) + " x " +
               std::to_string(rows.size() * CREW_FRAME) + " pixels";
    }
    FigurePainter painter(cr, style);
    if (!painter.known_mode()) return "crew mode must be base, silhouette or layerN with a layerN list";
    // Animation rows count up from the sheet's bottom edge: row r of the list
    // is the r-th row from the bottom.
    const int sheetRows = height / CREW_FRAME;
    auto top_of = [sheetRows](int r) { return static_cast<double>(sheetRows - 1 - r) * CREW_FRAME; };
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < rows[r].frames; ++k) {
            cairo_save(cr);
            cairo_rectangle(cr, k * CREW_FRAME, top_of(static_cast<int>(r)), CREW_FRAME, CREW_FRAME);
            cairo_clip(cr);
            cairo_translate(cr, k * CREW_FRAME, top_of(static_cast<int>(r)));
            if (kRowInfo[r].kind == BOLT) {
                painter.bolt();
            } else {
                paint_frame(cr, painter, pose_for(kRowInfo[r].kind, kRowInfo[r].dir, k, rows[r].frames));
            }
            cairo_restore(cr);
        }
    }
    struct Extra {
        bool wanted;
        Kind kind;
        int row;
    };
    for (const Extra &extra : {Extra{style.power, POWER_UP, 0}, Extra{style.power, POWER_DOWN, 1},
                               Extra{style.charge, CHARGE, 2}}) {
        if (!extra.wanted) continue;
        for (int k = 0; k < CREW_EXTRA_FRAMES; ++k) {
            const int column = CREW_EXTRA_COLUMN + k;
            cairo_save(cr);
            cairo_rectangle(cr, column * CREW_FRAME, top_of(extra.row), CREW_FRAME, CREW_FRAME);
            cairo_clip(cr);
            cairo_translate(cr, column * CREW_FRAME, top_of(extra.row));
            Pose pose = pose_for(extra.kind, 0, k, CREW_EXTRA_FRAMES);
            // The light is the colour layer: only it dims.
            if (painter.layer_mode()) pose.alpha = pose.light;
            paint_frame(cr, painter, pose);
            cairo_restore(cr);
        }
    }
    return "";
}

}  // namespace artgen
