#pragma once

#include <string>

struct GL_Texture;

// The media layer's access to the package (images, fonts, data files).
class ResourceControl {
public:
    static ResourceControl GlobalResources;

    // The whole package entry as a new zero-terminated array (release with
    // delete[]), or null when it cannot be read.
    char *LoadFile(const std::string &fileName);

    // The image of that name under "img/" (the current language's copy
    // first), or the fallback image; the cache keeps the record.
    GL_Texture *GetImageId(const std::string &name);
};
