#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"

namespace platform {

class GestureRecognizer;
class LongPressGestureRecognizer;
class PopoverController;
class PreviewingContext;
class View;
class ViewController;

/// What a screen answers for the list it peeks at.
class PreviewingDelegate {
public:
    virtual ~PreviewingDelegate() = default;
    /// The preview of what lies at `location` (in the context's source view), or null when
    /// nothing there has one; it sets the context's `sourceRect` to the row it previews.
    virtual Ref<ViewController> previewingContextViewControllerForLocation(PreviewingContext& context, Point location) = 0;
    /// The user pressed through `preview` (pop): the screen opens what it showed.
    virtual void previewingContextCommitViewController(PreviewingContext& context, ViewController& preview) = 0;
};

/// A list registered for peek and pop. A press held still on it (a finger, a pen or the mouse
/// button, half a second) asks the delegate for a preview of that point and shows it in a
/// popover by the source rectangle for as long as the press lasts. Letting the press go over the
/// preview, or pressing through while it shows (the press-through recogniser recognised), pops:
/// the preview closes and the delegate is told to open it. Letting go anywhere else, or the press
/// broken off, closes the preview. Main thread.
class PLATFORM_API PreviewingContext final : public Object {
    QB_OBJECT(PreviewingContext)
public:
    /// Puts the held-press recogniser on `sourceView`.
    PreviewingContext(WeakInterface<PreviewingDelegate> delegate, View& sourceView);
    ~PreviewingContext() override;

    Ref<View> sourceView() const;
    /// Where the preview comes from, in the source view; the delegate sets it for each peek.
    const Rect& sourceRect() const noexcept { return _sourceRect; }
    void setSourceRect(const Rect& rect) { _sourceRect = rect; }
    const Ref<LongPressGestureRecognizer>& pressRecognizer() const noexcept { return _press; }
    /// Puts `recognizer` on the source view: its recognising (`ended`) while a preview shows pops.
    void setPressThroughRecognizer(Ref<GestureRecognizer> recognizer);
    const Ref<GestureRecognizer>& pressThroughRecognizer() const noexcept { return _pressThrough; }

    /// The preview shown now, or null.
    Ref<ViewController> previewViewController() const;
    bool isPreviewing() const noexcept;
    /// The popover's frame in the window while a preview shows.
    Rect previewFrame() const;
    /// Whether a preview of any list shows now: a press that peeked is held.
    static bool isAnyPreviewShown() noexcept;

    /// Shows the preview of `location` (in the source view) in place of any shown; false when
    /// the delegate has none there or the source view is in no window.
    bool peek(Point location);
    /// Pops the shown preview; false when none shows.
    bool commit();
    /// Closes the shown preview without popping.
    void endPreview();
    /// Takes the recognisers off the source view and closes the preview.
    void unregister();

private:
    void pressChanged(GestureRecognizer& press);
    void pressThroughChanged(GestureRecognizer& recognizer);
    Ref<PopoverController> takePopover();

    WeakInterface<PreviewingDelegate> _delegate;
    Weak<View> _sourceView;
    Rect _sourceRect;
    Ref<LongPressGestureRecognizer> _press;
    Ref<GestureRecognizer> _pressThrough;
    Ref<PopoverController> _popover;
};

}  // namespace platform
