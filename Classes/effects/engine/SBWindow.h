#pragma once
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
    QB_REALTIME float valueAt(double position) const noexcept;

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
