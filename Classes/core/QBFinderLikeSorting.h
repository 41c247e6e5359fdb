#pragma once

#include <string_view>

/// Orders names as a file browser does: case-insensitively, with runs of digits compared by
/// their numeric value ("Track 2" before "Track 10"), and with a final plain comparison so
/// that different names never compare equal. Stateless; any thread.
class QBFinderLikeSorting {
public:
    /// -1, 0 or 1 as `a` sorts before, with or after `b`; 0 only for identical texts.
    static int finderLikeCompare(std::string_view a, std::string_view b) noexcept;
};
