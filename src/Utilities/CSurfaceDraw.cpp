// CSurface's drawing: immediate shapes, image blits and the primitives that
// are built once and drawn many times.

#include <quarn/dtrig.h>
#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "Utilities/CSurface.h"
#include "Utilities/CSurfaceState.h"
#include "Utilities/Log.h"
#include "Utilities/TextFit.h"

using csurface::Multiply;

namespace {

// The batch being collected by the shape operations; its storage is kept
// between calls.
GraphicsPrimitiveType primTypeForRender = GraphicsPrimitiveType(0);
// One batch is shared by the shape operations, so a shape must finish with EndPrimitive before
// another begins: BeginPrimitive discards whatever was collected.
std::vector<GL_Vert> verticesForRender;

// The neutral colour for Multiply. NewRecord also treats exactly this value as having no colour of
// its own.
const GL_Color kWhite(1, 1, 1, 1);

// Reads the tint at the moment of the call. Immediate shapes therefore fix the tint in their
// vertices, while primitives stay untinted in their record and meet the tint in DrawnColor at each
// draw.
GL_Color Tinted(GL_Color color)
{
    return Multiply(color, CSurface::GetColorTint());
}

// Colours on the 0..255 scale of the colour constants are brought to 0..1.
GL_Color Rule255(GL_Color color)
{
    // One channel above 1 rescales the three together: (255, 51, 0, 0.5) becomes (1, 0.2, 0, 0.5).
    // Alpha is not touched and stays on 0..1. A colour with no channel above 1 passes unchanged,
    // so (1, 1, 1) means white, not near black.
    if (color.r > 1 || color.g > 1 || color.b > 1) {
        color.r /= 255;
        color.g /= 255;
        color.b /= 255;
    }
    return color;
}

GL_Vert Vert(float x, float y, GL_Color c)
{
    return GL_Vert{{x, y}, c};
}

// The common immediate draw of coloured vertices: the colour is in each
// vertex, so the fixed colour is white and no texture is bound.
void RenderVertices(GraphicsPrimitiveType type, const GL_Vert *vertices, int count)
{
    // Empty batches are normal here: a pie whose end angle is not past its start collects nothing,
    // and a dotted line of thickness 1 leaves its quad list empty.
    if (count == 0) {
        return;
    }
    texture_apply(0, 0);
    const Vector4f white = {1, 1, 1, 1};
    graphics_set_fixed_color(&white);
    graphics_draw_vertices(type, vertices, csurface::coloredVertexFormat, sizeof(GL_Vert),
                           count);
}

void BeginPrimitive(GraphicsPrimitiveType type)
{
    primTypeForRender = type;
    verticesForRender.clear();
}

// Valid between BeginPrimitive and EndPrimitive; the colour must already be tinted, as nothing
// later applies the tint.
void AddVertex(float x, float y, GL_Color c)
{
    verticesForRender.push_back(Vert(x, y, c));
}

void EndPrimitive()
{
    RenderVertices(primTypeForRender, verticesForRender.data(),
                   int(verticesForRender.size()));
    // clear() keeps the capacity, so the next shape can fill the vector without a fresh
    // allocation.
    verticesForRender.clear();
}

// A ring segment of 37 outer/inner pairs 10 degrees apart closes the ring.
constexpr int MAX_RING_PAIRS = 37;
// The longest shield arc drawn, in degrees.
constexpr long long MAX_SHIELD_SPAN = 360;
// 5-unit gaps and dashes over 16384 units, beyond the largest screen.
constexpr int MAX_DOTTED_STEPS = 16384 / 5;

// Degrees to radians for the shapes that use the ordinary sine and cosine.
float Radians(float degrees)
{
    return degrees * 3.1415927f / 180.0f;
}

// The quad of a thick line: `thickness` wide, centred on the line, square
// ends at the end points; collapses to a point for a zero-length line.
void LineQuad(float x1, float y1, float x2, float y2, float thickness, GL_Vector out[4])
{
    const float h = thickness * 0.5f;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    float px = 0, py = 0;
    // Guards the division by len. With both offsets left at 0 the four corners fall on the one
    // point.
    if (len != 0) {
        // (px, py) is the line's normal scaled to half the thickness. From (0, 0) to (10, 0) with
        // thickness 4, h is 2 and the offset is (0, -2), giving the corners (0, -2), (0, 2), (10,
        // 2), (10, -2).
        px = dy * h / len;
        py = (x1 - x2) * h / len;
    }
    out[0] = {x1 + px, y1 + py};
    out[1] = {x1 - px, y1 - py};
    out[2] = {x2 - px, y2 - py};
    out[3] = {x2 + px, y2 + py};
}

// The four non-overlapping bands of an outline, each clockwise from its
// top-left corner.
void OutlineBands(float left, float top, float width, float height, float t,
                  GL_Vector out[16])
{
    const float r = left + width;
    const float b = top + height;
    // Each band gives up one end to its neighbour, so no corner is covered twice and a translucent
    // colour stays even. For a 10 by 6 outline at (0, 0) with t = 1 the bands are (0,0)-(9,1),
    // (9,0)-(10,5), (1,5)-(10,6) and (0,1)-(1,6).
    const float bands[4][4] = {
        {left, top, r - t, top + t},
        {r - t, top, r, b - t},
        {left + t, b - t, r, b},
        {left, top + t, left + t, b},
    };
    for (int i = 0; i < 4; i++) {
        const float *band = bands[i];
        out[i * 4 + 0] = {band[0], band[1]};
        out[i * 4 + 1] = {band[2], band[1]};
        out[i * 4 + 2] = {band[2], band[3]};
        out[i * 4 + 3] = {band[0], band[3]};
    }
}

// Sets the corner order the quads here rely on: top-left, top-right, bottom-right, bottom-left.
// Callers mirror an image by swapping u_left and u_right; the positions stay as they are.
void SetQuad(GL_TexVertex out[4], float x, float y, float size_x, float size_y, float u_left,
             float u_right, float v_top, float v_bottom)
{
    out[0] = {x, y, u_left, v_top};
    out[1] = {x + size_x, y, u_right, v_top};
    out[2] = {x + size_x, y + size_y, u_right, v_bottom};
    out[3] = {x, y + size_y, u_left, v_bottom};
}

// Turns coordinates within a logical image into coordinates of the texture that holds it: with
// u_base_ 0.25 and u_size_ 0.5, u = 1 becomes 0.75. It must run once per vertex, since a second
// pass would map the mapped value again. Null and non-logical textures leave u and v alone.
void MapToAtlas(const GL_Texture *tex, float &u, float &v)
{
    if (tex && tex->isLogical_) {
        u = tex->u_base_ + u * tex->u_size_;
        v = tex->v_base_ + v * tex->v_size_;
    }
}

// The body of the whole-image blits.
void BlitWhole(GL_Texture *tex, float x, float y, float size_x, float size_y, float rotate,
               GL_Color color, bool mirrored, bool antialias)
{
    // Scaling has to come before the tint. A channel of 200 under a tint of 0.004 would drop to
    // 0.8 and no longer be recognised as a 0..255 value.
    const GL_Color c = Tinted(Rule255(color));
    const float u_left = mirrored ? 1.0f : 0.0f;
    const float u_right = mirrored ? 0.0f : 1.0f;
    GL_TexVertex quad[4];
    // An unturned quad can be given in final coordinates, which spares the matrix stack.
    if (rotate == 0) {
        SetQuad(quad, x, y, size_x, size_y, u_left, u_right, 0, 1);
        csurface::DrawTexturedQuad(tex, quad, c, antialias);
        return;
    }
    // The quad is laid around the origin, turned there, and then moved to its centre, so the image
    // spins in place. With the translate and rotate calls exchanged, the centre itself would swing
    // around the origin. The pop gives the caller its matrix back.
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(x + size_x * 0.5f, y + size_y * 0.5f, 0);
    CSurface::GL_Rotate(rotate, 0, 0, 1);
    SetQuad(quad, -size_x * 0.5f, -size_y * 0.5f, size_x, size_y, u_left, u_right, 0, 1);
    csurface::DrawTexturedQuad(tex, quad, c, antialias);
    CSurface::GL_PopMatrix();
}

// Truncation as the old platform converts floats: a value that is not a
// number or lies outside int gives INT_MIN.
int TruncToInt(float value)
{
    // The test is negated so that a NaN, which fails both comparisons, also takes this branch;
    // casting such values to int would be undefined. The lower bound rounds to -2147483648 as a
    // float, and that exact value gets INT_MIN from this branch too, the same result as the cast.
    if (!(value > -2147483649.0f && value < 2147483648.0f)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

/*--------------------------- Primitive records -------------------------------*/

// Where the images of multi-quad primitives lie, kept while the fit record is
// on: it notes each image drawn (the plates and panels texts sit on).
struct Extent {
    // Bounds in the coordinates the vertices were given in, with no matrix applied.
    float left, top, right, bottom;
};

// Keyed by the address of the record. KeepExtent adds entries and GL_DestroyPrimitive removes
// them, as a later record may be allocated at the same address. The map is allocated once and not
// freed, so it remains usable while other statics are destroyed at exit.
std::unordered_map<const GL_Primitive *, Extent> &MultiExtents()
{
    static auto *extents = new std::unordered_map<const GL_Primitive *, Extent>;
    return *extents;
}

// Needs at least one vertex: the bounds start from the first, so that (0, 0) is not pulled in by
// accident. Taking minimum and maximum makes the corner order irrelevant, which matters for turned
// quads and negative sizes.
template <class Vertex>
Extent ExtentOf(const std::vector<Vertex> &vertices)
{
    Extent e{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const Vertex &v : vertices) {
        e = {std::min(e.left, v.x), std::min(e.top, v.y), std::max(e.right, v.x), std::max(e.bottom, v.y)};
    }
    return e;
}

// Multi-image primitives keep no copy of their corners in the record, so their bounds have to be
// taken while the vertex list is at hand. One created while the fit record is off gets no entry,
// and NoteImage then passes over it.
template <class Vertex>
void KeepExtent(const GL_Primitive *p, const std::vector<Vertex> &vertices)
{
    if (p && text_fit::Active() && !vertices.empty()) {
        MultiExtents()[p] = ExtentOf(vertices);
    }
}

// Expects the final colour, after tint and the primitive's own colour. The test !(a > 0) also
// turns away a NaN alpha. Untextured lines, triangles and strips are not noted.
void NoteImage(const GL_Primitive *p, GL_Color drawn)
{
    // Untextured quads are filled rectangles: plates as well.
    if (!text_fit::Active() || !(drawn.a > 0) || (!p->hasTexture && p->type != GRAPHICS_PRIMITIVE_QUADS)) {
        return;
    }
    // Records that hold their corners are measured directly. A primitive of several rectangles is
    // noted as the one box around them.
    if (!p->quads.empty()) {
        const Extent e = ExtentOf(p->quads);
        text_fit::ImageDrawn(e.left, e.top, e.right, e.bottom, drawn.a);
        return;
    }
    // Multi-image primitives are looked up by address; with no stored bounds there is nothing to
    // note.
    const auto found = MultiExtents().find(p);
    if (found != MultiExtents().end()) {
        text_fit::ImageDrawn(found->second.left, found->second.top, found->second.right, found->second.bottom,
                             drawn.a);
    }
}


// Fills in the record but not its engine id, which the caller sets afterwards.
GL_Primitive *NewRecord(GraphicsPrimitiveType type, GL_Texture *tex, GL_Color color)
{
    GL_Primitive *p = new GL_Primitive;
    p->type = type;
    p->hasTexture = tex != nullptr;
    // The texture is borrowed: drawing reads its id through this pointer and GL_DestroyPrimitive
    // does not delete it, so it must outlive the primitive's last draw.
    p->texture = tex;
    p->color = color;
    // Lets drawing skip the multiplication for a plain white primitive.
    p->hasColor = color.r != 1 || color.g != 1 || color.b != 1 || color.a != 1;
    return p;
}

// `size` is the stride of one vertex in bytes and `count` the number of vertices; `format` must
// describe the same layout as `data`.
GL_Primitive *MakePrimitive(GraphicsPrimitiveType type, GL_Texture *tex, GL_Color color,
                            const void *data, const uint32_t *format, int size, int count)
{
    GL_Primitive *p = NewRecord(type, tex, color);
    p->id = graphics_create_primitive(type, data, format, size, count);
    return p;
}

// An untextured primitive of positions; the colour stays in the record.
GL_Primitive *MakePlainPrimitive(GraphicsPrimitiveType type, GL_Color color,
                                 const std::vector<GL_Vector> &positions)
{
    GL_Primitive *p = MakePrimitive(type, nullptr, color, positions.data(),
                                    csurface::plainVertexFormat, sizeof(GL_Vector),
                                    int(positions.size()));
    // The copied corners are what allow GL_RenderPrimitivesWithColors to merge this primitive with
    // its neighbours. They are kept just for whole quads the engine accepted; an id of 0 leaves
    // the list empty and the primitive is drawn by itself. The texture coordinates are not used
    // without a texture, so they are 0.
    if (type == GRAPHICS_PRIMITIVE_QUADS && p->id && positions.size() % 4 == 0) {
        p->quads.reserve(positions.size());
        for (const GL_Vector &v : positions) {
            p->quads.push_back({v.x, v.y, 0, 0});
        }
    }
    return p;
}

// Changes the caller's quad in place: after the loop its coordinates refer to the texture rather
// than to the logical image.
GL_Primitive *MakeTexturedQuadPrimitive(GL_Texture *tex, GL_TexVertex quad[4],
                                        GL_Color color, bool antialias)
{
    for (int i = 0; i < 4; i++) {
        MapToAtlas(tex, quad[i].u, quad[i].v);
    }
    GL_Primitive *p = MakePrimitive(GRAPHICS_PRIMITIVE_QUADS, tex, color, quad,
                                    csurface::texVertexFormat, sizeof(GL_TexVertex), 4);
    p->textureAntialias = antialias;
    // The corners are stored after the atlas mapping, so a merged draw can send them as they are.
    // With a null texture no copy is kept, and that primitive is not merged.
    if (tex && p->id) {
        p->quads.assign(quad, quad + 4);
    }
    return p;
}

// The quad of a whole-image blit, turned about its centre when rotate is
// not 0.
GL_Primitive *WholeImagePrimitive(GL_Texture *tex, float x, float y, float size_x,
                                  float size_y, float rotate, GL_Color color, bool mirrored,
                                  bool antialias)
{
    GL_TexVertex quad[4];
    SetQuad(quad, x, y, size_x, size_y, mirrored ? 1.0f : 0.0f, mirrored ? 0.0f : 1.0f, 0, 1);
    // The turn is worked into the corners instead of the matrix stack, because the stored
    // primitive has to carry it to later draws.
    if (rotate != 0) {
        float s, c;
        dsincosf(rotate, &s, &c);
        const float cx = x + size_x * 0.5f;
        const float cy = y + size_y * 0.5f;
        const float hx = size_x * 0.5f;
        const float hy = size_y * 0.5f;
        const float offsets[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        for (int i = 0; i < 4; i++) {
            const float dx = offsets[i][0];
            const float dy = offsets[i][1];
            // Turns the offset from the centre and adds the centre back. For a 10 by 4 image at
            // (0, 0) turned 90 degrees, the centre is (5, 2), s is 1 and c is 0: the top-left
            // offset (-5, -2) lands on (7, -3), and the top-right one on (7, 7). The texture
            // coordinates stay with their corners, so the picture turns along.
            quad[i].x = cx + dx * c - dy * s;
            quad[i].y = cy + dx * s + dy * c;
        }
    }
    // The colour is scaled but not tinted here; the tint in force at each draw is applied by
    // DrawnColor.
    return MakeTexturedQuadPrimitive(tex, quad, Rule255(color), antialias);
}

}  // namespace

/*------------------------------ Immediate shapes -----------------------------*/

bool CSurface::GL_DrawLine(float x1, float y1, float x2, float y2, float thickness,
                           GL_Color color)
{
    const GL_Color c = Tinted(color);
    // A thickness of 1 uses the engine's own line, two vertices without a computed width. Other
    // widths become a quad.
    if (thickness == 1) {
        const GL_Vert v[2] = {Vert(x1, y1, c), Vert(x2, y2, c)};
        RenderVertices(GRAPHICS_PRIMITIVE_LINES, v, 2);
        return true;
    }
    GL_Vector q[4];
    LineQuad(x1, y1, x2, y2, thickness, q);
    const GL_Vert v[4] = {Vert(q[0].x, q[0].y, c), Vert(q[1].x, q[1].y, c),
                          Vert(q[2].x, q[2].y, c), Vert(q[3].x, q[3].y, c)};
    RenderVertices(GRAPHICS_PRIMITIVE_QUADS, v, 4);
    return true;
}

bool CSurface::GL_DrawTriangle(Point p1, Point p2, Point p3, GL_Color color)
{
    const GL_Color c = Tinted(color);
    const GL_Vert v[3] = {Vert(float(p1.x), float(p1.y), c), Vert(float(p2.x), float(p2.y), c),
                          Vert(float(p3.x), float(p3.y), c)};
    RenderVertices(GRAPHICS_PRIMITIVE_TRIANGLES, v, 3);
    return true;
}

bool CSurface::GL_DrawRect(float x, float y, float w, float h, GL_Color color)
{
    const GL_Color c = Tinted(color);
    // A filled rectangle is a plate texts may sit on.
    if (c.a > 0 && text_fit::Active()) {
        // A negative width or height is allowed, hence the minimum and maximum. The check uses the
        // tinted alpha, so a rectangle faded out entirely by the tint is not noted.
        text_fit::ImageDrawn(std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h), c.a);
    }
    const GL_Vert v[4] = {Vert(x, y, c), Vert(x + w, y, c), Vert(x + w, y + h, c),
                          Vert(x, y + h, c)};
    RenderVertices(GRAPHICS_PRIMITIVE_QUADS, v, 4);
    return true;
}

bool CSurface::GL_DrawRectOutline(int x, int y, int w, int h, GL_Color color,
                                  float thickness)
{
    // In 64 bits: x + w and |w| of any two ints fit there.
    const long long lx = x, ly = y, lw = w, lh = h;
    // Negative sizes extend to the left and upwards: x = 10 with w = -4 gives left 6 and width 4.
    // OutlineBands needs sizes that are not negative to put its bands inside the rectangle.
    const float left = float(lw < 0 ? lx + lw : lx);
    const float top = float(lh < 0 ? ly + lh : ly);
    const float width = float(lw < 0 ? -lw : lw);
    const float height = float(lh < 0 ? -lh : lh);
    GL_Vector bands[16];
    OutlineBands(left, top, width, height, thickness, bands);
    const GL_Color c = Tinted(color);
    GL_Vert v[16];
    for (int i = 0; i < 16; i++) {
        v[i] = Vert(bands[i].x, bands[i].y, c);
    }
    RenderVertices(GRAPHICS_PRIMITIVE_QUADS, v, 16);
    return true;
}

bool CSurface::GL_DrawCircle(int x, int y, float radius, GL_Color color)
{
    const GL_Color c = Tinted(color);
    const float cx = float(x);
    const float cy = float(y);
    BeginPrimitive(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP);
    // Rim and centre alternate, so every second triangle of the strip is a wedge and those between
    // have no area. The loop includes 360 to repeat the first rim point; stopping at 350 would
    // leave a 10 degree gap.
    for (int a = 0; a <= 360; a += 10) {
        const float r = Radians(float(a));
        AddVertex(cx + std::cos(r) * radius, cy + std::sin(r) * radius, c);
        AddVertex(cx, cy, c);
    }
    EndPrimitive();
    return true;
}

bool CSurface::GL_DrawEllipse(int x, int y, int a1, int b1, GL_Color color)
{
    const GL_Color c = Tinted(color);
    // One point per degree. The ellipse is convex, so a fan from p[0], which is (x + a1, y),
    // covers it without gaps.
    GL_Vector p[360];
    for (int d = 0; d < 360; d++) {
        p[d] = {float(x) + float(a1) * dcosf(float(d)), float(y) + float(b1) * dsinf(float(d))};
    }
    BeginPrimitive(GRAPHICS_PRIMITIVE_TRIANGLES);
    // Each point from the third on closes a triangle with its predecessor and p[0]: 358 triangles,
    // 1074 vertices. The last edge, from p[359] to p[0], is a side of the final triangle, so no
    // point has to be repeated.
    for (int i = 2; i < 360; i++) {
        AddVertex(p[0].x, p[0].y, c);
        AddVertex(p[i - 1].x, p[i - 1].y, c);
        AddVertex(p[i].x, p[i].y, c);
    }
    EndPrimitive();
    return true;
}

bool CSurface::GL_DrawPiePartial(int x, int y, float radius, float deg1, float deg2,
                                 float thickness, GL_Color color)
{
    const GL_Color c = Tinted(color);
    const float cx = float(x);
    const float cy = float(y);
    // The outer and inner points of each pair lie on the same ray. A thickness equal to the radius
    // puts the inner one on the centre and gives a solid slice.
    const float inner = radius - thickness;
    BeginPrimitive(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP);
    // More than a turn draws over itself: 37 pairs close the ring, as the
    // primitive of the same shape stops there.
    int pairs = 0;
    // The start loses its fraction and deg2 is exclusive: from 0.7 to 25 the pairs stand at 0, 10
    // and 20, and the segment ends at 20. The 37th pair, which closes a ring begun at 0, therefore
    // needs a deg2 above 360.
    for (float d = std::trunc(deg1); d < deg2 && pairs < MAX_RING_PAIRS; d += 10, ++pairs) {
        const float r = Radians(d);
        AddVertex(cx + std::cos(r) * radius, cy + std::sin(r) * radius, c);
        AddVertex(cx + std::cos(r) * inner, cy + std::sin(r) * inner, c);
        // From about 268 million on, neighbouring floats are 32 or more apart and adding 10
        // changes nothing. The loop would repeat the same pair until the pair limit stopped it.
        if (d + 10 == d) {
            break;  // too large to advance
        }
    }
    EndPrimitive();
    return true;
}

bool CSurface::GL_DrawShield(int x, int y, float a1, float b1, int angle1, int angle2,
                             GL_Color color, float thickness)
{
    // Also ensures that span is at least 1, which the division for the step relies on.
    if (angle2 <= angle1) {
        return true;
    }
    // An arc of more than a turn would only draw over itself, a degree at a
    // time: it is one turn long (the difference of two ints needs 64 bits).
    const long long span = std::min(static_cast<long long>(angle2) - angle1, static_cast<long long>(MAX_SHIELD_SPAN));
    const float a2 = a1 - thickness;
    // The inner ellipse keeps the proportions of the outer one: a1 = 100, b1 = 50 and thickness 10
    // give 90 and 45. The band is therefore thinner along the shorter axis.
    const float b2 = (b1 / a1) * a2;
    const GL_Color c = Tinted(color);
    const float cx = float(x);
    const float cy = float(y);
    // The level climbs from 0 to 1 over the first half of the arc and falls back over the second.
    // With a span of 4 the step is 0.5 and the levels are 0, 0.5, 1, 0.5; squared, they scale the
    // alpha by 0, 0.25, 1 and 0.25, so the arc fades towards its ends.
    float step = 2.0f / float(span);
    float level = 0;
    BeginPrimitive(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP);
    // The counter is 64 bits wide because angle1 + span may lie beyond the int range.
    for (long long d = angle1; d < static_cast<long long>(angle1) + span; d++) {
        const float r = Radians(float(d));
        AddVertex(cx + std::cos(r) * a1, cy + std::sin(r) * b1,
                  GL_Color(c.r, c.g, c.b, c.a * level * level));
        level += step;
        // Turns the ramp round once the peak is reached. The level just computed is still used for
        // the next outer point, so the peak itself is drawn.
        if (level >= 1) {
            step = -step;
        }
        // The inner point sits slightly further along the arc and has alpha 0, so the colour fades
        // from the outer edge inwards.
        const float ri = r + 0.001f;
        AddVertex(cx + std::cos(ri) * a2, cy + std::sin(ri) * b2, GL_Color(c.r, c.g, c.b, 0));
    }
    EndPrimitive();
    return true;
}

bool CSurface::GL_DrawCompleteShield(int x, int y, float a1, float b1)
{
    // These constants are divided here because Tinted, unlike the image blits, does no 0..255
    // scaling.
    const GL_Color c = Tinted(GL_Color(67 / 255.0f, 187 / 255.0f, 247 / 255.0f, 0.2f));
    // The inner ellipse is at 40 percent of both radii and fully transparent, which leaves the
    // middle empty and makes the colour fade inwards. a1 must not be 0, as the proportion divides
    // by it.
    const float a2 = 0.4f * a1;
    const float b2 = (b1 / a1) * a2;
    const float cx = float(x);
    const float cy = float(y);
    BeginPrimitive(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP);
    // Includes 360 so that the last outer point meets the first and the band closes.
    for (int d = 0; d <= 360; d++) {
        const float r = Radians(float(d));
        AddVertex(cx + std::cos(r) * a1, cy + std::sin(r) * b1, c);
        const float ri = r + 0.01f;
        AddVertex(cx + std::cos(ri) * a2, cy + std::sin(ri) * b2, GL_Color(c.r, c.g, c.b, 0));
    }
    EndPrimitive();
    return true;
}

bool CSurface::GL_DrawLaser(int x, int y, int w, int h, GL_Color color)
{
    GL_PushMatrix();
    // x is the left edge but y is the middle line: the beam reaches h / 2 above and below it.
    // Moving the origin there lets the vertices be symmetric.
    GL_Translate(float(x + w / 2), float(y), 0);
    const GL_Color c = Tinted(color);
    const GL_Color clear(c.r, c.g, c.b, 0);
    // Integer halves: a width of 5 gives hw = 2, and the beam covers x to x + 4.
    const float hw = float(w / 2);
    const float hh = float(h / 2);
    // Two quads are needed because the colour is interpolated between corners: full strength on
    // the middle line and nothing at the outer edges. One quad over the whole height would have no
    // vertices on that line.
    BeginPrimitive(GRAPHICS_PRIMITIVE_QUADS);
    AddVertex(-hw, -hh, clear);
    AddVertex(hw, -hh, clear);
    AddVertex(hw, 0, c);
    AddVertex(-hw, 0, c);
    EndPrimitive();
    BeginPrimitive(GRAPHICS_PRIMITIVE_QUADS);
    AddVertex(-hw, 0, c);
    AddVertex(hw, 0, c);
    AddVertex(hw, hh, clear);
    AddVertex(-hw, hh, clear);
    EndPrimitive();
    GL_PopMatrix();
    return true;
}

bool CSurface::GL_DrawFadingDottedLine(int x1, int y1, int x2, int y2, float thickness,
                                       float r, float g, float b, float a1, float a2)
{
    const Pointf p{float(x1), float(y1)};
    const Pointf q{float(x2), float(y2)};
    // A line without length has no dashes, and the fade below divides by its length.
    if (p == q) {
        return true;
    }
    // The division is unconditional, unlike in Rule255: a channel of 1 means 1/255 here, not full
    // strength.
    r /= 255;
    g /= 255;
    b /= 255;
    const float total = p.Distance(q);
    std::vector<GL_Vert> quads;
    // The walk begins one step in from the start, so the line opens with a gap. With 5-unit steps,
    // a 20-unit line has dashes from 5 to 10 and from 15 to 20.
    Pointf current = Globals::GetNextPoint(p, 5, q);
    bool draw = false;
    // A line longer than any screen is drawn as far as a screen reaches: far
    // from the origin a 5-unit step does not even move a float.
    for (int steps = 0; steps < MAX_DOTTED_STEPS; steps++) {
        // Flips on each step, so dashes and gaps take turns; the first step is a dash.
        draw = !draw;
        if (current == q) {
            break;
        }
        const Pointf next = Globals::GetNextPoint(current, 5, q);
        if (draw) {
            const Pointf mid((current.x + next.x) / 2, (current.y + next.y) / 2);
            // One alpha for the whole dash, taken at its midpoint. Fading from 0 to 1 over 20
            // units, the dash from 5 to 10 has its midpoint at 7.5 and gets 0.375.
            const float alpha = a1 + (a2 - a1) * (p.Distance(mid) / total);
            if (thickness == 1) {
                // Goes out at once, one draw per dash, and takes the tint inside GL_DrawLine.
                GL_DrawLine(current.x, current.y, next.x, next.y, 1, GL_Color(r, g, b, alpha));
            } else {
                // Collected dashes keep their own colour: no tint.
                GL_Vector v[4];
                LineQuad(current.x, current.y, next.x, next.y, thickness, v);
                for (const GL_Vector &corner : v) {
                    quads.push_back(Vert(corner.x, corner.y, GL_Color(r, g, b, alpha)));
                }
            }
        }
        current = next;
    }
    // The thicker dashes share a single draw. For thickness 1 the list is empty and RenderVertices
    // returns without touching any state.
    RenderVertices(GRAPHICS_PRIMITIVE_QUADS, quads.data(), int(quads.size()));
    return true;
}

bool CSurface::GL_DrawDottedLine(int x1, int y1, int x2, int y2, float thickness, float r,
                                 float g, float b)
{
    // Equal end alphas make the fade constant, so each dash is fully opaque before any tint.
    return GL_DrawFadingDottedLine(x1, y1, x2, y2, thickness, r, g, b, 1, 1);
}

/*--------------------------------- Image blits -------------------------------*/

void CSurface::GL_BlitImage(GL_Texture *tex, float x, float y, float size_x, float size_y,
                            float rotate, GL_Color color, bool mirrored)
{
    // Asks for filtering regardless of the forced setting; the pixel version asks for it just
    // while filtering is forced.
    BlitWhole(tex, x, y, size_x, size_y, rotate, color, mirrored, true);
}

bool CSurface::GL_BlitPixelImage(GL_Texture *tex, float x, float y, float size_x,
                                 float size_y, float rotate, GL_Color color, bool mirrored)
{
    BlitWhole(tex, x, y, size_x, size_y, rotate, color, mirrored, csurface::forceAntialias);
    return true;
}

void CSurface::GL_BlitImagePartial(GL_Texture *tex, float x, float y, float size_x,
                                   float size_y, float start_x, float end_x, float start_y,
                                   float end_y, float alpha, GL_Color color, bool mirror)
{
    // The separate alpha replaces the one in the colour. The colour has to be on 0..1 already, as
    // Rule255 is not applied to partial blits.
    const GL_Color c = Tinted(GL_Color(color.r, color.g, color.b, alpha));
    GL_TexVertex quad[4];
    // Swapping the two ends shows the same part of the image, flipped left to right.
    SetQuad(quad, x, y, size_x, size_y, mirror ? end_x : start_x, mirror ? start_x : end_x,
            start_y, end_y);
    csurface::DrawTexturedQuad(tex, quad, c, csurface::forceAntialias);
}

void CSurface::GL_BlitPixelImageWide(GL_Texture *tex, float x, float y, int width, int mid_x,
                                     float alpha, GL_Color color, bool /*mirror*/)
{
    if (!tex) {
        return;  // no image, no size to widen
    }
    const int w = tex->width_;
    const float h = float(tex->height_);
    // Narrower than the image is not possible, because the two outer pieces keep their own size.
    // Raising the width keeps the inserted strip at 1 pixel or more.
    if (width < w) {
        zarvel_log("width (%d) < tex->width(%d), rounding up\n", width, w);
        width = w;
    }
    // The column at mid_x is the one stretched, and the 1 counts that column itself. An image 10
    // wide with mid_x 4, drawn 16 wide, gets 7: 4 pixels of the left part, column 4 over 7 pixels,
    // and 16 - 7 - 4 = 5 pixels for columns 5 to 9.
    const int insert = width - w + 1;
    const float fw = float(w);
    const float u_mid = float(mid_x) / fw;
    const float u_next = float(mid_x + 1) / fw;
    const GL_Color c = Tinted(GL_Color(color.r, color.g, color.b, alpha));
    // One widened image to the texts on it, not three pieces.
    const text_fit::Plate plate;
    GL_TexVertex quad[4];
    SetQuad(quad, x, y, float(mid_x), h, 0, u_mid, 0, 1);
    // No filtering is asked for here, even while it is forced: blending would draw the
    // neighbouring columns into the stretched one and show at the joints.
    csurface::DrawTexturedQuad(tex, quad, c, false);
    SetQuad(quad, x + float(mid_x), y, float(insert), h, u_mid, u_next, 0, 1);
    csurface::DrawTexturedQuad(tex, quad, c, false);
    SetQuad(quad, x + float(mid_x + insert), y, float(width - insert - mid_x), h, u_next, 1, 0,
            1);
    csurface::DrawTexturedQuad(tex, quad, c, false);
}

bool CSurface::GL_TilePixelImage(GL_Texture *tex, float /*x*/, float /*y*/, float size_x,
                                 float size_y, float sub_size_x, float sub_size_y,
                                 float scroll, GL_Color color)
{
    if (!tex) {
        return true;
    }
    // A tile size of 0 makes the counts infinite: nothing is drawn then.
    const int64_t nx = TruncToInt(size_x / sub_size_x + 0.5f);
    const int64_t ny = TruncToInt(size_y / sub_size_y + 0.5f);
    // The loops below run nx + 2 and ny + 3 times, so a count that is not positive means nothing
    // to draw. INT_MIN from TruncToInt, for an infinite or NaN quotient, ends here as well. The
    // counts are 64 bits wide so that these sums cannot overflow.
    if (nx + 2 <= 0 || ny + 3 <= 0) {
        return true;
    }
    const GL_Color c = Tinted(color);
    GL_TexVertex quad[4];
    // The grid reaches beyond the area so that scrolling uncovers no bare edge. For size_x 100 and
    // tiles 32 wide, nx is 3 and five columns start at scroll - 32, running up to scroll + 128.
    for (int64_t i = 0; i <= nx + 1; i++) {
        for (int64_t j = -1; j <= ny + 1; j++) {
            SetQuad(quad, float(i) * sub_size_x + scroll - sub_size_x, float(j) * sub_size_y,
                    sub_size_x, sub_size_y, 0, 1, 0, 1);
            csurface::DrawTexturedQuad(tex, quad, c, csurface::forceAntialias);
        }
    }
    return true;
}

void CSurface::GL_BlitMultiImage(GL_Texture *tex, const std::vector<GL_TexVertex> &vertices,
                                 bool antialias)
{
    // Mapping happens on a copy: the caller keeps coordinates relative to the image and can pass
    // the same list again without having it mapped twice.
    std::vector<GL_TexVertex> v = vertices;
    for (GL_TexVertex &vertex : v) {
        MapToAtlas(tex, vertex.u, vertex.v);
    }
    // These vertices have no colour of their own, so the tint goes in as the fixed colour.
    const GL_Color tint = GetColorTint();
    const Vector4f fixed = {tint.r, tint.g, tint.b, tint.a};
    graphics_set_fixed_color(&fixed);
    if (tex) {
        texture_set_antialias(tex->id_, antialias);
    }
    texture_apply(0, tex ? tex->id_ : 0);
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v.data(), csurface::texVertexFormat,
                           sizeof(GL_TexVertex), int(v.size()));
}

void CSurface::GL_BlitMultiColorImage(GL_Texture *tex,
                                      const std::vector<GL_ColorTexVertex> &vertices,
                                      bool antialias)
{
    std::vector<GL_ColorTexVertex> v = vertices;
    const GL_Color tint = GetColorTint();
    for (GL_ColorTexVertex &vertex : v) {
        MapToAtlas(tex, vertex.u, vertex.v);
        // The tint is multiplied into the vertex colours, and the fixed colour is then white so
        // that it does not count twice.
        vertex.r *= tint.r;
        vertex.g *= tint.g;
        vertex.b *= tint.b;
        vertex.a *= tint.a;
    }
    // Untextured quads are filled plates, each one a plate texts may sit on
    // and one that hides what it is drawn over.
    if (!tex && text_fit::Active()) {
        // The bound passes over a trailing group of fewer than 4 vertices. Each quad is noted with
        // the tinted alpha of its first corner, which stands for the whole quad.
        for (size_t q = 0; q + 4 <= v.size(); q += 4) {
            const std::vector<GL_ColorTexVertex> quad(v.begin() + q, v.begin() + q + 4);
            const Extent e = ExtentOf(quad);
            text_fit::ImageDrawn(e.left, e.top, e.right, e.bottom, v[q].a);
        }
    }
    const Vector4f white = {1, 1, 1, 1};
    graphics_set_fixed_color(&white);
    if (tex) {
        texture_set_antialias(tex->id_, antialias);
    }
    texture_apply(0, tex ? tex->id_ : 0);
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v.data(), csurface::colorTexVertexFormat,
                           sizeof(GL_ColorTexVertex), int(v.size()));
}

/*--------------------------------- Primitives --------------------------------*/

GL_Primitive *CSurface::GL_CreateTrianglePrimitive(Point p1, Point p2, Point p3,
                                                   GL_Color color)
{
    // The shape creators store the colour unscaled, so it has to be on 0..1, unlike the colour of
    // the whole-image primitives.
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_TRIANGLES, color,
                              {{float(p1.x), float(p1.y)},
                               {float(p2.x), float(p2.y)},
                               {float(p3.x), float(p3.y)}});
}

GL_Primitive *CSurface::GL_CreateMultiTrianglePrimitive(const std::vector<Pointf> &points,
                                                        GL_Color color)
{
    // Three points make one triangle. Triangles keep no corner copy, so these primitives are drawn
    // one at a time.
    std::vector<GL_Vector> v;
    v.reserve(points.size());
    for (const Pointf &p : points) {
        v.push_back({p.x, p.y});
    }
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_TRIANGLES, color, v);
}

GL_Primitive *CSurface::GL_CreateRectPrimitive(float x, float y, float w, float h,
                                               GL_Color color)
{
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_QUADS, color,
                              {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

GL_Primitive *CSurface::GL_CreateMultiRectPrimitive(const std::vector<Globals::Rect> &rects,
                                                    GL_Color color)
{
    // The rectangles become one primitive with one colour, and their corners are kept, so the
    // group can still join a merged run. An empty list yields a primitive without vertices rather
    // than null, unlike the multi-image creators.
    std::vector<GL_Vector> v;
    v.reserve(rects.size() * 4);
    for (const Globals::Rect &r : rects) {
        const float left = float(r.x);
        const float top = float(r.y);
        const float right = float(r.x + r.w);
        const float bottom = float(r.y + r.h);
        v.insert(v.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    }
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_QUADS, color, v);
}

GL_Primitive *CSurface::GL_CreateRectOutlinePrimitive(int x, int y, int w, int h,
                                                      GL_Color color, float thickness)
{
    std::vector<GL_Vector> v(16);
    // The sizes go in as given, with no normalising as in GL_DrawRectOutline; they must not be
    // negative for the bands to lie inside.
    OutlineBands(float(x), float(y), float(w), float(h), thickness, v.data());
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_QUADS, color, v);
}

GL_Primitive *CSurface::GL_CreateMultiLinePrimitive(const std::vector<GL_Line> &lines,
                                                    GL_Color color, float thickness)
{
    std::vector<GL_Vector> v;
    // As in GL_DrawLine, thickness 1 means real lines with two vertices each. Wider lines become
    // quads, which can also be merged with others.
    if (thickness == 1) {
        for (const GL_Line &l : lines) {
            v.insert(v.end(), {{l.start.x, l.start.y}, {l.end.x, l.end.y}});
        }
        return MakePlainPrimitive(GRAPHICS_PRIMITIVE_LINES, color, v);
    }
    for (const GL_Line &l : lines) {
        GL_Vector q[4];
        LineQuad(l.start.x, l.start.y, l.end.x, l.end.y, thickness, q);
        v.insert(v.end(), q, q + 4);
    }
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_QUADS, color, v);
}

GL_Primitive *CSurface::GL_CreateCirclePrimitive(int x, int y, float radius, GL_Color color)
{
    // The centre at index 0 and 36 rim points 10 degrees apart. Unlike the strip of GL_DrawCircle,
    // no rim point is repeated, because the indices close the circle.
    GL_Vector v[37];
    v[0] = {float(x), float(y)};
    for (int i = 1; i <= 36; i++) {
        const float a = float(10 * (i - 1));
        v[i] = {float(x) + dcosf(a) * radius, float(y) + dsinf(a) * radius};
    }
    uint16_t indices[108];
    for (int i = 1; i <= 36; i++) {
        indices[(i - 1) * 3 + 0] = 0;
        indices[(i - 1) * 3 + 1] = uint16_t(i);
        // The next rim point, wrapping at the end: 35 leads to 36, and 36 leads back to 1. Without
        // the wrap the last wedge would refer to a vertex that does not exist.
        indices[(i - 1) * 3 + 2] = uint16_t(i % 36 + 1);
    }
    // MakePrimitive has no indices, so the record and the engine primitive are made separately
    // here. The corner list stays empty, and circles are not merged.
    GL_Primitive *p = NewRecord(GRAPHICS_PRIMITIVE_TRIANGLES, nullptr, color);
    p->id = graphics_create_indexed_primitive(GRAPHICS_PRIMITIVE_TRIANGLES, v,
                                              csurface::plainVertexFormat, sizeof(GL_Vector),
                                              37, indices, 2, 108);
    return p;
}

GL_Primitive *CSurface::GL_CreatePiePartialPrimitive(int x, int y, float radius, float deg1,
                                                     float deg2, float thickness,
                                                     GL_Color color)
{
    const float cx = float(x);
    const float cy = float(y);
    const float inner = radius - thickness;
    std::vector<GL_Vector> v;
    float d = deg1;
    // Starts at exactly deg1, where GL_DrawPiePartial drops the fraction. deg2 is exclusive here
    // too: 0 to 25 gives pairs at 0, 10 and 20. An empty range gives a primitive without vertices.
    for (int pair = 0; pair < MAX_RING_PAIRS && d < deg2; pair++, d += 10) {
        const float r = Radians(d);
        v.push_back({cx + std::cos(r) * radius, cy + std::sin(r) * radius});
        v.push_back({cx + std::cos(r) * inner, cy + std::sin(r) * inner});
    }
    return MakePlainPrimitive(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP, color, v);
}

GL_Primitive *CSurface::GL_CreateImagePrimitive(GL_Texture *tex, float x, float y,
                                                float size_x, float size_y, float rotate,
                                                GL_Color color)
{
    return WholeImagePrimitive(tex, x, y, size_x, size_y, rotate, color, false, true);
}

GL_Primitive *CSurface::GL_CreatePixelImagePrimitive(GL_Texture *tex, float x, float y,
                                                     float size_x, float size_y, float rotate,
                                                     GL_Color color, bool mirrored)
{
    // Unfiltered is just the stored wish: forced filtering still applies when the primitive is
    // drawn, as does a later GL_SetPrimitiveAntialias.
    return WholeImagePrimitive(tex, x, y, size_x, size_y, rotate, color, mirrored, false);
}

GL_Primitive *CSurface::GL_CreatePixelImagePrimitive(GL_Texture *tex, float x, float y)
{
    const float w = tex ? float(tex->width_) : 1.0f;
    const float h = tex ? float(tex->height_) : 1.0f;
    return GL_CreatePixelImagePrimitive(tex, x, y, w, h, 0, kWhite, false);
}

GL_Primitive *CSurface::GL_CreateImagePartialPrimitive(GL_Texture *tex, float x, float y,
                                                       float size_x, float size_y,
                                                       float start_x, float end_x,
                                                       float start_y, float end_y,
                                                       float alpha, GL_Color color,
                                                       bool mirror)
{
    GL_TexVertex quad[4];
    SetQuad(quad, x, y, size_x, size_y, mirror ? end_x : start_x, mirror ? start_x : end_x,
            start_y, end_y);
    // The colour is taken on 0..1 and its own alpha is replaced by the separate one, as in
    // GL_BlitImagePartial.
    return MakeTexturedQuadPrimitive(tex, quad, GL_Color(color.r, color.g, color.b, alpha),
                                     false);
}

GL_Primitive *CSurface::GL_CreateMultiImagePrimitive(GL_Texture *tex,
                                                     const std::vector<GL_TexVertex> &vertices,
                                                     GL_Color color)
{
    // Needs its own test, because a count of 0 would pass the multiple-of-4 check below.
    if (vertices.empty()) {
        return nullptr;
    }
    if (vertices.size() % 4 != 0) {
        zarvel_log("Bad vertex count %d for MultiImage\n", int(vertices.size()));
        return nullptr;
    }
    // A copy again, so that the caller's coordinates stay relative to the image and the list can
    // be reused.
    std::vector<GL_TexVertex> v = vertices;
    for (GL_TexVertex &vertex : v) {
        MapToAtlas(tex, vertex.u, vertex.v);
    }
    GL_Primitive *p = MakePrimitive(GRAPHICS_PRIMITIVE_QUADS, tex, color, v.data(),
                                    csurface::texVertexFormat, sizeof(GL_TexVertex),
                                    int(v.size()));
    p->textureAntialias = false;
    // The unmapped list serves as well, since the mapping changes u and v and the bounds need just
    // x and y.
    KeepExtent(p, vertices);
    return p;
}

GL_Primitive *CSurface::GL_CreateMultiImageColorPrimitive(
    GL_Texture *tex, const std::vector<GL_ColorTexVertex> &vertices)
{
    if (vertices.empty()) {
        return nullptr;
    }
    if (vertices.size() % 4 != 0) {
        zarvel_log("Bad vertex count %d for MultiImageColor\n", int(vertices.size()));
        return nullptr;
    }
    std::vector<GL_ColorTexVertex> v = vertices;
    for (GL_ColorTexVertex &vertex : v) {
        MapToAtlas(tex, vertex.u, vertex.v);
    }
    // White, because the colours are in the vertices; the requested colour and the tint come in as
    // the fixed colour at each draw.
    GL_Primitive *p = MakePrimitive(GRAPHICS_PRIMITIVE_QUADS, tex, kWhite, v.data(),
                                    csurface::colorTexVertexFormat, sizeof(GL_ColorTexVertex),
                                    int(v.size()));
    p->textureAntialias = false;
    KeepExtent(p, vertices);
    return p;
}

/*-------------------------------- Vertex lists -------------------------------*/

void CSurface::AddTexVertices(std::vector<GL_TexVertex> &vertices, float x, float y,
                              float size_x, float size_y, float start_x, float end_x,
                              float start_y, float end_y)
{
    GL_TexVertex quad[4];
    // The coordinates stay relative to the image. The blit or the creator that receives the list
    // maps them to the atlas, so mapping them here would do it twice.
    SetQuad(quad, x, y, size_x, size_y, start_x, end_x, start_y, end_y);
    vertices.insert(vertices.end(), quad, quad + 4);
}

void CSurface::AddColorTexVertices(std::vector<GL_ColorTexVertex> &vertices, float x, float y,
                                   float size_x, float size_y, float start_x, float end_x,
                                   float start_y, float end_y, GL_Color color)
{
    GL_TexVertex quad[4];
    SetQuad(quad, x, y, size_x, size_y, start_x, end_x, start_y, end_y);
    for (const GL_TexVertex &q : quad) {
        vertices.push_back({q.x, q.y, q.u, q.v, color.r, color.g, color.b, color.a});
    }
}

/*------------------------------ Using primitives -----------------------------*/

void CSurface::GL_RenderPrimitive(GL_Primitive *primitive)
{
    // White changes nothing in the product, which leaves the tint and the primitive's own colour.
    GL_RenderPrimitiveWithColor(primitive, kWhite);
}

namespace {

// Evaluated at each draw, so forcing filtering also reaches primitives that were built before.
bool Filtered(const GL_Primitive *primitive)
{
    return primitive->textureAntialias || csurface::forceAntialias;
}

// Takes the final colour; the tint and the primitive's own colour must already be in it. The
// primitive must not be null.
void DrawPrimitiveIn(GL_Primitive *primitive, GL_Color color)
{
    NoteImage(primitive, color);
    const Vector4f fixed = {color.r, color.g, color.b, color.a};
    graphics_set_fixed_color(&fixed);
    if (primitive->hasTexture) {
        // The setting belongs to the texture, which other primitives may share with another wish,
        // so it is set again before each draw.
        texture_set_antialias(primitive->texture->id_, Filtered(primitive));
        texture_apply(0, primitive->texture->id_);
    } else {
        // Without this the texture of the previous draw would stay bound and show up on the plain
        // shape.
        texture_apply(0, 0);
    }
    graphics_draw_primitive(primitive->id);
}

// The colour a primitive is drawn in when asked for `color`: the tint, then
// its own colour.
GL_Color DrawnColor(const GL_Primitive *primitive, GL_Color color)
{
    GL_Color c = Tinted(color);
    if (primitive->hasColor) {
        c = Multiply(c, primitive->color);
    }
    return c;
}

}  // namespace

void CSurface::GL_RenderPrimitiveWithColor(GL_Primitive *primitive, GL_Color color)
{
    if (!primitive) {
        return;
    }
    DrawPrimitiveIn(primitive, DrawnColor(primitive, color));
}

void CSurface::GL_RenderPrimitiveWithAlpha(GL_Primitive *primitive, float alpha)
{
    if (!primitive) {
        return;
    }
    // Amounts to GL_RenderPrimitiveWithColor with the colour (1, 1, 1, alpha): the alpha
    // multiplies those of the tint and the primitive and does not replace them.
    GL_Color c = GetColorTint();
    if (primitive->hasColor) {
        c = Multiply(c, primitive->color);
    }
    c.a *= alpha;
    DrawPrimitiveIn(primitive, c);
}

namespace {

// The colour as the engine takes a fixed colour: each channel within 0..1,
// anything not above 0 (a NaN too) as 0.
float ClampUnit(float value)
{
    if (!(value > 0)) {
        return 0;
    }
    return value >= 1 ? 1 : value;
}

// The corner list is filled by MakePlainPrimitive for quads and by MakeTexturedQuadPrimitive for a
// real texture. Circles, pies, triangles, lines and multi-image primitives have none and are drawn
// alone.
bool Mergeable(const GL_Primitive *p)
{
    return !p->quads.empty();
}

// Whether b may join a run that a started: the same texture (or none) and
// filtering.
bool SameRun(const GL_Primitive *a, const GL_Primitive *b)
{
    if (a->hasTexture != b->hasTexture) {
        return false;
    }
    // Ids are compared, not pointers, so different records with one engine texture can share a
    // draw; their stored coordinates are already mapped into it.
    return !a->hasTexture
        || (a->texture->id_ == b->texture->id_ && Filtered(a) == Filtered(b));
}

// Draws the quads of draws[first, last), one run (nulls skipped).  One
// primitive alone keeps its stored draw; more are one draw whose vertices
// carry the colours under a white fixed colour: the same product per pixel.
void DrawQuadRun(const std::vector<GL_PrimitiveDraw> &draws, size_t first, size_t last)
{
    // Kept between calls: the HUD draws a few runs a frame.
    static std::vector<GL_ColorTexVertex> &vertices = *new std::vector<GL_ColorTexVertex>;
    // A second buffer, because untextured vertices have another layout. A run is wholly textured
    // or wholly plain, so one of the two stays empty.
    static std::vector<GL_Vert> &plain = *new std::vector<GL_Vert>;
    vertices.clear();
    plain.clear();
    GL_Primitive *head = nullptr;
    GL_Color headColor;
    int primitives = 0;
    for (size_t i = first; i < last; i++) {
        GL_Primitive *p = draws[i].primitive;
        if (!p) {
            continue;
        }
        const GL_Color drawn = DrawnColor(p, draws[i].color);
        // The first primitive that is not null decides the layout, texture and filtering of the
        // run. Its colour is kept unclamped for the case that it is drawn alone.
        if (!head) {
            head = p;
            headColor = drawn;
        }
        primitives++;
        // Vertex colours need the limits the engine sets on a fixed colour. A channel of 1.5 has
        // to count as 1 here, or a quad would look different merged than alone.
        const GL_Color c(ClampUnit(drawn.r), ClampUnit(drawn.g), ClampUnit(drawn.b),
                         ClampUnit(drawn.a));
        for (const GL_TexVertex &q : p->quads) {
            if (head->hasTexture) {
                vertices.push_back({q.x, q.y, q.u, q.v, c.r, c.g, c.b, c.a});
            } else {
                plain.push_back(Vert(q.x, q.y, c));
            }
        }
    }
    // Counts primitives, not entries: a run of one primitive and some nulls ends here as well.
    // DrawPrimitiveIn notes the image itself, so returning before the loop below keeps it from
    // being noted twice.
    if (primitives == 1) {
        DrawPrimitiveIn(head, headColor);
        return;
    }
    // The merged draw bypasses DrawPrimitiveIn, so the images are noted here one by one, in
    // drawing order and each with its own colour.
    for (size_t i = first; i < last; i++) {
        if (draws[i].primitive) {
            NoteImage(draws[i].primitive, DrawnColor(draws[i].primitive, draws[i].color));
        }
    }
    if (!head->hasTexture) {
        RenderVertices(GRAPHICS_PRIMITIVE_QUADS, plain.data(), int(plain.size()));
        return;
    }
    const Vector4f white = {1, 1, 1, 1};
    graphics_set_fixed_color(&white);
    // The filtering of the first stands for the run, as SameRun admitted no other.
    texture_set_antialias(head->texture->id_, Filtered(head));
    texture_apply(0, head->texture->id_);
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, vertices.data(),
                           csurface::colorTexVertexFormat, sizeof(GL_ColorTexVertex),
                           int(vertices.size()));
}

}  // namespace

void CSurface::GL_RenderPrimitivesWithColors(const std::vector<GL_PrimitiveDraw> &draws)
{
    size_t i = 0;
    while (i < draws.size()) {
        GL_Primitive *p = draws[i].primitive;
        // Skipping leading nulls here means a run starts with a real primitive, on which
        // DrawQuadRun relies.
        if (!p) {
            i++;
            continue;
        }
        if (!Mergeable(p)) {
            DrawPrimitiveIn(p, DrawnColor(p, draws[i].color));
            i++;
            continue;
        }
        // A run is a stretch of neighbours, and drawing order is kept because later images cover
        // earlier ones. For A, null, A, B, A, where A and B differ in texture, the draws are A
        // with A, then B, then A; the last A is not moved forward. A null does not end a run.
        size_t end = i + 1;
        while (end < draws.size()) {
            const GL_Primitive *q = draws[end].primitive;
            if (q && (!Mergeable(q) || !SameRun(p, q))) {
                break;
            }
            end++;
        }
        DrawQuadRun(draws, i, end);
        // end is at least i + 1, so the loop moves on with each run.
        i = end;
    }
}

void CSurface::GL_SetPrimitiveAntialias(GL_Primitive *primitive, bool on)
{
    if (primitive) {
        // Changes just the record and takes effect at the next draw. It also decides which run a
        // textured primitive can join. Turning it off does not override forced filtering.
        primitive->textureAntialias = on;
    }
}

void CSurface::GL_DestroyPrimitive(GL_Primitive *primitive)
{
    if (!primitive) {
        return;
    }
    if (text_fit::Active()) {
        // The address may be given to a later record, which would otherwise inherit these bounds.
        MultiExtents().erase(primitive);
    }
    // Uses the id in the record, so it has to come before the delete. The texture is left to its
    // owner, and the pointer is invalid for the caller from here on.
    graphics_destroy_primitive(primitive->id);
    delete primitive;
}
