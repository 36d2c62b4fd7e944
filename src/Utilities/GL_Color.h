#pragma once

// The colour type belongs to the drawing layer.
#include "Utilities/DrawTypes.h"
