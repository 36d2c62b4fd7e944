/*
 * Fills the four pages of settings.hotkeys with the default keys, finds a key by action or an
 * action by key, and moves a key from one action to another. Searches go through the pages in
 * order and the first match answers, so an action name should occur once across all pages. Key 0
 * means that an action has no key. For display, GetHotkeyName leads from the action to its key and
 * on to a caption, using a table that is built at the first request and kept. Until the pages are
 * filled, searches find nothing.
 */
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"

namespace {

// The key is a plain int so the tables can hold a bare 0; fill_page casts it to SDLKey.
struct DefaultBinding {
    const char *name;
    int key;
};

// The names are what GetHotkey compares, letter for letter, so renaming one here cuts off whoever
// asks for the old name. Entries keep this order within the page.
const DefaultBinding PAGE0[] = {
    {"crew1", SDLK_F1}, {"crew2", SDLK_F2}, {"crew3", SDLK_F3}, {"crew4", SDLK_F4},
    {"crew5", SDLK_F5}, {"crew6", SDLK_F6}, {"crew7", SDLK_F7}, {"crew8", SDLK_F8},
    {"crew_all", SDLK_q}, {"loadPositions", SDLK_RETURN}, {"savePositions", SDLK_SLASH},
    {"lockdown", SDLK_p}, {"pause", SDLK_SPACE}, {"jump", SDLK_j}, {"ship_info", SDLK_u},
    {"ship_inv", SDLK_i}, {"store", 0}, {"ship_crew", 0}, {"options", SDLK_o},
    {"increase_font", SDLK_MINUS}, {"decrease_font", SDLK_EQUALS},
};
const DefaultBinding PAGE1[] = {
    {"open", SDLK_z}, {"close", SDLK_x}, {"activate_cloak", SDLK_c}, {"send_tele", SDLK_t},
    {"ret_tele", SDLK_r}, {"start_hacking", SDLK_n}, {"mindControl", SDLK_m},
    {"activate_battery", SDLK_b}, {"drone1", SDLK_5}, {"drone2", SDLK_6}, {"drone3", SDLK_7},
    {"weapon1", SDLK_1}, {"weapon2", SDLK_2}, {"weapon3", SDLK_3}, {"weapon4", SDLK_4},
    {"autofire", SDLK_v}, {"force_autofire", SDLK_LCTRL},
};
// The "un_" entries start without a key, beside their bound counterparts.
const DefaultBinding PAGE2[] = {
    {"shields", SDLK_a}, {"engines", SDLK_s}, {"oxygen", SDLK_f}, {"medbay", SDLK_d},
    {"teleporter", SDLK_g}, {"cloaking", SDLK_h}, {"mind", SDLK_k}, {"hacking", SDLK_l},
    {"artillery", SDLK_y}, {"weapons", SDLK_w}, {"drones", SDLK_e},
    {"un_shields", 0}, {"un_engines", 0}, {"un_oxygen", 0}, {"un_medbay", 0},
    {"un_teleporter", 0}, {"un_cloaking", 0}, {"un_mind", 0}, {"un_hacking", 0},
    {"un_artillery", 0}, {"un_weapons", 0}, {"un_drones", 0},
};
// This whole page starts without keys.
const DefaultBinding PAGE3[] = {
    {"power_1", 0}, {"power_2", 0}, {"power_3", 0}, {"power_4", 0},
    {"power_5", 0}, {"power_6", 0}, {"power_7", 0}, {"power_8", 0},
    {"un_power_1", 0}, {"un_power_2", 0}, {"un_power_3", 0}, {"un_power_4", 0},
    {"un_power_5", 0}, {"un_power_6", 0}, {"un_power_7", 0}, {"un_power_8", 0},
};

// The array size is deduced, so a table can grow without a count to maintain.
template <size_t N>
void fill_page(std::vector<HotkeyDesc> &page, const DefaultBinding (&defaults)[N])
{
    // Without this a reset would add the defaults behind the old entries, and searches would still
    // find the old ones first.
    page.clear();
    for (const DefaultBinding &d : defaults) page.push_back({d.name, static_cast<SDLKey>(d.key)});
}

constexpr int NUM_KEY_NAMES = SDLK_LAST;

// Indexed directly by key code. Codes that get no name below keep a default TextString.
TextString key_names[NUM_KEY_NAMES];
bool initted = false;

void build_key_names()
{
    // The numbers are SDL 1.2 key codes. They index the table without a check, so each must stay
    // below NUM_KEY_NAMES.
    const struct {
        int key;
        const char *id;
    } named[] = {
        {0, "keycap_none"}, {8, "keycap_backspace"}, {9, "keycap_tab"}, {12, "keycap_clear"},
        {13, "keycap_enter"}, {19, "keycap_pause"}, {27, "keycap_escape"}, {32, "keycap_space"},
        {127, "keycap_delete"}, {266, "keycap_kp_decimal"}, {267, "keycap_kp_divide"},
        {268, "keycap_kp_multiply"}, {269, "keycap_kp_subtract"}, {270, "keycap_kp_add"},
        {271, "keycap_kp_enter"}, {272, "keycap_kp_equals"}, {273, "keycap_up"}, {274, "keycap_down"},
        {275, "keycap_right"}, {276, "keycap_left"}, {277, "keycap_insert"}, {278, "keycap_home"},
        {279, "keycap_end"}, {280, "keycap_pageup"}, {281, "keycap_pagedown"},
        {300, "keycap_numlock"}, {301, "keycap_capslock"}, {302, "keycap_scrolllock"},
        {303, "keycap_rightshift"}, {304, "keycap_leftshift"}, {305, "keycap_rightcontrol"},
        {306, "keycap_leftcontrol"}, {307, "keycap_rightalt"}, {308, "keycap_leftalt"},
        {309, "keycap_rightmeta"}, {310, "keycap_leftmeta"}, {311, "keycap_leftsuper"},
        {312, "keycap_rightsuper"}, {313, "keycap_altgr"}, {314, "keycap_compose"},
        {315, "keycap_help"}, {316, "keycap_printscreen"}, {317, "keycap_sysrq"},
        {318, "keycap_break"}, {319, "keycap_menu"}, {320, "keycap_power"}, {321, "keycap_euro"},
        {322, "keycap_undo"},
    };
    for (const auto &n : named) key_names[n.key] = TextString(n.id);
    // This relies on SDL numbering the keypad digits consecutively, as it does F1 to F15 for the
    // next loop.
    for (int k = 0; k <= 9; k++) key_names[SDLK_KP0 + k] = TextString("keycap_kp" + std::to_string(k));
    for (int k = 1; k <= 15; k++) key_names[SDLK_F1 + k - 1] = TextString("keycap_f" + std::to_string(k));

    // These captions are the character itself instead of the id of a text.
    auto literal = [](int key, char c) { key_names[key] = TextString(std::string(1, c), true); };
    for (int key : {33, 34, 36}) literal(key, static_cast<char>(key));
    for (int key = 38; key <= 64; key++) literal(key, static_cast<char>(key));
    for (int key = 91; key <= 96; key++) literal(key, static_cast<char>(key));
    // SDL's letter codes are the lower-case characters, while the caption is the capital: code 97
    // is shown as "A".
    for (int key = 'a'; key <= 'z'; key++) literal(key, static_cast<char>(key - 'a' + 'A'));
}

}  // namespace

// Every binding the player changed is lost, as all four pages are replaced.
void Settings::ResetHotkeys()
{
    fill_page(settings.hotkeys[0], PAGE0);
    fill_page(settings.hotkeys[1], PAGE1);
    fill_page(settings.hotkeys[2], PAGE2);
    fill_page(settings.hotkeys[3], PAGE3);
}

int Settings::GetHotkey(std::string name)
{
    for (const auto &page : settings.hotkeys) {
        for (const HotkeyDesc &entry : page) {
            if (entry.name == name) return entry.key;
        }
    }
    // An unknown name and an action without a key both give 0, so a caller cannot tell them apart.
    return 0;
}

// Asking for key 0 does not give an empty name: it finds the first action without a key, which is
// "store" with the defaults.
std::string Settings::GetBinding(int key)
{
    for (const auto &page : settings.hotkeys) {
        for (const HotkeyDesc &entry : page) {
            if (entry.key == key) return entry.name;
        }
    }
    return std::string();
}

void Settings::SetHotkey(const std::string &name, int key)
{
    for (auto &page : settings.hotkeys) {
        for (HotkeyDesc &entry : page) {
            // The search goes on after a match, so every entry of that name would be set.
            if (entry.name != name) continue;
            // Any number of actions may be without a key. Running the search for 0 would only pick
            // one of them as its holder.
            if (key != 0) {
                // The key leaves the action that held it first.
                const std::string holder = GetBinding(key);
                for (auto &p : settings.hotkeys) {
                    for (HotkeyDesc &e : p) {
                        if (e.name == holder) e.key = SDLK_UNKNOWN;
                    }
                }
            }
            // This has to come after the clearing. An action given the key it already holds is its
            // own holder and has just lost it; here it gets it back. Giving "pause" the J key
            // leaves "jump" without one.
            entry.key = static_cast<SDLKey>(key);
        }
    }
}

std::string Settings::GetHotkeyName(const std::string &name)
{
    const int key = GetHotkey(name);
    if (!initted) {
        build_key_names();
        initted = true;
    }
    // A code outside the table must not index it; it gets the caption for no key, as does a code
    // whose caption is empty.
    if (key >= 0 && key < NUM_KEY_NAMES) {
        std::string caption = key_names[key].GetText();
        if (!caption.empty()) return caption;
    }
    return key_names[0].GetText();
}
