#pragma once

#include <string>

namespace qbtest {

/// Copies `source` to `destination`, making its folder, so that the copy's creation time (its
/// birth time, else its last change, as the file system tells it) is later than `earlier`'s.
/// File times tick coarsely, so two copies in a row can share one; a tie is copied again.
/// With `earlier` empty it is a plain copy. Whether it succeeded; test thread.
bool copyLaterThan(const std::string& source, const std::string& destination, const std::string& earlier = {});

}  // namespace qbtest
