/*
 * Computes the rectangle that content takes inside given bounds. The modes fall into three groups:
 * those that return the bounds themselves, those that scale by one common factor and centre the
 * result, and those that keep the content's size and align it to an edge, corner or the centre.
 * Nothing is clipped here, so the result may reach outside the bounds.
 */
#pragma once
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>

namespace platform {

/// How a view or layer places its content (an image, drawn text) within its bounds.
enum class ContentMode : std::int64_t {
    scaleToFill = 0,
    scaleAspectFit = 1,
    scaleAspectFill = 2,
    redraw = 3,
    center = 4,
    top = 5,
    bottom = 6,
    left = 7,
    right = 8,
    topLeft = 9,
    topRight = 10,
    bottomLeft = 11,
    bottomRight = 12,
};

/// Where content of `content` size goes inside `bounds` (y downwards) for `mode`.
inline Rect placeContent(Size content, const Rect& bounds, ContentMode mode)
{
    const auto aspect = [&](bool fill) {
        // Written as a negated test so that NaN is caught along with zero and negative sizes,
        // before the divisions below.
        if (!(content.width > 0.0) || !(content.height > 0.0)) return bounds;
        const double sx = bounds.width / content.width, sy = bounds.height / content.height;
        // The smaller ratio fits and the larger fills. Content of 200 by 100 in bounds of 100 by
        // 100 at the origin has ratios 0.5 and 1: fit gives 100 by 50 at y 25, fill gives 200 by
        // 100 at x -50.
        const double factor = fill ? (sx > sy ? sx : sy) : (sx < sy ? sx : sy);
        const Size fitted{content.width * factor, content.height * factor};
        return Rect{bounds.midX() - fitted.width / 2.0, bounds.midY() - fitted.height / 2.0, fitted.width, fitted.height};
    };
    // Content wider than the bounds gets an origin left of them when centred or right-aligned:
    // width 120 in 100 gives -10 and -20 from x 0.
    const double left = bounds.x, centerX = bounds.midX() - content.width / 2.0, right = bounds.maxX() - content.width;
    const double top = bounds.y, centerY = bounds.midY() - content.height / 2.0, bottom = bounds.maxY() - content.height;
    switch (mode) {
    case ContentMode::scaleAspectFit: return aspect(false);
    case ContentMode::scaleAspectFill: return aspect(true);
    case ContentMode::center: return {centerX, centerY, content.width, content.height};
    case ContentMode::top: return {centerX, top, content.width, content.height};
    case ContentMode::bottom: return {centerX, bottom, content.width, content.height};
    case ContentMode::left: return {left, centerY, content.width, content.height};
    case ContentMode::right: return {right, centerY, content.width, content.height};
    case ContentMode::topLeft: return {left, top, content.width, content.height};
    case ContentMode::topRight: return {right, top, content.width, content.height};
    case ContentMode::bottomLeft: return {left, bottom, content.width, content.height};
    case ContentMode::bottomRight: return {right, bottom, content.width, content.height};
    case ContentMode::scaleToFill:
    case ContentMode::redraw: break;
    }
    return bounds;
}

}  // namespace platform
