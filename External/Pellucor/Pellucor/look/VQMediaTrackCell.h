#pragma once
#include "Pellucor/look/VQMediaItemCell.h"

#include <functional>

/// A row of a host track (queue, history session): the item row with, in edit mode, a Delete
/// button over its right end. Main thread.
class VQMediaTrackCell : public VQMediaItemCell {
    QB_OBJECT(VQMediaTrackCell)
public:
    static constexpr double kDeleteButtonWidth = 72.0;

    explicit VQMediaTrackCell(std::string reuseIdentifier);

    const platform::Ref<platform::Button>& deleteButton() const noexcept { return _delete; }
    bool showsDeleteButton() const noexcept { return !_delete->isHidden(); }
    void setShowsDeleteButton(bool shows);
    /// What the Delete button does.
    void setDeleteAction(std::function<void(VQMediaTrackCell&)> action) { _deleteAction = std::move(action); }

    void layoutSubviews() override;

private:
    platform::Ref<platform::Button> _delete;
    std::function<void(VQMediaTrackCell&)> _deleteAction;
};
