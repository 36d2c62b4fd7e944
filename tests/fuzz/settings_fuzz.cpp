// Feeds arbitrary bytes to the settings reader: the record must stay sane, and
// a file the program wrote must read back to the same file.
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// The written text without its volume lines, which go through the sound
// layer's own scale.
std::string without_volumes(const std::string &text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("music=", 0) == 0 || line.rfind("sound=", 0) == 0) continue;
        out += line + "\n";
    }
    return out;
}

std::string read_fresh(const std::string &text)
{
    Settings::settings = SettingValues();
    Settings::ResetHotkeys();
    Settings::ApplySettingsText(text);
    return Settings::SettingsText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string written = read_fresh(input);

    const size_t sizes[4] = {21, 17, 22, 16};
    for (int page = 0; page < 4; page++) require(Settings::settings.hotkeys[page].size() == sizes[page]);
    const SettingValues &s = Settings::settings;
    require(s.fullscreen >= 0 && s.fullscreen <= 9);
    // Numbers stay within what the game itself writes.
    require(s.difficulty >= 0 && s.difficulty <= 2);
    require(s.music >= 0 && s.music <= 100 && s.sound >= 0 && s.sound <= 100);
    require(s.screenResolution.x >= 0 && s.screenResolution.x <= 32767);
    require(s.screenResolution.y >= 0 && s.screenResolution.y <= 32767);
    require(s.dialogKeys >= 0 && s.dialogKeys <= 2 && s.lastFullscreen >= 0 && s.lastFullscreen <= 3);
    require(s.language.size() <= 16);
    for (char c : Settings::settings.language) {
        require((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_');
    }
    for (const auto &page : Settings::settings.hotkeys) {
        for (const HotkeyDesc &entry : page) require(entry.key != SDLK_KP_ENTER);
    }

    require(without_volumes(read_fresh(written)) == without_volumes(written));
    return 0;
}
