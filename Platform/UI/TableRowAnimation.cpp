/*
 * Animates inserted or removed rows after the fact: the table is reloaded at once, then each
 * visible cell of the section starts from its old look and moves to its new one. `oldRowOf`
 * supplies the earlier index that decides between fading, sliding and standing still.
 */
#include "Platform/UI/TableRowAnimation.h"

#include "Platform/UI/TableView.h"

#include <algorithm>

namespace platform {

// `inserted` holds indexes in the new list, `deleted` in the old one. With row 1 deleted, new row
// 1 is kept row 1 counting from 0; the loop passes old row 0, skips 1 and stops at 2.
std::int64_t TableRowAnimation::oldRowOf(std::int64_t row, const std::vector<std::int64_t>& inserted,
                                         const std::vector<std::int64_t>& deleted)
{
    if (std::find(inserted.begin(), inserted.end(), row) != inserted.end()) return -1;
    // Rows that stayed keep their order: the new row is the n-th kept one in both lists.
    const auto kept = row - static_cast<std::int64_t>(std::count_if(inserted.begin(), inserted.end(), [&](std::int64_t i) { return i < row; }));
    std::int64_t old = -1;
    for (std::int64_t seen = -1; seen < kept;) {
        ++old;
        if (std::find(deleted.begin(), deleted.end(), old) == deleted.end()) ++seen;
    }
    return old;
}

void TableRowAnimation::reloadSection(TableView& table, std::int64_t section, const std::vector<std::int64_t>& inserted,
                                      const std::vector<std::int64_t>& deleted)
{
    table.reloadData();
    // The cells need their final frames before these are read below.
    table.layoutIfNeeded();
    for (const IndexPath& indexPath : table.indexPathsForVisibleRows()) {
        if (indexPath.section != section) continue;
        const Ref<TableViewCell> cell = table.cellForRowAtIndexPath(indexPath);
        if (!cell) continue;
        const std::int64_t old = oldRowOf(indexPath.row, inserted, deleted);
        const Rect now = cell->frame();
        if (old < 0) {
            // The starting look is set without animation, or the cell would animate towards it
            // too.
            View::performWithoutAnimation([&] { cell->setAlpha(0.0); });
            View::animate(kDuration, [&] { cell->setAlpha(1.0); });
        } else if (old != indexPath.row) {
            // Old row 2 now at row 1, with 44-point rows, starts 44 points lower and slides up.
            const double shift = static_cast<double>(old - indexPath.row) * table.rowHeight();
            View::performWithoutAnimation([&] { cell->setFrame({now.x, now.y + shift, now.width, now.height}); });
            View::animate(kDuration, [&] { cell->setFrame(now); });
        }
    }
}

void TableRowAnimation::applyChange(TableView& table, std::int64_t section, ChangeKind kind, const std::vector<std::int64_t>& rows)
{
    // Without rows, or for other kinds of change, the table reloads without animation.
    if (rows.empty() || (kind != ChangeKind::insertion && kind != ChangeKind::removal)) {
        table.reloadData();
        return;
    }
    if (kind == ChangeKind::insertion) reloadSection(table, section, rows, {});
    else reloadSection(table, section, {}, rows);
}

void TableRowAnimation::applyChange(TableView& table, std::int64_t section, const Change& change)
{
    applyChange(table, section, change.kind, std::vector<std::int64_t>(change.indexes.begin(), change.indexes.end()));
}

}  // namespace platform
