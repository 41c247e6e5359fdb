#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/ContentMode.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace platform {

class GraphicsContext;
class Layer;

namespace detail {
struct LayerRenderState;
struct LayerTreeAccess;
}  // namespace detail

/// What a layer asks of the view that owns it.
class PLATFORM_API LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    /// Whether the layer's content comes from `drawLayerInContext`.
    virtual bool layerDrawsContent(const Layer& layer) const = 0;
    /// Draws the layer's content, the context's user space being the layer's bounds (y down).
    virtual void drawLayerInContext(Layer& layer, GraphicsContext& context) = 0;
};

/// What a layer tree tells the window that shows it.
class PLATFORM_API LayerHost {
public:
    virtual ~LayerHost() = default;
    /// Something in the tree changed: a frame should be drawn.
    virtual void layerTreeDidChange() = 0;
    /// A layer left the tree; `rect` (in the root's coordinates) showed it until now.
    virtual void layerTreeDidUncover(const Rect& rect) = 0;
};

/// The basic values of a layer as they are drawn at one moment: the model values, or the
/// values an animation has reached.
struct PLATFORM_API LayerPresentation {
    Rect bounds;
    Point position;
    AffineTransform transform;
    double opacity = 1.0;
    Ref<Color> backgroundColor;

    /// The layer's coordinates (bounds space) to its superlayer's.
    AffineTransform toSuperlayer(Point anchorPoint) const;
};

/// A node of the drawn tree: geometry (bounds, position, anchor point, transform), opacity,
/// background, rounded corners, border, shadow, content (an image, or pixels drawn once by
/// its delegate or subclass and kept until asked again), rasterization of its subtree at a
/// scale, and sublayers drawn on top in order. Changes of position, bounds, opacity,
/// transform and background colour animate: in an animation block, or, for a layer no view
/// owns, implicitly (a quarter second, or the open transaction's time and curve) unless
/// switched off for the key or for the moment. An animation runs under the key of the value
/// it changes: a new change of that value replaces it, and it can be removed by its key.
/// Any change tells the window that shows the tree, which redraws only what changed at its
/// next frame. Main thread.
class PLATFORM_API Layer : public Object {
    QB_OBJECT(Layer)
public:
    static inline const Key kBounds{"bounds"};
    static inline const Key kPosition{"position"};
    static inline const Key kAnchorPoint{"anchorPoint"};
    static inline const Key kTransform{"transform"};
    static inline const Key kFrame{"frame"};
    static inline const Key kOpacity{"opacity"};
    static inline const Key kHidden{"hidden"};
    static inline const Key kMasksToBounds{"masksToBounds"};
    static inline const Key kBackgroundColor{"backgroundColor"};
    static inline const Key kCornerRadius{"cornerRadius"};
    static inline const Key kBorderWidth{"borderWidth"};
    static inline const Key kBorderColor{"borderColor"};
    static inline const Key kShadowColor{"shadowColor"};
    static inline const Key kShadowOpacity{"shadowOpacity"};
    static inline const Key kShadowRadius{"shadowRadius"};
    static inline const Key kShadowOffset{"shadowOffset"};
    static inline const Key kShouldRasterize{"shouldRasterize"};
    static inline const Key kRasterizationScale{"rasterizationScale"};
    static inline const Key kContents{"contents"};
    static inline const Key kContentsGravity{"contentsGravity"};

    /// The seconds an implicit animation takes.
    static constexpr double kImplicitAnimationDuration = 0.25;

    Layer();
    ~Layer() override;

    Rect bounds() const noexcept { return _bounds; }
    void setBounds(Rect bounds);
    Point position() const noexcept { return _position; }
    void setPosition(Point position);
    /// Where `position` lies in the bounds, as fractions of the size (the middle by default).
    Point anchorPoint() const noexcept { return _anchorPoint; }
    void setAnchorPoint(Point anchorPoint);
    AffineTransform transform() const noexcept { return _transform; }
    void setTransform(AffineTransform transform);
    /// The upright rectangle the layer covers in its superlayer. Setting it sets the position
    /// and the bounds' size as if the transform were the identity.
    Rect frame() const noexcept;
    void setFrame(Rect frame);

    float opacity() const noexcept { return _opacity; }
    void setOpacity(float opacity);
    bool isHidden() const noexcept { return _hidden; }
    /// Subclasses that start or stop work with their visibility override it.
    virtual void setHidden(bool hidden);
    bool masksToBounds() const noexcept { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    Ref<Color> backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(Ref<Color> color);
    double cornerRadius() const noexcept { return _cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const noexcept { return _borderWidth; }
    void setBorderWidth(double width);
    Ref<Color> borderColor() const { return _borderColor; }
    void setBorderColor(Ref<Color> color);

    /// Opaque black until set; null draws no shadow.
    Ref<Color> shadowColor() const { return _shadowColor; }
    void setShadowColor(Ref<Color> color);
    /// 0 (no shadow) until set.
    float shadowOpacity() const noexcept { return _shadowOpacity; }
    void setShadowOpacity(float opacity);
    /// The blur in points, 3 until set.
    double shadowRadius() const noexcept { return _shadowRadius; }
    void setShadowRadius(double radius);
    /// (0, −3) until set; y grows downwards.
    Size shadowOffset() const noexcept { return _shadowOffset; }
    void setShadowOffset(Size offset);
    /// The outline that casts the shadow; without one the layer's drawn coverage casts it.
    const std::optional<Path>& shadowPath() const noexcept { return _shadowPath; }
    void setShadowPath(std::optional<Path> path);

    /// Whether the layer and its sublayers are drawn once into a bitmap that is reused until
    /// one of them changes.
    bool shouldRasterize() const noexcept { return _shouldRasterize; }
    void setShouldRasterize(bool rasterize);
    /// Pixels per point of that bitmap; 1 until set.
    double rasterizationScale() const noexcept { return _rasterizationScale; }
    void setRasterizationScale(double scale);

    /// An image shown in the bounds, placed by `contentsGravity`; a resizable image keeps its
    /// caps when stretched.
    Ref<Image> contents() const { return _contents; }
    void setContents(Ref<Image> image);
    ContentMode contentsGravity() const noexcept { return _contentsGravity; }
    void setContentsGravity(ContentMode gravity);

    const std::vector<Ref<Layer>>& sublayers() const noexcept { return _sublayers; }
    Ref<Layer> superlayer() const { return _superlayer.lock(); }
    /// Adds `layer` on top, first taking it from any superlayer it had.
    void addSublayer(const Ref<Layer>& layer);
    /// Inserts `layer` at `index` (0 is rearmost; past the end adds it on top).
    void insertSublayer(const Ref<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();

    /// Asks for the content to be drawn again before the next frame.
    void setNeedsDisplay();
    bool needsDisplay() const noexcept { return _needsDisplay; }
    /// Whether the layer's content is drawn (by its delegate or by `drawInContext`).
    virtual bool drawsContent() const;
    /// Draws the content of a layer class that draws its own; the user space is the bounds
    /// (y downwards). The delegate's drawing comes first where there is a delegate.
    virtual void drawInContext(GraphicsContext& context);

    /// Switches a key's implicit animation off (or on again), whatever the moment says.
    void setActionEnabled(const Key& key, bool enabled);
    bool isActionEnabled(const Key& key) const;
    bool hasAnimations() const noexcept;
    /// The keys of the animations running now, in the order they began.
    std::vector<Key> animationKeys() const;
    /// Ends the animation under `key` at once, its value drawn as the model has it; its block's
    /// or transaction's completion is told it did not finish.
    void removeAnimation(const Key& key);
    void removeAllAnimations();
    /// The values as drawn at `now` on the main loop's clock.
    LayerPresentation presentation(MonotonicTime now) const;
    /// The model values.
    LayerPresentation model() const;

    /// The layer's coordinates to its superlayer's, from the model values.
    AffineTransform transformToSuperlayer() const;
    /// Converts `point` from this layer's coordinates to `other`'s (the root's when null).
    Point convertPoint(Point point, const Layer* other) const;
    Rect convertRect(const Rect& rect, const Layer* other) const;
    /// The topmost layer above this one (itself when it has no superlayer).
    Ref<Layer> rootLayer() const;

    LayerDelegate* delegate() const noexcept { return _delegate; }
    /// The owner that draws the content; not retained (the owner clears it when it goes).
    void setDelegate(LayerDelegate* delegate) noexcept { _delegate = delegate; }
    /// The window that shows a root layer; not retained.
    void setHost(LayerHost* host);
    /// The host of this layer's root, or null.
    LayerHost* host() const;

protected:
    /// A change of the content only (the layer's own pixels, not where it lies).
    void contentDidChange();
    /// A change of where or whether the layer and its subtree are drawn.
    void geometryDidChange();

private:
    friend struct detail::LayerTreeAccess;
    void removeSublayer(const Layer& layer);
    void adopt(const Ref<Layer>& layer, std::size_t index);
    /// What a change touched: the layer's own pixels, where it is drawn, or only which
    /// sublayers it has.
    enum class Alteration : std::uint8_t { content, geometry, sublayers };
    void noteChange(Alteration change);
    /// Starts an animation of `key` from the presentation value before a change, when the
    /// moment asks for one.
    void animateChange(const Key& key, const LayerPresentation& before);
    bool animates(const Key& key) const;

    Rect _bounds;
    Point _position;
    Point _anchorPoint{0.5, 0.5};
    AffineTransform _transform;
    float _opacity = 1.0f;
    bool _hidden = false;
    bool _masksToBounds = false;
    bool _shouldRasterize = false;
    bool _needsDisplay = true;
    Ref<Color> _backgroundColor;
    double _cornerRadius = 0.0;
    double _borderWidth = 0.0;
    Ref<Color> _borderColor;
    Ref<Color> _shadowColor;
    float _shadowOpacity = 0.0f;
    double _shadowRadius = 3.0;
    Size _shadowOffset{0.0, -3.0};
    std::optional<Path> _shadowPath;
    double _rasterizationScale = 1.0;
    Ref<Image> _contents;
    ContentMode _contentsGravity = ContentMode::scaleToFill;
    std::vector<Ref<Layer>> _sublayers;
    Weak<Layer> _superlayer;
    LayerDelegate* _delegate = nullptr;
    LayerHost* _host = nullptr;
    std::unordered_set<Key> _disabledActions;
    std::unique_ptr<detail::LayerRenderState> _render;
};

}  // namespace platform
