#pragma once

namespace platform {

/// A rectangle in points: origin and size, as the view tree lays views out.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
