// The package checker: the requirement list, the package model read the way
// the game reads it, each rule against a package broken in one place, and the
// verdict for items of landed and later issues.

#include <gtest/gtest.h>

#include <algorithm>

#include "checks.h"
#include "font_test_util.h"
#include "package_model.h"
#include "requirements.h"
#include "sound_testdata.h"

namespace datacheck_test {

namespace {

using datacheck::Entry;
using datacheck::PackageModel;
using datacheck::Problem;

// Copies the range from begin to end, not up to a terminator, so zero bytes inside WAV, OGG or
// font data survive the step from string to package bytes.
std::vector<uint8_t> bytes(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Makes a WAV of constant samples. `frames` counts moments in time, not single samples, so two
// files with the same `frames` last equally long at one rate whatever their channel count. The
// defaults, 22050 Hz and mono, keep every audio rule, and the cases that break a rule override
// just the rate or the channels.
std::vector<uint8_t> wav(int frames, int rate = 22050, int channels = 1)
{
    soundtest::WavOptions opt;
    opt.rate = rate;
    opt.channels = channels;
    // Channels are interleaved, so the sample count is frames times channels: 4410 frames in
    // stereo need 8820 samples. Without the factor a stereo file would come out half as long, and
    // the case about differing channels would differ in length too.
    return bytes(soundtest::wav(soundtest::Samples(static_cast<size_t>(frames * channels), 100), opt));
}

// Makes an OGG file with the default options and a sine tone. The cases rely on the length alone:
// the explore and combat files of a track must agree in it, and 4400 against 4410 is the breakage
// that one case makes.
std::vector<uint8_t> ogg(long frames)
{
    return bytes(soundtest::ogg(frames, soundtest::OggOptions{}, soundtest::sine_440));
}

// The first bytes of a PNG: enough for the checker, which reads the header only.
std::vector<uint8_t> png(int w, int h, bool interlaced = false)
{
    // The eight signature bytes, then the header chunk: its length, 13, as a big-endian number and
    // its name. The 13 bytes are the width and height, four bytes each, and the five single-byte
    // fields appended below.
    std::vector<uint8_t> b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int v : {w, h}) {
        // PNG stores its numbers with the highest byte first, so the shift runs from 24 down to 0:
        // a width of 1280 is 0x500 and becomes the bytes 0, 0, 5, 0.
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    }
    // Bit depth 8 and colour type 6 (RGBA), compression 0, filter 0, then the interlace byte that
    // the images rule looks at. The last four zeros fill the place of the checksum and are not
    // computed, so these bytes suit a reader of the header but not a PNG decoder.
    b.insert(b.end(), {8, 6, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0), 0, 0, 0, 0});
    return b;
}

// A FONT file holding the given characters (the checker reads its table only).
std::vector<uint8_t> font_with(const std::u32string &chars)
{
    std::vector<fonttest::Glyph> glyphs;
    // One glyph per character, in the order of the string, and the character code is the one field
    // that varies. The strings passed in name each letter once, as a repeated letter would put two
    // entries for the same code in the table.
    for (char32_t ch : chars) glyphs.push_back({int32_t(ch), 0, 0, 1, 1, 1, 0, 0});
    return fonttest::font_file(10, 8, glyphs, {});
}

// Puts a CR before each LF, because the layouts rule wants lines that end with CR LF. Give it text
// with plain LF ends: a line that already ends in CR LF would come out as CR CR LF.
std::string crlf(const std::string &lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char layout_text[] =
    "X_OFFSET\n1\nY_OFFSET\n1\n"
    "ROOM\n0\n0\n0\n2\n2\nROOM\n1\n2\n0\n2\n2\nROOM\n2\n4\n0\n2\n1\nROOM\n3\n4\n1\n2\n1\n"
    "DOOR\n2\n0\n0\n1\n1\n"
    "ELLIPSE\n150\n100\n0\n0\n";

// A small package that keeps every rule.
std::map<std::string, std::vector<uint8_t>> good_package()
{
    // Maps a path in the package to the bytes of that file. Each call builds a new map, so a test
    // may change or erase entries without touching another test. Moving a line in one of the
    // documents below also moves the places that the breakage cases expect.
    std::map<std::string, std::vector<uint8_t>> p;
    p["data/text_main.xml"] = bytes(
        "<Zarvel>\n"
        "<text name=\"t_ship\">Ship</text>\n"
        "<text name=\"t_event\">Hello</text>\n"
        "<text name=\"unlock_ship_0\">Hello</text>\n"
        "<text name=\"language_name\">English</text>\n"
        "<text name=\"language_name\" language=\"de\">Deutsch</text>\n"
        "</Zarvel>\n");
    // Each language that must be complete has every default text but the game's
    // name, which reads the same in all: line 3 holds the first one's t_ship.
    // (Their letters are the default texts' own, which the fixture faces draw.)
    std::string translated = "<Zarvel>\n<text name=\"window_title\">Ship</text>\n";
    // The languages come from the checker itself, so a language added there is filled in here as
    // well, and the language_texts rule goes on finding a complete package.
    for (const std::string &code : datacheck::complete_languages()) {
        // The first entry alone spells out std::pair, which settles the type as two character
        // pointers for the braced entries after it. Every default text other than window_title
        // needs an entry here: a text added to text_main.xml and not to this list would make the
        // good package break language_texts.
        for (const auto &[id, text] : {std::pair{"t_ship", "Ship"}, {"t_event", "Hello"}, {"unlock_ship_0", "Hello"},
                                       {"language_name", "English"}}) {
            translated += "<text name=\"" + std::string(id) + "\" language=\"" + code + "\">" + text + "</text>\n";
        }
    }
    p["data/text_languages.xml"] = bytes(translated + "</Zarvel>\n");
    // The sheet is 40 x 10 with frames of 10 x 10, so it holds four, which is the length each
    // animation gives. The sheet stands before the animations that use it, because a sheet defined
    // later is reported. The charged frame 1 and fire frame 2 lie within the four.
    p["data/animations.xml"] = bytes(
        "<Zarvel>\n"
        "<animSheet name=\"s\" w=\"40\" h=\"10\" fw=\"10\" fh=\"10\">fx/s.png</animSheet>\n"
        "<anim name=\"fire_small\"><sheet>s</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n"
        "<weaponAnim name=\"default\"><sheet>s</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><chargedFrame>1</chargedFrame>"
        "<fireFrame>2</fireFrame><firePoint x=\"1\" y=\"1\"/><mountPoint x=\"1\" y=\"1\"/></weaponAnim>\n"
        "</Zarvel>\n");
    // Must be as large as the w and h that the animSheet element declares; a 30 x 10 image here is
    // one of the breakages below.
    p["img/fx/s.png"] = png(40, 10);
    p["data/sounds.xml"] = bytes(
        "<Zarvel>\n"
        "<hit volume=\"5\">hit.wav</hit>\n"
        "<fire loop=\"1\" count=\"2\" volume=\"5\">fire.wav</fire>\n"
        "<music><track><name>title</name><explore>t.ogg</explore></track>\n"
        "<track><name>fight</name><explore>f.ogg</explore><combat>f_combat.ogg</combat></track></music>\n"
        "</Zarvel>\n");
    p["audio/waves/hit.wav"] = wav(300);
    p["audio/waves/fire.wav"] = wav(300);
    p["audio/music/t.ogg"] = ogg(4410);
    // This file and the combat file after it are made with equal length and the same options,
    // since the audio_formats rule compares the two. Change one and the other has to follow.
    p["audio/music/f.ogg"] = ogg(4410);
    p["audio/music/f_combat.ogg"] = ogg(4410);
    std::string bp = "<Zarvel>\n";
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        bp += "<weaponBlueprint name=\"W" + n + "\"><type>LASER</type><rarity>1</rarity><image>fire_small</image>"
              "<launchSounds><s>hit</s></launchSounds></weaponBlueprint>\n";
        bp += "<droneBlueprint name=\"D" + n + "\"><type>COMBAT</type><rarity>2</rarity><droneImage>d</droneImage>"
              "</droneBlueprint>\n";
        bp += "<augBlueprint name=\"A" + n + "\"><rarity>3</rarity></augBlueprint>\n";
    }
    bp += "<crewBlueprint name=\"human\"><rarity>1</rarity><powerList/></crewBlueprint>\n"
          "<shipBlueprint name=\"DEFAULT\" layout=\"l\" img=\"l\"><class id=\"t_ship\"/><systemList/>"
          "<weaponSlots>4</weaponSlots></shipBlueprint>\n"
          "<blueprintList name=\"SHIPS_REBEL\"><n>DEFAULT</n></blueprintList>\n"
          "</Zarvel>\n";
    p["data/blueprints.xml"] = bytes(bp);
    // The drones name the image "d", from which the drone_images rule expects the three files with
    // the endings _base, _on and _charged. Erasing d_charged is one of the cases.
    for (const char *img : {"d_base", "d_on", "d_charged", "drone_engine"}) {
        p[std::string("img/ship/drones/") + img + ".png"] = png(50, 50);
    }
    p["data/names.xml"] = bytes("<Zarvel>\n<nameList sex=\"male\"><name>Ada</name></nameList>\n</Zarvel>\n");
    p["data/events.xml"] = bytes(
        "<Zarvel>\n"
        "<event name=\"START_BEACON\"><text id=\"t_event\"/></event>\n"
        "<event name=\"DUMMY\"><text id=\"t_event\"/><choice><text id=\"t_event\"/><event load=\"START_BEACON\"/></choice></event>\n"
        "<imageList name=\"BACKGROUND\"><img>fx/s.png</img><img>bg.png</img></imageList>\n"
        "</Zarvel>\n");
    p["img/bg.png"] = png(1280, 720);
    // One item and a reward beside it, and ship unlocks with and without a text of their own.
    p["data/events_crystal.xml"] = bytes(
        "<Zarvel>\n"
        "<event name=\"GIFT\"><weapon name=\"W0\"/><autoReward level=\"LOW\">augment</autoReward>"
        "<unlockShip id=\"9\">Yours now</unlockShip>\n"
        "<choice><text>t</text><event name=\"GIFT_2\"><unlockShip id=\"0\"/><augment name=\"A0\"/></event></choice></event>\n"
        "</Zarvel>\n");
    p["data/sector_data.xml"] = bytes(
        "<Zarvel>\n"
        "<sectorDescription name=\"STANDARD_SPACE\" minSector=\"0\"><nameList><n id=\"t_event\"/></nameList>"
        "<event name=\"START_BEACON\" min=\"1\" max=\"2\"/><trackList><t>title</t></trackList></sectorDescription>\n"
        "<sectorType name=\"CIVILIAN\"><s>STANDARD_SPACE</s></sectorType>\n"
        "<sectorType name=\"HOSTILE\"><s>STANDARD_SPACE</s></sectorType>\n"
        "<sectorType name=\"NEBULA\"><s>STANDARD_SPACE</s></sectorType>\n"
        "</Zarvel>\n");
    p["data/tutorial.xml"] = bytes("<Zarvel>\n<order type=\"PC\"><s>DONE_1</s></order>\n</Zarvel>\n");
    // The sole place in this function where line ends matter: the other documents keep plain LF,
    // while the layout would be reported on its first line without this conversion. Edits of this
    // file must therefore search for text with CR LF in it.
    p["data/l.txt"] = bytes(crlf(layout_text));
    p["data/l.xml"] = bytes(
        "<Zarvel>\n"
        "<img x=\"-10\" y=\"-10\" w=\"230\" h=\"90\"/>\n"
        "<weaponMounts><m x=\"1\" y=\"1\" rotate=\"false\" mirror=\"false\"/><m x=\"2\" y=\"1\" rotate=\"false\" "
        "mirror=\"false\"/><m x=\"3\" y=\"1\" rotate=\"false\" mirror=\"false\"/><m x=\"4\" y=\"1\" rotate=\"false\" "
        "mirror=\"false\"/></weaponMounts>\n"
        "<explosion>\n"
        "<gib1><velocity min=\"0.1\" max=\"0.5\"/><direction min=\"0\" max=\"90\"/><angular min=\"-1\" max=\"1\"/></gib1>\n"
        "</explosion>\n"
        "</Zarvel>\n");
    // As large as the img element of the layout document says, 230 x 90. The gib image after it
    // belongs to the single gib1 element there.
    p["img/ship/l_base.png"] = png(230, 90);
    p["img/ship/l_gib1.png"] = png(50, 50);
    // The human crew: its sheets (no colour layers) and its animations.
    for (const char *sheet : {"human", "female"}) {
        // Both sheets are needed for the one human blueprint: a file lacking under "female" is
        // reported as a problem of crew human.
        for (const char *part : {"_base", "_color"}) p[std::string("img/people/") + sheet + part + ".png"] = png(40, 10);
    }
    // Reads back the animation document written further up, so the crew animations join the sheet
    // "s" they use instead of replacing it.
    std::string anims(p["data/animations.xml"].begin(), p["data/animations.xml"].end());
    std::string crew;
    // Taking away one of these names, human_shoot_left, is enough for a crew_sheets report. All of
    // them share the same four frames, as the rule asks that an animation exists and has frames.
    for (const char *suffix : {"_walk_down", "_walk_right", "_walk_up", "_walk_left", "_punch_down", "_punch_up",
                               "_repair", "_death_right", "_fire_down", "_fire_right", "_fire_up", "_fire_left",
                               "_teleport", "_shoot_down", "_shoot_right", "_shoot_up", "_shoot_left", "_type_down",
                               "_type_right", "_type_up", "_type_left", "_portrait"}) {
        crew += std::string("<anim name=\"human") + suffix +
                "\"><sheet>s</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n";
    }
    anims.insert(anims.rfind("</Zarvel>"), crew);
    p["data/animations.xml"] = bytes(anims);
    return p;
}

// Replaces the first `from` in a package file.
void edit(std::map<std::string, std::vector<uint8_t>> &p, const std::string &file, const std::string &from,
          const std::string &to)
{
    // Indexing the map makes an empty entry when the file name is unknown. The search then finds
    // nothing and the check below fails, so a mistyped name shows up as a failed search for
    // `from`.
    std::string text(p[file].begin(), p[file].end());
    const size_t at = text.find(from);
    // A fatal check returns from this function alone, which is why it returns void; the caller
    // goes on with the package unchanged. It keeps a case from passing or failing for the wrong
    // reason after the fixture's wording has changed.
    ASSERT_NE(at, std::string::npos) << from;
    // Replaces the first match and no other. For "<type>LASER</type>" that is W0, for
    // "<systemList/>" it is DEFAULT, and a replacement that ends with the closing tag leaves that
    // tag in place for the next edit.
    text.replace(at, from.size(), to);
    p[file] = bytes(text);
}

// A player ship on the fixture layout with every image it needs, `missing`
// left out and the unlock card `card` pixels square.
void add_player_ship(std::map<std::string, std::vector<uint8_t>> &p, const std::string &name,
                     const std::string &missing = "", int card = 64)
{
    edit(p, "data/blueprints.xml", "</Zarvel>",
         "<shipBlueprint name=\"" + name + "\" layout=\"l\" img=\"l\"><systemList/></shipBlueprint>\n</Zarvel>");
    for (const char *img : {"img/ship/l_floor.png", "img/ship/l_shields1.png", "img/ship/l_cloak.png",
                            "img/customizeUI/miniship_l.png", "img/achievements/l_1.png"}) {
        // `missing` is the full path with its "img/" prefix and is compared by content. All five
        // images take the size `card`, not just the unlock card, so a case that passes 32 shrinks
        // the others as well and looks for the report about the card.
        if (img != missing) p[img] = png(card, card);
    }
}

// A boss blueprint on `layout` with the given system list.
void add_boss(std::map<std::string, std::vector<uint8_t>> &p, const std::string &layout, const std::string &systems)
{
    edit(p, "data/blueprints.xml", "</Zarvel>",
         "<shipBlueprint name=\"BOSS_1_NORMAL\" layout=\"" + layout + "\" img=\"l\"><systemList>" + systems +
             "</systemList></shipBlueprint>\n</Zarvel>");
}

// Ship 0 (class "Frigate") on line 14 and ship 3 on line 15, whose unlock
// text says it is unlocked by flying ship 3.
void unlocked_by_itself(std::map<std::string, std::vector<uint8_t>> &p)
{
    // The second ship takes the class text t_ship, which reads "Ship", and the first one c_hard,
    // which reads "Frigate". The unlock text contains "Ship" and not "Frigate", so this one
    // breakage yields two reports, each checked by a case of its own.
    edit(p, "data/blueprints.xml", "</Zarvel>",
         "<shipBlueprint name=\"PLAYER_SHIP_HARD\"><class id=\"c_hard\"/></shipBlueprint>\n"
         "<shipBlueprint name=\"PLAYER_SHIP_CIRCLE\"><class id=\"t_ship\"/><unlock id=\"c_unlock\"/></shipBlueprint>\n"
         "</Zarvel>");
    // Both texts go in front of t_ship on the same line, with no line break, so the texts after
    // them stay on their lines.
    edit(p, "data/text_main.xml", "<text name=\"t_ship\">",
         "<text name=\"c_hard\">Frigate</text><text name=\"c_unlock\">Reach the last sector with the Ship.</text>"
         "<text name=\"t_ship\">");
}

// A row of n one-square rooms without doors.
std::string row_layout(int n)
{
    // Rooms are numbered from 0 and stand side by side, room i at x = i. With n = 19 the last one
    // is room 18, the highest of the crew rooms a boss needs; with n = 21 the layout exceeds the
    // limit of 20 by one.
    std::string text = "X_OFFSET\n1\nY_OFFSET\n1\n";
    for (int i = 0; i < n; ++i) text += "ROOM\n" + std::to_string(i) + "\n" + std::to_string(i) + "\n0\n1\n1\n";
    return crlf(text + "ELLIPSE\n100\n100\n0\n0\n");
}

// An encounter generating its enemy from `name` (a ship or a list), on line 5
// of the events, with DEFAULT's systems replaced by `systems` and `lists`
// added to the blueprints after it.
void enemy(std::map<std::string, std::vector<uint8_t>> &p, const std::string &name, const std::string &systems = "",
           const std::string &lists = "")
{
    edit(p, "data/events.xml", "</Zarvel>", "<ship name=\"E\" auto_blueprint=\"" + name + "\"/>\n</Zarvel>");
    if (!systems.empty()) edit(p, "data/blueprints.xml", "<systemList/>", systems);
    if (!lists.empty()) edit(p, "data/blueprints.xml", "</Zarvel>", lists + "\n</Zarvel>");
}

// Turns the map into package entries and loads them. `compressed` holds the paths to mark as
// stored compressed, none by default; the music_plain case is the one that uses it.
PackageModel model_of(const std::map<std::string, std::vector<uint8_t>> &files,
                      const std::set<std::string> &compressed = {})
{
    std::vector<Entry> entries;
    // Copies the data, so the caller keeps its map and can change it and build a second model, as
    // the armament icon test does.
    for (const auto &[name, data] : files) entries.push_back(Entry{name, compressed.count(name) != 0, data});
    PackageModel model;
    model.load_entries(std::move(entries));
    return model;
}

// Runs a single rule and answers its problems. The check on the result is not fatal: when run_rule
// answers false the test is marked as failed with the rule's name, and the problems gathered so
// far are still returned.
std::vector<Problem> run(const PackageModel &model, const std::string &rule)
{
    std::vector<Problem> problems;
    EXPECT_TRUE(datacheck::run_rule(model, rule, &problems)) << rule;
    return problems;
}

// The basis for the breakage cases: as the unbroken package yields no problem under any rule, what
// a case reports comes from its own change. When this test fails, look at the fixture before
// looking at the cases.
TEST(DatacheckRules, TheGoodPackageKeepsEveryRule)
{
    const PackageModel model = model_of(good_package());
    EXPECT_TRUE(model.parse_problems.empty());
    // The names come from the checker, so a new rule is applied to the fixture without a change
    // here, and the fixture then has to satisfy it.
    for (const std::string &rule : datacheck::rule_names()) {
        for (const Problem &p : run(model, rule)) ADD_FAILURE() << rule << ": " << p.where << ": " << p.message;
    }
}

// Each case breaks the good package in one place; the named rule must report
// it at the expected place.
TEST(DatacheckRules, EachBreakageIsReportedWhereItIs)
{
    // One row of the table. `breakage` changes a fresh package, `where` must equal the reported
    // place in full, and `message` need only occur within the reported text. `compressed` comes
    // last and has a default, so rows that don't need it leave it out.
    struct Case {
        const char *rule;
        std::function<void(std::map<std::string, std::vector<uint8_t>> &)> breakage;
        const char *where;
        const char *message;
        std::set<std::string> compressed = {};
    };
    const Case cases[] = {
        {"wellformed", [](auto &p) { p["data/events.xml"] = bytes("<Zarvel>\n<event name=\"A\">\n<text id=x/>\n</event>\n</Zarvel>\n"); },
         "data/events.xml:3", "not well-formed XML"},
        {"wellformed", [](auto &p) { p["data/names.xml"] = bytes("<Root><Zarvel>\n</Zarvel></Root>\n"); },
         "data/names.xml:1", "the first element is not <Zarvel>"},
        {"text_documents", [](auto &p) { p["data/text_more.XML"] = bytes("<Zarvel>\n</Zarvel>\n"); },
         "data/text_more.XML", "must end exactly \".xml\""},
        {"explicit_root", [](auto &p) { p["data/dlcSounds.xml"] = bytes("<Zarvel/>\n"); },
         "data/dlcSounds.xml", "the game wraps it in one"},
        {"text_documents", [](auto &p) { p["data/text_more.xml"] = bytes("<Zarvel>\n<text name=\"t_ship\">Boat</text>\n</Zarvel>\n"); },
         "data/text_more.xml", "text id 't_ship' is also defined in data/text_main.xml"},
        {"music_plain", [](auto &) {}, "audio/music/t.ogg", "stored compressed", {"audio/music/t.ogg"}},
        {"images", [](auto &p) { p["img/bg.png"] = png(1280, 720, true); }, "img/bg.png", "interlaced"},
        {"images", [](auto &p) { p["img/bg.png"] = png(8192, 4096); }, "img/bg.png", "more pixels than the game decodes"},
        {"drone_images", [](auto &p) { p.erase("img/ship/drones/d_charged.png"); }, "data/blueprints.xml:3",
         "drone D0: ship/drones/d_charged.png is missing"},
        {"system_floors", [](auto &p) {
             add_player_ship(p, "PLAYER_SHIP_F");
             edit(p, "data/blueprints.xml", "<systemList/></shipBlueprint>\n</Zarvel>",
                  "<systemList><cloaking power=\"1\" room=\"0\" img=\"room_cloaking_2x2\"/></systemList></shipBlueprint>\n</Zarvel>");
             // The floor itself is put in place, so that the problem looked for is the glow image
             // that a cloaking floor needs beside it.
             p["img/ship/interior/room_cloaking_2x2.png"] = png(70, 70);
         }, "data/blueprints.xml:14", "ship PLAYER_SHIP_F: cloaking floor ship/interior/room_cloaking_2x2_glow.png is missing"},
        {"system_floors", [](auto &p) {
             add_player_ship(p, "PLAYER_SHIP_F");
             // No image is added this time. The doors case expects the plain floor to be named,
             // the cloaking case above its glow.
             edit(p, "data/blueprints.xml", "<systemList/></shipBlueprint>\n</Zarvel>",
                  "<systemList><doors power=\"1\" room=\"0\" img=\"room_doors_wide\"/></systemList></shipBlueprint>\n</Zarvel>");
         }, "data/blueprints.xml:14", "ship PLAYER_SHIP_F: doors floor ship/interior/room_doors_wide.png is missing"},
        {"armament_icons", [](auto &p) { edit(p, "data/blueprints.xml", "<droneImage>d</droneImage>", "<droneImage>d</droneImage><iconImage>gun</iconImage>"); },
         "data/blueprints.xml:3", "drone D0: systemUI/weapbox_icon_D_gun.png is missing"},
        {"armament_icons", [](auto &p) {
             edit(p, "data/blueprints.xml", "<image>fire_small</image>", "<image>fire_small</image><iconImage>laser</iconImage>");
             // The icon exists and is 26 pixels wide, so the height of 20 alone breaks the rule.
             // The prefix W marks a weapon's icon; a drone's has D.
             p["img/systemUI/weapbox_icon_W_laser.png"] = png(26, 20);
         }, "data/blueprints.xml:2", "weapon W0: systemUI/weapbox_icon_W_laser.png must be 26 x 26, is 26 x 20"},
        {"sounds", [](auto &p) {
             p["data/sounds.xml"] = bytes("<Zarvel>\n<hit volume=\"5\">hit.wav</hit>\n<fire loop=\"1\">fire.wav</fire>\n</Zarvel>\n");
         }, "data/sounds.xml:3", "has no volume"},
        {"sounds", [](auto &p) { p["data/sounds.xml"] = bytes("<Zarvel>\n\n<hit volume=\"5\"> hit.wav</hit>\n</Zarvel>\n"); },
         "data/sounds.xml:3", "empty or has blanks"},
        {"sounds", [](auto &p) { p.erase("audio/waves/hit.wav"); }, "data/sounds.xml:2", "audio/waves/hit.wav is not in the package"},
        {"audio_formats", [](auto &p) { p["audio/waves/hit.wav"] = bytes("RIFF....WAVE"); },
         "audio/waves/hit.wav", "the audio library refuses it"},
        {"audio_formats", [](auto &p) { p["audio/waves/fire.wav"] = wav(300, 7000); },
         "audio/waves/fire.wav", "8000 to 192000 Hz"},
        {"audio_formats", [](auto &p) { p["audio/music/f_combat.ogg"] = ogg(4400); },
         "data/sounds.xml:5", "differs from the explore file in length (4410 against 4400 samples)"},
        {"audio_formats", [](auto &p) { p["audio/music/f_combat.ogg"] = wav(4410, 44100, 2); },
         "data/sounds.xml:5", "differs from the explore file in channels (1 against 2)"},
        {"animations", [](auto &p) { p["img/fx/s.png"] = png(30, 10); }, "data/animations.xml:2", "but the image is 30 x 10"},
        {"animations", [](auto &p) {
             // The sheet comes in the second document, after the animation that uses it.
             p["data/animations.xml"] = bytes(
                 "<Zarvel>\n<anim name=\"fire_small\"><sheet>s</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n</Zarvel>\n");
             p["data/dlcAnimations.xml"] = bytes(
                 "<Zarvel>\n<animSheet name=\"s\" w=\"40\" h=\"10\" fw=\"10\" fh=\"10\">fx/s.png</animSheet>\n</Zarvel>\n");
         }, "data/animations.xml:2", "sheet 's' is defined only after it"},
        {"animations", [](auto &p) {
             p["data/animations.xml"] = bytes(
                 "<Zarvel>\n<animSheet name=\"s\" w=\"40\" h=\"10\" fw=\"10\" fh=\"10\">fx/s.png</animSheet>\n"
                 "<weaponAnim name=\"default\"><sheet>s</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><chargedFrame>1</chargedFrame>"
                 "<fireFrame>2</fireFrame><firePoint x=\"1\" y=\"1\"/><mountPoint x=\"1\" y=\"1\"/><boost>fire_small</boost></weaponAnim>\n"
                 "<anim name=\"fire_small\"><sheet>s</sheet><desc length=\"4\" x=\"0\" y=\"0\"/><time>1</time></anim>\n</Zarvel>\n");
         }, "data/animations.xml:3", "boost anim 'fire_small' is not defined before it"},
        {"crew_sheets", [](auto &p) { p.erase("img/people/female_color.png"); },
         "data/blueprints.xml:11", "crew human: people/female_color.png is missing"},
        {"crew_sheets", [](auto &p) {
             std::string b(p["data/blueprints.xml"].begin(), p["data/blueprints.xml"].end());
             b.replace(b.find("<powerList/>"), 12, "<powerList/><colorList><layer><color r=\"1\" g=\"1\" b=\"1\" a=\"1\"/></layer></colorList>");
             p["data/blueprints.xml"] = bytes(b);
             // The blueprint now has one colour layer, so each sheet needs a _layer1 image. Adding
             // the human one leaves the female one as the file to report. The next case is the
             // reverse: an image for a layer that the blueprint does not have.
             p["img/people/human_layer1.png"] = png(40, 10);
         }, "data/blueprints.xml:11", "crew human: people/female_layer1.png is missing"},
        {"crew_sheets", [](auto &p) { p["img/people/human_layer1.png"] = png(40, 10); },
         "data/blueprints.xml:11", "crew human has 0 colour layer(s) but the package holds people/human_layer1.png"},
        {"crew_sheets", [](auto &p) {
             std::string a(p["data/animations.xml"].begin(), p["data/animations.xml"].end());
             // The swapped letters keep the length and the line, so the animation is still there
             // under a name that nobody asks for and human_shoot_left is gone.
             a.replace(a.find("human_shoot_left"), 16, "human_shoot_lfet");
             p["data/animations.xml"] = bytes(a);
         }, "data/blueprints.xml:11", "crew human: animation human_shoot_left is missing or has no frames"},
        {"weapons", [](auto &p) {
             std::string b(p["data/blueprints.xml"].begin(), p["data/blueprints.xml"].end());
             b.replace(b.find("<s>hit</s>"), 10, "<s>bang</s>");
             p["data/blueprints.xml"] = bytes(b);
         }, "data/blueprints.xml:2", "sound 'bang' is not defined"},
        {"blueprint_lists", [](auto &p) {
             std::string b(p["data/blueprints.xml"].begin(), p["data/blueprints.xml"].end());
             b.replace(b.find("<n>DEFAULT</n>"), 14, "<n>SHIPS_REBEL</n>");
             p["data/blueprints.xml"] = bytes(b);
         }, "data/blueprints.xml:13", "contains itself"},
        {"random_pools", [](auto &p) {
             std::string b(p["data/blueprints.xml"].begin(), p["data/blueprints.xml"].end());
             // Rarity 3 belongs to the augments alone in this fixture, so the first match is A0.
             // With rarity 0 it drops out of the pool of three, and the report counts the 2 that
             // remain.
             b.replace(b.find("<rarity>3</rarity>"), 18, "<rarity>0</rarity>");
             p["data/blueprints.xml"] = bytes(b);
         }, "data/blueprints.xml", "only 2 augBlueprint"},
        {"name_lists", [](auto &p) { p["data/names.xml"] = bytes("<Zarvel>\n<nameList sex=\"male\" language=\"de\"><n>A</n></nameList>\n</Zarvel>\n"); },
         "data/names.xml", "no nameList without language"},
        {"image_lists", [](auto &p) { p.erase("img/bg.png"); }, "data/events.xml:4", "needs two different images"},
        {"events", [](auto &p) {
             p["data/events.xml"] = bytes("<Zarvel>\n<event name=\"START_BEACON\">\n<choice><text load=\"NOPE\"/></choice></event>\n</Zarvel>\n");
         }, "data/events.xml:3", "text list 'NOPE' is not defined"},
        {"events", [](auto &p) {
             // CIVILIAN does list a description that exists, but it is unique, and a type with
             // nothing else in its list is expected to be reported.
             p["data/sector_data.xml"] = bytes("<Zarvel>\n<sectorDescription name=\"X\" unique=\"true\"><nameList><n>a</n></nameList></sectorDescription>\n"
                                               "<sectorType name=\"CIVILIAN\"><s>X</s></sectorType>\n</Zarvel>\n");
         }, "data/sector_data.xml", "sector type CIVILIAN has no description"},
        {"events", [](auto &p) {
             std::string s(p["data/sector_data.xml"].begin(), p["data/sector_data.xml"].end());
             s.replace(s.find("max=\"2\"/>"), 9, "max=\"2\" chance=\"5\"/>");
             p["data/sector_data.xml"] = bytes(s);
         }, "data/sector_data.xml:2", "event 'START_BEACON' has chance 5, the fraction of maps without it, so it is never placed"},
        {"map_references", [](auto &p) {
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"Q\">\n<quest event=\"NO_QUEST\"/></event>\n</Zarvel>\n");
         }, "data/events_boss.xml:3", "quest event 'NO_QUEST' is not defined"},
        {"map_references", [](auto &p) {
             std::string s(p["data/sector_data.xml"].begin(), p["data/sector_data.xml"].end());
             s.insert(s.rfind("</Zarvel>"), "<sectorType name=\"OVERRIDE_HOSTILE\"><s>GONE</s></sectorType>\n");
             p["data/sector_data.xml"] = bytes(s);
         }, "data/sector_data.xml:6", "sector type OVERRIDE_HOSTILE names the missing description 'GONE'"},
        {"layouts", [](auto &p) { p["data/l.txt"] = bytes(layout_text); }, "data/l.txt:1", "does not end with CR LF"},
        {"layouts", [](auto &p) {
             std::string t = layout_text;
             t.replace(t.find("ROOM\n1\n2\n0\n2\n2"), 15, "ROOM\n1\n2\n0\n3\n2");
             p["data/l.txt"] = bytes(crlf(t));
         }, "data/l.txt:11", "a room is 1 or 2 squares each way"},
        {"layouts", [](auto &p) {
             std::string x(p["data/l.xml"].begin(), p["data/l.xml"].end());
             // The spin range of gib1 becomes 2 to 1. The search text includes both values, as the
             // velocity and direction elements on the same line have a min and max of their own.
             x.replace(x.find("min=\"-1\" max=\"1\""), 16, "min=\"2\" max=\"1\"");
             p["data/l.xml"] = bytes(x);
         }, "data/l.xml:5", "angular min is above max"},
        // Layout geometry and the ships standing on it.
        {"ship_layouts", [](auto &p) { edit(p, "data/l.txt", "DOOR\r\n2\r\n0\r\n0\r\n1\r\n", "DOOR\r\n2\r\n0\r\n0\r\n2\r\n"); },
         "data/l.txt", "door 1 (3, 1): not on the shared wall of rooms 0 and 2"},
        {"ship_layouts", [](auto &p) { edit(p, "data/l.txt", "ELLIPSE", "DOOR\r\n2\r\n0\r\n0\r\n-1\r\n1\r\nELLIPSE"); },
         "data/l.txt", "door 2 (3, 1): an airlock must lie on an outer wall of room 0"},
        {"ship_layouts", [](auto &p) {
             // A cross of five squares with doors all round the middle one.
             p["data/l.txt"] = bytes(crlf(
                 "ROOM\n0\n1\n1\n1\n1\nROOM\n1\n0\n1\n1\n1\nROOM\n2\n2\n1\n1\n1\nROOM\n3\n1\n0\n1\n1\nROOM\n4\n1\n2\n1\n1\n"
                 "DOOR\n1\n1\n0\n1\n1\nDOOR\n2\n1\n0\n2\n1\nDOOR\n1\n1\n0\n3\n0\nDOOR\n1\n2\n0\n4\n0\nELLIPSE\n100\n100\n0\n0\n"));
         }, "data/l.txt", "room 0 has no wall without a door for its console"},
        {"ship_layouts", [](auto &p) { edit(p, "data/blueprints.xml", "<systemList/>", "<systemList><shields room=\"7\"/></systemList>"); },
         "data/blueprints.xml:12", "ship DEFAULT: shields in room 7, which data/l.txt does not have"},
        {"ship_layouts", [](auto &p) {
             // Narrows room 3 from two squares to one. The layout holds no one-square room
             // otherwise, so without this edit the medbay below would not meet the condition that
             // the case is about.
             edit(p, "data/l.txt", "ROOM\r\n3\r\n4\r\n1\r\n2\r\n1", "ROOM\r\n3\r\n4\r\n1\r\n1\r\n1");
             edit(p, "data/blueprints.xml", "<systemList/>", "<systemList><medbay room=\"3\"/></systemList>");
         }, "data/blueprints.xml:12", "ship DEFAULT: a one-square medbay needs its own slot"},
        {"ship_layouts", [](auto &p) { edit(p, "data/l.xml", "<m x=\"4\" y=\"1\" rotate=\"false\" mirror=\"false\"/>", ""); },
         "data/blueprints.xml:12", "ship DEFAULT: data/l.xml lists 3 weapon mounts, it needs 4"},
        {"ship_layouts", [](auto &p) { edit(p, "data/blueprints.xml", "<systemList/>", "<systemList><artillery room=\"3\"/></systemList>"); },
         "data/blueprints.xml:12", "lists 4 weapon mounts, it needs 5 (artillery takes mount 5)"},
        {"player_ships", [](auto &p) { add_player_ship(p, "PLAYER_SHIP_HARD_2", "img/ship/l_shields1.png"); },
         "data/blueprints.xml:14", "ship PLAYER_SHIP_HARD_2: ship/l_shields1.png is not in the package"},
        {"player_ships", [](auto &p) { add_player_ship(p, "PLAYER_SHIP_HARD", "", 32); },
         "data/blueprints.xml:14", "achievements/l_1.png must be 64 x 64"},
        {"tutorial_ship", [](auto &p) { add_player_ship(p, "PLAYER_SHIP_TUTORIAL"); },
         "data/blueprints.xml:14", "the tutorial ship needs rooms 1 and 9, its layout has 4"},
        // The bars and their crosshairs serve 4 slots of each kind.
        {"player_slots", [](auto &p) {
             add_player_ship(p, "PLAYER_SHIP_HARD");
             edit(p, "data/blueprints.xml", "img=\"l\"><systemList/></shipBlueprint>",
                  "img=\"l\"><systemList/><weaponSlots>4</weaponSlots>\n<droneSlots>5</droneSlots></shipBlueprint>");
         }, "data/blueprints.xml:15", "ship PLAYER_SHIP_HARD: 5 droneSlots, the bars hold at most 4"},
        {"player_slots", [](auto &p) {
             add_player_ship(p, "PLAYER_SHIP_HARD");
             edit(p, "data/blueprints.xml", "img=\"l\"><systemList/></shipBlueprint>",
                  "img=\"l\"><systemList/><weaponSlots>6</weaponSlots></shipBlueprint>");
         }, "data/blueprints.xml:14", "ship PLAYER_SHIP_HARD: 6 weaponSlots, the bars hold at most 4"},

        // A ship starts with guns, not the shots the game fires on its own account.
        {"player_weapons", [](auto &p) {
             add_player_ship(p, "PLAYER_SHIP_CRYSTAL");
             edit(p, "data/blueprints.xml", "img=\"l\"><systemList/></shipBlueprint>",
                  "img=\"l\"><systemList/>\n<weaponList><weapon name=\"CRYSTAL_1\"/></weaponList></shipBlueprint>");
         }, "data/blueprints.xml:15", "ship PLAYER_SHIP_CRYSTAL: CRYSTAL_1 is no weapon a ship carries"},
        {"player_weapons", [](auto &p) {
             add_player_ship(p, "PLAYER_SHIP_HARD");
             edit(p, "data/blueprints.xml", "img=\"l\"><systemList/></shipBlueprint>",
                  "img=\"l\"><systemList/>\n<weaponList><weapon name=\"D_GUN\"/></weaponList></shipBlueprint>\n"
                  "<droneBlueprint name=\"D\"><type>COMBAT</type><weaponBlueprint>D_GUN</weaponBlueprint></droneBlueprint>");
         }, "data/blueprints.xml:15", "ship PLAYER_SHIP_HARD: D_GUN is no weapon a ship carries"},

        {"tutorial_ship", [](auto &p) { add_player_ship(p, "PLAYER_SHIP_TUTORIAL"); },
         "data/blueprints.xml:14", "the tutorial ship needs the system pilot"},
        // The boss's crew rooms, its room limit and its shields.
        {"boss_layouts", [](auto &p) { add_boss(p, "l", "<shields room=\"0\"/>"); },
         "data/blueprints.xml:14", "boss BOSS_1_NORMAL: data/l.txt lacks the crew rooms 4 5 6 9 10 14 18"},
        {"boss_layouts", [](auto &p) {
             // One room more than allowed. Rooms 0 to 20 include all the crew rooms, and the boss
             // has a shield system, so the room count is what remains to report.
             p["data/b.txt"] = bytes(row_layout(21));
             add_boss(p, "b", "<shields room=\"0\"/>");
         }, "data/blueprints.xml:14", "boss BOSS_1_NORMAL: data/b.txt has 21 rooms, at most 20 allowed"},
        {"boss_layouts", [](auto &p) {
             // Nineteen rooms are just enough to include crew room 18 and stay below the limit of
             // 20, which leaves the absent shield system as the problem.
             p["data/b.txt"] = bytes(row_layout(19));
             add_boss(p, "b", "<weapons room=\"0\"/><drones room=\"1\"/>");
         }, "data/blueprints.xml:14", "boss BOSS_1_NORMAL needs a shield system"},
        {"text_ids", [](auto &p) {
             p["data/events.xml"] = bytes("<Zarvel>\n\n<event name=\"START_BEACON\"><text id=\"t_nothing\"/></event>\n</Zarvel>\n");
         }, "data/events.xml:3", "text id 't_nothing' is not defined"},
        {"blueprint_documents", [](auto &p) {
             p["data/bosses.xml"] = bytes("<Zarvel>\n<shipBlueprint name=\"B\" img=\"b\"><systemList/></shipBlueprint>\n</Zarvel>\n");
         }, "data/bosses.xml", "the game logs: Ship MUST have layout file"},
        {"blueprint_documents", [](auto &p) { p["data/dlcBlueprints.xml"] = bytes("<Zarvel><a></Zarvel>"); },
         "data/dlcBlueprints.xml", "not well-formed"},
        {"blueprint_required", [](auto &p) {
             p["data/bosses.xml"] = bytes("<Zarvel>\n<crewBlueprint name=\"c\"/>\n</Zarvel>\n");
         }, "data/bosses.xml:2", "<crewBlueprint> needs a <powerList> element"},
        {"blueprint_required", [](auto &p) {
             p["data/bosses.xml"] = bytes("<Zarvel>\n<weaponBlueprint name=\"w\">\n<projectiles><p count=\"1\">x</p></projectiles>"
                                          "</weaponBlueprint>\n</Zarvel>\n");
         }, "data/bosses.xml:3", "<p> needs the attribute fake"},
        {"event_documents", [](auto &p) {
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"BOSS\"><choice><event load=\"START_BEACON\"/></choice></event>\n</Zarvel>\n");
         }, "data/events_boss.xml", "the game logs: Choice for BOSS does not have a text"},
        {"event_documents", [](auto &p) {
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"BOSS\"><ship load=\"NO_SHIP\"/></event>\n</Zarvel>\n");
         }, "events", "the game logs: Could not find ship name: NO_SHIP in event BOSS"},
        {"event_generation", [](auto &p) {
             // Every entry of the list is unique, here the single event U, so the list has nothing
             // that may be drawn more than once.
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"U\" unique=\"true\"/>\n"
                                               "<eventList name=\"L\"><event load=\"U\"/></eventList>\n</Zarvel>\n");
         }, "events", "event list L holds only unique events"},
        {"event_generation", [](auto &p) {
             // Event A offers a choice that loads list L, and L can pick A again. The loop is
             // reported although L also holds B, which would end it.
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"A\"><choice><text>t</text><event load=\"L\"/></choice></event>\n"
                                               "<eventList name=\"L\"><event load=\"A\"/><event name=\"B\"/></eventList>\n</Zarvel>\n");
         }, "events", "lead back to it"},
        {"event_generation", [](auto &p) {
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"A\"><boarders min=\"3\" max=\"1\"/></event>\n</Zarvel>\n");
         }, "events", "event A: boarders with max below min"},
        {"event_generation", [](auto &p) {
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"A\"><text load=\"NO_LIST\"/></event>\n</Zarvel>\n");
         }, "events", "event A: text list 'NO_LIST' is not defined"},
        {"event_names", [](auto &p) {
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<event name=\"BOSS\">\n<choice><text>t</text><event/></choice></event>\n</Zarvel>\n");
         }, "data/events_boss.xml:3", "<event> takes a generated name"},
        // Two of weapon, drone and augment in one event, wherever the event is written.
        {"event_items", [](auto &p) { edit(p, "data/events_crystal.xml", "<augment name=\"A0\"/>", "<augment name=\"A0\"/><drone name=\"D0\"/>"); },
         "data/events_crystal.xml:3", "event GIFT_2 gives a drone and augment"},
        {"event_items", [](auto &p) {
             // The destroyed element is treated as an event of its own, under the name S_GONE,
             // although it is nested in a ship. It names RANDOM three times, so a random item
             // counts like a named one.
             p["data/events_boss.xml"] = bytes("<Zarvel>\n<ship name=\"S\">\n<destroyed name=\"S_GONE\"><weapon name=\"RANDOM\"/>"
                                               "<drone name=\"RANDOM\"/><augment name=\"RANDOM\"/></destroyed></ship>\n</Zarvel>\n");
         }, "data/events_boss.xml:3", "event S_GONE gives a weapon and drone and augment"},
        {"event_items", [](auto &p) {
             // Events may also be written in the sector document, inside a list, and the rule has
             // to find them there as well.
             p["data/sector_data.xml"] = bytes("<Zarvel>\n<eventList name=\"L\">\n<event name=\"E\"><weapon name=\"W0\"/><augment name=\"A1\"/></event>"
                                               "</eventList>\n</Zarvel>\n");
         }, "data/sector_data.xml:3", "event E gives a weapon and augment"},
        // Ship ids outside 0 to 9, or not written as one digit, and a missing default text.
        {"ship_unlocks", [](auto &p) { edit(p, "data/events_crystal.xml", "id=\"9\"", "id=\"10\""); },
         "data/events_crystal.xml:2", "unlockShip id '10' is not a player ship number 0 to 9"},
        {"ship_unlocks", [](auto &p) { edit(p, "data/events_crystal.xml", "id=\"9\"", "id=\"-1\""); },
         "data/events_crystal.xml:2", "unlockShip id '-1' is not a player ship number 0 to 9"},
        {"ship_unlocks", [](auto &p) { edit(p, "data/events_crystal.xml", "id=\"9\"", "id=\"09\""); },
         "data/events_crystal.xml:2", "unlockShip id '09' is not a player ship number 0 to 9"},
        {"ship_unlocks", [](auto &p) { edit(p, "data/events_crystal.xml", "<unlockShip id=\"0\"/>", "<unlockShip/>"); },
         "data/events_crystal.xml:3", "unlockShip id '' is not a player ship number 0 to 9"},
        {"ship_unlocks", [](auto &p) { edit(p, "data/text_main.xml", "unlock_ship_0", "unlock_ship_1"); },
         "data/events_crystal.xml:3", "text id 'unlock_ship_0' is not defined"},
        {"font_forms", [](auto &p) {
             p["fonts/HL1.ttf"] = bytes("vector");
             // Both files have the same path up to the ending, and that is what the rule objects
             // to. The report is placed at the FONT file and names the other one.
             p["fonts/HL1.font"] = font_with(U"a");
         }, "fonts/HL1.font", "also in the package as fonts/HL1.ttf"},
        // A Japanese face must cover the default texts and the Japanese ones.
        {"font_coverage", [](auto &p) {
             p["data/text_more.xml"] = bytes("<Zarvel>\n<text name=\"t_ship\" language=\"ja\">日本</text>\n</Zarvel>\n");
             // The face has all letters of the default texts "Ship", "Hello" and "English", so
             // just the two Japanese characters of the new text are lacking.
             p["fonts/ja/mplus10.font"] = font_with(U"ShipHelonEgs");
         }, "fonts/ja/mplus10.font", "lacks 2 of the characters its language's texts use: U+65E5 U+672C"},
        // A Latin face draws every language's texts but the Japanese and Chinese
        // ones: here the default texts and the German language name.
        {"font_coverage", [](auto &p) { p["fonts/c&c.font"] = font_with(U"ShipHelonEgDctu"); },
         "fonts/c&c.font", "lacks 1 of the characters its language's texts use: U+0073"},
        {"font_coverage", [](auto &p) {
             p["data/text_more.xml"] = bytes("<Zarvel>\n<text name=\"t_ship\" language=\"de\">Süs</text>\n"
                                             "<text name=\"t_ship\" language=\"ja\">日本</text>\n</Zarvel>\n");
             // This face has the s that the case above lacks, so the German text adds the one
             // character still to report, U+00FC. The two Japanese characters must not be counted,
             // or the message would say 3.
             p["fonts/c&c.font"] = font_with(U"ShipHelonEgsDctu");
         }, "fonts/c&c.font", "lacks 1 of the characters its language's texts use: U+00FC"},
        {"font_coverage", [](auto &p) { p["fonts/zh-Hans/black.ttf"] = bytes("not a font"); },
         "fonts/zh-Hans/black.ttf", "not a readable font"},
        {"enemy_ships", [](auto &p) { enemy(p, "NOPE"); }, "data/events.xml:5",
         "ship 'NOPE' is neither a ship blueprint nor a list of ships"},
        {"enemy_ships", [](auto &p) { enemy(p, "SHIPS_REBEL", "<systemList/><minSector>1</minSector>"); },
         "data/events.xml:5", "list SHIPS_REBEL has no ship for sector 0"},
        {"enemy_ships", [](auto &p) { enemy(p, "SHIPS_REBEL", "<systemList/><maxSector>7</maxSector>"); },
         "data/events.xml:5", "list SHIPS_REBEL has no ship for sector 8"},
        // Any ship, generated or not: the level table holds levels 0 to 3.
        {"enemy_ships", [](auto &p) { edit(p, "data/blueprints.xml", "<systemList/>", "<systemList><hacking power=\"1\" max=\"4\"/></systemList>"); },
         "data/blueprints.xml:12", "ship DEFAULT: hacking max 4 is above 3"},
        {"enemy_ships", [](auto &p) { enemy(p, "DEFAULT", "<systemList><shields power=\"2\" room=\"0\"/></systemList>"); },
         "data/blueprints.xml:12", "enemy ship DEFAULT: shields needs a max"},
        {"enemy_ships", [](auto &p) { enemy(p, "DEFAULT", "<systemList><shields power=\"3\" max=\"2\"/></systemList>"); },
         "data/blueprints.xml:12", "enemy ship DEFAULT: shields max is below its power"},
        {"enemy_ships", [](auto &p) { enemy(p, "DEFAULT", "<systemList><weapons power=\"2\" max=\"3\"/></systemList><weaponList load=\"NONE\"/>"); },
         "data/blueprints.xml:12", "ship DEFAULT: weaponList load='NONE' is not a list"},
        // Two bars take a 1-power weapon first, three bars a 2-power one.
        {"enemy_ships", [](auto &p) {
             edit(p, "data/blueprints.xml", "<type>LASER</type>", "<type>LASER</type><power>1</power>");
             // With 2 to 3 weapon bars both counts are checked. At two bars W0, with its power of
             // 1, can be the first weapon; at three a weapon of power 2 is wanted and the list has
             // none, so the report speaks of 3 bars.
             enemy(p, "DEFAULT", "<systemList><weapons power=\"2\" max=\"3\"/></systemList><weaponList load=\"WL\"/>",
                   "<blueprintList name=\"WL\"><n>W0</n><n>D1</n></blueprintList>");
         }, "data/blueprints.xml:12", "enemy ship DEFAULT: its weapon list offers no first weapon for 3 weapon bars"},
        {"enemy_ships", [](auto &p) {
             edit(p, "data/blueprints.xml", "<type>LASER</type>", "<type>LASER</type><power>1</power>");
             enemy(p, "DEFAULT", "<systemList><weapons power=\"2\" max=\"2\"/></systemList><weaponList load=\"WL\"/>",
                   "<blueprintList name=\"WL\"><n>W0</n><n>D1</n></blueprintList>");
         }, "data/blueprints.xml:14", "list WL: 'D1' is not a weapon"},
        {"enemy_ships", [](auto &p) {
             // The fixture's drones have no power element, so D0 counts as a drone of power 0.
             enemy(p, "DEFAULT", "<systemList><drones power=\"2\" max=\"2\"/></systemList><droneList load=\"DL\"/>",
                   "<blueprintList name=\"DL\"><n>D0</n></blueprintList>");
         }, "data/blueprints.xml:12", "enemy ship DEFAULT: its drone list holds a drone of power 0"},
        {"enemy_ships", [](auto &p) {
             edit(p, "data/blueprints.xml", "<type>COMBAT</type>", "<type>COMBAT</type><power>4</power>");
             // D0 now costs 4. The ship may have 3 or 4 drone bars, and while 4 bars can run it, 3
             // cannot, so the report names 3.
             enemy(p, "DEFAULT", "<systemList><drones power=\"3\" max=\"4\"/></systemList><droneList load=\"DL\"/>",
                   "<blueprintList name=\"DL\"><n>D0</n></blueprintList>");
         }, "data/blueprints.xml:12", "enemy ship DEFAULT: its drone list offers no drone for 3 drone bars"},
        {"enemy_ships", [](auto &p) { enemy(p, "DEFAULT", "<systemList><cloaking power=\"1\" max=\"2\"/></systemList>"); },
         "data/blueprints.xml:12", "enemy ship DEFAULT: it may cloak, but ship/l_cloak.png is not in the package"},
        {"enemy_ships", [](auto &p) { enemy(p, "DEFAULT", "<systemList/><crewCount amount=\"2\" class=\"alien\"/>"); },
         "data/blueprints.xml:12", "enemy ship DEFAULT: crew class 'alien' is not a crew blueprint"},
        // A manned door system works one level above its maximum.
        {"level_texts", [](auto &p) {
             edit(p, "data/blueprints.xml", "<systemList/>", "<systemList><doors power=\"1\" max=\"2\"/></systemList>");
             // Defines the off text and levels 1 and 2, enough for the maximum of 2. The extra
             // level of a manned door system then asks for door_3, which is left undefined.
             edit(p, "data/text_main.xml", "<text name=\"t_ship\">",
                  "<text name=\"doors_off\">x</text><text name=\"door_1\">x</text><text name=\"door_2\">x</text>"
                  "<text name=\"t_ship\">");
         }, "data/blueprints.xml:12", "doors reaches level 2: text id 'door_3' is not defined"},
        {"level_texts", [](auto &p) {
             edit(p, "data/blueprints.xml", "<systemList/>", "<systemList><shields power=\"2\" max=\"4\"/></systemList>");
             // Shields ask for their own set of ids. With shields_off and shields_0 defined,
             // shields_1 is the one that a maximum of 4 still needs.
             edit(p, "data/text_main.xml", "<text name=\"t_ship\">",
                  "<text name=\"shields_off\">x</text><text name=\"shields_0\">x</text><text name=\"t_ship\">");
         }, "data/blueprints.xml:12", "shields reaches level 4: text id 'shields_1' is not defined"},
        // Ship 3 is unlocked in sector 5 with ship 0, never by flying itself.
        {"unlock_texts", [](auto &p) { unlocked_by_itself(p); }, "data/blueprints.xml:15",
         "PLAYER_SHIP_CIRCLE: its unlock text names the ship itself"},
        {"unlock_texts", [](auto &p) { unlocked_by_itself(p); }, "data/blueprints.xml:15",
         "PLAYER_SHIP_CIRCLE: its unlock text does not name the Frigate, which unlocks it"},
        // A complete language lacks a new text, or drops the slot the default text fills in.
        {"language_texts", [](auto &p) {
             edit(p, "data/text_main.xml", "<text name=\"t_event\">", "<text name=\"t_new\">New</text>\n<text name=\"t_event\">");
         }, "data/text_main.xml:3", "text id 't_new' has no text in language"},
        {"language_texts", [](auto &p) { edit(p, "data/text_main.xml", ">Hello</text>", ">Hello, \\1</text>"); },
         "data/text_languages.xml:4", "text id 't_event' in language"},
        {"tutorial_order", [](auto &p) { p["data/tutorial.xml"] = bytes("<Zarvel>\n<order type=\"PC\"><s>COMBAT_1</s></order>\n</Zarvel>\n"); },
         "data/tutorial.xml", "must end with DONE_1"},
        {"achievement_ships", [](auto &p) {
             p["data/achievements.xml"] = bytes("<Zarvel>\n<a id=\"A1\"><ship>PLAYER_SHIP_HARD</ship></a>\n"
                                                "<a id=\"A2\"><ship>PLAYER_SHIP_HARD_2</ship></a>\n</Zarvel>\n");
         }, "data/achievements.xml:3", "achievement A2: <ship> PLAYER_SHIP_HARD_2 is none of the ten player ships"},
    };
    // Each case starts from a new good package, so breakages never add up and the order of the
    // table does not matter.
    for (const Case &c : cases) {
        auto files = good_package();
        c.breakage(files);
        const std::vector<Problem> problems = run(model_of(files, c.compressed), c.rule);
        // One matching report is enough. A breakage may well cause others, as with the tutorial
        // ship, which lacks both rooms and systems and has a case for each.
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const Problem &p) {
            return p.where == c.where && p.message.find(c.message) != std::string::npos;
        });
        // Gathers every report for the failure text, so a case whose line or wording has shifted
        // shows what the rule said instead. The check below is not fatal, and the remaining cases
        // still run.
        std::string got;
        for (const Problem &p : problems) got += "\n  " + p.where + ": " + p.message;
        EXPECT_TRUE(found) << c.rule << " should report " << c.where << ": " << c.message << "; got:" << got;
    }
}

// Icons of 26 x 26 for every named iconImage satisfy the rule; the same
// name on a weapon and a drone needs one image of each prefix.
TEST(DatacheckRules, ArmamentIconsOfTheRightSizePass)
{
    auto files = good_package();
    // Each of the two edits reaches the first blueprint of its kind, W0 and D0. They share the
    // icon name "pod", so a rule that ignored the prefix would be content with a single image.
    edit(files, "data/blueprints.xml", "<image>fire_small</image>", "<image>fire_small</image><iconImage>pod</iconImage>");
    edit(files, "data/blueprints.xml", "<droneImage>d</droneImage>", "<droneImage>d</droneImage><iconImage>pod</iconImage>");
    files["img/systemUI/weapbox_icon_W_pod.png"] = png(26, 26);
    // Checks the halfway state as well: with the weapon's image alone exactly one problem must
    // remain. That shows the rule is active before the last step expects it to be silent.
    EXPECT_EQ(run(model_of(files), "armament_icons").size(), 1u) << "the drone's _D_ icon is still missing";
    files["img/systemUI/weapbox_icon_D_pod.png"] = png(26, 26);
    for (const Problem &p : run(model_of(files), "armament_icons")) ADD_FAILURE() << p.where << ": " << p.message;
}

TEST(DatacheckModel, TextsAreReadByTheGameReaderPerLanguage)
{
    const PackageModel model = model_of(good_package());
    // A text element without a language attribute is a default text; one with the attribute goes
    // into the map of its language. language_name has both kinds in one document, so "English"
    // must still be the default after "Deutsch" has been read.
    EXPECT_EQ(model.texts.at("t_event"), "Hello");
    EXPECT_EQ(model.language_texts.at("de").at("language_name"), "Deutsch");
    EXPECT_EQ(model.texts.at("language_name"), "English");
}

TEST(DatacheckModel, NumbersAreReadLikeTheGameReadsThem)
{
    // An optional sign and the digits after it count, and reading stops at the first other
    // character: "12px" gives 12 and "3.9" gives 3. Text that doesn't start with a number gives 0,
    // and so does a leading blank, which strtol would skip.
    const struct {
        const char *text;
        long value;
    } cases[] = {{"42", 42}, {"-40", -40}, {"+7", 7}, {"12px", 12}, {"", 0}, {"abc", 0}, {" 5", 0}, {"3.9", 3}};
    for (const auto &c : cases) EXPECT_EQ(datacheck::leading_int(c.text), c.value) << '"' << c.text << '"';
}

TEST(DatacheckList, ParsesItemsAndRejectsBadLines)
{
    datacheck::RequirementList list;
    std::string error;
    // The comment and the landed line yield no items but count as lines, so the image, the first
    // item, is placed at r.list:3. The landed line names the tags that are due, and "later" is not
    // among them.
    ASSERT_TRUE(datacheck::parse_requirements("# c\nlanded 3 11\nimage a.png w=4 h=2 @11\ntext hi @later\n", "r.list",
                                              &list, &error))
        << error;
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].options.at("w"), "4");
    EXPECT_EQ(list.items[0].tag, "11");
    EXPECT_EQ(list.items[0].where, "r.list:3");
    EXPECT_TRUE(list.is_landed("3"));
    EXPECT_FALSE(list.is_landed("later"));

    const struct {
        const char *text;
        const char *expected;
    } bad[] = {
        {"picture a.png @11\n", "r.list:1: unknown kind 'picture'"},
        {"\nimage a.png\n", "r.list:2: expected KIND NAME [KEY=VALUE ...] @TAG"},
        {"image a.png wide @11\n", "r.list:1: option 'wide' is not KEY=VALUE"},
    };
    for (const auto &b : bad) {
        datacheck::RequirementList l;
        EXPECT_FALSE(datacheck::parse_requirements(b.text, "r.list", &l, &error));
        EXPECT_EQ(error, b.expected);
    }
}

TEST(DatacheckVerdict, OnlyLandedItemsFailAndAreasAreCounted)
{
    const PackageModel model = model_of(good_package());
    datacheck::RequirementList list;
    std::string error;
    ASSERT_TRUE(datacheck::parse_requirements(
        "landed 11\n"
        "image bg.png w=1280 h=720 @11\n"
        "image fx/s.png w=32 @11\n"            // present, wrong width: an error
        "image ghost.png @later\n"              // missing, not due: a note
        "anim fire_small frames=5 @later\n"     // too few frames, not due: a note
        "event DUMMY choices=1 @11\n"
        "event START_BEACON choices=1 @11\n"   // no choice: an error
        "text language_name languages=de,xx @11\n"  // none in xx: an error
        "loop fire @11\nloop hit @11\n"         // hit is no loop: an error
        "sound nothing @11\n"                   // missing and due: an error
        "rule wellformed @11\n",
        "r.list", &list, &error))
        << error;
    const datacheck::Report report = datacheck::check_package(model, list);
    std::vector<std::string> errors, notes;
    for (const Problem &p : report.errors) errors.push_back(p.where + " " + p.message);
    for (const Problem &p : report.notes) notes.push_back(p.where + " " + p.message);
    // The comparison covers the whole list, so an additional error fails the test too. The errors
    // follow the order of the requirement list, and that of an event also names the place where
    // the event is defined.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "r.list:3 image fx/s.png: must be 32 px wide, is 40",
                          "r.list:7 event START_BEACON: needs at least 1 choice(s) (data/events.xml:2)",
                          "r.list:8 text language_name: no text for language xx",
                          "r.list:10 loop hit: is not declared loop=",
                          "r.list:11 sound nothing is missing (@11)",
                      }));
    // Tags that are not due soften both kinds of failure: an absent image, and an animation that
    // is there but has 4 frames instead of 5.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "r.list:4 image ghost.png is missing (@later)",
                         "r.list:5 anim fire_small: needs at least 5 frames, has 4",
                     }));
    EXPECT_EQ(report.areas.at("images").present, 2);
    EXPECT_EQ(report.areas.at("images").missing, 1);
    EXPECT_EQ(report.areas.at("images").missing_landed, 0);
    EXPECT_EQ(report.areas.at("sounds").missing_landed, 1);
    EXPECT_FALSE(report.ok());
}

// Hulls that no blueprint names yet are listed as items and get the layout
// checks, with bounds on their room count.
TEST(DatacheckVerdict, LayoutItemsCheckTheirHull)
{
    auto files = good_package();
    // The door at 1, 0 joins room 0 to -1, the open space outside. Room 0 spans x from 0 to 2, so
    // x = 1 runs through its middle and is no outer wall. With the offsets added the report says
    // (2, 1), and it is door 2 because the fixture already has one.
    edit(files, "data/l.txt", "ELLIPSE", "DOOR\r\n1\r\n0\r\n0\r\n-1\r\n1\r\nELLIPSE");  // airlock inside room 0
    const PackageModel model = model_of(files);
    datacheck::RequirementList list;
    std::string error;
    // The hull has 4 rooms, so the first item asks for one too many and the second allows one too
    // few. The third names a layout that is not in the package.
    ASSERT_TRUE(datacheck::parse_requirements("landed 25\n"
                                              "layout l minrooms=5 @25\n"
                                              "layout l maxrooms=3 @25\n"
                                              "layout gone @25\n",
                                              "r.list", &list, &error))
        << error;
    const datacheck::Report report = datacheck::check_package(model, list);
    std::vector<std::string> errors;
    for (const Problem &p : report.errors) errors.push_back(p.where + " " + p.message);
    // Each layout item runs the layout checks by itself, so the airlock is reported twice, before
    // the room count each time. The absent layout yields a single error, as there is nothing in it
    // to check.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "data/l.txt door 2 (2, 1): an airlock must lie on an outer wall of room 0",
                          "r.list:2 layout l: has 4 rooms, needs 5",
                          "data/l.txt door 2 (2, 1): an airlock must lie on an outer wall of room 0",
                          "r.list:3 layout l: has 4 rooms, at most 3 allowed",
                          "r.list:4 layout gone is missing (@25)",
                      }));
}

}  // namespace

}  // namespace datacheck_test
