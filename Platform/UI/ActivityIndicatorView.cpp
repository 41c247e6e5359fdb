/*
 * Draws a spinner and keeps it turning with a delayed call on the main run loop that renews
 * itself: starting schedules the first step, and each step moves the brightest spoke, asks for a
 * redraw and schedules the next. Drawing only reads the step and the colour. Stopping and
 * destruction cancel the pending call through the tag that scheduled it.
 */
#include "Platform/UI/ActivityIndicatorView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr const char* kStepTag = "step";
constexpr int kSpokes = 12;
}  // namespace

const ClassInfo& ActivityIndicatorView::staticClassInfo()
{
    // "tintColor" is the spinner's colour, as themes name it.
    static const auto info = ClassInfo::describe<ActivityIndicatorView>("ActivityIndicatorView", View::staticClassInfo())
                                 .property("tintColor", &ActivityIndicatorView::color, &ActivityIndicatorView::setColor);
    return info;
}

QB_REGISTER_CLASS(ActivityIndicatorView);

ActivityIndicatorView::ActivityIndicatorView() : View(Rect{0, 0, kLargeSize, kLargeSize})
{
    setDrawsContent(true);
    setOpaque(false);
    setBackgroundColor(Color::clearColor());
    setHidden(true);
}

// A step may still be pending when the view dies without having been stopped.
ActivityIndicatorView::~ActivityIndicatorView() { RunLoop::main().cancelPerforms(*this, kStepTag); }

void ActivityIndicatorView::startAnimating()
{
    // A second start must not schedule a second chain of steps, which would double the speed.
    if (_animating) return;
    _animating = true;
    setHidden(false);
    RunLoop::main().performAfterDelay<ActivityIndicatorView>(*this, secondsToDuration(1.0 / kSpokes),
                                                             [](ActivityIndicatorView& view) { view.advance(); }, kStepTag);
}

void ActivityIndicatorView::stopAnimating()
{
    if (!_animating) return;
    _animating = false;
    RunLoop::main().cancelPerforms(*this, kStepTag);
    if (_hidesWhenStopped) setHidden(true);
}

// Takes effect at once on a stopped spinner: false shows it standing still, true hides it. A
// running one stays visible until it stops.
void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    _hidesWhenStopped = hides;
    if (!_animating) setHidden(hides);
}

void ActivityIndicatorView::setColor(Ref<Color> color)
{
    // Drawing dereferences the colour, so null becomes white.
    _color = color ? std::move(color) : Color::whiteColor();
    setNeedsDisplay();
}

void ActivityIndicatorView::advance()
{
    if (!_animating) return;
    _step = (_step + 1) % kSpokes;
    setNeedsDisplay();
    RunLoop::main().performAfterDelay<ActivityIndicatorView>(*this, secondsToDuration(1.0 / kSpokes),
                                                             [](ActivityIndicatorView& view) { view.advance(); }, kStepTag);
}

void ActivityIndicatorView::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect box = bounds();
    const Point centre{box.midX(), box.midY()};
    const double outer = std::min(box.width, box.height) / 2.0;
    context.setLineWidth(std::max(1.0, outer / 6.0));
    context.setRoundLineCaps(true);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The spokes behind the brightest fade out.
        const int behind = (_step - spoke + kSpokes) % kSpokes;
        const double angle = 2.0 * std::numbers::pi * spoke / kSpokes;
        // The share of clear colour grows from 0.15 at the brightest spoke to 0.85 at the one 11
        // behind. With step 2, spoke 1 is 1 behind and spoke 3 is 11 behind.
        context.setStrokeColor(*Color::interpolate(*_color, *Color::clearColor(), 0.15 + 0.7 * behind / (kSpokes - 1)));
        Path path;
        // Angle 0 points straight up and angles grow clockwise, since y grows downwards.
        path.moveTo({centre.x + std::sin(angle) * outer * 0.45, centre.y - std::cos(angle) * outer * 0.45});
        path.lineTo({centre.x + std::sin(angle) * outer * 0.9, centre.y - std::cos(angle) * outer * 0.9});
        context.strokePath(path);
    }
}

}  // namespace platform
