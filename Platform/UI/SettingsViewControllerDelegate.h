#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/TableViewCell.h"

#include <optional>

namespace platform {

class SettingsSpecifier;
class SettingsViewController;
class TableView;

/// What a settings screen asks its delegate about the rows of kind "CustomViewSpecifier" (the
/// buttons of a page). Main thread.
class PLATFORM_API SettingsViewControllerDelegate {
public:
    virtual ~SettingsViewControllerDelegate() = default;
    /// The row's height; none: the table's row height.
    virtual std::optional<double> heightForCustomSpecifier(TableView& table, const SettingsSpecifier& entry) { return std::nullopt; }
    /// The row's cell; null: a plain cell with the entry's title.
    virtual Ref<TableViewCell> cellForCustomSpecifier(TableView& table, const SettingsSpecifier& entry) { return nullptr; }
    /// The row was chosen.
    virtual void didSelectCustomSpecifier(SettingsViewController& screen, TableView& table, const SettingsSpecifier& entry) {}
};

}  // namespace platform
