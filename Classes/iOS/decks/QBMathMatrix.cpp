/*
 * Builds, composes and applies 4 × 4 float matrices. The factories list their entries row by row,
 * as on paper, and initWithValues alone turns that order into the column-first storage that the
 * products and accessors read. Angles arrive in degrees and become radians just before the sine
 * and cosine. Vectors are columns on the right of a matrix, so in a product the right-hand factor
 * acts on them first.
 */
#include "Classes/iOS/decks/QBMathMatrix.h"

#include "Classes/iOS/decks/QBMathUtilities.h"

#include <cmath>

namespace {

bool validIndex(int index) noexcept
{
    return index >= 0 && index < 4;
}

float radians(float degrees) noexcept
{
    // The conversion runs in double and is then narrowed, so cos of 90 degrees comes out near
    // -4.4e-8, not 0; compare rotated values with a tolerance.
    return static_cast<float>(QBMathUtilities::angleInDegToRad(degrees));
}

}  // namespace

QBMathMatrix QBMathMatrix::initWidthIdentity() noexcept
{
    return initWithValues(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

QBMathMatrix QBMathMatrix::initWithValues(float v11, float v12, float v13, float v14, float v21, float v22, float v23,
                                          float v24, float v31, float v32, float v33, float v34, float v41, float v42,
                                          float v43, float v44) noexcept
{
    QBMathMatrix matrix;
    const float rows[4][4] = {{v11, v12, v13, v14}, {v21, v22, v23, v24}, {v31, v32, v33, v34}, {v41, v42, v43, v44}};
    // The indexes swap here: v14, in row 1 and column 4, lands in m_values[3][0].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) matrix.m_values[column][row] = rows[row][column];
    return matrix;
}

QBMathMatrix QBMathMatrix::initXRotationMatrix(float degrees) noexcept
{
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return initWithValues(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

QBMathMatrix QBMathMatrix::initYRotationMatrix(float degrees) noexcept
{
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    // The sine signs are mirrored against the X and Z matrices because a positive turn about y
    // carries z towards x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
    return initWithValues(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

QBMathMatrix QBMathMatrix::initZRotationMatrix(float degrees) noexcept
{
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return initWithValues(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

QBMathMatrix QBMathMatrix::initRotationMatrixWithXRotYRotZRot(float x, float y, float z) noexcept
{
    QBMathMatrix matrix = initXRotationMatrix(x);
    // Each factor is multiplied on the right, so a vector is turned about z first, then y, then x;
    // swapping the calls gives another rotation.
    matrix.multiplyWithMatrix(initYRotationMatrix(y));
    matrix.multiplyWithMatrix(initZRotationMatrix(z));
    return matrix;
}

QBMathMatrix QBMathMatrix::initTranslationMatrixWithXTransYTransZTrans(float x, float y, float z) noexcept
{
    return initWithValues(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

QBMathMatrix QBMathMatrix::initViewMatrixWithViewPosLookAtPosUpVector(const QBMathVector& viewPosition,
                                                                      const QBMathVector& lookAt,
                                                                      const QBMathVector& up) noexcept
{
    const QBMathVector s(viewPosition.X() - lookAt.X(), viewPosition.Y() - lookAt.Y(), viewPosition.Z() - lookAt.Z());
    QBMathVector upUnit = up;
    upUnit.normalizeVector();
    const QBMathVector first = QBMathVector::computeCrossProductOfVector1Vector2(upUnit, s);
    QBMathVector sUnit = s;
    sUnit.normalizeVector();
    const QBMathVector second = QBMathVector::computeCrossProductOfVector1Vector2(sUnit, first);
    const QBMathVector position(viewPosition.X(), viewPosition.Y(), viewPosition.Z());
    // The dot product sums four components, so both operands are rebuilt with w = 0. Subtracting
    // these products in the fourth column sends the view position itself to the origin.
    const auto dot = [&position](const QBMathVector& row) {
        return QBMathVector::compute3DDotProductOfVector1Vector2(position, QBMathVector(row.X(), row.Y(), row.Z()));
    };
    return initWithValues(first.X(), first.Y(), first.Z(), -dot(first), second.X(), second.Y(), second.Z(), -dot(second),
                          s.X(), s.Y(), s.Z(), -dot(s), 0, 0, 0, 1);
}

QBMathMatrix QBMathMatrix::initProjectionMatrixWithFOVAspectZNearZFar(float fovDegrees, float aspect, float zNear,
                                                                       float zFar) noexcept
{
    // With 90 degrees, zNear 1 and aspect 2, top is 1 and right is 2, giving factors of 0.5 for x
    // and 1 for y.
    const float top = zNear * std::tan(radians(fovDegrees) / 2.0f);
    const float right = top * aspect;
    // The last row puts -z into w. After division by w, z = -zNear becomes -1 and z = -zFar
    // becomes 1, so the two distances must differ.
    return initWithValues(zNear / right, 0, 0, 0, 0, zNear / top, 0, 0, 0, 0, -(zFar + zNear) / (zFar - zNear),
                          -2.0f * zFar * zNear / (zFar - zNear), 0, 0, -1, 0);
}

void QBMathMatrix::multiplyWithMatrix(const QBMathMatrix& other) noexcept
{
    // The sums go into a separate matrix because every entry of this one is still being read; it
    // also lets `other` be this same matrix.
    QBMathMatrix product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m_values[k][row] * other.m_values[column][k];
            product.m_values[column][row] = sum;
        }
    *this = product;
}

QBMathVector QBMathMatrix::multiplyMatrixVector(const QBMathVector& vector) const noexcept
{
    QBMathVector result;
    for (int row = 0; row < 4; ++row) {
        float sum = 0.0f;
        // Index 3 is w, so a translation shifts a vector with w = 1 and leaves one with w = 0
        // where it is.
        for (int column = 0; column < 4; ++column) sum += m_values[column][row] * vector.valueAtIndex(column);
        result.setValueAtIndex(sum, row);
    }
    return result;
}

float QBMathMatrix::getValueAtColumnRow(int column, int row) const noexcept
{
    return validIndex(column) && validIndex(row) ? m_values[column][row] : 0.0f;
}

void QBMathMatrix::setValueAtColumnAtRow(float value, int column, int row) noexcept
{
    if (validIndex(column) && validIndex(row)) m_values[column][row] = value;
}
