// The map window's drawing: the sector tree while the next sector is chosen,
// else the beacon map with routes, the fleet's zone, the boss, labels, tab and
// buttons; and the texts the window shows.  Drawing also moves the model a
// little: icon angles, the flagship's drawn position, the sector name boxes
// and the fleet marks of RenderLabels, which are saved with the run.
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/StarMapWindowParts.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes components from 0 to 255 and returns them as 0 to 1, with full opacity.
constexpr GL_Color Rgb(int r, int g, int b) { return GL_Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

const GL_Color MAP_BUTTON_TEXT = Rgb(25, 49, 51);
const GL_Color MAP_BUTTON_ON = Rgb(235, 245, 229);
const GL_Color MAP_KIND_GRAY = Rgb(66, 66, 66);
const GL_Color MAP_KIND_PURPLE = Rgb(128, 51, 210);
const GL_Color MAP_KIND_RED = Rgb(214, 50, 50);
const GL_Color MAP_KIND_GREEN = Rgb(135, 199, 74);
const GL_Color MAP_GREEN = Rgb(100, 255, 100);
const GL_Color MAP_YELLOW = Rgb(255, 255, 50);
const GL_Color MAP_GRAY = Rgb(125, 125, 125);
const GL_Color MAP_WHITE = Rgb(255, 255, 255);
const GL_Color EXIT_TEXT = Rgb(46, 252, 51);

// Darkens the colour only; the alpha is kept, so a dimmed shape stays as opaque as before.
GL_Color Scaled(GL_Color c, float k) { return GL_Color(c.r * k, c.g * k, c.b * k, c.a); }

float SpeedFactor() { return CFPS::FPSControl.GetSpeedFactor(); }

bool HasHostileShip(const Location *loc) { return loc->event && loc->event->ship.present && loc->event->ship.hostile; }
bool HasShip(const Location *loc) { return loc->event && loc->event->ship.present; }

// Rounds toward zero, so -3.7 becomes -3 where floor would give -4.
float Truncate(float v) { return std::trunc(v); }

// Columns [from, to) of an image stretched over width w at (x, y), its full height.
void AddSlice(std::vector<GL_TexVertex> &quads, GL_Texture *tex, float x, float y, float w, float h, float from, float to)
{
    // The image must exist and have a width above zero, as the column numbers are divided by it.
    const float W = static_cast<float>(tex->width_);
    CSurface::AddTexVertices(quads, x, y, w, h, from / W, to / W, 0.0f, 1.0f);
}

void DrawQuads(GL_Texture *tex, const std::vector<GL_TexVertex> &quads, GL_Color color)
{
    // The primitive lives for this one draw, because the callers rebuild their quads from text
    // widths and scroll position each time.
    GL_Primitive *p = CSurface::GL_CreateMultiImagePrimitive(tex, quads, color);
    CSurface::GL_RenderPrimitive(p);
    CSurface::GL_DestroyPrimitive(p);
}

// Four pulsing corners around the origin.
void DrawBrackets(const AnimationTracker &timer, GL_Primitive *corner)
{
    const float t = timer.CurrentTime();
    // The offset swings between -20 and -15: t = 0 gives 0 - 20, and t = 0.5 gives 5 - 20.
    // Rounding keeps the corners on whole pixels.
    const float m = std::round((1.0f - std::cos(2.0f * 3.14159265f * t)) * 0.5f * 5.0f) - 20.0f;
    // One corner image serves all four. The mirroring is applied before the shift, so the same
    // negative offset moves each copy outward in its own direction.
    for (int sx : {1, -1}) {
        for (int sy : {1, -1}) {
            CSurface::GL_PushMatrix();
            CSurface::GL_Scale(static_cast<float>(sx), static_cast<float>(sy));
            CSurface::GL_Translate(m, m);
            CSurface::GL_RenderPrimitive(corner);
            CSurface::GL_PopMatrix();
        }
    }
}

std::string Text(const TextString &text) { return text.GetText(); }

}  // namespace

// Picks the label drawn beside a beacon. The first matching case wins, and an empty text means no
// label, which RenderLabels skips.
BeaconLabel ChooseBeaconLabel(const StarMap &map, const Location *loc, bool inReach)
{
    BeaconLabel label;
    label.color = MAP_BUTTON_ON;
    if (loc->beacon && !map.bossLevel) {
        label.text = "map_icon_exit";
        label.box = BeaconLabel::BOX_GREEN;
        label.color = EXIT_TEXT;
        return label;
    }
    if (loc->beacon && map.bossLevel) {
        // Once the base lies in the danger zone it loses its label and the result stays empty.
        if (!loc->dangerZone) {
            label.text = "map_icon_base";
            label.box = BeaconLabel::BOX_PURPLE;
        }
        return label;
    }
    // The const is cast away only because LocationHasBoss takes non-const arguments; nothing is
    // assigned here.
    StarMap &m = const_cast<StarMap &>(map);
    // Beacons with the boss on them or marked for the fleet show no label. inReach covers those
    // within the fleet's next reach even when they are not marked.
    if ((map.bossLevel && m.LocationHasBoss(const_cast<Location *>(loc))) || loc->fleetChanging || inReach) return label;
    const bool seen = loc->known || map.bMapRevealed;
    const LocationEvent *e = loc->event;
    // An event with repair or pStore set is labelled without being seen, while a merchant or a
    // distress call needs a known beacon or a revealed map.
    if (loc->questLoc) {
        label.text = "map_icon_quest";
        label.box = BeaconLabel::BOX_PURPLE;
    } else if (e && e->repair) {
        label.text = "map_icon_repair";
    } else if (e && e->pStore) {
        label.text = "map_icon_store";
    } else if (seen && e && e->store) {
        label.text = "map_icon_store";
    } else if (seen && e && e->distressBeacon) {
        label.text = "map_icon_distress";
    }
    return label;
}

// Draws a route as a chain of textured quads that fades toward its far end, so the order of the
// two points matters. The colour's components run from 0 to 255, unlike the constants made by Rgb,
// and its alpha is ignored.
void StarMap::DrawConnection(Pointf from, Pointf to, GL_Color color)
{
    // The step below is the image width less 2; at a width of 2 it would be zero and the loop
    // would never end.
    if (!dottedLine || dottedLine->width_ <= 2) return;
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Coinciding points have no direction, and dividing by d would fail.
    if (!(d > 0.0f)) return;
    const float W = static_cast<float>(dottedLine->width_);
    const float a = W - 2.0f;
    const float ux = dx / d, uy = dy / d;
    const float e = dottedLine->height_ * 0.5f;
    // The normal scaled to half the image's height, so each quad extends equally to both sides of
    // the line.
    const float nx = -uy * e, ny = ux * e;
    const float r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f;
    std::vector<GL_ColorTexVertex> quads;
    for (float t = 0.0f; t < d; t += a) {
        // The last quad ends exactly at the target, with the pattern squeezed into it. For W = 12
        // the step is 10, so a route of 25 has quads of 10, 10 and 5.
        const bool last = t + a >= d;
        const float sx = from.x + ux * t, sy = from.y + uy * t;
        const float ex = last ? to.x : from.x + ux * (t + a), ey = last ? to.y : from.y + uy * (t + a);
        // Opacity falls linearly from 1 at the start to 0.3 at the end; at t = 10 of d = 25 it is
        // 1 - 0.28 = 0.72.
        const float a0 = 1.0f - 0.7f * t / d;
        const float a1 = 1.0f - 0.7f * (last ? d : t + a) / d;
        // The outermost column on each side of the image is not part of the pattern; only columns
        // 1 to W - 1 are mapped.
        const float u0 = 1.0f / W, u1 = (1.0f + a) / W;
        quads.push_back({sx + nx, sy + ny, u0, 0.0f, r, g, b, a0});
        quads.push_back({ex + nx, ey + ny, u1, 0.0f, r, g, b, a1});
        quads.push_back({ex - nx, ey - ny, u1, 1.0f, r, g, b, a1});
        quads.push_back({sx - nx, sy - ny, u0, 1.0f, r, g, b, a0});
    }
    CSurface::GL_BlitMultiColorImage(dottedLine, quads, false);
}

void StarMap::OnRender()
{
    if (!bOpen) return;
    // Choosing a sector replaces the whole beacon map: this branch draws its own box, legend and
    // tree, then returns, so labels and fleet marks are not touched.
    if (bChoosingNewSector) {
        GL_Texture *box = ResourceControl::GlobalResources.GetImageId("map/sector_box.png");
        CSurface::GL_BlitPixelImage(box, 358, 211, box ? box->width_ : 0, box ? box->height_ : 0, 0, MAP_WHITE, false);
        CSurface::GL_SetColor(MAP_BUTTON_TEXT);
        freetype::easy_print(63, 378, 219, Globals::Library.GetText("sector_title"));

        const std::string civilian = Globals::Library.GetText("sector_legend_civilian");
        const std::string hostile = Globals::Library.GetText("sector_legend_hostile");
        const std::string nebula = Globals::Library.GetText("sector_legend_nebula");
        // The legend is laid out from the three measured word widths, so it adapts to the
        // language; later entries shift by the widths of those before them.
        const int c = static_cast<int>(std::round(freetype::easy_measurePrintLines(52, 0, 0, 999, civilian).x));
        const int h = static_cast<int>(std::round(freetype::easy_measurePrintLines(52, 0, 0, 999, hostile).x));
        const int n = static_cast<int>(std::round(freetype::easy_measurePrintLines(52, 0, 0, 999, nebula).x));
        std::vector<Globals::Rect> strip;
        // Three single columns at each end round the strip, growing inward with heights 17, 19 and
        // 21 beside the 23-pixel cells.
        for (int i = 0; i < 3; ++i) {
            strip.emplace_back(375 + i, 520 - i, 1, 17 + 2 * i);
            strip.emplace_back(479 + c + h + n - i, 520 - i, 1, 17 + 2 * i);
        }
        // The cells lie 3 pixels apart. With c = 60 the first spans 378 to 468 and the second
        // starts at 471.
        strip.emplace_back(378, 517, c + 30, 23);
        strip.emplace_back(411 + c, 517, h + 33, 23);
        strip.emplace_back(447 + c + h, 517, n + 30, 23);
        GL_Primitive *legend = CSurface::GL_CreateMultiRectPrimitive(strip, Rgb(31, 19, 19));
        CSurface::GL_RenderPrimitive(legend);
        CSurface::GL_DestroyPrimitive(legend);

        ResourceControl::GlobalResources.RenderImage("map/sector_legend_civilian.png", 381, 521, 0, MAP_WHITE, 1.0f, false);
        ResourceControl::GlobalResources.RenderImage("map/sector_legend_hostile.png", 417 + c, 521, 0, MAP_WHITE, 1.0f, false);
        ResourceControl::GlobalResources.RenderImage("map/sector_legend_nebula.png", 453 + c + h, 521, 0, MAP_WHITE, 1.0f, false);
        // The legend repeats the marks RenderSectorMap puts on the sectors: a cross for hostile
        // and a dot for nebula.
        if (Settings::settings.colorblind) {
            CSurface::GL_BlitPixelImage(cross, 421 + c, 525, 8, 8, 0, MAP_WHITE, false);
            CSurface::GL_DrawCircle(461 + c + h, 529, 2, MAP_WHITE);
        }
        CSurface::GL_SetColor(MAP_BUTTON_ON);
        freetype::easy_print(52, 402, 519, civilian);
        freetype::easy_print(52, 438 + c, 519, hostile);
        freetype::easy_print(52, 474 + c + h, 519, nebula);
        CSurface::GL_SetColor(MAP_WHITE);
        closeSectorButton.OnRender();
        // RenderSectorName records its hit boxes relative to this offset, so it must match the
        // translation used for drawing.
        sectorMapOffset = Point(415, 300);
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(sectorMapOffset.x), static_cast<float>(sectorMapOffset.y));
        RenderSectorMap();
        CSurface::GL_PopMatrix();
        return;
    }

    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(position.x), static_cast<float>(position.y));

    // 1. The flagship's remaining jumps once it has reached the base.
    if (arrivedAtBase > 0) {
        const std::string text = Globals::Library.GetText("boss_jumps");
        // The box widens in steps of 10 until the wrapped text is at most 50 pixels high. The
        // limit of 2000 ends the loop for a text that never gets that low.
        int W = 200;
        while (freetype::easy_measurePrintLines(52, 0, 0, W + 12, text).y > 50.0f && W < 2000) W += 10;
        if (GL_Texture *box = ResourceControl::GlobalResources.GetImageId("map/boss_jumps_box.png")) {
            const float B = static_cast<float>(box->width_);
            std::vector<GL_TexVertex> quads;
            // The right cap stays at 655 and the box grows to the left: a 26-pixel cap, one column
            // stretched over W, then the rest of the image.
            AddSlice(quads, box, static_cast<float>(629 - W), -82, 26, 78, 0, 26);
            AddSlice(quads, box, static_cast<float>(655 - W), -82, static_cast<float>(W), 78, 26, 27);
            AddSlice(quads, box, 655, -82, B - 27, 78, 27, B);
            DrawQuads(box, quads, MAP_WHITE);
        }
        freetype::easy_printNewlinesCentered(52, static_cast<float>((655 - W) + W / 2), -65, W + 12, text);
        // arrivedAtBase counts upward, so 1 shows 3 jumps left and 3 shows 1. The narrower digit 1
        // is moved 4 pixels right.
        const int left = 4 - arrivedAtBase;
        freetype::easy_print(24, left == 1 ? 700.0f : 696.0f, -68, std::to_string(left));
    }
    // 2.
    if (bossLevel && bossJumping) bossJumpingWarning.OnRender();

    // 3. The background, inside the frame.
    if (mapBorder) mapBorder->DrawMask(8);
    // Drawing is now limited to the area marked by the border's mask with bit 8, until the stencil
    // is switched off after the fuel overlay.
    CSurface::GL_SetStencilMode(STENCIL_USE, 8, 8);
    // The double remainder keeps the index between 0 and 2 even for a negative level: -1 gives 2,
    // and 4 gives 1.
    CSurface::GL_RenderPrimitiveWithColor(mapsBottom[((worldLevel % 3) + 3) % 3], GL_Color(0.75f, 0.75f, 0.75f, 1.0f));

    // 4. Beacon coordinates.
    CSurface::GL_PushMatrix();
    // From here positions are beacon coordinates; translation carries them into the window and is
    // also the scroll offset the zone drawing has to undo.
    CSurface::GL_Translate(translation.x, translation.y);
    for (const NebulaInfo &cloud : currentNebulas) CSurface::GL_RenderPrimitive(cloud.primitive);

    // 5, 6, 7. Routes.
    if (Settings::settings.showPaths && hoverLoc && hoverLoc != currentLoc) {
        // The hovered beacon's route to the current one is left out, since the routes from
        // currentLoc follow in green.
        for (Location *to : hoverLoc->connectedLocations) {
            if (to != currentLoc) DrawConnection(hoverLoc->loc, to->loc, GL_Color(255, 255, 50, 1));
        }
    }
    if (currentLoc) {
        for (Location *to : currentLoc->connectedLocations) DrawConnection(currentLoc->loc, to->loc, GL_Color(120, 255, 120, 1));
    }
    // Both bossLoc and bossLoc + 1 must be valid indexes. The size is cast to int before
    // subtracting, so an empty path gives -1 instead of wrapping to a huge number. A path of 5
    // allows 0 to 3.
    const bool bossMoves = bossLevel && bossLoc >= 0 && bossLoc < static_cast<int>(boss_path.size()) - 1;
    if (bossMoves) {
        const Pointf a = boss_path[bossLoc]->loc, b = boss_path[bossLoc + 1]->loc;
        if (bossJumping) {
            CSurface::GL_DrawLine(a.x, a.y, b.x, b.y, 9, Rgb(230, 100, 100));
        } else {
            DrawConnection(a, b, GL_Color(230, 100, 100, 1));
        }
    }

    // 8. Beacons.
    const float speed = SpeedFactor();
    const bool scanners = StarMapShipHas(*this, "ADV_SCANNERS");
    // These flags limit each icon to one turning step per frame, even if several entries match.
    bool shipTurned = false, bossTurned = false;
    for (Location *L : locations) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(L->loc.x, L->loc.y);
        if (L->fleetChanging && dangerFlash) {
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(-15, -14);
            CSurface::GL_Scale(0.75f, 0.75f);
            CSurface::GL_RenderPrimitiveWithAlpha(dangerFlash, L->flashTracker.GetAlphaLevel(false));
            CSurface::GL_PopMatrix();
        }
        if (L->nebula) CSurface::GL_RenderPrimitive(nebula_circle);
        const bool holdsBoss = LocationHasBoss(L);
        const int env = L->GetEnvironment();
        // The ring marks hazards the player may know of: all on a revealed map, otherwise those of
        // known beacons with scanners aboard. Nebulas have their own circle, and the boss's beacon
        // gets no ring.
        if (env != ENV_NONE && env != ENV_NEBULA && !holdsBoss && (bMapRevealed || (L->known && scanners))) {
            CSurface::GL_RenderPrimitive(warning_circle);
        }
        // The order sets the priority: the danger zone hides all else, a visited beacon shows
        // whether a hostile ship is there, and an unvisited one shows its ship only when scanned.
        GL_Primitive *icon = unexplored, *under = shadow;
        if (L->dangerZone) {
            icon = danger;
        } else if (L->visited > 0 && HasHostileShip(L)) {
            icon = warning;
            under = warning_shadow;
        } else if (L->visited > 0) {
            icon = explored;
        } else if (HasShip(L) && (bMapRevealed || (L->known && scanners))) {
            icon = yellow_warning;
            under = warning_shadow;
        }
        CSurface::GL_RenderPrimitive(under);
        // The target is matched by position, not by pointer. Drawing its icon three times makes
        // translucent pixels denser, so it stands out.
        const bool target = potentialLoc && potentialLoc->loc.x == L->loc.x && potentialLoc->loc.y == L->loc.y;
        for (int i = 0; i < (target ? 3 : 1); ++i) CSurface::GL_RenderPrimitive(icon);

        if (L == currentLoc) {
            const bool blink = outOfFuel && distressButton.state && distressAnim.Progress(-1.0f) < 0.5f;
            // The ship icon stops turning when the fuel is gone. Otherwise it turns 1.125 degrees
            // at speed factor 1, a full circle in 320 frames.
            if (!outOfFuel && !shipTurned) {
                shipRotation[0] -= 1.125f * speed;
                if (shipRotation[0] <= 0.0f) shipRotation[0] = 360.0f;
                shipTurned = true;
            }
            CSurface::GL_PushMatrix();
            CSurface::GL_Rotate(shipRotation[0]);
            CSurface::GL_RenderPrimitive(blink ? shipNoFuel : ship);
            CSurface::GL_PopMatrix();
        }
        // This is the boss at rest; during a jump the block after the matrix is popped draws it
        // instead.
        if (bossLevel && holdsBoss && !bossJumping) {
            if (!bossTurned) {
                shipRotation[1] -= 1.125f * speed;
                if (shipRotation[1] <= 0.0f) shipRotation[1] = 360.0f;
                bossTurned = true;
            }
            CSurface::GL_PushMatrix();
            CSurface::GL_Rotate(shipRotation[1]);
            CSurface::GL_RenderPrimitive(bossShip);
            CSurface::GL_PopMatrix();
        }
        CSurface::GL_PopMatrix();

        // Draws the jumping boss in beacon coordinates. It runs for each end of the jump found in
        // locations, so with both present the icon moves and is drawn twice per frame.
        if (bossLevel && bossJumping && bossMoves && (L == boss_path[bossLoc] || L == boss_path[bossLoc + 1])) {
            const Pointf A = boss_path[bossLoc]->loc, B = boss_path[bossLoc + 1]->loc;
            float alpha = 1.0f;
            if (!waiting.Running()) {
                const float abx = B.x - A.x, aby = B.y - A.y;
                const float ab = std::sqrt(abx * abx + aby * aby);
                if (ab > 0.0f) {
                    // One step is 6 * 0.0625 = 0.375 pixels at speed factor 1, directed from A to
                    // B.
                    bossPosition.x += abx / ab * 6.0f * 0.0625f * speed;
                    bossPosition.y += aby / ab * 6.0f * 0.0625f * speed;
                }
                float d = std::sqrt((bossPosition.x - A.x) * (bossPosition.x - A.x) + (bossPosition.y - A.y) * (bossPosition.y - A.y));
                // The icon repeats a short glide: after 20 pixels, or past the target if that is
                // nearer, it starts again at A.
                if (d > 20.0f || d > ab) {
                    bossPosition = A;
                    d = 0.0f;
                }
                // The second half of the glide fades by a square: opaque at 10 pixels, 0.25 at 15
                // and gone at 20.
                if (d > 10.0f) alpha = (1.0f - (d - 10.0f) / 10.0f) * (1.0f - (d - 10.0f) / 10.0f);
            }
            float hx = B.x - bossPosition.x, hy = B.y - bossPosition.y;
            const float hl = std::sqrt(hx * hx + hy * hy);
            if (hl > 0.0f) {
                hx /= hl;
                hy /= hl;
            }
            // acos covers only 0 to 180 degrees, so the sign comes from hy. The clamp keeps
            // rounding from pushing hx outside the range where acos is defined.
            float angle = std::acos(std::clamp(hx, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
            if (hy < 0.0f) angle = -angle;
            // With the 21 pixels added below, the turning point is (x + 1 + 20 * hx, y + 20 * hy),
            // which runs about 20 pixels ahead of bossPosition along the heading.
            const float px = bossPosition.x - 20.0f + 20.0f * hx, py = bossPosition.y + 20.0f * hy;
            // The icon is drawn at its own offset; turn it about the point 21
            // pixels right of the drawn position.
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(px + 21.0f, py);
            // The extra 90 degrees fit the icon's own orientation: a heading straight up, with hy
            // = -1, gives -90 + 90 = 0 and leaves it unturned.
            CSurface::GL_Rotate(angle + 90.0f);
            CSurface::GL_Translate(-21.0f, 0.0f);
            CSurface::GL_RenderPrimitiveWithAlpha(bossShip, alpha);
            CSurface::GL_PopMatrix();
        }
    }

    // 9. The fleet's danger zone.
    const int fx = dangerZone.x, fy = dangerZone.y;
    const int move = GetNextDangerMove();
    if (fx <= 59 && move != 0) {
        // During a wait the forecast is measured from dangerWaitStart, so it holds still even if
        // dangerZone.x changes.
        const int base = waiting.Running() ? dangerWaitStart : fx;
        // 767 is the zone's radius. RenderLabels tests beacons against the same circle, as 767 *
        // 767 = 588289.
        const int x1 = static_cast<int>(Truncate(static_cast<float>(base + move + 767)));
        // The tint fills the view from its left edge to 181 pixels short of the forecast front,
        // where the advance image takes over. With translation.x = 0 and x1 = 300 it is 119 wide;
        // at 181 or less there is nothing to fill.
        if (translation.x + x1 > 181.0f) {
            CSurface::GL_DrawRect(-translation.x, -translation.y, translation.x + x1 - 181.0f, 534,
                                  GL_Color(246 / 255.0f, 128 / 255.0f, 125 / 255.0f, 0.082f));
        }
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(x1), static_cast<float>(fy));
        CSurface::GL_RenderPrimitive(dangerZoneAdvance);
        CSurface::GL_PopMatrix();
    }
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(fx + 767), static_cast<float>(fy));
    CSurface::GL_RenderPrimitive(dangerZoneEdge);
    CSurface::GL_PopMatrix();
    // The tiles lie left of the edge image, and 586 is 767 - 181. Tile sizes must be above zero
    // because both loops step by them.
    if (dangerZoneTile && dangerZoneTile->width_ > 0 && dangerZoneTile->height_ > 0 && fx + 586 > -translation.x) {
        const int tw = dangerZoneTile->width_, th = dangerZoneTile->height_;
        std::vector<GL_TexVertex> tiles;
        // Columns are laid from the edge leftward until one reaches the view's left border. With
        // fx = -500, a tile width of 64 and no scroll they start at 22 and -42, and the second
        // ends the loop.
        for (int x = fx + 586 - tw;; x -= tw) {
            for (int y = fy - 498; y < 534 - translation.y; y += th) {
                if (y + th <= -th) continue;
                CSurface::AddTexVertices(tiles, static_cast<float>(x), static_cast<float>(y), static_cast<float>(tw),
                                         static_cast<float>(th), 0, 1, 0, 1);
            }
            if (x <= -translation.x) break;
        }
        if (!tiles.empty()) DrawQuads(dangerZoneTile, tiles, MAP_WHITE);
    }

    // 10, 11.
    CSurface::GL_PopMatrix();
    // The overlay is drawn in window coordinates but still inside the stencil, so it covers the
    // map and not the frame.
    if (outOfFuel || waiting.Running()) CSurface::GL_RenderPrimitive(fuelOverlay);
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);

    // 12. The sector tab and the title.
    const int L1 = static_cast<int>(std::round(freetype::easy_measurePrintLines(63, 0, 0, 999, Globals::Library.GetText("map_sector")).x)) + 18;
    const int X2 = L1 + 49;
    int W2 = 459 - X2;
    const std::string sectorName = currentSector ? Text(currentSector->description.name) : std::string();
    const int nameWidth = static_cast<int>(std::round(freetype::easy_measurePrintLines(sectorNameFont, 0, 0, 999, sectorName).x)) + 8;
    int extra = 0;
    // A long name widens its box and the tab alike. With L1 = 80, X2 is 129 and W2 is 330, so a
    // name width of 350 gives an extra of 20.
    if (nameWidth > W2) {
        extra = nameWidth - W2;
        W2 = nameWidth;
    }
    GL_Texture *tab = ResourceControl::GlobalResources.GetImageId("map/side_sector.png");
    const int T = tab ? tab->width_ : 0, tabH = tab ? tab->height_ : 0;
    // The title and tab areas are marked with bit 4, then the outline is drawn only where that bit
    // is clear. Without this the frame's line would cross both.
    CSurface::GL_SetStencilMode(STENCIL_SET, 4, 4);
    CSurface::GL_RenderPrimitive(mapBorderTitleMask);
    CSurface::GL_DrawRect(-7, 514, static_cast<float>(extra + T), static_cast<float>(tabH), MAP_WHITE);
    CSurface::GL_SetStencilMode(STENCIL_USE, 0, 4);
    if (mapBorder) mapBorder->DrawOutline();
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
    CSurface::GL_RenderPrimitive(mapBorderTitle);
    if (tab && T > 0) {
        std::vector<GL_TexVertex> quads;
        AddSlice(quads, tab, -7, 514, 100, static_cast<float>(tabH), 0, 100);
        // Column 100 is repeated over the extra width, so the tab lengthens without distorting its
        // ends.
        if (extra > 0) AddSlice(quads, tab, 93, 514, static_cast<float>(extra), static_cast<float>(tabH), 100, 101);
        AddSlice(quads, tab, static_cast<float>(93 + extra), 514, static_cast<float>(T - 100), static_cast<float>(tabH), 100, static_cast<float>(T));
        DrawQuads(tab, quads, MAP_WHITE);
    }
    CSurface::GL_SetColor(MAP_BUTTON_TEXT);
    freetype::easy_print(63, 14, 1, Globals::Library.GetText("map_title"));
    freetype::easy_print(63, 6, 531, Globals::Library.GetText("map_sector"));
    std::vector<Globals::Rect> boxes;
    // Single rows above and below the 20-pixel boxes round their corners; for the number box they
    // are 32, 34 and 36 wide toward the body.
    for (int i = 3; i >= 1; --i) {
        boxes.emplace_back(L1 + i, 536 - i, 38 - 2 * i, 1);
        boxes.emplace_back(L1 + i, 555 + i, 38 - 2 * i, 1);
        boxes.emplace_back(X2 + i, 536 - i, W2 - 2 * i, 1);
        boxes.emplace_back(X2 + i, 555 + i, W2 - 2 * i, 1);
    }
    boxes.emplace_back(L1, 536, 38, 20);
    boxes.emplace_back(X2, 536, W2, 20);
    GL_Primitive *boxPrimitive = CSurface::GL_CreateMultiRectPrimitive(boxes, Rgb(53, 75, 89));
    CSurface::GL_RenderPrimitive(boxPrimitive);
    CSurface::GL_DestroyPrimitive(boxPrimitive);
    CSurface::GL_SetColor(MAP_BUTTON_ON);
    // worldLevel counts from zero, so the first sector shows as 1; a secret sector has no number.
    freetype::easy_printCenter(sectorNameFont, static_cast<float>(L1 + 19), 529, bSecretSector ? "?" : std::to_string(worldLevel + 1));
    freetype::easy_printCenter(sectorNameFont, static_cast<float>(X2 + W2 / 2), 529, sectorName);

    // 13. Buttons.
    CSurface::GL_SetColor(MAP_WHITE);
    closeButton.OnRender();
    // Running out of fuel swaps in the wait and distress inset; the end button shows only at the
    // exit beacon before the boss level.
    if (outOfFuel) {
        RenderDistressButtons();
    } else if (AtBeacon() && !bossLevel) {
        endButton.OnRender();
    }
    if (waitButton.bActive && !outOfFuel) {
        const std::string text = Globals::Library.GetText("final_sector_wait");
        const Pointf size = freetype::easy_measurePrintLines(7, 0, 0, 1000, text);
        const float w = size.x;
        ResourceControl::GlobalResources.RenderImage("map/side_text_right.png", 740, 467, 0, MAP_WHITE, 1.0f, false);
        GL_Texture *middle = ResourceControl::GlobalResources.GetImageId("map/side_text_middle.png");
        CSurface::GL_BlitPixelImage(middle, 740 - w, 470, w, 60, 0, MAP_WHITE, false);
        // Positions and draws the wait button too, joined to the left end of the text strip. The
        // colour is set again afterwards for the text.
        RenderLeftInsetButton(740 - w, 470, true);
        CSurface::GL_SetColor(MAP_WHITE);
        // The huge wrap width keeps the text on the lines it was measured with, so it fits the
        // stretched strip.
        freetype::easy_printAutoNewlines(7, 740 - w, static_cast<float>(503 - static_cast<int>(std::floor(size.y / 2))), 100000, text);
    }

    // 14. Target brackets.
    if (potentialLoc && hoverLoc) {
        CSurface::GL_PushMatrix();
        // The beacon matrix is already popped, so translation is added by hand. The stencil is off
        // as well, so the brackets may extend over the frame.
        CSurface::GL_Translate(translation.x + hoverLoc->loc.x, translation.y + hoverLoc->loc.y);
        DrawBrackets(targetBoxTimer, targetBox);
        CSurface::GL_PopMatrix();
    }
    // 15.
    if (waiting.Running()) {
        CSurface::GL_RenderPrimitive(waitingMessage);
    } else if (outOfFuel) {
        CSurface::GL_RenderPrimitive(fuelMessage);
    }
    CSurface::GL_PopMatrix();

    // 16. The boss message box.
    if (bossLevel) {
        CSurface::GL_PushMatrix();
        // The window matrix is gone by now, so position is added here; RenderLabels likewise
        // applies its own offsets.
        CSurface::GL_Translate(static_cast<float>(position.x - 340), static_cast<float>(position.y + 150));
        if (descBox) descBox->Draw(128);
        CSurface::GL_SetColor(MAP_WHITE);
        freetype::easy_printAutoNewlines(10, 20, 15, 300, Text(bossMessage));
        CSurface::GL_PopMatrix();
    }
    // 17.
    RenderLabels();
}

// Draws the sector tree relative to sectorMapOffset and rebuilds the name hit boxes as it goes.
void StarMap::RenderSectorMap()
{
    // RenderSectorName adds a box for each neighbouring sector drawn, so without clearing the list
    // would grow every frame.
    sectorHitBoxes.clear();
    const bool valid = potentialSectorChoice >= 0 && NeighboringSector(potentialSectorChoice);
    Sector *hovered = potentialSectorChoice >= 0 && potentialSectorChoice < static_cast<int>(sectors.size())
                          ? sectors[potentialSectorChoice]
                          : nullptr;
    const float speed = SpeedFactor();
    bool turned = false;
    for (Sector *S : sectors) {
        const float sx = static_cast<float>(S->location.x), sy = static_cast<float>(S->location.y);
        for (Sector *N : S->neighbors) {
            GL_Color c;
            if (S == currentSector) {
                // Without a valid choice all lines from the current sector are white. With one,
                // the line to it turns green and the others gray.
                c = !hovered ? MAP_WHITE : N == hovered ? MAP_GREEN : valid ? MAP_GRAY : MAP_WHITE;
            } else {
                // Yellow joins two visited sectors and so traces the path taken; white needs both
                // ends reachable.
                c = S->visited && N->visited ? MAP_YELLOW : S->reachable && N->reachable ? MAP_WHITE : MAP_GRAY;
            }
            CSurface::GL_DrawLine(sx, sy, static_cast<float>(N->location.x), static_cast<float>(N->location.y), 2, c);
        }
        const bool lit = S->reachable || S->visited;
        const GL_Color outer = S == hovered && valid ? MAP_GREEN : S->visited ? MAP_YELLOW : S->reachable ? MAP_WHITE : MAP_GRAY;
        CSurface::GL_DrawCircle(S->location.x, S->location.y, 7, outer);
        GL_Color inner = S->type == Sector::SECTOR_CIVILIAN ? MAP_KIND_GREEN
                         : S->type == Sector::SECTOR_HOSTILE ? MAP_KIND_RED
                         : S->type == Sector::SECTOR_NEBULA  ? MAP_KIND_PURPLE
                                                             : MAP_KIND_GRAY;
        // Sectors that are neither visited nor reachable keep their kind's hue at a quarter of its
        // brightness.
        if (!lit) inner = Scaled(inner, 0.25f);
        CSurface::GL_DrawCircle(S->location.x, S->location.y, 6, inner);
        if (Settings::settings.colorblind) {
            const GL_Color mark = lit ? MAP_WHITE : MAP_GRAY;
            if (S->type == Sector::SECTOR_HOSTILE) {
                CSurface::GL_BlitPixelImage(cross, sx - 4, sy - 4, 8, 8, 0, mark, false);
            } else if (S->type == Sector::SECTOR_NEBULA) {
                CSurface::GL_DrawCircle(S->location.x, S->location.y, 2, mark);
            }
        }
        if (S == currentSector) {
            if (!turned) {
                // The angle is shared with the ship icon on the beacon map, so the rotation
                // carries on between the two views.
                shipRotation[0] -= 1.125f * speed;
                if (shipRotation[0] <= 0.0f) shipRotation[0] = 360.0f;
                turned = true;
            }
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(sx, sy);
            CSurface::GL_Rotate(shipRotation[0]);
            CSurface::GL_RenderPrimitive(ship);
            CSurface::GL_PopMatrix();
        }
        const bool neighbour = currentSector && std::find(currentSector->neighbors.begin(), currentSector->neighbors.end(), S) !=
                                                    currentSector->neighbors.end();
        // Only sectors next to the current one are named, and so only they get a hit box.
        if (neighbour) RenderSectorName(S, !valid ? MAP_WHITE : S == hovered ? MAP_YELLOW : MAP_GRAY);
        // While nothing valid is hovered every neighbour is bracketed as a possible choice; after
        // that only the hovered sector is.
        if (S == hovered || (neighbour && !valid)) {
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(sx, sy);
            DrawBrackets(targetBoxTimer, S == hovered ? sectorTargetBox_green : sectorTargetBox_yellow);
            CSurface::GL_PopMatrix();
        }
    }
}

// Draws a numbered name box beside a neighbouring sector and stores the same rectangle for hit
// testing.
void StarMap::RenderSectorName(Sector *sector, GL_Color color)
{
    const std::string text = Text(sector->description.shortName);
    // The second entry in neighbors is numbered 2 and its box lies 20 pixels below the sector's
    // centre; any other gets 1 and a box 40 pixels above.
    const bool second = currentSector && currentSector->neighbors.size() >= 2 && currentSector->neighbors[1] == sector;
    const int k = second ? 2 : 1;
    const int v = second ? -20 : 40;
    const std::string label = std::to_string(k) + ". " + text;
    const Pointf size = freetype::easy_measurePrintLines(7, 0, 0, 10000, label);
    // The box extends mostly to the left: a text 100 wide starts 65 left of the sector and, at 107
    // wide, ends 42 right of it.
    const float bx = sector->location.x - Truncate(size.x - 35.0f), by = static_cast<float>(sector->location.y - v);
    CSurface::GL_DrawRect(bx, by, size.x + 7, size.y + 3, GL_Color(0, 0, 0, 0.8f));
    CSurface::GL_DrawRectOutline(static_cast<int>(bx), static_cast<int>(by), static_cast<int>(size.x + 7),
                                 static_cast<int>(size.y + 3), color, 1);
    sectorHitBoxes.emplace_back(static_cast<int>(bx), static_cast<int>(by), static_cast<int>(Truncate(size.x + 7)),
                                static_cast<int>(Truncate(size.y + 3)));
    CSurface::GL_SetColor(color);
    freetype::easy_printAutoNewlines(7, bx + 5, by + 1, 1000, label);
    CSurface::GL_SetColor(MAP_WHITE);
}

// Marks the beacons the fleet's next move will reach, then draws the labels of the rest. Since the
// marks are set while drawing, a frame has to be rendered before GetLocationText can report them.
void StarMap::RenderLabels()
{
    // Without fuel there are no labels, and no new beacons are marked either.
    if (outOfFuel) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(position.x + translation.x, position.y + translation.y);
    const int fx = dangerZone.x;
    // The circle is tested where the zone will stand after its next move; from x = 60 on no
    // further move is added.
    const float px = static_cast<float>(fx < 60 ? fx + GetNextDangerMove() : fx), py = static_cast<float>(dangerZone.y);
    const bool marking = !bossLevel && !waiting.Running();
    for (Location *L : locations) {
        bool inReach = false;
        if (marking) {
            const float dx = L->loc.x - px, dy = L->loc.y - py;
            // Squared distances avoid a root; 588289 is the square of the zone's radius of 767.
            if (dx * dx + dy * dy < 588289.0f) {
                inReach = true;
                // The mark stays set, as nothing here clears it. Beacons already inside the danger
                // zone are not marked again.
                if (!L->fleetChanging && !L->dangerZone) L->fleetChanging = true;
            }
        }
        const BeaconLabel label = ChooseBeaconLabel(*this, L, inReach);
        if (label.text.empty()) continue;
        const std::string text = Globals::Library.GetText(label.text);
        const float w = std::round(freetype::easy_measurePrintLines(51, 0, 0, 999, text).x);
        // The label pulses with the beacon's own tracker but keeps at least half its opacity while
        // the level runs from 0 to 1.
        const float alpha = 0.5f + 0.5f * L->flashTracker.GetAlphaLevel(false);
        GL_Primitive **pieces = label.box == BeaconLabel::BOX_GREEN    ? boxGreen
                                : label.box == BeaconLabel::BOX_PURPLE ? boxPurple
                                                                       : boxWhite;
        // Indexed by label.box, so the order here must follow the order of the box constants.
        const char *names[3] = {"green", "purple", "white"};
        auto pieceWidth = [&](int piece) {
            GL_Texture *t = ResourceControl::GlobalResources.GetImageId(std::string("map/map_box_") + names[label.box] + "_" +
                                                                         std::to_string(piece) + ".png");
            // A missing image counts as 1 pixel wide, which keeps the division by midW below from
            // failing.
            return t ? static_cast<float>(t->width_) : 1.0f;
        };
        const float x = Truncate(L->loc.x - 1), y = Truncate(L->loc.y - 33);
        const float leftW = pieceWidth(1), midW = pieceWidth(2);
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(x, y);
        CSurface::GL_RenderPrimitiveWithAlpha(pieces[0], alpha);
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(leftW, 0);
        // The middle piece is scaled to the text width less 8, the rest being covered by the end
        // pieces. With w = 48 and midW = 2 the factor is 20, for 40 pixels.
        CSurface::GL_Scale((w - 8) / midW, 1);
        CSurface::GL_RenderPrimitiveWithAlpha(pieces[1], alpha);
        CSurface::GL_PopMatrix();
        // The stretch was popped with the inner matrix, so the right end piece keeps its size and
        // only moves.
        CSurface::GL_Translate(leftW + w - 8, 0);
        CSurface::GL_RenderPrimitiveWithAlpha(pieces[2], alpha);
        CSurface::GL_PopMatrix();
        CSurface::GL_SetColor(GL_Color(label.color.r, label.color.g, label.color.b, alpha));
        freetype::easy_print(51, L->loc.x + 14, L->loc.y - 25, text);
    }
    CSurface::GL_SetColor(MAP_WHITE);
    CSurface::GL_PopMatrix();
}

// Builds the hover text: one line for the beacon's main state, then lines for a nebula and a
// scanned hazard.
TextString StarMap::GetLocationText(const Location *loc)
{
    // The text is always that of the hovered beacon.
    const Location *L = hoverLoc;
    (void)loc;
    if (!L) return TextString();
    const bool seen = L->known || bMapRevealed;
    // Scanned is stricter than seen: on an unrevealed map a known beacon also needs the scanners
    // before ships and hazards are told.
    const bool scanned = bMapRevealed || (L->known && StarMapShipHas(*this, "ADV_SCANNERS"));
    const LocationEvent *e = L->event;
    const bool holdsBoss = bossLevel && LocationHasBoss(const_cast<Location *>(L));
    std::string id;
    // The first match decides, so the order is the priority. A beacon marked by RenderLabels, for
    // example, reports the coming rebels before its store.
    if (L == currentLoc) {
        id = "map_current_loc";
    } else if (holdsBoss) {
        id = "map_boss_loc";
    } else if (L->beacon) {
        id = bossLevel ? "map_base_loc" : "map_exit_loc";
    } else if (L->fleetChanging) {
        id = "map_rebels_loc";
    } else if (e && e->pStore) {
        id = "map_store_loc";
    } else if (seen && e && e->repair) {
        id = "map_repair_loc";
    } else if (L->dangerZone) {
        id = "map_fleet_loc";
    } else if (L->visited > 0 && HasShip(L)) {
        id = "map_hostile_loc";
    } else if (L->visited > 0) {
        id = "map_nothing_loc";
    } else if (seen && e && e->distressBeacon) {
        id = "map_distress_loc";
    } else if (e && e->repair) {
        // Repair is tested twice: a seen one comes before the danger zone and visited cases, an
        // unseen one only after them.
        id = "map_repair_loc";
    } else if (HasShip(L) && scanned) {
        id = "map_ship_loc";
    } else if (L->questLoc) {
        id = "map_quest_loc";
    } else if (seen && e && e->store) {
        id = "map_merchant_loc";
    } else {
        id = "map_unvisited_loc";
    }
    std::string text = Globals::Library.GetText(id);
    if (L->nebula) text += " \n" + Globals::Library.GetText(bNebulaMap ? "map_nebula_fleet_loc" : "map_nebula_loc");
    // The hazard line is added to whatever state was chosen, so a visited store in an asteroid
    // field mentions both.
    if (scanned) {
        const char *extra = nullptr;
        switch (L->GetEnvironment()) {
        case ENV_ASTEROIDS: extra = "map_asteroid_loc"; break;
        case ENV_SUN: extra = "map_sun_loc"; break;
        case ENV_STORM: extra = "map_ion_loc"; break;
        case ENV_PULSAR: extra = "map_pulsar_loc"; break;
        case ENV_PDS:
            // The text depends on whether the beacon lies in the danger zone, and it is left out
            // where the boss is.
            if (!holdsBoss) extra = L->dangerZone ? "map_pds_fleet" : "map_pds_loc";
            break;
        default: break;
        }
        if (extra) text += " \n" + Globals::Library.GetText(extra);
    }
    return TextString(text, true);
}

// Draws the wait or jump button in an inset whose right end is at rightX, and moves the button
// along with it.
void StarMap::RenderLeftInsetButton(float rightX, float y, bool isWait)
{
    TextButton &button = isWait ? waitButton : jumpButton;
    const float s = static_cast<float>(button.GetSize().x);
    // The inset is 33 pixels wider than the button. For a button of 100 it is 133 wide: 27 for the
    // left end, 84 stretched from one column and 22 for the right end.
    const float x = rightX - (s + 33.0f);
    if (GL_Texture *tex = ResourceControl::GlobalResources.GetImageId("map/side_text_jump.png")) {
        const float h = static_cast<float>(tex->height_);
        std::vector<GL_TexVertex> quads;
        AddSlice(quads, tex, x, y, 27, h, 0, 27);
        AddSlice(quads, tex, x + 27, y, rightX - x - 49, h, 27, 28);
        AddSlice(quads, tex, rightX - 22, y, 22, h, 28, 50);
        DrawQuads(tex, quads, MAP_WHITE);
    }
    // Set even when the inset image is missing, so the button is still placed; it starts 19 pixels
    // in and ends 14 short of rightX.
    button.SetLocation(Point(static_cast<int>(x + 19), static_cast<int>(y + 16)));
    button.OnRender();
}

