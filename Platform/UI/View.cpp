/*
 * Keeps a tree of views and a matching tree of layers in step, and runs layout, hit testing and
 * the responder chain over it. Geometry and looks such as frame, opacity and colour live in the
 * layer, which is made on first use; the view wraps their changes in notices. Insertions and
 * reorderings go through place(), and parents own their children while children point back weakly.
 * setNeedsLayout() marks a path up towards the window, and layoutIfNeeded() later follows those
 * marks down.
 */
#include "Platform/UI/View.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/LayoutSolver.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/detail/Animator.h"
#include "Platform/UI/detail/LayerRenderState.h"

#include <algorithm>

namespace platform {

const ClassInfo& View::staticClassInfo()
{
    // Built once, on the first call. Subviews and superview are read-only here, since they change
    // through the tree methods, which keep both ends and the layers in step.
    static const auto info =
        ClassInfo::describe<View>("View", Responder::staticClassInfo())
            .property(kTag, &View::tag, &View::setTag)
            .property(kAccessibilityLabel, &View::accessibilityLabel, &View::setAccessibilityLabel)
            .property(kHidden, &View::isHidden, &View::setHidden)
            .property(kFrame, &View::frame, &View::setFrame)
            .property(kBounds, &View::bounds, &View::setBounds)
            .property(kCenter, &View::center, &View::setCenter)
            .property(kTransform, &View::transform, &View::setTransform)
            .property(kAlpha, &View::alpha, &View::setAlpha)
            .property(kBackgroundColor, &View::backgroundColor, &View::setBackgroundColor)
            .property(kClipsToBounds, &View::clipsToBounds, &View::setClipsToBounds)
            .property(kOpaque, &View::isOpaque, &View::setOpaque)
            .property(kUserInteractionEnabled, &View::isUserInteractionEnabled, &View::setUserInteractionEnabled)
            .property(kContentMode, &View::contentMode, &View::setContentMode)
            .readOnly(kLayer, &View::layer)
            .readOnly(kSubviews, &View::subviewValues)
            .readOnly(kSuperview, &View::superview)
            .property(kBindings, &View::bindings, &View::setBindings)
            .property(kAutoresizingMask, &View::autoresizingMask, &View::setAutoresizingMask);
    return info;
}

QB_REGISTER_CLASS(View);

View::~View()
{
    // Subviews outliving this view must not see a superview any more.
    for (const auto& view : _subviews) view->_superview = Weak<View>();
    // The layer is reference-counted and may outlive the view, so it must not go on pointing at
    // it.
    if (_layer) _layer->setDelegate(nullptr);
}

Ref<Layer> View::makeLayer() const
{
    return make<Layer>();
}

Ref<Layer> View::layer() const
{
    // The layer is stored before it is set up, so a call back into layer() meanwhile finds it
    // instead of making another. Drawing is requested here because setDrawsContent() does nothing
    // to a layer that does not exist yet.
    if (!_layer) {
        _layer = makeLayer();
        _layer->setDelegate(const_cast<View*>(this));
        _layer->setFrame(_initialFrame);
        if (_drawsContent) _layer->setNeedsDisplay();
    }
    return _layer;
}

// MARK: the tree

void View::addSubview(const Ref<View>& view)
{
    place(view, _subviews.size());
}

void View::insertSubview(const Ref<View>& view, std::size_t index)
{
    place(view, index);
}

void View::insertSubviewBelow(const Ref<View>& view, const View& sibling)
{
    // An unknown sibling gives the end of the list, so the view then goes on top.
    const auto found = std::find_if(_subviews.begin(), _subviews.end(), [&](const Ref<View>& each) { return each.get() == &sibling; });
    std::size_t index = static_cast<std::size_t>(found - _subviews.begin());
    if (view && view->superview().get() == this) {
        const auto own = std::find(_subviews.begin(), _subviews.end(), view);
        // In [A, B, C], putting A below C finds C at 2; without A it sits at 1, and inserting
        // there gives [B, A, C].
        if (own < found) --index;   // taking it out first moves the sibling down
    }
    place(view, index);
}

void View::insertSubviewAbove(const Ref<View>& view, const View& sibling)
{
    const auto found = std::find_if(_subviews.begin(), _subviews.end(), [&](const Ref<View>& each) { return each.get() == &sibling; });
    if (found == _subviews.end()) {
        place(view, _subviews.size());
        return;
    }
    // One past the sibling: in [A, B, C], A above B starts as 2 and drops to 1 once A is taken
    // out, giving [B, A, C].
    std::size_t index = static_cast<std::size_t>(found - _subviews.begin()) + 1;
    if (view && view->superview().get() == this) {
        const auto own = std::find(_subviews.begin(), _subviews.end(), view);
        if (own < found) --index;
    }
    place(view, index);
}

void View::bringSubviewToFront(const View& view)
{
    if (view.superview().get() != this) return;
    // The count still includes the view itself; place() takes it out and then clamps the index to
    // the shorter list.
    place(retained(const_cast<View*>(&view)), _subviews.size());
}

void View::sendSubviewToBack(const View& view)
{
    if (view.superview().get() != this) return;
    place(retained(const_cast<View*>(&view)), 0);
}

// Puts a view at an index, whether it is new, comes from another parent or only changes its order.
// The will-hooks run while the old links still stand, the did-hooks once list, layers and
// superview agree. Reordering within one parent calls no hooks, and a move within one window calls
// no window hooks.
void View::place(const Ref<View>& view, std::size_t index)
{
    QB_ASSERT_MAIN_THREAD();
    if (!QB_VERIFY(view && view.get() != this && !isDescendantOf(*view))) return;  // no cycles in the tree
    // The argument may refer to an entry of a list edited below, so a separate reference keeps the
    // view alive while it is in neither list.
    const Ref<View> keep = view;
    const bool sameParent = keep->superview().get() == this;
    // Read before anything is unlinked, since window() climbs through the superviews.
    const Ref<Window> from = keep->window();
    const Ref<Window> to = window();
    if (!sameParent) {
        if (const Ref<View> old = keep->superview()) old->willRemoveSubview(*keep);
        keep->willMoveToSuperview(this);
    }
    if (from != to) keep->moveToWindow(from.get(), to.get(), true);
    // Within one parent the entry is just taken out and the superview stays set. Otherwise the
    // superview is read again, because the hooks above may already have detached the view.
    if (sameParent) {
        _subviews.erase(std::find(_subviews.begin(), _subviews.end(), keep));
    } else if (const Ref<View> old = keep->superview()) {
        old->removeSubview(*keep);
    }
    index = std::min(index, _subviews.size());
    const Ref<Layer> own = layer();
    const Ref<Layer> sublayer = keep->layer();
    {
        const ChangeNotice notice(*this, kSubviews);
        _subviews.insert(_subviews.begin() + static_cast<std::ptrdiff_t>(index), keep);
    }
    // The layer goes below the layer of the view that now follows it, so that layers other
    // code added keep their places.
    if (sublayer->superlayer().get() == own.get()) sublayer->removeFromSuperlayer();
    const auto& sublayers = own->sublayers();
    std::size_t layerIndex = sublayers.size();
    // With subviews [A, V, B] and sublayers [A, X, B], B's layer is at 2, so V's goes there: [A,
    // X, V, B]. With no following view, or when its layer is not found, the new layer goes on top.
    if (index + 1 < _subviews.size()) {
        const auto at = std::find(sublayers.begin(), sublayers.end(), _subviews[index + 1]->layer());
        if (at != sublayers.end()) layerIndex = static_cast<std::size_t>(at - sublayers.begin());
    }
    own->insertSublayer(sublayer, layerIndex);
    {
        const ChangeNotice notice(*keep, kSuperview);
        keep->_superview = Weak<View>(this);
    }
    if (from != to) keep->moveToWindow(from.get(), to.get(), false);
    if (!sameParent) {
        keep->didMoveToSuperview();
        didAddSubview(*keep);
    }
    setNeedsLayout();
}

// The will-hooks see the view still attached and the did-hooks see it detached. Without a
// superview nothing happens, and without a window the window hooks are skipped.
void View::removeFromSuperview()
{
    QB_ASSERT_MAIN_THREAD();
    const Ref<View> parent = superview();
    if (!parent) return;
    const Ref<View> keep = retained(this);  // the superview may hold the last reference
    const Ref<Window> from = window();
    parent->willRemoveSubview(*this);
    willMoveToSuperview(nullptr);
    if (from) moveToWindow(from.get(), nullptr, true);
    parent->removeSubview(*this);
    if (from) moveToWindow(from.get(), nullptr, false);
    didMoveToSuperview();
}

// Unlinks list entry, layer and superview without calling hooks; place() and removeFromSuperview()
// call those around it.
void View::removeSubview(const View& view)
{
    const Ref<View> keep = retained(const_cast<View*>(&view));
    {
        const ChangeNotice notice(*this, kSubviews);
        _subviews.erase(std::remove_if(_subviews.begin(), _subviews.end(), [&](const Ref<View>& each) { return each.get() == &view; }),
                        _subviews.end());
    }
    // Reads _layer directly so that a removal creates no layer, and leaves alone a layer that has
    // since been put under a different one.
    if (keep->_layer && keep->_layer->superlayer().get() == _layer.get()) keep->_layer->removeFromSuperlayer();
    const ChangeNotice notice(*keep, kSuperview);
    keep->_superview = Weak<View>();
    setNeedsLayout();
}

// Tells the whole subtree, parents before children, about a change of window: one pass before the
// move and one after it.
void View::moveToWindow(Window* from, Window* to, bool before)
{
    if (before) {
        if (from) {
            const Ref<Responder> first = from->firstResponder();
            const auto* view = dynamic_cast<const View*>(first.get());
            // Focus must not stay on a view that is leaving the window; the test covers this view
            // and everything below it.
            if (view && view->isDescendantOf(*this)) from->makeFirstResponder(nullptr);
        }
        willMoveToWindow(to);
    } else {
        didMoveToWindow();
    }
    // A copy, because the hooks may add or remove subviews during the loop.
    const std::vector<Ref<View>> children = _subviews;
    for (const auto& child : children) child->moveToWindow(from, to, before);
}

ValueArray View::subviewValues() const
{
    return ValueArray(_subviews.begin(), _subviews.end());
}

bool View::isDescendantOf(const View& view) const
{
    // Starts at the view itself, so a view counts as its own descendant.
    for (Ref<View> node = retained(const_cast<View*>(this)); node; node = node->superview())
        if (node.get() == &view) return true;
    return false;
}

// Looks at this view first, then through each subview's whole subtree from the back, so the first
// match in that order wins among equal tags. Null when none matches.
Ref<View> View::viewWithTag(std::int64_t tag)
{
    if (_tag == tag) return retained(this);
    for (const auto& view : _subviews)
        if (auto found = view->viewWithTag(tag)) return found;
    return nullptr;
}

Ref<Window> View::window() const
{
    // Climbs to the root, which is the answer only if it is a window; a detached tree gives null.
    // A window answers itself.
    Ref<View> node = retained(const_cast<View*>(this));
    while (Ref<View> parent = node->superview()) node = parent;
    return dynamicRefCast<Window>(node);
}

// MARK: geometry and looks

void View::setTag(std::int64_t tag)
{
    const ChangeNotice notice(*this, kTag);
    _tag = tag;
}

Rect View::frame() const
{
    return layer()->frame();
}

void View::setFrame(Rect frame)
{
    // Sizes are compared in bounds, so a pure move triggers no resizing or layout. The notice's
    // scope closes before sizeChanged() goes on to the subviews.
    const Size before = bounds().size();
    {
        const ChangeNotice notice(*this, kFrame);
        layer()->setFrame(frame);
    }
    if (bounds().size() != before) sizeChanged(before);
}

Rect View::bounds() const
{
    return layer()->bounds();
}

void View::setBounds(Rect bounds)
{
    const Size before = this->bounds().size();
    {
        const ChangeNotice notice(*this, kBounds);
        layer()->setBounds(bounds);
    }
    // Moving only the origin leaves the subviews' frames and the layout alone.
    if (bounds.size() != before) sizeChanged(before);
}

void View::sizeChanged(Size oldSize)
{
    const Size newSize = bounds().size();
    // A subview whose size changes here runs its own sizeChanged(), so resizing passes down the
    // tree. Constraints are solved later, in layoutIfNeeded().
    for (const auto& view : _subviews)
        if (view->_autoresizingMask != AutoresizingMask::none)
            view->setFrame(autoresizedFrame(view->frame(), view->_autoresizingMask, oldSize, newSize));
    setNeedsLayout();
}

Point View::center() const
{
    return layer()->position();
}

void View::setCenter(Point center)
{
    const ChangeNotice notice(*this, kCenter);
    layer()->setPosition(center);
}

AffineTransform View::transform() const
{
    return layer()->transform();
}

void View::setTransform(AffineTransform transform)
{
    const ChangeNotice notice(*this, kTransform);
    layer()->setTransform(transform);
}

double View::alpha() const
{
    return layer()->opacity();
}

void View::setAlpha(double alpha)
{
    const ChangeNotice notice(*this, kAlpha);
    // The layer receives a float, so 0.1 reaches it as about 0.1000000015.
    layer()->setOpacity(static_cast<float>(alpha));
}

bool View::isHidden() const
{
    return layer()->isHidden();
}

void View::setHidden(bool hidden)
{
    const ChangeNotice notice(*this, kHidden);
    layer()->setHidden(hidden);
}

Ref<Color> View::backgroundColor() const
{
    return layer()->backgroundColor();
}

void View::setBackgroundColor(Ref<Color> color)
{
    const ChangeNotice notice(*this, kBackgroundColor);
    layer()->setBackgroundColor(std::move(color));
}

bool View::clipsToBounds() const
{
    return layer()->masksToBounds();
}

void View::setClipsToBounds(bool clips)
{
    const ChangeNotice notice(*this, kClipsToBounds);
    layer()->setMasksToBounds(clips);
}

void View::setContentMode(ContentMode mode)
{
    const ChangeNotice notice(*this, kContentMode);
    _contentMode = mode;
    setNeedsDisplay();
}

// MARK: touches

bool View::pointInside(Point point, const Event*) const
{
    return bounds().contains(point);
}

// Finds the frontmost, deepest view under the point, or null. A view that is hidden, takes no
// interaction or is almost transparent (0.005, say) drops out with its whole subtree, and so does
// one that fails pointInside(), even where a subview sticks out under the point.
Ref<View> View::hitTest(Point point, const Event* event)
{
    if (isHidden() || !_userInteractionEnabled || alpha() < 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    const std::vector<Ref<View>> children = _subviews;
    // Later subviews lie in front, so the search runs from the end of the list.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        // The layer's transform leads from the child to its parent, so the inverse brings the
        // point into the child's coordinates.
        const Point inChild = (*child)->layer()->transformToSuperlayer().inverted().apply(point);
        if (Ref<View> found = (*child)->hitTest(inChild, event)) return found;
    }
    return retained(this);
}

Point View::convertPointToView(Point point, const View* view) const
{
    return layer()->convertPoint(point, view ? view->layer().get() : nullptr);
}

Point View::convertPointFromView(Point point, const View* view) const
{
    // With no view given, the point is taken to be in the coordinates of this tree's root layer.
    const Ref<Layer> from = view ? view->layer() : layer()->rootLayer();
    return from->convertPoint(point, layer().get());
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    return layer()->convertRect(rect, view ? view->layer().get() : nullptr);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    const Ref<Layer> from = view ? view->layer() : layer()->rootLayer();
    return from->convertRect(rect, layer().get());
}

// MARK: layout and drawing

void View::setNeedsLayout()
{
    _needsLayout = true;
    noteLayoutNeeded();
}

// Marks this view and its ancestors so that layoutIfNeeded(), coming from the top, finds the way
// here. Only a climb that reaches a window at the root asks for a frame.
void View::noteLayoutNeeded()
{
    Ref<View> node = retained(this);
    for (;;) {
        // A marked ancestor ends the climb, as an earlier one went on from there. The view's own
        // mark does not: during a layout pass its ancestors may be cleared already while it is
        // still marked, and they need marking again.
        if (node->_subtreeNeedsLayout && node.get() != this) return;   // already on its way
        node->_subtreeNeedsLayout = true;
        Ref<View> parent = node->superview();
        if (!parent) break;
        node = std::move(parent);
    }
    if (auto* window = dynamic_cast<Window*>(node.get())) window->requestFrame();
}

void View::layoutIfNeeded()
{
    if (!_subtreeNeedsLayout) return;
    // Both marks are cleared before the work they stand for, so a setNeedsLayout() made during
    // layout is kept for another pass instead of being wiped.
    _subtreeNeedsLayout = false;
    if (_needsLayout) {
        _needsLayout = false;
        // Constraints come first, so layoutSubviews() sees the solved frames and has the last word
        // on them.
        LayoutSolver::solve(*this, _constraints);
        layoutSubviews();
    }
    const std::vector<Ref<View>> children = _subviews;
    for (const auto& child : children) child->layoutIfNeeded();
}

void View::addConstraint(const Ref<LayoutConstraint>& constraint)
{
    if (!constraint) return;
    // A constraint has one owner at a time, so it leaves its old view before joining this one.
    // Adding it again to the same view changes nothing.
    if (const Ref<View> owner = constraint->owner(); owner && owner.get() != this) owner->removeConstraint(*constraint);
    if (std::find(_constraints.begin(), _constraints.end(), constraint) != _constraints.end()) return;
    constraint->_owner = Weak<View>(this);
    _constraints.push_back(constraint);
    setNeedsLayout();
}

void View::addConstraints(const LayoutConstraints& constraints)
{
    for (const Ref<LayoutConstraint>& constraint : constraints) addConstraint(constraint);
}

LayoutConstraints View::addConstraintsWithVisualFormat(std::string_view format,
                                                       const std::map<std::string, Ref<View>, std::less<>>& views,
                                                       const std::map<std::string, double, std::less<>>& metrics)
{
    Result<LayoutConstraints> made = LayoutConstraint::constraintsWithVisualFormat(format, views, metrics);
    // A format that cannot be read is logged, adds no constraint and gives an empty list. On
    // success the caller gets the constraints back and can later hand them to removeConstraints().
    if (!made) {
        log("%@", made.error().description());
        return {};
    }
    addConstraints(*made);
    return *made;
}

// Matches by identity, not by equal content, and ignores a constraint this view does not hold. The
// owner is cleared before the erase, which may drop the last reference.
void View::removeConstraint(const LayoutConstraint& constraint)
{
    const auto found = std::find_if(_constraints.begin(), _constraints.end(),
                                    [&](const Ref<LayoutConstraint>& held) { return held.get() == &constraint; });
    if (found == _constraints.end()) return;
    (*found)->_owner = Weak<View>();
    _constraints.erase(found);
    setNeedsLayout();
}

void View::removeConstraints(const LayoutConstraints& constraints)
{
    for (const Ref<LayoutConstraint>& constraint : constraints)
        if (constraint) removeConstraint(*constraint);
}

Size View::sizeThatFits(Size) const
{
    // Ignores the offered size and answers the current one.
    return bounds().size();
}

void View::sizeToFit()
{
    const Rect current = frame();
    const Size fitted = sizeThatFits(current.size());
    setFrame({current.x, current.y, fitted.width, fitted.height});
}

void View::setNeedsDisplay()
{
    // A view that draws no content is skipped, which also avoids creating its layer just for this.
    if (_drawsContent) layer()->setNeedsDisplay();
}

void View::drawRect(GraphicsContext&, const Rect&) {}

void View::setDrawsContent(bool draws)
{
    _drawsContent = draws;
    // A layer made later is marked in layer() instead. Switching drawing off marks an existing
    // layer too.
    if (_layer) _layer->setNeedsDisplay();
}

void View::drawLayerInContext(Layer&, GraphicsContext& context)
{
    // Passes the whole bounds, so drawRect() is asked for the full view and not for a part of it.
    drawRect(context, bounds());
}

// MARK: animation

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
                   double delay)
{
    animateWithCurve(AnimationCurve::easeInEaseOut, duration, changes, std::move(completion), delay);
}

void animateWithCurve(AnimationCurve curve, double duration, const std::function<void()>& changes,
                      std::function<void(bool)> completion, double delay)
{
    // The group is shared with the animator through the pushed block, so the completion can
    // outlive this call.
    auto group = std::make_shared<detail::AnimationGroup>();
    group->completion = std::move(completion);
    detail::Animator& animator = detail::Animator::shared();
    animator.pushBlock({duration, delay, group, curve});
    // Runs at once, before this function returns; the push and pop around it limit the block's
    // settings to the changes made here.
    changes();
    animator.popBlock();
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    detail::Animator& animator = detail::Animator::shared();
    // Zero duration, zero delay and no group: pushed on top of an enclosing animate() block, it
    // covers only these changes and carries no completion.
    animator.pushBlock({0.0, 0.0, nullptr});
    changes();
    animator.popBlock();
}

// MARK: responder chain

Ref<Responder> View::nextResponder() const
{
    // A view with a live controller passes events to it before its superview.
    if (const Ref<ViewController> controller = _viewController.lock()) return controller;
    return superview();
}

Ref<ViewController> View::viewController() const
{
    return _viewController.lock();
}

Ref<Window> View::responderWindow() const
{
    return window();
}

void View::setViewController(ViewController* controller)
{
    // Held weakly, so a view does not keep its controller alive; once the controller is gone,
    // nextResponder() goes straight to the superview.
    _viewController = Weak<ViewController>(controller);
}

}  // namespace platform
