#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"

namespace platform {

/// A view controller whose view is a table that it feeds and listens to itself; subclasses
/// give the rows. A subclass that is also a `TableViewEditingDataSource` gets an
/// `EditableTableView`, with itself as its editing data source. Main thread.
class PLATFORM_API TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    QB_OBJECT(TableViewController)
public:
    TableViewController() = default;
    explicit TableViewController(TableViewStyle style) : _style(style) {}
    ~TableViewController() override;

    /// The table, made with the view.
    Ref<TableView> tableView();
    void loadView() override;

    std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) override { return 0; }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override { return nullptr; }

    TableViewStyle tableViewStyle() const noexcept { return _style; }

protected:
    /// The table the view is made of: a plain `TableView` unless a subclass makes one of its
    /// own class (for a controller that edits rows, an `EditableTableView` of its own is
    /// taken and any other kind replaced by a plain editable one).
    virtual Ref<TableView> makeTableView(TableViewStyle style);

private:
    TableViewStyle _style = TableViewStyle::plain;
};

}  // namespace platform
