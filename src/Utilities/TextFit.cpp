#include "Utilities/TextFit.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

namespace text_fit {

namespace {

constexpr float kScreenW = 1280.0f, kScreenH = 720.0f;
// Anti-aliased edges and rounding may reach this far out of a box.
constexpr float kSlack = 2.0f;

struct Area {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Record {
    std::string text;
    int font = -1;
    Area drawn;
    bool boxed = false;
    Area box;
};

bool active = false;
// The walk starts the record from its own static constructor, which may run
// before this file's: the stream is made on first use.
std::ofstream &Out()
{
    static std::ofstream out;
    return out;
}
std::vector<Record> current, last;
std::vector<Area> boxes;
std::map<std::string, std::string> idOf;
int font = -1;
int problems = 0;

std::string Describe(const Area &a)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.0f,%.0f %.0fx%.0f", a.x, a.y, a.w, a.h);
    return text;
}

bool Inside(const Area &in, const Area &outer)
{
    return in.x >= outer.x - kSlack && in.y >= outer.y - kSlack && in.x + in.w <= outer.x + outer.w + kSlack &&
           in.y + in.h <= outer.y + outer.h + kSlack;
}

std::string OneLine(std::string text)
{
    for (char &c : text) {
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

bool Active() { return active; }

void Start(const std::string &path)
{
    Out().open(path);
    active = Out().good();
}

void FrameStart()
{
    if (!active) return;
    last = std::move(current);
    current.clear();
}

void MarkScreen(const std::string &name)
{
    if (!active) return;
    const std::vector<Record> &frame = current.empty() ? last : current;
    const Area screen{0, 0, kScreenW, kScreenH};
    for (const Record &r : frame) {
        if (r.text.find_first_not_of(" \n") == std::string::npos) continue;
        const bool offScreen = !Inside(r.drawn, screen);
        const bool outOfBox = r.boxed && !Inside(r.drawn, r.box);
        if (!offScreen && !outOfBox) continue;
        auto id = idOf.find(r.text);
        Out() << name << '\t' << (id == idOf.end() ? "-" : id->second) << '\t' << r.font << '\t'
            << std::lround(r.drawn.w) << '\t' << (outOfBox ? Describe(r.box) : "screen") << '\t'
            << Describe(r.drawn) << '\t' << OneLine(r.text) << '\n';
        ++problems;
    }
    Out().flush();
}

void Finish()
{
    if (!active) return;
    Out().close();
    active = false;
}

void UseFont(int fontId) { font = fontId; }

void Drawn(const std::string &text, float left, float top, float width, float height)
{
    if (!active) return;
    float dx = 0, dy = 0;
    CurrentTranslation(&dx, &dy);
    Record r;
    r.text = text;
    r.font = font;
    r.drawn = Area{left + dx, top + dy, width, height};
    if (!boxes.empty()) {
        r.boxed = true;
        r.box = boxes.back();
    }
    current.push_back(std::move(r));
    font = -1;
}

void LookedUp(const std::string &id, const std::string &text)
{
    if (active) idOf[text] = id;
}

Box::Box(float x, float y, float w, float h)
{
    if (!active) return;
    float dx = 0, dy = 0;
    CurrentTranslation(&dx, &dy);
    boxes.push_back(Area{x + dx, y + dy, w, h});
    pushed = true;
}

Box::~Box()
{
    if (pushed && !boxes.empty()) boxes.pop_back();
}

}  // namespace text_fit
