#include "real_package.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "ship_fixtures.h"

#include <quarn/resource.h>
#include <quarn/thread.h>

#include <cstdlib>
#include <map>

#include "sysdep/sys-files.h"

namespace real_package {

namespace {

// Decoding the package's images is most of a case's set-up under the
// sanitizers, and every case of a program decodes the same ones. Where no
// display can start (no X display and no SDL video driver asked for), a
// texture is memory the resource layer owns, not a display's object: the
// images a case decoded are linked into a manager of their own when it
// closes, and bound anew, as fresh records, into the next case's resources
// when it opens the same package. A case still opens and closes the package
// and reads every document afresh; only the decoded pixels are shared, and
// nothing writes to them.
struct DecodedImages {
    ResourceManager *keeper = nullptr;
    std::string package;
    std::map<std::string, int> ids;  // image name -> keeper's id
};

DecodedImages &Decoded()
{
    // Never destroyed: cases may run after static destruction has begun.
    static auto *decoded = new DecodedImages();
    return *decoded;
}

bool NoDisplay()
{
    const char *display = std::getenv("DISPLAY");
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    return (!display || !*display) && (!driver || !*driver);
}

std::string PackageName()
{
    const char *package = std::getenv("ZARVEL_DAT");
    return package ? std::string("host:") + package : std::string();
}

// Gives the resources just opened the images earlier cases decoded.
void BindDecoded(ResourceControl &rc)
{
    DecodedImages &decoded = Decoded();
    if (!decoded.keeper || decoded.package != rc.packageName || !rc.resmgr) return;
    for (const auto &[name, keptId] : decoded.ids) {
        const int id = resource_link(rc.resmgr, decoded.keeper, keptId);
        if (id && !rc.BindImage(name, id)) resource_free(rc.resmgr, id);
    }
}

// Keeps the images the closing case decoded from the package.
void KeepDecoded(ResourceControl &rc)
{
    if (!rc.resmgr || rc.packageName != PackageName()) return;
    DecodedImages &decoded = Decoded();
    if (decoded.package != rc.packageName) {
        if (decoded.keeper) resource_destroy(decoded.keeper);
        decoded = DecodedImages();
        decoded.package = rc.packageName;
    }
    for (const auto &[name, record] : rc.images) {
        if (!record || decoded.ids.count(name)) continue;
        const ImageDesc desc = rc.GetImageData(record);
        if (!desc.resId) continue;
        if (!decoded.keeper) decoded.keeper = resource_create(0);
        if (!decoded.keeper) return;
        if (const int id = resource_link(decoded.keeper, rc.resmgr, desc.resId)) decoded.ids[name] = id;
    }
}

// Whether the resources real_package opened (with `open`) may share the
// decoded images.
bool sharing = false;

}  // namespace

bool open(std::string *error)
{
    if (!thread_init()) {
        *error = "the thread layer did not start";
        return false;
    }
    if (!open_package(error)) return false;
    sharing = NoDisplay();
    if (sharing) BindDecoded(ResourceControl::GlobalResources);
    return true;
}

bool open_package(std::string *error)
{
    if (!sys_file_init()) {
        *error = "the file layer did not start";
        return false;
    }
    resource_init();
    const char *package = std::getenv("ZARVEL_DAT");
    if (!package) {
        *error = "ZARVEL_DAT is not set";
        return false;
    }
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.packageName = std::string("host:") + package;
    rc.OnInit(ResourceControl::SWAP_NONE);
    if (!rc.package) {
        *error = std::string("cannot open ") + package;
        return false;
    }
    return true;
}

void load_blueprints()
{
    BlueprintManager::Blueprints = BlueprintManager();
    for (const char *name : BLUEPRINT_DOCUMENTS) BlueprintManager::Blueprints.LoadBlueprints(name);
}

void load_animations()
{
    AnimationControl::Animations = AnimationControl();
    AnimationControl::Animations.ImportAnimations("data/animations.xml");
    AnimationControl::Animations.ImportAnimations("data/dlcAnimations.xml");
}

void forget_game_tables()
{
    BlueprintManager::Blueprints = BlueprintManager();
    AnimationControl::Animations.animations.clear();
    AnimationControl::Animations.weapAnimations.clear();
    Globals::Library.Clear();
    PowerManager::powerManagers.clear();
    ship_fixtures::ResetShipTables();
    Globals::RNG.ResetForTest();
}

void forget_run_tables()
{
    EventGenerator::Generator.Cleanup();
    EventGenerator::Generator.ClearSectorData();
    EventsParser::Parser.OnCleanup();
    BlueprintManager::Blueprints = BlueprintManager();
    AnimationControl::Animations = AnimationControl();
    Globals::Library.Clear();
}

void close()
{
    if (sharing) KeepDecoded(ResourceControl::GlobalResources);
    sharing = false;
    close_package();
    thread_cleanup();
}

void close_package()
{
    ResourceControl::GlobalResources.OnCleanup();
    resource_cleanup();
    sys_file_cleanup();
}

bool preload_font(ResourceControl &rc, const char *name)
{
    if (!resource_exists(name)) return false;
    const int id = resource_load_data(rc.resmgr, name, 0, 16);
    resource_wait(rc.resmgr, resource_mark(rc.resmgr));
    int size = 0;
    if (const void *data = resource_get_data(rc.resmgr, id, &size)) {
        rc.PreloadFont(static_cast<const char *>(data), size, name);
    }
    if (id) resource_free(rc.resmgr, id);
    return true;
}

void preload_latin_fonts(ResourceControl &rc)
{
    for (const char *name : {"fonts/HL1.font", "fonts/HL2.font", "fonts/TamselFont8.font",
                             "fonts/TamselFont10.font", "fonts/TamselFont11Bold.font",
                             "fonts/TamselFont12Bold.font", "fonts/c&c.font", "fonts/c&cnew.font",
                             "fonts/num_font.font", "fonts/HL1.ttf", "fonts/num_font.ttf", "fonts/HL2.ttf",
                             "fonts/TamselFont8.ttf", "fonts/TamselFont10.ttf", "fonts/TamselFont11.ttf",
                             "fonts/TamselFont11Bold.ttf", "fonts/TamselFont12Bold.ttf", "fonts/c&c.ttf",
                             "fonts/c&cnew.ttf"}) {
        preload_font(rc, name);
    }
}

}  // namespace real_package
