/*
 * Makes a table the controller's view and wires the controller in as its delegate and data source,
 * and as its editing data source when the subclass implements that interface. loadView hands the
 * table plain pointers to the controller, and the destructor takes them back.
 */
#include "Platform/UI/TableViewController.h"

#include "Platform/UI/EditableTableView.h"

namespace platform {

const ClassInfo& TableViewController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TableViewController>("TableViewController", ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TableViewController);

TableViewController::~TableViewController()
{
    // Another owner's Ref may keep the table alive after the controller, so its pointers to this
    // object are cleared first.
    if (isViewLoaded()) {
        if (auto table = dynamicRefCast<TableView>(view())) {
            table->setDelegate(nullptr);
            table->setDataSource(nullptr);
        }
        if (auto editable = dynamicRefCast<EditableTableView>(view())) editable->setEditingDataSource(nullptr);
    }
}

Ref<TableView> TableViewController::tableView()
{
    // Null when the view is not a table, for instance after a subclass set another one.
    return dynamicRefCast<TableView>(view());
}

Ref<TableView> TableViewController::makeTableView(TableViewStyle style)
{
    return make<TableView>(Rect{}, style);
}

void TableViewController::loadView()
{
    Ref<TableView> table;
    // A controller that answers for deleting rows gets a table that can delete them.
    if (auto* editing = dynamic_cast<TableViewEditingDataSource*>(this)) {
        // One of the subclass's own kind when it makes an editable one.
        Ref<EditableTableView> editable = dynamicRefCast<EditableTableView>(makeTableView(_style));
        // The cast gives null for a table that is not editable, and that table is dropped.
        if (!editable) editable = make<EditableTableView>(Rect{}, _style);
        editable->setEditingDataSource(editing);
        table = editable;
    } else {
        table = makeTableView(_style);
    }
    table->setDelegate(this);
    setView(table);
    table->setDataSource(this);
}

}  // namespace platform
