#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/IndexPath.h"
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
/// scroll away are kept for reuse by identifier). A drag scrolls it; a tap selects the row
/// under the finger and tells the delegate. Data source and delegate are not retained.
/// Main thread.
class PLATFORM_API TableView : public View {
    QB_OBJECT(TableView)
public:
    /// How far a finger must move before a touch scrolls instead of selecting, in points.
    static constexpr double kScrollThreshold = 8.0;

    TableView();
    explicit TableView(Rect frame);

    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; reloadData(); }
    void setDelegate(TableViewDelegate* delegate) { _delegate = delegate; }
    double rowHeight() const noexcept { return _rowHeight; }
    void setRowHeight(double height);

    /// Asks the data source again for every row.
    void reloadData();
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

    /// How far the rows are scrolled, in points from the top.
    double contentOffset() const { return bounds().y; }
    void setContentOffset(double offset);
    double contentHeight() const;

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;

private:
    std::int64_t rowIndexOf(const IndexPath& indexPath) const;
    void showRows();
    void pressRow(const std::optional<IndexPath>& row);

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _delegate = nullptr;
    double _rowHeight = 44.0;
    std::vector<std::int64_t> _rowCounts;
    std::map<IndexPath, Ref<TableViewCell>> _visible;
    std::map<std::string, std::vector<Ref<TableViewCell>>> _reusable;
    std::optional<IndexPath> _selected;
    std::optional<IndexPath> _pressed;
    Point _touchStart;
    double _offsetAtStart = 0.0;
    bool _scrolling = false;
};

}  // namespace platform
