// Linux side of the assorted platform services and the engine error state.

#include "sysdep/sys-misc.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include "sysdep/misc/console.h"
#include "sysdep/misc/language-table.h"
#include "sysdep/misc/syserr-text.h"
#include "sysdep/posix/write-all.h"
#include "sysdep/sdl/error-box.h"

extern char **environ;

/*----------------------------- Error state ------------------------------*/

namespace {

// One error for the whole process: the last failure of any thread wins.
// Atomic only so that concurrent failures are not a data race.
std::atomic<int> last_error_code{0};
// The errno behind last_error_code, or 0 when the code was given directly. It supplies the message
// text for codes without a fixed one.
std::atomic<int> last_errno_value{0};
std::atomic<void (*)(int)> error_hook{nullptr};

void record_error(int code, int errno_value)
{
    last_errno_value.store(errno_value, std::memory_order_relaxed);
    last_error_code.store(code, std::memory_order_relaxed);
    // Called on the failing thread after both stores, so the hook can already read the new error.
    // The acquire pairs with the release in posix_test_set_error_hook, which makes whatever was
    // written before installing the hook visible here.
    if (void (*hook)(int) = error_hook.load(std::memory_order_acquire)) {
        hook(code);
    }
}

}  // namespace

// A nonzero code is recorded as it is and errno_value is dropped. With code 0 the errno is
// translated, taken from errno itself when errno_value is 0 too. So (0, ENOTDIR) records
// SYSERR_FILE_NOT_FOUND and keeps ENOTDIR beside it.
void posix_set_error(int code, int errno_value)
{
    if (code) {
        record_error(code, 0);
        return;
    }
    const int value = errno_value ? errno_value : errno;
    switch (value) {
    case ENOENT:
    case ENOTDIR:
        code = SYSERR_FILE_NOT_FOUND;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        code = SYSERR_FILE_ACCESS_DENIED;
        break;
    case EBADF:
    case EINVAL:
        code = SYSERR_INVALID_PARAMETER;
        break;
    case ENOMEM:
        code = SYSERR_OUT_OF_MEMORY;
        break;
    case ECANCELED:
        code = SYSERR_FILE_ASYNC_ABORTED;
        break;
    default:
        code = SYSERR_UNKNOWN_ERROR;
        break;
    }
    record_error(code, value);
}

void posix_test_set_error_hook(void (*hook)(int code))
{
    error_hook.store(hook, std::memory_order_release);
}

int sys_last_error(void)
{
    return last_error_code.load(std::memory_order_relaxed);
}

const char *sys_last_errstr(void)
{
    // Codes with a fixed text ignore the errno; for the others the system's own message says more
    // than the code could.
    if (const char *text = syserr_fixed_text(sys_last_error())) {
        return text;
    }
    const int value = last_errno_value.load(std::memory_order_relaxed);
    return value ? posix_strerror(value) : "Unknown error";
}

/*---------------------------- Console, errors ---------------------------*/

void sys_console_write(const char *text, size_t len)
{
    posix_write_all(STDOUT_FILENO, text, len);
}

void sys_display_error(const char *message, va_list args)
{
    char text[1000];
    vstrformat(text, sizeof(text), message, args);
    // The message goes to standard error only when the box reports that it was not shown.
    if (sdl_show_error_box(text)) {
        return;
    }
    const size_t len = std::strlen(text);
    posix_write_all(STDERR_FILENO, text, len);
    // Ends the line unless the message already did, so later output starts on a fresh one.
    if (len == 0 || text[len - 1] != '\n') {
        posix_write_all(STDERR_FILENO, "\n", 1);
    }
}

/*------------------------------- Language -------------------------------*/

namespace {

const char default_locale_file[] = "/etc/default/locale";
std::atomic<const char *> locale_file{default_locale_file};

// Copies two letters and a terminator for each part, so both of the caller's buffers must hold at
// least three bytes.
void answer_row(const LanguageRow &row, bool with_dialect, char *language_ret, char *dialect_ret)
{
    std::memcpy(language_ret, row.language, 3);
    if (with_dialect) {
        std::memcpy(dialect_ret, row.dialect, 3);
    } else {
        dialect_ret[0] = '\0';
    }
}

// Looks up a locale name of the form ll[_CC][.codeset][@modifier].
int language_from_locale(const char *locale, char *language_ret, char *dialect_ret)
{
    // For "de_AT.UTF-8@euro" name_len is 5, covering "de_AT", and language_len is 2, covering
    // "de". Codeset and modifier play no part in the lookup.
    const size_t name_len = std::strcspn(locale, ".@");
    const size_t language_len = std::strcspn(locale, "_.@");

    // Both names of the C locale answer the table's first row, so that row must stay the default
    // language.
    if ((name_len == 1 && locale[0] == 'C') || (name_len == 5 && std::strncmp(locale, "POSIX", 5) == 0)) {
        answer_row(language_table[0], true, language_ret, dialect_ret);
        return 1;
    }
    // Only two-letter languages can match; a name such as "ast_ES" has a language_len of 3 and
    // fails here.
    if (language_len != 2) {
        return 0;
    }
    if (name_len == 5 && locale[2] == '_') {
        for (int i = 0; i < language_table_size; i++) {
            const LanguageRow &row = language_table[i];
            if (std::strncmp(row.language, locale, 2) == 0 && std::strncmp(row.dialect, locale + 3, 2) == 0
                && row.dialect[0]) {
                answer_row(row, true, language_ret, dialect_ret);
                return 1;
            }
        }
    }
    // When language and region have no row together, the language alone is tried among the rows
    // with an id below 0x400, and the dialect comes back empty.
    for (int i = 0; i < language_table_size; i++) {
        const LanguageRow &row = language_table[i];
        if (row.id < 0x400 && std::strncmp(row.language, locale, 2) == 0) {
            answer_row(row, false, language_ret, dialect_ret);
            return 1;
        }
    }
    return 0;
}

// The first entry of LANGUAGE, else LC_ALL, LC_MESSAGES or LANG: the first
// that is not empty.  Copies into buf; "" when none is set.
void user_locale(char *buf, size_t size)
{
    buf[0] = '\0';
    const char *language = std::getenv("LANGUAGE");
    // LANGUAGE is a list: "de:en" gives "de". A list that begins with a colon has an empty first
    // entry and falls through to the other variables.
    if (language && *language && *language != ':') {
        const size_t len = std::strcspn(language, ":");
        std::snprintf(buf, size, "%.*s", static_cast<int>(len), language);
        return;
    }
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value) {
            std::snprintf(buf, size, "%s", value);
            return;
        }
    }
}

// The value of the last LANG= line of the system's locale file, with shell
// quotes removed; "" when there is none.
void system_locale(char *buf, size_t size)
{
    buf[0] = '\0';
    FILE *f = std::fopen(locale_file.load(), "re");
    if (!f) {
        return;
    }
    char line[1000];
    while (std::fgets(line, sizeof(line), f)) {
        char *p = line + std::strspn(line, " \t");
        // Accepts "export LANG=..." as well. The blank after the word is required, so a longer
        // name that merely begins with it is not cut.
        if (std::strncmp(p, "export", 6) == 0 && (p[6] == ' ' || p[6] == '\t')) {
            p += 6;
            p += std::strspn(p, " \t");
        }
        // The equals sign is part of the comparison, so LANGUAGE= lines are passed over.
        if (std::strncmp(p, "LANG=", 5) != 0) {
            continue;
        }
        p += 5;
        size_t len = std::strcspn(p, "\r\n");
        // Trailing blanks go first, because the quote test below looks at the last character.
        while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t')) {
            len--;
        }
        // Only a matching pair is removed: "de_DE" in double quotes has len 7 and becomes the 5
        // characters inside. The minimum of 2 keeps a lone quote from counting as both ends.
        if (len >= 2 && (p[0] == '"' || p[0] == '\'') && p[len - 1] == p[0]) {
            p++;
            len -= 2;
        }
        // No break here, so a later LANG= line replaces this one, even with an empty value.
        std::snprintf(buf, size, "%.*s", static_cast<int>(len), p);
    }
    std::fclose(f);
}

}  // namespace

void posix_set_system_locale_file(const char *path)
{
    // Only the pointer is kept, so the string must outlive its use here. Null brings back the
    // default file.
    locale_file.store(path ? path : default_locale_file);
}

int sys_get_language(int index, char *language_ret, char *dialect_ret)
{
    char locale[256];
    // Index 0 is the user's choice and 1 the system's; other values answer 0, as does a locale the
    // table does not know.
    if (index == 0) {
        user_locale(locale, sizeof(locale));
    } else if (index == 1) {
        system_locale(locale, sizeof(locale));
    } else {
        return 0;
    }
    // Without any setting the C locale is in force.
    return language_from_locale(*locale ? locale : "C", language_ret, dialect_ret);
}

/*------------------------- Opening files and URLs -----------------------*/

namespace {

// Waits until the child exits and so clears its process entry. The argument is the process id
// itself, cast to a pointer, so there is nothing to free.
void *reap_child(void *arg)
{
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(arg));
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// Runs xdg-open on target without a shell.  xdg-open may not return until
// the handler exits, so the child is reaped by a detached thread.
int run_xdg_open(const char *target)
{
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return 0;
    }
    // The child starts with no signals blocked and with SIGPIPE at its default, since a blocked or
    // ignored signal would otherwise carry over into the new program. The mask is stored while the
    // set is still empty; adding SIGPIPE before that call would block it.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(target), nullptr};
    pid_t pid;
    const int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawnp answers the error number itself and need not set errno, so rc is what gets
        // translated.
        posix_set_error(0, rc);
        return 0;
    }

    pthread_attr_t thread_attr;
    pthread_t thread;
    bool reaping = false;
    if (pthread_attr_init(&thread_attr) == 0) {
        pthread_attr_setdetachstate(&thread_attr, PTHREAD_CREATE_DETACHED);
        reaping = pthread_create(&thread, &thread_attr, reap_child,
                                 reinterpret_cast<void *>(static_cast<intptr_t>(pid)))
                  == 0;
        pthread_attr_destroy(&thread_attr);
    }
    if (!reaping) {
        // Without a thread, one look that does not block must do, so that the caller is not held
        // up until the child exits.
        waitpid(pid, nullptr, WNOHANG);
    }
    // Means that the child was started; its exit status is not looked at.
    return 1;
}

}  // namespace

int sys_open_file(const char *path)
{
    if (!path) {
        return 1;
    }
    struct stat st;
    if (!*path) {
        posix_set_error(SYSERR_FILE_NOT_FOUND, 0);
        return 0;
    }
    // A missing file has to be caught here, because a failure inside xdg-open would go unnoticed.
    if (stat(path, &st) != 0) {
        posix_set_error(0, errno);
        return 0;
    }
    if (path[0] != '-') {
        return run_xdg_open(path);
    }
    // "./-name" names the same file and cannot be taken for an option.
    const size_t len = std::strlen(path);
    // Three bytes more than the name: two for "./" and one for the terminator. "-a" needs 5.
    char *safe_path = static_cast<char *>(mem_alloc(static_cast<int64_t>(len) + 3, 1, MEM_ALLOC_TEMP));
    if (!safe_path) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return 0;
    }
    std::memcpy(safe_path, "./", 2);
    // The extra byte copies the terminator along.
    std::memcpy(safe_path + 2, path, len + 1);
    const int result = run_xdg_open(safe_path);
    mem_free(safe_path);
    return result;
}

int sys_open_url(const char *url)
{
    if (!url) {
        return 1;
    }
    // Lets only web addresses through, in upper or lower case. The required prefix also means that
    // the argument cannot begin with a dash and be read as an option.
    if (strncasecmp(url, "http://", 7) != 0 && strncasecmp(url, "https://", 8) != 0) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return run_xdg_open(url);
}

/*--------------------------------- Other --------------------------------*/

int sys_get_resource_path_prefix(char *prefix_buf, int bufsize)
{
    return strformat(prefix_buf, bufsize, "%s/", posix_executable_dir());
}

uint64_t sys_random_seed(void)
{
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr uint64_t epoch_offset = 11644473600ULL;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Counts steps of 100 nanoseconds. One second and 250 nanoseconds after the start of 1970
    // gives 11644473601 * 10000000 + 2. The nanosecond part stays below 10000000, so it never runs
    // into the seconds.
    return (static_cast<uint64_t>(now.tv_sec) + epoch_offset) * 10000000ULL
           + static_cast<uint64_t>(now.tv_nsec) / 100;
}
