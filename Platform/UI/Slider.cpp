/*
 * Keeps a number within a range and translates it both ways: into the frames of three image views,
 * and from a finger's position back into the number. A new image or control state goes through
 * `showState`, which picks the images and asks for layout; `layoutSubviews` then places the views
 * with `trackRectForBounds` and `thumbRectForBounds`. The touch methods share the grab offset and
 * a changed flag, set up when tracking begins, used while it continues and settled when it ends.
 * Dragging stores its result through `setValue`, so limits and notices are the same as for code.
 */
#include "Platform/UI/Slider.h"

#include "Platform/UI/AccessibilityNotices.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The looks of a slider no one gave images: a thin rounded track and a round knob, drawn
// here once at scale 2.
Ref<Image> drawnTrack(const Color& color)
{
    // 12 by 4 pixels at scale 2 make an image of 6 by 2 points. The caps of 2.5 points keep the
    // rounded ends unstretched and leave 1 point in the middle to stretch.
    auto context = GraphicsContext::makeBitmap(12, 4);
    context->setFillColor(color);
    context->fillPath(Path::roundedRect({0, 0, 12, 4}, 2));
    return context->makeImage(2.0)->resizableImageWithCapInsets({0.0, 2.5, 0.0, 2.5});
}

const Ref<Image>& drawnMinimumTrack()
{
    static const Ref<Image> image = drawnTrack(*Color::rgb(0.0, 0.48, 1.0));
    return image;
}

const Ref<Image>& drawnMaximumTrack()
{
    static const Ref<Image> image = drawnTrack(*Color::white(0.72));
    return image;
}

const Ref<Image>& drawnThumb()
{
    static const Ref<Image> image = [] {
        // The translucent disc must go down first: the white one then covers all but a thin rim of
        // it, 1 pixel wide at the left and right. The image measures 28 points, and this whole
        // width, not the 25 points of the white disc, counts as the thumb's width in layout.
        auto context = GraphicsContext::makeBitmap(56, 56);
        context->setFillColor(*Color::white(0.0, 0.25));
        context->fillEllipse({2, 1, 52, 52});
        context->setFillColor(*Color::whiteColor());
        context->fillEllipse({3, 3, 50, 50});
        return context->makeImage(2.0);
    }();
    return image;
}

}  // namespace

const ClassInfo& Slider::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Slider>("Slider", Control::staticClassInfo())
                                 .property(kValue, &Slider::value, &Slider::setValue)
                                 .property(kMinimumValue, &Slider::minimumValue, &Slider::setMinimumValue)
                                 .property(kMaximumValue, &Slider::maximumValue, &Slider::setMaximumValue)
                                 .property(kContinuous, &Slider::isContinuous, &Slider::setContinuous);
    return info;
}

QB_REGISTER_CLASS(Slider);

Slider::Slider() : Slider(Rect{}) {}

// The three views must exist before `showState` gives them images. The thumb is added last so that
// it lies over both tracks.
Slider::Slider(Rect frame) : Control(frame)
{
    setOpaque(false);
    _minimumTrackView = make<ImageView>();
    _maximumTrackView = make<ImageView>();
    _thumbView = make<ImageView>();
    addSubview(_minimumTrackView);
    addSubview(_maximumTrackView);
    addSubview(_thumbView);
    showState();
}

void Slider::setValue(float value)
{
    // NaN would pass through the clamp and never compare equal to the old value, so non-finite
    // input is dropped and the old value stays.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, _minimum, std::max(_minimum, _maximum));
    if (value == _value) return;
    {
        // The block ends the notice's life right after the assignment, before layout and
        // accessibility hear of the change.
        const ChangeNotice notice(*this, kValue);
        _value = value;
    }
    setNeedsLayout();
    AccessibilityNotices::post(*this, AccessibilityNotices::Change::value);
}

void Slider::setValueAnimated(float value, bool animated)
{
    setValue(value);
    if (!animated) return;
    // `setValue` only marks the layout as needed; laying out inside the animation block sets the
    // new frames there, so the views move to them over a quarter of a second.
    View::animate(0.25, [this] { layoutSubviews(); });
}

void Slider::setMinimumValue(float minimum)
{
    if (!std::isfinite(minimum)) return;
    {
        const ChangeNotice notice(*this, kMinimumValue);
        _minimum = minimum;
        // A minimum above the maximum takes the maximum along, which keeps the range in order:
        // with 0 to 1 and a new minimum of 3, both limits and then the value become 3.
        _maximum = std::max(_maximum, minimum);
    }
    setValue(std::max(_value, minimum));
    // Needed even when the value stays, because `setValue` then returns early although the thumb's
    // place within the range has moved.
    setNeedsLayout();
}

void Slider::setMaximumValue(float maximum)
{
    if (!std::isfinite(maximum)) return;
    {
        const ChangeNotice notice(*this, kMaximumValue);
        _maximum = maximum;
        // The mirror of `setMinimumValue`: with 0 to 1 and a new maximum of -2, the minimum and
        // the value also become -2.
        _minimum = std::min(_minimum, maximum);
    }
    setValue(std::min(_value, maximum));
    setNeedsLayout();
}

void Slider::setThumbImage(Ref<Image> image, std::uint64_t state)
{
    // A null image is stored as no entry; kept as an entry, it would stop `currentThumbImage` from
    // falling back to the drawn knob.
    _thumbs.set(state, image ? std::optional<Ref<Image>>(std::move(image)) : std::nullopt);
    showState();
}

Ref<Image> Slider::thumbImageForState(std::uint64_t state) const
{
    // Gives only what was set for exactly this state, or null; the drawn knob is never returned
    // here.
    return _thumbs.exact(state).value_or(nullptr);
}

void Slider::setMinimumTrackImage(Ref<Image> image, std::uint64_t state)
{
    _minimumTracks.set(state, image ? std::optional<Ref<Image>>(std::move(image)) : std::nullopt);
    showState();
}

Ref<Image> Slider::minimumTrackImageForState(std::uint64_t state) const
{
    return _minimumTracks.exact(state).value_or(nullptr);
}

void Slider::setMaximumTrackImage(Ref<Image> image, std::uint64_t state)
{
    _maximumTracks.set(state, image ? std::optional<Ref<Image>>(std::move(image)) : std::nullopt);
    showState();
}

Ref<Image> Slider::maximumTrackImageForState(std::uint64_t state) const
{
    return _maximumTracks.exact(state).value_or(nullptr);
}

Ref<Image> Slider::currentThumbImage() const
{
    return _thumbs.current(state()).value_or(drawnThumb());
}

Ref<Image> Slider::currentTrackImage(const ControlStateTable<Ref<Image>>& table, bool minimumSide) const
{
    // The table does not tell which side it serves, so `minimumSide` chooses the drawn track that
    // stands in.
    return table.current(state()).value_or(minimumSide ? drawnMinimumTrack() : drawnMaximumTrack());
}

void Slider::stateDidChange()
{
    showState();
}

void Slider::showState()
{
    _thumbView->setImage(currentThumbImage());
    _minimumTrackView->setImage(currentTrackImage(_minimumTracks, true));
    _maximumTrackView->setImage(currentTrackImage(_maximumTracks, false));
    // Another thumb or track image may have another size, and the frames depend on it.
    setNeedsLayout();
}

Rect Slider::trackRectForBounds(const Rect& bounds) const
{
    const Ref<Image> track = currentTrackImage(_minimumTracks, true);
    // The minimum track's image sets the height for both sides; an empty one counts as 2 points
    // high.
    const double height = track->isEmpty() ? 2.0 : track->size().height;
    return {bounds.x, bounds.midY() - height / 2.0, bounds.width, height};
}

Rect Slider::thumbRectForBounds(const Rect& bounds, const Rect& track, float value) const
{
    const Size thumb = currentThumbImage()->size();
    const double range = static_cast<double>(_maximum) - _minimum;
    // The thumb travels the track's width less its own, so its edges stay on the track. On a track
    // from 0 to 128 with a 28-point thumb, 0.25 in a range of 0 to 1 gives x = 25 and a centre of
    // 39. An empty range puts the thumb at the left end instead of dividing by zero.
    const double fraction = range > 0.0 ? (static_cast<double>(value) - _minimum) / range : 0.0;
    const double x = track.x + fraction * (track.width - thumb.width);
    return {x, track.midY() - thumb.height / 2.0, thumb.width, thumb.height};
}

bool Slider::beginTrackingWithTouch(Touch& touch, Event*)
{
    const Rect box = bounds();
    const Rect thumb = thumbRectForBounds(box, trackRectForBounds(box), _value);
    const Point location = touch.locationInView(this);
    // Negative insets enlarge the box, so a 28-point thumb can be taken within 48 points.
    const bool onThumb = thumb.insetBy(-kThumbTouchMargin, -kThumbTouchMargin).contains(location);
    setHighlighted(onThumb);
    // Remembers how far from the thumb's centre the finger landed, so that the thumb does not jump
    // to the finger on the first move.
    _grabOffset = location.x - thumb.midX();
    _changedWhileTracking = false;
    return onThumb;
}

bool Slider::continueTrackingWithTouch(Touch& touch, Event* event)
{
    const Rect box = bounds();
    const Rect track = trackRectForBounds(box);
    const double thumbWidth = currentThumbImage()->size().width;
    const double travel = track.width - thumbWidth;
    if (travel <= 0.0) return true;
    const double center = touch.locationInView(this).x - _grabOffset;
    // The inverse of `thumbRectForBounds`: a centre of 39 on the 128-point track gives (39 - 14) /
    // 100 = 0.25. A finger beyond either end is held to 0 or 1.
    const double fraction = std::clamp((center - track.x - thumbWidth / 2.0) / travel, 0.0, 1.0);
    const float before = _value;
    setValue(static_cast<float>(_minimum + fraction * (static_cast<double>(_maximum) - _minimum)));
    // Compared after `setValue`, so a move that leaves the stored value as it was sends nothing.
    if (_value != before) {
        _changedWhileTracking = true;
        if (_continuous) sendActionsForControlEvents(ControlEvent::valueChanged, event);
    }
    return true;
}

void Slider::endTrackingWithTouch(Touch*, Event* event)
{
    // The flag records that any move changed the value, so the event goes out even if the thumb
    // was dragged back to where it began.
    if (!_continuous && _changedWhileTracking) sendActionsForControlEvents(ControlEvent::valueChanged, event);
    _changedWhileTracking = false;
}

void Slider::layoutSubviews()
{
    const Rect box = bounds();
    const Rect track = trackRectForBounds(box);
    const Rect thumb = thumbRectForBounds(box, track, _value);
    const double middle = thumb.midX();
    // Both tracks meet under the thumb's centre, so the thumb hides the joint.
    _minimumTrackView->setFrame({track.x, track.y, std::max(0.0, middle - track.x), track.height});
    _maximumTrackView->setFrame({middle, track.y, std::max(0.0, track.maxX() - middle), track.height});
    _thumbView->setFrame(thumb);
}

}  // namespace platform
