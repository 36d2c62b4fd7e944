#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The input calls the stand-ins of the menus and the control panels
// received, one line each ("MenuScreen::KeyDown 97"), so routing can be
// checked before those screens exist.
std::vector<std::string> &PendingInputCalls();
// Adds one line: the call's name and its arguments.
void KeepPendingCall(const std::string &call, std::initializer_list<int> args);
