#pragma once

// Tests over the package the build made (found through ZARVEL_DAT): the
// engine layers it needs, opened as the game's resources, and the blueprint
// documents read afresh from it.

#include <string>

namespace real_package {

// Starts the thread, file and resource layers and opens the package; false
// with the reason when it is missing or cannot be opened.
bool open(std::string *error);
// Empties the blueprint manager and reads every blueprint document.
void load_blueprints();
// Empties the animation table and reads both animation documents.
void load_animations();
// Closes the package and stops the layers `open` started.
void close();

}  // namespace real_package
