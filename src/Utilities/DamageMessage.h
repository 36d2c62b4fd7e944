#pragma once

#include "Utilities/AnimationTracker.h"
#include "Utilities/CSurface.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

// A short-lived floating label over the battlefield or the interface: a
// number drawn with digit images, or the word MISS or RESIST.  It rises (or,
// for resource changes, sinks) 10 pixels over its lifetime and is drawn
// until its owner sees the timer stopped and deletes it.
class DamageMessage {
public:
    enum MessageType : int { MISS = 0, RESIST = 1 };

    // One image of a label, placed relative to the label's anchor.
    struct Placement {
        std::string image;
        int x;
        int y;
        bool operator==(const Placement &) const = default;
    };

    DamageMessage(float length, int amount, Pointf pos, bool floatDown);
    DamageMessage(float length, Pointf pos, MessageType type);
    ~DamageMessage();
    DamageMessage(const DamageMessage &) = delete;
    DamageMessage &operator=(const DamageMessage &) = delete;

    void OnLoop();
    void OnRender();

    // The images of a number label, most significant digit first (the sign
    // before them).
    static std::vector<Placement> NumberLayout(int amount, bool floatDown);

    AnimationTracker tracker;
    Pointf position;
    GL_Color color;
    bool bFloatDown;
    std::vector<GL_Primitive *> primitives;

private:
    void AddImages(const std::vector<Placement> &images);
};
