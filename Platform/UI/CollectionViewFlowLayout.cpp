/*
 * Turns item sizes, insets and spacings into stored frames in one downward pass, then answers
 * geometry questions from those frames. The pass carries a running height through header, insets,
 * lines and footer, so sections and lines end up sorted from top to bottom. The rect queries
 * depend on that order to find their start by binary search before testing single frames. Queries
 * never go back to the source, so changed values or counts have no effect until the layout is
 * prepared again.
 */
#include "Platform/UI/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double finiteOr(double value, double fallback)
{
    // Infinity and NaN are replaced here, since one such value added to the running height would
    // spoil each frame below it.
    return std::isfinite(value) ? value : fallback;
}

double nonNegative(double value)
{
    return std::max(0.0, finiteOr(value, 0.0));
}

}  // namespace

void CollectionViewFlowLayout::prepare(const CollectionViewFlowLayoutSource& source, double width)
{
    _width = nonNegative(width);
    _sections.clear();
    const std::int64_t sectionCount = std::max<std::int64_t>(0, source.numberOfSections());
    _sections.reserve(static_cast<std::size_t>(sectionCount));
    double y = 0.0;
    for (std::int64_t index = 0; index < sectionCount; ++index) {
        Section section;
        section.top = y;
        const double headerHeight = nonNegative(source.referenceSizeForHeaderInSection(index).value_or(_headerSize).height);
        section.header = {0.0, y, _width, headerHeight};
        y += headerHeight;

        const EdgeInsets inset = source.insetForSection(index).value_or(_sectionInset);
        const double lineSpacing = nonNegative(source.minimumLineSpacingForSection(index).value_or(_lineSpacing));
        const double itemSpacing = nonNegative(source.minimumInteritemSpacingForSection(index).value_or(_itemSpacing));
        const double left = nonNegative(inset.left);
        // Insets wider than the view leave a room of zero, not a negative one.
        const double room = std::max(0.0, _width - left - nonNegative(inset.right));
        const std::int64_t count = std::max<std::int64_t>(0, source.numberOfItemsInSection(index));
        section.items.reserve(static_cast<std::size_t>(count));
        y += nonNegative(inset.top);

        std::vector<Size> line;
        double lineWidth = 0.0;
        double gapAbove = itemSpacing;   // the gap of the last full line
        bool firstLine = true;
        // Places the collected line and empties it. It appends to the section and moves `y`, so
        // lines must be placed in order.
        const auto placeLine = [&](bool last) {
            if (line.empty()) return;
            double gap = itemSpacing;
            // With a room of 300, a spacing of 10 and items 90 wide, three items take 290, so the
            // gap becomes 10 + 10 / 2 = 15 and they stand at 0, 105 and 210 from the left inset.
            // Two items left for the last line take 190 and borrow the 15, which makes 195 and
            // still fits.
            if (line.size() > 1) gap = last ? std::max(itemSpacing, gapAbove) : itemSpacing + (room - lineWidth) / static_cast<double>(line.size() - 1);
            // The last line's borrowed gap must still let it fit.
            if (last && line.size() > 1 && lineWidth + (gap - itemSpacing) * static_cast<double>(line.size() - 1) > room) gap = itemSpacing;
            // A line with a single item has no gap to pass on, so the last line may borrow from a
            // line further up.
            if (!last && line.size() > 1) gapAbove = gap;
            if (!firstLine) y += lineSpacing;
            firstLine = false;
            double height = 0.0;
            for (const Size& size : line) height = std::max(height, size.height);
            // Recorded before the items are appended, so the current size is the index of this
            // line's first item.
            section.lines.push_back({y, y + height, section.items.size()});
            double x = left;
            for (const Size& size : line) {
                section.items.push_back({x, y + (height - size.height) / 2.0, size.width, size.height});
                x += size.width + gap;
            }
            y += height;
            line.clear();
            lineWidth = 0.0;
        };
        for (std::int64_t item = 0; item < count; ++item) {
            Size size = source.sizeForItemAtIndexPath({index, item}).value_or(_itemSize);
            // Narrowing to the room means an item always fits on an empty line, so wrapping never
            // has to deal with one that is too wide.
            size = {std::min(nonNegative(size.width), room), nonNegative(size.height)};
            const double grown = line.empty() ? size.width : lineWidth + itemSpacing + size.width;
            // The small tolerance keeps rounding in the summed widths from wrapping an item that
            // fills the line exactly.
            if (!line.empty() && grown > room + 1e-9) placeLine(false);
            // Worked out again instead of taking `grown`, because placing the line may just have
            // emptied it and the item then starts a new one.
            lineWidth = line.empty() ? size.width : lineWidth + itemSpacing + size.width;
            line.push_back(size);
        }
        // The loop places a line only when the next item overflows it, so the last one is still
        // waiting here. A section without items adds no line and keeps just its header, insets and
        // footer.
        placeLine(true);
        y += nonNegative(inset.bottom);

        const double footerHeight = nonNegative(source.referenceSizeForFooterInSection(index).value_or(_footerSize).height);
        section.footer = {0.0, y, _width, footerHeight};
        y += footerHeight;
        // Equals the next section's top, so sections touch without gaps or overlap.
        section.bottom = y;
        _sections.push_back(std::move(section));
    }
    _contentHeight = y;
}

std::int64_t CollectionViewFlowLayout::numberOfItemsInSection(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<std::int64_t>(_sections[static_cast<std::size_t>(section)].items.size());
}

Rect CollectionViewFlowLayout::frameForItem(const IndexPath& indexPath) const
{
    // An unknown section counts zero items, so this check also guards the section index used
    // below.
    if (indexPath.row < 0 || indexPath.row >= numberOfItemsInSection(indexPath.section)) return {};
    return _sections[static_cast<std::size_t>(indexPath.section)].items[static_cast<std::size_t>(indexPath.row)];
}

Rect CollectionViewFlowLayout::frameForHeader(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    return _sections[static_cast<std::size_t>(section)].header;
}

Rect CollectionViewFlowLayout::frameForFooter(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    return _sections[static_cast<std::size_t>(section)].footer;
}

std::pair<std::size_t, std::size_t> CollectionViewFlowLayout::sectionsInBand(double top, double bottom) const
{
    // Sections lie one under the other: the first whose bottom passes `top`, up to the first
    // that starts at or below `bottom`.
    const auto first = std::partition_point(_sections.begin(), _sections.end(), [top](const Section& s) { return s.bottom <= top; });
    // Starting from `first` keeps the range from running backwards. The result is half open: with
    // sections at 0–100, 100–250 and 250–400, a band from 100 to 250 gives {1, 2}, which is
    // section 1 alone.
    const auto end = std::partition_point(first, _sections.end(), [bottom](const Section& s) { return s.top < bottom; });
    return {static_cast<std::size_t>(first - _sections.begin()), static_cast<std::size_t>(end - _sections.begin())};
}

std::vector<IndexPath> CollectionViewFlowLayout::indexPathsForItemsInRect(const Rect& rect) const
{
    std::vector<IndexPath> found;
    if (rect.isEmpty()) return found;
    const auto [first, end] = sectionsInBand(rect.y, rect.maxY());
    for (std::size_t index = first; index < end; ++index) {
        const Section& section = _sections[index];
        // Skips the lines that end at or above the rect. Heights and spacings are never negative,
        // so the line bottoms never decrease and the search holds.
        auto line = std::partition_point(section.lines.begin(), section.lines.end(), [&](const Line& l) { return l.bottom <= rect.y; });
        for (; line != section.lines.end() && line->top < rect.maxY(); ++line) {
            // A line stores only where it starts, so it ends where the next one starts, or at the
            // end of the section's items.
            const std::size_t end = std::next(line) == section.lines.end() ? section.items.size() : std::next(line)->first;
            for (std::size_t item = line->first; item < end; ++item)
                if (section.items[item].intersects(rect)) found.push_back({static_cast<std::int64_t>(index), static_cast<std::int64_t>(item)});
        }
    }
    return found;
}

std::vector<std::int64_t> CollectionViewFlowLayout::sectionsWithHeaderInRect(const Rect& rect) const
{
    std::vector<std::int64_t> found;
    const auto [first, end] = sectionsInBand(rect.y, rect.maxY());
    for (std::size_t index = first; index < end; ++index)
        if (_sections[index].header.height > 0.0 && _sections[index].header.intersects(rect)) found.push_back(static_cast<std::int64_t>(index));
    return found;
}

std::vector<std::int64_t> CollectionViewFlowLayout::sectionsWithFooterInRect(const Rect& rect) const
{
    std::vector<std::int64_t> found;
    const auto [first, end] = sectionsInBand(rect.y, rect.maxY());
    for (std::size_t index = first; index < end; ++index)
        if (_sections[index].footer.height > 0.0 && _sections[index].footer.intersects(rect)) found.push_back(static_cast<std::int64_t>(index));
    return found;
}

std::optional<IndexPath> CollectionViewFlowLayout::indexPathForItemAtPoint(Point point) const
{
    // A point has no area and an empty rect finds nothing, so a tiny rect gathers the candidates.
    // It can reach into an item just beside the point, which is why the frame is then tested
    // against the point itself.
    for (const IndexPath& indexPath : indexPathsForItemsInRect({point.x, point.y, 1e-6, 1e-6}))
        if (frameForItem(indexPath).contains(point)) return indexPath;
    return std::nullopt;
}

}  // namespace platform
