// Ship image sets: which ship images are loaded in each swapping mode, and
// the lookups that find a ship image in either ship folder.

#include "Utilities/ResourceControl.h"

#include "Utilities/Log.h"
#include "Utilities/ResourceLoading.h"

#include <quarn/resource.h>
#include <quarn/time.h>

#include <algorithm>

using resource_loading::BarSchedule;
using resource_loading::CachedImageName;
using resource_loading::LoadingBarPosition;
using resource_loading::LoadInfo;
using resource_loading::LoadTexture;

// Tells whether an image belongs to the given player ship, either by its own name or as a picture
// shared by all variants of that ship.
bool MatchPlayerShipName(const std::string &image, const std::string &playerShip)
{
    // The folder "img/ship/" is taken as given.
    if (image.size() < 9) return false;
    const std::string rest = image.substr(9);
    // The underscore has to follow directly, so a ship whose name merely begins the same way does
    // not match.
    if (rest.compare(0, playerShip.size(), playerShip) == 0 && rest.size() > playerShip.size() &&
        rest[playerShip.size()] == '_') {
        const size_t after = playerShip.size() + 1;
        const char next = after < rest.size() ? rest[after] : '\0';
        // A 2 or 3 here marks another variant: for "kestral", the image "kestral_2_base.png" is
        // refused, while for "kestral_2" it matches.
        if (next != '2' && next != '3') return true;
    }
    // Variants use the cloak, floor and shield pictures of the base ship, so "kestral_2" also
    // accepts "kestral_cloak.png".
    std::string base = playerShip;
    if (base.size() > 2) {
        const std::string tail = base.substr(base.size() - 2);
        if (tail == "_2" || tail == "_3") base.resize(base.size() - 2);
    }
    return rest == base + "_cloak.png" || rest == base + "_floor.png" || rest == base + "_shields1.png";
}

GL_Texture *ResourceControl::GetShipImageId(const std::string &name)
{
    if (GL_Texture *found = LookUpImage("img/" + name)) return found;
    // A shorter name would make the substr below throw.
    if (name.size() < 4) return GetImageId("nullResource.png");
    // Swaps the leading "ship" for the other folder: "ship/a.png" becomes "ships_glow/a.png".
    return GetImageId("ships_glow" + name.substr(4));
}

// Starts all the loads, then binds them in order. A quit request ends it early with the remaining
// images unbound.
void ResourceControl::LoadShipList(const std::vector<std::string> &names, bool displayLoadingBar)
{
    // Counting from now means a load finished within 1/60 s shows no bar at all.
    BarSchedule bar(time_now());
    preLoadProgress = {0, static_cast<int>(names.size())};
    std::vector<LoadInfo> loads;
    loads.reserve(names.size());

    int startedCount = 0;
    for (const std::string &name : names) {
        const int resId = LoadTexture(resmgr, name);
        loads.emplace_back(name, resId, resource_mark(resmgr));
        startedCount++;
        if (displayLoadingBar &&
            bar.Due(time_now(), LoadingBarPosition(startedCount, preLoadProgress.second, 0.0f, 0.05f))) {
            // RenderLoadingBar reads this field, so it has to be set before the frame is drawn.
            preLoadProgress.first = startedCount;
            RenderLoadingBarFrame(0.0f, 0.05f);
        }
        if (!PumpInput()) return;
    }

    int entered = 0;
    for (const LoadInfo &load : loads) {
        resource_wait(resmgr, load.mark);
        // An image that did not start is left unbound but still moves the bar on.
        if (load.resId) BindImage(CachedImageName(load.path), load.resId);
        entered++;
        if (displayLoadingBar &&
            bar.Due(time_now(), LoadingBarPosition(entered, preLoadProgress.second, 0.05f, 1.0f))) {
            preLoadProgress.first = entered;
            RenderLoadingBarFrame(0.05f, 1.0f);
        }
        if (!PumpInput()) return;
    }
}

// Brings the images back to the hangar state. Unloading comes first, so that the old and new sets
// are not held together; in other swapping modes than SWAP_SHIP_SETS nothing is loaded afterwards.
void ResourceControl::LoadPlayerShips()
{
    if (imageSwappingMode == SWAP_NONE) return;
    ClearDynamicImages();
    for (const std::string &name : enemyShipImages) UnloadImage(name);
    for (const std::string &name : playerShipImages) UnloadImage(name);

    std::vector<std::string> missing;
    if (imageSwappingMode == SWAP_SHIP_SETS) {
        for (const std::string &name : hangarShipImages) {
            if (!images.count(name)) missing.push_back(name);
        }
    }
    // The bar appears only when over half the set is missing: of 100 images, 51 show it and 50 do
    // not.
    const bool bar = missing.size() > hangarShipImages.size() / 2;
    LoadShipList(missing, bar);
}

// Keeps only the chosen player ship from the two player lists and adds what it lacks, followed by
// the enemy images the mode calls for.
void ResourceControl::LoadEnemyShips(const std::string &playerShip)
{
    if (imageSwappingMode == SWAP_NONE) return;
    ClearDynamicImages();

    auto ofPlayerShip = [&playerShip](const std::string &name) {
        // The folder is checked here because MatchPlayerShipName drops the first nine characters
        // unseen.
        return name.compare(0, 9, "img/ship/") == 0 && MatchPlayerShipName(name, playerShip);
    };
    for (const std::string &name : playerShipImages) {
        if (!ofPlayerShip(name)) UnloadImage(name);
    }
    for (const std::string &name : hangarShipImages) {
        if (!ofPlayerShip(name)) UnloadImage(name);
    }

    std::vector<std::string> missing;
    for (const auto *set : {&hangarShipImages, &playerShipImages}) {
        for (const std::string &name : *set) {
            if (ofPlayerShip(name) && !images.count(name)) missing.push_back(name);
        }
    }
    if (imageSwappingMode == SWAP_SHIP_SETS) {
        for (const std::string &name : enemyShipImages) {
            if (!images.count(name)) missing.push_back(name);
        }
    } else if (!images.count("img/ship/enemy_shields.png")) {
        // Outside SWAP_SHIP_SETS this is the one enemy picture loaded up front; LoadShipsStart
        // fetches others by name in SWAP_DYNAMIC_SHIPS.
        missing.push_back("img/ship/enemy_shields.png");
    }
    const bool bar = missing.size() > enemyShipImages.size() / 2;
    LoadShipList(missing, bar);
}

// Begins loading without waiting; the images become usable once LoadShipsFinish has bound them.
void ResourceControl::LoadShipsStart(const std::vector<std::string> &names, bool clear)
{
    if (imageSwappingMode != SWAP_DYNAMIC_SHIPS) return;
    if (clear) ClearDynamicImages();
    for (const std::string &name : names) {
        if (!images.count("img/" + name)) dynamicImages.emplace_back("img/" + name);
    }
    for (size_t i = 0; i < dynamicImages.size();) {
        DynamicImageInfo &info = dynamicImages[i];
        info.resid = LoadTexture(resmgr, info.name);
        if (!info.resid && info.name.compare(0, 9, "img/ship/") == 0) {
            // Only the path that is read changes. info.name stays the same, so the picture is
            // bound under the "img/ship/" name that was asked for.
            info.resid = LoadTexture(resmgr, "img/ships_glow/" + info.name.substr(9));
        }
        if (!info.resid) {
            zarvel_log("Failed to load %s\n", info.name.c_str());
            dynamicImages.erase(dynamicImages.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase moved the next entry into position i, so the index must not advance.
            continue;
        }
        i++;
    }
    // Taken after the last start, so a single wait covers them all.
    dynamicLoadMark = resource_mark(resmgr);
}

void ResourceControl::LoadShipsFinish()
{
    // A zero mark means nothing is pending, which makes a second call harmless.
    if (!dynamicLoadMark || imageSwappingMode != SWAP_DYNAMIC_SHIPS) return;
    resource_wait(resmgr, dynamicLoadMark);
    dynamicLoadMark = 0;
    for (const DynamicImageInfo &info : dynamicImages) BindImage(info.name, info.resid);
}
