/*
 * Shows a data source's items in a scrolling flow layout, holding cells only for items that meet
 * the bounds. Item counts are cached on a reload or an update, and the layout is prepared from
 * them and the delegate when first needed. Scrolling moves the y of the bounds and asks for a
 * layout pass, which puts views that left into reuse pools and asks the data source for those that
 * entered. Batch updates are checked against the new counts and carry cells and selection to their
 * new places, or end in a full reload. Touches drive scrolling, highlighting and selection.
 */
#include "Platform/UI/CollectionView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/RefreshControl.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

/// The flow layout's questions, answered by the counts of the last reload and the delegate.
class CollectionView::LayoutSource final : public CollectionViewFlowLayoutSource {
public:
    // Keeps a plain reference to the view, so it must not outlive it; `prepareLayoutIfNeeded`
    // makes one just for the length of a `prepare` call.
    explicit LayoutSource(CollectionView& view) : _view(view) {}
    std::int64_t numberOfSections() const override { return _view.numberOfSections(); }
    std::int64_t numberOfItemsInSection(std::int64_t section) const override { return _view.numberOfItemsInSection(section); }
    std::optional<Size> sizeForItemAtIndexPath(const IndexPath& indexPath) const override
    {
        // Without a delegate this and the questions below are answered with nullopt.
        return delegate() ? delegate()->sizeForItemAtIndexPath(_view, indexPath) : std::nullopt;
    }
    std::optional<EdgeInsets> insetForSection(std::int64_t section) const override
    {
        return delegate() ? delegate()->insetForSection(_view, section) : std::nullopt;
    }
    std::optional<double> minimumLineSpacingForSection(std::int64_t section) const override
    {
        return delegate() ? delegate()->minimumLineSpacingForSection(_view, section) : std::nullopt;
    }
    std::optional<double> minimumInteritemSpacingForSection(std::int64_t section) const override
    {
        return delegate() ? delegate()->minimumInteritemSpacingForSection(_view, section) : std::nullopt;
    }
    std::optional<Size> referenceSizeForHeaderInSection(std::int64_t section) const override
    {
        return delegate() ? delegate()->referenceSizeForHeaderInSection(_view, section) : std::nullopt;
    }
    std::optional<Size> referenceSizeForFooterInSection(std::int64_t section) const override
    {
        return delegate() ? delegate()->referenceSizeForFooterInSection(_view, section) : std::nullopt;
    }

private:
    CollectionViewDelegate* delegate() const { return _view._delegate; }
    CollectionView& _view;
};

const ClassInfo& CollectionView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<CollectionView>("CollectionView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(CollectionView);

CollectionView::CollectionView(Rect frame) : View(frame)
{
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
}

bool CollectionView::Updates::isEmpty() const
{
    return insertedSections.empty() && deletedSections.empty() && reloadedSections.empty() && insertedItems.empty() &&
           deletedItems.empty() && reloadedItems.empty();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory)
{
    _cellFactories[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier, SupplementaryFactory factory)
{
    _supplementaryFactories[{kind, identifier}] = std::move(factory);
}

// Takes the cell recycled last, or has the registered factory make one. Only a recycled cell gets
// `prepareForReuse`. The result is null when the identifier has no factory or the factory returns
// null. The index path plays no part in the choice.
Ref<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    if (auto pool = _reusableCells.find(identifier); pool != _reusableCells.end() && !pool->second.empty()) {
        Ref<CollectionViewCell> cell = pool->second.back();
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = _cellFactories.find(identifier);
    if (factory == _cellFactories.end() || !factory->second) return nullptr;
    Ref<CollectionViewCell> cell = factory->second();
    // `recycle` files the cell under this identifier, so without it the cell would not be found
    // again by the next dequeue.
    if (cell) cell->setReuseIdentifier(identifier);
    return cell;
}

Ref<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                                             const IndexPath&)
{
    // The pool's key holds the kind as well, so a header and a footer registered under the same
    // identifier don't get mixed up.
    if (auto pool = _reusableViews.find({kind, identifier}); pool != _reusableViews.end() && !pool->second.empty()) {
        Ref<CollectionReusableView> view = pool->second.back();
        pool->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    const auto factory = _supplementaryFactories.find({kind, identifier});
    if (factory == _supplementaryFactories.end() || !factory->second) return nullptr;
    Ref<CollectionReusableView> view = factory->second();
    if (view) view->setReuseIdentifier(identifier);
    return view;
}

// Callers must take the cell out of `_visible` themselves. The highlight is cleared here so that
// the next item doesn't appear pressed; the selected look is set anew when `showItems` places the
// cell.
void CollectionView::recycle(const Ref<CollectionViewCell>& cell)
{
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    _reusableCells[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::recycle(const SupplementaryKey& key, const Ref<CollectionReusableView>& view)
{
    view->removeFromSuperview();
    _reusableViews[{key.first, view->reuseIdentifier()}].push_back(view);
}

// Replaces the cached counts with what the data source says now. Negative answers count as 0, and
// without a data source there are no sections.
void CollectionView::readCounts()
{
    _itemCounts.clear();
    if (_dataSource == nullptr) return;
    const std::int64_t sections = std::max<std::int64_t>(0, _dataSource->numberOfSectionsInCollectionView(*this));
    _itemCounts.reserve(static_cast<std::size_t>(sections));
    for (std::int64_t section = 0; section < sections; ++section)
        _itemCounts.push_back(std::max<std::int64_t>(0, _dataSource->numberOfItemsInSection(*this, section)));
}

void CollectionView::reloadData()
{
    // Both maps still hold the recycled views until they are cleared, and a view left in one would
    // be both on show and in a pool.
    for (auto& [indexPath, cell] : _visible) recycle(cell);
    _visible.clear();
    for (auto& [key, view] : _supplementary) recycle(key, view);
    _supplementary.clear();
    // Changes collected so far are dropped, because the full reload takes their place.
    _pending = {};
    _cellRequests = 0;
    _pressed.reset();
    readCounts();
    // Needs the fresh counts. Selection is kept by place: with 4 items now in section 1, row 3
    // stays selected and row 4 doesn't. A section that is gone counts 0 items, so its rows all
    // drop out.
    std::erase_if(_selected, [this](const IndexPath& item) { return item.row >= numberOfItemsInSection(item.section); });
    invalidateLayout();
}

void CollectionView::invalidateLayout()
{
    _layoutValid = false;
    // Setting the offset to its present value still has effects: it prepares the layout again
    // through `contentHeight`, pulls the offset into the new range and asks for a layout pass.
    setContentOffset(contentOffset());
}

void CollectionView::prepareLayoutIfNeeded()
{
    // A changed width makes the prepared layout stale even when nobody invalidated it; a changed
    // height doesn't.
    if (_layoutValid && _layout.preparedWidth() == bounds().width) return;
    _layout.prepare(LayoutSource(*this), bounds().width);
    _layoutValid = true;
}

std::int64_t CollectionView::numberOfItemsInSection(std::int64_t section) const
{
    // A section out of range has 0 items, so callers can test a row against this count without
    // checking the section first.
    return section >= 0 && section < numberOfSections() ? _itemCounts[static_cast<std::size_t>(section)] : 0;
}

double CollectionView::contentHeight()
{
    prepareLayoutIfNeeded();
    return _layout.contentHeight();
}

void CollectionView::setContentInset(EdgeInsets inset)
{
    _contentInset = inset;
    setContentOffset(contentOffset());
}

// Keeps the offset between the top inset and the end of the content. With a top inset of 20,
// content of 1000 and a height of 400 the range is -20 to 600; with content of only 100 both ends
// are -20 and nothing scrolls.
void CollectionView::setContentOffset(double offset)
{
    const double smallest = -_contentInset.top;
    const double largest = std::max(smallest, contentHeight() + _contentInset.bottom - bounds().height);
    const Rect box = bounds();
    // The finite check comes before the clamp, because a NaN compares false with both ends and
    // would pass through into the bounds.
    setBounds({box.x, std::clamp(std::isfinite(offset) ? offset : smallest, smallest, largest), box.width, box.height});
    setNeedsLayout();
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath)
{
    const Rect item = frameForItemAtIndexPath(indexPath);
    // An item with an empty frame gives nothing to scroll to.
    if (item.isEmpty()) return;
    // Moves no further than needed: an item above the edge is aligned to the top, one below to the
    // bottom, and one in full view stays. At offset 100 and height 400, an item from 480 to 560
    // gives offset 160.
    if (item.y < contentOffset()) setContentOffset(item.y);
    else if (item.maxY() > contentOffset() + bounds().height) setContentOffset(item.maxY() - bounds().height);
}

bool CollectionView::scrollWheel(Point, double steps)
{
    // False when the content with its insets fits the view. When it doesn't, the result is true
    // even if the offset already stands at an end and the clamp keeps it there.
    if (!std::isfinite(steps) || contentHeight() + _contentInset.top + _contentInset.bottom <= bounds().height) return false;
    setContentOffset(contentOffset() - steps * kWheelStep);
    return true;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) const
{
    // Preparing here lets the answer hold right after an invalidation, before the next layout
    // pass. The cast is needed because preparing changes the cached layout.
    const_cast<CollectionView*>(this)->prepareLayoutIfNeeded();
    return _layout.frameForItem(indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) const
{
    const_cast<CollectionView*>(this)->prepareLayoutIfNeeded();
    return _layout.indexPathForItemAtPoint(point);
}

std::vector<Ref<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<Ref<CollectionViewCell>> cells;
    // The cells come in index path order, the order of the map, and are those of the last layout
    // pass.
    for (const auto& [indexPath, cell] : _visible) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> items;
    for (const auto& [indexPath, cell] : _visible) items.push_back(indexPath);
    return items;
}

Ref<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const
{
    // Null for an item that has no cell at the moment; no cell is made for it.
    const auto found = _visible.find(indexPath);
    return found == _visible.end() ? nullptr : found->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (const auto& [indexPath, shown] : _visible)
        if (shown.get() == &cell) return indexPath;
    return std::nullopt;
}

Ref<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind, const IndexPath& indexPath) const
{
    // Views are kept by kind and section, so the row of the index path is ignored.
    const auto found = _supplementary.find({kind, indexPath.section});
    return found == _supplementary.end() ? nullptr : found->second;
}

void CollectionView::layoutSubviews()
{
    // The layout must be ready first, since both show methods read their frames from it.
    prepareLayoutIfNeeded();
    RefreshControl::placeAboveContent(*this);
    const Rect box = bounds();
    showItems(box);
    showSupplementaryViews(box);
}

void CollectionView::showItems(const Rect& box)
{
    // Cells that left are recycled before new ones are asked for, so the data source can dequeue
    // them in this same pass.
    for (auto shown = _visible.begin(); shown != _visible.end();) {
        if (!_layout.frameForItem(shown->first).intersects(box)) {
            recycle(shown->second);
            shown = _visible.erase(shown);
        } else {
            ++shown;
        }
    }
    // Checked only now, so that cells out of sight are recycled even without a data source.
    if (_dataSource == nullptr) return;
    for (const IndexPath& indexPath : _layout.indexPathsForItemsInRect(box)) {
        Ref<CollectionViewCell> cell = cellForItemAtIndexPath(indexPath);
        if (!cell) {
            ++_cellRequests;
            cell = _dataSource->cellForItemAtIndexPath(*this, indexPath);
            // Nothing is stored for a null cell, so the item is asked for again in the next pass.
            if (!cell) continue;
            _visible[indexPath] = cell;
            addSubview(cell);
        }
        // Done for cells already on show too: an update may have moved their item, and a reused
        // cell still has the selected look of its former one.
        cell->setFrame(_layout.frameForItem(indexPath));
        cell->setSelected(_selected.contains(indexPath));
    }
}

void CollectionView::showSupplementaryViews(const Rect& box)
{
    for (auto shown = _supplementary.begin(); shown != _supplementary.end();) {
        const auto& [kind, section] = shown->first;
        // Any kind other than the header's is placed as a footer.
        const Rect frame = kind == kElementKindSectionHeader ? _layout.frameForHeader(section) : _layout.frameForFooter(section);
        if (!frame.intersects(box)) {
            recycle(shown->first, shown->second);
            shown = _supplementary.erase(shown);
        } else {
            ++shown;
        }
    }
    showSupplementary(kElementKindSectionHeader, _layout.sectionsWithHeaderInRect(box), box);
    showSupplementary(kElementKindSectionFooter, _layout.sectionsWithFooterInRect(box), box);
}

void CollectionView::showSupplementary(const std::string& kind, const std::vector<std::int64_t>& sections, const Rect&)
{
    if (_dataSource == nullptr) return;
    for (const std::int64_t section : sections) {
        const SupplementaryKey key{kind, section};
        // The lookup adds an empty entry for a new key. It has to be erased when the data source
        // returns null, or the next pass could hand a null view to `recycle`.
        Ref<CollectionReusableView>& view = _supplementary[key];
        if (!view) {
            view = _dataSource->viewForSupplementaryElementOfKind(*this, kind, {section, 0});
            if (!view) {
                _supplementary.erase(key);
                continue;
            }
            addSubview(view);
        }
        view->setFrame(kind == kElementKindSectionHeader ? _layout.frameForHeader(section) : _layout.frameForFooter(section));
    }
}

// MARK: batch updates

void CollectionView::performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion)
{
    // Counts nesting, so that an inner batch only collects and the outermost one applies
    // everything together. An inner completion therefore gets true before its changes are applied.
    // Completions run before this call returns.
    ++_batchDepth;
    if (updates) updates();
    --_batchDepth;
    const bool taken = _batchDepth > 0 || applyUpdates();
    if (completion) completion(taken);
}

// Inserted paths tell places after the change. Outside a batch the change is applied at once, so
// the data source must already count the new items.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    _pending.insertedItems.insert(indexPaths.begin(), indexPaths.end());
    if (_batchDepth == 0) applyUpdates();
}

// Deleted paths tell places before the change, so within a batch they aren't shifted by other
// deletions or by insertions.
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    _pending.deletedItems.insert(indexPaths.begin(), indexPaths.end());
    if (_batchDepth == 0) applyUpdates();
}

// These are places before the change, like deletions; the items get new cells but keep their
// selection.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    _pending.reloadedItems.insert(indexPaths.begin(), indexPaths.end());
    if (_batchDepth == 0) applyUpdates();
}

// Section numbers after the change. No items may be inserted into a new section in the same batch,
// or `movesOf` rejects the whole batch.
void CollectionView::insertSections(const std::vector<std::int64_t>& sections)
{
    _pending.insertedSections.insert(sections.begin(), sections.end());
    if (_batchDepth == 0) applyUpdates();
}

// Section numbers before the change. The section's items need no deletions of their own: they get
// no move, so their cells and selection go with it.
void CollectionView::deleteSections(const std::vector<std::int64_t>& sections)
{
    _pending.deletedSections.insert(sections.begin(), sections.end());
    if (_batchDepth == 0) applyUpdates();
}

// Section numbers before the change. The number of items may differ afterwards without any
// insertions or deletions being told.
void CollectionView::reloadSections(const std::vector<std::int64_t>& sections)
{
    _pending.reloadedSections.insert(sections.begin(), sections.end());
    if (_batchDepth == 0) applyUpdates();
}

namespace {

/// The places after a change: the kept ones in their order, with the inserted ones (told by
/// their places after the change) in between; none when an insertion falls past the end.
template <class Kept>
std::optional<std::vector<std::optional<Kept>>> interleave(std::vector<Kept> kept, const std::set<std::int64_t>& inserted)
{
    std::vector<std::optional<Kept>> places(kept.begin(), kept.end());
    // The set's ascending order matters: once the smaller places are filled, each insertion lands
    // at its final place. Kept 0 and 2 with insertions at 1 and 3 become 0, new, 2, new. A place
    // equal to the size appends.
    for (const std::int64_t at : inserted) {
        if (at < 0 || at > static_cast<std::int64_t>(places.size())) return std::nullopt;
        places.insert(places.begin() + at, std::nullopt);
    }
    return places;
}

}  // namespace

// Works out where each surviving section and item goes, or returns nullopt when the changes don't
// add up. `before` holds the old counts, while `numberOfSections` and `numberOfItemsInSection`
// give the new ones, so `readCounts` must have run in between.
std::optional<CollectionView::Moves> CollectionView::movesOf(const Updates& updates, const std::vector<std::int64_t>& before) const
{
    const auto sectionsBefore = static_cast<std::int64_t>(before.size());
    const auto inRange = [&](std::int64_t section) { return section >= 0 && section < sectionsBefore; };
    // Deletions and reloads are checked against the old counts before those are indexed with their
    // sections.
    for (const std::int64_t section : updates.deletedSections) if (!inRange(section)) return std::nullopt;
    for (const std::int64_t section : updates.reloadedSections) if (!inRange(section)) return std::nullopt;
    for (const auto* items : {&updates.deletedItems, &updates.reloadedItems})
        for (const IndexPath& item : *items)
            if (!inRange(item.section) || item.row < 0 || item.row >= before[static_cast<std::size_t>(item.section)]) return std::nullopt;

    std::vector<std::int64_t> keptSections;
    for (std::int64_t section = 0; section < sectionsBefore; ++section)
        if (!updates.deletedSections.contains(section)) keptSections.push_back(section);
    const auto sectionPlaces = interleave(keptSections, updates.insertedSections);
    // The sections worked out must match the data source: 3 with one deleted and two inserted must
    // now be 4.
    if (!sectionPlaces || static_cast<std::int64_t>(sectionPlaces->size()) != numberOfSections()) return std::nullopt;

    Moves moves;
    for (std::int64_t after = 0; after < numberOfSections(); ++after) {
        std::set<std::int64_t> insertedHere;
        for (const IndexPath& item : updates.insertedItems)
            if (item.section == after) insertedHere.insert(item.row);
        // The old number of the section now at `after`, or empty for an inserted one.
        const std::optional<std::int64_t>& from = (*sectionPlaces)[static_cast<std::size_t>(after)];
        if (!from) {
            // A new section comes whole from the data source; nothing is inserted into it.
            if (!insertedHere.empty()) return std::nullopt;
            continue;
        }
        const bool reloaded = updates.reloadedSections.contains(*from);
        // The flag beside the new place says that the section's header, footer and cells must be
        // made anew.
        moves.sections[*from] = {after, reloaded};
        const std::int64_t count = before[static_cast<std::size_t>(*from)];
        if (reloaded) {
            if (!insertedHere.empty()) return std::nullopt;
            continue;
        }
        std::vector<std::int64_t> keptItems;
        for (std::int64_t item = 0; item < count; ++item)
            if (!updates.deletedItems.contains({*from, item})) keptItems.push_back(item);
        const auto itemPlaces = interleave(keptItems, insertedHere);
        // For 3 old items with row 0 deleted and one inserted at row 2, the places are 1, 2, new.
        // Old row 1 moves to 0 and old row 2 to 1, and the data source must count 3.
        if (!itemPlaces || static_cast<std::int64_t>(itemPlaces->size()) != numberOfItemsInSection(after)) return std::nullopt;
        for (std::size_t place = 0; place < itemPlaces->size(); ++place) {
            const std::optional<std::int64_t>& item = (*itemPlaces)[place];
            if (!item) continue;
            moves.items[{*from, *item}] = {{after, static_cast<std::int64_t>(place)}, updates.reloadedItems.contains({*from, *item})};
        }
    }
    // Items of a reloaded section keep no cell, but a selection stays with its place.
    for (const std::int64_t section : updates.reloadedSections) {
        const auto& [after, fresh] = moves.sections[section];
        // Only rows that exist both before and after get a move: when 5 items become 3, selections
        // in rows 0 to 2 stay and those in rows 3 and 4 lapse.
        for (std::int64_t item = 0; item < std::min(before[static_cast<std::size_t>(section)], numberOfItemsInSection(after)); ++item)
            moves.items[{section, item}] = {{after, item}, true};
    }
    return moves;
}

bool CollectionView::applyUpdates()
{
    // Emptied before the data source is called, so that these changes aren't applied twice and new
    // ones start a fresh set.
    const Updates updates = std::exchange(_pending, {});
    if (updates.isEmpty()) return true;
    // Copied because `readCounts` overwrites the cached counts, and the comparison needs both.
    const std::vector<std::int64_t> before = _itemCounts;
    readCounts();
    const std::optional<Moves> moves = movesOf(updates, before);
    if (!moves) {
        // The data source and the changes told disagree: show what the data source says.
        reloadData();
        return false;
    }
    // Built as a new map, because a new place may equal the old place of a cell not yet moved, and
    // writing in place would overwrite it.
    std::map<IndexPath, Ref<CollectionViewCell>> visible;
    for (auto& [indexPath, cell] : _visible) {
        const auto move = moves->items.find(indexPath);
        // A cell is given up when its item is gone or is to be reloaded; the next layout pass asks
        // the data source for a new one where needed.
        if (move == moves->items.end() || move->second.second) recycle(cell);
        else visible[move->second.first] = cell;
    }
    _visible = std::move(visible);
    // The reload flag is ignored here: a reloaded item loses its cell but not its selection.
    std::set<IndexPath> selected;
    for (const IndexPath& indexPath : _selected)
        if (const auto move = moves->items.find(indexPath); move != moves->items.end()) selected.insert(move->second.first);
    _selected = std::move(selected);
    std::map<SupplementaryKey, Ref<CollectionReusableView>> supplementary;
    for (auto& [key, view] : _supplementary) {
        // Headers and footers follow their section alone, so changes to single items leave them in
        // use.
        const auto move = moves->sections.find(key.second);
        if (move == moves->sections.end() || move->second.second) recycle(key, view);
        else supplementary[{key.first, move->second.first}] = view;
    }
    _supplementary = std::move(supplementary);
    // The pressed path names a place before the change. With it gone, a touch that ends after the
    // update chooses nothing.
    _pressed.reset();
    invalidateLayout();
    return true;
}

// MARK: selection and touches

void CollectionView::setAllowsSelection(bool allows)
{
    _allowsSelection = allows;
    if (!allows)
        for (const IndexPath& indexPath : indexPathsForSelectedItems()) deselectItemAtIndexPath(indexPath);
}

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    _allowsMultipleSelection = allows;
    if (!allows && _selected.size() > 1) {
        // The selection that stays is the first in index path order, not the latest one made.
        const IndexPath kept = *_selected.begin();
        for (const IndexPath& indexPath : indexPathsForSelectedItems())
            if (indexPath != kept) deselectItemAtIndexPath(indexPath);
    }
}

// Selects from code, without asking or telling the delegate. A path outside the current counts is
// ignored, and in single selection the other items are deselected first.
void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= numberOfItemsInSection(indexPath.section)) return;
    if (!_allowsMultipleSelection)
        for (const IndexPath& other : indexPathsForSelectedItems())
            if (other != indexPath) deselectItemAtIndexPath(other);
    // The set holds the truth and a cell only mirrors it, so an item out of sight can be selected
    // too; `showItems` applies the look once it gets a cell.
    _selected.insert(indexPath);
    if (const Ref<CollectionViewCell> cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath)
{
    _selected.erase(indexPath);
    if (const Ref<CollectionViewCell> cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(false);
}

// Moves the highlight to another item, or takes it away for nullopt. The old cell is looked up by
// path, as it may have been recycled meanwhile.
void CollectionView::pressItem(const std::optional<IndexPath>& item)
{
    if (_pressed)
        if (const Ref<CollectionViewCell> cell = cellForItemAtIndexPath(*_pressed)) cell->setHighlighted(false);
    _pressed = item;
    if (_pressed)
        if (const Ref<CollectionViewCell> cell = cellForItemAtIndexPath(*_pressed)) cell->setHighlighted(true);
}

void CollectionView::touchesBegan(const TouchSet& touches, Event&)
{
    // Taken in window coordinates, because the view's own coordinates shift with the bounds while
    // it scrolls and would distort the distance.
    _touchStart = touches.front()->locationInWindow();
    _offsetAtStart = contentOffset();
    _scrolling = false;
    std::optional<IndexPath> item = _allowsSelection ? indexPathForItemAtPoint(touches.front()->locationInView(this)) : std::nullopt;
    // The delegate is asked when the press begins, so an item it refuses is neither highlighted
    // nor chosen at the end.
    if (item && _delegate != nullptr && !_delegate->shouldSelectItemAtIndexPath(*this, *item)) item.reset();
    pressItem(item);
}

void CollectionView::touchesMoved(const TouchSet& touches, Event&)
{
    const Point now = touches.front()->locationInWindow();
    // A press that slid sideways is no tap (it may have been a swipe too slow to count).
    if (!_scrolling && _pressed && std::abs(now.x - _touchStart.x) >= kScrollThreshold) pressItem(std::nullopt);
    // Once the threshold is passed the touch stays a scroll until it ends, even if the finger
    // comes back, so the delegate hears of the drag once.
    if (!_scrolling && std::abs(now.y - _touchStart.y) >= kScrollThreshold) {
        _scrolling = true;
        pressItem(std::nullopt);
        if (_delegate != nullptr) _delegate->willBeginDragging(*this);
    }
    // Reckoned from the start of the touch, not from the last move: from offset 100, a finger
    // going from y 300 up to 250 gives 150. Movement lost to the clamp at an end thus doesn't add
    // up.
    if (_scrolling) setContentOffset(_offsetAtStart - (now.y - _touchStart.y));
}

void CollectionView::touchesEnded(const TouchSet& touches, Event&)
{
    // Copied before `pressItem` clears it below; a touch that scrolled chooses nothing.
    const std::optional<IndexPath> item = _scrolling ? std::nullopt : _pressed;
    if (_scrolling) {
        // How far the finger pulled the items below their top, beyond where they stop.
        const double wanted = _offsetAtStart - (touches.front()->locationInWindow().y - _touchStart.y);
        // The offset itself stops at the top, so the pull is taken from the unclamped value:
        // starting at 0 without an inset, a finger moved down by 80 wants -80 and gives a pull of
        // 80. It is negative when the finger stayed short of the top.
        RefreshControl::pullReleasedIn(*this, -_contentInset.top - wanted);
    }
    pressItem(std::nullopt);
    _scrolling = false;
    // Comes last, when the touch state is already reset, because the delegate called from here may
    // change or reload the view.
    if (item) chooseItemAtIndexPath(*item);
}

void CollectionView::chooseItemAtIndexPath(const IndexPath& item)
{
    // Holds a reference for the whole call, so that the view lives on if the delegate lets go of
    // it in a callback.
    const Ref<CollectionView> keep = retained(this);
    // With multiple selection a tap on a selected item takes the selection back.
    if (_allowsMultipleSelection && _selected.contains(item)) {
        deselectItemAtIndexPath(item);
        if (_delegate != nullptr) _delegate->didDeselectItemAtIndexPath(*this, item);
        return;
    }
    // Noted before the new selection, which deselects the others without telling the delegate;
    // they are reported afterwards, when the selection is already in its final state.
    const std::vector<IndexPath> dropped = _allowsMultipleSelection ? std::vector<IndexPath>{} : indexPathsForSelectedItems();
    selectItemAtIndexPath(item);
    if (_delegate == nullptr) return;
    // A tap on the item already selected in single selection reports no deselection but does
    // report the selection again.
    for (const IndexPath& other : dropped)
        if (other != item) _delegate->didDeselectItemAtIndexPath(*this, other);
    _delegate->didSelectItemAtIndexPath(*this, item);
}

// Lets go of the pressed item without choosing it and reports no pull to the refresh control; the
// offset stays where the scroll left it.
void CollectionView::touchesCancelled(const TouchSet&, Event&)
{
    pressItem(std::nullopt);
    _scrolling = false;
}

}  // namespace platform
