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

#include "sysdep/sys-files.h"

namespace real_package {

bool open(std::string *error)
{
    if (!thread_init()) {
        *error = "the thread layer did not start";
        return false;
    }
    return open_package(error);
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
    close_package();
    thread_cleanup();
}

void close_package()
{
    ResourceControl::GlobalResources.OnCleanup();
    resource_cleanup();
    sys_file_cleanup();
}

}  // namespace real_package
