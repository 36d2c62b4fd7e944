// The streams stay where the shell sent them: a terminal or a file the
// player chose.
#include "Console.h"

void ReopenStandardStreamsOnConsole() {}
