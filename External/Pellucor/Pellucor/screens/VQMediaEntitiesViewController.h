#pragma once
#include "Pellucor/screens/VQMediaDataSource.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableView.h"

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

/// A table screen over one list data source: its rows in 58-point rows under 27-point section
/// headers, a spinner while the data source loads (states 1 and 3) and the table reloaded
/// when it has loaded; while on screen the data source follows the music library's changes,
/// and one that went stale while off screen loads again when the screen comes back. A
/// hardware controller walks its rows with a highlight of its own, across sections, from the
/// first row on screen. Main thread.
class VQMediaEntitiesViewController : public VQMediaSectionViewController,
                                      public platform::TableViewDelegate,
                                      public VQPellucorExternalControl {
    QB_OBJECT(VQMediaEntitiesViewController)
public:
    static constexpr double kRowHeight = 58.0;
    static constexpr double kSectionHeaderHeight = 27.0;
    static constexpr std::string_view kContentOffsetKey = "contentOffset";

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
    /// Also draws the bar anew for the mode and the width the list now shows in.
    void viewWillAppear(bool animated) override;
    /// Draws the bar again: only in its window does the list know the width it shows in.
    void viewDidAppear(bool animated) override;
    /// The search is one of the bar's buttons: the bar is drawn anew.
    void updateSearchNavigationItem() override { updateNavigationButtons(); }
    void viewDidDisappear(bool animated) override;
    /// A new width class draws the bar anew.
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    /// The lists with bar buttons build them here; a plain list shows only the search. Run when
    /// the list is about to show, when its width class or the theme changes, and by the source
    /// container when the library's display mode changes.
    void updateNavigationButtons() override;
    /// The chooser the bar's source switch opens.
    const platform::Ref<VQMediaSourceSwitchPresenter>& sourceSwitcher() const noexcept { return _switcher; }
    /// A tapped row ends the controller's highlight; the subclasses add their own choice.
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { resetExternalControl(); }
    /// A row comes on screen highlighted exactly when it is the controller's highlighted row.
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, const platform::IndexPath& indexPath) override;
    void willBeginDragging(platform::TableView& table) override { resetExternalControl(); }
    /// Over a section the data source titles, a header in its source's section-header set.
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    /// 27 points over a titled section, none over one without a title.
    std::optional<double> heightForHeaderInSection(platform::TableView& table, std::int64_t section) override;

    /// The row a hardware controller has highlighted; none before its first move.
    const std::optional<platform::IndexPath>& externalControlIndexPathForHighlightedRow() const noexcept { return _highlighted; }
    void setExternalControlIndexPathForHighlightedRow(std::optional<platform::IndexPath> path) { _highlighted = path; }
    /// The last row the controller reached in a popover, or the last one chosen.
    const std::optional<platform::IndexPath>& lastSelectedIndexPath() const noexcept { return _lastSelected; }
    void setLastSelectedIndexPath(std::optional<platform::IndexPath> path) { _lastSelected = path; }
    /// The next row down: after the last row of a section the first of the next; none at the end.
    /// Without a highlight the first row on screen (row 0 of section 0 without one). Guarded: a
    /// failure is logged and ends the highlight.
    void externalControlDown() override;
    /// The row before, across sections as Down; none at the very first row.
    void externalControlUp() override;
    /// Nothing here: the screens that choose rows go back and choose.
    void externalControlBack() override {}
    void externalControlSelect() override {}
    /// Takes the highlight off its cell and forgets it.
    virtual void resetExternalControl();
    /// The cell of the highlighted row, when it is on screen.
    platform::Ref<platform::TableViewCell> highlightedCell();

    /// Where the list is scrolled, under "contentOffset"; kept.
    bool saveState(platform::StateArchive& archive) override;
    /// Scrolls back to the kept offset (above the top: to the top of the rows).
    void restoreState(const platform::StateArchive& archive) override;
    /// The selection a screen makes when its first load ends and no saved state is read.
    virtual void restoreDefaultSelection() {}

protected:
    /// The view's ground in the current theme's colour.
    void applyThemeBackground();
    /// The search at the right of the bar, first of the right side's buttons, where the list
    /// belongs to a source with a search.
    void appendSearchItem(platform::NavigationItem::Items& right);
    /// Sets the bar's sides and the title view, with what every list's bar shares (the section's
    /// `updateNavigationButtons`); with the search bar itself in the bar, it goes to the source's
    /// search display, which opens the results below it as the user types.
    void setBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right);
    /// Whether the list stands in its source's selected tab (or has no tabs around it).
    bool isInCurrentTab();
    /// What a bar button runs after its press to draw the bar anew; nothing once the list is gone.
    std::function<void()> barRedraw();
    /// The data source's state changed from `previous`.
    virtual void dataSourceStateDidChange(std::int32_t previous);
    /// Makes `path` the highlight, scrolled to the middle with its cell highlighted when the data
    /// source has an entry there; the row before loses its highlight.
    void moveHighlightTo(const platform::IndexPath& path);

private:
    /// One step of the highlight, down or up, guarded under the command's name.
    void walk(bool down, std::source_location where);
    /// The row after `at` across sections; none after the last.
    std::optional<platform::IndexPath> rowBelow(const platform::IndexPath& at);
    /// The row before `at` across sections; none before the first or after an empty section.
    std::optional<platform::IndexPath> rowAbove(const platform::IndexPath& at);

    platform::Ref<VQMediaDataSource> _dataSource;
    platform::Ref<VQMediaSourceSwitchPresenter> _switcher;
    platform::NotificationCenter::Token _themeChanges;
    platform::Ref<platform::TableView> _tableView;
    platform::Observation _stateObservation;
    bool _initialising = true;
    std::optional<platform::IndexPath> _highlighted;
    std::optional<platform::IndexPath> _lastSelected;
};
