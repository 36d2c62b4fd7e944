#pragma once

// The colour type lives with the other drawing types.
#include "Utilities/DrawTypes.h"
