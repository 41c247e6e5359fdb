#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <memory>

namespace platform {

class AttributedString;
class GraphicsContext;

/// How lines sit between the left and right edges.
enum class TextAlignment : std::uint8_t { left = 0, center = 1, right = 2 };

/// Attributed text set in lines within a width, for labels and cells: wrapped at word
/// boundaries, at most a number of lines, the last shown line ending in "…" when text is left
/// over. Drawn top-down, as views draw. Owned by its maker; main thread.
class PLATFORM_API TextLayout {
public:
    /// `width` of zero or less: no wrapping; `maximumLines` of zero: no limit.
    TextLayout(const AttributedString& text, double width, int maximumLines, TextAlignment alignment);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    /// The size the lines take: the widest line and the height of all lines.
    Size size() const noexcept;
    int lineCount() const noexcept;
    /// The baseline of the first line below the top.
    double firstBaseline() const noexcept;
    /// Draws the lines from the top-left `origin`, aligned within `width` (the layout's own
    /// width when zero), in a space whose y runs downwards.
    void draw(GraphicsContext& context, Point origin, double width = 0.0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
