/*
 * Turns float samples into a complete WAV or Ogg Vorbis file image in memory, then hands it to
 * write_all, so the output file is not created until encoding has finished. The WAV path writes a
 * fixed header followed by rounded samples; the Ogg path feeds libvorbis in chunks and collects
 * the pages libogg builds. Failures return false with a message that begins with the path.
 */
#include "encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace sfxgen {

namespace {

void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool write_all(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot create";
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes before the test of ok, so the file is closed even after a short write, and a
    // failure to flush buffered data at close also counts as an error.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) *error = path + ": write error";
    return ok;
}

}  // namespace

bool write_wav(const std::string &path, const std::vector<float> &samples, int rate, std::string *error)
{
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data_size);
    // Going through std::string leaves out the literal's terminating zero, which would shift the
    // header fields after it.
    for (char c : std::string("RIFF")) out.push_back(c);
    // The RIFF size leaves out the first 8 of the 44 header bytes: 100 samples give 200 data bytes
    // and 236 here.
    put32(out, 36 + data_size);
    for (char c : std::string("WAVEfmt ")) out.push_back(c);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    for (char c : std::string("data")) out.push_back(c);
    put32(out, data_size);
    for (float s : samples) {
        // Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767, which is stored as
        // 0x8001. Clamping first keeps louder input from wrapping round.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return write_all(path, out, error);
}

bool write_ogg(const std::string &path, const std::vector<float> &stereo, int rate, std::string *error)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        *error = path + ": the Vorbis encoder refused the settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "sfxgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5A52564C);

    std::vector<uint8_t> bytes;
    auto append_page = [&](const ogg_page &page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&vd, &vc, &header, &header_comment, &header_code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &header_comment);
    ogg_stream_packetin(&os, &header_code);
    // Flushing forces out the headers even on a part-filled page, so that audio starts on a fresh
    // page, as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) append_page(page);

    const size_t frames = stereo.size() / 2;
    const size_t chunk = 4096;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808; the next pass has n == 0, which tells the
        // encoder that the input has ended.
        const size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = stereo[2 * (done + i)];
                buffer[1][i] = stereo[2 * (done + i) + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    append_page(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0) append_page(page);
            eos = true;
        }
    }
    // The block and DSP state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return write_all(path, bytes, error);
}

}  // namespace sfxgen
