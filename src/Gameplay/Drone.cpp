/*
 * Keeps the state common to the drone kinds: the rebuild countdown after a destruction and the
 * risk of blowing up while stunned by hacking. Both run in game seconds taken from the speed
 * factor. OnLoop handles only the hacking risk, so the countdown moves only when UpdateRebuilding
 * is called as well.
 */
#include "Gameplay/Drone.h"

#include "Gameplay/World/Blueprint.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

namespace {

float FrameSeconds()
{
    return CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
}

}  // namespace

Drone::Drone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : ShipObject(iShipId), selfId(selfId), powerRequired(blueprint ? blueprint->power : 0),
      type(blueprint ? blueprint->type : -1), blueprint(blueprint)
{
}

void Drone::SetDestroyed(bool dead, bool rebuildRequired)
{
    // A second death must not restart a rebuild already under way.
    if (!bDead && dead && rebuildRequired) destroyedTimer = DRONE_REBUILD_TIME;
    bDead = dead;
}

void Drone::OnLoop()
{
    if (!GetDeployed() || Destroyed() || !GetStunned()) {
        hackTime = 0.0f;
        return;
    }
    const int wholeBefore = static_cast<int>(hackTime);
    hackTime += FrameSeconds();
    // Rolls at most once per whole second, with 3 chances in 20. In steps of 0.0625 the count
    // lands on exactly 2.0, which fails the second test, so the first roll comes at 3.
    if (static_cast<int>(hackTime) > wholeBefore && hackTime > 2.0f) {
        if (Globals::RNG.Get() % 20 < 3) BlowUp(false);
    }
}

void Drone::UpdateRebuilding()
{
    if (destroyedTimer > 0.0f) destroyedTimer -= FrameSeconds();
}

void Drone::RenderIcon()
{
    // Drawing a blueprint's icon changes nothing of the blueprint.
    if (blueprint) const_cast<DroneBlueprint *>(blueprint)->RenderIcon(1.0f);
}

std::string Drone::GetName()
{
    if (!blueprint) return std::string();
    return blueprint->desc.shortTitle.GetText();
}

void Drone::SaveState(int file)
{
    FileHelper::writeFloat(file, destroyedTimer);
}

void Drone::LoadState(int file)
{
    destroyedTimer = FileHelper::readFloat(file);
}
