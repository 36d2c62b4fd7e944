#pragma once

// The space-id counter behind Globals::GetNextSpaceId starts again from its
// first value.  The game never calls this: ids stay unique for the whole
// program run.  A program that plays many unrelated worlds in one process
// (the fuzzing harnesses) starts each world from the same ids, so a world's
// course does not depend on the worlds before it.
namespace Globals {

void ResetSpaceIds();

}  // namespace Globals
