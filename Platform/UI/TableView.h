#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollWheelHandler.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/View.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;

/// Where a table's rows come from.
class PLATFORM_API TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInTableView(TableView& table) { return 1; }
    virtual std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) = 0;
    virtual Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
    /// The header text of a section; none shows no header.
    virtual std::optional<std::string> titleForHeaderInSection(TableView& table, std::int64_t section) { return std::nullopt; }
    /// The titles of the index beside the rows; none shows no index.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& table) { return {}; }
    /// The section an index title leads to.
    virtual std::int64_t sectionForSectionIndexTitle(TableView& table, const std::string& title, std::int64_t index) { return index; }
};

/// Who hears what the user does with a table.
class PLATFORM_API TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
};

/// A vertical list of rows in sections, each row a cell its data source makes (cells that
/// scroll away are kept for reuse by identifier); only the rows on screen are laid out. Above
/// the rows an optional header view; above each section whose data source gives it a title, a
/// header of that title; at the right edge, when the data source gives index titles, the
/// index, whose titles scroll to their sections. A drag or the wheel scrolls it; a tap
/// selects the row under the finger and tells the delegate. Data source and delegate are
/// not retained. Main thread.
class PLATFORM_API TableView : public View, public ScrollWheelHandler {
    QB_OBJECT(TableView)
public:
    /// How far a finger must move before a touch scrolls instead of selecting, in points.
    static constexpr double kScrollThreshold = 8.0;
    /// The width of the section index at the right edge, in points.
    static constexpr double kIndexWidth = 20.0;

    TableView();
    explicit TableView(Rect frame);

    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; reloadData(); }
    void setDelegate(TableViewDelegate* delegate) { _delegate = delegate; }
    double rowHeight() const noexcept { return _rowHeight; }
    void setRowHeight(double height);

    /// Asks the data source again for every row, section title and index title.
    void reloadData();
    /// The view above the first section, at its own height and the table's width; none by default.
    const Ref<View>& tableHeaderView() const noexcept { return _tableHeaderView; }
    void setTableHeaderView(Ref<View> view);
    /// The height of a titled section's header, in points (22 by default).
    double sectionHeaderHeight() const noexcept { return _sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    /// The header shown now for `section`, or null when it has no title or is scrolled away.
    Ref<Label> headerViewForSection(std::int64_t section) const;
    /// The index titles of the last reload, empty without an index.
    const std::vector<std::string>& sectionIndexTitles() const noexcept { return _indexTitles; }
    /// Scrolls the section of index title `index` to the top, as a tap on that title does.
    void scrollToSectionIndexTitle(std::int64_t index);
    /// The rect of a section's header (zero height without a title).
    Rect rectForHeaderInSection(std::int64_t section) const;
    /// How many cells the data source has made or handed out since the last reload.
    std::int64_t cellRequestCount() const noexcept { return _cellRequests; }
    /// The rows on screen now, in order.
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::int64_t numberOfSections() const noexcept { return static_cast<std::int64_t>(_rowCounts.size()); }
    std::int64_t numberOfRowsInSection(std::int64_t section) const;
    /// A cell put aside for reuse under `identifier`, or null.
    Ref<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    /// The cell showing `indexPath` now, or null when it is scrolled away.
    Ref<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    /// The row at `point` in the table's coordinates, or none.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForSelectedRow() const noexcept { return _selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    /// Room above and below the content that scrolling can reach (left and right unused):
    /// scrolled to the top the offset is -top, to the end the last row stands `bottom` above
    /// the table's bottom edge.
    const EdgeInsets& contentInset() const noexcept { return _contentInset; }
    void setContentInset(EdgeInsets inset);
    /// How far the rows are scrolled, in points from the top.
    double contentOffset() const { return bounds().y; }
    void setContentOffset(double offset);
    double contentHeight() const;

    void layoutSubviews() override;
    /// A notch scrolls three rows.
    bool scrollWheel(Point point, double steps) override;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;

private:
    std::int64_t rowIndexOf(const IndexPath& indexPath) const;
    double headerHeightOf(std::int64_t section) const;
    double topOfRows() const;
    void showRows();
    void showHeaders(const Rect& box);
    void showIndex();
    std::optional<std::int64_t> indexTitleAt(Point point) const;
    void pressRow(const std::optional<IndexPath>& row);

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _delegate = nullptr;
    double _rowHeight = 44.0;
    double _sectionHeaderHeight = 22.0;
    std::vector<std::int64_t> _rowCounts;
    /// Where each section starts, below the table header.
    std::vector<double> _sectionTops;
    std::vector<std::optional<std::string>> _headerTitles;
    std::vector<std::string> _indexTitles;
    Ref<View> _tableHeaderView;
    std::map<std::int64_t, Ref<Label>> _headers;
    Ref<View> _indexView;
    std::int64_t _cellRequests = 0;
    EdgeInsets _contentInset;
    std::map<IndexPath, Ref<TableViewCell>> _visible;
    std::map<std::string, std::vector<Ref<TableViewCell>>> _reusable;
    std::optional<IndexPath> _selected;
    std::optional<IndexPath> _pressed;
    Point _touchStart;
    double _offsetAtStart = 0.0;
    bool _scrolling = false;
};

}  // namespace platform
