/*
 * Gives tables and grids one scrolling interface: each call finds the view's real type with
 * dynamic_cast, table first and then grid, and forwards to the match. Nothing is stored here, so
 * the list itself remains the one owner of its inset and offset.
 */
#include "Platform/UI/ScrollableContent.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/TableView.h"

namespace platform {

bool ScrollableContent::isScrollable(const View& view)
{
    // Another kind of list would need a branch here and in each of the four accessors below.
    return dynamic_cast<const TableView*>(&view) || dynamic_cast<const CollectionView*>(&view);
}

EdgeInsets ScrollableContent::contentInset(const View& view)
{
    if (const auto* table = dynamic_cast<const TableView*>(&view)) return table->contentInset();
    if (const auto* grid = dynamic_cast<const CollectionView*>(&view)) return grid->contentInset();
    return {};
}

void ScrollableContent::setContentInset(View& view, EdgeInsets inset)
{
    if (auto* table = dynamic_cast<TableView*>(&view)) table->setContentInset(inset);
    else if (auto* grid = dynamic_cast<CollectionView*>(&view)) grid->setContentInset(inset);
}

double ScrollableContent::contentOffset(const View& view)
{
    if (const auto* table = dynamic_cast<const TableView*>(&view)) return table->contentOffset();
    if (const auto* grid = dynamic_cast<const CollectionView*>(&view)) return grid->contentOffset();
    return 0.0;
}

void ScrollableContent::setContentOffset(View& view, double offset)
{
    // The offset is handed on unchanged; limiting it is left to the list.
    if (auto* table = dynamic_cast<TableView*>(&view)) table->setContentOffset(offset);
    else if (auto* grid = dynamic_cast<CollectionView*>(&view)) grid->setContentOffset(offset);
}

}  // namespace platform
