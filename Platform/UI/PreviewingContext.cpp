/*
 * Turns one long press into a peek, a drag and a release. pressChanged feeds the press's states to
 * peek, pressMoved and pressReleased, and the release picks between chooseAction, commit and
 * endPreview. Closing goes through takePopover, which resets the drag and the sheet and keeps the
 * two shared counters in step. A closing method takes the popover out first and only then
 * dismisses it or calls the delegate or handler, so code run from there finds no preview showing.
 */
#include "Platform/UI/PreviewingContext.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/PreviewActionsView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

const ClassInfo& PreviewingContext::staticClassInfo()
{
    static const auto info = ClassInfo::describe<PreviewingContext>("PreviewingContext", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(PreviewingContext);

namespace {

/// How many previews show now (one, unless two lists peek at once).
int& shownPreviews()
{
    static int shown = 0;
    return shown;
}

/// How many shown previews have their press dragged up.
int& upwardDrags()
{
    static int upward = 0;
    return upward;
}

/// How far from the window's edges the slid preview and its actions stay.
constexpr double kWindowMargin = 10.0;

}  // namespace

PreviewingContext::PreviewingContext(WeakInterface<PreviewingDelegate> delegate, View& sourceView)
    : _delegate(std::move(delegate)), _sourceView(&sourceView), _press(make<LongPressGestureRecognizer>())
{
    _press->addTarget(*this, &PreviewingContext::pressChanged);
    GestureRecognizer::addToView(_press, sourceView);
}

PreviewingContext::~PreviewingContext()
{
    unregister();
}

Ref<View> PreviewingContext::sourceView() const
{
    return _sourceView.lock();
}

// The former recogniser comes off the view before it is replaced; null just removes it. With the
// source view gone, the new one is kept but not attached.
void PreviewingContext::setPressThroughRecognizer(Ref<GestureRecognizer> recognizer)
{
    if (_pressThrough) _pressThrough->removeFromView();
    _pressThrough = std::move(recognizer);
    const Ref<View> source = _sourceView.lock();
    if (!_pressThrough || !source) return;
    _pressThrough->addTarget(*this, &PreviewingContext::pressThroughChanged);
    GestureRecognizer::addToView(_pressThrough, *source);
}

Ref<ViewController> PreviewingContext::previewViewController() const
{
    return _popover ? _popover->contentViewController() : nullptr;
}

bool PreviewingContext::isPreviewing() const noexcept
{
    return static_cast<bool>(_popover);
}

Rect PreviewingContext::previewFrame() const
{
    return _popover ? _popover->popoverFrame() : Rect{};
}

bool PreviewingContext::isAnyPreviewShown() noexcept
{
    return shownPreviews() > 0;
}

bool PreviewingContext::isAnyPreviewDraggedUpward() noexcept
{
    return upwardDrags() > 0;
}

Rect PreviewingContext::actionsFrame() const
{
    return _actionsView ? _actionsView->frame() : Rect{};
}

bool PreviewingContext::revealActions()
{
    const Ref<View> source = _sourceView.lock();
    const Ref<Window> window = source ? source->window() : nullptr;
    const auto delegate = _delegate.lock();
    // A sheet already up ends this at once, so pressMoved may call it on every move past the
    // reveal distance. A delegate that offers no actions is asked again each time.
    if (!_popover || _actionsView || !window || !delegate) return false;
    std::vector<PreviewAction> actions = delegate->previewingContextActionsForViewController(*this, *_popover->contentViewController());
    if (actions.empty()) return false;
    // The preview slides up by the sheet's height, the sheet takes the room it left; both stay
    // in the window (a preview near its foot slides further).
    const Rect card = _popover->popoverFrame();
    const double sheetHeight = PreviewActionsView::heightForActions(actions.size());
    const Rect area = window->bounds().insetBy(kWindowMargin, kWindowMargin);
    // With a window 800 high, a card at y 300 that is 400 high and two actions (88 high), the
    // terms are 204 and 294. The card goes to 204 and the sheet fills 612 to 700, ending where the
    // card's foot was. With the card at 395 the terms are 299 and 294, and the window's foot
    // decides.
    double top = std::min(card.y - sheetHeight - kActionsGap, area.maxY() - sheetHeight - kActionsGap - card.height);
    top = std::max(top, area.y);
    _popover->movePopoverTo({card.x, top}, true);
    _actionsView = make<PreviewActionsView>(std::move(actions), card.width);
    _actionsView->setFrame({card.x, top + card.height + kActionsGap, card.width, sheetHeight});
    _actionsView->setAlpha(0.0);
    window->addSubview(_actionsView);
    View::animate(0.2, [sheet = _actionsView] { sheet->setAlpha(1.0); });
    return true;
}

bool PreviewingContext::chooseAction(std::size_t index)
{
    if (!_actionsView || index >= _actionsView->actions().size()) return false;
    // A copy, because takePopover lets go of the sheet that owns the actions.
    const PreviewAction action = _actionsView->actions()[index];
    const Ref<PreviewingContext> keep = retained(this);
    // The preview goes first; it lives on while its action runs (which may load what it shows).
    const Ref<PopoverController> shown = takePopover();
    const Ref<ViewController> preview = shown->contentViewController();
    shown->dismiss(false);
    if (action.handler) action.handler();
    return true;
}

std::optional<std::size_t> PreviewingContext::actionAt(Point location) const
{
    if (!_actionsView) return std::nullopt;
    const Rect sheet = _actionsView->frame();
    // The sheet lies directly in the window, so taking off its origin is enough: with the sheet at
    // (40, 612), the point (100, 670) becomes (60, 58), in row 1.
    return _actionsView->actionAtPoint({location.x - sheet.x, location.y - sheet.y});
}

bool PreviewingContext::peek(Point location)
{
    const Ref<View> source = _sourceView.lock();
    const auto delegate = _delegate.lock();
    if (!source || !delegate || !source->window()) return false;
    const Ref<PreviewingContext> keep = retained(this);
    // The old preview goes before the delegate is asked, so it closes even when the new point has
    // none.
    endPreview();
    const Ref<ViewController> preview = delegate->previewingContextViewControllerForLocation(*this, location);
    if (!preview) return false;
    auto popover = make<PopoverController>(preview);
    popover->setBackgroundColor(Color::whiteColor());
    // A tap beside it (another finger) closes the popover by itself.
    popover->setDidDismiss([weak = Weak<PreviewingContext>(this)] {
        if (const Ref<PreviewingContext> context = weak.lock()) context->takePopover();
    });
    // The source rectangle is read only now, after the delegate had its chance to set it. A failed
    // presentation returns before the count goes up, which keeps it matched with takePopover.
    if (!popover->presentFromRect(_sourceRect, *source, PopoverArrow::up | PopoverArrow::down, true)) return false;
    _popover = std::move(popover);
    ++shownPreviews();
    return true;
}

// May be called with nothing shown: it then returns null and leaves the preview count alone. The
// upward count goes down only if this press raised it, so the drag is tested before it is reset.
Ref<PopoverController> PreviewingContext::takePopover()
{
    if (_drag == PreviewDrag::upward) --upwardDrags();
    _drag = PreviewDrag::none;
    if (_actionsView) _actionsView->removeFromSuperview();
    _actionsView = nullptr;
    if (!_popover) return nullptr;
    --shownPreviews();
    return std::exchange(_popover, nullptr);
}

bool PreviewingContext::commit()
{
    const Ref<PopoverController> shown = takePopover();
    if (!shown) return false;
    const Ref<PreviewingContext> keep = retained(this);
    // The preview goes before the screen opens what it showed (which may close the screen).
    const Ref<ViewController> preview = shown->contentViewController();
    shown->dismiss(false);
    if (const auto delegate = _delegate.lock()) delegate->previewingContextCommitViewController(*this, *preview);
    return true;
}

void PreviewingContext::endPreview()
{
    if (const Ref<PopoverController> shown = takePopover()) shown->dismiss(true);
}

void PreviewingContext::unregister()
{
    endPreview();
    _press->removeFromView();
    if (_pressThrough) _pressThrough->removeFromView();
}

void PreviewingContext::pressChanged(GestureRecognizer& press)
{
    switch (press.state()) {
    case GestureRecognizerState::began:
        if (const Ref<View> source = _sourceView.lock(); source && peek(press.locationInView(source.get())))
            _dragStart = press.locationInView(nullptr);
        break;
    case GestureRecognizerState::changed: pressMoved(press.locationInView(nullptr)); break;
    case GestureRecognizerState::ended: pressReleased(press.locationInView(nullptr)); break;
    case GestureRecognizerState::cancelled:
    case GestureRecognizerState::failed: endPreview(); break;
    default: break;
    }
}

void PreviewingContext::pressMoved(Point location)
{
    if (!isPreviewing()) return;
    const double across = location.x - _dragStart.x;
    const double up = _dragStart.y - location.y;
    // The direction is settled once and holds until takePopover resets it. A move of 3 across and
    // 4 up is 5 points long and counts as upward; 3 and 3 is about 4.2, and the tie counts as
    // sideways.
    if (_drag == PreviewDrag::none && std::hypot(across, up) >= kDragDirectionDistance) {
        _drag = up > std::abs(across) ? PreviewDrag::upward : PreviewDrag::sideways;
        if (_drag == PreviewDrag::upward) ++upwardDrags();
    }
    if (_drag == PreviewDrag::upward && up >= kRevealDistance) revealActions();
    if (_actionsView) _actionsView->setHighlightedAction(actionAt(location));
}

// With no sheet up, actionAt gives none and the preview is tested next. A release in the gap
// between preview and sheet closes without popping.
void PreviewingContext::pressReleased(Point location)
{
    // Let go over an action: it runs; over the preview: the press went through to it.
    if (const std::optional<std::size_t> action = actionAt(location)) chooseAction(*action);
    else if (isPreviewing() && previewFrame().contains(location)) commit();
    else endPreview();
}

// The long press may still be held after this pop; its later moves and release find no preview and
// change nothing.
void PreviewingContext::pressThroughChanged(GestureRecognizer& recognizer)
{
    if (recognizer.state() == GestureRecognizerState::ended && isPreviewing()) commit();
}

}  // namespace platform
