// labels: render
// Our shipped texts laid out in the package's faces at the widths the game
// gives them: where a text would leave a word's last characters alone on a
// line, the text itself says where its lines end.

#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include "package_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShippedTextBreaks_test {

namespace {

class ShippedTextBreaks : public PackageDisplayTest {
protected:
    void SetUp() override
    {
        PackageDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char *name : {"fonts/ja/mplus12.font", "fonts/zh-Hans/black.ttf"}) {
            ASSERT_TRUE(real_package::preload_font(rc, name)) << name;
        }
    }
    void TearDown() override
    {
        Globals::Library.SetLanguage("");
        PackageDisplayTest::TearDown();
    }
};

std::string Text(const char *id) { return Globals::Library.GetText(id); }

std::string Replace(std::string text, const std::string &value)
{
    const size_t at = text.find("\\1");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The ship list's note on a locked ship whose second way in is a win with
// the ship before it, as the list writes it beneath the ship's own note.
std::string SecondWayIn()
{
    return Replace(Text("alt_unlock"), Replace(Text("alt_unlock_victory_locked"), Text("ship_halo_class")));
}

// The power tooltip's last line for a system whose removal key is unbound.
std::string RemovePowerLine() { return Globals::Library.FormatText("remove_power_alt", "A"); }

struct Case {
    const char *language;
    std::string (*text)();
    int font, width;
    std::vector<std::string> lines;
};

TEST_F(ShippedTextBreaks, NoWordLosesItsLastCharactersToALineOfTheirOwn)
{
    // Ship list notes: font 10 in the information box's 305 pixels.  The
    // power tooltip of a system: font 12 in 300 pixels.
    const Case cases[] = {
        {"ja", SecondWayIn, 10, 305, {"この艦の実績を2つ得るか、または:", "ヘイロー空母で勝利 (未解放)。"}},
        {"zh-Hans", SecondWayIn, 10, 305, {"获得此舰的两项成就，或：", "驾驶光环航母获胜（未解锁）。"}},
        {"ru", RemovePowerLine, 12, 300, {"Снять энергию: правый щелчок или Shift+A"}},
        {"", RemovePowerLine, 12, 300, {"Remove power: right click or Shift+A"}},
    };
    for (const Case &c : cases) {
        Globals::Library.SetLanguage(c.language);
        const std::string text = c.text();
        const freetype::font_data &font = rc.GetFontData(c.font, false);
        EXPECT_EQ(freetype::formatLines(font, text, float(c.width)), c.lines)
            << "'" << c.language << "': " << text;
    }
}

}  // namespace

}  // namespace ShippedTextBreaks_test
