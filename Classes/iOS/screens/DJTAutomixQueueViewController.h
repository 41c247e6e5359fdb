#pragma once
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Media/MediaPickerController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewController.h"

#include <string>

/// The play queue as automix plays it, inside the automix panel: one row per track with its
/// artwork, title and artist, and under the rows a toolbar with the number of songs. Edit
/// (while the queue holds tracks) shows a delete button and a grip on each row: a track is
/// deleted, or dragged to another place in the queue; Clear empties the queue. A swipe to the
/// left deletes one track too. Add shows the music library's songs over the screen, where
/// several are marked and appended to the queue at once. Choosing a row loads that track on the deck
/// that is not active, and automix goes on from the track after it. Follows the queue while on
/// screen, its rows coming and going with their animation. Main thread.
class DJTAutomixQueueViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TableViewEditingDataSource,
                                      public platform::MediaPickerControllerDelegate {
    QB_OBJECT(DJTAutomixQueueViewController)
public:
    static constexpr const char* kCellIdentifier = "Cell";
    /// Automix's loading source for the queue.
    static constexpr std::int32_t kQueueLoadingSource = 1;
    static constexpr double kToolbarHeight = 44.0;
    static constexpr double kArtworkSize = 44.0;

    DJTAutomixQueueViewController();
    ~DJTAutomixQueueViewController() override;

    /// "%d Song" for one track, else "%d Songs".
    std::string itemCountText() const;
    const platform::Ref<platform::EditableTableView>& tableView() const noexcept { return _table; }
    /// The toolbar under the rows and its items: Edit / Done, the count, Clear.
    const platform::Ref<platform::View>& toolbar() const noexcept { return _toolbar; }
    const platform::Ref<platform::Button>& editButton() const noexcept { return _editButton; }
    const platform::Ref<platform::Button>& clearButton() const noexcept { return _clearButton; }
    const platform::Ref<platform::Label>& itemCountLabel() const noexcept { return _itemCount; }
    const platform::Ref<platform::Button>& addButton() const noexcept { return _addButton; }
    /// The music picker while it shows, else null.
    const platform::Ref<platform::MediaPickerController>& mediaPicker() const noexcept { return _picker; }

    bool isEditing() const noexcept { return _editing; }
    /// Editing on or off: the table's too, and the toolbar follows.
    void setEditing(bool editing, bool animated);
    /// Editing: Done and Clear; otherwise Edit (with tracks to edit) and the count.
    void updateToolbar();
    void a_toggleEditing(platform::Control& sender);
    /// Empties the queue and ends editing.
    void a_removeAll(platform::Control& sender);
    /// Shows the music picker (any audio, several songs; the desktop has no cloud items) over the screen.
    void a_add(platform::Control& sender);
    /// Appends a track for each picked song that gives one, in one insertion, and closes the picker.
    void mediaPickerDidPickMediaItems(platform::MediaPickerController& picker, const platform::MediaItemArray& items) override;
    void mediaPickerDidCancel(platform::MediaPickerController& picker) override;
    /// Closes a shown picker at once.
    void applicationWillResignActive();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return true; }
    /// Takes the row's track out of the queue.
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canMoveRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return true; }
    /// Moves the track in the queue; the queue's notice of it is not shown again.
    void moveRowAtIndexPath(platform::TableView& table, const platform::IndexPath& from, const platform::IndexPath& to) override;

private:
    void tracksDidChange(const platform::Change& change);
    void layoutToolbar();
    void dismissMediaPicker(bool animated);

    platform::Ref<platform::EditableTableView> _table;
    platform::Ref<platform::View> _toolbar;
    platform::Ref<platform::Button> _editButton;
    platform::Ref<platform::Button> _clearButton;
    platform::Ref<platform::Label> _itemCount;
    platform::Ref<platform::Button> _addButton;
    platform::Ref<platform::MediaPickerController> _picker;
    platform::NotificationCenter::Token _resignToken;
    platform::Observation _tracks;
    bool _editing = false;
    /// The screen moves a row itself: the queue's notice of it is not shown.
    bool _ignoreQueueChanges = false;
};
