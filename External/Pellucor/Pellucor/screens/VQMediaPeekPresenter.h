#pragma once
#include "Pellucor/screens/VQT3DTouchPreviewPlayerViewController.h"

#include "Platform/Foundation/Weak.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableView.h"

#include <functional>

class VQMediaSectionViewController;

/// The peek of a list's rows (or a grid's tiles) on a desktop, where a press held on a row
/// stands in for a firm one: the held row's preview card shows over the row and plays its
/// preview; lifting the finger takes the card away and ends the preview. Main thread.
class VQMediaPeekPresenter final : public platform::Object {
    QB_OBJECT(VQMediaPeekPresenter)
public:
    /// The preview item of a row, none for a row that has no preview.
    using ItemForRow = std::function<platform::Ref<VQMediaAudioPlayerItem>(const platform::IndexPath& row)>;

    /// Puts a long-press recogniser on `table` for `screen`'s rows.
    VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::TableView& table, ItemForRow itemForRow);
    /// The same for `grid`'s tiles.
    VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::CollectionView& grid, ItemForRow itemForRow);
    ~VQMediaPeekPresenter() override;

    const platform::Ref<platform::LongPressGestureRecognizer>& recognizer() const noexcept { return _recognizer; }
    /// The card shown now, or null.
    const platform::Ref<VQT3DTouchPreviewPlayerViewController>& card() const noexcept { return _card; }
    /// Shows the card of `row` over it; false for a row without a preview or a list in no window.
    bool peek(const platform::IndexPath& row);
    /// Takes the card away (its preview ends with it).
    void endPeek();

private:
    /// Where the list's rows are: the row at a point of the list, the rectangle of a row.
    using RowAtPoint = std::function<std::optional<platform::IndexPath>(platform::Point)>;
    using RectOfRow = std::function<platform::Rect(const platform::IndexPath&)>;

    VQMediaPeekPresenter(VQMediaSectionViewController& screen, platform::View& list, ItemForRow itemForRow, RowAtPoint rowAtPoint,
                         RectOfRow rectOfRow);
    void pressChanged(platform::GestureRecognizer& recognizer);

    platform::Weak<VQMediaSectionViewController> _screen;
    platform::Weak<platform::View> _list;
    RowAtPoint _rowAtPoint;
    RectOfRow _rectOfRow;
    ItemForRow _itemForRow;
    platform::Ref<platform::LongPressGestureRecognizer> _recognizer;
    platform::Ref<VQT3DTouchPreviewPlayerViewController> _card;
    platform::Ref<platform::PopoverController> _popover;
};
