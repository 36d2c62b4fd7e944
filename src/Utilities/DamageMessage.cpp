/*
 * Turns an amount, or a miss or resist result, into a row of image primitives and draws that row
 * drifting from its start position while a timer runs. Both constructors go through AddImages,
 * which builds the primitives and starts the tracker, so a label is live at once. After that
 * OnLoop advances the timer and OnRender draws; once the tracker has stopped, OnRender draws
 * nothing.
 */
#include "Utilities/DamageMessage.h"

#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <cstdint>

namespace {

constexpr int IMAGE_Y = -46;
constexpr int FIRST_DIGIT_X = -32;
constexpr int DIGIT_WIDTH = 16;
constexpr int SIGN_X = -50;

}  // namespace

std::vector<DamageMessage::Placement> DamageMessage::NumberLayout(int amount, bool floatDown)
{
    std::vector<Placement> out;
    // 64 bits: every int amount shows its digits, -2147483648 and those above
    // 10^9 included.
    const int64_t value = amount < 0 ? -static_cast<int64_t>(amount) : amount;
    // Without floatDown there is no sign image, so 5 and -5 give the same label.
    if (floatDown && amount > 0) out.push_back({"numbers/Text_plus.png", SIGN_X, IMAGE_Y});
    if (floatDown && amount < 0) out.push_back({"numbers/Text_minus.png", SIGN_X, IMAGE_Y});
    // Zero needs its own case: the divisor below would end at 0 and no digit would be added.
    if (amount == 0) {
        out.push_back({"numbers/Text_0_L.png", FIRST_DIGIT_X, IMAGE_Y});
        return out;
    }
    int64_t divisor = 1;
    while (divisor <= value) divisor *= 10;
    // Steps back to the highest power of ten within the value. For 105 the loop stops at 1000,
    // this gives 100, and the digits 1, 0, 5 land at x -32, -16 and 0.
    divisor /= 10;
    int x = FIRST_DIGIT_X;
    for (; divisor > 0; divisor /= 10, x += DIGIT_WIDTH) {
        const int digit = static_cast<int>((value / divisor) % 10);
        out.push_back({"numbers/Text_" + std::to_string(digit) + "_L.png", x, IMAGE_Y});
    }
    return out;
}

DamageMessage::DamageMessage(float length, int amount, Pointf pos, bool floatDown)
    : tracker(length, false), position(pos), color{1.0f, 1.0f, 1.0f, 1.0f}, bFloatDown(floatDown)
{
    AddImages(NumberLayout(amount, floatDown));
}

DamageMessage::DamageMessage(float length, Pointf pos, MessageType type)
    : tracker(length, false), position(pos), color{1.0f, 1.0f, 1.0f, 1.0f}, bFloatDown(false)
{
    std::vector<Placement> images;
    if (type == MISS) images.push_back({"numbers/text_miss.png", FIRST_DIGIT_X, IMAGE_Y});
    if (type == RESIST) images.push_back({"numbers/text_resist.png", FIRST_DIGIT_X, IMAGE_Y});
    AddImages(images);
}

void DamageMessage::AddImages(const std::vector<Placement> &images)
{
    for (const Placement &p : images) {
        GL_Texture *tex = ResourceControl::GlobalResources.GetImageId(p.image);
        // An image that was not found leaves a null entry, which drawing and the destructor skip.
        primitives.push_back(tex ? CSurface::GL_CreatePixelImagePrimitive(tex, static_cast<float>(p.x),
                                                                          static_cast<float>(p.y))
                                 : nullptr);
    }
    // Two labels made for one spot must not cover each other exactly.
    position.x += static_cast<float>(Globals::RNG.Get() % 21 - 10);
    tracker.Start(0.0f);
}

DamageMessage::~DamageMessage()
{
    for (GL_Primitive *p : primitives) {
        if (p) CSurface::GL_DestroyPrimitive(p);
    }
}

void DamageMessage::OnLoop()
{
    tracker.Update();
    if (tracker.Done()) tracker.Stop(false);
}

void DamageMessage::OnRender()
{
    if (!tracker.Running()) return;
    const float rise = tracker.Progress(tracker.time) * 10.0f;
    CSurface::GL_PushMatrix();
    // The offset is worked out afresh for each draw and position stays unchanged, so the drift
    // does not depend on the frame rate.
    CSurface::GL_Translate(position.x, bFloatDown ? position.y + rise : position.y - rise, 0.0f);
    for (GL_Primitive *p : primitives) {
        if (p) CSurface::GL_RenderPrimitiveWithColor(p, color);
    }
    CSurface::GL_PopMatrix();
}
