#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

/// What a cell shows at its right edge.
enum class CellAccessory : std::int64_t { none = 0, disclosureIndicator = 1, detailDisclosureButton = 2, checkmark = 3 };

/// How a cell places its texts: one line (default); the text left and the detail right in grey
/// (value1); the detail in a smaller line under the text (subtitle).
enum class CellStyle : std::int64_t { defaultStyle = 0, value1 = 1, subtitle = 3 };

/// Whether a pressed or selected cell shows the grey highlight.
enum class CellSelectionStyle : std::int64_t { none = 0, highlight = 1 };

/// What an editing table offers on a row: nothing, deleting it, inserting one.
enum class CellEditingStyle : std::int64_t { none = 0, remove = 1, insert = 2 };

/// The table's controls a row shows now, as bits: the edit control at its left (the round
/// delete button of editing mode) and the Delete button that confirms a deletion.
enum class CellStateMask : std::uint32_t { defaultMask = 0, showingEditControl = 1u << 0, showingDeleteConfirmation = 1u << 1 };

constexpr CellStateMask operator|(CellStateMask a, CellStateMask b) noexcept
{
    return static_cast<CellStateMask>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool hasState(CellStateMask mask, CellStateMask bit) noexcept
{
    return (static_cast<std::uint32_t>(mask) & static_cast<std::uint32_t>(bit)) != 0;
}

/// One row of a table: an image at the left, then a line of text (with a detail text beside
/// or under it, by its style), and at the right an accessory view of the caller's (a switch)
/// or an accessory mark (a checkmark, a disclosure chevron); a grey background while selected
/// or pressed, unless its selection style is none. Made by a table's data source, reused by
/// its identifier. Main thread.
class PLATFORM_API TableViewCell : public View {
    QB_OBJECT(TableViewCell)
public:
    static inline const Key kAccessoryType{"accessoryType"};
    static inline const Key kSelected{"selected"};

    explicit TableViewCell(std::string reuseIdentifier = {});
    TableViewCell(CellStyle style, std::string reuseIdentifier);

    CellStyle style() const noexcept { return _style; }

    const std::string& reuseIdentifier() const noexcept { return _reuseIdentifier; }
    Ref<Label> textLabel() const { return _textLabel; }
    Ref<ImageView> imageView() const { return _imageView; }
    /// The detail text of the value1 and subtitle styles; null in the default style.
    Ref<Label> detailTextLabel() const { return _detailTextLabel; }
    /// Where subclasses and callers put their own views (the whole cell but the accessory).
    Ref<View> contentView() const { return _contentView; }
    /// A view shown at the right edge in place of the accessory mark; none by default.
    Ref<View> accessoryView() const { return _customAccessory; }
    void setAccessoryView(Ref<View> view);
    /// What shows behind the row while it is selected or pressed: a light grey view unless
    /// another is given (none gives the grey one back). The labels show their highlighted text
    /// colours meanwhile.
    Ref<View> selectedBackgroundView() const { return _selectionView; }
    void setSelectedBackgroundView(Ref<View> view);
    CellSelectionStyle selectionStyle() const noexcept { return _selectionStyle; }
    void setSelectionStyle(CellSelectionStyle style);
    CellAccessory accessoryType() const noexcept { return _accessory; }
    void setAccessoryType(CellAccessory accessory);
    bool isSelected() const noexcept { return _selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const noexcept { return _highlighted; }
    virtual void setHighlighted(bool highlighted);
    /// Whether `point` (in the cell's coordinates) falls on the detail button, with a margin
    /// for a finger: the right end of the row, when the accessory is the detail button.
    bool isOnDetailButton(Point point) const;
    /// Whether the cell draws the thin line along its bottom (yes by default); cells that draw
    /// their own lines switch it off.
    bool showsSeparator() const;
    void setShowsSeparator(bool shows);
    /// Called before the cell is handed out again for another row.
    virtual void prepareForReuse();

    /// Whether the cell's table is in editing mode, and what it offers on this row then.
    bool isEditing() const noexcept { return _editing; }
    CellEditingStyle editingStyle() const noexcept { return _editingStyle; }
    /// The table's controls the row shows now (see `CellStateMask`).
    CellStateMask state() const noexcept { return _state; }
    /// Sets what the table shows of its editing on this row. When the state changes, the row
    /// hears `willTransitionToState` before the table makes room for the controls and
    /// `didTransitionToState` once it has; `moveContent` runs between the two.
    void transitionToState(bool editing, CellEditingStyle style, CellStateMask state, const std::function<void()>& moveContent);
    /// The row is about to show `state`; the base records it (the state reads the new value).
    virtual void willTransitionToState(CellStateMask state);
    /// The row shows `state` and its content stands in its new place.
    virtual void didTransitionToState(CellStateMask state);

    void layoutSubviews() override;

private:
    void showBackground();

    std::string _reuseIdentifier;
    CellStyle _style = CellStyle::defaultStyle;
    CellSelectionStyle _selectionStyle = CellSelectionStyle::highlight;
    Ref<View> _contentView;
    Ref<Label> _textLabel;
    Ref<Label> _detailTextLabel;
    Ref<View> _customAccessory;
    Ref<ImageView> _imageView;
    Ref<ImageView> _accessoryView;
    Ref<View> _separator;
    Ref<View> _selectionView;
    CellAccessory _accessory = CellAccessory::none;
    CellEditingStyle _editingStyle = CellEditingStyle::none;
    CellStateMask _state = CellStateMask::defaultMask;
    bool _editing = false;
    bool _selected = false;
    bool _highlighted = false;
};

}  // namespace platform
