#pragma once

#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstddef>

/// The settings of one effect kit, addressed by a small integer ID: each a float with a range
/// that setting clamps to, held as the kit's processing reads it. A value with no ID of its own
/// or that is not a number is refused and leaves the setting as it was. Owned by its kit; the
/// kit's own thread rules apply (the render thread in a slot). Wait-free.
template <std::size_t Count>
class KitParameters {
public:
    /// The bounds of one setting, both included.
    struct Range {
        float minimum = 0.0f;
        float maximum = 1.0f;
    };

    /// Settings with `ranges`, starting at `values` (clamped to them).
    constexpr KitParameters(const std::array<Range, Count>& ranges, const std::array<float, Count>& values) noexcept
        : m_ranges(ranges) {
        for (std::size_t id = 0; id < Count; ++id)
            set(static_cast<int>(id), values[id]);
    }

    /// Whether `id` names a setting.
    static constexpr bool has(int id) noexcept { return id >= 0 && static_cast<std::size_t>(id) < Count; }

    /// Sets setting `id` to `value`, clamped to its range; false, and nothing changes, for an
    /// unknown ID or a value that is not a number.
    QB_REALTIME constexpr bool set(int id, float value) noexcept {
        if (!has(id) || value != value)
            return false;
        const Range& range = m_ranges[static_cast<std::size_t>(id)];
        m_values[static_cast<std::size_t>(id)] =
            value < range.minimum ? range.minimum : (value > range.maximum ? range.maximum : value);
        return true;
    }
    /// Setting `id`; 0 for an unknown ID.
    QB_REALTIME constexpr float get(int id) const noexcept {
        return has(id) ? m_values[static_cast<std::size_t>(id)] : 0.0f;
    }
    /// The range of setting `id`; 0..0 for an unknown ID.
    constexpr Range range(int id) const noexcept { return has(id) ? m_ranges[static_cast<std::size_t>(id)] : Range{0.0f, 0.0f}; }

private:
    std::array<Range, Count> m_ranges;
    std::array<float, Count> m_values{};
};

/// What a kit's process() answers: 0 when the block was processed, kKitMissingChannel when a
/// channel pointer was missing (the block is then left as it was).
inline constexpr int kKitProcessed = 0;
inline constexpr int kKitMissingChannel = -1;
