// Loads arbitrary bytes as the star map's block of a run save, over the
// package's sector data and events (loaded once).  The first byte picks the
// save version.  The load may stop early, but it never crashes, never
// answers a beacon outside the map and never makes more stores than the
// bytes could hold.
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/StarMap.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include "sysdep/sys-files.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// ZARVEL_DAT, or the package built next to this program.
std::string PackagePath()
{
    if (const char *path = std::getenv("ZARVEL_DAT")) return path;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "zarvel.dat").string();
}

void FreeTables()
{
    EventGenerator::Generator.Cleanup();
    EventGenerator::Generator.ClearSectorData();
    EventsParser::Parser.OnCleanup();
    BlueprintManager::Blueprints = BlueprintManager();
    Globals::Library.Clear();
    ResourceControl::GlobalResources.OnCleanup();
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
}

bool LoadTables()
{
    time_init();
    if (!thread_init() || !sys_file_init()) return false;
    resource_init();
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.packageName = "host:" + PackagePath();
    rc.OnInit(ResourceControl::SWAP_NONE);
    if (!rc.package) return false;
    // There is no renderer to make textures: an image name the package does
    // not hold gives no image instead of the placeholder.
    rc.images["img/nullResource.png"] = nullptr;
    rc.LoadText();
    for (const char *name : BLUEPRINT_DOCUMENTS) BlueprintManager::Blueprints.LoadBlueprints(name);
    EventsParser::Parser.AddAllEvents();
    Globals::RNG.SetUseSysRand(true);
    std::atexit(FreeTables);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = LoadTables();
    require(ready);
    if (size < 1) return 0;
    Settings::settings.loadingSaveVersion = 2 + data[0] % 10;

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    // No window images: nothing is drawn here.
    ResourceControl &rc = ResourceControl::GlobalResources;
    ResourceManager *images = rc.resmgr;
    rc.resmgr = nullptr;
    StarMap map;
    rc.resmgr = images;

    const int fd = FileHelper::readBinaryFile("fuzz.sav");
    require(fd == FileHelper::MAGIC_FD);
    Location *current = map.LoadGame(fd);
    FileHelper::closeBinaryFile(fd);
    require(!current || std::find(map.locations.begin(), map.locations.end(), current) != map.locations.end());
    require(map.storeTrash.size() <= (size - 1) / 24);
    require(map.addedQuests.size() <= (size - 1) / 8);
    for (const auto &quest : map.addedQuests) require(quest.second >= 0 && quest.second < int(map.locations.size()));
    require(map.boss_path.empty() || (map.bossLoc >= 0 && map.bossLoc < int(map.boss_path.size())));
    map.DeleteMap();
    return 0;
}
