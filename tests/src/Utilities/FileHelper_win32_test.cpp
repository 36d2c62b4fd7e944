// labels: unit windows wine_profile
// FileHelper on Windows: the user folder in Documents, and files whose paths
// leave the ANSI code page.
#include "Utilities/FileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "portable.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_bytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read as text: the log is written as text, its line breaks as CR LF.
std::string read_log()
{
    std::ifstream in("Zarvel.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path documents()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return fs::path(folder);
}

TEST(FileHelperWin32, UserFolderIsMyGamesInDocuments)
{
    const fs::path docs = documents();
    ASSERT_FALSE(docs.empty());
    std::error_code ec;
    fs::remove_all(docs / "My Games", ec);

    EXPECT_EQ(FileHelper::getUserFolder(), portable::utf8(docs) + "\\My Games\\Velorith\\");
    EXPECT_TRUE(fs::is_directory(docs / "My Games"));
    EXPECT_FALSE(fs::exists(docs / "My Games" / "Velorith"));
    FileHelper::initFileHelper();
    EXPECT_TRUE(fs::is_directory(docs / "My Games" / "Velorith"));
    EXPECT_EQ(FileHelper::getSaveFile(), FileHelper::getUserFolder() + "continue.sav");
    fs::remove_all(docs / "My Games", ec);
}

// Every byte lands as written in a folder whose name is not ASCII, and the
// file operations reach the same files.
TEST(FileHelperWin32, BinaryFilesInAFolderWithAnAccent)
{
    const fs::path folder = fs::current_path() / u8"sauvegardes-é";
    fs::create_directories(folder);
    const std::string path = portable::utf8(folder / u8"partie-ü.sav");

    const int out = FileHelper::createBinaryFile(path);
    ASSERT_EQ(out, FileHelper::MAGIC_FD) << read_log();
    EXPECT_TRUE(FileHelper::writeInt(out, 1));
    EXPECT_TRUE(FileHelper::writeString(out, "ab"));
    EXPECT_TRUE(FileHelper::writeFloat(out, 1.2345f));
    EXPECT_EQ(FileHelper::fileLength(out), 14);
    EXPECT_TRUE(FileHelper::closeBinaryFile(out));
    EXPECT_EQ(read_bytes(folder / u8"partie-ü.sav"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0xD2, 0x04, 0, 0}));
    EXPECT_FALSE(fs::exists(folder / u8"partie-ü.sav~"));

    const int in = FileHelper::readBinaryFile(path);
    ASSERT_EQ(in, FileHelper::MAGIC_FD) << read_log();
    EXPECT_EQ(FileHelper::readInteger(in), 1);
    EXPECT_EQ(FileHelper::readString(in), "ab");
    EXPECT_FLOAT_EQ(FileHelper::readFloat(in), 1.234f);
    EXPECT_TRUE(FileHelper::closeBinaryFile(in));

    const std::string moved = portable::utf8(folder / u8"déplacée.sav");
    EXPECT_TRUE(FileHelper::fileExists(path));
    EXPECT_TRUE(FileHelper::renameFile(path, moved));
    EXPECT_FALSE(FileHelper::fileExists(path));
    EXPECT_TRUE(FileHelper::fileExists(moved));
    FileHelper::deleteFile(moved);
    EXPECT_FALSE(fs::exists(folder / u8"déplacée.sav"));
}

// The log names the error as one line, ended by its line break.
TEST(FileHelperWin32, FailedOpenLogsTheWindowsError)
{
    const std::string path = portable::utf8(fs::current_path() / u8"absent-é.sav");
    EXPECT_EQ(FileHelper::readBinaryFile(path), -1);
    const std::string log = read_log();
    EXPECT_EQ(log.rfind("Failed to open " + path + ": File not found\n", 0), 0u) << log;
}

// The package's path, shown to a player who lacks it, is in Windows' own
// separators.
TEST(FileHelperWin32, ResourcePackagePathHasNoForwardSlash)
{
    const std::string path = FileHelper::getResourceFile("zarvel.dat");
    EXPECT_EQ(path.find('/'), std::string::npos) << path;
    EXPECT_EQ(path.substr(path.size() - 11), "\\zarvel.dat");
}

}  // namespace
