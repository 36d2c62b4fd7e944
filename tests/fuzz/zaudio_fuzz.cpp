// Feeds arbitrary bytes to the audio library as a sample and plays it
// through the mix: a sample either is refused or plays, looped, slid,
// rewound and taken over, without reading outside its bytes or leaking.
#include <zaudio/zaudio.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t MAX_INPUT_BYTES = 65536;
constexpr int RATE = 44100;

void require(bool ok)
{
    if (!ok) std::abort();
}

void render(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    require(zaudio_render(out.data(), frames) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > MAX_INPUT_BYTES) {
        return 0;
    }
    require(zaudio_init(0, RATE) != 0);
    const uint32_t sample = zaudio_sample_load(data, static_cast<int>(size), 2);
    if (sample) {
        ZaudioSampleInfo info{};
        require(zaudio_sample_get_info(sample, &info) != 0);
        require(info.freq >= 8000 && info.freq <= 192000 && (info.chans == 1 || info.chans == 2));
        require(info.length > 0 && info.max == 2 && info.volume == 1.0f);
        info.flags = ZAUDIO_LOOP;
        require(zaudio_sample_set_info(sample, &info) != 0);
        const uint32_t looped = zaudio_sample_get_channel(sample);
        require(looped != 0 && zaudio_channel_play(looped) != 0);
        info.flags = 0;
        zaudio_sample_set_info(sample, &info);
        const uint32_t once = zaudio_sample_get_channel(sample);
        require(once != 0 && zaudio_channel_play(once) != 0);
        zaudio_channel_slide_volume(once, -1.0f, 50);
        render(3000);
        zaudio_channel_rewind(looped);
        render(1000);
        // A third playback takes one of the two over.
        const uint32_t third = zaudio_sample_get_channel(sample);
        require(third != 0 && zaudio_channel_play(third) != 0);
        render(2000);
    }
    require(zaudio_free() != 0);
    return 0;
}
