// Feeds arbitrary text to the animation definitions reader.  A document the
// parser rejects reaches the fatal hook, which unwinds back here.
#include "Utilities/AnimationControl.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "xml_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetXmlFatalHook(reject);
    AnimationControl control;
    const std::string input(reinterpret_cast<const char *>(data), size);
    try {
        control.ReadAnimations(input, "data/animations.xml");
        // A second document builds on the first, as the dlc document does.
        control.ReadAnimations(input, "data/dlcAnimations.xml");
    } catch (const RejectedDocument &) {
        return 0;
    }
    for (const auto &[name, anim] : control.animations) {
        Animation copy = control.GetAnimation(name);
        require(copy.GetAnimationName() == name);
        // Whatever the numbers, frame operations stay inside the strip.
        copy.Start(true);
        copy.SetProgress(0.99f);
        copy.SetCurrentFrame(1000);
        require(copy.GetCurrentFrame() >= 0);
        require(copy.GetCurrentFrame() < copy.info.numFrames || copy.info.numFrames <= 0);
    }
    for (const auto &[name, weapon] : control.weapAnimations) {
        const WeaponAnimation copy = control.GetWeapon(name);
        require(copy.iChargedFrame == weapon.iChargedFrame && copy.fireLocation == weapon.fireLocation);
    }
    return 0;
}
