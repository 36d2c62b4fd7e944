// Neutral answers of the media layer until it exists: no package data.
#include "Utilities/ResourceControl.h"

ResourceControl ResourceControl::GlobalResources;

char *ResourceControl::LoadFile(const std::string &fileName)
{
    return nullptr;
}
