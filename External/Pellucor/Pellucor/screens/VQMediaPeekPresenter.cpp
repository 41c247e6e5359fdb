/*
 * Turns a press on a table row or grid tile into a preview card, and a commit of that card into a
 * choice of the row. The previewing context calls back with a point; the presenter finds the row
 * there, asks the screen for its item and wraps that in a card. The item carries the row along,
 * which is how the commit knows what to choose. Beside this, a scrubbing recogniser follows the
 * screen: it goes on the window when the screen appears and comes off when it leaves.
 */
#include "Pellucor/screens/VQMediaPeekPresenter.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQT3DTouchGestureRecognizer.h"
#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ForceTouch.h"
#include "Platform/UI/Window.h"

using platform::Ref;

const platform::ClassInfo& VQMediaPeekPresenter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPeekPresenter>("VQMediaPeekPresenter", platform::Object::staticClassInfo());
    return info;
}

namespace {

/// Asks `list` (kept weakly) through its own `method`, or answers `none` once it went.
template <class List, class Answer, class Argument>
auto askingList(List& list, Answer (List::*method)(Argument) const, Answer none)
{
    // The closure is stored in the presenter and may outlive the list, so it holds the list
    // weakly. A list that went yields no row for a point and an empty rectangle for a row.
    return [weak = platform::Weak<List>(&list), method, none](Argument argument) {
        const Ref<List> shown = weak.lock();
        return shown ? (shown.get()->*method)(argument) : none;
    };
}

/// Has `list` (kept weakly) choose a row as a click does, through its own `method`.
template <class List>
auto choosingIn(List& list, void (List::*method)(const platform::IndexPath&))
{
    return [weak = platform::Weak<List>(&list), method](const platform::IndexPath& row) {
        if (const Ref<List> shown = weak.lock()) (shown.get()->*method)(row);
    };
}

}  // namespace

// The two public constructors differ only in the member functions they bind; from here on tables
// and grids are both reached through `ListAccess`.
VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::TableView& table, ItemForRow itemForRow)
    : VQMediaPeekPresenter(screen, table, std::move(itemForRow),
                           {askingList(table, &platform::TableView::indexPathForRowAtPoint, std::optional<platform::IndexPath>()),
                            askingList(table, &platform::TableView::rectForRowAtIndexPath, platform::Rect{}),
                            choosingIn(table, &platform::TableView::chooseRowAtIndexPath)})
{
}

VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::CollectionView& grid, ItemForRow itemForRow)
    : VQMediaPeekPresenter(screen, grid, std::move(itemForRow),
                           {askingList(grid, &platform::CollectionView::indexPathForItemAtPoint, std::optional<platform::IndexPath>()),
                            askingList(grid, &platform::CollectionView::frameForItemAtIndexPath, platform::Rect{}),
                            choosingIn(grid, &platform::CollectionView::chooseItemAtIndexPath)})
{
}

// The presenter owns the context, while the context gets its delegate as a weak reference, so the
// two don't keep each other alive. The screen is held weakly too.
VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::View& list, ItemForRow itemForRow, ListAccess access)
    : _screen(&screen), _itemForRow(std::move(itemForRow)), _list(std::move(access)),
      _context(platform::make<platform::PreviewingContext>(platform::WeakInterface<platform::PreviewingDelegate>(this), list)),
      _pressThrough(platform::make<VQT3DTouchGestureRecognizer>())
{
    _context->setPressThroughRecognizer(_pressThrough);
}

VQMediaPeekPresenter::~VQMediaPeekPresenter()
{
    // The scrubbing recogniser sits on the window rather than on the list, so it has to be taken
    // off separately.
    _context->unregister();
    if (_scrubbing) _scrubbing->removeFromView();
}

void VQMediaPeekPresenter::updateScrubbingGestureRecognizer()
{
    if (!platform::ForceTouch::isAvailable()) {
        if (_scrubbing) _scrubbing->removeFromView();
        _scrubbing = nullptr;
        return;
    }
    // An existing recogniser is kept, together with the window it may already be on.
    if (_scrubbing) return;
    // The new recogniser is on no window yet. `screenDidAppear` attaches it, so this has to run
    // before the screen appears.
    _scrubbing = platform::make<VQTScrubbingGestureRecognizer>(&VQMediaPeekPresenter::previewScrub);
}

bool VQMediaPeekPresenter::attachScrubbingToWindow()
{
    const Ref<platform::View> list = _context->sourceView();
    const Ref<platform::Window> window = list ? list->window() : nullptr;
    if (!window || !_scrubbing) return false;
    // Skipped when the recogniser is already on this window, so a repeated call adds nothing; a
    // list that moved to another window takes it along.
    if (_scrubbing->view() != Ref<platform::View>(window)) platform::GestureRecognizer::addToView(_scrubbing, *window);
    return true;
}

void VQMediaPeekPresenter::screenDidAppear()
{
    _screenShown = true;
    // Done if it was attached now, or if there is no recogniser to attach. What remains is a list
    // without a window.
    if (attachScrubbingToWindow() || !_scrubbing) return;
    // A screen told it appeared before its container put it in the window: once that pass is over.
    platform::RunLoop::main().post([weak = platform::Weak<VQMediaPeekPresenter>(this)] {
        // By the time this runs the presenter may be gone or the screen hidden again; attaching
        // then would leave the recogniser on the window of a screen that doesn't show.
        if (const Ref<VQMediaPeekPresenter> presenter = weak.lock(); presenter && presenter->_screenShown) presenter->attachScrubbingToWindow();
    });
}

void VQMediaPeekPresenter::screenWillDisappear()
{
    // Cleared so that an attempt still queued by `screenDidAppear` does nothing.
    _screenShown = false;
    endPeek();
    if (_scrubbing) _scrubbing->removeFromView();
}

Ref<VQT3DTouchPreviewPlayerViewController> VQMediaPeekPresenter::card() const
{
    return platform::dynamicRefCast<VQT3DTouchPreviewPlayerViewController>(_context->previewViewController());
}

bool VQMediaPeekPresenter::peek(const platform::IndexPath& row)
{
    // The context takes a point, so the row is passed as its centre: a row at (0, 88) of 320 by 44
    // gives (160, 110), which `rowAtPoint` maps back to the same row.
    const platform::Rect rect = _list.rectOfRow(row);
    return _context->peek({rect.midX(), rect.midY()});
}

bool VQMediaPeekPresenter::pop()
{
    return _context->commit();
}

void VQMediaPeekPresenter::endPeek()
{
    _context->endPreview();
}

void VQMediaPeekPresenter::previewScrub(const VQTScrubbingGestureRecognizer& recognizer)
{
    // Being static, this knows no presenter and asks about the previews of any context instead of
    // its own card.
    if (recognizer.action() != 1 || !platform::PreviewingContext::isAnyPreviewShown() || platform::PreviewingContext::isAnyPreviewDraggedUpward())
        return;
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->setTime(recognizer.scrubTime());
}

Ref<platform::ViewController> VQMediaPeekPresenter::previewingContextViewControllerForLocation(platform::PreviewingContext& context,
                                                                                                 platform::Point location)
{
    const Ref<VQMediaSectionViewController> screen = _screen.lock();
    // A screen that went or a missing `_itemForRow` counts as no row, so both are dereferenced
    // below only when present.
    const std::optional<platform::IndexPath> row = screen && _itemForRow ? _list.rowAtPoint(location) : std::nullopt;
    if (!row) return nullptr;
    // The context learns the row's rectangle, so the card belongs to the whole row and not just to
    // the pressed point.
    context.setSourceRect(_list.rectOfRow(*row));
    const Ref<VQMediaAudioPlayerItem> item = _itemForRow(*row);
    if (!item) return nullptr;
    item->setSource(screen.get());
    item->setPlayWhenLoaded(true);
    // Only library items can hold a row. A plain item still gets its card, but committing that
    // card chooses nothing.
    if (auto* fromRow = dynamic_cast<VQMediaObjectAudioPlayerItem*>(item.get())) fromRow->setSourceIndexPath(*row);
    auto card = platform::make<VQT3DTouchPreviewPlayerViewController>(item);
    card->setLibraryViewController(screen->libraryViewController().get());
    // The card's view is built now, with its track cell; the popover takes the card's size.
    card->view()->setFrame({0, 0, VQT3DTouchPreviewPlayerViewController::kCardWidth, VQT3DTouchPreviewPlayerViewController::kCardHeight});
    card->setPreferredContentSize({VQT3DTouchPreviewPlayerViewController::kCardWidth, VQT3DTouchPreviewPlayerViewController::kCardHeight});
    return card;
}

void VQMediaPeekPresenter::previewingContextCommitViewController(platform::PreviewingContext&, platform::ViewController& preview)
{
    // The row is read from the card's item, not looked up again by location. Another kind of
    // controller, another kind of item or an item without a row leaves the list as it is.
    const auto* card = dynamic_cast<const VQT3DTouchPreviewPlayerViewController*>(&preview);
    const auto* item = card ? dynamic_cast<const VQMediaObjectAudioPlayerItem*>(card->audioPlayerItem().get()) : nullptr;
    if (item && item->sourceIndexPath()) _list.chooseRow(*item->sourceIndexPath());
}

std::vector<platform::PreviewAction> VQMediaPeekPresenter::previewingContextActionsForViewController(platform::PreviewingContext&,
                                                                                                     platform::ViewController& preview)
{
    auto* card = dynamic_cast<VQT3DTouchPreviewPlayerViewController*>(&preview);
    return card ? card->previewActionItems() : std::vector<platform::PreviewAction>{};
}
