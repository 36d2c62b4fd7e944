// icopack OUT.ico IMAGE.png...: writes an icon file holding the images as
// they are.  Each image's size comes from its PNG header; sizes up to 256
// pixels a side fit the icon directory (256 is written as 0).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns the exit status, so main can report and leave in one statement.
int fail(const std::string &message)
{
    std::fprintf(stderr, "icopack: %s\n", message.c_str());
    return 1;
}

// The caller must ensure that at + 3 is in range. Widening before the shift keeps a high top byte
// from overflowing int. 00 00 01 00 gives 256.
uint32_t be32(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Low byte first, so 0x0102 is written as 02 01; higher bits are dropped.
void le16(std::vector<uint8_t> &out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

// Low half first, so 0x00010203 becomes 03 02 01 00.
void le32(std::vector<uint8_t> &out, uint32_t v)
{
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return fail("usage: icopack OUT.ico IMAGE.png...");
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::vector<uint8_t>> images;
    std::vector<uint32_t> widths, heights;
    for (int i = 2; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) return fail(std::string(argv[i]) + ": cannot open");
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Signature, then the IHDR chunk: length, "IHDR", width, height.
        if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())
            || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
            return fail(std::string(argv[i]) + ": not a PNG image");
        // Offsets 16 and 20 end at byte 24, the minimum size checked above.
        const uint32_t w = be32(bytes, 16), h = be32(bytes, 20);
        if (w == 0 || h == 0 || w > 256 || h > 256) return fail(std::string(argv[i]) + ": an icon image is 1 to 256 pixels a side");
        widths.push_back(w);
        heights.push_back(h);
        images.push_back(std::move(bytes));
    }
    std::vector<uint8_t> out;
    le16(out, 0);  // reserved
    le16(out, 1);  // icon
    le16(out, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: 6 + 32 = 38 for
    // two.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); i++) {
        // The mask turns 256 into 0 and leaves smaller sizes alone.
        out.push_back(widths[i] & 0xFF);
        out.push_back(heights[i] & 0xFF);
        out.push_back(0);  // no palette
        out.push_back(0);
        le16(out, 1);   // planes
        le16(out, 32);  // bits per pixel
        le32(out, static_cast<uint32_t>(images[i].size()));
        le32(out, offset);
        // With two images of 1000 and 500 bytes, the offsets are 38 and 1038.
        offset += static_cast<uint32_t>(images[i].size());
    }
    // Must follow the order of the directory entries, whose offsets assume it.
    for (const auto &image : images) out.insert(out.end(), image.begin(), image.end());
    // Opened only after every image has passed, so bad input leaves an existing output file
    // untouched.
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    // Also catches a failed open, since the stream is then already in a failed state.
    if (!file) return fail(std::string(argv[1]) + ": cannot write");
    return 0;
}
