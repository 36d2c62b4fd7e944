#pragma once

#include <string>

// The media layer's access to the package (images, fonts, data files).
class ResourceControl {
public:
    static ResourceControl GlobalResources;

    // The whole package entry as a new zero-terminated array (release with
    // delete[]), or null when it cannot be read.
    char *LoadFile(const std::string &fileName);
};
