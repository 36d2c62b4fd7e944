#include "xdotool.h"

#include <cstdio>

std::string Xdotool(const std::string &arguments)
{
    // Bounded: a search that never matches must not hang the test.
    const std::string command = "timeout 30 xdotool " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return "";
    }
    char line[256] = "";
    if (!std::fgets(line, sizeof(line), pipe)) {
        line[0] = 0;
    }
    pclose(pipe);
    std::string result = line;
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result;
}
