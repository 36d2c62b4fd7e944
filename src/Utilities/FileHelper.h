#pragma once

#include <string>
#include <vector>

// The user folder and the binary encoding shared by every save file: 4-byte
// little-endian integers, reals as 1000 times their value in an integer,
// strings as a length and their bytes.  One disk file is open at a time.
//
// A written file replaces the file at its path only when it is closed and
// everything reached the disk; until then the old file stays untouched.
namespace FileHelper {

inline constexpr int MAGIC_FD = 0x7FFFFE00;
inline constexpr int MAGIC_FD_BASE = 0x7FFFFF00;
inline constexpr int SAVE_FILE_READ_FD = 0x7FFFFF00;
inline constexpr int SAVE_FILE_WRITE_FD = 0x7FFFFF01;
inline constexpr int STATS_READ_FD = 0x7FFFFF02;
inline constexpr int STATS_WRITE_FD = 0x7FFFFF03;

extern bool bLittleEndian;

// Folders and paths (UTF-8).
std::string getUserFolder();
void initFileHelper();
std::string getSaveFile();
// The path of the package `name` ("zarvel.dat" when empty) in the program's
// folder, in the system's own separators.
std::string getResourceFile(const std::string &name);
bool fileExists(const std::string &path);
void deleteFile(const std::string &path);
// True when the source now stands at the target (an existing target is
// replaced in one step).
bool renameFile(const std::string &source, const std::string &target);
void deleteAllSaveFiles();

// The disk file.  Closing a written file answers whether it reached its
// path; a failed write leaves the earlier file in place.  A file that is not
// a regular file (a FIFO, a folder) is never opened for reading, and a
// read-only file is never replaced.
int createBinaryFile(const std::string &path);

// For tests, never set by the game: closing a written disk file records
// "write <path>" once the file stands at its path, "write failed <path>"
// otherwise; `failWrite` makes the write fail as a full disk would, without
// touching the disk.
struct CloseRecorder {
    std::vector<std::string> calls;
    bool failWrite = false;
};
extern CloseRecorder *closeRecorder;
int readBinaryFile(const std::string &path);
bool closeBinaryFile(int file);
int fileLength(int file);
int getPosition(int file);
bool seekPosition(int file, int position);

bool writeInt(int file, int value);
bool writeFloat(int file, float value);
bool writeString(int file, const std::string &text);
bool writeData(int file, const void *data, int size);
int readInteger(int file);
float readFloat(int file);
std::string readString(int file);
void readData(int file, void *dest, int size);
// A new array (delete[]) of `size` bytes, one more holding a zero when
// `terminate` is set; null when the file does not hold that many bytes.
char *readBuffer(int file, int size, bool terminate);

// True once a read since the file was opened ran past its end or met a
// length that the rest of the file cannot hold: the loader should give up.
bool fileDamaged();
// For loaders that find a record inconsistent: logs the message and marks
// the file damaged.
void noteDamage(const std::string &message);

// Memory-backed files kept through the engine's user data.
int createSaveFile();
int createStatsFile();
int readSaveFile();
int readStatsFile();
bool saveFileExists();
void deleteSaveFile();

int swapInteger(int value);

// The integer a real is stored as; values the integer cannot hold, and NaN,
// become -2147483648.
int encodeFloat(float value);

}  // namespace FileHelper
