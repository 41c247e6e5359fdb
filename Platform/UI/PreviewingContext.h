#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/PreviewAction.h"
#include "Platform/UI/Rect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class GestureRecognizer;
class LongPressGestureRecognizer;
class PopoverController;
class PreviewActionsView;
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
    /// The actions `preview` offers under itself when the press drags it up; none unless said.
    virtual std::vector<PreviewAction> previewingContextActionsForViewController(PreviewingContext& context, ViewController& preview)
    {
        return {};
    }
};

/// Which way the press that peeked has gone since the preview showed.
enum class PreviewDrag : std::uint8_t {
    none,       ///< not yet far enough to tell
    sideways,   ///< mostly across (or down): the preview's own, such as scrubbing it
    upward,     ///< mostly up: it reveals the preview's actions
};

/// A list registered for peek and pop. A press held still on it (a finger, a pen or the mouse
/// button, half a second) asks the delegate for a preview of that point and shows it in a
/// popover by the source rectangle for as long as the press lasts. Letting the press go over the
/// preview, or pressing through while it shows (the press-through recogniser recognised), pops:
/// the preview closes and the delegate is told to open it. Dragged up while held, the preview
/// slides up and its actions show under it; letting go on one closes the preview and runs it.
/// Which way the press went is told once it has travelled a few points: a drag across never
/// reveals the actions, a drag up is never the preview's own. Letting go anywhere else, or the
/// press broken off, closes the preview. Main thread.
class PLATFORM_API PreviewingContext final : public Object {
    QB_OBJECT(PreviewingContext)
public:
    /// Points the press travels before its direction counts, and up before the actions show.
    static constexpr double kDragDirectionDistance = 4.0;
    static constexpr double kRevealDistance = 20.0;
    /// Points between the slid preview and its actions.
    static constexpr double kActionsGap = 8.0;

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
    /// Whether the press of a shown preview has been dragged up (its sideways moves are not the preview's).
    static bool isAnyPreviewDraggedUpward() noexcept;
    /// Which way the press of the shown preview has gone.
    PreviewDrag drag() const noexcept { return _drag; }

    /// Slides the shown preview up and shows its actions under it; false when none shows, its
    /// actions already show or it offers none.
    bool revealActions();
    bool isRevealingActions() const noexcept { return static_cast<bool>(_actionsView); }
    /// The sheet of the shown actions, or null.
    const Ref<PreviewActionsView>& actionsView() const noexcept { return _actionsView; }
    /// The sheet's frame in the window while the actions show.
    Rect actionsFrame() const;
    /// Closes the preview and runs its shown action `index`; false when no such action shows.
    bool chooseAction(std::size_t index);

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
    /// The held press moved to `location` (in the window).
    void pressMoved(Point location);
    /// The held press let go at `location` (in the window).
    void pressReleased(Point location);
    /// The shown action whose row holds `location` (in the window), if any.
    std::optional<std::size_t> actionAt(Point location) const;
    Ref<PopoverController> takePopover();

    WeakInterface<PreviewingDelegate> _delegate;
    Weak<View> _sourceView;
    Rect _sourceRect;
    Ref<LongPressGestureRecognizer> _press;
    Ref<GestureRecognizer> _pressThrough;
    Ref<PopoverController> _popover;
    /// Where the press was when the preview showed, in the window.
    Point _dragStart;
    PreviewDrag _drag = PreviewDrag::none;
    Ref<PreviewActionsView> _actionsView;
};

}  // namespace platform
