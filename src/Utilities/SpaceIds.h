#pragma once

// The space-id counter behind Globals::GetNextSpaceId starts again from its
// first value.  Loading a run does this, as a program that has just started
// would have it: the save holds the ids of its shots, not the counter, so a
// loaded run goes on alike whatever the program did before.  A program that
// plays many unrelated worlds in one process (the fuzzing harnesses) starts
// each world from the same ids, so a world's course does not depend on the
// worlds before it.
namespace Globals {

void ResetSpaceIds();

}  // namespace Globals
