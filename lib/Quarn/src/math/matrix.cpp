/*
 * Multiplies, inverts and rotates 4x4 matrices and takes their determinant. Each operation copies
 * its matrix operands into local arrays, and those that write a matrix finish the whole result
 * before touching dest. The determinant and the inverse are built from the same cofactors, and the
 * rotation gets its sine and cosine from the degree-based trigonometry.
 */
#include <quarn/matrix.h>

#include <quarn/dtrig.h>

#include <cmath>
#include <cstring>

namespace {

// Matrices are handled as plain row-major arrays; copying the source in
// first is also what makes dest == src safe.
struct Mat {
    float m[4][4];
};

// The raw copy relies on Matrix4f holding its 16 floats contiguously, row by row.
Mat load(const Matrix4f *src)
{
    Mat a;
    std::memcpy(a.m, src, sizeof(a.m));
    return a;
}

void store(Matrix4f *dest, const Mat &a)
{
    std::memcpy(dest, a.m, sizeof(a.m));
}

// Determinant of the 3x3 matrix left when row r and column c are removed.
float minor3(const Mat &a, int r, int c)
{
    int rows[3], cols[3];
    for (int i = 0, n = 0; i < 4; i++) {
        if (i != r) {
            rows[n++] = i;
        }
    }
    for (int i = 0, n = 0; i < 4; i++) {
        if (i != c) {
            cols[n++] = i;
        }
    }
    const auto e = [&](int i, int j) { return a.m[rows[i]][cols[j]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1))
         - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0))
         + e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

float cofactor(const Mat &a, int r, int c)
{
    const float minor = minor3(a, r, c);
    return ((r + c) & 1) ? -minor : minor;
}

}  // namespace

Matrix4f *mat4_mul(Matrix4f *dest, const Matrix4f *src1, const Matrix4f *src2)
{
    const Mat a = load(src1);
    const Mat b = load(src2);
    Mat d;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            d.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j]
                      + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    store(dest, d);
    return dest;
}

float mat4_det(const Matrix4f *src)
{
    const Mat a = load(src);
    float det = 0;
    for (int j = 0; j < 4; j++) {
        det += a.m[0][j] * cofactor(a, 0, j);
    }
    return det;
}

// The inverse is the transposed cofactor matrix over the determinant, hence d.m[j][i] below. For a
// diagonal of 2, 2, 2, 1 the determinant is 8 and cofactor (0, 0) is 4, giving 0.5. A zero
// determinant returns 0 and leaves dest untouched.
float mat4_inv(Matrix4f *dest, const Matrix4f *src)
{
    const float det = mat4_det(src);
    if (det == 0) {
        return 0;
    }
    const Mat a = load(src);
    Mat d;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            d.m[j][i] = cofactor(a, i, j) / det;
        }
    }
    store(dest, d);
    return det;
}

void mat4_rotate(Matrix4f *dest, const Matrix4f *src, const Vector3f *axis, float angle)
{
    float x = axis->x, y = axis->y, z = axis->z;
    const float len2 = x * x + y * y + z * z;
    if (len2 > 0) {
        const float len = std::sqrt(len2);
        x /= len;
        y /= len;
        z /= len;
    } else {
        // A zero-length axis has no direction; dividing by its length would give NaN.
        x = y = z = 0;
    }

    float s, c;
    dsincosf(angle, &s, &c);
    const float t = 1 - c;

    // Axis-angle rotation, multiplied onto src from the left. About z by 90 degrees, s = 1 and c =
    // 0, so new row 0 is minus old row 1 and new row 1 is old row 0.
    const float r[3][3] = {
        {x * x * t + c,     x * y * t - z * s, x * z * t + y * s},
        {x * y * t + z * s, y * y * t + c,     y * z * t - x * s},
        {x * z * t - y * s, y * z * t + x * s, z * z * t + c},
    };

    const Mat a = load(src);
    Mat d;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            d.m[i][j] = r[i][0] * a.m[0][j] + r[i][1] * a.m[1][j] + r[i][2] * a.m[2][j];
        }
    }
    // The rotation's fourth row would be 0, 0, 0, 1, so this row passes through unchanged.
    for (int j = 0; j < 4; j++) {
        d.m[3][j] = a.m[3][j];
    }
    store(dest, d);
}
