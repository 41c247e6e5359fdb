#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/TableView.h"

#include <optional>

namespace platform {

/// What an editable table asks of its data source about deleting rows.
class PLATFORM_API TableViewEditingDataSource {
public:
    virtual ~TableViewEditingDataSource() = default;
    /// Whether a leftward swipe over the row offers to delete it.
    virtual bool canEditRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
    /// The user confirmed deleting the row; the data source removes it and updates the table.
    virtual void commitDeleteForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
    /// Whether the row shows a grip in editing mode to drag it elsewhere in its section.
    virtual bool canMoveRowAtIndexPath(TableView& table, const IndexPath& indexPath) { return false; }
    /// The user dragged the row from `from` to `to` (same section); the data source moves its
    /// item, and the table then shows the rows again in their new order.
    virtual void moveRowAtIndexPath(TableView& table, const IndexPath& from, const IndexPath& to) {}
    /// Whether a leftward swipe over the row begins editing that row alone; by default the
    /// rows whose deletion the table offers. A list whose rows carry Delete buttons of their
    /// own answers yes for rows the table itself does not delete.
    virtual bool canSwipeToEditRowAtIndexPath(TableView& table, const IndexPath& indexPath)
    {
        return canEditRowAtIndexPath(table, indexPath);
    }
    /// A swipe began editing the row alone (the table offers its Delete button where it may
    /// delete the row).
    virtual void willBeginEditingRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
    /// That row's editing ended (`EditableTableView::endSwipeEditing` says when).
    virtual void didEndEditingRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
};

/// A table whose rows can be deleted, moved and scrolled to: a row its editing data source lets
/// delete offers a red Delete button at its right end when swiped to the left; a tap on the
/// button deletes the row, a tap elsewhere puts the button away. A sideways drag never selects
/// a row. In editing mode each row that can be deleted shows a red round button at its left,
/// which offers the Delete button, and each row that can be moved a grip at its right, which
/// drags the row to another place; rows are not selected then. Each row is told, around the
/// move, which of these controls it shows (`TableViewCell::willTransitionToState`). A leftward
/// swipe begins editing its row alone where the editing data source lets it (and offers the
/// Delete button there when the row may be deleted); that editing lasts into editing mode, and
/// ends at the next press on the table off a grip, when the button is put away or used, and
/// when editing mode ends. The editing data source is not retained. Main thread.
class PLATFORM_API EditableTableView : public TableView {
    QB_OBJECT(EditableTableView)
public:
    /// How far a swipe to the left must go to offer the Delete button, in points.
    static constexpr double kSwipeToDeleteDistance = 30.0;
    static constexpr double kDeleteButtonWidth = 82.0;
    /// The room of the round delete button at a row's left and of the grip at its right.
    static constexpr double kEditingControlWidth = 38.0;

    EditableTableView() = default;
    explicit EditableTableView(Rect frame, TableViewStyle style = TableViewStyle::plain) : TableView(frame, style) {}

    void setEditingDataSource(TableViewEditingDataSource* source) { _editing = source; }


    /// Offers the Delete button on a row the data source lets delete, as a swipe does.
    void showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath);
    /// Puts the Delete button away, ending the editing a swipe began.
    void hideDeleteConfirmation();
    /// The row a swipe is editing alone, if any.
    const std::optional<IndexPath>& swipeEditingRow() const noexcept { return _swipeRow; }
    /// Ends the editing a swipe began (its Delete button goes) and tells the editing data
    /// source; nothing when no swipe is editing a row.
    void endSwipeEditing();

    bool isEditing() const noexcept { return _isEditing; }
    /// Editing mode on or off (off also puts away the Delete button).
    void setEditing(bool editing, bool animated);
    /// The round delete button and the grip shown now on a row, or null.
    Ref<View> deleteControlForRow(const IndexPath& indexPath) const;
    Ref<View> reorderControlForRow(const IndexPath& indexPath) const;
    /// The row being dragged by its grip, if any.
    const std::optional<IndexPath>& movingRow() const noexcept { return _movingRow; }
    /// The row whose Delete button shows, if any; the button itself.
    const std::optional<IndexPath>& deleteConfirmationRow() const noexcept { return _deleteRow; }
    const Ref<View>& deleteConfirmationButton() const noexcept { return _deleteButton; }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;

private:
    void placeDeleteButton();
    void removeDeleteButton();
    void beginSwipeEditing(const IndexPath& indexPath);
    void commitDelete();
    /// What a row shows of the editing: its edit control, the Delete button.
    CellStateMask stateOfRow(const IndexPath& indexPath, bool removable) const;
    void placeEditingControls();
    void endMove(Point location);
    struct EditingControls {
        Ref<View> remove;
        Ref<View> grip;
    };

    TableViewEditingDataSource* _editing = nullptr;
    Point _start;
    std::optional<IndexPath> _touchedRow;
    std::optional<IndexPath> _deleteRow;
    std::optional<IndexPath> _swipeRow;
    Ref<View> _deleteButton;
    /// The touch is a sideways drag (a swipe, or nothing), no longer the table's.
    bool _sideways = false;
    /// The touch only put the Delete button away.
    bool _swallowed = false;
    bool _isEditing = false;
    std::map<IndexPath, EditingControls> _editingControls;
    std::optional<IndexPath> _movingRow;
    double _movingTop = 0.0;
};

}  // namespace platform
