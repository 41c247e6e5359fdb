/*
 * Orders UTF-8 texts through an ICU collator chosen by locale name or, when that is empty, by the
 * process environment. The constructor settles the collator once and falls back to ICU's root
 * rules when the requested locale yields none. After that, compare and sortKey only read it, and
 * both use plain byte order if no collator could be made at all.
 */
#include "Platform/Foundation/Collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstdlib>

namespace platform {

struct Collator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

namespace {

// "de_DE.UTF-8@euro" → "de_DE"; the POSIX neutral locales → "".
std::string withoutCharacterSet(std::string_view name)
{
    // With neither mark present, find_first_of gives npos and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return {};
    return std::string(name);
}

std::unique_ptr<icu::Collator> makeCollator(const std::string& locale, const Collator::Options& options)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = locale.empty() ? icu::Locale::getRoot() : icu::Locale::createCanonical(locale.c_str());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    // Secondary strength keeps accents apart but ignores case and width, which are tertiary.
    collator->setStrength(options.ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, options.numeric ? UCOL_ON : UCOL_OFF, status);
    // Normalization lets composed and decomposed spellings of an accented letter compare equal,
    // even when their combining marks come in an unusual order.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    if (U_FAILURE(status)) return nullptr;
    return collator;
}

int sign(int value) noexcept
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

Collator::Collator(std::string_view locale, Options options)
    : _impl(std::make_unique<Impl>()), _options(options)
{
    const std::string requested = locale.empty() ? currentLocale() : withoutCharacterSet(locale);
    _impl->collator = makeCollator(requested, options);
    // An empty request has already been tried as the root locale, so only a named one gets this
    // second attempt.
    if (!_impl->collator && !requested.empty()) _impl->collator = makeCollator({}, options);
    if (_impl->collator) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale actual = _impl->collator->getLocale(ULOC_ACTUAL_LOCALE, status);
        const std::string name = U_SUCCESS(status) ? actual.getName() : "";
        _locale = name.empty() ? "root" : name;
    }
}

Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

std::string Collator::currentLocale()
{
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return withoutCharacterSet(value);
    return {};
}

int Collator::compare(std::string_view a, std::string_view b) const noexcept
{
    int order = 0;
    if (_impl->collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = _impl->collator->compareUTF8(
            icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
        if (U_SUCCESS(status)) order = result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    } else {
        order = sign(a.compare(b));   // no collation data at all: byte order is still an order
    }
    // With ignoreCase, "abc" and "ABC" arrive here as 0. A forced order then compares bytes and
    // returns 1, because 'a' (0x61) is above 'A' (0x41).
    if (order == 0 && _options.forcedOrder) order = sign(a.compare(b));
    return order;
}

std::string Collator::sortKey(std::string_view text) const
{
    // The text's own bytes sort just as compare does without a collator, so the two stay
    // consistent.
    if (!_impl->collator) return std::string(text);
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    std::string key(64, '\0');
    // ICU returns the full length the key needs, closing zero included, even when the buffer is
    // too small. A key of 100 bytes does not fit the first 64, so the buffer grows to 100, the
    // second pass fills it and 99 bytes are returned.
    for (;;) {
        const std::int32_t length = _impl->collator->getSortKey(source, reinterpret_cast<std::uint8_t*>(key.data()), static_cast<std::int32_t>(key.size()));
        if (length <= 0) return std::string(text);
        if (static_cast<std::size_t>(length) <= key.size()) {
            key.resize(static_cast<std::size_t>(length) - 1);  // without the closing zero byte
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

}  // namespace platform
