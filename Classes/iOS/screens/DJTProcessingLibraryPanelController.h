#pragma once
#include "Classes/tracks/QBProcessingLibraryController.h"
#include "Classes/tracks/QBProcessingLibraryControllerDelegate.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/TableViewController.h"

#include <string>
#include <vector>

/// The "Analyze Library" panel: analyses the media objects it was given in one batch and shows
/// one row per analysis running (its title and progress; a finished one leaves its row free
/// for the next) and the counts below. The analysis starts when the panel appears and is
/// cancelled when it goes; the panel closes itself when the batch ends. Main thread.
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

    /// The title "Analyze Library".
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    /// The counts; the tables have no footer yet, so they stand above the rows.
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;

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

    platform::Ref<QBProcessingLibraryController> _processing;
    std::vector<std::optional<platform::ValueDictionary>> _slots;
    bool _wasProcessing = false;
    platform::Observation _isProcessing;
    platform::Observation _trackCount;
    platform::Observation _analyzedTrackCount;
};
