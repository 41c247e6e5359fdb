#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// A titled run of a query's items or collections: the rows from `location`, `length` long.
struct MediaQuerySection {
    std::string title;
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const MediaQuerySection&, const MediaQuerySection&) = default;
};

}  // namespace platform
