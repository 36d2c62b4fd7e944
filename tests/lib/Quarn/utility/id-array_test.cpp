// labels: unit threads
#include "utility/id-array.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace id_array_test {

namespace {

// Distinct non-null objects to register.
int objects[1000];

// Only the address matters, as an identity to compare; the integers behind it are not read. The
// index must stay within 0 to 999, and the largest used is 959, in the concurrent test.
void *obj(int i)
{
    return &objects[i];
}

TEST(IDArrayOrdinary, RegistersReusesAndFreesStorage)
{
    // The first initializer argument is the growth step and the second selects the threadsafe
    // mode. Identifier 0 means failure, so numbering starts at 1.
    IDArray a = ID_ARRAY_INITIALIZER(10, 0);
    EXPECT_EQ(id_array_register(&a, obj(1)), 1);
    EXPECT_EQ(id_array_register(&a, obj(2)), 2);
    EXPECT_EQ(id_array_register(&a, obj(3)), 3);
    // Ten usable slots plus the unused slot 0.
    EXPECT_EQ(id_array_size(&a), 11);

    id_array_release(&a, 2);
    EXPECT_EQ(id_array_get(&a, 2), nullptr);
    EXPECT_EQ(id_array_register(&a, obj(4)), 2);
    EXPECT_EQ(id_array_get(&a, 2), obj(4));

    id_array_release(&a, 1);
    id_array_release(&a, 2);
    id_array_release(&a, 3);
    // In the ordinary mode the last release frees the storage by itself; the threadsafe mode keeps
    // it until id_array_clean.
    EXPECT_EQ(a.array, nullptr);
    EXPECT_EQ(id_array_size(&a), 0);
    EXPECT_EQ(a.num_used, 0);
    // Registration starts again from the lowest released identifier.
    EXPECT_EQ(id_array_register(&a, obj(5)), 1);
    id_array_release(&a, 1);
}

TEST(IDArrayOrdinary, GrowsByTheStep)
{
    IDArray a = ID_ARRAY_INITIALIZER(10, 0);
    for (int i = 1; i <= 10; i++) {
        ASSERT_EQ(id_array_register(&a, obj(i)), i);
    }
    EXPECT_EQ(id_array_size(&a), 11);
    // Identifiers 1 to 10 fill the 11 slots, so the next registration adds one step of 10 and the
    // size becomes 21. Objects registered earlier must keep their identifiers across the growth.
    EXPECT_EQ(id_array_register(&a, obj(11)), 11);
    EXPECT_EQ(id_array_size(&a), 21);
    for (int i = 1; i <= 11; i++) {
        EXPECT_EQ(id_array_get(&a, i), obj(i));
    }
    for (int i = 1; i <= 11; i++) {
        id_array_release(&a, i);
    }
    EXPECT_EQ(a.array, nullptr);
}

TEST(IDArrayOrdinary, ReusesLowestFirst)
{
    IDArray a = ID_ARRAY_INITIALIZER(4, 0);
    for (int i = 1; i <= 6; i++) {
        ASSERT_EQ(id_array_register(&a, obj(i)), i);
    }
    // The holes are made in the order 5, 2, 3 but must be filled as 2, 3, 5. Only when none is
    // left does a new identifier, 7, follow the 6 in use.
    id_array_release(&a, 5);
    id_array_release(&a, 2);
    id_array_release(&a, 3);
    EXPECT_EQ(id_array_register(&a, obj(20)), 2);
    EXPECT_EQ(id_array_register(&a, obj(21)), 3);
    EXPECT_EQ(id_array_register(&a, obj(22)), 5);
    EXPECT_EQ(id_array_register(&a, obj(23)), 7);
    for (int i = 1; i <= 7; i++) {
        id_array_release(&a, i);
    }
    EXPECT_EQ(a.array, nullptr);
}

TEST(IDArrayOrdinary, RefusesBadArguments)
{
    IDArray a = ID_ARRAY_INITIALIZER(10, 0);
    // Refusal is reported as 0, which is never a valid identifier. A null object has to be refused
    // because null marks an empty slot.
    EXPECT_EQ(id_array_register(&a, nullptr), 0);
    EXPECT_EQ(id_array_register(nullptr, obj(1)), 0);
    IDArray zero = ID_ARRAY_INITIALIZER(0, 0);
    EXPECT_EQ(id_array_register(&zero, obj(1)), 0);
    IDArray negative = ID_ARRAY_INITIALIZER(-3, 0);
    EXPECT_EQ(id_array_register(&negative, obj(1)), 0);
    EXPECT_EQ(a.array, nullptr);
}

TEST(IDArrayOrdinary, RepeatedReleaseKeepsOtherIdentifiers)
{
    IDArray a = ID_ARRAY_INITIALIZER(10, 0);
    ASSERT_EQ(id_array_register(&a, obj(1)), 1);
    ASSERT_EQ(id_array_register(&a, obj(2)), 2);
    id_array_release(&a, 1);
    // The second release must not lower the count again. With two identifiers in use, counting it
    // twice would reach 0, and the storage would be freed while 2 is still registered.
    id_array_release(&a, 1);
    EXPECT_EQ(a.num_used, 1);
    EXPECT_EQ(id_array_get(&a, 2), obj(2));
    id_array_release(&a, 2);
    EXPECT_EQ(a.array, nullptr);
}

TEST(IDArrayOrdinary, CleanTrimsToHighestInUse)
{
    IDArray a = ID_ARRAY_INITIALIZER(10, 0);
    for (int i = 1; i <= 5; i++) {
        ASSERT_EQ(id_array_register(&a, obj(i)), i);
    }
    id_array_release(&a, 5);
    id_array_release(&a, 4);
    id_array_release(&a, 2);
    id_array_clean(&a);
    // Identifier 3 is the highest in use, so slots 0 to 3 remain. The hole at 2 survives, since
    // identifiers cannot be moved to close it.
    EXPECT_EQ(id_array_size(&a), 4);
    EXPECT_EQ(id_array_get(&a, 3), obj(3));
    EXPECT_EQ(id_array_get(&a, 1), obj(1));
    // Filling the hole, then growing past the trimmed end.
    EXPECT_EQ(id_array_register(&a, obj(6)), 2);
    EXPECT_EQ(id_array_register(&a, obj(7)), 4);
    // Growth starts from the trimmed size: 4 slots plus a step of 10.
    EXPECT_EQ(id_array_size(&a), 14);
    for (int i = 1; i <= 4; i++) {
        id_array_release(&a, i);
    }
    // The releases above have already emptied the array, so this also checks that cleaning an
    // empty one is harmless.
    id_array_clean(&a);
    EXPECT_EQ(a.array, nullptr);
    EXPECT_EQ(id_array_size(&a), 0);
}

TEST(IDArrayOrdinary, FindAndSet)
{
    IDArray a = ID_ARRAY_INITIALIZER(10, 0);
    ASSERT_EQ(id_array_register(&a, obj(1)), 1);
    ASSERT_EQ(id_array_register(&a, obj(2)), 2);
    // Registering the same object twice gives it two identifiers; a lookup by object then answers
    // the lower one.
    ASSERT_EQ(id_array_register(&a, obj(1)), 3);
    EXPECT_EQ(id_array_find(&a, obj(1)), 1);
    EXPECT_EQ(id_array_find(&a, obj(2)), 2);
    EXPECT_EQ(id_array_find(&a, obj(9)), 0);
    // Empty slots hold null, which names no object.
    EXPECT_EQ(id_array_find(&a, nullptr), 0);

    id_array_set(&a, 2, obj(9));
    EXPECT_EQ(id_array_get(&a, 2), obj(9));
    EXPECT_EQ(id_array_find(&a, obj(9)), 2);
    // Slot 0 is reserved and 11 equals the size, one past the last slot. Both writes must be
    // ignored, which the failed search for obj(8) shows.
    id_array_set(&a, 0, obj(8));
    id_array_set(&a, 11, obj(8));
    EXPECT_EQ(id_array_find(&a, obj(8)), 0);
    for (int i = 1; i <= 3; i++) {
        id_array_release(&a, i);
    }
}

// The parameter is the identifier to look up, or INT32_MAX as a marker replaced inside the test.
class IDArrayGetTest : public testing::TestWithParam<int> {};

TEST_P(IDArrayGetTest, OutOfRangeIsNull)
{
    // Both storage modes must give the same answer. Identifier 2 is the case that lies inside the
    // storage but was never registered.
    for (uint8_t threadsafe : {0, 1}) {
        IDArray a = ID_ARRAY_INITIALIZER(10, threadsafe);
        ASSERT_NE(id_array_register(&a, obj(1)), 0);
        const int id = GetParam() == INT32_MAX ? id_array_size(&a) : GetParam();
        EXPECT_EQ(id_array_get(&a, id), nullptr) << "threadsafe " << int(threadsafe);
        id_array_release(&a, 1);
        // Needed for the threadsafe pass, where releasing the last identifier leaves the blocks
        // allocated.
        id_array_clean(&a);
    }
}

// INT32_MAX stands for the array's size.
INSTANTIATE_TEST_SUITE_P(Ids, IDArrayGetTest, testing::Values(0, -1, INT32_MIN, 2, INT32_MAX));

TEST(IDArrayThreadsafe, GrowsABlockAtATime)
{
    IDArray a = ID_ARRAY_INITIALIZER(100, 1);
    for (int i = 1; i <= 99; i++) {
        ASSERT_EQ(id_array_register(&a, obj(i)), i);
    }
    // Here slot 0 is part of the first block, so a step of 100 yields identifiers 1 to 99.
    // Identifier 100 opens a second block and the size becomes 200, not 201.
    EXPECT_EQ(id_array_size(&a), 100);
    EXPECT_NE(a.mutex, nullptr);
    EXPECT_EQ(id_array_register(&a, obj(100)), 100);
    EXPECT_EQ(id_array_size(&a), 200);
    for (int i = 1; i <= 100; i++) {
        ASSERT_EQ(id_array_get(&a, i), obj(i));
    }
    EXPECT_EQ(id_array_find(&a, obj(100)), 100);
    EXPECT_EQ(id_array_get(&a, 101), nullptr);

    id_array_release(&a, 50);
    EXPECT_EQ(id_array_register(&a, obj(500)), 50);
    // Released identifiers keep their blocks.
    for (int i = 1; i <= 100; i++) {
        id_array_release(&a, i);
    }
    EXPECT_EQ(id_array_size(&a), 200);
    // With nothing in use, cleaning gives back the blocks and the mutex, returning the array to
    // its state before the first registration.
    id_array_clean(&a);
    EXPECT_EQ(id_array_size(&a), 0);
    EXPECT_EQ(a.array, nullptr);
    EXPECT_EQ(a.mutex, nullptr);
}

TEST(IDArrayThreadsafe, CleanKeepsBlocksUpToHighestInUse)
{
    IDArray a = ID_ARRAY_INITIALIZER(100, 1);
    for (int i = 1; i <= 250; i++) {
        ASSERT_EQ(id_array_register(&a, obj(i)), i);
    }
    EXPECT_EQ(id_array_size(&a), 300);
    // Leaves 1 and 150 in use. Blocks cover 0 to 99, 100 to 199 and 200 to 299, so only the third
    // is free of live identifiers and the size drops from 300 to 200.
    for (int i = 2; i <= 250; i++) {
        if (i != 150) {
            id_array_release(&a, i);
        }
    }
    id_array_clean(&a);
    EXPECT_EQ(id_array_size(&a), 200);
    EXPECT_EQ(id_array_get(&a, 1), obj(1));
    EXPECT_EQ(id_array_get(&a, 150), obj(150));
    EXPECT_EQ(id_array_get(&a, 250), nullptr);
    // The next free identifier is the lowest released, and growth resumes
    // after the kept blocks.
    EXPECT_EQ(id_array_register(&a, obj(2)), 2);
    // Fills the holes around 150, so that 200 is the first identifier to need a new block.
    for (int i = 3; i <= 199; i++) {
        if (i != 150) {
            ASSERT_EQ(id_array_register(&a, obj(i)), i);
        }
    }
    EXPECT_EQ(id_array_register(&a, obj(200)), 200);
    EXPECT_EQ(id_array_size(&a), 300);
    EXPECT_EQ(id_array_get(&a, 200), obj(200));
    for (int i = 1; i <= 200; i++) {
        id_array_release(&a, i);
    }
    id_array_clean(&a);
    EXPECT_EQ(a.mutex, nullptr);
}

TEST(IDArrayThreadsafe, SmallBlocksChain)
{
    // Two slots per block make a long chain: identifiers 1 to 21 with slot 0 need 22 slots, or 11
    // blocks. Identifier 17 is the second slot of the ninth block, so setting it checks access
    // deep in the chain.
    IDArray a = ID_ARRAY_INITIALIZER(2, 1);
    for (int i = 1; i <= 21; i++) {
        ASSERT_EQ(id_array_register(&a, obj(i)), i);
    }
    EXPECT_EQ(id_array_size(&a), 22);
    for (int i = 1; i <= 21; i++) {
        EXPECT_EQ(id_array_get(&a, i), obj(i));
        EXPECT_EQ(id_array_find(&a, obj(i)), i);
    }
    id_array_set(&a, 17, obj(99));
    EXPECT_EQ(id_array_get(&a, 17), obj(99));
    for (int i = 1; i <= 21; i++) {
        id_array_release(&a, i);
    }
    id_array_clean(&a);
    EXPECT_EQ(a.array, nullptr);
}

TEST(IDArrayThreadsafe, RefusesStepOneAndWorksWithoutAMutex)
{
    // A step of 1 is refused in the threadsafe mode, and before a mutex is made, so there is
    // nothing to clean up afterwards.
    IDArray one = ID_ARRAY_INITIALIZER(1, 1);
    EXPECT_EQ(id_array_register(&one, obj(1)), 0);
    EXPECT_EQ(one.mutex, nullptr);

    // Nothing registered yet: no mutex, and nothing to find or release.
    IDArray a = ID_ARRAY_INITIALIZER(10, 1);
    EXPECT_EQ(id_array_find(&a, obj(1)), 0);
    id_array_release(&a, 1);
    id_array_clean(&a);
    EXPECT_EQ(a.mutex, nullptr);
    // Releasing an identifier that was never handed out must not disturb where registration
    // begins.
    EXPECT_EQ(a.first_free, 1);
}

// Starts all workers at once, so that first registrations race for the mutex.
template <typename Work>
void run_together(int count, Work work)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < count; t++) {
        // The index is captured by value because the loop changes it; the rest is captured by
        // reference and stays alive until the joins below. All workers call the same work object
        // at once, so it may touch only per-thread or synchronized data.
        workers.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < count) {
                std::this_thread::yield();
            }
            work(t);
        });
    }
    for (auto &w : workers) {
        w.join();
    }
}

TEST(IDArrayThreadsafe, ConcurrentRegistrationHandsOutDistinctIdentifiers)
{
    constexpr int THREADS = 8, PER_THREAD = 120;
    for (int round = 0; round < 5; round++) {
        // A step of 7 makes growth frequent: 960 identifiers and slot 0 need 138 blocks. A new
        // array in each round repeats the race to create the mutex.
        IDArray a = ID_ARRAY_INITIALIZER(7, 1);
        std::vector<std::vector<int>> ids(THREADS);
        // Each thread appends only to its own inner vector, and the outer one already has its full
        // size, so the bookkeeping needs no lock.
        run_together(THREADS, [&](int t) {
            for (int i = 0; i < PER_THREAD; i++) {
                const int id = id_array_register(&a, obj(t * PER_THREAD + i));
                ids[t].push_back(id);
                // Lock-free lookups of its own identifiers while others grow the chain.
                if (i % 16 == 0) {
                    for (int seen : ids[t]) {
                        ASSERT_NE(id_array_get(&a, seen), nullptr);
                    }
                }
            }
        });
        std::set<int> all;
        for (int t = 0; t < THREADS; t++) {
            for (int i = 0; i < PER_THREAD; i++) {
                const int id = ids[t][i];
                ASSERT_GE(id, 1);
                ASSERT_EQ(id_array_get(&a, id), obj(t * PER_THREAD + i));
                all.insert(id);
            }
        }
        EXPECT_EQ(int(all.size()), THREADS * PER_THREAD);
        // 960 distinct values, none below 1 and none above 960, can only be 1 to 960 without a
        // gap.
        EXPECT_EQ(*all.rbegin(), THREADS * PER_THREAD);
        EXPECT_EQ(a.num_used, THREADS * PER_THREAD);

        // Concurrent release and re-registration keep the identifiers packed.
        run_together(THREADS, [&](int t) {
            // Each thread gives up its 60 even-indexed entries, 480 in all, then registers the
            // same objects again. The new identifiers may have belonged to another thread.
            for (int i = 0; i < PER_THREAD; i += 2) {
                id_array_release(&a, ids[t][i]);
            }
            for (int i = 0; i < PER_THREAD; i += 2) {
                ids[t][i] = id_array_register(&a, obj(t * PER_THREAD + i));
                // Each object is registered once at a time, so the search has a single right
                // answer even while other threads change the array.
                ASSERT_EQ(id_array_find(&a, obj(t * PER_THREAD + i)), ids[t][i]);
            }
        });
        all.clear();
        for (int t = 0; t < THREADS; t++) {
            for (int id : ids[t]) {
                all.insert(id);
            }
        }
        EXPECT_EQ(int(all.size()), THREADS * PER_THREAD);
        EXPECT_EQ(*all.rbegin(), THREADS * PER_THREAD);

        for (int id : all) {
            id_array_release(&a, id);
        }
        id_array_clean(&a);
        EXPECT_EQ(a.mutex, nullptr);
    }
}

}  // namespace

}  // namespace id_array_test
