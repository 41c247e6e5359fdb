/*
 * Checks window functions stored as lookup tables and the object that reads them over a chosen
 * length. A position is scaled to a table index from 0 to 255 and interpolated between two
 * neighbouring entries, which is why each table carries a copy of its last entry at 256. Many
 * comparisons are exact, so the expected values repeat the float arithmetic in the same order. The
 * triangle can also be computed directly, four values at a time, and has to agree with its table.
 */
#include "Classes/effects/engine/SBWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
const SBWindow::Table& tableOf(SBWindow::Shape shape) { return SBWindow::table(shape); }
}  // namespace

TEST(SBWindowTest, LengthSetsTheRange) {
    SBWindow window(32);
    EXPECT_EQ(window.start(), 0);
    EXPECT_EQ(window.end(), 32);
    EXPECT_EQ(window.inverseLength(), static_cast<double>(1.0f / 32.0f));
    // A negative length puts the range before zero, from -100 to 0, while the inverse length stays
    // positive.
    window.setLength(-100);
    EXPECT_EQ(window.start(), -100);
    EXPECT_EQ(window.end(), 0);
    // The reciprocal is rounded to float before it is widened, so a plain double 0.01 would not
    // compare equal.
    EXPECT_EQ(window.inverseLength(), static_cast<double>(0.01f));
    EXPECT_EQ(window.shape(), SBWindow::Shape::Triangle);
}

TEST(SBWindowTest, ShapesOutsideTheTablesKeepTheShape) {
    SBWindow window(2048);
    window.setShape(1);
    // 9 and -1 are ignored rather than clamped, so the Hann window chosen first stays in place.
    window.setShape(9);
    EXPECT_EQ(window.shape(), SBWindow::Shape::Hann);
    window.setShape(-1);
    EXPECT_EQ(window.shape(), SBWindow::Shape::Hann);
}

TEST(SBWindowTest, ReadingAtTheEndGivesTheLastEntry) {
    SBWindow window(2048);
    for (const std::int32_t shape : {0, 1, 2, 3, 4}) {
        window.setShape(shape);
        EXPECT_EQ(window.valueAt(2048.0), SBWindow::table(window.shape())[255]) << shape;
        EXPECT_NEAR(window.valueAt(2048.0), 0.0f, 1e-6) << shape;
        EXPECT_EQ(window.valueAt(0.0), SBWindow::table(window.shape())[0]);
    }
    window.setShape(0);
    // Midway between entries 1 and 2 of the triangle: 1.5 / 128.
    EXPECT_EQ(window.valueAt(1.5 * 2048.0 / 255.0), 1.0f / 128.0f + (2.0f / 128.0f - 1.0f / 128.0f) * 0.5f);
}

TEST(SBWindowTest, ShapeTables) {
    using S = SBWindow::Shape;
    const auto& triangle = tableOf(S::Triangle);
    EXPECT_EQ(*std::max_element(triangle.begin(), triangle.end()), 0.9921875f);  // never 1
    // The rise is i / 128 and the fall (255 - i) / 128, so entries 127 and 128 share the top, 127
    // / 128.
    EXPECT_EQ(triangle[127], 0.9921875f);
    EXPECT_EQ(triangle[128], 0.9921875f);
    EXPECT_EQ(triangle[64], 0.5f);

    const auto& linear = tableOf(S::Linear);
    // The ramps take 24 entries at each end: entry 12 is 12 / 24, and entry 243 is (255 - 243) /
    // 24.
    for (int i = 24; i <= 231; ++i) ASSERT_EQ(linear[i], 1.0f) << i;
    EXPECT_EQ(linear[12], 0.5f);
    EXPECT_EQ(linear[0], 0.0f);
    EXPECT_EQ(linear[243], 0.5f);

    const auto& hann = tableOf(S::Hann);
    EXPECT_EQ(hann[0], 0.0f);
    EXPECT_NEAR(hann[255], 0.0f, 1e-6);
    // The factor is 2 pi / 255, which makes the cycle end on entry 255 and not one entry beyond
    // it.
    EXPECT_EQ(hann[100], (1.0f - std::cos(100.0f * 0.024639944f)) / 2.0f);

    const auto& tukey = tableOf(S::Tukey);
    for (int k = 0; k < 64; ++k) {
        // The rise is the Hann window's first half read at double speed, mirrored at the far end:
        // entries 63 and 192 are both hann[126].
        ASSERT_EQ(tukey[k], hann[2 * k]);
        ASSERT_EQ(tukey[255 - k], hann[2 * k]);
    }
    for (int i = 64; i < 192; ++i) ASSERT_EQ(tukey[i], 1.0f);

    const auto& sine = tableOf(S::Sine);
    EXPECT_EQ(sine[0], 0.0f);
    EXPECT_EQ(sine[100], static_cast<float>(std::sin(static_cast<double>(100.0f * 0.012319972f))));

    const auto& nuttall = tableOf(S::BlackmanNuttall);
    EXPECT_EQ(nuttall[0], 0.3635819f - 0.4891775f + 0.1365995f - 0.0106411f);
    const float x = 100.0f * 0.024639944f;
    EXPECT_EQ(nuttall[100], 0.3635819f - 0.4891775f * std::cos(x) + 0.1365995f * std::cos(100.0f * 0.049279887f) -
                                0.0106411f * std::cos(100.0f * 0.073919825f));
    EXPECT_NEAR(nuttall[128], 1.0f, 1e-3);

    const auto& rectangle = tableOf(S::Rectangle);
    EXPECT_TRUE(std::all_of(rectangle.begin(), rectangle.end(), [](float v) { return v == 1.0f; }));

    for (int s = 0; s < SBWindow::kShapeCount; ++s) EXPECT_EQ(tableOf(S(s))[256], tableOf(S(s))[255]);
}

TEST(SBWindowTest, KaiserIsABellNormalisedToOneAtTheCentre) {
    const auto& kaiser = tableOf(SBWindow::Shape::Kaiser);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(kaiser[i])) << i;
    // The centre lies between entries 127 and 128, half an entry from g = 0.
    EXPECT_NEAR(kaiser[127], 1.0f, 3e-4);
    EXPECT_NEAR(kaiser[128], 1.0f, 3e-4);
    EXPECT_LE(kaiser[127], 1.0f);
    // The two loops leave out the pair 127 and 128, which lie equally far from the centre and so
    // have no strict order.
    for (int i = 0; i < 127; ++i) ASSERT_LT(kaiser[i], kaiser[i + 1]) << i;
    for (int i = 128; i < 255; ++i) ASSERT_GT(kaiser[i], kaiser[i + 1]) << i;
    EXPECT_LT(kaiser[0], 1e-9f);  // beta 25.13: the ends are 1 / I0(beta)
    EXPECT_NEAR(kaiser[0], kaiser[255], 1e-9f);
    // Entry i lies at g = 2i/255 - 1: I0(beta sqrt(1 - g^2)) / I0(beta), beta = 8 pi.
    constexpr double beta = 25.132742;
    for (const int i : {0, 16, 64, 100, 127, 200}) {
        const double g = 2.0 * i / 255.0 - 1.0;
        const double expected = std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - g * g)) / std::cyl_bessel_i(0.0, beta);
        // The ratio is checked because the values span about ten powers of ten; an absolute
        // tolerance would accept almost anything near the ends.
        EXPECT_NEAR(kaiser[i] / expected, 1.0, 1e-5) << i;
    }
}

TEST(SBWindowTest, TheTrianglesFormulaReadsAsItsTable) {
    // Across the whole range, at entries, between them and past both ends, the formula gives
    // what the table's interpolation gives to a float step of the window's top.
    SBWindow window(2048);
    const float toIndex = static_cast<float>(window.inverseLength() * 255.0);
    for (double head = -3.0; head <= 2051.0; head += 0.37) {
        // Narrowed once and used for both readings, so the two sides start from the same rounded
        // position.
        const auto h = static_cast<float>(head);
        const float formula = SBWindow::triangleAt4(sbSplat4(h * toIndex))[0];
        ASSERT_NEAR(formula, window.valueAt(h), 1.2e-7f) << head;
    }
    // Between 127 and 128 the top is flat: at 127.5 both sides must give 127 / 128, where min(t,
    // 255 - t) / 128 alone would give 127.5 / 128. At 255 the expected value reads the extra entry
    // 256.
    for (const float t : {0.0f, 64.0f, 126.5f, 127.0f, 127.5f, 128.0f, 200.25f, 255.0f}) {
        const auto i = static_cast<std::size_t>(t);
        const auto& table = SBWindow::table(SBWindow::Shape::Triangle);
        EXPECT_EQ(SBWindow::triangleAt4(sbSplat4(t))[0], table[i] + (table[i + 1] - table[i]) * (t - static_cast<float>(i))) << t;
    }
}
