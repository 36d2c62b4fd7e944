// Feeds arbitrary bytes to the tutorial as data/tutorial.xml, then plays the
// script it made from start to end through the continue button's path with
// no ship linked.  A document the parser rejects reaches the fatal hook,
// which unwinds back here.
#include "Gameplay/TutorialManager.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>

#include "document_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (StartPackageLayers(), true);
    (void)started;
    SetXmlFatalHook(reject);
    MountDocument("data/tutorial.xml", data, size);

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
