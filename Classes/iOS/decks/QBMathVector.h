#pragma once
#include "Platform/UI/Point.h"

/// A vector of four floats for 3D graphics, with the usual operations on vectors and on plane
/// points. Nothing in the program draws with it yet. A plain value type; any thread.
class QBMathVector {
public:
    QBMathVector() = default;
    QBMathVector(float x, float y, float z, float w) : m_x(x), m_y(y), m_z(z), m_w(w) {}
    /// w = 0.
    QBMathVector(float x, float y, float z) : m_x(x), m_y(y), m_z(z) {}

    float X() const noexcept { return m_x; }
    float Y() const noexcept { return m_y; }
    float Z() const noexcept { return m_z; }
    float W() const noexcept { return m_w; }
    /// Components 0 to 3; any other index gives 0.
    float valueAtIndex(int index) const noexcept;
    /// Other indexes are ignored.
    void setValueAtIndex(float value, int index) noexcept;
    /// (x, y).
    platform::Point get2DRep() const noexcept { return {m_x, m_y}; }

    /// x, y and z divided by their length when it is above 0; w unchanged.
    void normalizeVector() noexcept;
    /// x, y and z divided by w when w is not 0.
    void computePerspectiveDivision() noexcept;
    /// All four components.
    void multiplyByScalar(float factor) noexcept;

    static QBMathVector computeAdditionOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept;
    static QBMathVector computeSubstractOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept;
    static QBMathVector computeComponentMultiplicationOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept;
    /// Of x, y and z; w = 0.
    static QBMathVector computeCrossProductOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept;
    /// Both sum the products of all four components.
    static float computeDotProductOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept;
    static float compute3DDotProductOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept;
    /// Over x, y and z.
    static float compute3DDistanceOfPoint1ToPoint2(const QBMathVector& a, const QBMathVector& b) noexcept;
    /// From `point` to the line through `from` and `to`.
    static float compute3DDistanceOfPointToLineFromPointTo(const QBMathVector& point, const QBMathVector& from,
                                                           const QBMathVector& to) noexcept;

    static float compute2DDistanceOfPointToPoint(platform::Point a, platform::Point b) noexcept;
    static float compute2DEuclideanDistanceOfPoint1Point2(platform::Point a, platform::Point b) noexcept;
    static float compute2DDotProductOfPointAndP2(platform::Point a, platform::Point b) noexcept;
    /// Unchanged at length 0.
    static platform::Point normalize2DPoint(platform::Point point) noexcept;
    static platform::Point multiplyPointByScalar(platform::Point point, float factor) noexcept;
    /// -1, 0 or 1 by the sign of the cross product of (to − from) and (point − from).
    static int computeSideOf2DPointRelativeToLineFromPointToPoint(platform::Point point, platform::Point from,
                                                                  platform::Point to) noexcept;
    /// Where the lines through the two pairs of points cross; parallel lines give a point that
    /// is not finite.
    static platform::Point computeIntersectionOfLine1FromToToLine2FromTo(platform::Point a1, platform::Point a2,
                                                                        platform::Point b1, platform::Point b2) noexcept;
    /// The angle of `point` around `center` in degrees, 0 to below 360, in float.
    static float convertPointToAngleInDegreesRelativeToCenter(platform::Point point, platform::Point center) noexcept;

    friend bool operator==(const QBMathVector&, const QBMathVector&) = default;

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_w = 0.0f;
};
