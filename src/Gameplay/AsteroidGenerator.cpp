// The asteroid field: phases of calm, normal and barrage, and the rocks it
// sends into each listed ship's space in turn.
#include "Gameplay/AsteroidGenerator.h"

#include "Gameplay/Projectile.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <string>

namespace {

// One row of the field's speed table: phase lengths in seconds, intervals
// between asteroids in milliseconds.
struct FieldTier {
    // Each pair holds the lower and upper bound that Initialize passes to RandomAmount.
    int calm[2];
    int normal[2];
    int barrage[2];
    int normalInterval[2];
    int barrageInterval[2];
    // Taken off both bounds of both intervals when planetary defence fires too.
    int defenseLowering;
};

// By the player's shield power halved: 1 or less, 2, 3, 4 or more.
constexpr FieldTier TIERS[] = {
    {{5, 10}, {8, 16}, {5, 8}, {1800, 2200}, {1400, 1600}, 200},
    {{5, 10}, {10, 20}, {5, 10}, {1000, 1800}, {900, 1300}, 250},
    {{12, 15}, {16, 28}, {8, 13}, {900, 1400}, {900, 1300}, 100},
    {{12, 15}, {16, 30}, {8, 11}, {720, 1350}, {540, 950}, 50},
};

// Integer division pairs up the levels: 0 to 3 shields give the first row, 4 and 5 the second, 6
// and 7 the third, 8 and more the last. The two early returns keep the index inside the table.
const FieldTier &TierFor(int shields)
{
    const int half = shields / 2;
    if (half <= 1) return TIERS[0];
    if (half >= 4) return TIERS[3];
    return TIERS[half - 1];
}

float AsteroidFrameSeconds()
{
    // A speed factor of 1 counts as a sixteenth of a second. Both timers are kept in seconds
    // because of this.
    return CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
}

std::string NumberedSound(const std::string &stem)
{
    return stem + std::to_string(Globals::RNG.Get() % 3 + 1);
}

}  // namespace

AsteroidGenerator::AsteroidGenerator() : iNextDirection(Projectile::DIR_ALL)
{
    for (int i = 0; i < STATE_COUNT; ++i) {
        // Empty ranges stand in until Initialize fills in the real ones.
        spawnRate[i] = RandomAmount(0, 0, -1.0f);
        stateLength[i] = RandomAmount(0, 0, -1.0f);
    }
}

AsteroidGenerator::~AsteroidGenerator()
{
    // Only asteroids still waiting are deleted. Those handed out were popped first and belong to
    // whoever took them.
    while (!asteroidQueue.empty()) {
        delete asteroidQueue.front();
        asteroidQueue.pop();
    }
}

void AsteroidGenerator::Initialize(int numShips, int shields, bool defense)
{
    initShields = shields;
    const FieldTier &tier = TierFor(shields);
    // With 4 shields and defence on, the normal interval of 1000 to 1800 becomes 750 to 1550, and
    // the barrage interval of 900 to 1300 becomes 650 to 1050.
    const int lower = defense ? tier.defenseLowering : 0;
    stateLength[STATE_CALM] = RandomAmount(tier.calm[0], tier.calm[1], -1.0f);
    stateLength[STATE_NORMAL] = RandomAmount(tier.normal[0], tier.normal[1], -1.0f);
    stateLength[STATE_BARRAGE] = RandomAmount(tier.barrage[0], tier.barrage[1], -1.0f);
    // Not used for spawning, since OnLoop returns during calm before it draws an interval.
    spawnRate[STATE_CALM] = RandomAmount(0, 0, -1.0f);
    spawnRate[STATE_NORMAL] =
        RandomAmount(tier.normalInterval[0] - lower, tier.normalInterval[1] - lower, -1.0f);
    spawnRate[STATE_BARRAGE] =
        RandomAmount(tier.barrageInterval[0] - lower, tier.barrageInterval[1] - lower, -1.0f);

    bRunning = true;
    iNextDirection = Projectile::DIR_ALL;
    currentSpace = 0;
    numberOfShips = numShips;

    // A field always opens with rocks coming.
    iState = Globals::RNG.Get() % 2 == 1 ? STATE_NORMAL : STATE_BARRAGE;
    fStateTimer = static_cast<float>(stateLength[iState].SelectAmount());
    timer = -1.0f;
}

void AsteroidGenerator::SetNumShips(int numShips)
{
    numberOfShips = numShips;
}

void AsteroidGenerator::UpdateState()
{
    fStateTimer -= AsteroidFrameSeconds();
    if (fStateTimer < 0.0f) GetNextState();
}

void AsteroidGenerator::GetNextState()
{
    // Calm follows both active phases, and an active phase picked by an even draw follows calm.
    // The new length replaces the timer, so time overrun in the old phase is not carried over.
    if (iState != STATE_CALM) {
        iState = STATE_CALM;
    } else {
        iState = Globals::RNG.Get() % 2 == 1 ? STATE_NORMAL : STATE_BARRAGE;
    }
    fStateTimer = static_cast<float>(stateLength[iState].SelectAmount());
}

void AsteroidGenerator::OnLoop()
{
    if (!bRunning) return;
    UpdateState();
    // Returning before the countdown freezes the spawn timer during calm; it goes on from the same
    // value in the next active phase.
    if (iState == STATE_CALM) return;
    if (timer > 0.0f) {
        timer -= AsteroidFrameSeconds();
        return;
    }
    // The table is in milliseconds and the timer in seconds: a draw of 1500 waits 1.5.
    timer = static_cast<float>(spawnRate[iState].SelectAmount()) / 1000.0f;

    int side = Projectile::DIR_RIGHT;
    // Only asteroids for space 0 follow iNextDirection; those for other spaces start from the
    // right side.
    if (currentSpace == 0) {
        switch (iNextDirection) {
        case Projectile::DIR_ALL:
            side = Globals::RNG.Get() % 4;
            break;
        case Projectile::DIR_VERTICAL:
            side = 2 + Globals::RNG.Get() % 2;
            break;
        case Projectile::DIR_HORIZONTAL:
            side = Globals::RNG.Get() % 2;
            break;
        default:
            side = iNextDirection;
            break;
        }
    }
    const Pointf start = Projectile::RandomSidePoint(side);
    asteroidQueue.push(new Asteroid(start, currentSpace));

    ++currentSpace;
    // Also when ships were fewer than the index already reached.
    if (currentSpace >= numberOfShips) currentSpace = 0;
}

Projectile *AsteroidGenerator::GetNextAsteroid()
{
    if (asteroidQueue.empty()) return nullptr;
    // Popping gives up ownership, so the destructor will not delete this asteroid as well.
    Projectile *asteroid = asteroidQueue.front();
    asteroidQueue.pop();
    // Shield sound drawn before hull sound.
    asteroid->hitShieldSound = NumberedSound("hitShield");
    asteroid->hitSolidSound = NumberedSound("hitHull");
    asteroid->missSound = "miss";
    return asteroid;
}

void AsteroidGenerator::SaveAsteroids(int fd)
{
    // The order here must match LoadAsteroids. The queue, the ranges and the ship count are not
    // written.
    FileHelper::writeFloat(fd, fStateTimer);
    FileHelper::writeInt(fd, iState);
    FileHelper::writeFloat(fd, timer);
    FileHelper::writeInt(fd, currentSpace);
}

void AsteroidGenerator::LoadAsteroids(int fd)
{
    // Initialize overwrites these same four values, so a load has to come after it to have any
    // effect.
    fStateTimer = FileHelper::readFloat(fd);
    iState = FileHelper::readInteger(fd);
    timer = FileHelper::readFloat(fd);
    currentSpace = FileHelper::readInteger(fd);
    // A damaged record must not index past the phase tables.
    if (iState < 0 || iState >= STATE_COUNT) iState = STATE_CALM;
}
