/*
 * Serves images and data files out of a content package, through a cache from full names to
 * texture records. OnInit opens the resource manager and the package; lookups then load on first
 * use and fall back to a placeholder image. Three tables carry the state: images leads from name
 * to record, imageData tells which engine resource a record holds, and records owns the objects
 * until the destructor. Atlas text is parsed first and bound once its page images are cached.
 * OnCleanup drops names and textures but keeps the records, so OnInit may follow again.
 */
#include "Utilities/ResourceControl.h"

#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceLoading.h"

#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/texture.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace {

// Image names each manager's package lacks, dropped when the package changes.
// Kept aside of the class so that the records' header stays as it is; never
// destroyed, as managers may go after static destruction has begun.
std::unordered_map<const ResourceControl *, std::unordered_set<std::string>> &MissingImages()
{
    static auto *missing = new std::unordered_map<const ResourceControl *, std::unordered_set<std::string>>();
    return *missing;
}

}  // namespace

ResourceControl ResourceControl::GlobalResources;

namespace resource_loading {

namespace {
// Set by LoadTexture and cleared by TakeTexturesStarted, so a caller learns whether a texture was
// asked for since the last look, even one that turned out missing.
bool texturesStarted = false;
}  // namespace

bool TakeTexturesStarted()
{
    const bool started = texturesStarted;
    texturesStarted = false;
    return started;
}

int LoadTexture(ResourceManager *resmgr, const std::string &name)
{
    texturesStarted = true;
    const std::string png = ".png";
    if (name.size() >= png.size() && name.compare(name.size() - png.size(), png.size(), png) == 0) {
        // A .png name prefers its .tex sibling: img/a.png tries img/a.tex first and falls back to
        // the .png when the sibling is absent or its load returns 0. The suffix test is
        // case-sensitive.
        const std::string tex = name.substr(0, name.size() - png.size()) + ".tex";
        if (resource_exists(tex.c_str())) {
            const int id = resource_load_texture(resmgr, tex.c_str(), 0, 0);
            if (id) return id;
        }
    }
    if (!resource_exists(name.c_str())) return 0;
    return resource_load_texture(resmgr, name.c_str(), 0, 0);
}

bool StartsWithNoCase(const std::string &text, const std::string &prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        // tolower accepts only unsigned char values and EOF, so a negative char must be cast
        // first.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EndsWithNoCase(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The reverse of LoadTexture's swap: the entry img/a.tex is cached as img/a.png, the name whose
// lookup would load it.
std::string CachedImageName(const std::string &entry)
{
    if (!EndsWithNoCase(entry, ".tex")) return entry;
    return entry.substr(0, entry.size() - 4) + ".png";
}

// Maps done/total into the stretch from initial to final and snaps it to steps of 1/35, so small
// advances leave the position unchanged: 1 of 4 over 0 to 1 is 8.75 steps, which rounds to 9/35.
float LoadingBarPosition(int done, int total, float initial, float final)
{
    const float fraction = static_cast<float>(done) / static_cast<float>(total);
    return std::round(35.0f * (fraction * (final - initial) + initial)) / 35.0f;
}

// Lets a redraw through only when the interval has passed and the position has changed. A refused
// call leaves both fields alone, so the wait counts from the last accepted one.
bool BarSchedule::Due(double now, float position)
{
    // A position that is not a number never equals the one shown: it is drawn.
    if (now - last_ <= 0.016666666666666666 || position == shown_) return false;
    last_ = now;
    shown_ = position;
    return true;
}

}  // namespace resource_loading

using resource_loading::LoadTexture;

ResourceControl::ResourceControl() = default;

// Deletes the records but makes no engine call; releasing textures is OnCleanup's work. The
// missing names are keyed by address, so a set left behind would pass to a later manager at the
// same address.
ResourceControl::~ResourceControl()
{
    for (GL_Texture *record : records) delete record;
    MissingImages().erase(this);
}

void ResourceControl::OnInit(ImageSwappingMode mode)
{
    dynamicLoadMark = 0;
    imageSwappingMode = mode;
    MissingImages().erase(this);
    resmgr = resource_create(3000);
    package = pkg_create_instance(packageName.c_str(), "");
    // OnCleanup takes a non-null package as one to unregister, so a failed registration must
    // destroy the instance and clear the pointer.
    if (package && !resource_register_package(package)) {
        zarvel_log("Could not open the package %s\n", packageName.c_str());
        pkg_destroy_instance(package);
        package = nullptr;
    }
    resource_set_background_decompression(1, 8192, 8192, 1);
    // Images decode on spare cores while this thread uploads the ones before;
    // the renderer's own threads want the rest.
    resource_set_texture_decoding(std::clamp(thread_get_num_cores() - 1, 1, 4));
}

void ResourceControl::OnCleanup()
{
    for (auto &entry : fonts) entry.second.clean();
    // Loads still reading from the package are stopped and waited for with the
    // manager, before the package's file is closed under them.
    if (resmgr) {
        resource_destroy(resmgr);
        resmgr = nullptr;
    }
    // Every texture went with the manager, and a freed texture's number is
    // soon another's: no name may lead to one after a new start. The records
    // themselves stay valid (some are held) until exit.
    images.clear();
    MissingImages().erase(this);
    imageData.clear();
    atlasData.clear();
    dynamicImages.clear();
    // Keeps a later ClearDynamicImages from waiting on the destroyed manager.
    dynamicLoadMark = 0;
    if (package) {
        resource_unregister_package(package);
        pkg_destroy_instance(package);
        package = nullptr;
    }
}

void ResourceControl::SetRenderParams(int width, int height, int x, int y)
{
    screenWidth = width;
    screenHeight = height;
    renderPointX = x;
    renderPointY = y;
    frameBuffer = nullptr;
}

void ResourceControl::SetRenderParams(int width, int height, int x, int y, GL_FrameBuffer *fb, int fbX, int fbY,
                                      int fbW, int fbH)
{
    screenWidth = width;
    screenHeight = height;
    renderPointX = x;
    renderPointY = y;
    frameBuffer = fb;
    fbViewportX = fbX;
    fbViewportY = fbY;
    fbViewportW = fbW;
    fbViewportH = fbH;
}

/*------------------------------- Images --------------------------------*/

GL_Texture *ResourceControl::MakeRecord(int resId)
{
    const int texture = resource_get_texture(resmgr, resId);
    if (!texture) return nullptr;
    const int width = texture_width(texture);
    const int height = texture_height(texture);
    texture_set_antialias(texture, 0);
    texture_set_repeat(texture, 0, 0);
    GL_Texture *record = new GL_Texture(texture, width, height);
    records.push_back(record);
    ImageDesc desc(record, width, height);
    desc.resId = resId;
    imageData[record] = desc;
    return record;
}

GL_Texture *ResourceControl::LoadImage(const std::string &name)
{
    if (!resmgr) return nullptr;
    const int resId = LoadTexture(resmgr, name);
    if (!resId) return nullptr;
    // MakeRecord needs the texture itself, so the load is waited for here rather than left
    // running.
    resource_wait(resmgr, resource_mark(resmgr));
    GL_Texture *record = MakeRecord(resId);
    if (!record) {
        zarvel_log("Error! Could not parse file: %s\n", name.c_str());
        resource_free(resmgr, resId);
    }
    return record;
}

bool ResourceControl::BindImage(const std::string &name, int resId)
{
    if (!resmgr) return false;
    GL_Texture *record = MakeRecord(resId);
    if (!record) return false;
    images[name] = record;
    return true;
}

GL_Texture *ResourceControl::LookUpImage(const std::string &fullName)
{
    auto found = images.find(fullName);
    if (found != images.end()) return found->second;
    // Each drawing of an image asks first for its translation, which most
    // languages lack: a name the package did not have is not asked again
    // until the package changes.
    std::unordered_set<std::string> &missing = MissingImages()[this];
    if (missing.count(fullName)) return nullptr;
    GL_Texture *record = LoadImage(fullName);
    if (record) {
        images[fullName] = record;
    } else if (resmgr) {
        // Noted only while a manager exists: without one, a miss says nothing about the package.
        missing.insert(fullName);
    }
    return record;
}

GL_Texture *ResourceControl::GetImageId(const std::string &name)
{
    // Tries the language's copy, then the shared one. For ship/a.png in language fr that is
    // img/loc-fr/ship/a.png, then img/ship/a.png, then the same pair for nullResource.png. The
    // language is part of the cached name, so changing it needs no clearing.
    auto resolve = [this](const std::string &relative) -> GL_Texture * {
        if (GL_Texture *local = LookUpImage("img/loc-" + Globals::Library.GetLanguage() + "/" + relative))
            return local;
        return LookUpImage("img/" + relative);
    };
    if (GL_Texture *found = resolve(name)) return found;
    return resolve("nullResource.png");
}

// Takes the full cached name, img/ included, unlike GetImageId. The record stays in records, so
// held pointers remain valid; the name is forgotten, and the next lookup tries to load it again.
void ResourceControl::UnloadImage(const std::string &name)
{
    auto found = images.find(name);
    if (found == images.end()) return;
    auto desc = imageData.find(found->second);
    if (desc != imageData.end()) {
        if (desc->second.resId && resmgr) {
            // Another name on the same picture (loaded once for both) takes
            // the texture over; the last of them frees it.
            const GL_Texture *tex = found->second;
            // The heir must be a different, non-logical record on the same texture number with no
            // resource id of its own. Moving the id leaves one description responsible for the
            // release.
            auto heir = std::find_if(imageData.begin(), imageData.end(), [tex](const auto &entry) {
                return entry.first != tex && !entry.first->isLogical_ && entry.first->id_ == tex->id_ &&
                       entry.second.resId == 0;
            });
            if (heir != imageData.end()) {
                heir->second.resId = desc->second.resId;
            } else {
                resource_free(resmgr, desc->second.resId);
            }
        }
        imageData.erase(desc);
    }
    images.erase(found);
}

void ResourceControl::EnsureImageLoaded(const std::string &name)
{
    LookUpImage(name);
}

// Loads the image as a side effect, and checks the shared copy only, not the language's own.
bool ResourceControl::ImageExists(const std::string &name)
{
    return LookUpImage("img/" + name) != nullptr;
}

// Loads afresh even when the name is cached, then points the name at the new record; a failure
// leaves the cached entry as it was.
GL_Texture *ResourceControl::LoadImageFromResourceFile(const std::string &name, const std::string &prefix)
{
    const std::string fullName = prefix + name;
    GL_Texture *record = LoadImage(fullName);
    if (record) images[fullName] = record;
    return record;
}

// A pointer without a description, null included, gets an empty one with resId 0.
ImageDesc ResourceControl::GetImageData(GL_Texture *tex)
{
    auto found = imageData.find(tex);
    return found == imageData.end() ? ImageDesc() : found->second;
}

void ResourceControl::ClearDynamicImages()
{
    if (dynamicLoadMark && imageSwappingMode == SWAP_DYNAMIC_SHIPS) {
        resource_wait(resmgr, dynamicLoadMark);
        dynamicLoadMark = 0;
        // These loads have no record yet; binding them gives UnloadImage below something to find,
        // so their textures are released too.
        for (const DynamicImageInfo &info : dynamicImages) BindImage(info.name, info.resid);
    }
    for (const DynamicImageInfo &info : dynamicImages) UnloadImage(info.name);
    dynamicImages.clear();
}

/*------------------------------- Atlases -------------------------------*/

void ResourceControl::ParseAtlas(const char *text, int length, const std::string &pageName)
{
    // Lines are read into a buffer of 1000 characters; a longer one ends the file.
    const size_t lineLimit = 1000;
    size_t pos = 0;
    const size_t end = length > 0 ? static_cast<size_t>(length) : 0;
    while (pos < end) {
        size_t lineEnd = pos;
        while (lineEnd < end && text[lineEnd] != '\n') lineEnd++;
        // The longest line taken has 999 characters; entries read before a longer one are kept.
        if (lineEnd - pos >= lineLimit) return;
        std::istringstream line(std::string(text + pos, lineEnd - pos));
        pos = lineEnd + 1;
        std::string name;
        LogicalTexInfo info;
        info.physName = pageName;
        // A line such as "ship.png 0 32 64 16" gives name, x, y, w and h. One with a missing or
        // non-numeric field is skipped, and a repeated name keeps its last rectangle.
        if (line >> name >> info.x >> info.y >> info.w >> info.h) atlasData[name] = info;
    }
}

// Must run after the page images are cached, since it searches images without loading. Entries
// whose page is absent are logged and lost, as the table is cleared at the end.
void ResourceControl::BindAtlases()
{
    for (const auto &[logicalName, info] : atlasData) {
        auto page = images.find(info.physName + ".png");
        if (page == images.end()) {
            zarvel_log("Can't find atlas \"%s\" for image \"%s\"\n", (info.physName + ".png").c_str(),
                       logicalName.c_str());
            continue;
        }
        const GL_Texture *pageTex = page->second;
        const float pageW = static_cast<float>(pageTex->width_);
        const float pageH = static_cast<float>(pageTex->height_);
        // The rectangle shares the page's texture number and gives its place as fractions of the
        // page: x 32 on a page 256 wide becomes 0.125.
        GL_Texture *record = new GL_Texture(pageTex->id_, info.w, info.h, static_cast<float>(info.x) / pageW,
                                            static_cast<float>(info.y) / pageH, static_cast<float>(info.w) / pageW,
                                            static_cast<float>(info.h) / pageH);
        records.push_back(record);
        // resId stays 0, so unloading the rectangle does not free the page's texture.
        imageData[record] = ImageDesc(record, info.w, info.h);
        images[logicalName] = record;
    }
    atlasData.clear();
}

/*------------------------------- Drawing -------------------------------*/

void ResourceControl::RenderImage(GL_Texture *tex, int x, int y, int rotation, GL_Color color, float alpha,
                                  bool mirror)
{
    if (!tex) return;
    // Drawn at the record's own size; the alpha argument replaces color.a, which is ignored.
    CSurface::GL_BlitPixelImage(tex, static_cast<float>(x), static_cast<float>(y), static_cast<float>(tex->width_),
                                static_cast<float>(tex->height_), static_cast<float>(rotation),
                                GL_Color(color.r, color.g, color.b, alpha), mirror);
}

void ResourceControl::RenderImage(const std::string &name, int x, int y, int rotation, GL_Color color, float alpha,
                                  bool mirror)
{
    RenderImage(GetImageId(name), x, y, rotation, color, alpha, mirror);
}

GL_Primitive *ResourceControl::CreateImagePrimitive(GL_Texture *tex, int x, int y, int rotation, GL_Color color,
                                                    float alpha, bool mirror)
{
    if (!tex) return nullptr;
    return CSurface::GL_CreatePixelImagePrimitive(
        tex, static_cast<float>(x), static_cast<float>(y), static_cast<float>(tex->width_),
        static_cast<float>(tex->height_), static_cast<float>(rotation), GL_Color(color.r, color.g, color.b, alpha),
        mirror);
}

GL_Primitive *ResourceControl::CreateImagePrimitive(const std::string &name, int x, int y, int rotation,
                                                    GL_Color color, float alpha, bool mirror)
{
    return CreateImagePrimitive(GetImageId(name), x, y, rotation, color, alpha, mirror);
}

/*------------------------------ Data files -----------------------------*/

char *ResourceControl::LoadFromResourceFile(const std::string &fileName, int &size, const std::string &)
{
    // Set first, so that each failure below reports 0 bytes.
    size = 0;
    if (!resmgr) return nullptr;
    const int id = resource_load_data(resmgr, fileName.c_str(), 0, 16);
    if (!id) return nullptr;
    resource_wait(resmgr, resource_mark(resmgr));
    int length = 0;
    const void *data = resource_get_data(resmgr, id, &length);
    if (!data || length < 0) {
        resource_free(resmgr, id);
        return nullptr;
    }
    char *copy = new char[static_cast<size_t>(length) + 1];
    // Copied because the resource is freed just below. An empty entry still gives an array,
    // holding only the terminator.
    std::memcpy(copy, data, static_cast<size_t>(length));
    copy[length] = '\0';
    resource_free(resmgr, id);
    size = length;
    return copy;
}

char *ResourceControl::LoadFile(const std::string &fileName)
{
    int size = 0;
    // The byte count is dropped here, so data that may contain zero bytes needs
    // LoadFromResourceFile.
    return LoadFromResourceFile(fileName, size, std::string());
}
