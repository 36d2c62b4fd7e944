#pragma once

#include <functional>
#include <string>

// Shortens a crew name for a label 49 pixels wide, measuring texts with
// `width` (whole pixels): the name itself when it fits, else its last word
// when that fits, else its narrowest word, cut and ended with "." when even
// that is too wide.  Words end at blanks and middle dots.
std::string FitCrewName(const std::string &name, const std::function<int(const std::string &)> &width);
