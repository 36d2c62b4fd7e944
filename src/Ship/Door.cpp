/*
 * Runs a ship's door: its level and health, its opening and closing, and its drawing. OnLoop works
 * out the level's strength, advances the forced-open and lockdown timers and then the animations,
 * while calls such as Open or ApplyDamage change the state in between. Two animations, normal and
 * large, are always driven together, and the normal one decides for both. A lockdown replaces the
 * base health for a while, and lastbase holds the value to return to.
 */
#include "Ship/Door.h"

#include <algorithm>

#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

namespace {

// Both door sheets: five rows of five 35-pixel frames; rows are counted up
// from the sheet's bottom edge.
constexpr int kFrame = 35;
constexpr int kSheet = 175;
// Frame 0 is shut and frame 4 fully open; StartAnimIfNecessary and AccelerateAnimation rely on
// these two ends.
constexpr int kOpenFrame = 4;
constexpr int kBrokenFrame = 3;
constexpr float kDoorTime = 0.2f;

// The strip starts at 140, which is 175 less one 35-pixel row: the top row, as rows count from the
// bottom. UpdateAnimations later moves it to the row of the door's level.
Animation DoorSheet(const char *image)
{
    AnimationDescriptor d;
    d.numFrames = 5;
    d.imageWidth = kSheet;
    d.imageHeight = kSheet;
    d.stripStartX = 0;
    d.stripStartY = 140;
    d.frameWidth = kFrame;
    d.frameHeight = kFrame;
    return Animation(image, kDoorTime, d, Pointf(0.0f, 0.0f));
}

}  // namespace

// The given point is the start of a 35-pixel grid edge, and adding 17 along the door moves it to
// the middle. A vertical door given (70, 105) stands at (70, 122).
Door::Door(int room1, int room2, int x, int y, bool vertical, int doorId, int shipId)
    : CrewTarget(shipId), iRoom1(room1), iRoom2(room2), width(vertical ? 6 : 17), height(vertical ? 17 : 6),
      doorAnim(DoorSheet("effects/door_sheet.png")), doorAnimLarge(DoorSheet("effects/door_sheet_large.png")),
      iDoorId(doorId), x(vertical ? x : x + 17), y(vertical ? y + 17 : y), bVertical(vertical)
{
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Here a bare x would mean the parameter, not the shifted member, so the outline needs this->
    // to be centred on the door.
    outlinePrimitive = vertical ? CSurface::GL_CreateRectOutlinePrimitive(this->x - 3, this->y - 8, 6, 17, white, 1.0f)
                                : CSurface::GL_CreateRectOutlinePrimitive(this->x - 8, this->y - 3, 17, 6, white, 1.0f);
    highlightPrimitive =
        ResourceControl::GlobalResources.CreateImagePrimitive("effects/door_highlight.png", 0, 0, 0, white, 1.0f, false);
    // Only the player hears doors.
    if (shipId == 0) {
        doorAnim.SetSoundForward("doorOpen");
        doorAnim.SetSoundReverse("doorClose");
    }
}

// The door owns both primitives made in its constructor and gives them back here.
Door::~Door()
{
    CSurface::GL_DestroyPrimitive(outlinePrimitive);
    CSurface::GL_DestroyPrimitive(highlightPrimitive);
}

// Every hit costs one point whatever its amount. The answer is always false, as a beaten door
// isn't killed but forced open with its health refilled.
bool Door::ApplyDamage(float)
{
    // Until the forced-open time ends, further hits do nothing and cannot restart it.
    if (forcedOpen.Running()) return false;
    --health;
    gotHit.Start(0.0f);
    if (health <= 0) {
        forcedOpen.Start(0.0f);
        lockedDown.Stop(false);
        // If a lockdown was broken, lastbase is the base from before it, because OnLoop leaves
        // that field alone while a lockdown runs.
        baseHealth = static_cast<int>(lastbase);
        health = baseHealth;
        bOpen = true;
    }
    return false;
}

// A plain door is a target only during a lockdown; a blast door also is one whenever it isn't
// forced open.
bool Door::ValidTarget(int shipId)
{
    if (shipId != iShipId) return false;
    if (iBlast != 0 && !forcedOpen.Running()) return true;
    return lockedDown.Running();
}

void Door::Open()
{
    bOpen = true;
    StartAnimIfNecessary();
}

void Door::Close()
{
    bOpen = false;
    StartAnimIfNecessary();
}

void Door::Manipulate()
{
    bOpen = !bOpen;
    StartAnimIfNecessary();
}

// Opens the door for show without touching bOpen. Each call sets the timer back to 0, and OnLoop
// ends the effect when the timer passes 1.
void Door::FakeOpen()
{
    bFakeOpen = true;
    fakeOpenTimer = 0.0f;
    StartAnimIfNecessary();
}

void Door::FakeClose()
{
    bFakeOpen = false;
    StartAnimIfNecessary();
}

// Starts a movement only if the door isn't at the wanted end and isn't already moving towards it.
// Without the second test, a call on each pass would restart the animation and it would never get
// there. A door caught moving the other way is turned round.
void Door::StartAnimIfNecessary()
{
    if (bOpen || bFakeOpen) {
        if (doorAnim.GetCurrentFrame() != kOpenFrame && (doorAnim.Done() || doorAnim.GetReverse())) {
            doorAnim.Start(false);
            doorAnimLarge.Start(false);
        }
    } else if (doorAnim.GetCurrentFrame() != 0 && (doorAnim.Done() || !doorAnim.GetReverse())) {
        doorAnim.StartReverse(false);
        doorAnimLarge.StartReverse(false);
    }
}

// Jumps straight to the end frame, so a loaded door doesn't play its movement.
void Door::AccelerateAnimation()
{
    const int frame = bOpen || bFakeOpen ? kOpenFrame : 0;
    doorAnim.SetCurrentFrame(frame);
    doorAnimLarge.SetCurrentFrame(frame);
}

bool Door::ConnectsRooms(int a, int b) const
{
    // With -1 as the second room, the question is only whether the door touches the first one;
    // this doesn't test for an airlock.
    if (b == -1) return a == iRoom1 || a == iRoom2;
    return (a == iRoom1 && b == iRoom2) || (a == iRoom2 && b == iRoom1);
}

// Gives -1 both for a room that isn't at this door and for an airlock's outer side.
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
    // Only the first point is looked up. The second is returned for every other case, even if the
    // room isn't at this door, so callers should pass one of its two rooms.
    if (ShipGraph::GetShipInfo(iShipId)->GetSelectedRoom(first.x, first.y, false) == roomId) return first;
    return second;
}

// Snaps the point to its grid square by converting to the grid and back, then compares it with the
// squares on both sides of the door.
bool Door::InEntryWay(Point p) const
{
    const Point square = ShipGraph::TranslateFromGrid(ShipGraph::TranslateToGrid(p));
    const Point corner = GetCornerPoint();
    const Point other = bVertical ? Point(corner.x - 35, corner.y) : Point(corner.x, corner.y - 35);
    return square == corner || square == other;
}

// The clickable box is wider than the door: a vertical one, 6 by 17, gets 26 by 27 pixels. Edges
// count as inside, and a forced-open or locked-down door can't be picked.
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
    // Half the growth goes to each side: at scale 2 a width of 26 moves the left edge out by 13.
    // The top uses the same amount, as width and height differ by one pixel.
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
    // A hacked door obeys the other ship, so it seals against its own crew and lets the hacking
    // side through. A lockdown seals it for both.
    if (iHacked > 0) owner = iShipId == 0 ? 1 : 0;
    if (iBlast != 0 && !bOpen && !forcedOpen.Running() && shipId != owner) return true;
    return lockedDown.Running();
}

bool Door::IsAnimating() const
{
    if (GetSelected() == STATE_SELECTED) return true;
    if (forcedOpen.Running()) return false;
    return doorAnim.Running();
}

// Gives 0 for an unknown difficulty or index; Rescale takes a base of 0 to mean that there is no
// fraction to keep.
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

void Door::GetFrameInfo(Point &origin, Point &size) const
{
    const int w = static_cast<int>(static_cast<float>(doorAnim.GetFrameWidth()) * doorAnim.fScale);
    const int h = static_cast<int>(static_cast<float>(doorAnim.GetFrameHeight()) * doorAnim.fScale);
    origin = Point(w * doorAnim.GetCurrentFrame(), 140 - doorAnim.GetStartY());
    size = Point(w, h);
}

// Levels 2 to 4 give blast 1 to 3 and read the health tables at the level less 2. For a level
// outside 0 to 4 both outputs stay untouched.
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
// whole at the new base.  A loaded record may hold any base and health: with
// no base there is no fraction (whole), and below nothing is nothing.
void Door::Rescale(int oldBase, int newLevel)
{
    // Compares with the old level, so callers must set baseHealth before this call and doorLevel
    // after it. The other way round, health would never be rescaled.
    if (newLevel == doorLevel) return;
    if (oldBase <= 0 || health >= oldBase) {
        health = baseHealth;
        return;
    }
    // With 6 of 12 points left and a new base of 16, the fraction is one half and the health
    // becomes 8; any remainder is cut off.
    const float r = std::max(static_cast<float>(health) / static_cast<float>(oldBase), 0.0f);
    health = static_cast<int>(static_cast<float>(baseHealth) * r);
}

void Door::SetBlastDoor(int level)
{
    // A lockdown has its own base health, which a level change must not overwrite.
    if (lockedDown.Running()) return;
    const int oldBase = baseHealth;
    lastbase = static_cast<float>(oldBase);
    LevelHealth(level, iBlast, baseHealth);
    // A hack overrides the strength of the requested level with that of level 3.
    if (iHacked != 0) {
        iBlast = 2;
        baseHealth = GetBaseHealth(1);
    }
    Rescale(oldBase, level);
    doorLevel = level;
}

// Both ways refill the health: to the lockdown amount when it starts, and to the earlier base when
// it ends.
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

// Keeps the remaining room in iRoom1 and marks the outside as -1 in iRoom2. For rooms 3 and 5,
// removing 3 leaves 5 and -1.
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
            // Hack 1 stands for level 3 and hack 2 for level 4. Health is rescaled only on the
            // pass where the level changes, since doorLevel matches from then on.
            Rescale(oldBase, iHacked + 2);
            doorLevel = iHacked + 2;
        }
        // A hacked door stays shut unless someone walks through.
        bOpen = false;
        StartAnimIfNecessary();
    } else if (!lockedDown.Running()) {
        // Refreshed on each pass without a lockdown, so that the next lockdown finds the base to
        // restore.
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
    // At a speed factor of 1 this adds a sixteenth per pass. The limit must be exceeded, so a fake
    // opening ends on the 17th pass.
    fakeOpenTimer += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    if (fakeOpenTimer > 1.0f && bFakeOpen) bFakeOpen = false;
    UpdateAnimations();
}

// Hacked doors use the bottom row whatever their level; levels 0 and 1 share the top row.
int Door::SheetRow() const
{
    if (iHacked > 0) return 0;
    switch (doorLevel) {
    case 2:
        return 105;
    case 3:
        return 70;
    case 4:
        return 35;
    default:
        return 140;
    }
}

void Door::UpdateAnimations()
{
    doorAnim.Update();
    doorAnimLarge.Update();
    const int row = SheetRow();
    doorAnim.SetStartY(row);
    doorAnimLarge.SetStartY(row);
    StartAnimIfNecessary();
    gotHit.Update();
    if (gotHit.Done()) gotHit.Stop(false);
    // Comes last so that the broken frame wins over any movement started above, and is set again
    // on each pass while the door is forced open.
    if (forcedOpen.Running()) {
        doorAnim.Start(false);
        doorAnimLarge.Start(false);
        doorAnim.SetCurrentFrame(kBrokenFrame);
        doorAnimLarge.SetCurrentFrame(kBrokenFrame);
    }
}

void Door::OnRender(float alpha, bool, bool largeSprites)
{
    const Point at = GetAnimPosition();
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(at.x), static_cast<float>(at.y));
    if (!bVertical) {
        // The sheets show vertical doors. A quarter turn swings the frame to the left of the
        // origin, so it is first moved right by one frame width to land in place.
        CSurface::GL_Translate(static_cast<float>(kFrame), 0.0f);
        CSurface::GL_Rotate(90.0f);
    }
    if (GetSelected() == STATE_SELECTED) CSurface::GL_RenderPrimitiveWithAlpha(highlightPrimitive, 0.75f);
    Animation &anim = largeSprites ? doorAnimLarge : doorAnim;
    anim.OnRender(alpha, GetColor(), false);
    CSurface::GL_PopMatrix();
}

void Door::OnRenderHighlight(float red, float green, float blue)
{
    CSurface::GL_RenderPrimitiveWithColor(outlinePrimitive, GL_Color(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f));
}

// The level and the running timers aren't stored; LoadState works the level out again from iBlast
// and iHacked.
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
    // Records of version 4 and below end before these two values, so such a door keeps the blast,
    // hack and level it had.
    if (Settings::settings.loadingSaveVersion > 4) {
        iBlast = FileHelper::readInteger(file);
        iHacked = FileHelper::readInteger(file);
        // The level the record's base stands at, so that the next level
        // change rescales its health from it, not from the level the door
        // had before the load (a full door would keep a higher level's
        // health above its new base).
        doorLevel = iHacked > 0 ? std::min(iHacked, 2) + 2 : std::clamp(iBlast, 0, 3) + 1;
    }
    AccelerateAnimation();
}
