#pragma once

// A platform input layer with a full keyboard and a mouse, for tests that
// need the front end's key state (the shift key, keyboard presence) without
// a window.  Keys pressed here reach the front end at once.

namespace held_keys {

// Installs the layer and starts the input front end; false when it fails.
bool start();
// Stops the front end and restores the platform's own layer.
void stop();
// Presses or releases an engine key (KEY_LEFTSHIFT, ...).
void set(int key, bool down);

}  // namespace held_keys
