#include "Ship/Room.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"

#include <cmath>

namespace {

const GL_Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// An image at its own pixel size, white with the given alpha.
GL_Primitive *image_at(const char *name, float x, float y, float alpha)
{
    GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(name);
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
    const char *stripes = rect.w <= 35   ? "effects/low_o2_stripes_1x2.png"
                          : rect.h <= 35 ? "effects/low_o2_stripes_2x1.png"
                                         : "effects/low_o2_stripes_2x2.png";
    o2LowPrimitive = image_at(stripes, rx, ry, 0.5f);
    computerPrimitive = image_at("ship/interior/computer1.png", 0.0f, 0.0f, 1.0f);
    computerGlowPrimitive = image_at("ship/interior/computer1_glow1.png", 0.0f, 0.0f, 1.0f);
    computerGlowYellowPrimitive = image_at("ship/interior/computer1_glow2.png", 0.0f, 0.0f, 1.0f);
    const float lx = rect.w < 70 ? rx - 17.0f : rx;
    const float ly = rect.h < 70 ? ry - 2.0f : ry + 33.0f;
    lightPrimitive = image_at("effects/light_base.png", lx, ly, 1.0f);
    lightGlowPrimitive = image_at("effects/light_glow.png", lx, ly, 1.0f);
}

Room::~Room()
{
    for (GL_Primitive *p : {floorPrimitive, blackoutPrimitive, highlightPrimitive, highlightPrimitive2,
                            o2LowPrimitive, computerPrimitive, computerGlowPrimitive, computerGlowYellowPrimitive,
                            lightPrimitive, lightGlowPrimitive}) {
        CSurface::GL_DestroyPrimitive(p);
    }
}

void Room::Restart()
{
    filledSlots = {0, 0};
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

bool Room::Full(bool intruder) const
{
    return filledSlots[intruder ? 1 : 0] == GetNumSlots();
}

bool Room::Empty(bool intruder) const
{
    return filledSlots[intruder ? 1 : 0] == 0;
}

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
    primaryDirection = 4;
}

bool Room::IsPrimarySlotFilled() const
{
    if (primarySlot < 0 || primarySlot >= GetNumSlots()) return true;
    return slots[0][primarySlot];
}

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
    if (bottom - p.y > 15 && p.y - top > 15 && right - p.x > 15 && p.x - left > 15) return Point(-1, -1);
    const int cx = rect.x + rect.w / 2;
    const int cy = rect.y + rect.h / 2;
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

void Room::OnLoop()
{
    const float step = CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    lightTracker.Update();
    if (fHacked > 0.0f) fHacked -= step;
    if (sparkTimer > 0.0f) sparkTimer -= step;
    for (Animation &fire : fires) fire.Update();
}

void Room::OnRenderFloor(float alpha, bool)
{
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
    CSurface::GL_RenderPrimitiveWithAlpha(lightGlowPrimitive, alpha * 2.0f * (0.5f - std::fabs(t - 0.5f)));
}

void Room::OnRenderHighlight()
{
    if (GetSelected() != STATE_SELECTED) return;
    CSurface::GL_RenderPrimitive(highlightPrimitive);
    CSurface::GL_RenderPrimitive(highlightPrimitive2);
}

void Room::OnRenderFire()
{
    if (iFireCount <= 0) return;
    const int columns = rect.w / 35;
    for (int i = 0; i < static_cast<int>(fires.size()); ++i) {
        const int x = rect.x + 35 * (i % columns) + 17 - 22;
        const int y = rect.y + 35 * (i / columns) + 17 - 20;
        fires[i].SetPosition(Point(x, y));
        fires[i].OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }
}
