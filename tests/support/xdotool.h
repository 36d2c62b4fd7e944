#pragma once

#include <string>

// Runs an xdotool command line (synthetic X input, as a user makes it) and
// answers the first line of its output, or "" when it could not run.
std::string Xdotool(const std::string &arguments);
