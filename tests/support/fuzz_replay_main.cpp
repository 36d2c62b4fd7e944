// Replays a fuzz target's seed corpus without libFuzzer, so the ordinary test run
// passes every seed through the reader under the sanitizers.  As libFuzzer
// does, an empty input goes first.  A target that keeps a world from input to
// input tells each input's outcome (fuzz_outcome.h): its seeds are replayed
// in order and then backwards, each twice in a row on the way back (libFuzzer
// runs an input again at once when it looks for a leak), and must come to the
// same outcome every time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" const char *ZarvelFuzzOutcome(void) __attribute__((weak));

static int replay_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> seeds;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> found;
            for (const auto &entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) found.push_back(entry.path());
            }
            std::sort(found.begin(), found.end());
            seeds.insert(seeds.end(), found.begin(), found.end());
        } else {
            seeds.push_back(arg);
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds found\n");
        return 1;
    }
    int failures = 0;
    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    std::vector<std::string> outcomes;
    for (const auto &seed : seeds) {
        failures += replay_file(seed);
        if (ZarvelFuzzOutcome) outcomes.emplace_back(ZarvelFuzzOutcome());
    }
    if (ZarvelFuzzOutcome) {
        for (size_t i = seeds.size(); i-- > 0;) {
            for (const char *when : {"backwards", "right after itself"}) {
                failures += replay_file(seeds[i]);
                const std::string again = ZarvelFuzzOutcome();
                if (again != outcomes[i]) {
                    std::fprintf(stderr, "%s: %s in order, %s %s\n", seeds[i].c_str(), outcomes[i].c_str(),
                                 again.c_str(), when);
                    failures++;
                }
            }
        }
    }
    std::printf("replayed %zu seeds%s\n", seeds.size(),
                ZarvelFuzzOutcome ? " in order, then backwards twice each" : "");
    return failures ? 1 : 0;
}
