#pragma once
#include "Pellucor/look/VQMediaTableHeaderView.h"
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Button.h"

#include <string>
#include <vector>

class VQMediaSourceViewController;

/// My Files: the files the user opened recently, newest first, from the host's list
/// (VQDocumentsMostRecentDataSource). "Open..." above the rows picks a file of the audio kinds
/// the program plays; it is loaded on a deck at once and becomes the first row. Rows load,
/// preview and queue like every track row; Edit deletes them or clears the list. Main thread.
class VQDocumentsViewController : public VQMediaTrackContainerViewController {
    QB_OBJECT(VQDocumentsViewController)
public:
    /// The file-name extensions of the kinds "Open..." offers.
    static const std::vector<std::string>& acceptedExtensions();

    VQDocumentsViewController();
    ~VQDocumentsViewController() override;

    const platform::Ref<platform::Object>& dataSource() const noexcept { return _dataSource; }
    /// Observes the new list's "tracks" (the old one's no more) and reloads a loaded table.
    void setDataSource(platform::Ref<platform::Object> source);
    void setSourceViewController(VQMediaSourceViewController* source);
    bool ignoreDataSourceUpdates() const noexcept { return _ignoreUpdates; }

    /// The header holding "Open...", made on first use.
    const platform::Ref<VQMediaTableHeaderView>& tableHeaderView();
    const platform::Ref<platform::Button>& openButton() { tableHeaderView(); return _openButton; }
    /// Asks the user for a file in the desktop's file dialog and opens the one picked once the
    /// dialog answers (nothing when the screen has gone by then).
    void showDocumentMenu();
    /// A picked file: its document is loaded on a deck and its track becomes the first row.
    void documentPickerDidPickDocumentAtURL(const platform::URL& url);

    platform::ValueArray tracks() override;
    void setEditing(bool editing, bool animated) override;
    void updateNavigationButtons() override;
    /// Empties the list and leaves editing.
    void clear() override;
    /// Moves a row as a drag does; the list's notice of it is not applied.
    void moveRow(std::size_t from, std::size_t to);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void notifyDelegateTrackWasSelectedAtIndex(const platform::Ref<platform::Object>& track, std::uint64_t index) override;
    void commitDeleteAtIndex(std::size_t index) override;
    std::string trackCellIdentifier() const override;
    platform::Ref<VQMediaTrackCell> makeTrackCell() override;

private:
    void tracksDidChange(const platform::Change& change);

    platform::Ref<platform::Object> _dataSource;
    platform::Observation _tracksObservation;
    platform::Weak<VQMediaSourceViewController> _sourceViewController;
    platform::Ref<VQMediaTableHeaderView> _tableHeaderView;
    platform::Ref<platform::Button> _openButton;
    bool _ignoreUpdates = false;
};
