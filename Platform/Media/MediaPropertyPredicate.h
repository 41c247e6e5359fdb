#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

namespace platform {

class MediaItem;

/// A condition on one property of a music-library item: equal to a value, or (for texts)
/// containing it, ignoring case and accents. The media type matches by its bits: a type value
/// matches every item that has any of them (0xFF00, any video). A plain value; any thread.
struct PLATFORM_API MediaPropertyPredicate {
    enum class Comparison : std::uint8_t { equalTo, contains };

    std::string property;
    Value value;
    Comparison comparison = Comparison::equalTo;

    static MediaPropertyPredicate equal(std::string property, Value value) { return {std::move(property), std::move(value), Comparison::equalTo}; }
    static MediaPropertyPredicate containing(std::string property, std::string text)
    {
        return {std::move(property), Value(std::move(text)), Comparison::contains};
    }
    bool matches(const MediaItem& item) const;
    friend bool operator==(const MediaPropertyPredicate& a, const MediaPropertyPredicate& b)
    {
        return a.property == b.property && a.comparison == b.comparison && a.value == b.value;
    }
};

}  // namespace platform
