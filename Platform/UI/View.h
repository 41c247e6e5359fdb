#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/ContentMode.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Responder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Color;
class GraphicsContext;
class ViewController;
class Window;

/// A node of the retained view tree: owns its subviews in back-to-front order and knows its
/// superview weakly; is drawn by its layer (made on first use, of the class `makeLayer`
/// gives), whose geometry and looks it presents as the frame, bounds, centre, transform,
/// alpha, hidden flag, background colour and clipping. It takes touches that land on it
/// (hit testing follows transforms and asks `pointInside`), lays out its subviews in a layout
/// pass, draws its own content in `drawRect` when a subclass says it does, and answers
/// key-value coding by dotted key paths. Properties answer key-value observing. Main thread.
class PLATFORM_API View : public Responder, public LayerDelegate {
    QB_OBJECT(View)
public:
    static inline const Key kTag{"tag"};
    static inline const Key kAccessibilityLabel{"accessibilityLabel"};
    static inline const Key kHidden{"hidden"};
    static inline const Key kFrame{"frame"};
    static inline const Key kBounds{"bounds"};
    static inline const Key kCenter{"center"};
    static inline const Key kTransform{"transform"};
    static inline const Key kAlpha{"alpha"};
    static inline const Key kBackgroundColor{"backgroundColor"};
    static inline const Key kClipsToBounds{"clipsToBounds"};
    static inline const Key kOpaque{"opaque"};
    static inline const Key kUserInteractionEnabled{"userInteractionEnabled"};
    static inline const Key kContentMode{"contentMode"};
    static inline const Key kLayer{"layer"};
    static inline const Key kSubviews{"subviews"};
    static inline const Key kSuperview{"superview"};
    static inline const Key kBindings{"bindings"};
    static inline const Key kAutoresizingMask{"autoresizingMask"};

    View() = default;
    explicit View(Rect frame) : _initialFrame(frame) {}
    ~View() override;

    // MARK: the tree

    /// Adds `view` on top of the others, first taking it from any superview it had.
    void addSubview(const Ref<View>& view);
    /// Inserts `view` at `index` among the subviews (0 is rearmost).
    void insertSubview(const Ref<View>& view, std::size_t index);
    void insertSubviewBelow(const Ref<View>& view, const View& sibling);
    void insertSubviewAbove(const Ref<View>& view, const View& sibling);
    void bringSubviewToFront(const View& view);
    void sendSubviewToBack(const View& view);
    /// Takes the view out of its superview; nothing when it has none.
    void removeFromSuperview();
    /// The subviews, back to front.
    const std::vector<Ref<View>>& subviews() const noexcept { return _subviews; }
    ValueArray subviewValues() const;
    /// Null when the view is not in a tree or its superview is gone.
    Ref<View> superview() const { return _superview.lock(); }
    /// Whether `view` is this view or lies below it.
    bool isDescendantOf(const View& view) const;
    /// The first view in this subtree (this view included, depth first) with `tag`, or null.
    Ref<View> viewWithTag(std::int64_t tag);
    /// The window at the top of the tree, or null.
    Ref<Window> window() const;

    // MARK: geometry and looks

    std::int64_t tag() const noexcept { return _tag; }
    void setTag(std::int64_t tag);
    /// What assistive technology says for the view; views that compose it override the getter.
    virtual std::string accessibilityLabel() const { return _accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { _accessibilityLabel = std::move(label); }
    /// The rectangle the view covers in its superview.
    Rect frame() const;
    /// Subclasses that keep state derived from their frame override it (and call it).
    virtual void setFrame(Rect frame);
    /// The view's own coordinates: its size, with the origin at its top-left corner unless moved.
    Rect bounds() const;
    void setBounds(Rect bounds);
    /// The middle of the view in its superview.
    Point center() const;
    void setCenter(Point center);
    AffineTransform transform() const;
    void setTransform(AffineTransform transform);
    double alpha() const;
    void setAlpha(double alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    Ref<Color> backgroundColor() const;
    void setBackgroundColor(Ref<Color> color);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    bool isOpaque() const noexcept { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    ContentMode contentMode() const noexcept { return _contentMode; }
    virtual void setContentMode(ContentMode mode);
    /// The layer that draws the view.
    Ref<Layer> layer() const;

    /// The binding descriptions attached as the associated value "bindings", or none. Key
    /// paths such as "bindings.value.modelKeyPath" reach through it into a description, so
    /// interface files and the binder fill descriptions by key-value coding.
    Value bindings() const { return associatedValue(kBindings.name()); }
    /// Attaches `bindings` as the associated value "bindings"; none removes it.
    void setBindings(const Value& bindings) { setAssociatedValue(kBindings.name(), bindings); }

    // MARK: touches

    bool isUserInteractionEnabled() const noexcept { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    /// Whether `point` (in the view's coordinates) counts as inside: within the bounds.
    virtual bool pointInside(Point point, const Event* event) const;
    /// The deepest visible, interactive view under `point` (in this view's coordinates),
    /// front to back; null when the point is not inside.
    virtual Ref<View> hitTest(Point point, const Event* event);
    /// Converts between this view's coordinates and `view`'s (the window's when null).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // MARK: layout and drawing

    /// Asks for `layoutSubviews` before the next frame.
    void setNeedsLayout();
    bool needsLayout() const noexcept { return _needsLayout; }
    /// Runs the pending layout of this view and of every view below it.
    void layoutIfNeeded();
    /// Places the subviews; the base does nothing. The constraints the view holds are solved
    /// just before it runs.
    virtual void layoutSubviews() {}

    // MARK: constraints
    /// Adds constraints among this view and its descendants, solved at every layout of this
    /// view; the view lays out again.
    void addConstraint(const Ref<LayoutConstraint>& constraint);
    void addConstraints(const LayoutConstraints& constraints);
    /// Adds the constraints of a visual format (see LayoutConstraint); a format that does not
    /// parse is a programming fault: it is logged and adds nothing.
    LayoutConstraints addConstraintsWithVisualFormat(std::string_view format,
                                                     const std::map<std::string, Ref<View>, std::less<>>& views,
                                                     const std::map<std::string, double, std::less<>>& metrics = {});
    void removeConstraint(const LayoutConstraint& constraint);
    void removeConstraints(const LayoutConstraints& constraints);
    const LayoutConstraints& constraints() const noexcept { return _constraints; }
    /// Whether the view is placed by its frame (true, the default) or by constraints; kept for
    /// the screens that say so, the solver places every view a constraint names.
    bool translatesAutoresizingMaskIntoConstraints() const noexcept { return _translatesMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { _translatesMask = translates; }
    /// How the frame follows the superview's size (`AutoresizingMask` bits); none by default.
    std::uint32_t autoresizingMask() const noexcept { return _autoresizingMask; }
    void setAutoresizingMask(std::uint32_t mask) { _autoresizingMask = mask; }
    /// The size the view would like within `size`; the base keeps its current size.
    virtual Size sizeThatFits(Size size) const;
    /// Resizes the view to `sizeThatFits` its current size, keeping its origin.
    void sizeToFit();
    /// Asks for `drawRect` again before the next frame.
    void setNeedsDisplay();
    /// Draws the view's content in `rect` (its bounds); the context's origin is the top-left
    /// of the bounds, y downwards. Called only for views that said they draw.
    virtual void drawRect(GraphicsContext& context, const Rect& rect);

    // MARK: moving between trees

    virtual void willMoveToSuperview(View* superview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* window) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View& subview) {}
    virtual void willRemoveSubview(View& subview) {}

    // MARK: animation

    /// Runs `changes` so that the views' geometry, alpha and background colour changes they
    /// make animate over `duration` seconds (eased in and out), starting after `delay`;
    /// `completion` runs on a later turn once they ended, told whether they ran to the end.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {}, double delay = 0.0);
    /// Runs `changes` with no animation, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    // MARK: responder chain

    Ref<Responder> nextResponder() const override;
    /// The view controller whose view this is, or null.
    Ref<ViewController> viewController() const;
    void setViewController(ViewController* controller);

    // MARK: layer delegate

    bool layerDrawsContent(const Layer& layer) const override { return _drawsContent; }
    void drawLayerInContext(Layer& layer, GraphicsContext& context) override;

protected:
    /// The layer a new view of this class gets; the base makes a plain layer.
    virtual Ref<Layer> makeLayer() const;
    /// Subclasses that draw in `drawRect` say so, once, when they are made.
    void setDrawsContent(bool draws);
    Ref<Window> responderWindow() const override;

private:
    void removeSubview(const View& view);
    void place(const Ref<View>& view, std::size_t index);
    void noteLayoutNeeded();
    void sizeChanged(Size oldSize);
    void moveToWindow(Window* from, Window* to, bool before);

    std::vector<Ref<View>> _subviews;
    LayoutConstraints _constraints;
    Weak<View> _superview;
    Weak<ViewController> _viewController;
    mutable Ref<Layer> _layer;
    Rect _initialFrame;
    std::int64_t _tag = 0;
    std::string _accessibilityLabel;
    std::uint32_t _autoresizingMask = 0;
    ContentMode _contentMode = ContentMode::scaleToFill;
    bool _userInteractionEnabled = true;
    bool _opaque = true;
    bool _translatesMask = true;
    bool _drawsContent = false;
    bool _needsLayout = true;
    bool _subtreeNeedsLayout = true;
};

}  // namespace platform
