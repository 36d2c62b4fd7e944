// Feeds arbitrary bytes to the tutorial as data/tutorial.xml, then plays the
// script it made from start to end through the continue button's path with
// no ship linked.  A document the parser rejects reaches the fatal hook,
// which unwinds back here.
#include "Gameplay/TutorialManager.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/XmlDocument.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pkgwriter.h"
#include "sysdep/sys-files.h"
#include "xml_fuzz.h"

using namespace xmlfuzz;

namespace {

void Start()
{
    time_init();
    require(thread_init() && sys_file_init());
    resource_init();
    std::atexit([] {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (Start(), true);
    (void)started;
    SetXmlFatalHook(reject);
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (rc.package) rc.OnCleanup();
    const std::string document(reinterpret_cast<const char *>(data), size);
    require(testpkg::write_file("fuzz_pkg.dat", testpkg::build({testpkg::plain("data/tutorial.xml", document)})));
    rc.packageName = "host:fuzz_pkg.dat";
    rc.OnInit(ResourceControl::SWAP_NONE);
    require(rc.package != nullptr);

    TutorialManager &tutorial = TutorialManager::Tutorial;
    try {
        tutorial.Start();
    } catch (const RejectedDocument &) {
        tutorial.Stop();
        return 0;
    }
    // Every name in the order has its index; every state ends or advances.
    for (const auto &[name, index] : tutorial.stateValues) {
        require(index >= 0 && index < static_cast<int>(tutorial.stateOrder.size()));
        require(tutorial.stateOrder[index] == name);
    }
    size_t steps = 0;
    while (!tutorial.QuitTutorial()) {
        require(steps++ <= tutorial.stateOrder.size());
        require(tutorial.IsState(tutorial.stateName) || tutorial.stateValues.at(tutorial.stateName) > tutorial.currentState);
        tutorial.CheckState();
        tutorial.AdvanceState();
    }
    tutorial.Stop();
    require(!tutorial.Running());
    return 0;
}
