/*
 * Builds WAV and Ogg Vorbis files in memory as byte strings and reads Ogg ones back. On the WAV
 * side put16 and put32 append little-endian fields, chunk wraps a body with its id and size, and
 * wav joins the chunks into a RIFF container. On the Ogg side ogg pushes generated samples through
 * the encoder and gathers the finished pages. ogg_frames and ogg_pcm open such bytes through
 * MemSource and its callbacks, so only write_bytes touches the disk.
 */
#include "sound_testdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include <vorbis/vorbisenc.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace soundtest {

namespace {

void put16(std::string &out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::string chunk(const char *id, const std::string &body)
{
    std::string out(id, 4);
    // The size counts the body without its pad byte: a 3-byte body is stored with size 3 but takes
    // 12 bytes in all.
    put32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (body.size() & 1) {
        out += '\0';
    }
    return out;
}

std::string wav(const Samples &samples, const WavOptions &opt)
{
    std::string fmt;
    put16(fmt, static_cast<uint32_t>(opt.format_tag));
    put16(fmt, static_cast<uint32_t>(opt.channels));
    put32(fmt, static_cast<uint32_t>(opt.rate));
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, and at 22050 Hz a byte rate
    // of 88200.
    const uint32_t block = static_cast<uint32_t>(opt.channels * opt.bits / 8);
    put32(fmt, static_cast<uint32_t>(opt.rate) * block);
    put16(fmt, block);
    put16(fmt, static_cast<uint32_t>(opt.bits));

    std::string data;
    for (int16_t s : samples) {
        put16(data, static_cast<uint16_t>(s));
    }
    std::string data_chunk = chunk("data", data);
    // Overwrites only the size field, which follows the 4-byte id, so the header can claim a
    // length that the samples present do not have.
    if (opt.data_size_field != 0xFFFFFFFF) {
        std::string size;
        put32(size, opt.data_size_field);
        data_chunk.replace(4, 4, size);
    }

    std::string body = "WAVE" + opt.extra_chunk;
    if (opt.data_before_fmt) {
        body += data_chunk + chunk("fmt ", fmt);
    } else {
        body += chunk("fmt ", fmt);
        // The loop is written only in the usual order; with data_before_fmt set, smpl has no
        // effect.
        if (opt.smpl) {
            std::string smpl(36, '\0');
            // Offset 28 holds the loop count, here 1. The explicit length 4 keeps the zero bytes,
            // which would otherwise end the literal.
            smpl.replace(28, 4, std::string("\1\0\0\0", 4));
            std::string loop(8, '\0');
            put32(loop, opt.smpl_start);
            put32(loop, opt.smpl_end);
            put32(loop, 0);
            put32(loop, 0);
            body += chunk("smpl", smpl + loop);
        }
        body += data_chunk;
    }
    std::string out = "RIFF";
    // The RIFF size covers "WAVE" and all chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// Returns an empty string when the encoder refuses the channels, rate or quality.
std::string ogg(long frames, const OggOptions &opt, const std::function<float(long frame, int channel)> &gen)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, opt.channels, opt.rate, opt.quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const auto &[tag, value] : opt.comments) {
        vorbis_comment_add_tag(&vc, tag.c_str(), value.c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number, so it does not vary from one stream to the next.
    ogg_stream_init(&os, 12345);

    std::string out;
    ogg_page og;
    auto append_page = [&] {
        out.append(reinterpret_cast<const char *>(og.header), static_cast<size_t>(og.header_len));
        out.append(reinterpret_cast<const char *>(og.body), static_cast<size_t>(og.body_len));
    };

    ogg_packet header, header_comm, header_code;
    vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &header_comm);
    ogg_stream_packetin(&os, &header_code);
    // Flushing forces the three header packets out even if they do not fill a page, so that audio
    // starts on a fresh page as Vorbis requires.
    while (ogg_stream_flush(&os, &og)) {
        append_page();
    }

    long done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds at most 1024 frames a round: 2500 frames go in as 1024, 1024 and 452, and the next
        // round finds none left.
        const long n = std::min(1024L, frames - done);
        if (n > 0) {
            float **buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; i++) {
                for (int c = 0; c < opt.channels; c++) {
                    buffer[c][i] = gen(done + i, c);
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Zero frames tells the encoder that the input has ended; it then marks the last
            // packet, whose page ends the outer loop.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    append_page();
                    if (ogg_page_eos(&og)) {
                        eos = true;
                    }
                }
            }
        }
    }
    // The block and the encoder state go before vi, which the encoder state still points to.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The channel number shifts the phase by one radian, so channels differ. The pitch is 440 Hz only
// at a rate of 44100.
float sine_440(long frame, int channel)
{
    return 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(frame) / 44100.0f
                           + static_cast<float>(channel));
}

namespace {

// A read position over a borrowed string, which must outlive it. pos never exceeds the size, so
// the subtraction in mem_read cannot wrap.
struct MemSource {
    const std::string *bytes;
    size_t pos;
};

size_t mem_read(void *ptr, size_t size, size_t nmemb, void *src)
{
    auto *m = static_cast<MemSource *>(src);
    const size_t n = std::min(size * nmemb, m->bytes->size() - m->pos);
    std::memcpy(ptr, m->bytes->data() + m->pos, n);
    m->pos += n;
    return n / size;
}

// A target outside the data is refused and leaves pos alone. The end itself is allowed, since
// vorbisfile seeks there to learn the length.
int mem_seek(void *src, ogg_int64_t off, int whence)
{
    auto *m = static_cast<MemSource *>(src);
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->bytes->size();
    const long long target = base + off;
    if (target < 0 || target > static_cast<long long>(m->bytes->size())) {
        return -1;
    }
    m->pos = static_cast<size_t>(target);
    return 0;
}

long mem_tell(void *src)
{
    return static_cast<long>(static_cast<MemSource *>(src)->pos);
}

}  // namespace

long ogg_frames(const std::string &bytes)
{
    MemSource src{&bytes, 0};
    OggVorbis_File vf;
    // No close callback: the source is a local that ov_clear must not release.
    const ov_callbacks cb = {mem_read, mem_seek, nullptr, mem_tell};
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) {
        return -1;
    }
    // Link -1 asks for the total over all logical streams in the file.
    const long total = static_cast<long>(ov_pcm_total(&vf, -1));
    ov_clear(&vf);
    return total;
}

bool write_bytes(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

Samples ogg_pcm(const std::string &bytes)
{
    MemSource src{&bytes, 0};
    OggVorbis_File vf;
    const ov_callbacks cb = {mem_read, mem_seek, nullptr, mem_tell};
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) {
        return {};
    }
    Samples out;
    char buf[8192];
    int section = 0;
    for (;;) {
        // 16-bit signed little-endian samples, interleaved.
        const long got = ov_read(&vf, buf, sizeof(buf), 0, 2, 1, &section);
        // 0 is the end of the stream and a negative value an error; either way the samples decoded
        // so far are returned.
        if (got <= 0) {
            break;
        }
        const size_t at = out.size();
        // got counts bytes, two per sample: a full buffer of 8192 adds 4096 samples.
        out.resize(at + static_cast<size_t>(got) / 2);
        std::memcpy(out.data() + at, buf, static_cast<size_t>(got));
    }
    ov_clear(&vf);
    return out;
}

}  // namespace soundtest
