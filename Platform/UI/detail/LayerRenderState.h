#pragma once
// Inside the platform layer only.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Key.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace platform::detail {

/// The value an animation runs through: bounds, position, opacity, transform or colour.
using AnimatedValue = std::variant<Rect, Point, double, AffineTransform, std::array<double, 4>>;

/// The animations of one animation block or transaction: its completion runs (on a later turn
/// of the main loop) once the last of them ended, told whether all ran to their end. A nested
/// transaction's group holds its enclosing one's, which so ends after it.
struct AnimationGroup {
    std::function<void(bool finished)> completion;
    bool finished = true;
    std::shared_ptr<AnimationGroup> parent;
    ~AnimationGroup();
};

struct LayerAnimation {
    Key key;
    AnimatedValue from;
    AnimatedValue to;
    MonotonicTime begin;
    Duration duration;
    std::shared_ptr<AnimationGroup> group;
    AnimationCurve curve = AnimationCurve::easeInEaseOut;

    /// How far it has come at `now` along its curve, 0 to 1.
    double progress(MonotonicTime now) const;
};

/// What drawing keeps for a layer between frames.
struct LayerRenderState {
    std::vector<LayerAnimation> animations;

    // Set by changes, cleared when a frame has taken them into account.
    bool contentChanged = true;
    bool geometryChanged = true;
    bool subtreeChanged = true;
    /// Where the layer (with its shadow) and its whole subtree were drawn, in root points.
    Rect ownRect;
    Rect subtreeRect;
    /// Bumped by every change of the layer or below it: caches of the subtree compare it.
    std::uint64_t subtreeVersion = 1;

    QImage backing;              // drawn content
    double backingScale = 0.0;
    QImage raster;               // the rasterized subtree
    std::uint64_t rasterVersion = 0;
    double rasterScale = 0.0;
    QImage shadow;               // the blurred shadow
    std::uint64_t shadowVersion = 0;
    double shadowScale = 0.0;
};

}  // namespace platform::detail
