#pragma once

// Text rendering and the rendered-text cache.
namespace freetype {

// Ages every cached text once; called at the start of each drawn frame.
void ageCache();

}  // namespace freetype
