#pragma once
// Inside the platform layer only.
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/RenderStatistics.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

namespace platform::detail {

/// Draws a layer tree with QPainter: backgrounds, rounded corners, borders, contents, drawn
/// content (kept between frames), shadows, rasterized subtrees, clipping and opacity, at the
/// values animations have reached at `now`. Finds what changed since the last frame.
class LayerRenderer {
public:
    LayerRenderer(double scale, MonotonicTime now, RenderStatistics& statistics)
        : _scale(scale), _now(now), _statistics(statistics)
    {
    }

    /// The rectangles (root points) that changed since the last frame, old places and new;
    /// records where each layer now lies and forgets the changes. `everything` takes every
    /// layer as changed.
    std::vector<Rect> collectChanges(Layer& root, bool everything);
    /// Draws the tree (root points scaled to device pixels) where it meets `region` (device
    /// pixels), leaving out layers that lie elsewhere. Given `cover` (see opaqueCover), what
    /// lies under its own looks is not drawn.
    void paint(QPainter& painter, Layer& root, const QRegion& region, const Layer* cover = nullptr);
    /// The topmost layer whose own looks (an opaque background or picture, upright, seen
    /// whole, under no clipping) hide every pixel of `area` (device pixels) under them; none
    /// where no layer does.
    const Layer* opaqueCover(Layer& root, const QRect& area);
    /// Draws the whole tree below `root`, its bounds' origin at the painter's origin, as a
    /// picture of it apart from its window.
    void paintTree(QPainter& painter, Layer& root);

private:
    void collect(Layer& layer, const AffineTransform& parentToRoot, bool parentMoved, bool isRoot, std::vector<Rect>& dirty);
    void drawLayer(QPainter& painter, Layer& layer, const QTransform& toDevice, double opacity, const QRegion* region,
                   bool withShadow);
    /// The layer's own looks (unless `ownHidden`: a cover hides them) and its sublayers,
    /// without its shadow.
    void drawBody(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice,
                  double opacity, const QRegion* region, bool ownHidden = false);
    /// Walks the layers as drawLayer does, noting in `cover` the last whose own looks hide all
    /// of `area`. `plain`: no layer above it clips, turns or fades.
    void findCover(Layer& layer, const QTransform& toDevice, double opacity, const QRect& area, bool plain, const Layer*& cover);
    /// Whether the layer's own looks, placed by `toDevice` (which only scales and moves), hide
    /// every pixel of `area`.
    static bool hidesArea(const Layer& layer, const LayerPresentation& values, const QTransform& toDevice, const QRect& area);
    /// The layer's background, contents and border; the border is left out where `region`
    /// (device pixels) lies wholly inside it.
    void drawOwn(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice, double opacity,
                 const QRegion* region);
    void drawShadow(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice,
                    double opacity);
    void drawRasterized(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice,
                        double opacity);
    /// The drawn content of `layer` at `scale` pixels a point, drawn anew when asked or when
    /// the scale changed.
    const QImage& backing(Layer& layer, const Rect& bounds, double scale);
    /// How far the shadow reaches beyond the bounds, in points.
    static double shadowMargin(const Layer& layer);
    static bool castsShadow(const Layer& layer);
    /// Whether the layer draws anything itself: a background, contents, a border, drawn
    /// content, a shadow, or its subtree as one picture.
    static bool showsOwnLooks(const Layer& layer, const LayerPresentation& values);
    static bool showsLooksBesidesContents(const Layer& layer, const LayerPresentation& values);
    /// Where a layer shows only a round picture (a record, a platter) filling a square place,
    /// the bounds of that disc in root points, which do not change as the layer turns: turning
    /// it changes no pixel outside them. None for any other layer.
    static std::optional<Rect> roundFootprint(const Layer& layer, const LayerPresentation& values, const AffineTransform& toRoot);
    /// Whether `region` (device pixels) lies inside the layer's border, clear of its stroke and
    /// rounded corners, so that drawing the border there would change no pixel.
    static bool insideBorder(const Layer& layer, const Rect& bounds, const QTransform& toDevice, const QRegion& region);

    double _scale;
    MonotonicTime _now;
    RenderStatistics& _statistics;
    /// While the painter's clip is just this rectangle (device pixels): the area being painted,
    /// with no layer's clipping shape laid over it.
    std::optional<QRect> _plainClip;
    /// While painting below the cover: the cover, whose own looks hide what is drawn before them.
    const Layer* _cover = nullptr;
};

}  // namespace platform::detail
