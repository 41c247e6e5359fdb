/*
 * Checks the arithmetic of affine maps, rectangles and content placement against results worked
 * out by hand. The cases stand alone and share only a point comparison with a tolerance.
 * Rectangles are compared exactly, except for the one that passes through a rotation, whose sides
 * are compared to within 1e-9.
 */
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/ContentMode.h"
#include "Platform/UI/Rect.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using platform::AffineTransform;
using platform::ContentMode;
using platform::Point;
using platform::Rect;

void expectNear(Point actual, Point expected)
{
    // Turning by a rounded π leaves a tiny remainder where 0 is expected, so exact equality would
    // fail here.
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(AffineTransformTest, ConcatenationAppliesTheFirstMapFirst)
{
    // (1, 1) moves to (11, 1) and then doubles to (22, 2); the other order would give (12, 2).
    const auto moveThenDouble = AffineTransform::translation(10, 0).concat(AffineTransform::scale(2, 2));
    expectNear(moveThenDouble.apply(Point{1, 1}), {22, 2});
    const auto doubleThenMove = AffineTransform::scale(2, 2).translatedBy(10, 0);   // the translation comes first
    expectNear(doubleThenMove.apply(Point{1, 1}), {22, 2});
    expectNear(moveThenDouble.inverted().apply(Point{22, 2}), {1, 1});
}

TEST(AffineTransformTest, AQuarterTurnBackPutsTheRightEdgeOnTop)
{
    // y grows downwards: turning by −π/2 takes +x to −y, so a slider's maximum ends up on top.
    expectNear(AffineTransform::rotation(-std::numbers::pi / 2).apply(Point{10, 0}), {0, -10});
    // The result is the upright box around the turned corners, so 40 × 10 becomes 10 × 40.
    const Rect turned = AffineTransform::rotation(std::numbers::pi / 2).apply(Rect{0, 0, 40, 10});
    EXPECT_NEAR(turned.width, 10, 1e-9);
    EXPECT_NEAR(turned.height, 40, 1e-9);
    EXPECT_TRUE(AffineTransform::scale(0, 1).inverted().isIdentity());   // not invertible
}

TEST(RectTest, IntersectionUnionInsetAndIntegral)
{
    const Rect a{0, 0, 10, 10}, b{5, 5, 10, 10};
    EXPECT_EQ(a.intersection(b), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(a.united(b), (Rect{0, 0, 15, 15}));
    EXPECT_TRUE(a.intersection(Rect{20, 20, 1, 1}).isEmpty());
    EXPECT_EQ(a.united(Rect{}), a);
    EXPECT_EQ(a.insetBy(2, 3), (Rect{2, 3, 6, 4}));
    // Edges move outwards: x from 0.5–2.5 to 0–3, y from 1.2–4.2 to 1–5, hence a height of 4.
    EXPECT_EQ((Rect{0.5, 1.2, 2.0, 3.0}).integral(), (Rect{0, 1, 3, 4}));
    EXPECT_TRUE(a.contains({0, 0}));
    EXPECT_FALSE(a.contains({10, 5}));
}

TEST(ContentModeTest, PlacesContentWithinTheBounds)
{
    const Rect bounds{0, 0, 100, 50};
    // At 2:1, like the bounds, this content makes fill and aspect fit agree; the square content
    // below separates the two aspect modes.
    const platform::Size content{20, 10};
    const struct {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::scaleToFill, {0, 0, 100, 50}},    {ContentMode::scaleAspectFit, {0, 0, 100, 50}},
        {ContentMode::center, {40, 20, 20, 10}},        {ContentMode::top, {40, 0, 20, 10}},
        {ContentMode::bottom, {40, 40, 20, 10}},        {ContentMode::left, {0, 20, 20, 10}},
        {ContentMode::right, {80, 20, 20, 10}},         {ContentMode::topLeft, {0, 0, 20, 10}},
        {ContentMode::bottomRight, {80, 40, 20, 10}},
    };
    for (const auto& each : cases) EXPECT_EQ(platform::placeContent(content, bounds, each.mode), each.expected) << static_cast<int>(each.mode);
    // The larger factor, max(100 / 10, 50 / 10) = 10, gives 100 × 100; centring puts y at (50 −
    // 100) / 2 = −25.
    EXPECT_EQ(platform::placeContent({10, 10}, bounds, ContentMode::scaleAspectFill), (Rect{0, -25, 100, 100}));
    EXPECT_EQ(platform::placeContent({10, 10}, bounds, ContentMode::scaleAspectFit), (Rect{25, 0, 50, 50}));
}

}  // namespace
