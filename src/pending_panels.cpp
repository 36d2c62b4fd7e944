// The control panels until they exist: the bar cache hands out an empty set,
// so the power column draws no bar images.
#include "UserInterface/SystemControl.h"

SystemControl::PowerBars *SystemControl::GetPowerBars(int, int, int, bool)
{
    static PowerBars none;
    return &none;
}
