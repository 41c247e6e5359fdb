#pragma once

#include "Support/TemporaryFolder.h"

#include <string>

namespace qbtest {

/// Makes movie files for tests in a temporary folder with the ffmpeg command and its
/// generated sources. Test thread.
class MovieFixtureFiles {
public:
    /// Runs ffmpeg with `arguments` (inputs, filters, codecs) writing `name`; the path, or
    /// empty on failure.
    std::string make(const std::string& name, const std::string& arguments) const;
    /// An 8 s movie of `width` × `height` pixels, red for its first 4 s and blue after, with a
    /// sine tone as its sound when `withSound` is set.
    std::string redThenBlue(const std::string& name, int width, int height, bool withSound) const;
    /// FFmpeg's moving test picture, `seconds` long, `width` × `height` pixels, no sound.
    std::string testPicture(const std::string& name, int width, int height, int seconds) const;
    /// The first `bytes` bytes of `source`, as a download cut short leaves them.
    std::string truncatedCopy(const std::string& source, const std::string& name, std::size_t bytes) const;
    const TemporaryFolder& folder() const noexcept { return _folder; }

private:
    TemporaryFolder _folder;
};

/// A 1 s clip of the moving test picture, 64 × 48 pixels, made once for the process and kept
/// for its life; empty when ffmpeg failed. Test thread.
const std::string& oneSecondClip();

}  // namespace qbtest
