#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableViewController.h"

#include <string>

/// The play queue as automix plays it, inside the automix panel: one row per track with its
/// title and artist, and the number of songs under them. Choosing a row loads that track on
/// the deck that is not active, and automix goes on from the track after it. Follows the
/// queue while on screen. Main thread.
class DJTAutomixQueueViewController : public platform::TableViewController {
    QB_OBJECT(DJTAutomixQueueViewController)
public:
    static constexpr const char* kCellIdentifier = "Cell";
    /// Automix's loading source for the queue.
    static constexpr std::int32_t kQueueLoadingSource = 1;

    DJTAutomixQueueViewController() = default;
    ~DJTAutomixQueueViewController() override;

    /// "%d Song" for one track, else "%d Songs".
    std::string itemCountText() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void reloadTable();

    platform::Ref<platform::TableFooterLabel> _itemCount;
    platform::Observation _tracks;
};
