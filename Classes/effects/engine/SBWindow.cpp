/*
 * Fills the eight envelope tables once and lets each window point at one of them. A window's range
 * and its shape are independent: setLength changes only the range and its inverse, setShape only
 * the table pointer and the stored shape. valueAt combines both when it reads.
 */
#include "Classes/effects/engine/SBWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Table = SBWindow::Table;
constexpr double kKaiserBeta = 25.132742;

// The modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double quarterSquare = x * x / 4.0;
    for (int k = 1; k < 500 && term > sum * 1e-17; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
        sum += term;
    }
    return sum;
}

std::array<Table, SBWindow::kShapeCount> buildTables()
{
    std::array<Table, SBWindow::kShapeCount> t{};
    auto& triangle = t[static_cast<std::size_t>(SBWindow::Shape::Triangle)];
    auto& hann = t[static_cast<std::size_t>(SBWindow::Shape::Hann)];
    auto& sine = t[static_cast<std::size_t>(SBWindow::Shape::Sine)];
    auto& linear = t[static_cast<std::size_t>(SBWindow::Shape::Linear)];
    auto& tukey = t[static_cast<std::size_t>(SBWindow::Shape::Tukey)];
    auto& nuttall = t[static_cast<std::size_t>(SBWindow::Shape::BlackmanNuttall)];
    auto& kaiser = t[static_cast<std::size_t>(SBWindow::Shape::Kaiser)];
    auto& rectangle = t[static_cast<std::size_t>(SBWindow::Shape::Rectangle)];

    for (int i = 0; i < 128; ++i) {
        triangle[i] = triangle[255 - i] = static_cast<float>(i) / 128.0f;
        // The ramp reaches 1 at entry 24 and, mirrored, leaves it after entry 231.
        linear[i] = linear[255 - i] = i > 24 ? 1.0f : static_cast<float>(i) * 0.041666668f;
    }
    rectangle.fill(1.0f);
    for (int i = 0; i < 256; ++i) {
        const float fi = static_cast<float>(i);
        hann[i] = (1.0f - std::cos(fi * 0.024639944f)) / 2.0f;
        sine[i] = static_cast<float>(std::sin(static_cast<double>(fi * 0.012319972f)));
        nuttall[i] = 0.3635819f - 0.4891775f * std::cos(fi * 0.024639944f) + 0.1365995f * std::cos(fi * 0.049279887f) -
                     0.0106411f * std::cos(fi * 0.073919825f);
        // A true Kaiser window, 1 where g = 0; the float step can put g a hair past ±1.
        const double g = static_cast<double>(fi * 0.007843138f) - 1.0;
        const double root = std::sqrt(std::max(0.0, 1.0 - g * g));
        kaiser[i] = static_cast<float>(besselI0(kKaiserBeta * root) / besselI0(kKaiserBeta));
    }
    // Needs the finished Hann table: every second entry of its rising half becomes a 64-entry
    // edge, mirrored at the end, with the flat part from 64 to 191 between them.
    for (int k = 0; k < 64; ++k) tukey[k] = tukey[255 - k] = hann[2 * k];
    for (int i = 64; i < 192; ++i) tukey[i] = 1.0f;
    // valueAt reads entry i + 1 even at t = 255, so the extra entry must exist and repeat the last
    // value.
    for (Table& table : t) table[256] = table[255];
    return t;
}

// Built while the program loads, on the main thread, so that no render cycle builds them or
// waits for a first use to finish.
const std::array<Table, SBWindow::kShapeCount> kWindowTables = buildTables();

}  // namespace

SBWindow::SBWindow(std::int32_t length) : m_table(&table(Shape::Triangle))
{
    setLength(length);
}

// The shape is used as an index without a check, so it must be one of the eight enumerators;
// setShape tests its number before casting.
QB_REALTIME const SBWindow::Table& SBWindow::table(Shape shape) noexcept
{
    return kWindowTables[static_cast<std::size_t>(shape)];
}

// A length of -100 gives the range -100..0, and position -50 then reads the middle of the table,
// at about 127.5. The value is widened to 64 bits before abs because the lowest 32-bit integer has
// no positive counterpart.
QB_REALTIME void SBWindow::setLength(std::int32_t length) noexcept
{
    m_start = length < 0 ? length : 0;
    m_end = length < 0 ? 0 : length;
    m_inverseLength = 1.0f / static_cast<float>(std::abs(static_cast<std::int64_t>(length)));
}

void SBWindow::setShape(std::int32_t shape) noexcept
{
    if (shape < 0 || shape >= kShapeCount) return;
    m_shape = static_cast<Shape>(shape);
    m_table = &table(m_shape);
}
