#pragma once

#include "Classes/libraries/QBLibraryItem.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/TableViewCell.h"

#include <vector>

namespace platform {
class GestureRecognizer;
class TableView;
}  // namespace platform

/// The table cell of a recording or a sample. It can become first responder, so its owner
/// shows the edit menu on it: "copy:" puts the item's audio on the clipboard and "load:" loads
/// it onto the deck that is not active, both through the application's song loader. Main
/// thread.
class DJTAudioItemCell : public platform::TableViewCell {
    QB_OBJECT(DJTAudioItemCell)
public:
    using TableViewCell::TableViewCell;

    const platform::Ref<QBLibraryItem>& libraryItem() const noexcept { return m_libraryItem; }
    void setLibraryItem(platform::Ref<QBLibraryItem> item) { m_libraryItem = std::move(item); }

    /// A long press on `table`: the cell of the row under the finger, when it is one of these,
    /// becomes first responder and shows the shared edit menu ("Load", and the copy command)
    /// over its bounds inset by 8 points. Nothing while the menu is shown already, or off a
    /// row. Whether it showed the menu.
    static bool showEditMenuForLongPress(platform::TableView& table, const platform::GestureRecognizer& press);
    /// The items this cell adds to the edit menu's standard ones.
    static std::vector<platform::MenuItem> editMenuItems();

    bool canBecomeFirstResponder() const override { return true; }
    /// "copy:" with an item, "load:" with an item that can load; others as the base says.
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

private:
    void copyItem();
    void loadItem();

    platform::Ref<QBLibraryItem> m_libraryItem;
};
