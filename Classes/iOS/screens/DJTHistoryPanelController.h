#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>

/// The history's sets by name, newest first; a row opens that set's panel. Pushed by the
/// panel of the current set to show the sets before it, with the current set left out.
/// Follows the history's sets. Main thread.
class DJTHistoryPanelController : public platform::TableViewController {
    QB_OBJECT(DJTHistoryPanelController)
public:
    static constexpr const char* kCellIdentifier = "Cell";

    DJTHistoryPanelController();
    ~DJTHistoryPanelController() override;

    bool hideCurrentSession() const noexcept { return _hideCurrentSession; }
    void setHideCurrentSession(bool hide) { _hideCurrentSession = hide; }
    /// Whether the current set is left out now: asked to, and there is one.
    bool currentSessionHidden() const;
    /// The session a row shows.
    platform::Ref<platform::Object> sessionForRow(std::int64_t row);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    /// Opens the row's set.
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    bool _hideCurrentSession = false;
    bool _hidingCurrentSession = false;
    platform::Observation _sessions;
};
