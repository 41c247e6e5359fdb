#pragma once
#include "Classes/tracks/QBProcessingLibraryController.h"
#include "Classes/tracks/QBProcessingLibraryControllerDelegate.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableViewController.h"

#include <string>
#include <vector>

class DJTProcessingProgressCell;

/// The "Analyze Library" panel: analyses the media objects it was given in one batch and shows
/// one row per analysis running (its title and progress bar; a finished one leaves its row
/// free for the next) and the counts below. The analysis starts when the panel appears and is
/// cancelled when it goes; the panel closes itself when the batch ends. While the batch runs
/// and nothing plays, deck drawing pauses and the audio graph stops. Main thread.
class DJTProcessingLibraryPanelController : public platform::TableViewController, public QBProcessingLibraryControllerDelegate {
    QB_OBJECT(DJTProcessingLibraryPanelController)
public:
    /// The application-state flag that is set while the batch runs.
    static inline const std::string kAnalyzeLibraryActiveFlag = "DJTAnalyzeLibraryActive";

    explicit DJTProcessingLibraryPanelController(platform::ValueArray mediaItems);
    ~DJTProcessingLibraryPanelController() override;

    const platform::Ref<QBProcessingLibraryController>& processingLibraryController() const noexcept { return _processing; }
    /// The analysis each row shows: its processor info, or none for a free row.
    const std::vector<std::optional<platform::ValueDictionary>>& slots() const noexcept { return _slots; }
    /// "<analysed> of <all>" while or after analysing, else the number of tracks to analyse.
    std::string footerText() const;
    /// The title and progress a row shows; no title and 0 for a free row.
    std::pair<std::string, float> rowContent(std::int64_t row) const;
    /// The cancel button: closes an idle panel, else cancels the batch (whose end closes it).
    void cancelPressed();

    /// The footer under the rows.
    const platform::Ref<platform::TableFooterLabel>& footerLabel() const noexcept { return _footer; }
    /// Shows the footer's counts now.
    void updateFooter();
    /// Shows a row's analysis in `cell`, or in the table's visible cell of the row without one.
    void updateProgressCell(DJTProcessingProgressCell* cell, const platform::IndexPath& indexPath);

    /// The title "Analyze Library" and the cancel button.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;

    // QBProcessingLibraryControllerDelegate
    platform::Ref<QBTrack> trackForMediaObject(platform::Object& element) override;
    void didStartProcessing(const platform::ValueDictionary& userInfo) override;
    void didUpdateProcessingProgress(const platform::ValueDictionary& userInfo) override;
    void didFinishProcessing(const platform::ValueDictionary& userInfo) override;

private:
    /// The row of the analysis of `userInfo`'s track, or -1.
    std::int64_t rowOf(const platform::ValueDictionary& userInfo) const;
    void isProcessingDidChange(bool processing);
    void dismiss();
    void reloadTable();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    platform::Ref<QBProcessingLibraryController> _processing;
    std::vector<std::optional<platform::ValueDictionary>> _slots;
    bool _wasProcessing = false;
    platform::Observation _isProcessing;
    platform::Observation _trackCount;
    platform::Observation _analyzedTrackCount;
    platform::Ref<platform::TableFooterLabel> _footer;
    platform::NotificationCenter::Token _didEnterBackground;
    platform::NotificationCenter::Token _willEnterForeground;
};
