// Loads arbitrary bytes as a beacon store's block of a run save, over the
// package's blueprints (loaded once).  The first byte picks the save
// version.  A block is either refused, leaving an empty store, or loaded
// whole: two to four sections of known kinds, three offers each and the
// five fixed ones, every offer empty or of a blueprint of its section's
// kind; such a store saves and loads again as the same stock.
#include "Gameplay/World/BlueprintManager.h"
#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include "sysdep/sys-files.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
    // No renderer makes textures: images are looked up, never drawn.
    rc.images["img/nullResource.png"] = nullptr;
    rc.LoadText();
    for (const char *name : BLUEPRINT_DOCUMENTS) BlueprintManager::Blueprints.LoadBlueprints(name);
    Globals::RNG.SetUseSysRand(true);
    std::atexit(FreeTables);
    return true;
}

struct Stock {
    int sections = 0;
    std::vector<int> types;
    std::vector<std::string> names;
    std::vector<int> counts;
};

Stock StockOf(const Store &store)
{
    Stock stock;
    stock.sections = store.sectionCount;
    stock.types.assign(std::begin(store.types), std::end(store.types));
    for (const StoreBox *box : store.vStoreBoxes) {
        stock.names.push_back(box->pBlueprint ? box->pBlueprint->name : "");
        stock.counts.push_back(box->pBlueprint || box->itemBox == 1 ? box->count : 0);
    }
    return stock;
}

bool Load(Store &store, const std::string &path, int version)
{
    Settings::settings.loadingSaveVersion = version;
    const int fd = FileHelper::readBinaryFile(path);
    require(fd == FileHelper::MAGIC_FD);
    const bool loaded = store.LoadStore(fd, 3);
    FileHelper::closeBinaryFile(fd);
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = LoadTables();
    require(ready);
    if (size < 1) return 0;
    const int version = 2 + data[0] % 10;

    std::FILE *f = std::fopen("fuzz.sav", "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    Store store;
    if (!Load(store, "fuzz.sav", version)) {
        require(store.vStoreBoxes.empty());
        return 0;
    }
    require(store.sectionCount >= 2 && store.sectionCount <= 4);
    require(store.vStoreBoxes.size() == size_t(3 * store.sectionCount + 5));
    BlueprintManager &bm = BlueprintManager::Blueprints;
    for (int s = 0; s < store.sectionCount; ++s) {
        require(store.types[s] >= Store::STORE_WEAPONS && store.types[s] <= Store::STORE_SYSTEMS);
        for (int k = 0; k < 3; ++k) {
            const Blueprint *bp = store.vStoreBoxes[3 * s + k]->pBlueprint;
            if (!bp) continue;
            switch (store.types[s]) {
                case Store::STORE_WEAPONS: require(bm.weaponBlueprints.count(bp->name) == 1); break;
                case Store::STORE_DRONES: require(bm.droneBlueprints.count(bp->name) == 1); break;
                case Store::STORE_AUGMENTS: require(bm.augmentBlueprints.count(bp->name) == 1); break;
                case Store::STORE_CREW: require(bm.crewBlueprints.count(bp->name) == 1); break;
                default: require(bm.systemBlueprints.count(bp->name) == 1); break;
            }
        }
    }

    // Saved and loaded again at the current version: the same stock.
    const int out = FileHelper::createBinaryFile("again.sav");
    store.SaveStore(out);
    FileHelper::closeBinaryFile(out);
    Store again;
    require(Load(again, "again.sav", 11));
    const Stock before = StockOf(store);
    const Stock after = StockOf(again);
    require(before.sections == after.sections && before.types == after.types && before.names == after.names &&
            before.counts == after.counts);
    return 0;
}
