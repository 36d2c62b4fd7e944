#pragma once

// Small vector and matrix types shared by the engine and the game.  Points
// are row vectors transformed as v' = v x M, so a translation lives in the
// fourth row (_41, _42, _43).

struct Vector2f {
    float x, y;
};

struct Vector3f {
    float x, y, z;
};

// As a colour: x, y, z, w are red, green, blue, alpha.
struct Vector4f {
    float x, y, z, w;
};

// Sixteen floats stored row by row; in _RC, R is the row and C the column.
struct Matrix4f {
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;
};

static_assert(sizeof(Matrix4f) == 16 * sizeof(float), "Matrix4f must be 16 packed floats");

inline constexpr Matrix4f mat4_identity = {
    1, 0, 0, 0,
    0, 1, 0, 0,
    0, 0, 1, 0,
    0, 0, 0, 1,
};
