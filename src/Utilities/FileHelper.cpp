/*
 * Reads and writes the game's binary files through buffers in memory, behind integer handles. A
 * handle at or above MAGIC_FD_BASE selects the save or stats buffer, and a lower one the single
 * disk file. The typed read and write functions go through read_bytes and write_bytes, which pick
 * the buffer. Opening for reading loads the whole file, while written bytes reach storage only in
 * closeBinaryFile, so its answer must be checked. Reads past the end do not stop a loader: they
 * give zeros, empty strings or null and set one shared damage flag, which the loader asks for with
 * fileDamaged.
 */
#include "Utilities/FileHelper.h"
#include "Utilities/FileHelperFields.h"

#include "Utilities/FileHelper_platform.h"
#include "Utilities/GccStringWarning.h"

#include "Utilities/Log.h"

#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/userdata.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace FileHelper {

// True means integers are stored as they lie in memory; false makes read_word and write_word swap
// their bytes.
bool bLittleEndian = true;
CloseRecorder *closeRecorder = nullptr;

namespace {

// The one disk file lives in memory while open: a read takes the whole
// file at its open, a write hands the whole file to the engine's user-data
// layer at its close.  That layer never waits on a FIFO, takes only regular
// files, clears what blocks its temporary name and refuses read-only files.
bool currentOpen = false;
// Tells the two uses of the open disk file apart: reads give nothing while it is set, and writes
// are refused while it is not.
bool currentWriting = false;
std::string currentPath;  // where a written file goes once it is complete
std::vector<uint8_t> currentData;
int64_t currentPos = 0;  // of a file being read

// One flag serves the disk file and the memory files. A successful open for reading clears it, so
// ask fileDamaged before opening the next file; creating a file leaves it as it was.
bool damaged = false;

void record_step(const std::string &step)
{
    if (closeRecorder) closeRecorder->calls.push_back(step);
}

// The read and the write handle of a file share one vector, so creating a save drops whatever a
// reader still had loaded, and loading one drops unsaved bytes.
std::vector<uint8_t> saveFileData;
std::vector<uint8_t> statsFileData;
uint32_t saveFileReadPos = 0;
uint32_t statsFileReadPos = 0;

// The format must hold exactly two %lld fields, the wanted size first and the bytes left second.
void note_damage(const char *format, int64_t wanted, int64_t left)
{
    zarvel_log(format, static_cast<long long>(wanted), static_cast<long long>(left));
    damaged = true;
}

// MAGIC_FD lies below the base and so means the disk file. The -1 of a failed open does too, so
// callers must test for it before using the handle.
bool is_memory(int file) { return file >= MAGIC_FD_BASE; }

// The vector and read position behind a memory read handle, or null.
std::vector<uint8_t> *memory_read(int file, uint32_t **pos)
{
    if (file == SAVE_FILE_READ_FD) {
        *pos = &saveFileReadPos;
        return &saveFileData;
    }
    if (file == STATS_READ_FD) {
        *pos = &statsFileReadPos;
        return &statsFileData;
    }
    return nullptr;
}

std::vector<uint8_t> *memory_write(int file)
{
    if (file == SAVE_FILE_WRITE_FD) return &saveFileData;
    if (file == STATS_WRITE_FD) return &statsFileData;
    return nullptr;
}

// Keeps read_word from marking damage when the handle is not open for reading; such a read just
// gives 0.
bool readable(int file)
{
    uint32_t *pos = nullptr;
    if (is_memory(file)) return memory_read(file, &pos) != nullptr;
    return currentOpen && !currentWriting;
}

void invalid_handle(int file)
{
    zarvel_log("Invalid magic FD 0x%X\n", static_cast<unsigned>(file));
}

// Bytes a read at the current position can still deliver.
int64_t bytes_left(int file)
{
    if (is_memory(file)) {
        uint32_t *pos = nullptr;
        const std::vector<uint8_t> *data = memory_read(file, &pos);
        return data ? static_cast<int64_t>(data->size()) - *pos : 0;
    }
    if (!currentOpen || currentWriting) return 0;
    // seekPosition accepts positions past the end, which would make the difference negative.
    return std::max<int64_t>(0, static_cast<int64_t>(currentData.size()) - currentPos);
}

// Reads up to `size` bytes; the answer is how many arrived.
int64_t read_bytes(int file, void *dest, int64_t size)
{
    if (size <= 0) return 0;
    if (is_memory(file)) {
        uint32_t *pos = nullptr;
        const std::vector<uint8_t> *data = memory_read(file, &pos);
        if (!data) {
            invalid_handle(file);
            return 0;
        }
        const int64_t n = std::min<int64_t>(size, static_cast<int64_t>(data->size()) - *pos);
        if (n > 0) {
            std::memcpy(dest, data->data() + *pos, static_cast<size_t>(n));
            *pos += static_cast<uint32_t>(n);
        }
        // Closing a read handle empties its vector but leaves the position, so n can be negative
        // here; the caller then gets 0.
        return std::max<int64_t>(n, 0);
    }
    if (!currentOpen || currentWriting) return 0;
    const int64_t n = std::min<int64_t>(size, static_cast<int64_t>(currentData.size()) - currentPos);
    if (n <= 0) return 0;
    std::memcpy(dest, currentData.data() + currentPos, static_cast<size_t>(n));
    currentPos += n;
    return n;
}

// Both kinds of file only append, so the order of the calls is the layout of the file.
bool write_bytes(int file, const void *data, int64_t size)
{
    if (size < 0) return false;
    if (is_memory(file)) {
        std::vector<uint8_t> *out = memory_write(file);
        if (!out) {
            invalid_handle(file);
            return false;
        }
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        out->insert(out->end(), bytes, bytes + size);
        return true;
    }
    if (!currentOpen || !currentWriting) return false;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    currentData.insert(currentData.end(), bytes, bytes + size);
    return true;
}

bool write_word(int file, int value)
{
    if (!bLittleEndian) value = swapInteger(value);
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    return write_bytes(file, bytes, 4);
}

// On a little-endian machine a file with only the bytes 05 01 left gives 0x0105, or 261, and is
// marked damaged.
int read_word(int file)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    // Missing bytes read as zero; a file that ends inside a value is damaged.
    if (read_bytes(file, bytes, 4) < 4 && readable(file)) damaged = true;
    int value;
    std::memcpy(&value, bytes, 4);
    return bLittleEndian ? value : swapInteger(value);
}

void close_disk_file()
{
    currentOpen = false;
    currentWriting = false;
    currentPath.clear();
    currentData.clear();
    // Clearing alone would keep the capacity of the largest file handled so far.
    currentData.shrink_to_fit();
    currentPos = 0;
}

// Hands the written file to the engine, which replaces the file at its path
// only once the new contents are on the disk.
bool write_disk_file()
{
    const std::string &path = currentPath;
    if (closeRecorder && closeRecorder->failWrite) {
        record_step("write failed " + path);
        return false;
    }
    // symlink_status does not follow links, so a link to a folder is not taken for a folder here.
    std::error_code ec;
    // A folder at the file's own name would fail this write and every later
    // one: it is set aside whole.
    if (fs::is_directory(fs::symlink_status(platform::to_path(path), ec)) && !userdata_clear_name(path.c_str()))
        return false;
    // The data pointer of an empty vector may be null, so an empty file passes the address of this
    // byte with size 0.
    static const uint8_t empty = 0;
    const bool ok = userdata_write_file(path.c_str(), currentData.empty() ? &empty : currentData.data(),
                                        static_cast<uint32_t>(currentData.size())) != 0;
    record_step((ok ? "write " : "write failed ") + path);
    return ok;
}

// Starts the load, waits for it and only then takes the result. The vector, position and damage
// flag change on success alone, so a failed load leaves the earlier contents. A null load_error
// keeps a failed load out of the log.
bool load_memory_file(const char *name, std::vector<uint8_t> &data, uint32_t &pos, const char *start_error,
                      const char *load_error)
{
    void *loaded = nullptr;
    uint32_t size = 0;
    const int id = userdata_load_data(name, &loaded, &size);
    if (!id) {
        zarvel_log("%s", start_error);
        return false;
    }
    userdata_wait(id);
    if (!userdata_get_result(id)) {
        if (load_error) zarvel_log("%s", load_error);
        return false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(loaded);
    data.assign(bytes, bytes + size);
    // The vector holds its own copy by now, so the loaded block can be released.
    mem_free(loaded);
    pos = 0;
    damaged = false;
    return true;
}

bool save_memory_file(const char *name, std::vector<uint8_t> &data, const char *start_error,
                      const char *save_error)
{
    bool ok = false;
    // An empty file still needs a valid buffer address.
    static const uint8_t empty = 0;
    const int id = userdata_save_data(name, data.empty() ? &empty : data.data(), static_cast<uint32_t>(data.size()));
    if (!id) {
        zarvel_log("%s", start_error);
    } else {
        userdata_wait(id);
        ok = userdata_get_result(id) != 0;
        if (!ok) zarvel_log("%s", save_error);
    }
    // The buffer is emptied after a failure too, so another attempt needs the whole file written
    // again.
    data.clear();
    return ok;
}

}  // namespace

// Reverses the four bytes: 0x12345678 becomes 0x78563412, and a second swap restores it. The
// shifts work on an unsigned value so that a negative input does not drag its sign bit along.
int swapInteger(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    return static_cast<int>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

int encodeFloat(float value)
{
    const float scaled = value * 1000.0f;
    // NaN fails both comparisons, so the negated test catches it together with values out of
    // range. The upper bound is strict because 2147483648 no longer fits an int.
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return -2147483647 - 1;
    // The cast cuts towards zero: 1.5 is stored as 1500, while -0.0019 scales to -1.9 and is
    // stored as -1.
    return static_cast<int>(scaled);
}

std::string getUserFolder()
{
    return platform::user_folder();
}

void initFileHelper()
{
    bLittleEndian = true;
    std::error_code ec;
    // Creates just the last folder of the path, so its parent must exist. A folder that is already
    // there is no error, and a failure goes unreported.
    fs::create_directory(platform::to_path(getUserFolder()), ec);
}

std::string getSaveFile()
{
    std::error_code ec;
    // A save under the working directory takes precedence over the one in the user folder.
    if (fs::exists(platform::to_path("user/continue.sav"), ec)) return "user/continue.sav";
    return getUserFolder() + "continue.sav";
}

std::string getResourceFile(const std::string &name)
{
    // The engine answers "." without a separator when the folder's path is too long.
    std::string base = resource_get_base_path();
    // A base of "." with an empty name thus gives "./zarvel.dat" before the separators are
    // converted.
    if (!base.empty() && base.back() != '/') base += '/';
    return platform::native_path(base + (name.empty() ? "zarvel.dat" : name));
}

bool fileExists(const std::string &path)
{
    std::error_code ec;
    return fs::exists(platform::to_path(path), ec);
}

void deleteFile(const std::string &path)
{
    std::error_code ec;
    // A missing file is no error, and other failures are not reported to the caller.
    fs::remove(platform::to_path(path), ec);
}

bool renameFile(const std::string &source, const std::string &target)
{
    std::error_code ec;
    fs::rename(platform::to_path(source), platform::to_path(target), ec);
    return !ec;
}

void deleteAllSaveFiles()
{
    deleteFile(getSaveFile());
}

// Touches nothing on the disk, so a path that cannot be written still gets a handle; the failure
// shows only when the file is closed.
int createBinaryFile(const std::string &path)
{
    if (currentOpen) {
        zarvel_log("Failed to create %s: a file is already open\n", path.c_str());
        return -1;
    }
    // The file at the path stays untouched until the close has the new
    // contents complete.
    currentOpen = true;
    currentWriting = true;
    currentPath = path;
    currentData.clear();
    currentPos = 0;
    return MAGIC_FD;
}

int readBinaryFile(const std::string &path)
{
    if (currentOpen) {
        zarvel_log("Failed to open %s: a file is already open\n", path.c_str());
        return -1;
    }
    void *loaded = nullptr;
    uint32_t size = 0;
    if (!userdata_read_file(path.c_str(), &loaded, &size)) {
        zarvel_log("Failed to open %s: %s\n", path.c_str(), userdata_error_text());
        return -1;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(loaded);
    // The shared state changes only after the load has succeeded, so a failed open leaves no file
    // open and the next one can go ahead.
    currentData.assign(bytes, bytes + size);
    mem_free(loaded);
    currentOpen = true;
    currentWriting = false;
    currentPath = path;
    currentPos = 0;
    damaged = false;
    return MAGIC_FD;
}

// Write handles save their buffer and answer whether that worked, while read handles just drop
// theirs. Closing the disk file a second time answers false.
bool closeBinaryFile(int file)
{
    if (file == SAVE_FILE_WRITE_FD)
        return save_memory_file("continue.sav", saveFileData, "Failed to start savefile save\n",
                                "Failed to save savefile\n");
    if (file == STATS_WRITE_FD)
        return save_memory_file("prof.sav", statsFileData, "Failed to start stats save\n",
                                "Failed to save stats\n");
    if (file == SAVE_FILE_READ_FD) {
        saveFileData.clear();
        return true;
    }
    if (file == STATS_READ_FD) {
        statsFileData.clear();
        return true;
    }
    if (is_memory(file)) {
        invalid_handle(file);
        return false;
    }
    if (!currentOpen) return false;
    if (!currentWriting) {
        close_disk_file();
        return true;
    }

    std::error_code ec;
    // Has to be looked up before the write, which may itself put a file at the path; the log line
    // below reports the state from before.
    const bool earlier = fs::is_regular_file(platform::to_path(currentPath), ec);
    const bool ok = write_disk_file();
    if (!ok) {
        const char *why = closeRecorder && closeRecorder->failWrite ? "write failed" : userdata_error_text();
        zarvel_log("Failed to write %s (%s); %s\n", currentPath.c_str(), why,
                   earlier ? "the earlier file is kept" : "there was no earlier file, so nothing is saved");
    }
    // Must follow the log line, which still needs currentPath. It runs after a failed write as
    // well, otherwise no further disk file could be opened.
    close_disk_file();
    return ok;
}

// For a file being written this is the number of bytes so far; for one being read it is the full
// size, whatever the position.
int fileLength(int file)
{
    // Loaders size their counts by what is left, so a memory file must
    // answer as a disk file does.
    if (is_memory(file)) {
        uint32_t *pos = nullptr;
        if (const std::vector<uint8_t> *data = memory_read(file, &pos)) return static_cast<int>(data->size());
        if (const std::vector<uint8_t> *data = memory_write(file)) return static_cast<int>(data->size());
        return 0;
    }
    if (!currentOpen) return 0;
    return static_cast<int>(currentData.size());
}

int getPosition(int file)
{
    if (is_memory(file)) {
        uint32_t *pos = nullptr;
        if (memory_read(file, &pos)) return static_cast<int>(*pos);
        // Writes append, so the write position is the current size.
        if (const std::vector<uint8_t> *data = memory_write(file)) return static_cast<int>(data->size());
        return 0;
    }
    if (!currentOpen) return 0;
    return static_cast<int>(currentWriting ? static_cast<int64_t>(currentData.size()) : currentPos);
}

bool seekPosition(int file, int position)
{
    // A written file only grows at its end.
    if (!currentOpen || position < 0) return false;
    if (currentWriting) return position == static_cast<int>(currentData.size());
    // A position past the end is accepted; reads from there find no bytes left.
    currentPos = position;
    return true;
}

namespace {
// Null means that nobody watches; the write functions test it before each call.
FieldWatcher fieldWatcher = nullptr;
}

void setFieldWatcher(FieldWatcher watcher)
{
    fieldWatcher = watcher;
}

// The watcher is told even when the write failed, and sees the value before any byte swap.
bool writeInt(int file, int value)
{
    const bool written = write_word(file, value);
    if (fieldWatcher) fieldWatcher(FieldKind::Int, value, nullptr);
    return written;
}

bool writeFloat(int file, float value)
{
    const int stored = encodeFloat(value);
    const bool written = write_word(file, stored);
    // The watcher gets the integer that is stored, so 2.5 arrives as 2500.
    if (fieldWatcher) fieldWatcher(FieldKind::Real, stored, nullptr);
    return written;
}

bool writeString(int file, const std::string &text)
{
    // The text ends at its first zero byte: "ab", a zero and "cd" are stored as length 2 and "ab".
    // The length goes first because readString needs it to know how much to take.
    const size_t len = std::strlen(text.c_str());
    const bool written =
        write_word(file, static_cast<int>(len)) && write_bytes(file, text.data(), static_cast<int64_t>(len));
    if (fieldWatcher) {
        // Copies just the stored part, as text may go on after a zero byte. The watcher gets a
        // pointer to this local, which is valid only during the call.
        const std::string stored(text.c_str(), len);
        fieldWatcher(FieldKind::String, static_cast<int>(len), &stored);
    }
    return written;
}

// The bytes go out as they are, without a length or a byte swap, and the field watcher is not
// told. The reader must know the size.
bool writeData(int file, const void *data, int size)
{
    return write_bytes(file, data, size);
}

int readInteger(int file)
{
    return read_word(file);
}

// Undoes encodeFloat to three decimals at best: 1500 gives 1.5, and the marker for values out of
// range comes back as about -2147483.6.
float readFloat(int file)
{
    return static_cast<float>(read_word(file)) / 1000.0f;
}

std::string readString(int file)
{
    const int len = read_word(file);
    if (len <= 0) {
        if (len < 0) note_damage("Damaged file: string length %lld, %lld bytes left\n", len, bytes_left(file));
        return std::string();
    }
    const int64_t left = bytes_left(file);
    // Checked before the string is allocated, so a damaged length cannot ask for up to 2 GB. The
    // position stays just behind the length, so later fields no longer line up and the loader
    // should give up.
    if (len > left) {
        note_damage("Damaged file: string length %lld, %lld bytes left\n", len, left);
        return std::string();
    }
    std::string text(static_cast<size_t>(len), '\0');
    read_bytes(file, text.data(), len);
    // Cuts at a zero byte inside the stored text; the position has still moved over the full
    // length.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void readData(int file, void *dest, int size)
{
    if (size <= 0) return;
    // Clearing first gives a short file a defined result: with 8 bytes wanted and 5 left, the last
    // 3 stay zero and the file is marked damaged. A size of 0 or less leaves dest untouched.
    std::memset(dest, 0, static_cast<size_t>(size));
    const int64_t left = bytes_left(file);
    if (size > left) note_damage("Damaged file: %lld bytes of data wanted, %lld bytes left\n", size, left);
    read_bytes(file, dest, std::min<int64_t>(size, left));
}

char *readBuffer(int file, int size, bool terminate)
{
    const int64_t left = bytes_left(file);
    if (size < 0 || size > left) {
        note_damage("Damaged file: buffer of %lld bytes wanted, %lld bytes left\n", size, left);
        return nullptr;
    }
    // The trailing parentheses zero the array, which supplies the terminating byte. A size of 0
    // still gives a non-null array that the caller must delete.
    char *buffer = new char[static_cast<size_t>(size) + (terminate ? 1 : 0)]();
    read_bytes(file, buffer, size);
    return buffer;
}

bool fileDamaged()
{
    return damaged;
}

void noteDamage(const std::string &message)
{
    // Passing the message through "%s" keeps percent signs in it from being read as format fields.
    zarvel_log("%s", message.c_str());
    damaged = true;
}

int createSaveFile()
{
    saveFileData.clear();
    return SAVE_FILE_WRITE_FD;
}

int createStatsFile()
{
    statsFileData.clear();
    return STATS_WRITE_FD;
}

// Logs nothing when the load itself fails, since saveFileExists also calls this just to probe for
// a save.
int readSaveFile()
{
    if (!load_memory_file("continue.sav", saveFileData, saveFileReadPos, "Failed to start savefile load\n",
                          nullptr))
        return -1;
    return SAVE_FILE_READ_FD;
}

int readStatsFile()
{
    if (!load_memory_file("prof.sav", statsFileData, statsFileReadPos, "Failed to start stats file load\n",
                          "Failed to load stats file\n"))
        return -1;
    return STATS_READ_FD;
}

// Loads the whole save to find out, which replaces the shared save buffer and clears the damage
// flag. Do not call it while a save is being read or written, or before fileDamaged has been asked
// about another file.
bool saveFileExists()
{
    if (readSaveFile() == -1) return false;
    closeBinaryFile(SAVE_FILE_READ_FD);
    return true;
}

void deleteSaveFile()
{
    const int id = userdata_delete_data("continue.sav");
    if (!id) return;
    // Waits until the deletion has finished; its result is fetched but not passed on to the
    // caller.
    userdata_wait(id);
    userdata_get_result(id);
}

}  // namespace FileHelper
