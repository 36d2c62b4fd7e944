/*
 * Writes and reads the encounter's part of the run save as bare values without labels, so Load
 * must read them in exactly the order in which Save wrote them.
 */
#include "Gameplay/World/ShipEvent.h"

#include "Utilities/FileHelper.h"

void ShipEvent::Save(int file) const
{
    FileHelper::writeInt(file, present ? 1 : 0);
    FileHelper::writeInt(file, shipSeed);
    for (const std::string *name : {&surrender, &escape, &destroyed, &deadCrew, &gotaway}) {
        FileHelper::writeString(file, *name);
    }
}

void ShipEvent::Load(int file)
{
    present = FileHelper::readInteger(file) != 0;
    shipSeed = FileHelper::readInteger(file);
    for (std::string *name : {&surrender, &escape, &destroyed, &deadCrew, &gotaway}) {
        *name = FileHelper::readString(file);
    }
}
