/*
 * Moves a shard to its goal, then runs one animation forwards to grow it and in reverse to melt
 * it. lifeTime counts from the first update, flight included, and the melt gets whatever is left
 * of LIFE, so a late arrival melts faster. bArrived holds the animation back during the flight,
 * and bDone is set when the melt has finished.
 */
#include "Ship/LockdownShard.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <string>

LockdownShard::LockdownShard(int lockingRoom, Pointf start, Point goal, bool superFreeze)
    : position(start), goal(Pointf(goal)), lockingRoom(lockingRoom)
{
    // Every shard made in play melts on time; only a loaded one may be frozen.
    ChooseAnimation(superFreeze);
    // Gives 1.0 to 2.0 in steps of a thousandth: a remainder of 500 makes 1.5.
    speed = static_cast<float>(Globals::RNG.Get() % 1001 + 1000) / 1000.0f;
}

// Reads in the exact order SaveState writes. The crystal variant is not in the record, so a shard
// that is not frozen may come back with the other one.
LockdownShard::LockdownShard(int file)
{
    position.x = FileHelper::readFloat(file);
    position.y = FileHelper::readFloat(file);
    goal.x = FileHelper::readFloat(file);
    goal.y = FileHelper::readFloat(file);
    speed = FileHelper::readFloat(file);
    bArrived = FileHelper::readInteger(file) != 0;
    bDone = FileHelper::readInteger(file) != 0;
    lifeTime = FileHelper::readFloat(file);
    superFreeze = FileHelper::readInteger(file) != 0;
    lockingRoom = FileHelper::readInteger(file);
    const bool melting = FileHelper::readInteger(file) != 0;
    const float progress = FileHelper::readFloat(file);

    ChooseAnimation(superFreeze);
    if (melting) {
        shard.SetLength(LIFE - lifeTime);
        shard.StartReverse(true);
    } else {
        shard.Start(true);
    }
    shard.SetProgress(progress);
}

void LockdownShard::ChooseAnimation(bool frozen)
{
    const int variant = frozen ? 1 : Globals::RNG.Get() % 2 + 1;
    shard = AnimationControl::Animations.GetAnimation("crystal_" + std::to_string(variant));
}

void LockdownShard::Update()
{
    lifeTime += CFPS::FPSControl.SpeedFactor * Globals::OneSecond;
    // Arrival is an exact comparison, so the flight has to end on the goal itself, not just near
    // it.
    const bool flying = position.x != goal.x || position.y != goal.y;
    if (flying) position = Globals::GetNextPoint(position, speed, goal);
    // A shard started on its goal arrives at once rather than lock its room
    // for good.
    if (!bArrived && position.x == goal.x && position.y == goal.y) {
        bArrived = true;
        shard.Start(true);
    }
    if (!bArrived) return;

    shard.Update();
    if (!shard.Done()) return;
    // A frozen shard keeps its full size until half a second is left.
    if (superFreeze && LIFE - lifeTime > 0.5f) return;
    if (shard.GetReverse()) {
        bDone = true;
    } else {
        // A shard fully grown at 3 seconds melts over the remaining 9 and so ends at 12.
        shard.SetLength(LIFE - lifeTime);
        shard.StartReverse(true);
    }
}

void LockdownShard::OnRender()
{
    shard.position = Pointf(position.x - 9.0f, position.y - 14.0f);
    shard.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
}

void LockdownShard::SaveState(int file) const
{
    // The record has no tags, so a field added or moved here needs the same change in the reading
    // constructor.
    FileHelper::writeFloat(file, position.x);
    FileHelper::writeFloat(file, position.y);
    FileHelper::writeFloat(file, goal.x);
    FileHelper::writeFloat(file, goal.y);
    FileHelper::writeFloat(file, speed);
    FileHelper::writeInt(file, bArrived ? 1 : 0);
    FileHelper::writeInt(file, bDone ? 1 : 0);
    FileHelper::writeFloat(file, lifeTime);
    FileHelper::writeInt(file, superFreeze ? 1 : 0);
    FileHelper::writeInt(file, lockingRoom);
    FileHelper::writeInt(file, shard.GetReverse() ? 1 : 0);
    FileHelper::writeFloat(file, shard.Running() ? shard.GetProgress() : 0.0f);
}
