#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"

#include <memory>

namespace platform {

namespace detail {
struct PathAccess;
}

/// A drawing path of lines, curves, rectangles and ellipses, filled with the non-zero rule.
/// A value: copies are cheap and independent (the outline is shared until one changes).
/// Any thread; one Path is not changed from two threads at once.
class PLATFORM_API Path {
public:
    Path();
    ~Path();
    Path(const Path&);
    Path(Path&&) noexcept;
    Path& operator=(const Path&);
    Path& operator=(Path&&) noexcept;

    static Path rect(const Rect& rect);
    static Path ellipse(const Rect& rect);
    static Path roundedRect(const Rect& rect, double cornerRadius);

    void moveTo(Point point);
    void lineTo(Point point);
    void curveTo(Point control1, Point control2, Point end);
    /// An arc around `center` from `startAngle` to `endAngle` (radians, towards +y first when
    /// `clockwise` is false in a y-down space), joined to the current point by a line.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);
    void closeSubpath();
    /// The path mapped through `transform`.
    Path transformed(const AffineTransform& transform) const;

    bool isEmpty() const noexcept;
    /// The smallest rectangle holding every point of the path (control points included).
    Rect bounds() const;
    bool contains(Point point) const;
    /// Whether the two paths have the same elements.
    friend PLATFORM_API bool operator==(const Path& a, const Path& b);

private:
    friend struct detail::PathAccess;
    struct Impl;
    Impl& mutableImpl();
    std::shared_ptr<Impl> _impl;
};

}  // namespace platform
