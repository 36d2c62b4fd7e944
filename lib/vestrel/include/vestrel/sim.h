#pragma once

// The client's behaviour comes from a scenario text: handed in here, or read at
// Init from the file that VESTREL_SIM names. Without either the client behaves
// as one that is not running.
//
// One setting a line; blank lines and lines starting with '#' are skipped:
//   init_error=TEXT          Init fails with TEXT
//   signin_after=N           SignIn completes after N ProcessData calls (0: at once)
//   user=ID                  the signed-in user's identifier
//   retrieve=ok|fail CODE|other   the answer to a statistics request
//   request_error=TEXT       requesting statistics fails at once with TEXT
//   get_error=ID             reading achievement ID fails (may repeat)
//   store=ok|fail CODE|error TEXT the outcome of storing
//   changed=on|off           whether a stored change is reported per achievement
//   null=user|stats|registrar that interface is missing (may repeat)
//   ach ID achieved|open NAME|DESC   one achievement of the catalogue
//   state=PATH               achieved flags kept here between processes
//   calls=PATH               one line appended per call received

#define VESTREL_SIM_API __attribute__((visibility("default")))

extern "C" {
// Replaces the scenario (null: none, the client is absent again). False, with
// the previous scenario dropped, when the text does not read.
VESTREL_SIM_API bool vestrel_sim_load(const char *text);
}
