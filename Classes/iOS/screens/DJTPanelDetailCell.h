#pragma once
#include "Platform/UI/TableViewCell.h"

/// A row of the list panels: its text at the left, a detail at the right (grey), and at the
/// right edge either the cell's accessory or a view of its own (a switch, a spinner, a
/// label). `prepareForReuse` clears the detail and the view. Main thread.
class DJTPanelDetailCell : public platform::TableViewCell {
    QB_OBJECT(DJTPanelDetailCell)
public:
    explicit DJTPanelDetailCell(std::string reuseIdentifier = {});

    const platform::Ref<platform::Label>& detailTextLabel() const noexcept { return _detailTextLabel; }
    const platform::Ref<platform::View>& accessoryView() const noexcept { return _accessoryView; }
    void setAccessoryView(platform::Ref<platform::View> view);
    /// Whether a tap selects the row; true by default.
    bool isSelectable() const noexcept { return _selectable; }
    void setSelectable(bool selectable) { _selectable = selectable; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::Ref<platform::Label> _detailTextLabel;
    platform::Ref<platform::View> _accessoryView;
    bool _selectable = true;
};
