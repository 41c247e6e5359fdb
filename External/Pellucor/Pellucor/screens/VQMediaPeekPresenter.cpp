#include "Pellucor/screens/VQMediaPeekPresenter.h"

#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

using platform::Ref;

const platform::ClassInfo& VQMediaPeekPresenter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPeekPresenter>("VQMediaPeekPresenter", platform::Object::staticClassInfo());
    return info;
}

VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::TableView& table, ItemForRow itemForRow)
    : VQMediaPeekPresenter(
          screen, table, std::move(itemForRow), [list = platform::Weak<platform::TableView>(&table)](platform::Point at) {
              const Ref<platform::TableView> shown = list.lock();
              return shown ? shown->indexPathForRowAtPoint(at) : std::nullopt;
          },
          [list = platform::Weak<platform::TableView>(&table)](const platform::IndexPath& row) {
              const Ref<platform::TableView> shown = list.lock();
              return shown ? shown->rectForRowAtIndexPath(row) : platform::Rect{};
          })
{
}

VQMediaPeekPresenter::VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::CollectionView& grid, ItemForRow itemForRow)
    : VQMediaPeekPresenter(
          screen, grid, std::move(itemForRow), [list = platform::Weak<platform::CollectionView>(&grid)](platform::Point at) {
              const Ref<platform::CollectionView> shown = list.lock();
              return shown ? shown->indexPathForItemAtPoint(at) : std::nullopt;
          },
          [list = platform::Weak<platform::CollectionView>(&grid)](const platform::IndexPath& item) {
              const Ref<platform::CollectionView> shown = list.lock();
              return shown ? shown->frameForItemAtIndexPath(item) : platform::Rect{};
          })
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
