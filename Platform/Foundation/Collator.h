#pragma once
#include "Platform/Foundation/Export.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// Compares UTF-8 texts in the order of a language: letters as the locale's alphabet sorts
/// them, accented letters next to their base letter, optionally ignoring case and character
/// width and reading runs of digits as numbers. Made on any thread; `compare` is const and may
/// be called from several threads at once (not from the render thread).
class PLATFORM_API Collator {
public:
    /// What the comparison ignores or reads differently.
    struct Options {
        bool ignoreCase = false;   ///< "abc" and "ABC" compare equal; so do half- and full-width forms
        bool numeric = false;      ///< "2" before "10", leading zeros ignored
        bool forcedOrder = false;  ///< texts that compare equal otherwise are ordered by their bytes,
                                   ///< so only identical texts compare equal
    };

    /// A collator for `locale` ("de_DE", "sv", "en_US.UTF-8"; empty for the current one).
    explicit Collator(std::string_view locale, Options options);
    ~Collator();
    Collator(Collator&&) noexcept;
    Collator& operator=(Collator&&) noexcept;

    /// The locale of the process's collation: $LC_ALL, else $LC_COLLATE, else $LANG, without
    /// its character set or modifier; empty for "C", "POSIX" or none (the language-neutral
    /// order).
    static std::string currentLocale();

    /// The locale the comparisons follow, as resolved ("de_DE"; "root" for the neutral order).
    const std::string& locale() const noexcept { return _locale; }

    /// -1, 0 or 1 as `a` sorts before, with or after `b`. Ill-formed UTF-8 compares as
    /// replacement characters (and, with a forced order, by its bytes after that).
    int compare(std::string_view a, std::string_view b) const noexcept;
    /// Bytes whose plain byte order is this collator's order of the texts (without the forced
    /// order): made once per text, they sort a long list far faster than compare(). Any thread.
    std::string sortKey(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _locale;
    Options _options;
};

}  // namespace platform
