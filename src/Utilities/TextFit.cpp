#include "Utilities/TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

namespace text_fit {

namespace {

constexpr float kScreenW = 1280.0f, kScreenH = 720.0f;
// Anti-aliased edges and rounding may reach this far out of a box, and two
// inks may share this much of an edge.
constexpr float kSlack = 2.0f;
// The same text drawn again this close by is one text drawn twice (a shadow
// or an outline), not two texts in each other's way.
constexpr float kRedrawn = 3.0f;
// An image drawn at least this opaque hides what lies under it; a
// translucent panel over a text leaves it showing through.
constexpr float kOpaque = 0.9f;

struct Area {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Text {
    std::string text;
    int font = -1;
    Area ink;
    int order = 0;
    int box = 0;  // the declared box it was drawn in, 0 for none
    Area declared;
};

struct Image {
    Area area;
    int order = 0;
    int box = 0;  // the declared box open while it was drawn
    bool opaque = false;
};

struct Frame {
    std::vector<Text> texts;
    std::vector<Image> images;
    int draws = 0;
    void clear()
    {
        texts.clear();
        images.clear();
        draws = 0;
    }
};

struct Declared {
    Area area;
    int id;
};

bool active = false;
bool written = true;
// The walk starts the record from its own static constructor, which may run
// before this file's: the stream is made on first use.
std::ofstream &Out()
{
    static std::ofstream out;
    return out;
}
Frame current, last;
std::vector<Declared> boxes;
int nextBox = 1;
std::map<std::string, std::string> idOf;
std::clock_t checking = 0;
int font = -1;
// The plate being drawn in pieces (Plate), in screen coordinates.
struct PlateRecord {
    Area area;
    float alpha = 0;
    int pieces = 0;
};
int plates = 0;
PlateRecord plate;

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

bool Holds(const Area &a, float x, float y) { return x >= a.x && y >= a.y && x < a.x + a.w && y < a.y + a.h; }

// Whether a and b share more than an anti-aliased edge both ways.
bool Overlap(const Area &a, const Area &b)
{
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

bool Blank(const std::string &text) { return text.find_first_not_of(" \n") == std::string::npos; }

std::string OneLine(std::string text)
{
    for (char &c : text) {
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    }
    return text;
}

std::string IdOf(const std::string &text)
{
    auto id = idOf.find(text);
    return id == idOf.end() ? "-" : id->second;
}

// The box a text or image at `order` with its middle at (x, y) belongs in:
// the declared one, else the last image drawn before it under that point
// (as -1 - its index), else none (0).
int OwnerOf(const Frame &frame, int declared, int order, float x, float y, Area *area)
{
    if (declared) return declared;
    for (size_t i = frame.images.size(); i-- > 0;) {
        const Image &image = frame.images[i];
        if (image.order >= order || !Holds(image.area, x, y)) continue;
        *area = image.area;
        return -1 - int(i);
    }
    return 0;
}

float MidX(const Area &a) { return a.x + a.w / 2; }
float MidY(const Area &a) { return a.y + a.h / 2; }

}  // namespace

bool Active() { return active; }

bool Start(const std::string &path)
{
    Out().open(path);
    active = Out().good();
    written = active;
    return active;
}

void FrameStart()
{
    if (!active) return;
    std::swap(last, current);
    current.clear();
}

int MarkScreen(const std::string &name)
{
    if (!active) return -1;
    const std::clock_t start = std::clock();
    const Frame &frame = current.texts.empty() ? last : current;
    const Area screen{0, 0, kScreenW, kScreenH};
    std::vector<int> imageOwner(frame.images.size());
    for (size_t i = 0; i < frame.images.size(); ++i) {
        const Image &image = frame.images[i];
        Area unused;
        imageOwner[i] = OwnerOf(frame, image.box, image.order, MidX(image.area), MidY(image.area), &unused);
    }
    auto fault = [&name](const char *kind, const Text &t, const std::string &box, const std::string &other) {
        Out() << name << '\t' << kind << '\t' << IdOf(t.text) << '\t' << t.font << '\t' << box << '\t'
              << Describe(t.ink) << '\t' << OneLine(t.text) << '\t' << other << '\n';
    };
    int texts = 0;
    for (size_t n = 0; n < frame.texts.size(); ++n) {
        const Text &t = frame.texts[n];
        if (Blank(t.text)) continue;
        ++texts;
        Area box = t.declared;
        const int owner = OwnerOf(frame, t.box, t.order, MidX(t.ink), MidY(t.ink), &box);
        if (!Inside(t.ink, screen)) {
            fault("screen", t, "screen", "");
        } else if (!owner) {
            fault("unboxed", t, "-", "");
        } else if (!Inside(t.ink, box)) {
            fault("box", t, Describe(box), "");
        }
        // An image smaller than the box, drawn after the text in it, over
        // its ink: an icon on a name.  One the size of the box is a frame or
        // a highlight laid over the whole of it.
        for (size_t i = 0; owner && i < frame.images.size(); ++i) {
            const Image &image = frame.images[i];
            if (image.order < t.order || imageOwner[i] != owner) continue;
            if (image.area.w * image.area.h * 2 > box.w * box.h || !Overlap(image.area, t.ink)) continue;
            fault("covered", t, Describe(box), "image " + Describe(image.area));
            break;
        }
        // A text drawn over one drawn before it, unless an opaque image
        // drawn between them hides the first where they meet (a tooltip's
        // plate over the screen's texts).
        for (size_t m = 0; m < n; ++m) {
            const Text &under = frame.texts[m];
            if (Blank(under.text) || !Overlap(under.ink, t.ink)) continue;
            if (under.text == t.text && std::fabs(under.ink.x - t.ink.x) <= kRedrawn &&
                std::fabs(under.ink.y - t.ink.y) <= kRedrawn) {
                continue;
            }
            const float x = std::max(under.ink.x, t.ink.x), y = std::max(under.ink.y, t.ink.y);
            const Area shared{x, y, std::min(under.ink.x + under.ink.w, t.ink.x + t.ink.w) - x,
                              std::min(under.ink.y + under.ink.h, t.ink.y + t.ink.h) - y};
            const bool hidden = std::any_of(frame.images.begin(), frame.images.end(), [&](const Image &image) {
                return image.opaque && image.order > under.order && image.order < t.order &&
                       Inside(shared, image.area);
            });
            if (hidden) continue;
            fault("overlap", t, owner ? Describe(box) : "-",
                  "text " + IdOf(under.text) + " at " + Describe(under.ink) + ": " + OneLine(under.text));
        }
    }
    Out().flush();
    if (!Out().good()) written = false;
    checking += std::clock() - start;
    return written ? texts : -1;
}

double CheckSeconds() { return double(checking) / CLOCKS_PER_SEC; }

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
    Text t;
    t.text = text;
    t.font = font;
    t.ink = Area{left + dx, top + dy, width, height};
    t.order = current.draws++;
    if (!boxes.empty()) {
        t.box = boxes.back().id;
        t.declared = boxes.back().area;
    }
    current.texts.push_back(std::move(t));
    font = -1;
}

void ImageDrawn(float left, float top, float right, float bottom, float alpha)
{
    if (!active || right <= left || bottom <= top) return;
    float dx = 0, dy = 0;
    CurrentTranslation(&dx, &dy);
    if (plates > 0) {
        const Area piece{left + dx, top + dy, right - left, bottom - top};
        if (!plate.pieces) {
            plate.area = piece;
            plate.alpha = alpha;
        } else {
            const float x = std::min(plate.area.x, piece.x), y = std::min(plate.area.y, piece.y);
            plate.area = Area{x, y, std::max(plate.area.x + plate.area.w, piece.x + piece.w) - x,
                              std::max(plate.area.y + plate.area.h, piece.y + piece.h) - y};
            plate.alpha = std::min(plate.alpha, alpha);
        }
        ++plate.pieces;
        return;
    }
    current.images.push_back(Image{Area{left + dx, top + dy, right - left, bottom - top}, current.draws++,
                                   boxes.empty() ? 0 : boxes.back().id, alpha >= kOpaque});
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
    boxes.push_back(Declared{Area{x + dx, y + dy, w, h}, nextBox++});
    pushed = true;
}

Box::~Box()
{
    if (pushed && !boxes.empty()) boxes.pop_back();
}

Plate::Plate()
{
    if (!active) return;
    if (plates++ == 0) plate = PlateRecord{};
    pushed = true;
}

Plate::~Plate()
{
    if (!pushed || --plates > 0 || !plate.pieces || !active) return;
    const Area a = plate.area;
    current.images.push_back(
        Image{a, current.draws++, boxes.empty() ? 0 : boxes.back().id, plate.alpha >= kOpaque});
}

}  // namespace text_fit
