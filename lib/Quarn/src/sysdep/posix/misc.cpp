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

#include "sysdep/posix/write-all.h"
#include "sysdep/sdl/error-box.h"

extern char **environ;

/*----------------------------- Error state ------------------------------*/

namespace {

// One error for the whole process: the last failure of any thread wins.
// Atomic only so that concurrent failures are not a data race.
std::atomic<int> last_error_code{0};
std::atomic<int> last_errno_value{0};
std::atomic<void (*)(int)> error_hook{nullptr};

void record_error(int code, int errno_value)
{
    last_errno_value.store(errno_value, std::memory_order_relaxed);
    last_error_code.store(code, std::memory_order_relaxed);
    if (void (*hook)(int) = error_hook.load(std::memory_order_acquire)) {
        hook(code);
    }
}

}  // namespace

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
    switch (sys_last_error()) {
    case SYSERR_FILE_NOT_FOUND:
        return "File not found";
    case SYSERR_FILE_ACCESS_DENIED:
        return "Access denied";
    case SYSERR_FILE_ASYNC_ABORTED:
        return "Asynchronous read aborted";
    case SYSERR_FILE_ASYNC_INVALID:
        return "Invalid asynchronous read ID";
    case SYSERR_FILE_ASYNC_FULL:
        return "Asynchronous read table full";
    default:
        break;
    }
    const int value = last_errno_value.load(std::memory_order_relaxed);
    return value ? posix_strerror(value) : "Unknown error";
}

/*---------------------------- Console, errors ---------------------------*/

void sys_console_vprintf(const char *format, va_list args)
{
    va_list measure_args;
    va_copy(measure_args, args);
    const int len = vstrformat(nullptr, 0, format, measure_args);
    va_end(measure_args);

    char *text = static_cast<char *>(mem_alloc(static_cast<int64_t>(len) + 1, 1, MEM_ALLOC_TEMP));
    if (!text) {
        return;
    }
    vstrformat(text, len + 1, format, args);
    posix_write_all(STDOUT_FILENO, text, static_cast<size_t>(len));
    mem_free(text);
}

void sys_display_error(const char *message, va_list args)
{
    char text[1000];
    vstrformat(text, sizeof(text), message, args);
    if (sdl_show_error_box(text)) {
        return;
    }
    const size_t len = std::strlen(text);
    posix_write_all(STDERR_FILENO, text, len);
    if (len == 0 || text[len - 1] != '\n') {
        posix_write_all(STDERR_FILENO, "\n", 1);
    }
}

/*------------------------------- Language -------------------------------*/

namespace {

struct LanguageRow {
    uint16_t id;
    char language[3];
    char dialect[3];
};

// Windows language identifiers with their two-letter codes.  Rows naming a
// sublanguage come first, then primary languages (identifier below 0x400);
// "??" marks a language without a two-letter code.  Linux locale names are
// matched against the codes.
const LanguageRow language_table[] = {
    {0x0000, "en", "US"}, {0x007F, "en", "US"}, {0x1401, "ar", "DZ"}, {0x3C01, "ar", "BH"},
    {0x0C01, "ar", "EG"}, {0x0801, "ar", "IQ"}, {0x2C01, "ar", "JO"}, {0x3401, "ar", "KW"},
    {0x3001, "ar", "LB"}, {0x1001, "ar", "LY"}, {0x1801, "ar", "MA"}, {0x2001, "ar", "OM"},
    {0x4001, "ar", "QA"}, {0x0401, "ar", "SA"}, {0x2801, "ar", "SY"}, {0x1C01, "ar", "TN"},
    {0x3801, "ar", "AE"}, {0x2401, "ar", "YE"}, {0x0845, "bn", "BD"}, {0x0445, "bn", "IN"},
    {0x0C04, "zh", "HK"}, {0x1404, "zh", "MO"}, {0x0804, "zh", "CN"}, {0x1004, "zh", "SG"},
    {0x0404, "zh", "TW"}, {0x0413, "nl", "NL"}, {0x0813, "nl", "BE"}, {0x0C09, "en", "AU"},
    {0x2809, "en", "BZ"}, {0x1009, "en", "CA"}, {0x2409, "en", ""}, {0x1809, "en", "IE"},
    {0x4009, "en", "IN"}, {0x2009, "en", "JM"}, {0x4409, "en", "MY"}, {0x1409, "en", "NZ"},
    {0x3409, "en", "PH"}, {0x4809, "en", "SG"}, {0x1C09, "en", "ZA"}, {0x2C09, "en", "TT"},
    {0x0809, "en", "GB"}, {0x0409, "en", "US"}, {0x3009, "en", "ZW"}, {0x040C, "fr", "FR"},
    {0x080C, "fr", "BE"}, {0x0C0C, "fr", "CA"}, {0x140C, "fr", "LU"}, {0x180C, "fr", "MC"},
    {0x100C, "fr", "CH"}, {0x0407, "de", "DE"}, {0x0C07, "de", "AT"}, {0x1407, "de", "LI"},
    {0x1007, "de", "LU"}, {0x0807, "de", "CH"}, {0x0410, "it", "IT"}, {0x0810, "it", "CH"},
    {0x083E, "ms", "BN"}, {0x043E, "ms", "MY"}, {0x0450, "mn", "MN"}, {0x0850, "mn", "ZH"},
    {0x0414, "nb", "NO"}, {0x0814, "nn", "NO"}, {0x0816, "pt", "PT"}, {0x0416, "pt", "BR"},
    {0x046B, "qu", "BO"}, {0x086B, "qu", "EC"}, {0x0C6B, "qu", "PE"}, {0x243B, "se", "FI"},
    {0x103B, "se", "NO"}, {0x143B, "se", "SE"}, {0x0C3B, "se", "FI"}, {0x043B, "se", "NO"},
    {0x083B, "se", "SE"}, {0x203B, "se", "FI"}, {0x183B, "se", "NO"}, {0x1C3B, "se", "SE"},
    {0x1C1A, "sr", "BA"}, {0x181A, "sr", "BA"}, {0x0C1A, "sr", "RS"}, {0x081A, "sr", "RS"},
    {0x040A, "es", "ES"}, {0x2C0A, "es", "AR"}, {0x400A, "es", "BO"}, {0x340A, "es", "CL"},
    {0x240A, "es", "CO"}, {0x140A, "es", "CR"}, {0x1C0A, "es", "DO"}, {0x300A, "es", "EC"},
    {0x440A, "es", "SV"}, {0x100A, "es", "GT"}, {0x480A, "es", "HN"}, {0x080A, "es", "MX"},
    {0x4C0A, "es", "NI"}, {0x180A, "es", "PA"}, {0x3C0A, "es", "PY"}, {0x280A, "es", "PE"},
    {0x500A, "es", "PR"}, {0x380A, "es", "UY"}, {0x540A, "es", "US"}, {0x200A, "es", "VE"},
    {0x041D, "sv", "SE"}, {0x081D, "sv", "FI"}, {0x0420, "ur", "PK"}, {0x0820, "ur", "IN"},
    {0x0036, "af", ""}, {0x001C, "sq", ""}, {0x0084, "??", ""}, {0x005E, "am", ""},
    {0x0001, "ar", ""}, {0x002B, "hy", ""}, {0x004D, "as", ""}, {0x002C, "az", ""},
    {0x006D, "ba", ""}, {0x002D, "eu", ""}, {0x0023, "be", ""}, {0x0045, "bn", ""},
    {0x007E, "br", ""}, {0x0002, "bg", ""}, {0x0003, "ca", ""}, {0x0004, "zh", ""},
    {0x0083, "co", ""}, {0x001A, "hr", ""}, {0x0005, "cs", ""}, {0x0006, "da", ""},
    {0x008C, "??", ""}, {0x0065, "dv", ""}, {0x0013, "nl", ""}, {0x0009, "en", ""},
    {0x0025, "et", ""}, {0x0038, "fo", ""}, {0x0029, "fa", ""}, {0x0064, "??", ""},
    {0x000B, "fi", ""}, {0x000C, "fr", ""}, {0x0062, "fy", ""}, {0x0056, "gl", ""},
    {0x0037, "ka", ""}, {0x0007, "de", ""}, {0x0008, "el", ""}, {0x006F, "kl", ""},
    {0x0047, "gu", ""}, {0x0068, "ha", ""}, {0x000D, "he", ""}, {0x0039, "hi", ""},
    {0x000E, "hu", ""}, {0x000F, "is", ""}, {0x0070, "ig", ""}, {0x0021, "id", ""},
    {0x005D, "iu", ""}, {0x003C, "ga", ""}, {0x0010, "it", ""}, {0x0011, "ja", ""},
    {0x004B, "kn", ""}, {0x0060, "ks", ""}, {0x003F, "kk", ""}, {0x0053, "km", ""},
    {0x0086, "??", ""}, {0x0087, "rw", ""}, {0x0057, "??", ""}, {0x0012, "ko", ""},
    {0x0040, "ky", ""}, {0x0054, "lo", ""}, {0x0026, "lv", ""}, {0x0027, "lt", ""},
    {0x002E, "??", ""}, {0x006E, "lb", ""}, {0x002F, "mk", ""}, {0x003E, "ms", ""},
    {0x004C, "ml", ""}, {0x003A, "mt", ""}, {0x0058, "??", ""}, {0x0081, "mi", ""},
    {0x007A, "am", ""}, {0x004E, "mr", ""}, {0x007C, "??", ""}, {0x0050, "mn", ""},
    {0x0061, "ne", ""}, {0x0014, "nb", ""}, {0x0082, "oc", ""}, {0x0048, "or", ""},
    {0x0063, "ps", ""}, {0x0015, "pl", ""}, {0x0016, "pt", ""}, {0x0046, "pa", ""},
    {0x006B, "qu", ""}, {0x0018, "ro", ""}, {0x0019, "ru", ""}, {0x003B, "se", ""},
    {0x004F, "sa", ""}, {0x001A, "sr", ""}, {0x0059, "sd", ""}, {0x005B, "si", ""},
    {0x001B, "sk", ""}, {0x0024, "sl", ""}, {0x006C, "st", ""}, {0x000A, "es", ""},
    {0x0041, "sw", ""}, {0x001D, "sv", ""}, {0x005A, "??", ""}, {0x005F, "??", ""},
    {0x0049, "ta", ""}, {0x0044, "tt", ""}, {0x004A, "te", ""}, {0x001E, "th", ""},
    {0x0051, "bo", ""}, {0x0073, "ti", ""}, {0x0032, "tn", ""}, {0x001F, "tr", ""},
    {0x0080, "ug", ""}, {0x0022, "uk", ""}, {0x002E, "??", ""}, {0x0020, "ur", ""},
    {0x0043, "uz", ""}, {0x002A, "vi", ""}, {0x0052, "dy", ""}, {0x0088, "wo", ""},
    {0x0034, "xh", ""}, {0x0085, "??", ""}, {0x0078, "??", ""}, {0x006A, "yo", ""},
    {0x0035, "zu", ""},
};

const char default_locale_file[] = "/etc/default/locale";
std::atomic<const char *> locale_file{default_locale_file};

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
    const size_t name_len = std::strcspn(locale, ".@");
    const size_t language_len = std::strcspn(locale, "_.@");

    if ((name_len == 1 && locale[0] == 'C') || (name_len == 5 && std::strncmp(locale, "POSIX", 5) == 0)) {
        answer_row(language_table[0], true, language_ret, dialect_ret);
        return 1;
    }
    if (language_len != 2) {
        return 0;
    }
    if (name_len == 5 && locale[2] == '_') {
        for (const LanguageRow &row : language_table) {
            if (std::strncmp(row.language, locale, 2) == 0 && std::strncmp(row.dialect, locale + 3, 2) == 0
                && row.dialect[0]) {
                answer_row(row, true, language_ret, dialect_ret);
                return 1;
            }
        }
    }
    for (const LanguageRow &row : language_table) {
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
        if (std::strncmp(p, "export", 6) == 0 && (p[6] == ' ' || p[6] == '\t')) {
            p += 6;
            p += std::strspn(p, " \t");
        }
        if (std::strncmp(p, "LANG=", 5) != 0) {
            continue;
        }
        p += 5;
        size_t len = std::strcspn(p, "\r\n");
        while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t')) {
            len--;
        }
        if (len >= 2 && (p[0] == '"' || p[0] == '\'') && p[len - 1] == p[0]) {
            p++;
            len -= 2;
        }
        std::snprintf(buf, size, "%.*s", static_cast<int>(len), p);
    }
    std::fclose(f);
}

}  // namespace

void posix_set_system_locale_file(const char *path)
{
    locale_file.store(path ? path : default_locale_file);
}

int sys_get_language(int index, char *language_ret, char *dialect_ret)
{
    char locale[256];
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
        waitpid(pid, nullptr, WNOHANG);
    }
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
    if (stat(path, &st) != 0) {
        posix_set_error(0, errno);
        return 0;
    }
    if (path[0] != '-') {
        return run_xdg_open(path);
    }
    // "./-name" names the same file and cannot be taken for an option.
    const size_t len = std::strlen(path);
    char *safe_path = static_cast<char *>(mem_alloc(static_cast<int64_t>(len) + 3, 1, MEM_ALLOC_TEMP));
    if (!safe_path) {
        posix_set_error(SYSERR_OUT_OF_MEMORY, 0);
        return 0;
    }
    std::memcpy(safe_path, "./", 2);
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
    if (strncasecmp(url, "http://", 7) != 0 && strncasecmp(url, "https://", 8) != 0) {
        posix_set_error(SYSERR_INVALID_PARAMETER, 0);
        return 0;
    }
    return run_xdg_open(url);
}

/*--------------------------------- Other --------------------------------*/

int sys_set_performance_level(int level)
{
    if (level < -2) {
        return 0;
    }
    return level == 0 ? 1 : 0;
}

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
    return (static_cast<uint64_t>(now.tv_sec) + epoch_offset) * 10000000ULL
           + static_cast<uint64_t>(now.tv_nsec) / 100;
}
