// Front end of the assorted platform services: argument checks, the static
// answers of get_system_language, the dialect table and command-line
// splitting.  The platform work happens in the sys_ layer.

#include <quarn/misc.h>

#include <cstdarg>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/sys-misc.h"

void console_printf(const char *format, ...)
{
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    sys_console_vprintf(format, args);
    va_end(args);
}

void display_error(const char *message, ...)
{
    if (!message) {
        return;
    }
    va_list args;
    va_start(args, message);
    sys_display_error(message, args);
    va_end(args);
}

int get_system_language(unsigned int index, const char **language_ret, const char **dialect_ret)
{
    static char language[3];
    static char dialect[3];
    if (index > 1 || !sys_get_language(static_cast<int>(index), language, dialect)) {
        return 0;
    }
    if (language_ret) {
        *language_ret = language;
    }
    if (dialect_ret) {
        *dialect_ret = dialect;
    }
    return 1;
}

namespace {

struct DefaultDialect {
    char language[3];
    char dialect[3];
};

const DefaultDialect default_dialects[] = {
    {"xx", "XX"}, {"af", "ZA"}, {"am", "ET"}, {"an", "ES"}, {"be", "BY"}, {"bg", "BG"},
    {"bn", "BD"}, {"br", "FR"}, {"bs", "BA"}, {"ca", "ES"}, {"cs", "CZ"}, {"cv", "RU"},
    {"cy", "GB"}, {"da", "DK"}, {"de", "DE"}, {"dv", "MV"}, {"dz", "BT"}, {"el", "GR"},
    {"en", "US"}, {"es", "ES"}, {"et", "EE"}, {"eu", "ES"}, {"fa", "IR"}, {"ff", "SN"},
    {"fi", "FI"}, {"fo", "FO"}, {"fr", "FR"}, {"ga", "IE"}, {"gd", "GB"}, {"gl", "ES"},
    {"gv", "GB"}, {"ha", "NG"}, {"he", "IL"}, {"hi", "IN"}, {"hr", "HR"}, {"ht", "HT"},
    {"hu", "HU"}, {"hy", "AM"}, {"id", "ID"}, {"ig", "NG"}, {"ik", "CA"}, {"is", "IS"},
    {"it", "IT"}, {"iu", "CA"}, {"iw", "IL"}, {"ja", "JP"}, {"ka", "GE"}, {"kk", "KZ"},
    {"kl", "GL"}, {"km", "KH"}, {"kn", "IN"}, {"ko", "KR"}, {"ks", "IN"}, {"ku", "TR"},
    {"kw", "GB"}, {"ky", "KG"}, {"lb", "LU"}, {"lg", "UG"}, {"lo", "LA"}, {"lt", "LT"},
    {"lv", "LV"}, {"mg", "MG"}, {"mi", "NZ"}, {"mk", "MK"}, {"ml", "IN"}, {"mn", "MN"},
    {"mr", "IN"}, {"ms", "MY"}, {"mt", "MT"}, {"my", "MM"}, {"nb", "NO"}, {"ne", "NP"},
    {"nl", "NL"}, {"nn", "NO"}, {"nr", "ZA"}, {"oc", "FR"}, {"or", "IN"}, {"os", "RU"},
    {"pa", "PK"}, {"pl", "PL"}, {"ps", "AF"}, {"pt", "PT"}, {"ro", "RO"}, {"ru", "RU"},
    {"rw", "RW"}, {"sa", "IN"}, {"sc", "IT"}, {"sd", "IN"}, {"se", "NO"}, {"si", "LK"},
    {"sk", "SK"}, {"sl", "SI"}, {"sq", "AL"}, {"sr", "RS"}, {"ss", "ZA"}, {"st", "ZA"},
    {"sv", "SE"}, {"ta", "IN"}, {"te", "IN"}, {"tg", "TJ"}, {"th", "TH"}, {"tk", "TM"},
    {"tl", "PH"}, {"tn", "ZA"}, {"tr", "TR"}, {"ts", "ZA"}, {"tt", "RU"}, {"ug", "CN"},
    {"uk", "UA"}, {"ur", "PK"}, {"uz", "UZ"}, {"ve", "ZA"}, {"vi", "VN"}, {"wa", "BE"},
    {"wo", "SN"}, {"xh", "ZA"}, {"yi", "US"}, {"yo", "NG"}, {"zh", "CN"},
};

}  // namespace

const char *default_dialect_for_language(const char *language)
{
    if (!language) {
        return "";
    }
    for (const DefaultDialect &row : default_dialects) {
        if (std::strncmp(language, row.language, 2) == 0) {
            return row.dialect;
        }
    }
    return "";
}

int open_file(const char *path)
{
    return path ? sys_open_file(path) : 0;
}

int open_url(const char *url)
{
    return url ? sys_open_url(url) : 0;
}

int can_open_file(void)
{
    return sys_open_file(nullptr);
}

int can_open_url(void)
{
    return sys_open_url(nullptr);
}

void reset_idle_timer(void)
{
    sys_reset_idle_timer();
}

int set_performance_level(int level)
{
    return sys_set_performance_level(level);
}

/*------------------------------ split_args ------------------------------*/

namespace {

bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One pass over s.  Without argv it only counts the arguments and leaves s
// alone; with argv it edits s in place (the write position never passes the
// read position) and stores a pointer to each argument.
int scan_args(char *s, char **argv)
{
    const bool edit = argv != nullptr;
    char *in = s;
    char *out = s;
    int count = 0;

    for (;;) {
        // A line continuation between arguments is part of the gap, not the
        // start of an empty argument.
        for (;;) {
            if (is_separator(*in)) {
                in++;
            } else if (in[0] == '\\' && in[1] == '\n') {
                in += 2;
            } else if (in[0] == '\\' && in[1] == '\r' && in[2] == '\n') {
                in += 3;
            } else {
                break;
            }
        }
        if (!*in) {
            break;
        }
        out = in;
        if (edit) {
            argv[count] = out;
        }
        count++;

        auto put = [&](char c) {
            if (edit) {
                *out = c;
            }
            out++;
        };

        while (*in && !is_separator(*in)) {
            const char c = *in++;
            if (c == '\'') {
                while (*in && *in != '\'') {
                    put(*in++);
                }
                if (*in) {
                    in++;
                }
            } else if (c == '"') {
                while (*in && *in != '"') {
                    if (*in == '\\' && (in[1] == '$' || in[1] == '`' || in[1] == '"'
                                        || in[1] == '\r' || in[1] == '\n')) {
                        in++;
                    }
                    put(*in++);
                }
                if (*in) {
                    in++;
                }
            } else if (c == '\\') {
                if (in[0] == '\n') {
                    in++;
                } else if (in[0] == '\r' && in[1] == '\n') {
                    in += 2;
                } else if (*in) {
                    put(*in++);
                }
            } else {
                put(c);
            }
        }

        // The separator (or the terminator) that ended the argument lies at
        // or after the write position, so nothing unread is overwritten.
        const bool at_end = !*in;
        if (edit) {
            *out = '\0';
        }
        if (at_end) {
            break;
        }
        in++;
    }
    return count;
}

}  // namespace

int split_args(char *s, int insert_dummy, int *argc_ret, char ***argv_ret)
{
    if (!s || !argc_ret || !argv_ret) {
        return 0;
    }

    const int dummy = insert_dummy ? 1 : 0;
    const int count = dummy + scan_args(s, nullptr);
    char **argv = static_cast<char **>(
        mem_alloc(static_cast<int64_t>(sizeof(char *)) * (count + 1), alignof(char *), 0));
    if (!argv) {
        return 0;
    }

    // The dummy points at the string's own terminator, which editing never
    // moves, so every pointer in the array lies inside s.
    char *const end = s + std::strlen(s);
    scan_args(s, argv + dummy);
    if (dummy) {
        argv[0] = end;
    }
    argv[count] = nullptr;
    *argc_ret = count;
    *argv_ret = argv;
    return 1;
}
