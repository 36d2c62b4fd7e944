/*
 * Hands the given count to the shared sound loop "fire".
 */
#include "Ship/Spreadable.h"

#include "Utilities/SoundControl.h"

void Spreadable::UpdateSound(int count)
{
    SoundControl::Sounds.UpdateSoundLoop("fire", static_cast<float>(count));
}
