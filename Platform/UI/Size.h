#pragma once

namespace platform {

/// A width and a height in points, as images and views measure themselves.
struct Size {
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace platform
