/*
 * Checks a game's package of data files and gathers what it finds as pairs of a place and a
 * message. check_package walks a list of requirements: one of kind "rule" runs a whole check
 * through run_rule and the table in rules(), while others name a single item that find_item looks
 * up. The tag of a requirement then decides whether its findings land among the errors or the
 * notes. The rules read one PackageModel and append to the vector they are given. The two kinds of
 * check that use the game's own readers route its log through the global game_log and set
 * process-wide hooks, so they must not overlap.
 */
#include "checks.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/ShipLayout.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/XmlDocument.h"
#include "utility/png.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <quarn/strutil.h>
#include <zaudio/zaudio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

namespace datacheck {

namespace {

using Problems = std::vector<Problem>;

// rapidxml keeps text beside the elements as nodes of their own, so a walk over children has to
// sort them out. The null test stands first because it guards the call to type().
bool is_element(const Node *n) { return n && n->type() == rapidxml::node_element; }

// Element children of a node, optionally of one name.
std::vector<const Node *> children(const Node *n, const char *name = nullptr)
{
    // A null parent gives an empty list. Callers rely on this to nest look-ups, as in
    // children(child(def.node, "systemList")), without testing whether the inner element exists.
    // The pointers lead into the parsed tree and are good only as long as the document is.
    std::vector<const Node *> out;
    if (!n) return out;
    // Both steps must filter alike: with a name, first_node and next_sibling jump from match to
    // match; without one they visit each node, and is_element drops the text between the elements.
    for (const Node *c = name ? n->first_node(name) : n->first_node(); c;
         c = name ? c->next_sibling(name) : c->next_sibling()) {
        if (is_element(c)) out.push_back(c);
    }
    return out;
}

// Gives the first match in document order, or null when there is none or the parent itself is
// null, so calls can be chained. Where an element may be repeated, the rules use children()
// instead, to see each copy.
const Node *child(const Node *n, const char *name)
{
    for (const Node *c : children(n, name)) return c;
    return nullptr;
}

bool has(const std::map<std::string, Definition> &m, const std::string &name) { return m.count(name) != 0; }

// Returns a reference, and two calls with the same kind give the same map object. That is why
// callers may compare find() from one call with end() from another. A kind the package lacks gives
// the shared empty map, so loops over it simply do nothing.
const std::map<std::string, Definition> &defs_of(const PackageModel &model, const std::string &kind)
{
    static const std::map<std::string, Definition> none;
    auto it = model.defs.find(kind);
    return it == model.defs.end() ? none : it->second;
}

// A list counts as a blueprint here because lists may hold other lists. The kinds are tried in
// turn, so the answer says that the name exists, not which kind it has.
bool is_blueprint(const PackageModel &model, const std::string &name)
{
    for (const char *kind : {"weaponBlueprint", "droneBlueprint", "crewBlueprint", "shipBlueprint", "augBlueprint",
                             "itemBlueprint", "systemBlueprint", "blueprintList"}) {
        if (has(defs_of(model, kind), name)) return true;
    }
    return false;
}

// Answers -1 for a name without a definition and otherwise the length its <desc> gives. Rules that
// need something to draw test for less than 1, which joins "undefined" and "no frame"; find_item
// tests for less than 0, to tell an absent animation from one that is too short.
int anim_frames(const PackageModel &model, const std::string &kind, const std::string &name)
{
    auto it = defs_of(model, kind).find(name);
    if (it == defs_of(model, kind).end()) return -1;
    return static_cast<int>(leading_int(attr(child(it->second.node, "desc"), "length")));
}

// --- rules -------------------------------------------------------------------

void rule_wellformed(const PackageModel &model, Problems *p)
{
    // Copies the findings the model already holds. This is the place where unreadable documents
    // are reported, which is why other rules pass over a document whose root is null without a
    // word.
    p->insert(p->end(), model.parse_problems.begin(), model.parse_problems.end());
}

void rule_explicit_root(const PackageModel &model, Problems *p)
{
    p->insert(p->end(), model.wrapped_documents.begin(), model.wrapped_documents.end());
}

void rule_text_documents(const PackageModel &model, Problems *p)
{
    p->insert(p->end(), model.duplicate_texts.begin(), model.duplicate_texts.end());
    for (const Entry &e : model.entries()) {
        // The ending is compared twice, on a lower-case copy and on the real name.
        // "data/text_misc.XML" passes the first test and fails the second, so it is reported;
        // "data/text_misc.xml" passes both and "data/text_misc.bak" fails the first, so both are
        // left alone.
        std::string lower = e.name;
        // The lambda takes unsigned char because tolower is undefined for negative values, which
        // plain char can hold for bytes above 127.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.rfind("data/text", 0) == 0 && lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".xml") == 0 &&
            e.name.compare(e.name.size() - 4, 4, ".xml") != 0) {
            p->push_back({e.name, "a text document must end exactly \".xml\": the game does not read it"});
        }
    }
}

void rule_music_plain(const PackageModel &model, Problems *p)
{
    for (const Entry &e : model.entries()) {
        // Only entries under audio/music/ must be stored plain; compression elsewhere, for
        // instance of the short sounds in audio/waves/, is not looked at.
        if (e.name.rfind("audio/music/", 0) == 0 && e.compressed) {
            p->push_back({e.name, "music is stored compressed: the game cannot stream it"});
        }
    }
}

void rule_images(const PackageModel &model, Problems *p)
{
    for (const Entry &e : model.entries()) {
        if (e.name.rfind("img/", 0) != 0) continue;
        // image_info takes names relative to img/, so the prefix of four characters is cut off
        // before the look-up.
        const std::string rel = e.name.substr(4);
        ImageInfo info;
        model.image_info(rel, &info);
        // One image gives at most one finding, the first that applies: a wrong ending, then
        // content that is not PNG, then interlacing, then size. A .tex file skips the first two
        // tests but still goes through the last three.
        const bool tex = e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".tex") == 0;
        if (!tex && e.name.compare(e.name.size() - 4, 4, ".png") != 0) {
            p->push_back({e.name, "image names end .png or .tex"});
        } else if (!tex && !info.png) {
            p->push_back({e.name, "is not a PNG image"});
        } else if (info.interlaced) {
            p->push_back({e.name, "is interlaced: the game refuses interlaced PNGs"});
        } else if (info.width > PNG_MAX_SIDE || info.height > PNG_MAX_SIDE) {
            // The product is widened to 64 bits before multiplying, so this test stays correct
            // even if the limit on a side is raised to where an int would overflow.
            p->push_back({e.name, "is larger than 16384 x 16384"});
        } else if (int64_t(info.width) * info.height > PNG_MAX_PIXELS) {
            p->push_back({e.name, "has more pixels than the game decodes (" + std::to_string(PNG_MAX_PIXELS) + ")"});
        }
    }
}

// Works in two passes: the sounds, which name files under audio/waves/, and then the tracks, which
// name files under audio/music/. It judges names, attributes and the first bytes of a file;
// rule_audio_formats does the actual decoding.
void rule_sounds(const PackageModel &model, Problems *p)
{
    for (const auto &[name, def] : model.sounds) {
        const std::string file = node_value(def.node);
        // A name that is empty or holds blanks is reported as such and not looked up, so it does
        // not give a second finding about a file that is not in the package.
        if (file.empty() || file.find_first_of(" \t\r\n") != std::string::npos) {
            p->push_back({def.where(), "sound " + name + ": the file name '" + file + "' is empty or has blanks"});
        } else if (!model.entry("audio/waves/" + file)) {
            p->push_back({def.where(), "sound " + name + ": audio/waves/" + file + " is not in the package"});
        }
        // Two things are asked of an attribute, whether it is written at all and what it holds. A
        // loop without volume= and a sound with an unusable volume= are different findings, and a
        // sound that is no loop may leave the attribute out.
        bool looped = false, volume = false;
        attr(def.node, "loop", &looped);
        const std::string level = attr(def.node, "volume", &volume);
        if (looped && !volume) p->push_back({def.where(), "loop " + name + " has no volume: it would be silent"});
        // Only the first character is tested: "80" passes, while "-5", ".5" and "loud" are
        // reported. The cast keeps isdigit defined for bytes above 127.
        if (volume && (level.empty() || !std::isdigit(static_cast<unsigned char>(level[0])))) {
            p->push_back({def.where(), "sound " + name + ": volume '" + level + "' is not a number: it would be mute"});
        }
    }
    for (const auto &[name, def] : model.tracks) {
        // The explore file is required and the combat file is optional: a track without <combat>
        // falls through to the continue with no finding.
        for (const char *part : {"explore", "combat"}) {
            const Node *n = child(def.node, part);
            if (!n) {
                if (std::strcmp(part, "explore") == 0) p->push_back({def.where(), "track " + name + " has no explore file"});
                continue;
            }
            // The size is tested before the comparison below because memcmp would otherwise read
            // past the end of a file shorter than four bytes. The four letters are the opening
            // marks of the Ogg and WAV containers, so the file's name plays no part.
            const Entry *e = model.entry("audio/music/" + node_value(n));
            if (!e) {
                p->push_back({def.where(), "track " + name + ": audio/music/" + node_value(n) + " is not in the package"});
            } else if (e->bytes.size() < 4 ||
                       (std::memcmp(e->bytes.data(), "OggS", 4) != 0 && std::memcmp(e->bytes.data(), "RIFF", 4) != 0)) {
                p->push_back({def.where(), "track " + name + ": " + e->name + " is neither Ogg nor WAV"});
            }
        }
    }
}

// Every audio file as the game's audio library loads it; a track's combat
// file must match its explore file, or the two drift apart in the mixer.
void rule_audio_formats(const PackageModel &model, Problems *p)
{
    // Decoding through the library catches what the opening bytes cannot show, such as a sample
    // rate out of range. The result is kept because the library is shut down at the end only if
    // this call started it.
    const bool started = zaudio_init(0, 44100) != 0;
    std::map<std::string, ZaudioSampleInfo> infos;
    for (const Entry &e : model.entries()) {
        if (e.name.rfind("audio/", 0) != 0) continue;
        const uint32_t sample = zaudio_sample_load(e.bytes.data(), static_cast<int>(e.bytes.size()), 1);
        // The second call runs only for a sample that loaded. A refused file gets its finding here
        // and no place in `infos`, so the track comparison further down passes over it.
        ZaudioSampleInfo info{};
        if (!sample || !zaudio_sample_get_info(sample, &info)) {
            p->push_back({e.name, "the audio library refuses it (error " + std::to_string(zaudio_error_code()) +
                                      "): it takes 16-bit WAV or Ogg Vorbis, 1 or 2 channels, 8000 to 192000 Hz"});
            continue;
        }
        // Keyed by the full entry name, so the second loop can find a track's files by putting
        // "audio/music/" before the name in the XML.
        infos[e.name] = info;
    }
    for (const auto &[name, def] : model.tracks) {
        const Node *explore = child(def.node, "explore");
        const Node *combat = child(def.node, "combat");
        if (!explore || !combat || node_value(combat).empty()) continue;
        auto e = infos.find("audio/music/" + node_value(explore));
        auto c = infos.find("audio/music/" + node_value(combat));
        if (e == infos.end() || c == infos.end()) continue;  // reported already
        const ZaudioSampleInfo &a = e->second, &b = c->second;
        // The differences are gathered into one text, so a pair that differs in both rate and
        // length gives one finding that names both, with the explore file's value first and the
        // combat file's second.
        std::string differs;
        if (a.freq != b.freq) differs += " rate (" + std::to_string(a.freq) + " against " + std::to_string(b.freq) + ")";
        if (a.chans != b.chans) differs += " channels (" + std::to_string(a.chans) + " against " + std::to_string(b.chans) + ")";
        if (a.length != b.length) differs += " length (" + std::to_string(a.length) + " against " + std::to_string(b.length) + " samples)";
        if (!differs.empty()) {
            p->push_back({def.where(), "track " + name + ": the combat file differs from the explore file in" + differs});
        }
    }
    // Shutting down comes last, when the sample details have been copied into `infos` and used;
    // leaving the function earlier would skip it.
    if (started) zaudio_free();
}

// Checks in three steps: each sheet against its image, then each animation against its sheet, and
// at last the order in which both are written. The first two use the model's finished tables,
// which do not show the order, so the third walks the documents again.
void rule_animations(const PackageModel &model, Problems *p)
{
    const auto &sheets = defs_of(model, "animSheet");
    for (const auto &[name, def] : sheets) {
        const long w = leading_int(attr(def.node, "w")), h = leading_int(attr(def.node, "h"));
        const long fw = leading_int(attr(def.node, "fw")), fh = leading_int(attr(def.node, "fh"));
        ImageInfo info;
        if (!model.image_info(node_value(def.node), &info)) {
            p->push_back({def.where(), "sheet " + name + ": img/" + node_value(def.node) + " is not in the package"});
        } else if (info.width != w || info.height != h) {
            p->push_back({def.where(), "sheet " + name + " declares " + std::to_string(w) + " x " + std::to_string(h) +
                                           " but the image is " + std::to_string(info.width) + " x " +
                                           std::to_string(info.height)});
        }
        // The tests for zero or less must come before the remainders, since a remainder by zero is
        // undefined. A sheet of 100 x 40 with frames of 25 x 20 passes; with frames of 30 x 20 it
        // fails, as 100 leaves 10 over.
        if (fw <= 0 || fh <= 0 || w % fw != 0 || h % fh != 0) {
            p->push_back({def.where(), "sheet " + name + ": frames of " + std::to_string(fw) + " x " +
                                           std::to_string(fh) + " do not tile it"});
        }
    }
    for (const char *kind : {"anim", "weaponAnim"}) {
        for (const auto &[name, def] : defs_of(model, kind)) {
            const std::string sheet = node_value(child(def.node, "sheet"));
            const Node *desc = child(def.node, "desc");
            const long length = leading_int(attr(desc, "length"));
            if (!has(sheets, sheet)) {
                p->push_back({def.where(), std::string(kind) + " " + name + ": sheet '" + sheet + "' is not defined"});
                // Leaves this animation here, because sheets.at() below would throw for a name
                // that is not in the table.
                continue;
            }
            const Node *s = sheets.at(sheet).node;
            const long fw = leading_int(attr(s, "fw")), fh = leading_int(attr(s, "fh"));
            // The grid is counted in whole frames, and a frame size of zero gives no columns
            // instead of a division by zero. A sheet of 100 x 40 with frames of 25 x 20 has 4
            // columns and 2 rows.
            const long columns = fw > 0 ? leading_int(attr(s, "w")) / fw : 0;
            const long rows = fh > 0 ? leading_int(attr(s, "h")) / fh : 0;
            const long x = leading_int(attr(desc, "x")), y = leading_int(attr(desc, "y"));
            if (length < 1) p->push_back({def.where(), std::string(kind) + " " + name + " has no frame"});
            // A strip lies in one row and does not wrap. With 4 columns, x = 1 and length 3 ends
            // exactly at the edge, since 1 + 3 = 4, while length 4 gives 5 and runs off. Rows
            // count from 0, so y = 2 is already outside a sheet of 2 rows.
            if (x + length > columns || y >= rows) {
                p->push_back({def.where(), std::string(kind) + " " + name + " runs off its sheet"});
            }
            if (std::strcmp(kind, "weaponAnim") == 0) {
                const long charged = leading_int(node_value(child(def.node, "chargedFrame")));
                const long fire = leading_int(node_value(child(def.node, "fireFrame")));
                // Frames count from 0, so both must be below the length. In a strip of 5 frames,
                // charged 2 with fire 3 passes; charged 3 with fire 3 fails, because firing needs
                // a later frame than the full charge.
                if (charged >= length || fire >= length || fire <= charged) {
                    p->push_back({def.where(), "weaponAnim " + name + ": chargedFrame and fireFrame must fall inside the strip, firing after the charge"});
                }
                for (const char *part : {"firePoint", "mountPoint"}) {
                    if (!child(def.node, part)) p->push_back({def.where(), "weaponAnim " + name + " has no " + part});
                }
            }
        }
    }
    // The game builds each animation from the sheets (and boosts) read so far:
    // one named only later gives an empty animation.
    std::set<std::string> sheets_read, anims_read;
    // The two sets stay alive across both documents, so the second file may use sheets and boosts
    // from the first, but not the other way round. The file order of this list is therefore part
    // of the check.
    for (const char *doc_name : {"data/animations.xml", "data/dlcAnimations.xml"}) {
        const Document *doc = model.document(doc_name);
        if (!doc || !doc->root) continue;
        for (const Node *n : children(doc->root)) {
            const std::string kind = node_name(n), name = attr(n, "name");
            if (kind == "animSheet") {
                sheets_read.insert(name);
                continue;
            }
            if (kind != "anim" && kind != "weaponAnim") continue;
            const std::string sheet = node_value(child(n, "sheet"));
            // A sheet that is defined nowhere was reported by the loop above. This finding is kept
            // for one that exists but comes too late.
            if (has(sheets, sheet) && !sheets_read.count(sheet)) {
                p->push_back({doc->where(n), kind + " " + name + ": sheet '" + sheet + "' is defined only after it"});
            }
            const Node *boost = child(n, "boost");
            // Only entries of kind "anim" are added to anims_read, so a boost that names a
            // weaponAnim is reported even when that one stands earlier in the file.
            if (boost && !anims_read.count(node_value(boost))) {
                p->push_back({doc->where(n), kind + " " + name + ": boost anim '" + node_value(boost) +
                                                 "' is not defined before it"});
            }
            if (kind == "anim") anims_read.insert(name);
        }
    }
}

// Follows each name a weapon blueprint holds to the table it must be in: weaponAnim for the
// weapon's art, anim for pictures and projectiles, the sounds for its four sound lists. Most parts
// are optional, and an absent element gives no finding.
void rule_weapons(const PackageModel &model, Problems *p)
{
    static const std::set<std::string> types{"LASER", "MISSILES", "BEAM", "BOMB", "BURST"};
    for (const auto &[name, def] : defs_of(model, "weaponBlueprint")) {
        const std::string type = node_value(child(def.node, "type"));
        if (!types.count(type)) p->push_back({def.where(), "weapon " + name + ": unknown type '" + type + "'"});
        const Node *levels = child(def.node, "chargeLevels");
        // Leaving chargeLevels out is allowed; writing it with a value below 1 is not. The pointer
        // is tested first for that reason.
        if (levels && leading_int(node_value(levels)) < 1) p->push_back({def.where(), "weapon " + name + ": chargeLevels below 1"});
        // Only beams are asked for a length. A beam without the element and one with length 0 end
        // in the same finding.
        if (type == "BEAM" && leading_int(node_value(child(def.node, "length"))) <= 0) {
            p->push_back({def.where(), "weapon " + name + ": a beam needs length > 0"});
        }
        const Node *art = child(def.node, "weaponArt");
        if (art && !has(defs_of(model, "weaponAnim"), node_value(art))) {
            p->push_back({def.where(), "weapon " + name + ": weaponArt '" + node_value(art) + "' is not a weaponAnim"});
        }
        for (const char *part : {"image", "explosion"}) {
            const Node *n = child(def.node, part);
            if (n && !has(defs_of(model, "anim"), node_value(n))) {
                p->push_back({def.where(), "weapon " + name + ": " + part + " anim '" + node_value(n) + "' is not defined"});
            }
        }
        // Each child of <projectiles> is one kind of projectile and its text names the animation.
        // The test for less than 1 catches an undefined animation, which counts as -1, as well as
        // one that is defined with no frame.
        for (const Node *list : children(child(def.node, "projectiles"))) {
            if (anim_frames(model, "anim", node_value(list)) < 1) {
                p->push_back({def.where(), "weapon " + name + ": projectile anim '" + node_value(list) + "' is missing or has no frame"});
            }
        }
        for (const char *list : {"launchSounds", "hitShipSounds", "hitShieldSounds", "missSounds"}) {
            for (const Node *s : children(child(def.node, list))) {
                if (!model.sounds.count(node_value(s))) {
                    p->push_back({def.where(), "weapon " + name + ": sound '" + node_value(s) + "' is not defined"});
                }
            }
        }
    }
}

// Checks the members of each list and then whether the list can reach itself through nested lists.
// A member may be a list, so is_blueprint accepts both.
void rule_blueprint_lists(const PackageModel &model, Problems *p)
{
    const auto &lists = defs_of(model, "blueprintList");
    for (const auto &[name, def] : lists) {
        const auto members = children(def.node);
        if (members.empty()) p->push_back({def.where(), "list " + name + " is empty"});
        for (const Node *m : members) {
            if (!is_blueprint(model, node_value(m))) {
                p->push_back({def.where(), "list " + name + ": '" + node_value(m) + "' is neither a blueprint nor a list"});
            }
        }
        // A list that reaches itself makes ship look-ups recurse without end.
        std::set<std::string> seen;
        // The list's name by copy: clang before 16 cannot capture a structured binding.
        std::function<bool(const std::string &)> reaches = [&, name = name](const std::string &at) {
            // A depth-first search. `seen` holds the lists already opened for this starting list,
            // which ends the search in a loop that does not pass through the start. With A holding
            // B and B holding A, the search from A opens B, meets the name A and answers true.
            auto it = lists.find(at);
            if (it == lists.end() || !seen.insert(at).second) return false;
            for (const Node *m : children(it->second.node)) {
                // The name is compared before the search goes deeper, so a list that holds itself
                // directly is found at once.
                if (node_value(m) == name || reaches(node_value(m))) return true;
            }
            return false;
        };
        if (reaches(name)) p->push_back({def.where(), "list " + name + " contains itself"});
    }
}

// Counts, for each kind of item a store draws at random, how many blueprints can be drawn at all.
// Items in DLC_ITEMS are not counted, so the package must have enough without them.
void rule_random_pools(const PackageModel &model, Problems *p)
{
    std::set<std::string> dlc;
    auto d = defs_of(model, "blueprintList").find("DLC_ITEMS");
    if (d != defs_of(model, "blueprintList").end()) {
        for (const Node *m : children(d->second.node)) dlc.insert(node_value(m));
    }
    // The least number needed of each kind. A new kind of random pool is added here; the loop
    // below reads nothing else about it.
    const struct { const char *kind; int need; } pools[] = {
        {"weaponBlueprint", 3}, {"droneBlueprint", 3}, {"augBlueprint", 3}, {"crewBlueprint", 1}};
    for (const auto &pool : pools) {
        int count = 0;
        for (const auto &[name, def] : defs_of(model, pool.kind)) {
            const long rarity = leading_int(node_value(child(def.node, "rarity")));
            if (rarity < 0 || rarity > 5) p->push_back({def.where(), name + ": rarity must be 0 to 5"});
            // Rarity 0 is legal but gives the item no place in the pool, so it passes the range
            // test above and is not counted here. Two weapons of rarity 1 and five of rarity 0
            // count as 2, below the 3 needed.
            if (rarity >= 1 && rarity <= 5 && !dlc.count(name)) ++count;
        }
        if (count < pool.need) {
            p->push_back({"data/blueprints.xml", std::string("only ") + std::to_string(count) + " " + pool.kind +
                                                     " with rarity 1-5 outside DLC_ITEMS; stores need " +
                                                     std::to_string(pool.need)});
        }
    }
}

// The rule is met by the first list that has no language attribute and holds at least one name, so
// it returns there. The finding at the end is reached only when no list qualifies.
void rule_name_lists(const PackageModel &model, Problems *p)
{
    for (const auto &[key, def] : defs_of(model, "nameList")) {
        bool language = false;
        attr(def.node, "language", &language);
        if (!language && !children(def.node).empty()) return;
    }
    p->push_back({"data/names.xml", "no nameList without language holds a name: drawing a crew name divides by zero"});
}

// Lists with a `ui` attribute are left out altogether: neither their images nor their number is
// checked.
void rule_image_lists(const PackageModel &model, Problems *p)
{
    for (const auto &[name, def] : defs_of(model, "imageList")) {
        if (!attr(def.node, "ui").empty()) continue;
        // A set, so the same image written twice counts once. Images that are not in the package
        // are never added: a list of two with one absent gives two findings, one for the file and
        // one for the count.
        std::set<std::string> images;
        for (const Node *m : children(def.node)) {
            ImageInfo info;
            if (!model.image_info(node_value(m), &info)) {
                p->push_back({def.where(), "image list " + name + ": img/" + node_value(m) + " is not in the package"});
                continue;
            }
            images.insert(node_value(m));
            // Both sides must stay below their limit, so exactly 1280 wide or exactly 720 high is
            // already refused. The test applies to lists with PLANET anywhere in their name.
            if (name.find("PLANET") != std::string::npos && (info.width >= 1280 || info.height >= 720)) {
                p->push_back({def.where(), "planet " + node_value(m) + " must be smaller than 1280 x 720"});
            }
        }
        if (images.size() < 2) {
            p->push_back({def.where(), "image list " + name + " needs two different images: the draw would never end"});
        }
    }
}

// Follows references by name in three steps: the `load` attributes in each document, the entries
// of each sector description, and the sector types a run must be able to start from.
void rule_events(const PackageModel &model, Problems *p)
{
    const auto &events = defs_of(model, "event");
    const auto &event_lists = defs_of(model, "eventList");
    const auto &ships = defs_of(model, "ship");
    const auto &ship_lists = defs_of(model, "shipList");
    const auto &text_lists = defs_of(model, "textList");
    // An event reference may name a single event or a list of events, and both are good. The two
    // tables are separate, so each such check has to ask both.
    auto is_event = [&](const std::string &n) { return has(events, n) || has(event_lists, n); };
    for (const auto &doc : model.documents()) {
        if (!doc->root) continue;
        // Recursion by way of std::function, since a plain lambda cannot call itself by name. It
        // visits each element of the document, however deep, because events nest inside choices
        // and ships.
        std::function<void(const Node *)> walk = [&](const Node *n) {
            const std::string kind = node_name(n);
            bool loads = false;
            const std::string load = attr(n, "load", &loads);
            if (loads && kind == "event" && !is_event(load)) {
                p->push_back({doc->where(n), "event '" + load + "' is not defined"});
            }
            if (loads && kind == "ship" && !has(ships, load) && !has(ship_lists, load)) {
                p->push_back({doc->where(n), "ship encounter '" + load + "' is not defined"});
            }
            // A `load` on a <text> is checked only directly under a <choice>. The test for a
            // parent comes first because the root element may have none.
            if (loads && kind == "text" && n->parent() && node_name(n->parent()) == "choice" && !has(text_lists, load)) {
                p->push_back({doc->where(n), "text list '" + load + "' is not defined: making the event ends the program"});
            }
            for (const Node *c : children(n)) walk(c);
        };
        walk(doc->root);
    }
    for (const auto &[name, def] : defs_of(model, "sectorDescription")) {
        // child() gives null for a sector without a <nameList>, and children() of null is empty,
        // so an absent list and an empty one give the same finding.
        if (children(child(def.node, "nameList")).empty()) {
            p->push_back({def.where(), "sector " + name + " needs a nameList entry"});
        }
        for (const Node *e : children(def.node, "event")) {
            if (!is_event(attr(e, "name"))) p->push_back({def.where(), "sector " + name + ": event '" + attr(e, "name") + "' is not defined"});
            // `chance` is the fraction of maps left without the entry: 1 or
            // more leaves every map without it.
            bool chanced = false;
            const std::string chance = attr(e, "chance", &chanced);
            // Only a chance that is written down is judged: 0.25 leaves the entry in three
            // quarters of the maps and passes, while 1 or 1.5 is reported.
            if (chanced && std::atof(chance.c_str()) >= 1.0) {
                p->push_back({def.where(), "sector " + name + ": event '" + attr(e, "name") + "' has chance " + chance +
                                               ", the fraction of maps without it, so it is never placed"});
            }
        }
        for (const Node *t : children(child(def.node, "trackList"))) {
            if (!model.tracks.count(node_value(t))) p->push_back({def.where(), "sector " + name + ": track '" + node_value(t) + "' is not defined"});
        }
    }
    // Each of the three types needs at least one description that can be used in the first sector.
    // Names without a description are passed over here, since rule_map_references reports them.
    for (const char *key : {"CIVILIAN", "HOSTILE", "NEBULA"}) {
        auto type = defs_of(model, "sectorType").find(key);
        bool candidate = false;
        if (type != defs_of(model, "sectorType").end()) {
            for (const Node *m : children(type->second.node)) {
                auto s = defs_of(model, "sectorDescription").find(node_value(m));
                if (s == defs_of(model, "sectorDescription").end()) continue;
                // One fitting description is enough. `unique` counts as set only when it reads
                // exactly "true", and minSector must come out as 0.
                if (attr(s->second.node, "unique") != "true" && leading_int(attr(s->second.node, "minSector")) == 0) candidate = true;
            }
        }
        if (!candidate) {
            p->push_back({"data/sector_data.xml", std::string("sector type ") + key +
                                                      " has no description that is not unique with minSector 0"});
        }
    }
}

// The star map's references: a quest names the event placed on its beacon (an
// unknown one is silently never placed), and a sector type names descriptions
// (an unknown one falls back to the first sector's).
void rule_map_references(const PackageModel &model, Problems *p)
{
    // The walk here looks only at <quest> elements and accepts an event or an event list; the loop
    // over the sector types afterwards asks that each member is a known description.
    const auto &events = defs_of(model, "event");
    const auto &event_lists = defs_of(model, "eventList");
    for (const auto &doc : model.documents()) {
        if (!doc->root) continue;
        std::function<void(const Node *)> walk = [&](const Node *n) {
            if (node_name(n) == "quest") {
                const std::string name = attr(n, "event");
                if (!has(events, name) && !has(event_lists, name)) {
                    p->push_back({doc->where(n), "quest event '" + name + "' is not defined"});
                }
            }
            for (const Node *c : children(n)) walk(c);
        };
        walk(doc->root);
    }
    const auto &descriptions = defs_of(model, "sectorDescription");
    for (const auto &[key, def] : defs_of(model, "sectorType")) {
        for (const Node *m : children(def.node)) {
            if (!has(descriptions, node_value(m))) {
                p->push_back({def.where(), "sector type " + key + " names the missing description '" + node_value(m) + "'"});
            }
        }
    }
}

// Reads a layout text file as the game does: keyword lines with numbers below.
void check_layout_text(const PackageModel &model, const std::string &layout, const std::string &where, Problems *p)
{
    // Splits the file into lines, then reads it as records: a keyword line followed by a fixed
    // number of lines with one number each. A broken line ending, an unknown keyword or a short
    // record ends the check, because the records after it could not be told apart; wrong values
    // are reported and reading goes on.
    const std::string file = "data/" + layout + ".txt";
    const Entry *e = model.entry(file);
    if (!e) {
        p->push_back({where, "layout file " + file + " is not in the package"});
        return;
    }
    const std::string text(e->bytes.begin(), e->bytes.end());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        // The CR is what is tested, on each line, the last one too, which may lack its LF. The
        // number in the finding is one more than the lines stored so far, so it counts from 1.
        if (line.empty() || line.back() != '\r') {
            p->push_back({file + ":" + std::to_string(lines.size() + 1), "line does not end with CR LF: the ship would have no rooms"});
            return;
        }
        line.pop_back();
        lines.push_back(line);
        // Without this the search would start again at 0, since adding 1 to npos wraps round, and
        // the loop would not end.
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    // How many number lines follow each keyword. The main loop steps by these counts, so a wrong
    // one would make it take a number for a keyword.
    static const std::map<std::string, int> operands{{"X_OFFSET", 1}, {"Y_OFFSET", 1}, {"ROOM", 5}, {"DOOR", 5},
                                                     {"VERTICAL", 1}, {"HORIZONTAL", 1}, {"ELLIPSE", 4}};
    // Offsets add up and apply to the rooms that come after them, so an offset line placed below a
    // room does not move that room.
    long ox = 0, oy = 0;
    int rooms = 0;
    // The starting values lie outside the grid on the far sides, so the first room replaces both.
    long min_x = 40, max_x = -1;
    bool ellipse = false;
    for (size_t i = 0; i < lines.size();) {
        auto op = operands.find(lines[i]);
        const std::string where_line = file + ":" + std::to_string(i + 1);
        if (op == operands.end()) {
            p->push_back({where_line, "unknown line '" + lines[i] + "'"});
            return;
        }
        if (i + op->second >= lines.size()) {
            p->push_back({where_line, lines[i] + " lacks its numbers"});
            return;
        }
        std::vector<double> v;
        for (int k = 1; k <= op->second; ++k) v.push_back(std::atof(lines[i + k].c_str()));
        if (op->first == "X_OFFSET") ox += static_cast<long>(v[0]);
        else if (op->first == "Y_OFFSET") oy += static_cast<long>(v[0]);
        else if (op->first == "ROOM") {
            // The numbers of a room are its id, its corner and its size, in that order. The
            // offsets are added to the corner only.
            const long id = static_cast<long>(v[0]), x = static_cast<long>(v[1]) + ox, y = static_cast<long>(v[2]) + oy;
            const long w = static_cast<long>(v[3]), h = static_cast<long>(v[4]);
            // The id is compared with the rooms counted so far, so it must equal the room's place
            // in the file. The geometry checks use ids as indexes into the list of rooms and
            // depend on that order.
            if (id != rooms) p->push_back({where_line, "room ids must run 0, 1, 2 ... in order"});
            if (w < 1 || h < 1 || w > 2 || h > 2) p->push_back({where_line, "a room is 1 or 2 squares each way"});
            // The room's far edge may touch 40 but not pass it: a room 2 wide at x = 38 fits, at x
            // = 39 it does not.
            if (x < 0 || y < 0 || x + w > 40 || y + h > 40) p->push_back({where_line, "room outside the 40 x 40 grid"});
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x + w);
            ++rooms;
        } else if (op->first == "ELLIPSE") {
            ellipse = true;
            if (v[0] <= 0) p->push_back({where_line, "the shield ellipse needs a > 0"});
        }
        // Steps over the keyword and its numbers to the next keyword. A ROOM moves on by 6 lines,
        // an X_OFFSET by 2.
        i += 1 + op->second;
    }
    if (!ellipse) p->push_back({file, "no ELLIPSE: the shields divide by its width"});
    if (rooms < 4) p->push_back({file, "fewer than 4 rooms: enemy weapons aiming at several rooms would never finish"});
    // A square is 35 px wide here. Rooms that span 3 columns make 105 px and are reported, 4
    // columns make 140 px and pass. With no room at all the difference is negative, so that is
    // reported too.
    if ((max_x - min_x) * 35 <= 128) p->push_back({file, "the rooms are not wider than 128 px"});
}

// Compares the layout's XML with the images: the size in <img> with the hull picture, and each
// piece of the explosion with a picture of its own. `where` is the place that asked for the layout
// and is used when the file or the hull is absent; the other findings point into the XML itself.
void check_layout_xml(const PackageModel &model, const std::string &layout, const std::string &img,
                      const std::string &where, Problems *p)
{
    const std::string file = "data/" + layout + ".xml";
    const Document *doc = model.document(file);
    if (!doc) {
        p->push_back({where, "layout file " + file + " is not in the package"});
        return;
    }
    if (!doc->root) return;  // reported by the well-formedness rule
    const Node *image = child(doc->root, "img");
    if (!image) p->push_back({file, "no <img> placement"});
    ImageInfo hull;
    // The hull may lie in either of two folders, and the second is tried only when the first has
    // none. `hull` is then filled by the call that succeeded and is used for the size test.
    if (!model.image_info("ship/" + img + "_base.png", &hull) && !model.image_info("ships_glow/" + img + "_base.png", &hull)) {
        p->push_back({where, "hull image ship/" + img + "_base.png is not in the package"});
    } else if (image && (leading_int(attr(image, "w")) != hull.width || leading_int(attr(image, "h")) != hull.height)) {
        p->push_back({doc->where(image), "<img> size differs from the hull image's " + std::to_string(hull.width) + " x " +
                                              std::to_string(hull.height)});
    }
    int n = 0;
    for (const Node *gib : children(child(doc->root, "explosion"))) {
        // glowOffset stands among the pieces but is none, so it must not raise the count. If it
        // comes first, the element after it is still piece 1.
        if (node_name(gib) == "glowOffset") continue;
        ++n;
        // Each piece needs all three ranges. Equal ends are allowed: min 2 with max 2 passes, min
        // 3 with max 2 does not.
        for (const char *range : {"angular", "velocity", "direction"}) {
            const Node *r = child(gib, range);
            if (!r) {
                p->push_back({doc->where(gib), std::string("gib without ") + range});
            } else if (std::atof(attr(r, "min").c_str()) > std::atof(attr(r, "max").c_str())) {
                p->push_back({doc->where(r), std::string(range) + " min is above max"});
            }
        }
        ImageInfo info;
        // Pictures are matched by the order of the pieces, starting at 1, and not by the names of
        // the elements: the third piece of hull "x" needs ship/x_gib3.png.
        const std::string gib_image = "ship/" + img + "_gib" + std::to_string(n) + ".png";
        if (!model.image_info(gib_image, &info)) p->push_back({doc->where(gib), gib_image + " is not in the package"});
    }
    if (n == 0) p->push_back({file, "no <explosion> pieces"});
}

// Checks the files behind each ship blueprint. Several ships may share a layout, so the costly
// file checks run once for each pair of layout and image, while the tests of the blueprint itself
// run for each ship.
void rule_layouts(const PackageModel &model, Problems *p)
{
    std::set<std::string> checked;
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        const std::string layout = attr(def.node, "layout"), img = attr(def.node, "img");
        if (layout.empty() || img.empty()) {
            p->push_back({def.where(), "ship " + name + " needs layout= and img="});
            continue;
        }
        // All <weaponSlots> elements are tested, not only the first one that child() would give.
        for (const Node *slots : children(def.node, "weaponSlots")) {
            if (leading_int(node_value(slots)) > 4) p->push_back({def.where(), "ship " + name + ": more than 4 weapon slots"});
        }
        if (!child(def.node, "systemList")) p->push_back({def.where(), "ship " + name + " has no systemList"});
        // The pair is the key because the XML check compares the layout with the hull image: the
        // same layout with another image has to be checked again. Findings about the files then
        // name the first ship that brought the pair.
        if (checked.insert(layout + "|" + img).second) {
            check_layout_text(model, layout, def.where(), p);
            check_layout_xml(model, layout, img, def.where(), p);
        }
    }
}

// --- ship layouts: the geometry of rooms and doors, the ships standing on them

// The rooms and doors as the game reads them; false when the file is absent
// (its absence is the layouts rule's report).
bool read_layout_geometry(const PackageModel &model, const std::string &layout, ShipLayout::TextLayout *out)
{
    // Leaves `out` untouched when the file is absent, so callers that use the result test the
    // answer first or have made sure that the entry exists.
    const Entry *e = model.entry("data/" + layout + ".txt");
    if (!e) return false;
    *out = ShipLayout::ReadLayoutText(std::string_view(reinterpret_cast<const char *>(e->bytes.data()), e->bytes.size()),
                                      "data/" + layout + ".txt");
    return true;
}

// The room holding grid square (x, y), or -1.
int room_at(const ShipLayout::TextLayout &l, int x, int y)
{
    // Looks through the rooms in file order and takes the first that holds the square. The far
    // edges are outside: a room at x = 3 with width 2 holds 3 and 4. Negative squares belong to no
    // room, so they can be asked for without a test.
    for (size_t i = 0; i < l.rooms.size(); ++i) {
        const ShipLayout::RoomEntry &r = l.rooms[i];
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return static_cast<int>(i);
    }
    return -1;
}

// Doors are found by the squares on both sides of their wall segment: a door
// elsewhere joins nothing, an airlock must open to space.  The console stands
// at the hull or at a wall to another room without a door between them, so
// every room needs one of those.
void check_layout_geometry(const std::string &layout, const ShipLayout::TextLayout &l, Problems *p)
{
    // Works in two passes. The first checks each door and remembers the walls taken by doors
    // between rooms; the second asks of each room whether a stretch of its wall is left. The
    // second needs the complete set, so the passes cannot be joined.
    const std::string file = "data/" + layout + ".txt";
    std::set<std::tuple<int, int, bool>> door_walls;
    for (size_t i = 0; i < l.doors.size(); ++i) {
        const ShipLayout::DoorEntry &d = l.doors[i];
        // The squares before and after the wall segment starting at the door's corner.
        const int bx = d.vertical ? d.x - 1 : d.x, by = d.vertical ? d.y : d.y - 1;
        const int before = room_at(l, bx, by), after = room_at(l, d.x, d.y);
        const std::string which = "door " + std::to_string(i + 1) + " (" + std::to_string(d.x) + ", " +
                                  std::to_string(d.y) + ")";
        // A second room of -1 marks an airlock. One side must be its own room and the other -1,
        // which here means space; the order does not matter, since the room may lie on either side
        // of the wall.
        if (d.room2 == -1) {
            const bool outer = (before == d.room1 && after == -1) || (after == d.room1 && before == -1);
            if (!outer) p->push_back({file, which + ": an airlock must lie on an outer wall of room " + std::to_string(d.room1)});
        } else {
            // The two rooms may be written in either order, so both are tried. Being next to each
            // other is not enough: the door's own segment must have one room on each side.
            const bool shared = (before == d.room1 && after == d.room2) || (before == d.room2 && after == d.room1);
            if (!shared) {
                p->push_back({file, which + ": not on the shared wall of rooms " + std::to_string(d.room1) + " and " +
                                        std::to_string(d.room2)});
            }
        }
        // Airlocks are left out, so a wall with an airlock still counts as free for the console. A
        // door is added even if it was reported above.
        if (d.room2 != -1) door_walls.insert({d.x, d.y, d.vertical});
    }
    for (size_t i = 0; i < l.rooms.size(); ++i) {
        const ShipLayout::RoomEntry &r = l.rooms[i];
        bool free_wall = false;
        // Goes over the squares of the room and stops as soon as one free stretch of wall is
        // known; both loops test the flag in their conditions.
        for (int x = r.x; x < r.x + r.w && !free_wall; ++x) {
            for (int y = r.y; y < r.y + r.h && !free_wall; ++y) {
                // Left, right, top and bottom: the wall's corner and whether it stands upright.
                const std::tuple<int, int, int, int, bool> sides[4] = {
                    {x - 1, y, x, y, true}, {x + 1, y, x + 1, y, true}, {x, y - 1, x, y, false}, {x, y + 1, x, y + 1, false}};
                // Walls are named by corner and direction just as doors are, so one wall has the
                // same key from both of its sides. The right side of square (2, 1) is the upright
                // wall at (3, 1), which is also the left side of square (3, 1).
                for (const auto &[nx, ny, cx, cy, vertical] : sides) {
                    // A neighbour in the same room means there is no wall in between, so that side
                    // cannot hold a console.
                    if (room_at(l, nx, ny) == static_cast<int>(i)) continue;
                    if (!door_walls.count({cx, cy, vertical})) free_wall = true;
                }
            }
        }
        if (!free_wall) p->push_back({file, "room " + std::to_string(i) + " has no wall without a door for its console"});
    }
}

// What a ship blueprint asks of its layout: its systems' rooms, a slot kept
// free in a one-square bay, and a mount for every weapon it can carry.
void check_ship_on_layout(const PackageModel &model, const Definition &def, const ShipLayout::TextLayout &l, Problems *p)
{
    // Runs for each ship, even where the layout is shared, because the systems and the number of
    // weapons belong to the blueprint. Rooms come from the text layout `l`; the mounts come from
    // the XML of the same name.
    const std::string name = attr(def.node, "name"), layout = attr(def.node, "layout");
    bool artillery = false;
    for (const Node *system : children(child(def.node, "systemList"))) {
        const std::string system_name = node_name(system);
        // Remembered for the count of mounts below; it is true once any of the ship's systems is
        // artillery.
        artillery = artillery || system_name == "artillery";
        std::vector<long> rooms;
        bool present = false;
        const std::string room = attr(system, "room", &present);
        // A room may be given as an attribute, as <room> children or as both, and all of them are
        // collected, so a system with several rooms has each one checked.
        if (present) rooms.push_back(leading_int(room));
        for (const Node *r : children(system, "room")) rooms.push_back(leading_int(node_value(r)));
        for (long id : rooms) {
            // The range is tested first, so the branch after it can use the id as an index.
            if (id < 0 || id >= static_cast<long>(l.rooms.size())) {
                p->push_back({def.document->where(system), "ship " + name + ": " + system_name + " in room " +
                                                               std::to_string(id) + ", which data/" + layout +
                                                               ".txt does not have"});
            } else if ((system_name == "medbay" || system_name == "clonebay") && l.rooms[id].w * l.rooms[id].h == 1 &&
                       !child(system, "slot")) {
                p->push_back({def.document->where(system), "ship " + name + ": a one-square " + system_name +
                                                               " needs its own slot (the default slot 1 is not in it)"});
            }
        }
    }
    // A ship that does not say how many weapon slots it has is taken to have 4.
    long slots = 4;
    if (const Node *s = child(def.node, "weaponSlots")) slots = leading_int(node_value(s));
    // With artillery the ship needs 5 mounts however few weapons it carries, because the artillery
    // uses the fifth place in the list. Without it, 3 slots need 3 mounts, and a number above 4 is
    // cut to 4, since rule_layouts already reports it.
    const long needed = artillery ? 5 : std::min<long>(slots, 4);
    const Document *doc = model.document("data/" + layout + ".xml");
    // rule_layouts reports a layout without XML, so nothing is added here.
    if (!doc || !doc->root) return;
    const Node *mounts = child(doc->root, "weaponMounts");
    const long listed = static_cast<long>(children(mounts).size());
    if (listed < needed) {
        p->push_back({def.where(), "ship " + name + ": data/" + layout + ".xml lists " + std::to_string(listed) +
                                       " weapon mounts, it needs " + std::to_string(needed) +
                                       (artillery ? " (artillery takes mount 5)" : "")});
    }
}

void rule_ship_layouts(const PackageModel &model, Problems *p)
{
    // The geometry belongs to the layout alone, so it is checked once for each layout name,
    // whatever the ship's image. The demands of the ship itself are checked for each ship.
    std::set<std::string> checked;
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        const std::string layout = attr(def.node, "layout");
        ShipLayout::TextLayout l;
        // An empty layout name and an absent file are both reported by rule_layouts.
        if (layout.empty() || !read_layout_geometry(model, layout, &l)) continue;
        if (checked.insert(layout).second) check_layout_geometry(layout, l, p);
        check_ship_on_layout(model, def, l, p);
    }
}

// The boss carries its crew from stage to stage by room id: stage 1 mans
// fixed rooms, and the run save keeps the counts of 20 rooms at most.  Its
// super shield needs a shield system.
void rule_boss_layouts(const PackageModel &model, Problems *p)
{
    // Room 18 is the highest here, so the layout needs at least 19 rooms. With the limit of 20
    // below, a layout passes with 19 or 20 rooms.
    static const int crew_rooms[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 14, 18};
    constexpr long max_rooms = 20;
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        // The boss's ships are known by their name alone: a blueprint beginning with BOSS_ must
        // meet these demands and no other is looked at.
        if (name.rfind("BOSS_", 0) != 0) continue;
        const std::string layout = attr(def.node, "layout");
        ShipLayout::TextLayout l;
        if (layout.empty() || !read_layout_geometry(model, layout, &l)) continue;
        const long rooms = static_cast<long>(l.rooms.size());
        if (rooms > max_rooms) {
            p->push_back({def.where(), "boss " + name + ": data/" + layout + ".txt has " + std::to_string(rooms) +
                                           " rooms, at most " + std::to_string(max_rooms) + " allowed"});
        }
        std::string missing;
        // All absent rooms go into one finding. A layout of 10 rooms has ids 0 to 9 and gives " 10
        // 14 18".
        for (int room : crew_rooms) {
            if (room >= rooms) missing += " " + std::to_string(room);
        }
        if (!missing.empty()) {
            p->push_back({def.where(), "boss " + name + ": data/" + layout + ".txt lacks the crew rooms" + missing});
        }
        if (!child(child(def.node, "systemList"), "shields")) {
            p->push_back({def.where(), "boss " + name + " needs a shield system"});
        }
    }
}

// The prefix also covers the other layouts of a ship and PLAYER_SHIP_TUTORIAL, so rules that want
// only some of them must sort further.
bool is_player_ship(const std::string &name) { return name.rfind("PLAYER_SHIP_", 0) == 0; }

// The player's ship draws its floor, shield and cloak images and shows in the
// hangar; each of the ten ships has an unlock card named after layout A.
void rule_player_ships(const PackageModel &model, Problems *p)
{
    const auto &ships = defs_of(model, "shipBlueprint");
    // Reports an image that is absent or not a square of `size`. A size of 0 asks only that the
    // image exists, which is how the hull pictures below are checked.
    auto image = [&](const Definition &def, const std::string &img, int size) {
        ImageInfo info;
        if (!model.image_info(img, &info)) {
            p->push_back({def.where(), "ship " + attr(def.node, "name") + ": " + img + " is not in the package"});
        } else if (size && (info.width != size || info.height != size)) {
            p->push_back({def.where(), img + " must be " + std::to_string(size) + " x " + std::to_string(size)});
        }
    };
    for (const auto &[name, def] : ships) {
        if (!is_player_ship(name)) continue;
        const std::string img = attr(def.node, "img");
        // The ship's node by copy: clang before 16 cannot capture a structured binding.
        auto stem = [&, node = def.node](const char *element) {
            // A ship may borrow a picture from another hull by naming its stem. Without the
            // element, or with an empty one, the ship's own image name is used.
            const Node *n = child(node, element);
            return n && !node_value(n).empty() ? node_value(n) : img;
        };
        image(def, "ship/" + stem("floorImage") + "_floor.png", 0);
        image(def, "ship/" + stem("shieldImage") + "_shields1.png", 0);
        image(def, "ship/" + stem("cloakImage") + "_cloak.png", 0);
        image(def, "customizeUI/miniship_" + img + ".png", 0);
        // Layout A has no further underscore after the prefix: PLAYER_SHIP_HARD is one and
        // PLAYER_SHIP_HARD_2 is not. The tutorial ship has the same form, so it has to be ruled
        // out by name.
        const bool layout_a = name.find('_', std::string("PLAYER_SHIP_").size()) == std::string::npos &&
                              name != "PLAYER_SHIP_TUTORIAL";
        // The card is named after the layout attribute, not after the blueprint or the image.
        if (layout_a) image(def, "achievements/" + attr(def.node, "layout") + "_1.png", 64);
    }
}

// The weapon and drone bars hold at most 4 boxes each, and the numbered
// crosshairs and hotkeys stop at 4: a player ship may not carry more slots.
void rule_player_slots(const PackageModel &model, Problems *p)
{
    // rule_layouts tests the weapon slots of all ships. This rule adds the drone slots, for the
    // player's ships only, and points at the element instead of the blueprint.
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        if (!is_player_ship(name)) continue;
        for (const char *kind : {"weaponSlots", "droneSlots"}) {
            for (const Node *slots : children(def.node, kind)) {
                const long n = leading_int(node_value(slots));
                if (n > 4) {
                    p->push_back({def.document->where(slots), "ship " + name + ": " + std::to_string(n) + " " + kind +
                                                                  ", the bars hold at most 4"});
                }
            }
        }
    }
}

// The game fires some weapon blueprints only on its own account: the
// augment's crystal shard, the planetary defence shot and the drones'
// guns.  None of them is a weapon a ship can start with.
void rule_player_weapons(const PackageModel &model, Problems *p)
{
    // The two fixed names are joined by the weapons that the drone blueprints name, so a new
    // drone's gun is covered without a change here. The set must be complete before the ships are
    // looked at.
    std::set<std::string> special{"CRYSTAL_1", "PDS_SHOT"};
    for (const auto &[name, def] : defs_of(model, "droneBlueprint")) {
        for (const Node *gun : children(def.node, "weaponBlueprint")) special.insert(node_value(gun));
    }
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        if (!is_player_ship(name)) continue;
        // Only weapons listed one by one under <weaponList> are tested; a list taken over by its
        // `load` attribute is not followed.
        for (const Node *list : children(def.node, "weaponList")) {
            for (const Node *weapon : children(list, "weapon")) {
                const std::string weaponName = attr(weapon, "name");
                if (special.count(weaponName)) {
                    p->push_back({def.document->where(weapon),
                                  "ship " + name + ": " + weaponName + " is no weapon a ship carries"});
                }
            }
        }
    }
}

// The tutorial's script puts crew in room 1, sets room 9 on fire for the
// player to vent through its airlock, and damages the engines and piloting.
void rule_tutorial_ship(const PackageModel &model, Problems *p)
{
    // A package without a tutorial ship gives no finding here; this rule judges the ship only
    // where it exists.
    auto it = defs_of(model, "shipBlueprint").find("PLAYER_SHIP_TUTORIAL");
    if (it == defs_of(model, "shipBlueprint").end()) return;
    const Definition &def = it->second;
    ShipLayout::TextLayout l;
    if (!read_layout_geometry(model, attr(def.node, "layout"), &l)) return;
    // Room 9 exists only with 10 rooms or more, since ids start at 0. With fewer, the airlock is
    // not looked for, because its absence would only repeat the first finding.
    if (l.rooms.size() < 10) {
        p->push_back({def.where(), "the tutorial ship needs rooms 1 and 9, its layout has " + std::to_string(l.rooms.size())});
    } else if (std::none_of(l.doors.begin(), l.doors.end(), [](const auto &d) { return d.room1 == 9 && d.room2 == -1; })) {
        p->push_back({def.where(), "room 9 of the tutorial ship needs an airlock"});
    }
    // These tests do not depend on the rooms, so they run whichever branch was taken above.
    for (const char *system : {"engines", "pilot"}) {
        if (!child(child(def.node, "systemList"), system)) {
            p->push_back({def.where(), std::string("the tutorial ship needs the system ") + system});
        }
    }
}

void rule_text_ids(const PackageModel &model, Problems *p)
{
    for (const auto &doc : model.documents()) {
        if (!doc->root) continue;
        const std::string &name = doc->name;
        // The text documents are passed over, and so are the two sound documents, so an `id` in
        // those is not held against the table of texts.
        if (name.rfind("data/text", 0) == 0 || name == "data/sounds.xml" || name == "data/dlcSounds.xml") continue;
        const bool achievements = name == "data/achievements.xml";
        // The depth is counted from the root, which is 0, so the direct children of the root have
        // depth 1. It is needed only for the achievements.
        std::function<void(const Node *, int)> walk = [&](const Node *n, int depth) {
            bool present = false;
            const std::string id = attr(n, "id", &present);
            // Two uses of `id` name no text: that of an entry directly under the root of
            // data/achievements.xml, and that of <unlockShip>, which is a ship's number. Deeper
            // elements of the achievements are still checked.
            const bool is_text_id = present && !(achievements && depth == 1) && node_name(n) != "unlockShip";
            if (is_text_id && !model.texts.count(id)) p->push_back({doc->where(n), "text id '" + id + "' is not defined"});
            const std::string short_id = attr(n, "short", &present);
            // `short` is taken for a text id only directly under a <nameList>.
            if (present && n->parent() && node_name(n->parent()) == "nameList" && !model.texts.count(short_id)) {
                p->push_back({doc->where(n), "text id '" + short_id + "' is not defined"});
            }
            for (const Node *c : children(n)) walk(c, depth + 1);
        };
        walk(doc->root, 0);
    }
}

void rule_tutorial_order(const PackageModel &model, Problems *p)
{
    const Document *doc = model.document("data/tutorial.xml");
    // This rule reports a broken document itself, so for a tutorial that cannot be parsed it
    // speaks along with the wellformed rule.
    if (!doc || !doc->root) {
        p->push_back({"data/tutorial.xml", "missing or unreadable"});
        return;
    }
    // Collects the states of all orders of type "PC" in file order, so the last state of the last
    // such order decides. The empty test must come first, as back() on an empty vector is
    // undefined.
    std::vector<std::string> states;
    for (const Node *order : children(doc->root, "order")) {
        if (attr(order, "type") != "PC") continue;
        for (const Node *s : children(order)) states.push_back(node_value(s));
    }
    if (states.empty() || states.back() != "DONE_1") {
        p->push_back({"data/tutorial.xml", "the PC order must not be empty and must end with DONE_1"});
    }
}

// An achievement's ship is looked up by ship id to run its unlock rules; a
// name that is none of the ten player ships has none.
void rule_achievement_ships(const PackageModel &model, Problems *p)
{
    // The names are the ten ships without a suffix. A second layout such as PLAYER_SHIP_HARD_2 is
    // not among them and is reported.
    static const std::set<std::string> player_ships{
        "PLAYER_SHIP_HARD",  "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS", "PLAYER_SHIP_CIRCLE",
        "PLAYER_SHIP_FED",   "PLAYER_SHIP_JELLY",   "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY",
        "PLAYER_SHIP_CRYSTAL", "PLAYER_SHIP_ANAEROBIC"};
    const Document *doc = model.document("data/achievements.xml");
    if (!doc || !doc->root) return;
    for (const Node *a : children(doc->root)) {
        // An achievement may have several <ship> elements or none; each one is checked and none is
        // demanded.
        for (const Node *ship : children(a, "ship")) {
            const std::string name = node_value(ship);
            if (!player_ships.count(name)) {
                p->push_back({doc->where(ship), "achievement " + attr(a, "id") + ": <ship> " + name +
                                                    " is none of the ten player ships"});
            }
        }
    }
}

// --- fonts -------------------------------------------------------------------

// The font file's stem ("fonts/HL1" of "fonts/HL1.ttf") when it is a face.
bool face_stem(const std::string &name, std::string *stem, bool *bitmap)
{
    // The outputs are set only together with the answer true. The prefix test already makes sure
    // that the name is long enough for the cuts below.
    if (name.rfind("fonts/", 0) != 0 || name.size() < 5) return false;
    // ".font" has five characters and ".ttf" four, so the tail is cut to five for the first
    // comparison, and the stem must later lose the right number for each. Both comparisons heed
    // upper and lower case.
    const std::string ext = name.substr(name.size() - 5);
    if (ext == ".font") {
        *bitmap = true;
    } else if (name.compare(name.size() - 4, 4, ".ttf") == 0) {
        *bitmap = false;
    } else {
        return false;
    }
    *stem = name.substr(0, name.size() - (*bitmap ? 5 : 4));
    return true;
}

// Looks from the bitmap side only, so a face held in both forms gives one finding and not two.
void rule_font_forms(const PackageModel &model, Problems *p)
{
    for (const Entry &e : model.entries()) {
        std::string stem;
        bool bitmap = false;
        if (face_stem(e.name, &stem, &bitmap) && bitmap && model.entry(stem + ".ttf")) {
            p->push_back({e.name, "the face is also in the package as " + stem +
                                      ".ttf: the game would take whichever form comes later"});
        }
    }
}

// Reads four bytes with the highest first. It tests nothing, so the caller must make sure that pos
// + 3 lies inside the vector. The casts matter: a plain byte would become a signed int, and a
// value of 128 or more shifted by 24 would reach its sign bit.
uint32_t be32(const std::vector<uint8_t> &b, size_t pos)
{
    return uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
}

// The characters a FONT file holds; false when its table is unreadable.
bool bitmap_font_chars(const std::vector<uint8_t> &b, std::set<int32_t> *chars)
{
    // The size test covers the header fields read below, the last of which is byte 15.
    if (b.size() < 24 || std::memcmp(b.data(), "FONT", 4) != 0) return false;
    // The header gives the place of the table, the number of its records and the bytes from one
    // record to the next. Each record begins with the code of its character, the only part used
    // here.
    const size_t table = be32(b, 8);
    const size_t count = size_t(b[12]) << 8 | b[13];
    const size_t stride = size_t(b[14]) << 8 | b[15];
    // This one test guards all reads in the loop. At least 4 bytes in a record and an end inside
    // the file mean that each code can be read whole. A table at 24 with 2 records of 16 bytes is
    // read at 24 and 40 and needs a file of 56 bytes.
    if (stride < 4 || table + count * stride > b.size()) return false;
    for (size_t i = 0; i < count; i++) chars->insert(int32_t(be32(b, table + i * stride)));
    return true;
}

// The characters a scalable face maps; false when FreeType cannot read it.
bool vector_font_chars(const std::vector<uint8_t> &b, std::set<int32_t> *chars)
{
    // Each call sets up a FreeType library of its own and takes it down again, so nothing is
    // shared between fonts.
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    // FreeType does not copy the font from memory, so `b` has to stay alive and unchanged until
    // the face is released. It does, since both happen in this function.
    const bool ok = FT_New_Memory_Face(library, b.data(), FT_Long(b.size()), 0, &face) == 0;
    if (ok) {
        FT_UInt index = 0;
        // FreeType marks the end of the character map with glyph index 0, not with a special code,
        // so the loop has to watch `index`.
        for (FT_ULong ch = FT_Get_First_Char(face, &index); index != 0; ch = FT_Get_Next_Char(face, ch, &index)) {
            chars->insert(int32_t(ch));
        }
        // The face goes before the library it belongs to, and only where one was opened; the
        // library is released in both cases.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

// Adds to the set it is given, so the texts of several languages can be gathered by repeated
// calls. The set keeps each character once, however often the texts use it.
void add_text_chars(const std::map<std::string, std::string> &texts, std::set<int32_t> *chars)
{
    for (const auto &entry : texts) {
        const char *s = entry.second.c_str();
        while (*s) {
            // utf8_read is given the address of the pointer and moves it past the character it
            // read; the loop gets to the end of the text by that alone.
            const int32_t ch = utf8_read(&s);
            // Codes below 0x20, such as line breaks, are control characters that need no picture
            // in the font.
            if (ch >= 0x20) chars->insert(ch);
        }
    }
}

// Every face draws every character of its language's texts (the default
// texts, and the Japanese or Chinese ones for the faces of those languages).
// The other faces serve every other language, so they draw those texts too.
void rule_font_coverage(const PackageModel &model, Problems *p)
{
    // A language with an entry here has faces of its own in that folder. The same table decides
    // which languages the common faces can leave out, so one line changes both.
    static const std::map<std::string, std::string> language_folders{{"fonts/ja/", "ja"}, {"fonts/zh-Hans/", "zh-Hans"}};
    for (const Entry &e : model.entries()) {
        std::string stem;
        bool bitmap = false;
        if (!face_stem(e.name, &stem, &bitmap)) continue;
        // The default texts are needed by each face, those in the language folders too, and the
        // languages are added on top.
        std::set<int32_t> needed;
        add_text_chars(model.texts, &needed);
        bool own_folder = false;
        for (const auto &[folder, language] : language_folders) {
            if (e.name.rfind(folder, 0) != 0) continue;
            own_folder = true;
            auto texts = model.language_texts.find(language);
            // A folder whose language has no texts in the package adds nothing, so its faces are
            // held to the default texts alone.
            if (texts != model.language_texts.end()) add_text_chars(texts->second, &needed);
        }
        if (!own_folder) {
            for (const auto &[language, texts] : model.language_texts) {
                bool foldered = false;
                // A face outside the folders must draw the texts of each language that has no
                // folder. Japanese texts are asked only of faces under fonts/ja/, while French
                // ones are asked of all the common faces.
                for (const auto &folder : language_folders) foldered = foldered || folder.second == language;
                if (!foldered) add_text_chars(texts, &needed);
            }
        }
        std::set<int32_t> held;
        // The form of the file chooses the reader. A font that cannot be read gets this one
        // finding, instead of one that lists all characters as absent.
        if (!(bitmap ? bitmap_font_chars(e.bytes, &held) : vector_font_chars(e.bytes, &held))) {
            p->push_back({e.name, "not a readable font"});
            continue;
        }
        std::string missing;
        int count = 0;
        for (int32_t ch : needed) {
            if (held.count(ch)) continue;
            // All absent characters are counted but only the first eight are written out. The set
            // is sorted, so these are the ones with the lowest codes. The buffer holds even a code
            // of eight hexadecimal digits: 3 + 8 characters and the closing zero make 12.
            if (++count <= 8) {
                char buf[16];
                std::snprintf(buf, sizeof(buf), " U+%04X", unsigned(ch));
                missing += buf;
            }
        }
        if (count) {
            p->push_back({e.name, "lacks " + std::to_string(count) + " of the characters its language's texts use:" + missing +
                                      (count > 8 ? " ..." : "")});
        }
    }
}

// The log sink is a plain function without a place for a context, so it finds its vector through
// this pointer. It is null while nobody collects. There is only one, so two collecting functions
// must not run inside each other.
std::vector<std::string> *game_log = nullptr;

// The line is stored as a copy, so the message need not outlive the call. The null test lets the
// function do nothing if a line comes while no one collects.
void collect_game_log(const char *message)
{
    if (game_log) game_log->push_back(message);
}

// An empty type of its own, so that the catch blocks take exactly what reject_document throws and
// let other exceptions pass.
struct RejectedDocument {};

// Hooked in for XML that the game's reader gives up on. Throwing leads out of the reader and back
// to the loop over the documents, which notes the failure and goes on with the next one.
[[noreturn]] void reject_document(const char *)
{
    throw RejectedDocument();
}

// The game's own reader takes the blueprint documents; every line it logs is
// a fault of the data.
void rule_blueprint_documents(const PackageModel &model, Problems *p)
{
    // The vector lives in this function while the sink and the pointer are global, so both have to
    // be reset before the function returns.
    std::vector<std::string> lines;
    game_log = &lines;
    SetLogSink(collect_game_log);
    SetXmlFatalHook(reject_document);
    // One store takes all documents in turn and is thrown away afterwards. The game's global
    // blueprints are not replaced here, unlike in read_game_events.
    BlueprintManager store;
    for (const char *name : BLUEPRINT_DOCUMENTS) {
        const Entry *e = model.entry(name);
        if (!e) continue;  // the doc items report a missing document
        try {
            store.ReadBlueprintDocument(std::string(e->bytes.begin(), e->bytes.end()), name);
        } catch (const RejectedDocument &) {
            lines.push_back("not well-formed XML");
        }
        // Emptied after each document, so that each line is put down to the document that caused
        // it. Trailing line breaks are cut because the line becomes part of a message.
        for (std::string &line : lines) {
            while (!line.empty() && line.back() == '\n') line.pop_back();
            p->push_back({name, "the game logs: " + line});
        }
        lines.clear();
    }
    // The hooks go first and the pointer last, so the sink is out of use before its target is
    // gone.
    SetXmlFatalHook(nullptr);
    SetLogSink(nullptr);
    game_log = nullptr;
}

// Reads the event documents and the sector data with the game's own event
// reader, the package's texts and blueprints at hand, and hands `inspect` the
// filled generator.  What the game logs goes to `logged`, with where.
void read_game_events(const PackageModel &model,
                      const std::function<void(const std::string &where, const std::string &line)> &logged,
                      const std::function<void(EventGenerator &generator)> &inspect)
{
    // The order of work matters: take over the log, put the package's texts and blueprints in
    // place of the global ones, read the events, let `inspect` look, clean up, and give the
    // globals back. The event reader and the checks after it may look into those globals, so they
    // must be in place until `inspect` is done.
    std::vector<std::string> lines;
    game_log = &lines;
    SetLogSink(collect_game_log);
    SetXmlFatalHook(reject_document);
    // Copies of the global state, put back at the end, so the run leaves the same texts and
    // blueprints behind that it found.
    TextLibrary saved_texts = Globals::Library;
    Globals::Library.Clear();
    Globals::Library.SetLanguage("");
    // Only the default texts are given to the library; the translations are judged by
    // rule_language_texts.
    Globals::Library.dictionary = model.texts;
    BlueprintManager saved_blueprints = BlueprintManager::Blueprints;
    BlueprintManager::Blueprints = BlueprintManager();
    for (const char *name : BLUEPRINT_DOCUMENTS) {
        if (const Entry *e = model.entry(name)) {
            try {
                // A rejected blueprint document is passed over without a word, and what was read
                // before it stays in use.
                BlueprintManager::Blueprints.ReadBlueprintDocument(std::string(e->bytes.begin(), e->bytes.end()), name);
            } catch (const RejectedDocument &) {
            }
        }
    }
    lines.clear();  // the blueprint rules report these

    // Hands on the collected lines with a place and empties the vector. Being called after each
    // document and once after `inspect`, it keeps the lines of one step from being put down to the
    // next.
    auto report = [&](const std::string &where) {
        for (std::string &line : lines) {
            while (!line.empty() && line.back() == '\n') line.pop_back();
            logged(where, line);
        }
        lines.clear();
    };
    EventsParser parser;
    EventGenerator generator;
    // The sector data is read last, after all event documents.
    std::vector<std::string> names(std::begin(EVENT_DOCUMENTS), std::end(EVENT_DOCUMENTS));
    names.push_back("data/sector_data.xml");
    for (const std::string &name : names) {
        const Entry *e = model.entry(name);
        if (!e) continue;  // the doc items report a missing document
        // AddEvents gets a bare pointer without a length, so the text needs a closing zero. The
        // copy also keeps the entry's bytes in the model out of the reader's reach.
        std::vector<char> text(e->bytes.begin(), e->bytes.end());
        text.push_back('\0');
        try {
            parser.AddEvents(generator, text.data(), name);
        } catch (const RejectedDocument &) {
            lines.push_back("not well-formed XML");
        }
        report(name);
    }
    // Runs while the package's texts and blueprints are still in place. What it logs, or adds to
    // game_log itself, is reported under the general place "events", since it belongs to no single
    // document.
    inspect(generator);
    report("events");
    parser.OnCleanup();

    // The globals are given back only after the parser's cleanup, and the log is let go last, so
    // lines logged on the way still have a place to go.
    BlueprintManager::Blueprints = saved_blueprints;
    Globals::Library = saved_texts;
    SetXmlFatalHook(nullptr);
    SetLogSink(nullptr);
    game_log = nullptr;
}

// The game's own event reader takes the event documents and the sector data,
// and every reference between them resolves; every line it logs is a fault
// of the data.
void rule_event_documents(const PackageModel &model, Problems *p)
{
    // The two functions share the work: the first turns each logged line into a finding, the
    // second runs the cross-check on the finished generator.
    read_game_events(
        model, [&](const std::string &where, const std::string &line) { p->push_back({where, "the game logs: " + line}); },
        [&](EventGenerator &generator) {
            // The failure is added to the log instead of to `p`, so it goes the same way as the
            // lines that the check logs and comes after them.
            if (!EventsParser::DoubleCheck(generator)) game_log->push_back("the cross-reference check fails");
        });
}

// What the event generator would hang or stop on: a list it can never pick a
// plain event from, choices that lead back to their own event, boarders with
// no size to draw, and event texts from lists that do not exist.
void rule_event_generation(const PackageModel &model, Problems *p)
{
    // Logged lines are dropped, because rule_event_documents reads the same documents and reports
    // them. This rule looks only at what the filled generator holds.
    read_game_events(model, [](const std::string &, const std::string &) {}, [&](EventGenerator &g) {
        // Whether a name can give a plain (not unique) event.
        std::map<std::string, bool> plain;
        // A list gives a plain event if one of its members does, and an event does if it is not
        // unique. A name that is neither gives none. With list A holding a unique event and list
        // B, and B holding one plain event, both B and A answer true.
        std::function<bool(const std::string &, int)> gives_plain = [&](const std::string &name, int depth) {
            if (auto known = plain.find(name); known != plain.end()) return known->second;
            bool result = false;
            if (auto list = g.eventLists.find(name); list != g.eventLists.end()) {
                // An answer is stored only after the members have been asked, so the store cannot
                // stop a list that contains itself. The depth limit does.
                if (depth < 32) {
                    for (const std::string &member : list->second) result = result || gives_plain(member, depth + 1);
                }
            } else if (auto event = g.events.find(name); event != g.events.end()) {
                result = !event->second->unique;
            }
            // Lists share members, so the stored answer saves asking again for each list that
            // holds the same name.
            plain[name] = result;
            return result;
        };
        for (const auto &[name, list] : g.eventLists) {
            // An empty list gets a finding of its own and is not also reported as holding only
            // unique events.
            if (list.empty()) {
                p->push_back({"events", "event list " + name + " is empty: no event can be made of it"});
            } else if (!gives_plain(name, 0)) {
                p->push_back({"events", "event list " + name + " holds only unique events: making it can fail for good"});
            }
        }

        // Choice follow-ups, through lists, must never come back to an event on the way.
        std::map<std::string, int> state;  // 1 on the way, 2 done
        std::function<void(const std::string &)> visit = [&](const std::string &name) {
            // The reference stays good while deeper calls add names, because a std::map does not
            // move its elements. A new name starts at 0, which means not yet visited.
            int &s = state[name];
            if (s == 2) return;
            // Meeting a name that is still on the way means the path has come back to it. With
            // event A choosing B, and B choosing a list that holds A, the visit of A is still open
            // when A is met again, and A is reported.
            if (s == 1) {
                p->push_back({"events", "the choices or members of " + name + " lead back to it"});
                return;
            }
            s = 1;
            if (auto list = g.eventLists.find(name); list != g.eventLists.end()) {
                for (const std::string &member : list->second) visit(member);
            } else if (auto event = g.events.find(name); event != g.events.end()) {
                for (const EventTemplate::ChoiceTemplate &choice : event->second->choices) visit(choice.eventName);
            }
            // Marked as done only after all that follows from it has been visited. Reaching it
            // later by another path is no loop and ends at once.
            state[name] = 2;
        };
        // Starts from each event and each list, since a loop may not be reachable from any other
        // name. Names already visited cost one look-up.
        for (const auto &[name, event] : g.events) visit(name);
        for (const auto &[name, list] : g.eventLists) visit(name);

        for (const auto &[name, event] : g.events) {
            const BoardingEvent &b = event->boarders;
            // The range is compared only when the amount is -1; with a number given, min and max
            // are not looked at.
            if (b.amount == -1 && b.max < b.min) {
                p->push_back({"events", "event " + name + ": boarders with max below min"});
            }
            // For such an event the text holds the name of a text list and no text id, so it must
            // be in the generator's lists.
            if (event->loadText && !g.textLists.count(event->text.data)) {
                p->push_back({"events", "event " + name + ": text list '" + event->text.data + "' is not defined"});
            }
        }
    });
}

// Calls `visit` for every event and ship encounter written in the event
// documents and the sector data: top-level ones, list members, choices'
// follow-ups, the ships events bring and the outcomes of those ships.  A
// `load` reference is visited too; `visit` answers whether to go inside.
void walk_events(const PackageModel &model,
                 const std::function<bool(const Document &, const Node *, bool ship)> &visit)
{
    // The same documents in the same order as read_game_events, but taken from the model's parsed
    // trees, so findings can point at the element itself.
    std::vector<std::string> names(std::begin(EVENT_DOCUMENTS), std::end(EVENT_DOCUMENTS));
    names.push_back("data/sector_data.xml");
    for (const std::string &name : names) {
        const Document *doc = model.document(name);
        if (!doc || !doc->root) continue;
        // Events hold ships and ships hold events, so the two functions call each other. Both have
        // to be declared before either is given its body.
        std::function<void(const Node *)> event, ship;
        event = [&](const Node *n) {
            // The visitor sees the element first and can refuse to go inside. The rules below do
            // so for references, whose contents stand where the event is defined.
            if (!visit(*doc, n, false)) return;
            for (const Node *c : children(n, "choice")) {
                // Takes the first <event> of each choice; a choice without one simply ends there.
                if (const Node *e = child(c, "event")) event(e);
            }
            for (const Node *s : children(n, "ship")) ship(s);
        };
        ship = [&](const Node *n) {
            if (!visit(*doc, n, true)) return;
            // The five ways an encounter can end. Each is written like an event, so it is walked
            // as one, and a ship inside it is reached in turn.
            for (const char *outcome : {"surrender", "escape", "deadCrew", "destroyed", "gotaway"}) {
                if (const Node *e = child(n, outcome)) event(e);
            }
        };
        // Starts from the top level by kind. The lists are opened here, since their members are
        // events and ships in their own right, and elements of any other kind are not entered.
        for (const Node *top : children(doc->root)) {
            const std::string kind = node_name(top);
            if (kind == "event" || kind == "baseEvent") event(top);
            if (kind == "ship") ship(top);
            if (kind == "eventList") {
                for (const Node *e : children(top, "event")) event(e);
            }
            if (kind == "shipList") {
                for (const Node *s : children(top, "ship")) ship(s);
            }
        }
    }
}

// What counts is that `load` is written, not what it holds. Whether the name behind it exists is
// the business of rule_events.
bool is_reference(const Node *n)
{
    bool loads = false;
    attr(n, "load", &loads);
    return loads;
}

// Saved runs name events and ships: a generated name would tie them to the
// order of everything unnamed before it.
void rule_event_names(const PackageModel &model, Problems *p)
{
    // The third argument is not used, as events and ships are held to the same rule. A reference
    // needs no name and is not entered, because it stands for something that is named where it is
    // defined.
    walk_events(model, [&](const Document &doc, const Node *n, bool) {
        bool has_name = false;
        attr(n, "name", &has_name);
        if (!has_name && !is_reference(n)) p->push_back({doc.where(n), "<" + node_name(n) + "> takes a generated name"});
        return !is_reference(n);
    });
}

// An event gives at most one of a weapon, a drone and an augment: when two of
// them find no free slot, only the last one's stand-in dialog is shown and
// the other's scrap is lost without a word.
void rule_event_items(const PackageModel &model, Problems *p)
{
    // Ships give nothing themselves but are entered, so that the events of their outcomes are
    // reached.
    walk_events(model, [&](const Document &doc, const Node *n, bool ship) {
        if (is_reference(n)) return false;
        if (ship) return true;
        std::string given;
        int kinds = 0;
        for (const char *kind : {"weapon", "drone", "augment"}) {
            if (!child(n, kind)) continue;
            // The count is raised after it is tested, so " and " is put in from the second kind
            // on: a weapon and an augment give "weapon and augment".
            given += std::string(kinds++ ? " and " : "") + kind;
        }
        // Kinds are counted, not elements: child() finds the first of each kind, so this rule says
        // nothing about two of the same kind.
        if (kinds > 1) {
            p->push_back({doc.where(n), "event " + attr(n, "name") + " gives a " + given +
                                            ": an event gives at most one of weapon, drone and augment"});
        }
        return true;
    });
}

// A ship unlock names player ship 0 to 9, written as one digit: the game
// indexes its ship table with it, and an unlock without a text of its own
// shows the text "unlock_ship_" followed by the id as written.
void rule_ship_unlocks(const PackageModel &model, Problems *p)
{
    walk_events(model, [&](const Document &doc, const Node *n, bool ship) {
        if (is_reference(n)) return false;
        if (ship) return true;
        // All <unlockShip> elements of the event are checked, while the ship encounters are only
        // passed through.
        for (const Node *unlock : children(n, "unlockShip")) {
            const std::string id = attr(unlock, "id");
            // The length is tested first, so id[0] is read only from a text of one character. "3"
            // passes; "03", "10" and an empty id do not.
            if (id.size() != 1 || id[0] < '0' || id[0] > '9') {
                // An id of the wrong form ends here. The text is looked up only for a good one,
                // and only when the element has no text of its own.
                p->push_back({doc.where(unlock), "unlockShip id '" + id + "' is not a player ship number 0 to 9"});
            } else if (node_value(unlock).empty() && !model.texts.count("unlock_ship_" + id)) {
                p->push_back({doc.where(unlock), "text id 'unlock_ship_" + id + "' is not defined"});
            }
        }
        return true;
    });
}

// The hangar tells how each locked layout A is unlocked: a ship that another
// ship's victory unlocks names that ship, the sector-five unlock names the
// first ship, and no ship is said to be unlocked by flying itself.
void rule_unlock_texts(const PackageModel &model, Problems *p)
{
    // The place in this table is the ship's number, which the pairs below use on both sides.
    static const char *const ships[10] = {"PLAYER_SHIP_HARD",  "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS",
                                          "PLAYER_SHIP_CIRCLE", "PLAYER_SHIP_FED",     "PLAYER_SHIP_JELLY",
                                          "PLAYER_SHIP_ROCK",  "PLAYER_SHIP_ENERGY",  "PLAYER_SHIP_CRYSTAL",
                                          "PLAYER_SHIP_ANAEROBIC"};
    // Which ship's victory (or, for ship 3, whose fifth sector) unlocks each ship.
    static const std::map<int, int> unlocked_by{{5, 2}, {4, 3}, {7, 4}, {6, 5}, {1, 6}, {2, 7}, {3, 0}};
    const auto &defs = defs_of(model, "shipBlueprint");
    // Goes from an element's id to the default text. An id that is not in the table gives an empty
    // text, which the tests below must allow for.
    auto text_of = [&](const Definition &def, const char *element) {
        auto it = model.texts.find(attr(child(def.node, element), "id"));
        return it == model.texts.end() ? std::string() : it->second;
    };
    // Starts at 1: ship 0 has no unlock text to check here and appears only as the one that
    // unlocks ship 3.
    for (int id = 1; id < 10; ++id) {
        auto ship = defs.find(ships[id]);
        if (ship == defs.end()) continue;
        const std::string unlock = text_of(ship->second, "unlock");
        const std::string own = text_of(ship->second, "class");
        const std::string where = ship->second.document->where(child(ship->second.node, "unlock"));
        // An empty class name must be left out, because an empty text is found in any other and
        // would make the test true for each ship.
        if (!own.empty() && unlock.find(own) != std::string::npos) {
            p->push_back({where, std::string(ships[id]) + ": its unlock text names the ship itself: " + unlock});
        }
        auto by = unlocked_by.find(id);
        if (by == unlocked_by.end()) continue;
        auto source = defs.find(ships[by->second]);
        if (source == defs.end()) continue;
        const std::string other = text_of(source->second, "class");
        // With an empty or undefined unlock text the search finds nothing, so the ship is reported
        // here as not naming its source.
        if (!other.empty() && unlock.find(other) == std::string::npos) {
            p->push_back({where, std::string(ships[id]) + ": its unlock text does not name the " + other +
                                     ", which unlocks it: " + unlock});
        }
    }
}

// System level texts: every text the level table, the system tooltips and the
// details panel can ask for, from the highest level any ship's system may
// reach (its `max`, else the system blueprint's `maxPower`).  Sensors and
// doors show one row more than their maximum: a manned one works a level up.
void rule_level_texts(const PackageModel &model, Problems *p)
{
    // The highest level seen for one system and the place that asked for it, so that a finding
    // points at the ship or blueprint which makes the text necessary.
    struct Levels {
        long top = 0;
        std::string where;
    };
    std::map<std::string, Levels> systems;
    // Keeps the highest level. On a tie the first place stays, since only a greater level replaces
    // it. The system gets an entry even at level 0, which the loop below then passes over.
    auto reach = [&](const std::string &name, long level, const std::string &where) {
        Levels &l = systems[name];
        if (level > l.top) l = {level, where};
    };
    for (const auto &[name, def] : defs_of(model, "systemBlueprint")) {
        reach(name, leading_int(node_value(child(def.node, "maxPower"))), def.document->where(def.node));
    }
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        for (const Node *system : children(child(def.node, "systemList"))) {
            bool given = false;
            // A ship counts with the greater of its `max`, if written, and its starting power. A
            // system with power 4 and max 3 therefore asks for the texts up to level 4.
            const long max = leading_int(attr(system, "max", &given));
            const long power = leading_int(attr(system, "power"));
            reach(node_name(system), std::max(given ? max : 0, power), def.document->where(system));
        }
    }
    // Off texts, texts with numbers filled in, and texts named by level.
    static const std::map<std::string, std::string> off{
        {"shields", "shields_off"}, {"engines", "engine_off"},   {"oxygen", "oxygen_off"},
        {"weapons", "weapons_off"}, {"drones", "drones_off"},    {"medbay", "medbay_off"},
        {"pilot", "pilot_off"},     {"sensors", "sensors_off"},  {"doors", "doors_off"},
        {"artillery", "artillery_off"}, {"clonebay", "clone_off"}};
    // These texts take a number when they are shown, so they are needed once, whatever the level.
    // The clone bay needs two.
    static const std::map<std::string, std::vector<std::string>> filled{
        {"engines", {"engine"}},        {"oxygen", {"oxygen_on"}},        {"weapons", {"system_power"}},
        {"drones", {"system_power"}},   {"medbay", {"medbay_healing"}},   {"teleporter", {"teleporter_on"}},
        {"cloaking", {"cloak"}},        {"battery", {"battery_power"}},   {"clonebay", {"clone", "clone_full"}},
        {"hacking", {"hacking_duration"}}};
    // Here the text's id ends in the level, counted from 1, so each level needs a text of its own.
    static const std::map<std::string, std::string> by_level{
        {"pilot", "pilot_"}, {"sensors", "sensor_"}, {"doors", "door_"}, {"artillery", "artillery_"}, {"mind", "mind_"}};
    for (const auto &[name, levels] : systems) {
        // A system that stays at 0 in each ship and blueprint needs no texts, not even the one for
        // being off.
        if (levels.top <= 0) continue;
        std::vector<std::string> ids;
        if (auto it = off.find(name); it != off.end()) ids.push_back(it->second);
        if (auto it = filled.find(name); it != filled.end()) ids.insert(ids.end(), it->second.begin(), it->second.end());
        // Sensors that reach level 3 have 4 rows and so need sensor_1 to sensor_4, while a pilot
        // system of level 3 needs pilot_1 to pilot_3.
        const long rows = levels.top + ((name == "sensors" || name == "doors") ? 1 : 0);
        for (long n = 0; n < rows; ++n) {
            // Shields have a text for each second level. With 8 levels, the odd rows 1, 3, 5 and 7
            // are halved to 0, 1, 2 and 3, so shields_0 to shields_3 are needed.
            if (name == "shields" && n % 2 == 1) ids.push_back("shields_" + std::to_string(n / 2));
            if (auto it = by_level.find(name); it != by_level.end()) ids.push_back(it->second + std::to_string(n + 1));
        }
        for (const std::string &id : ids) {
            if (model.texts.count(id)) continue;
            p->push_back({levels.where, name + " reaches level " + std::to_string(levels.top) + ": text id '" + id +
                                            "' is not defined"});
        }
    }
}

// Languages whose texts are complete: every default text has a text in each of
// them, so that no screen mixes English into a translated one.  One code a line.
const std::vector<std::string> &complete_languages_list()
{
    // Kept inside a function, so the list is built at first use and does not depend on the order
    // in which globals are set up. A code added here makes rule_language_texts demand all default
    // texts in that language.
    static const std::vector<std::string> codes{
        "de",
        "es",
        "fr",
        "it",
        "pl",
        "pt",
        "ru",
        "ja",
        "zh-Hans",
    };
    return codes;
}

// Default texts that read the same in every language, with why.
const std::map<std::string, std::string> &same_in_every_language()
{
    // Only the ids are used by the check; the reasons are for the reader of this table. An id
    // listed here may lack a translation without a finding, but one that has a translation is
    // still checked for its slots.
    static const std::map<std::string, std::string> ids{
        {"window_title", "the game's name"},
        {"keycap_f1", "a key's printed name"},
        {"keycap_f2", "a key's printed name"},
        {"keycap_f3", "a key's printed name"},
        {"keycap_f4", "a key's printed name"},
        {"keycap_f5", "a key's printed name"},
        {"keycap_f6", "a key's printed name"},
        {"keycap_f7", "a key's printed name"},
        {"keycap_f8", "a key's printed name"},
        {"keycap_f9", "a key's printed name"},
        {"keycap_f10", "a key's printed name"},
        {"keycap_f11", "a key's printed name"},
        {"keycap_f12", "a key's printed name"},
        {"keycap_f13", "a key's printed name"},
        {"keycap_f14", "a key's printed name"},
        {"keycap_f15", "a key's printed name"},
        {"type_desc", "only joins two other texts"},
        {"combat_class", "only shows another text"},
        {"combat_relationship", "only shows another text"},
        {"version", "a version number"},
        {"typebutton_a", "a layout's letter"},
        {"typebutton_b", "a layout's letter"},
        {"typebutton_c", "a layout's letter"},
        {"bullet", "only marks a line of a list"},
        {"stats_ranking", "only a rank's number"},
        {"shipselect_type_suffix", "only brackets another text"},
        {"chance_of_separator", "only punctuation"},
        {"crewlist_comma", "only punctuation"},
        {"name_Osrik", "a name"},
        {"tutorial_extra_crew_1", "a name"},
        {"tutorial_extra_crew_2", "a name"},
    };
    return ids;
}

// The numbered slots (\1 ... \9) a text fills in.
std::set<char> text_slots(const std::string &text)
{
    // Gives a set, so the order and the number of uses do not matter: "\1 of \2" and "\2: \1, \1"
    // fill in the same slots, as another language may need another word order.
    std::set<char> slots;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        // The index is moved on to the digit, so the search goes on behind it. Only one digit
        // belongs to a slot: "\12" is slot 1 followed by a 2.
        if (text[i] == '\\' && text[i + 1] >= '1' && text[i + 1] <= '9') slots.insert(text[++i]);
    }
    return slots;
}

// Each complete language has every default text, bar those that read the same
// everywhere, and fills in the same numbered slots as the default text: a
// translation that drops one loses the number or name the game puts there.
void rule_language_texts(const PackageModel &model, Problems *p)
{
    // The model gives the texts without the place they stand in, so the documents are walked first
    // to note it, for the default texts by id and for the others by language and id.
    std::map<std::string, std::string> default_where;
    std::map<std::pair<std::string, std::string>, std::string> language_where;
    for (const auto &doc : model.documents()) {
        if (!doc->root || doc->name.rfind("data/text", 0) != 0) continue;
        for (const Node *t : children(doc->root, "text")) {
            bool language = false;
            const std::string code = attr(t, "language", &language);
            const std::string id = attr(t, "name");
            if (!language) {
                // emplace keeps the first place when an id is written twice.
                default_where.emplace(id, doc->where(t));
            } else {
                language_where.emplace(std::make_pair(code, id), doc->where(t));
            }
        }
    }
    const auto &same = same_in_every_language();
    // Goes by the list of complete languages, not by those in the package: a listed language
    // without any text gives a finding for each default text it should have.
    for (const std::string &code : complete_languages_list()) {
        static const std::map<std::string, std::string> none;
        auto found = model.language_texts.find(code);
        const auto &texts = found == model.language_texts.end() ? none : found->second;
        for (const auto &[id, text] : model.texts) {
            auto own = texts.find(id);
            const auto where = default_where.find(id);
            // Falls back on a general place if the text was not found in the walk, so the finding
            // is made all the same.
            const std::string at = where == default_where.end() ? std::string("data/text") : where->second;
            if (own == texts.end()) {
                // A missing text points at the default text, the one place there is. The
                // comparison of slots below needs both texts, so the loop goes on to the next id.
                if (!same.count(id)) p->push_back({at, "text id '" + id + "' has no text in language " + code});
                continue;
            }
            // Both directions count: a slot left out and a slot added are reported alike, since
            // the two sets must be equal. The finding points at the translation where its place is
            // known.
            if (text_slots(own->second) != text_slots(text)) {
                const auto lw = language_where.find({code, id});
                p->push_back({lw == language_where.end() ? at : lw->second,
                              "text id '" + id + "' in language " + code + " fills in other numbered slots than the default text"});
            }
        }
    }
}

// Generated enemies: every ship an encounter may generate raises its systems
// toward their `max` and arms itself from its lists, so each must give a
// `max`, offer a first weapon and a drone for every level its systems may
// reach, and have its cloak image when it may cloak.  The clone bay, mind
// control and hacking of any ship stay within their level tables (3 at most).
// A ship list an encounter names has a ship for every sector of a run; a name
// that is neither a ship nor a list gives the DEFAULT ship without a word.
void rule_enemy_ships(const PackageModel &model, Problems *p)
{
    const auto &ships = defs_of(model, "shipBlueprint");
    const auto &lists = defs_of(model, "blueprintList");
    const auto &weapons = defs_of(model, "weaponBlueprint");
    const auto &drones = defs_of(model, "droneBlueprint");
    // This first check takes all ships, whether or not an encounter can generate them. The rest of
    // the rule works on the set `generated`, which is filled from the documents below.
    for (const auto &[name, def] : ships) {
        for (const Node *system : children(child(def.node, "systemList"))) {
            const std::string id = node_name(system);
            bool given = false;
            const long max = leading_int(attr(system, "max", &given));
            if (given && max > 3 && (id == "clonebay" || id == "mind" || id == "hacking")) {
                p->push_back({def.document->where(system), "ship " + name + ": " + id + " max " + std::to_string(max) +
                                                               " is above 3, past its level table"});
            }
        }
    }

    // The ship blueprints a name stands for, through nested lists.
    std::function<void(const std::string &, std::set<std::string> &, int)> members =
        [&](const std::string &n, std::set<std::string> &out, int depth) {
            // A name is looked up as a list first, and only a name that is no list is taken for a
            // ship. Names that are neither add nothing, so an empty result means that the name
            // stands for no ship at all.
            if (auto l = lists.find(n); l != lists.end()) {
                if (depth > 16) return;  // a list inside itself is the lists rule's report
                for (const Node *m : children(l->second.node)) members(node_value(m), out, depth + 1);
            } else if (has(ships, n)) {
                out.insert(n);
            }
        };
    // A set, so a ship that many encounters can generate is checked once.
    std::set<std::string> generated;
    for (const auto &doc : model.documents()) {
        if (!doc->root) continue;
        std::function<void(const Node *)> walk = [&](const Node *n) {
            bool automatic = false;
            std::string wanted = attr(n, "auto_blueprint", &automatic);
            if (node_name(n) == "ship" && automatic) {
                // An encounter that writes the attribute but leaves it empty is checked as if it
                // named SHIPS_REBEL.
                if (wanted.empty()) wanted = "SHIPS_REBEL";
                std::set<std::string> found;
                members(wanted, found, 0);
                if (found.empty()) {
                    p->push_back({doc->where(n), "ship '" + wanted + "' is neither a ship blueprint nor a list of ships"});
                }
                // Only lists are tested by sector. A ship named directly is taken whatever its
                // minSector and maxSector say.
                if (has(lists, wanted)) {
                    // Tests sectors 0 to 8, so nine in all. A list with one ship up to sector 3
                    // and another from sector 5 on is reported for sector 4.
                    for (int sector = 0; sector <= 8; ++sector) {
                        const bool admitted = std::any_of(found.begin(), found.end(), [&](const std::string &s) {
                            const Node *ship = ships.at(s).node;
                            const Node *lo = child(ship, "minSector"), *hi = child(ship, "maxSector");
                            // A bound that is not written does not limit, and both ends belong to
                            // the range: minSector 2 with maxSector 4 admits 2, 3 and 4.
                            return (!lo || leading_int(node_value(lo)) <= sector) &&
                                   (!hi || sector <= leading_int(node_value(hi)));
                        });
                        if (!admitted) {
                            p->push_back({doc->where(n), "list " + wanted + " has no ship for sector " +
                                                             std::to_string(sector)});
                        }
                    }
                }
                generated.insert(found.begin(), found.end());
            }
            for (const Node *c : children(n)) walk(c);
        };
        walk(doc->root);
    }

    // The power of each member of a list of `kind`; a member of another kind is reported.
    auto powers = [&](const Definition &ship, const char *list_element, const std::map<std::string, Definition> &kind,
                      const std::string &what) {
        // Follows the ship's `load` attribute to the list and looks up each member in the table
        // for its kind. The list is opened one level deep, so a nested list in it is reported as
        // not being of that kind.
        std::vector<long> out;
        const std::string list = attr(child(ship.node, list_element), "load");
        auto l = lists.find(list);
        if (l == lists.end()) {
            p->push_back({ship.where(), "ship " + attr(ship.node, "name") + ": " + list_element + " load='" + list +
                                            "' is not a list: it gets no " + what + "s"});
            // The empty result also makes the caller report each number of bars, since nothing in
            // it can fit.
            return out;
        }
        for (const Node *m : children(l->second.node)) {
            auto b = kind.find(node_value(m));
            if (b == kind.end()) {
                p->push_back({l->second.where(), "list " + list + ": '" + node_value(m) + "' is not a " + what});
            } else {
                out.push_back(leading_int(node_value(child(b->second.node, "power"))));
            }
        }
        return out;
    };
    // From here on only ships an encounter can generate are judged. at() cannot fail, because the
    // names were taken from `ships` itself.
    for (const std::string &name : generated) {
        const Definition &def = ships.at(name);
        for (const Node *system : children(child(def.node, "systemList"))) {
            const std::string id = node_name(system);
            bool given = false;
            const long low = leading_int(attr(system, "power")), high = leading_int(attr(system, "max", &given));
            // Both ends of the range are needed for the loops below, so a system without `max`, or
            // with one below its power, goes no further.
            if (!given) {
                p->push_back({def.document->where(system), "enemy ship " + name + ": " + id + " needs a max"});
                continue;
            }
            if (high < low) {
                p->push_back({def.document->where(system), "enemy ship " + name + ": " + id + " max is below its power"});
                continue;
            }
            if (id == "weapons") {
                const std::vector<long> list = powers(def, "weaponList", weapons, "weapon");
                // Goes through each level the system may have when the ship is generated. It
                // starts at 1 even when the power is 0, as no weapon is asked for without a bar.
                for (long bars = std::max(low, 1L); bars <= high; ++bars) {
                    // The generator's rule for the first weapon of an empty system.
                    const bool fits = std::any_of(list.begin(), list.end(), [&](long power) {
                        // The power must be above a quarter of the bars, in whole numbers, and
                        // below the bars, except that a single bar takes a weapon of power 1; from
                        // 3 bars on, power 1 is refused. So 1 or 2 bars need power 1, 3 bars need
                        // 2, 4 bars take 2 or 3, and 8 bars take 3 to 7.
                        return bars / 4 < power && power <= bars && (bars == 1 || power != bars) &&
                               !(bars >= 3 && power == 1);
                    });
                    if (!fits) {
                        p->push_back({def.document->where(system), "enemy ship " + name +
                                                                       ": its weapon list offers no first weapon for " +
                                                                       std::to_string(bars) + " weapon bars"});
                    }
                }
            }
            if (id == "drones") {
                const std::vector<long> list = powers(def, "droneList", drones, "drone");
                // Reported once for the list, apart from the levels. A drone of power 0 is also
                // passed over by the test below.
                if (std::find(list.begin(), list.end(), 0L) != list.end()) {
                    p->push_back({def.where(), "enemy ship " + name + ": its drone list holds a drone of power 0"});
                }
                for (long bars = std::max(low, 1L); bars <= high; ++bars) {
                    const bool fits = std::any_of(list.begin(), list.end(), [&](long power) {
                        // Up to 3 bars a drone may use all of them; above that it must leave at
                        // least one. With 3 bars the powers 1 to 3 fit, with 4 bars again only 1
                        // to 3.
                        return power > 0 && power <= bars && (power != bars || bars <= 3);
                    });
                    if (!fits) {
                        p->push_back({def.document->where(system), "enemy ship " + name +
                                                                       ": its drone list offers no drone for " +
                                                                       std::to_string(bars) + " drone bars"});
                    }
                }
            }
        }
        // The cloak image is loaded the first time the ship cloaks.
        if (child(child(def.node, "systemList"), "cloaking")) {
            // The picture's name comes from <cloakImage> if the ship has one, else from the ship's
            // own image.
            const Node *stem = child(def.node, "cloakImage");
            const std::string image = "ship/" + (stem ? node_value(stem) : attr(def.node, "img")) + "_cloak.png";
            ImageInfo info;
            if (!model.image_info(image, &info)) {
                p->push_back({def.where(),
                              "enemy ship " + name + ": it may cloak, but " + image + " is not in the package"});
            }
        }
        // A <crewCount> without a class is allowed; one that gives a class must name a crew
        // blueprint.
        for (const Node *crew : children(def.node, "crewCount")) {
            bool given = false;
            const std::string species = attr(crew, "class", &given);
            if (given && !has(defs_of(model, "crewBlueprint"), species)) {
                p->push_back({def.document->where(crew),
                              "enemy ship " + name + ": crew class '" + species + "' is not a crew blueprint"});
            }
        }
    }
}

// The attributes and children that the blueprint reader takes for granted.
void rule_blueprint_required(const PackageModel &model, Problems *p)
{
    // Reads the same documents as rule_blueprint_documents, but from the model's trees, so each
    // finding points at the element that lacks something. It tests only that a thing is present,
    // not what it holds.
    for (const char *name : BLUEPRINT_DOCUMENTS) {
        const Document *doc = model.document(name);
        if (!doc || !doc->root) continue;
        // An attribute that is written but empty counts as present.
        auto need_attrs = [&](const Node *n, std::initializer_list<const char *> attrs) {
            for (const char *a : attrs) {
                bool present = false;
                attr(n, a, &present);
                if (!present) p->push_back({doc->where(n), "<" + node_name(n) + "> needs the attribute " + a});
            }
        };
        auto need_children = [&](const Node *n, std::initializer_list<const char *> names) {
            for (const char *c : names) {
                if (!child(n, c)) p->push_back({doc->where(n), "<" + node_name(n) + "> needs a <" + c + "> element"});
            }
        };
        for (const Node *top : children(doc->root)) {
            const std::string kind = node_name(top);
            if (kind == "nameList") need_attrs(top, {"sex"});
            // Elements without a name are passed over. Name lists are the exception, and their one
            // demand stands before this line, so it is made either way.
            if (!attr(top, "name").size() && kind != "nameList") continue;
            if (kind == "shipBlueprint") {
                need_attrs(top, {"layout", "img"});
                need_children(top, {"systemList"});
                // An optional element may be left out, but where it stands it has to be complete.
                // The same holds for the loops further down.
                for (const Node *c : children(top, "crewCount")) need_attrs(c, {"amount"});
                for (const Node *c : children(top, "aug")) need_attrs(c, {"name"});
                for (const char *list : {"weaponList", "droneList"}) {
                    for (const Node *l : children(top, list)) {
                        // Here the children of the list are tested whatever they are called, so
                        // each one needs a name.
                        for (const Node *c : children(l)) need_attrs(c, {"name"});
                    }
                }
            } else if (kind == "crewBlueprint") {
                need_children(top, {"powerList"});
                for (const Node *l : children(top, "colorList")) {
                    for (const Node *layer : children(l)) {
                        // Three levels down: the lists, their layers, and the colours in each
                        // layer.
                        for (const Node *c : children(layer)) need_attrs(c, {"r", "g", "b", "a"});
                    }
                }
            } else if (kind == "weaponBlueprint") {
                for (const Node *l : children(top, "projectiles")) {
                    for (const Node *c : children(l)) need_attrs(c, {"count", "fake"});
                }
                for (const Node *c : children(top, "boost")) need_children(c, {"type", "count", "amount"});
                for (const Node *c : children(top, "color")) need_children(c, {"r", "g", "b"});
            }
        }
    }
}

// Every crew blueprint can be drawn: its sheets (base, silhouette and one
// mask per colour layer, no more), and the animations of its race.  Ghosts
// are drawn from the human strips; humans from "human" or "female" sheets;
// crew drones always with exactly one layer.
void rule_crew_sheets(const PackageModel &model, Problems *p)
{
    // The animations a race must have, each name being the race followed by one of these.
    static const char *const suffixes[] = {
        "_walk_down",  "_walk_right", "_walk_up",     "_walk_left",  "_punch_down", "_punch_up",
        "_repair",     "_death_right", "_fire_down",  "_fire_right", "_fire_up",    "_fire_left",
        "_teleport",   "_shoot_down", "_shoot_right", "_shoot_up",   "_shoot_left", "_type_down",
        "_type_right", "_type_up",    "_type_left",   "_portrait"};
    for (const auto &[name, def] : defs_of(model, "crewBlueprint")) {
        const bool drone = name == "repair" || name == "battle";
        size_t layers = 0;
        for (const Node *list : children(def.node, "colorList")) {
            // A layer counts only if it holds at least one colour, and the layers of all lists are
            // added up. A list with two filled layers and an empty one makes 2.
            for (const Node *layer : children(list)) layers += children(layer).empty() ? 0 : 1;
        }
        // Replaces whatever the blueprint's colour lists say, since these two are drawn with one
        // layer in any case.
        if (drone) layers = 1;
        std::vector<std::string> sheets{name};
        // The human blueprint has two sets of pictures and both must be complete, with the same
        // number of layers.
        if (name == "human") sheets.push_back("female");
        for (const std::string &sheet : sheets) {
            ImageInfo info;
            for (const std::string &part : {std::string("_base"), std::string("_color")}) {
                if (!model.image_info("people/" + sheet + part + ".png", &info)) {
                    p->push_back({def.where(), "crew " + name + ": people/" + sheet + part + ".png is missing"});
                }
            }
            for (size_t n = 1; n <= layers; ++n) {
                const std::string layer = "people/" + sheet + "_layer" + std::to_string(n) + ".png";
                if (!model.image_info(layer, &info)) p->push_back({def.where(), "crew " + name + ": " + layer + " is missing"});
            }
            // Looks for one picture beyond the last that is needed. With 2 layers, _layer1 and
            // _layer2 must be there and _layer3 must not.
            const std::string extra = "people/" + sheet + "_layer" + std::to_string(layers + 1) + ".png";
            if (model.image_info(extra, &info)) {
                p->push_back({def.where(), "crew " + name + " has " + std::to_string(layers) +
                                               " colour layer(s) but the package holds " + extra});
            }
        }
        // Ghosts are held to the human animations and, on top of that, to ghost_walk_down and
        // ghost_death under their own name.
        const std::string race = name == "ghost" ? "human" : name;
        std::vector<std::string> anims{name + "_walk_down"};
        for (const char *suffix : suffixes) anims.push_back(race + suffix);
        if (name == "ghost") anims.push_back("ghost_death");
        for (const std::string &anim : anims) {
            // Less than 1 joins an animation that is not defined with one that has no frames, as
            // the message says.
            if (anim_frames(model, "anim", anim) < 1) {
                p->push_back({def.where(), "crew " + name + ": animation " + anim + " is missing or has no frames"});
            }
        }
    }
}

// The pictures each drone blueprint's kind loads when the drone is made, and
// the store icon of the flying kinds: a missing one draws nothing.
void rule_drone_images(const PackageModel &model, Problems *p)
{
    for (const auto &[name, def] : defs_of(model, "droneBlueprint")) {
        const std::string type = node_value(child(def.node, "type"));
        const std::string image = node_value(child(def.node, "droneImage"));
        const std::string stem = "ship/drones/" + image;
        std::vector<std::string> needed;
        // The order of the branches matters. The hacking drone is known by its name, before its
        // type is asked, and a defence drone with the shield picture has to be caught before the
        // general case for defence drones.
        if (name == "DRONE_HACKING") {
            needed = {stem + "_base.png", stem + "_on.png"};
        } else if (type == "COMBAT" || type == "SHIP_REPAIR") {
            needed = {stem + "_base.png", stem + "_on.png", stem + "_charged.png", "ship/drones/drone_engine.png"};
            if (type == "SHIP_REPAIR") needed.push_back("effects/drone_ship_repair_wave.png");
        } else if (type == "SHIELD" || (type == "DEFENSE" && image == "drone_shield")) {
            // The pictures of a shield drone have fixed names, so another droneImage is reported,
            // but the pictures are checked all the same.
            if (image != "drone_shield") p->push_back({def.where(), "drone " + name + ": a shield drone's droneImage must be drone_shield"});
            needed = {"ship/drones/drone_shield_charged.png"};
            if (type == "SHIELD") {
                needed.push_back("ship/drones/drone_shield_off.png");
                needed.push_back("ship/drones/drone_shield_glow.png");
            }
        } else if (type == "DEFENSE") {
            needed = {stem + "_base.png", stem + "_charged.png", stem + "_gun.png", stem + "_gun_on.png",
                      stem + "_gun_charged.png", "ship/drones/drone_engine.png"};
        } else if (type == "BOARDER") {
            // Boarders are drawn as crew, so their pictures lie in people/. Only BOARDER_ION has
            // its own; the others use those of the battle drone.
            const std::string race = name == "BOARDER_ION" ? "boarder_ion" : "battle";
            needed = {"ship/drones/boarder_engine.png", "people/" + race + "_base.png", "people/" + race + "_layer1.png"};
        }
        // A type that matches none of the branches leaves the list empty and gives no finding.
        for (const std::string &img : needed) {
            ImageInfo info;
            if (!model.image_info(img, &info)) p->push_back({def.where(), "drone " + name + ": " + img + " is missing"});
        }
    }
}

// A system's own floor (its img attribute) replaces "room_" + its name; a
// cloaking room also glows with that floor's "_glow" image while the ship is
// cloaked. A missing one draws the missing-image square over the room.
void rule_system_floors(const PackageModel &model, Problems *p)
{
    for (const auto &[name, def] : defs_of(model, "shipBlueprint")) {
        for (const Node *system : children(child(def.node, "systemList"))) {
            bool given = false;
            const std::string img = attr(system, "img", &given);
            // A system without its own floor is not looked at, so the standard room pictures are
            // not checked here.
            if (!given) continue;
            std::vector<std::string> needed = {"ship/interior/" + img + ".png"};
            if (node_name(system) == "cloaking") needed.push_back("ship/interior/" + img + "_glow.png");
            for (const std::string &image : needed) {
                ImageInfo info;
                if (!model.image_info(image, &info)) {
                    p->push_back({def.document->where(system),
                                  "ship " + name + ": " + node_name(system) + " floor " + image + " is missing"});
                }
            }
        }
    }
}

// The armament bars show a weapon or drone by its combat icon: every blueprint
// naming an iconImage needs systemUI/weapbox_icon_W_ (weapons) or _D_
// (drones) + that name, 26 x 26.
void rule_armament_icons(const PackageModel &model, Problems *p)
{
    // The two kinds differ only in their table, the start of the picture's name and the word in
    // the message, so one loop serves both.
    for (const auto &[kind, prefix, label] : {std::tuple<const char *, const char *, const char *>{
                                                  "weaponBlueprint", "systemUI/weapbox_icon_W_", "weapon"},
                                              {"droneBlueprint", "systemUI/weapbox_icon_D_", "drone"}}) {
        for (const auto &[name, def] : defs_of(model, kind)) {
            const std::string icon = node_value(child(def.node, "iconImage"));
            // A blueprint without an icon name is allowed and has nothing to check.
            if (icon.empty()) continue;
            const std::string img = prefix + icon + ".png";
            ImageInfo info;
            if (!model.image_info(img, &info)) {
                p->push_back({def.where(), std::string(label) + " " + name + ": " + img + " is missing"});
            } else if (info.width != 26 || info.height != 26) {
                p->push_back({def.where(), std::string(label) + " " + name + ": " + img + " must be 26 x 26, is " +
                                               std::to_string(info.width) + " x " + std::to_string(info.height)});
            }
        }
    }
}

// The one table through which rules are reached. A new rule needs a line here to be run, under a
// name that no other line has, because run_rule stops at the first match. The names are what the
// requirement lists use.
const std::vector<std::pair<std::string, void (*)(const PackageModel &, Problems *)>> &rules()
{
    static const std::vector<std::pair<std::string, void (*)(const PackageModel &, Problems *)>> table{
        {"wellformed", rule_wellformed},         {"explicit_root", rule_explicit_root},
        {"text_documents", rule_text_documents},
        {"music_plain", rule_music_plain},       {"images", rule_images},
        {"sounds", rule_sounds},                 {"animations", rule_animations},
        {"weapons", rule_weapons},               {"blueprint_lists", rule_blueprint_lists},
        {"random_pools", rule_random_pools},     {"name_lists", rule_name_lists},
        {"image_lists", rule_image_lists},       {"events", rule_events},
        {"map_references", rule_map_references},
        {"layouts", rule_layouts},               {"text_ids", rule_text_ids},
        {"ship_layouts", rule_ship_layouts},     {"player_ships", rule_player_ships},
        {"tutorial_ship", rule_tutorial_ship},     {"boss_layouts", rule_boss_layouts},
        {"tutorial_order", rule_tutorial_order}, {"audio_formats", rule_audio_formats},
        {"achievement_ships", rule_achievement_ships},
        {"blueprint_documents", rule_blueprint_documents},
        {"blueprint_required", rule_blueprint_required},
        {"event_documents", rule_event_documents},
        {"event_generation", rule_event_generation},
        {"event_names", rule_event_names},
        {"event_items", rule_event_items},       {"ship_unlocks", rule_ship_unlocks},
        {"font_forms", rule_font_forms},         {"font_coverage", rule_font_coverage},
        {"crew_sheets", rule_crew_sheets},
        {"drone_images", rule_drone_images},
        {"armament_icons", rule_armament_icons},
        {"system_floors", rule_system_floors},
        {"enemy_ships", rule_enemy_ships},
        {"player_slots", rule_player_slots},
        {"player_weapons", rule_player_weapons},
        {"level_texts", rule_level_texts},
        {"unlock_texts", rule_unlock_texts},
        {"language_texts", rule_language_texts},
    };
    return table;
}

// --- items -------------------------------------------------------------------

// Looks for one item; false when it is missing.  Constraint failures of a
// present item go to `problems`.
bool find_item(const PackageModel &model, const Requirement &r, Problems *problems)
{
    // Adds a finding without ending the search. An item that breaks two demands gets two findings,
    // and find_item still answers that it is present.
    auto fail = [&](const std::string &message) { problems->push_back({r.where, r.kind + " " + r.name + ": " + message}); };
    // Tells whether the requirement sets an option and, if so, gives its number. The callers below
    // test this first, so `v` is used only after it has been set for that option.
    auto option = [&](const char *key, long *value) {
        auto it = r.options.find(key);
        if (it == r.options.end()) return false;
        *value = leading_int(it->second);
        return true;
    };
    const std::string &k = r.kind;
    long v = 0;
    if (k == "doc") {
        const Document *d = model.document(r.name);
        return d != nullptr;  // whether it parses is the wellformed rule's business
    }
    if (k == "file" || k == "font") return model.entry(r.name) != nullptr;
    if (k == "image") {
        ImageInfo info;
        if (!model.image_info(r.name, &info)) return false;
        if (option("w", &v) && info.width != v) fail("must be " + std::to_string(v) + " px wide, is " + std::to_string(info.width));
        if (option("h", &v) && info.height != v) fail("must be " + std::to_string(v) + " px high, is " + std::to_string(info.height));
        if (option("minw", &v) && info.width < v) fail("must be at least " + std::to_string(v) + " px wide");
        if (option("minh", &v) && info.height < v) fail("must be at least " + std::to_string(v) + " px high");
        // For images `frames` asks that the width can be divided: 120 px into 4 frames passes,
        // into 7 it fails. Zero is caught first, since a remainder by zero is undefined. For
        // animations the same option is a least number of frames.
        if (option("frames", &v) && (v <= 0 || info.width % v != 0)) fail("width must split into " + std::to_string(v) + " frames");
        return true;
    }
    if (k == "text") {
        // Without a default text the item counts as missing; a text that lacks only some of the
        // languages asked for counts as present, with a finding for each of them.
        if (!model.texts.count(r.name)) return false;
        auto langs = r.options.find("languages");
        if (langs != r.options.end()) {
            std::stringstream in(langs->second);
            // The option holds codes parted by commas: "de,fr" is looked up as "de" and then "fr".
            // Blanks are not cut off, so they would become part of a code.
            for (std::string code; std::getline(in, code, ',');) {
                auto l = model.language_texts.find(code);
                if (l == model.language_texts.end() || !l->second.count(r.name)) fail("no text for language " + code);
            }
        }
        return true;
    }
    if (k == "anim" || k == "weaponanim") {
        const int frames = anim_frames(model, k == "anim" ? "anim" : "weaponAnim", r.name);
        if (frames < 0) return false;
        if (option("frames", &v) && frames < v) fail("needs at least " + std::to_string(v) + " frames, has " + std::to_string(frames));
        return true;
    }
    // Asks only that the sound is declared. The kind "loop" below also demands the attributes that
    // a loop needs.
    if (k == "sound") return model.sounds.count(r.name) != 0;
    if (k == "loop") {
        auto it = model.sounds.find(r.name);
        if (it == model.sounds.end()) return false;
        bool looped = false, volume = false;
        attr(it->second.node, "loop", &looped);
        attr(it->second.node, "volume", &volume);
        if (!looped) fail("is not declared loop=");
        if (!volume) fail("has no volume");
        return true;
    }
    if (k == "track") return model.tracks.count(r.name) != 0;
    if (k == "namelist") {
        for (const auto &[key, def] : defs_of(model, "nameList")) {
            bool language = false;
            const std::string code = attr(def.node, "language", &language);
            // "default" stands for a list without a language attribute, any other name for the
            // language's code. Empty lists do not count, so the search goes on to the next one.
            if ((r.name == "default" ? !language : code == r.name) && !children(def.node).empty()) return true;
        }
        return false;
    }
    if (k == "layout") {
        // A hull that no blueprint of the package names yet: the same checks as
        // for the ships' layouts.
        const auto img = r.options.find("img");
        // Decides alone whether the layout is present. What the checks below find are faults of a
        // present item, and the geometry can be read afterwards without testing the answer.
        if (!model.entry("data/" + r.name + ".txt")) return false;
        check_layout_text(model, r.name, r.where, problems);
        // The hull's image is taken to have the layout's name unless the requirement gives another
        // one.
        check_layout_xml(model, r.name, img == r.options.end() ? r.name : img->second, r.where, problems);
        ShipLayout::TextLayout l;
        read_layout_geometry(model, r.name, &l);
        check_layout_geometry(r.name, l, problems);
        if (option("maxrooms", &v) && static_cast<long>(l.rooms.size()) > v) {
            fail("has " + std::to_string(l.rooms.size()) + " rooms, at most " + std::to_string(v) + " allowed");
        }
        if (option("minrooms", &v) && static_cast<long>(l.rooms.size()) < v) {
            fail("has " + std::to_string(l.rooms.size()) + " rooms, needs " + std::to_string(v));
        }
        return true;
    }
    if (k == "noship") {
        // The demand is turned round: the ship must not be there. The item therefore always counts
        // as present, and a ship that exists is reported as a finding.
        if (has(defs_of(model, "shipBlueprint"), r.name)) fail("must not exist");
        return true;
    }
    // The kinds that need nothing more than a definition, with the name of the table each is
    // looked up in.
    static const std::map<std::string, std::string> kinds{
        {"ship", "shipBlueprint"}, {"weapon", "weaponBlueprint"}, {"drone", "droneBlueprint"},
        {"aug", "augBlueprint"},   {"crew", "crewBlueprint"},     {"item", "itemBlueprint"},
        {"system", "systemBlueprint"}, {"list", "blueprintList"}, {"imagelist", "imageList"},
        {"textlist", "textList"},  {"sector", "sectorDescription"}, {"sectortype", "sectorType"},
        {"achievement", "achievement"}, {"step", "step"}};
    if (k == "event") {
        auto it = defs_of(model, "event").find(r.name);
        // A list of events also meets the demand for an event, but it has no choices or ship of
        // its own, so the options are not applied to it.
        if (it == defs_of(model, "event").end()) return has(defs_of(model, "eventList"), r.name);
        if (option("choices", &v) && static_cast<long>(children(it->second.node, "choice").size()) < v) {
            fail("needs at least " + std::to_string(v) + " choice(s) (" + it->second.where() + ")");
        }
        if (r.options.count("ship") && !child(it->second.node, "ship")) fail("must bring a ship (" + it->second.where() + ")");
        return true;
    }
    auto kind = kinds.find(k);
    // A kind that is not in the table answers false, so a mistyped kind in the requirements shows
    // up as a missing item.
    return kind != kinds.end() && has(defs_of(model, kind->second), r.name);
}

}  // namespace

// Opens the list to callers outside the unnamed namespace. The reference stays good for the whole
// run, since the list is static.
const std::vector<std::string> &complete_languages() { return complete_languages_list(); }

const std::vector<std::string> &rule_names()
{
    // Taken from the table at the first call, so the names cannot differ from what run_rule
    // accepts and keep the order of the table.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto &r : rules()) n.push_back(r.first);
        return n;
    }();
    return names;
}

bool run_rule(const PackageModel &model, const std::string &rule, std::vector<Problem> *problems)
{
    for (const auto &r : rules()) {
        // The answer says whether the rule exists, not whether it was met. What it found is in
        // `problems`, and an unknown name leaves that vector as it was.
        if (r.first == rule) {
            r.second(model, problems);
            return true;
        }
    }
    return false;
}

Report check_package(const PackageModel &model, const RequirementList &list)
{
    Report report;
    for (const Requirement &r : list.items) {
        const bool landed = list.is_landed(r.tag);
        // Each requirement gets a vector of its own, because a rule counts as met only if it found
        // nothing, and because all its findings go to the same place at the end.
        Problems problems;
        bool present = true;
        if (r.kind == "rule") {
            // An unknown rule becomes a finding, so the requirement fails instead of passing
            // without having been checked.
            if (!run_rule(model, r.name, &problems)) problems.push_back({r.where, "unknown rule " + r.name});
            present = problems.empty();
        } else {
            present = find_item(model, r, &problems);
        }
        // The first use of an area creates its counts, so only areas that have requirements appear
        // in the report.
        AreaCount &count = report.areas[area_of(r.kind)];
        if (present) {
            ++count.present;
        } else {
            ++count.missing;
            // Counted apart, so that what is still expected can be told from what should already
            // be there.
            if (landed) ++count.missing_landed;
            // A rule that fails has its own findings to show, so only single items get this line.
            if (r.kind != "rule") problems.push_back({r.where, r.kind + " " + r.name + " is missing (@" + r.tag + ")"});
        }
        // The tag decides for all findings of the requirement at once. An image of the wrong size
        // is counted as present, yet its finding is an error once the tag has landed and a note
        // before that.
        Problems &target = landed ? report.errors : report.notes;
        target.insert(target.end(), problems.begin(), problems.end());
    }
    return report;
}

}  // namespace datacheck
