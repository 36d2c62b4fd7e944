// The start-up preload: every load of the package is started in a first
// pass, then each is waited for in order and handed to its consumer, with
// the loading bar drawn and input polled as it goes.

#include "Utilities/ResourceControl.h"

#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceLoading.h"
#include "Utilities/SoundControl.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/time.h>

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using resource_loading::BarSchedule;
using resource_loading::CachedImageName;
using resource_loading::EndsWithNoCase;
using resource_loading::LoadingBarPosition;
using resource_loading::LoadInfo;
using resource_loading::LoadTexture;
using resource_loading::StartsWithNoCase;

namespace {

// The prefixes that make an image a player ship's. A ship class missing here has its pictures in
// "img/ship/" counted as enemy images, and they are then loaded and unloaded with that set.
const char *const playerShipPrefixes[] = {
    "img/ship/anaerobic_cruiser_", "img/ship/circle_cruiser_", "img/ship/crystal_cruiser_",
    "img/ship/energy_cruiser_",    "img/ship/fed_cruiser_",    "img/ship/jelly_cruiser_",
    "img/ship/kestral_",           "img/ship/mantis_cruiser_", "img/ship/rock_cruiser_",
    "img/ship/stealth_",
};

bool isPlayerShipImage(const std::string &name)
{
    for (const char *prefix : playerShipPrefixes) {
        if (StartsWithNoCase(name, prefix)) return true;
    }
    return false;
}

// Takes files lying directly in "img/ship/", but anything below "img/ships_glow/", however deep.
bool isShipImage(const std::string &name)
{
    // The search starts at 9, the length of "img/ship/", so a further slash means a subfolder and
    // the answer is no.
    if (StartsWithNoCase(name, "img/ship/")) return name.find('/', 9) == std::string::npos;
    return StartsWithNoCase(name, "img/ships_glow/");
}

// Where an image's bytes lie in the package (the entry LoadTexture reads):
// two names on the same bytes show the same picture.  None for an entry the
// package cannot place.
std::optional<std::pair<int64_t, int>> storedPlace(PackageModuleInfo *package, const std::string &name)
{
    if (!package) return std::nullopt;
    std::string entry = name;
    // Has to make the same choice as LoadTexture: for "img/a.png" the bytes that count are those
    // of "img/a.tex" when that entry exists.
    if (EndsWithNoCase(name, ".png")) {
        const std::string tex = name.substr(0, name.size() - 4) + ".tex";
        if (resource_exists(tex.c_str())) entry = tex;
    }
    SysFile *file = nullptr;
    int64_t pos = 0;
    int len = 0, comp = 0, size = 0;
    // An empty entry gets no place either, as its position would say nothing about a picture.
    if (!package->file_info(package, entry.c_str(), &file, &pos, &len, &comp, &size) || len <= 0)
        return std::nullopt;
    return std::make_pair(pos, len);
}

// Every entry name of the package, in its own index order.
std::vector<std::string> listPackage(PackageModuleInfo *package)
{
    std::vector<std::string> names;
    // Without a package the list is empty, and the loading loops simply have nothing to do.
    if (!package) return names;
    package->list_files_start(package);
    while (const char *name = package->list_files_next(package)) names.emplace_back(name);
    return names;
}

}  // namespace

// Called after each item so that a long load still answers the system. A suspend request is
// acknowledged and loading goes on; false means quit was requested and the caller should stop.
bool ResourceControl::PumpInput()
{
    input_update();
    if (input_is_suspend_requested()) input_acknowledge_suspend_request();
    return !input_is_quit_requested();
}

// Returns false as soon as quit is requested, with loads still pending and only part of the images
// bound. The argument matters in SWAP_SHIP_SETS alone, where it chooses between the hangar set and
// the enemy set.
bool ResourceControl::PreloadResources(bool preloadPlayerShips)
{
    const double start = time_now();
    preLoadProgress = {0, 0};
    const std::vector<std::string> entries = listPackage(package);
    preLoadProgress.second = static_cast<int>(entries.size());

    // Pretending the last frame was a second ago lets the first item draw the bar at once.
    BarSchedule bar(time_now() - 1.0);
    std::vector<LoadInfo> loads;
    // An entry starts at most one load, so the entry count is enough room.
    loads.reserve(entries.size());
    preLoadProgress.first = 0;

    // The load is started while the argument is evaluated, before this body runs, so the mark
    // falls right behind it. A load that returned 0 is recorded as well and still counts towards
    // the bar.
    auto started = [&](const std::string &name, int resId) {
        loads.emplace_back(name, resId, resource_mark(resmgr));
    };
    // An image stored once under several names is loaded once: the later
    // names share the first one's texture.  Images that the swapping modes
    // unload stay apart there, as freeing one would take the other with it.
    std::map<std::pair<int64_t, int>, std::string> firstOnBytes;
    std::vector<std::pair<std::string, std::string>> sharers;  // name, the name it shares with

    for (const std::string &name : entries) {
        if (StartsWithNoCase(name, "img/")) {
            // These are neither loaded nor entered in a ship list.
            if (StartsWithNoCase(name, "img/ships_noglow/")) continue;
            const bool player = isPlayerShipImage(name);
            // The pictures needed to show a player ship at rest. Its cloak, gib and shield
            // pictures go to playerShipImages instead, which LoadPlayerShips unloads and
            // LoadEnemyShips loads for the chosen ship.
            const bool hangar = player && name.find("_cloak") == std::string::npos &&
                                name.find("_gib") == std::string::npos &&
                                name.find("_shields") == std::string::npos;
            const bool ship = isShipImage(name);
            const bool enemy = !player && ship;
            bool loadNow = true;
            if (imageSwappingMode != SWAP_NONE && (ship || player)) {
                // With swapping on, ship images load here only in SWAP_SHIP_SETS, and then just
                // one of the two sets. In the other swapping modes they all wait for the ship
                // loading methods.
                loadNow = imageSwappingMode == SWAP_SHIP_SETS && (preloadPlayerShips ? hangar : enemy);
            }
            // The lists hold cached names because the ship methods compare them with the keys of
            // `images`.
            const std::string listed = CachedImageName(name);
            // The lists are filled whether or not the image loads now, as later swaps are worked
            // out from them.
            if (hangar) {
                hangarShipImages.push_back(listed);
            } else if (player) {
                playerShipImages.push_back(listed);
            } else if (enemy) {
                enemyShipImages.push_back(listed);
            }
            if (loadNow) {
                // Only images that ship swapping leaves alone are looked up for sharing; the rest
                // keep an empty place and load separately.
                const std::optional<std::pair<int64_t, int>> place =
                    imageSwappingMode == SWAP_NONE || !(ship || player) ? storedPlace(package, name) : std::nullopt;
                bool loaded = false;
                if (place) {
                    // emplace keeps an existing entry, so `first` names the earliest image on
                    // these bytes and `fresh` is false for each later one.
                    const auto [first, fresh] = firstOnBytes.emplace(*place, listed);
                    loaded = !fresh;
                    // With both "img/a.tex" and "img/a.png" in the package, the two entries lead
                    // to the same bytes and the same cached name, so the second needs neither a
                    // load nor a sharer.
                    if (loaded && first->second != listed) sharers.emplace_back(listed, first->second);
                }
                if (!loaded) started(name, LoadTexture(resmgr, name));
            }
        } else if (StartsWithNoCase(name, "atlas/")) {
            // The ".txt" entries describe where pictures lie on an atlas; the others are its
            // textures.
            if (EndsWithNoCase(name, ".txt")) {
                started(name, resource_load_data(resmgr, name.c_str(), 0, 16));
            } else {
                started(name, LoadTexture(resmgr, name));
            }
        } else if (StartsWithNoCase(name, "audio/waves/")) {
            started(name, resource_load_data(resmgr, name.c_str(), 0, 0));
        } else if (StartsWithNoCase(name, "audio/music/")) {
            started(name, resource_open_sound(resmgr, name.c_str()));
        } else if (StartsWithNoCase(name, "fonts/")) {
            started(name, resource_load_data(resmgr, name.c_str(), 0, 16));
        }

        preLoadProgress.first++;
        // Starting the loads covers the first 15 percent of the bar, and the second pass covers
        // the rest.
        if (bar.Due(time_now(), LoadingBarPosition(preLoadProgress.first, preLoadProgress.second, 0.0f, 0.15f)))
            RenderLoadingBarFrame(0.0f, 0.15f);
        if (!PumpInput()) return false;
    }

    // From here the total is the number of loads, not entries, since skipped and shared names have
    // nothing to wait for.
    preLoadProgress.second = static_cast<int>(loads.size());
    // Emptied before ParseAtlas fills it again, so a repeated preload does not keep old
    // descriptions.
    atlasData.clear();
    preLoadProgress.first = 0;

    for (const LoadInfo &load : loads) {
        // Waits in the order the loads were started, so each item can be handed on while later
        // ones are still being read.
        resource_wait(resmgr, load.mark);
        const std::string &name = load.path;
        if (StartsWithNoCase(name, "img/")) {
            // The resource is not freed here, unlike the data loads below, because the bound image
            // goes on using its texture.
            BindImage(CachedImageName(name), load.resId);
        } else if (StartsWithNoCase(name, "atlas/")) {
            if (EndsWithNoCase(name, ".txt")) {
                int size = 0;
                if (const void *data = resource_get_data(resmgr, load.resId, &size)) {
                    // Drops the four characters of ".txt", so "atlas/ui.txt" is parsed under the
                    // name "atlas/ui".
                    ParseAtlas(static_cast<const char *>(data), size, name.substr(0, name.size() - 4));
                }
                resource_free(resmgr, load.resId);
            } else {
                BindImage(CachedImageName(name), load.resId);
            }
        } else if (StartsWithNoCase(name, "audio/waves/")) {
            int size = 0;
            if (void *data = resource_get_data(resmgr, load.resId, &size)) {
                SoundControl::Sounds.AddSoundFile(name, data, size);
            }
            // The sound system keeps its own copy of the file.
            resource_free(resmgr, load.resId);
        } else if (StartsWithNoCase(name, "audio/music/")) {
            // The opened sound is not kept. Music is registered by its offset and length in the
            // package, so the resource can go before the stream is added.
            resource_free(resmgr, load.resId);
            int64_t offset = 0;
            int size = 0;
            if (resource_get_package_offsets(name.c_str(), &offset, &size)) {
                SoundControl::Sounds.AddMusicStream(name, static_cast<int>(offset), size);
            }
        } else if (StartsWithNoCase(name, "fonts/")) {
            int size = 0;
            // A font that could not be read is passed over, and its ids then depend on the
            // fallback in GetFontData.
            if (const void *data = resource_get_data(resmgr, load.resId, &size)) {
                PreloadFont(static_cast<const char *>(data), size, name);
            }
            resource_free(resmgr, load.resId);
        }

        preLoadProgress.first++;
        if (bar.Due(time_now(), LoadingBarPosition(preLoadProgress.first, preLoadProgress.second, 0.15f, 1.0f)))
            RenderLoadingBarFrame(0.15f, 1.0f);
        if (!PumpInput()) return false;
    }

    // Runs after the second pass because the first name's texture must be bound before others can
    // point at it.
    for (const auto &[name, sharedWith] : sharers) {
        auto found = images.find(sharedWith);
        // A picture that did not load is looked for again under its own name.
        if (found == images.end() || images.count(name)) continue;
        const GL_Texture *texture = found->second;
        // Each name gets its own record around the same texture id, since imageData is keyed by
        // the record pointer.
        GL_Texture *record = new GL_Texture(texture->id_, texture->width_, texture->height_);
        records.push_back(record);
        // No resource of its own: unloading this name leaves the other's texture.
        imageData[record] = ImageDesc(record, texture->width_, texture->height_);
        images[name] = record;
    }

    zarvel_log("Resource Preload: %.3f\n", time_now() - start);
    // Comes last because the package order does not promise that an atlas's description and its
    // textures arrive together.
    BindAtlases();
    return true;
}

// Replaces all library text. Every file is started before the first wait, so the reads can
// overlap, and the files reach the library in package order.
void ResourceControl::LoadText()
{
    Globals::Library.Clear();
    std::vector<LoadInfo> loads;
    for (const std::string &name : listPackage(package)) {
        const std::string xml = ".xml";
        // The folder is matched without regard to case, but ".xml" must be lower case. The size
        // test comes first so that the subtraction cannot wrap round on a short name.
        if (!StartsWithNoCase(name, "data/text") || name.size() < xml.size() ||
            name.compare(name.size() - xml.size(), xml.size(), xml) != 0)
            continue;
        const int id = resource_load_data(resmgr, name.c_str(), 0, 16);
        if (id) loads.emplace_back(name, id, resource_mark(resmgr));
    }
    for (const LoadInfo &load : loads) {
        resource_wait(resmgr, load.mark);
        int size = 0;
        if (const void *data = resource_get_data(resmgr, load.resId, &size)) {
            // The string is built from the reported size, so the data needs no terminating zero.
            Globals::Library.LoadText(std::string(static_cast<const char *>(data), static_cast<size_t>(size)),
                                      load.path);
        } else {
            zarvel_log("Error loading %s\n", load.path.c_str());
        }
        resource_free(resmgr, load.resId);
    }
}

// Draws in 1280 by 720 coordinates from preLoadProgress, which the caller must have brought up to
// date. The two pictures are looked up on first use and kept; a null result is tried again on the
// next frame.
void ResourceControl::RenderLoadingBar(float initialProgress, float finalProgress)
{
    if (!loading_box) loading_box = GetImageId("main_menus/Loading_main.png");
    if (!loading_bar) loading_bar = GetImageId("main_menus/Loading_bar.png");

    const float p = LoadingBarPosition(preLoadProgress.first, preLoadProgress.second, initialProgress, finalProgress);
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);

    // Used when there is no box picture. Otherwise the bar follows the box, which is centred on
    // (640, 337): a box 100 high starts at 287 and puts the bar at 284.
    int barTop = 334;
    if (loading_box) {
        const int x = 640 - loading_box->width_ / 2;
        const int y = 337 - loading_box->height_ / 2;
        CSurface::GL_BlitPixelImage(loading_box, static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(loading_box->width_), static_cast<float>(loading_box->height_),
                                    0.0f, white, false);
        barTop = y - 3;
    }
    if (Globals::Library.IsLanguage("ja")) barTop += 3;
    if (Globals::Library.IsLanguage("zh-Hans")) barTop += 4;
    // Runs from 16 at the start to 191 when done. The same width divided by 256 is the part of the
    // texture shown, so the bar is uncovered rather than stretched.
    const float width = 16.0f + 175.0f * p;
    CSurface::GL_BlitImagePartial(loading_bar, 537.0f, static_cast<float>(barTop), width, 128.0f, 0.0f,
                                  width / 256.0f, 0.0f, 1.0f, 1.0f, white, false);
}

// Draws and presents one complete frame outside the normal game loop. With a frame buffer the bar
// goes into a 1280 by 720 picture that is then fitted to the display; without one it is drawn
// straight to the screen.
void ResourceControl::RenderLoadingBarFrame(float initialProgress, float finalProgress)
{
    CSurface::StartFrame();
    const int displayW = graphics_display_width();
    const int displayH = graphics_display_height();
    if (frameBuffer) {
        fbViewportW = displayW;
        fbViewportH = displayH;
        // On a display wider than 16:9 the picture is centred between side bars: 2560 by 1080
        // gives an offset of 320 and a width of 1920.
        if (static_cast<float>(displayW) / static_cast<float>(displayH) > 1.7777778f) {
            fbViewportX = static_cast<int>((static_cast<float>(displayW) - static_cast<float>(displayH) * 1.7777778f) *
                                           0.5f);
            fbViewportW = displayW - 2 * fbViewportX;
        } else {
            // A narrower display gets bars above and below instead: 1280 by 1024 gives an offset
            // of 152 and a height of 720.
            fbViewportY = static_cast<int>((static_cast<float>(displayH) - static_cast<float>(displayW) * 0.5625f) *
                                           0.5f);
            fbViewportH = displayH - 2 * fbViewportY;
        }
        CSurface::GL_BindFrameBuffer(frameBuffer);
        CSurface::GL_SetViewPort(0, 0, 1280, 720);
        CSurface::GL_OrthoProjection(0.0f, 1280.0f, 720.0f, 0.0f, -50.0f, 50.0f);
    } else {
        CSurface::GL_SetViewPort(0, 0, screenWidth, screenHeight);
        CSurface::GL_OrthoProjection(0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight), 0.0f,
                                     -50.0f, 50.0f);
    }
    CSurface::GL_ClearAll();
    CSurface::GL_LoadIdentity();
    CSurface::GL_Translate(static_cast<float>(renderPointX), static_cast<float>(renderPointY), 0.0f);
    RenderLoadingBar(initialProgress, finalProgress);
    if (frameBuffer) {
        // The screen must be the target again before its viewport is set and the buffer is copied
        // to it.
        CSurface::GL_BindFrameBuffer(nullptr);
        CSurface::GL_SetViewPort(fbViewportX, fbViewportY, fbViewportW, fbViewportH);
        CSurface::GL_ClearColor();
        // Blending is off for the copy so that the picture replaces the screen, and back on
        // afterwards for later drawing.
        CSurface::GL_DisableBlend();
        CSurface::GL_LoadIdentity();
        // The last argument is false only at 2560 by 1440, where each buffer pixel covers exactly
        // two by two screen pixels.
        CSurface::GL_BlitFrameBuffer(frameBuffer, 1280.0f, 720.0f, !(displayW == 2560 && displayH == 1440));
        CSurface::GL_EnableBlend();
    }
    CSurface::FinishFrame();
}
