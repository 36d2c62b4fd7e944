#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/DrawTypes.h"

#include <string>

// An image button: one image per appearance (off, on, selected).
class Button : public GenericButton {
public:
    Button();
    ~Button() override;
    Button(const Button &) = delete;
    Button &operator=(const Button &) = delete;

    void SetLocation(Point pos) override;
    void SetLocation(int x, int y) { SetLocation(Point(x, y)); }
    void OnRender() override;
    void ResetPrimitives() override;
    // Images imageBase + "_off.png", "_on.png", "_select2.png" at pos, drawn
    // and hit at the on image's size.
    virtual void OnInit(const std::string &imageBase, Point pos);
    // The off image is the on image when alwaysActive.
    void OnInit(const std::string &imageBase, const Globals::Rect &imageStats, const Globals::Rect &hitStats,
                bool alwaysActive);
    void SetImageBase(const std::string &imageBase);
    void SetInactiveImage(GL_Texture *texture);
    void SetActiveImage(GL_Texture *texture);
    void SetMirror(bool mirror);
    void InitPrimitives();
    Point GetSize() const { return imageSize; }

    // Owned by the resource cache.
    GL_Texture *images[3] = {nullptr, nullptr, nullptr};
    GL_Primitive *primitives[3] = {nullptr, nullptr, nullptr};
    Point imageSize;
    bool bMirror = false;
};

// An image button with two image sets, swapped by Toggle.
class ToggleButton : public Button {
public:
    void OnInit(const std::string &toggled, const std::string &toggledOff, const Globals::Rect &imageStats,
                const Globals::Rect &hitStats);
    void OnInit(const std::string &toggled, const std::string &toggledOff, Point pos);
    void Toggle();
    bool GetToggled() const { return bToggled; }
    // Draws nothing until InitPrimitives has built the primitives.
    void OnRender() override;

    GL_Texture *imagesOn[3] = {nullptr, nullptr, nullptr};
    GL_Texture *imagesOff[3] = {nullptr, nullptr, nullptr};
    bool bToggled = false;

private:
    // A toggle needs both image sets: the plain button's set-up stays out of reach.
    using Button::OnInit;
};
