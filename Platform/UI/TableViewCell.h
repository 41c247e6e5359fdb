#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <string>

namespace platform {

/// What a cell shows at its right edge.
enum class CellAccessory : std::int64_t { none = 0, disclosureIndicator = 1, detailDisclosureButton = 2, checkmark = 3 };

/// One row of a table in the default style: an image at the left, then a line of text, and
/// an accessory (a checkmark, a disclosure chevron) at the right; a grey background while
/// selected or pressed. Made by a table's data source, reused by its identifier. Main thread.
class PLATFORM_API TableViewCell : public View {
    QB_OBJECT(TableViewCell)
public:
    static inline const Key kAccessoryType{"accessoryType"};
    static inline const Key kSelected{"selected"};

    explicit TableViewCell(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const noexcept { return _reuseIdentifier; }
    Ref<Label> textLabel() const { return _textLabel; }
    Ref<ImageView> imageView() const { return _imageView; }
    CellAccessory accessoryType() const noexcept { return _accessory; }
    void setAccessoryType(CellAccessory accessory);
    bool isSelected() const noexcept { return _selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const noexcept { return _highlighted; }
    virtual void setHighlighted(bool highlighted);
    /// Called before the cell is handed out again for another row.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    void showBackground();

    std::string _reuseIdentifier;
    Ref<Label> _textLabel;
    Ref<ImageView> _imageView;
    Ref<ImageView> _accessoryView;
    Ref<View> _separator;
    Ref<View> _selectionView;
    CellAccessory _accessory = CellAccessory::none;
    bool _selected = false;
    bool _highlighted = false;
};

}  // namespace platform
