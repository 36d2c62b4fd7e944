/*
 * Draws one hull square's breach as a still frame picked from its damage, lays the heal strip over
 * it on ships with the slug-gel augmentation, and lowers the damage each loop on those ships.
 */
#include "Ship/OuterHull.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"

OuterHull::OuterHull(int shipId)
    : Repairable(shipId), breach(AnimationControl::Animations.GetAnimation("breach")),
      heal("people/healing_strip11.png", 11, 1.0f, Pointf(0.0f, 0.0f), 352, 32, 0, -1)
{
    heal.SetLoop(true, 0.0f);
    heal.Start(true);
}

void OuterHull::OnLoop()
{
    if (NeedsRepairing() && HasAugmentation("SLUG_GEL")) PartialRepair(0.75f, false);
    heal.Update();
}

void OuterHull::OnRender()
{
    if (!NeedsRepairing()) return;
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    breach.SetPosition(Point(pLoc.x + 7, pLoc.y + 7));
    breach.Start(false);
    // With an 8-frame strip, damage 50 gives 8 * 50 / 100, so frame 4.
    breach.SetCurrentFrame(static_cast<int>(static_cast<float>(breach.info.numFrames) * fDamage / 100.0f));
    breach.OnRender(1.0f, white, false);
    if (HasAugmentation("SLUG_GEL")) {
        heal.SetPosition(pLoc);
        heal.OnRender(1.0f, GL_Color(255.0f / 255.0f, 50.0f / 255.0f, 1.0f, 1.0f), false);
    }
}
