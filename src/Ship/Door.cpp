#include "Ship/Door.h"

#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

Door::Door(int room1, int room2, int x, int y, bool vertical, int doorId, int shipId)
    : CrewTarget(shipId), iRoom1(room1), iRoom2(room2), width(vertical ? 6 : 17), height(vertical ? 17 : 6),
      iDoorId(doorId), x(vertical ? x : x + 17), y(vertical ? y + 17 : y), bVertical(vertical)
{
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    outlinePrimitive = vertical ? CSurface::GL_CreateRectOutlinePrimitive(this->x - 3, this->y - 8, 6, 17, white, 1.0f)
                                : CSurface::GL_CreateRectOutlinePrimitive(this->x - 8, this->y - 3, 17, 6, white, 1.0f);
}

Door::~Door()
{
    CSurface::GL_DestroyPrimitive(outlinePrimitive);
}

bool Door::ApplyDamage(float)
{
    if (forcedOpen.Running()) return false;
    --health;
    gotHit.Start(0.0f);
    if (health <= 0) {
        forcedOpen.Start(0.0f);
        lockedDown.Stop(false);
        baseHealth = static_cast<int>(lastbase);
        health = baseHealth;
        bOpen = true;
    }
    return false;
}

bool Door::ValidTarget(int shipId)
{
    if (shipId != iShipId) return false;
    if (iBlast != 0 && !forcedOpen.Running()) return true;
    return lockedDown.Running();
}

void Door::Open()
{
    bOpen = true;
}

void Door::Close()
{
    bOpen = false;
}

void Door::Manipulate()
{
    bOpen = !bOpen;
}

void Door::FakeOpen()
{
    bFakeOpen = true;
    fakeOpenTimer = 0.0f;
}

void Door::FakeClose()
{
    bFakeOpen = false;
}

bool Door::ConnectsRooms(int a, int b) const
{
    if (b == -1) return a == iRoom1 || a == iRoom2;
    return (a == iRoom1 && b == iRoom2) || (a == iRoom2 && b == iRoom1);
}

int Door::ConnectingRoom(int roomId) const
{
    if (roomId == iRoom1) return iRoom2;
    if (roomId == iRoom2) return iRoom1;
    return -1;
}

Point Door::GetEntryWay(int roomId) const
{
    // Above a horizontal door the entry point lies 18 pixels off, not 17.
    const Point first = bVertical ? Point(x + 17, y) : Point(x, y + 17);
    const Point second = bVertical ? Point(x - 17, y) : Point(x, y - 18);
    if (ShipGraph::GetShipInfo(iShipId)->GetSelectedRoom(first.x, first.y, false) == roomId) return first;
    return second;
}

bool Door::InEntryWay(Point p) const
{
    const Point square = ShipGraph::TranslateFromGrid(ShipGraph::TranslateToGrid(p));
    const Point corner = GetCornerPoint();
    const Point other = bVertical ? Point(corner.x - 35, corner.y) : Point(corner.x, corner.y - 35);
    return square == corner || square == other;
}

bool Door::ContainsPoint(int px, int py, float scale) const
{
    if (forcedOpen.Running() || lockedDown.Running()) return false;
    int bx, by, bw, bh;
    if (bVertical) {
        bx = x - width / 2 - 10;
        by = y - height / 2 - 5;
        bw = width + 20;
        bh = height + 10;
    } else {
        bx = x - width / 2 - 5;
        by = y - height / 2 - 10;
        bw = width + 10;
        bh = height + 20;
    }
    const float g = (scale - 1.0f) * static_cast<float>(bw) * 0.5f;
    const int left = static_cast<int>(static_cast<float>(bx) - g);
    const int top = static_cast<int>(static_cast<float>(by) - g);
    const int right = left + static_cast<int>(static_cast<float>(bw) * scale);
    const int bottom = top + static_cast<int>(static_cast<float>(bh) * scale);
    return left <= px && px <= right && top <= py && py <= bottom;
}

bool Door::IsSealed(int shipId) const
{
    int owner = iShipId;
    if (iHacked > 0) owner = iShipId == 0 ? 1 : 0;
    if (iBlast != 0 && !bOpen && !forcedOpen.Running() && shipId != owner) return true;
    return lockedDown.Running();
}

int Door::GetBaseHealth(int levelIndex)
{
    const int d = Settings::settings.difficulty;
    if (d < 0 || d > 2) return 0;
    switch (levelIndex) {
    case 0:
        return DOOR_HEALTH_1[d];
    case 1:
        return DOOR_HEALTH_2[d];
    case 2:
        return DOOR_HEALTH_3[d];
    default:
        return 0;
    }
}

GL_Color Door::GetColor() const
{
    if (gotHit.Running()) return GL_Color(1.0f, 0.0f, 0.0f, 1.0f);
    if (doorLevel == 0) return GL_Color(1.0f, 0.6f, 0.6f, 1.0f);
    return GL_Color(1.0f, 1.0f, 1.0f, 1.0f);
}

bool Door::LevelHealth(int level, int &blast, int &base)
{
    switch (level) {
    case 0:
    case 1:
        blast = 0;
        base = PLAIN_HEALTH;
        return true;
    case 2:
        blast = 1;
        base = GetBaseHealth(0);
        return true;
    case 3:
        blast = 2;
        base = GetBaseHealth(1);
        return true;
    case 4:
        blast = 3;
        base = GetBaseHealth(2);
        return true;
    default:
        return false;
    }
}

// A damaged door keeps its fraction of health at a new level; a whole one is
// whole at the new base.
void Door::Rescale(int oldBase, int newLevel)
{
    if (newLevel == doorLevel) return;
    const float r = static_cast<float>(health) / static_cast<float>(oldBase);
    health = r < 1.0f ? static_cast<int>(static_cast<float>(baseHealth) * r) : baseHealth;
}

void Door::SetBlastDoor(int level)
{
    if (lockedDown.Running()) return;
    const int oldBase = baseHealth;
    lastbase = static_cast<float>(oldBase);
    LevelHealth(level, iBlast, baseHealth);
    if (iHacked != 0) {
        iBlast = 2;
        baseHealth = GetBaseHealth(1);
    }
    Rescale(oldBase, level);
    doorLevel = level;
}

void Door::SetLockdown(bool on)
{
    if (on) {
        lockedDown.Start(0.0f);
        baseHealth = LOCKDOWN_HEALTH;
        health = LOCKDOWN_HEALTH;
    } else {
        lockedDown.Stop(false);
        baseHealth = static_cast<int>(lastbase);
        health = baseHealth;
    }
}

void Door::TurnIntoAirlock(int roomId)
{
    if (roomId == iRoom1) {
        iRoom1 = iRoom2;
        iRoom2 = -1;
    } else if (roomId == iRoom2) {
        iRoom2 = -1;
    }
}

void Door::OnLoop()
{
    if (iHacked > 0) {
        if (!lockedDown.Running()) {
            const int oldBase = baseHealth;
            lastbase = static_cast<float>(oldBase);
            iBlast = 2;
            baseHealth = GetBaseHealth(1);
            Rescale(oldBase, iHacked + 2);
            doorLevel = iHacked + 2;
        }
        bOpen = false;
    } else if (!lockedDown.Running()) {
        lastbase = static_cast<float>(baseHealth);
        LevelHealth(doorLevel, iBlast, baseHealth);
    }
    forcedOpen.Update();
    if (forcedOpen.Done()) forcedOpen.Stop(false);
    lockedDown.Update();
    if (lockedDown.Running() && lockedDown.Done()) {
        lockedDown.Stop(false);
        baseHealth = static_cast<int>(lastbase);
        health = baseHealth;
    }
    fakeOpenTimer += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    if (fakeOpenTimer > 1.0f && bFakeOpen) bFakeOpen = false;
    UpdateAnimations();
}

void Door::UpdateAnimations()
{
    gotHit.Update();
    if (gotHit.Done()) gotHit.Stop(false);
}

void Door::OnRenderHighlight(float red, float green, float blue)
{
    CSurface::GL_RenderPrimitiveWithColor(outlinePrimitive, GL_Color(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f));
}

void Door::SaveState(int file) const
{
    FileHelper::writeInt(file, baseHealth);
    FileHelper::writeInt(file, health);
    FileHelper::writeInt(file, static_cast<int>(lastbase));
    FileHelper::writeInt(file, bOpen ? 1 : 0);
    FileHelper::writeInt(file, bFakeOpen ? 1 : 0);
    FileHelper::writeInt(file, iBlast);
    FileHelper::writeInt(file, iHacked);
}

void Door::LoadState(int file)
{
    baseHealth = FileHelper::readInteger(file);
    health = FileHelper::readInteger(file);
    lastbase = static_cast<float>(FileHelper::readInteger(file));
    bOpen = FileHelper::readInteger(file) != 0;
    bFakeOpen = FileHelper::readInteger(file) != 0;
    if (Settings::settings.loadingSaveVersion > 4) {
        iBlast = FileHelper::readInteger(file);
        iHacked = FileHelper::readInteger(file);
    }
}
