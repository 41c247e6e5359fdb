#include "Platform/UI/TableView.h"

#include "Platform/UI/Color.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& TableView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TableView>("TableView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TableView);

TableView::TableView() : TableView(Rect{}) {}

TableView::TableView(Rect frame) : View(frame)
{
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
}

void TableView::setRowHeight(double height)
{
    _rowHeight = std::isfinite(height) && height > 0.0 ? height : 44.0;
    reloadData();
}

void TableView::reloadData()
{
    for (auto& [indexPath, cell] : _visible) {
        cell->removeFromSuperview();
        _reusable[cell->reuseIdentifier()].push_back(cell);
    }
    _visible.clear();
    _rowCounts.clear();
    if (_dataSource != nullptr) {
        const std::int64_t sections = std::max<std::int64_t>(0, _dataSource->numberOfSectionsInTableView(*this));
        for (std::int64_t section = 0; section < sections; ++section)
            _rowCounts.push_back(std::max<std::int64_t>(0, _dataSource->numberOfRowsInSection(*this, section)));
    }
    if (_selected && rowIndexOf(*_selected) < 0) _selected.reset();
    setContentOffset(contentOffset());
    setNeedsLayout();
}

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) const
{
    return section >= 0 && section < numberOfSections() ? _rowCounts[static_cast<std::size_t>(section)] : 0;
}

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
    std::int64_t rows = 0;
    for (const std::int64_t count : _rowCounts) rows += count;
    return static_cast<double>(rows) * _rowHeight;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    const std::int64_t index = rowIndexOf(indexPath);
    if (index < 0) return {};
    return {0.0, static_cast<double>(index) * _rowHeight, bounds().width, _rowHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    if (point.y < 0.0) return std::nullopt;
    std::int64_t index = static_cast<std::int64_t>(std::floor(point.y / _rowHeight));
    for (std::int64_t section = 0; section < numberOfSections(); ++section) {
        const std::int64_t rows = numberOfRowsInSection(section);
        if (index < rows) return IndexPath{section, index};
        index -= rows;
    }
    return std::nullopt;
}

Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto found = _reusable.find(identifier);
    if (found == _reusable.end() || found->second.empty()) return nullptr;
    Ref<TableViewCell> cell = found->second.back();
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

Ref<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = _visible.find(indexPath);
    return found == _visible.end() ? nullptr : found->second;
}

void TableView::setContentOffset(double offset)
{
    const double largest = std::max(0.0, contentHeight() - bounds().height);
    const Rect box = bounds();
    setBounds({box.x, std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, largest), box.width, box.height});
    setNeedsLayout();
}

void TableView::layoutSubviews()
{
    showRows();
}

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
    for (std::int64_t section = 0; section < numberOfSections(); ++section) {
        for (std::int64_t row = 0; row < numberOfRowsInSection(section); ++row) {
            const IndexPath indexPath{section, row};
            const Rect rect = rectForRowAtIndexPath(indexPath);
            if (rect.y >= box.maxY()) return;
            if (!rect.intersects(box)) continue;
            Ref<TableViewCell> cell = cellForRowAtIndexPath(indexPath);
            if (!cell) {
                cell = _dataSource->cellForRowAtIndexPath(*this, indexPath);
                if (!cell) continue;
                _visible[indexPath] = cell;
                addSubview(cell);
            }
            cell->setFrame(rect);
            cell->setSelected(_selected == indexPath);
        }
    }
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    if (_selected) deselectRowAtIndexPath(*_selected, animated);
    if (rowIndexOf(indexPath) < 0) return;
    _selected = indexPath;
    if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    if (_selected == indexPath) _selected.reset();
    if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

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
    _touchStart = touches.front()->locationInWindow();
    _offsetAtStart = contentOffset();
    _scrolling = false;
    pressRow(indexPathForRowAtPoint(location));
}

void TableView::touchesMoved(const TouchSet& touches, Event&)
{
    const Point now = touches.front()->locationInWindow();
    if (!_scrolling && std::abs(now.y - _touchStart.y) >= kScrollThreshold) {
        _scrolling = true;
        pressRow(std::nullopt);
    }
    if (_scrolling) setContentOffset(_offsetAtStart - (now.y - _touchStart.y));
}

void TableView::touchesEnded(const TouchSet&, Event&)
{
    const std::optional<IndexPath> row = _scrolling ? std::nullopt : _pressed;
    pressRow(std::nullopt);
    _scrolling = false;
    if (!row) return;
    selectRowAtIndexPath(*row, false);
    const Ref<TableView> keep = retained(this);
    if (_delegate != nullptr) _delegate->didSelectRowAtIndexPath(*this, *row);
}

void TableView::touchesCancelled(const TouchSet&, Event&)
{
    pressRow(std::nullopt);
    _scrolling = false;
}

}  // namespace platform
