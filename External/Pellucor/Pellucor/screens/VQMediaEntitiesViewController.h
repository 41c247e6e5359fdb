#pragma once
#include "Pellucor/screens/VQMediaDataSource.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableView.h"

#include <optional>

/// A table screen over one list data source: its rows in 58-point rows under 27-point section
/// headers, a spinner while the data source loads (states 1 and 3) and the table reloaded
/// when it has loaded; while on screen the data source follows the music library's changes,
/// and one that went stale while off screen loads again when the screen comes back. Main
/// thread.
class VQMediaEntitiesViewController : public VQMediaSectionViewController, public platform::TableViewDelegate {
    QB_OBJECT(VQMediaEntitiesViewController)
public:
    static constexpr double kRowHeight = 58.0;
    static constexpr double kSectionHeaderHeight = 27.0;

    VQMediaEntitiesViewController();
    ~VQMediaEntitiesViewController() override;

    const platform::Ref<VQMediaDataSource>& dataSource() const noexcept { return _dataSource; }
    /// Follows the new data source's state and makes it the table's rows.
    virtual void setDataSource(platform::Ref<VQMediaDataSource> dataSource);
    /// The table, made with the view.
    const platform::Ref<platform::TableView>& tableView();
    /// Whether no load has finished since the last one started.
    bool isInitialising() const noexcept { return _initialising; }

    void loadView() override;
    /// Lays the view's children out: the list and the placeholder fill it, the spinner sits in
    /// its centre.
    virtual void layoutListView();
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override {}

protected:
    /// The data source's state changed from `previous`.
    virtual void dataSourceStateDidChange(std::int32_t previous);

private:
    platform::Ref<VQMediaDataSource> _dataSource;
    platform::Ref<platform::TableView> _tableView;
    platform::Observation _stateObservation;
    bool _initialising = true;
};
