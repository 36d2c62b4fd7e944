// Neutral answers of the media layer until it exists: no package data, no
// images and no cached texts to age.
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

ResourceControl ResourceControl::GlobalResources;

char *ResourceControl::LoadFile(const std::string &fileName)
{
    return nullptr;
}

GL_Texture *ResourceControl::GetImageId(const std::string &name)
{
    return nullptr;
}

void freetype::ageCache()
{
}
