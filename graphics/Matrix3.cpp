/*
 * Builds 3 x 3 transforms: the identity, the full product with a 3-vector, and Translate, Rotate
 * and Scale, each of which fills an identity factor and multiplies it on the left of the current
 * matrix, so that the latest call acts last on a point.
 */
#include "graphics/Matrix3.h"

#include <cmath>

namespace Pyxo {

Matrix3::Matrix3(bool loadIdentity)
{
    if (loadIdentity) {
        LoadIdentity();
    }
}

Matrix3& Matrix3::InitIdentity()
{
    LoadIdentity();
    return *this;
}

void Matrix3::LoadIdentity()
{
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            m[row][col] = row == col ? 1.0f : 0.0f;
        }
    }
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

void Matrix3::Translate(float tx, float ty)
{
    Matrix3 t(true);
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    *this = t * *this;
}

void Matrix3::Rotate(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix3 r(true);
    // For radians = pi / 2, c is about 0 and s is 1, so the point (1, 0) maps to about (0, -1).
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    *this = r * *this;
}

void Matrix3::Scale(float sx, float sy)
{
    Matrix3 s(true);
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    *this = s * *this;
}

} // namespace Pyxo
