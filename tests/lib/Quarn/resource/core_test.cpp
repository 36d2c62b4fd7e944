// labels: unit
#include <quarn/resource.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/memory.h>
#include <quarn/sound.h>

namespace core_test {

namespace {

class ResourceCoreTest : public ::testing::Test {
protected:
    // The calls under test work between resource_init and resource_cleanup, so each case starts
    // from a fresh setup. The cases destroy the managers they made before TearDown runs.
    void SetUp() override { resource_init(); }
    void TearDown() override { resource_cleanup(); }
};

// A data resource holding one recognisable int.
int new_tagged(ResourceManager *mgr, int tag)
{
    // Alignment and flags are both 0 here. The cases that care about either call resource_new_data
    // themselves.
    const int id = resource_new_data(mgr, sizeof(int), 0, 0);
    // An id of 0 has no buffer behind it, so the write is skipped and the caller sees the 0 for
    // itself.
    if (id) {
        *static_cast<int *>(resource_get_data(mgr, id, nullptr)) = tag;
    }
    return id;
}

// Reads the int that new_tagged stored. The answer is -1 when the entry yields no data, which is
// why the tags used in these cases are zero or above.
int tag_of(ResourceManager *mgr, int id)
{
    const void *data = resource_get_data(mgr, id, nullptr);
    return data ? *static_cast<const int *>(data) : -1;
}

TEST_F(ResourceCoreTest, CreateRefusesNegativeCountsAndDestroyIgnoresNull)
{
    // A count of -1 is refused, while 0 is a valid starting size that the next case relies on.
    EXPECT_EQ(resource_create(-1), nullptr);
    // These three calls return nothing to compare; the check is that they come back at all when
    // given no manager.
    resource_destroy(nullptr);
    resource_free_all(nullptr);
    resource_free(nullptr, 1);
    EXPECT_EQ(resource_new_data(nullptr, 4, 0, 0), 0);
    EXPECT_EQ(resource_get_data(nullptr, 1, nullptr), nullptr);
}

TEST_F(ResourceCoreTest, GrowingTheTableKeepsEveryIdentifier)
{
    // Nothing is reserved up front, so the room for 150 objects has to come from growth.
    ResourceManager *mgr = resource_create(0);
    ASSERT_NE(mgr, nullptr);
    std::vector<int> ids;
    for (int i = 0; i < 150; i++) {
        const int id = new_tagged(mgr, 1000 + i);
        // With nothing freed in between, identifiers run on from 1: i = 0 gives 1 and i = 149
        // gives 150.
        ASSERT_EQ(id, i + 1);
        ids.push_back(id);
    }
    // The tags are read back only after the last object is in, so early entries are checked after
    // whatever moves the later ones caused.
    for (int i = 0; i < 150; i++) {
        EXPECT_EQ(tag_of(mgr, ids[i]), 1000 + i);
    }
    // Freed identifiers are reused lowest first.
    resource_free(mgr, 7);
    // Freeing 7 before 3 tells lowest-first reuse apart from reuse in the order of freeing, which
    // would hand out 7 first. Once both gaps are filled, numbering goes on at 151.
    resource_free(mgr, 3);
    EXPECT_EQ(new_tagged(mgr, 1), 3);
    EXPECT_EQ(new_tagged(mgr, 2), 7);
    EXPECT_EQ(new_tagged(mgr, 3), 151);
    resource_destroy(mgr);
}

TEST_F(ResourceCoreTest, StrongLinkKeepsTheObjectUntilTheLastHolderGoes)
{
    ResourceManager *a = resource_create(10);
    ResourceManager *b = resource_create(10);
    const int id = new_tagged(a, 42);
    // The address is kept so that the links can be shown to share this very buffer instead of
    // holding copies.
    void *data = resource_get_data(a, id, nullptr);

    // The arguments are the manager that receives the link, the manager that holds the object, and
    // the identifier there. Even within one manager the link gets an identifier of its own.
    const int same = resource_link(a, a, id);
    const int other = resource_link(b, a, id);
    ASSERT_NE(same, 0);
    ASSERT_NE(same, id);
    ASSERT_NE(other, 0);
    EXPECT_EQ(resource_get_data(a, same, nullptr), data);
    EXPECT_EQ(resource_get_data(b, other, nullptr), data);

    int size = -1;
    // The entry that created the object goes first, which shows that it has no special standing:
    // either remaining link is enough to keep the buffer.
    resource_free(a, id);
    EXPECT_EQ(resource_get_data(a, id, nullptr), nullptr);
    EXPECT_EQ(resource_get_data(a, same, &size), data);
    EXPECT_EQ(size, static_cast<int>(sizeof(int)));
    resource_free(a, same);
    // By now the manager that created the object holds nothing of it, and the link in the other
    // manager still reads the tag.
    EXPECT_EQ(tag_of(b, other), 42);
    EXPECT_EQ(resource_is_stale(b, other), 0);
    // The last holder releases the buffer (a leak or double free fails under ASan).
    resource_free(b, other);
    EXPECT_EQ(resource_get_data(b, other, nullptr), nullptr);
    resource_destroy(a);
    resource_destroy(b);
}

TEST_F(ResourceCoreTest, WeakLinksGoStaleWhenTheLastStrongHolderIsFreed)
{
    ResourceManager *a = resource_create(10);
    ResourceManager *b = resource_create(10);
    const int id = new_tagged(a, 5);
    // One weak link sits beside the object and one in another manager, since freeing the object
    // has to reach both tables.
    const int weak1 = resource_link_weak(a, a, id);
    const int weak2 = resource_link_weak(b, a, id);
    ASSERT_NE(weak1, 0);
    ASSERT_NE(weak2, 0);
    EXPECT_EQ(tag_of(b, weak2), 5);
    EXPECT_EQ(resource_is_stale(a, weak1), 0);

    // This is the only strong holder, so the two weak links do not keep the object alive.
    resource_free(a, id);
    EXPECT_EQ(resource_is_stale(a, weak1), 1);
    EXPECT_EQ(resource_is_stale(b, weak2), 1);
    // Starting from -1 shows that a failed lookup still writes the size, as 0.
    int size = -1;
    EXPECT_EQ(resource_get_data(a, weak1, &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(resource_get_data(b, weak2, nullptr), nullptr);
    // A stale entry keeps its identifier until it is freed.
    EXPECT_EQ(resource_link(a, a, weak1), 0);
    // In this manager the object was 1 and weak1 is 2. The new object takes the freed 1; the stale
    // 2 counts as occupied.
    EXPECT_NE(new_tagged(a, 1), weak1);
    resource_free(a, weak1);
    resource_free(b, weak2);
    // Stale describes an entry whose object has gone. Once the entry itself is freed it is merely
    // unused, so the answer is 0, and 2 becomes the lowest free identifier.
    EXPECT_EQ(resource_is_stale(a, weak1), 0);
    EXPECT_EQ(new_tagged(a, 2), weak1);
    resource_destroy(a);
    resource_destroy(b);
}

TEST_F(ResourceCoreTest, FreeingAWeakLinkLeavesTheObjectAlone)
{
    ResourceManager *mgr = resource_create(10);
    const int id = new_tagged(mgr, 9);
    const int weak = resource_link_weak(mgr, mgr, id);
    // A weak link has no share in keeping the object, so releasing it must not release the tag's
    // buffer.
    resource_free(mgr, weak);
    EXPECT_EQ(tag_of(mgr, id), 9);
    EXPECT_EQ(resource_is_stale(mgr, id), 0);
    resource_destroy(mgr);
}

TEST_F(ResourceCoreTest, LinkRefusesWhatNamesNoLiveObject)
{
    ResourceManager *mgr = resource_create(10);
    const int id = new_tagged(mgr, 1);
    const int freed = new_tagged(mgr, 2);
    resource_free(mgr, freed);

    // Refused in turn are a freed entry, identifier 0, an identifier past the ten entries, and a
    // missing manager on either side.
    EXPECT_EQ(resource_link(mgr, mgr, freed), 0);
    EXPECT_EQ(resource_link(mgr, mgr, 0), 0);
    EXPECT_EQ(resource_link(mgr, mgr, 11), 0);
    EXPECT_EQ(resource_link(mgr, nullptr, id), 0);
    EXPECT_EQ(resource_link_weak(mgr, nullptr, id), 0);
    EXPECT_EQ(resource_link(nullptr, mgr, id), 0);
    // The refusals left the freed slot free.
    EXPECT_EQ(new_tagged(mgr, 3), freed);
    resource_destroy(mgr);
}

TEST_F(ResourceCoreTest, LinksSurviveTheTableMovingInBothDirections)
{
    // A caller-declared manager of one entry must move its table to grow.
    alignas(RESOURCE_STATIC_ALIGN) static unsigned char buf[resource_static_size(1)];
    // The fields are the buffer, its size in bytes, the entry count, and a private pointer that is
    // null until the manager is set up.
    ResourceManager fixed = {buf, sizeof(buf), 1, nullptr};
    ResourceManager *other = resource_create(1);

    // This takes the single entry the buffer has room for, so the next entry in this manager
    // cannot fit there.
    const int first = new_tagged(&fixed, 10);
    const int from_other = resource_link(other, &fixed, first);  // other's table grows too
    ASSERT_NE(from_other, 0);
    const int to_other_id = new_tagged(other, 20);
    const int into_other = resource_link(&fixed, other, to_other_id);  // fixed's table moves
    ASSERT_EQ(into_other, 2);
    std::vector<int> filler;
    // Links now run both ways between the two managers, so moving this table moves entries that
    // the other table is linked with.
    for (int i = 0; i < 120; i++) {
        filler.push_back(new_tagged(&fixed, i));  // and grows again
    }

    // With the original gone, the tag can be reached only through the link, which must have
    // followed the table moves.
    resource_free(&fixed, first);
    EXPECT_EQ(tag_of(other, from_other), 10);
    resource_free(other, to_other_id);
    EXPECT_EQ(tag_of(&fixed, into_other), 20);
    resource_free(other, from_other);
    resource_free(&fixed, into_other);
    resource_destroy(&fixed);
    resource_destroy(other);
}

TEST_F(ResourceCoreTest, FreeAllLeavesAnotherManagersStrongLinkAlive)
{
    ResourceManager *a = resource_create(10);
    ResourceManager *b = resource_create(10);
    const int id = new_tagged(a, 77);
    // This object has no link, so resource_free_all drops its last holder, while the first object
    // keeps one in the other manager.
    new_tagged(a, 1);
    const int link = resource_link(b, a, id);
    resource_free_all(a);
    EXPECT_EQ(resource_get_data(a, id, nullptr), nullptr);
    EXPECT_EQ(tag_of(b, link), 77);
    resource_destroy(a);
    resource_destroy(b);
}

TEST_F(ResourceCoreTest, CallerDeclaredManagerChecksItsBuffer)
{
    // The 8 extra bytes let the oversized row name a size that really exists, and keep four
    // entries starting at buf + 4 inside the array.
    alignas(RESOURCE_STATIC_ALIGN) static unsigned char buf[resource_static_size(4) + 8];
    struct Case {
        const char *what;
        void *buffer;
        int size;
        int count;
    };
    // Each row breaks one rule of a caller-declared manager: size and count must agree, the count
    // must not be negative, and the buffer must be present and aligned.
    const Case bad[] = {
        {"size not matching the count", buf, resource_static_size(4) + 8, 4},
        {"size one entry short", buf, resource_static_size(3), 4},
        {"negative count", buf, resource_static_size(0), -1},
        {"no buffer", nullptr, resource_static_size(4), 4},
        {"misaligned buffer", buf + 4, resource_static_size(4), 4},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.what);
        ResourceManager mgr = {c.buffer, c.size, c.count, nullptr};
        // All three calls would set the manager up on first use, so each has to meet the bad
        // buffer and answer 0.
        EXPECT_EQ(resource_new_data(&mgr, 4, 0, 0), 0);
        EXPECT_EQ(resource_mark(&mgr), 0);
        EXPECT_EQ(resource_strdup(&mgr, "x", 0), 0);
        // A refused setup leaves the private pointer null, and destroying such a manager must also
        // be harmless.
        EXPECT_EQ(mgr.private_, nullptr);
        resource_destroy(&mgr);
    }
}

TEST_F(ResourceCoreTest, CallerDeclaredManagerCanBeUsedAgainAfterDestroy)
{
    alignas(RESOURCE_STATIC_ALIGN) static unsigned char buf[resource_static_size(2)];
    ResourceManager mgr = {buf, sizeof(buf), 2, nullptr};
    // Accessors do not set a fresh manager up.
    EXPECT_EQ(resource_get_data(&mgr, 1, nullptr), nullptr);
    EXPECT_EQ(mgr.private_, nullptr);

    // The second round gets identifiers 1 to 3 again, which shows that destroying puts the manager
    // back to its declared state although its table had left the buffer.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(new_tagged(&mgr, 1), 1);
        EXPECT_EQ(new_tagged(&mgr, 2), 2);
        EXPECT_EQ(new_tagged(&mgr, 3), 3);  // beyond the buffer: the table moves out
        EXPECT_EQ(tag_of(&mgr, 1), 1);
        EXPECT_EQ(tag_of(&mgr, 3), 3);
        resource_destroy(&mgr);
        EXPECT_EQ(mgr.private_, nullptr);
    }
}

TEST_F(ResourceCoreTest, CreatingOperationsRecordSizesAndCopies)
{
    ResourceManager *mgr = resource_create(10);
    const char text[] = "hello";

    int size = 0;
    // Length 5 leaves out the terminator, so the copy is compared by bytes and not as a string.
    const int copy = resource_copy_data(mgr, text, 5, 0, 0);
    const char *data = static_cast<const char *>(resource_get_data(mgr, copy, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);
    EXPECT_NE(data, text);

    const int dup = resource_strdup(mgr, "abc", 0);
    EXPECT_STREQ(static_cast<const char *>(resource_get_data(mgr, dup, &size)), "abc");
    // The recorded size counts the terminator: three letters and one zero byte.
    EXPECT_EQ(size, 4);

    // An empty object still has a non-null address, which tells it apart from a missing one.
    const int empty = resource_new_data(mgr, 0, 0, 0);
    EXPECT_NE(resource_get_data(mgr, empty, &size), nullptr);
    EXPECT_EQ(size, 0);

    const int aligned = resource_new_data(mgr, 10, 256, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(resource_get_data(mgr, aligned, nullptr)) % 256, 0u);

    // Flag 32 asks for a zeroed buffer (ASan fills other new blocks).
    const int zeroed = resource_new_data(mgr, 1000, 0, 32);
    const unsigned char *bytes = static_cast<const unsigned char *>(resource_get_data(mgr, zeroed, nullptr));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 1000; i++) {
        ASSERT_EQ(bytes[i], 0) << i;
    }

    EXPECT_EQ(resource_copy_data(mgr, nullptr, 4, 0, 0), 0);
    EXPECT_EQ(resource_strdup(mgr, nullptr, 0), 0);
    EXPECT_EQ(resource_new_data(mgr, -1, 0, 0), 0);
    resource_destroy(mgr);
}

TEST_F(ResourceCoreTest, GetVariantsAnswerTheObjectAndKeepTheEntry)
{
    ResourceManager *mgr = resource_create(10);
    void *data = resource_get_new_data(mgr, 16, 0, 0);
    ASSERT_NE(data, nullptr);
    // The get variants return the address in place of the identifier. The entry exists all the
    // same, and as the first in the manager it is 1.
    EXPECT_EQ(resource_get_data(mgr, 1, nullptr), data);
    char *copy = static_cast<char *>(resource_get_copy_data(mgr, "xyz", 3, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, "xyz", 3), 0);
    char *str = resource_get_strdup(mgr, "name", 0);
    EXPECT_STREQ(str, "name");
    EXPECT_EQ(resource_get_strdup(mgr, nullptr, 0), nullptr);
    // The buffers are released with the manager.
    resource_destroy(mgr);
}

TEST_F(ResourceCoreTest, TakenObjectsAnswerOnlyThroughTheirOwnType)
{
    ResourceManager *mgr = resource_create(10);
    void *buffer = mem_alloc(0x20, 0, 0);
    // The length passed is 4294967328, while the size comes back through an int. What remains is
    // 0x20, the buffer's real length.
    const int data = resource_take_data(mgr, buffer, (int64_t{1} << 32) + 0x20);
    const int texture = resource_take_texture(mgr, 7);
    void *wav = mem_alloc(12, 0, 0);
    std::memcpy(wav, "RIFF....WAVE", 12);
    Sound *made = sound_create(wav, 12, SOUND_FORMAT_AUTODETECT, 1);
    ASSERT_NE(made, nullptr);
    const int sound = resource_take_sound(mgr, made);

    int size = -1;
    EXPECT_EQ(resource_get_data(mgr, data, &size), buffer);
    EXPECT_EQ(size, 0x20);  // the low 32 bits
    // A lookup through another type's accessor answers null or 0 even though the identifier is in
    // use.
    EXPECT_EQ(resource_get_data(mgr, texture, &size), nullptr);
    EXPECT_EQ(resource_get_texture(mgr, texture), 7);
    EXPECT_EQ(resource_get_texture(mgr, data), 0);
    EXPECT_EQ(resource_get_font(mgr, texture), 0);
    EXPECT_EQ(resource_get_sound(mgr, sound), made);
    EXPECT_EQ(resource_get_sound(mgr, texture), nullptr);

    EXPECT_EQ(resource_take_data(mgr, nullptr, 4), 0);
    EXPECT_EQ(resource_take_texture(mgr, 0), 0);
    EXPECT_EQ(resource_take_sound(mgr, nullptr), 0);
    resource_destroy(mgr);
}

TEST_F(ResourceCoreTest, FailedTextureCreationLeavesNoEntry)
{
    // Textures need positive sizes; a refusal must not keep the entry.
    ResourceManager *mgr = resource_create(10);
    // Each of the four calls has one size of zero or below, and both the identifier and the get
    // variants are covered.
    EXPECT_EQ(resource_new_texture(mgr, 0, 4, 0, 0), 0);
    EXPECT_EQ(resource_new_texture_from_display(mgr, 0, 0, 4, 0, 0, 0, 0), 0);
    EXPECT_EQ(resource_get_new_texture(mgr, 4, -1, 0, 0), 0);
    EXPECT_EQ(resource_get_new_texture_from_display(mgr, 0, 0, -4, 4, 1, 0, 0), 0);
    // Getting identifier 1 proves that all four refusals gave their entry back.
    EXPECT_EQ(new_tagged(mgr, 1), 1);
    resource_destroy(mgr);
}

}  // namespace

}  // namespace core_test
