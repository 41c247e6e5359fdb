/*
 * Finds a kept layout by scanning the entries, or shapes a new one and stores it in a free slot or
 * over the entry with the smallest use stamp. The stamps come from a counter raised on every call,
 * so a hit makes its entry the last in line for replacement.
 */
#include "Pellucor/look/VQMediaTextLayoutCache.h"

#include "Platform/UI/AttributedString.h"

#include <algorithm>

const platform::TextLayout& VQMediaTextLayoutCache::layout(const std::string& text, const platform::ValueDictionary& attributes,
                                                           double width)
{
    ++_clock;
    for (Entry& entry : _entries) {
        if (entry.width == width && entry.text == text && entry.attributes == attributes) {
            entry.lastUse = _clock;
            return *entry.layout;
        }
    }
    // Made before a slot is chosen, so a throw here leaves the kept entries as they were.
    auto made = std::make_unique<platform::TextLayout>(platform::AttributedString(text, attributes), width, 1,
                                                       platform::TextAlignment::left);
    ++_made;
    Entry* slot = nullptr;
    if (_entries.size() < kCapacity) {
        if (_entries.empty()) _entries.reserve(kCapacity);
        slot = &_entries.emplace_back();
    } else {
        // With entries stamped 1 to 24 and the first one hit again at 25, the next new text
        // replaces the one stamped 2.
        slot = &*std::min_element(_entries.begin(), _entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    }
    slot->text = text;
    slot->attributes = attributes;
    slot->width = width;
    slot->layout = std::move(made);
    slot->lastUse = _clock;
    return *slot->layout;
}
