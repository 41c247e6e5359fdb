#include "Pellucor/screens/VQMediaPeekPresenter.h"

#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

using platform::Ref;

const platform::ClassInfo& VQMediaPeekPresenter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPeekPresenter>("VQMediaPeekPresenter", platform::Object::staticClassInfo());
    return info;
}

namespace {

/// Asks `list` (kept weakly) where a point's row is, through its own `method`.
template <class List>
auto askingList(List& list, std::optional<platform::IndexPath> (List::*method)(platform::Point) const)
{
    return [weak = platform::Weak<List>(&list), method](platform::Point at) {
        const Ref<List> shown = weak.lock();
        return shown ? (shown.get()->*method)(at) : std::nullopt;
    };
}

/// Asks `list` (kept weakly) for a row's rectangle, through its own `method`.
template <class List>
auto askingList(List& list, platform::Rect (List::*method)(const platform::IndexPath&) const)
{
    return [weak = platform::Weak<List>(&list), method](const platform::IndexPath& row) {
        const Ref<List> shown = weak.lock();
        return shown ? (shown.get()->*method)(row) : platform::Rect{};
    };
}

}  // namespace

VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::TableView& table, ItemForRow itemForRow)
    : VQMediaPeekPresenter(screen, table, std::move(itemForRow), askingList(table, &platform::TableView::indexPathForRowAtPoint),
                           askingList(table, &platform::TableView::rectForRowAtIndexPath))
{
}

VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::CollectionView& grid, ItemForRow itemForRow)
    : VQMediaPeekPresenter(screen, grid, std::move(itemForRow), askingList(grid, &platform::CollectionView::indexPathForItemAtPoint),
                           askingList(grid, &platform::CollectionView::frameForItemAtIndexPath))
{
}

VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::View& list, ItemForRow itemForRow, RowAtPoint rowAtPoint,
                                           RectOfRow rectOfRow)
    : _screen(&screen), _list(&list), _rowAtPoint(std::move(rowAtPoint)), _rectOfRow(std::move(rectOfRow)), _itemForRow(std::move(itemForRow)),
      _recognizer(platform::make<platform::LongPressGestureRecognizer>())
{
    _recognizer->addTarget(*this, &VQMediaPeekPresenter::pressChanged);
    platform::GestureRecognizer::addToView(_recognizer, list);
}

VQMediaPeekPresenter::~VQMediaPeekPresenter()
{
    if (_popover) _popover->dismiss(false);
    _recognizer->removeFromView();
}

void VQMediaPeekPresenter::pressChanged(platform::GestureRecognizer& recognizer)
{
    const Ref<platform::View> list = _list.lock();
    switch (recognizer.state()) {
    case platform::GestureRecognizerState::began:
        if (list)
            if (const std::optional<platform::IndexPath> row = _rowAtPoint(recognizer.locationInView(list.get()))) peek(*row);
        break;
    case platform::GestureRecognizerState::ended:
    case platform::GestureRecognizerState::cancelled:
    case platform::GestureRecognizerState::failed: endPeek(); break;
    default: break;
    }
}

bool VQMediaPeekPresenter::peek(const platform::IndexPath& row)
{
    const Ref<VQMediaSectionViewController> screen = _screen.lock();
    const Ref<platform::View> list = _list.lock();
    const Ref<VQMediaAudioPlayerItem> item = screen && list && _itemForRow ? _itemForRow(row) : nullptr;
    if (!item || !list->window()) return false;
    endPeek();
    item->setSource(screen.get());
    item->setPlayWhenLoaded(true);
    _card = platform::make<VQT3DTouchPreviewPlayerViewController>(item);
    _card->setLibraryViewController(screen->libraryViewController().get());
    _card->view()->setFrame({0, 0, VQT3DTouchPreviewPlayerViewController::kCardWidth, VQT3DTouchPreviewPlayerViewController::kCardHeight});
    _card->setPreferredContentSize({VQT3DTouchPreviewPlayerViewController::kCardWidth, VQT3DTouchPreviewPlayerViewController::kCardHeight});
    _popover = platform::make<platform::PopoverController>(_card);
    _popover->setBackgroundColor(platform::Color::whiteColor());
    if (!_popover->presentFromRect(_rectOfRow(row), *list, platform::PopoverArrow::up | platform::PopoverArrow::down, true)) {
        _popover = nullptr;
        _card = nullptr;
        return false;
    }
    return true;
}

void VQMediaPeekPresenter::endPeek()
{
    if (!_popover) return;
    const Ref<platform::PopoverController> shown = std::exchange(_popover, nullptr);
    shown->dismiss(true);
    _card = nullptr;
}
