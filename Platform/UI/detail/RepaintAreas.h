#pragma once
// Inside the platform layer only.
#include <QRect>

#include <cstdint>
#include <vector>

namespace platform::detail {

/// The rectangles a frame repaints for the `changed` device-pixel rectangles: any two whose
/// bounding rectangle adds at most `slack` pixels to what they cover are painted as that
/// rectangle, until no two qualify. Each rectangle is painted from the bottom of the layer
/// tree up, so a few of them cost less than the many strips a region cuts overlapping ones
/// into (a turning record's old and new places, with the needle and the buttons over it);
/// the pixels are the same, since every pixel inside is painted whole. Rectangles that still
/// overlap are cut apart, each later one without what the ones before cover, so that no
/// pixel is painted twice. Empty rectangles are dropped.
std::vector<QRect> coalescedRepaintAreas(std::vector<QRect> changed, std::int64_t slack);

}  // namespace platform::detail
