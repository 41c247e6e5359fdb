/*
 * Turns a Date into text through an ICU date format that the constructor builds from two styles, a
 * locale and a time zone. The locale name is cleaned before ICU sees it. When ICU gives no format,
 * the object still exists and stringFromDate returns an empty text.
 */
#include "Platform/Foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace platform {

struct DateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
};

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormatter::Style::medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormatter::Style::full: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// "de_DE.UTF-8@euro" → "de_DE"; the POSIX neutral locales → "en_US_POSIX".
std::string localeName(std::string_view requested)
{
    std::string name(requested);
    if (name.empty()) {
        // The first variable that is set and not empty wins, even if it is neutral: LC_ALL=C gives
        // en_US_POSIX although LANG says de_DE.
        for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) {
                name = value;
                break;
            }
        }
    }
    // Cut before the test below, so that "C.UTF-8" is recognised as "C".
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
    return name;
}

}  // namespace

DateFormatter::DateFormatter(Style dateStyle, Style timeStyle, std::string_view locale, std::string_view timeZone)
    : _impl(std::make_unique<Impl>())
{
    const icu::Locale where = icu::Locale::createCanonical(localeName(locale).c_str());
    _impl->format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), where));
    if (_impl->format && !timeZone.empty()) {
        // The format takes ownership of the zone, so it is not deleted here.
        _impl->format->adoptTimeZone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone.data(), static_cast<std::int32_t>(timeZone.size())))));
    }
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::stringFromDate(Date date) const
{
    if (!_impl->format) return {};
    icu::UnicodeString text;
    // ICU counts milliseconds from 1970: the 2001 reference date itself is passed as 978307200000.
    _impl->format->format(date.timeIntervalSince1970() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace platform
