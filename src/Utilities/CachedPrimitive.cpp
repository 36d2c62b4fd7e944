/*
 * Draws images, filled rectangles and outlines, keeping the engine primitive between frames
 * instead of rebuilding it. OnRender in the base class asks the derived CreatePrimitive for a
 * primitive when the pointer is null, then draws it in the caller's colour. The pointer is the
 * only sign of whether a build is due, so a change of settings takes effect once DropPrimitive has
 * reset it. Copying and assignment carry the settings across and leave the target without a
 * primitive until its next draw.
 */
#include "Utilities/CachedPrimitive.h"

#include <cmath>

#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

namespace {

// Primitives are built white and the real colour comes with each draw, so a new colour needs no
// rebuild.
const GL_Color kPrimitiveWhite(1, 1, 1, 1);

}  // namespace

/*------------------------------ CachedPrimitive ------------------------------*/

// A copy builds its own primitive: sharing one would destroy it twice.
CachedPrimitive::CachedPrimitive(const CachedPrimitive &) : primitive(nullptr) {}

// Takes nothing from the source: the derived operators copy the settings, while this one gives up
// the primitive built from the old ones.
CachedPrimitive &CachedPrimitive::operator=(const CachedPrimitive &)
{
    DropPrimitive();
    return *this;
}

CachedPrimitive::~CachedPrimitive()
{
    CSurface::GL_DestroyPrimitive(primitive);
}

// Only the pointer is tested, so writing a public field directly after the first draw leaves the
// old primitive on screen. When a build yields nothing, the pointer stays null and the next draw
// tries again.
void CachedPrimitive::OnRender(const GL_Color &color)
{
    if (!primitive) {
        CreatePrimitive();
    }
    if (primitive) {
        CSurface::GL_RenderPrimitiveWithColor(primitive, color);
    }
}

void CachedPrimitive::DropPrimitive()
{
    CSurface::GL_DestroyPrimitive(primitive);
    // The null makes the next OnRender rebuild, and keeps the destructor from destroying the same
    // primitive again.
    primitive = nullptr;
}

/*-------------------------------- CachedImage --------------------------------*/

CachedImage::CachedImage(const std::string &imageName, int x, int y)
    : imageName(imageName), x(x), y(y)
{
}

// Centring needs the texture's size, so the lookup cannot wait for the first draw as it does in
// the constructor above.
CachedImage::CachedImage(const std::string &imageName, Centered centered)
    : CachedImage(ResourceControl::GlobalResources.GetImageId(imageName), centered)
{
}

CachedImage::CachedImage(GL_Texture *texture, int x, int y) : texture(texture), x(x), y(y) {}

CachedImage::CachedImage(GL_Texture *texture, Centered) : texture(texture)
{
    // Integer division keeps the offset on whole pixels: a width of 5 gives x = -2. A null texture
    // leaves the position at 0, 0.
    if (texture) {
        x = -(texture->width_ / 2);
        y = -(texture->height_ / 2);
    }
}

CachedImage::CachedImage(const CachedImage &other) : CachedPrimitive(other)
{
    CopySettings(other);
}

CachedImage &CachedImage::operator=(const CachedImage &other)
{
    CachedPrimitive::operator=(other);
    CopySettings(other);
    return *this;
}

// Copy construction and assignment both rely on this list, so a new setting must be added here or
// copies will lose it. A name still waiting for lookup is copied too, and each copy then looks it
// up itself.
void CachedImage::CopySettings(const CachedImage &other)
{
    imageName = other.imageName;
    texture = other.texture;
    x = other.x;
    y = other.y;
    wScale = other.wScale;
    hScale = other.hScale;
    x_start = other.x_start;
    y_start = other.y_start;
    x_size = other.x_size;
    y_size = other.y_size;
    rotation = other.rotation;
    mirrored = other.mirrored;
}

void CachedImage::SetImage(const std::string &name)
{
    SetImage(ResourceControl::GlobalResources.GetImageId(name));
}

void CachedImage::SetImage(GL_Texture *newTexture)
{
    // Setting the same texture again, even every frame, keeps the built primitive.
    if (newTexture == texture) {
        return;
    }
    DropPrimitive();
    imageName.clear();
    texture = newTexture;
}

void CachedImage::SetPosition(int newX, int newY)
{
    Change(x, newX);
    Change(y, newY);
}

void CachedImage::SetScale(float newW, float newH)
{
    Change(wScale, newW);
    Change(hScale, newH);
}

void CachedImage::SetPartial(float newXStart, float newYStart, float newXSize, float newYSize)
{
    Change(x_start, newXStart);
    Change(y_start, newYStart);
    Change(x_size, newXSize);
    Change(y_size, newYSize);
}

void CachedImage::SetRotation(float newRotation)
{
    Change(rotation, newRotation);
}

void CachedImage::SetMirrored(bool newMirrored)
{
    Change(mirrored, newMirrored);
}

void CachedImage::CreatePrimitive()
{
    if (!texture) {
        if (imageName.empty()) {
            return;
        }
        texture = ResourceControl::GlobalResources.GetImageId(imageName);
        // Cleared even when the lookup fails, so a missing image is looked up once rather than at
        // every draw.
        imageName.clear();
        if (!texture) {
            return;
        }
    }
    const float w = float(texture->width_);
    const float h = float(texture->height_);
    // Whole pixels, halves away from zero.
    const float startX = std::round(x_start * w);
    const float startY = std::round(y_start * h);
    const float sizeX = std::round(x_size * w);
    const float sizeY = std::round(y_size * h);
    if (rotation != 0) {
        // A turned image shows all of itself at the partial size.
        primitive = CSurface::GL_CreatePixelImagePrimitive(texture, float(x), float(y),
                                                           sizeX * wScale, sizeY * hScale,
                                                           rotation, kPrimitiveWhite, mirrored);
    } else {
        // Position and size are in pixels, the last four bounds are fractions of the texture. With
        // a width of 50, x_start 0.25 and x_size 0.5, startX is 12.5 rounded to 13 and sizeX is
        // 25, so the bounds are 0.26 and 0.76; a wScale of 2 draws that part 50 wide.
        primitive = CSurface::GL_CreateImagePartialPrimitive(
            texture, float(x), float(y), sizeX * wScale, sizeY * hScale, startX / w,
            (startX + sizeX) / w, startY / h, (startY + sizeY) / h, 1, kPrimitiveWhite, mirrored);
    }
}

// Assigning a default image resets position, scale and the other settings as well, and drops the
// primitive through operator=.
void CachedImage::Clear()
{
    *this = CachedImage();
}

bool CachedImage::IsEmpty() const
{
    // A name not yet looked up counts as an image; once its lookup has failed, the object is
    // empty.
    return !texture && imageName.empty();
}

/*--------------------------------- CachedRect --------------------------------*/

CachedRect::CachedRect(int x, int y, int w, int h) : x(x), y(y), w(w), h(h) {}

CachedRect::CachedRect(const CachedRect &other)
    : CachedPrimitive(other), x(other.x), y(other.y), w(other.w), h(other.h)
{
}

CachedRect &CachedRect::operator=(const CachedRect &other)
{
    CachedPrimitive::operator=(other);
    x = other.x;
    y = other.y;
    w = other.w;
    h = other.h;
    return *this;
}

void CachedRect::SetPosition(int newX, int newY)
{
    Change(x, newX);
    Change(y, newY);
}

void CachedRect::SetSize(int newW, int newH)
{
    Change(w, newW);
    Change(h, newH);
}

void CachedRect::CreatePrimitive()
{
    // Only zero is turned away here; a negative size is passed on to CSurface.
    if (w == 0 || h == 0) {
        return;
    }
    primitive = CSurface::GL_CreateRectPrimitive(float(x), float(y), float(w), float(h), kPrimitiveWhite);
}

/*----------------------------- CachedRectOutline -----------------------------*/

CachedRectOutline::CachedRectOutline(int thickness) : thickness(thickness) {}

CachedRectOutline::CachedRectOutline(int x, int y, int w, int h, int thickness)
    : x(x), y(y), w(w), h(h), thickness(thickness)
{
}

CachedRectOutline::CachedRectOutline(const CachedRectOutline &other)
    : CachedPrimitive(other), x(other.x), y(other.y), w(other.w), h(other.h),
      thickness(other.thickness)
{
}

CachedRectOutline &CachedRectOutline::operator=(const CachedRectOutline &other)
{
    CachedPrimitive::operator=(other);
    x = other.x;
    y = other.y;
    w = other.w;
    h = other.h;
    thickness = other.thickness;
    return *this;
}

void CachedRectOutline::SetPosition(int newX, int newY)
{
    Change(x, newX);
    Change(y, newY);
}

void CachedRectOutline::SetSize(int newW, int newH)
{
    Change(w, newW);
    Change(h, newH);
}

void CachedRectOutline::SetThickness(int newThickness)
{
    Change(thickness, newThickness);
}

void CachedRectOutline::CreatePrimitive()
{
    // Thickness defaults to 0, so a default outline draws nothing until it has both a size and a
    // positive thickness.
    if (w == 0 || h == 0 || thickness <= 0) {
        return;
    }
    primitive = CSurface::GL_CreateRectOutlinePrimitive(x, y, w, h, kPrimitiveWhite, float(thickness));
}
