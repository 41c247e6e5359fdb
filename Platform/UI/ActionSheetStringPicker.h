#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Button;
class Label;

/// A list of texts to choose one from, shown as a sheet at the bottom of a view: a bar with
/// Cancel, the title and Done over the rows, the chosen row checked. A click on a row chooses
/// it; Done hands its index to the done handler; Cancel, or a click beside the sheet, closes
/// it without a word. The sheet covers its view's window while it shows; one at a time.
/// Main thread.
class PLATFORM_API ActionSheetStringPicker : public View, private TableViewDataSource, private TableViewDelegate {
    QB_OBJECT(ActionSheetStringPicker)
public:
    using DoneHandler = std::function<void(std::int64_t index)>;
    static constexpr double kBarHeight = 44.0;
    static constexpr double kRowHeight = 36.0;

    /// Shows the picker over `origin`'s window (nothing without one) and answers it.
    static Ref<ActionSheetStringPicker> showPickerWithTitle(std::string title, std::vector<std::string> rows, std::int64_t initialRow,
                                                            DoneHandler done, View& origin);
    /// The picker on screen, if any.
    static Ref<ActionSheetStringPicker> current();

    ActionSheetStringPicker(std::string title, std::vector<std::string> rows, std::int64_t initialRow, DoneHandler done);

    const std::string& title() const noexcept { return _title; }
    const std::vector<std::string>& rows() const noexcept { return _rows; }
    std::int64_t selectedRow() const noexcept { return _selected; }
    void selectRow(std::int64_t row);
    const Ref<EditableTableView>& tableView() const noexcept { return _table; }
    const Ref<Button>& doneButton() const noexcept { return _done; }
    const Ref<Button>& cancelButton() const noexcept { return _cancel; }
    /// Closes the sheet, then tells the done handler the chosen row.
    void done();
    void cancel();

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches, Event& event) override;

private:
    std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) override;
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    void close();

    std::string _title;
    std::vector<std::string> _rows;
    std::int64_t _selected = 0;
    DoneHandler _doneHandler;
    /// The part of the window the sheet stands in: its view's frame there.
    Rect _area;
    Ref<View> _sheet;
    Ref<Label> _titleLabel;
    Ref<Button> _cancel;
    Ref<Button> _done;
    Ref<EditableTableView> _table;
};

}  // namespace platform
