/*
 * Turns a line-based text into a Scenario, and carries achieved flags between a catalogue and a
 * state text. ParseScenario hands each line that is neither blank nor a comment to parse_line and
 * stops at the first one refused. parse_line sends "ach " lines to parse_entry and splits the
 * others at "=" into key and value. ApplyState reads the format StateText writes, so flags survive
 * a round trip through it.
 */
#include "scenario.h"

#include <charconv>

namespace vestrel::sim {

namespace {

template <typename T>
bool parse_number(std::string_view text, T &value)
{
    // The whole text must be the number: "12" passes, while "12x" fails because ptr stops at the
    // x. Values out of range for T fail through ec, as does a minus sign when T is unsigned.
    if (text.empty()) return false;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// "ok", "fail CODE", "other" (when allowed) or "error TEXT" (when allowed).
bool parse_outcome(std::string_view value, bool allowOther, bool allowError, Outcome &outcome, int &code,
                   std::string &text)
{
    if (value == "ok") {
        outcome = Outcome::Ok;
        return true;
    }
    if (allowOther && value == "other") {
        outcome = Outcome::Other;
        return true;
    }
    if (value.starts_with("fail ")) {
        outcome = Outcome::Fail;
        // Skips the five characters of "fail ", so "fail 7" gives code 7 and "fail " alone is
        // refused.
        return parse_number(value.substr(5), code);
    }
    if (allowError && value.starts_with("error ")) {
        outcome = Outcome::Error;
        text = std::string(value.substr(6));
        return true;
    }
    return false;
}

// "ach ID achieved|open NAME|DESC"
bool parse_entry(std::string_view rest, CatalogueEntry &entry)
{
    // For "A1 open First|Do it", the id is "A1", the flag false, the name "First" and the
    // description "Do it". An id therefore cannot contain a space.
    const size_t idEnd = rest.find(' ');
    if (idEnd == std::string_view::npos || idEnd == 0) return false;
    entry.id = std::string(rest.substr(0, idEnd));
    rest.remove_prefix(idEnd + 1);
    if (rest.starts_with("achieved ")) {
        entry.achieved = true;
        rest.remove_prefix(9);
    } else if (rest.starts_with("open ")) {
        entry.achieved = false;
        rest.remove_prefix(5);
    } else {
        return false;
    }
    // Splits at the first bar, so later bars stay in the description. Either side may be empty.
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return false;
    entry.name = std::string(rest.substr(0, bar));
    entry.description = std::string(rest.substr(bar + 1));
    return true;
}

bool parse_line(std::string_view line, Scenario &s)
{
    if (line.starts_with("ach ")) {
        CatalogueEntry entry;
        if (!parse_entry(line.substr(4), entry)) return false;
        s.catalogue.push_back(std::move(entry));
        return true;
    }
    // The first "=" ends the key, so a value may hold more of them.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    std::string unused;
    if (key == "init_error") {
        // The flag is kept apart from the text because "init_error=" is valid and means an error
        // with an empty message.
        s.hasInitError = true;
        s.initError = std::string(value);
    } else if (key == "signin_after") {
        return parse_number(value, s.signinAfter);
    } else if (key == "user") {
        return parse_number(value, s.user);
    } else if (key == "retrieve") {
        return parse_outcome(value, true, false, s.retrieve, s.retrieveCode, unused);
    } else if (key == "request_error") {
        s.hasRequestError = true;
        s.requestError = std::string(value);
    } else if (key == "get_error") {
        if (value.empty()) return false;
        // Repeated lines add up here, whereas a repeated "user" or "state" line replaces the
        // earlier value.
        s.getErrors.insert(std::string(value));
    } else if (key == "store") {
        return parse_outcome(value, false, true, s.store, s.storeCode, s.storeError);
    } else if (key == "changed") {
        if (value != "on" && value != "off") return false;
        s.changed = value == "on";
    } else if (key == "null") {
        if (value == "user") s.nullUser = true;
        else if (value == "stats") s.nullStats = true;
        else if (value == "registrar") s.nullRegistrar = true;
        else return false;
    } else if (key == "state") {
        if (value.empty()) return false;
        s.statePath = std::string(value);
    } else if (key == "calls") {
        if (value.empty()) return false;
        s.callsPath = std::string(value);
    } else {
        return false;
    }
    return true;
}

// Calls `each` with every line of `text`, without its end ("\n" or "\r\n").
template <typename F>
void for_each_line(std::string_view text, F each)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline, end is npos and the rest is consumed whole. "a\n\nb" gives "a",
        // "" and "b"; a closing newline adds no extra empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!each(line)) return;
    }
}

}  // namespace

bool ParseScenario(std::string_view text, Scenario &out, std::string &error)
{
    // Starts from the defaults, so nothing of an earlier scenario remains in a reused object.
    out = Scenario();
    int number = 0;
    bool ok = true;
    for_each_line(text, [&](std::string_view line) {
        // Counted before blank and comment lines are skipped, so the number in the error matches
        // the line in the text.
        number++;
        if (line.empty() || line.front() == '#') return true;
        if (line.find('\0') != std::string_view::npos || !parse_line(line, out)) {
            error = "scenario line " + std::to_string(number) + " does not read";
            ok = false;
        }
        return ok;
    });
    return ok;
}

void ApplyState(std::string_view text, std::vector<CatalogueEntry> &catalogue)
{
    // The text replaces the flags rather than adding to them: an empty text leaves every entry
    // open.
    for (CatalogueEntry &entry : catalogue) entry.achieved = false;
    for_each_line(text, [&](std::string_view line) {
        for (CatalogueEntry &entry : catalogue) {
            // No early exit, so entries sharing an identifier are all marked.
            if (entry.id == line) entry.achieved = true;
        }
        return true;
    });
}

// Writes in catalogue order, and gives an empty text when nothing is achieved.
std::string StateText(const std::vector<CatalogueEntry> &catalogue)
{
    std::string text;
    for (const CatalogueEntry &entry : catalogue) {
        if (entry.achieved) text += entry.id + "\n";
    }
    return text;
}

}  // namespace vestrel::sim
