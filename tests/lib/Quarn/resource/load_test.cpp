// labels: unit threads
#include <quarn/resource.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/package.h>
#include <quarn/syserr.h>
#include <quarn/thread.h>

#include "resource/core-private.h"
#include "resource_test_util.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"
#include "portable.h"

namespace load_test {

namespace {

using restest::random_bytes;
using restest::text;
using restest::write_file;
using testpkg::deflated;
using testpkg::plain;

// Counts the streaming states a package hands out: one per background job.
int decompress_inits = 0;
// Set by package() from the module it registers; the counting wrapper passes its calls on to it.
PackageDecompressInitFunc real_decompress_init = nullptr;

// Takes the place of the module's own function, so a rise in decompress_inits shows that a load
// went through a background job and was not inflated at its finish.
void *counting_decompress_init(PackageModuleInfo *module)
{
    decompress_inits++;
    return real_decompress_init(module);
}

std::string data_of(ResourceManager *mgr, int id)
{
    int size = 0;
    const void *data = resource_get_data(mgr, id, &size);
    return data ? std::string(static_cast<const char *>(data), size) : std::string("<none>");
}

class ResourceLoadTest : public restest::ResourceEnv {
protected:
    void SetUp() override
    {
        restest::ResourceEnv::SetUp();
        mgr_ = resource_create(0);
        ASSERT_NE(mgr_, nullptr);
    }

    void TearDown() override
    {
        // The filler reads use filler_ and write into filler_byte_, so they are waited for before
        // the file is closed. A case that failed while holding the slots is cleaned up here too.
        release_read_slots();
        resource_destroy(mgr_);
        sys_file_close(filler_);
        restest::ResourceEnv::TearDown();
    }

    // Registers a package under the empty prefix, counting background jobs.
    void package(const std::vector<testpkg::Entry> &entries)
    {
        PackageModuleInfo *module = add_package("game.dat", entries);
        ASSERT_NE(module, nullptr);
        // The real function must be saved before the wrapper is installed, or the wrapper would
        // end up calling itself.
        real_decompress_init = module->decompress_init;
        module->decompress_init = counting_decompress_init;
        decompress_inits = 0;
        module_ = module;
    }

    // Takes every slot of the asynchronous read table, so that no read can
    // start until release_read_slots().
    void take_read_slots()
    {
        write_file("filler.bin", "f");
        filler_ = sys_file_open("filler.bin");
        ASSERT_NE(filler_, nullptr);
        for (;;) {
            // A request holds its slot until it is waited for, even when its one byte has long
            // been read. That is why the loop reaches a full table without any read being slow.
            const int request = sys_file_read_async(filler_, &filler_byte_, 1, 0, -1);
            if (!request) {
                // The loop may end only because the table is full; any other refusal would leave
                // free slots behind and spoil the case.
                ASSERT_EQ(sys_last_error(), SYSERR_FILE_ASYNC_FULL);
                break;
            }
            slots_.push_back(request);
        }
        // The table has 100 slots. A smaller count means that some earlier read has not given its
        // slot back.
        ASSERT_EQ(slots_.size(), 100u);
    }

    void release_read_slots()
    {
        for (int request : slots_) {
            sys_file_wait_async(request);
        }
        // Clearing the list makes a second call harmless, as happens when a case released the
        // slots and TearDown does so again.
        slots_.clear();
    }

    ResourceManager *mgr_ = nullptr;
    PackageModuleInfo *module_ = nullptr;  // the last package()

private:
    SysFile *filler_ = nullptr;
    char filler_byte_ = 0;
    std::vector<int> slots_;
};

/*--------------------------- Loading and marks ---------------------------*/

TEST_F(ResourceLoadTest, DataAppearsOnlyOnceTheLoadIsFinished)
{
    package({plain("data/a.txt", "package bytes"), plain("data/empty", "")});
    const int id = resource_load_data(mgr_, "data/a.txt", 0, 16);
    const int empty = resource_load_data(mgr_, "data/empty", 0, 0);
    ASSERT_NE(id, 0);
    ASSERT_NE(empty, 0);
    // A load is finished by a sync or wait on its manager, so nothing shows yet, even if the read
    // itself is already done.
    EXPECT_EQ(resource_get_data(mgr_, id, nullptr), nullptr);
    const int mark = resource_mark(mgr_);
    // A new manager hands out 2 as its first mark. The two loads were started before it, so
    // waiting for it covers both.
    EXPECT_EQ(mark, 2);
    resource_wait(mgr_, mark);
    EXPECT_EQ(data_of(mgr_, id), "package bytes");
    // The empty entry has an address once loaded, which data_of alone would not separate from a
    // null lookup with an empty text.
    EXPECT_NE(resource_get_data(mgr_, empty, nullptr), nullptr);
    EXPECT_EQ(data_of(mgr_, empty), "");
    // A mark that has been waited for can be asked about again and still counts as passed.
    EXPECT_EQ(resource_sync(mgr_, mark), 1);
}

TEST_F(ResourceLoadTest, SyncAnswersZeroUntilTheReadHasFinished)
{
    package({plain("a", "first"), plain("b", "second")});
    take_read_slots();
    const int id = resource_load_data(mgr_, "a", 0, 0);  // its read must wait for a slot
    ASSERT_NE(id, 0);
    const int mark = resource_mark(mgr_);
    const int later = resource_load_data(mgr_, "b", 0, 0);
    // Asking twice shows that an unfinished sync returns at once and leaves the load as it was.
    EXPECT_EQ(resource_sync(mgr_, mark), 0);
    EXPECT_EQ(resource_sync(mgr_, mark), 0);
    EXPECT_EQ(resource_get_data(mgr_, id, nullptr), nullptr);

    release_read_slots();
    // Sync does not block, so it is repeated until the read, which can get a slot only now, has
    // come in.
    while (!resource_sync(mgr_, mark)) {
    }
    EXPECT_EQ(data_of(mgr_, id), "first");
    // A load from the mark on is not finished by it.
    EXPECT_EQ(resource_get_data(mgr_, later, nullptr), nullptr);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, later), "second");
}

TEST_F(ResourceLoadTest, WaitReadsDirectlyWhenTheReadTableIsFull)
{
    package({plain("a", "read while the table was full")});
    take_read_slots();
    const int id = resource_load_data(mgr_, "a", 0, 0);
    // The slots stay taken until TearDown, so a wait that relied on an asynchronous read would
    // hang here.
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, id), "read while the table was full");
}

TEST_F(ResourceLoadTest, WaitLeavesLoadsStartedAfterItsMark)
{
    package({plain("a", "A"), plain("b", "B")});
    const int a = resource_load_data(mgr_, "a", 0, 0);
    // A mark separates the loads started before it from those started after it, and the wait below
    // finishes only the first group.
    const int mark = resource_mark(mgr_);
    const int b = resource_load_data(mgr_, "b", 0, 0);
    resource_wait(mgr_, mark);
    EXPECT_EQ(data_of(mgr_, a), "A");
    EXPECT_EQ(resource_get_data(mgr_, b, nullptr), nullptr);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, b), "B");
}

TEST_F(ResourceLoadTest, MarksWrapAndSkipZero)
{
    // The counter is set directly, as reaching the wrap by calls would take billions of them.
    mgr_->private_->mark = INT_MAX;
    EXPECT_EQ(resource_mark(mgr_), INT_MIN);
    // The step after -1 would be 0. That value is the answer for a missing manager, so the counter
    // goes on to 1.
    mgr_->private_->mark = -1;
    EXPECT_EQ(resource_mark(mgr_), 1);
    EXPECT_EQ(resource_mark(mgr_), 2);
    EXPECT_EQ(resource_mark(nullptr), 0);

    alignas(RESOURCE_STATIC_ALIGN) static unsigned char buf[resource_static_size(1)];
    ResourceManager fresh = {buf, sizeof(buf), 1, nullptr};
    // Asking for a mark sets up a caller-declared manager, and its count starts like that of a
    // created one.
    EXPECT_EQ(resource_mark(&fresh), 2);
    resource_destroy(&fresh);
}

TEST_F(ResourceLoadTest, LoadsAcrossTheWrapAreWaitedFor)
{
    package({plain("a", "A")});
    // The load is started at INT_MAX and the mark taken is INT_MIN. A plain signed comparison
    // would put the load after the mark and leave it unfinished.
    mgr_->private_->mark = INT_MAX;
    const int id = resource_load_data(mgr_, "a", 0, 0);
    const int mark = resource_mark(mgr_);
    ASSERT_EQ(mark, INT_MIN);
    resource_wait(mgr_, mark);
    EXPECT_EQ(data_of(mgr_, id), "A");
}

TEST_F(ResourceLoadTest, MarkZeroAndMissingManagersNeverBlock)
{
    package({plain("a", "A")});
    const int id = resource_load_data(mgr_, "a", 0, 0);
    // Mark 0 counts as passed already. Neither this call nor the wait finishes the pending load,
    // so its data stay out of reach.
    EXPECT_EQ(resource_sync(mgr_, 0), 1);
    resource_wait(mgr_, 0);
    EXPECT_EQ(resource_get_data(mgr_, id, nullptr), nullptr);
    EXPECT_EQ(resource_sync(nullptr, 5), 1);
    resource_wait(nullptr, 5);
}

TEST_F(ResourceLoadTest, FailedLoadCallsLeaveNoEntry)
{
    package({plain("a", "A")});
    EXPECT_EQ(resource_load_data(mgr_, "missing", 0, 0), 0);
    EXPECT_EQ(resource_load_data(mgr_, nullptr, 0, 0), 0);
    EXPECT_EQ(resource_load_data(nullptr, "a", 0, 0), 0);
    EXPECT_EQ(resource_load_data(mgr_, "a", 3, 0), 0);  // not a power of two: no buffer
    // Identifier 1 is still free, so none of the refused loads kept an entry.
    EXPECT_EQ(resource_strdup(mgr_, "x", 0), 1);
}

TEST_F(ResourceLoadTest, DiskLoadsCloseTheirFile)
{
    const std::string bytes = random_bytes(20000, 1);
    write_file("loose.bin", bytes);
    // Counted after the file was written and before the load opens it, so an equal count at the
    // end means that the load closed its own handle.
    const int before = portable::open_handles();
    const int id = resource_load_data(mgr_, "host:loose.bin", 64, 0);
    ASSERT_NE(id, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, id), bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(resource_get_data(mgr_, id, nullptr)) % 64, 0u);
    EXPECT_EQ(portable::open_handles(), before);
}

#ifndef _WIN32
// Windows refuses to shorten a file that another handle holds open.
TEST_F(ResourceLoadTest, AShortReadFinishesWithNoObject)
{
    write_file("shrinking.bin", std::string(100, 's'));
    // With no slot free the read cannot start, which leaves time to shorten the file after the
    // load has been accepted for 100 bytes.
    take_read_slots();
    const int id = resource_load_data(mgr_, "host:shrinking.bin", 0, 0);
    ASSERT_NE(id, 0);
    // Half of the expected bytes are gone by the time the read is made.
    std::filesystem::resize_file("shrinking.bin", 50);
    release_read_slots();
    resource_wait(mgr_, resource_mark(mgr_));
    int size = -1;
    // The wait returns and the load counts as finished, but a partial read is not handed out as
    // data.
    EXPECT_EQ(resource_get_data(mgr_, id, &size), nullptr);
    EXPECT_EQ(size, 0);
    // The entry stays until it is freed.
    EXPECT_EQ(resource_strdup(mgr_, "x", 0), id + 1);
    resource_free(mgr_, id);
}
#endif

/*------------------------------ Decompression ----------------------------*/

struct InflateCase {
    // This text only labels the row; the test names are built from the row's index.
    const char *what;
    int stored_size;  // the level-0 stream's length
    // The expected rise of decompress_inits: 0 when the data are inflated at the finish, 1 when a
    // job does it.
    int background_jobs;
};

class ResourceInflateTest : public ResourceLoadTest, public ::testing::WithParamInterface<InflateCase> {};

TEST_P(ResourceInflateTest, BothPathsGiveTheSameBytes)
{
    const InflateCase &c = GetParam();
    // A level-0 stream is the data plus 11 bytes (header, block header, checksum).
    const std::string data = text(c.stored_size - 11, 7);
    const testpkg::Entry entry = deflated("data/e.xml", data, 0);
    ASSERT_EQ(entry.stored.size(), static_cast<size_t>(c.stored_size));
    package({entry});
    // The threshold must lie above the piece size, so asking for 8192 with pieces of 8192 gives
    // 8193. The 8192-byte row stays below that and the 8193-byte row reaches it.
    resource_set_background_decompression(1, 8192, 8192, 1);

    const int id = resource_load_data(mgr_, "data/e.xml", 0, 0);
    ASSERT_NE(id, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, id), data);
    // Both paths give equal bytes, so the count is what shows which one ran.
    EXPECT_EQ(decompress_inits, c.background_jobs);
}

// Google Test accepts only letters, digits and underscores in these names, and the row labels
// contain spaces.
INSTANTIATE_TEST_SUITE_P(Threshold, ResourceInflateTest,
                         ::testing::Values(InflateCase{"at finish", 8192, 0},
                                           InflateCase{"in the background", 8193, 1}),
                         [](const auto &info) { return info.index ? "Background" : "AtFinish"; });

TEST_F(ResourceLoadTest, BackgroundJobsInflatePieceByPiece)
{
    // Text packs well, so its pieces inflate to far more than they hold, while random bytes hardly
    // shrink: 70000 of them take about nine pieces of 8192.
    const std::string packed_text = text(400000, 3);
    const std::string noise = random_bytes(70000, 4);
    package({deflated("text", packed_text, 9), deflated("noise", noise, 6)});
    resource_set_background_decompression(1, 8192, 8192, 1);
    const int a = resource_load_data(mgr_, "text", 0, 0);
    const int b = resource_load_data(mgr_, "noise", 16, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, a), packed_text);
    EXPECT_EQ(data_of(mgr_, b), noise);
    EXPECT_EQ(decompress_inits, 2);
}

TEST_F(ResourceLoadTest, ThresholdIsAboveThePieceSizeAndZeroSizeSwitchesOff)
{
    const std::string data = text(8181, 8);  // 8192 stored bytes at level 0
    package({deflated("e", data, 0)});
    // The requested 100 is raised to one above the piece size of 8191, and the 8192 stored bytes
    // just reach it.
    resource_set_background_decompression(1, 100, 8191, 1);  // threshold becomes 8192
    int id = resource_load_data(mgr_, "e", 0, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, id), data);
    EXPECT_EQ(decompress_inits, 1);

    // A piece size of 0 switches background jobs off, so the same entry is now inflated at its
    // finish.
    resource_set_background_decompression(1, 8192, 0, 1);
    id = resource_load_data(mgr_, "e", 0, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, id), data);
    // Still 1, from the first load: the second one started no job.
    EXPECT_EQ(decompress_inits, 1);
}

struct DamagedCase {
    // Also serves as the test's name, so it must hold only letters, digits and underscores.
    const char *what;
    bool background;
    int cut;         // bytes removed from the end of the stream
    int trailing;    // bytes of garbage after it
    // Garbage after a complete stream does no harm, but a stream that is cut short gives no object
    // at all.
    bool has_object;
};

class ResourceDamagedStreamTest : public ResourceLoadTest,
                                  public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(ResourceDamagedStreamTest, OnlyAWholeStreamMakesAnObject)
{
    const DamagedCase &c = GetParam();
    // Random bytes hardly shrink, so the stored size stays close to these lengths: 60000 is far
    // above the background threshold set below, and 3000 is a small load finished without a job.
    const std::string data = random_bytes(c.background ? 60000 : 3000, 9);
    testpkg::Entry entry = deflated("e", data, 6);
    // The cut comes before the garbage is added, so the added bytes follow directly on what is
    // left of the stream.
    entry.stored.resize(entry.stored.size() - c.cut);
    entry.stored += random_bytes(c.trailing, 10);
    package({entry});
    if (c.background) {
        resource_set_background_decompression(1, 8192, 8192, 1);
    }
    const int id = resource_load_data(mgr_, "e", 0, 0);
    // The damage is not noticed when the load starts; it shows only once the bytes are inflated.
    ASSERT_NE(id, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, id), c.has_object ? data : "<none>");
    // Checked for damaged streams as well, since a load that fell back to the other path would
    // give the same result.
    EXPECT_EQ(decompress_inits, c.background ? 1 : 0);
    resource_free(mgr_, id);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ResourceDamagedStreamTest,
    ::testing::Values(DamagedCase{"TruncatedAtFinish", false, 100, 0, false},
                      DamagedCase{"TruncatedInBackground", true, 100, 0, false},
                      DamagedCase{"TrailingDataAtFinish", false, 0, 500, true},
                      // The stream ends several pieces before the stored data do.
                      DamagedCase{"TrailingDataInBackground", true, 0, 30000, true}),
    [](const auto &info) { return std::string(info.param.what); });

// The size a package module reports for its entries, in place of the
// index's own (-1 keeps it): a module that trusts a damaged index.
int claimed_size = -1;
// Saved from the module before claiming_file_info takes its place, which calls it for the real
// answer.
PackageFileInfoFunc real_file_info = nullptr;

int claiming_file_info(PackageModuleInfo *module, const char *path, SysFile **file_ret,
                       int64_t *pos_ret, int *len_ret, int *comp_ret, int *size_ret)
{
    const int found = real_file_info(module, path, file_ret, pos_ret, len_ret, comp_ret, size_ret);
    // Only the inflated size is replaced, and only for an entry that was found; position, stored
    // length and compression stay those of the index.
    if (found && claimed_size >= 0) {
        *size_ret = claimed_size;
    }
    return found;
}

struct ClaimCase {
    const char *what;
    int stored_size;      // a level-0 stream's length
    bool background;      // inflated while it is read
    // Such a case loads the entry as a texture, with texture decoding switched on.
    bool texture;         // read and inflated by a decoding worker
};

class ResourceClaimedSizeTest : public ResourceLoadTest,
                                public ::testing::WithParamInterface<ClaimCase> {};

// Every path allocates the inflated size before it inflates: a size beyond
// what the stored bytes can inflate to (1032 bytes a byte) is refused at
// once, where it would have cost up to 2 GiB for a few bytes.
TEST_P(ResourceClaimedSizeTest, NoLoadAllocatesMoreThanItsStreamCanGive)
{
    const ClaimCase &c = GetParam();
    package({deflated("e", text(c.stored_size - 11, 31), 0)});
    // module_ is set by package(), so the swap has to come after it.
    real_file_info = module_->file_info;
    module_->file_info = claiming_file_info;
    if (c.background) {
        resource_set_background_decompression(1, 8192, 8192, 1);
    }
    if (c.texture) {
        resource_set_texture_decoding(1);
    }
    auto load = [&] {
        return c.texture ? resource_load_texture(mgr_, "e", 0, 0) : resource_load_data(mgr_, "e", 0, 0);
    };
    // The second claim is one byte over the limit: 1500 stored bytes allow 1548000, so 1548001
    // must be refused just as INT_MAX is.
    for (int claim : {INT_MAX, c.stored_size * 1032 + 1}) {
        claimed_size = claim;
        EXPECT_EQ(load(), 0) << claim;
    }
    // The most the stream could give is worth trying: it comes out short.
    claimed_size = c.stored_size * 1032;
    // A claim at the limit is accepted, but the level-0 stream holds 11 bytes less than its stored
    // length: 1489 bytes where 1548000 were claimed. The load then finishes without an object.
    const int id = load();
    // The claim is shared by the whole program, so it is reset at once and later cases see the
    // index's own sizes.
    claimed_size = -1;
    EXPECT_NE(id, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(resource_get_data(mgr_, id, nullptr), nullptr);
    resource_free(mgr_, id);
    // This setting belongs to no manager, so it is switched off again and not left on for later
    // cases.
    resource_set_texture_decoding(0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ResourceClaimedSizeTest,
    ::testing::Values(ClaimCase{"AtFinish", 1500, false, false},
                      ClaimCase{"InTheBackground", 9000, true, false},
                      ClaimCase{"ByADecodingWorker", 1500, false, true}),
    [](const auto &info) { return std::string(info.param.what); });

/*------------------------------- Release ---------------------------------*/

TEST_F(ResourceLoadTest, FreeingStopsARunningBackgroundJob)
{
    const std::string big = random_bytes(200000, 11);
    const std::string after = text(100000, 12);
    package({deflated("big", big), deflated("after", after)});
    resource_set_background_decompression(1, 8192, 8192, 1);

    // With no read slot free the job keeps retrying until it is stopped.
    take_read_slots();
    const int id = resource_load_data(mgr_, "big", 0, 0);
    ASSERT_NE(id, 0);
    // The answer 0 confirms that the load is still pending when it is freed.
    EXPECT_EQ(resource_sync(mgr_, resource_mark(mgr_)), 0);
    // The slots are still taken, so this call must stop the job itself; waiting for the job to
    // complete its reads would never end.
    resource_free(mgr_, id);
    release_read_slots();

    // The queue still serves later jobs.
    const int next = resource_load_data(mgr_, "after", 0, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(data_of(mgr_, next), after);
    // One job for the load that was stopped and one for the load that followed.
    EXPECT_EQ(decompress_inits, 2);
}

#ifndef _WIN32
// The error hook is a seam of the POSIX layer.

// Stands for another thread recording a failure of its own just after a
// read was refused for a full table.
std::atomic<int> full_table_refusals{0};

void clobber_full_table_error(int code)
{
    // Only the full-table refusal is counted and overwritten; other errors pass unchanged.
    if (code == SYSERR_FILE_ASYNC_FULL) {
        full_table_refusals++;
        // A job that looked at the shared error after its refusal would now find a missing file
        // and give up in place of trying again.
        posix_set_error(SYSERR_FILE_NOT_FOUND, 0);
    }
}

TEST_F(ResourceLoadTest, BackgroundJobRetriesOnItsOwnRefusalWhateverTheSharedErrorSays)
{
    const std::string big = random_bytes(100000, 21);
    package({deflated("big", big)});
    resource_set_background_decompression(1, 8192, 8192, 1);

    take_read_slots();
    full_table_refusals = 0;
    // The hook goes in after the slots are taken, because take_read_slots checks the very error
    // code that the hook overwrites.
    posix_test_set_error_hook(clobber_full_table_error);
    const int id = resource_load_data(mgr_, "big", 0, 0);
    ASSERT_NE(id, 0);
    // Releasing the slots too early could let the job read without meeting a refusal. The counter
    // is atomic because the job's thread raises it.
    while (full_table_refusals == 0) {
        thread_yield();  // until the job has met the full table
    }
    release_read_slots();
    resource_wait(mgr_, resource_mark(mgr_));
    // The hook is removed only after the wait, when the job has made its last read.
    posix_test_set_error_hook(nullptr);
    EXPECT_EQ(data_of(mgr_, id), big);
}
#endif

TEST_F(ResourceLoadTest, DestroyingAManagerAbandonsEveryKindOfLoad)
{
    package({plain("p", random_bytes(50000, 13)), deflated("small", text(3000, 14)),
             deflated("big", random_bytes(100000, 15))});
    resource_set_background_decompression(1, 8192, 8192, 1);
    // The loads go into a manager of their own, so it can be destroyed in mid-load while the
    // fixture's manager stays for TearDown.
    ResourceManager *other = resource_create(10);
    // Each round starts a plain read, a small stream inflated at its finish and a large one
    // inflated by a job.
    for (int i = 0; i < 5; i++) {
        resource_load_data(other, "p", 0, 0);
        resource_load_data(other, "small", 0, 0);
        resource_load_data(other, "big", 0, 0);
    }
    resource_load_data(other, "host:nothing", 0, 0);
    // Everything, buffers and read slots included, must be released.
    resource_destroy(other);
    // Filling the table to exactly 100 again succeeds only if the abandoned reads gave all their
    // slots back.
    take_read_slots();
}

TEST_F(ResourceLoadTest, LinkedLoadsCompleteForEveryHolder)
{
    const std::string big = random_bytes(100000, 16);
    package({deflated("big", big), plain("p", "plain")});
    resource_set_background_decompression(1, 8192, 8192, 1);
    ResourceManager *other = resource_create(10);

    const int big_id = resource_load_data(mgr_, "big", 0, 0);
    const int p_id = resource_load_data(mgr_, "p", 0, 0);
    // The links are made while the loads are pending, so they have no data to share yet and must
    // receive them later.
    const int big_link = resource_link(other, mgr_, big_id);
    const int p_link = resource_link(other, mgr_, p_id);
    const int weak = resource_link_weak(mgr_, mgr_, p_id);
    ASSERT_NE(big_link, 0);
    ASSERT_NE(p_link, 0);

    // Freeing the first holders, one by one and all at once, leaves the
    // loads running for the other manager.
    resource_free(mgr_, p_id);
    // This also frees the weak link and the first holder of the large load, leaving the other
    // manager as the sole holder of both.
    resource_free_all(mgr_);
    // The mark comes from the other manager: its links count as loads to be waited for there,
    // although the loads were started elsewhere.
    resource_wait(other, resource_mark(other));
    EXPECT_EQ(data_of(other, big_link), big);
    EXPECT_EQ(data_of(other, p_link), "plain");
    // The weak entry was freed along with the rest, and a freed entry is not a stale one.
    EXPECT_EQ(resource_is_stale(mgr_, weak), 0);
    resource_destroy(other);
}

TEST_F(ResourceLoadTest, FinishingOneHolderFillsItsLinks)
{
    package({plain("p", "shared")});
    const int id = resource_load_data(mgr_, "p", 0, 0);
    const int link = resource_link(mgr_, mgr_, id);
    const int weak = resource_link_weak(mgr_, mgr_, id);
    resource_wait(mgr_, resource_mark(mgr_));
    const void *data = resource_get_data(mgr_, id, nullptr);
    ASSERT_NE(data, nullptr);
    // All holders share one buffer, so finishing the load once fills the strong and the weak link
    // alike.
    EXPECT_EQ(resource_get_data(mgr_, link, nullptr), data);
    EXPECT_EQ(data_of(mgr_, weak), "shared");
    resource_free(mgr_, id);
    resource_free(mgr_, link);
    // Both strong holders had to go before the weak link lost its object.
    EXPECT_EQ(resource_is_stale(mgr_, weak), 1);
}

TEST_F(ResourceLoadTest, FreeingAWeaklyLinkedPendingLoadMakesTheLinkStale)
{
    package({plain("p", random_bytes(30000, 17))});
    const int id = resource_load_data(mgr_, "p", 0, 0);
    const int weak = resource_link_weak(mgr_, mgr_, id);
    resource_free(mgr_, id);
    // Stale at once, without a wait: the only strong holder is gone, so the pending load has
    // nobody left to finish for.
    EXPECT_EQ(resource_is_stale(mgr_, weak), 1);
    // The abandoned load must not hold up a later wait or bring data back into the weak entry.
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(resource_get_data(mgr_, weak, nullptr), nullptr);
}

/*-------------------------------- Volume ---------------------------------*/

TEST_F(ResourceLoadTest, HundredAndFiftyLoadsBackToBack)
{
    std::vector<testpkg::Entry> entries;
    std::vector<std::string> expected;
    for (int i = 0; i < 150; i++) {
        const std::string name = "e" + std::to_string(i);
        std::string data;
        // The rows rotate through a plain entry, a stream small enough for inflating at the
        // finish, and one large enough for a background job, so the three kinds are pending side
        // by side.
        switch (i % 3) {
        case 0:
            data = random_bytes(1000 + i * 37, 100 + i);
            entries.push_back(plain(name, data));
            break;
        case 1:
            data = text(5000 + i * 11, 200 + i);
            entries.push_back(deflated(name, data));
            break;
        default:
            data = random_bytes(20000 + i * 13, 300 + i);
            entries.push_back(deflated(name, data));
            break;
        }
        expected.push_back(data);
    }
    package(entries);
    resource_set_background_decompression(1, 8192, 8192, 1);

    std::vector<int> ids;
    for (int i = 0; i < 150; i++) {
        // These are more loads than the 100 read slots can serve together, so some must cope with
        // a full table.
        ids.push_back(resource_load_data(mgr_, ("e" + std::to_string(i)).c_str(), 0, 0));
        ASSERT_NE(ids.back(), 0) << i;
    }
    resource_wait(mgr_, resource_mark(mgr_));
    for (int i = 0; i < 150; i++) {
        ASSERT_EQ(data_of(mgr_, ids[i]), expected[i]) << i;
    }
    // Only the random third starts jobs. The longest text is 5000 + 148 * 11 = 6628 bytes, below
    // the threshold even unpacked, while the shortest random entry has 20000 + 2 * 13 = 20026.
    EXPECT_EQ(decompress_inits, 50);
}

/*---------------------- Textures, fonts and sounds -----------------------*/

TEST_F(ResourceLoadTest, ParsedLoadsHandTheirBuffersOver)
{
    // With no display open and no real image or font data, textures and
    // fonts are refused; the buffers handed over must still be freed
    // (LeakSanitizer checks).
    package({plain("t.png", "\x89PNG not really"), plain("f.font", "FONT"),
             deflated("f.ttf", text(20000, 18)), plain("s.wav", "RIFF....WAVE"),
             deflated("junk.wav", text(30000, 19))});
    resource_set_background_decompression(1, 8192, 8192, 1);
    const int texture = resource_load_texture(mgr_, "t.png", 0, 1);
    const int bitmap = resource_load_bitmap_font(mgr_, "f.font", 0);
    const int freetype = resource_load_freetype_font(mgr_, "f.ttf", 0);
    const int sound = resource_load_sound(mgr_, "s.wav", 0);
    const int junk = resource_load_sound(mgr_, "junk.wav", 0);
    // Every load is accepted, because the contents are judged only when the load is finished.
    for (int id : {texture, bitmap, freetype, sound, junk}) {
        ASSERT_NE(id, 0);
    }
    // Linked before the sound exists, so the finish has to give the new sound to this entry too.
    const int sound_link = resource_link(mgr_, mgr_, sound);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(resource_get_texture(mgr_, texture), 0);
    EXPECT_EQ(resource_get_font(mgr_, bitmap), 0);
    EXPECT_EQ(resource_get_font(mgr_, freetype), 0);
    Sound *made = resource_get_sound(mgr_, sound);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(resource_get_sound(mgr_, sound_link), made);
    EXPECT_EQ(resource_get_sound(mgr_, junk), nullptr);
    // A refused texture does not fall back to offering its raw file bytes as data.
    EXPECT_EQ(resource_get_data(mgr_, texture, nullptr), nullptr);
    resource_free(mgr_, texture);
    resource_free(mgr_, sound);
    // The link is a strong holder, so the sound outlives the entry that loaded it.
    EXPECT_EQ(resource_get_sound(mgr_, sound_link), made);
}

}  // namespace

}  // namespace load_test
