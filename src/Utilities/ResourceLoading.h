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

// Whether text begins with prefix, ignoring ASCII case.
bool StartsWithNoCase(const std::string &text, const std::string &prefix);
bool EndsWithNoCase(const std::string &text, const std::string &suffix);

// The name an image is cached under: a final ".tex" (any case) becomes ".png".
std::string CachedImageName(const std::string &entry);

// More than 1/60 s since `last` (then `last` moves to now).
bool BarFrameDue(double &last);

}  // namespace resource_loading
