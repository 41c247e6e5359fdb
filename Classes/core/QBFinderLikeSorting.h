#pragma once

#include <string_view>

/// Orders names as a file browser does, in the current locale's alphabet (see
/// platform::Collator::currentLocale): case- and width-insensitively, accented letters next
/// to their base letters, runs of digits compared by their numeric value ("Track 2" before
/// "Track 10"), and with a final plain comparison so that different names never compare
/// equal. Stateless; any thread but the render thread.
class QBFinderLikeSorting {
public:
    /// -1, 0 or 1 as `a` sorts before, with or after `b`; 0 only for identical texts.
    static int finderLikeCompare(std::string_view a, std::string_view b) noexcept;
};
