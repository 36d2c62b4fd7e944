#pragma once

#include "Gameplay/WeaponAnimation.h"
#include "Utilities/Animation.h"

#include <map>
#include <string>

// One sprite sheet of the definitions: an image cut into equal frames.  A
// sheet named before it is defined stays empty (no image, no size).
struct AnimationSheet {
    int w = 0;
    int h = 0;
    int frameHeight = 0;
    int frameWidth = 0;
    GL_Texture *imageId = nullptr;
};

// The named sprite animations of the game, read once at start-up from the
// animation documents and handed out as copies.  Later definitions of a
// name replace earlier ones; an animation is built from the sheet as it
// stands when the animation is read, and a boost from the animations read
// so far.
class AnimationControl {
public:
    static AnimationControl Animations;

    // Reads the package document of that name; one that cannot be loaded
    // logs a line and adds nothing.
    void ImportAnimations(const std::string &fileName);
    // Reads a document's text; the name is for messages.
    void ReadAnimations(const std::string &text, const std::string &fileName);

    // A copy of the named animation; "explosion_random" is one of the three
    // big explosions.  An unknown name gives an empty animation.
    Animation GetAnimation(std::string name);
    // A copy of the named weapon animation, or of "default" (with a message).
    WeaponAnimation GetWeapon(const std::string &name);
    void RenderWeaponIcon(const std::string &name);

    std::map<std::string, AnimationSheet> animSheets;
    std::map<std::string, Animation> animations;
    std::map<std::string, WeaponAnimation> weapAnimations;
};
