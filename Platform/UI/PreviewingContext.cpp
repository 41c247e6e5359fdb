#include "Platform/UI/PreviewingContext.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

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

bool PreviewingContext::peek(Point location)
{
    const Ref<View> source = _sourceView.lock();
    const auto delegate = _delegate.lock();
    if (!source || !delegate || !source->window()) return false;
    const Ref<PreviewingContext> keep = retained(this);
    endPreview();
    const Ref<ViewController> preview = delegate->previewingContextViewControllerForLocation(*this, location);
    if (!preview) return false;
    auto popover = make<PopoverController>(preview);
    popover->setBackgroundColor(Color::whiteColor());
    // A tap beside it (another finger) closes the popover by itself.
    popover->setDidDismiss([weak = Weak<PreviewingContext>(this)] {
        if (const Ref<PreviewingContext> context = weak.lock()) context->takePopover();
    });
    if (!popover->presentFromRect(_sourceRect, *source, PopoverArrow::up | PopoverArrow::down, true)) return false;
    _popover = std::move(popover);
    ++shownPreviews();
    return true;
}

Ref<PopoverController> PreviewingContext::takePopover()
{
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
        if (const Ref<View> source = _sourceView.lock()) peek(press.locationInView(source.get()));
        break;
    case GestureRecognizerState::ended:
        // Let go over the preview: the press went through to it.
        if (isPreviewing() && previewFrame().contains(press.locationInView(nullptr))) commit();
        else endPreview();
        break;
    case GestureRecognizerState::cancelled:
    case GestureRecognizerState::failed: endPreview(); break;
    default: break;
    }
}

void PreviewingContext::pressThroughChanged(GestureRecognizer& recognizer)
{
    if (recognizer.state() == GestureRecognizerState::ended && isPreviewing()) commit();
}

}  // namespace platform
