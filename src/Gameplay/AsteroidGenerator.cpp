// The asteroid field: phases, spawning and the generator's save record.
#include "Gameplay/AsteroidGenerator.h"

#include "Gameplay/Projectile.h"

AsteroidGenerator::AsteroidGenerator() : iNextDirection(Projectile::DIR_ALL) {}

AsteroidGenerator::~AsteroidGenerator()
{
    while (!asteroidQueue.empty()) {
        delete asteroidQueue.front();
        asteroidQueue.pop();
    }
}

void AsteroidGenerator::Initialize(int, int, bool) {}

void AsteroidGenerator::SetNumShips(int numShips) { numberOfShips = numShips; }

void AsteroidGenerator::OnLoop() {}

Projectile *AsteroidGenerator::GetNextAsteroid() { return nullptr; }

void AsteroidGenerator::UpdateState() {}

void AsteroidGenerator::GetNextState() {}

void AsteroidGenerator::SaveAsteroids(int) {}

void AsteroidGenerator::LoadAsteroids(int) {}
