#pragma once

// 4x4 matrix operations.  In all of them dest may be the same matrix as any
// source: every source element is read before dest is written.

#include <quarn/vector.h>

// dest = src1 x src2 (the transform of src1 applies first); answers dest.
Matrix4f *mat4_mul(Matrix4f *dest, const Matrix4f *src1, const Matrix4f *src2);

float mat4_det(const Matrix4f *src);

// Answers the determinant of src.  When it is nonzero dest receives the
// inverse; when it is exactly zero dest is left as it was.
float mat4_inv(Matrix4f *dest, const Matrix4f *src);

// dest = R x src, R the rotation by angle degrees about axis (normalised
// here).  A zero axis leaves R as cos(angle) on the first three diagonal
// elements.
void mat4_rotate(Matrix4f *dest, const Matrix4f *src, const Vector3f *axis, float angle);
