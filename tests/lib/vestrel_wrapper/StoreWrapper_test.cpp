// labels: unit posix
// The store wrapper over our store client, in-process: each row runs a script
// of exports against a scenario in a child process of its own (the wrapper's
// queues live as long as the library) and compares one trace, the client's
// calls interleaved with the wrapper's log lines ("> "), and the game's table.
#include <StoreWrapper.h>
#include <vestrel/sim.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace StoreWrapper_test {

namespace {

using Lines = std::vector<std::string>;

// Both operands are vectors of one type, so the rows can join trace pieces and can also add an
// Entry to kGameTable. The left operand is taken by value and returned, so a chain such as a + b +
// c leaves the named constants unchanged.
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A relative path, shared by the client (through the calls= line run_row adds) and by
// append_trace. Both write to one file, which is what interleaves calls and log lines, so two
// processes running rows in the same directory would mix their traces.
constexpr const char *kTrace = "trace.txt";
constexpr const char *kClientId = "46110298877501234";

// Made at run time: no key-like text in any binary.
std::string client_secret()
{
    // Step 7 shares no factor with 16, so each block of 16 characters uses every hexadecimal digit
    // once and the 64 characters are four such blocks. For i = 0 the index is 3, for i = 1 it is
    // 10, the digit a.
    std::string secret;
    for (int i = 0; i < 64; i++) secret += "0123456789abcdef"[(i * 7 + 3) % 16];
    return secret;
}

void append_trace(const std::string &line)
{
    // The temporary stream closes at the end of the statement, so the line is in the file before
    // the wrapper carries on and makes its next client call. Keeping a stream open would buffer
    // lines and lose the order.
    std::ofstream(kTrace, std::ios::app) << line << "\n";
}

// Log function handed to the wrapper. One trailing newline is removed because append_trace adds
// its own; a message without one gets a visible mark, so a cut message differs in the trace from a
// whole one.
void keep_message(const char *message)
{
    std::string text = message;
    // The emptiness test must come first, as back() on an empty string is undefined. An empty
    // message therefore ends up as the mark alone.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    } else {
        text += " <no newline>";
    }
    append_trace("> " + text);
}

struct Entry {
    std::string id, name, description;
    bool achieved = false;
};

// What a row is judged by. The results string also carries failures of the harness itself, such as
// "pipe failed" or "bad scenario", which match no expected results and so fail the row.
struct Outcome {
    Lines trace;
    Lines table;
    std::string results;
};

// Accessor calls say nothing the operations after them do not.
Lines read_trace()
{
    // If the trace file does not exist the loop never runs and the result is empty, which is how a
    // script that causes no call and no message compares equal to an empty list.
    std::ifstream in(kTrace);
    Lines lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "User" || line == "Stats" || line == "ListenerRegistrar") continue;
        lines.push_back(line);
    }
    return lines;
}

// Runs `body` in a child process and hands back what it saw.
Outcome run_isolated(const std::function<Outcome()> &body)
{
    // The pipe is the only way back: the child works on its own copy of memory, so whatever body
    // changes there, the wrapper's state included, is invisible to the parent and to later rows.
    int fds[2];
    if (pipe(fds) != 0) return Outcome{{}, {}, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Outcome o = body();
        std::string out;
        // Each record is one line with a leading letter: T for trace, A for table, R for results.
        // The parent splits on newlines, so no text may contain one itself.
        for (const std::string &l : o.trace) out += "T" + l + '\n';
        for (const std::string &l : o.table) out += "A" + l + '\n';
        out += "R" + o.results + '\n';
        size_t done = 0;
        while (done < out.size()) {
            // write may take fewer bytes than offered, so the loop continues from the count
            // already sent. A failure leaves with a nonzero status, which the parent turns into
            // "child failed".
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<size_t>(n);
        }
        // _exit skips exit handlers, static destructors and the flushing of stdio buffers copied
        // by fork, so the child cannot print the test runner's pending output a second time or run
        // its cleanup.
        _exit(0);
    }
    // The parent must drop its own write end before reading, otherwise the pipe would still have a
    // writer after the child ends and read would wait forever.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained. In the other order, a child with more output than
    // the pipe holds would block in write while the parent blocked here.
    waitpid(pid, &status, 0);
    Outcome o;
    // Set before the records are parsed: the R record is taken only while results is empty, so a
    // failed child stays reported even if it managed to send its results.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) o.results = "child failed";
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // substr(1) throws on an empty string, so blank lines are passed over before the tag is
        // cut off.
        if (line.empty()) continue;
        const std::string rest = line.substr(1);
        if (line[0] == 'T') o.trace.push_back(rest);
        if (line[0] == 'A') o.table.push_back(rest);
        if (line[0] == 'R' && o.results.empty()) o.results = rest;
    }
    return o;
}

// The table in the form the wrapper takes it. Each record points into the matching string in ids,
// so the vectors keep their size after construction and the object is passed by reference: a
// copy's records would still point at the strings of the original.
struct Table {
    explicit Table(const std::vector<Entry> &entries) : ids(entries.size()), records(entries.size())
    {
        for (size_t i = 0; i < entries.size(); i++) {
            ids[i] = entries[i].id;
            StoreAchievement_t &r = records[i];
            r.m_eAchievementID = static_cast<int32_t>(i);
            r.m_pchAchievementID = ids[i].c_str();
            // snprintf cuts a text that is too long for the fixed array and always terminates it,
            // so Describe can read the field as a C string.
            std::snprintf(r.m_rgchName, sizeof r.m_rgchName, "%s", entries[i].name.c_str());
            std::snprintf(r.m_rgchDescription, sizeof r.m_rgchDescription, "%s", entries[i].description.c_str());
            r.m_bAchieved = entries[i].achieved;
            r.m_iIconImage = 0;
        }
    }

    // One line per record, as id|name|description|flag. An entry the client has not filled in yet
    // reads "ACH_CREW|ACH_CREW||0", with nothing between the second and third bar.
    Lines Describe() const
    {
        Lines lines;
        for (const StoreAchievement_t &r : records) {
            lines.push_back(std::string(r.m_pchAchievementID) + "|" + r.m_rgchName + "|" + r.m_rgchDescription +
                            "|" + (r.m_bAchieved ? "1" : "0"));
        }
        return lines;
    }

    std::vector<std::string> ids;
    std::vector<StoreAchievement_t> records;
};

// Steps, separated by ';': init, init-noid, init-badsecret, run, ach, ach0,
// set ID, clear ID, ready, isinit, done, debug (debug messages on), nolog.
std::string run_script(const std::string &script, Table &table)
{
    // Held for the whole script, so the pointer given to an init step stays valid during all later
    // steps.
    const std::string secret = client_secret();
    std::string results;
    // Appends name:value pairs separated by blanks, for example "init:1 ach:1". Only steps whose
    // export returns a bool use it, so run, done, debug and nolog leave no mark in the results.
    auto result = [&](const std::string &name, bool value) {
        results += (results.empty() ? "" : " ") + name + ":" + (value ? "1" : "0");
    };
    std::istringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
        // Trims the blanks around a step. For a step of blanks alone the first erase removes
        // everything, and in the second npos + 1 wraps to 0, which is valid on the empty string;
        // such a step is then ignored.
        step.erase(0, step.find_first_not_of(' '));
        step.erase(step.find_last_not_of(' ') + 1);
        // The identifier after the first blank: "set ACH_CREW" gives "ACH_CREW". Steps without a
        // blank get an empty argument, which they do not use.
        const std::string arg = step.find(' ') == std::string::npos ? "" : step.substr(step.find(' ') + 1);
        if (step == "init") result("init", StoreWrapper_Init(kClientId, secret.c_str()));
        else if (step == "init-noid") result("init", StoreWrapper_Init(nullptr, secret.c_str()));
        else if (step == "init-badsecret") result("init", StoreWrapper_Init(kClientId, "0123abcd"));
        else if (step == "run") StoreWrapper_Run();
        else if (step == "ach") result("ach", StoreWrapper_InitAchievements(table.records.data(), static_cast<int>(table.records.size())));
        else if (step == "ach0") result("ach", StoreWrapper_InitAchievements(table.records.data(), 0));
        else if (step.starts_with("set ")) result("set", StoreWrapper_SetAchievement(arg.c_str()));
        else if (step.starts_with("clear ")) result("clear", StoreWrapper_ClearAchievement(arg.c_str()));
        else if (step == "ready") result("ready", StoreWrapper_AchievementsInitialized());
        else if (step == "isinit") result("isinit", StoreWrapper_IsInitialized());
        else if (step == "done") StoreWrapper_Done();
        else if (step == "debug") StoreWrapper_SetLogFunc(keep_message, true);
        else if (step == "nolog") StoreWrapper_SetLogFunc(nullptr, false);
        else if (!step.empty()) results += " unknown step " + step;
    }
    return results;
}

// Runs one script against a scenario (null: no client) in a child process.
Outcome run_row(const char *scenario, const std::vector<Entry> &entries, const std::string &script)
{
    return run_isolated([&] {
        // The trace file is opened for appending, so lines left by an earlier row have to go
        // before this one starts.
        std::remove(kTrace);
        // Keeps a value inherited from the caller's environment out of the row. This happens in
        // the child, so the test process keeps its own environment.
        unsetenv("VESTREL_SIM");
        if (scenario) {
            // The newline before calls= ends the scenario's last line when the caller left it
            // open, as the long message test does. A blank line results when it was already
            // closed.
            if (!vestrel_sim_load((std::string(scenario) + "\ncalls=" + kTrace + "\n").c_str())) return Outcome{{}, {}, "bad scenario"};
        }
        // Installed before the first step, so that even a message from a failing init reaches the
        // trace. Debug messages start off; the debug step turns them on.
        StoreWrapper_SetLogFunc(keep_message, false);
        // The wrapper gets a pointer to these records and fills them in, so the table has to live
        // until the script has ended. After it is gone the child makes no further wrapper call.
        Table table(entries);
        Outcome o;
        o.results = run_script(script, table);
        o.trace = read_trace();
        o.table = table.Describe();
        return o;
    });
}

// The catalogue the client holds, and the game's table before the platform's
// texts arrive: the game starts with the identifier as the name.
constexpr const char *kCatalogue =
    "# three of the game's achievements\n"
    "ach ACH_SECTOR_5 open Sector Five|Reach the fifth sector.\n"
    "ach ACH_CREW open Full Crew|Have eight crew.\n"
    "ach ACH_VETERAN achieved Veteran|Win once.\n";

// Chosen so that a read shows up: names equal the identifiers and descriptions are empty, and
// ACH_VETERAN starts unachieved although the catalogue has it achieved. Namespace constants are
// initialised in the order written here, so each must stay above those built from it.
const std::vector<Entry> kGameTable = {
    {"ACH_SECTOR_5", "ACH_SECTOR_5", "", false},
    {"ACH_CREW", "ACH_CREW", "", false},
    {"ACH_VETERAN", "ACH_VETERAN", "", false},
};

// What Describe gives for kGameTable when nothing was written to it. Rows expecting this show that
// no statistics were read in.
const Lines kUntouched = {"ACH_SECTOR_5|ACH_SECTOR_5||0", "ACH_CREW|ACH_CREW||0", "ACH_VETERAN|ACH_VETERAN||0"};

// The same table once the client's texts have arrived; the flags follow table order. A plain read
// gives false, false, true, as only ACH_VETERAN is achieved in the catalogue.
Lines table_read(bool sector5, bool crew, bool veteran)
{
    auto flag = [](bool b) { return b ? std::string("1") : std::string("0"); };
    return {"ACH_SECTOR_5|Sector Five|Reach the fifth sector.|" + flag(sector5),
            "ACH_CREW|Full Crew|Have eight crew.|" + flag(crew), "ACH_VETERAN|Veteran|Win once.|" + flag(veteran)};
}

const Lines kIds = {"ACH_SECTOR_5", "ACH_CREW", "ACH_VETERAN"};
const Lines kInitOk = {"Init", "GetError", "> VestrelAPI initialized.", "SignIn 0 0"};
// Listeners are released in the reverse of this order, as kUnregister shows.
const Lines kRegister = {"Register 12", "Register 13", "Register 14"};
const Lines kUnregister = {"> Finalizing Vestrel achievements", "Unregister 14", "Unregister 13", "Unregister 12"};
// Kept apart from kUnregister because replacing the table also unregisters the old mirror, but
// without shutting the client down.
const Lines kDone = kUnregister + Lines{"Shutdown"};
// One pass while the user is not signed in yet: the question is asked, and the client is pumped
// all the same.
const Lines kIdle = {"SignedIn", "ProcessData"};
// The pass that asks for the statistics, up to the error test. ProcessData is left out because
// some rows expect a log line between the two.
const Lines kRequest = {"SignedIn", "GetUserID", "> Initializing Vestrel achievements...", "SignedIn",
                        "> Requesting Vestrel stats...", "RequestUserStatsAndAchievements 0", "GetError"};

// The retrieve loop over the game's table, every entry read without error.
Lines read_all(bool debug = false)
{
    Lines lines = {"> Pellix stats received"};
    const char *names[] = {"Sector Five", "Full Crew", "Veteran"};
    // The error test follows only the first of the three calls for an entry. An entry that fails
    // it would show no text calls, so rows with such an entry spell out their trace instead of
    // using this.
    for (size_t i = 0; i < kIds.size(); i++) {
        lines = lines + Lines{"GetAchievement " + kIds[i], "GetError", "GetAchievementDisplayName " + kIds[i] + " 128",
                              "GetAchievementDescription " + kIds[i] + " 256"};
        // Entry 2 is ACH_VETERAN, the one the catalogue holds as achieved, so this matches a
        // client that starts from the plain catalogue.
        if (debug) {
            lines.push_back("> Achievement (" + std::to_string(i) + ") (" + names[i] + ") [" +
                            (i == 2 ? "Completed" : "Not completed") + "]");
        }
    }
    return lines;
}

// The refresh after a successful store: no error is tested.
const Lines kRefresh = {"GetAchievement ACH_SECTOR_5", "GetAchievement ACH_CREW", "GetAchievement ACH_VETERAN"};

// One change as it is sent: message, call, store, error test. Any verb but "Setting" yields the
// clear call, so sent("Clearing", "ACH_VETERAN") has "ClearAchievement ACH_VETERAN" as its second
// line.
Lines sent(const std::string &verb, const std::string &id)
{
    const std::string call = verb == "Setting" ? "SetAchievement " : "ClearAchievement ";
    return {"> " + verb + " Vestrel achievement " + id, call + id, "StoreStatsAndAchievements", "GetError"};
}

// The wrapper words this the same way whichever direction the flag changed, so it also follows a
// successful clear.
Lines stored(const std::string &id)
{
    return {"> Stored Achievement <" + id + "> for Vestrel"};
}

// "init; ach; run" with the default scenario: signed in at once, statistics
// requested and received in the first pass.
const std::string kReadyScript = "init; ach; run";
// The read comes after ProcessData because the answer is delivered while the client is pumped. The
// debug flag alters nothing but the lines of the read.
Lines ready_trace(bool debug = false)
{
    return kInitOk + kRegister + kRequest + Lines{"ProcessData"} + read_all(debug);
}

// One case. The name becomes part of the test's name, so it has to be unique and made of letters
// and digits. The scenario is a bare pointer, whose text must outlive the row; entries needs
// stating only when the table is not the usual one.
struct Row {
    const char *name;
    const char *scenario;  // null: no client
    std::string script;
    Lines trace;
    Lines table;
    std::string results;
    std::vector<Entry> entries = kGameTable;
};

// GoogleTest finds this by argument type and uses it to show the parameter, which would otherwise
// be dumped as bytes.
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

// Adds scenario lines below the catalogue. The extra text brings its own final newline.
std::string S(const char *extra)
{
    return std::string(kCatalogue) + extra;
}

// These are named objects because rows keep only their c_str(). The pointer from a temporary
// S(...) would dangle as soon as the row was built.
const std::string kSuccess = S("");
// Gives two passes that find no signed-in user; the third one sends the request.
const std::string kSignInLate = S("signin_after=2\n");
const std::string kInitError = S("init_error=maintenance window\n");
const std::string kOtherUser = S("retrieve=other\nuser=77\n");
// The user number is 2^64 - 1, which the expected message shows as -1: the wrapper prints it as a
// signed value.
const std::string kRetrieveFail = S("retrieve=fail 7\nuser=18446744073709551615\n");
const std::string kRequestError = S("request_error=rate limited\n");
const std::string kGetError = S("get_error=ACH_CREW\n");
const std::string kStoreFail = S("store=fail 3\n");
// Unlike store=fail, which is reported during the next ProcessData, this error is already there at
// the GetError right after the store call, so its message precedes the pump.
const std::string kStoreError = S("store=error disk full\n");
// The store still succeeds and the flags are still refreshed; just the "Stored Achievement" line
// is missing.
const std::string kChangedOff = S("changed=off\n");
const std::string kNullUser = S("null=user\n");
const std::string kNullStats = S("null=stats\n");
// Without a registrar there are no Register or Unregister lines and the answer is never heard, so
// the mirror does not become ready and the second pass sends no new request.
const std::string kNullRegistrar = S("null=registrar\n");

// In the results, set and clear give 1 while the change is queued because no statistics are in,
// and 0 once they are, whether it was sent or the flag already stood that way. In the flush row
// three stores give three refreshes but two "Stored" lines: the second set finds the flag already
// changed.
const Row kRows[] = {
    {"NoCredentialsStartsNothing", kSuccess.c_str(), "init-noid; run; ach; set ACH_SECTOR_5; isinit",
     {"> VestrelAPI initialization failed. No client id and/or secret key given."}, kUntouched,
     "init:0 ach:0 set:1 isinit:0"},
    {"AbsentClientIsReported", nullptr, "init; run; ach; done",
     {"> VestrelAPI initialization failed. Reason: store client not running"}, kUntouched, "init:0 ach:0"},
    {"ClientErrorAtInitIsReported", kInitError.c_str(), "init; run; done",
     {"Init", "GetError", "> VestrelAPI initialization failed. Reason: maintenance window"}, kUntouched, "init:0"},
    {"MalformedCredentialsAreRefused", kSuccess.c_str(), "init-badsecret",
     {"Init", "GetError", "> VestrelAPI initialization failed. Reason: invalid client credentials"}, kUntouched,
     "init:0"},
    {"RunBeforeInitCallsNothing", kSuccess.c_str(), "run; run; set ACH_SECTOR_5; ready; done", {}, kUntouched,
     "set:1 ready:0"},
    {"FailedInitQueuesForGood", kInitError.c_str(), "set ACH_SECTOR_5; init; ach; run; clear ACH_CREW; ready",
     {"Init", "GetError", "> VestrelAPI initialization failed. Reason: maintenance window"}, kUntouched,
     "set:1 init:0 ach:0 clear:1 ready:0"},
    // The whole cycle: a set queued before start flushes once the statistics are in.
    {"WholeCycleFromSignInToStoredSet", kSignInLate.c_str(),
     "set ACH_SECTOR_5; init; isinit; ach; ready; run; run; ready; run; ready; run; run; set ACH_CREW; run; done; "
     "isinit",
     kInitOk + kRegister + kIdle + kIdle + kRequest + Lines{"ProcessData"} + read_all() +
         sent("Setting", "ACH_SECTOR_5") + Lines{"ProcessData"} + kRefresh + stored("ACH_SECTOR_5") +
         Lines{"ProcessData"} + sent("Setting", "ACH_CREW") + Lines{"ProcessData"} + kRefresh + stored("ACH_CREW") +
         kDone,
     table_read(true, true, true), "set:1 init:1 isinit:1 ach:1 ready:0 ready:0 ready:1 set:0 isinit:0"},
    // Queued: a clear before two sets of one id. Flushed: both sets (the flag
    // changes only when a store succeeds), then the clear.
    {"FlushSendsAllSetsThenClearsRepeatsIncluded", kSuccess.c_str(),
     "clear ACH_VETERAN; set ACH_SECTOR_5; set ACH_SECTOR_5; " + kReadyScript + "; run; run",
     ready_trace() + sent("Setting", "ACH_SECTOR_5") + sent("Setting", "ACH_SECTOR_5") +
         sent("Clearing", "ACH_VETERAN") + Lines{"ProcessData"} + kRefresh + stored("ACH_SECTOR_5") + kRefresh +
         kRefresh + stored("ACH_VETERAN") + Lines{"ProcessData"},
     table_read(true, false, false), "clear:1 set:1 set:1 init:1 ach:1"},
    {"DebugMessagesWhenAsked", kSuccess.c_str(),
     "debug; " + kReadyScript + "; set ACH_VETERAN; set ACH_NOPE; clear ACH_CREW; clear ACH_NOPE; set ACH_CREW; run",
     ready_trace(true) +
         Lines{"> Vestrel achievement ACH_VETERAN was already unlocked",
               "> Vestrel achievement ACH_NOPE was already unlocked",
               "> Vestrel achievement ACH_CREW was already cleared", "> Vestrel achievement ACH_NOPE was already cleared"} +
         sent("Setting", "ACH_CREW") + Lines{"ProcessData", "> Vestrle stats stored"} + kRefresh + stored("ACH_CREW"),
     table_read(false, true, true), "init:1 ach:1 set:0 set:0 clear:0 clear:0 set:0"},
    {"DebugMessagesDroppedByDefault", kSuccess.c_str(),
     kReadyScript + "; set ACH_VETERAN; set ACH_NOPE; clear ACH_CREW; clear ACH_NOPE; set ACH_CREW; run",
     ready_trace() + sent("Setting", "ACH_CREW") + Lines{"ProcessData"} + kRefresh + stored("ACH_CREW"),
     table_read(false, true, true), "init:1 ach:1 set:0 set:0 clear:0 clear:0 set:0"},
    {"ClearSendsOnlyOnceTheStoreHasSucceeded", kSuccess.c_str(),
     kReadyScript + "; clear ACH_SECTOR_5; set ACH_SECTOR_5; clear ACH_SECTOR_5; run; clear ACH_SECTOR_5; run",
     ready_trace() + sent("Setting", "ACH_SECTOR_5") + Lines{"ProcessData"} + kRefresh + stored("ACH_SECTOR_5") +
         sent("Clearing", "ACH_SECTOR_5") + Lines{"ProcessData"} + kRefresh + stored("ACH_SECTOR_5"),
     table_read(false, false, true), "init:1 ach:1 clear:0 set:0 clear:0 clear:0"},
    {"StoreWithoutChangeReportsStaysQuiet", kChangedOff.c_str(), kReadyScript + "; set ACH_CREW; run",
     ready_trace() + sent("Setting", "ACH_CREW") + Lines{"ProcessData"} + kRefresh, table_read(false, true, true),
     "init:1 ach:1 set:0"},
    {"AnswerForAnotherUserAsksAgain", kOtherUser.c_str(), "init; ach; run; ready; run; ready",
     kInitOk + kRegister + kRequest + Lines{"ProcessData"} + kRequest + Lines{"ProcessData"}, kUntouched,
     "init:1 ach:1 ready:0 ready:0"},
    {"RetrieveFailureIsLoggedAndAskedAgain", kRetrieveFail.c_str(), "init; ach; run; run; ready",
     kInitOk + kRegister + kRequest +
         Lines{"ProcessData", "> Vestrel stats request failed for user -1 with code 7"} + kRequest +
         Lines{"ProcessData", "> Vestrel stats request failed for user -1 with code 7"},
     kUntouched, "init:1 ach:1 ready:0"},
    {"RequestErrorClearsThePendingRequest", kRequestError.c_str(), "init; ach; run; run; ready",
     kInitOk + kRegister + kRequest +
         Lines{"> RequestUserStatsAndAchievements failed. Reason: rate limited", "ProcessData"} + kRequest +
         Lines{"> RequestUserStatsAndAchievements failed. Reason: rate limited", "ProcessData"},
     kUntouched, "init:1 ach:1 ready:0"},
    // The failing entry keeps its texts; so does one the client does not know.
    {"UnreadableAchievementKeepsItsTexts", kGetError.c_str(), "init; ach; run; ready",
     kInitOk + kRegister + kRequest +
         Lines{"ProcessData", "> Pellix stats received", "GetAchievement ACH_SECTOR_5", "GetError",
               "GetAchievementDisplayName ACH_SECTOR_5 128", "GetAchievementDescription ACH_SECTOR_5 256",
               "GetAchievement ACH_CREW", "GetError",
               "> Error getting achievement (1) (ACH_CREW). Reason: achievement cannot be read",
               "GetAchievement ACH_VETERAN", "GetError", "GetAchievementDisplayName ACH_VETERAN 128",
               "GetAchievementDescription ACH_VETERAN 256", "GetAchievement ACH_OTHER", "GetError",
               "> Error getting achievement (3) (ACH_OTHER). Reason: unknown achievement"},
     {"ACH_SECTOR_5|Sector Five|Reach the fifth sector.|0", "ACH_CREW|ACH_CREW||0", "ACH_VETERAN|Veteran|Win once.|1",
      "ACH_OTHER|ACH_OTHER|kept|0"},
     "init:1 ach:1 ready:1", kGameTable + std::vector<Entry>{{"ACH_OTHER", "ACH_OTHER", "kept", false}}},
    {"EmptyTableSendsNothing", kSuccess.c_str(),
     "debug; init; ach0; run; ready; set ACH_SECTOR_5; clear ACH_VETERAN",
     kInitOk + kRegister + kRequest +
         Lines{"ProcessData", "> Pellix stats received", "> Vestrel achievement ACH_SECTOR_5 was already unlocked",
               "> Vestrel achievement ACH_VETERAN was already cleared"},
     kUntouched, "init:1 ach:1 ready:1 set:0 clear:0"},
    {"StoreFailureIsLoggedNotRetried", kStoreFail.c_str(), kReadyScript + "; set ACH_CREW; run; run",
     ready_trace() + sent("Setting", "ACH_CREW") +
         Lines{"ProcessData", "> Vestrle stats store failed with code 3", "ProcessData"},
     table_read(false, false, true), "init:1 ach:1 set:0"},
    {"StoreErrorIsLoggedNotRetried", kStoreError.c_str(), kReadyScript + "; set ACH_CREW; run",
     ready_trace() + Lines{"> Setting Vestrel achievement ACH_CREW", "SetAchievement ACH_CREW",
                           "StoreStatsAndAchievements", "GetError",
                           "> StoreStatsAndAchievements failed. Reason: disk full", "ProcessData"},
     table_read(false, false, true), "init:1 ach:1 set:0"},
    // The old mirror goes before the new one registers; the new one starts
    // without statistics and asks again.
    {"SecondTableReplacesTheMirror", kSuccess.c_str(), kReadyScript + "; ready; ach; ready; run; ready",
     ready_trace() + kUnregister + kRegister + kRequest + Lines{"ProcessData"} + read_all(),
     table_read(false, false, true), "init:1 ach:1 ready:1 ach:1 ready:0 ready:1"},
    {"DoneTwiceIsHarmless", kSuccess.c_str(), kReadyScript + "; done; done; run; ready; set ACH_CREW; isinit",
     ready_trace() + kDone, table_read(false, false, true), "init:1 ach:1 ready:0 set:1 isinit:0"},
    {"WithoutLogFunctionMessagesAreDropped", kInitError.c_str(), "nolog; init", {"Init", "GetError"}, kUntouched,
     "init:0"},
    // A client may answer null where the calls have no test of their own:
    // those calls are skipped and the client is still pumped.
    {"NullUserInterfaceSkipsSignIn", kNullUser.c_str(), "init; ach; run; run; ready; done",
     Lines{"Init", "GetError", "> VestrelAPI initialized."} + kRegister + Lines{"ProcessData", "ProcessData"} + kDone,
     kUntouched, "init:1 ach:1 ready:0"},
    {"NullStatsInterfaceRequestsNothing", kNullStats.c_str(), "init; ach; run; run; ready",
     kInitOk + kRegister +
         Lines{"SignedIn", "GetUserID", "> Initializing Vestrel achievements...", "ProcessData", "SignedIn",
               "GetUserID", "> Initializing Vestrel achievements...", "ProcessData"},
     kUntouched, "init:1 ach:1 ready:0"},
    {"NullRegistrarLeavesTheMirrorDeaf", kNullRegistrar.c_str(), "init; ach; run; run; ready; done",
     kInitOk + kRequest + Lines{"ProcessData", "SignedIn", "ProcessData", "> Finalizing Vestrel achievements",
                                "Shutdown"},
     kUntouched, "init:1 ach:1 ready:0"},
};

class StoreWrapperRows : public ::testing::TestWithParam<Row> {};

TEST_P(StoreWrapperRows, TraceTableAndResults)
{
    // The three checks do not stop each other. Results come first because a failure of the child
    // or the scenario is named there and explains an empty trace and table.
    const Row &row = GetParam();
    const Outcome o = run_row(row.scenario, row.entries, row.script);
    EXPECT_EQ(o.results, row.results);
    EXPECT_EQ(o.trace, row.trace);
    EXPECT_EQ(o.table, row.table);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreWrapperRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(StoreWrapper, LongMessageIsCutAt4095Characters)
{
    // The message is 42 characters of text, 5000 of reason and a newline, 5043 in all. Cut at 4095
    // it keeps 4053 of the x characters and loses the newline, hence the mark at the end.
    const std::string reason(5000, 'x');
    const std::string scenario = "init_error=" + reason;
    const Outcome o = run_row(scenario.c_str(), {}, "init");
    const std::string full = "VestrelAPI initialization failed. Reason: " + reason + "\n";
    // Stops the test if the trace is shorter than Init, GetError and the message, since the next
    // line indexes the third entry.
    ASSERT_EQ(o.trace.size(), 3u);
    EXPECT_EQ(o.trace[2], "> " + full.substr(0, 4095) + " <no newline>");
}

TEST(StoreWrapper, AchievedFlagsOutliveTheClientProcess)
{
    const std::string scenario = S("state=state.txt\n");
    // A file left by an aborted run would bring its own flags into the first row.
    std::remove("state.txt");
    const Outcome first = run_row(scenario.c_str(), kGameTable, kReadyScript + "; set ACH_CREW; run; done");
    EXPECT_EQ(first.table, table_read(false, true, true));
    // This script sets nothing, so ACH_CREW can read as achieved only through the state file: the
    // two rows run in separate processes.
    const Outcome second = run_row(scenario.c_str(), kGameTable, kReadyScript);
    EXPECT_EQ(second.table, table_read(false, true, true));
    std::remove("state.txt");
}

TEST(StoreWrapper, LogSettingsReadBack)
{
    // This test calls the library in the test process itself. The defaults hold here because rows
    // install their log function in a child, and the last line puts the settings back for whatever
    // runs next.
    EXPECT_EQ(StoreWrapper_GetLogFunc(), nullptr);
    EXPECT_FALSE(StoreWrapper_GetDebugLog());
    StoreWrapper_SetLogFunc(keep_message, true);
    EXPECT_EQ(StoreWrapper_GetLogFunc(), &keep_message);
    EXPECT_TRUE(StoreWrapper_GetDebugLog());
    StoreWrapper_SetLogFunc(nullptr, false);
}

TEST(StoreWrapper, FilterTextCopiesAsStrncpy)
{
    struct Case {
        bool nullBuffer;
        int size;
        std::string expected;  // the 8-byte buffer afterwards, '#' where untouched
    };
    // The length is given because a literal with zero bytes would otherwise end at the first one.
    // Size 3 copies "abc" with no terminator, 4 adds one, and 6 fills the rest with zeros; a size
    // of zero or less writes nothing.
    const Case cases[] = {
        {false, 3, std::string("abc#####", 8)},
        {false, 4, std::string("abc\0####", 8)},
        {false, 6, std::string("abc\0\0\0##", 8)},
        {false, 0, std::string("########", 8)},
        {false, -2, std::string("########", 8)},
        {true, 6, std::string("########", 8)},
    };
    for (const Case &c : cases) {
        char buffer[8];
        // Filling with '#' makes every untouched byte visible, and comparing all 8 bytes shows any
        // write past the given size. The return value is 0 in each case, the null buffer included.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(StoreWrapper_FilterText(c.nullBuffer ? nullptr : buffer, c.size, "abc"), 0);
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.expected) << "size " << c.size;
    }
}

}  // namespace

}  // namespace StoreWrapper_test
