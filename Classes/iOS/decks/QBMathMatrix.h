#pragma once
#include "Classes/iOS/decks/QBMathVector.h"

#include <array>

/// A 4 × 4 matrix of floats for 3D graphics, stored by column (`m_values[column][row]`), with
/// the usual rotations, translation, view and projection matrices. Angles are degrees; a
/// positive rotation turns counter-clockwise. Nothing in the program draws with it yet. A
/// plain value type; any thread.
class QBMathMatrix {
public:
    /// The zero matrix.
    QBMathMatrix() = default;
    static QBMathMatrix initWidthIdentity() noexcept;
    /// Sixteen values given row by row (v11 is row 1, column 1).
    static QBMathMatrix initWithValues(float v11, float v12, float v13, float v14, float v21, float v22, float v23,
                                       float v24, float v31, float v32, float v33, float v34, float v41, float v42,
                                       float v43, float v44) noexcept;
    static QBMathMatrix initXRotationMatrix(float degrees) noexcept;
    static QBMathMatrix initYRotationMatrix(float degrees) noexcept;
    static QBMathMatrix initZRotationMatrix(float degrees) noexcept;
    /// X rotation × Y rotation × Z rotation.
    static QBMathMatrix initRotationMatrixWithXRotYRotZRot(float x, float y, float z) noexcept;
    /// The translation in the fourth column.
    static QBMathMatrix initTranslationMatrixWithXTransYTransZTrans(float x, float y, float z) noexcept;
    /// Rows: normalised up × s, normalised s × that row, and s = view position − look-at
    /// position (not normalised); fourth column minus the view position's dot products with
    /// the three rows.
    static QBMathMatrix initViewMatrixWithViewPosLookAtPosUpVector(const QBMathVector& viewPosition,
                                                                   const QBMathVector& lookAt, const QBMathVector& up) noexcept;
    /// The symmetric perspective matrix: top = zNear × tan(fov / 2), right = top × aspect.
    static QBMathMatrix initProjectionMatrixWithFOVAspectZNearZFar(float fovDegrees, float aspect, float zNear,
                                                                    float zFar) noexcept;

    /// self = self × other.
    void multiplyWithMatrix(const QBMathMatrix& other) noexcept;
    /// self × vector.
    QBMathVector multiplyMatrixVector(const QBMathVector& vector) const noexcept;
    /// Columns and rows 0 to 3; others give 0.
    float getValueAtColumnRow(int column, int row) const noexcept;
    /// Others are ignored.
    void setValueAtColumnAtRow(float value, int column, int row) noexcept;
    QBMathMatrix clone() const noexcept { return *this; }

    friend bool operator==(const QBMathMatrix&, const QBMathMatrix&) = default;

private:
    std::array<std::array<float, 4>, 4> m_values{};
};
