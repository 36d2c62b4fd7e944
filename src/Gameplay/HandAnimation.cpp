#include "Gameplay/HandAnimation.h"

#include "Utilities/ResourceControl.h"

HandAnimation::HandAnimation() = default;

void HandAnimation::OnInit()
{
    image = ResourceControl::GlobalResources.GetImageId("ipad/hand.png");
    pause = -1.0f;
}

void HandAnimation::OnUpdate()
{
    // Only a running hand moves, and none is started.
    if (!bRunning) return;
}

void HandAnimation::Stop()
{
    bRunning = false;
}
