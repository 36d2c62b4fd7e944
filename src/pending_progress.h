#pragma once

// What the profile stand-in was asked to do: the number of ScoreKeeper::Save
// calls and the flag of the last one.
extern int pendingProfileSaves;
extern bool pendingLastSaveFlag;
