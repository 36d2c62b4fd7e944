#pragma once

// Tests over the package the build made (found through ZARVEL_DAT): the
// engine layers it needs, opened as the game's resources, and the blueprint
// documents read afresh from it.

#include <string>

class ResourceControl;

namespace real_package {

// Starts the thread, file and resource layers and opens the package; false
// with the reason when it is missing or cannot be opened.
bool open(std::string *error);
// The same over a thread layer the caller started (an offscreen display
// starts it): only the file and resource layers and the package.
bool open_package(std::string *error);
// Empties the blueprint manager and reads every blueprint document.
void load_blueprints();
// Empties the animation table and reads both animation documents.
void load_animations();
// Forgets what the package's tables put in the game's process-wide state:
// blueprints, animations, texts, power managers, ship tables, and the
// random source's test state.
void forget_game_tables();
// Forgets what a run's shared tables hold between runs: the events and their
// text pools, the blueprints (with the crew names handed out), the
// animations and the texts.
void forget_run_tables();
// Loads the face `name` from the package `rc` has opened, as the preload
// does; false if the package has no such file.
bool preload_font(ResourceControl &rc, const char *name);
// Loads every Latin face the package holds into `rc`, which has opened the
// package; images load later, as drawing asks for them.
void preload_latin_fonts(ResourceControl &rc);
// Closes the package and stops the layers `open` started.
void close();
// Closes what `open_package` opened, leaving the thread layer.
void close_package();

}  // namespace real_package
