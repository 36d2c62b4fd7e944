// Feeds arbitrary bytes to the atlas description reader and binds what it
// read against a page of 256 x 128: every rectangle read becomes one logical
// image of that size on that page.
#include "Utilities/ResourceControl.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ResourceControl resources;
    resources.ParseAtlas(reinterpret_cast<const char *>(data), static_cast<int>(size), "atlas/page");
    const auto read = resources.atlasData;
    for (const auto &[name, info] : read) {
        require(!name.empty());
        require(name.find_first_of(" \t\r\n") == std::string::npos);
        require(info.physName == "atlas/page");
    }

    GL_Texture page(7, 256, 128);
    resources.images["atlas/page.png"] = &page;
    resources.BindAtlases();
    require(resources.atlasData.empty());
    // A line naming the page itself replaces the page for the lines bound after it.
    const bool pageReplaced = read.count("atlas/page.png") != 0;
    for (const auto &[name, info] : read) {
        auto found = resources.images.find(name);
        require(found != resources.images.end());
        const GL_Texture *image = found->second;
        if (image == &page) continue;  // an atlas line naming the page itself
        require(image->isLogical_ && image->id_ == 7);
        require(image->width_ == info.w && image->height_ == info.h);
        if (!pageReplaced) require(image->u_base_ == static_cast<float>(info.x) / 256.0f);
        require(resources.GetImageData(const_cast<GL_Texture *>(image)).w == info.w);
    }
    return 0;
}
