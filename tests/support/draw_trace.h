#pragma once

// Reads the recording renderer's log back as draws: each one-shot draw or
// built primitive with its vertex floats and indices, and the fixed colour,
// filtering flag and texture binding in force when it was made.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics_recorder.h"

struct TracedDraw {
    int type = 0;
    int vertex_size = 0;
    int count = 0;
    bool immediate = false;
    std::vector<uint32_t> format;
    std::vector<float> floats;
    std::vector<uint32_t> indices;
    std::vector<float> fixed;  // the fixed colour, empty when never set
    int antialias = -1;        // the last texture_set_antialias flag, -1 when none
    bool textured = false;     // a texture bound to unit 0
};

inline std::vector<TracedDraw> traced_draws(void)
{
    std::vector<TracedDraw> out;
    std::vector<float> fixed;
    int antialias = -1;
    bool textured = false;
    for (const RecordedCall &c : graphics_recorder::calls()) {
        if (c.op == "graphics_set_vec4_param" && c.args[0] == double(SYS_GRAPHICS_PARAM_FIXED_COLOR)) {
            fixed.assign(c.args.begin() + 1, c.args.end());
        } else if (c.op == "texture_set_antialias") {
            antialias = int(c.args[1]);
        } else if (c.op == "texture_apply" && c.args[0] == 0) {
            textured = c.args[1] != 0;
        } else if (c.op == "graphics_create_primitive") {
            TracedDraw d;
            d.type = int(c.args[0]);
            d.vertex_size = int(c.args[1]);
            d.count = int(c.args[2]);
            d.immediate = c.args[5] != 0;
            const size_t nfloats = size_t(d.vertex_size) * d.count / 4;
            const size_t nformat = c.args.size() - 6 - nfloats;
            for (size_t i = 0; i < nformat; i++) {
                d.format.push_back(uint32_t(c.args[6 + i]));
            }
            for (size_t i = 6 + nformat; i < c.args.size(); i++) {
                d.floats.push_back(float(c.args[i]));
            }
            d.indices = c.indices;
            d.fixed = fixed;
            d.antialias = antialias;
            d.textured = textured;
            out.push_back(std::move(d));
        }
    }
    return out;
}

// The calls of the given operations, in order, as "name a b c".
inline std::vector<std::string> traced_calls(const std::vector<std::string> &ops)
{
    std::vector<std::string> out;
    for (const RecordedCall &c : graphics_recorder::calls()) {
        for (const std::string &op : ops) {
            if (c.op == op) {
                std::string line = op;
                for (double a : c.args) {
                    std::string n = std::to_string(a);
                    n.erase(n.find_last_not_of('0') + 1);
                    if (n.back() == '.') n.pop_back();
                    line += " " + n;
                }
                out.push_back(line);
            }
        }
    }
    return out;
}

inline std::string read_game_log(void)
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
