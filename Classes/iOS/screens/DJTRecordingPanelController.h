#pragma once
#include "Classes/libraries/QBRecording.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableViewController.h"

#include <chrono>
#include <cstdint>
#include <vector>

class QBRecordingLibrary;
class Recorder;

namespace platform {
class Button;
class GestureRecognizer;
}  // namespace platform

/// The recordings panel: the record button, which starts a recording (closing the panel so
/// that the decks are free) and while one runs shows its time and stops it, above the
/// recordings of one kind (audio, or video: files ending in ".mov"), newest first. A row opens
/// the recording's editor. The panel records and stores nothing itself: it follows the
/// model's recorder and the shared recordings list, and when a recording is done it shows its
/// kind and flashes the new row. Main thread.
class DJTRecordingPanelController : public platform::TableViewController {
    QB_OBJECT(DJTRecordingPanelController)
public:
    static constexpr std::int64_t kAudioContent = 0;
    static constexpr std::int64_t kVideoContent = 1;
    static constexpr const char* kCellIdentifier = "RecordingCell";
    /// How long the panel takes to close before a recording starts.
    static constexpr std::chrono::milliseconds kStartDelay{250};

    DJTRecordingPanelController() = default;
    ~DJTRecordingPanelController() override;

    const platform::Ref<platform::Button>& recordButton() const noexcept { return _recordButton; }
    std::int64_t contentMode() const noexcept { return _contentMode; }
    /// Also makes the recorder's next recording of that kind, and shows that kind's rows.
    void setContentMode(std::int64_t mode);
    const std::vector<platform::Ref<QBRecording>>& recordings() const noexcept { return _recordings; }
    /// Whether a recording passes the filter of the shown kind.
    bool passesContentFilter(const QBRecording& recording) const;
    /// The footer under the rows, or none for an empty list.
    std::optional<std::string> footerText() const;

    /// Stops a running recording, or closes the panel and starts one shortly after.
    void a_toggleRecording();
    /// Asks the recorder to start; a refused start changes nothing else.
    static void startRecording();
    /// Shows the kind of the newest recording and flashes its row.
    void selectRecordingWhenDone();

    /// A long press on a recording's row shows the edit menu on its cell.
    void handleLongPress(platform::GestureRecognizer& press);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    /// Opens the row's recording in its editor.
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    static platform::Ref<QBRecordingLibrary> recordingLibrary();
    static platform::Ref<Recorder> recorder();
    std::vector<platform::Ref<QBRecording>> filtered() const;
    void isRecordingDidChange(const platform::Change& change);
    void isProcessingDidChange(const platform::Change& change);
    void showRecordingTime();
    void recordingsDidChange();
    void reloadTable();
    void updatePopoverSize();

    platform::Ref<platform::Button> _recordButton;
    platform::Ref<platform::TableFooterLabel> _footer;
    std::int64_t _contentMode = kAudioContent;
    std::vector<platform::Ref<QBRecording>> _recordings;
    platform::Observation _isRecording;
    platform::Observation _isProcessing;
    platform::Observation _recordingTime;
    platform::Observation _libraryRecordings;
};
