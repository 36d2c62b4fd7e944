// Our store client: it contacts nothing. What it answers comes from a scenario
// (see vestrel/sim.h), so that the game can be run and tested with the client
// absent, failing or succeeding. The credentials are checked for their form
// during Init and never kept, written or put into a message.
#include "scenario.h"

#include <vestrel/api.h>
#include <vestrel/sim.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vestrel::api {

namespace {

using sim::CatalogueEntry;
using sim::Outcome;
using sim::Scenario;

class Error final : public IError {
  public:
    const char *GetMsg() const override { return message.c_str(); }
    std::string message;
};

// An answer waiting for the next ProcessData.
struct Answer {
    enum Kind { RetrieveSuccess, RetrieveFailure, StoreSuccess, StoreFailure, Changed } kind;
    uint64_t user = 0;
    int code = 0;
    std::string id;
    // The caller's own listener, or null for the registered ones.
    IVestrelListener *listener = nullptr;
};

// The whole state of the client, shared by the interface objects below, which keep nothing
// themselves. No lock guards it, so calls must not overlap between threads.
struct Client {
    bool loaded = false;  // a scenario was handed in-process
    // Kept apart from the active scenario: one handed in while a session runs takes effect at the
    // next Init.
    Scenario handed;
    std::string callsPath;  // of the scenario in use, or of the one handed in

    bool running = false;
    Scenario active;
    bool signInStarted = false;
    bool signedIn = false;
    uint32_t passes = 0;
    std::vector<std::pair<ListenerType, IVestrelListener *>> listeners;
    std::vector<Answer> answers;
    // Identifiers whose flag was flipped since the last successful store, in the order of the
    // changes.
    std::vector<std::string> changed;

    bool hasError = false;
    Error error;
};

// Built on first use, so it is ready even for calls from the constructors of other static objects.
Client &client()
{
    static Client c;
    return c;
}

void set_error(std::string message)
{
    client().hasError = true;
    client().error.message = std::move(message);
}

void clear_error()
{
    client().hasError = false;
}

// Appends one line to the scenario's call log, if it keeps one. The file is
// opened per line so that a test can interleave its own lines with ours.
void record(const std::string &line)
{
    const std::string &path = client().callsPath;
    if (path.empty()) return;
    if (FILE *f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string read_file(const std::string &path, bool &ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool all_of(const char *text, size_t length, bool (*accept)(char))
{
    if (!text || std::strlen(text) != length) return false;
    return std::all_of(text, text + length, accept);
}

// Checks the form only: an identifier of exactly 17 decimal digits and a secret of exactly 64 hex
// digits in lower case, so a capital A to F fails.
bool valid_credentials(const InitOptions &options)
{
    return all_of(options.clientID, 17, [](char ch) { return ch >= '0' && ch <= '9'; }) &&
           all_of(options.clientSecret, 64,
                  [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

// The pointer leads into the active catalogue and holds until Init replaces the scenario.
CatalogueEntry *find(const char *name)
{
    if (!name) return nullptr;
    for (CatalogueEntry &entry : client().active.catalogue) {
        if (entry.id == name) return &entry;
    }
    return nullptr;
}

// The catalogue entry `name`, or null with the error set.
CatalogueEntry *entry_or_error(const char *name)
{
    if (!client().signedIn) {
        set_error("user not signed in");
        return nullptr;
    }
    CatalogueEntry *entry = find(name);
    if (!entry) {
        set_error("unknown achievement");
        return nullptr;
    }
    clear_error();
    return entry;
}

// The size must be at least 1, or size - 1 would wrap round to a huge count; Text checks this.
// Longer texts are cut: "Winner" with a size of 5 becomes "Winn" and the NUL.
void copy_text(const std::string &text, char *buffer, uint32_t size)
{
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Rewrites the whole file from the catalogue. Only a successful store calls this, so changes that
// were never stored are gone at the next Init.
void save_state()
{
    const Scenario &s = client().active;
    if (s.statePath.empty()) return;
    std::ofstream out(s.statePath, std::ios::binary | std::ios::trunc);
    out << sim::StateText(s.catalogue);
}

class User final : public IUser {
  public:
    void SignIn(uint32_t flags, IVestrelListener *listener) override
    {
        record("SignIn " + std::to_string(flags) + (listener ? " listener" : " 0"));
        Client &c = client();
        c.signInStarted = true;
        // Each call starts the count again: with signin_after=2 the second ProcessData from here
        // signs the user in, with 0 this call does. A user who was signed in is signed out until
        // the count is reached.
        c.passes = 0;
        c.signedIn = c.active.signinAfter == 0;
        clear_error();
    }

    bool SignedIn() override
    {
        record("SignedIn");
        clear_error();
        return client().signedIn;
    }

    uint64_t GetUserID() override
    {
        record("GetUserID");
        clear_error();
        return client().signedIn ? client().active.user : 0;
    }
};

class Stats final : public IStats {
  public:
    // Only queues an answer; the listener hears of it in a later ProcessData. The errors returned
    // here queue nothing, so a caller has to look at GetError before it waits for an answer.
    void RequestUserStatsAndAchievements(uint64_t userID,
                                         IUserStatsAndAchievementsRetrieveListener *listener) override
    {
        record("RequestUserStatsAndAchievements " + std::to_string(userID));
        Client &c = client();
        if (!c.signedIn) return set_error("user not signed in");
        if (c.active.hasRequestError) return set_error(c.active.requestError);
        Answer answer{Answer::RetrieveSuccess, 0, 0, {}, nullptr};
        answer.user = c.active.user;
        // An answer about somebody else: for user 100 the listener is told of success for 101.
        if (c.active.retrieve == Outcome::Other) answer.user++;
        if (c.active.retrieve == Outcome::Fail) {
            answer.kind = Answer::RetrieveFailure;
            answer.code = c.active.retrieveCode;
        }
        answer.listener = listener;
        c.answers.push_back(answer);
        clear_error();
    }

    void GetAchievement(const char *name, bool &unlocked, uint32_t &unlockTime, uint64_t userID) override
    {
        record(std::string("GetAchievement ") + (name ? name : "(null)"));
        // This scenario error comes before the check for a signed-in user. Whenever the call
        // fails, both outputs are left as they were.
        if (name && client().active.getErrors.count(name)) return set_error("achievement cannot be read");
        if (CatalogueEntry *entry = entry_or_error(name)) {
            unlocked = entry->achieved;
            unlockTime = 0;
        }
    }

    void SetAchievement(const char *name) override { Change("SetAchievement ", name, true); }
    void ClearAchievement(const char *name) override { Change("ClearAchievement ", name, false); }

    // There are three outcomes. An error is reported at once with no answer; a failure is accepted
    // here and answered later through OnStoreFailure; otherwise the flags are saved and a success
    // is queued.
    void StoreStatsAndAchievements(IStatsAndAchievementsStoreListener *listener) override
    {
        record("StoreStatsAndAchievements");
        Client &c = client();
        if (!c.signedIn) return set_error("user not signed in");
        switch (c.active.store) {
        case Outcome::Error:
            return set_error(c.active.storeError);
        case Outcome::Fail: {
            Answer answer{Answer::StoreFailure, 0, 0, {}, nullptr};
            answer.code = c.active.storeCode;
            answer.listener = listener;
            // The list of changes is kept, so a later store that succeeds still reports them.
            c.answers.push_back(answer);
            break;
        }
        default: {
            save_state();
            Answer answer{Answer::StoreSuccess, 0, 0, {}, nullptr};
            answer.listener = listener;
            c.answers.push_back(answer);
            // The reports follow the success answer in the queue and go to the registered
            // listeners only, as this call's own listener is of the store type.
            if (c.active.changed) {
                for (const std::string &id : c.changed) c.answers.push_back(Answer{Answer::Changed, 0, 0, id, nullptr});
            }
            c.changed.clear();
            break;
        }
        }
        clear_error();
    }

    void GetAchievementDisplayName(const char *name, char *buffer, uint32_t size) override
    {
        Text("GetAchievementDisplayName ", name, buffer, size, &CatalogueEntry::name);
    }

    void GetAchievementDescription(const char *name, char *buffer, uint32_t size) override
    {
        Text("GetAchievementDescription ", name, buffer, size, &CatalogueEntry::description);
    }

  private:
    void Change(const char *call, const char *name, bool achieved)
    {
        record(call + std::string(name ? name : "(null)"));
        CatalogueEntry *entry = entry_or_error(name);
        // Setting what is already set succeeds without noting a change, so it brings no report
        // after the store.
        if (!entry || entry->achieved == achieved) return;
        entry->achieved = achieved;
        client().changed.push_back(entry->id);
    }

    void Text(const char *call, const char *name, char *buffer, uint32_t size, std::string CatalogueEntry::*field)
    {
        record(call + std::string(name ? name : "(null)") + " " + std::to_string(size));
        if (!buffer || size == 0) return set_error("no room for the text");
        if (CatalogueEntry *entry = entry_or_error(name)) copy_text(entry->*field, buffer, size);
    }
};

class Registrar final : public IListenerRegistrar {
  public:
    void Register(ListenerType type, IVestrelListener *listener) override
    {
        record("Register " + std::to_string(type));
        clear_error();
        // A null listener is ignored without an error. One registered twice is stored twice and
        // called twice for an answer; a single Unregister removes both entries.
        if (listener) client().listeners.emplace_back(type, listener);
    }

    void Unregister(ListenerType type, IVestrelListener *listener) override
    {
        record("Unregister " + std::to_string(type));
        clear_error();
        Client &c = client();
        std::erase(c.listeners, std::make_pair(type, listener));
        // Answers still queued for this listener go too, since it may no longer exist at the next
        // ProcessData.
        std::erase_if(c.answers, [&](const Answer &a) { return a.listener == listener; });
    }
};

User the_user;
Stats the_stats;
Registrar the_registrar;

template <typename T>
T *interface_or_null(const char *call, T *iface, bool missing)
{
    record(call);
    if (!client().running) {
        set_error("not initialized");
        return nullptr;
    }
    if (missing) {
        set_error("interface not available");
        return nullptr;
    }
    clear_error();
    return iface;
}

ListenerType type_of(Answer::Kind kind)
{
    switch (kind) {
    case Answer::RetrieveSuccess:
    case Answer::RetrieveFailure:
        return USER_STATS_AND_ACHIEVEMENTS_RETRIEVE;
    case Answer::StoreSuccess:
    case Answer::StoreFailure:
        return STATS_AND_ACHIEVEMENTS_STORE;
    default:
        return ACHIEVEMENT_CHANGE;
    }
}

// The casts rely on the listener being of the class that the kind calls for: one passed with a
// request is typed by that call, a registered one is taken at the type it was registered under.
void deliver(const Answer &a, IVestrelListener *listener)
{
    switch (a.kind) {
    case Answer::RetrieveSuccess:
        static_cast<IUserStatsAndAchievementsRetrieveListener *>(listener)->OnRetrieveSuccess(a.user);
        break;
    case Answer::RetrieveFailure:
        static_cast<IUserStatsAndAchievementsRetrieveListener *>(listener)->OnRetrieveFailure(a.user, a.code);
        break;
    case Answer::StoreSuccess:
        static_cast<IStatsAndAchievementsStoreListener *>(listener)->OnStoreSuccess();
        break;
    case Answer::StoreFailure:
        static_cast<IStatsAndAchievementsStoreListener *>(listener)->OnStoreFailure(a.code);
        break;
    case Answer::Changed:
        // The name is valid only during the call: it belongs to the answer, which is gone after
        // ProcessData.
        static_cast<IAchievementChangeListener *>(listener)->OnAchievementChanged(a.id.c_str());
        break;
    }
}

// Reads the scenario for Init: the one handed in, else the file VESTREL_SIM
// names. False with the error set when there is none or it does not read.
bool load_scenario(Scenario &out)
{
    Client &c = client();
    // A scenario handed in wins over the file. It is copied, so a later Init starts from it
    // unchanged.
    if (c.loaded) {
        out = c.handed;
        return true;
    }
    const char *path = std::getenv("VESTREL_SIM");
    if (!path || !*path) {
        set_error("store client not running");
        return false;
    }
    bool ok = false;
    const std::string text = read_file(path, ok);
    std::string error;
    if (!ok) {
        set_error("scenario cannot be read");
        return false;
    }
    if (!sim::ParseScenario(text, out, error)) {
        set_error(error);
        return false;
    }
    return true;
}

// Forgets the listeners, the answers and the user of a session.
void end_session()
{
    Client &c = client();
    c.running = false;
    // The registered pointers have to go: once the session is over ListenerRegistrar returns null,
    // so a listener destroyed later can no longer unregister itself.
    c.listeners.clear();
    c.answers.clear();
    c.changed.clear();
    c.signInStarted = c.signedIn = false;
    c.passes = 0;
}

}  // namespace

// Ends any earlier session first and sets running only at the end, so a failed Init leaves no
// session behind and the interface getters return null.
void Init(const InitOptions &options)
{
    Client &c = client();
    end_session();
    Scenario scenario;
    const bool found = load_scenario(scenario);
    if (!found) scenario = Scenario();
    c.active = std::move(scenario);
    // Set before the first record, so that this call is noted in the new scenario's log. Without a
    // scenario the path is empty and nothing is logged.
    c.callsPath = c.active.callsPath;
    if (!found) return;
    record("Init");
    if (!valid_credentials(options)) return set_error("invalid client credentials");
    if (c.active.hasInitError) return set_error(c.active.initError);
    if (!c.active.statePath.empty()) {
        bool ok = false;
        const std::string state = read_file(c.active.statePath, ok);
        // A state file that cannot be opened is no error: the catalogue then keeps the flags the
        // scenario gives.
        if (ok) sim::ApplyState(state, c.active.catalogue);
    }
    c.running = true;
    clear_error();
}

const IError *GetError()
{
    record("GetError");
    return client().hasError ? &client().error : nullptr;
}

IUser *User()
{
    return interface_or_null("User", &the_user, client().active.nullUser);
}

IStats *Stats()
{
    return interface_or_null("Stats", &the_stats, client().active.nullStats);
}

IListenerRegistrar *ListenerRegistrar()
{
    return interface_or_null("ListenerRegistrar", &the_registrar, client().active.nullRegistrar);
}

void ProcessData()
{
    record("ProcessData");
    Client &c = client();
    if (!c.running) return set_error("not initialized");
    clear_error();
    c.passes++;
    if (c.signInStarted && !c.signedIn && c.passes >= c.active.signinAfter) c.signedIn = true;
    // Answers made by the listeners themselves wait for the next call.
    std::vector<Answer> due;
    due.swap(c.answers);
    for (const Answer &a : due) {
        // An answer with a listener of its own goes there alone; the others go to the listeners
        // registered for the type.
        if (a.listener) {
            deliver(a, a.listener);
            continue;
        }
        const ListenerType type = type_of(a.kind);
        // By index: a listener may unregister others while it is called.
        for (size_t i = 0; i < c.listeners.size(); i++) {
            if (c.listeners[i].first == type) deliver(a, c.listeners[i].second);
        }
    }
}

void Shutdown()
{
    record("Shutdown");
    // The path of the call log stays, so calls after a shutdown are still logged.
    end_session();
    clear_error();
}

}  // namespace vestrel::api

bool vestrel_sim_load(const char *text)
{
    vestrel::api::Client &c = vestrel::api::client();
    c.loaded = false;
    std::string error;
    if (text && vestrel::sim::ParseScenario(text, c.handed, error)) c.loaded = true;
    // During a session the log stays with the active scenario. Outside one the new path applies at
    // once, so calls made before Init are logged too.
    if (!c.running) c.callsPath = c.loaded ? c.handed.callsPath : std::string();
    // Null counts as success although nothing is loaded; Init then turns to VESTREL_SIM.
    return c.loaded || !text;
}
