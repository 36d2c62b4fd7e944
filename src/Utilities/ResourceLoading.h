#pragma once

// What the parts of ResourceControl share: starting texture loads and the
// record of a started load.

#include <string>

struct ResourceManager;

namespace resource_loading {

// A started load and the manager mark taken right after it.
struct LoadInfo {
    std::string path;
    int resId = 0;
    int mark = 0;

    LoadInfo(const std::string &path, int resId, int mark) : path(path), resId(resId), mark(mark) {}
};

// Starts the texture load of an image, preferring its ".tex" twin; 0 when
// the package holds neither.
int LoadTexture(ResourceManager *resmgr, const std::string &name);

// Whether a texture load was started since the last call (main thread): its
// decoded pixels were freed into the decoding thread's heap after the upload.
bool TakeTexturesStarted();

// Whether text begins with prefix, ignoring ASCII case.
bool StartsWithNoCase(const std::string &text, const std::string &prefix);
bool EndsWithNoCase(const std::string &text, const std::string &suffix);

// The name an image is cached under: a final ".tex" (any case) becomes ".png".
std::string CachedImageName(const std::string &entry);

// Where the loading bar ends for `done` of `total` items mapped onto
// [initial, final]: one of 36 positions, 0 to 1 in steps of 1/35.
float LoadingBarPosition(int done, int total, float initial, float final);

// When a loading run draws its next bar frame: more than 1/60 s after the
// last one, and only once the bar has moved from the position last drawn.
// Each frame is a full-screen draw and present that blocks the main thread,
// so a frame that would look like the one on screen is left out.
class BarSchedule {
public:
    // `lastFrame`: the time taken as the last frame's (seconds, time_now).
    explicit BarSchedule(double lastFrame) : last_(lastFrame) {}

    // Whether to draw at `now` with the bar at `position`; a yes counts as drawn.
    bool Due(double now, float position);

private:
    double last_;
    float shown_ = -1.0f;  // no frame yet: every position differs from it
};

}  // namespace resource_loading
