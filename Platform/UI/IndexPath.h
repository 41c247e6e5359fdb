#pragma once
#include <compare>
#include <cstdint>

namespace platform {

/// A row in a section of a table.
struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace platform
