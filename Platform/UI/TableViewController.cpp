#include "Platform/UI/TableViewController.h"

namespace platform {

const ClassInfo& TableViewController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TableViewController>("TableViewController", ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TableViewController);

TableViewController::~TableViewController()
{
    if (isViewLoaded()) {
        if (auto table = dynamicRefCast<TableView>(view())) {
            table->setDelegate(nullptr);
            table->setDataSource(nullptr);
        }
    }
}

Ref<TableView> TableViewController::tableView()
{
    return dynamicRefCast<TableView>(view());
}

void TableViewController::loadView()
{
    auto table = make<TableView>(Rect{}, _style);
    table->setDelegate(this);
    setView(table);
    table->setDataSource(this);
}

}  // namespace platform
