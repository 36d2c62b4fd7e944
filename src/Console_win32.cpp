// With logging off, standard output and error go to the console device.
#include "Console.h"

#include <cstdio>

void ReopenStandardStreamsOnConsole()
{
    // A program without a console just loses the text: freopen's failure
    // leaves nothing to report to.
    if (!std::freopen("CON", "w", stdout)) return;
    std::freopen("CON", "w", stderr);
}
