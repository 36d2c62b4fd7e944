#include "Gameplay/World/EventGenerator.h"

EventGenerator EventGenerator::Generator;
