#include <quarn/dtrig.h>

#include <cmath>

namespace {

// sin(k * 15 degrees), k = 0 ... 23, as the nearest floats.
const float dsinf_table[24] = {
     0.0f,          0.258819044f,  0.5f,          0.707106769f,
     0.866025388f,  0.965925813f,  1.0f,          0.965925813f,
     0.866025388f,  0.707106769f,  0.5f,          0.258819044f,
     0.0f,         -0.258819044f, -0.5f,         -0.707106769f,
    -0.866025388f, -0.965925813f, -1.0f,         -0.965925813f,
    -0.866025388f, -0.707106769f, -0.5f,         -0.258819044f,
};

// tan(k * 15 degrees), k = 0 ... 11; tan 90 is taken as +infinity.
const float dtanf_table[12] = {
     0.0f,          0.267949194f,  0.577350259f,  1.0f,
     1.73205078f,   3.73205090f,   INFINITY,     -3.73205090f,
    -1.73205078f,  -1.0f,         -0.577350259f, -0.267949194f,
};

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.2957764f;

// When angle is a whole multiple of 15 degrees, stores (angle / 15) mod
// period, made non-negative, and answers true.  The remainder is taken in
// float so that angles far beyond the int range still land on the table;
// infinities are no multiple of anything and go to the library.
bool table_index(float angle, int period, int *index_ret)
{
    if (!std::isfinite(angle)) {
        return false;
    }
    const float q = std::round(angle / 15.0f);
    if (q * 15.0f != angle) {
        return false;
    }
    int k = static_cast<int>(std::fmod(q, static_cast<float>(period)));
    if (k < 0) {
        k += period;
    }
    *index_ret = k;
    return true;
}

// The sines of 0, 15, ... 90 degrees, largest first, matched exactly by the
// inverse functions.
const float exact_sines[7] = {
    dsinf_table[6], dsinf_table[5], dsinf_table[4], dsinf_table[3],
    dsinf_table[2], dsinf_table[1], dsinf_table[0],
};

}  // namespace

float dsinf(float angle)
{
    int k;
    if (table_index(angle, 24, &k)) {
        return dsinf_table[k];
    }
    return std::sin(angle * DEG_TO_RAD);
}

float dcosf(float angle)
{
    int k;
    if (table_index(angle, 24, &k)) {
        return dsinf_table[(k + 6) % 24];
    }
    return std::cos(angle * DEG_TO_RAD);
}

float dtanf(float angle)
{
    int k;
    if (table_index(angle, 12, &k)) {
        return dtanf_table[k];
    }
    return std::tan(angle * DEG_TO_RAD);
}

void dsincosf(float angle, float *sin_ret, float *cos_ret)
{
    int k;
    if (table_index(angle, 24, &k)) {
        *sin_ret = dsinf_table[k];
        *cos_ret = dsinf_table[(k + 6) % 24];
        return;
    }
    const float s = std::sin(angle * DEG_TO_RAD);
    float c = std::sqrt(1.0f - s * s);
    // The square root loses the cosine's sign; recover it from the quadrant.
    const float whole_degrees = std::floor(std::fmod(std::fabs(angle), 360.0f));
    if (whole_degrees >= 90.0f && whole_degrees <= 269.0f) {
        c = -c;
    }
    *sin_ret = s;
    *cos_ret = c;
}

float dasinf(float x)
{
    for (int i = 0; i < 7; i++) {
        if (x == exact_sines[i]) {
            return 90.0f - 15.0f * static_cast<float>(i);
        }
    }
    for (int i = 5; i >= 0; i--) {
        if (x == -exact_sines[i]) {
            return -90.0f + 15.0f * static_cast<float>(i);
        }
    }
    return std::asin(x) * RAD_TO_DEG;
}

float dacosf(float x)
{
    for (int i = 0; i < 7; i++) {
        if (x == exact_sines[i]) {
            return 15.0f * static_cast<float>(i);
        }
    }
    for (int i = 5; i >= 0; i--) {
        if (x == -exact_sines[i]) {
            return 180.0f - 15.0f * static_cast<float>(i);
        }
    }
    return std::acos(x) * RAD_TO_DEG;
}

float datan2f(float y, float x)
{
    if (y == 0.0f) {
        return x < 0.0f ? 180.0f : 0.0f;
    }
    if (x == 0.0f) {
        return y < 0.0f ? -90.0f : 90.0f;
    }
    if (y == x) {
        return x < 0.0f ? -135.0f : 45.0f;
    }
    if (y == -x) {
        return x < 0.0f ? 135.0f : -45.0f;
    }
    return std::atan2(y, x) * RAD_TO_DEG;
}
