#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string>

namespace platform {

/// One audio or movie file as a whole: its URL, length, sound and picture tracks and common
/// tags (title, artist, album), read once when it is made, and its embedded artwork, read on
/// demand. A file track keeps it and the player opens the file through it. Making one reads
/// the file: any thread; the facts never change afterwards.
class PLATFORM_API FileAsset : public Object {
    QB_OBJECT(FileAsset)
public:
    /// For the class registry only: an asset without a file.
    FileAsset() = default;

    /// The asset of the file at `url`; the error names the file and the fault.
    static Result<Ref<FileAsset>> assetWithURL(const URL& url);

    const URL& url() const noexcept { return _url; }
    /// Seconds; 0 when the file does not say.
    double durationSeconds() const noexcept { return _durationSeconds; }
    bool hasAudioTracks() const noexcept { return _audioTracks > 0; }
    bool hasVideoTracks() const noexcept { return _videoTracks > 0; }
    const std::optional<std::string>& title() const noexcept { return _title; }
    const std::optional<std::string>& artist() const noexcept { return _artist; }
    const std::optional<std::string>& album() const noexcept { return _album; }
    /// The bytes of the first embedded picture; an error when there is none. Reads the file.
    Result<Data> artworkData() const;

    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    URL _url;
    double _durationSeconds = 0.0;
    int _audioTracks = 0;
    int _videoTracks = 0;
    std::optional<std::string> _title;
    std::optional<std::string> _artist;
    std::optional<std::string> _album;
};

}  // namespace platform
