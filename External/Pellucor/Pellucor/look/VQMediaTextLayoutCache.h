#pragma once
#include "Platform/Foundation/Value.h"
#include "Platform/UI/TextLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The one-line text layouts a row drew last, kept while their text, attributes and width stay
/// the same: a row measured and drawn again (a window redraw, a new layout pass with the same
/// frame) shapes no text anew. Holds a few layouts and drops the one used longest ago when full.
/// Main thread.
class VQMediaTextLayoutCache {
public:
    /// Enough for every field of a row, measured and drawn, in two states (resting and selected).
    static constexpr std::size_t kCapacity = 24;

    /// `text` set on one line within `width` (cut with "…"), left aligned; made when no kept
    /// layout has the same text, attributes and width. Valid until the next call.
    const platform::TextLayout& layout(const std::string& text, const platform::ValueDictionary& attributes, double width);
    /// Layouts made so far (kept ones given again do not count).
    std::uint64_t layoutsMade() const noexcept { return _made; }

private:
    struct Entry {
        std::string text;
        platform::ValueDictionary attributes;
        double width = 0.0;
        std::unique_ptr<platform::TextLayout> layout;
        std::uint64_t lastUse = 0;
    };
    std::vector<Entry> _entries;
    std::uint64_t _clock = 0;
    std::uint64_t _made = 0;
};
