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
    : _screen(&screen), _table(&table), _itemForRow(std::move(itemForRow)), _recognizer(platform::make<platform::LongPressGestureRecognizer>())
{
    _recognizer->addTarget(*this, &VQMediaPeekPresenter::pressChanged);
    platform::GestureRecognizer::addToView(_recognizer, table);
}

VQMediaPeekPresenter::~VQMediaPeekPresenter()
{
    if (_popover) _popover->dismiss(false);
    _recognizer->removeFromView();
}

void VQMediaPeekPresenter::pressChanged(platform::GestureRecognizer& recognizer)
{
    const Ref<platform::TableView> table = _table.lock();
    switch (recognizer.state()) {
    case platform::GestureRecognizerState::began:
        if (table)
            if (const std::optional<platform::IndexPath> row = table->indexPathForRowAtPoint(recognizer.locationInView(table.get()))) peek(*row);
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
    const Ref<platform::TableView> table = _table.lock();
    const Ref<VQMediaAudioPlayerItem> item = screen && table && _itemForRow ? _itemForRow(row) : nullptr;
    if (!item || !table->window()) return false;
    endPeek();
    item->setSource(screen.get());
    item->setPlayWhenLoaded(true);
    _card = platform::make<VQT3DTouchPreviewPlayerViewController>(item);
    _card->setLibraryViewController(screen->libraryViewController().get());
    _card->view()->setFrame({0, 0, VQT3DTouchPreviewPlayerViewController::kCardWidth, VQT3DTouchPreviewPlayerViewController::kCardHeight});
    _card->setPreferredContentSize({VQT3DTouchPreviewPlayerViewController::kCardWidth, VQT3DTouchPreviewPlayerViewController::kCardHeight});
    _popover = platform::make<platform::PopoverController>(_card);
    _popover->setBackgroundColor(platform::Color::whiteColor());
    if (!_popover->presentFromRect(table->rectForRowAtIndexPath(row), *table, platform::PopoverArrow::up | platform::PopoverArrow::down, true)) {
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
