#pragma once
#include "Classes/core/QBTrack.h"

namespace platform {
class FileAsset;
}

/// A track over a file's asset: an audio or movie file handed over by another program,
/// pasted audio, a recording. Its name, artist and album come from the file's tags unless
/// stored; its persistent ID is the file name and the duration. It is archived as the file
/// it is (the file's media-model URI and bookmark data), so it comes back as a track over
/// that file however often it is stored. Main thread.
class DJTFileTrack : public QBTrack {
    QB_OBJECT(DJTFileTrack)
public:
    static inline const std::string kArtworkImageKey = "artworkImage";

    DJTFileTrack() = default;

    /// The track of the file at `url`; null and one log line when no asset can be made.
    static platform::Ref<DJTFileTrack> trackWithURL(const platform::URL& url);
    /// The track of `asset`.
    static platform::Ref<DJTFileTrack> trackWithURLAsset(const platform::Ref<platform::FileAsset>& asset);

    /// The file's asset.
    platform::Ref<platform::Object> asset() const override;
    platform::URL URL() const override;
    /// A file track stays on its file.
    void setURL(const platform::URL& url) override;
    /// "<file name without extension>-<duration with one decimal>".
    platform::Value persistentID() const override;
    /// What the track archive stores as its "Persistent ID": "file:" and the file URL, the
    /// URI of the file's media object.
    std::string fileSystemPersistentID() const;
    /// Bookmark data that finds the file again; empty when none can be made.
    platform::Data urlBookmarkData() const override;
    std::string name() const override;
    std::string artist() const override;
    std::string album() const override;
    /// The cached picture, else the file's first embedded picture that decodes (then cached).
    platform::Ref<platform::Object> artworkImage() const override;
    /// From the asset's sound and picture tracks.
    std::uint64_t mediaType() const override;

    /// With another file track: equal URLs; else the base rule.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

protected:
    void didCopy() override;

private:
    platform::Ref<platform::FileAsset> fileAsset() const;

    mutable platform::Ref<platform::Object> _artwork;  // the cached picture; never copied
};
