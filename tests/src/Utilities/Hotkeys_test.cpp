// labels: unit
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <set>

namespace Hotkeys_test {

namespace {

// Tests the hotkey tables in Settings: the default pages, the captions shown for keys, and what
// rebinding does to the other actions. Lookups run both ways, from action to key and from key to
// action, with 0 as the key of an unbound action. Captions also depend on Globals::Library, so the
// fixture loads a small set of texts for them. Both are shared by the whole process, which is why
// SetUp puts them into a known state before each case.
class HotkeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cases write straight into the shared tables and TearDown leaves them as they are, so
        // each case depends on this reset.
        Settings::ResetHotkeys();
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
        // Only some key names are given: the Captions case relies on keycap_insert being absent,
        // and on the second language for Left Ctrl.
        Globals::Library.LoadText("<Zarvel>"
                                  "<text name=\"keycap_none\">None</text>"
                                  "<text name=\"keycap_f1\">F1</text>"
                                  "<text name=\"keycap_leftcontrol\">Left Ctrl</text>"
                                  "<text name=\"keycap_leftcontrol\" language=\"de\">Strg links</text>"
                                  "<text name=\"keycap_kp3\">Keypad 3</text>"
                                  "</Zarvel>",
                                  "data/text_keys.xml");
    }
    void TearDown() override
    {
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
    }
};

TEST_F(HotkeysTest, DefaultPages)
{
    const auto &pages = Settings::GetHotkeys();
    EXPECT_EQ(pages[0].size(), 21u);
    EXPECT_EQ(pages[1].size(), 17u);
    EXPECT_EQ(pages[2].size(), 22u);
    EXPECT_EQ(pages[3].size(), 16u);
    EXPECT_EQ(pages[0].front().name, "crew1");
    EXPECT_EQ(pages[1].back().name, "force_autofire");
    EXPECT_EQ(pages[2][6].name, "mind");
    EXPECT_EQ(pages[3].back().name, "un_power_8");

    // Every nonzero key belongs to exactly one action; names are unique.
    std::set<std::string> names;
    std::set<int> keys;
    for (const auto &page : pages) {
        for (const HotkeyDesc &entry : page) {
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
            if (entry.key != 0) {
                EXPECT_TRUE(keys.insert(entry.key).second) << entry.name;
            }
        }
    }
    // 21 + 17 + 22 + 16 entries, so a name repeated on another page would make the set smaller.
    EXPECT_EQ(names.size(), 76u);

    EXPECT_EQ(Settings::GetHotkey("store"), 0);
    EXPECT_EQ(Settings::GetHotkey("force_autofire"), 306);
    EXPECT_EQ(Settings::GetHotkey("no_such_action"), 0);
    // Key 0 is looked up like a real key, so it yields an unbound action's name, whereas a key
    // that no action holds yields an empty one.
    EXPECT_EQ(Settings::GetBinding(0), "store");
    EXPECT_EQ(Settings::GetBinding(106), "jump");
    EXPECT_EQ(Settings::GetBinding(999), "");
}

TEST_F(HotkeysTest, Captions)
{
    EXPECT_EQ(Settings::GetHotkeyName("jump"), "J");
    EXPECT_EQ(Settings::GetHotkeyName("crew1"), "F1");
    EXPECT_EQ(Settings::GetHotkeyName("force_autofire"), "Left Ctrl");
    EXPECT_EQ(Settings::GetHotkeyName("store"), "None");
    EXPECT_EQ(Settings::GetHotkeyName("no_such_action"), "None");
    EXPECT_EQ(Settings::GetHotkeyName("savePositions"), "/");
    EXPECT_EQ(Settings::GetHotkeyName("increase_font"), "-");

    // Printable keys show their own character, with letters in upper case (97 becomes "A"). Codes
    // without a caption show as "None", among them a few inside the printable range, such as 35
    // and 65.
    const struct {
        int key;
        const char *caption;
    } cases[] = {
        {35, "None"}, {37, "None"}, {65, "None"}, {200, "None"}, {298, "None"}, {323, "None"}, {-5, "None"},
        {33, "!"}, {34, "\""}, {36, "$"}, {64, "@"}, {91, "["}, {96, "`"}, {97, "A"}, {122, "Z"},
        {259, "Keypad 3"},
        // An identifier missing from the texts shows as missing, which is not empty.
        {277, "Could not find: keycap_insert"},
    };
    for (const auto &c : cases) {
        // Written directly because SetHotkey would also unbind another action that holds the key,
        // such as the one on 97.
        Settings::settings.hotkeys[0][0].key = static_cast<SDLKey>(c.key);
        EXPECT_EQ(Settings::GetHotkeyName("crew1"), c.caption) << c.key;
    }

    // Captions follow the language at once.
    Globals::Library.SetLanguage("de");
    EXPECT_EQ(Settings::GetHotkeyName("force_autofire"), "Strg links");
}

TEST_F(HotkeysTest, Rebinding)
{
    Settings::SetHotkey("jump", 112);  // held by "lockdown"
    EXPECT_EQ(Settings::GetHotkey("jump"), 112);
    EXPECT_EQ(Settings::GetHotkey("lockdown"), 0);

    // Setting a key that the action already holds must not end with the action unbound as the
    // key's earlier holder.
    Settings::SetHotkey("pause", 32);  // its own key
    EXPECT_EQ(Settings::GetHotkey("pause"), 32);

    Settings::SetHotkey("pause", 0);
    EXPECT_EQ(Settings::GetHotkey("pause"), 0);
    EXPECT_EQ(Settings::GetHotkey("jump"), 112);

    Settings::SetHotkey("store", 400);  // a key nobody holds
    EXPECT_EQ(Settings::GetHotkey("store"), 400);
    Settings::SetHotkey("no_such_action", 106);  // nothing happens
    // Key 106 has been free since "jump" moved to 112, so an empty answer shows that the unknown
    // name was not bound to it.
    EXPECT_EQ(Settings::GetBinding(106), "");

    // Only the first holder is unbound.
    Settings::settings.hotkeys[3][0].key = SDLK_a;  // "power_1" shares "shields"' key
    Settings::SetHotkey("crew1", SDLK_a);
    EXPECT_EQ(Settings::GetHotkey("shields"), 0);
    EXPECT_EQ(Settings::GetHotkey("power_1"), SDLK_a);
    EXPECT_EQ(Settings::GetHotkey("crew1"), SDLK_a);

    Settings::ResetHotkeys();
    EXPECT_EQ(Settings::GetHotkey("jump"), 106);
    EXPECT_EQ(Settings::GetHotkey("lockdown"), 112);
    EXPECT_EQ(Settings::GetHotkey("shields"), 97);
    EXPECT_EQ(Settings::GetHotkey("power_1"), 0);
    // The reset must refill the pages rather than append the defaults to what they hold.
    EXPECT_EQ(Settings::GetHotkeys()[0].size(), 21u);
}

}  // namespace

}  // namespace Hotkeys_test
