// labels: unit
// Checks of FONT file headers and character tables.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "font/font-file.h"
#include "font_test_util.h"

namespace font_file_test {

namespace {

using fonttest::Bytes;

// Two glyphs and an 8-byte stand-in image: 24 + 32 + 8 = 64 bytes.
Bytes base_file()
{
    // The header fills bytes 0 to 23, the table 24 to 55 and the image 56 to 63. The patches in
    // the cases below rely on these offsets.
    return fonttest::font_file(12, 9,
                               {{'A', 0, 0, 5, 7, 7, 0, 256}, {'B', 6, 0, 5, 7, 7, 0, 256}},
                               Bytes(8, 0xEE));
}

// Overwrites two bytes in place, high byte first. Only the low 16 bits are kept, so −1 and 0xFFFF
// store the same bytes.
void set16(Bytes &b, size_t at, int value)
{
    b[at] = uint8_t(value >> 8);
    b[at + 1] = uint8_t(value);
}

// The cast to unsigned before the shift makes −1 come out as four 0xFF bytes.
void set32(Bytes &b, size_t at, int64_t value)
{
    set16(b, at, int(uint32_t(value) >> 16));
    set16(b, at + 2, int(value & 0xFFFF));
}

// Parses from a 4-aligned copy, as FONT files are loaded.
int parse(const Bytes &file, int size, FontFileHeader *header)
{
    // The parser refuses misaligned buffers, so the copy has to be aligned. The size is passed on
    // apart from the copied bytes, which lets a case claim a shorter file than the buffer holds.
    alignas(4) uint8_t buf[256] = {};
    std::memcpy(buf, file.data(), std::min(file.size(), sizeof(buf)));
    return font_parse_header(buf, size, header);
}

// Each case patches its own fresh copy of the valid file, so one fault is tried at a time and
// patches don't add up.
struct HeaderCase {
    const char *name;
    std::function<void(Bytes &)> patch;
    int size;  // bytes passed; -1 for the whole file
    int expect;
};

class FontHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(FontHeaderTest, ChecksEveryField)
{
    const HeaderCase &c = GetParam();
    Bytes file = base_file();
    c.patch(file);
    FontFileHeader header;
    // The fill makes a write visible: after a refusal the 16-bit count must still read 0x5555.
    std::memset(&header, 0x55, sizeof(header));
    EXPECT_EQ(parse(file, c.size < 0 ? int(file.size()) : c.size, &header), c.expect);
    if (!c.expect) {
        EXPECT_EQ(header.charinfo_count, 0x5555) << "a refused header is not written";
    }
}

// The patches address the version at byte 4, the table's offset at 8, its count at 12 and entry
// size at 14, and the image's offset at 16 and size at 20. Limits are tried from both sides: in 56
// bytes two entries fit, 24 + 2 × 16 = 56, while three would need 72. An empty table or image may
// start at the very end, 64, but not at 65.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontHeaderTest,
    ::testing::Values(
        HeaderCase{"Valid", [](Bytes &) {}, -1, 1},
        HeaderCase{"ShorterThanAHeader", [](Bytes &) {}, 23, 0},
        HeaderCase{"WrongMagic", [](Bytes &b) { b[3] = 'X'; }, -1, 0},
        HeaderCase{"Version0", [](Bytes &b) { b[4] = 0; }, -1, 0},
        HeaderCase{"Version2", [](Bytes &b) { b[4] = 2; }, -1, 0},
        HeaderCase{"EntrySize20", [](Bytes &b) { set16(b, 14, 20); }, -1, 0},
        HeaderCase{"TableOffsetNegative", [](Bytes &b) { set32(b, 8, -1); }, -1, 0},
        HeaderCase{"EmptyTableAtTheEnd", [](Bytes &b) { set32(b, 8, 64); set16(b, 12, 0); }, -1, 1},
        HeaderCase{"TableOffsetPastTheEnd", [](Bytes &b) { set32(b, 8, 65); set16(b, 12, 0); }, -1, 0},
        HeaderCase{"FileCutBeforeTheImage", [](Bytes &b) { set16(b, 12, 2); }, 56, 0},
        HeaderCase{"TableExactlyFits", [](Bytes &b) { set16(b, 12, 2); set32(b, 20, 0); set32(b, 16, 56); }, 56, 1},
        HeaderCase{"TableOneEntryTooLong", [](Bytes &b) { set16(b, 12, 3); set32(b, 20, 0); set32(b, 16, 56); }, 56, 0},
        HeaderCase{"TableClaims40000Entries", [](Bytes &b) { set16(b, 12, 40000); }, -1, 0},
        // The count is unsigned: read as signed it would be -1 and pass.
        HeaderCase{"TableClaims65535Entries", [](Bytes &b) { set16(b, 12, 0xFFFF); }, -1, 0},
        HeaderCase{"ImageOffsetNegative", [](Bytes &b) { set32(b, 16, -1); }, -1, 0},
        HeaderCase{"ImageOffsetPastTheEnd", [](Bytes &b) { set32(b, 16, 65); set32(b, 20, 0); }, -1, 0},
        HeaderCase{"ImageOneByteTooLong", [](Bytes &b) { set32(b, 20, 9); }, -1, 0},
        HeaderCase{"ImageEndsAtTheEnd", [](Bytes &b) { set32(b, 16, 64); set32(b, 20, 0); }, -1, 1}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

// The expected numbers all differ, so two fields swapped would show. Bytes left in file order
// would show as well: a count of 2 would read as 512 on a little-endian host.
TEST(FontHeaderFieldsTest, AreConvertedToHostOrder)
{
    Bytes file = base_file();
    file[7] = 0x77;  // pad, ignored
    FontFileHeader h;
    ASSERT_EQ(parse(file, int(file.size()), &h), 1);
    // The magic is compared by its length of four, with no terminator relied on.
    EXPECT_EQ(std::string(h.magic, 4), "FONT");
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.height, 12);
    EXPECT_EQ(h.baseline, 9);
    EXPECT_EQ(h.charinfo_offset, 24);
    EXPECT_EQ(h.charinfo_count, 2);
    EXPECT_EQ(h.charinfo_size, 16);
    EXPECT_EQ(h.texture_offset, 56);
    EXPECT_EQ(h.texture_size, 8);
}

TEST(FontHeaderFieldsTest, RefusesNullAndMisalignedBuffers)
{
    const Bytes file = base_file();
    alignas(4) uint8_t buf[72];
    // The same valid bytes are placed one byte off, so alignment is the only ground for refusal.
    // The last check accepts them at the aligned start.
    std::memcpy(buf + 1, file.data(), file.size());
    FontFileHeader h;
    EXPECT_EQ(font_parse_header(buf + 1, int(file.size()), &h), 0);
    std::memcpy(buf, file.data(), file.size());
    EXPECT_EQ(font_parse_header(buf, int(file.size()), nullptr), 0);
    EXPECT_EQ(font_parse_header(nullptr, int(file.size()), &h), 0);
    EXPECT_EQ(font_parse_header(buf, int(file.size()), &h), 1);
}

TEST(FontCharInfoTest, ConvertsSignedAndUnsignedFields)
{
    Bytes table;
    fonttest::put32(table, 0x1F600);
    fonttest::put16(table, 300);
    fonttest::put16(table, 2);
    // A width of 200 would turn negative if read as signed, while 0xFD has to be read as signed to
    // give −3. The 0x99 is padding and must not leak into a field.
    table.insert(table.end(), {200, 17, 0xFD, 0x99});  // ascent -3
    // Kerning is in 1/256 pixel: −1.5 × 256 = −384, and 2.5 × 256 = 640.
    fonttest::put16(table, -384 & 0xFFFF);  // -1.5 pixels
    fonttest::put16(table, 640);            // 2.5 pixels
    alignas(4) uint8_t buf[16];
    std::memcpy(buf, table.data(), 16);
    FontFileCharInfo c;
    ASSERT_EQ(font_parse_charinfo(buf, 1, 1, &c), 1);
    EXPECT_EQ(c.ch, 0x1F600);
    EXPECT_EQ(c.x, 300);
    EXPECT_EQ(c.y, 2);
    EXPECT_EQ(c.w, 200);
    EXPECT_EQ(c.h, 17);
    EXPECT_EQ(c.ascent, -3);
    EXPECT_EQ(c.prekern, -384);
    EXPECT_EQ(c.postkern, 640);
}

// The fault goes into the second entry, so a parser that stored the first entry before checking
// the rest would be caught.
struct TableCase {
    const char *name;
    int field_offset;  // within the second entry
    bool wide;         // a 32-bit field
    int64_t value;
    int expect;
};

class FontTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(FontTableTest, OneBadEntryRefusesTheWholeTable)
{
    const TableCase &c = GetParam();
    Bytes file = base_file();
    // Skips the 24-byte header and the first 16-byte entry: x of the second entry, at field offset
    // 4, is byte 44 of the file.
    const size_t at = 24 + 16 + c.field_offset;
    c.wide ? set32(file, at, c.value) : set16(file, at, int(c.value & 0xFFFF));
    alignas(4) uint8_t buf[32];
    // The table parser takes a pointer to the entries themselves, not to the file, so the header
    // is left out.
    std::memcpy(buf, file.data() + 24, 32);
    FontFileCharInfo out[2];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(font_parse_charinfo(buf, 2, 1, out), c.expect);
    if (c.expect) {
        EXPECT_EQ(out[0].ch, 'A');
    } else {
        EXPECT_EQ(out[0].ch, 0x55555555) << "nothing is written";
    }
}

// Coordinates are signed 16-bit values: 0xFFFF reads as −1 and is refused, 32767 is the largest
// that passes. Code points are checked only for being negative; 0x110000, one past the end of
// Unicode, is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontTableTest,
    ::testing::Values(TableCase{"NegativeCodePoint", 0, true, -1, 0},
                      TableCase{"CodePointAboveUnicode", 0, true, 0x110000, 1},
                      TableCase{"NegativeX", 4, false, -1, 0},
                      TableCase{"NegativeY", 6, false, -1, 0},
                      TableCase{"LargestX", 4, false, 32767, 1}),
    [](const ::testing::TestParamInfo<TableCase> &info) { return info.param.name; });

TEST(FontCharInfoTest, RefusesBadArgumentsAndAcceptsEmptyTables)
{
    const Bytes file = base_file();
    alignas(4) uint8_t buf[40];
    std::memcpy(buf, file.data() + 24, 32);
    FontFileCharInfo out[2];
    // The third argument is the file version; 2 is refused here just as it is in the header.
    EXPECT_EQ(font_parse_charinfo(buf, 2, 2, out), 0);
    EXPECT_EQ(font_parse_charinfo(nullptr, 2, 1, out), 0);
    EXPECT_EQ(font_parse_charinfo(buf, 2, 1, nullptr), 0);
    // Two bytes off is still misaligned, as entries need a multiple of four.
    EXPECT_EQ(font_parse_charinfo(buf + 2, 1, 1, out), 0);
    std::memset(out, 0x55, sizeof(out));
    // A count of zero or below is an empty table and succeeds without writing, so an answer of 1
    // alone doesn't mean that out was filled.
    EXPECT_EQ(font_parse_charinfo(buf, 0, 1, out), 1);
    EXPECT_EQ(font_parse_charinfo(buf, -3, 1, out), 1);
    EXPECT_EQ(out[0].ch, 0x55555555);
}

}  // namespace

}  // namespace font_file_test
