// labels: unit
#include <quarn/matrix.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace matrix_test {

namespace {

// Checks 4x4 matrix multiplication, determinant, inverse and rotation against hand-worked results
// and algebraic identities. Matrices are built from and read back as sixteen floats in row order,
// so the other tests lean on the layout that the first one confirms. Comparisons are exact where
// the arithmetic is, and take a tolerance where rounding enters. A, B and AB are shared operands
// and results; A is singular, so it also serves as the matrix that has no inverse.
Matrix4f make(const float (&v)[16])
{
    Matrix4f m;
    std::memcpy(&m, v, sizeof(m));
    return m;
}

// Copying the fields to an array lets loops address them by number: row 2, column 1 is v[9].
float at(const Matrix4f &m, int row, int col)
{
    float v[16];
    std::memcpy(v, &m, sizeof(v));
    return v[row * 4 + col];
}

void expect_matrix_eq(const Matrix4f &actual, const Matrix4f &expect, const char *what)
{
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            EXPECT_EQ(at(actual, i, j), at(expect, i, j)) << what << " at row " << i << " column " << j;
        }
    }
}

void expect_matrix_near(const Matrix4f &actual, const Matrix4f &expect, float tolerance, const char *what)
{
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            EXPECT_NEAR(at(actual, i, j), at(expect, i, j), tolerance)
                << what << " at row " << i << " column " << j;
        }
    }
}

// The operands do not commute, so a reversed product is caught: B x A would start with 2 * 1 + 13
// = 15 instead of 6.
const Matrix4f A = make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
const Matrix4f B = make({2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, 0, 1, 0, 0, 1});
// A x B worked out by hand: row i is (2a0 + a3, a1, 3a2, a0 + a3).
const Matrix4f AB = make({6, 2, 9, 5, 18, 6, 21, 13, 30, 10, 33, 21, 42, 14, 45, 29});

TEST(Matrix, FieldsAreStoredRowByRow)
{
    const Matrix4f m = make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(m._12, 2);
    EXPECT_EQ(m._21, 5);
    EXPECT_EQ(m._34, 12);
    EXPECT_EQ(m._43, 15);
    expect_matrix_eq(mat4_identity, make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), "identity");
}

TEST(Matrix, MultiplyIsTheRowMajorProduct)
{
    Matrix4f d;
    EXPECT_EQ(mat4_mul(&d, &A, &B), &d);
    expect_matrix_eq(d, AB, "A x B");

    mat4_mul(&d, &A, &mat4_identity);
    expect_matrix_eq(d, A, "A x I");
    mat4_mul(&d, &mat4_identity, &A);
    expect_matrix_eq(d, A, "I x A");
}

TEST(Matrix, MultiplyAppliesTheFirstTransformFirst)
{
    // Translate by (1, 2, 3), then scale by 2: the translation doubles too.
    const Matrix4f translate = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    // Row four of the translation, (1, 2, 3, 1), times the scale gives (2, 4, 6, 1). With the
    // operands swapped it would stay (1, 2, 3, 1).
    const Matrix4f scale = make({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    Matrix4f d;
    mat4_mul(&d, &translate, &scale);
    EXPECT_EQ(d._41, 2);
    EXPECT_EQ(d._42, 4);
    EXPECT_EQ(d._43, 6);
    EXPECT_EQ(d._44, 1);
}

TEST(Matrix, MultiplyIntoAnOperand)
{
    // Writing results straight into dest would spoil operands still in use: once the first element
    // is 6, the last one in that row would come out as 6 + 4 = 10 instead of 1 + 4 = 5.
    Matrix4f m = A;
    EXPECT_EQ(mat4_mul(&m, &m, &B), &m);
    expect_matrix_eq(m, AB, "dest is src1");

    m = B;
    mat4_mul(&m, &A, &m);
    expect_matrix_eq(m, AB, "dest is src2");

    // The reference square is built with a separate dest, so aliasing cannot affect it.
    Matrix4f squared;
    mat4_mul(&squared, &A, &A);
    m = A;
    mat4_mul(&m, &m, &m);
    expect_matrix_eq(m, squared, "dest is both sources");
}

TEST(Matrix, Determinant)
{
    struct Case {
        const char *name;
        Matrix4f m;
        float det;
    } cases[] = {
        {"identity", mat4_identity, 1},
        {"lower triangular", make({2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1}), 36},
        {"two rows swapped", make({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), -1},
        // (1*4 - 2*3) * (5*8 - 6*7)
        {"block diagonal", make({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0, 7, 8}), 4},
        {"general", make({2, -1, 0, 3, 1, 4, 2, -2, 0, 5, -3, 1, 6, 0, 1, 2}), 234},
        {"dependent rows", A, 0},
        {"zero column", make({1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11, 12, 13, 0, 15, 16}), 0},
    };
    // Floats hold these small integers and their products exactly, so no tolerance is needed. A
    // gives 0 because its rows differ by the same step, (4, 4, 4, 4).
    for (const Case &c : cases) {
        EXPECT_EQ(mat4_det(&c.m), c.det) << c.name;
    }
}

TEST(Matrix, InverseOfABlockMatrix)
{
    const Matrix4f m = make({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0, 7, 8});
    // [[1,2],[3,4]]^-1 = [[-2,1],[1.5,-0.5]], [[5,6],[7,8]]^-1 = [[-4,3],[3.5,-2.5]].
    const Matrix4f expect = make({-2, 1, 0, 0, 1.5f, -0.5f, 0, 0, 0, 0, -4, 3, 0, 0, 3.5f, -2.5f});
    Matrix4f inv;
    // The return value is the determinant, (-2) * (-2) = 4, while the inverse goes to dest.
    EXPECT_EQ(mat4_inv(&inv, &m), 4);
    expect_matrix_near(inv, expect, 1e-6f, "inverse");

    Matrix4f same = m;
    EXPECT_EQ(mat4_inv(&same, &same), 4);
    expect_matrix_near(same, expect, 1e-6f, "inverse in place");
}

TEST(Matrix, ProductWithTheInverseIsTheIdentity)
{
    Matrix4f rigid;
    const Vector3f axis = {1, 2, 3};
    // The rotation comes first because it fills the uninitialised matrix; the translation is then
    // put in row four, which leaves the determinant at 1.
    mat4_rotate(&rigid, &mat4_identity, &axis, 37);
    rigid._41 = 10;
    rigid._42 = -4;
    rigid._43 = 2.5f;

    const Matrix4f cases[] = {
        make({2, -1, 0, 3, 1, 4, 2, -2, 0, 5, -3, 1, 6, 0, 1, 2}),
        make({2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1}),
        rigid,
    };
    for (const Matrix4f &m : cases) {
        Matrix4f inv, product;
        EXPECT_NE(mat4_inv(&inv, &m), 0);
        // Both orders are multiplied out, since a true inverse must cancel from either side.
        mat4_mul(&product, &m, &inv);
        expect_matrix_near(product, mat4_identity, 1e-5f, "M x M^-1");
        mat4_mul(&product, &inv, &m);
        expect_matrix_near(product, mat4_identity, 1e-5f, "M^-1 x M");
    }
    Matrix4f inv;
    EXPECT_NEAR(mat4_inv(&inv, &rigid), 1, 1e-5f);
}

TEST(Matrix, SingularInverseLeavesDestAlone)
{
    // dest starts with known contents, so even a partial write before the singular case is noticed
    // would show.
    Matrix4f dest = B;
    EXPECT_EQ(mat4_inv(&dest, &A), 0);
    expect_matrix_eq(dest, B, "untouched dest");

    const Matrix4f zero = {};
    EXPECT_EQ(mat4_inv(&dest, &zero), 0);
    expect_matrix_eq(dest, B, "untouched dest");
}

TEST(Matrix, QuarterTurnsAboutTheAxesArePermutations)
{
    struct Case {
        const char *name;
        Vector3f axis;
        Matrix4f expect;
    } cases[] = {
        {"x", {1, 0, 0}, make({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1})},
        {"y", {0, 1, 0}, make({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1})},
        {"z", {0, 0, 1}, make({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"unnormalised z", {0, 0, 5}, make({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"-z", {0, 0, -1}, make({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    // At 90 degrees the sine is 1 and the cosine 0, so the results are exact. The axis (0, 0, 5)
    // must act like (0, 0, 1), so length does not matter, and reversing the axis gives the
    // transpose.
    for (const Case &c : cases) {
        Matrix4f d;
        mat4_rotate(&d, &mat4_identity, &c.axis, 90);
        expect_matrix_eq(d, c.expect, c.name);
    }
}

TEST(Matrix, RotationMultipliesFromTheLeftAndKeepsRowFour)
{
    const Vector3f z = {0, 0, 1};
    // R rows are (0,-1,0), (1,0,0), (0,0,1): R x A takes -row 2, row 1, row 3.
    const Matrix4f expect = make({-5, -6, -7, -8, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix4f d;
    mat4_rotate(&d, &A, &z, 90);
    expect_matrix_eq(d, expect, "R x A");

    // In place, row 1 becomes -row 2 while row 2 still needs the old row 1; reading the
    // overwritten row would give -5 where 1 is expected.
    d = A;
    mat4_rotate(&d, &d, &z, 90);
    expect_matrix_eq(d, expect, "R x A in place");

    mat4_rotate(&d, &A, &z, -270);
    expect_matrix_eq(d, expect, "R x A, -270 degrees");
}

TEST(Matrix, ZeroAxisScalesTheFirstThreeRowsByTheCosine)
{
    // A zero axis has no length to normalise by, and the result must still be finite: the rotation
    // part shrinks to 0.5 on the diagonal, so 12 becomes 6 while row four keeps 13 to 16.
    const Vector3f zero = {0, 0, 0};
    Matrix4f d;
    mat4_rotate(&d, &A, &zero, 60);
    expect_matrix_eq(d, make({0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 13, 14, 15, 16}),
                     "cos 60 scaling");
}

TEST(Matrix, GeneralRotationIsOrthonormalAndFixesItsAxis)
{
    const Vector3f axis = {1, 1, 1};
    Matrix4f r;
    mat4_rotate(&r, &mat4_identity, &axis, 30);
    float t[16];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            t[i * 4 + j] = at(r, j, i);
        }
    }
    // R x R^T is the identity only if the rows are perpendicular unit vectors; a determinant of 1,
    // not -1, then rules out a reflection.
    const Matrix4f transposed = make(t);
    Matrix4f product;
    mat4_mul(&product, &r, &transposed);
    expect_matrix_near(product, mat4_identity, 1e-6f, "R x R^T");
    EXPECT_NEAR(mat4_det(&r), 1, 1e-6f);
    // Each row of R dotted with the axis gives the axis back.
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(at(r, i, 0) + at(r, i, 1) + at(r, i, 2), 1, 1e-6f) << "row " << i;
    }
}

}  // namespace

}  // namespace matrix_test
