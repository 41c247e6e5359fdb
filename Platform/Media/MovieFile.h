#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Result.h"

#include <string>

namespace platform {

class Image;

/// Reads pictures and stream facts of movie files (MP4, QuickTime, Matroska, AVI, …). Every
/// call opens the file, does its blocking work and closes it again: call it on a worker
/// thread, never on the render thread. Stateless; any thread.
class PLATFORM_API MovieFile {
public:
    /// The largest frame side accepted from a file, so a hostile header cannot ask for
    /// gigabytes.
    static constexpr int kLargestFrameSide = 16384;

    /// The picture shown at `seconds` (the last one for a shorter movie), with its display
    /// aspect, made smaller where needed to fit inside `maxPixelWidth` × `maxPixelHeight`
    /// (never larger than decoded); at scale 1. The error names the file and the fault: no
    /// file, no video stream, undecodable data.
    static Result<Ref<Image>> frameAt(const std::string& path, double seconds, int maxPixelWidth, int maxPixelHeight);
    /// Whether the file holds at least one audio stream; an error when it cannot be read.
    static Result<bool> hasAudioStream(const std::string& path);
};

}  // namespace platform
