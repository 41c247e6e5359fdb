#pragma once
#include "Classes/iOS/screens/DJTMediaCollectionPickerControllerDelegate.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <string>

class QBAutomixController;
class QBQueueController;

namespace platform {
class Button;
}

/// The automix panel: the start button over two sections. "Music Source" chooses what
/// automix plays: Match recommendations (a switch; while on, the other rows go and a footer
/// explains), else the automix queue and a source list; the second section holds the
/// shuffle switch and the transition. It keeps no state of its own: every row is read from
/// the settings and the automix controller when it is made, and while on screen the panel
/// follows automix, the queue and Match. Main thread.
class DJTAutomixPanelController : public platform::TableViewController, public DJTMediaCollectionPickerControllerDelegate {
    QB_OBJECT(DJTAutomixPanelController)
public:
    static inline const std::string kMatchSetting = "DJAutomixMatch";
    static inline const std::string kShuffleSetting = "DJAutomixShuffleSongs";
    static inline const std::string kTransitionNameSetting = "DJTransitionName";
    static inline const std::string kCrossfadeDurationSetting = "DJAutomaticCrossfadeDuration";
    static inline const std::string kAutoSyncSetting = "DJAutoSyncOnTransition";
    static inline const std::string kCurrentSourceSetting = "VQPellucorCurrentSource";
    /// The pickers' "None" entry.
    static constexpr std::int64_t kNoneCollectionID = 1000;
    static constexpr const char* kCellIdentifier = "Cell";

    /// The rows of the panel, as `rowKind` names them.
    enum class Row { match, queue, source, shuffle, transition };

    DJTAutomixPanelController() = default;
    ~DJTAutomixPanelController() override;

    const platform::Ref<platform::Button>& startAutomixButton() const noexcept { return _startAutomixButton; }
    static bool isMatchEnabled();
    /// The row at an index path with Match on or off.
    static Row rowKind(const platform::IndexPath& indexPath, bool matchEnabled);
    /// "%d Song" for one track, else "%d Songs".
    static std::string songCountText(std::size_t count);
    /// The transition's name, its time and, with auto-sync, "Auto-Sync BPM", with bullets.
    static std::string transitionDetailText();

    void a_toggleAutomix();
    void a_toggleMatch(bool on);
    void a_toggleShuffle(bool on);
    /// Selected while automix runs or Match recommendations load.
    void updateStartAutomixButton();

    void mediaCollectionPickerDidPickMediaObjects(DJTMediaCollectionPickerController& picker,
                                                  const std::optional<platform::ValueArray>& mediaObjects,
                                                  const platform::Value& persistentID, const std::string& name,
                                                  std::int32_t groupingType) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override { return 2; }
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    /// "Music Source" over the first section.
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    static platform::Ref<QBAutomixController> automixController();
    void reloadTable();
    void updatePopoverSize();

    platform::Ref<platform::Button> _startAutomixButton;
    platform::Ref<platform::TableFooterLabel> _matchFooter;
    platform::Observation _automix;
    platform::Observation _queueTracks;
    platform::Observation _matchIsLoading;
    platform::Observation _matchEnabled;
    platform::NotificationCenter::Token _matchDidFinishLoading;
};
