/*
 * Checks the angle, circle, vector and matrix helpers against values worked out by hand. One table
 * of directions runs through both angle functions; the other tests call the helpers directly.
 * Together they fix conventions that callers depend on, such as angles in degrees, matrices read
 * by column and then row, and the answers for degenerate input like a zero vector or parallel
 * lines.
 */
#include "Classes/iOS/decks/QBMathUtilities.h"

#include "Classes/iOS/decks/QBMathMatrix.h"
#include "Classes/iOS/decks/QBMathQuad.h"
#include "Classes/iOS/decks/QBMathVector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mathutilitiestests {

struct AngleCase {
    // An offset from the centre; the test adds the centre to it.
    platform::Point point;
    double degrees;
};

class QBMathUtilitiesAngleTest : public ::testing::TestWithParam<AngleCase> {};

// In view coordinates (y down) the angle grows clockwise on screen from the right.
TEST_P(QBMathUtilitiesAngleTest, AngleAroundTheCentre)
{
    // Kept off the origin, so that a function which ignored the centre would fail.
    const platform::Point centre{10, 20};
    const platform::Point point{centre.x + GetParam().point.x, centre.y + GetParam().point.y};
    EXPECT_NEAR(QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, centre), GetParam().degrees, 1e-9);
    EXPECT_NEAR(QBMathVector::convertPointToAngleInDegreesRelativeToCenter(point, centre), GetParam().degrees, 1e-4);
}

// Angles do not go negative, so straight up is 270 and not -90. The last case is the centre
// itself, which has no direction and answers 180.
INSTANTIATE_TEST_SUITE_P(Points, QBMathUtilitiesAngleTest,
                         ::testing::Values(AngleCase{{1, 0}, 0}, AngleCase{{0, 1}, 90}, AngleCase{{-1, 0}, 180},
                                           AngleCase{{0, -1}, 270}, AngleCase{{1, -1}, 315}, AngleCase{{1, 1}, 45},
                                           AngleCase{{-1, 1}, 135}, AngleCase{{-1, -1}, 225}, AngleCase{{0, 0}, 180}));

// The first point is exactly 5 away (9 + 16 = 25) and counts as inside; at y = 4.01 the distance
// is about 5.008.
TEST(QBMathUtilitiesTest, APointOnTheRimIsInside)
{
    EXPECT_TRUE(QBMathUtilities::isPointInCircleWithCenterAndRadius({3, 4}, {0, 0}, 5.0));
    EXPECT_FALSE(QBMathUtilities::isPointInCircleWithCenterAndRadius({3, 4.01}, {0, 0}, 5.0));
}

TEST(QBMathUtilitiesTest, APointFromAnAngleLiesThatFarAroundTheCentre)
{
    // x = 1 + 2 × cos 90° = 1 and y = 1 + 2 × sin 90° = 3, which is below the centre when y grows
    // downwards.
    const platform::Point point = QBMathUtilities::convertToPointFromAngleRadiusAndRelativeToCenter(90.0, 2.0, {1, 1});
    EXPECT_NEAR(point.x, 1.0, 1e-6);
    EXPECT_NEAR(point.y, 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(QBMathUtilities::angleInDegToRad(180.0), M_PI);
}

TEST(QBMathVectorTest, VectorOperations)
{
    QBMathVector v(3, 0, 4, 7);
    // The length is taken from x, y and z alone, the root of 9 + 16, which is 5, and w keeps its
    // 7.
    v.normalizeVector();
    EXPECT_FLOAT_EQ(v.X(), 0.6f);
    EXPECT_FLOAT_EQ(v.Z(), 0.8f);
    EXPECT_FLOAT_EQ(v.W(), 7.0f);
    EXPECT_FLOAT_EQ(v.valueAtIndex(4), 0.0f);
    const QBMathVector cross = QBMathVector::computeCrossProductOfVector1Vector2({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(cross, QBMathVector(0, 0, 1, 0));
    EXPECT_FLOAT_EQ(QBMathVector::computeDotProductOfVector1Vector2({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);
    EXPECT_FLOAT_EQ(QBMathVector::compute3DDistanceOfPointToLineFromPointTo({0, 2, 0}, {-1, 0, 0}, {5, 0, 0}), 2.0f);
    QBMathVector projected(2, 4, 6, 2);
    projected.computePerspectiveDivision();
    EXPECT_EQ(projected, QBMathVector(1, 2, 3, 2));
    EXPECT_EQ(QBMathVector::computeSideOf2DPointRelativeToLineFromPointToPoint({0, 1}, {0, 0}, {1, 0}), 1);
    EXPECT_EQ(QBMathVector::computeSideOf2DPointRelativeToLineFromPointToPoint({2, 0}, {0, 0}, {1, 0}), 0);
    // Both are treated as endless lines: x = 2 meets y = x at (2, 2), past the second one's end at
    // (1, 1).
    const platform::Point crossing = QBMathVector::computeIntersectionOfLine1FromToToLine2FromTo({2, -1}, {2, 5}, {0, 0}, {1, 1});
    EXPECT_EQ(crossing, (platform::Point{2, 2}));
    EXPECT_EQ(QBMathVector::computeIntersectionOfLine1FromToToLine2FromTo({0, 0}, {4, 2}, {0, 2}, {2, 0}), (platform::Point{4.0 / 3.0, 2.0 / 3.0}));
    // Parallel lines have no crossing and give a coordinate that is not finite, so a caller has to
    // test for that.
    EXPECT_FALSE(std::isfinite(QBMathVector::computeIntersectionOfLine1FromToToLine2FromTo({0, 0}, {1, 1}, {0, 1}, {1, 2}).x));
    EXPECT_EQ(QBMathVector::normalize2DPoint({0, 0}), (platform::Point{0, 0}));
}

TEST(QBMathMatrixTest, MatrixOperations)
{
    const QBMathMatrix identity = QBMathMatrix::initWidthIdentity();
    const QBMathVector v(1, 2, 3, 1);
    EXPECT_EQ(identity.multiplyMatrixVector(v), v);
    const QBMathVector turned = QBMathMatrix::initZRotationMatrix(90).multiplyMatrixVector({1, 0, 0, 1});
    EXPECT_NEAR(turned.X(), 0.0f, 1e-6f);
    EXPECT_NEAR(turned.Y(), 1.0f, 1e-6f);   // counter-clockwise
    EXPECT_EQ(QBMathMatrix::initTranslationMatrixWithXTransYTransZTrans(1, 2, 3).multiplyMatrixVector(v), QBMathVector(2, 4, 6, 1));
    QBMathMatrix product = QBMathMatrix::initTranslationMatrixWithXTransYTransZTrans(1, 0, 0);
    product.multiplyWithMatrix(QBMathMatrix::initTranslationMatrixWithXTransYTransZTrans(0, 5, 0));
    EXPECT_FLOAT_EQ(product.getValueAtColumnRow(3, 0), 1.0f);
    EXPECT_FLOAT_EQ(product.getValueAtColumnRow(3, 1), 5.0f);
    // Columns and rows count from 0, so column 4 lies outside the matrix and reads as 0.
    EXPECT_FLOAT_EQ(product.getValueAtColumnRow(4, 0), 0.0f);
    const QBMathMatrix rows = QBMathMatrix::initWithValues(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_FLOAT_EQ(rows.getValueAtColumnRow(1, 0), 2.0f);   // row 1, column 2
    // Half of 90 degrees has a tangent of 1, so the vertical scale is 1 and the horizontal one is
    // 1 / 2 for an aspect of 2. The -1 in column 2, row 3 turns -z into the w that perspective
    // divides by.
    const QBMathMatrix projection = QBMathMatrix::initProjectionMatrixWithFOVAspectZNearZFar(90, 2, 1, 3);
    EXPECT_NEAR(projection.getValueAtColumnRow(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(projection.getValueAtColumnRow(1, 1), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(projection.getValueAtColumnRow(2, 3), -1.0f);
    const QBMathQuad quad({0, 0}, {1, 0}, {1, 1}, {0, 1});
    EXPECT_EQ(quad.third(), (platform::Point{1, 1}));
}

}  // namespace mathutilitiestests
