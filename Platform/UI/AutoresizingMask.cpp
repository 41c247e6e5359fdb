/*
 * Adjusts a frame when the area around it changes size, and finds a mask bit by its name.
 * autoresizedFrame handles the two axes independently, giving resizeAxis the three mask bits that
 * belong to each.
 */
#include "Platform/UI/AutoresizingMask.h"

#include <array>
#include <utility>

namespace platform {

std::optional<std::uint32_t> AutoresizingMask::fromName(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 6> kNames{{
        {"flexibleLeftMargin", flexibleLeftMargin},
        {"flexibleWidth", flexibleWidth},
        {"flexibleRightMargin", flexibleRightMargin},
        {"flexibleTopMargin", flexibleTopMargin},
        {"flexibleHeight", flexibleHeight},
        {"flexibleBottomMargin", flexibleBottomMargin},
    }};
    for (const auto& [known, bit] : kNames)
        if (known == name) return bit;
    return std::nullopt;
}

namespace {
struct Span {
    double origin;
    double length;
};

// One axis: the lead margin, the length and the trailing margin share `delta` by weight.
Span resizeAxis(Span span, double oldExtent, double newExtent, bool flexibleLead, bool flexibleLength,
                bool flexibleTrail)
{
    const double delta = newExtent - oldExtent;
    const int flexibleCount = int(flexibleLead) + int(flexibleLength) + int(flexibleTrail);
    // With nothing flexible the origin and length stay, and the trailing margin takes up the whole
    // change.
    if (flexibleCount == 0 || delta == 0.0) return span;
    const double lead = span.origin;
    const double trail = oldExtent - span.origin - span.length;
    // Origin 20 and length 60 in 100 leave a trail of 20. Growing to 150 with length and trail
    // flexible gives weights of 80, so the length gains 50 * 60 / 80 = 37.5.
    double weights = 0.0;
    if (flexibleLead) weights += lead;
    if (flexibleLength) weights += span.length;
    if (flexibleTrail) weights += trail;
    const auto share = [&](bool flexible, double size) {
        if (!flexible) return 0.0;
        // Without positive weights the parts share equally: length 100 filling 100, both margins
        // flexible, grows to 140 with origin 20. The count is not zero here, thanks to the early
        // return.
        return weights > 0.0 ? delta * size / weights : delta / flexibleCount;
    };
    return {span.origin + share(flexibleLead, lead), span.length + share(flexibleLength, span.length)};
}
}  // namespace

Rect autoresizedFrame(Rect frame, std::uint32_t mask, Size oldSize, Size newSize)
{
    using namespace AutoresizingMask;
    const Span x = resizeAxis({frame.x, frame.width}, oldSize.width, newSize.width, (mask & flexibleLeftMargin) != 0,
                              (mask & flexibleWidth) != 0, (mask & flexibleRightMargin) != 0);
    const Span y = resizeAxis({frame.y, frame.height}, oldSize.height, newSize.height, (mask & flexibleTopMargin) != 0,
                              (mask & flexibleHeight) != 0, (mask & flexibleBottomMargin) != 0);
    return {x.origin, y.origin, x.length, y.length};
}

}  // namespace platform
