/*
 * Holds the tests and wording for values that cannot be written: each fault function returns a
 * message, empty where the value passes, and unwritable turns such a message into an Error.
 */
#include "Platform/Foundation/PropertyListWriteCheck.h"

#include "Platform/Foundation/Utf8Text.h"

#include <cmath>

namespace platform::plistcheck {

namespace {

// 0001-01-01T00:00:00Z and 10000-01-01T00:00:00Z, in seconds since 2001.
constexpr double kFirstXmlDate = -63113904000.0;
constexpr double kEndOfXmlDates = 252423993600.0;
constexpr std::int64_t kUnsupported = 2;

}  // namespace

Error unwritable(std::string description)
{
    return Error("PropertyList", kUnsupported, std::move(description));
}

std::string textFault(std::string_view text, std::string_view what)
{
    // Tested separately because a zero byte is itself valid UTF-8.
    if (text.find('\0') != std::string_view::npos)
        return std::string(what) + " holds a zero byte, which a property list cannot store";
    if (firstInvalidUtf8Offset(text) != std::string_view::npos) return std::string(what) + " is not valid UTF-8";
    return {};
}

// Depths 0 to 511 pass and 512 is refused, which allows 512 nested containers when the outermost
// is at 0.
std::string depthFault(std::size_t depth)
{
    if (depth < PropertyList::kMaximumDepth) return {};
    return "the value is nested deeper than " + std::to_string(PropertyList::kMaximumDepth) + " levels";
}

std::string dateFault(double seconds, PropertyList::Format format)
{
    // This must come first: NaN compares false with both bounds and would pass the range test
    // below.
    if (!std::isfinite(seconds)) return "a date that is not finite has no property-list form";
    // XML spells dates as four-digit years; the library writes others wrongly or not at all.
    if (format == PropertyList::Format::xml && (seconds < kFirstXmlDate || seconds >= kEndOfXmlDates))
        return "a date outside the years 1 to 9999 has no XML property-list form";
    return {};
}

std::string kindFault(ValueKind kind)
{
    return std::string("a value of kind ") + valueKindName(kind) + " has no property-list form";
}

}  // namespace platform::plistcheck
