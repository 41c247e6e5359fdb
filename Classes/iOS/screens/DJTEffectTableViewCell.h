#pragma once
#include "Platform/UI/TableViewCell.h"

namespace platform {
class Button;
}

/// A row of the effects chooser: the effect's name, and a star that marks it as a favourite.
/// The star sits 27 points before the row's content, so it shows only while the list is
/// being edited and the content moves aside. Main thread.
class DJTEffectTableViewCell : public platform::TableViewCell {
    QB_OBJECT(DJTEffectTableViewCell)
public:
    /// How far the content moves aside while editing, in points.
    static constexpr double kEditingIndent = 38.0;
    /// The star's leading edge relative to the content's.
    static constexpr double kFavouriteButtonLeading = -27.0;

    explicit DJTEffectTableViewCell(std::string reuseIdentifier = {});

    const platform::Ref<platform::Button>& favouriteButton() const noexcept { return _favouriteButton; }
    bool isEditing() const noexcept { return _editing; }
    void setEditing(bool editing);

    void layoutSubviews() override;

private:
    platform::Ref<platform::Button> _favouriteButton;
    bool _editing = false;
};
