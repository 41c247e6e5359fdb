#pragma once

namespace platform {

/// A position in points, in the coordinates of the view or layer that names it.
struct Point {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace platform
