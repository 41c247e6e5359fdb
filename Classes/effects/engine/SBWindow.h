#pragma once
#include "Classes/effects/engine/SBFloat4.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The grain envelope of the grain-based effects: one of eight process-wide shape tables
/// coupled with a position range, read at a position inside the range. The tables (256 entries
/// and a 257th repeating the last) are built while the program loads; any thread may read them.
/// A window lives inside its owning effect.
class SBWindow {
public:
    enum class Shape : std::int32_t {
        Triangle = 0,
        Hann = 1,
        Sine = 2,
        Linear = 3,
        Tukey = 4,
        BlackmanNuttall = 5,
        Kaiser = 6,
        Rectangle = 7,
    };
    static constexpr std::int32_t kShapeCount = 8;
    static constexpr std::size_t kTableSize = 257;
    using Table = std::array<float, kTableSize>;

    /// Triangle over 0..length.
    explicit SBWindow(std::int32_t length);

    /// Range 0..length, or length..0 for a negative length.
    QB_REALTIME void setLength(std::int32_t length) noexcept;
    /// Selects table 0..7; any other value keeps the shape.
    void setShape(std::int32_t shape) noexcept;
    /// The shape's value at `position` (clamped to the range), interpolated between entries.
    /// Inline: the grain loops read it twice a frame.
    QB_REALTIME float valueAt(double position) const noexcept
    {
        double t = (position - m_start) * m_inverseLength * 255.0;
        if (!(t >= 0.0)) t = 0.0;  // also a zero-length window
        if (t > 255.0) t = 255.0;
        const auto i = static_cast<std::size_t>(t);
        const Table& table = *m_table;
        return table[i] + (table[i + 1] - table[i]) * static_cast<float>(t - static_cast<double>(i));
    }

    /// The triangle at table position `t` (clamped to 0..255) by its formula, four lanes: what
    /// the table's interpolation gives, to float rounding. The table rises by 1/128 an entry to
    /// 127/128 at entry 127, holds it to entry 128 and falls to 0 at entry 255.
    static SBFloat4 triangleAt4(SBFloat4 t) noexcept
    {
        const SBFloat4 rise = t < 127.0f ? t : sbSplat4(127.0f);
        const SBFloat4 fall = 255.0f - t;
        const SBFloat4 shape = fall < rise ? fall : rise;
        return (shape < 0.0f ? SBFloat4{} : shape) * (1.0f / 128.0f);
    }

    Shape shape() const noexcept { return m_shape; }
    std::int32_t start() const noexcept { return m_start; }
    std::int32_t end() const noexcept { return m_end; }
    double inverseLength() const noexcept { return m_inverseLength; }

    /// The shape's table.
    QB_REALTIME static const Table& table(Shape shape) noexcept;

private:
    const Table* m_table;
    Shape m_shape = Shape::Triangle;
    std::int32_t m_start = 0;
    std::int32_t m_end = 0;
    double m_inverseLength = 0.0;
};
