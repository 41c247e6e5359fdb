#pragma once
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Export.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollWheelHandler.h"
#include "Platform/UI/VerticalScrolling.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TableViewHeaderFooterView.h"
#include "Platform/UI/View.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;

/// Plain: rows edge to edge, titled sections under a grey header bar. Grouped: sections apart
/// on a grey ground, each under its title in small grey letters and over its footer text.
enum class TableViewStyle : std::int64_t { plain = 0, grouped = 1 };

/// Where scrolling to a row brings it.
enum class TableViewScrollPosition : std::int64_t { none = 0, top = 1, middle = 2, bottom = 3 };

/// Where a table's rows come from.
class PLATFORM_API TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInTableView(TableView& table) { return 1; }
    virtual std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) = 0;
    virtual Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
    /// The header text of a section; none shows no header.
    virtual std::optional<std::string> titleForHeaderInSection(TableView& table, std::int64_t section) { return std::nullopt; }
    /// The text under a section; none shows no footer text.
    virtual std::optional<std::string> titleForFooterInSection(TableView& table, std::int64_t section) { return std::nullopt; }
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
    /// A tap on the detail button of a row (a row whose accessory is the detail button); the
    /// row is not selected.
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView& table, const IndexPath& indexPath) {}
    /// A view of the delegate's own above a section, in place of its title; none by default.
    virtual Ref<View> viewForHeaderInSection(TableView& table, std::int64_t section) { return nullptr; }
    /// The height of a section's header; none: the header view's height, else the style's.
    virtual std::optional<double> heightForHeaderInSection(TableView& table, std::int64_t section) { return std::nullopt; }
    /// A view of the delegate's own under a section, in place of its footer text.
    virtual Ref<View> viewForFooterInSection(TableView& table, std::int64_t section) { return nullptr; }
    virtual std::optional<double> heightForFooterInSection(TableView& table, std::int64_t section) { return std::nullopt; }
    /// A cell the data source has just made or handed out for `indexPath`, before it shows.
    virtual void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& indexPath) {}
    /// A finger began to drag the rows.
    virtual void willBeginDragging(TableView& table) {}
    /// The rows came to rest after the user moved them: a drag let go, a turn of the wheel.
    virtual void didEndScrolling(TableView& table) {}
};

/// A vertical list of rows in sections, each row a cell its data source makes (cells that
/// scroll away are kept for reuse by identifier); only the rows on screen are laid out. Above
/// the rows an optional header view; above each section whose data source gives it a title, a
/// header of that title (or the delegate's header view), below it its footer text (or the
/// delegate's footer view); at the right edge, when the data source gives index titles, the
/// index, whose titles scroll to their sections. A drag or the wheel scrolls it; a tap
/// selects the row under the finger and tells the delegate, while a press that slid sideways
/// selects nothing. Data source and delegate are not retained. Main thread.
class PLATFORM_API TableView : public View, public ScrollWheelHandler, public VerticalScrolling {
    QB_OBJECT(TableView)
public:
    /// How far a finger must move before a touch scrolls instead of selecting, in points.
    static constexpr double kScrollThreshold = 8.0;
    /// The width of the section index at the right edge, in points.
    static constexpr double kIndexWidth = 20.0;

    /// A grouped table's gap above an untitled section and its header height with a title.
    static constexpr double kGroupedGap = 18.0;
    static constexpr double kGroupedTitleHeight = 40.0;

    TableView();
    explicit TableView(Rect frame, TableViewStyle style = TableViewStyle::plain);

    TableViewStyle style() const noexcept { return _style; }
    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; reloadData(); }
    void setDelegate(TableViewDelegate* delegate) { _delegate = delegate; }
    /// The height of every row the delegate does not size, in points; settable by key.
    static inline const Key kRowHeight{"rowHeight"};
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
    /// The footer of `section` (the delegate's view or the label of its text), or null.
    Ref<View> footerViewForSection(std::int64_t section) const;
    /// Asks again for the rows, headers and footers of these sections (all of the table's
    /// layout follows them).
    void reloadSections(const std::vector<std::int64_t>& sections, bool animated);
    /// The rect of a section's footer (zero height without one).
    Rect rectForFooterInSection(std::int64_t section) const;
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
    /// Header and footer views under `identifier` are made from the interface file `name` of
    /// `bundle` (null: the main bundle), whose root is a `TableViewHeaderFooterView`.
    void registerInterfaceForHeaderFooterViewReuseIdentifier(std::string name, const std::string& identifier,
                                                             const Bundle* bundle = nullptr);
    /// A header or footer view under `identifier`: one a reload took off the table, prepared
    /// for reuse, else a new one from the registered file; null without a usable registration.
    Ref<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier);
    /// The cell showing `indexPath` now, or null when it is scrolled away.
    Ref<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    /// The row at `point` in the table's coordinates, or none.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForSelectedRow() const noexcept { return _selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    /// Selects the row and scrolls it to `position`.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    /// Chooses the row as a click on it does: selects it and tells the delegate.
    void chooseRowAtIndexPath(const IndexPath& indexPath);
    /// Scrolls so that the row stands at `position` (none: only as far as it takes to show
    /// it), as far as the content allows, and lays the rows on screen out at once; a row the
    /// table has not does nothing. The scroll is immediate whether `animated` or not.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    /// Whether the table has the row.
    bool isInRange(const IndexPath& indexPath) const;
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    /// Room above and below the content that scrolling can reach (left and right unused):
    /// scrolled to the top the offset is -top, to the end the last row stands `bottom` above
    /// the table's bottom edge.
    const EdgeInsets& contentInset() const noexcept override { return _contentInset; }
    void setContentInset(EdgeInsets inset) override;
    /// Whether a finger is scrolling the rows now.
    bool isDragging() const noexcept { return _scrolling; }
    /// How far the rows are scrolled, in points from the top.
    double contentOffset() const override { return bounds().y; }
    void setContentOffset(double offset) override;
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
    double footerHeightOf(std::int64_t section) const;
    void placeSectionViews(const Rect& box);
    Ref<Label> makeTitleLabel(const std::string& text, bool footer) const;
    double topOfRows() const;
    void showRows();
    void showHeaders(const Rect& box);
    void showIndex();
    std::optional<std::int64_t> indexTitleAt(Point point) const;
    void pressRow(const std::optional<IndexPath>& row);
    /// Takes a section's header or footer view off the table, keeping it when it is reusable.
    void putAside(const Ref<View>& view);

    /// What each section shows besides its rows, from the last reload.
    struct SectionLooks {
        Ref<View> headerView;   // the delegate's, or the grouped style's title label
        Ref<View> footerView;   // the delegate's, or the label of the footer text
        double headerHeight = 0.0;
        double footerHeight = 0.0;
    };

    TableViewStyle _style = TableViewStyle::plain;
    std::vector<SectionLooks> _looks;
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
    struct HeaderFooterInterface {
        std::string name;
        Bundle bundle;
    };
    std::map<std::string, HeaderFooterInterface> _headerFooterInterfaces;
    std::map<std::string, std::vector<Ref<TableViewHeaderFooterView>>> _reusableHeaderFooters;
    std::optional<IndexPath> _selected;
    std::optional<IndexPath> _pressed;
    Point _touchStart;
    double _offsetAtStart = 0.0;
    bool _scrolling = false;
};

}  // namespace platform
