#pragma once

#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Animation.h"

#include <map>
#include <string>

class CrewMember;
struct GL_Texture;

// The clone bay: grows new bodies for dead crew of its ship, one after the
// other, and sets how much health the crew regain at each jump.  Without
// power a death countdown runs instead and the last to die is lost at its
// end.  Its tables are also read by the system texts.
class CloneSystem : public ShipSystem {
public:
    // Seconds a clone takes, by working power 0-3.
    static constexpr float CLONE_TIME[4] = {3.0f, 12.0f, 9.0f, 7.0f};
    // Health the crew regain at each jump, by the power the bay can take.
    static constexpr int CLONE_HEALTH[4] = {0, 8, 16, 25};
    // Seconds an unpowered bay keeps the dead before the last one is lost.
    static constexpr float DEATH_TIME = 3.0f;

    // Entries of a level outside 0-3 answer 0.
    static float GetCloneTime(int level);
    static int GetJumpHealth(int level);

    CloneSystem(int systemId, int roomId, int shipId, int startingPower);
    ~CloneSystem() override;

    // The finished clone, once: it is brought back to life (Clone) on the
    // way out.  Null when none is ready.
    CrewMember *CloneReady();
    // Part of the current clone done; 0 unpowered or between clones.
    float GetProgress();
    // Part of the death countdown run; 0 while it is off.
    float GetDeathProgress() const;
    float GetTimeToClone() const { return fTimeToClone; }
    void SetTimeToClone(float time) { fTimeToClone = time; }

    // Time done, time goal, death countdown.
    void Save(int file);
    void Load(int file);

    // The portrait of the index-th crew member waiting on this ship's side.
    void RenderCloneIcon(int index);

    void OnRenderFloor() override;
    void OnLoop() override;

    float fTimeToClone = -1.0f;
    CrewMember *clone = nullptr;
    float fTimeGoal = 12.0f;
    float fDeathTime = -1.0f;
    GL_Texture *bottom = nullptr;
    GL_Texture *top = nullptr;
    GL_Texture *gas = nullptr;
    // The pod's slot in the room; -1 until the ship set-up places it.
    int slot = -1;
    Animation *currentCloneAnimation = nullptr;
    // Growing bodies by species name, made on first use.
    std::map<std::string, Animation> cloneAnimations;

private:
    // Working power: 0 while a pulse hacks the bay.
    int WorkingPower();
    Pointf PodPosition();
};
