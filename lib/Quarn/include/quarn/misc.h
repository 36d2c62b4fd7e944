#pragma once

// Assorted platform services: console output, error boxes, the system
// language, opening files and web pages, the idle timer, performance level,
// command-line splitting and the internal-test hook.

// Formats with the engine's formatter and writes the bytes unchanged to
// standard output.  Nothing happens for a null format.
void console_printf(const char *format, ...);

// Shows the formatted message to the user as an error.  Nothing happens for a
// null message.
void display_error(const char *message, ...);

// index 0 asks for the user's preferred interface language, 1 for the
// system's.  On success the non-null out-arguments point at static two-letter
// strings (the dialect may be empty, overwritten by the next call) and the
// answer is 1; 0 for another index or a language the engine does not know.
int get_system_language(unsigned int index, const char **language_ret, const char **dialect_ret);

// The usual dialect of the language named by the first two characters of
// language ("pt-BR" -> "PT"); "" when unknown or null.
const char *default_dialect_for_language(const char *language);

// Open a file or a web page with the system's default handler: 1 on success,
// 0 on failure or a null argument.
int open_file(const char *path);
int open_url(const char *url);
int can_open_file(void);
int can_open_url(void);

// Tells the system the display is in use, so screen saver and display sleep
// count from now.
void reset_idle_timer(void);

// Only the normal level (0) is supported: answers 1 for 0, else 0.
int set_performance_level(int level);

// Splits s in place into arguments at spaces, tabs and line breaks, with
// shell-like single and double quotes, backslash escapes and line
// continuations (no expansions).  With insert_dummy an empty argument 0 comes
// first.  On success *argv_ret is a new mem_alloc array ending with a
// null pointer whose strings point into s (free only the array), *argc_ret
// excludes the null, and the answer is 1; 0 on a null argument or out of
// memory.
int split_args(char *s, int insert_dummy, int *argc_ret, char ***argv_ret);

// The engine keeps no log file of its own; this does nothing.
void log_to_file(const char *name);

// Answers 1: this build carries no internal tests.
int run_internal_tests(const char *tests_to_run);
