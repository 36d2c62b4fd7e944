/*
 * Keeps a room's slot bookkeeping and draws its floor, lights, console, sparks and fire. Each side
 * has a slot map and a filled count, index 0 for crew and 1 for intruders; FillSlot and EmptySlot
 * change both together, so Full and Empty can rely on the count alone. OnLoop advances the timers
 * and animations, and the OnRender methods draw from that state and from values set from outside,
 * such as lastO2 and iFireCount. The drawing primitives are built once in the constructor and
 * freed in the destructor.
 */
#include "Ship/Room.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"

#include <cmath>

namespace {

const GL_Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// An image at its own pixel size, white with the given alpha.
GL_Primitive *image_at(const char *name, float x, float y, float alpha)
{
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
    // Without a texture there is no size to read, so the primitive falls back to 1 by 1.
    const float w = tex ? static_cast<float>(tex->width_) : 1.0f;
    const float h = tex ? static_cast<float>(tex->height_) : 1.0f;
    return CSurface::GL_CreatePixelImagePrimitive(tex, x, y, w, h, 0.0f, GL_Color(1.0f, 1.0f, 1.0f, alpha), false);
}

}  // namespace

Room::Room(int shipId, int x, int y, int w, int h, int roomId)
    : ShipObject(shipId), rect(35 * x, 35 * y, 35 * w, 35 * h), iRoomId(roomId),
      lightTracker(lightTime, true)
{
    const int squares = w * h;
    slots.assign(2, std::vector<bool>(squares > 0 ? squares : 0, false));
    lightTracker.SetLoop(true, 0.0f);
    lightTracker.Start(0.0f);
    // Each square's flames start at a random frame; these draws belong to the
    // order a saved run replays.
    for (int i = 0; i < squares; ++i) {
        fires.push_back(AnimationControl::Animations.GetAnimation("fire_small"));
        fires.back().SetLoop(true, 0.0f);
        fires.back().RandomStart();
    }

    const float rx = static_cast<float>(rect.x);
    const float ry = static_cast<float>(rect.y);
    const float rw = static_cast<float>(rect.w);
    const float rh = static_cast<float>(rect.h);
    floorPrimitive = CSurface::GL_CreateRectPrimitive(rx, ry, rw, rh, kWhite);
    blackoutPrimitive =
        CSurface::GL_CreateRectPrimitive(rx, ry, rw, rh, GL_Color(55.0f / 255, 55.0f / 255, 55.0f / 255, 1.0f));
    highlightPrimitive =
        CSurface::GL_CreateRectOutlinePrimitive(rect.x, rect.y, rect.w, rect.h, GL_Color(1.0f, 1.0f, 0.0f, 1.0f), 5.0f);
    highlightPrimitive2 = CSurface::GL_CreateRectOutlinePrimitive(
        rect.x + 5, rect.y + 5, rect.w - 10, rect.h - 10, GL_Color(1.0f, 188.0f / 255, 0.0f, 1.0f), 1.0f);
    // The width is tested first, so a room of a single square takes the 1x2 stripes.
    const char *stripes = rect.w <= 35   ? "effects/low_o2_stripes_1x2.png"
                          : rect.h <= 35 ? "effects/low_o2_stripes_2x1.png"
                                         : "effects/low_o2_stripes_2x2.png";
    o2LowPrimitive = image_at(stripes, rx, ry, 0.5f);
    computerPrimitive = image_at("ship/interior/computer1.png", 0.0f, 0.0f, 1.0f);
    computerGlowPrimitive = image_at("ship/interior/computer1_glow1.png", 0.0f, 0.0f, 1.0f);
    computerGlowYellowPrimitive = image_at("ship/interior/computer1_glow2.png", 0.0f, 0.0f, 1.0f);
    const float lx = rect.w < 70 ? rx - 17.0f : rx;
    // 33 is 35 - 2: in a room two squares high the light sits 2 pixels above the second row, in a
    // lower one 2 pixels above the first.
    const float ly = rect.h < 70 ? ry - 2.0f : ry + 33.0f;
    lightPrimitive = image_at("effects/light_base.png", lx, ly, 1.0f);
    lightGlowPrimitive = image_at("effects/light_glow.png", lx, ly, 1.0f);

    stunSparks = AnimationControl::Animations.GetAnimation("stun_spark_big");
    consoleSparks = AnimationControl::Animations.GetAnimation("hacked_console");
    consoleSparks.SetLoop(true, 0.0f);
    consoleSparks.Start(true);
    // The sparks sheet is two squares wide: narrow rooms show one square's strip.
    if (w == 1 || h == 1) stunSparks.MaskX(0, 35);
    roomTapped = AnimationControl::Animations.GetAnimation(w == 1 || h == 1 ? "room_touch2x1" : "room_touch2x2");
}

Room::~Room()
{
    // The room owns these primitives, which is why copying is deleted: a copy would free each of
    // them a second time.
    for (GL_Primitive *p : {floorPrimitive, blackoutPrimitive, highlightPrimitive, highlightPrimitive2,
                            o2LowPrimitive, computerPrimitive, computerGlowPrimitive, computerGlowYellowPrimitive,
                            lightPrimitive, lightGlowPrimitive}) {
        CSurface::GL_DestroyPrimitive(p);
    }
}

void Room::Restart()
{
    filledSlots = {0, 0};
    // 1225 is 35 * 35, the pixels of one square, so a 70 by 70 room gives 4900 / 1225 = 4 slots.
    // Maps and counts are reset together because Full and Empty look only at the counts.
    const int squares = (rect.w * rect.h) / 1225;
    slots.assign(2, std::vector<bool>(squares > 0 ? squares : 0, false));
}

bool Room::SlotInRange(int slot, const char *operation) const
{
    if (slot >= 0 && slot < GetNumSlots()) return true;
    zarvel_log("%s: slot %d is not in room %d\n", operation, slot, iRoomId);
    return false;
}

int Room::GetEmptySlots(bool intruder) const
{
    return GetNumSlots() - filledSlots[intruder ? 1 : 0];
}

// A room without slots is both full and empty, since its count and its size are both 0.
bool Room::Full(bool intruder) const
{
    return filledSlots[intruder ? 1 : 0] == GetNumSlots();
}

bool Room::Empty(bool intruder) const
{
    return filledSlots[intruder ? 1 : 0] == 0;
}

// Crew get the console slot first while it is free, then the lowest free index; intruders go
// straight to the lowest free index. -1 means that the side has no free slot here.
int Room::GetEmptySlot(bool intruder) const
{
    const std::vector<bool> &map = slots[intruder ? 1 : 0];
    if (!intruder && primarySlot >= 0 && primarySlot < GetNumSlots() && !map[primarySlot]) return primarySlot;
    for (int i = 0; i < GetNumSlots(); ++i) {
        if (!map[i]) return i;
    }
    return -1;
}

void Room::FillSlot(int slot, bool intruder)
{
    if (!SlotInRange(slot, "FillSlot")) return;
    const int k = intruder ? 1 : 0;
    // Filling a filled slot must not raise the count again, or Full would turn true with squares
    // still free. EmptySlot guards its decrement in the same way.
    if (slots[k][slot]) return;
    slots[k][slot] = true;
    ++filledSlots[k];
}

void Room::EmptySlot(int slot, bool intruder)
{
    if (!SlotInRange(slot, "EmptySlot")) return;
    const int k = intruder ? 1 : 0;
    if (!slots[k][slot]) return;
    slots[k][slot] = false;
    --filledSlots[k];
}

bool Room::SlotFilled(int slot, bool intruder) const
{
    if (!SlotInRange(slot, "SlotFilled")) return false;
    return slots[intruder ? 1 : 0][slot];
}

void Room::SetPrimarySlot(int slot)
{
    if (slot >= 0 && slot < GetNumSlots()) primarySlot = slot;
}

void Room::ClearPrimarySlot()
{
    primarySlot = -1;
    // 4 matches none of the turned directions in OnRenderSystem, so the console image stays
    // unturned.
    primaryDirection = 4;
}

bool Room::IsPrimarySlotFilled() const
{
    // Without a console slot the answer is true, so a caller looking for a free console finds
    // none.
    if (primarySlot < 0 || primarySlot >= GetNumSlots()) return true;
    return slots[0][primarySlot];
}

// With walls, a point on the line between two rooms belongs to both of them; without, it belongs
// to neither.
bool Room::ContainsPoint(int x, int y, bool includeWalls) const
{
    if (includeWalls) return x >= rect.x && x <= rect.x + rect.w && y >= rect.y && y <= rect.y + rect.h;
    return x > rect.x && x < rect.x + rect.w && y > rect.y && y < rect.y + rect.h;
}

Point Room::GetIntoRoom(Point p) const
{
    const int left = rect.x;
    const int top = rect.y;
    const int right = rect.x + rect.w;
    const int bottom = rect.y + rect.h;
    // A point more than 15 pixels from all four walls needs no correction, and (-1, -1) says so.
    if (bottom - p.y > 15 && p.y - top > 15 && right - p.x > 15 && p.x - left > 15) return Point(-1, -1);
    const int cx = rect.x + rect.w / 2;
    const int cy = rect.y + rect.h / 2;
    // One pixel towards the middle takes a point on the right or bottom wall off the next square.
    // For a room from x 35 to 105, x 105 becomes 104, which falls in square 70 and gives 87; left
    // at 105 it would give 122, outside the room.
    p.x += p.x < cx ? 1 : -1;
    p.y += p.y < cy ? 1 : -1;
    // Floor division keeps points left of or above the origin in their square.
    const auto square = [](int v) { return static_cast<int>(std::floor(v / 35.0)) * 35; };
    return Point(square(p.x) + 17, square(p.y) + 17);
}

std::vector<std::pair<Pointf, Pointf>> Room::GetGridLines() const
{
    std::vector<std::pair<Pointf, Pointf>> lines;
    const float top = static_cast<float>(rect.y) + 0.5f;
    const float bottom = static_cast<float>(rect.y + rect.h) + 0.5f;
    // Starts one square in and stops before the far wall, so only inner lines come out: a room 70
    // wide at x 0 gets one, at 34.5.
    for (int x = rect.x + 35; x < rect.x + rect.w; x += 35) {
        const float lx = static_cast<float>(x) - 0.5f;
        lines.emplace_back(Pointf(lx, top), Pointf(lx, bottom));
    }
    const float left = static_cast<float>(rect.x) + 0.5f;
    const float right = static_cast<float>(rect.x + rect.w) + 0.5f;
    for (int y = rect.y + 35; y < rect.y + rect.h; y += 35) {
        const float ly = static_cast<float>(y) - 0.5f;
        lines.emplace_back(Pointf(left, ly), Pointf(right, ly));
    }
    return lines;
}

void Room::TriggerSparks(bool first)
{
    // A burst frame is 168 / 7 = 24 pixels wide, and taking 24 off the room's size before the draw
    // keeps the whole burst inside the room.
    for (int i = 0; i < 3; ++i) {
        // The y draw comes first.
        const int y = Globals::RNG.Get() % (rect.h - 24);
        const int x = Globals::RNG.Get() % (rect.w - 24);
        sparks.emplace_back("effects/stun_burst2.png", 7, 1.0f, Pointf(static_cast<float>(x), static_cast<float>(y)),
                            168, 24, 0, -1);
        sparks.back().Start(true);
        sparks.back().SetMirror((Globals::RNG.Get() & 1) != 0);
    }
    if (first) {
        sparkTimer = 0.2f;
        sparkCount = 3;
        return;
    }
    // After the first call the count runs 3, 2, 1: the rounds at 3 and 2 set the timer again, the
    // round at 1 does not, and the count ends at 0.
    if (sparkCount != 1) sparkTimer = 0.2f;
    --sparkCount;
}

void Room::OnLoop()
{
    // A speed factor of 1 counts as 1/16 of a second, so the 0.2 spark delay runs out on the
    // fourth such step.
    const float step = CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    roomTapped.Update();
    if (roomTapped.tracker.Done()) roomTapped.Stop();
    lightTracker.Update();
    consoleSparks.Update();
    if (fHacked > 0.0f) fHacked -= step;
    if (sparkTimer > 0.0f) {
        sparkTimer -= step;
        if (sparkTimer < 0.0f) TriggerSparks(false);
    }
    for (Animation &spark : sparks) spark.Update();
    std::erase_if(sparks, [](const Animation &spark) { return spark.Done(); });
    for (Animation &fire : fires) fire.Update();

    if (fHacked > 0.0f || bStunning) {
        // The animation is started only when it is not running, since a start on each loop would
        // hold it at its beginning.
        if (!stunSparks.Running()) stunSparks.Start(true);
    } else {
        stunSparks.Stop();
    }
    stunSparks.Update();
    // A finished pass is restarted here with new random choices, and the Stop above ends the cycle
    // once the hack time and the stun are over.
    if (stunSparks.Running() && stunSparks.Done()) {
        // Each pass shows the sparks from a new angle or strip.
        if (rect.w == 35 || rect.h == 35) {
            stunSparks.MaskX(Globals::RNG.Get() % 35, 35);
        } else {
            currentSparkRotation = (Globals::RNG.Get() % 4) * 90;
        }
        stunSparks.SetMirror((Globals::RNG.Get() & 1) != 0);
        stunSparks.Start(true);
    }
}

void Room::OnRenderFloor(float alpha, bool)
{
    // Lost oxygen shifts the floor towards red. At 100 the colour is 230, 226, 219; at 0, a is 25
    // and the colour is 255, 176, 169.
    const int a = static_cast<int>((100.0f - lastO2) * 0.25f);
    CSurface::GL_RenderPrimitiveWithColor(
        floorPrimitive, GL_Color((230.0f + a) / 255.0f, (226.0f - 2 * a) / 255.0f, (219.0f - 2 * a) / 255.0f, alpha));
}

void Room::OnRenderO2Low(float)
{
    if (lastO2 <= 5.0f) CSurface::GL_RenderPrimitive(o2LowPrimitive);
}

void Room::OnRenderBlackout(float alpha)
{
    if (bBlackedOut) CSurface::GL_RenderPrimitiveWithAlpha(blackoutPrimitive, alpha);
}

void Room::OnRenderWalls(float alpha)
{
    if (!bWarningLight || bBlackedOut) return;
    CSurface::GL_RenderPrimitiveWithAlpha(lightPrimitive, alpha);
    const float t = lightTracker.CurrentTime();
    // The glow rises and falls in a straight line over the one-second loop: 0 at t = 0, the full
    // alpha at t = 0.5, and 0 again at t = 1.
    CSurface::GL_RenderPrimitiveWithAlpha(lightGlowPrimitive, alpha * 2.0f * (0.5f - std::fabs(t - 0.5f)));
}

void Room::OnRenderHighlight()
{
    if (GetSelected() == STATE_SELECTED) {
        CSurface::GL_RenderPrimitive(highlightPrimitive);
        CSurface::GL_RenderPrimitive(highlightPrimitive2);
    }
    if (!roomTapped.Running()) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(rect.x), static_cast<float>(rect.y));
    // The touch sheet is drawn lying down; a one-square-wide room stands it up.
    if (rect.w == 35) {
        // Turning by 90 degrees swings the image to the left of the origin, so it is first moved
        // one square right to land back on the room.
        CSurface::GL_Translate(35.0f, 0.0f);
        CSurface::GL_Rotate(90.0f);
    }
    roomTapped.OnRender(1.0f, kWhite, false);
    CSurface::GL_PopMatrix();
}

void Room::OnRenderSystem(int glowLevel)
{
    if (glowLevel < 0 || primarySlot < 0) return;
    const int columns = rect.w / 35;
    if (columns <= 0) return;
    CSurface::GL_PushMatrix();
    // Slots run row by row, so with 2 columns slot 3 lies at column 1, row 1, and the origin moves
    // 35 pixels right and 35 down.
    CSurface::GL_Translate(static_cast<float>(rect.x + 35 * (primarySlot % columns)),
                           static_cast<float>(rect.y + 35 * (primarySlot / columns)));
    // The console image faces a wall at its top; turn it to the slot's wall.
    float angle = 0.0f;
    if (primaryDirection == 1) angle = 90.0f;
    else if (primaryDirection == 3) angle = -90.0f;
    else if (primaryDirection == 0) angle = 180.0f;
    // Moves the origin to the square's middle for the turn and back afterwards, so the image turns
    // in place instead of around its corner.
    CSurface::GL_Translate(17.5f, 17.5f);
    CSurface::GL_Rotate(angle);
    CSurface::GL_Translate(-17.5f, -17.5f);
    // Only enemy ships show a console image here.
    if (iShipId != 0) {
        CSurface::GL_RenderPrimitive(computerPrimitive);
        if (glowLevel > 0) {
            CSurface::GL_RenderPrimitive(glowLevel == 1 ? computerGlowPrimitive : computerGlowYellowPrimitive);
        }
    }
    if (iHackLevel > 0) consoleSparks.OnRender(1.0f, kWhite, false);
    CSurface::GL_PopMatrix();
}

void Room::OnRenderSparks()
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(rect.x), static_cast<float>(rect.y));
    if (fHacked > 0.0f || bStunning) {
        CSurface::GL_PushMatrix();
        // The narrow strip stands upright, so a room one square high lays it on its side. The
        // angle drawn in OnLoop stays 0 for narrow rooms, and the turn around the middle below
        // then changes nothing.
        if (rect.h == 35) {
            CSurface::GL_Translate(0.0f, 35.0f);
            CSurface::GL_Rotate(-90.0f);
        }
        const float cx = static_cast<float>(rect.w) / 2.0f;
        const float cy = static_cast<float>(rect.h) / 2.0f;
        CSurface::GL_Translate(cx, cy);
        CSurface::GL_Rotate(static_cast<float>(currentSparkRotation));
        CSurface::GL_Translate(-cx, -cy);
        stunSparks.OnRender(1.0f, kWhite, false);
        CSurface::GL_PopMatrix();
    }
    for (Animation &spark : sparks) spark.OnRender(1.0f, kWhite, false);
    CSurface::GL_PopMatrix();
}

void Room::OnRenderFire()
{
    // The count only decides whether there are flames at all: any count above 0 draws one
    // animation on every square.
    if (iFireCount <= 0) return;
    const int columns = rect.w / 35;
    for (int i = 0; i < static_cast<int>(fires.size()); ++i) {
        const int x = rect.x + 35 * (i % columns) + 17 - 22;
        const int y = rect.y + 35 * (i / columns) + 17 - 20;
        fires[i].SetPosition(Point(x, y));
        fires[i].OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }
}
