#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

/// What a flow layout may ask, section by section and item by item, in place of its own
/// values; an answer of none keeps the layout's value.
class PLATFORM_API CollectionViewFlowLayoutSource {
public:
    virtual ~CollectionViewFlowLayoutSource() = default;
    virtual std::int64_t numberOfSections() const = 0;
    virtual std::int64_t numberOfItemsInSection(std::int64_t section) const = 0;
    virtual std::optional<Size> sizeForItemAtIndexPath(const IndexPath& indexPath) const { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSection(std::int64_t section) const { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSection(std::int64_t section) const { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSection(std::int64_t section) const { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForHeaderInSection(std::int64_t section) const { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForFooterInSection(std::int64_t section) const { return std::nullopt; }
};

/// Places the items of a vertically scrolling grid in lines: each section under its header
/// (the header's reference height, the whole width), then within its insets the items left to
/// right, a new line when the next item would pass the right inset, the lines
/// `minimumLineSpacing` apart, then its footer. The room a full line leaves over is shared
/// evenly between its items' gaps, so the gaps of a grid's columns line up; the last line of a
/// section keeps the gap of the line above it (the minimum when it is the only line). Items of
/// one line stand centred on the line's height. An item wider than the room between the
/// insets is narrowed to it. Only arithmetic: the collection view asks it for frames.
class PLATFORM_API CollectionViewFlowLayout {
public:
    Size itemSize() const noexcept { return _itemSize; }
    void setItemSize(Size size) { _itemSize = size; }
    double minimumLineSpacing() const noexcept { return _lineSpacing; }
    void setMinimumLineSpacing(double spacing) { _lineSpacing = spacing; }
    double minimumInteritemSpacing() const noexcept { return _itemSpacing; }
    void setMinimumInteritemSpacing(double spacing) { _itemSpacing = spacing; }
    const EdgeInsets& sectionInset() const noexcept { return _sectionInset; }
    void setSectionInset(EdgeInsets inset) { _sectionInset = inset; }
    /// The height of each section's header and footer (the width is the view's); zero: none.
    Size headerReferenceSize() const noexcept { return _headerSize; }
    void setHeaderReferenceSize(Size size) { _headerSize = size; }
    Size footerReferenceSize() const noexcept { return _footerSize; }
    void setFooterReferenceSize(Size size) { _footerSize = size; }

    /// Places every section and item of `source` for a view `width` points wide.
    void prepare(const CollectionViewFlowLayoutSource& source, double width);
    /// The width of the last `prepare`.
    double preparedWidth() const noexcept { return _width; }
    /// The height of everything placed.
    double contentHeight() const noexcept { return _contentHeight; }

    std::int64_t numberOfSections() const noexcept { return static_cast<std::int64_t>(_sections.size()); }
    std::int64_t numberOfItemsInSection(std::int64_t section) const;
    /// The frame of an item; a zero rect for one that is not placed.
    Rect frameForItem(const IndexPath& indexPath) const;
    /// The frame of a section's header or footer; zero height for none.
    Rect frameForHeader(std::int64_t section) const;
    Rect frameForFooter(std::int64_t section) const;
    /// The items whose frames meet `rect`, in order; only the sections and lines that meet it
    /// are looked at.
    std::vector<IndexPath> indexPathsForItemsInRect(const Rect& rect) const;
    /// The sections whose header or footer meets `rect`.
    std::vector<std::int64_t> sectionsWithHeaderInRect(const Rect& rect) const;
    std::vector<std::int64_t> sectionsWithFooterInRect(const Rect& rect) const;
    /// The item under `point`, or none.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;

private:
    /// One line of items: its band and where its items start in the section's list.
    struct Line {
        double top = 0.0;
        double bottom = 0.0;
        std::size_t first = 0;
    };
    struct Section {
        Rect header;
        Rect footer;
        /// From the header's top to the footer's bottom.
        double top = 0.0;
        double bottom = 0.0;
        std::vector<Rect> items;
        std::vector<Line> lines;
    };
    /// The sections that meet the band from `top` to `bottom`.
    std::pair<std::size_t, std::size_t> sectionsInBand(double top, double bottom) const;

    Size _itemSize{50.0, 50.0};
    double _lineSpacing = 10.0;
    double _itemSpacing = 10.0;
    EdgeInsets _sectionInset;
    Size _headerSize;
    Size _footerSize;
    double _width = 0.0;
    double _contentHeight = 0.0;
    std::vector<Section> _sections;
};

}  // namespace platform
