#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The input calls the title screen's stand-in received, one line each
// ("MainMenu::MouseClick 10 20"), so routing can be checked before that
// screen exists.
std::vector<std::string> &PendingInputCalls();
// Adds one line: the call's name and its arguments.
void KeepPendingCall(const std::string &call, std::initializer_list<int> args);
