// Image buttons: three state images, and the two-set toggle.
#include "UserInterface/Button.h"

#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

namespace {

// The order is the state index used for images and primitives: 0 inactive, 1 active, 2 hovered.
const char *const kSuffixes[3] = {"_off.png", "_on.png", "_select2.png"};

GL_Texture *Image(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

void LoadSet(GL_Texture *(&images)[3], const std::string &base)
{
    for (int i = 0; i < 3; ++i) images[i] = Image(base + kSuffixes[i]);
}

}  // namespace

Button::Button() = default;

// Only the primitives are freed; the textures came from ResourceControl and are left alone.
Button::~Button() { ResetPrimitives(); }

void Button::SetLocation(Point pos) { GenericButton::SetLocation(pos); }

void Button::OnInit(const std::string &imageBase, Point pos)
{
    LoadSet(images, imageBase);
    position = pos;
    // The active image sets the size, and the hit box takes the same size. If it is missing, both
    // fall back to 1 x 1.
    imageSize = images[1] ? Point(images[1]->width_, images[1]->height_) : Point(1, 1);
    SetHitBox(Globals::Rect(pos.x, pos.y, imageSize.x, imageSize.y));
    ResetPrimitives();
}

void Button::OnInit(const std::string &imageBase, const Globals::Rect &imageStats, const Globals::Rect &hitStats,
                    bool alwaysActive)
{
    // An always-active button uses its active image for the inactive state too, so it looks the
    // same in both.
    images[0] = Image(imageBase + (alwaysActive ? "_on.png" : "_off.png"));
    images[1] = Image(imageBase + "_on.png");
    images[2] = Image(imageBase + "_select2.png");
    position = Point(imageStats.x, imageStats.y);
    imageSize = Point(imageStats.w, imageStats.h);
    SetHitBox(hitStats);
    ResetPrimitives();
}

// Swaps the pictures only: position, size and hit box stay, even if the new images measure
// differently.
void Button::SetImageBase(const std::string &imageBase)
{
    LoadSet(images, imageBase);
    ResetPrimitives();
}

void Button::SetInactiveImage(GL_Texture *texture)
{
    // Setting the same texture again returns early, which spares a rebuild of the primitives.
    if (texture == images[0]) return;
    images[0] = texture;
    ResetPrimitives();
}

void Button::SetActiveImage(GL_Texture *texture)
{
    if (texture == images[1]) return;
    images[1] = texture;
    ResetPrimitives();
}

void Button::SetMirror(bool mirror)
{
    bMirror = mirror;
    // Mirroring is fixed when a primitive is built, so the existing ones must go.
    ResetPrimitives();
}

// Iterates by reference so the array entries themselves become null. A null first entry is how
// OnRender knows to build them again.
void Button::ResetPrimitives()
{
    for (GL_Primitive *&p : primitives) {
        if (p) CSurface::GL_DestroyPrimitive(p);
        p = nullptr;
    }
}

void Button::InitPrimitives()
{
    ResetPrimitives();
    for (int i = 0; i < 3; ++i) {
        primitives[i] = CSurface::GL_CreatePixelImagePrimitive(
            images[i], float(position.x), float(position.y), float(imageSize.x), float(imageSize.y), 0.0f,
            GL_Color(1, 1, 1, 1), bMirror);
    }
}

void Button::OnRender()
{
    if (!primitives[0]) InitPrimitives();
    CSurface::GL_RenderPrimitive(primitives[StateIndex()]);
    const float flash = FlashAlpha();
    // The flash lays the hover image over the current state at the given alpha.
    if (flash > 0.0f) CSurface::GL_RenderPrimitiveWithAlpha(primitives[2], flash);
}

void ToggleButton::OnInit(const std::string &toggled, const std::string &toggledOff,
                          const Globals::Rect &imageStats, const Globals::Rect &hitStats)
{
    Button::OnInit(toggledOff, imageStats, hitStats, false);
    LoadSet(imagesOn, toggled);
    LoadSet(imagesOff, toggledOff);
    // The toggle starts in its off state, with the drawn set matching bToggled.
    for (int i = 0; i < 3; ++i) images[i] = imagesOff[i];
    bToggled = false;
    ResetPrimitives();
}

void ToggleButton::OnInit(const std::string &toggled, const std::string &toggledOff, Point pos)
{
    Button::OnInit(toggledOff, pos);
    LoadSet(imagesOn, toggled);
    LoadSet(imagesOff, toggledOff);
    for (int i = 0; i < 3; ++i) images[i] = imagesOff[i];
    bToggled = false;
    ResetPrimitives();
}

void ToggleButton::Toggle()
{
    bToggled = !bToggled;
    for (int i = 0; i < 3; ++i) images[i] = bToggled ? imagesOn[i] : imagesOff[i];
    // The primitives were built from the previous set's textures, so they are dropped with it.
    ResetPrimitives();
}

void ToggleButton::OnRender()
{
    if (!primitives[0]) return;
    // Inactive wins over hover: with bActive false and bHover true, index 0 is drawn.
    CSurface::GL_RenderPrimitive(primitives[!bActive ? 0 : bHover ? 2 : 1]);
}
