#pragma once

#include "Utilities/Animation.h"
#include "Utilities/Point.h"

// One crystal of a room lockdown: it flies from where the lockdown started to
// a wall or door, grows there, holds, and melts away by the end of its 12
// seconds.  While it lives its room counts as locked.
class LockdownShard {
public:
    static constexpr float LIFE = 12.0f;

    LockdownShard(int lockingRoom, Pointf start, Point goal, bool superFreeze);
    // Reads the record written by SaveState.
    explicit LockdownShard(int file);

    void Update();
    bool Done() const { return bDone; }
    void OnRender();
    void SaveState(int file) const;

    Animation shard;
    Pointf position;
    Pointf goal;
    float speed = 1.0f;
    bool bArrived = false;
    bool bDone = false;
    float lifeTime = 0.0f;
    bool superFreeze = false;
    int lockingRoom = -1;

private:
    void ChooseAnimation(bool frozen);
};
