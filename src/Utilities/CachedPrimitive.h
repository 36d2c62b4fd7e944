#pragma once

// Retained drawables: each holds one primitive, built at its first draw and
// kept until one of its settings changes, so that a frame costs one engine
// draw call per drawable.  Copies never share a primitive: each object
// destroys exactly the one it built.

#include <string>

#include "Utilities/DrawTypes.h"

class CachedPrimitive {
public:
    CachedPrimitive() = default;
    CachedPrimitive(const CachedPrimitive &other);
    CachedPrimitive &operator=(const CachedPrimitive &other);

    virtual void CreatePrimitive() {}
    virtual ~CachedPrimitive();

    // Builds the primitive when there is none, then draws it in the colour
    // under the current tint; nothing when it cannot be built.
    void OnRender(const GL_Color &color);

    GL_Primitive *primitive = nullptr;

protected:
    void DropPrimitive();
};

// An image, or a part of it, scaled, turned about its centre or mirrored.
class CachedImage : public CachedPrimitive {
public:
    enum Centered { CENTERED = 0 };

    CachedImage() = default;
    CachedImage(const std::string &imageName, int x, int y);
    // Looked up at once and centred on the origin.
    CachedImage(const std::string &imageName, Centered centered);
    CachedImage(GL_Texture *texture, int x, int y);
    CachedImage(GL_Texture *texture, Centered centered);
    CachedImage(const CachedImage &other);
    CachedImage &operator=(const CachedImage &other);

    void SetImage(const std::string &name);
    void SetImage(GL_Texture *texture);
    void SetPosition(int x, int y);
    void SetScale(float wScale, float hScale);
    // Fractions of the image's width and height.
    void SetPartial(float x_start, float y_start, float x_size, float y_size);
    void SetRotation(float rotation);
    void SetMirrored(bool mirrored);
    void CreatePrimitive() override;
    void Clear();
    bool IsEmpty() const;

    std::string imageName;  // still to be looked up under "img/"
    GL_Texture *texture = nullptr;
    int x = 0;
    int y = 0;
    float wScale = 1.0f;
    float hScale = 1.0f;
    float x_start = 0.0f;
    float y_start = 0.0f;
    float x_size = 1.0f;
    float y_size = 1.0f;
    float rotation = 0.0f;
    bool mirrored = false;

private:
    void CopySettings(const CachedImage &other);
};

// A filled rectangle.
class CachedRect : public CachedPrimitive {
public:
    CachedRect() = default;
    CachedRect(int x, int y, int w, int h);
    CachedRect(const CachedRect &other);
    CachedRect &operator=(const CachedRect &other);

    void SetPosition(int x, int y);
    void SetSize(int w, int h);
    void CreatePrimitive() override;

    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A rectangle outline drawn inside the rectangle.
class CachedRectOutline : public CachedPrimitive {
public:
    CachedRectOutline() = default;
    explicit CachedRectOutline(int thickness);
    CachedRectOutline(int x, int y, int w, int h, int thickness);
    CachedRectOutline(const CachedRectOutline &other);
    CachedRectOutline &operator=(const CachedRectOutline &other);

    void SetPosition(int x, int y);
    void SetSize(int w, int h);
    void SetThickness(int thickness);
    void CreatePrimitive() override;

    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int thickness = 0;
};
