/*
 * Lays out a scrolling list of rows in sections, making cells just for the rows on screen. A
 * reload asks the data source and delegate for counts, titles and views and turns them into
 * section tops and heights, from which the rect and hit-test methods calculate. Scrolling moves
 * the y origin of the bounds, so a new offset needs no new geometry: it marks the table for
 * layout, and layout recycles the cells that left and fetches those that came. Touches become a
 * pressed row, a drag or an index jump. Whatever changes heights or insets must clamp the offset
 * again, as the setters here do.
 */
#include "Platform/UI/TableView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/InterfaceLoader.h"
#include "Platform/UI/RefreshControl.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& TableView::staticClassInfo()
{
    // Built once, on the first call. The key goes through `setRowHeight`, so a height set by key
    // gets the same check and reload as one set in code.
    static const auto info =
        ClassInfo::describe<TableView>("TableView", View::staticClassInfo()).property(kRowHeight, &TableView::rowHeight, &TableView::setRowHeight);
    return info;
}

QB_REGISTER_CLASS(TableView);

TableView::TableView() : TableView(Rect{}) {}

TableView::TableView(Rect frame, TableViewStyle style) : View(frame), _style(style)
{
    setBackgroundColor(style == TableViewStyle::grouped ? Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0) : Color::whiteColor());
    // Rows at the edges are often only partly inside the bounds; clipping cuts them off there.
    setClipsToBounds(true);
}

// The height must stay positive and finite, because the searches for a row divide by it: zero,
// negative and non-finite values become 44. The reload is needed since the section tops are sums
// of row heights.
void TableView::setRowHeight(double height)
{
    _rowHeight = std::isfinite(height) && height > 0.0 ? height : 44.0;
    reloadData();
}

// Works in two halves: first everything shown is taken off and put in the reuse pools, then the
// sections are asked for anew. The order matters, because the delegate may dequeue the header and
// footer views just put aside while it is being asked. Cells are not fetched here but in the
// layout requested at the end.
void TableView::reloadData()
{
    for (auto& [indexPath, cell] : _visible) {
        cell->removeFromSuperview();
        _reusable[cell->reuseIdentifier()].push_back(cell);
    }
    _visible.clear();
    for (auto& [section, header] : _headers) header->removeFromSuperview();
    _headers.clear();
    for (const SectionLooks& looks : _looks) {
        putAside(looks.headerView);
        putAside(looks.footerView);
    }
    _looks.clear();
    _rowCounts.clear();
    _headerTitles.clear();
    _sectionTops.clear();
    _indexTitles.clear();
    _cellRequests = 0;
    if (_dataSource != nullptr) {
        const std::int64_t sections = std::max<std::int64_t>(0, _dataSource->numberOfSectionsInTableView(*this));
        // Footer texts are measured against this width; a table that has no width yet measures
        // them at 320.
        const double width = bounds().width > 0.0 ? bounds().width : 320.0;
        double top = 0.0;
        for (std::int64_t section = 0; section < sections; ++section) {
            // Negative counts from the data source are taken as zero, so the section tops never
            // run backwards.
            _rowCounts.push_back(std::max<std::int64_t>(0, _dataSource->numberOfRowsInSection(*this, section)));
            _headerTitles.push_back(_dataSource->titleForHeaderInSection(*this, section));
            SectionLooks looks;
            looks.headerView = _delegate != nullptr ? _delegate->viewForHeaderInSection(*this, section) : nullptr;
            const std::optional<std::string>& title = _headerTitles.back();
            if (!looks.headerView && title && _style == TableViewStyle::grouped) looks.headerView = makeTitleLabel(*title, false);
            std::optional<double> height = _delegate != nullptr ? _delegate->heightForHeaderInSection(*this, section) : std::nullopt;
            // The first that applies wins: the delegate's height, the frame height of a header
            // view without a title, the height for a titled section (40 grouped,
            // `_sectionHeaderHeight` plain), the grouped gap of 18, or nothing. A delegate's view
            // in a titled section thus gets the title's height, not its own.
            looks.headerHeight = height                                           ? *height
                                 : looks.headerView && !title                     ? looks.headerView->frame().height
                                 : title                                          ? (_style == TableViewStyle::grouped ? kGroupedTitleHeight
                                                                                                                       : _sectionHeaderHeight)
                                 : _style == TableViewStyle::grouped              ? kGroupedGap
                                                                                  : 0.0;
            looks.footerView = _delegate != nullptr ? _delegate->viewForFooterInSection(*this, section) : nullptr;
            if (!looks.footerView) {
                if (const std::optional<std::string> footer = _dataSource->titleForFooterInSection(*this, section)) {
                    Ref<Label> label = makeTitleLabel(*footer, true);
                    const double textHeight = label->sizeThatFits({width - 30.0, 10000.0}).height;
                    // A text 16.2 points high gives a footer of 17 + 14 = 31 points;
                    // `placeSectionViews` later insets the label within that height.
                    label->setFrame({0.0, 0.0, width, std::ceil(textHeight) + 14.0});
                    looks.footerView = label;
                }
            }
            height = _delegate != nullptr ? _delegate->heightForFooterInSection(*this, section) : std::nullopt;
            looks.footerHeight = height ? *height : looks.footerView ? looks.footerView->frame().height : 0.0;
            // Heights from the delegate or a view's frame may be negative or not finite; either
            // would spoil the top of every later section, so they are cut to zero or more.
            looks.headerHeight = std::isfinite(looks.headerHeight) ? std::max(0.0, looks.headerHeight) : 0.0;
            looks.footerHeight = std::isfinite(looks.footerHeight) ? std::max(0.0, looks.footerHeight) : 0.0;
            // Must come before the sum below, which reads both heights back out of `_looks`.
            _looks.push_back(std::move(looks));
            _sectionTops.push_back(top);
            // A grouped section with a title, three rows of 44 and no footer takes 40 + 132 + 0 =
            // 172 points, so the next section starts at 172.
            top += headerHeightOf(section) + static_cast<double>(_rowCounts.back()) * _rowHeight + footerHeightOf(section);
        }
        if (sections > 0) _indexTitles = _dataSource->sectionIndexTitlesForTableView(*this);
    }
    showIndex();
    // The selection is kept by index path, not by content: it survives when the new data still has
    // a row at that place and is dropped otherwise.
    if (_selected && rowIndexOf(*_selected) < 0) _selected.reset();
    // Setting the offset to itself clamps it to the new content height, so a list that got shorter
    // is not left scrolled past its end.
    setContentOffset(contentOffset());
    setNeedsLayout();
}

// No reload is needed: section tops are counted from below this view, and `topOfRows` adds its
// height whenever a rect is asked for. Only the offset has to be clamped again, as the content
// height changed. Null takes the view away.
void TableView::setTableHeaderView(Ref<View> view)
{
    if (_tableHeaderView) _tableHeaderView->removeFromSuperview();
    _tableHeaderView = std::move(view);
    if (_tableHeaderView) addSubview(_tableHeaderView);
    setContentOffset(contentOffset());
    setNeedsLayout();
}

// Zero is allowed here, unlike for rows, and hides the header bars; negative or non-finite heights
// become 22. It counts for titled sections of the plain style whose height the delegate leaves
// open.
void TableView::setSectionHeaderHeight(double height)
{
    _sectionHeaderHeight = std::isfinite(height) && height >= 0.0 ? height : 22.0;
    reloadData();
}

// Checks against `_looks` and answers zero outside it, so that `reloadData` can call it for the
// section it has just added.
double TableView::headerHeightOf(std::int64_t section) const
{
    if (section < 0 || section >= static_cast<std::int64_t>(_looks.size())) return 0.0;
    return _looks[static_cast<std::size_t>(section)].headerHeight;
}

double TableView::footerHeightOf(std::int64_t section) const
{
    if (section < 0 || section >= static_cast<std::int64_t>(_looks.size())) return 0.0;
    return _looks[static_cast<std::size_t>(section)].footerHeight;
}

Ref<Label> TableView::makeTitleLabel(const std::string& text, bool footer) const
{
    auto label = make<Label>();
    label->setFont(Font::systemFont(footer ? 13.0 : 14.0));
    label->setTextColor(Color::white(footer ? 0.45 : 0.4));
    label->setNumberOfLines(footer ? 0 : 1);
    label->setTextAlignment(footer ? TextAlignment::center : TextAlignment::left);
    label->setText(text);
    // The footer's height of zero is a placeholder until `reloadData` has measured the text.
    label->setFrame({0.0, 0.0, 320.0, footer ? 0.0 : kGroupedTitleHeight});
    return label;
}

Ref<View> TableView::footerViewForSection(std::int64_t section) const
{
    if (section < 0 || section >= static_cast<std::int64_t>(_looks.size())) return nullptr;
    return _looks[static_cast<std::size_t>(section)].footerView;
}

void TableView::reloadSections(const std::vector<std::int64_t>&, bool)
{
    // Heights of every later section hang on these: the whole table is asked again, and the
    // rows on screen keep their cells' identities through the reuse pool.
    reloadData();
}

Rect TableView::rectForFooterInSection(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    const double y = topOfRows() + _sectionTops[static_cast<std::size_t>(section)] + headerHeightOf(section) +
                     static_cast<double>(numberOfRowsInSection(section)) * _rowHeight;
    return {0.0, y, bounds().width, footerHeightOf(section)};
}

// Adds the header and footer views kept in `_looks` when they scroll into `box` and removes them
// when they leave. The views themselves stay in `_looks`, so they come back unchanged without the
// delegate being asked. Plain title bars are not handled here but in `showHeaders`.
void TableView::placeSectionViews(const Rect& box)
{
    for (std::int64_t section = 0; section < static_cast<std::int64_t>(_looks.size()); ++section) {
        const SectionLooks& looks = _looks[static_cast<std::size_t>(section)];
        const auto place = [&](const Ref<View>& view, Rect rect, bool header) {
            if (!view) return;
            if (rect.height <= 0.0 || !rect.intersects(box)) {
                view->removeFromSuperview();
                return;
            }
            if (view->superview().get() != this) addSubview(view);
            // A grouped title sits at the bottom of its header, indented like the rows' texts.
            if (header && dynamicRefCast<Label>(view) && !_headerTitles.empty() &&
                _headerTitles[static_cast<std::size_t>(section)] && _style == TableViewStyle::grouped)
                rect = {15.0, rect.maxY() - 26.0, std::max(0.0, rect.width - 30.0), 22.0};
            else if (!header && dynamicRefCast<Label>(view))
                rect = {15.0, rect.y + 6.0, std::max(0.0, rect.width - 30.0), std::max(0.0, rect.height - 12.0)};
            view->setFrame(rect);
        };
        place(looks.headerView, rectForHeaderInSection(section), true);
        place(looks.footerView, rectForFooterInSection(section), false);
    }
}

// The distance from the content's top to the first section. `_sectionTops` leaves it out, so each
// conversion between content coordinates and section tops has to add or subtract it.
double TableView::topOfRows() const
{
    return _tableHeaderView ? _tableHeaderView->frame().height : 0.0;
}

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) const
{
    return section >= 0 && section < numberOfSections() ? _rowCounts[static_cast<std::size_t>(section)] : 0;
}

// Counts rows across sections: with three rows in section 0, the path {1, 2} gives 3 + 2 = 5. A
// path the table does not have gives -1, which is how the selection code tells whether a row
// exists.
std::int64_t TableView::rowIndexOf(const IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfRowsInSection(indexPath.section))
        return -1;
    std::int64_t index = indexPath.row;
    for (std::int64_t section = 0; section < indexPath.section; ++section) index += numberOfRowsInSection(section);
    return index;
}

double TableView::contentHeight() const
{
    if (_sectionTops.empty()) return topOfRows();
    const auto last = static_cast<std::int64_t>(_sectionTops.size()) - 1;
    return topOfRows() + _sectionTops.back() + headerHeightOf(last) + static_cast<double>(_rowCounts.back()) * _rowHeight +
           footerHeightOf(last);
}

// With a table header of 50, a section top of 172, a section header of 40 and rows of 44, row 2
// stands at 50 + 172 + 40 + 88 = 350. A path outside the table gives an empty rect.
Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfRowsInSection(indexPath.section))
        return {};
    const double y = topOfRows() + _sectionTops[static_cast<std::size_t>(indexPath.section)] + headerHeightOf(indexPath.section) +
                     static_cast<double>(indexPath.row) * _rowHeight;
    // The index stands beside the rows, not over them.
    const double width = std::max(0.0, bounds().width - (_indexTitles.empty() ? 0.0 : kIndexWidth));
    return {0.0, y, width, _rowHeight};
}

Rect TableView::rectForHeaderInSection(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    return {0.0, topOfRows() + _sectionTops[static_cast<std::size_t>(section)], bounds().width, headerHeightOf(section)};
}

// Turns the layout sums around. With section tops 0 and 172, a header of 40 and rows of 44, y 100
// falls in section 0, 60 points below its header, which is row 1. Points on a header, on a footer
// or beyond the last row give none; x is not looked at.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    const double y = point.y - topOfRows();
    if (y < 0.0 || _sectionTops.empty()) return std::nullopt;
    // The last section that starts at or above the point.
    const auto after = std::upper_bound(_sectionTops.begin(), _sectionTops.end(), y);
    // Cannot be negative: the first section top is 0 and y is at least 0 here.
    auto section = static_cast<std::int64_t>(after - _sectionTops.begin()) - 1;
    // Empty sections share their start with the next; the point lies in the last of them.
    const double inSection = y - _sectionTops[static_cast<std::size_t>(section)] - headerHeightOf(section);
    if (inSection < 0.0) return std::nullopt;
    const auto row = static_cast<std::int64_t>(std::floor(inSection / _rowHeight));
    if (row >= numberOfRowsInSection(section)) return std::nullopt;
    return IndexPath{section, row};
}

// Reads the cells of the last layout rather than working from the offset, so a scroll shows up
// here only once the table has been laid out again.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> rows;
    for (const auto& [indexPath, cell] : _visible) rows.push_back(indexPath);
    return rows;
}

Ref<Label> TableView::headerViewForSection(std::int64_t section) const
{
    const auto found = _headers.find(section);
    return found == _headers.end() ? nullptr : found->second;
}

Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto found = _reusable.find(identifier);
    if (found == _reusable.end() || found->second.empty()) return nullptr;
    Ref<TableViewCell> cell = found->second.back();
    // The cell leaves the pool before it is handed out, so two rows can never be given the same
    // one. It returns to the pool when its row scrolls away or the table reloads.
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Only header and footer views with a registered identifier are kept, since only those can be
// dequeued again; others are just taken off the table.
void TableView::putAside(const Ref<View>& view)
{
    if (!view) return;
    view->removeFromSuperview();
    const auto reusable = dynamicRefCast<TableViewHeaderFooterView>(view);
    if (!reusable || !_headerFooterInterfaces.contains(reusable->reuseIdentifier())) return;
    auto& kept = _reusableHeaderFooters[reusable->reuseIdentifier()];
    // A delegate may have returned one view for several sections; entering it twice would let it
    // be dequeued for two places at once.
    if (std::find(kept.begin(), kept.end(), reusable) == kept.end()) kept.push_back(reusable);
}

// The bundle is stored by value, so the pointer need not outlive the call. Views pooled under the
// identifier came from the earlier registration and are dropped, so that the next dequeue loads
// the new file.
void TableView::registerInterfaceForHeaderFooterViewReuseIdentifier(std::string name, const std::string& identifier, const Bundle* bundle)
{
    _headerFooterInterfaces.insert_or_assign(identifier, HeaderFooterInterface{std::move(name), bundle ? *bundle : Bundle::main()});
    _reusableHeaderFooters.erase(identifier);
}

Ref<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier)
{
    if (auto kept = _reusableHeaderFooters.find(identifier); kept != _reusableHeaderFooters.end() && !kept->second.empty()) {
        Ref<TableViewHeaderFooterView> view = kept->second.back();
        kept->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    const auto registered = _headerFooterInterfaces.find(identifier);
    if (registered == _headerFooterInterfaces.end()) return nullptr;
    auto loaded = InterfaceLoader::loadOwnedByRoot(registered->second.name, registered->second.bundle);
    if (!loaded) {
        log("Error: the header view '%@' cannot be made: %@", identifier, loaded.error().description());
        return nullptr;
    }
    auto view = dynamicRefCast<TableViewHeaderFooterView>(*loaded);
    if (!view) {
        log("Error: the interface file '%@' holds no header or footer view", registered->second.name);
        return nullptr;
    }
    // `putAside` finds the pool by this identifier; setting it here is what lets a loaded view be
    // reused.
    view->setReuseIdentifier(identifier);
    return view;
}

Ref<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = _visible.find(indexPath);
    return found == _visible.end() ? nullptr : found->second;
}

void TableView::setContentInset(EdgeInsets inset)
{
    _contentInset = inset;
    setContentOffset(contentOffset());
}

// The one place where the offset is written, as the y of the bounds. With 1000 points of content,
// a height of 400 and no insets it stays within 0 to 600. Non-finite values go to the top.
void TableView::setContentOffset(double offset)
{
    const double smallest = -_contentInset.top;
    // Content shorter than the table would put the end above the top; the maximum then pins the
    // offset to the top and keeps the range valid for `std::clamp`.
    const double largest = std::max(smallest, contentHeight() + _contentInset.bottom - bounds().height);
    const Rect box = bounds();
    setBounds({box.x, std::clamp(std::isfinite(offset) ? offset : smallest, smallest, largest), box.width, box.height});
    setNeedsLayout();
}

bool TableView::isInRange(const IndexPath& indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row < numberOfRowsInSection(indexPath.section);
}

// In a table 400 high, a row from 880 to 924 gives offset 880 for top, 702 for middle and 524 for
// bottom. With none, a row already wholly in view causes no scroll.
void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool /*animated*/)
{
    if (!isInRange(indexPath)) return;
    const Rect row = rectForRowAtIndexPath(indexPath);
    const double height = bounds().height;
    switch (position) {
    case TableViewScrollPosition::top: setContentOffset(row.y); break;
    case TableViewScrollPosition::middle: setContentOffset(row.midY() - height / 2.0); break;
    case TableViewScrollPosition::bottom: setContentOffset(row.maxY() - height); break;
    case TableViewScrollPosition::none:
        if (row.y < contentOffset()) setContentOffset(row.y);
        else if (row.maxY() > contentOffset() + height) setContentOffset(row.maxY() - height);
        break;
    }
    // Laying out now means that `cellForRowAtIndexPath` can find the row's cell as soon as this
    // returns.
    layoutIfNeeded();
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position)
{
    selectRowAtIndexPath(indexPath, animated);
    scrollToRowAtIndexPath(indexPath, position, animated);
}

// Positive steps move towards the top: one step with rows of 44 lowers the offset by 132. False
// means the wheel was not used, because the content fits the table or the steps are not finite.
bool TableView::scrollWheel(Point, double steps)
{
    if (!std::isfinite(steps) || contentHeight() <= bounds().height) return false;
    setContentOffset(contentOffset() - steps * 3.0 * _rowHeight);
    if (_delegate != nullptr) _delegate->didEndScrolling(*this);
    return true;
}

void TableView::layoutSubviews()
{
    const Rect box = bounds();
    RefreshControl::placeAboveContent(*this);
    if (_tableHeaderView) {
        const Rect frame = _tableHeaderView->frame();
        _tableHeaderView->setFrame({0.0, 0.0, box.width, frame.height});
    }
    // Rows, headers and section views may add subviews, so the index is brought to the front only
    // after them.
    showRows();
    showHeaders(box);
    placeSectionViews(box);
    if (_indexView) {
        // Following `box.y` keeps the index still on screen while the rows move beneath it.
        _indexView->setFrame({box.width - kIndexWidth, box.y, kIndexWidth, box.height});
        bringSubviewToFront(*_indexView);
    }
}

// Brings the cells in line with the bounds in two passes. Cells that left go to the pool first, so
// the data source can dequeue them for the rows that come in during the same layout.
void TableView::showRows()
{
    if (_dataSource == nullptr) return;
    const Rect box = bounds();
    // Rows that scrolled away go back to the pool.
    for (auto visible = _visible.begin(); visible != _visible.end();) {
        if (!rectForRowAtIndexPath(visible->first).intersects(box)) {
            visible->second->removeFromSuperview();
            _reusable[visible->second->reuseIdentifier()].push_back(visible->second);
            visible = _visible.erase(visible);
        } else {
            ++visible;
        }
    }
    if (_sectionTops.empty()) return;
    // From the section at the top of the box on: only the rows on screen are looked at.
    const double top = std::max(0.0, box.y - topOfRows());
    // Finds the last section starting at or above the top edge by binary search, so the sections
    // before it are not walked through.
    const auto after = std::upper_bound(_sectionTops.begin(), _sectionTops.end(), top);
    std::int64_t section = std::max<std::int64_t>(0, static_cast<std::int64_t>(after - _sectionTops.begin()) - 1);
    for (; section < numberOfSections(); ++section) {
        const Rect header = rectForHeaderInSection(section);
        if (header.y >= box.maxY()) return;
        const double firstRowY = header.maxY();
        // With the box at 500 and the first row at 40, the search starts at floor(460 / 44) = 10,
        // the row from 480 to 524. A first row below the box's top gives a negative number, raised
        // to 0.
        std::int64_t row = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor((box.y - firstRowY) / _rowHeight)));
        for (; row < numberOfRowsInSection(section); ++row) {
            const IndexPath indexPath{section, row};
            const Rect rect = rectForRowAtIndexPath(indexPath);
            if (rect.y >= box.maxY()) return;
            if (!rect.intersects(box)) continue;
            Ref<TableViewCell> cell = cellForRowAtIndexPath(indexPath);
            if (!cell) {
                ++_cellRequests;
                cell = _dataSource->cellForRowAtIndexPath(*this, indexPath);
                // A row without a cell stays blank and is asked for again at the next layout.
                if (!cell) continue;
                // Entered before the delegate hears of it, so `cellForRowAtIndexPath` already
                // finds the cell in `willDisplayCell`.
                _visible[indexPath] = cell;
                addSubview(cell);
                if (_delegate != nullptr) _delegate->willDisplayCell(*this, *cell, indexPath);
            }
            cell->setFrame(rect);
            // Set on every layout, since a cell from the pool may have shown a selected row
            // before, and a row may have been selected while it was off screen.
            cell->setSelected(_selected == indexPath);
        }
    }
}

// Handles the title bars of sections that have a title but no view in `_looks`. The bars scroll
// with their rows; one that leaves the box is dropped and made anew when it returns.
void TableView::showHeaders(const Rect& box)
{
    for (auto shown = _headers.begin(); shown != _headers.end();) {
        if (!rectForHeaderInSection(shown->first).intersects(box)) {
            shown->second->removeFromSuperview();
            shown = _headers.erase(shown);
        } else {
            ++shown;
        }
    }
    if (_sectionTops.empty()) return;
    const double top = std::max(0.0, box.y - topOfRows());
    const auto after = std::upper_bound(_sectionTops.begin(), _sectionTops.end(), top);
    for (auto section = std::max<std::int64_t>(0, static_cast<std::int64_t>(after - _sectionTops.begin()) - 1);
         section < numberOfSections(); ++section) {
        const Rect rect = rectForHeaderInSection(section);
        if (rect.y >= box.maxY()) break;
        if (rect.height <= 0.0 || !rect.intersects(box)) continue;
        if (_looks[static_cast<std::size_t>(section)].headerView || !_headerTitles[static_cast<std::size_t>(section)]) continue;
        // The lookup adds an empty entry for a section not shown yet, which is filled at once
        // below.
        Ref<Label>& header = _headers[section];
        if (!header) {
            header = make<Label>();
            header->setBackgroundColor(Color::white(0.94));
            header->setFont(Font::boldSystemFont(14.0));
            header->setText("  " + *_headerTitles[static_cast<std::size_t>(section)]);
            addSubview(header);
        }
        header->setFrame(rect);
    }
}

void TableView::showIndex()
{
    if (_indexView) {
        _indexView->removeFromSuperview();
        _indexView = nullptr;
    }
    if (_indexTitles.empty()) return;
    _indexView = make<View>();
    // Touches are meant for the table itself, which works out the title from the position in
    // `indexTitleAt`.
    _indexView->setUserInteractionEnabled(false);
    const double step = 14.0;
    for (std::size_t i = 0; i < _indexTitles.size(); ++i) {
        // The start of 4 and the step of 14 have to match the sums in `indexTitleAt`, or taps
        // would lead to the wrong title.
        auto label = make<Label>(Rect{0.0, 4.0 + static_cast<double>(i) * step, kIndexWidth, step});
        label->setFont(Font::boldSystemFont(10.0));
        label->setTextColor(Color::rgb(0.0, 0.48, 1.0));
        label->setTextAlignment(TextAlignment::center);
        label->setText(_indexTitles[i]);
        _indexView->addSubview(label);
    }
    addSubview(_indexView);
}

std::optional<std::int64_t> TableView::indexTitleAt(Point point) const
{
    if (!_indexView || point.x < bounds().width - kIndexWidth) return std::nullopt;
    // The index does not scroll, so the offset is taken off first. A touch 35 points below the
    // table's top edge gives floor(31 / 14) = 2, the third title.
    const auto index = static_cast<std::int64_t>(std::floor((point.y - bounds().y - 4.0) / 14.0));
    if (index < 0 || index >= static_cast<std::int64_t>(_indexTitles.size())) return std::nullopt;
    return index;
}

void TableView::scrollToSectionIndexTitle(std::int64_t index)
{
    if (_dataSource == nullptr || index < 0 || index >= static_cast<std::int64_t>(_indexTitles.size())) return;
    const std::int64_t section =
        _dataSource->sectionForSectionIndexTitle(*this, _indexTitles[static_cast<std::size_t>(index)], index);
    if (section < 0 || section >= numberOfSections()) return;
    // The offset is clamped, so a section near the end may stop short of the top edge.
    setContentOffset(rectForHeaderInSection(section).y);
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    // The old selection goes even when the new path turns out not to exist, which leaves nothing
    // selected.
    if (_selected) deselectRowAtIndexPath(*_selected, animated);
    if (rowIndexOf(indexPath) < 0) return;
    _selected = indexPath;
    // A row off screen has no cell to mark; `showRows` marks it when it appears. The delegate is
    // not told here, only in `chooseRowAtIndexPath`.
    if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    if (_selected == indexPath) _selected.reset();
    if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

// Moves the highlight from the old pressed row to the new one; none just clears it.
void TableView::pressRow(const std::optional<IndexPath>& row)
{
    if (_pressed) {
        if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(*_pressed)) cell->setHighlighted(false);
    }
    _pressed = row;
    if (_pressed) {
        if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(*_pressed)) cell->setHighlighted(true);
    }
}

void TableView::touchesBegan(const TouchSet& touches, Event&)
{
    const Point location = touches.front()->locationInView(this);
    if (const std::optional<std::int64_t> title = indexTitleAt(location)) {
        scrollToSectionIndexTitle(*title);
        _pressed.reset();
        // Counting the touch as a scroll lets the finger drag on from the section it jumped to and
        // keeps its release from choosing a row.
        _scrolling = true;
        _offsetAtStart = contentOffset();
        _touchStart = touches.front()->locationInWindow();
        return;
    }
    // Window coordinates are used because the table's own shift with the offset during a drag.
    _touchStart = touches.front()->locationInWindow();
    _offsetAtStart = contentOffset();
    _scrolling = false;
    pressRow(indexPathForRowAtPoint(location));
}

void TableView::touchesMoved(const TouchSet& touches, Event&)
{
    const Point now = touches.front()->locationInWindow();
    // A press that slid sideways is no tap (it may have been a swipe too slow to count).
    if (!_scrolling && _pressed && std::abs(now.x - _touchStart.x) >= kScrollThreshold) pressRow(std::nullopt);
    if (!_scrolling && std::abs(now.y - _touchStart.y) >= kScrollThreshold) {
        _scrolling = true;
        pressRow(std::nullopt);
        if (_delegate != nullptr) _delegate->willBeginDragging(*this);
    }
    // Reckoned from the start of the touch, not from the last move: from offset 100, a finger 50
    // points up gives 150. A finger pulled past the end therefore has to come back the same way
    // before the rows move again.
    if (_scrolling) setContentOffset(_offsetAtStart - (now.y - _touchStart.y));
}

void TableView::touchesEnded(const TouchSet& touches, Event&)
{
    // Copied before `pressRow` clears it below; after a drag there is no row to choose.
    const std::optional<IndexPath> row = _scrolling ? std::nullopt : _pressed;
    if (_scrolling) {
        // How far the finger pulled the rows below their top, beyond where they stop.
        const double wanted = _offsetAtStart - (touches.front()->locationInWindow().y - _touchStart.y);
        // Passes on the pull that clamping hid: with no inset and a start at offset 0, a finger 60
        // points down wanted -60, so 60 is reported.
        RefreshControl::pullReleasedIn(*this, -_contentInset.top - wanted);
    }
    pressRow(std::nullopt);
    const bool dragged = _scrolling;
    // Cleared before the delegate is called, so `isDragging` is already false in
    // `didEndScrolling`.
    _scrolling = false;
    if (dragged && _delegate != nullptr) _delegate->didEndScrolling(*this);
    if (!row) return;
    // The delegate may let go of the table in its callback; this reference keeps it alive until
    // the method ends.
    const Ref<TableView> keep = retained(this);
    if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(*row);
        cell && cell->isOnDetailButton(cell->convertPointFromView(touches.front()->locationInView(this), this))) {
        if (_delegate != nullptr) _delegate->accessoryButtonTappedForRowWithIndexPath(*this, *row);
        return;
    }
    chooseRowAtIndexPath(*row);
}

void TableView::chooseRowAtIndexPath(const IndexPath& indexPath)
{
    const Ref<TableView> keep = retained(this);
    selectRowAtIndexPath(indexPath, false);
    if (_delegate != nullptr) _delegate->didSelectRowAtIndexPath(*this, indexPath);
}

// Chooses no row and reports no end of scrolling; the offset reached so far stays.
void TableView::touchesCancelled(const TouchSet&, Event&)
{
    pressRow(std::nullopt);
    _scrolling = false;
}

}  // namespace platform
