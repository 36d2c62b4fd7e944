#pragma once

// Where the program's standard output and error go when the player turned
// logging off: the console device on Windows; on POSIX they stay where the
// user sent them.
void ReopenStandardStreamsOnConsole();
