#pragma once
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"
#include "Pellucor/screens/VQT3DTouchPreviewPlayerViewController.h"

#include "Platform/Foundation/Weak.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PreviewingContext.h"
#include "Platform/UI/TableView.h"

#include <functional>
#include <optional>

class VQMediaSectionViewController;
class VQT3DTouchGestureRecognizer;
class VQTScrubbingGestureRecognizer;

/// The peek and pop of a list's rows (or a grid's tiles): a press held on a row shows the row's
/// preview card over it, which plays the row's preview at once; sliding sideways while the press
/// is held scrubs it; letting go on the card, or pressing through on a screen or pen that tells
/// its pressure, pops: the card goes and the row is chosen as a click on it chooses it (which
/// loads the track). Dragging up instead slides the card up over its actions, "Add to Queue" (or
/// "Remove from Queue") and "Load"; letting go on one runs it. Letting go anywhere else takes
/// the card away and ends the preview. The
/// screen gives the preview item of a row; the rest is the same for every list. Main thread.
class VQMediaPeekPresenter final : public platform::Object, public platform::PreviewingDelegate {
    QB_OBJECT(VQMediaPeekPresenter)
public:
    /// The preview item of a row, none for a row that has no preview. A library item
    /// (`VQMediaObjectAudioPlayerItem`) keeps its row, so a press through it chooses the row.
    using ItemForRow = std::function<platform::Ref<VQMediaAudioPlayerItem>(const platform::IndexPath& row)>;

    /// Registers `table` of `screen` for peeks at its rows.
    VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::TableView& table, ItemForRow itemForRow);
    /// The same for `grid`'s tiles.
    VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::CollectionView& grid, ItemForRow itemForRow);
    ~VQMediaPeekPresenter() override;

    const platform::Ref<platform::PreviewingContext>& previewingContext() const noexcept { return _context; }
    /// The held press that peeks.
    const platform::Ref<platform::LongPressGestureRecognizer>& recognizer() const noexcept { return _context->pressRecognizer(); }
    /// The pressure that pops.
    const platform::Ref<VQT3DTouchGestureRecognizer>& pressThroughRecognizer() const noexcept { return _pressThrough; }
    /// The card shown now, or null.
    platform::Ref<VQT3DTouchPreviewPlayerViewController> card() const;
    /// Shows the card of `row` over it; false for a row without a preview or a list in no window.
    bool peek(const platform::IndexPath& row);
    /// Pops the card shown: it goes and its row is chosen; false when none shows.
    bool pop();
    /// Takes the card away (its preview ends with it).
    void endPeek();

    /// The window's press-and-slide scrubbing of the card's preview: made while the pointer can
    /// peek (`platform::ForceTouch`), null otherwise.
    const platform::Ref<VQTScrubbingGestureRecognizer>& scrubbingGestureRecognizer() const noexcept { return _scrubbing; }
    /// Makes or drops the scrubbing as the pointer can peek or not (the screen's trait change).
    void updateScrubbingGestureRecognizer();
    /// The screen appeared: the scrubbing watches its window (once the list is in it).
    void screenDidAppear();
    /// The screen is about to go: the card goes, and the scrubbing leaves the window.
    void screenWillDisappear();

    /// A screen's scrubbing: seeks the shared preview player to the recogniser's time when it has
    /// a new one and a card shows, so only the press that peeked scrubs (a pointer's sideways drag
    /// elsewhere in the window is the window's), and not once that press went up to the actions.
    static void previewScrub(const VQTScrubbingGestureRecognizer& recognizer);

    platform::Ref<platform::ViewController> previewingContextViewControllerForLocation(platform::PreviewingContext& context,
                                                                                         platform::Point location) override;
    void previewingContextCommitViewController(platform::PreviewingContext& context, platform::ViewController& preview) override;
    /// The card's own actions: "Add to Queue" (or "Remove from Queue") and "Load".
    std::vector<platform::PreviewAction> previewingContextActionsForViewController(platform::PreviewingContext& context,
                                                                                  platform::ViewController& preview) override;

private:
    /// Where the list's rows are, and how a click chooses one.
    using RowAtPoint = std::function<std::optional<platform::IndexPath>(platform::Point)>;
    using RectOfRow = std::function<platform::Rect(const platform::IndexPath&)>;
    using ChooseRow = std::function<void(const platform::IndexPath&)>;
    struct ListAccess {
        RowAtPoint rowAtPoint;
        RectOfRow rectOfRow;
        ChooseRow chooseRow;
    };

    VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::View& list, ItemForRow itemForRow, ListAccess access);
    /// Puts the scrubbing on the list's window; false while the list is in none.
    bool attachScrubbingToWindow();

    platform::Weak<VQMediaSectionViewController> _screen;
    ItemForRow _itemForRow;
    ListAccess _list;
    platform::Ref<platform::PreviewingContext> _context;
    platform::Ref<VQT3DTouchGestureRecognizer> _pressThrough;
    platform::Ref<VQTScrubbingGestureRecognizer> _scrubbing;
    bool _screenShown = false;
};
