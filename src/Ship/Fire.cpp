/*
 * Runs one square's fire on two countdowns. UpdateStartTimer works while the square is not burning
 * and ignites it by setting fDamage to 100; UpdateDeathTimer works while it burns and ends it
 * through Repair once oxygen is at 10 or less. OnLoop compares with its previous call to start the
 * smoke.
 */
#include "Ship/Fire.h"

#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

Fire::Fire(int shipId) : Spreadable(100, shipId)
{
    name = "Fire";
}

void Fire::OnInit()
{
    const Pointf at(pLoc);
    fireAnimation = Animation("effects/largeFire.png", 8, 1.0f, at, 256, 32, 0, -1);
    smokeAnimation = Animation("effects/fire_smoke.png", 7, 1.0f, at, 238, 34, 0, -1);
    fireAnimation.RandomStart();
    fireAnimation.SetLoop(true, 0.0f);
    smokeAnimation.SetMirror((Globals::RNG.Get() & 1) != 0);
}

void Fire::Repair()
{
    fDamage = 0.0f;
    fStartTimer = 0.0f;
    fDeathTimer = -1.0f;
}

void Fire::UpdateStartTimer(int connection)
{
    if (Present()) return;
    // Zero means no countdown is set, so 10 to 49 is drawn. At speed factor 1, a draw of 20 takes
    // about 200 updates at the default rate and 2000 at 0.01.
    if (fStartTimer == 0.0f) fStartTimer = static_cast<float>(Globals::RNG.Get() % 40 + 10);
    float rate = 0.1f;
    switch (connection) {
    case 1:
        rate = 2.0f / 35.0f;
        break;
    case 2:
        rate = 0.08f;
        break;
    case 3:
        rate = 0.01f;
        break;
    default:
        break;
    }
    fStartTimer -= CFPS::FPSControl.GetSpeedFactor() * rate;
    if (fStartTimer < 0.0f) {
        fStartTimer = 0.0f;
        fDamage = 100.0f;
    }
}

void Fire::UpdateDeathTimer(int n)
{
    if (!Present()) {
        fDeathTimer = -1.0f;
        return;
    }
    if (fDeathTimer >= 0.0f) {
        // Burning neighbours slow the dying: the rate is 0.15 with none and 0.03 with four. A
        // countdown once begun goes on in good air, then waits at 0 until oxygen is low.
        const float left = fDeathTimer - CFPS::FPSControl.GetSpeedFactor() * static_cast<float>(15 - 3 * n) * 0.01f;
        if (left < 0.0f) {
            fDeathTimer = 0.0f;
            if (fOxygen <= 10.0f) Repair();
            return;
        }
        fDeathTimer = left;
    }
    if (fOxygen > 10.0f) return;
    if (fDeathTimer == 0.0f) {
        Repair();
    } else if (fDeathTimer < 0.0f) {
        fDeathTimer = static_cast<float>(Globals::RNG.Get() % 10 + 5);
    }
}

void Fire::OnLoop()
{
    const bool burning = NeedsRepairing();
    if (bWasOnFire && !burning) smokeAnimation.Start(true);
    bWasOnFire = burning;
    fireAnimation.Update();
    smokeAnimation.Update();
    if (smokeAnimation.Done()) smokeAnimation.Stop();
}

void Fire::Reset()
{
    Repair();
    // Without this the next OnLoop would take the reset for a fire just put out and start the
    // smoke.
    bWasOnFire = false;
}

void Fire::OnRender()
{
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    if (Present()) fireAnimation.OnRender(1.0f, white, false);
    if (GetSelected() != 0) OnRenderHighlight();
    if (smokeAnimation.Running()) {
        // The flames fade out under the first smoke frame.
        if (smokeAnimation.GetCurrentFrame() == 0) fireAnimation.OnRender(0.5f, white, false);
        smokeAnimation.OnRender(1.0f, white, false);
    }
}
