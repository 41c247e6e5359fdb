#pragma once

namespace platform {

/// Distances in points inward from each edge of a rectangle: the caps of a resizable image,
/// the margins of a button's title and image.
struct EdgeInsets {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;

    bool isZero() const noexcept { return top == 0.0 && left == 0.0 && bottom == 0.0 && right == 0.0; }

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace platform
