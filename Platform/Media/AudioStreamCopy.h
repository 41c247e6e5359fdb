#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <string>
#include <string_view>

namespace platform {

/// Copies the first sound stream of a media file, still encoded, into a new file of another
/// container; pictures and other streams stay behind. The output is written beside its target
/// under a temporary name and moved into place when complete, so a failed copy leaves nothing.
/// Any thread but the render thread.
class PLATFORM_API AudioStreamCopy {
public:
    /// What the first sound stream holds, as the choice of a container needs it.
    enum class SoundCoding { none, aac, alac, pcmBigEndian, pcmLittleEndian, companded, other };

    AudioStreamCopy() = delete;

    /// The coding of the first sound stream of `path`; an error when the file cannot be read,
    /// `none` when it has no sound.
    static Result<SoundCoding> soundCoding(const std::string& path);
    /// Copies the first sound stream of `source` into `target`, in the container FFmpeg calls
    /// `container` ("mov", "ipod", "mp4", "aiff", "wav", "caf").
    static VoidResult copySound(const std::string& source, const std::string& target, std::string_view container);
};

}  // namespace platform
