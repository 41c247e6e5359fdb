#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"

#include <memory>

namespace platform {

class AttributedString;
class GraphicsContext;

/// One line of attributed text laid out without wrapping, measured and drawn from its text
/// position on the baseline in a space whose y runs upwards. Owned by its maker; main thread.
class PLATFORM_API TextLine {
public:
    explicit TextLine(const AttributedString& text);
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    /// Whether the line holds nothing to draw.
    bool isEmpty() const noexcept;
    /// The bounds of the drawn ink relative to the text position, y upwards (a descender
    /// reaches below zero).
    Rect imageBounds() const noexcept;
    /// The advance width and the distances the fonts reach above and below the baseline.
    double width() const noexcept;
    double ascent() const noexcept;
    double descent() const noexcept;
    /// Draws the line with its text position at `position`, glyphs upright where y runs up.
    void draw(GraphicsContext& context, Point position) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
