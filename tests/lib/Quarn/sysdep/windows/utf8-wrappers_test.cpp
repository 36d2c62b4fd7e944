// labels: unit
#include "sysdep/windows/utf8-wrappers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <shlobj.h>

#include <quarn/memory.h>

#include "utility/utf16.h"

namespace {

// "caf" + U+00E9, in UTF-8 and UTF-16.
const char kName8[] = "caf\xC3\xA9.txt";
const wchar_t kName16[] = L"caf\u00E9.txt";

// The cleanup goes straight to the wide system calls, so a wrapper that goes wrong cannot also
// spoil the tidying up. A delete of a file that is not there just fails, and the answer is
// ignored.
class Utf8Wrappers : public testing::Test {
  protected:
    void TearDown() override
    {
        DeleteFileW(kName16);
        DeleteFileW(L"moved\u00E9.txt");
        // A null value removes the variable, so no test sees what an earlier one stored.
        SetEnvironmentVariableW(L"ZARVEL_WRAPPER_TEST", nullptr);
    }
};

TEST_F(Utf8Wrappers, NamesBeyondAsciiReachTheSystemAsUtf16)
{
    // The share mode of 0 keeps the file to this handle, which is why it is closed before the
    // rename further down.
    HANDLE file = CreateFileU(kName8, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    // The wide name finds the file the UTF-8 name made.
    EXPECT_NE(GetFileAttributesW(kName16), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesU(kName8), INVALID_FILE_ATTRIBUTES);

    WIN32_FIND_DATAU found;
    // The pattern is plain ASCII, so the accented character in the result can only come from the
    // conversion back from UTF-16. The find data carries both forms, and both are compared.
    HANDLE search = FindFirstFileU("caf*.txt", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, kName8);
    EXPECT_EQ(std::wcscmp(found.cFileNameW, kName16), 0);
    FindClose(search);

    // The old name must be gone after the move, and the delete then succeeds only if the file
    // really sits under the new name.
    ASSERT_TRUE(MoveFileExU(kName8, "moved\xC3\xA9.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetFileAttributesW(kName16), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileU("moved\xC3\xA9.txt"));
}

TEST_F(Utf8Wrappers, ANameThatCannotBeConvertedFailsWithoutCallingTheSystem)
{
    // The wrappers run while this array is being filled; the loop only reports the answers. Each
    // one fails with the value its system call uses: an invalid handle, invalid attributes, FALSE
    // or null. MoveFileExU gets one good name and one null, so a single bad name must be enough to
    // fail.
    const struct {
        const char *what;
        bool failed;
    } cases[] = {
        {"CreateFileU", CreateFileU(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                            == INVALID_HANDLE_VALUE},
        {"GetFileAttributesU", GetFileAttributesU(nullptr) == INVALID_FILE_ATTRIBUTES},
        {"CreateDirectoryU", CreateDirectoryU(nullptr, nullptr) == FALSE},
        {"DeleteFileU", DeleteFileU(nullptr) == FALSE},
        {"LoadLibraryU", LoadLibraryU(nullptr) == nullptr},
        {"MoveFileExU", MoveFileExU("a", nullptr, 0) == FALSE},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.failed) << c.what;
    }
    // The error is cleared first, so the code read back must have been set by this call and not
    // left by one of the calls above.
    SetLastError(0);
    EXPECT_EQ(DeleteFileU(nullptr), FALSE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_OUTOFMEMORY));
}

TEST_F(Utf8Wrappers, ModuleFileNameIsCutLikeTheSystemDoes)
{
    char full[4096];
    // A null module means the running program itself. The answer is the length without the
    // terminator.
    const DWORD len = GetModuleFileNameU(nullptr, full, sizeof(full));
    ASSERT_GT(len, 10u);
    EXPECT_EQ(std::strlen(full), len);

    // Ten bytes hold nine characters and the terminator. A cut path answers the buffer size, 10,
    // and not the length needed. The fill with 'x' shows that the terminator at index 9 was
    // written by the call.
    char small[10];
    std::memset(small, 'x', sizeof(small));
    EXPECT_EQ(GetModuleFileNameU(nullptr, small, sizeof(small)), 10u);
    EXPECT_EQ(small[9], '\0');
    EXPECT_EQ(std::string(small), std::string(full, 9));

    // With no room even for a terminator nothing can be cut to fit, so the call answers 0 and sets
    // an error.
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameU(nullptr, small, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(Utf8Wrappers, EnvironmentValuesAnswerTheirLengthOrTheSizeNeeded)
{
    // "a" + U+00E9 + "b": four bytes of UTF-8, three units of UTF-16.
    ASSERT_TRUE(SetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", "a\xC3\xA9"
                                                               "b"));
    // A value that fits answers its length without the terminator, 4; one that does not fit
    // answers the bytes needed with it, 5. So an answer at or above the size passed means the
    // value was cut. The literals are split after \xA9 because a hex escape would swallow the
    // following b as one more digit.
    const struct {
        DWORD size;
        DWORD answer;
        const char *held;  // null: the buffer is not looked at
    } cases[] = {
        {100, 4, "a\xC3\xA9"
                 "b"},
        {5, 4, "a\xC3\xA9"
               "b"},
        {4, 5, "a\xC3\xA9"},  // too small: whole characters only
        {3, 5, "a"},          // the two bytes of U+00E9 do not fit beside "a"
        {1, 5, ""},
    };
    for (const auto &c : cases) {
        char buffer[100];
        // Without this fill, the row of size 1 could pass on a buffer that was already empty.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(GetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", buffer, c.size), c.answer)
            << "size " << c.size;
        EXPECT_STREQ(buffer, c.held) << "size " << c.size;
    }
    // A size query, and a buffer missing where a size is given.
    EXPECT_EQ(GetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", nullptr, 0), 5u);
    // A null buffer counts as a size query only together with size 0. With size 8 it is refused.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", nullptr, 8), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    ASSERT_TRUE(SetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", nullptr));
    char buffer[16];
    // An answer of 0 alone could also be an empty value; the error code is what says the variable
    // does not exist.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ENVVAR_NOT_FOUND));
}

TEST_F(Utf8Wrappers, EnvironmentBlockHoldsEveryVariableInUtf8)
{
    ASSERT_TRUE(SetEnvironmentVariableU("ZARVEL_WRAPPER_TEST", "\xC3\xA9t\xC3\xA9"));
    char *block = GetEnvironmentStringsU();
    ASSERT_NE(block, nullptr);
    bool found = false;
    int count = 0;
    // The block is a run of terminated "name=value" strings closed by an empty one. Stepping by
    // the length plus one lands on the next string, and the loop ends at the empty string.
    for (const char *s = block; *s; s += std::strlen(s) + 1) {
        count++;
        found = found || std::strcmp(s, "ZARVEL_WRAPPER_TEST=\xC3\xA9t\xC3\xA9") == 0;
    }
    EXPECT_TRUE(found);
    EXPECT_GT(count, 1);
    // The block belongs to the caller until it is handed back through the matching free function.
    EXPECT_EQ(FreeEnvironmentStringsU(block), TRUE);
}

TEST_F(Utf8Wrappers, TempPathAnswersTheSizeNeededWhenItDoesNotFit)
{
    // One UTF-16 unit becomes at most three bytes of UTF-8, hence the factor; the last byte is for
    // the terminator.
    char path[MAX_PATH * 3 + 1];
    const DWORD len = GetTempPathU(sizeof(path), path);
    ASSERT_GT(len, 0u);
    EXPECT_EQ(std::strlen(path), len);
    EXPECT_EQ(path[len - 1], '\\');

    // On failure the answer is len + 1, terminator included, and the buffer is left untouched. A
    // buffer of exactly that size then succeeds and answers len.
    char small[2] = {'x', 'x'};
    EXPECT_EQ(GetTempPathU(sizeof(small), small), len + 1);
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(GetTempPathU(len + 1, path), len);
}

TEST_F(Utf8Wrappers, CurrentDirectoryComesBackAsSet)
{
    char start[MAX_PATH * 3];
    const DWORD len = GetCurrentDirectoryU(sizeof(start), start);
    ASSERT_GT(len, 0u);
    ASSERT_TRUE(CreateDirectoryU("dir\xC3\xA9", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryU("dir\xC3\xA9"));
    char inside[MAX_PATH * 3];
    const DWORD inside_len = GetCurrentDirectoryU(sizeof(inside), inside);
    EXPECT_EQ(std::string(inside, inside_len), std::string(start) + "\\dir\xC3\xA9");
    EXPECT_EQ(GetCurrentDirectoryU(0, nullptr), inside_len + 1);
    // Windows will not remove a directory that is a process's current one, so the test moves back
    // out before the removal.
    ASSERT_TRUE(SetCurrentDirectoryU(start));
    EXPECT_TRUE(RemoveDirectoryU("dir\xC3\xA9"));
}

TEST_F(Utf8Wrappers, FolderPathsAreTheSystemsInUtf8)
{
    const int folders[] = {CSIDL_APPDATA, CSIDL_PERSONAL, CSIDL_WINDOWS};
    for (const int folder : folders) {
        wchar_t path16[MAX_PATH];
        const HRESULT expected = SHGetFolderPathW(nullptr, folder, nullptr, 0, path16);
        char path8[MAX_PATH * 3];
        // The result codes are compared even where the system finds no such folder; the paths are
        // compared only on success, since path16 has no usable content otherwise.
        EXPECT_EQ(SHGetFolderPathU(nullptr, folder, nullptr, 0, path8), expected) << folder;
        if (SUCCEEDED(expected)) {
            char *converted = strdup_16to8(reinterpret_cast<const uint16_t *>(path16));
            EXPECT_STREQ(path8, converted) << folder;
            mem_free(converted);
        }
    }
}

// Handing each message to the default procedure is what lets creation succeed and stores the
// titles the test reads back.
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcU(window, message, wparam, lparam);
}

TEST_F(Utf8Wrappers, WindowClassesByNameAndByAtom)
{
    WNDCLASSEXU wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = "Zarvel\xC3\xA9";
    const ATOM atom = RegisterClassExU(&wc);
    ASSERT_NE(atom, 0);

    // The wide name finds the class the UTF-8 name registered.
    WNDCLASSEXW wide = {};
    wide.cbSize = sizeof(wide);
    EXPECT_TRUE(GetClassInfoExW(wc.hInstance, L"Zarvel\u00E9", &wide));

    // An atom is passed on as it stands, not read as a string.
    HWND by_atom = CreateWindowU(reinterpret_cast<const char *>(static_cast<uintptr_t>(atom)),
                                 "t\xC3\xADtulo", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
    ASSERT_NE(by_atom, nullptr);
    wchar_t title[16];
    GetWindowTextW(by_atom, title, 16);
    EXPECT_EQ(std::wcscmp(title, L"t\u00EDtulo"), 0);
    EXPECT_TRUE(SetWindowTextU(by_atom, "\xC3\xA9"));
    GetWindowTextW(by_atom, title, 16);
    EXPECT_EQ(std::wcscmp(title, L"\u00E9"), 0);
    DestroyWindow(by_atom);

    // A null title must be accepted too. As with the first window, the HWND_MESSAGE parent makes a
    // message-only window that is never shown.
    HWND by_name = CreateWindowU("Zarvel\xC3\xA9", nullptr, 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
    ASSERT_NE(by_name, nullptr);
    DestroyWindow(by_name);
    // A class can be unregistered only when no window of it is left, so both windows are destroyed
    // before this.
    EXPECT_TRUE(UnregisterClassW(L"Zarvel\u00E9", wc.hInstance));
}

}  // namespace
