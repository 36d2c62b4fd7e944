// labels: unit
#include "sysdep/sys-misc.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include <quarn/memory.h>

#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"

namespace {

// By UTF-8 name: the C library would read it in the ANSI code page.
std::string read_file(const char *name)
{
    HANDLE file = CreateFileU(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A marker text makes a comparison with the expected content fail visibly when the file
        // was never created.
        return "(missing)";
    }
    std::string text;
    char buffer[4096];
    DWORD got;
    // End of file is reported as success with zero bytes; without the count check the loop would
    // not end.
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

/*------------------------------ Error state -----------------------------*/

TEST(WindowsErrorState, MapsSystemErrorsToEngineCodes)
{
    const struct {
        DWORD windows_code;
        int code;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, SYSERR_FILE_NOT_FOUND},
        {ERROR_PATH_NOT_FOUND, SYSERR_FILE_NOT_FOUND},
        {ERROR_ACCESS_DENIED, SYSERR_FILE_ACCESS_DENIED},
        {ERROR_INVALID_HANDLE, SYSERR_INVALID_PARAMETER},
        {ERROR_NOT_ENOUGH_MEMORY, SYSERR_OUT_OF_MEMORY},
        {ERROR_OUTOFMEMORY, SYSERR_OUT_OF_MEMORY},
        {ERROR_OPERATION_ABORTED, SYSERR_FILE_ASYNC_ABORTED},
        {ERROR_SHARING_VIOLATION, SYSERR_UNKNOWN_ERROR},
        {ERROR_DISK_FULL, SYSERR_UNKNOWN_ERROR},
    };
    for (const auto &c : cases) {
        // Engine code 0 asks for a code derived from the Windows error. Two different memory
        // errors share one engine code, and errors without a mapping, such as a full disk, become
        // SYSERR_UNKNOWN_ERROR.
        windows_set_error(0, c.windows_code);
        EXPECT_EQ(sys_last_error(), c.code) << "Windows error " << c.windows_code;
    }

    // Without a code of its own the thread's last error is taken.
    SetLastError(ERROR_ACCESS_DENIED);
    windows_set_error(0, 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_ACCESS_DENIED);
    EXPECT_STREQ(sys_last_errstr(), "Access denied");
}

TEST(WindowsErrorState, CodesWithoutATextOfTheirOwnShowTheSystemText)
{
    // A given engine code forgets the system error.
    windows_set_error(0, ERROR_DISK_FULL);
    // SYSERR_BUFFER_OVERFLOW has no text of its own. If the disk error were kept, its system text
    // would show here instead of "Unknown error".
    windows_set_error(SYSERR_BUFFER_OVERFLOW, ERROR_DISK_FULL);
    EXPECT_EQ(sys_last_error(), SYSERR_BUFFER_OVERFLOW);
    EXPECT_STREQ(sys_last_errstr(), "Unknown error");

    windows_set_error(0, ERROR_INVALID_HANDLE);
    EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER);
    // Here the engine code was derived, so the Windows error is kept and supplies the text that
    // SYSERR_INVALID_PARAMETER lacks.
    EXPECT_STREQ(sys_last_errstr(), windows_strerror(ERROR_INVALID_HANDLE));

    windows_set_error(SYSERR_FILE_ASYNC_FULL, 0);
    EXPECT_STREQ(sys_last_errstr(), "Asynchronous read table full");
}

TEST(WindowsErrorState, ErrorTextsCarryTheCodeAndNoLineBreak)
{
    // A marker value: fetching a message must leave the thread's last error as the caller had it.
    SetLastError(ERROR_SHARING_VIOLATION);
    const std::string text = windows_strerror(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    // Longer than the prefix alone, so a message really follows the code.
    ASSERT_GT(text.size(), std::strlen("00000002: "));
    EXPECT_EQ(text.compare(0, 10, "00000002: "), 0) << text;
    // System messages normally end in a line break, which has to be cut off for the text to fit in
    // one line.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;

    // A code the system has no message for.
    EXPECT_STREQ(windows_strerror(0x2FFFFFFE), "2FFFFFFE");
}

/*------------------------------ Environment -----------------------------*/

TEST(WindowsGetenv, TellsUnsetFromEmpty)
{
    // The two bytes C3 A9 are one accented letter in UTF-8; getting them back shows that neither
    // direction goes through the ANSI code page.
    ASSERT_TRUE(SetEnvironmentVariableU("ZARVEL_GETENV_TEST", "v\xC3\xA9"));
    char *value = windows_getenv("ZARVEL_GETENV_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "v\xC3\xA9");
    mem_free(value);

    // A variable set to nothing still gives an allocated string, which the caller must free; only
    // an unset one gives null.
    ASSERT_TRUE(SetEnvironmentVariableU("ZARVEL_GETENV_TEST", ""));
    value = windows_getenv("ZARVEL_GETENV_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "");
    mem_free(value);

    ASSERT_TRUE(SetEnvironmentVariableU("ZARVEL_GETENV_TEST", nullptr));
    EXPECT_EQ(windows_getenv("ZARVEL_GETENV_TEST"), nullptr);
    EXPECT_EQ(windows_getenv(nullptr), nullptr);
}

/*------------------------------- Versions -------------------------------*/

TEST(WindowsVersion, ManifestLetsTheProgramSeeWindows10)
{
    // The major version is in the high byte and the minor in the low one, so 0x0A00 is 10.0.
    // Without a manifest that names Windows 10, the system reports an older version to the
    // program.
    EXPECT_EQ(windows_version(), 0x0A00);
    const struct {
        int version;
        int at_least;
    } cases[] = {{0x0500, 1}, {0x0601, 1}, {0x0603, 1}, {0x0A00, 1}, {0x0A01, 0}, {0x0B00, 0}};
    // The comparison includes equality: 0x0A00 passes, while 0x0A01 is already too new.
    for (const auto &c : cases) {
        EXPECT_EQ(windows_version_is_at_least(c.version), c.at_least) << std::hex << c.version;
    }
}

/*------------------------------- Language -------------------------------*/

TEST(WindowsLanguage, IdentifiersFindTheirRowOrTheirPrimaryLanguage)
{
    // The low ten bits of an identifier are the primary language and the upper six the dialect.
    // 0x1C07 has no row, so 0x1C07 & 0x3FF = 0x0007 gives "de" without a dialect; 0x7FFE reduces
    // to 0x03FE, which has no row either.
    const struct {
        unsigned int id;
        int found;
        const char *language, *dialect;
    } cases[] = {
        {0x0C07, 1, "de", "AT"}, {0x0407, 1, "de", "DE"},
        {0x1C07, 1, "de", ""},   // not listed: the primary row 0x0007
        {0x2409, 1, "en", ""},   {0x0416, 1, "pt", "BR"},
        {0x0000, 1, "en", "US"}, {0x0084, 1, "??", ""},
        {0x03FE, 0, "", ""},     {0x7FFE, 0, "", ""},
    };
    for (const auto &c : cases) {
        // Two letters and the terminator. They start empty so that an identifier that is not found
        // can be compared with "" as well.
        char language[3] = "", dialect[3] = "";
        EXPECT_EQ(windows_language_from_id(c.id, language, dialect), c.found) << std::hex << c.id;
        EXPECT_STREQ(language, c.language) << std::hex << c.id;
        EXPECT_STREQ(dialect, c.dialect) << std::hex << c.id;
    }
    char language[3], dialect[3];
    EXPECT_EQ(sys_get_language(2, language, dialect), 0);
    EXPECT_EQ(sys_get_language(-1, language, dialect), 0);
}

/*------------------------- Opening files and URLs -----------------------*/

TEST(WindowsOpen, OnlyWebAddressesAndExistingFilesGoToTheShell)
{
    // A null argument is answered with 1, unlike an empty string, which is refused with 0 further
    // down.
    EXPECT_EQ(sys_open_url(nullptr), 1);
    EXPECT_EQ(sys_open_file(nullptr), 1);

    const struct {
        const char *url;
    } refused_urls[] = {{"file:///C:/windows/notepad.exe"}, {"C:\\windows\\notepad.exe"},
                        {"notepad"}, {""}, {"httpx://example.com"}, {"mailto:a@example.com"}};
    for (const auto &c : refused_urls) {
        // Overwrites the code left by the previous address, so the check after the call does not
        // simply see the last round's error.
        windows_set_error(0, 0);
        EXPECT_EQ(sys_open_url(c.url), 0) << c.url;
        EXPECT_EQ(sys_last_error(), SYSERR_INVALID_PARAMETER) << c.url;
    }

    EXPECT_EQ(sys_open_file(""), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_NOT_FOUND);
    EXPECT_EQ(sys_open_file("missing\xC3\xA9.txt"), 0);
    EXPECT_EQ(sys_last_error(), SYSERR_FILE_NOT_FOUND);
}

/*------------------------------ Error boxes -----------------------------*/

void display_error(const char *message, ...)
{
    va_list args;
    va_start(args, message);
    sys_display_error(message, args);
    va_end(args);
}

TEST(WindowsDisplayError, UnderCiGoesToStandardErrorCaptionFirst)
{
    ASSERT_TRUE(SetEnvironmentVariableU("CI", "1"));
    // The handle is made inheritable, and the null descriptor gives the file default security.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE file = CreateFileU("stderr.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    display_error("Cannot open %s (%d)", "caf\xC3\xA9", 3);
    // The old handle goes back before the file is closed, so standard error never refers to a
    // closed handle.
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(file);
    EXPECT_EQ(read_file("stderr.txt"), "Error: Cannot open caf\xC3\xA9 (3)\r\n");
}

/*------------------------------- Log files ------------------------------*/

TEST(WindowsLog, LineFeedsBecomeCrLf)
{
    void *log = sys_log_open("engine\xC3\xA9.log");
    ASSERT_NE(log, nullptr);
    sys_log_write(log, "first\n", 6);
    // Ten bytes with two line feeds in one write: each of them gets its own carriage return, not
    // just the last.
    sys_log_write(log, "two\nlines\n", 10);
    // The length decides, not the text: zero bytes add nothing to the file.
    sys_log_write(log, "ignored\n", 0);
    sys_log_close(log);
    EXPECT_EQ(read_file("engine\xC3\xA9.log"), "first\r\ntwo\r\nlines\r\n");
    DeleteFileU("engine\xC3\xA9.log");

    // Windows limits a single file name to 255 characters on its usual file systems, so this open
    // fails and must give null.
    const std::string long_name(1000, 'a');
    EXPECT_EQ(sys_log_open(long_name.c_str()), nullptr);
    EXPECT_EQ(sys_log_open(nullptr), nullptr);
}

/*--------------------------- Executable folder --------------------------*/

TEST(WindowsExecutableDir, EverythingBeforeTheLastBackslash)
{
    const struct {
        const char *path, *dir;
    } cases[] = {
        {"D:\\Games\\x.exe", "D:\\Games"},
        {"D:\\x.exe", "D:"},
        {"C:\\a\\b\\c\\z.exe", "C:\\a\\b\\c"},
        {"x.exe", "."},
        {"\\x.exe", "."},   // the only backslash at the start
        {"", "."},
        {nullptr, "."},
    };
    for (const auto &c : cases) {
        windows_set_executable_dir(c.path);
        EXPECT_STREQ(windows_executable_dir(), c.dir) << (c.path ? c.path : "(null)");
    }
    windows_set_executable_dir("D:\\Games\\x.exe");
    char prefix[32];
    // "D:\Games" has 8 characters and the added slash makes 9; the terminator is not counted.
    EXPECT_EQ(sys_get_resource_path_prefix(prefix, sizeof(prefix)), 9);
    EXPECT_STREQ(prefix, "D:\\Games/");
    // Puts the folder back to ".", so that later tests do not see this path.
    windows_set_executable_dir(nullptr);
}

}  // namespace
