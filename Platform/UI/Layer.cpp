/*
 * Keeps a tree of layers with their geometry and looks, animates some of their changes and tells
 * the tree's host what to redraw. Setters store the final value at once; for bounds, position,
 * transform, opacity and background colour they first take the presentation, so that animateChange
 * can run from what is on screen to the new value. Changes end in noteChange, which marks the
 * layer and its ancestors and then calls the root's host. Animations live in _render beside the
 * change flags, and presentation() lays them over the stored values for a given time.
 */
#include "Platform/UI/Layer.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/detail/Animator.h"
#include "Platform/UI/detail/LayerTreeAccess.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Limits an opacity to 0 to 1: 1.5 gives 1 and -0.2 gives 0. NaN and both infinities give 1, so a
// broken value leaves the layer opaque instead of making it vanish.
float unitOpacity(float opacity)
{
    return std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
}

// No colour counts as transparent black, which lets a background fade in from nothing or out to
// nothing like any other colour change.
std::array<double, 4> components(const Ref<Color>& color)
{
    if (!color) return {0.0, 0.0, 0.0, 0.0};
    return {color->red(), color->green(), color->blue(), color->alpha()};
}

// Declared without a general body, so only the types specialised below can be mixed; a new
// animated type needs its own specialisation.
template <class T>
T mix(const T& from, const T& to, double fraction);

template <>
double mix(const double& from, const double& to, double fraction)
{
    // Fraction 0 gives from and 1 gives to: between 10 and 20, a fraction of 0.25 gives 12.5.
    return from + (to - from) * fraction;
}

template <>
Point mix(const Point& from, const Point& to, double fraction)
{
    return {mix(from.x, to.x, fraction), mix(from.y, to.y, fraction)};
}

template <>
Rect mix(const Rect& from, const Rect& to, double fraction)
{
    return {mix(from.x, to.x, fraction), mix(from.y, to.y, fraction), mix(from.width, to.width, fraction),
            mix(from.height, to.height, fraction)};
}

// Moves the six matrix numbers separately in straight lines, without splitting the transform into
// rotation and scale. A scale from 1 to 2 stands at 1.5 halfway.
template <>
AffineTransform mix(const AffineTransform& from, const AffineTransform& to, double fraction)
{
    return {mix(from.a, to.a, fraction),   mix(from.b, to.b, fraction),   mix(from.c, to.c, fraction),
            mix(from.d, to.d, fraction),   mix(from.tx, to.tx, fraction), mix(from.ty, to.ty, fraction)};
}

template <>
std::array<double, 4> mix(const std::array<double, 4>& from, const std::array<double, 4>& to, double fraction)
{
    return {mix(from[0], to[0], fraction), mix(from[1], to[1], fraction), mix(from[2], to[2], fraction),
            mix(from[3], to[3], fraction)};
}

}  // namespace

// Puts the anchor at the origin, applies the transform there, and then carries the anchor to
// position, so rotation and scale turn about the anchor. With bounds (0, 0, 100, 50), anchor (0.5,
// 0.5), position (200, 100) and no transform, the corner (0, 0) goes to (-50, -25) and ends at
// (150, 75).
AffineTransform LayerPresentation::toSuperlayer(Point anchorPoint) const
{
    const double anchorX = bounds.x + anchorPoint.x * bounds.width;
    const double anchorY = bounds.y + anchorPoint.y * bounds.height;
    return AffineTransform::translation(-anchorX, -anchorY)
        .concat(transform)
        .concat(AffineTransform::translation(position.x, position.y));
}

const ClassInfo& Layer::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<Layer>("Layer", Object::staticClassInfo())
            .property(kBounds, &Layer::bounds, &Layer::setBounds)
            .property(kPosition, &Layer::position, &Layer::setPosition)
            .property(kAnchorPoint, &Layer::anchorPoint, &Layer::setAnchorPoint)
            .property(kTransform, &Layer::transform, &Layer::setTransform)
            .property(kFrame, &Layer::frame, &Layer::setFrame)
            .property(kOpacity, &Layer::opacity, &Layer::setOpacity)
            .property(kHidden, &Layer::isHidden, &Layer::setHidden)
            .property(kMasksToBounds, &Layer::masksToBounds, &Layer::setMasksToBounds)
            .property(kBackgroundColor, &Layer::backgroundColor, &Layer::setBackgroundColor)
            .property(kCornerRadius, &Layer::cornerRadius, &Layer::setCornerRadius)
            .property(kBorderWidth, &Layer::borderWidth, &Layer::setBorderWidth)
            .property(kBorderColor, &Layer::borderColor, &Layer::setBorderColor)
            .property(kShadowColor, &Layer::shadowColor, &Layer::setShadowColor)
            .property(kShadowOpacity, &Layer::shadowOpacity, &Layer::setShadowOpacity)
            .property(kShadowRadius, &Layer::shadowRadius, &Layer::setShadowRadius)
            .property(kShadowOffset, &Layer::shadowOffset, &Layer::setShadowOffset)
            .property(kShouldRasterize, &Layer::shouldRasterize, &Layer::setShouldRasterize)
            .property(kRasterizationScale, &Layer::rasterizationScale, &Layer::setRasterizationScale)
            .property(kContents, &Layer::contents, &Layer::setContents)
            .property(kContentsGravity, &Layer::contentsGravity, &Layer::setContentsGravity);
    return info;
}

QB_REGISTER_CLASS(Layer);

// The other methods use _render without testing it, so it has to exist from construction on.
Layer::Layer() : _shadowColor(Color::blackColor()), _render(std::make_unique<detail::LayerRenderState>()) {}

Layer::~Layer()
{
    // A sublayer that someone else still holds outlives this layer and becomes the root of its own
    // tree.
    for (const auto& layer : _sublayers) layer->_superlayer = Weak<Layer>();
}

// MARK: geometry

void Layer::setBounds(Rect bounds)
{
    if (bounds == _bounds) return;
    // Taken before the value changes, and at the present moment of any running animation. If a
    // move from 0 to 100 is at 50 when 200 is set, the new move runs from 50 to 200 without a
    // jump.
    const LayerPresentation before = presentation(detail::Animator::shared().now());
    const bool resized = bounds.size() != _bounds.size();
    {
        const ChangeNotice notice(*this, kBounds);
        _bounds = bounds;
    }
    animateChange(kBounds, before);
    // Only a new size calls for drawing the content again; moving the bounds' origin shifts what
    // is already drawn.
    if (resized && drawsContent()) _needsDisplay = true;
    geometryDidChange();
}

void Layer::setPosition(Point position)
{
    if (position == _position) return;
    const LayerPresentation before = presentation(detail::Animator::shared().now());
    {
        const ChangeNotice notice(*this, kPosition);
        _position = position;
    }
    animateChange(kPosition, before);
    geometryDidChange();
}

// The position stays, so the layer moves on screen: with width 100 and position x 60, going from
// anchor x 0.5 to 0 shifts the frame's left edge from 10 to 60. The change is not animated.
void Layer::setAnchorPoint(Point anchorPoint)
{
    if (anchorPoint == _anchorPoint) return;
    const ChangeNotice notice(*this, kAnchorPoint);
    _anchorPoint = anchorPoint;
    geometryDidChange();
}

void Layer::setTransform(AffineTransform transform)
{
    if (transform == _transform) return;
    const LayerPresentation before = presentation(detail::Animator::shared().now());
    {
        const ChangeNotice notice(*this, kTransform);
        _transform = transform;
    }
    animateChange(kTransform, before);
    geometryDidChange();
}

Rect Layer::frame() const noexcept
{
    return transformToSuperlayer().apply(_bounds);
}

// Has no stored value of its own but is split into bounds size and position; the bounds' origin is
// kept. With the anchor at (0.5, 0.5), the frame (10, 20, 100, 50) gives bounds of 100 by 50 and
// position (60, 45). Each part animates under its own key, so turning off the action for one
// leaves the other moving.
void Layer::setFrame(Rect frame)
{
    const ChangeNotice notice(*this, kFrame);
    setBounds({_bounds.x, _bounds.y, frame.width, frame.height});
    setPosition({frame.x + _anchorPoint.x * frame.width, frame.y + _anchorPoint.y * frame.height});
}

// MARK: looks

void Layer::setOpacity(float opacity)
{
    // Limited before the comparison, so setting 1.5 on a fully opaque layer counts as no change.
    opacity = unitOpacity(opacity);
    if (opacity == _opacity) return;
    const LayerPresentation before = presentation(detail::Animator::shared().now());
    {
        const ChangeNotice notice(*this, kOpacity);
        _opacity = opacity;
    }
    animateChange(kOpacity, before);
    geometryDidChange();
}

void Layer::setHidden(bool hidden)
{
    if (hidden == _hidden) return;
    const ChangeNotice notice(*this, kHidden);
    _hidden = hidden;
    geometryDidChange();
}

void Layer::setMasksToBounds(bool masks)
{
    if (masks == _masksToBounds) return;
    const ChangeNotice notice(*this, kMasksToBounds);
    _masksToBounds = masks;
    geometryDidChange();
}

void Layer::setBackgroundColor(Ref<Color> color)
{
    // Compares by value as well as by pointer, so an equal colour in another object starts no
    // animation. Two nulls are the same, while null against a colour is a change.
    const bool same = color == _backgroundColor || (color && _backgroundColor && color->isEqual(*_backgroundColor));
    if (same) return;
    const LayerPresentation before = presentation(detail::Animator::shared().now());
    {
        const ChangeNotice notice(*this, kBackgroundColor);
        _backgroundColor = std::move(color);
    }
    animateChange(kBackgroundColor, before);
    contentDidChange();
}

void Layer::setCornerRadius(double radius)
{
    // Negative, NaN and infinite radii all become 0, which keeps the stored radius finite and not
    // negative.
    radius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius == _cornerRadius) return;
    const ChangeNotice notice(*this, kCornerRadius);
    _cornerRadius = radius;
    contentDidChange();
}

void Layer::setBorderWidth(double width)
{
    width = std::isfinite(width) ? std::max(0.0, width) : 0.0;
    if (width == _borderWidth) return;
    const ChangeNotice notice(*this, kBorderWidth);
    _borderWidth = width;
    contentDidChange();
}

void Layer::setBorderColor(Ref<Color> color)
{
    const ChangeNotice notice(*this, kBorderColor);
    _borderColor = std::move(color);
    contentDidChange();
}

void Layer::setShadowColor(Ref<Color> color)
{
    const ChangeNotice notice(*this, kShadowColor);
    _shadowColor = std::move(color);
    geometryDidChange();
}

void Layer::setShadowOpacity(float opacity)
{
    opacity = unitOpacity(opacity);
    if (opacity == _shadowOpacity) return;
    const ChangeNotice notice(*this, kShadowOpacity);
    _shadowOpacity = opacity;
    // Has to be read before geometryDidChange() raises subtreeVersion. With both versions at 7,
    // the call makes subtreeVersion 8 and shadowVersion then follows to 8; a shadow that was
    // already out of date stays so.
    const bool shadowCurrent = _render->shadowVersion == _render->subtreeVersion;
    geometryDidChange();
    // The blurred shadow is kept without its opacity, which applies as it is drawn: a glow
    // that pulses draws its kept shadow more or less strongly instead of blurring it anew.
    if (shadowCurrent) _render->shadowVersion = _render->subtreeVersion;
}

void Layer::setShadowRadius(double radius)
{
    radius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius == _shadowRadius) return;
    const ChangeNotice notice(*this, kShadowRadius);
    _shadowRadius = radius;
    geometryDidChange();
}

void Layer::setShadowOffset(Size offset)
{
    if (offset == _shadowOffset) return;
    const ChangeNotice notice(*this, kShadowOffset);
    _shadowOffset = offset;
    geometryDidChange();
}

void Layer::setShadowPath(std::optional<Path> path)
{
    _shadowPath = std::move(path);
    geometryDidChange();
}

void Layer::setShouldRasterize(bool rasterize)
{
    if (rasterize == _shouldRasterize) return;
    const ChangeNotice notice(*this, kShouldRasterize);
    _shouldRasterize = rasterize;
    contentDidChange();
}

void Layer::setRasterizationScale(double scale)
{
    // Zero, negative and non-finite scales fall back to 1, so the stored scale is finite and above
    // zero.
    scale = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    if (scale == _rasterizationScale) return;
    const ChangeNotice notice(*this, kRasterizationScale);
    _rasterizationScale = scale;
    contentDidChange();
}

void Layer::setContents(Ref<Image> image)
{
    // Images are compared by identity, so another image object counts as a change even if it looks
    // the same.
    if (image == _contents) return;
    const ChangeNotice notice(*this, kContents);
    _contents = std::move(image);
    contentDidChange();
}

void Layer::setContentsGravity(ContentMode gravity)
{
    if (gravity == _contentsGravity) return;
    const ChangeNotice notice(*this, kContentsGravity);
    _contentsGravity = gravity;
    contentDidChange();
}

// MARK: the tree

void Layer::addSublayer(const Ref<Layer>& layer)
{
    insertSublayer(layer, _sublayers.size());
}

// Puts the layer at index among the sublayers, taking it out of its present parent first. Within
// the same parent, index counts after the removal: moving A to index 2 in A, B, C first leaves B,
// C and then gives B, C, A.
void Layer::insertSublayer(const Ref<Layer>& layer, std::size_t index)
{
    QB_ASSERT_MAIN_THREAD();
    if (!QB_VERIFY(layer && layer.get() != this)) return;
    // Walks up from this layer; if the new sublayer is found among the ancestors, nothing is
    // changed. A cycle would make the loops that climb to the root run without end.
    for (Ref<Layer> node = superlayer(); node; node = node->superlayer())
        if (!QB_VERIFY(node.get() != layer.get())) return;   // no cycles
    // The caller's reference may be the very entry in a parent's _sublayers that the removal
    // erases, so a reference of our own keeps the layer alive until it is adopted.
    const Ref<Layer> keep = layer;
    if (keep->superlayer().get() == this) {
        removeSublayer(*keep);
    } else {
        keep->removeFromSuperlayer();
    }
    adopt(keep, index);
}

void Layer::adopt(const Ref<Layer>& layer, std::size_t index)
{
    // An index past the end is cut to the end, so any index appends at worst.
    _sublayers.insert(_sublayers.begin() + static_cast<std::ptrdiff_t>(std::min(index, _sublayers.size())), layer);
    layer->_superlayer = Weak<Layer>(this);
    detail::LayerRenderState& state = *layer->_render;
    // The rectangles belong to the layer's former place; left as they are, they would be taken for
    // areas it covers in the new tree.
    state.ownRect = {};
    state.subtreeRect = {};
    layer->noteChange(Alteration::geometry);
}

void Layer::removeFromSuperlayer()
{
    QB_ASSERT_MAIN_THREAD();
    const Ref<Layer> parent = superlayer();
    if (!parent) return;
    // The parent's list may hold the last reference, and removeSublayer still works with this
    // layer after erasing it there.
    const Ref<Layer> keep = retained(this);
    parent->removeSublayer(*this);
}

void Layer::removeSublayer(const Layer& layer)
{
    const auto found = std::find_if(_sublayers.begin(), _sublayers.end(),
                                    [&](const Ref<Layer>& each) { return each.get() == &layer; });
    if (found == _sublayers.end()) return;
    const Ref<Layer> keep = *found;
    _sublayers.erase(found);
    keep->_superlayer = Weak<Layer>();
    // Goes before the rectangle is cleared below, as it tells the host which area the removed
    // layer and its sublayers leave free. The host is sought from this layer, since the removed
    // one no longer leads up to it.
    if (LayerHost* windowHost = host()) windowHost->layerTreeDidUncover(keep->_render->subtreeRect);
    keep->_render->ownRect = {};
    keep->_render->subtreeRect = {};
    noteChange(Alteration::sublayers);   // the uncovered area is drawn; this layer's own pixels stay
}

Ref<Layer> Layer::rootLayer() const
{
    Ref<Layer> node = retained(const_cast<Layer*>(this));
    while (Ref<Layer> parent = node->superlayer()) node = parent;
    return node;
}

// Stored before the change is noted, so that when this layer is the root, the new host hears of
// the tree at once. A null host detaches the tree and nobody is called.
void Layer::setHost(LayerHost* host)
{
    _host = host;
    noteChange(Alteration::geometry);
}

// Only the root's host counts; one set on a layer further down is passed over. Null means that the
// tree is not attached.
LayerHost* Layer::host() const
{
    const Layer* node = this;
    Ref<Layer> keep;
    while (Ref<Layer> parent = node->superlayer()) {
        // The link upwards is weak, so this reference keeps the parent alive while node points to
        // it.
        keep = parent;
        node = keep.get();
    }
    return node->_host;
}

// MARK: content

void Layer::setNeedsDisplay()
{
    // Asks for the layer's own drawing to be made again, which the setters for looks such as
    // border and corner radius do not; they only note the change.
    _needsDisplay = true;
    contentDidChange();
}

bool Layer::drawsContent() const
{
    return _delegate != nullptr && _delegate->layerDrawsContent(*this);
}

void Layer::drawInContext(GraphicsContext& context)
{
    if (_delegate != nullptr) _delegate->drawLayerInContext(*this, context);
}

// MARK: changes

void Layer::contentDidChange()
{
    noteChange(Alteration::content);
}

void Layer::geometryDidChange()
{
    noteChange(Alteration::geometry);
}

// Flags what changed on this layer alone, then raises the version and marks the subtree of this
// layer and its ancestors up to the root. Siblings keep their version, so what was kept for them
// can still be recognised as current. The root's host is called once per note.
void Layer::noteChange(Alteration change)
{
    // A change of sublayers sets neither flag, as this layer's own pixels and place stay the same.
    if (change == Alteration::geometry) _render->geometryChanged = true;
    else if (change == Alteration::content) _render->contentChanged = true;
    Layer* node = this;
    Ref<Layer> keep;
    for (;;) {
        ++node->_render->subtreeVersion;
        node->_render->subtreeChanged = true;
        Ref<Layer> parent = node->superlayer();
        if (!parent) break;
        keep = std::move(parent);
        node = keep.get();
    }
    if (node->_host != nullptr) node->_host->layerTreeDidChange();
}

// MARK: animations

void Layer::setActionEnabled(const Key& key, bool enabled)
{
    // Only the keys turned off are stored, so a key is enabled until told otherwise.
    if (enabled) _disabledActions.erase(key);
    else _disabledActions.insert(key);
}

bool Layer::isActionEnabled(const Key& key) const
{
    return _disabledActions.find(key) == _disabledActions.end();
}

bool Layer::hasAnimations() const noexcept
{
    return !_render->animations.empty();
}

std::vector<Key> Layer::animationKeys() const
{
    std::vector<Key> keys;
    for (const auto& animation : _render->animations) keys.push_back(animation.key);
    return keys;
}

void Layer::removeAnimation(const Key& key)
{
    const auto removed = std::erase_if(_render->animations, [&](const detail::LayerAnimation& animation) {
        if (animation.key != key) return false;
        // Tells the group that one of its animations was cut off and did not reach its end.
        if (animation.group) animation.group->finished = false;
        return true;
    });
    if (removed > 0) geometryDidChange();
}

void Layer::removeAllAnimations()
{
    for (auto& animation : _render->animations)
        if (animation.group) animation.group->finished = false;
    _render->animations.clear();
    geometryDidChange();
}

// Decides whether a change of key should animate. An open animation block settles it by its
// duration alone, so a block of duration 0 makes changes immediate even within a timed
// transaction. Outside a block only layers without a delegate animate, and only with actions on, a
// transaction duration above 0 and a host.
bool Layer::animates(const Key& key) const
{
    if (!isActionEnabled(key)) return false;
    detail::Animator& animator = detail::Animator::shared();
    if (const detail::AnimationBlock* block = animator.currentBlock()) return block->duration > 0.0;
    if (_delegate != nullptr || animator.actionsDisabled() || animator.transactionDuration() <= 0.0) return false;
    return host() != nullptr;   // a layer nobody sees has nothing to show in between
}

// Called after the new value is stored, with the presentation taken before it; model() therefore
// gives the end of the animation. Timing, curve and group come from the current block, or else
// from the transaction, which has no delay.
void Layer::animateChange(const Key& key, const LayerPresentation& before)
{
    if (!animates(key)) return;
    detail::Animator& animator = detail::Animator::shared();
    const detail::AnimationBlock* block = animator.currentBlock();
    detail::LayerAnimation animation;
    animation.key = key;
    const LayerPresentation after = model();
    if (key == kBounds) animation.from = before.bounds, animation.to = after.bounds;
    else if (key == kPosition) animation.from = before.position, animation.to = after.position;
    else if (key == kOpacity) animation.from = before.opacity, animation.to = after.opacity;
    else if (key == kTransform) animation.from = before.transform, animation.to = after.transform;
    else animation.from = components(before.backgroundColor), animation.to = components(after.backgroundColor);
    animation.begin = animator.now() + secondsToDuration(block ? block->delay : 0.0);
    animation.duration = secondsToDuration(block ? block->duration : animator.transactionDuration());
    animation.group = block ? block->group : animator.transactionGroup();
    animation.curve = block ? block->curve : animator.transactionCurve();
    auto& animations = _render->animations;
    // Leaves at most one animation for a key. The old one can go, because the new one already
    // starts from the value it had reached.
    for (auto found = animations.begin(); found != animations.end();) {
        if (found->key == key) {
            if (found->group) found->group->finished = false;   // retargeted before its end
            found = animations.erase(found);
        } else {
            ++found;
        }
    }
    animations.push_back(std::move(animation));
    animator.track(*this);
}

LayerPresentation Layer::model() const
{
    return {_bounds, _position, _transform, _opacity, _backgroundColor};
}

// Starts from the stored values and replaces those that are still under way at now. The layer
// itself is not altered, so it can be asked at any time.
LayerPresentation Layer::presentation(MonotonicTime now) const
{
    LayerPresentation values = model();
    for (const detail::LayerAnimation& animation : _render->animations) {
        const double fraction = animation.progress(now);
        // The stored value already equals the animation's end, so an ended animation that has not
        // yet been dropped needs no mixing.
        if (fraction >= 1.0) continue;
        if (animation.key == kBounds) values.bounds = mix(std::get<Rect>(animation.from), std::get<Rect>(animation.to), fraction);
        else if (animation.key == kPosition)
            values.position = mix(std::get<Point>(animation.from), std::get<Point>(animation.to), fraction);
        else if (animation.key == kOpacity)
            values.opacity = mix(std::get<double>(animation.from), std::get<double>(animation.to), fraction);
        else if (animation.key == kTransform)
            values.transform = mix(std::get<AffineTransform>(animation.from), std::get<AffineTransform>(animation.to), fraction);
        else {
            // Halfway from no colour to opaque red, (0, 0, 0, 0) to (1, 0, 0, 1), this gives (0.5,
            // 0, 0, 0.5).
            const auto rgba = mix(std::get<std::array<double, 4>>(animation.from), std::get<std::array<double, 4>>(animation.to), fraction);
            values.backgroundColor = Color::rgb(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
    }
    return values;
}

// Leaves the groups' finished flags alone, since these animations ran to their end, unlike those
// removed or retargeted. Returns whether the layer has others left.
bool detail::LayerTreeAccess::dropEndedAnimations(Layer& layer, MonotonicTime now)
{
    auto& animations = layer._render->animations;
    std::erase_if(animations, [now](const LayerAnimation& animation) { return animation.progress(now) >= 1.0; });
    return !animations.empty();
}

// MARK: coordinates

AffineTransform Layer::transformToSuperlayer() const
{
    // Uses the stored values, so frames and conversions show where the layer will end up and not
    // where a running animation has it now.
    return model().toSuperlayer(_anchorPoint);
}

namespace {

// The layer's coordinates to its root's (the root's own bounds space).
AffineTransform toRoot(const Layer* node)
{
    AffineTransform transform;
    Ref<Layer> keep;
    while (node != nullptr) {
        Ref<Layer> parent = node->superlayer();
        if (!parent) break;
        transform = transform.concat(node->transformToSuperlayer());
        keep = std::move(parent);
        node = keep.get();
    }
    return transform;
}

}  // namespace

// Goes through the root's coordinates, which are also the answer when other is null. Both layers
// have to be in the same tree, as otherwise the two roots have no space in common.
Point Layer::convertPoint(Point point, const Layer* other) const
{
    const Point inRoot = toRoot(this).apply(point);
    return other == nullptr ? inRoot : toRoot(other).inverted().apply(inRoot);
}

// Converts all four corners and returns the upright box around them, because a rotation may make
// any of them the outermost. A rectangle of 10 by 4 turned by 90 degrees comes back as 4 by 10; at
// other angles the box is larger than the turned shape.
Rect Layer::convertRect(const Rect& rect, const Layer* other) const
{
    const Point corners[] = {convertPoint({rect.x, rect.y}, other), convertPoint({rect.maxX(), rect.y}, other),
                             convertPoint({rect.x, rect.maxY()}, other), convertPoint({rect.maxX(), rect.maxY()}, other)};
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const Point& corner : corners) {
        left = std::min(left, corner.x), right = std::max(right, corner.x);
        top = std::min(top, corner.y), bottom = std::max(bottom, corner.y);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace platform
